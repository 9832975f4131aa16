#include "registry/mFunctionCentral.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <cmath>

#include "data/CentralKeys.h"
#include "data/ParameterStores.h"
#include "data/Roles.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "foundation/VBString.h"
#include "platform/ado/JetFile.h"
#include "platform/vb/Interaction.h"
#include "platform/win/Secrets.h"

namespace mFunction {

namespace {

const QString kYearKey = QStringLiteral("发证年度");
const QString kPasswordKey = QStringLiteral("管理密码");
const QString kCard = QStringLiteral("qovantrel.Forest_Card");
// The form an older installation hashed the password in: marker, salt and
// an iterated SHA-256 (base64). Still read; replaced at the next match.
const QString kOldHashMarker = QStringLiteral("$sha256i$");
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
  return win::HashPassword(password);
}

// Whether `typed` is the password kept as `stored`: a current hash, the
// older iterated SHA-256, or a clear value of an older installation.
// *current tells whether it is kept as a current hash.
bool MatchesStored(const QString& stored, const QString& typed, bool* current) {
  *current = false;
  if (win::IsPasswordHash(stored)) return win::VerifyPassword(stored, typed, current);
  if (stored.startsWith(kOldHashMarker)) {
    const QStringList parts = stored.mid(kOldHashMarker.size()).split(QLatin1Char('$'));
    if (parts.size() != 2) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[0].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[1].toLatin1());
    return !salt.isEmpty() && !hash.isEmpty() && win::SameBytes(ado::jet::PasswordHash(salt, typed), hash);
  }
  return win::SameBytes(stored.toUtf8(), typed.toUtf8());
}

