/*
 * Draws stored map shapes and texts with a QPainter. A symbol is first resolved into a pen, a
 * brush and, for markers, a figure in device pixels; the geometry painter then maps vertices to
 * the device, thins them, clips what lies far outside and hands the rest to the painter or to a
 * direct scanline writer. The direct writer takes its pixels from the pen and brush the painter
 * holds when it is switched on, so a style has to be applied before that. Areas too small to draw
 * collect as dots until they are flushed. Separate functions lay out text, find label anchors and
 * turn shape objects into stored vertices.
 */
#include "platform/mo/SymbolPainter.h"

#include <QPaintEngine>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/mo/Shape.h"
#include "platform/vb/Ansi.h"

namespace mo::draw {

namespace {

// How far past the device vertices may lie before a run is clipped: the
// rasteriser copes with large coordinates, but not with any.
constexpr double kGuard = 8192;

Qt::PenStyle LineStyleOf(int style) {
  switch (style) {
    case moDashLine:
      return Qt::DashLine;
    case moDotLine:
      return Qt::DotLine;
    case moDashDotLine:
      return Qt::DashDotLine;
    case moDashDotDotLine:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

Qt::BrushStyle FillStyleOf(int style) {
  switch (style) {
    case moTransparentFill:
      return Qt::NoBrush;
    case moHorizontalFill:
      return Qt::HorPattern;
    case moVerticalFill:
      return Qt::VerPattern;
    case moUpwardDiagonalFill:
      return Qt::BDiagPattern;  // "/"
    case moDownwardDiagonalFill:
      return Qt::FDiagPattern;  // "\"
    case moCrossFill:
      return Qt::CrossPattern;
    case moDiagonalCrossFill:
      return Qt::DiagCrossPattern;
    case moLightGrayFill:
      return Qt::Dense5Pattern;
    case moGrayFill:
      return Qt::Dense4Pattern;
    case moDarkGrayFill:
      return Qt::Dense2Pattern;
    default:
      return Qt::SolidPattern;
  }
}

QPen LinePen(const QColor& color, double width, Qt::PenStyle style) {
  QPen pen(color, width, style);
  if (style != Qt::SolidLine) {
    // Qt's default square cap would lengthen each dash into the gap after it, so patterned lines
    // end flat.
    pen.setCapStyle(Qt::FlatCap);
  } else if (width > 1.5) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  return pen;
}

// The character of a TrueType marker: the code page's character of the
// code; symbol fonts keep their glyphs at U+F000 + code.
QString MarkerText(int code, const QFont& font) {
  // The 0xF000 glyph is used only where the font lacks the ordinary character: code 65 becomes
  // U+F041 in such a font. If neither is found and the conversion gave nothing, the code itself
  // serves as the character.
  QString s = vb::ansi::Chr(code);
  if (code >= 32 && code <= 255) {
    QFontMetricsF fm(font);
    const QChar symbolGlyph(char16_t(0xF000 + code));
    if ((s.isEmpty() || !fm.inFont(s.at(0))) && fm.inFont(symbolGlyph)) return QString(symbolGlyph);
    if (s.isEmpty()) s = QString(QChar(char16_t(code)));
  }
  return s;
}

// Liang-Barsky: the part of segment a-b inside r; false when none.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
  // t0 and t1 bound the part kept, as fractions of the way from a to b. For a segment from (-10,
  // 0) to (30, 0) and x limits 0 and 20, the left side gives t0 = 10/40 = 0.25 and the right side
  // t1 = 30/40 = 0.75, leaving 0 to 20.
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side, so there is nothing to divide by: it is either
    // wholly beyond the side or not cut by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // Both ends are computed from the original a. An end that is not cut stays bit for bit the same,
  // which GeometryPainter::Outline uses to tell whether a line left the guard.
  const QPointF a0 = a;
  if (t1 < 1) b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
  if (t0 > 0) a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
  return true;
}

// Sutherland-Hodgman against one edge of r.
template <class Inside, class Cross>
void ClipEdge(const std::vector<QPointF>& in, std::vector<QPointF>& out, Inside inside,
              Cross cross) {
  // Each edge runs from the previous vertex to the current one, the first from the last vertex, so
  // the ring needs no repeated end point. The two vectors must be different ones, since the output
  // is cleared before the input is read. An empty input gives an empty output.
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const QPointF& cur = in[i];
    const QPointF& prev = in[(i + n - 1) % n];
    const bool ci = inside(cur), pi = inside(prev);
    if (ci) {
      if (!pi) out.push_back(cross(prev, cur));
      out.push_back(cur);
    } else if (pi) {
      out.push_back(cross(prev, cur));
    }
  }
}

void ClipRing(std::vector<QPointF>& ring, std::vector<QPointF>& tmp, const QRectF& r) {
  // The divisor cannot be zero: ClipEdge asks for a crossing only when one end lies inside the
  // side and the other outside, so their x values differ. The same holds for y below.
  auto atX = [](const QPointF& a, const QPointF& b, double x) {
    const double t = (x - a.x()) / (b.x() - a.x());
    return QPointF(x, a.y() + t * (b.y() - a.y()));
  };
  auto atY = [](const QPointF& a, const QPointF& b, double y) {
    const double t = (y - a.y()) / (b.y() - a.y());
    return QPointF(a.x() + t * (b.x() - a.x()), y);
  };
  const double l = r.left(), rt = r.right(), t = r.top(), b = r.bottom();
  // The four passes swap the two buffers in turn; with an even number of them the result ends up
  // in ring.
  ClipEdge(ring, tmp, [l](const QPointF& p) { return p.x() >= l; },
           [&](const QPointF& a, const QPointF& c) { return atX(a, c, l); });
  ClipEdge(tmp, ring, [rt](const QPointF& p) { return p.x() <= rt; },
           [&](const QPointF& a, const QPointF& c) { return atX(a, c, rt); });
  ClipEdge(ring, tmp, [t](const QPointF& p) { return p.y() >= t; },
           [&](const QPointF& a, const QPointF& c) { return atY(a, c, t); });
  ClipEdge(tmp, ring, [b](const QPointF& p) { return p.y() <= b; },
           [&](const QPointF& a, const QPointF& c) { return atY(a, c, b); });
}

// An empty parts list means a single part over all the vertices. PartEnd is one past the last
// vertex: the start of the next part, or the vertex count for the last one.
int PartCount(const shp::Geometry& g) { return g.parts.empty() ? 1 : int(g.parts.size()); }
int PartStart(const shp::Geometry& g, int i) { return g.parts.empty() ? 0 : g.parts[size_t(i)]; }
int PartEnd(const shp::Geometry& g, int i) {
  return i + 1 < int(g.parts.size()) ? g.parts[size_t(i) + 1] : g.VertexCount();
}

}  // namespace

// --- Affine

Affine Affine::Of(const MapView& v) {
  Affine a;
  // The centre of the extent lands on the centre of the device, and y is negated because device y
  // grows downwards. With 2 pixels per unit, extent centre (100, 50) and device centre (400, 300),
  // tx is 200 and ty is 400, so map point (110, 60) goes to (420, 280).
  const double ppu = v.PixelsPerUnit();
  const Point c = v.extent.Center();
  const QPointF d = v.device.center();
  a.sx = ppu;
  a.tx = d.x() - c.X() * ppu;
  a.sy = -ppu;
  a.ty = d.y() + c.Y() * ppu;
  return a;
}

QRectF Affine::MapBox(double xmin, double ymin, double xmax, double ymax) const {
  // ymax is mapped to the upper edge because sy is negative; the min and max keep the rectangle
  // normalised even if an extent or a scale is reversed.
  const double x0 = xmin * sx + tx, x1 = xmax * sx + tx;
  const double y0 = ymax * sy + ty, y1 = ymin * sy + ty;
  return QRectF(QPointF(std::min(x0, x1), std::min(y0, y1)),
                QPointF(std::max(x0, x1), std::max(y0, y1)));
}

// --- Style

double LineWidth(int size, const MapView& v) { return size <= 0 ? 0.0 : size * v.dpi / 96.0; }

Style::Style(const Symbol& s, Kind kind, const MapView& v) : mKind(kind) {
  const QColor color = ToQColor(s.Color());
  const QColor edge = ToQColor(s.OutlineColor());
  // One screen pixel in device units, for outlines whose symbol has no width of its own.
  const double thin = LineWidth(1, v);
  mDotColor = color;
  mBrush = Qt::NoBrush;
  mPen = Qt::NoPen;
  switch (kind) {
    case Kind::Area:
      // A line symbol on an area draws only its boundary; the brush stays empty.
      if (s.SymbolType() == moLineSymbol) {
        mPen = LinePen(color, LineWidth(s.Size(), v), LineStyleOf(s.Style()));
      } else if (s.SymbolType() == moFillSymbol) {
        mBrush = QBrush(color, FillStyleOf(s.Style()));
        if (mBrush.style() != Qt::SolidPattern && mBrush.style() != Qt::NoBrush && v.dpi > 144) {
          // Hatches are drawn in device pixels: keep their spacing on fine devices.
          const double k = std::round(v.dpi / 96.0);
          // The factor is whole so that pattern pixels stay equal in size: 300 dpi gives 3.125,
          // rounded to 3.
          mBrush.setTransform(QTransform::fromScale(k, k));
        }
        if (s.Outline()) {
          mPen = QPen(edge, LineWidth(s.Size(), v));
          // The mitre join is also what MitredPen looks for; the thin outline of the point symbol
          // below keeps Qt's default join and so is never offered there.
          mPen.setJoinStyle(Qt::MiterJoin);
          mDotColor = edge;
        }
      } else {
        mBrush = QBrush(color);
        if (s.Outline()) mPen = QPen(edge, thin);
      }
      mVisible = mBrush.style() != Qt::NoBrush || mPen.style() != Qt::NoPen;
      // With nothing to draw, the dot colour is made invalid, and FlushDots then discards the dots
      // instead of painting them.
      if (mBrush.style() == Qt::NoBrush && mPen.style() == Qt::NoPen) mDotColor = QColor();
      break;
    case Kind::Line:
      if (s.SymbolType() == moLineSymbol)
        mPen = LinePen(color, LineWidth(s.Size(), v), LineStyleOf(s.Style()));
      else if (s.SymbolType() == moFillSymbol)
        mPen = LinePen(color, LineWidth(s.Size(), v), Qt::SolidLine);
      else
        mPen = LinePen(color, thin, Qt::SolidLine);
      break;
    case Kind::Marker: {
      const bool marker = s.SymbolType() == moPointSymbol;
      // A line or fill symbol used on points falls back to a circle of 4 points.
      mMarker = marker ? s.Style() : moCircleMarker;
      const int points = marker ? s.Size() : 4;
      mSize = v.PointsToPixels(points);
      if (mMarker == moCrossMarker) {
        mPen = QPen(color, thin);
      } else if (mMarker == moTrueTypeMarker) {
        mBrush = QBrush(color);
        QFont font = s.Font();
        // Size 0 would leave no font size, so the glyph is made at 10 points; Qt also refuses a
        // pixel size below 1.
        const double px = v.PointsToPixels(points > 0 ? points : 10);
        font.setPixelSize(std::max(1, int(std::lround(px))));
        const QString text = MarkerText(s.CharacterIndex(), font);
        QFontMetricsF fm(font);
        // Offset of the baseline below the anchor. With ascent 12 and descent 4 it is 4, so the
        // text spans -8 to 8 around the anchor; centred on the ascent alone it is 6, spanning -6
        // to 6 above the descent.
        const double baseline =
            s.CenterOnAscent() ? fm.ascent() / 2 : (fm.ascent() - fm.descent()) / 2;
        QPainterPath path;
        path.addText(QPointF(-fm.horizontalAdvance(text) / 2, baseline), font, text);
        // Qt turns clockwise on a device whose y grows downwards, while symbol angles run
        // anticlockwise, hence the minus sign. The turn is stored in the path, so DrawFigure only
        // has to move it.
        if (s.Rotation() != 0) path = QTransform().rotate(-s.Rotation()).map(path);
        mGlyph = path;
      } else {
        mBrush = QBrush(color);
        if (s.Outline()) mPen = QPen(edge, thin);
      }
      break;
    }
  }
}

double Style::Reach() const {
  // A pen reaches half its width out, a mitre join up to its limit in pen
  // widths further; a pixel more for the rasteriser's rounding.
  double reach = 1;
  if (mPen.style() != Qt::NoPen) {
    // A pen of width 0 still paints one pixel. With a mitred pen 3 wide and a limit of 2, the
    // reach grows by 3 * 2.5 = 7.5.
    const double w = std::max(1.0, mPen.widthF());
    reach += mPen.joinStyle() == Qt::MiterJoin ? w * (0.5 + mPen.miterLimit()) : w;
  }
  if (mKind == Kind::Marker) {
    // Centred on the middle of the marker's pixel.
    double r = mSize / 2 * std::sqrt(2.0);
    // A glyph may extend further than the nominal size, so its own bounds replace the diagonal of
    // the marker square.
    if (!mGlyph.isEmpty()) {
      const QRectF b = mGlyph.boundingRect();
      r = std::max({std::abs(b.left()), std::abs(b.right()), std::abs(b.top()), std::abs(b.bottom())});
    }
    reach += r + 1;
  }
  return reach;
}

// The pointer refers to this style's own pen, and GeometryPainter::FillOutlines keeps it, so the
// style must outlive its use there. Null means the pen has to be stroked by the painter as usual.
const QPen* Style::MitredPen() const {
  const bool mitred = mKind == Kind::Area && mPen.style() == Qt::SolidLine &&
                      mPen.joinStyle() == Qt::MiterJoin && mPen.widthF() > 1 &&
                      !mPen.isCosmetic() && mPen.brush().style() == Qt::SolidPattern;
  return mitred ? &mPen : nullptr;
}

// DrawFigure uses whatever pen and brush the painter holds, so this has to run before markers are
// drawn directly; MakeSprite calls it for its own painter.
void Style::Apply(QPainter& p) const {
  p.setPen(mPen);
  p.setBrush(mBrush);
}

// Markers up to this many pixels across are drawn once into an image.
constexpr int kMaxSprite = 96;

// Whether an image drawn at a whole pixel lands pixel for pixel: a raster
// device, no scaling and no fractional offset, plain source-over, smoothed
// drawing (the marker's image is smoothed).
static bool BlitsOneToOne(const QPainter& p) {
  // The checks are made for each marker, as the caller may change the painter's transform or hints
  // between two of them.
  const QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  const QTransform t = p.deviceTransform();
  return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
         t.dy() == std::floor(t.dy()) && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
         p.opacity() == 1 && p.testRenderHint(QPainter::Antialiasing);
}

void Style::DrawMarker(QPainter& p, const QPointF& where) const {
  // On the middle of a pixel, so that thin edges and crosses stay sharp.
  const QPointF at(std::floor(where.x()) + 0.5, std::floor(where.y()) + 0.5);
  // Every marker of the style has the same place within its pixel, so on a
  // plain raster device it is drawn once and copied: thousands of markers
  // cost a copy each, with the pixels the figure would give.
  if (BlitsOneToOne(p)) {
    // A sprite still null after the attempt means the marker is too large for one, and it is drawn
    // as a figure each time.
    if (!mSpriteMade) MakeSprite();
    if (!mSprite.isNull()) {
      // Taking off the half pixel gives a whole position again. For a marker at 12.5 and a sprite
      // centre of 10 the image starts at 2, so its middle pixel falls on pixel 12.
      p.drawImage(QPointF(at.x() - 0.5 - mSpriteCentre, at.y() - 0.5 - mSpriteCentre), mSprite);
      return;
    }
  }
  DrawFigure(p, at);
}

void Style::MakeSprite() const {
  // Set before the size check, so that a marker found too large is not measured again on every
  // draw.
  mSpriteMade = true;
  // An odd width gives the image a middle pixel. A circle 8 pixels across with a 1 pixel outline
  // reaches about 8.7, so c is 10 and the image 21 pixels wide; the largest c that fits the limit
  // is 47.
  const int c = int(std::ceil(Reach())) + 1;
  if (2 * c + 1 > kMaxSprite) return;
  QImage sprite(2 * c + 1, 2 * c + 1, QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::transparent);
  QPainter sp(&sprite);
  sp.setRenderHint(QPainter::Antialiasing);
  Apply(sp);
  // The same half pixel as in DrawMarker, so that the smoothed edges match those of a directly
  // drawn figure.
  DrawFigure(sp, QPointF(c + 0.5, c + 0.5));
  // The painter must let go of the image before it is moved into the member.
  sp.end();
  mSprite = std::move(sprite);
  mSpriteCentre = c;
}

// The figure is built around the given centre from mSize, which is in device pixels; the outline
// pen adds its width on top.
void Style::DrawFigure(QPainter& p, const QPointF& at) const {
  const double r = mSize / 2;
  switch (mMarker) {
    case moCircleMarker:
      p.drawEllipse(at, r, r);
      break;
    case moSquareMarker:
      p.drawRect(QRectF(at.x() - r, at.y() - r, mSize, mSize));
      break;
    case moTriangleMarker: {
      const QPointF pts[3] = {QPointF(at.x(), at.y() - r), QPointF(at.x() - r, at.y() + r),
                              QPointF(at.x() + r, at.y() + r)};
      p.drawPolygon(pts, 3);
      break;
    }
    case moCrossMarker:
      p.drawLine(QPointF(at.x() - r, at.y()), QPointF(at.x() + r, at.y()));
      p.drawLine(QPointF(at.x(), at.y() - r), QPointF(at.x(), at.y() + r));
      break;
    case moTrueTypeMarker: {
      // The whole world transform is saved and put back, rather than translated back, so no
      // rounding error builds up over many markers.
      const QTransform t = p.worldTransform();
      p.translate(at);
      p.drawPath(mGlyph);
      p.setWorldTransform(t);
      break;
    }
    default:
      break;
  }
}

// --- GeometryPainter

GeometryPainter::GeometryPainter(QPainter& p, const MapView& v)
    : mP(p), mA(Affine::Of(v)), mGuard(v.device.adjusted(-kGuard, -kGuard, kGuard, kGuard)) {}

// Maps n vertices into mPts, leaving out those less than half a pixel from the last kept one in
// both directions, and returns how many were kept. mPts only grows and is reused by the next call,
// so use the returned count and not its size.
int GeometryPainter::Run(const double* xy, int n, bool closed) {
  if (n <= 0) return 0;
  // The spare place is for Outline, which may append the first vertex again to close a ring.
  if (int(mPts.size()) < n + 1) mPts.resize(size_t(n) + 1);
  QPointF* out = mPts.data();
  const double sx = mA.sx, tx = mA.tx, sy = mA.sy, ty = mA.ty;
  double lx = xy[0] * sx + tx, ly = xy[1] * sy + ty;
  out[0] = QPointF(lx, ly);
  int k = 1;
  bool dropped = false;
  // Without branches: every vertex is written at the next place and only
  // a kept one moves the place on (most vertices of a small area are
  // dropped, at random).
  for (int i = 1; i < n; ++i) {
    const double x = xy[2 * i] * sx + tx, y = xy[2 * i + 1] * sy + ty;
    // Distance is measured from the last kept vertex, not the one before, so small steps add up:
    // for x at 0, 0.3 and 0.6 the second is dropped and the third kept.
    const bool keep = std::abs(x - lx) >= 0.5 || std::abs(y - ly) >= 0.5;
    out[k] = QPointF(x, y);
    k += keep;
    lx = keep ? x : lx;
    ly = keep ? y : ly;
    // Holds only for the latest vertex, so after the loop it tells whether the last one was left
    // out.
    dropped = !keep;
  }
  // A line keeps its end; a ring closes by itself.
  if (dropped && !closed) out[k++] = QPointF(xy[2 * n - 2] * sx + tx, xy[2 * n - 1] * sy + ty);
  return k;
}

// Chooses whether the outlines of areas are filled as polygons instead of stroked. Null switches
// this off. False means the painter's settings do not suit it, and nothing here has been changed.
bool GeometryPainter::FillOutlines(const QPen* pen) {
  if (!pen) {
    mOutlinePen = nullptr;
    mOutlinePixel.reset();
    return true;
  }
  // The pen covers the area PenOutline makes where the painter draws it
  // unsmoothed, on a plain scale and more than a pixel wide.
  const QTransform t = mP.deviceTransform();
  // Unequal scales would stretch the pen differently in x and y, and a pen of a pixel or less has
  // no area worth filling.
  if (mP.testRenderHint(QPainter::Antialiasing) || t.type() > QTransform::TxScale ||
      std::abs(t.m11()) != std::abs(t.m22()) || !(pen->widthF() * std::abs(t.m11()) > 1))
    return false;
  mOutlinePen = pen;
  mOutlinePixel = ScanlineWriter::OpaquePixel(pen->brush());
  // The pen area is rebuilt only when the width or the mitre limit differs, so its buffers serve
  // many shapes.
  if (!mPenArea || mPenArea->Width() != pen->widthF() || mPenArea->MiterLimit() != pen->miterLimit())
    mPenArea.emplace(pen->widthF(), pen->miterLimit());
  return true;
}

void GeometryPainter::WriteDirectly(bool on) {
  // Starting from the switched-off state means each early return below leaves all drawing to the
  // painter.
  mWriter.reset();
  mRingsDirect = false;
  if (!on || !DirectWriting()) return;
  mWriter.emplace(mP);
  if (!mWriter->Ok()) {
    mWriter.reset();
    return;
  }
  const QBrush& brush = mP.brush();
  const QPen& pen = mP.pen();
  // These pixels are copies of the present pen and brush. Call this again after changing either on
  // the painter, or rings keep the old colours.
  mFillPixel = ScanlineWriter::OpaquePixel(brush);
  mPenPixel = ScanlineWriter::HairlinePixel(pen);
  // Both the fill and the outline must be either directly writable or absent; otherwise the ring
  // goes to the painter whole, so the two are not split between different ways of drawing.
  mRingsDirect = (mFillPixel || brush.style() == Qt::NoBrush) &&
                 (mPenPixel || pen.style() == Qt::NoPen);
}

void GeometryPainter::Ring(const QPointF* pts, int n) {
  if (!WriteRings(pts, &n, 1)) mP.drawPolygon(pts, n, Qt::OddEvenFill);
}

// The rings lie one after another in pts, with their lengths in sizes. False tells the caller to
// draw them through the painter.
bool GeometryPainter::WriteRings(const QPointF* pts, const int* sizes, int rings) {
  if (!mRingsDirect) return false;
  int total = 0;
  for (int i = 0; i < rings; ++i) total += sizes[i];
  // Without a fill only the coordinates are checked, since Fill is not there to refuse unusable
  // ones before the outline is written.
  const bool taken = mFillPixel ? mWriter->Fill(pts, sizes, rings, Qt::OddEvenFill, *mFillPixel)
                                : ScanlineWriter::Finite(pts, total);
  if (!taken) return false;
  // Outlines come after the fill of all the rings so that they lie on top of it.
  if (mPenPixel) {
    for (int i = 0; i < rings; ++i) {
      mWriter->Outline(pts, sizes[i], *mPenPixel);
      pts += sizes[i];
    }
  }
  return true;
}

// Does nothing unless FillOutlines accepted a pen. The pen area is shared between calls, so it is
// cleared before the ring is added.
void GeometryPainter::Outline(const QPointF* pts, int n) {
  if (!mOutlinePen) return;
  mPenArea->Clear();
  mPenArea->AddRing(pts, n);
  FillOutline();
}

void GeometryPainter::Outline(const QPainterPath& path) {
  if (!mOutlinePen) return;
  mPenArea->Clear();
  mPenArea->AddRings(path);
  FillOutline();
}

void GeometryPainter::FillOutline() {
  // One polygon is the quickest to fill; the painter takes polygons of up
  // to 65535 points.
  const std::vector<QPointF>& polygon = mPenArea->Polygon();
  if (polygon.size() < 3) return;
  // Winding fill covers places where the polygon overlaps itself; odd-even filling would leave
  // them open.
  if (mWriter && mOutlinePixel &&
      mWriter->Fill(polygon.data(), int(polygon.size()), Qt::WindingFill, *mOutlinePixel))
    return;
  if (polygon.size() > 65535) {
    mP.fillPath(mPenArea->Path(), mOutlinePen->brush());
    return;
  }
  // Only the brush is exchanged, and it is put back because the next area is filled with it.
  // drawPolygon also strokes with the pen the painter holds.
  const QBrush brush = mP.brush();
  mP.setBrush(mOutlinePen->brush());
  mP.drawPolygon(polygon.data(), int(polygon.size()), Qt::WindingFill);
  mP.setBrush(brush);
}

// The stored box decides both whether the shape becomes a dot and whether it is clipped, so it
// must match the vertices; ComputeBox sets it for converted shapes.
void GeometryPainter::Area(const shp::Geometry& g) {
  if (g.VertexCount() == 0) return;
  const QRectF box = mA.MapBox(g.xmin, g.ymin, g.xmax, g.ymax);
  // Both sides must be under a pixel: a long sliver 0.2 pixels high and 50 wide is still drawn as
  // an area.
  if (box.width() < 1 && box.height() < 1) {
    mDots.push_back(box.center());
    return;
  }
  const bool clip = !mGuard.contains(box);
  const int parts = PartCount(g);
  if (parts == 1) {
    int n = Run(g.xy.data(), g.VertexCount(), true);
    if (clip) {
      std::vector<QPointF> ring(mPts.begin(), mPts.begin() + n);
      ClipRing(ring, mClip, mGuard);
      // A ring wholly outside the guard comes back empty and leaves nothing, not even a dot.
      if (ring.size() >= 3) {
        Ring(ring.data(), int(ring.size()));
        Outline(ring.data(), int(ring.size()));
      }
      return;
    }
    if (n >= 3) {
      Ring(mPts.data(), n);
      Outline(mPts.data(), n);
    } else {
      // Thinning left fewer than three vertices although the box spans a pixel or more, so the
      // area is kept visible as a dot.
      mDots.push_back(box.center());
    }
    return;
  }
  // All the rings go into one figure, so that odd-even filling leaves the holes open; drawn one by
  // one, a hole would be painted over. The same vertices are collected in mRingPts for the direct
  // writer, the path being for the painter and the pen area.
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  mRingPts.clear();
  mRingSizes.clear();
  for (int i = 0; i < parts; ++i) {
    const int from = PartStart(g, i), to = PartEnd(g, i);
    if (to - from < 3) continue;
    int n = Run(g.xy.data() + 2 * from, to - from, true);
    const QPointF* pts = mPts.data();
    std::vector<QPointF> ring;
    if (clip) {
      // Clipping works on a copy, because mPts has to keep its size for the next Run.
      ring.assign(mPts.begin(), mPts.begin() + n);
      ClipRing(ring, mClip, mGuard);
      pts = ring.data();
      n = int(ring.size());
    }
    if (n < 3) continue;
    path.moveTo(pts[0]);
    for (int j = 1; j < n; ++j) path.lineTo(pts[j]);
    path.closeSubpath();
    mRingPts.insert(mRingPts.end(), pts, pts + n);
    mRingSizes.push_back(n);
  }
  if (!WriteRings(mRingPts.data(), mRingSizes.data(), int(mRingSizes.size()))) mP.drawPath(path);
  Outline(path);
}

void GeometryPainter::Outline(const shp::Geometry& g, bool closed) {
  if (g.VertexCount() == 0) return;
  const QRectF box = mA.MapBox(g.xmin, g.ymin, g.xmax, g.ymax);
  const bool clip = !mGuard.contains(box);
  const int parts = PartCount(g);
  for (int i = 0; i < parts; ++i) {
    const int from = PartStart(g, i), to = PartEnd(g, i);
    if (to - from < 1) continue;
    // Run is told the line is open even for a ring, so the last vertex is kept; the closing vertex
    // is then added by hand, as a polyline does not close itself.
    int n = Run(g.xy.data() + 2 * from, to - from, false);
    if (closed && n >= 2 && mPts[size_t(n) - 1] != mPts[0]) mPts[size_t(n++)] = mPts[0];
    // The whole part shrank to one place, where a polyline would have no length.
    if (n == 1) {
      mP.drawPoint(mPts[0]);
      continue;
    }
    if (!clip) {
      mP.drawPolyline(mPts.data(), n);
      continue;
    }
    // Pieces of the run inside the guard.
    std::vector<QPointF> run;
    for (int j = 1; j < n; ++j) {
      QPointF a = mPts[size_t(j) - 1], b = mPts[size_t(j)];
      const QPointF b0 = b;
      // The segment misses the guard entirely, so the piece collected so far ends here.
      if (!ClipSegment(a, b, mGuard)) {
        if (run.size() >= 2) mP.drawPolyline(run.data(), int(run.size()));
        run.clear();
        continue;
      }
      // The line comes in at a new place, so joining it to the previous piece would draw a stroke
      // that does not exist.
      if (run.empty() || run.back() != a) {
        if (run.size() >= 2) mP.drawPolyline(run.data(), int(run.size()));
        run.assign(1, a);
      }
      run.push_back(b);
      // The end was cut, so the line leaves the guard here and the piece is finished. Dash
      // patterns start afresh with each piece.
      if (b != b0) {
        mP.drawPolyline(run.data(), int(run.size()));
        run.clear();
      }
    }
    if (run.size() >= 2) mP.drawPolyline(run.data(), int(run.size()));
  }
}

void GeometryPainter::Markers(const shp::Geometry& g, const Style& style) {
  const int n = g.VertexCount();
  for (int i = 0; i < n; ++i) {
    const QPointF at = mA.Map(g.xy[size_t(2 * i)], g.xy[size_t(2 * i + 1)]);
    // Markers are not clipped: one whose centre lies outside the guard is skipped altogether.
    if (mGuard.contains(at)) style.DrawMarker(mP, at);
  }
}

void GeometryPainter::FlushDots(const QColor& color) {
  if (mDots.empty()) return;
  // Dots carry no colour of their own, so flush them before going on to areas of another colour.
  // An invalid colour throws them away; a pen of width 0 draws each as one device pixel.
  if (color.isValid()) {
    const QPen pen = mP.pen();
    mP.setPen(QPen(color, 0));
    mP.drawPoints(mDots.data(), int(mDots.size()));
    mP.setPen(pen);
  }
  mDots.clear();
}

bool& DirectWriting() {
  // The environment variable is read once, at the first call, and only the value 0 switches direct
  // writing off. Callers can change the setting through the reference; a geometry painter notices
  // at its next WriteDirectly.
  static bool on = qEnvironmentVariable("TARVOKIN_DIRECT_WRITE") != QLatin1String("0");
  return on;
}

// --- Text

TextStyle PrepareText(const TextSymbol& s, const MapView& v) {
  TextStyle t;
  t.font = s.Font();
  double px;
  // A height in map units grows with the scale: 50 units at 0.2 pixels per unit give 10 pixels.
  // The other two sizes depend only on the resolution.
  if (s.Height() > 0) {
    px = s.Height() * v.PixelsPerUnit();
  } else if (t.font.pointSizeF() > 0) {
    px = v.PointsToPixels(t.font.pointSizeF());
  } else {
    // Qt reports no positive point size for a font set in pixels; those count as 1/96 inch, so 16
    // become 32 at 192 dpi.
    px = t.font.pixelSize() * v.dpi / 96.0;
  }
  // Under a pixel nothing readable is drawn; far over the device is a
  // mistake of the caller, not a label.
  t.ok = px >= 1 && px <= 20000;
  // The font gets a valid size even when ok is false, so callers have to look at ok and not at the
  // font.
  t.font.setPixelSize(std::max(1, int(std::lround(std::min(px, 20000.0)))));
  t.color = ToQColor(s.Color());
  t.rotation = s.Rotation();
  t.hAlign = s.HorizontalAlignment();
  t.vAlign = s.VerticalAlignment();
  return t;
}

TextLayout LayoutText(const QFontMetricsF& fm, const QString& text, int hAlign, int vAlign) {
  return LayoutWidth(fm, fm.horizontalAdvance(text), hAlign, vAlign);
}

TextLayout LayoutWidth(const QFontMetricsF& fm, double w, int hAlign, int vAlign) {
  // The result is relative to the anchor and not yet rotated. With ascent 12, descent 4 and width
  // 40, centred text has its baseline at 4 and a box from (-20, -8) to (20, 8); aligned to the
  // bottom, the baseline is at -4 and the box ends at 0. Codes that are not handled here centre
  // the text.
  const double a = fm.ascent(), d = fm.descent();
  double x0 = -w / 2;
  if (hAlign == moAlignLeft) x0 = 0;
  if (hAlign == moAlignRight) x0 = -w;
  double base = (a - d) / 2;
  if (vAlign == moAlignTop) base = a;
  if (vAlign == moAlignBottom) base = -d;
  if (vAlign == moAlignBaseline) base = 0;
  return TextLayout{QRectF(x0, base - a, w, a + d), QPointF(x0, base)};
}

// Adds up single-character advances, measured once each, to get a width the text will not fall
// below, without laying it out. Three characters of 10 pixels give 22.5.
double NarrowestWidth::Of(const QString& text) {
  // Kerning and ligatures take far less than a quarter off.
  constexpr double kKept = 0.75;
  // One place for each UTF-16 unit, made at first use; -1 marks a character not measured yet.
  if (mAdvance.empty()) mAdvance.assign(0x10000, -1.0f);
  double sum = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool simple = (u >= 0x20 && u < 0x7F) || (u >= 0x3000 && u < 0x3040) ||
                        (u >= 0x4E00 && u < 0xA000) || (u >= 0xFF01 && u < 0xFF5F);
    // Zero says nothing is known about the least width. Surrogates and combining marks end here,
    // since their advances cannot simply be added.
    if (!simple) return 0;
    float& a = mAdvance[u];
    // Clamped to 0, since a negative advance would look like one not yet measured.
    if (a < 0) a = float(std::max(0.0, mFm.horizontalAdvance(c)));
    sum += a;
  }
  return sum * kKept;
}

