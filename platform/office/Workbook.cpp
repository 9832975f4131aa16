/*
 * Keeps spreadsheets in memory as sorted rows of cells and converts them to and from workbook
 * files. A sheet owns a pool of texts and a table of styles, so a cell carries only numbers into
 * them, and edits go through Make, StyleId and SetValue to keep those tables in step. Opening
 * builds a full list of sheets, from the zip's XML parts or through freexl, and replaces the open
 * workbook only when that has succeeded. Saving renumbers styles and texts for the whole workbook
 * and hands the parts to Package. Rows written through RowStream bypass the cells and are spliced
 * in behind them on save.
 */
#include "platform/office/Workbook.h"

#include <freexl.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/office/Package.h"
#include "platform/office/Xml.h"

namespace office {

// ---------------------------------------------------------------------------
// Sheet

size_t qHash(const CellStyle& s, size_t seed) {
  // Styles that compare equal must hash alike, or StyleId and StyleTable::Index would miss them. A
  // compared field may be left out here at the cost of more collisions; a field hashed but not
  // compared would break the lookups.
  return qHashMulti(seed, s.numberFormat, s.fontName, s.fontSize, s.bold, s.color, s.horizontal, s.vertical,
                    s.borderLeft, s.borderRight, s.borderTop, s.borderBottom);
}

// Remembers the last row found, so a run of cells in one row costs a single map search. The
// pointer survives the adding of other rows because map nodes do not move, but whoever erases the
// row or replaces mRows has to reset mLastRow, as Clear, Shift and CopySheet do. A missing row is
// not remembered.
Sheet::Row* Sheet::RowAt(int row, bool make) {
  if (mLastRow && mLastRowNumber == row) return mLastRow;
  Row* cells = nullptr;
  if (make) {
    cells = &mRows[row];
  } else {
    const auto it = mRows.find(row);
    if (it == mRows.end()) return nullptr;
    cells = &it->second;
  }
  mLastRowNumber = row;
  mLastRow = cells;
  return cells;
}

// The const_cast lets a lookup update the row cache; with `make` false no row is added. Even
// reading therefore writes to the sheet, so two threads must not read one sheet at the same time.
const Sheet::Cell* Sheet::Find(int row, int column) const {
  const Row* found = const_cast<Sheet*>(this)->RowAt(row, false);
  if (!found) return nullptr;
  const Row& cells = *found;
  const auto c = std::lower_bound(cells.begin(), cells.end(), column,
                                  [](const Cell& cell, int col) { return cell.column < col; });
  return c != cells.end() && c->column == column ? &*c : nullptr;
}

// Finds or adds the cell, keeping the row sorted by column as the binary searches require. The
// reference holds until another cell is added to or erased from the same row, since the row's
// cells may then move. A new cell has kind kNone, so a following SetValue releases no text for it.
Sheet::Cell& Sheet::Make(int row, int column) {
  Row& cells = *RowAt(row, true);
  // Cells mostly come in rising columns: at the end of their row.
  if (cells.empty() || cells.back().column < column) {
    Cell& cell = cells.emplace_back();
    cell.column = column;
    cell.style = 0;
    cell.kind = kNone;
    cell.number = 0;
    return cell;
  }
  auto c = std::lower_bound(cells.begin(), cells.end(), column,
                            [](const Cell& cell, int col) { return cell.column < col; });
  // Columns beyond the last one were handled above, so the search cannot have ended past the row's
  // last cell.
  if (c->column == column) return *c;
  c = cells.insert(c, Cell());
  c->column = column;
  c->style = 0;
  c->kind = kNone;
  c->number = 0;
  return *c;
}

// Gives the sheet's number for a style, adding it when new. The style used last is compared first,
// so a run of cells in one style needs no hashing. That comparison needs mStyles to hold at least
// one entry.
quint32 Sheet::StyleId(const CellStyle& style) {
  if (mStyles[mLastStyle] == style) return mLastStyle;
  const auto it = mStyleIds.constFind(style);
  if (it != mStyleIds.cend()) return mLastStyle = *it;
  const quint32 id = quint32(mStyles.size());
  mStyles.push_back(style);
  mStyleIds.insert(style, id);
  return mLastStyle = id;
}

// Gives back the cell's use of its text but leaves the cell itself as it was. The caller must
// overwrite or discard the cell straight away: a second Drop would release the text twice and
// spoil its use count.
void Sheet::Drop(const Cell& cell) {
  if (cell.kind == kText) mTexts.Release(cell.text);
}

void Sheet::SetValue(Cell& cell, Kind kind, QStringView text, double number) {
  // The new text is taken before the old one is let go: the same text kept
  // stays where it is.
  const quint32 id = kind == kText ? mTexts.Add(text) : 0;
  const bool dropped = cell.kind == kText;
  Drop(cell);
  cell.kind = kind;
  if (kind == kText) cell.text = id;
  else cell.number = number;
  // Tidy renumbers texts by walking the cells, so it waits until this cell has its new kind and
  // id; run earlier, it would miss the new text's id.
  if (dropped) Tidy();
}

// Compact gives the surviving texts new ids, so the cells are rewritten in the same step. This
// works only while all text cells are reachable through mRows. The walk covers the whole sheet,
// which is why Wasteful asks for a large amount of waste first.
void Sheet::Tidy() {
  if (!mTexts.Wasteful()) return;
  const std::vector<quint32> renumber = mTexts.Compact();
  for (auto& [row, cells] : mRows)
    for (Cell& c : cells)
      if (c.kind == kText) c.text = renumber[c.text];
}

// These two setters replace the value and leave the style of an existing cell alone; a cell made
// here starts with style 0. The overloads with a style set both.
void Sheet::SetText(int row, int column, const QString& text) { SetValue(Make(row, column), kText, text, 0); }
void Sheet::SetNumber(int row, int column, double value) { SetValue(Make(row, column), kNumber, {}, value); }

void Sheet::SetText(int row, int column, const QString& text, const CellStyle& style) {
  const quint32 id = StyleId(style);
  Cell& cell = Make(row, column);
  cell.style = id;
  SetValue(cell, kText, text, 0);
}

void Sheet::SetNumber(int row, int column, double value, const CellStyle& style) {
  const quint32 id = StyleId(style);
  Cell& cell = Make(row, column);
  cell.style = id;
  SetValue(cell, kNumber, {}, value);
}

// Removes the cell together with its style, unlike setting an empty text, which keeps the cell and
// its style.
void Sheet::Clear(int row, int column) {
  const auto it = mRows.find(row);
  if (it == mRows.end()) return;
  Row& cells = it->second;
  const auto c = std::lower_bound(cells.begin(), cells.end(), column,
                                  [](const Cell& cell, int col) { return cell.column < col; });
  if (c == cells.end() || c->column != column) return;
  const bool text = c->kind == kText;
  Drop(*c);
  cells.erase(c);
  // A row without cells must not stay: MaxColumn reads the last cell of the rows it walks, and
  // MaxRow and Rows would still count this one. The cached pointer goes when it points to the row
  // being erased.
  if (cells.empty()) {
    if (mLastRow == &cells) mLastRow = nullptr;
    mRows.erase(it);
  }
  // Waits until the cell has left its row, as the renumbering must not look up a text this cell
  // has already released.
  if (text) Tidy();
}

QVariant Sheet::Value(int row, int column) const {
  const Cell* c = Find(row, column);
  if (!c || c->kind == kNone) return QVariant();
  if (c->kind == kNumber) return c->number;
  return mTexts.At(c->text).toString();
}

QString Sheet::Text(int row, int column) const {
  const Cell* c = Find(row, column);
  if (!c || c->kind == kNone) return QString();
  // Fifteen digits show 0.1 as 0.1, where the seventeen that Num writes to a file would show
  // 0.10000000000000001.
  if (c->kind == kNumber) return QString::number(c->number, 'g', 15);
  return mTexts.At(c->text).toString();
}

CellStyle Sheet::Style(int row, int column) const {
  const Cell* c = Find(row, column);
  // A place without a cell reads as the default style, and asking for it does not create the cell.
  return c ? mStyles[c->style] : CellStyle();
}

void Sheet::SetStyle(int row, int column, const CellStyle& style) { Make(row, column).style = StyleId(style); }

// Applies `edit` to the cells of the range and makes those that are missing, so borders can be set
// on empty places. Reversed columns return at once: RowAt would otherwise leave rows without a
// cell, which MaxColumn cannot take.
void Sheet::EditStyles(const CellRange& r, const std::function<void(CellStyle&)>& edit) {
  // Each style of the range is edited once: the cells of one style get one
  // new style.
  if (r.column1 > r.column2) return;
  std::vector<qint64> edited;
  for (int row = r.row1; row <= r.row2; ++row) {
    // A new row gets room for the range's cells at once.
    Row& cells = *RowAt(row, true);
    if (cells.empty()) cells.reserve(size_t(r.column2 - r.column1) + 1);
    for (int col = r.column1; col <= r.column2; ++col) {
      Cell& c = Make(row, col);
      // The first cell sizes the table to the styles known at that time, with -1 for one not
      // edited yet. A range of 10,000 cells in two styles thus calls `edit` twice.
      if (c.style >= edited.size()) edited.resize(mStyles.size(), -1);
      if (edited[c.style] < 0) {
        // Edited as a copy and registered through StyleId: a change inside mStyles would also
        // restyle cells outside the range and leave mStyleIds with an outdated key.
        CellStyle s = mStyles[c.style];
        edit(s);
        edited[c.style] = StyleId(s);
      }
      c.style = quint32(edited[c.style]);
    }
  }
}

// Existing merges that share a cell with the new range are dissolved first, so the new one does
// not overlap them. A range of one cell is not stored, which makes merging a single cell the way
// to undo the merge covering it.
void Sheet::Merge(const CellRange& r) {
  auto overlaps = [&](const CellRange& m) {
    return !(m.row2 < r.row1 || m.row1 > r.row2 || m.column2 < r.column1 || m.column1 > r.column2);
  };
  mMerges.erase(std::remove_if(mMerges.begin(), mMerges.end(), overlaps), mMerges.end());
  if (r.row1 != r.row2 || r.column1 != r.column2) mMerges.push_back(r);
}

void Sheet::SetBorders(const CellRange& r) {
  EditStyles(r, [](CellStyle& s) { s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = true; });
}

// A width of 0 or less forgets the column's width. ColumnWidth then reports 0, meaning none is
// set, and the save writes no col element for it.
void Sheet::SetColumnWidth(int column, double width) {
  if (width <= 0) mWidths.erase(column);
  else mWidths[column] = width;
}

double Sheet::ColumnWidth(int column) const {
  auto it = mWidths.find(column);
  return it == mWidths.end() ? 0 : it->second;
}

namespace {
void ShiftRange(int& a, int& b, int at, int delta, bool* gone) {
  *gone = false;
  if (delta > 0) {
    // An insert at the range's first line pushes the whole range down, because the new lines come
    // before it: two lines at 5 turn 5..8 into 7..10, but 3..8 into 3..10.
    if (a >= at) a += delta, b += delta;
    else if (b >= at) b += delta;  // an insert inside the range widens it
    return;
  }
  const int n = -delta, end = at + n - 1;  // removed lines at..end
  if (b < at) return;
  if (a > end) {
    a -= n, b -= n;
    return;
  }
  const int keepBefore = std::max(0, at - a), keepAfter = std::max(0, b - end);
  if (keepBefore + keepAfter == 0) {
    *gone = true;
    return;
  }
  a = std::min(a, at);
  b = a + keepBefore + keepAfter - 1;
}

void ShiftMerges(std::vector<CellRange>& merges, int at, int delta, bool byRow) {
  std::vector<CellRange> out;
  for (CellRange m : merges) {
    bool gone = false;
    if (byRow) ShiftRange(m.row1, m.row2, at, delta, &gone);
    else ShiftRange(m.column1, m.column2, at, delta, &gone);
    // A merge cut down to one cell is dropped: A1:A2 without row 2 would be A1 alone.
    if (!gone && (m.row1 != m.row2 || m.column1 != m.column2)) out.push_back(m);
  }
  merges = out;
}
}  // namespace

void Sheet::Shift(int at, int delta, bool byRow) {
  const auto gone = [&](int line) { return delta < 0 && line >= at && line < at - delta; };
  const auto moved = [&](int line) { return line >= at ? line + delta : line; };
  std::map<int, Row> rows;
  for (auto& [row, cells] : mRows) {
    if (byRow) {
      if (gone(row)) {
        for (const Cell& c : cells) Drop(c);
        continue;
      }
      // Shifting does not change the order of the rows that remain, so the end of the new map is
      // the right hint and the insert needs no search.
      rows.emplace_hint(rows.end(), moved(row), std::move(cells));
      continue;
    }
    // Columns keep their order when they move: the cells left stay sorted.
    Row kept;
    kept.reserve(cells.size());
    for (Cell c : cells) {
      if (gone(c.column)) {
        Drop(c);
        continue;
      }
      c.column = moved(c.column);
      kept.push_back(c);
    }
    // A row that had cells only in the deleted columns disappears, keeping the rule that a stored
    // row has at least one cell.
    if (!kept.empty()) rows.emplace_hint(rows.end(), row, std::move(kept));
  }
  mRows = std::move(rows);
  // The cached pointer led into the old map, whose nodes have just been destroyed.
  mLastRow = nullptr;
  ShiftMerges(mMerges, at, delta, byRow);
  if (!byRow) {
    std::map<int, double> w;
    for (auto [c, width] : mWidths)
      if (!gone(c)) w[moved(c)] = width;
    mWidths = w;
  }
  // Left to the end because the texts are renumbered through mRows: during the loops above the
  // cells are spread over two maps, and some would keep old ids.
  Tidy();
}

// In these four calls a place or count below 1 changes nothing and reports no error. Shift relies
// on this, since ShiftRange treats a delta that is not above 0 as a removal.
void Sheet::InsertRows(int row, int count) {
  if (row < 1 || count < 1) return;
  Shift(row, count, true);
}

void Sheet::DeleteRows(int row, int count) {
  if (row < 1 || count < 1) return;
  Shift(row, -count, true);
}

void Sheet::InsertColumns(int column, int count) {
  if (column < 1 || count < 1) return;
  Shift(column, count, false);
}

void Sheet::DeleteColumns(int column, int count) {
  if (column < 1 || count < 1) return;
  Shift(column, -count, false);
}

int Sheet::MaxRow() const {
  int n = mRows.empty() ? 0 : mRows.rbegin()->first;
  return mStream ? std::max(n, mStream->LastRow()) : n;
}

// Lists the rows held as cells, from `from` on, in rising order. Streamed rows are not among them,
// as they exist only as markup, although MaxRow and MaxColumn do count them.
std::vector<int> Sheet::Rows(int from) const {
  std::vector<int> rows;
  for (auto it = mRows.lower_bound(from); it != mRows.end(); ++it) rows.push_back(it->first);
  return rows;
}

// The cells of a row are sorted, so its last one is its widest, but every stored row has to be
// visited. Callers in a loop do better to keep the result.
int Sheet::MaxColumn() const {
  int n = mStream ? mStream->LastColumn() : 0;
  for (const auto& [row, cells] : mRows) n = std::max(n, cells.back().column);
  return n;
}

// ---------------------------------------------------------------------------
// Workbook

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

// Columns count in letters without a zero, hence the n - 1 at both steps. For 52, 51 % 26 = 25
// gives Z and 51 / 26 = 1 gives A, so the result is AZ. Zero or a negative column gives an empty
// text.
QString Workbook::ColumnLetters(int column) {
  QString s;
  for (int n = column; n > 0; n = (n - 1) / 26) s.prepend(QChar(u'A' + (n - 1) % 26));
  return s;
}

QString Workbook::CellRef(int column, int row) { return ColumnLetters(column) + QString::number(row); }

Status Workbook::New() {
  // Sheets and style table are dropped together: a sheet's row stream keeps a plain pointer to the
  // table and must not be used after it.
  mSheets.clear();
  mStyles.reset();
  mSheets.push_back(std::make_unique<Sheet>(QStringLiteral("Sheet1")));
  mPath.clear();
  mOpen = true;
  mActive = 1;
  return Status::Ok();
}

QStringList Workbook::SheetNames() const {
  QStringList names;
  for (const auto& s : mSheets) names << s->Name();
  return names;
}

Sheet* Workbook::SheetAt(int index) {
  return index >= 1 && index <= SheetCount() ? mSheets[size_t(index - 1)].get() : nullptr;
}

// IndexOf answers 0 for an unknown name, which SheetAt turns into null. The match is
// case-sensitive, while SheetNameError refuses a name that differs from another merely in case.
Sheet* Workbook::SheetNamed(const QString& name) { return SheetAt(IndexOf(name)); }

int Workbook::IndexOf(const QString& name) const {
  for (int i = 0; i < SheetCount(); ++i)
    if (mSheets[size_t(i)]->Name() == name) return i + 1;
  return 0;
}

// Returns the reason a name is refused, or an empty text when it may be used. `except` is the
// 1-based index of the sheet being renamed, so that its own name does not count as taken and
// "data" can become "Data". The limit of 31 counts UTF-16 units.
QString Workbook::SheetNameError(const QString& name, int except) const {
  if (name.isEmpty()) return QStringLiteral("工作表名称不能为空");
  if (name.size() > 31) return QStringLiteral("工作表名称“%1”超过31个字符").arg(name);
  static const QRegularExpression bad(QStringLiteral("[:\\\\/?*\\[\\]]"));
  if (name.contains(bad) || name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
    return QStringLiteral("工作表名称“%1”含有不允许的字符").arg(name);
  for (int i = 0; i < SheetCount(); ++i)
    if (i + 1 != except && mSheets[size_t(i)]->Name().compare(name, Qt::CaseInsensitive) == 0)
      return QStringLiteral("已有名为“%1”的工作表").arg(name);
  return {};
}

Status Workbook::AddSheet(const QString& name, int before) {
  if (!mOpen) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的工作簿"));
  if (const QString e = SheetNameError(name); !e.isEmpty()) return Status::Fail(ErrArgument, e);
  // `before` counts from 1, and a value outside the present sheets appends: with three sheets, 2
  // inserts at position 1 of the vector, while 0 or 9 adds at the end.
  const int at = before >= 1 && before <= SheetCount() ? before - 1 : SheetCount();
  mSheets.insert(mSheets.begin() + at, std::make_unique<Sheet>(name));
  return Status::Ok();
}

Status Workbook::RenameSheet(int index, const QString& name) {
  Sheet* s = SheetAt(index);
  if (!s) return Status::Fail(ErrNotFound, QStringLiteral("没有第%1个工作表").arg(index));
  if (const QString e = SheetNameError(name, index); !e.isEmpty()) return Status::Fail(ErrArgument, e);
  s->mName = name;
  return Status::Ok();
}

Status Workbook::CopySheet(int index, const QString& name, int before) {
  const Sheet* from = SheetAt(index);
  if (!from) return Status::Fail(ErrNotFound, QStringLiteral("没有第%1个工作表").arg(index));
  // `from` stays valid although the vector may grow, because the vector holds pointers and the
  // sheets themselves do not move. A refused name returns here with nothing added.
  if (Status s = AddSheet(name, before); !s) return s;
  Sheet* to = SheetNamed(name);
  // The cells hold numbers into the sheet's texts and styles, so rows, pool and both style tables
  // must be copied together. Text uses need no recount, since the pool's counts describe exactly
  // these cells.
  to->mRows = from->mRows;
  to->mLastRow = nullptr;
  to->mTexts = from->mTexts;
  to->mStyles = from->mStyles;
  to->mStyleIds = from->mStyleIds;
  to->mMerges = from->mMerges;
  to->mWidths = from->mWidths;
  to->mPage = from->mPage;
  return Status::Ok();
}

Status Workbook::DeleteSheet(int index) {
  if (!SheetAt(index)) return Status::Fail(ErrNotFound, QStringLiteral("没有第%1个工作表").arg(index));
  if (SheetCount() == 1) return Status::Fail(ErrArgument, QStringLiteral("工作簿至少要有一个工作表"));
  mSheets.erase(mSheets.begin() + (index - 1));
  // Keeps the active index inside the shorter list: when the third of three sheets is active and
  // one is deleted, the index becomes 2.
  mActive = std::clamp(mActive, 1, SheetCount());
  return Status::Ok();
}

namespace {

const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Number formats Excel knows by id.
const std::pair<int, const char*> kBuiltinFormats[] = {
    {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"},
    {10, "0.00%"}, {11, "0.00E+00"}, {14, "yyyy/m/d"}, {49, "@"}};

// Text for a part: whole code points in UTF-8 (a character outside the BMP
// is one four-byte sequence, not two halves), markup escaped.
QByteArray Esc(const QString& s) {
  QByteArray out = XmlText(s).toUtf8();
  // The ampersand is replaced first; done later, it would escape the entities already put in,
  // turning &lt; into &amp;lt;.
  out.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
  return out;
}

// Seventeen significant digits are enough for any finite double to read back as exactly the same
// value.
QByteArray Num(double v) { return QByteArray::number(v, 'g', 17); }

// Codes without a name give null, and StyleTable::Make then writes no attribute. That is how code
// 1 survives a save: HorizontalCode reads a missing attribute back as 1, as VerticalCode reads one
// back as 0.
const char* HorizontalName(int h) {
  switch (h) {
    case 2: return "left";
    case 3: return "center";
    case 4: return "right";
  }
  return nullptr;
}
const char* VerticalName(int v) {
  switch (v) {
    case 1: return "top";
    case 2: return "center";
    case 3: return "bottom";
  }
  return nullptr;
}
// Reads more than HorizontalName writes: centerContinuous is taken as center, and an alignment
// without a code of its own falls back to 1.
int HorizontalCode(const QByteArray& s) {
  if (s == "left") return 2;
  if (s == "center" || s == "centerContinuous") return 3;
  if (s == "right") return 4;
  return 1;
}
int VerticalCode(const QByteArray& s) {
  if (s == "top") return 1;
  if (s == "center") return 2;
  if (s == "bottom") return 3;
  return 0;
}

// Colour &HBBGGRR as the ARGB text of the format.
QByteArray Argb(int bgr) {
  // Red sits in the lowest byte, so 0x0000FF comes out as FFFF0000. The full alpha in front also
  // keeps the text at eight digits, as no leading zero can be lost.
  const int r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return QByteArray::number(0xFF000000u | quint32(r << 16) | quint32(g << 8) | quint32(b), 16).toUpper();
}
// Looks at the last six digits alone, so RRGGBB and AARRGGBB both work: FFFF0000 gives 0x0000FF.
// Text that is not hexadecimal, or is empty, gives -1, which StyleTable::Make takes as no colour.
int Bgr(const QByteArray& argb) {
  bool ok = false;
  const quint32 v = argb.right(6).toUInt(&ok, 16);
  if (!ok) return -1;
  return int(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// A number in digits alone, from `min` to `max`; false for anything else
// (a sign, blanks, a number past the range).
bool ParseNumber(const QByteArray& digits, int min, int max, int* out) {
  // Ten digits are enough for any int and cannot overflow the 64-bit sum, so the range can be
  // tested after the loop. `out` is left alone on failure.
  if (digits.isEmpty() || digits.size() > 10) return false;
  qint64 n = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + (ch - '0');
  }
  if (n < min || n > max) return false;
  *out = int(n);
  return true;
}

// An ISO 8601 date, or date and time, as the day number of the 1900 date
// system (day 1 = 1900-01-01, with the fraction of the day); false for a text
// that is no date or a date outside 1900-01-01 to 9999-12-31.
bool DateSerial(const QString& text, double* serial) {
  QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!at.isValid()) {
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid()) return false;
    at = QDateTime(day, QTime(0, 0), Qt::UTC);
  }
  const QDate day = at.date();
  if (day < QDate(1900, 1, 1) || day > QDate(9999, 12, 31)) return false;
  // Day 60 is the 29th of February 1900 that the 1900 system counts.
  qint64 days = QDate(1899, 12, 31).daysTo(day);
  // 1900-02-28 stays day 59, while 1900-03-01, the 60th day after the base, becomes 61. The time
  // is added as a fraction, so noon adds 0.5.
  if (days >= 60) ++days;
  *serial = double(days) + at.time().msecsSinceStartOfDay() / 86400000.0;
  return true;
}

// Parses "AZ3" into column 52, row 3: capital letters up to XFD, then a row
// of the sheet's 1,048,576; false for anything else.
bool ParseRef(const QByteArray& ref, int* col, int* row) {
  int c = 0, i = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
    c = c * 26 + (ref[i++] - 'A' + 1);
    // Tested after each letter, so a long run of letters ends here before c can overflow.
    if (c > RowStream::kMaxColumns) return false;
  }
  int r = 0;
  // Nothing is written to the caller until letters and digits have both passed. A reference with a
  // dollar sign or small letters fails, since the digits must start right after the capitals.
  if (c == 0 || !ParseNumber(ref.mid(i), 1, RowStream::kMaxRows, &r)) return false;
  *col = c;
  *row = r;
  return true;
}

}  // namespace

// Styles, shared as Excel keeps them: fonts, borders, formats and the cell
// formats made of them. A workbook keeps one table while it is open, so the
// numbers given to streamed rows hold when it is saved.
class StyleTable {
 public:
  // The number of the cell format of `s` (0: the default).
  int Index(const CellStyle& s) {
    if (s == CellStyle()) return 0;
    const auto known = mByStyle.constFind(s);
    if (known != mByStyle.cend()) return *known;
    // Different styles may share one format: a font size of 0 is written as 11, so it ends in the
    // same markup as a real 11 and IndexIn returns the same number.
    const int xf = Make(s);
    mByStyle.insert(s, xf);
    return xf;
  }

