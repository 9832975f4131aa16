/*
 * Refills the work table 公益林 from the register's view, the co-owners and the map features, and
 * turns that table into a workbook of three layouts. BuildWorkTable reads its sources into memory,
 * then replaces the table's rows inside one transaction. ExportWorkbook goes through the table
 * twice: SheetStarts decides at which row a sheet begins, and WriteRows then streams the rows to
 * those places. Both reads share one sort order, which the row positions depend on. The layouts
 * from Sheets() tie a column's name in the template's first row to its expression over the table
 * and its heading.
 */
#include "documents/registers/PublicWelfare.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "data/VBDbOper.h"
#include "documents/excel/VBExcel.h"
#include "documents/excel/VBExcelOper.h"
#include "documents/registers/RegisterSheets.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/ado/Connection.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

namespace PublicWelfare {

namespace {

// ---- the refill -------------------------------------------------------------

// The columns of 公益林 that the refill writes, in the order of its insert.
const QStringList& TableColumns() {
  // The positions here are also those in Row::v and of the insert's placeholders, so a column
  // added here reaches the statement by itself but stays null until BuildWorkTable sets it.
  static const QStringList columns{
      "图斑编号", "序号",     "苏木镇",   "嘎查村",   "组社",       "小地名",     "小班号",   "面积",
      "林地权属", "林木权属", "林地种类", "一级林种", "优势树种",   "是否已发林权证", "林权证编号", "图幅号",
      "户主姓名", "身份证号", "一卡通号", "横坐标",   "纵坐标",     "森林类别",   "公益林类型", "事权级",
      "生态区位", "龄级",     "周长",     "补偿标准", "补偿金额"};
  return columns;
}

// The view's columns read for a patch.
const QStringList& ViewColumns() {
  // BuildWorkTable finds values by their position in this list. A name it asks for must stand
  // here, since indexOf gives -1 for one that does not, and that would index outside the row.
  static const QStringList columns{"苏木镇",   "嘎查村",   "组社",     "小地名",   "小班号",     "单位或个人",
                                   "身份证编号", "一卡通号", "林权证字号", "状态",     "林地权属",   "林木权属",
                                   "林地种类", "一级林种", "优势树种", "森林类别", "公益林类型", "事权级",
                                   "生态区位", "龄级",     "面积",     "图斑类型", "图斑编号"};
  return columns;
}

// A person of 共有权利人 who shares a patch. BuildWorkTable gives them a row after the household's,
// with money reckoned from their own area.
struct CoOwner {
  QString name, identity, card;
  double area = 0;
};

// A null becomes an empty text and blanks at the ends go, so ids read from the view and from 共有权利人
// meet as the same hash key.
QString Text(const QVariant& v) { return vb::IsNull(v) ? QString() : vb::Trim(vb::CStr(v)); }
// What is no number counts as 0, so a missing area gives a compensation of "￥0.0" rather than an
// error.
double Number(const QVariant& v) { return vb::IsNumeric(v) ? vb::CDbl(v) : 0.0; }
// Rounds by way of the formatted text, so the stored number has one decimal: 12.34 becomes "12.3"
// and then 12.3.
QVariant OneDecimal(double v) { return vb::Format(v, QStringLiteral("0.0")).toDouble(); }
// An empty text goes into the table as null, not as ''.
QVariant OrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The first feature of every patch id of the layer.
void ReadFeatures(const mo::MapLayer* layer, QHash<QString, mo::Shape>* out) {
  // Without a layer the hash stays empty, and the patches looked up in it then get no rows.
  if (!layer) return;
  const std::shared_ptr<mo::Recordset> rs = layer->Records();
  if (!rs) return;
  for (; !rs->Eof(); rs->MoveNext()) {
    const QString id = myVBNormal().FieldValueMO(rs->Fields(QStringLiteral("图斑编号")));
    // A feature without an id is passed over, as a patch with an empty id would otherwise pick up
    // its shape.
    if (id.isEmpty() || out->contains(id)) continue;
    out->insert(id, rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>());
  }
}

// One row of 公益林 being built: values by the position in TableColumns().
struct Row {
  // Columns that are not set stay null, which is how the later rows of a patch come to hold just
  // keys, co-owner data and coordinates.
  QVector<QVariant> v = QVector<QVariant>(TableColumns().size());
  // The column is found by its name as written, without making a QString of
  // it: this runs for every value of millions of rows.
  void Set(const char16_t* column, const QVariant& value) {
    // The keys are views into the characters of the strings in TableColumns(), not copies. They
    // hold because that list is static and constant. The map is built once, at the first call.
    static const std::unordered_map<std::u16string_view, int> at = [] {
      std::unordered_map<std::u16string_view, int> h;
      for (int i = 0; i < TableColumns().size(); ++i) {
        const QString& name = TableColumns()[i];
        h.emplace(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size())), i);
      }
      return h;
    }();
    const auto it = at.find(column);
    v[it == at.end() ? 0 : it->second] = value;
  }
};

