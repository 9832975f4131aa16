// The central register window 管理林权证 on the embedded central database:
// the county's numbers listed, the head's login, a number that a certificate
// carries kept (each refusal saying why), a free one deleted in its year only, the management password
// and the issue year, and the export in the list's order.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QUrl>

#include "documents/excel/VBExcelOper.h"
#include "foundation/UserDocuments.h"
#include "platform/win/Shell.h"
#include "tests/app/ForestCodeFixture.h"

using namespace forestcodetest;

namespace {

// Drives the register window `w` through its own widgets and checks the outcome in three places:
// the list rows, the text of Label1 and the cards in the central database. The tests expect the
// fixture to begin with three numbers and with delete, password change and year setting locked, so
// LogIn comes before any of those actions. A number is then picked with CheckOnly and a button
// clicked. Where a click raises a message box, a ScriptedResponder holding the answer must already
// exist and stay in scope during the click.
TEST_F(ForestCode, TheCountysNumbersAreListedAndTheHeadsLoginUnlocksTheButtons) {
  EXPECT_EQ(Rows(), (QStringList{"2009 1 甲", "2010 2 乙 未使用", "2010 3 丙"}));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("管理林权证[共3个林权证]"));
  EXPECT_EQ(w->Label1->text(), QStringLiteral("提示:加载完毕！"));
  EXPECT_EQ(w->Text2->text(), QStringLiteral("2009"));
  // True only when all three buttons are disabled, so one button enabled too early fails the
  // check. Its negation would not prove a full unlock, which is why the state after login is
  // tested button by button.
  auto locked = [&] { return !w->Command2->isEnabled() && !w->Command4->isEnabled() && !w->Command5->isEnabled(); };
  EXPECT_TRUE(locked());
  // The password as stored, exactly: a trailing blank is another one.
  w->Text1->setText(kPassword + QLatin1Char(' '));
  w->Command3->click();
  EXPECT_EQ(w->Label1->text(), QStringLiteral("提示:密码错误！"));
  EXPECT_TRUE(locked());
  // A clerk may not log in at all.
  myUserRole() = QStringLiteral("经办人");
  {
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    // The password is the right one here, so the role alone accounts for the buttons staying
    // locked.
    w->Text1->setText(kPassword);
    w->Command3->click();
  }
  EXPECT_TRUE(locked());
  myUserRole() = QStringLiteral("负责人");
  LogIn();
  EXPECT_TRUE(w->Command2->isEnabled() && w->Command4->isEnabled() && w->Command5->isEnabled());
  EXPECT_FALSE(w->Command3->isEnabled());
}

TEST_F(ForestCode, ANumberACertificateCarriesOrPrintedStaysTakenAndAFreeOneGoesInItsYearOnly) {
  LogIn();
  for (const char* code : {"1", "3"}) {
    SCOPED_TRACE(code);
    CheckOnly(QString::fromUtf8(code));
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    w->Command2->click();
    // Must stop the test on failure, because the next line indexes the first prompt.
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_TRUE(box.Prompts()[0].prompt.contains(QStringLiteral("不能删除")));
  }
  EXPECT_EQ(CentralDatabase::Cards().size(), 3);
  // A row of the same code in another year is not touched.
  CheckOnly(QStringLiteral("2"));
  {
    ScriptedResponder box;
    // Answering No must leave the row checked as well as stored: the second click below deletes
    // the same row without another CheckOnly.
    box.Msg(vb::vbNo, QStringLiteral("确定要删除选择的记录吗？"));
    w->Command2->click();
  }
  EXPECT_EQ(CentralDatabase::Cards().size(), 3);
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要删除选择的记录吗？"));
    w->Command2->click();
  }
  EXPECT_EQ(w->Label1->text(), QStringLiteral("提示:删除成功！"));
  EXPECT_EQ(Rows(), (QStringList{"2009 1 甲", "2010 3 丙"}));
  EXPECT_EQ(CentralDatabase::Cards(), (QStringList{QStringLiteral("1 2009 A 苏木一 嘎查一 甲"),
                                                   QStringLiteral("3 2010 C 苏木一 嘎查一 丙")}));
  // The freed code is the next one handed out; the carried ones never are.
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("D"), QStringLiteral("丁"), QStringLiteral("待审批")));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("E"), QStringLiteral("戊"), QStringLiteral("待审批")));
  // The order of these two calls matters. With 1 and 3 taken, D gets the gap at 2; then 1 to 3 are
  // taken and E gets 4. Both carry the issue year 2009, although the deleted number 2 belonged to
  // 2010.
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("D")), QStringLiteral("2009_2"));
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("E")), QStringLiteral("2009_4"));
}

