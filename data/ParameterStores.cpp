#include "data/ParameterStores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include "data/CentralKeys.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBApi.h"
#include "foundation/VBFile.h"
#include "foundation/VBRegOper.h"
#include "foundation/VBString.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/win/Registry.h"

namespace {

QString Lit(const QString& v) { return VBDbOper::TextLiteral(v); }

// Reads the first row's value of `sql`; false when the statement failed.
bool ReadValue(VBDbOper& db, const QString& sql, bool* found, QString* value) {
  ado::Recordset rs;
  if (!db.Query(sql, rs, true)) return false;
  *found = rs.RecordCount() > 0 && !rs.Eof();
  if (*found) {
    const QVariant v = rs.Fields(0).Value();
    *value = vb::IsNull(v) ? QString() : v.toString();
  }
  return true;
}

// Delete + insert in one transaction of `db`; false (and nothing changed)
// when either fails.
bool Replace(VBDbOper& db, const QString& deleteSql, const QString& insertSql) {
  if (!db.OpenDataBase(QString(), true, false)) return false;
  // A caller that already holds a transaction keeps it: the two statements
  // then join it.
  const bool own = db.Connection.BeginTrans();
  const bool ok = db.Query(deleteSql, true) && db.Query(insertSql, true);
  if (!own) return ok;
  if (ok && db.Connection.CommitTrans()) return true;
  if (ok)  // the statements ran but the commit failed: say why
    vb::MsgBox(db.Connection.LastError().Description, vb::vbCritical, QStringLiteral("错误信息"));
  db.Connection.RollbackTrans();
  return false;
}

QString SystemDeleteSql(const QString& key) {
  return QStringLiteral("delete from 系统参数 where 参数名称=") + Lit(key);
}

QString SystemInsertSql(const QString& key, const QString& value) {
  return QStringLiteral("insert into 系统参数(参数名称,参数值) values(") + Lit(key) +
         QLatin1Char(',') + Lit(value) + QLatin1Char(')');
}


const QString kRegistryKey = QStringLiteral("software\\qovantrel\\Tarvokin\\系统参数");

QString FilePath(const QString& path) {
  return path.isEmpty() ? vb::App::Path() + QStringLiteral("/config.ini") : path;
}

QString Separator(const QString& midStr) { return midStr.isEmpty() ? QStringLiteral("=") : midStr; }

// Index of the line that answers `key`, -1 when none.
qsizetype FindLine(const QStringList& lines, const QString& key, const QString& sep) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].count(sep) != 1) continue;
    if (lines[i].left(lines[i].indexOf(sep)) == key) return i;
  }
  return -1;
}

}  // namespace

// ---- system and project store ----------------------------------------------

QString GetParameterDB2(VBDbOper& VBDbOper1, const QString& Key, const QString& dValue) {
  bool found = false;
  QString value;
  if (!ReadValue(VBDbOper1,
                 QStringLiteral("select 参数值 from 系统参数 where 参数名称=") + Lit(Key), &found,
                 &value))
    return QString();
  if (!found) {
    SetParameterDB2(VBDbOper1, Key, dValue);
    return dValue;
  }
  return value;
}

QString SetParameterDB2(VBDbOper& VBDbOper1, const QString& Key, const QString& Value, bool* ok) {
  const bool written = Replace(VBDbOper1, SystemDeleteSql(Key), SystemInsertSql(Key, Value));
  if (ok) *ok = written;
  return Value;
}

QString GetParameterDB(const QString& Key, const QString& dValue) {
  return GetParameterDB2(myDbSystem(), Key, dValue);
}

QString SetParameterDB(const QString& Key, const QString& Value, bool* ok) {
  return SetParameterDB2(myDbSystem(), Key, Value, ok);
}

// ---- central store ----------------------------------------------------------
//
// One row per unit and name, kept so by the unique key on (UnitID, Name):
// a write is one upsert, a missing row is created by an insert that loses
// quietly to another installation's, and a read that still finds several
// rows (a table from before the key) uses one of them and removes the rest.

