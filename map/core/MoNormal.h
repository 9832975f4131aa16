#pragma once
// The shared map helper: layers by path and by name, records and fields,
// scratch layers, the start-up coordinate systems, centring and the pointer
// position, drawing over the map, scale and corner texts, the four
// boundaries of a patch, vertex lists, shapes from points and thinning.
// It keeps no state; myMoNormal() is the one shared instance, and windows
// may make their own.
//
// Maps are mo::Map widgets, layers mo::MapLayer, recordsets
// std::shared_ptr<mo::Recordset>; "nothing" is a null pointer, a Nothing
// shape or std::optional as each member says.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"

class QWidget;

namespace ctl {
class PictureBox;
}

using RecordsetPtr = std::shared_ptr<mo::Recordset>;

class MoNormal {
 public:
  // ---- Layers, paths, records and fields (MoNormal.cpp) ----------------
  // BEGIN layers
  //
  // Layer identity: a layer opened from a file carries the file's folder,
  // with its trailing separator, in Tag and the file name without its last
  // extension in Name; the symbol file is Tag + Name + ".xml". Look-ups by
  // name take the first layer, in layer order, whose Name equals the name
  // without regard to case. A null map pointer is "nothing": the member then
  // gives its empty result.

  // Deletes from a feature layer every record whose field IDFieldName holds
  // one of the ids, 20 ids to a search (plain equalities, answered from the
  // layer's field index), through one recordset per search, each ended with
  // StopEditing, under a progress window "正在删除..." stepped once per
  // record deleted. Nothing happens for Nothing, an image layer, records
  // that cannot be written or no ids (then no window opens either). The
  // deletions are written once, at the end; when that write fails the
  // records are put back in the layer, as they still are in its files, the
  // box "删除失败:" with the layer's reason says so and the result is False.
  bool DeleteFeatures(const mo::Layer& MapLayer1, const QStringList& Features,
                      const QString& IDFieldName) const;
  // The searches DeleteFeatures runs, in order: IDFieldName "='" id "'"
  // terms (apostrophes doubled) joined by " or ", 20 ids to a search.
  static QStringList DeleteFeatureSearches(const QStringList& Features,
                                           const QString& IDFieldName);
  // mySysCoordinateSystem() from Model/SysProjection.prj of the program
  // folder: a projected system as read; a geographic one wrapped in a new
  // projected object with no projection; none (missing or unreadable file)
  // a new projected object with nothing set. Unchanged without the Model
  // folder.
  void LoadSysProjection() const;
  // myExportCoordinateSystem() from Model/ExportSiteCoordinateSystem.prj as
  // read, else the very object mySysCoordinateSystem(); myExportSiteDecimal()
  // from the system parameter "ExportSiteDecimal" (default "2", written when
  // missing; a value that is not a whole number counts as 2). Neither is set
  // without the Model folder.
  void LoadExportSiteCoordinateSystem() const;

  // A new layer, on no map and with no Name or Tag, on an empty shapefile at
  // Path of the shape type 21, 22 or 23 with one text field "备注" (length
  // 10). A layer without data when the folder does not exist or the file
  // cannot be made; never nothing. No .prj and no symbol file is written.
  mo::MapLayer CreateNewLayer(const QString& Path, int ShapeTypeConstants1) const;
  // Adds the image at Path as an image layer on top (Name the file name
  // without extension, Tag its folder), without refreshing. False when the
  // image cannot be opened (nothing is added).
  bool AddImage(mo::Map* Map1, const QString& Path) const;

  // Whether two polygons (by area), two lines (by length) or two points (by
  // distance) are the same within MinValue map units; False for Nothing and
  // any other pairing.
  bool CompareShape(const mo::ShapeRef& Shape1, const mo::ShapeRef& Shape2,
                    double MinValue) const;
  // The shape carried from the layer's projected system into that system's
  // geographic base; the shape itself when the layer has no projected system.
  mo::Shape GetGeoCoordSysObject(const mo::MapLayer& myMapLayer, const mo::Shape& Shape) const;
  // The number of records; the recordset is left on its first record. 0 for
  // null or an empty recordset.
  int MoRecordCount(const RecordsetPtr& MoRecordset) const;
  // Features of every visible feature layer within 3 pixels of the position
  // (twips of the map widget).
  int FindCount(mo::Map* myMap, double X, double Y) const;

