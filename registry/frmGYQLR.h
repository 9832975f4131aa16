#pragma once
// The co-owners of one patch (table 共有权利人): the people who share the
// forest right of the patch with its household, their ID card and card
// numbers, and each one's share (占有面积, in 亩) of the patch's area. A
// share larger than what remains of the area is refused. For quick entry the
// name box offers the co-owners already recorded on any patch of the same
// household. Co-owner rows are patch data: only a clerk (经办人) may add,
// modify or delete them; any other role only looks.
//
// The window is opened by the patch attribute editor; when it closes it asks
// that editor (its OwnerForm) to rebuild the patch's co-owner summary.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/ctl/ListView.h"

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UnsavedEdits;

class frmGYQLR : public QWidget {
  Q_OBJECT
 public:
  explicit frmGYQLR(QWidget* parent = nullptr);

  // Shows the one co-owner window for the patch `patchId`, owned by
  // `mainWindow`; `ownerForm` is the attribute editor whose public slot
  // Command10_Click() is invoked when the window closes; a null or destroyed
  // owner is skipped. An opening for another patch while the window is open
  // fills it anew for that patch; an editor it leaves is told first, as on a
  // close, so that its patch's summary does not go stale.
  static frmGYQLR* ShowFor(QWidget* mainWindow, const QString& patchId, QWidget* ownerForm);
  // The window of the run; nullptr before the first ShowFor.
  static frmGYQLR* Instance();

  QString SelectID;             // the patch's 编号, as set by the opener
  QPointer<QWidget> OwnerForm;  // told through Command10_Click when the window closes

  // The controls, for driving the window.
  ctl::ListView* ListView1 = nullptr;
  QComboBox* cboName = nullptr;  // 户主姓名
  QLineEdit* txtCard = nullptr;  // 一卡通号
  QLineEdit* txtShare = nullptr;  // 占有面积
  QLineEdit* txtID = nullptr;    // 身份证号
  QPushButton* cmdRemain = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdModify = nullptr;
  QPushButton* cmdDelete = nullptr;
  QPushButton* cmdReturn = nullptr;
  QLabel* lblStatus = nullptr;
  // Asks before typed values are given up (a close, another row, a refill).
  UnsavedEdits* Edits = nullptr;

  // The patch whose co-owners are shown, and the co-owner the buttons act on
  // ("" when none).
  QString ShownPatch() const { return mPatch; }
  QString CurrentID() const { return mCurrentID; }
  // The patch's area in whole 亩 (0 when the patch has none).
  double TotalArea() const { return mTotalArea; }
  // The total area less the shares of the shown patch's co-owners, leaving
  // out the row `excludedId` when it is not empty; negative when the shares
  // already exceed it.
  double RemainingArea(const QString& excludedId = QString()) const;

  // Reads the patch's area and the household's co-owner names, then lists.
  void Load();
  // Lists the patch's co-owners, empties the boxes and sets the caption.
  void LoadCoOwners();
  void SelectItem(const ctl::ListItem& item);
  // Fills the ID and card boxes from the co-owner at `index` of the name list.
  void ChooseName(int index);
  void Remain();
  void Add();
  void Modify();
  void Delete();

  // True for a share as the share box takes it: a plain decimal number.
  static bool IsShare(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  static bool CanEdit();
  // True for a clerk; otherwise the refusal goes to the status line.
  bool MayEdit();
  // The name and share checks of add and modify; `excludedId` is the row
  // being modified ("" for an add).
  bool CheckInput(const QString& excludedId);
  // Adds a co-owner (`id` empty) or modifies the row `id` of the patch shown.
  void Save(const QString& id);
  // True when another co-owner of the patch has the ID card number typed.
  bool DuplicateID(const QString& excludedId) const;
  void KeepShareNumeric();
  void SetStatus(const QString& text);
  static void TellOwner(QWidget* owner);

  QString mPatch;
  QString mCurrentID;
  double mTotalArea = 0;
  QStringList mNameIDs;  // 共有权利人.编号 parallel to the name box's list
};
