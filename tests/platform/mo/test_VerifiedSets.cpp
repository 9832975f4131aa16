// A set that passed its open check is opened again from what the check
// found, kept in the cache folder, for as long as its files are unchanged:
// any change since (even one of the same size that puts the modification
// time back) has the set checked again and a damaged one refused with its
// reason, and what the kept record gives reads and searches as a checked set.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <limits>
#include <sys/stat.h>

#include "platform/mo/Expression.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/VerifiedSets.h"
#include "tests/support/MoTables.h"
#include "tests/support/ShapeBytes.h"

using namespace mo;
using namespace shape_bytes;

namespace {

Polygon Square(double x, double y) {
  return Polygon(Points({{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}, {x, y}}));
}

class Verified : public ::testing::Test {
 protected:
  // Five patches 图斑编号 "P1".."P5"; records kept for sets of any size.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    ASSERT_TRUE(mCache.isValid());
    shp::KeepVerifiedRecords(mCache.path(), 0);
    WriteSet(Shp(), 5);
    // The records of sets written a moment ago are not kept: wait until the
    // files count as settled.
    WaitSettled(Shp());
  }
  void TearDown() override { shp::KeepVerifiedRecords(QString(), 0); }

  // `count` patches 图斑编号 "P1".., side by side.
  static void WriteSet(const QString& path, int count) {
    shp::FileSet set;
    set.shapeType = moShapeTypePolygon;
    set.table = *shp::MakeTable(TableOf({{"图斑编号", moString, 8}, {"株数", moLong, 6}}));
    for (int i = 0; i < count; ++i) {
      set.shapes.push_back(*shp::FromShape(Shape(Square(20.0 * i, 0)), moShapeTypePolygon));
      QByteArray rec = set.table.BlankRecord();
      ASSERT_TRUE(shp::Encode(set.table, 0, QStringLiteral("P%1").arg(i + 1), rec.data()));
      ASSERT_TRUE(shp::Encode(set.table, 1, 10 * i, rec.data()));
      set.table.records += rec;
    }
    ASSERT_TRUE(shp::Write(path, set));
  }
  static void WaitSettled(const QString& path) {
    for (int i = 0; i < 40 && !shp::StampOfSet(path).settled; ++i) QThread::msleep(50);
    ASSERT_TRUE(shp::StampOfSet(path).settled);
  }

  QString Shp() const { return mDir.filePath("a.shp"); }
  QStringList Kept() const { return QDir(mCache.path()).entryList(QDir::Files); }
  // The inode of the record of what the check found (0: none).
  qulonglong CheckRecordInode() const {
    for (const QString& f : Kept())
      if (f.endsWith(".check")) {
        struct stat st;
        if (::stat(QFile::encodeName(QDir(mCache.path()).filePath(f)).constData(), &st) == 0)
          return st.st_ino;
      }
    return 0;
  }
  static std::vector<int> IdsOf(const FeatureStore& s, const QString& id) {
    return s.EqualTo(0, id);
  }

  QTemporaryDir mDir, mCache;
};

}  // namespace

TEST_F(Verified, AnUnchangedSetOpensFromItsRecordAndReadsAsChecked) {
  std::vector<std::vector<int>> found;
  qulonglong firstRecord = 0;
  for (int open = 0; open < 3; ++open) {
    SCOPED_TRACE(open);
    QString error;
    auto s = FeatureStore::OfShapefile(Shp(), &error);
    ASSERT_TRUE(s) << error.toStdString();
    if (open == 0) firstRecord = CheckRecordInode();
    // Kept at the first open, taken (not written again) at the later ones.
    EXPECT_NE(CheckRecordInode(), 0u);
    EXPECT_EQ(CheckRecordInode(), firstRecord);
    EXPECT_EQ(s->LiveCount(), 5);
    EXPECT_DOUBLE_EQ(s->ExtentOf(3).MinX(), 60);
    EXPECT_DOUBLE_EQ(s->Extent().MaxX(), 90);
    EXPECT_EQ(s->Candidates(Rectangle(25, 5, 45, 4)), (std::vector<int>{1, 2}));
    EXPECT_EQ(s->ShapeOf(4).Extent().MinX(), 80);
    EXPECT_EQ(s->Value(2, 1), 20);
    found.push_back(IdsOf(*s, "P4"));
  }
  EXPECT_EQ(found[0], std::vector<int>{3});
  EXPECT_EQ(found[1], found[0]);  // from the kept keys of the id field
  EXPECT_EQ(found[2], found[0]);
  EXPECT_EQ(Kept().size(), 2);    // what the check found, the id field's keys
}

