/*
 * Turns tool choices, mouse presses and key presses on one map into pointer changes, extent
 * changes and layer visibility. Ini has to come first: the other work needs the map it binds, and
 * the map's events reach the handlers only through the connections made there. SetControl stores
 * the mode tool in mControlType, which a later mouse press reads to choose between tracking a box
 * and panning. Zooms and pans end in AutoSet, which reads the layers' symbol files again and
 * compares their limits with CurrentScale. The map is held in a QPointer, so its null tests also
 * cover a map destroyed meanwhile.
 */
#include "map/core/MoShowControl.h"

#include <cmath>

#include "map/core/MapMouse.h"
#include "map/display/MoSymbol.h"
#include "platform/mo/Renderers.h"
#include "platform/mo/Symbol.h"

namespace {

// A renderer that only writes labels.
bool IsLabelling(const mo::Renderer *r) {
  // A layer without a renderer passes null, for which both casts give null, so the answer is
  // false.
  return dynamic_cast<const mo::LabelRenderer *>(r) ||
         dynamic_cast<const mo::LabelPlacer *>(r);
}

// One factory shared by all controllers. As a local static it is constructed on first use, so it
// can be set during the start of the program whatever the order of initialisation.
MoShowControl::IdentifyFactory &IdentifyFactoryRef() {
  static MoShowControl::IdentifyFactory factory;
  return factory;
}

} // namespace

MoShowControl::MoShowControl(QObject *parent) : QObject(parent) {}

MoShowControl::~MoShowControl() {
  for (const auto &c : mConnections)
    QObject::disconnect(c);
}

void MoShowControl::Ini(mo::Map *myMap, QWidget *ownerForm,
                        MoShowControlLegend *mLegend, QWidget *mapForm,
                        bool infoCanEdit) {
  Q_UNUSED(mapForm);
  // A null owner or layer list keeps the one from an earlier call; a null map likewise leaves the
  // earlier binding in place.
  if (ownerForm)
    mOwnerForm = ownerForm;
  if (mLegend)
    this->mLegend = mLegend;
  if (!myMap)
    return;
  // Ini may run again, for the same map or another. Without dropping the old connections, one
  // event would run its handler twice, or the former map would still drive this controller.
  for (const auto &c : mConnections)
    QObject::disconnect(c);
  mConnections.clear();
  mMap = myMap;
  mInfoCanEdit = infoCanEdit;
  mConnections << connect(myMap, &mo::Map::MouseDown, this,
                          &MoShowControl::Map1_MouseDown)
               << connect(myMap, &mo::Map::KeyDown, this,
                          &MoShowControl::Map1_KeyDown)
               << connect(myMap, &mo::Map::AfterTrackingLayerDraw, this,
                          &MoShowControl::Map1_AfterTrackingLayerDraw);
  // Made once and kept, so a later Ini only binds the same tool to the new map. One plugged in
  // through SetIdentify is not replaced.
  if (!mIdentify && IdentifyFactoryRef())
    mIdentify = IdentifyFactoryRef()();
  if (mIdentify)
    mIdentify->Ini(myMap, mOwnerForm, infoCanEdit);
  if (!mTip)
    mTip = std::make_shared<MoShowControlMoTip>();
  mTip->Ini(myMap);
  // Only the switch is set here; no layer changes until something calls AutoSet.
  mAutoSet = true;
}

void MoShowControl::SetIdentifyFactory(IdentifyFactory factory) {
  IdentifyFactoryRef() = std::move(factory);
}

void MoShowControl::SetIdentify(
    std::shared_ptr<MoShowControlIdentify> identify) {
  mIdentify = std::move(identify);
  // Before a map is bound the tool is only stored, and Ini binds it later.
  if (mIdentify && mMap)
    mIdentify->Ini(mMap, mOwnerForm, mInfoCanEdit);
}

void MoShowControl::SetTip(std::shared_ptr<MoShowControlTip> tip) {
  mTip = std::move(tip);
  if (mTip && mMap)
    mTip->Ini(mMap);
}

void MoShowControl::SetMeasureWindows(MoShowControlMeasure *range,
                                      MoShowControlMeasure *area) {
  mRange = range;
  mArea = area;
}

int MoShowControl::CurrentScale() const {
  if (!mMap)
    return 0;
  // A twip is 1/1440 inch and 39.37 is inches per metre, so the extent is taken to be in metres. A
  // map 14400 twips wide is 10 inches; showing 1000 m it gives 1000 * 39.37 / 10 = 3937.
  const double inches = mMap->WidthTwips() / 1440.0;
  if (!(inches > 0))
    return 0;
  return static_cast<int>(std::floor(mMap->Extent().Width() * 39.37 / inches));
}

void MoShowControl::ScaleAboutCentre(double factor) {
  // The centre is read before the extent changes, so that CenterAt can restore it afterwards.
  const mo::Point c = mMap->Extent().Center();
  mo::Rectangle r = mMap->Extent();
  r.ScaleRectangle(factor);
  mMap->SetExtent(r);
  mMap->CenterAt(c.X(), c.Y());
}

