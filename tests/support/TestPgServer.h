#pragma once
// The private PostgreSQL server that ./test.sh starts for the "server" tests
// (scripts/pgserver writes these variables). Absent outside ./test.sh: the
// tests skip.

#include <QProcess>
#include <QProcessEnvironment>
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

// Runs SQL as the test login through psql, the password in its environment
// (never on its command line). *error gets psql's messages on failure.
inline bool RunPsql(const PgEnv& e, const QString& sql, QString* error = nullptr) {
  QProcess psql;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGPASSWORD", e.password);
  psql.setProcessEnvironment(env);
  psql.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", e.host, "-p",
                      QString::number(e.port), "-U", e.user, "-d", e.db});
  if (!psql.waitForStarted(10000)) return false;
  psql.write(sql.toUtf8());
  psql.closeWriteChannel();
  const bool ok = psql.waitForFinished(60000) && psql.exitStatus() == QProcess::NormalExit &&
                  psql.exitCode() == 0;
  if (!ok && error) *error = QString::fromLocal8Bit(psql.readAllStandardError());
  return ok;
}