  // The styles part without its XML declaration.
  QByteArray Xml() const {
    // The blocks must follow the order the schema sets for a style sheet, and the numbers used in
    // the formats are positions in these lists.
    QByteArray x = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!mCustomFormats.isEmpty())
      x += "<numFmts count=\"" + QByteArray::number(mCustomFormats.size()) + "\">" + mNumFmts + "</numFmts>";
    x += "<fonts count=\"" + QByteArray::number(mFonts.size()) + "\">" + mFonts.join() + "</fonts>";
    // Excel reserves the first two fills for these patterns, so both are written although the
    // formats made here use fill 0 alone.
    x += "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>";
    x += "<borders count=\"" + QByteArray::number(mBorders.size()) + "\">" + mBorders.join() + "</borders>";
    x += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    x += "<cellXfs count=\"" + QByteArray::number(mXfs.size()) + "\">" + mXfs.join() + "</cellXfs>";
    x += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
    return x;
  }

 private:
  // The cell format of a style not met before, and the fonts, borders and
  // formats it is made of.
  int Make(const CellStyle& s);
  // Finds an element by its finished markup or appends it. Entries are not removed or reordered,
  // because streamed rows have already written format numbers into their markup and those must
  // still hold at the save.
  static int IndexIn(QList<QByteArray>& list, QHash<QByteArray, int>& ids, const QByteArray& item) {
    const auto it = ids.constFind(item);
    if (it != ids.cend()) return *it;
    list << item;
    ids.insert(item, int(list.size()) - 1);
    return int(list.size()) - 1;
  }
  QList<QByteArray> mFonts{
      "<font><sz val=\"11\"/><name val=\"宋体\"/><family val=\"3\"/><charset val=\"134\"/></font>"};
  QList<QByteArray> mBorders{"<border><left/><right/><top/><bottom/><diagonal/></border>"};
  QList<QByteArray> mXfs{"<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"};
  // These are seeded from the first entries of the lists above, so they must stay declared after
  // them: members are initialised in the order of declaration. The seeds let a style equal to the
  // default reuse number 0.
  QHash<QByteArray, int> mFontIds{{mFonts[0], 0}}, mBorderIds{{mBorders[0], 0}}, mXfIds{{mXfs[0], 0}};
  QHash<CellStyle, int> mByStyle;
  QHash<QString, int> mCustomFormats;
  QByteArray mNumFmts;
};

