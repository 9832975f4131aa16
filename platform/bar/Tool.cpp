/*
 * Holds one tool's state and copies it to the actions and widgets that stand for the tool.
 * Band::Place makes those copies and registers them through Track; the setters then store a value
 * and call Sync. Copies are held by QPointer, so those a band deletes on rebuild turn null and are
 * skipped.
 */
#include "platform/bar/Tool.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

#include "platform/bar/ActiveBar.h"

namespace bar {

Tool::Tool(ActiveBar *bar, int id, const QString &name, ToolKind kind)
    : mBar(bar), mId(id), mName(name), mKind(kind), mCaption(name) {}

Tool::~Tool() = default;

void Tool::SetCaption(const QString &caption) {
  mCaption = caption;
  Sync();
}

void Tool::SetChecked(bool checked) {
  mChecked = checked;
  // An action shows a check only while checkable; unchecking leaves the tool checkable.
  if (checked)
    mCheckable = true;
  Sync();
}

void Tool::SetEnabled(bool enabled) {
  mEnabled = enabled;
  Sync();
}

void Tool::SetVisible(bool visible) {
  mVisible = visible;
  Sync();
}

void Tool::SetImage(const QIcon &image) {
  mImage = image;
  Sync();
}

void Tool::SetText(const QString &text) {
  mText = text;
  Sync();
}

void Tool::CBClear() {
  mItems.clear();
  mText.clear();
  Sync();
}

void Tool::CBAddItem(const QString &item) {
  mItems << item;
  Sync();
}

void Tool::SetCustom(QWidget *widget) {
  mCustom = widget;
  if (mBar)
    mBar->RebuildBandsOf(this);
}

QList<QAction *> Tool::Actions() const {
  QList<QAction *> out;
  for (const auto &a : mActions)
    if (a)
      out << a.data();
  return out;
}

QList<QWidget *> Tool::Widgets() const {
  QList<QWidget *> out;
  for (const auto &w : mWidgets)
    if (w)
      out << w.data();
  return out;
}

void Tool::Track(QAction *action) {
  // Dropping dead entries here keeps repeated rebuilds from growing the list.
  mActions.removeIf([](const QPointer<QAction> &a) { return a.isNull(); });
  mActions << action;
}

void Tool::Track(QWidget *widget) {
  mWidgets.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
  mWidgets << widget;
}

// Pushes the tool's state to every copy on screen.
void Tool::Sync() {
  for (const auto &a : mActions) {
    if (!a)
      continue;
    const QSignalBlocker block(a.data());
    if (mKind != ToolKind::Edit && mKind != ToolKind::Combo &&
        mKind != ToolKind::Custom)
      a->setText(mCaption);
    a->setIcon(mImage);
    a->setCheckable(mCheckable);
    a->setChecked(mChecked);
    a->setEnabled(mEnabled);
    a->setVisible(mVisible);
  }
  for (const auto &w : mWidgets) {
    if (!w)
      continue;
    // Otherwise clearing a combo would emit currentTextChanged, and the handler from Band::Place
    // would overwrite mText and call Sync again from inside this loop.
    const QSignalBlocker block(w.data());
    w->setEnabled(mEnabled);
    // Status panes stand alone in the status bar; the rest follow their action.
    if (mKind == ToolKind::Label && !w->property("barPane").isNull())
      w->setVisible(mVisible);
    if (auto *label = qobject_cast<QLabel *>(w.data())) {
      if (!w->property("barCaption").isNull() || mKind == ToolKind::Label)
        label->setText(mCaption);
    } else if (auto *edit = qobject_cast<QLineEdit *>(w.data())) {
      // Typing reaches Sync on each edit; setting equal text again would throw the cursor to the
      // end.
      if (edit->text() != mText)
        edit->setText(mText);
    } else if (auto *combo = qobject_cast<QComboBox *>(w.data())) {
      QStringList now;
      for (int i = 0; i < combo->count(); ++i)
        now << combo->itemText(i);
      if (now != mItems) {
        combo->clear();
        combo->addItems(mItems);
      }
      // Refilling selects the first item: with items A and B and mText B, the box shows A until
      // this line puts B back.
      combo->setEditText(mText);
    }
  }
}

} // namespace bar
