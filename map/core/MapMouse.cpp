/*
 * Keeps the holder of a map's mouse in a named child object of that map, which Take creates on
 * first use and the other calls only look up.
 */
#include "map/core/MapMouse.h"

#include <QObject>
#include <QPointer>

#include "platform/mo/Map.h"

namespace MapMouse {
namespace {

// Kept as a child of the map, so that it goes with it.
class Slot : public QObject {
 public:
  explicit Slot(mo::Map* map) : QObject(map) { setObjectName(Name()); }
  static QString Name() { return QStringLiteral("MapMouseHolder"); }
  // Becomes null when the holder is destroyed, so the tools get the mouse back even without
  // GiveBack.
  QPointer<QObject> holder;
};

Slot* SlotOf(const mo::Map* map, bool make) {
  if (!map) return nullptr;
  for (QObject* child : map->children())
    if (child->objectName() == Slot::Name()) return static_cast<Slot*>(child);
  return make ? new Slot(const_cast<mo::Map*>(map)) : nullptr;
}

}  // namespace

void Take(mo::Map* map, QObject* holder) {
  if (Slot* slot = SlotOf(map, true)) slot->holder = holder;
}

void GiveBack(mo::Map* map, QObject* holder) {
  Slot* slot = SlotOf(map, false);
  // After a second window's Take, a late GiveBack from the first changes nothing.
  if (slot && slot->holder == holder) slot->holder = nullptr;
}

QObject* Holder(const mo::Map* map) {
  const Slot* slot = SlotOf(map, false);
  return slot ? slot->holder.data() : nullptr;
}

bool ForTools(const mo::Map* map) { return Holder(map) == nullptr; }

}  // namespace MapMouse
