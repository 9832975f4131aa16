#include "kml/MoKml.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamWriter>

#include <algorithm>

#include "coords/DegreeText.h"
#include "coords/MoProjection.h"
#include "data/ProjectUnit.h"
#include "data/VBDbOper.h"
#include "foundation/VBFile.h"
#include "foundation/VBProgressBar.h"
#include "kml/frmSetKml.h"
#include "map/core/LayerOpenError.h"
#include "map/core/MoNormal.h"
#include "map/display/MoSymbol.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Geos.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"

namespace {

const QString kKmlNamespace = QStringLiteral("http://www.opengis.net/kml/2.2");
const QString kGxNamespace = QStringLiteral("http://www.google.com/kml/ext/2.2");
const QString kAtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");
const QString kStyleId = QStringLiteral("Style1");

QString Number(double v) { return DegreeText::NumberText(v); }

// A field value as the placemark texts show it; a null value is "".
QString ValueText(const mo::Field& field) { return vb::CStr(field.Value()); }

// The text without the characters XML 1.0 cannot carry (NUL and the other
// control characters a shapefile value may hold, lone surrogates), which
// would make the whole document unreadable.
QString XmlText(const QString& text) {
  const auto bad = [](QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20) return u != 0x9 && u != 0xA && u != 0xD;
    return u == 0xFFFE || u == 0xFFFF || c.isSurrogate();
  };
  // Most texts are clean: hand them back as they are.
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() >= 0xD800; }))
    return text;
  QString out;
  bool changed = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += c;
      out += text[++i];
    } else if (bad(c)) {
      changed = true;
    } else {
      out += c;
    }
  }
  return changed ? out : text;
}

// A text as HTML shows it as typed: its markup characters as entities.
QString Html(const QString& text) {
  return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// Points the texture links of the COLLADA file `dae` that name the folder
// `from` (as the model names its textures: "house/t0.jpg", also written
// "./house/..." or percent-encoded) at the folder `to` instead. Other
// links and the rest of the file are left as they are; a file that is not
// UTF-8 is not touched.
void RenameTextureFolder(const QString& dae, const QString& from, const QString& to) {
  if (from == to) return;
  QFile in(dae);
  if (!in.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = in.readAll();
  in.close();
  const QString text = QString::fromUtf8(bytes);
  if (text.toUtf8() != bytes) return;
  const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(from));
  const QRegularExpression link(QStringLiteral("(<(?:init_from|ref)>\\s*(?:\\./)?)(%1|%2)/")
                                    .arg(QRegularExpression::escape(from),
                                         QRegularExpression::escape(encoded)));
  QString out;
  qsizetype at = 0;
  for (QRegularExpressionMatchIterator it = link.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString name =
        m.captured(2) == from ? to : QString::fromLatin1(QUrl::toPercentEncoding(to));
    out += text.mid(at, m.capturedStart() - at) + m.captured(1) + name + QLatin1Char('/');
    at = m.capturedEnd();
  }
  if (at == 0) return;
  out += text.mid(at);
  QSaveFile file(dae);
  if (vb::FileModes::Open(file) && file.write(out.toUtf8()) >= 0) file.commit();
}

// Longitude, latitude and ",0", without blanks.
QString Tuple(const mo::Point& p) {
  return Number(p.X()) + QLatin1Char(',') + Number(p.Y()) + QStringLiteral(",0");
}

// The tuples of the points joined by single blanks.
void AppendTuples(QString& text, const mo::Points& points) {
  for (int i = 0; i < points.Count(); ++i) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += Tuple(points.Item(i));
  }
}

// The tuples of a GEOS ring, closed on its first point as GEOS keeps it.
QString RingText(const GEOSGeometry* ring) {
  GEOSContextHandle_t h = mo::geos::Handle();
  const GEOSCoordSequence* seq = ring ? GEOSGeom_getCoordSeq_r(h, ring) : nullptr;
  unsigned n = 0;
  if (!seq || GEOSCoordSeq_getSize_r(h, seq, &n) == 0) return QString();
  QString text;
  for (unsigned i = 0; i < n; ++i) {
    double x = 0, y = 0;
    if (GEOSCoordSeq_getXY_r(h, seq, i, &x, &y) == 0) return QString();
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += Tuple(mo::Point(x, y));
  }
  return text;
}

