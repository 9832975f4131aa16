#pragma once
// "定位": centres the map on a point typed as projected X/Y or as longitude
// and latitude and marks it; a Ctrl+click on the map shows the clicked
// point's coordinates in the entry control and moves the mark there.
//
// One window for the run. The opener sets Map1 and calls ShowForm. While the
// window is unloaded (closed) it has no point: it draws nothing and ignores
// Ctrl+clicks. The zoom buttons scale the map about its centre and then
// centre it on the located point; before anything was located they keep
// the centre where it is.

#include <QDialog>
#include <QPointer>
#include <optional>

#include "platform/mo/Point.h"

class QPainter;
class QToolButton;
class SiteText;

namespace mo {
class Map;
}

class frmOrientation : public QDialog {
  Q_OBJECT
 public:
  explicit frmOrientation(QWidget* parent = nullptr);
  ~frmOrientation() override;

  // Set by the opener before ShowForm.
  QPointer<mo::Map> Map1;

  // Loads the window when it is unloaded and shows it modeless, owned by
  // ownerForm when one is given.
  void ShowForm(QWidget* ownerForm);
  // Closes the window: the point and its mark go.
  void Unload();
  bool IsLoaded() const { return mLoaded; }

  // The located point, none while unloaded.
  std::optional<mo::Point> LocatedPoint() const { return mPoint; }

  SiteText* SiteText1 = nullptr;
  QToolButton* Command1 = nullptr;  // zoom in
  QToolButton* Command2 = nullptr;  // zoom out
  QToolButton* Command3 = nullptr;  // locate
  QToolButton* Command5 = nullptr;  // full extent
  QToolButton* Command4 = nullptr;  // close

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Load();
  void Bind(mo::Map* map);
  void Command3_Click();
  void Zoom(double factor);
  void Command5_Click();
  void SiteText1_EndEnter();
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);

  bool mLoaded = false;
  // Whether a point was located or clicked since the load.
  bool mLocated = false;
  std::optional<mo::Point> mPoint;
  QPointer<mo::Map> mBound;
};

// The same window opened as an object: Show binds it to a map with layers
// and shows it over the owner; Hide closes it.
class MoOrientation {
 public:
  void Show(mo::Map* map, QWidget* ownerForm);
  void Hide();
  frmOrientation* Window() const { return mWindow; }

 private:
  QPointer<frmOrientation> mWindow;
};
