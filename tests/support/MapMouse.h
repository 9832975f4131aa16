#pragma once
// Mouse and key events on a map widget at whole pixels, for the tests of the
// map tools, and shapes drawn through pixels.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/mo/Map.h"
#include "platform/mo/Shape.h"

namespace map_mouse {

// Mouse and key events on a map widget, at whole pixels, and the map points
// those pixels stand for.
class Mouse {
 public:
  explicit Mouse(mo::Map& map) : mMap(map) {}
  mo::Point At(int x, int y) const {
    return mMap.ToMapPoint(x * Tppx(), y * Tppy());
  }
  QPoint PixelOf(const mo::Point& p) const {
    double x = 0, y = 0;
    mMap.FromMapPoint(p, &x, &y);
    return QPoint(static_cast<int>(std::lrint(x / Tppx())), static_cast<int>(std::lrint(y / Tppy())));
  }
  void Press(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mousePress(&mMap, Qt::LeftButton, m, QPoint(x, y));
    mHeld = true;
  }
  // A move as the window system sends it, with the button held or not.
  void Move(int x, int y) {
    const QPoint pos(x, y);
    QMouseEvent e(QEvent::MouseMove, pos, mMap.mapToGlobal(pos), Qt::NoButton,
                  mHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&mMap, &e);
  }
  void Release(int x, int y) {
    QTest::mouseRelease(&mMap, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    mHeld = false;
  }
  void Click(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Press(x, y, m);
    Release(x, y);
  }
  // Press, release, the double click and its release, as a user's double
  // click comes.
  void DoubleClick(int x, int y) {
    Click(x, y);
    QTest::mouseDClick(&mMap, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    Release(x, y);
  }
  void Drag(int x0, int y0, int x1, int y1) {
    Press(x0, y0);
    Move((x0 + x1) / 2, (y0 + y1) / 2);
    Move(x1, y1);
    Release(x1, y1);
  }
  void Delete() { QTest::keyClick(&mMap, Qt::Key_Delete); }

 private:
  double Tppx() const { return mMap.WidthTwips() / mMap.width(); }
  double Tppy() const { return mMap.HeightTwips() / mMap.height(); }
  mo::Map& mMap;
  bool mHeld = false;
};

// A ring through the pixels given, as map points.
inline mo::Points PixelRing(const Mouse& m, std::initializer_list<std::pair<int, int>> px) {
  mo::Points r;
  for (const auto& [x, y] : px) r.Add(m.At(x, y));
  return r;
}
inline mo::Shape PixelSquare(const Mouse& m, int x0, int y0, int x1, int y1) {
  return mo::Shape(mo::Polygon(PixelRing(m, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})));
}


}  // namespace map_mouse
