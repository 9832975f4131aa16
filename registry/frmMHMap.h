#pragma once
// The patch list of one household (window "小班管理"): the rows of 林户图斑
// that tie patches to the household, each with its number 图斑号 within the
// household. A clerk adds a patch by picking it on the main map (a patch
// belongs to at most one household and must be registered with valid
// ownerships and village), renumbers a listed patch and removes one from the
// household; the patch in hand is highlighted on the main map. A save
// regroups the household into certificates and contracts and writes the
// patch's registry values onto its feature; a removal deletes the contract
// and the certificate (with its booklet pages) that lose their last patch,
// after a second question when that certificate is issued. Each change runs in one transaction of the project database. Any role but
// the clerk (经办人) only looks: it may choose rows, which highlights and
// zooms to the patch, and nothing else.
//
// While the window holds the main map (from its opening until it closes) it
// listens to the map's MouseDown and AfterTrackingLayerDraw.

#include "registry/MapWindowLink.h"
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

class frmMHMap : public QWidget {
  Q_OBJECT
 public:
  // What the window uses of the main window beside its map. Each is asked
  // when needed, so that a project opened or closed meanwhile is seen; an
  // empty function stands for "none" (no layer, nothing to clear, tool
  // 选择 not checked).
  using MainLink = MapWindowLink;


  explicit frmMHMap(QWidget* parent = nullptr);
  ~frmMHMap() override;

  // Shows the one window of the run for the household `householdId`, owned
  // by `owner`, on the main map `map`. A window open for another household
  // lists this one afresh: nothing picked or chosen for the first is kept.
  static frmMHMap* ShowFor(QWidget* owner, const QString& householdId, mo::Map* map,
                           const MainLink& main);
  // The window of the run; nullptr before the first ShowFor.
  static frmMHMap* Instance();

  QString SelectID;  // 林户编号 of the household

  // The main map while the window holds it; null after closing.
  mo::Map* Map1() const { return mMap1; }
  // Takes the map (connecting to its events) or releases it with null.
  void SetMap1(mo::Map* map);

  bool IsLoaded = false;       // from the end of loading until unloading
  QString PickedPatchID;       // 图斑编号 of the patch in hand; "" when none
  mo::Shape PickedPolygonShape, PickedLineShape;  // its highlight; Nothing when none

  // The controls, for driving the window.
  ctl::ListView* ListView1 = nullptr;
  QPushButton* Command1 = nullptr;  // 添加小班 / 重新选择
  QPushButton* Command3 = nullptr;  // 取消
  QLabel* Label6 = nullptr;
  QLineEdit* Text1 = nullptr;       // 图斑号
  QPushButton* Command6 = nullptr;  // 自动
  QPushButton* Command2 = nullptr;  // 保存
  QPushButton* Command4 = nullptr;  // 删除
  QPushButton* Command5 = nullptr;  // 返回
  QLabel* Label1 = nullptr;         // status line

  // Fills the list with the household's patches by 图斑号 and ends picking.
  void LoadPatchList();
  void Command1_Click();  // starts picking
  void Command3_Click();  // ends picking
  void Command6_Click();  // proposes a number
  void Command2_Click();  // saves the patch in hand with its number
  void Command4_Click();  // removes the patch in hand from the household
  // A click or a check-box change on a row: the row's patch is in hand.
  void ChooseRow(const ctl::ListItem& item);
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void Form_Unload();
  void Text1_Change();
  void SetStatus(const QString& text);
  // True for the clerk; otherwise the refusal on the status line.
  bool MayEdit();
  void ClearHighlight();
  void RefreshTracking();
  // The check of a hit on the map; "" when the patch may be added, else
  // the message; `failed` when a read failed (its error box shown).
  QString RefusalOfPick(const QString& patchId, bool* failed) const;
  mo::MapLayer* PolygonLayer() const;
  mo::MapLayer* LineLayer() const;

  QPointer<mo::Map> mMap1;
  QList<QMetaObject::Connection> mMapConnections;
  MainLink mMain;
};
