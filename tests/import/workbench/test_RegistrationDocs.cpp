// Reading registration documents: the text routines, lines and cells of a
// document, the refusal of macro-bearing and broken files, and the contract
// pass that fills 合同字表.

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "import/workbench/RegistrationDocs.h"
#include "import/workbench/Workbench.h"
#include "import/workbench/WorkbenchPasses.h"
#include "platform/office/Package.h"
#include "tests/import/workbench/FixtureFolder.h"
#include "tests/support/ScriptedResponder.h"

using namespace workbench;
using workbench_fixture::FixtureFolder;
using testing_support::ScriptedResponder;

namespace {

// The character that closes a table cell in raw cell text. It comes after the cell's last "\r", so
// expected raw texts are built as text, "\r", then this.
const QString kCell = QString(QChar(7));

// An empty `start` means from the first character and an empty `end` means to the end of the text.
// An empty `expected` stands for a label that was not found.
struct TextCase {
  const char* what;
  QString text, start, end, expected;
};

// The colon is judged before the spaces are dropped. "：张 三" loses its first character and then its
// space, giving "张三", while " ：张三" starts with a space, so only that space goes and the colon
// stays. Stripping the spaces first would turn both into the same kind of text and break the
// second case.
TEST(WorkbenchText, CleanTextDropsMarksSpacesAndReturnsOnly) {
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("：张 三"), QStringLiteral("张三")},             // the opening colon goes
      {QStringLiteral(" ：张三"), QStringLiteral("：张三")},            // a space before it: it stays
      {QStringLiteral("甲：乙"), QStringLiteral("甲：乙")},             // only the first character
      {QStringLiteral("12.5\r") + kCell, QStringLiteral("12.5")},       // cell marks
      {QStringLiteral("a\tb\nc　d"), QStringLiteral("a\tb\nc　d")},     // tab, line feed, full-width space stay
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CleanText(text), expected) << text.toStdString();
}

TEST(WorkbenchText, TextBetweenLabels) {
  // The space before 法定代表人 and the closing "\r" lie inside the stretches cut out below, yet the
  // expected values have neither: what is found between the labels must come back cleaned.
  const QString party = QStringLiteral("发包方（甲方）：红旗村 法定代表人：李四\r");
  // In "纵A横1纵2" the label 纵 also stands at the very front, before the start label 横. The search
  // for the end has to begin after 横, where it meets the second 纵 and leaves "1"; a search from
  // the front would find an end that lies before the start.
  const std::vector<TextCase> cases = {
      {"value between two labels", party, QStringLiteral("发包方（甲方）："), QStringLiteral("法定代表人："),
       QStringLiteral("红旗村")},
      {"to the line end", party, QStringLiteral("法定代表人："), QString(), QStringLiteral("李四")},
      {"from the first character", QStringLiteral("大营镇红旗集体经济组织"), QString(), QStringLiteral("镇"),
       QStringLiteral("大营")},
      {"start label missing", party, QStringLiteral("承包方（乙方）："), QString(), QString()},
      {"end label missing", party, QStringLiteral("发包方（甲方）："), QStringLiteral("身份证"), QString()},
      {"end looked for after the start", QStringLiteral("纵A横1纵2"), QStringLiteral("横"), QStringLiteral("纵"),
       QStringLiteral("1")},
      {"half-width colon is another label", QStringLiteral("森林或林木所有权权利人：王五"),
       QStringLiteral("森林或林木所有权权利人:"), QString(), QString()},
      {"carriage return as end label", QStringLiteral("东至：河\r南至：路\r") + kCell, QStringLiteral("南至："),
       QStringLiteral("\r"), QStringLiteral("路")},
  };
  for (const TextCase& c : cases) EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.expected) << c.what;
}

