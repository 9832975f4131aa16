// Central certificate numbers, the upload of certificates and the management
// password, on the embedded central database of the program folder.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

#include "platform/ado/JetFile.h"
#include "platform/vb/Ansi.h"
#include "platform/win/Secrets.h"
#include "platform/win/Shell.h"
#include "registry/mFunctionCentral.h"
#include "tests/registry/test_CentralFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedResponder;
using namespace centraltest;

namespace {

// These three texts are handed to the scripted boxes as the wording a message or prompt must have,
// so rewording them in the registry code means changing them here too.
const QString kNoNumber = QStringLiteral("网络连接失败,无法新获取林权证号！");
const QString kWrongPassword = QStringLiteral("管理密码错误！");
const QString kPrompt = QStringLiteral("请输入管理密码:");

QString StoredParameter(const QString& name) {
  ado::Recordset rs = myDbWeb().QueryR(
      QStringLiteral("select Value from qovantrel.Forest_UnitParameter where UnitID=") +
          Lit(myUnitCode()) + QStringLiteral(" and Name=") + Lit(name),
      true);
  return rs.RecordCount() > 0 ? rs.Fields(0).Value().toString() : QStringLiteral("<none>");
}

// Each test gets a fresh project and a fresh Central.db, but reaches them through the process-wide
// myDbProject(), myDbWeb() and myUnitCode(). A test that changes another global, such as the user
// role, has to put it back itself.
class Central : public ::testing::Test {
 protected:
  void SetUp() override {
    myUnitCode() = TestUnit();
    ASSERT_TRUE(mProject.Create());
    mCentral.UseEmbedded();
    // The issue year goes in last: UseEmbedded() deletes Central.db and opens the link again, so a
    // year written earlier would be lost with the old file.
    SetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2009"));
  }
  // Only the unit code is reset here. The databases are closed by the destructors of the two
  // members, which run after TearDown().
  void TearDown() override { myUnitCode().clear(); }

  CentralProject mProject;
  CentralDatabase mCentral;
};

// ---- numbers ------------------------------------------------------------------

TEST_F(Central, TheNumberIsTheLowestCodeTheUnitHasNotUsedInAnyYear) {
  // A number is the issue year, an underscore and a code, and a code counts as used whatever year
  // its row carries. With 1, 2, 3 and 5 taken in 2006 to 2009, the first certificate gets 2009_4;
  // that row closes the gap, so the second gets 2009_6.
  struct Case {
    const char* rule;
    QList<QPair<qint64, int>> used;  // code, year
    QStringList expected;            // two numbers in a row
  };
  const Case cases[] = {
      {"no rows: the first number is 1", {}, {"2009_1", "2009_2"}},
      {"1, 2, 3 and 5 in use in any years: 4, then 6",
       {{1, 2007}, {2, 2008}, {3, 2009}, {5, 2006}},
       {"2009_4", "2009_6"}},
      {"a gap at 1 is filled first", {{2, 2009}, {3, 2009}}, {"2009_1", "2009_4"}},
  };
  // The project is not emptied between cases, only the central rows are, so k keeps the
  // certificate ids apart: A0 and B0, then A1 and B1.
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    CentralDatabase::Clear();
    // Clear() deletes the unit's parameters along with its cards, so the issue year has to be
    // written again for each case.
    SetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2009"));
    for (const auto& u : c.used) ASSERT_TRUE(CentralDatabase::AddCard(u.first, u.second, "old"));
    const QString a = QStringLiteral("A%1").arg(k), b = QStringLiteral("B%1").arg(k++);
    ASSERT_TRUE(mProject.AddCertificate(a, QStringLiteral("张三"), QStringLiteral("待审批")));
    ASSERT_TRUE(mProject.AddCertificate(b, QStringLiteral("李四"), QStringLiteral("待审批")));
    EXPECT_EQ(mFunction::FetchCentralCertificateNumber(a), c.expected[0]);
    // The second expected number holds only if the first call has already left its row in
    // Forest_Card.
    EXPECT_EQ(mFunction::FetchCentralCertificateNumber(b), c.expected[1]);
  }
}

