// The unique-value thematic map: the distinct values of a field as text in
// the order met (Null passed over, an empty text kept), the colour of each
// value as the renderer gives it and as a double click changes it, the fill
// symbols after the two check boxes, "应用", "清空" and the opener's Hide,
// and the legend's columns of 30 rows.

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "maptools/thematic/MoSpecialSymbol.h"
#include "maptools/thematic/frmSpecialSymbol.h"
#include "platform/mo/Map.h"
#include "tests/maptools/thematic/ThemeFixture.h"
#include "tests/support/ScriptedDialogs.h"

using theme_test::Patches;
using theme_test::Pick;

namespace {

// Colours are ints with red in the low byte, so 0x0000FF is red and 0xFF0000 would be blue.
constexpr int kRed = 0x0000FF;

// A layer of one patch per value of 地类, 蓄积 counting up.
mo::MapLayer Kinds(const QString& name, const QVariantList& kinds) {
  std::vector<std::pair<QVariant, QVariant>> values;
  // The size is read before the pair goes in, so 蓄积 starts at 0 and goes up by one per patch, a
  // Null kind included.
  for (const QVariant& k : kinds) values.emplace_back(k, double(values.size()));
  return Patches(name, values, 6);
}

// Gives 类0 to 类(n-1), all different, so a layer made from them has exactly n values.
QVariantList Numbered(int n) {
  QVariantList out;
  for (int i = 0; i < n; ++i) out << QStringLiteral("类%1").arg(i);
  return out;
}

// The form is one instance shared by the tests, while the map, host and opener are new for each;
// SetUp hands the form the current map through Show. A test should set the choices and boxes it
// depends on.
class SpecialSymbolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map.resize(300, 200);
    // 地类 holds "A" twice, a Null and an empty text, so it gives three values; 蓄积 runs from 0 to 4
    // and gives five.
    ASSERT_TRUE(map.Layers().Add(Kinds(QStringLiteral("林区"), {QStringLiteral("A"), QStringLiteral("B"),
                                                                QStringLiteral("A"), QVariant(), QString()})));
    opener.Show(&map, &host);
  }
  frmSpecialSymbol& form() { return frmSpecialSymbol::Instance(); }
  // The layer comes first: picking another feature layer empties the field box, so a field picked
  // before it would be lost.
  void Choose(const QString& layer, const QString& field = QStringLiteral("地类")) {
    Pick(form().comLayName, layer);
    Pick(form().comFieldName, field);
  }
  // Ini() lets the open form take in a layer added after Show. A failed ASSERT leaves only this
  // helper; the calling test runs on.
  void Add(const mo::Layer& layer) {
    ASSERT_TRUE(map.Layers().Add(layer));
    form().Ini();
  }
  // Stops at myValueCount, because a list rebuilt shorter keeps the captions of its old rows
  // beyond the new count.
  QStringList Rows() {
    QStringList out;
    for (int i = 0; i < form().myValueCount; ++i) out << form().Picture2->RowCaption(i);
    return out;
  }
  // Gives the pointer the layer itself holds, null without a thematic map. Comparing it with
  // myRenderer tells whether form and layer share one object.
  mo::RendererPtr RendererOf(const QString& layer) { return map.Layers().Item(layer).AsMapLayer()->Renderer(); }

  // Members are destroyed in reverse order, so the opener goes before the map and the host it was
  // shown with.
  QWidget host;
  mo::Map map;
  MoSpecialSymbol opener;
};

