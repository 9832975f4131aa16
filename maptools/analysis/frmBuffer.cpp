/*
 * Turns one feature clicked on the map into a buffer polygon, lists its vertices and draws it. A
 * mouse-down stores the picked shape with its coordinate system and runs MakeBuffer, which the
 * button runs again for the same pick after the distance is changed. MakeBuffer leaves the result
 * in mBufferShape, and each later tracking-layer draw paints it from there.
 */
#include "maptools/analysis/frmBuffer.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "coordwin/VertexList.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/TrackingLayer.h"
#include "platform/vb/Conversion.h"

frmBuffer::frmBuffer(QWidget* parent) : VertexListWindow(QStringLiteral("缓冲区分析"), parent) {
  LayOut({}, 4995, 3585);
  connect(Command19, &QPushButton::clicked, this, [this] { MakeBuffer(); });
}

// Inside the destructor the call resolves to this class's Unload, which hands on to the base's.
frmBuffer::~frmBuffer() { Unload(); }

void frmBuffer::SetUpTracking(mo::Map& map) {
  // The vertex marker of the tracking layer; it stays on the map afterwards.
  mo::TrackingLayer& tracking = map.TrackingLayer();
  tracking.SetSymbolCount(1);
  tracking.Symbol(0) = MoNormal::CircleMarker(3, 0x0000FF, 0x00FF00);
}

void frmBuffer::Unload() {
  mBufferShape = mo::Shape();
  VertexListWindow::Unload();
}

// The last pick and its buffer are dropped before the search, so a click that hits nothing leaves
// no shape for the button to buffer.
void frmBuffer::Map1_MouseDown(double x, double y) {
  mPickedShape = mo::Shape();
  mPickedSystem = mo::CoordSys();
  mBufferShape = mo::Shape();
  mHighlight.reset();
  if (!mLink.Map()) return;
  const std::optional<MapPick::Hit> hit = MapPick::FeatureAt(*mLink.Map(), x, y, true);
  if (!hit) return;
  mPickedShape = hit->Shape;
  mPickedSystem = hit->System;
  MakeBuffer();
}

void frmBuffer::MakeBuffer() {
  mBufferShape = mo::Shape();
  mHighlight.reset();
  const QString typed = Text1->text();
  if (!vb::IsNumeric(typed) || mPickedShape.IsNothing() || !mLink.Map()) return;
  mLink.Map()->FlashShape(mPickedShape, 1);
  // The distance is cut down to a whole number: 12.7 buffers by 12, and 0.5 by 0.
  mBufferShape = mPickedShape.Buffer(std::floor(vb::Val(typed)));
  mo::TrackingLayer& tracking = mLink.Map()->TrackingLayer();
  tracking.ClearEvents();
  ctl::ListItems& items = ListView1->ListItems();
  items.Clear();
  const mo::Polygon* buffer = mBufferShape.AsPolygon();
  if (!buffer) {
    mLink.Map()->TrackingLayer().Refresh(true);
    return;
  }
  const mo::Parts& parts = buffer->Parts();
  for (int p = 0; p < parts.Count(); ++p) {
    const std::vector<mo::Point>& ring = parts.Item(p).Vertices();
    // Index 0 is the one marker symbol that SetUpTracking made.
    for (const mo::Point& vertex : ring) tracking.AddEvent(mo::Shape(vertex), 0);
    VertexList::AddPoints(*ListView1, ring, mPickedSystem);
    // A part row goes between rings only, so two parts give one such row and a single part none.
    if (p + 1 < parts.Count()) VertexList::AddPart(*ListView1);
  }
  tracking.Refresh(true);
}

void frmBuffer::Map1_AfterTrackingLayerDraw() {
  if (!mLink.Map()) return;
  if (!mBufferShape.IsNothing()) {
    mo::Symbol s;
    s.SetSymbolType(mo::moFillSymbol);
    s.SetStyle(mo::moTransparentFill);
    s.SetSize(2);
    s.SetOutline(true);
    s.SetOutlineColor(0x0000FF);
    s.SetColor(0x00FFFF);
    mLink.Map()->DrawShape(mBufferShape, s);
  }
  // The base draws last, so what it draws lies over the buffer's outline.
  VertexListWindow::Map1_AfterTrackingLayerDraw();
}

