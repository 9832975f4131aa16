// The layer picker over a shapefile folder: the list in the remembered order
// with type and coordinate-system cells, ticks of tables already on the map,
// adding the ticked tables in list order, moving rows, and the order file
// written when the window closes. Also the opener's way to the picker.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "coords/MoProjection.h"
#include "foundation/VBFile.h"
#include "map/core/MoOpenShp.h"
#include "map/core/frmSelectLayer.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Ansi.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using namespace opener_test;

namespace {

class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    MakeShapefile(mFolder, "A", mo::moShapeTypePolygon);
    MakeShapefile(mFolder, "B", mo::moShapeTypeLine, 20, 0);
    MakeShapefile(mFolder, "C", mo::moShapeTypePoint, 40, 0);
    ASSERT_TRUE(myMoProjection().WriteCoordinateSystemFile(
        mFolder + "A.shp", mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84())));
    QString f = mFolder;
    ASSERT_TRUE(mOpen.OpenDataBase(f, false));
  }
  QString OrderFile() const { return mFolder + frmSelectLayer::OrderFileName(); }

  // A picker over the folder, shown (which fills it).
  std::unique_ptr<frmSelectLayer> Open() {
    auto w = std::make_unique<frmSelectLayer>();
    w->TypeKey = 1;
    w->MoOpenShp1 = &mOpen;
    w->Map1 = &mMap;
    w->show();
    return w;
  }
  static QStringList Column(const frmSelectLayer& w, int column) {
    QStringList out;
    for (int i = 1; i <= w.ListView1->ListItems().Count(); ++i)
      out << w.ListView1->CellText(i, column);
    return out;
  }
  static QList<bool> Ticks(const frmSelectLayer& w) {
    QList<bool> out;
    for (int i = 1; i <= w.ListView1->ListItems().Count(); ++i)
      out << w.ListView1->ListItems().Item(i).Checked();
    return out;
  }
  static void Tick(frmSelectLayer& w, int row, bool on = true) {
    w.ListView1->ListItems().Item(row).SetChecked(on);
  }
  static void Select(frmSelectLayer& w, int row) {
    w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(row));
  }

  QTemporaryDir mDir;
  QString mFolder;
  MoOpenShp mOpen;
  mo::Map mMap;
};

TEST_F(Picker, RemembersTheOrderOfTheFileThenListsTheRestInFolderOrder) {
  ASSERT_TRUE(myVBFile().OutputText(OrderFile(), {"C", "X", "A", "a"}));
  auto w = Open();
  EXPECT_EQ(Column(*w, 0), QStringList({"C", "A", "B"}));
  EXPECT_EQ(Column(*w, 1), QStringList({"点状", "面状", "线状"}));
  EXPECT_EQ(Column(*w, 2), QStringList({"未知坐标系统",
                                        myMoProjection().GetCoordinateSystemInfo(
                                            mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84())),
                                        "未知坐标系统"}));
  EXPECT_EQ(w->windowTitle(), "选择图层");
}

