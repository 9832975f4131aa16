/*
 * Turns KML text into a tree of features and keeps that tree, with the camera, as the model behind
 * a view that does the drawing. Bytes from a file or a string go through LoadKml to KmlReader,
 * which checks the bounds, parses, gathers shared styles, builds features and then resolves their
 * style urls. LoadKml binds the result to the client, hangs it under Temporary Places and only
 * then calls the view's hook. Parents own their children through shared pointers, while the links
 * to parent and client are plain pointers. Setters change the model before they tell the view.
 */
#include "platform/earth/ApplicationGE.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <pugixml.hpp>

#include "platform/earth/KmlLimits.h"
#include "platform/earth/KmlTuples.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/FileModes.h"

namespace earth {

namespace {

// The element's name without its namespace prefix.
const char* Local(const pugi::xml_node& n) {
  // "gx:Tour" gives "Tour" and "Folder" stays as it is. The result points into the node's own
  // name, so it lives only as long as the document does.
  const char* name = n.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& n, const char* name) { return std::strcmp(Local(n), name) == 0; }

bool IsFeature(const pugi::xml_node& n) {
  static const char* const kinds[] = {"Document",     "Folder",        "Placemark", "NetworkLink",
                                      "GroundOverlay", "PhotoOverlay", "ScreenOverlay", "Tour"};
  if (n.type() != pugi::node_element) return false;
  const char* name = Local(n);
  for (const char* k : kinds)
    if (std::strcmp(name, k) == 0) return true;
  return false;
}

// child_value gives just the first text or CDATA child, which is enough for numbers, flags and
// urls. Names can be split over several such nodes and go through AllText instead.
QString Text(const pugi::xml_node& n) { return QString::fromUtf8(n.child_value()).trimmed(); }

// The text of an element with its CDATA sections.
QString AllText(const pugi::xml_node& n) {
  // The pieces are joined as bytes and decoded once, then trimmed only at the ends: "Mine
  // <![CDATA[& pit]]>" gives "Mine & pit", with the inner blank kept.
  QByteArray out;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return QString::fromUtf8(out).trimmed();
}

// The tuples of a coordinates text (ReadKmlTuples); those passed over are
// counted in *passed. With `kept`, the tuples taken are written there as
// they stand, one blank between them.
QVector<QPointF> ReadCoordinates(const char* p, int* passed, std::string* kept = nullptr) {
  const std::string_view text(p);
  KmlTuples tuples = ReadKmlTuples(text, -1, kept != nullptr);
  *passed += tuples.passed;
  // The spans are offsets into p, so the text behind p must stay unchanged until the copying is
  // done. Points therefore sets the new text only after this returns.
  if (kept) {
    for (const auto& [begin, end] : tuples.spans) {
      if (!kept->empty()) kept->push_back(' ');
      kept->append(text.substr(begin, end - begin));
    }
  }
  // A member of a local is not moved by a plain return, so without the move the whole point list
  // would be copied.
  return std::move(tuples.points);
}

// Starts from the defaults of KmlStyle and overwrites just what the element gives in a form that
// can be read, so a missing or malformed value leaves its default in place.
KmlStyle ReadStyle(const pugi::xml_node& style) {
  KmlStyle st;
  for (pugi::xml_node sub = style.first_child(); sub; sub = sub.next_sibling()) {
    const bool line = Is(sub, "LineStyle"), poly = Is(sub, "PolyStyle");
    if (!line && !poly) continue;
    for (pugi::xml_node v = sub.first_child(); v; v = v.next_sibling()) {
      bool ok = false;
      if (Is(v, "color")) {
        // The text is read as one hexadecimal number: "ff0000ff" becomes 0xff0000ff, which in
        // aabbggrr order is opaque red.
        const quint32 c = Text(v).toUInt(&ok, 16);
        if (ok) (line ? st.lineColor : st.polyColor) = c;
      } else if (line && Is(v, "width")) {
        const double w = Text(v).toDouble(&ok);
        if (ok && std::isfinite(w)) st.lineWidth = w;
      } else if (poly && (Is(v, "fill") || Is(v, "outline"))) {
        (Is(v, "fill") ? st.fill : st.outline) = Text(v) != QLatin1String("0");
      }
    }
  }
  return st;
}

}  // namespace

// Holds the state of one read: the numbering, the style tables and the count of tuples passed over
// build up as the walk goes on. A second text needs a new reader, or numbers and styles of the
// first would carry over.
class KmlReader {
 public:
  int documentId = 0;
  int counter = 0;
  QHash<QString, KmlStyle> styles;
  QHash<QString, QString> styleMaps;  // id -> the url of its normal style
  // Keyed by plain pointers, which stay valid because the tree under construction owns the
  // features until Read has resolved the urls.
  QHash<FeatureGE*, QString> styleUrls;

