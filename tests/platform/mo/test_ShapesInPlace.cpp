// A layer's records stay in its files until they are asked for or changed:
// a commit copies the shapes it never read, records left in the files
// follow packs, a big set is checked in parallel and still names its first
// damaged record, a set cut short by another program after it opened is
// never written back wrong, and the field index keyed by the stored bytes
// finds what the expression rules find.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Ansi.h"
#include "tests/support/MoTables.h"
#include "tests/support/ShapeBytes.h"

using namespace mo;
using namespace shape_bytes;

namespace {

TableDesc Fields() { return TableOf({{"编号", moString, 16}, {"株数", moLong, 8}}); }

// A record of shape type `type` around (x, y) with `n` vertices.
Shape ShapeAt(int type, double x, double y, int n) {
  std::vector<Point> v;
  for (int k = 0; k < n; ++k) {
    const double a = -2 * M_PI * k / n;  // clockwise
    v.emplace_back(x + std::cos(a), y + std::sin(a));
  }
  if (type == moShapeTypePoint) return Shape(Point(x, y));
  if (type == moShapeTypeMultipoint) return Shape(Points(v));
  if (type == moShapeTypeLine) return Shape(Line(Points(v)));
  v.push_back(v.front());
  return Shape(Polygon(Points(v)));
}

// `count` records "R0", "R1", ... of `layerType` stored as `fileType`.
shp::FileSet MakeSet(int layerType, int fileType, int count, int vertices = 6) {
  shp::FileSet set;
  set.shapeType = layerType;
  set.fileShapeType = fileType;
  set.table = *shp::MakeTable(Fields());
  for (int i = 0; i < count; ++i) {
    set.shapes.push_back(*shp::FromShape(ShapeAt(layerType, 10.0 * i, 0, vertices), layerType));
    QByteArray rec = set.table.BlankRecord();
    EXPECT_TRUE(shp::Encode(set.table, 0, QStringLiteral("R%1").arg(i), rec.data()));
    EXPECT_TRUE(shp::Encode(set.table, 1, i * 3, rec.data()));
    set.table.records += rec;
  }
  return set;
}

class InPlace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
  QString Path(const QString& f) const { return mDir.filePath(f); }
  // Where record i's header starts in the .shp at `shp`.
  static qsizetype RecordAt(const QString& shp, int i) {
    QString shx = shp;
    shx.replace(".shp", ".shx");
    return qsizetype(Be32(Bytes(shx), 100 + 8 * i)) * 2;
  }

  // The store holds what the files hold now: shapes and values alike.
  static void MatchesFiles(const FeatureStore& s, const QString& shp) {
    QString error;
    const auto set = shp::Read(shp, &error);
    ASSERT_TRUE(set) << error.toStdString();
    ASSERT_EQ(s.LiveCount(), int(set->shapes.size()));
    ASSERT_EQ(s.RecordCount(), int(set->shapes.size()));
    for (int i = 0; i < s.RecordCount(); ++i) {
      SCOPED_TRACE(i);
      const shp::Geometry& g = s.GeometryOf(i);
      const shp::Geometry& f = set->shapes[size_t(i)];
      EXPECT_EQ(g.shapeType, f.shapeType);
      EXPECT_EQ(g.xy, f.xy);
      EXPECT_EQ(g.parts, f.parts);
      EXPECT_EQ(s.ExtentOf(i).MinX(), f.xmin);
      EXPECT_EQ(s.ExtentOf(i).MaxY(), f.ymax);
      for (int c = 0; c < 2; ++c)
        EXPECT_EQ(s.Value(i, c), shp::Decode(set->table, c, set->table.Record(i)));
    }
  }

  QTemporaryDir mDir;
};

}  // namespace

