// Bar charts over a map: the heights and places of the bars, the fields'
// maxima, MoChart's preparation and switching, the window "柱状图设置" and
// its rows, and pictures of both front ends compared with the references in
// tests/data/maptools/thematic.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "maptools/thematic/FeatureAnchor.h"
#include "maptools/thematic/MoChart.h"
#include "maptools/thematic/MoChartSet.h"
#include "maptools/thematic/frmMoChart.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/Screen.h"
#include "tests/maptools/thematic/ValueLayers.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedDialogs.h"

using testing_support::ScriptedDialogs;

namespace {

// The macro has to expand to a string literal, since it is joined to the rest of the path at
// compile time.
const QString kReferences = QStringLiteral(TARVOKIN_TEST_DATA_DIR "/maptools/thematic");
constexpr int kTolerance = 16;
constexpr int kAllowed = 0;

// These have to spell the column names of ThreeNumbers exactly: fields are found by name, and
// FieldMaximum answers an unknown name with 0 instead of an error.
const QString kA = QStringLiteral("蓄积"), kB = QStringLiteral("面积"), kC = QStringLiteral("株数");

// The column order matters twice: the values in Plots are given by position, and the window's
// lists show the fields in this order, so index 2 is kC there.
mo::TableDesc ThreeNumbers() {
  return TableOf({{"蓄积", mo::moDouble, 12, 2}, {"面积", mo::moDouble, 12, 2}, {"株数", mo::moLong, 9}});
}

// Three plots whose fields have the maxima 10, 20 and 40; the first holds
// 5, 20, 10, the third a negative value and a NULL.
std::vector<Feature> Plots() {
  // The expected bars below follow this order, feature by feature. The negative value and the NULL
  // share one feature, so a single group shows both a bar below its base and a flat one.
  return {{mo::Point(60, 40), {5.0, 20.0, 10}},
          {mo::Point(180, 40), {10.0, 0.0, 40}},
          {mo::Point(120, 110), {-5.0, QVariant(), 40}}};
}

// An L-shaped patch whose extent's centre (50, 50) lies outside it.
mo::Shape LShape() {
  // The extent runs from 0 to 100 both ways, but the patch is cut away where x and y both exceed
  // 40, which is where (50, 50) lies.
  return mo::Polygon(mo::Points{mo::Point(0, 0), mo::Point(0, 100), mo::Point(40, 100), mo::Point(40, 40),
                                mo::Point(100, 40), mo::Point(100, 0)});
}

// Bars as (left, bottom, width, signed height) in map units.
struct BarBox {
  // x and y are the corner on the base line; h is below 0 for a bar that hangs down from it, so
  // the sign is part of the comparison.
  double x, y, w, h;
  int field;
  // Corners and sizes come out of floating-point arithmetic, so they are compared within 1e-9; the
  // field's index has to match exactly.
  bool operator==(const BarBox& o) const {
    return std::abs(x - o.x) < 1e-9 && std::abs(y - o.y) < 1e-9 && std::abs(w - o.w) < 1e-9 &&
           std::abs(h - o.h) < 1e-9 && field == o.field;
  }
};
// Lets a failed comparison print the bars as readable numbers.
std::ostream& operator<<(std::ostream& os, const BarBox& b) {
  return os << "(" << b.x << "," << b.y << " w" << b.w << " h" << b.h << " #" << b.field << ")";
}

// Runs EachBar and turns each polygon it hands over back into a BarBox, in the order of the calls.
// Width and height are in twips, and the default scale of one map unit per twip lets the expected
// numbers be written down directly.
std::vector<BarBox> BarsOf(mo::Recordset& records, const QStringList& fields, const std::vector<double>& maxima,
                         qint32 width, qint32 height, barchart::ViewScale scale = {1, 1}) {
  std::vector<BarBox> out;
  barchart::EachBar(records, fields, maxima, width, height, scale, [&](const mo::Polygon& p, int i) {
    // The ring is read as four corners without a repeated closing point: first the two on the base
    // line from left to right, then the one above or below the second. The differences between
    // them give the width and the signed height.
    const mo::Points& ring = p.Parts().Item(0);
    EXPECT_EQ(ring.Count(), 4);
    out.push_back({ring.Item(0).X(), ring.Item(0).Y(), ring.Item(1).X() - ring.Item(0).X(),
                   ring.Item(2).Y() - ring.Item(1).Y(), i});
  });
  return out;
}

// Sizes are handed over in twips; multiplying by this states them in pixels, whatever the screen's
// resolution.
double Tpp() { return vb::Screen::TwipsPerPixelX(); }

}  // namespace

