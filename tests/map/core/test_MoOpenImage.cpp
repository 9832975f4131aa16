// Image layers of a folder: the remembered folder, the listed images and one
// layer by file name with its name, file and tag.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gdal.h>

#include <vector>

#include "map/core/MoOpenImage.h"
#include "platform/mo/Map.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using opener_test::WriteTiff;

// Opening for writing creates the file with no bytes in it. That is enough for tests that look at
// names, and it also serves as an image that cannot be read.
void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// mOpen starts without a folder, so a test must call OpenDataBase before it lists names or gets a
// layer by name. AddToMap and OpenImage work from full paths and need no such call.
class OpenImage : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
  QString Path(const QString& name) const { return mDir.filePath(name); }

  QTemporaryDir mDir;
  MoOpenImage mOpen;
};

TEST_F(OpenImage, OnlyAnExistingFolderIsRemembered) {
  EXPECT_TRUE(mOpen.OpenDataBase(mDir.path()));
  EXPECT_EQ(mOpen.Folder(), mDir.path());
  Touch(Path("a.tif"));
  // Three ways to fail: a path that does not exist, one that is a file, and an empty one. After
  // each the earlier folder must still be remembered.
  for (const QString& bad : {Path("missing"), Path("a.tif"), QString()}) {
    EXPECT_FALSE(mOpen.OpenDataBase(bad)) << bad.toStdString();
    EXPECT_EQ(mOpen.Folder(), mDir.path());
  }
}

TEST_F(OpenImage, NamesAreTheTiffsThenTheJpegs) {
  EXPECT_TRUE(mOpen.TabelNames().isEmpty());  // no folder yet
  // Only .tif and .jpg are listed, in any letter case for the former: D.TIF is in, while .png,
  // .tiff and .jpeg are out. All the tiffs come first, so D.TIF stands before b.jpg.
  for (const char* name : {"c.png", "b.jpg", "a.tif", "D.TIF", "e.tiff", "f.jpeg"})
    Touch(Path(name));
  ASSERT_TRUE(mOpen.OpenDataBase(mDir.path()));
  EXPECT_EQ(mOpen.TabelNames(), QStringList({"a.tif", "D.TIF", "b.jpg"}));
  // A remembered folder that has gone lists nothing.
  ASSERT_TRUE(QDir(Path("sub")).mkpath("."));
  // The folder has to exist at this call, or it would not be remembered; it is removed only
  // afterwards.
  ASSERT_TRUE(mOpen.OpenDataBase(Path("sub")));
  ASSERT_TRUE(QDir(Path("sub")).removeRecursively());
  EXPECT_TRUE(mOpen.TabelNames().isEmpty());
}

// Only the part after the last dot is dropped: "site.2020.tif" gives "site.2020". A name without a
// dot, "scan", stays whole.
TEST_F(OpenImage, ALayerIsNamedByTheFileWithoutItsLastExtension) {
  WriteTiff(Path("site.2020.tif"));
  WriteTiff(Path("scan"));
  ASSERT_TRUE(mOpen.OpenDataBase(mDir.path()));
  const auto layer = mOpen.GetLayer("site.2020.tif");
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->Name(), "site.2020");
  EXPECT_EQ(layer->File(), mDir.path() + "/site.2020.tif");
  EXPECT_EQ(layer->Tag(), mDir.path() + "/");
  EXPECT_TRUE(layer->Valid());
  // The folder was opened without a trailing separator. GetLayer appends one and stores it, so
  // Folder() reads differently after the first layer.
  EXPECT_EQ(mOpen.Folder(), mDir.path() + "/");  // the separator is kept

  const auto bare = mOpen.GetLayer("scan");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->Name(), "scan");
  EXPECT_EQ(bare->File(), mDir.path() + "/scan");  // no second separator
}

