// The navigation pages, the page tool bands and the tool states of the main
// window's bar: what the role and an open project show, the household tools,
// the map-mode check and the household carried over on a page change.
#include <QString>

#include "app/frmMain.h"
#include "data/UserContext.h"
#include "map/core/MoShowControl.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/TreeView.h"

namespace {

// Page n of TreePageName has the band at index n - 1 here, and TreeOfPage uses the same order. The
// three lists must be changed together, or a page shows another page's tools.
const char* const kPageBands[] = {"林户栏", "申请栏", "待审批栏", "待打印栏", "正常栏", "注销栏"};
// The names must match the tools that the dispatcher runs as map modes: a mode left out here would
// keep its check mark when another one is chosen.
const char* const kMapModes[] = {"选择", "放大", "缩小", "漫游", "信息", "测量距离", "测量面积"};

constexpr int kHouseholdImage = 2, kCertificateImage = 12;

// A band or tool that the layout lacks is passed over silently, so a misspelt name shows no error.
void SetToolVisible(bar::ActiveBar* bar, const char* band, const char* tool, bool visible) {
  if (bar::Band* b = bar->Bands(QString::fromUtf8(band)))
    if (bar::Tool* t = b->Tools(QString::fromUtf8(tool))) t->SetVisible(visible);
}

// The first node of `tree`, in index order, whose tag equals `tag`.
ctl::Node FirstWithTag(ctl::TreeView* tree, const QVariant& tag) {
  // The tags are compared as text. Without a tree or a match the result is an empty node, which
  // callers test with IsNothing.
  if (!tree) return {};
  const QString key = tag.toString();
  const ctl::Nodes& nodes = tree->Nodes();
  // The tag index answers in index order.
  const QList<ctl::Node> found = nodes.ItemsByTag(key);
  return found.isEmpty() ? ctl::Node() : found.front();
}

}  // namespace

// Pages count from 1; a number outside 1 to 6 gives an empty name.
QString frmMain::TreePageName(int tree) {
  static const char* const pages[] = {"林户列表", "申请", "待审批", "待打印", "正常", "注销"};
  return tree >= 1 && tree <= 6 ? QString::fromUtf8(pages[tree - 1]) : QString();
}

// Returns 0 for a name that is none of the six, such as 图层控制 or the empty name.
int frmMain::TreePageNumber(const QString& page) {
  for (int i = 1; i <= 6; ++i)
    if (page == TreePageName(i)) return i;
  return 0;
}

ctl::TreeView* frmMain::TreeOfPage(int tree) const {
  ctl::TreeView* const trees[] = {TreeView1, TreeView2, TreeView3, TreeView4, TreeView5, TreeView6};
  return tree >= 1 && tree <= 6 ? trees[tree - 1] : nullptr;
}

void frmMain::ApplyRoleAndProject(bool open) {
  bar::Band* nav = ActiveBar31->Bands(QStringLiteral("导航栏"));
  if (!nav) return;
  const bool head = myUserRole() == QStringLiteral("负责人");
  const bool clerk = myUserRole() == QStringLiteral("经办人");
  // With any other role this block is skipped and these pages and tools keep the visibility they
  // had.
  if (head || clerk) {
    // With a project open the clerk gets pages 1, 2, 4, 5 and 6 and the head 1 and 3, the same
    // sets that RefreshRegisterTrees fills. With none open all six are hidden.
    const struct {
      const char* page;
      bool clerkShown, headShown;
    } pages[] = {{"林户列表", open, open}, {"申请", open, false}, {"待审批", false, open},
                 {"待打印", open, false},  {"正常", open, false}, {"注销", open, false}};
    for (const auto& p : pages)
      if (bar::Band* page = nav->ChildBands(QString::fromUtf8(p.page)))
        page->SetVisible(clerk ? p.clerkShown : p.headShown);
    SetToolVisible(ActiveBar31, "文件", "关闭工程", open);
    SetToolVisible(ActiveBar31, "菜单栏", "工具", clerk);
    for (const char* menu : {"数据", "输出"})
      SetToolVisible(ActiveBar31, "菜单栏", menu, clerk && open);
    // 工程: the clerk's project commands; the head finds only 管理林权证
    // there, the central register being the head's.
    SetToolVisible(ActiveBar31, "菜单栏", "工程", open);
    for (const char* tool : {"导入工程", "导出工程", "删除工程", "导入打印记录", "导出打印记录", "上传林权证"})
      SetToolVisible(ActiveBar31, "工程", tool, clerk);
    SetToolVisible(ActiveBar31, "工程", "管理林权证", head);
    SetToolVisible(ActiveBar31, "设置", "词典管理", open);
    SetToolVisible(ActiveBar31, "设置", "地区管理", open);
    SetToolVisible(ActiveBar31, "设置", "用户管理", head);
    SetToolVisible(ActiveBar31, "地图工具栏", "刷新列表", open);
  }
  if (open) {
    ShowStatusBand(QStringLiteral("林户栏"));
    nav->SetCurrentPage(nav->ChildBands(QStringLiteral("林户列表")));
  } else {
    ShowStatusBand(QString());
    nav->SetCurrentPage(nav->ChildBands(QStringLiteral("图层控制")));
  }
  // The next page change compares with this name. It is read back from the bar, so it holds the
  // page that is really current, or nothing.
  mLastPage = nav->CurrentPage() ? nav->CurrentPage()->Name() : QString();
  ActiveBar31->RecalcLayout();
  ActiveBar31->Refresh();
}

