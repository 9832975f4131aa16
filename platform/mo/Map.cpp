#include "platform/mo/Map.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEvent>
#include <QPdfWriter>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/mo/LayerDrawing.h"
#include "platform/mo/PngWriter.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Screen.h"

namespace mo {

namespace {

Rectangle Normalized(const Rectangle& r) {
  if (r.IsEmpty()) return r;
  return Rectangle(r.MinX(), r.MaxY(), r.MaxX(), r.MinY());
}

// The smallest rectangle with the same centre that holds `r` and has the
// shape w:h. A rectangle of no size, or a device of no size, stays as it is.
Rectangle FitTo(const Rectangle& r, double w, double h) {
  if (r.IsEmpty() || !(w > 0) || !(h > 0)) return r;
  double rw = r.Width();
  double rh = r.Height();
  if (!(rw > 0) && !(rh > 0)) return r;
  const double aspect = w / h;
  if (rw > rh * aspect)
    rh = rw / aspect;
  else
    rw = rh * aspect;
  const Point c = r.Center();
  return Rectangle(c.X() - rw / 2, c.Y() + rh / 2, c.X() + rw / 2, c.Y() - rh / 2);
}

Shape ToShape(const ShapeRef& r) {
  if (auto s = r.As<Point>()) return *s;
  if (auto s = r.As<Points>()) return *s;
  if (auto s = r.As<Line>()) return *s;
  if (auto s = r.As<Polygon>()) return *s;
  if (auto s = r.As<Rectangle>()) return *s;
  if (auto s = r.As<Ellipse>()) return *s;
  return Shape();
}

int ButtonCode(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

int ButtonsCode(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
         (b & Qt::MiddleButton ? 4 : 0);
}

int ShiftCode(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
         (m & Qt::AltModifier ? 4 : 0);
}

// The Windows virtual-key code of a key as the map's KeyDown reports it; 0
// for keys without one. Shifted punctuation reports its unshifted key (the
// Shift state tells them apart), as Windows does on a US layout.
int VbKeyCode(const QKeyEvent* e) {
  const int k = e->key();
  if (e->modifiers() & Qt::KeypadModifier) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
    switch (k) {
      case Qt::Key_Asterisk:
        return 106;
      case Qt::Key_Plus:
        return 107;
      case Qt::Key_Minus:
        return 109;
      case Qt::Key_Period:
        return 110;
      case Qt::Key_Slash:
        return 111;
      default:
        break;  // keypad navigation keys read as the keys they stand for
    }
  }
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // Qt's codes are ASCII upper case
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Clear:
      return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Print:
      return 44;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Help:
      return 47;
    case Qt::Key_Meta:
      return 91;
    case Qt::Key_Menu:
      return 93;
    case Qt::Key_NumLock:
      return 144;
    case Qt::Key_ScrollLock:
      return 145;
    case Qt::Key_ParenRight:
      return 48;
    case Qt::Key_Exclam:
      return 49;
    case Qt::Key_At:
      return 50;
    case Qt::Key_NumberSign:
      return 51;
    case Qt::Key_Dollar:
      return 52;
    case Qt::Key_Percent:
      return 53;
    case Qt::Key_AsciiCircum:
      return 54;
    case Qt::Key_Ampersand:
      return 55;
    case Qt::Key_Asterisk:
      return 56;
    case Qt::Key_ParenLeft:
      return 57;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
      return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
      return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return 222;
    default:
      return 0;
  }
}

// A magnifying glass with a plus (zoom in) or a minus, drawn here so that no
// cursor files are needed.
QCursor MagnifierCursor(bool zoomIn) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  for (int pass = 0; pass < 2; ++pass) {
    p.setPen(
        QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 5 : 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    if (zoomIn) p.drawLine(QPointF(12, 8), QPointF(12, 16));
  }
  p.end();
  return QCursor(pm, 12, 12);
}

// The codes of the VB MousePointer property and the map's own pointers.
QCursor CursorFor(int code) {
  switch (code) {
    case moArrow:
    case 4:  // icon
      return Qt::ArrowCursor;
    case moCross:
    case moPencil:
      return Qt::CrossCursor;
    case 3:
      return Qt::IBeamCursor;
    case 5:
    case 15:
      return Qt::SizeAllCursor;
    case 6:
      return Qt::SizeBDiagCursor;
    case 7:
      return Qt::SizeVerCursor;
    case 8:
      return Qt::SizeFDiagCursor;
    case 9:
      return Qt::SizeHorCursor;
    case 10:
      return Qt::UpArrowCursor;
    case moHourglass:
      return Qt::WaitCursor;
    case 12:
      return Qt::ForbiddenCursor;
    case 13:
      return Qt::BusyCursor;
    case 14:
    case moIdentify:
      return Qt::WhatsThisCursor;
    case moZoomIn:
      return MagnifierCursor(true);
    case moZoomOut:
      return MagnifierCursor(false);
    case moPan:
      return Qt::OpenHandCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// How FlashShape shows a shape: yellow with a red edge.
Symbol FlashSymbol(int shapeType) {
  Symbol s;
  switch (shapeType) {
    case moShapeTypeLine:
      s.SetSymbolType(moLineSymbol);
      s.SetStyle(moSolidLine);
      s.SetSize(3);
      s.SetColor(0x00FFFF);
      break;
    case moShapeTypePolygon:
    case moShapeTypeRectangle:
    case moShapeTypeEllipse:
      s.SetSymbolType(moFillSymbol);
      s.SetStyle(moSolidFill);
      s.SetSize(2);
      s.SetColor(0x00FFFF);
      s.SetOutline(true);
      s.SetOutlineColor(0x0000FF);
      break;
    default:
      s.SetSymbolType(moPointSymbol);
      s.SetStyle(moCircleMarker);
      s.SetSize(10);
      s.SetColor(0x00FFFF);
      s.SetOutline(true);
      s.SetOutlineColor(0x0000FF);
      break;
  }
  return s;
}

// Runs the event loop for `ms` milliseconds without user input.
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The outline of a rectangle or ellipse figure: the box from (left, top) to
// (right, bottom) without its right and bottom edges, as QPainter draws a
// rectangle one pixel wider and higher than its width and height.
QRect BoxOf(const XorFigure& f) {
  const QPoint a = f.points.at(0), b = f.points.at(1);
  const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
  const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
  return QRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1));
}

enum class GestureKind { Rectangle, Line, Polygon, Circle, Pan };

// One interactive gesture: its nested event loop is driven by the widget's
// own mouse and key events.
struct Gesture {
  explicit Gesture(GestureKind k) : kind(k) {}
  GestureKind kind;
  QEventLoop loop;
  bool started = false;
  bool cancelled = false;
  QPointF start;
  QPointF current;
  std::vector<QPointF> vertices;  // lines and polygons

