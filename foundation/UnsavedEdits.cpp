/*
 * Keeps a window open while its boxes differ from a snapshot and the user has not agreed to drop
 * the edits. Boxes reads the current values through ValueOf, Loaded stores them, and Modified
 * compares them again on demand. The event filter leads a close, Escape in a dialog and Alt+F4 to
 * MayLeave, whose yes answer holds until the next Loaded. A process-wide list of the watchers lets
 * MayLeaveAll go through the shown windows.
 */
#include "foundation/UnsavedEdits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

#include "platform/vb/Interaction.h"

namespace {

QList<UnsavedEdits*>& Watched() {
  static QList<UnsavedEdits*> all;
  return all;
}

// The value a box shows, or a null text for a widget that takes no input.
QString ValueOf(const QWidget* w) {
  // The prefix letter makes an empty box read as "e" instead of a null text, which Boxes would
  // take for a widget without input.
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return QStringLiteral("e") + e->text();
  if (const auto* t = qobject_cast<const QPlainTextEdit*>(w))
    return QStringLiteral("t") + t->toPlainText();
  if (const auto* t = qobject_cast<const QTextEdit*>(w)) return QStringLiteral("t") + t->toPlainText();
  // Index and text both count: entry 2 showing abc reads as "c2:abc", so typing over an editable
  // box or picking an equal text at another index is a difference.
  if (const auto* c = qobject_cast<const QComboBox*>(w))
    return QStringLiteral("c%1:").arg(c->currentIndex()) + c->currentText();
  if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return QStringLiteral("s") + s->text();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w))
    if (b->isCheckable()) return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  return QString();
}

}  // namespace

UnsavedEdits::UnsavedEdits(QWidget* window) : QObject(window), mWindow(window) {
  window->installEventFilter(this);
  Watched() << this;
}

UnsavedEdits::~UnsavedEdits() { Watched().removeAll(this); }

void UnsavedEdits::Ignore(QWidget* box) { mIgnored << box; }

void UnsavedEdits::SavedBy(std::initializer_list<QAbstractButton*> buttons) {
  for (QAbstractButton* b : buttons) mSaveButtons << b;
}

QVector<UnsavedEdits::Box> UnsavedEdits::Boxes() const {
  QVector<Box> boxes;
  const QList<QWidget*> all = mWindow->findChildren<QWidget*>();
  for (QWidget* w : all) {
    // A line edit inside a combo box or spin box is read through its owner.
    if (qobject_cast<QLineEdit*>(w) &&
        (qobject_cast<QComboBox*>(w->parentWidget()) ||
         qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
      continue;
    // The boxes of a window of its own (a child dialog) are that window's.
    if (w->window() != mWindow) continue;
    // Ignoring a container also leaves out the boxes inside it.
    bool ignored = false;
    for (const QPointer<QWidget>& i : mIgnored)
      if (i && (i == w || i->isAncestorOf(w))) ignored = true;
    if (ignored) continue;
    const QString v = ValueOf(w);
    if (!v.isNull()) boxes.push_back({w, v});
  }
  return boxes;
}

void UnsavedEdits::Loaded() {
  mSnapshot = Boxes();
  mModified = false;
  mGivenUp = false;
  mLoaded = true;
}

// Refreshes this one entry and leaves other pending edits detectable; a box outside the snapshot
// is not added.
void UnsavedEdits::Stored(QWidget* box) {
  for (Box& b : mSnapshot)
    if (b.widget == box) b.value = ValueOf(box);
}

bool UnsavedEdits::Modified() const {
  if (mGivenUp) return false;
  // With no save buttons registered this test is skipped; a button deleted since counts as not
  // enabled.
  if (!mSaveButtons.isEmpty() &&
      std::none_of(mSaveButtons.begin(), mSaveButtons.end(),
                   [](const QPointer<QAbstractButton>& b) { return b && b->isEnabled(); }))
    return false;
  if (mModified || (mModelDiffers && mModelDiffers())) return true;
  // Before the first Loaded there is no snapshot, so only SetModified and the model can report a
  // change.
  if (!mLoaded) return false;
  for (const Box& b : mSnapshot)
    if (b.widget && ValueOf(b.widget) != b.value) return true;
  return false;
}

bool UnsavedEdits::MayLeave() {
  // While the question is open, a nested call returns true instead of putting up a second box.
  if (mAsking || !Modified()) return true;
  mAsking = true;
  const int answer = vb::MsgBox(Question(), vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2);
  mAsking = false;
  if (answer != vb::vbYes) return false;
  mGivenUp = true;
  return true;
}

bool UnsavedEdits::MayLeaveAll() {
  // Works on a copy, because closing a window may destroy its watcher, which then leaves the
  // shared list; the contains test must come before u is used.
  const QList<UnsavedEdits*> all = Watched();
  for (UnsavedEdits* u : all) {
    if (!Watched().contains(u) || !u->mWindow->isVisible()) continue;
    if (!u->MayLeave()) {
      u->mWindow->raise();
      u->mWindow->activateWindow();
      return false;
    }
    // The close event asks MayLeave again, but mGivenUp or an unchanged window lets it through
    // without a second question.
    u->mWindow->close();
  }
  return true;
}

bool UnsavedEdits::eventFilter(QObject* watched, QEvent* event) {
  if (watched != mWindow) return false;
  if (event->type() == QEvent::Close) {
    if (!MayLeave()) {
      event->ignore();
      return true;
    }
  } else if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      // A dialog goes on with Escape (its reject) once allowed.
      if (qobject_cast<QDialog*>(mWindow) && !MayLeave()) return true;
    } else if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::AltModifier) {
      // Alt+F4 closes the window as its close box does, with or without a
      // window manager to turn it into a close request.
      mWindow->close();
      return true;
    }
  }
  return false;
}
