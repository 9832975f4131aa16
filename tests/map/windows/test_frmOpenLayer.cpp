// The layer manager 选择图层: the list built on opening and kept on closing,
// the rebuild of the map in list order with its two events, moving and
// checking rows, new and imported entries, the export of the checked files
// and removing rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "coords/CoordinateGlobals.h"
#include "foundation/SystemFolder.h"
#include "foundation/VBFile.h"
#include "map/display/Legend.h"
#include "map/windows/MoOpenLayer.h"
#include "map/windows/frmCreateLayer.h"
#include "map/windows/frmOpenLayer.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/ListView.h"
#include "tests/map/windows/ManagerFixtures.h"
#include "tests/standards/StandardFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using manager_test::LayerFolder;
using opener_test::LayerNames;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

// Names the order file these tests write and read. They share it, so each test has to leave it
// removed for the next.
const QString kModule = QStringLiteral("管理测试");

// Fixture with one window over the map of LayerFolder. Open() has to run first in a test, since
// Click() and the row helpers go through mWindow, which is null until then.
class Manager : public LayerFolder {
 protected:
  // The window is destroyed before the file is removed, because closing it writes the list and a
  // file left behind would add its rows to the next test's list.
  void TearDown() override {
    mWindow.reset();
    QFile::remove(LayerOrderFile::FilePath(kModule));
  }

  // The window over the map, opened (which builds its list).
  frmOpenLayer& Open(Legend* legend = nullptr) {
    // A second Open() in one test replaces the former window, so the new one can take its rows
    // only from the order file and the map. The fields are set before show(), which reads them to
    // build the list.
    mWindow = std::make_unique<frmOpenLayer>();
    mWindow->Map1 = &mMap;
    mWindow->MoOpenLayer1 = &mHolder;
    mWindow->ObjectName = kModule;
    mWindow->Legend1 = legend;
    mWindow->show();
    return *mWindow;
  }
  // Clicks a tool of the bar as the user does.
  void Click(const QString& tool) {
    bar::Tool* t = mWindow->ActiveBar31->Tools(tool);
    ASSERT_NE(t, nullptr) << tool.toStdString();
    // Triggers the tool's action instead of calling the window's handler, so the wiring from bar
    // to window is tested too.
    t->Actions().first()->trigger();
  }
  // Rows count from 1, as in the loops up to RowCount(); the layers of the map and the
  // QStringLists here count from 0.
  ctl::ListItem Row(int i) const { return mWindow->ListView1->ListItems().Item(i); }
  int RowCount() const { return mWindow->ListView1->ListItems().Count(); }
  void Select(int i) { mWindow->ListView1->SetSelectedItem(Row(i)); }
  // The rows with every cell, the key and the check state.
  QStringList Cells() const {
    // One string per row: text, three cells, key, check. A loaded shapefile A reads
    // "A|面状|folder|system|folder|1"; for an image the third cell and the key hold the file's path
    // instead of the folder.
    QStringList out;
    for (int i = 1; i <= RowCount(); ++i) {
      const ctl::ListItem r = Row(i);
      out << QStringList{r.Text(), r.SubItems(1), r.SubItems(2), r.SubItems(3), r.Tag().toString(),
                         r.Checked() ? "1" : "0"}
                 .join('|');
    }
    return out;
  }
  QStringList Texts() const {
    QStringList out;
    for (int i = 1; i <= RowCount(); ++i) out << Row(i).Text();
    return out;
  }
  void CheckOnly(const std::vector<int>& rows) {
    mWindow->CheckNone();
    for (int i : rows) Row(i).SetChecked(true);
  }

  // Declared before mWindow, which keeps a pointer to it, so that it is destroyed after the
  // window.
  MoOpenLayer mHolder;
  std::unique_ptr<frmOpenLayer> mWindow;
};

