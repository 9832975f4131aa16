#pragma once
// The keys a user may press anywhere in a window, pressed everywhere: each
// visible, enabled widget of the window that takes focus by Tab gets the
// focus and then each key, as the keyboard sends it.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <initializer_list>

namespace key_sweep {

// Presses every key of `keys` on every focusable widget of `window` (the
// window itself too when it takes focus). Returns how many widgets got them.
inline int PressEverywhere(QWidget* window, std::initializer_list<Qt::Key> keys) {
  window->activateWindow();
  QList<QPointer<QWidget>> widgets{window};
  for (QWidget* w : window->findChildren<QWidget*>()) widgets.append(w);
  int pressed = 0;
  for (const QPointer<QWidget>& w : widgets) {
    if (!w || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    w->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : keys) {
      if (!w) break;
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.data();
      QTest::keyClick(target, key);
      QApplication::processEvents();
    }
    ++pressed;
  }
  return pressed;
}

}  // namespace key_sweep