namespace {

const QString kParameterTable = QStringLiteral("qovantrel.Forest_UnitParameter");
const central::UniqueKey kParameterKey{QStringLiteral("Forest_UnitParameter"),
                                       QStringLiteral("UnitID"), QStringLiteral("Name"), QString(),
                                       QString()};

// A value is stored as text, the empty one too (never as NULL).
QString NotNull(const QString& v) { return v.isNull() ? QStringLiteral("") : v; }

void TellCentralError(const ado::Connection& c) {
  vb::MsgBox(c.LastError().Description, vb::vbCritical, QStringLiteral("错误信息"));
}

// Leaves the one row (`id`, `value`) of unit `unit` and name `key`, in one
// transaction; False when it could not (nothing changed then).
bool KeepOneRow(ado::Connection& c, const QString& unit, const QString& key, const QString& id,
                const QString& value) {
  if (!c.BeginTrans()) return false;
  if (c.Execute(QStringLiteral("delete from ") + kParameterTable +
                    QStringLiteral(" where UnitID=? and Name=?"),
                {unit, key}) &&
      c.Execute(QStringLiteral("insert into ") + kParameterTable +
                    QStringLiteral(" (ID,Name,Value,UnitID) values(?,?,?,?)"),
                {id, key, value, unit}) &&
      c.CommitTrans())
    return true;
  c.RollbackTrans();
  return false;
}

// Reads the rows of unit `unit` and name `key`: `found` whether there is one,
// `value` the first value that is not empty (by ID), else the first's. With
// several rows, the rest are removed. False when the read failed (shown).
bool ReadRows(ado::Connection& c, const QString& unit, const QString& key, bool* found,
              QString* value) {
  ado::Recordset rs;
  if (!c.OpenRecordset(QStringLiteral("select ID,Value from ") + kParameterTable +
                           QStringLiteral(" where UnitID=? and Name=? order by ID"),
                       {unit, key}, &rs)) {
    TellCentralError(c);
    return false;
  }
  *found = !rs.Eof();
  if (!*found) return true;
  QString id;
  int rows = 0;
  value->clear();
  for (; !rs.Eof(); rs.MoveNext(), ++rows) {
    const QVariant v = rs.Fields(1).Value();
    const QString text = vb::IsNull(v) ? QString() : v.toString();
    if (rows == 0 || (value->isEmpty() && !text.isEmpty())) {
      id = rs.Fields(0).Value().toString();
      *value = text;
    }
  }
  if (rows > 1) KeepOneRow(c, unit, key, id.isEmpty() ? myVBApi().SoleID() : id, *value);
  return true;
}

// Before the key goes on: every name of a unit kept in one row.
void MendDoubledParameters() {
  ado::Connection& c = myDbWeb().Connection;
  ado::Recordset groups;
  if (!c.OpenRecordset(QStringLiteral("select UnitID,Name from ") + kParameterTable +
                           QStringLiteral(" group by UnitID,Name having count(*)>1"),
                       {}, &groups))
    return;
  for (; !groups.Eof(); groups.MoveNext()) {
    bool found = false;
    QString value;
    ReadRows(c, groups.Fields(0).Value().toString(), groups.Fields(1).Value().toString(), &found,
             &value);
  }
}

// Opens the central connection and sees to the key. False when the
// connection or the catalogue failed (shown). `keyed` tells whether the key
// is in place.
bool OpenCentralStore(bool* keyed) {
  VBDbOper& web = myDbWeb();
  if (!web.OpenDataBase(QString(), true, false)) return false;
  const central::KeyState state = central::EnsureUniqueKey(web, kParameterKey, &MendDoubledParameters);
  *keyed = state == central::KeyState::InPlace;
  return state != central::KeyState::Failed;
}

// Writes without the key would double rows again: refused, with the reason.
void RefuseUnkeyedWrite() {
  vb::MsgBox(QStringLiteral("中央数据库的参数表qovantrel.Forest_UnitParameter缺少(UnitID,Name)唯一键,"
                            "当前登录无权添加,无法保存参数！请管理员运行中央数据库脚本添加唯一键。"),
             vb::vbInformation, QStringLiteral("提示"));
}

QString UpsertSql() {
  if (central::KindOfCentral() == central::Kind::SqlServer)
    return QStringLiteral(
               "merge ") + kParameterTable +
           QStringLiteral(" with (holdlock) as t using (select ? as ID,? as Name,? as Value,? as UnitID) "
                          "as s on t.UnitID=s.UnitID and t.Name=s.Name "
                          "when matched then update set Value=s.Value "
                          "when not matched then insert (ID,Name,Value,UnitID) "
                          "values(s.ID,s.Name,s.Value,s.UnitID);");
  return QStringLiteral("insert into ") + kParameterTable +
         QStringLiteral(" (ID,Name,Value,UnitID) values(?,?,?,?) "
                        "on conflict (UnitID,Name) do update set Value=excluded.Value");
}

}  // namespace

