/*
 * Reads registration records and statistics through parameterised SQL and writes them into named
 * sheets of an open workbook. For the registers, Of supplies the view, title and status filter
 * while LayoutOf supplies the sort order, the heading writer and the function turning a record
 * into cells. Rows pass through string lists grouped by village, so reading is finished before a
 * sheet is touched and a failed query leaves the workbook as it was. The statistics sheets take
 * the same path: a list of names and a hash of 30 figures per name are read first, then written
 * under fixed headings. Question marks in the SQL are bound by position, so a condition and its
 * parameter have to be added in the same order.
 */
#include "documents/registers/RegisterSheets.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <array>
#include <climits>

#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "documents/excel/VBExcelOper.h"
#include "documents/registers/NoticeTable.h"
#include "foundation/VBNormal.h"
#include "platform/vb/Conversion.h"

namespace RegisterSheets {

namespace {

// Excel's horizontal alignment codes.
constexpr int kLeft = 2, kCentred = 3;
// Excel's text format. As a number, an 18-digit 身份证号 would keep 15 significant digits and lose its
// tail.
const QString kText = QStringLiteral("@");

// Column comes before row here, as in MergeTable and SetLineStyle.
void Cell(VBExcelOper& x, int column, int row, const QString& text, int alignment, int size = 9) {
  x.AddText(column, row, text, size, alignment, -1, QString(), kText);
}

// The list is emptied before the query, so a failure leaves no names from an earlier call. The
// queries passed in have no "order by", so the names keep the order the database returns.
bool FirstColumn(const QString& sql, const QVariantList& params, QStringList* out) {
  out->clear();
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  for (; !rs.Eof(); rs.MoveNext()) out->append(myVBNormal().FieldValue(rs.Fields(0)));
  return true;
}

// The title (row 1) and the place line (row 2), each merged over the sheet's
// columns.
void TitleRows(VBExcelOper& x, const QString& title, const QString& place) {
  // Both texts go to column 1, the top left cell of the merged ranges. The callers merge rows 1
  // and 2 themselves, because the width differs per sheet.
  x.AddText(1, 1, title, 12, kCentred, -1, QString(), kText);
  Cell(x, 1, 2, place, kLeft);
}

QString PlaceLine(const QString& township, const QString& village) {
  return QStringLiteral("苏木镇:") + township + QStringLiteral("   嘎查村:") + village;
}

// One data row: column 1 the running number, centred; the others left.
void DataRow(VBExcelOper& x, int row, int number, const QStringList& cells, int firstColumn = 2) {
  // An empty cell is skipped but still uses up its column, because the target is firstColumn + i.
  // The 8 cells of IssuedRow fill columns 2 to 9, and columns 10 to 12 stay blank under their
  // headings.
  Cell(x, 1, row, QString::number(number), kCentred);
  for (int i = 0; i < cells.size(); ++i)
    if (!cells[i].isEmpty()) Cell(x, firstColumn + i, row, cells[i], kLeft);
}

// The fields of the current row by name. A register reads tens of thousands
// of rows: each name is looked up once, and each distinct date read once.
struct Fields {
  // A reference: this object must not outlive the recordset, and it reads whatever row MoveNext
  // has reached.
  ado::Recordset& rs;
  // Keyed by the address of the name, not by its text. Pass string literals: a buffer reused for
  // another name would find the old name's index. Two literals with equal text at different
  // addresses merely cost a second lookup. The indexes hold for this recordset alone, so make a
  // new Fields per query.
  mutable QHash<const char16_t*, int> columns;
  // From the stored text to the text DateText makes of it, as many rows share a date.
  mutable QHash<QString, QString> dates;
  QString operator()(const char16_t* name) const {
    auto it = columns.constFind(name);
    if (it == columns.cend()) it = columns.insert(name, rs.FieldIndex(QString::fromUtf16(name)));
    return myVBNormal().FieldValue(rs.Fields(*it));
  }
  // DateText of the field.
  QString Date(const char16_t* name) const {
    const QString value = (*this)(name);
    auto it = dates.constFind(value);
    if (it == dates.cend()) it = dates.insert(value, DateText(value));
    return *it;
  }
};

// ---- the three registers ----------------------------------------------------

constexpr int kIssuedColumns = 12, kAcceptedColumns = 9, kLedgerColumns = 28;

void IssuedHeadings(VBExcelOper& x, const QString& township, const QString& village) {
  x.MergeTable(1, 1, kIssuedColumns, 1);
  x.MergeTable(1, 2, kIssuedColumns, 2);
  TitleRows(x, QStringLiteral("林权证发放登记表"), PlaceLine(township, village));
  static const QStringList heads{"序号",       "林权证号",         "单位或个人",       "身份证号",
                                 "林地所有权", "林地使用权",       "森林或林木所有权", "森林或林木使用权",
                                 "发证日期",   "领证日期",         "领证人签字",       "备注"};
  // heads needs exactly kIssuedColumns entries; heads[c - 1] is the caption of column c.
  for (int c = 1; c <= kIssuedColumns; ++c) Cell(x, c, 3, heads[c - 1], kCentred);
}

QStringList IssuedRow(const Fields& f) {
  // The order follows the headings from column 2 on; the running number in column 1 comes from
  // DataRow.
  return {f(u"林权证字号"), f(u"单位或个人"), f(u"身份证编号"), f(u"林地所有权"), f(u"林地使用权"),
          f(u"森林或林木所有权"), f(u"森林或林木使用权"), f.Date(u"发证日期")};
}

void AcceptedHeadings(VBExcelOper& x, const QString& township, const QString& village) {
  x.MergeTable(1, 1, kAcceptedColumns, 1);
  x.MergeTable(1, 2, kAcceptedColumns, 2);
  TitleRows(x, QStringLiteral("受理林权登记申请登记表"), PlaceLine(township, village));
  static const QStringList heads{"序号",     "单位或个人", "身份证号",   "登记类型", "登记权利",
                                 "主要材料", "受理日期",   "申请人签字", "备注"};
  for (int c = 1; c <= kAcceptedColumns; ++c) Cell(x, c, 3, heads[c - 1], kCentred);
}

QStringList AcceptedRow(const Fields& f) {
  // The empty string holds column 8 (申请人签字) open. Without it 备注 would move from column 9 to column
  // 8.
  return {f(u"单位或个人"), f(u"身份证编号"), f(u"登记类型"),
          RightsCell(f(u"林地所有权"), f(u"林地使用权"), f(u"森林或林木所有权"), f(u"森林或林木使用权")),
          f(u"主要材料"), f.Date(u"受理日期"), QString(), f(u"备注")};
}

void LedgerHeadings(VBExcelOper& x, const QString& township, const QString& village) {
  x.MergeTable(1, 1, kLedgerColumns, 1);
  x.MergeTable(1, 2, kLedgerColumns, 2);
  // Columns 1 to 23 and 28 have one caption over both heading rows. Columns 24 to 27 share 四至 in
  // row 3 and have the four sides below it in row 4.
  for (int c = 1; c <= 23; ++c) x.MergeTable(c, 3, c, 4);
  x.MergeTable(24, 3, 27, 3);
  x.MergeTable(28, 3, 28, 4);
  TitleRows(x, QStringLiteral("林权登记台帐表"), PlaceLine(township, village));
  static const QStringList heads{
      "序号",     "申请表编号", "林权证号", "发证日期",   "权属",     "单位或个人",     "身份证号",
      "通讯地址", "登记类型",   "林地所有权", "森林林木所有权", "林地使用权", "森林林木使用权", "座落",
      "小地名",   "小班",       "面积",     "林种",       "造林年度", "株数",           "主要树种",
      "林地使用期", "终止日期", "四至"};
  // The 24th caption, 四至, lands in the range merged over columns 24 to 27. Column 28 therefore
  // gets its caption separately.
  for (int c = 1; c <= 24; ++c) Cell(x, c, 3, heads[c - 1], kCentred);
  Cell(x, 28, 3, QStringLiteral("工程类别"), kCentred);
  static const QStringList sides{"东至", "南至", "西至", "北至"};
  for (int k = 0; k < 4; ++k) Cell(x, 24 + k, 4, sides[k], kCentred);
}

QStringList LedgerRow(const Fields& f) {
  const std::array<QString, 4> sides = NoticeTable::Boundaries(f(u"四至"));
  // 27 cells for columns 2 to 28. Both ownership rights come before both use rights here, unlike
  // in IssuedRow, because the ledger's headings are in that order. The four sides fill columns 24
  // to 27.
  return {f(u"申请编号"),     f(u"林权证字号"),      f.Date(u"发证日期"),      f(u"林木权属"),
          f(u"单位或个人"),   f(u"身份证编号"),      f(u"通讯地址"),           f(u"登记类型"),
          f(u"林地所有权"),   f(u"森林或林木所有权"), f(u"林地使用权"),         f(u"森林或林木使用权"),
          f(u"座落"),         f(u"小地名"),          f(u"小班号"),             NoticeTable::AreaText(f(u"面积")),
          f(u"一级林种"),     f(u"造林年度"),        f(u"株数"),               f(u"优势树种"),
          f(u"使用期"),       f.Date(u"使用止期"),   sides[0],                 sides[1],
          sides[2],           sides[3],              f(u"工程类别")};
}

// What the shared reading and writing code needs to know of a register. The functions behind
// headings and row must agree on the column order, since nothing checks one against the other.
struct Layout {
  int columns;
  int headRows;  // rows 3 .. 2 + headRows hold the headings
  // Appended straight to a finished condition, hence the leading space. ReadTownship adds one more
  // sort key after it, so it has to end where a comma can follow.
  QString order;
  void (*headings)(VBExcelOper&, const QString&, const QString&);
  QStringList (*row)(const Fields&);
};

// The layouts are built once and live to the end of the program, so callers may keep the
// reference.
const Layout& LayoutOf(Register r) {
  static const Layout issued{kIssuedColumns, 1, QStringLiteral(" order by 林权证字号, 单位或个人"), IssuedHeadings,
                             IssuedRow};
  static const Layout accepted{kAcceptedColumns, 1, QStringLiteral(" order by 单位或个人, 身份证编号"),
                               AcceptedHeadings, AcceptedRow};
  static const Layout ledger{kLedgerColumns, 2, QStringLiteral(" order by 林权证字号"), LedgerHeadings, LedgerRow};
  switch (r) {
    case Register::Issued: return issued;
    case Register::Accepted: return accepted;
    case Register::Ledger: break;
  }
  return ledger;
}

// ---- statistics -------------------------------------------------------------

constexpr int kStatColumns = 32;  // A to AF

// One block of three columns in the statistics: rows whose `field` equals `value` are counted
// under `caption`. Field and value are put into the SQL text as they are, so a value must not
// contain a quote.
struct Group {
  QString field, value, caption;
};
// The position decides the place, in the query and on the sheet alike. The first three groups
// stand under 按权属统计 (columns 6 to 14), the other six under 按地类统计 (columns 15 to 32). Adding or
// moving a group also means changing the merged ranges, kStatColumns and the figure count 30.
const std::array<Group, 9>& Groups() {
  static const std::array<Group, 9> groups{{
      {"林木权属", "国有", "国有"},
      {"林木权属", "集体", "集体"},
      {"林木权属", "个体", "个体"},
      {"林地种类", "有林地", "有林地"},
      {"林地种类", "灌木林地", "灌木林地"},
      {"林地种类", "宜林地", "宜林地"},
      {"林地种类", "未成林地", "未成林地"},
      {"林地种类", "疏林地", "疏林地"},
      {"林地种类", "苗圃地", "苗圃地"},
  }};
  return groups;
}

// Makes the statistics sheet current; its 32 columns print across one
// landscape page, the title whole on it.
bool StatisticSheet(VBExcelOper& x, const QString& sheetName) {
  office::Sheet* sheet = x.WorksheetActive(sheetName);
  if (!sheet) return false;
  sheet->SetPageSetup({true, 1});
  return true;
}

void StatisticHeadings(VBExcelOper& x, const QString& title, const QString& place, const QString& rowHeading) {
  // Each entry is left column, top row, right column, bottom row. {3, 3, 5, 4} is two rows high
  // because the total has no group caption below it, while {6, 3, 14, 3} leaves row 4 free for
  // three captions.
  for (const auto& [c1, r1, c2, r2] :
       std::initializer_list<std::array<int, 4>>{{1, 1, 32, 1},   {1, 2, 32, 2},   {1, 3, 1, 5},    {2, 3, 2, 5},
                                                 {3, 3, 5, 4},    {6, 3, 14, 3},   {6, 4, 8, 4},    {9, 4, 11, 4},
                                                 {12, 4, 14, 4},  {15, 3, 32, 3},  {15, 4, 17, 4},  {18, 4, 20, 4},
                                                 {21, 4, 23, 4},  {24, 4, 26, 4},  {27, 4, 29, 4},  {30, 4, 32, 4}})
    x.MergeTable(c1, r1, c2, r2);
  x.AddText(1, 1, title, 12, kCentred, -1, QString(), kText);
  Cell(x, 1, 2, place, kLeft);
  Cell(x, 1, 3, QStringLiteral("序号"), kCentred);
  Cell(x, 2, 3, rowHeading, kCentred);
  Cell(x, 3, 3, QStringLiteral("合计"), kCentred);
  Cell(x, 6, 3, QStringLiteral("按权属统计"), kCentred);
  Cell(x, 15, 3, QStringLiteral("按地类统计"), kCentred);
  // Group 0 starts at column 6 and group 8 at column 30, so the last block ends at column 32.
  for (size_t g = 0; g < Groups().size(); ++g) Cell(x, 6 + 3 * int(g), 4, Groups()[g].caption, kCentred);
  // Ten blocks, starting at columns 3, 6 and so on to 30: the total and the nine groups.
  for (int c = 3; c <= kStatColumns; c += 3) {
    Cell(x, c, 5, QStringLiteral("单位或个人"), kCentred);
    Cell(x, c + 1, 5, QStringLiteral("小班"), kCentred);
    Cell(x, c + 2, 5, QStringLiteral("面积"), kCentred);
  }
}

// The 30 figures of every value of `key` among the rows of
// 视图_林权数据统计表 that meet `where` (its parameters `params`), in one pass:
// per group the households (distinct name and id, a NULL name not counted),
// the patches with a 小班号 and the sum of 面积.
bool Figures(const QString& key, const QString& where, const QVariantList& params,
             QHash<QString, QStringList>* out) {
  // Gives the three select expressions for the rows meeting `cond`, or for all rows when it is
  // empty. A row outside the condition gives NULL in the first, which count(distinct) ignores, and
  // 0 in the second.
  auto columns = [](const QString& cond) {
    const QString when = cond.isEmpty() ? QString() : cond + QStringLiteral(" and ");
    // char(1) separates name and number, so "ab" with "c" and "a" with "bc" remain two households.
    return QStringLiteral("count(distinct case when %1单位或个人 is not null then 单位或个人 || char(1) || 林户编号 end),"
                          " sum(case when %1小班号 is not null then 1 else 0 end),"
                          " sum(case when %2 then 面积 end)")
        .arg(when, cond.isEmpty() ? QStringLiteral("1=1") : cond);
  };
  // The total comes first, then the groups in their order: 3 * (1 + 9) = 30 columns after the key.
  QStringList select{columns(QString())};
  for (const Group& g : Groups()) select << columns(QStringLiteral("%1 = '%2'").arg(g.field, g.value));
  const QString sql = QStringLiteral("select %1, %2 from 视图_林权数据统计表 v where %3 group by %1")
                          .arg(key, select.join(QStringLiteral(", ")), where);
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  for (; !rs.Eof(); rs.MoveNext()) {
    QStringList figures;
    // Field 0 is the key. Figure i goes to sheet column i + 2, and every third one is an area: i =
    // 3 is the total area in column 5, i = 6 the area of 国有 in column 8.
    for (int i = 1; i <= 30; ++i) {
      const QString v = myVBNormal().FieldValue(rs.Fields(i));
      // A group without rows (or without areas) has area 0, like its counts.
      figures << (v.isEmpty() ? QStringLiteral("0") : i % 3 == 0 ? AreaSum(v) : v);
    }
    out->insert(myVBNormal().FieldValue(rs.Fields(0)), figures);
  }
  return true;
}

// Rows 6 on: one per name of `names`, its figures from `figures` (0 in every
// column when the name has none).
void StatisticRows(VBExcelOper& x, const QStringList& names, const QHash<QString, QStringList>& figures,
                   const Progress& progress) {
  const int n = int(names.size());
  for (int k = 1; k <= n; ++k) {
    const int row = k + 5;
    Cell(x, 1, row, QString::number(k), kCentred);
    Cell(x, 2, row, names[k - 1].trimmed(), kLeft);
    // Looked up by the untrimmed name, since Figures stores its keys as read. Trimming is for the
    // written cell alone; a trimmed key could miss its figures and show zeros.
    const QStringList f = figures.value(names[k - 1]);
    for (int i = 0; i < 30; ++i) {
      const QString v = i < f.size() ? f[i] : QStringLiteral("0");
      Cell(x, 3 + i, row, v, kLeft);
    }
    // The headings already reported 1, so name k reports k + 1 and the last one reaches the
    // maximum n + 1.
    if (progress) progress(k + 1, n + 1);
  }
}

// Returns the text and appends its parameter in one go. The text must follow all earlier question
// marks of the query, and the function must be called once per parameter list; otherwise values
// are bound to the wrong places.
QString StatusCondition(bool onlyIssued, QVariantList* params) {
  if (!onlyIssued) return QString();
  *params << QStringLiteral("正常");
  return QStringLiteral(" and v.状态 = ?");
}

}  // namespace

// `view` is put into the SQL as a name, while `onlyStatus` is bound as a parameter.
const Member& Of(Register r) {
  static const Member issued{QStringLiteral("视图_林权证发放登记表"), QStringLiteral("林权证发放登记表"),
                             QStringLiteral("正常"), QStringLiteral("只导出已打印林权证的记录")};
  static const Member accepted{QStringLiteral("视图_受理林权登记申请登记表"), QStringLiteral("受理林权登记申请登记表"),
                               QStringLiteral("申请"), QStringLiteral("只导出申请记录")};
  static const Member ledger{QStringLiteral("视图_林权登记台帐表"), QStringLiteral("林权登记台帐表"),
                             QStringLiteral("正常"), QStringLiteral("只导出已打印林权证的记录")};
  switch (r) {
    case Register::Issued: return issued;
    case Register::Accepted: return accepted;
    case Register::Ledger: break;
  }
  return ledger;
}

// The alias qualifies the outer columns: "v" gives (v.苏木镇, v.嘎查村). A village has a 10-character 编号
// whose first 8 characters are its township's, so village 1234567890 pairs with township 12345678.
// Comparing the pair, not the village name alone, keeps villages of the same name apart. The text
// holds one question mark, to be bound to CountyPattern().
QString InCounty(const QString& alias) {
  const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  // The county's villages with their townships, as 视图_地区管理 pairs them,
  // read from the region table by its key.
  return QStringLiteral("(%1苏木镇, %1嘎查村) in (select t.名称, v.名称 from 地区管理 v join 地区管理 t"
                        " on t.编号 = substr(v.编号, 1, 8) where v.编号 like ? and length(v.编号) = 10)")
      .arg(a);
}

// The region codes are matched by prefix: a unit code 123456 gives "123456%", which covers village
// 1234567890.
QString CountyPattern() { return myUnitCode() + QLatin1Char('%'); }

bool Townships(Register r, QStringList* out) {
  return FirstColumn(QStringLiteral("select distinct 苏木镇 from %1 where %2").arg(Of(r).view, InCounty()),
                     {CountyPattern()}, out);
}

bool Villages(Register r, const QString& township, QStringList* out) {
  // The township is bound before the county pattern, as their question marks stand in the text.
  return FirstColumn(
      QStringLiteral("select distinct 嘎查村 from %1 where 苏木镇 = ? and %2").arg(Of(r).view, InCounty()),
      {township, CountyPattern()}, out);
}

QString DateText(const QString& value) {
  if (value.isEmpty()) return value;
  bool ok = false;
  const QDateTime t = vb::CDate(value, &ok);
  // A time of day is dropped. "MM" is the month in Qt's format; "mm" would print minutes.
  return ok && t.isValid() ? t.date().toString(QStringLiteral("yyyy-MM-dd")) : value;
}

// Anything but exactly "是", an empty value included, gets the cross.
QString RightsCell(const QString& landOwner, const QString& landUser, const QString& treeOwner,
                   const QString& treeUser) {
  auto line = [](const QString& value, const QString& name) {
    return (value == QStringLiteral("是") ? QStringLiteral("√ ") : QStringLiteral("× ")) + name;
  };
  return QStringList{line(landOwner, QStringLiteral("林地所有权")), line(landUser, QStringLiteral("林地使用权")),
                     line(treeOwner, QStringLiteral("森林或林木所有权")),
                     line(treeUser, QStringLiteral("森林或林木使用权"))}
      .join(QLatin1Char('\n'));
}

bool ReadRows(Register r, const QString& township, const QString& village, bool onlyStatus, VillageRows* out) {
  out->clear();
  const Member& m = Of(r);
  const Layout& l = LayoutOf(r);
  // One query for the township: the view is a join that a condition on the
  // village's name does not narrow, so each village read alone would join
  // the whole register again.
  QString sql = QStringLiteral("select * from %1 where 苏木镇 = ? and %2").arg(m.view, InCounty());
  // The values follow the question marks: township, county, then village and status if those
  // conditions are added below.
  QVariantList params{township, CountyPattern()};
  if (!village.isEmpty()) {
    sql += QStringLiteral(" and 嘎查村 = ?");
    params << village;
  }
  if (onlyStatus) {
    sql += QStringLiteral(" and 状态 = ?");
    params << m.onlyStatus;
  }
  sql += l.order;
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  const Fields f{rs};
  // Rows are appended in query order, so each village's list is already sorted. A village without
  // matching rows gets no entry at all.
  for (; !rs.Eof(); rs.MoveNext()) (*out)[f(u"嘎查村")].append(l.row(f));
  return true;
}

// Filters the status while reading instead of in the SQL, because the village list must also name
// villages that have no row of that status.
bool ReadTownship(Register r, const QString& township, bool onlyStatus, QStringList* villages, VillageRows* out) {
  villages->clear();
  out->clear();
  const Member& m = Of(r);
  const Layout& l = LayoutOf(r);
  // Villages lists the villages in the order the view gives its rows, of
  // every status: 读序 numbers the rows in that order (and keeps it among
  // rows the sort ranks equal, as the sort of ReadRows does), 选中 is the
  // condition on the status that ReadRows puts in its query.
  const QString sql = QStringLiteral(
                          "select * from (select row_number() over () as 读序, (状态 = ?) as 选中, * from %1"
                          " where 苏木镇 = ? and %2)")
                          .arg(m.view, InCounty()) +
                      l.order + QStringLiteral(", 读序");
  ado::Recordset rs;
  // The status is bound first here, because its question mark stands in the select list, ahead of
  // the conditions.
  if (!myDbProject().Query(sql, {m.onlyStatus, township, CountyPattern()}, rs, true)) return false;
  const Fields f{rs};
  // The lowest 读序 met for each village. Rows arrive in the register's sort order, not by 读序, so a
  // later row can lower it: if A has 7 then 3 and B has 5, A ends at 3 and is listed before B.
  QHash<QString, qint64> firstRead;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString village = f(u"嘎查村");
    // Fields 0 and 1 are 读序 and 选中, which the query selects ahead of the view's own columns. Keep
    // them first.
    const qint64 read = rs.Fields(0).Value().toLongLong();
    auto it = firstRead.find(village);
    if (it == firstRead.end())
      firstRead.insert(village, read);
    else if (read < *it)
      *it = read;
    // A village whose rows are all filtered out stays in `villages` but has no entry in `out`, so
    // read it with value(), which gives an empty list.
    if (!onlyStatus || rs.Fields(1).Value().toInt() == 1) (*out)[village].append(l.row(f));
  }
  *villages = firstRead.keys();
  // The keys of a QHash come in no defined order. Row numbers are unique, so no two villages tie.
  std::sort(villages->begin(), villages->end(),
            [&](const QString& a, const QString& b) { return firstRead.value(a) < firstRead.value(b); });
  return true;
}

