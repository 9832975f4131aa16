#pragma once
// The coordinate file: the plain-text exchange form of point lists and of the
// vertices of lines and polygons, read and written by every window that
// handles coordinate lists.
//
// One point per line, the horizontal coordinate (X, easting) or the longitude
// first, the two fields separated by exactly one comma; a line "Part,Part"
// between the parts of a shape. The file is GBK text, each line ended by
// CR LF; on reading CR LF, CR and LF alone all end a line, as files also come
// from Linux tools.
// The file names no coordinate system: each reader applies its own, and each
// writer writes the texts its list holds.
//
// Four reading rules exist, for different callers:
//  - the line rule (ReadLine/Read): both fields classified as coordinate
//    texts, of one kind; degree texts accepted; negative numbers refused;
//  - the numeric rule (ReadNumericLine/ReadNumeric): plain numbers only,
//    negatives accepted, projected when |X| >= 360 or |Y| >= 90;
//  - the shape rule (ReadParts): the first two fields of any line, numbers
//    make a point, "Part","Part" as written (blanks may follow each) closes a
//    part;
//  - the chosen rule (ReadChosenLine/ReadChosen): the caller says whether the
//    file holds projected coordinates or longitude and latitude, and nothing
//    is guessed from the values; negatives accepted.
// A line that breaks a rule is skipped without a message, and a missing
// file reads as an empty one. A file is read no further than kMaxLines
// lines: one longer gives its first kMaxLines, and the user is told.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/mo/Parts.h"
#include "platform/mo/Points.h"

namespace CoordinateFile {

// The text of a part line as written, and of both columns of a part row.
inline const QString PartText = QStringLiteral("Part");
inline const QString PartLine = QStringLiteral("Part,Part");

// The open dialog filters of coordinate files.
inline const QString FileFilter = QStringLiteral("坐标文件(*.GPS;*.TXT)|*.GPS;*.TXT|所有文件|*.*");
inline const QString GpsFilter = QStringLiteral("GPS文件|*.GPS|所有文件|*.*");

// One accepted line of the line rule.
struct Row {
  bool IsPart = false;
  // The two field texts, unchanged (blanks kept); "Part", "Part" for a part row.
  QString X;
  QString Y;
  // The kind of both fields (DegreeText::SiteKind 0 to 4); -1 for a part row.
  int Kind = -1;
  // The third field when the line had two commas and the reader accepts a
  // third column; "" otherwise and for a part row.
  QString Extra;
};

// The most lines a coordinate file holds (the writers of the KML readers
// write no more).
constexpr int kMaxLines = 32768;

// The lines of the coordinate file at `FilePath`, whatever its line ends;
// empty for a missing file. At most kMaxLines: the rest of a longer file is
// not read, and "文件“…”超过32768行，只读入了前32768行。" is told.
QStringList ReadLines(const QString& FilePath);

// The line rule for one line (without its line end). A point line has
// exactly one comma (two with `AllowThirdField`: the third field goes into
// Extra unchanged) and two fields of the same kind 0 to 4; a part line has
// both fields equal to "part", letter case ignored, after cutting blanks.
// False for every other line; `Result` is then unchanged.
bool ReadLine(const QString& Line, Row& Result, bool AllowThirdField = false);
// The accepted lines of the file at `FilePath`, in file order.
QList<Row> Read(const QString& FilePath, bool AllowThirdField = false);

// One accepted line of the numeric rule.
struct NumericRow {
  enum Kind { Projected, Geographic, Part };
  Kind Type = Part;
  // Projected: the field texts with blanks cut from both ends; Geographic:
  // the field texts unchanged (callers convert X, Y); Part: "Part", "Part".
  QString XText;
  QString YText;
  double X = 0;
  double Y = 0;
};

// The numeric rule for one line: exactly one comma; two numbers are a
// projected point when |first| >= 360 or |second| >= 90, else longitude and
// latitude in decimal degrees; otherwise a part line gives a part row and
// anything else is skipped (false).
bool ReadNumericLine(const QString& Line, NumericRow& Result);
QList<NumericRow> ReadNumeric(const QString& FilePath);

// What the caller of the chosen rule says the file holds.
enum class FileCoordinates { Projected, Geographic };

// One accepted line of the chosen rule.
struct ChosenRow {
  bool IsPart = false;
  // The two field texts, unchanged (blanks kept); "Part", "Part" for a part row.
  QString X;
  QString Y;
  // Projected: the two numbers; Geographic: longitude and latitude in signed
  // decimal degrees. 0 for a part row.
  double XValue = 0;
  double YValue = 0;
  // As Row::Extra.
  QString Extra;
};

// The chosen rule for one line. Comma counts, the third field and part lines
// as in the line rule. Projected: both fields plain numbers (DegreeText::
// NumberValue), of any size and sign. Geographic: both fields degree texts
// of one kind (decimal degrees, D, DM or DMS), each with an optional minus
// sign in front, the latitude within ±90°. False for every other line;
// `Result` is then unchanged.
bool ReadChosenLine(const QString& Line, FileCoordinates Coordinates, ChosenRow& Result,
                    bool AllowThirdField = false);
QList<ChosenRow> ReadChosen(const QString& FilePath, FileCoordinates Coordinates,
                            bool AllowThirdField = false);

// The part line of the shape rule, from a line's first two fields: both
// "Part" in this case, with no blanks before and any blanks after.
bool IsPartBreak(const QString& First, const QString& Second);
// The shape rule: the parts of the file at `FilePath`. A line whose first two
// comma-separated fields are numbers is a point, whatever follows; a part
// line (IsPartBreak) ends the current part; other lines are skipped. Parts of fewer than `MinPoints` points are
// dropped (3 for a polygon, 2 for a line).
std::vector<mo::Points> ReadParts(const QString& FilePath, int MinPoints);

// The line of a point: `X`, one comma, `Y`, with blanks cut from both ends
// of each when `Trim`.
QString PointLine(const QString& X, const QString& Y, bool Trim = false);
// The line of a point held as numbers, in general number text.
QString PointLine(double X, double Y);
// The line of a row: "Part,Part" for a part row, else PointLine (the third
// field is not written).
QString RowLine(const Row& R, bool Trim = false);
// The lines of the vertices of a shape's parts, with "Part,Part" between two
// parts and none after the last.
QStringList PartsLines(const mo::Parts& ShapeParts);
QStringList PartsLines(const std::vector<mo::Points>& ShapeParts);

// One file of a split coordinate file: the name of its part ("" for the
// points before any header) and its lines.
struct NamedPart {
  QString Name;
  QStringList Lines;
};
// Splits the lines of a file of named parts. A line of exactly two commas,
// "X,Y,name", opens the part `name` with the point "X,Y"; a line of one
// comma ("Part,Part" included) goes unchanged into the open part; other
// lines are left out. A header ends the part before it, which is kept only
// when it has a name; the last part is always kept, so a file without any
// header gives one part named "".
QList<NamedPart> SplitAtHeaders(const QStringList& Lines);

// Writes `Lines` as the file at `FilePath` (GBK, CR LF after every line,
// replacing the file; an empty list leaves an empty file). False when the
// file could not be written. Callers that write nothing for an empty list
// test it before asking for a file.
bool Write(const QString& FilePath, const QStringList& Lines);
// Writes one line per row, in order.
bool Write(const QString& FilePath, const QList<Row>& Rows, bool Trim = false);

}  // namespace CoordinateFile
