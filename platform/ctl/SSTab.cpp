/*
 * A tab widget with bounds-checked access by index, which remembers the current tab so that Click
 * can name the one left.
 */
#include "platform/ctl/SSTab.h"

namespace ctl {

SSTab::SSTab(QWidget* parent) : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    const int previous = mLast;
    mLast = index;
    // The first page to become current has no predecessor, so no Click is raised.
    if (previous >= 0) Q_EMIT Click(previous);
  });
}

QWidget* SSTab::AddTab(const QString& caption, QWidget* page) {
  if (!page) page = new QWidget;
  addTab(page, caption);
  if (mLast < 0) mLast = currentIndex();
  return page;
}

void SSTab::SetTab(int index) {
  if (index >= 0 && index < count()) setCurrentIndex(index);
}

QString SSTab::TabCaption(int index) const {
  return index >= 0 && index < count() ? tabText(index) : QString();
}

void SSTab::SetTabCaption(int index, const QString& caption) {
  if (index >= 0 && index < count()) setTabText(index, caption);
}

}  // namespace ctl
