#include "map/display/MoSymbol.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

#include "foundation/VBFile.h"
#include "map/display/SettingsXml.h"
#include "map/display/frmSetMOSymbol.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/FileModes.h"

namespace {

using settings_xml::AddChild;
using settings_xml::BoolText;
using settings_xml::FindChild;
using settings_xml::ReadBool;
using settings_xml::ReadInt;
using settings_xml::ReadReal;
using settings_xml::ReadText;
using settings_xml::WriteFont;

const QString kRoot = QStringLiteral("ORVEX");
const QString kMOPart = QStringLiteral("MOSymbol");
const QString kKMLPart = QStringLiteral("KMLSymbol");
const QString kDeclaration = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>");

// The bytes as text: a byte-order mark decides, else the declaration's
// encoding when this platform knows it, else UTF-8.
QString Decode(const QByteArray& bytes) {
  std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
  if (bom) {
    QStringDecoder decoder(*bom);
    QString text = decoder(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
  }
  static const QRegularExpression declared(
      QStringLiteral(R"(^\s*<\?xml[^>]*\bencoding\s*=\s*['"]([^'"]+)['"])"));
  const QRegularExpressionMatch m = declared.match(QString::fromLatin1(bytes.left(200)));
  if (m.hasMatch() && m.captured(1).compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) != 0) {
    QStringDecoder decoder(m.captured(1).toLatin1().constData());
    if (decoder.isValid()) return QString(decoder(bytes));
  }
  return QString::fromUtf8(bytes);
}

// The file as text (Decode). Nothing when it cannot be read, or when it
// breaks a bound of a settings file (`*refused` says which then): the
// bounds are judged on the text that the parser will be given too.
std::optional<QString> LoadText(const QString& path, QString* refused) {
  const std::optional<QByteArray> bytes = settings_xml::ReadFile(path, refused);
  if (!bytes) return std::nullopt;
  QString text = Decode(*bytes);
  *refused = settings_xml::BeyondBounds(text);
  if (!refused->isEmpty()) return std::nullopt;
  return text;
}

// The document of a file's text; nothing when it is not well-formed or has
// no root element. Readers and writers judge a file by this one parse.
std::optional<QDomDocument> ParseDocument(const QString& text) {
  QDomDocument doc;
  if (!doc.setContent(text) || doc.documentElement().isNull()) return std::nullopt;
  return doc;
}

// The symbol file at `path` found without regard to the case of its name, as
// a shapefile's other sibling files are (a layer opened once as PATCHES.SHP
// and once as patches.shp keeps one symbol file); `path` itself when no such
// file is there.
QString ExistingSymbolFile(const QString& path) {
  const QFileInfo fi(path);
  if (fi.exists()) return path;
  const QDir dir = fi.absoluteDir();
  if (!dir.exists()) return path;
  for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
    if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(f);
  return path;
}

// The document of the file with its root ORVEX; nothing when the file is
// missing, not well-formed, has no root or another root. A file too large
// or nested too deep is not read, and the user is told once.
std::optional<QDomDocument> LoadDocument(const QString& given) {
  const QString path = ExistingSymbolFile(given);
  QString refused;
  std::optional<QString> text = LoadText(path, &refused);
  if (!refused.isEmpty())
    settings_xml::TellNotRead(QStringLiteral("图层符号文件"), path, refused, QStringLiteral("使用默认符号"));
  if (!text) return std::nullopt;
  std::optional<QDomDocument> doc = ParseDocument(*text);
  if (!doc || doc->documentElement().tagName() != kRoot) return std::nullopt;
  return doc;
}

// ---- Value forms on writing.

QString IntText(int v) { return QString::number(v); }
QString RealText(double v) { return QString::number(v, 'g', 15); }

// One top-level piece of a loaded symbol file: its text as it stands and,
// for a child element of the root, its name.
struct Piece {
  QString text;
  QString element;  // "" for anything but an element
};

// A symbol file split for rewriting: the comments and document type outside
// the root (the declaration and other processing instructions left out),
// the root's start tag and what the root holds, piece by piece.
struct Frame {
  std::vector<Piece> before, after;
  QString rootName, rootStart;
  std::vector<Piece> children;
};

// Nothing when the text is not a well-formed document with one root element.
//
// The stream reader's offset after a token is exact only for whole markup
// (tags, comments): before a tag it may already have taken a few characters
// of it, so every piece is cut from the end offsets alone. A tag begins at
// the last "<" before its end, since no "<" may stand inside a tag, and a
// comment at the last "<!--" before its end, since no "--" may stand inside
// one.
std::optional<Frame> Split(const QString& text) {
  Frame f;
  QXmlStreamReader r(text);
  int depth = 0;
  bool rootSeen = false;
  qint64 cursor = 0;      // inside the root: where the next piece begins
  qint64 childBegin = 0;  // the child element being read
  QString childName;
  auto tagBegin = [&text](qint64 end) { return qint64(text.lastIndexOf(u'<', end - 1)); };
  auto gap = [&](qint64 to) {
    if (to > cursor) f.children.push_back({text.mid(cursor, to - cursor), QString()});
  };
  while (!r.atEnd()) {
    const QXmlStreamReader::TokenType t = r.readNext();
    if (t == QXmlStreamReader::Invalid) break;
    const qint64 end = r.characterOffset();
    if (depth == 0) {
      switch (t) {
        case QXmlStreamReader::StartElement: {
          if (rootSeen) return std::nullopt;
          rootSeen = true;
          const qint64 begin = tagBegin(end);
          if (begin < 0) return std::nullopt;
          f.rootName = r.qualifiedName().toString();
          f.rootStart = text.mid(begin, end - begin);
          cursor = end;
          depth = 1;
          break;
        }
        case QXmlStreamReader::Comment: {
          const qint64 begin = text.lastIndexOf(QStringLiteral("<!--"), end - 1);
          if (begin < 0) return std::nullopt;
          (rootSeen ? f.after : f.before).push_back({text.mid(begin, end - begin), QString()});
          break;
        }
        case QXmlStreamReader::DTD:
          (rootSeen ? f.after : f.before).push_back({r.text().toString(), QString()});
          break;
        default:  // the declaration, processing instructions, blanks
          break;
      }
    } else if (depth == 1) {
      if (t == QXmlStreamReader::StartElement) {
        childBegin = tagBegin(end);
        if (childBegin < cursor) return std::nullopt;
        gap(childBegin);  // text, comments and instructions inside the root stay
        childName = r.qualifiedName().toString();
        depth = 2;
      } else if (t == QXmlStreamReader::EndElement) {
        // A root written <ORVEX/> ends where it starts.
        if (end > cursor) {
          const qint64 begin = tagBegin(end);
          if (begin < cursor) return std::nullopt;
          gap(begin);
        }
        depth = 0;
      }
    } else if (t == QXmlStreamReader::StartElement) {
      ++depth;
    } else if (t == QXmlStreamReader::EndElement) {
      if (--depth == 1) {
        f.children.push_back({text.mid(childBegin, end - childBegin), childName});
        cursor = end;
      }
    }
  }
  if (r.hasError() || !rootSeen || depth != 0) return std::nullopt;
  // A root written <ORVEX/> gets children now.
  if (f.rootStart.endsWith(QStringLiteral("/>"))) {
    f.rootStart.chop(2);
    f.rootStart += u'>';
  }
  return f;
}

// Whether two nodes are the same tree: kinds, names, values, attributes and
// children, in order.
bool SameTree(const QDomNode& a, const QDomNode& b) {
  if (a.nodeType() != b.nodeType() || a.nodeName() != b.nodeName() ||
      a.nodeValue() != b.nodeValue())
    return false;
  if (a.isElement()) {
    const QDomNamedNodeMap x = a.attributes(), y = b.attributes();
    if (x.count() != y.count()) return false;
    for (int i = 0; i < x.count(); ++i) {
      const QDomNode other = y.namedItem(x.item(i).nodeName());
      if (other.isNull() || other.nodeValue() != x.item(i).nodeValue()) return false;
    }
  }
  QDomNode i = a.firstChild(), j = b.firstChild();
  for (; !i.isNull() && !j.isNull(); i = i.nextSibling(), j = j.nextSibling())
    if (!SameTree(i, j)) return false;
  return i.isNull() && j.isNull();
}

// Whether `written`, the rewritten text of `old`, holds under its root
// exactly what the old root held but its first part `part`, followed by the
// new part `body`, so that nothing of the file was lost or mangled on the way.
bool KeepsTheRest(QDomDocument old, const QString& written, const QString& part,
                  const QString& body) {
  QDomDocument now, fresh;
  if (!now.setContent(written) || !fresh.setContent(body)) return false;
  QDomElement oldRoot = old.documentElement(), nowRoot = now.documentElement();
  const QDomElement oldPart = FindChild(oldRoot, part);
  if (!oldPart.isNull() && oldPart.parentNode() == oldRoot) oldRoot.removeChild(oldPart);
  const QDomNode added = nowRoot.lastChild();
  if (!SameTree(added, fresh.documentElement())) return false;
  nowRoot.removeChild(added);
  return SameTree(oldRoot, nowRoot);
}

}  // namespace

// ---- Element helpers ----------------------------------------------------

QDomNode MoSymbol::FindChildByType(const QDomNode& node, int type) {
  for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling())
    if (n.nodeType() == type) return n;
  return QDomNode();
}