  bool Clicks() const { return kind == GestureKind::Line || kind == GestureKind::Polygon; }
};

// Tells the map that it was hidden (a gesture cannot go on then).
class HideWatch : public QObject {
 public:
  explicit HideWatch(std::function<void()> onHide) : mOnHide(std::move(onHide)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) mOnHide();
    return false;
  }

 private:
  std::function<void()> mOnHide;
};

// Where DrawShape and DrawText draw while a draw event runs.
struct DrawContext {
  QPainter* painter;
  MapView view;
  bool valid;  // an extent to draw in
};

}  // namespace

struct Map::Impl {
  Map* q;
  mo::Layers layers;
  mo::TrackingLayer tracking;

  Rectangle requested;   // the extent as set, normalised; shown widened to the widget
  Rectangle fullExtent;  // as set; empty: the union of the layers' extents
  CoordSys cs;
  int backColor = 0xFFFFFF;
  int mousePointer = moDefault;
  bool pictureOnPaper = false;  // while ExportMapAt draws

  QImage cache;            // the layers
  QImage frame;            // the layers with the tracking layer, as last shown
  bool stale = true;       // the layers must be drawn again
  bool frameStale = true;  // the tracking layer must be drawn again
  int paintDepth = 0;
  std::vector<DrawContext> draws;

  Gesture* gesture = nullptr;
  Qt::MouseButtons pressed;  // buttons held, from the widget's events
  QPointF pressPos;          // of the last press

  bool flashing = false;
  bool flashOn = false;
  Shape flash;

  std::unique_ptr<HideWatch> hideWatch;

  std::vector<XorFigure> xorFigures;  // transient figures shown, in drawing order

  explicit Impl(Map* map)
      : q(map), layers(map), tracking([this] {
          frameStale = true;
          q->update();
        }) {}

  double Tppx() const { return vb::Screen::TwipsPerPixelX(); }
  double Tppy() const { return vb::Screen::TwipsPerPixelY(); }

