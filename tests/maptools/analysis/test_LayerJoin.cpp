// The layer join: points into the polygons that hold them and polygons into
// the points inside them, the later source winning, sources without shape,
// the choice between the automatic and the click join, the click join's
// question and its answers, and the failure path on an image layer.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include "platform/mo/CoordSys.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "tests/maptools/analysis/LinkDataFixture.h"
#include "tests/support/ScriptedResponder.h"

using namespace link_test;
using testing_support::ScriptedResponder;

namespace {

const mo::TableDesc kTable = TableOf({{"编号", mo::moString, 20}, {"名称", mo::moString, 20}});

class LayerJoin : public LinkWindow {
 protected:
  void SetUp() override {
    MapOnForm::SetUp();
    // Two overlapping polygons and one apart; points inside one, both, none.
    zones = ValueLayer(dir.path(), QStringLiteral("zones"), mo::moShapeTypePolygon, kTable,
                       {{Square(10, 10, 40), {QStringLiteral("Z1"), QStringLiteral("-")}},
                        {Square(30, 10, 40), {QStringLiteral("Z2"), QStringLiteral("-")}},
                        {Square(150, 10, 40), {QStringLiteral("Z3"), QStringLiteral("-")}}},
                       FillSymbol(0x00FF00));
    plots = ValueLayer(dir.path(), QStringLiteral("plots"), mo::moShapeTypePoint, kTable,
                       {{mo::Point(15, 20), {QStringLiteral("P1"), QStringLiteral("-")}},
                        {mo::Point(40, 20), {QStringLiteral("P2"), QStringLiteral("-")}},
                        {mo::Point(100, 100), {QStringLiteral("P3"), QStringLiteral("-")}}},
                       MarkerSymbol(0x0000FF));
    ASSERT_TRUE(map.Layers().Add(zones));
    ASSERT_TRUE(map.Layers().Add(plots));
    Frame();
    window = MoLinkData::Show(&map, nullptr, QString());
    ASSERT_NE(window, nullptr);
    window->Option10->setChecked(true);
  }
  void Choose(const QString& source, const QString& target) {
    Pick(window->Combo10, source);
    Pick(window->Combo9, QStringLiteral("编号"));
    Pick(window->Combo12, target);
    Pick(window->Combo11, QStringLiteral("名称"));
  }
  // A press on the map at the pixel (x, y).
  void Click(int x, int y) {
    Q_EMIT map.MouseDown(1, 0, x * vb::Screen::TwipsPerPixelX(), y * vb::Screen::TwipsPerPixelY());
  }

  mo::MapLayer zones, plots;
};

TEST_F(LayerJoin, APointGoesIntoEveryPolygonThatHoldsIt) {
  Choose(QStringLiteral("plots"), QStringLiteral("zones"));
  window->Command3_Click();
  // P2 lies in both Z1 and Z2, and comes after P1, which lies in Z1 only.
  EXPECT_EQ(Values(zones, QStringLiteral("名称")), (QStringList{"P2", "P2", "-"}));
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
}

TEST_F(LayerJoin, APolygonGoesIntoThePointsInsideItTheLaterPolygonWinning) {
  Choose(QStringLiteral("zones"), QStringLiteral("plots"));
  window->Command3_Click();
  EXPECT_EQ(Values(plots, QStringLiteral("名称")), (QStringList{"Z1", "Z2", "-"}));
}

TEST_F(LayerJoin, ASourceFeatureWithoutShapeIsPassedOver) {
  const mo::MapLayer marks =
      ValueLayer(dir.path(), QStringLiteral("marks"), mo::moShapeTypePolygon, kTable,
                 {{mo::Shape(), {QStringLiteral("M0"), QString()}}, {Square(90, 90, 20), {QStringLiteral("M1"), QString()}}},
                 FillSymbol(0));
  ASSERT_TRUE(map.Layers().Add(marks));
  delete window;
  window = MoLinkData::Show(&map, nullptr, QString());
  window->Option10->setChecked(true);
  Choose(QStringLiteral("marks"), QStringLiteral("plots"));
  window->Command3_Click();
  EXPECT_EQ(Values(plots, QStringLiteral("名称")), (QStringList{"-", "-", "M1"}));
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
}

TEST_F(LayerJoin, EachModeOfTheLayerJoinIgnoresTheOthersTrigger) {
  Choose(QStringLiteral("plots"), QStringLiteral("zones"));
  window->Option12->setChecked(true);
  window->Command3_Click();
  EXPECT_EQ(Values(zones, QStringLiteral("名称")), (QStringList{"-", "-", "-"}));
  window->Option11->setChecked(true);
  ScriptedResponder boxes;  // a question would fail the test
  Click(15, 140);
  EXPECT_TRUE(boxes.Prompts().empty());
}

TEST_F(LayerJoin, AClickAsksBeforeWritingTheFirstPairUnderIt) {
  Choose(QStringLiteral("plots"), QStringLiteral("zones"));
  window->Option12->setChecked(true);
  {
    ScriptedResponder boxes;
    Click(100, 60);  // P3 alone, no zone there: nothing asked
    boxes.Msg(vb::vbNo, QStringLiteral("确定赋值吗？"));
    Click(15, 140);  // P1 over Z1
    EXPECT_EQ(Values(zones, QStringLiteral("名称")), (QStringList{"-", "-", "-"}));
    boxes.Msg(vb::vbYes, QStringLiteral("确定赋值吗？")).Msg(vb::vbOK, QStringLiteral("保存成功！"));
    Click(15, 140);
    EXPECT_EQ(Values(zones, QStringLiteral("名称")), (QStringList{"P1", "-", "-"}));
    ASSERT_EQ(boxes.Prompts().size(), 3u);
    EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("选择"));
    // The value overwrites the target's: Enter answers No.
    EXPECT_EQ(boxes.Prompts()[0].buttons, vb::vbYesNo | vb::vbChangesStored | vb::vbDefaultButton2);
    EXPECT_EQ(boxes.Prompts()[2].title, QStringLiteral("提示"));
  }
  // Unticked: a beep in place of the message.
  window->Check1->setChecked(false);
  ScriptedResponder boxes;
  boxes.Msg(vb::vbYes, QStringLiteral("确定赋值吗？"));
  Click(40, 140);  // P2 over Z1 and Z2: the first found of each
  EXPECT_EQ(boxes.Pending(), 0u);
  EXPECT_EQ(Values(zones, QStringLiteral("名称")).count(QStringLiteral("P2")), 1);
}

