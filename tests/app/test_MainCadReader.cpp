// CAD阅读器 opens the one CAD viewer, owned by the main window, on a map of
// its own, for the clerk and for the head.

#include <gtest/gtest.h>

#include "app/frmMain.h"
#include "map/windows/frmCADReader.h"
#include "tests/app/MainWindowFixture.h"

namespace {

using namespace main_window_test;

class MainCadReader : public MainWindowFixture {};

TEST_F(MainCadReader, TheCommandShowsTheOneViewerOverItsOwnMap) {
  Load();
  for (const QString& role : {kClerk, kHead}) {
    SCOPED_TRACE(role.toStdString());
    Context(role);
    main->RunCommand(QStringLiteral("CAD阅读器"));
    frmCADReader* viewer = frmCADReader::Instance();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->parentWidget(), main.get());
    EXPECT_NE(viewer->Map1, main->Map1());
    main->RunCommand(QStringLiteral("CAD阅读器"));
    EXPECT_EQ(frmCADReader::Instance(), viewer);
    EXPECT_EQ(main->findChildren<frmCADReader*>().size(), 1);
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmCADReader::Instance());
  }
}

}  // namespace
