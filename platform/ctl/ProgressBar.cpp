/*
 * A progress bar that checks limits and values before passing them to QProgressBar.
 */
#include "platform/ctl/ProgressBar.h"

namespace ctl {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  // VB's bar shows no percentage text.
  setTextVisible(false);
}

bool ProgressBar::SetMin(int v) {
  if (v >= maximum()) return false;
  // Worked out before the range changes, because QProgressBar resets a value that the new range
  // leaves outside.
  const int keep = value() < v ? v : value();
  setMinimum(v);
  setValue(keep);
  return true;
}

bool ProgressBar::SetMax(int v) {
  if (v <= minimum()) return false;
  const int keep = value() > v ? v : value();
  setMaximum(v);
  setValue(keep);
  return true;
}

bool ProgressBar::SetValue(int v) {
  if (v < minimum() || v > maximum()) return false;
  setValue(v);
  return true;
}

}  // namespace ctl
