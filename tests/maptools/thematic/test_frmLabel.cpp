// The map marks window "标记管理": showing and hiding it for a map, adding,
// changing and deleting marks, the point of a Ctrl press, a mark loaded into
// the controls, the orientation options and the font box, the mark files
// saved and opened through the dialogs (a file that does not read refused),
// and the marks drawn over the map, compared with a reference picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "maptools/thematic/LabelControls.h"
#include "maptools/thematic/MoLabel.h"
#include "maptools/thematic/frmLabel.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "tests/maptools/furniture/SquareLayer.h"
#include "tests/maptools/thematic/MarksTestFiles.h"
#include "tests/support/MapMouse.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::NoLastFolder;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

// Concatenated inside QStringLiteral, so the macro has to expand to a plain string literal; a
// run-time value would not compile here.
const QString kReferences = QStringLiteral(TARVOKIN_TEST_DATA_DIR "/maptools/thematic");

// Names one family outright so that drawn text and the font box are checked against a known font.
// The size is a double because the tests use half points such as 10.5, which setPointSize could
// not hold.
QFont Cjk(double points, bool bold = false) {
  QFont f(QStringLiteral("Noto Sans CJK SC"));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// A form holding a map of 240 × 160 pixels over one green square of 200 m,
// showing -20 .. 220 by 0 .. 160 (one metre a pixel).
class MarksWindow : public ::testing::Test {
 protected:
  // The extent is set last, when the map has its final size and is exposed: 240 by 160 metres over
  // 240 by 160 pixels gives the one metre a pixel the tests count on. Pixel (40, 50), for example,
  // lies near X = 40 - 20 = 20 and Y = 160 - 50 = 110.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    mo::Symbol green;
    green.SetSymbolType(mo::moFillSymbol);
    // Colours here carry red in the low byte, as 0x0000FF for red text further down shows. This
    // fill and its outline have equal red and blue bytes, so they read the same in either order.
    green.SetColor(0xCCEECC);
    green.SetOutlineColor(0x336633);
    // The form owns the map as its Qt parent, so the fixture keeps a plain pointer and never
    // deletes it.
    map = new mo::Map(&form);
    ASSERT_TRUE(map->Layers().Add(PolygonLayer(dir.path(), QStringLiteral("林区"), {Box(0, 0, 200, 160)}, green)));
    form.resize(260, 180);
    map->setGeometry(10, 10, 240, 160);
    map->SetBackColor(0xFFFFFF);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    map->SetExtent(mo::Rectangle(-20, 160, 220, 0));
  }
  // Runs while the form and the map still exist, so the marks window lets go of the map before the
  // fixture's members are destroyed.
  void TearDown() override { MoLabel().Hide(); }

  // A missing window is recorded with EXPECT, since the ASSERT macros need a function that returns
  // void and this one returns a reference.
  frmLabel& Shown() {
    MoLabel().Show(map, &form);
    frmLabel* w = frmLabel::Existing();
    EXPECT_TRUE(w);
    return *w;
  }
  // Gives each row as "number:text", for example "2:甲". List rows count from 1, while the cells of
  // a row count from 0.
  QStringList Rows(frmLabel& w) {
    QStringList rows;
    for (int i = 1; i <= w.ListView1->ListItems().Count(); ++i)
      rows << w.ListView1->CellText(i, 0) + QLatin1Char(':') + w.ListView1->CellText(i, 1);
    return rows;
  }
  // A click on the row as the user makes it: selects it and loads its mark.
  void ClickRow(frmLabel& w, int row) {
    // Rows count from 1 for the caller and from 0 in the model, hence row - 1 below. visualRect
    // answers in viewport coordinates, so the click has to go to the viewport and not to the view
    // itself.
    w.ListView1->Refresh();
    QTreeView* view = w.ListView1->View();
    const QRect r = view->visualRect(view->model()->index(row - 1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  }
  // Sets just the text and the two coordinates. Font, colour and rotation are taken from the
  // controls as they stand, so a test sets those beforehand, and they carry over to later marks
  // until changed.
  void Add(frmLabel& w, const QString& text, const QString& x, const QString& y) {
    w.Text1->setText(text);
    w.Text3->setText(x);
    w.Text4->setText(y);
    w.Command5->click();
  }
  // Goes through the map's own export, so what is checked is the drawn map and not the widget on
  // the screen. The file is overwritten on each call; RGB32 gives every picture one pixel format
  // for counting and comparing.
  QImage Picture() {
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    EXPECT_TRUE(map->ExportMap(mo::moExportPNG, path, 1.0));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }
  // Pixels of pure-ish red in the picture.
  static int RedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c(img.pixel(x, y));
        // The layer's fill (204, 238, 204) and the white background fail on green, and the outline
        // (51, 102, 51) fails on red, so what counts is the text. Half-blended edge pixels, around
        // (230, 119, 102) over the fill, are left out too.
        if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
      }
    return n;
  }

  // Declared before the form, so destroyed after it: the map and its layer are gone before the
  // directory with the layer's files is removed.
  QTemporaryDir dir;
  QWidget form;
  mo::Map* map = nullptr;
  NoLastFolder noLastFolder;
};

}  // namespace

