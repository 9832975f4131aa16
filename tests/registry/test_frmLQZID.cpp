// 林权证号范围: ranges of a year that meet are refused (one lying around
// another too), any four-digit year is taken, and the status line counts the
// certificates and the numbers all ranges cover.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ctl/ListView.h"
#include "foundation/UnsavedEdits.h"
#include "registry/frmLQZID.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

class NumberRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C1"), QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C2"), QStringLiteral("正常")));
    w.show();
  }
  // Adds a range as the user types it; `said` is the message expected ("":
  // none, the range is stored).
  void Add(const QString& year, const QString& lower, const QString& upper, const QString& said = QString()) {
    w.Combo1->setCurrentText(year);
    w.Text1->setText(lower);
    w.Text2->setText(upper);
    ScriptedResponder box;
    if (!said.isEmpty()) box.Msg(vb::vbOK, said);
    w.Command5->click();
  }
  QStringList Rows() const {
    return ProjectFixture::Column(
        QStringLiteral("select 年度||':'||大于等于||'-'||小于等于 from 林权证号范围 order by 年度,大于等于"));
  }

  ProjectFixture project;
  frmLQZID w;
};

TEST_F(NumberRanges, RangesOfAYearMayNotMeetAndAnyYearIsTaken) {
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:当前林权证个数为[2],范围个数为[0]"));
  const struct {
    const char *year, *lower, *upper, *said;
  } cases[] = {
      {"2012", "1", "100", ""},
      {"2013", "201", "300", ""},
      {"2012", "50", "150", "范围冲突,请重新设置！"},  // holds the upper end of 1-100
      {"2012", "100", "100", "范围冲突,请重新设置！"},
      {"2013", "1", "500", "范围冲突,请重新设置！"},  // lies around 201-300
      {"2013", "250", "260", "范围冲突,请重新设置！"},  // lies inside it
      {"2012", "101", "101", ""},                      // upper equal to lower
      {"2035", "1", "10", ""},                         // a year after the list
      {"2012", "0", "5", "小至必须大于0！"},
      {"2012", "9", "5", "大至必须大于或等于小至！"},
      {"", "1", "5", "请正确填写年度！"},
      {"12", "1", "5", "请正确填写年度！"},
      {"2012", "", "5", "请填写小至！"},
      {"2012", "1", "", "请填写大至！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.year) + " " + c.lower + "-" + c.upper);
    Add(QString::fromUtf8(c.year), QString::fromUtf8(c.lower), QString::fromUtf8(c.upper), QString::fromUtf8(c.said));
  }
  EXPECT_EQ(Rows(), (QStringList{"2012:1-100", "2012:101-101", "2013:201-300", "2035:1-10"}));
  EXPECT_EQ(w.ListView1->ListItems().Count(), 4);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:当前林权证个数为[2],范围个数为[211]"));
}

TEST_F(NumberRanges, APickedRangeFillsTheEntriesAndIsDeletedAfterTheQuestion) {
  Add(QStringLiteral("2012"), QStringLiteral("1"), QStringLiteral("100"));
  Add(QStringLiteral("2013"), QStringLiteral("5"), QStringLiteral("6"));
  w.Text1->setText(QStringLiteral("12a"));
  EXPECT_TRUE(w.Text1->text().isEmpty());  // a text that is no number is wiped
  const ctl::ListItems& items = w.ListView1->ListItems();
  ctl::ListItem pick;
  for (int i = 1; i <= items.Count(); ++i)
    if (items.Item(i).Text() == QStringLiteral("2013")) pick = items.Item(i);
  ASSERT_FALSE(pick.IsNothing());
  {
    // The wiped entry differs from the range last added: given up first.
    ScriptedResponder box;
    box.Msg(vb::vbYes, UnsavedEdits::Question());
    Q_EMIT w.ListView1->ItemClick(pick);
  }
  EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("2013"));
  EXPECT_EQ(w.Text1->text(), QStringLiteral("5"));
  EXPECT_EQ(w.Text2->text(), QStringLiteral("6"));
  // From the keyboard: Enter on the focused 删除 does not press it but the
  // window's default 添加, which refuses the range shown as it stands;
  // Space presses 删除, and its question's default is 否.
  w.activateWindow();
  w.Command1->setFocus();
  {
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("范围冲突,请重新设置！")).Msg(vb::vbOK, QStringLiteral("范围冲突,请重新设置！"));
    QTest::keyClick(w.Command1, Qt::Key_Return);
    QTest::keyClick(&w, Qt::Key_Enter);
  }
  EXPECT_EQ(Rows().size(), 2);
  {
    ScriptedResponder box;
    box.Msg(vb::vbNo, QStringLiteral("确定要删除选择的记录吗？"));
    QTest::keyClick(w.Command1, Qt::Key_Space);
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_EQ(box.Prompts()[0].buttons & vb::vbDefaultButton2, vb::vbDefaultButton2);
  }
  EXPECT_EQ(Rows().size(), 2);
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要删除选择的记录吗？"));
    w.Command1->click();
  }
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("2012:1-100")});
}

}  // namespace