// A commit writes the records it never read exactly as writing the whole
// set read into memory does: copied when the file's type has no Z or M (the
// box recomputed, bytes past the content dropped), re-encoded otherwise.
TEST_F(InPlace, ACommitWritesUnreadRecordsAsWritingTheReadSetDoes) {
  struct Case {
    const char* file;
    int layerType, fileType;
    std::function<void(QByteArray&, const QString&)> damage;  // of the written .shp
  };
  const auto sloppyBoxAndTail = [](QByteArray& s, const QString& shp) {
    // Record 3's box is off and 16 bytes follow its content, as the .shx says.
    const qsizetype at = RecordAt(shp, 2);
    PutDouble(s, at + 12, -1e9);
    const quint32 words = Be32(s, at + 4);
    PutBe32(s, at + 4, words + 8);
    s.insert(at + 8 + 2 * words, QByteArray(16, '\x7f'));
    PutBe32(s, 24, Be32(s, 24) + 8);
  };
  const auto zValues = [](QByteArray& s, const QString& shp) {
    // Z of record 2's first vertex: re-encoding writes it as 0.
    const qsizetype at = RecordAt(shp, 1) + 8;
    const qint32 parts = qint32(quint8(s[at + 36])), points = qint32(quint8(s[at + 40]));
    PutDouble(s, at + 44 + 4 * parts + 16 * points + 16, 123.5);
  };
  const std::vector<Case> cases = {
      {"points", moShapeTypePoint, 1, nullptr},
      {"multipoints", moShapeTypeMultipoint, 8, nullptr},
      {"lines", moShapeTypeLine, 3, nullptr},
      {"polygons", moShapeTypePolygon, 5, sloppyBoxAndTail},
      {"polygonsz", moShapeTypePolygon, 15, zValues},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString shp = Path(QString(c.file) + ".shp");
    ASSERT_TRUE(shp::Write(shp, MakeSet(c.layerType, c.fileType, 5)));
    if (c.damage) {
      QByteArray s = Bytes(shp);
      c.damage(s, shp);
      Put(shp, s);
      if (c.fileType == 5) {  // the .shx follows the longer record
        QString shx = shp;
        shx.replace(".shp", ".shx");
        QByteArray x = Bytes(shx);
        PutBe32(x, 100 + 8 * 2 + 4, Be32(x, 100 + 8 * 2 + 4) + 8);
        for (int i = 3; i < 5; ++i) PutBe32(x, 100 + 8 * i, Be32(x, 100 + 8 * i) + 8);
        Put(shx, x);
      }
    }
    // What writing the set read into memory gives, without record 2.
    auto set = shp::Read(shp);
    ASSERT_TRUE(set);
    set->table.Record(1)[0] = '*';
    QTemporaryDir expected;
    ASSERT_TRUE(shp::Write(expected.filePath("x.shp"), *set));

    auto store = FeatureStore::OfShapefile(shp);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Remove(1));
    QString error;
    ASSERT_TRUE(store->Commit(&error)) << error.toStdString();
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
      QString mine = shp;
      mine.replace(".shp", ext);
      EXPECT_EQ(Bytes(mine), Bytes(expected.filePath(QString("x") + ext))) << ext;
    }
    MatchesFiles(*store, shp);
  }
}

// After packs, records never read are found in the files as they were
// opened; changed and added ones are kept beside them.
TEST_F(InPlace, RecordsLeftInTheFilesFollowPacks) {
  const QString shp = Path("p.shp");
  ASSERT_TRUE(shp::Write(shp, MakeSet(moShapeTypePolygon, 5, 8)));
  auto s = FeatureStore::OfShapefile(shp);
  ASSERT_TRUE(s);
  (void)s->GeometryOf(5);  // one read before the pack, the others not
  for (int fid : {0, 3, 6}) ASSERT_TRUE(s->Remove(fid));
  ASSERT_TRUE(s->Commit());  // R1 R2 R4 R5 R7
  MatchesFiles(*s, shp);
  ASSERT_TRUE(s->SetRecord(1, {"改", 1}, ShapeAt(moShapeTypePolygon, 50, 50, 4)));
  ASSERT_GE(s->Append({"新", 2}, ShapeAt(moShapeTypePolygon, 60, 60, 5)), 0);
  ASSERT_TRUE(s->Remove(0));
  ASSERT_TRUE(s->Commit());  // 改 R4 R5 R7 新
  MatchesFiles(*s, shp);
  EXPECT_EQ(s->Value(0, 0), QVariant("改"));
  EXPECT_EQ(s->Value(3, 0), QVariant("R7"));
  EXPECT_EQ(s->Value(4, 0), QVariant("新"));
  EXPECT_EQ(s->EqualTo(0, QString("R5")), std::vector<int>{2});
}

