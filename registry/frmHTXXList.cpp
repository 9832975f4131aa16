/*
 * Lists the contracts of one household and opens or prints the one picked. ShowFor puts the
 * household, map and main-window link into the single window and reloads it. Each row carries the
 * contract's 编号 as its Tag, which is what both the detail window and the printer receive. Opening
 * a contract hides this window, and frmHTXX brings it back through ShowAgain when it closes.
 */
#include "registry/frmHTXXList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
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

// Kept outside the window, so a printer can be set before the list is first shown and outlives
// each window. Until then it is empty and tests as false.
frmHTXXList::ContractPrinter& ThePrinter() {
  static frmHTXXList::ContractPrinter printer;
  return printer;
}

// The notice of a function whose document is not written by the program yet.
QString NotYetText(const QString& function) {
  return QStringLiteral("“") + function + QStringLiteral("”功能尚未提供。");
}

}  // namespace

frmHTXXList::frmHTXXList(QWidget* parent) : RegisterListWindow(parent, QStringLiteral("合同列表")) {
  setObjectName(QStringLiteral("frmHTXXList"));
  // The headings are also the names by which values are found: Command1_Click reads 合同形式 by its
  // heading.
  AddColumns({{"合同字号", 900}, {"苏木镇", 1600}, {"嘎查村", 1600}, {"林地权属", 900},
              {"林木权属", 900}, {"合同形式", 1600}, {"联户", 800}, {"状态", 900}});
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

  // A click or a tick leaves one row ticked, so the check boxes work as a single choice.
  connect(ListView1, &ctl::ListView::ItemClick, this, &mListView::CheckOnly);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &mListView::CheckOnly);
  connect(ListView1, &ctl::ListView::DblClick, this, &frmHTXXList::Command2_Click);
  connect(Command1, &QPushButton::clicked, this, &frmHTXXList::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmHTXXList::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &QWidget::close);
  // At least 9660 by 3315 twips, and larger where the fonts need more room.
  setFixedSize(QSize(PxX(9660), PxY(3315)).expandedTo(minimumSizeHint()));
}

frmHTXXList* frmHTXXList::Instance() { return TheWindow(); }

void frmHTXXList::SetContractPrinter(ContractPrinter printer) { ThePrinter() = std::move(printer); }

frmHTXXList* frmHTXXList::ShowFor(QWidget* owner, const QString& householdId, mo::Map* map,
                                  const frmHTXX::MainLink& main) {
  QPointer<frmHTXXList>& w = TheWindow();
  SingleWindowOf(w, owner, [owner] { return new frmHTXXList(owner); });
  // The household has to be set before ReloadForShowing, because Reload queries by SelectID.
  w->SelectID = householdId;
  w->mMap1 = map;
  w->mMain = main;
  // Listed now, for a window already shown too (another household).
  w->ReloadForShowing();
  ShowCentred(w);
  return w;
}

void frmHTXXList::Reload() {
  // The grouping runs before the query, so the list shows the contracts as they stand after it.
  mFunction::GroupHouseholdCertificates(SelectID);
  // Emptied before the query, so that a failure cannot leave the contracts of another household on
  // show.
  ListView1->ListItems().Clear();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select distinct * from 视图_合同 where 林户编号=?"),
                          QVariantList{SelectID}, rs, true))
    myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("编号"));
}

void frmHTXXList::Command1_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  const QString form = myVBNormal().GetListViewValue(*ListView1, item, QStringLiteral("合同形式"));
  // A contract of another form, or with none, is passed over without a message.
  if (form != QStringLiteral("家庭承包形式") && form != QStringLiteral("其它承包形式")) return;
  // The printer gets the contract's 编号 and its form. With no printer set, the user sees a notice
  // naming the button's text.
  if (ThePrinter())
    ThePrinter()(item.Tag().toString(), form);
  else
    vb::MsgBox(NotYetText(Command1->text()), vb::vbInformation, QStringLiteral("提示"));
}

void frmHTXXList::Command2_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  // The owner is this window's parent, not the list itself, which is about to be hidden. The false
  // for isOne is what makes the list return after closing.
  frmHTXX::ShowFor(parentWidget(), item.Tag().toString(), mMap1, mMain, false);
  // Hidden and not closed, so the household and its map link are kept for the return.
  hide();
}