QRectF PlacedBox(const TextLayout& l, double degrees, const QPointF& anchor) {
  if (degrees == 0) return l.box.translated(anchor);
  // Qt applies the later step first: the box turns about its anchor and is then moved. The result
  // is the upright rectangle around it, so a 40 by 16 box turned by 90 degrees gives 16 by 40.
  QTransform t;
  t.translate(anchor.x(), anchor.y());
  t.rotate(-degrees);
  return t.mapRect(l.box);
}

void DrawLaidOutText(QPainter& p, const QPointF& anchor, const QString& text, const TextStyle& s,
                     const TextLayout& l) {
  // The font and the pen stay changed on the painter afterwards; only the transform is put back.
  p.setFont(s.font);
  p.setPen(s.color);
  if (s.rotation == 0) {
    p.drawText(anchor + l.origin, text);
    return;
  }
  const QTransform t = p.worldTransform();
  p.translate(anchor);
  p.rotate(-s.rotation);
  p.drawText(l.origin, text);
  p.setWorldTransform(t);
}

// --- Anchors

bool InsideArea(const shp::Geometry& g, double x, double y) {
  // Counts the edges that a ray to the right of the point crosses, flipping at each. All rings
  // share one flag, so a point in a hole is crossed twice and counts as outside.
  bool in = false;
  const int parts = PartCount(g);
  for (int i = 0; i < parts; ++i) {
    const int from = PartStart(g, i), to = PartEnd(g, i);
    // b starts at the last vertex, so the closing edge is included whether or not the ring repeats
    // its first vertex.
    for (int a = from, b = to - 1; a < to; b = a++) {
      const double xa = g.xy[size_t(2 * a)], ya = g.xy[size_t(2 * a + 1)];
      const double xb = g.xy[size_t(2 * b)], yb = g.xy[size_t(2 * b + 1)];
      // Comparing with > on both ends counts a vertex lying exactly at y once, and passes over
      // horizontal edges, for which the division would fail.
      if ((ya > y) != (yb > y) && x < xa + (y - ya) * (xb - xa) / (yb - ya)) in = !in;
    }
  }
  return in;
}

