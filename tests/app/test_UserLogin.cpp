// Who is working: the first run on an empty 用户管理 writes the county and a
// hashed first account; the login accepts the right password and refuses a
// wrong one or an unknown user alike, and a clear password of an older
// installation is accepted once and replaced by its hash; the shipped
// county boundaries open with their fields. Both windows are driven
// offscreen, also modally through AskUserContext, and photographed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/UserLogin.h"
#include "app/frmFirstRun.h"
#include "app/frmLogin.h"
#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/ado/JetFile.h"
#include "platform/vb/App.h"
#include "platform/win/Secrets.h"
#include "tests/app/SystemDatabase.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace accounts_test;
using testing_support::ScriptedResponder;

using FirstRun = SystemDatabase;

void FillFirstRun(frmFirstRun& f) {
  f.txtCountyName->setText(QStringLiteral("示例旗"));
  f.txtCountyCode->setText(QStringLiteral("990101"));
  f.txtUnitName->setText(QStringLiteral("示例旗林业和草原局"));
  f.txtUserName->setText(QStringLiteral("王'一"));
  f.txtPassword->setText(QStringLiteral("松林 2024"));
  f.txtPassword2->setText(QStringLiteral("松林 2024"));
}

TEST_F(FirstRun, APickedCountyAndTheFirstAccountAreStoredWithTheHashOnly) {
  frmFirstRun f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("首次运行"));
  EXPECT_EQ(f.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f.txtPassword2->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(f.cmdOK->isDefault());
  EXPECT_EQ(f.lblRole->text(), QStringLiteral("负责人"));
  // The shipped boundaries are offered; picking one fills name and code.
  ASSERT_GE(f.cboCounty->count(), 5);
  EXPECT_EQ(f.cboCounty->itemText(1), QStringLiteral("示例旗（990101）"));
  QTest::keyClick(f.cboCounty, Qt::Key_Down);
  QTest::keyClick(f.cboCounty, Qt::Key_Down);
  EXPECT_EQ(f.txtCountyName->text(), QStringLiteral("示例左旗"));
  EXPECT_EQ(f.txtCountyCode->text(), QStringLiteral("990102"));
  f.txtUnitName->setText(QStringLiteral("示例左旗林业局"));
  f.txtUserName->setText(QStringLiteral("王'一"));
  f.txtPassword->setText(QStringLiteral("松林 2024"));
  f.txtPassword2->setText(QStringLiteral("松林 2024"));
  SaveShot(f, QStringLiteral("firstrun.png"));

  EXPECT_EQ(UserLogin::UserCount(), 0);
  f.cmdOK->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.CreatedUser(), QStringLiteral("王'一"));

  QString name, code;
  UserLogin::ReadCounty(&name, &code);
  EXPECT_EQ(name, QStringLiteral("示例左旗"));
  EXPECT_EQ(code, QStringLiteral("990102"));
  const QStringList users = Users();
  ASSERT_EQ(users.size(), 1);
  const QStringList row = users[0].split(QLatin1Char('|'));
  EXPECT_EQ(row[0], QStringLiteral("王'一"));
  EXPECT_FALSE(row[1].contains(QStringLiteral("松林")));
  bool current = false;  // a current hash, its salt within it
  EXPECT_TRUE(win::VerifyPassword(row[1], QStringLiteral("松林 2024"), &current)) << row[1].toStdString();
  EXPECT_TRUE(current);
  EXPECT_EQ(row[2], QString());
  EXPECT_EQ(row[3], QStringLiteral("负责人"));
  EXPECT_EQ(row[4], QStringLiteral("示例左旗林业局"));

  LoginContext ctx;
  EXPECT_EQ(UserLogin::CheckLogin(QStringLiteral("王'一"), QStringLiteral("松林 2024"), &ctx),
            UserLogin::Check::Accepted);
  EXPECT_EQ(ctx.UserID, f.CreatedUserID());
  EXPECT_EQ(ctx.Role, QStringLiteral("负责人"));
  EXPECT_EQ(ctx.UnitName, QStringLiteral("示例左旗林业局"));
}

