/*
 * Lays out two captioned bars at fixed positions in twips, which Px and Py turn into pixels, and
 * derives the window's size from a height that includes the frame.
 */
#include "foundation/frmProgressBar.h"

#include <QLabel>
#include <cmath>

#include "platform/vb/Screen.h"

namespace {

int Px(int twips) { return int(std::lround(twips / vb::Screen::TwipsPerPixelX())); }
int Py(int twips) { return int(std::lround(twips / vb::Screen::TwipsPerPixelY())); }

// The window's caption and frame, which its height in twips includes.
constexpr int kFrameTwips = 450;
constexpr int kWidthTwips = 6105;

QLabel* Caption(const QString& text, int x, int y, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  f.setBold(true);
  l->setFont(f);
  l->move(Px(x), Py(y) - 2);
  l->adjustSize();
  return l;
}

ctl::ProgressBar* Bar(int x, int y, QWidget* parent) {
  auto* b = new ctl::ProgressBar(parent);
  b->setGeometry(Px(x), Py(y), Px(5000), Py(255));
  return b;
}

}  // namespace

frmProgressBar::frmProgressBar(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         (owner ? Qt::WindowFlags() : Qt::WindowFlags(Qt::WindowStaysOnTopHint))),
      ProgressBar1(Bar(960, 90, this)),
      ProgressBar2(Bar(960, 405, this)),
      Label1(Caption(QStringLiteral("总进度："), 120, 120, this)),
      Label2(Caption(QStringLiteral("子进度："), 120, 435, this)) {
  setWindowTitle(QStringLiteral("进度条"));
  // Closing the window destroys it, so a pointer kept to it must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  SetHeightTwips(1200);
}

void frmProgressBar::SetHeightTwips(int twips) {
  mHeightTwips = twips;
  // At 15 twips per pixel, 1200 leaves 750 twips or 50 pixels inside. 850 leaves 27 pixels, and
  // the child bar and its label start at pixel 27, so they fall outside the window without being
  // hidden.
  setFixedSize(Px(kWidthTwips), Py(std::max(0, twips - kFrameTwips)));
}
