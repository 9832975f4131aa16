#include "registry/frmHTCode.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>
#include <set>
#include <vector>

#include "foundation/SingleWindow.h"
#include "data/RecordBuilders.h"
#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/ReplacedValues.h"
#include "registry/mFunction.h"

namespace mFunction {

namespace {

// One contract of the selection under one village.
struct Selected {
  QVariant village, form;
  QString contract;
  bool numbered = false;  // holds a 合同字号 now
};

bool Fail(const ado::Connection& c) {
  records::ShowError(true, c.LastError().Description);
  return false;
}

// The contracts linked to a patch whose link names a "申请" certificate, one
// per contract and village, by village, form, old number and id.
bool ReadSelection(VBDbOper& db, bool keepNumbers, std::vector<Selected>* out) {
  const QString sql = QStringLiteral(
      "select t.嘎查村编号, h.合同形式, h.合同字号, h.编号 from ((林户图斑 l inner join 林权证 z on "
      "z.编号 = l.林权证编号) inner join 图斑 t on t.编号 = l.图斑编号) inner join 合同 h on "
      "h.编号 = l.合同编号 where z.状态 = ?%1 group by t.嘎查村编号, h.合同形式, h.合同字号, "
      "h.编号 order by t.嘎查村编号, h.合同形式, h.合同字号, h.编号")
                          .arg(keepNumbers ? QStringLiteral(" and (h.合同字号 is null or h.合同字号 = 0)")
                                           : QString());
  QStringList columns;
  return db.ReadRows(sql, {QStringLiteral("申请")}, &columns,
                     [&](const QVector<QVariant>& row) {
                       const bool numbered = !row[2].isNull() && row[2].toLongLong() != 0;
                       out->push_back({row[0], row[1], row[3].toString(), numbered});
                       return true;
                     });
}

// Writes `number` into the contract unless another contract of the village
// and form holds it; *written tells whether it did.
bool WriteNumber(ado::Connection& c, const Selected& s, int number, bool* written) {
  qint64 affected = 0;
  if (!c.Execute(QStringLiteral(
                     "update 合同 set 合同字号 = ? where 编号 = ? and not exists (select 1 from "
                     "(图斑 t inner join 林户图斑 l on l.图斑编号 = t.编号) inner join 合同 h on "
                     "h.编号 = l.合同编号 where t.嘎查村编号 = ? and +h.合同形式 = ? and "
                     "h.合同字号 = ? and h.编号 <> ?)"),
                 {number, s.contract, s.village, s.form, number, s.contract}, &affected))
    return Fail(c);
  *written = affected > 0;
  return true;
}

bool Number(VBDbOper& db, bool keepNumbers, const NumberingProgress& progress) {
  ado::Connection& c = db.Connection;
  // A write first takes the file's write lock, so that a second run waits
  // here until this one has committed and then reads what it wrote.
  if (!c.Execute(QStringLiteral("update 合同 set 合同字号 = 合同字号 where 1 = 0"))) return Fail(c);
  std::vector<Selected> rows;
  if (!ReadSelection(db, keepNumbers, &rows)) return false;
  const int max = int(rows.size());
  if (progress) progress(0, max);
  if (!keepNumbers) {
    // The selection's old numbers are free for it again; those of other
    // contracts stay taken.
    std::set<QString> cleared;
    for (const Selected& s : rows)
      if (cleared.insert(s.contract).second &&
          !c.Execute(QStringLiteral("update 合同 set 合同字号 = null where 编号 = ?"), {s.contract}))
        return Fail(c);
  }
  std::set<qint64> taken;
  qint64 next = 1;
  for (int i = 0; i < max; ++i) {
    const Selected& s = rows[size_t(i)];
    if (i == 0 || s.village != rows[size_t(i) - 1].village || s.form != rows[size_t(i) - 1].form) {
      taken.clear();
      if (!TakenContractNumbers(db, s.village.toString(), s.form.toString(), &taken)) return false;
      next = 1;
    }
    for (;;) {
      const int n = LowestFreeContractNumber(taken, next);
      bool written = false;
      if (!WriteNumber(c, s, n, &written)) return false;
      if (written) {
        taken.insert(n);
        next = n + 1;
        break;
      }
      // Another contract holds n after all: read the village's numbers again
      // and take the next free one. A contract that is gone is passed over.
      std::set<qint64> now;
      if (!TakenContractNumbers(db, s.village.toString(), s.form.toString(), &now)) return false;
      if (!now.count(n)) break;
      taken.insert(now.begin(), now.end());
    }
    if (progress) progress(i + 1, max);
  }
  return true;
}

}  // namespace

bool NumberContracts(VBDbOper& db, bool keepNumbers, const NumberingProgress& progress) {
  if (!Roles::RequireKnown()) return false;
  if (!db.OpenDataBase(QString(), true)) return false;
  ado::Connection& c = db.Connection;
  if (!c.BeginTrans()) return Fail(c);
  bool ok = Number(db, keepNumbers, progress);
  if (ok && !c.CommitTrans()) ok = Fail(c);
  if (!ok) c.RollbackTrans();
  return ok;
}

qsizetype NumberedContracts(VBDbOper& db) {
  if (!db.OpenDataBase(QString(), true)) return -1;
  std::vector<Selected> rows;
  if (!ReadSelection(db, false, &rows)) return -1;
  std::set<QString> numbered;
  for (const Selected& s : rows)
    if (s.numbered) numbered.insert(s.contract);
  return qsizetype(numbered.size());
}

}  // namespace mFunction

