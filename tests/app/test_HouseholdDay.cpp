// A clerk's day on a household, through the main window's commands and the
// windows they open: the household added, given a patch on the map, the
// patch's attributes and co-owners edited, a picture filed and written out,
// then the patch and the household deleted; the rows and the layer are
// checked after each step. A head may look at a household but not save it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/frmMain.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Screen.h"
#include "platform/win/SingleInstance.h"
#include "registry/frmFeatureInfo.h"
#include "registry/frmGYQLR.h"
#include "registry/frmMHAdd.h"
#include "registry/frmMHFJ.h"
#include "registry/frmMHMap.h"
#include "data/Roles.h"
#include "standards/MoLayerStandard.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

const QString kVillage = QStringLiteral("9901010101");
// Patch ids as the register makes them: longer than ten characters.
#define PATCH1 "P1000000000001"
#define PATCH2 "P2000000000002"

// The project: the village 一村 of 甲镇 with two registered patches that
// belong to no household yet, PATCH1 (x 0..100, y 0..100: 15 亩) and PATCH2
// (x 200..300), and the household H9 (孙八) for the head.
class HouseholdDay : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold("H9", kVillage, QStringLiteral("孙八")));
    for (const char* p : {PATCH1, PATCH2})
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属) "
                         "values ('%1','面','%2','集体','个体')")
              .arg(QString::fromUtf8(p), kVillage)));
    for (const char* p : {PATCH1, PATCH2})
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 调查 (图斑编号) values ('%1')").arg(QString::fromUtf8(p))));
    ASSERT_TRUE(project->AddPolygonFeature(PATCH1, 0, 0, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature(PATCH2, 200, 0, 100, 100));
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 400, 300));
  }
  void TearDown() override {
    // The register's windows are the run's; close them with the project.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != main.get() && w->isVisible()) testing_support::CloseGivingUpEdits(w);
    Settle();
    ProjectMainWindow::TearDown();
  }
  // Clicks the household's node in the household tree.
  void ChooseHousehold(const QString& id) {
    const QList<ctl::Node> found = main->TreeView1->Nodes().ItemsByTag(id);
    ASSERT_FALSE(found.isEmpty()) << id.toStdString();
    Q_EMIT main->TreeView1->NodeClick(found.front());
    Settle();
  }
  static QString Scalar(const QString& sql) { return ProjectFixture::Scalar(sql); }
  // A field of the patch's feature in the polygon layer.
  QString Feature(const char* id, const char* field) {
    const auto rs = main->ProjectMapLayerPolygon->SearchExpression(
        QStringLiteral("图斑编号='%1'").arg(QString::fromUtf8(id)));
    return rs && !rs->Eof() ? rs->Fields(QString::fromUtf8(field)).Value().toString().trimmed() : QString();
  }
  int Features(const char* id) {
    const auto rs = main->ProjectMapLayerPolygon->SearchExpression(
        QStringLiteral("图斑编号='%1'").arg(QString::fromUtf8(id)));
    int n = 0;
    for (; rs && !rs->Eof(); rs->MoveNext()) ++n;
    return n;
  }
  template <class W>
  static W* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) return found;
    return nullptr;
  }
  static void Type(QWidget* box, const QString& text) {
    for (const QChar ch : text) {
      QInputMethodEvent event;
      event.setCommitString(QString(ch));
      QApplication::sendEvent(box, &event);
    }
  }

  QTemporaryDir files;
};

