#pragma once
// The overview and the magnifier following one main map: placed beside it,
// shown and hidden on request, brought up to date after each full redraw of
// the map (not after a redraw of its tracking layer alone), and closed with
// the main form.

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;
namespace mo {
class Map;
}

class MoOverviewMagnifier : public QObject {
  Q_OBJECT
 public:
  explicit MoOverviewMagnifier(QObject* parent = nullptr);
  ~MoOverviewMagnifier() override;

  void ShowMagnifier();
  void HideMagnifier();
  void ShowOverview();
  void HideOverview();
  void Ini(QWidget* MapForm, mo::Map* Map1);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MapRedrawn();
  void UpdateMagnifier();
  void Unload();

  QPointer<QWidget> mForm;
  QPointer<mo::Map> mapMain;
  bool mArmed = false;
  bool mMagnifierDue = false;  // an update of the magnifier is queued
  std::vector<QMetaObject::Connection> mConnections;
};