TEST_F(FirstRun, TwoAccountsWithOnePasswordGetDifferentSalts) {
  ASSERT_TRUE(UserLogin::AddUser(QStringLiteral("a"), QStringLiteral("pw"), UserLogin::kRoleClerk,
                                 QStringLiteral("u")));
  int id = 0;
  ASSERT_TRUE(UserLogin::AddUser(QStringLiteral("b"), QStringLiteral("pw"), UserLogin::kRoleClerk,
                                 QStringLiteral("u"), &id));
  EXPECT_EQ(id, 2);
  // The salt is the fourth piece of the stored form.
  const QString a = Column(QStringLiteral("密码"), 1), b = Column(QStringLiteral("密码"), 2);
  EXPECT_NE(a.section(QLatin1Char('$'), 3, 3), b.section(QLatin1Char('$'), 3, 3));
  EXPECT_NE(a, b);
}

// Each bad entry is said, the cursor goes to it, and nothing is written.
TEST_F(FirstRun, BadEntriesAreSaidAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::function<void(frmFirstRun&)> spoil;
    const char* message;
    QLineEdit* frmFirstRun::*focus;
  };
  const Case cases[] = {
      {"no county name", [](frmFirstRun& f) { f.txtCountyName->setText("  "); },
       "请输入旗县名称！", &frmFirstRun::txtCountyName},
      {"a five-digit code", [](frmFirstRun& f) { f.txtCountyCode->setText("99010"); },
       "旗县编号应为六位数字！", &frmFirstRun::txtCountyCode},
      {"a code with a letter", [](frmFirstRun& f) { f.txtCountyCode->setText("99O101"); },
       "旗县编号应为六位数字！", &frmFirstRun::txtCountyCode},
      {"no unit", [](frmFirstRun& f) { f.txtUnitName->clear(); }, "请输入单位名称！",
       &frmFirstRun::txtUnitName},
      {"no user name", [](frmFirstRun& f) { f.txtUserName->clear(); }, "请输入用户名！",
       &frmFirstRun::txtUserName},
      {"no password",
       [](frmFirstRun& f) {
         f.txtPassword->clear();
         f.txtPassword2->clear();
       },
       "请输入密码！", &frmFirstRun::txtPassword},
      {"the passwords differ", [](frmFirstRun& f) { f.txtPassword2->setText("松林 2025"); },
       "两次输入的密码不一致！", &frmFirstRun::txtPassword2},
  };
  for (const Case& c : cases) {
    frmFirstRun f;
    f.show();
    FillFirstRun(f);
    c.spoil(f);
    {
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, QString::fromUtf8(c.message));
      f.cmdOK->click();
    }
    EXPECT_NE(f.result(), QDialog::Accepted) << c.what;
    EXPECT_EQ(f.focusWidget(), f.*(c.focus)) << c.what;
    EXPECT_EQ(UserLogin::UserCount(), 0) << c.what;
    EXPECT_EQ(GetParameterDB(QStringLiteral("旗县编号")), QString()) << c.what;
  }
}

TEST_F(FirstRun, ATypedCountyIsStoredAsTyped) {
  frmFirstRun f;
  FillFirstRun(f);
  f.txtCountyName->setText(QStringLiteral(" 某某旗 "));
  f.txtCountyCode->setText(QStringLiteral("150123"));
  f.cmdOK->click();
  ASSERT_EQ(f.result(), QDialog::Accepted);
  QString name, code;
  UserLogin::ReadCounty(&name, &code);
  EXPECT_EQ(name, QStringLiteral("某某旗"));
  EXPECT_EQ(code, QStringLiteral("150123"));
}

void FillClerk(frmFirstRun& f, const char* name, const char* password, const char* again) {
  f.txtClerkName->setText(QString::fromUtf8(name));
  f.txtClerkPassword->setText(QString::fromUtf8(password));
  f.txtClerkPassword2->setText(QString::fromUtf8(again));
}