bool WriteRows(Register r, VBExcelOper& excel, const QString& township, const QString& village,
               const QString& sheetName, const QVector<QStringList>& rows, const Progress& progress) {
  const Layout& l = LayoutOf(r);
  // Capped so that n + 1 and the last row number below, at most n + 4, still fit an int.
  const int n = int(std::min<qsizetype>(rows.size(), INT_MAX - 8));
  // `progress` may be an empty function, its default, and calling that would throw; hence the test
  // before each call.
  if (progress) progress(0, n + 1);
  if (!excel.WorksheetActive(sheetName)) return false;
  l.headings(excel, township, village);
  // The first data row: 4 with one heading row, 5 for the ledger with two.
  const int first = 3 + l.headRows;
  // The frame runs from row 3 to the last data row: a ledger of 10 rows ends at 4 + 10 = 14.
  // Without rows it encloses the headings alone.
  excel.SetLineStyle(1, 3, l.columns, first - 1 + n, 1);
  if (progress) progress(1, n + 1);
  for (int k = 1; k <= n; ++k) {
    DataRow(excel, first - 1 + k, k, rows[k - 1]);
    if (progress) progress(k + 1, n + 1);
  }
  return true;
}

bool WriteVillageSheet(Register r, VBExcelOper& excel, const QString& township, const QString& village,
                       const QString& sheetName, bool onlyStatus, const Progress& progress) {
  // The village must be named. An empty one would make ReadRows fetch the whole township, of which
  // value() would then pick just the rows with an empty village name. A village without rows still
  // gets its sheet, with headings and no data.
  VillageRows rows;
  return ReadRows(r, township, village, onlyStatus, &rows) &&
         WriteRows(r, excel, township, village, sheetName, rows.value(village), progress);
}

