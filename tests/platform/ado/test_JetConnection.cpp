/*
 * Drives the ado layer against database files kept by SQLite but addressed with Jet connection
 * strings and Jet SQL. The fixture gives each of its tests a new file in its own temporary folder
 * with `db` open on it; statements go in through Run and come back through Rows as recordsets
 * whose types, sizes and values are compared. Where the stored form matters, the tests select
 * typeof() and quote() of a column, because a plain read converts dates and flags. Several tests
 * repeat one SQL text after the table has changed, so the order of their statements is part of
 * what they check. The remaining tests cover connection string parsing, server lookup, the
 * embedded server provider, databases made by the build and closing at exit.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/ado/Connection.h"
#include "platform/ado/JetDialect.h"
#include "platform/ado/JetFile.h"
#include "platform/ado/Provider.h"

namespace {

// Both values are filled in by one arg() call, so a path that happens to contain "%2" is not
// replaced a second time. The default password is the four letters Null, not a missing value: a
// file with a password set refuses it like any other wrong one.
QString JetString(const QString& path, const QString& password = QStringLiteral("Null")) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False;"
                        "Jet OLEDB:Database password=%2")
      .arg(path, password);
}

// A fresh database file in a temporary folder, open on `db`.
class JetFileTest : public ::testing::Test {
 protected:
  // The file has to exist before the open, because opening a missing path fails instead of
  // creating it. A failed ASSERT here keeps the test body from running at all.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mPath = File(QStringLiteral("林权.fpd"));
    ASSERT_TRUE(db.Open(JetString(mPath))) << db.LastError().Description.toStdString();
  }
  // Creates the file only when it is absent, so asking twice for one name gives the same database
  // with its contents kept. EXPECT is used because gtest's ASSERT macros need a function returning
  // void.
  QString File(const QString& name) {
    const QString path = mDir.filePath(name);
    QString error;
    if (!QFile::exists(path)) {
      EXPECT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
    }
    return path;
  }
  // A failed ASSERT returns from Run only, not from the test that called it; the test is marked as
  // failed and goes on with its next statement.
  void Run(const QString& sql) {
    ASSERT_TRUE(db.Execute(sql)) << sql.toStdString() << ": " << db.LastError().Description.toStdString();
  }
  // On failure the recordset is returned as OpenRecordset left it, so the caller's own checks
  // still run on it.
  ado::Recordset Rows(const QString& sql) {
    ado::Recordset rs;
    EXPECT_TRUE(db.OpenRecordset(sql, &rs)) << sql.toStdString() << ": "
                                            << db.LastError().Description.toStdString();
    return rs;
  }

  // The members are destroyed in reverse order: `db` goes first and lets go of its file before
  // mDir removes the folder. Keep mDir declared ahead of `db`.
  QTemporaryDir mDir;
  QString mPath;
  ado::Connection db;
};

TEST(ConnectionParams, KeysIgnoreCaseAndValuesMayBeQuoted) {
  // One string covers the parsing rules: braces are stripped, blanks around a value are trimmed, a
  // semicolon inside quotes does not end the value, and a doubled quote inside quotes stands for
  // one, so "x;y""z" reads as x;y"z.
  auto p = ado::detail::ConnectionParams::Parse(
      QStringLiteral("Provider=MSDASQL.1;Driver={Microsoft Visual Foxpro Driver};SourceDB= /a b/c ;"
                     "Password=\"x;y\"\"z\";Empty=;junk"));
  EXPECT_EQ(p.Provider(), QStringLiteral("MSDASQL.1"));
  EXPECT_EQ(p.Value(QStringLiteral("driver")), QStringLiteral("Microsoft Visual Foxpro Driver"));
  EXPECT_EQ(p.Value(QStringLiteral("SOURCEDB")), QStringLiteral("/a b/c"));
  EXPECT_EQ(p.Value(QStringLiteral("Password")), QStringLiteral("x;y\"z"));
  // A key with nothing after its equals sign is present with an empty value, while a word without
  // an equals sign is dropped.
  EXPECT_TRUE(p.Has(QStringLiteral("Empty")));
  EXPECT_FALSE(p.Has(QStringLiteral("junk")));
}

TEST(ConnectionParams, ServersNotRegisteredGoThroughFreeTds) {
  // A name that was never registered is taken as the host itself.
  auto t = ado::detail::LookupServer(QStringLiteral("10.0.0.5"));
  EXPECT_EQ(t.odbcDriver, QStringLiteral("FreeTDS"));
  EXPECT_EQ(t.host, QStringLiteral("10.0.0.5"));
  ado::ServerTarget pg;
  pg.odbcDriver = QStringLiteral("PostgreSQL Unicode");
  // The registration is made through a free function and outlives this test, so it has to be taken
  // back below. It is registered as Central and looked up as central to show that case is ignored.
  ado::RegisterServer(QStringLiteral("Central"), pg);
  EXPECT_EQ(ado::detail::LookupServer(QStringLiteral("central")).odbcDriver, pg.odbcDriver);
  ado::UnregisterServer(QStringLiteral("Central"));
  EXPECT_EQ(ado::detail::LookupServer(QStringLiteral("Central")).odbcDriver, QStringLiteral("FreeTDS"));
  // An empty name does not fall back to FreeTDS; its target has no driver.
  EXPECT_TRUE(ado::detail::LookupServer(QString()).odbcDriver.isEmpty());
}

TEST(Connection, UnknownProviderFails) {
  ado::Connection c;
  EXPECT_FALSE(c.Open(QStringLiteral("Provider=Nonsense.1;Data Source=x")));
  EXPECT_TRUE(c.LastError().IsError());
  EXPECT_EQ(c.State(), ado::adStateClosed);
}

TEST_F(JetFileTest, OpenCloseAndReopenKeepTheString) {
  Run(QStringLiteral("create table T (a Long)"));
  Run(QStringLiteral("insert into T values (1)"));
  db.Close();
  EXPECT_EQ(db.State(), ado::adStateClosed);
  ado::Recordset rs;
  // A failed open still hands back a recordset object, in the closed state, so callers can ask for
  // its State without first testing for Nothing.
  EXPECT_FALSE(db.OpenRecordset(QStringLiteral("select * from T"), &rs));
  EXPECT_EQ(db.LastError().Number, ado::E_FAIL);  // closed: callers reconnect
  EXPECT_FALSE(rs.IsNothing());
  EXPECT_EQ(rs.State(), ado::adStateClosed);
  // Open without an argument uses the string of the earlier open; the row inserted before the
  // close shows that it is the same file.
  ASSERT_TRUE(db.Open());
  EXPECT_EQ(db.State(), ado::adStateOpen);
  EXPECT_EQ(Rows(QStringLiteral("select * from T")).RecordCount(), 1);
}

TEST_F(JetFileTest, MissingDamagedAndPasswordedFilesFailLikeJet) {
  // The fixture's own connection lets go of the file, since its password is set below by path and
  // not through a connection.
  db.Close();
  ado::Connection c;
  const QString missing = mDir.filePath(QStringLiteral("none.mdb"));
  EXPECT_FALSE(c.Open(JetString(missing)));
  EXPECT_EQ(c.LastError().Description, QStringLiteral("Could not find file '%1'.").arg(missing));
  EXPECT_FALSE(QFile::exists(missing));  // never created

  const QString damaged = mDir.filePath(QStringLiteral("damaged.mdb"));
  QFile f(damaged);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file is long enough to hold a database header but does not begin with SQLite's signature,
  // so the open has to reject its contents and not merely its size.
  f.write(QByteArray(4096, 'x'));
  f.close();
  EXPECT_FALSE(c.Open(JetString(damaged)));
  EXPECT_EQ(c.LastError().Description, QStringLiteral("Unrecognized database format '%1'.").arg(damaged));

  QString error;
  ASSERT_TRUE(ado::jet::SetDatabasePassword(mPath, QStringLiteral("secret"), &error)) << error.toStdString();
  struct Case { const char* password; bool opens; };
  // The password is compared with its case, so Secret fails where secret opens. Null is what
  // JetString sends by default and the empty text is a password given but blank; neither gets past
  // the stamp.
  for (const Case& k : {Case{"secret", true}, Case{"Secret", false}, Case{"Null", false}, Case{"", false}}) {
    EXPECT_EQ(c.Open(JetString(mPath, QLatin1String(k.password))), k.opens) << k.password;
    if (!k.opens) {
      EXPECT_EQ(c.LastError().Description, QStringLiteral("Not a valid password."));
      EXPECT_FALSE(c.LastError().Description.contains(QLatin1String("secret")));
    }
    // Closed after every try, so that the next Open starts from a closed connection whether or not
    // this one succeeded.
    c.Close();
  }
  // The stamp is a system table, not one of the database's tables.
  ASSERT_TRUE(c.Open(JetString(mPath, QStringLiteral("secret"))));
  ado::Recordset tables = c.OpenSchema(ado::adSchemaTables);
  // The loop passes both when the schema leaves the stamp's table out and when it lists it; if it
  // is listed, its type must be SYSTEM TABLE.
  for (; !tables.Eof(); tables.MoveNext())
    if (tables.Fields(QStringLiteral("TABLE_NAME")).Value().toString() == QLatin1String(ado::jet::kPasswordTable)) {
      EXPECT_EQ(tables.Fields(QStringLiteral("TABLE_TYPE")).Value().toString(), QStringLiteral("SYSTEM TABLE"));
    }
  // Without a stamp any password opens.
  c.Close();
  // A null password removes the stamp again.
  ASSERT_TRUE(ado::jet::SetDatabasePassword(mPath, QString(), &error));
  EXPECT_TRUE(c.Open(JetString(mPath, QStringLiteral("anything"))));
}

TEST_F(JetFileTest, FieldTypesComeFromDeclaredTypes) {
  // One column for each declared type that maps to its own field type. The Counter is left out of
  // the insert below and is checked apart from the table of cases.
  Run(QStringLiteral("create table T (id Counter, name VarChar(50), note Memo, n Long, s Short, "
                     "b Byte, x Double, f Single, m Currency, d DateTime, ok Bit, pic LongBinary, "
                     "plain Text)"));
  Run(QStringLiteral("insert into T (name, note, n, s, b, x, f, m, d, ok, pic, plain) values "
                     "('甲', 'long', 7, 2, 3, 1.5, 2.5, 3.25, '2009-5-1', -1, x'0102', 'p')"));
  // Three computed columns follow the table's own: a number, a joined text and a window aggregate.
  // The window form of max keeps the single row next to its other columns instead of grouping it.
  ado::Recordset rs = Rows(QStringLiteral("select *, n * 2 as twice, name || 'x' as nx, "
                                          "max(d) over () as latest from T"));
  // The size is the DefinedSize expected from the declaration, not the length of the value:
  // VarChar(50) gives 50, while Text without a length and the joined text both give 255.
  struct Case { const char* field; int type; qint64 size; QVariant value; };
  // The values are typed QVariants, so a date that came back as text, or a flag that came back as
  // -1 instead of true, would not pass.
  const Case cases[] = {
      {"name", ado::adVarWChar, 50, QStringLiteral("甲")},
      {"note", ado::adLongVarWChar, 536870910, QStringLiteral("long")},
      {"n", ado::adInteger, 4, 7},
      {"s", ado::adSmallInt, 2, 2},
      {"b", ado::adUnsignedTinyInt, 1, 3},
      {"x", ado::adDouble, 8, 1.5},
      {"f", ado::adSingle, 4, 2.5},
      {"m", ado::adCurrency, 8, 3.25},
      {"d", ado::adDate, 8, QDateTime(QDate(2009, 5, 1), QTime(0, 0))},
      {"ok", ado::adBoolean, 2, true},
      {"pic", ado::adLongVarBinary, 1073741823, QByteArray("\x01\x02", 2)},
      {"plain", ado::adVarWChar, 255, QStringLiteral("p")},
      {"twice", ado::adInteger, 4, 14},
      {"nx", ado::adVarWChar, 255, QStringLiteral("甲x")},
      {"latest", ado::adDate, 8, QDateTime(QDate(2009, 5, 1), QTime(0, 0))},
  };
  ASSERT_EQ(rs.RecordCount(), 1);
  for (const Case& k : cases) {
    ado::Field f = rs.Fields(QLatin1String(k.field));
    // Stops at a missing field, since the checks below would read from a field that is Nothing.
    ASSERT_FALSE(f.IsNothing()) << k.field;
    EXPECT_EQ(f.Type(), k.type) << k.field;
    EXPECT_EQ(f.DefinedSize(), k.size) << k.field;
    EXPECT_EQ(f.Value(), k.value) << k.field;
  }
  EXPECT_EQ(rs.Fields(QStringLiteral("id")).Type(), ado::adInteger);
  // ActualSize counts the bytes held by this row, here the two of x'0102', whereas DefinedSize
  // above gives the limit of the type.
  EXPECT_EQ(rs.Fields(QStringLiteral("pic")).ActualSize(), 2);
  ado::Recordset plain = Rows(QStringLiteral("select name, n * 2 as twice from T"));
  // Updatable is decided field by field within one recordset: the column read straight from T has
  // the flag, the product computed from it does not.
  EXPECT_TRUE(plain.Fields(QStringLiteral("name")).Attributes() & ado::adFldUpdatable);
  EXPECT_FALSE(plain.Fields(QStringLiteral("twice")).Attributes() & ado::adFldUpdatable);
}

// A statement is prepared once and its fields read once; a table made anew,
// by this connection or another, gives the same query text its new fields.
TEST_F(JetFileTest, AQueryRunAgainFollowsItsTableMadeAnew) {
  // The text stays the same through all rounds, so anything remembered for it from the table
  // before would show as a wrong type, size or value.
  const QString query = QStringLiteral("select k, v from T");
  // What k and v must look like once the table has been made with `table` and filled with `row`.
  // The three shapes differ in the type of k, its size and the type of v, and only the first
  // forbids nulls.
  struct Shape { const char* table; const char* row; int kType; qint64 kSize; bool kNullable; int vType; QVariant v; };
  const Shape shapes[] = {
      {"create table T (k Long not null, v VarChar(10))", "insert into T values (1, '5')",
       ado::adInteger, 4, false, ado::adVarWChar, QStringLiteral("5")},
      {"create table T (k Text(5), v DateTime)", "insert into T values ('a', '2009-5-1')",
       ado::adVarWChar, 5, true, ado::adDate, QDateTime(QDate(2009, 5, 1), QTime(0, 0))},
      {"create table T (k Double, v Long)", "insert into T values (2.5, 5)",
       ado::adDouble, 8, true, ado::adInteger, 5},
  };
  ado::Connection other;
  // Stays open on the same file for the whole test, so the second table can be made without `db`
  // executing any of the statements that change it.
  ASSERT_TRUE(other.Open(JetString(mPath)));
  for (int i = 0; i < 3; ++i) {
    const Shape& s = shapes[i];
    SCOPED_TRACE(s.table);
    ado::Connection& maker = i == 1 ? other : db;  // the second made by another connection
    // In the first round there is no table to drop yet.
    if (i > 0) ASSERT_TRUE(maker.Execute(QStringLiteral("drop table T")));
    ASSERT_TRUE(maker.Execute(QString::fromUtf8(s.table)));
    ASSERT_TRUE(maker.Execute(QString::fromUtf8(s.row)));
    // The first run meets the table just after it changed; the second repeats the query with
    // nothing changed in between and must give the same answer.
    for (int run = 0; run < 2; ++run) {
      ado::Recordset rs = Rows(query);
      ASSERT_EQ(rs.RecordCount(), 1);
      EXPECT_EQ(rs.Fields(QStringLiteral("k")).Type(), s.kType);
      EXPECT_EQ(rs.Fields(QStringLiteral("k")).DefinedSize(), s.kSize);
      EXPECT_EQ(bool(rs.Fields(QStringLiteral("k")).Attributes() & ado::adFldIsNullable), s.kNullable);
      EXPECT_EQ(rs.Fields(QStringLiteral("v")).Type(), s.vType);
      EXPECT_EQ(rs.Fields(QStringLiteral("v")).Value(), s.v);
      QVariant read;
      // ReadRows hands over plain values without a recordset. It must follow the new table as
      // well: in the second round v arrives as a date and time, not as the text the first round
      // had.
      ASSERT_TRUE(db.ReadRows(query, {}, nullptr, [&](const QVector<QVariant>& row) {
        read = row[1];
        return true;
      }));
      EXPECT_EQ(read, s.v);
    }
  }
}

TEST_F(JetFileTest, DatesAndYesNoAreStoredInOneForm) {
  // Whatever spelling a write uses, a readable date is stored as yyyy-MM-dd HH:mm:ss and a YesNo
  // as -1 or 0. Comparisons in SQL work on that stored text, so they depend on all writes ending
  // up in this one form.
  Run(QStringLiteral("create table T (k Long, d DateTime, ok YesNo)"));
  Run(QStringLiteral("insert into T values (1, '2009-5-1', 'True')"));
  // Stored as 2026-01-02 08:05:00, with the month, day and hour padded, and the flag 1 becomes -1.
  Run(QStringLiteral("insert into T values (2, '2026/1/2 8:05', 1)"));
  Run(QStringLiteral("insert into T values (3, '2009-05-01 00:00:00', 0)"));
  // Text that cannot be read as a date is kept as it was given; the insert does not fail.
  Run(QStringLiteral("insert into T values (4, 'not a date', 'False')"));
  // An update is normalised like an insert. Row 3 leaves 2009-05-01 here, which is why a single
  // row matches that date further down.
  Run(QStringLiteral("update T set d = '2010-3-4' where k = 3"));
  // Joining brackets to d and adding 0 to ok turns both into expressions, which read back as the
  // stored text and number instead of as a date and a boolean.
  ado::Recordset raw = Rows(QStringLiteral("select k, '[' || d || ']' as t, ok + 0 as o "
                                           "from T order by k"));
  const QStringList texts = {QStringLiteral("[2009-05-01 00:00:00]"), QStringLiteral("[2026-01-02 08:05:00]"),
                             QStringLiteral("[2010-03-04 00:00:00]"), QStringLiteral("[not a date]")};
  const QList<int> flags = {-1, -1, 0, 0};
  for (int i = 0; i < 4; ++i, raw.MoveNext()) {
    EXPECT_EQ(raw.Fields(QStringLiteral("t")).Value().toString(), texts[i]);
    EXPECT_EQ(raw.Fields(QStringLiteral("o")).Value().toInt(), flags[i]);
  }
  EXPECT_EQ(Rows(QStringLiteral("select * from T where d = #2009-05-01#")).RecordCount(), 1);
  // Matches row 2, 2026-01-02 08:05:00, and row 3, 2010-03-04. Row 4 is not in the range, because
  // its text begins with a letter and sorts after every digit.
  EXPECT_EQ(Rows(QStringLiteral("select * from T where d >= #2009-06-01# and d < #2026-01-03#")).RecordCount(), 2);
  EXPECT_EQ(Rows(QStringLiteral("select * from T where ok = True")).RecordCount(), 2);
  // A table made after the open is normalised too.
  Run(QStringLiteral("create table U (d Date)"));
  Run(QStringLiteral("insert into U values ('2011-2-3')"));
  EXPECT_EQ(Rows(QStringLiteral("select * from U where d = #2011-02-03#")).RecordCount(), 1);
}

TEST_F(JetFileTest, AssignedFieldsAddedAndDeletedRowsReachTheTable) {
  Run(QStringLiteral("create table T (id Counter, name VarChar(20), d DateTime, n Long default 5)"));
  // This row and the next give only a name, so id is generated, n takes its default of 5 and d
  // stays null.
  Run(QStringLiteral("insert into T (name) values ('a')"));
  Run(QStringLiteral("insert into T (name) values ('b')"));
  ado::Recordset rs = Rows(QStringLiteral("select * from T order by id"));
  ASSERT_TRUE(rs.WritesBack());
  rs.Fields(QStringLiteral("name")).SetValue(QStringLiteral("a2"));
  // Given as text in a short spelling; after Update the field reads as a real date and time,
  // without the recordset being opened again.
  rs.Fields(QStringLiteral("d")).SetValue(QStringLiteral("2009-5-1"));
  ASSERT_TRUE(rs.Update()) << rs.LastError().Description.toStdString();
  EXPECT_EQ(rs.Fields(QStringLiteral("d")).Value(), QDateTime(QDate(2009, 5, 1), QTime(0, 0)));
  ASSERT_TRUE(rs.AddNew());
  rs.Fields(QStringLiteral("name")).SetValue(QStringLiteral("c"));
  ASSERT_TRUE(rs.Update()) << rs.LastError().Description.toStdString();
  // The added row is still the current one after Update, and its generated and default values have
  // been read back into it. Two rows were there before, so the id is 3.
  EXPECT_EQ(rs.Fields(QStringLiteral("id")).Value().toInt(), 3);   // generated
  EXPECT_EQ(rs.Fields(QStringLiteral("n")).Value().toInt(), 5);    // default
  // One step from the first row is the row named b, which is the one deleted.
  rs.MoveFirst();
  rs.MoveNext();
  ASSERT_TRUE(rs.Delete());
  // Moving off an assigned row saves it, as ADO does.
  rs.MoveFirst();
  rs.Fields(QStringLiteral("n")).SetValue(9);
  rs.MoveNext();

  ado::Recordset back = Rows(QStringLiteral("select name, n from T order by id"));
  QStringList got;
  for (; !back.Eof(); back.MoveNext())
    got << back.Fields(0).Value().toString() + QLatin1Char(':') + back.Fields(1).Value().toString();
  // Row a2 has the 9 that was never followed by an Update, row c has its default, and b is gone.
  EXPECT_EQ(got, (QStringList{QStringLiteral("a2:9"), QStringLiteral("c:5")}));
}

TEST_F(JetFileTest, RowsOfJoinsAndViewsChangeOnlyInMemory) {
  Run(QStringLiteral("create table T (k Long, v Text(10))"));
  Run(QStringLiteral("create table U (k Long)"));
  Run(QStringLiteral("insert into T values (1, 'x')"));
  Run(QStringLiteral("insert into U values (1)"));
  Run(QStringLiteral("create view V as select * from T"));
  // Each of these selects gives exactly one row, but a join, a view, distinct and an aggregate do
  // not lead back to one row of one table, so WritesBack must be false.
  for (const char* sql : {"select T.v from T, U where T.k = U.k", "select * from V",
                          "select distinct v from T", "select count(*) as c from T"}) {
    ado::Recordset rs = Rows(QLatin1String(sql));
    EXPECT_FALSE(rs.WritesBack()) << sql;
    EXPECT_EQ(rs.RecordCount(), 1) << sql;
  }
}

TEST_F(JetFileTest, ChunksReplaceThenAppendAndReadBackInPieces) {
  Run(QStringLiteral("create table 附件 (编号 Text(20), 文件 LongBinary)"));
  Run(QStringLiteral("insert into 附件 (编号, 文件) values ('1', x'FFFF')"));
  QByteArray bytes(5000, Qt::Uninitialized);
  // The factor 7 is odd, so the pattern runs through all 256 byte values, zero included, before it
  // repeats; a value cut short at a zero byte would be noticed.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  ado::Recordset rs = Rows(QStringLiteral("select * from 附件 where 编号='1'"));
  ado::Field f = rs.Fields(QStringLiteral("文件"));
  // The pieces are 904, 2048 and 2048 bytes, 5000 in all. Only the first append after the row is
  // reached throws away x'FFFF'; the later ones add to what has been appended.
  ASSERT_TRUE(f.AppendChunk(bytes.left(904)));  // replaces the old value
  ASSERT_TRUE(f.AppendChunk(bytes.mid(904, 2048)));
  ASSERT_TRUE(f.AppendChunk(bytes.mid(2952)));
  ASSERT_TRUE(rs.Update()) << rs.LastError().Description.toStdString();

  ado::Recordset back = Rows(QStringLiteral("select 文件 from 附件"));
  ado::Field g = back.Fields(0);
  EXPECT_EQ(g.ActualSize(), 5000);
  // Each call continues where the last one stopped: 3000 bytes, then the 2000 that are left, then
  // nothing once the value is used up.
  QByteArray read = g.GetChunk(3000);
  read += g.GetChunk(3000);
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(g.GetChunk(10).isEmpty());
  // A new row starts appending afresh.
  back.MoveFirst();
  // Moving to a row puts the reading position back to the start, even though it is the same row,
  // and the field object taken earlier goes on following the current row.
  EXPECT_EQ(g.GetChunk(g.ActualSize()), bytes);
}

TEST_F(JetFileTest, RollbackLeavesNothingAndCommitKeepsAll) {
  Run(QStringLiteral("create table T (k Long)"));
  ASSERT_TRUE(db.BeginTrans());
  Run(QStringLiteral("insert into T values (1)"));
  ASSERT_TRUE(db.BeginTrans());  // nested
  Run(QStringLiteral("insert into T values (2)"));
  // Undoes only the inner level, so row 2 goes while row 1 is kept by the outer commit, which
  // leaves a count of 1.
  ASSERT_TRUE(db.RollbackTrans());
  ASSERT_TRUE(db.CommitTrans());
  EXPECT_EQ(Rows(QStringLiteral("select * from T")).RecordCount(), 1);
  ASSERT_TRUE(db.BeginTrans());
  Run(QStringLiteral("insert into T values (3)"));
  ASSERT_TRUE(db.RollbackTrans());
  EXPECT_EQ(Rows(QStringLiteral("select * from T")).RecordCount(), 1);
  // With no transaction open, a commit reports failure.
  EXPECT_FALSE(db.CommitTrans());
}

TEST_F(JetFileTest, ErrorsCarrySqliteTextAndALostFileIsEFail) {
  // An error in a statement has its own number and a description that names the table. E_FAIL is
  // kept for a lost connection, which is how a caller can tell whether reconnecting would help.
  EXPECT_FALSE(db.Execute(QStringLiteral("select * from nowhere")));
  EXPECT_EQ(db.LastError().Number, ado::DB_E_ERRORSINCOMMAND);
  EXPECT_TRUE(db.LastError().Description.contains(QLatin1String("nowhere")));
  Run(QStringLiteral("create table T (k Long primary key)"));
  Run(QStringLiteral("insert into T values (1)"));
  EXPECT_FALSE(db.Execute(QStringLiteral("insert into T values (1)")));
  // A duplicate key is the statement's fault; reporting it as E_FAIL would look like a lost file.
  EXPECT_NE(db.LastError().Number, ado::E_FAIL);

  // The file goes away under the open connection: every statement fails with
  // E_FAIL, and a reconnect tells what is wrong.
  ASSERT_TRUE(QFile::rename(mPath, mPath + QStringLiteral(".moved")));
  // A renamed file can stay usable through a handle that is already open, so a write could succeed
  // in the moved file; it has to fail because nothing is left at the path.
  EXPECT_FALSE(db.Execute(QStringLiteral("insert into T values (2)")));
  EXPECT_EQ(db.LastError().Number, ado::E_FAIL);
  ado::Recordset rs;
  EXPECT_FALSE(db.OpenRecordset(QStringLiteral("select * from T"), &rs));
  EXPECT_EQ(db.LastError().Number, ado::E_FAIL);
  // A reconnect must not create an empty database at the path while the real file is away.
  EXPECT_FALSE(db.Open());
  ASSERT_TRUE(QFile::rename(mPath + QStringLiteral(".moved"), mPath));
  ASSERT_TRUE(db.Open());
  // Still one row: the insert tried while the file was away did not reach it.
  EXPECT_EQ(Rows(QStringLiteral("select * from T")).RecordCount(), 1);
}

TEST_F(JetFileTest, AFileLostDuringATransactionFailsItsCommit) {
  Run(QStringLiteral("create table T (k Long primary key)"));
  ASSERT_TRUE(db.BeginTrans());
  Run(QStringLiteral("insert into T values (1)"));
  ASSERT_TRUE(QFile::rename(mPath, mPath + QStringLiteral(".moved")));
  // The rows written since would go to the moved file: the commit says so.
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_EQ(db.LastError().Number, ado::E_FAIL);
  // Ends the transaction that the failed commit left behind, before the file returns to its place.
  // Its result is not part of the check.
  db.RollbackTrans();
  ASSERT_TRUE(QFile::rename(mPath + QStringLiteral(".moved"), mPath));
}

TEST_F(JetFileTest, OpenConnectionsCountTheConnectionsThatHoldAFile) {
  EXPECT_EQ(ado::jet::OpenConnections(mPath), 1);
  ado::Connection other;
  // The detour through "/./" leads to the same file, so the count must go by the file and not by
  // the spelling of its path.
  ASSERT_TRUE(other.Open(JetString(mDir.path() + QStringLiteral("/./林权.fpd"))));  // another spelling
  EXPECT_EQ(ado::jet::OpenConnections(mPath), 2);
  other.Close();
  EXPECT_EQ(ado::jet::OpenConnections(mPath), 1);
  db.Close();
  EXPECT_EQ(ado::jet::OpenConnections(mPath), 0);
  // Asking about a file that does not exist gives 0.
  EXPECT_EQ(ado::jet::OpenConnections(mDir.filePath(QStringLiteral("none.mdb"))), 0);
}

TEST_F(JetFileTest, SchemaListsTablesAndViewsInCreationOrder) {
  Run(QStringLiteral("create table 图斑 (k Long)"));
  // The view is made between the two tables, so a list sorted by name or grouped by type would
  // come out in a different order from the one expected below.
  Run(QStringLiteral("create view 视图_合同 as select * from 图斑"));
  Run(QStringLiteral("create table 林户 (k Long)"));
  ado::Recordset rs = db.OpenSchema(ado::adSchemaTables);
  ASSERT_FALSE(rs.IsNothing());
  QStringList got;
  for (; !rs.Eof(); rs.MoveNext())
    got << rs.Fields(QStringLiteral("TABLE_NAME")).Value().toString() + QLatin1Char('/') +
               rs.Fields(QStringLiteral("TABLE_TYPE")).Value().toString();
  EXPECT_EQ(got, (QStringList{QStringLiteral("图斑/TABLE"), QStringLiteral("视图_合同/VIEW"),
                              QStringLiteral("林户/TABLE")}));
}

TEST_F(JetFileTest, JetStatementsAcrossTwoFiles) {
  // Gets a password of its own, so the statements below have to carry it inside the bracketed
  // prefix of the table name.
  const QString other = File(QStringLiteral("other.mdb"));
  QString error;
  ASSERT_TRUE(ado::jet::SetDatabasePassword(other, QStringLiteral("pw2"), &error));
  {
    // Lives only inside this block, so the other file is no longer held by this connection when
    // `db` reaches into it.
    ado::Connection o;
    ASSERT_TRUE(o.Open(JetString(other, QStringLiteral("pw2"))));
    ASSERT_TRUE(o.Execute(QStringLiteral("create table 字段值 (表格 Text(20), 值 Text(20), d DateTime)")));
  }
  Run(QStringLiteral("create table 字段值 (表格 Text(20), 值 Text(20), d DateTime)"));
  // The doubled quote stores O'Neil. The quote and the date between # marks both have to survive
  // the copy to the other file and back.
  Run(QStringLiteral("insert into 字段值 values ('图斑', 'O''Neil', #2009-05-01#)"));
  // The prefix in brackets names the other file and its password for this one statement; the
  // select part reads the table of the same name in the fixture's file.
  Run(QStringLiteral("insert into [;DataBase=%1;Pwd=pw2].字段值 (表格, 值, d) select 表格, 值, d from 字段值")
          .arg(other));
  // A wrong password in the prefix gives the same description as opening that file directly with
  // one.
  EXPECT_FALSE(db.Execute(QStringLiteral("insert into [;DataBase=%1;Pwd=wrong].字段值 select * from 字段值")
                              .arg(other)));
  EXPECT_EQ(db.LastError().Description, QStringLiteral("Not a valid password."));
  // Empties the table here, so the row found at the end can only have come back from the other
  // file.
  Run(QStringLiteral("delete from 字段值"));
  Run(QStringLiteral("insert into 字段值 select * from [;DataBase=%1;Pwd=pw2].字段值").arg(other));
  ado::Recordset rs = Rows(QStringLiteral("select 值 & '-' & 表格 as t, d from 字段值 where d = #2009-05-01#"));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(QStringLiteral("t")).Value().toString(), QStringLiteral("O'Neil-图斑"));
  // Nothing stays attached after the statements.
  EXPECT_EQ(Rows(QStringLiteral("select * from pragma_database_list")).RecordCount(), 2);  // main, temp
}

// ---- inserts of one row, prepared once and bound ----------------------------

// Each stored value of T as "type:quote(value)", in row order.
QStringList Stored(ado::Connection& db, const QString& table, const QString& columns) {
  // For "a, d" the select becomes typeof(a) || ':' || quote(a) || '|' || typeof(d) || ':' ||
  // quote(d). typeof tells the integer 1 from the real 1.0 and the text '1'. The list is split at
  // each comma, so only plain column names can be passed.
  QStringList out;
  QString expr;
  for (const QString& c : columns.split(QLatin1Char(',')))
    expr += (expr.isEmpty() ? QString() : QStringLiteral(" || '|' || ")) +
            QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(c.trimmed());
  ado::Recordset rs;
  // Ordering by rowid gives the rows in the order they were inserted, which lets two tables filled
  // side by side be compared as lists.
  EXPECT_TRUE(db.OpenRecordset(QStringLiteral("select %1 as v from %2 order by rowid").arg(expr, table), &rs));
  for (; !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Value().toString();
  return out;
}

TEST_F(JetFileTest, ALiteralInsertStoresWhatTheSameLiteralsSelectedStore) {
  const QString columns = QStringLiteral(
      "n Long, x Double, t Text(20), m Memo, plain, d DateTime, ok YesNo, c Currency");
  // T and U are alike. U is filled by "insert ... select" and T by "insert ... values" with the
  // same literals, so U serves as the measure for what T must hold. The column without a type
  // keeps each value's own kind.
  Run(QStringLiteral("create table T (%1)").arg(columns));
  Run(QStringLiteral("create table U (%1)").arg(columns));
  const QString names = QStringLiteral("n, x, t, m, plain, d, ok, c");
  // Values of the column order above; rows of one shape follow each other, so
  // that a statement reused with the values of the row before would show.
  const char* rows[] = {
      "1, 2.5, 'a', 'b', 3, '2009-5-1', 'True', 4",
      "-7, -0.0, 'it''s', \"dq\"\"\", -2.50, '2026/1/2 8:05', 'off', 12.0",
      "9223372036854775807, 1e3, '007', ' 1 ', 9223372036854775808, '2009-05-01 00:00:00', '1', .5",
      "-9223372036854775808, 1.e2, 12.50, 0.0, 99999999999999999999, '40000', 'abc', -12.0",
      "0, 7, 5, 1.5, 'text', #2009-5-1 13:05#, 0, 1E-3",
      "Null, Null, '', Null, x'0102', 'not a date', Yes, -0",
      "1 + 1, 'a' & 'b', True, Len('abc'), -'5', '2009-13-1', ' yes ', Null",
  };
  // The literals include edges such as 9223372036854775807, the largest 64-bit integer, and
  // 9223372036854775808, which no longer fits in one. Nulls, calls and expressions stand where
  // other rows have plain values.
  for (const char* r : rows) {
    Run(QStringLiteral("insert into U (%1) select %2").arg(names, QLatin1String(r)));
    Run(QStringLiteral("insert into T (%1) values (%2)").arg(names, QLatin1String(r)));
  }
  // The same again with the table's own column order and a closing ";".
  for (const char* r : rows) {
    Run(QStringLiteral("insert into U select %1").arg(QLatin1String(r)));
    Run(QStringLiteral("INSERT INTO [T] VALUES(%1);").arg(QLatin1String(r)));
  }
  const QStringList got = Stored(db, QStringLiteral("T"), names);
  // Seven rows written twice. The count guards the comparison below, which would also hold for two
  // empty lists.
  EXPECT_EQ(got.size(), 14);
  EXPECT_EQ(got, Stored(db, QStringLiteral("U"), names));
  // The stored forms themselves (the first row).
  EXPECT_EQ(got.value(0), QStringLiteral("integer:1|real:2.5|text:'a'|text:'b'|integer:3|"
                                         "text:'2009-05-01 00:00:00'|integer:-1|integer:4"));
}

TEST_F(JetFileTest, InsertsOfOtherShapesRunAsWritten) {
  Run(QStringLiteral("create table T (k Long, a Long, b Long)"));
  struct Case {
    const char* sql;
    const char* stored;  // the rows of k, as "a|b"; "" when the statement fails
  };
  // Texts that look like the insert of one row but are not quite that. A parameter mark with no
  // value given stores null, two rows in one insert are both written, a trailing comment or a
  // returning clause does no harm, and a malformed date or number makes the statement fail.
  const Case cases[] = {
      {"insert into T values (1, 5, ?1)", "integer:1|integer:5|null:NULL"},  // a mark of its own
      {"insert into T values (2, :x, 6)", "integer:2|null:NULL|integer:6"},
      {"insert into T values (3, @x, 7)", "integer:3|null:NULL|integer:7"},
      {"insert into T values (4, $x, 8)", "integer:4|null:NULL|integer:8"},
      {"insert into T values (5, 1, 2), (5, 3, 4)", "integer:5|integer:1|integer:2;integer:5|integer:3|integer:4"},
      {"insert into T values (6, 1, 2) -- done\n", "integer:6|integer:1|integer:2"},
      {"insert into T values (7, 1, #not a date#)", ""},
      {"insert into T values (8, 1, 2) returning k", "integer:8|integer:1|integer:2"},
      {"insert into T values (9, 1.2.3, 2)", ""},
  };
  for (const Case& c : cases) {
    const QString sql = QString::fromUtf8(c.sql);
    // An empty expected text means that the statement must fail; testing its first character for
    // zero tells the two kinds apart.
    EXPECT_EQ(db.Execute(sql), *c.stored != 0) << c.sql;
    // Takes the single character after the first bracket as the key, so each case needs a key of
    // one digit at the start of its first row.
    const int k = sql.mid(sql.indexOf(QLatin1Char('(')) + 1, 1).toInt();
    ado::Recordset rs;
    ASSERT_TRUE(db.OpenRecordset(QStringLiteral("select typeof(k)||':'||quote(k)||'|'||typeof(a)||':'||quote(a)"
                                                "||'|'||typeof(b)||':'||quote(b) from T where k = %1 order by rowid")
                                     .arg(k),
                                 &rs));
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext()) rows << rs.Fields(0).Value().toString();
    // Two rows of one key are joined with a semicolon. A failed insert leaves no rows, which gives
    // the same empty text the case expects.
    EXPECT_EQ(rows.join(QLatin1Char(';')), QString::fromUtf8(c.stored)) << c.sql;
  }
}

// A row handed over without its text, as EditInsert's plan hands them: each
// value taken as a whole number, a real, Null or else a text.
ado::jet::InsertRow RowWithoutText(const QString& target, const QStringList& given) {
  ado::jet::InsertRow row;
  row.target = target;
  // The whole target counts as the head, since nothing of the values follows it here.
  row.head = target.size();
  row.given = given;
  for (const QString& v : given) {
    ado::jet::InsertRow::Item item;
    bool whole = false, real = false;
    // "7" reads as a whole number, "12.5" only as a real, and "2009-5-1" as neither, so it becomes
    // a text. The integer is 0 when the conversion fails; the text carries the value in those
    // cases.
    item.integer = v.toLongLong(&whole);
    v.toDouble(&real);
    // Matched with its exact case. A Null fills only `written` and leaves the item's kind as it
    // was constructed.
    if (v == QLatin1String("Null")) {
      item.written = v;
    } else {
      item.kind = whole ? ado::jet::InsertRow::Literal::Integer
                        : real ? ado::jet::InsertRow::Literal::Real : ado::jet::InsertRow::Literal::Text;
      item.text = v.toUtf8();
    }
    row.items << item;
  }
  return row;
}

// Such a row is written as its text (jet::InsertText) is: bound where it can
// be, else that text is run, failing as it fails.
TEST_F(JetFileTest, ARowWithoutItsTextIsWrittenAsItsTextIs) {
  Run(QStringLiteral("create table T (k Long, a Double, d DateTime, t Text(20))"));
  Run(QStringLiteral("create view V as select k from T"));
  struct Case {
    const char* target;
    QStringList given;
    const char* stored;  // the row of k = given[0]; "" when the insert fails
  };
  const QString into = QStringLiteral("insert into [T] ([k],[a],[d],[t])values");
  // The target T is short for the full head in `into`; the other cases write out their own. The
  // last two aim at a view and at a table that does not exist, both of which must fail.
  const Case cases[] = {
      {"T", {"1", "12.5", "2009-5-1", "it's"}, "integer:1|real:12.5|text:'2009-05-01 00:00:00'|text:'it''s'"},
      {"T", {"2", "Null", "Null", "Null"}, "integer:2|null:NULL|null:NULL|null:NULL"},
      {"T", {"3", "7", "2009-05-01 00:00:00", "小班"}, "integer:3|real:7.0|text:'2009-05-01 00:00:00'|text:'小班'"},
      {"insert into [V] ([k])values", {"4"}, ""},
      {"insert into [没有] ([k])values", {"5"}, ""},
  };
  for (const Case& c : cases) {
    const QString target = qstrcmp(c.target, "T") == 0 ? into : QString::fromUtf8(c.target);
    const ado::jet::InsertRow row = RowWithoutText(target, c.given);
    const std::string text = ado::jet::InsertText(row).toStdString();
    if (*c.stored == 0) {
      EXPECT_FALSE(db.ExecuteInsertRow(QString(), row)) << text;
      // Kept before the next call replaces LastError. The row and its text must fail with the same
      // description.
      const QString error = db.LastError().Description;
      EXPECT_FALSE(db.Execute(ado::jet::InsertText(row)));
      EXPECT_EQ(error, db.LastError().Description) << text;
      EXPECT_FALSE(error.isEmpty());
      continue;
    }
    ASSERT_TRUE(db.ExecuteInsertRow(QString(), row)) << text << ": " << db.LastError().Description.toStdString();
    // Read back by the key. In the third row the whole number 7 comes back as real:7.0, because
    // column a is a Double.
    ado::Recordset rs = Rows(QStringLiteral("select typeof(k)||':'||quote(k)||'|'||typeof(a)||':'||quote(a)||'|'||"
                                            "typeof(d)||':'||quote(d)||'|'||typeof(t)||':'||quote(t) from T where k = ") +
                             c.given[0]);
    ASSERT_EQ(rs.RecordCount(), 1) << text;
    EXPECT_EQ(rs.Fields(0).Value().toString(), QString::fromUtf8(c.stored)) << text;
  }
  // Only the first three cases wrote a row; the two that failed left nothing in T.
  EXPECT_EQ(Rows(QStringLiteral("select * from T")).RecordCount(), 3);
}

TEST_F(JetFileTest, AnInsertAfterTheTableChangedFollowsTheNewTable) {
  // The result depends on the column types. In a Text column 12.50 becomes the text 12.5, and in a
  // DateTime column the date is padded, while in a Text column it stays 2009-5-1. An insert still
  // prepared for the old table would store the wrong form.
  const QString insert = QStringLiteral("insert into T (a, d) values (12.50, '2009-5-1')");
  Run(QStringLiteral("create table T (a Double, d Text(20))"));
  // Run once before any change, so that each change meets a text that has been used already.
  Run(insert);
  // The changes build on each other: each starts from the table the one before left, so they
  // cannot be put in another order without changing what is expected.
  struct Change {
    const char* name;
    std::function<void()> apply;
    const char* stored;  // what the same insert stores afterwards
  };
  ado::Connection other;
  ASSERT_TRUE(other.Open(JetString(mPath)));
  // Each change leaves T empty, and the insert follows it at once.
  const Change changes[] = {
      {"dropped and made again here",
       [&] { Run(QStringLiteral("drop table T")); Run(QStringLiteral("create table T (a Text(9), d DateTime)")); },
       "text:'12.5'|text:'2009-05-01 00:00:00'"},
      {"a column altered here",
       [&] {
         Run(QStringLiteral("delete from T"));
         // Changes only d; a is still the Text column of the change before, so 12.5 stays a text
         // while the date is now kept as written.
         Run(QStringLiteral("alter table T alter column d Text(20)"));
       },
       "text:'12.5'|text:'2009-5-1'"},
      {"made again by another connection",
       [&] {
         ASSERT_TRUE(other.Execute(QStringLiteral("drop table T")));
         ASSERT_TRUE(other.Execute(QStringLiteral("create table T (a Text(9), d DateTime)")));
       },
       "text:'12.5'|text:'2009-05-01 00:00:00'"},
      {"made again in a transaction that was rolled back",
       [&] {
         // Emptied before the transaction starts, so the rollback does not bring the old rows
         // back.
         Run(QStringLiteral("delete from T"));
         ASSERT_TRUE(db.BeginTrans());
         Run(QStringLiteral("drop table T"));
         Run(QStringLiteral("create table T (a Double, d Text(20))"));
         // Uses the insert on the table that exists only inside the transaction. After the
         // rollback the older columns apply again, and the same text must follow them a second
         // time.
         Run(insert);
         ASSERT_TRUE(db.RollbackTrans());
       },
       "text:'12.5'|text:'2009-05-01 00:00:00'"},
  };
  for (const Change& c : changes) {
    c.apply();
    Run(insert);
    // Compared with a list of exactly one row, so a row left over from the change before would
    // fail as well.
    EXPECT_EQ(Stored(db, QStringLiteral("T"), QStringLiteral("a, d")), QStringList{QLatin1String(c.stored)})
        << c.name;
  }
}

TEST_F(JetFileTest, AnInsertInATransactionFollowsAChangeUndoneInIt) {
  const QString insert = QStringLiteral("insert into T (a, d) values (12.50, '2009-5-1')");
  Run(QStringLiteral("create table T (a Text(9), d DateTime)"));
  ASSERT_TRUE(db.BeginTrans());
  Run(insert);
  // Two ways of undoing a change while the outer transaction goes on: a nested transaction of the
  // connection, and a savepoint written as SQL that the connection is not told about through its
  // own methods.
  for (const char* undo : {"RollbackTrans", "rollback to"}) {
    if (QLatin1String(undo) == QLatin1String("RollbackTrans")) {
      ASSERT_TRUE(db.BeginTrans());
    } else {
      Run(QStringLiteral("savepoint s"));
    }
    Run(QStringLiteral("drop table T"));
    Run(QStringLiteral("create table T (a Double, d Text(20))"));
    Run(insert);
    if (QLatin1String(undo) == QLatin1String("RollbackTrans")) ASSERT_TRUE(db.RollbackTrans());
    else Run(QStringLiteral("rollback to s"));
    // The drop and the new table have just been undone, so this insert must find d as a DateTime
    // again.
    Run(insert);
  }
  ASSERT_TRUE(db.CommitTrans());
  const QString row = QStringLiteral("text:'12.5'|text:'2009-05-01 00:00:00'");
  // One row from before the loop and one after each undo. The inserts made into the remade table
  // went with it.
  EXPECT_EQ(Stored(db, QStringLiteral("T"), QStringLiteral("a, d")), (QStringList{row, row, row}));
}

TEST_F(JetFileTest, AQueryRunAgainSeesTheColumnsAnotherConnectionChanged) {
  Run(QStringLiteral("create table T (a Long, b Text(10))"));
  Run(QStringLiteral("insert into T values (1, 'x')"));
  // The first run has the query read with two columns, which gives the second run something
  // outdated to hold on to.
  EXPECT_EQ(Rows(QStringLiteral("select * from T")).FieldCount(), 2);
  ado::Connection other;
  ASSERT_TRUE(other.Open(JetString(mPath)));
  ASSERT_TRUE(other.Execute(QStringLiteral("drop table T")));
  // The column a moves from first to last and a new one takes its place, so values matched to
  // names by their old positions would be wrong.
  ASSERT_TRUE(other.Execute(QStringLiteral("create table T (c Double, b Text(10), a Long)")));
  ASSERT_TRUE(other.Execute(QStringLiteral("insert into T values (2.5, 'y', 3)")));
  ado::Recordset rs = Rows(QStringLiteral("select * from T"));
  ASSERT_EQ(rs.FieldCount(), 3);
  EXPECT_EQ(rs.Fields(0).Name(), QStringLiteral("c"));
  EXPECT_EQ(rs.Fields(QStringLiteral("a")).Value().toInt(), 3);
  EXPECT_EQ(rs.Fields(QStringLiteral("b")).Value().toString(), QStringLiteral("y"));
  EXPECT_EQ(rs.Fields(QStringLiteral("c")).Type(), ado::adDouble);
}

TEST_F(JetFileTest, RepeatedDatesReadBackAsTheirOwnValues) {
  Run(QStringLiteral("create table T (k Long, d DateTime)"));
  // The values repeat and differ by only a time or a day within the same month, so a result
  // carried over from a similar date would show. 30 February does not exist and must stay text.
  const char* dates[] = {"2009-05-01 00:00:00", "2009-05-01 00:00:59", "2009-05-31 23:59:59",
                         "2009-05-01 00:00:00", "2009-02-30", "2009-05-31 23:59:59", "2010-05-01"};
  for (int i = 0; i < int(std::size(dates)); ++i)
    Run(QStringLiteral("insert into T values (%1, '%2')").arg(i).arg(QLatin1String(dates[i])));
  ado::Recordset rs = Rows(QStringLiteral("select d from T order by k"));
  QStringList got;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QVariant v = rs.Fields(0).Value();
    // Marks a value that came back as anything but a date and time, so a text that merely looks
    // like the right date does not pass.
    got << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                               : QStringLiteral("text ") + v.toString());
  }
  EXPECT_EQ(got, (QStringList{QStringLiteral("2009-05-01 00:00:00"), QStringLiteral("2009-05-01 00:00:59"),
                              QStringLiteral("2009-05-31 23:59:59"), QStringLiteral("2009-05-01 00:00:00"),
                              QStringLiteral("text 2009-02-30"), QStringLiteral("2009-05-31 23:59:59"),
                              QStringLiteral("2010-05-01 00:00:00")}));
}

// Long runs of inserts whose values are in their stored form already run
// without the normalising trigger; every other write after such a run, in
// the same transaction or after it ends, is normalised as ever.
TEST_F(JetFileTest, WritesAfterALongRunOfInsertsInStoredFormAreNormalised) {
  Run(QStringLiteral("create table T (k Long, d DateTime, ok YesNo)"));
  Run(QStringLiteral("create table Log (k Long)"));
  Run(QStringLiteral("create table L (k Long, d DateTime)"));
  Run(QStringLiteral("create trigger logged after insert on L begin insert into Log values (new.k); end"));
  // Counted up before use, so a run fills the keys 1 to 100 and leaves 0 free for the single write
  // that follows it.
  int k = 0;
  // For T the text becomes insert into T (k, d, ok) values (1, '2009-5-1', 'True'); for L the
  // column ok and its value are left out.
  const auto run = [&](const QString& table) {
    for (int i = 0; i < 100; ++i)
      Run(QStringLiteral("insert into %1 (k, d%2) values (%3, '2009-5-1'%4)")
              .arg(table, table == QLatin1String("T") ? QStringLiteral(", ok") : QString())
              .arg(++k)
              .arg(table == QLatin1String("T") ? QStringLiteral(", 'True'") : QString()));
  };
  struct Case {
    const char* name;
    std::function<void()> write;  // after a run of 100 inserts in a transaction
    bool commit;
    const char* stored;  // d and ok of the rows with k = 0
  };
  // The number 40000 is a day count from 30 December 1899 and so is stored as 2009-07-06, and the
  // flag 5 becomes -1. The update has no expected text here because it changes row 1, which is
  // checked apart.
  const Case cases[] = {
      {"a literal that needs its trigger", [&] { Run(QStringLiteral("insert into T values (0, 40000, 5)")); },
       true, "text:'2009-07-06 00:00:00'|integer:-1"},
      {"an insert of a select", [&] { Run(QStringLiteral("insert into T (k, d, ok) select 0, '2009-5-2', 'yes'")); },
       true, "text:'2009-05-02 00:00:00'|integer:-1"},
      {"an insert with parameters",
       [&] {
         ASSERT_TRUE(db.Execute(QStringLiteral("insert into T (k, d, ok) values (?, ?, ?)"),
                                {0, QStringLiteral("2009-5-3"), QStringLiteral("off")}));
       },
       true, "text:'2009-05-03 00:00:00'|integer:0"},
      {"a row added through a recordset",
       [&] {
         // The condition is never true, so the recordset is empty, yet it knows its table and can
         // take a new row.
         ado::Recordset rs = Rows(QStringLiteral("select * from T where 1 = 0"));
         ASSERT_TRUE(rs.AddNew());
         rs.Fields(QStringLiteral("k")).SetValue(0);
         rs.Fields(QStringLiteral("d")).SetValue(QStringLiteral("2009-5-4"));
         rs.Fields(QStringLiteral("ok")).SetValue(QStringLiteral("True"));
         ASSERT_TRUE(rs.Update()) << rs.LastError().Description.toStdString();
       },
       true, "text:'2009-05-04 00:00:00'|integer:-1"},
      {"an update", [&] { Run(QStringLiteral("update T set d = '2009-5-5', ok = 'no' where k = 1")); },
       true, ""},
      {"after the commit", [] {}, true, "text:'2009-05-06 00:00:00'|integer:-1"},
      {"after a rollback", [] {}, false, "text:'2009-05-07 00:00:00'|integer:0"},
  };
  for (const Case& c : cases) {
    Run(QStringLiteral("delete from T"));
    // Set back together with the table, so each case uses the keys 1 to 100 again.
    k = 0;
    ASSERT_TRUE(db.BeginTrans());
    run(QStringLiteral("T"));
    c.write();
    if (c.commit) ASSERT_TRUE(db.CommitTrans());
    else ASSERT_TRUE(db.RollbackTrans());
    const QString name = QLatin1String(c.name);
    // These two cases write once the transaction is over, so that its end is what comes between
    // the run and the write. They are picked by name: renaming one in the list above means
    // renaming it here too.
    if (name == QLatin1String("after the commit")) Run(QStringLiteral("insert into T select 0, '2009-5-6', 1"));
    if (name == QLatin1String("after a rollback")) Run(QStringLiteral("insert into T select 0, '2009-5-7', 0"));
    // Gives an empty text when the key has no row, which then fails against the expected form.
    const auto stored = [&](int key) {
      ado::Recordset rs = Rows(QStringLiteral("select typeof(d)||':'||quote(d)||'|'||typeof(ok)||':'||quote(ok) "
                                              "from T where k = %1").arg(key));
      return rs.Eof() ? QString() : rs.Fields(0).Value().toString();
    };
    if (name == QLatin1String("an update"))
      EXPECT_EQ(stored(1), QStringLiteral("text:'2009-05-05 00:00:00'|integer:0"));
    else
      EXPECT_EQ(stored(0), QLatin1String(c.stored)) << c.name;
    // The rows of the run are stored as their literals read.
    EXPECT_EQ(Rows(QStringLiteral("select * from T where k > 1 and (d <> '2009-05-01 00:00:00' or ok <> -1)"))
                  .RecordCount(),
              0)
        << c.name;
  }
  // A table with a trigger of its own keeps it for every row.
  ASSERT_TRUE(db.BeginTrans());
  run(QStringLiteral("L"));
  ASSERT_TRUE(db.CommitTrans());
  // The trigger's log has one row for each insert, and the dates are normalised too: the table's
  // own trigger and the normalising both took effect.
  EXPECT_EQ(Rows(QStringLiteral("select * from Log")).RecordCount(), 100);
  EXPECT_EQ(Rows(QStringLiteral("select * from L where d = '2009-05-01 00:00:00'")).RecordCount(), 100);
}

TEST(EmbeddedServer, OwnerPrefixReachesTheFileAndMissingFileFails) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("central.db"));
  QString error;
  ASSERT_TRUE(ado::jet::CreateDatabaseFile(file, &error));
  ado::ServerTarget t;
  t.sqliteFile = file;
  // SQL sent to the provider reaches the tables of the file under this owner prefix.
  t.schema = QStringLiteral("qovantrel");
  auto p = ado::detail::CreateEmbeddedServerProvider(t);
  ado::Error e;
  // The parameters are left empty, since the file and the prefix come from the server target.
  ASSERT_TRUE(p->Open(ado::detail::ConnectionParams(), 5, &e)) << e.Description.toStdString();
  ASSERT_TRUE(p->Execute(QStringLiteral("create table qovantrel.Forest_Card (UnitID text, Code integer)"),
                         nullptr, &e)) << e.Description.toStdString();
  qint64 n = 0;
  ASSERT_TRUE(p->Execute(QStringLiteral("insert into qovantrel.Forest_Card values ('150102', 7)"), &n, &e));
  // The count of changed rows is returned through the second argument; the calls that pass nullptr
  // do without it.
  EXPECT_EQ(n, 1);
  ado::detail::RecordsetData rows;
  ASSERT_TRUE(p->Query(QStringLiteral("select Code from qovantrel.Forest_Card where UnitID='150102'"), &rows, &e));
  ASSERT_EQ(rows.rows.size(), 1);
  EXPECT_EQ(rows.rows.At(0, 0).toInt(), 7);
  EXPECT_TRUE(rows.source != nullptr);  // rows of the attached table write back
  EXPECT_FALSE(p->Execute(QStringLiteral("select * from qovantrel.Nothing"), nullptr, &e));
  // A table that is not there is an error of the statement, so it must not look like a lost
  // connection.
  EXPECT_NE(e.Number, ado::E_FAIL);
  p->Close();

  t.sqliteFile = dir.filePath(QStringLiteral("missing.db"));
  auto q = ado::detail::CreateEmbeddedServerProvider(t);
  // A missing file fails when the provider is opened, not when it is created, and the attempt must
  // not leave a new file behind.
  EXPECT_FALSE(q->Open(ado::detail::ConnectionParams(), 5, &e));
  EXPECT_EQ(e.Number, ado::E_FAIL);
  EXPECT_FALSE(QFile::exists(t.sqliteFile));
}

#ifdef TARVOKIN_ADO_BUILT_DIR
TEST(Mkjetdb, ScriptsWithABuildsLineBecomeStampedDatabases) {
  QTemporaryDir dir;
  // The macro has to be a string literal, since it is joined to the file name at compile time.
  const QString built = QStringLiteral(TARVOKIN_ADO_BUILT_DIR "/sample.mdb");
  ASSERT_TRUE(QFile::exists(built));
  EXPECT_FALSE(QFile::exists(QStringLiteral(TARVOKIN_ADO_BUILT_DIR "/notbuilt.mdb")));
  EXPECT_FALSE(QFile::exists(QStringLiteral(TARVOKIN_ADO_BUILT_DIR "/sample.sql")));
  // The tests open a copy, so the database that the build made is not touched.
  const QString copy = dir.filePath(QStringLiteral("sample.mdb"));
  ASSERT_TRUE(QFile::copy(built, copy));
  ado::Connection c;
  // Fails because the file has a password and JetString sends its default one.
  EXPECT_FALSE(c.Open(JetString(copy)));
  ASSERT_TRUE(c.Open(JetString(copy, QStringLiteral("sample-pw")))) << c.LastError().Description.toStdString();
  ado::Recordset rs;
  // Finding the row by a date literal shows that the script's dates were stored in the padded
  // form.
  ASSERT_TRUE(c.OpenRecordset(QStringLiteral("select * from 系统参数 where 修改时间 = #2009-05-01#"), &rs));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(QStringLiteral("参数值")).Value().toString(), QStringLiteral("1.0;2"));
  ASSERT_TRUE(c.OpenRecordset(QStringLiteral("select * from 视图_参数"), &rs));
  EXPECT_EQ(rs.RecordCount(), 2);
}
#endif

}  // namespace

// A process-wide connection (the system database's) is closed by its
// destructor at exit, after statics made during its first open are gone.
TEST(JetConnectionDeathTest, AConnectionStillOpenAtExitClosesCleanly) {
  // In this style the child process starts the test program anew and runs up to the death test, so
  // it has its own temporary folder and no statics left by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("Database.mdb"));
  QString error;
  ASSERT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
  EXPECT_EXIT(
      {
        static ado::Connection kept;  // made before anything the open makes
        if (!kept.Open(JetString(path))) std::exit(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
