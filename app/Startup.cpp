#include "app/Startup.h"

#include <QDir>

#include "coords/CoordinateGlobals.h"
#include "coords/MoSiteFormat.h"
#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "standards/MoLayerStandard.h"

namespace Startup {

bool CreateTempFolder() {
  const QString temp = vb::App::Path() + QStringLiteral("/TEMP");
  if (QDir().mkpath(temp)) return true;
  vb::MsgBox(QStringLiteral("创建临时文件夹失败！"), vb::vbOKOnly | vb::vbExclamation,
             QStringLiteral("提示"));
  return false;
}

bool OpenSystemDatabase() {
  if (OpenSystemDataBase(false)) return true;
  vb::MsgBox(QStringLiteral("数据库连接失败！"), vb::vbOKOnly | vb::vbExclamation, QStringLiteral("提示"));
  return false;
}

bool LinkLayerStandards() {
  if (myMoLayerStandard().DataBaseLink(myDbSystem().Connection.ConnectionString(), false))
    return true;
  vb::MsgBox(QStringLiteral("图层标准组件连接失败！"), vb::vbOKOnly | vb::vbExclamation,
             QStringLiteral("提示"));
  return false;
}

void LinkCentralDatabase() { SetWebDBLink(); }

void PrepareSession() {
  myVBNormal().DeleteTempFile();
  // The export system falls back on the system one, so that one comes first.
  myMoNormal().LoadSysProjection();
  myMoNormal().LoadExportSiteCoordinateSystem();
  myMoSiteFormat().SetProjCoordSysValue(mySysCoordinateSystem().AsProjCoordSys());
  myMoNormal().SetWebDBLink();
}

QString VersionText() {
  QString text = QStringLiteral("%1 %2").arg(vb::App::Title(), vb::App::Version());
  if (myDbSystem().State) text += QStringLiteral("\n系统版本：") + GetSystemVersion();
  return text + QStringLiteral("\n程序文件夹：") + QDir::toNativeSeparators(vb::App::Path());
}

}  // namespace Startup
