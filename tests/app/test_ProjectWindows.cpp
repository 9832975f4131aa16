// 导出工程, 删除工程 and 导入工程 driven as the clerk uses them on the main
// window: a village written as a new project, taken out of the county
// project after the question that names what goes, and imported back from
// the exported folder, leaving every row and feature as before; the lists of
// the scope emptied below a new choice.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "app/RegionPicker.h"
#include "app/frmProjectTransfer.h"
#include "foundation/frmProgressBar.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/FeatureStore.h"
#include "registry/ProjectTransfer.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

// The first eight digits of a village code are its township: both villages lie in 99010101, while
// the village 9901010201 added in the first test gives the township 99010102.
const QString kVillage1 = QStringLiteral("9901010101"), kVillage2 = QStringLiteral("9901010102");

// Reduces the project to text that two calls can compare with ==: a line for each row of the
// transfer tables, then a line for each live feature of the polygon and line layers. Feature ids
// are left out, so a feature that returns under another id still matches.
QStringList Snapshot(const frmMain& main) {
  QStringList out;
  for (const QString& table : ProjectTransfer::Tables()) {
    ado::Recordset rs;
    EXPECT_TRUE(myDbProject().Query(QStringLiteral("select * from [") + table + QLatin1Char(']'), rs, false));
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.Fields(i).Value().toString();
      rows << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
    }
    // Sorted within each table, since deleted and reimported rows may be read back in another
    // order.
    rows.sort();
    out << rows;
  }
  for (const auto* layer : {&main.ProjectMapLayerPolygon, &main.ProjectMapLayerLine}) {
    const auto store = (*layer)->Records()->Store();
    QStringList features;
    const int id = store->TableDesc().IndexOf(QStringLiteral("图斑编号"));
    for (int fid : store->LiveIds()) {
      const mo::Rectangle e = store->ExtentOf(fid);
      // A feature is told by its patch id and the left and top of its extent; P2, added at x 200,
      // gives an entry that starts with "P2@200,".
      features << store->Value(fid, id).toString() + QStringLiteral("@%1,%2").arg(e.Left()).arg(e.Top());
    }
    features.sort();
    out << features;
  }
  return out;
}

// Chooses an entry as a user would. Qt emits activated only for a choice made by the user, so
// setCurrentIndex alone would not reach a handler of that signal; it is emitted by hand. A text
// not in the list fails here and leaves the box as it was.
void Pick(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  box->setCurrentIndex(i);
  Q_EMIT box->activated(i);
}

// The captions the progress windows show during a run, without their
// percentage, each once in order; and how often the event loop ran (a
// zero-interval timer fired) while one was on the screen.
class ProgressWatch : public QObject {
 public:
  ProgressWatch() {
    // Filtering on the application reaches progress windows that are created later, during the
    // run, with no pointer to them.
    qApp->installEventFilter(this);
    QObject::connect(&mTimer, &QTimer::timeout, this, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmProgressBar*>(w) && w->isVisible()) {
          ++ticks;
          // One timeout counts once, however many progress windows are visible.
          return;
        }
    });
    // A zero interval fires whenever the event loop gets a turn. The button's click() returns only
    // when its handler is done, so ticks can grow during it only if the work lets events through.
    mTimer.start(0);
  }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  QStringList captions;
  int ticks = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Both events are needed: Show catches a title set while the window was hidden,
    // WindowTitleChange one set while it is visible.
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowTitleChange)
      if (auto* w = qobject_cast<frmProgressBar*>(o); w && w->isVisible()) {
        // Cuts a trailing "(37%)", so that the steps of one stage all reduce to the same caption.
        const QString caption = w->windowTitle().remove(QRegularExpression(QStringLiteral("\\(\\d+%\\)$")));
        // Compared with the last caption only; one that returned after a different one would be
        // listed again.
        if (!caption.isEmpty() && (captions.isEmpty() || captions.last() != caption)) captions << caption;
      }
    // False passes the event on, so watching does not alter the windows.
    return false;
  }

 private:
  QTimer mTimer;
};

