// The close walk: in every register window that edits values, an edit is
// made and the window left by each way out. Each asks "是否放弃修改？" with
// 否 as its default: 否 keeps the window open with the edit, 是 lets it go
// and nothing is stored; a window without an edit goes with no question.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "data/UserContext.h"
#include "foundation/UnsavedEdits.h"
#include "platform/ctl/DTPicker.h"
#include "platform/mo/Map.h"
#include "registry/frmDic.h"
#include "registry/frmFeatureInfo.h"
#include "registry/frmGYQLR.h"
#include "registry/frmLQZID.h"
#include "registry/frmHTXX.h"
#include "registry/frmMHAdd.h"
#include "registry/frmMHDQGL.h"
#include "registry/frmMHFJ.h"
#include "registry/mFunction.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

const QString kVillage = QStringLiteral("1501020101");
const QString kTyped = QStringLiteral("typed9");  // QTest types ASCII only

// A window of the walk: how it opens on the first or the second record, the
// box an edit goes into, its 返回 button, and the stored value the edit
// would change.
struct EditedWindow {
  const char* name;
  std::function<QWidget*(int record)> open;
  std::function<QWidget*(QWidget*)> box;
  std::function<QPushButton*(QWidget*)> back;
  QString storedSql;
  bool refills = true;  // the window is refilled for another record
  QString typed = kTyped;  // what the edit types (a box that takes digits only)
};

enum class Way { Back, CloseBox, Escape, AltF4, AnotherRecord, MainWindow };
const struct {
  const char* name;
  Way way;
} kWays[] = {{"返回", Way::Back},         {"close box", Way::CloseBox},
             {"Escape", Way::Escape},     {"Alt+F4", Way::AltF4},
             {"another record", Way::AnotherRecord}, {"main window's 退出/关闭工程", Way::MainWindow}};

QString TextOf(QWidget* box) {
  if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(box)) return t->toPlainText();
  if (auto* c = qobject_cast<QComboBox*>(box)) return c->currentText();
  return QString();
}
void Type(QWidget* box, const QString& typed) {
  box->setFocus();
  if (auto* c = qobject_cast<QComboBox*>(box)) c->setEditText(typed);
  else QTest::keyClicks(box, typed);
}

