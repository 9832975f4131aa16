// The graduated thematic map: classes of equal width between a field's
// minimum and maximum with their "#0.00" labels in the swatch list and the
// legend, the symbols after the layer's kind, the class count box, the
// colour boxes and swatches, "应用", "清空" and "返回", and the opener's
// Show and Hide over the one window of the program.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "maptools/thematic/MoClassSymbol.h"
#include "maptools/thematic/frmClassSymbol.h"
#include "platform/mo/Map.h"
#include "tests/maptools/thematic/ThemeFixture.h"
#include "tests/support/ScriptedDialogs.h"

using theme_test::Patches;
using theme_test::Pick;

namespace {

// The colour integers hold red in the low byte and blue in the high one. Green is what the last
// class is expected to show while no bottom colour has been picked.
constexpr int kGreen = 0x00FF00;
constexpr int kRed = 0x0000FF;

// Gives each number the same text value, so that only the numeric field varies between features:
// {0, 40, 100} becomes three pairs, which Patches lays out as one row of three squares.
std::vector<std::pair<QVariant, QVariant>> Volumes(std::initializer_list<double> values) {
  std::vector<std::pair<QVariant, QVariant>> out;
  for (double v : values) out.emplace_back(QStringLiteral("有林地"), v);
  return out;
}

// Each test starts with the polygon layer 林区, values 0, 40 and 100, on an unshown map, and with
// the window opened through `opener`. The tests then work the window's own controls and compare
// three things that must agree: the renderer the window holds, the swatch list, and the renderer
// the layer draws with.
class ClassSymbolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map.resize(300, 200);
    ASSERT_TRUE(map.Layers().Add(Patches(QStringLiteral("林区"), Volumes({0, 40, 100}))));
    opener.Show(&map, &host);
  }
  // Asked for afresh at each call instead of being kept, because a test can unload the window and
  // open it again, which would leave a stored reference dangling.
  frmClassSymbol& form() { return frmClassSymbol::Instance(); }
  // Layer, field and class count chosen as the user does.
  void Choose(const QString& layer, const QString& count, const QString& field = QStringLiteral("蓄积")) {
    // A layer alone gives no classes, so the field comes last and completes the choice; by then
    // the count is already in its box.
    Pick(form().comLayName, layer);
    form().Combo1->setEditText(count);
    Pick(form().comFieldName, field);
  }
  // Null while the layer has no thematic map. Otherwise the layer's own pointer, so comparing it
  // with myRenderer tests for the same object and not for equal settings.
  mo::RendererPtr RendererOf(const QString& layer) { return map.Layers().Item(layer).AsMapLayer()->Renderer(); }
  QStringList Captions() {
    QStringList out;
    for (int k = 0; k < form().myClassCount; ++k) out << form().Picture2->RowCaption(k);
    return out;
  }

  // Members end in reverse order: `opener` goes first and unloads the window while the map it
  // works on and its parent `host` still exist. Keep `opener` declared last.
  QWidget host;
  mo::Map map;
  MoClassSymbol opener;
};