TEST(BarHeight, ValueTimesFullHeightOverTheMaximumRoundedHalfToEven) {
  struct Case {
    QVariant value;
    qint32 full;
    double maximum;
    // An empty optional means that no bar is drawn at all, which differs from 0, a bar without
    // height.
    std::optional<qint32> height;
  };
  // Worked through: 10 × 200 ÷ 40 = 50. The halves are 5 × 1 ÷ 10 = 0.5 → 0, 5 × 3 ÷ 10 = 1.5 → 2
  // and 7 × 1 ÷ 2 = 3.5 → 4; only the first tells rounding to even from rounding away from zero,
  // which would give 1. A text that reads as a number counts as that number.
  const Case cases[] = {
      {5.0, 200, 10, 100},   {20, 200, 20, 200},          {10, 200, 40, 50},
      {5, 1, 10, 0},         {5, 3, 10, 2},               {7, 1, 2, 4},  // 3.5 → 4
      {-5.0, 200, 10, -100}, {QStringLiteral("5"), 200, 10, 100},
      // No number: a flat bar, whatever the maximum.
      {QVariant(), 200, 10, 0}, {QStringLiteral("abc"), 200, 10, 0}, {QVariant(), 200, 0, 0},
      // A number over a maximum of 0, or a height beyond 32 bits: no bar.
      {5, 200, 0, std::nullopt}, {1e10, 200, 1, std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(barchart::BarHeight(c.value, c.full, c.maximum), c.height)
        << c.value.toString().toStdString() << " × " << c.full << " ÷ " << c.maximum;
}

TEST(FeatureAnchor, PointItselfOrTheCentreOfTheExtent) {
  const mo::Line line(mo::Points{mo::Point(0, 0), mo::Point(10, 4)});
  struct Case {
    mo::Shape shape;
    std::optional<mo::Point> at;
  };
  // The line's extent is 10 by 4, hence (5, 2). The L-shaped patch shows that the centre is taken
  // even where it lies outside the shape. A set of points and an empty shape have no anchor.
  const Case cases[] = {{mo::Point(3, 4), mo::Point(3, 4)},
                        {line, mo::Point(5, 2)},
                        {LShape(), mo::Point(50, 50)},
                        {mo::Points{mo::Point(1, 1), mo::Point(3, 3)}, std::nullopt},
                        {mo::Shape(), std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<mo::Point> at =
        FeatureAnchor(mo::Field(QStringLiteral("shape"), QVariant::fromValue(c.shape)));
    // This has to be an ASSERT: the lines below read c.at whenever at holds a value.
    ASSERT_EQ(at.has_value(), c.at.has_value()) << c.shape.ShapeType();
    if (at) {
      EXPECT_TRUE(at->X() == c.at->X() && at->Y() == c.at->Y()) << c.shape.ShapeType();
    }
  }
  EXPECT_FALSE(FeatureAnchor(mo::Field(QStringLiteral("shape"), QVariant())));
}

// A map with two layers, the plots lying over the patches. Layers().Add puts a new layer on top at
// index 0, so here the plots are 0 and the patches 1, and a layer added by a test moves both up by
// one.
class BarCharts : public MapOnForm {
 protected:
  void SetUp() override {
    MapOnForm::SetUp();
    ASSERT_TRUE(map.Layers().Add(ValueLayer(dir.path(), QStringLiteral("林区"), mo::moShapeTypePolygon,
                                            TableOf({{"蓄积", mo::moDouble, 12, 2}}),
                                            {{LShape(), {8.0}}, {Box(150, 100, 230, 150), {4.0}}},
                                            FillSymbol(0xCCEEDD))));
    ASSERT_TRUE(map.Layers().Add(ValueLayer(dir.path(), QStringLiteral("样地"), mo::moShapeTypePoint,
                                            ThreeNumbers(), Plots(), MarkerSymbol(0x000000))));
    Frame();
    // Taken last, with both layers in place, as the picture without any bars. A test that adds a
    // layer needs a picture of its own to compare with.
    plain = Picture();
  }
  std::shared_ptr<mo::Recordset> Records(int index) { return FeatureRecords(map, index); }
  // MoChart's charts of the plots: bars 10 pixels wide, 40 high at the maxima.
  void IniPlots(MoChart& chart) {
    // Colours go with fields by position, and the low byte is red, so 0x0000FF draws the first
    // field in red. ChoosePlots sets the same fields, colours and sizes in the window, and the two
    // have to stay equal for their pictures to match.
    chart.Ini(&map, 0, {kA, kB, kC}, {0x0000FF, 0x00AA00, 0xFF0000}, qint32(10 * Tpp()), qint32(40 * Tpp()));
  }

  QImage plain;
};

TEST_F(BarCharts, TheFieldsMaximaIgnoreNegativeAndMissingValues) {
  auto plots = Records(0);
  // The plots hold 5, 10 and −5 here, so the maximum is 10; the negative value is not taken by its
  // size.
  EXPECT_EQ(barchart::FieldMaximum(*plots, kA), 10);
  EXPECT_EQ(barchart::FieldMaximum(*plots, kB), 20);
  EXPECT_EQ(barchart::FieldMaximum(*plots, kC), 40);
  EXPECT_EQ(barchart::FieldMaximum(*plots, QStringLiteral("没有")), 0);
  // A field with no positive value keeps 0 and so draws no bar for its numbers.
  ASSERT_TRUE(map.Layers().Add(ValueLayer(dir.path(), QStringLiteral("负值"), mo::moShapeTypePoint,
                                          TableOf({{"蓄积", mo::moDouble, 12, 2}}),
                                          {{mo::Point(1, 1), {-3.0}}, {mo::Point(2, 2), {QVariant()}}},
                                          MarkerSymbol(0))));
  // The layer just added is now index 0, so this reads the two new points and not the plots.
  auto negative = Records(0);
  EXPECT_EQ(barchart::FieldMaximum(*negative, kA), 0);
  // −3 over a maximum of 0 gives no bar, while the NULL of the second point gives one of height 0.
  // Its left edge is 2 − 80 ÷ 2 = −38.
  const std::vector<BarBox> bars = BarsOf(*negative, {kA}, {0}, 80, 200);
  ASSERT_EQ(bars.size(), 1u) << "the NULL still gives its flat bar";
  EXPECT_EQ(bars[0], (BarBox{2 - 40, 2, 80, 0, 0}));
}

TEST_F(BarCharts, ThreeFieldsStandSideBySideOnTheFeature) {
  auto plots = Records(0);
  const std::vector<BarBox> bars = BarsOf(*plots, {kA, kB, kC}, {10, 20, 40}, 80, 200);
  // x0 = cx − 3 × 80 ÷ 2 + i × 80; heights 100, 200, 50 for 5, 20, 10.
  const std::vector<BarBox> expected = {
      {-60, 40, 80, 100, 0}, {20, 40, 80, 200, 1}, {100, 40, 80, 50, 2},   // 5, 20, 10
      {60, 40, 80, 200, 0},  {140, 40, 80, 0, 1},  {220, 40, 80, 200, 2},  // 10, 0, 40
      {0, 110, 80, -100, 0}, {80, 110, 80, 0, 1},  {160, 110, 80, 200, 2}, // −5 below, NULL flat
  };
  EXPECT_EQ(bars, expected);
}

TEST_F(BarCharts, BarsKeepTheirSizeOnScreenAtEveryZoom) {
  auto plots = Records(0);
  // Two map units per twip across, three up: the bar's map size follows.
  const std::vector<BarBox> bars = BarsOf(*plots, {kA}, {10}, 80, 200, {2, 3});
  ASSERT_FALSE(bars.empty());
  // The width is 80 × 2 = 160, so the left edge lies half of that, 80, to the left of 60. The
  // height is 100 twips for the value 5, times 3 = 300. The anchor itself is not scaled.
  EXPECT_EQ(bars[0], (BarBox{60 - 80, 40, 160, 300, 0}));
  // The map's own scale: the view's width in map units over its width in twips.
  map.SetExtent(mo::Rectangle(0, 320, 480, 0));
  // The extent is 480 map units wide and 320 high; each axis gets its own factor.
  const barchart::ViewScale s = barchart::ScaleOf(map);
  EXPECT_NEAR(s.sx, 480 / map.WidthTwips(), 1e-12);
  EXPECT_NEAR(s.sy, 320 / map.HeightTwips(), 1e-12);
}

TEST_F(BarCharts, AGroupStandsOnThePolygonsExtentCentreAndBadFieldsDrawNoBar) {
  auto patches = Records(1);
  // The missing field draws nothing but keeps its place: the group counts as two bars of 20, so
  // the first starts at 50 − 20 = 30 and not at 40, where a single bar would stand. The second
  // patch has its centre at (190, 125), which gives 190 − 20 = 170 and a height of 4 × 100 ÷ 8 =
  // 50.
  const std::vector<BarBox> bars = BarsOf(*patches, {kA, QStringLiteral("没有")}, {8, 8}, 20, 100);
  const std::vector<BarBox> expected = {{30, 50, 20, 100, 0}, {170, 125, 20, 50, 0}};
  EXPECT_EQ(bars, expected);
  EXPECT_TRUE(BarsOf(*patches, {}, {}, 20, 100).empty());
  // A field without a maximum (MoChart unprepared) draws nothing.
  EXPECT_TRUE(BarsOf(*patches, {kA}, {}, 20, 100).empty());
}

TEST_F(BarCharts, MoChartDrawsOnlyWhileShownAndOverEveryLayer) {
  // A layer on top of the plots: the bars are drawn after it too.
  ASSERT_TRUE(map.Layers().Add(ValueLayer(dir.path(), QStringLiteral("林带"), mo::moShapeTypePolygon,
                                          TableOf({{"备注", mo::moString, 10}}),
                                          {{Box(40, 30, 90, 90), {QStringLiteral("带")}}}, FillSymbol(0x99CCFF))));
  // The belt covers the plot at (60, 40), so bars drawn along with the plots' own layer would
  // partly vanish under it. The fixture's plain picture has no belt and cannot be used here.
  const QImage withBelt = Picture();
  MoChart chart;
  // Index 1, because the belt has pushed the plots down by one place.
  chart.Ini(&map, 1, {kA, kB, kC}, {0x0000FF, 0x00AA00, 0xFF0000}, qint32(10 * Tpp()), qint32(40 * Tpp()));
  EXPECT_EQ(chart.Maxima(), (std::vector<double>{10, 20, 40}));
  EXPECT_EQ(Picture(), withBelt) << "nothing before Show";
  chart.Show();
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(), QStringLiteral("bars-chart"), kTolerance, kAllowed));
  chart.Hide();
  EXPECT_EQ(Picture(), withBelt);
}

TEST_F(BarCharts, IniPreparesNothingForABadLayerOrUnpairedColours) {
  struct Case {
    const char* why;
    int layer;
    std::vector<int> colors;
  };
  // Each case breaks one condition only; the fields are good in all of them, so the reason for the
  // empty maxima is clear.
  const Case cases[] = {{"index below 0", -1, {255, 255, 255}},
                        {"no such layer", 5, {255, 255, 255}},
                        {"two colours for three fields", 0, {255, 255}}};
  for (const Case& c : cases) {
    MoChart chart;
    chart.Ini(&map, c.layer, {kA, kB, kC}, c.colors, 150, 600);
    EXPECT_TRUE(chart.Maxima().empty()) << c.why;
    // Show is called all the same: a chart that is not prepared has to leave the map's picture
    // unchanged.
    chart.Show();
    EXPECT_EQ(Picture(), plain) << c.why;
  }
  // A new Ini on good settings prepares again.
  MoChart chart;
  // The same object first gets a bad index, so the next line shows that a failed Ini leaves
  // nothing behind that blocks a good one.
  chart.Ini(&map, -1, {kA}, {255}, 150, 600);
  chart.Ini(&map, 0, {kA}, {255}, 150, 600);
  EXPECT_EQ(chart.Maxima(), (std::vector<double>{10}));
}

// The window, fresh for every test, listing the map's two layers.
class BarWindow : public BarCharts {
 protected:
  // The order counts: the set gets its map before it shows the window, and the window is looked up
  // only after Show, when it is there with its layers listed.
  void SetUp() override {
    BarCharts::SetUp();
    set.Ini(&map);
    set.Show(&form);
    w = &frmMoChart::Instance();
  }
  // The window is a single instance shared through Instance(), so it is deleted here; its rows,
  // colours and shown state would otherwise reach the next test. It is a child of form and
  // therefore goes before the base class clears up.
  void TearDown() override {
    if (frmMoChart::Exists()) delete &frmMoChart::Instance();
    BarCharts::TearDown();
  }
  // The plots' three fields in three rows, coloured as IniPlots colours them.
  void ChoosePlots() {
    // The layer comes first, because choosing one refills the field lists and leaves no field
    // chosen.
    w->Combo1->setCurrentIndex(0);
    const int colors[] = {0x0000FF, 0x00AA00, 0xFF0000};
    const QString fields[] = {kA, kB, kC};
    for (int i = 0; i < 3; ++i) {
      // A row can be added only once the last one has a field, so each new row waits until the row
      // before it is filled.
      if (i > 0) w->Command3->click();
      w->Combo2[i]->setCurrentIndex(w->Combo2[i]->findText(fields[i]));
      w->Picture1[i]->SetBackColor(colors[i]);
    }
    // If the product has a fraction, the window keeps its whole part, just as the qint32 casts in
    // IniPlots do, so both front ends get the same size.
    w->Text1->setText(QString::number(10 * Tpp()));
    w->Text2->setText(QString::number(40 * Tpp()));
  }
  // The window is 2100 twips high with one row and grows by 375 for each further one. Ten rows
  // make 2100 + 9 × 375 = 5475 twips, or 365 pixels at 15 twips per pixel.
  int WindowHeightFor(int rows) const {
    return int(std::lround((2100 + 375 * (rows - 1)) / vb::Screen::TwipsPerPixelY()));
  }

  MoChartSet set;
  frmMoChart* w = nullptr;
};

TEST_F(BarWindow, LoadsWithTheMapsLayersAndOneRowOfRedBars) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("柱状图设置"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->parentWidget(), &form);
  ASSERT_EQ(w->Combo1->count(), 2);
  EXPECT_EQ(w->Combo1->itemText(0), QStringLiteral("样地"));
  EXPECT_EQ(w->Combo1->currentIndex(), -1);
  EXPECT_EQ(w->Text1->text(), QStringLiteral("80"));
  EXPECT_EQ(w->Text2->text(), QStringLiteral("200"));
  EXPECT_EQ(w->RowsInUse(), 1);
  EXPECT_FALSE(w->Shown());
  // The controls of all the rows exist from the start and already carry the colour; using a row
  // only makes it visible.
  for (int i = 0; i < frmMoChart::kRows; ++i) {
    EXPECT_EQ(w->Combo2[i]->isVisible(), i == 0) << i;
    EXPECT_EQ(w->Picture1[i]->BackColor(), 0x0000FF) << i;
  }
  EXPECT_EQ(w->height(), WindowHeightFor(1));
  // Choosing a layer fills every row's list with all its fields, none chosen.
  w->Combo1->setCurrentIndex(0);
  // Rows not yet in use are filled too, so a row added later has its list ready.
  for (QComboBox* c : w->Combo2) {
    EXPECT_EQ(c->count(), 3);
    EXPECT_EQ(c->itemText(2), kC);
    EXPECT_EQ(c->currentIndex(), -1);
  }
}

