// The CAD viewer: a drawing opened in place of the last one, its visible
// layers exported as shapefiles that another program reads back with the
// same geometry and the drawings' ".prj", asking before files are replaced
// and leaving old files whole when a write fails; the drawings' coordinate
// system file, the status text and the mode tools.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "map/core/MoShowControl.h"
#include "map/windows/frmCADReader.h"
#include "query/MeasureWindow.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "tests/coordwin/PickerScript.h"
#include "tests/map/core/CadDrawings.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using namespace opener_test;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

const QStringList kLayers = {"CADText", "CADPoint", "CADLine", "CADArea"};

// A projected system of the library, other than the system one.
const QString kXian38 = QStringLiteral("Xian 1980 3-degree Gauss-Kruger zone 38 [2362]");

class CadReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    QFile::remove(frmCADReader::CADPrjPath());
    if (mySysCoordinateSystem().IsNothing())
      mySysCoordinateSystem() = myMoProjection().ReadCoordinateSystemFile(
          vb::App::Path() + QStringLiteral("/Model/SysProjection.prj"));
    mDrawing = mDir.filePath("地块图.dxf");
    cad_test::MakeDrawing(mDrawing);
    mOut = mDir.filePath("out");
    QDir().mkpath(mOut);
  }
  void TearDown() override {
    delete mWindow;
    QFile::remove(frmCADReader::CADPrjPath());
  }
  frmCADReader& Window() {
    if (!mWindow) mWindow = new frmCADReader;
    return *mWindow;
  }
  void Click(const QString& tool) {
    bar::Tool* t = Window().ActiveBar31->Tools(tool);
    ASSERT_NE(t, nullptr) << tool.toStdString();
    Window().ActiveBar31_ToolClick(t);
  }
  void Open(const QString& path) {
    ScriptedDialogs dialogs;
    dialogs.Open(path);
    Click("添加");
  }
  // 导出 into mOut, answering the boxes in order.
  void Export(ScriptedResponder& boxes) {
    ScriptedDialogs dialogs;
    dialogs.Folder(mOut);
    Click("导出");
    EXPECT_EQ(boxes.Pending(), 0u);
  }
  QString Out(const QString& file) const { return QDir(mOut).filePath(file); }
  QStringList CheckedModeTools() {
    QStringList on;
    for (bar::Tool* t : Window().ActiveBar31->Bands("地图工具栏")->Tools())
      if (t->Checked()) on << t->Name();
    return on;
  }

  QTemporaryDir mDir;
  QString mDrawing, mOut;
  frmCADReader* mWindow = nullptr;
};

TEST_F(CadReader, ASecondDrawingReplacesTheFirst) {
  Open(mDrawing);
  EXPECT_EQ(LayerNames(*Window().Map1), kLayers);
  EXPECT_EQ(Window().windowTitle(), "文件[" + mDrawing + "]");
  // All of it is shown, the text above the areas too.
  EXPECT_TRUE(Window().Map1->Extent().IsPointIn(mo::Point(500060, 4500300)));
  const QString other = mDir.filePath("one line.dxf");
  cad_test::MakeDrawing(other, {{"LINESTRING (0 0,10 10)", {}}});
  Open(other);
  EXPECT_EQ(LayerNames(*Window().Map1), kLayers);
  EXPECT_EQ(Window().Map1->Layers().Item("CADArea").AsMapLayer()->Records()->Count(), 0);
  EXPECT_EQ(Window().windowTitle(), "文件[" + other + "]");
  // The layer list gave the map the system coordinate system.
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(Window().Map1->CoordinateSystem(),
                                                       mySysCoordinateSystem()));
}

TEST_F(CadReader, ACancelledChoiceChangesNothing) {
  Open(mDrawing);
  ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Open).Cancel(ctl::DialogKind::Folder);
  Click("添加");
  Click("导出");
  EXPECT_EQ(LayerNames(*Window().Map1), kLayers);
  EXPECT_TRUE(QDir(mOut).isEmpty());
}

