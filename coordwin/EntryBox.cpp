#include "coordwin/EntryBox.h"

#include <QFocusEvent>
#include <QMouseEvent>

void EntryBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (event->reason() == Qt::PopupFocusReason) return;
  SelectOnEntry();
  // The press that gave the focus places the caret after this, undoing the
  // selection: select once more after it.
  mSelectAfterPress = event->reason() == Qt::MouseFocusReason;
}

void EntryBox::focusOutEvent(QFocusEvent* event) {
  mSelectAfterPress = false;
  QLineEdit::focusOutEvent(event);
}

void EntryBox::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (!mSelectAfterPress) return;
  mSelectAfterPress = false;
  SelectOnEntry();
}
