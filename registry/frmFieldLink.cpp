/*
 * Rewrites derived columns of the register with SQL updates that look up linked rows, mostly
 * through 林户图斑, which joins households, patches and contracts. The helpers issue their statements
 * on the RegisterRun passed to them, and order matters: the four rights are set before their
 * holders, which are chosen by those rights. Command2_Click opens a run after a confirmation, goes
 * through the steps and finishes it. RunRegionDerivedFields reuses the village-dependent helpers
 * and neither opens nor finishes the run it is given.
 */
#include "registry/frmFieldLink.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/RegisterRun.h"
#include "registry/RunWindowLayout.h"
#include "registry/frmFeatureCode.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The patches of a contract, or of a household, with their village row.
const char* const kContractPatchVillage =
    "from 林户图斑 l, 图斑 t, 视图_地区管理 v where l.合同编号 = 合同.编号 and t.编号 = l.图斑编号 "
    "and v.嘎查村编号 = t.嘎查村编号";
const char* const kContractHousehold = "from 林户图斑 l, 林户 h where l.合同编号 = 合同.编号 and h.编号 = l.林户编号";

// The contracts or households of patches whose 林木权属 is one of `owners`.
QString OfPatchesOwned(const char* key, const char* owners) {
  // The result is a parenthesised subquery, to follow an "in " in the caller's statement. The
  // owners are spliced in as SQL, so they must arrive quoted: "'国有', '集体'" gives in ('国有', '集体').
  return QStringLiteral("(select l.%1 from 林户图斑 l, 图斑 t where t.编号 = l.图斑编号 and t.林木权属 in (%2))")
      .arg(U(key), U(owners));
}

// 合同.<holder> = the village of a linked patch where the right is "否", the
// household where it is "是".
void SetHolders(RegisterRun& run, const char* right, const char* holder, bool villageSide,
                bool householdSide) {
  // The exists test repeats the subquery's joins. Without it a contract with no linked patch, or
  // whose patch's village is absent from the view, would get a null holder; with it the old value
  // stays. With patches in several villages, limit 1 takes one of them in no defined order.
  if (villageSide)
    run.Exec(QStringLiteral("update 合同 set %2 = (select v.嘎查村 %3 limit 1) where %1 = '否' and "
                            "exists (select 1 %3)")
                 .arg(U(right), U(holder), U(kContractPatchVillage)));
  if (householdSide)
    run.Exec(QStringLiteral("update 合同 set %2 = (select h.单位或个人 %3 limit 1) where %1 = '是' and "
                            "exists (select 1 %3)")
                 .arg(U(right), U(holder), U(kContractHousehold)));
}

const char* const kRights[][2] = {{"林地所有权", "林地所有权权利人"},
                                  {"林地使用权", "林地使用权权利人"},
                                  {"森林或林木所有权", "森林或林木所有权权利人"},
                                  {"森林或林木使用权", "森林或林木使用权权利人"}};

void FillAddresses(RegisterRun& run) {
  const char* const fromPatch =
      "from 林户图斑 l, 图斑 t, 视图_地区管理 v where l.林户编号 = 林户.编号 and t.编号 = l.图斑编号 "
      "and v.嘎查村编号 = t.嘎查村编号";
  const QString empty = QStringLiteral("(通讯地址 is null or 通讯地址 = '')");
  // Patches go first because they can add the 组社. coalesce is needed since one null part would
  // make the whole concatenation null.
  run.Exec(QStringLiteral("update 林户 set 通讯地址 = ? || (select coalesce(v.苏木镇, '') || "
                          "coalesce(v.嘎查村, '') || coalesce(t.组社, '') %1 limit 1) where %2 and "
                          "exists (select 1 %1)")
               .arg(U(fromPatch), empty),
           {myUnitName()});
  // Households still without an address, such as those with no linked patch, fall back on their
  // own village code. Run before the patch-based statement, this one would fill their addresses
  // without the 组社.
  run.Exec(QStringLiteral("update 林户 set 通讯地址 = ? || (select coalesce(v.苏木镇, '') || "
                          "coalesce(v.嘎查村, '') from 视图_地区管理 v where v.嘎查村编号 = 林户.嘎查村编号) "
                          "where %1 and 嘎查村编号 in (select 嘎查村编号 from 视图_地区管理)")
               .arg(empty),
           {myUnitName()});
}