QStringList MoSymbol::ReadChildTexts(const QDomNode& node, const QString& name) {
  QStringList out;
  for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling())
    if (n.isElement() && n.nodeName().compare(name, Qt::CaseInsensitive) == 0)
      out << n.toElement().text();
  return out;
}

// ---- Reading ------------------------------------------------------------

std::optional<ORVEXSymbol> MoSymbol::ReadSymbol(const QString& path) const {
  return ReadMOSymbol(path, ReadKMLSymbol(path, std::nullopt));
}

std::optional<ORVEXSymbol> MoSymbol::ReadMOSymbol(const QString& path,
                                                  std::optional<ORVEXSymbol> record) const {
  const std::optional<QDomDocument> doc = LoadDocument(path);
  if (!doc) return std::nullopt;
  const QDomElement part = FindChild(doc->documentElement(), kMOPart);
  if (part.isNull()) return std::nullopt;
  ORVEXSymbol r = record ? std::move(*record) : ORVEXSymbol();
  auto child = [&part](const char* name) { return FindChild(part, QLatin1String(name)); };

  auto readFont = [](const QDomElement& group, QFont* font) {
    QString family;
    double size = 0;
    bool italic = false, bold = false, underline = false, strike = false;
    if (group.isNull() || !ReadText(FindChild(group, QStringLiteral("Name")), &family) ||
        !ReadReal(FindChild(group, QStringLiteral("Size")), &size) ||
        !ReadBool(FindChild(group, QStringLiteral("Italic")), &italic) ||
        !ReadBool(FindChild(group, QStringLiteral("Bold")), &bold) ||
        !ReadBool(FindChild(group, QStringLiteral("Underline")), &underline) ||
        !ReadBool(FindChild(group, QStringLiteral("Strikethrough")), &strike))
      return false;
    font->setFamily(family);
    if (size > 0) font->setPointSizeF(size);
    font->setItalic(italic);
    font->setBold(bold);
    font->setUnderline(underline);
    font->setStrikeOut(strike);
    return true;
  };

  if (!ReadText(child("LayerName"), &r.LayerName) ||
      !ReadText(child("LableFieldName"), &r.LableFieldName) ||
      !ReadInt(child("LableShowScale"), &r.LableShowScale) ||
      !ReadInt(child("MapShowScale"), &r.MapShowScale) ||
      !ReadInt(child("LableFieldFontForeColor"), &r.LableFieldFontForeColor) ||
      !readFont(child("LableFieldFont"), &r.LableFieldFont))
    return std::nullopt;

  mo::Symbol& s = r.MoSymbol;
  int type = 0, color = 0, size = 0, style = 0;
  if (!ReadInt(child("SymbolType"), &type) || !ReadInt(child("Color"), &color) ||
      !ReadInt(child("Size"), &size) || !ReadInt(child("Style"), &style))
    return std::nullopt;
  // The type first: the style means something only for its kind.
  if (s.SymbolType() != type) s.SetSymbolType(type);
  s.SetColor(color);
  s.SetSize(size);
  s.SetStyle(style);
  if (type == mo::moPointSymbol || type == mo::moFillSymbol) {
    bool outline = false;
    int outlineColor = 0;
    if (!ReadBool(child("OutLine"), &outline) || !ReadInt(child("OutlineColor"), &outlineColor))
      return std::nullopt;
    s.SetOutline(outline);
    s.SetOutlineColor(outlineColor);
  }
  if (type == mo::moPointSymbol && style == mo::moTrueTypeMarker) {
    QFont font = s.Font();
    bool centre = false;
    int character = 0;
    double rotation = 0;
    if (!readFont(child("Font"), &font) || !ReadBool(child("CenterOnAscent"), &centre) ||
        !ReadInt(child("CharacterIndex"), &character) || !ReadReal(child("Rotation"), &rotation))
      return std::nullopt;
    s.SetFont(font);
    s.SetCenterOnAscent(centre);
    s.SetCharacterIndex(character);
    s.SetRotation(rotation);
  }
  return r;
}