  // The index of the first layer named LayerName (any case); -1 when none.
  int LayerIndex(mo::Map* myMap, const QString& LayerName) const;
  // The own symbol of the first feature layer named LayName (any case), or,
  // when LayName is empty, of the layer at LayIndex; null when there is no
  // such feature layer. It stays valid while the layer exists, and changes
  // made through it change the layer.
  mo::Symbol* LayerSymbol(mo::Map* myMap, const QString& LayName, int LayIndex) const;
  // The shapefile at Path as a new layer with the default symbol (no symbol
  // file is read); nothing when its folder cannot be connected or it is not
  // a readable shapefile there. A file that is there but damaged is also
  // said in the box "错误信息", with the reason.
  std::optional<mo::MapLayer> PathToLayer(const QString& Path) const;
  // The records of PathToLayer(Path); null when it gives nothing.
  RecordsetPtr PathToRecordset(const QString& Path) const;
  // The records of the feature layer at LayIndex within 3 pixels of the
  // position (twips); null when there is no such layer.
  RecordsetPtr PointToRecordset(mo::Map* myMap, int LayIndex, double X, double Y) const;
  // Deletes the first feature of the layer at LayIndex under the position:
  // 1 deleted (the map is refreshed), 2 none there, 4 the records cannot be
  // written, 0 failed. With Prompt, says so in a box titled "提示".
  int DeleteMap(mo::Map* myMap, int LayIndex, double X, double Y, bool Prompt) const;
  // The names of every field of the recordset's table, in order (FieldType
  // does not filter); empty for null.
  QStringList GetFields(const RecordsetPtr& MoRecordset, int FieldType = 0) const;
  // "点", "线" or "面" by the shape type of the field "shape" (the current
  // record's); "" otherwise. A null MoRecordset is first replaced, in the
  // caller's variable, by PathToRecordset(Path).
  QString GetType(RecordsetPtr& MoRecordset, const QString& Path) const;
  // The Name of every layer, from index 0.
  QStringList LayersName(mo::Map* myMap) const;

  // The image at Path as an image layer with only its Name set; false when
  // it cannot be opened.
  bool OpenImage(mo::Map* myMap, const QString& Path) const;
  // Opens the shapefile at Path as PathToLayer does and adds it on top of the
  // map without refreshing. Its symbol: mySymbol when given, else the one of
  // its symbol file, else the default of its shape type, which is then
  // written to the symbol file (keeping a KML part the file holds; a new
  // file gets both parts). mySymbol receives the symbol applied.
  // False (nothing added) when the shapefile cannot be opened.
  bool OpenShape(mo::Map* myMap, const QString& Path, std::optional<mo::Symbol>& mySymbol) const;
  bool OpenShape(mo::Map* myMap, const QString& Path) const;
  // Writes the layer's symbol file (Tag + Name + ".xml") with a new style
  // record holding mySymbol; false when it cannot be written.
  bool SaveLayerSymbol(const mo::MapLayer& myLayer, const mo::Symbol& mySymbol) const;
  // END layers

  // ---- Centring, pointer position, scale and corner texts, drawing over
  //      the map, labels (MoNormalView.cpp) -------------------------------
  // BEGIN view
  //
  // Drawing members draw only inside the map's draw events (callers use
  // AfterTrackingLayerDraw, so the drawing comes back on every redraw).
  // Screen offsets are twips, turned into map units at drawing time by
  // extent width / control width in twips (height for vertical offsets).
  // Symbols marked in/out: an empty optional receives the default the member
  // makes, so a caller that keeps the variable draws with it next time.

