#include "registry/mFunctionCentral.h"

#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <cmath>

#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "foundation/VBString.h"
#include "platform/ado/JetFile.h"
#include "platform/vb/Interaction.h"

namespace mFunction {

namespace {

const QString kYearKey = QStringLiteral("发证年度");
const QString kPasswordKey = QStringLiteral("管理密码");
const QString kCard = QStringLiteral("qovantrel.Forest_Card");
// The stored form of a hashed password: marker, salt and hash (base64).
const QString kHashMarker = QStringLiteral("$sha256i$");
const QString kNoDefaultPassword =
    QStringLiteral("默认管理密码为空,无法设置管理密码！请先在Settings.ini [Management] "
                   "DefaultPassword中设置默认管理密码。");
// Allocations that lose the race for a code to another installation start
// again at most this often.
constexpr int kAttempts = 40;
const QString kInsertCard = QStringLiteral("insert into ") + kCard +
                            QStringLiteral(" (UnitID,Code,Year,SystemID,SuMu,GaCha,Name) "
                                           "values(?,?,?,?,?,?,?)");

bool AllDigits(const QString& s, qsizetype minSize, qsizetype maxSize) {
  if (s.size() < minSize || s.size() > maxSize) return false;
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The unit code of every central row: the county code, six digits.
bool UnitIsValid() { return AllDigits(myUnitCode(), 6, 6); }

// An issue year: four digits (it is written into the integer column Year).
bool IsYear(const QString& s) { return AllDigits(s, 4, 4); }

QString Field(const ado::Recordset& rs, const QString& name) {
  return myVBNormal().FieldValue(rs.Fields(name));
}

void Tell(const QString& text) {
  vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示"));
}

void ShowProviderError(const ado::Error& e) {
  vb::MsgBox(e.Description, vb::vbCritical, QStringLiteral("错误信息"));
}

QString NoNumber() {
  Tell(QStringLiteral("网络连接失败,无法新获取林权证号！"));
  return QString();
}

// ---- the management password ------------------------------------------------

QString StoredForm(const QString& password) {
  if (password.isEmpty()) return QString();
  const QByteArray salt = ado::jet::NewPasswordSalt();
  return kHashMarker + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
         QString::fromLatin1(ado::jet::PasswordHash(salt, password).toBase64());
}

// Whether `stored` is a hashed form; fills the salt and the hash.
bool SplitStored(const QString& stored, QByteArray* salt, QByteArray* hash) {
  if (!stored.startsWith(kHashMarker)) return false;
  const QStringList parts = stored.mid(kHashMarker.size()).split(QLatin1Char('$'));
  if (parts.size() != 2) return false;
  *salt = QByteArray::fromBase64(parts[0].toLatin1());
  *hash = QByteArray::fromBase64(parts[1].toLatin1());
  return !salt->isEmpty() && !hash->isEmpty();
}

// The unit's stored password, never created here: False when it cannot be
// read; "" when the unit has none (no row, NULL or empty).
bool ReadStoredPassword(QString* stored) {
  ado::Recordset rs;
  if (!myDbWeb().Query(QStringLiteral("select Value from qovantrel.Forest_UnitParameter "
                                      "where UnitID=? and Name=?"),
                       {myUnitCode(), kPasswordKey}, rs, true))
    return false;
  stored->clear();
  // Of several rows, one with a value counts.
  for (; !rs.Eof() && stored->isEmpty(); rs.MoveNext()) *stored = Field(rs, QStringLiteral("Value"));
  return true;
}

// ---- certificate numbers ------------------------------------------------------

// The lowest code >= 1 that no row uses; a NULL or non-numeric code is 0.
qint64 LowestFreeCode(ado::Recordset& codes) {
  QSet<qint64> used;
  for (; !codes.Eof(); codes.MoveNext()) {
    bool ok = false;
    const double d = myVBNormal().FieldValue(codes.Fields(0)).toDouble(&ok);
    if (ok && d >= 1 && d < 1e15 && std::floor(d) == d) used.insert(qint64(d));
  }
  qint64 n = 1;
  while (used.contains(n)) ++n;
  return n;
}

// ---- the unique key of the numbers ---------------------------------------------
//
// Numbers are handed out safely only while Forest_Card holds a unique key on
// (UnitID, Code): without it two installations approving at the same moment
// insert the same code. The key is looked for before every allocation and
// added where the login may; otherwise approval is refused.

enum class CentralKind { Embedded, PostgreSql, SqlServer };

CentralKind KindOfCentral() {
  const Settings& s = mySettings();
  if (s.CentralServer().trimmed().isEmpty()) return CentralKind::Embedded;
  const QString driver = s.CentralOdbcDriver().toLower();
  if (driver.contains(QLatin1String("postgres")) || driver.contains(QLatin1String("psql")))
    return CentralKind::PostgreSql;
  return CentralKind::SqlServer;
}

// How many unique keys of Forest_Card cover exactly UnitID and Code.
QString KeyCountSql(CentralKind kind) {
  switch (kind) {
    case CentralKind::Embedded:
      return QStringLiteral(
          "select count(*) from pragma_index_list('Forest_Card','qovantrel') l "
          "where l.\"unique\"=1 and l.partial=0 "
          "and (select count(*) from pragma_index_info(l.name,'qovantrel'))=2 "
          "and (select count(*) from pragma_index_info(l.name,'qovantrel') i "
          "where lower(i.name) in ('unitid','code'))=2");
    case CentralKind::PostgreSql:
      return QStringLiteral(
          "select count(*) from pg_index x join pg_class t on t.oid=x.indrelid "
          "join pg_namespace n on n.oid=t.relnamespace "
          "where n.nspname='qovantrel' and t.relname='forest_card' and x.indisunique "
          "and x.indpred is null and x.indexprs is null and x.indnatts=2 "
          "and (select count(*) from pg_attribute a where a.attrelid=t.oid "
          "and a.attnum=any(x.indkey) and lower(a.attname) in ('unitid','code'))=2");
    case CentralKind::SqlServer:
      return QStringLiteral(
          "select count(*) from sys.indexes i "
          "where i.object_id=object_id(N'qovantrel.Forest_Card') and i.is_unique=1 "
          "and (i.has_filter=0 or i.filter_definition=N'([Code] IS NOT NULL)') "
          "and (select count(*) from sys.index_columns ic where ic.object_id=i.object_id "
          "and ic.index_id=i.index_id and ic.is_included_column=0)=2 "
          "and (select count(*) from sys.index_columns ic join sys.columns c "
          "on c.object_id=ic.object_id and c.column_id=ic.column_id "
          "where ic.object_id=i.object_id and ic.index_id=i.index_id "
          "and ic.is_included_column=0 and c.name in (N'UnitID',N'Code'))=2");
  }
  return QString();
}

// The key as the unit's scripts make it. SQL Server's is filtered so that
// rows without a number do not collide (PostgreSQL and SQLite let NULLs be).
QString AddKeySql(CentralKind kind) {
  switch (kind) {
    case CentralKind::Embedded:
      return QStringLiteral(
          "create unique index qovantrel.Forest_Card_UnitID_Code on Forest_Card (UnitID, Code)");
    case CentralKind::PostgreSql:
      return QStringLiteral("alter table qovantrel.Forest_Card "
                            "add constraint Forest_Card_UnitID_Code_key unique (UnitID, Code)");
    case CentralKind::SqlServer:
      return QStringLiteral("create unique index UQ_Forest_Card_UnitID_Code "
                            "on qovantrel.Forest_Card (UnitID, Code) where Code is not null");
  }
  return QString();
}

const QString kDuplicateCodesSql = QStringLiteral(
    "select count(*) from (select UnitID, Code from qovantrel.Forest_Card "
    "where Code is not null group by UnitID, Code having count(*)>1) d");

// The first value of the one row of `sql` as a whole number; False when the
// statement failed.
bool ReadCount(ado::Connection& c, const QString& sql, qint64* n) {
  ado::Recordset rs;
  if (!c.OpenRecordset(sql, {}, &rs) || rs.Eof()) return false;
  *n = myVBNormal().FieldValue(rs.Fields(0)).toLongLong();
  return true;
}

enum class KeyState { InPlace, Refused, Failed };

// Whether the key is in place on the open central connection, added when it
// is missing and the login may. Refused: the refusal was shown. Failed: the
// catalogue could not be read (the provider's error was shown).
KeyState EnsureCardKey(VBDbOper& web) {
  const CentralKind kind = KindOfCentral();
  ado::Connection& c = web.Connection;
  qint64 keys = 0;
  if (!ReadCount(c, KeyCountSql(kind), &keys)) {
    // A connection lost since its last use is opened again, once.
    if (!web.OpenDataBase(QString(), true, true)) return KeyState::Failed;
    if (!ReadCount(c, KeyCountSql(kind), &keys)) {
      ShowProviderError(c.LastError());
      return KeyState::Failed;
    }
  }
  if (keys > 0) return KeyState::InPlace;
  // Its failure is not the answer: another installation may have added the
  // key at the same moment, so look again.
  c.Execute(AddKeySql(kind));
  if (ReadCount(c, KeyCountSql(kind), &keys) && keys > 0) return KeyState::InPlace;
  qint64 duplicates = 0;
  ReadCount(c, kDuplicateCodesSql, &duplicates);
  Tell(duplicates > 0
           ? QStringLiteral("中央数据库的林权证号表qovantrel.Forest_Card缺少(UnitID,Code)唯一键,"
                            "且其中已有重复的林权证号,无法添加唯一键,无法审批！请管理员先处理"
                            "重复的林权证号,再运行中央数据库脚本。")
           : QStringLiteral("中央数据库的林权证号表qovantrel.Forest_Card缺少(UnitID,Code)唯一键,"
                            "当前登录无权添加,无法审批！请管理员运行中央数据库脚本添加唯一键。"));
  return KeyState::Refused;
}

// Takes the lowest free code of the unit and writes its row, in one
// transaction; 0 after showing the provider's error, or when every attempt
// lost its code to another installation; -1 after the refusal of a table
// without its unique key.
qint64 AllocateCode(int year, const QString& id, const QString& sumu, const QString& gacha,
                    const QString& name) {
  VBDbOper& web = myDbWeb();
  if (!web.OpenDataBase(QString(), true)) return 0;
  switch (EnsureCardKey(web)) {
    case KeyState::InPlace: break;
    case KeyState::Refused: return -1;
    case KeyState::Failed: return 0;
  }
  ado::Connection& c = web.Connection;
  bool reconnected = false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0)  // let the installation that won the code finish
      QThread::msleep(5 + QRandomGenerator::global()->bounded(30));
    if (!c.BeginTrans()) {
      const ado::Error e = c.LastError();
      // A connection lost since its last use is opened again, once.
      if (e.Number == ado::E_FAIL && !reconnected) {
        reconnected = true;
        if (web.OpenDataBase(QString(), true, true)) {
          --attempt;
          continue;
        }
        return 0;
      }
      ShowProviderError(e);
      return 0;
    }
    ado::Recordset codes;
    if (!c.OpenRecordset(QStringLiteral("select Code from ") + kCard + QStringLiteral(" where UnitID=?"),
                         {myUnitCode()}, &codes)) {
      const ado::Error e = c.LastError();
      c.RollbackTrans();
      ShowProviderError(e);
      return 0;
    }
    const qint64 n = LowestFreeCode(codes);
    if (c.Execute(kInsertCard, {myUnitCode(), n, year, id, sumu, gacha, name}) && c.CommitTrans())
      return n;
    const ado::Error e = c.LastError();
    c.RollbackTrans();
    // Another installation took the code between the read and the insert.
    if (e.Number == ado::DB_E_INTEGRITYVIOLATION) continue;
    ShowProviderError(e);
    return 0;
  }
  return 0;
}

// ---- the upload -------------------------------------------------------------

QString Where(const QString& township, const QString& village, const QString& household,
              const QString& id, const QString& number) {
  return QStringLiteral("[苏木镇=") + township + QStringLiteral(",嘎查村=") + village +
         QStringLiteral(",单位或个人=") + household + QStringLiteral(",ID=") + id +
         QStringLiteral(",林权证字号=") + number + QLatin1Char(']');
}

}  // namespace

