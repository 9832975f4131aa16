#pragma once
// What one pass of the conversion workbench gets from its window: the folders
// it works in, and the counter of the window's caption, to which every record
// or feature a pass writes adds 1. Each pass is a function taking a run and
// returning whether it went through; a pass that cannot open its database,
// folder or layers says why in `failure` and stops, leaving the other passes
// free to run.

#include <QString>
#include <functional>

struct WorkbenchRun {
  // The work folder: Database1.mdb, the link folder 关联, the backup link
  // folder 备份_关联 and the survey-card workbook under 表格.
  QString workFolder;
  // The tidied copy of the work: the work folder's name followed by "_整理",
  // with its own Database1.mdb and the layers 公益林 and 林相图层.
  QString tidiedFolder;
  // Adds n to the window's counter; may be empty (nothing counts).
  std::function<void(int)> count;
  // Why the pass stopped, for the window to show; empty when it went through.
  QString failure;

  void Count(int n = 1) const {
    if (count) count(n);
  }
};
