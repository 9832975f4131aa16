#pragma once
// The drawing pieces that DrawShape, DrawText and DrawLayer share: the
// map-to-device transform, stored vertices turned into device polygons
// (thinned to half a pixel, clipped when far off the device), symbols
// prepared as pens, brushes and marker figures, text boxes and the anchor
// point of a label. Internal to the map objects.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "platform/mo/LayerDrawing.h"
#include "platform/mo/PenOutline.h"
#include "platform/mo/ScanlineWriter.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/Symbol.h"

namespace mo::draw {

// x' = x * sx + tx, y' = y * sy + ty (sy < 0: map Y grows upwards).
struct Affine {
  double sx = 1, tx = 0, sy = -1, ty = 0;

  static Affine Of(const MapView& v);
  QPointF Map(double x, double y) const { return QPointF(x * sx + tx, y * sy + ty); }
  // Device box of a map box.
  QRectF MapBox(double xmin, double ymin, double xmax, double ymax) const;
};

// What a symbol draws, by the kind of shape it is drawn on.
enum class Kind { Marker, Line, Area };

// A symbol made ready for one device: pen and brush for lines and areas, the
// figure of a marker.
class Style {
 public:
  Style(const Symbol& s, Kind kind, const MapView& v);

  Kind kind() const { return mKind; }
  // Sets pen and brush on the painter (markers: their outline and fill).
  void Apply(QPainter& p) const;
  // Draws the marker centred on the pixel holding `at`; pen and brush must
  // be those of Apply.
  void DrawMarker(QPainter& p, const QPointF& at) const;
  // False when the style draws nothing (a transparent fill without outline).
  bool Visible() const { return mVisible; }
  // The colour of an area too small to fill: its outline, else its fill.
  QColor DotColor() const { return mDotColor; }
  // How far, in device pixels, what the style draws may reach past the box
  // of the vertices it is drawn on (pens with their joins, markers).
  double Reach() const;
  // The outline pen of an area when it is solid, mitred and wider than a
  // pixel (its stroke can then be filled as PenOutline makes it); null
  // otherwise.
  const QPen* MitredPen() const;

 private:
  Kind mKind;
  QPen mPen;
  QBrush mBrush;
  bool mVisible = true;
  QColor mDotColor;
  // markers
  int mMarker = moCircleMarker;
  double mSize = 0;      // pixels
  QPainterPath mGlyph;   // TrueType markers, centred on (0, 0), rotated
  // The marker drawn once, centred on the middle of pixel (mSpriteCentre,
  // mSpriteCentre); null when too large.
  mutable QImage mSprite;
  mutable int mSpriteCentre = 0;
  mutable bool mSpriteMade = false;
  void MakeSprite() const;
  // The marker's figure at `at`, with the painter's pen and brush.
  void DrawFigure(QPainter& p, const QPointF& at) const;
};

// Pixels of a line width or outline of `size`: sizes count screen pixels at
// 96 dpi and scale with the device; 0 is the device's thinnest line.
double LineWidth(int size, const MapView& v);

// Whether GeometryPainter may write areas straight into images: on unless
// the environment variable TARVOKIN_DIRECT_WRITE is 0 when first asked (so
// that a benchmark can measure the painter alone); tests may set it.
bool& DirectWriting();

// Draws stored geometries with the painter's current pen and brush.
class GeometryPainter {
 public:
  GeometryPainter(QPainter& p, const MapView& v);

  // An area's rings, holes left open (alternate fill). Areas smaller than a
  // pixel are kept as dots for FlushDots.
  void Area(const shp::Geometry& g);
  // A line's parts, or a polygon's rings as closed outlines.
  void Outline(const shp::Geometry& g, bool closed);
  // A marker at every vertex.
  void Markers(const shp::Geometry& g, const Style& style);
  // From now on Area fills the outline of `pen` (a Style's MitredPen) itself
  // after each area, the painter's pen being off; null: the painter's pen
  // draws it. False, and nothing changed, where the painter would not
  // fill the pen's area as PenOutline makes it (smoothed, turned, thin).
  bool FillOutlines(const QPen* pen);
  // On: from now on areas in the painter's current pen and brush, and the
  // outlines FillOutlines fills, are written straight into the image
  // wherever ScanlineWriter can and DirectWriting() allows it (the same
  // shapes, sooner; pixels on their edges may differ); off: all through the
  // painter.
  void WriteDirectly(bool on);
  // Draws the dots of the tiny areas in `color` and forgets them.
  void FlushDots(const QColor& color);

