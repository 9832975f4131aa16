// The accounts after the first run: the head's window "用户管理" adds a
// clerk who can then log in, changes roles, resets passwords and disables
// accounts (refused at the login), never leaving the installation without
// an enabled head, and is the head's alone; a system database made before
// accounts could be disabled is upgraded at start and keeps its logins; the
// password change "修改密码" of the user logged in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "app/UserLogin.h"
#include "app/frmChangePassword.h"
#include "app/frmLogin.h"
#include "app/frmUserManage.h"
#include "data/ParameterStores.h"
#include "data/Roles.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/UnsavedEdits.h"
#include "platform/win/Secrets.h"
#include "tests/app/SystemDatabase.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace accounts_test;
using testing_support::ScriptedResponder;
using UserLogin::Check;

Check Login(const QString& name, const QString& password, LoginContext* ctx = nullptr) {
  LoginContext own;
  return UserLogin::CheckLogin(name, password, ctx ? ctx : &own);
}

// An installation after its first run: the head 李四 (编号 1) logged in.
class Accounts : public SystemDatabase {
 protected:
  void SetUp() override {
    SystemDatabase::SetUp();
    ASSERT_TRUE(UserLogin::AddUser(QStringLiteral("李四"), QStringLiteral("head pw"),
                                   UserLogin::kRoleHead, QStringLiteral("示例旗林业局")));
    myUserRole() = Roles::Head();
    myUserID() = 1;
  }
  void TearDown() override {
    if (mWindow) delete mWindow;
    myUserRole().clear();
    myUserID() = 0;
    SystemDatabase::TearDown();
  }

  // The head opens the window from the menu.
  frmUserManage& Window() {
    if (!mWindow) {
      mWindow = frmUserManage::ShowWindow(nullptr);
      EXPECT_NE(mWindow, nullptr);
    }
    return *mWindow;
  }
  // The list as "用户名/角色/状态" rows.
  QStringList Listed() {
    QStringList out;
    QTableWidget* t = Window().lstUsers;
    for (int r = 0; r < t->rowCount(); ++r)
      out << t->item(r, 1)->text() + QLatin1Char('/') + t->item(r, 2)->text() + QLatin1Char('/') +
                 t->item(r, 4)->text();
    return out;
  }
  void Pick(const QString& name) {
    QTableWidget* t = Window().lstUsers;
    for (int r = 0; r < t->rowCount(); ++r)
      if (t->item(r, 1)->text() == name) return t->selectRow(r);
    ADD_FAILURE() << "no row " << name.toStdString();
  }
  void Type(const QString& name, const QString& role, const QString& password,
            const QString& again) {
    Window().txtUserName->setText(name);
    Window().cboRole->setCurrentText(role);
    Window().txtPassword->setText(password);
    Window().txtPassword2->setText(again);
  }
  // Adds an account through the window, no box expected.
  void Add(const QString& name, const QString& role, const QString& password) {
    Type(name, role, password, password);
    ScriptedResponder none;
    Window().cmdAdd->click();
  }

  frmUserManage* mWindow = nullptr;
};

TEST_F(Accounts, TheHeadAddsAClerkWhoThenLogsIn) {
  frmUserManage& w = Window();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("用户管理"));
  EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w.txtPassword2->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Listed(), QStringList{"李四/负责人/正常"});
  EXPECT_EQ(w.txtUnitName->text(), QStringLiteral("示例旗林业局"));  // the head's unit

  Add(QStringLiteral("赵'经办"), UserLogin::kRoleClerk, QStringLiteral("clerk 'pw"));
  EXPECT_EQ(Listed(), (QStringList{"李四/负责人/正常", "赵'经办/经办人/正常"}));
  EXPECT_EQ(w.SelectedID(), 2);
  EXPECT_TRUE(w.txtPassword->text().isEmpty());
  // Not the password but its current salted hash.
  const QString stored = Column(QStringLiteral("密码"), 2);
  EXPECT_FALSE(stored.contains(QStringLiteral("clerk 'pw")));
  bool current = false;
  EXPECT_TRUE(win::VerifyPassword(stored, QStringLiteral("clerk 'pw"), &current)) << stored.toStdString();
  EXPECT_TRUE(current);
  EXPECT_EQ(Column(QStringLiteral("盐"), 2), QString());
  SaveShot(w, QStringLiteral("usermanage.png"));

  LoginContext ctx;
  ASSERT_EQ(Login(QStringLiteral("赵'经办"), QStringLiteral("clerk 'pw"), &ctx), Check::Accepted);
  EXPECT_EQ(ctx.Role, QStringLiteral("经办人"));
  EXPECT_EQ(ctx.UnitName, QStringLiteral("示例旗林业局"));
  EXPECT_EQ(ctx.UserID, 2);
  EXPECT_EQ(Login(QStringLiteral("赵'经办"), QStringLiteral("head pw")), Check::Refused);

  // A second head can be made as well.
  Add(QStringLiteral("钱负责"), UserLogin::kRoleHead, QStringLiteral("pw2"));
  ASSERT_EQ(Login(QStringLiteral("钱负责"), QStringLiteral("pw2"), &ctx), Check::Accepted);
  EXPECT_EQ(ctx.Role, QStringLiteral("负责人"));
}

