#pragma once
// The layer list of a map window: the layer-list control in a bar whose
// popup band "右键菜单" is a layer's context menu (zoom to it, style, table,
// remove, show or hide all, move to top or bottom, remove all). Layers whose
// data files are in NotDeleteLayer cannot be removed from the map. A double
// click on a vector layer opens its style dialog; a check box that changes a
// layer's visibility redraws the map.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "map/display/Legend.h"
#include "platform/bar/ActiveBar.h"
#include "platform/mo/Map.h"

class frmLegend : public QWidget {
  Q_OBJECT
public:
  explicit frmLegend(QWidget *parent = nullptr);
  ~frmLegend() override;

  // Binds the list to the map.
  void IniControl(mo::Map *map);
  // Reloads the list from the map's layers, gives the map the system
  // coordinate system and clears the selection.
  void LegendRefresh();

  // The layer index of the last press in the list, -1 for none.
  int SelectIndex = -1;
  // Data files (folder, name, ".shp") of the layers that may not be removed;
  // empty entries protect nothing.
  QStringList NotDeleteLayer;

  Legend *Legend1 = nullptr;
  bar::ActiveBar *ActiveBar31 = nullptr;
  mo::Map *Map1() const { return mMap; }

  // Whether the layer is one of NotDeleteLayer (same folder and name, letter
  // case included).
  bool IsProtected(const mo::Layer &layer) const;

  // The attribute-table window of a layer (the map, the layer, the owner),
  // opened by 表格; a new window each time. Set by the program once that
  // window exists; until then 表格 does nothing.
  using TableOpener = std::function<void(mo::Map *, const mo::Layer &, QWidget *owner)>;
  static void SetTableOpener(TableOpener opener);
  // The owner of the table windows (the main window); none when unset.
  static void SetMainWindow(QWidget *window);

  // The form's size, 3465 × 6435 twips, where a layout places it.
  QSize sizeHint() const override;

  // The bar's handlers, also called directly.
  void ActiveBar31_ToolClick(bar::Tool *tool);
  void Legend1_MouseDown(int index, int button);
  void Legend1_LayerDblClick(int index);
  void Legend1_AfterSetLayerVisible();

private:
  void ReloadAndRedraw();
  void DeleteSelected();
  void DeleteAll();

  QPointer<mo::Map> mMap;
};