TEST_F(BarWindow, RowsAreAddedAfterAChosenFieldUpToTenAndRemovedDownToOne) {
  w->Combo1->setCurrentIndex(0);
  w->Command3->click();
  EXPECT_EQ(w->RowsInUse(), 1) << "the last row has no field yet";
  w->Command4->click();
  EXPECT_EQ(w->RowsInUse(), 1) << "the first row stays";
  // Nine rounds fill rows 1 to 9 and add one each, which makes ten. With three fields the choices
  // repeat, so a field may stand in several rows.
  for (int n = 1; n <= 9; ++n) {
    w->Combo2[n - 1]->setCurrentIndex(n % 3);
    w->Command3->click();
  }
  EXPECT_EQ(w->RowsInUse(), 10);
  // The tenth row gets a field so that only the limit of ten can refuse the next click, and not an
  // empty last row.
  w->Combo2[9]->setCurrentIndex(1);
  w->Command3->click();
  EXPECT_EQ(w->RowsInUse(), 10) << "no eleventh row";
  EXPECT_TRUE(w->Combo2[9]->isVisible());
  EXPECT_EQ(w->height(), WindowHeightFor(10));
  EXPECT_GE(w->height(), w->sizeHint().height()) << "ten rows fit the window";
  w->Picture1[9]->SetBackColor(0x123456);
  w->Command4->click();
  EXPECT_EQ(w->RowsInUse(), 9);
  EXPECT_FALSE(w->Combo2[9]->isVisible());
  EXPECT_EQ(w->height(), WindowHeightFor(9));
  // A row taken out of use keeps its field and colour.
  w->Command3->click();
  EXPECT_EQ(w->Combo2[9]->currentIndex(), 1);
  EXPECT_EQ(w->Picture1[9]->BackColor(), 0x123456);
}

