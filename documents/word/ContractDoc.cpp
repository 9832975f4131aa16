/*
 * Fills a Word template with one contract and its patches and saves it as a document. Writer does
 * one such run: Read loads the data, Run picks and opens the template, Fill writes the contract's
 * texts, FillPatches writes the patch tables, and Run saves and then quits Word or hands the
 * document over. The steps share mWord, whose current position is where text is typed, and
 * mFailure, which keeps the first error and bars the save. WriteContractDoc chooses the form, and
 * ShowContractDoc reports the outcome to the user.
 */
#include "documents/word/ContractDoc.h"

#include <QDate>
#include <QDir>
#include <vector>

#include "data/VBDbOper.h"
#include "documents/word/ContractTemplates.h"
#include "documents/word/VBWordOper.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

using ContractTemplates::Form;
using office::Status;
namespace Place = ContractTemplates::Place;

namespace mFunction {

namespace {

// The contract form's (line, character) places and the templates' names for
// them; a line of the paper form is a named place of our template.
std::vector<WordPlace> Places(Form form) {
  // Each line and character pair that Fill passes to AtLine has its entry here. A pair changed in
  // one place must be changed in the other too.
  std::vector<WordPlace> places = {
      {6, VBWordOper::LineEnd, Place::Other1}, {7, VBWordOper::LineEnd, Place::Other2},
      {8, VBWordOper::LineEnd, Place::Other3}, {37, 0, Place::NumberLine},
      {39, 0, Place::IssuerLine},               {40, 0, Place::HolderLine},
      {54, 0, Place::TermLine}};
  if (form == Form::Household) {
    // The penalty stands at a different spot in each form, (74, 10) here and (3, 10) in the other,
    // but under the same place name.
    places.push_back({74, 10, Place::Penalty});
  } else {
    places.insert(places.end(), {{3, 10, Place::Penalty},
                                 {75, 10, Place::Price},
                                 {75, 19, Place::Total},
                                 {75, 28, Place::PaymentMark},
                                 {78, VBWordOper::LineEnd, Place::CashTime},
                                 {79, 14, Place::GoodsName},
                                 {79, 17, Place::GoodsQuantity},
                                 {80, 5, Place::GoodsTime}});
  }
  return places;
}

// The parts of the text forms, never with blanks at the sides.
QString Plain(const ado::Recordset& rs, const QString& field) { return myVBNormal().FieldValue(rs.Fields(field)); }
QString Text(const ado::Recordset& rs, const QString& field, int width) {
  return myVBNormal().ExportFieldValueString(rs.Fields(field), width, 0);
}
QString Date(const ado::Recordset& rs, const QString& field) {
  return myVBNormal().ExportFieldValueDate(rs.Fields(field), true, 0);
}
QString Amount(const ado::Recordset& rs, const QString& field, int width) {
  return myVBNormal().ExportFieldValueNum(rs.Fields(field), width, 0, 0);
}
QString Quantity(const ado::Recordset& rs, const QString& field, int width) {
  return myVBNormal().ExportFieldValueNum(rs.Fields(field), width, 0, 2);
}

// The day both parties signed: the contract's 使用起期, else today.
QDate SigningDate(const ado::Recordset& contract) {
  // The false asks for the date in the form that the next line parses. An empty or unreadable date
  // fails to parse and so leads to today's date.
  const QString start = myVBNormal().ExportFieldValueDate(contract.Fields(QStringLiteral("使用起期")), false, 0);
  const QDate date = QDate::fromString(start, QStringLiteral("yyyy-MM-dd"));
  return date.isValid() ? date : QDate::currentDate();
}

// One writing of a contract: the first failure ends it and is kept.
class Writer {
 public:
  // The places are set before a document is opened. Nothing resets mFailure or mResult, so a
  // Writer serves a single run.
  explicit Writer(Form form) : mForm(form) { mWord.SetPlaces(Places(form)); }

  ContractDocResult Run(const QString& contractId, const QString& targetPath);