TEST_F(ForestCode, ARefusedDeleteSaysWhyTheNumberStaysTaken) {
  // Another installation's certificate: no certificate of this project is it.
  ASSERT_TRUE(CentralDatabase::AddCard(5, 2010, QStringLiteral("Z"), QStringLiteral("己")));
  // The card was written straight to the database, so the list has to be reloaded before row 5 can
  // be checked.
  w->LoadCertificateNumbers();
  LogIn();
  struct Case {
    const char* code;
    const char* says;
  };
  for (const Case& c : {Case{"1", "林权证字号2009_1已被林权证使用,不能删除！"},
                        Case{"3", "林权证字号2010_3的林权证已打印,不能删除！"},
                        Case{"5", "林权证字号2010_5不属于当前工程的林权证(是其它工程的林权证),不能在本工程中删除！"}}) {
    SCOPED_TRACE(c.code);
    CheckOnly(QString::fromUtf8(c.code));
    ScriptedResponder box;
    // The whole text is compared: the reason for this number, then the ending common to all three
    // refusals.
    box.Msg(vb::vbOK, QString::fromUtf8(c.says) + QStringLiteral("只能删除说明为“未使用”的记录。"));
    w->Command2->click();
  }
  EXPECT_EQ(CentralDatabase::Cards().size(), 4);
}

TEST_F(ForestCode, WithoutTheProjectNothingCanBeDeleted) {
  LogIn();
  CheckOnly(QStringLiteral("2"));
  // Closed only after the login and the selection, so the missing project is the one obstacle:
  // number 2 is free and could otherwise be deleted.
  myDbProject().CloseDataBase();
  ScriptedResponder box;
  box.Msg(vb::vbOK, QStringLiteral("无法核对林权证字号是否已被使用,不能删除！请先打开本单位的工程。"));
  w->Command2->click();
  EXPECT_EQ(CentralDatabase::Cards().size(), 3);
}

TEST_F(ForestCode, ThePasswordIsChangedHashedAndTheIssueYearMustBeFourDigits) {
  LogIn();
  w->Text1->clear();
  w->Command4->click();
  EXPECT_EQ(w->Label1->text(), QStringLiteral("提示:不能设置空密码！"));
  // The quote would end an SQL text literal early if the password were pasted into a statement, so
  // this value also tests how it is passed on.
  w->Text1->setText(QStringLiteral("新'密"));
  w->Command4->click();
  EXPECT_EQ(w->Label1->text(), QStringLiteral("提示:修改成功！"));
  EXPECT_EQ(mFunction::CheckManagementPassword(QStringLiteral("新'密")), mFunction::PasswordCheck::Accepted);
  EXPECT_EQ(mFunction::CheckManagementPassword(kPassword), mFunction::PasswordCheck::Wrong);
  ado::Recordset rs = myDbWeb().QueryR(QStringLiteral(
      "select Value from qovantrel.Forest_UnitParameter where Name='管理密码' and UnitID=") + Lit(TestUnit()));
  ASSERT_FALSE(rs.Eof());
  // Tests for containment, not equality, so a stored value that merely embeds the plain password
  // fails too.
  EXPECT_FALSE(rs.Fields(0).Value().toString().contains(QStringLiteral("新'密")));

  const struct {
    const char* year;
    bool stored;
  } years[] = {{"20101", false}, {"20a1", false}, {"201", false}, {"2012", true}};
  // The valid year has to come last: each refused entry expects 2009 to be still stored, which
  // would no longer hold once 2012 is set. The refused ones have five digits, a letter among four
  // characters, and three digits.
  for (const auto& y : years) {
    SCOPED_TRACE(y.year);
    w->Text2->setText(QString::fromUtf8(y.year));
    w->Command5->click();
    EXPECT_EQ(w->Label1->text(), y.stored ? QStringLiteral("提示:设置成功！") : QStringLiteral("提示:请填写合法的发证年度！"));
    EXPECT_EQ(GetParameterDB_Web(QStringLiteral("发证年度")), y.stored ? QString::fromUtf8(y.year) : QStringLiteral("2009"));
  }
}

TEST_F(ForestCode, TheExportWritesTheListInItsSortedOrder) {
  QStringList opened;
  // The handler captures the local `opened` by reference, so the previous one is put back before
  // the first ASSERT that could leave the test.
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& u) {
    opened << u.toLocalFile();
    return true;
  });
  // 林权证字号 descending: a click turns the order around.
  const ctl::ColumnHeader code = w->ListView1->ColumnHeaders().Item(2);
  Q_EMIT w->ListView1->ColumnClick(code);
  w->Command6->click();
  win::SetShellHandler(before);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], w->LastExport());
  EXPECT_EQ(QFileInfo(w->LastExport()).path(), UserDocumentFolder()) << "kept where the next start leaves it";
  VBExcelOper x;
  ASSERT_TRUE(x.OpenWorkbook(w->LastExport()));
  EXPECT_EQ(x.WorksheetNames(), QStringList{QStringLiteral("林权证档案")});
  QStringList rows;
  // Columns and rows count from 1, and GetText takes the column first. Four rows are the heading
  // plus the three numbers.
  for (int r = 1; r <= 4; ++r) {
    QStringList cells;
    for (int c = 1; c <= 5; ++c) cells << x.GetText(c, r);
    rows << cells.join(QLatin1Char(' '));
  }
  EXPECT_EQ(rows, (QStringList{"苏木镇 嘎查村 单位或个人 年度 林权证字号", "苏木一 嘎查一 丙 2010 3",
                               "苏木一 嘎查一 乙 2010 2", "苏木一 嘎查一 甲 2009 1"}));
}

}  // namespace
