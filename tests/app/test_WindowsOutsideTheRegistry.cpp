// The windows that no command of the main window opens (the thematic map
// tools, the layer-standard editor, the query panel …) and those that open
// from another window: none lets Enter press a button declared to change
// stored values, as the walk over the main window's commands checks for the
// others.

#include <gtest/gtest.h>

#include <memory>

#include "platform/mo/Map.h"
#include "tests/app/DecliningUser.h"
#include "tests/app/WindowsOutsideTheRegistry.h"

namespace {

using testing_support::ChangingDefaults;
using testing_support::Decliner;
using testing_support::DialogCanceller;

TEST(WindowsOutsideTheRegistry, NoneLetsEnterPressAButtonThatDeletes) {
  mo::Map map;
  for (const testing_support::OutsideWindow& c : testing_support::WindowsOutsideTheRegistry()) {
    SCOPED_TRACE(c.window);
    Decliner boxes;
    DialogCanceller dialogs;
    QWidget* w = c.make(&map);
    std::unique_ptr<QWidget> owned(c.owned ? w : nullptr);
    w->show();
    EXPECT_EQ(ChangingDefaults(*w).join(QStringLiteral(", ")).toStdString(), "");
    w->hide();
  }
}

}  // namespace
