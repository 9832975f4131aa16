// Query by attributes: MoSelect showing its window modeless or modal, the
// condition rows (adding, removing, the rule of a complete row), the
// expression they build, the query with its count and totals drawn over the
// map, 清除, the SQL mode, saving what an expression finds, and the style of
// the result.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include <QSet>
#include <gdal.h>
#include <ogr_api.h>

#include "map/display/frmSetMOSymbol.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Screen.h"
#include "query/MoSelect.h"
#include "query/frmSelectMap.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/query/GdalArea.h"
#include "tests/support/MoTables.h"
#include "tests/support/ScriptedDialogs.h"

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

using testing_support::ScriptedDialogs;

// Units are metres, so box sides multiply directly into square metres. MakePatches writes this
// text beside the shapefile.
const char kPrj[] =
    "PROJCS[\"CGCS2000_3_Degree_GK_Zone_38\",GEOGCS[\"GCS_China_Geodetic_Coordinate_System_"
    "2000\",DATUM[\"D_China_2000\",SPHEROID[\"CGCS2000\",6378137.0,298.257222101]],PRIMEM["
    "\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Gauss_Kruger\"],"
    "PARAMETER[\"False_Easting\",38500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER["
    "\"Central_Meridian\",114.0],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_"
    "Origin\",0.0],UNIT[\"Meter\",1.0]]";

// Corners run clockwise from the lower left, the direction of a shapefile's outer ring, and the
// first is not repeated. Box(50, 0, 20, 50) gives (50,0), (50,50), (70,50), (70,0).
mo::Polygon Box(double x, double y, double w, double h) {
  using mo::Point;
  return mo::Polygon(
      mo::Points{Point(x, y), Point(x, y + h), Point(x + w, y + h), Point(x + w, y)});
}

// 图斑: three patches of 1000, 1000 and 900 square metres with a .prj.
//   图斑编号  面积  地类    box
//   A15       12    林地    (0,0) 40×25
//   A16       15    林地    (50,0) 20×50
//   B20       8     ""      (100,0) 30×30
void MakePatches(const QString& folder) {
  mo::DataConnection c;
  // The folder must end in a slash, because the .prj path below is made by plain appending.
  c.SetDatabase(folder);
  ASSERT_TRUE(c.Connect());
  const auto ds = c.AddGeoDataset(QStringLiteral("图斑"), mo::moShapeTypePolygon,
                                  TableOf({{"图斑编号", mo::moString, 10},
                                           {"面积", mo::moDouble, 12, 2},
                                           {"地类", mo::moString, 10}}));
  ASSERT_NE(ds, nullptr);
  const auto rs = ds->Records();
  struct Row {
    const char* id;
    double area;
    const char* kind;
    mo::Polygon shape;
  };
  const Row rows[] = {{"A15", 12, "林地", Box(0, 0, 40, 25)},
                      {"A16", 15, "林地", Box(50, 0, 20, 50)},
                      {"B20", 8, "", Box(100, 0, 30, 30)}};
  // Each record is opened by AddNew, filled, then written by Update. StopEditing ends the session
  // before the file is used as a layer.
  for (const Row& r : rows) {
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(r.shape)));
    rs->Fields("图斑编号").SetValue(QString::fromUtf8(r.id));
    rs->Fields("面积").SetValue(r.area);
    rs->Fields("地类").SetValue(QString::fromUtf8(r.kind));
    ASSERT_TRUE(rs->Update());
  }
  ASSERT_TRUE(rs->StopEditing());
  QFile prj(folder + QStringLiteral("图斑.prj"));
  ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
  prj.write(kPrj);
}

// Sends a press without a release. sendEvent is synchronous, so when the press opens a modal
// dialog this returns only after that dialog has closed.
void Click(QWidget* w) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// Chooses an item as the user does.
void Choose(QComboBox* list, const QString& text) {
  const int i = list->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  // Setting the index from code does not emit activated, which Qt keeps for choices by the user.
  // Handlers on that signal would not run without the emit that follows.
  list->setCurrentIndex(i);
  Q_EMIT list->activated(i);
}

QStringList Items(const QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
  return out;
}