int StyleTable::Make(const CellStyle& s) {
  QByteArray font = "<font>";
  if (s.bold) font += "<b/>";
  font += "<sz val=\"" + Num(s.fontSize > 0 ? s.fontSize : 11) + "\"/>";
  if (s.color >= 0) font += "<color rgb=\"" + Argb(s.color) + "\"/>";
  font += "<name val=\"" + Esc(s.fontName.isEmpty() ? QStringLiteral("宋体") : s.fontName) +
          "\"/><family val=\"3\"/><charset val=\"134\"/></font>";
  QByteArray border = "<border>";
  for (auto [on, side] : {std::pair{s.borderLeft, "left"}, std::pair{s.borderRight, "right"},
                          std::pair{s.borderTop, "top"}, std::pair{s.borderBottom, "bottom"}})
    border += on ? QByteArray("<") + side + " style=\"thin\"><color indexed=\"64\"/></" + side + ">"
                 : QByteArray("<") + side + "/>";
  border += "<diagonal/></border>";
  int fmt = -1;
  const QString f = s.numberFormat.isEmpty() ? QStringLiteral("General") : s.numberFormat;
  for (auto [id, text] : kBuiltinFormats)
    if (f == QLatin1String(text)) fmt = id;
  if (fmt < 0) {
    if (!mCustomFormats.contains(f)) {
      // Numbers below 164 are left to built-in formats. The size is read before the entry is
      // added, so the first two custom formats get 164 and 165.
      const int id = 164 + int(mCustomFormats.size());
      mCustomFormats[f] = id;
      mNumFmts += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"" + Esc(f) + "\"/>";
    }
    fmt = mCustomFormats[f];
  }
  const int fontId = IndexIn(mFonts, mFontIds, font), borderId = IndexIn(mBorders, mBorderIds, border);
  QByteArray xf = "<xf numFmtId=\"" + QByteArray::number(fmt) + "\" fontId=\"" + QByteArray::number(fontId) +
                  "\" fillId=\"0\" borderId=\"" + QByteArray::number(borderId) + "\" xfId=\"0\"";
  // Number 0 is the default in all three lists, so the apply flags are needed just for the parts
  // that differ from it.
  if (fmt) xf += " applyNumberFormat=\"1\"";
  if (fontId) xf += " applyFont=\"1\"";
  if (borderId) xf += " applyBorder=\"1\"";
  const char* h = HorizontalName(s.horizontal);
  const char* v = VerticalName(s.vertical);
  if (h || v) {
    xf += " applyAlignment=\"1\"><alignment";
    if (h) xf += QByteArray(" horizontal=\"") + h + "\"";
    if (v) xf += QByteArray(" vertical=\"") + v + "\"";
    xf += "/></xf>";
  } else {
    xf += "/>";
  }
  return IndexIn(mXfs, mXfIds, xf);
}