// The unit's stored password, never created here: False when it cannot be
// read; "" when the unit has none (no row, NULL or empty); `found` whether
// it has a row.
bool ReadStoredPassword(QString* stored, bool* found) {
  return ReadParameterDB_Web(kPasswordKey, stored, found);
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

const central::UniqueKey kCardKey{QStringLiteral("Forest_Card"), QStringLiteral("UnitID"),
                                  QStringLiteral("Code"), QStringLiteral("Code is not null"),
                                  QStringLiteral("([Code] IS NOT NULL)")};

const QString kDuplicateCodesSql = QStringLiteral(
    "select count(*) from (select UnitID, Code from qovantrel.Forest_Card "
    "where Code is not null group by UnitID, Code having count(*)>1) d");

enum class KeyState { InPlace, Refused, Failed };

// Whether the key is in place on the open central connection, added when it
// is missing and the login may. Refused: the refusal, naming what cannot be
// done (`stopped`, e.g. "无法审批"), was shown. Failed: the catalogue could
// not be read (the provider's error was shown).
KeyState EnsureCardKey(VBDbOper& web, const QString& stopped = QStringLiteral("无法审批")) {
  switch (central::EnsureUniqueKey(web, kCardKey)) {
    case central::KeyState::InPlace: return KeyState::InPlace;
    case central::KeyState::Failed: return KeyState::Failed;
    case central::KeyState::Missing: break;
  }
  ado::Connection& c = web.Connection;
  qint64 duplicates = 0;
  central::ReadCount(c, kDuplicateCodesSql, &duplicates);
  Tell(duplicates > 0
           ? QStringLiteral("中央数据库的林权证号表qovantrel.Forest_Card缺少(UnitID,Code)唯一键,"
                            "且其中已有重复的林权证号,无法添加唯一键,") +
                 stopped +
                 QStringLiteral("！请管理员先处理重复的林权证号,再运行中央数据库脚本。")
           : QStringLiteral("中央数据库的林权证号表qovantrel.Forest_Card缺少(UnitID,Code)唯一键,"
                            "当前登录无权添加,") +
                 stopped + QStringLiteral("！请管理员运行中央数据库脚本添加唯一键。"));
  return KeyState::Refused;
}

// What AllocateCode answers besides a code: no number (the message is due),
// the refusal of a table without its key (shown), and a number that the
// project did not take (the record's error shown, the code given back).
constexpr qint64 kNoCode = 0, kRefused = -1, kNotRecorded = -2;

// Gives code `n` of certificate `id` back after the project failed to take
// it. When that fails too, the row stays, and the numbers no certificate
// carries list it.
void GiveBack(ado::Connection& c, qint64 n, const QString& id) {
  c.Execute(QStringLiteral("delete from ") + kCard +
                QStringLiteral(" where UnitID=? and Code=? and SystemID=?"),
            {myUnitCode(), n, id});
}

// Commits the central row of code `n`, inserted in the open transaction of
// `c`. With `record`, the number is first written into the project in a
// transaction of the project database that commits only after the central
// one: a local write that fails rolls the central row back, and a local
// commit that fails gives the code back.
qint64 CommitCode(ado::Connection& c, qint64 n, const QString& number, const QString& id,
                  const RecordNumber& record) {
  if (!record) {
    if (c.CommitTrans()) return n;
    const ado::Error e = c.LastError();
    c.RollbackTrans();
    ShowProviderError(e);
    return kNoCode;
  }
  VBDbOper& project = myDbProject();
  ado::Connection& local = project.Connection;
  if (!project.OpenDataBase(QString(), true, false) || !local.BeginTrans()) {
    const ado::Error e = local.LastError();
    c.RollbackTrans();
    ShowProviderError(e);
    return kNotRecorded;
  }
  if (!record(number)) {
    local.RollbackTrans();
    c.RollbackTrans();
    return kNotRecorded;
  }
  if (!c.CommitTrans()) {
    const ado::Error e = c.LastError();
    c.RollbackTrans();
    local.RollbackTrans();
    ShowProviderError(e);
    return kNoCode;
  }
  if (local.CommitTrans()) return n;
  const ado::Error e = local.LastError();
  local.RollbackTrans();
  ShowProviderError(e);
  GiveBack(c, n, id);
  return kNotRecorded;
}

// Takes the lowest free code of the unit and writes its row, in one
// transaction (with `record`, together with the project's write of the
// number); a code, or kNoCode after showing the provider's error or when
// every attempt lost its code to another installation, kRefused, or
// kNotRecorded.
qint64 AllocateCode(int year, const QString& id, const QString& sumu, const QString& gacha,
                    const QString& name, const RecordNumber& record) {
  VBDbOper& web = myDbWeb();
  if (!web.OpenDataBase(QString(), true)) return kNoCode;
  switch (EnsureCardKey(web)) {
    case KeyState::InPlace: break;
    case KeyState::Refused: return kRefused;
    case KeyState::Failed: return kNoCode;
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
        return kNoCode;
      }
      ShowProviderError(e);
      return kNoCode;
    }
    ado::Recordset codes;
    if (!c.OpenRecordset(QStringLiteral("select Code from ") + kCard + QStringLiteral(" where UnitID=?"),
                         {myUnitCode()}, &codes)) {
      const ado::Error e = c.LastError();
      c.RollbackTrans();
      ShowProviderError(e);
      return kNoCode;
    }
    const qint64 n = LowestFreeCode(codes);
    if (c.Execute(kInsertCard, {myUnitCode(), n, year, id, sumu, gacha, name}))
      return CommitCode(c, n, QString::number(year) + QLatin1Char('_') + QString::number(n), id,
                        record);
    const ado::Error e = c.LastError();
    c.RollbackTrans();
    // Another installation took the code between the read and the insert.
    if (e.Number == ado::DB_E_INTEGRITYVIOLATION) continue;
    ShowProviderError(e);
    return kNoCode;
  }
  return kNoCode;
}

// ---- the upload -------------------------------------------------------------

