// Shapefile folders: creating a dataset with Chinese field names, reading its
// records back, Windows files with upper-case extensions, damaged file sets.

#include <gtest/gtest.h>

#include "tests/support/MoTables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <cpl_conv.h>

#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Ansi.h"

using namespace mo;

namespace {

// Fields that are not listed stay unset in the record, which is how the tests get blank values.
// The text is converted by OGR to the type of the field, so "98.50" becomes a number and
// "2024/05/06" a date.
struct FeatureIn {
  const char* wkt;
  std::vector<std::pair<int, QString>> fields;  // field index, value as text
};

class ShapeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    // The folder has to be named before Connect, which fails without one. An ASSERT failing in
    // SetUp keeps the test body from running, so the tests can rely on an open connection.
    mConn.SetDatabase(mDir.path());
    ASSERT_TRUE(mConn.Connect());
  }
  QString Path(const QString& file) const { return mDir.filePath(file); }

  // Adds features to a shapefile with OGR itself, texts written as GBK bytes.
  static void Write(const QString& shp, const std::vector<FeatureIn>& features) {
    GDALAllRegister();
    // The ENCODING open option keeps OGR from recoding the texts. The bytes from vb::ansi::Encode
    // then reach the table unchanged instead of being taken for UTF-8.
    const char* options[] = {"ENCODING=", nullptr};
    GDALDatasetH ds = GDALOpenEx(QFile::encodeName(shp).constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE,
                                 nullptr, options, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    for (const FeatureIn& in : features) {
      OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
      OGRGeometryH g = nullptr;
      // OGR_G_CreateFromWkt moves the pointer it is given past the text it has read, so it gets a
      // copy and in.wkt stays at the start.
      char* wkt = const_cast<char*>(in.wkt);
      ASSERT_EQ(OGR_G_CreateFromWkt(&wkt, nullptr, &g), OGRERR_NONE);
      // The Directly form hands g over to the feature, so OGR_F_Destroy frees it too; destroying g
      // separately would free it twice.
      OGR_F_SetGeometryDirectly(f, g);
      for (const auto& [i, v] : in.fields) OGR_F_SetFieldString(f, i, vb::ansi::Encode(v).constData());
      ASSERT_EQ(OGR_L_CreateFeature(layer, f), OGRERR_NONE);
      OGR_F_Destroy(f);
    }
    // Closing writes out headers and pending records. The tests open the files again right after
    // this call and would otherwise see an incomplete set.
    GDALClose(ds);
  }

  // A file that cannot be opened gives an empty array, so a missing file shows up as a failed
  // comparison in the caller.
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Declared before the connection and therefore destroyed after it, so the folder is still there
  // while mConn is being closed.
  QTemporaryDir mDir;
  DataConnection mConn;
};

// The tests address these fields by index in Write, 0 for the number of the patch up to 4 for the
// last text, so their order matters. The last name has 7 characters of 2 bytes; cut to the 10
// bytes a .dbf allows, 5 characters remain.
TableDesc PatchTable() {
  return TableOf({{"图斑编号", moString, 20},
                  {"面积", moDouble, 12, 2},
                  {"株数", moLong, 9},
                  {"调查日期", moDate},
                  {"小班林木蓄积量", moString, 30}});  // 14 GBK bytes: cut to 10
}

// A text as a recordset gives it back: the table file pads it with blanks to
// the field's width in bytes, and the padding is not part of the value.
QString AsRead(const QString& text, int width) {
  // The expected value is the text itself, without padding. The width only guards the test data: a
  // text longer in GBK bytes than its field could not come back whole.
  EXPECT_LE(vb::ansi::ByteLen(text), width);
  return text;
}

std::vector<Point> Ring(const Shape& s, int part) {
  return s.AsPolygon()->Parts().Item(part).Vertices();
}

}  // namespace

