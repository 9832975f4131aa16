#include "registry/frmLQZList.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantList>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Screen.h"
#include "registry/mFunction.h"

namespace {

QPointer<frmLQZList>& TheWindow() {
  static QPointer<frmLQZList> window;
  return window;
}

int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

}  // namespace

void ReloadOnActivation::ReloadForShowing(bool active) {
  Reload();
  mSkipActivation = !active;
}

void ReloadOnActivation::Reload() {
  if (mReloading) return;
  mReloading = true;
  mReload();
  mReloading = false;
}

void ReloadOnActivation::Event(const QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && mReloading) {
    mSkipActivation = true;  // a box of the reload took the activation
  } else if (event->type() == QEvent::WindowActivate) {
    if (mSkipActivation)
      mSkipActivation = false;
    else
      Reload();
  }
}

frmLQZList::frmLQZList(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("林权证列表"));
  setAttribute(Qt::WA_DeleteOnClose, false);

  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  const QList<QPair<const char*, int>> columns = {
      {"林权证字号", 1200}, {"图斑苏木镇", 1600}, {"图斑嘎查村", 1600}, {"林地权属", 900},
      {"林木权属", 900},    {"联户", 800},        {"状态", 900}};
  int width = 0;
  for (const auto& [header, twips] : columns) {
    ListView1->ColumnHeaders().Add(QString::fromUtf8(header), twips);
    width += twips;
  }
  ListView1->setMinimumSize(Pixels(width + 600), Pixels(3000));

  Command1 = new QPushButton(QStringLiteral("详细(&O)"), this);
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("返回(&C)"), this);
  Command2->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1, 1);
  layout->addLayout(buttons);

  connect(ListView1, &ctl::ListView::ItemClick, this, &frmLQZList::ChooseRow);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &frmLQZList::ChooseRow);
  connect(ListView1, &ctl::ListView::DblClick, this, &frmLQZList::Command1_Click);
  connect(Command1, &QPushButton::clicked, this, &frmLQZList::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
}

frmLQZList* frmLQZList::Instance() { return TheWindow(); }

frmLQZList* frmLQZList::ShowFor(QWidget* owner, const QString& householdId, mo::Map* map,
                                const frmLQZ::MainLink& main) {
  QPointer<frmLQZList>& w = TheWindow();
  SingleWindowOf(w, owner, [owner] { return new frmLQZList(owner); });
  w->SelectID = householdId;
  w->mMap = map;
  w->mMain = main;
  w->ShowLoaded();
  CentreOnScreen(w);
  return w;
}

void frmLQZList::ShowAgain() { ShowLoaded(); }

void frmLQZList::ShowLoaded() {
  mActivation.ReloadForShowing(isActiveWindow());
  show();
  raise();
  activateWindow();
}

bool frmLQZList::event(QEvent* e) {
  mActivation.Event(e);
  return QWidget::event(e);
}

void frmLQZList::Form_Activate() { mActivation.Reload(); }

void frmLQZList::Reload() {
  mFunction::GroupHouseholdCertificates(SelectID);
  ListView1->ListItems().Clear();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select distinct 编号,林权证字号,图斑苏木镇,图斑嘎查村,林地权属,"
                                         "林木权属,联户,状态 from 视图_林权证 where 林户编号=?"),
                          QVariantList{SelectID}, rs, true))
    myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("编号"));
}

void frmLQZList::ChooseRow(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i) ListView1->ListItems().Item(i).SetChecked(false);
  item.SetChecked(true);
  ListView1->SetSelectedItem(item);
}

void frmLQZList::Command1_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  frmLQZ::ShowFor(parentWidget(), item.Tag().toString(), false, mMap, mMain);
  hide();
}
