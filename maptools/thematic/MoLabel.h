#pragma once
// Map marks for a host window: Show binds the marks window "标记管理" to a
// map and shows it, Hide takes the marks off that map and closes the
// window. The marks themselves stay with the window for the whole run.

class QWidget;
namespace mo {
class Map;
}

class MoLabel {
 public:
  // Nothing for a map without layers. Otherwise loads the window when it
  // is not loaded, switches the marks on, binds it to myMap and shows it
  // modeless, owned by OwnerForm. The map is not refreshed: marks kept from
  // before appear at its next redraw.
  void Show(mo::Map* myMap, QWidget* OwnerForm);
  // Switches the marks off, refreshes the bound map, unbinds it and
  // unloads the window, whether it is open or not.
  void Hide();
};
