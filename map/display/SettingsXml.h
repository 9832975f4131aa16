#pragma once
// Reading and writing the small XML files that keep display settings (layer
// symbol files, the scale bar's and the north arrow's settings): child
// elements found by name in any letter case, values that read as their type
// or leave the target as it was.

#include <QByteArray>
#include <QDomElement>
#include <QFont>
#include <QString>
#include <optional>

class QXmlStreamWriter;

namespace settings_xml {

// The first child element named `name` without regard to case (null when none).
QDomElement FindChild(const QDomNode& node, const QString& name);
// Writes an element holding `text` (no content when it is empty).
void AddChild(QXmlStreamWriter& writer, const QString& name, const QString& text);
// Writes the font group `name`: Name, Size, Italic, Bold, Underline,
// Strikethrough.
void WriteFont(QXmlStreamWriter& writer, const QString& name, const QFont& font);

// False, and `out` left as it was, when the element is missing or its text
// does not read as the type. Whole numbers also as "9.0"; booleans "True" or
// "False" in any case, or a number (not 0 is true).
bool ReadText(const QDomElement& e, QString* out);
bool ReadInt(const QDomElement& e, int* out);
bool ReadReal(const QDomElement& e, double* out);
bool ReadBool(const QDomElement& e, bool* out);

// Limits of a settings file: far above anything the program writes (a few
// KB, elements nested four deep), low enough that a crafted file cannot keep
// its reader busy. A file beyond them is not parsed at all.
constexpr qint64 kMaxFileBytes = qint64(1) << 20;
constexpr int kMaxDepth = 64;

// The bytes of the file at `path`; nothing when it is missing or cannot be
// read, or when it is larger than kMaxFileBytes or nests elements deeper
// than kMaxDepth (`*overLimit` is set then).
std::optional<QByteArray> ReadFile(const QString& path, bool* overLimit);
// Whether elements nest deeper than kMaxDepth; the document is read only as
// far as that depth, so the answer comes quickly whatever its size.
bool TooDeep(const QByteArray& bytes);
bool TooDeep(const QString& text);
// Tells the user, once per file and run, that the file `path` (`what`, such
// as "比例尺设置文件") was not read for its size or depth and that `instead`
// is used; `keptAs`, when given, is where the file was set aside.
void TellNotRead(const QString& what, const QString& path, const QString& instead,
                 const QString& keptAs = QString());

// A well-formed document without a document type declaration (which could
// bring entities in), within kMaxDepth: anything else is taken as a broken
// settings file.
bool PlainXml(const QByteArray& bytes);
// Keeps a broken or incomplete settings file beside the one that replaces
// it, under "<name>.bad" (numbered when taken): the name it got, empty when
// there was no file or it could not be moved.
QString SetAside(const QString& path);

QString BoolText(bool v);  // "True" / "False"
// The point size with at most four decimals and no trailing zeros (9, 10.5).
QString FontSizeText(const QFont& f);

}  // namespace settings_xml
