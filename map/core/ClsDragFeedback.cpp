#include "map/core/ClsDragFeedback.h"

#include <QEvent>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"

namespace {

// Whole pixels as the window's integer coordinates take them (half to even).
int ToPixel(double v) { return static_cast<int>(std::lrint(v)); }

// A transparent surface over the map window that shows outlines drawn in
// "not (black xor screen)": every outline pixel takes the inverted colour of
// what is under it. An outline drawn twice cancels out, as on a device
// context in that drawing mode; outlines that cross each other invert each
// other's pixels.
class OutlineSurface : public QWidget {
 public:
  explicit OutlineSurface(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    show();
    raise();
  }

  // The rectangle of a window-context Rectangle(left, top, right, bottom):
  // its outline runs from (left, top) to (right - 1, bottom - 1).
  void Toggle(int left, int top, int right, int bottom) {
    const QRect r(QPoint(std::min(left, right), std::min(top, bottom)),
                  QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    if (!mDrawn.removeOne(r)) mDrawn.append(r);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    for (const QRect& r : mDrawn) {
      if (r.width() <= 0 || r.height() <= 0) continue;
      // Four edges that share no pixel, so that each pixel is inverted once.
      p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::black);
      if (r.height() > 1) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
      if (r.height() > 2) {
        p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), Qt::black);
        if (r.width() > 1) p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), Qt::black);
      }
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
      setGeometry(parentWidget()->rect());
    return false;
  }

 private:
  QList<QRect> mDrawn;
};

}  // namespace

ClsDragFeedback::ClsDragFeedback() = default;

ClsDragFeedback::~ClsDragFeedback() { delete mSurface.data(); }

void ClsDragFeedback::DragStart(const mo::Rectangle& rectangle, mo::Map& map, double X, double Y) {
  delete mSurface.data();  // a drag that was never finished
  mMap = &map;
  mSurface = new OutlineSurface(&map);
  MapRectToPixels(rectangle, mLeft, mTop, mRight, mBottom);
  DrawOutline();
  mX = ToPixel(X / vb::Screen::TwipsPerPixelX());
  mY = ToPixel(Y / vb::Screen::TwipsPerPixelY());
}

void ClsDragFeedback::DragMove(double X, double Y) {
  if (!Dragging() || !mMap) return;
  const int x = ToPixel(X / vb::Screen::TwipsPerPixelX());
  const int y = ToPixel(Y / vb::Screen::TwipsPerPixelY());
  DrawOutline();  // erases it at the old place
  mLeft += x - mX;
  mRight += x - mX;
  mTop += y - mY;
  mBottom += y - mY;
  DrawOutline();
  mX = x;
  mY = y;
}

mo::Rectangle ClsDragFeedback::DragFinish() {
  if (!Dragging() || !mMap) {
    delete mSurface.data();
    return mo::Rectangle();
  }
  DrawOutline();
  delete mSurface.data();
  mo::Rectangle rectangle;
  PixelsRectToMap(mLeft, mTop, mRight, mBottom, rectangle);
  return rectangle;
}

void ClsDragFeedback::PixelsRectToMap(int xMin, int yMin, int xMax, int yMax,
                                      mo::Rectangle& rectangle) const {
  if (!mMap) return;
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();
  const mo::Point topLeft = mMap->ToMapPoint(xMin * tx, yMin * ty);
  const mo::Point bottomRight = mMap->ToMapPoint(xMax * tx, yMax * ty);
  rectangle.SetLeft(topLeft.X());
  rectangle.SetTop(topLeft.Y());
  rectangle.SetRight(bottomRight.X());
  rectangle.SetBottom(bottomRight.Y());
}

void ClsDragFeedback::MapRectToPixels(const mo::Rectangle& rectangle, int& left, int& top,
                                      int& right, int& bottom) const {
  if (!mMap) return;
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();
  double x = 0, y = 0;
  mMap->FromMapPoint(mo::Point(rectangle.Left(), rectangle.Top()), &x, &y);
  left = ToPixel(x / tx);
  top = ToPixel(y / ty);
  mMap->FromMapPoint(mo::Point(rectangle.Right(), rectangle.Bottom()), &x, &y);
  right = ToPixel(x / tx);
  bottom = ToPixel(y / ty);
}

void ClsDragFeedback::DrawOutline() {
  if (auto* surface = static_cast<OutlineSurface*>(mSurface.data()))
    surface->Toggle(mLeft, mTop, mRight, mBottom);
}
