#pragma once
// A work folder of the conversion workbench made in code: the folder and its
// tidied copy ("_整理"), their databases with the tables a test writes, the
// shapefiles of a test (points and polygons, in both folders), and the
// layers read back through ogrinfo (FixtureFolder.h).

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <vector>

#include "import/workbench/WorkbenchRun.h"
#include "tests/import/workbench/FixtureFolder.h"
#include "platform/ado/Connection.h"
#include "platform/ado/JetFile.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "tests/support/MoTables.h"

namespace workbench_test {

inline mo::Shape Square(double x0, double y0, double s) {
  return mo::Shape(mo::Polygon(mo::Points{mo::Point(x0, y0), mo::Point(x0, y0 + s),
                                          mo::Point(x0 + s, y0 + s), mo::Point(x0 + s, y0)}));
}
inline mo::Shape Rect(double x0, double y0, double w, double h) {
  return mo::Shape(mo::Polygon(mo::Points{mo::Point(x0, y0), mo::Point(x0, y0 + h),
                                          mo::Point(x0 + w, y0 + h), mo::Point(x0 + w, y0)}));
}
inline mo::Shape At(double x, double y) { return mo::Shape(mo::Point(x, y)); }

// 勘界表生成: newfield1 … newfield31, ID, State.
inline mo::TableDesc CardTable() {
  mo::TableDesc t;
  t.SetFieldCount(33);
  for (int n = 1; n <= 31; ++n) {
    t.SetFieldName(n - 1, QStringLiteral("newfield%1").arg(n));
    t.SetFieldType(n - 1, mo::moString);
    t.SetFieldLength(n - 1, 20);
  }
  t.SetFieldName(31, QStringLiteral("ID"));
  t.SetFieldType(31, mo::moLong);
  t.SetFieldPrecision(31, 10);
  t.SetFieldName(32, QStringLiteral("State"));
  t.SetFieldType(32, mo::moString);
  t.SetFieldLength(32, 10);
  return t;
}
// One feature as ogrinfo reports it: its fields by name, and "WKT".
using Feature = workbench_fixture::OgrFeature;

class WorkFolder {
 public:
  WorkFolder() {
    EXPECT_TRUE(mDir.isValid());
    Work = mDir.filePath(QStringLiteral("县"));
    Tidied = Work + QStringLiteral("_整理");
    for (const QString& sub : {QStringLiteral("关联"), QStringLiteral("备份_关联"), QStringLiteral("表格")})
      QDir().mkpath(Work + QLatin1Char('/') + sub);
    QDir().mkpath(Tidied);
  }

  QString Work, Tidied;
  int counter = 0;

  QString Link() const { return Work + QStringLiteral("/关联"); }
  QString Backup() const { return Work + QStringLiteral("/备份_关联"); }

  // A run of the window: its folders and its caption counter.
  WorkbenchRun Run() {
    WorkbenchRun run;
    run.workFolder = Work;
    run.tidiedFolder = Tidied;
    run.count = [this](int n) { counter += n; };
    return run;
  }

  // Database1.mdb of `folder`, made on first use, with the statements run.
  void Sql(const QString& folder, std::initializer_list<const char*> statements) {
    const QString path = folder + QStringLiteral("/Database1.mdb");
    QString error;
    if (!QFileInfo::exists(path)) {
      ASSERT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
    }
    ado::Connection c;
    ASSERT_TRUE(c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path));
    for (const char* s : statements)
      ASSERT_TRUE(c.Execute(QString::fromUtf8(s))) << s << ": " << c.LastError().Description.toStdString();
    c.Close();
  }
  // The rows of a query on the database of `folder`, each as its column texts.
  std::vector<QStringList> Rows(const QString& folder, const QString& sql) {
    ado::Connection c;
    std::vector<QStringList> out;
    if (!c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder +
                QStringLiteral("/Database1.mdb")))
      return out;
    ado::Recordset rs;
    if (!c.OpenRecordset(sql, &rs)) return out;
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList row;
      for (int i = 0; i < rs.FieldCount(); ++i) row.append(rs.Fields(i).Value().toString());
      out.push_back(row);
    }
    return out;
  }

  // A new shapefile `name` of `folder` with the fields and features given.
  struct Row {
    mo::Shape shape;
    QVariantList values;
  };
  void Layer(const QString& folder, const QString& name, int shapeType, const mo::TableDesc& table,
             const std::vector<Row>& rows) {
    mo::DataConnection c;
    c.SetDatabase(folder);
    ASSERT_TRUE(c.Connect());
    std::shared_ptr<mo::GeoDataset> ds = c.AddGeoDataset(name, shapeType, table);
    ASSERT_TRUE(ds) << name.toStdString();
    std::shared_ptr<mo::FeatureStore> store = ds->Records()->Store();
    for (const Row& r : rows) {
      QString error;
      ASSERT_GE(store->Append(r.values, r.shape, &error), 0) << error.toStdString();
    }
    ASSERT_TRUE(store->Commit());
  }

  // The features of a shapefile as ogrinfo reads them, in file order.
  static std::vector<Feature> Read(const QString& shp) { return workbench_fixture::OgrFeatures(shp); }
  // The values of one field of every feature, in file order.
  static QStringList Column(const std::vector<Feature>& features, const QString& field) {
    QStringList out;
    for (const Feature& f : features) out.append(f.value(field));
    return out;
  }

 private:
  QTemporaryDir mDir;
};

}  // namespace workbench_test
