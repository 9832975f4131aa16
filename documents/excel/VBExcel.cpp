/*
 * Turns recordsets into column-wise tables of text, queues them in mSheets and writes the queue
 * out as one workbook. AddSheet2 and AddSheet3 convert their records and pass the result to
 * AddSheet1, which settles the sheet's name and appends it. Export walks the queue, has WriteSheet
 * fill one worksheet per entry, and saves at the end. ClearSheet resets mCount alone, so the old
 * entries stay in mSheets, and Export still writes them, until the next AddSheet1 cuts the list.
 */
#include "documents/excel/VBExcel.h"

#include <algorithm>
#include <climits>

#include "foundation/VBProgressBar.h"
#include "platform/mo/MoRecordset.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Conversion.h"

namespace {

// Excel's alignment code for centred.
constexpr int kCentred = 3;

office::CellStyle TextCell(double fontSize, bool bold) {
  office::CellStyle s;
  s.numberFormat = QStringLiteral("@");
  s.horizontal = kCentred;
  s.fontSize = fontSize;
  s.bold = bold;
  s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = true;
  return s;
}

// The name Excel gives a new worksheet: the first "SheetN" not in use.
QString NewSheetName(const office::Workbook& book) {
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("Sheet%1").arg(n);
    if (book.SheetNameError(name).isEmpty()) return name;
  }
}

}  // namespace

VBExcel::VBExcel() = default;
VBExcel::~VBExcel() = default;

void VBExcel::ClearSheet() { mCount = 0; }

void VBExcel::AddSheet1(const Table& data, const QStringList& headings, const QString& title, QString& SheetName) {
  // After ClearSheet mCount is 0 and this drops the former list; otherwise mCount equals the size
  // and nothing changes.
  mSheets.resize(size_t(mCount));
  QString name = SheetName.isEmpty() ? QStringLiteral("Sheet1") : SheetName;
  auto taken = [this](const QString& n) {
    return std::any_of(mSheets.begin(), mSheets.end(), [&](const Sheet& s) { return s.name == n; });
  };
  // With "A" and "Sheet1" already held, a second "A" tries "Sheet1", finds it taken and becomes
  // "Sheet2".
  for (int counter = 1; taken(name); ++counter) name = QStringLiteral("Sheet%1").arg(counter);
  mSheets.push_back({data, headings, title, name});
  ++mCount;
  SheetName = name;
}

void VBExcel::AddSheet2(ado::Recordset& rs, const QStringList& headings, const QString& title, QString& SheetName) {
  // The headings here are captions only: RecordsetToArray copies every field in recordset order
  // whatever they say, so they must be given in that order.
  const QStringList h = headings.isEmpty() ? GetRecordsetFields(rs) : headings;
  AddSheet1(RecordsetToArray(rs), h, title, SheetName);
}

void VBExcel::AddSheet3(const std::shared_ptr<mo::Recordset>& rs, const QStringList& headings, const QString& title,
                        QString& SheetName) {
  // The same list picks the fields and captions them, so column k of the table belongs to heading
  // k.
  const QStringList h = headings.isEmpty() ? GetMoFields(rs) : headings;
  AddSheet1(MoRecordsetToArray(rs, h), h, title, SheetName);
}

QString VBExcel::WorkbookPath(const QString& path) {
  if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) return path + QLatin1Char('x');
  return path;
}

bool VBExcel::Export(const QString& path) {
  if (mSheets.empty()) return false;
  office::Workbook book;
  book.New();
  if (!mProgress) mProgress = std::make_unique<VBProgressBar>();
  mProgress->SetProgressBar(int(mSheets.size()), true, 100, QStringLiteral("进度条"));
  // The sheet being written is at position 1 in each pass: with A, B and C collected, B is added
  // before A and C before B, and the book ends as C, B, A.
  for (size_t i = 0; i < mSheets.size(); ++i) {
    const Sheet& sheet = mSheets[i];
    // A name the workbook refuses leaves the sheet under its own name.
    book.RenameSheet(1, sheet.name);
    WriteSheet(sheet, *book.SheetAt(1));
    // Each next sheet goes in front, where the next pass writes.
    if (i + 1 < mSheets.size()) book.AddSheet(NewSheetName(book), 1);
  }
  mProgress->CloseProgressBar();
  return book.SaveAs(WorkbookPath(path)).ok();
}

