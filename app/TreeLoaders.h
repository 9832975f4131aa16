#pragma once
// The loaders of the six navigation trees of the main window: the household
// tree (county, townships, villages, households, from 视图_林户) and the five
// certificate trees of the pages 申请, 待审批, 待打印, 正常 and 注销 (from
// 视图_林权证, one status each). frmMain::LoadTreeView1 … LoadTreeView6 call
// them. With `LoadNext` the household tree opens the start progress window
// and the certificate trees of the role follow it (负责人: 待审批; any other
// role: 申请, 待打印, 正常, 注销), the last one closing the window; without it
// each loader fills its own tree under a progress window of its own.
//
// Each tree is one query on the tables, read forward only into the rows the
// tree shows, with the regions read from 地区管理 (once for a whole chain)
// and paired as 视图_地区管理 pairs them; it lists what the saved queries
// 视图_林户 and 视图_林权证 list, in the same order. Nodes are added in one
// pass without a query per node. The county code reaches the queries as a bound value, and
// only a code of six digits loads anything.

#include <QString>

class frmMain;
class frmStartProgressBar;

namespace TreeLoaders {

// Fills frmMain::TreeView1; continues the chain with LoadNext.
void LoadTreeView1(frmMain& main, bool LoadNext);
// Fills frmMain::TreeView2 … TreeView6 (`tree` 2…6).
void LoadCertificateTree(frmMain& main, int tree, bool LoadNext);

// Brings a loaded tree (1 households, 2…6 certificates) in line with the
// register after a command changed it: the nodes that changed are added,
// renamed or taken out, the others stay as they are (selected, expanded),
// and the page shows the new count. A tree not loaded yet stays so.
void RefreshTree(frmMain& main, int tree);

// The start progress window while a chain runs; null otherwise.
frmStartProgressBar* StartProgressBar();

// A county code is six digits.
bool IsCountyCode(const QString& code);

// The queries of the trees, with "?" for the status and the county prefix;
// their rows still go through the registered villages.
QString HouseholdQuery();
QString CertificateQuery(bool byNumber);

}  // namespace TreeLoaders
