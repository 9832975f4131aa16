// The server provider without a server: what an unreachable server gives,
// for each driver the installation may name, and the connection-string
// quoting of the ODBC wrapper. The tests against a running server are in
// server/.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/ado/Connection.h"
#include "platform/ado/Odbc.h"

namespace {

TEST(ServerProviderOffline, AServerThatCannotBeReachedIsALostConnection) {
  // 127.0.0.1 port 1: nothing listens there, so the connection is refused.
  const QString password = QStringLiteral("Secr3t-pass");
  for (const QString& driver : {QStringLiteral("PostgreSQL Unicode"), QStringLiteral("FreeTDS")}) {
    SCOPED_TRACE(driver.toStdString());
    ado::RegisterServer(QStringLiteral("unreachable.test"),
                        {driver, QStringLiteral("127.0.0.1"), 1, QStringLiteral("central"), QString(), QString()});
    ado::Connection db;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(db.Open(QStringLiteral("Provider=SQLOLEDB.1;Password=") + password +
                         QStringLiteral(";Persist Security Info=True;User ID=qovantrel;Data Source=unreachable.test")));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(db.State(), ado::adStateClosed);
    const ado::Error e = db.LastError();
    EXPECT_EQ(e.Number, ado::E_FAIL) << e.Description.toStdString();
    EXPECT_FALSE(e.Description.isEmpty());
    EXPECT_FALSE(e.Description.contains(password));
  }
  ado::UnregisterServer(QStringLiteral("unreachable.test"));
}

TEST(ServerProviderOffline, ConnectionStringValuesAreQuotedWhenTheyWouldBreakIt) {
  struct Case {
    QString value, quoted;
  };
  const Case cases[] = {
      {QStringLiteral("plain"), QStringLiteral("plain")},
      {QStringLiteral("a;b"), QStringLiteral("{a;b}")},
      {QStringLiteral("a}b"), QStringLiteral("{a}}b}")},
      {QStringLiteral(" padded "), QStringLiteral("{ padded }")},
      {QString(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(ado::odbc::QuoteValue(c.value), c.quoted) << c.value.toStdString();
}

}  // namespace
