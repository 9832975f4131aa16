#pragma once
// The layout of the register's small run windows: a frame holding the
// window's controls, and below it "确定" (the default button) and "返回"
// (closes the window) at the bottom right, after what `left` holds. The
// window gets the fixed size of `twipsWide` × `twipsHigh`.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/vb/Screen.h"

inline int RunWindowPixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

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