namespace {

QPointer<frmHTCode>& TheWindow() {
  static QPointer<frmHTCode> window;
  return window;
}

int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

}  // namespace

frmHTCode::frmHTCode(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("设置合同字号"));
  setModal(false);

  Check1 = new QCheckBox(QStringLiteral("保留原有设置的合同字号"), this);
  Check1->setChecked(true);
  Label1 = new QLabel(QStringLiteral("进度"), this);
  ProgressBar1 = new ctl::ProgressBar(this);
  ProgressBar1->setTextVisible(false);
  Command1 = new QPushButton(QStringLiteral("确定"), this);
  Command2 = new QPushButton(QStringLiteral("返回"), this);

  auto* frame = new QGroupBox(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(Label1);
  bar->addWidget(ProgressBar1, 1);
  auto* inFrame = new QVBoxLayout(frame);
  inFrame->addWidget(Check1);
  inFrame->addLayout(bar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addStretch(1);
  layout->addLayout(buttons);
  setFixedSize(Pixels(4695), Pixels(2055));

  connect(Command1, &QPushButton::clicked, this, &frmHTCode::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QDialog::close);
}

frmHTCode* frmHTCode::ShowWindow(QWidget* owner) {
  QPointer<frmHTCode>& w = TheWindow();
  if (!w) w = new frmHTCode(owner);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

frmHTCode* frmHTCode::Instance() { return TheWindow(); }

void frmHTCode::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Each opening starts as the window was made: keeping the numbers, no progress.
  Check1->setChecked(true);
  ProgressBar1->SetMin(0);
  ProgressBar1->SetValue(0);
  Command1->setEnabled(Roles::IsKnown());
  ReplacedValues::Open(Command1, Command1, Check1);
  CentreOnScreen(this);
}

void frmHTCode::Command1_Click() {
  if (!Check1->isChecked() && Roles::IsKnown() &&
      !ReplacedValues::Accepted(mFunction::NumberedContracts(myDbProject()), QStringLiteral("合同字号")))
    return;
  const bool done = mFunction::NumberContracts(
      myDbProject(), Check1->isChecked(), [this](int value, int max) {
        if (value == 0) {
          ProgressBar1->SetValue(0);
          ProgressBar1->SetMax(max > 0 ? max : 1);
        }
        ProgressBar1->SetValue(value);
        // The run holds the window; the bar is repainted at each percent.
        if (max > 0 && (value * 100LL / max) != ((value - 1) * 100LL / max)) ProgressBar1->repaint();
      });
  if (done)
    vb::MsgBox(QStringLiteral("设置完毕！"), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
  else if (Roles::IsKnown())
    vb::MsgBox(QStringLiteral("设置失败,合同字号未改变！"), vb::vbOKOnly | vb::vbInformation,
               QStringLiteral("提示"));
}
