// Damaged shapefiles are refused with their reason: a .dbf header length
// that is off (every value read would be shifted), a record whose own length
// disagrees with the index, NaN or infinite coordinates, and a damaged record
// behind sound headers (never an empty layer in place of a refusal). Header
// padding that other writers use still reads, and a shape with a coordinate
// that is not finite is never written.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ShapeFileIo.h"
#include "tests/support/MoTables.h"

using namespace mo;

namespace {

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void Put(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(data), data.size());
}
quint32 Be32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(b[at + i]);
  return v;
}
void PutBe32(QByteArray& b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}
void PutLe16(QByteArray& b, qsizetype at, quint32 v) {
  b[at] = char(v);
  b[at + 1] = char(v >> 8);
}
quint32 Le16(const QByteArray& b, qsizetype at) { return quint8(b[at]) | (quint8(b[at + 1]) << 8); }
void PutDouble(QByteArray& b, qsizetype at, double d) { std::memcpy(b.data() + at, &d, 8); }

Polygon Square(double x, double y) {
  return Polygon(Points({{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}, {x, y}}));
}

class DamagedShapefile : public ::testing::Test {
 protected:
  // Three patches with a number and a text field: 编号 1..3, 树种 as given.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    shp::FileSet set;
    set.shapeType = moShapeTypePolygon;
    set.table = *shp::MakeTable(TableOf({{"编号", moLong, 6}, {"树种", moString, 8}}));
    const char* kinds[] = {"杉木", "马尾松", "毛竹"};
    for (int i = 0; i < 3; ++i) {
      set.shapes.push_back(*shp::FromShape(Shape(Square(20.0 * i, 0)), moShapeTypePolygon));
      QByteArray rec = set.table.BlankRecord();
      ASSERT_TRUE(shp::Encode(set.table, 0, i + 1, rec.data()));
      ASSERT_TRUE(shp::Encode(set.table, 1, QString::fromUtf8(kinds[i]), rec.data()));
      set.table.records += rec;
    }
    QString error;
    ASSERT_TRUE(shp::Write(Shp(), set, &error)) << error.toStdString();
    mShp = Bytes(Shp());
    mShx = Bytes(Path("a.shx"));
    mDbf = Bytes(Path("a.dbf"));
  }
  QString Path(const QString& f) const { return mDir.filePath(f); }
  QString Shp() const { return Path("a.shp"); }
  // Where record i (from 0) starts in the .shp: its 8-byte header.
  qsizetype RecordAt(int i) const { return qsizetype(Be32(mShx, 100 + 8 * i)) * 2; }
  // Where the x of vertex v of record i lies.
  qsizetype VertexAt(int i, int v) const { return RecordAt(i) + 8 + 44 + 4 + 16 * v; }

  QTemporaryDir mDir;
  QByteArray mShp, mShx, mDbf;
};

}  // namespace