class UnsavedEditsAsk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    for (const char* h : {"H1", "H2"}) {
      const QString id = QString::fromUtf8(h);
      ASSERT_TRUE(ProjectFixture::AddHousehold(id, kVillage, QStringLiteral("户主") + id));
      ASSERT_TRUE(ProjectFixture::AddPatch(id, QStringLiteral("P") + id, 1, kVillage,
                                           QStringLiteral("集体"), QStringLiteral("个体")));
      mFunction::GroupHouseholdCertificates(id);
    }
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 备注='旧'")));
    link.PolygonLayer = [this] { return &*project.Polygon; };
    link.LineLayer = [this] { return &*project.Line; };
  }
  void TearDown() override { CloseAll(); }

  // Closes every window left open, its edits dropped first.
  void CloseAll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w == &map || w == &owner) continue;
      if (auto* edits = w->findChild<UnsavedEdits*>(QString(), Qt::FindDirectChildrenOnly))
        edits->Loaded();
      w->close();
    }
    QApplication::processEvents();
  }

  std::vector<EditedWindow> Windows() {
    const auto contract = [](int record) {
      return ProjectFixture::Scalar(QStringLiteral("select 合同编号 from 林户图斑 where 图斑编号='PH%1'")
                                        .arg(record));
    };
    const mo::MapLayer* polygons = &*project.Polygon;
    const mo::MapLayer* lines = &*project.Line;
    return {
        {"修改林户",
         [](int r) { return frmMHAdd::ShowFor(nullptr, 1, QStringLiteral("H%1").arg(r), {}); },
         [](QWidget* w) { return static_cast<frmMHAdd*>(w)->txtRemark; },
         [](QWidget* w) { return static_cast<frmMHAdd*>(w)->cmdReturn; },
         QStringLiteral("select 备注 from 林户 where 编号='H1'")},
        {"合同信息",
         [this, contract](int r) { return frmHTXX::ShowFor(nullptr, contract(r), &map, link, true); },
         [](QWidget* w) { return static_cast<frmHTXX*>(w)->Text1[2]; },
         [](QWidget* w) { return static_cast<frmHTXX*>(w)->Command3; },
         QStringLiteral("select 证明文件号 from 合同 where 编号 in (select 合同编号 from 林户图斑 "
                        "where 图斑编号='PH1')")},
        {"共有权利人",
         [](int r) { return frmGYQLR::ShowFor(nullptr, QStringLiteral("PH%1").arg(r), nullptr); },
         [](QWidget* w) { return static_cast<frmGYQLR*>(w)->txtID; },
         [](QWidget* w) { return static_cast<frmGYQLR*>(w)->cmdReturn; },
         QStringLiteral("select count(*) from 共有权利人")},
        {"属性信息",
         [polygons, lines](int r) {
           return frmFeatureInfo::Open(
               nullptr, QStringLiteral("PH%1").arg(r), [polygons] { return polygons; },
               [lines] { return lines; });
         },
         [](QWidget* w) { return static_cast<frmFeatureInfo*>(w)->Text1[4]; },
         [](QWidget* w) { return static_cast<frmFeatureInfo*>(w)->Command6; },
         QStringLiteral("select 注记 from 图斑 where 编号='PH1'"), false},
        {"词典管理", [this](int) { return frmDic::ShowWindow(&owner); },
         [](QWidget* w) { return static_cast<frmDic*>(w)->Text1; },
         [](QWidget* w) { return static_cast<frmDic*>(w)->Command3; },
         QStringLiteral("select count(*) from 字段值"), false},
        {"地区管理", [](int) { return frmMHDQGL::ShowWindow(nullptr); },
         [](QWidget* w) { return static_cast<frmMHDQGL*>(w)->Text7; },
         [](QWidget* w) { return static_cast<frmMHDQGL*>(w)->Command1; },
         QStringLiteral("select group_concat(名称 || 档案编号) from 地区管理"), false},
        {"附件信息",
         [](int r) {
           frmMHFJ::ShowFor(nullptr, QStringLiteral("H%1").arg(r));
           return static_cast<QWidget*>(frmMHFJ::Instance());
         },
         [](QWidget* w) { return static_cast<frmMHFJ*>(w)->txtName; },
         [](QWidget* w) { return static_cast<frmMHFJ*>(w)->cmdReturn; },
         QStringLiteral("select count(*) from 附件")},
        {"林权证号范围", [](int) { return static_cast<QWidget*>(frmLQZID::ShowWindow(nullptr)); },
         [](QWidget* w) { return static_cast<frmLQZID*>(w)->Text1; },
         [](QWidget* w) { return static_cast<frmLQZID*>(w)->Command6; },
         QStringLiteral("select count(*) from 林权证"), false, QStringLiteral("4711")},
    };
  }

  // Leaves `w` by `way`; the window of the walk afterwards (a refill gives
  // the same window).
  void Leave(const EditedWindow& e, QWidget* w, Way way) {
    switch (way) {
      case Way::Back: e.back(w)->click(); break;
      case Way::CloseBox: w->close(); break;
      case Way::Escape: QTest::keyClick(e.box(w), Qt::Key_Escape); break;
      case Way::AltF4: QTest::keyClick(e.box(w), Qt::Key_F4, Qt::AltModifier); break;
      case Way::AnotherRecord: e.open(2); break;
      case Way::MainWindow: UnsavedEdits::MayLeaveAll(); break;
    }
    QApplication::processEvents();
  }

  UserContextScope context{QStringLiteral("经办人"), QStringLiteral("150102"), QStringLiteral("测试旗")};
  ProjectFixture project;
  mo::Map map;
  MapWindowLink link;
  QWidget owner;  // of the dictionary window, which goes with it
};