// The rings of a polygon grouped by island: for each island its outer ring
// first, then its holes, as the polygon's nesting makes them (the map's
// own reading of the parts). Rings that cover nothing are left out.
std::vector<QStringList> Islands(const mo::Polygon& polygon) {
  std::vector<QStringList> islands;
  const GEOSGeometry* g = polygon.Geos().Geometry();
  GEOSContextHandle_t h = mo::geos::Handle();
  if (!g || GEOSisEmpty_r(h, g) != 0) return islands;
  const int count = GEOSGetNumGeometries_r(h, g);
  for (int i = 0; i < count; ++i) {
    const GEOSGeometry* p = GEOSGetGeometryN_r(h, g, i);
    if (!p || GEOSGeomTypeId_r(h, p) != GEOS_POLYGON || GEOSisEmpty_r(h, p) != 0) continue;
    QStringList rings{RingText(GEOSGetExteriorRing_r(h, p))};
    if (rings[0].isEmpty()) continue;
    const int holes = GEOSGetNumInteriorRings_r(h, p);
    for (int k = 0; k < holes; ++k) {
      const QString hole = RingText(GEOSGetInteriorRingN_r(h, p, k));
      if (!hole.isEmpty()) rings << hole;
    }
    islands.push_back(rings);
  }
  return islands;
}

// The root kml with its four namespaces and the Document with its name,
// left open for the content.
void StartDocument(QXmlStreamWriter& xml, const QString& name) {
  xml.writeProcessingInstruction(QStringLiteral("xml"),
                                 QStringLiteral("version='1.0' encoding='utf-8'"));
  xml.writeStartElement(QStringLiteral("kml"));
  xml.writeAttribute(QStringLiteral("xmlns"), kKmlNamespace);
  xml.writeAttribute(QStringLiteral("xmlns:gx"), kGxNamespace);
  xml.writeAttribute(QStringLiteral("xmlns:kml"), kKmlNamespace);
  xml.writeAttribute(QStringLiteral("xmlns:atom"), kAtomNamespace);
  xml.writeStartElement(QStringLiteral("Document"));
  MoKml::AddElement(xml, QStringLiteral("name"), name);
}

// The description of a single placemark: "picpath…" entries as images of
// width 240, the others as red paragraphs each ended by a line feed. The
// entries are HTML already and go in as they are.
void WriteLinesDescription(QXmlStreamWriter& xml, const QStringList* lines) {
  xml.writeStartElement(QStringLiteral("description"));
  if (lines && !lines->isEmpty()) {
    QString text;
    for (const QString& entry : *lines) {
      if (entry.startsWith(QLatin1String("picpath")))
        text += QStringLiteral("<img src=\"") + entry.mid(7) + QStringLiteral("\" width='240' />");
      else
        text += QStringLiteral("<p><font color=red>") + entry + QStringLiteral("</font></p>\n");
    }
    MoKml::AddCData(xml, text);
  }
  xml.writeEndElement();
}

// The Placemark of a one-placemark document, left open for its geometry:
// name, a LookAt of longitude, latitude and range alone, the description
// and the reference to the document's one style.
void StartPlacemark(QXmlStreamWriter& xml, const QString& label, double longitude,
                    double latitude, double range, const QStringList* description) {
  xml.writeStartElement(QStringLiteral("Placemark"));
  MoKml::AddElement(xml, QStringLiteral("name"), label);
  xml.writeStartElement(QStringLiteral("LookAt"));
  MoKml::AddElement(xml, QStringLiteral("longitude"), Number(longitude));
  MoKml::AddElement(xml, QStringLiteral("latitude"), Number(latitude));
  MoKml::AddElement(xml, QStringLiteral("range"), Number(range));
  xml.writeEndElement();
  WriteLinesDescription(xml, description);
  MoKml::AddElement(xml, QStringLiteral("styleUrl"), QLatin1Char('#') + kStyleId);
}

void WriteLookAt(QXmlStreamWriter& xml, const mo::Point& at, const QString& altitude,
                 const QString& range, const QString& tilt, const QString& heading) {
  xml.writeStartElement(QStringLiteral("LookAt"));
  MoKml::AddElement(xml, QStringLiteral("longitude"), Number(at.X()));
  MoKml::AddElement(xml, QStringLiteral("latitude"), Number(at.Y()));
  MoKml::AddElement(xml, QStringLiteral("altitude"), altitude);
  MoKml::AddElement(xml, QStringLiteral("range"), range);
  MoKml::AddElement(xml, QStringLiteral("tilt"), tilt);
  MoKml::AddElement(xml, QStringLiteral("heading"), heading);
  xml.writeEndElement();
}