std::optional<ORVEXSymbol> MoSymbol::ReadKMLSymbol(const QString& path,
                                                   std::optional<ORVEXSymbol> record) const {
  const std::optional<QDomDocument> doc = LoadDocument(path);
  if (!doc) return std::nullopt;
  const QDomElement part = FindChild(doc->documentElement(), kKMLPart);
  if (part.isNull()) return std::nullopt;
  ORVEXSymbol r = record ? std::move(*record) : ORVEXSymbol();
  auto at = [](const QDomElement& e, const char* name) {
    return e.isNull() ? QDomElement() : FindChild(e, QLatin1String(name));
  };
  const QDomElement style = at(part, "Style");
  const QDomElement icon = at(style, "Icon"), label = at(style, "Label");
  const QDomElement line = at(style, "Line"), polygon = at(style, "Polygon");
  const QDomElement description = at(part, "Description");
  const QDomElement textFields = at(description, "TextFields");
  const QDomElement pictureFields = at(description, "PictureFields");
  const QDomElement model = at(part, "Model");
  const QDomElement resourceMaps = at(model, "ResourceMaps");
  const QDomElement lookat = at(model, "Lookat");
  if (!ReadText(at(part, "KMLLayerName"), &r.KMLLayerName) ||
      !ReadInt(at(part, "UseModel"), &r.UseModel) ||
      !ReadText(at(icon, "Href"), &r.StyleIconHref) ||
      !ReadInt(at(icon, "Color"), &r.StyleIconColor) ||
      !ReadReal(at(icon, "Scale"), &r.StyleIconScale) ||
      !ReadText(at(label, "Field"), &r.StyleLabelField) ||
      !ReadInt(at(label, "Color"), &r.StyleLabelColor) ||
      !ReadReal(at(label, "Scale"), &r.StyleLabelScale) ||
      !ReadInt(at(line, "Color"), &r.StyleLineColor) ||
      !ReadReal(at(line, "Width"), &r.StyleLineWidth) ||
      !ReadInt(at(polygon, "Color"), &r.StylePolygonColor) ||
      !ReadInt(at(polygon, "OutLine"), &r.StylePolygonOutLine) ||
      !ReadInt(at(polygon, "Fill"), &r.StylePolygonFill) ||
      !ReadText(at(description, "Color"), &r.DescriptionColor) || textFields.isNull() ||
      pictureFields.isNull() ||
      !ReadInt(at(description, "PictureWidth"), &r.DescriptionPictureWidth) ||
      !ReadInt(at(description, "LoadNoFilePictureInfo"), &r.DescriptionLoadNoFilePictureInfo) ||
      !ReadText(at(model, "Link"), &r.ModelLink) || resourceMaps.isNull() ||
      !ReadReal(at(lookat, "Altitude"), &r.ModelLookatAltitude) ||
      !ReadReal(at(lookat, "Range"), &r.ModelLookatRange) ||
      !ReadReal(at(lookat, "Tilt"), &r.ModelLookatTilt) ||
      !ReadReal(at(lookat, "Heading"), &r.ModelLookatHeading))
    return std::nullopt;
  r.DescriptionTextFields = ReadChildTexts(textFields, QStringLiteral("FieldName"));
  r.DescriptionPictureFields = ReadChildTexts(pictureFields, QStringLiteral("FieldName"));
  r.ModelResourceMaps = ReadChildTexts(resourceMaps, QStringLiteral("File"));
  return r;
}

