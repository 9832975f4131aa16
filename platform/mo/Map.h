#pragma once
// The map widget: a list of layers drawn into a cached image, the tracking
// layer and everything drawn in the draw events over it, mouse and key
// events, interactive tracking, export and printing.
//
// Positions and distances of the widget are in twips (1/1440 inch at the
// screen's twips per pixel, vb::Screen), measured from its top-left corner,
// as mouse events give them. The scale denominator is
// Extent().Width() * 39.37 / (width in twips / 1440).
//
// Drawing order: the layers from the last index to index 0 (on top), each
// between BeforeLayerDraw and AfterLayerDraw; then BeforeTrackingLayerDraw,
// the tracking layer's events, AfterTrackingLayerDraw. A full redraw
// (Refresh, a change of extent, a resize) raises the layer events for every
// layer and then the tracking-layer events; refreshing the tracking layer
// raises only the tracking-layer events and draws over the cached layers.
// While Pan drags the map, the cached layers move with the mouse and only the
// tracking-layer events run, at the extent the pan will give, so that what
// they draw in place on the window stays there, on top.
// Exports and printing draw the same way into their own device and raise
// the same events. DrawShape and DrawText draw only inside those events.
//
// Listeners connected to one signal are called in the order they connected.

#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <memory>
#include <variant>
#include <vector>

#include "platform/mo/CoordSys.h"
#include "platform/mo/ImageLayer.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Rectangle.h"
#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/TrackingLayer.h"
#include "platform/mo/WindowDC.h"

class QPrinter;

namespace mo {

class Recordset;

// An entry of a map's layer list: a feature layer (LayerType 0) or an image
// layer (1). It shares the layer it was made from.
class Layer {
 public:
  Layer() = default;  // Nothing
  Layer(const MapLayer& l) : mLayer(l) {}
  Layer(const ImageLayer& l) : mLayer(l) {}
  bool IsNothing() const { return mLayer.index() == 0; }
  int LayerType() const;  // 0 feature, 1 image, -1 Nothing
  MapLayer* AsMapLayer() { return std::get_if<MapLayer>(&mLayer); }
  const MapLayer* AsMapLayer() const { return std::get_if<MapLayer>(&mLayer); }
  ImageLayer* AsImageLayer() { return std::get_if<ImageLayer>(&mLayer); }
  const ImageLayer* AsImageLayer() const { return std::get_if<ImageLayer>(&mLayer); }
  QString Name() const;
  QString Tag() const;
  bool Visible() const;
  void SetVisible(bool on);
  Rectangle Extent() const;
  CoordSys CoordinateSystem() const;
  bool operator==(const Layer& o) const;

 private:
  std::variant<std::monostate, MapLayer, ImageLayer> mLayer;
};

class Map;

// The layer list; index 0 is the top layer, drawn last. Changes mark the
// map for a full redraw.
class Layers {
 public:
  int Count() const;
  // Nothing out of range / for an unknown name (names without regard to case).
  Layer Item(int index) const;
  Layer Item(const QString& name) const;
  int IndexOf(const QString& name) const;  // -1 when none
  // Puts the layer on top (index 0). False, and nothing added, for a feature
  // layer without readable records or an image layer that is not Valid.
  bool Add(const Layer& layer);
  void Remove(int index);
  void Clear();
  // Moves the layer at `from` to index `to` (the others close up).
  void MoveTo(int from, int to);

 private:
  friend class Map;
  explicit Layers(Map* map) : mMap(map) {}
  Map* mMap;
  std::vector<Layer> mItems;
};

// Mouse pointer codes the system uses.
enum MousePointerConstants : int {
  moDefault = 0,
  moArrow = 1,
  moCross = 2,
  moHourglass = 11,
  moZoomIn = 51,
  moZoomOut = 52,
  moPan = 53,
  moIdentify = 55,
  moPencil = 58,
};

// Export types of ExportMap.
enum ExportTypeConstants : int {
  moExportEMF = 0,  // written as SVG (no enhanced metafiles on this platform)
  moExportBMP = 1,
  moExportJPEG = 2,
  moExportPNG = 3,
  moExportPDF = 4,
};

class Map : public QWidget {
  Q_OBJECT
 public:
  explicit Map(QWidget* parent = nullptr);
  ~Map() override;

  mo::Layers& Layers();
  mo::TrackingLayer& TrackingLayer();

  // The area shown. Setting it keeps its centre and widens it to the
  // widget's shape, then redraws. Empty until the first layer is added,
  // which sets it to the full extent.
  Rectangle Extent() const;
  void SetExtent(const Rectangle& r);
  // The union of the visible and invisible layers' extents (in the map's
  // system), or what was set; empty without layers.
  Rectangle FullExtent() const;
  void SetFullExtent(const Rectangle& r);
  // Layers with another system are drawn carried into this one. Nothing:
  // drawn as stored.
  CoordSys CoordinateSystem() const;
  void SetCoordinateSystem(const CoordSys& cs);
  int BackColor() const;  // 0x00BBGGRR
  void SetBackColor(int bgr);
  int MousePointer() const;
  void SetMousePointer(int code);
  // Width and height of the widget in twips.
  double WidthTwips() const;
  double HeightTwips() const;

