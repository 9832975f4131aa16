// "工程坐标系统": whether a project needs the conversion question, the
// converted copy (coordinates as cs2cs gives them, the original untouched),
// the checks before a conversion, and conversions that fail without leaving
// anything half written.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QRegularExpression>

#include <cmath>

#include "coordwin/frmSetProjectProjection.h"
#include "coordwin/frmSetSysProjection.h"
#include "tests/coordwin/CoordWinFixtures.h"
#include "tests/coordwin/WindowShots.h"
#include "tests/support/LockHolder.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using namespace coordwin_test;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

class ProjectProjection : public OwnProgramFolder {
 protected:
  void SetUp() override {
    OwnProgramFolder::SetUp();
    mySysCoordinateSystem() = System(kCgcs2000Zone38);
  }
  QString Name(int code) const { return MoProjection().CoordinateSystemName(System(code)); }
};

// A Beijing 1954 zone project asks the question; its converted copy opens
// without it, its coordinates agree with cs2cs to 1 mm, and every file of the
// original is byte for byte as before.
TEST_F(ProjectProjection, Beijing1954ProjectIsConvertedIntoTheSystemCoordinateSystem) {
  const QString source = Work() + "/原工程";
  const QString fpd = MakeProject(source, System(kBeijing1954Zone38));
  const auto before = Snapshot(source);

  QString question;
  ASSERT_TRUE(frmSetProjectProjection::ProjectNeedsConversion(fpd, &question));
  EXPECT_EQ(question, "工程坐标系统与系统坐标系统不符合,是否转换后打开？\n系统坐标系统=" +
                          Name(kCgcs2000Zone38) + "\n该工程坐标系统=" + Name(kBeijing1954Zone38));

  FakeMainWindow main;
  MainWindowLink::SetCurrent(&main);
  frmSetProjectProjection w;
  w.LoadProject(fpd);  // as the project opening does, before showing it
  w.show();
  EXPECT_EQ(w.Text1->text(), fpd);
  EXPECT_EQ(w.Label1->text(), Name(kBeijing1954Zone38) + " => " + Name(kCgcs2000Zone38));

  const QString target = Work() + "/新工程";  // no trailing separator
  {
    ScriptedDialogs dialogs;
    dialogs.Save(target);
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, "保存成功,是否打开新工程？");
    w.Command3->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, "请选择保存文件的位置");
    EXPECT_EQ(dialogs.Requests()[0].fileName, "林权工程");
  }
  ASSERT_EQ(main.opened.size(), 1u);
  EXPECT_EQ(main.opened[0], std::make_tuple(target + "/林权.fpd", false, true));
  EXPECT_FALSE(w.isVisible());

  EXPECT_EQ(Snapshot(source), before);
  EXPECT_FALSE(frmSetProjectProjection::ProjectNeedsConversion(target + "/林权.fpd"));
  // The copy: both layers with their symbol files, the database as it was,
  // no scratch files.
  const QStringList files = QDir(target).entryList(QDir::AllEntries | QDir::Hidden |
                                                   QDir::NoDotAndDotDot, QDir::Name);
  EXPECT_EQ(files, QStringList({"林区.cpg", "林区.dbf", "林区.prj", "林区.shp", "林区.shx",
                                "林区.xml", "林带.cpg", "林带.dbf", "林带.prj", "林带.shp",
                                "林带.shx", "林带.xml", "林权.fpd"}));
  EXPECT_EQ(Bytes(target + "/林权.fpd"), Bytes(fpd));
  EXPECT_EQ(Bytes(target + "/林区.xml"), Bytes(source + "/林区.xml"));

  for (const char* layer : {"林区", "林带"}) {
    const QString name = QString::fromUtf8(layer);
    const LayerContent from = ReadLayer(source + "/" + name + ".shp");
    const LayerContent to = ReadLayer(target + "/" + name + ".shp");
    EXPECT_EQ(to.ids, from.ids) << layer;
    const auto expected =
        Cs2cs(source + "/" + name + ".prj", target + "/" + name + ".prj", from.vertices);
    ASSERT_EQ(to.vertices.size(), expected.size()) << layer;
    ASSERT_FALSE(expected.empty());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(to.vertices[i].first, expected[i].first, 0.001) << layer << " " << i;
      EXPECT_NEAR(to.vertices[i].second, expected[i].second, 0.001) << layer << " " << i;
      // The datums differ: the points did move.
      EXPECT_GT(std::abs(to.vertices[i].second - from.vertices[i].second), 1.0);
    }
  }
}

