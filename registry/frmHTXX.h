#pragma once
// 合同信息: one contract (a row of 合同) with the patches it covers. The
// clerk corrects the contract's business fields, takes a free contract
// number, keeps the usage dates in step with the usage term and saves; the
// rights, their holders, 发包方 and 承包方 are written from the contract's
// village, household and tree ownership as loaded. Picking a patch in the
// list highlights it on the main map and zooms to it. The window never adds
// or deletes a contract: the regroup of a household does that.
//
// A contract is saved only while one of its certificates is still "申请",
// and only by a clerk (经办人): for the head and for an unknown role the
// window only shows, and the writing handlers refuse again.
//
// While the window is open it listens to the main map's
// AfterTrackingLayerDraw, and to nothing of the map once it is closed.

#include "registry/MapWindowLink.h"
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/Shape.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class UnsavedEdits;
namespace ctl {
class DTPicker;
}
namespace mo {
class MapLayer;
}

class frmHTXX : public QWidget {
  Q_OBJECT
 public:
  // What the window uses of the main window beside its map; each is asked
  // when needed, and an empty function stands for "none".
  using MainLink = MapWindowLink;


  explicit frmHTXX(QWidget* parent = nullptr);
  ~frmHTXX() override;

  // Shows the one window of the run on the contract `contractId`, owned by
  // `owner`, highlighting on `map`. A window open on another contract loads
  // this one afresh, once its edits may be given up (else it stays as it is). With `isOne` false the contract list comes back when
  // the window closes.
  static frmHTXX* ShowFor(QWidget* owner, const QString& contractId, mo::Map* map,
                          const MainLink& main, bool isOne = false);
  // The window of the run; nullptr before the first ShowFor.
  static frmHTXX* Instance();

  // Takes a contract number for the contract `contractId` in the village and
  // form given: the stored number `stored` when it is above 0 and no other
  // contract of the village and form holds it, else the lowest number that
  // no contract of the village and form holds. The number is written into
  // the contract in one transaction whose statement refuses a number held
  // meanwhile, so that two takers never get the same one. 0 when the
  // contract has no row or a statement failed (its error box shown).
  static int TakeContractNumber(const QString& contractId, const QString& villageCode,
                                const QString& contractForm, int stored);
  // `date` moved by `years` calendar years (29 February becomes 28 February
  // in a year without it); an invalid date when the result falls outside
  // the date boxes' range.
  static QDate AddTerm(const QDate& date, int years);

  QString SelectID;    // 编号 of the contract
  bool isOne = false;  // true: no return to the contract list on closing

  // The main map while the window holds it; null after closing.
  mo::Map* Map1() const { return mMap1; }
  bool Drawing() const { return mDrawing; }
  mo::Shape PolygonShape, LineShape;  // the highlight; Nothing when none

  // The bound control of a column of 合同 (nullptr when none).
  QWidget* Control(const QString& column) const;

  // The controls, for driving the window.
  QGroupBox* Frame1 = nullptr;      // 基本信息
  QGroupBox* Frame2 = nullptr;      // the payment frame
  QLineEdit* Text1[11] = {};        // text boxes (0: 合同字号, 1: 使用期, …)
  QComboBox* Combo1[7] = {};        // lists (0: 合同形式, …)
  ctl::DTPicker* DTPicker1[4] = {}; // 使用起期, 使用止期, 受理日期, 支付时间
  QPushButton* Command1 = nullptr;  // "...": the contract number
  ctl::ListView* ListView1 = nullptr;
  QPushButton* Command2 = nullptr;  // 保存(&O)
  QPushButton* Command3 = nullptr;  // 返回(&C)
  QLabel* Label1 = nullptr;         // hint line
  UnsavedEdits* Edits = nullptr;    // asks before typed values are given up

  void Form_Load();
  // Shows the payment frame for "其它承包形式" only, and sizes the window.
  void ShowPaymentFrame();
  void Command1_Click();
  void Command2_Click();
  // A click or a check-box change on a row of the patch list.
  void ChoosePatch(const ctl::ListItem& item);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void SetMap1(mo::Map* map);
  void Form_Unload();
  void FillLists();
  void LoadPatchList();
  void NumbersOnly(QLineEdit* box);
  // The date rule, started by the box that changed (0 使用起期, 1 使用止期,
  // 2 使用期).
  void DateRule(int changed);
  // False, with the refusal on the hint line, for a user who may not edit.
  bool MayEdit();
  // The first typed value that the contract's columns cannot hold ("" when
  // none): the message for the hint line.
  QString BadInput() const;
  void Hint(const QString& text);
  void RefreshTracking();

  QPointer<mo::Map> mMap1;
  QList<QMetaObject::Connection> mMapConnections;
  MainLink mMain;
  bool mDrawing = false;
  bool mInDateRule = false;
  // The contract as loaded: the values the number button and the save use.
  bool mHasRecord = false;
  QString mVillageCode, mVillage, mTrees, mHousehold, mForm;
  int mStoredNumber = 0;
};