TEST_F(MarksWindow, ShowNeedsAMapWithLayersAndBindsTheWindowToIt) {
  // A map without layers must not bring up a window. Expecting null also relies on no window
  // surviving an earlier test; it is a child of that test's form and is deleted with it.
  mo::Map empty;
  MoLabel().Show(&empty, &form);
  EXPECT_EQ(frmLabel::Existing(), nullptr);
  MoLabel().Hide();  // never shown: nothing happens

  frmLabel& w = Shown();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("标记管理"));
  EXPECT_EQ(w.parentWidget(), &form);
  EXPECT_TRUE(w.ShowKey && w.Loaded() && w.PickKey());
  EXPECT_EQ(w.Map1(), map);
  EXPECT_TRUE(w.Option2->isChecked());
  EXPECT_EQ(w.Text2->text(), QStringLiteral("宋体"));
  EXPECT_EQ(w.ListView1->ColumnHeaders().Item(1).Text(), QStringLiteral("序号"));
  EXPECT_EQ(w.ListView1->ColumnHeaders().Item(2).Text(), QStringLiteral("标记文字"));
  EXPECT_EQ(w.Command3->toolTip(), QStringLiteral("打开标记文件"));
  EXPECT_EQ(w.SaveModify->toolTip(), QStringLiteral("保存标记"));
  // The font box is not typed into: the focus moves on to the list.
  QApplication::setActiveWindow(&w);
  // A widget has the keyboard focus only in the active window, hence the activation just before;
  // without it the check on the list would fail whatever the box did.
  w.Text2->setFocus();
  EXPECT_TRUE(w.ListView1->View()->hasFocus());
}

TEST_F(MarksWindow, MarksAreAddedChangedAndDeletedAndTheListIsNumberedAfresh) {
  frmLabel& w = Shown();
  // Empty boxes still make a mark, with an empty text and a default point, so the later marks
  // start at row 2.
  w.Command5->click();  // every box empty
  ASSERT_EQ(w.MarkList().size(), 1u);
  EXPECT_EQ(w.MarkList()[0].text, QString());
  EXPECT_EQ(w.MarkList()[0].point, mo::Point());
  // The bar is read when a mark is added, so this 45 goes into 甲, the next mark.
  w.HScroll1->setValue(45);
  Add(w, QStringLiteral("甲"), QStringLiteral("10.5"), QStringLiteral("20"));
  // Each coordinate box is read on its own: 东 is no number and leaves X at 0, while Y still
  // becomes 30.
  Add(w, QStringLiteral("乙"), QStringLiteral("东"), QStringLiteral("30"));
  EXPECT_EQ(Rows(w), (QStringList{"1:", "2:甲", "3:乙"}));
  EXPECT_EQ(w.MarkList()[1].point, mo::Point(10.5, 20));
  EXPECT_EQ(w.MarkList()[1].symbol.Rotation(), 45);
  EXPECT_EQ(w.MarkList()[2].point, mo::Point(0, 30)) << "a box without a number: a new point's X";

  // Without a selected row, 修改 and 删除 do nothing.
  w.Command4->click();
  w.Command1->click();
  // Adding a mark does not select its row; otherwise 乙, the last one added, would have been
  // changed and then deleted.
  EXPECT_EQ(Rows(w), (QStringList{"1:", "2:甲", "3:乙"}));

  ClickRow(w, 2);
  EXPECT_EQ(w.Text1->text(), QStringLiteral("甲"));
  EXPECT_EQ(w.Text3->text(), QStringLiteral("10.5"));
  EXPECT_EQ(w.Text4->text(), QStringLiteral("20"));
  EXPECT_EQ(w.HScroll1->value(), 45);
  w.Text1->setText(QStringLiteral("甲改"));
  w.Text4->setText(QStringLiteral("25"));
  // 修改 rewrites the selected mark in place from all the controls: it keeps its number 2 and its X
  // of 10.5, as the X box was not touched.
  w.Command4->click();
  EXPECT_EQ(Rows(w), (QStringList{"1:", "2:甲改", "3:乙"}));
  EXPECT_EQ(w.MarkList()[1].point, mo::Point(10.5, 25));

  ClickRow(w, 1);
  w.Command1->click();
  EXPECT_EQ(Rows(w), (QStringList{"1:甲改", "2:乙"}));
  // Clicking row 1 had loaded the mark with no text, and the deletion leaves the boxes as they
  // were, so the text is empty and not that of the row that moved up.
  EXPECT_EQ(w.Text1->text(), QString()) << "the boxes keep the deleted mark's values";
  ClickRow(w, 2);
  w.Command1->click();
  ClickRow(w, 1);
  w.Command1->click();
  EXPECT_TRUE(w.MarkList().empty());
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
}