std::optional<ORVEXSymbol> MoSymbol::ReadSymbolSpecial(const QString& path) const {
  const std::optional<QDomDocument> doc = LoadDocument(path);
  if (!doc) return std::nullopt;
  const QDomElement part = FindChild(doc->documentElement(), kMOPart);
  if (part.isNull()) return std::nullopt;
  ORVEXSymbol r;
  auto child = [&part](const char* name) { return FindChild(part, QLatin1String(name)); };
  // Each setting that is there and reads; the rest keep the defaults.
  ReadText(child("LayerName"), &r.LayerName);
  ReadText(child("LableFieldName"), &r.LableFieldName);
  ReadInt(child("LableShowScale"), &r.LableShowScale);
  ReadInt(child("MapShowScale"), &r.MapShowScale);
  ReadInt(child("LableFieldFontForeColor"), &r.LableFieldFontForeColor);
  const QDomElement font = child("LableFieldFont");
  if (!font.isNull()) {
    QFont& f = r.LableFieldFont;
    QString family;
    double size = 0;
    bool on = false;
    if (ReadText(FindChild(font, QStringLiteral("Name")), &family)) f.setFamily(family);
    if (ReadReal(FindChild(font, QStringLiteral("Size")), &size) && size > 0) f.setPointSizeF(size);
    if (ReadBool(FindChild(font, QStringLiteral("Italic")), &on)) f.setItalic(on);
    if (ReadBool(FindChild(font, QStringLiteral("Bold")), &on)) f.setBold(on);
    if (ReadBool(FindChild(font, QStringLiteral("Underline")), &on)) f.setUnderline(on);
    if (ReadBool(FindChild(font, QStringLiteral("Strikethrough")), &on)) f.setStrikeOut(on);
  }
  return r;
}