// ---------------------------------------------------------------------------
// RowStream

namespace {
// Rows are kept in memory up to this size, then appended to the scratch file.
constexpr qsizetype kFlushAt = qsizetype(1) << 20;
}  // namespace

RowStream::RowStream(StyleTable* styles) : mStyles(styles) {}
RowStream::~RowStream() = default;

// The number belongs to the workbook's shared style table, so it can be fetched once and passed
// for many rows, also to the streams of the workbook's other sheets.
int RowStream::Style(const CellStyle& style) { return mStyles->Index(style); }

namespace {
void AppendNumber(QByteArray& out, int n) {
  char digits[16];
  // Sixteen characters are ample, since the longest int, -2147483648, takes eleven; the conversion
  // cannot run out of room.
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end - digits);
}
// `s` as text of a part in UTF-8: markup escaped (quotes too with
// `quotes`), only the characters XML allows (the rare text with others goes
// through XmlText first).
void AppendEscaped(QByteArray& out, QStringView s, bool quotes) {
  const qsizetype at = out.size();
  // At most six bytes for a UTF-16 unit (an entity; a pair of units is four).
  const qsizetype need = at + 6 * s.size();
  // Growing at least twofold keeps many small appends from reallocating each time, as the
  // worst-case size asked for here is mostly trimmed off again below.
  if (out.capacity() < need) out.reserve(std::max(need, 2 * out.capacity()));
  out.resize(need);
  char* p = out.data() + at;
  const auto put = [&p](const char* text, int n) {
    std::memcpy(p, text, size_t(n));
    p += n;
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c < 0x80) {
      // Leaving the loop means that the text holds something XML forbids; the control falls to the
      // slow path at the end, which discards what was written and starts over.
      if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') break;
      if (c == u'&') put("&amp;", 5);
      else if (c == u'<') put("&lt;", 4);
      else if (c == u'>') put("&gt;", 4);
      else if (c == u'"' && quotes) put("&quot;", 6);
      else *p++ = char(c);
    } else if (c < 0x800) {
      *p++ = char(0xC0 | (c >> 6));
      *p++ = char(0x80 | (c & 0x3F));
    } else if (QChar::isHighSurrogate(c)) {
      if (i + 1 == s.size() || !s[i + 1].isLowSurrogate()) break;
      // A pair is joined before encoding: D83D DE00 is U+1F600 and becomes the bytes F0 9F 98 80.
      // The index moves on to the second half, so that it is not met again as a lone surrogate.
      const char32_t u = QChar::surrogateToUcs4(c, s[++i].unicode());
      *p++ = char(0xF0 | (u >> 18));
      *p++ = char(0x80 | ((u >> 12) & 0x3F));
      *p++ = char(0x80 | ((u >> 6) & 0x3F));
      *p++ = char(0x80 | (u & 0x3F));
    } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
      break;
    } else {
      *p++ = char(0xE0 | (c >> 12));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    }
    // Reached with the last unit once the whole text has been written, and the buffer is cut back
    // to the bytes used. After a break this is skipped.
    if (i + 1 == s.size()) {
      out.resize(p - out.constData());
      return;
    }
  }
  if (s.isEmpty()) {
    out.resize(at);
    return;
  }
  // A character that XML forbids: the text again without such characters.
  out.resize(at);
  // XmlText has to remove whatever breaks out of the loop above, or this call would repeat itself
  // without end.
  AppendEscaped(out, XmlText(s.toString()), quotes);
}
}  // namespace

// Starts a row, to be followed by its cells in rising columns and then EndRow. A wrong row number
// is just noted in mRowBad: the cell calls then do nothing, and EndRow reports it, so a caller
// need check one result per row.
void RowStream::BeginRow(int row) {
  mRow.truncate(0);
  mRowNumber = row;
  mRowColumn = 0;
  mRowBad = row < 1 || row > kMaxRows || row <= mLastRow;
}