// The first run with a clerk beside the head: both accounts of the unit,
// each with its role, both able to log in.
TEST_F(FirstRun, AClerkAccountIsMadeBesideTheHead) {
  frmFirstRun f;
  EXPECT_EQ(f.txtClerkPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f.txtClerkPassword2->echoMode(), QLineEdit::Password);
  FillFirstRun(f);
  FillClerk(f, " 赵经办 ", "林地'1", "林地'1");
  SaveShot(f, QStringLiteral("firstrun-clerk.png"));
  f.cmdOK->click();
  ASSERT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.CreatedUser(), QStringLiteral("王'一"));  // the login offers the head
  const QStringList users = Users();
  ASSERT_EQ(users.size(), 2);
  EXPECT_TRUE(users[0].endsWith(QStringLiteral("|负责人|示例旗林业和草原局")));
  EXPECT_TRUE(users[1].startsWith(QStringLiteral("赵经办|")));
  EXPECT_TRUE(users[1].endsWith(QStringLiteral("|经办人|示例旗林业和草原局")));
  EXPECT_FALSE(users[1].contains(QStringLiteral("林地")));

  LoginContext ctx;
  ASSERT_EQ(UserLogin::CheckLogin(QStringLiteral("赵经办"), QStringLiteral("林地'1"), &ctx),
            UserLogin::Check::Accepted);
  EXPECT_EQ(ctx.Role, QStringLiteral("经办人"));
  EXPECT_EQ(ctx.UserID, 2);
  EXPECT_EQ(UserLogin::CheckLogin(QStringLiteral("王'一"), QStringLiteral("松林 2024"), &ctx),
            UserLogin::Check::Accepted);
  EXPECT_EQ(ctx.Role, QStringLiteral("负责人"));
}

// A clerk half entered is said, with the cursor put there, and nothing of
// the first run (county, head) is written.
TEST_F(FirstRun, AClerkHalfEnteredIsSaidAndNothingIsWritten) {
  const struct {
    const char *name, *password, *again, *message;
    QLineEdit* frmFirstRun::*focus;
  } cases[] = {
      {"", "pw", "pw", "请输入经办人的用户名！", &frmFirstRun::txtClerkName},
      {"  ", "", "pw", "请输入经办人的用户名！", &frmFirstRun::txtClerkName},
      {"王'一", "pw", "pw", "经办人与负责人的用户名不能相同！", &frmFirstRun::txtClerkName},
      {"赵经办", "", "", "请输入密码！", &frmFirstRun::txtClerkPassword},
      {"赵经办", "pw", "pw2", "两次输入的密码不一致！", &frmFirstRun::txtClerkPassword2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.password + "/" + c.again);
    frmFirstRun f;
    f.show();
    FillFirstRun(f);
    FillClerk(f, c.name, c.password, c.again);
    {
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, QString::fromUtf8(c.message));
      f.cmdOK->click();
    }
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.focusWidget(), f.*(c.focus));
    EXPECT_EQ(UserLogin::UserCount(), 0);
    EXPECT_EQ(GetParameterDB(QStringLiteral("旗县编号")), QString());
  }
}

// The county and both accounts are written together: when the clerk's row
// cannot be written, neither the head nor the county is kept, so the first
// run comes again.
TEST_F(FirstRun, AClerkThatCannotBeWrittenKeepsNothing) {
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral(
      "CREATE TRIGGER no_clerk BEFORE INSERT ON 用户管理 WHEN NEW.角色='经办人' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  frmFirstRun f;
  FillFirstRun(f);
  FillClerk(f, "赵经办", "pw", "pw");
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("用户保存失败！"));
    f.cmdOK->click();
  }
  EXPECT_NE(f.result(), QDialog::Accepted);
  EXPECT_EQ(UserLogin::UserCount(), 0);
  EXPECT_EQ(GetParameterDB(QStringLiteral("旗县编号")), QString());
}

// Accounts made as the first run makes them, and one row of an older
// installation holding its password in the clear.
class Login : public SystemDatabase {
 protected:
  void SetUp() override {
    SystemDatabase::SetUp();
    ASSERT_TRUE(UserLogin::AddUser(QStringLiteral("张三"), QStringLiteral("a'b c"),
                                   UserLogin::kRoleClerk, QStringLiteral("林业局")));
    ASSERT_TRUE(UserLogin::AddUser(QStringLiteral("李四"), QStringLiteral("secret"),
                                   UserLogin::kRoleHead, QStringLiteral("林草局")));
    ASSERT_TRUE(myDbSystem().Query(QStringLiteral(
        "insert into 用户管理 (编号,用户名,密码,角色,单位名称) "
        "values (7,'老王','旧密码','经办人','老单位')")));
  }
};

