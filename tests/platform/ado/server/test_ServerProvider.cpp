// The server provider against the private PostgreSQL server that ./test.sh
// starts (TARVOKIN_TEST_PG_* in the environment), reached through psqlODBC as
// the central database is: a SQLOLEDB connection string naming a registered
// Data Source.

#include <gtest/gtest.h>

#include "tests/support/TestPgServer.h"

#include <QDateTime>
#include <QUuid>

#include "platform/ado/Connection.h"
#include "platform/ado/Odbc.h"
#include "tests/platform/ado/BoundCentralCases.h"

namespace {

// Ties RegisterServer to the connection strings: the string carries only this name, and the
// registered entry supplies driver, host, port and database.
const QString kDataSource = QStringLiteral("central.test");

QString CentralString(const QString& user, const QString& password,
                      const QString& dataSource = kDataSource) {
  return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password +
         QStringLiteral(";Persist Security Info=True;User ID=") + user +
         QStringLiteral(";Data Source=") + dataSource;
}

// A unit code of its own for each test, so tests running side by side on the
// one server never see each other's rows.
QString NewUnit() {
  // Id128 gives hexadecimal digits without braces or hyphens. The result is a letter and twelve
  // digits, with no quote or percent sign, so it can be put into SQL text and passed through
  // chained arg calls unchanged.
  return QStringLiteral("u") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Gives each test an open connection and a unit of its own. Tests add rows only under that unit,
// or remove the rows of a second one themselves, since TearDown knows only mUnit.
class ServerCentral : public ::testing::Test {
 protected:
  void SetUp() override {
    mEnv = ReadEnv();
    // A skip here ends SetUp and keeps the test body from running, but TearDown still runs, with
    // mDb never opened.
    if (!mEnv.Present()) GTEST_SKIP() << "no test server (run ./test.sh)";
    // Has to come before Open, which finds the server through the registered name.
    ado::RegisterServer(kDataSource, {QStringLiteral("PostgreSQL Unicode"), mEnv.host, mEnv.port,
                                      mEnv.db, QString(), QString()});
    mUnit = NewUnit();
    ASSERT_TRUE(mDb.Open(CentralString(mEnv.user, mEnv.password)))
        << mDb.LastError().Description.toStdString();
  }
  void TearDown() override {
    // The connection is closed if SetUp skipped or failed to open it, and then there is nothing to
    // delete.
    if (mDb.State() == ado::adStateOpen) {
      mDb.Execute(QStringLiteral("delete from qovantrel.Forest_UnitParameter where UnitID='%1'").arg(mUnit));
      mDb.Execute(QStringLiteral("delete from qovantrel.Forest_Card where UnitID='%1'").arg(mUnit));
    }
  }
  // Runs a statement and copies the error when it fails, so that later calls on mDb cannot replace
  // it. A success leaves the earlier error standing, so mLastError is meaningful only after a
  // false result.
  bool Run(const QString& sql) {
    bool ok = mDb.Execute(sql);
    if (!ok) mLastError = mDb.LastError();
    return ok;
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
  // query the test therefore goes on, and callers check RecordCount before they read fields.
  ado::Recordset Select(const QString& sql) {
    ado::Recordset rs;
    EXPECT_TRUE(mDb.OpenRecordset(sql, &rs)) << mDb.LastError().Description.toStdString();
    return rs;
  }

  PgEnv mEnv;
  QString mUnit;
  ado::Connection mDb;
  ado::Error mLastError;
};

TEST_F(ServerCentral, ParametersAreWrittenReadAndDeletedPerUnit) {
  const QString other = NewUnit();
  // The three values go in by one arg call, which replaces all markers at once, so marker-like
  // text inside a value would not be replaced again.
  const QString insert = QStringLiteral(
      "INSERT INTO qovantrel.Forest_UnitParameter (ID, Name, Value, UnitID) VALUES ('%1', '发证年度', '%2', '%3')");
  // The doubled quote is SQL's way to write one quote inside a literal. The value read back below
  // has a single quote and still has its line break.
  ASSERT_TRUE(Run(insert.arg(QStringLiteral("id1"), QStringLiteral("20''09\n林"), mUnit)))
      << mLastError.Description.toStdString();
  ASSERT_TRUE(Run(insert.arg(QStringLiteral("id2"), QStringLiteral("2010"), other)));

  const QString select = QStringLiteral(
      "SELECT Value FROM qovantrel.Forest_UnitParameter WHERE UnitID='%1' AND Name='发证年度'");
  ado::Recordset rs = Select(select.arg(mUnit));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(QStringLiteral("Value")).Value().toString(), QStringLiteral("20'09\n林"));
  EXPECT_EQ(rs.Fields(0).Type(), ado::adVarWChar);
  // The defined size is that of the column, not of the value, which has only seven characters.
  EXPECT_EQ(rs.Fields(0).DefinedSize(), 1000);

  // Starts at -1 so that a count never filled in cannot pass for a result.
  qint64 affected = -1;
  ASSERT_TRUE(mDb.Execute(QStringLiteral("DELETE FROM qovantrel.Forest_UnitParameter WHERE UnitID='%1' "
                                         "AND Name='发证年度'").arg(mUnit), &affected));
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(Select(select.arg(mUnit)).RecordCount(), 0);
  EXPECT_EQ(Select(select.arg(other)).RecordCount(), 1);  // the other unit keeps its row
  // TearDown removes the rows of mUnit alone, so those of the second unit are deleted here.
  Run(QStringLiteral("DELETE FROM qovantrel.Forest_UnitParameter WHERE UnitID='%1'").arg(other));
}

// The key is the pair of unit and code: 7 is refused a second time in the same unit, while 8 in
// that unit and 7 in another both go in.
TEST_F(ServerCentral, ACertificateNumberIsTakenOncePerUnit) {
  const QString insert = QStringLiteral(
      "INSERT INTO qovantrel.Forest_Card (UnitID, Code, Year, SystemID, SuMu, GaCha, Name) "
      "VALUES ('%1', %2, 2009, 'S1', '苏木', '嘎查', '张三')");
  ASSERT_TRUE(Run(insert.arg(mUnit).arg(7))) << mLastError.Description.toStdString();
  EXPECT_FALSE(Run(insert.arg(mUnit).arg(7)));
  EXPECT_FALSE(mLastError.Description.isEmpty());
  // A broken constraint, not a lost connection: no reconnect and retry.
  EXPECT_EQ(mLastError.Number, ado::DB_E_INTEGRITYVIOLATION);

  // Another number, or the same number in another unit, is accepted.
  EXPECT_TRUE(Run(insert.arg(mUnit).arg(8)));
  const QString other = NewUnit();
  EXPECT_TRUE(Run(insert.arg(other).arg(7)));
  Run(QStringLiteral("DELETE FROM qovantrel.Forest_Card WHERE UnitID='%1'").arg(other));

  // The aliases are Chinese, so looking the fields up by name also shows that column names pass
  // through the driver intact.
  ado::Recordset rs = Select(QStringLiteral(
      "SELECT SystemID AS 编号, Code AS 林权证字号, Name AS 单位或个人, Year AS 年度 FROM "
      "qovantrel.Forest_Card WHERE UnitID='%1' ORDER BY Code").arg(mUnit));
  // Only 7 and 8 are there, as the refused insert left no row. The ordering puts 7 first, which
  // the value checks below count on.
  ASSERT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.Fields(QStringLiteral("林权证字号")).Type(), ado::adInteger);
  EXPECT_EQ(rs.Fields(QStringLiteral("林权证字号")).Value().toInt(), 7);
  EXPECT_EQ(rs.Fields(QStringLiteral("单位或个人")).Value().toString(), QStringLiteral("张三"));
}

// Values bound through SQLBindParameter, for executed statements and queries.
TEST_F(ServerCentral, StatementsTakeBoundValues) {
  // Needs a unit without card rows: the helper ends by deleting the unit's rows and expects
  // exactly the two it inserted.
  adotest::ExpectBoundStatementsOnTheCard(mDb, mUnit);
  // Decimals, dates, booleans, bytes and texts far longer than a driver's
  // buffer. (The server types a value by where it stands: a decimal compared
  // with an integer column would be read as an integer.)
  ado::Recordset rs;
  // Each mark stands in a CAST because a bare mark in a select list gives the server no type to go
  // by. 1.25 comes back as 2.5, so the server really received a number. length counts characters,
  // hence 10000 although each takes three bytes in UTF-8.
  ASSERT_TRUE(mDb.OpenRecordset(
      QStringLiteral("select CAST(? AS float8) * 2 AS d, CAST(? AS timestamp) AS ts, CAST(? AS boolean) AS t, "
                     "CAST(? AS bytea) AS b, length(CAST(? AS text)) AS n"),
      {1.25, QDateTime(QDate(2009, 5, 1), QTime(10, 20, 30)), true, QByteArray("\x00\xff", 2),
       QString(10000, QChar(0x6797))},
      &rs))
      << mDb.LastError().Description.toStdString();
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(QStringLiteral("d")).Value(), 2.5);
  EXPECT_EQ(rs.Fields(QStringLiteral("ts")).Value(), QDateTime(QDate(2009, 5, 1), QTime(10, 20, 30)));
  EXPECT_EQ(rs.Fields(QStringLiteral("t")).Value(), true);
  // The length is given explicitly because the data starts with a zero byte, where a plain C
  // string would end.
  EXPECT_EQ(rs.Fields(QStringLiteral("b")).Value().toByteArray(), QByteArray("\x00\xff", 2));
  EXPECT_EQ(rs.Fields(QStringLiteral("n")).Value().toInt(), 10000);
}

