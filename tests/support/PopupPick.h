#pragma once
// Picks an entry of the popup menu that a call is about to show: once the
// menu is up, `shown` is set to it and `pick` is clicked in it; a menu still
// open after two seconds is closed, so a test never hangs in it.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace testing_support {

inline void PickFromPopupSoon(QAction *pick, QMenu **shown) {
  QTimer::singleShot(50, [pick, shown] {
    *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (*shown)
      QTest::mouseClick(*shown, Qt::LeftButton, {}, (*shown)->actionGeometry(pick).center());
  });
  QTimer::singleShot(2000, [] {
    if (auto *m = QApplication::activePopupWidget())
      m->close();
  });
}

}  // namespace testing_support
