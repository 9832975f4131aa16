#pragma once
// The project menu's windows that move registry data by region:
//   导入工程 frmProjectImport  another project merged into the open one
//   导出工程 frmProjectExport  a township, village or household as a new project
//   删除工程 frmProjectDelete  a township or village taken out of the open project
// Each is thin over ProjectTransfer (registry/), one instance each, modeless
// and owned by the main window.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class RegionPicker;
class frmMain;

class frmProjectImport : public QDialog {
  Q_OBJECT
 public:
  explicit frmProjectImport(frmMain* main);
  static frmProjectImport* ShowWindow(frmMain* main);

  void Command1_Click();  // "...": the source
  void Command2_Click();  // 导入
  void ImportProject(const QString& path);

  QLineEdit* Text1 = nullptr;
  QPushButton* Command1 = nullptr;
  QLabel* Label2 = nullptr;
  QCheckBox* Check1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;

 private:
  frmMain* mMain;
  bool mRunning = false;
};

// The window of a region: the lists, the status line and the two buttons
// (Command1 runs the window's work, Command2 closes it).
class frmRegionWindow : public QDialog {
  Q_OBJECT
 public:
  RegionPicker* Regions = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;

 protected:
  frmRegionWindow(frmMain* main, const char* name, const char* caption, bool households, const char* status,
                  const char* run);
  void showEvent(QShowEvent* event) override;
  virtual void Command1_Click() = 0;
  frmMain* mMain;
};

class frmProjectExport : public frmRegionWindow {
  Q_OBJECT
 public:
  explicit frmProjectExport(frmMain* main);
  static frmProjectExport* ShowWindow(frmMain* main);
  void Command1_Click() override;  // 导出(&O)
};

class frmProjectDelete : public frmRegionWindow {
  Q_OBJECT
 public:
  explicit frmProjectDelete(frmMain* main);
  static frmProjectDelete* ShowWindow(frmMain* main);
  void Command1_Click() override;  // 删除(&O)
};