// Selects literals of known types, so no table is needed and each column tests one mapping from
// server type to ADO type and value.
TEST_F(ServerCentral, ColumnTypesAndValuesMapToAdo) {
  ado::Recordset rs = Select(QStringLiteral(
      "SELECT 42::integer AS i, 9000000000::bigint AS b, 1.5::float8 AS d, 12.34::numeric(10,2) AS n, "
      "true AS t, timestamp '2009-05-01 10:20:30' AS ts, 'ab'::varchar(7) AS v, "
      "decode('00ff41', 'hex') AS bin, NULL::integer AS z, repeat('林', 10000) AS long"));
  ASSERT_EQ(rs.RecordCount(), 1);
  struct Case {
    const char* name;
    int type;
    QVariant value;
  };
  // 9000000000 does not fit in 32 bits, so a value cut to an integer would show. The null column
  // keeps its integer type while its value is an empty QVariant.
  const Case cases[] = {
      {"i", ado::adInteger, 42},
      {"b", ado::adBigInt, qint64(9000000000LL)},
      {"d", ado::adDouble, 1.5},
      {"n", ado::adNumeric, 12.34},
      {"t", ado::adBoolean, true},
      {"ts", ado::adDBTimeStamp, QDateTime(QDate(2009, 5, 1), QTime(10, 20, 30))},
      {"v", ado::adVarWChar, QStringLiteral("ab")},
      {"z", ado::adInteger, QVariant()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ado::Field f = rs.Fields(QString::fromLatin1(c.name));
    // Stops before the type and value of a missing column are read.
    ASSERT_FALSE(f.IsNothing());
    EXPECT_EQ(f.Type(), c.type);
    EXPECT_EQ(f.Value(), c.value);
  }
  // Seven comes from varchar(7), although the value has two characters.
  EXPECT_EQ(rs.Fields(QStringLiteral("v")).DefinedSize(), 7);
  ado::Field bin = rs.Fields(QStringLiteral("bin"));
  // Either binary type is accepted, and the bytes have to be right in both cases.
  EXPECT_TRUE(bin.Type() == ado::adVarBinary || bin.Type() == ado::adLongVarBinary) << bin.Type();
  EXPECT_EQ(bin.Value().toByteArray(), QByteArray("\x00\xff\x41", 3));
  // A text longer than one read of the driver arrives whole.
  EXPECT_EQ(rs.Fields(QStringLiteral("long")).Value().toString(), QString(10000, QChar(0x6797)));
}

TEST_F(ServerCentral, TransactionsCommitOrRollBack) {
  // The first argument fills both the ID and the end of the name, so each row differs in both from
  // one short key.
  const QString insert = QStringLiteral(
      "INSERT INTO qovantrel.Forest_UnitParameter (ID, Name, Value, UnitID) VALUES ('%1', 'k%1', 'v', '%2')");
  const QString count =
      QStringLiteral("SELECT ID FROM qovantrel.Forest_UnitParameter WHERE UnitID='%1'").arg(mUnit);
  // The row is inserted successfully and then rolled back, so the count of 0 comes from the
  // rollback and not from a refused insert.
  ASSERT_TRUE(mDb.BeginTrans());
  ASSERT_TRUE(Run(insert.arg(QStringLiteral("r1"), mUnit)));
  ASSERT_TRUE(mDb.RollbackTrans());
  EXPECT_EQ(Select(count).RecordCount(), 0);

  ASSERT_TRUE(mDb.BeginTrans());
  ASSERT_TRUE(Run(insert.arg(QStringLiteral("c1"), mUnit)));
  ASSERT_TRUE(mDb.CommitTrans());
  EXPECT_EQ(Select(count).RecordCount(), 1);
  // Autocommit again after the transaction.
  ASSERT_TRUE(Run(insert.arg(QStringLiteral("c2"), mUnit)));
  // A second connection sees only committed rows. Finding c2 there as well as c1 shows that it was
  // committed without a CommitTrans; mDb itself would see the row either way.
  ado::Connection second;
  ASSERT_TRUE(second.Open(CentralString(mEnv.user, mEnv.password)));
  ado::Recordset rs;
  ASSERT_TRUE(second.OpenRecordset(count, &rs));
  EXPECT_EQ(rs.RecordCount(), 2);
}

// A failure in a transaction after which the server has ended it (psqlODBC
// set to roll the whole transaction back on an error, as SQL Server does
// under XACT_ABORT, or to leave it aborted): no later statement runs outside
// it, in a new transaction that the commit would keep. Every statement is
// refused until the caller ends the transaction; its commit fails and keeps
// nothing, its rollback succeeds, and the connection then works again. With
// the driver's own rollback of the failed statement alone (its default) the
// transaction goes on and its commit keeps what it did, except after a
// statement the server cannot parse, which ends it even so.
TEST_F(ServerCentral, ATransactionTheServerEndedAfterAFailureRefusesWhatFollows) {
  const QString insert = QStringLiteral(
      "INSERT INTO qovantrel.Forest_UnitParameter (ID, Name, Value, UnitID) VALUES ('%1', 'k%1', 'v', '%2')");
  const QString rows = QStringLiteral("SELECT ID FROM qovantrel.Forest_UnitParameter WHERE UnitID='%1' ORDER BY ID");
  // The options text goes into the registered server entry. The field ended says whether any
  // failing statement ends the transaction in that mode.
  const struct {
    const char* mode;
    QString options;
    bool ended;
  } modes[] = {
      {"the whole transaction rolled back", QStringLiteral("Protocol=7.4-1"), true},
      {"the transaction left aborted", QStringLiteral("Protocol=7.4-0"), true},
      {"the failed statement rolled back", QString(), false},
  };
  // Three kinds of failure: an error while running, text that cannot be parsed, and a broken key.
  // The last repeats the row a1 that each pass inserts first.
  const struct {
    QString sql;
    bool endsByDefault;
  } failing[] = {{QStringLiteral("SELECT 1/0"), false},
                 {QStringLiteral("SELEC 1"), true},
                 {insert.arg(QStringLiteral("a1"), mUnit), false}};  // a key taken
  for (const auto& m : modes)
    for (const bool commit : {true, false})
      for (const auto& failure : failing) {
        SCOPED_TRACE(m.mode + std::string(commit ? ", commit after " : ", rollback after ") +
                     failure.sql.toStdString());
        // In the default mode "SELEC 1" gives false || true, so the transaction counts as ended,
        // while "SELECT 1/0" gives false and it goes on.
        const bool ended = m.ended || failure.endsByDefault;
        // Registers the same name again with this mode's options, before the connection below
        // opens. The fixture's mDb was opened under the earlier entry and takes no part here.
        ado::RegisterServer(kDataSource, {QStringLiteral("PostgreSQL Unicode"), mEnv.host, mEnv.port, mEnv.db,
                                          QString(), QString(), QString(), m.options});
        ado::Connection db;
        ASSERT_TRUE(db.Open(CentralString(mEnv.user, mEnv.password))) << db.LastError().Description.toStdString();
        // Removes what the pass before left, up to four rows. Otherwise a1 would already be taken
        // and the row counts below would be wrong.
        ASSERT_TRUE(db.Execute(QStringLiteral("DELETE FROM qovantrel.Forest_UnitParameter WHERE UnitID='%1'").arg(mUnit)));
        ASSERT_TRUE(db.BeginTrans());
        ASSERT_TRUE(db.Execute(insert.arg(QStringLiteral("a1"), mUnit)));
        EXPECT_FALSE(db.TransactionLost());
        EXPECT_FALSE(db.Execute(failure.sql));
        // The loss is noticed as soon as the statement fails, without waiting for the next one.
        EXPECT_EQ(db.TransactionLost(), ended);
        ado::Recordset rs;
        if (ended) {
          // Refused: a statement, a query, the table list, a new transaction.
          EXPECT_FALSE(db.Execute(insert.arg(QStringLiteral("a2"), mUnit)));
          EXPECT_TRUE(db.LastError().Description.contains(QLatin1String("rolled back by the database")))
              << db.LastError().Description.toStdString();
          // E_FAIL is the number that marks a lost connection, as the test with the terminated
          // backend shows, so a refusal has to carry another one.
          EXPECT_NE(db.LastError().Number, ado::E_FAIL);  // no reconnect and retry
          EXPECT_FALSE(db.OpenRecordset(rows.arg(mUnit), &rs));
          // OpenSchema returns its recordset directly, so a refusal shows as one that is Nothing.
          EXPECT_TRUE(db.OpenSchema(ado::adSchemaTables).IsNothing());
          EXPECT_FALSE(db.BeginTrans());
        } else {
          EXPECT_TRUE(db.Execute(insert.arg(QStringLiteral("a2"), mUnit))) << db.LastError().Description.toStdString();
        }
        if (commit) {
          // The commit succeeds exactly when the transaction was still going on.
          EXPECT_EQ(db.CommitTrans(), !ended);
          if (ended)
            EXPECT_TRUE(db.LastError().Description.contains(QLatin1String("nothing of it was kept")))
                << db.LastError().Description.toStdString();
        } else {
          EXPECT_TRUE(db.RollbackTrans()) << db.LastError().Description.toStdString();
        }
        // A failed commit ends the matter as well as a rollback does: the flag is down again and
        // the connection takes new work.
        EXPECT_FALSE(db.TransactionLost());
        // Counted from outside, so rows that db has merely not committed cannot be taken for kept
        // ones.
        ado::Connection second;
        ASSERT_TRUE(second.Open(CentralString(mEnv.user, mEnv.password)));
        ASSERT_TRUE(second.OpenRecordset(rows.arg(mUnit), &rs));
        // Two rows, a1 and a2, remain only if the transaction survived and was committed;
        // otherwise none.
        EXPECT_EQ(rs.RecordCount(), commit && !ended ? 2 : 0);
        // Autocommit again, and a transaction after it keeps what it commits.
        ASSERT_TRUE(db.Execute(insert.arg(QStringLiteral("b1"), mUnit)));
        // b1 has gone in by itself and b2 goes in through a new transaction, which adds two rows
        // to either count: 2 becomes 4 and 0 becomes 2.
        ASSERT_TRUE(db.BeginTrans());
        ASSERT_TRUE(db.Execute(insert.arg(QStringLiteral("b2"), mUnit)));
        ASSERT_TRUE(db.CommitTrans());
        ASSERT_TRUE(second.OpenRecordset(rows.arg(mUnit), &rs));
        EXPECT_EQ(rs.RecordCount(), commit && !ended ? 4 : 2);
      }
}

TEST_F(ServerCentral, TablesListsTheCentralTables) {
  ado::Recordset rs = mDb.OpenSchema(ado::adSchemaTables);
  QStringList tables;
  // If the schema query failed, the recordset is Nothing, the loop does not run and the list stays
  // empty, so the checks below fail instead of reading from it.
  for (; !rs.IsNothing() && !rs.Eof(); rs.MoveNext())
    if (rs.Fields(QStringLiteral("TABLE_TYPE")).Value().toString() == QStringLiteral("TABLE"))
      tables << rs.Fields(QStringLiteral("TABLE_NAME")).Value().toString().toLower();
  // PostgreSQL folds unquoted names to lower case. The names are lowered above, so the comparison
  // holds however the driver reports them.
  EXPECT_TRUE(tables.contains(QStringLiteral("forest_card")));
  EXPECT_TRUE(tables.contains(QStringLiteral("forest_unitparameter")));
}

// Neither broken syntax nor a missing table may carry the number of a lost connection, and the
// same connection has to answer a query afterwards.
TEST_F(ServerCentral, AStatementErrorIsNotALostConnection) {
  EXPECT_FALSE(Run(QStringLiteral("SELEC Value FROM qovantrel.Forest_UnitParameter")));
  EXPECT_EQ(mLastError.Number, ado::DB_E_ERRORSINCOMMAND);
  EXPECT_FALSE(mLastError.Description.isEmpty());
  ado::Recordset rs;
  EXPECT_FALSE(mDb.OpenRecordset(QStringLiteral("select * from qovantrel.NoSuchTable"), &rs));
  EXPECT_NE(mDb.LastError().Number, ado::E_FAIL);
  EXPECT_EQ(Select(QStringLiteral("select 1 as one")).RecordCount(), 1);  // still usable
}

// Ends the server process behind mDb from a second connection. The client is not told, so the loss
// shows only when the next query fails.
TEST_F(ServerCentral, ATerminatedBackendIsALostConnection) {
  ado::Recordset pid = Select(QStringLiteral("select pg_backend_pid() as pid"));
  ASSERT_EQ(pid.RecordCount(), 1);
  ado::Connection killer;
  ASSERT_TRUE(killer.Open(CentralString(mEnv.user, mEnv.password)));
  // Both connections log in as the same user, which PostgreSQL requires of an ordinary user ending
  // another session.
  ASSERT_TRUE(killer.Execute(QStringLiteral("select pg_terminate_backend(%1)")
                                 .arg(pid.Fields(0).Value().toLongLong())));

  ado::Recordset rs;
  EXPECT_FALSE(mDb.OpenRecordset(QStringLiteral("select 1 as one"), &rs));
  EXPECT_EQ(mDb.LastError().Number, ado::E_FAIL) << mDb.LastError().Description.toStdString();

  // Reopened, the connection works again.
  mDb.Close();
  // Opens the same object again after Close, showing that a lost connection does not spoil it for
  // later use.
  ASSERT_TRUE(mDb.Open(CentralString(mEnv.user, mEnv.password)));
  EXPECT_EQ(Select(QStringLiteral("select 1 as one")).RecordCount(), 1);
}

// Reads only the environment and opens nothing, because these tests make their own connections and
// one of them is meant to fail.
class ServerConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    mEnv = ReadEnv();
    if (!mEnv.Present()) GTEST_SKIP() << "no test server (run ./test.sh)";
  }
  PgEnv mEnv;
};

