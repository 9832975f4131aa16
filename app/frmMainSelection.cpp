// The trees' click, check and double-click events, the selection of a
// household's or a certificate's patches, and the main map's events.
#include "app/frmMain.h"

void frmMain::ConnectSelectionEvents() {}
void frmMain::SelectHouseholdPatches(const QString&) {}
void frmMain::SelectCertificatePatches(const QString&) {}
void frmMain::TreeView1_NodeClick(ctl::Node) {}
void frmMain::TreeView1_DblClick() {}
void frmMain::CertificateTree_NodeCheck(int, ctl::Node) {}
void frmMain::CertificateTree_NodeClick(int, ctl::Node) {}
void frmMain::CertificateTree_DblClick(int) {}
void frmMain::Map1_MouseDown(int, int, double, double) {}
void frmMain::Map1_AfterTrackingLayerDraw(QPainter*) {}
void frmMain::Map1_MouseMove(int, int, double, double) {}
