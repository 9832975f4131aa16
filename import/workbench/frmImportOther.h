#pragma once
// The conversion workbench: a grid of seventeen buttons, each running one
// pass over the work folder (or its tidied copy) without asking anything.
// The caption is the workbench's counter: every record or feature a pass
// writes adds 1, across passes, for as long as the window lives. A pass that
// has to stop says why in a box; the window and the other passes go on.
//
// The work folder is a setting of the workbench: the window asks for it the
// first time a pass needs it (or when the folder is gone), and 工作文件夹…
// changes it.

#include <QDialog>
#include <QPushButton>
#include <functional>
#include <vector>

#include "import/workbench/WorkbenchRun.h"

class frmImportOther : public QDialog {
  Q_OBJECT
 public:
  using PassFunction = std::function<bool(WorkbenchRun&)>;
  // `passes`: the passes of Command1 … Command17 in order (see
  // workbench::AllPasses); a missing or empty one leaves its button idle.
  explicit frmImportOther(std::vector<PassFunction> passes, QWidget* parent = nullptr);

  QPushButton* Command(int n) const;  // 1 … 17
  QPushButton* FolderButton() const { return mFolder; }
  qint64 Counter() const { return mCounter; }

  // Runs the pass of button n as its click does; false when it stopped or
  // did not run.
  bool RunCommand(int n);
  // Asks for the work folder and keeps it; false when cancelled.
  bool ChooseWorkFolder();

 private:
  void AddToCounter(int n);

  std::vector<PassFunction> mPasses;
  std::vector<QPushButton*> mButtons;
  QPushButton* mFolder = nullptr;
  qint64 mCounter = 0;
  bool mRunning = false;
};
