#include "map/core/LayerOpenError.h"

#include "platform/vb/Interaction.h"

void ShowLayerOpenError(const QString& path, const QString& reason) {
  vb::MsgBox(QStringLiteral("图层文件“%1”无法打开：%2").arg(path, reason), vb::vbCritical,
             QStringLiteral("错误信息"));
}
