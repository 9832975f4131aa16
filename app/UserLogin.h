#pragma once
// Who is working: the first-run window (county, unit, first account) when
// the system database has no user yet, then the login window against
// 用户管理. The result is the user context the main window applies.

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
// has logged in; false when the user gives up.
bool AskUserContext(QWidget* owner, const QString& presetUser, LoginContext* ctx);
