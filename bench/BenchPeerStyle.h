#pragma once
// What the drawing benchmarks share with their peers (render_qgis.py,
// sde_qgis.py): the style the county is drawn in, and the extent a map of
// the image's shape shows.

#include <QColor>

#include "platform/mo/Rectangle.h"
#include "platform/mo/Symbol.h"

// Fill 181,217,156 with a one-pixel outline 60,110,40.
inline mo::Symbol PeerFillSymbol() {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetColor(mo::FromQColor(QColor(181, 217, 156)));
  s.SetOutline(true);
  s.SetOutlineColor(mo::FromQColor(QColor(60, 110, 40)));
  s.SetSize(1);
  return s;
}

// `r` grown about its centre to the shape of a width x height image.
inline mo::Rectangle FittedTo(const mo::Rectangle& r, int width, int height) {
  double w = r.Width(), h = r.Height();
  if (w / h < double(width) / height)
    w = h * width / height;
  else
    h = w * height / width;
  const mo::Point c = r.Center();
  return mo::Rectangle(c.X() - w / 2, c.Y() + h / 2, c.X() + w / 2, c.Y() - h / 2);
}