// Systems are the same when PROJ finds them equivalent, whatever their names.
TEST_F(ProjectProjection, SameSystemUnderAnotherNameNeedsNoConversion) {
  // The system coordinate system as another program names it.
  QString wkt = mo::ToEsriWkt(System(kCgcs2000Zone38));
  wkt.replace(QRegularExpression("^PROJCS\\[\"[^\"]*\""), "PROJCS[\"我的坐标系\"");
  const QString fpd = MakeProject(Work() + "/p", mo::CoordSys());
  Put(Work() + "/p/林区.prj", wkt.toUtf8());
  EXPECT_FALSE(frmSetProjectProjection::ProjectNeedsConversion(fpd));

  frmSetProjectProjection w;
  w.show();
  w.LoadProject(fpd);
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, "目的坐标系统跟原坐标系统一样,无需转换！");
  w.Command3->click();
  EXPECT_EQ(answers.Prompts().at(0).title, "提示");
}

// Two systems outside the library are both "未知坐标系统" and still differ:
// the conversion goes on to ask for the target folder.
TEST_F(ProjectProjection, TwoUnknownSystemsAreConverted) {
  QString beijing = mo::ToEsriWkt(System(kBeijing1954Zone38));
  beijing.replace("114.0", "114.5");  // a central meridian no library system has
  QString cgcs = mo::ToEsriWkt(System(kCgcs2000Zone38));
  cgcs.replace("114.0", "114.5");
  const QString fpd = MakeProject(Work() + "/p", mo::CoordSys());
  Put(Work() + "/p/林区.prj", beijing.toUtf8());
  mySysCoordinateSystem() = mo::CoordSysFromWkt(cgcs);
  ASSERT_FALSE(mySysCoordinateSystem().IsNothing());

  QString question;
  EXPECT_TRUE(frmSetProjectProjection::ProjectNeedsConversion(fpd, &question));
  EXPECT_TRUE(question.endsWith("系统坐标系统=未知坐标系统\n该工程坐标系统=未知坐标系统"));

  frmSetProjectProjection w;
  w.show();
  w.LoadProject(fpd);
  EXPECT_EQ(w.Label1->text(), "未知坐标系统 => 未知坐标系统");
  ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Save);
  w.Command3->click();
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The checks before the target folder is asked for, each with the control
// that gets the focus.
TEST_F(ProjectProjection, ChecksBeforeConvertingNameTheMissingPiece) {
  const QString withPrj = MakeProject(Work() + "/有", System(kBeijing1954Zone38));
  const QString withoutPrj = MakeProject(Work() + "/无", mo::CoordSys());
  struct Row {
    const char* what;
    QString project;  // "" for none loaded
    bool cancelPicker;
    QString label;
    QString message;
    const char* focus;
  };
  const QString sys = Name(kCgcs2000Zone38);
  const Row rows[] = {
      {"opened by the command, no project", "", false, " => " + sys, "请正确的工程文件！",
       "Command4"},
      {"a project file that is not there", Work() + "/没有/林权.fpd", false,
       "未知坐标系统 => " + sys, "请正确的工程文件！", "Command4"},
      {"picker cancelled", withPrj, true, Name(kBeijing1954Zone38) + " => 未知坐标系统",
       "请正确设置系统坐标系！", "Command2"},
      // A project without 林区.prj is "未知坐标系统", and with no target
      // system there is nothing to convert into.
      {"no .prj and picker cancelled", withoutPrj, true, "未知坐标系统 => 未知坐标系统",
       "请正确设置系统坐标系！", "Command2"},
      // Its coordinates are of no known system: they would only be relabelled.
      {"no .prj, a library target", withoutPrj, false, "未知坐标系统 => " + sys,
       "该工程没有坐标系统(林区.prj),无法转换！", "Command2"},
  };
  for (const Row& r : rows) {
    frmSetProjectProjection w;
    w.show();
    if (!r.project.isEmpty()) w.LoadProject(r.project);
    if (r.cancelPicker) {
      CancelPickerWhenShown();
      w.Command2->click();
      EXPECT_TRUE(w.GetCoordinateSystem.IsNothing()) << r.what;
    }
    EXPECT_EQ(w.Label1->text(), r.label) << r.what;
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, r.message);
    w.Command3->click();
    EXPECT_EQ(answers.Pending(), 0u) << r.what;
    EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : "", r.focus) << r.what;
  }
}