bool ReadParameterDB_Web(const QString& Key, QString* Value, bool* Found) {
  bool keyed = false;
  if (!OpenCentralStore(&keyed)) return false;
  return ReadRows(myDbWeb().Connection, myUnitCode(), Key, Found, Value);
}

QString GetParameterDB_Web(const QString& Key, const QString& dValue) {
  bool keyed = false;
  if (!OpenCentralStore(&keyed)) return QString();
  ado::Connection& c = myDbWeb().Connection;
  bool found = false;
  QString value;
  if (!ReadRows(c, myUnitCode(), Key, &found, &value)) return QString();
  if (found) return value;
  if (!keyed) {
    RefuseUnkeyedWrite();
    return QString();
  }
  // Created with the default unless another installation was first; the
  // row that is there then is the value.
  if (!c.Execute(QStringLiteral("insert into ") + kParameterTable +
                     QStringLiteral(" (ID,Name,Value,UnitID) values(?,?,?,?)"),
                 {myVBApi().SoleID(), Key, NotNull(dValue), myUnitCode()}) &&
      c.LastError().Number != ado::DB_E_INTEGRITYVIOLATION) {
    TellCentralError(c);
    return QString();
  }
  if (!ReadRows(c, myUnitCode(), Key, &found, &value) || !found) return QString();
  return value;
}

QString SetParameterDB_Web(const QString& Key, const QString& Value, bool* ok) {
  if (ok) *ok = false;
  bool keyed = false;
  if (!OpenCentralStore(&keyed)) return QString();
  if (!keyed) {
    RefuseUnkeyedWrite();
    return QString();
  }
  ado::Connection& c = myDbWeb().Connection;
  if (!c.Execute(UpsertSql(), {myVBApi().SoleID(), Key, NotNull(Value), myUnitCode()})) {
    TellCentralError(c);
    return QString();
  }
  if (ok) *ok = true;
  return Value;
}

// ---- registry and file store ------------------------------------------------

QString GetParameter(const QString& Key, const QString& dValue) {
  const QString value = myVBRegOper().GetKeyValue(win::HKEY_LOCAL_MACHINE, kRegistryKey, Key);
  if (value.isEmpty()) {
    SetParameter(Key, dValue);
    return dValue;
  }
  return value;
}

QString SetParameter(const QString& Key, const QString& Value, bool* ok) {
  // The text with its terminating zero, however long.
  const bool written = myVBRegOper().UpdateKey(win::HKEY_LOCAL_MACHINE, kRegistryKey, Key,
                                               win::REG_SZ, Value, 0x7fffffff);
  if (ok) *ok = written;
  return Value;
}