TEST_F(Central, TheRowOfTheNumberHoldsTheCertificateAndItsHouseholdExactly) {
  // Quotes in ids and names reach the database as they are, changing nothing
  // else of the statement.
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("C'1"), QStringLiteral("O'Brien林场"),
                                      QStringLiteral("待审批")));
  // The quote in the id has to survive two trips: finding the certificate in the project and being
  // written as SystemID in the central row.
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("C'1")), QStringLiteral("2009_1"));
  EXPECT_EQ(CentralDatabase::Cards(),
            QStringList{QStringLiteral("1 2009 C'1 苏木一 嘎查一 O'Brien林场")});
}

TEST_F(Central, NullAndNonNumericCodesNeverBlockANumber) {
  // These rows are written by hand because AddCard() takes only a whole number as code and always
  // uses the test's unit. The literal 150102 has to equal TestUnit(), or the rows would belong to
  // a foreign unit and prove nothing.
  ASSERT_TRUE(myDbWeb().Query(QStringLiteral(
      "insert into qovantrel.Forest_Card (UnitID,Code,Year,SystemID) values('150102',Null,2009,'n')")));
  ASSERT_TRUE(myDbWeb().Query(QStringLiteral(
      "insert into qovantrel.Forest_Card (UnitID,Code,Year,SystemID) values('150102','x',2009,'x')")));
  // Another unit's codes are its own.
  ASSERT_TRUE(myDbWeb().Query(QStringLiteral(
      "insert into qovantrel.Forest_Card (UnitID,Code,Year,SystemID) values('150103',1,2009,'o')")));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("C1"), QStringLiteral("张三"), QStringLiteral("待审批")));
  // Code 1 is still free for this unit: its own rows hold Null and 'x', and the row with code 1
  // belongs to 150103.
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("C1")), QStringLiteral("2009_1"));
}

TEST_F(Central, AUnitWithoutAnIssueYearGetsTheCurrentYearAndKeepsIt) {
  // Removes the year that SetUp() stored, so the allocation has to fall back on the current date.
  myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_UnitParameter"));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("C1"), QStringLiteral("张三"), QStringLiteral("待审批")));
  const QString year = QString::number(QDate::currentDate().year());
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("C1")), year + QStringLiteral("_1"));
  // The year must also be written back as the unit's parameter; otherwise later numbers would
  // change year with the calendar.
  EXPECT_EQ(StoredParameter(QStringLiteral("发证年度")), year);
}

TEST_F(Central, NoNumberIsHandedOutWhenTheRequestCannotBeMet) {
  // Each case spoils one of the three inputs and leaves the other two good, so a refusal can be
  // put down to that one input.
  struct Case {
    const char* rule;
    QString year, unit, certificate;
  };
  // "209 " is four characters long, so a check of the length alone would let it through. The
  // quoted county code starts with the valid 150102, so a check of the beginning alone would too.
  const Case cases[] = {
      {"an issue year of two digits", "09", TestUnit(), "IN"},
      {"an issue year with a letter", "20a9", TestUnit(), "IN"},
      {"an issue year with a blank", "209 ", TestUnit(), "IN"},
      {"a household outside the county", "2009", TestUnit(), "OUT"},
      {"a certificate the project does not hold", "2009", TestUnit(), "NONE"},
      {"a county code of five digits", "2009", "15010", "IN"},
      {"a county code that carries SQL", "2009", "150102' or 'a'='a", "IN"},
  };
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("IN"), QStringLiteral("张三"), QStringLiteral("待审批")));
  // OutsideVillage() swaps the first digit of the county code, here 9501020101 instead of
  // 1501020101, so the household exists in the project but lies in another county.
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("OUT"), QStringLiteral("王五"),
                                      QStringLiteral("待审批"), QString(), OutsideVillage()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // The year is stored while the valid unit code is set, and only then is the code of the case
    // put in place. The bad code thus meets the allocation and not the preparation.
    myUnitCode() = TestUnit();
    SetParameterDB_Web(QStringLiteral("发证年度"), c.year);
    myUnitCode() = c.unit;
    ScriptedResponder box;
    box.Msg(vb::vbOK, kNoNumber);
    EXPECT_EQ(mFunction::FetchCentralCertificateNumber(c.certificate), QString());
    // Asserted rather than expected, because the next lines index the first prompt. One box is the
    // limit: a refusal must not be reported twice.
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(box.Prompts()[0].buttons, vb::vbInformation);
    myUnitCode() = TestUnit();
    // A refusal must leave no row behind, or the code would be used up without a certificate
    // carrying it.
    EXPECT_TRUE(CentralDatabase::Cards().isEmpty());
  }
}

