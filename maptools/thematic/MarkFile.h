#pragma once
// Map marks and the mark file (".BJ") that keeps a list of them between runs.
//
// The file is GBK text without a header, one line per mark in list order,
// every line ended by CR LF; a file for an empty list is the one empty line
// CR LF. A line holds eleven fields joined by "," with no quoting: text, X,
// Y, colour (signed decimal), font name, bold, italic, size (at most four
// decimals), underline, strikethrough, rotation. Booleans are "True" and
// "False"; numbers are written as CStr writes them (15 significant digits,
// "." as the decimal point).
//
// A text or font name may hold a comma: the line of such a mark writes each
// comma of the text and the font name as "\," and each backslash of them as
// "\\", and so holds more than ten commas. A line of exactly ten commas is
// read as it stands, backslashes and all (every mark without a comma is
// written so, as files always were); a line of more is read with those
// escapes and is a mark when they leave eleven fields. Any other line is no
// mark.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/mo/Point.h"
#include "platform/mo/Symbol.h"

// A text drawn on the map at a point, with a font, a colour and a rotation
// (the text symbol's other settings keep the map control's defaults).
struct MapMark {
  QString text;
  mo::Point point;
  mo::TextSymbol symbol;
};

namespace MarkFile {

// The mark's line, without its line end.
QString MarkLine(const MapMark& mark);
// The lines of the marks, in list order.
QStringList MarkLines(const std::vector<MapMark>& marks);

// The eleven fields of a mark's line; none for a line that is no mark.
std::optional<QStringList> MarkFields(const QString& line);

// Sets on `mark` each field of `line` that converts (the others keep the
// mark's values). False, and the mark untouched, for a line that is no mark.
bool ReadMarkLine(const QString& line, MapMark& mark);

// Replaces `list` by the marks of `lines` in their order: the first line
// taken reuses the record that stood first (fields that do not convert keep
// its values), every further one starts from a new mark. Lines that are no
// mark are skipped; when none is taken the list stays as it was. Returns the
// number of marks taken.
int LoadMarks(const QStringList& lines, std::vector<MapMark>& list);

// Writes the lines, each followed by CR LF, and for no lines the one empty
// line. The file is replaced whole: a failed write (False) leaves the file
// that was there as it was.
bool WriteMarkFile(const QString& path, const QStringList& lines);

// The lines of the file, without their line ends (CR LF, or a CR or LF
// alone). No lines when the file does not exist. A file that is there but
// cannot be read whole, or that is no GBK text (NUL bytes, byte sequences
// GBK does not have), gives no lines and its reason in *failure; otherwise
// *failure is "".
QStringList ReadMarkFile(const QString& path, QString* failure = nullptr);

// The path a mark file is saved to: `path` itself when its extension is
// "bj" in any case, else `path` with ".BJ" appended (plan.txt → plan.txt.BJ).
QString MarkFilePath(const QString& path);

}  // namespace MarkFile
