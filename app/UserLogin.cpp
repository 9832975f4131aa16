#include "app/UserLogin.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>

#include "app/frmFirstRun.h"
#include "app/frmLogin.h"
#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/ado/JetFile.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"

namespace UserLogin {

namespace {

const QString kCountyName = QStringLiteral("旗县名称");
const QString kCountyCode = QStringLiteral("旗县编号");

QString Lit(const QString& v) { return VBDbOper::TextLiteral(v); }

// The salt and hash columns of a password: both base64.
struct Stored {
  QString hash, salt;
};

Stored HashOf(const QString& password) {
  const QByteArray salt = ado::jet::NewPasswordSalt();
  return {QString::fromLatin1(ado::jet::PasswordHash(salt, password).toBase64()),
          QString::fromLatin1(salt.toBase64())};
}

bool Matches(const QString& stored, const QString& salt, const QString& password) {
  if (salt.isEmpty())  // a clear password of an older installation
    return ado::jet::SamePasswordHash(stored.toUtf8(), password.toUtf8());
  const QByteArray s = QByteArray::fromBase64(salt.toLatin1());
  return ado::jet::SamePasswordHash(ado::jet::PasswordHash(s, password),
                                    QByteArray::fromBase64(stored.toLatin1()));
}

}  // namespace

QList<County> BoundaryCounties() {
  QList<County> out;
  const auto layer = mo::GeoDataset::Open(
      vb::App::Path() + QStringLiteral("/Model/旗县界线.shp"), QStringLiteral("旗县界线"));
  const auto rs = layer ? layer->Records() : nullptr;
  if (!rs || rs->TableDesc().IndexOf(kCountyCode) < 0) return out;
  const bool named = rs->TableDesc().IndexOf(kCountyName) >= 0;
  for (; !rs->Eof(); rs->MoveNext()) {
    County c;
    c.Code = myVBNormal().FieldValueMO(rs->Fields(kCountyCode)).trimmed();
    if (named) c.Name = myVBNormal().FieldValueMO(rs->Fields(kCountyName)).trimmed();
    if (!c.Code.isEmpty()) out << c;
  }
  return out;
}

bool IsCountyCode(const QString& code) {
  static const QRegularExpression six(QStringLiteral("^[0-9]{6}$"));
  return six.match(code).hasMatch();
}

void ReadCounty(QString* name, QString* code) {
  *name = GetParameterDB(kCountyName);
  *code = GetParameterDB(kCountyCode);
}

bool SaveCounty(const QString& name, const QString& code) {
  bool okName = false, okCode = false;
  SetParameterDB(kCountyName, name, &okName);
  if (okName) SetParameterDB(kCountyCode, code, &okCode);
  return okName && okCode;
}

int UserCount() {
  ado::Recordset rs;
  if (!myDbSystem().Query(QStringLiteral("select count(*) as n from 用户管理"), rs, false) ||
      rs.Eof())
    return -1;
  return int(myVBNormal().FieldNumValue(rs.Fields(0)));
}

bool AddUser(const QString& name, const QString& password, const QString& role,
             const QString& unitName, int* id) {
  ado::Recordset rs;
  if (!myDbSystem().Query(QStringLiteral("select max(编号) as n from 用户管理"), rs, false))
    return false;
  const int next = rs.Eof() ? 1 : int(myVBNormal().FieldNumValue(rs.Fields(0))) + 1;
  const Stored s = HashOf(password);
  const QString sql =
      QStringLiteral("insert into 用户管理 (编号,用户名,密码,盐,角色,单位名称) values(") +
      QString::number(next) + QLatin1Char(',') + Lit(name) + QLatin1Char(',') + Lit(s.hash) +
      QLatin1Char(',') + Lit(s.salt) + QLatin1Char(',') + Lit(role) + QLatin1Char(',') +
      Lit(unitName) + QLatin1Char(')');
  if (!myDbSystem().Query(sql, false)) return false;
  if (id) *id = next;
  return true;
}

Check CheckLogin(const QString& name, const QString& password, LoginContext* ctx) {
  ado::Recordset rs;
  if (!myDbSystem().Query(
          QStringLiteral("select 编号,密码,盐,角色,单位名称 from 用户管理 where 用户名=") +
              Lit(name) + QStringLiteral(" order by 编号"),
          rs, false))
    return Check::Failed;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString stored = rs.Fields(QStringLiteral("密码")).Value().toString();
    const QString salt = rs.Fields(QStringLiteral("盐")).Value().toString();
    if (!Matches(stored, salt, password)) continue;
    const int id = int(myVBNormal().FieldNumValue(rs.Fields(QStringLiteral("编号"))));
    if (salt.isEmpty()) {
      // Accepted once in the clear: from now on only its hash is kept. A
      // failed write leaves the row for the next login to try again.
      const Stored s = HashOf(password);
      myDbSystem().Query(QStringLiteral("update 用户管理 set 密码=") + Lit(s.hash) +
                             QStringLiteral(",盐=") + Lit(s.salt) +
                             QStringLiteral(" where 编号=") + QString::number(id),
                         false);
    }
    ctx->UserName = name;
    ctx->UserID = id;
    ctx->Role = myVBNormal().FieldValue(rs.Fields(QStringLiteral("角色")));
    ctx->UnitName = myVBNormal().FieldValue(rs.Fields(QStringLiteral("单位名称")));
    return Check::Accepted;
  }
  return Check::Refused;
}

}  // namespace UserLogin

bool AskUserContext(QWidget* owner, const QString& presetUser, LoginContext* ctx, bool* firstRun) {
  if (firstRun) *firstRun = false;
  const int users = UserLogin::UserCount();
  if (users < 0) {
    vb::MsgBox(QStringLiteral("读取用户失败！"), vb::vbInformation, QStringLiteral("提示"));
    return false;
  }
  QString preset = presetUser;
  if (users == 0) {
    frmFirstRun first(owner);
    if (first.exec() != QDialog::Accepted) return false;
    if (preset.isEmpty()) preset = first.CreatedUser();
    if (firstRun) *firstRun = true;
  }
  LoginContext county;
  UserLogin::ReadCounty(&county.CountyName, &county.CountyCode);
  if (!UserLogin::IsCountyCode(county.CountyCode)) {
    vb::MsgBox(QStringLiteral("系统未设置旗县，无法登录！"), vb::vbInformation,
               QStringLiteral("提示"));
    return false;
  }
  frmLogin login(owner);
  login.txtUserName->setText(preset);
  if (login.exec() != QDialog::Accepted) return false;
  *ctx = login.Context();
  ctx->CountyName = county.CountyName;
  ctx->CountyCode = county.CountyCode;
  return true;
}
