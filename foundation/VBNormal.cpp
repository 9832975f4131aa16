/*
 * Turns loosely typed values from database fields, map fields and variants into text, numbers, SQL
 * literals and list cells, and spreads check marks through a tree. The export, SQL and list-view
 * methods read database fields through FieldValue, so a missing or unreadable value reaches them
 * as empty text and they decide from that what to write. Nothing is kept between calls, but the
 * methods that fill a list or a combo box move the caller's recordset to its end. The tree methods
 * go down by recursion and up by a loop, starting at the node that changed.
 */
#include "foundation/VBNormal.h"

#include <QComboBox>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

namespace {

QString Blanks(int n) { return vb::Space(n); }

QString Sides(const QString& text, int sideLength) {
  if (sideLength <= 0) return text;
  return Blanks(sideLength) + text + Blanks(sideLength);
}

// A number as SQL reads it: the plain C-locale form. A text that is already
// in that form is kept as written; any other numeric text ("1,000", "3-",
// "&H10") is written anew from its value.
QString CNumber(const QString& text) {
  // One pass checks the form: a sign only at the start or right after the exponent letter, a
  // single point before any exponent, and one exponent that follows a digit and is not the last
  // character. "-1.5e3" is kept as written, while "3-" fails at its second character.
  const QString t = text.trimmed();
  bool plain = !t.isEmpty();
  bool digit = false, point = false, exponent = false;
  for (qsizetype i = 0; i < t.size() && plain; ++i) {
    const QChar c = t[i];
    // isDigit also accepts the digits of other scripts, which SQL does not read as numbers; the
    // range test limits it to 0 to 9.
    if (c.isDigit() && c.unicode() < 128) {
      digit = true;
    } else if ((c == u'+' || c == u'-') &&
               (i == 0 || (exponent && (t[i - 1] == u'e' || t[i - 1] == u'E')))) {
    } else if (c == u'.' && !point && !exponent) {
      point = true;
    } else if ((c == u'e' || c == u'E') && digit && !exponent && i + 1 < t.size()) {
      exponent = true;
    } else {
      plain = false;
    }
  }
  if (plain && digit) return t;
  const double d = vb::CDbl(text);
  char buf[32];
  // to_chars ignores the locale and gives the shortest text that reads back as the same double, at
  // most 24 characters, so the buffer suffices. "1,000" comes out as "1000".
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return QString::fromLatin1(buf, r.ptr - buf);
}

}  // namespace

QString VBNormal::FieldValue(const ado::Field& Field1) const {
  bool ok = false;
  const QVariant v = Field1.Value(&ok);
  // The flag is tested first: when the read failed, v holds nothing usable.
  if (!ok || vb::IsNull(v)) return QString();
  return vb::Trim(vb::CStr(v));
}

QString VBNormal::FieldValueMO(const mo::Field& Field1) const {
  if (Field1.IsNothing()) return QString();
  const QVariant v = Field1.Value();
  if (vb::IsNull(v)) return QString();
  QString s = vb::CStr(v);
  s.remove(QChar(0));
  return s;
}

double VBNormal::FieldNumValue(const ado::Field& Field1) const {
  bool ok = false;
  const QVariant v = Field1.Value(&ok);
  // Failed reads, NULL and text that is not a number all end as 0, so a caller cannot tell them
  // from a stored zero.
  if (!ok || !vb::IsNumeric(v)) return 0;
  return vb::CDbl(v);
}

double VBNormal::FieldNumValueMO(const mo::Field& Field1) const {
  if (Field1.IsNothing()) return 0;
  const QVariant v = Field1.Value();
  return vb::IsNumeric(v) ? vb::CDbl(v) : 0;
}

bool VBNormal::FieldExist(const ado::Recordset& rs, const QString& name) const {
  return !rs.Fields(name).IsNothing();
}

QVariant VBNormal::NullString(const QVariant& v) const {
  return vb::IsNull(v) ? QVariant(QString()) : v;
}