// The fixture shows the query window over a map of three layers, one per shape type. Tests pick a
// layer with Start or Choose, add rows with AddRow, run the query with Command1, then read the
// title, the totals, the recordsets or the map's pixels.
class QueryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    MakePatches(mFolder);
    // The line and the point lie at x 200 and 300, clear of the patches, which end at x 130.
    opener_test::MakeShapefile(mFolder, QStringLiteral("线"), mo::moShapeTypeLine, 200, 0);
    opener_test::MakeShapefile(mFolder, QStringLiteral("点"), mo::moShapeTypePoint, 300, 0);
    mMap = opener_test::ShownMap();
    // Each goes on top: 点 0, 线 1, 图斑 2.
    for (const char* name : {"图斑", "线", "点"})
      ASSERT_TRUE(mMap->Layers().Add(opener_test::LayerOf(mFolder, QString::fromUtf8(name))));
    mMap->SetExtent(mMap->FullExtent());
    mOwner.resize(100, 100);
    connect();
    mSelect->Show(mMap.get(), &mOwner);
    w = mSelect->QueryWindow();
  }
  // The signal passes the layer index by reference. The handler records it and leaves it
  // unchanged.
  void connect() {
    QObject::connect(mSelect.get(), &MoSelect::EnterSelect, [this](int& index) {
      mEntered << index;
    });
  }

  // A fresh showing with the layer chosen.
  void Start(const QString& layer) {
    // Showing again drops the rows and the layer choice of the previous case, so looped cases do
    // not build on each other.
    mSelect->Show(mMap.get(), &mOwner);
    Choose(w->comLayName, layer);
  }
  // Adds a row through 添加条件 and fills it; relation "" keeps the one chosen.
  void AddRow(const QString& field, const QString& op, const QString& value,
              const QString& relation = QString()) {
    // Rows count from 0, so the old count is the new row's index. The field must be chosen before
    // the operator, because that choice fills the operator list. Leave the relation empty for row
    // 0, which has no Combo4. A failed ASSERT leaves only this helper; a caller that must stop too
    // wraps the call in ASSERT_NO_FATAL_FAILURE.
    const int k = w->ConditionCount();
    w->Command2->click();
    ASSERT_EQ(w->ConditionCount(), k + 1) << "添加条件 refused the row before " << k;
    Choose(w->Combo1[k], field);
    Choose(w->Combo2[k], op);
    w->Combo3[k]->setEditText(value);
    if (!relation.isEmpty()) Choose(w->Combo4[k], relation);
  }
  QColor PixelAt(double x, double y) {
    double tx = 0, ty = 0;
    mMap->FromMapPoint(mo::Point(x, y), &tx, &ty);
    // Reads the map's own layer image rather than a grab of the widget, so the result's drawing
    // must be part of that image to be seen here.
    const QImage image = mMap->LayersImage();
    return image.pixelColor(qRound(tx / vb::Screen::TwipsPerPixelX()),
                            qRound(ty / vb::Screen::TwipsPerPixelY()));
  }

  // Members are destroyed in reverse order: mSelect before the owner and the map it was shown
  // with, and the folder after the map that has its files open.
  QTemporaryDir mDir;
  QString mFolder;
  std::unique_ptr<mo::Map> mMap;
  QWidget mOwner;
  std::unique_ptr<MoSelect> mSelect = std::make_unique<MoSelect>();
  frmSelectMap* w = nullptr;
  QList<int> mEntered;
};

TEST_F(QueryWindow, ShowListsTheLayersAndPreparesTheWindowAfresh) {
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->parentWidget(), &mOwner);
  EXPECT_TRUE(w->isDraw);
  EXPECT_EQ(w->MoSelect1, mSelect.get());
  EXPECT_EQ(Items(w->comLayName), (QStringList{"点", "线", "图斑"}));
  EXPECT_EQ(w->comLayName->currentIndex(), -1);
  EXPECT_EQ(w->windowTitle(), "查询图形");
  EXPECT_EQ(w->Label5->text(), "结果:");

  Choose(w->comLayName, "图斑");
  AddRow("面积", "大于", "10");
  // Leaves a layer, a row and a text behind, so that the next Show has something to clear.
  w->Text1->setPlainText("x");
  mSelect->Hide();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->isDraw);

  mSelect->Show(mMap.get(), &mOwner);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isDraw);
  EXPECT_EQ(w->comLayName->currentIndex(), -1);
  EXPECT_EQ(w->ConditionCount(), 0);
  // isVisibleTo asks whether the control itself is hidden within w, whatever the state of w.
  EXPECT_FALSE(w->Combo1[0]->isVisibleTo(w));
  EXPECT_EQ(w->Combo1[0]->currentIndex(), -1);
  EXPECT_TRUE(w->Text1->toPlainText().isEmpty());
}

TEST(MoSelectShow, AMapWithoutLayersShowsNothing) {
  MoSelect select;
  // Neither call may record the map: ShownMap stays null after an empty map and after a null one.
  // The window object exists even so, merely hidden.
  QWidget owner;
  mo::Map empty;
  select.Show(&empty, &owner);
  select.Show(nullptr, &owner);
  EXPECT_FALSE(select.QueryWindow()->isVisible());
  EXPECT_EQ(select.ShownMap(), nullptr);
}