QString Where(const QString& township, const QString& village, const QString& household,
              const QString& id, const QString& number) {
  return QStringLiteral("[苏木镇=") + township + QStringLiteral(",嘎查村=") + village +
         QStringLiteral(",单位或个人=") + household + QStringLiteral(",ID=") + id +
         QStringLiteral(",林权证字号=") + number + QLatin1Char(']');
}

// Checks `typed` against the unit's password; a unit without one takes
// `initial` (when it is not blank) as its password first.
PasswordCheck CheckAgainst(const QString& typed, const QString& initial) {
  QString stored;
  bool found = false;
  if (!UnitIsValid() || !ReadStoredPassword(&stored, &found)) return PasswordCheck::Unreachable;
  if (stored.isEmpty()) {
    // No password yet (or the empty one an older installation wrote): the
    // initial one becomes the unit's; none is built in.
    if (initial.trimmed().isEmpty()) return PasswordCheck::NotSet;
    // A missing row is created unless another installation creates it at
    // the same moment: the row there is then the password.
    bool ok = true;
    stored = found ? SetParameterDB_Web(kPasswordKey, StoredForm(initial), &ok)
                   : GetParameterDB_Web(kPasswordKey, StoredForm(initial));
    if (!ok || stored.isEmpty()) return PasswordCheck::Unreachable;
  }
  bool current = false;
  if (!MatchesStored(stored, typed, &current)) return PasswordCheck::Wrong;
  // A clear value or an older hash: accepted, then kept as a current hash.
  if (!current) SetManagementPassword(typed);
  return PasswordCheck::Accepted;
}

// A masked entry; false when it was cancelled.
bool AskMasked(const QString& prompt, QString* typed) {
  bool cancelled = false;
  *typed = vb::CurrentResponder().PasswordBox(prompt, QStringLiteral("输入"), &cancelled);
  return !cancelled;
}

// A unit without a password on an installation without an initial one: the
// head sets the unit's first password here, typed twice; it is then the
// password of this run. Anyone else is told to let the head set it.
PasswordCheck SetFirstPassword() {
  if (!Roles::IsHead()) {
    Tell(QStringLiteral("本单位尚未设置管理密码,请负责人先设置管理密码！"));
    return PasswordCheck::NotSet;
  }
  QString first, second;
  if (!AskMasked(QStringLiteral("本单位尚未设置管理密码,请设置管理密码:"), &first))
    return PasswordCheck::NotSet;
  if (first.isEmpty()) {
    Tell(QStringLiteral("管理密码不能为空,未设置管理密码！"));
    return PasswordCheck::NotSet;
  }
  if (!AskMasked(QStringLiteral("请再次输入管理密码:"), &second)) return PasswordCheck::NotSet;
  if (second != first) {
    Tell(QStringLiteral("两次输入的管理密码不一致,未设置管理密码！"));
    return PasswordCheck::NotSet;
  }
  return CheckAgainst(first, first);
}

}  // namespace

bool SetManagementPassword(const QString& password) {
  if (password.isEmpty() || !UnitIsValid()) return false;
  bool ok = false;
  SetParameterDB_Web(kPasswordKey, StoredForm(password), &ok);
  return ok;
}

PasswordCheck CheckManagementPassword(const QString& typed) {
  return CheckAgainst(typed, mySettings().DefaultManagementPassword());
}

bool AskManagementPassword(const QString& unreachableMessage) {
  QString stored;
  bool found = false;
  if (!UnitIsValid() || !ReadStoredPassword(&stored, &found)) {
    Tell(unreachableMessage);
    return false;
  }
  const bool first =
      stored.isEmpty() && mySettings().DefaultManagementPassword().trimmed().isEmpty();
  const PasswordCheck check =
      first ? SetFirstPassword()
            : CheckManagementPassword(
                  vb::PasswordBox(QStringLiteral("请输入管理密码:"), QStringLiteral("输入")));
  switch (check) {
    case PasswordCheck::Accepted: return true;
    case PasswordCheck::Wrong: Tell(QStringLiteral("管理密码错误！")); return false;
    case PasswordCheck::NotSet: return false;  // said where it was found
    case PasswordCheck::Unreachable: Tell(unreachableMessage); return false;
  }
  return false;
}

