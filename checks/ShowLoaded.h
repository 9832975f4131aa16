#pragma once
// The one window of a kind, shown as the check windows show it: made on
// first use, given to `owner`, `prepare`d (its map) at every showing, and
// loaded afresh (`load`) when it was not open, since closing unloads it.

#include <QPointer>

#include "foundation/SingleWindow.h"

template <class W, class Make, class Prepare, class Load>
W* ShowLoaded(QPointer<W>& w, QWidget* owner, Make make, Prepare prepare, Load load) {
  const bool loaded = w && w->isVisible();
  SingleWindowOf(w, owner, make);
  prepare(w.data());
  if (!loaded) load(w.data());
  ShowCentred(w);
  return w;
}
