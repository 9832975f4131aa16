#pragma once
// The identify tool of one map tool controller: while it is on, a left
// click without Shift, Ctrl or Alt on its map identifies what lies there in
// the program's one identify window. The point is the snapper's when the
// snapper follows this map and holds a snap point, else the point clicked.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "map/core/MoShowControl.h"
#include "platform/mo/Map.h"

class MoMapInfo : public QObject, public MoShowControlIdentify {
  Q_OBJECT
 public:
  explicit MoMapInfo(QObject* parent = nullptr);
  ~MoMapInfo() override;

  // Binds the tool to the map (the owner and the edit flag go to the
  // identify window with each click).
  void Ini(mo::Map* map, QWidget* ownerForm, bool canEdit) override;
  void SetShow(bool on) override { mShow = on; }
  bool Shown() const { return mShow; }

  QPointer<mo::Map> Map1;

 private:
  void Map1_MouseDown(int button, int shift, double x, double y);

  QPointer<QWidget> mOwnerForm;
  bool mCanEdit = false;
  bool mShow = false;
  QMetaObject::Connection mConnection;
};
