#pragma once
// "新建图层": creates an empty shapefile that follows one layer standard of
// the system database. The user picks the standard (图层名称-图层类型), a
// folder and a file name; the layer-standard component makes the file set,
// with the system coordinate system as its .prj. The opener shows the window
// modally and reads FilePath afterwards.

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmCreateLayer : public QDialog {
  Q_OBJECT
 public:
  explicit frmCreateLayer(QWidget* parent = nullptr);
  ~frmCreateLayer() override;

  // The one instance, made on first use.
  static frmCreateLayer& Instance();

  // After the window closed: the full path of the shapefile it created
  // (folder, name and ".shp"), or "" when it created none in that showing.
  QString FilePath;

  QComboBox* Combo1 = nullptr;     // 图层标准: the standard entries, no typing
  QLineEdit* Text1 = nullptr;      // 存储位置: read-only, set by the two buttons
  QPushButton* Command2 = nullptr; // 系统目录
  QPushButton* Command1 = nullptr; // 浏览
  QLineEdit* Text2 = nullptr;      // 文件名称, without extension
  QPushButton* Command4 = nullptr; // 创建
  QPushButton* Command3 = nullptr; // 返回

  // The events, public so that tests read as the window's.
  void Form_Load();
  void Combo1_Click();
  void Command1_Click();
  void Command2_Click();
  void Command4_Click();

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The file name box made free in the folder box's folder: `name`, or
  // name(1), name(2), … when a shapefile of that name lies there.
  QString FreeName(const QString& name) const;
  // Creates the layer of the standard (`name`, `type`) over the file set
  // at `path`; false (the old set in place) when it cannot.
  static bool CreateInPlaceOf(const QString& name, const QString& type, const QString& path);
};