// "...": the open project is closed first, or, answered No, nothing changes.
TEST_F(ProjectProjection, ChoosingTheOpenProjectAsksToCloseIt) {
  const QString first = MakeProject(Work() + "/一", System(kBeijing1954Zone38));
  const QString open = MakeProject(Work() + "/二", System(kCgcs2000Zone38));
  FakeMainWindow main;
  main.projectPath = open;
  MainWindowLink::SetCurrent(&main);
  frmSetProjectProjection w;
  w.show();
  w.LoadProject(first);
  const QString label = w.Label1->text();

  ScriptedDialogs dialogs;
  ScriptedResponder answers;
  dialogs.Open(open);
  answers.Msg(vb::vbNo, "该工程正在打开,是否关闭？");
  w.Command4->click();
  EXPECT_EQ(main.closed, 0);
  EXPECT_EQ(w.Text1->text(), first);
  EXPECT_EQ(w.Label1->text(), label);

  dialogs.Open(open);
  answers.Msg(vb::vbYes, "该工程正在打开,是否关闭？");
  w.Command4->click();
  EXPECT_EQ(main.closed, 1);
  EXPECT_EQ(w.Text1->text(), open);
  EXPECT_EQ(w.Label1->text(), Name(kCgcs2000Zone38) + " => " + Name(kCgcs2000Zone38));
  EXPECT_EQ(dialogs.Requests().at(0).title, "请选择打开文件的位置");
}

// A conversion that cannot be finished leaves the target folder and the
// project exactly as they were, and says so.
TEST_F(ProjectProjection, FailedConversionChangesNothing) {
  struct Row {
    const char* what;
    bool dropLineLayer;   // the source has no 林带.shp
    bool lockedDatabase;  // the target's old 林权.fpd cannot be replaced
    bool targetIsSource;
    bool heldTarget;  // another installation holds the target project open
    const char* reason;  // the holder's name follows when held
  };
  const Row rows[] = {
      {"a source layer is missing", true, false, false, false, "[林带]图层无法读取！"},
      {"an old file of the target cannot be replaced", false, true, false, false,
       "目标目录中的文件林权.fpd无法替换！"},
      {"the target is the project's own folder", false, false, true, false,
       "目标目录就是原工程目录,请另选目录！"},
      {"another installation holds the target", false, false, false, true, "工程正由其他用户编辑("},
  };
  int n = 0;
  for (const Row& r : rows) {
    const QString source = Work() + QString("/源%1").arg(++n);
    const QString fpd = MakeProject(source, System(kBeijing1954Zone38));
    if (r.dropLineLayer)
      for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".xml"})
        QFile::remove(source + "/林带" + ext);
    // The target holds an older copy of a project.
    const QString target = r.targetIsSource ? source : Work() + QString("/目标%1").arg(n);
    if (!r.targetIsSource) MakeProject(target, System(kCgcs2000Zone38));
    std::unique_ptr<testing_support::LockHolder> holder;
    if (r.heldTarget) {
      holder = std::make_unique<testing_support::LockHolder>(target + "/林权.fpd");
      ASSERT_TRUE(holder->Held());
    }
    const auto sourceBefore = Snapshot(source);
    const auto targetBefore = Snapshot(target);

    std::unique_ptr<ReadOnlyPath> locked;
    if (r.lockedDatabase) {
      locked = std::make_unique<ReadOnlyPath>(target + "/林权.fpd");
      ASSERT_TRUE(locked->Made());
    }
    frmSetProjectProjection w;
    w.show();
    w.LoadProject(fpd);
    ScriptedDialogs dialogs;
    dialogs.Save(target);
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    w.Command3->click();
    ASSERT_EQ(answers.Prompts().size(), 1u) << r.what;
    const QString told = answers.Prompts()[0].prompt;
    const QString expected = QString("工程转换失败,原工程和目标目录都没有改变。\n") + r.reason;
    EXPECT_TRUE(r.heldTarget ? told.startsWith(expected) && told.endsWith("),不能写入该目录！") : told == expected)
        << told.toStdString();
    locked.reset();
    EXPECT_EQ(Snapshot(source), sourceBefore) << r.what;
    EXPECT_EQ(Snapshot(target), targetBefore) << r.what;
    EXPECT_TRUE(w.isVisible()) << r.what;
  }
}