void frmMain::EnableHouseholdTools() {
  bar::Band* band = ActiveBar31->Bands(QStringLiteral("林户栏"));
  if (!band) return;
  // 添加林户 is not in the list below because it needs no selected household.
  const bool selected = !CurrentHouseholdNode.IsNothing();
  for (const char* name : {"修改林户", "删除林户", "小班管理", "合同管理", "林权证管理", "附件信息"})
    if (bar::Tool* tool = band->Tools(QString::fromUtf8(name))) tool->SetEnabled(selected);
}

void frmMain::CheckMapTool(const QString& tool) {
  bar::Band* band = ActiveBar31->Bands(QStringLiteral("地图工具栏"));
  if (!band) return;
  // Clearing every mode first leaves at most one checked; a name without a tool leaves none.
  for (const char* name : kMapModes)
    if (bar::Tool* t = band->Tools(QString::fromUtf8(name))) t->SetChecked(false);
  if (bar::Tool* t = band->Tools(tool)) t->SetChecked(true);
}

void frmMain::ShowStatusBand(const QString& name) {
  // All six are hidden first, so an empty name leaves no page band visible.
  for (const char* band : kPageBands)
    if (bar::Band* b = ActiveBar31->Bands(QString::fromUtf8(band))) b->SetVisible(false);
  if (!name.isEmpty())
    if (bar::Band* b = ActiveBar31->Bands(name)) b->SetVisible(true);
}

void frmMain::ActiveBar31_ChildBandChange(bar::Band* page) {
  if (!page) return;
  const QString name = page->Name();
  const int number = TreePageNumber(name);
  // For example, 待审批 is page 3 and shows kPageBands[2], 待审批栏. A page that is neither numbered nor
  // 图层控制 leaves the bands as they are.
  if (number > 0)
    ShowStatusBand(QString::fromUtf8(kPageBands[number - 1]));
  else if (name == QStringLiteral("图层控制"))
    ShowStatusBand(QString());

  // Must be read before mLastPage is overwritten at the end.
  const int last = TreePageNumber(mLastPage);
  ctl::Node found;
  int foundTree = 0;
  // The household is carried only between page 1 and a register page; a change from page 2 to page
  // 4, say, selects nothing.
  if (number >= 2 && last == 1 && TreeView1) {
    const ctl::Node selected = TreeView1->SelectedItem();
    if (!selected.IsNothing() && selected.Image() == kHouseholdImage) {
      found = FirstWithTag(TreeOfPage(number), selected.Tag());
      foundTree = number;
    }
  } else if (number == 1 && last >= 2 && TreeOfPage(last)) {
    // On a register page the selection may be a certificate, whose parent node supplies the
    // household's tag. Any other node leaves the key invalid and nothing is carried.
    const ctl::Node selected = TreeOfPage(last)->SelectedItem();
    QVariant key;
    if (!selected.IsNothing() && selected.Image() == kHouseholdImage)
      key = selected.Tag();
    else if (!selected.IsNothing() && selected.Image() == kCertificateImage && selected.Parent())
      key = selected.Parent().Tag();
    if (key.isValid()) {
      found = FirstWithTag(TreeView1, key);
      foundTree = 1;
    }
  }
  // A found node implies that its tree exists, since FirstWithTag gives an empty node for a null
  // tree.
  if (!found.IsNothing()) {
    ctl::TreeView* tree = TreeOfPage(foundTree);
    found.EnsureVisible();
    found.SetSelected(true);
    tree->SetSelectedItem(found);
    // The click handler is called directly so that the carried node gets the same handling as one
    // the user clicks.
    if (foundTree == 1)
      TreeView1_NodeClick(found);
    else
      CertificateTree_NodeClick(foundTree, found);
  }
  mLastPage = name;
}

void frmMain::MoShowControl1_ControlTypeChange(int& pControlType) {
  if (pControlType != 0) return;
  bar::Band* band = ActiveBar31->Bands(QStringLiteral("地图工具栏"));
  bar::Tool* select = band ? band->Tools(QStringLiteral("选择")) : nullptr;
  // The click runs the 选择 command, which checks the tool before it calls SetControl(0), so a
  // repeated event stops at the Checked test. TakeMapMouseForEditing checks it first for the same
  // reason: a click here would go through EndPatchEditTool and end the running edit tool.
  if (select && !select->Checked()) ActiveBar31_ToolClick(select);
}
