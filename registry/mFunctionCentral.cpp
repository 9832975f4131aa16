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

// Takes the lowest free code of the unit and writes its row, in one
// transaction; 0 after showing the provider's error, or when every attempt
// lost its code to another installation.
qint64 AllocateCode(int year, const QString& id, const QString& sumu, const QString& gacha,
                    const QString& name) {
  VBDbOper& web = myDbWeb();
  if (!web.OpenDataBase(QString(), true)) return 0;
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
  if (UnitIsValid())
    stored = GetParameterDB_Web(kPasswordKey, StoredForm(mySettings().DefaultManagementPassword()));
  if (stored.isEmpty()) {
    Tell(unreachableMessage);
    return false;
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
  if (n <= 0) return NoNumber();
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