  // Centring and the pointer position.
  //
  // The centre of the bounding box of the points; nothing for an empty set.
  std::optional<mo::Point> CenterPoint(const mo::Points& Points) const;
  // The position text of the status bar. The point is SnapPoint when it is
  // set, else the map point of the control position (X, Y), which is then
  // stored into SnapPoint. By the map's coordinate system:
  //   none / undefined      "X=" x ",Y=" y
  //   projected             "X=" x ",Y=" y ",Lo=" lon ",La=" lat
  //   geographic            "Lo=" x ",La=" y
  // lon and lat are carried into the projected system's own geographic base
  // (through the cached transformer of that pair: nothing is built per
  // call); when that base is undefined or the point cannot be carried the
  // text stops after Y. SimpleInfo: x and y rounded half to even to whole
  // numbers, longitudes and latitudes as whole-second degree texts (exactly 0
  // as an empty text); otherwise plain number texts.
  QString SiteInfo(const mo::Map& Map1, double X, double Y, std::optional<mo::Point>& SnapPoint,
                   bool SimpleInfo) const;
  // The same for the control position alone.
  QString SiteInfo(const mo::Map& Map1, double X, double Y, bool SimpleInfo = true) const;
  // Centres the map on the point at the same scale.
  void CenterShowPoint(mo::Map& myMap, const mo::Point& myPoint) const;
  // Centres the map at the same scale on the map point of the control
  // position (X, Y).
  void CenterShowSite(mo::Map& myMap, double X, double Y) const;
  // Hands the extent's left + width / 2 and top + height / 2 (single
  // precision) to CenterShowSite as a control position, as it always did.
  void CenterShowMap(mo::Map& myMap) const;
  // Brings the records from the current one to the last into view: lines and
  // polygons by the box of their extents scaled by 2 about its centre,
  // points by centring on the middle of their box at the same scale. The
  // extents come from the layer's store, no shape is built. A record without
  // a shape stops it at once (map unchanged, cursor left on that record);
  // otherwise the cursor ends on the first record. Nothing, or a cursor at
  // the end, does nothing.
  void CenterAtRecordset(mo::Map& Map1, const RecordsetPtr& Recordset1) const;
  // The same for shapes (Nothing elements are skipped; the kind of the last
  // element decides, a last Nothing decides for nothing).
  void CenterAtFeatures(mo::Map& Map1, const std::vector<mo::Shape>& Polygons) const;
  // One shape: a line or polygon by its extent scaled by 2, a point by
  // centring on it; other kinds and Nothing change nothing.
  void CenterAtFeature(mo::Map& Map1, const mo::ShapeRef& Object1) const;

  // Scale, compass and corner texts.
  //
  // The scale denominator extent width * 39.37 / (control width in twips /
  // 1440), rounded half to even, with every digit after the first two made
  // 0 (12345 -> 12000, 950 -> 950). 0 for a map of no width or extent, or a
  // scale beyond the 32-bit range.
  double GetScale(const mo::Map& Map1) const;
  // "比例尺 1:" and GetScale, black 9 pt, ending in the bottom-right corner
  // (nothing when GetScale is 0).
  void DrawScale(mo::Map& Map1) const;
  // A north arrow, tip 400 twips left of the right edge and 400 below the
  // top, 300 twips wide and 600 tall: black left half, white right half with
  // a black outline, "N" (11 pt) centred above the tip.
  void DrawCompass(mo::Map& Map1) const;
  // Black 9 pt texts: bold, hanging down and left from the top-right corner;
  // standing up and left from the bottom-right corner; Times New Roman,
  // centred 50 twips above the middle of the bottom edge.
  void DrawTextAtRightTop(mo::Map& Map1, const QString& Text) const;
  void DrawTextAtRightBottom(mo::Map& Map1, const QString& Text) const;
  void DrawTextAtCenterBottom(mo::Map& Map1, const QString& Text) const;
  // A circle marker of `size` points in `color`, outlined in `outlineColor`.
  static mo::Symbol CircleMarker(int size, int color, int outlineColor);
  // The font's size, bold, italic, family, strike-out, underline and weight
  // onto `to`, one by one; its other properties stay.
  static void CopyFontProperties(const QFont& from, QFont* to);

