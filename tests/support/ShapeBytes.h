#pragma once
// The bytes of test files, read and written whole, and the big- and
// little-endian numbers of shapefile headers and records within them.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>

namespace shape_bytes {

inline QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void Put(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(data), data.size());
}
inline quint32 Be32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(b[at + i]);
  return v;
}
inline void PutBe32(QByteArray& b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}
inline void PutDouble(QByteArray& b, qsizetype at, double d) {
  std::memcpy(b.data() + at, &d, 8);
}

}  // namespace shape_bytes
