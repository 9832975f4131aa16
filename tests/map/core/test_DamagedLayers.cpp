// A damaged shapefile put on a map through the shapefile opener or the map
// helper: no layer, the reader's reason in the box "错误信息", and nothing
// written beside the file (no symbol file).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "map/core/LayerOpenError.h"
#include "map/core/MoNormal.h"
#include "map/core/MoOpenShp.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/ShapeFileIo.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedResponder.h"

using namespace opener_test;

namespace {

quint32 Be32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

class DamagedLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    MakeShapefile(mFolder, "林班", mo::moShapeTypePolygon);
    mShp = ReadBytes(Shp());
    mDbf = ReadBytes(mFolder + "林班.dbf");
  }
  QString Shp() const { return mFolder + "林班.shp"; }
  QStringList Files() const { return QDir(mFolder).entryList(QDir::Files, QDir::Name); }
  // Where the first record's content starts in the .shp.
  qsizetype FirstRecord() const {
    return qsizetype(Be32(ReadBytes(mFolder + "林班.shx"), 100)) * 2 + 8;
  }

  QTemporaryDir mDir;
  QString mFolder;
  QByteArray mShp, mDbf;
};

}  // namespace

TEST_F(DamagedLayers, AreRefusedWithTheReasonAndNothingIsWrittenBesideThem) {
  struct Case {
    const char* damage;
    std::function<void()> apply;
  };
  const std::vector<Case> cases = {
      // An incomplete file set: the records would open without their values.
      {"the .dbf missing", [&] { QFile::remove(mFolder + "林班.dbf"); }},
      {"the .dbf header length one byte long",
       [&] {
         QByteArray d = mDbf;
         d[8] = char(quint8(d[8]) + 1);
         WriteBytes(mFolder + "林班.dbf", d);
       }},
      {"a record with more parts than points",
       [&] {
         QByteArray s = mShp;
         s[FirstRecord() + 36] = char(50);
         WriteBytes(Shp(), s);
       }},
      {"a NaN coordinate",
       [&] {
         QByteArray s = mShp;
         const double nan = std::numeric_limits<double>::quiet_NaN();
         std::memcpy(s.data() + FirstRecord() + 48, &nan, 8);
         WriteBytes(Shp(), s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    WriteBytes(Shp(), mShp);
    WriteBytes(mFolder + "林班.dbf", mDbf);
    c.apply();
    QString reason;
    ASSERT_FALSE(mo::shp::Read(Shp(), &reason));
    const QStringList before = Files();

    testing_support::ScriptedResponder boxes;
    boxes.Msg(vb::vbOK).Msg(vb::vbOK);
    mo::Map map;
    MoOpenShp opener;
    EXPECT_FALSE(opener.AddToMap2(map, Shp(), false, true));
    MoNormal helper;
    EXPECT_FALSE(helper.OpenShape(&map, Shp()));
    EXPECT_EQ(map.Layers().Count(), 0);
    EXPECT_EQ(Files().join(' ').toStdString(), before.join(' ').toStdString()) << "no symbol file";

    ASSERT_EQ(boxes.Prompts().size(), 2u);
    for (const auto& box : boxes.Prompts()) {
      EXPECT_EQ(box.title, "错误信息");
      EXPECT_TRUE(box.prompt.contains("林班.shp")) << box.prompt.toStdString();
      EXPECT_TRUE(box.prompt.contains(reason)) << box.prompt.toStdString();
    }
  }
}

// A shapefile too big to be checked whole as it opens is put on the map; the
// damaged record found as the layer is drawn is told in "错误信息" with the
// file and the reason, after the drawing and once for the layer, however
// often it is drawn again.
TEST_F(DamagedLayers, ABigOneOpensAndTellsItsDamageOnceWhenFound) {
  const QString shp = mFolder + "大林班.shp";
  mo::TableDesc fields;
  fields.SetFieldCount(1);
  fields.SetFieldName(0, QStringLiteral("编号"));
  fields.SetFieldLength(0, 10);
  mo::shp::FileSet set;
  set.shapeType = mo::moShapeTypePolygon;
  set.fileShapeType = 5;
  set.table = *mo::shp::MakeTable(fields);
  // A ring of 1.1 million vertices takes the .shp past what is checked at
  // opening.
  mo::Points ring;
  for (int i = 0; i < 1'100'000; ++i) {
    const double a = 2 * M_PI * i / 1'100'000;
    ring.Add(mo::Point(100 + 10 * std::cos(a), 10 * std::sin(a)));
  }
  for (const mo::Shape& shape :
       {ShapeAt(mo::moShapeTypePolygon, 0, 0), ShapeAt(mo::moShapeTypePolygon, 20, 0),
        mo::Shape(mo::Polygon(ring))}) {
    set.shapes.push_back(*mo::shp::FromShape(shape, mo::moShapeTypePolygon));
    set.table.records += set.table.BlankRecord();
  }
  ASSERT_TRUE(mo::shp::Write(shp, set));
  QByteArray bytes = ReadBytes(shp);
  ASSERT_GT(bytes.size(), 16 << 20);
  const qsizetype second = qsizetype(Be32(ReadBytes(mFolder + "大林班.shx"), 108)) * 2;
  const double inf = std::numeric_limits<double>::infinity();
  std::memcpy(bytes.data() + second + 8 + 48 + 16 + 8, &inf, 8);
  WriteBytes(shp, bytes);
  const QString why = "record 2: a coordinate is not a finite number";

  testing_support::ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  ShowLayerDamageWhenFound();
  const auto map = ShownMap();
  MoOpenShp opener;
  const auto layer = opener.AddToMap2(*map, shp, false, true);
  ASSERT_TRUE(layer);
  map->SetExtent(map->FullExtent());
  map->Refresh();
  EXPECT_EQ(layer->GeoDataset()->Store()->Damage(), why);
  EXPECT_TRUE(boxes.Prompts().empty()) << "not while drawing";
  Settle();
  map->Refresh();
  Settle();
  mo::FeatureStore::WhenDamageFound(nullptr);

  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, "错误信息");
  EXPECT_TRUE(boxes.Prompts()[0].prompt.contains(shp)) << boxes.Prompts()[0].prompt.toStdString();
  EXPECT_TRUE(boxes.Prompts()[0].prompt.contains(why)) << boxes.Prompts()[0].prompt.toStdString();
}