TEST(WorkbenchDocument, LinesAreParagraphsAndBreaksAndCellsCarryTheirMarks) {
  FixtureFolder work;
  const QString path = work.Document(QStringLiteral("卡.docx"),
                                     {QStringLiteral("第一行"), QStringLiteral("上半\v下半"), QStringLiteral("末行")},
                                     {{QStringLiteral("a"), QStringLiteral("东至：河\v南至：路")}});
  RegistrationDocument doc;
  // The second Open is evaluated only when the check fails, to fetch the reason for the message.
  ASSERT_TRUE(doc.Open(path)) << doc.Open(path).text.toStdString();
  EXPECT_EQ(doc.LineText(1), QStringLiteral("第一行\r"));
  EXPECT_EQ(doc.LineText(2), QStringLiteral("上半"));
  EXPECT_EQ(doc.LineText(3), QStringLiteral("下半\r"));
  EXPECT_EQ(doc.LineText(4), QStringLiteral("末行\r"));
  // The table's cells follow in the story; past the end is the last line.
  EXPECT_EQ(doc.LastLineText(), doc.LineText(doc.LineCount()));
  EXPECT_EQ(doc.LineText(999), doc.LastLineText());
  // Table, row and column all count from 1. Inside a cell a line break reads as "\r", just like a
  // paragraph end, and this is what lets "\r" serve as the end label in the next check.
  EXPECT_EQ(doc.TableCellRaw(1, 1, 2), QStringLiteral("东至：河\r南至：路\r") + kCell);
  EXPECT_EQ(TextBetween(doc.TableCellRaw(1, 1, 2), QStringLiteral("东至："), QStringLiteral("\r")),
            QStringLiteral("河"));
  EXPECT_EQ(doc.TableCellText(1, 1, 1), QStringLiteral("a"));
  EXPECT_EQ(doc.TableCellText(1, 2, 1), QString());  // beyond the rows
  EXPECT_EQ(doc.TableCellText(1, 1, 5), QString());  // beyond the columns
  EXPECT_EQ(doc.TableCellText(2, 1, 1), QString());  // no such table
}

TEST(WorkbenchDocument, MacroBearingBrokenAndUnconvertibleFilesAreRefusedWithTheirReason) {
  FixtureFolder work;
  const QString plain = work.Document(QStringLiteral("合同.docx"), {QStringLiteral("林地家庭承包合同")});
  // A .docx that carries a macro project.
  const QString withVba = work.root + QStringLiteral("/宏.docx");
  {
    // The part is added under a plain .docx name, so this refusal has to come from what the
    // package holds.
    office::Package pk;
    ASSERT_TRUE(pk.Read(plain));
    pk.SetPart("word/vbaProject.bin", QByteArray("macro", 5));
    ASSERT_TRUE(pk.Write(withVba));
  }
  const QString docm = work.root + QStringLiteral("/宏.docm");
  // The content is the plain document unchanged, so here the name alone must bring the refusal.
  ASSERT_TRUE(QFile::copy(plain, docm));
  const QString broken = work.root + QStringLiteral("/坏.docx");
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Starts with the signature of a zip archive, but nothing readable as one follows. The block
    // closes the file, so the bytes are on disk before it is opened for reading.
    f.write("PK\x03\x04 not really a document");
  }
  const QString legacy = work.root + QStringLiteral("/旧.doc");
  ASSERT_TRUE(QFile::copy(plain, legacy));
  // The converter is a setting shared by every RegistrationDocument, so it is kept here and put
  // back after the loop. The checks in between are EXPECT, which go on after a failure; an ASSERT
  // there would leave the function and let later tests run with a converter that does not exist.
  const QString converter = RegistrationDocument::Converter();
  RegistrationDocument::SetConverter(work.root + QStringLiteral("/no-such-office"));

  struct Case {
    QString path, reason;
  };
  for (const Case& c : std::vector<Case>{Case{withVba, QStringLiteral("宏")}, Case{docm, QStringLiteral("宏")},
                        Case{broken, QStringLiteral("坏.docx")}, Case{legacy, QStringLiteral("LibreOffice")},
                        Case{work.root + QStringLiteral("/无.docx"), QStringLiteral("不存在")}}) {
    RegistrationDocument doc;
    const office::Status s = doc.Open(c.path);
    EXPECT_FALSE(s.ok()) << c.path.toStdString();
    EXPECT_TRUE(s.text.contains(c.reason)) << s.text.toStdString();
    // A refused document must hold no lines, so a caller that reads on gets no leftover text.
    EXPECT_EQ(doc.LineCount(), 0);
  }
  RegistrationDocument::SetConverter(converter);
  RegistrationDocument doc;
  // The untouched source of the copies still opens, so the refusals came from what was changed in
  // each copy.
  EXPECT_TRUE(doc.Open(plain));
}