TEST_F(HouseholdDay, AClerkAddsAHouseholdGivesItAPatchEditsFilesAndDeletes) {
  ScriptedResponder answers;

  // 添加林户: a new household in 一村, its ID card with a lower-case x.
  main->RunCommand(QStringLiteral("添加林户"));
  frmMHAdd* household = frmMHAdd::Instance();
  ASSERT_TRUE(household && household->isVisible());
  household->cboTownship->setCurrentIndex(household->cboTownship->findText(QStringLiteral("甲镇")));
  household->cboVillage->setCurrentIndex(household->cboVillage->findText(QStringLiteral("一村")));
  household->txtName->setText(QStringLiteral("赵六"));
  household->txtIdCard->setText(QStringLiteral("11010519491231002x"));
  household->cmdSave->click();
  EXPECT_EQ(household->lblStatus->text(), QStringLiteral("提示:添加成功！"));
  const QString id = Scalar(QStringLiteral("select 编号 from 林户 where 单位或个人='赵六'"));
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(Scalar(QStringLiteral("select 嘎查村编号 from 林户 where 编号='%1'").arg(id)), kVillage);
  EXPECT_EQ(Scalar(QStringLiteral("select 身份证编号 from 林户 where 编号='%1'").arg(id)),
            QStringLiteral("11010519491231002X"));
  // The reloaded tree shows the new household, chosen as a click chooses it;
  // so does a further save of it (the window now changes it).
  for (const char* step : {"添加", "修改"}) {
    SCOPED_TRACE(step);
    const ctl::Node chosen = main->TreeView1->SelectedItem();
    ASSERT_FALSE(chosen.IsNothing());
    EXPECT_EQ(chosen.Tag().toString(), id);
    EXPECT_TRUE(chosen.Parent().Expanded());
    EXPECT_EQ(main->CurrentHouseholdNode.Tag().toString(), id);
    household->txtDeputy->setText(QStringLiteral("赵六"));
    household->cmdSave->click();
  }
  EXPECT_EQ(household->lblStatus->text(), QStringLiteral("提示:修改成功！"));
  household->close();
  ASSERT_EQ(main->CurrentHouseholdNode.Tag().toString(), id);

  // 小班管理: PATCH1 picked on the map and saved as the household's patch 1.
  main->RunCommand(QStringLiteral("小班管理"));
  frmMHMap* patches = frmMHMap::Instance();
  ASSERT_TRUE(patches && patches->isVisible());
  patches->Command1->click();
  Press(50, 50);
  EXPECT_EQ(patches->Text1->text(), QStringLiteral("1"));
  patches->Command2->click();
  EXPECT_EQ(Scalar(QStringLiteral("select 林户编号 from 林户图斑 where 图斑编号='" PATCH1 "'")), id);
  EXPECT_EQ(Scalar(QStringLiteral("select 图斑号 from 林户图斑 where 图斑编号='" PATCH1 "'")), QStringLiteral("1"));
  EXPECT_FALSE(Scalar(QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号='" PATCH1 "'")).isEmpty());
  EXPECT_EQ(Feature(PATCH1, "嘎查村"), QStringLiteral("一村"));
  patches->Command5->click();
  EXPECT_FALSE(patches->isVisible());

  // 属性信息 on the picked patch: its area and a note saved, the feature synced.
  Press(50, 50);
  main->RunCommand(QStringLiteral("属性信息"));
  frmFeatureInfo* info = Shown<frmFeatureInfo>();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->SelectID, QStringLiteral(PATCH1));
  info->Command2->click();  // the area from the shape
  static_cast<QPlainTextEdit*>(info->Text1[4])->setPlainText(QStringLiteral("沟边"));
  info->Command5->click();
  EXPECT_EQ(info->Label2->text(), QStringLiteral("提示:保存成功！"));
  EXPECT_EQ(Scalar(QStringLiteral("select 面积 from 图斑 where 编号='" PATCH1 "'")), QStringLiteral("15"));
  EXPECT_EQ(Scalar(QStringLiteral("select 注记 from 图斑 where 编号='" PATCH1 "'")), QStringLiteral("沟边"));

  // 管理: a co-owner's share beyond the patch's 15 亩 is refused, 5 亩 taken;
  // closing writes the summary.
  info->Command9->click();
  frmGYQLR* owners = frmGYQLR::Instance();
  ASSERT_TRUE(owners && owners->isVisible());
  owners->cboName->setEditText(QStringLiteral("钱七"));
  owners->txtShare->setText(QStringLiteral("16"));
  answers.Msg(vb::vbOK, QStringLiteral("占有面积超出剩余面积！"));
  owners->cmdAdd->click();
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from 共有权利人 where 图斑编号='" PATCH1 "'")), QStringLiteral("0"));
  owners->txtShare->setText(QStringLiteral("5"));
  owners->cmdAdd->click();
  EXPECT_EQ(Scalar(QStringLiteral("select 占有面积 from 共有权利人 where 图斑编号='" PATCH1 "'")), QStringLiteral("5"));
  owners->close();
  Settle();
  EXPECT_EQ(Scalar(QStringLiteral("select 共有权利人 from 图斑 where 编号='" PATCH1 "'")),
            QStringLiteral("共1户:其中钱七[5亩]"));
  info->close();

  // 附件信息: a picture filed under the household and written out unchanged.
  const QString picture = files.path() + QStringLiteral("/户主.png");
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(picture));
  ScriptedDialogs dialogs;
  main->RunCommand(QStringLiteral("附件信息"));
  frmMHFJ* attachments = frmMHFJ::Instance();
  ASSERT_TRUE(attachments && attachments->isVisible());
  dialogs.Open(picture);
  attachments->cmdBrowse->click();
  attachments->cboType->lineEdit()->clear();
  Type(attachments->cboType->lineEdit(), QStringLiteral("户主照片"));
  attachments->cmdSave->click();
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from 附件 where 林户编号='%1'").arg(id)), QStringLiteral("1"));
  const QString out = files.path() + QStringLiteral("/out.png");
  dialogs.Save(out);
  attachments->cmdSaveAs->click();
  QFile a(picture), b(out);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  attachments->close();

  // 删除小班: the patch with its co-owners and its feature.
  Press(50, 50);
  answers.Msg(vb::vbYes, QStringLiteral("确定要删除该小班吗？"));
  main->RunCommand(QStringLiteral("删除小班"));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from 图斑 where 编号='" PATCH1 "'")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from 共有权利人 where 图斑编号='" PATCH1 "'")), QStringLiteral("0"));
  EXPECT_EQ(Features(PATCH1), 0);
  EXPECT_EQ(Features(PATCH2), 1);

  // 删除林户: the household and its attachment.
  ChooseHousehold(id);
  answers.Msg(vb::vbYes, QStringLiteral("确定要删除林户[赵六]吗？"));
  main->RunCommand(QStringLiteral("删除林户"));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from 林户 where 编号='%1'").arg(id)), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from 附件 where 林户编号='%1'").arg(id)), QStringLiteral("0"));
  EXPECT_TRUE(main->TreeView1->Nodes().ItemsByTag(id).isEmpty());
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(HouseholdDay, AHeadSeesAHouseholdAndAPatchButSavesNeither) {
  myUserRole() = QStringLiteral("负责人");
  ScriptedResponder answers;
  ChooseHousehold(QStringLiteral("H9"));
  main->RunCommand(QStringLiteral("修改林户"));
  frmMHAdd* household = frmMHAdd::Instance();
  ASSERT_TRUE(household && household->isVisible());
  EXPECT_EQ(household->txtName->text(), QStringLiteral("孙八"));
  EXPECT_FALSE(household->cmdSave->isEnabled());
  household->txtName->setText(QStringLiteral("改名"));
  household->cmdSave_Click();  // as if the button were pressed
  EXPECT_TRUE(household->lblStatus->text().contains(Roles::RefusalText()));
  EXPECT_EQ(Scalar(QStringLiteral("select 单位或个人 from 林户 where 编号='H9'")), QStringLiteral("孙八"));

  Press(250, 50);
  main->RunCommand(QStringLiteral("属性信息"));
  frmFeatureInfo* info = Shown<frmFeatureInfo>();
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->Command5->isEnabled());
  info->Command5_Click();
  EXPECT_TRUE(info->Label2->text().contains(Roles::RefusalText()));
}

}  // namespace