// Two villages of one township, each with one household and one patch: the first is moved out and
// back, the second shows that its neighbour's data stays.
class ProjectWindows : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ProjectMainWindow::SetUp();
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage1, QStringLiteral("一村"), QStringLiteral("红山镇")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage2, QStringLiteral("二村"), QStringLiteral("红山镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage1, QStringLiteral("甲")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H2"), kVillage2, QStringLiteral("乙")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P1"), 1, kVillage1,
                                         QStringLiteral("集体"), QStringLiteral("个体")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H2"), QStringLiteral("P2"), 1, kVillage2,
                                         QStringLiteral("集体"), QStringLiteral("个体")));
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P2"), 200, 0, 100, 100));
    OpenMain(-50, -50, 350, 150);
  }
  // Counts the nodes of the household tree; the tests compare it with an earlier count instead of
  // a fixed number.
  int Households() const { return main->TreeView1->Nodes().Count(); }
};

TEST_F(ProjectWindows, TheListsOfTheScopeFollowTheListAboveThem) {
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("9901010201"), QStringLiteral("三村"), QStringLiteral("青山镇")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H3"), QStringLiteral("9901010201"), QStringLiteral("丙")));
  frmProjectExport* exporter = frmProjectExport::ShowWindow(main.get());
  RegionPicker& r = *exporter->Regions;
  r.Form_Load();
  Pick(r.Combo1, QStringLiteral("红山镇"));
  Pick(r.Combo2, QStringLiteral("一村"));
  Pick(r.Combo3, QStringLiteral("甲"));
  ASSERT_EQ(r.Household(), QStringLiteral("H1"));
  // Another village: no household until one is chosen there.
  Pick(r.Combo2, QStringLiteral("二村"));
  EXPECT_EQ(r.Village(), kVillage2);
  EXPECT_TRUE(r.Household().isEmpty());
  EXPECT_EQ(r.Combo3->currentText(), QString());
  // Only 乙 lives in 二村, so 甲 has left the list as well as the selection.
  EXPECT_EQ(r.Combo3->count(), 1);
  Pick(r.Combo3, QStringLiteral("乙"));
  // Another township: the whole township, as the lists show.
  Pick(r.Combo1, QStringLiteral("青山镇"));
  EXPECT_EQ(r.Township(), QStringLiteral("99010102"));
  EXPECT_TRUE(r.Village().isEmpty());
  EXPECT_TRUE(r.Household().isEmpty());
  // Households are listed only once a village is chosen, while the village list already holds 三村.
  EXPECT_EQ(r.Combo3->count(), 0);
  EXPECT_EQ(r.Combo2->count(), 1);
  // Loading afresh empties both lists below.
  Pick(r.Combo2, QStringLiteral("三村"));
  Pick(r.Combo3, QStringLiteral("丙"));
  r.Form_Load();
  EXPECT_EQ(r.Combo2->count() + r.Combo3->count(), 0);
  EXPECT_TRUE(r.Household().isEmpty());
  exporter->close();
}