// Whatever the order file holds, every table of the folder is listed once:
// the names the file knows first, then the rest in folder order.
TEST_F(Picker, AnyOrderFileListsEveryTableOnce) {
  const struct {
    const char* what;
    QByteArray bytes;
    QStringList rows;
  } cases[] = {
      {"lines ended by LF alone", "C\nA\n", {"C", "A", "B"}},
      {"no line end after the last", "B\r\nC", {"B", "C", "A"}},
      {"blank, repeated, wrong-case and undecodable lines",
       "\r\n  \r\n\xff\xfe\x80\r\nB\r\nB\r\nc\r\n\r\n", {"B", "A", "C"}},
      {"a name with blanks around it is another name", " C\r\nC \r\n", {"A", "B", "C"}},
      {"an empty file", "", {"A", "B", "C"}},
      {"binary rubbish", QByteArray("\x00\x01\x02\r\x00", 5), {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(OrderFile(), c.bytes);
    auto w = Open();
    EXPECT_EQ(Column(*w, 0), c.rows);
  }
  // Not a file at all: the folder's order, and closing reports nothing.
  ASSERT_TRUE(QFile::remove(OrderFile()));
  ASSERT_TRUE(QDir().mkdir(OrderFile()));
  auto w = Open();
  EXPECT_EQ(Column(*w, 0), QStringList({"A", "B", "C"}));
  w->close();
  EXPECT_TRUE(QFileInfo(OrderFile()).isDir());
}

// The file is in the ANSI code page (GBK) with CR LF, as the Windows
// installations write it, and one copied from Windows in another letter
// case is the folder's order file.
TEST_F(Picker, TheOrderFileIsGbkAndFoundInAnyLetterCase) {
  MakeShapefile(mFolder, "林班", mo::moShapeTypePolygon, 60, 0);
  const QString copied = mFolder + "tabelorder.txt";
  WriteBytes(copied, vb::ansi::Encode("林班\r\nB\r\n"));
  {
    auto w = Open();
    EXPECT_EQ(Column(*w, 0), QStringList({"林班", "B", "A", "C"}));
    Select(*w, 3);
    w->Command3->click();  // 林班 A B C
    w->Command2->click();
  }
  EXPECT_EQ(ReadBytes(copied), vb::ansi::Encode("林班\r\nA\r\nB\r\nC\r\n"));
  EXPECT_FALSE(QFileInfo::exists(OrderFile())) << "no second order file";
}

TEST_F(Picker, ATableThatDoesNotOpenIsListedWithEmptyCellsAndAddsNothing) {
  {
    QFile bad(mFolder + "D.shp");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a shapefile");
  }
  // The opener says why, once as the table is listed and once as it is added.
  testing_support::ScriptedResponder boxes;
  boxes.Msg(vb::vbOK).Msg(vb::vbOK);
  auto w = Open();
  EXPECT_EQ(Column(*w, 0), QStringList({"A", "B", "C", "D"}));
  EXPECT_EQ(w->ListView1->CellText(4, 1), "");
  EXPECT_EQ(w->ListView1->CellText(4, 2), "");
  Tick(*w, 4);
  w->Command1->click();
  EXPECT_EQ(mMap.Layers().Count(), 0);
  for (const auto& box : boxes.Prompts()) EXPECT_TRUE(box.prompt.contains("D.shp"));
}

TEST_F(Picker, TablesOfThisFolderAlreadyOnTheMapOpenTicked) {
  mOpen.AddToMap1(mMap, "B", false);
  // The same name from another folder is another table.
  QTemporaryDir other;
  MakeShapefile(other.path(), "C", mo::moShapeTypePoint);
  MoOpenShp elsewhere;
  ASSERT_TRUE(elsewhere.AddToMap2(mMap, other.path() + "/C.shp", false, true).has_value());

  auto w = Open();
  EXPECT_EQ(Ticks(*w), QList<bool>({false, true, false}));
  // Adding it again gives a second layer of the same table.
  w->Command1->click();
  EXPECT_EQ(LayerNames(mMap), QStringList({"B", "C", "B"}));
  EXPECT_TRUE(w->isVisible()) << "the window stays open";
}

TEST_F(Picker, AddingPutsTheTickedTablesOnTheMapInListOrder) {
  mOpen.AddToMap1(mMap, "B", false);
  auto w = Open();
  Tick(*w, 1);
  Tick(*w, 2, false);
  Tick(*w, 3);
  w->Check1->setChecked(true);  // the map is emptied first
  w->Command1->click();
  EXPECT_EQ(LayerNames(mMap), QStringList({"A", "C"}));
  EXPECT_EQ(mMap.Layers().Item(0).Tag(), mFolder);

  // Emptied first and nothing ticked: no layers at all.
  w->Command6->click();
  w->Command1->click();
  EXPECT_EQ(mMap.Layers().Count(), 0);
}

TEST_F(Picker, TickButtonsTickClearAndInvertEveryRowAndATickSelectsItsRow) {
  auto w = Open();
  Tick(*w, 2);
  w->Command7->click();
  EXPECT_EQ(Ticks(*w), QList<bool>({true, false, true}));
  w->Command5->click();
  EXPECT_EQ(Ticks(*w), QList<bool>({true, true, true}));
  w->Command6->click();
  EXPECT_EQ(Ticks(*w), QList<bool>({false, false, false}));

  // The user's tick of a row also selects it.
  const ctl::ListItem row = w->ListView1->ListItems().Item(2);
  row.SetChecked(true);
  Q_EMIT w->ListView1->ItemCheck(row);
  EXPECT_EQ(w->ListView1->SelectedItem(), row);
}

TEST_F(Picker, MovingARowSwapsItWithItsNeighbourAndTheSelectionFollows) {
  auto w = Open();
  Tick(*w, 1);
  const QStringList types = Column(*w, 1);

  // Nothing selected, the first row up, the last row down: no change.
  w->Command3->click();
  Select(*w, 1);
  w->Command3->click();
  Select(*w, 3);
  w->Command4->click();
  EXPECT_EQ(Column(*w, 0), QStringList({"A", "B", "C"}));
  EXPECT_EQ(w->ListView1->SelectedItem().Index(), 3);

  Select(*w, 1);
  w->Command4->click();
  EXPECT_EQ(Column(*w, 0), QStringList({"B", "A", "C"}));
  EXPECT_EQ(Column(*w, 1), QStringList({types[1], types[0], types[2]}));
  EXPECT_EQ(Ticks(*w), QList<bool>({false, true, false}));
  EXPECT_EQ(w->ListView1->SelectedItem().Text(), "A");
  w->Command4->click();
  w->Command3->click();
  w->Command3->click();
  EXPECT_EQ(Column(*w, 0), QStringList({"A", "B", "C"}));
  EXPECT_EQ(w->ListView1->SelectedItem().Index(), 1);
}

TEST_F(Picker, ClosingWritesTheListOrderForTheNextOpening) {
  {
    auto w = Open();
    Select(*w, 3);
    w->Command3->click();  // A C B
    w->Command2->click();  // 返回
    EXPECT_FALSE(w->isVisible());
  }
  EXPECT_EQ(myVBFile().InputText(OrderFile()), QStringList({"A", "C", "B"}));
  MakeShapefile(mFolder, "0new", mo::moShapeTypePoint);
  auto w = Open();
  EXPECT_EQ(Column(*w, 0), QStringList({"A", "C", "B", "0new"}));
}

TEST_F(Picker, ClosingWithAnEmptyListLeavesTheOrderFileAsItWas) {
  QTemporaryDir empty;
  const QString folder = empty.path() + "/";
  ASSERT_TRUE(myVBFile().OutputText(folder + frmSelectLayer::OrderFileName(), {"gone"}));
  QString f = folder;
  ASSERT_TRUE(mOpen.OpenDataBase(f, true));
  auto w = Open();
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  w->close();
  EXPECT_EQ(myVBFile().InputText(folder + frmSelectLayer::OrderFileName()), QStringList({"gone"}));
}

// The opener shows the picker modally over the folder used last; without a
// folder that connects it lets the user pick one first.
TEST_F(Picker, TheOpenerShowsThePickerOverItsFolder) {
  struct Seen {
    int typeKey = -1;
    QStringList rows;
  } seen;
  auto answer = [&seen] {
    auto* w = qobject_cast<frmSelectLayer*>(QApplication::activeModalWidget());
    if (!w) return;
    seen.typeKey = w->TypeKey;
    for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i)
      seen.rows << w->ListView1->CellText(i, 0);
    w->ListView1->ListItems().Item(3).SetChecked(true);
    w->Command1->click();
    w->close();
  };
  QTimer::singleShot(0, answer);
  mOpen.SelectLayer(mMap, false);
  EXPECT_EQ(seen.typeKey, 1);
  EXPECT_EQ(seen.rows, QStringList({"A", "B", "C"}));
  EXPECT_EQ(LayerNames(mMap), QStringList({"C"}));

  // No folder yet: the folder dialog comes first, then the picker.
  MoOpenShp fresh;
  fresh.SelectLayer(mMap, false);  // nothing happens without isDataLink
  testing_support::ScriptedDialogs dialogs;
  dialogs.Folder(mDir.path());
  seen = Seen();
  QTimer::singleShot(0, answer);
  fresh.SelectLayer(mMap, true);
  EXPECT_EQ(seen.rows, QStringList({"A", "B", "C"}));
  EXPECT_EQ(fresh.FolderPath(), mFolder);
}

}  // namespace