TEST_F(Manager, RebuildsTheMapFromTheCheckedRowsInListOrderBetweenItsEvents) {
  AddToMap("C");
  AddToMap("B");
  AddToMap("scan.tif");
  AddToMap("A");  // the map from the top: A, scan, B, C
  // Three sources meet here: the file gives C and scan, its third line names a file that does not
  // exist and gives no row, and the map adds its remaining layers A and B in its own order. That
  // makes C, scan, A, B.
  ASSERT_TRUE(myVBFile().OutputText(LayerOrderFile::FilePath(kModule),
                                    {Shp("C"), mFolder + "scan.tif", Shp("gone")}));
  Open();
  EXPECT_EQ(Texts(), QStringList({"C", "scan", "A", "B"}));
  // C and A swap places, B is left out.
  Row(4).SetChecked(false);

  QStringList heard;
  // Both handlers note the map's layers at the moment of the event, which shows that the first
  // comes while the old layers are still there and the second once the new ones are in place.
  QObject::connect(&mHolder, &MoOpenLayer::BeforeAddLayer, [&] {
    heard << "before:" + LayerNames(mMap).join(',');
  });
  QObject::connect(&mHolder, &MoOpenLayer::AfterAddLayer, [&] {
    heard << "after:" + LayerNames(mMap).join(',');
  });
  struct Case {
    const char* tool;
    bool visible;
  };
  for (const Case& c : {Case{"加载", true}, Case{"隐藏加载", false}}) {
    SCOPED_TRACE(c.tool);
    heard.clear();
    Click(QString::fromUtf8(c.tool));
    // The same three names are expected on both passes: a load replaces the map's layers, and one
    // that added to them would give six on the second.
    EXPECT_EQ(LayerNames(mMap), QStringList({"C", "scan", "A"}));
    for (int i = 0; i < mMap.Layers().Count(); ++i) EXPECT_EQ(mMap.Layers().Item(i).Visible(), c.visible);
    ASSERT_EQ(heard.size(), 2);
    // What the map held before differs by pass, four layers on the first and three on the second,
    // so only a non-empty list is asked for.
    EXPECT_TRUE(heard[0].startsWith("before:") && heard[0] != "before:") << heard[0].toStdString();
    EXPECT_EQ(heard[1], "after:C,scan,A");
  }

  // Nothing checked: the map is emptied and both events still come.
  Click("不选");
  heard.clear();
  Click("加载");
  EXPECT_EQ(mMap.Layers().Count(), 0);
  EXPECT_EQ(heard, QStringList({"before:C,scan,A", "after:"}));
}

TEST_F(Manager, ARebuildReloadsTheLayerListAndSetsTheSystemCoordinateSystem) {
  myMoNormal().LoadSysProjection();
  Legend legend;
  legend.setMapSource(&mMap);
  AddToMap("B");
  AddToMap("A");
  Open(&legend);
  // Both rows start checked because their layers are on the map, so inverting leaves none checked.
  Click("反选");
  Row(1).SetChecked(true);  // A alone
  Click("加载");
  EXPECT_EQ(LayerNames(mMap), QStringList({"A"}));
  EXPECT_EQ(legend.GetEntryName(0), QStringLiteral("A"));
  // An empty name at index 1 means that the legend has a single entry, so B has left it along with
  // the map.
  EXPECT_EQ(legend.GetEntryName(1), QString());
  EXPECT_EQ(myMoProjection().GetCoordinateSystemInfo(mMap.CoordinateSystem()),
            myMoProjection().GetCoordinateSystemInfo(mySysCoordinateSystem()));
}

TEST_F(Manager, ClosingKeepsTheListForTheNextOpening) {
  AddToMap("A");
  Open();
  ScriptedDialogs dialogs;
  dialogs.Open(QStringList{Shp("C"), mFolder + "scan.tif"});
  Click("导入外部数据");
  // The rows are now A, C, scan, the imports following the map's layer in the order chosen.
  Select(3);
  Click("上移");  // A, scan, C
  Click("返回");
  EXPECT_FALSE(mWindow->isVisible());
  // The file keeps only paths and their order, no check states. On the next opening a row is
  // checked only if its layer is on the map, which is why A comes back unchecked below.
  EXPECT_EQ(opener_test::ReadBytes(LayerOrderFile::FilePath(kModule)),
            (Shp("A") + "\r\n" + mFolder + "scan.tif\r\n" + Shp("C") + "\r\n").toUtf8());

  mMap.Layers().Clear();
  AddToMap("B");
  Open();
  // The file's entries (off the map now, so unchecked), then the map's B.
  EXPECT_EQ(Rows(mWindow->Entries()),
            QStringList({"A|面状|F/|0", "scan|影像|F/scan.tif|0", "C|点状|F/|0", "B|线状|F/|1"}));
}

