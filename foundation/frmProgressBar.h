#pragma once
// The progress window: an overall bar and an optional child bar with their
// labels. It has no code of its own; VBProgressBar drives it.

#include <QWidget>

#include "platform/ctl/ProgressBar.h"

class QLabel;

class frmProgressBar : public QWidget {
  Q_OBJECT
 public:
  // Top-level and above all other windows without an owner; above its owner
  // only with one.
  explicit frmProgressBar(QWidget* owner = nullptr);

  ctl::ProgressBar* ProgressBar1;  // overall
  ctl::ProgressBar* ProgressBar2;  // child
  QLabel* Label1;                  // "总进度："
  QLabel* Label2;                  // "子进度："

  // The window's height in twips, its frame and caption included (850 with
  // the overall bar only, 1200 with both).
  int HeightTwips() const { return mHeightTwips; }
  void SetHeightTwips(int twips);

 private:
  int mHeightTwips = 1200;
};
