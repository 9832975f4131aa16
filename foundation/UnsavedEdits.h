#pragma once
// A window whose values differ from what it loaded asks "是否放弃修改？"
// (default 否) before any way out: its close button and close box (a close
// event), Escape, Alt+F4, a refill with another record (the window calls
// MayLeave first) and the main window's 退出 and 关闭工程 (MayLeaveAll).
//
// The window takes a snapshot of its input boxes once it has loaded its
// record (Loaded) and again after each save (Saved); the boxes are compared
// with it on every way out. A window with a model of its own (a list of
// coordinates) gives it with SetModel, or says so with SetModified. A
// window answered 是 goes on as the way out does; nothing is stored.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QWidget;

class UnsavedEdits : public QObject {
  Q_OBJECT
 public:
  // Watches `window` (its parent) for the ways out.
  explicit UnsavedEdits(QWidget* window);
  ~UnsavedEdits() override;

  // The window shows its record as loaded (or as saved): the snapshot.
  void Loaded();
  void Saved() { Loaded(); }
  // The box now shows a value that is stored (a command wrote it at once).
  void Stored(QWidget* box);
  // A change that the boxes do not show (the window's own model).
  void SetModified(bool modified = true) { mModified = modified; }
  // The window's own model, asked on every way out: true when it differs
  // from what was loaded or saved.
  void SetModel(std::function<bool()> differs) { mModelDiffers = std::move(differs); }
  // The buttons that save what the window shows: while none of them is
  // enabled (a role or a state that may not save), nothing typed could be
  // kept, so nothing is asked.
  void SavedBy(std::initializer_list<QAbstractButton*> buttons);
  // Boxes that are not compared (a list that only chooses what is shown).
  void Ignore(QWidget* box);

  // True when a box or the model differs from what was loaded (or
  // SetModified was told), and the window may save it.
  bool Modified() const;
  // True when the window may be left: nothing differs, or the user answered
  // 是 to "是否放弃修改？" (the edits are then given up: nothing is asked
  // again until the next load).
  bool MayLeave();

  // Gives the edits up with no question (until the next load).
  void GiveUp() { mGivenUp = true; }

  // Asks every shown window watched, in turn; false at the first that keeps
  // its edits. Each window answered 是 is closed.
  static bool MayLeaveAll();

  static QString Question() { return QStringLiteral("是否放弃修改？"); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Box {
    QPointer<QWidget> widget;
    QString value;
  };
  QVector<Box> Boxes() const;

  QWidget* mWindow;
  QVector<Box> mSnapshot;
  QVector<QPointer<QWidget>> mIgnored;
  QVector<QPointer<QAbstractButton>> mSaveButtons;
  std::function<bool()> mModelDiffers;
  bool mModified = false;
  bool mGivenUp = false;  // answered 是 since the last load
  bool mLoaded = false;
  bool mAsking = false;
};