  // Drawing features, selections, flashing and labels.
  //
  // Draws a polygon, line, point set or point. Defaults (in/out):
  // FeatureSymbol a red light-pattern fill outlined blue (polygons), a
  // green solid line (lines), a red circle marker of size 3 outlined green
  // (points and point sets); PointSymbol that marker (polygons and lines);
  // TextSymbol1 black bold 7 pt, left/bottom aligned (when ShowLable, not
  // for a single point). ShowPoint marks the candidate vertices of a polygon
  // or line; ShowLable numbers them (polygons, lines, point sets), see
  // NumberedVertices, with a tolerance of Range twips at the present scale.
  // Other kinds and Nothing draw nothing.
  void DrawFeature(mo::Map& Map1, const mo::ShapeRef& Feature1,
                   std::optional<mo::Symbol>& FeatureSymbol, std::optional<mo::Symbol>& PointSymbol,
                   std::optional<mo::TextSymbol>& TextSymbol1, bool ShowPoint, bool ShowLable,
                   int Range) const;
  // The same with the defaults each time.
  void DrawFeature(mo::Map& Map1, const mo::ShapeRef& Feature1, bool ShowPoint = false,
                   bool ShowLable = false, int Range = 300) const;
  // Draws shapes of one kind with one symbol; the kind is that of the last
  // element holding a shape (polygon, line or point; a point set or another
  // kind draws nothing) and elements of another kind are skipped. Defaults
  // as DrawFeature (the text symbol is not handed back); vertex numbers
  // start at 1 for each shape, with a tolerance of 300 twips.
  void DrawFeatures(mo::Map& Map1, const std::vector<mo::Shape>& Features,
                    std::optional<mo::Symbol>& FeatureSymbol,
                    std::optional<mo::Symbol>& PointSymbol, bool ShowPoint, bool ShowLable) const;
  // The vertex walk behind the vertex markers and numbers. Of the n
  // vertices of a shape (the parts of a line or polygon one after the
  // other, the points of a point set) every VertexStride(n)-th from the
  // first is a candidate: (n - 1) / 100 + 1, so at most 100 take part.
  static int VertexStride(int Count);
  // The candidates that get a number, as indexes from 0 (vertex i is
  // written i + 1): a candidate is left out when a candidate numbered
  // before it lies strictly closer than Tolerance (map units). Empty for
  // other kinds.
  static std::vector<int> NumberedVertices(const mo::ShapeRef& Feature1, double Tolerance);
  // Flashes, flashCount times, the first feature of the layer at LayerIndex
  // within 3 pixels of the control position (X, Y). Silent when there is
  // none or the index is bad.
  void FlashMap(mo::Map& myMap, int LayerIndex, double X, double Y, int flashCount) const;
  // Draws the records of the layer at LayerIndex that match the expression
  // with mySymbol (in/out: a new default symbol). A bad index does nothing;
  // no match draws nothing; a search that fails (a bad expression, an image
  // layer) says why in an error box "错误信息".
  void DrawSelect(mo::Map& myMap, int LayerIndex, const QString& Expression,
                  std::optional<mo::Symbol>& mySymbol) const;
  // Labels a feature layer with the values of myField by a new label
  // renderer: colour, rotation (degrees), the font's size, bold, italic,
  // family, strike-out, underline and weight, a height in map units when
  // LableHeight > 0, and AllowDuplicates. An empty field gives an empty
  // label renderer. Nothing and image layers are left alone.
  void DrawLayerLabel(const mo::Layer& myLayer, const QString& myField, const QFont& myFont,
                      int FontColor, int FontRotation, bool AllowDuplicates,
                      int LableHeight) const;
  // The same with a label placer that takes the font itself; the height is
  // set whenever LableHeight is not -1; an empty field removes the layer's
  // renderer.
  void DrawLayerLabel2(const mo::Layer& MapLayer1, const QString& Field1, const QFont& Font1,
                       int FontColor, int FontRotation, bool AllowDuplicates,
                       int LableHeight) const;
  // Removes the renderer of a feature layer, so it draws with its own symbol
  // again; image layers and Nothing are left alone.
  void ClearLayerLabel(const mo::Layer& myLayer) const;
  // Draws a preview of the symbol into the picture box through a new
  // MoDrawSymbol (see there); height and width in twips, -1 for automatic,
  // the sizes used handed back.
  void OnPictureBoxDrawSymbol(ctl::PictureBox* PictureBox, const mo::Symbol* Symbol,
                              qint32& Height, qint32& Width) const;
  // END view

