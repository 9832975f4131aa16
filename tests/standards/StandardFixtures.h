#pragma once
// Fixtures of the layer-standard tests: the built system database (or a
// scratch copy of it that a test may change), the shipped templates, and
// small shapefiles made through a data connection as the program makes them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "coords/CoordinateGlobals.h"
#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Line.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/App.h"
#include "standards/MoLayerStandard.h"

namespace standards_test {

inline QString ModelDir() { return vb::App::Path() + QStringLiteral("/Model/"); }

// One shape of the type near (x, y): a square, a diagonal line or a point.
inline mo::Shape ShapeAt(int type, double x, double y) {
  using mo::Point;
  using mo::Points;
  switch (type) {
    case mo::moShapeTypePoint: return mo::Point(x, y);
    case mo::moShapeTypeLine: return mo::Line(Points{Point(x, y), Point(x + 10, y + 10)});
    default:
      return mo::Polygon(
          Points{Point(x, y), Point(x, y + 10), Point(x + 10, y + 10), Point(x + 10, y)});
  }
}

// A field value of one record: field name and value.
using Values = std::vector<std::pair<QString, QVariant>>;

// A shapefile `name` in `folder` with the fields of `table` and one record
// per entry of `records` (a record whose shape flag is false has no shape).
inline void MakeShapefile(const QString& folder, const QString& name, int type,
                          const mo::TableDesc& table,
                          const std::vector<std::pair<bool, Values>>& records = {}) {
  mo::DataConnection c;
  c.SetDatabase(folder);
  ASSERT_TRUE(c.Connect()) << folder.toStdString();
  const auto ds = c.AddGeoDataset(name, type, table);
  ASSERT_NE(ds, nullptr) << name.toStdString();
  const auto rs = ds->Records();
  ASSERT_NE(rs, nullptr);
  double x = 0;
  for (const auto& [withShape, values] : records) {
    rs->AddNew();
    if (withShape) {
      mo::Field shape = rs->Fields(QStringLiteral("shape"));
      shape.SetValue(QVariant::fromValue(ShapeAt(type, x, 0)));
    }
    for (const auto& [field, value] : values) {
      mo::Field f = rs->Fields(field);
      f.SetValue(value);
    }
    ASSERT_TRUE(rs->Update());
    x += 20;
  }
  ASSERT_TRUE(rs->StopEditing());
}

// The fields of a shapefile.
inline mo::TableDesc TableOfFile(const QString& shp) {
  const RecordsetPtr rs = myMoNormal().PathToRecordset(shp);
  return rs ? rs->TableDesc() : mo::TableDesc();
}

// The shared link on the system database of the test's program folder, and
// the system coordinate system, as start-up sets them.
class LinkedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenSystemDataBase(false));
    myMoNormal().LoadSysProjection();
    ASSERT_TRUE(myMoLayerStandard().DataBaseLink(myDbSystem().myConnectionString, false));
    ASSERT_TRUE(dir.isValid());
    folder = dir.path() + QStringLiteral("/");
  }
  void TearDown() override {
    myMoLayerStandard().BreakDataBaseLink();
    myDbSystem().CloseDataBase();
  }

  // Links the shared instance to a scratch copy of the system database, on
  // which a test may write rows; the connection string is kept for reuse.
  void LinkScratchCopy() {
    const QString copy = folder + QStringLiteral("scratch.mdb");
    ASSERT_TRUE(QFile::copy(ModelDir() + QStringLiteral("Database.mdb"), copy));
    QFile(copy).setPermissions(QFile(copy).permissions() | QFileDevice::WriteOwner);
    VBDbOper opener;
    ASSERT_TRUE(opener.OpenDataBaseAccess(copy, mySettings().DatabasePassword(), false));
    scratch = opener.myConnectionString;
    opener.CloseDataBase();
    myMoLayerStandard().BreakDataBaseLink();
    ASSERT_TRUE(myMoLayerStandard().DataBaseLink(scratch, false));
  }

  // Runs a statement on the shared link.
  void Exec(const QString& sql) { ASSERT_TRUE(myMoLayerStandard().Link().Query(sql, false)) << sql.toStdString(); }

  QTemporaryDir dir;
  QString folder;
  QString scratch;
};

}  // namespace standards_test
