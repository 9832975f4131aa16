/*
 * Shows the file prepared by step 1 on a map, lists the faults its check finds, and imports it
 * into the project layer. ShowWindow stores the inputs and runs Form_Load, which opens the file as
 * mLayer and has loadInfo fill the list from mCheck. The user marks rows of one kind, sees the
 * feature highlighted on the map, and passes the marked feature ids to a repair dialog. Importing
 * needs both mLayer and mProjectEditable; leaving either returns to the hidden step 1 or unloads
 * both windows.
 */
#include "import/frmImportLayer2.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "foundation/VBProgressBar.h"
#include "foundation/mListView.h"
#include "import/frmImportLayer1.h"
#include "import/frmImportLayerSet.h"
#include "map/core/MoNormal.h"
#include "map/core/MoOpenShp.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Interaction.h"

namespace {

QPointer<frmImportLayer2>& TheWindow() {
  static QPointer<frmImportLayer2> w;
  return w;
}

// The field name column, which loadInfo fills from the fault's Kind. Selecting, ticking and
// repairing all compare it, because one repair dialog serves one kind of fault.
QString Kind(const ctl::ListItem& item) { return item.SubItems(1); }

}  // namespace

frmImportLayer2::frmImportLayer2(QWidget* parent) : QDialog(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("导入图层"));
  setAttribute(Qt::WA_DeleteOnClose);

  auto* frame = new QGroupBox(QStringLiteral("检查属性"), this);
  Map1 = new mo::Map(frame);
  Map1->setMinimumSize(480, 360);
  auto* tools = new QHBoxLayout;
  auto tool = [&](const char* caption, int number) {
    auto* b = new QPushButton(QString::fromUtf8(caption), frame);
    tools->addWidget(b);
    // The number is captured by copy because the connection outlives the constructor's locals.
    connect(b, &QPushButton::clicked, this, [this, number] { mShow.SetControl(number, -1); });
    return b;
  };
  Command16 = tool("箭头", 0);
  Command6 = tool("放大", 1);
  Command8 = tool("缩小", 2);
  Command9 = tool("漫游", 3);
  Command11 = tool("信息", 4);
  Command10 = tool("全屏", 10);
  tools->addStretch(1);

  Label1 = new QLabel(QStringLiteral("错误属性列表:"), frame);
  ListView1 = new ctl::ListView(frame);
  ListView1->SetCheckboxes(true);
  ListView1->SetMultiSelect(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("编号"), 900);
  ListView1->ColumnHeaders().Add(QStringLiteral("字段名称"), 1400);
  ListView1->ColumnHeaders().Add(QStringLiteral("字段值"), 2200);
  ListView1->ColumnHeaders().Add(QStringLiteral("错误原因"), 3000);
  ListView1->setMinimumWidth(420);
  Command1 = new QPushButton(QStringLiteral("修复"), frame);
  Command5 = new QPushButton(QStringLiteral("刷新"), frame);
  Label2 = new QLabel(frame);
  Label2->setStyleSheet(QStringLiteral("color: red"));
  ResetCount();

  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(Label2, 1);
  listButtons->addWidget(Command1);
  listButtons->addWidget(Command5);
  auto* listBox = new QVBoxLayout;
  listBox->addWidget(Label1);
  listBox->addWidget(ListView1, 1);
  listBox->addLayout(listButtons);
  auto* mapBox = new QVBoxLayout;
  mapBox->addLayout(tools);
  mapBox->addWidget(Map1, 1);
  auto* frameBox = new QHBoxLayout(frame);
  frameBox->addLayout(mapBox, 3);
  frameBox->addLayout(listBox, 2);

  Command2 = new QPushButton(QStringLiteral("上一步"), this);
  Command4 = new QPushButton(QStringLiteral("导入"), this);
  Command3 = new QPushButton(QStringLiteral("取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command2);
  buttons->addWidget(Command4);
  buttons->addWidget(Command3);
  auto* box = new QVBoxLayout(this);
  box->addWidget(frame, 1);
  box->addLayout(buttons);

  connect(ListView1, &ctl::ListView::Click, this, [this] { ListView1_Click(); });
  connect(ListView1, &ctl::ListView::ItemCheck, this,
          [this](ctl::ListItem item) { ListView1_ItemCheck(item); });
  connect(ListView1, &ctl::ListView::ColumnClick, this,
          [this](ctl::ColumnHeader h) { ListView1_ColumnClick(h); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Map1, &mo::Map::AfterTrackingLayerDraw, this, &frmImportLayer2::Map1_AfterTrackingLayerDraw);
}

frmImportLayer2::~frmImportLayer2() = default;

// Path, LayerType and mLink must be set before Form_Load, which reads them. Chosen is only emptied
// here and is for the caller to fill on the returned window.
frmImportLayer2* frmImportLayer2::ShowWindow(QWidget* owner, const QString& path,
                                             const QString& layerType,
                                             const LayerImportLink& link) {
  QPointer<frmImportLayer2>& w = TheWindow();
  if (!w) w = new frmImportLayer2(owner);
  w->Path = path;
  w->Chosen.clear();
  w->LayerType = layerType;
  w->mLink = link;
  // A window reused after "上一步" would otherwise still carry the flag, and Esc would then leave
  // step 1 hidden.
  w->mBack = false;
  w->Form_Load();
  // Centred once it has its laid-out size.
  w->show();
  CentreOnScreen(w);
  w->raise();
  w->activateWindow();
  return w;
}

frmImportLayer2* frmImportLayer2::Instance() { return TheWindow(); }

// ---- load and check --------------------------------------------------------------

void frmImportLayer2::Form_Load() {
  mShow.Ini(Map1, parentWidget(), nullptr, nullptr, true);
  // The caption doubles as the state of the button: Command4_Click imports under "导入" and closes
  // the wizard under "完成", so each load has to put it back.
  Command4->setText(QStringLiteral("导入"));
  Command4->setEnabled(true);
  // Dropped before the map is refilled, as it holds records found in the earlier layer and the
  // draw handler would paint them over the new one.
  mHighlight.reset();
  ListView1->ListItems().Clear();
  ResetCount();

  const mo::MapLayer* project = mLink.ProjectLayer(LayerType);
  const std::shared_ptr<mo::Recordset> projectRecords = project ? project->Records() : nullptr;
  // False without a project layer, without records or when they cannot be updated. That only
  // blocks the import: the check below still runs, so the faults can be seen and repaired.
  mProjectEditable = projectRecords && projectRecords->Updatable();
  if (!mProjectEditable) Command4->setEnabled(false);

  Map1->Layers().Clear();
  MoOpenShp open;
  mLayer = open.AddToMap2(*Map1, Path, true, true);
  const std::shared_ptr<mo::Recordset> records = mLayer ? mLayer->Records() : nullptr;
  if (records && records->Updatable())
    loadInfo();
  else
    Command4->setEnabled(false);
}

// Runs on load and again on "刷新". The rows are rebuilt from scratch, so selection and ticks are
// lost and the count goes back to 0.
void frmImportLayer2::loadInfo() {
  ListView1->ListItems().Clear();
  // An import layer that cannot be edited gets no check (no ids can be given).
  if (!mLayer) return;
  VBProgressBar progress;
  mCheck.Run(*mLayer, &progress);
  for (const ImportLayerCheck::Fault& f : mCheck.Faults()) {
    const ctl::ListItem item = ListView1->ListItems().Add(QString::number(f.FeatureId));
    // The feature id goes into the tag as well as the text; the map search and the repair list
    // read the tag.
    item.SetTag(QString::number(f.FeatureId));
    item.SetSubItems(1, f.Kind);
    item.SetSubItems(2, f.Value);
    item.SetSubItems(3, f.Reason);
  }
  if (!mCheck.Saved())
    vb::MsgBox(QStringLiteral("新的图斑编号无法写入图层文件！"), vb::vbInformation,
               QStringLiteral("提示"));
  ResetCount();
}

void frmImportLayer2::ResetCount() {
  mCount = 0;
  Label2->setText(QStringLiteral("提示:您选择了[0]个错误记录！"));
}

void frmImportLayer2::SetCountLabel(int count) {
  mCount = count;
  Label2->setText(QStringLiteral("提示: 您选择了[") + QString::number(count) +
                  QStringLiteral("]个错误记录！"));
}

// ---- the list ----------------------------------------------------------------------

void frmImportLayer2::ListView1_Click() {
  // Makes the ticks follow the selection and keeps the selection to one kind. The topmost selected
  // row decides the kind, not the row just clicked: with rows 2, 3 and 5 selected and kinds A, B
  // and A, rows 2 and 5 are ticked, row 3 is deselected and the count is 2.
  ctl::ListItems& items = ListView1->ListItems();
  // Empty until a selected row is met, which keeps "no kind yet" apart from a kind that is an
  // empty string.
  std::optional<QString> kind;
  int count = 0;
  for (int i = 1; i <= items.Count(); ++i) {
    const ctl::ListItem item = items.Item(i);
    if (!item.Selected()) {
      item.SetChecked(false);
      continue;
    }
    if (!kind) kind = Kind(item);
    if (Kind(item) == *kind) {
      item.SetChecked(true);
      ++count;
    } else {
      item.SetChecked(false);
      item.SetSelected(false);
    }
  }
  SetCountLabel(count);

  const ctl::ListItem current = ListView1->SelectedItem();
  if (current.IsNothing() || !mLayer) return;
  // A tag of 17 gives the expression "featureid=17".
  mHighlight = mLayer->SearchExpression(QStringLiteral("featureid=") + current.Tag().toString());
  // The redraw raises AfterTrackingLayerDraw, which paints mHighlight, so the search has to come
  // first.
  Map1->TrackingLayer().Refresh(true);
  if (mHighlight) myMoNormal().CenterAtRecordset(*Map1, mHighlight);
  mShow.AutoSet();
}

// The counterpart of ListView1_Click: here the tick drives the selection. A ticked row of another
// kind than the topmost selected one loses its tick again, one of the same kind is selected too,
// and with nothing selected the tick simply stays.
void frmImportLayer2::ListView1_ItemCheck(const ctl::ListItem& item) {
  ctl::ListItems& items = ListView1->ListItems();
  if (item.Checked()) {
    std::optional<QString> firstKind;
    for (int i = 1; i <= items.Count() && !firstKind; ++i)
      if (items.Item(i).Selected()) firstKind = Kind(items.Item(i));
    if (firstKind) {
      if (Kind(item) != *firstKind) {
        item.SetChecked(false);
        item.SetSelected(false);
      } else {
        item.SetSelected(true);
      }
    }
  } else {
    item.SetSelected(false);
  }
  // Counted over the whole list instead of adding or subtracting one, since the tick may just have
  // been taken back above.
  int checked = 0;
  for (int i = 1; i <= items.Count(); ++i)
    if (items.Item(i).Checked()) ++checked;
  SetCountLabel(checked);
}

void frmImportLayer2::ListView1_ColumnClick(const ctl::ColumnHeader& header) {
  // The order flips on each click, also when another column is clicked than the last time.
  const int order = ListView1->SortOrder() == ctl::lvwAscending ? ctl::lvwDescending : ctl::lvwAscending;
  ListView1->SetSortOrder(order);
  ListView1->SetSortKey(header.SubItemIndex());
  ListView1->SetSorted(true);
  // Compared as text, 10 would stand before 9, so passes for numbers and dates follow on the same
  // column in the same order.
  mListView::SortListView(*ListView1, header.SubItemIndex(), mListView::SortNumbers, order);
  mListView::SortListView(*ListView1, header.SubItemIndex(), mListView::SortDates, order);
}

void frmImportLayer2::Map1_AfterTrackingLayerDraw(QPainter*) {
  // Null until a row has been clicked after a load, and then there is nothing to paint.
  if (!mHighlight) return;
  mo::Symbol symbol;
  symbol.SetSymbolType(mo::moFillSymbol);
  symbol.SetStyle(mo::moLightGrayFill);
  symbol.SetSize(1);
  symbol.SetColor(mo::FromQColor(QColor(255, 255, 0)));
  symbol.SetOutlineColor(mo::FromQColor(QColor(255, 0, 0)));
  Map1->DrawShape(*mHighlight, symbol);
}

// ---- the buttons -------------------------------------------------------------------

void frmImportLayer2::Command1_Click() {
  ctl::ListItems& items = ListView1->ListItems();
  // The topmost ticked row decides which kind is repaired in this round.
  std::optional<QString> kind;
  for (int i = 1; i <= items.Count() && !kind; ++i)
    if (items.Item(i).Checked()) kind = Kind(items.Item(i));
  if (!kind) {
    vb::MsgBox(QStringLiteral("请选择修复的记录！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  frmImportLayerSet* dialog = frmImportLayerSet::ForKind(*kind, parentWidget());
  if (!dialog) {
    // A record whose new id could not be written: "刷新" tries again.
    vb::MsgBox(QStringLiteral("该错误无法修复,请刷新后重试！"), vb::vbInformation,
               QStringLiteral("提示"));
    return;
  }
  // Ids left from an earlier repair must not be repaired again with the new ones.
  dialog->Arr.clear();
  for (int i = 1; i <= items.Count(); ++i)
    if (items.Item(i).Checked() && Kind(items.Item(i)) == *kind)
      dialog->Arr << items.Item(i).Tag().toString();
  if (mLayer) dialog->MapLayer1 = *mLayer;
  dialog->List = ListView1;
  // Called by hand, once the ids, the layer and the list are in place.
  dialog->Form_Load();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  // The dialog is modeless, so this keeps the rows from changing under it. No method here enables
  // the list again; the dialog was given it in List.
  ListView1->setEnabled(false);
}

// Checks the layer that is already open, without loading the file again, and so also retries
// writing new patch ids.
void frmImportLayer2::Command5_Click() { loadInfo(); }

void frmImportLayer2::Command2_Click() {
  // Must be set before close(): closing a visible dialog goes through reject(), which would
  // otherwise unload step 1 as well.
  mBack = true;
  close();
  // Step 1 was only hidden, so it comes back with its source and options as they were.
  if (frmImportLayer1* step1 = frmImportLayer1::Instance()) step1->show();
}

void frmImportLayer2::Command4_Click() {
  if (Command4->text() == QStringLiteral("完成")) {
    UnloadWizard();
    return;
  }
  if (!mLayer || !mProjectEditable) return;
  // The records come from the working copy in mLayer, while Chosen carries the path the user
  // picked.
  RunLayerImport(*mLayer, LayerType, mLink, Chosen);
  // Changed as soon as the run returns, however it ended, so a second click closes the wizard
  // instead of importing the same layer twice.
  Command4->setText(QStringLiteral("完成"));
}

void frmImportLayer2::Command3_Click() { UnloadWizard(); }

// Esc and the close button unload the wizard as "取消" does (step 1 would
// stay hidden for nobody); "上一步" keeps step 1.
void frmImportLayer2::reject() {
  QDialog::reject();
  if (!mBack) UnloadWizard();
}

// May be entered twice, since close() on the visible window reaches reject(), which calls it
// again; Qt ignores a close() on a window that is already closing. Step 1's destructor deletes
// this window before its own members go, so mLayer is released before the working folder is
// removed.
void frmImportLayer2::UnloadWizard() {
  close();
  if (frmImportLayer1* step1 = frmImportLayer1::Instance()) step1->close();
}