  Rectangle Shown() const { return FitTo(requested, q->width(), q->height()); }
  bool CanDraw(const Rectangle& e, const QRectF& device) const {
    return !e.IsEmpty() && e.Width() > 0 && e.Height() > 0 && device.width() > 0 &&
           device.height() > 0;
  }
  // Map units per widget pixel; 0 when the map shows nothing.
  double UnitsPerPixel() const {
    const Rectangle e = Shown();
    if (e.IsEmpty() || q->width() <= 0) return 0;
    return e.Width() / q->width();
  }
  Point PixelToMap(const QPointF& p) const {
    const Rectangle e = Shown();
    const double u = UnitsPerPixel();
    if (e.IsEmpty()) return Point();
    return Point(e.Left() + p.x() * u, e.Top() - p.y() * u);
  }

  MapView ViewFor(const QRectF& device, double dpi) const {
    MapView v;
    v.extent = FitTo(Shown(), device.width(), device.height());
    v.device = device;
    v.dpi = dpi;
    return v;
  }
  MapView ScreenView() const {
    return ViewFor(QRectF(0, 0, q->width(), q->height()), q->logicalDpiX());
  }

  const DrawContext* Current() const {
    if (draws.empty() || !draws.back().valid) return nullptr;
    return &draws.back();
  }

  struct DrawScope {
    DrawScope(Impl* impl, QPainter& p, const MapView& v) : d(impl) {
      d->draws.push_back({&p, v, d->CanDraw(v.extent, v.device)});
    }
    ~DrawScope() { d->draws.pop_back(); }
    Impl* d;
  };

  bool Busy() const { return paintDepth > 0 || !draws.empty(); }

  void MarkStale() {
    stale = true;
    frameStale = true;
    xorFigures.clear();
    q->update();
  }

