// The shapefile coordinate-system window: the library name of an opened
// shapefile's system, "设置" (only the ".prj" changes), "转换" (a converted
// copy, the source untouched), a picker or dialog left without a choice,
// the cases it refuses, and a screenshot.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "coords/MoProjection.h"
#include "coordwin/frmManageProjection.h"
#include "coordwin/frmProjectionList.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/vb/Interaction.h"
#include "tests/coordwin/FileBytes.h"
#include "tests/coordwin/PickerScript.h"
#include "tests/coordwin/WindowShots.h"
#include "tests/support/MoTables.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Each name serves as a library file name without its extension, as a picker answer and as the
// expected label, so one spelling has to fit all three.
const QString kXian = QStringLiteral("Xian 1980 3-degree Gauss-Kruger CM 111E [2382]");
const QString kCgcs = QStringLiteral("CGCS2000 3-degree Gauss-Kruger CM 111E [4546]");
const QString kWgs = QStringLiteral("WGS 84 [4326]");

// A folder with 林区.shp (two patches near 111°E, 40°N) in Xian 1980 / 3-degree
// zone CM 111E, and 无坐标.shp, the same without a ".prj".
class ManageProjection : public ::testing::Test {
 protected:
  // Both shapefiles are built by the same steps with the same records; the last line then gives a
  // ".prj" to the first one alone.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    for (const char* name : {"林区", "无坐标"}) {
      mo::DataConnection c;
      c.SetDatabase(mDir.path());
      ASSERT_TRUE(c.Connect());
      auto set = c.AddGeoDataset(QString::fromUtf8(name), mo::moShapeTypePolygon,
                                 TableOf({{"图斑编号", mo::moString, 10}}));
      ASSERT_TRUE(set);
      auto rs = set->Records();
      for (int i = 0; i < 2; ++i) {
        // In this zone x = 500000 lies on the central meridian, 111°E, and y is the distance in
        // metres from the equator, close to 40°N. The second patch starts 1000 m further east,
        // which leaves a gap of 200 m between the two squares of 800 m.
        const double x = 500000 + i * 1000, y = 4428000;
        rs->AddNew();
        rs->Fields("图斑编号").SetValue(QStringLiteral("P%1").arg(i));
        // The corners run up, right and down, which is clockwise, the direction a shapefile
        // expects for an outer ring.
        rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(mo::Points{
            mo::Point(x, y), mo::Point(x, y + 800), mo::Point(x + 800, y + 800), mo::Point(x + 800, y)}))));
        ASSERT_TRUE(rs->Update());
      }
      // Editing is ended before the window opens the files, so the byte comparisons start from
      // finished files.
      ASSERT_TRUE(rs->StopEditing());
    }
    // QFile::copy does not overwrite, so this also fails if creating the shapefile had already
    // left a ".prj" there.
    ASSERT_TRUE(QFile::copy(LibraryFile(kXian), Path("林区.prj")));
  }

  QString Path(const char* name) const { return mDir.filePath(QString::fromUtf8(name)); }
  static QString LibraryFile(const QString& name) {
    return MoProjection::ProjLibraryFolder() + QLatin1Char('/') + name + QStringLiteral(".prj");
  }
  // Goes from the file on disk to the library name, so a test can check what was written without
  // relying on what the window shows.
  QString NameOfPrj(const QString& path) const {
    return myMoProjection().CoordinateSystemName(myMoProjection().ReadCoordinateSystemFile(path));
  }
  // Runs the open command with one scripted file choice. The script lives only for this call, so
  // the request count is 1 however often a test opens a file. A failed ASSERT here leaves the
  // helper, not the test that called it.
  void Open(frmManageProjection& w, const char* name) {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Open(Path(name));
    w.Command1->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择打开文件的位置"));
    EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("ShapeFile(*.SHP)|*.shp"));
  }
  // The ".prj" is left out because setting a system is meant to change it; tests in which it must
  // stay the same add it themselves.
  QByteArray SourceFiles() const {
    return coordwin_test::FileBytes(Path("林区.shp")) + coordwin_test::FileBytes(Path("林区.shx")) + coordwin_test::FileBytes(Path("林区.dbf"));
  }

  // Each test gets its own fixture object and so its own folder, which is removed with it; nothing
  // written by one test is seen by the next.
  QTemporaryDir mDir;
};

