#pragma once
// The certificate window ("林权证信息"): one certificate (a 林权证 row) with
// its issue fields and its patches. Choosing a patch in the list highlights
// it on the main map (red) and zooms to it; the main window's own highlights
// go meanwhile. The window writes nothing: the fields are read-only, and the
// one save routine (SaveCertificate) is reached by no control; it is kept
// for callers and refuses any role but the clerk.
//
// Opened from the certificate list (closing it returns to the list) or on
// its own from a certificate tree (isOne; closing it shows no list). The
// window listens to the main map's AfterTrackingLayerDraw from its opening
// until it closes, and to nothing of the map afterwards.

#include "registry/MapWindowLink.h"
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/Shape.h"

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
namespace ctl {
class DTPicker;
}

class frmLQZ : public QWidget {
  Q_OBJECT
 public:
  // What the certificate windows use of the main window beside its map. Each
  // is asked when needed; an empty function stands for "none" (no layer
  // open, nothing to clear or re-apply).
  using MainLink = MapWindowLink;


  explicit frmLQZ(QWidget* parent = nullptr);
  ~frmLQZ() override;

  // Shows the one window of the run for the certificate `certificateId`,
  // owned by `owner`, over the main map `map`; `isOne` when it is opened on
  // its own (from a certificate tree). A window open already shows the new
  // certificate afresh.
  static frmLQZ* ShowFor(QWidget* owner, const QString& certificateId, bool isOne, mo::Map* map,
                         const MainLink& main);
  // The window of the run; nullptr before the first ShowFor.
  static frmLQZ* Instance();

  QString SelectID;    // 编号 of the certificate
  bool isOne = false;  // opened on its own: closing it returns to no list

  // The main map while the window is open; null after closing.
  mo::Map* Map1() const { return mMap1; }
  // Takes the map (listening to its drawing) or releases it with null.
  void SetMap1(mo::Map* map);

  bool IsDrawing = false;  // from the end of loading until closing
  mo::Shape SelectPolygonShape,
      SelectLineShape;  // the highlight; at most one set

  // The controls, for driving the window.
  QList<QLineEdit*> Text1;          // 林权证字号, 印刷编号, 经办人, 负责人
  QList<ctl::DTPicker*> DTPicker1;  // 发证日期, 经办人日期, 负责人日期
  ctl::ListView* ListView1 = nullptr;
  QLabel* Label2 = nullptr;         // status line
  QPushButton* Command1 = nullptr;  // 返回

  // Fills the fields and the patch list of the certificate SelectID.
  void Form_Load();
  // A click or a check-box change on a row: the row's patch is highlighted
  // and the map zooms to three times its extent.
  void ChoosePatch(const ctl::ListItem& item);
  // Writes the bound fields into the certificate's row; the status line
  // tells the result. Refused (false) for any role but the clerk.
  bool SaveCertificate();
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QList<QWidget*> BoundControls() const;
  void RefreshTracking();

  QPointer<mo::Map> mMap1;
  QMetaObject::Connection mDrawConnection;
  MainLink mMain;
};