TEST_F(Central, EightInstallationsApprovingAtOnceGetDistinctNumbers) {
  // Eight worker processes take five numbers each for W0_0 to W7_4, starting together once all are
  // connected. The 40 results must be exactly 2009_1 to 2009_40, with no gap and no repeat, and
  // leave 40 rows.
  ExpectEightApprovingAtOnceDistinct(mProject, QStringLiteral("2009"));
}

TEST_F(Central, AfterAFreedNumberEightInstallationsApprovingAtOnceGetNoNumberTwice) {
  // Code 1 is carried by certificate A; code 2, stored under 2008 for the unapproved B, is deleted
  // first. The 40 new numbers must include 2009_2 and never 2009_1, which makes 41 rows in the
  // end.
  ExpectEightAfterAFreedNumberDistinct(mProject, QStringLiteral("2009"));
}

// A number taken in one step with the project's write: kept when the write
// takes it, given back when it does not. The numbers that the project's
// certificates do not carry are listed; other installations' are not.
TEST_F(Central, ANumberTheProjectDoesNotTakeIsGivenBackAndLeftoversAreListed) {
  for (const char* id : {"R1", "R2", "R3"})
    ASSERT_TRUE(mProject.AddCertificate(QString::fromUtf8(id), QStringLiteral("张三"),
                                        QStringLiteral("待审批")));
  // Stands for the project's write. It succeeds only if exactly one row changed, so an update that
  // runs but finds no certificate also counts as not taking the number.
  const auto record = [](const QString& number) {
    qint64 changed = 0;
    return myDbProject().Connection.Execute(
               QStringLiteral("update 林权证 set 林权证字号=? where 编号='R1'"), {number}, &changed) &&
           changed == 1;
  };
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("R1"), record), QStringLiteral("2009_1"));
  const auto refused = [](const QString&) { return false; };
  // When the write reports false the caller gets an empty string, and the next check shows that
  // R2's row is gone from the central table as well.
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("R2"), refused), QString());
  EXPECT_EQ(CentralDatabase::Cards(), QStringList{QStringLiteral("1 2009 R1 苏木一 嘎查一 张三")});
  ado::Recordset rs;
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("select 林权证字号 from 林权证 where 编号='R1'"), rs));
  EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("2009_1"));

  // R3's number taken with no write (a process that ended between the two
  // commits), R1's and another installation's kept.
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("R3")), QStringLiteral("2009_2"));
  // Code 3 belongs to a SystemID the project does not hold, so it must not be listed as this
  // project's leftover.
  ASSERT_TRUE(CentralDatabase::AddCard(3, 2009, QStringLiteral("elsewhere")));
  QList<mFunction::CentralNumber> lost;
  ASSERT_TRUE(mFunction::UnrecordedCertificateNumbers(&lost));
  // R1 carries its number and "elsewhere" is foreign, which leaves R3 alone. Its code is 2 because
  // the code tried for R2 was given back.
  ASSERT_EQ(lost.size(), 1);
  EXPECT_EQ(lost[0].code, 2);
  EXPECT_EQ(lost[0].year, QStringLiteral("2009"));
  EXPECT_EQ(lost[0].systemID, QStringLiteral("R3"));
  EXPECT_EQ(lost[0].name, QStringLiteral("张三"));
}

