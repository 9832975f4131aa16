/*
 * Lists the library's ".prj" files on two tabs and hands the system read from the chosen one to
 * the registered caller. The constructor builds the controls and then fills the lists, so both
 * static members must be set before a picker is created. Clicks and check marks both pass through
 * CheckOnly, which keeps one mark per list, and the confirm button reads that mark from the
 * current tab. Each entry carries its file's path in its tag, so a file is only read once it is
 * confirmed.
 */
#include "coordwin/frmProjectionList.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "coords/MoProjection.h"
#include "coordwin/frmProjection.h"
#include "foundation/VBDialog.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/SSTab.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

CoordinateSystemCaller* frmProjectionList::GetCoordinateSystemForm = nullptr;
int frmProjectionList::ShowType = 0;

namespace {

QPointer<frmProjectionList> gShowing;

ctl::ListView* NewLibraryList(QWidget* parent) {
  auto* list = new ctl::ListView(parent);
  list->SetCheckboxes(true);
  list->SetFullRowSelect(true);
  list->ColumnHeaders().Add(QStringLiteral("名称"), 6000);
  list->setMinimumSize(vb::Screen::PxX(6400), vb::Screen::PxY(4200));
  return list;
}

}  // namespace

// Only the registered caller clears the pointer, so destroying another caller leaves the current
// registration alone. The picker tests the pointer before each write.
CoordinateSystemCaller::~CoordinateSystemCaller() {
  if (frmProjectionList::GetCoordinateSystemForm == this)
    frmProjectionList::GetCoordinateSystemForm = nullptr;
}

frmProjectionList* frmProjectionList::Showing() { return gShowing.data(); }

// The picker lives on the stack and exec() blocks until it closes, so a pointer from Showing()
// must not be kept beyond that.
void frmProjectionList::ShowPicker() {
  frmProjectionList picker;
  gShowing = &picker;
  picker.exec();
  gShowing = nullptr;
}

frmProjectionList::frmProjectionList(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("常用坐标系统"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  SSTab1 = new ctl::SSTab(this);
  QWidget* geo = SSTab1->AddTab(QStringLiteral("地理坐标系"));
  QWidget* proj = SSTab1->AddTab(QStringLiteral("投影坐标系"));
  ListView1 = NewLibraryList(geo);
  ListView2 = NewLibraryList(proj);
  (new QVBoxLayout(geo))->addWidget(ListView1);
  (new QVBoxLayout(proj))->addWidget(ListView2);
  layout->addWidget(SSTab1);

  auto* row = new QHBoxLayout;
  Command3 = new QPushButton(QStringLiteral("增加"), this);
  Command4 = new QPushButton(QStringLiteral("删除"), this);
  Command2 = new QPushButton(QStringLiteral("确定"), this);
  Command1 = new QPushButton(QStringLiteral("返回"), this);
  row->addStretch(1);
  for (QPushButton* b : {Command3, Command4, Command2, Command1}) {
    // With no auto-default button, Enter presses nothing and cannot confirm by accident.
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  layout->addLayout(row);

  for (ctl::ListView* list : {ListView1, ListView2}) {
    connect(list, &ctl::ListView::ItemCheck, this, [this](ctl::ListItem item) { CheckOnly(item); });
    connect(list, &ctl::ListView::ItemClick, this, [this](ctl::ListItem item) { CheckOnly(item); });
  }
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  // "删除" has no action: the window only reads the library.
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { close(); });

  Form_Load();
}

frmProjectionList::~frmProjectionList() {
  if (gShowing == this) gShowing = nullptr;
}

void frmProjectionList::FillList(ctl::ListView* list, const QString& folder) {
  const QStringList names = myVBDialog().FileDialog(QStringLiteral("*.prj"), folder);
  list->ListItems().Clear();
  for (const QString& name : names) {
    // Cuts the four characters of ".prj": "abc.prj" is shown as "abc", while the tag keeps the
    // full file name.
    ctl::ListItem item = list->ListItems().Add(name.left(name.size() - 4));
    item.SetTag(folder + QLatin1Char('/') + name);
  }
}

void frmProjectionList::Form_Load() {
  if (ShowType == 2) {
    SSTab1->setTabVisible(0, false);
    SSTab1->SetTab(1);
  } else {
    FillList(ListView1, MoProjection::GeoLibraryFolder());
  }
  if (ShowType == 1)
    SSTab1->setTabVisible(1, false);
  else
    FillList(ListView2, MoProjection::ProjLibraryFolder());
  // Emptied at load, so closing the window without confirming leaves the caller with no system
  // rather than an earlier one.
  if (GetCoordinateSystemForm) GetCoordinateSystemForm->GetCoordinateSystem = mo::CoordSys();
}

// Clears every mark before setting this one, so clicking an entry that is already checked leaves
// it checked. Items count from 1.
void frmProjectionList::CheckOnly(const ctl::ListItem& item) {
  ctl::ListView* list = item.Owner();
  if (!list) return;
  for (int i = 1; i <= list->ListItems().Count(); ++i) list->ListItems().Item(i).SetChecked(false);
  item.SetChecked(true);
}

void frmProjectionList::Command2_Click() {
  // Only the current tab counts: with an entry checked on tab 0 but none on the current tab 1, the
  // message appears and the window stays open.
  ctl::ListView* list = SSTab1->Tab() == 1 ? ListView2 : ListView1;
  ctl::ListItem chosen;
  for (int i = 1; i <= list->ListItems().Count() && !chosen; ++i)
    if (list->ListItems().Item(i).Checked()) chosen = list->ListItems().Item(i);
  if (!chosen) {
    vb::MsgBox(QStringLiteral("请选择坐标系统名称！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  const mo::CoordSys cs = myMoProjection().ReadCoordinateSystemFile(chosen.Tag().toString());
  if (GetCoordinateSystemForm) GetCoordinateSystemForm->GetCoordinateSystem = cs;
  close();
}

void frmProjectionList::Command3_Click() {
  // oProjection outlives each showing, so without this reset the dialog would start from the
  // previous system.
  frmProjection::oProjection = mo::CoordSys();
  frmProjection::ShowDialog();
  // The system defined there is not used: the picker offers library systems
  // only, and the library is not written.
}

bool frmProjectionList::Choose(const QString& name) {
  for (int tab : {0, 1}) {
    if (!SSTab1->isTabVisible(tab)) continue;
    ctl::ListView* list = tab == 1 ? ListView2 : ListView1;
    for (int i = 1; i <= list->ListItems().Count(); ++i) {
      const ctl::ListItem item = list->ListItems().Item(i);
      if (item.Text() != name) continue;
      // The tab must be current before the click, because Command2_Click searches only that tab's
      // list. A name present in both visible lists is taken from tab 0.
      SSTab1->SetTab(tab);
      CheckOnly(item);
      Command2->click();
      return true;
    }
  }
  return false;
}
