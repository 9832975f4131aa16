#include "gps/GpxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "platform/vb/XmlBounds.h"

namespace {

// Limits of a file that is read: its size, and the nesting of its elements
// (a GPX file nests four deep, with extensions a few more).
constexpr qint64 kMaxFileBytes = vb::kGpxXml.bytes;
constexpr int kMaxDepth = vb::kGpxXml.depth;

QString Number(double v) { return QString::number(v, 'g', 15); }

// Whether name, lower-cased, is lower (plain ASCII). Names in ASCII, as
// nearly all are, are compared without making a string.
bool NameIs(QStringView name, QLatin1StringView lower) {
  bool ascii = true;
  for (QChar c : name) ascii = ascii && c.unicode() < 0x80;
  if (!ascii) return name.toString().toLower() == lower;
  if (name.size() != lower.size()) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    char16_t c = name[i].unicode();
    if (c >= u'A' && c <= u'Z') c = char16_t(c + (u'a' - u'A'));
    if (c != char16_t(lower[i].unicode())) return false;
  }
  return true;
}

bool Is(const QXmlStreamReader& xml, const char* name) {
  return NameIs(xml.qualifiedName(), QLatin1StringView(name));
}

// The value of the first attribute whose lower-cased name is name.
QStringView FindAttributeValue(const QXmlStreamAttributes& attributes, const char* name) {
  for (const QXmlStreamAttribute& a : attributes)
    if (NameIs(a.qualifiedName(), QLatin1StringView(name))) return a.value();
  return QStringView();
}

// A coordinate as QString::toDouble reads it. The plain form of GPX files
// ("-41.0000010": a sign, digits, a point, digits) is read directly, to the
// same correctly rounded double; anything else goes through toDouble.
double Coordinate(QStringView text, bool* ok) {
  char plain[40];
  qsizetype n = 0, digits = 0;
  bool point = false, simple = text.size() < qsizetype(sizeof plain);
  for (qsizetype i = 0; simple && i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u'-' && i == 0) {
    } else if (c == u'.' && !point && digits > 0) {
      point = true;
      digits = 0;  // digits after the point
    } else {
      simple = false;
    }
    plain[n++] = char(c);
  }
  double v = 0;
  if (simple && digits > 0) {
    const auto r = std::from_chars(plain, plain + n, v);
    *ok = r.ec == std::errc() && r.ptr == plain + n;
  } else {
    v = text.toString().toDouble(ok);
  }
  if (*ok && !std::isfinite(v)) *ok = false;
  return v;
}

// Walks one file in one pass, drawing event numbers from a private copy of
// the counter so that a file that fails half-way changes nothing. A document
// type, an entity reference or nesting deeper than kMaxDepth ends the walk
// as an error of the reader, so no entity is expanded or fetched.
class Walk {
 public:
  Walk(QXmlStreamReader& xml, int eventNumber, const QString& keyPrefix)
      : mXml(xml), mEvent(eventNumber), mPrefix(keyPrefix) {
    mToWgs = myMoProjection().New_GeoCoordSys_WGS84();
  }

  int EventNumber() const { return mEvent; }