// The snapshot taken first is the measure for the whole round trip: export, delete and import must
// end in the same text, and so must a second import.
TEST_F(ProjectWindows, AVillageExportedDeletedAndImportedBackThroughTheWindows) {
  const QStringList original = Snapshot(*main);
  const int nodes = Households();
  QTemporaryDir out;
  const QString folder = out.path() + QStringLiteral("/一村");

  frmProjectExport* exporter = frmProjectExport::ShowWindow(main.get());
  {
    ScriptedResponder box;
    // With no region chosen the export only shows this message.
    box.Msg(vb::vbOK, QStringLiteral("请选择要导出的苏木镇或嘎查村！"));
    exporter->Command1->click();
  }
  Pick(exporter->Regions->Combo1, QStringLiteral("红山镇"));
  Pick(exporter->Regions->Combo2, QStringLiteral("一村"));
  {
    ScriptedDialogs dialogs;
    dialogs.Save(folder);
    // Answers must be queued before the click, because the dialogs open and close inside it.
    ScriptedResponder box;
    // Answering no keeps the current project open, which the ProjectPath check below confirms.
    box.Msg(vb::vbNo, QStringLiteral("保存成功,是否打开导出工程？"));
    ProgressWatch watch;
    exporter->Command1->click();
    EXPECT_EQ(watch.captions, QStringList{QStringLiteral("正在导出...")});
    EXPECT_GT(watch.ticks, 0);  // the windows were not frozen
  }
  EXPECT_EQ(exporter->Label2->text(), QStringLiteral("提示:导出完毕！"));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/林权.fpd")));
  EXPECT_EQ(main->ProjectPath(), project->DbPath);
  exporter->close();

  frmProjectDelete* deleter = frmProjectDelete::ShowWindow(main.get());
  Pick(deleter->Regions->Combo1, QStringLiteral("红山镇"));
  Pick(deleter->Regions->Combo2, QStringLiteral("一村"));
  {
    ScriptedResponder box;
    // The counts are those of 一村 alone: household H1, patch P1, and no certificate since the
    // fixture adds none.
    box.Msg(vb::vbYes, QStringLiteral("确定要删除选择的嘎查村数据吗？\n将删除林户1户、小班1个、林权证0个。"));
    ProgressWatch watch;
    deleter->Command1->click();
    EXPECT_EQ(watch.captions, QStringList{QStringLiteral("正在删除...")});
    EXPECT_GT(watch.ticks, 0);
  }
  EXPECT_EQ(deleter->Label2->text(), QStringLiteral("提示:删除完毕！"));
  EXPECT_EQ(ProjectFixture::Column(QStringLiteral("select 编号 from 林户")), QStringList{QStringLiteral("H2")});
  EXPECT_LT(Households(), nodes);  // the tree was reloaded
  deleter->close();

  frmProjectImport* importer = frmProjectImport::ShowWindow(main.get());
  {
    // The open project itself is refused.
    ScriptedDialogs dialogs;
    dialogs.Open(project->DbPath);
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("您选择的工程是本工程,请选择其它工程！"));
    importer->Command1->click();
  }
  EXPECT_TRUE(importer->Text1->text().isEmpty());
  {
    ScriptedDialogs dialogs;
    dialogs.Open(folder + QStringLiteral("/林权.fpd"));
    importer->Command1->click();
  }
  importer->Check1->setChecked(true);
  {
    ProgressWatch watch;
    importer->Command2->click();
    // The window's own title comes first, then the two layers and the regions, then one caption
    // per table in the order of Tables(), so a table added there is expected here too.
    QStringList groups{QStringLiteral("进度条"), QStringLiteral("正在导入林区图层..."),
                       QStringLiteral("正在导入林带图层..."), QStringLiteral("正在导入地区管理...")};
    for (const QString& table : ProjectTransfer::Tables()) groups << QStringLiteral("正在导入") + table + QStringLiteral("...");
    EXPECT_EQ(watch.captions, groups);
    EXPECT_GT(watch.ticks, 0);
  }
  EXPECT_EQ(importer->Label2->text(), QStringLiteral("导入完毕！"));
  EXPECT_EQ(Snapshot(*main), original);
  // The household tree and its count follow the import at once.
  EXPECT_EQ(Households(), nodes);
  // The 2 stands for H1, back from the import, and H2, which never left.
  EXPECT_EQ(main->ActiveBar31->Bands(QStringLiteral("导航栏"))->ChildBands(QStringLiteral("林户列表"))->Caption(),
            QStringLiteral("林户列表[2]"));
  {
    // Again without the check: every row is held, so no feature comes twice,
    // and the report counts what was passed over.
    importer->Check1->setChecked(false);
    ScriptedResponder box;
    // No text is given for this message; its prompt is matched against the pattern below, which
    // demands zero imported and at least one skipped of both records and patches.
    box.Msg(vb::vbOK);
    importer->Command2->click();
    const QRegularExpression report(
        QStringLiteral("^导入完毕：导入记录0条、图斑0个；跳过已有或无法写入的记录[1-9]\\d*条，跳过图斑[1-9]\\d*个。$"));
    // value(0) yields an empty string if no message came, so the match fails instead of reading
    // past the list.
    EXPECT_TRUE(report.match(box.PromptTexts().value(0)).hasMatch()) << box.PromptTexts().join(' ').toStdString();
  }
  EXPECT_EQ(Snapshot(*main), original);
  // Reloaded so that the count comes from the stored data after the second import, not from nodes
  // already in the tree.
  main->LoadTreeView1(true);
  EXPECT_EQ(Households(), nodes);
  importer->close();
}

}  // namespace