// N classes have N - 1 breaks, at minimum + k * (maximum - minimum) / N. For -1 to 2 in two
// classes the width is 1.5 and the one break 0.5. With minimum equal to maximum the width is 0, so
// three classes still come out, with both breaks at 7. A typed 2.5 counts as 2, which leaves the
// single break 50.
TEST_F(ClassSymbolTest, ClassesOfEqualWidthAndTheirLabels) {
  const struct Case {
    const char* rule;
    std::initializer_list<double> values;
    const char* count;
    std::vector<double> breaks;
    QStringList labels;
  } cases[] = {
      {"0 to 100 in four classes", {0, 40, 100}, "4", {25, 50, 75},
       {"<= 25.00", "25.00 - 50.00", "50.00 - 75.00", "> 75.00"}},
      {"ten classes at tenths", {100, 0}, "10", {10, 20, 30, 40, 50, 60, 70, 80, 90},
       {"<= 10.00", "10.00 - 20.00", "20.00 - 30.00", "30.00 - 40.00", "40.00 - 50.00", "50.00 - 60.00",
        "60.00 - 70.00", "70.00 - 80.00", "80.00 - 90.00", "> 90.00"}},
      {"two classes: one break in the middle", {-1, 2}, "2", {0.5}, {"<= 0.50", "> 0.50"}},
      {"minimum equal to maximum", {7, 7}, "3", {7, 7}, {"<= 7.00", "7.00 - 7.00", "> 7.00"}},
      {"a count with a half rounds to even", {0, 100}, "2.5", {50}, {"<= 50.00", "> 50.00"}},
  };
  // The layers pile up on one map, so each case needs a name of its own for the list and the map
  // to find it by.
  int n = 0;
  for (const Case& c : cases) {
    const QString name = QStringLiteral("层") + QString::number(++n);
    ASSERT_TRUE(map.Layers().Add(Patches(name, Volumes(c.values))));
    // The layer was added after the window opened; Ini refills the layer list, without which
    // Choose would not find the new name.
    form().Ini();
    Choose(name, QString::fromUtf8(c.count));
    const auto& r = form().myRenderer;
    ASSERT_TRUE(r) << c.rule;
    EXPECT_EQ(r->Field(), QStringLiteral("蓄积"));
    ASSERT_EQ(r->BreakCount(), int(c.breaks.size())) << c.rule;
    // Compared with a tolerance of a few units in the last place, since a break is the result of a
    // division.
    for (int k = 0; k < r->BreakCount(); ++k) EXPECT_DOUBLE_EQ(r->Break(k), c.breaks[size_t(k)]) << c.rule;
    EXPECT_EQ(form().myClassCount, int(c.labels.size())) << c.rule;
    EXPECT_EQ(Captions(), c.labels) << c.rule;
    EXPECT_EQ(frmClassSymbol::ClassLabels(*r), c.labels) << c.rule << ": the legend's labels";
    for (int k = 0; k < form().myClassCount; ++k)
      EXPECT_EQ(form().Picture2->RowColor(k), r->Symbol(k).Color()) << c.rule << ", swatch " << k;
    // There is one symbol more than there are breaks; the last, at index BreakCount, belongs to
    // the values above the highest break.
    EXPECT_EQ(r->Symbol(form().myClassCount - 1).Color(), kGreen) << "the last class in the bottom colour";
  }
}

// A class includes its upper break and excludes its lower one. With breaks 25, 50 and 75, the
// value 25 is in class 0 and 25.01 in class 1, while 75 is still in class 2 and only larger values
// reach class 3.
TEST_F(ClassSymbolTest, AValueOnABreakFallsInTheClassItsLabelNames) {
  ASSERT_TRUE(map.Layers().Add(Patches(QStringLiteral("界"), Volumes({0, 25, 50, 75, 100}))));
  form().Ini();
  Choose(QStringLiteral("界"), QStringLiteral("4"));
  const auto& r = form().myRenderer;
  ASSERT_TRUE(r);
  const QStringList labels = frmClassSymbol::ClassLabels(*r);
  const struct {
    double value;
    const char* label;  // of the class the value is drawn in
  } cases[] = {{0, "<= 25.00"},        {25, "<= 25.00"},        {25.01, "25.00 - 50.00"}, {50, "25.00 - 50.00"},
               {75, "50.00 - 75.00"}, {75.01, "> 75.00"}, {100, "> 75.00"}};
  for (const auto& c : cases) {
    // The same index serves the renderer, the legend labels and the swatch rows. An index out of
    // range makes value() return an empty string, so the comparison fails without stopping the
    // program.
    const int k = r->ClassOf(c.value);
    EXPECT_EQ(labels.value(k), QString::fromUtf8(c.label)) << c.value;
    EXPECT_EQ(form().Picture2->RowCaption(k), QString::fromUtf8(c.label)) << c.value << ": the swatch list";
  }
}

