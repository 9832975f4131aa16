#pragma once
// The patch that a check or batch window located from its list, held for
// the main map and drawn yellow with a red outline whenever the map's
// tracking layer is drawn. Closing the window lets go of the map and takes
// the highlight away at once; once the project is closed (its layers gone)
// nothing is drawn any more and a double click locates nothing.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "platform/mo/Map.h"
#include "registry/MapWindowLink.h"

class QPainter;
namespace mo {
class Recordset;
}

class PatchHighlight : public QObject {
  Q_OBJECT
 public:
  explicit PatchHighlight(QObject* parent = nullptr);
  ~PatchHighlight() override;

  // The main map and what the window asks of the main window.
  void SetMap(mo::Map* map, const MapWindowLink& link);
  mo::Map* Map() const { return mMap; }

  // Locates the patch `patchId`: its type read from 图斑, its feature found
  // in the project layer of that type and kept; the tracking layer redrawn
  // and, when a patch is held (this one or the one located before), the map
  // zoomed to it. Nothing at all while no project is open.
  void Locate(const QString& patchId);
  // Redraws the tracking layer and zooms to the patch held, if any.
  void ShowHeld();

  // The features held; null when none or the project is closed.
  std::shared_ptr<mo::Recordset> Held() const { return ProjectOpen() ? mHeld : nullptr; }
  // Drops the patch and the map, and redraws the map without it.
  void Release();

 private:
  bool ProjectOpen() const;
  void Draw(QPainter*);

  QPointer<mo::Map> mMap;
  MapWindowLink mLink;
  std::shared_ptr<mo::Recordset> mHeld;
  QMetaObject::Connection mDraw;
};
