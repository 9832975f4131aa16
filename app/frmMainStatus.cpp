// The certificate status commands of the five page bands and the approval.
//
// Each command checks the role in its handler: the bands of 申请, 待打印,
// 正常 and 注销 are the clerk's, 审批 and 不审批 the head's, 申请材料 either's.
// A command acts on the checked certificate nodes of its page's tree, each
// certificate once even where the tree lists it under several nodes, and an
// update changes a row only while it still has the status of the page: a
// tree that is out of date (another user moved the certificate meanwhile)
// changes nothing for that certificate, and the user is told how many were
// left as they are. With no certificate ticked, the user is asked to tick.
#include <QDate>
#include <QHash>
#include <QSet>

#include "data/Roles.h"
#include "app/TreeLoaders.h"
#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/RecordBuilders.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/ado/Recordset.h"
#include "foundation/VBProgressBar.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/ctl/TreeView.h"
#include "platform/vb/Interaction.h"
#include "registry/mFunctionCentral.h"

namespace {

constexpr int kCertificateImage = 12;

// Who writes its name and today into the certificate.
enum class Stamp { None, Clerk, Head };

struct StatusCommand {
  const char* name;
  int tree;            // 2 … 6: the tree of the page
  const char* from;    // the status of the page
  const char* to;
  const char* question;
  bool head;           // the head's command (else the clerk's)
  Stamp stamp;
  bool clearNumber;    // 林权证字号 becomes the empty text
  int reload[2];       // trees reloaded in this order (0: none)
};

const StatusCommand kCommands[] = {
    {"提交", 2, "申请", "待审批", "确定要提交选择的林权证吗？", false, Stamp::Clerk, false, {2, 3}},
    {"不审批", 3, "待审批", "申请", "确定要不审批选择的林权证吗？", true, Stamp::Head, false, {2, 3}},
    {"重新审批", 4, "待打印", "待审批", "确定要重新审批选择的林权证吗？", false, Stamp::None, true, {3, 4}},
    {"重新打印", 5, "正常", "待打印", "确定要重新打印选择的林权证吗？", false, Stamp::None, false, {4, 5}},
    {"重新申请", 5, "正常", "申请", "确定要重新申请选择的林权证吗？", false, Stamp::None, true, {2, 5}},
    {"注销", 5, "正常", "注销", "确定要注销选择的林权证吗？", false, Stamp::None, false, {5, 6}},
    {"回复正常", 6, "注销", "正常", "确定要回复正常选择的林权证吗？", false, Stamp::None, false, {5, 6}},
    {"删除记录", 6, "注销", "删除", "确定要删除选择的林权证记录吗？", false, Stamp::None, false, {6, 0}},
};

QString U(const char* s) { return QString::fromUtf8(s); }

// The ids of the checked certificate nodes in node-index order, each once
// (a certificate whose patches differ in village or ownership has a node per
// difference).
QStringList CheckedCertificates(const ctl::TreeView* tree) {
  QStringList ids;
  if (!tree) return ids;
  QSet<QString> seen;
  const ctl::Nodes& nodes = tree->Nodes();
  const int count = nodes.Count();
  for (int i = 1; i <= count; ++i) {
    const ctl::Node node = nodes.Item(i);
    if (node.Image() != kCertificateImage || !node.Checked()) continue;
    const QString id = node.Tag().toString();
    if (!seen.contains(id)) {
      seen.insert(id);
      ids.append(id);
    }
  }
  return ids;
}

// Nothing ticked in the page's tree: the user is told to tick, since a
// selected (clicked) certificate is not taken.
bool AnyChecked(const QStringList& ids, const char* command) {
  if (!ids.isEmpty()) return true;
  vb::MsgBox(QStringLiteral("请勾选要") + U(command) + QStringLiteral("的林权证！"), vb::vbInformation,
             QStringLiteral("提示"));
  return false;
}

// Every command here rewrites the certificates' status (and names, dates or
// numbers with it): the question is declared, so Enter answers 否.
bool Confirmed(const QString& question) {
  return vb::MsgBox(question, vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) == vb::vbYes;
}

// Runs an update of one certificate on the project database; `*changed`
// tells whether it changed a row. A failure shows the database's error text.
bool UpdateCertificate(const QString& sql, const QVariantList& params, bool* changed) {
  *changed = false;
  VBDbOper& db = myDbProject();
  if (!db.OpenDataBase(QString(), true, false)) return false;
  qint64 affected = 0;
  if (!db.Connection.Execute(sql, params, &affected)) {
    records::ShowError(true, db.Connection.LastError().Description);
    return false;
  }
  *changed = affected > 0;
  return true;
}

// Whether the certificate `id` still has the status `status`.
bool StillHasStatus(const QString& id, const QString& status) {
  ado::Recordset rs;
  return myDbProject().Query(QStringLiteral("select 状态 from 林权证 where 编号=?"), QVariantList{id},
                             rs, true) &&
         !rs.Eof() && rs.Fields(0).Value().toString() == status;
}

// Certificates whose row no longer had the status of the page.
void TellUnchanged(int unchanged) {
  if (unchanged <= 0) return;
  vb::MsgBox(QStringLiteral("有%1个林权证的状态已被他人改变,这些林权证未改变,请刷新列表后查看。")
                 .arg(unchanged),
             vb::vbInformation, QStringLiteral("提示"));
}

// Reloads the certificate trees `trees` (0: none) without losing the user's
// place: the page's tree `from` selects what was selected there, or the
// nearest node above it that is still there; every other tree selects the
// certificate `moved` that the command brought into it.
void ReloadKeepingPlace(frmMain& main, std::initializer_list<int> trees, int from,
                        const QString& moved) {
  QHash<int, QStringList> places;
  for (int t : trees)
    if (t) places.insert(t, main.SelectedPlace(t));
  for (int t : trees) {
    if (!t) continue;
    TreeLoaders::LoadCertificateTree(main, t, false);
    QStringList tags = places.value(t);
    if (t != from) tags.prepend(moved);
    main.ShowTreeNode(t, tags);
  }
}

void RunTableCommand(frmMain& main, const StatusCommand& c) {
  if (!Roles::Require(c.head ? Roles::Head() : Roles::Clerk())) return;
  ctl::TreeView* tree = main.TreeOfPage(c.tree);
  if (!AnyChecked(CheckedCertificates(tree), c.name)) return;
  if (!Confirmed(U(c.question))) return;

  QString sql = QStringLiteral("update 林权证 set 状态=?");
  QVariantList values{U(c.to)};
  if (c.clearNumber) {
    sql += QStringLiteral(",林权证字号=?");
    values << QStringLiteral("");  // the empty text, not Null
  }
  if (c.stamp == Stamp::Clerk) sql += QStringLiteral(",经办人=?,经办人日期=?");
  if (c.stamp == Stamp::Head) sql += QStringLiteral(",负责人=?,负责人日期=?");
  if (c.stamp != Stamp::None) values << myUserName() << QDate::currentDate();
  sql += QStringLiteral(" where 编号=? and 状态=?");

  int unchanged = 0;
  const QStringList ids = CheckedCertificates(tree);
  QString moved;  // the first certificate the command moved
  for (const QString& id : ids) {
    bool changed = false;
    if (UpdateCertificate(sql, QVariantList(values) << id << U(c.from), &changed) && !changed)
      ++unchanged;
    else if (changed && moved.isEmpty())
      moved = id;
  }
  ReloadKeepingPlace(main, {c.reload[0], c.reload[1]}, c.tree, moved);
  TellUnchanged(unchanged);
}

// 申请材料: the application-materials window over the checked certificates
// of the current page (the clerk's 申请 or the head's 待审批).
void OpenApplicationMaterials(frmMain& main) {
  if (!Roles::IsClerk() && !Roles::Require(Roles::Head())) return;
  WindowRequest request;
  request.main = &main;
  WindowRegistry::Open(QStringLiteral("frmFileSQ"), request, QStringLiteral("申请材料"));
}

// 打印林权证: the print window of the certificate selected in 待打印.
void PrintCertificate(frmMain& main) {
  if (!Roles::Require(Roles::Clerk())) return;
  const ctl::Node node = main.TreeView4 ? main.TreeView4->SelectedItem() : ctl::Node();
  if (node.IsNothing() || node.Image() != kCertificateImage) {
    vb::MsgBox(QStringLiteral("请选择要打印的林权证！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  WindowRequest request;
  request.main = &main;
  request.SelectID = node.Tag().toString();
  WindowRegistry::Open(QStringLiteral("frmPrintLQZ"), request, QStringLiteral("打印林权证"));
}

}  // namespace

QStringList frmMain::CheckedCertificatesOfCurrentPage() const {
  bar::Band* nav = ActiveBar31 ? ActiveBar31->Bands(QStringLiteral("导航栏")) : nullptr;
  const int page = TreePageNumber(nav && nav->CurrentPage() ? nav->CurrentPage()->Name() : QString());
  return page >= 2 ? CheckedCertificates(TreeOfPage(page)) : QStringList();
}

bool frmMain::RunStatusCommand(const QString& name) {
  for (const StatusCommand& c : kCommands) {
    if (name == U(c.name)) {
      RunTableCommand(*this, c);
      return true;
    }
  }
  if (name == QStringLiteral("审批")) {
    ApproveCertificates();
  } else if (name == QStringLiteral("申请材料")) {
    OpenApplicationMaterials(*this);
  } else if (name == QStringLiteral("打印林权证")) {
    PrintCertificate(*this);
  } else {
    return false;
  }
  return true;
}

void frmMain::ApproveCertificates() {
  if (!Roles::Require(Roles::Head())) return;
  const QStringList checked = CheckedCertificates(TreeView3);
  const int count = int(checked.size());
  if (!AnyChecked(checked, "审批")) return;
  // A project that cannot take the numbers takes none.
  QStringList readOnly = ReadOnlyParts();
  if (!readOnly.contains(QStringLiteral("工程数据库")) && !ProjectDatabaseWritable())
    readOnly.prepend(QStringLiteral("工程数据库"));
  if (!readOnly.isEmpty()) {
    vb::MsgBox(QStringLiteral("工程为只读(") + readOnly.join(QStringLiteral("、")) +
                   QStringLiteral("无法写入),无法审批！"),
               vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  if (!Confirmed(QStringLiteral("确定要审批选择的林权证吗？"))) return;
  if (!mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！"))) return;

  VBProgressBar progress;
  progress.SetProgressBar(0, false, count, QStringLiteral("正在审批..."), nullptr);
  const QString sql = QStringLiteral(
      "update 林权证 set 林权证字号=?,状态='待打印',负责人=?,负责人日期=? "
      "where 编号=? and 状态='待审批'");
  int unchanged = 0;
  QString approved;  // the first certificate approved
  const auto finish = [&] {
    ReloadKeepingPlace(*this, {3, 4}, 3, approved);
    progress.CloseProgressBar();
    TellUnchanged(unchanged);
  };
  for (const QString& id : checked) {
    // One that left 待审批 behind the tree takes no central number.
    if (!StillHasStatus(id, QStringLiteral("待审批"))) {
      ++unchanged;
      progress.AddProgressBar(true);
      continue;
    }
    // The number is written in the same step that takes it; one the row
    // does not take (a failed update, or the row left 待审批 meanwhile) is
    // given back, and the walk goes on.
    bool notTaken = false;
    const auto record = [&](const QString& number) {
      bool changed = false;
      if (!UpdateCertificate(sql, {number, myUserName(), QDate::currentDate(), id}, &changed)) {
        notTaken = true;
        return false;
      }
      if (!changed) {
        ++unchanged;
        notTaken = true;
      } else if (approved.isEmpty()) {
        approved = id;
      }
      return changed;
    };
    // The allocation has shown its own message when it gives no number.
    if (mFunction::FetchCentralCertificateNumber(id, record).isEmpty() && !notTaken) {
      finish();
      return;
    }
    progress.AddProgressBar(true);
  }
  finish();
}

void frmMain::ReloadPrintTrees() {
  LoadTreeView4(false);
  LoadTreeView5(false);
}
