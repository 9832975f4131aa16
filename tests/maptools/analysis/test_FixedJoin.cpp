// The fixed join: each value kind on polygon, line and point layers, areas
// and perimeters checked against OGR's SQLite dialect, the four-boundary
// text with and without a coordinate system, and the failure path.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "platform/mo/CoordSys.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "tests/maptools/analysis/BufferDeductLayers.h"
#include "tests/maptools/analysis/LinkDataFixture.h"

using namespace link_test;

namespace {

std::vector<double> Numbers(const mo::MapLayer& layer, const QString& field) {
  std::vector<double> out;
  for (const QString& v : Values(layer, field)) out.push_back(v.toDouble());
  return out;
}

class FixedJoin : public LinkWindow {
 protected:
  void SetUp() override {
    MapOnForm::SetUp();
    // A clockwise square, a counter-clockwise triangle, a square with a hole.
    mo::Polygon holed(mo::Points{{100, 0}, {100, 30}, {130, 30}, {130, 0}});
    holed.Parts().Add(mo::Points{{110, 10}, {120, 10}, {120, 20}, {110, 20}});
    std::vector<Feature> features = {
        {Square(0, 0, 18), {QStringLiteral("A1"), 1, QStringLiteral("甲"), 0.0}},
        {mo::Polygon(mo::Points{{40, 0}, {53.5, 0}, {40, 10.25}}), {QStringLiteral("A2"), 2, QString(), 0.0}},
        {holed, {QStringLiteral("A3"), 3, QString(), 0.0}},
    };
    stands = ValueLayer(dir.path(), QStringLiteral("stands"), mo::moShapeTypePolygon, Table(), features,
                        FillSymbol(0x00FF00));
    ASSERT_TRUE(map.Layers().Add(stands));
    window = MoLinkData::Show(&map, nullptr, QString());
    ASSERT_NE(window, nullptr);
  }
  static mo::TableDesc Table() {
    return TableOf({{"编号", mo::moString, 20}, {"序号", mo::moLong, 9}, {"名称", mo::moString, 254},
                    {"面积", mo::moDouble, 19, 9}});
  }
  void Run(const QString& layer, const QString& field, QRadioButton* kind, const QString& condition = QString(),
           const QString& source = QString()) {
    Pick(window->Combo5, layer);
    Pick(window->Combo6, field);
    if (!source.isEmpty()) Pick(window->Combo8, source);
    kind->setChecked(true);
    window->Text3->setPlainText(condition);
    window->Command3_Click();
  }
  QString Shp(const mo::MapLayer& layer) const { return layer.GeoDataset()->Store()->Path(); }
};

TEST_F(FixedJoin, AreasAndPerimetersOfPolygonsAgreeWithOgr) {
  struct Case {
    QRadioButton* kind;
    const char* sql;
    double factor;
  };
  const std::vector<Case> cases = {
      {window->Option4, "select ST_Area(geometry) as v from stands", 1},
      {window->Option5, "select ST_Area(geometry) as v from stands", 3.0 / 2000},
      {window->Option6, "select ST_Perimeter(geometry) as v from stands", 1},
  };
  for (const Case& c : cases) {
    Run(QStringLiteral("stands"), QStringLiteral("面积"), c.kind);
    EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
    const std::vector<double> ours = Numbers(stands, QStringLiteral("面积"));
    const std::vector<double> ogr = analysistest::OgrValues(Shp(stands), QString::fromUtf8(c.sql), QStringLiteral("v"));
    ASSERT_EQ(ogr.size(), ours.size()) << c.sql;
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_GT(ours[i], 0) << c.sql;
      EXPECT_NEAR(ours[i], ogr[i] * c.factor, 1e-6) << c.sql << " record " << i;
    }
  }
}