TEST_F(BarWindow, TheSizeBoxesTakeTheWholePartOrTheirDefaults) {
  struct Case {
    const char* text;
    qint32 width, height;
  };
  // The whole part is rounded down, so −1.5 becomes −2, and a negative size is passed on as it is.
  // Text that is no number, an empty box and a number beyond 32 bits give the defaults 80 and 300;
  // that 300 is not the 200 the height box opens with.
  const Case cases[] = {{"150.9", 150, 150}, {"80", 80, 80}, {"-1.5", -2, -2},
                        {"abc", 80, 300},    {"", 80, 300},  {"1e20", 80, 300}};
  for (const Case& c : cases) {
    w->Text1->setText(QString::fromUtf8(c.text));
    w->Text2->setText(QString::fromUtf8(c.text));
    EXPECT_EQ(w->ChartWidth(), c.width) << c.text;
    EXPECT_EQ(w->ChartHeight(), c.height) << c.text;
  }
}

TEST_F(BarWindow, AColourBoxTakesTheChosenColourAndBlackOnCancel) {
  ScriptedDialogs dialogs;
  // The answers are used in order: the first click gets green, the second a cancel. As the box is
  // green by then, the 0 at the end shows that a cancel overwrites the colour.
  dialogs.Color(0x00FF00).Cancel(ctl::DialogKind::Color);
  QTest::mouseClick(w->Picture1[0], Qt::LeftButton);
  EXPECT_EQ(w->Picture1[0]->BackColor(), 0x00FF00);
  QTest::mouseClick(w->Picture1[0], Qt::LeftButton);
  EXPECT_EQ(w->Picture1[0]->BackColor(), 0);
}