TEST_F(MarksWindow, ACtrlPressWithAnyButtonTakesThePointAndAnyOtherPressDropsIt) {
  frmLabel& w = Shown();
  map_mouse::Mouse mouse(*map);
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool taken;
  };
  // The order matters: each refused press follows one that took a point, so there is a point to
  // drop. The last case shows that Ctrl has to be the sole modifier, as Shift held with it refuses
  // the press.
  const Case cases[] = {
      {Qt::LeftButton, Qt::ControlModifier, true},
      {Qt::LeftButton, Qt::NoModifier, false},
      {Qt::RightButton, Qt::ControlModifier, true},
      {Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, false},
  };
  int x = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(x);
    // A refused press drops the point but leaves the boxes alone, so they must still show the
    // coordinates of the press before it.
    const QString before3 = w.Text3->text(), before4 = w.Text4->text();
    QTest::mousePress(map, c.button, c.modifiers, QPoint(x, 50));
    QTest::mouseRelease(map, c.button, c.modifiers, QPoint(x, 50));
    if (c.taken) {
      // The expected point comes from the map's own conversion of the pixel, so the comparison can
      // be exact. The press moves 30 pixels each round, which keeps a stale point from passing for
      // a new one.
      const mo::Point p = mouse.At(x, 50);
      ASSERT_TRUE(w.PickPoint());
      EXPECT_EQ(*w.PickPoint(), p);
      EXPECT_EQ(w.Text3->text(), vb::CStr(p.X()));
      EXPECT_EQ(w.Text4->text(), vb::CStr(p.Y()));
    } else {
      EXPECT_FALSE(w.PickPoint());
      EXPECT_EQ(w.Text3->text(), before3);
      EXPECT_EQ(w.Text4->text(), before4);
    }
    x += 30;
  }
}