TEST_F(DamagedShapefile, EachDamageIsRefusedWithItsReasonBySetAndDataset) {
  const qsizetype headerLength = Le16(mDbf, 8);
  ASSERT_EQ(headerLength, 32 + 2 * 32 + 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* rule;
    std::function<void()> damage;
    const char* reason;  // a part of the error text
    bool headerToo;      // ReadHeader refuses it as well
  };
  auto dbfHeaderLength = [&](int by) {
    QByteArray d = mDbf;
    PutLe16(d, 8, quint32(headerLength + by));
    Put(Path("a.dbf"), d);
  };
  auto vertex = [&](int record, int v, double x, double y) {
    QByteArray s = mShp;
    PutDouble(s, VertexAt(record, v), x);
    PutDouble(s, VertexAt(record, v) + 8, y);
    Put(Shp(), s);
  };
  const std::vector<Case> cases = {
      {".dbf header length one byte short", [&] { dbfHeaderLength(-1); }, "header length", true},
      {".dbf header length one byte long", [&] { dbfHeaderLength(1); }, "header length", true},
      {"a record's length in the .shp differs from the .shx's",
       [&] {
         QByteArray s = mShp;
         PutBe32(s, RecordAt(1) + 4, Be32(s, RecordAt(1) + 4) - 8);
         Put(Shp(), s);
       },
       "record 2", false},
      {"a NaN x", [&] { vertex(0, 2, nan, 5); }, "record 1", false},
      {"an infinite y", [&] { vertex(2, 0, 40, -inf); }, "record 3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Put(Shp(), mShp);
    Put(Path("a.dbf"), mDbf);
    ASSERT_TRUE(shp::Read(Shp()));
    c.damage();
    QString error;
    EXPECT_FALSE(shp::Read(Shp(), &error));
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    EXPECT_EQ(!shp::ReadHeader(Shp()), c.headerToo);

    // The dataset is refused too, with the same reason, and no store is left
    // open for it.
    DataConnection conn;
    conn.SetDatabase(mDir.path());
    ASSERT_TRUE(conn.Connect());
    EXPECT_EQ(conn.FindGeoDataset("a"), nullptr);
    EXPECT_EQ(conn.LastError(), error);
    EXPECT_EQ(FeatureStore::OfShapefile(Shp()), nullptr);
  }
}

// A record that passes the headers but not the records' own checks used to
// open as a dataset whose records could not be read: an empty layer.
TEST_F(DamagedShapefile, ADamagedRecordBehindSoundHeadersGivesNoDataset) {
  QByteArray s = mShp;
  const qsizetype partCount = RecordAt(1) + 8 + 36;
  s[partCount] = char(100);  // 100 parts in a record of 5 vertices
  Put(Shp(), s);
  ASSERT_TRUE(shp::ReadHeader(Shp()));

  DataConnection conn;
  conn.SetDatabase(mDir.path());
  ASSERT_TRUE(conn.Connect());
  EXPECT_EQ(conn.FindGeoDataset("a"), nullptr);
  EXPECT_TRUE(conn.LastError().startsWith("record 2")) << conn.LastError().toStdString();
  // No such dataset at all is no error.
  EXPECT_EQ(conn.FindGeoDataset("b"), nullptr);
  EXPECT_TRUE(conn.LastError().isEmpty());
}

// Other writers pad the header after the field list's terminator with zero
// bytes, and a Visual FoxPro table keeps its 263 bytes of database link
// there: the values still read from the right place.
TEST_F(DamagedShapefile, HeaderPaddingOfOtherWritersStillReads) {
  const qsizetype headerLength = Le16(mDbf, 8);
  struct Case {
    const char* writer;
    char version;
    QByteArray pad;
  };
  QByteArray link(263, '\0');
  std::memcpy(link.data(), "LINQU.DBC", 9);  // the link names the database container
  const std::vector<Case> cases = {
      {"one zero byte", 0x03, QByteArray(1, '\0')},
      {"Visual FoxPro", 0x30, link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    QByteArray d = mDbf;
    d.insert(headerLength, c.pad);
    d[0] = c.version;
    PutLe16(d, 8, quint32(headerLength + c.pad.size()));
    Put(Path("a.dbf"), d);
    QString error;
    const auto set = shp::Read(Shp(), &error);
    ASSERT_TRUE(set) << error.toStdString();
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(set->table.Deleted(i));
      EXPECT_EQ(shp::Decode(set->table, 0, set->table.Record(i)), i + 1);
    }
    EXPECT_EQ(shp::Decode(set->table, 1, set->table.Record(1)), QString("马尾松"));
  }
}

TEST_F(DamagedShapefile, AShapeWithACoordinateThatIsNotFiniteIsNeverWritten) {
  auto set = shp::Read(Shp());
  ASSERT_TRUE(set);
  set->shapes[1].xy[3] = std::numeric_limits<double>::quiet_NaN();
  QString error;
  EXPECT_FALSE(shp::Write(Shp(), *set, &error));
  EXPECT_TRUE(error.contains("shape 2")) << error.toStdString();
  EXPECT_EQ(Bytes(Shp()), mShp);

  // Nor does an edit put one into a layer.
  auto store = FeatureStore::OfShapefile(Shp());
  ASSERT_NE(store, nullptr);
  const Shape bad(Polygon(Points({{0, 0}, {0, std::numeric_limits<double>::infinity()}, {5, 5}})));
  EXPECT_LT(store->Append({4, "杉木"}, bad, &error), 0);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(store->SetRecord(0, {1, "杉木"}, bad));
  EXPECT_FALSE(store->Dirty());
}
