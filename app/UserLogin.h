#pragma once
// Who is working: the first-run window (county, unit, first account) when
// the system database has no user yet, then the login window against
// 用户管理. The result is the user context the main window applies.
//
// Accounts live in 用户管理 of the system database (myDbSystem): 密码 holds
// the password's hash in the form that names its scheme and rounds
// (win::HashPassword, PBKDF2-HMAC-SHA-256) and 盐 is empty. Older
// installations kept the iterated SHA-256 of the database stamp in 密码 with
// its salt in 盐 (both base64), or, with no salt, the clear password: both
// are accepted and replaced by a current hash at the next login. 停用 marks a disabled account (1; NULL or 0 for
// one in use), which cannot log in; a system database made before it has
// the column added at start (UpgradeUserTable). The county is an
// installation setting: the system parameters "旗县名称" and "旗县编号".
// There is no built-in account.

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;
class VBDbOper;

struct LoginContext {
  QString CountyName;  // the registering county
  QString CountyCode;  // its six-digit code
  QString UnitName;
  QString UserName;
  QString Role;  // "经办人" or "负责人"
  int UserID = 0;  // 用户管理.编号 of the login
};

// Shows the first-run window when 用户管理 is empty, then the login window
// (user name pre-filled with presetUser). True with *ctx filled once a user
// has logged in; false when the user gives up. *firstRun tells whether the
// first-run window made the county and the first account.
bool AskUserContext(QWidget* owner, const QString& presetUser, LoginContext* ctx,
                    bool* firstRun = nullptr);

namespace UserLogin {

inline const QString kRoleClerk = QStringLiteral("经办人");
inline const QString kRoleHead = QStringLiteral("负责人");

// One county of the county boundaries Model/旗县界线.shp.
struct County {
  QString Code;  // 旗县编号
  QString Name;  // 旗县名称
};

// The counties of Model/旗县界线.shp in the program folder, in file order
// (records without a code left out); empty when the layer cannot be read.
QList<County> BoundaryCounties();

// True for a county code: exactly six digits.
bool IsCountyCode(const QString& code);

// The installation's county from the system parameters ("" when not set).
void ReadCounty(QString* name, QString* code);
// Stores the county; false when either parameter is not written.
bool SaveCounty(const QString& name, const QString& code);

// Adds the column 停用 to 用户管理 of a system database made before it;
// true when the table has it (already or now).
bool UpgradeUserTable();

// The number of accounts of 用户管理; -1 when the table cannot be read.
int UserCount();

// ---- passwords: one hash for the login, the accounts and the password change

// The stored form of a password: 密码 and 盐 of its row.
struct StoredPassword {
  QString Hash, Salt;
};
// The current hash of `password` with a fresh salt (Salt empty); Hash is
// empty when it cannot be made.
StoredPassword HashOf(const QString& password);
// True when `typed` is the password stored as `stored` (密码) with `salt`
// (盐): a current hash is checked by its own scheme; an older one with the
// salt beside it; without a salt `stored` is a clear password of an older
// installation, compared exactly. A NULL stored value never matches.
// *current (when given) tells whether the stored form is a current hash.
bool SamePassword(const QVariant& stored, const QVariant& salt, const QString& typed,
                  bool* current = nullptr);
// Stores the current hash of `password` in the row 编号 = `id` of
// 用户管理 of `db`; the prompt flag shows the provider's error.
bool StorePassword(VBDbOper& db, int id, const QString& password, bool prompt = false);

// ---- accounts ------------------------------------------------------------------

// What is wrong with a new password typed twice ("" when nothing).
QString PasswordProblem(const QString& password, const QString& again);
// What is wrong with a new account (name trimmed by the caller): no name, a
// name already in 用户管理, or the password ("" when nothing).
QString NewAccountProblem(const QString& name, const QString& password, const QString& again);
// True when an account of that name (exact) exists.
bool NameTaken(const QString& name);

// Adds an account with a fresh salt and the hash of `password` (never the
// clear text) under the next free 编号, given back in *id. False when the
// row is not written.
bool AddUser(const QString& name, const QString& password, const QString& role,
             const QString& unitName, int* id = nullptr);

struct Account {
  int ID = 0;
  QString Name, Role, UnitName;
  bool Disabled = false;
};
// The accounts by 编号; *ok false when the table cannot be read.
QList<Account> Accounts(bool* ok = nullptr);

enum class Change { Done, LastHead, NoSuchUser, Failed };
// Gives account `id` the role `role` (经办人 or 负责人). LastHead, with
// nothing changed, when it would leave no enabled head.
Change SetRole(int id, const QString& role);
// Disables (or enables again) account `id`. LastHead, with nothing
// changed, when disabling it would leave no enabled head.
Change SetDisabled(int id, bool disabled);

enum class Check { Accepted, Refused, Disabled, Failed };
// Checks a user name (exact) and password against 用户管理. Accepted fills
// the user part of *ctx (name, role, unit, id); a password that matches a
// clear or older stored form is replaced by its current hash then. Refused for an unknown name or a
// wrong password alike; Disabled for the right password of a disabled
// account; Failed when the table cannot be read.
Check CheckLogin(const QString& name, const QString& password, LoginContext* ctx);

}  // namespace UserLogin
