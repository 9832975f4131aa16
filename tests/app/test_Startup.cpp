/*
 * Runs the start-up steps against the real Model/Database.mdb: opening the system database,
 * reading its version and linking the layer standards. The database and the link are shared by the
 * whole process, so what a test opens is closed again before the next. Tests that damage the file
 * hold its bytes in memory and write them back on leaving.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "app/Startup.h"
#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "platform/vb/App.h"
#include "standards/MoLayerStandard.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Puts the system database back as it was when the test is over, so that
// the tests after it in the same process find the shipped one.
class SystemDatabaseRestored {
 public:
  // The bytes are read here, so the object must be declared before the test touches the file.
  SystemDatabaseRestored() : mPath(vb::App::Path() + QStringLiteral("/Model/Database.mdb")) {
    QFile f(mPath);
    if (f.open(QIODevice::ReadOnly)) mBytes = f.readAll();
  }
  ~SystemDatabaseRestored() {
    myMoLayerStandard().BreakDataBaseLink();
    myDbSystem().CloseDataBase();
    // Written only after link and database are closed; WriteOnly also creates the file anew if the
    // test removed it.
    QFile f(mPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(mBytes);
  }

 private:
  QString mPath;
  QByteArray mBytes;
};

}  // namespace

TEST(Startup, OpensTheShippedSystemDatabaseAndReadsTheSystemVersion) {
  ASSERT_TRUE(Startup::OpenSystemDatabase());
  EXPECT_EQ(GetSystemVersion(), QStringLiteral("5.1.0"));
  EXPECT_TRUE(Startup::VersionText().contains(QStringLiteral("系统版本：5.1.0")));
  myDbSystem().CloseDataBase();
}

TEST(Startup, AMissingSystemDatabaseIsReportedAndStopsTheStart) {
  SystemDatabaseRestored restored;
  ASSERT_TRUE(QFile::remove(vb::App::Path() + QStringLiteral("/Model/Database.mdb")));
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("数据库连接失败！"));
  EXPECT_FALSE(Startup::OpenSystemDatabase());
}

TEST(Startup, TheLayerStandardsLinkNeedsTheirTableInTheSystemDatabase) {
  SystemDatabaseRestored restored;
  ASSERT_TRUE(Startup::OpenSystemDatabase());
  EXPECT_TRUE(Startup::LinkLayerStandards());
  EXPECT_TRUE(myMoLayerStandard().Link().State);
  myMoLayerStandard().BreakDataBaseLink();

  // The database stays open and the link is already broken, so the refusal below comes from the
  // missing table alone.
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral("drop table 图层标准"), false));
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("图层标准组件连接失败！"));
  EXPECT_FALSE(Startup::LinkLayerStandards());
  EXPECT_FALSE(myMoLayerStandard().Link().State);
  myDbSystem().CloseDataBase();
}
