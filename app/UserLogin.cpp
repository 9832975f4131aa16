/*
 * Reads and changes the accounts and county of the system database, and runs the login on top of
 * them. AskUserContext brings the table's columns up to date, counts the accounts, shows the
 * first-run window if there are none, insists on a valid county code and only then opens the login
 * window. CheckLogin compares the typed password through SamePassword and rewrites older stored
 * forms through StorePassword, so old rows are converted one login at a time. SetRole and
 * SetDisabled both ask KeepsAHead before a change that could leave the register without an enabled
 * head.
 */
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
#include "platform/win/Secrets.h"

namespace UserLogin {

namespace {

const QString kCountyName = QStringLiteral("旗县名称");
const QString kCountyCode = QStringLiteral("旗县编号");

const QString kTable = QStringLiteral("用户管理");
const QString kDisabled = QStringLiteral("停用");

// NULL converts to 0 and so counts as enabled.
bool IsDisabled(const ado::Field& f) { return f.Value().toDouble() != 0; }

// The row of account `id` (all columns, so that a table without 停用 still
// reads); false when it cannot be read.
bool ReadAccount(int id, ado::Recordset& rs) {
  return myDbSystem().Query(QStringLiteral("select * from 用户管理 where 编号=?"), QVariantList{id},
                            rs, false);
}

// Whether changing account `id` so that it is no enabled head would leave
// none: Done when not, LastHead when so, NoSuchUser or Failed.
Change KeepsAHead(int id) {
  // With heads 1 and 4, where 4 is disabled, changing 1 finds only the disabled 4 among the others
  // and gives LastHead; changing 4 gives Done at once, as it is no enabled head to begin with.
  ado::Recordset rs;
  if (!ReadAccount(id, rs)) return Change::Failed;
  if (rs.Eof()) return Change::NoSuchUser;
  if (myVBNormal().FieldValue(rs.Fields(QStringLiteral("角色"))) != kRoleHead ||
      IsDisabled(rs.Fields(kDisabled)))
    return Change::Done;
  ado::Recordset others;
  // 停用 is tested row by row in the loop below instead of in the query, which would fail on a table
  // that lacks the column.
  if (!myDbSystem().Query(QStringLiteral("select * from 用户管理 where 角色=? and 编号<>?"),
                          QVariantList{kRoleHead, id}, others, false))
    return Change::Failed;
  for (; !others.Eof(); others.MoveNext())
    if (!IsDisabled(others.Fields(kDisabled))) return Change::Done;
  return Change::LastHead;
}

}  // namespace

QList<County> BoundaryCounties() {
  QList<County> out;
  const auto layer = mo::GeoDataset::Open(
      vb::App::Path() + QStringLiteral("/Model/旗县界线.shp"), QStringLiteral("旗县界线"));
  const auto rs = layer ? layer->Records() : nullptr;
  // The code column is required, the name column is not: without it the counties are listed with
  // empty names.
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
  // The code is written only after the name succeeded, so a failed name leaves the stored code
  // untouched.
  bool okName = false, okCode = false;
  SetParameterDB(kCountyName, name, &okName);
  if (okName) SetParameterDB(kCountyCode, code, &okCode);
  return okName && okCode;
}

bool UpgradeUserTable() {
  ado::Recordset rs;
  // The condition matches no row; the query serves only to learn which columns the table has.
  if (!myDbSystem().Query(QStringLiteral("select * from 用户管理 where 1=0"), rs, false))
    return false;
  if (!rs.Fields(kDisabled).IsNothing()) return true;
  return myDbSystem().Query(QStringLiteral("ALTER TABLE 用户管理 ADD COLUMN 停用 Long"), false);
}

int UserCount() {
  ado::Recordset rs;
  // A failed read must stay apart from 0, because AskUserContext answers 0 with the first-run
  // window.
  if (!myDbSystem().Query(QStringLiteral("select count(*) as n from 用户管理"), rs, false) ||
      rs.Eof())
    return -1;
  return int(myVBNormal().FieldNumValue(rs.Fields(0)));
}

StoredPassword HashOf(const QString& password) { return {win::HashPassword(password), QString()}; }

// The stored form decides the comparison, tested in this order: NULL, a hash that names its own
// scheme, clear text when there is no salt, then the salted older hash. *current is cleared first
// so that each early return leaves it defined.
bool SamePassword(const QVariant& stored, const QVariant& salt, const QString& typed, bool* current) {
  if (current) *current = false;
  if (stored.isNull() || !stored.isValid()) return false;
  const QString form = stored.toString();
  if (win::IsPasswordHash(form)) return win::VerifyPassword(form, typed, current);
  const QString s = salt.isNull() ? QString() : salt.toString();
  if (s.isEmpty())  // a clear password of an older installation
    return win::SameBytes(form.toUtf8(), typed.toUtf8());
  // The iterated SHA-256 of an older installation, its salt beside it.
  return win::SameBytes(ado::jet::PasswordHash(QByteArray::fromBase64(s.toLatin1()), typed),
                        QByteArray::fromBase64(form.toLatin1()));
}

bool StorePassword(VBDbOper& db, int id, const QString& password, bool prompt) {
  const StoredPassword p = HashOf(password);
  // An empty hash means hashing failed; stopping here keeps the old password in the row.
  if (p.Hash.isEmpty()) return false;
  return db.Query(QStringLiteral("update 用户管理 set 密码=?,盐=? where 编号=?"),
                  QVariantList{p.Hash, p.Salt, id}, prompt);
}

QString PasswordProblem(const QString& password, const QString& again) {
  // Tested before the comparison, since two empty entries would otherwise agree and pass.
  if (password.isEmpty()) return QStringLiteral("请输入密码！");
  if (password != again) return QStringLiteral("两次输入的密码不一致！");
  return QString();
}

bool NameTaken(const QString& name) {
  ado::Recordset rs;
  // A table that cannot be read takes no new name either.
  if (!myDbSystem().Query(QStringLiteral("select 编号 from 用户管理 where 用户名=?"),
                          QVariantList{name}, rs, false))
    return true;
  return !rs.Eof();
}

QString NewAccountProblem(const QString& name, const QString& password, const QString& again) {
  if (name.isEmpty()) return QStringLiteral("请输入用户名！");
  // The name is looked up before the passwords are compared, so a taken name is reported first. A
  // failed lookup also ends here, because NameTaken answers true for it.
  if (NameTaken(name)) return QStringLiteral("用户名“") + name + QStringLiteral("”已存在！");
  return PasswordProblem(password, again);
}

bool AddUser(const QString& name, const QString& password, const QString& role,
             const QString& unitName, int* id) {
  ado::Recordset rs;
  if (!myDbSystem().Query(QStringLiteral("select max(编号) as n from 用户管理"), rs, false))
    return false;
  // One above the highest number in use: accounts 1, 2 and 7 give 8, and the gap is not filled.
  const int next = rs.Eof() ? 1 : int(myVBNormal().FieldNumValue(rs.Fields(0))) + 1;
  const StoredPassword p = HashOf(password);
  if (p.Hash.isEmpty()) return false;
  if (!myDbSystem().Query(
          QStringLiteral("insert into 用户管理 (编号,用户名,密码,盐,角色,单位名称) values(?,?,?,?,?,?)"),
          QVariantList{next, name, p.Hash, p.Salt, role, unitName}, false))
    return false;
  // Set only once the row is written; after a failure the caller's value is unchanged.
  if (id) *id = next;
  return true;
}

QList<Account> Accounts(bool* ok) {
  QList<Account> out;
  ado::Recordset rs;
  // Kept in a variable because an empty list alone can't tell a failed read from an empty table;
  // the loop also runs only when it is true.
  const bool read =
      myDbSystem().Query(QStringLiteral("select * from 用户管理 order by 编号"), rs, false);
  if (ok) *ok = read;
  for (; read && !rs.Eof(); rs.MoveNext()) {
    Account a;
    a.ID = int(myVBNormal().FieldNumValue(rs.Fields(QStringLiteral("编号"))));
    a.Name = myVBNormal().FieldValue(rs.Fields(QStringLiteral("用户名")));
    a.Role = myVBNormal().FieldValue(rs.Fields(QStringLiteral("角色")));
    a.UnitName = myVBNormal().FieldValue(rs.Fields(QStringLiteral("单位名称")));
    a.Disabled = IsDisabled(rs.Fields(kDisabled));
    out << a;
  }
  return out;
}

Change SetRole(int id, const QString& role) {
  // Only the two known roles reach the table, compared exactly.
  if (role != kRoleHead && role != kRoleClerk) return Change::Failed;
  // Promotion to head can't reduce the number of heads, so only the other role needs the check.
  if (role != kRoleHead) {
    const Change keeps = KeepsAHead(id);
    if (keeps != Change::Done) return keeps;
  }
  return myDbSystem().Query(QStringLiteral("update 用户管理 set 角色=? where 编号=?"),
                            QVariantList{role, id}, false)
             ? Change::Done
             : Change::Failed;
}

Change SetDisabled(int id, bool disabled) {
  // Enabling an account can't take a head away, so it skips the check.
  if (disabled) {
    const Change keeps = KeepsAHead(id);
    if (keeps != Change::Done) return keeps;
  }
  return myDbSystem().Query(QStringLiteral("update 用户管理 set 停用=? where 编号=?"),
                            QVariantList{disabled ? 1 : 0, id}, false)
             ? Change::Done
             : Change::Failed;
}

// Tries each row of that name in order of 编号, and the first whose password matches decides the
// result. *ctx is written only on Accepted, and its county fields are left to the caller.
Check CheckLogin(const QString& name, const QString& password, LoginContext* ctx) {
  ado::Recordset rs;
  if (!myDbSystem().Query(QStringLiteral("select * from 用户管理 where 用户名=? order by 编号"),
                          QVariantList{name}, rs, false))
    return Check::Failed;
  for (; !rs.Eof(); rs.MoveNext()) {
    bool current = false;
    if (!SamePassword(rs.Fields(QStringLiteral("密码")).Value(), rs.Fields(QStringLiteral("盐")).Value(), password,
                      &current))
      continue;
    // Tested after the password, so a wrong password on a disabled account gives Refused like any
    // other. Returning here also leaves that row's stored form as it is.
    if (IsDisabled(rs.Fields(kDisabled))) return Check::Disabled;
    const int id = int(myVBNormal().FieldNumValue(rs.Fields(QStringLiteral("编号"))));
    // Accepted once in the clear or in an older hash: from now on only a
    // current hash is kept. A failed write leaves the row for the next login
    // to try again.
    if (!current) StorePassword(myDbSystem(), id, password);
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
  // A system database made before accounts could be disabled gets the
  // column now; one that cannot take it still logs in.
  UserLogin::UpgradeUserTable();
  // Three outcomes: negative stops with a message, 0 leads to the first-run window, anything above
  // goes straight on to the login.
  const int users = UserLogin::UserCount();
  if (users < 0) {
    vb::MsgBox(QStringLiteral("读取用户失败！"), vb::vbInformation, QStringLiteral("提示"));
    return false;
  }
  QString preset = presetUser;
  if (users == 0) {
    frmFirstRun first(owner);
    if (first.exec() != QDialog::Accepted) return false;
    // A name given by the caller wins over the account just created.
    if (preset.isEmpty()) preset = first.CreatedUser();
    // Stays true even if the login that follows is cancelled, because the first account has been
    // made by then.
    if (firstRun) *firstRun = true;
  }
  // Read after the first-run window, which may have just stored the county. It is kept in a
  // context of its own until the login succeeds.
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
  // The assignment above replaces the whole context, so the county has to be filled in after it.
  ctx->CountyName = county.CountyName;
  ctx->CountyCode = county.CountyCode;
  return true;
}
