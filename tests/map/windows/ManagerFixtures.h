#pragma once
// Fixtures of the layer-manager tests: a folder with the shapefiles A
// (polygon), B (line) and C (point) and a small GeoTIFF, the map layers of
// them as the openers name them, and the rows of a list as entries.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "coords/MoProjection.h"
#include "map/core/MoOpenImage.h"
#include "map/core/MoOpenShp.h"
#include "map/windows/LayerOrderFile.h"
#include "platform/mo/ImageLayer.h"
#include "platform/mo/Map.h"
#include "tests/map/core/OpenerFixtures.h"

namespace manager_test {

using opener_test::WriteTiff;

class LayerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    opener_test::MakeShapefile(mFolder, "A", mo::moShapeTypePolygon);
    opener_test::MakeShapefile(mFolder, "B", mo::moShapeTypeLine, 20, 0);
    opener_test::MakeShapefile(mFolder, "C", mo::moShapeTypePoint, 40, 0);
    ASSERT_TRUE(myMoProjection().WriteCoordinateSystemFile(
        mFolder + "A.shp", mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84())));
    WriteTiff(mFolder + "scan.tif");
  }

  QString Shp(const QString& name) const { return mFolder + name + ".shp"; }
  // Puts the shapefile (or, for a .tif, the image) on top of the map.
  void AddToMap(const QString& file) {
    if (file.endsWith(".tif"))
      MoOpenImage().AddToMap(mMap, mFolder + file, false, true);
    else
      ASSERT_TRUE(MoOpenShp().AddToMap2(mMap, Shp(file), false, true).has_value()) << file.toStdString();
  }

  // Entries as "text|type|key|checked" with the folder written as "F/".
  QStringList Rows(const std::vector<LayerEntry>& entries) const {
    QStringList out;
    for (const LayerEntry& e : entries)
      out << QStringList{e.Text, e.Type, QString(e.Key).replace(mFolder, "F/"),
                         e.Checked ? "1" : "0"}
                 .join('|');
    return out;
  }

  QTemporaryDir mDir;
  QString mFolder;
  mo::Map mMap;
};

}  // namespace manager_test
