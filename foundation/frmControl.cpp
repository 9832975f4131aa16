/*
 * Builds the host's controls as children of the window and gives them their starting values, with
 * one helper making both canvases alike.
 */
#include "foundation/frmControl.h"

#include <cmath>

#include "platform/vb/Screen.h"

namespace {

ctl::PictureBox* Canvas(QWidget* parent) {
  auto* p = new ctl::PictureBox(parent);
  p->SetBackColor(0xFFFFFF);
  p->SetAutoRedraw(true);
  p->SetCanvasTwips(20000, 20000);
  p->move(0, 0);
  return p;
}

}  // namespace

frmControl::frmControl(QWidget* parent)
    : QWidget(parent),
      CommonDialog1(new ctl::CommonDialog(this)),
      Timer1(new QTimer(this)),
      Picture1(Canvas(this)),
      Picture2(Canvas(this)) {
  setWindowTitle(QStringLiteral("frmControl"));
  // The size is given in twips: at 15 twips per pixel it becomes 733 by 500.
  resize(int(std::lround(10995 / vb::Screen::TwipsPerPixelX())),
         int(std::lround(7500 / vb::Screen::TwipsPerPixelY())));
  CommonDialog1->SetCancelError(true);
  Timer1->setInterval(700);
}
