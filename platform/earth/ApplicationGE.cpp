#include "platform/earth/ApplicationGE.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>

namespace earth {

namespace {

bool IsFeatureElement(QStringView name) {
  static const QSet<QString> kinds = {
      QStringLiteral("Document"),      QStringLiteral("Folder"),       QStringLiteral("Placemark"),
      QStringLiteral("NetworkLink"),   QStringLiteral("GroundOverlay"), QStringLiteral("PhotoOverlay"),
      QStringLiteral("ScreenOverlay"), QStringLiteral("Tour")};
  return kinds.contains(name.toString());
}

// "lon,lat[,alt]" tuples separated by white space; a tuple that does not
// read as two numbers is passed over.
QVector<QPointF> ReadCoordinates(const QString& text) {
  QVector<QPointF> points;
  const QStringList tuples = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  points.reserve(tuples.size());
  for (const QString& tuple : tuples) {
    const QStringList v = tuple.split(QLatin1Char(','));
    if (v.size() < 2) continue;
    bool okX = false, okY = false;
    const double x = v[0].toDouble(&okX), y = v[1].toDouble(&okY);
    if (okX && okY && std::isfinite(x) && std::isfinite(y)) points.append(QPointF(x, y));
  }
  return points;
}

}  // namespace

class KmlReader {
 public:
  static std::shared_ptr<FeatureGE> Read(const QString& text, int documentId) {
    QXmlStreamReader xml(text);
    QList<std::shared_ptr<FeatureGE>> tops;
    struct Open {
      FeatureGE* feature;
      int depth;
    };
    QList<Open> stack;
    int depth = 0, counter = 0;
    int viewDepth = -1;          // depth of the open LookAt/Camera
    bool viewIsCamera = false;
    int polygonDepth = -1;       // depth of the open Polygon
    KmlGeometry polygon;
    QString geometryKind;        // Point, LineString or LinearRing being read
    bool sawRoot = false;
    // Styles by id, style maps by id (their normal style's url), and the
    // style url or inline style of each placemark.
    QHash<QString, KmlStyle> styles;
    QHash<QString, QString> styleMaps;
    QHash<FeatureGE*, QString> styleUrls;
    QHash<FeatureGE*, KmlStyle> inlineStyles;
    int styleDepth = -1;
    QString styleId;
    FeatureGE* styleOwner = nullptr;
    KmlStyle style;
    QString substyle;  // LineStyle or PolyStyle being read
    int mapDepth = -1;
    QString mapId, pairKey;
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      if (token == QXmlStreamReader::StartElement) {
        ++depth;
        const QStringView name = xml.name();
        if (depth == 1) {
          if (name != QLatin1String("kml") && !IsFeatureElement(name)) return nullptr;
          sawRoot = true;
          if (name == QLatin1String("kml")) continue;
        }
        FeatureGE* top = stack.isEmpty() ? nullptr : stack.last().feature;
        const bool directChild = top && depth == stack.last().depth + 1;
        if (IsFeatureElement(name)) {
          auto feature = std::make_shared<FeatureGE>();
          feature->mDocument = documentId;
          feature->mNumber = counter++;
          feature->mParent = top;
          if (top) {
            top->mChildren.append(feature);
          } else {
            tops.append(feature);
          }
          stack.append({feature.get(), depth});
          continue;
        }
        if (name == QLatin1String("Style") && styleDepth < 0) {
          styleDepth = depth;
          styleId = xml.attributes().value(QLatin1String("id")).toString();
          styleOwner = directChild && styleId.isEmpty() ? top : nullptr;
          style = KmlStyle();
          continue;
        }
        if (styleDepth >= 0) {
          if (name == QLatin1String("LineStyle") || name == QLatin1String("PolyStyle")) {
            substyle = name.toString();
          } else if (name == QLatin1String("color") || name == QLatin1String("width") ||
                     name == QLatin1String("fill") || name == QLatin1String("outline")) {
            const QString v = xml.readElementText().trimmed();
            --depth;
            bool ok = false;
            if (name == QLatin1String("color")) {
              const quint32 c = v.toUInt(&ok, 16);
              if (ok && substyle == QLatin1String("LineStyle")) style.lineColor = c;
              if (ok && substyle == QLatin1String("PolyStyle")) style.polyColor = c;
            } else if (name == QLatin1String("width")) {
              const double w = v.toDouble(&ok);
              if (ok && std::isfinite(w)) style.lineWidth = w;
            } else if (substyle == QLatin1String("PolyStyle")) {
              (name == QLatin1String("fill") ? style.fill : style.outline) = v != QLatin1String("0");
            }
          }
          continue;
        }
        if (name == QLatin1String("StyleMap")) {
          mapDepth = depth;
          mapId = xml.attributes().value(QLatin1String("id")).toString();
          continue;
        }
        if (mapDepth >= 0) {
          if (name == QLatin1String("key")) {
            pairKey = xml.readElementText().trimmed();
            --depth;
          } else if (name == QLatin1String("styleUrl")) {
            const QString url = xml.readElementText().trimmed();
            --depth;
            if (pairKey == QLatin1String("normal") || !styleMaps.contains(mapId)) styleMaps.insert(mapId, url);
          }
          continue;
        }
        if (!top) continue;
        if (directChild && name == QLatin1String("styleUrl")) {
          styleUrls.insert(top, xml.readElementText().trimmed());
          --depth;
        } else if (directChild && name == QLatin1String("name")) {
          top->mName = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
          --depth;
        } else if (directChild && name == QLatin1String("visibility")) {
          top->mVisibility = xml.readElementText().trimmed() == QLatin1String("0") ? 0 : 1;
          --depth;
        } else if (directChild && (name == QLatin1String("LookAt") || name == QLatin1String("Camera"))) {
          viewDepth = depth;
          viewIsCamera = name == QLatin1String("Camera");
          top->mHasView = true;
          top->mView = CameraInfoGE();
          top->mView.Range = viewIsCamera ? 1000 : 0;
        } else if (viewDepth >= 0 && depth == viewDepth + 1) {
          bool ok = false;
          const double v = xml.readElementText().trimmed().toDouble(&ok);
          --depth;
          if (!ok || !std::isfinite(v)) continue;
          CameraInfoGE& c = top->mView;
          if (name == QLatin1String("longitude")) c.FocusPointLongitude = v;
          else if (name == QLatin1String("latitude")) c.FocusPointLatitude = v;
          else if (name == QLatin1String("altitude")) c.FocusPointAltitude = v;
          else if (name == QLatin1String("range")) c.Range = v;
          else if (name == QLatin1String("tilt")) c.Tilt = v;
          else if (name == QLatin1String("heading")) c.Azimuth = v;
        } else if (name == QLatin1String("Polygon")) {
          polygonDepth = depth;
          polygon = KmlGeometry();
          polygon.kind = KmlGeometry::Polygon;
        } else if (name == QLatin1String("Point") || name == QLatin1String("LineString") ||
                   name == QLatin1String("LinearRing")) {
          geometryKind = name.toString();
        } else if (name == QLatin1String("coordinates") && !geometryKind.isEmpty()) {
          const QVector<QPointF> points = ReadCoordinates(xml.readElementText());
          --depth;
          if (points.isEmpty()) continue;
          if (geometryKind == QLatin1String("LinearRing") && polygonDepth >= 0) {
            polygon.parts.append(points);
          } else {
            KmlGeometry g;
            g.kind = geometryKind == QLatin1String("Point") ? KmlGeometry::Point : KmlGeometry::Line;
            g.parts.append(geometryKind == QLatin1String("Point") ? points.mid(0, 1) : points);
            top->mGeometry.append(g);
          }
        }
      } else if (token == QXmlStreamReader::EndElement) {
        const QStringView name = xml.name();
        if (depth == styleDepth) {
          styleDepth = -1;
          substyle.clear();
          if (styleOwner) {
            inlineStyles.insert(styleOwner, style);
          } else if (!styleId.isEmpty()) {
            styles.insert(styleId, style);
          }
        } else if (depth == mapDepth) {
          mapDepth = -1;
        } else if (!stack.isEmpty() && depth == stack.last().depth) {
          stack.removeLast();
        } else if (depth == viewDepth) {
          viewDepth = -1;
        } else if (depth == polygonDepth) {
          polygonDepth = -1;
          if (!polygon.parts.isEmpty() && !stack.isEmpty()) stack.last().feature->mGeometry.append(polygon);
        } else if (name == QLatin1String("Point") || name == QLatin1String("LineString") ||
                   name == QLatin1String("LinearRing")) {
          geometryKind.clear();
        }
        --depth;
      }
    }
    if (xml.hasError() || !sawRoot || tops.isEmpty()) return nullptr;
    // Each placemark's style: its own, else the one its url names (through
    // a style map to its normal style).
    for (auto it = styleUrls.cbegin(); it != styleUrls.cend(); ++it) {
      QString id = it.value().mid(it.value().indexOf(QLatin1Char('#')) + 1);
      if (styleMaps.contains(id)) {
        const QString normal = styleMaps.value(id);
        id = normal.mid(normal.indexOf(QLatin1Char('#')) + 1);
      }
      if (styles.contains(id)) it.key()->mStyle = styles.value(id);
    }
    for (auto it = inlineStyles.cbegin(); it != inlineStyles.cend(); ++it) it.key()->mStyle = it.value();
    // The document is the first top-level Document; any other first
    // feature is wrapped in a document of its name (it has no element).
    std::shared_ptr<FeatureGE> doc;
    if (tops.size() == 1) {
      doc = tops.first();
    } else {
      doc = std::make_shared<FeatureGE>();
      doc->mDocument = documentId;
      doc->mNumber = -1;
      doc->mName = tops.first()->mName;
      for (const auto& t : tops) {
        t->mParent = doc.get();
        doc->mChildren.append(t);
      }
    }
    return doc;
  }
};