 private:
  // The contract and its patches; false when there is nothing to write or
  // a query failed (mResult says which).
  bool Read(const QString& contractId);
  void Fill();
  void FillPatches();
  // Typed in the template's formatting, or underlined in the field font.
  void Type(const QString& text) { Keep(mWord.AddText(text)); }
  void TypeField(const QString& text) { Keep(mWord.AddText(text, true, QStringLiteral("仿宋_GB2312"), 15, 0, 1, 0)); }
  void AtLine(int line, int character) {
    mWord.GotoLine(line);
    if (character == VBWordOper::LineEnd)
      Keep(mWord.MoveToCurrentLineEnd());
    else if (character > 0)
      Keep(mWord.MoveRight(character));
  }
  // Rows and columns are passed on as the callers count them, from 1. Selecting the cell makes it
  // the target of the typing that follows.
  void Cell(int table, int row, int column, const QString& text) {
    Keep(mWord.SelectTableUnit(table, row, column));
    Type(text);
  }
  // Later failures are dropped, since they are often just the result of the first. The steps after
  // a failure inside Fill and FillPatches still run; Run checks mFailure before it saves.
  void Keep(const Status& s) {
    if (!s && mFailure.ok()) mFailure = s;
  }

  Form mForm;
  VBWordOper mWord;
  ado::Recordset mContract, mPatches;
  ContractDocResult mResult;
  Status mFailure;
};

bool Writer::Read(const QString& contractId) {
  QString fields = QStringLiteral(
      "嘎查村,合同字号,发包方,发包方法定代表人,承包方,使用起期,使用止期,违约金额,其它事项1,其它事项2,其它事项3,"
      "单位或个人");
  // These columns are fetched for this form alone, so Fill must not read them for a household
  // contract.
  if (mForm == Form::Other) fields += QStringLiteral(",承包价格,承包总额,支付方式,支付时间,实物名称,实物数量");
  if (!myDbProject().Query(QStringLiteral("select distinct %1 from 视图_合同 where 编号=?").arg(fields),
                           QVariantList{contractId}, mContract, true)) {
    mResult = {ContractDocResult::Failed, QString(), QStringLiteral("读取合同失败")};
    return false;
  }
  // An unknown contract leaves mResult at its default, which is how Run's caller tells nothing to
  // write from a failed query.
  if (mContract.Eof()) return false;
  // In the order of the household's patch numbers, so that a document
  // written again lists its patches as before.
  if (!myDbProject().Query(QStringLiteral("select 图斑.小地名,图斑.小班号,图斑.面积,调查.四至,图斑.树种组成 "
                                          "from 调查,林户图斑,图斑 where 林户图斑.图斑编号=图斑.编号 "
                                          "and 调查.图斑编号=林户图斑.图斑编号 and 林户图斑.合同编号=? "
                                          "order by 林户图斑.图斑号"),
                           QVariantList{contractId}, mPatches, true)) {
    mResult = {ContractDocResult::Failed, QString(), QStringLiteral("读取合同的小班失败")};
    return false;
  }
  // A contract without patches also counts as nothing to write. FillPatches can therefore rely on
  // at least one row.
  return !mPatches.Eof();
}

void Writer::Fill() {
  const ado::Recordset& c = mContract;
  const QDate today = QDate::currentDate();
  // A start date of 2008-05-01 is written as 2008年05月01日, in both signature cells of table 1.
  const QString signing = SigningDate(c).toString(QStringLiteral("yyyy年MM月dd日"));
  if (mForm == Form::Other) {
    AtLine(3, 10);
    TypeField(Amount(c, QStringLiteral("违约金额"), 6));
  }
  AtLine(6, VBWordOper::LineEnd);
  Type(Plain(c, QStringLiteral("其它事项1")));
  AtLine(7, VBWordOper::LineEnd);
  Type(Plain(c, QStringLiteral("其它事项2")));
  AtLine(8, VBWordOper::LineEnd);
  Type(Plain(c, QStringLiteral("其它事项3")));
  Cell(1, 2, 1, Plain(c, QStringLiteral("发包方法定代表人")));
  Cell(1, 2, 2, Plain(c, QStringLiteral("承包方")));
  Cell(1, 4, 1, signing);
  Cell(1, 4, 2, signing);
  // The whole line is put together as one text, labels included, so the template needs just the
  // place and no wording there. The year in brackets is that of the day of writing, not of the
  // signing date.
  AtLine(37, 0);
  Type(Text(c, QStringLiteral("嘎查村"), 14) + QStringLiteral(" 林地家包字(") + QString::number(today.year()) +
       QStringLiteral(") ") + Text(c, QStringLiteral("合同字号"), 3) + QStringLiteral(" 号"));
  AtLine(39, 0);
  Type(QStringLiteral("发包方(甲方): ") + Text(c, QStringLiteral("发包方"), 14) + QStringLiteral("    法定代表人:") +
       Text(c, QStringLiteral("发包方法定代表人"), 14));
  AtLine(40, 0);
  Type(QStringLiteral("承包方(乙方): ") + Text(c, QStringLiteral("承包方"), 14));
  AtLine(54, 0);
  Type(QStringLiteral("承包期限:从 ") + Date(c, QStringLiteral("使用起期")) + QStringLiteral(" 起至 ") +
       Date(c, QStringLiteral("使用止期")) + QStringLiteral(" 止。"));
  // The household form ends here: what follows uses payment columns that Read did not fetch and
  // places that Places did not register for it.
  if (mForm == Form::Household) {
    AtLine(74, 10);
    TypeField(Amount(c, QStringLiteral("违约金额"), 6));
    return;
  }
  // On a line with several fields the rightmost goes first.
  const QString payment = Plain(c, QStringLiteral("支付方式"));
  // The stored text must match exactly. With another payment method neither flag is set, and the
  // mark, the payment time and the goods fields stay as the template has them.
  const bool cash = payment == QStringLiteral("现金支付"), goods = payment == QStringLiteral("实物支付");
  if (cash || goods) {
    AtLine(75, 28);
    TypeField(cash ? QStringLiteral(" 1 ") : QStringLiteral(" 2 "));
  }
  AtLine(75, 19);
  TypeField(QStringLiteral(" ") + Amount(c, QStringLiteral("承包总额"), 6));
  AtLine(75, 10);
  TypeField(QStringLiteral(" ") + Amount(c, QStringLiteral("承包价格"), 6));
  if (cash) {
    AtLine(78, VBWordOper::LineEnd);
    TypeField(Date(c, QStringLiteral("支付时间")));
  }
  if (goods) {
    AtLine(79, 17);
    TypeField(Quantity(c, QStringLiteral("实物数量"), 4));
    AtLine(79, 14);
    TypeField(Text(c, QStringLiteral("实物名称"), 8));
    AtLine(80, 5);
    TypeField(Date(c, QStringLiteral("支付时间")));
  }
}

// Patches 1 to 7 in rows 3 to 9 of table 2, the eighth and later in rows
// appended to table 3; the total follows the last patch.
void Writer::FillPatches() {
  int k = 0;
  double total = 0;
  for (mPatches.MoveFirst(); !mPatches.Eof(); mPatches.MoveNext()) {
    ++k;
    int table = 2, row = k + 2;
    // From the eighth patch on, a row is added to table 3 before it is filled. Patch 8 goes to row
    // 3, patch 9 to row 4, and the added rows leave space for the total below them.
    if (k >= 8) {
      Keep(mWord.AddTableRow(3));
      table = 3;
      row = k - 5;
    }
    QString area = Quantity(mPatches, QStringLiteral("面积"), 0);
    // The unit is added just to an area that has text, so an empty area leaves an empty cell and
    // not a lone unit.
    if (!area.isEmpty()) area += QStringLiteral("亩");
    Cell(table, row, 1, QString::number(k));
    Cell(table, row, 2, Plain(mPatches, QStringLiteral("小地名")));
    Cell(table, row, 3, Plain(mPatches, QStringLiteral("小班号")));
    Cell(table, row, 4, area);
    Cell(table, row, 5, Plain(mPatches, QStringLiteral("四至")));
    Cell(table, row, 6, Plain(mPatches, QStringLiteral("树种组成")));
    // The sum uses the field's own value and not the text of the cell, which carries the unit and
    // may be shortened by its format. A value that is not a number adds nothing; 1.5 and 2.25 give
    // 3.75亩.
    const QString value = Plain(mPatches, QStringLiteral("面积"));
    if (vb::IsNumeric(value)) total += vb::CDbl(value);
  }
  // Three patches put the total in row 6 of table 2, six in row 9. A seventh patch takes row 9
  // itself, so the total moves to row 3 of table 3, which the template must already have; with
  // nine patches it stands in row 5.
  const int table = k <= 6 ? 2 : 3, row = k <= 6 ? k + 3 : k - 4;
  Cell(table, row, 1, QStringLiteral("合计"));
  Cell(table, row, 4, vb::Format(total, QStringLiteral("0.00")) + QStringLiteral("亩"));
}

ContractDocResult Writer::Run(const QString& contractId, const QString& targetPath) {
  if (!Read(contractId)) return mResult;
  // Must agree with FillPatches, which puts the total in table 3 from the seventh patch on. The
  // choice needs the patch count, so Read has to come before the template is opened.
  const bool continuation = mPatches.RecordCount() > 6;
  const QString templateName = ContractTemplates::FileName(mForm, continuation);
  // The form's name is the template's, without the mark of the short form.
  const QString path =
      targetPath.isEmpty()
          ? VBWordOper::UserDocumentPath({Plain(mContract, QStringLiteral("单位或个人")),
                                          Plain(mContract, QStringLiteral("合同字号")),
                                          myVBFile().NameToShort(templateName).remove(u'_')})
          : targetPath;
  const QString tpl = vb::App::Path() + QStringLiteral("/Model/Table/") + templateName;
  // The template is read, filled in memory and saved under the path in one
  // step: a document already there stays until the new one is complete.
  Keep(mWord.OpenDoc(tpl));
  // Filling is skipped when the template did not open, so the message shown to the user is the one
  // about the template.
  if (mFailure.ok()) {
    Keep(mWord.SetVisible(false));
    Fill();
    FillPatches();
  }
  if (mFailure.ok()) Keep(mWord.SaveAs(path));
  if (!mFailure.ok()) return {ContractDocResult::Failed, QString(), mFailure.text};
  // Stays true when a target path is given, because HandOver is then not called. HandOver gets it
  // by reference and can report that the saved document was not opened.
  bool opened = true;
  // Without a target path the document is meant for the user to see and is handed over; a batch
  // export names its path and just has Word closed.
  Keep(targetPath.isEmpty() ? mWord.HandOver(opened) : mWord.QuitWord());
  if (!mFailure.ok()) return {ContractDocResult::Failed, QString(), mFailure.text};
  return {ContractDocResult::Written, path, QString(), opened};
}

}  // namespace

ContractDocResult WriteHouseholdContractDoc(const QString& contractId, const QString& targetPath) {
  return Writer(Form::Household).Run(contractId, targetPath);
}

ContractDocResult WriteOtherContractDoc(const QString& contractId, const QString& targetPath) {
  return Writer(Form::Other).Run(contractId, targetPath);
}

// The form comes as the text stored with the contract. A text that matches neither form writes
// nothing and gives the default result, not a failure.
ContractDocResult WriteContractDoc(const QString& contractId, const QString& form, const QString& targetPath) {
  if (form == QStringLiteral("家庭承包形式")) return WriteHouseholdContractDoc(contractId, targetPath);
  if (form == QStringLiteral("其它承包形式")) return WriteOtherContractDoc(contractId, targetPath);
  return {};
}

// The empty path makes the writer build a name of its own and hand the document over. When it was
// saved but not opened, the user is told where it lies.
void ShowContractDoc(const QString& contractId, const QString& form) {
  const ContractDocResult r = WriteContractDoc(contractId, form, QString());
  if (r.kind == ContractDocResult::Failed)
    vb::MsgBox(r.error, vb::vbCritical, QStringLiteral("错误信息"));
  else if (r.kind == ContractDocResult::Written && !r.opened)
    VBWordOper::SayWhere(r.path);
}

}  // namespace mFunction
