// The regions window and the attribute sync opened from the main window's
// commands on a project open in it, as the clerk opens them: 同步属性 writes
// the registry attributes into the project layer the main window holds, and
// a region renamed in 地区管理 reaches the features after the next sync.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "app/frmMain.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/MoRecordset.h"
#include "registry/frmFieldTB.h"
#include "registry/frmMHDQGL.h"
#include "registry/mFunction.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

// The first eight digits, 99010101, are the code the rename prompt below shows for the township,
// so a change here must be made there too.
const QString kVillage = QStringLiteral("9901010101");

// Hidden windows are passed over, so one closed earlier but still alive is not returned; null
// means that none is showing, and callers assert on it.
template <class W>
W* Opened() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) return found;
  return nullptr;
}

class MainMaintenance : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ProjectMainWindow::SetUp();
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P1"), 1, kVillage,
                                         QStringLiteral("集体"), QStringLiteral("个体")));
    mFunction::GroupHouseholdCertificates(QStringLiteral("H1"));
    // The last two numbers are width and height: the square covers 0..100 both ways, inside the
    // extent opened next.
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 100));
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 200, 200));
  }
  QString FeatureValue(const QString& field) {
    auto rs = main->ProjectMapLayerPolygon->SearchExpression(QStringLiteral("图斑编号 = 'P1'"));
    return rs && !rs->Eof() ? rs->Fields(field).Value().toString().trimmed() : QStringLiteral("<none>");
  }
  // A failed assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well. The answers are scripted before the click that raises the boxes.
  void Sync() {
    main->RunCommand(QStringLiteral("同步属性"));
    frmFieldTB* w = Opened<frmFieldTB>();
    ASSERT_TRUE(w);
    ScriptedResponder r;
    r.Msg(vb::vbYes).Msg(vb::vbOK, QStringLiteral("设置完毕！"));
    w->Command2->click();
  }
};

TEST_F(MainMaintenance, TheCommandsOpenTheWindowsOnTheOpenProject) {
  ASSERT_NO_FATAL_FAILURE(Sync());
  EXPECT_EQ(FeatureValue(QStringLiteral("苏木镇")), QStringLiteral("甲镇"));
  EXPECT_EQ(FeatureValue(QStringLiteral("单位或个人")), QStringLiteral("张三"));

  main->RunCommand(QStringLiteral("地区管理"));
  frmMHDQGL* regions = Opened<frmMHDQGL>();
  ASSERT_TRUE(regions);
  ASSERT_EQ(regions->ListView1->ListItems().Count(), 1);
  regions->SelectTownship(regions->ListView1->ListItems().Item(1));
  regions->Text1->setText(QStringLiteral("乙镇"));
  {
    // The block ends this responder before the second Sync creates its own.
    ScriptedResponder r;
    r.Msg(vb::vbYes, QStringLiteral("[甲镇,99010101,]=>[乙镇,99010101,]\n\n继续吗？"));
    regions->Command3->click();
  }
  regions->close();
  ASSERT_NO_FATAL_FAILURE(Sync());
  EXPECT_EQ(FeatureValue(QStringLiteral("苏木镇")), QStringLiteral("乙镇"));
  // This field joins township and village, 乙镇 + 一村, so the rename must show here too.
  EXPECT_EQ(FeatureValue(QStringLiteral("座落")), QStringLiteral("乙镇一村"));
}

}  // namespace