// The LookAt of a line or polygon: the centre of its WGS 84 extent, the
// range the larger side of its extent in the layer's own units.
void WriteShapeLookAt(QXmlStreamWriter& xml, const mo::Rectangle& own, const mo::Rectangle& wgs84) {
  const double range = std::max(own.Width(), own.Height());
  WriteLookAt(xml, wgs84.Center(), QStringLiteral("0"), Number(range), QStringLiteral("0"),
              QStringLiteral("0"));
}

}  // namespace

MoKml::MoKml(QObject* parent) : QObject(parent) {}

MoKml::~MoKml() = default;

// ---- Helpers ----

void MoKml::AddElement(QXmlStreamWriter& parent, const QString& name, const QString& text) {
  if (text.isEmpty())
    parent.writeEmptyElement(name);
  else
    parent.writeTextElement(name, XmlText(text));
}

void MoKml::AddCData(QXmlStreamWriter& parent, const QString& text) {
  // The writer ends the section before every "]]>" and starts a new one
  // after its "]]".
  parent.writeCDATA(XmlText(text));
}

QString MoKml::KmlColor(int value) {
  return QStringLiteral("FF") +
         PadZero(QString::number(quint32(value), 16).toUpper(), 6);
}

QString MoKml::DescriptionColorWord(const QString& colorName) {
  static const std::pair<const char16_t*, const char*> words[] = {
      {u"红色", "red"},   {u"绿色", "green"}, {u"蓝色", "blue"},
      {u"黄色", "yellow"}, {u"黑色", "black"}, {u"白色", "white"},
  };
  for (const auto& [name, word] : words)
    if (colorName == QStringView(name)) return QString::fromLatin1(word);
  return QStringLiteral("blue");
}

QString MoKml::PadZero(const QString& text, int n) {
  QString out = text;
  if (out.size() < n) out.prepend(QString(n - out.size(), QLatin1Char('0')));
  return out.left(n);
}

QString MoKml::FileNameOfPath(const QString& path) { return myVBFile().PathToNameLong(path); }

QString MoKml::NameOfPath(const QString& path) { return myVBFile().PathToNameShort(path); }

QString MoKml::FolderOfPath(const QString& path) { return myVBFile().ToPath(path); }

// ---- One placemark in memory ----

QString MoKml::WriteKMLPoint(double longitude, double latitude, double range,
                             const QString& label, const QStringList* description,
                             const QString& iconColor, double iconScale, const QString& iconLink,
                             const QString& labelColor, double labelScale) const {
  QString text;
  QXmlStreamWriter xml(&text);
  StartDocument(xml, label);
  xml.writeStartElement(QStringLiteral("Style"));
  xml.writeAttribute(QStringLiteral("id"), kStyleId);
  xml.writeStartElement(QStringLiteral("IconStyle"));
  AddElement(xml, QStringLiteral("color"), iconColor);
  AddElement(xml, QStringLiteral("scale"), Number(iconScale));
  xml.writeStartElement(QStringLiteral("Icon"));
  AddElement(xml, QStringLiteral("href"), iconLink);
  xml.writeEndElement();  // Icon
  xml.writeEndElement();  // IconStyle
  xml.writeStartElement(QStringLiteral("LabelStyle"));
  AddElement(xml, QStringLiteral("color"), labelColor);
  AddElement(xml, QStringLiteral("scale"), Number(labelScale));
  xml.writeEndElement();
  xml.writeEndElement();  // Style
  StartPlacemark(xml, label, longitude, latitude, range, description);
  xml.writeStartElement(QStringLiteral("Point"));
  AddElement(xml, QStringLiteral("coordinates"), Tuple(mo::Point(longitude, latitude)));
  xml.writeEndElement();
  xml.writeEndElement();  // Placemark
  xml.writeEndDocument();
  return text;
}

bool MoKml::CopyOver(const QString& from, const QString& to) {
  const QFileInfo source(from);
  if (!source.isFile()) return false;
  const QFileInfo target(to);
  if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath()) return true;
  if (target.exists() && !QFile::remove(to)) return false;
  return QFile::copy(from, to);
}

