#pragma once
// "编辑照片属性": a field holding the path of a photo. Shows the photo (fitted
// into a square of 6500 twips), lets the user browse for another file, clear
// the path or restore the old one, and saves the path into the feature's
// record, then has the owner window reload its attribute list (its
// invokable LoadAttInfo). A path is only ever read as a picture; nothing is
// opened or run. One window for the run (Instance), prepared afresh by each
// LoadForm.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

#include "registry/MapWindowLink.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace mo {
class Recordset;
}

class frmInfoEditPic : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kSideTwips = 6500;

  explicit frmInfoEditPic(QWidget* parent = nullptr);
  ~frmInfoEditPic() override;

  static frmInfoEditPic* Instance();

  std::shared_ptr<mo::Recordset> mRs;
  int RsIndex = 0;
  QString FieldName;
  QString FieldValue;
  QPointer<QWidget> OwnerForm;
  MapWindowLink ProjectLayers;

  // Prepares the window from the members and shows it: modeless over
  // OwnerForm (which keeps the focus), modal without one.
  void LoadForm();

  // ---- Controls ----
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QPushButton* Command8 = nullptr;  // 浏览
  QPushButton* Command7 = nullptr;  // 删除
  QPushButton* Command2 = nullptr;  // 恢复
  QPushButton* Command4 = nullptr;  // 保存
  QPushButton* Command1 = nullptr;  // 返回

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  // Shows the picture of the path in Text1; false, after saying why, when it
  // is no picture file that can be read.
  bool ShowPhoto();
  void ClearPhoto();
  void Command8_Click();
  void Command7_Click();
  void Command2_Click();
  void Command4_Click();
};