TEST_F(ShapeFolder, CreatedDatasetReadsBackValuesAndShapes) {
  auto created = mConn.AddGeoDataset("林相图", moShapeTypePolygon, PatchTable());
  ASSERT_TRUE(created);
  EXPECT_EQ(created->ShapeType(), moShapeTypePolygon);
  EXPECT_EQ(Read(Path("林相图.cpg")), QByteArray("936"));

  const QByteArray dbf = Read(Path("林相图.dbf"));
  // The names are looked for as raw bytes in the table: present in GBK, cut at a whole character,
  // and absent in UTF-8.
  EXPECT_TRUE(dbf.contains(vb::ansi::Encode("图斑编号")));
  EXPECT_TRUE(dbf.contains(vb::ansi::Encode("小班林木蓄")));
  EXPECT_FALSE(dbf.contains(QString("图斑编号").toUtf8()));

  // The first polygon is a 10 by 10 square with a 2 by 2 hole, so its area must read as 100 - 4 =
  // 96. The second feature fills only the first field, which leaves the others blank for the
  // checks further down.
  Write(Path("林相图.shp"),
        {{"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))",
          {{0, " 2301-01"}, {1, "98.50"}, {2, "1200"}, {3, "2024/05/06"}, {4, "杉木林"}}},
         {"POLYGON ((20 0,20 5,25 5,20 0))", {{0, "2301-02"}}}});
  EXPECT_TRUE(Read(Path("林相图.dbf")).contains(vb::ansi::Encode("杉木林")));

  // Other tools read the names through the .cpg.
  QProcess ogrinfo;
  ogrinfo.start("ogrinfo", {"-ro", "-al", "-q", Path("林相图.shp")});
  ASSERT_TRUE(ogrinfo.waitForFinished(30000));
  const QString listing = QString::fromUtf8(ogrinfo.readAllStandardOutput());
  EXPECT_TRUE(listing.contains("图斑编号 (String) = 2301-02")) << listing.toStdString();
  EXPECT_TRUE(listing.contains("小班林木蓄 (String) = 杉木林")) << listing.toStdString();

  DataConnection again;
  // A second connection reads the files from disk with nothing carried over from the first. Its
  // path is spelled with backslashes, which must lead to the same folder.
  again.SetDatabase(QString(mDir.path()).replace('/', '\\'));
  ASSERT_TRUE(again.Connect());
  EXPECT_EQ(again.GeoDatasets(), QStringList{"林相图"});
  auto ds = again.FindGeoDataset("林相图");
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->Name(), "林相图");

  const TableDesc t = ds->TableDesc();
  // Only the fields of the table count here. SHAPE and FeatureID can be asked for by name in the
  // recordset below but are not part of the description.
  ASSERT_EQ(t.FieldCount(), 5);
  const std::vector<std::pair<QString, int>> expected = {
      {"图斑编号", moString}, {"面积", moDouble}, {"株数", moLong}, {"调查日期", moDate},
      {"小班林木蓄", moString}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t.FieldName(i), expected[i].first) << i;
    EXPECT_EQ(t.FieldType(i), expected[i].second) << i;
  }
  EXPECT_EQ(t.FieldLength(0), 20);
  EXPECT_EQ(t.FieldPrecision(1), 12);
  EXPECT_EQ(t.FieldScale(1), 2);

  auto rs = ds->Records();
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Count(), 2);
  // Fields taken once follow the recordset as it moves.
  Field id = rs->Fields("图斑编号"), area = rs->Fields("面积"), trees = rs->Fields("株数"),
        date = rs->Fields("调查日期"), kind = rs->Fields("小班林木蓄"), shape = rs->Fields("SHAPE"),
        fid = rs->Fields("FeatureID");
  // An unknown name gives a field that is nothing, not one that reads as blank, so a caller can
  // tell a missing field from an empty value.
  EXPECT_TRUE(rs->Fields("无此字段").IsNothing());

  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(id.Value().toString(), AsRead(" 2301-01", 20));  // leading blanks kept
  EXPECT_DOUBLE_EQ(area.Value().toDouble(), 98.5);
  EXPECT_EQ(trees.Value(), QVariant(1200));
  EXPECT_EQ(date.Value().toDate(), QDate(2024, 5, 6));
  EXPECT_EQ(kind.Value().toString(), AsRead("杉木林", 30));
  EXPECT_EQ(fid.Value(), QVariant(0));
  const Shape first = shape.Value().value<Shape>();
  ASSERT_NE(first.AsPolygon(), nullptr);
  // A hole is a part of its own next to the outer ring. Its 5 vertices include the closing point,
  // which repeats the first.
  ASSERT_EQ(first.AsPolygon()->Parts().Count(), 2);
  EXPECT_DOUBLE_EQ(first.Area(), 96.0);
  EXPECT_EQ(Ring(first, 1).size(), 5u);

  rs->MoveNext();
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(id.Value().toString(), AsRead("2301-02", 20));
  EXPECT_FALSE(trees.Value().isValid());  // a blank number reads empty
  // A blank text reads as an empty string, unlike the blank number above, which has no value at
  // all.
  EXPECT_EQ(kind.Value().toString(), AsRead("", 30));
  EXPECT_EQ(fid.Value(), QVariant(1));
  // The corners are searched for in the ring instead of compared by position, so the test does not
  // depend on the direction or the starting vertex with which the ring was stored.
  const std::vector<Point> ring = Ring(shape.Value().value<Shape>(), 0);
  ASSERT_EQ(ring.size(), 4u);
  for (const Point& p : {Point(20, 0), Point(20, 5), Point(25, 5)})
    EXPECT_NE(std::find(ring.begin(), ring.end(), p), ring.end());

  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
  // Fields taken earlier stay usable past the end: the value is invalid and the shape is nothing.
  EXPECT_FALSE(id.Value().isValid());
  EXPECT_TRUE(shape.Value().value<Shape>().IsNothing());
  rs->MoveNext();  // past the end stays there
  EXPECT_TRUE(rs->Eof());

  // A second recordset keeps its own position.
  auto other = ds->Records();
  // rs goes back to the first record while other moves to the second. The field id still belongs
  // to rs and must not follow other.
  rs->MoveFirst();
  other->MoveNext();
  EXPECT_EQ(id.Value().toString(), AsRead(" 2301-01", 20));
  EXPECT_EQ(other->Fields("图斑编号").Value().toString(), AsRead("2301-02", 20));
}