QString MoKml::WriteKMLLine(mo::Line* line, const mo::CoordSys& cs, const QString& label,
                            const QStringList* description, const QString& lineColor,
                            double lineWidth) const {
  if (!line) return QString();
  const mo::Rectangle own = line->Extent();
  const double range = std::max(own.Width(), own.Height());
  if (!cs.IsNothing()) {
    QString error;
    const mo::Shape w = myMoProjection().GetGeoCoordSys_WGS84Object2(cs, *line, &error);
    if (!w.AsLine() || !error.isEmpty()) return QString();
    *line = *w.AsLine();
  }
  QString coordinates;
  for (int i = 0; i < line->Parts().Count(); ++i) {
    const mo::Points& part = line->Parts().Item(i);
    for (int k = 0; k < part.Count(); ++k) coordinates += Tuple(part.Item(k)) + QLatin1Char(' ');
  }
  const mo::Point centre = line->Extent().Center();

  QString text;
  QXmlStreamWriter xml(&text);
  StartDocument(xml, label);
  xml.writeStartElement(QStringLiteral("Style"));
  xml.writeAttribute(QStringLiteral("id"), kStyleId);
  xml.writeStartElement(QStringLiteral("LineStyle"));
  AddElement(xml, QStringLiteral("color"), lineColor);
  AddElement(xml, QStringLiteral("width"), Number(lineWidth));
  xml.writeEndElement();
  xml.writeEndElement();  // Style
  StartPlacemark(xml, label, centre.X(), centre.Y(), range, description);
  xml.writeStartElement(QStringLiteral("LineString"));
  AddElement(xml, QStringLiteral("coordinates"), coordinates);
  xml.writeEndElement();
  xml.writeEndElement();  // Placemark
  xml.writeEndDocument();
  return text;
}

// ---- Entry points ----

bool MoKml::Prepare(QWidget* owner, const QString& ProjectName1, const QString& SavePath1,
                    bool CopyPicture1) {
  ProjectName = ProjectName1;
  SavePath = SavePath1;
  CopyPicture = CopyPicture1;
  mAsked = SavePath.isEmpty();
  if (mAsked) {
    frmSetKml dialog(owner);
    dialog.Text1->setText(ProjectName);
    dialog.Check1->setChecked(CopyPicture);
    dialog.MoKml1 = this;
    dialog.exec();
  }
  return !SavePath.isEmpty();
}

MoKml::Entry MoKml::EntryOf(const mo::Layer& layer) {
  Entry entry{layer, ORVEXSymbol()};
  if (std::optional<ORVEXSymbol> stored =
          MoSymbol().ReadSymbol(layer.Tag() + layer.Name() + QStringLiteral(".xml")))
    entry.style = std::move(*stored);
  return entry;
}

void MoKml::Export1(mo::Map* Map1, const QString& ProjectName1, const QString& SavePath1,
                    bool CopyPicture1) {
  if (!Prepare(Map1 ? Map1->window() : nullptr, ProjectName1, SavePath1, CopyPicture1)) return;
  if (!Map1 || Map1->Layers().Count() == 0) return;
  mLayers.clear();
  const mo::Layers& layers = Map1->Layers();
  for (int i = 0; i < layers.Count(); ++i) {
    const mo::Layer layer = layers.Item(i);
    // Image layers keep an empty entry: they count in the progress groups.
    mLayers.push_back(layer.LayerType() == 0 ? EntryOf(layer) : Entry{mo::Layer(), ORVEXSymbol()});
  }
  Report(WriteKml());
}

void MoKml::Export2(const mo::Layer& MapLayer1, const QString& ProjectName1,
                    const QString& SavePath1, bool CopyPicture1) {
  if (!Prepare(nullptr, ProjectName1, SavePath1, CopyPicture1)) return;
  mLayers.clear();
  mLayers.push_back(EntryOf(MapLayer1));
  Report(WriteKml());
}

void MoKml::Report(bool written) const {
  QString leftOut;
  if (written && !mLeftOut.isEmpty()) {
    leftOut = QStringLiteral("下列文件不在工程目录或程序的图标目录中,没有拷贝：");
    for (const QString& file : mLeftOut) leftOut += QLatin1Char('\n') + QDir::toNativeSeparators(file);
  }
  if (!written && !mRefusal.isEmpty()) {
    // A refusal is told whoever gave the path.
    vb::MsgBox(QStringLiteral("KML文件“%1”不能写入：").arg(QDir::toNativeSeparators(QFileInfo(SavePath).absoluteFilePath())) +
                   mRefusal,
               vb::vbCritical, QStringLiteral("错误信息"));
    return;
  }
  if (!mAsked) {
    // An export given its path says nothing, except what it left out.
    if (!leftOut.isEmpty()) vb::MsgBox(leftOut, vb::vbExclamation, QStringLiteral("提示"));
    return;
  }
  const QString path = QDir::toNativeSeparators(QFileInfo(SavePath).absoluteFilePath());
  if (written)
    vb::MsgBox(QStringLiteral("KML文件已保存到：\n") + path +
                   (leftOut.isEmpty() ? QString() : QStringLiteral("\n\n") + leftOut),
               leftOut.isEmpty() ? vb::vbInformation : vb::vbExclamation, QStringLiteral("提示"));
  else
    vb::MsgBox(QStringLiteral("KML文件“%1”不能写入。").arg(path), vb::vbCritical,
               QStringLiteral("错误信息"));
}

