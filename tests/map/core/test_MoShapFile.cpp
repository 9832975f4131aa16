// The shapefile file set: which files a copy or a deletion touches and in
// what order, the base-path rule, failures that stop part-way, and creating
// an empty layer behind its cancellable event.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "map/core/MoShapFile.h"
#include "platform/mo/DataConnection.h"
#include "tests/support/ReadOnlyPath.h"

namespace {

// The order matters: copying and deleting are expected to work through the extensions in this
// sequence, and Present() reports in it too, so the expected lists below must be written in the
// same order.
const QStringList kSet = {".dbf", ".sbn", ".sbx", ".shp", ".shx", ".xml", ".prj", ".gcx", ".cpg"};

// Each test gets its own fixture object and so its own temporary folder, which keeps the files of
// one test out of the listings of the next.
class ShapFileSet : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }

  QString Path(const QString& name) const { return mDir.filePath(name); }
  // Files named `base` + each extension, each holding its own name.
  void Make(const QString& base, const QStringList& exts) {
    // Because the content names its file, a test can tell from a copy's bytes which source file
    // they came from: "dst.shp" must hold "src.shp".
    for (const QString& ext : exts) Write(Path(base + ext), (base + ext).toUtf8());
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A fatal assertion leaves only this helper, not the calling test, and needs a void return
    // type; the caller runs on with the failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from one that is empty, which would also
    // read as no bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // The extensions of kSet for which `base` has a file.
  QStringList Present(const QString& base) const {
    QStringList out;
    for (const QString& ext : kSet)
      if (QFileInfo::exists(Path(base + ext))) out << ext;
    return out;
  }
  // Folders are left out, and names are sorted with case taken into account, so "Src.Shp" comes
  // before "dst.dbf" in the expected lists.
  QStringList Entries() const { return QDir(mDir.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir mDir;
  MoShapFile mFile;
};

TEST(ShapFileBasePath, CutsTheExtensionOfTheFileNameOnly) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"D:/a.b/roads.shp", "D:/a.b/roads"},
      {"D:/a.b/roads", "D:/a.b/roads"},      // a dot in the folder is no extension
      {"D:\\a.b\\roads", "D:\\a.b\\roads"},  // nor with the other separator
      {"D:\\a.b\\roads.shp", "D:\\a.b\\roads"},
      {"/data/林班.2020.shp", "/data/林班.2020"},  // the last dot of the name
      {"roads.shp", "roads"},
      {"roads", "roads"},
  };
  // Only the text of the path is worked on, so none of these files or drives need to exist.
  for (const auto& c : cases)
    EXPECT_EQ(MoShapFile::BasePath(QString::fromUtf8(c.path)), QString::fromUtf8(c.base)) << c.path;
}

TEST_F(ShapFileSet, CopiesTheFilesThatExistAndNothingElse) {
  Make("src", {".shp", ".shx", ".dbf"});
  EXPECT_TRUE(mFile.CopyShap(Path("src.shp"), Path("dst.shp")));
  EXPECT_EQ(Present("dst"), QStringList({".dbf", ".shp", ".shx"}));
  for (const char* ext : {".dbf", ".shp", ".shx"})
    EXPECT_EQ(Read(Path(QStringLiteral("dst") + ext)), QByteArray("src") + ext);
  EXPECT_EQ(Present("src"), QStringList({".dbf", ".shp", ".shx"}));  // the source stays
}

// A target that cannot be written (here a folder standing in its place)
// stops the copy there: the files before it in the set's order are copied,
// those after it are not.
TEST_F(ShapFileSet, CopyStopsAtTheFirstFailureInTheSetsOrder) {
  // Each case blocks one extension and lists what precedes it in kSet: with ".shp" blocked, .dbf,
  // .sbn and .sbx arrive and the copy ends there.
  const struct {
    const char* blocked;
    QStringList copied;
  } cases[] = {
      {".dbf", {}},
      {".shp", {".dbf", ".sbn", ".sbx"}},
      {".xml", {".dbf", ".sbn", ".sbx", ".shp", ".shx"}},
      {".gcx", {".dbf", ".sbn", ".sbx", ".shp", ".shx", ".xml", ".prj"}},
  };
  Make("src", kSet);
  for (const auto& c : cases) {
    const QString target = QStringLiteral("dst") + c.blocked;
    ASSERT_TRUE(QDir(mDir.path()).mkdir(target));
    EXPECT_FALSE(mFile.CopyShap(Path("src.shp"), Path("dst.shp"))) << c.blocked;
    // QFileInfo::exists() is true for a folder as well, so the blocking folder shows up in
    // Present(); it comes last because nothing after it was copied.
    EXPECT_EQ(Present("dst"), QStringList(c.copied) << c.blocked) << c.blocked;
    // The next case must start without any target file, or leftovers would count as copied. The
    // folder needs rmdir() instead, since QFile::remove() deletes files only.
    for (const QString& ext : Present("dst"))
      if (ext != c.blocked) QFile::remove(Path("dst" + ext));
    QDir(mDir.path()).rmdir(target);
  }
}

