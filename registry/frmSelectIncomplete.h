#pragma once
// The finders of incomplete patches: five small windows that each find the
// patches lacking one registry value (a certificate number, a household, a
// patch number, an area, a contract number), say how many there are, zoom
// the main map to them and keep them highlighted there while the window is
// open. They share one design and differ only in caption and query.
//
// One query of the project database, then one search per project layer by
// the found ids as a set. The result is drawn on every redraw of the main
// map's tracking layer until the next query replaces it or the window
// closes; closing takes the highlight away at once and releases the map.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

#include "registry/MapWindowLink.h"

class QCloseEvent;
class QLabel;
class QPainter;
class QPushButton;
namespace ctl {
class ProgressBar;
}
namespace mo {
class Map;
class Recordset;
}  // namespace mo

class frmSelectIncomplete : public QDialog {
  Q_OBJECT
 public:
  ~frmSelectIncomplete() override;

  // The main map, set before the window is shown; null after closing.
  mo::Map* Map1() const { return mMap1; }
  void SetMap1(mo::Map* map);

  QLabel* Label2 = nullptr;  // the count, in red
  ctl::ProgressBar* ProgressBar1 = nullptr;
  QPushButton* Command2 = nullptr;  // 查询
  QPushButton* Command1 = nullptr;  // 返回

  // The found features of each project layer; null when it has none.
  std::shared_ptr<mo::Recordset> PolygonResult, LineResult;
  bool DrawResult = false;

  void Form_Load();
  void Command2_Click();
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);

 protected:
  // `caption`: the window's title; `query`: the select of 编号 and 图斑类型
  // of the patches it finds.
  frmSelectIncomplete(QWidget* parent, const QString& caption, const QString& query);
  void closeEvent(QCloseEvent* event) override;

  // Shows the one window `w` of its kind on the main map.
  template <class W>
  static W* ShowOn(QPointer<W>& w, QWidget* owner, mo::Map* map, const MapWindowLink& main);

 private:
  void Form_QueryUnload();

  QString mQuery;
  MapWindowLink mMain;
  mo::Map* mMap1 = nullptr;
  QMetaObject::Connection mDrawConnection;
};

// "没有林权证字号的小班": patches of a certificate without a number.
class frmSelectLQZ : public frmSelectIncomplete {
  Q_OBJECT
 public:
  explicit frmSelectLQZ(QWidget* parent = nullptr);
  static frmSelectLQZ* ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main);
};

// "没有林户的小班": patches of no household.
class frmSelectFP : public frmSelectIncomplete {
  Q_OBJECT
 public:
  explicit frmSelectFP(QWidget* parent = nullptr);
  static frmSelectFP* ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main);
};

// "没有小班号的小班": patches without 小班号.
class frmSelectXBH : public frmSelectIncomplete {
  Q_OBJECT
 public:
  explicit frmSelectXBH(QWidget* parent = nullptr);
  static frmSelectXBH* ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main);
};

// "没有小班面积的小班": patches without 面积.
class frmSelectXBMJ : public frmSelectIncomplete {
  Q_OBJECT
 public:
  explicit frmSelectXBMJ(QWidget* parent = nullptr);
  static frmSelectXBMJ* ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main);
};

// "没有合同字号的小班": patches of a contract without a number.
class frmSelectHT : public frmSelectIncomplete {
  Q_OBJECT
 public:
  explicit frmSelectHT(QWidget* parent = nullptr);
  static frmSelectHT* ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main);
};