TEST_F(FixedJoin, FixedTextsAndFieldValuesGoToTheFeaturesThatMeetTheCondition) {
  window->Text4->setText(QStringLiteral("乙"));
  Run(QStringLiteral("stands"), QStringLiteral("名称"), window->Option3, QStringLiteral("序号 >= 2"));
  EXPECT_EQ(Values(stands, QStringLiteral("名称")), (QStringList{"甲", "乙", "乙"}));
  // An empty fixed text writes an empty text.
  window->Text4->clear();
  Run(QStringLiteral("stands"), QStringLiteral("名称"), window->Option3, QStringLiteral("序号 = 3"));
  EXPECT_EQ(Values(stands, QStringLiteral("名称")), (QStringList{"甲", "乙", ""}));
  // Another field's value, and the same field, which changes nothing.
  Run(QStringLiteral("stands"), QStringLiteral("名称"), window->Option9, QString(), QStringLiteral("编号"));
  EXPECT_EQ(Values(stands, QStringLiteral("名称")), (QStringList{"A1", "A2", "A3"}));
  Run(QStringLiteral("stands"), QStringLiteral("序号"), window->Option9, QString(), QStringLiteral("序号"));
  EXPECT_EQ(Values(stands, QStringLiteral("序号")), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
  // The four-boundary text of the first square.
  Run(QStringLiteral("stands"), QStringLiteral("名称"), window->Option13, QStringLiteral("序号 = 1"));
  EXPECT_EQ(Values(stands, QStringLiteral("名称")).front(),
            QStringLiteral("东至:18°0'00\",18°0'00\"\n南至:,\n西至:,\n北至:18°0'00\","));
}

TEST_F(FixedJoin, KindsThatDoNotFitTheShapeLeaveTheFieldAsItWas) {
  const mo::MapLayer roads = ValueLayer(dir.path(), QStringLiteral("roads"), mo::moShapeTypeLine, Table(),
                                        {{mo::Line(mo::Points{{0, 50}, {30, 90}, {30, 100}}), {QString(), 1, QString(), 7.0}}},
                                        FillSymbol(0));
  const mo::MapLayer wells = ValueLayer(dir.path(), QStringLiteral("wells"), mo::moShapeTypePoint, Table(),
                                        {{mo::Point(5, 5), {QString(), 1, QStringLiteral("井"), 7.0}}}, MarkerSymbol(0));
  ASSERT_TRUE(map.Layers().Add(roads));
  ASSERT_TRUE(map.Layers().Add(wells));
  delete window;
  window = MoLinkData::Show(&map, nullptr, QString());
  for (QRadioButton* kind : {window->Option4, window->Option5}) {
    Run(QStringLiteral("roads"), QStringLiteral("面积"), kind);
    EXPECT_EQ(Values(roads, QStringLiteral("面积")), QStringList{"7"});
  }
  Run(QStringLiteral("roads"), QStringLiteral("面积"), window->Option6);
  EXPECT_NEAR(Numbers(roads, QStringLiteral("面积")).front(), 60, 1e-9);
  for (QRadioButton* kind : {window->Option4, window->Option5, window->Option6, window->Option13}) {
    Run(QStringLiteral("wells"), QStringLiteral("面积"), kind);
    EXPECT_EQ(Values(wells, QStringLiteral("面积")), QStringList{"7"});
    EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
  }
}

// Tab moves on from a condition box, as from every text box of the window,
// and types nothing into the condition.
TEST_F(FixedJoin, TabLeavesTheConditionBoxes) {
  for (QPlainTextEdit* box : {window->Text2, window->Text3}) {
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->toPlainText(), QString()) << box->objectName().toStdString();
  }
}

TEST_F(FixedJoin, TheFourBoundaryTextNamesTheFarthestVerticesInDegrees) {
  // Without a system the vertices are degrees already; of the two vertices
  // with the largest X the first one is east.
  const mo::Polygon shape(mo::Points{{116.5, 40.25}, {117.25, 40.5}, {117.25, 39.75}, {116.75, 39.5}});
  QString text;
  ASSERT_TRUE(AttributeJoin::FourBoundaryText(&stands, shape, &text));
  EXPECT_EQ(text, QStringLiteral("东至:40°30'00\",117°15'00\"\n南至:39°30'00\",116°45'00\"\n"
                                 "西至:40°15'00\",116°30'00\"\n北至:40°30'00\",117°15'00\""));
  EXPECT_EQ(text.count(u'\n'), 3);
  EXPECT_FALSE(text.contains(u'\r'));

  // On CGCS2000 / 3-degree Gauss-Kruger CM 114E (EPSG 4547), against
  // gdaltransform: (500000, 4400000) is 114°, 39.7340495593666°.
  mo::ProjCoordSys gk;
  ASSERT_TRUE(gk.SetType(4547));
  mo::MapLayer projected = stands;
  projected.SetCoordinateSystem(gk);
  const mo::Line line(mo::Points{{500000, 4400000}, {500000, 4400000}});
  ASSERT_TRUE(AttributeJoin::FourBoundaryText(&projected, line, &text));
  EXPECT_TRUE(text.startsWith(QStringLiteral("东至:39°44'03\",114°0'00\"\n"))) << text.toStdString();

  // No vertex within ±99,999,999: no text.
  EXPECT_FALSE(AttributeJoin::FourBoundaryText(
      &stands, mo::Line(mo::Points{{1e9, 1e9}, {1e9, 2e9}}), &text));
}

TEST_F(FixedJoin, FailuresEndTheRunWithTheFailureStatus) {
  // No field chosen.
  Pick(window->Combo5, QStringLiteral("stands"));
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  // A condition the layer cannot read.
  window->Label7->clear();
  Run(QStringLiteral("stands"), QStringLiteral("名称"), window->Option3, QStringLiteral("名称 = = 1"));
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  // A text the number field does not take.
  window->Text4->setText(QStringLiteral("很多"));
  Run(QStringLiteral("stands"), QStringLiteral("面积"), window->Option3);
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  EXPECT_EQ(Values(stands, QStringLiteral("面积")), (QStringList{"0", "0", "0"}));
  // A text longer than the field holds is refused, not cut.
  window->Text4->setText(QString(11, QChar(u'长')));  // 22 bytes in a field of 20
  Run(QStringLiteral("stands"), QStringLiteral("编号"), window->Option3);
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  EXPECT_EQ(Values(stands, QStringLiteral("编号")), (QStringList{"A1", "A2", "A3"}));
  // A layer that cannot be written.
  ASSERT_TRUE(map.Layers().Add(theme_test::MemoryLayer(QStringLiteral("fixed"), mo::moShapeTypePolygon, Table(),
                                                       {{Square(0, 0, 5), {QStringLiteral("R"), 1, QString(), 0.0}}})));
  delete window;
  window = MoLinkData::Show(&map, nullptr, QString());
  Run(QStringLiteral("fixed"), QStringLiteral("名称"), window->Option3);
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  // Nothing found ends normally.
  Run(QStringLiteral("stands"), QStringLiteral("名称"), window->Option3, QStringLiteral("序号 > 9"));
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
}

}  // namespace