TEST_F(ShapeFolder, EachShapeTypeIsCreatedAndReadBack) {
  struct Case {
    int type;
    const char* wkt;
    int parts;  // of the shape read back; 0 for a point
  };
  const Case cases[] = {
      {moShapeTypePoint, "POINT (3 4)", 0},
      {moShapeTypeLine, "MULTILINESTRING ((0 0,1 1),(2 2,3 3,4 4))", 2},
      {moShapeTypePolygon, "MULTIPOLYGON (((0 0,0 1,1 1,0 0)),((5 5,5 6,6 6,5 5)))", 2},
  };
  TableDesc t;
  // Only a name and a type are set, so AddGeoDataset has to cope with a text field whose length
  // was never given.
  t.SetFieldCount(1);
  t.SetFieldName(0, "名称");
  t.SetFieldType(0, moString);
  for (const Case& c : cases) {
    const QString name = QString("t%1").arg(c.type);
    auto ds = mConn.AddGeoDataset(name, c.type, t);
    ASSERT_TRUE(ds) << c.type;
    EXPECT_EQ(ds->ShapeType(), c.type);
    Write(Path(name + ".shp"), {{c.wkt, {{0, "甲"}}}});
    // The dataset was created with a lower-case t and is looked up in upper case, so finding it
    // depends on ignoring case.
    auto rs = mConn.FindGeoDataset(name.toUpper())->Records();
    ASSERT_FALSE(rs->Eof());
    const Shape s = rs->Fields("shape").Value().value<Shape>();
    EXPECT_EQ(s.ShapeType(), c.type) << c.type;
    if (c.type == moShapeTypePoint) {
      EXPECT_EQ(*s.AsPoint(), Point(3, 4));
    } else if (c.type == moShapeTypeLine) {
      EXPECT_EQ(s.AsLine()->Parts().Count(), c.parts);
    } else {
      EXPECT_EQ(s.AsPolygon()->Parts().Count(), c.parts);
    }
  }
  // Not creatable: an existing name (in any case), point sets, rectangles, unknown field types.
  EXPECT_FALSE(mConn.AddGeoDataset("T21", moShapeTypePoint, t));
  EXPECT_FALSE(mConn.AddGeoDataset("u", moShapeTypeMultipoint, t));
  EXPECT_FALSE(mConn.AddGeoDataset("u", moShapeTypeRectangle, t));
  EXPECT_FALSE(mConn.AddGeoDataset("sub/u", moShapeTypePoint, t));
  TableDesc bad = t;
  bad.SetFieldType(0, 99);
  EXPECT_FALSE(mConn.AddGeoDataset("u", moShapeTypePoint, bad));
  // A refused dataset must leave nothing on disk. One check after the attempts named "u" covers
  // the shape types and the unknown field type together.
  EXPECT_FALSE(QFile::exists(Path("u.shp")));
}

