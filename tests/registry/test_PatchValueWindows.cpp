// 设置小班面积 and 设置小班四至 on a fixture of polygon and line patches: which
// patches the keep box lets through, the rounding of the decimals setting,
// rings of either orientation, line patches, and a run with a failing
// statement that keeps nothing and says so.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "coords/CoordinateGlobals.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/mo/CoordSys.h"
#include "registry/PatchValueWindows.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

// Each window test builds its own project of three polygon patches and one line patch, opens a
// window on those layers, clicks its Command2 button while a scripted responder answers the
// message boxes, then reads the stored values back from 图斑 and 调查. Areas are set from the polygon
// layer alone, boundaries from both layers. The rounding rule is also tested directly, without a
// project or window.
constexpr double kX0 = 500000, kY0 = 4400000;

class PatchValueRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    mo::ProjCoordSys cs;
    ASSERT_TRUE(cs.SetType(4526));
    // Both coordinate systems are shared state outside the fixture, so the old values are saved
    // before being overwritten, for TearDown to put back.
    mSys = mySysCoordinateSystem();
    mExport = myExportCoordinateSystem();
    mySysCoordinateSystem() = cs;
    myExportCoordinateSystem() = cs;
    // A: 1001 m², no area yet; B: the same drawn the other way, area 5;
    // C: 2000 m², area 0; L: a line patch with area 7.
    ASSERT_TRUE(Patch("A", "面", "null", "null"));
    ASSERT_TRUE(Patch("B", "面", "5", "''"));
    ASSERT_TRUE(Patch("C", "面", "0", "'旧四至'"));
    ASSERT_TRUE(Patch("L", "线", "7", "null"));
    // The expected areas imply a factor of 0.0015 per m²: 10 × 100.1 = 1001 m² gives 1.5015, and
    // C's 20 × 100 = 2000 m² gives 3.
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("A"), kX0, kY0, 10, 100.1));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("B"), kX0 + 50, kY0, 10, 100.1, true));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("C"), kX0 + 100, kY0, 20, 100));
    ASSERT_TRUE(project.AddLineFeature(QStringLiteral("L"), kX0, kY0 + 300, kX0 + 400, kY0 + 200));
  }
  void TearDown() override {
    mySysCoordinateSystem() = mSys;
    myExportCoordinateSystem() = mExport;
  }
  // Area and boundaries enter the SQL unquoted, so callers pass literals such as null, 5 or '旧四至'
  // with its quotes; id and type are quoted here.
  static bool Patch(const char* id, const char* type, const char* area, const char* boundaries) {
    return ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,面积) values ('%1','%2',%3)")
                                    .arg(QString::fromUtf8(id), QString::fromUtf8(type), QString::fromUtf8(area))) &&
           ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号,四至) values ('%1',%2)")
                                    .arg(QString::fromUtf8(id), QString::fromUtf8(boundaries)));
  }
  static QString Area(const char* id) {
    return ProjectFixture::Scalar(
        QStringLiteral("select 面积 from 图斑 where 编号='%1'").arg(QString::fromUtf8(id)));
  }
  static QString Boundaries(const char* id) {
    return ProjectFixture::Scalar(
        QStringLiteral("select 四至 from 调查 where 图斑编号='%1'").arg(QString::fromUtf8(id)));
  }
  // The caller deletes the window. Its callback captures this fixture, so it must not be used
  // after the fixture is gone.
  frmFeatureArea* AreaWindow() {
    return new frmFeatureArea([this] { return &*project.Polygon; });
  }
  frmFeatureSZ* BoundaryWindow() {
    return new frmFeatureSZ([this] { return &*project.Polygon; }, [this] { return &*project.Line; });
  }
  // `replacing`: the question before a run that writes over set values.
  static void Run(QPushButton* ok, const QString& expected, const QString& replacing = QString()) {
    // The responder must exist before the click, because the boxes appear while the click is
    // handled. A null `replacing` scripts no question, and zero pending answers proves that each
    // scripted box was shown.
    ScriptedResponder responder;
    if (!replacing.isNull()) responder.Changes(vb::vbYes, replacing);
    responder.Msg(vb::vbOK, expected);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(responder.Pending(), 0u);
  }

  ProjectFixture project;
  mo::CoordSys mSys, mExport;
};