// The shapefiles hold the drawing's geometry as it is, read back by
// ogrinfo, and each names the drawings' system, whatever the map's own.
TEST_F(CadReader, TheFourLayersExportWithTheDrawingsGeometryAndPrj) {
  Open(mDrawing);
  const mo::CoordSys other = myMoProjection().ReadCoordinateSystemFile(
      MoProjection::ProjLibraryFolder() + "/" + kXian38 + ".prj");
  ASSERT_TRUE(other.IsProjected());
  Window().Map1->SetCoordinateSystem(other);
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, "导出成功");
  Export(boxes);

  std::map<QString, QStringList> expected;
  for (const cad_test::Entity& e : cad_test::Entities()) {
    const QString kind = e.wkt.startsWith("POLYGON")  ? "CADArea"
                         : e.wkt.startsWith("LINE")   ? "CADLine"
                         : e.text.isEmpty()           ? "CADPoint"
                                                      : "CADText";
    expected[kind] << e.wkt;
  }
  for (const QString& name : kLayers) {
    QStringList read = cad_test::OgrGeometries(Out(name + ".shp"));
    read.sort();
    expected[name].sort();
    EXPECT_EQ(read, expected[name]) << name.toStdString();
    const mo::CoordSys prj = myMoProjection().ReadCoordinateSystemFile(Out(name + ".prj"));
    EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(prj, Window().CADCoordinateSystem()))
        << name.toStdString();
  }
  const QString info = cad_test::Run("ogrinfo", {"-ro", "-al", "-q", Out("CADText.shp")});
  EXPECT_TRUE(info.contains("林地")) << info.toStdString();
}

TEST_F(CadReader, HiddenLayersAreNotExported) {
  Open(mDrawing);
  mo::Map& map = *Window().Map1;
  for (int i = 0; i < map.Layers().Count(); ++i)
    map.Layers().Item(i).SetVisible(map.Layers().Item(i).Name() == "CADLine");
  {
    ScriptedResponder boxes;
    boxes.Msg(vb::vbOK, "导出成功");
    Export(boxes);
  }
  EXPECT_EQ(QDir(mOut).entryList(QDir::Files, QDir::Name),
            (QStringList{"CADLine.cpg", "CADLine.dbf", "CADLine.prj", "CADLine.shp", "CADLine.shx"}));
  QDir(mOut).removeRecursively();
  QDir().mkpath(mOut);
  map.Layers().Item("CADLine").SetVisible(false);
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, "导出成功");
  Export(boxes);
  EXPECT_TRUE(QDir(mOut).isEmpty());
}

// Files of the names to write are replaced only when the user says so.
TEST_F(CadReader, ExistingFilesAreReplacedOnlyAfterYes) {
  Open(mDrawing);
  WriteBytes(Out("CADLine.shp"), "old");
  WriteBytes(Out("cadline.PRJ"), "old");
  WriteBytes(Out("CADText.DBF"), "old");
  const QString asked = QDir::toNativeSeparators(Out("CADText.shp")) + "\n" +
                        QDir::toNativeSeparators(Out("CADLine.shp")) + " 已存在。\n要替换它吗？";
  {
    ScriptedResponder boxes;
    boxes.Msg(vb::vbNo, asked);
    Export(boxes);
    EXPECT_EQ(boxes.Prompts()[0].title, "确认另存为");
  }
  EXPECT_EQ(ReadBytes(Out("CADLine.shp")), "old");
  EXPECT_FALSE(QFile::exists(Out("CADArea.shp")));

  ScriptedResponder boxes;
  boxes.Msg(vb::vbYes, asked).Msg(vb::vbOK, "导出成功");
  Export(boxes);
  EXPECT_EQ(cad_test::OgrGeometries(Out("CADLine.shp")).size(), 1);
  EXPECT_NE(ReadBytes(Out("cadline.PRJ")), "old");
  EXPECT_FALSE(QFile::exists(Out("CADLine.prj")));
}

// A layer that cannot be written is named; its old file stays as it was,
// no temporary file is left, and the other layers are written.
TEST_F(CadReader, AFailedLayerKeepsItsOldFileAndIsReported) {
  Open(mDrawing);
  WriteBytes(Out("CADLine.shp"), "old");
  QDir().mkpath(Out("CADLine.dbf"));  // a folder where the table goes
  ScriptedResponder boxes;
  boxes.Msg(vb::vbYes)
      .Msg(vb::vbOK, "图层[CADLine]无法写入目录[" + QDir::toNativeSeparators(mOut) + "/]，导出失败！");
  Export(boxes);
  EXPECT_EQ(ReadBytes(Out("CADLine.shp")), "old");
  EXPECT_FALSE(QFile::exists(Out("CADLine.shx")));
  EXPECT_EQ(QDir(mOut).entryList({"*.tmp-*", "*.bak-*"}, QDir::AllEntries), QStringList());
  for (const char* name : {"CADArea", "CADPoint", "CADText"})
    EXPECT_TRUE(QFile::exists(Out(QString(name) + ".shp"))) << name;
}

