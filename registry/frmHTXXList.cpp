#include "registry/frmHTXXList.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/mFunction.h"

using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

QPointer<frmHTXXList>& TheWindow() {
  static QPointer<frmHTXXList> window;
  return window;
}

frmHTXXList::ContractPrinter& ThePrinter() {
  static frmHTXXList::ContractPrinter printer;
  return printer;
}

// The notice of a function whose document is not written by the program yet.
QString NotYetText(const QString& function) {
  return QStringLiteral("“") + function + QStringLiteral("”功能尚未提供。");
}

}  // namespace

frmHTXXList::frmHTXXList(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmHTXXList"));
  setWindowTitle(QStringLiteral("合同列表"));
  setAttribute(Qt::WA_DeleteOnClose, false);

  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  const QList<QPair<const char*, int>> columns = {
      {"合同字号", 900}, {"苏木镇", 1600},   {"嘎查村", 1600}, {"林地权属", 900},
      {"林木权属", 900}, {"合同形式", 1600}, {"联户", 800},    {"状态", 900}};
  for (const auto& [header, width] : columns)
    ListView1->ColumnHeaders().Add(QString::fromUtf8(header), width);
  ListView1->setFixedSize(PxX(9645), PxY(2835));

  Command1 = new QPushButton(QStringLiteral("打印"), this);
  Command2 = new QPushButton(QStringLiteral("详细(&O)"), this);
  Command3 = new QPushButton(QStringLiteral("返回(&C)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {Command1, Command2, Command3}) {
    b->setFixedSize(PxX(900), PxY(400));
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, PxX(60), PxY(40));
  layout->setSpacing(PxY(40));
  layout->addWidget(ListView1);
  layout->addLayout(buttons);

  connect(ListView1, &ctl::ListView::ItemClick, this, &frmHTXXList::ChooseRow);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &frmHTXXList::ChooseRow);
  connect(ListView1, &ctl::ListView::DblClick, this, &frmHTXXList::Command2_Click);
  connect(Command1, &QPushButton::clicked, this, &frmHTXXList::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmHTXXList::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &QWidget::close);
  setFixedSize(QSize(PxX(9660), PxY(3315)).expandedTo(minimumSizeHint()));
}

frmHTXXList* frmHTXXList::Instance() { return TheWindow(); }

void frmHTXXList::SetContractPrinter(ContractPrinter printer) { ThePrinter() = std::move(printer); }

frmHTXXList* frmHTXXList::ShowFor(QWidget* owner, const QString& householdId, mo::Map* map,
                                  const frmHTXX::MainLink& main) {
  QPointer<frmHTXXList>& w = TheWindow();
  SingleWindowOf(w, owner, [owner] { return new frmHTXXList(owner); });
  w->SelectID = householdId;
  w->mMap1 = map;
  w->mMain = main;
  // Listed now, for a window already shown too (another household).
  w->mActivation.ReloadForShowing(w->isActiveWindow());
  ShowCentred(w);
  return w;
}

void frmHTXXList::ShowAgain() {
  mActivation.ReloadForShowing(isActiveWindow());
  show();
  raise();
  activateWindow();
}

bool frmHTXXList::event(QEvent* e) {
  // Back from another window: the register may have changed meanwhile.
  mActivation.Event(e);
  return QWidget::event(e);
}

void frmHTXXList::Form_Activate() { mActivation.Reload(); }

void frmHTXXList::Reload() {
  mFunction::GroupHouseholdCertificates(SelectID);
  ListView1->ListItems().Clear();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select distinct * from 视图_合同 where 林户编号=?"),
                          QVariantList{SelectID}, rs, true))
    myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("编号"));
}

void frmHTXXList::ChooseRow(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i)
    ListView1->ListItems().Item(i).SetChecked(false);
  item.SetChecked(true);
  ListView1->SetSelectedItem(item);
}

void frmHTXXList::Command1_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  const QString form = myVBNormal().GetListViewValue(*ListView1, item, QStringLiteral("合同形式"));
  if (form != QStringLiteral("家庭承包形式") && form != QStringLiteral("其它承包形式")) return;
  if (ThePrinter())
    ThePrinter()(item.Tag().toString(), form);
  else
    vb::MsgBox(NotYetText(Command1->text()), vb::vbInformation, QStringLiteral("提示"));
}

void frmHTXXList::Command2_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  frmHTXX::ShowFor(parentWidget(), item.Tag().toString(), mMap1, mMain, false);
  hide();
}
