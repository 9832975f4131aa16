#pragma once
// Small databases for the data-access tests, made in code: Jet files in a
// temporary folder, and the shipped SQL sources run into a fresh file.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "data/VBDbOper.h"
#include "platform/ado/JetFile.h"

namespace datatest {

// The statements of an SQL source file (comments dropped, split at ";").
inline QStringList SqlStatements(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
  QStringList out;
  for (const QString& s : text.split(QLatin1Char(';')))
    if (!s.trimmed().isEmpty()) out << s.trimmed();
  return out;
}

inline QString ModelSource(const QString& name) {
  return QStringLiteral(TARVOKIN_TEST_DATA_DIR "/../../Model/") + name;
}

// A new Jet file at `path` holding the tables of `statements`.
inline bool MakeDatabase(const QString& path, const QStringList& statements,
                         const QString& password = QString()) {
  QString error;
  QFile::remove(path);
  if (!ado::jet::CreateDatabaseFile(path, &error)) return false;
  {
    VBDbOper db;
    if (!db.OpenDataBaseAccess(path, QString(), true)) return false;
    for (const QString& s : statements)
      if (!db.Query(s, true)) return false;
  }
  return password.isEmpty() || ado::jet::SetDatabasePassword(path, password, &error);
}

// A scratch folder with a project-like file 林权.fpd holding 图斑.
class JetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mPath = mDir.path() + QStringLiteral("/林权.fpd");
    ASSERT_TRUE(MakeDatabase(mPath, {QStringLiteral(
        "create table 图斑 (编号 VarChar(50) primary key, 面积 Double, 备注 Memo, "
        "调查时间 DateTime, 已发证 Bit, 照片 LongBinary)")}));
    ASSERT_TRUE(mDb.OpenDataBaseAccess(mPath, QString(), true));
  }
  QString Path(const QString& name) const { return mDir.path() + QLatin1Char('/') + name; }
  qsizetype Count(const QString& sql) {
    ado::Recordset rs;
    return mDb.Query(sql, rs, true) ? rs.RecordCount() : -1;
  }

  QTemporaryDir mDir;
  QString mPath;
  VBDbOper mDb;
};

}  // namespace datatest