  // Styles and style maps anywhere in the document, by id.
  void GatherStyles(const pugi::xml_node& root) {
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      if (Is(n, "Style")) {
        const QString id = QString::fromUtf8(n.attribute("id").value());
        // A Style without an id cannot be named by a url and is left out. When an id occurs twice,
        // the later Style replaces the earlier one.
        if (!id.isEmpty()) styles.insert(id, ReadStyle(n));
      } else if (Is(n, "StyleMap")) {
        const QString id = QString::fromUtf8(n.attribute("id").value());
        for (pugi::xml_node pair = n.first_child(); pair; pair = pair.next_sibling()) {
          if (!Is(pair, "Pair")) continue;
          QString key, url;
          for (pugi::xml_node v = pair.first_child(); v; v = v.next_sibling()) {
            if (Is(v, "key")) key = Text(v);
            if (Is(v, "styleUrl")) url = Text(v);
          }
          // The first pair serves as a stand-by until a "normal" one turns up: "highlight" then
          // "normal" ends with the normal url, "normal" then "highlight" keeps it, and a map with
          // just "highlight" uses that.
          if (key == QLatin1String("normal") || !styleMaps.contains(id)) styleMaps.insert(id, url);
        }
      } else if (!Is(n, "Placemark")) {
        // Containers are searched to any depth, but a Placemark is not entered: a Style inside it
        // belongs to that placemark alone and Feature reads it.
        GatherStyles(n);
      }
    }
  }

  bool passedOver = false;  // some coordinates lost tuples: the text is written again
  int passedTuples = 0;

  // The tuples of the element's coordinates; those passed over are taken
  // out of the document too.
  QVector<QPointF> Points(const pugi::xml_node& n) {
    // pugixml looks a child up by its full name, so Coordinates first finds the name as written,
    // such as "kml:coordinates". Without such a child the node is null and its text is empty.
    const pugi::xml_node c = n.child(Coordinates(n));
    int passed = 0;
    QVector<QPointF> points = ReadCoordinates(c.child_value(), &passed);
    passedTuples += passed;
    if (passed > 0) {
      std::string kept;
      // This second pass collects the texts of the tuples that were taken. It adds to the local
      // passed once more, which does no harm because passedTuples has already been brought up to
      // date.
      ReadCoordinates(c.child_value(), &passed, &kept);
      // A node handle refers to the tree itself, so this changes the document that Read later
      // saves for the view, although c is const.
      c.text().set(kept.c_str());
      passedOver = true;
    }
    return points;
  }

