// The GPX windows over the main map, on GPX files written by gpsbabel and by
// GDAL: GPX阅读器 with its trees, ticks, snapped clicks and the saved
// coordinate file; the precise editor's 导入GPX文件 handing points over and
// adding a patch to the layer and the register (its ring in the order of
// non-negative area, nothing of it after a failed statement); the close box
// of either window doing what its 返回 does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "app/frmMain.h"
#include "editing/MoEdit.h"
#include "editing/frmExactEdit.h"
#include "gps/frmGPXReader.h"
#include "gps/frmGPXSelect.h"
#include "platform/mo/MoRecordset.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

bool RunTool(const QString& program, const QStringList& args) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return false;
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(30000) && p.exitCode() == 0;
}

class MainGpx : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(mDir.isValid());
    // Three waypoints by gpsbabel near 41°N 114°E (the system's zone), the
    // same three as a track, three on one meridian, and a route by GDAL.
    Write("pts.csv", "lat,lon,name\n41.0000,114.0000,A\n41.0010,114.0000,B\n41.0000,114.0015,C\n");
    Write("line.csv", "lat,lon,name\n41.0000,114.0000,L1\n41.0010,114.0000,L2\n41.0020,114.0000,L3\n");
    Write("route.geojson",
          R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"R"},)"
          R"("geometry":{"type":"LineString","coordinates":[[114.002,41.0],[114.003,41.0],[114.003,41.001]]}}]})");
    mTools = RunTool("gpsbabel", {"-i", "unicsv", "-f", Path("pts.csv"), "-o", "gpx", "-F", Path("way.gpx")}) &&
             RunTool("gpsbabel", {"-i", "unicsv", "-f", Path("pts.csv"), "-x", "transform,trk=wpt,del", "-o",
                              "gpx", "-F", Path("trk.gpx")}) &&
             RunTool("gpsbabel", {"-i", "unicsv", "-f", Path("line.csv"), "-x", "transform,trk=wpt,del", "-o",
                              "gpx", "-F", Path("line.gpx")}) &&
             RunTool("ogr2ogr", {"-f", "GPX", Path("route.gpx"), Path("route.geojson")});
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -200, 400, 200));
    // The GPX points, in the system's zone.
    Map().SetExtent(mo::Rectangle(38499000, 4540000, 38501000, 4538000));
    Settle();
  }
  void TearDown() override {
    frmGPXSelect::Unload();
    delete frmGPXReader::Existing();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != main.get() && w->isVisible()) testing_support::CloseGivingUpEdits(w);
    Settle();
    ProjectMainWindow::TearDown();
  }
  QString Path(const QString& name) const { return mDir.filePath(name); }
  void Write(const QString& name, const QByteArray& text) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  static void Open(frmGPXReader& w, const QString& path) {
    ScriptedDialogs dialogs;
    dialogs.Open(path);
    w.Command1->click();
  }
  // The events on the map whose tags begin with prefix.
  int EventsOf(const QString& prefix) {
    int n = 0;
    for (int i = 0; i < Map().TrackingLayer().EventCount(); ++i)
      if (Map().TrackingLayer().Event(i).Tag().startsWith(prefix)) ++n;
    return n;
  }
  // The cursor moved to one pixel beside a map point; that pixel.
  QPoint MoveNear(double x, double y) {
    const QPoint at = Pixel(x, y) + QPoint(1, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), Map().mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&Map(), &move);
    return at;
  }
  static QPair<double, double> XY(const ctl::ListView& list, int row) {
    const ctl::ListItem r = list.ListItems().Item(row);
    return {r.SubItems(1).toDouble(), r.SubItems(2).toDouble()};
  }

  QTemporaryDir mDir;
  bool mTools = false;
};

