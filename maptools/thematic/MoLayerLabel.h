#pragma once
// Layer labels for a host: Show opens the layer labels window "图层标注" for
// a map, owned by the main window.

namespace mo {
class Map;
}

class MoLayerLabel {
 public:
  // Nothing for a map without layers. Otherwise shows the window modeless
  // for myMap. While it is loaded for that map it comes up unchanged; for
  // another map it is loaded anew for that one.
  void Show(mo::Map* myMap);
};
