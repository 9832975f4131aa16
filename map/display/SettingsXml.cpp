/*
 * Loads small XML settings files within strict limits and converts between their text and typed
 * values. LoadFile passes a path through ReadFile, then NotPlainXml, and only then builds the DOM
 * and checks the root. A refusal's reason comes out through `refused`, and Refuse can then set the
 * file aside and tell the user. FindChild yields elements that the Read functions take directly,
 * null ones included; AddChild and WriteFont write the matching form.
 */
#include "map/display/SettingsXml.h"

#include "foundation/VBFile.h"
#include "platform/vb/Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QFontInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <climits>
#include <cmath>

namespace settings_xml {

namespace {

QString Bounds(const vb::XmlBound bound) { return vb::XmlBoundText(bound, vb::kSettingsXml); }

}  // namespace

// Clearing `refused` first lets an empty result without a reason mean a missing or unreadable
// file, and one with a reason a refused file.
std::optional<QByteArray> ReadFile(const QString& path, QString* refused) {
  refused->clear();
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
  if (f.size() > kMaxFileBytes) {
    *refused = Bounds(vb::XmlBound::Bytes);
    return std::nullopt;
  }
  // A file that grows while it is read is still read no further.
  const QByteArray bytes = f.read(kMaxFileBytes + 1);
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  *refused = Bounds(vb::CheckXml(bytes, vb::kSettingsXml));
  if (!refused->isEmpty()) return std::nullopt;
  return bytes;
}

QString BeyondBounds(const QString& text) { return Bounds(vb::CheckXml(text, vb::kSettingsXml)); }

// The bounds are checked before the stream reader runs. Its error is looked at after the loop
// because atEnd() is also true once an error has stopped the reader.
QString NotPlainXml(const QByteArray& bytes) {
  const QString beyond = Bounds(vb::CheckXml(bytes, vb::kSettingsXml));
  if (!beyond.isEmpty()) return beyond;
  QXmlStreamReader r(bytes);
  while (!r.atEnd())
    if (r.readNext() == QXmlStreamReader::DTD) return QStringLiteral("含有文档类型定义（DTD）");
  if (r.hasError())
    return QStringLiteral("不是完整的XML文档（第%1行第%2列）").arg(r.lineNumber()).arg(r.columnNumber());
  return QString();
}

bool PlainXml(const QByteArray& bytes) { return NotPlainXml(bytes).isEmpty(); }

std::optional<QDomDocument> LoadFile(const QString& path, const QString& root, QString* refused) {
  const std::optional<QByteArray> bytes = ReadFile(path, refused);
  if (!bytes) return std::nullopt;
  *refused = NotPlainXml(*bytes);
  if (!refused->isEmpty()) return std::nullopt;
  QDomDocument doc;
  if (!doc.setContent(*bytes) || doc.documentElement().isNull()) {
    *refused = QStringLiteral("不是完整的XML文档");
    return std::nullopt;
  }
  if (doc.documentElement().tagName() != root) {
    *refused = QStringLiteral("的根元素不是“%1”").arg(root);
    return std::nullopt;
  }
  return doc;
}

void TellNotRead(const QString& what, const QString& path, const QString& reason, const QString& instead,
                 const QString& keptAs) {
  // A file read again and again (a layer's at every zoom) is told once,
  // also when it is set aside after that; a file found there later is new.
  static QSet<QString> told;
  const QString key = QFileInfo(path).absoluteFilePath();
  // Looked up before the insert below; afterwards the key would be there already and even the
  // first message would be dropped.
  const bool before = told.contains(key);
  if (keptAs.isEmpty()) told.insert(key);
  else told.remove(key);
  if (before) return;
  QString prompt = QStringLiteral("%1“%2”%3，没有读取，%4。")
                       .arg(what, QDir::toNativeSeparators(path), reason, instead);
  if (!keptAs.isEmpty()) prompt += QStringLiteral("\n原文件已改名为“%1”。").arg(QDir::toNativeSeparators(keptAs));
  vb::MsgBox(prompt, vb::vbExclamation, QStringLiteral("提示"));
}

// The file is moved first so that the message can give its new name. When the move fails, `keptAs`
// is empty and the file counts as left in place.
void Refuse(const QString& what, const QString& path, const QString& reason, const QString& instead) {
  const QString keptAs = SetAside(path);
  TellNotRead(what, path, reason, instead, keptAs);
}

QString SetAside(const QString& path) {
  if (!QFileInfo(path).isFile()) return QString();
  const QString to = myVBFile().NotRepeatFilePath(path + QStringLiteral(".bad"));
  return QFile::rename(path, to) ? to : QString();
}

QDomElement FindChild(const QDomNode& node, const QString& name) {
  for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling())
    if (n.isElement() && n.nodeName().compare(name, Qt::CaseInsensitive) == 0) return n.toElement();
  return QDomElement();
}

