#pragma once
// "导入图层", step 2 of the layer import: the import file (the working copy
// step 1 hands over) alone on a map of its own, and the list of its
// attribute faults (ImportLayerCheck), one row per failed check. The user
// selects rows of one kind, sees the current row's record highlighted and
// centred, opens the repair of that kind ("修复") and runs the check again
// ("刷新"); the check gives every record without a usable 图斑编号 a new
// record id in the working copy. "导入" imports the layer into the register
// and then reads "完成", which closes the wizard; "上一步" goes back to step 1
// as it was left; "取消" closes both steps.
//
// The one window is shown modeless, owned by the main window.

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "import/ImportLayerCheck.h"
#include "import/LayerImportLink.h"
#include "map/core/MoShowControl.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/MapLayer.h"

class QLabel;
class QPushButton;
class QPainter;

namespace mo {
class Map;
class Recordset;
}  // namespace mo

class frmImportLayer2 : public QDialog {
  Q_OBJECT
 public:
  explicit frmImportLayer2(QWidget* parent = nullptr);
  ~frmImportLayer2() override;

  // The one window (made on first use, owned by `owner`) loaded on `path`
  // of `layerType` ("面" or "线") and shown modeless.
  static frmImportLayer2* ShowWindow(QWidget* owner, const QString& path, const QString& layerType,
                                     const LayerImportLink& link);
  // The loaded window; null when none is.
  static frmImportLayer2* Instance();

  QString Path;       // the import file
  QString Chosen;     // the user's file it was copied from ("" when not known)
  QString LayerType;  // "面" or "线"

  // The check: the list filled anew from the layer as it is now.
  void loadInfo();

  // ---- controls ----
  mo::Map* Map1 = nullptr;
  QPushButton* Command16 = nullptr;  // 箭头
  QPushButton* Command6 = nullptr;   // 放大
  QPushButton* Command8 = nullptr;   // 缩小
  QPushButton* Command9 = nullptr;   // 漫游
  QPushButton* Command11 = nullptr;  // 信息
  QPushButton* Command10 = nullptr;  // 全屏
  QLabel* Label1 = nullptr;
  ctl::ListView* ListView1 = nullptr;
  QPushButton* Command1 = nullptr;  // 修复
  QPushButton* Command5 = nullptr;  // 刷新
  QLabel* Label2 = nullptr;         // the selection count
  QPushButton* Command2 = nullptr;  // 上一步
  QPushButton* Command4 = nullptr;  // 导入 / 完成
  QPushButton* Command3 = nullptr;  // 取消

  // The events, public so that tests read as the window's.
  void ListView1_Click();
  void ListView1_ItemCheck(const ctl::ListItem& item);
  void ListView1_ColumnClick(const ctl::ColumnHeader& header);
  void Command1_Click();
  void Command5_Click();
  void Command2_Click();
  void Command4_Click();
  void Command3_Click();

  // The import layer (the only layer of Map1); null before the load.
  const mo::MapLayer* ImportLayer() const { return mLayer ? &*mLayer : nullptr; }
  // The records drawn highlighted; null when none.
  const std::shared_ptr<mo::Recordset>& Highlighted() const { return mHighlight; }
  // The last check.
  const ImportLayerCheck& Check() const { return mCheck; }
  // The number of selected error records shown in Label2.
  int SelectedCount() const { return mCount; }

 protected:
  void reject() override;

 private:
  void Form_Load();
  // The count and Label2 as at opening.
  void ResetCount();
  void SetCountLabel(int count);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);
  // Both wizard windows unloaded.
  void UnloadWizard();

  LayerImportLink mLink;
  MoShowControl mShow;
  std::optional<mo::MapLayer> mLayer;
  ImportLayerCheck mCheck;
  std::shared_ptr<mo::Recordset> mHighlight;
  bool mProjectEditable = false;
  bool mBack = false;  // closing for "上一步"
  int mCount = 0;
};