// ---- The document ----

bool MoKml::WriteKml() {
  const QString folder = FolderOfPath(SavePath);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    mLayers.clear();
    return false;
  }
  mKmlName = NameOfPath(SavePath);
  mPhotoFolder.clear();
  mLeftOut.clear();
  mRefusal.clear();
  mCopyFolders.clear();
  const QString database = ProjectUnit::DatabasePathOf(myDbProject());
  for (const QString& allowed :
       {database.isEmpty() ? QString() : QFileInfo(database).absolutePath(),
        vb::App::Path() + QStringLiteral("/GoogleSymbolPng"), vb::App::ShippedFolder(QStringLiteral("/GoogleSymbolPng"))}) {
    const QString canonical = allowed.isEmpty() ? QString() : QFileInfo(allowed).canonicalFilePath();
    if (!canonical.isEmpty()) mCopyFolders << canonical;
  }
  if (CopyPicture) {
    mPhotoFolder = folder + mKmlName + QStringLiteral("_Files/");
    myVBFile().CreateDir(mPhotoFolder);
  }

  VBProgressBar progress;
  progress.SetProgressBar(int(mLayers.size()), true, 100, QStringLiteral("进度条"));

  // Written into a file beside the target that replaces it once complete.
  QSaveFile file(SavePath);
  bool written = false;
  if (vb::FileModes::Open(file)) {
    QXmlStreamWriter xml(&file);
    StartDocument(xml, ProjectName);
    // Each folder's style has an id of its own ("Style1", "Style2", …): a
    // viewer resolves "#Style1" to the first style of that id in the
    // document, so one shared id would give every layer the first layer's.
    int folder = 0;
    for (Entry& entry : mLayers)
      if (entry.layer.LayerType() == 0 && entry.layer.AsMapLayer()) {
        mStyleId = QStringLiteral("Style") + QString::number(++folder);
        if (!WriteLayer(xml, entry, progress)) break;
      }
    xml.writeEndElement();  // Document
    xml.writeEndElement();  // kml
    xml.writeEndDocument();
    written = mRefusal.isEmpty() && !xml.hasError() && file.commit();
  }
  progress.CloseProgressBar();
  mLayers.clear();  // the export's layers are not kept beyond it
  return written;
}

bool MoKml::MayCopy(const QString& from) {
  const QString canonical = QFileInfo(from).canonicalFilePath();
  if (canonical.isEmpty()) return true;
  for (const QString& folder : mCopyFolders)
    if (canonical.startsWith(folder + QLatin1Char('/'))) return true;
  if (!mLeftOut.contains(from)) mLeftOut << from;
  return false;
}

QString MoKml::LinkOfCopy(const QString& copy) const {
  return mKmlName + QStringLiteral("_Files/") + FileNameOfPath(copy);
}

// The fields and the layer's system are found once, and each field reads
// the current record.
struct MoKml::LayerPass {
  LayerPass(const mo::MapLayer& layer, const mo::Recordset& records, const ORVEXSymbol& style)
      : shapeType(layer.ShapeType()),
        label(records.Fields(style.StyleLabelField)),
        shape(records.Fields(QStringLiteral("shape"))),
        own(layer.CoordinateSystem()) {
    for (const QString& name : style.DescriptionPictureFields)
      if (const mo::Field f = records.Fields(name); !f.IsNothing()) pictures.emplace_back(name, f);
    for (const QString& name : style.DescriptionTextFields)
      if (const mo::Field f = records.Fields(name); !f.IsNothing()) texts.emplace_back(name, f);
  }
  mo::Shape InWgs84(const mo::Shape& s) const { return myMoProjection().GetGeoCoordSys_WGS84Object2(own, s); }

  int shapeType;
  mo::Field label, shape;
  std::vector<std::pair<QString, mo::Field>> pictures, texts;  // the style's names, in its order
  mo::CoordSys own;
};