// Each bad new account is said and none is written.
// An account typed and not added asks "是否放弃修改？" before the window goes
// (关闭, the close box, Escape, Alt+F4): 否 keeps what was typed, 是 closes it
// with nothing written; untouched, the window closes with no question.
TEST_F(Accounts, TypedValuesAskBeforeTheWindowCloses) {
  const struct {
    const char* name;
    std::function<void(frmUserManage&)> leave;
  } ways[] = {
      {"关闭", [](frmUserManage& w) { w.cmdClose->click(); }},
      {"close box", [](frmUserManage& w) { w.close(); }},
      {"Escape", [](frmUserManage& w) { QTest::keyClick(w.txtUserName, Qt::Key_Escape); }},
      {"Alt+F4", [](frmUserManage& w) { QTest::keyClick(w.txtUserName, Qt::Key_F4, Qt::AltModifier); }},
  };
  for (const auto& c : ways) {
    SCOPED_TRACE(c.name);
    frmUserManage& w = Window();
    w.show();
    QApplication::processEvents();
    Type(QStringLiteral("王五"), UserLogin::kRoleClerk, QStringLiteral("pw"), QStringLiteral("pw"));
    {
      ScriptedResponder no;
      no.Msg(vb::vbNo, UnsavedEdits::Question());
      c.leave(w);
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txtUserName->text(), QStringLiteral("王五"));
    {
      ScriptedResponder yes;
      yes.Msg(vb::vbYes, UnsavedEdits::Question());
      c.leave(w);
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(UserLogin::UserCount(), 1);
    w.show();
    QApplication::processEvents();
    {
      ScriptedResponder none;  // untouched: no question
      c.leave(w);
    }
    EXPECT_FALSE(w.isVisible());
  }
}

TEST_F(Accounts, ABadNewAccountIsSaidAndNotWritten) {
  const struct {
    const char *name, *password, *again, *unit, *message;
  } cases[] = {
      {"  ", "pw", "pw", "林业局", "请输入用户名！"},
      {"李四", "pw", "pw", "林业局", "用户名“李四”已存在！"},
      {"赵", "", "", "林业局", "请输入密码！"},
      {"赵", "pw", "pW", "林业局", "两次输入的密码不一致！"},
      {"赵", "pw", "pw", " ", "请输入单位名称！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Type(QString::fromUtf8(c.name), UserLogin::kRoleClerk, QString::fromUtf8(c.password),
         QString::fromUtf8(c.again));
    Window().txtUnitName->setText(QString::fromUtf8(c.unit));
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QString::fromUtf8(c.message));
    Window().cmdAdd->click();
    EXPECT_EQ(UserLogin::UserCount(), 1);
  }
}

TEST_F(Accounts, AResetPasswordReplacesTheOldOne) {
  Add(QStringLiteral("赵经办"), UserLogin::kRoleClerk, QStringLiteral("old"));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("请先在列表中选择用户！"));
    Window().lstUsers->clearSelection();
    Window().cmdPassword->click();
  }
  Pick(QStringLiteral("赵经办"));
  EXPECT_EQ(Window().txtUserName->text(), QStringLiteral("赵经办"));
  EXPECT_EQ(Window().cboRole->currentText(), QStringLiteral("经办人"));
  {
    ScriptedResponder answers;
    Window().txtPassword->setText(QStringLiteral("new"));
    Window().txtPassword2->setText(QStringLiteral("neW"));
    answers.Msg(vb::vbOK, QStringLiteral("两次输入的密码不一致！"));
    Window().cmdPassword->click();
    Window().txtPassword2->setText(QStringLiteral("new"));
    answers.Msg(vb::vbOK, QStringLiteral("用户“赵经办”的密码已重设！"));
    Window().cmdPassword->click();
  }
  EXPECT_EQ(Login(QStringLiteral("赵经办"), QStringLiteral("old")), Check::Refused);
  EXPECT_EQ(Login(QStringLiteral("赵经办"), QStringLiteral("new")), Check::Accepted);
  EXPECT_EQ(Login(QStringLiteral("李四"), QStringLiteral("head pw")), Check::Accepted);  // untouched
}

