#include "map/display/MoSymbol.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

#include "foundation/VBFile.h"
#include "map/display/SettingsXml.h"
#include "map/display/frmSetMOSymbol.h"
#include "platform/mo/ShapeTypes.h"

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

// The file as text: a byte-order mark decides, else the declaration's
// encoding when this platform knows it, else UTF-8. Nothing when it cannot
// be read.
std::optional<QString> LoadText(const QString& path) {
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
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

// The document of the file with its root ORVEX; nothing when the file is
// missing, not well-formed, has no root or another root.
std::optional<QDomDocument> LoadDocument(const QString& path) {
  std::optional<QString> text = LoadText(path);
  if (!text) return std::nullopt;
  QDomDocument doc;
  if (!doc.setContent(*text)) return std::nullopt;
  const QDomElement root = doc.documentElement();
  if (root.isNull() || root.tagName() != kRoot) return std::nullopt;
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

// A symbol file split for rewriting: what stands outside the root (the
// declaration and other processing instructions left out), the root's
// start tag and its children.
struct Frame {
  std::vector<Piece> before, after;
  QString rootName, rootStart;
  std::vector<Piece> children;
};

// Nothing when the text is not a well-formed document with a root element.
std::optional<Frame> Split(const QString& text) {
  Frame f;
  QXmlStreamReader r(text);
  int depth = 0;
  bool rootSeen = false;
  qint64 childStart = 0;
  QString childName;
  // The reader ends a text token by taking the "<" of the markup after it:
  // that "<" belongs to the next token.
  bool carried = false;
  while (!r.atEnd()) {
    qint64 begin = r.characterOffset();
    if (carried) --begin;
    const QXmlStreamReader::TokenType t = r.readNext();
    if (t == QXmlStreamReader::Invalid) break;
    qint64 end = r.characterOffset();
    carried = t == QXmlStreamReader::Characters && end > begin && text.at(end - 1) == u'<';
    if (carried) --end;
    QString raw = text.mid(begin, end - begin);
    if (depth == 0) {
      switch (t) {
        case QXmlStreamReader::StartElement:
          if (rootSeen) return std::nullopt;
          rootSeen = true;
          f.rootName = r.qualifiedName().toString();
          f.rootStart = raw.mid(std::max<qsizetype>(0, raw.indexOf(u'<')));
          depth = 1;
          break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::DTD:
          // Blanks between top-level items mean nothing; the writer puts none.
          (rootSeen ? f.after : f.before).push_back({raw.trimmed(), QString()});
          break;
        default:  // the declaration, processing instructions, blanks
          break;
      }
    } else if (depth == 1) {
      switch (t) {
        case QXmlStreamReader::StartElement:
          childStart = begin;
          childName = r.qualifiedName().toString();
          depth = 2;
          break;
        case QXmlStreamReader::EndElement:
          depth = 0;
          break;
        default:  // text, comments and instructions inside the root stay
          f.children.push_back({raw, QString()});
          break;
      }
    } else if (t == QXmlStreamReader::StartElement) {
      ++depth;
    } else if (t == QXmlStreamReader::EndElement) {
      if (--depth == 1) f.children.push_back({text.mid(childStart, end - childStart), childName});
    }
  }
  if (r.hasError() || !rootSeen || depth != 0) return std::nullopt;
  // A root written <ORVEX/> gets children now.
  QString start = f.rootStart.trimmed();
  if (start.endsWith(QStringLiteral("/>"))) {
    start.chop(2);
    f.rootStart = start + u'>';
  }
  return f;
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

bool MoSymbol::WritePart(const QString& path, const QString& part, const QString& body) const {
  const QString folder = myVBFile().ToPath(path);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  const QFileInfo target(path);
  if (target.isDir() || (target.exists() && !target.isWritable())) return false;

  std::optional<Frame> frame;
  if (std::optional<QString> text = LoadText(path)) frame = Split(*text);

  QString out = kDeclaration;
  if (frame) {
    for (const Piece& p : frame->before) out += p.text;
  }
  if (frame && frame->rootName == kRoot) {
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

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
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
