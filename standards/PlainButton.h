#pragma once
// The plain push buttons of the standards windows. None is a dialog's default
// button, so Enter in a text box does only what that box says.

#include <QPushButton>

inline QPushButton* PlainButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}
