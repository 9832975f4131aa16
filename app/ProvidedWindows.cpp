// The windows and operations of other parts of the program that the main
// window's commands open, registered by name (see WindowRegistry.h). A part
// that lands adds its line here.
#include <QPointer>

#include "app/WindowRegistry.h"
#include "app/frmAbout.h"
#include "app/frmConvertVersion.h"
#include "app/frmMain.h"
#include "coords/windows/frmExportSiteFormat.h"
#include "coords/windows/frmManageProjection.h"
#include "coords/windows/frmSetProjectProjection.h"
#include "coords/windows/frmSetSysProjection.h"
#include "coords/windows/frmSite.h"
#include "query/MoSelect.h"

namespace {

// Shows the one instance `window` modeless, owned by the main window.
void ShowOwned(QWidget* window, frmMain* main) {
  if (main && window->parentWidget() != main) window->setParent(main, window->windowFlags() | Qt::Window);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

void RegisterProvidedWindows() {
  using WindowRegistry::Register;
  Register(QStringLiteral("frmAbout"), [](const WindowRequest& r) {
    static QPointer<frmAbout> about;
    if (!about) about = new frmAbout(r.main);
    ShowOwned(about, r.main);
  });
  Register(QStringLiteral("frmSite"), [](const WindowRequest& r) { frmSite::ShowForm(r.main); });
  Register(QStringLiteral("frmManageProjection"),
           [](const WindowRequest& r) { ShowOwned(&frmManageProjection::Instance(), r.main); });
  Register(QStringLiteral("frmSetProjectProjection"),
           [](const WindowRequest& r) { ShowOwned(&frmSetProjectProjection::Instance(), r.main); });
  Register(QStringLiteral("frmSetSysProjection"),
           [](const WindowRequest& r) { ShowOwned(&frmSetSysProjection::Instance(), r.main); });
  Register(QStringLiteral("frmExportSiteFormat"),
           [](const WindowRequest& r) { ShowOwned(&frmExportSiteFormat::Instance(), r.main); });
  Register(QStringLiteral("frmConvertVersion"),
           [](const WindowRequest& r) { frmConvertVersion::Instance().ShowFor(r.main, QString()); });
  // The attribute query of the main map, one for the run.
  Register(QStringLiteral("MoSelect"), [](const WindowRequest& r) {
    static QPointer<MoSelect> select;
    if (!select) select = new MoSelect(r.main);
    select->Show(r.Map1, r.main);
  });
}
