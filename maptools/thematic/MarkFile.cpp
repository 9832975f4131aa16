#include "maptools/thematic/MarkFile.h"

#include <QFont>

#include "foundation/VBFile.h"
#include "foundation/VBString.h"
#include "platform/vb/Conversion.h"

namespace {

const QString kComma = QStringLiteral(",");

QString BoolText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// The font size as the font keeps it: points to four decimals.
double FontSize(double points) { return vb::Round(points, 4); }

const QChar kEscape = QLatin1Char('\\');

QString Escaped(QString field) {
  field.replace(kEscape, QStringLiteral("\\\\"));
  field.replace(kComma, QStringLiteral("\\,"));
  return field;
}

// The fields of a line written with escapes; an escape before any other
// character, or at the end, makes the line no mark.
std::optional<QStringList> SplitEscaped(const QString& line) {
  QStringList fields{QString()};
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (c == kEscape) {
      if (i + 1 == line.size()) return std::nullopt;
      const QChar next = line.at(++i);
      if (next != kEscape && next != kComma.at(0)) return std::nullopt;
      fields.back() += next;
    } else if (c == kComma.at(0)) {
      fields << QString();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

namespace MarkFile {

QString MarkLine(const MapMark& mark) {
  const QFont f = mark.symbol.Font();
  // Escapes only where a comma needs them: every other line reads as files
  // always read.
  const bool escape = mark.text.contains(kComma) || f.family().contains(kComma);
  const QStringList fields{escape ? Escaped(mark.text) : mark.text,
                           vb::CStr(mark.point.X()),
                           vb::CStr(mark.point.Y()),
                           QString::number(qint32(mark.symbol.Color())),
                           escape ? Escaped(f.family()) : f.family(),
                           BoolText(f.bold()),
                           BoolText(f.italic()),
                           vb::CStr(FontSize(f.pointSizeF())),
                           BoolText(f.underline()),
                           BoolText(f.strikeOut()),
                           vb::CStr(mark.symbol.Rotation())};
  return fields.join(kComma);
}

QStringList MarkLines(const std::vector<MapMark>& marks) {
  QStringList lines;
  lines.reserve(qsizetype(marks.size()));
  for (const MapMark& m : marks) lines << MarkLine(m);
  return lines;
}

std::optional<QStringList> MarkFields(const QString& line) {
  const int commas = myVBString().findStrCount(line, kComma);
  if (commas == 10) return line.split(kComma);
  if (commas < 10) return std::nullopt;
  std::optional<QStringList> fields = SplitEscaped(line);
  if (!fields || fields->size() != 11) return std::nullopt;
  return fields;
}

bool ReadMarkLine(const QString& line, MapMark& mark) {
  const std::optional<QStringList> fields = MarkFields(line);
  if (!fields) return false;
  const auto field = [&fields](int position) { return fields->at(position - 1); };
  // Each field as the property that takes it converts it; one that does not
  // convert leaves the property as it was.
  bool ok = false;
  mark.text = field(1);
  const double x = vb::CDbl(field(2), &ok);
  if (ok) mark.point.SetX(x);
  const double y = vb::CDbl(field(3), &ok);
  if (ok) mark.point.SetY(y);
  const qint32 color = vb::CLng(field(4), &ok);
  if (ok) mark.symbol.SetColor(color);
  QFont f = mark.symbol.Font();
  if (!field(5).isEmpty()) f.setFamily(field(5));
  const bool bold = vb::CBool(field(6), &ok);
  if (ok) f.setBold(bold);
  const bool italic = vb::CBool(field(7), &ok);
  if (ok) f.setItalic(italic);
  const double size = FontSize(vb::CDbl(field(8), &ok));
  if (ok && size > 0) f.setPointSizeF(size);
  const bool underline = vb::CBool(field(9), &ok);
  if (ok) f.setUnderline(underline);
  const bool strikeOut = vb::CBool(field(10), &ok);
  if (ok) f.setStrikeOut(strikeOut);
  mark.symbol.SetFont(f);
  const double rotation = vb::CDbl(field(11), &ok);
  if (ok) mark.symbol.SetRotation(rotation);
  return true;
}

int LoadMarks(const QStringList& lines, std::vector<MapMark>& list) {
  int taken = 0;
  for (const QString& line : lines) {
    if (!MarkFields(line)) continue;
    if (taken == 0 && !list.empty())
      list.resize(1);  // the first record is reused
    else
      list.emplace_back();
    ReadMarkLine(line, list.back());
    ++taken;
  }
  return taken;
}

bool WriteMarkFile(const QString& path, const QStringList& lines) {
  return myVBFile().OutputText(path, lines.isEmpty() ? QStringList{QString()} : lines);
}

QStringList ReadMarkFile(const QString& path, QString* failure) {
  QString why;
  QStringList lines = myVBFile().InputText(path, true, &why);
  // GBK has neither NUL in text nor U+FFFD: either comes from bytes that
  // are no GBK text.
  for (const QString& line : std::as_const(lines)) {
    if (line.contains(QChar(0)) || line.contains(QChar(0xFFFD))) {
      why = QStringLiteral("文件内容已损坏，不是标记文件的文本。");
      lines.clear();
      break;
    }
  }
  if (failure) *failure = why;
  return lines;
}

QString MarkFilePath(const QString& path) {
  if (myVBFile().PathToNameExpand(path).toLower() == QStringLiteral("bj")) return path;
  return path + QStringLiteral(".BJ");
}

}  // namespace MarkFile