TEST_F(OpenImage, NoLayerWithoutAFolderAFileOrAnImage) {
  WriteTiff(Path("a.tif"));
  Touch(Path("empty.jpg"));
  // This call must come before OpenDataBase. The same name succeeds at the end of the test, so it
  // is the absent folder that makes it fail here.
  EXPECT_FALSE(mOpen.GetLayer("a.tif").has_value());  // no folder opened
  ASSERT_TRUE(mOpen.OpenDataBase(mDir.path()));
  EXPECT_FALSE(mOpen.GetLayer("missing.tif").has_value());
  EXPECT_FALSE(mOpen.GetLayer("empty.jpg").has_value());
  EXPECT_FALSE(mOpen.GetLayer("").has_value());
  EXPECT_TRUE(mOpen.GetLayer("a.tif").has_value());
}

TEST_F(OpenImage, AddToMapPutsTheImageOnTopWithItsIdentity) {
  WriteTiff(Path("site.2020.tif"));
  WriteTiff(Path("b.tif"));
  mo::Map map;
  // The last argument sets the visibility: true for the first image, false for the second. The
  // full path is enough, since no folder was opened before.
  mOpen.AddToMap(map, Path("site.2020.tif"), false, true);
  mOpen.AddToMap(map, Path("b.tif"), false, false);
  ASSERT_EQ(map.Layers().Count(), 2);
  const mo::Layer top = map.Layers().Item(0);
  EXPECT_EQ(top.Name(), "b");
  EXPECT_FALSE(top.Visible());
  const mo::Layer entry = map.Layers().Item(1);
  const mo::ImageLayer* site = entry.AsImageLayer();
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->Name(), "site.2020");
  EXPECT_EQ(site->Tag(), mDir.path() + "/");
  EXPECT_EQ(site->File(), Path("site.2020.tif"));
  EXPECT_TRUE(site->Visible());
}

TEST_F(OpenImage, AddToMapOfAMissingFileOrAnUnreadableImageChangesNothing) {
  Touch(Path("empty.jpg"));
  mo::Map map;
  // A missing file, a file without image data, an empty path and a folder: none may leave an entry
  // in the map.
  for (const QString& path : {Path("missing.tif"), Path("empty.jpg"), QString(), mDir.path()})
    mOpen.AddToMap(map, path, true, true);
  EXPECT_EQ(map.Layers().Count(), 0);
}

TEST_F(OpenImage, OpenImageAddsThePickedImageAndACancelAddsNothing) {
  WriteTiff(Path("scan.tif"));
  mo::Map map;
  testing_support::ScriptedDialogs dialogs;
  // The answers are used up in this order, first the cancel and then the pick. The blanks around
  // the path must be trimmed, or the file would not be found.
  dialogs.Cancel(ctl::DialogKind::Open).Open(QStringLiteral(" ") + Path("scan.tif") + " ");
  mOpen.OpenImage(map);
  EXPECT_EQ(map.Layers().Count(), 0);
  mOpen.OpenImage(map);
  ASSERT_EQ(map.Layers().Count(), 1);
  EXPECT_EQ(map.Layers().Item(0).Name(), "scan");
  EXPECT_TRUE(map.Layers().Item(0).Visible());

  ASSERT_EQ(dialogs.Requests().size(), 2u);
  // The second request is the one checked: the file name and the start folder must still be empty
  // after an earlier dialog.
  const ctl::DialogRequest& r = dialogs.Requests()[1];
  EXPECT_EQ(r.title, "请选择打开文件的位置");
  const QString patterns =
      "*.jpg;*.bmp;*.jpeg;*.tif;*.tff;*.tiff;*.gis;*.lan;*.bil;*.bip;*.bsq;*.sid;*.sun;*.rs;"
      "*.ras;*.rlc;*.svf;*.img;*.gif;*.ovr;*.ntf;*.jff;*.dib";
  // The pattern list appears twice, once inside the label and once after the bar as the filter
  // itself.
  EXPECT_EQ(r.filter, "常用影像格式(" + patterns + ")|" + patterns);
  EXPECT_EQ(r.fileName, "");
  EXPECT_EQ(r.initDir, "");
}

}  // namespace