TEST_F(MarksWindow, AClickedMarkFillsTheControlsAndTheOptionsOnlyPresetTheBar) {
  frmLabel& w = Shown();
  w.Option1->click();
  EXPECT_EQ(w.HScroll1->value(), 270);
  w.Text2->SetBoxFont(Cjk(10.5, true));
  w.Text2->SetForeColor(0x0000FF);
  Add(w, QStringLiteral("竖"), QStringLiteral("1"), QStringLiteral("2"));
  // Rotation, font and colour are all moved away from the mark's values, so the click on its row
  // has to bring each of them back.
  w.Option2->click();
  EXPECT_EQ(w.HScroll1->value(), 0);
  w.Text2->SetBoxFont(Cjk(9));
  w.Text2->SetForeColor(0);

  ClickRow(w, 1);
  EXPECT_EQ(w.HScroll1->value(), 270);
  // The bar is at 270 again, the value Option1 presets, yet loading a mark does not work backwards
  // from the bar to an option.
  EXPECT_TRUE(w.Option2->isChecked()) << "the options stay";
  EXPECT_EQ(w.Text2->text(), QStringLiteral("Noto Sans CJK SC"));
  EXPECT_EQ(w.Text2->BoxFont().pointSizeF(), 10.5);
  EXPECT_TRUE(w.Text2->BoxFont().bold());
  EXPECT_EQ(w.Text2->ForeColor(), 0x0000FF);

  // Dragging the thumb selects 其他; the bar's steps and 其他 itself do not move anything else.
  w.HScroll1->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // One page step is 10, so 270 becomes 280; a step changes the bar without counting as a drag.
  EXPECT_EQ(w.HScroll1->value(), 280);
  EXPECT_TRUE(w.Option2->isChecked());
  // Qt emits sliderMoved from setSliderPosition only while the slider is down, which is what tells
  // a drag of the thumb from a plain change of value.
  w.HScroll1->setSliderDown(true);
  w.HScroll1->setSliderPosition(100);
  w.HScroll1->setSliderDown(false);
  EXPECT_TRUE(w.Option3->isChecked());
  w.Option3->click();
  EXPECT_EQ(w.HScroll1->value(), 100);
}

TEST_F(MarksWindow, TheFontBoxTakesWhatTheFontDialogGivesAndACancelRoundsTheSize) {
  frmLabel& w = Shown();
  struct Case {
    double size;
    double rounded;
  };
  // Halves go to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12. The dialog is already
  // asked with the rounded size, so the rounding comes before it opens and remains in the box when
  // it is cancelled.
  for (const Case c : {Case{10.5, 10}, Case{11.5, 12}}) {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Font);
    w.Text2->SetBoxFont(Cjk(c.size));
    w.Text2->SetForeColor(0x00FF00);
    QTest::mouseDClick(w.Text2, Qt::LeftButton);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].flags, 259);
    EXPECT_EQ(dialogs.Requests()[0].fontSize, c.rounded);
    EXPECT_EQ(dialogs.Requests()[0].color, 0x00FF00);
    EXPECT_EQ(w.Text2->BoxFont().pointSizeF(), c.rounded);
    EXPECT_EQ(w.Text2->ForeColor(), 0x00FF00);
  }
  ScriptedDialogs dialogs;
  dialogs.Font(QStringLiteral("楷体"), 14, true, false, true, false, 0xFF0000);
  QTest::mouseDClick(w.Text2, Qt::LeftButton);
  EXPECT_EQ(w.Text2->text(), QStringLiteral("楷体"));
  EXPECT_EQ(w.Text2->ForeColor(), 0xFF0000);
  w.Command5->click();
  // A new mark goes to the end of the list, so the last one is the mark just added, carrying the
  // font and colour accepted in the dialog.
  const MapMark& m = w.MarkList().back();
  EXPECT_EQ(m.symbol.Font().family(), QStringLiteral("楷体"));
  EXPECT_EQ(m.symbol.Font().pointSizeF(), 14);
  EXPECT_TRUE(m.symbol.Font().bold() && m.symbol.Font().underline());
  EXPECT_EQ(m.symbol.Color(), 0xFF0000);
}