  // ---- Four boundaries, vertex lists, shapes from points, thinning
  //      (MoNormalVertices.cpp) -------------------------------------------
  // BEGIN vertices
  //
  // Coordinate-system arguments: a Nothing system takes the default named
  // at each member (the caller's variable is not changed). Projected export
  // numbers follow myExportSiteDecimal(): -1 general number text, 0 whole
  // numbers, n exactly n decimals; X gets a "0" before it.

  // One coordinate of an exported vertex: with a projected export system the
  // export number form, an easting (X) with "0" before it; with a geographic
  // one the degree text with the export decimals ("" for exactly 0).
  static QString ExportCoordinateText(double value, bool projected, bool easting);

  // Four-boundary text (四至) of a line or polygon from its easternmost,
  // southernmost, westernmost and northernmost vertex (the first one visited
  // wins a tie), each carried from CoordinateSystem (Nothing:
  // mySysCoordinateSystem()) into the target. "" for Nothing, a point or any
  // other kind, a shape without vertices, a failed transformation, and for
  // SiZhi2 when there is no export system.
  //
  // The form of the GPX patches, into ExportCoordinateSystem (Nothing: WGS
  // 84): geographic "东至:" lat "," lon as whole-second degree texts, lines
  // joined by LF; projected "东至:0" X "," Y rounded half to even to whole
  // numbers, lines joined by CR LF LF.
  QString SiZhi(const mo::ShapeRef& Object1, const mo::CoordSys& CoordinateSystem = {},
                const mo::CoordSys& ExportCoordinateSystem = {}) const;
  // The usual form, into myExportCoordinateSystem(): lines joined by CR LF;
  // projected "东至:0" X "," Y in the export number form, geographic
  // "东至:" lon "," lat as degree texts with the export decimals.
  QString SiZhi2(const mo::ShapeRef& Object1, const mo::CoordSys& CoordinateSystem = {}) const;
  // SiZhi (always into WGS 84) and SiZhi2 with every "'" doubled, ready to
  // stand between apostrophes in SQL.
  QString SiZhi_SQL(const mo::ShapeRef& Object1, const mo::CoordSys& CoordinateSystem = {}) const;
  QString SiZhi_SQL2(const mo::ShapeRef& Object1, const mo::CoordSys& CoordinateSystem = {}) const;

  // Vertex lists: one line per vertex in the coordinate-file form (X "," Y),
  // "Part,Part" between two parts of a line or polygon, one line per point of
  // a point set, one line for a point. Empty for Nothing, other kinds and a
  // failed transformation. Numbers are general number text except in
  // FeaturePointsExport.
  //
  // The shape's own coordinates.
  QStringList FeaturePoints(const mo::ShapeRef& Feature1) const;
  // Carried from CoordinateSystem1 into CoordinateSystem2 (unchanged when
  // either is Nothing).
  QStringList FeaturePoints2(const mo::ShapeRef& Feature1, const mo::CoordSys& CoordinateSystem1,
                             const mo::CoordSys& CoordinateSystem2) const;
  // Carried from CoordinateSystem1 (Nothing: mySysCoordinateSystem()) into
  // WGS 84: longitude, latitude in decimal degrees.
  QStringList FeaturePoints3(const mo::ShapeRef& Feature1,
                             const mo::CoordSys& CoordinateSystem1 = {}) const;
  // Carried from CoordinateSystem1 (Nothing: mySysCoordinateSystem()) into
  // myExportCoordinateSystem() and written in the export form: projected
  // numbers as above, geographic ones as degree texts with the export
  // decimals. Empty when there is no export system.
  QStringList FeaturePointsExport(const mo::ShapeRef& Feature1,
                                  const mo::CoordSys& CoordinateSystem1 = {}) const;
  // As FeaturePointsExport in general number text (unconverted when there is
  // no export system).
  QStringList FeaturePointsExport2(const mo::ShapeRef& Feature1,
                                   const mo::CoordSys& CoordinateSystem1 = {}) const;