bool MoKml::WriteLayer(QXmlStreamWriter& xml, Entry& entry, VBProgressBar& progress) {
  const mo::MapLayer* layer = entry.layer.AsMapLayer();
  if (!layer) return true;
  const ORVEXSymbol& style = entry.style;
  CopyModelFiles(entry);

  xml.writeStartElement(QStringLiteral("Folder"));
  AddElement(xml, QStringLiteral("name"), style.KMLLayerName);
  WriteStyle(xml, *layer, style);

  const RecordsetPtr records = layer->Records();
  const int count = myMoNormal().MoRecordCount(records);
  progress.SetProgressBarChild(count, QStringLiteral("正在生成图层[") + style.KMLLayerName +
                                          QStringLiteral("]..."));
  if (records) {
    const LayerPass pass(*layer, *records, style);
    const bool model = style.UseModel == 1 && layer->ShapeType() == mo::moShapeTypePoint;
    const mo::Field id = records->Fields(QStringLiteral("featureid"));
    const std::shared_ptr<mo::FeatureStore> store = records->Store();
    for (; !records->Eof(); records->MoveNext()) {
      if (const int fid = id.Value().toInt(); store && store->GeometryOf(fid).IsNull()) {
        mRefusal = DamagedRecordText(*store, fid);
        if (!mRefusal.isEmpty()) return false;
      }
      xml.writeStartElement(QStringLiteral("Placemark"));
      if (!pass.label.IsNothing()) AddElement(xml, QStringLiteral("name"), ValueText(pass.label));
      WriteDescription(xml, style, pass);
      mo::Point wgs84;
      bool isPoint = false;
      WriteFeatureGeometry(xml, pass, &wgs84, &isPoint);
      xml.writeEndElement();  // Placemark
      // The model stands beside its feature, in the layer's Folder.
      if (model && isPoint) WriteModelPlacemark(xml, pass, style, wgs84);
      progress.AddProgressBar(true);
    }
  }
  xml.writeEndElement();  // Folder
  return true;
}

void MoKml::WriteStyle(QXmlStreamWriter& xml, const mo::MapLayer& layer, const ORVEXSymbol& style) {
  xml.writeStartElement(QStringLiteral("Style"));
  xml.writeAttribute(QStringLiteral("id"), mStyleId);
  xml.writeStartElement(QStringLiteral("LabelStyle"));
  AddElement(xml, QStringLiteral("color"), KmlColor(style.StyleLabelColor));
  AddElement(xml, QStringLiteral("scale"), Number(style.StyleLabelScale));
  xml.writeEndElement();
  switch (layer.ShapeType()) {
    case mo::moShapeTypePoint: {
      QString href = style.StyleIconHref;
      if (CopyPicture) {
        // Each export makes its own copy: a name that is taken gets (1), (2), ….
        const QString copy =
            myVBFile().NotRepeatFilePath(mPhotoFolder + FileNameOfPath(style.StyleIconHref));
        if (MayCopy(style.StyleIconHref)) CopyOver(style.StyleIconHref, copy);
        href = LinkOfCopy(copy);
      }
      xml.writeStartElement(QStringLiteral("IconStyle"));
      AddElement(xml, QStringLiteral("color"), KmlColor(style.StyleIconColor));
      AddElement(xml, QStringLiteral("scale"), Number(style.StyleIconScale));
      xml.writeStartElement(QStringLiteral("Icon"));
      AddElement(xml, QStringLiteral("href"), href);
      xml.writeEndElement();
      xml.writeEndElement();
      break;
    }
    case mo::moShapeTypeLine:
    case mo::moShapeTypePolygon:
      xml.writeStartElement(QStringLiteral("LineStyle"));
      AddElement(xml, QStringLiteral("color"), KmlColor(style.StyleLineColor));
      AddElement(xml, QStringLiteral("width"), Number(style.StyleLineWidth));
      xml.writeEndElement();
      if (layer.ShapeType() == mo::moShapeTypePolygon) {
        xml.writeStartElement(QStringLiteral("PolyStyle"));
        AddElement(xml, QStringLiteral("color"), KmlColor(style.StylePolygonColor));
        AddElement(xml, QStringLiteral("fill"), QString::number(style.StylePolygonFill));
        AddElement(xml, QStringLiteral("outline"), QString::number(style.StylePolygonOutLine));
        xml.writeEndElement();
      }
      break;
    default:
      break;
  }
  xml.writeEndElement();  // Style
}

