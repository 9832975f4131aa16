#pragma once
// The frame of the windows that export the documents of one village into a
// folder: township and village lists read from the export's view, the
// target folder filled by "...", a progress bar, "导出(&O)", "返回(&C)" and the
// red status line. A window of this kind is shown as the one instance of
// its type, modeless, owned by the main window.

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>

#include "foundation/VBLog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class ProgressBar;
}

class VillageExportWindow : public QDialog {
  Q_OBJECT
 public:
  // `view` is the view the lists are read from; the window is loaded by
  // the caller's Form_Load once it is built.
  VillageExportWindow(const QString& objectName, const QString& caption, const QString& view,
                      QWidget* parent);

  QComboBox* Combo1 = nullptr;  // 苏木乡镇
  QComboBox* Combo2 = nullptr;  // 嘎查村
  QLineEdit* Text1 = nullptr;   // 保存路径, filled by "..."
  QPushButton* Command3 = nullptr;
  ctl::ProgressBar* ProgressBar1 = nullptr;
  QLabel* Label2 = nullptr;         // status line
  QPushButton* Command1 = nullptr;  // 导出(&O)
  QPushButton* Command2 = nullptr;  // 返回(&C)

  void Form_Load();
  void Combo1_Click();
  void Command3_Click();
  virtual void Command1_Click() = 0;

  // Centred on the screen when it opens, shown and brought to the front.
  static void Present(VillageExportWindow* w);

 protected:  // The folder, township and village are chosen; else the status line says
  // which is missing and the focus goes to it.
  bool ChoicesMade();
  // The progress bar full of one step, for an export with nothing to do.
  void ProgressDone();

  // A batch of `count` rows. "导出(&O)" is disabled while it runs: the events
  // let through after each row must not start a second export.
  void BeginBatch(int count);
  // `base` + ".docx" for the row `id`; two rows with one name in one batch
  // get names of their own (a "(k)" after the first).
  QString UniqueTarget(const QString& base, const QString& id);
  // The outcome of one document; a failure goes into the log.
  void DocumentWritten(const QString& path) { mWritten.insert(path); }
  void DocumentFailed(const QString& path, const QString& error);
  // After each row: pending events run and the progress bar moves on.
  void RowDone();
  // The closing status line counts the documents (`unit`: "合同", ...)
  // written and failed; the log is shown when any failed.
  void EndBatch(const QString& unit);

  const QString mView;

 private:
  VBLog mLog;
  QHash<QString, QString> mOwners;
  QSet<QString> mWritten, mFailed;
};