// Going from the multipoint layer to the polygon layer in one window also shows that the symbol
// type is set anew for the layer chosen and does not stick from the one before.
TEST_F(ClassSymbolTest, SymbolsFollowTheLayersKindAndTheOutlineBox) {
  ASSERT_TRUE(map.Layers().Add(theme_test::MemoryLayer(
      QStringLiteral("样点"), mo::moShapeTypeMultipoint, TableOf({{"蓄积", mo::moDouble, 12, 2}}),
      {{mo::Point(1, 1), {1.0}}, {mo::Point(2, 2), {3.0}}})));
  form().Ini();
  Choose(QStringLiteral("样点"), QStringLiteral("3"));
  EXPECT_EQ(form().myRenderer->SymbolType(), mo::moPointSymbol) << "a multipoint layer";

  Choose(QStringLiteral("林区"), QStringLiteral("3"));
  EXPECT_EQ(form().myRenderer->SymbolType(), mo::moFillSymbol);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(form().myRenderer->Symbol(k).Outline());
    EXPECT_EQ(form().myRenderer->Symbol(k).OutlineColor(), 0);
  }
  // The click alone must change the symbols, with no new choice of field. The outline colour is
  // checked as well as the switch, because unchecking sets both.
  form().chkCB->click();
  const auto& r = form().myRenderer;
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(r->Symbol(k).Outline()) << "unchecked: no outline";
    EXPECT_EQ(r->Symbol(k).OutlineColor(), r->Symbol(k).Color()) << "in the fill colour";
  }
}

TEST_F(ClassSymbolTest, LettersInTheClassCountMeanTen) {
  Choose(QStringLiteral("林区"), QStringLiteral("4"));
  ASSERT_EQ(form().myClassCount, 4);
  // Typing is enough, with no Enter or list choice: the box replaces the text by 10 and the
  // classes are rebuilt at once, ten of them with nine breaks.
  form().Combo1->setEditText(QStringLiteral("abc"));
  EXPECT_EQ(form().Combo1->currentText(), QStringLiteral("10"));
  EXPECT_EQ(form().myClassCount, 10);
  EXPECT_EQ(form().myRenderer->BreakCount(), 9);
  form().Ini();
  EXPECT_EQ(form().Combo1->count(), 100) << "1 to 100, once, however often Ini runs";
  EXPECT_EQ(form().Combo1->currentText(), QStringLiteral("10"));
}

TEST_F(ClassSymbolTest, AnImageLayerLeavesTheFieldsAndClasses) {
  QTemporaryDir dir;
  ASSERT_TRUE(map.Layers().Add(theme_test::Picture(dir.filePath(QStringLiteral("影像.png")), QStringLiteral("影像"))));
  form().Ini();
  Choose(QStringLiteral("林区"), QStringLiteral("4"));
  // A copy of the pointer, not a reference to the member: a reference would follow a rebuild and
  // the comparison below could never fail.
  const auto before = form().myRenderer;
  Pick(form().comLayName, QStringLiteral("影像"));
  // The two entries are 地类 and 蓄积, still those of 林区, although the layer list now stands on the
  // image.
  EXPECT_EQ(form().comFieldName->count(), 2);
  EXPECT_EQ(form().comFieldName->currentText(), QStringLiteral("蓄积"));
  EXPECT_EQ(form().myRenderer, before);
  EXPECT_EQ(form().myClassCount, 4);
}

