/*
 * Lists the certificates of a patch's household and relinks the patch to the one that is ticked.
 * Reload finds the household through the patch's link row, ChooseTarget ticks a row if
 * RefusalOfTarget has no objection, and Command1_Click passes the 编号 kept in that row's tag to
 * MovePatch. Refusals travel as status-line texts, where an empty string means yes or done. Edits
 * follows the ticked target, so that leaving the window or switching to another patch can ask
 * first.
 */
#include "registry/frmLQZChange.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantList>

#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Screen.h"
#include "registry/Deletion.h"
#include "platform/vb/Interaction.h"

namespace {

// A certificate holds at most this many patches, as the regroup packs them.
constexpr qint64 kCertificatePatches = 6;

// Plain UTF-8 bytes, so each use goes through QString::fromUtf8.
const char* const kFailed = "提示:转移失败！";

QPointer<frmLQZChange>& TheWindow() {
  static QPointer<frmLQZChange> window;
  return window;
}

// The first column of the first row as a number; false when the query failed.
bool Count(const QString& sql, const QVariantList& params, qint64* count) {
  // On failure *count keeps the caller's value, so the return value must be tested before the
  // number is used. A result without rows counts as 0.
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  *count = rs.Eof() ? 0 : rs.Fields(0).Value().toLongLong();
  return true;
}

// The patch's link row: its household and its certificate; false when the
// read failed or the patch is in no household.
bool LinkOf(const QString& patchId, QString* household, QString* certificate) {
  // Both outputs are written after a row has been read; on false they are as the caller left them.
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 林户编号,林权证编号 from 林户图斑 where 图斑编号=?"),
                           QVariantList{patchId}, rs, true) ||
      rs.Eof())
    return false;
  *household = myVBNormal().FieldValue(rs.Fields(0));
  *certificate = myVBNormal().FieldValue(rs.Fields(1));
  return true;
}

}  // namespace

frmLQZChange::frmLQZChange(QWidget* parent) : RegisterListWindow(parent, QStringLiteral("转移小班")) {
  const int width = AddColumns({{"序号", 800}, {"林权证字号", 3500}, {"状态", 800}});
  ListView1->setMinimumSize(vb::Screen::PxX(width + 600), vb::Screen::PxX(2500));

  Label1 = new QLabel(QStringLiteral("提示:选择要转移到的林权证后点击[转移]"), this);
  Label1->setStyleSheet(QStringLiteral("color: red"));
  Command1 = new QPushButton(QStringLiteral("转移(&O)"), this);
  vb::Declare(Command1, vb::Effect::Saves);
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("返回(&C)"), this);
  Command2->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1, 1);
  layout->addWidget(Label1);
  layout->addLayout(buttons);

  connect(ListView1, &ctl::ListView::ItemClick, this, &frmLQZChange::ChooseTarget);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &frmLQZChange::ChooseTarget);
  connect(Command1, &QPushButton::clicked, this, &frmLQZChange::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  Edits = new UnsavedEdits(this);
  Edits->SavedBy({Command1});
  setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
}

frmLQZChange* frmLQZChange::Instance() { return TheWindow(); }

frmLQZChange* frmLQZChange::ShowFor(QWidget* owner, const QString& patchId) {
  QPointer<frmLQZChange>& w = TheWindow();
  SingleWindowOf(w, owner, [owner] { return new frmLQZChange(owner); });
  // A target ticked but not moved into is asked about before the window takes another patch. If
  // the user stays, the old patch remains and the window is merely brought forward.
  if (w->isVisible() && !w->Edits->MayLeave()) {
    ShowCentred(w);
    return w;
  }
  w->SelectID = patchId;
  // Set before the reload, since ticking a kept target again in there writes its own status text.
  w->SetStatus(QStringLiteral("提示:选择要转移到的林权证后点击[转移]"));
  w->ReloadForShowing();
  ShowCentred(w);
  return w;
}

void frmLQZChange::SetStatus(const QString& text) { Label1->setText(text); }

void frmLQZChange::Reload() {
  // A target ticked and not moved into yet stays ticked when the list is
  // read again (on each activation), if it still takes the patch.
  const ctl::ListItem ticked = ListView1->SelectedItem();
  // Must be read before Edits->Loaded() and the clearing of the list. The 编号 is remembered and not
  // the row number, because the new list may number its rows differently.
  const QString kept =
      !ticked.IsNothing() && ticked.Checked() && Edits->Modified() ? ticked.Tag().toString() : QString();
  Edits->Loaded();
  ListView1->ListItems().Clear();
  mCurrentCertificate.clear();
  Command1->setEnabled(Roles::IsClerk());
  QString household;
  ado::Recordset rs;
  // LinkOf also fills mCurrentCertificate, which was cleared above so that a failed read leaves it
  // empty. Without a link row the second query is skipped and the list stays empty. The subselect
  // finds certificates through the household's links, so one that holds none of its patches does
  // not appear.
  if (LinkOf(SelectID, &household, &mCurrentCertificate) &&
      myDbProject().Query(QStringLiteral("select 编号,林权证字号,状态 from 林权证 where 编号 in "
                                         "(select 林权证编号 from 林户图斑 where 林户编号=?) "
                                         "order by 编号"),
                          QVariantList{household}, rs, true)) {
    const VBNormal& normal = myVBNormal();
    for (int n = 1; !rs.Eof(); rs.MoveNext(), ++n) {
      const ctl::ListItem item = ListView1->ListItems().Add();
      item.SetText(QString::number(n));
      for (const char* column : {"林权证字号", "状态"}) {
        const QString name = QString::fromUtf8(column);
        normal.SetListViewValue(*ListView1, item, name, normal.FieldValue(rs.Fields(name)));
      }
      item.SetTag(normal.FieldValue(rs.Fields(QStringLiteral("编号"))));
    }
  }
  // ChooseTarget repeats the whole check: a target that has filled up meanwhile loses its tick,
  // and the status line says why.
  for (int i = 1; !kept.isEmpty() && i <= ListView1->ListItems().Count(); ++i)
    if (ListView1->ListItems().Item(i).Tag().toString() == kept) ChooseTarget(ListView1->ListItems().Item(i));
}

