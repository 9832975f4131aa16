#pragma once
// Drives the progress window of a long loop: an overall bar and an optional
// child bar for groups of units, and the caption with the percentage done
// ("正在保存...(33%)"). Each caller keeps its own object.
//
// While a window is on the screen the windows that can start other work
// (modeless windows, and modal ones already open) take no input from the
// user (IsBusy() tells it), so a second command cannot start in the middle
// of a loop; message boxes the loop shows still work. Closing or destroying
// the window lifts that, and so does destroying the object. The
// window is repainted, and pending events run, at most every few tens of
// milliseconds, so a loop of 100,000 steps is not slowed by it.

#include <QPointer>
#include <QString>

#include "foundation/frmProgressBar.h"

class VBProgressBar {
 public:
  VBProgressBar() = default;
  ~VBProgressBar();
  VBProgressBar(const VBProgressBar&) = delete;
  VBProgressBar& operator=(const VBProgressBar&) = delete;

  // Opens a new window. `myGroupCount` groups of units (0: no groups),
  // `ShowTwo` shows the child bar, `MaxValue` units (0 counts as 1). Without
  // an owner the window stays above all windows, else above its owner.
  void SetProgressBar(int myGroupCount, bool ShowTwo, int MaxValue, const QString& Caption,
                      QWidget* OwnerForm = nullptr);
  // Starts the next group of `MaxValue` units (0 counts as 1). False without
  // an opened window or with a group count of 0.
  bool SetProgressBarChild(int MaxValue, const QString& Caption);
  // One step of both bars, with the percentage in the caption. False
  // without an opened window; after CloseProgressBar it changes nothing.
  bool AddProgressBar(bool isDoEvents = true);
  // Closes the window (nothing when there is none).
  void CloseProgressBar();

  // Whether a progress window of any object is on the screen.
  static bool IsBusy();

  // The window opened last (none once closed) and the state it shows.
  frmProgressBar* Window() const { return mWindow; }
  QString CurrentCaption() const { return mShownCaption; }
  qint64 OverallValue() const { return mOverall; }
  qint64 OverallMax() const { return mOverallMax; }
  qint64 ChildValue() const { return mChild; }
  qint64 ChildMax() const { return mChildMax; }
  // Shows the state on the window now.
  void Refresh();

 private:
  static void ShowTopmost(QWidget* window, bool topmost, bool show);
  void Push(bool now);

  QPointer<frmProgressBar> mWindow;
  bool mOpened = false;  // a window was opened at least once
  int mGroupCount = 0;
  int mGroupsStarted = 0;
  QString mCaption;
  QString mShownCaption;
  qint64 mShownPercent = -1;  // of mShownCaption; -1: the plain caption
  qint64 mOverall = 0, mOverallMax = 1, mChild = 0, mChildMax = 1;
  qint64 mLastPush = -1;  // ms of the last repaint
};
