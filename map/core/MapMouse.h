#pragma once
// The one holder of a map's mouse. With no holder, the map's tools have its
// clicks: the tool chosen on the map's tool controller, one at a time. A
// window that picks on the map for itself (the precise editor) takes the
// mouse while it is open and gives it back when it goes; meanwhile no tool
// answers a press on that map.

class QObject;

namespace mo {
class Map;
}

namespace MapMouse {

// `holder` holds the map's mouse until it gives it back or is destroyed.
void Take(mo::Map* map, QObject* holder);
// Gives the mouse back to the map's tools when `holder` holds it.
void GiveBack(mo::Map* map, QObject* holder);
// The window holding the map's mouse, null when the tools have it.
QObject* Holder(const mo::Map* map);
// Whether the map's tools answer its presses (no window holds them).
bool ForTools(const mo::Map* map);

}  // namespace MapMouse