// A set big enough to be checked and read in several runs at once reads as
// the whole set read in memory, and names the first damaged record of the
// file, wherever the others are.
TEST_F(InPlace, ABigSetIsCheckedAndReadInParallel) {
  const QString shp = Path("big.shp");
  const int count = 9000;  // about 9 MB of 60-vertex rings
  ASSERT_TRUE(shp::Write(shp, MakeSet(moShapeTypePolygon, 5, count, 60)));
  const QByteArray sound = Bytes(shp);
  ASSERT_GT(sound.size(), 8 << 20);
  {
    auto s = FeatureStore::OfShapefile(shp);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->LiveCount(), count);
    s->ReadShapes(s->LiveIds());
    MatchesFiles(*s, shp);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<int> damaged;
    int first;
  };
  const Case cases[] = {{{count - 1}, count - 1}, {{count - 1, 4499}, 4499}, {{6500, 10}, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    QByteArray s = sound;
    for (int i : c.damaged) PutDouble(s, RecordAt(shp, i) + 8 + 48 + 16 * 7, nan);
    Put(shp, s);
    QString error;
    EXPECT_FALSE(FeatureStore::OfShapefile(shp, &error));
    EXPECT_TRUE(error.startsWith(QString("record %1: a coordinate").arg(c.first + 1)))
        << error.toStdString();
  }
}