TEST_F(ShapeFolder, WindowsFilesWithUpperCaseExtensionsOpen) {
  ASSERT_TRUE(mConn.AddGeoDataset("a", moShapeTypePoint, PatchTable()));
  // The two datasets differ in text and in position, so a mix-up of their side files would show in
  // the values read back.
  Write(Path("a.shp"), {{"POINT (1 2)", {{0, "编号一"}}}});
  ASSERT_TRUE(mConn.AddGeoDataset("b", moShapeTypePoint, PatchTable()));
  Write(Path("b.shp"), {{"POINT (5 6)", {{0, "编号二"}}}});

  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  ASSERT_EQ(OSRImportFromEPSG(srs, 4326), OGRERR_NONE);
  OSRMorphToESRI(srs);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  {
    // The inner block ends the life of prj, which closes the file and writes it out before it is
    // renamed below.
    QFile prj(Path("A.PRJ"));
    ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
    prj.write(wkt);
  }
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);

  // "WIN.SHP" with its siblings all upper-case; "b.shp" with upper-case siblings only.
  for (const char* ext : {"shp", "shx", "dbf", "cpg"})
    ASSERT_TRUE(QFile::rename(Path(QString("a.") + ext), Path(QString("WIN.") + QString(ext).toUpper())));
  ASSERT_TRUE(QFile::rename(Path("A.PRJ"), Path("WIN.PRJ")));
  for (const char* ext : {"shx", "dbf", "cpg"})
    ASSERT_TRUE(QFile::rename(Path(QString("b.") + ext), Path(QString("b.") + QString(ext).toUpper())));

  // Names are listed as they are spelled on disk, without extension, and each dataset appears once
  // although the extensions differ in case.
  EXPECT_EQ(mConn.GeoDatasets(), (QStringList{"WIN", "b"}));
  struct Case {
    const char* name;
    const char* id;
    Point at;
  };
  // Each name is asked for in the opposite case to the one on disk: "win" for WIN and "B" for b.
  for (const Case& c : {Case{"win", "编号一", Point(1, 2)}, Case{"B", "编号二", Point(5, 6)}}) {
    auto ds = mConn.FindGeoDataset(c.name);
    ASSERT_TRUE(ds) << c.name;
    EXPECT_EQ(ds->TableDesc().FieldName(0), "图斑编号");
    auto rs = ds->Records();
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("图斑编号").Value().toString(), AsRead(c.id, 20));
    EXPECT_EQ(*rs->Fields("shape").Value().value<Shape>().AsPoint(), c.at);
  }
  const CoordSys cs = mConn.FindCoordinateSystem("Win");
  ASSERT_FALSE(cs.IsNothing());
  EXPECT_FALSE(cs.IsProjected());
  // b never got a .prj, so it has no system, and the one belonging to WIN must not be handed out
  // for it.
  EXPECT_TRUE(mConn.FindCoordinateSystem("b").IsNothing());
  // A .prj named with its extension, whatever the case.
  EXPECT_FALSE(mConn.FindCoordinateSystem("win.prj").IsNothing());
  EXPECT_TRUE(mConn.FindCoordinateSystem("none.prj").IsNothing());
}

