#pragma once
// Opens the map output window "打印输出" on a map.

namespace mo {
class Map;
}

class MoPrintMap {
 public:
  // Shows the window modal on `map` and returns when it has closed; a map
  // without layers opens nothing.
  void Show(mo::Map* map);
};