TEST(WorkbenchDocument, StoredPathsOfAnotherMachineAreFoundUnderTheWorkFolder) {
  FixtureFolder work;
  // The folders must exist first, as Document() only joins the name to the root and saves there.
  QDir().mkpath(work.root + QStringLiteral("/合同/一组"));
  const QString doc = work.Document(QStringLiteral("合同/一组/1.docx"), {QStringLiteral("x")});
  // The same file is reached from a foreign absolute path, whose leading D:\旧数据 has no counterpart
  // under the work folder, from a relative path with backslashes, and from its own full path,
  // which must come back unchanged.
  EXPECT_EQ(DocumentPath(QStringLiteral("D:\\旧数据\\合同\\一组\\1.docx"), work.root), doc);
  EXPECT_EQ(DocumentPath(QStringLiteral("合同\\一组\\1.docx"), work.root), doc);
  EXPECT_EQ(DocumentPath(doc, work.root), doc);
}

// ---- the contract pass ----------------------------------------------------------

std::vector<QStringList> PatchTable(int lines, int extraAfterGap = 0) {
  std::vector<QStringList> t{{QStringLiteral("序号"), QStringLiteral("小地名"), QStringLiteral("小班号"),
                              QStringLiteral("面积")},
                             {QString(), QString(), QStringLiteral("（亩）"), QString()}};
  for (int i = 1; i <= lines; ++i)
    t.push_back({QString::number(i), QStringLiteral("东 沟"), QStringLiteral("0%1").arg(i), QStringLiteral("%1.5").arg(i)});
  // The gap row has an empty third cell, which ends the reading. The rows after it carry 99, a
  // number that would show up in 合同字表 if the pass read past the gap.
  if (extraAfterGap) {
    t.push_back({QString(), QStringLiteral("空行"), QString(), QString()});
    for (int i = 0; i < extraAfterGap; ++i)
      t.push_back({QString(), QStringLiteral("不读"), QStringLiteral("99"), QStringLiteral("1")});
  }
  return t;
}

class ContractPass : public ::testing::Test {
 protected:
  void SetUp() override {
    work.Sql(QStringLiteral("create table [合同] ([ID] LONG, [路径] TEXT(255))"));
    // The check on 面积 gives the tests a row that the database itself refuses: "1.5" fits, while a
    // text of 8 or more characters does not.
    work.Sql(QStringLiteral("create table [合同字表] ([合同编号] LONG, [小地名] TEXT(50), [小班号] TEXT(50), "
                            "[面积] TEXT(20) check (length([面积]) < 8))"));
  }
  void Contract(int id, const QString& path) {
    work.Sql(QStringLiteral("insert into [合同] ([ID],[路径]) values (?,?)"), {id, path});
  }
  // The four opening lines of a document. Only the title varies between the tests, so a different
  // outcome for the same table is due to the title.
  static QStringList Head(const QString& title) {
    return {title, QStringLiteral("[2008]第12号"), QStringLiteral("发包方（甲方）：红旗村 法定代表人：李四"),
            QStringLiteral("承包方（乙方）：张三")};
  }
  FixtureFolder work;
};

