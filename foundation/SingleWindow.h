#pragma once
// The one instance of a window type, and how it comes to the front.

#include <QGuiApplication>
#include <algorithm>
#include <QPointer>
#include <QScreen>
#include <QWidget>

// Puts the window in the middle of its screen (the primary one before it has
// a screen); a window larger than the screen keeps its top-left corner, and
// so its title bar, on the screen.
inline void CentreOnScreen(QWidget* window) {
  if (const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = s->availableGeometry();
    const QPoint at = area.center() - window->rect().center();
    window->move(std::max(at.x(), area.left()), std::max(at.y(), area.top()));
  }
}

// Centres the window and shows, raises and activates it.
inline void ShowCentred(QWidget* window) {
  CentreOnScreen(window);
  window->show();
  window->raise();
  window->activateWindow();
}

// The window, made by `make` on first use; one made before is given to
// `owner` when another window opens it now.
template <class W, class Make>
W* SingleWindowOf(QPointer<W>& window, QWidget* owner, Make make) {
  if (!window)
    window = make();
  else if (window->parentWidget() != owner)
    window->setParent(owner, window->windowFlags());
  return window;
}

// Made by `make` on first use and then centred; a window already made keeps
// its place. Either way it is shown, raised and activated.
template <class W, class Make>
W* ShowSingleWindow(QPointer<W>& window, Make make) {
  const bool made = !window;
  if (made) window = make();
  window->show();
  if (made) CentreOnScreen(window);
  window->raise();
  window->activateWindow();
  return window;
}
