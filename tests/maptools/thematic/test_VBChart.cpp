// The facade of the chart of table statistics, as a host uses it: link a
// database, show the settings window for a table, break the link.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "data/VBDbOper.h"
#include "maptools/thematic/VBChart.h"
#include "maptools/thematic/frmChart.h"
#include "maptools/thematic/frmChartSet.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedResponder;

namespace {

class ChartFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    const QString path = mDir.path() + QStringLiteral("/统计.mdb");
    ASSERT_TRUE(datatest::MakeDatabase(path, {QStringLiteral("create table 林木 (乡镇 VarChar(20), 面积 Double)")}));
    VBDbOper probe;
    ASSERT_TRUE(probe.OpenDataBaseAccess(path, QString(), true));
    mConnection = probe.myConnectionString;
  }
  void TearDown() override {
    frmChartSet::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QTemporaryDir mDir;
  QString mConnection;
};

TEST_F(ChartFacade, ShowsTheSettingsWindowOnlyWhileLinked) {
  VBChart chart;
  QWidget owner;
  // Not linked: nothing happens, and nothing is said.
  chart.Show(QStringLiteral("林木"), &owner);
  EXPECT_EQ(frmChartSet::Existing(), nullptr);

  ASSERT_TRUE(chart.DataBaseLink(mConnection, true));
  chart.Show(QStringLiteral("林木"), &owner);
  frmChartSet* window = frmChartSet::Existing();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->TableName, QStringLiteral("林木"));
  EXPECT_EQ(window->OwnerForm.data(), &owner);
  EXPECT_EQ(window->parentWidget(), &owner);
  EXPECT_EQ(window->Fields(), (QStringList{"乡镇", "面积"}));
  ASSERT_TRUE(window->ADO1);
  EXPECT_TRUE(window->ADO1->State);
  // Shown again for another table: the same window, its lists those of the
  // table it was loaded for.
  // The chart window goes with it to the new owner.
  chart.Show(QStringLiteral("其他"), nullptr);
  EXPECT_EQ(frmChartSet::Existing(), window);
  EXPECT_EQ(window->TableName, QStringLiteral("其他"));
  EXPECT_EQ(window->Combo2->count(), 2);
  EXPECT_EQ(window->parentWidget(), nullptr);
  ASSERT_NE(window->ChartWindow(), nullptr);
  EXPECT_EQ(window->ChartWindow()->parentWidget(), nullptr);

  chart.BreakDataBaseLink();
  EXPECT_FALSE(window->ADO1->State);
  frmChartSet::Unload();
  chart.Show(QStringLiteral("林木"), &owner);
  EXPECT_EQ(frmChartSet::Existing(), nullptr);
}

TEST_F(ChartFacade, ALinkThatFailsSaysSoWhenAsked) {
  VBChart chart;
  const QString missing = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + mDir.path() +
                          QStringLiteral("/没有/统计.mdb");
  {
    ScriptedResponder boxes;
    boxes.Msg(vb::vbOK);
    EXPECT_FALSE(chart.DataBaseLink(missing, true));
    ASSERT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
  }
  ScriptedResponder silent;
  EXPECT_FALSE(chart.DataBaseLink(missing, false));
  chart.Show(QStringLiteral("林木"), nullptr);
  EXPECT_EQ(frmChartSet::Existing(), nullptr);
}

}  // namespace