// An embedded file made before the key: the first allocation adds it; numbers
// already handed out twice keep it out, and approval is refused.
TEST_F(Central, AnEmbeddedFileWithoutTheKeyGetsItOrRefuses) {
  // The used codes are stored under 2008 while the issue year is 2009, so the year in the expected
  // number can only come from the parameter.
  struct Case {
    const char* rule;
    QList<qint64> used;  // codes of the unit
    QString number;      // "" : refused with the message below
    QString message;
  };
  const Case cases[] = {
      {"no duplicates: the key is added, the number handed out", {1, 3}, "2009_2", ""},
      {"a number handed out twice: refused",
       {1, 1},
       "",
       "中央数据库的林权证号表qovantrel.Forest_Card缺少(UnitID,Code)唯一键,且其中已有重复的林权证号,"
       "无法添加唯一键,无法审批！请管理员先处理重复的林权证号,再运行中央数据库脚本。"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ASSERT_TRUE(myDbWeb().Query(QStringLiteral("drop table qovantrel.Forest_Card")));
    // Rebuilds the table with the same columns but no unique key over UnitID and Code. The issue
    // year survives, since it lives in Forest_UnitParameter.
    ASSERT_TRUE(myDbWeb().Query(QStringLiteral(
        "create table qovantrel.Forest_Card (UnitID VarChar(20) NOT NULL, Code Integer, "
        "Year Integer, SystemID VarChar(50), SuMu VarChar(100), GaCha VarChar(100), "
        "Name VarChar(255))")));
    for (qint64 code : c.used) ASSERT_TRUE(CentralDatabase::AddCard(code, 2008, "old"));
    const QString id = QStringLiteral("K%1").arg(k++);
    ASSERT_TRUE(mProject.AddCertificate(id, QStringLiteral("张三"), QStringLiteral("待审批")));
    ScriptedResponder box;
    // A box is scripted only for the refused case; adding the key is expected to happen without a
    // message.
    if (!c.message.isEmpty()) box.Msg(vb::vbOK, c.message);
    EXPECT_EQ(mFunction::FetchCentralCertificateNumber(id), c.number);
    // With the key a code cannot be written twice any more.
    const bool keyed = !c.number.isEmpty();
    // Probes for the key by writing code 3. In the first case 3 is already used, so the key makes
    // the insert fail; in the second only 1 is used and there is no key, so it goes through.
    EXPECT_EQ(!myDbWeb().Query(QStringLiteral("insert into qovantrel.Forest_Card (UnitID,Code) "
                                              "values(") + Lit(TestUnit()) + QStringLiteral(",3)"),
                               false),
              keyed);
  }
}

// ---- the management password --------------------------------------------------

TEST_F(Central, TheManagementPasswordIsKeptAsASaltedHash) {
  // The texts in angle brackets and the "set:" prefix are markers read by the loop below, not
  // passwords. The prefix is four characters long, hence the mid(4) calls.
  struct Case {
    const char* rule;
    QString stored;  // "<none>": no row; "set:<p>": set through SetManagementPassword
    QString typed;   // "<cancel>": the prompt is cancelled
    bool accepted;
  };
  // The initial password the administrator set for the installation.
  SettingsOverride initial({{QStringLiteral("Management/DefaultPassword"), QStringLiteral("907318")}});
  // Read after the override is in place, so that it is the value set just above.
  const QString shipped = mySettings().DefaultManagementPassword();
  const Case cases[] = {
      {"a missing password is created from the setting", "<none>", shipped, true},
      {"a missing password: another text is refused", "<none>", "123", false},
      {"a clear value of an older installation is accepted", "a'1", "a'1", true},
      {"a clear value: a trailing blank is refused", "a'1", "a'1 ", false},
      {"a clear value: the case counts", "Ab", "ab", false},
      {"a hashed password is accepted", "set:新密码", "新密码", true},
      {"a hashed password: another text is refused", "set:新密码", "新密码x", false},
      {"cancel is refused", "set:新密码", "<cancel>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_UnitParameter where Name='管理密码'"));
    if (c.stored.startsWith(QStringLiteral("set:"))) {
      ASSERT_TRUE(mFunction::SetManagementPassword(c.stored.mid(4)));
    } else if (c.stored != QStringLiteral("<none>"))
      SetParameterDB_Web(QStringLiteral("管理密码"), c.stored);
    ScriptedResponder box;
    if (c.typed == QStringLiteral("<cancel>"))
      box.CancelInput(kPrompt);
    else
      box.Input(c.typed, kPrompt);
    // A cancelled prompt is answered with the same message as a wrong password, so every refused
    // case needs this second box.
    if (!c.accepted) box.Msg(vb::vbOK, kWrongPassword);
    EXPECT_EQ(mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！")), c.accepted);
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("输入"));

    const QString now = StoredParameter(QStringLiteral("管理密码"));
    // Only a clear value may still stand after a refusal. With no row, the hash of the default is
    // stored even when the typed text is wrong, so that case goes on to the hash checks below.
    const bool wasClear = !c.stored.startsWith(QStringLiteral("set:")) && c.stored != "<none>";
    if (wasClear && !c.accepted) {
      EXPECT_EQ(now, c.stored);  // kept until the right password replaces it
      continue;
    }
    // Never the clear text, and the right password goes on being accepted.
    EXPECT_TRUE(now.startsWith(QStringLiteral("$pbkdf2-sha256$"))) << now.toStdString();
    // The password that must work from now on: the clear value itself, the installation's default
    // where there was no row, or the text behind "set:".
    const QString right = wasClear ? c.stored
                          : c.stored == "<none>" ? shipped : c.stored.mid(4);
    EXPECT_FALSE(now.contains(right));
    ScriptedResponder again;
    again.Input(right, kPrompt);
    EXPECT_TRUE(mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！")));
  }
}

// Every form the unit's password has been kept in: a wrong password is
// refused with the value untouched; the right one is accepted and the value
// becomes a current hash, which is then kept as it is.
TEST_F(Central, EveryOlderFormOfTheManagementPasswordIsAcceptedAndReplaced) {
  // A quote, a blank and non-ASCII characters together show that the password is neither trimmed
  // nor altered by quoting or encoding on its way to the hash.
  const QString password = QStringLiteral("管'理 1");
  const QByteArray salt = "0123456789abcdef";
  // `replaced` tells whether the stored text must change once the right password is typed; only a
  // value already in the current form may stay.
  const struct {
    const char* name;
    QString stored;
    bool replaced;
  } forms[] = {
      {"clear", password, true},
      {"iterated SHA-256 of an older installation",
       QStringLiteral("$sha256i$") + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(ado::jet::PasswordHash(salt, password).toBase64()),
       true},
      {"PBKDF2 with fewer rounds", win::HashPassword(password, salt, 1000), true},
      {"current", win::HashPassword(password), false},
  };
  // Asks once with a scripted answer. The wrong-password box is added only when a refusal is
  // expected, so the script follows the outcome the caller names.
  const auto ask = [](const QString& typed, bool accepted) {
    ScriptedResponder box;
    box.Input(typed, kPrompt);
    if (!accepted) box.Msg(vb::vbOK, kWrongPassword);
    return mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！"));
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_UnitParameter where Name='管理密码'"));
    SetParameterDB_Web(QStringLiteral("管理密码"), f.stored);
    // The stored text typed as the password is no way in (unless it is the clear one).
    for (const QString& wrong : {QStringLiteral("管'理"), f.stored}) {
      // For the clear form the stored text is the password itself, so typing it is right and
      // cannot serve as a wrong entry.
      if (wrong == password) continue;
      EXPECT_FALSE(ask(wrong, false)) << wrong.toStdString();
      // A refused attempt must not convert the value: the upgrade needs the right password in
      // hand.
      EXPECT_EQ(StoredParameter(QStringLiteral("管理密码")), f.stored);
    }
    EXPECT_TRUE(ask(password, true));
    const QString now = StoredParameter(QStringLiteral("管理密码"));
    bool current = false;
    // Checks the new value apart from the prompt: it must verify the password and also report
    // itself as current, or it would be replaced again next time.
    EXPECT_TRUE(win::VerifyPassword(now, password, &current)) << now.toStdString();
    EXPECT_TRUE(current);
    EXPECT_EQ(now != f.stored, f.replaced);
    EXPECT_TRUE(ask(password, true));
    // A second login keeps the very same text, which shows that a current hash is not made anew at
    // each entry.
    EXPECT_EQ(StoredParameter(QStringLiteral("管理密码")), now);
    // After the change the old stored text opens nothing either. For the clear form that text is
    // the password, so a near miss is typed instead.
    EXPECT_FALSE(ask(f.stored == password ? QStringLiteral("管'理 2") : f.stored, false));
  }
}

// With no password of the unit (no row, or the empty value an older
// installation wrote) the installation's default is the unit's; with an empty
// default the head sets the unit's first password at the prompt, typed twice,
// and an empty one is never written.
TEST_F(Central, WithoutADefaultTheHeadSetsTheFirstPasswordTypedTwice) {
  struct Case {
    const char* rule;
    QString stored;        // "<none>": no row; "<null>": a NULL value
    QString defaultValue;  // the installation's Management/DefaultPassword
    QString role;
    QStringList typed;     // the masked entries, in order; "<cancel>" cancels
    QString message;       // the box shown, "" for none
    bool accepted;
    QString after;         // "<hash>": a hashed value that takes `typed[0]`
  };
  const QString kSet = QStringLiteral("本单位尚未设置管理密码,请设置管理密码:");
  const QString kAgain = QStringLiteral("请再次输入管理密码:");
  const QString head = QStringLiteral("负责人"), clerk = QStringLiteral("经办人");
  // The first entry ends in a blank that has to be kept, while a default of one blank counts as no
  // default. With the second entry cancelled, the empty row stays empty and is not removed.
  const Case cases[] = {
      {"no row, an empty default: the head sets it", "<none>", "", head, {"甲'1 ", "甲'1 "}, "", true, "<hash>"},
      {"a blank default is none", "<none>", " ", head, {"乙x2", "乙x2"}, "", true, "<hash>"},
      {"an empty row: the head sets it", "", "", head, {"甲1", "甲1"}, "", true, "<hash>"},
      {"two different texts: nothing written", "<none>", "", head, {"甲1", "甲2"},
       "两次输入的管理密码不一致,未设置管理密码！", false, "<none>"},
      {"an empty text: nothing written", "<none>", "", head, {""},
       "管理密码不能为空,未设置管理密码！", false, "<none>"},
      {"the first entry cancelled", "<none>", "", head, {"<cancel>"}, "", false, "<none>"},
      {"the second entry cancelled", "", "", head, {"甲1", "<cancel>"}, "", false, ""},
      {"a clerk cannot set it", "<none>", "", clerk, {},
       "本单位尚未设置管理密码,请负责人先设置管理密码！", false, "<none>"},
      {"an empty row, a default: the default's hash replaces it", "", "4711", head, {"4711"}, "", true, "<hash>"},
      {"a NULL row, a default: the default's hash replaces it", "<null>", "4711", head, {"4711"}, "", true, "<hash>"},
  };
  // The role is a global that each case overwrites; it is saved here and put back after the loop.
  const QString role = myUserRole();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    SettingsOverride setting({{QStringLiteral("Management/DefaultPassword"), c.defaultValue}});
    myUserRole() = c.role;
    myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_UnitParameter where Name='管理密码'"));
    if (c.stored != QStringLiteral("<none>")) {
      // Written by plain SQL so that the row can hold a real NULL as well as an empty text.
      ASSERT_TRUE(myDbWeb().Query(
          QStringLiteral("insert into qovantrel.Forest_UnitParameter (ID,Name,Value,UnitID) "
                         "values('old','管理密码',") +
          (c.stored == QStringLiteral("<null>") ? QStringLiteral("Null") : Lit(c.stored)) +
          QLatin1Char(',') + Lit(TestUnit()) + QLatin1Char(')')));
    }
    // True when the installation has no usable default. The prompts are then the one for setting a
    // password and the one for repeating it; otherwise the usual prompt appears once. The clerk's
    // case types nothing, so no prompt is scripted for it.
    const bool setting_first = c.defaultValue.trimmed().isEmpty();
    {
      // The block ends this script before the later logins set up their own.
      ScriptedResponder box;
      for (qsizetype k = 0; k < c.typed.size(); ++k) {
        const QString prompt = !setting_first ? kPrompt : k == 0 ? kSet : kAgain;
        if (c.typed[k] == QStringLiteral("<cancel>"))
          box.CancelInput(prompt);
        else
          box.Input(c.typed[k], prompt);
      }
      if (!c.message.isEmpty()) box.Msg(vb::vbOK, c.message);
      EXPECT_EQ(mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！")), c.accepted);
      for (const auto& p : box.Prompts())
        if (p.input) EXPECT_EQ(p.title, QStringLiteral("输入"));
      // Nothing scripted may be left over: a flow that skipped the second entry or the message
      // would otherwise go unnoticed.
      EXPECT_EQ(box.Pending(), 0u);
    }
    const QString now = StoredParameter(QStringLiteral("管理密码"));
    if (c.after != QStringLiteral("<hash>")) {
      EXPECT_EQ(now, c.after);
      continue;
    }
    EXPECT_TRUE(now.startsWith(QStringLiteral("$pbkdf2-sha256$"))) << now.toStdString();
    EXPECT_FALSE(now.contains(c.typed[0]));
    // The password set is the unit's from now on, exactly as typed.
    ScriptedResponder again;
    again.Input(c.typed[0], kPrompt);
    EXPECT_TRUE(mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！")));
    ScriptedResponder wrong;
    // One extra character must be refused, so the stored hash really depends on the whole text.
    wrong.Input(c.typed[0] + QLatin1Char('x'), kPrompt).Msg(vb::vbOK, kWrongPassword);
    EXPECT_FALSE(mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！")));
  }
  myUserRole() = role;
  // The rule against an empty password holds for a direct call too, not only at the prompt.
  EXPECT_FALSE(mFunction::SetManagementPassword(QString()));
}

TEST_F(Central, AnUnreadablePasswordStopsWithTheCallersMessage) {
  // With a unit code of four digits the password cannot be read. The only box scripted is the
  // caller's own message: no password is asked for, and setting one fails as well.
  myUnitCode() = QStringLiteral("1501");
  ScriptedResponder box;
  box.Msg(vb::vbOK, QStringLiteral("网络连接失败,无法上传数据！"));
  EXPECT_FALSE(mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法上传数据！")));
  EXPECT_FALSE(mFunction::SetManagementPassword(QStringLiteral("x")));
}

// ---- the upload -----------------------------------------------------------------

// Runs the upload with the right password and gives the lines of its log.
QStringList Upload() {
  // The handler notes the path the upload wants to open and reports success, so no viewer starts
  // and the log can be read back.
  QStringList opened;
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& u) {
    opened << u.toLocalFile();
    return true;
  });
  {
    // The password is stored anew on every call because the test cases clear the unit's parameters
    // between uploads.
    EXPECT_TRUE(mFunction::SetManagementPassword(QStringLiteral("上传'1")));
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要上传林权证记录吗？")).Input(QStringLiteral("上传'1"), kPrompt);
    mFunction::UploadCertificatesToCentral();
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("选择"));
  }
  // Put back before any return below: the handler holds a reference to `opened`, which ends with
  // this function.
  win::SetShellHandler(before);
  if (opened.size() != 1) {
    ADD_FAILURE() << "the log was not opened";
    return {};
  }
  QFile f(opened[0]);
  if (!f.open(QIODevice::ReadOnly)) return {};
  // The log is ANSI text with CRLF line ends. Empty parts are dropped, so the end of the last line
  // does not count as a line of its own.
  return vb::ansi::Decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

TEST_F(Central, UploadWritesTheCountysCertificatesAndLogsWhatItCannot) {
  // One local certificate, C1, meets at most one server row. A conflict leaves the server row
  // untouched, logs one line and counts 0; an unchanged row writes nothing but still counts 1.
  struct Case {
    const char* rule;
    QString number;       // the local 林权证字号
    qint64 serverCode;    // 0: no server row
    QString serverID;     // SystemID of the server row
    QString serverName;   // Name of the server row
    QString line;         // the log line before the summary ("" for none)
    QString count;        // the summary line
    QStringList cards;    // the unit's rows afterwards
  };
  const Case cases[] = {
      {"a certificate the server lacks is inserted", "2009_7", 0, "", "", "", "共上传1个林权证！",
       {"7 2009 C1 苏木一 嘎查一 张三"}},
      {"unchanged names: nothing is written, counted", "2009_7", 7, "C1", "张三", "",
       "共上传1个林权证！", {"7 2009 C1 苏木一 嘎查一 张三"}},
      {"a changed household name is written, counted", "2009_7", 7, "C1", "张三旧", "",
       "共上传1个林权证！", {"7 2009 C1 苏木一 嘎查一 张三"}},
      {"the code taken by another certificate: line 3", "2009_7", 7, "C9", "李四",
       "该字号已被其它林权证使用,信息为苏木镇=苏木一,嘎查村=嘎查一,单位或个人=李四,ID=C9,"
       "林权证字号=2009_7):建议重新审批该林权证[苏木镇=苏木一,嘎查村=嘎查一,单位或个人=张三,"
       "ID=C1,林权证字号=2009_7]",
       "共上传0个林权证！", {"7 2009 C9 苏木一 嘎查一 李四"}},
      {"the certificate holds another code on the server: line 2", "2009_7", 3, "C1", "张三",
       "该林权证已使用字号=3:建议检查服务器上之前的记录[苏木镇=苏木一,嘎查村=嘎查一,"
       "单位或个人=张三,ID=C1,林权证字号=2009_7]",
       "共上传0个林权证！", {"3 2009 C1 苏木一 嘎查一 张三"}},
      {"a bare year: line 1", "2009", 0, "", "",
       "林权证字号不规范:建议重新审批该林权证[苏木镇=苏木一,嘎查村=嘎查一,单位或个人=张三,"
       "ID=C1,林权证字号=2009]",
       "共上传0个林权证！", {}},
      {"a code that carries SQL: line 1", "2009_7 or 1=1", 0, "", "",
       "林权证字号不规范:建议重新审批该林权证[苏木镇=苏木一,嘎查村=嘎查一,单位或个人=张三,"
       "ID=C1,林权证字号=2009_7 or 1=1]",
       "共上传0个林权证！", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // A project of its own for each case lets the id C1 be used every time. It hides nothing
    // lasting: Create() points the shared myDbProject() to the new file and the destructor closes
    // it.
    CentralProject project;
    ASSERT_TRUE(project.Create());
    CentralDatabase::Clear();
    ASSERT_TRUE(project.AddCertificate(QStringLiteral("C1"), QStringLiteral("张三"),
                                       QStringLiteral("待打印"), c.number));
    if (c.serverCode > 0) {
      // AddCard() writes the same township and village names as the project has, so only the code,
      // the SystemID or the household name can differ.
      ASSERT_TRUE(CentralDatabase::AddCard(c.serverCode, 2009, c.serverID, c.serverName));
    }
    QStringList expected;
    if (!c.line.isEmpty()) expected << c.line;
    expected << c.count;
    EXPECT_EQ(Upload(), expected);
    EXPECT_EQ(CentralDatabase::Cards(), c.cards);
  }
}

// Of the four certificates only A and B qualify: C still awaits approval and D lies outside the
// county. Neither is logged as a problem; they are simply not counted.
TEST_F(Central, UploadTakesOnlyApprovedAndIssuedCertificatesOfTheCounty) {
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("待打印"), "2009_1"));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("正常"), "2009_2"));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("C"), QStringLiteral("丙"), QStringLiteral("待审批"), "2009_3"));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("D"), QStringLiteral("丁"), QStringLiteral("正常"),
                                      "2009_4", OutsideVillage()));
  EXPECT_EQ(Upload(), QStringList{QStringLiteral("共上传2个林权证！")});
  EXPECT_EQ(CentralDatabase::Cards(), (QStringList{QStringLiteral("1 2009 A 苏木一 嘎查一 甲"),
                                                   QStringLiteral("2 2009 B 苏木一 嘎查一 乙")}));
}

TEST_F(Central, UploadStopsAtTheConfirmationOrAWrongPassword) {
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("正常"), "2009_1"));
  {
    ScriptedResponder box;
    // After No there must be no password prompt, so this is the only box scripted.
    box.Msg(vb::vbNo, QStringLiteral("确定要上传林权证记录吗？"));
    mFunction::UploadCertificatesToCentral();
  }
  ASSERT_TRUE(mFunction::SetManagementPassword(QStringLiteral("上传'1")));
  {
    ScriptedResponder box;
    // Cancelling the prompt ends in the wrong-password message and, as the last check shows,
    // writes no card.
    box.Msg(vb::vbYes).CancelInput(kPrompt).Msg(vb::vbOK, kWrongPassword);
    mFunction::UploadCertificatesToCentral();
  }
  EXPECT_TRUE(CentralDatabase::Cards().isEmpty());
}

}  // namespace