  // Adds what the element holds to the feature's geometry. Elements of other names are ignored, so
  // Feature can hand over each placemark child it does not know itself, and a geometry without a
  // usable tuple adds no entry.
  void ReadGeometry(const pugi::xml_node& n, FeatureGE& f) {
    {
      if (Is(n, "Point") || Is(n, "LineString") || Is(n, "LinearRing")) {
        const QVector<QPointF> points = Points(n);
        if (points.isEmpty()) return;
        KmlGeometry k;
        k.kind = Is(n, "Point") ? KmlGeometry::Point : KmlGeometry::Line;
        // A Point keeps its first tuple only, even when its text lists more.
        k.parts.append(k.kind == KmlGeometry::Point ? points.mid(0, 1) : points);
        f.mGeometry.append(k);
      } else if (Is(n, "Polygon")) {
        KmlGeometry k;
        k.kind = KmlGeometry::Polygon;
        // Two passes over the children put the outer boundary's rings ahead of the inner ones, in
        // whatever order the document has them.
        for (const char* boundary : {"outerBoundaryIs", "innerBoundaryIs"}) {
          for (pugi::xml_node b = n.first_child(); b; b = b.next_sibling()) {
            if (!Is(b, boundary)) continue;
            for (pugi::xml_node ring = b.first_child(); ring; ring = ring.next_sibling()) {
              if (!Is(ring, "LinearRing")) continue;
              const QVector<QPointF> points = Points(ring);
              if (!points.isEmpty()) k.parts.append(points);
            }
          }
        }
        if (!k.parts.isEmpty()) f.mGeometry.append(k);
      } else if (Is(n, "MultiGeometry")) {
        // Nesting is flattened: a MultiGeometry of a point and two lines gives three separate
        // entries in document order, all on the same feature.
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) ReadGeometry(c, f);
      }
    }
  }

  // The name of the element's coordinates child, with the prefix it has.
  static const char* Coordinates(const pugi::xml_node& n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (Is(c, "coordinates")) return c.name();
    return "coordinates";
  }

  // Builds the feature and, by recursion, those below it. The parent pointer is set from the start
  // and stays good, since the object does not move when its shared pointer is handed on.
  std::shared_ptr<FeatureGE> Feature(const pugi::xml_node& n, FeatureGE* parent) {
    auto f = std::make_shared<FeatureGE>();
    f->mDocument = documentId;
    // Taken before the children are read, so a parent comes before its descendants: a Document
    // with a Folder of two placemarks gets 0, 1, 2 and 3. The counter runs on across several
    // top-level features.
    f->mNumber = counter++;
    f->mParent = parent;
    const bool placemark = Is(n, "Placemark");
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (IsFeature(c)) {
        f->mChildren.append(Feature(c, f.get()));
        continue;
      }
      if (Is(c, "name")) {
        f->mName = AllText(c);
      } else if (Is(c, "visibility")) {
        f->mVisibility = Text(c) == QLatin1String("0") ? 0 : 1;
      } else if (Is(c, "styleUrl")) {
        styleUrls.insert(f.get(), Text(c));
      } else if (Is(c, "Style") && placemark) {
        f->mStyle = ReadStyle(c);
      } else if (Is(c, "LookAt") || Is(c, "Camera")) {
        f->mHasView = true;
        // Starting afresh keeps values of an earlier view element from mixing in; the last one in
        // the feature counts.
        f->mView = CameraInfoGE();
        // A KML Camera has no range, so it keeps 1000 here. A LookAt starts at 0 and normally gets
        // its own range in the loop below.
        f->mView.Range = Is(c, "Camera") ? 1000 : 0;
        for (pugi::xml_node v = c.first_child(); v; v = v.next_sibling()) {
          bool ok = false;
          const double x = Text(v).toDouble(&ok);
          // Children that are not numbers, such as an altitude mode, are skipped here before their
          // names are looked at.
          if (!ok || !std::isfinite(x)) continue;
          CameraInfoGE& cam = f->mView;
          if (Is(v, "longitude")) cam.FocusPointLongitude = x;
          else if (Is(v, "latitude")) cam.FocusPointLatitude = x;
          else if (Is(v, "altitude")) cam.FocusPointAltitude = x;
          else if (Is(v, "range")) cam.Range = x;
          else if (Is(v, "tilt")) cam.Tilt = x;
          else if (Is(v, "heading")) cam.Azimuth = x;
        }
      } else if (placemark) {
        ReadGeometry(c, *f);
      }
    }
    return f;
  }

  // Sets *refusal to NotKml first, so that each early return without a reason of its own reports
  // that. *shown is written only when a document is found.
  std::shared_ptr<FeatureGE> Read(const QByteArray& utf8, KmlRefusal* refusal, QByteArray* shown) {
    *refusal = KmlRefusal::NotKml;
    // The walks below are recursive, and the parse is bounded too: the
    // document is checked first.
    switch (vb::CheckXml(utf8, vb::kKmlXml, true)) {
      case vb::XmlBound::None: break;
      case vb::XmlBound::Bytes: *refusal = KmlRefusal::TooLarge; return nullptr;
      case vb::XmlBound::Depth: *refusal = KmlRefusal::TooDeep; return nullptr;
      case vb::XmlBound::Attributes: *refusal = KmlRefusal::TooManyAttributes; return nullptr;
      case vb::XmlBound::Attribute: *refusal = KmlRefusal::LongAttribute; return nullptr;
      case vb::XmlBound::Elements: *refusal = KmlRefusal::TooManyElements; return nullptr;
    }
    pugi::xml_document xml;
    // UTF-8 is stated rather than detected, because OpenKmlFile converts the bytes but leaves the
    // declaration with the old encoding's name in them.
    if (!xml.load_buffer(utf8.constData(), utf8.size(), pugi::parse_default, pugi::encoding_utf8)) return nullptr;
    const pugi::xml_node root = xml.document_element();
    // The root may be a kml element or a feature standing alone; other XML is refused as NotKml.
    if (!root || (!Is(root, "kml") && !IsFeature(root))) return nullptr;
    GatherStyles(root);
    QList<std::shared_ptr<FeatureGE>> tops;
    if (IsFeature(root)) {
      tops.append(Feature(root, nullptr));
    } else {
      for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        if (IsFeature(n)) tops.append(Feature(n, nullptr));
    }
    if (tops.isEmpty()) return nullptr;
    *refusal = KmlRefusal::None;
    if (shown) {
      *shown = utf8;
      if (passedOver) {
        // Appends each chunk pugixml hands over to the byte array, which must be set and emptied
        // before the save.
        struct Writer : pugi::xml_writer {
          QByteArray* out;
          void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), qsizetype(size)); }
        } writer;
        shown->clear();
        writer.out = shown;
        xml.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
      }
    }
    // Each placemark's style: its own, else the one its url names (through
    // a style map to its normal style).
    for (auto it = styleUrls.cbegin(); it != styleUrls.cend(); ++it) {
      // What follows the "#" is the id: "styles.kml#red" gives "red". Without a "#" indexOf gives
      // -1, so mid(0) takes the whole text.
      QString id = it.value().mid(it.value().indexOf(QLatin1Char('#')) + 1);
      if (styleMaps.contains(id)) {
        const QString normal = styleMaps.value(id);
        id = normal.mid(normal.indexOf(QLatin1Char('#')) + 1);
      }
      if (styles.contains(id)) it.key()->mStyle = styles.value(id);
    }
    // The document is the one top-level feature; several are wrapped in a
    // document of the first one's name (it has no element).
    if (tops.size() == 1) return tops.first();
    auto doc = std::make_shared<FeatureGE>();
    doc->mDocument = documentId;
    // The elements are numbered from 0, so -1 cannot be mistaken for one of them.
    doc->mNumber = -1;
    doc->mName = tops.first()->mName;
    for (const auto& t : tops) {
      t->mParent = doc.get();
      doc->mChildren.append(t);
    }
    return doc;
  }
};

