#pragma once
// A text box of the entry controls that is entered with its text selected:
// by Tab, from code and by a click alike (a click that gives it the focus
// selects after the press has placed the caret), so that what is typed next
// replaces what the box showed. A click in a box that has the focus already
// places the caret as usual.

#include <QLineEdit>

class EntryBox : public QLineEdit {
 public:
  explicit EntryBox(QWidget* parent = nullptr) : QLineEdit(parent) {}

 protected:
  // What entering the box selects: the whole text unless a box says otherwise.
  virtual void SelectOnEntry() { selectAll(); }

  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool mSelectAfterPress = false;
};