TEST_F(QueryWindow, WithoutAnOwnerTheWindowIsModalUntil返回) {
  // SetUp has already shown the window modeless, so it is hidden before being shown the other way.
  mSelect->Hide();
  bool seen = false, modal = false, visible = false;
  QObject guard;
  // Show blocks in its own event loop when there is no owner, so the checks are queued beforehand
  // and run inside that loop. The guard is the timers' context object: once it is destroyed at the
  // end of the test, a pending timer no longer calls a lambda that refers to dead locals.
  QTimer::singleShot(0, &guard, [&] {
    seen = true;
    visible = w->isVisible();
    modal = w->isModal() && w->windowModality() != Qt::NonModal;
    w->Command5->click();
  });
  // Never hang the run should the window stay open.
  QTimer::singleShot(5000, &guard, [&] { w->hide(); });
  mSelect->Show(mMap.get(), nullptr);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->isDraw);
}

TEST_F(QueryWindow, ChoosingAFieldGivesItsOperatorsQuoteAndEveryValue) {
  Choose(w->comLayName, "图斑");
  EXPECT_EQ(w->LayerKind(), "面");
  // The last of the ten rows is still hidden here, yet its field list is filled: choosing a layer
  // fills the lists of unused rows too.
  EXPECT_EQ(Items(w->Combo1[9]), (QStringList{"图斑编号", "面积", "地类"}));
  w->Command2->click();

  Choose(w->Combo1[0], "地类");
  EXPECT_EQ(Items(w->Combo2[0]), (QStringList{"等于", "不等于", "包含", "不包含"}));
  EXPECT_EQ(w->Combo2[0]->currentText(), "等于");
  EXPECT_EQ(w->RowQuote(0), "'");
  // Record order, repeats and blanks kept, nothing chosen.
  EXPECT_EQ(Items(w->Combo3[0]), (QStringList{"林地", "林地", ""}));
  EXPECT_TRUE(w->Combo3[0]->currentText().isEmpty());

  Choose(w->Combo1[0], "面积");
  // The field type decides the list: a number has the four order comparisons, a text has the two
  // substring tests instead, and both have equal and not equal. Choosing another field replaces
  // the operators, the quote and the values together.
  EXPECT_EQ(Items(w->Combo2[0]),
            (QStringList{"等于", "不等于", "大于", "大于等于", "小于", "小于等于"}));
  EXPECT_EQ(w->RowQuote(0), "");
  EXPECT_EQ(Items(w->Combo3[0]), (QStringList{"12", "15", "8"}));

  // A hidden layer leaves the field lists as they were.
  mMap->Layers().Item(1).SetVisible(false);
  Choose(w->comLayName, "线");
  EXPECT_EQ(Items(w->Combo1[3]), (QStringList{"图斑编号", "面积", "地类"}));
  EXPECT_EQ(w->LayerKind(), "面");
}

TEST_F(QueryWindow, TheRowsBuildTheExpressionThatTheQueryRuns) {
  struct Row {
    const char *field, *op, *value, *relation;
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    const char* expression;
    int found;
  };
  // The counts follow from the areas 12, 15 and 8. 面积>10 finds A15 and A16, the blank 地类 is B20
  // alone, and -1.5e1 is -15, below all three. The value "0 or …" shows why quoting matters: bare,
  // 面积>0 would find three patches, while as one literal it finds none.
  const Case cases[] = {
      {"包含 wraps the value in % inside quotes", {{"图斑编号", "包含", "15", ""}},
       "图斑编号 Like '%15%'", 1},
      {"不包含", {{"图斑编号", "不包含", "15", ""}}, "图斑编号 Not Like '%15%'", 2},
      {"a number is bare", {{"面积", "大于", "10", ""}}, "面积>10", 2},
      {"a text field may be compared with nothing", {{"地类", "等于", "", ""}}, "地类=''", 1},
      {"或 joins without parentheses",
       {{"图斑编号", "包含", "15", ""}, {"面积", "大于等于", "15", "或"}},
       "图斑编号 Like '%15%' or 面积>=15", 2},
      {"与",
       {{"面积", "小于", "20", ""}, {"图斑编号", "不等于", "B20", "与"}},
       "面积<20 and 图斑编号<>'B20'", 2},
      {"a quote in a text value is doubled", {{"图斑编号", "等于", "B'20", ""}},
       "图斑编号='B''20'", 0},
      {"also inside 包含", {{"图斑编号", "包含", "'", ""}, {"面积", "大于", "10", "或"}},
       "图斑编号 Like '%''%' or 面积>10", 2},
      {"a number field's value that is no number stays one literal",
       {{"面积", "大于", "0 or 图斑编号='A15'", ""}}, "面积>'0 or 图斑编号=''A15'''", 0},
      {"a negative number is bare", {{"面积", "大于", "-1.5e1", ""}}, "面积>-1.5e1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start("图斑");
    for (const Row& r : c.rows) AddRow(r.field, r.op, r.value, r.relation);
    w->Command1->click();
    // Complete rows survive the query; a lower count would mean that the last one had been dropped
    // as incomplete.
    EXPECT_EQ(w->ConditionCount(), int(c.rows.size()));
    EXPECT_EQ(w->Text1->toPlainText(), QString::fromUtf8(c.expression));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("查询图形[%1个对象]").arg(c.found));
  }
}

