/*
 * Compares the user context's role with two fixed words afresh on each call, so a changed user
 * counts at once.
 */
#include "data/Roles.h"

#include "data/UserContext.h"
#include "platform/vb/Interaction.h"

namespace Roles {

QString Clerk() { return QStringLiteral("经办人"); }
QString Head() { return QStringLiteral("负责人"); }

bool IsClerk() { return myUserRole() == Clerk(); }
bool IsHead() { return myUserRole() == Head(); }
bool IsKnown() { return IsClerk() || IsHead(); }

QString RefusalText() { return QStringLiteral("当前用户角色无权进行此操作！"); }

namespace {

// Returns false so that the checks below can end in `|| Refused()`, which runs when the role test
// fails.
bool Refused() {
  vb::MsgBox(RefusalText(), vb::vbInformation, QStringLiteral("提示"));
  return false;
}

}  // namespace

bool Require(const QString& role) { return myUserRole() == role || Refused(); }

bool RequireKnown() { return IsKnown() || Refused(); }

}  // namespace Roles
