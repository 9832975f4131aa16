// The five finders of incomplete patches on one fixture, driven as a user
// would: 查询 counts the patches the window's rule finds, collects the
// features of both layers by their ids, zooms the map to them and draws
// them yellow until the window closes; a second query after the data changed
// no longer draws what it no longer finds.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <set>

#include "platform/ctl/ProgressBar.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "registry/frmSelectIncomplete.h"
#include "tests/registry/ProjectFixture.h"

using testing_support::ProjectFixture;

namespace {

const QString kVillage = QStringLiteral("1501020101");
const QString kHousehold = QStringLiteral("户'甲");
constexpr double kX0 = 500000, kY0 = 4400000;

class FindIncompletePatches : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("证1"), QStringLiteral("正常")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("证2"), QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林权证 set 林权证字号='林证001' where 编号='证1'")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号,合同字号) values ('合1',5)")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号,合同字号) values ('合2',0)")));
    // A: complete. B: a certificate and a contract without numbers, no
    // 小班号, no area. D: type unknown, no feature, certificate without a
    // number, no area. C (line) and E: of no household; E without 小班号 and
    // with area 0.
    ASSERT_TRUE(Patch(QStringLiteral("A"), QStringLiteral("面"), 1, QStringLiteral("2.5")));
    ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("A"), 1, QStringLiteral("证1"), QStringLiteral("合1")));
    ASSERT_TRUE(Patch(QStringLiteral("B"), QStringLiteral("面"), 0, QStringLiteral("null")));
    ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("B"), 2, QStringLiteral("证2"), QStringLiteral("合2")));
    ASSERT_TRUE(Patch(QStringLiteral("D"), QString(), 4, QStringLiteral("null")));
    ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("D"), 3, QStringLiteral("证2")));
    ASSERT_TRUE(Patch(QStringLiteral("C"), QStringLiteral("线"), 3, QStringLiteral("1")));
    ASSERT_TRUE(Patch(QStringLiteral("E"), QStringLiteral("面"), -1, QStringLiteral("0")));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("A"), kX0, kY0, 100, 100));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("B"), kX0 + 150, kY0, 100, 100));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("E"), kX0 + 1300, kY0 + 1300, 100, 100));
    ASSERT_TRUE(project.AddLineFeature(QStringLiteral("C"), kX0, kY0 + 600, kX0 + 400, kY0 + 600));
    project.Polygon->Symbol().SetColor(0x00C000);
    project.Polygon->Symbol().SetOutlineColor(0);
    project.Line->Symbol().SetColor(0);

    map.resize(400, 400);
    map.Layers().Add(mo::Layer(*project.Polygon));
    map.Layers().Add(mo::Layer(*project.Line));
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    map.SetExtent(mo::Rectangle(kX0 - 100, kY0 + 1500, kX0 + 1500, kY0 - 100));
    link.PolygonLayer = [this] { return &*project.Polygon; };
    link.LineLayer = [this] { return &*project.Line; };
    link.AutoSet = [this] { ++autoSets; };
  }

  // A patch row; `number` < 0 leaves 小班号 NULL; `area` is SQL.
  static bool Patch(const QString& id, const QString& type, int number, const QString& area) {
    return ProjectFixture::Exec(
        QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积) values (%1,%2,%3,%4,%5)")
            .arg(ProjectFixture::Q(id), type.isEmpty() ? QStringLiteral("null") : ProjectFixture::Q(type),
                 ProjectFixture::Q(kVillage), number < 0 ? QStringLiteral("null") : QString::number(number),
                 area));
  }
  static std::set<QString> Ids(const std::shared_ptr<mo::Recordset>& rs) {
    std::set<QString> out;
    if (!rs) return out;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
      out.insert(rs->Fields(QStringLiteral("图斑编号")).Value().toString());
    return out;
  }
  int YellowPixels() {
    const QImage image = map.grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c.red() > 200 && c.green() > 200 && c.blue() < 60;
      }
    return n;
  }

  ProjectFixture project;
  mo::Map map;
  MapWindowLink link;
  int autoSets = 0;
};

struct Finder {
  const char* caption;
  std::function<frmSelectIncomplete*(mo::Map*, const MapWindowLink&)> show;
  int count;
  std::set<QString> polygons, lines;
};

