// The program. Until the main window exists it opens its system database,
// prepares its program folder, empties its scratch folder, loads the system
// and export coordinate systems, links the central database and reports its
// version and program folder, and shows the about box.

#include <QApplication>
#include <cstdio>

#include "app/Startup.h"
#include "app/frmAbout.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(vb::App::Title());
  QApplication::setApplicationVersion(vb::App::Version());

  const QStringList args = QApplication::arguments();
  if (args.contains(QStringLiteral("--version"))) {
    std::printf("%s\n", qPrintable(Startup::VersionText()));
    return 0;
  }
  if (!Startup::OpenSystemDatabase()) return 1;
  if (!Startup::CreateTempFolder()) return 1;
  Startup::PrepareSession();

  std::printf("%s\n", qPrintable(Startup::VersionText()));
  std::fflush(stdout);
  // Until the main window exists, the about box stands for it.
  frmAbout about;
  about.exec();
  return 0;
}