// ---- the workbook -----------------------------------------------------------

enum class Kind { Text, Area, Money, Blank };

// The kind picks how WriteRows fills the cell: Area as a number, Text and Money as text, and Blank
// with borders alone because it is left out of the select. WriteTemplate also takes the column's
// width from it.
struct Column {
  QString name;    // the column's name in row 1 of the template (the select alias)
  QString select;  // its expression over 公益林 (empty: a column left for the user)
  QString header;  // row 3 (row 4 for a coordinate column)
  Kind kind = Kind::Text;
};

// `where` is pasted straight behind the table alias, so a filter begins with a blank. `coordinate`
// must be the place of 纵坐标 in `columns`, with 横坐标 right after it. In 附表7-2, 纵坐标 is the seventh
// column, hence 7; a column put in before it moves that number too.
struct SheetLayout {
  QString name, title, where;
  int coordinate;  // the first of the two coordinate columns (from 1)
  std::vector<Column> columns;
};

// Gives the value on a patch's first row and an empty text on its others, so a patch of five rows
// names its 嘎查村 once.
QString FirstRow(const QString& column) {
  return QStringLiteral("iif(序号=1,%1,'')").arg(column);
}

// The order of the three layouts is also the index into `rows` and `sheets` of ExportResult. A
// column's place in its list sets where its heading stands, while its data goes to the sheet
// column that bears its name in the template.
const std::array<SheetLayout, 3>& Sheets() {
  static const std::array<SheetLayout, 3> sheets{{
      {QStringLiteral("附表7-1"),
       QStringLiteral("国家级公益林中央财政森林生态效益补偿基金管护责任落实明细表"),
       QString(),
       12,
       {{"苏木镇", FirstRow("苏木镇"), "苏木(乡、镇、林场)"},
        {"嘎查村", FirstRow("嘎查村"), "嘎查、行政村(林班)"},
        {"小班号", FirstRow("小班号"), "小班"},
        {"面积", "面积", "面积（亩）", Kind::Area},
        {"林地权属", FirstRow("林地权属"), "林地权属"},
        {"林木权属", FirstRow("林木权属"), "林木权属"},
        {"是否已发林权证", "是否已发林权证", "是否已发林权证"},
        {"林地种类", "林地种类", "土地种类"},
        {"一级林种", "一级林种", "林种"},
        {"优势树种", "优势树种", "树种"},
        {"龄级", "龄级", "龄级"},
        {"纵坐标", "纵坐标", "纵坐标"},
        {"横坐标", "横坐标", "横坐标"},
        {"图幅号", "图幅号", "1：5万地形图图幅号"},
        {"户主姓名", "户主姓名", "护林员姓名"},
        {"护林员工资", QString(), "护林员工资", Kind::Blank},
        {"与管护责任相关的保险金额", QString(), "与管护责任相关的保险金额", Kind::Blank}}},
      {QStringLiteral("附表7-2"),
       QStringLiteral("集体所有国家级公益林经济补偿落实到户明细表"),
       QStringLiteral(" where 林木权属='集体'"),
       7,
       {{"地区名称", "iif(序号=1,苏木镇 & '_' & 嘎查村 & '_' & 组社,'')", "集体经济组织名称（乡、行政村、自然村、组）"},
        {"小班号", FirstRow("小班号"), "小班"},
        {"面积", "面积", "补偿面积", Kind::Area},
        {"林地种类", "林地种类", "地类"},
        {"一级林种", "一级林种", "林种"},
        {"优势树种", "优势树种", "树种"},
        {"纵坐标", "纵坐标", "纵坐标"},
        {"横坐标", "横坐标", "横坐标"},
        {"图幅号", "图幅号", "1：5万地形图图幅号"},
        {"是否已发林权证", "是否已发林权证", "是否已发林权证"},
        {"享受补偿的家庭成员姓名及身份证号", "''", "享受补偿的家庭成员姓名及身份证号"},
        {"险种", "''", "险种"},
        {"金额", "''", "金额"},
        {"补偿标准", "补偿标准", "补偿标准（元/亩）", Kind::Money},
        {"补偿金额", "补偿金额", "补偿金额", Kind::Money},
        {"一卡通号", "一卡通号", "一卡通号"}}},
      {QStringLiteral("附表7-3"),
       QStringLiteral("个人所有国家级公益林经济补偿落实到户明细表"),
       QStringLiteral(" where 林木权属='个体'"),
       10,
       {{"户主姓名", "户主姓名", "户主姓名"},
        {"身份证号", "身份证号", "身份证号"},
        {"林权证编号", "林权证编号", "林权证编号"},
        {"苏木镇", FirstRow("苏木镇"), "所属乡（镇、苏木）"},
        {"嘎查村", FirstRow("嘎查村"), "所属行政村、嘎查(林班)"},
        {"小班号", FirstRow("小班号"), "小班"},
        {"林地种类", "林地种类", "地类"},
        {"一级林种", "一级林种", "林种"},
        {"优势树种", "优势树种", "树种"},
        {"纵坐标", "纵坐标", "纵坐标"},
        {"横坐标", "横坐标", "横坐标"},
        {"图幅号", "图幅号", "1：5万地形图图幅号"},
        {"面积", "面积", "补偿面积", Kind::Area},
        {"补偿标准", "补偿标准", "补偿标准（元/亩）", Kind::Money},
        {"补偿金额", "补偿金额", "补偿金额", Kind::Money},
        {"一卡通号", "一卡通号", "一卡通号"}}},
  }};
  return sheets;
}