TEST_F(FindIncompletePatches, EachFinderCountsItsPatchesAndCollectsTheirFeaturesFromBothLayers) {
  const Finder finders[] = {
      {"查询=>没有林权证字号的小班",
       [](mo::Map* m, const MapWindowLink& l) { return frmSelectLQZ::ShowFor(nullptr, m, l); }, 2,
       {"B"}, {}},
      {"查询=>没有林户的小班",
       [](mo::Map* m, const MapWindowLink& l) { return frmSelectFP::ShowFor(nullptr, m, l); }, 2,
       {"E"}, {"C"}},
      {"查询=>没有小班号的小班",
       [](mo::Map* m, const MapWindowLink& l) { return frmSelectXBH::ShowFor(nullptr, m, l); }, 2,
       {"B", "E"}, {}},
      {"查询=>没有小班面积的小班",
       [](mo::Map* m, const MapWindowLink& l) { return frmSelectXBMJ::ShowFor(nullptr, m, l); }, 3,
       {"B", "E"}, {}},
      {"查询=>没有合同字号的小班",
       [](mo::Map* m, const MapWindowLink& l) { return frmSelectHT::ShowFor(nullptr, m, l); }, 1,
       {"B"}, {}},
  };
  for (const Finder& f : finders) {
    SCOPED_TRACE(f.caption);
    frmSelectIncomplete* w = f.show(&map, link);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(f.caption));
    EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:请点击[查询]按钮"));
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:共[%1]个小班").arg(f.count));
    EXPECT_EQ(w->ProgressBar1->Value(), w->ProgressBar1->Max());
    EXPECT_EQ(Ids(w->PolygonResult), f.polygons);
    EXPECT_EQ(Ids(w->LineResult), f.lines);
    // The map ends on the polygons found.
    const mo::Rectangle e = map.Extent();
    for (const QString& id : f.polygons) {
      const mo::Rectangle p = project.Polygon->SearchExpression(QStringLiteral("图斑编号='%1'").arg(id))->Fields(
          QStringLiteral("shape")).Value().value<mo::Shape>().Extent();
      EXPECT_TRUE(e.MinX() <= p.MinX() && e.MaxX() >= p.MaxX() && e.MinY() <= p.MinY() && e.MaxY() >= p.MaxY());
    }
    w->close();
  }
  EXPECT_EQ(autoSets, 5);
}

TEST_F(FindIncompletePatches, TheHighlightStaysUntilTheWindowClosesAndFollowsANewQuery) {
  frmSelectFP* w = frmSelectFP::ShowFor(nullptr, &map, link);
  EXPECT_EQ(YellowPixels(), 0);
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  EXPECT_GT(YellowPixels(), 50);
  map.Refresh();  // another window's redraw keeps it
  EXPECT_GT(YellowPixels(), 50);

  // Both patches get a household: a new query finds nothing and draws nothing.
  ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("C"), 4));
  ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("E"), 5));
  const mo::Rectangle before = map.Extent();
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:共[0]个小班"));
  EXPECT_EQ(w->ProgressBar1->Value(), 1);
  EXPECT_EQ(w->ProgressBar1->Max(), 1);
  EXPECT_FALSE(w->PolygonResult);
  EXPECT_FALSE(w->LineResult);
  EXPECT_EQ(YellowPixels(), 0);
  EXPECT_EQ(map.Extent().MinX(), before.MinX());

  // Found again, then closed: gone at once and on later redraws; the window
  // no longer hears the map.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("delete from 林户图斑 where 图斑编号='E'")));
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  EXPECT_GT(YellowPixels(), 50);
  w->close();
  EXPECT_EQ(w->Map1(), nullptr);
  EXPECT_EQ(YellowPixels(), 0);
  map.Refresh();
  EXPECT_EQ(YellowPixels(), 0);

  // Opened again: a new window, nothing found yet.
  w = frmSelectFP::ShowFor(nullptr, &map, link);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:请点击[查询]按钮"));
  EXPECT_FALSE(w->PolygonResult);
  EXPECT_EQ(YellowPixels(), 0);
  w->close();
}

}  // namespace
