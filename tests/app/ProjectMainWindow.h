#pragma once
// The main window on a fixture project, as the selection and household
// tests start it: a fresh file-type folder and single-copy channel, the
// fixture project (filled by the test before OpenMain), then the window
// loaded, a clerk's context applied and the project opened.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>

#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "editing/MoEdit.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"
#include "platform/win/SingleInstance.h"
#include "standards/MoLayerStandard.h"
#include "tests/registry/ProjectFixture.h"

class ProjectMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mXdg.isValid());
    qputenv("XDG_DATA_HOME", mXdg.path().toLocal8Bit());
    // Unique even when a process of an earlier run with the same id left its
    // channel behind.
    win::SetInstanceChannel(QStringLiteral("tarvokin-project-") +
                            QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                            QString::number(++sRun) + QLatin1Char('-') +
                            QUuid::createUuid().toString(QUuid::Id128).left(8));
    QFile::remove(frmMain::ProjectListPath());
    project = std::make_unique<testing_support::ProjectFixture>();
    ASSERT_TRUE(project->Ready());
  }
  // After the test has filled the project: the main window with it open,
  // showing the map rectangle (x0, y0) - (x1, y1).
  void OpenMain(double x0, double y0, double x1, double y1) {
    myDbProject().CloseDataBase();
    main = std::make_unique<frmMain>();
    ASSERT_TRUE(main->Form_Load());
    main->ApplyUserContext(QStringLiteral("示例旗"), QStringLiteral("990101"),
                           QStringLiteral("示例旗林业和草原局"), QStringLiteral("王一"),
                           QStringLiteral("经办人"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    main->OpenProjectFile(project->DbPath, false, false);
    ASSERT_EQ(main->ProjectPath(), project->DbPath);
    Map().SetExtent(mo::Rectangle(x0, y1, x1, y0));
    Settle();
  }
  void TearDown() override {
    main.reset();
    QFile::remove(frmMain::ProjectListPath());
    project.reset();
    myDbProject().CloseDataBase();
    myMoLayerStandard().BreakDataBaseLink();
    myDbSystem().CloseDataBase();
    for (auto* s : {&myUnitCode(), &myUnitName(), &myUserName(), &myUserRole()}) s->clear();
    win::SetInstanceChannel(QString());
    qunsetenv("XDG_DATA_HOME");
  }

  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  mo::Map& Map() { return *main->Map1(); }
  // The pixel of a map point on the map widget.
  QPoint Pixel(double x, double y) {
    double tx = 0, ty = 0;
    Map().FromMapPoint(mo::Point(x, y), &tx, &ty);
    return QPoint(qRound(tx / vb::Screen::TwipsPerPixelX()), qRound(ty / vb::Screen::TwipsPerPixelY()));
  }
  // A press of `button` on the map at a map point, as the user makes it.
  void Press(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(&Map(), button, {}, Pixel(x, y));
    QTest::mouseRelease(&Map(), button, {}, Pixel(x, y));
    Settle();
  }

  // What a user has before a command: the household `household` selected in
  // its tree, then the patch at (x, y) picked on the map (the precise editor
  // of 林区, 林带 and 图形信息 left by its own button).
  void PickHouseholdAndPatch(const QString& household, double x, double y) {
    main->MoEdit1().SetUserAction(0);
    main->RunCommand(QStringLiteral("选择"));
    const QList<ctl::Node> h = main->TreeView1->Nodes().ItemsByTag(household);
    ASSERT_FALSE(h.isEmpty());
    main->TreeView1->SetSelectedItem(h.front());
    Q_EMIT main->TreeView1->NodeClick(h.front());
    Press(x, y);
    ASSERT_TRUE(main->SelectRecordset);
  }
  // What the main window hands to a window it opens, on the household and
  // the picked patch; 编辑属性 shows the patch's `field` with `value`.
  WindowRequest PickedRequest(const QString& household, const QString& field, const QString& value) {
    WindowRequest r;
    r.main = main.get();
    r.Map1 = &Map();
    r.frm = main.get();
    r.SelectID = household;
    r.EditType = 1;
    r.isOne = true;
    r.MapLayer1 = &*main->ProjectMapLayerPolygon;
    r.mRs = main->SelectRecordset;
    r.FieldName = field;
    r.FieldValue = value;
    r.ShapType = QStringLiteral("面");
    r.OwnerForm = main.get();
    return r;
  }

  static inline int sRun = 0;
  QTemporaryDir mXdg;
  std::unique_ptr<testing_support::ProjectFixture> project;
  std::unique_ptr<frmMain> main;
};
