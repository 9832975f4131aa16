// Connection strings saved in the current user's settings.

#include <gtest/gtest.h>

#include <QFile>

#include "data/AppSettings.h"
#include "platform/vb/App.h"

namespace {

QByteArray StoreBytes() {
  QFile f(vb::App::Path() + QStringLiteral("/UserSettings.ini"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SavedConnectionStrings, PasswordsAreNotKeptInTheClear) {
  // The user's key goes to the test's own program folder, not the real home.
  qputenv("XDG_CONFIG_HOME", (vb::App::Path() + QStringLiteral("/config")).toLocal8Bit());
  const QString cs = QStringLiteral(
      "Provider=SQLOLEDB.1;Password=s3cr=t;Persist Security Info=True;User ID=sa;Data Source=db1");
  ASSERT_TRUE(SaveConnectionSetting(QStringLiteral("保存测试"), QStringLiteral("DataBaseLink"),
                                    QStringLiteral("ConnectionString"), cs));
  const QByteArray stored = StoreBytes();
  EXPECT_FALSE(stored.isEmpty());
  EXPECT_FALSE(stored.contains("s3cr"));
  EXPECT_TRUE(stored.contains("User ID=sa"));
  EXPECT_EQ(GetConnectionSetting(QStringLiteral("保存测试"), QStringLiteral("DataBaseLink"),
                                 QStringLiteral("ConnectionString")),
            cs);
  // Two saves of one password do not give the same text.
  ASSERT_TRUE(SaveConnectionSetting(QStringLiteral("other"), QStringLiteral("DataBaseLink"),
                                    QStringLiteral("ConnectionString"), cs));
  EXPECT_NE(GetSetting(QStringLiteral("保存测试"), QStringLiteral("DataBaseLink"), QStringLiteral("ConnectionString")),
            GetSetting(QStringLiteral("other"), QStringLiteral("DataBaseLink"), QStringLiteral("ConnectionString")));

  // A string saved in plain text earlier is still read.
  ASSERT_TRUE(SaveSetting(QStringLiteral("old"), QStringLiteral("DataBaseLink"), QStringLiteral("ConnectionString"),
                          QStringLiteral("Provider=SQLOLEDB.1;Password=plain;Data Source=x")));
  EXPECT_EQ(GetConnectionSetting(QStringLiteral("old"), QStringLiteral("DataBaseLink"),
                                 QStringLiteral("ConnectionString")),
            QStringLiteral("Provider=SQLOLEDB.1;Password=plain;Data Source=x"));
}