TEST_F(QueryWindow, ItOpensShowingThreeWholeConditionRowsAndTheirTexts) {
  Choose(w->comLayName, "图斑");
  for (int k = 0; k < 3; ++k) AddRow("面积", "大于等于", "1");
  // Three rows (n·1300 − 300 twips) fit the frame without scrolling.
  EXPECT_EQ(w->VScroll1->maximum(), 0);
  // A list shows a patch layer's longer names and values whole.
  const QFontMetrics fm(w->Combo1[0]->font());
  // The extra 30 pixels leave room beside the text for the list's arrow and frame.
  EXPECT_GE(w->Combo1[0]->width(), fm.horizontalAdvance(QStringLiteral("林地使用权权利人")) + 30);
  EXPECT_GE(w->Combo3[0]->width(), fm.horizontalAdvance(QStringLiteral("990101021000057")) + 30);
  EXPECT_LE(w->Combo1[0]->geometry().right(), w->Picture1->width());
}

TEST_F(QueryWindow, AddingAndRemovingRowsKeepsToTenAndLaysThemOut) {
  Choose(w->comLayName, "图斑");
  // A number field needs a value before another row may follow.
  AddRow("面积", "大于", "");
  // Refused, because row 0 has a field and an operator but no value. Filling it in below lets the
  // loop add the other nine.
  w->Command2->click();
  EXPECT_EQ(w->ConditionCount(), 1);
  w->Combo3[0]->setEditText("1");
  for (int k = 1; k < 10; ++k) AddRow("面积", "大于", "1");
  EXPECT_EQ(w->ConditionCount(), 10);
  EXPECT_TRUE(w->Combo4[9]->isVisibleTo(w));
  // The first row has nothing before it to be joined to, so it has no relation list. Code that
  // walks the rows must start Combo4 at 1.
  EXPECT_EQ(w->Combo4[0], nullptr);
  EXPECT_EQ(w->PanelHeightTwips(), 10 * 1300 - 300);
  // The scroll range is what the frame cannot show: ten rows take 12700 twips, less the frame's
  // height. It is 0 as soon as the panel fits.
  EXPECT_EQ(w->VScroll1->maximum(), 10 * 1300 - 300 - frmSelectMap::kFrameHeightTwips);

  w->VScroll1->setValue(3000);
  // Scrolling moves the panel up by the bar's value turned from twips into pixels: at 15 twips a
  // pixel, 3000 gives y = -200.
  EXPECT_EQ(w->Picture1->y(), -PxY(3000));
  w->Command2->click();  // full: no row, laid out again
  EXPECT_EQ(w->ConditionCount(), 10);
  EXPECT_EQ(w->VScroll1->value(), 0);
  EXPECT_EQ(w->Picture1->y(), 0);

  for (int k = 0; k < 9; ++k) w->Command6->click();
  EXPECT_EQ(w->ConditionCount(), 1);
  EXPECT_FALSE(w->Combo1[1]->isVisibleTo(w));
  // A removed row is emptied as well as hidden, so that it comes back blank when added again.
  EXPECT_EQ(w->Combo1[1]->currentIndex(), -1);
  EXPECT_EQ(w->Combo2[1]->currentIndex(), -1);
  EXPECT_TRUE(w->Combo3[1]->currentText().isEmpty());
  EXPECT_EQ(w->VScroll1->maximum(), 0);  // 1000 twips fit the frame

  w->Command6->click();
  w->Command6->click();  // none left: removes none
  EXPECT_EQ(w->ConditionCount(), 0);
  // With no rows the height is 0, not the -300 that n·1300 − 300 would give.
  EXPECT_EQ(w->PanelHeightTwips(), 0);
  EXPECT_FALSE(w->Combo1[0]->isVisibleTo(w));
}