TEST_F(Login, TheRightPasswordIsAcceptedAndAWrongOneOrAnUnknownUserRefused) {
  struct Case {
    const char* user;
    const char* password;
    UserLogin::Check expected;
    const char* role;
    int id;
  };
  const Case cases[] = {
      {"张三", "a'b c", UserLogin::Check::Accepted, "经办人", 1},
      {"李四", "secret", UserLogin::Check::Accepted, "负责人", 2},
      {"张三", "a'b", UserLogin::Check::Refused, "", 0},
      {"张三", "A'B C", UserLogin::Check::Refused, "", 0},
      {"张三", "", UserLogin::Check::Refused, "", 0},
      {"李四", "a'b c", UserLogin::Check::Refused, "", 0},  // another user's password
      {"王五", "secret", UserLogin::Check::Refused, "", 0},
      {"' or '1'='1", "secret", UserLogin::Check::Refused, "", 0},
  };
  for (const Case& c : cases) {
    LoginContext ctx;
    EXPECT_EQ(UserLogin::CheckLogin(QString::fromUtf8(c.user), QString::fromUtf8(c.password), &ctx),
              c.expected)
        << c.user << " / " << c.password;
    EXPECT_EQ(ctx.Role, QString::fromUtf8(c.role)) << c.user;
    EXPECT_EQ(ctx.UserID, c.id) << c.user;
  }
}

TEST_F(Login, AClearPasswordIsAcceptedOnceAndReplacedByItsHash) {
  LoginContext ctx;
  EXPECT_EQ(UserLogin::CheckLogin(QStringLiteral("老王"), QStringLiteral("旧密"), &ctx),
            UserLogin::Check::Refused);
  EXPECT_EQ(Column(QStringLiteral("密码"), 7), QStringLiteral("旧密码"));  // untouched

  ASSERT_EQ(UserLogin::CheckLogin(QStringLiteral("老王"), QStringLiteral("旧密码"), &ctx),
            UserLogin::Check::Accepted);
  EXPECT_EQ(ctx.UserID, 7);
  EXPECT_EQ(ctx.UnitName, QStringLiteral("老单位"));
  const QString hash = Column(QStringLiteral("密码"), 7);
  EXPECT_NE(hash, QStringLiteral("旧密码"));
  EXPECT_TRUE(win::IsPasswordHash(hash)) << hash.toStdString();

  // From now on the hash answers: the same password again, and the stored
  // hash typed as a password is no way in.
  EXPECT_EQ(UserLogin::CheckLogin(QStringLiteral("老王"), QStringLiteral("旧密码"), &ctx),
            UserLogin::Check::Accepted);
  EXPECT_EQ(Column(QStringLiteral("密码"), 7), hash);
  EXPECT_EQ(UserLogin::CheckLogin(QStringLiteral("老王"), hash, &ctx), UserLogin::Check::Refused);
}