TEST_F(SpecialSymbolTest, EachDistinctTextOnceInTheOrderMet) {
  Choose(QStringLiteral("林区"));
  EXPECT_EQ(Rows(), (QStringList{"A", "B", ""})) << "Null passed over, the empty text kept";
  const auto& r = form().myRenderer;
  ASSERT_EQ(r->ValueCount(), 3);
  EXPECT_EQ(r->Field(), QStringLiteral("地类"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r->Value(i), Rows()[i]);
    EXPECT_EQ(form().Picture2->RowColor(i), r->Symbol(i).Color()) << "the renderer's own colour";
  }
  EXPECT_NE(r->Symbol(0).Color(), r->Symbol(1).Color());

  // A whole number reads without decimals, 0.0 as "0". The patch whose 地类 is Null counts here,
  // since its 蓄积 is filled.
  Choose(QStringLiteral("林区"), QStringLiteral("蓄积"));
  EXPECT_EQ(Rows(), (QStringList{"0", "1", "2", "3", "4"}));
  Add(theme_test::MemoryLayer(QStringLiteral("样点"), mo::moShapeTypePoint, TableOf({{"蓄积", mo::moDouble, 12, 2}}),
                              {{mo::Point(1, 1), {1.5}}, {mo::Point(2, 2), {2.0}}, {mo::Point(3, 3), {1.5}}}));
  Choose(QStringLiteral("样点"), QStringLiteral("蓄积"));
  EXPECT_EQ(Rows(), (QStringList{"1.5", "2"}));
  EXPECT_EQ(form().myRenderer->SymbolType(), mo::moPointSymbol);
}

TEST_F(SpecialSymbolTest, NoValuesGiveNoRowsAndALegendOfTitleAlone) {
  // Two ways to have no values: records that are all Null, and no records. With a field chosen,
  // both still give a layout.
  Add(Kinds(QStringLiteral("空白"), {QVariant(), QVariant()}));
  Add(theme_test::MemoryLayer(QStringLiteral("无记录"), mo::moShapeTypePolygon,
                              TableOf({{"地类", mo::moString, 10}}), {}));
  for (const QString& layer : {QStringLiteral("空白"), QStringLiteral("无记录")}) {
    Choose(layer);
    EXPECT_EQ(form().myValueCount, 0) << layer.toStdString();
    EXPECT_EQ(form().Picture2->ListHeight(), 0);
    const auto l = form().LegendLayoutNow();
    ASSERT_TRUE(l);
    // One column is 500 of block and 2000 of text with a spacing of 10 on either side, 2520 twips;
    // zero rows leave the 500 of the title.
    EXPECT_EQ(l->Board, QSize(2520, 500)) << "board and title only";
    EXPECT_TRUE(l->Entries.empty());
  }
}

TEST_F(SpecialSymbolTest, ThirtyValuesFillOneColumnAndTheThirtyFirstStartsASecond) {
  // Each row adds 200 + 10 to the height: one gives 500 + 210 = 710, thirty give 6800. From 31 on
  // only the width grows, by 2500 a column.
  const struct {
    int values;
    QSize board;
  } cases[] = {{1, QSize(2520, 710)}, {30, QSize(2520, 6800)}, {31, QSize(5020, 6800)}, {60, QSize(5020, 6800)}};
  // At 15 twips a pixel this is 6000 × 7500 twips; the largest legend ends at 300 + 5020 = 5320
  // across and 300 + 6800 = 7100 down, so nothing is cut.
  map.resize(400, 500);  // room for 30 rows
  for (const auto& c : cases) {
    const QString name = QStringLiteral("值%1").arg(c.values);
    Add(Kinds(name, Numbered(c.values)));
    Choose(name);
    const auto l = form().LegendLayoutNow();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Board, c.board) << c.values << " values";
    if (c.values == 31) {
      EXPECT_EQ(l->Entries[30], QPoint(300 + 10 + 2500, 800)) << "the top of column two";
    }
  }
}

TEST_F(SpecialSymbolTest, FillSymbolsFollowTheTwoBoxes) {
  Choose(QStringLiteral("林区"));
  // The light fill shows only together with the outline; without an outline the fill stays solid
  // even when the light box is checked.
  const struct {
    bool outline, light;
    int style;
  } cases[] = {{true, false, mo::moSolidFill}, {true, true, mo::moLightGrayFill}, {false, true, mo::moSolidFill}};
  for (const auto& c : cases) {
    // click() flips a box, so it is used only where the state differs; the cases then hold
    // whatever state the boxes start in.
    if (form().chkUV->isChecked() != c.outline) form().chkUV->click();
    if (form().Check1->isChecked() != c.light) form().Check1->click();
    const auto& r = form().myRenderer;
    ASSERT_EQ(r->SymbolType(), mo::moFillSymbol);
    for (int i = 0; i < r->ValueCount(); ++i) {
      const mo::Symbol& s = r->Symbol(i);
      EXPECT_EQ(s.Outline(), c.outline);
      // Without an outline the outline colour equals the fill, so no edge stands out; with one it
      // is 0, black.
      EXPECT_EQ(s.OutlineColor(), c.outline ? 0 : s.Color());
      EXPECT_EQ(s.Style(), c.style) << "outline " << c.outline << ", light fill " << c.light;
    }
  }
  Add(theme_test::MemoryLayer(QStringLiteral("样点"), mo::moShapeTypeMultipoint, TableOf({{"地类", mo::moString, 10}}),
                              {{mo::Point(1, 1), {QStringLiteral("A")}}}));
  Choose(QStringLiteral("样点"));
  EXPECT_EQ(form().myRenderer->SymbolType(), mo::moPointSymbol) << "a multipoint layer";
}