  // The layers from the last index to the first, each between its events.
  void DrawLayers(QPainter& p, const MapView& v) {
    p.fillRect(v.device, ToQColor(backColor));
    const std::vector<Layer> items = layers.mItems;  // listeners may change the list
    const bool can = CanDraw(v.extent, v.device);
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
      p.save();
      Q_EMIT q->BeforeLayerDraw(i, &p);
      p.restore();
      if (can && items[i].Visible()) {
        p.save();
        p.setClipRect(v.device, Qt::IntersectClip);
        if (auto l = items[i].AsMapLayer())
          mo::DrawLayer(p, v, *l, cs);
        else if (auto l = items[i].AsImageLayer())
          mo::DrawImageLayer(p, v, *l);
        p.restore();
      }
      p.save();
      Q_EMIT q->AfterLayerDraw(i, false, &p);
      p.restore();
    }
  }

  void DrawTracking(QPainter& p, const MapView& v) {
    p.save();
    Q_EMIT q->BeforeTrackingLayerDraw(&p);
    p.restore();
    if (tracking.Visible() && CanDraw(v.extent, v.device)) {
      p.save();
      p.setClipRect(v.device, Qt::IntersectClip);
      std::vector<DrawItem> items;
      std::as_const(tracking).DrawItems(&items);
      mo::DrawShapes(p, v, items);
      p.restore();
    }
    p.save();
    Q_EMIT q->AfterTrackingLayerDraw(&p);
    p.restore();
  }

  // Everything, with every draw event, onto another device.
  void RenderFrame(QPainter& p, const MapView& v) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawScope scope(this, p, v);
    DrawLayers(p, v);
    DrawTracking(p, v);
    p.restore();
  }

  QImage NewImage(const QSize& logical, qreal dpr) const {
    QImage img((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    return img;
  }

  bool Fits(const QImage& img) const {
    const qreal dpr = q->devicePixelRatioF();
    return !img.isNull() && img.devicePixelRatio() == dpr &&
           img.size() == (QSizeF(q->size()) * dpr).toSize();
  }

  void UpdateCache() {
    if (!stale && Fits(cache)) return;
    stale = false;
    frameStale = true;
    if (q->width() <= 0 || q->height() <= 0) {
      cache = QImage();
      return;
    }
    QImage img = NewImage(q->size(), q->devicePixelRatioF());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const MapView v = ScreenView();
    {
      DrawScope scope(this, p, v);
      DrawLayers(p, v);
    }
    p.end();
    cache = std::move(img);
  }

  void ComposeFrame() {
    UpdateCache();
    frameStale = false;
    if (cache.isNull()) {
      frame = QImage();
      return;
    }
    frame = cache;
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const MapView v = ScreenView();
    DrawScope scope(this, p, v);
    DrawTracking(p, v);
  }

  // While the map is dragged: the layers moved with the pointer, and the
  // tracking layer and its draw events over them as at the extent the pan
  // will give, so that what keeps its place on the window (north arrow,
  // scale bar) stays there on top and what belongs to the map moves with it.
  // The last frame is left as it was.
  void PaintPan(QWidget* device) {
    UpdateCache();
    QPainter p(device);
    p.fillRect(q->rect(), ToQColor(backColor));
    if (cache.isNull()) return;
    const QPointF delta = gesture->current - gesture->start;
    p.drawImage(delta, cache);
    const double u = UnitsPerPixel();
    if (u <= 0) return;
    const Rectangle kept = requested;
    requested.Offset(-delta.x() * u, delta.y() * u);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    {
      const MapView v = ScreenView();
      DrawScope scope(this, p, v);
      DrawTracking(p, v);
    }
    requested = kept;
  }

  // The transient figures, each in "not (pen xor screen)". Raster
  // operations need aliased drawing.
  void DrawXorFigures(QPainter& p) const {
    if (xorFigures.empty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setBrush(Qt::NoBrush);
    for (const XorFigure& f : xorFigures) {
      QPen pen(ToQColor(f.color));
      pen.setWidth(f.width);
      p.setPen(pen);
      switch (f.kind) {
        case XorFigure::kPolyline:
          p.drawPolyline(f.points);
          break;
        case XorFigure::kPolygon:
          p.drawPolygon(f.points);
          break;
        case XorFigure::kRectangle:
        case XorFigure::kEllipse: {
          if (f.points.size() < 2) break;
          const QRect box = BoxOf(f);
          if (f.kind == XorFigure::kRectangle)
            p.drawRect(box);
          else
            p.drawEllipse(box);
          break;
        }
      }
    }
    p.restore();
  }

  // The rubber band of a gesture and a flashing shape, over the frame.
  void DrawOverlay(QPainter& p) {
    const MapView v = ScreenView();
    if (flashOn && !flash.IsNothing() && CanDraw(v.extent, v.device)) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      mo::DrawShape(p, v, flash, FlashSymbol(flash.ShapeType()));
      p.restore();
    }
    if (!gesture || !gesture->started || gesture->kind == GestureKind::Pan) return;
    const Gesture& g = *gesture;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (int pass = 0; pass < 2; ++pass) {
      QPen pen(pass == 0 ? Qt::white : Qt::black, 1, pass == 0 ? Qt::SolidLine : Qt::DashLine);
      pen.setCosmetic(true);
      p.setPen(pen);
      switch (g.kind) {
        case GestureKind::Rectangle:
          p.drawRect(QRectF(g.start, g.current).normalized());
          break;
        case GestureKind::Circle: {
          const QPointF d = g.current - g.start;
          const double r = std::hypot(d.x(), d.y());
          p.drawEllipse(g.start, r, r);
          break;
        }
        case GestureKind::Line:
        case GestureKind::Polygon: {
          QPolygonF pts;
          for (const QPointF& pt : g.vertices) pts << pt;
          pts << g.current;
          if (g.kind == GestureKind::Polygon)
            p.drawPolygon(pts);
          else
            p.drawPolyline(pts);
          break;
        }
        case GestureKind::Pan:
          break;
      }
    }
    p.restore();
  }

  // Every paint starts from the cached layers, so a refresh with or without
  // erasing draws the tracking layer and its events again; erasing also
  // wipes the transient figures.
  void RefreshTracking(bool erase) {
    frameStale = true;
    if (erase) xorFigures.clear();
    if (!q->isVisible()) return;
    if (Busy())
      q->update();
    else
      q->repaint();
  }

  // --- gestures ---

  void Start(Gesture& g, const QPointF& pos) {
    g.started = true;
    g.start = g.current = pos;
    if (g.Clicks()) g.vertices.push_back(pos);
    if (g.kind == GestureKind::Pan) q->setCursor(Qt::ClosedHandCursor);
    q->update();
  }

  void AddVertex(Gesture& g, const QPointF& pos) {
    if (g.vertices.empty() || g.vertices.back() != pos) g.vertices.push_back(pos);
  }

  void GesturePress(const QPointF& pos) {
    Gesture& g = *gesture;
    g.current = pos;
    if (!g.started)
      Start(g, pos);
    else if (g.Clicks())
      AddVertex(g, pos);
    q->update();
  }

  void GestureMove(const QPointF& pos) {
    gesture->current = pos;
    if (gesture->started) q->update();
  }

  void GestureRelease(const QPointF& pos) {
    Gesture& g = *gesture;
    if (!g.started) return;
    g.current = pos;
    if (!g.Clicks()) g.loop.quit();
  }

  void GestureDoubleClick(const QPointF& pos) {
    Gesture& g = *gesture;
    if (!g.started) {
      Start(g, pos);
      return;
    }
    g.current = pos;
    if (g.Clicks()) {
      AddVertex(g, pos);
      g.loop.quit();
    }
  }

  void Cancel() {
    if (!gesture) return;
    gesture->cancelled = true;
    gesture->loop.quit();
  }

  // Runs the gesture from the press in progress, else from the next press,
  // until it ends. False when it was cancelled, the map is hidden or gone.
  bool Run(Gesture& g) {
    if (gesture || !q->isVisible()) return false;
    QPointer<Map> self(q);
    if (pressed != Qt::NoButton) Start(g, pressPos);
    gesture = &g;
    g.loop.exec();
    if (!self) return false;
    gesture = nullptr;
    q->setCursor(CursorFor(mousePointer));
    if (mousePointer == moDefault) q->unsetCursor();
    q->update();
    return !g.cancelled && g.started;
  }

  Points ToMapPoints(const std::vector<QPointF>& pts) const {
    Points out;
    out.Reserve(static_cast<int>(pts.size()));
    for (const QPointF& p : pts) out.Add(PixelToMap(p));
    return out;
  }
};

// --- Map --------------------------------------------------------------------

Map::Map(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  d->tracking.SetRefreshHandler([this](bool erase) { d->RefreshTracking(erase); });
  d->hideWatch = std::make_unique<HideWatch>([this] { d->Cancel(); });
  installEventFilter(d->hideWatch.get());
}

Map::~Map() {
  removeEventFilter(d->hideWatch.get());
  d->tracking.SetRefreshHandler({});
  d->Cancel();
}

mo::Layers& Map::Layers() { return d->layers; }
mo::TrackingLayer& Map::TrackingLayer() { return d->tracking; }

Rectangle Map::Extent() const { return d->Shown(); }

// A rectangle of no size centres the map on its point at the present scale.
void Map::SetExtent(const Rectangle& r) {
  if (r.IsEmpty()) return;
  Rectangle n = Normalized(r);
  if (!(n.Width() > 0) && !(n.Height() > 0) && !d->requested.IsEmpty()) {
    const Point c = n.Center();
    const Point old = d->requested.Center();
    n = d->requested;
    n.Offset(c.X() - old.X(), c.Y() - old.Y());
  }
  d->requested = n;
  d->MarkStale();
}

Rectangle Map::FullExtent() const {
  if (!d->fullExtent.IsEmpty()) return d->fullExtent;
  Rectangle all;
  for (const Layer& l : d->layers.mItems) {
    Rectangle e = l.Extent();
    if (e.IsEmpty()) continue;
    const CoordSys lcs = l.CoordinateSystem();
    if (!d->cs.IsNothing() && !lcs.IsNothing()) {
      const Shape t = Transform(lcs, d->cs, e);
      if (!t.IsNothing()) e = t.Extent();
    }
    all = all.Union(e);
  }
  return Normalized(all);
}

// An empty rectangle goes back to the layers' union.
void Map::SetFullExtent(const Rectangle& r) { d->fullExtent = Normalized(r); }

CoordSys Map::CoordinateSystem() const { return d->cs; }

void Map::SetCoordinateSystem(const CoordSys& cs) {
  d->cs = cs;
  d->MarkStale();
}

int Map::BackColor() const { return d->backColor; }

void Map::SetBackColor(int bgr) {
  d->backColor = bgr;
  d->MarkStale();
}

int Map::MousePointer() const { return d->mousePointer; }

void Map::SetMousePointer(int code) {
  d->mousePointer = code;
  if (code == moDefault)
    unsetCursor();
  else
    setCursor(CursorFor(code));
}

double Map::WidthTwips() const { return width() * d->Tppx(); }
double Map::HeightTwips() const { return height() * d->Tppy(); }

void Map::Refresh() {
  d->stale = true;
  d->frameStale = true;
  d->xorFigures.clear();
  if (!isVisible()) return;  // a hidden map draws when it is shown or exported
  if (d->Busy())
    update();
  else
    repaint();
}

void Map::CenterAt(double x, double y) {
  if (d->requested.IsEmpty()) return;
  const Point c = d->requested.Center();
  d->requested.Offset(x - c.X(), y - c.Y());
  d->MarkStale();
}

void Map::Pan() {
  Gesture g(GestureKind::Pan);
  QPointer<Map> self(this);
  const bool ok = d->Run(g);
  if (!self || !ok) return;
  const QPointF delta = g.current - g.start;
  const double u = d->UnitsPerPixel();
  if (delta.isNull() || u <= 0) {
    update();
    return;
  }
  d->requested.Offset(-delta.x() * u, delta.y() * u);
  d->MarkStale();
  repaint();
}

Point Map::ToMapPoint(double xTwips, double yTwips) const {
  return d->PixelToMap(QPointF(xTwips / d->Tppx(), yTwips / d->Tppy()));
}

void Map::FromMapPoint(const Point& p, double* xTwips, double* yTwips) const {
  const Rectangle e = d->Shown();
  const double u = d->UnitsPerPixel();
  double x = 0, y = 0;
  if (u > 0) {
    x = (p.X() - e.Left()) / u * d->Tppx();
    y = (e.Top() - p.Y()) / u * d->Tppy();
  }
  if (xTwips) *xTwips = x;
  if (yTwips) *yTwips = y;
}

double Map::ToMapDistance(double twips) const { return twips / d->Tppx() * d->UnitsPerPixel(); }

double Map::FromMapDistance(double mapDistance) const {
  const double u = d->UnitsPerPixel();
  return u > 0 ? mapDistance / u * d->Tppx() : 0;
}

void Map::DrawShape(const ShapeRef& shape, const Symbol& symbol) {
  if (auto c = d->Current()) mo::DrawShape(*c->painter, c->view, shape, symbol);
}

void Map::DrawShape(Recordset& records, const Symbol& symbol) {
  if (auto c = d->Current()) mo::DrawRecordset(*c->painter, c->view, records, symbol);
}

void Map::DrawText(const QString& text, const ShapeRef& anchor, const TextSymbol& symbol) {
  if (auto c = d->Current()) mo::DrawText(*c->painter, c->view, text, anchor, symbol);
}

// The flash is painted over the last frame without draw events, so a
// listener that flashes inside a draw event does not start the next one.
// Called inside a draw event, the flash runs once that drawing is over.
void Map::FlashShape(const ShapeRef& shape, int times) {
  if (shape.IsNothing() || times <= 0 || !isVisible() || d->flashing) return;
  if (d->Busy()) {
    QTimer::singleShot(0, this, [this, s = ToShape(shape), times] { FlashShape(s, times); });
    return;
  }
  QPointer<Map> self(this);
  if (d->stale || d->frameStale || !d->Fits(d->frame)) repaint();
  d->flash = ToShape(shape);
  d->flashing = true;
  for (int i = 0; i < times && self && isVisible(); ++i) {
    d->flashOn = true;
    repaint();
    Wait(100);
    if (!self) return;
    d->flashOn = false;
    repaint();
    Wait(100);
  }
  if (!self) return;
  // The last repaint showed the frame without the shape; anything asked for
  // meanwhile drew already, so no further paint (and no draw event) follows.
  d->flashing = false;
  d->flashOn = false;
  d->flash = Shape();
}

Rectangle Map::TrackRectangle() {
  Gesture g(GestureKind::Rectangle);
  QPointer<Map> self(this);
  if (!d->Run(g) || !self) return Rectangle();
  const QRectF r = QRectF(g.start, g.current).normalized();
  const Point tl = d->PixelToMap(r.topLeft());
  const Point br = d->PixelToMap(r.bottomRight());
  return Rectangle(tl.X(), tl.Y(), br.X(), br.Y());
}

Shape Map::TrackLine() {
  Gesture g(GestureKind::Line);
  QPointer<Map> self(this);
  if (!d->Run(g) || !self || g.vertices.size() < 2) return Shape();
  return Line(d->ToMapPoints(g.vertices));
}

Shape Map::TrackPolygon() {
  Gesture g(GestureKind::Polygon);
  QPointer<Map> self(this);
  if (!d->Run(g) || !self || g.vertices.size() < 3) return Shape();
  return Polygon(d->ToMapPoints(g.vertices));
}

Shape Map::TrackCircle() {
  Gesture g(GestureKind::Circle);
  QPointer<Map> self(this);
  if (!d->Run(g) || !self) return Shape();
  const Point c = d->PixelToMap(g.start);
  const QPointF dp = g.current - g.start;
  const double r = std::hypot(dp.x(), dp.y()) * d->UnitsPerPixel();
  return Ellipse(c.X() - r, c.Y() + r, c.X() + r, c.Y() - r);
}

// Type 0 is written as SVG whatever the file's extension: there are no
// enhanced metafiles on this platform, and SVG is the vector picture that
// documents and editors here take.
bool Map::ExportMap(int exportType, const QString& path, double scale, int flags) {
  Q_UNUSED(flags);
  return ExportPicture(exportType, path, scale, logicalDpiX() * scale, 0);
}

bool Map::ExportMapAtRatio(int exportType, const QString& path, double scale, double ratio) {
  return ratio > 0 && ExportPicture(exportType, path, scale, 0, ratio);
}

bool Map::ExportMapTo(int exportType, QIODevice* device, double scale) {
  return device && device->isWritable() && WritePicture(exportType, device, scale, logicalDpiX() * scale, 0);
}

bool Map::ExportPicture(int exportType, const QString& path, double scale, double dpi, double ratio) {
  if (path.isEmpty() || !(scale > 0) || width() <= 0 || height() <= 0) return false;
  if (exportType < moExportEMF || exportType > moExportPDF) return false;
  QSaveFile file(path);
  if (!vb::FileModes::Open(file)) return false;
  return WritePicture(exportType, &file, scale, dpi, ratio) && file.commit();
}

bool Map::WritePicture(int exportType, QIODevice* device, double scale, double dpi, double ratio) {
  if (!(scale > 0) || width() <= 0 || height() <= 0) return false;
  if (exportType < moExportEMF || exportType > moExportPDF) return false;
  const QSize size(std::max(1, qRound(width() * scale)), std::max(1, qRound(height() * scale)));
  const bool onPaper = ratio > 0;
  if (onPaper) {
    // The extent drawn, as wide as the picture's shape asks: its ground in
    // inches over the ratio is the picture's width on paper.
    const double ground = d->ViewFor(QRectF(QPointF(0, 0), size), 96).extent.Width() * 39.37;
    if (!(ground > 0)) return false;
    dpi = size.width() / (ground / ratio);
  }
  if (!(dpi > 0)) return false;
  struct PaperScope {
    bool& flag;
    bool before;
    ~PaperScope() { flag = before; }
  } paper{d->pictureOnPaper, d->pictureOnPaper};
  d->pictureOnPaper = onPaper;
  switch (exportType) {
    case moExportEMF: {
      QSvgGenerator svg;
      svg.setOutputDevice(device);
      svg.setSize(size);
      svg.setViewBox(QRect(QPoint(0, 0), size));
      svg.setResolution(qRound(dpi));
      QPainter p;
      if (!p.begin(&svg)) return false;
      d->RenderFrame(p, d->ViewFor(QRectF(QPointF(0, 0), size), dpi));
      if (!p.end()) return false;
      break;
    }
    case moExportPDF: {
      QPdfWriter pdf(device);
      pdf.setResolution(qRound(dpi));
      const QSizeF points = QSizeF(size) * (72.0 / dpi);
      pdf.setPageLayout(
          QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
      QPainter p;
      if (!p.begin(&pdf)) return false;
      d->RenderFrame(p, d->ViewFor(QRectF(0, 0, pdf.width(), pdf.height()), pdf.resolution()));
      if (!p.end()) return false;
      break;
    }
    default: {
      const bool alpha = exportType == moExportPNG;
      QImage img(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
      img.fill(ToQColor(d->backColor));
      {
        QPainter p(&img);
        d->RenderFrame(p, d->ViewFor(QRectF(QPointF(0, 0), size), dpi));
      }
      // The picture says its resolution, so that it is placed at the map's size.
      img.setDotsPerMeterX(qRound(dpi / 0.0254));
      img.setDotsPerMeterY(qRound(dpi / 0.0254));
      if (alpha ? !WritePng(img, device) : !img.save(device, exportType == moExportBMP ? "BMP" : "JPG")) return false;
      break;
    }
  }
  return true;
}

void Map::OutputMap(QPainter& painter, const QRectF& deviceRect) {
  if (!painter.isActive() || deviceRect.isEmpty()) return;
  const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96.0;
  painter.save();
  painter.setClipRect(deviceRect, Qt::IntersectClip);
  d->RenderFrame(painter, d->ViewFor(deviceRect, dpi));
  painter.restore();
}

void Map::CopyMap(double scale) {
  if (!(scale > 0) || width() <= 0 || height() <= 0) return;
  const QSize size(std::max(1, qRound(width() * scale)), std::max(1, qRound(height() * scale)));
  QImage img(size, QImage::Format_RGB32);
  img.fill(ToQColor(d->backColor));
  {
    QPainter p(&img);
    d->RenderFrame(p, d->ViewFor(QRectF(QPointF(0, 0), size), logicalDpiX() * scale));
  }
  if (QClipboard* c = QGuiApplication::clipboard()) c->setImage(img);
}

bool Map::PrintMap(const QString& docName, const QString& outputFile, bool landscape,
                   QPrinter* printer) {
  std::unique_ptr<QPrinter> own;
  if (!printer) {
    own = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer = own.get();
  }
  printer->setDocName(docName);
  if (!outputFile.isEmpty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(outputFile);
  }
  printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  const QString file = printer->outputFileName();
  const vb::FileModes::Mode mode = vb::FileModes::For(file);
  QPainter p;
  if (!p.begin(printer)) return false;
  OutputMap(p, QRectF(0, 0, printer->width(), printer->height()));
  if (!p.end()) return false;
  if (!file.isEmpty()) vb::FileModes::Give(file, mode);
  return true;
}

double Map::PrintScale() const {
  const DrawContext* c = d->Current();
  const QPaintDevice* device = c ? c->painter->device() : nullptr;
  if (!device || !(c->view.dpi > 0)) return 0;
  if (device->devType() != QInternal::Printer && !d->pictureOnPaper) return 0;
  const double inches = c->view.device.width() / c->view.dpi;
  return inches > 0 ? c->view.extent.Width() * 39.37 / inches : 0;
}

QImage Map::LayersImage() const {
  d->UpdateCache();
  return d->cache;
}

QImage Map::LastFrame() const { return d->frame; }

void Map::DrawXorFigure(const XorFigure& figure) {
  std::vector<XorFigure>& shown = d->xorFigures;
  const auto it = std::find(shown.begin(), shown.end(), figure);
  if (it != shown.end())
    shown.erase(it);
  else
    shown.push_back(figure);
  // Only the pixels the figure covers change.
  const QRect bounds = figure.kind == XorFigure::kRectangle || figure.kind == XorFigure::kEllipse
                           ? (figure.points.size() < 2 ? QRect() : BoxOf(figure))
                           : figure.points.boundingRect();
  const int m = figure.width + 1;
  update(bounds.adjusted(-m, -m, m, m));
}

const std::vector<XorFigure>& Map::XorFigures() const { return d->xorFigures; }

// --- widget events -----------------------------------------------------------

void Map::paintEvent(QPaintEvent*) {
  ++d->paintDepth;
  struct Depth {
    ~Depth() { --*n; }
    int* n;
  } depth{&d->paintDepth};
  if (d->gesture && d->gesture->started && d->gesture->kind == GestureKind::Pan) {
    d->PaintPan(this);
    return;
  }
  // While a gesture or a flash runs the last frame is shown again, without
  // draw events, unless something asked for a redraw meanwhile.
  const bool reuse =
      (d->gesture || d->flashing) && !d->stale && !d->frameStale && d->Fits(d->frame);
  if (!reuse) d->ComposeFrame();
  QPainter p(this);
  if (d->frame.isNull()) {
    p.fillRect(rect(), ToQColor(d->backColor));
    return;
  }
  p.drawImage(QPointF(0, 0), d->frame);
  d->DrawOverlay(p);
  d->DrawXorFigures(p);
}

void Map::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  d->stale = true;
  d->frameStale = true;
  d->xorFigures.clear();
}

void Map::mousePressEvent(QMouseEvent* e) {
  d->pressed = e->buttons();
  d->pressPos = e->position();
  if (d->gesture) {
    d->GesturePress(e->position());
    return;
  }
  Q_EMIT MouseDown(ButtonCode(e->button()), ShiftCode(e->modifiers()),
                   e->position().x() * d->Tppx(), e->position().y() * d->Tppy());
}

void Map::mouseReleaseEvent(QMouseEvent* e) {
  d->pressed = e->buttons();
  if (d->gesture) {
    d->GestureRelease(e->position());
    return;
  }
  Q_EMIT MouseUp(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().x() * d->Tppx(),
                 e->position().y() * d->Tppy());
}

void Map::mouseMoveEvent(QMouseEvent* e) {
  if (d->gesture) {
    d->GestureMove(e->position());
    return;
  }
  Q_EMIT MouseMove(ButtonsCode(e->buttons()), ShiftCode(e->modifiers()),
                   e->position().x() * d->Tppx(), e->position().y() * d->Tppy());
}

// The first press of a double click came as a MouseDown; the second comes
// as DblClick only.
void Map::mouseDoubleClickEvent(QMouseEvent* e) {
  d->pressed = e->buttons();
  d->pressPos = e->position();
  if (d->gesture) {
    d->GestureDoubleClick(e->position());
    return;
  }
  Q_EMIT DblClick();
}

void Map::keyPressEvent(QKeyEvent* e) {
  if (d->gesture) {
    if (e->key() == Qt::Key_Escape) d->Cancel();
    e->accept();
    return;
  }
  int code = VbKeyCode(e);
  if (code == 0) {
    QWidget::keyPressEvent(e);
    return;
  }
  Q_EMIT KeyDown(code, ShiftCode(e->modifiers()));
  e->accept();
}

void Map::LayersChanged() { d->MarkStale(); }

}  // namespace mo