  // Redraws everything now (layers, then tracking layer).
  void Refresh();
  void CenterAt(double x, double y);
  // Interactive: while the mouse button is down, dragging moves the map;
  // returns on release. Called from a MouseDown handler.
  void Pan();

  Point ToMapPoint(double xTwips, double yTwips) const;
  void FromMapPoint(const Point& p, double* xTwips, double* yTwips) const;
  double ToMapDistance(double twips) const;
  double FromMapDistance(double mapDistance) const;

  // Inside the draw events (and while exporting or printing): draws onto the
  // picture being drawn, in map coordinates. Outside them: nothing.
  void DrawShape(const ShapeRef& shape, const Symbol& symbol);
  void DrawShape(Recordset& records, const Symbol& symbol);
  void DrawText(const QString& text, const ShapeRef& anchor, const TextSymbol& symbol);
  // Shows the shape highlighted and hidden again `times` times, briefly.
  void FlashShape(const ShapeRef& shape, int times);

  // Interactive tracking from a MouseDown handler: a rubber band follows the
  // mouse; the result is in map coordinates when the gesture ends (button
  // released for a rectangle or circle; double click for a line or
  // polygon); Nothing / empty when cancelled with Escape.
  Rectangle TrackRectangle();
  Shape TrackLine();
  Shape TrackPolygon();
  Shape TrackCircle();  // an Ellipse

  // Output of the current extent with all layers and draw events, never
  // changing the map. ExportMap: `scale` multiplies the widget's pixel size
  // and its resolution, so the picture keeps the widget's size on paper, in
  // finer detail; `flags` is accepted and unused. False when the file cannot
  // be written.
  bool ExportMap(int exportType, const QString& path, double scale, int flags = 0);
  // The same at the ratio scale 1:`ratio`: `scale` multiplies the pixel
  // size, and the picture is drawn at and declares the resolution at which
  // the ground shown measures itself over `ratio` on paper (a map unit taken
  // as a metre of 39.37 inches, as PrintScale counts); symbols keep their
  // size on paper. False also when the map shows nothing.
  bool ExportMapAtRatio(int exportType, const QString& path, double scale, double ratio);
  // ExportMap into an open device, e.g. a buffer for a picture that is used
  // at once and never kept as a file. False when the device cannot be written.
  bool ExportMapTo(int exportType, QIODevice* device, double scale);
  // Into the device rectangle of a painter (printing, previews).
  void OutputMap(QPainter& painter, const QRectF& deviceRect);
  void CopyMap(double scale);
  // Prints one page on `printer` (the current printer when null); landscape
  // when asked.
  bool PrintMap(const QString& docName, const QString& outputFile, bool landscape,
                QPrinter* printer = nullptr);

  // Inside a draw event of a drawing on a printer, or of a picture of
  // ExportMapAtRatio: the scale denominator of the map on the paper (inches of
  // ground per inch of paper); 0 otherwise.
  double PrintScale() const;

  // The cached picture of the layers (for tests and the scale bar preview).
  QImage LayersImage() const;
  // The picture of the last paint: the layers, the tracking layer and what
  // the draw events drew (no rubber band, flash or transient figures); null
  // before the first paint. For windows that show the map's own pixels: read
  // it after the paint, never by painting the map again from a draw event.
  QImage LastFrame() const;

  // Transient figures on the window, as a WindowDC draws them: a figure
  // equal to one shown removes that one, any other is added. Painted over
  // everything else; a redraw of the layers and TrackingLayer().Refresh(true)
  // wipe them all.
  void DrawXorFigure(const XorFigure& figure);
  // The figures shown now, in the order drawn.
  const std::vector<XorFigure>& XorFigures() const;

 Q_SIGNALS:
  // Button 1 left, 2 right, 4 middle; shift bits 1 Shift, 2 Ctrl, 4 Alt;
  // x, y in twips.
  void MouseDown(int button, int shift, double x, double y);
  void MouseUp(int button, int shift, double x, double y);
  void MouseMove(int button, int shift, double x, double y);
  void DblClick();
  // VB key codes (46 Delete, 13 Enter, 27 Escape ...); a listener may set
  // keyCode to 0 to swallow the key.
  void KeyDown(int& keyCode, int shift);
  void BeforeLayerDraw(int index, QPainter* hDC);
  void AfterLayerDraw(int index, bool canceled, QPainter* hDC);
  void BeforeTrackingLayerDraw(QPainter* hDC);
  void AfterTrackingLayerDraw(QPainter* hDC);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  friend class mo::Layers;
  void LayersChanged();
  // The picture of both exports: at `dpi`, or with `ratio` > 0 at the
  // resolution that gives the ground shown that ratio on paper.
  bool ExportPicture(int exportType, const QString& path, double scale, double dpi, double ratio);
  bool WritePicture(int exportType, QIODevice* device, double scale, double dpi, double ratio);

  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace mo