// Every form an account's password has been stored in: a wrong password is
// refused with the row untouched; the right one is accepted and leaves a
// current hash (salt within it, 盐 empty) that answers from then on; a
// current hash is kept as it is.
TEST_F(Login, EveryOlderStoredFormIsAcceptedAndReplacedByACurrentHash) {
  const QString password = QStringLiteral("旧'密 码");
  const QByteArray salt = "0123456789abcdef";
  const struct {
    const char* name;
    QString stored, salt;
    bool replaced;
  } forms[] = {
      {"clear", password, QString(), true},
      {"clear with an empty salt", password, QStringLiteral(""), true},
      {"iterated SHA-256 of an older installation",
       QString::fromLatin1(ado::jet::PasswordHash(salt, password).toBase64()), QString::fromLatin1(salt.toBase64()),
       true},
      {"PBKDF2 with fewer rounds", win::HashPassword(password, salt, 1000), QString(), true},
      {"current", win::HashPassword(password), QString(), false},
  };
  int id = 10;
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    ++id;
    const QString name = QStringLiteral("用户%1").arg(id);
    ASSERT_TRUE(myDbSystem().Query(
        QStringLiteral("insert into 用户管理 (编号,用户名,密码,盐,角色,单位名称) values (?,?,?,?,'经办人','老单位')"),
        QVariantList{id, name, f.stored, f.salt.isNull() ? QVariant() : QVariant(f.salt)}));
    LoginContext ctx;
    // The stored text typed as the password is no way in (unless it is the clear one).
    for (const QString& wrong : {QStringLiteral("旧'密"), f.stored, QString()}) {
      if (wrong == password) continue;
      EXPECT_EQ(UserLogin::CheckLogin(name, wrong, &ctx), UserLogin::Check::Refused) << wrong.toStdString();
      EXPECT_EQ(Column(QStringLiteral("密码"), id), f.stored);
    }
    ASSERT_EQ(UserLogin::CheckLogin(name, password, &ctx), UserLogin::Check::Accepted);
    EXPECT_EQ(ctx.UserID, id);
    const QString now = Column(QStringLiteral("密码"), id);
    bool current = false;
    EXPECT_TRUE(win::VerifyPassword(now, password, &current)) << now.toStdString();
    EXPECT_TRUE(current);
    EXPECT_EQ(now != f.stored, f.replaced);
    EXPECT_EQ(Column(QStringLiteral("盐"), id), QString());
    EXPECT_EQ(UserLogin::CheckLogin(name, password, &ctx), UserLogin::Check::Accepted);
    EXPECT_EQ(Column(QStringLiteral("密码"), id), now);  // no new hash at each login
    if (f.stored != password) EXPECT_EQ(UserLogin::CheckLogin(name, f.stored, &ctx), UserLogin::Check::Refused);
  }
}

TEST_F(Login, TheWindowSaysAWrongPasswordAndLetsTheUserTryAgain) {
  frmLogin w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("登录"));
  EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(w.cmdOK->isDefault());
  w.txtUserName->setText(QStringLiteral("张三"));
  w.txtPassword->setText(QStringLiteral("wrong"));
  SaveShot(w, QStringLiteral("login.png"));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("用户名或密码错误！"));
    w.cmdOK->click();
    answers.Msg(vb::vbOK, QStringLiteral("用户名或密码错误！"));
    w.txtUserName->setText(QStringLiteral("无此人"));
    w.txtPassword->setText(QStringLiteral("a'b c"));
    w.cmdOK->click();
    answers.Msg(vb::vbOK, QStringLiteral("请输入用户名！"));
    w.txtUserName->setText(QStringLiteral("  "));
    w.cmdOK->click();
  }
  EXPECT_NE(w.result(), QDialog::Accepted);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.txtPassword->text().isEmpty());  // cleared for the next try

  w.txtUserName->setText(QStringLiteral("张三"));
  w.txtPassword->setText(QStringLiteral("a'b c"));
  w.cmdOK->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(w.Context().UserName, QStringLiteral("张三"));
  EXPECT_EQ(w.Context().Role, QStringLiteral("经办人"));
  EXPECT_EQ(w.Context().UnitName, QStringLiteral("林业局"));
  EXPECT_EQ(w.Context().UserID, 1);
}

// The start as the main window asks for the context: on an empty 用户管理
// the first run comes first, then the login, pre-filled with the new user.
using AskContext = SystemDatabase;

TEST_F(AskContext, TheFirstStartMakesTheAccountAndThenLogsIn) {
  QObject guard;
  QString preset;
  WhenShown(&guard, QStringLiteral("frmFirstRun"), [&](QWidget* w) {
    auto* f = static_cast<frmFirstRun*>(w);
    FillFirstRun(*f);
    WhenShown(&guard, QStringLiteral("frmLogin"), [&](QWidget* l) {
      auto* login = static_cast<frmLogin*>(l);
      preset = login->txtUserName->text();
      login->txtPassword->setText(QStringLiteral("松林 2024"));
      login->cmdOK->click();
    });
    f->cmdOK->click();
  });
  LoginContext ctx;
  ASSERT_TRUE(AskUserContext(nullptr, QString(), &ctx));
  EXPECT_EQ(preset, QStringLiteral("王'一"));
  EXPECT_EQ(ctx.CountyName, QStringLiteral("示例旗"));
  EXPECT_EQ(ctx.CountyCode, QStringLiteral("990101"));
  EXPECT_EQ(ctx.UnitName, QStringLiteral("示例旗林业和草原局"));
  EXPECT_EQ(ctx.UserName, QStringLiteral("王'一"));
  EXPECT_EQ(ctx.Role, QStringLiteral("负责人"));
  EXPECT_EQ(ctx.UserID, 1);
}