void MoShowControl::SetControl(int myControlType, int activeLayerIndex) {
  if (!mMap)
    return;
  const auto tip = [this](bool on) {
    if (mTip)
      mTip->SetKey(on);
  };
  const auto identify = [this](bool on) {
    if (mIdentify)
      mIdentify->SetShow(on);
  };
  const auto measure = [this](MoShowControlMeasure *w) {
    if (w)
      w->Show(mMap, this, mOwnerForm);
  };
  switch (myControlType) {
  case 0:
    mMap->SetMousePointer(mo::moDefault);
    mControlType = 0;
    tip(false);
    identify(false);
    break;
  case 1:
  case 2:
  case 3:
    mMap->SetMousePointer(myControlType == 1   ? mo::moZoomIn
                          : myControlType == 2 ? mo::moZoomOut
                                               : mo::moPan);
    mControlType = myControlType;
    tip(false);
    identify(false);
    break;
  case 4:
    mMap->SetMousePointer(mo::moIdentify);
    mControlType = 4;
    identify(true);
    tip(false);
    break;
  case 5:
  case 6:
    mMap->SetMousePointer(mo::moPencil);
    mControlType = myControlType;
    tip(false);
    identify(false);
    measure(myControlType == 5 ? mRange : mArea);
    break;
  case 7:
  // The one-shot zooms leave mControlType alone, so the next press still serves the mode tool
  // chosen before. An extent 1000 wide becomes 500 with tool 7 and 1500 with tool 8.
  case 8:
    ScaleAboutCentre(myControlType == 7 ? 0.5 : 1.5);
    AutoSet();
    break;
  case 9:
    if (activeLayerIndex != -1) {
      const mo::Rectangle e = mMap->Layers().Item(activeLayerIndex).Extent();
      // An empty extent, as of a layer with nothing to show, keeps the present view.
      if (!e.IsEmpty())
        mMap->SetExtent(e);
      AutoSet();
    }
    break;
  case 10: {
    mMap->SetExtent(mMap->FullExtent());
    // The extent is read back from the map, so the slight shrink applies to what the map now
    // shows: a width of 1000 becomes 995.
    mo::Rectangle r = mMap->Extent();
    r.ScaleRectangle(0.995);
    mMap->SetExtent(r);
    AutoSet();
    break;
  }
  case 11:
    tip(true);
    identify(false);
    mMap->SetMousePointer(mo::moDefault);
    mControlType = 11;
    break;
  // Returns before the signal, so listeners hear nothing of an unknown number.
  default:
    CloseMeasureWindows();
    return;
  }
  // The signal takes a reference, so a copy is passed: a handler that changes it does not alter
  // the tool. For tools 7 to 10 the number sent differs from ControlType().
  int code = myControlType;
  Q_EMIT ControlTypeChange(code);
  CloseMeasureWindows();
}

// Closing a measuring window re-enters SetControl with tool 0, which lands
// here again; by then the window is no longer loaded.
void MoShowControl::CloseMeasureWindows() {
  if (mControlType != 5 && mRange && mRange->IsLoaded())
    mRange->Unload();
  if (mControlType != 6 && mArea && mArea->IsLoaded())
    mArea->Unload();
}

void MoShowControl::SetAutoSet(bool on) {
  // Set before the call below, because AutoSet returns at once while the switch is off. Switching
  // off does not touch visibility: a layer hidden by its scale limit stays hidden.
  mAutoSet = on;
  if (on) {
    AutoSet();
  } else if (mMap) {
    // Every renderer goes, a thematic one included.
    for (int i = 0; i < mMap->Layers().Count(); ++i) {
      mo::Layer layer = mMap->Layers().Item(i);
      if (mo::MapLayer *ml = layer.AsMapLayer())
        ml->SetRenderer(nullptr);
    }
  }
  if (mMap)
    mMap->TrackingLayer().Refresh(true);
}

void MoShowControl::AutoSet() {
  if (!mAutoSet || !mMap)
    return;
  const MoSymbol files;
  for (int i = 0; i < mMap->Layers().Count(); ++i) {
    mo::Layer layer = mMap->Layers().Item(i);
    if (layer.IsNothing())
      continue;
    const auto record =
        files.ReadSymbolSpecial(layer.Tag() + layer.Name() + ".xml");
    if (!record)
      continue;
    // -1 means no limit, and visibility is then left as it is. The limit itself still shows the
    // layer: with 50000, a scale of 50000 shows it and 50001 hides it.
    if (record->MapShowScale != -1) {
      layer.SetVisible(CurrentScale() <= record->MapShowScale);
      // The layer list is addressed by map layer index, so it must keep the same order as the map.
      if (mLegend)
        mLegend->SetLayerVisible(i, layer.Visible());
    }
    mo::MapLayer *ml = layer.AsMapLayer();
    // A layer that is no MapLayer gives null here: it follows the display limit but gets no
    // labels.
    if (record->LableShowScale != -1 && ml) {
      if (CurrentScale() > record->LableShowScale) {
        // Beyond the label scale the labels go; a thematic map that another
        // tool put on stays, since there is no label to take off it.
        if (IsLabelling(ml->Renderer().get()))
          ml->SetRenderer(nullptr);
      } else {
        SetLayerLabel(ml, record->LableFieldName, record->LableFieldFont,
                      record->LableFieldFontForeColor);
      }
    }
  }
}

