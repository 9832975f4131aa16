#pragma once
// The way to the layer manager "选择图层" of one map. A holder makes a
// MoOpenLayer, connects to its two events and calls Show; the window raises
// BeforeAddLayer at the start of every rebuild of the map (before the map is
// emptied) and AfterAddLayer when the new layers are in place and the layer
// list is reloaded.

#include <QObject>
#include <QString>

class Legend;
class QWidget;

namespace mo {
class Map;
}

class MoOpenLayer : public QObject {
  Q_OBJECT
 public:
  explicit MoOpenLayer(QObject* parent = nullptr) : QObject(parent) {}

  // Shows the window modeless and owned by `owner`, over `map`; `module`
  // names the caller's layer order file, `legend` (or none) is the layer
  // list shown for that map. An open window takes the new members and comes
  // to the front; its list is built when it opens.
  void Show(mo::Map* map, QWidget* owner, const QString& module, Legend* legend = nullptr);

 Q_SIGNALS:
  // Raised by calling them; the window calls them on its MoOpenLayer1.
  void AfterAddLayer();
  void BeforeAddLayer();
};