// The features come back without a client, so changing their visibility alters the model and calls
// no hook. LoadKml sets the client for those it loads.
std::shared_ptr<FeatureGE> ReadKml(const QString& kmlText, int documentId) {
  return ReadKmlBytes(kmlText.toUtf8(), documentId);
}

std::shared_ptr<FeatureGE> ReadKmlBytes(const QByteArray& utf8, int documentId, KmlRefusal* refusal,
                                        QByteArray* shown, int* passed) {
  KmlReader reader;
  reader.documentId = documentId;
  // Read writes its reason without testing the pointer, so a caller who wants none still needs a
  // place for it.
  KmlRefusal own;
  std::shared_ptr<FeatureGE> doc = reader.Read(utf8, refusal ? refusal : &own, shown);
  if (passed) *passed = reader.passedTuples;
  return doc;
}

QString KmlRefusalText(const QString& path, KmlRefusal refusal) {
  switch (refusal) {
    case KmlRefusal::None:
    case KmlRefusal::NotKml: return QString();
    case KmlRefusal::TooLarge: return KmlBoundText(path, vb::XmlBound::Bytes);
    case KmlRefusal::TooDeep: return KmlBoundText(path, vb::XmlBound::Depth);
    case KmlRefusal::TooManyAttributes: return KmlBoundText(path, vb::XmlBound::Attributes);
    case KmlRefusal::LongAttribute: return KmlBoundText(path, vb::XmlBound::Attribute);
    case KmlRefusal::TooManyElements: return KmlBoundText(path, vb::XmlBound::Elements);
  }
  return QString();
}

void FeatureGE::SetVisibility(int value) {
  const int v = value ? 1 : 0;
  // Setting the same state again does not reach the view. Any value other than 0 counts as 1, so
  // going from 1 to 5 is no change.
  if (v == mVisibility) return;
  mVisibility = v;
  if (mClient) mClient->ShowVisibility(*this);
}

// The collection gets its own copy of the list, so children added later do not appear in one
// already handed out; the features themselves are shared.
std::shared_ptr<FeatureCollectionGE> FeatureGE::GetChildren() const {
  return std::make_shared<FeatureCollectionGE>(mChildren);
}

