// The main window's map tools take the map's mouse one at a time: whatever
// tool was chosen before, the one chosen last alone shows pressed and alone
// answers a click; while the precise editor is open its picks take the clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/frmMain.h"
#include "coordwin/SiteText.h"
#include "editing/frmExactEdit.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/mo/MoRecordset.h"
#include "query/MeasureWindow.h"
#include "query/frmInfo.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ProjectFixture;

template <class W>
W* Find() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<W*>(w)) return t;
  return nullptr;
}

// What a click on the map did.
struct Work {
  bool selected = false;    // 选择 picked the patch
  bool identified = false;  // 信息 listed it
  int range = 0, area = 0;  // vertices the measuring windows took
  double zoom = 1;          // the width after the click over the width before
  bool picked = false;      // the precise editor took the point
  bool operator==(const Work&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Work& w) {
  return os << "{selected " << w.selected << ", identified " << w.identified << ", range " << w.range
            << ", area " << w.area << ", zoom " << w.zoom << ", picked " << w.picked << "}";
}

// The patch P1 (0..100 × 0..100) on a map showing -100..200.
class MainMapTools : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 图斑 (编号,图斑类型,面积) values ('P1','面',15)")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号) values ('P1')")));
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 100));
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 200, 200));
  }
  void TearDown() override {
    // Closing one window may delete another: each is looked at only if alive.
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != main.get() && w->isVisible()) open << w;
    for (const QPointer<QWidget>& w : open)
      if (w) w->close();
    Settle();
    ProjectMainWindow::TearDown();
  }

  bar::Tool* MapTool(const QString& name) {
    return main->ActiveBar31->Bands(QStringLiteral("地图工具栏"))->Tools(name);
  }
  // A click on the tool's button, as the user makes it.
  void Choose(const QString& name) {
    auto* bar = qobject_cast<QToolBar*>(main->ActiveBar31->Bands(QStringLiteral("地图工具栏"))->Widget());
    ASSERT_NE(bar, nullptr);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(MapTool(name)->Actions().first()));
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
  }
  // The tools shown pressed: checked on the tool or on its button.
  QStringList Pressed() {
    QStringList names;
    for (bar::Tool* t : main->ActiveBar31->Bands(QStringLiteral("地图工具栏"))->Tools())
      if (t->Checked() || (!t->Actions().isEmpty() && t->Actions().first()->isChecked())) names << t->Name();
    return names;
  }
  // A left click at the map point (x, y) with `keys`, moving two pixels
  // while pressed so that a tool that tracks a rectangle gets one.
  void Click(double x, double y, Qt::KeyboardModifiers keys = {}) {
    const QPointF at = Pixel(x, y);
    const QPointF to = at + QPointF(2, 2);
    QTimer::singleShot(0, &Map(), [this, to, keys] {
      QMouseEvent move(QEvent::MouseMove, to, Map().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, keys);
      QApplication::sendEvent(&Map(), &move);
      QMouseEvent up(QEvent::MouseButtonRelease, to, Map().mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                     keys);
      QApplication::sendEvent(&Map(), &up);
    });
    QMouseEvent down(QEvent::MouseButtonPress, at, Map().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, keys);
    QApplication::sendEvent(&Map(), &down);
    Settle();
  }
  static int Vertices(const MeasureWindow* w) {
    return w && w->IsLoaded() && w->Vertices() ? w->Vertices()->Count() : 0;
  }
  // What a click at the patch's middle does, from the map shown whole.
  Work ClickPatch(Qt::KeyboardModifiers keys = {}) {
    Map().SetExtent(mo::Rectangle(-100, 200, 200, -100));
    Settle();
    main->SelectRecordset.reset();
    myFrmInfo().hide();
    frmExactEdit* editor = frmExactEdit::Existing();
    if (editor) editor->SiteText1->SetProjPoint(mo::Point(-50, -50));
    auto* range = Find<frmMeasureRange>();
    auto* area = Find<frmMeasureArea>();
    const int rangeBefore = Vertices(range), areaBefore = Vertices(area);
    const double width = Map().Extent().Width();
    Click(50, 50, keys);
    Work w;
    w.selected = main->SelectRecordset && !main->SelectRecordset->Eof();
    w.identified = myFrmInfo().isVisible() && myFrmInfo().ObjectCount() > 0;
    w.range = Vertices(range) - rangeBefore;
    w.area = Vertices(area) - areaBefore;
    w.zoom = std::round(Map().Extent().Width() / width * 100) / 100;
    const std::optional<mo::Point> p = editor ? editor->SiteText1->GetProjPoint() : std::nullopt;
    w.picked = p && std::abs(p->X() - 50) < 5 && std::abs(p->Y() - 50) < 5;
    return w;
  }
};