TEST_F(ContractPass, FillsTheTableFromEachContractAndGoesOnPastRefusedDocuments) {
  // Rows 3–7 hold lines, row 8 has an empty third cell, later rows are not read.
  const QString family = work.Document(QStringLiteral("1.docx"), Head(QStringLiteral("林地家庭承包合同")), PatchTable(5, 2));
  // The other kind of contract is read alike; a quote stays in the value.
  std::vector<QStringList> other = PatchTable(1);
  other.back()[1] = QStringLiteral("王家'沟");
  const QString others = work.Document(QStringLiteral("2.docx"), Head(QStringLiteral("林地其他方式承包合同")), other);
  // Has three good lines in its table, so the absence of rows for contract 13 shows that the title
  // kept it out.
  const QString notContract = work.Document(QStringLiteral("3.docx"), Head(QStringLiteral("林权登记申请表")), PatchTable(3));
  const QString twoRows = work.Document(QStringLiteral("4.docx"), Head(QStringLiteral("林地家庭承包合同")), PatchTable(0));
  const QString broken = work.root + QStringLiteral("/5.docx");
  // Leaves an empty file; the temporary QFile closes it at the end of the statement.
  QFile(broken).open(QIODevice::WriteOnly);
  Contract(10, QDir::toNativeSeparators(family));
  // Entered before contract 12, so the row expected for 12 proves that the pass goes on after a
  // refusal.
  Contract(11, broken);
  Contract(12, others);
  Contract(13, notContract);
  Contract(14, twoRows);
  // A contract that carries a macro project is refused like a broken one.
  const QString withVba = work.root + QStringLiteral("/6.docx");
  {
    office::Package pk;
    // Made from the first contract, whose five lines are readable; rows with the number 15 would
    // mean the macro project went unnoticed.
    ASSERT_TRUE(pk.Read(family));
    pk.SetPart("word/vbaProject.bin", QByteArray("macro", 5));
    ASSERT_TRUE(pk.Write(withVba));
  }
  Contract(15, withVba);
  QFile source(family);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  // Content and modification time are taken before the run, to be compared after it.
  const QByteArray bytes = source.readAll();
  source.close();
  const QDateTime modified = QFileInfo(family).lastModified();

  int counter = 0;
  WorkbenchRun run = work.Run(&counter);
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);  // the refused document, listed at the end
  ASSERT_TRUE(Command1(run)) << run.failure.toStdString();
  const QString listed = boxes.PromptTexts().join("");
  EXPECT_TRUE(listed.contains(QStringLiteral("5.docx")) && listed.contains(QStringLiteral("6.docx"))) << listed.toStdString();

  // Ordering by rowid shows the rows as they were inserted: contract by contract, and within each
  // by table line.
  EXPECT_EQ(work.Rows(QStringLiteral("select * from [合同字表] order by rowid")),
            QStringList({QStringLiteral("10|东沟|01|1.5"), QStringLiteral("10|东沟|02|2.5"),
                         QStringLiteral("10|东沟|03|3.5"), QStringLiteral("10|东沟|04|4.5"),
                         QStringLiteral("10|东沟|05|5.5"), QStringLiteral("12|王家'沟|01|1.5")}));
  // Five lines of contract 10 and one of contract 12; the refused, the wrongly titled and the
  // lineless contracts add nothing.
  EXPECT_EQ(counter, 6);
  // The pass worked on a connection of its own: the project's is untouched.
  EXPECT_TRUE(myDbProject().myConnectionString.isEmpty());
  // The source documents are read, never written.
  QFile again(family);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), bytes);
  EXPECT_EQ(QFileInfo(family).lastModified(), modified);
}

TEST_F(ContractPass, ARowTheDatabaseRefusesIsShownAndNotCounted) {
  std::vector<QStringList> table = PatchTable(3);
  table[3][3] = QStringLiteral("123456789.5");  // too long for the column's check
  Contract(20, work.Document(QStringLiteral("1.docx"), Head(QStringLiteral("林地家庭承包合同")), table));
  int counter = 0;
  WorkbenchRun run = work.Run(&counter);
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);  // the provider's error
  ASSERT_TRUE(Command1(run));
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
  EXPECT_EQ(work.Rows(QStringLiteral("select [小班号] from [合同字表] order by rowid")),
            QStringList({QStringLiteral("01"), QStringLiteral("03")}));
  EXPECT_EQ(counter, 2);
}

TEST_F(ContractPass, NoWorkbenchDatabaseStopsThePassWithItsReason) {
  WorkbenchRun run = work.Run();
  // This folder is never made, so there is no Database1.mdb in it to connect to.
  run.workFolder = work.root + QStringLiteral("/没有");
  EXPECT_FALSE(Command1(run));
  EXPECT_TRUE(run.failure.startsWith(QStringLiteral("数据库连接失败！"))) << run.failure.toStdString();
  // A database without the table 合同 says so too.
  FixtureFolder empty;
  // SetUp creates the tables only in `work`. This second folder has a database that opens but is
  // empty, so the pass gets beyond the connection and fails on the missing table.
  WorkbenchRun run2 = empty.Run();
  EXPECT_FALSE(Command1(run2));
  EXPECT_TRUE(run2.failure.contains(QStringLiteral("合同"))) << run2.failure.toStdString();
}

}  // namespace