// Row 1 holds the title, row 2 the headings, and the data starts at row 3, or at row 2 when there
// are no headings. Export must have made mProgress first, as it is used here without a check.
void VBExcel::WriteSheet(const Sheet& sheet, office::Sheet& out) {
  out.SetStyle(1, 1, TextCell(12, false));
  out.SetText(1, 1, sheet.title);

  const office::CellStyle heading = TextCell(9, true);
  for (int k = 0; k < sheet.headings.size(); ++k) {
    out.SetStyle(2, k + 1, heading);
    out.SetText(2, k + 1, sheet.headings[k]);
  }

  const Table& data = sheet.data;
  if (data.empty()) return;
  const int columns = int(data.size());
  int rows = 0;
  // Columns may differ in length; the longest sets the row count, and the shorter ones get styled
  // cells without text below their end, which keeps the grid lines whole.
  for (const QStringList& c : data) rows = std::max(rows, int(c.size()));
  // Counted in 64 bits because the product can pass the int range: 3000 columns of 1000000 rows
  // make 3000000000 cells, which the progress bar gets as INT_MAX.
  const qint64 cells = qint64(columns) * rows;
  mProgress->SetProgressBarChild(int(std::min<qint64>(cells, INT_MAX)),
                                 QStringLiteral("正在导出工作区") + sheet.name + QStringLiteral("...."));
  if (rows == 0) return;

  const int first = sheet.headings.isEmpty() ? 2 : 3;
  const office::CellStyle cell = TextCell(9, false);
  for (int c = 0; c < columns; ++c) {
    const QStringList& column = data[size_t(c)];
    for (int r = 0; r < rows; ++r) {
      out.SetStyle(first + r, c + 1, cell);
      if (r < column.size()) out.SetText(first + r, c + 1, column[r]);
      mProgress->AddProgressBar(true);
    }
  }
  // The title spans the table's width.
  if (columns > 1) out.Merge({1, 1, 1, columns});
}

// Turns the records from rows into columns. The caller's position in the recordset is not kept:
// reading starts at the first record and ends after the last one copied.
VBExcel::Table VBExcel::RecordsetToArray(ado::Recordset& rs) {
  if (rs.IsNothing() || rs.RecordCount() <= 0) return {};
  rs.MoveFirst();
  const int fields = rs.FieldCount();
  const int rows = int(rs.RecordCount());
  Table t(static_cast<size_t>(fields));
  for (QStringList& c : t) c.reserve(rows);
  for (int r = 0; r < rows && !rs.Eof(); ++r) {
    for (int f = 0; f < fields; ++f) t[size_t(f)].append(vb::CStr(rs.Fields(f).Value()));
    rs.MoveNext();
  }
  return t;
}

QStringList VBExcel::GetRecordsetFields(ado::Recordset& rs) {
  QStringList names;
  if (rs.IsNothing()) return names;
  for (int f = 0; f < rs.FieldCount(); ++f) names << rs.Fields(f).Name();
  return names;
}

// Counts by walking the records, then goes back to the first one; without that last step
// MoRecordsetToArray would start at the end and copy nothing.
int VBExcel::CountMoRecords(mo::Recordset& rs) {
  int n = 0;
  rs.MoveFirst();
  for (; !rs.Eof(); rs.MoveNext()) ++n;
  rs.MoveFirst();
  return n;
}

VBExcel::Table VBExcel::MoRecordsetToArray(const std::shared_ptr<mo::Recordset>& rs, const QStringList& FieldNames) {
  if (!rs) return {};
  const QStringList names = FieldNames.isEmpty() ? GetMoFields(rs) : FieldNames;
  Table t(static_cast<size_t>(names.size()));
  rs->MoveFirst();
  const int rows = CountMoRecords(*rs);
  for (QStringList& c : t) c.reserve(rows);
  // Fields follow the recordset: look each one up once.
  std::vector<mo::Field> fields;
  for (const QString& n : names) fields.push_back(rs->Fields(n));
  for (; !rs->Eof(); rs->MoveNext())
    for (size_t k = 0; k < fields.size(); ++k)
      t[k].append(fields[k].IsNothing() ? QString() : vb::CStr(fields[k].Value()));
  return t;
}

QStringList VBExcel::GetMoFields(const std::shared_ptr<mo::Recordset>& rs) {
  QStringList names;
  if (!rs) return names;
  const mo::TableDesc desc = rs->TableDesc();
  for (int i = 0; i < desc.FieldCount(); ++i) names << desc.FieldName(i);
  return names;
}
