#pragma once
// The private PostgreSQL server that ./test.sh starts for the "server" tests
// (scripts/pgserver writes these variables). Absent outside ./test.sh: the
// tests skip.

#include <QString>
#include <QtGlobal>

struct PgEnv {
  QString host, db, user, password;
  int port = 0;
  bool Present() const { return !host.isEmpty() && port > 0 && !user.isEmpty(); }
};

inline PgEnv ReadEnv() {
  PgEnv e;
  e.host = qEnvironmentVariable("TARVOKIN_TEST_PG_HOST");
  e.port = qEnvironmentVariable("TARVOKIN_TEST_PG_PORT").toInt();
  e.db = qEnvironmentVariable("TARVOKIN_TEST_PG_DB");
  e.user = qEnvironmentVariable("TARVOKIN_TEST_PG_USER");
  e.password = qEnvironmentVariable("TARVOKIN_TEST_PG_PASSWORD");
  return e;
}
