#pragma once
// The user context shared by the whole run: the six-digit code of the
// registering unit (the county), also the UnitID of the central tables, the
// county's name, and the user working with the role of that user ("经办人"
// or "负责人") and the number of the user's account (用户管理.编号, 0 for
// none). Empty until the main window applies the first context, and
// set by nothing else.

#include <QString>

QString& myUnitCode();
QString& myUnitName();
QString& myUserName();
QString& myUserRole();
int& myUserID();
