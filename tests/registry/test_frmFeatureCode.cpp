// 设置小班号 on a fixture village: numbers by distance from the map's
// north-west corner, with and without keeping the numbers set, features in
// both layers, patches without features, and the application numbers
// written afterwards.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "platform/ctl/ProgressBar.h"
#include "platform/mo/Map.h"
#include "registry/frmFeatureCode.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kVillage = QStringLiteral("1501020101");
const QString kOtherVillage = QStringLiteral("1501020102");
constexpr double kX0 = 500000, kY0 = 4400000;

class PatchNumbering : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    // The corner of the map is the north-west of the layers: (kX0, kY0 + 1000).
    // Village one: P1, P2, P5 numbered; N1 < N2 < N3 by distance, unnumbered;
    // NF without a feature, numbered 4; L a line patch between N1 and N2.
    for (const auto& [id, number] : std::initializer_list<std::pair<const char*, int>>{
             {"P1", 1}, {"P2", 2}, {"P5", 5}, {"N3", 0}, {"N1", -1}, {"N2", 0}, {"NF", 4}, {"L", 0}})
      ASSERT_TRUE(Patch(id, kVillage, number, QString::fromUtf8(id) == "L" ? "线" : "面"));
    ASSERT_TRUE(Patch("Q1", kOtherVillage, 0, "面"));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("P1"), kX0 + 800, kY0, 10, 10));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("P2"), kX0 + 810, kY0, 10, 10));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("P5"), kX0 + 820, kY0, 10, 10));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("N3"), kX0 + 600, kY0 + 500, 10, 10));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("N1"), kX0, kY0 + 990, 10, 10));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("N2"), kX0 + 300, kY0 + 700, 10, 10));
    ASSERT_TRUE(project.AddLineFeature(QStringLiteral("L"), kX0 + 100, kY0 + 900, kX0 + 200, kY0 + 850));
    // Q1's line feature lies nearer than its polygon: the polygon places it.
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("Q1"), kX0 + 900, kY0, 10, 10));
    ASSERT_TRUE(project.AddLineFeature(QStringLiteral("Q1"), kX0, kY0 + 1000, kX0 + 10, kY0 + 990));
    map.Layers().Add(mo::Layer(*project.Polygon));
    map.Layers().Add(mo::Layer(*project.Line));
  }
  static bool Patch(const char* id, const QString& village, int number, const char* type) {
    return ProjectFixture::Exec(
        QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,林木权属) values ('%1','%2','%3',%4,'个体')")
            .arg(QString::fromUtf8(id), QString::fromUtf8(type), village,
                 number < 0 ? QStringLiteral("null") : QString::number(number)));
  }
  static QString Number(const char* id) {
    return ProjectFixture::Scalar(
        QStringLiteral("select 小班号 from 图斑 where 编号='%1'").arg(QString::fromUtf8(id)));
  }
  void RunWith(bool keep) {
    frmFeatureCode w([this] { return &map; }, [this] { return &*project.Polygon; },
                     [this] { return &*project.Line; });
    w.Check2->setChecked(keep);
    ScriptedResponder responder;
    // P1, P2 and P5 are numbered and placed; NF has no feature.
    if (!keep) responder.Changes(vb::vbYes, QStringLiteral("将替换[3]个已设置的小班号,是否继续？"));
    responder.Msg(vb::vbOK, QStringLiteral("设置完毕！"));
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(w.ProgressBar1->Value(), w.ProgressBar1->Max());
  }

  ProjectFixture project;
  mo::Map map;
};

TEST_F(PatchNumbering, KeptNumbersStayAndTheNewOnesFillTheGapsByDistance) {
  RunWith(true);
  const struct {
    const char* id;
    const char* number;
  } expected[] = {{"P1", "1"}, {"P2", "2"}, {"P5", "5"}, {"NF", "4"},  // in use: 1, 2, 4, 5
                  {"N1", "3"}, {"L", "6"},  {"N2", "7"}, {"N3", "8"}, {"Q1", "1"}};
  for (const auto& e : expected) EXPECT_EQ(Number(e.id), QString::fromUtf8(e.number)) << e.id;
}

TEST_F(PatchNumbering, WithoutKeepingEveryPatchWithAFeatureIsNumberedAfresh) {
  RunWith(false);
  const struct {
    const char* id;
    const char* number;
  } expected[] = {{"N1", "1"}, {"L", "2"}, {"N2", "3"}, {"N3", "4"}, {"P1", "5"},
                  {"P2", "6"}, {"P5", "7"}, {"NF", "4"}};  // NF has no feature: kept
  for (const auto& e : expected) EXPECT_EQ(Number(e.id), QString::fromUtf8(e.number)) << e.id;
}

TEST_F(PatchNumbering, ApplicationNumbersFollowTheNewNumbersOfPatchesWithAContract) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "insert into 合同 (编号,林地所有权,林地使用权,森林或林木所有权,森林或林木使用权) "
      "values ('合1','否','是','是','是')")));
  ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("户1"), QStringLiteral("N2"), 1, QString(), QStringLiteral("合1")));
  ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("户1"), QStringLiteral("NF"), 2, QString(), QStringLiteral("合1")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 小班号=null where 编号='NF'")));
  RunWith(true);
  const auto application = [](const char* id) {
    return ProjectFixture::Scalar(
        QStringLiteral("select 申请编号 from 图斑 where 编号='%1'").arg(QString::fromUtf8(id)));
  };
  EXPECT_EQ(application("N2"), QStringLiteral("0") + kVillage + QStringLiteral("GDYMSY00006"));
  EXPECT_EQ(application("NF"), QStringLiteral("0") + kVillage + QStringLiteral("GDYMSY"));
  EXPECT_EQ(application("N1"), QString());  // no contract
}

TEST_F(PatchNumbering, AFarFeatureIsNotNumberedAndSortTiesKeepTheirOrder) {
  const std::vector<MoFeatureRange> list = {{"a", 5}, {"b", 99999999}, {"c", 1}, {"d", 5}};
  ctl::ProgressBar bar;
  const std::vector<MoFeatureRange> sorted = frmFeatureCode::SortByDistance(list, &bar);
  QStringList ids;
  for (const MoFeatureRange& r : sorted) ids << r.ID;
  EXPECT_EQ(ids, (QStringList{"c", "a", "d"}));
}

}  // namespace