TEST_F(UnsavedEditsAsk, EveryWayOutOfAnEditedWindowAsksAndNoKeepsTheEdit) {
  const QString ask = UnsavedEdits::Question();
  for (const EditedWindow& e : Windows()) {
    for (const auto& [wayName, way] : kWays) {
      SCOPED_TRACE(std::string(e.name) + " / " + wayName);
      if (way == Way::AnotherRecord && !e.refills) continue;
      // 属性信息 is deleted when it closes.
      QPointer<QWidget> w = e.open(1);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
      const QString stored = ProjectFixture::Scalar(e.storedSql);
      // Escape leaves only a dialog; another window keeps it as it is.
      const bool leaves = way != Way::Escape || qobject_cast<QDialog*>(w);

      Type(e.box(w), e.typed);
      {
        ScriptedResponder no;
        if (leaves) no.Msg(vb::vbNo, ask);
        Leave(e, w, way);
        for (const auto& p : no.Prompts()) {
          EXPECT_EQ(p.buttons, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2);
          EXPECT_EQ(vb::DefaultAnswer(p.buttons), vb::vbNo);
        }
      }
      ASSERT_TRUE(w && w->isVisible());
      EXPECT_TRUE(TextOf(e.box(w)).contains(e.typed));
      {
        ScriptedResponder yes;
        if (leaves) yes.Msg(vb::vbYes, ask);
        Leave(e, w, way);
      }
      if (way == Way::AnotherRecord) EXPECT_FALSE(TextOf(e.box(w)).contains(e.typed));
      else if (leaves) EXPECT_TRUE(!w || !w->isVisible());
      EXPECT_EQ(ProjectFixture::Scalar(e.storedSql), stored);

      // Without an edit the way out asks nothing (an unexpected box fails).
      if (!w || !w->isVisible() || way == Way::AnotherRecord) {
        QPointer<QWidget> again = e.open(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
        ScriptedResponder none;
        Leave(e, again, way);
        if (leaves && way != Way::AnotherRecord) EXPECT_TRUE(!again || !again->isVisible());
      }
      CloseAll();
    }
  }
}

// A window that may not save for this user (the head's household, patch,
// contract and co-owners) keeps nothing a question could save: typed
// values go with the window, and nothing is asked or stored.
TEST_F(UnsavedEditsAsk, AWindowThatMayNotSaveAsksNothing) {
  myUserRole() = QStringLiteral("负责人");
  for (const EditedWindow& e : Windows()) {
    SCOPED_TRACE(e.name);
    QPointer<QWidget> w = e.open(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QString stored = ProjectFixture::Scalar(e.storedSql);
    Type(e.box(w), e.typed);
    const bool saves = std::string(e.name) == "词典管理" || std::string(e.name) == "地区管理" ||
                       std::string(e.name) == "林权证号范围";
    {
      ScriptedResponder answers;
      if (saves) answers.Msg(vb::vbYes, UnsavedEdits::Question());  // the head keeps these
      w->close();
      QApplication::processEvents();
    }
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(ProjectFixture::Scalar(e.storedSql), stored);
    CloseAll();
  }
}

// A value that a command stores at once is no edit: the contract number the
// "..." button takes is written by it, and the window closes with no question.
TEST_F(UnsavedEditsAsk, AValueStoredByItsButtonAsksNothing) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 状态='申请'")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 合同字号=null")));
  const QString contract = ProjectFixture::Scalar(
      QStringLiteral("select 合同编号 from 林户图斑 where 图斑编号='PH1'"));
  frmHTXX* w = frmHTXX::ShowFor(nullptr, contract, &map, link, true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(w->Command1->isEnabled());
  w->Command1->click();
  ASSERT_FALSE(w->Text1[0]->text().isEmpty());
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 合同字号 from 合同 where 编号=%1")
                                       .arg(ProjectFixture::Q(contract))),
            w->Text1[0]->text());
  ScriptedResponder none;
  w->close();
  EXPECT_FALSE(w->isVisible());
}

