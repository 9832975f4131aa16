#pragma once
// Shared by the buffer and deduct tests: shapefile layers made in a
// temporary folder on a shown map, and areas computed by OGR's SQLite
// dialect (GEOS through SpatiaLite) to check our results against.

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "coords/MoProjection.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/vb/App.h"
#include "tests/support/MapMouse.h"
#include "tests/support/MoTables.h"

namespace analysistest {

inline mo::Polygon Box(double x0, double y0, double x1, double y1) {
  mo::Points ring;
  for (auto [x, y] : std::initializer_list<std::pair<double, double>>{{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}})
    ring.Add(mo::Point(x, y));
  return mo::Polygon(ring);
}

// The system coordinate system of the shipped Model (projected, metres).
inline mo::CoordSys SysCs() {
  return myMoProjection().ReadCoordinateSystemFile(vb::App::Path() + QStringLiteral("/Model/SysProjection.prj"));
}

// Each row of the first result of `sql` run by ogrinfo in OGR's SQLite
// dialect on the shapefile `shp`: the value of the column `column`.
inline std::vector<double> OgrValues(const QString& shp, const QString& sql, const QString& column) {
  QProcess p;
  p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-dialect"), QStringLiteral("sqlite"),
                                      QStringLiteral("-sql"), sql, shp});
  EXPECT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  std::vector<double> values;
  const QRegularExpression line(QStringLiteral("^\\s*") + column + QStringLiteral(" \\(Real\\) = (\\S+)"),
                                QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(out); it.hasNext();) values.push_back(it.next().captured(1).toDouble());
  EXPECT_FALSE(values.empty()) << out.toStdString() << p.readAllStandardError().toStdString();
  return values;
}

class LayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase(mDir.path() + QLatin1Char('/'));
    ASSERT_TRUE(mConn.Connect());
    map = std::make_unique<mo::Map>();
    map->resize(400, 400);
    map->show();
  }

  // A layer of polygons (one text field 名称) or of another type, added on
  // top of the map.
  mo::MapLayer MakeLayer(const QString& name, const std::vector<mo::Shape>& shapes, const mo::CoordSys& cs,
                         int type = mo::moShapeTypePolygon) {
    auto dataset = mConn.AddGeoDataset(name, type, TableOf({{"名称", mo::moString, 20}}));
    EXPECT_TRUE(dataset);
    mo::MapLayer layer;
    if (!dataset) return layer;
    layer.SetGeoDataset(dataset);
    layer.SetName(name);
    layer.SetTag(mDir.path() + QLatin1Char('/'));
    if (!cs.IsNothing()) layer.SetCoordinateSystem(cs);
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    int n = 0;
    for (const mo::Shape& s : shapes) {
      rs->AddNew();
      rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(s));
      rs->Fields(QStringLiteral("名称")).SetValue(QString::number(++n));
      EXPECT_TRUE(rs->Update());
    }
    EXPECT_TRUE(rs->StopEditing());
    EXPECT_TRUE(map->Layers().Add(layer));
    return layer;
  }

  QString Shp(const QString& name) const { return mDir.path() + QLatin1Char('/') + name + QStringLiteral(".shp"); }
  QString Path(const QString& file) const { return mDir.path() + QLatin1Char('/') + file; }

  QTemporaryDir mDir;
  mo::DataConnection mConn;
  std::unique_ptr<mo::Map> map;
};

// A tool window of type W on the fixture's map, made and shown on first
// use, and clicks on the map at map points.
template <class W>
class MapWindowFixture : public LayerFixture {
 protected:
  W& Window() {
    if (!mWindow) {
      mWindow = new W;
      mWindow->SetMap1(map.get());
      mWindow->show();
    }
    return *mWindow;
  }
  void TearDown() override { delete mWindow.data(); }
  void ClickAt(double x, double y) {
    map_mouse::Mouse mouse(*map);
    const QPoint px = mouse.PixelOf(mo::Point(x, y));
    mouse.Click(px.x(), px.y());
  }
  QPointer<W> mWindow;
};

}  // namespace analysistest