// 小班号 as a number where it is all digits (these first), else as text. The
// table's own columns, not the select list's first-row-only aliases.
const QString kOrder = QStringLiteral(
    " order by g.苏木镇, g.嘎查村,"
    " case when ifnull(g.小班号,'') <> '' and trim(g.小班号,'0123456789') = '' then 0 else 1 end,"
    " case when ifnull(g.小班号,'') <> '' and trim(g.小班号,'0123456789') = '' then cast(g.小班号 as integer) end,"
    " g.小班号, g.图斑编号, g.序号");

constexpr int kLeft = 2, kCentred = 3, kRight = 4;

// Fills the four rows above the data: the title over the full width, the sheet label and the unit
// in row 2, the headings in rows 3 and 4. Positions are given as column, then row.
void Headings(VBExcelOper& x, const SheetLayout& s) {
  const int last = int(s.columns.size());
  x.MergeTable(1, 1, last, 1);
  x.AddText(1, 1, s.title, 16, kCentred, -1, QString(), QStringLiteral("@"));
  x.AddText(1, 2, s.name, 9, kLeft, -1, QString(), QStringLiteral("@"));
  x.MergeTable(2, 2, last, 2);
  x.AddText(2, 2, QStringLiteral("单位：亩、元"), 9, kRight, -1, QString(), QStringLiteral("@"));
  for (int c = 1; c <= last; ++c) {
    const QString& header = s.columns[size_t(c - 1)].header;
    // The two coordinate columns have their own headings in row 4, as row 3 above them is merged
    // after the loop into one shared cell. The other headings span both rows.
    if (c == s.coordinate || c == s.coordinate + 1) {
      x.AddText(c, 4, header, 9, kCentred, 1, QString(), QStringLiteral("@"));
      continue;
    }
    x.MergeTable(c, 3, c, 4);
    x.AddText(c, 3, header, 9, kCentred, 1, QString(), QStringLiteral("@"));
  }
  x.MergeTable(s.coordinate, 3, s.coordinate + 1, 3);
  x.AddText(s.coordinate, 3, QStringLiteral("GPS 坐标信息"), 9, kCentred, 1, QString(), QStringLiteral("@"));
}

// The name of the k-th sheet of a table (k from 1): "附表7-1", "附表7-1(2)", ...
QString PieceName(const SheetLayout& s, int k) {
  return k == 1 ? s.name : QStringLiteral("%1(%2)").arg(s.name).arg(k);
}

