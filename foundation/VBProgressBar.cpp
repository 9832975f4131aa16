#include "foundation/VBProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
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

// Keeps user input from the windows that were open when the first progress
// window opened, until the last one closes.
class InputGuard : public QObject {
 public:
  int open = 0;
  QList<QPointer<QWidget>> blocked;

  bool eventFilter(QObject* watched, QEvent* event) override {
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
    if (!w) return false;
    QWidget* top = w->window();
    for (const QPointer<QWidget>& b : blocked) {
      if (b == top) {
        // Claiming a shortcut's key keeps the shortcut from firing; the key
        // press that follows is eaten here too.
        if (event->type() == QEvent::ShortcutOverride)
          event->accept();
        else
          event->ignore();
        return true;
      }
    }
    return false;
  }
};

InputGuard& Guard() {
  static InputGuard* g = new InputGuard;
  return *g;
}

void Enter() {
  InputGuard& g = Guard();
  if (g.open++ > 0) return;
  g.blocked.clear();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<frmProgressBar*>(w)) g.blocked << w;
  qApp->installEventFilter(&g);
}

void Leave() {
  InputGuard& g = Guard();
  if (g.open == 0 || --g.open > 0) return;
  qApp->removeEventFilter(&g);
  g.blocked.clear();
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

bool VBProgressBar::IsBusy() { return Guard().open > 0; }

void VBProgressBar::SetProgressBar(int myGroupCount, bool ShowTwo, int MaxValue,
                                   const QString& Caption, QWidget* OwnerForm) {
  vb::DoEvents();
  mGroupsStarted = 0;
  mGroupCount = myGroupCount;
  // The object drives only the window it opens now.
  if (mBusy) {
    mBusy = false;
    Leave();
  }
  Enter();
  mBusy = true;
  mWindow = new frmProgressBar(OwnerForm);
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
  mShownCaption = mCaption + QStringLiteral("(") + QString::number(percent) + QStringLiteral("%)");
  // The last step of a run is always shown.
  Push(mOverall >= mOverallMax);
  return true;
}

void VBProgressBar::CloseProgressBar() {
  if (mWindow) mWindow->close();
  mWindow = nullptr;
  if (mBusy) {
    mBusy = false;
    Leave();
  }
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
