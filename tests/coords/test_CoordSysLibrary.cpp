// What the naming keeps of the library between namings and between runs:
// a file is read again only when it is new or changed, the first equal file
// still gives the name, and an index beside a folder that does not fit the
// files is never trusted.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "coords/CoordSysLibrary.h"
#include "platform/mo/CoordSys.h"

namespace {

mo::CoordSys System(int code) {
  mo::GeoCoordSys g;
  if (g.SetType(code)) return g;
  mo::ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code)) << code;
  return p;
}

std::string Key(int code) { return mo::CompareKey(System(code)); }

// Two library folders, and libraries over them that count the files they
// read. A new CoordSysLibrary stands for the next run of the program.
class LibraryFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(Geo());
    QDir().mkpath(Prj());
  }
  QString Geo() const { return mDir.path() + "/GeoCoordSys"; }
  QString Prj() const { return mDir.path() + "/ProjCoordSys"; }
  QStringList Folders() const { return {Geo(), Prj()}; }
  void Put(const QString& folder, const QString& name, int code) {
    ASSERT_TRUE(System(code).Export(folder + "/" + name)) << name.toStdString();
  }
  CoordSysLibrary NextRun() {
    return CoordSysLibrary([this](const QString& path) {
      ++mReads;
      return mo::CompareKey(mo::ReadCoordSysFile(path));
    });
  }
  QByteArray Index(const QString& folder) const {
    QFile f(folder + ".index");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void SetIndex(const QString& folder, const QByteArray& bytes) const {
    QFile f(folder + ".index");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
  }

  QTemporaryDir mDir;
  int mReads = 0;
};

}  // namespace

TEST_F(LibraryFolders, ALaterRunReadsOnlyFilesAddedOrChangedAndTheFirstEqualFileStillWins) {
  Put(Geo(), "g.prj", 4326);
  Put(Prj(), "b.prj", 4526);
  Put(Prj(), "c.prj", 4526);  // the same system again
  {
    CoordSysLibrary lib = NextRun();
    EXPECT_EQ(lib.Find(Folders(), Key(4526)), "b");
    EXPECT_EQ(mReads, 2);  // nothing after the file found
    EXPECT_EQ(lib.Find(Folders(), Key(3857)), "");
    EXPECT_EQ(mReads, 3);
    EXPECT_EQ(lib.Find(Folders(), Key(3857)), "");
    EXPECT_EQ(mReads, 3);
  }
  mReads = 0;
  {
    CoordSysLibrary lib = NextRun();
    EXPECT_EQ(lib.Find(Folders(), Key(3857)), "");
    EXPECT_EQ(lib.Find(Folders(), Key(4526)), "b");
    EXPECT_EQ(lib.Find(Folders(), Key(4326)), "g");
    EXPECT_EQ(mReads, 0);
  }
  Put(Prj(), "a.prj", 4526);  // comes first now
  Put(Geo(), "g.prj", 2383);  // rewritten
  {
    CoordSysLibrary lib = NextRun();
    EXPECT_EQ(lib.Find(Folders(), Key(4526)), "a");
    EXPECT_EQ(lib.Find(Folders(), Key(2383)), "g");
    EXPECT_EQ(lib.Find(Folders(), Key(4326)), "");
    EXPECT_EQ(mReads, 2);
  }
  ASSERT_TRUE(QFile::remove(Prj() + "/a.prj"));
  EXPECT_EQ(NextRun().Find(Folders(), Key(4526)), "b");
  EXPECT_EQ(NextRun().Find(Folders(), ""), "");  // a system that equals nothing
}

TEST_F(LibraryFolders, AnIndexThatDoesNotFitTheFilesIsNotTrusted) {
  Put(Prj(), "b.prj", 4526);
  Put(Prj(), "c.prj", 2383);
  NextRun().Find(Folders(), Key(3857));
  const QByteArray older = Index(Prj());
  Put(Prj(), "b.prj", 2383);
  Put(Prj(), "c.prj", 4526);
  NextRun().Find(Folders(), Key(3857));
  const QByteArray now = Index(Prj());
  ASSERT_FALSE(now.isEmpty());
  QByteArray renamed = now;  // the key of b names another zone
  const QByteArray cm114 = "Xian 1980 / 3-degree Gauss-Kruger CM 114E";
  ASSERT_TRUE(renamed.contains(cm114));
  renamed.replace(cm114, "Xian 1980 / 3-degree Gauss-Kruger CM 117E");

  const struct {
    const char* what;
    QByteArray bytes;
  } rows[] = {
      {"an index of the files as they were before", older},
      {"an empty file", QByteArray()},
      {"cut short", now.left(now.size() / 2)},
      {"one byte more", now + '\0'},
      {"a name in it altered", renamed},
  };
  for (const auto& r : rows) {
    SetIndex(Prj(), r.bytes);
    CoordSysLibrary lib = NextRun();
    EXPECT_EQ(lib.Find(Folders(), Key(2383)), "b") << r.what;
    EXPECT_EQ(lib.Find(Folders(), Key(4526)), "c") << r.what;
  }
}

// A folder that has not changed for a while is not listed on every naming;
// files rewritten in place, added or removed are seen all the same.
TEST_F(LibraryFolders, ASettledFolderStillShowsEveryChange) {
  Put(Prj(), "b.prj", 4526);
  const QString other = mDir.path() + "/other.prj";  // outside the library
  ASSERT_TRUE(System(2383).Export(other));
  CoordSysLibrary lib = NextRun();
  QThread::sleep(3);
  EXPECT_EQ(lib.Find(Folders(), Key(4526)), "b");
  EXPECT_EQ(lib.Find(Folders(), Key(4526)), "b");
  {
    QFile from(other), to(Prj() + "/b.prj");
    ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly));
    to.write(from.readAll());
  }
  EXPECT_EQ(lib.Find(Folders(), Key(4526)), "");
  EXPECT_EQ(lib.Find(Folders(), Key(2383)), "b");
  Put(Prj(), "a.prj", 2383);
  EXPECT_EQ(lib.Find(Folders(), Key(2383)), "a");
  ASSERT_TRUE(QFile::remove(Prj() + "/a.prj"));
  EXPECT_EQ(lib.Find(Folders(), Key(2383)), "b");
}