// A target file without a counterpart in the source survives: the source has no .sbn, so the old
// one stays beside the new .shp. Both paths are given without an extension here.
TEST_F(ShapFileSet, CopyOntoALayerReplacesOnlyTheFilesTheSourceHas) {
  Make("src", {".shp", ".shx", ".dbf"});
  Write(Path("dst.shp"), "old shp");
  Write(Path("dst.sbn"), "old sbn");
  EXPECT_TRUE(mFile.CopyShap(Path("src"), Path("dst")));
  EXPECT_EQ(Read(Path("dst.shp")), "src.shp");
  EXPECT_EQ(Read(Path("dst.sbn")), "old sbn");
}

TEST_F(ShapFileSet, FilesAreFoundWhateverTheCaseOfTheirNames) {
  Write(Path("SRC.DBF"), "dbf");
  Write(Path("Src.Shp"), "shp");
  Write(Path("DST.SHP"), "old");
  // The source has no file spelled in lower case, yet both are found. The missing .dbf target
  // takes the spelling of the requested path, while DST.SHP keeps its own.
  EXPECT_TRUE(mFile.CopyShap(Path("src.shp"), Path("dst.shp")));
  // The target's own file is replaced; no second one beside it.
  EXPECT_EQ(Entries(), QStringList({"DST.SHP", "SRC.DBF", "Src.Shp", "dst.dbf"}));
  EXPECT_EQ(Read(Path("DST.SHP")), "shp");
  EXPECT_TRUE(mFile.DeleteShap(Path("src.shp")));
  EXPECT_EQ(Entries(), QStringList({"DST.SHP", "dst.dbf"}));
}

// Cutting at the last dot of the whole path would turn "a.b/roads" into "a", and neither the copy
// nor the deletion would find the layer.
TEST_F(ShapFileSet, AFolderWithADotKeepsANameWithoutOne) {
  ASSERT_TRUE(QDir(mDir.path()).mkdir("a.b"));
  Make("a.b/roads", {".shp", ".dbf"});
  EXPECT_TRUE(mFile.CopyShap(Path("a.b/roads"), Path("a.b/lanes")));
  EXPECT_EQ(Present("a.b/lanes"), QStringList({".dbf", ".shp"}));
  EXPECT_TRUE(mFile.DeleteShap(Path("a.b/roads")));
  EXPECT_TRUE(Present("a.b/roads").isEmpty());
}

// A member of the set that does not exist is skipped rather than counted as a failure, so even a
// wholly absent layer gives true.
TEST_F(ShapFileSet, NothingToCopyOrDeleteIsSuccess) {
  Write(Path("other.shp"), "x");
  EXPECT_TRUE(mFile.CopyShap(Path("none.shp"), Path("dst.shp")));
  EXPECT_TRUE(mFile.DeleteShap(Path("none.shp")));
  EXPECT_EQ(Entries(), QStringList({"other.shp"}));
}

// Copying does not make the target folder, unlike CreateShap(), which makes the folders on its
// path.
TEST_F(ShapFileSet, CopyIntoAMissingFolderFails) {
  Make("src", {".shp"});
  EXPECT_FALSE(mFile.CopyShap(Path("src.shp"), Path("no/such/dst.shp")));
  EXPECT_FALSE(QFileInfo::exists(Path("no")));
}

// Replacing a target by removing it first would destroy the only copy when source and target are
// the same file, so the contents are checked as well as the result.
TEST_F(ShapFileSet, CopyOfALayerOntoItselfKeepsItsFiles) {
  Make("src", {".shp", ".dbf"});
  EXPECT_TRUE(mFile.CopyShap(Path("src.shp"), Path("src.shp")));
  EXPECT_EQ(Read(Path("src.shp")), "src.shp");
  EXPECT_EQ(Read(Path("src.dbf")), "src.dbf");
}

// The two neighbours probe the limits of the match: roads.txt has the right base but an extension
// outside the set, and roads2.shp merely begins with the same letters.
TEST_F(ShapFileSet, DeleteRemovesTheWholeSetAndOnlyIt) {
  Make("roads", kSet);
  Make("roads", {".txt"});
  Make("roads2", {".shp"});
  EXPECT_TRUE(mFile.DeleteShap(Path("roads.shp")));
  EXPECT_EQ(Entries(), QStringList({"roads.txt", "roads2.shp"}));
}

// .prj is seventh in the set, so the six files before it are already gone when the deletion fails,
// and nothing restores them.
TEST_F(ShapFileSet, DeleteStopsAtAReadOnlyFile) {
  Make("roads", kSet);
  ReadOnlyPath prj(Path("roads.prj"));
  ASSERT_TRUE(prj.Made());
  EXPECT_FALSE(mFile.DeleteShap(Path("roads.shp")));
  EXPECT_EQ(Present("roads"), QStringList({".prj", ".gcx", ".cpg"}));
}