// ---- Writing ------------------------------------------------------------

bool MoSymbol::WriteSymbol(const QString& path, const ORVEXSymbol& record) const {
  const bool kml = WriteKMLSymbol(path, record);
  const bool mo = WriteMOSymbol(path, record);
  return kml && mo;
}

bool MoSymbol::WriteDefaultSymbol(const QString& path, const ORVEXSymbol& record) const {
  const std::optional<QDomDocument> doc = LoadDocument(path);
  if (doc && !FindChild(doc->documentElement(), kKMLPart).isNull())
    return WriteMOSymbol(path, record);
  return WriteSymbol(path, record);
}

bool MoSymbol::WriteMOSymbol(const QString& path, const ORVEXSymbol& record) const {
  QString body;
  QXmlStreamWriter w(&body);
  const mo::Symbol& s = record.MoSymbol;
  w.writeStartElement(kMOPart);
  AddChild(w, QStringLiteral("LayerName"), record.LayerName);
  AddChild(w, QStringLiteral("LableFieldName"), record.LableFieldName);
  AddChild(w, QStringLiteral("LableShowScale"), IntText(record.LableShowScale));
  AddChild(w, QStringLiteral("MapShowScale"), IntText(record.MapShowScale));
  AddChild(w, QStringLiteral("LableFieldFontForeColor"), IntText(record.LableFieldFontForeColor));
  WriteFont(w, QStringLiteral("LableFieldFont"), record.LableFieldFont);
  AddChild(w, QStringLiteral("CenterOnAscent"), BoolText(s.CenterOnAscent()));
  AddChild(w, QStringLiteral("CharacterIndex"), IntText(s.CharacterIndex()));
  AddChild(w, QStringLiteral("Color"), IntText(s.Color()));
  WriteFont(w, QStringLiteral("Font"), s.Font());
  AddChild(w, QStringLiteral("OutLine"), BoolText(s.Outline()));
  AddChild(w, QStringLiteral("OutlineColor"), IntText(s.OutlineColor()));
  AddChild(w, QStringLiteral("Rotation"), RealText(s.Rotation()));
  AddChild(w, QStringLiteral("Size"), IntText(s.Size()));
  AddChild(w, QStringLiteral("Style"), IntText(s.Style()));
  AddChild(w, QStringLiteral("SymbolType"), IntText(s.SymbolType()));
  w.writeEndElement();
  return WritePart(path, kMOPart, body);
}