// Opens a cell's tag and leaves it unclosed for Text, Number or Styled to complete. With columns
// 1, 2 and 5 in row 7, the first two carry no reference and the third gets r="E7". A column that
// does not rise, or lies past the sheet, spoils the whole row.
void RowStream::Cell(int column, int style) {
  if (column <= mRowColumn || column > kMaxColumns) mRowBad = true;
  if (mRowBad) return;
  // A cell's place is told by its order in the row where it follows the cell
  // before; only a cell after a gap needs its reference.
  mRow.append("<c");
  if (column != mRowColumn + 1) {
    mRow.append(" r=\"").append(Workbook::ColumnLetters(column).toLatin1());
    AppendNumber(mRow, mRowNumber);
    mRow.append('"');
  }
  if (style) {
    mRow.append(" s=\"");
    AppendNumber(mRow, style);
    mRow.append('"');
  }
  mRowColumn = column;
}

void RowStream::Text(int column, const QString& text, int style) {
  Cell(column, style);
  if (mRowBad) return;
  // Blanks at either end need xml:space="preserve", as a reader may drop them otherwise. The text
  // goes inline into the cell, so a streamed sheet adds nothing to the shared strings.
  const bool keep = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
  mRow.append(keep ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>");
  AppendEscaped(mRow, text, false);
  mRow.append("</t></is></c>");
}

void RowStream::Number(int column, double value, int style) {
  Cell(column, style);
  if (!mRowBad) mRow.append("><v>").append(Num(value)).append("</v></c>");
}

// An empty cell that has just a format, such as the borders of a blank field.
void RowStream::Styled(int column, int style) {
  Cell(column, style);
  if (!mRowBad) mRow.append("/>");
}

Status RowStream::EndRow() {
  // A failed write to the scratch file is final: the same failure is returned for the rows that
  // follow.
  if (!mState) return mState;
  // A misplaced row does not touch mState. Nothing of it reaches the buffer and mLastRow stays, so
  // the caller may begin the same row number again with correct cells.
  if (mRowBad) {
    mRow.truncate(0);
    return Status::Fail(ErrArgument, mRowNumber <= mLastRow || mRowNumber < 1 || mRowNumber > kMaxRows
                                         ? QStringLiteral("第%1行不在已写的行之后或超出工作表的%2行").arg(mRowNumber).arg(kMaxRows)
                                         : QStringLiteral("第%1行的列不是依次向后的").arg(mRowNumber));
  }
  // Room for a full flush and 64 KB more, so a row of up to that size that crosses the mark does
  // not make the buffer grow.
  if (mBuffer.capacity() < kFlushAt) mBuffer.reserve(kFlushAt + (qsizetype(64) << 10));
  mBuffer.append("<row r=\"");
  AppendNumber(mBuffer, mRowNumber);
  mBuffer.append("\">").append(mRow).append("</row>");
  mRow.truncate(0);
  // 0 stands for no row written yet, since row numbers start at 1. The save compares this first
  // row with the last of the sheet's own cells.
  if (!mFirstRow) mFirstRow = mRowNumber;
  mLastRow = mRowNumber;
  mLastColumn = std::max(mLastColumn, mRowColumn);
  ++mRows;
  if (mBuffer.size() >= kFlushAt) {
    QString ignored;
    return Flush(&ignored);
  }
  return Status::Ok();
}

// Writes the buffered rows out and gives the path of the scratch file, which is made by the first
// call even when no row is waiting. A failure is kept in mState, because part of the buffer may
// already be in the file and a second try could write it twice.
Status RowStream::Flush(QString* path) {
  if (!mState) return mState;
  if (!mFile) {
    mFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tarvokin-rows-XXXXXX.xml"));
    if (!mFile->open()) {
      mState = Status::Fail(ErrFile, QStringLiteral("无法建立临时文件：%1").arg(mFile->errorString()));
      return mState;
    }
  }
  // Flushing the file matters as much as writing it: the package later opens it by its name and
  // would not see bytes still held in this object's buffer.
  if (!mBuffer.isEmpty() && (mFile->write(mBuffer) != mBuffer.size() || !mFile->flush())) {
    mState = Status::Fail(ErrFile, QStringLiteral("无法写入临时文件 %1：%2").arg(mFile->fileName(), mFile->errorString()));
    return mState;
  }
  mBuffer.truncate(0);  // its room kept for the next rows
  *path = mFile->fileName();
  return Status::Ok();
}

// Gives the sheet's stream, the same one on repeated calls, or null with the reason in `why` when
// that is given. The sheet's own cells must all lie above the first streamed row, which is tested
// when the workbook is saved.
RowStream* Workbook::StreamRows(int index, Status* why) {
  Sheet* sheet = SheetAt(index);
  if (!sheet) {
    if (why) *why = Status::Fail(ErrNotFound, QStringLiteral("没有第%1个工作表").arg(index));
    return nullptr;
  }
  if (!sheet->mStream) {
    if (!mStyles) mStyles = std::make_unique<StyleTable>();
    sheet->mStream.reset(new RowStream(mStyles.get()));
    // Nothing is buffered yet; this flush creates the scratch file, so an unusable temporary
    // folder shows here and not after many rows. The stream is dropped on failure, and a later
    // call starts afresh.
    QString path;
    if (Status s = sheet->mStream->Flush(&path); !s) {
      if (why) *why = s;
      sheet->mStream.reset();
      return nullptr;
    }
  }
  if (why) *why = Status::Ok();
  return sheet->mStream.get();
}

Status Workbook::Save() {
  if (mPath.isEmpty()) return Status::Fail(ErrArgument, QStringLiteral("工作簿还没有文件名"));
  return SaveAs(mPath);
}

namespace {

// The parts of a large workbook go through one scratch file (in the
// system's temporary folder, removed after the save) once those held in
// memory pass kHeldParts: a county's workbook is hundreds of megabytes of
// markup, which the package reads back from the file as it packs the parts.
constexpr qsizetype kHeldParts = qsizetype(8) << 20;

// One file shared by the parts of a save, which are found again by offset and length. A part must
// be appended to its end before the next begins, and the object must outlive Package::Write,
// because the file is removed with it.
class PartScratch {
 public:
  // Appends `bytes`; a file that cannot be made or written fails the save.
  Status Append(const QByteArray& bytes) {
    if (!mFile) {
      mFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tarvokin-parts-XXXXXX.xml"));
      if (!mFile->open()) return Status::Fail(ErrFile, QStringLiteral("无法建立临时文件：%1").arg(mFile->errorString()));
    }
    if (mFile->write(bytes) != bytes.size())
      return Status::Fail(ErrFile, QStringLiteral("无法写入临时文件 %1：%2").arg(mFile->fileName(), mFile->errorString()));
    mSize += bytes.size();
    return Status::Ok();
  }
  // Ends the writing: the file is complete for the package to read.
  Status Finish() {
    if (mFile && !mFile->flush())
      return Status::Fail(ErrFile, QStringLiteral("无法写入临时文件 %1：%2").arg(mFile->fileName(), mFile->errorString()));
    return Status::Ok();
  }
  qint64 Size() const { return mSize; }
  QString Path() const { return mFile ? mFile->fileName() : QString(); }

 private:
  std::unique_ptr<QTemporaryFile> mFile;
  qint64 mSize = 0;
};

// One part as it is written: in memory, or from `from` on in the scratch
// file once it has been appended there.
struct PartText {
  QByteArray bytes;
  qint64 from = -1;
};

// The shared strings of the workbook, numbered in the order the sheets meet
// them; the texts stay with their sheets while the workbook is saved.
class SharedStrings {
 public:
  int Add(QStringView s) {
    const quint32 hash = TextHash(s);
    const qint64 found = mIds.Find(hash, [&](quint32 id) { return mTexts[id] == s; });
    if (found >= 0) return int(found);
    // The number is taken before the text is added, so it equals the index the text is about to
    // get and the one that cells will refer to.
    mIds.Insert(hash, quint32(mTexts.size()));
    mTexts.push_back(s);
    return int(mTexts.size()) - 1;
  }
  const std::vector<QStringView>& Texts() const { return mTexts; }

 private:
  // These are views into the sheets' pools. Adding a text to a sheet or compacting its pool could
  // move the characters, so the sheets must stay unchanged until the strings part has been made.
  std::vector<QStringView> mTexts;
  IdTable mIds;
};

}  // namespace

// Sheets are written first, because doing so collects the shared strings and cell formats that the
// later parts list. Parts go to the package as they are finished, and the target is written in one
// step at the end, so an earlier failure leaves the file at `path` untouched.
Status Workbook::SaveAs(const QString& path) {
  if (!mOpen) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的工作簿"));
  // The table is kept from one save to the next. Replacing it while the workbook is open would
  // invalidate the format numbers in rows already streamed.
  if (!mStyles) mStyles = std::make_unique<StyleTable>();
  StyleTable& styles = *mStyles;
  SharedStrings strings;
  Package pk;
  PartScratch scratch;
  qsizetype held = 0;
  // Appends what is written of `part` to the scratch file.
  const auto spill = [&](PartText& part) {
    // The offset is noted at the first spill. Later pieces of the same part follow directly, since
    // no other part is appended before this one is finished.
    if (part.from < 0) part.from = scratch.Size();
    const Status s = scratch.Append(part.bytes);
    part.bytes.truncate(0);  // its room kept for the rest of the part
    return s;
  };
  // Hands `part` to the package: in memory while the parts held stay small.
  const auto finish = [&](const std::string& name, PartText& part) {
    // A part that has begun in the scratch file must end there. With 6 MB held, a part of 3 MB
    // goes to the file and the sum stays at 6, so a later part of 1 MB can still be kept in
    // memory.
    if (part.from < 0 && held + part.bytes.size() <= kHeldParts) {
      held += part.bytes.size();
      pk.SetPart(name, part.bytes);
      return Status::Ok();
    }
    if (Status s = spill(part); !s) return s;
    pk.SetPartFromFile(name, {}, scratch.Path(), {}, part.from, scratch.Size() - part.from);
    return Status::Ok();
  };
  QByteArray sheetsXml, wbRels, overrides;
  for (int i = 0; i < SheetCount(); ++i) {
    const Sheet& sh = *mSheets[size_t(i)];
    const QByteArray n = QByteArray::number(i + 1);
    PartText part;
    QByteArray& x = part.bytes;
    x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    // The elements of a worksheet have a fixed order: sheetPr, dimension, sheetViews,
    // sheetFormatPr, cols, sheetData, mergeCells, pageMargins, pageSetup. New elements must be put
    // in their place in it.
    if (sh.mPage.pagesWide > 0) x += "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    const int maxRow = sh.MaxRow(), maxCol = sh.MaxColumn();
    x += "<dimension ref=\"" + (maxRow ? Utf8(CellRef(1, 1) + ":" + CellRef(maxCol, maxRow)) : QByteArray("A1")) + "\"/>";
    x += QByteArray("<sheetViews><sheetView workbookViewId=\"0\"") + (i + 1 == mActive ? " tabSelected=\"1\"" : "") +
         "/></sheetViews><sheetFormatPr defaultRowHeight=\"13.5\"/>";
    if (!sh.mWidths.empty()) {
      x += "<cols>";
      for (auto [c, w] : sh.mWidths)
        x += "<col min=\"" + QByteArray::number(c) + "\" max=\"" + QByteArray::number(c) + "\" width=\"" + Num(w) +
             "\" customWidth=\"1\"/>";
      x += "</cols>";
    }
    x += "<sheetData>";
    // The cell formats and shared strings of the sheet's styles and texts,
    // found once for each.
    std::vector<int> xfOf(sh.mStyles.size(), -1), stringOf(sh.mTexts.Size(), -1);
    // Holds the last row of the sheet's own cells after the loop, for the test against the
    // streamed rows; 0 when there are none.
    int row = 0;
    for (const auto& [r, cells] : sh.mRows) {
      row = r;
      // The row written in place: room for its tags and the longest cell
      // (a reference, a style, a type and a value of some 80 bytes) for each
      // of its cells.
      char digits[16];
      const int rowLength = int(std::to_chars(digits, digits + sizeof digits, r).ptr - digits);
      // `put` does not check for room, so this figure must cover the longest possible row. Ten
      // cells in row 1000 get 32 + 10 * (96 + 4) = 1032 bytes. Whoever adds an attribute to a cell
      // has to raise it.
      const qsizetype at = x.size(), room = 32 + qsizetype(cells.size()) * (96 + rowLength);
      if (x.capacity() < at + room) x.reserve(std::max(at + room, 2 * x.capacity()));
      x.resize(at + room);
      char* p = x.data() + at;
      const auto put = [&p](const char* text, size_t n) {
        std::memcpy(p, text, n);
        p += n;
      };
      const auto number = [&p](int n) { p = std::to_chars(p, p + 16, n).ptr; };
      put("<row r=\"", 8);
      put(digits, size_t(rowLength));
      put("\">", 2);
      for (const Sheet::Cell& c : cells) {
        int& xf = xfOf[c.style];
        if (xf < 0) xf = styles.Index(sh.mStyles[c.style]);
        put("<c r=\"", 6);
        // The same steps as ColumnLetters without a string for each cell. The letters come last
        // first, Z and then A for column 52, and are copied out backwards as AZ.
        char letters[8];
        int n = 0;
        for (int col = c.column; col > 0; col = (col - 1) / 26) letters[n++] = char('A' + (col - 1) % 26);
        while (n) *p++ = letters[--n];
        put(digits, size_t(rowLength));
        *p++ = '"';
        if (xf) {
          put(" s=\"", 4);
          number(xf);
          *p++ = '"';
        }
        if (c.kind == Sheet::kNumber) {
          const QByteArray v = Num(c.number);
          put("><v>", 4);
          put(v.constData(), size_t(v.size()));
          put("</v></c>", 8);
        } else if (c.kind == Sheet::kText && !sh.mTexts.At(c.text).isEmpty()) {
          int& si = stringOf[c.text];
          if (si < 0) si = strings.Add(sh.mTexts.At(c.text));
          put(" t=\"s\"><v>", 10);
          number(si);
          put("</v></c>", 8);
        } else {
          // Taken by cells without a value and by empty texts alike. Such a cell keeps its format,
          // and an empty text comes back from the file as a cell without a value.
          put("/>", 2);
        }
      }
      put("</row>", 6);
      // Gives back the room not used, so the next row starts right behind this one.
      x.resize(p - x.constData());
      // A part moves to the scratch file in steps of about 1 MB, once it has begun there or would
      // pass the amount held in memory. A streamed sheet is left out, because its own rows are
      // handed to the package whole, as the head before the streamed ones.
      if (!sh.mStream && x.size() >= kFlushAt && (part.from >= 0 || held + x.size() > kHeldParts))
        if (Status s = spill(part); !s) return s;
    }
    // A streamed sheet: the rows of its scratch file follow its own cells,
    // which must all lie above them.
    QByteArray tail;
    // For a streamed sheet the closing markup must follow the rows of the scratch file, so it is
    // collected apart; added to x, it would end up before them.
    QByteArray& after = sh.mStream ? tail : x;
    QString rowsFile;
    if (sh.mStream) {
      // Rows in a sheet must rise, so the sheet's last own row has to lie before the first
      // streamed one. Own rows up to 3 and streamed rows from 4 are fine; an own row 4 fails the
      // save. A stream without rows cannot collide.
      if (sh.mStream->Rows() && row >= sh.mStream->FirstRow())
        return Status::Fail(ErrArgument, QStringLiteral("工作表“%1”的第%2行与逐行写入的第%3行起的行重叠")
                                             .arg(sh.Name())
                                             .arg(row)
                                             .arg(sh.mStream->FirstRow()));
      // Brings the rows still buffered into the scratch file and gets its path; without it the
      // last rows would be missing from the saved sheet.
      if (Status s = sh.mStream->Flush(&rowsFile); !s) return s;
    }
    after += "</sheetData>";
    if (!sh.mMerges.empty()) {
      after += "<mergeCells count=\"" + QByteArray::number(qsizetype(sh.mMerges.size())) + "\">";
      for (const CellRange& m : sh.mMerges)
        after += "<mergeCell ref=\"" + Utf8(CellRef(m.column1, m.row1) + ":" + CellRef(m.column2, m.row2)) + "\"/>";
      after += "</mergeCells>";
    }
    after += "<pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>";
    if (sh.mPage.landscape || sh.mPage.pagesWide > 0) {
      after += "<pageSetup paperSize=\"9\"";
      if (sh.mPage.pagesWide > 0) after += " fitToWidth=\"" + QByteArray::number(sh.mPage.pagesWide) + "\" fitToHeight=\"0\"";
      after += QByteArray(" orientation=\"") + (sh.mPage.landscape ? "landscape" : "portrait") + "\"/>";
    }
    after += "</worksheet>";
    const std::string name = "xl/worksheets/sheet" + n.toStdString() + ".xml";
    if (sh.mStream) pk.SetPartFromFile(name, x, rowsFile, tail);
    else if (Status s = finish(name, part); !s) return s;
    // The same number names the sheet's part, its sheetId and its relationship, so the three texts
    // built here must go on using one n.
    sheetsXml += "<sheet name=\"" + Esc(sh.Name()) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    wbRels += "<Relationship Id=\"rId" + n +
              "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet" + n + ".xml\"/>";
    overrides += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  // Styles and shared strings take the relationship numbers after the sheets: with three sheets
  // they are rId4 and rId5.
  const QByteArray next = QByteArray::number(SheetCount() + 1), next2 = QByteArray::number(SheetCount() + 2);
  wbRels += "<Relationship Id=\"rId" + next +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/><Relationship Id=\"rId" + next2 +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>";
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  pk.SetPart("[Content_Types].xml",
             head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
             "<Override PartName=\"/xl/sharedStrings.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>" +
             overrides + "</Types>");
  pk.SetPart("_rels/.rels",
             head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"xl/workbook.xml\"/></Relationships>");
  pk.SetPart("xl/_rels/workbook.xml.rels",
             head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + wbRels +
             "</Relationships>");
  // activeTab counts from 0, while mActive counts from 1.
  pk.SetPart("xl/workbook.xml",
             head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<bookViews><workbookView activeTab=\"" + QByteArray::number(std::max(0, mActive - 1)) +
             "\"/></bookViews><sheets>" + sheetsXml + "</sheets></workbook>");
  PartText sst;
  const QByteArray count = QByteArray::number(qsizetype(strings.Texts().size()));
  sst.bytes = head + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" + count +
              "\" uniqueCount=\"" + count + "\">";
  // The order is that of SharedStrings, so the position of a string here is the number its cells
  // were given.
  for (QStringView s : strings.Texts()) {
    const bool keep = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
    sst.bytes += keep ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    AppendEscaped(sst.bytes, s, true);
    sst.bytes += "</t></si>";
    if (sst.bytes.size() >= kFlushAt && (sst.from >= 0 || held + sst.bytes.size() > kHeldParts))
      if (Status st = spill(sst); !st) return st;
  }
  sst.bytes += "</sst>";
  if (Status s = finish("xl/sharedStrings.xml", sst); !s) return s;
  // Must come before the package is written: bytes still in the scratch file's buffer would be
  // missing when the package reads it by name.
  if (Status s = scratch.Finish(); !s) return s;
  // Made after all sheets, since their cells may have added formats up to the last one.
  pk.SetPart("xl/styles.xml", head + styles.Xml());
  if (Status s = pk.Write(path); !s) return s;
  // The workbook takes the new path only after a successful write, so a failed save under another
  // name leaves Save pointing to the old file.
  mPath = QFileInfo(path).absoluteFilePath();
  return Status::Ok();
}

Status Workbook::Open(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Status::Fail(ErrFile, QStringLiteral("无法打开文件 %1").arg(path));
  // The content decides how the file is read, not its extension: a legacy workbook named .xlsx
  // still opens.
  const QByteArray magic = f.read(8);
  f.close();
  // Legacy workbooks are compound files.
  if (magic.startsWith("\xD0\xCF\x11\xE0")) return OpenXls(path);
  return OpenXlsx(path);
}

// Everything is read into local objects, and the members change only at the end, so a file refused
// halfway leaves the workbook that is open as it was.
Status Workbook::OpenXlsx(const QString& path) {
  Package pk;
  if (Status s = pk.Read(path); !s) return s;
  const Status notBook = Status::Fail(ErrFormat, QStringLiteral("不是Excel工作簿: %1").arg(path));
  pugi::xml_document wb, rels;
  if (!ParseXml(wb, pk.Part("xl/workbook.xml")) || !ParseXml(rels, pk.Part("xl/_rels/workbook.xml.rels")))
    return notBook;
  QHash<QByteArray, std::string> targets;
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
    // Targets are relative to the xl folder unless they begin with a slash: both
    // worksheets/sheet1.xml and /xl/worksheets/sheet1.xml become xl/worksheets/sheet1.xml, the
    // form of the package's part names.
    std::string t = r.attribute("Target").value();
    t = t.size() && t[0] == '/' ? t.substr(1) : "xl/" + t;
    targets[r.attribute("Id").value()] = t;
  }
  // The prefix of the relationship namespace may differ between writers.
  QByteArray ridName = "r:id";
  for (pugi::xml_attribute a : wb.document_element().attributes())
    if (std::strcmp(a.value(), kRelNs) == 0 && QByteArray(a.name()).startsWith("xmlns:"))
      ridName = QByteArray(a.name()).mid(6) + ":id";

  QStringList shared;
  pugi::xml_document sst;
  // A workbook without this part simply has no shared strings; a cell that names one is refused
  // further down.
  if (ParseXml(sst, pk.Part("xl/sharedStrings.xml")))
    for (pugi::xml_node si : sst.child("sst").children("si")) {
      // A string with mixed formatting is split into runs, so the texts of all its t elements are
      // joined. Those under rPh are reading aids for the characters and do not belong to the
      // value.
      QString s;
      for (pugi::xpath_node t : si.select_nodes(".//t"))
        if (std::strcmp(t.node().parent().name(), "rPh") != 0) s += Str(t.node().text().get());
      shared << s;
    }

  // Cell formats as our styles.
  std::vector<CellStyle> xfStyles;
  pugi::xml_document st;
  if (ParseXml(st, pk.Part("xl/styles.xml"))) {
    pugi::xml_node ss = st.child("styleSheet");
    QHash<int, QString> formats;
    for (auto [id, text] : kBuiltinFormats) formats[id] = QString::fromLatin1(text);
    // General becomes the empty format, which StyleTable::Make writes as General again, so plain
    // cells do not carry a format text.
    formats[0] = QString();
    for (pugi::xml_node nf : ss.child("numFmts").children("numFmt"))
      formats[nf.attribute("numFmtId").as_int()] = Str(nf.attribute("formatCode").value());
    std::vector<pugi::xml_node> fontList, borderList;
    for (pugi::xml_node n : ss.child("fonts").children("font")) fontList.push_back(n);
    for (pugi::xml_node n : ss.child("borders").children("border")) borderList.push_back(n);
    // Cells refer to these formats by position, so each xf must add one entry, whatever can be
    // read of it.
    for (pugi::xml_node xf : ss.child("cellXfs").children("xf")) {
      CellStyle s;
      s.numberFormat = formats.value(xf.attribute("numFmtId").as_int());
      const size_t fi = xf.attribute("fontId").as_uint(), bi = xf.attribute("borderId").as_uint();
      // Font 0 is left at the values CellStyle starts with, and a font number past the list is
      // ignored.
      if (fi > 0 && fi < fontList.size()) {
        pugi::xml_node fn = fontList[fi];
        s.fontName = Str(fn.child("name").attribute("val").value());
        s.fontSize = fn.child("sz").attribute("val").as_double();
        // A b element without a value means bold, hence the default of true; a val of 0 turns it
        // off.
        s.bold = fn.child("b") && fn.child("b").attribute("val").as_bool(true);
        if (fn.child("color").attribute("rgb")) s.color = Bgr(fn.child("color").attribute("rgb").value());
      }
      if (bi < borderList.size()) {
        pugi::xml_node b = borderList[bi];
        // Any line style counts as a border. Which one it was is not kept, and a save writes a
        // thin line.
        s.borderLeft = *b.child("left").attribute("style").value() != 0;
        s.borderRight = *b.child("right").attribute("style").value() != 0;
        s.borderTop = *b.child("top").attribute("style").value() != 0;
        s.borderBottom = *b.child("bottom").attribute("style").value() != 0;
      }
      s.horizontal = HorizontalCode(xf.child("alignment").attribute("horizontal").value());
      s.vertical = VerticalCode(xf.child("alignment").attribute("vertical").value());
      xfStyles.push_back(s);
    }
  }

  std::vector<std::unique_ptr<Sheet>> sheets;
  for (pugi::xml_node sn : wb.child("workbook").child("sheets").children("sheet")) {
    auto sheet = std::make_unique<Sheet>(Str(sn.attribute("name").value()));
    pugi::xml_document sx;
    const std::string part = targets.value(sn.attribute(ridName.constData()).value());
    if (part.empty() || !ParseXml(sx, pk.Part(part))) return notBook;
    pugi::xml_node ws = sx.child("worksheet");
    // One col element may cover a run of columns, min to max, and every column of it gets its own
    // width. Both ends are held to the sheet's columns, so an absurd max cannot keep the loop
    // running.
    for (pugi::xml_node col : ws.child("cols").children("col"))
      if (col.attribute("customWidth").as_bool() || col.attribute("width"))
        for (int c = std::max(1, col.attribute("min").as_int());
             c <= col.attribute("max").as_int() && c <= RowStream::kMaxColumns; ++c)
          sheet->SetColumnWidth(c, col.attribute("width").as_double());
    // Rows, cells and shared strings that the sheet cannot hold make the
    // workbook a broken one: it is refused whole, so that no reader loops
    // past the sheet's rows or takes a wrong text for a cell.
    const auto broken = [&](const QString& what) {
      return Status::Fail(ErrFormat, QStringLiteral("工作簿 %1 的工作表“%2”中%3，不予读取").arg(path, sheet->Name(), what));
    };
    std::vector<qint64> styleOf(xfStyles.size(), -1);  // the sheet's style of each cell format
    int rowNo = 0;
    for (pugi::xml_node row : ws.child("sheetData").children("row")) {
      // A row without a number follows the one before: after row 3 comes row 4. The counter is
      // therefore also set by numbered rows.
      if (const pugi::xml_attribute r = row.attribute("r")) {
        if (!ParseNumber(r.value(), 1, RowStream::kMaxRows, &rowNo))
          return broken(QStringLiteral("行号“%1”不在1至%2之间").arg(Str(r.value())).arg(RowStream::kMaxRows));
      } else if (++rowNo > RowStream::kMaxRows) {
        return broken(QStringLiteral("的行超出%1行").arg(RowStream::kMaxRows));
      }
      int colNo = 0;
      for (pugi::xml_node c : row.children("c")) {
        // A cell without a reference stands right after the previous one: following C5 it is
        // column 4. Where there is a reference, its row is used, not the number of the enclosing
        // row.
        int cc = colNo + 1, rr = rowNo;
        if (const pugi::xml_attribute ref = c.attribute("r")) {
          if (!ParseRef(ref.value(), &cc, &rr))
            return broken(QStringLiteral("单元格“%1”不在A1至%2之间").arg(Str(ref.value()), CellRef(RowStream::kMaxColumns, RowStream::kMaxRows)));
        } else if (cc > RowStream::kMaxColumns) {
          return broken(QStringLiteral("第%1行的单元格超出%2列").arg(rowNo).arg(ColumnLetters(RowStream::kMaxColumns)));
        }
        colNo = cc;
        const QByteArray t = c.attribute("t").value();
        const QString v = Str(c.child("v").text().get());
        // The cell is made even when it has no value, so that its style is kept. The reference
        // stays good through the branches below, as none of them adds a cell.
        Sheet::Cell& cell = sheet->Make(rr, cc);
        const size_t si = c.attribute("s").as_uint();
        // A format number past the list leaves the cell's style unchanged. Valid ones are turned
        // into the sheet's own style numbers, looked up once per format.
        if (si < xfStyles.size()) {
          if (styleOf[si] < 0) styleOf[si] = sheet->StyleId(xfStyles[si]);
          cell.style = quint32(styleOf[si]);
        }
        if (t == "s") {
          // The upper limit is the last string's index. Without shared strings it is -1, so that
          // any index is refused.
          int index = 0;
          if (v.isEmpty()) sheet->SetValue(cell, Sheet::kText, {}, 0);  // no string named: an empty cell
          else if (ParseNumber(v.toLatin1(), 0, int(shared.size()) - 1, &index))
            sheet->SetValue(cell, Sheet::kText, shared.at(index), 0);
          else
            return broken(QStringLiteral("单元格%1引用的共享字符串“%2”不存在（共有%3个）")
                              .arg(CellRef(cc, rr), v)
                              .arg(shared.size()));
        } else if (t == "inlineStr") {
          QString s;
          for (pugi::xpath_node tn : c.child("is").select_nodes(".//t")) s += Str(tn.node().text().get());
          sheet->SetValue(cell, Sheet::kText, s, 0);
        } else if (t == "str" || t == "e") {
          // Formula results and error values are kept as the text stored in the file, such as
          // #N/A; the formula itself is not read.
          sheet->SetValue(cell, Sheet::kText, v, 0);
        } else if (t == "b") {
          // A value other than 0 or 1 is no truth value: refused, not read as FALSE.
          if (!v.isEmpty() && v != QLatin1String("0") && v != QLatin1String("1"))
            return broken(QStringLiteral("单元格%1的逻辑值“%2”不是0或1").arg(CellRef(cc, rr), v));
          // An empty truth value counts as FALSE. The value is stored as text, so a later save
          // writes a text cell.
          sheet->SetValue(cell, Sheet::kText, v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), 0);
        } else if (t == "d") {
          // An ISO date (and time) cell, kept as the day number a date-formatted cell holds.
          double serial = 0;
          if (!v.isEmpty() && !DateSerial(v, &serial))
            return broken(QStringLiteral("单元格%1的日期“%2”无效").arg(CellRef(cc, rr), v));
          if (!v.isEmpty()) sheet->SetValue(cell, Sheet::kNumber, {}, serial);
        } else if (t.isEmpty() || t == "n") {
          // A number cell holding text is refused: read as 0 it would pass for a real value.
          if (v.isEmpty()) continue;
          bool ok = false;
          const double number = v.toDouble(&ok);
          if (!ok || !std::isfinite(number))
            return broken(QStringLiteral("单元格%1的数值“%2”不是数字").arg(CellRef(cc, rr), v));
          sheet->SetValue(cell, Sheet::kNumber, {}, number);
        } else {
          return broken(QStringLiteral("单元格%1的类型“%2”无法识别").arg(CellRef(cc, rr), Str(t.constData())));
        }
      }
    }
    // The page count is taken only when fitToPage is switched on, and a missing fitToWidth then
    // counts as one page.
    if (const pugi::xml_node page = ws.child("pageSetup")) {
      sheet->mPage.landscape = QByteArray(page.attribute("orientation").value()) == "landscape";
      if (ws.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool())
        sheet->mPage.pagesWide = page.attribute("fitToWidth") ? page.attribute("fitToWidth").as_int() : 1;
    }
    // A merge that cannot be parsed, or names a single cell, is passed over; unlike a broken cell
    // it does not cause the workbook to be refused.
    for (pugi::xml_node m : ws.child("mergeCells").children("mergeCell")) {
      const QList<QByteArray> ends = QByteArray(m.attribute("ref").value()).split(':');
      CellRange r;
      if (ends.size() == 2 && ParseRef(ends[0], &r.column1, &r.row1) && ParseRef(ends[1], &r.column2, &r.row2))
        sheet->mMerges.push_back(r);
    }
    sheets.push_back(std::move(sheet));
  }
  if (sheets.empty()) return notBook;
  mSheets = std::move(sheets);
  mStyles.reset();
  mPath = QFileInfo(path).absoluteFilePath();
  mOpen = true;
  // The file counts tabs from 0, and a missing attribute gives the first sheet. A tab past the end
  // is pulled back: 5 in a workbook of three sheets gives 3.
  mActive = std::clamp(wb.child("workbook").child("bookViews").child("workbookView").attribute("activeTab").as_int() + 1,
                       1, SheetCount());
  return Status::Ok();
}

