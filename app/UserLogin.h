#pragma once
// Who is working: the first-run window (county, unit, first account) when
// the system database has no user yet, then the login window against
// 用户管理. The result is the user context the main window applies.
//
// Accounts live in 用户管理 of the system database (myDbSystem): 密码 holds
// the salted hash of the password and 盐 its salt (both base64, hashed as
// the database stamp is, ado::jet::PasswordHash); a row without a salt
// holds a clear password of an older installation, accepted once and then
// replaced by its hash. The county is an installation setting: the system
// parameters "旗县名称" and "旗县编号". There is no built-in account.

#include <QList>
#include <QString>

class QWidget;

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

// The number of accounts of 用户管理; -1 when the table cannot be read.
int UserCount();

// Adds an account with a fresh salt and the hash of `password` (never the
// clear text) under the next free 编号, given back in *id. False when the
// row is not written.
bool AddUser(const QString& name, const QString& password, const QString& role,
             const QString& unitName, int* id = nullptr);

enum class Check { Accepted, Refused, Failed };
// Checks a user name (exact) and password against 用户管理. Accepted fills
// the user part of *ctx (name, role, unit, id); a clear password that
// matches is replaced by its hash then. Refused for an unknown name or a
// wrong password alike; Failed when the table cannot be read.
Check CheckLogin(const QString& name, const QString& password, LoginContext* ctx);

}  // namespace UserLogin
