#include "foundation/VBProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QScreen>
#include <climits>
#include <cmath>

#include "platform/vb/Interaction.h"

namespace {

// Repaints and pending events at most this often.
constexpr qint64 kIntervalMs = 40;

QElapsedTimer& Clock() {
  static QElapsedTimer t;
  if (!t.isValid()) t.start();
  return t;
}

// While a progress window is on the screen, keeps user input from the
// windows that can start other work: every modeless window (the main window,
// tool windows), and modal windows that were already open (the dialog that
// started the loop). Free are the progress windows, the modal windows the
// loop raises (message boxes, file dialogs) and popups of free windows. The
// guard follows the windows themselves: hiding, closing or destroying the
// last one lifts it, whatever their callers do.
class InputGuard : public QObject {
 public:
  // Guards while `window` is shown.
  void Watch(frmProgressBar* window) {
    mShown[window] = window->isVisible();
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject* w) {
      mShown.remove(w);
      Update();
    });
    Update();
  }
  // No longer guards while `window` is shown.
  void Forget(frmProgressBar* window) {
    if (!window || !mShown.contains(window)) return;
    window->removeEventFilter(this);
    disconnect(window, &QObject::destroyed, this, nullptr);
    mShown.remove(window);
    Update();
  }
  bool Active() const { return mActive; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto shown = mShown.find(watched);
    if (shown != mShown.end()) {
      if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        *shown = event->type() == QEvent::Show;
        Update();
      }
      return false;
    }
    if (!mActive) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        break;
      case QEvent::Close:
        if (event->spontaneous()) break;
        return false;
      default: return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !Blocked(w->window())) return false;
    // Claiming a shortcut's key keeps the shortcut from firing; the key
    // press that follows is eaten here too.
    if (event->type() == QEvent::ShortcutOverride)
      event->accept();
    else
      event->ignore();
    return true;
  }

 private:
  bool Blocked(QWidget* top) const {
    if (qobject_cast<frmProgressBar*>(top)) return false;
    switch (top->windowType()) {
      case Qt::Popup: {
        QWidget* from = top->parentWidget();
        return from && Blocked(from->window());
      }
      case Qt::ToolTip:
      case Qt::SplashScreen: return false;
      default: break;
    }
    if (!top->isModal()) return true;
    for (const QPointer<QWidget>& b : mModalBefore)
      if (b == top) return true;
    return false;
  }

  void Update() {
    bool any = false;
    for (bool shown : std::as_const(mShown)) any = any || shown;
    if (any == mActive) return;
    mActive = any;
    mModalBefore.clear();
    if (mActive) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal()) mModalBefore << w;
      qApp->installEventFilter(this);
    } else {
      qApp->removeEventFilter(this);
    }
  }

  QHash<QObject*, bool> mShown;  // the progress windows watched: shown or not
  bool mActive = false;
  QList<QPointer<QWidget>> mModalBefore;  // modal windows open when the guard began
};

InputGuard& Guard() {
  static InputGuard* g = new InputGuard;
  return *g;
}

// Sets a bar to value of max; ranges beyond a bar's int are scaled.
void Show(ctl::ProgressBar* bar, qint64 value, qint64 max) {
  if (max > INT_MAX) {
    value = qint64(double(value) / double(max) * 1000000.0);
    max = 1000000;
  }
  bar->setRange(0, int(max));
  bar->setValue(int(std::min(value, max)));
}

}  // namespace

VBProgressBar::~VBProgressBar() { CloseProgressBar(); }

bool VBProgressBar::IsBusy() { return Guard().Active(); }

void VBProgressBar::SetProgressBar(int myGroupCount, bool ShowTwo, int MaxValue,
                                   const QString& Caption, QWidget* OwnerForm) {
  vb::DoEvents();
  mGroupsStarted = 0;
  mGroupCount = myGroupCount;
  // The object drives only the window it opens now; one it opened before
  // and did not close stays on the screen but no longer holds input.
  Guard().Forget(mWindow);
  mWindow = new frmProgressBar(OwnerForm);
  Guard().Watch(mWindow);
  mOpened = true;
  const qint64 max = MaxValue == 0 ? 1 : MaxValue;
  mOverall = 0;
  mOverallMax = max;
  mChild = 0;
  mChildMax = max;
  mWindow->ProgressBar2->setVisible(ShowTwo);
  mWindow->Label2->setVisible(ShowTwo);
  mCaption = Caption;
  mShownCaption = Caption;
  mShownPercent = -1;
  Push(true);
  ShowTopmost(mWindow, OwnerForm == nullptr, true);
  mWindow->SetHeightTwips(ShowTwo ? 1200 : 850);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = mWindow->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    mWindow->move(frame.topLeft());
  }
  vb::DoEvents();
}

bool VBProgressBar::SetProgressBarChild(int MaxValue, const QString& Caption) {
  if (!mOpened || mGroupCount < 1) return false;
  vb::DoEvents();
  const qint64 max = MaxValue == 0 ? 1 : MaxValue;
  mChildMax = max;
  mChild = 0;
  mOverallMax = qint64(mGroupCount) * max;
  mOverall = qint64(std::min(mGroupsStarted, mGroupCount)) * max;
  mCaption = Caption;
  mShownCaption = Caption;
  mShownPercent = -1;
  ++mGroupsStarted;
  Push(true);
  vb::DoEvents();
  return true;
}

bool VBProgressBar::AddProgressBar(bool isDoEvents) {
  if (!mOpened) return false;
  const qint64 now = Clock().elapsed();
  const bool due = mLastPush < 0 || now - mLastPush >= kIntervalMs;
  if (isDoEvents && due) vb::DoEvents();
  mChild = mChild >= mChildMax ? 0 : mChild + 1;
  if (mOverall >= mOverallMax)
    mOverall = mGroupCount > 1 ? mOverallMax : 0;
  else
    ++mOverall;
  const qint64 percent = mOverall * 100 / mOverallMax;
  // The caption changes with the percentage only (not at every step).
  if (percent != mShownPercent) {
    mShownPercent = percent;
    mShownCaption = mCaption + QStringLiteral("(") + QString::number(percent) + QStringLiteral("%)");
  }
  // The last step of a run is always shown.
  Push(mOverall >= mOverallMax);
  return true;
}

void VBProgressBar::CloseProgressBar() {
  if (mWindow) mWindow->close();
  mWindow = nullptr;
  vb::DoEvents();
}

void VBProgressBar::Refresh() { Push(true); }

void VBProgressBar::Push(bool now) {
  if (!mWindow) return;
  const qint64 t = Clock().elapsed();
  if (!now && mLastPush >= 0 && t - mLastPush < kIntervalMs) return;
  mLastPush = t;
  Show(mWindow->ProgressBar1, mOverall, mOverallMax);
  Show(mWindow->ProgressBar2, mChild, mChildMax);
  mWindow->setWindowTitle(mShownCaption);
}

void VBProgressBar::ShowTopmost(QWidget* window, bool topmost, bool show) {
  if (!window) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  if (show || visible) {
    window->show();
    window->raise();
  }
}