TEST_F(QueryWindow, TheQueryDropsOnlyAnIncompleteLastRow) {
  Start("图斑");
  AddRow("面积", "大于", "");
  // Outside SQL mode the query rebuilds the text from the rows, so this must be gone afterwards.
  w->Text1->setPlainText("junk");
  w->Command1->click();
  EXPECT_EQ(w->ConditionCount(), 0);
  EXPECT_TRUE(w->Text1->toPlainText().isEmpty());
  EXPECT_EQ(w->windowTitle(), "查询图形[3个对象]");  // the empty expression finds all

  // Row 0 emptied after row 1 was added: only row 1 goes; row 0's
  // expression is then refused by the search, which draws nothing.
  Start("图斑");
  AddRow("面积", "大于", "1");
  AddRow("面积", "大于", "");
  // Emptied after the check that guards adding, which looks at a row only when the next one is
  // asked for.
  w->Combo3[0]->setEditText("");
  w->Command1->click();
  EXPECT_EQ(w->ConditionCount(), 1);
  EXPECT_EQ(w->Text1->toPlainText(), "面积>");
  EXPECT_EQ(w->Label5->text(), frmSelectMap::BadExpressionText());
  // A refused expression leaves both recordsets null, so users of MoSelect have to test them
  // before reading.
  EXPECT_EQ(mSelect->FoundRecords, nullptr);
  EXPECT_EQ(mSelect->ResultRecordset, nullptr);
}

TEST_F(QueryWindow, AQueryCountsTotalsCentresAndRaisesEnterSelect) {
  struct Case {
    const char* layer;
    const char* condition;  // a 面积 大于 value, or none
    int index, found, symbolType;
    const char* totals;
  };
  // One 亩 is 10000/15 square metres, so the 2000 of A15 and A16 are 3.00 亩. The line's 14.14 is
  // 10·√2. Points have no total, so their label stays empty.
  const Case cases[] = {
      {"图斑", "10", 2, 2, mo::moFillSymbol, "总面积:3.00亩,2000.00平方米"},
      {"线", nullptr, 1, 1, mo::moLineSymbol, "总长度:14.14米"},
      {"点", nullptr, 0, 1, mo::moPointSymbol, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    // Emptied for each case, so that the comparison below also proves that one query raises
    // EnterSelect exactly once.
    mEntered.clear();
    Start(QString::fromUtf8(c.layer));
    if (c.condition) AddRow("面积", "大于", c.condition);
    w->Command1->click();
    opener_test::Settle();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("查询图形[%1个对象]").arg(c.found));
    EXPECT_EQ(w->Label5->text(), QString::fromUtf8(c.totals));
    EXPECT_EQ(w->ResultSymbol().SymbolType(), c.symbolType);
    EXPECT_EQ(mEntered, QList<int>{c.index});
    ASSERT_NE(mSelect->ResultRecordset, nullptr);
    EXPECT_EQ(mSelect->ResultRecordset->Count(), c.found);
    ASSERT_NE(mSelect->FoundRecords, nullptr);
    EXPECT_EQ(mSelect->FoundRecords->Count(), c.found);
  }
  // The polygon query zoomed to its two patches: twice their box.
  Start("图斑");
  AddRow("面积", "大于", "10");
  w->Command1->click();
  opener_test::Settle();
  const mo::Rectangle e = mMap->Extent();
  // A15 and A16 together span x 0 to 70, so the centre is 35 and twice the width is 140, from -35
  // to 105. The map may widen the view to fit its shape, hence a lower bound for the width and a
  // separate limit for the right edge.
  EXPECT_NEAR(e.Center().X(), 35, 1e-6);
  EXPECT_GE(e.Width(), 140 - 1e-6);
  EXPECT_LT(e.Right(), 130);  // B20's far side is out of view
}

TEST_F(QueryWindow, TheResultIsDrawnWhileShownAnd清除TakesItAway) {
  w->ResultSymbol().SetSymbolType(mo::moFillSymbol);
  // A solid fill gives one exact colour throughout the patch, so a single pixel can stand for it.
  w->ResultSymbol().SetStyle(mo::moSolidFill);
  w->ResultSymbol().SetColor(0x123456);
  const QColor mark = mo::ToQColor(0x123456);
  Start("图斑");
  AddRow("图斑编号", "等于", "A15");
  w->Command1->click();
  mMap->SetExtent(mMap->FullExtent());  // A16 in view again
  mMap->Refresh();
  // The two probes are the centres of the boxes: (20, 12.5) for A15 and (60, 25) for A16.
  EXPECT_EQ(PixelAt(20, 12.5), mark);
  EXPECT_NE(PixelAt(60, 25), mark);  // A16 is not found

  w->Command3->click();
  EXPECT_FALSE(w->isDraw);
  EXPECT_NE(PixelAt(20, 12.5), mark);
  EXPECT_EQ(mSelect->FoundRecords, nullptr);
  // Clearing removes the drawing and FoundRecords but keeps the count and the total of the last
  // query: 1000 square metres, or 1.50 亩.
  EXPECT_EQ(w->windowTitle(), "查询图形[1个对象]");
  EXPECT_EQ(w->Label5->text(), "总面积:1.50亩,1000.00平方米");

  // While shown, a changed text shows its result at the next redraw.
  w->isDraw = true;
  w->Text1->setPlainText("图斑编号='A16'");
  mMap->Refresh();
  EXPECT_EQ(PixelAt(60, 25), mark);

  w->Command5->click();  // 返回: hidden, not drawn
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->isDraw);
  EXPECT_NE(PixelAt(60, 25), mark);
}