QVariant VBNormal::NullNum(const QVariant& v) const {
  // Numeric text passes through unchanged and is still text; only the substitute is an integer.
  return vb::IsNumeric(v) ? v : QVariant(0);
}

QVariant VBNormal::NullDate(const QVariant& v) const {
  return vb::IsDate(v) ? v : QVariant();
}

QString VBNormal::ExportFieldValueString(const ado::Field& Field1, int Length,
                                         int SideLength) const {
  QString text = FieldValue(Field1);
  // Length replaces a missing text and is no field width: existing text is neither padded nor cut.
  // With Length 4 and SideLength 1 a missing value gives 6 blanks, "AB" gives 4 characters.
  if (text.isEmpty() && Length > 0) text = Blanks(Length);
  return Sides(text, SideLength);
}

QString VBNormal::ExportFieldValueDate(const ado::Field& Field1, bool RetureValue,
                                       int SideLength) const {
  // RetureValue chooses the layout. With it, a missing date becomes ten blanks, the width of
  // YYYY-MM-DD, and the side blanks are added; without it, a missing date gives empty text and
  // even a valid date gets no side blanks.
  QString text = FieldValue(Field1);
  if (vb::IsDate(text))
    text = vb::Format(text, QStringLiteral("YYYY-MM-DD"));
  else
    text = RetureValue ? Blanks(10) : QString();
  return RetureValue ? Sides(text, SideLength) : text;
}

QString VBNormal::ExportFieldValueNum(const ado::Field& Field1, int Length, int SideLength,
                                      int PALength) const {
  const QString value = FieldValue(Field1);
  QString text;
  // Only a zero prints as blanks: small values (0.3 亩) are real values.
  if (vb::IsNumeric(value) && vb::CDbl(value) != 0) {
    const int decimals = std::max(PALength, 0);
    const QString pattern =
        decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
    text = vb::Format(value, pattern);
    // Format writes a fixed number of decimals, and the surplus zeros go afterwards. With PALength
    // 2, 3.5 becomes "3.50" and then "3.5"; 10 becomes "10.00", "10." and then "10". The counter
    // keeps the loop off the integer part: with PALength 0, "10" keeps its zero.
    int removed = 0;
    while (removed < decimals && text.endsWith(u'0')) {
      text.chop(1);
      ++removed;
    }
    if (text.endsWith(u'.')) text.chop(1);
  } else {
    text = Blanks(Length);
  }
  return Sides(text, SideLength);
}

bool VBNormal::PlainDecimal(QStringView value) {
  // digits counts the integer part only, and setting it to 0 is how the later tests reject a text.
  // "-12.5" passes; ".5" has no integer digit and "12." no decimal, so both fail.
  qsizetype i = !value.isEmpty() && value[0] == u'-' ? 1 : 0, digits = 0;
  while (i < value.size() && value[i] >= u'0' && value[i] <= u'9') ++i, ++digits;
  // A double ends near 1.8E308, so the length of the integer part alone decides whether the value
  // stays in range.
  if (digits > 300) digits = 0;
  if (digits > 0 && i < value.size() && value[i] == u'.') {
    const qsizetype point = ++i;
    while (i < value.size() && value[i] >= u'0' && value[i] <= u'9') ++i;
    if (i == point) digits = 0;
  }
  return digits > 0 && i == value.size();
}

QString VBNormal::SqlNumValue(const QString& value) const {
  // A plain decimal is a number as it is written.
  if (PlainDecimal(value)) return value;
  return vb::IsNumeric(value) ? CNumber(value) : QStringLiteral("Null");
}

QString VBNormal::SqlNumValueADO(const ado::Field& Field1) const {
  return SqlNumValue(FieldValue(Field1));
}

// Blanks that FieldValueMO leaves around a number do no harm: they fail PlainDecimal, and CNumber
// then trims them.
QString VBNormal::SqlNumValueMO(const mo::Field& Field1) const {
  return SqlNumValue(FieldValueMO(Field1));
}

