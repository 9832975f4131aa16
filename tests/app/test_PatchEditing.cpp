// Patch shapes edited through the main window: 图形信息 on the picked patch
// and 林区 for a new one open the precise editor; points come from clicks on
// the main map, snapped to the vertices and edge midpoints of the patches
// near the cursor; 保存 writes the layer and the register.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <optional>
#include <utility>

#include "app/frmMain.h"
#include "coordwin/SiteText.h"
#include "editing/MoEdit.h"
#include "editing/frmExactEdit.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/MoRecordset.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

#define PATCH1 "P1000000000001"
#define PATCH2 "P2000000000002"
#define PATCH3 "P3000000000003"

// Three registered patches of 15 亩: PATCH1 (x 0..100, y 0..100), PATCH2
// (x 200..300, y 0..100) and PATCH3 below it (x 200..300, y -100..0).
class PatchEditing : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    const struct {
      const char* id;
      double x, y;
    } patches[] = {{PATCH1, 0, 0}, {PATCH2, 200, 0}, {PATCH3, 200, -100}};
    for (const auto& p : patches) {
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,面积) values ('%1','面',15)")
              .arg(QString::fromUtf8(p.id))));
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 调查 (图斑编号) values ('%1')").arg(QString::fromUtf8(p.id))));
      ASSERT_TRUE(project->AddPolygonFeature(QString::fromUtf8(p.id), p.x, p.y, 100, 100));
    }
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -200, 400, 200));
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != main.get() && w->isVisible()) testing_support::CloseGivingUpEdits(w);
    Settle();
    ProjectMainWindow::TearDown();
  }

  // The cursor moved over the map to a map point, one pixel off it: the
  // snapper follows the move.
  void MoveNear(double x, double y) {
    const QPointF at = Pixel(x, y) + QPointF(1, 0);
    QMouseEvent move(QEvent::MouseMove, at, Map().mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&Map(), &move);
  }
  // A click with `keys` where the cursor is.
  void ClickNear(double x, double y, Qt::KeyboardModifiers keys) {
    MoveNear(x, y);
    QTest::mouseClick(&Map(), Qt::LeftButton, keys, Pixel(x, y) + QPoint(1, 0));
    Settle();
  }
  static QStringList Row(const frmExactEdit& w, int row) {
    const std::vector<frmExactEdit::Row> rows = frmExactEdit::Rows(*w.ListView1);
    if (row < 1 || row > int(rows.size())) return {};
    return {rows[row - 1][1], rows[row - 1][2]};
  }
  double LayerArea(const QString& id) {
    const auto rs =
        main->ProjectMapLayerPolygon->SearchExpression(QStringLiteral("图斑编号='%1'").arg(id));
    return rs && !rs->Eof() ? rs->Fields(QStringLiteral("面积")).Value().toDouble() : -1;
  }
  static double RegisterArea(const QString& id) {
    return ProjectFixture::Scalar(QStringLiteral("select 面积 from 图斑 where 编号='%1'").arg(id))
        .toDouble();  // the text of the stored number
  }
};

// 图形信息: the picked patch's corner is moved onto a corner of the patch
// beside it, by a snapped Ctrl+click and 编辑选择的行; 保存 gives the patch its
// new area in the layer and in 图斑, under its own feature id.
TEST_F(PatchEditing, AClerkMovesACornerOfThePickedPatchOntoItsNeighbour) {
  Press(50, 50);
  ASSERT_TRUE(main->SelectRecordset && !main->SelectRecordset->Eof());
  const int fid = main->SelectRecordset->Fields(QStringLiteral("featureid")).Value().toInt();
  main->RunCommand(QStringLiteral("图形信息"));
  frmExactEdit* w = frmExactEdit::Existing();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("精确编辑——修改对象"));
  EXPECT_EQ(main->MoEdit1().EditUserAction(), 3);
  ASSERT_EQ(w->ListView1->ListItems().Count(), 4);
  ASSERT_EQ(Row(*w, 3), QStringList({"100", "100"}));

  // While the editor edits, a plain click on the map picks nothing.
  Press(250, 50);
  EXPECT_EQ(main->SelectedPatchID(), QStringLiteral(PATCH1));

  // 图形信息 zoomed to the patch; the clerk zooms out to see its neighbour.
  Map().SetExtent(mo::Rectangle(-100, 200, 400, -200));
  Settle();
  w->ListView1->SetSelectedItem(w->ListView1->ListItems().Item(3));
  ClickNear(200, 100, Qt::ControlModifier);  // PATCH2's corner, snapped
  w->Command5->click();
  EXPECT_EQ(Row(*w, 3), QStringList({"200", "100"}));
  EXPECT_TRUE(w->Label2->text().startsWith(QStringLiteral("22.50亩\n15000.00平方米\n")))
      << w->Label2->text().toStdString();
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
    w->Command16->click();
  }
  EXPECT_DOUBLE_EQ(LayerArea(QStringLiteral(PATCH1)), 22.5);
  EXPECT_DOUBLE_EQ(RegisterArea(QStringLiteral(PATCH1)), 22.5);
  EXPECT_EQ(w->CurFeatureID, fid);
  EXPECT_EQ(Row(*w, 3), QStringList({"200", "100"})) << "shown again as saved";
  EXPECT_DOUBLE_EQ(RegisterArea(QStringLiteral(PATCH2)), 15);

  // 返回 ends the edit: the map picks again.
  w->Command21->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(main->MoEdit1().EditUserAction(), 0);
  Press(250, 50);
  EXPECT_EQ(main->SelectedPatchID(), QStringLiteral(PATCH2));
}

