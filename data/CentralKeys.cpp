/*
 * Checks whether a central table has a unique index over two given columns and creates one when it
 * is absent, on whichever of three engines the settings select. EnsureUniqueKey leads:
 * KindOfCentral picks the dialect, CountSql builds a catalogue query, ReadCount runs it, and
 * AddSql supplies the statement when the count is zero. The catalogue, not the outcome of that
 * statement, decides the final answer. Names go into the SQL without quoting, so a UniqueKey must
 * hold plain identifiers.
 */
#include "data/CentralKeys.h"

#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Interaction.h"

namespace central {

namespace {

// The key's name as the unit's scripts make it.
QString KeyName(const UniqueKey& key) {
  return key.table + QLatin1Char('_') + key.first + QLatin1Char('_') + key.second;
}

// Matches an index by its columns, not its name or their order. Two counts are needed: for
// (UnitID, Code), an index on (UnitID, Code, X) fails the first, with three columns, and one on
// (UnitID, X) fails the second, with one match.
QString CountSql(Kind kind, const UniqueKey& key) {
  const QString a = key.first.toLower(), b = key.second.toLower();
  switch (kind) {
    case Kind::Embedded:
      return QStringLiteral(
                 "select count(*) from pragma_index_list('%1','qovantrel') l "
                 "where l.\"unique\"=1 and l.partial=0 "
                 "and (select count(*) from pragma_index_info(l.name,'qovantrel'))=2 "
                 "and (select count(*) from pragma_index_info(l.name,'qovantrel') i "
                 "where lower(i.name) in ('%2','%3'))=2")
          .arg(key.table, a, b);
    // PostgreSQL folds unquoted names to lower case, hence the lowered table name. Partial and
    // expression indexes are refused because they do not guard the plain column pair over every
    // row.
    case Kind::PostgreSql:
      return QStringLiteral(
                 "select count(*) from pg_index x join pg_class t on t.oid=x.indrelid "
                 "join pg_namespace n on n.oid=t.relnamespace "
                 "where n.nspname='qovantrel' and t.relname='%1' and x.indisunique "
                 "and x.indpred is null and x.indexprs is null and x.indnatts=2 "
                 "and (select count(*) from pg_attribute a where a.attrelid=t.oid "
                 "and a.attnum=any(x.indkey) and lower(a.attname) in ('%2','%3'))=2")
          .arg(key.table.toLower(), a, b);
    case Kind::SqlServer: {
      const QString filter =
          key.filterDefinition.isEmpty()
              ? QStringLiteral("i.has_filter=0")
              : QStringLiteral("(i.has_filter=0 or i.filter_definition=N'%1')").arg(key.filterDefinition);
      // Included columns take no part in uniqueness, so both counts leave them out.
      return QStringLiteral(
                 "select count(*) from sys.indexes i "
                 "where i.object_id=object_id(N'qovantrel.%1') and i.is_unique=1 and %2 "
                 "and (select count(*) from sys.index_columns ic where ic.object_id=i.object_id "
                 "and ic.index_id=i.index_id and ic.is_included_column=0)=2 "
                 "and (select count(*) from sys.index_columns ic join sys.columns c "
                 "on c.object_id=ic.object_id and c.column_id=ic.column_id "
                 "where ic.object_id=i.object_id and ic.index_id=i.index_id "
                 "and ic.is_included_column=0 and c.name in (N'%3',N'%4'))=2")
          .arg(key.table, filter, key.first, key.second);
    }
  }
  return QString();
}

QString AddSql(Kind kind, const UniqueKey& key) {
  const QString columns = key.first + QLatin1Char(',') + key.second;
  switch (kind) {
    case Kind::Embedded:
      // SQLite takes the schema on the index name and refuses it on the table.
      return QStringLiteral("create unique index qovantrel.%1_key on %2 (%3)")
          .arg(KeyName(key), key.table, columns);
    case Kind::PostgreSql:
      return QStringLiteral("alter table qovantrel.%1 add constraint %2_key unique (%3)")
          .arg(key.table, KeyName(key), columns);
    case Kind::SqlServer:
      // filterDefinition must be the stored form of sqlServerWhere, or the count afterwards misses
      // the index just made and the key is reported Missing.
      return QStringLiteral("create unique index UQ_%1 on qovantrel.%2 (%3)")
                 .arg(KeyName(key), key.table, columns) +
             (key.sqlServerWhere.isEmpty() ? QString() : QStringLiteral(" where ") + key.sqlServerWhere);
  }
  return QString();
}

}  // namespace

Kind KindOfCentral() {
  const Settings& s = mySettings();
  if (s.CentralServer().trimmed().isEmpty()) return Kind::Embedded;
  const QString driver = s.CentralOdbcDriver().toLower();
  // "PostgreSQL Unicode" matches the first test; an unrecognised or empty driver name falls
  // through to SQL Server.
  if (driver.contains(QLatin1String("postgres")) || driver.contains(QLatin1String("psql")))
    return Kind::PostgreSql;
  return Kind::SqlServer;
}

bool ReadCount(ado::Connection& c, const QString& sql, qint64* n) {
  ado::Recordset rs;
  if (!c.OpenRecordset(sql, {}, &rs) || rs.Eof()) return false;
  *n = myVBNormal().FieldValue(rs.Fields(0)).toLongLong();
  return true;
}

KeyState EnsureUniqueKey(VBDbOper& web, const UniqueKey& key, void (*beforeAdding)()) {
  const Kind kind = KindOfCentral();
  const QString count = CountSql(kind, key);
  ado::Connection& c = web.Connection;
  qint64 keys = 0;
  if (!ReadCount(c, count, &keys)) {
    // A connection lost since its last use is opened again, once.
    if (!web.OpenDataBase(QString(), true, true)) return KeyState::Failed;
    if (!ReadCount(c, count, &keys)) {
      vb::MsgBox(c.LastError().Description, vb::vbCritical, QStringLiteral("错误信息"));
      return KeyState::Failed;
    }
  }
  if (keys > 0) return KeyState::InPlace;
  // Runs only once the key is known to be absent, and before the statement, since duplicate pairs
  // would make it fail.
  if (beforeAdding) beforeAdding();
  // Its failure is not the answer: another installation may have added the
  // key at the same moment, so look again.
  c.Execute(AddSql(kind, key));
  // From here on a catalogue that cannot be read also counts as Missing; Failed is kept for errors
  // before the attempt.
  if (ReadCount(c, count, &keys) && keys > 0) return KeyState::InPlace;
  return KeyState::Missing;
}

}  // namespace central