void AddChild(QXmlStreamWriter& writer, const QString& name, const QString& text) {
  writer.writeStartElement(name);
  // Even an empty writeCharacters would close the start tag; skipping it gives the short
  // self-closing form.
  if (!text.isEmpty()) writer.writeCharacters(text);
  writer.writeEndElement();
}

void WriteFont(QXmlStreamWriter& writer, const QString& name, const QFont& font) {
  writer.writeStartElement(name);
  AddChild(writer, QStringLiteral("Name"), font.family());
  AddChild(writer, QStringLiteral("Size"), FontSizeText(font));
  AddChild(writer, QStringLiteral("Italic"), BoolText(font.italic()));
  AddChild(writer, QStringLiteral("Bold"), BoolText(font.bold()));
  AddChild(writer, QStringLiteral("Underline"), BoolText(font.underline()));
  AddChild(writer, QStringLiteral("Strikethrough"), BoolText(font.strikeOut()));
  writer.writeEndElement();
}

bool ReadText(const QDomElement& e, QString* out) {
  if (e.isNull()) return false;
  *out = e.text();
  return true;
}

bool ReadInt(const QDomElement& e, int* out) {
  if (e.isNull()) return false;
  const QString t = e.text().trimmed();
  bool ok = false;
  const qint64 v = t.toLongLong(&ok);
  // A whole number outside int, such as 3000000000, falls through to the double path and is
  // refused there.
  if (ok && v >= INT_MIN && v <= INT_MAX) {
    *out = int(v);
    return true;
  }
  const double d = t.toDouble(&ok);  // "9.0" and the like
  // The range is checked before rounding, as the result must fit an int. Halves round away from
  // zero: 9.5 gives 10, -2.5 gives -3.
  if (!ok || !std::isfinite(d) || std::abs(d) > INT_MAX) return false;
  *out = int(std::lround(d));
  return true;
}

bool ReadReal(const QDomElement& e, double* out) {
  if (e.isNull()) return false;
  bool ok = false;
  const double d = e.text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

bool ReadBool(const QDomElement& e, bool* out) {
  if (e.isNull()) return false;
  const QString t = e.text().trimmed();
  if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
    *out = true;
    return true;
  }
  if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
    *out = false;
    return true;
  }
  bool ok = false;
  const double d = t.toDouble(&ok);  // numbers as the platform's boolean conversion takes them
  // "-1" and "0.5" give true, "0.0" false; NaN is refused because it differs from 0 and would
  // count as true.
  if (!ok || std::isnan(d)) return false;
  *out = d != 0;
  return true;
}

QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

QString FontSizeText(const QFont& f) {
  double size = f.pointSizeF();
  // pointSizeF() is -1 for a font sized in pixels; QFontInfo then supplies the size in points.
  if (size <= 0) size = QFontInfo(f).pointSizeF();
  // Four decimals are always written, so the chopping stops at the point: 10 goes from "10.0000"
  // to "10." to "10", never to "1".
  QString t = QString::number(std::round(size * 10000) / 10000, 'f', 4);
  while (t.endsWith(u'0')) t.chop(1);
  if (t.endsWith(u'.')) t.chop(1);
  return t;
}

}  // namespace settings_xml
