#pragma once
// The tool state and display controller of one map control: switches the
// map between the common tools (select, zoom in and out, pan, identify,
// measuring, attribute tips), performs the one-shot zooms, answers the map's
// mouse-down and key-down for the tools it owns, and after every change of
// extent shows each layer and its labels only at the scales its symbol file
// allows (AutoSet).
//
// Tool numbers: 0 select, 1 zoom in, 2 zoom out, 3 pan, 4 identify,
// 5 measure distance, 6 measure area, 11 attribute tips (mode tools);
// 7 zoom in ×0.5, 8 zoom out ×1.5, 9 extent of one layer, 10 full extent
// (one-shot tools, the current tool stays). One mode tool at a time: each
// switches the others' parts off (identify, tip, measuring windows). No tool
// answers a press while a window holds the map's mouse (MapMouse).
//
// The identify tool, the measuring windows, the attribute tip and the layer
// list live elsewhere; they plug in through the small interfaces below, and
// a tool whose part is not plugged in only switches the mouse pointer.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "map/core/MoTip.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Shape.h"

class MoShowControl;

// The identify tool (tool 4): bound once to a map, then switched on and off.
class MoShowControlIdentify {
public:
  virtual ~MoShowControlIdentify() = default;
  virtual void Ini(mo::Map *map, QWidget *ownerForm, bool canEdit) = 0;
  virtual void SetShow(bool on) = 0;
};

// The attribute tip (tool 11).
class MoShowControlTip {
public:
  virtual ~MoShowControlTip() = default;
  virtual void Ini(mo::Map *map) = 0;
  virtual void SetKey(bool on) = 0;
};

// The attribute tip of the map core, which the controller makes for itself
// when no other tip is plugged in.
class MoShowControlMoTip : public MoShowControlTip {
public:
  void Ini(mo::Map *map) override { mTip.Ini(map); }
  void SetKey(bool on) override { mTip.SetKey(on); }
  MoTip &Tip() { return mTip; }

private:
  MoTip mTip;
};

// A measuring window (tools 5 and 6). Show gets the map and the controller
// and shows the window modeless over the owner (none when null). Unload
// closes a loaded window; the window then refreshes the tracking layer and
// calls SetControl(0, -1) on its controller itself.
class MoShowControlMeasure {
public:
  virtual ~MoShowControlMeasure() = default;
  virtual void Show(mo::Map *map, MoShowControl *controller,
                    QWidget *ownerForm) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Unload() = 0;
};

// The layer list that mirrors layer visibility (its check boxes).
class MoShowControlLegend {
public:
  virtual ~MoShowControlLegend() = default;
  virtual void SetLayerVisible(int index, bool visible) = 0;
};

class MoShowControl : public QObject {
  Q_OBJECT
public:
  explicit MoShowControl(QObject *parent = nullptr);
  ~MoShowControl() override;

  // Binds the controller: keeps a given owner form and layer list; with a
  // map, sinks its events, binds the identify tool and the tip to it and
  // switches the display rules on. Without a map nothing further is bound.
  // `mapForm` is accepted and not used.
  void Ini(mo::Map *myMap, QWidget *ownerForm, MoShowControlLegend *mLegend,
           QWidget *mapForm, bool infoCanEdit);
  // Selects a tool (numbers above); activeLayerIndex is used by tool 9 only
  // (-1 for none). Any other number only closes the measuring windows that
  // do not belong to the current tool. Nothing without a bound map.
  void SetControl(int myControlType, int activeLayerIndex);
  // The display rules switch. On runs AutoSet at once; off takes every
  // renderer off every layer, thematic ones included. Either way the
  // tracking layer is refreshed with erase.
  void SetAutoSet(bool on);
  // Applies each layer's display and label scales from its symbol file
  // <Tag><Name>.xml. A layer without a readable file is left alone. Up to
  // the label scale the layer gets its label renderer in place of any other;
  // beyond it a labelling renderer is taken off, while a thematic map (any
  // other renderer) stays.
  void AutoSet();
  // The wheel zoom's Scroll handler.
  void MoMapScroll1_Scroll();

  // The scale denominator of the bound map (0 without one).
  int CurrentScale() const;

  int ControlType() const { return mControlType; }
  mo::Map *Map1() const { return mMap; }

  // The parts that do the work of tools 4, 5, 6 and 11, and the layer list.
  // The controller does not own the measuring windows and the layer list.
  void SetIdentify(std::shared_ptr<MoShowControlIdentify> identify);
  // What makes each controller's identify tool: Ini makes one with it on
  // first use when none was set. The program installs it once at start.
  using IdentifyFactory = std::function<std::shared_ptr<MoShowControlIdentify>()>;
  static void SetIdentifyFactory(IdentifyFactory factory);
  MoShowControlIdentify *Identify() const { return mIdentify.get(); }
  // Without a tip plugged in, Ini makes a MoShowControlMoTip.
  void SetTip(std::shared_ptr<MoShowControlTip> tip);
  MoShowControlTip *Tip() const { return mTip.get(); }
  void SetMeasureWindows(MoShowControlMeasure *range,
                         MoShowControlMeasure *area);

  // The shape drawn highlighted over the map (nothing by default).
  void SetHighlightShape(const mo::Shape &shape) { mHighlight = shape; }

  // Zoom by a tracked rectangle (tools 1 and 2) at the press position x, y
  // (twips): a rectangle smaller than kClickPixels on both sides is a
  // click, which zooms by 0.8 (1.2) about the pressed point; otherwise
  // zoom in shows the rectangle and zoom out widens the extent by the ratio
  // of its width to the rectangle's. Then AutoSet. An empty rectangle
  // (tracking cancelled) changes nothing.
  void ZoomByRectangle(int tool, const mo::Rectangle &dragged, double x,
                       double y);
  static constexpr double kClickPixels = 4;

  // Puts a label renderer on the layer (field, font, colour); an empty
  // field takes the renderer off.
  static void SetLayerLabel(mo::MapLayer *layer, const QString &field,
                            const QFont &font, int color);

Q_SIGNALS:
  void ControlTypeChange(int &pControlType);

private:
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_KeyDown(int &keyCode, int shift);
  void Map1_AfterTrackingLayerDraw(QPainter *hDC);
  void ScaleAboutCentre(double factor);
  void CloseMeasureWindows();

  QPointer<mo::Map> mMap;
  QPointer<QWidget> mOwnerForm;
  MoShowControlLegend *mLegend = nullptr;
  int mControlType = 0;
  bool mAutoSet = false;
  bool mInfoCanEdit = false;
  std::shared_ptr<MoShowControlIdentify> mIdentify;
  std::shared_ptr<MoShowControlTip> mTip;
  MoShowControlMeasure *mRange = nullptr;
  MoShowControlMeasure *mArea = nullptr;
  mo::Shape mHighlight;
  QList<QMetaObject::Connection> mConnections;
};