TEST_F(ManageProjection, OpeningShowsTheLibraryNameOfTheShapefilesSystem) {
  frmManageProjection w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("坐标系统管理"));
  EXPECT_EQ(w.Label1->text(), QStringLiteral("-"));
  {
    testing_support::ScriptedDialogs dialogs;
    // A cancelled dialog must leave the window as it was built: the placeholder text and no layer.
    dialogs.Cancel(ctl::DialogKind::Open);
    w.Command1->click();
  }
  EXPECT_EQ(w.Label1->text(), QStringLiteral("-"));
  EXPECT_EQ(w.Map1->Layers().Count(), 0);
  // The empty map says what it is for, over its whole area; a shown
  // shapefile takes its place.
  w.show();
  // isVisible is true only while the window itself is shown, which is why show() comes first.
  EXPECT_TRUE(w.EmptyHint->isVisible());
  EXPECT_EQ(w.EmptyHint->geometry(), w.Map1->rect());
  Open(w, "林区.shp");
  EXPECT_FALSE(w.EmptyHint->isVisible());
  EXPECT_EQ(w.Label1->text(), kXian);
  EXPECT_EQ(w.Map1->Layers().Count(), 1);
  Open(w, "无坐标.shp");
  EXPECT_EQ(w.Label1->text(), QStringLiteral("未知坐标系统"));
  // Still one layer after the second file, so opening replaces the shown shapefile and does not
  // add to it.
  EXPECT_EQ(w.Map1->Layers().Count(), 1);
}

TEST_F(ManageProjection, SetWritesOnlyThePrjAndShowsTheNewName) {
  frmManageProjection w;
  Open(w, "林区.shp");
  // The bytes are taken after opening, so the comparison covers just what the set command does.
  const QByteArray before = SourceFiles();
  testing_support::ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("设置成功！"));
  coordwin_test::AnswerPicker(kCgcs);
  w.Command2->click();
  EXPECT_EQ(w.Label1->text(), kCgcs);
  // Read from disk, since the label alone would not prove that the file was written.
  EXPECT_EQ(NameOfPrj(Path("林区.prj")), kCgcs);
  EXPECT_EQ(SourceFiles(), before);
  EXPECT_EQ(w.ShapefileSystem().Type(), 4546);

  // Also a shapefile that had no ".prj".
  responder.Msg(vb::vbOK, QStringLiteral("设置成功！"));
  Open(w, "无坐标.shp");
  coordwin_test::AnswerPicker(kXian);
  w.Command2->click();
  EXPECT_EQ(NameOfPrj(Path("无坐标.prj")), kXian);
  EXPECT_EQ(w.Label1->text(), kXian);
}

TEST_F(ManageProjection, ConvertWritesACopyInTheChosenSystemAndLeavesTheSource) {
  frmManageProjection w;
  Open(w, "林区.shp");
  // Here the ".prj" counts as part of the source too, because a conversion may not relabel the
  // shapefile it reads.
  const QByteArray before = SourceFiles() + coordwin_test::FileBytes(Path("林区.prj"));
  testing_support::ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("转换成功！"));
  testing_support::ScriptedDialogs dialogs;
  // Both answers are prepared before the click, since the one command asks for the target system
  // and for the target file.
  dialogs.Save(Path("经纬度.shp"));
  coordwin_test::AnswerPicker(kWgs);
  w.Command5->click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择保存文件的位置"));
  EXPECT_EQ(SourceFiles() + coordwin_test::FileBytes(Path("林区.prj")), before);
  // The window stays on the source after converting and does not switch to the new copy.
  EXPECT_EQ(w.Label1->text(), kXian);
  EXPECT_EQ(NameOfPrj(Path("经纬度.prj")), kWgs);

  // A new connection reads the copy from the folder, independent of anything the window still
  // holds.
  mo::DataConnection c;
  c.SetDatabase(mDir.path());
  ASSERT_TRUE(c.Connect());
  auto set = c.FindGeoDataset(QStringLiteral("经纬度"));
  ASSERT_TRUE(set);
  auto rs = set->Records();
  int n = 0;
  // n is both the record count and the expected number in the attribute, so P0 and P1 must come
  // over in their original order.
  for (; !rs->Eof(); rs->MoveNext(), ++n) {
    EXPECT_EQ(rs->Fields("图斑编号").Value().toString(), QStringLiteral("P%1").arg(n));
    const mo::Rectangle box = rs->Fields("shape").Value().value<mo::Shape>().Extent();
    // The extent is now in degrees. The second patch starts 1000 m east of the meridian, about
    // 0.012° at this latitude, so one tolerance of 0.05 fits both patches, while unconverted
    // metres such as 500000 would miss it by far.
    EXPECT_NEAR(box.Left(), 111.0, 0.05);
    EXPECT_NEAR(box.Bottom(), 40.0, 0.05);
  }
  // Without this count an empty copy would pass, as the loop would check nothing.
  EXPECT_EQ(n, 2);
}

