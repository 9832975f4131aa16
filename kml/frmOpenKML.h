#pragma once
// "选择图层": the KML files of the folder KML of the program folder for the
// earth view. Each file is an entry with a check box (its name without
// folder and last extension); the checked ones are remembered in
// KML/Opens.ini (GBK, one entry name a line, CR LF; one empty line when
// none is checked), read when the window loads and written when it closes.
// "加载" opens the checked files in the running globe client through the
// driver, last entry first; with "鸟瞰" unticked the camera is put back
// after each file. "导入" copies chosen files into the folder (by their file
// name alone, replacing one of that name), "导出" copies the selected
// entry's file out, "删除" deletes it after a question.
//
// One window for the run (ShowForm). Closing it unloads it: the list file
// is written and the next ShowForm loads the folder again.

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QPushButton;

namespace ctl {
class CommonDialog;
class ListItem;
class ListView;
}  // namespace ctl

class frmOpenKML : public QDialog {
  Q_OBJECT
 public:
  // The one window, made on first use, owned by `owner`, loaded when it is
  // not open, and shown modeless in front.
  static frmOpenKML* ShowForm(QWidget* owner);

  // The folder of the listed files and the list file, in the program folder.
  static QString KmlFolder();
  static QString OpenListPath();

  // The lines of the list file without their line ends; empty when the file
  // is missing or cannot be read.
  static QStringList ReadOpenList(const QString& path);
  // Replaces the list file with one line per name (no names: one empty
  // line); false when it cannot be written.
  static bool WriteOpenList(const QString& path, QStringList names);

  // A save dialog on CommonDialog1: the filter is `Filter`, else
  // FilterName(*.FilterExpand)|*.FilterExpand; no proposed name. The chosen
  // path trimmed, "" when cancelled.
  QString SaveDialog(const QString& FilterName, const QString& FilterExpand, const QString& Filter,
                     const QString& DialogTitle, int FilterIndex, const QString& InitDir);

  // The file an entry stands for.
  static QString EntryPath(const ctl::ListItem& item);
  bool IsLoaded() const { return mLoaded; }

  ctl::ListView* ListView1 = nullptr;
  QPushButton* Command5 = nullptr;   // 全选
  QPushButton* Command6 = nullptr;   // 不选
  QPushButton* Command7 = nullptr;   // 反选
  QCheckBox* Check1 = nullptr;       // 鸟瞰
  QPushButton* Command1 = nullptr;   // 加载
  QPushButton* Command8 = nullptr;   // 导入
  QPushButton* Command10 = nullptr;  // 导出
  QPushButton* Command9 = nullptr;   // 删除
  QPushButton* Command2 = nullptr;   // 返回
  ctl::CommonDialog* CommonDialog1 = nullptr;

 public Q_SLOTS:
  // Esc closes the window as "返回" does.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit frmOpenKML(QWidget* parent);
  void Form_Load();
  void Form_Unload();
  void SetChecks(int how);  // 1 all, 0 none, -1 inverted
  void Command1_Click();
  void Command8_Click();
  void Command10_Click();
  void Command9_Click();
  // Several files (explorer style): their full paths; empty when cancelled.
  QStringList OpenDialogMore(const QString& FilterName, const QString& FilterExpand,
                             const QString& Filter, const QString& DialogTitle, int FilterIndex,
                             const QString& InitDir);

  bool mLoaded = false;
};
