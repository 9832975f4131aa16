#pragma once
// Reads the waypoints, routes and track segments of GPX files, as the GPX
// windows list them and put them on their map's tracking layer. Points are
// carried from WGS 84 into the system coordinate system.
//
// Each reader keeps the event counter of its window (EventNumber, 0 at
// first): in document order a waypoint draws one number, a route draws its
// own number and then one per point, a track segment likewise; a track as a
// whole draws none. Element and attribute names are compared after
// lower-casing, prefix included; the root must be `gpx` exactly.
//
// Keys of routes and tracks are "rte" & l (l the element's position among
// the child nodes of `gpx`) and of segments "rte" & l & "trkseg" & m; the
// second and later files a reader loads put "f" & n before them (n the
// file's number) so that the keys of one window stay distinct. A point whose
// `lat` or `lon` is missing or not a number is skipped and counted.

#include <QList>
#include <QString>

struct GpxPoint {
  QString Name;  // "未知" when the element has no `name`
  double X = 0;  // in the system coordinate system
  double Y = 0;
  int Event = 0;  // the number of the point's event
  // "X,Y,key", the tag of the point's tree node.
  QString Tag() const;
};

// A route, or a track segment.
struct GpxPath {
  QString Key;
  QString Name;
  int Event = 0;
  QList<GpxPoint> Points;
};

struct GpxTrack {
  QString Key;
  QString Name;
  QList<GpxPath> Segments;
};

struct GpxContent {
  QList<GpxPoint> Waypoints;
  QList<GpxPath> Routes;
  QList<GpxTrack> Tracks;
  int SkippedPoints = 0;  // points without a numeric lat and lon
};

class GpxReader {
 public:
  // Reads Path into *content (replacing what it held), in one pass over the
  // file; the window that shows the content opens the progress window. False,
  // with nothing changed and no number drawn, when the file is missing,
  // larger than 1 GiB, is not well-formed XML, has a document type
  // declaration (no entity is expanded or fetched), nests more than 64
  // elements deep or its root is not `gpx`. A file beyond the bounds of a
  // GPX document (vb::kGpxXml: size, nesting, attributes, elements) is not
  // parsed at all, and Refusal() tells why.
  bool LoadGpxFile(const QString& Path, GpxContent* content);
  // Why the last LoadGpxFile refused its file for the bounds, naming it;
  // "" when it did not.
  QString Refusal() const { return mRefusal; }

  // The next event number: the counter plus one.
  int NextEventNumber() { return ++mEventNumber; }
  int EventNumber() const { return mEventNumber; }

 private:
  int mEventNumber = 0;
  int mFilesLoaded = 0;
  QString mRefusal;
};
