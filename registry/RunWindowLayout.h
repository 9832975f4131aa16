#pragma once
// The layout of the register's small run windows: a frame holding the
// window's controls, and below it "确定" (the default button) and "返回"
// (closes the window) at the bottom right, after what `left` holds. The
// window gets the fixed size of `twipsWide` × `twipsHigh`.

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Screen.h"

// A bar over `count` steps that moves in hundredths, so that a county's run
// does not spend its time on the bar; no step (count 0) shows it full.
class RunSteps {
 public:
  RunSteps(ctl::ProgressBar* bar, int count) : mBar(bar), mCount(count), mStride(std::max(1, count / 100)) {
    bar->SetMin(0);
    bar->SetMax(std::max(1, count));
    bar->SetValue(count > 0 ? 0 : 1);
  }
  void Next() {
    if (++mDone % mStride == 0 || mDone == mCount) mBar->SetValue(std::min(mDone, mBar->Max()));
  }

 private:
  ctl::ProgressBar* mBar;
  int mCount, mStride, mDone = 0;
};

inline int RunWindowPixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

// A frame holding "进度" and a bar without text, at 0.
inline QGroupBox* ProgressFrame(QWidget* w, ctl::ProgressBar** bar) {
  auto* frame = new QGroupBox(w);
  *bar = new ctl::ProgressBar(frame);
  (*bar)->setTextVisible(false);
  (*bar)->SetMin(0);
  (*bar)->SetValue(0);
  auto* row = new QHBoxLayout(frame);
  row->addWidget(new QLabel(QStringLiteral("进度"), frame));
  row->addWidget(*bar, 1);
  return frame;
}

inline void LayRunWindow(QDialog* w, QWidget* frame, QPushButton** ok, QPushButton** back,
                         double twipsWide, double twipsHigh, QWidget* left = nullptr) {
  *ok = new QPushButton(QStringLiteral("确定"), w);
  (*ok)->setDefault(true);
  *back = new QPushButton(QStringLiteral("返回"), w);
  auto* buttons = new QHBoxLayout;
  if (left) buttons->addWidget(left, 1);
  else buttons->addStretch(1);
  buttons->addWidget(*ok);
  buttons->addWidget(*back);
  auto* layout = new QVBoxLayout(w);
  layout->addWidget(frame);
  layout->addStretch(1);
  layout->addLayout(buttons);
  w->setFixedSize(RunWindowPixels(twipsWide), RunWindowPixels(twipsHigh));
  QObject::connect(*back, &QPushButton::clicked, w, &QDialog::close);
}
