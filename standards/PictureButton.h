#pragma once
// The picture push buttons of the standards windows: a ROButton with its
// caption, its tip and the control's name; its Click runs the button's action.

#include "foundation/ROButton.h"

inline ROButton* PictureButton(const QString& caption, const QString& tip, const QString& name,
                               QWidget* parent) {
  auto* b = new ROButton(caption, tip, parent);
  b->setObjectName(name);
  return b;
}