TEST_F(ManageProjection, APickerOrSaveDialogLeftWithoutAChoiceChangesNothing) {
  frmManageProjection w;
  Open(w, "林区.shp");
  const QByteArray before = SourceFiles() + coordwin_test::FileBytes(Path("林区.prj"));
  coordwin_test::AnswerPicker(QString());
  w.Command2->click();
  coordwin_test::AnswerPicker(QString());
  w.Command5->click();
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Save);
    // This time a system is chosen and just the save dialog is cancelled, so the choice alone must
    // not write anything.
    coordwin_test::AnswerPicker(kWgs);
    w.Command5->click();
  }
  EXPECT_EQ(SourceFiles() + coordwin_test::FileBytes(Path("林区.prj")), before);
  EXPECT_EQ(w.Label1->text(), kXian);
  // The two shapefiles from SetUp; a converted copy would make it three.
  EXPECT_EQ(QDir(mDir.path()).entryList({QStringLiteral("*.shp")}).size(), 2);
}

TEST_F(ManageProjection, RefusesWhatWouldMislabelOrOverwriteAndReportsAFailedWrite) {
  frmManageProjection w;
  // Nothing opened: neither command does anything.
  w.Command2->click();
  w.Command5->click();

  testing_support::ScriptedResponder responder;
  // A shapefile without a system cannot be converted.
  Open(w, "无坐标.shp");
  // No picker answer is queued for this case: the refusal comes without a target system being
  // chosen.
  responder.Msg(vb::vbOK, QStringLiteral("该图层没有坐标系统,无法转换！"));
  w.Command5->click();

  // The open shapefile is not its own target.
  Open(w, "林区.shp");
  const QByteArray before = SourceFiles() + coordwin_test::FileBytes(Path("林区.prj"));
  {
    testing_support::ScriptedDialogs dialogs;
    // The extension differs in case on purpose. The target must still be recognised as the open
    // file, because both spellings name one file where file names ignore case.
    dialogs.Save(Path("林区.SHP"));
    responder.Msg(vb::vbOK, QStringLiteral("不能转换到打开的文件,请选择其它位置！"));
    coordwin_test::AnswerPicker(kWgs);
    w.Command5->click();
  }
  EXPECT_EQ(SourceFiles() + coordwin_test::FileBytes(Path("林区.prj")), before);

  // A ".prj" that cannot be replaced is reported, not "设置成功！".
  {
    ReadOnlyPath ro(Path("林区.prj"));
    ASSERT_TRUE(ro.Made());
    responder.Msg(vb::vbOK);
    coordwin_test::AnswerPicker(kCgcs);
    w.Command2->click();
  }
  // The responder has collected the earlier refusals too, so the message of this failure is the
  // last one.
  EXPECT_EQ(responder.Prompts().back().title, QStringLiteral("错误信息"));
  EXPECT_EQ(w.Label1->text(), kXian);
  // Equal bytes to the library file that SetUp copied show that the failed write left no emptied
  // or half-written ".prj".
  EXPECT_EQ(coordwin_test::FileBytes(Path("林区.prj")), coordwin_test::FileBytes(LibraryFile(kXian)));
}

TEST_F(ManageProjection, Screenshot) {
  frmManageProjection w;
  // A shapefile is opened first so that the picture shows a layer and a system name, not the empty
  // map.
  Open(w, "林区.shp");
  EXPECT_FALSE(coordwin_test::SaveShot(&w, QStringLiteral("frmManageProjection")).isEmpty());
}

}  // namespace
