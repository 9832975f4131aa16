#pragma once
// "编辑属性": one attribute of one feature edited as text, with buttons that
// put the feature's area (square metres or 亩), its perimeter or length, or
// its four boundaries (四至) into the value box. The caller sets the public
// members and calls LoadForm; a save writes the value into the feature's
// layer and has the owner window reload its attribute list (its invokable
// LoadAttInfo). One window for the run (Instance), prepared afresh by each
// LoadForm. Only 保存 writes: Enter in the value box saves nothing, and a
// changed value asks before the window is left.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "platform/mo/MapLayer.h"
#include "registry/MapWindowLink.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UnsavedEdits;
namespace mo {
class Recordset;
class Shape;
}  // namespace mo

class frmInfoEdit : public QDialog {
  Q_OBJECT
 public:
  explicit frmInfoEdit(QWidget* parent = nullptr);
  ~frmInfoEdit() override;

  // The one window of the run (made again when its owner took it along).
  static frmInfoEdit* Instance();

  // Set by the caller before LoadForm.
  std::shared_ptr<mo::Recordset> mRs;  // the records of the feature's layer
  int RsIndex = 0;                     // the feature's record in mRs, from 0
  QString FieldName;
  QString FieldValue;                  // as the caller shows it; 恢复 brings it back
  QString ShapType;                    // "点", "线" or "面"
  std::optional<mo::MapLayer> MapLayer1;  // its coordinate system serves 四至
  QPointer<QWidget> OwnerForm;
  MapWindowLink ProjectLayers;         // the project layers, whose key and register fields are kept

  // Prepares the window from the members and shows it: modeless over
  // OwnerForm, modal without one. Nothing is shown when RsIndex is no record.
  void LoadForm();
  // True when the window may be prepared for another record: it is hidden,
  // or its value is as loaded, or the user gives up the edit. The caller
  // asks before it sets the members.
  bool MayLoadAnother();

  // The four-boundary text of a line or polygon: the east, south, west and
  // north vertices (the first met wins a tie) in WGS 84 from the layer's
  // system (as they are without one), each as "latitude,longitude" degree
  // texts, lines joined by LF. "" for any other shape.
  static QString SiZhiText(const mo::Shape& shape, const mo::MapLayer* layer);

  // ---- Controls (public for the tests, as VB forms expose theirs) ----
  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;      // field name and "："
  QLineEdit* Text1 = nullptr;    // the value
  QPushButton* Command6 = nullptr;  // 面积(亩)
  QPushButton* Command3 = nullptr;  // 面积(平方米)
  QPushButton* Command2 = nullptr;  // 周长 / 长度
  QPushButton* Command5 = nullptr;  // 恢复
  QPushButton* Command7 = nullptr;  // 四至
  QCheckBox* Check1 = nullptr;      // 保存完毕后关闭窗口
  QPushButton* Command4 = nullptr;  // 保存
  QPushButton* Command1 = nullptr;  // 返回
  QLabel* Label2 = nullptr;         // the status line
  UnsavedEdits* Edits = nullptr;    // asks before a typed value is given up

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  // The current record's shape when it is a polygon (or a line); nothing,
  // said in the status line, when it is not.
  std::optional<mo::Shape> MeasuredShape(bool polygon);
  void Command6_Click();
  void Command3_Click();
  void Command2_Click();
  void Command7_Click();
  void Command4_Click();
  void Hint(const QString& text);
};