// The bounds start inside out, so minX is still greater than maxX when no point was met. A single
// point gives a rectangle of zero size, which is not the same as none.
std::optional<QRectF> FeatureGE::Extent() const {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  std::function<void(const FeatureGE&)> take = [&](const FeatureGE& f) {
    for (const KmlGeometry& g : f.mGeometry)
      for (const auto& part : g.parts)
        for (const QPointF& p : part) {
          minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
          minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
        }
    for (const auto& c : f.mChildren) take(*c);
  };
  take(*this);
  if (minX > maxX) return std::nullopt;
  return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

// Walks up to the root, whose parent is null. Hiding a folder leaves its children's own flags
// alone, so they come back as they were.
bool FeatureGE::Showing() const {
  for (const FeatureGE* f = this; f; f = f->mParent) {
    if (!f->mVisibility) return false;
  }
  return true;
}

ApplicationGE::ApplicationGE(QObject* parent)
    : QObject(parent), mMyPlaces(std::make_shared<FeatureGE>()), mTemporaryPlaces(std::make_shared<FeatureGE>()) {
  mMyPlaces->mName = QStringLiteral("我的位置");
  mMyPlaces->mClient = this;
  mTemporaryPlaces->mName = QStringLiteral("临时位置");
  mTemporaryPlaces->mClient = this;
}

ApplicationGE::~ApplicationGE() = default;

// Stores the camera before the hook runs, so GetCamera gives the target at once, even while the
// view is still moving there.
void ApplicationGE::SetCamera(const CameraInfoGE& camera, double speed) {
  mCamera = camera;
  ShowCamera(camera, speed);
}

// Unlike SetCamera this does not call ShowCamera, which would send the view's own movement back to
// it.
void ApplicationGE::ReportCamera(const CameraInfoGE& camera) {
  mCamera = camera;
}

bool ApplicationGE::SaveScreenShot(const QString& file, int quality) {
  if (file.isEmpty()) return false;
  const QImage image = GrabView();
  if (image.isNull()) return false;
  // The mode is asked for before the save writes the file, and is given to it only once the save
  // has succeeded.
  const vb::FileModes::Mode mode = vb::FileModes::For(file);
  if (!image.convertToFormat(QImage::Format_Grayscale8).save(file, "JPG", qBound(1, quality, 100))) return false;
  vb::FileModes::Give(file, mode);
  return true;
}

bool ApplicationGE::SaveColorScreenShot(const QString& file, int quality) {
  if (file.isEmpty()) return false;
  const QImage image = GrabView();
  if (image.isNull()) return false;
  const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
  // "view.PNG" is written as PNG, since the suffix is lowered first. A name with another suffix or
  // none keeps that name but gets JPEG data.
  const bool known = suffix == "bmp" || suffix == "png" || suffix == "jpg" || suffix == "jpeg";
  const vb::FileModes::Mode mode = vb::FileModes::For(file);
  if (!image.save(file, known ? suffix.constData() : "JPG", qBound(1, quality, 100))) return false;
  vb::FileModes::Give(file, mode);
  return true;
}

bool ApplicationGE::OpenKmlFile(const QString& file, int /*suppressMessages*/) {
  mRefusal.clear();
  mPassedOver = 0;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // Tested on the file's size, so that a file over the bound is never read into memory.
  if (f.size() > kMaxKmlBytes) {
    mRefusal = KmlTooLargeText(file);
    return false;
  }
  QByteArray bytes = f.readAll();
  // KML is XML: its declaration names the encoding (UTF-8 by default).
  QString encoding;
  if (bytes.startsWith("<?xml")) {
    const QByteArray declaration = bytes.left(bytes.indexOf("?>"));
    const qsizetype at = declaration.indexOf("encoding");
    if (at >= 0) {
      const qsizetype open = declaration.indexOf('=', at) + 1;
      // The first character after the "=" is taken as the quote, and the name runs to its next
      // occurrence, so both "GBK" and 'GBK' give GBK.
      QByteArray value = declaration.mid(open).trimmed();
      if (!value.isEmpty()) {
        const char quote = value[0];
        value = value.mid(1);
        encoding = QString::fromLatin1(value.left(value.indexOf(quote)));
      }
    }
  }
  if (!encoding.isEmpty() && encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0) {
    const QString e = encoding.toUpper();
    if (e == QLatin1String("GBK") || e == QLatin1String("GB2312") || e == QLatin1String("CP936")) {
      bytes = vb::ansi::Decode(bytes).toUtf8();
    } else {
      QStringDecoder decoder(encoding.toLatin1().constData());
      // With an encoding Qt does not know, the bytes stay as they are and are parsed as UTF-8.
      if (decoder.isValid()) bytes = QString(decoder(bytes)).toUtf8();
    }
  }
  KmlRefusal refusal = KmlRefusal::None;
  if (!LoadKml(bytes, QFileInfo(file).absolutePath(), &refusal)) {
    mRefusal = KmlRefusalText(file, refusal);
    return false;
  }
  // An opened file is flown to, as the client does: to the document's own
  // view, else over the whole of what it holds.
  const std::shared_ptr<FeatureGE> doc = mTemporaryPlaces->mChildren.last();
  if (doc->mHasView) {
    SetCamera(doc->mView, 1.0);
    return true;
  }
  const std::optional<QRectF> extent = doc->Extent();
  if (!extent) return true;
  CameraInfoGE c;
  c.FocusPointLongitude = extent->center().x();
  c.FocusPointLatitude = extent->center().y();
  // A degree of longitude shrinks with the cosine of the latitude. For 1 degree by 0.5 centred on
  // latitude 60, width and height both come to 55660 metres and the range to 83490. A single point
  // has no size and gets the minimum of 1000.
  const double width = extent->width() * kMetresPerDegree * std::cos(c.FocusPointLatitude * M_PI / 180);
  const double height = extent->height() * kMetresPerDegree;
  c.Range = std::max(1000.0, 1.5 * std::max(width, height));
  SetCamera(c, 1.0);
  return true;
}

bool ApplicationGE::LoadKmlData(const QString& kmlText) {
  mRefusal.clear();
  mPassedOver = 0;
  return LoadKml(kmlText.toUtf8(), QString());
}

bool ApplicationGE::LoadKml(const QByteArray& utf8, const QString& baseFolder, KmlRefusal* refusal) {
  QByteArray shown;
  std::shared_ptr<FeatureGE> doc = ReadKmlBytes(utf8, mNextDocument, refusal, &shown, &mPassedOver);
  if (!doc) return false;
  // Counted up only after a successful read, so document ids run from 1 without gaps and
  // DocumentCount can be derived from this number.
  ++mNextDocument;
  std::function<void(FeatureGE&)> bind = [&](FeatureGE& f) {
    f.mClient = this;
    for (auto& c : f.mChildren) bind(*c);
  };
  // Done before the document joins the tree, so that from then on a change of visibility on any of
  // its features reaches the view.
  bind(*doc);
  // What arrives under hidden Temporary Places is shown, what was there
  // stays hidden: the folder is shown again with its earlier children off.
  if (!mTemporaryPlaces->mVisibility) {
    // The earlier children are switched off before the folder is switched on, so they do not show
    // in between. The new document is not yet among them and keeps its own visibility.
    for (const auto& c : mTemporaryPlaces->mChildren) c->SetVisibility(0);
    mTemporaryPlaces->SetVisibility(1);
  }
  doc->mParent = mTemporaryPlaces.get();
  mTemporaryPlaces->mChildren.append(doc);
  // Comes last because the hook may look at the model, where the document must already have its
  // parent, client and place.
  ShowDocument(doc, shown, baseFolder);
  return true;
}

// Each feature is compared before its own descendants, and these before its next sibling. Letter
// case counts, and the two roots themselves are never returned.
std::shared_ptr<FeatureGE> ApplicationGE::GetFeatureByName(const QString& name) const {
  std::function<std::shared_ptr<FeatureGE>(const std::shared_ptr<FeatureGE>&)> find =
      [&](const std::shared_ptr<FeatureGE>& f) -> std::shared_ptr<FeatureGE> {
    for (const auto& c : f->mChildren) {
      if (c->mName == name) return c;
      if (auto hit = find(c)) return hit;
    }
    return nullptr;
  };
  if (auto hit = find(mMyPlaces)) return hit;
  return find(mTemporaryPlaces);
}

void ApplicationGE::SetFeatureView(const std::shared_ptr<FeatureGE>& feature, double speed) {
  if (!feature || !feature->mHasView) return;
  SetCamera(feature->mView, speed);
}

}  // namespace earth