void SetLettingParties(RegisterRun& run) {
  const char* const both =
      "from 林户图斑 l, 图斑 t, 视图_地区管理 v, 林户 h where l.合同编号 = 合同.编号 and t.编号 = l.图斑编号 "
      "and v.嘎查村编号 = t.嘎查村编号 and h.编号 = l.林户编号";
  // Both parties change together or not at all: a contract for which the joins find no patch,
  // village and household keeps its old values.
  run.Exec(QStringLiteral("update 合同 set 发包方 = (select v.嘎查村 %1 limit 1), 承包方 = (select "
                          "h.单位或个人 %1 limit 1) where exists (select 1 %1)")
               .arg(U(both)));
}

void SetLocations(RegisterRun& run) {
  // Unlike the addresses, an existing 座落 is replaced. A patch whose village is not in the view is
  // skipped, as the subquery would be null there and wipe the text.
  run.Exec(QStringLiteral(
      "update 图斑 set 座落 = (select coalesce(v.苏木镇, '') || coalesce(v.嘎查村, '') from 视图_地区管理 v "
      "where v.嘎查村编号 = 图斑.嘎查村编号) || coalesce(组社, '') where 嘎查村编号 in (select 嘎查村编号 "
      "from 视图_地区管理)"));
}

// Shares that are not numbers become the number they name.
void NumberShares(RegisterRun& run) {
  if (run.Stopped()) return;
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 编号, 占有面积 from 共有权利人"), rs, false)) {
    run.Fail(myDbProject().Connection.LastError().Description);
    return;
  }
  // Changes are collected first and written after the recordset is closed, so no row is updated
  // under the open cursor.
  QList<QPair<QString, double>> changes;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString share = myVBNormal().FieldValue(rs.Fields(1)).trimmed();
    // A blank share is not skipped: ShareNumber finds no digits in it, so it is stored as 0.
    if (!share.isEmpty() && vb::IsNumeric(share)) continue;
    changes.append({myVBNormal().FieldValue(rs.Fields(0)), mFunction::ShareNumber(share)});
  }
  rs.Close();
  // Fifteen significant digits keep large numbers whole: 1234567.5 stays so, where the default six
  // would give 1.23457e+06.
  for (const auto& [id, number] : changes)
    run.Exec(QStringLiteral("update 共有权利人 set 占有面积 = ? where 编号 = ?"), {QString::number(number, 'g', 15), id});
}

}  // namespace

namespace mFunction {

double ShareNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("\\d+(\\.\\d+)?"));
  const QRegularExpressionMatch m = number.match(text);
  return m.hasMatch() ? m.captured(0).toDouble() : 0;
}

void RunRegionDerivedFields(RegisterRun& run) {
  FillAddresses(run);
  // The rights are used as stored, not reset here. Holders that are households do not depend on
  // the region and are left alone.
  for (const auto& r : kRights) SetHolders(run, r[0], r[1], true, false);
  SetLettingParties(run);
  SetLocations(run);
  RecomputeApplicationNumbers(run);
}

}  // namespace mFunction

frmFieldLink::frmFieldLink(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("字段关联"));
  setAttribute(Qt::WA_DeleteOnClose);
  QGroupBox* frame = ProgressFrame(this, &ProgressBar1);
  // One unit for each step() call in Command2_Click; the clamp there uses the same 8.
  ProgressBar1->SetMax(8);
  LayRunWindow(this, frame, &Command2, &Command1, 4695, 1800);
  vb::Declare(Command2, vb::Effect::Changes);
  connect(Command2, &QPushButton::clicked, this, &frmFieldLink::Command2_Click);
}