TEST_F(MarksWindow, MarksAreSavedToAMarkFileAndOpenedFromOne) {
  frmLabel& w = Shown();
  w.Text2->SetBoxFont(Cjk(9, true));
  w.Text2->SetForeColor(255);
  Add(w, QStringLiteral("林区"), QStringLiteral("12.5"), QStringLiteral("300"));
  {
    ScriptedDialogs dialogs;
    // The name has no extension, and the file is expected as plan.BJ; further down, empty.bj is
    // written under exactly that name.
    dialogs.Save(dir.filePath(QStringLiteral("plan")));
    w.SaveModify->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择保存文件的位置"));
    EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("标记文件(*.BJ)|*.BJ"));
  }
  // One line a mark, in the ANSI encoding and ended by CR LF: text, X, Y, colour 255 for red,
  // family, True for bold, and 9 for the size among the fields.
  EXPECT_EQ(Bytes(dir.filePath(QStringLiteral("plan.BJ"))),
            vb::ansi::Encode(QStringLiteral("林区,12.5,300,255,Noto Sans CJK SC,True,False,9,False,False,0")) + "\r\n");

  // Five marks, then a file of two marks: the two, in file order.
  for (int i = 0; i < 4; ++i) Add(w, QString::number(i), QStringLiteral("1"), QStringLiteral("1"));
  // The first line has twelve fields where a mark line has eleven, and it is passed over without
  // refusing the file. The other two lines replace the five marks in the list; they are not
  // appended.
  Write(dir.filePath(QStringLiteral("two.BJ")), "a,b,1,2,0,A,False,False,9,False,False,0\r\n"
                                                "x,1,2,0,A,False,False,9,False,False,0\r\n"
                                                "y,3,4,0,A,False,False,9,False,False,0\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.Open(dir.filePath(QStringLiteral("two.BJ")));
    w.Command3->click();
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择打开文件的位置"));
  }
  EXPECT_EQ(Rows(w), (QStringList{"1:x", "2:y"}));

  // Deleting everything and saving writes the empty mark file; opening it
  // changes nothing.
  for (int i = 0; i < 2; ++i) {
    // Row 1 both times, because the remaining mark moves up after each deletion.
    ClickRow(w, 1);
    w.Command1->click();
  }
  {
    ScriptedDialogs dialogs;
    dialogs.Save(dir.filePath(QStringLiteral("empty.bj")));
    w.SaveModify->click();
  }
  EXPECT_EQ(Bytes(dir.filePath(QStringLiteral("empty.bj"))), QByteArray("\r\n"));
  Add(w, QStringLiteral("留"), QStringLiteral("1"), QStringLiteral("1"));
  // Two files without marks, the lone line end just saved and one of no bytes at all: neither
  // clears the list, so 留 stays.
  for (const char* name : {"empty.bj", "nothing.BJ"}) {
    if (QByteArray(name) == "nothing.BJ") Write(dir.filePath(QStringLiteral("nothing.BJ")), "");
    ScriptedDialogs dialogs;
    dialogs.Open(dir.filePath(QString::fromUtf8(name)));
    w.Command3->click();
    EXPECT_EQ(Rows(w), (QStringList{"1:留"})) << name;
  }
  // Cancelled dialogs do nothing.
  ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Open).Cancel(ctl::DialogKind::Save);
  w.Command3->click();
  w.SaveModify->click();
  EXPECT_EQ(Rows(w), (QStringList{"1:留"}));
}

// The window's own files must bring back a comma in a text without shifting the fields after it,
// which is why the coordinates are checked as well as the text.
TEST_F(MarksWindow, AMarkWithACommaInItsTextIsKeptThroughASaveAndAnOpen) {
  frmLabel& w = Shown();
  Add(w, QStringLiteral("林区,一号"), QStringLiteral("12.5"), QStringLiteral("300"));
  Add(w, QStringLiteral("二号"), QStringLiteral("1"), QStringLiteral("2"));
  const QString path = dir.filePath(QStringLiteral("comma.BJ"));
  {
    ScriptedDialogs dialogs;
    dialogs.Save(path);
    w.SaveModify->click();
  }
  ClickRow(w, 2);
  w.Command1->click();
  ClickRow(w, 1);
  w.Command1->click();
  // The list has to be empty before the open, or the rows found afterwards could be the ones that
  // were added by hand.
  ASSERT_EQ(Rows(w), QStringList());
  {
    ScriptedDialogs dialogs;
    dialogs.Open(path);
    w.Command3->click();
  }
  EXPECT_EQ(Rows(w), (QStringList{"1:林区,一号", "2:二号"}));
  ClickRow(w, 1);
  EXPECT_EQ(w.Text1->text(), QStringLiteral("林区,一号"));
  EXPECT_EQ(w.Text3->text(), QStringLiteral("12.5"));
  EXPECT_EQ(w.Text4->text(), QStringLiteral("300"));
}