bool SetManagementPassword(const QString& password) {
  if (password.isEmpty() || !UnitIsValid()) return false;
  bool ok = false;
  SetParameterDB_Web(kPasswordKey, StoredForm(password), &ok);
  return ok;
}

bool AskManagementPassword(const QString& unreachableMessage) {
  QString stored;
  if (!UnitIsValid() || !ReadStoredPassword(&stored)) {
    Tell(unreachableMessage);
    return false;
  }
  if (stored.isEmpty()) {
    // No password yet (or the empty one an older installation wrote): the
    // installation's default becomes the unit's; an empty one never does.
    const QString initial = mySettings().DefaultManagementPassword();
    if (initial.trimmed().isEmpty()) {
      Tell(kNoDefaultPassword);
      return false;
    }
    bool ok = false;
    stored = SetParameterDB_Web(kPasswordKey, StoredForm(initial), &ok);
    if (!ok || stored.isEmpty()) {
      Tell(unreachableMessage);
      return false;
    }
  }
  const QString typed = vb::PasswordBox(QStringLiteral("请输入管理密码:"), QStringLiteral("输入"));
  QByteArray salt, hash;
  bool same = false;
  if (SplitStored(stored, &salt, &hash)) {
    same = ado::jet::SamePasswordHash(ado::jet::PasswordHash(salt, typed), hash);
  } else {
    // A clear password of an older installation: accepted, then hashed.
    same = ado::jet::SamePasswordHash(stored.toUtf8(), typed.toUtf8());
    if (same) SetManagementPassword(typed);
  }
  if (!same) {
    Tell(QStringLiteral("管理密码错误！"));
    return false;
  }
  return true;
}

