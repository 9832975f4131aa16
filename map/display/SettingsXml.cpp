#include "map/display/SettingsXml.h"

#include "foundation/VBFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <climits>
#include <cmath>

namespace settings_xml {

bool PlainXml(const QByteArray& bytes) {
  QXmlStreamReader r(bytes);
  while (!r.atEnd())
    if (r.readNext() == QXmlStreamReader::DTD) return false;
  return !r.hasError();
}

void SetAside(const QString& path) {
  if (QFileInfo(path).isFile()) QFile::rename(path, myVBFile().NotRepeatFilePath(path + QStringLiteral(".bad")));
}

QDomElement FindChild(const QDomNode& node, const QString& name) {
  for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling())
    if (n.isElement() && n.nodeName().compare(name, Qt::CaseInsensitive) == 0) return n.toElement();
  return QDomElement();
}

void AddChild(QXmlStreamWriter& writer, const QString& name, const QString& text) {
  writer.writeStartElement(name);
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
  if (ok && v >= INT_MIN && v <= INT_MAX) {
    *out = int(v);
    return true;
  }
  const double d = t.toDouble(&ok);  // "9.0" and the like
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
  if (!ok || std::isnan(d)) return false;
  *out = d != 0;
  return true;
}

QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

QString FontSizeText(const QFont& f) {
  double size = f.pointSizeF();
  if (size <= 0) size = QFontInfo(f).pointSizeF();
  QString t = QString::number(std::round(size * 10000) / 10000, 'f', 4);
  while (t.endsWith(u'0')) t.chop(1);
  if (t.endsWith(u'.')) t.chop(1);
  return t;
}

}  // namespace settings_xml
