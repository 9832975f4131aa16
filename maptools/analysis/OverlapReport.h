#pragma once
// The overlap and change reports of the overlap analysis window, typed into
// a new Word document that is handed to the user: for every feature of the
// chosen layer that touches or overlaps the analysed polygon, a numbered
// header, a picture of the polygon and the feature drawn on the window's
// picture map, the ticked attributes, the measures and, when asked, the
// vertices of the overlap part (overlap report) or of what remains of the
// feature once the polygon is cut out of it (change report).
//
// Map units are taken as metres; areas are written in mu (3 / 2000 of a
// square metre), unrounded in the general number text.

#include <QString>
#include <QStringList>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Shape.h"

class VBWord;
class frmAnalysisOverLap;
namespace mo {
class MapLayer;
class Recordset;
}  // namespace mo

class OverlapReport {
 public:
  enum Kind { Overlap, Change };

  explicit OverlapReport(frmAnalysisOverLap& window) : mWindow(window) {}

  // Writes the report and hands the document to the user; the saved path,
  // "" when nothing was written (no polygon, layer or ticked field, or the
  // document could not be made or saved).
  QString Write(Kind kind);

  // The two values of a vertex line: the overlap lists write latitude then
  // longitude as degree text (plain Y then X without a system); the change
  // lists longitude then latitude in decimal degrees (plain X then Y).
  static QString OverlapVertex(const mo::Point& p, const mo::CoordSys& cs);
  static QString ChangeVertex(const mo::Point& p, const mo::CoordSys& cs);
  // "(坐标系统:" note: the datum of the layer's geographic system.
  static QString CoordinateNote(const mo::CoordSys& cs);

 private:
  QString OverlapBlock(mo::Recordset& records, const mo::MapLayer& layer, VBWord& word);
  QString ChangeBlock(mo::Recordset& records, const mo::MapLayer& layer, VBWord& word);
  QString FieldLines(mo::Recordset& records) const;
  // Draws the polygon and the feature on the picture map and pastes it.
  void Picture(const mo::Shape& feature, const mo::MapLayer& layer, VBWord& word);

  frmAnalysisOverLap& mWindow;
  QStringList mFields;
  bool mCoordinates = false;
};
