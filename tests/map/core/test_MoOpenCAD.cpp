// A drawing on a map as its four kinds of layers: which kinds are added and
// in what order, what each holds, and what a missing folder, a missing file
// and a drawing cut short give.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "map/core/MoOpenCAD.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "tests/map/core/CadDrawings.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedResponder.h"

using namespace opener_test;

namespace {

// Gives -1 when the entry is not a map layer or has no recordset, so that a layer without records
// cannot pass for an empty one, which gives 0.
int RecordCount(mo::Map& map, int index) {
  const mo::Layer layer = map.Layers().Item(index);
  const auto rs = layer.AsMapLayer() ? layer.AsMapLayer()->Records() : nullptr;
  return rs ? rs->Count() : -1;
}

// Each test starts from its own temporary folder with one default drawing and an empty map. The
// file name is Chinese, so every test that opens mPath also covers a path outside ASCII.
class OpenCad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mPath = mDir.filePath("地块图.dxf");
    cad_test::MakeDrawing(mPath);
  }
  QTemporaryDir mDir;
  QString mPath;
  mo::Map mMap;
};

TEST_F(OpenCad, TheRequestedKindsComeInTheirOrderTextsOnTop) {
  struct Case {
    bool area, line, point, text;
    QStringList top;  // the layer names from index 0 down
    std::vector<int> counts;
  };
  // counts runs parallel to top, from index 0 down. The second row asks for areas and texts only:
  // the texts come first with 1 record, the areas below with 2. The last row asks for no kind at
  // all, and that still answers true.
  const Case cases[] = {
      {true, true, true, true, {"CADText", "CADPoint", "CADLine", "CADArea"}, {1, 2, 1, 2}},
      {true, false, false, true, {"CADText", "CADArea"}, {1, 2}},
      {false, true, true, false, {"CADPoint", "CADLine"}, {2, 1}},
      {false, false, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    // A new map for each case keeps the indices starting at 0; layers of an earlier case would
    // shift them.
    mo::Map map;
    EXPECT_TRUE(MoOpenCAD().AddCAD(map, mPath, c.area, c.line, c.point, c.text));
    EXPECT_EQ(LayerNames(map), c.top);
    for (int i = 0; i < map.Layers().Count(); ++i) {
      EXPECT_EQ(RecordCount(map, i), c.counts[size_t(i)]) << c.top[i].toStdString();
      // Not shapefile layers: no layer identity by folder.
      EXPECT_TRUE(map.Layers().Item(i).Tag().isEmpty());
    }
  }
}

TEST_F(OpenCad, AKindTheDrawingLacksIsAddedEmpty) {
  const QString lines = mDir.filePath("lines.dxf");
  // One line and nothing else: the other kinds must still come as layers with 0 records, not be
  // left out.
  cad_test::MakeDrawing(lines, {{"LINESTRING (0 0,10 10)", {}}});
  EXPECT_TRUE(MoOpenCAD().AddCAD(mMap, lines, true, true, true, true));
  EXPECT_EQ(LayerNames(mMap), (QStringList{"CADText", "CADPoint", "CADLine", "CADArea"}));
  EXPECT_EQ(RecordCount(mMap, 0), 0);
  EXPECT_EQ(RecordCount(mMap, 2), 1);
  EXPECT_EQ(RecordCount(mMap, 3), 0);
}

TEST_F(OpenCad, TwoDrawingsOfOneFolderGiveTwoLayersOfEachName) {
  // The upper-case extension must open like the lower-case one.
  const QString second = mDir.filePath("second.DXF");
  cad_test::MakeDrawing(second);
  ASSERT_TRUE(MoOpenCAD().AddCAD(mMap, mPath, true, true, true, true));
  ASSERT_TRUE(MoOpenCAD().AddCAD(mMap, second, true, true, true, true));
  // The names are not made unique: each drawing brings its block of four in the same order.
  EXPECT_EQ(LayerNames(mMap), (QStringList{"CADText", "CADPoint", "CADLine", "CADArea", "CADText",
                                           "CADPoint", "CADLine", "CADArea"}));
}

TEST_F(OpenCad, AMissingFolderOrFileAddsNothing) {
  // The first path fails on its folder, the second on a file missing from a folder that exists.
  EXPECT_FALSE(MoOpenCAD().AddCAD(mMap, mDir.filePath("gone/地块图.dxf"), true, true, true, true));
  EXPECT_FALSE(MoOpenCAD().AddCAD(mMap, mDir.filePath("other.dxf"), true, true, true, true));
  EXPECT_EQ(mMap.Layers().Count(), 0);
}

// A drawing cut short is refused once, with its reason, for all its kinds.
TEST_F(OpenCad, ADrawingCutShortIsSaidOnceAndAddsNothing) {
  QByteArray bytes = ReadBytes(mPath);
  // The cut falls 200 bytes past the start of the first "ENTITIES", so the file begins like a
  // proper drawing and breaks off later.
  bytes.truncate(bytes.indexOf("ENTITIES") + 200);
  const QString cut = mDir.filePath("cut.dxf");
  WriteBytes(cut, bytes);
  testing_support::ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  EXPECT_FALSE(MoOpenCAD().AddCAD(mMap, cut, true, true, true, true));
  EXPECT_EQ(mMap.Layers().Count(), 0);
  // Four kinds were asked for but only one box may appear. The size is asserted because the next
  // lines read element 0.
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, "错误信息");
  EXPECT_TRUE(boxes.Prompts()[0].prompt.contains("cut.dxf"));
}

}  // namespace
