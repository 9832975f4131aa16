/*
 * Fits a top-level window onto its screen when it is first shown: shrinks it to the free area,
 * centres it unless it was given a place, and pulls it inside the edges. An event filter on the
 * application calls PlaceOnScreen at Show events, and a property on the window keeps later shows
 * from moving it again.
 */
#include "platform/vb/WindowsOnScreen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace vb {
namespace {

// Set on a window once it was placed, so that it is placed once only.
const char* const kPlaced = "vbPlacedOnScreen";

bool Placeable(const QWidget* w) {
  if (!w->isWindow() || w->property(kPlaced).toBool()) return false;
  switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow:
      return false;
    default:
      break;
  }
  // Refused without being marked as placed, so such a window is still placed if it is later shown
  // in its normal state.
  return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// The frame the window system adds around the window: known once it was
// shown; before that a title bar is assumed for a framed window.
QMargins FrameOf(const QWidget* w) {
  const QRect frame = w->frameGeometry(), inner = w->geometry();
  if (frame != inner)
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
  if (w->windowFlags() & Qt::FramelessWindowHint || QGuiApplication::platformName() == QLatin1String("offscreen"))
    return {};
  const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
  return QMargins(1, std::max(title, 24), 1, 1);
}

class Guard : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The filter runs before the widget handles the event; returning false lets the event go on to
    // it.
    if (e->type() == QEvent::Show && o->isWidgetType()) PlaceOnScreen(static_cast<QWidget*>(o));
    return false;
  }
};

}  // namespace

void PlaceOnScreen(QWidget* w) {
  if (!w || !Placeable(w)) return;
  w->setProperty(kPlaced, true);
  QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
  QScreen* screen = w->screen();
  // A visible owner decides the screen, so a dialog opens where its owner is.
  if (owner && owner->isVisible() && owner->screen()) screen = owner->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins m = FrameOf(w);
  const int padW = m.left() + m.right(), padH = m.top() + m.bottom();

  QSize size = w->size();
  const QSize room(area.width() - padW, area.height() - padH);
  if (size.width() > room.width() || size.height() > room.height()) {
    // The minimum size wins over the room, so the window may stay larger than the screen.
    size = size.boundedTo(room).expandedTo(w->minimumSize());
    w->resize(size);
  }
  const QSize outer(size.width() + padW, size.height() + padH);
  QPoint at = w->pos();  // of the frame
  if (!w->testAttribute(Qt::WA_Moved)) {
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : area;
    at = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
  }
  // For an area from 0 to 1919 and a width of 800, x ends between 0 and 1120. For a width of 2000
  // the upper bound would be -80; raising it to the left edge keeps the bounds in order, as clamp
  // requires, and the left side in view.
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
  // An unplaced window is moved even to where it already is, since move() marks the position as
  // chosen.
  if (at != w->pos() || !w->testAttribute(Qt::WA_Moved)) w->move(at);
}

void KeepWindowsOnScreen() {
  static Guard* guard = nullptr;
  // Without an application nothing is installed, and a later call can try again.
  if (guard || !qApp) return;
  guard = new Guard;
  guard->setParent(qApp);
  qApp->installEventFilter(guard);
}

}  // namespace vb