// Where each sheet of a table begins, as indexes of its sorted rows (the
// first 0): a sheet takes whole patches, up to `perSheet` rows, so that each
// sheet opens on a patch's first row and says whose coordinates follow. Only a
// patch longer than a sheet goes on over the next. False when the table
// cannot be read.
bool SheetStarts(const SheetLayout& s, int perSheet, QVector<qint64>* starts) {
  *starts = {0};
  // patchStart is the row at which the current patch began. With 5 rows to a sheet and two patches
  // of 3, row 5 (from 0) does not fit and its patch began at row 3, so the starts become 0, 3. A
  // single patch of 12 rows gives 0, 5, 10.
  qint64 n = 0, patchStart = 0;
  QString patch;
  const bool read = myDbProject().ReadRows(
      QStringLiteral("select g.图斑编号 from 公益林 g%1%2").arg(s.where, kOrder), {}, nullptr,
      [&](const QVector<QVariant>& values) {
        const QString id = values.isEmpty() || vb::IsNull(values[0]) ? QString() : vb::CStr(values[0]);
        // The test for n == 0 lets the first row open a patch even when its id is empty and so
        // equal to the initial `patch`.
        if (n == 0 || id != patch) {
          patch = id;
          patchStart = n;
        }
        // The row does not fit: its patch moves to a new sheet when it began
        // on this one after its first row, else the patch goes on over it.
        if (n - starts->back() >= perSheet)
          starts->append(patchStart > starts->back() ? patchStart : n);
        ++n;
        return true;
      },
      true);
  return read;
}

// Streams the rows of one table from row 5 of its sheets, the sheets
// beginning at the rows `starts` (at most `perSheet` rows each); the number written, -1 when the rows could
// not be read (the error box shown) or written (`failure`).
int WriteRows(office::Workbook& book, const SheetLayout& s, const QVector<int>& at, const QVector<qint64>& starts,
              int perSheet, office::Status* failure) {
  const int pieces = int(starts.size());
  QStringList select;
  // Blank columns keep -1 and take no place in the select list, so a column's index in the layout
  // need not be its index among the values read.
  QVector<int> valueOf(int(s.columns.size()), -1);  // the selected value of each column
  for (size_t i = 0; i < s.columns.size(); ++i) {
    if (s.columns[i].kind == Kind::Blank) continue;
    valueOf[int(i)] = int(select.size());
    select << s.columns[i].select + QStringLiteral(" as ") + s.columns[i].name;
  }
  // The sheets of the table get their streams before the one query runs, so the read can pass from
  // sheet to sheet. They are looked up by name, since the copies made for longer tables shift the
  // indexes of the sheets behind them.
  std::vector<office::RowStream*> streams;
  for (int k = 1; k <= pieces; ++k) {
    office::RowStream* stream = book.StreamRows(book.IndexOf(PieceName(s, k)), failure);
    if (!stream) return -1;
    streams.push_back(stream);
  }
  office::CellStyle text;
  text.numberFormat = QStringLiteral("@");
  text.fontSize = 9;
  text.horizontal = kCentred;
  text.vertical = 2;
  text.borderLeft = text.borderRight = text.borderTop = text.borderBottom = true;
  office::CellStyle area = text;
  area.numberFormat = QStringLiteral("0.0");
  office::CellStyle money = text;
  money.numberFormat = QStringLiteral("￥#,###.00");
  // The style numbers are taken from the first stream and used with the others as well, so they
  // have to mean the same in all streams of the workbook.
  const int textStyle = streams[0]->Style(text), areaStyle = streams[0]->Style(area),
            moneyStyle = streams[0]->Style(money);
  // The sheet's columns left to right: the table's column at each (-1 none);
  // the columns of the table's lines (1 to its last) are written on every row.
  const int lined = int(s.columns.size());
  // Turns `at` (layout column to sheet column) around. Slot 0 is unused, as columns count from 1.
  // If the template has the last of 16 columns at 18, the vector has 19 slots and 16 and 17 hold
  // -1: column 16 then gets borders alone and 17 is passed over.
  QVector<int> columnAt(std::max(lined, *std::max_element(at.begin(), at.end())) + 1, -1);
  for (int i = 0; i < at.size(); ++i) columnAt[at[i]] = i;
  qint64 n = 0;
  int piece = 0;
  const bool read = myDbProject().ReadRows(
      QStringLiteral("select %1 from 公益林 g%2%3").arg(select.join(QStringLiteral(", ")), s.where, kOrder), {},
      nullptr,
      [&](const QVector<QVariant>& values) {
        while (piece + 1 < pieces && n >= starts[piece + 1]) ++piece;
        // The starts were counted in an earlier read. If the table has grown since, the last sheet
        // could run past its limit, so the export stops with a message instead.
        if (piece + 1 == pieces && n - starts[piece] >= perSheet) {
          *failure = office::Status::Fail(office::ErrArgument, QStringLiteral("公益林表在导出时增加了行。"));
          return false;
        }
        office::RowStream& out = *streams[size_t(piece)];
        // Data begins below the four heading rows. With starts 0, 3, the table's row 3 (from 0) is
        // the first of the second sheet and goes to row 5 there.
        out.BeginRow(5 + int(n - starts[piece]));
        for (int column = 1; column < columnAt.size(); ++column) {
          const int i = columnAt[column];
          if (i < 0) {
            if (column <= lined) out.Styled(column, textStyle);
            continue;
          }
          const Kind kind = s.columns[size_t(i)].kind;
          const QVariant v = valueOf[i] >= 0 && valueOf[i] < values.size() ? values[valueOf[i]] : QVariant();
          // An area goes in as a number under the format 0.0; a value that is null or no number
          // leaves an empty cell with borders.
          if (kind == Kind::Area) {
            if (!vb::IsNull(v) && vb::IsNumeric(v)) out.Number(column, vb::CDbl(v), areaStyle);
            else out.Styled(column, areaStyle);
            continue;
          }
          // Money is written as text too, because Compensation put the "￥" in front of it before
          // it was stored.
          const int style = kind == Kind::Money ? moneyStyle : textStyle;
          const QString t = Text(v);
          if (t.isEmpty()) out.Styled(column, style);
          else out.Text(column, t, style);
        }
        if (office::Status st = out.EndRow(); !st) {
          *failure = st;
          return false;
        }
        ++n;
        return true;
      },
      true);
  // A stop from inside the callback leaves its reason in `failure`, so the result is -1 whatever
  // ReadRows returns for it. A -1 with `failure` still ok tells ExportWorkbook that the read
  // itself failed.
  return read && failure->ok() ? int(n) : -1;
}

}  // namespace

