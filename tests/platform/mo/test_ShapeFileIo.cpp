// The shapefile file set read and written in memory: every shape type and
// field type back as written, what other tools read from our files, damaged
// sets refused, failed writes leaving the old set whole, packing and Windows
// file names.

#include <gtest/gtest.h>

#include "tests/support/MoTables.h"
#include "tests/support/ReadOnlyPath.h"
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Ansi.h"

using namespace mo;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing with
// expected content still fails for a missing file, but two missing files would compare equal.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Truncate matters when the new content is shorter, since no tail of the old file may stay. An
// ASSERT here leaves just this helper, so the calling test goes on after a failed write.
void Put(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(data), data.size());
}
// Overwrites four bytes in place, highest byte first, so b must already reach to at + 4. A
// shapefile mixes byte orders: the file length, the record headers and the .shx entries are
// big-endian.
void PutBe32(QByteArray& b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}
// Lowest byte first, as the shape type, the counts and part starts inside a record, and the record
// count of the .dbf are stored.
void PutLe32(QByteArray& b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}
// The cast to quint8 keeps a byte of 0x80 or more from being sign-extended, which would set all
// the higher bits of the result.
quint32 Be32(const QByteArray& b, int at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(b[at + i]);
  return v;
}
// Copies the bytes as they lie, so the result is right on a little-endian machine. memcpy is used
// because the doubles of a shapefile need not be aligned.
double LeDouble(const QByteArray& b, int at) {
  double d;
  std::memcpy(&d, b.constData() + at, 8);
  return d;
}

// Gives a braced list the type Points, so that the constructors of Shape, Line and Polygon get a
// definite argument.
Points Pts(std::initializer_list<Point> p) { return Points(p); }

// The fields of a patch layer.
TableDesc PatchDesc() {
  // The last field is made to be cut twice: its name is longer than the 10 bytes a .dbf allows,
  // and its odd width of 5 ends inside a two-byte character. 杉木林 takes 6 bytes in GBK and is
  // stored as 杉木, 4 bytes and a blank.
  return TableOf({{"图斑编号", moString, 12},
                  {"面积", moDouble, 12, 2},
                  {"株数", moLong, 12},
                  {"调查日期", moDate},
                  {"有林", moBoolean},
                  {"小班林木蓄积量", moString, 5}});  // 14 GBK bytes
}

// A set of `layerType` with the records given as shapes and field values.
shp::FileSet MakeSet(int layerType, const TableDesc& desc, const std::vector<Shape>& shapes,
                     const std::vector<QVariantList>& rows = {}) {
  // Shapes and table records are built in step, one record for each shape, because they are
  // matched by position alone. The description must be one that MakeTable accepts, as its result
  // is used unchecked.
  shp::FileSet set;
  set.shapeType = layerType;
  set.table = *shp::MakeTable(desc);
  for (size_t i = 0; i < shapes.size(); ++i) {
    // A refused shape fails the test but still adds a null geometry, so the shapes after it keep
    // the same number as their records.
    auto g = shp::FromShape(shapes[i], layerType);
    EXPECT_TRUE(g) << i;
    set.shapes.push_back(g ? *g : shp::Geometry());
    QByteArray rec = set.table.BlankRecord();
    // The row is checked before its fields are, so a list of rows shorter than the shapes, or none
    // at all, leaves blank records.
    for (int f = 0; i < rows.size() && f < rows[i].size(); ++f)
      EXPECT_TRUE(shp::Encode(set.table, f, rows[i][f], rec.data())) << i << "/" << f;
    // Records lie end to end with no separator. Record r is found by its position, so each one
    // must have the full record length.
    set.table.records += rec;
  }
  return set;
}