TEST_F(QueryWindow, SqlModeRunsTheTypedTextUntilARowIsPicked) {
  Start("图斑");
  AddRow("面积", "大于", "10");
  // With Check1 set, the query leaves the typed text alone. Row 0 still says 面积>10, which B20 with
  // its 8 does not meet, so finding it proves that the text was used.
  w->Check1->setChecked(true);
  w->Text1->setPlainText("图斑编号='B20'");
  w->Command1->click();
  EXPECT_EQ(w->Text1->toPlainText(), "图斑编号='B20'");
  EXPECT_EQ(w->windowTitle(), "查询图形[1个对象]");
  // Choosing in a row rebuilds the text from the rows and overwrites the typed SQL.
  Choose(w->Combo2[0], "小于");
  EXPECT_EQ(w->Text1->toPlainText(), "面积<10");
}

TEST_F(QueryWindow, SaveExportsWhatTheTextFindsWithTheLayersSystem) {
  const QString out = mFolder + "out/结果.shp";
  // The target folder is made first and kept apart from the sources, so the saved shapefile is the
  // only one in it.
  QDir().mkpath(mFolder + "out");
  Choose(w->comLayName, "图斑");
  {
    ScriptedDialogs dialogs;  // a blank text asks nothing
    w->Text1->setPlainText("  ");
    w->Command4->click();
    EXPECT_TRUE(dialogs.Requests().empty());
  }
  w->Text1->setPlainText("面积>10");  // typed, no 查询
  {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Save);
    w->Command4->click();
    EXPECT_FALSE(QFile::exists(out));
  }
  // A new script starts with no recorded requests, so the size of 1 below counts this save alone.
  ScriptedDialogs dialogs;
  dialogs.Save(out);
  w->Command4->click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  const ctl::DialogRequest& r = dialogs.Requests()[0];
  EXPECT_EQ(r.title, "请选择保存文件的位置");
  EXPECT_EQ(r.filter, "Shp文件(*.shp)|*.shp");
  EXPECT_EQ(r.filterIndex, 1);
  EXPECT_TRUE(r.fileName.isEmpty());
  EXPECT_TRUE(r.initDir.isEmpty());

  // Opened again from disk, so the check covers what was written and not what is held in memory.
  // The two records are A15 and A16.
  const mo::MapLayer saved = opener_test::LayerOf(mFolder + "out/", "结果");
  ASSERT_TRUE(saved.Valid());
  EXPECT_EQ(saved.Records()->Count(), 2);
  const mo::CoordSys cs = mo::ReadCoordSysFile(mFolder + "out/结果.prj");
  ASSERT_FALSE(cs.IsNothing());  // the map has none: this is the layer's
  EXPECT_EQ(cs.Type(), opener_test::LayerOf(mFolder, "图斑").CoordinateSystem().Type());
  // Still without a count: saving searches on its own and does not report a query in the window.
  EXPECT_EQ(w->windowTitle(), "查询图形");
}

TEST_F(QueryWindow, ClickingTheSymbolOpensTheStyleDialogForItAlone) {
  Choose(w->comLayName, "图斑");
  // The dialog is one shared object for the program, so the test can hold it before the click
  // opens it.
  frmSetMOSymbol& style = myfrmSetMOSymbol();
  bool seen = false;
  QObject guard;
  QTimer::singleShot(0, &guard, [&] {
    seen = true;
    EXPECT_TRUE(style.IsModalSession());
    EXPECT_EQ(style.CurrentMode(), frmSetMOSymbol::SymbolAloneMode);
    EXPECT_TRUE(style.FrameFill->isVisibleTo(&style));  // the kind of 图斑
    style.done(QDialog::Rejected);
  });
  // A fallback that closes the dialog after five seconds, should the first callback leave it open.
  // It is dropped with the guard when the test ends sooner.
  QTimer::singleShot(5000, &guard, [&] { style.done(QDialog::Rejected); });
  Click(w->PicSymbol);
  EXPECT_TRUE(seen);
}

