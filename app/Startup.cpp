#include "app/Startup.h"

#include <QDir>

#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"

namespace Startup {

bool CreateTempFolder() {
  const QString temp = vb::App::Path() + QStringLiteral("/TEMP");
  if (QDir().mkpath(temp)) return true;
  vb::MsgBox(QStringLiteral("创建临时文件夹失败！"), vb::vbOKOnly | vb::vbExclamation,
             QStringLiteral("提示"));
  return false;
}

QString VersionText() {
  return QStringLiteral("%1 %2\n程序文件夹：%3")
      .arg(vb::App::Title(), vb::App::Version(), QDir::toNativeSeparators(vb::App::Path()));
}

}  // namespace Startup