namespace {

// Finds the point halfway along the longest part. For (0, 0), (4, 0), (4, 6) the length is 10: the
// first segment uses 4 of the 5 to go, and the remaining 1 of 6 gives (4, 1).
bool LineMiddle(const shp::Geometry& g, double* x, double* y) {
  int best = -1;
  // Below zero, so that a part whose vertices all coincide can still be chosen; its first vertex
  // is then the result.
  double bestLength = -1;
  for (int i = 0; i < PartCount(g); ++i) {
    double len = 0;
    for (int k = PartStart(g, i) + 1; k < PartEnd(g, i); ++k)
      len += std::hypot(g.xy[size_t(2 * k)] - g.xy[size_t(2 * k - 2)],
                        g.xy[size_t(2 * k + 1)] - g.xy[size_t(2 * k - 1)]);
    if (PartEnd(g, i) > PartStart(g, i) && len > bestLength) {
      bestLength = len;
      best = i;
    }
  }
  if (best < 0) return false;
  const int from = PartStart(g, best), to = PartEnd(g, best);
  double left = bestLength / 2;
  for (int k = from + 1; k < to; ++k) {
    const double x0 = g.xy[size_t(2 * k - 2)], y0 = g.xy[size_t(2 * k - 1)];
    const double x1 = g.xy[size_t(2 * k)], y1 = g.xy[size_t(2 * k + 1)];
    const double seg = std::hypot(x1 - x0, y1 - y0);
    if (seg >= left && seg > 0) {
      *x = x0 + (x1 - x0) * left / seg;
      *y = y0 + (y1 - y0) * left / seg;
      return true;
    }
    left -= seg;
  }
  *x = g.xy[size_t(2 * from)];
  *y = g.xy[size_t(2 * from + 1)];
  return true;
}

// The middle of the widest stretch inside the area along the horizontal y.
bool InsideOnHorizontal(const shp::Geometry& g, double y, double* x) {
  std::vector<double> xs;
  for (int i = 0; i < PartCount(g); ++i) {
    const int from = PartStart(g, i), to = PartEnd(g, i);
    for (int a = from, b = to - 1; a < to; b = a++) {
      const double xa = g.xy[size_t(2 * a)], ya = g.xy[size_t(2 * a + 1)];
      const double xb = g.xy[size_t(2 * b)], yb = g.xy[size_t(2 * b + 1)];
      if ((ya > y) != (yb > y)) xs.push_back(xa + (y - ya) * (xb - xa) / (yb - ya));
    }
  }
  // Sorted crossings pair up as entry and exit. A ring from 0 to 10 with a hole from 2 to 4 gives
  // 0, 2, 4, 10; the stretch from 4 to 10 is the widest, so x is 7.
  std::sort(xs.begin(), xs.end());
  double best = -1;
  for (size_t i = 0; i + 1 < xs.size(); i += 2) {
    if (xs[i + 1] - xs[i] > best) {
      best = xs[i + 1] - xs[i];
      *x = (xs[i] + xs[i + 1]) / 2;
    }
  }
  // False when no edge crosses y; x is then left untouched.
  return best >= 0;
}

}  // namespace