// The work of each mode tool of 地图工具栏 on a click.
const struct {
  const char* tool;
  Work work;
} kTools[] = {{"选择", {.selected = true}},  {"放大", {.zoom = 0.8}},    {"缩小", {.zoom = 1.2}},
              {"漫游", {}},                  {"信息", {.identified = true}}, {"测量距离", {.range = 1}},
              {"测量面积", {.area = 1}}};

TEST_F(MainMapTools, TheToolChosenLastAloneShowsPressedAndAnswersTheClick) {
  for (const auto& a : kTools) {
    for (const auto& b : kTools) {
      if (&a == &b) continue;
      SCOPED_TRACE(std::string(a.tool) + " then " + b.tool);
      Choose(QString::fromUtf8(a.tool));
      Choose(QString::fromUtf8(b.tool));
      EXPECT_EQ(Pressed(), QStringList{QString::fromUtf8(b.tool)});
      EXPECT_EQ(ClickPatch(), b.work);
      EXPECT_EQ(Pressed(), QStringList{QString::fromUtf8(b.tool)}) << "after the click";
    }
  }
}

// The precise editor open over the patch: its Ctrl+click takes the point,
// and no map tool chosen before it answers that click.
TEST_F(MainMapTools, ThePreciseEditorsPickTakesTheClickWhileItIsOpen) {
  for (const auto& before : kTools) {
    SCOPED_TRACE(before.tool);
    Choose(QStringLiteral("选择"));
    Map().SetExtent(mo::Rectangle(-100, 200, 200, -100));
    Press(50, 50);
    ASSERT_TRUE(main->SelectRecordset && !main->SelectRecordset->Eof());
    Choose(QString::fromUtf8(before.tool));
    main->RunCommand(QStringLiteral("图形信息"));
    Settle();
    frmExactEdit* editor = frmExactEdit::Existing();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(Pressed(), QStringList{"选择"}) << "the editor, not a tool, has the clicks";
    EXPECT_EQ(ClickPatch(Qt::ControlModifier), Work{.picked = true});
    EXPECT_EQ(ClickPatch(), Work{}) << "a plain click on the patch it edits does nothing";
    // A tool chosen while the editor is open waits for it to close.
    Choose(QString::fromUtf8(before.tool));
    EXPECT_EQ(ClickPatch(Qt::ControlModifier), Work{.picked = true}) << "chosen while open";
    EXPECT_EQ(ClickPatch(), Work{}) << "chosen while open";
    editor->Command21->click();
    Settle();
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(ClickPatch(), before.work) << "the editor closed, the tool has the clicks again";
  }
}

// Another editing mode, or 结束编辑, hides the precise editor: a list it has
// not saved asks first, and 否 keeps the editor, its list and its mode.
TEST_F(MainMapTools, LeavingThePreciseEditorsModeAsksForItsUnsavedList) {
  const QString ask = QStringLiteral("坐标列表已修改,尚未保存,是否放弃修改？");
  for (const char* command : {"绘制多边形", "结束编辑"}) {
    SCOPED_TRACE(command);
    Choose(QStringLiteral("选择"));
    Map().SetExtent(mo::Rectangle(-100, 200, 200, -100));
    Press(50, 50);
    ASSERT_TRUE(main->SelectRecordset && !main->SelectRecordset->Eof());
    main->RunCommand(QStringLiteral("图形信息"));
    Settle();
    frmExactEdit* editor = frmExactEdit::Existing();
    ASSERT_TRUE(editor && editor->isVisible());
    const int mode = main->MoEdit1().EditUserAction();
    editor->ListView1->SetSelectedItem(editor->ListView1->ListItems().Item(2));
    editor->Command6->click();
    const auto edited = frmExactEdit::Rows(*editor->ListView1);
    {
      testing_support::ScriptedResponder no;
      no.Msg(vb::vbNo, ask);
      main->RunCommand(QString::fromUtf8(command));
      Settle();
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(main->MoEdit1().EditUserAction(), mode);
    EXPECT_EQ(frmExactEdit::Rows(*editor->ListView1), edited);
    {
      testing_support::ScriptedResponder yes;
      yes.Msg(vb::vbYes, ask);
      main->RunCommand(QString::fromUtf8(command));
      Settle();
    }
    EXPECT_FALSE(editor->isVisible());
  }
}

}  // namespace
