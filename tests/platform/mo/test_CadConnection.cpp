// Drawings of a folder as the four kinds of CAD data: a DXF drawing written
// here (closed and open polylines, a line, a circle, a block with a closed
// and an open member, a point, a point on a layout, a text in code page 936
// and an entity nobody knows) read as areas, lines, points and texts.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/OgrSource.h"
#include "platform/vb/Ansi.h"

using namespace mo;

namespace {

using Groups = std::vector<std::pair<int, QString>>;

// The DXF text of a drawing of AutoCAD 2000 in code page 936: its blocks and
// entities as group code / value pairs.
QByteArray Dxf(const std::vector<Groups>& blocks, const std::vector<Groups>& entities) {
  QString s;
  const auto add = [&s](const Groups& groups) {
    for (const auto& [code, value] : groups) s += QString::number(code) + "\n" + value + "\n";
  };
  add({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"},
       {9, "$DWGCODEPAGE"}, {3, "ANSI_936"}, {0, "ENDSEC"}});
  add({{0, "SECTION"}, {2, "BLOCKS"}});
  for (const Groups& b : blocks) add(b);
  add({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  for (const Groups& e : entities) add(e);
  add({{0, "ENDSEC"}, {0, "EOF"}});
  return vb::ansi::Encode(s);
}

// A block "TREE": a closed unit square and a diagonal line from its origin.
const std::vector<Groups> kBlocks = {
    {{0, "BLOCK"}, {8, "0"}, {2, "TREE"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "TREE"}},
    {{0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"},
     {10, "1"}, {20, "1"}, {10, "0"}, {20, "1"}},
    {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "2"}, {21, "2"}, {31, "0"}},
    {{0, "ENDBLK"}, {8, "0"}}};

const std::vector<Groups> kEntities = {
    // A closed polyline drawn counter-clockwise.
    {{0, "LWPOLYLINE"}, {5, "A1"}, {8, "Parcels"}, {100, "AcDbEntity"}, {100, "AcDbPolyline"},
     {90, "4"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"},
     {10, "0"}, {20, "10"}},
    {{0, "LWPOLYLINE"}, {5, "A2"}, {8, "Roads"}, {90, "3"}, {70, "0"}, {10, "0"}, {20, "0"},
     {10, "5"}, {20, "5"}, {10, "10"}, {20, "0"}},
    {{0, "LINE"}, {5, "A3"}, {8, "Roads"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"},
     {31, "0"}},
    {{0, "POINT"}, {5, "A4"}, {8, "Marks"}, {10, "7"}, {20, "8"}, {30, "0"}},
    {{0, "TEXT"}, {5, "A5"}, {8, "Labels"}, {10, "2"}, {20, "3"}, {30, "0"}, {40, "2.5"},
     {1, "林班 12"}},
    {{0, "WIDGET"}, {5, "A6"}, {8, "0"}, {10, "1"}, {20, "1"}},
    {{0, "CIRCLE"}, {5, "A7"}, {8, "0"}, {10, "50"}, {20, "50"}, {30, "0"}, {40, "5"}},
    {{0, "POINT"}, {5, "A8"}, {67, "1"}, {8, "Title"}, {10, "900"}, {20, "900"}, {30, "0"}},
    {{0, "INSERT"}, {5, "B1"}, {8, "Trees"}, {2, "TREE"}, {10, "100"}, {20, "200"}, {30, "0"}},
};

class CadFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    Put("地块.dxf", Dxf(kBlocks, kEntities));
  }
  void Put(const QString& name, const QByteArray& bytes) {
    QFile f(mDir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // The folder as the system writes it: backslashes, one at the end.
  QString Database(const QString& prefix) const {
    return prefix + QDir::toNativeSeparators(mDir.path()).replace('/', '\\') + "\\";
  }
  std::shared_ptr<GeoDataset> Open(const QString& prefix, const QString& name = "地块.dxf") {
    DataConnection c;
    c.SetDatabase(Database(prefix));
    EXPECT_TRUE(c.Connect());
    return c.FindGeoDataset(name);
  }

  QTemporaryDir mDir;
};

// The values of one field over the records, in order.
QStringList Column(const FeatureStore& s, const QString& field) {
  QStringList out;
  const int f = s.TableDesc().IndexOf(field);
  for (int i = 0; i < s.RecordCount(); ++i) out << s.Value(i, f).toString();
  return out;
}

std::vector<double> Xy(const FeatureStore& s, const QString& handle) {
  const int i = int(Column(s, "EntityHandle").indexOf(handle));
  return i < 0 ? std::vector<double>() : s.GeometryOf(i).xy;
}

}  // namespace

TEST_F(CadFolder, ListsTheDrawingsOfTheFolderWithTheirExtension) {
  Put("Old.DXF", "x");
  Put("survey.dwg", "x");
  Put("patches.shp", "x");
  Put("notes.txt", "x");
  DataConnection c;
  c.SetDatabase(Database("[cadline]"));  // the prefix in any case
  EXPECT_TRUE(c.GeoDatasets().isEmpty());
  ASSERT_TRUE(c.Connect());
  QStringList expected{"Old.DXF", "地块.dxf"};
  if (ogr::CanReadDwg()) expected << "survey.dwg";
  QStringList names = c.GeoDatasets();
  names.sort();
  expected.sort();
  EXPECT_EQ(names, expected);

  c.Disconnect();
  EXPECT_TRUE(c.GeoDatasets().isEmpty());
  EXPECT_FALSE(c.FindGeoDataset("地块.dxf"));
}

TEST_F(CadFolder, AFolderThatIsMissingDoesNotConnect) {
  DataConnection c;
  c.SetDatabase(Database("[CADArea]") + "missing\\");
  EXPECT_FALSE(c.Connect());
  EXPECT_FALSE(c.Connected());
  EXPECT_FALSE(c.FindGeoDataset("地块.dxf"));
}

TEST_F(CadFolder, EachKindHoldsItsOwnFeatures) {
  struct Case {
    const char* prefix;
    int shapeType;
    QStringList handles;  // in drawing order
  };
  const Case cases[] = {
      // Closed polylines, circles and a block's closed member are areas.
      {"[CADArea]", moShapeTypePolygon, {"A1", "A7", "B1"}},
      {"[CADLine]", moShapeTypeLine, {"A2", "A3", "B1"}},
      // A point on a layout is not in the drawing's coordinates.
      {"[CADPoint]", moShapeTypePoint, {"A4"}},
      {"[CADText]", moShapeTypePoint, {"A5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    auto ds = Open(c.prefix);
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->Name(), "地块.dxf");
    EXPECT_EQ(ds->ShapeType(), c.shapeType);
    auto store = ds->Store();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->ShapeType(), c.shapeType);
    EXPECT_EQ(Column(*store, "EntityHandle"), c.handles);
    EXPECT_FALSE(store->Updatable());
    EXPECT_TRUE(store->CoordinateSystem().IsNothing());
  }
}

TEST_F(CadFolder, ShapesKeepTheDrawingsCoordinates) {
  auto areas = Open("[CADArea]")->Store();
  auto lines = Open("[CADLine]")->Store();
  auto points = Open("[CADPoint]")->Store();
  auto texts = Open("[CADText]")->Store();
  ASSERT_TRUE(areas && lines && points && texts);

  // The polyline becomes a closed ring, clockwise as a shapefile keeps it.
  EXPECT_EQ(Xy(*areas, "A1"), (std::vector<double>{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}));
  // The block's members are placed at its insertion point.
  EXPECT_EQ(Xy(*areas, "B1"),
            (std::vector<double>{100, 200, 100, 201, 101, 201, 101, 200, 100, 200}));
  EXPECT_EQ(Xy(*lines, "B1"), (std::vector<double>{100, 200, 102, 202}));
  EXPECT_EQ(Xy(*lines, "A3"), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(Xy(*lines, "A2"), (std::vector<double>{0, 0, 5, 5, 10, 0}));
  EXPECT_EQ(Xy(*points, "A4"), (std::vector<double>{7, 8}));
  EXPECT_EQ(Xy(*texts, "A5"), (std::vector<double>{2, 3}));

  const shp::Geometry& circle = areas->GeometryOf(1);
  EXPECT_EQ(circle.parts, std::vector<int>{0});
  EXPECT_GT(circle.VertexCount(), 20);
  EXPECT_NEAR(circle.xmin, 45, 1e-6);
  EXPECT_NEAR(circle.xmax, 55, 1e-6);
  EXPECT_NEAR(areas->GeometryOf(0).ymax, 10, 1e-12);
}

TEST_F(CadFolder, TheDrawingsFieldsAreTexts) {
  auto texts = Open("[CADText]")->Store();
  ASSERT_TRUE(texts);
  const TableDesc& t = texts->TableDesc();
  for (const char* name : {"Layer", "SubClasses", "EntityHandle", "Text"}) {
    SCOPED_TRACE(name);
    ASSERT_GE(t.IndexOf(name), 0);
    EXPECT_EQ(t.FieldType(t.IndexOf(name)), moString);
  }
  // The text read through the drawing's code page.
  EXPECT_EQ(Column(*texts, "Text"), QStringList{"林班 12"});
  EXPECT_EQ(Column(*texts, "Layer"), QStringList{"Labels"});

  auto areas = Open("[CADArea]")->Store();
  ASSERT_TRUE(areas);
  EXPECT_EQ(Column(*areas, "Layer"), (QStringList{"Parcels", "0", "Trees"}));
  EXPECT_EQ(Column(*areas, "SubClasses").first(), "AcDbEntity:AcDbPolyline");
  // A field the entity does not have is empty.
  EXPECT_FALSE(areas->Value(0, t.IndexOf("Text")).isValid());
}

TEST_F(CadFolder, NamesAreMatchedWithTheirExtensionInAnyCase) {
  auto ds = Open("[CADPoint]", "地块.DXF");
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->Name(), "地块.dxf");
  EXPECT_FALSE(Open("[CADPoint]", "地块"));
  EXPECT_FALSE(Open("[CADPoint]", "其他.dxf"));
}

TEST_F(CadFolder, AFileThatIsNotADrawingGivesNoDataset) {
  Put("notes.dxf", "This is not a drawing.\n");
  Put("empty.dxf", "");
  Put("cut.dxf", Dxf(kBlocks, kEntities).left(200));
  Put("patches.shp", "x");
  EXPECT_FALSE(Open("[CADArea]", "notes.dxf"));
  EXPECT_FALSE(Open("[CADArea]", "empty.dxf"));
  EXPECT_FALSE(Open("[CADArea]", "patches.shp"));
  // A drawing cut short gives what could be read, or nothing; never a crash.
  auto cut = Open("[CADArea]", "cut.dxf");
  if (cut) {
    EXPECT_EQ(cut->Store()->RecordCount(), 0);
  }
}

TEST_F(CadFolder, DrawingsAreReadOnly) {
  DataConnection c;
  c.SetDatabase(Database("[CADArea]"));
  ASSERT_TRUE(c.Connect());
  TableDesc t;
  EXPECT_FALSE(c.AddGeoDataset("新图层", moShapeTypePolygon, t));
  EXPECT_FALSE(QFile::exists(mDir.filePath("新图层.shp")));
  EXPECT_TRUE(c.FindCoordinateSystem("地块.dxf").IsNothing());
}
