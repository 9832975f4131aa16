#include "app/UserLogin.h"

// The windows follow; until then nobody can log in.
bool AskUserContext(QWidget*, const QString&, LoginContext*) { return false; }