QStringList Compensation(const QString& standard, double area) {
  // A standard of "10" and an area of 12.34 give "￥10" and "￥123.4". The two empty texts for a
  // standard that is no number become nulls in the table by way of OrNull.
  if (!vb::IsNumeric(standard)) return {QString(), QString()};
  return {QStringLiteral("￥") + standard,
          QStringLiteral("￥") + vb::Format(vb::CDbl(standard) * area, QStringLiteral("0.0"))};
}

RefillResult BuildWorkTable(const RefillInputs& in, const Progress& progress) {
  RefillResult result;
  VBDbOper& db = myDbProject();
  // The patches, their co-owners and features, read before anything changes.
  QVector<QVector<QVariant>> patches;
  // InCounty() supplies the condition and CountyPattern() the value bound to it, so the two belong
  // together. The order here sets the order of the inserts; the export sorts anew.
  const QString view = QStringLiteral("select %1 from 视图_林相图层 where %2 order by 苏木镇,嘎查村,林地权属,林木权属,单位或个人,小班号")
                           .arg(ViewColumns().join(QLatin1Char(',')), RegisterSheets::InCounty());
  if (!db.ReadRows(view, {RegisterSheets::CountyPattern()}, nullptr,
                   [&](const QVector<QVariant>& v) {
                     patches.append(v);
                     return true;
                   },
                   true)) {
    result.error = db.Connection.LastError().Description;
    result.failed = 1;
    return result;
  }
  QHash<QString, QVector<CoOwner>> owners;
  if (!db.ReadRows(QStringLiteral("select 图斑编号, 户主姓名, 身份证号, 一卡通号, 占有面积 from 共有权利人"), {}, nullptr,
                   [&](const QVector<QVariant>& v) {
                     // Co-owners are kept in the order they arrive, which decides the row each
                     // gets within the patch.
                     owners[Text(v[0])].append({Text(v[1]), Text(v[2]), Text(v[3]), Number(Text(v[4]))});
                     return true;
                   },
                   true)) {
    result.error = db.Connection.LastError().Description;
    result.failed = 1;
    return result;
  }
  QHash<QString, mo::Shape> polygons, lines;
  ReadFeatures(in.polygon, &polygons);
  ReadFeatures(in.line, &lines);

  // Nothing has been changed up to here, so a failure returns without a rollback.
  if (!db.OpenDataBase(QString(), true) || !db.Connection.BeginTrans()) {
    result.error = db.Connection.LastError().Description;
    result.failed = 1;
    return result;
  }
  QStringList marks;
  for (qsizetype i = 0; i < TableColumns().size(); ++i) marks << QStringLiteral("?");
  const QString insert = QStringLiteral("insert into 公益林 (%1) values (%2)")
                             .arg(TableColumns().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  // A failed statement does not end the refill at once. It is counted, the first one's reason is
  // kept, and a count above 0 later rules out the commit.
  auto exec = [&](const QString& sql, const QVariantList& values) {
    if (db.Query(sql, values, false)) return true;
    if (++result.failed == 1) result.error = db.Connection.LastError().Description;
    return false;
  };
  // Runs inside the transaction, so the rollback at the end can bring the old rows back.
  exec(QStringLiteral("delete from 公益林"), {});

  const int n = int(patches.size());
  if (progress) progress(0, n);
  auto at = [](const char16_t* name) { return int(ViewColumns().indexOf(QString::fromUtf16(name))); };
  const int cTown = at(u"苏木镇"), cVillage = at(u"嘎查村"), cNumber = at(u"小班号"), cId = at(u"图斑编号"),
            cType = at(u"图斑类型"), cLand = at(u"林地权属"), cTrees = at(u"林木权属"), cArea = at(u"面积");
  for (int p = 0; p < n; ++p) {
    const QVector<QVariant>& v = patches[p];
    const QString id = Text(v[cId]);
    // A patch of type 面 is looked up among the polygons; one of another type is taken as a line.
    const bool polygon = Text(v[cType]) == QStringLiteral("面");
    const auto found = polygon ? polygons.constFind(id) : lines.constFind(id);
    QStringList points;
    if (found != (polygon ? polygons.cend() : lines.cend()))
      for (const QString& point : myMoNormal().FeaturePointsExport(*found))
        if (point != QStringLiteral("Part,Part")) points << point;  // parts take no row
    // A patch without a feature, or whose feature gives no points, gets no rows and is not counted
    // in `patches`, but the bar still moves on.
    if (points.isEmpty()) {
      if (progress) progress(p + 1, n);
      continue;
    }
    // There are points, so `found` is a real entry here. The reference stays good because the
    // hashes no longer change.
    const mo::Shape& shape = *found;
    const double area = Number(v[cArea]);
    // The standard without the blanks typed around it, which would else
    // stand in every row's money text ("￥ 10").
    const QStringList money = Compensation(in.standard.trimmed(), area);

    Row first;
    // A pair is the work table's column and the view's field it comes from; the names differ for
    // 林权证编号, 户主姓名 and 身份证号. These household values go to row 1 of the patch.
    for (const auto& [column, field] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
             {u"组社", u"组社"}, {u"小地名", u"小地名"}, {u"林地种类", u"林地种类"}, {u"一级林种", u"一级林种"},
             {u"优势树种", u"优势树种"}, {u"林权证编号", u"林权证字号"}, {u"户主姓名", u"单位或个人"},
             {u"身份证号", u"身份证编号"}, {u"一卡通号", u"一卡通号"}, {u"森林类别", u"森林类别"},
             {u"公益林类型", u"公益林类型"}, {u"事权级", u"事权级"}, {u"生态区位", u"生态区位"}, {u"龄级", u"龄级"}})
      first.Set(column, OrNull(Text(v[at(field)])));
    first.Set(u"是否已发林权证", Text(v[at(u"状态")]) == QStringLiteral("正常") ? QStringLiteral("是") : QStringLiteral("否"));
    // Rounded after the money has been worked out from the full area: 12.34 亩 at 10 is stored as
    // 12.3 with "￥123.4", not "￥123.0".
    first.Set(u"面积", OneDecimal(area));
    first.Set(u"补偿标准", OrNull(money[0]));
    first.Set(u"补偿金额", OrNull(money[1]));
    first.Set(u"周长", std::abs(shape.Length()));
    // The map sheet is the first one found to contain the centre of the patch's extent, so a patch
    // that crosses a sheet edge still gets a single number. Without a hit the column stays null.
    if (in.sheets && !in.sheetField.isEmpty()) {
      const std::shared_ptr<mo::Recordset> sheet =
          in.sheets->SearchShape(mo::Shape(shape.Extent().Center()), mo::moPointInPolygon, QString());
      if (sheet && !sheet->Eof()) first.Set(u"图幅号", OrNull(myVBNormal().FieldValueMO(sheet->Fields(in.sheetField))));
    }

    const QVector<CoOwner> coOwners = owners.value(id);
    // Enough rows for the points or for the household and its co-owners, whichever is more. Five
    // points and two co-owners give 5 rows, the last two with just keys and coordinates; three
    // points and four co-owners give 5 rows, the last two without coordinates.
    const int rows = std::max(int(points.size()), int(coOwners.size()) + 1);
    for (int i = 1; i <= rows; ++i) {
      Row r = i == 1 ? first : Row();
      // Row 1 is the household's, so row 2 takes co-owner 0.
      if (i > 1 && i - 2 < coOwners.size()) {
        const CoOwner& o = coOwners[i - 2];
        const QStringList m = Compensation(in.standard.trimmed(), o.area);
        r.Set(u"户主姓名", OrNull(o.name));
        r.Set(u"身份证号", OrNull(o.identity));
        r.Set(u"一卡通号", OrNull(o.card));
        r.Set(u"面积", OneDecimal(o.area));
        r.Set(u"补偿标准", OrNull(m[0]));
        r.Set(u"补偿金额", OrNull(m[1]));
      }
      // The keys are repeated on all rows of the patch, because the export filters by 林木权属 and
      // sorts by the other keys row by row.
      r.Set(u"图斑编号", id);
      r.Set(u"序号", i);
      r.Set(u"苏木镇", OrNull(Text(v[cTown])));
      r.Set(u"嘎查村", OrNull(Text(v[cVillage])));
      r.Set(u"小班号", OrNull(Text(v[cNumber])));
      r.Set(u"林地权属", OrNull(Text(v[cLand])));
      r.Set(u"林木权属", OrNull(Text(v[cTrees])));
      if (i <= points.size()) {
        // value() gives an empty text for a part that is missing, which is then stored as null.
        const QStringList xy = points[i - 1].split(QLatin1Char(','));
        r.Set(u"横坐标", OrNull(xy.value(0)));
        r.Set(u"纵坐标", OrNull(xy.value(1)));
      }
      if (exec(insert, r.v)) ++result.rows;
    }
    ++result.patches;
    if (progress) progress(p + 1, n);
  }
  // The commit is not tried once a statement has failed.
  if (result.failed == 0 && db.Connection.CommitTrans()) {
    result.ok = true;
    return result;
  }
  // No failed statement at this point means that the commit itself failed, so its error is the one
  // reported.
  if (result.failed == 0) {
    result.failed = 1;
    result.error = db.Connection.LastError().Description;
  }
  db.Connection.RollbackTrans();
  // The rows just inserted are not kept, so the counts must not tell of them.
  result.rows = result.patches = 0;
  return result;
}

