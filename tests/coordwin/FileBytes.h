#pragma once
// The bytes of a file, for checking that a window left it as it was;
// "<missing>" when it cannot be read.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace coordwin_test {

inline QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace coordwin_test