// The open project's folder is refused as the target, as the source is: its
// files stay as they were and nothing is offered to open.
TEST_F(ProjectProjection, OpenProjectsFolderIsRefusedAsTarget) {
  const QString fpd = MakeProject(Work() + "/源", System(kBeijing1954Zone38));
  const QString open = MakeProject(Work() + "/打开的", System(kCgcs2000Zone38));
  FakeMainWindow main;
  main.projectPath = open;
  MainWindowLink::SetCurrent(&main);
  const auto before = Snapshot(Work() + "/打开的");
  frmSetProjectProjection w;
  w.show();
  w.LoadProject(fpd);
  ScriptedDialogs dialogs;
  dialogs.Save(Work() + "/打开的/");
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, "目标目录是正在打开的工程目录,请另选目录！");
  w.Command3->click();
  MainWindowLink::SetCurrent(nullptr);
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(Snapshot(Work() + "/打开的"), before);
  EXPECT_EQ(main.closed, 0);
  EXPECT_TRUE(main.opened.empty());
  EXPECT_TRUE(w.isVisible());
}

// Closing unloads the window: the next showing starts from the system
// coordinate system with no project.
TEST_F(ProjectProjection, ClosingForgetsProjectAndTarget) {
  const QString fpd = MakeProject(Work() + "/p", System(kBeijing1954Zone38));
  frmSetProjectProjection& w = frmSetProjectProjection::Instance();
  EXPECT_EQ(&w, &frmSetProjectProjection::Instance());
  w.LoadProject(fpd);  // on a window not shown yet: it loads first
  EXPECT_EQ(w.TargetName(), Name(kCgcs2000Zone38));
  w.show();
  w.GetCoordinateSystem = System(kBeijing1954Zone38);
  w.Command1->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.GetCoordinateSystem.IsNothing());
  EXPECT_EQ(w.SourceName(), "");

  w.show();
  EXPECT_EQ(w.Text1->text(), "");
  EXPECT_EQ(w.Label1->text(), " => " + Name(kCgcs2000Zone38));
  EXPECT_TRUE(w.GetCoordinateSystem.AsProjCoordSys().SameObject(
      mySysCoordinateSystem().AsProjCoordSys()));
  w.close();
}

// Both windows as they look with a project loaded (for a look by eye).
TEST_F(ProjectProjection, Screenshots) {
  const QString fpd = MakeProject(Work() + "/一个较长的工程目录名称/工程", System(kBeijing1954Zone38));
  frmSetProjectProjection project;
  project.show();
  project.LoadProject(fpd);
  EXPECT_FALSE(SaveShot(&project, "frmSetProjectProjection").isEmpty());
  frmSetSysProjection sys;
  sys.show();
  EXPECT_FALSE(SaveShot(&sys, "frmSetSysProjection").isEmpty());
}

}  // namespace
