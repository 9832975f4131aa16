#pragma once
// The look of KML points listed over a map (the KML reader and the precise
// editor's KML panel): 8-point numbers, a red line through the points, blue
// markers and a red highlight, both outlined green.

#include <QFont>

#include "platform/mo/Symbol.h"

struct KmlPointSymbols {
  mo::TextSymbol number;
  mo::Symbol line;
  mo::Symbol point;
  mo::Symbol highlight;

  static mo::Symbol Marker(int color) {
    mo::Symbol s;
    s.SetSymbolType(mo::moPointSymbol);
    s.SetStyle(mo::moCircleMarker);
    s.SetSize(4);
    s.SetColor(color);
    s.SetOutline(true);
    s.SetOutlineColor(0x00FF00);  // green
    return s;
  }

  KmlPointSymbols() : point(Marker(0xFF0000)), highlight(Marker(0x0000FF)) {
    QFont font = number.Font();
    font.setPointSize(8);
    font.setBold(false);
    number.SetFont(font);
    line.SetSymbolType(mo::moLineSymbol);
    line.SetStyle(mo::moSolidLine);
    line.SetSize(1);
    line.SetColor(0x0000FF);  // red
  }
};