bool AnchorOf(const shp::Geometry& g, double* x, double* y) {
  if (g.IsNull() || g.VertexCount() == 0) return false;
  switch (g.shapeType) {
    case moShapeTypePoint:
    case moShapeTypeMultipoint:
      *x = g.xy[0];
      *y = g.xy[1];
      return true;
    case moShapeTypeLine:
      return LineMiddle(g, x, y);
    default:
      break;
  }
  // Area-weighted centroid of the rings, relative to the first vertex for
  // precision; rings of either orientation as the shapefile signs them.
  const double ox = g.xy[0], oy = g.xy[1];
  // a2 is twice the signed area, and holes running against their outer ring subtract themselves.
  // The centroid is the sum over 3 * a2: a square of side 2 from the origin gives a2 = 8 and cx =
  // 24, so x = 24 / 24 = 1.
  double a2 = 0, cx = 0, cy = 0;
  for (int i = 0; i < PartCount(g); ++i) {
    const int from = PartStart(g, i), to = PartEnd(g, i);
    for (int a = from, b = to - 1; a < to; b = a++) {
      const double xa = g.xy[size_t(2 * a)] - ox, ya = g.xy[size_t(2 * a + 1)] - oy;
      const double xb = g.xy[size_t(2 * b)] - ox, yb = g.xy[size_t(2 * b + 1)] - oy;
      const double cross = xb * ya - xa * yb;
      a2 += cross;
      cx += (xa + xb) * cross;
      cy += (ya + yb) * cross;
    }
  }
  // Without area, as for vertices on one line, there is no centroid, and the middle of the box
  // stands in.
  if (std::abs(a2) > 0) {
    *x = ox + cx / (3 * a2);
    *y = oy + cy / (3 * a2);
  } else {
    *x = (g.xmin + g.xmax) / 2;
    *y = (g.ymin + g.ymax) / 2;
    return true;
  }
  // The centroid of a crescent or of an area with a hole can lie outside it; the anchor then moves
  // sideways at the same height, into the widest stretch.
  if (InsideArea(g, *x, *y)) return true;
  double ix;
  if (InsideOnHorizontal(g, *y, &ix)) {
    *x = ix;
    return true;
  }
  *y = (g.ymin + g.ymax) / 2;
  // Last resort at half the height of the box. If nothing is crossed there either, x stays that of
  // the centroid, so an area with vertices always gets an anchor.
  if (InsideOnHorizontal(g, *y, &ix)) *x = ix;
  return true;
}

