// The runs of 设置属性 that write over values a user set (小班号, 小班面积,
// 小班四至, 合同字号), pressed as a user would: each opens with the focus off
// its keep box and its run button out of Enter's reach; with the box
// unticked the run asks first, naming how many set values it replaces, and
// Enter's answer keeps every one; 是 replaces them; with the box ticked none
// is replaced and nothing is asked; a run with nothing set asks nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "coords/CoordinateGlobals.h"
#include "data/UserContext.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Map.h"
#include "platform/vb/Interaction.h"
#include "registry/PatchValueWindows.h"
#include "registry/frmFeatureCode.h"
#include "registry/frmHTCode.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

constexpr double kX0 = 500000, kY0 = 4400000;
const QString kVillage = QStringLiteral("1501020101");
const QString kDone = QStringLiteral("设置完毕！");

QString Q(const QString& s) { return ProjectFixture::Q(s); }

// A window of the table, as made for one case.
struct Opened {
  QWidget* window = nullptr;
  QCheckBox* keep = nullptr;
  QPushButton* run = nullptr;
  QWidget* first = nullptr;  // where the focus opens
  std::function<void()> close;
};

class ReplacedValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    mo::ProjCoordSys cs;
    ASSERT_TRUE(cs.SetType(4526));
    mSys = mySysCoordinateSystem();
    mySysCoordinateSystem() = cs;
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("甲")));
    // A and C carry values a user set, B none; D has set values but no
    // feature, so no run reaches it. Each patch has a contract being
    // applied for: A's and C's numbered.
    Patch("A", "5", "'手写四至'", "7", "4");
    Patch("B", "null", "null", "null", "null");
    Patch("C", "3", "'旧四至'", "9", "6");
    Patch("D", "8", "'不动'", "5", "9");
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("A"), kX0, kY0 + 900, 10, 10));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("B"), kX0 + 100, kY0 + 800, 10, 10));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("C"), kX0 + 200, kY0 + 700, 20, 10));
    map.Layers().Add(mo::Layer(*project.Polygon));
  }
  void TearDown() override {
    mySysCoordinateSystem() = mSys;
    myUserRole() = mRole;
  }
  void Patch(const char* id, const char* area, const char* boundaries, const char* number,
             const char* contract) {
    const QString p = QString::fromUtf8(id);
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积,林木权属) values (%1,'面',%2,%3,%4,'个体')")
            .arg(Q(p), Q(kVillage), QString::fromUtf8(number), QString::fromUtf8(area))));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号,四至) values (%1,%2)")
                                         .arg(Q(p), QString::fromUtf8(boundaries))));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("Z") + p, QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 合同 (编号,合同形式,合同字号) values (%1,'家庭承包形式',%2)")
            .arg(Q(QStringLiteral("K") + p), QString::fromUtf8(contract))));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), p, 1, QStringLiteral("Z") + p,
                                     QStringLiteral("K") + p));
  }

  struct Run {
    const char* name;
    const char* question;  // with the box unticked
    const char* values;    // the values the run writes, one row a patch A…D
    const char* untouched; // the row of D, which the run does not reach ("" none)
    std::function<Opened(ReplacedValues&)> open;
  };
  static std::vector<Run> Runs() {
    return {
        {"设置小班号", "将替换[2]个已设置的小班号,是否继续？",
         "select 编号 || '|' || coalesce(小班号,'') from 图斑 order by 编号", "D|",
         [](ReplacedValues& t) {
           auto* w = new frmFeatureCode([&t] { return &t.map; }, [&t] { return &*t.project.Polygon; },
                                        [] { return nullptr; });
           return Opened{w, w->Check2, w->Command2, w->Command2, [w] { delete w; }};
         }},
        {"设置小班面积", "将替换[2]个已设置的小班面积,是否继续？",
         "select 编号 || '|' || coalesce(面积,'') from 图斑 order by 编号", "D|",
         [](ReplacedValues& t) {
           auto* w = new frmFeatureArea([&t] { return &*t.project.Polygon; });
           return Opened{w, w->Check2, w->Command2, w->Combo1, [w] { delete w; }};
         }},
        {"设置小班四至", "将替换[2]个已设置的小班四至,是否继续？",
         "select 图斑编号 || '|' || coalesce(四至,'') from 调查 order by 图斑编号", "D|",
         [](ReplacedValues& t) {
           auto* w = new frmFeatureSZ([&t] { return &*t.project.Polygon; }, [] { return nullptr; });
           return Opened{w, w->Check2, w->Command2, w->Command2, [w] { delete w; }};
         }},
        {"设置合同字号", "将替换[3]个已设置的合同字号,是否继续？",
         "select 编号 || '|' || coalesce(合同字号,'') from 合同 order by 编号", "",
         [](ReplacedValues&) {
           frmHTCode* w = frmHTCode::ShowWindow(nullptr);
           return Opened{w, w->Check1, w->Command1, w->Command1, [w] { w->close(); }};
         }},
    };
  }

  ProjectFixture project;
  mo::Map map;
  mo::CoordSys mSys;
  QString mRole = myUserRole();
};