void MoKml::WriteDescription(QXmlStreamWriter& xml, const ORVEXSymbol& style, const LayerPass& pass) {
  const QString color = DescriptionColorWord(style.DescriptionColor);
  const QString font = QStringLiteral("<p><font color=") + color + QLatin1Char('>');
  const QString fontEnd = QStringLiteral("</font></p>");
  QString text;
  const auto add = [&text](const QString& line) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += line;
  };
  // Names, values and links are text in the HTML: a "<" or "&" in a value
  // shows as typed instead of being read as markup.
  const auto image = [&style](const QString& link) {
    return QStringLiteral("<img src=\"") + Html(link) + QStringLiteral("\" width='") +
           QString::number(style.DescriptionPictureWidth) + QStringLiteral("' />");
  };

  for (const auto& [name, field] : pass.pictures) {
    const QString photo = ValueText(field);
    const QString heading = font + Html(name) + QLatin1Char(':') + fontEnd;
    if (!photo.isEmpty() && QFileInfo(photo).isFile()) {
      QString link = photo;
      if (CopyPicture) {
        const QString copy = myVBFile().NotRepeatFilePath(mPhotoFolder + FileNameOfPath(photo));
        CopyOver(photo, copy);
        link = LinkOfCopy(copy);
      }
      add(heading);
      add(image(link));
    } else if (style.DescriptionLoadNoFilePictureInfo == 1) {
      add(heading);
      add(image(photo));
    }
  }
  for (const auto& [name, field] : pass.texts)
    add(font + Html(name) + QLatin1Char('=') + Html(ValueText(field)) + fontEnd);
  if (text.isEmpty()) return;
  xml.writeStartElement(QStringLiteral("description"));
  AddCData(xml, text);
  xml.writeEndElement();
}

void MoKml::WriteFeatureGeometry(QXmlStreamWriter& xml, const LayerPass& pass, mo::Point* wgs84,
                                 bool* isPoint) {
  AddElement(xml, QStringLiteral("styleUrl"), QLatin1Char('#') + mStyleId);
  const mo::Shape shape = pass.shape.Value().value<mo::Shape>();
  // A shape of another kind than the layer's, or one that does not carry
  // into WGS 84, gets neither view nor geometry.
  switch (pass.shapeType) {
    case mo::moShapeTypePoint: {
      if (!shape.AsPoint()) return;
      const mo::Shape w = pass.InWgs84(shape);
      const mo::Point* p = w.AsPoint();
      if (!p) return;
      WriteLookAt(xml, *p, QStringLiteral("0"), QStringLiteral("1000"), QStringLiteral("0"),
                  QStringLiteral("0"));
      xml.writeStartElement(QStringLiteral("Point"));
      AddElement(xml, QStringLiteral("coordinates"), Tuple(*p));
      xml.writeEndElement();
      *wgs84 = *p;
      *isPoint = true;
      return;
    }
    case mo::moShapeTypeLine: {
      if (!shape.AsLine()) return;
      const mo::Shape w = pass.InWgs84(shape);
      const mo::Line* line = w.AsLine();
      if (!line) return;
      // One LineString per part: parts joined in one text would draw a
      // segment from each part's end to the next one's start.
      QStringList parts;
      for (int i = 0; i < line->Parts().Count(); ++i) {
        const mo::Points& part = line->Parts().Item(i);
        if (part.Count() < 2) continue;  // a single point draws no line
        QString coordinates;
        AppendTuples(coordinates, part);
        parts << coordinates;
      }
      if (parts.isEmpty()) return;
      WriteShapeLookAt(xml, shape.Extent(), line->Extent());
      if (parts.size() > 1) xml.writeStartElement(QStringLiteral("MultiGeometry"));
      for (const QString& coordinates : parts) {
        xml.writeStartElement(QStringLiteral("LineString"));
        AddElement(xml, QStringLiteral("tessellate"), QStringLiteral("1"));
        AddElement(xml, QStringLiteral("coordinates"), coordinates);
        xml.writeEndElement();
      }
      if (parts.size() > 1) xml.writeEndElement();  // MultiGeometry
      return;
    }
    case mo::moShapeTypePolygon: {
      if (!shape.AsPolygon()) return;
      const mo::Shape w = pass.InWgs84(shape);
      const mo::Polygon* polygon = w.AsPolygon();
      if (!polygon) return;
      WriteShapeLookAt(xml, shape.Extent(), polygon->Extent());
      // One Polygon per island, each with the holes that lie in it.
      const std::vector<QStringList> islands = Islands(*polygon);
      if (islands.empty()) return;
      if (islands.size() > 1) xml.writeStartElement(QStringLiteral("MultiGeometry"));
      for (const QStringList& rings : islands) {
        xml.writeStartElement(QStringLiteral("Polygon"));
        AddElement(xml, QStringLiteral("tessellate"), QStringLiteral("1"));
        for (qsizetype i = 0; i < rings.size(); ++i) {
          xml.writeStartElement(i == 0 ? QStringLiteral("outerBoundaryIs")
                                       : QStringLiteral("innerBoundaryIs"));
          xml.writeStartElement(QStringLiteral("LinearRing"));
          AddElement(xml, QStringLiteral("coordinates"), rings[i]);
          xml.writeEndElement();
          xml.writeEndElement();
        }
        xml.writeEndElement();  // Polygon
      }
      if (islands.size() > 1) xml.writeEndElement();  // MultiGeometry
      return;
    }
    default:
      return;
  }
}