TEST_F(AskContext, WithAccountsOnlyTheLoginShowsAndCancellingGivesNoContext) {
  ASSERT_TRUE(UserLogin::SaveCounty(QStringLiteral("示例旗"), QStringLiteral("990101")));
  ASSERT_TRUE(UserLogin::AddUser(QStringLiteral("张三"), QStringLiteral("pw"),
                                 UserLogin::kRoleClerk, QStringLiteral("林业局")));
  QObject guard;
  QString preset;
  WhenShown(&guard, QStringLiteral("frmLogin"), [&](QWidget* l) {
    auto* login = static_cast<frmLogin*>(l);
    preset = login->txtUserName->text();
    login->cmdCancel->click();
  });
  LoginContext ctx;
  EXPECT_FALSE(AskUserContext(nullptr, QStringLiteral("张三"), &ctx));
  EXPECT_EQ(preset, QStringLiteral("张三"));
  EXPECT_TRUE(ctx.CountyCode.isEmpty());
}

TEST_F(AskContext, CancellingTheFirstRunWritesNothing) {
  QObject guard;
  WhenShown(&guard, QStringLiteral("frmFirstRun"), [](QWidget* w) {
    static_cast<frmFirstRun*>(w)->cmdCancel->click();
  });
  LoginContext ctx;
  EXPECT_FALSE(AskUserContext(nullptr, QString(), &ctx));
  EXPECT_EQ(UserLogin::UserCount(), 0);
}

// The shipped boundaries: polygons with the code and name fields, in the
// system coordinate system, each county tens of kilometres across, and the
// first holding the centre of the synthetic benchmark county.
TEST(CountyBoundaries, TheShippedLayerOpensWithItsFields) {
  const QString model = vb::App::Path() + QStringLiteral("/Model/");
  QString error;
  const auto layer = mo::GeoDataset::Open(model + QStringLiteral("旗县界线.shp"),
                                          QStringLiteral("旗县界线"), &error);
  ASSERT_NE(layer, nullptr) << error.toStdString();
  EXPECT_EQ(layer->ShapeType(), mo::moShapeTypePolygon);
  EXPECT_GE(layer->TableDesc().IndexOf(QStringLiteral("旗县编号")), 0);
  EXPECT_GE(layer->TableDesc().IndexOf(QStringLiteral("旗县名称")), 0);
  EXPECT_TRUE(QFile::exists(model + QStringLiteral("旗县界线.xml")));
  const mo::CoordSys own = mo::ReadCoordSysFile(model + QStringLiteral("旗县界线.prj"));
  const mo::CoordSys system = mo::ReadCoordSysFile(model + QStringLiteral("SysProjection.prj"));
  EXPECT_EQ(mo::ToEsriWkt(own), mo::ToEsriWkt(system));

  const QList<UserLogin::County> counties = UserLogin::BoundaryCounties();
  ASSERT_GE(counties.size(), 2);
  EXPECT_EQ(counties[0].Code, QStringLiteral("990101"));
  EXPECT_EQ(counties[0].Name, QStringLiteral("示例旗"));
  const auto rs = layer->Records();
  ASSERT_NE(rs, nullptr);
  for (; !rs->Eof(); rs->MoveNext()) {
    const auto shape = rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    const mo::Polygon* p = shape.AsPolygon();
    ASSERT_NE(p, nullptr);
    const QString code = rs->Fields(QStringLiteral("旗县编号")).Value().toString();
    EXPECT_TRUE(UserLogin::IsCountyCode(code)) << code.toStdString();
    const double km2 = p->Area() / 1e6;
    EXPECT_GT(km2, 1000) << code.toStdString();
    EXPECT_LT(km2, 20000) << code.toStdString();
    if (code == QStringLiteral("990101")) {
      EXPECT_TRUE(p->IsPointIn(mo::Point(38500000, 4500000)));
    }
  }
}

}  // namespace