// A set too big to be checked whole when it opens opens on its headers and
// still never hands out or writes back a damaged record: whether the record
// is read first or every record is checked first (by the first question
// that needs their boxes), it reads null, Damage() names it, the extent and
// searches leave it out, and no commit loses it; replaced by an edit, it is
// written.
TEST_F(InPlace, ABigSetNamesItsDamagedRecordWhenItIsReadOrChecked) {
  const QString shp = Path("huge.shp");
  shp::FileSet set = MakeSet(moShapeTypePolygon, 5, 4);
  // A ring of 1.1 million vertices takes the .shp past what is checked at
  // opening.
  set.shapes[3] = *shp::FromShape(ShapeAt(moShapeTypePolygon, 100, 0, 1'100'000), moShapeTypePolygon);
  ASSERT_TRUE(shp::Write(shp, set));
  QByteArray s = Bytes(shp);
  ASSERT_GT(s.size(), 16 << 20);
  PutDouble(s, RecordAt(shp, 1) + 8 + 48 + 16 * 2 + 8, std::numeric_limits<double>::infinity());
  Put(shp, s);
  const QString why = "record 2: a coordinate is not a finite number";

  for (const bool readFirst : {true, false}) {
    SCOPED_TRACE(readFirst ? "the damaged record read first" : "every record checked first");
    QString error;
    auto store = FeatureStore::OfShapefile(shp, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(store->LiveCount(), 4);
    EXPECT_EQ(store->Value(1, 0), QVariant("R1"));
    EXPECT_EQ(store->GeometryOf(2).VertexCount(), 7);
    EXPECT_EQ(store->Damage(), "");
    if (readFirst) {
      EXPECT_TRUE(store->GeometryOf(1).IsNull());
      EXPECT_EQ(store->Damage(), why);
    }
    EXPECT_EQ(store->Candidates(Rectangle(-5, 5, 200, -5)), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(store->Damage(), why);
    EXPECT_TRUE(store->ExtentOf(1).IsEmpty());
    EXPECT_DOUBLE_EQ(store->Extent().MinX(), -1);
    EXPECT_TRUE(store->GeometryOf(1).IsNull());
    EXPECT_EQ(store->GeometryOf(3).VertexCount(), 1'100'001);

    ASSERT_TRUE(store->Remove(0));
    EXPECT_FALSE(store->Commit(&error));
    EXPECT_EQ(error, why);
    EXPECT_EQ(Bytes(shp), s);
    ASSERT_TRUE(store->Restore(0));
    if (readFirst) continue;
    ASSERT_TRUE(store->SetRecord(1, {"R1", 3}, ShapeAt(moShapeTypePolygon, 10, 0, 5)));
    ASSERT_TRUE(store->Commit(&error)) << error.toStdString();
  }
  const auto written = shp::Read(shp);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->shapes[1].VertexCount(), 6);
  EXPECT_EQ(written->shapes[3].xy, set.shapes[3].xy);
}

// A spatial search finds the records whose boxes meet the area as they are
// now, records moved, added and removed since the layer opened included:
// the first one (which scans every box while the tree is built beside it),
// those answered from the tree, and those after a pack renumbered them.
TEST_F(InPlace, SpatialSearchesFindTheRecordsAsTheyAreNow) {
  const Rectangle oldPlace(45, 5, 75, -5), newPlace(1995, 55, 2005, 45), added(2995, 55, 3005, 45),
      all(-100, 100, 4000, -100);
  const Rectangle areas[] = {oldPlace, newPlace, added, all};
  auto edited = [&](const QString& shp) {
    auto s = FeatureStore::OfShapefile(shp);
    EXPECT_TRUE(s);
    EXPECT_TRUE(s->SetRecord(5, {"R5", 15}, ShapeAt(moShapeTypePolygon, 2000, 50, 6)));
    EXPECT_EQ(s->Append({"新", 1}, ShapeAt(moShapeTypePolygon, 3000, 50, 6)), 400);
    EXPECT_TRUE(s->Remove(7));
    return s;
  };
  // What every record's own box gives.
  auto expected = [](const FeatureStore& s, const Rectangle& area) {
    std::vector<int> ids;
    for (int fid = 0; fid < s.RecordCount(); ++fid)
      if (s.Live(fid) && s.ExtentOf(fid).Intersects(area)) ids.push_back(fid);
    return ids;
  };
  for (const Rectangle& area : areas) {
    const QString shp = Path(QString("grid%1.shp").arg(int(&area - areas)));
    ASSERT_TRUE(shp::Write(shp, MakeSet(moShapeTypePolygon, 5, 400)));
    auto s = edited(shp);
    const std::vector<int> first = s->Candidates(area);
    EXPECT_EQ(first, expected(*s, area));
    EXPECT_FALSE(first.empty());
    // Later searches, the tree done meanwhile.
    for (int round = 0; round < 3; ++round) {
      QThread::msleep(10);
      for (const Rectangle& a : areas) ASSERT_EQ(s->Candidates(a), expected(*s, a));
    }
    QString error;
    ASSERT_TRUE(s->Commit(&error)) << error.toStdString();
    for (const Rectangle& a : areas) EXPECT_EQ(s->Candidates(a), expected(*s, a));
  }
}

// Another program cuts the files short after the layer opened: what is lost
// reads null or empty, and nothing is written from it.
TEST_F(InPlace, ASetCutShortAfterItOpenedIsNotWrittenBackWrong) {
  const int count = 6000, lost = 4500;  // past the half, beyond what was last read
  for (const char* cut : {".shp", ".dbf"}) {
    SCOPED_TRACE(cut);
    const QString shp = Path(QString("cut%1.shp").arg(cut + 1));
    ASSERT_TRUE(shp::Write(shp, MakeSet(moShapeTypePolygon, 5, count)));
    auto s = FeatureStore::OfShapefile(shp);
    ASSERT_TRUE(s);
    QString file = shp;
    file.replace(".shp", cut);
    const QByteArray half = Bytes(file).left(Bytes(file).size() / 2);
    Put(file, half);
    if (QString(cut) == ".shp") {
      EXPECT_TRUE(s->GeometryOf(lost).IsNull());
      EXPECT_FALSE(s->ExtentOf(lost).IsEmpty());  // its box was read when it opened
    } else {
      EXPECT_FALSE(s->Value(lost, 0).isValid());
      EXPECT_FALSE(s->SetRecord(lost, {"x", 1}, ShapeAt(moShapeTypePolygon, 0, 0, 4)));
    }
    ASSERT_TRUE(s->Remove(0));
    EXPECT_FALSE(s->Commit());
    EXPECT_EQ(Bytes(file), half);
  }
}

// The index keyed by a text field's stored bytes finds exactly what the
// expression rules find on the decoded texts, in both code pages: bytes
// that do not decode (U+FFFD), padding, characters the code page lacks.
TEST_F(InPlace, TextKeysFindWhatTheDecodedTextsEqual) {
  for (const shp::TextEncoding e : {shp::TextEncoding::Gbk, shp::TextEncoding::Utf8}) {
    const bool gbk = e == shp::TextEncoding::Gbk;
    SCOPED_TRACE(gbk ? "GBK" : "UTF-8");
    shp::FileSet set = MakeSet(moShapeTypePolygon, 5, 9);
    set.table.encoding = e;
    const QByteArray chinese = gbk ? vb::ansi::Encode("杉木") : QString("杉木").toUtf8();
    const QByteArray stored[] = {"abc", chinese, "\x81", "a\x81", "\xFF\xFE",
                                 QByteArray("x\0\0", 3), "", "a\xEF\xBF\xBD", "7"};
    for (int i = 0; i < 9; ++i) {
      char* field = set.table.Record(i) + set.table.columns[0].offset;
      std::memset(field, ' ', size_t(set.table.columns[0].length));
      std::memcpy(field, stored[i].constData(), size_t(stored[i].size()));
    }
    const QString shp = Path(gbk ? "gbk.shp" : "utf8.shp");
    ASSERT_TRUE(shp::Write(shp, set));
    auto s = FeatureStore::OfShapefile(shp);
    ASSERT_TRUE(s);
    QVariantList literals = {QString("\uFFFD"), QString("a\uFFFD"), QString("x "), QString("x"),
                             QString("€"), QString("𝄞"), QString(""), 7.0, QString("杉木")};
    for (int i = 0; i < 9; ++i) literals << s->Value(i, 0);
    for (const QVariant& literal : literals) {
      std::vector<int> expected;
      for (int fid = 0; fid < s->RecordCount(); ++fid)
        if (Expression::Equal(s->Value(fid, 0), literal)) expected.push_back(fid);
      EXPECT_EQ(s->EqualTo(0, literal), expected) << literal.toString().toStdString();
    }
  }
}

// The index follows edits made before it was built, after it (past the
// number that has it built again), deletions and their undoing.
TEST_F(InPlace, TheFieldIndexFollowsEveryEdit) {
  const QString shp = Path("e.shp");
  const int count = 300;
  ASSERT_TRUE(shp::Write(shp, MakeSet(moShapeTypePolygon, 5, count, 4)));
  auto s = FeatureStore::OfShapefile(shp);
  ASSERT_TRUE(s);
  const Shape square = ShapeAt(moShapeTypePolygon, 0, 0, 4);
  ASSERT_TRUE(s->SetRecord(7, {"R8", 0}, square));  // before the index: R8 twice
  EXPECT_EQ(s->EqualTo(0, QString("R8")), (std::vector<int>{7, 8}));
  EXPECT_TRUE(s->EqualTo(0, QString("R7")).empty());
  auto check = [&](int fid, const QString& id) {
    std::vector<int> expected;
    for (int k = 0; k < s->RecordCount(); ++k)
      if (s->Live(k) && s->Value(k, 0).toString() == id) expected.push_back(k);
    EXPECT_EQ(s->EqualTo(0, id), expected) << fid << " " << id.toStdString();
    EXPECT_EQ(s->EqualTo(1, s->Value(fid, 1)).size(), size_t(s->Live(fid) ? 1 : 0)) << fid;
  };
  (void)s->EqualTo(1, 0);
  for (int fid = 0; fid < 150; ++fid) {  // more than the side list holds
    ASSERT_TRUE(s->SetRecord(fid, {QString("N%1").arg(fid % 50), 1000 + fid}, square));
    if (fid % 37 == 0) check(fid, QString("N%1").arg(fid % 50));
  }
  ASSERT_TRUE(s->Remove(12));
  check(12, "N12");
  check(12, "R12");
  ASSERT_TRUE(s->Restore(12));
  check(12, "N12");
  const int added = s->Append({"N12", 5000}, square);
  check(added, "N12");
  for (int fid : {0, 149, 150, 299}) check(fid, s->Value(fid, 0).toString());
}
