#pragma once
// The frame of the windows that export the documents of one village into a
// folder: township and village lists read from the export's view, the
// target folder filled by "...", a progress bar, "导出(&O)", "返回(&C)" and the
// red status line. A window of this kind is shown as the one instance of
// its type, modeless, owned by the main window.

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

#include "documents/registers/ExportWindow.h"
#include "foundation/VBLog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
namespace ado {
class Recordset;
}
namespace ctl {
class ProgressBar;
}

class VillageExportWindow : public ExportWindow {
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

  // What became of the document of one row.
  struct Outcome {
    enum Kind { Written, Skipped, Failed } kind = Skipped;
    QString error;
    // A document writer's result (Written, NothingToWrite or Failed, and
    // its error).
    template <class R>
    static Outcome Of(const R& r) {
      return {r.kind == R::Written ? Written : r.kind == R::Failed ? Failed : Skipped, r.error};
    }
  };
  // One row of a batch: its record id, the file name of its document (no
  // folder, no extension; made a safe name inside the chosen folder), and
  // the writer of the document to the path it is given.
  struct Row {
    QString id, name;
    std::function<Outcome(const QString& path)> write;
  };
  // Writes the document of every row of `rs` (`row` reads the current one)
  // into the chosen folder. "导出(&O)" is disabled while it runs; after each
  // row pending events run and the progress bar moves on, and a close asks
  // the batch to stop at the next row. Two rows with one name get names of
  // their own (a "(k)" after the first). A document that fails goes into the
  // log; the closing status line counts the documents (`unit`: "合同", ...)
  // written and failed, says when the batch was stopped, and the log is
  // shown when any failed.
  void RunBatch(ado::Recordset& rs, const QString& unit, const std::function<Row(ado::Recordset&)>& row);

  const QString mView;

 private:
  QString UniqueTarget(const QString& folder, const QString& name, const QString& id);
  void Failed(const QString& path, const QString& error);
  void EndBatch(const QString& unit);

  VBLog mLog;
  QHash<QString, QString> mOwners;
  QSet<QString> mWritten, mFailed;
};