// Every test gets its own object and with it a new empty folder, which is removed at the end.
// Tests may therefore use the same file names and may damage their files freely.
class ShapeFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
  QString Path(const QString& f) const { return mDir.filePath(f); }
  // Folders are not listed, and the order is fixed by name, so the result can be compared with a
  // written-out list.
  QStringList Files() const { return QDir(mDir.path()).entryList(QDir::Files, QDir::Name); }

  // Three patches with attributes, the second with a hole and a null third.
  QString WritePatches(const QString& name = "林相图.shp") {
    // The outer ring runs clockwise and the hole the other way, as the shapefile format tells them
    // apart.
    Polygon withHole(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    withHole.Parts().Add(Pts({{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}));
    // The first polygon is given open, with 3 vertices, and is stored with 4. In the file the
    // records start at bytes 100, 220 and 440 and the file ends at 452; the damage tests count on
    // such places through the index.
    const shp::FileSet set =
        MakeSet(moShapeTypePolygon, PatchDesc(),
                {Shape(Polygon(Pts({{20, 0}, {20, 5}, {25, 5}}))), Shape(withHole), Shape()},
                {{"150101001", 12.5, 1200, QDate(2024, 5, 6), true, "杉木林"},
                 {" 林 权 ", -3.25, 0, QVariant(), false, "ab杉木"},
                 {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    QString error;
    // EXPECT and not ASSERT, since ASSERT may be used only in functions that return nothing. A
    // failed write still returns the path, and the test then fails on reading it.
    EXPECT_TRUE(shp::Write(Path(name), set, &error)) << error.toStdString();
    return Path(name);
  }

  QTemporaryDir mDir;
};

}  // namespace

TEST_F(ShapeFiles, EachShapeTypeAndItsZAndMVariantsReadBackAsWritten) {
  // The two paths have 3 and 2 vertices, so a part start that is off by one changes the result.
  Line twoPaths(Pts({{0, 0}, {5, 5}, {10, 0}}));
  twoPaths.Parts().Add(Pts({{20, 20}, {30, 30}}));
  Polygon ring(Pts({{0, 0}, {0, 10}, {10, 10}, {0, 0}}));
  ring.Parts().Add(Pts({{1, 1}, {2, 1}, {2, 2}, {1, 1}}));
  struct Case {
    int layerType;
    Shape shape;
  };
  const std::vector<Case> cases = {
      {moShapeTypePoint, Shape(Point(3.5, -7.25, 9))},
      {moShapeTypeMultipoint, Shape(Pts({{1, 2}, {3, 4}, {-5, 6}}))},
      {moShapeTypeLine, Shape(twoPaths)},
      {moShapeTypePolygon, Shape(ring)},
  };
  TableDesc desc;
  desc.SetFieldCount(1);
  desc.SetFieldName(0, "ID");
  desc.SetFieldType(0, moLong);
  for (const Case& c : cases) {
    // The type number in the file: 1 point, 3 line, 5 polygon, 8 point set. Adding 10 gives the
    // variant with Z and adding 20 the one with M, so a polygon layer is tried as 5, 15 and 25.
    const int plain = c.layerType == moShapeTypePoint     ? 1
                      : c.layerType == moShapeTypeLine    ? 3
                      : c.layerType == moShapeTypePolygon ? 5
                                                          : 8;
    for (int fileType : {plain, plain + 10, plain + 20}) {
      SCOPED_TRACE(fileType);
      // The null record lies between two full ones. If its length were written or skipped wrongly,
      // the third record would not be found.
      shp::FileSet set = MakeSet(c.layerType, desc, {c.shape, Shape(), c.shape}, {{1}, {2}, {3}});
      set.fileShapeType = fileType;
      // The type number in the name gives each of the twelve sets its own files, so no result can
      // come from an earlier round.
      const QString path = Path(QString("t%1.shp").arg(fileType));
      ASSERT_TRUE(shp::Write(path, set));

      QString error;
      const auto back = shp::Read(path, &error);
      ASSERT_TRUE(back) << error.toStdString();
      EXPECT_EQ(back->fileShapeType, fileType);
      // The layer type stays the plain one for all three variants; just fileShapeType remembers
      // which of them the file uses.
      EXPECT_EQ(back->shapeType, c.layerType);
      ASSERT_EQ(back->shapes.size(), 3u);
      EXPECT_TRUE(back->shapes[1].IsNull());
      // Records 0 and 2 were made from the same shape, so both are compared with the first one
      // written. Coordinates must match exactly, as doubles are stored in full.
      for (int i : {0, 2}) {
        const shp::Geometry& g = back->shapes[size_t(i)];
        EXPECT_EQ(g.shapeType, c.layerType);
        EXPECT_EQ(g.xy, set.shapes[0].xy);
        EXPECT_EQ(g.parts, set.shapes[0].parts);
        EXPECT_EQ(g.xmin, set.shapes[0].xmin);
        EXPECT_EQ(g.ymax, set.shapes[0].ymax);
      }
      // Only a PointZ file keeps the point's Z.
      EXPECT_EQ(back->shapes[0].z, c.layerType == moShapeTypePoint && fileType == 11 ? 9 : 0);
      EXPECT_EQ(shp::Decode(back->table, 0, back->table.Record(2)), QVariant(3));

      // GDAL reads the same layout.
      QProcess ogrinfo;
      // The ogrinfo program has to be installed. If it cannot be started, waitForFinished gives
      // false and the test fails instead of passing unchecked.
      ogrinfo.start("ogrinfo", {"-ro", "-al", "-so", path});
      ASSERT_TRUE(ogrinfo.waitForFinished(30000));
      const QString summary = QString::fromUtf8(ogrinfo.readAllStandardOutput());
      EXPECT_TRUE(summary.contains("Feature Count: 3")) << summary.toStdString();
      // Types 11 to 18 must be seen as 3D and the others not: a file with M alone, such as 23, has
      // no third dimension.
      EXPECT_EQ(summary.contains("3D "), fileType >= 11 && fileType <= 18) << summary.toStdString();
      EXPECT_TRUE(fileType < 20 || summary.contains("Measured")) << summary.toStdString();
    }
  }
}

TEST_F(ShapeFiles, RecordsBecomeShapesWithTheirPartsAsStored) {
  const auto set = shp::Read(WritePatches());
  ASSERT_TRUE(set);
  const Shape first = shp::ToShape(set->shapes[0]);
  ASSERT_NE(first.AsPolygon(), nullptr);
  // The open ring was closed on the way in, and comes back closed.
  EXPECT_EQ(first.AsPolygon()->Parts().Item(0).Count(), 4);
  const Shape second = shp::ToShape(set->shapes[1]);
  ASSERT_NE(second.AsPolygon(), nullptr);
  EXPECT_EQ(second.AsPolygon()->Parts().Count(), 2);
  // Parts and vertices count from 0, so this is the second corner of the hole. Its position shows
  // that the ring was neither turned round nor started elsewhere.
  EXPECT_EQ(second.AsPolygon()->Parts().Item(1).Item(1), Point(4, 2));
  // A null record turns back into Nothing, not into a polygon without rings.
  EXPECT_TRUE(shp::ToShape(set->shapes[2]).IsNothing());

  Line l(Pts({{0, 0}, {1, 1}}));
  // Parts of 2 and 3 vertices: the second starts at vertex 2 and has no start after it, so it has
  // to run to the end of the vertex list.
  l.Parts().Add(Pts({{5, 5}, {6, 6}, {7, 5}}));
  const Shape line = shp::ToShape(*shp::FromShape(l, moShapeTypeLine));
  ASSERT_NE(line.AsLine(), nullptr);
  ASSERT_EQ(line.AsLine()->Parts().Count(), 2);
  EXPECT_EQ(line.AsLine()->Parts().Item(1).Vertices(), l.Parts().Item(1).Vertices());
  // Without a file in between the Z is kept as it is. Whether it survives saving depends on the
  // type of the file.
  const Shape point = shp::ToShape(*shp::FromShape(Point(1, 2, 7), moShapeTypePoint));
  ASSERT_NE(point.AsPoint(), nullptr);
  EXPECT_EQ(point.AsPoint()->Z(), 7);
  const Shape pts = shp::ToShape(*shp::FromShape(Pts({{1, 2}, {3, 4}}), moShapeTypeMultipoint));
  ASSERT_NE(pts.AsPoints(), nullptr);
  EXPECT_EQ(pts.AsPoints()->Count(), 2);
}

TEST(ShapeFromShape, ShapesFitTheirLayerOrAreRefused) {
  struct Case {
    const char* rule;
    Shape shape;
    int layerType;
    int vertices;  // -1: refused
  };
  // The first part is good and the second has a single vertex. The whole shape is refused; the bad
  // part is not quietly dropped.
  Line shortPart(Pts({{0, 0}, {1, 1}}));
  shortPart.Parts().Add(Pts({{3, 3}}));
  // Four vertices at just two places. Counting vertices would let this ring pass, so the check has
  // to look at distinct ones.
  Polygon twoDistinct(Pts({{0, 0}, {1, 1}, {0, 0}, {1, 1}}));
  const std::vector<Case> cases = {
      {"an open ring is closed", Shape(Polygon(Pts({{0, 0}, {0, 1}, {1, 1}}))), moShapeTypePolygon,
       4},
      {"a closed ring is kept", Shape(Polygon(Pts({{0, 0}, {0, 1}, {1, 1}, {0, 0}}))),
       moShapeTypePolygon, 4},
      {"a ring of two distinct vertices", Shape(twoDistinct), moShapeTypePolygon, -1},
      {"a polygon of no rings", Shape(Polygon()), moShapeTypePolygon, -1},
      {"a rectangle becomes its outline", Shape(Rectangle(0, 10, 20, 0)), moShapeTypePolygon, 5},
      {"an ellipse becomes its outline", Shape(Ellipse(0, 10, 20, 0)), moShapeTypePolygon,
       Ellipse::EllipseSegments() + 1},
      {"an empty rectangle", Shape(Rectangle()), moShapeTypePolygon, -1},
      {"a line in a polygon layer", Shape(Line(Pts({{0, 0}, {1, 1}}))), moShapeTypePolygon, -1},
      {"a line part of one vertex", Shape(shortPart), moShapeTypeLine, -1},
      {"a polygon in a line layer", Shape(Polygon(Pts({{0, 0}, {0, 1}, {1, 1}}))), moShapeTypeLine,
       -1},
      {"a point in a point-set layer", Shape(Point(4, 5)), moShapeTypeMultipoint, 1},
      {"an empty point set", Shape(Points()), moShapeTypeMultipoint, -1},
      {"a point set in a point layer", Shape(Pts({{1, 1}})), moShapeTypePoint, -1},
      {"a rectangle in a line layer", Shape(Rectangle(0, 1, 1, 0)), moShapeTypeLine, -1},
      {"Nothing is a null record", Shape(), moShapeTypeLine, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const auto g = shp::FromShape(c.shape, c.layerType);
    // A refused shape gives no geometry at all, while Nothing gives a geometry with 0 vertices.
    // Callers must keep the two apart: the first is an error, the second a valid null record.
    if (c.vertices < 0) {
      EXPECT_FALSE(g);
      continue;
    }
    ASSERT_TRUE(g);
    EXPECT_EQ(g->VertexCount(), c.vertices);
    EXPECT_EQ(g->IsNull(), c.vertices == 0);
  }

  // Made rings are outer rings: clockwise, positive area.
  for (const Shape& s : {Shape(Rectangle(0, 10, 20, 0)), Shape(Ellipse(0, 10, 20, 0))}) {
    const Shape ring = shp::ToShape(*shp::FromShape(s, moShapeTypePolygon));
    // RingArea is positive for a clockwise ring. A ring made the other way round would be taken
    // for a hole by readers of the file.
    EXPECT_GT(Polygon::RingArea(ring.AsPolygon()->Parts().Item(0)), 0);
    // An outline of straight segments only comes near the area of an ellipse, hence the 1 percent.
    // For the rectangle of 200 this allows a difference of 2.
    EXPECT_NEAR(ring.Area(), s.Area(), s.Area() * 0.01);
  }
  // The arguments of Rectangle are left, top, right, bottom, so the box must end at x 20 and y 10.
  const auto rect = shp::FromShape(Rectangle(0, 10, 20, 0), moShapeTypePolygon);
  EXPECT_EQ(rect->xmax, 20);
  EXPECT_EQ(rect->ymax, 10);
}

TEST(ShapeTable, FieldsOfANewLayerFollowTheCreationRules) {
  struct Case {
    const char* name;
    int type, length, precision, scale;
    const char* storedName;
    char storedType;
    int width, decimals;
  };
  // The width comes from the precision or the length, whichever is given, and otherwise from a
  // default: 10 for an integer, 24 with 15 decimals for a double, 50 for text. Limits apply last:
  // a precision of 300 becomes 255, and a text length of 300 becomes 254.
  const std::vector<Case> cases = {
      {"株数", moLong, 0, 8, 0, "株数", 'N', 8, 0},
      {"L2", moLong, 12, 0, 0, "L2", 'N', 12, 0},
      {"L3", moLong, 0, 0, 0, "L3", 'N', 10, 0},
      {"面积", moDouble, 0, 12, 3, "面积", 'N', 12, 3},
      {"D2", moDouble, 0, 0, 0, "D2", 'N', 24, 15},
      {"D3", moDouble, 16, 0, 0, "D3", 'N', 16, 0},
      {"D4", moDouble, 0, 300, 2, "D4", 'N', 255, 2},
      {"T1", moString, 0, 0, 0, "T1", 'C', 50, 0},
      {"T2", moString, 300, 0, 0, "T2", 'C', 254, 0},
      {"日期", moDate, 0, 0, 0, "日期", 'D', 8, 0},
      {"有林", moBoolean, 0, 0, 0, "有林", 'L', 1, 0},
      // Names are cut to 10 bytes, never inside a character.
      {"一二三四五六", moString, 4, 0, 0, "一二三四五", 'C', 4, 0},
      {"a一二三四五", moString, 4, 0, 0, "a一二三四", 'C', 4, 0},
      // A name taken already (letters without regard to case) gets a number.
      {"abcdefghijk1", moString, 3, 0, 0, "abcdefghij", 'C', 3, 0},
      {"abcdefghijk2", moString, 3, 0, 0, "abcdefgh_1", 'C', 3, 0},
      {"ABCDEFGHIJ", moString, 3, 0, 0, "ABCDEFGH_2", 'C', 3, 0},
      {"一二三四五七", moString, 3, 0, 0, "一二三四_3", 'C', 3, 0},
  };
  // All cases are fields of one table, and their order matters: a name is renamed because of those
  // before it. The number counts on through the table, so the last field gets _3 although its stem
  // is new, and the stem is shortened to keep name and number within 10 bytes.
  TableDesc desc;
  desc.SetFieldCount(int(cases.size()));
  for (int i = 0; i < int(cases.size()); ++i) {
    desc.SetFieldName(i, QString::fromUtf8(cases[i].name));
    desc.SetFieldType(i, cases[i].type);
    desc.SetFieldLength(i, cases[i].length);
    desc.SetFieldPrecision(i, cases[i].precision);
    desc.SetFieldScale(i, cases[i].scale);
  }
  const auto t = shp::MakeTable(desc);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->columns.size(), cases.size());
  // Byte 0 of a record is its deletion mark, so the first field starts at 1. Each field follows
  // the one before without a gap: the widths here add up to 670 and the record length to 671.
  int offset = 1;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const shp::Column& c = t->columns[i];
    EXPECT_EQ(vb::ansi::Decode(c.name), QString::fromUtf8(cases[i].storedName));
    EXPECT_EQ(c.type, cases[i].storedType);
    EXPECT_EQ(c.length, cases[i].width);
    EXPECT_EQ(c.decimals, cases[i].decimals);
    EXPECT_EQ(c.offset, offset);
    offset += c.length;
    // The description in the table must carry the stored name, not the one asked for, or looking
    // up a field by name would disagree with the file.
    EXPECT_EQ(t->desc.FieldName(int(i)), QString::fromUtf8(cases[i].storedName));
  }
  EXPECT_EQ(t->recordLength, offset);
  EXPECT_EQ(t->Count(), 0);

  TableDesc bad;
  bad.SetFieldCount(1);
  bad.SetFieldName(0, "X");
  bad.SetFieldType(0, 99);
  EXPECT_FALSE(shp::MakeTable(bad));
  // The type is made valid again first, so that the empty name is the one reason left for
  // refusing.
  bad.SetFieldType(0, moString);
  bad.SetFieldName(0, "");
  EXPECT_FALSE(shp::MakeTable(bad));
}

TEST(ShapeTable, ValuesAreStoredAndReadInTheFieldsForm) {
  TableDesc desc;
  desc.SetFieldCount(7);
  const std::vector<std::tuple<const char*, int, int, int, int>> fields = {
      {"名称", moString, 6, 0, 0},  {"株数", moLong, 0, 10, 0},   {"面积", moDouble, 0, 10, 2},
      {"日期", moDate, 0, 0, 0},    {"有林", moBoolean, 0, 0, 0}, {"大数", moLong, 0, 14, 0},
      {"宽数", moDouble, 0, 24, 0},
  };
  for (int i = 0; i < 7; ++i) {
    const auto& [name, type, length, precision, scale] = fields[size_t(i)];
    desc.SetFieldName(i, QString::fromUtf8(name));
    desc.SetFieldType(i, type);
    desc.SetFieldLength(i, length);
    desc.SetFieldPrecision(i, precision);
    desc.SetFieldScale(i, scale);
  }
  const auto t = shp::MakeTable(desc);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->desc.FieldType(1), moLong);
  EXPECT_EQ(t->desc.FieldType(5), moLong);
  // Both of these fields hold whole numbers. The width decides: 14 digits still read as an
  // integer, 24 digits must read as a double.
  EXPECT_EQ(t->desc.FieldType(6), moDouble);  // more digits than a 64-bit integer holds

  struct Case {
    const char* rule;
    int field;
    QVariant in;
    bool stored;
    QVariant out;
  };
  const QVariant empty;
  // Widths decide several cases. ab林权证 takes 8 bytes and is cut to exactly 6, while a林权证 would be
  // cut inside 证 and so ends after 5. 12345678901 has 11 digits for a field of 10, and 123456789
  // with two decimals needs 12 characters. A value that does not fit is refused, never shortened,
  // whereas text is cut.
  const std::vector<Case> cases = {
      {"text keeps leading and inner blanks", 0, " a b  ", true, QString(" a b")},
      {"Chinese text", 0, "林权", true, QString("林权")},
      {"text is cut on a character boundary", 0, "ab林权证", true, QString("ab林权")},
      {"odd cut", 0, "a林权证", true, QString("a林权")},
      {"a number into text", 0, 12.5, true, QString("12.5")},
      {"empty text", 0, "", true, QString("")},
      {"NULL into text", 0, empty, true, QString("")},
      {"an integer", 1, 42, true, 42},
      {"a negative integer", 1, -7, true, -7},
      {"text that is a number", 1, " 17 ", true, 17},
      {"a fraction rounds half away from zero", 1, 2.5, true, 3},
      {"a negative fraction", 1, -2.5, true, -3},
      {"a Boolean is 1", 1, true, true, 1},
      {"text that is no number", 1, "12abc", false, empty},
      {"a date is no number", 1, QDate(2020, 1, 1), false, empty},
      {"too wide", 1, 12345678901LL, false, empty},
      {"blank text is NULL", 1, "  ", true, empty},
      {"NULL", 1, empty, true, empty},
      {"decimals", 2, 3.14159, true, 3.14},
      {"text in C form", 2, "1e3", true, 1000.0},
      {"a decimal comma is no number", 2, "1,5", false, empty},
      {"too wide with decimals", 2, 123456789.0, false, empty},
      {"a date", 3, QDate(2020, 5, 1), true, QDate(2020, 5, 1)},
      {"a date and time", 3, QDateTime(QDate(2021, 2, 3), QTime(10, 0)), true, QDate(2021, 2, 3)},
      {"text that is a date", 3, "2021-02-03", true, QDate(2021, 2, 3)},
      {"a null date is blank", 3, QDate(), true, empty},
      {"text that is no date", 3, "not a date", false, empty},
      {"a number is no date", 3, 42, false, empty},
      {"true", 4, true, true, true},
      {"false", 4, false, true, false},
      {"text Y", 4, "Y", true, true},
      {"text that is not logical", 4, "maybe", false, empty},
      {"a big integer", 5, 12345678901LL, true, QVariant(qlonglong(12345678901LL))},
      {"an integer of 24 digits", 6, "123456789012345678901234", true, 1.2345678901234568e23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Every byte starts as x, a value that Encode has no reason to write here, so any byte touched
    // outside the field shows up below.
    QByteArray rec(t->recordLength, 'x');
    const QByteArray before = rec;
    EXPECT_EQ(shp::Encode(*t, c.field, c.in, rec.data()), c.stored);
    if (!c.stored) {
      // A refused value must leave the field as it was. An Encode that blanked the field first
      // would lose the old value of a record being edited.
      EXPECT_EQ(rec, before);  // unchanged
      continue;
    }
    const QVariant v = shp::Decode(*t, c.field, rec.data());
    // The types are compared on their own because QVariant treats numbers of different types as
    // equal: 3 as an int equals 3.0. An integer beyond 32 bits must come back as qlonglong, a
    // small one as int.
    EXPECT_EQ(v.typeId(), c.out.typeId()) << v.typeName();
    if (c.out.typeId() == QMetaType::Double)
      EXPECT_DOUBLE_EQ(v.toDouble(), c.out.toDouble());
    else
      EXPECT_EQ(v, c.out);
    // Only the field's own bytes change.
    const shp::Column& col = t->columns[size_t(c.field)];
    // A value one byte too long would run into the next field, and one written a byte early would
    // damage the field or deletion mark before it.
    EXPECT_EQ(rec.left(col.offset), before.left(col.offset));
    EXPECT_EQ(rec.mid(col.offset + col.length), before.mid(col.offset + col.length));
  }

  // Numbers are right-aligned in C form.
  QByteArray rec = t->BlankRecord();
  ASSERT_TRUE(shp::Encode(*t, 2, -3.5, rec.data()));
  // The value has 5 characters with its two decimals, so 5 blanks fill the field of 10 from the
  // left.
  EXPECT_EQ(rec.mid(t->columns[2].offset, 10), QByteArray("     -3.50"));
  ASSERT_TRUE(shp::Encode(*t, 3, QDate(2020, 5, 1), rec.data()));
  EXPECT_EQ(rec.mid(t->columns[3].offset, 8), QByteArray("20200501"));

  // What other writers leave in a field reads as no value.
  struct Raw {
    int field;
    const char* bytes;
  };
  // Stars are the mark for a number that was too wide, zeros stand for no date, 20201340 has month
  // 13 and day 40, and a question mark is a logical field not yet set. None of them may turn into
  // 0, false or a made-up date.
  for (const Raw& r : {Raw{1, " *********"}, Raw{1, "  12ab    "}, Raw{3, "00000000"},
                       Raw{3, "20201340"}, Raw{4, "?"}}) {
    QByteArray b = t->BlankRecord();
    // The text is copied without its terminating zero, which would otherwise land in the first
    // byte of the next field.
    std::memcpy(b.data() + t->columns[size_t(r.field)].offset, r.bytes, std::strlen(r.bytes));
    EXPECT_FALSE(shp::Decode(*t, r.field, b.constData()).isValid()) << r.bytes;
  }
  // Fields count from 0 to 6. An index outside that range gives no value on reading and false on
  // writing.
  EXPECT_FALSE(shp::Decode(*t, 7, rec.constData()).isValid());
  EXPECT_FALSE(shp::Encode(*t, -1, 1, rec.data()));
}

TEST_F(ShapeFiles, FieldsAndValuesReadBackAsWritten) {
  const QString path = WritePatches();
  QString error;
  const auto set = shp::Read(path, &error);
  ASSERT_TRUE(set) << error.toStdString();
  // ReadHeader and Read must agree on the table, as the fields of both are compared below.
  const auto header = shp::ReadHeader(path, &error);
  ASSERT_TRUE(header) << error.toStdString();
  EXPECT_EQ(header->count, 3);
  EXPECT_EQ(header->shapeType, moShapeTypePolygon);
  EXPECT_EQ(header->fileShapeType, 5);

  // The comparison is with what MakeTable makes and not with the description asked for, because
  // names and widths may be changed on creation.
  const TableDesc made = shp::MakeTable(PatchDesc())->desc;
  for (const TableDesc& d : {set->table.desc, header->desc}) {
    ASSERT_EQ(d.FieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(d.FieldName(i), made.FieldName(i));
      EXPECT_EQ(d.FieldType(i), made.FieldType(i));
      EXPECT_EQ(d.FieldLength(i), made.FieldLength(i));
      EXPECT_EQ(d.FieldPrecision(i), made.FieldPrecision(i));
      EXPECT_EQ(d.FieldScale(i), made.FieldScale(i));
    }
  }
  EXPECT_EQ(made.FieldName(5), "小班林木蓄");
  EXPECT_EQ(made.FieldType(1), moDouble);
  EXPECT_EQ(made.FieldType(2), moLong);
  EXPECT_EQ(made.FieldType(3), moDate);
  EXPECT_EQ(made.FieldType(4), moBoolean);

  // Trailing blanks are lost and leading ones kept. A field of text has no way to store NULL, so
  // the empty third record reads as an empty string there and as no value in the other fields.
  const std::vector<QVariantList> expected = {
      {QString("150101001"), 12.5, 1200, QDate(2024, 5, 6), true, QString("杉木")},
      {QString(" 林 权"), -3.25, 0, QVariant(), false, QString("ab杉")},
      {QString(""), QVariant(), QVariant(), QVariant(), QVariant(), QString("")},
  };
  ASSERT_EQ(set->table.Count(), 3);
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 6; ++f)
      EXPECT_EQ(shp::Decode(set->table, f, set->table.Record(r)), expected[size_t(r)][f])
          << r << "/" << f;

  EXPECT_EQ(Bytes(Path("林相图.cpg")), QByteArray("936"));
  const QByteArray dbf = Bytes(Path("林相图.dbf"));
  // The .dbf ends with the byte 0x1A, the end mark of the dBase format.
  EXPECT_EQ(dbf.back(), '\x1A');
  EXPECT_TRUE(dbf.contains(vb::ansi::Encode("图斑编号")));
  // The exact list also shows that no temporary file of the write was left in the folder.
  EXPECT_EQ(QStringList(Files()),
            QStringList({"林相图.cpg", "林相图.dbf", "林相图.shp", "林相图.shx"}));
}

TEST_F(ShapeFiles, GdalReadsOurFilesAlike) {
  const QString path = WritePatches();
  QProcess ogrinfo;
  // Without -so the program prints every feature, so values and geometry can be checked and not
  // just the layer's description.
  ogrinfo.start("ogrinfo", {"-ro", "-al", path});
  ASSERT_TRUE(ogrinfo.waitForFinished(30000));
  const QString out = QString::fromUtf8(ogrinfo.readAllStandardOutput());
  // Names and texts are recoded from the .cpg's code page.
  EXPECT_TRUE(out.contains("Feature Count: 3")) << out.toStdString();
  EXPECT_TRUE(out.contains("图斑编号: String (12.0)")) << out.toStdString();
  EXPECT_TRUE(out.contains("面积: Real (12.2)")) << out.toStdString();
  EXPECT_TRUE(out.contains("调查日期: Date")) << out.toStdString();
  EXPECT_TRUE(out.contains("小班林木蓄: String (5.0)")) << out.toStdString();
  EXPECT_TRUE(out.contains("图斑编号 (String) = 150101001")) << out.toStdString();
  // The line break belongs to the check: without it an uncut 杉木林 would match as well.
  EXPECT_TRUE(out.contains("小班林木蓄 (String) = 杉木\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("面积 (Real) = -3.25")) << out.toStdString();
  EXPECT_TRUE(out.contains("调查日期 (Date) = 2024/05/06")) << out.toStdString();
  EXPECT_TRUE(out.contains("Extent: (0.000000, 0.000000) - (25.000000, 10.000000)"))
      << out.toStdString();
  EXPECT_TRUE(out.contains("POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))"))
      << out.toStdString();
}

TEST_F(ShapeFiles, TheHeaderBoxIsTheUnionOfTheRecords) {
  const QByteArray shp = Bytes(WritePatches());
  ASSERT_GE(shp.size(), 100);
  // The length in the header counts 16-bit words, so it is doubled: 226 words for the 452 bytes of
  // this set.
  EXPECT_EQ(Be32(shp, 24) * 2, quint32(shp.size()));
  // The four doubles from byte 36 are xmin, ymin, xmax and ymax. The right edge at 25 comes from
  // the first polygon and the top at 10 from the second, so neither record alone gives this box.
  EXPECT_EQ(LeDouble(shp, 36), 0);
  EXPECT_EQ(LeDouble(shp, 44), 0);
  EXPECT_EQ(LeDouble(shp, 52), 25);
  EXPECT_EQ(LeDouble(shp, 60), 10);

  // An empty layer: a header and no records, box all 0.
  const shp::FileSet none = MakeSet(moShapeTypeLine, PatchDesc(), {});
  ASSERT_TRUE(shp::Write(Path("空.shp"), none));
  EXPECT_EQ(Bytes(Path("空.shp")).size(), 100);
  EXPECT_EQ(Bytes(Path("空.shx")).size(), 100);
  // Eight doubles from byte 36 to 99: the box and the ranges of Z and M. With no records to take
  // them from they must be 0, not the starting values of a minimum search.
  for (int at = 36; at < 100; at += 8) EXPECT_EQ(LeDouble(Bytes(Path("空.shp")), at), 0);
  const auto back = shp::Read(Path("空.shp"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->shapes.empty());
  EXPECT_EQ(back->shapeType, moShapeTypeLine);
  EXPECT_EQ(back->table.desc.FieldCount(), 6);
}

TEST_F(ShapeFiles, DamagedSetsAreRefused) {
  const QString path = WritePatches("a.shp");
  // The sound content of the three files is kept in memory, so each case can damage its own copy
  // and the loop can put the originals back.
  const QByteArray shp = Bytes(path), shx = Bytes(Path("a.shx")), dbf = Bytes(Path("a.dbf"));
  struct Case {
    const char* rule;
    std::function<void()> damage;
    bool headerToo;  // ReadHeader sees it as well
  };
  const std::vector<Case> cases = {
      {"a truncated .shp", [&] { Put(path, shp.left(shp.size() - 10)); }, true},
      {"a .shp shorter than a header", [&] { Put(path, shp.left(60)); }, true},
      {"no .shx", [&] { QFile::remove(Path("a.shx")); }, true},
      {"a truncated .shx", [&] { Put(Path("a.shx"), shx.left(shx.size() - 4)); }, true},
      {"a .dbf with one record too many",
       [&] {
         QByteArray d = dbf;
         // The .dbf keeps its record count at byte 4. The set has 3 records, so 4 here and 2 in
         // the next case both disagree with the index.
         PutLe32(d, 4, 4);
         Put(Path("a.dbf"), d);
       },
       true},
      {"a .dbf with one record too few",
       [&] {
         QByteArray d = dbf;
         PutLe32(d, 4, 2);
         Put(Path("a.dbf"), d);
       },
       true},
      {"a .dbf whose fields do not add up",
       [&] {
         QByteArray d = dbf;
         // Field descriptors start at byte 32, and byte 16 of each holds the width. The first
         // field grows from 12 to 13, so the widths no longer add up to the record length.
         d[32 + 16] = char(quint8(d[32 + 16]) + 1);
         Put(Path("a.dbf"), d);
       },
       true},
      {"not a dBase file", [&] { Put(Path("a.dbf"), QByteArray(dbf.size(), 'x')); }, true},
      {"a multipatch file",
       [&] {
         QByteArray s = shp;
         // Byte 32 of the .shp holds the shape type of the file, and 31 is the multipatch type,
         // which is refused.
         PutLe32(s, 32, 31);
         Put(path, s);
       },
       true},
      {"a record with a huge part count",
       [&] {
         QByteArray s = shp;
         // The offset in the index counts 16-bit words, so it is doubled to reach byte 100. After
         // the 8-byte record header come the type and the box, 36 bytes, and then the part count.
         // Four bytes for each of so many parts overflow 32 bits, so a size check in int could
         // wrongly pass.
         PutLe32(s, int(Be32(shx, 100)) * 2 + 8 + 36, 0x7FFFFFFF);
         Put(path, s);
       },
       false},
      {"a record with a negative point count",
       [&] {
         QByteArray s = shp;
         // The index entry at 108 leads to the second record, and the point count follows the part
         // count. All bits set read as -1, which a check for an upper limit alone would let
         // through.
         PutLe32(s, int(Be32(shx, 108)) * 2 + 8 + 40, 0xFFFFFFFF);
         Put(path, s);
       },
       false},
      {"a part starting past the points",
       [&] {
         QByteArray s = shp;
         // Part starts begin 44 bytes into the content, so 48 is the start of the hole. The record
         // has just 10 vertices, far fewer than 1000.
         PutLe32(s, int(Be32(shx, 108)) * 2 + 8 + 48, 1000);
         Put(path, s);
       },
       false},
      {"an index offset past the end",
       [&] {
         QByteArray x = shx;
         // The offset points exactly at the end of the file, the first place where no record can
         // start.
         PutBe32(x, 108, quint32(shp.size() / 2));
         Put(Path("a.shx"), x);
       },
       false},
      {"an index length past the end",
       [&] {
         QByteArray x = shx;
         // The length in words has to be doubled to bytes, and twice this number no longer fits a
         // signed 32-bit integer.
         PutBe32(x, 104, 0x7FFFFFFF);
         Put(Path("a.shx"), x);
       },
       false},
      {"a record of another type",
       [&] {
         QByteArray s = shp;
         // The content of a record starts with its own shape type. A line record in a polygon file
         // is refused, although a null record is allowed there.
         PutLe32(s, int(Be32(shx, 100)) * 2 + 8, 3);
         Put(path, s);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // All three files are put back, since a case may have changed or removed any of them and the
    // damage must not add up.
    Put(path, shp);
    Put(Path("a.shx"), shx);
    Put(Path("a.dbf"), dbf);
    // Shows that the restored set reads, so a refusal further down can come from this one damage
    // alone.
    ASSERT_TRUE(shp::Read(path));
    c.damage();
    QString error;
    EXPECT_FALSE(shp::Read(path, &error));
    EXPECT_FALSE(error.isEmpty());
    // Checks both ways: damage to a header must stop ReadHeader, and damage inside a record must
    // not, as ReadHeader accepts these sets.
    EXPECT_EQ(!shp::ReadHeader(path), c.headerToo);
  }
}

// A file set without its table is incomplete: its records would open
// without their values, so it is refused with the reason.
TEST_F(ShapeFiles, WithoutATableFileTheLayerIsRefused) {
  const QString path = WritePatches("a.shp");
  ASSERT_TRUE(QFile::remove(Path("a.dbf")));
  QString why;
  EXPECT_FALSE(shp::Read(path, &why));
  EXPECT_EQ(why, ".dbf is missing");
  // Cleared so that the message checked next is sure to come from ReadHeader and not from the call
  // before.
  why.clear();
  EXPECT_FALSE(shp::ReadHeader(path, &why));
  EXPECT_EQ(why, ".dbf is missing");
}

TEST_F(ShapeFiles, DeletedRecordsAreLeftOutOfEveryFile) {
  const QString path = WritePatches("a.shp");
  auto set = shp::Read(path);
  ASSERT_TRUE(set);
  // The first byte of a record is its deletion mark, a star for deleted. The shape is still in the
  // set; it is Write that leaves out both together.
  set->table.Record(0)[0] = '*';
  ASSERT_TRUE(shp::Write(path, *set));
  const auto packed = shp::Read(path);
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->shapes.size(), 2u);
  EXPECT_EQ(packed->shapes[0].parts.size(), 2u);  // the patch with the hole
  EXPECT_TRUE(packed->shapes[1].IsNull());
  EXPECT_FALSE(packed->table.Deleted(0));
  // The name belongs to the patch with the hole. Had the shape been dropped without its record,
  // every later shape would carry the values of the one before it.
  EXPECT_EQ(shp::Decode(packed->table, 0, packed->table.Record(0)), QString(" 林 权"));
  EXPECT_EQ(Bytes(Path("a.shx")).size(), 100 + 2 * 8);
  EXPECT_EQ(shp::ReadHeader(path)->count, 2);
}

TEST_F(ShapeFiles, WritingKeepsTheNamesOfAWindowsSet) {
  WritePatches("x.shp");
  // Base name and extension both change to capitals, so this needs a file system that tells the
  // two cases apart.
  for (const char* ext : {"shp", "shx", "dbf"})
    ASSERT_TRUE(QFile::rename(Path(QString("x.") + ext), Path("ROADS." + QString(ext).toUpper())));
  ASSERT_TRUE(QFile::remove(Path("x.cpg")));
  Put(Path("ROADS.PRJ"), "PROJCS[]");
  Put(Path("ROADS.SBN"), "stale index");
  Put(Path("ROADS.qix"), "stale index");
  const QString shpPath = Path("ROADS.SHP");
  // The name is matched without regard to case, and the result is the name as it stands on disk.
  // Where there is no such file the result is empty.
  EXPECT_EQ(shp::Sibling(shpPath, "dbf"), Path("ROADS.DBF"));
  EXPECT_EQ(shp::Sibling(Path("roads.shp"), "Shx"), Path("ROADS.SHX"));
  EXPECT_EQ(shp::Sibling(shpPath, "xml"), "");

  auto set = shp::Read(shpPath);
  ASSERT_TRUE(set);
  // Deleting a record moves the numbers of the others or shortens the list, so an index made for
  // the old records would point to the wrong ones.
  set->table.Record(2)[0] = '*';
  ASSERT_TRUE(shp::Write(shpPath, *set));
  // Other programs' index files of the old records are gone.
  EXPECT_EQ(Files(),
            QStringList({"ROADS.DBF", "ROADS.PRJ", "ROADS.SHP", "ROADS.SHX", "ROADS.cpg"}));
  // The projection does not depend on the records, so this file must outlive the save unchanged.
  EXPECT_EQ(Bytes(Path("ROADS.PRJ")), QByteArray("PROJCS[]"));
  EXPECT_EQ(shp::Read(shpPath)->shapes.size(), 2u);
}

TEST_F(ShapeFiles, AFailedWriteLeavesTheOldSetWhole) {
  const QString path = WritePatches("a.shp");
  const QStringList files = Files();
  // Kept in the same order as the file names, which the checks below use to find the content of a
  // file.
  std::vector<QByteArray> before;
  for (const QString& f : files) before.push_back(Bytes(Path(f)));
  auto set = shp::Read(path);
  ASSERT_TRUE(set);
  // Makes the set differ from the files on disk. Writing it back unchanged would give the same
  // bytes, and a failed restore would not be noticed.
  set->table.Record(0)[0] = '*';
  auto unchanged = [&] {
    EXPECT_EQ(Files(), files);  // no temporary files left behind
    for (int i = 0; i < files.size(); ++i)
      EXPECT_EQ(Bytes(Path(files[i])), before[size_t(i)]) << files[i].toStdString();
  };

  // The last file of the set cannot be replaced: the ones before it get
  // their old content back.
  ASSERT_TRUE(QFile::remove(Path("a.cpg")));
  // A folder with the name of the file stands in its way, so putting the new .cpg in place must
  // fail.
  ASSERT_TRUE(QDir(mDir.path()).mkdir("a.cpg"));
  QString error;
  EXPECT_FALSE(shp::Write(path, *set, &error));
  EXPECT_FALSE(error.isEmpty());
  for (const char* f : {"a.dbf", "a.shp", "a.shx"})
    EXPECT_EQ(Bytes(Path(f)), before[size_t(files.indexOf(f))]) << f;
  ASSERT_TRUE(QDir(mDir.path()).rmdir("a.cpg"));
  // The test itself took this file away, so it puts the same content back before the whole folder
  // is compared.
  Put(Path("a.cpg"), "936");
  unchanged();

  // A shape that does not fit the layer is refused before anything is written.
  shp::FileSet wrong = *set;
  // Each faulty set starts from a fresh copy, so that it has one fault only. Here the geometry of
  // the second record claims to be a line in a polygon layer.
  wrong.shapes[1].shapeType = moShapeTypeLine;
  EXPECT_FALSE(shp::Write(path, wrong));
  wrong = *set;
  // The second part would start at vertex 40 of a shape with 10.
  wrong.shapes[1].parts = {0, 40};
  EXPECT_FALSE(shp::Write(path, wrong));
  wrong = *set;
  // One byte less, and the records are no longer a whole number of record lengths for the three
  // shapes.
  wrong.table.records.chop(1);
  EXPECT_FALSE(shp::Write(path, wrong));
  unchanged();
}

TEST_F(ShapeFiles, WritingIntoAReadOnlyFolderFailsAndChangesNothing) {
  const QString path = WritePatches("a.shp");
  const QStringList files = Files();
  const QByteArray shp = Bytes(path), dbf = Bytes(Path("a.dbf"));
  auto set = shp::Read(path);
  ASSERT_TRUE(set);
  // With this mark a write that went through would remove a record and change both files compared
  // at the end.
  set->table.Record(0)[0] = '*';
  {
    // The guard lives just for this block, so the folder is looked at again after it has gone.
    ReadOnlyPath folder(mDir.path());
    ASSERT_TRUE(folder.Made());
    QString error;
    EXPECT_FALSE(shp::Write(path, *set, &error));
    EXPECT_FALSE(error.isEmpty());
  }
  // The list must be the same too, since a write that fails half way could leave a new file beside
  // the untouched old ones.
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(Bytes(path), shp);
  EXPECT_EQ(Bytes(Path("a.dbf")), dbf);
}