bool StatisticTownships(bool onlyIssued, QStringList* out) {
  // The county pattern goes in first and StatusCondition appends after it, matching %1%2 in the
  // query.
  QVariantList params{CountyPattern()};
  const QString status = StatusCondition(onlyIssued, &params);
  return FirstColumn(
      QStringLiteral("select distinct 苏木镇 from 视图_林权数据统计表 v where %1%2").arg(InCounty(QStringLiteral("v")), status),
      params, out);
}

bool WriteCountySheet(VBExcelOper& excel, const QString& county, const QString& sheetName, bool onlyIssued,
                      const Progress& progress) {
  QStringList townships;
  // The names and the figures come from two queries with the same condition, so the names listed
  // are the keys of the hash.
  if (!StatisticTownships(onlyIssued, &townships)) return false;
  QVariantList params{CountyPattern()};
  const QString where = InCounty(QStringLiteral("v")) + StatusCondition(onlyIssued, &params);
  QHash<QString, QStringList> figures;
  if (!Figures(QStringLiteral("苏木镇"), where, params, &figures)) return false;
  const int n = int(townships.size());
  if (progress) progress(0, n + 1);
  // Reached after both queries succeeded, so a failed read leaves the sheet unwritten.
  if (!StatisticSheet(excel, sheetName)) return false;
  StatisticHeadings(excel, QStringLiteral("旗县林权数据统计表"), QStringLiteral("旗县:") + county,
                    QStringLiteral("苏木镇"));
  // The headings end at row 5, so n names end at row n + 5.
  excel.SetLineStyle(1, 3, kStatColumns, n + 5, 1);
  if (progress) progress(1, n + 1);
  StatisticRows(excel, townships, figures, progress);
  return true;
}

