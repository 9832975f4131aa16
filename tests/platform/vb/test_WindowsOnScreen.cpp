// Windows open inside the screen's available area: one placed reaching past
// its bottom is moved up, one larger than the area is made smaller, one
// nobody placed opens over its owner, one inside stays where it was put.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "platform/vb/WindowsOnScreen.h"

namespace {

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(WindowsOnScreen, WindowsOpenInsideTheAvailableArea) {
  vb::KeepWindowsOnScreen();
  const QRect area = Area();
  QWidget owner;
  owner.setGeometry(area.left() + 10, area.top() + 10, area.width() / 2, area.height() / 2);
  owner.show();
  const struct {
    const char* what;
    QSize size;
    bool placed;
    QPoint at;  // relative to the area's top left, when placed
  } cases[] = {
      {"reaching past the bottom", QSize(area.width() / 2, area.height() * 3 / 5), true,
       QPoint(20, area.height() * 2 / 5 + 15)},
      {"reaching past the right and the top", QSize(area.width() / 3, 100), true, QPoint(area.width() - 50, -40)},
      {"larger than the area", QSize(area.width() + 120, area.height() + 80), true, QPoint(0, 0)},
      {"placed by nobody", QSize(200, 100), false, {}},
      {"inside already", QSize(200, 100), true, QPoint(30, 40)},
  };
  for (const auto& c : cases) {
    auto w = std::make_unique<QWidget>(&owner, Qt::Window);
    w->resize(c.size);
    if (c.placed) w->move(area.topLeft() + c.at);
    w->show();
    EXPECT_TRUE(area.contains(w->frameGeometry())) << c.what;
    if (!c.placed)
      EXPECT_LE((w->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2) << c.what;
    if (c.at == QPoint(30, 40)) EXPECT_EQ(w->pos(), area.topLeft() + c.at) << c.what;
  }
}

}  // namespace