TEST_F(MarksWindow, AMarkFileThatDoesNotReadIsRefusedWithItsReasonAndNothingIsLost) {
  frmLabel& w = Shown();
  Add(w, QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("2"));
  Add(w, QStringLiteral("乙"), QStringLiteral("3"), QStringLiteral("4"));
  const QString path = dir.filePath(QStringLiteral("damaged.BJ"));
  // The first line is a good mark, so a reader that filled the list as it went would lose 甲 and 乙
  // before meeting the bad bytes. The length 3 is given because the bytes start with a zero, where
  // a C string would end.
  const QByteArray damaged = QByteArray("x,1,2,0,A,False,False,9,False,False,0\r\n") + QByteArray("\0\x81\x7F", 3);
  Write(path, damaged);
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  ScriptedDialogs dialogs;
  dialogs.Open(path);
  w.Command3->click();
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  // Only the beginning is compared, up to the line break after the path; the reason follows it.
  EXPECT_TRUE(boxes.Prompts()[0].prompt.startsWith(QStringLiteral("无法打开标记文件：\n") + path + QLatin1Char('\n')));
  EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("提示"));
  EXPECT_EQ(Rows(w), (QStringList{"1:甲", "2:乙"}));
  EXPECT_EQ(Bytes(path), damaged);
}

TEST_F(MarksWindow, ClosedTheMarksStayOnTheMapAndHideTakesThemOff) {
  frmLabel& w = Shown();
  w.Text2->SetBoxFont(Cjk(20, true));
  w.Text2->SetForeColor(0x0000FF);
  Add(w, QStringLiteral("林林林"), QStringLiteral("100"), QStringLiteral("80"));
  const int shown = RedPixels(Picture());
  // Guards the equalities below: had nothing been drawn, 0 would equal 0 and the test would prove
  // nothing.
  EXPECT_GT(shown, 40);

  w.Command2->click();  // 返回
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Loaded());
  EXPECT_FALSE(w.PickKey());
  EXPECT_EQ(RedPixels(Picture()), shown) << "the marks stay drawn";
  QTest::mousePress(map, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 30));
  EXPECT_FALSE(w.PickPoint()) << "no point is taken once closed";

  // Opened again: the same marks, the controls as they start.
  MoLabel().Show(map, &form);
  // Closing hides the window without destroying it, so the same object comes back with its marks,
  // and the reference w stays usable throughout.
  EXPECT_EQ(frmLabel::Existing(), &w);
  EXPECT_EQ(Rows(w), (QStringList{"1:林林林"}));
  EXPECT_EQ(w.Text1->text(), QString());
  EXPECT_EQ(w.Text2->text(), QStringLiteral("宋体"));

  // The close box closes it as 返回 does.
  w.close();
  EXPECT_FALSE(w.Loaded());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(RedPixels(Picture()), shown);

  MoLabel().Hide();
  EXPECT_FALSE(w.ShowKey);
  EXPECT_EQ(w.Map1(), nullptr);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(RedPixels(Picture()), 0);
  // Hide takes the marks off the map and unbinds it, but the list itself keeps its mark.
  EXPECT_EQ(w.MarkList().size(), 1u);
}

TEST_F(MarksWindow, MarksAreDrawnInTheirFontColourAndRotationUnderThePickedPoint) {
  frmLabel& w = Shown();
  struct Mark {
    const char* text;
    double x, y;
    QFont font;
    int color;
    int rotation;
  };
  QFont underlined = Cjk(12);
  underlined.setUnderline(true);
  // With red in the low byte these are red, blue and green, so a swap of red and blue would show
  // in the picture. The three rotations cover level, upright and slanting text.
  const Mark marks[] = {
      {"林区一号", 60, 120, Cjk(14, true), 0x0000FF, 0},
      {"竖排", 180, 80, Cjk(12), 0xFF0000, 270},
      {"斜标注", 80, 50, underlined, 0x008000, 30},
  };
  for (const Mark& m : marks) {
    w.Text2->SetBoxFont(m.font);
    w.Text2->SetForeColor(m.color);
    w.HScroll1->setValue(m.rotation);
    Add(w, QString::fromUtf8(m.text), vb::CStr(m.x), vb::CStr(m.y));
  }
  // Pressed last, so the picture holds the marks and the picked point together. Pixel (140, 140)
  // is near map point (120, 20), below the places given to the three marks.
  QTest::mousePress(map, Qt::LeftButton, Qt::ControlModifier, QPoint(140, 140));
  ASSERT_TRUE(w.PickPoint());
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(), QStringLiteral("marks-drawn"), 48, 120));
}
