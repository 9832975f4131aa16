// 信息 on the main map: the tool lists what lies under a click in the
// identify window, and 删除 there takes a project patch out of the register
// with its rows, after the patch deletion's own question.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "app/frmMain.h"
#include "data/UserContext.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/mo/MoRecordset.h"
#include "query/frmInfo.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

const QString kVillage = QStringLiteral("9901010101");

int Features(mo::MapLayer& layer, const char* id) {
  const auto rs = layer.SearchExpression(QStringLiteral("图斑编号='%1'").arg(QString::fromUtf8(id)));
  return rs ? rs->Count() : -1;
}

// P1 (0..100 × 0..100) with the line L1 across it along y = 50, and P2
// (200..300) of household H1; P1 overlaps nothing else.
class MainIdentify : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold("H1", kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddCertificate("C1", QStringLiteral("申请")));
    int number = 0;
    for (const auto& [patch, type] : {std::pair{"P1", "面"}, {"L1", "线"}, {"P2", "面"}}) {
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属) "
                         "values ('%1','%2','%3','集体','个人')")
              .arg(QString::fromUtf8(patch), QString::fromUtf8(type), kVillage)));
      ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), QString::fromUtf8(patch), ++number,
                                       QStringLiteral("C1")));
    }
    ASSERT_TRUE(project->AddPolygonFeature("P1", 0, 0, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature("P2", 200, 0, 100, 100));
    ASSERT_TRUE(project->AddLineFeature("L1", 0, 50, 100, 50));
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 600, 400));
  }
  void TearDown() override {
    myFrmInfo().hide();
    ProjectMainWindow::TearDown();
  }
  void Identify() {
    main->ActiveBar31_ToolClick(main->ActiveBar31->Bands(QStringLiteral("地图工具栏"))->Tools(QStringLiteral("信息")));
  }
};

TEST_F(MainIdentify, TheToolListsTheOverlappingPatchAndLineAndDeletesThroughTheRegister) {
  Identify();
  Press(50, 50);
  frmInfo& w = myFrmInfo();
  ASSERT_TRUE(w.isVisible());
  ASSERT_EQ(w.ObjectCount(), 2);
  QStringList names;
  for (int i = 0; i < w.Combo1->count(); ++i) names << w.Combo1->itemText(i);
  EXPECT_TRUE(names.contains(QStringLiteral("林区")) && names.contains(QStringLiteral("林带")))
      << names.join(u',').toStdString();
  EXPECT_TRUE(w.CanEdit());

  // 删除 on the patch: the patch deletion asks; No keeps it, Yes takes its
  // feature and its register rows.
  w.ChooseObject(names.indexOf(QStringLiteral("林区")));
  for (const int answer : {vb::vbNo, vb::vbYes}) {
    SCOPED_TRACE(answer);
    ScriptedResponder answers;
    answers.Msg(answer, QStringLiteral("确定要删除该小班吗？"));
    w.Command3->click();
    const bool gone = answer == vb::vbYes;
    EXPECT_EQ(Features(*main->ProjectMapLayerPolygon, "P1"), gone ? 0 : 1);
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 编号='P1'")),
              gone ? QStringLiteral("0") : QStringLiteral("1"));
  }
  EXPECT_EQ(Features(*main->ProjectMapLayerPolygon, "P2"), 1);
  EXPECT_EQ(Features(*main->ProjectMapLayerLine, "L1"), 1);

  // A plain click elsewhere closes the window; another tool stops the
  // identify.
  Press(500, 300);
  EXPECT_FALSE(w.isVisible());
  main->ActiveBar31_ToolClick(main->ActiveBar31->Bands(QStringLiteral("地图工具栏"))->Tools(QStringLiteral("选择")));
  Press(250, 50);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MainIdentify, TheHeadCannotDeleteAPatchFromTheIdentifyWindow) {
  myUserRole() = QStringLiteral("负责人");
  Identify();
  Press(50, 50);
  frmInfo& w = myFrmInfo();
  ASSERT_TRUE(w.isVisible());
  QStringList names;
  for (int i = 0; i < w.Combo1->count(); ++i) names << w.Combo1->itemText(i);
  w.ChooseObject(names.indexOf(QStringLiteral("林区")));
  {
    ScriptedResponder refused;
    refused.Msg(vb::vbOK, QStringLiteral("当前用户角色无权进行此操作！"));
    w.Command3->click();
  }
  EXPECT_EQ(Features(*main->ProjectMapLayerPolygon, "P1"), 1);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 编号='P1'")), QStringLiteral("1"));
  EXPECT_TRUE(w.EntryRecordset(w.Combo1->currentIndex()));
  myUserRole() = QStringLiteral("经办人");
}

}  // namespace
