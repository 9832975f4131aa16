#pragma once
// The two roles of the user context and the check that every editing and
// status command makes in its own handler: a role other than these two has
// no rights at all.

#include <QString>

namespace Roles {

QString Clerk();  // "经办人": enters households, patches and applications, prints
QString Head();   // "负责人": approves or rejects applications

bool IsClerk();
bool IsHead();
// The clerk or the head: a role that the program knows.
bool IsKnown();

// True when the user context's role is `role`; otherwise shows the refusal
// (title "提示") and returns false.
bool Require(const QString& role);
// True for a known role; otherwise shows the refusal and returns false.
bool RequireKnown();

QString RefusalText();

}  // namespace Roles