TEST_F(CadReader, TheDrawingsSystemFileIsWrittenFromTheSystemOneWhenMissing) {
  ASSERT_FALSE(QFile::exists(frmCADReader::CADPrjPath()));
  Window();
  const mo::CoordSys written = myMoProjection().ReadCoordinateSystemFile(frmCADReader::CADPrjPath());
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(written, mySysCoordinateSystem()));
  EXPECT_EQ(Window().CADCoordinateSystemName(),
            myMoProjection().CoordinateSystemName(mySysCoordinateSystem()));
  EXPECT_TRUE(Window().SiteText(0, 0).startsWith(
      "坐标系统:" + Window().CADCoordinateSystemName() + "     当前坐标:"));
}

TEST_F(CadReader, ASystemOfNoLibraryFileIsUnknownInTheStatus) {
  // The system one moved by its false easting matches no file of the library.
  ASSERT_TRUE(mySysCoordinateSystem().IsProjected());
  ASSERT_TRUE(mySysCoordinateSystem().Export(frmCADReader::CADPrjPath()));
  QByteArray wkt = ReadBytes(frmCADReader::CADPrjPath());
  ASSERT_TRUE(wkt.contains("\"False_Easting\",38500000.0"));
  wkt.replace("\"False_Easting\",38500000.0", "\"False_Easting\",38512345.0");
  WriteBytes(frmCADReader::CADPrjPath(), wkt);
  Open(mDrawing);
  EXPECT_EQ(Window().CADCoordinateSystemName(), "未知坐标系统");
  EXPECT_TRUE(Window().SiteText(0, 0).startsWith("坐标系统:未知坐标系统     当前坐标:X="))
      << Window().SiteText(0, 0).toStdString();
}

// 设置 keeps the chosen system for the status and the next exports, also
// in the file; leaving the list keeps the one there was.
TEST_F(CadReader, TheChosenSystemIsKeptInItsFile) {
  Window();
  const QByteArray before = ReadBytes(frmCADReader::CADPrjPath());
  coordwin_test::AnswerPicker(QString());
  Click("设置");
  EXPECT_EQ(ReadBytes(frmCADReader::CADPrjPath()), before);

  coordwin_test::AnswerPicker(kXian38);
  Click("设置");
  EXPECT_EQ(frmProjectionList::ShowType, 2);
  EXPECT_EQ(Window().CADCoordinateSystemName(), kXian38);
  EXPECT_EQ(myMoProjection().CoordinateSystemName(
                myMoProjection().ReadCoordinateSystemFile(frmCADReader::CADPrjPath())),
            kXian38);
  Open(mDrawing);
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, "导出成功");
  Export(boxes);
  EXPECT_EQ(myMoProjection().CoordinateSystemName(
                myMoProjection().ReadCoordinateSystemFile(Out("CADArea.prj"))),
            kXian38);
  // A window loaded afresh reads it back.
  delete mWindow;
  mWindow = nullptr;
  EXPECT_EQ(Window().CADCoordinateSystemName(), kXian38);
}

// A mode tool is the one checked and the controller's tool; the one-shot
// zooms leave both as they were.
TEST_F(CadReader, ModeToolsCheckExactlyTheClickedOne) {
  Open(mDrawing);
  const struct {
    const char* tool;
    QStringList checked;
    int control;
  } steps[] = {
      {"放大", {"放大"}, 1},   {"变大", {"放大"}, 1},   {"缩小", {"缩小"}, 2},
      {"漫游", {"漫游"}, 3},   {"全屏", {"漫游"}, 3},   {"信息", {"信息"}, 4},
      {"变小", {"信息"}, 4},   {"测量距离", {"测量距离"}, 5}, {"测量面积", {"测量面积"}, 6},
      {"选择", {"选择"}, 0},
  };
  for (const auto& step : steps) {
    Click(QString::fromUtf8(step.tool));
    EXPECT_EQ(CheckedModeTools(), step.checked) << step.tool;
    EXPECT_EQ(Window().MoShowControl1()->ControlType(), step.control) << step.tool;
  }
  // Closing a measuring window goes back to select, on the bar too.
  Click("测量面积");
  auto* area = Window().findChild<frmMeasureArea*>();
  ASSERT_TRUE(area && area->isVisible());
  area->close();
  EXPECT_EQ(Window().MoShowControl1()->ControlType(), 0);
  EXPECT_EQ(CheckedModeTools(), QStringList{"选择"});
}

}  // namespace