bool WriteTownshipSheet(VBExcelOper& excel, const QString& township, const QString& sheetName, bool onlyIssued,
                        const Progress& progress) {
  // Serves both queries below, as both use the same `where`: township, county, then the status if
  // wanted.
  QVariantList params{township, CountyPattern()};
  const QString where =
      QStringLiteral("v.苏木镇 = ? and ") + InCounty(QStringLiteral("v")) + StatusCondition(onlyIssued, &params);
  QStringList villages;
  if (!FirstColumn(QStringLiteral("select distinct 嘎查村 from 视图_林权数据统计表 v where ") + where, params,
                   &villages))
    return false;
  QHash<QString, QStringList> figures;
  if (!Figures(QStringLiteral("嘎查村"), where, params, &figures)) return false;
  const int n = int(villages.size());
  if (progress) progress(0, n + 1);
  if (!StatisticSheet(excel, sheetName)) return false;
  StatisticHeadings(excel, QStringLiteral("苏木镇林权数据统计表"), QStringLiteral("苏木镇:") + township,
                    QStringLiteral("嘎查村"));
  excel.SetLineStyle(1, 3, kStatColumns, n + 5, 1);
  if (progress) progress(1, n + 1);
  StatisticRows(excel, villages, figures, progress);
  return true;
}

QString AreaSum(const QString& value) {
  // A text that is no number is handed back unchanged.
  if (value.isEmpty() || !vb::IsNumeric(value)) return value;
  // Rounded on the sum's 15-digit decimal value, so 17.595 gives 17.6.
  QString text = vb::Format(value, QStringLiteral("0.00"));
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  // The format always leaves a decimal point, so the loop above stops there and cannot eat zeros
  // of the whole part: "100.00" becomes "100." and then "100", while "17.60" becomes "17.6".
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  // A tiny negative sum can round to "-0.00", which the trimming turns into "-0".
  return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

}  // namespace RegisterSheets
