#include "platform/earth/KmlLimits.h"

namespace earth {

// The path and the number go in one call: a "%1" in a path stays as it is.
QString KmlTooLargeText(const QString& path) {
  return QStringLiteral("文件“%1”大于%2 MB，不予读取。").arg(path, QString::number(kMaxKmlBytes >> 20));
}

QString KmlTooDeepText(const QString& path) {
  return QStringLiteral("文件“%1”的元素嵌套超过%2层，不予读取。").arg(path, QString::number(kMaxKmlDepth));
}

}  // namespace earth