TEST_F(BarWindow, DrawsTheSameChartsAsMoChart) {
  ChoosePlots();
  EXPECT_EQ(Picture(), plain) << "nothing before 显示";
  w->Command2->click();
  EXPECT_TRUE(w->Shown());
  const QImage fromWindow = Picture();
  EXPECT_TRUE(MatchesReferenceIn(kReferences, fromWindow, QStringLiteral("bars-window"), kTolerance, kAllowed));
  // The window's bars have to be off before MoChart draws, or the last picture would hold both and
  // prove nothing about MoChart alone.
  w->Command5->click();
  EXPECT_EQ(Picture(), plain);
  MoChart chart;
  IniPlots(chart);
  chart.Show();
  // Compared directly, without the tolerance used for the reference picture.
  EXPECT_EQ(Picture(), fromWindow);
}

TEST_F(BarWindow, DrawingStopsUntilEveryRowInUseHasAFieldOfTheChosenLayer) {
  ChoosePlots();
  w->Command2->click();
  const QImage charts = Picture();
  ASSERT_NE(charts, plain);
  // Another layer empties the field lists: nothing is drawn.
  w->Combo1->setCurrentIndex(1);
  EXPECT_EQ(Picture(), plain);
  // The patches have one field, so all three rows take the same one. The bars return without
  // another click on 显示: the window stayed in its shown state and only waited for complete rows.
  for (int i = 0; i < 3; ++i) w->Combo2[i]->setCurrentIndex(0);
  EXPECT_NE(Picture(), plain);
  // 刷新 lists the layers again with none chosen.
  w->Command6->click();
  EXPECT_EQ(w->Combo1->count(), 2);
  EXPECT_EQ(w->Combo1->currentIndex(), -1);
  EXPECT_EQ(Picture(), plain);
}

TEST_F(BarWindow, ReturnKeepsTheChartsAndMoChartSetHideTakesThemOff) {
  ChoosePlots();
  w->Command2->click();
  const QImage charts = Picture();
  // Closes the window but leaves the drawing on, so Shown speaks of the charts and not of the
  // window's visibility.
  w->Command1->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->Shown());
  EXPECT_EQ(Picture(), charts);
  // Shown again with its settings kept.
  set.Show(&form);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->RowsInUse(), 3);
  // Unlike the window's own button, this both hides the window and stops the drawing.
  set.Hide();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->Shown());
  EXPECT_EQ(Picture(), plain);
}