TEST_F(ServerConnect, AWrongPasswordFailsWithoutShowingThePassword) {
  ado::RegisterServer(kDataSource, {QStringLiteral("PostgreSQL Unicode"), mEnv.host, mEnv.port,
                                    mEnv.db, QString(), QString()});
  // Begins with the real password, so a message that quoted the wrong one in full would fail both
  // checks below.
  const QString wrong = mEnv.password + QStringLiteral("-Wr0ng;x");
  ado::Connection db;
  EXPECT_FALSE(db.Open(CentralString(mEnv.user, wrong)));
  EXPECT_EQ(db.State(), ado::adStateClosed);
  const ado::Error e = db.LastError();
  EXPECT_TRUE(e.IsError());
  EXPECT_FALSE(e.Description.isEmpty());
  EXPECT_FALSE(e.Description.contains(wrong));
  EXPECT_FALSE(e.Description.contains(mEnv.password));
  // Looks for the key as well as the value, so a connection string echoed by the driver is caught
  // even with its password masked.
  EXPECT_FALSE(e.Description.contains(QStringLiteral("Pwd="), Qt::CaseInsensitive));
}

// Goes below the provider: the full driver string is built here, without a registered name.
TEST_F(ServerConnect, TheOdbcWrapperReachesTheServerDirectly) {
  ado::odbc::DbConnection c;
  // The password is quoted because a semicolon or brace in it could otherwise end the value early.
  // It goes in with the last arg call, so a percent sign in it is not taken for a marker.
  const QString cs = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
                         .arg(mEnv.host).arg(mEnv.port).arg(mEnv.db, mEnv.user,
                                                            ado::odbc::QuoteValue(mEnv.password));
  ASSERT_TRUE(c.Connect(cs, 5)) << c.LastStatus().Text().toStdString();
  ado::odbc::Statement st(c);
  // The server joins the two parts, so the Chinese character has to survive both on the way in, as
  // statement text, and on the way back.
  ASSERT_TRUE(st.ExecDirect(QStringLiteral("select '林' || 'x' as t")));
  const QVector<ado::odbc::ColumnInfo> cols = st.Columns();
  ASSERT_EQ(cols.size(), 1);
  ASSERT_TRUE(st.Fetch());
  EXPECT_EQ(st.Value(0, cols[0]).toString(), QStringLiteral("林x"));
  // False means the end of the rows here. Fetch also returns false on an error, so the status is
  // checked next to tell the two apart.
  EXPECT_FALSE(st.Fetch());
  EXPECT_TRUE(st.LastStatus().ok);
}

}  // namespace
