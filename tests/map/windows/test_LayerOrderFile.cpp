// The layer order file of the layer manager: its place per module, the list
// built from its lines and the map's layers, lenient reading of damaged
// files, and writing the list back whole.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/VBFile.h"
#include "platform/vb/App.h"
#include "tests/map/windows/ManagerFixtures.h"

using manager_test::LayerFolder;

namespace {

class OrderFile : public LayerFolder {
 protected:
  void TearDown() override { QFile::remove(LayerOrderFile::FilePath(kModule)); }
  static constexpr const char* kModule = "测试模块";
  // The lines with "F/" standing for the folder.
  QStringList Lines(QStringList lines) const {
    for (QString& l : lines) l.replace("F/", mFolder);
    return lines;
  }
  MoOpenShp mShp;
};

TEST_F(OrderFile, TheListHoldsTheFilesEntriesThenTheMapsOtherLayers) {
  struct Case {
    const char* rule;
    QStringList map;  // top first
    QStringList lines;
    QStringList rows;
  };
  const std::vector<Case> cases = {
      {"no file: the map's layers, checked, in the map's order", {"A", "B"}, {},
       {"A|面状|F/|1", "B|线状|F/|1"}},
      {"the file's order wins over the map's", {"A", "B"}, {"F/B.shp", "F/A.shp"},
       {"B|线状|F/|1", "A|面状|F/|1"}},
      {"a file only on disk is listed unchecked, before the map's other layers", {"A"},
       {"F/C.shp"}, {"C|点状|F/|0", "A|面状|F/|1"}},
      {"a deleted file gives no entry", {"A"}, {"F/gone.shp"}, {"A|面状|F/|1"}},
      {"the same line twice gives two entries", {}, {"F/A.shp", "F/A.shp"},
       {"A|面状|F/|0", "A|面状|F/|0"}},
      {"a layer twice on the map gives one entry", {"A", "A"}, {}, {"A|面状|F/|1"}},
      {"a map layer matches by folder and name whatever the extension", {"A"}, {"F/A.tif"},
       {"A|面状|F/|1"}},
      {"an image on the map is keyed by its file", {"scan.tif", "B"}, {"F/scan.tif"},
       {"scan|影像|F/scan.tif|1", "B|线状|F/|1"}},
      {"an image only on disk is listed unchecked", {}, {"F/scan.tif"}, {"scan|影像|F/scan.tif|0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    mMap.Layers().Clear();
    for (auto it = c.map.rbegin(); it != c.map.rend(); ++it) AddToMap(*it);
    EXPECT_EQ(Rows(LayerOrderFile::Build(Lines(c.lines), &mMap, mShp)), c.rows);
  }
}

TEST_F(OrderFile, CoordinateSystemTextsComeFromTheLayerOrItsPrjFile) {
  const QString wgs = myMoProjection().GetCoordinateSystemInfo(
      mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84()));
  ASSERT_TRUE(myMoProjection().WriteCoordinateSystemFile(mFolder + "scan.tif",
                                                          mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84())));
  const auto list = LayerOrderFile::Build(Lines({"F/A.shp", "F/B.shp", "F/scan.tif"}), &mMap, mShp);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].CoordSys, wgs);
  EXPECT_EQ(list[1].CoordSys, QStringLiteral("未知坐标系统"));
  EXPECT_EQ(list[2].CoordSys, wgs);
}

// Blank, garbled, relative and dangling lines are dropped one by one; the
// good lines around them still count, and the next write keeps only them.
TEST_F(OrderFile, ADamagedFileGivesItsGoodLinesAndIsWrittenBackClean) {
  QDir().mkpath(mFolder + "sub");
  const QByteArray f = mFolder.toUtf8();  // an ASCII folder: the same bytes in GBK
  const QByteArray bytes = f + "A.shp\r\n"
                           "\r\n"
                           "   \r\n"
                           "B.shp\r\n"  // relative: must not fall back on A's folder
                           "\x81\xff\x80.shp\r\n" +
                           f + "B\x01.shp\r\n" +  // a control character
                           f + "sub/\r\n" + f + "missing.tif\r\n" + f + "gone.shp\r\n" + f +
                           "scan.tif\n" +  // LF alone ends a line too
                           f + "C.shp";    // the last line without an end
  opener_test::WriteBytes(LayerOrderFile::FilePath(kModule), bytes);

  const auto list = LayerOrderFile::Read(kModule, &mMap, mShp);
  EXPECT_EQ(Rows(list), QStringList({"A|面状|F/|0", "scan|影像|F/scan.tif|0", "C|点状|F/|0"}));

  ASSERT_TRUE(LayerOrderFile::Write(kModule, list));
  EXPECT_EQ(opener_test::ReadBytes(LayerOrderFile::FilePath(kModule)),
            f + "A.shp\r\n" + f + "scan.tif\r\n" + f + "C.shp\r\n");
  EXPECT_EQ(Rows(LayerOrderFile::Read(kModule, &mMap, mShp)), Rows(list));
}

TEST_F(OrderFile, AnEmptyListIsAnEmptyFileAndReopensFromTheMap) {
  ASSERT_TRUE(LayerOrderFile::Write(kModule, {}));
  const QFileInfo file(LayerOrderFile::FilePath(kModule));
  ASSERT_TRUE(file.exists());
  EXPECT_EQ(file.size(), 0);
  AddToMap("B");
  EXPECT_EQ(Rows(LayerOrderFile::Read(kModule, &mMap, mShp)), QStringList({"B|线状|F/|1"}));
}

TEST_F(OrderFile, EachModuleHasItsFileInTheScratchFolder) {
  const QString temp = vb::App::Path() + "/TEMP/";
  const std::vector<std::pair<QString, QString>> cases = {
      {"林权", temp + "MapsOrder_林权.ini"},
      {"", temp + "MapsOrder_未知模块.ini"},
      {"  ", temp + "MapsOrder_未知模块.ini"},
      {" 林权 ", temp + "MapsOrder_ 林权 .ini"},  // blanks around it stay
      {"a/b", ""},                               // no file outside the folder
      {"..\\b", ""},
  };
  for (const auto& [module, path] : cases)
    EXPECT_EQ(LayerOrderFile::FilePath(module), path) << module.toStdString();
}

TEST_F(OrderFile, WithoutTheScratchFolderNothingIsWritten) {
  const QString temp = vb::App::Path() + "/TEMP";
  const QString moved = vb::App::Path() + "/TEMP.away";
  ASSERT_TRUE(QDir().rename(temp, moved));
  LayerEntry e;
  e.Text = "A";
  e.Type = "面状";
  e.Key = mFolder;
  const bool written = LayerOrderFile::Write(kModule, {e});
  const bool exists = QFileInfo::exists(temp);
  ASSERT_TRUE(QDir().rename(moved, temp));
  EXPECT_FALSE(written);
  EXPECT_FALSE(exists);  // the folder is not made either
}

}  // namespace
