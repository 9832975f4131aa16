#pragma once
// "图表显示": the window of the chart of table statistics. It holds one chart,
// MSChart1, filling the window whenever it is resized. It has no close box:
// the settings window that loads it shows it and unloads it with itself.

#include <QWidget>

class StatChart;

class frmChart : public QWidget {
  Q_OBJECT
 public:
  // A hidden window over `owner` (nullptr: a top-level window).
  explicit frmChart(QWidget* owner = nullptr);
  ~frmChart() override;

  StatChart* MSChart1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
};
