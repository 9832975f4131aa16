/*
 * Lists the certificates of one household in a single window that is reused. ShowFor stores the
 * household id, the map and the main link in that window and then shows it; Reload regroups the
 * household and fills the list from the view, with 编号 as the tag of the row. Command1_Click passes
 * that tag on to the certificate window, together with the stored map and link.
 */
#include "registry/frmLQZList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantList>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Screen.h"
#include "registry/mFunction.h"

namespace {

// The QPointer turns null by itself when the window is destroyed, so Instance cannot hand out a
// dead window.
QPointer<frmLQZList>& TheWindow() {
  static QPointer<frmLQZList> window;
  return window;
}

}  // namespace

frmLQZList::frmLQZList(QWidget* parent) : RegisterListWindow(parent, QStringLiteral("林权证列表")) {
  const int width = AddColumns({{"林权证字号", 1200}, {"图斑苏木镇", 1600}, {"图斑嘎查村", 1600}, {"林地权属", 900},
                                {"林木权属", 900}, {"联户", 800}, {"状态", 900}});
  ListView1->setMinimumSize(vb::Screen::PxX(width + 600), vb::Screen::PxX(3000));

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

  connect(ListView1, &ctl::ListView::ItemClick, this, &mListView::CheckOnly);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &mListView::CheckOnly);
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
  // These three are set before the window is shown, because Reload reads SelectID.
  w->SelectID = householdId;
  w->mMap = map;
  w->mMain = main;
  w->ShowAgain();
  CentreOnScreen(w);
  return w;
}

void frmLQZList::Reload() {
  // Regrouping comes first, since the query below has to read its result.
  mFunction::GroupHouseholdCertificates(SelectID);
  // Cleared before the query, so a failed read leaves an empty list and not the rows of the
  // household shown before.
  ListView1->ListItems().Clear();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select distinct 编号,林权证字号,图斑苏木镇,图斑嘎查村,林地权属,"
                                         "林木权属,联户,状态 from 视图_林权证 where 林户编号=?"),
                          QVariantList{SelectID}, rs, true))
    myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("编号"));
}

void frmLQZList::Command1_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  // The owner passed on is the parent of this list, as the list itself is hidden next.
  frmLQZ::ShowFor(parentWidget(), item.Tag().toString(), false, mMap, mMain);
  hide();
}