TEST_F(ClassSymbolTest, ApplyGivesTheLayerTheWindowsRendererUntilTheNextApply) {
  ASSERT_TRUE(map.Layers().Add(Patches(QStringLiteral("林带"), Volumes({1, 2}))));
  form().Ini();
  Choose(QStringLiteral("林区"), QStringLiteral("10"));
  EXPECT_EQ(form().comLayName->currentText(), QStringLiteral("林区"));
  form().Command1->click();
  // Window and layer share one renderer after applying, which is how a later change to a swatch
  // reaches the map without another apply.
  EXPECT_EQ(RendererOf(QStringLiteral("林区")), form().myRenderer) << "the same object";
  EXPECT_TRUE(form().isDraw);
  // The board of ten classes in two columns, as the graduated defaults place it.
  const auto layout = form().LegendLayoutNow();
  ASSERT_TRUE(layout);
  // Ten entries make two columns of five. Entries 0 to 4 run down x = 400 from y = 800 to 2000, a
  // step of 300, and entry 5 starts again at y = 800 in the column at x = 2900.
  EXPECT_EQ(layout->Board, QSize(5200, 2000));
  EXPECT_EQ(layout->Entries[0], QPoint(400, 800));
  EXPECT_EQ(layout->Entries[4], QPoint(400, 2000));
  EXPECT_EQ(layout->Entries[5], QPoint(2900, 800));

  // A rebuild without "应用": the layer keeps its classes, the legend shows the new ones.
  const mo::RendererPtr applied = form().myRenderer;
  // A new count makes a new renderer object instead of altering the old one. That is why the layer
  // keeps its ten classes until the next apply, while the legend, taken from the window's
  // renderer, already has three entries.
  form().Combo1->setEditText(QStringLiteral("3"));
  EXPECT_NE(form().myRenderer, applied);
  EXPECT_EQ(RendererOf(QStringLiteral("林区")), applied);
  EXPECT_EQ(form().LegendLayoutNow()->Entries.size(), 3u);

  // Another window's thematic map on another layer goes too.
  map.Layers().Item(QStringLiteral("林带")).AsMapLayer()->SetRenderer(std::make_shared<mo::ValueMapRenderer>());
  // Clearing goes over the map's layers and not just the one chosen here: 林带 loses a renderer of
  // another type that this window never gave it.
  form().Command3->click();
  EXPECT_EQ(RendererOf(QStringLiteral("林区")), nullptr);
  EXPECT_EQ(RendererOf(QStringLiteral("林带")), nullptr);
  EXPECT_FALSE(form().isDraw);
  EXPECT_TRUE(form().isVisible()) << "the window stays open with its choices";
  EXPECT_EQ(form().comFieldName->currentText(), QStringLiteral("蓄积"));

  // Applying works straight after clearing, with nothing picked again, because the window kept its
  // renderer and its choices.
  form().Command1->click();
  form().Command2->click();
  EXPECT_FALSE(form().isVisible());
  EXPECT_TRUE(form().isDraw) << "返回 leaves the thematic map on";
  EXPECT_EQ(RendererOf(QStringLiteral("林区")), form().myRenderer);
}

// With a layer but no field there is no renderer to hand over, so the click must leave the layer,
// isDraw and the legend as they were.
TEST_F(ClassSymbolTest, NothingIsAppliedWithoutAField) {
  Pick(form().comLayName, QStringLiteral("林区"));
  form().Command1->click();
  EXPECT_EQ(RendererOf(QStringLiteral("林区")), nullptr);
  EXPECT_FALSE(form().isDraw);
  EXPECT_FALSE(form().LegendLayoutNow()) << "no legend without a field";
}