TEST_F(Manager, MovingARowCarriesAllItsCellsKeyAndCheckAndTheSelection) {
  Open();
  ScriptedDialogs dialogs;
  dialogs.Open(QStringList{Shp("A"), Shp("B"), mFolder + "scan.tif", Shp("C")});
  Click("导入系统数据");
  // One unchecked row among checked ones makes the check state visible in the comparison: it has
  // to travel with scan and not stay at position 3.
  Row(3).SetChecked(false);
  const QStringList before = Cells();

  Select(3);
  Click("上移");
  QStringList expected = before;
  // Indexes 1 and 2 of the list are rows 2 and 3.
  expected.swapItemsAt(1, 2);
  EXPECT_EQ(Cells(), expected);
  EXPECT_EQ(mWindow->ListView1->SelectedItem().Index(), 2);
  Click("下移");
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(mWindow->ListView1->SelectedItem().Index(), 3);

  // The ends and no selection change nothing.
  Select(1);
  Click("上移");
  Select(4);
  Click("下移");
  mWindow->ListView1->SetSelectedItem(ctl::ListItem());
  Click("上移");
  Click("下移");
  EXPECT_EQ(Cells(), before);

  // The user's tick of a row selects it, so that 上移 moves that row.
  Select(1);
  // Row 1 is selected when the signal comes for row 4. Had the tick not moved the selection, 上移
  // would act on the first row and change nothing; instead C goes from 4 to 3.
  Q_EMIT mWindow->ListView1->ItemCheck(Row(4));
  Click("上移");
  EXPECT_EQ(Texts(), QStringList({"A", "B", "C", "scan"}));
}

TEST_F(Manager, ImportsListEveryOpenableChoiceChecked) {
  Open();
  ScriptedDialogs dialogs;
  QFile::copy(Shp("A"), mFolder + "D.SHP");
  // The .prj is not copied, so D has to be listed with the unknown system text. Its upper-case
  // extension must not keep it from opening.
  for (const char* ext : {".shx", ".dbf"}) QFile::copy(mFolder + "A" + ext, mFolder + "D" + ext);
  // Six choices give four rows: A twice, since duplicates are kept, then D and scan. The two files
  // that do not exist are left out without a message.
  dialogs.Open(QStringList{Shp("A"), Shp("A"), mFolder + "D.SHP", mFolder + "missing.tif",
                           mFolder + "scan.tif", Shp("gone")});
  Click("导入外部数据");
  const QString wgs = myMoProjection().GetCoordinateSystemInfo(
      mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84()));
  const QString a = "A|面状|" + mFolder + "|" + wgs + "|" + mFolder + "|1";
  EXPECT_EQ(Cells(), QStringList({a, a, "D|面状|" + mFolder + "|未知坐标系统|" + mFolder + "|1",
                                  "scan|影像|" + mFolder + "scan.tif|未知坐标系统|" + mFolder +
                                      "scan.tif|1"}));
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择打开文件的位置"));

  // A cancelled dialog changes nothing.
  dialogs.Cancel(ctl::DialogKind::Open);
  Click("导入系统数据");
  EXPECT_EQ(RowCount(), 4);
}

TEST_F(Manager, NewMakesAStandardLayerAndListsItAtTheEnd) {
  ASSERT_TRUE(OpenSystemDataBase(false));
  myMoNormal().LoadSysProjection();
  ASSERT_TRUE(myMoLayerStandard().DataBaseLink(myDbSystem().myConnectionString, false));
  // The new-layer window takes its folder from this global, so the layer is made in the test's own
  // folder. It is cleared again below because it outlives the test.
  mySystemFolder() = mFolder;
  AddToMap("A");
  Open();
  // Queued before the click because 新建 does not return until its modal window is closed; the timer
  // fires inside that window's event loop and fills it in.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<frmCreateLayer*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    const int i = form->Combo1->findText(QStringLiteral("林相图层-面"));
    form->Combo1->setCurrentIndex(i);
    form->Combo1_Click();
    form->Command4->click();
  });
  Click("新建");
  mySystemFolder().clear();
  const QString path = Shp("林相图层-面");
  ASSERT_TRUE(QFileInfo::exists(path));
  // The system cell of a new layer is empty, hence the two bars together, while imported rows
  // carry a text there.
  EXPECT_EQ(Cells().last(), "林相图层-面|面状|" + mFolder + "||" + mFolder + "|1");
  RecordsetPtr rs;
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer_b(QStringLiteral("林相图层"), QStringLiteral("面"),
                                                   rs, path));

  // Closing the new-layer window without creating lists nothing.
  QTimer::singleShot(0, [] {
    if (QWidget* form = QApplication::activeModalWidget()) form->close();
  });
  Click("新建");
  EXPECT_EQ(RowCount(), 2);
  myMoLayerStandard().BreakDataBaseLink();
  myDbSystem().CloseDataBase();
}