std::shared_ptr<FeatureGE> ReadKml(const QString& kmlText, int documentId) {
  return KmlReader::Read(kmlText, documentId);
}

void FeatureGE::SetVisibility(int value) {
  const int v = value ? 1 : 0;
  if (v == mVisibility) return;
  mVisibility = v;
  if (mClient) mClient->ShowVisibility(*this);
}

std::shared_ptr<FeatureCollectionGE> FeatureGE::GetChildren() const {
  return std::make_shared<FeatureCollectionGE>(mChildren);
}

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

void ApplicationGE::SetCamera(const CameraInfoGE& camera, double speed) {
  mCamera = camera;
  ShowCamera(camera, speed);
}

void ApplicationGE::ReportCamera(const CameraInfoGE& camera) {
  mCamera = camera;
  Q_EMIT CameraReported();
}

bool ApplicationGE::SaveScreenShot(const QString& file, int quality) {
  if (file.isEmpty()) return false;
  const QImage image = GrabView();
  if (image.isNull()) return false;
  return image.convertToFormat(QImage::Format_Grayscale8).save(file, "JPG", qBound(1, quality, 100));
}

bool ApplicationGE::SaveColorScreenShot(const QString& file, int quality) {
  if (file.isEmpty()) return false;
  const QImage image = GrabView();
  if (image.isNull()) return false;
  const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
  const bool known = suffix == "bmp" || suffix == "png" || suffix == "jpg" || suffix == "jpeg";
  return image.save(file, known ? suffix.constData() : "JPG", qBound(1, quality, 100));
}