TEST_F(SpecialSymbolTest, ASwatchColourLastsUntilTheNextBuild) {
  Add(Kinds(QStringLiteral("五类"), Numbered(5)));
  Choose(QStringLiteral("五类"));
  // Applying comes before the recolouring, so that the layer already holds the form's renderer
  // when the swatch changes it.
  form().Command1->click();
  testing_support::ScriptedDialogs dialogs;
  dialogs.Color(kRed);
  QTest::mouseDClick(form().Picture2->PicColor[3], Qt::LeftButton);
  EXPECT_EQ(form().Picture2->RowColor(3), kRed);
  EXPECT_EQ(form().myRenderer->Symbol(3).Color(), kRed);
  // Both hold the same object, so the red set through the swatch reaches the layer without a
  // second "应用".
  EXPECT_EQ(RendererOf(QStringLiteral("五类")), form().myRenderer) << "the applied layer's value too";

  form().Check1->click();
  EXPECT_NE(form().myRenderer->Symbol(3).Color(), kRed) << "a new renderer: the red is gone";
  EXPECT_EQ(std::static_pointer_cast<mo::ValueMapRenderer>(RendererOf(QStringLiteral("五类")))->Symbol(3).Color(),
            kRed)
      << "the layer keeps the renderer it was given";
}

TEST_F(SpecialSymbolTest, ManyValuesListEveryRowAndTheLegendNamesWhatItLeavesOut) {
  Add(Kinds(QStringLiteral("千类"), Numbered(3000)));
  Choose(QStringLiteral("千类"));
  ASSERT_EQ(form().myValueCount, 3000);
  SwatchList* list = form().Picture2;
  EXPECT_EQ(list->ListHeight(), 3000 * 250);
  EXPECT_EQ(list->RowCaption(2999), QStringLiteral("类2999"));
  EXPECT_EQ(list->RowColor(2999), form().myRenderer->Symbol(2999).Color());
  // PicColor has a place for every row, null until the row's controls are made, so this counts the
  // rows that have controls.
  const auto withControls = [list] {
    return std::count_if(list->PicColor.begin(), list->PicColor.end(), [](auto* box) { return box != nullptr; });
  };
  EXPECT_LE(withControls(), 10) << "only the rows in view have controls";

  // Scrolled to the end, the last row shows and takes a double click.
  list->VScroll1->setValue(list->VScroll1->maximum());
  ASSERT_TRUE(list->PicColor[2999]);
  EXPECT_TRUE(list->PicColor[2999]->isVisibleTo(list));
  EXPECT_EQ(list->LabColor[2999]->text(), QStringLiteral("类2999"));
  // The bound is twice the first one, since the rows of the first view may keep their controls.
  EXPECT_LE(withControls(), 20);
  testing_support::ScriptedDialogs dialogs;
  dialogs.Color(kRed);
  QTest::mouseDClick(list->PicColor[2999], Qt::LeftButton);
  EXPECT_EQ(form().myRenderer->Symbol(2999).Color(), kRed);
  EXPECT_EQ(list->RowColor(2999), kRed);

  // A map of 300 × 200 pixels (4500 × 3000 twips) has room for two columns
  // of 9 rows of the default legend (R 30, S 10, BW 500, BH 200, TW 2000)
  // and the line under them.
  form().Command1->click();
  const auto l = form().LegendLayoutNow();
  ASSERT_TRUE(l);
  // Nine rows and the line end at 300 + 500 + 10 × 210 = 2900 of 3000 twips. The second column's
  // blocks span 2810 to 3310, inside 4500; a third column would start at 5310.
  EXPECT_EQ(std::count_if(l->Entries.begin(), l->Entries.end(), [](const auto& e) { return e.has_value(); }), 18);
  EXPECT_EQ(l->LeftOut, 2982);
  EXPECT_EQ(l->Entries[8], QPoint(310, 800 + 8 * 210));
  // Cutting rows does not renumber: a column still stands for 30 values, so 0 to 8 and 30 to 38
  // are drawn and 9 to 29 are left out.
  EXPECT_FALSE(l->Entries[9]);
  EXPECT_EQ(l->Entries[30], QPoint(2810, 800));
  EXPECT_EQ(l->Note, QPoint(310, 800 + 9 * 210));
  EXPECT_EQ(l->Board, QSize(5020, 10 * 210 + 500));
}