QString GetParameterFile(const QString& Key, const QString& dValue, const QString& Path,
                         const QString& MidStr) {
  const QString path = FilePath(Path), sep = Separator(MidStr);
  const QStringList lines = myVBFile().InputText(path);
  const qsizetype i = lines.isEmpty() ? -1 : FindLine(lines, Key, sep);
  if (i < 0) {
    SetParameterFile(Key, dValue, path, sep);
    return dValue;
  }
  return lines[i].mid(lines[i].indexOf(sep) + sep.size());
}

QString SetParameterFile(const QString& Key, const QString& Value, const QString& Path,
                         const QString& MidStr, bool* ok) {
  const QString path = FilePath(Path), sep = Separator(MidStr);
  QStringList lines = myVBFile().InputText(path);
  const QString line = Key + sep + Value;
  const qsizetype i = FindLine(lines, Key, sep);
  if (i < 0)
    lines << line;
  else
    lines[i] = line;
  const bool written = myVBFile().OutputText(path, lines);
  if (ok) *ok = written;
  return Value;
}

// ---- versions ---------------------------------------------------------------

int CompareVersion(const QString& Version1, const QString& Version2) {
  const QString point = QStringLiteral(".");
  if (myVBString().findStrCount(Version1, point) != 2 ||
      myVBString().findStrCount(Version2, point) != 2)
    return 0;
  double a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    const QString p = myVBString().SelectStr(Version1, k + 1, point);
    const QString q = myVBString().SelectStr(Version2, k + 1, point);
    if (!vb::IsNumeric(p) || !vb::IsNumeric(q)) return 0;
    a[k] = vb::Int(vb::CDbl(p));
    b[k] = vb::Int(vb::CDbl(q));
  }
  for (int k = 0; k < 3; ++k) {
    if (a[k] > b[k]) return 1;
    if (a[k] < b[k]) return 3;
  }
  return 2;
}

QString GetSystemVersion() {
  // The program's own version is the least the system can be.
  const QString current = vb::App::Version();
  const QString stored = GetParameterDB(QStringLiteral("系统版本"), current);
  const int c = CompareVersion(stored, current);
  if (c == 1 || c == 2) return stored;
  SetParameterDB(QStringLiteral("系统版本"), current);
  return current;
}

bool OpenSystemDataBase(bool Prompt) {
  return myDbSystem().OpenDataBaseAccess(vb::App::Path() + QStringLiteral("/Model/Database.mdb"),
                                         mySettings().DatabasePassword(), Prompt);
}

// ---- central link -------------------------------------------------------------

void SetWebDBLink() {
  const Settings& s = mySettings();
  const QString address = s.CentralServer();
  myDbWeb().myConnectionString = QStringLiteral("Provider=SQLOLEDB.1;Password=") +
                                 s.CentralPassword() +
                                 QStringLiteral(";Persist Security Info=True;User ID=") +
                                 s.CentralUser() + QStringLiteral(";Data Source=") + address;
  ado::ServerTarget target;
  if (address.trimmed().isEmpty()) {
    // No server: the embedded central database of this installation.
    const QString file = vb::App::Path() + QStringLiteral("/Central.db");
    if (!QFileInfo::exists(file))
      vb::App::CopyPrivate(vb::App::Path() + QStringLiteral("/Model/Central.db"), file);
    QFile(file).setPermissions(QFile(file).permissions() | QFileDevice::WriteOwner);
    target.sqliteFile = file;
    target.schema = QStringLiteral("qovantrel");
  } else {
    target.odbcDriver = s.CentralOdbcDriver();
    target.port = s.CentralPort();
    target.database = s.CentralDatabase();
    // A port that is no port is refused rather than read as the default.
    if (target.port < 0)
      target.refusal = QStringLiteral("中央数据库设置有误:Settings.ini [Central] Port=") +
                       s.Value(QStringLiteral("Central/Port")).left(40) +
                       QStringLiteral(" 不是有效的端口,应为1–65535(0或空:驱动程序的默认端口)。");
  }
  ado::RegisterServer(address, target);
}