bool MoSymbol::WriteKMLSymbol(const QString& path, const ORVEXSymbol& record) const {
  QString body;
  QXmlStreamWriter w(&body);
  auto list = [&w](const QString& name, const QString& item, const QStringList& entries) {
    w.writeStartElement(name);
    for (const QString& e : entries) AddChild(w, item, e);
    w.writeEndElement();
  };
  w.writeStartElement(kKMLPart);
  AddChild(w, QStringLiteral("KMLLayerName"), record.KMLLayerName);
  AddChild(w, QStringLiteral("UseModel"), IntText(record.UseModel));
  w.writeStartElement(QStringLiteral("Style"));
  w.writeStartElement(QStringLiteral("Icon"));
  AddChild(w, QStringLiteral("Href"), record.StyleIconHref);
  AddChild(w, QStringLiteral("Color"), IntText(record.StyleIconColor));
  AddChild(w, QStringLiteral("Scale"), RealText(record.StyleIconScale));
  w.writeEndElement();
  w.writeStartElement(QStringLiteral("Label"));
  AddChild(w, QStringLiteral("Field"), record.StyleLabelField);
  AddChild(w, QStringLiteral("Color"), IntText(record.StyleLabelColor));
  AddChild(w, QStringLiteral("Scale"), RealText(record.StyleLabelScale));
  w.writeEndElement();
  w.writeStartElement(QStringLiteral("Line"));
  AddChild(w, QStringLiteral("Color"), IntText(record.StyleLineColor));
  AddChild(w, QStringLiteral("Width"), RealText(record.StyleLineWidth));
  w.writeEndElement();
  w.writeStartElement(QStringLiteral("Polygon"));
  AddChild(w, QStringLiteral("Color"), IntText(record.StylePolygonColor));
  AddChild(w, QStringLiteral("OutLine"), IntText(record.StylePolygonOutLine));
  AddChild(w, QStringLiteral("Fill"), IntText(record.StylePolygonFill));
  w.writeEndElement();
  w.writeEndElement();  // Style
  w.writeStartElement(QStringLiteral("Description"));
  AddChild(w, QStringLiteral("Color"), record.DescriptionColor);
  list(QStringLiteral("TextFields"), QStringLiteral("FieldName"), record.DescriptionTextFields);
  list(QStringLiteral("PictureFields"), QStringLiteral("FieldName"),
       record.DescriptionPictureFields);
  AddChild(w, QStringLiteral("PictureWidth"), IntText(record.DescriptionPictureWidth));
  AddChild(w, QStringLiteral("LoadNoFilePictureInfo"),
           IntText(record.DescriptionLoadNoFilePictureInfo));
  w.writeEndElement();
  w.writeStartElement(QStringLiteral("Model"));
  AddChild(w, QStringLiteral("Link"), record.ModelLink);
  list(QStringLiteral("ResourceMaps"), QStringLiteral("File"), record.ModelResourceMaps);
  w.writeStartElement(QStringLiteral("Lookat"));
  AddChild(w, QStringLiteral("Altitude"), RealText(record.ModelLookatAltitude));
  AddChild(w, QStringLiteral("Range"), RealText(record.ModelLookatRange));
  AddChild(w, QStringLiteral("Tilt"), RealText(record.ModelLookatTilt));
  AddChild(w, QStringLiteral("Heading"), RealText(record.ModelLookatHeading));
  w.writeEndElement();
  w.writeEndElement();  // Model
  w.writeEndElement();
  return WritePart(path, kKMLPart, body);
}

