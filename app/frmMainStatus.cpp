// The certificate status commands of the five page bands and the approval.
#include "app/frmMain.h"

bool frmMain::RunStatusCommand(const QString&) { return false; }

void frmMain::ApproveCertificates() {}
