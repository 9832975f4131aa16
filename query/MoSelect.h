#pragma once
// The attribute query binder of one map window: shows its own query window
// (frmSelectMap, "查询图形") over a map and carries what the window reports
// back — the records of the last query and of the last drawing, and the
// event EnterSelect after each query.
//
// The main window and the CAD viewer each hold one; both show it with the
// main window as owner.

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"

class frmSelectMap;
class QWidget;

class MoSelect : public QObject {
  Q_OBJECT
 public:
  // Creates the query window, kept for the life of this object.
  explicit MoSelect(QObject* parent = nullptr);
  ~MoSelect() override;

  // Nothing for no map or a map without layers. Otherwise binds the window
  // to the map (isDraw on), prepares it afresh (FormLoad), redraws the map
  // and shows the window: modeless over OwnerForm, or modal when OwnerForm
  // is null — then the call returns once the window is hidden.
  void Show(mo::Map* myMap, QWidget* OwnerForm);
  // Stops drawing the result, redraws the map last shown and hides the
  // window.
  void Hide();

  // The query window (recreated here if its owner window deleted it).
  frmSelectMap* QueryWindow();
  // The map it was last shown for.
  mo::Map* ShownMap() const { return mMap; }

  // The records the last query found, stored by the window after it has
  // centred the map on them; null before any query or when the search
  // failed.
  std::shared_ptr<mo::Recordset> ResultRecordset;
  // At every drawing of the map in which the chosen layer exists: null,
  // then, while the result is shown, the records drawn.
  std::shared_ptr<mo::Recordset> FoundRecords;

 Q_SIGNALS:
  // Raised by the window after each query with the index of the queried
  // layer among the map's layers; emitting it is the operation EnterSelect.
  void EnterSelect(int& LayerIndex);

 private:
  QPointer<frmSelectMap> mWindow;
  QPointer<mo::Map> mMap;
};