void MoKml::WriteModelPlacemark(QXmlStreamWriter& xml, const LayerPass& pass, const ORVEXSymbol& style,
                                const mo::Point& wgs84) {
  xml.writeStartElement(QStringLiteral("Placemark"));
  if (!pass.label.IsNothing())
    AddElement(xml, QStringLiteral("name"), ValueText(pass.label) + QStringLiteral("_3D"));
  WriteLookAt(xml, wgs84, Number(style.ModelLookatAltitude), Number(style.ModelLookatRange),
              Number(style.ModelLookatTilt), Number(style.ModelLookatHeading));
  xml.writeStartElement(QStringLiteral("Model"));
  AddElement(xml, QStringLiteral("altitudeMode"), QStringLiteral("relativeToGround"));
  xml.writeStartElement(QStringLiteral("Location"));
  AddElement(xml, QStringLiteral("longitude"), Number(wgs84.X()));
  AddElement(xml, QStringLiteral("latitude"), Number(wgs84.Y()));
  AddElement(xml, QStringLiteral("altitude"), QStringLiteral("0"));
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("Orientation"));
  AddElement(xml, QStringLiteral("heading"), QStringLiteral("0"));
  AddElement(xml, QStringLiteral("tilt"), QStringLiteral("0"));
  AddElement(xml, QStringLiteral("roll"), QStringLiteral("0"));
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("Scale"));
  AddElement(xml, QStringLiteral("x"), QStringLiteral("1"));
  AddElement(xml, QStringLiteral("y"), QStringLiteral("1"));
  AddElement(xml, QStringLiteral("z"), QStringLiteral("1"));
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("Link"));
  AddElement(xml, QStringLiteral("href"), style.ModelLink);
  xml.writeEndElement();
  // The textures as the model file names them: a folder named like the
  // model, and the texture's file name in it.
  xml.writeStartElement(QStringLiteral("ResourceMap"));
  const QString source = NameOfPath(style.ModelLink) + QLatin1Char('/');
  for (const QString& texture : style.ModelResourceMaps) {
    xml.writeStartElement(QStringLiteral("Alias"));
    AddElement(xml, QStringLiteral("targetHref"), texture);
    AddElement(xml, QStringLiteral("sourceHref"), source + FileNameOfPath(texture));
    xml.writeEndElement();
  }
  xml.writeEndElement();  // ResourceMap
  xml.writeEndElement();  // Model
  xml.writeEndElement();  // Placemark
}

void MoKml::CopyModelFiles(Entry& entry) {
  ORVEXSymbol& style = entry.style;
  const mo::MapLayer* layer = entry.layer.AsMapLayer();
  if (style.UseModel != 1 || !CopyPicture || !layer || layer->ShapeType() != mo::moShapeTypePoint)
    return;
  const QString model = myVBFile().NotRepeatFilePath(mPhotoFolder + FileNameOfPath(style.ModelLink));
  // A copy under a numbered name gets a texture folder of that name: its
  // own links are pointed there, away from the first copy's folder.
  if (MayCopy(style.ModelLink) && CopyOver(style.ModelLink, model))
    RenameTextureFolder(model, NameOfPath(style.ModelLink), NameOfPath(model));
  style.ModelLink = LinkOfCopy(model);
  // The textures go into a folder named like the copied model.
  QString textures = mPhotoFolder + NameOfPath(model) + QLatin1Char('/');
  myVBFile().CreateDir(textures);
  for (QString& texture : style.ModelResourceMaps) {
    const QString name = FileNameOfPath(texture);
    if (MayCopy(texture)) CopyOver(texture, textures + name);
    texture = mKmlName + QStringLiteral("_Files/") + NameOfPath(style.ModelLink) + QLatin1Char('/') + name;
  }
}