// 小班: 150 patches, 图斑编号 "X<i>", 面积 i mod 17, 林权人 with a quote in
// every seventh; the queries are checked against GDAL's own filter of the
// same file.
class QueryAgainstGdal : public QueryWindow {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp returns from that function alone. Without this wrapper the
    // code below would go on with a fixture that is only partly built.
    ASSERT_NO_FATAL_FAILURE(QueryWindow::SetUp());
    mo::DataConnection c;
    c.SetDatabase(mFolder);
    ASSERT_TRUE(c.Connect());
    const auto ds = c.AddGeoDataset(QStringLiteral("小班"), mo::moShapeTypePolygon,
                                    TableOf({{"图斑编号", mo::moString, 10},
                                             {"面积", mo::moDouble, 12, 2},
                                             {"林权人", mo::moString, 20}}));
    ASSERT_NE(ds, nullptr);
    const auto rs = ds->Records();
    for (int i = 0; i < 150; ++i) {
      rs->AddNew();
      // Boxes 8 wide stand every 10 units, so they do not touch, and y 500 keeps them off the
      // other layers.
      rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(Box(i * 10, 500, 8, 8))));
      rs->Fields("图斑编号").SetValue(QStringLiteral("X%1").arg(i));
      rs->Fields("面积").SetValue(double(i % 17));
      rs->Fields("林权人").SetValue(i % 7 == 0 ? QStringLiteral("王'林") : QStringLiteral("李%1").arg(i));
      ASSERT_TRUE(rs->Update());
    }
    ASSERT_TRUE(rs->StopEditing());
    // Added after the window was first shown, so tests must call Start, which lists the layers
    // again, before they can choose it.
    ASSERT_TRUE(mMap->Layers().Add(opener_test::LayerOf(mFolder, QStringLiteral("小班"))));
  }
  // The ids GDAL's attribute filter gives for the where clause.
  QSet<QString> GdalIds(const QString& where) {
    GDALAllRegister();
    // GDAL opens the file by itself, without the map library, which makes its answer an
    // independent one. The records must already be on disk, as StopEditing in SetUp sees to.
    GDALDatasetH ds = GDALOpenEx((mFolder + "小班.shp").toUtf8().constData(), GDAL_OF_VECTOR,
                                 nullptr, nullptr, nullptr);
    EXPECT_NE(ds, nullptr);
    QSet<QString> ids;
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded above
    // and an empty set is returned.
    if (!ds) return ids;
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    EXPECT_EQ(OGR_L_SetAttributeFilter(layer, where.toUtf8().constData()), OGRERR_NONE)
        << where.toStdString();
    const int field = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "图斑编号");
    EXPECT_GE(field, 0);
    OGR_L_ResetReading(layer);
    // The caller owns each feature and destroys it once its id is copied. The dataset is closed
    // last, because the layer belongs to it.
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      ids.insert(QString::fromUtf8(OGR_F_GetFieldAsString(f, field)));
      OGR_F_Destroy(f);
    }
    GDALClose(ds);
    return ids;
  }
  QSet<QString> FoundIds() {
    QSet<QString> ids;
    const auto& found = mSelect->ResultRecordset;
    EXPECT_NE(found, nullptr);
    if (!found) return ids;
    // Starts with MoveFirst so as not to depend on where the query left the cursor, and leaves the
    // recordset at its end.
    for (found->MoveFirst(); !found->Eof(); found->MoveNext())
      ids.insert(found->Fields("图斑编号").Value().toString());
    return ids;
  }
};

