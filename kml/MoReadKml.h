#pragma once
// The points of one placemark of a KML or KMZ file: the outer ring of its
// polygon, else the vertices of its line, else its point (in a
// MultiGeometry, its first such member). The placemark is the first one of
// the file's first Document, also inside folders (and nested documents), as
// GDAL, gpsbabel and our own export write them; in a KMZ the first such
// placemark of doc.kml, else of its other KML files in archive order.
//
// The file is read as a stream and checked whole: a file that is not
// well-formed (cut short, say), carries a DTD (entities, external or
// internal, are never expanded), nests elements deeper than kMaxDepth or is
// larger than kMaxBytes (a KMZ: its KML unpacked, counted while unpacking)
// gives no points and the reason; so does one beyond the other bounds of a
// KML document (vb::kKmlXml: attributes, elements). The tuples are read as
// the globe reads them (earth::ReadKmlTuples); one passed over is counted,
// never taken as 0.
//
// Points are texts "X,Y" with the number text of each value. The object
// keeps no state between calls.

#include <QString>
#include <QStringList>

#include "coords/CoordinateFile.h"
#include "platform/earth/KmlLimits.h"

class MoReadKml {
 public:
  // The limits of the globe's reader (the same files go to both).
  static constexpr qint64 kMaxBytes = earth::kMaxKmlBytes;
  static constexpr int kMaxDepth = earth::kMaxKmlDepth;
  static constexpr int kMaxGpsLines = CoordinateFile::kMaxLines;

  // What a reading found besides its points.
  struct Report {
    QString error;    // why the file gave no points; "" when it was read
    int skipped = 0;  // tuples that were not coordinates
    bool cut = false;  // the placemark holds more than kMaxGpsLines points
  };

  // The points as a coordinate file (CR LF lines in the ANSI code page); at
  // most kMaxGpsLines points (more leave the file empty and count as a
  // failure). With Prompt "转换成功！" or "转换失败！".
  //
  // The readings take at most kMaxGpsLines points of a placemark: the
  // reading of its tuples stops there (Report::cut), the rest of the file is
  // still checked whole.
  void KmlToGps(const QString& KmlPath, const QString& GpsPath, bool Prompt) const;
  // Longitude and latitude as read.
  QStringList GetKmlPoints2(const QString& KmlPath, Report* report = nullptr) const;
  // In the system coordinate system as it is at the call; a point that does
  // not transform is skipped and counted.
  QStringList GetKmlPoints(const QString& KmlPath, Report* report = nullptr) const;

  // "Tuples passed over" as the readers tell it.
  static QString SkippedText(const QString& path, int skipped);

  // Piece `Index` (from 1) of myStr split at MidStr; "" outside the pieces
  // and for an empty myStr.
  QString SelectStr(const QString& myStr, int Index, const QString& MidStr) const;
  // Occurrences of FindStr, each found after the first character of the
  // previous one.
  int findStrCount(const QString& myStr, const QString& FindStr) const;
  // Str without the occurrences of dStr, in one left-to-right pass (an
  // occurrence formed across a cut stays); stored into Str and returned.
  QString DeleteStr(QString& Str, const QString& dStr) const;
};
