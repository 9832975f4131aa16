/*
 * Builds a fixed-size tool window of six labelled progress bars and centres it each time it is
 * shown. The constructor makes the bars in one loop and stores them in the public members, and Bar
 * turns a tree number back into one of them. No value or range is set here; that is left to
 * whoever holds the pointers.
 */
#include "app/frmStartProgressBar.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "platform/vb/Screen.h"

frmStartProgressBar::frmStartProgressBar(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmStartProgressBar"));
  setWindowTitle(QStringLiteral("正在打开工程..."));
  auto* grid = new QGridLayout(this);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  const char* labels[] = {"加载林户列表：", "加载申请列表：", "加载审批列表：",
                          "加载打印列表：", "加载正常列表：", "加载注销列表："};
  // Same order as labels. The members have no initial value, so each must be listed here.
  ctl::ProgressBar** bars[] = {&ProgressBar1, &ProgressBar2, &ProgressBar3,
                               &ProgressBar4, &ProgressBar5, &ProgressBar6};
  for (int i = 0; i < 6; ++i) {
    auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* bar = new ctl::ProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar%1").arg(i + 1));
    bar->setTextVisible(false);
    bar->setMinimumWidth(qRound(4200 / vb::Screen::TwipsPerPixelX()));
    *bars[i] = bar;
    grid->addWidget(label, i, 0);
    grid->addWidget(bar, i, 1);
  }
}

ctl::ProgressBar* frmStartProgressBar::Bar(int tree) const {
  const ctl::ProgressBar* const bars[] = {ProgressBar1, ProgressBar2, ProgressBar3,
                                          ProgressBar4, ProgressBar5, ProgressBar6};
  // Tree 6 gives bars[5]; 0 and 7 give null.
  if (tree < 1 || tree > 6) return nullptr;
  return const_cast<ctl::ProgressBar*>(bars[tree - 1]);
}

void frmStartProgressBar::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}