bool MoSymbol::WritePart(const QString& given, const QString& part, const QString& body) const {
  const QString path = ExistingSymbolFile(given);
  const QString folder = myVBFile().ToPath(path);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  const QFileInfo target(path);
  if (target.isDir() || (target.exists() && !target.isWritable())) return false;

  // A file that is missing gets a new document; one that is beyond the
  // bounds, not well-formed or has another root too, and it is kept beside
  // the new one (the user told). One that loads keeps everything but the
  // part, piece by piece as it stands; when it cannot be split so, or the
  // result would not hold the rest of the file as it was, it is left alone
  // and the write fails.
  std::optional<Frame> frame;
  std::optional<QDomDocument> old;
  QString refused;
  if (const std::optional<QString> text = LoadText(path, &refused)) {
    old = ParseDocument(*text);
    if (!old) {
      refused = QStringLiteral("不是完整的XML文档");
    } else if (old->documentElement().tagName() != kRoot) {
      refused = QStringLiteral("的根元素不是“%1”").arg(kRoot);
      old.reset();
    } else {
      frame = Split(*text);
      if (!frame) return false;
    }
  }
  if (!refused.isEmpty())
    settings_xml::Refuse(QStringLiteral("图层符号文件"), path, refused, QStringLiteral("写入新的符号文件"));

  QString out = kDeclaration;
  if (frame) {
    for (const Piece& p : frame->before) out += p.text;
  }
  const bool keep = frame && frame->rootName == kRoot;
  if (keep) {
    out += frame->rootStart;
    bool removed = false;
    for (const Piece& p : frame->children) {
      // The part's old text goes; everything else stays as it stands.
      if (!removed && p.element.compare(part, Qt::CaseInsensitive) == 0) {
        removed = true;
        continue;
      }
      out += p.text;
    }
  } else {
    out += u'<' + kRoot + u'>';
  }
  out += body;
  out += QStringLiteral("</") + kRoot + u'>';
  if (frame) {
    for (const Piece& p : frame->after) out += p.text;
  }
  if (keep ? !KeepsTheRest(*old, out, part, body) : !ParseDocument(out)) return false;

  QSaveFile file(path);
  if (!vb::FileModes::Open(file)) return false;
  const QByteArray bytes = out.toUtf8();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// ---- Applying a symbol to a layer ---------------------------------------

mo::Symbol MoSymbol::SetLayerSymbol(mo::MapLayer& layer, std::optional<mo::Symbol>& symbol) const {
  if (!symbol) symbol.emplace();
  return SetLayerSymbol(layer, *symbol);
}

mo::Symbol MoSymbol::SetLayerSymbol(mo::MapLayer& layer, mo::Symbol& symbol) const {
  int kind = -1;
  switch (layer.ShapeType()) {
    case mo::moShapeTypePoint:
      kind = mo::moPointSymbol;
      break;
    case mo::moShapeTypeLine:
      kind = mo::moLineSymbol;
      break;
    case mo::moShapeTypePolygon:
      kind = mo::moFillSymbol;
      break;
    default:
      return symbol;
  }
  // Setting a type resets the style, so a symbol already of the kind keeps
  // its own.
  if (symbol.SymbolType() != kind) symbol.SetSymbolType(kind);
  mo::Symbol& own = layer.Symbol();
  own.SetSymbolType(kind);
  own.SetSize(symbol.Size());
  own.SetColor(symbol.Color());
  own.SetStyle(symbol.Style());
  if (kind != mo::moLineSymbol) {
    own.SetOutline(symbol.Outline());
    own.SetOutlineColor(symbol.OutlineColor());
  }
  if (kind == mo::moPointSymbol && symbol.Style() == mo::moTrueTypeMarker) {
    QFont font = own.Font();
    const QFont given = symbol.Font();
    font.setFamily(given.family());
    if (given.pointSizeF() > 0) font.setPointSizeF(given.pointSizeF());
    font.setItalic(given.italic());
    font.setBold(given.bold());
    font.setUnderline(given.underline());
    font.setStrikeOut(given.strikeOut());
    own.SetFont(font);
    own.SetCharacterIndex(symbol.CharacterIndex());
    own.SetCenterOnAscent(symbol.CenterOnAscent());
    own.SetRotation(symbol.Rotation());
  }
  return symbol;
}

mo::Symbol* MoSymbol::ShowSetMOSymbol(Legend* layerList, mo::Map* map, mo::MapLayer* layer,
                                      mo::Symbol* symbol) const {
  myfrmSetMOSymbol().ShowForm(layerList, map, layer, symbol);
  return symbol;
}
