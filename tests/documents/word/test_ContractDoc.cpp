/*
 * Writes contract documents from database rows to .docx files, then opens those files again and
 * checks their paragraphs and table cells. Most tests follow one path: AddContract stores a
 * household, its contract and its patches, WriteAndOpen calls the writer and loads the result, and
 * the checks read cells by table, row and column, counted from 1. The other tests look at the
 * result kind, the chosen file name, or what reaches the desktop through the shell handler. That
 * handler is shared by the whole process, so a test that replaces it has to put the former one
 * back.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "data/VBDbOper.h"
#include "documents/word/ContractDoc.h"
#include "platform/office/Document.h"
#include "platform/vb/App.h"
#include "platform/win/Shell.h"
#include "tests/documents/word/ContractFixture.h"
#include "tests/support/ScriptedResponder.h"

using mFunction::ContractDocResult;
using testing_support::ContractFixture;
using testing_support::ScriptedResponder;

namespace {

// The same string goes into 合同.合同形式 through AddContract and into WriteContractDoc as the form to
// write, so row and call agree.
const QString kFamily = QStringLiteral("家庭承包形式");
const QString kOther = QStringLiteral("其它承包形式");

// Expected signing date for a contract without 使用起期. Month and day are padded to two digits, as in
// 2019年04月05日.
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")); }

// The paragraph of `doc` that starts with `start` ("" when none).
QString LineStarting(const office::Document& doc, const QString& start) {
  // The first match wins, so a prefix must be long enough to tell its line from earlier ones that
  // begin alike.
  for (const QString& p : doc.Paragraphs())
    if (p.startsWith(start)) return p;
  // A missing line comes back empty, so comparing it with the expected text fails instead of
  // passing unnoticed.
  return QString();
}

// Holds a project with its village, a folder for the written files and a responder for messages,
// built anew for each test. Contracts of one test therefore can't meet those of another, while
// contracts added within one test share the project and need ids of their own.
class ContractDoc : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a project that
  // isn't ready.
  void SetUp() override { ASSERT_TRUE(mProject.VillageReady()); }
  // Gives a path inside the temporary folder without creating anything there; the folder and its
  // files go when the test ends.
  QString Target(const QString& name) const { return mOut.filePath(name); }
  // Writes and reads back the contract's document.
  void WriteAndOpen(const QString& id, const QString& form, office::Document& doc) {
    // The document is handed out by reference because ASSERT macros need a function returning
    // void. A failed ASSERT ends this helper but not the test that called it.
    const QString path = Target(id + QStringLiteral(".docx"));
    const ContractDocResult r = mFunction::WriteContractDoc(id, form, path);
    ASSERT_EQ(r.kind, ContractDocResult::Written) << r.error.toStdString();
    // A target given by the caller is used as it stands; file names are made up by the writer when
    // the target is empty.
    ASSERT_EQ(r.path, path);
    ASSERT_TRUE(doc.Open(path));
  }

  ContractFixture mProject;
  QTemporaryDir mOut;
  ScriptedResponder mQuiet;  // the writers show no message
};

TEST_F(ContractDoc, PatchesFillTable2ThenTheContinuationTableAndTheTotalFollowsTheLastPatch) {
  struct Case {
    int patches;
    int tables;      // 2: the template with "_"
    int totalTable;  // where 合计 goes
    int totalRow;
  };
  // Patches start in row 3 of table 2, below two rows that hold none, and seven fit, in rows 3 to
  // 9. With 6 patches the last is in row 8 and the total in row 9. With 7 the table is full, so
  // the total alone moves to row 3 of table 3. With 9, patches 8 and 9 take rows 3 and 4 there and
  // the total row 5.
  const Case cases[] = {{1, 2, 2, 4}, {6, 2, 2, 9}, {7, 3, 3, 3}, {9, 3, 3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patches);
    // The cases share one project, so contract and household ids carry the patch count to keep
    // their rows apart.
    const QString id = QStringLiteral("HT%1").arg(c.patches);
    std::vector<QString> areas(size_t(c.patches), QStringLiteral("2"));
    ASSERT_TRUE(ContractFixture::AddContract(id, QStringLiteral("H%1").arg(c.patches), QStringLiteral("巴特尔"),
                                             QStringLiteral("152"), kFamily, areas));
    office::Document doc;
    WriteAndOpen(id, kFamily, doc);
    EXPECT_EQ(doc.TableCount(), c.tables);
    for (int k = 1; k <= c.patches; ++k) {
      // Patch 7 gives table 2, row 9; patch 8 gives table 3, row 3.
      const int table = k <= 7 ? 2 : 3, row = k <= 7 ? k + 2 : k - 5;
      EXPECT_EQ(doc.CellText(table, row, 1), QString::number(k));
      EXPECT_EQ(doc.CellText(table, row, 2), QStringLiteral("小地%1").arg(k));
      EXPECT_EQ(doc.CellText(table, row, 3), QString::number(k));
      EXPECT_EQ(doc.CellText(table, row, 4), QStringLiteral("2亩"));
      EXPECT_EQ(doc.CellText(table, row, 5), QStringLiteral("东至路%1").arg(k));
      EXPECT_EQ(doc.CellText(table, row, 6), QStringLiteral("10杨"));
    }
    EXPECT_EQ(doc.CellText(c.totalTable, c.totalRow, 1), QStringLiteral("合计"));
    // Each area is 2, so 9 patches give 18.00亩. The total shows two decimals even for a whole
    // number, unlike the patch cells with 2亩.
    EXPECT_EQ(doc.CellText(c.totalTable, c.totalRow, 4), QStringLiteral("%1.00亩").arg(2 * c.patches));
    if (c.tables == 3) {
      // The continuation table ends with the total; no blank rows follow it.
      EXPECT_EQ(doc.RowCount(3), c.totalRow);
    }
    // The headings stay as the template has them.
    EXPECT_EQ(doc.CellText(2, 1, 2), QStringLiteral("小地名"));
  }
}

TEST_F(ContractDoc, AreasKeepTheirDecimalsWithoutTrailingZerosAndAnEmptyAreaAddsNothing) {
  // The areas are put into the SQL as written, trailing zeros included. The empty one is stored as
  // Null.
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("A"), QStringLiteral("HA"), QStringLiteral("乌云"),
                                           QStringLiteral("153"), kFamily,
                                           {QStringLiteral("10.50"), QStringLiteral("3.00"), QStringLiteral("12.05"),
                                            QString(), QStringLiteral("0.3")}));
  office::Document doc;
  WriteAndOpen(QStringLiteral("A"), kFamily, doc);
  // Trailing zeros go but the inner zero of 12.05 stays. The Null area gives an empty cell without
  // the unit, and its patch still takes a row.
  const QStringList expected = {QStringLiteral("10.5亩"), QStringLiteral("3亩"), QStringLiteral("12.05亩"), QString(),
                                QStringLiteral("0.3亩")};
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(doc.CellText(2, i + 3, 4), expected[i]) << i;
  // 10.5 + 3 + 12.05 + 0.3 = 25.85. Five patches fill rows 3 to 7, so the total is in row 8.
  EXPECT_EQ(doc.CellText(2, 8, 4), QStringLiteral("25.85亩"));
}

TEST_F(ContractDoc, TheHouseholdFormsFixedFieldsGoToTheirLinesAndTheSignatureTable) {
  // 使用起期 and 其它事项2 are left out on purpose of the checks below, which show what an unset column
  // leaves in the text.
  ASSERT_TRUE(ContractFixture::AddContract(
      QStringLiteral("F"), QStringLiteral("HF"), QStringLiteral("巴特尔"), QStringLiteral("152"), kFamily,
      {QStringLiteral("5")},
      {{QStringLiteral("合同字号"), QStringLiteral("7")},
       {QStringLiteral("发包方"), QStringLiteral("东风嘎查委员会")},
       {QStringLiteral("发包方法定代表人"), QStringLiteral("其木格")},
       {QStringLiteral("承包方"), QStringLiteral("巴特尔")},
       {QStringLiteral("使用止期"), QStringLiteral("2070-12-31")},
       {QStringLiteral("违约金额"), QStringLiteral("1234.56")},
       {QStringLiteral("其它事项1"), QStringLiteral("禁止放牧")},
       {QStringLiteral("其它事项3"), QStringLiteral("按时补植")}}));
  office::Document doc;
  WriteAndOpen(QStringLiteral("F"), kFamily, doc);
  const QString year = QString::number(QDate::currentDate().year());
  EXPECT_EQ(LineStarting(doc, QStringLiteral("东风嘎查")), QStringLiteral("东风嘎查 林地家包字(") + year + QStringLiteral(") 7 号"));
  EXPECT_EQ(LineStarting(doc, QStringLiteral("发包方(甲方): ")),
            QStringLiteral("发包方(甲方): 东风嘎查委员会    法定代表人:其木格"));
  EXPECT_EQ(LineStarting(doc, QStringLiteral("承包方(乙方): ")), QStringLiteral("承包方(乙方): 巴特尔"));
  // An empty start date gives ten blanks.
  EXPECT_EQ(LineStarting(doc, QStringLiteral("承包期限")),
            QStringLiteral("承包期限:从 ") + QString(10, u' ') + QStringLiteral(" 起至 2070-12-31 止。"));
  // The penalty is rounded to whole yuan: 1234.56 becomes 1235.
  EXPECT_EQ(LineStarting(doc, QStringLiteral("五、")), QStringLiteral("五、违约责任:违约金1235元，由违约方支付给守约方。"));
  EXPECT_EQ(LineStarting(doc, QStringLiteral("1.")), QStringLiteral("1.禁止放牧"));
  // An unset item keeps its numbered line with nothing after it, so item 3 does not move up.
  EXPECT_EQ(LineStarting(doc, QStringLiteral("2.")), QStringLiteral("2."));
  EXPECT_EQ(LineStarting(doc, QStringLiteral("3.")), QStringLiteral("3.按时补植"));
  EXPECT_EQ(doc.CellText(1, 2, 1), QStringLiteral("其木格"));
  EXPECT_EQ(doc.CellText(1, 2, 2), QStringLiteral("巴特尔"));
  // Without 使用起期 both signing dates fall back to the current day.
  EXPECT_EQ(doc.CellText(1, 4, 1), Today());
  EXPECT_EQ(doc.CellText(1, 4, 2), Today());
}

TEST_F(ContractDoc, TheOtherFormMarksItsWayOfPaymentAndAlwaysWritesPriceAndTotal) {
  struct Case {
    QString payment;
    QString line75, line78, line79, line80;
  };
  const QString blanks6(6, u' ');
  // All three cases store the same date, goods and quantity, and differ in 支付方式 alone. Cash puts
  // the date on the first line; goods puts name, quantity and date on the second and third; an
  // empty way fills none of them and names no number. Price and total appear in each case.
  const Case cases[] = {
      {QStringLiteral("现金支付"), QStringLiteral("承包价格(元/亩): 120，承包总额(元): 2400，承包费支付方式: 1 种。"),
       QStringLiteral("1.现金支付，支付时间:2024-03-01"), QStringLiteral("2.实物支付，支付实物名称:数量:。"),
       QStringLiteral("支付时间:前付清。")},
      {QStringLiteral("实物支付"), QStringLiteral("承包价格(元/亩): 120，承包总额(元): 2400，承包费支付方式: 2 种。"),
       QStringLiteral("1.现金支付，支付时间:"), QStringLiteral("2.实物支付，支付实物名称:羊数量:12.5。"),
       QStringLiteral("支付时间:2024-03-01前付清。")},
      {QString(), QStringLiteral("承包价格(元/亩): 120，承包总额(元): 2400，承包费支付方式:种。"),
       QStringLiteral("1.现金支付，支付时间:"), QStringLiteral("2.实物支付，支付实物名称:数量:。"),
       QStringLiteral("支付时间:前付清。")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payment.toStdString());
    // The contract and household ids both use the raised counter, giving O1 with HO1 up to O3 with
    // HO3.
    const QString id = QStringLiteral("O%1").arg(++n);
    ASSERT_TRUE(ContractFixture::AddContract(id, QStringLiteral("HO%1").arg(n), QStringLiteral("乌云"),
                                             QStringLiteral("153"), kOther, {QStringLiteral("20")},
                                             {{QStringLiteral("支付方式"), c.payment},
                                              {QStringLiteral("承包价格"), QStringLiteral("120")},
                                              {QStringLiteral("承包总额"), QStringLiteral("2400")},
                                              {QStringLiteral("支付时间"), QStringLiteral("2024-03-01")},
                                              {QStringLiteral("实物名称"), QStringLiteral("羊")},
                                              {QStringLiteral("实物数量"), QStringLiteral("12.50")}}));
    office::Document doc;
    WriteAndOpen(id, kOther, doc);
    EXPECT_EQ(LineStarting(doc, QStringLiteral("承包价格")), c.line75);
    EXPECT_EQ(LineStarting(doc, QStringLiteral("1.现金")), c.line78);
    EXPECT_EQ(LineStarting(doc, QStringLiteral("2.实物")), c.line79);
    EXPECT_EQ(LineStarting(doc, QStringLiteral("支付时间")), c.line80);
    // An empty penalty gives six blanks, on the other form's first page.
    EXPECT_EQ(LineStarting(doc, QStringLiteral("一、违约")),
              QStringLiteral("一、违约责任:违约金") + blanks6 + QStringLiteral("元，由违约方支付给守约方。"));
    EXPECT_EQ(doc.CellText(2, 3, 4), QStringLiteral("20亩"));
  }
}

TEST_F(ContractDoc, AContractWithoutItsRowOrWithoutSurveyedPatchesGivesNoDocument) {
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("N"), QStringLiteral("HN"), QStringLiteral("乌云"),
                                           QStringLiteral("153"), kFamily, {QStringLiteral("1")}));
  // N-1 is the id the fixture builds for the first patch of contract N. Contract and patch rows
  // remain; the survey row alone is gone.
  ASSERT_TRUE(ContractFixture::Exec(QStringLiteral("delete from 调查 where 图斑编号='N-1'")));
  // The second id has no row in 合同 at all. Both writers are called directly, and neither may leave
  // a file behind.
  for (const QString& id : {QStringLiteral("N"), QStringLiteral("无此合同")}) {
    const QString path = Target(id + QStringLiteral(".docx"));
    EXPECT_EQ(mFunction::WriteHouseholdContractDoc(id, path).kind, ContractDocResult::NothingToWrite);
    EXPECT_EQ(mFunction::WriteOtherContractDoc(id, path).kind, ContractDocResult::NothingToWrite);
    EXPECT_FALSE(QFileInfo::exists(path));
  }
  EXPECT_EQ(mFunction::WriteContractDoc(QStringLiteral("N"), QStringLiteral("其它"), Target(QStringLiteral("x.docx"))).kind,
            ContractDocResult::NothingToWrite);
}

TEST_F(ContractDoc, AnExistingDocumentIsReplacedAndAnUnwritableTargetIsAFailure) {
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("R"), QStringLiteral("HR"), QStringLiteral("乌云"),
                                           QStringLiteral("153"), kFamily, {QStringLiteral("4")}));
  const QString path = Target(QStringLiteral("R.docx"));
  {
    // The inner block closes the file before the writer runs, since Windows can refuse to replace
    // a file that is still open.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  office::Document doc;
  WriteAndOpen(QStringLiteral("R"), kFamily, doc);
  EXPECT_EQ(doc.CellText(2, 3, 4), QStringLiteral("4亩"));
  // A folder that does not exist, and a folder standing where the document goes.
  QDir(mOut.path()).mkdir(QStringLiteral("busy.docx"));
  for (const QString& target : {Target(QStringLiteral("无此文件夹/R.docx")), Target(QStringLiteral("busy.docx"))}) {
    const ContractDocResult r = mFunction::WriteHouseholdContractDoc(QStringLiteral("R"), target);
    EXPECT_EQ(r.kind, ContractDocResult::Failed);
    EXPECT_FALSE(r.error.isEmpty());
  }
  // The failed write must leave the folder in place, not clear it away to make room.
  EXPECT_TRUE(QFileInfo(Target(QStringLiteral("busy.docx"))).isDir());
}

TEST_F(ContractDoc, WithoutATargetEachCallWritesANewWorkingCopyAndHandsItToTheUser) {
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("W"), QStringLiteral("HW"), QStringLiteral("乌云"),
                                           QStringLiteral("153"), kFamily, {QStringLiteral("4")}));
  QStringList opened;
  // Stands in for the desktop: it records the path and returns true, which the writer reports as
  // opened.
  const win::ShellHandler before = win::SetShellHandler([&opened](const QUrl& url) {
    opened << url.toLocalFile();
    return true;
  });
  const ContractDocResult first = mFunction::WriteHouseholdContractDoc(QStringLiteral("W"), QString());
  const ContractDocResult second = mFunction::WriteHouseholdContractDoc(QStringLiteral("W"), QString());
  // Restored before the first ASSERT, because an early return would leave a handler that refers to
  // the local list.
  win::SetShellHandler(before);
  ASSERT_EQ(first.kind, ContractDocResult::Written);
  ASSERT_EQ(second.kind, ContractDocResult::Written);
  // Named by the household, the contract number (none here) and the form;
  // the second does not replace the first.
  const QString documents = vb::App::Path() + QStringLiteral("/文档/");
  EXPECT_EQ(first.path, documents + QStringLiteral("乌云_家庭承包合同.docx"));
  EXPECT_EQ(second.path, documents + QStringLiteral("乌云_家庭承包合同(1).docx"));
  EXPECT_TRUE(first.opened);
  EXPECT_EQ(opened, (QStringList{first.path, second.path}));
  // These copies lie in the application's folder, not in the temporary one. Left there, they would
  // shift the numbering of the names on the next run.
  QFile::remove(first.path);
  QFile::remove(second.path);
}

// 打印 of the contract list with no application for the document: it is
// written under its own name and the user is told where.
TEST_F(ContractDoc, WhenNoApplicationOpensTheContractTheMessageNamesItsPath) {
  // The holder's name contains a slash and a colon, which can't stand in a Windows file name; each
  // becomes an underscore in the expected path.
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("M"), QStringLiteral("HM"), QStringLiteral("巴/特:尔"),
                                           QStringLiteral("152"), kOther, {QStringLiteral("4")},
                                           {{QStringLiteral("合同字号"), QStringLiteral("12")}}));
  const QString path = vb::App::Path() + QStringLiteral("/文档/巴_特_尔_12_其它承包合同.docx");
  // A copy left from before would make the writer choose a numbered name, and the expected path
  // would not match.
  QFile::remove(path);
  const win::ShellHandler before = win::SetShellHandler([](const QUrl&) { return false; });
  // The expected message is set up before the call that shows it, with the path in the platform's
  // own separators.
  mQuiet.Msg(vb::vbOK, QStringLiteral("文档已保存为：\n") + QDir::toNativeSeparators(path) +
                           QStringLiteral("\n没有能打开它的应用程序，请用Word或WPS打开它。"));
  mFunction::ShowContractDoc(QStringLiteral("M"), kOther);
  win::SetShellHandler(before);
  office::Document doc;
  ASSERT_TRUE(doc.Open(path));
  EXPECT_EQ(doc.CellText(2, 3, 4), QStringLiteral("4亩"));
  QFile::remove(path);
}

// Both parties signed on the day the contract took effect (使用起期), not on
// the day it is printed; the patch table takes 四至 from the survey row and
// 树种组成 from the patch row.
TEST_F(ContractDoc, SigningDatesAreTheContractsStartAndThePatchRowsGiveBoundariesAndSpecies) {
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("S"), QStringLiteral("HS"), QStringLiteral("乌云"),
                                           QStringLiteral("153"), kFamily, {QStringLiteral("3")},
                                           {{QStringLiteral("使用起期"), QStringLiteral("2019-04-05")},
                                            {QStringLiteral("使用止期"), QStringLiteral("2089-04-04")}}));
  // Bound as a parameter, so the line break inside the text needs no SQL quoting. It replaces the
  // 东至路1 that the fixture stored.
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("update 调查 set 四至=? where 图斑编号='S-1'"),
                                  QVariantList{QStringLiteral("东至:0512.5,40.0\r\n西至:0500,40")}, false));
  ASSERT_TRUE(ContractFixture::Exec(QStringLiteral("update 图斑 set 树种组成='7杨3柳' where 编号='S-1'")));
  office::Document doc;
  WriteAndOpen(QStringLiteral("S"), kFamily, doc);
  EXPECT_EQ(doc.CellText(1, 4, 1), QStringLiteral("2019年04月05日"));
  EXPECT_EQ(doc.CellText(1, 4, 2), QStringLiteral("2019年04月05日"));
  EXPECT_EQ(LineStarting(doc, QStringLiteral("承包期限")), QStringLiteral("承包期限:从 2019-04-05 起至 2089-04-04 止。"));
  // The stored CR LF reads back from the cell as a single line feed.
  EXPECT_EQ(doc.CellText(2, 3, 5), QStringLiteral("东至:0512.5,40.0\n西至:0500,40"));
  EXPECT_EQ(doc.CellText(2, 3, 6), QStringLiteral("7杨3柳"));
}

}  // namespace