TEST_F(QueryAgainstGdal, TheRowsFindWhatGdalsFilterFindsOnTheSameFile) {
  struct Row {
    const char *field, *op, *value, *relation;
  };
  // OGR SQL wants the non-ASCII column names quoted; its LIKE ignores case,
  // which these values do not tell apart.
  struct Case {
    std::vector<Row> rows;
    const char* expression;
    const char* gdal;
    // A lower bound, because two empty sets would also be equal. The data give 60, 7 and 81
    // patches. For the last, ids without a digit 1 have 9 choices for each of two digits, and 100
    // to 149 all contain one.
    int atLeast;
  };
  const Case cases[] = {
      {{{"图斑编号", "包含", "15", ""}, {"面积", "大于等于", "10", "或"}},
       "图斑编号 Like '%15%' or 面积>=10", "\"图斑编号\" LIKE '%15%' OR \"面积\">=10", 50},
      // A quote in a value stays inside its literal.
      {{{"林权人", "等于", "王'林", ""}, {"面积", "小于", "5", "与"}},
       "林权人='王''林' and 面积<5", "\"林权人\"='王''林' AND \"面积\"<5", 3},
      {{{"图斑编号", "不包含", "1", ""}}, "图斑编号 Not Like '%1%'", "\"图斑编号\" NOT LIKE '%1%'", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    Start("小班");
    for (const Row& r : c.rows)
      ASSERT_NO_FATAL_FAILURE(AddRow(QString::fromUtf8(r.field), QString::fromUtf8(r.op),
                                     QString::fromUtf8(r.value), QString::fromUtf8(r.relation)));
    w->Command1->click();
    EXPECT_EQ(w->Text1->toPlainText(), QString::fromUtf8(c.expression));
    const QSet<QString> ours = FoundIds();
    EXPECT_GE(ours.size(), c.atLeast);
    EXPECT_EQ(ours, GdalIds(QString::fromUtf8(c.gdal)));
  }
}

// A value list holds a value for every record, past any 16-bit limit.
TEST(QueryValueList, HoldsEveryValueOfALayerBeyond32767Records) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  {
    mo::DataConnection c;
    c.SetDatabase(folder);
    ASSERT_TRUE(c.Connect());
    const auto ds = c.AddGeoDataset(QStringLiteral("点"), mo::moShapeTypePoint,
                                    TableOf({{"编号", mo::moLong, 9}}));
    ASSERT_NE(ds, nullptr);
    const auto rs = ds->Records();
    // 40000 passes the 32767 that a signed 16-bit counter can hold. The value equals the record's
    // position, so the last item must read 39999.
    for (int i = 0; i < 40000; ++i) {
      rs->AddNew();
      rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(mo::Point(i, 0))));
      rs->Fields("编号").SetValue(i);
      ASSERT_TRUE(rs->Update());
    }
    ASSERT_TRUE(rs->StopEditing());
  }
  auto map = opener_test::ShownMap();
  ASSERT_TRUE(map->Layers().Add(opener_test::LayerOf(folder, QStringLiteral("点"))));
  QWidget owner;
  MoSelect select;
  select.Show(map.get(), &owner);
  frmSelectMap* w = select.QueryWindow();
  Choose(w->comLayName, "点");
  w->Command2->click();
  Choose(w->Combo1[0], "编号");
  ASSERT_EQ(w->Combo3[0]->count(), 40000);
  EXPECT_EQ(w->Combo3[0]->itemText(39999), "39999");
  // Opens and closes the full list once, so that showing it at this size is exercised too.
  w->Combo3[0]->showPopup();
  w->Combo3[0]->hidePopup();
  w->Combo3[0]->setEditText("39990");
  // Choosing a field preselects 等于, so the operator is set here, after the value. The typed 39990
  // stays, and 39991 to 39999 are the nine found.
  Choose(w->Combo2[0], "大于");
  w->Command1->click();
  EXPECT_EQ(w->windowTitle(), "查询图形[9个对象]");
}

// On a geographic layer the totals are metres on the ellipsoid: the same
// patch projected to an equal-area plane by GDAL has the same area.
TEST(QueryTotals, AGeographicLayerIsMeasuredOnTheEllipsoid) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  // An uneven four-sided patch of roughly 1.1 square kilometres. In raw degrees its area is just
  // 0.00012, so a total worked out from plain coordinates could not come near the expected one.
  const mo::Polygon patch(mo::Points{mo::Point(114.0, 40.0), mo::Point(114.0, 40.01),
                                     mo::Point(114.012, 40.012), mo::Point(114.01, 40.0)});
  {
    mo::DataConnection c;
    c.SetDatabase(folder);
    ASSERT_TRUE(c.Connect());
    const auto ds = c.AddGeoDataset(QStringLiteral("经纬"), mo::moShapeTypePolygon,
                                    TableOf({{"图斑编号", mo::moString, 10}}));
    ASSERT_NE(ds, nullptr);
    const auto rs = ds->Records();
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(patch)));
    rs->Fields("图斑编号").SetValue(QStringLiteral("G1"));
    ASSERT_TRUE(rs->Update());
    ASSERT_TRUE(rs->StopEditing());
    QFile prj(folder + "经纬.prj");
    ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
    prj.write("GEOGCS[\"GCS_China_Geodetic_Coordinate_System_2000\",DATUM[\"D_China_2000\","
              "SPHEROID[\"CGCS2000\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],"
              "UNIT[\"Degree\",0.0174532925199433]]");
  }
  const double expected = GdalEqualArea(patch.Parts().Item(0));
  // Guards the comparison below: its tolerance is a share of this value and would mean nothing if
  // the reference were zero.
  ASSERT_GT(expected, 5e5);

  auto map = opener_test::ShownMap();
  ASSERT_TRUE(map->Layers().Add(opener_test::LayerOf(folder, QStringLiteral("经纬"))));
  map->SetExtent(map->FullExtent());
  QWidget owner;
  MoSelect select;
  select.Show(map.get(), &owner);
  frmSelectMap* w = select.QueryWindow();
  Choose(w->comLayName, "经纬");
  // Run without any row: the empty expression finds the layer's single patch.
  w->Command1->click();
  opener_test::Settle();
  const QString text = w->Label5->text();
  ASSERT_TRUE(text.startsWith("总面积:")) << text.toStdString();
  const double shown = text.section(',', 1).remove("平方米").toDouble();
  EXPECT_NEAR(shown, expected, expected * 1e-4) << text.toStdString();
}

}  // namespace