// A disabled account is refused at the login, said as such in the login
// window only after its right password; enabled again it logs in.
TEST_F(Accounts, ADisabledAccountCannotLogIn) {
  Add(QStringLiteral("赵经办"), UserLogin::kRoleClerk, QStringLiteral("pw"));
  Pick(QStringLiteral("赵经办"));
  // No, and Enter (the question is declared), keep the account.
  for (const bool enter : {false, true}) {
    ScriptedResponder answers;
    if (enter)
      answers.Enter(QStringLiteral("确定要停用用户“赵经办”吗？"));
    else
      answers.Msg(vb::vbNo, QStringLiteral("确定要停用用户“赵经办”吗？"));
    Window().cmdDisable->click();
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_TRUE(answers.Prompts()[0].ChangesStored());
  }
  EXPECT_EQ(Login(QStringLiteral("赵经办"), QStringLiteral("pw")), Check::Accepted);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, QStringLiteral("确定要停用用户“赵经办”吗？"));
    Window().cmdDisable->click();
  }
  EXPECT_EQ(Listed(), (QStringList{"李四/负责人/正常", "赵经办/经办人/停用"}));
  EXPECT_EQ(Window().cmdDisable->text(), QStringLiteral("启用"));
  EXPECT_EQ(Login(QStringLiteral("赵经办"), QStringLiteral("pw")), Check::Disabled);
  EXPECT_EQ(Login(QStringLiteral("赵经办"), QStringLiteral("wrong")), Check::Refused);

  frmLogin login;
  login.txtUserName->setText(QStringLiteral("赵经办"));
  login.txtPassword->setText(QStringLiteral("pw"));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("该用户已停用，不能登录！"));
    login.cmdOK->click();
  }
  EXPECT_NE(login.result(), QDialog::Accepted);

  {
    ScriptedResponder none;  // enabling asks nothing
    Window().cmdDisable->click();
  }
  EXPECT_EQ(Listed(), (QStringList{"李四/负责人/正常", "赵经办/经办人/正常"}));
  EXPECT_EQ(Login(QStringLiteral("赵经办"), QStringLiteral("pw")), Check::Accepted);
}

// The installation always keeps an enabled head: the last one is neither
// demoted nor disabled, and a disabled head does not count as one.
TEST_F(Accounts, TheLastEnabledHeadIsProtected) {
  Pick(QStringLiteral("李四"));
  {
    ScriptedResponder answers;
    Window().cboRole->setCurrentText(UserLogin::kRoleClerk);
    answers.Msg(vb::vbOK, QStringLiteral("不能更改最后一个负责人的角色！"));
    Window().cmdRole->click();
    answers.Msg(vb::vbYes, QStringLiteral("确定要停用用户“李四”吗？"));
    answers.Msg(vb::vbOK, QStringLiteral("不能停用最后一个负责人！"));
    Window().cmdDisable->click();
  }
  EXPECT_EQ(Listed(), QStringList{"李四/负责人/正常"});
  EXPECT_EQ(Window().cboRole->currentText(), QStringLiteral("负责人"));

  // A second head, disabled, still leaves 李四 the last one.
  Add(QStringLiteral("钱负责"), UserLogin::kRoleHead, QStringLiteral("pw"));
  ASSERT_EQ(UserLogin::SetDisabled(2, true), UserLogin::Change::Done);
  EXPECT_EQ(UserLogin::SetRole(1, UserLogin::kRoleClerk), UserLogin::Change::LastHead);
  EXPECT_EQ(UserLogin::SetDisabled(1, true), UserLogin::Change::LastHead);
  // Enabled, the second head lets the first be demoted; then it is the last.
  ASSERT_EQ(UserLogin::SetDisabled(2, false), UserLogin::Change::Done);
  Window().LoadUsers();
  Pick(QStringLiteral("李四"));
  {
    ScriptedResponder none;
    Window().cboRole->setCurrentText(UserLogin::kRoleClerk);
    Window().cmdRole->click();
  }
  EXPECT_EQ(Listed(), (QStringList{"李四/经办人/正常", "钱负责/负责人/正常"}));
  EXPECT_EQ(UserLogin::SetRole(2, UserLogin::kRoleClerk), UserLogin::Change::LastHead);
  EXPECT_EQ(UserLogin::SetDisabled(2, true), UserLogin::Change::LastHead);
  // A clerk is disabled freely; an unknown account or role changes nothing.
  EXPECT_EQ(UserLogin::SetDisabled(1, true), UserLogin::Change::Done);
  EXPECT_EQ(UserLogin::SetDisabled(99, true), UserLogin::Change::NoSuchUser);
  EXPECT_EQ(UserLogin::SetRole(1, QStringLiteral("访客")), UserLogin::Change::Failed);
  EXPECT_EQ(Column(QStringLiteral("角色"), 1), QStringLiteral("经办人"));
}