void MoShowControl::SetLayerLabel(mo::MapLayer *layer, const QString &field,
                                  const QFont &font, int color) {
  if (!layer)
    return;
  // The renderer goes whatever its kind, without the IsLabelling test that AutoSet makes beyond
  // the label scale.
  if (field.isEmpty()) {
    layer->SetRenderer(nullptr);
    return;
  }
  auto r = std::make_shared<mo::LabelRenderer>();
  r->SetField(field);
  r->Symbol(0).SetFont(font);
  r->Symbol(0).SetColor(color);
  r->SetAllowDuplicates(true);
  layer->SetRenderer(r);
}

void MoShowControl::MoMapScroll1_Scroll() { AutoSet(); }

void MoShowControl::ZoomByRectangle(int tool, const mo::Rectangle &dragged,
                                    double x, double y) {
  if (!mMap || dragged.IsEmpty())
    return;
  // Distances come in twips and are turned into pixels below. A map 800 pixels and 12000 twips
  // wide has 15 twips per pixel, so a side of 45 twips is 3 pixels and counts as small; 15 is also
  // the fallback for a map without width.
  const double wPx = mMap->FromMapDistance(dragged.Width());
  const double hPx = mMap->FromMapDistance(dragged.Height());
  const double twipsPerPixel =
      mMap->width() > 0 ? mMap->WidthTwips() / mMap->width() : 15;
  // Both sides must be small: a box 2 by 50 pixels is still a drag.
  const bool click =
      wPx / twipsPerPixel < kClickPixels && hPx / twipsPerPixel < kClickPixels;
  if (click) {
    // Converted before the extent changes, since x and y belong to the view in which the button
    // was pressed.
    const mo::Point p = mMap->ToMapPoint(x, y);
    mo::Rectangle r = mMap->Extent();
    r.ScaleRectangle(tool == 1 ? 0.8 : 1.2);
    mMap->SetExtent(r);
    mMap->CenterAt(p.X(), p.Y());
  } else if (tool == 1) {
    mMap->SetExtent(dragged);
  } else {
    // Zoom out by the ratio of the widths; where the box was plays no part.
    // A box of no width (a vertical drag) goes by its height.
    const mo::Rectangle e = mMap->Extent();
    const double factor = dragged.Width() > 0 ? e.Width() / dragged.Width()
                                              : e.Height() / dragged.Height();
    // With an extent 1000 wide and a box 250 wide the factor is 4, and the new extent is 4000
    // wide.
    mo::Rectangle r = e;
    r.ScaleRectangle(factor);
    mMap->SetExtent(r);
  }
  AutoSet();
}

void MoShowControl::Map1_MouseDown(int button, int shift, double x, double y) {
  if (button != 1 || shift != 0 || !mMap || !MapMouse::ForTools(mMap))
    return;
  switch (mControlType) {
  case 1:
  case 2: {
    const mo::Rectangle r = mMap->TrackRectangle();
    // Tracking lasts until the drag ends, and the map can be destroyed in that time, so it is
    // tested again; the pan below does the same.
    if (mMap)
      ZoomByRectangle(mControlType, r, x, y);
    break;
  }
  case 3:
    mMap->Pan();
    if (mMap)
      AutoSet();
    break;
  default:
    break;
  }
}

// Works whichever mode tool is current, as both zooms leave it unchanged. Other sums do nothing.
void MoShowControl::Map1_KeyDown(int &keyCode, int shift) {
  const int sum = keyCode + shift;
  if (sum == 189)
    SetControl(7, -1);
  else if (sum == 191)
    SetControl(8, -1);
}

void MoShowControl::Map1_AfterTrackingLayerDraw(QPainter *hDC) {
  Q_UNUSED(hDC);
  if (mHighlight.IsNothing() || !mMap)
    return;
  // Drawn anew after each drawing of the tracking layer, as the shape is no part of that layer.
  // Shapes other than polygons and lines keep the default symbol.
  mo::Symbol symbol;
  if (mHighlight.ShapeType() == mo::moShapeTypePolygon) {
    symbol.SetSymbolType(2);
    symbol.SetStyle(8);
    symbol.SetColor(255);
    symbol.SetOutlineColor(16711680);
    symbol.SetSize(2);
  } else if (mHighlight.ShapeType() == mo::moShapeTypeLine) {
    symbol.SetSymbolType(1);
    symbol.SetStyle(0);
    symbol.SetColor(16711680);
    symbol.SetSize(2);
  }
  mMap->DrawShape(mHighlight, symbol);
}
