#pragma once
// "导入图层", step 1 of the layer import: the user picks a patch shapefile;
// the window tells which layer standard it matches (标准矢量数据 for
// 导入图层, TrimbleGPS数据 for Trimble图层, else 非标准数据), whether it holds
// polygons or lines and which coordinate system its .prj names; it offers to
// standardize a non-standard file into 导入图层 and to give a file without
// coordinate system one; and a file of 导入图层 with a known system goes on
// to the attribute check, copied into the system coordinate system first
// when its system differs.
//
// The wizard works on a copy: the chosen file set is copied into a working
// folder of its own under the program's TEMP folder when it is chosen, and
// the .prj that "设置" writes, the standard copy ("_标准化.shp"), the
// reprojected copy ("_系统坐标系.shp") and everything the later steps write
// (new patch ids, repairs) go there. The user's files are only read. The
// working folder goes with the window's state, when another file is chosen
// or the wizard is closed.
//
// The one window is shown modeless, owned by the main window; it stays
// loaded, hidden, while the next step is open, and "取消" (or closing it)
// unloads it and its state.

#include <QDialog>
#include <QString>
#include <memory>

#include "coordwin/frmProjectionList.h"
#include "import/LayerImportLink.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTemporaryDir;

class frmImportLayer1 : public QDialog, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  explicit frmImportLayer1(QWidget* parent = nullptr);
  ~frmImportLayer1() override;

  // The one window (made on first use, owned by `owner`), shown modeless;
  // `link` reaches the main window.
  static frmImportLayer1* ShowWindow(QWidget* owner, const LayerImportLink& link);
  // The loaded window; null before the first showing and after an unload.
  static frmImportLayer1* Instance();

  // ---- controls ----
  QLineEdit* Text1 = nullptr;       // 文件路径 (read-only): the chosen file
  QPushButton* Command1 = nullptr;  // "...": choose the shapefile
  QRadioButton* Option2 = nullptr;  // 标准矢量数据
  QRadioButton* Option1 = nullptr;  // TrimbleGPS数据
  QRadioButton* Option5 = nullptr;  // 非标准数据
  QPushButton* Command2 = nullptr;  // 标准化
  QRadioButton* Option4 = nullptr;  // 林区图层
  QRadioButton* Option3 = nullptr;  // 林带图层
  QLabel* Label2 = nullptr;         // the coordinate system, "未知坐标系统"
  QPushButton* Command5 = nullptr;  // 设置
  QPushButton* Command4 = nullptr;  // 下一步
  QPushButton* Command3 = nullptr;  // 取消

  // The events, public so that tests read as the window's.
  void Command1_Click();
  void Command2_Click();
  void Command5_Click();
  void Command4_Click();
  void Command3_Click();

  // The file the next steps work on (inside the working folder), "" when
  // none; the standard it matches; its geometry ("点", "线", "面" or "").
  const QString& SourcePath() const { return mSource; }
  const QString& StandardName() const { return mStandard; }
  const QString& Geometry() const { return mGeometry; }

  static QString UnknownSystem() { return QStringLiteral("未知坐标系统"); }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  // Standard, geometry and coordinate system of `path`.
  void Identify(const QString& path);
  // Options and buttons from what the identification found.
  void RefreshControls();
  // Copies the chosen file set into a new working folder; the copy's .shp,
  // "" when the copy failed.
  QString MakeWorkingCopy(const QString& chosen);
  // "folder/name" of the source with `suffix` and ".shp", made unique.
  QString DerivedPath(const QString& suffix) const;
  // The next step on the source; see the definition.
  void ShowCheckWindow();
  void Unload();

  LayerImportLink mLink;
  std::unique_ptr<QTemporaryDir> mWork;
  QString mSource, mStandard, mGeometry;
};