QString VBNormal::SqlDateValue(const QVariant& value) const {
  if (!vb::IsDate(value)) return QStringLiteral("Null");
  return QLatin1Char('\'') + vb::CStr(value) + QLatin1Char('\'');
}

QString VBNormal::SqlDateValueADO(const ado::Field& Field1) const {
  return SqlDateValue(FieldValue(Field1));
}

QString VBNormal::SqlDateValueMO(const mo::Field& Field1) const {
  return SqlDateValue(FieldValueMO(Field1));
}

VBNormal& myVBNormal() {
  // Built on the first call and shared by all callers from then on.
  static VBNormal instance;
  return instance;
}

// ---- tree check boxes ---------------------------------------------------------

void VBNormal::SelectedNode(ctl::Node pNode) const {
  if (pNode.IsNothing()) return;
  // The children copy the state from pNode itself, so its box must already show the new state when
  // this is called.
  if (pNode.CheckState() != Qt::PartiallyChecked) SelectedChildNode(pNode.Child());
  SelectedParentNode(pNode);
  pNode.SetSelected(true);
}

void VBNormal::SelectedChildNode(ctl::Node pNode) const {
  // Siblings in a loop and levels by recursion: a village may have
  // thousands of households, a tree only a few levels.
  for (ctl::Node n = pNode; n; n = n.Next()) {
    // A node without a parent keeps its own state and still hands it down. The node is set before
    // the recursion because its children read it from there.
    const ctl::Node parent = n.Parent();
    if (parent) n.SetChecked(parent.Checked());
    SelectedChildNode(n.Child());
  }
}

void VBNormal::SelectedParentNode(ctl::Node pNode) const {
  for (ctl::Node parent = pNode.Parent(); parent; parent = parent.Parent()) {
    bool all = true, any = false;
    // Stops once the outcome is settled: after one checked and one unchecked child, all is false
    // and any is true, so the parent is partly checked whatever follows. A single partly checked
    // child settles it at once.
    for (ctl::Node c = parent.Child(); c && (all || !any); c = c.Next()) {
      const Qt::CheckState state = c.CheckState();
      all = all && state == Qt::Checked;
      any = any || state != Qt::Unchecked;
    }
    const Qt::CheckState state = all ? Qt::Checked : any ? Qt::PartiallyChecked : Qt::Unchecked;
    // An ancestor that keeps its state keeps those above it as they are.
    if (parent.CheckState() == state) break;
    parent.SetCheckState(state);
  }
}

// ---- list-view cells by header text -------------------------------------------

namespace {

// Columns count from 1, as the headers do. The first is the item's own text and column n is
// subitem n - 1, so column 3 is SubItems(2).
QString CellOf(const ctl::ListItem& item, int column) {
  return column == 1 ? item.Text() : item.SubItems(column - 1);
}

void SetCellOf(const ctl::ListItem& item, int column, const QString& value) {
  if (column == 1) item.SetText(value);
  else item.SetSubItems(column - 1, value);
}

}  // namespace

QString VBNormal::GetListViewValue(const ctl::ListView& ListView1, const ctl::ListItem& Item,
                                   const QString& HeaderText) const {
  const ctl::ColumnHeaders& headers = ListView1.ColumnHeaders();
  for (int i = headers.Count(); i >= 1; --i)
    if (headers.Item(i).Text() == HeaderText) return CellOf(Item, i);
  return QString();
}

void VBNormal::SetListViewValue(ctl::ListView& ListView1, const ctl::ListItem& Item,
                                const QString& HeaderText, const QString& Value) const {
  const ctl::ColumnHeaders& headers = ListView1.ColumnHeaders();
  for (int i = 1; i <= headers.Count(); ++i)
    if (headers.Item(i).Text() == HeaderText) SetCellOf(Item, i, Value);
}

