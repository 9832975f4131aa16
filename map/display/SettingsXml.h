#pragma once
// Reading and writing the small XML files that keep display settings (layer
// symbol files, the scale bar's and the north arrow's settings): child
// elements found by name in any letter case, values that read as their type
// or leave the target as it was.

#include <QByteArray>
#include <QDomDocument>
#include <QFont>
#include <QString>
#include <optional>

#include "platform/vb/XmlBounds.h"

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
// KB, elements nested four deep, no attributes), low enough that a crafted
// file cannot keep its reader busy. A file beyond them is not parsed at all.
constexpr qint64 kMaxFileBytes = vb::kSettingsXml.bytes;
constexpr int kMaxDepth = vb::kSettingsXml.depth;

// The bytes of the file at `path`; nothing when it is missing or cannot be
// read (`*refused` empty then), or when it breaks a bound of a settings file
// (`*refused` says which, as XmlBoundText does).
std::optional<QByteArray> ReadFile(const QString& path, QString* refused);
// Whether `text` breaks a bound of a settings file, and which.
QString BeyondBounds(const QString& text);
// The document of the settings file at `path` when it is there, within the
// bounds, well-formed, without a document type declaration (which could
// bring entities in) and with its root element named `root`. Else nothing:
// `*refused` is empty when the file is missing or cannot be read, and says
// why the file was refused otherwise.
std::optional<QDomDocument> LoadFile(const QString& path, const QString& root, QString* refused);
// Tells the user that the file `path` (`what`, such as "比例尺设置文件") was
// not read for `reason` and that `instead` is used; `keptAs`, when given,
// is where the file was set aside. A file left in place is told once per
// run.
void TellNotRead(const QString& what, const QString& path, const QString& reason, const QString& instead,
                 const QString& keptAs = QString());
// A refused settings file set aside (SetAside) and the user told
// (TellNotRead): a rewrite that follows never takes it unseen.
void Refuse(const QString& what, const QString& path, const QString& reason, const QString& instead);

// A well-formed document without a document type declaration, within the
// bounds: anything else is taken as a broken settings file.
bool PlainXml(const QByteArray& bytes);
// Why `bytes` is not a plain document (PlainXml), "" when it is.
QString NotPlainXml(const QByteArray& bytes);
// Keeps a broken or incomplete settings file beside the one that replaces
// it, under "<name>.bad" (numbered when taken): the name it got, empty when
// there was no file or it could not be moved.
QString SetAside(const QString& path);

QString BoolText(bool v);  // "True" / "False"
// The point size with at most four decimals and no trailing zeros (9, 10.5).
QString FontSizeText(const QFont& f);

}  // namespace settings_xml
