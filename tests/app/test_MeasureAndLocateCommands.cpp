// The main window's 测量距离, 测量面积 and 坐标定位 open their windows over the
// main map: a click on the map measures, another tool closes the measuring
// window, and the locate window centres the main map.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "coordwin/SiteText.h"
#include "query/MeasureWindow.h"
#include "query/frmOrientation.h"
#include "tests/app/ProjectMainWindow.h"

namespace {

template <class W>
W* Shown() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<W*>(w); t && t->isVisible()) return t;
  return nullptr;
}

class MeasureAndLocateCommands : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 100));
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 200, 200));
  }
};

TEST_F(MeasureAndLocateCommands, TheMeasuringToolsOpenTheirWindowsOnTheMainMap) {
  main->RunCommand(QStringLiteral("测量面积"));
  Settle();
  frmMeasureArea* a = Shown<frmMeasureArea>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->windowTitle(), "测量面积");
  Press(150, 150);
  Press(150, 180);
  ASSERT_NE(a->Vertices(), nullptr);
  EXPECT_EQ(a->Vertices()->Count(), 2);
  EXPECT_TRUE(a->ReportText().startsWith(QStringLiteral("2个拐点,面积=0亩")));

  main->RunCommand(QStringLiteral("测量距离"));
  Settle();
  EXPECT_FALSE(a->isVisible());
  frmMeasureRange* r = Shown<frmMeasureRange>();
  ASSERT_NE(r, nullptr);
  Press(150, 150);
  EXPECT_EQ(r->Vertices()->Count(), 1);
  EXPECT_EQ(a->Vertices()->Count(), 2);  // the other window heard nothing

  main->RunCommand(QStringLiteral("选择"));
  Settle();
  EXPECT_FALSE(r->isVisible());
}

TEST_F(MeasureAndLocateCommands, 坐标定位OpensTheLocateWindowOverTheMainMap) {
  main->RunCommand(QStringLiteral("坐标定位"));
  Settle();
  frmOrientation* w = Shown<frmOrientation>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "定位");
  EXPECT_EQ(w->Map1, main->Map1());
  // Ctrl+click on the main map shows the point; the map keeps its place.
  const mo::Rectangle before = Map().Extent();
  QTest::mouseClick(&Map(), Qt::LeftButton, Qt::ControlModifier, Pixel(50, 60));
  Settle();
  ASSERT_TRUE(w->LocatedPoint());
  EXPECT_NEAR(w->LocatedPoint()->X(), 50, 2);
  EXPECT_DOUBLE_EQ(Map().Extent().Left(), before.Left());
}

}  // namespace