TEST_F(ClassSymbolTest, ColourBoxesAndSwatches) {
  testing_support::ScriptedDialogs dialogs;
  Choose(QStringLiteral("林区"), QStringLiteral("4"));
  form().Command1->click();
  const mo::RendererPtr applied = form().myRenderer;

  const int before = form().Picture2->RowColor(2);
  // The answer is scripted before the click, since the dialog opens and returns while the click is
  // being handled.
  dialogs.Color(kRed);
  QTest::mouseDClick(form().Picture2->PicColor[2], Qt::LeftButton);
  EXPECT_EQ(form().Picture2->RowColor(2), kRed);
  // A swatch changes the symbol inside the existing renderer. The layer shares that object, so its
  // class 2 turns red too.
  EXPECT_EQ(form().myRenderer->Symbol(2).Color(), kRed) << "and the applied layer's class";
  EXPECT_EQ(form().myRenderer, applied) << "nothing rebuilt";
  EXPECT_EQ(dialogs.Requests().back().color, before) << "the dialog starts at the swatch's colour";

  dialogs.Color(0xFF0000);
  QTest::mouseClick(form().PicColorTop, Qt::LeftButton);
  EXPECT_EQ(dialogs.Requests().back().color, 0) << "the colour boxes start the dialog at black";
  // Unlike a swatch, a colour box feeds the whole range of classes, so the window builds a new
  // renderer and the layer stays with the applied one until the next apply.
  EXPECT_NE(form().myRenderer, applied) << "a new top colour rebuilds";
  EXPECT_EQ(form().myRenderer->Symbol(0).Color(), 0xFF0000);

  dialogs.Cancel(ctl::DialogKind::Color);
  QTest::mouseClick(form().PicColorButton, Qt::LeftButton);
  EXPECT_EQ(form().PicColorButton->BackColor(), 0) << "a cancelled choice gives back the starting black";
  // The black counts as a choice like any other: the classes are rebuilt and the last of the four,
  // index 3, takes it.
  EXPECT_EQ(form().myRenderer->Symbol(3).Color(), 0);
}

TEST_F(ClassSymbolTest, TheLegendSwitchCutsOffTheSettings) {
  // Remembered so that switching the legend off and on again can be checked to restore exactly the
  // same height.
  const int tall = form().height();
  form().Check1->click();
  EXPECT_FALSE(form().IsShowLegend());
  EXPECT_FALSE(form().Frame2->isVisible());
  EXPECT_LT(form().height(), tall);
  form().Check1->click();
  EXPECT_TRUE(form().IsShowLegend());
  EXPECT_TRUE(form().Frame2->isVisible());
  EXPECT_EQ(form().height(), tall);
}

TEST_F(ClassSymbolTest, TheOpenersShareOneWindowAndHideTakesTheMapOff) {
  Choose(QStringLiteral("林区"), QStringLiteral("4"));
  form().Command1->click();
  // Kept to compare addresses and to look at the window inside the block. The block's end unloads
  // the window, after which this pointer must not be used.
  frmClassSymbol* window = &form();
  {
    MoClassSymbol unshown;
    EXPECT_EQ(&frmClassSymbol::Instance(), window) << "one window for every opener";
    unshown.Hide();  // never shown: nothing happens
    EXPECT_TRUE(window->isDraw);
    EXPECT_NE(RendererOf(QStringLiteral("林区")), nullptr);
  }
  // Existing may answer null, whereas Instance returns a reference and so has to have a window to
  // give. The window goes even though the opener that ended had never shown it.
  EXPECT_EQ(frmClassSymbol::Existing(), nullptr) << "ending an opener unloads the window";

  // The fixture's opener outlived the window it had shown, and must be able to open a fresh one.
  opener.Show(&map, &host);
  EXPECT_EQ(form().comLayName->currentIndex(), -1) << "the layer list refilled, nothing chosen";
  Choose(QStringLiteral("林区"), QStringLiteral("4"));
  form().Command1->click();
  ASSERT_TRUE(form().isVisible());
  EXPECT_EQ(form().parentWidget(), &host);
  // Hide on an opener that was shown does both jobs: it takes the renderer off the layer and
  // closes the window from view.
  opener.Hide();
  EXPECT_EQ(RendererOf(QStringLiteral("林区")), nullptr);
  EXPECT_FALSE(form().isDraw);
  EXPECT_FALSE(form().isVisible());
}

}  // namespace