TEST_F(ShapFileSet, CopyOntoAReadOnlyTargetFails) {
  Make("src", {".dbf", ".shp"});
  Write(Path("dst.shp"), "old");
  ReadOnlyPath target(Path("dst.shp"));
  ASSERT_TRUE(target.Made());
  EXPECT_FALSE(mFile.CopyShap(Path("src.shp"), Path("dst.shp")));
  EXPECT_EQ(Read(Path("dst.dbf")), "src.dbf");  // copied before the failure
  EXPECT_EQ(Read(Path("dst.shp")), "old");
}

class CreateShapFile : public ShapFileSet {
 protected:
  // Records every event and answers it with the handler's choices.
  struct Seen {
    QString name;
    int type = 0;
    bool isRun = false;
  };
  // The arguments are references, so what `answer` writes reaches CreateShap() when the signal
  // returns. An empty function records the event and leaves the values alone.
  void Handle(std::function<void(QString&, int&, bool&)> answer) {
    QObject::connect(&mFile, &MoShapFile::CreateButtonClick, &mFile,
                     [this, answer](QString& name, int& type, bool& isRun) {
                       // Recorded before the answer runs, so mSeen holds what CreateShap()
                       // offered, not what the handler made of it.
                       mSeen.push_back({name, type, isRun});
                       if (answer) answer(name, type, isRun);
                     });
  }
  // Reads the layer back through a separate connection. The result is null when the folder cannot
  // be connected to, and it is used after the local connection has gone.
  std::shared_ptr<mo::GeoDataset> Open(const QString& folder, const QString& name) {
    mo::DataConnection c;
    c.SetDatabase(folder);
    return c.Connect() ? c.FindGeoDataset(name) : nullptr;
  }
  std::vector<Seen> mSeen;
};

TEST_F(CreateShapFile, MakesTheFoldersAndALayerOfTextFields) {
  Handle(nullptr);
  // Neither "a" nor "a/b.c" exists yet. The event offers the bare name, without folder or
  // extension, and isRun starts as true.
  EXPECT_TRUE(mFile.CreateShap(Path("a/b.c/roads.shp"), {"名称", "编号"}, 22));
  ASSERT_EQ(mSeen.size(), 1u);
  EXPECT_EQ(mSeen[0].name, "roads");
  EXPECT_EQ(mSeen[0].type, 22);
  EXPECT_TRUE(mSeen[0].isRun);

  const auto ds = Open(Path("a/b.c"), "roads");
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->ShapeType(), 22);
  const mo::TableDesc t = ds->TableDesc();
  ASSERT_EQ(t.FieldCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(t.FieldType(i), mo::moString);
    EXPECT_EQ(t.FieldLength(i), 50);
  }
  EXPECT_EQ(t.FieldName(0), "名称");
  EXPECT_EQ(t.FieldName(1), "编号");
}

// No handler is connected here, so creation goes ahead on the initial isRun value.
TEST_F(CreateShapFile, NoFieldsGiveATableWithoutFields) {
  EXPECT_TRUE(mFile.CreateShap(Path("points"), {}, 21));
  const auto ds = Open(mDir.path(), "points");
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->ShapeType(), 21);
  EXPECT_EQ(ds->TableDesc().FieldCount(), 0);
}

TEST_F(CreateShapFile, AHandlerCancelsBeforeAnythingIsMade) {
  Handle([](QString&, int&, bool& isRun) { isRun = false; });
  EXPECT_FALSE(mFile.CreateShap(Path("new/roads.shp"), {"名称"}, 23));
  // The folder is missing too, which shows that the event is raised before any folder is made.
  EXPECT_FALSE(QFileInfo::exists(Path("new")));
}

TEST_F(CreateShapFile, AHandlerMayChangeTheNameAndType) {
  Handle([](QString& name, int& type, bool&) {
    name = "parcels";
    type = 23;
  });
  // The handler's name and type win over the arguments, while the folder still comes from the
  // path.
  EXPECT_TRUE(mFile.CreateShap(Path("roads.shp"), {}, 22));
  EXPECT_EQ(Open(mDir.path(), "roads"), nullptr);
  const auto ds = Open(mDir.path(), "parcels");
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->ShapeType(), 23);
}

TEST_F(CreateShapFile, FailsWhenTheLayerCannotBeMade) {
  EXPECT_TRUE(mFile.CreateShap(Path("roads.shp"), {}, 22));
  EXPECT_FALSE(mFile.CreateShap(Path("roads.shp"), {}, 22));  // exists already
  EXPECT_FALSE(mFile.CreateShap(Path("odd.shp"), {}, 25));    // no such layer type
  EXPECT_FALSE(QFileInfo::exists(Path("odd.shp")));
}

// Every separator is turned into a backslash, so "/tmp/t" becomes "\tmp\t\x\y\roads.shp"; the
// check then looks for the same file with forward slashes.
TEST_F(CreateShapFile, BackslashesSeparateFoldersToo) {
  const QString path =
      QDir::toNativeSeparators(mDir.path()).replace('/', '\\') + "\\x\\y\\roads.shp";
  EXPECT_TRUE(mFile.CreateShap(path, {"名称"}, 21));
  EXPECT_TRUE(QFileInfo::exists(Path("x/y/roads.shp")));
}

}  // namespace