TEST_F(LayerJoin, AnImageLayerAsTargetFailsAndAsSourceDoesNothing) {
  ASSERT_TRUE(map.Layers().Add(theme_test::Picture(dir.path() + QStringLiteral("/影像.png"), QStringLiteral("影像"))));
  delete window;
  window = MoLinkData::Show(&map, nullptr, QString());
  window->Option10->setChecked(true);
  Choose(QStringLiteral("plots"), QStringLiteral("zones"));
  window->Combo12->setCurrentIndex(window->Combo12->findText(QStringLiteral("影像")));
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  window->Label7->clear();
  window->Combo10->setCurrentIndex(window->Combo10->findText(QStringLiteral("影像")));
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QString());
}

}  // namespace

namespace {

mo::CoordSys Projected(int code) {
  mo::ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code)) << code;
  return p;
}

// The click join on a map in CGCS2000 zone 38 (X with the zone number in
// front) whose layers may lie in the same projection without the zone
// number (CM 114E), so that a layer's X is the map's less 38,000,000.
class CarriedLayerJoin : public MapOnForm {
 protected:
  static constexpr double kZone = 38000000, X0 = 38500000, Y0 = 4500000;
  void TearDown() override {
    delete window;
    MapOnForm::TearDown();
  }
  // A layer of one feature at (x, y) of the map's system, stored in the
  // layer's own system.
  mo::MapLayer Layer(const QString& name, int shapeType, bool carried, const QString& key) {
    const double shift = carried ? kZone : 0;
    const mo::Shape shape = shapeType == mo::moShapeTypePoint
                                ? mo::Shape(mo::Point(X0 + 15 - shift, Y0 + 20))
                                : mo::Shape(Square(X0 + 10 - shift, Y0 + 10, 40));
    mo::MapLayer layer = ValueLayer(dir.path(), name, shapeType, kTable,
                                    {{shape, {key, QStringLiteral("-")}}}, FillSymbol(0x00FF00));
    layer.SetCoordinateSystem(Projected(carried ? 4547 : 4526));
    return layer;
  }
  void Click(double x, double y) {
    double tx = 0, ty = 0;
    map.FromMapPoint(mo::Point(X0 + x, Y0 + y), &tx, &ty);
    Q_EMIT map.MouseDown(1, 0, tx, ty);
  }
  frmLinkData* window = nullptr;
};

TEST_F(CarriedLayerJoin, AClickFindsTheFeaturesOfLayersInAnotherSystemThanTheMaps) {
  const struct {
    const char* name;
    bool sourceCarried, targetCarried;
  } cases[] = {{"source carried", true, false}, {"target carried", false, true}, {"both carried", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delete window;
    map.Layers().Clear();
    const QString tag = QString::fromUtf8(c.name).left(1) + QString::number(c.sourceCarried + 2 * c.targetCarried);
    const mo::MapLayer zones = Layer("zones" + tag, mo::moShapeTypePolygon, c.targetCarried, QStringLiteral("Z1"));
    const mo::MapLayer plots = Layer("plots" + tag, mo::moShapeTypePoint, c.sourceCarried, QStringLiteral("P1"));
    ASSERT_TRUE(map.Layers().Add(zones));
    ASSERT_TRUE(map.Layers().Add(plots));
    map.SetCoordinateSystem(Projected(4526));
    map.SetExtent(mo::Rectangle(X0, Y0 + 160, X0 + 240, Y0));
    window = MoLinkData::Show(&map, nullptr, QString());
    ASSERT_NE(window, nullptr);
    window->Option10->setChecked(true);
    window->Option12->setChecked(true);
    Pick(window->Combo10, plots.Name());
    Pick(window->Combo9, QStringLiteral("编号"));
    Pick(window->Combo12, zones.Name());
    Pick(window->Combo11, QStringLiteral("名称"));
    ScriptedResponder boxes;
    boxes.Msg(vb::vbYes, QStringLiteral("确定赋值吗？")).Msg(vb::vbOK, QStringLiteral("保存成功！"));
    Click(15, 20);
    EXPECT_EQ(boxes.Pending(), 0u);
    EXPECT_EQ(Values(zones, QStringLiteral("名称")), QStringList{"P1"});
  }
}

}  // namespace