TEST_F(MainGpx, TheReaderListsTicksSnapsAndSavesPoints) {
  if (!mTools) GTEST_SKIP() << "gpsbabel or ogr2ogr is not installed";
  main->RunCommand(QStringLiteral("GPX阅读器"));
  frmGPXReader* r = frmGPXReader::Existing();
  ASSERT_TRUE(r && r->isVisible());
  EXPECT_EQ(r->windowTitle(), QStringLiteral("GPX阅读器"));
  EXPECT_TRUE(r->FormActive);

  Open(*r, Path("way.gpx"));
  ASSERT_EQ(r->TreeView1->Nodes().Count(), 3);
  EXPECT_EQ(r->TreeView1->Nodes().Item(1).Text(), QStringLiteral("A"));
  Open(*r, Path("route.gpx"));
  // The same file again: its route stands at the same place, under a key of
  // its own.
  Open(*r, Path("route.gpx"));
  ASSERT_EQ(r->TreeView2->Nodes().Count(), 2 * 4);
  EXPECT_EQ(EventsOf(QStringLiteral("GPX阅读器:")), 3 + 2 * 4);

  // Ticking the first route puts its three points in the list, in order.
  const ctl::Node route = r->TreeView2->Nodes().Item(1);
  route.SetChecked(true);
  Q_EMIT r->TreeView2->NodeCheck(route);
  ASSERT_EQ(r->ListView1->ListItems().Count(), 3);
  EXPECT_TRUE(r->TreeView2->Nodes().Item(2).Checked());
  ASSERT_FALSE(r->Event(QStringLiteral("SelectPoints")).IsNothing());
  EXPECT_FALSE(r->Event(QStringLiteral("CurrentLine")).IsNothing());

  // The cursor over waypoint A snaps to it; two clicks take it twice.
  const QStringList a = r->TreeView1->Nodes().Item(1).Tag().toString().split(',');
  for (int i = 0; i < 2; ++i) {
    const QPoint at = MoveNear(a[0].toDouble(), a[1].toDouble());
    ASSERT_TRUE(r->SnapNode()) << "no snap at A";
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
  }
  ASSERT_EQ(r->ListView1->ListItems().Count(), 5);
  EXPECT_EQ(r->ListView1->ListItems().Item(5).Text(), QStringLiteral("A"));
  EXPECT_TRUE(r->TreeView1->Nodes().Item(1).Checked());
  // 全选 on the waypoints adds B and C only, A is there already.
  r->ListCommandClick(1, frmGPXReader::ListCommand::All);
  EXPECT_EQ(r->ListView1->ListItems().Count(), 7);
  // 不选 takes each waypoint's first row out: one A stays.
  r->ListCommandClick(1, frmGPXReader::ListCommand::None);
  ASSERT_EQ(r->ListView1->ListItems().Count(), 4);
  EXPECT_EQ(r->ListView1->ListItems().Item(4).Text(), QStringLiteral("A"));

  {
    ScriptedDialogs dialogs;
    dialogs.Save(Path("out.GPS"));
    r->Command4->click();
  }
  QFile saved(Path("out.GPS"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = saved.readAll().split('\n');
  ASSERT_EQ(lines.size(), 5);  // four lines ended by CR LF
  EXPECT_EQ(lines[3], r->ListView1->ListItems().Item(4).SubItems(1).toUtf8() + "," +
                          r->ListView1->ListItems().Item(4).SubItems(2).toUtf8() + "\r");

  r->Command3->click();
  EXPECT_FALSE(r->isVisible());
  EXPECT_FALSE(Map().TrackingLayer().Visible());
  main->RunCommand(QStringLiteral("GPX阅读器"));
  EXPECT_EQ(r->ListView1->ListItems().Count(), 4) << "shown again as it was";
  EXPECT_TRUE(Map().TrackingLayer().Visible());
}

// The close box, as the window manager sends it: the window's close.
void CloseBox(QWidget& w) {
  ASSERT_TRUE(w.windowHandle());
  w.windowHandle()->close();
  QApplication::processEvents();
}

TEST_F(MainGpx, TheCloseBoxOfEitherWindowDoesWhatItsReturnDoes) {
  if (!mTools) GTEST_SKIP() << "gpsbabel or ogr2ogr is not installed";
  main->RunCommand(QStringLiteral("GPX阅读器"));
  frmGPXReader* r = frmGPXReader::Existing();
  Open(*r, Path("way.gpx"));
  ASSERT_NO_FATAL_FAILURE(CloseBox(*r));
  EXPECT_FALSE(r->isVisible());
  EXPECT_FALSE(r->FormActive);
  EXPECT_FALSE(Map().TrackingLayer().Visible());
  // The hidden window takes no more of the map's clicks.
  const QStringList a = r->TreeView1->Nodes().Item(1).Tag().toString().split(',');
  const QPoint at = MoveNear(a[0].toDouble(), a[1].toDouble());
  EXPECT_FALSE(r->SnapNode());
  QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(r->ListView1->ListItems().Count(), 0);
  // Shown again as it was.
  main->RunCommand(QStringLiteral("GPX阅读器"));
  EXPECT_EQ(r->TreeView1->Nodes().Count(), 3);
  EXPECT_TRUE(Map().TrackingLayer().Visible());
  r->Command3->click();

  main->RunCommand(QStringLiteral("林区"));
  frmExactEdit* editor = frmExactEdit::Existing();
  ASSERT_TRUE(editor);
  editor->Command12->click();
  frmGPXSelect* s = frmGPXSelect::Existing();
  ASSERT_TRUE(s && s->isVisible());
  ASSERT_FALSE(editor->KeyAll);
  ASSERT_NO_FATAL_FAILURE(CloseBox(*s));
  EXPECT_FALSE(s->isVisible());
  EXPECT_FALSE(s->FormActive);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->KeyAll) << "the precise editor takes the map's clicks again";
  EXPECT_FALSE(Map().TrackingLayer().Visible());
  // The editor active again wakes neither hidden window.
  EXPECT_FALSE(r->FormActive);
}

TEST_F(MainGpx, TheImportWindowAddsAPatchFromATrackAndHandsPointsToTheEditor) {
  if (!mTools) GTEST_SKIP() << "gpsbabel or ogr2ogr is not installed";
  // The reader's points stay on the map beside the import window's.
  main->RunCommand(QStringLiteral("GPX阅读器"));
  frmGPXReader* r = frmGPXReader::Existing();
  Open(*r, Path("way.gpx"));
  r->Command3->click();

  main->RunCommand(QStringLiteral("林区"));
  frmExactEdit* editor = frmExactEdit::Existing();
  ASSERT_TRUE(editor && editor->isVisible());
  editor->Command12->click();
  frmGPXSelect* s = frmGPXSelect::Existing();
  ASSERT_TRUE(s && s->isVisible());
  EXPECT_EQ(s->windowTitle(), QStringLiteral("导入GPX文件"));
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(editor->KeyAll);
  Open(*s, Path("trk.gpx"));
  ASSERT_EQ(s->TreeView3->Nodes().Count(), 1 + 1 + 3);
  EXPECT_EQ(EventsOf(QStringLiteral("GPX阅读器:")), 3);

  // Two points are too few for a polygon.
  const ctl::Node first = s->TreeView3->Nodes().Item(3), second = s->TreeView3->Nodes().Item(4);
  for (const ctl::Node& n : {first, second}) {
    n.SetChecked(true);
    Q_EMIT s->TreeView3->NodeCheck(n);
  }
  const int patches = ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")).toInt();
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("请选择2个以上的小班拐点后保存！"));
    s->Command20->click();
  }
  EXPECT_EQ(s->ListView1->ListItems().Count(), 2);

  // The whole track: a triangle saved as a new patch with its four
  // boundaries, in the layer and in the register.
  s->ListCommandClick(3, frmGPXReader::ListCommand::All);
  ASSERT_EQ(s->ListView1->ListItems().Count(), 3);
  QList<QPair<double, double>> picked;
  for (int i = 1; i <= 3; ++i) picked << XY(*s->ListView1, i);
  double twice = 0;
  for (int i = 1; i <= 3; ++i) {
    const auto [x1, y1] = XY(*s->ListView1, i);
    const auto [x2, y2] = XY(*s->ListView1, i % 3 + 1);
    twice += x1 * y2 - x2 * y1;
  }
  const double mu = std::abs(twice) / 2 * 3 / 2000;
  // A statement that fails (here the 调查 row) saves nothing, neither the
  // 图斑 row nor the feature, and keeps the points: the patch and its rows
  // are one unit of work.
  const int features = main->ProjectMapLayerPolygon->Records()->Count();
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("create trigger 拒绝调查 before insert on 调查 begin select raise(abort, '拒绝'); end")));
  {
    ScriptedResponder answers;
    // The database's own text, as every failing statement shows it; no
    // "保存成功！".
    answers.Msg(vb::vbOK, QStringLiteral("拒绝"));
    s->Command20->click();
  }
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("drop trigger 拒绝调查")));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")).toInt(), patches);
  EXPECT_EQ(main->ProjectMapLayerPolygon->Records()->Count(), features);
  EXPECT_EQ(s->ListView1->ListItems().Count(), 3);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
    s->Command20->click();
  }
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(s->ListView1->ListItems().Count(), 0);
  EXPECT_TRUE(s->Event(QStringLiteral("SelectPoints")).IsNothing());
  ASSERT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")).toInt(), patches + 1);
  const QString id = ProjectFixture::Scalar(QStringLiteral("select 编号 from 图斑 where 图斑类型='面'"));
  ASSERT_FALSE(id.isEmpty());
  EXPECT_NEAR(ProjectFixture::Scalar(QStringLiteral("select 面积 from 图斑 where 编号='%1'").arg(id)).toDouble(),
              mu, mu * 1e-6);
  const QString boundary =
      ProjectFixture::Scalar(QStringLiteral("select 四至 from 调查 where 图斑编号='%1'").arg(id));
  EXPECT_TRUE(boundary.startsWith(QStringLiteral("东至:"))) << boundary.toStdString();
  const auto rs = main->ProjectMapLayerPolygon->SearchExpression(QStringLiteral("图斑编号='%1'").arg(id));
  ASSERT_TRUE(rs && !rs->Eof());
  EXPECT_NEAR(rs->Fields(QStringLiteral("面积")).Value().toDouble(), mu, 1e-4);  // the field keeps 4 decimals
  EXPECT_EQ(rs->Fields(QStringLiteral("四至")).Value().toString(), boundary);

  // The ring is stored in the order whose signed area is not negative: as
  // picked when it is (the track's order), reversed when it is not (the
  // reverse pick); the area is the same either way.
  const auto ringOf = [&](const QString& patch) {
    const auto found = main->ProjectMapLayerPolygon->SearchExpression(QStringLiteral("图斑编号='%1'").arg(patch));
    const mo::Shape shape = found && !found->Eof() ? found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>()
                                                   : mo::Shape();
    return shape.AsPolygon() ? shape.AsPolygon()->Parts().Item(0) : mo::Points();
  };
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "picked against the ring's order" : "picked in the ring's order");
    QString patch = id;
    if (reversed) {
      for (int i = s->TreeView3->Nodes().Count(); i >= 1; --i)
        s->AddSelectedPoint(s->TreeView3->Nodes().Item(i), false, false);
      s->RedrawSelectedPoints();
      ASSERT_EQ(s->ListView1->ListItems().Count(), 3);
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
      s->Command20->click();
      patch = ProjectFixture::Scalar(
          QStringLiteral("select 编号 from 图斑 where 图斑类型='面' and 编号<>'%1'").arg(id));
      EXPECT_NEAR(ProjectFixture::Scalar(QStringLiteral("select 面积 from 图斑 where 编号='%1'").arg(patch)).toDouble(),
                  mu, mu * 1e-6);
    }
    const mo::Points ring = ringOf(patch);
    ASSERT_GE(ring.Count(), 3);
    EXPECT_GT(mo::Polygon::RingArea(ring), 0);
    // The first vertices are the picked points, in the track's order.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(ring.Item(i).X(), picked[i].first, 1e-3) << i;
      EXPECT_NEAR(ring.Item(i).Y(), picked[i].second, 1e-3) << i;
    }
  }
  s->Command16_Click();

  // Three points on one meridian have no area: refused, nothing written.
  Open(*s, Path("line.gpx"));
  s->ListCommandClick(3, frmGPXReader::ListCommand::None);
  for (int i = 1; i <= s->TreeView3->Nodes().Count(); ++i)
    if (s->TreeView3->Nodes().Item(i).Text().startsWith('L'))
      s->AddSelectedPoint(s->TreeView3->Nodes().Item(i), false, false);
  s->RedrawSelectedPoints();
  ASSERT_EQ(s->ListView1->ListItems().Count(), 3);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    s->Command20->click();
    ASSERT_EQ(answers.PromptTexts().size(), 1);
    EXPECT_NE(answers.PromptTexts()[0], QStringLiteral("保存成功！"));
  }
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")).toInt(), patches + 2);

  // 传输所有选择的坐标: the three points continue the editor's list, and the
  // editor comes back.
  const int rows = editor->ListView1->ListItems().Count();
  s->Command18->click();
  EXPECT_FALSE(s->isVisible());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->KeyAll);
  ASSERT_EQ(editor->ListView1->ListItems().Count(), rows + 3);
  EXPECT_EQ(editor->ListView1->ListItems().Item(rows + 1).Text(), QString::number(rows + 1));
  EXPECT_EQ(editor->ListView1->ListItems().Item(rows + 3).SubItems(1), s->ListView1->ListItems().Item(3).SubItems(1));
  EXPECT_EQ(EventsOf(QStringLiteral("GPX阅读器:")), 3);
}

}  // namespace
