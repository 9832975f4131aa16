// The program: the main window starts, the user logs in (the first start
// makes the county and the first account), and the window works in that
// user context. Options: --version (answered without a display) and
// --user NAME (the login's user name), --offer-demo (after the first run's
// login, offer the demo county; ./run.sh passes it), --workbench (after the
// login, the conversion workbench, which has no menu command: it serves
// whoever converts a county's earlier data); the other arguments form the
// command line whose first existing file opens as the project.

#include <QApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <cstdio>
#include <cstring>

#include "app/DemoCounty.h"
#include "app/Startup.h"
#include "app/UserLogin.h"
#include "app/VBFileLink.h"
#include "app/frmMain.h"
#include "import/workbench/WorkbenchPassTable.h"
#include "import/workbench/frmImportOther.h"
#include "map/core/LayerOpenError.h"
#include "platform/vb/App.h"
#include "platform/vb/WindowsOnScreen.h"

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
  vb::KeepWindowsOnScreen();
  ShowLayerDamageWhenFound();
  // Qt's own texts (the buttons 是/否 of message boxes, the file dialogs) in
  // Chinese, as every text of the program is.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  QString presetUser;
  bool offerDemo = false, showWorkbench = false;
  QStringList rest;
  const QStringList args = QCoreApplication::arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--user") && i + 1 < args.size())
      presetUser = args[++i];
    else if (args[i].startsWith(QStringLiteral("--user=")))
      presetUser = args[i].mid(7);
    else if (args[i] == QStringLiteral("--offer-demo"))
      offerDemo = true;
    else if (args[i] == QStringLiteral("--workbench"))
      showWorkbench = true;
    else
      rest << args[i];
  }
  VBFileLink::SetCommandLine(rest);

  frmMain main;
  if (!main.Form_Load()) return 1;
  LoginContext ctx;
  bool firstRun = false;
  if (!AskUserContext(&main, presetUser, &ctx, &firstRun)) return 0;
  if (firstRun && offerDemo) DemoCounty::Offer(main, ctx.CountyCode);
  main.ApplyUserContext(ctx.CountyName, ctx.CountyCode, ctx.UnitName, ctx.UserName, ctx.Role,
                        ctx.UserID);
  if (showWorkbench) {
    auto* bench = new frmImportOther(workbench::AllPasses(), &main);
    bench->setAttribute(Qt::WA_DeleteOnClose);
    bench->show();
  }
  return app.exec();
}
