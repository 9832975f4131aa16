// The program. Until the main window exists it prepares its program folder
// and reports its version and that folder.

#include <QApplication>
#include <cstdio>

#include "app/Startup.h"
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
  if (!Startup::CreateTempFolder()) return 1;

  std::printf("%s\n", qPrintable(Startup::VersionText()));
  std::fflush(stdout);
  vb::MsgBox(Startup::VersionText(), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
  return 0;
}