QString FetchCentralCertificateNumber(const QString& certificateID) {
  if (!UnitIsValid()) return NoNumber();
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 林户苏木镇,林户嘎查村,单位或个人 from 视图_林权证 "
                                          "where 编号=? and Left(林户苏木镇编号,6)=?"),
                           {certificateID, myUnitCode()}, rs, true) ||
      rs.RecordCount() == 0 || rs.Eof())
    return NoNumber();
  const QString sumu = Field(rs, QStringLiteral("林户苏木镇"));
  const QString gacha = Field(rs, QStringLiteral("林户嘎查村"));
  const QString name = Field(rs, QStringLiteral("单位或个人"));

  const QString year =
      GetParameterDB_Web(kYearKey, QString::number(QDate::currentDate().year()));
  if (!IsYear(year)) return NoNumber();

  const qint64 n = AllocateCode(year.toInt(), certificateID, sumu, gacha, name);
  if (n < 0) return QString();
  if (n == 0) return NoNumber();
  return year + QLatin1Char('_') + QString::number(n);
}

void UploadCertificatesToCentral() {
  if (vb::MsgBox(QStringLiteral("确定要上传林权证记录吗？"), vb::vbYesNo,
                 QStringLiteral("选择")) != vb::vbYes)
    return;
  if (!AskManagementPassword(QStringLiteral("网络连接失败,无法上传数据！"))) return;

  ado::Recordset rows;
  if (!myDbProject().Query(
          QStringLiteral("select distinct 编号,林权证字号,林户苏木镇,林户嘎查村,单位或个人 from "
                         "视图_林权证 where (状态='待打印' or 状态='正常') and "
                         "Left(林户苏木镇编号,6)=?"),
          {myUnitCode()}, rows, true))
    return;

  VBDbOper& web = myDbWeb();
  VBLog log;
  VBProgressBar bar;
  bar.SetProgressBar(0, false, int(rows.RecordCount()), QStringLiteral("进度条"), nullptr);
  int uploaded = 0;
  const QString sep = QStringLiteral("_");
  for (; !rows.Eof(); rows.MoveNext()) {
    bar.AddProgressBar(true);
    const QString id = Field(rows, QStringLiteral("编号"));
    const QString number = Field(rows, QStringLiteral("林权证字号"));
    const QString township = Field(rows, QStringLiteral("林户苏木镇"));
    const QString village = Field(rows, QStringLiteral("林户嘎查村"));
    const QString household = Field(rows, QStringLiteral("单位或个人"));
    const QString year = myVBString().SelectStr(number, 1, sep);
    const QString codeText = myVBString().SelectStr(number, 2, sep);
    // A code is a whole number that fits the integer column Code.
    if (!IsYear(year) || !AllDigits(codeText, 1, 9)) {
      log.AddLog(QStringLiteral("林权证字号不规范:建议重新审批该林权证") +
                 Where(township, village, household, id, number));
      continue;
    }
    const qint64 codeNumber = codeText.toLongLong();
    const QString code = QString::number(codeNumber);

    ado::Recordset server;
    if (!web.Query(QStringLiteral("select Code,SystemID,Year,SuMu,GaCha,Name from ") + kCard +
                       QStringLiteral(" where UnitID=? and (Code=? or SystemID=?)"),
                   {myUnitCode(), codeNumber, id}, server, true)) {
      log.AddLog(QStringLiteral("网络连接失败:建议检查网络后重试！"));
      break;
    }
    if (server.RecordCount() == 0 || server.Eof()) {
      if (!web.Query(kInsertCard,
                     {myUnitCode(), codeNumber, year.toInt(), id, township, village, household},
                     true)) {
        log.AddLog(QStringLiteral("网络连接失败,建议检查网络后重试！"));
        break;
      }
      ++uploaded;
      continue;
    }

    // Only the first row returned is judged.
    const QString serverCode = Field(server, QStringLiteral("Code"));
    const QString serverID = Field(server, QStringLiteral("SystemID"));
    const bool sameCode = serverCode == code, sameID = serverID == id;
    if (sameCode && sameID) {
      const bool changed = Field(server, QStringLiteral("Year")) != year ||
                           Field(server, QStringLiteral("SuMu")) != township ||
                           Field(server, QStringLiteral("GaCha")) != village ||
                           Field(server, QStringLiteral("Name")) != household;
      if (changed &&
          !web.Query(QStringLiteral("update ") + kCard +
                         QStringLiteral(" set Year=?,SystemID=?,SuMu=?,GaCha=?,Name=? "
                                        "where UnitID=? and Code=?"),
                     {year.toInt(), id, township, village, household, myUnitCode(), codeNumber},
                     true)) {
        log.AddLog(QStringLiteral("网络连接失败,建议检查网络后重试！"));
        break;
      }
      ++uploaded;
    } else if (sameID) {
      log.AddLog(QStringLiteral("该林权证已使用字号=") + serverCode +
                 QStringLiteral(":建议检查服务器上之前的记录") +
                 Where(township, village, household, id, year + sep + code));
    } else if (sameCode) {
      log.AddLog(QStringLiteral("该字号已被其它林权证使用,信息为苏木镇=") +
                 Field(server, QStringLiteral("SuMu")) + QStringLiteral(",嘎查村=") +
                 Field(server, QStringLiteral("GaCha")) + QStringLiteral(",单位或个人=") +
                 Field(server, QStringLiteral("Name")) + QStringLiteral(",ID=") + serverID +
                 QStringLiteral(",林权证字号=") + Field(server, QStringLiteral("Year")) + sep +
                 code + QStringLiteral("):建议重新审批该林权证") +
                 Where(township, village, household, id, number));
    }
  }
  bar.CloseProgressBar();
  log.AddLog(QStringLiteral("共上传") + QString::number(uploaded) + QStringLiteral("个林权证！"));
  log.OpenLog();
}

}  // namespace mFunction