TEST_F(Accounts, TheWindowIsTheHeadsAlone) {
  for (const char* role : {"经办人", "访客", ""}) {
    SCOPED_TRACE(role);
    myUserRole() = QString::fromUtf8(role);
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, Roles::RefusalText());
    EXPECT_EQ(frmUserManage::ShowWindow(nullptr), nullptr);
  }
}

// A system database of an older installation: 用户管理 without 停用 and a
// clear password. Its login works before and after the start adds the
// column, and its accounts can then be disabled.
TEST_F(Accounts, AnOlderSystemDatabaseIsUpgradedAtStartAndKeepsItsLogins) {
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral("drop table 用户管理")));
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral(
      "CREATE TABLE 用户管理 (编号 Long PRIMARY KEY, 用户名 VarChar(50), 密码 VarChar(255), "
      "盐 VarChar(50), 角色 VarChar(10), 单位名称 VarChar(100))")));
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral(
      "insert into 用户管理 (编号,用户名,密码,角色,单位名称) values "
      "(1,'老李','旧密码','负责人','老单位'),(2,'老王','王密码','经办人','老单位')")));
  ASSERT_TRUE(UserLogin::SaveCounty(QStringLiteral("示例旗"), QStringLiteral("990101")));
  EXPECT_EQ(Login(QStringLiteral("老王"), QStringLiteral("王密码")), Check::Accepted);

  // The start: the login window comes up on the upgraded table.
  QObject guard;
  WhenShown(&guard, QStringLiteral("frmLogin"),
            [](QWidget* w) { static_cast<frmLogin*>(w)->cmdCancel->click(); });
  LoginContext ctx;
  EXPECT_FALSE(AskUserContext(nullptr, QString(), &ctx));
  ado::Recordset rs = myDbSystem().QueryR(QStringLiteral("select 停用 from 用户管理"));
  EXPECT_FALSE(rs.IsNothing());
  EXPECT_TRUE(UserLogin::UpgradeUserTable());  // once is enough

  EXPECT_EQ(Login(QStringLiteral("老李"), QStringLiteral("旧密码")), Check::Accepted);
  EXPECT_EQ(Login(QStringLiteral("老王"), QStringLiteral("王密码")), Check::Accepted);
  bool ok = false;
  const QList<UserLogin::Account> all = UserLogin::Accounts(&ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(all.size(), 2);
  EXPECT_FALSE(all[0].Disabled);
  EXPECT_EQ(UserLogin::SetDisabled(2, true), UserLogin::Change::Done);
  EXPECT_EQ(Login(QStringLiteral("老王"), QStringLiteral("王密码")), Check::Disabled);
  EXPECT_EQ(UserLogin::SetDisabled(1, true), UserLogin::Change::LastHead);
}

// ---- 修改密码 ------------------------------------------------------------------

class ChangePassword : public Accounts {
 protected:
  // The window as the menu shows it for user `id`.
  void Show(frmChangePassword& w, int id) {
    w.ADO1 = &myDbSystem();
    w.LoginUserID = id;
    w.show();
    QApplication::processEvents();
  }
  void Type(frmChangePassword& w, const char* current, const char* fresh, const char* again) {
    w.Text1->setText(QString::fromUtf8(current));
    w.Text2->setText(QString::fromUtf8(fresh));
    w.Text3->setText(QString::fromUtf8(again));
  }
  void Save(frmChangePassword& w, const char* message) {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QString::fromUtf8(message));
    w.Command1->click();
  }
};