TEST_F(Verified, ASetChangedAfterItsCheckIsCheckedAgainAndRefused) {
  const QByteArray shp = Bytes(Shp());
  const QString dbfPath = mDir.filePath("a.dbf");
  const QByteArray dbf = Bytes(dbfPath);
  const qsizetype record3 = qsizetype(Be32(Bytes(mDir.filePath("a.shx")), 100 + 8 * 2)) * 2;
  struct Case {
    const char* change;  // of the same size, the modification time put back
    std::function<void()> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a NaN coordinate in the .shp",
       [&] {
         QByteArray s = shp;
         PutDouble(s, record3 + 8 + 48 + 16, std::numeric_limits<double>::quiet_NaN());
         Put(Shp(), s);
       },
       "record 3: a coordinate is not a finite number"},
      {"a .dbf header length one byte long",
       [&] {
         QByteArray d = dbf;
         const quint32 length = quint8(d[8]) | (quint8(d[9]) << 8);
         d[8] = char(length + 1);
         d[9] = char((length + 1) >> 8);
         Put(dbfPath, d);
       },
       "header length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Put(Shp(), shp);
    Put(dbfPath, dbf);
    for (int i = 0; i < 40 && !shp::StampOfSet(Shp()).settled; ++i) QThread::msleep(50);
    {
      auto s = FeatureStore::OfShapefile(Shp());
      ASSERT_TRUE(s);
      ASSERT_EQ(IdsOf(*s, "P2"), std::vector<int>{1});
    }
    ASSERT_NE(CheckRecordInode(), 0u);
    const QFileInfo shpInfo(Shp()), dbfInfo(dbfPath);
    const QDateTime shpTime = shpInfo.lastModified(), dbfTime = dbfInfo.lastModified();
    c.damage();
    for (const auto& [path, time] : {std::pair{Shp(), shpTime}, std::pair{dbfPath, dbfTime}}) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(Shp()).size(), shp.size());
    ASSERT_EQ(QFileInfo(dbfPath).size(), dbf.size());
    QString error;
    EXPECT_FALSE(FeatureStore::OfShapefile(Shp(), &error));
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
  }
}

// The cache keeps one record of each part per set, a new version's replacing
// the old one, and stays within its limit by removing the records used
// least recently: a set opened again keeps its records over older ones.
TEST_F(Verified, TheCacheKeepsOneRecordPerSetWithinItsLimit) {
  auto open = [](const QString& path) {
    auto s = FeatureStore::OfShapefile(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(IdsOf(*s, "P2"), std::vector<int>{1});  // keeps the id field's keys too
  };
  for (int version = 0; version < 3; ++version) {
    SCOPED_TRACE(version);
    if (version > 0) {
      WriteSet(Shp(), 5 + version);
      WaitSettled(Shp());
    }
    open(Shp());
    EXPECT_EQ(Kept().size(), 2);
  }

  qint64 perSet = 0;
  for (const QFileInfo& f : QDir(mCache.path()).entryInfoList(QDir::Files)) perSet += f.size();
  ASSERT_GT(perSet, 0);
  QDir(mCache.path()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(mCache.path()));
  shp::KeepVerifiedRecords(mCache.path(), 0, 4 * perSet + perSet / 8);
  const int sets = 12;
  auto path = [&](int i) { return mDir.filePath(QStringLiteral("s%1.shp").arg(i)); };
  for (int i = 0; i < sets; ++i) WriteSet(path(i), 7);  // as the last version: the same size
  WaitSettled(path(sets - 1));
  auto recordsOf = [&](int i) {
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(path(i)).canonicalFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex());
    return QDir(mCache.path()).entryList({name + ".*"}, QDir::Files).size();
  };
  auto use = [&](int i) {
    open(path(i));
    QThread::msleep(20);  // each later than the one before, to the file system's clock
  };
  for (int i : {0, 1, 2, 0, 3, 4}) use(i);  // the second open of 0 takes its records
  EXPECT_EQ(recordsOf(1), 0);
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(recordsOf(i), 2) << i;
  for (int i = 5; i < sets; ++i) use(i);
  qint64 total = 0;
  for (const QFileInfo& f : QDir(mCache.path()).entryInfoList(QDir::Files)) total += f.size();
  EXPECT_LE(total, 4 * perSet + perSet / 8);
  EXPECT_EQ(Kept().size(), 8);
  for (int i : {8, 9, 10, 11}) EXPECT_EQ(recordsOf(i), 2) << i;
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(recordsOf(i), 0) << i;
}