// Reads the cell values of a legacy workbook through freexl; styles, column widths and merges are
// not taken over. As in OpenXlsx, the members change only after all sheets have been read.
Status Workbook::OpenXls(const QString& path) {
  const void* h = nullptr;
  if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
    if (h) freexl_close(h);
    return Status::Fail(ErrFormat, QStringLiteral("无法读取Excel工作簿 %1").arg(path));
  }
  // Closes the handle on all the returns below. The texts freexl hands out are copied into the
  // sheets before that.
  struct Closer {
    const void* h;
    ~Closer() { freexl_close(h); }
  } closer{h};
  unsigned count = 0;
  if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
    return Status::Fail(ErrFormat, QStringLiteral("无法读取Excel工作簿 %1").arg(path));
  std::vector<std::unique_ptr<Sheet>> sheets;
  for (unsigned i = 0; i < count; ++i) {
    const char* name = nullptr;
    freexl_get_worksheet_name(h, (unsigned short)i, &name);
    auto sheet = std::make_unique<Sheet>(QString::fromUtf8(name ? name : ""));
    unsigned rows = 0;
    unsigned short cols = 0;
    // freexl reads cells from the worksheet selected last, so the selection must come before the
    // dimensions and values are asked for.
    if (freexl_select_active_worksheet(h, (unsigned short)i) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
      return Status::Fail(ErrFormat, QStringLiteral("无法读取Excel工作簿 %1").arg(path));
    for (unsigned r = 0; r < rows; ++r)
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
        // freexl counts rows and columns from 0, the sheet from 1.
        const int row = int(r) + 1, col = int(c) + 1;
        switch (v.type) {
          case FREEXL_CELL_INT: sheet->SetNumber(row, col, v.value.int_value); break;
          case FREEXL_CELL_DOUBLE: sheet->SetNumber(row, col, v.value.double_value); break;
          // freexl delivers dates and times as text, so they are stored as text cells here,
          // whereas a date cell of type d in OpenXlsx becomes a number.
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME: sheet->SetText(row, col, QString::fromUtf8(v.value.text_value)); break;
          // Empty cells and types not listed create no cell, so the sheet stays sparse even when
          // the reported dimensions are large.
          default: break;
        }
      }
    sheets.push_back(std::move(sheet));
  }
  if (sheets.empty()) return Status::Fail(ErrFormat, QStringLiteral("Excel工作簿 %1 没有工作表").arg(path));
  mSheets = std::move(sheets);
  mStyles.reset();
  mPath = QFileInfo(path).absoluteFilePath();
  mOpen = true;
  mActive = 1;
  return Status::Ok();
}

}  // namespace office