QStringList Values(const char* sql) { return ProjectFixture::Column(QString::fromUtf8(sql)); }

TEST_F(ReplacedValues, EnterNeverReplacesSetValuesAndTheQuestionNamesHowMany) {
  for (const Run& r : Runs()) {
    SCOPED_TRACE(r.name);
    const QStringList before = Values(r.values);
    Opened w = r.open(*this);
    w.window->show();
    QApplication::processEvents();
    EXPECT_EQ(w.window->focusWidget(), w.first);
    EXPECT_NE(w.window->focusWidget(), w.keep);
    EXPECT_FALSE(w.run->isDefault());

    // Ticked, the run only fills empty values (the window's save); Space
    // unticks the box and the run replaces set values; Enter presses nothing:
    // no box, no change.
    ASSERT_TRUE(w.keep->isChecked());
    EXPECT_EQ(vb::DeclaredEffect(w.run), vb::Effect::Saves);
    QTest::keyClick(w.keep, Qt::Key_Space);
    EXPECT_FALSE(w.keep->isChecked());
    EXPECT_EQ(vb::DeclaredEffect(w.run), vb::Effect::Changes);
    EXPECT_FALSE(w.run->isDefault());
    EXPECT_FALSE(w.run->autoDefault());
    {
      ScriptedResponder none;
      QTest::keyClick(w.keep, Qt::Key_Return);
      QTest::keyClick(w.window, Qt::Key_Return);
    }
    EXPECT_EQ(Values(r.values), before);

    // The run asks, declared; Enter's answer keeps every value.
    {
      ScriptedResponder box;
      box.Enter(QString::fromUtf8(r.question));
      QTest::mouseClick(w.run, Qt::LeftButton);
      ASSERT_EQ(box.Prompts().size(), 1u);
      EXPECT_TRUE(box.Prompts()[0].ChangesStored());
    }
    EXPECT_EQ(Values(r.values), before);

    // 是 replaces the set values of the records the run reaches.
    w.keep->setChecked(false);
    {
      ScriptedResponder box;
      box.Changes(vb::vbYes, QString::fromUtf8(r.question)).Msg(vb::vbOK, kDone);
      QTest::mouseClick(w.run, Qt::LeftButton);
    }
    const QStringList after = Values(r.values);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
      if (before[i].endsWith(QLatin1Char('|'))) continue;
      if (*r.untouched && before[i].startsWith(QString::fromUtf8(r.untouched)))
        EXPECT_EQ(after[i], before[i]);
      else
        EXPECT_NE(after[i], before[i]);
    }
    // Ticked again: no set value is replaced, nothing is asked.
    w.keep->setChecked(true);
    {
      ScriptedResponder box;
      box.Msg(vb::vbOK, kDone);
      QTest::mouseClick(w.run, Qt::LeftButton);
    }
    const QStringList kept = Values(r.values);
    for (const QString& row : after)
      if (!row.endsWith(QLatin1Char('|'))) EXPECT_TRUE(kept.contains(row)) << row.toStdString();
    w.close();
  }
}

// Nothing set that the run would replace: it runs with no question.
TEST_F(ReplacedValues, ARunThatReplacesNothingSetAsksNothing) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 小班号=null, 面积=0")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 调查 set 四至=''")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 合同字号=null")));
  for (const Run& r : Runs()) {
    SCOPED_TRACE(r.name);
    Opened w = r.open(*this);
    w.keep->setChecked(false);
    {
      ScriptedResponder box;
      box.Msg(vb::vbOK, kDone);
      QTest::mouseClick(w.run, Qt::LeftButton);
    }
    w.close();
  }
}

}  // namespace
