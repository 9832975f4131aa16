// The accounts in the main window: 设置 › 用户管理 is shown to the head
// only and refused in its handler to anyone else; 文件 › 修改密码 opens the
// password change of the user logged in, for either role.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/UserLogin.h"
#include "app/frmChangePassword.h"
#include "data/Roles.h"
#include "tests/app/FakeWindow.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace main_window_test;
using testing_support::ScriptedResponder;

// Each test starts with the main window already loaded; the tests then set the role or the user
// themselves.
class MainAccounts : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    Load();
  }
  void TearDown() override {
    // The user id is reached through a global accessor, not held by the fixture, so it is reset
    // here to keep one test's login out of the next.
    myUserID() = 0;
    MainWindowFixture::TearDown();
  }
  // The band must exist, because the lookup of the tool goes straight through it.
  bar::Tool* Tool(const char* band, const char* tool) {
    return main->ActiveBar31->Bands(QString::fromUtf8(band))->Tools(QString::fromUtf8(tool));
  }
};

TEST_F(MainAccounts, TheAccountsWindowIsTheHeadsAndThePasswordChangeEveryonesWithARole) {
  // Both fakes outlive the loop and collect the requests made under their window names; the counts
  // below show which clicks got through.
  FakeWindow accounts(QStringLiteral("frmUserManage"));
  FakeWindow password(QStringLiteral("frmChangePassword"));
  const struct {
    const char* role;
    bool accountsShown, accountsOpen, passwordOpens;
  } cases[] = {
      {"负责人", true, true, true},
      {"经办人", false, false, true},
      {"访客", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    if (std::string(c.role) == "访客")
      myUserRole() = QString::fromUtf8(c.role);  // no context applies an unknown role
    else
      Context(QString::fromUtf8(c.role));
    main->ApplyRoleAndProject(false);
    if (std::string(c.role) != "访客") {
      EXPECT_EQ(Tool("设置", "用户管理")->Visible(), c.accountsShown);
    }
    EXPECT_TRUE(Tool("文件", "修改密码")->Visible());
    // Without clearing, the head's one request for the accounts window would still be counted for
    // 经办人, where 0 is expected.
    accounts.requests.clear();
    password.requests.clear();
    {
      ScriptedResponder answers;
      // A refusal is queued before the click that raises it. 访客 queues two, 经办人 one, 负责人 none. The
      // handler is called directly, so its own role check is tested even where the tool is hidden.
      if (!c.accountsOpen) answers.Msg(vb::vbOK, Roles::RefusalText());
      main->ActiveBar31_ToolClick(Tool("设置", "用户管理"));
      if (!c.passwordOpens) answers.Msg(vb::vbOK, Roles::RefusalText());
      main->ActiveBar31_ToolClick(Tool("文件", "修改密码"));
    }
    EXPECT_EQ(accounts.requests.size(), c.accountsOpen ? 1u : 0u);
    EXPECT_EQ(password.requests.size(), c.passwordOpens ? 1u : 0u);
  }
}

// The password change opened from the menu is the logged-in user's own.
TEST_F(MainAccounts, ThePasswordChangeIsTheLoggedInUsers) {
  ASSERT_TRUE(UserLogin::AddUser(QStringLiteral("李四"), QStringLiteral("pw1"),
                                 UserLogin::kRoleHead, kUnit));
  int id = 0;
  // With two accounts stored, the name shown tells whose password would change.
  ASSERT_TRUE(UserLogin::AddUser(QStringLiteral("王一"), QStringLiteral("pw2"),
                                 UserLogin::kRoleClerk, kUnit, &id));
  main->ApplyUserContext(kCounty, kCode, kUnit, QStringLiteral("王一"), kClerk, id);
  QString shown;
  // Set up before the click that opens the window. If the callback never runs, shown stays empty
  // and the comparison at the end fails.
  OnModal(main.get(), QStringLiteral("frmChangePassword"), [&](QWidget* w) {
    auto* change = static_cast<frmChangePassword*>(w);
    shown = change->Label4->text();
    change->Command2->click();
  });
  main->ActiveBar31_ToolClick(Tool("文件", "修改密码"));
  EXPECT_EQ(shown, QStringLiteral("用户名:王一"));
}

}  // namespace
