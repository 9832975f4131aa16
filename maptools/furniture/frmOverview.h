#pragma once
// "索引图(左键画,右键拖)": the whole data set on a map of the window's own,
// with a red rectangle for the part a main map shows. A rectangle dragged
// with the left button, or the red one dragged with the right button and
// let go, becomes the extent of every registered map. One window in the
// program, kept above other windows.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/mo/Map.h"
#include "platform/mo/Rectangle.h"

class frmOverview : public QWidget {
  Q_OBJECT
 public:
  static frmOverview& Instance();
  static frmOverview* Existing();
  ~frmOverview() override;

  mo::Map* mapOverview = nullptr;

  void AddLayer(const mo::Layer& ml);
  void ClearLayer();
  void AddMap(mo::Map* m);
  // The red rectangle; redrawn at once while the window is shown.
  void SetExtent(const mo::Rectangle& e);
  void SetFullExtent(const mo::Rectangle& e);
  void StayOnTop(bool onTop);

  const std::optional<mo::Rectangle>& ViewRectangle() const { return mView; }
  // The red rectangle centred on a control position of the overview map
  // (twips); nothing without one.
  void MoveViewRectangleTo(double x, double y);
  // Every registered map, in order, shows the red rectangle.
  void ApplyViewRectangle();

 private:
  explicit frmOverview(QWidget* parent = nullptr);
  void MouseDown(int button, double x, double y);

  std::optional<mo::Rectangle> mView;
  std::vector<QPointer<mo::Map>> mMaps;
};
