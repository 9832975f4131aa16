/*
 * Cuts values out of three kinds of registration document by their printed labels and table
 * positions, and appends each document as one row to a workbook. The three readers differ only in
 * the value function they hand to Read, which opens the document, calls that function, adds the
 * path and passes the row to OutputWorkbook. An empty list from a value function means a wrong
 * title, so a matching document has to yield a list even if its cells are blank. OutputWorkbook
 * keeps the row counter between documents, so it is opened once before a series of reads.
 */
#include "import/workbench/RegistrationForms.h"

#include <QFileInfo>

#include "import/workbench/RegistrationDocs.h"

namespace workbench {

namespace {

// Carriage return, the end mark of a boundary entry in the raw cell text that SurveyCardValues
// cuts up.
const QString kReturn = QString(QChar(13));

// Whether the box `start` of the line holds a tick: the cleaned text from
// `start` to the next full-width closing bracket is "√".
bool Ticked(const QString& line, const QString& start) {
  // `start` has to include the opening bracket: with "实测（", the text "实测（√）" yields "√" and
  // counts, while "实测（）" yields nothing and does not.
  return TextBetween(line, start, QStringLiteral("）")) == QStringLiteral("√");
}

// The value of the first ticked box of the line, tried in order: (start
// label, value); empty when none is ticked.
QString FirstTicked(const QString& line, const std::vector<std::pair<QString, QString>>& boxes) {
  // List order decides when several boxes are ticked: the earliest in `boxes` wins, wherever it
  // stands in the line.
  for (const auto& [start, value] : boxes)
    if (Ticked(line, start)) return value;
  return QString();
}

// "实测" becomes the pair "实测（" and "实测", for boxes whose stored value is the label itself.
std::pair<QString, QString> Box(const QString& label) { return {label + QStringLiteral("（"), label}; }

using Values = QStringList (*)(const RegistrationDocument&);

bool Read(const QString& path, OutputWorkbook& out, QString* why, Values values) {
  // Clearing first lets a caller tell two kinds of false apart: an empty `why` after a title
  // mismatch, a text from the office layer after a refusal.
  if (why) why->clear();
  RegistrationDocument doc;
  if (office::Status s = doc.Open(path); !s) {
    if (why) *why = s.text;
    return false;
  }
  QStringList row = values(doc);
  if (row.isEmpty()) return false;
  // The path goes after the values, so its column depends on the reader: 6 for contract heads, 21
  // for application forms, 29 for survey cards.
  row << QFileInfo(path).absoluteFilePath();
  if (office::Status s = out.WriteRow(row); !s) {
    if (why) *why = s.text;
    return false;
  }
  return true;
}

}  // namespace

office::Status OutputWorkbook::Open(const QString& path, int firstRow) {
  // The start row comes from the caller and not from the book's contents: rows already standing
  // from `firstRow` on are overwritten. Zero or a negative number becomes 1.
  mRow = qMax(1, firstRow);
  if (QFileInfo(path).isFile()) return mBook.Open(path);
  if (office::Status s = mBook.New(); !s) return s;
  // Saving at once gives the new book its file, which the Save after each row relies on.
  return mBook.SaveAs(path);
}

office::Status OutputWorkbook::WriteRow(const QStringList& cells) {
  office::Sheet* sheet = mBook.SheetAt(1);
  if (!sheet) return office::Status::Fail(office::ErrNoDocument, QStringLiteral("没有打开的工作簿"));
  for (int c = 0; c < cells.size(); ++c) {
    // The existing style is read and only its number format changed, so the cell's other
    // formatting stays. List index 0 goes to column 1.
    office::CellStyle style = sheet->Style(mRow, c + 1);
    style.numberFormat = QStringLiteral("@");
    sheet->SetStyle(mRow, c + 1, style);
    sheet->SetText(mRow, c + 1, cells[c]);
  }
  // The counter moves before the save, so after a failed save the next row goes below this one and
  // not over it.
  ++mRow;
  return mBook.Save();
}

QStringList ContractHeadValues(const RegistrationDocument& doc) {
  if (!IsContractTitle(CleanText(doc.LineText(1)))) return {};
  const QString line2 = doc.LineText(2), line3 = doc.LineText(3);
  return {TextBetween(line2, QStringLiteral("["), QStringLiteral("]")),
          TextBetween(line2, QStringLiteral("]"), QString()),
          TextBetween(line3, QStringLiteral("发包方（甲方）："), QStringLiteral("法定代表人：")),
          TextBetween(line3, QStringLiteral("法定代表人："), QString()),
          TextBetween(doc.LineText(4), QStringLiteral("承包方（乙方）："), QString())};
}

QStringList ApplicationFormValues(const RegistrationDocument& doc) {
  if (CleanText(doc.LineText(1)) != QStringLiteral("林权登记申请表")) return {};
  QStringList out{TextBetween(doc.LineText(2), QStringLiteral("填表日期："), QString())};
  // Row and column pairs of table 1, listed in output order. The date takes column 1, so {1, 2}
  // lands in column 2 and the nineteenth pair, {9, 2}, in column 20. Reordering the pairs reorders
  // the workbook.
  static const int cells[][2] = {{1, 2}, {1, 4}, {2, 2}, {2, 4}, {3, 2}, {3, 4}, {4, 2}, {4, 4}, {5, 2}, {5, 4},
                                 {5, 6}, {6, 2}, {6, 4}, {6, 6}, {7, 2}, {7, 4}, {8, 2}, {8, 4}, {9, 2}};
  for (const auto& rc : cells) out << doc.TableCellText(1, rc[0], rc[1]);
  return out;
}

QStringList SurveyCardValues(const RegistrationDocument& doc) {
  if (CleanText(doc.LineText(2)) != QStringLiteral("林权勘查登记卡")) return {};
  const QString line1 = doc.LineText(1), line4 = doc.LineText(4), line5 = doc.LineText(5),
                line6 = doc.LineText(6), line9 = doc.LineText(9), line10 = doc.LineText(10),
                last = doc.LastLineText();
  QString management = FirstTicked(doc.LineText(7), {Box(QStringLiteral("自留山")), Box(QStringLiteral("责任山")),
                                                     Box(QStringLiteral("家庭承包经营"))});
  // Line 8 is read only when no box of line 7 is ticked.
  if (management.isEmpty())
    management = FirstTicked(doc.LineText(8), {{QStringLiteral("流转林地（（"), QStringLiteral("其他方式承包或流转林地")},
                                               Box(QStringLiteral("集体统一经营")),
                                               Box(QStringLiteral("国有单位经营")),
                                               Box(QStringLiteral("其他"))});
  // Taken raw because the loop over the four sides needs the carriage returns between the entries.
  const QString bounds = doc.TableCellRaw(1, 2, 2);
  QStringList out{
      TextBetween(line1, QString(), QStringLiteral("镇")),
      TextBetween(line1, QStringLiteral("镇"), QStringLiteral("集体经济组织")),
      TextBetween(line4, QStringLiteral("宗地号"), QStringLiteral("林班号")),
      TextBetween(line4, QStringLiteral("林班号"), QStringLiteral("小班号")),
      TextBetween(line4, QStringLiteral("小班号"), QString()),
      TextBetween(line5, QStringLiteral("宗地中心坐标：横"), QStringLiteral("纵")),
      TextBetween(line5, QStringLiteral("纵"), QString()),
      TextBetween(line6, QStringLiteral("宗地面积"), QStringLiteral("亩")),
      FirstTicked(line6, {Box(QStringLiteral("勾绘")), Box(QStringLiteral("实测")), Box(QStringLiteral("其他"))}),
      management,
      TextBetween(line9, QStringLiteral("林地所有权权利人："), QStringLiteral("林地使用权权利人：")),
      TextBetween(line9, QStringLiteral("林地使用权权利人："), QString()),
      TextBetween(line10, QStringLiteral("森林或林木所有权权利人:"), QStringLiteral("森林或林木使用权权利人:")),
      TextBetween(line10, QStringLiteral("森林或林木使用权权利人:"), QString()),
      TextBetween(last, QStringLiteral("调查人："), QStringLiteral("被调查人：")),
      TextBetween(last, QStringLiteral("被调查人："), QStringLiteral("调查日期：")),
      TextBetween(last, QStringLiteral("调查日期："), QString())};
  for (const char* side : {"东至：", "南至：", "西至：", "北至："})
    out << TextBetween(bounds, QString::fromUtf8(side), kReturn);
  // Seven cells that fill columns 22 to 28, after 17 values from the lines and 4 boundaries.
  for (int row = 3; row <= 9; ++row) out << doc.TableCellText(1, row, 2);
  return out;
}

bool ReadContractHead(const QString& path, OutputWorkbook& out, QString* why) {
  return Read(path, out, why, ContractHeadValues);
}
bool ReadApplicationForm(const QString& path, OutputWorkbook& out, QString* why) {
  return Read(path, out, why, ApplicationFormValues);
}
bool ReadSurveyCard(const QString& path, OutputWorkbook& out, QString* why) {
  return Read(path, out, why, SurveyCardValues);
}

}  // namespace workbench