bool ApplicationGE::OpenKmlFile(const QString& file, int /*suppressMessages*/) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // KML is XML: its declaration names the encoding (UTF-8 by default).
  const QByteArray bytes = f.readAll();
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
  const QString encoding = xml.documentEncoding().toString();
  QString text;
  QStringDecoder decoder(encoding.isEmpty() ? "UTF-8" : encoding.toLatin1().constData());
  text = decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes);
  return LoadKml(text, QFileInfo(file).absolutePath());
}

bool ApplicationGE::LoadKmlData(const QString& kmlText) { return LoadKml(kmlText, QString()); }

bool ApplicationGE::LoadKml(const QString& kmlText, const QString& baseFolder) {
  std::shared_ptr<FeatureGE> doc = ReadKml(kmlText, mNextDocument);
  if (!doc) return false;
  ++mNextDocument;
  std::function<void(FeatureGE&)> bind = [&](FeatureGE& f) {
    f.mClient = this;
    for (auto& c : f.mChildren) bind(*c);
  };
  bind(*doc);
  // What arrives under hidden Temporary Places is shown, what was there
  // stays hidden: the folder is shown again with its earlier children off.
  if (!mTemporaryPlaces->mVisibility) {
    for (const auto& c : mTemporaryPlaces->mChildren) c->SetVisibility(0);
    mTemporaryPlaces->SetVisibility(1);
  }
  doc->mParent = mTemporaryPlaces.get();
  mTemporaryPlaces->mChildren.append(doc);
  ShowDocument(doc, kmlText, baseFolder);
  return true;
}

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