TEST_F(Manager, ExportCopiesTheCheckedFilesUnderTheirNames) {
  QTemporaryDir out;
  const QString target = out.path() + "/";
  // A file of the same name already stands in the target; the byte comparison below holds only if
  // the export replaces it.
  opener_test::WriteBytes(target + "scan.tif", "old");
  AddToMap("B");
  AddToMap("scan.tif");
  AddToMap("A");
  Open();
  Row(3).SetChecked(false);  // B stays home
  ScriptedDialogs dialogs;
  dialogs.Folder(target);
  Click("导出数据");
  for (const char* f : {"A.shp", "A.shx", "A.dbf", "A.prj", "scan.tif"})
    EXPECT_TRUE(QFileInfo::exists(target + f)) << f;
  EXPECT_EQ(opener_test::ReadBytes(target + "scan.tif"), opener_test::ReadBytes(mFolder + "scan.tif"));
  EXPECT_FALSE(QFileInfo::exists(target + "B.shp"));
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(mMap.Layers().Count(), 3);

  // A copy that cannot be made is named; nothing checked asks for no folder.
  QTemporaryDir out2;
  const QString blocked = out2.path() + "/";
  ASSERT_TRUE(QDir().mkpath(blocked + "A.shp"));  // a folder where the file should go
  // With scan and B unchecked only A is exported, so the message has to name exactly one file, by
  // its source path.
  Row(2).SetChecked(false);
  {
    ScriptedResponder answers;
    dialogs.Folder(blocked);
    answers.Msg(vb::vbOK, "以下数据导出失败：\n" + Shp("A"));
    Click("导出数据");
  }
  mWindow->CheckNone();
  Click("导出数据");
}

TEST_F(Manager, RemovingRowsAsksFirstAndTouchesNoFile) {
  for (const char* name : {"A", "B", "C"}) AddToMap(name);
  AddToMap("scan.tif");
  Open();
  ScriptedDialogs dialogs;
  dialogs.Open(Shp("A"));
  Click("导入外部数据");  // C, B, A, scan from the map, then A again
  ASSERT_EQ(Texts(), QStringList({"scan", "C", "B", "A", "A"}));
  // Checks scan, C and the first A. Rows move up as others go, so removal has to allow for
  // shifting indexes, and it goes by row, not by path: the second A stays although it names the
  // same file.
  CheckOnly({1, 2, 4});
  ScriptedResponder answers;
  answers.Msg(vb::vbNo, "确定要删除选择的数据连接吗？").Msg(vb::vbYes, "确定要删除选择的数据连接吗？");
  Click("删除连接");
  EXPECT_EQ(RowCount(), 5);
  Click("删除连接");
  EXPECT_EQ(Texts(), QStringList({"B", "A"}));
  EXPECT_TRUE(QFileInfo::exists(Shp("C")));
  // The list and the map are separate until the next load: removed rows leave all four layers on
  // the map.
  EXPECT_EQ(mMap.Layers().Count(), 4);

  answers.Msg(vb::vbNo, "确定要清空列表吗？").Msg(vb::vbYes, "确定要清空列表吗？");
  Click("清空列表");
  EXPECT_EQ(RowCount(), 2);
  Click("清空列表");
  EXPECT_EQ(RowCount(), 0);
  mWindow->CheckAll();
  Click("删除连接");  // nothing checked: no question
}

TEST_F(Manager, TheHolderOpensOneWindowThatGoesWhenClosed) {
  AddToMap("A");
  QWidget owner;
  int after = 0;
  QObject::connect(&mHolder, &MoOpenLayer::AfterAddLayer, [&] { ++after; });
  mHolder.Show(&mMap, &owner, kModule);
  frmOpenLayer& w = frmOpenLayer::Instance(&owner);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.ListView1->ListItems().Count(), 1);
  // Called directly, without the bar; the count shows that the window opened by Show() reports to
  // this holder.
  w.LoadLayers(true);
  EXPECT_EQ(after, 1);
  QPointer<frmOpenLayer> gone(&w);
  w.close();
  // The closed window is deleted through a posted event, and no event loop runs here to deliver
  // it, so it is flushed by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(QFileInfo::exists(LayerOrderFile::FilePath(kModule)));
}

}  // namespace