// --- Shapes as stored vertices

void ComputeBox(shp::Geometry& g) {
  const int n = g.VertexCount();
  if (n == 0) {
    g.xmin = g.ymin = g.xmax = g.ymax = 0;
    return;
  }
  // Starts from the first vertex, since starting from 0 would pull the origin into every box.
  g.xmin = g.xmax = g.xy[0];
  g.ymin = g.ymax = g.xy[1];
  for (int i = 1; i < n; ++i) {
    g.xmin = std::min(g.xmin, g.xy[size_t(2 * i)]);
    g.xmax = std::max(g.xmax, g.xy[size_t(2 * i)]);
    g.ymin = std::min(g.ymin, g.xy[size_t(2 * i + 1)]);
    g.ymax = std::max(g.ymax, g.xy[size_t(2 * i + 1)]);
  }
}

namespace {

void AddPart(shp::Geometry& g, const Points& pts) {
  // The start index must be noted before the vertices are added, while the count still points at
  // the first new one.
  g.parts.push_back(g.VertexCount());
  for (const Point& p : pts.Vertices()) {
    g.xy.push_back(p.X());
    g.xy.push_back(p.Y());
  }
}

}  // namespace

// The shape is built in a local and moved out at the end, so out is untouched when the result is
// false. A line or polygon without parts still succeeds, with no vertices.
bool ToGeometry(const ShapeRef& s, shp::Geometry* out) {
  shp::Geometry g;
  if (const Point* p = s.As<Point>()) {
    g.shapeType = moShapeTypePoint;
    g.xy = {p->X(), p->Y()};
  } else if (const Points* ps = s.As<Points>()) {
    g.shapeType = moShapeTypeMultipoint;
    AddPart(g, *ps);
    // A multipoint has no parts; the start that AddPart noted is removed.
    g.parts.clear();
  } else if (const Line* l = s.As<Line>()) {
    g.shapeType = moShapeTypeLine;
    for (int i = 0; i < l->Parts().Count(); ++i) AddPart(g, l->Parts().Item(i));
  } else if (const Polygon* pg = s.As<Polygon>()) {
    g.shapeType = moShapeTypePolygon;
    for (int i = 0; i < pg->Parts().Count(); ++i) AddPart(g, pg->Parts().Item(i));
  } else if (const Rectangle* r = s.As<Rectangle>()) {
    if (r->IsEmpty()) return false;
    g.shapeType = moShapeTypePolygon;
    // Four corners clockwise from the upper left, without repeating the first; drawing and the
    // area tests close the ring themselves.
    g.xy = {r->MinX(), r->MaxY(), r->MaxX(), r->MaxY(), r->MaxX(), r->MinY(), r->MinX(), r->MinY()};
    g.parts = {0};
  } else if (const Ellipse* e = s.As<Ellipse>()) {
    if (e->Extent().IsEmpty()) return false;
    g.shapeType = moShapeTypePolygon;
    AddPart(g, e->Outline());
  } else {
    return false;
  }
  ComputeBox(g);
  *out = std::move(g);
  return true;
}

}  // namespace mo::draw