  // The corners of Rectangle1 scaled by ScaleFactor about its centre:
  // (right, top), (left, top), (left, bottom), (right, bottom). Nothing for
  // an empty rectangle.
  std::optional<mo::Points> RectangleToPoints(const mo::Rectangle& Rectangle1,
                                              double ScaleFactor) const;
  // A polygon from the coordinate file at Path: numeric lines are vertices,
  // a line whose first two fields are exactly "Part" ends a part, parts of
  // fewer than three vertices are dropped. Nothing when no part remains or
  // the file is missing.
  mo::Shape GPSFileToPolygon(const QString& Path) const;
  // A point (21), line (22) or polygon (23) from coordinate lines: those of
  // the file at PointsPath when it exists, else Points (a QVariantList or
  // QStringList, each element taken as text; anything else is no lines).
  // A point takes the first numeric line; a line or polygon gathers parts as
  // GPSFileToPolygon does, dropping parts of fewer than 2 (line) or 3
  // (polygon) vertices. Nothing when nothing remains or for another type.
  mo::Shape CreateShap(int CreateShapeType, const QString& PointsPath,
                       const QVariant& Points = QVariant()) const;

  // Thinning for display, by the rule of NumberedVertices with a tolerance
  // of Range twips at Map1's scale: of the vertices (across parts, counted
  // from 0) every VertexStride(count)-th is a candidate, dropped when a
  // vertex already chosen lies strictly closer than the tolerance. The chosen vertices as "n:" lon "," lat (n from
  // 1, whole-second degree texts, each carried from CoordinateSystem1 into
  // WGS 84; unconverted when it is Nothing). A point gives one line; other
  // kinds and Nothing none. The shape is not changed.
  QStringList ThinningFeature(const mo::Map& Map1, const mo::ShapeRef& Feature1,
                              const mo::CoordSys& CoordinateSystem1, int Range) const;
  // How many vertices the same rule chooses (CoordinateSystem1 unused).
  int ThinningFeatureCount(const mo::Map& Map1, const mo::ShapeRef& Feature1,
                           const mo::CoordSys& CoordinateSystem1, int Range) const;
  // END vertices

  // ---- The central database link (delegates to the parameter stores) ----
  void SetWebDBLink();

 private:
  // BEGIN private
  // Path and line helpers (MoNormal.cpp).
  // The file name of a path without its last extension.
  static QString PathToName(const QString& path);
  // The path up to and including its last separator; "" when it has none.
  static QString PathToFolder(const QString& path);
  // The lines of the GBK text file; empty when it is missing.
  static QStringList ReadLines(const QString& path);
  // The lines as a GBK text file, replacing it; true for no lines (nothing
  // written); false when it cannot be written.
  static bool WriteLines(const QString& path, const QStringList& lines);
  // The index-th item (from 1) of text split at every delimiter; "" out of range.
  static QString SplitItem(const QString& text, int index, const QString& delimiter);
  // Each value as text; a value that has no text form gives "".
  static QStringList ToStringArray(const QVariantList& values);
  friend struct MoNormalPrivateAccess;  // the tests of these helpers
  // END private
};

MoNormal& myMoNormal();