// A save takes a new snapshot: leaving right after it asks nothing.
TEST_F(UnsavedEditsAsk, ASavedHouseholdClosesWithoutAQuestion) {
  frmMHAdd* w = frmMHAdd::ShowFor(nullptr, 1, QStringLiteral("H1"), {});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  w->txtRemark->setPlainText(kTyped);
  w->cmdSave->click();
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 备注 from 林户 where 编号='H1'")), kTyped);
  ScriptedResponder none;
  w->close();
  EXPECT_FALSE(w->isVisible());
}

}  // namespace

namespace {

// Every date box of the register windows: loaded from a record whose date
// is empty and saved, the date stays NULL; a date typed is saved as typed.
TEST_F(UnsavedEditsAsk, DatesNobodyTypedStayEmptyAndTypedOnesAreSavedAsTyped) {
  const QString contract = ProjectFixture::Scalar(
      QStringLiteral("select 合同编号 from 林户图斑 where 图斑编号='PH1'"));
  ASSERT_FALSE(contract.isEmpty());
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("update 合同 set 使用起期=null,使用止期=null,受理日期=null,支付时间=null")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 文件日期=null")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 调查时间=null")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 状态='申请'")));
  const mo::MapLayer* polygons = &*project.Polygon;
  const mo::MapLayer* lines = &*project.Line;
  struct Box {
    const char* name;
    std::function<QWidget*()> open;
    std::function<ctl::DTPicker*(QWidget*)> picker;
    std::function<void(QWidget*)> save;
    QString sql;
  };
  const auto htxx = [this, contract] { return frmHTXX::ShowFor(nullptr, contract, &map, link, true); };
  const auto htxxSave = [](QWidget* w) { static_cast<frmHTXX*>(w)->Command2->click(); };
  const auto contractDate = [contract](const char* column) {
    return QStringLiteral("select %1 as d from 合同 where 编号=%2")
        .arg(QString::fromUtf8(column), ProjectFixture::Q(contract));
  };
  const Box boxes[] = {
      {"林户.文件日期", [] { return frmMHAdd::ShowFor(nullptr, 1, QStringLiteral("H1"), {}); },
       [](QWidget* w) { return static_cast<frmMHAdd*>(w)->dtpFileDate; },
       [](QWidget* w) { static_cast<frmMHAdd*>(w)->cmdSave->click(); },
       QStringLiteral("select 文件日期 as d from 林户 where 编号='H1'")},
      {"合同.使用起期", htxx, [](QWidget* w) { return static_cast<frmHTXX*>(w)->DTPicker1[0]; }, htxxSave,
       contractDate("使用起期")},
      {"合同.受理日期", htxx, [](QWidget* w) { return static_cast<frmHTXX*>(w)->DTPicker1[2]; }, htxxSave,
       contractDate("受理日期")},
      {"合同.支付时间", htxx, [](QWidget* w) { return static_cast<frmHTXX*>(w)->DTPicker1[3]; }, htxxSave,
       contractDate("支付时间")},
      {"图斑.调查时间",
       [polygons, lines] {
         return frmFeatureInfo::Open(
             nullptr, QStringLiteral("PH1"), [polygons] { return polygons; }, [lines] { return lines; });
       },
       [](QWidget* w) { return static_cast<frmFeatureInfo*>(w)->DTPicker1; },
       [](QWidget* w) { static_cast<frmFeatureInfo*>(w)->Command5->click(); },
       QStringLiteral("select 调查时间 as d from 图斑 where 编号='PH1'")},
  };
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.name);
    {
      QWidget* w = b.open();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
      EXPECT_FALSE(b.picker(w)->Value().isValid());
      b.save(w);
      EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from (%1) t where t.d is null").arg(b.sql)),
                QStringLiteral("1"))
          << "an empty date was filled in: " << ProjectFixture::Scalar(b.sql).toStdString();
      CloseAll();
    }
    {
      QWidget* w = b.open();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
      b.picker(w)->SetValue(QDate(2021, 3, 4));
      b.save(w);
      EXPECT_TRUE(ProjectFixture::Scalar(b.sql).startsWith(QStringLiteral("2021-03-04")))
          << ProjectFixture::Scalar(b.sql).toStdString();
      CloseAll();
    }
  }
}

}  // namespace