void VBNormal::SetListViewValue2(ctl::ListView& ListView1, const ctl::ListItem& Item,
                                 const QString& HeaderText, const ado::Recordset& rs) const {
  SetListViewValue(ListView1, Item, HeaderText, FieldValue(rs.Fields(HeaderText)));
}

void VBNormal::SetListViewValue3(ctl::ListView& ListView1, ado::Recordset& rs,
                                 const QString& TagFieldName) const {
  if (rs.IsNothing()) return;
  // Which column shows which field, decided once for all rows.
  struct Cell { int column; ado::Field field; };
  std::vector<Cell> cells;
  const ctl::ColumnHeaders& headers = ListView1.ColumnHeaders();
  for (int i = 1; i <= headers.Count(); ++i) {
    const QString name = headers.Item(i).Text();
    // A column whose header names no field gets no entry, so its cells are left untouched.
    if (FieldExist(rs, name)) cells.push_back({i, rs.Fields(name)});
  }
  const ado::Field tag = TagFieldName.isEmpty() ? ado::Field() : rs.Fields(TagFieldName);
  // The field objects fetched above are read again after each MoveNext; this relies on a field
  // giving the value of the current row.
  while (!rs.Eof()) {
    ctl::ListItem item = ListView1.ListItems().Add();
    for (const Cell& c : cells) SetCellOf(item, c.column, FieldValue(c.field));
    if (!TagFieldName.isEmpty()) item.SetTag(FieldValue(tag));
    rs.MoveNext();
  }
}

// ---- combo boxes --------------------------------------------------------------

void VBNormal::ComboIniText(QComboBox* mCombo) const {
  if (!mCombo) return;
  mCombo->setCurrentIndex(-1);
  if (mCombo->isEditable()) mCombo->setEditText(QString());
}

void VBNormal::ComboSetText(QComboBox* mCombo, const QString& Text) const {
  if (!mCombo) return;
  const int i = mCombo->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // The index goes first, because changing it also rewrites the edit text of an editable combo and
  // would wipe out a text set before.
  mCombo->setCurrentIndex(i);
  if (i < 0 && mCombo->isEditable()) mCombo->setEditText(Text);
}

void VBNormal::ComboAddList3(QComboBox* mCombo, ado::Recordset& rs, const QString& FieldName,
                             bool KeepOriginal) const {
  if (!mCombo || rs.IsNothing()) return;
  const ado::Field field = rs.Fields(FieldName);
  for (; !rs.Eof(); rs.MoveNext()) {
    const QVariant v = field.Value();
    if (vb::IsNull(v)) continue;
    const QString text = vb::CStr(v);
    // The search also sees items added by this loop, so with KeepOriginal a value repeated in the
    // recordset enters once.
    if (KeepOriginal && mCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
      continue;
    if (text.trimmed().isEmpty()) continue;
    mCombo->addItem(text);
  }
}

// ---- scratch folder ------------------------------------------------------------

#include <QFile>
#include <QFileInfo>

#include "foundation/VBDialog.h"
#include "foundation/VBProgressBar.h"
#include "platform/vb/App.h"

void VBNormal::DeleteTempFile() const {
  const QString folder = vb::App::Path() + QStringLiteral("/TEMP");
  // The names are collected before the first deletion, so files created while events run in the
  // loop are not touched.
  const QStringList names = myVBDialog().FileDialog(QStringLiteral("*.*"), folder);
  if (names.isEmpty()) return;
  VBProgressBar progress;
  progress.SetProgressBar(0, false, int(qMin<qsizetype>(names.size(), INT_MAX)),
                          QStringLiteral("正在清理临时文件..."));
  for (const QString& name : names) {
    const QString path = folder + QLatin1Char('/') + name;
    // Without forcing: a read-only file stays, as one in use does.
    if (QFileInfo(path).isWritable()) QFile::remove(path);
    // Counts files tried, not files deleted, so the bar reaches its end even when some stay.
    progress.AddProgressBar(true);
  }
  progress.CloseProgressBar();
}