  const Affine& affine() const { return mA; }

 private:
  // Device vertices of one run into mPts (their count), consecutive
  // vertices under half a pixel apart merged; an open run keeps its end.
  int Run(const double* xy, int n, bool closed);

  // The outline of the rings just drawn, when FillOutlines is on.
  void Outline(const QPointF* pts, int n);
  void Outline(const QPainterPath& path);
  void FillOutline();
  // One ring of an area, filled by the alternate rule and outlined with the
  // painter's pen.
  void Ring(const QPointF* pts, int n);
  // The rings of an area (sizes[i] points each, one after the other) written
  // as Ring draws them; false, and nothing written, where the writer does
  // not take them.
  bool WriteRings(const QPointF* pts, const int* sizes, int rings);

  QPainter& mP;
  Affine mA;
  QRectF mGuard;
  const QPen* mOutlinePen = nullptr;
  std::optional<PenOutline> mPenArea;
  std::optional<ScanlineWriter> mWriter;  // when writing directly
  std::optional<quint32> mFillPixel;      // the brush's, when solid
  std::optional<quint32> mPenPixel;       // the pen's, when one pixel
  std::optional<quint32> mOutlinePixel;   // the filled outlines'
  bool mRingsDirect = false;              // rings in pen and brush
  std::vector<QPointF> mPts;
  std::vector<QPointF> mClip;
  std::vector<QPointF> mRingPts;  // the rings of an area of several parts
  std::vector<int> mRingSizes;
  std::vector<QPointF> mDots;
};

// A text symbol made ready for one device.
struct TextStyle {
  QFont font;
  QColor color;
  double rotation = 0;  // degrees, anticlockwise
  int hAlign = moAlignCenter;
  int vAlign = moAlignCenter;
  bool ok = false;  // false when the text would be under a pixel high
};
TextStyle PrepareText(const TextSymbol& s, const MapView& v);

// A text laid out at an anchor at (0, 0), before rotation: its box and the
// start of its baseline.
struct TextLayout {
  QRectF box;
  QPointF origin;
};
TextLayout LayoutText(const QFontMetricsF& fm, const QString& text, int hAlign, int vAlign);
// The layout of a text `width` pixels wide.
TextLayout LayoutWidth(const QFontMetricsF& fm, double width, int hAlign, int vAlign);

// A width that a text written in one font is never narrower than, found
// without shaping it: most of the sum of its characters' own advances, for
// texts of Latin letters, digits, signs and CJK characters only (which
// shaping narrows by no more than kerning and ligatures do); 0 for other
// texts. Advances are kept for the characters met.
class NarrowestWidth {
 public:
  explicit NarrowestWidth(const QFontMetricsF& fm) : mFm(fm) {}
  double Of(const QString& text);

 private:
  const QFontMetricsF& mFm;
  std::vector<float> mAdvance;  // by UTF-16 code unit; < 0 not measured yet
};

// The device box of the layout turned by `degrees` about the anchor and
// moved to `anchor`.
QRectF PlacedBox(const TextLayout& l, double degrees, const QPointF& anchor);
// Draws the laid-out text at the anchor with the style's font, colour and
// rotation (pen and font are left set).
void DrawLaidOutText(QPainter& p, const QPointF& anchor, const QString& text, const TextStyle& s,
                     const TextLayout& l);

// The anchor of a label in map units: a point's place, the first point of a
// point set, the middle (by length) of a line's longest part, and for a
// polygon its centroid when that lies inside, else a point inside on the
// horizontal through the centroid. False for a null or empty geometry.
bool AnchorOf(const shp::Geometry& g, double* x, double* y);
// Inside an area by the alternate rule (holes are outside).
bool InsideArea(const shp::Geometry& g, double x, double y);

// A shape as stored vertices: points, point sets, lines and polygons as
// they are, a rectangle as its ring; false for Nothing and ellipses.
bool ToGeometry(const ShapeRef& s, shp::Geometry* out);
void ComputeBox(shp::Geometry& g);

}  // namespace mo::draw