TEST_F(PatchValueRuns, AreasFollowTheKeepBoxAndTheDecimals) {
  const struct {
    bool keep;
    const char* decimals;
    const char *a, *b, *c;
  } cases[] = {
      {true, "2", "1.5", "5", "3"},              // only empty or 0 areas; |area| of either ring
      {false, "最高", "1.5015", "1.5015", "3"},  // every polygon patch, unrounded
      {false, "0", "2", "2", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decimals);
    // Without this reset the second case would start from the first one's results, A 1.5 and C 3,
    // and the question would count three set areas instead of one.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 面积=null where 编号='A'")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 面积=5 where 编号='B'")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 面积=0 where 编号='C'")));
    frmFeatureArea* w = AreaWindow();
    // Checked before the choice changes: a new window starts at 2 even after an earlier case
    // picked 最高.
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("2"));
    w->Check2->setChecked(c.keep);
    w->Combo1->setCurrentText(QString::fromUtf8(c.decimals));
    Run(w->Command2, QStringLiteral("设置完毕！"),
        c.keep ? QString() : QStringLiteral("将替换[1]个已设置的小班面积,是否继续？"));  // B's
    // Unrounded areas carry the plane's rounding at these coordinates.
    EXPECT_NEAR(Area("A").toDouble(), QString::fromUtf8(c.a).toDouble(), 1e-9);
    EXPECT_NEAR(Area("B").toDouble(), QString::fromUtf8(c.b).toDouble(), 1e-9);
    EXPECT_NEAR(Area("C").toDouble(), QString::fromUtf8(c.c).toDouble(), 1e-9);
    EXPECT_EQ(Area("L"), QStringLiteral("7"));  // line patches keep theirs
    // Reaches 3 even when the keep box leaves B alone, so skipped polygon patches count as
    // progress too.
    EXPECT_EQ(w->ProgressBar1->Value(), 3);
    delete w;
  }
}

TEST(PatchAreaRounding, HalvesGoAwayFromZero) {
  // 0.125 and 2.5 are exact in binary, so these are true halves; rounding half to even would give
  // 0.12 and 2.
  EXPECT_EQ(frmFeatureArea::Rounded(0.125, QStringLiteral("2")), 0.13);
  EXPECT_EQ(frmFeatureArea::Rounded(2.5, QStringLiteral("0")), 3);
  EXPECT_EQ(frmFeatureArea::Rounded(0.125, QStringLiteral("最高")), 0.125);
}

TEST_F(PatchValueRuns, BoundariesComeFromBothLayersAndFollowTheKeepBox) {
  frmFeatureSZ* w = BoundaryWindow();
  // No question is expected: A and L are null and B is an empty string, none of which counts as
  // set, and C is kept.
  Run(w->Command2, QStringLiteral("设置完毕！"));
  for (const char* id : {"A", "B", "L"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Boundaries(id).startsWith(QStringLiteral("东至:"))) << Boundaries(id).toStdString();
    EXPECT_TRUE(Boundaries(id).contains(QStringLiteral("\r\n北至:")));
  }
  EXPECT_EQ(Boundaries("C"), QStringLiteral("旧四至"));
  w->Check2->setChecked(false);
  // A's, B's and L's were written by the first run, C's was set before.
  Run(w->Command2, QStringLiteral("设置完毕！"), QStringLiteral("将替换[4]个已设置的小班四至,是否继续？"));
  EXPECT_TRUE(Boundaries("C").startsWith(QStringLiteral("东至:")));
  delete w;
}

TEST_F(PatchValueRuns, AFailingStatementKeepsNothingAndIsCounted) {
  // Aborts only C's update, so the run has one failing row while A and B could be written.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒绝 before update on 图斑 when old.编号 = 'C' "
      "begin select raise(abort, '拒绝写入'); end")));
  frmFeatureArea* w = AreaWindow();
  // With the keep box off, B is due for replacement too, so its old 5 can show that nothing was
  // kept.
  w->Check2->setChecked(false);
  ScriptedResponder responder;
  // The last box is scripted without a text because only the start of its message is compared
  // below.
  responder.Msg(vb::vbYes, QStringLiteral("将替换[1]个已设置的小班面积,是否继续？")).Msg(vb::vbOK);
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  ASSERT_EQ(responder.PromptTexts().size(), 2);
  EXPECT_TRUE(responder.PromptTexts().last().startsWith(QStringLiteral("设置失败：1条记录没有写入")))
      << responder.PromptTexts().last().toStdString();
  // Without a rollback, A and B could hold new areas here; a null area reads back as an empty
  // string.
  EXPECT_EQ(Area("A"), QString());
  EXPECT_EQ(Area("B"), QStringLiteral("5"));
  delete w;
}

}  // namespace
