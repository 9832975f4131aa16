#pragma once
// Opens the bar chart window "柱状图设置" (frmMoChart) for a host. Ini gives
// the window its map; it must come before the first Show, since the window
// lists the map's layers when it loads. Holds no state of its own.

class QWidget;
namespace mo {
class Map;
}

class MoChartSet {
 public:
  void Ini(mo::Map* myMap);
  // Shows the window modeless, owned by OwnerForm.
  void Show(QWidget* OwnerForm);
  // As the window's 隐藏 (the charts leave the map), then hides the window.
  void Hide();
};