// 图形信息, then 寻找 slides the corner (100, 100) along a track to 16 亩: the
// entry control shows the moved corner and the red highlight of the picked
// patch is the edited shape at once, before any save.
TEST_F(PatchEditing, AVertexFoundByTargetAreaShowsInTheEntryAndTheHighlightAtOnce) {
  Press(50, 50);
  main->RunCommand(QStringLiteral("图形信息"));
  frmExactEdit* w = frmExactEdit::Existing();
  ASSERT_TRUE(w && w->isVisible());
  ASSERT_EQ(Row(*w, 3), QStringList({"100", "100"}));
  EXPECT_NEAR(std::abs(main->PickedPatchHighlight().Area()), 10000, 1e-6);
  w->ListView1->SetSelectedItem(w->ListView1->ListItems().Item(3));
  Q_EMIT w->ListView1->DblClick();
  ASSERT_TRUE(w->Frame3->isVisible());
  for (const auto& [x, y] : {std::pair{50, 100}, std::pair{150, 100}}) {
    const ctl::ListItem item = w->ListView2->ListItems().Add(QString::number(w->ListView2->ListItems().Count() + 1));
    item.SetSubItems(1, QString::number(x));
    item.SetSubItems(2, QString::number(y));
  }
  w->Text1->setText(QStringLiteral("16"));
  w->Command25->click();
  Settle();
  ASSERT_FALSE(w->Frame3->isVisible());
  const double x = Row(*w, 3)[0].toDouble();
  EXPECT_NE(x, 100);
  const std::optional<mo::Point> entered = w->SiteText1->GetProjPoint();
  ASSERT_TRUE(entered);
  EXPECT_NEAR(entered->X(), x, 0.01);
  EXPECT_NEAR(entered->Y(), 100, 0.01);
  EXPECT_NEAR(std::abs(main->PickedPatchHighlight().Area()) * 3 / 2000, 16, 0.0001);
  // Nothing saved yet.
  EXPECT_NEAR(std::abs(main->SelectRecordset->Fields(QStringLiteral("shape")).Value().value<mo::Shape>().Area()),
              10000, 1e-6);
  EXPECT_DOUBLE_EQ(RegisterArea(QStringLiteral(PATCH1)), 15);
}

// 林区: four Ctrl+Shift clicks snapped to a corner and to edge midpoints of
// the patches around make a new patch of 7.5 亩 over half of PATCH3, saved
// after the question with its 图斑 and 调查 rows and its id in the layer; the
// list is empty for the next.
TEST_F(PatchEditing, AClerkDrawsANewPatchWithSnappedClicks) {
  main->RunCommand(QStringLiteral("林区"));
  frmExactEdit* w = frmExactEdit::Existing();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("精确编辑——增加对象"));
  const Qt::KeyboardModifiers append = Qt::ControlModifier | Qt::ShiftModifier;
  ClickNear(200, 0, append);     // a corner
  ClickNear(250, 0, append);     // the midpoint of PATCH2's closing edge
  ClickNear(250, -100, append);  // the midpoint of PATCH3's bottom edge
  ClickNear(200, -100, append);  // a corner
  ASSERT_EQ(w->ListView1->ListItems().Count(), 4);
  EXPECT_EQ(Row(*w, 1), QStringList({"200", "0"}));
  EXPECT_EQ(Row(*w, 2), QStringList({"250", "0"}));
  EXPECT_EQ(Row(*w, 3), QStringList({"250", "-100"}));
  EXPECT_EQ(Row(*w, 4), QStringList({"200", "-100"}));

  const int before = ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")).toInt();
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, QStringLiteral("该图斑与[1]个已有图斑重叠,是否继续保存？"))
        .Msg(vb::vbOK, QStringLiteral("保存成功！"));
    w->Command16->click();
  }
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")).toInt(), before + 1);
  const QString id = ProjectFixture::Scalar(
                         QStringLiteral("select 编号 from 图斑 where 编号 not in ('%1','%2','%3')")
                             .arg(QStringLiteral(PATCH1), QStringLiteral(PATCH2), QStringLiteral(PATCH3)));
  ASSERT_FALSE(id.isEmpty());
  EXPECT_DOUBLE_EQ(RegisterArea(id), 7.5);
  EXPECT_DOUBLE_EQ(LayerArea(id), 7.5);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 调查 where 图斑编号='%1'").arg(id))
                .toInt(),
            1);
}

}  // namespace
