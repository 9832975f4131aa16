#pragma once
// The message of a write that failed, with the reason the database or the
// layer gave: "保存失败:<why>" and the like; "<what>失败,请重试！" when no
// reason is known.

#include <QString>

inline QString FailureText(const QString& what, const QString& why) {
  return what + (why.isEmpty() ? QStringLiteral("失败,请重试！") : QStringLiteral("失败:") + why);
}
