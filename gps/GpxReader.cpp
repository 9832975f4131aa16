#include "gps/GpxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "foundation/VBProgressBar.h"

namespace {

QString Number(double v) { return QString::number(v, 'g', 15); }

bool Is(const QXmlStreamReader& xml, const char* name) {
  return xml.qualifiedName().toString().toLower() == QLatin1String(name);
}

// The value of the first attribute whose lower-cased name is name.
QString FindAttributeValue(const QXmlStreamAttributes& attributes, const char* name) {
  for (const QXmlStreamAttribute& a : attributes)
    if (a.qualifiedName().toString().toLower() == QLatin1String(name)) return a.value().toString();
  return QString();
}

double Coordinate(const QString& text, bool* ok) {
  const double v = text.toDouble(ok);
  if (*ok && !std::isfinite(v)) *ok = false;
  return v;
}

// Walks one file, drawing event numbers from a private copy of the counter so
// that a file that fails half-way changes nothing.
class Walk {
 public:
  Walk(QXmlStreamReader& xml, int eventNumber, const QString& keyPrefix)
      : mXml(xml), mEvent(eventNumber), mPrefix(keyPrefix) {
    mToWgs = myMoProjection().New_GeoCoordSys_WGS84();
  }

  int EventNumber() const { return mEvent; }

  // Told before (done false) and after (done true) each waypoint (kind 0),
  // route (1) and track (2).
  std::function<void(int kind, bool done)> OnItem = [](int, bool) {};

  // Reads the children of `gpx` (the reader stands on its start).
  void Root(GpxContent& out) {
    int l = -1;
    ChildNodes([&](bool element) {
      ++l;
      if (!element) return;
      if (Is(mXml, "wpt")) {
        OnItem(0, false);
        GpxPoint p;
        if (ReadPoint(p, out)) out.Waypoints.append(p);
        OnItem(0, true);
      } else if (Is(mXml, "rte")) {
        OnItem(1, false);
        GpxPath route;
        route.Key = mPrefix + QStringLiteral("rte") + QString::number(l);
        route.Event = ++mEvent;
        ReadPath(route, "rtept", out);
        out.Routes.append(route);
        OnItem(1, true);
      } else if (Is(mXml, "trk")) {
        OnItem(2, false);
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
        OnItem(2, true);
      } else {
        mXml.skipCurrentElement();
      }
    });
  }

 private:
  // Calls f for each child node of the current element: f(true) on the
  // start of a child element (f must read or skip it), f(false) for other
  // nodes. Whitespace-only text is no node; a run of text is one node.
  template <class F>
  void ChildNodes(F f) {
    bool inText = false;
    while (!mXml.atEnd()) {
      const QXmlStreamReader::TokenType t = mXml.readNext();
      if (t == QXmlStreamReader::EndElement) return;
      if (t == QXmlStreamReader::StartElement) {
        inText = false;
        f(true);
      } else if (t == QXmlStreamReader::Characters) {
        if (mXml.isWhitespace() && !mXml.isCDATA()) continue;
        if (!inText || mXml.isCDATA()) f(false);
        inText = !mXml.isCDATA();
      } else if (t == QXmlStreamReader::Comment || t == QXmlStreamReader::ProcessingInstruction) {
        inText = false;
        f(false);
      }
    }
  }

  // On a child element: takes the text of the first `name`, skips the rest.
  void NameOrSkip(QString& name) {
    if (name.isNull() && Is(mXml, "name")) {
      name = mXml.readElementText(QXmlStreamReader::IncludeChildElements);
      if (name.isNull()) name = QLatin1String("");
    } else {
      mXml.skipCurrentElement();
    }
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
    const QXmlStreamAttributes attributes = mXml.attributes();
    bool okLon = false, okLat = false;
    const double lon = Coordinate(FindAttributeValue(attributes, "lon"), &okLon);
    const double lat = Coordinate(FindAttributeValue(attributes, "lat"), &okLat);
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
  QString mPrefix;
  mo::CoordSys mToWgs;
};

}  // namespace

QString GpxPoint::Tag() const {
  return Number(X) + QLatin1Char(',') + Number(Y) + QLatin1Char(',') + QString::number(Event);
}

// Limits of a file that is read: its size, and the nesting of its elements
// (a GPX file nests four deep, with extensions a few more).
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
constexpr int kMaxDepth = 64;

// The waypoints, routes and tracks directly under the root `gpx`; false when
// the text is not well-formed XML, declares a document type, nests deeper
// than kMaxDepth or its root is not `gpx`.
static bool CountItems(const QByteArray& text, int counts[3]) {
  QXmlStreamReader xml(text);
  int depth = 0;
  bool rooted = false;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType t = xml.readNext();
    // No document type: no entity of it is expanded, none fetched.
    if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) return false;
    if (t == QXmlStreamReader::EndElement) --depth;
    if (t != QXmlStreamReader::StartElement) continue;
    if (++depth > kMaxDepth) return false;
    if (depth == 1) {
      if (rooted || xml.qualifiedName() != QLatin1String("gpx")) return false;
      rooted = true;
    } else if (depth == 2) {
      const QString name = xml.qualifiedName().toString().toLower();
      if (name == QLatin1String("wpt")) ++counts[0];
      if (name == QLatin1String("rte")) ++counts[1];
      if (name == QLatin1String("trk")) ++counts[2];
    }
  }
  return rooted && !xml.hasError();
}

bool GpxReader::LoadGpxFile(const QString& Path, GpxContent* content) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return false;
  const QByteArray text = file.readAll();
  int counts[3] = {0, 0, 0};
  if (!CountItems(text, counts)) return false;

  // Three stages: waypoints, routes, tracks; route steps let no events run.
  VBProgressBar progress;
  progress.SetProgressBar(3, true, 100, QStringLiteral("进度条"));
  const QString captions[3] = {QStringLiteral("正在导入航点..."), QStringLiteral("正在导入航线..."),
                               QStringLiteral("正在导入航迹...")};
  int started = 0;
  const auto startUpTo = [&](int stage) {
    for (; started <= stage; ++started) progress.SetProgressBarChild(counts[started], captions[started]);
  };

  QXmlStreamReader xml(text);
  const QString prefix =
      mFilesLoaded == 0 ? QString() : QStringLiteral("f") + QString::number(mFilesLoaded + 1);
  Walk walk(xml, mEventNumber, prefix);
  walk.OnItem = [&](int kind, bool done) {
    if (!done)
      startUpTo(kind);
    else
      progress.AddProgressBar(kind != 1);
  };
  GpxContent read;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement) walk.Root(read);
  }
  startUpTo(2);
  progress.CloseProgressBar();
  mEventNumber = walk.EventNumber();
  ++mFilesLoaded;
  *content = read;
  return true;
}