  // Reads the document; false when it is not well-formed, is refused or
  // its root is not `gpx`.
  bool Document(GpxContent& out) {
    bool rooted = false;
    while (!mXml.atEnd()) {
      const QXmlStreamReader::TokenType t = mXml.readNext();
      if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) return Refuse();
      if (t != QXmlStreamReader::StartElement) continue;
      if (rooted || mXml.qualifiedName() != QLatin1String("gpx")) return false;
      rooted = true;
      mDepth = 1;
      Root(out);
    }
    return rooted && !mXml.hasError();
  }

 private:
  bool Refuse() {
    mXml.raiseError(QStringLiteral("refused"));
    return false;
  }

  // Reads the children of `gpx` (the reader stands on its start).
  void Root(GpxContent& out) {
    int l = -1;
    ChildNodes([&](bool element) {
      ++l;
      if (!element) return;
      if (Is(mXml, "wpt")) {
        GpxPoint p;
        if (ReadPoint(p, out)) out.Waypoints.append(p);
      } else if (Is(mXml, "rte")) {
        GpxPath route;
        route.Key = mPrefix + QStringLiteral("rte") + QString::number(l);
        route.Event = ++mEvent;
        ReadPath(route, "rtept", out);
        out.Routes.append(route);
      } else if (Is(mXml, "trk")) {
        GpxTrack track;
        track.Key = mPrefix + QStringLiteral("rte") + QString::number(l);
        int m = -1;
        ChildNodes([&](bool inner) {
          ++m;
          if (!inner) return;
          if (Is(mXml, "trkseg")) {
            GpxPath seg;
            seg.Key = track.Key + QStringLiteral("trkseg") + QString::number(m);
            seg.Event = ++mEvent;
            ReadPath(seg, "trkpt", out);
            track.Segments.append(seg);
          } else {
            NameOrSkip(track.Name);
          }
        });
        if (track.Name.isNull()) track.Name = QStringLiteral("未知");
        out.Tracks.append(track);
      } else {
        Skip();
      }
    });
  }

  // Calls f for each child node of the current element: f(true) on the
  // start of a child element (f must read or skip it), f(false) for other
  // nodes. Whitespace-only text is no node; a run of text is one node.
  template <class F>
  void ChildNodes(F f) {
    bool inText = false;
    while (!mXml.atEnd()) {
      switch (mXml.readNext()) {
        case QXmlStreamReader::EndElement:
          --mDepth;
          return;
        case QXmlStreamReader::StartElement:
          if (++mDepth > kMaxDepth) {
            Refuse();
            return;
          }
          inText = false;
          f(true);
          break;
        case QXmlStreamReader::Characters:
          if (mXml.isWhitespace() && !mXml.isCDATA()) break;
          if (!inText || mXml.isCDATA()) f(false);
          inText = !mXml.isCDATA();
          break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
          inText = false;
          f(false);
          break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
          Refuse();
          return;
        default:
          break;
      }
    }
  }

  // Passes over the current element and all it holds.
  void Skip() {
    ChildNodes([&](bool element) {
      if (element) Skip();
    });
  }

  // The text of the current element, its children's included; empty, not
  // null, when it has none.
  QString ElementText() {
    QString text = QLatin1String("");
    int inner = 0;
    while (!mXml.atEnd()) {
      switch (mXml.readNext()) {
        case QXmlStreamReader::EndElement:
          --mDepth;
          if (inner-- == 0) return text;
          break;
        case QXmlStreamReader::StartElement:
          if (++mDepth > kMaxDepth) {
            Refuse();
            return text;
          }
          ++inner;
          break;
        case QXmlStreamReader::Characters:
          text += mXml.text();
          break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
          Refuse();
          return text;
        default:
          break;
      }
    }
    return text;
  }

  // On a child element: takes the text of the first `name`, skips the rest.
  void NameOrSkip(QString& name) {
    if (name.isNull() && Is(mXml, "name"))
      name = ElementText();
    else
      Skip();
  }

  // Reads a route or segment: its name and its points named point.
  void ReadPath(GpxPath& path, const char* point, GpxContent& out) {
    ChildNodes([&](bool element) {
      if (!element) return;
      if (Is(mXml, point)) {
        GpxPoint p;
        if (ReadPoint(p, out)) path.Points.append(p);
      } else {
        NameOrSkip(path.Name);
      }
    });
    if (path.Name.isNull()) path.Name = QStringLiteral("未知");
  }

  // Reads a point element; false (counted, no number drawn) when its lat or
  // lon is missing or not a number.
  bool ReadPoint(GpxPoint& p, GpxContent& out) {
    bool okLon = false, okLat = false;
    double lon = 0, lat = 0;
    {
      const QXmlStreamAttributes attributes = mXml.attributes();
      lon = Coordinate(FindAttributeValue(attributes, "lon"), &okLon);
      lat = Coordinate(FindAttributeValue(attributes, "lat"), &okLat);
    }
    ChildNodes([&](bool element) {
      if (element) NameOrSkip(p.Name);
    });
    if (p.Name.isNull()) p.Name = QStringLiteral("未知");
    if (!okLon || !okLat) {
      ++out.SkippedPoints;
      return false;
    }
    const mo::Point sys =
        myMoProjection().ChangePointCoordinateSystem(lon, lat, mToWgs, mySysCoordinateSystem());
    if (!std::isfinite(sys.X()) || !std::isfinite(sys.Y())) {
      ++out.SkippedPoints;
      return false;
    }
    p.X = sys.X();
    p.Y = sys.Y();
    p.Event = ++mEvent;
    return true;
  }

  QXmlStreamReader& mXml;
  int mEvent;
  int mDepth = 0;
  QString mPrefix;
  mo::CoordSys mToWgs;
};

}  // namespace

QString GpxPoint::Tag() const {
  return Number(X) + QLatin1Char(',') + Number(Y) + QLatin1Char(',') + QString::number(Event);
}

bool GpxReader::LoadGpxFile(const QString& Path, GpxContent* content) {
  mRefusal.clear();
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = file.size() > kMaxFileBytes ? QByteArray() : file.read(kMaxFileBytes + 1);
  const vb::XmlBound bound =
      file.size() > kMaxFileBytes ? vb::XmlBound::Bytes : vb::CheckXml(text, vb::kGpxXml);
  mRefusal = vb::XmlRefusalText(Path, bound, vb::kGpxXml);
  if (!mRefusal.isEmpty()) return false;
  QXmlStreamReader xml(text);
  const QString prefix =
      mFilesLoaded == 0 ? QString() : QStringLiteral("f") + QString::number(mFilesLoaded + 1);
  Walk walk(xml, mEventNumber, prefix);
  GpxContent read;
  if (!walk.Document(read)) return false;
  mEventNumber = walk.EventNumber();
  ++mFilesLoaded;
  *content = std::move(read);
  return true;
}
