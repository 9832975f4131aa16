#pragma once
// The progress bar: Min, Max and Value. The value stays within Min…Max; a
// value or range the bar cannot take is refused (false) and nothing changes.

#include <QProgressBar>

namespace ctl {

class ProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  int Min() const { return minimum(); }
  int Max() const { return maximum(); }
  int Value() const { return value(); }
  // Refused when not below Max.
  bool SetMin(int v);
  // Refused when not above Min; a value above the new maximum becomes it.
  bool SetMax(int v);
  // Refused outside Min…Max.
  bool SetValue(int v);
};

}  // namespace ctl
