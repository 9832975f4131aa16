// The program. Until the main window exists it opens its system database,
// links the layer standards to it, prepares its program folder, empties its scratch folder, loads the system
// and export coordinate systems, links the central database and reports its
// version and program folder, and shows the about box.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/Startup.h"
#include "app/frmAbout.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"

namespace {

bool AsksForVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // --version needs no window system, so it is answered without one.
  if (AsksForVersion(argc, argv)) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(vb::App::Title());
    QCoreApplication::setApplicationVersion(vb::App::Version());
    std::printf("%s\n", qPrintable(Startup::VersionText()));
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(vb::App::Title());
  QApplication::setApplicationVersion(vb::App::Version());
  if (!Startup::OpenSystemDatabase()) return 1;
  if (!Startup::LinkLayerStandards()) return 1;
  if (!Startup::CreateTempFolder()) return 1;
  Startup::PrepareSession();

  std::printf("%s\n", qPrintable(Startup::VersionText()));
  std::fflush(stdout);
  // Until the main window exists, the about box stands for it.
  frmAbout about;
  about.exec();
  return 0;
}
