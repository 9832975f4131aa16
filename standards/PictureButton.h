#pragma once
// The picture push buttons of the standards windows: a caption, a tooltip and
// the control's name; a click runs the button's action. None is a dialog's
// default button, so Enter in a text box does only what that box says.

#include <QPushButton>

inline QPushButton* PictureButton(const QString& caption, const QString& tip, const QString& name,
                                  QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(tip);
  b->setAutoDefault(false);
  return b;
}
