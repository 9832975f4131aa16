#pragma once
// 添加林户 / 修改林户: one forest household (a row of 林户) typed in or
// edited: its village, name, identity-card number, address and archive
// data. Every save is written at once; after a successful one the household
// tree of the opener is reloaded and, after a change, the household is
// regrouped into certificates and contracts. After an add the window goes on
// as 修改林户 of the household it added, so that a second press never adds
// the same household twice. Every value is checked against its column of
// 林户 before it is written. Only a clerk (经办人) saves: a
// head, or a role the program does not know, sees the household read-only.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "databound/VBSQL.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class UnsavedEdits;
namespace mo {
class MapLayer;
}
namespace ctl {
class DTPicker;
class SSTab;
}  // namespace ctl

class QKeyEvent;

class frmMHAdd : public QDialog {
  Q_OBJECT
 public:
  explicit frmMHAdd(QWidget* parent = nullptr);

  // Shows the one window of the run, owned by `owner`, filled afresh for
  // `editType` (0 a new household, 1 the household `selectId`, 2 that
  // household only shown) so that a save never writes into a household
  // other than the one shown. A shown window with edits asks first; kept,
  // it stays as it is. `reloadTree` reloads the opener's household
  // tree after each successful save, given the id of the household saved
  // (the main window reloads its household tree and selects the household).
  // `layers` gives the project layers open now, whose fields the
  // household's values are copied into once it has patches: a value that
  // does not fit one of them is refused before anything is written.
  using Layers = std::function<QList<const mo::MapLayer*>()>;
  static frmMHAdd* ShowFor(QWidget* owner, int editType, const QString& selectId,
                           std::function<void(const QString& id)> reloadTree,
                           Layers layers = Layers());
  // The window of the run; nullptr before the first ShowFor.
  static frmMHAdd* Instance();

  int EditType = 0;           // 0 add, 1 modify, 2 read-only
  QString SelectID;           // 编号 of the household shown (modes 1 and 2)
  // Reloads the opener's household tree, given the household saved.
  std::function<void(const QString& id)> frm;
  Layers ProjectLayers;  // the project layers; none when not given

  // Fills the lists and, outside add mode, the boxes from the household;
  // sets the captions and whether the save button may be pressed.
  void Form_Load();
  // The save button: checks the boxes, then adds or changes the household.
  void cmdSave_Click();

  // The codes parallel to the township and village lists.
  const QStringList& TownshipCodes() const { return mTownshipCodes; }
  const QStringList& VillageCodes() const { return mVillageCodes; }

  // The controls, for driving the window.
  ctl::SSTab* SSTab1 = nullptr;
  QComboBox* cboTownship = nullptr;  // 苏木乡镇
  QComboBox* cboVillage = nullptr;   // 嘎查村
  QComboBox* cboGroup = nullptr;     // 组社
  QLineEdit* txtName = nullptr;      // 单位或个人
  QLineEdit* txtDeputy = nullptr;    // 法定代表人
  QPushButton* cmdDeputy = nullptr;
  QLineEdit* txtIdCard = nullptr;   // 身份证编号
  QLineEdit* txtCard = nullptr;     // 一卡通号
  QLineEdit* txtAddress = nullptr;  // 通讯地址
  QPushButton* cmdAddress = nullptr;
  QPlainTextEdit* txtRemark = nullptr;   // 备注
  QLineEdit* txtFileNumber = nullptr;    // 文件编号
  QLineEdit* txtFilePages = nullptr;     // 文件页数
  ctl::DTPicker* dtpFileDate = nullptr;  // 文件日期
  QLabel* lblStatus = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdReturn = nullptr;
  // Asks before the typed values are given up (a close, Escape, a refill).
  UnsavedEdits* Edits = nullptr;

 private:
  void cboTownship_Click();
  void cboVillage_Click();
  void cmdDeputy_Click();
  void cmdAddress_Click();
  // Stops a save at an input error: the message in the status line, the
  // tab in front, the cursor in the box.
  void Refuse(const QString& text, int tab, QWidget* box);
  void SetStatus(const QString& text);
  VBSQL::Controls BoundControls() const;
  // The bound box of a column of 林户; nullptr for one no box edits.
  QWidget* BoxOf(const QString& column) const;

  QStringList mTownshipCodes;
  QStringList mVillageCodes;

 protected:
  // Enter in a box asks before it saves: the values typed are saved at once
  // only by the save button itself (Enter or Space on it, or a click).
  void keyPressEvent(QKeyEvent* event) override;
};
