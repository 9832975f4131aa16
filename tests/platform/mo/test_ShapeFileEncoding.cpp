// The code page of a shapefile's texts follows its .cpg: a UTF-8 set, as
// GDAL and current GIS tools write it, reads right and stays UTF-8 (with its
// .cpg) when saved; the usual spellings of both code pages are understood,
// and a set without a .cpg is GBK as before.

#include <gdal.h>
#include <ogr_api.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Ogr.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Ansi.h"
#include "tests/support/MoTables.h"

using namespace mo;

namespace {

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Patch {
  const char* id;
  const char* kind;
};

// Points with 编号 and 树种 (10 bytes), written by GDAL with the layer option
// ENCODING=UTF-8.
void WriteUtf8Shapefile(const QString& path, const std::vector<Patch>& patches) {
  ogr::RegisterOnce();
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  ASSERT_NE(driver, nullptr);
  GDALDatasetH ds = GDALCreate(driver, QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown,
                               nullptr);
  ASSERT_NE(ds, nullptr);
  const char* lco[] = {"ENCODING=UTF-8", nullptr};
  OGRLayerH layer =
      GDALDatasetCreateLayer(ds, "patches", nullptr, wkbPoint, const_cast<char**>(lco));
  ASSERT_NE(layer, nullptr);
  for (const auto& [name, width] : {std::pair{"编号", 12}, std::pair{"树种", 10}}) {
    OGRFieldDefnH fd = OGR_Fld_Create(name, OFTString);
    OGR_Fld_SetWidth(fd, width);
    ASSERT_EQ(OGR_L_CreateField(layer, fd, TRUE), OGRERR_NONE);
    OGR_Fld_Destroy(fd);
  }
  double x = 0;
  for (const Patch& p : patches) {
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldString(f, 0, p.id);
    OGR_F_SetFieldString(f, 1, p.kind);
    OGRGeometryH g = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(g, 0, x += 10, 5);
    OGR_F_SetGeometryDirectly(f, g);
    ASSERT_EQ(OGR_L_CreateFeature(layer, f), OGRERR_NONE);
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
}

// The texts of field `field` as GDAL reads them (recoded from the .cpg).
QStringList GdalTexts(const QString& path, int field) {
  QStringList out;
  GDALDatasetH ds = GDALOpenEx(QFile::encodeName(path).constData(), GDAL_OF_VECTOR, nullptr,
                               nullptr, nullptr);
  if (!ds) return out;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  OGR_L_ResetReading(layer);
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    out << QString::fromUtf8(OGR_F_GetFieldAsString(f, field));
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  return out;
}

}  // namespace

TEST(ShapefileEncoding, AUtf8SetReadsRightAndStaysUtf8WhenSaved) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("林班.shp");
  WriteUtf8Shapefile(path, {{"150101001", "杉木林"}, {"150101002", "马尾松"}});
  const QByteArray cpg = Bytes(dir.filePath("林班.cpg"));
  ASSERT_EQ(cpg.trimmed(), "UTF-8");

  DataConnection conn;
  conn.SetDatabase(dir.path());
  ASSERT_TRUE(conn.Connect());
  const auto ds = conn.FindGeoDataset("林班");
  ASSERT_NE(ds, nullptr) << conn.LastError().toStdString();
  EXPECT_EQ(ds->TableDesc().FieldName(0), "编号");
  EXPECT_EQ(ds->TableDesc().FieldName(1), "树种");
  const auto store = ds->Store();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Value(0, 1), QString("杉木林"));
  EXPECT_EQ(store->Value(1, 0), QString("150101002"));
  EXPECT_EQ(store->EqualTo(1, QString("马尾松")), std::vector<int>{1});

  // 落叶松林 takes 12 bytes in UTF-8: cut to the 10 of the field on a
  // character boundary.
  ASSERT_TRUE(store->SetRecord(1, {"150101002", "落叶松林"}, store->ShapeOf(1)));
  QString error;
  ASSERT_TRUE(store->Commit(&error)) << error.toStdString();
  EXPECT_EQ(Bytes(dir.filePath("林班.cpg")), cpg);
  const QByteArray dbf = Bytes(dir.filePath("林班.dbf"));
  EXPECT_TRUE(dbf.contains(QString("落叶松").toUtf8()));
  EXPECT_FALSE(dbf.contains(vb::ansi::Encode("杉木林")));
  EXPECT_EQ(GdalTexts(path, 1), QStringList({"杉木林", "落叶松"}));
  EXPECT_EQ(store->Value(1, 1), QString("落叶松"));
}

// A set written with each spelling of its .cpg: the texts read back, and a
// save keeps the .cpg as it was. Names the reader does not know, and no
// .cpg at all, mean GBK, as files have always been read here.
TEST(ShapefileEncoding, TheCpgSpellingsOfBothCodePages) {
  struct Case {
    const char* cpg;  // nullptr: no .cpg
    shp::TextEncoding bytes;
  };
  const std::vector<Case> cases = {
      {"UTF-8", shp::TextEncoding::Utf8},  {"utf8\r\n", shp::TextEncoding::Utf8},
      {" 65001 ", shp::TextEncoding::Utf8}, {"936", shp::TextEncoding::Gbk},
      {"CP936", shp::TextEncoding::Gbk},   {"gbk", shp::TextEncoding::Gbk},
      {nullptr, shp::TextEncoding::Gbk},   {"SYSTEM", shp::TextEncoding::Gbk},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("a.shp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpg ? c.cpg : "no .cpg");
    shp::FileSet set;
    set.shapeType = moShapeTypePoint;
    set.table = *shp::MakeTable(TableOf({{"NAME", moString, 12}}));
    set.table.encoding = c.bytes;
    set.table.cpg = c.cpg ? QByteArray(c.cpg) : QByteArray();
    set.shapes.push_back(*shp::FromShape(Shape(Point(1, 2)), moShapeTypePoint));
    set.table.records = set.table.BlankRecord();
    ASSERT_TRUE(shp::Encode(set.table, 0, QString("杉木林"), set.table.records.data()));
    ASSERT_TRUE(shp::Write(path, set));
    if (!c.cpg) {
      EXPECT_EQ(Bytes(dir.filePath("a.cpg")), "936");
      ASSERT_TRUE(QFile::remove(dir.filePath("a.cpg")));
    }
    const QByteArray stored = c.bytes == shp::TextEncoding::Utf8
                                  ? QString("杉木林").toUtf8()
                                  : vb::ansi::Encode("杉木林");
    EXPECT_TRUE(Bytes(dir.filePath("a.dbf")).contains(stored));

    auto back = shp::Read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->table.encoding, c.bytes);
    EXPECT_EQ(shp::Decode(back->table, 0, back->table.Record(0)), QString("杉木林"));
    if (c.cpg) {
      ASSERT_TRUE(shp::Write(path, *back));
      EXPECT_EQ(Bytes(dir.filePath("a.cpg")), QByteArray(c.cpg));
    }
  }
}