TEST_F(ChangePassword, TheUserChangesTheOwnPassword) {
  frmChangePassword w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("修改密码"));
  for (QLineEdit* e : {w.Text1, w.Text2, w.Text3}) EXPECT_EQ(e->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w.Command1->text(), QStringLiteral("保存"));
  EXPECT_EQ(w.Command2->text(), QStringLiteral("返回"));
  Show(w, 1);
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.Label4->text(), QStringLiteral("用户名:李四"));
  Type(w, "head pw", "新'密码", "新'密码");
  SaveShot(w, QStringLiteral("changepassword.png"));
  Save(w, "修改成功！");
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.Text2->text(), QStringLiteral("新'密码"));  // the fields keep what was typed
  EXPECT_EQ(Login(QStringLiteral("李四"), QStringLiteral("head pw")), Check::Refused);
  EXPECT_EQ(Login(QStringLiteral("李四"), QStringLiteral("新'密码")), Check::Accepted);
  EXPECT_FALSE(Column(QStringLiteral("密码"), 1).contains(QStringLiteral("密码")));

  // The apostrophe password is the current one at the next change.
  Type(w, "新'密码", "third", "third");
  Save(w, "修改成功！");
  EXPECT_EQ(Login(QStringLiteral("李四"), QStringLiteral("third")), Check::Accepted);

  w.Command2->click();
  EXPECT_FALSE(w.isVisible());
}

// A wrong current password empties only the first field; two different new
// ones empty only theirs; an empty new one is refused; nothing is stored.
TEST_F(ChangePassword, WrongEntriesAreSaidAndNothingIsStored) {
  const QString before = Column(QStringLiteral("密码"), 1);
  frmChangePassword w;
  Show(w, 1);
  Type(w, "head PW", "new", "new");
  Save(w, "原始密码不正确,请重新输入！");
  EXPECT_EQ(w.Text1->text(), QString());
  EXPECT_EQ(w.Text2->text(), QStringLiteral("new"));
  EXPECT_EQ(w.Text3->text(), QStringLiteral("new"));
  EXPECT_EQ(w.focusWidget(), w.Text1);

  Type(w, "head pw", "new", "neu");
  Save(w, "两次输入的新密码不同,请重新输入！");
  EXPECT_EQ(w.Text1->text(), QStringLiteral("head pw"));
  EXPECT_EQ(w.Text2->text(), QString());
  EXPECT_EQ(w.Text3->text(), QString());
  EXPECT_EQ(w.focusWidget(), w.Text2);

  Type(w, "head pw", "", "");
  Save(w, "新密码不能为空,请重新输入！");
  EXPECT_EQ(w.focusWidget(), w.Text2);
  EXPECT_EQ(Column(QStringLiteral("密码"), 1), before);
}

// A password of an older installation, kept in the clear, is the current
// one; the new one replaces it hashed. A NULL password never matches.
TEST_F(ChangePassword, AClearPasswordIsAcceptedAndReplacedByItsHash) {
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral(
      "insert into 用户管理 (编号,用户名,密码,角色,单位名称) values "
      "(7,'老王','旧''密码','经办人','老单位'),(8,'无密码',NULL,'经办人','老单位')")));
  frmChangePassword w;
  Show(w, 7);
  Type(w, "旧'密", "new", "new");
  Save(w, "原始密码不正确,请重新输入！");
  Type(w, "旧'密码", "new", "new");
  Save(w, "修改成功！");
  EXPECT_NE(Column(QStringLiteral("密码"), 7), QStringLiteral("旧'密码"));
  EXPECT_TRUE(win::IsPasswordHash(Column(QStringLiteral("密码"), 7)));
  EXPECT_EQ(Login(QStringLiteral("老王"), QStringLiteral("new")), Check::Accepted);
  EXPECT_EQ(Login(QStringLiteral("老王"), QStringLiteral("旧'密码")), Check::Refused);

  frmChangePassword none;
  Show(none, 8);
  Type(none, "", "new", "new");
  Save(none, "原始密码不正确,请重新输入！");
  EXPECT_EQ(Login(QStringLiteral("无密码"), QString()), Check::Refused);
}

// A user id without a row closes the window as soon as it shows; without a
// database the window's statement fails (its error said) and it closes too.
TEST_F(ChangePassword, AUserWithoutARowClosesTheWindow) {
  frmChangePassword missing;
  Show(missing, 99);
  QApplication::processEvents();
  EXPECT_FALSE(missing.isVisible());

  frmChangePassword unset;
  unset.LoginUserID = 1;
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);  // the provider's error, "错误信息"
    unset.show();
    QApplication::processEvents();
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("错误信息"));
  }
  EXPECT_FALSE(unset.isVisible());
}

}  // namespace