QString TemplatePath() { return vb::App::Path() + QStringLiteral("/Model/Table/公益林明细表.xlsx"); }

QString MapSheetPath() { return vb::App::Path() + QStringLiteral("/Model/标准图幅.shp"); }

office::Status WriteTemplate(const QString& path) {
  office::Workbook book;
  if (office::Status s = book.New(); !s) return s;
  for (size_t i = 0; i < Sheets().size(); ++i) {
    const SheetLayout& sheetLayout = Sheets()[i];
    // The new workbook's first sheet is renamed for the first layout; the other two layouts get
    // sheets of their own.
    if (office::Status s = i == 0 ? book.RenameSheet(1, sheetLayout.name) : book.AddSheet(sheetLayout.name); !s) return s;
    office::Sheet* sheet = book.SheetNamed(sheetLayout.name);
    for (size_t c = 0; c < sheetLayout.columns.size(); ++c) {
      sheet->SetText(1, int(c + 1), sheetLayout.columns[c].name);
      sheet->SetColumnWidth(int(c + 1), sheetLayout.columns[c].kind == Kind::Text ? 12 : 10);
    }
  }
  book.SetActiveSheet(1);
  return book.SaveAs(path);
}

ExportResult ExportWorkbook(const QString& path, const Progress& progress, int rowsPerSheet) {
  ExportResult result;
  const QString target = VBExcel::WorkbookPath(path);
  // A limit below 1 is raised to 1, and one above what a sheet can hold is cut to that.
  const int perSheet = std::clamp(rowsPerSheet, 1, kRowsPerSheet);
  int step = 0;
  // The 8 steps are one for opening the template, three for laying out the tables, three for their
  // rows and one for saving.
  auto advance = [&] {
    if (progress) progress(++step, 8);
  };
  if (progress) progress(0, 8);
  const QString model = TemplatePath();
  if (!QFileInfo::exists(model)) {
    result.status = office::Status::Fail(office::ErrFile, QStringLiteral("找不到模板“%1”。").arg(model));
    return result;
  }
  // A table longer than a sheet continues on further sheets of the same
  // headings, so every row of the county is written.
  QVector<qint64> starts[3];
  int pieces[3];
  // The starts come first because their number says how many copies of a table's sheet are needed.
  for (size_t i = 0; i < Sheets().size(); ++i) {
    if (!SheetStarts(Sheets()[i], perSheet, &starts[i])) {
      result.status = office::Status::Fail(office::ErrFile, QStringLiteral("读取公益林表失败。"));
      return result;
    }
    pieces[i] = int(starts[i].size());
  }
  // The template is opened in memory and the workbook saved at the target
  // (replacing a file there only once it is written whole).
  VBExcelOper excel;
  if (office::Status s = excel.OpenWorkbook(model); !s) {
    result.status = s;
    return result;
  }
  office::Workbook& book = *excel.Workbook();
  advance();
  QVector<int> at[3];
  for (size_t i = 0; i < Sheets().size(); ++i) {
    const SheetLayout& s = Sheets()[i];
    office::Sheet* sheet = excel.WorksheetActive(s.name);
    if (!sheet) {
      result.status = office::Status::Fail(office::ErrNotFound, QStringLiteral("模板缺少工作表“%1”。").arg(s.name));
      return result;
    }
    // The sheet's columns as the template's row 1 names them.
    for (const Column& c : s.columns) {
      int found = 0;
      for (int col = 1; col <= sheet->MaxColumn() && !found; ++col)
        if (sheet->Text(1, col) == c.name) found = col;
      // A column the template lacks ends the export here, before anything has been saved.
      if (!found) {
        result.status = office::Status::Fail(
            office::ErrNotFound, QStringLiteral("模板的工作表“%1”缺少列“%2”。").arg(s.name, c.name));
        return result;
      }
      at[i] << found;
    }
    // The names in row 1 are no longer needed once `at` is filled. Four rows take their place, so
    // that the data starts at row 5, where WriteRows puts it.
    excel.DeleteRow(1);
    excel.InsertRow(1, 4);
    Headings(excel, s);
    excel.SetLineStyle(1, 3, int(s.columns.size()), 4, 1);
    // The further sheets of the table, after its first: copies of its headings.
    const int first = book.IndexOf(s.name);
    // Copied while the sheet holds headings and no data yet. With the first sheet at index 2 and
    // three pieces, the copies go to 3 and 4.
    for (int k = 2; k <= pieces[i]; ++k)
      if (office::Status st = book.CopySheet(first, PieceName(s, k), first + k - 1); !st) {
        result.status = st;
        return result;
      }
    result.sheets[i] = pieces[i];
    advance();
  }
  // Rows are written in a loop of their own, when the sheets of all three tables exist.
  for (size_t i = 0; i < Sheets().size(); ++i) {
    office::Status failure;
    const int n = WriteRows(book, Sheets()[i], at[i], starts[i], perSheet, &failure);
    advance();
    if (n < 0) {
      // A status is true when it is ok: a -1 with no failure noted means that the read failed, so
      // a message is made for it; otherwise the noted one is passed on.
      result.status = failure ? office::Status::Fail(office::ErrArgument, QStringLiteral("读取公益林表失败。")) : failure;
      return result;
    }
    result.rows[i] = n;
  }
  book.SetActiveSheet(1);
  result.status = excel.SaveAs(target);
  advance();
  return result;
}

}  // namespace PublicWelfare