frmFieldLink* frmFieldLink::ShowWindow(QWidget* owner) {
  static QPointer<frmFieldLink> window;
  return ShowSingleWindow(window, [owner] { return new frmFieldLink(owner); });
}

void frmFieldLink::Command2_Click() {
  // The run replaces values of the whole register: it asks first, and Enter
  // keeps them.
  if (vb::MsgBox(QStringLiteral("关联字段将按登记数据重新计算林户、合同、图斑、调查和共有权利人的关联字段,"
                                "替换其中原有的值,是否继续？"),
                 vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored, QStringLiteral("提示")) != vb::vbYes)
    return;
  ProgressBar1->SetValue(0);
  const auto step = [this] { ProgressBar1->SetValue(std::min(ProgressBar1->Value() + 1, 8)); };
  RegisterRun run;
  if (!run.Open()) return;
  run.Exec(QStringLiteral("update 林户 set 法定代表人 = 单位或个人 where 编号 in ") +
           OfPatchesOwned("林户编号", "'个体'"));
  step();
  FillAddresses(run);
  step();
  run.Exec(QStringLiteral("update 合同 set 林地所有权 = '否', 林地使用权 = '是', 森林或林木所有权 = '是', "
                          "森林或林木使用权 = '是' where 编号 in ") +
           OfPatchesOwned("合同编号", "'个体'"));
  // A contract with patches of both kinds is matched by both statements and this later one wins,
  // so its 林地所有权 ends as '是'. The contract form below follows the same order.
  run.Exec(QStringLiteral("update 合同 set 林地所有权 = '是', 林地使用权 = '是', 森林或林木所有权 = '是', "
                          "森林或林木使用权 = '是' where 编号 in ") +
           OfPatchesOwned("合同编号", "'国有', '集体'"));
  step();
  run.Exec(QStringLiteral("update 合同 set 合同形式 = '家庭承包形式' where 编号 in ") +
           OfPatchesOwned("合同编号", "'个体'"));
  run.Exec(QStringLiteral("update 合同 set 合同形式 = '其它承包形式' where 编号 in ") +
           OfPatchesOwned("合同编号", "'集体', '国有'"));
  step();
  // Reads the rights just written. A contract with only 个体 patches has 否, 是, 是, 是, so the village
  // becomes holder of 林地所有权 and the household of the other three.
  for (const auto& r : kRights) SetHolders(run, r[0], r[1], true, true);
  step();
  SetLettingParties(run);
  step();
  SetLocations(run);
  step();
  mFunction::RecomputeApplicationNumbers(run);
  // Land without trees has no stand.
  run.Exec(QStringLiteral(
      "update 调查 set 郁闭度 = null, 整地方式 = null, 造林方式 = null, 株行距 = null, 成活率 = null, "
      "保存率 = null, 平均年龄 = null, 龄级 = null, 平均树高 = null, 平均直径 = null, 小班蓄积量 = null, "
      "公顷蓄积量 = null where 图斑编号 in (select 编号 from 图斑 where 林地种类 = '宜林地')"));
  run.Exec(QStringLiteral(
      "update 图斑 set 工程类别 = null, 森林类别 = null, 公益林类型 = null, 事权级 = null, 起源 = null, "
      "优势树种 = null, 树种组成 = null, 造林年度 = null where 林地种类 = '宜林地' and 编号 in (select "
      "图斑编号 from 调查)"));
  // Only a blank 组社 is filled. FillAddresses reads the patch's 组社, not this one, so it does not
  // depend on this step.
  run.Exec(QStringLiteral(
      "update 林户 set 组社 = (select t.组社 from 林户图斑 l, 图斑 t where l.林户编号 = 林户.编号 and "
      "t.编号 = l.图斑编号 limit 1) where (组社 is null or 组社 = '') and exists (select 1 from 林户图斑 l, "
      "图斑 t where l.林户编号 = 林户.编号 and t.编号 = l.图斑编号)"));
  step();
  NumberShares(run);
  run.Finish(QStringLiteral("登记数据"), QStringLiteral("关联完毕！"));
}
