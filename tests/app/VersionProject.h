#pragma once
// A project folder at an older data version, for the conversion tests:
// 林权.fpd made by the 1.0.0 script (or a copy of the template), and the
// template layers, whose column has its 1.0.0 name in the first case.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "platform/vb/App.h"
#include "tests/support/ShapeBytes.h"

namespace testing_support {

// Runs a script of statements each ending with ";" at the end of a line.
inline void RunScript(VBDbOper& db, const QString& script) {
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << script.toStdString();
  QString current;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    if (line.trimmed().startsWith(QLatin1String("--"))) continue;
    current += line + QLatin1Char('\n');
    if (line.trimmed().endsWith(QLatin1Char(';'))) {
      current = current.trimmed();
      current.chop(1);
      ASSERT_TRUE(db.Query(current, false))
          << current.toStdString() << "\n" << db.Connection.LastError().Description.toStdString();
      current.clear();
    }
  }
}

class VersionProject {
 public:
  explicit VersionProject(bool oldVersion = true) {
    path = dir.path() + QStringLiteral("/林权.fpd");
    if (oldVersion) {
      QString error;
      VBDbOper db;
      EXPECT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), path));
      // An empty file of the provider, stamped with the password by the copy.
      EXPECT_TRUE(db.OpenDataBaseAccess(path, mySettings().DatabasePassword(), false));
      for (const QString& t : db.GetTablesName(false, true)) db.Query(QStringLiteral("DROP VIEW ") + t, false);
      for (const QString& t : db.GetTablesName(true, false))
        if (!t.startsWith(QLatin1String("MSys"))) db.Query(QStringLiteral("DROP TABLE ") + t, false);
      RunScript(db, QStringLiteral(TARVOKIN_TEST_DATA_DIR "/project/project-1.0.0.sql"));
      db.CloseDataBase();
    } else {
      EXPECT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), path));
    }
    for (const QString& layer : {QStringLiteral("林区"), QStringLiteral("林带")}) {
      for (const QString& ext : {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf"),
                                 QStringLiteral("cpg"), QStringLiteral("prj")})
        QFile::copy(vb::App::Path() + QStringLiteral("/Model/%1.%2").arg(layer, ext),
                    dir.path() + QStringLiteral("/%1.%2").arg(layer, ext));
      if (oldVersion) RenameLayerField(layer, QStringLiteral("发包方法人"), QStringLiteral("发包方表人"));
    }
  }

  QString Dbf(const QString& layer) const { return dir.path() + QLatin1Char('/') + layer + QStringLiteral(".dbf"); }

  // Both names are ten bytes in the code page of the layers.
  void RenameLayerField(const QString& layer, const QString& from, const QString& to) {
    QByteArray dbf = shape_bytes::Bytes(Dbf(layer));
    const QByteArray a = QByteArray::fromHex("b7a2b0fcb7bdb7a8c8cb");  // 发包方法人
    const QByteArray b = QByteArray::fromHex("b7a2b0fcb7bdb1edc8cb");  // 发包方表人
    const bool forward = from == QStringLiteral("发包方法人") && to == QStringLiteral("发包方表人");
    const qsizetype at = dbf.indexOf(forward ? a : b);
    ASSERT_GT(at, 0);
    dbf.replace(at, 10, forward ? b : a);
    shape_bytes::Put(Dbf(layer), dbf);
  }

  QStringList LayerFields(const QString& layer) {
    VBDbOper dbase;
    EXPECT_TRUE(dbase.OpenDataBaseFoxpro(dir.path(), false));
    QStringList names;
    ado::Recordset rs = dbase.QueryR(QStringLiteral("select * from ") + layer + QStringLiteral(" where 1=0"), false);
    for (int i = 0; !rs.IsNothing() && i < rs.FieldCount(); ++i) names << rs.Fields(i).Name();
    return names;
  }

  void Exec(const QString& sql) {
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBaseAccess(path, mySettings().DatabasePassword(), false));
    ASSERT_TRUE(db.Query(sql, false)) << db.Connection.LastError().Description.toStdString();
    db.CloseDataBase();
  }

  QTemporaryDir dir;
  QString path;
};

}  // namespace testing_support