TEST_F(ShapeFolder, DamagedFileSetsDoNotOpen) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. base is the path
    // without extension, so each case picks the file it spoils.
    void (*damage)(const QString& base);
  };
  // The cut sizes fall inside a record, not between two. The .shp has a header of 100 bytes and
  // each triangle takes 120, so 150 ends within the first. The .shx has 8 bytes per record after
  // its 100, so 104 leaves half an entry.
  const Case cases[] = {
      {"truncated shp", [](const QString& b) { QFile(b + ".shp").resize(150); }},
      {"truncated shx", [](const QString& b) { QFile(b + ".shx").resize(104); }},
      {"missing shx", [](const QString& b) { QFile::remove(b + ".shx"); }},
      {"dbf that is not one",
       [](const QString& b) {
         QFile f(b + ".dbf");
         f.open(QIODevice::WriteOnly | QIODevice::Truncate);
         f.write("this is a text file, not a table\n");
       }},
      {"dbf with a wrong record count",
       [](const QString& b) {
         QFile f(b + ".dbf");
         // Opened for reading and writing so that the rest of the table is kept; only the 4 bytes
         // of the record count in the header change, and the table really holds two records.
         f.open(QIODevice::ReadWrite);
         f.seek(4);
         f.write(QByteArray("\x10\x27\x00\x00", 4));  // 10000 records
       }},
      {"shp that is not one",
       [](const QString& b) {
         QFile f(b + ".shp");
         f.open(QIODevice::WriteOnly | QIODevice::Truncate);
         f.write(QByteArray(200, 'x'));
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString name = QString("d%1").arg(n++);
    ASSERT_TRUE(mConn.AddGeoDataset(name, moShapeTypePolygon, PatchTable()));
    Write(Path(name + ".shp"), {{"POLYGON ((0 0,0 1,1 1,0 0))", {{0, "x"}}},
                                {"POLYGON ((0 0,0 2,2 2,0 0))", {{0, "y"}}}});
    // The dataset must open before the damage, which proves that the refusal afterwards comes from
    // the damage and not from the way it was made.
    ASSERT_TRUE(mConn.FindGeoDataset(name)) << c.what;
    c.damage(Path(name));
    EXPECT_FALSE(mConn.FindGeoDataset(name)) << c.what;
    // The list goes by the files in the folder and not by their content, so a damaged dataset is
    // still named although it cannot be opened.
    EXPECT_TRUE(mConn.GeoDatasets().contains(name)) << c.what;
  }
}

TEST(DataConnection, ConnectsOnlyToAnExistingFolder) {
  QTemporaryDir dir;
  DataConnection c;
  EXPECT_FALSE(c.Connect());  // no folder named
  c.SetDatabase(dir.filePath("missing"));
  EXPECT_FALSE(c.Connect());
  EXPECT_FALSE(c.Connected());
  // Without a connection the other calls answer with an empty list or nothing instead of failing
  // hard, and AddGeoDataset creates neither the folder nor a file.
  EXPECT_TRUE(c.GeoDatasets().isEmpty());
  EXPECT_FALSE(c.AddGeoDataset("x", moShapeTypePoint, TableDesc()));
  EXPECT_FALSE(QFile::exists(dir.filePath("missing/x.shp")));

  // A trailing backslash, as Windows paths often have, must not keep the folder from being found.
  c.SetDatabase(dir.path() + "\\");
  EXPECT_TRUE(c.Connect());
  EXPECT_TRUE(c.Connected());
  // A description with no fields at all is still enough to create a dataset.
  ASSERT_TRUE(c.AddGeoDataset("x", moShapeTypePoint, TableDesc()));
  c.Disconnect();
  EXPECT_FALSE(c.Connected());
  EXPECT_TRUE(c.GeoDatasets().isEmpty());
  EXPECT_FALSE(c.FindGeoDataset("x"));
}

TEST_F(ShapeFolder, DeletedRecordsAreNeitherCountedNorRead) {
  ASSERT_TRUE(mConn.AddGeoDataset("del", moShapeTypePoint, PatchTable()));
  Write(Path("del.shp"), {{"POINT (0 0)", {{0, "一"}}}, {"POINT (1 1)", {{0, "二"}}},
                          {"POINT (2 2)", {{0, "三"}}}});
  {
    // A record marked deleted but not packed away, as Windows tools leave it.
    const char* options[] = {"ENCODING=", "AUTO_REPACK=NO", nullptr};
    GDALDatasetH ds = GDALOpenEx(QFile::encodeName(Path("del.shp")).constData(),
                                 GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, options, nullptr);
    ASSERT_NE(ds, nullptr);
    // Feature numbers start at 0, so 1 is the second of the three records. AUTO_REPACK=NO keeps it
    // in the file with its deletion mark when the dataset is closed.
    ASSERT_EQ(OGR_L_DeleteFeature(GDALDatasetGetLayer(ds, 0), 1), OGRERR_NONE);
    GDALClose(ds);
  }
  auto rs = mConn.FindGeoDataset("del")->Records();
  QStringList ids;
  QList<int> fids;
  // Both fields are taken once before the loop and follow rs as MoveNext advances it. The loop
  // visits a record only if rs does not skip it.
  for (Field id = rs->Fields("图斑编号"), fid = rs->Fields("featureid"); !rs->Eof(); rs->MoveNext()) {
    ids << id.Value().toString().trimmed();
    fids << fid.Value().toInt();
  }
  EXPECT_EQ(ids, (QStringList{"一", "三"}));
  // The numbers keep their gap: the third record is still 2 after the second is gone, so a feature
  // number names the record in the file and not its place in the recordset.
  EXPECT_EQ(fids, (QList<int>{0, 2}));
  EXPECT_EQ(rs->Count(), 2);
}
