/*
 * Carries out separate start-up steps and builds the version text. The steps that return a bool
 * show a message box on failure and leave it to the caller whether to go on. The system database
 * has to be opened before the layer standards are linked, because that link is made with the open
 * connection's string.
 */
#include "app/Startup.h"

#include <QDir>
#include <QFileInfo>

#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "foundation/VBFile.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "standards/MoLayerStandard.h"

namespace Startup {

namespace {

const char* const kSecretFiles[] = {"Model/Database.mdb", "Model/Central.db", "Central.db",
                                     "Settings.ini", "Registry.json"};

}  // namespace

void KeepSecretFilesPrivate() {
  for (const char* file : kSecretFiles) {
    const QString path = vb::App::Path() + QLatin1Char('/') + QString::fromUtf8(file);
    // A file that does not exist yet is skipped, so it gets its mode here only on a call made
    // after its creation.
    if (QFileInfo::exists(path)) vb::App::MakePrivate(path);
  }
}

bool CreateTempFolder() {
  QString temp = vb::App::Path() + QStringLiteral("/TEMP");
  // CreateDir has shown the system's error text on a failure.
  if (myVBFile().CreateDir(temp)) return true;
  vb::MsgBox(QStringLiteral("创建临时文件夹失败！"), vb::vbOKOnly | vb::vbInformation,
             QStringLiteral("提示"));
  return false;
}

bool OpenSystemDatabase() {
  if (OpenSystemDataBase(false)) return true;
  vb::MsgBox(QStringLiteral("数据库连接失败！"), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
  return false;
}

bool LinkLayerStandards() {
  if (myMoLayerStandard().DataBaseLink(myDbSystem().Connection.ConnectionString(), false))
    return true;
  vb::MsgBox(QStringLiteral("图层标准组件连接失败！"), vb::vbOKOnly | vb::vbInformation,
             QStringLiteral("提示"));
  return false;
}

void LinkCentralDatabase() { SetWebDBLink(); }

QString VersionText() {
  QString text = QStringLiteral("%1 %2").arg(vb::App::Title(), vb::App::Version());
  // The system version is added only while the system database is open, so the text can also be
  // built without a connection.
  if (myDbSystem().State) text += QStringLiteral("\n系统版本：") + GetSystemVersion();
  return text + QStringLiteral("\n程序文件夹：") + QDir::toNativeSeparators(vb::App::Path());
}

}  // namespace Startup