QString FetchCentralCertificateNumber(const QString& certificateID, const RecordNumber& record) {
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

  const qint64 n = AllocateCode(year.toInt(), certificateID, sumu, gacha, name, record);
  if (n == kNoCode) return NoNumber();
  if (n < 0) return QString();
  return year + QLatin1Char('_') + QString::number(n);
}

void UploadCertificatesToCentral() {
  if (vb::MsgBox(QStringLiteral("确定要上传林权证记录吗？"), vb::vbYesNo | vb::vbChangesStored,
                 QStringLiteral("选择")) != vb::vbYes)
    return;
  if (!AskManagementPassword(QStringLiteral("网络连接失败,无法上传数据！"))) return;
  // Without the key an upload and an approval elsewhere could give one code
  // to two certificates.
  if (!myDbWeb().OpenDataBase(QString(), true) ||
      EnsureCardKey(myDbWeb(), QStringLiteral("无法上传数据")) != KeyState::InPlace)
    return;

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

bool UnrecordedCertificateNumbers(QList<CentralNumber>* numbers) {
  numbers->clear();
  if (!UnitIsValid()) return false;
  ado::Recordset local;
  if (!myDbProject().Query(QStringLiteral("select 编号,林权证字号 from 林权证"), local, true))
    return false;
  QHash<QString, QString> carried;
  for (; !local.Eof(); local.MoveNext())
    carried.insert(Field(local, QStringLiteral("编号")), Field(local, QStringLiteral("林权证字号")).trimmed());
  ado::Recordset rows;
  if (!myDbWeb().Query(QStringLiteral("select Code,Year,SystemID,SuMu,GaCha,Name from ") + kCard +
                           QStringLiteral(" where UnitID=?"),
                       {myUnitCode()}, rows, true))
    return false;
  for (; !rows.Eof(); rows.MoveNext()) {
    CentralNumber row;
    row.code = Field(rows, QStringLiteral("Code")).toLongLong();
    row.year = Field(rows, QStringLiteral("Year"));
    row.systemID = Field(rows, QStringLiteral("SystemID"));
    const auto it = carried.constFind(row.systemID);
    // Another installation's certificate, or the number its certificate has.
    if (it == carried.constEnd() || *it == row.year + QLatin1Char('_') + QString::number(row.code))
      continue;
    row.sumu = Field(rows, QStringLiteral("SuMu"));
    row.gacha = Field(rows, QStringLiteral("GaCha"));
    row.name = Field(rows, QStringLiteral("Name"));
    numbers->append(row);
  }
  std::sort(numbers->begin(), numbers->end(),
            [](const CentralNumber& a, const CentralNumber& b) { return a.code < b.code; });
  return true;
}

bool FreeableCertificateNumbers(QList<CentralNumber>* numbers) {
  QList<CentralNumber> unrecorded;
  numbers->clear();
  if (!UnrecordedCertificateNumbers(&unrecorded)) return false;
  ado::Recordset printed;
  if (!myDbProject().Query(QStringLiteral("select distinct 林权证编号 from 林权证本 where 状态='已打印'"),
                           printed, true))
    return false;
  QSet<QString> withPages;
  for (; !printed.Eof(); printed.MoveNext()) withPages.insert(Field(printed, QStringLiteral("林权证编号")));
  for (const CentralNumber& n : unrecorded)
    if (!withPages.contains(n.systemID)) numbers->append(n);
  return true;
}

bool DeleteCentralNumber(qint64 code, int year) {
  if (!UnitIsValid()) return false;
  return myDbWeb().Query(QStringLiteral("delete from ") + kCard +
                             QStringLiteral(" where UnitID=? and Code=? and Year=?"),
                         {myUnitCode(), code, year}, true);
}

}  // namespace mFunction