// The state is tested first because it needs no query. The limit is compared before the move: a
// certificate with five patches accepts one and then holds six, while one with six refuses.
QString frmLQZChange::RefusalOfTarget(const QString& patchId, const QString& certificateId,
                                      const QString& state, bool* failed) {
  if (failed) *failed = false;
  if (state != QStringLiteral("申请"))
    return QStringLiteral("提示:不能转移到") + state + QStringLiteral("的林权证里");
  qint64 here = 0, patches = 0;
  // The patches of the target are counted when the patch is not already on it. Otherwise patches
  // stays 0, which does no harm, as the test of here below returns first. A patch on its own full
  // certificate is therefore told that it is already there, not that the certificate is full.
  if (!Count(QStringLiteral("select count(*) from 林户图斑 where 图斑编号=? "
                            "and 林权证编号=?"),
             {patchId, certificateId}, &here) ||
      (here == 0 && !Count(QStringLiteral("select count(*) from 林户图斑 where 林权证编号=?"),
                           {certificateId}, &patches))) {
    // The text is not empty either, so a caller that passes no `failed` still treats a failed read
    // as a refusal.
    if (failed) *failed = true;
    return QString::fromUtf8(kFailed);
  }
  if (here > 0) return QStringLiteral("提示:该图斑已在此林权证里");
  if (patches >= kCertificatePatches) return QStringLiteral("提示:该林权证图斑已满,不能转移");
  return QString();
}

void frmLQZChange::ChooseTarget(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  // All ticks go before the check, so a refused row leaves no target ticked and 转移 then does
  // nothing.
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i) ListView1->ListItems().Item(i).SetChecked(false);
  const QString state = myVBNormal().GetListViewValue(*ListView1, item, QStringLiteral("状态"));
  const QString refusal = RefusalOfTarget(SelectID, item.Tag().toString(), state);
  if (!refusal.isEmpty()) {
    SetStatus(refusal);
    return;
  }
  item.SetChecked(true);
  // Reload and Command1_Click look for the tick on the selected row, so tick and selection must be
  // on the same row.
  ListView1->SetSelectedItem(item);
  SetStatus(QStringLiteral("提示:请点击[转移]按钮"));
  Edits->SetModified();
}

QString frmLQZChange::MovePatch(const QString& patchId, const QString& certificateId) {
  // The disabled button is not enough, because this static method can be called without the
  // window.
  if (!Roles::IsClerk()) return QStringLiteral("提示:") + Roles::RefusalText();
  VBDbOper& db = myDbProject();
  // The target is checked again on what the database holds now: a state or
  // a count seen in the list may have changed since.
  QString refusal;
  // Runs inside the transaction opened below. False means roll back, and a reason that the user
  // should see is left in refusal.
  auto move = [&] {
    QString household, former;
    if (!LinkOf(patchId, &household, &former)) return false;
    ado::Recordset rs;
    // The target must also belong to the patch's household. If no such row is found, refusal stays
    // empty and the general failure text is returned.
    if (!db.Query(QStringLiteral("select 状态 from 林权证 where 编号=? and 编号 in "
                                 "(select 林权证编号 from 林户图斑 where 林户编号=?)"),
                  {certificateId, household}, rs, true) ||
        rs.Eof())
      return false;
    bool failed = false;
    refusal = RefusalOfTarget(patchId, certificateId, myVBNormal().FieldValue(rs.Fields(0)), &failed);
    if (!refusal.isEmpty()) return false;
    if (!db.Query(QStringLiteral("update 林户图斑 set 林权证编号=? where 图斑编号=?"),
                  {certificateId, patchId}, true))
      return false;
    // A patch that was on no certificate leaves none behind to tidy up.
    if (former.isEmpty()) return true;
    qint64 left = 0;
    // Counted after the update, so the moved patch no longer belongs to the former certificate. If
    // that held one patch, 0 are left and its row is deleted; if it held three, 2 are left and it
    // stays.
    if (!Count(QStringLiteral("select count(*) from 林户图斑 where 林权证编号=?"), {former}, &left))
      return false;
    return left > 0 || db.Query(QStringLiteral("delete from 林权证 where 编号=?"), {former}, true);
  };
  ado::Connection& c = db.Connection;
  if (!c.BeginTrans()) return QString::fromUtf8(kFailed);
  // A failed commit ends in the rollback too, just like a failed step.
  if (move() && c.CommitTrans()) return QString();
  c.RollbackTrans();
  return refusal.isEmpty() ? QString::fromUtf8(kFailed) : refusal;
}

void frmLQZChange::Command1_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing() || !item.Checked()) return;
  // An issued certificate left without patches goes: the clerk is asked first.
  if (Roles::IsClerk() && !mFunction::AskBeforeIssuedCertificateGoes(SelectID, QStringLiteral("转移")))
    return;
  const QString result = MovePatch(SelectID, item.Tag().toString());
  if (!result.isEmpty()) {
    SetStatus(result);
    return;
  }
  // Marked as saved before closing, so the window does not ask about the target just used.
  Edits->Saved();
  close();
}