TEST_F(SpecialSymbolTest, ApplyNeedsAFieldAndAnotherLayerEndsTheLegend) {
  Pick(form().comLayName, QStringLiteral("林区"));
  form().Command1->click();
  EXPECT_EQ(RendererOf(QStringLiteral("林区")), nullptr) << "no field chosen";
  EXPECT_FALSE(form().isDraw);

  Add(Kinds(QStringLiteral("林带"), {QStringLiteral("X")}));
  Choose(QStringLiteral("林区"));
  form().Command1->click();
  EXPECT_TRUE(form().isDraw);
  ASSERT_EQ(RendererOf(QStringLiteral("林区")), form().myRenderer);
  ASSERT_TRUE(form().LegendLayoutNow());
  // Only the legend ends with the new choice; the map of the layer chosen before stays until "清空"
  // or Hide.
  Pick(form().comLayName, QStringLiteral("林带"));
  EXPECT_EQ(form().comFieldName->currentIndex(), -1);
  EXPECT_FALSE(form().LegendLayoutNow()) << "no field chosen: no legend from the next redraw on";
  EXPECT_NE(RendererOf(QStringLiteral("林区")), nullptr) << "the themed layer keeps its renderer";
}

TEST_F(SpecialSymbolTest, AnImageLayerLeavesEverythingAsItWas) {
  QTemporaryDir dir;
  Add(theme_test::Picture(dir.filePath(QStringLiteral("影像.png")), QStringLiteral("影像")));
  Choose(QStringLiteral("林区"));
  // A copy of the pointer, which keeps the renderer alive, so equality later means that no new one
  // was built.
  const auto before = form().myRenderer;
  Pick(form().comLayName, QStringLiteral("影像"));
  EXPECT_EQ(form().comFieldName->currentText(), QStringLiteral("地类"));
  EXPECT_EQ(form().myRenderer, before);
  EXPECT_EQ(Rows(), (QStringList{"A", "B", ""}));
}

// "清空" and Hide take off whatever thematic map a feature layer has, one of
// the graduated window's too.
TEST_F(SpecialSymbolTest, ClearAndHideTakeOffEveryThematicMap) {
  Add(Kinds(QStringLiteral("林带"), {QStringLiteral("X")}));
  for (const bool hide : {false, true}) {
    Choose(QStringLiteral("林区"));
    form().Command1->click();
    // Set on the layer directly, so the form has never seen this renderer and must go through the
    // layers to find it.
    map.Layers().Item(QStringLiteral("林带")).AsMapLayer()->SetRenderer(std::make_shared<mo::ClassBreaksRenderer>());
    if (hide) {
      opener.Hide();
      EXPECT_FALSE(form().isVisible());
    } else {
      form().Command3->click();
      EXPECT_TRUE(form().isVisible());
    }
    EXPECT_EQ(RendererOf(QStringLiteral("林区")), nullptr);
    EXPECT_EQ(RendererOf(QStringLiteral("林带")), nullptr);
    EXPECT_FALSE(form().isDraw);
    EXPECT_EQ(form().myValueCount, 3) << "the choices and the renderer stay";
    // Brings the window back after Hide, so each pass ends with it open on the same map.
    opener.Show(&map, &host);
  }
}

}  // namespace
