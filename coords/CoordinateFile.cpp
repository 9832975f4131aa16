/*
 * Turns coordinate text files into rows or shape parts and turns these back into lines. ReadLines
 * does the file access for the readers: it cuts the bytes into decoded lines, and each file reader
 * passes these to its own line rule and keeps what the rule accepts, in file order. The rules
 * share the part test and the number and degree parsing of DegreeText, but differ in what they
 * accept. Writing goes the other way: rows or parts become lines through PointLine and PartLine,
 * and Write hands the finished list to OutputText.
 */
#include "coords/CoordinateFile.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "coords/DegreeText.h"
#include "foundation/VBFile.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Interaction.h"

namespace CoordinateFile {

namespace {

// Blanks (spaces) cut from both ends, as the readers compare fields.
QString CutBlanks(const QString& s) {
  // Only the space character counts as a blank, so a tab stays in the field. For a text of blanks
  // alone the first loop runs to n, the second does nothing, and the result is empty.
  qsizetype i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  while (n > i && s[n - 1] == u' ') --n;
  return s.mid(i, n - i);
}

// Blanks (spaces) cut from the end.
QString CutTrailingBlanks(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  return s.left(n);
}

// Ignores letter case and blanks on both sides, so " PART " passes; IsPartBreak, used by
// ReadParts, is stricter.
bool IsPartField(const QString& field) {
  return CutBlanks(field).compare(u"part", Qt::CaseInsensitive) == 0;
}

// Kind and Extra keep their defaults, -1 and "", which is what marks a part row apart from a point
// of kind 0.
Row PartRow() {
  Row r;
  r.IsPart = true;
  r.X = PartText;
  r.Y = PartText;
  return r;
}

// A degree text with an optional minus sign in front: its kind (1 to 4, or
// siteNone) and its signed value in decimal degrees.
int SignedDegrees(const QString& field, double& value) {
  QString text = CutBlanks(field);
  // DegreeText refuses negative angles, so the sign is taken off here and put back on the whole
  // value afterwards. A second minus stays in the text and makes it siteNone.
  const bool negative = text.startsWith(u'-');
  if (negative) text = text.mid(1);
  const DegreeText degrees;
  const int kind = degrees.SiteType(text);
  // Kinds below siteDegrees include the projected one: a bare number above 360 is no angle here.
  // `value` is left alone in that case.
  if (kind < DegreeText::siteDegrees) return DegreeText::siteNone;
  value = degrees.SiteValue(text);
  if (negative) value = -value;
  return kind;
}

}  // namespace

QStringList ReadLines(const QString& FilePath) {
  QFile file(FilePath);
  if (!QFileInfo(FilePath).isFile() || !file.open(QIODevice::ReadOnly)) return {};
  // Read by blocks up to the limit. A GBK trail byte is never CR or LF, so
  // the lines are cut in the bytes.
  QStringList lines;
  // Holds the bytes of a line that runs over a block end. Decoding waits for the whole line, so a
  // two-byte character split between two blocks is not broken.
  QByteArray pending;
  bool cut = false;
  bool afterCr = false;  // the last block ended in CR: an LF that follows belongs to it
  for (;;) {
    const QByteArray block = file.read(1 << 16);
    if (block.isEmpty()) break;
    qsizetype from = 0;
    if (afterCr && block.startsWith('\n')) from = 1;
    afterCr = false;
    for (qsizetype i = from; i < block.size(); ++i) {
      const char c = block[i];
      if (c != '\r' && c != '\n') continue;
      // A line end found when the list is already full closes one line too many, so the file is
      // cut here. A file of exactly kMaxLines ended lines does not get this far and gives no
      // message.
      if (lines.size() == kMaxLines) {
        cut = true;
        break;
      }
      pending.append(block.constData() + from, i - from);
      lines.append(vb::ansi::Decode(pending));
      pending.clear();
      if (c == '\r' && i + 1 < block.size() && block[i + 1] == '\n') ++i;
      if (c == '\r' && i + 1 == block.size()) afterCr = true;
      from = i + 1;
    }
    if (cut) break;
    pending.append(block.constData() + from, block.size() - from);
    // Bytes after the last permitted line belong to a further line even before its end is seen;
    // stopping now avoids reading the rest of a long file into `pending`.
    if (lines.size() == kMaxLines && !pending.isEmpty()) {
      cut = true;
      break;
    }
  }
  // The last line may lack a line end; it still counts as a line.
  if (!cut && !pending.isEmpty()) lines.append(vb::ansi::Decode(pending));
  if (cut)
    vb::MsgBox(QStringLiteral("文件“%1”超过%2行，只读入了前%2行。").arg(FilePath).arg(kMaxLines),
               vb::vbOKOnly + vb::vbInformation, QStringLiteral("提示"));
  return lines;
}

bool IsPartBreak(const QString& First, const QString& Second) {
  return CutTrailingBlanks(First) == PartText && CutTrailingBlanks(Second) == PartText;
}

bool ReadLine(const QString& Line, Row& Result, bool AllowThirdField) {
  // Counting the commas first guarantees that fields[0] and fields[1] exist, and that fields[2]
  // exists when commas is 2.
  const qsizetype commas = Line.count(u',');
  if (commas != 1 && !(AllowThirdField && commas == 2)) return false;
  const QStringList fields = Line.split(u',');
  const QString& x = fields[0];
  const QString& y = fields[1];
  const DegreeText degrees;
  const int kx = degrees.SiteType(x);
  const int ky = degrees.SiteType(y);
  // Mixed kinds are refused: "120.5" beside a latitude written with a degree sign is decimal
  // degrees against D, so the line is skipped.
  if (kx != ky) return false;
  // Equal kinds can also mean that neither field is a coordinate; only then can the line be a part
  // line.
  if (kx == DegreeText::siteNone) {
    if (!IsPartField(x) || !IsPartField(y)) return false;
    Result = PartRow();
    return true;
  }
  Result = Row{false, x, y, kx, commas == 2 ? fields[2] : QString()};
  return true;
}

QList<Row> Read(const QString& FilePath, bool AllowThirdField) {
  QList<Row> rows;
  // One row serves all lines: ReadLine replaces it whole on success, so no third field of an
  // earlier line is carried over.
  Row row;
  for (const QString& line : ReadLines(FilePath))
    if (ReadLine(line, row, AllowThirdField)) rows.append(row);
  return rows;
}

bool ReadChosenLine(const QString& Line, FileCoordinates Coordinates, ChosenRow& Result,
                    bool AllowThirdField) {
  const qsizetype commas = Line.count(u',');
  if (commas != 1 && !(AllowThirdField && commas == 2)) return false;
  const QStringList fields = Line.split(u',');
  const QString& x = fields[0];
  const QString& y = fields[1];
  // Tested before the values, since "Part" is neither a number nor an angle and would be refused
  // under both settings.
  if (IsPartField(x) && IsPartField(y)) {
    Result = ChosenRow{true, PartText, PartText, 0, 0, QString()};
    return true;
  }
  double vx = 0, vy = 0;
  if (Coordinates == FileCoordinates::Projected) {
    if (!DegreeText::NumberValue(x, vx) || !DegreeText::NumberValue(y, vy)) return false;
    if (!std::isfinite(vx) || !std::isfinite(vy)) return false;
  } else {
    const int kx = SignedDegrees(x, vx);
    // The longitude kind is checked first, because two fields that are both siteNone would
    // otherwise count as equal.
    if (kx == DegreeText::siteNone || SignedDegrees(y, vy) != kx) return false;
    // Only the latitude needs a test here; the parser has already refused a degree part above 360.
    if (std::fabs(vy) > 90) return false;
  }
  Result = ChosenRow{false, x, y, vx, vy, commas == 2 ? fields[2] : QString()};
  return true;
}

QList<ChosenRow> ReadChosen(const QString& FilePath, FileCoordinates Coordinates,
                            bool AllowThirdField) {
  QList<ChosenRow> rows;
  ChosenRow row;
  for (const QString& line : ReadLines(FilePath))
    if (ReadChosenLine(line, Coordinates, row, AllowThirdField)) rows.append(row);
  return rows;
}

bool ReadNumericLine(const QString& Line, NumericRow& Result) {
  if (Line.count(u',') != 1) return false;
  const qsizetype comma = Line.indexOf(u',');
  const QString x = Line.left(comma);
  const QString y = Line.mid(comma + 1);
  double vx = 0, vy = 0;
  if (DegreeText::NumberValue(x, vx) && DegreeText::NumberValue(y, vy)) {
    NumericRow r;
    r.X = vx;
    r.Y = vy;
    // The limits themselves count as projected: "120,90" gives a Projected row, "120,89.9" a
    // Geographic one. The signs do not matter.
    if (std::fabs(vx) >= 360 || std::fabs(vy) >= 90) {
      r.Type = NumericRow::Projected;
      r.XText = CutBlanks(x);
      r.YText = CutBlanks(y);
    } else {
      r.Type = NumericRow::Geographic;
      r.XText = x;
      r.YText = y;
    }
    Result = r;
    return true;
  }
  if (!IsPartField(x) || !IsPartField(y)) return false;
  Result = NumericRow{NumericRow::Part, PartText, PartText, 0, 0};
  return true;
}

QList<NumericRow> ReadNumeric(const QString& FilePath) {
  QList<NumericRow> rows;
  NumericRow row;
  for (const QString& line : ReadLines(FilePath))
    if (ReadNumericLine(line, row)) rows.append(row);
  return rows;
}

std::vector<mo::Points> ReadParts(const QString& FilePath, int MinPoints) {
  std::vector<mo::Points> parts;
  mo::Points current;
  // Shared by the part lines and the end of the file. The test for more than 0 points keeps empty
  // parts out even when MinPoints is 0, as after two part lines in a row.
  auto closePart = [&] {
    if (current.Count() >= MinPoints && current.Count() > 0) parts.push_back(current);
    current.Clear();
  };
  for (const QString& line : ReadLines(FilePath)) {
    const QStringList fields = line.split(u',');
    // Guards the access to the first two fields; further fields are ignored.
    if (fields.size() < 2) continue;
    double x = 0, y = 0;
    if (DegreeText::NumberValue(fields[0], x) && DegreeText::NumberValue(fields[1], y))
      current.Add(mo::Point(x, y));
    else if (IsPartBreak(fields[0], fields[1]))
      closePart();
  }
  // The last part has no part line after it, so it must be closed here or it would be lost.
  closePart();
  return parts;
}

QString PointLine(const QString& X, const QString& Y, bool Trim) {
  return Trim ? CutBlanks(X) + u',' + CutBlanks(Y) : X + u',' + Y;
}

QString PointLine(double X, double Y) {
  return DegreeText::NumberText(X) + u',' + DegreeText::NumberText(Y);
}

QString RowLine(const Row& R, bool Trim) { return R.IsPart ? PartLine : PointLine(R.X, R.Y, Trim); }

QStringList PartsLines(const std::vector<mo::Points>& ShapeParts) {
  QStringList lines;
  for (std::size_t i = 0; i < ShapeParts.size(); ++i) {
    // The separator goes before every part but the first: parts of 3 and 4 vertices give 8 lines,
    // with "Part,Part" as the fourth.
    if (i > 0) lines.append(PartLine);
    for (const mo::Point& p : ShapeParts[i].Vertices()) lines.append(PointLine(p.X(), p.Y()));
  }
  return lines;
}

QStringList PartsLines(const mo::Parts& ShapeParts) {
  // Gathers the parts into a vector so that both overloads share one rule for the separator.
  std::vector<mo::Points> parts;
  parts.reserve(ShapeParts.Count());
  for (int i = 0; i < ShapeParts.Count(); ++i) parts.push_back(ShapeParts.Item(i));
  return PartsLines(parts);
}

QList<NamedPart> SplitAtHeaders(const QStringList& Lines) {
  QList<NamedPart> parts;
  NamedPart current;
  for (const QString& line : Lines) {
    const qsizetype commas = line.count(u',');
    if (commas == 2) {
      // A header closes the part before it. The lines "1,2,A", "3,4", "5,6,B" give A with "1,2"
      // and "3,4", then B with "5,6". Points before the first header have no name and are dropped
      // at this step.
      if (!current.Name.isEmpty()) parts.append(current);
      const QStringList fields = line.split(u',');
      current = NamedPart{fields[2], {fields[0] + u',' + fields[1]}};
    } else if (commas == 1) {
      current.Lines.append(line);
    }
  }
  // Runs without a test on the name, so the result holds at least one part, even for an empty
  // list.
  parts.append(current);
  return parts;
}

bool Write(const QString& FilePath, const QStringList& Lines) {
  return myVBFile().OutputText(FilePath, Lines);
}

bool Write(const QString& FilePath, const QList<Row>& Rows, bool Trim) {
  QStringList lines;
  lines.reserve(Rows.size());
  for (const Row& r : Rows) lines.append(RowLine(r, Trim));
  return Write(FilePath, lines);
}

}  // namespace CoordinateFile
