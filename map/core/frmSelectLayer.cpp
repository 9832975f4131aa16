/*
 * Fills a check list with the tables of a server or a shapefile folder, lets the rows be ticked
 * and reordered, and adds the ticked ones to a map. The first show event runs Form_Load, and
 * closing through done, or destruction while still loaded, runs Form_Unload; mLoaded pairs the
 * two. For a folder source the row order goes through a text file in that folder, read on load and
 * written on unload. The openers and the map are borrowed pointers, which must stay valid until
 * the window has unloaded.
 */
#include "map/core/frmSelectLayer.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "coords/MoProjection.h"
#include "foundation/VBFile.h"
#include "foundation/mListView.h"
#include "map/core/MoOpenSDE.h"
#include "map/core/MoOpenShp.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// The image type is tested first; for other layers the shape type decides, and a null map layer
// ends up as 0 in the switch.
QString TypeText(const mo::Layer& layer) {
  if (layer.LayerType() == 1) return QStringLiteral("影像数据");
  const mo::MapLayer* l = layer.AsMapLayer();
  switch (l ? l->ShapeType() : 0) {
    case mo::moShapeTypePoint: return QStringLiteral("点状");
    case mo::moShapeTypeLine: return QStringLiteral("线状");
    case mo::moShapeTypePolygon: return QStringLiteral("面状");
    default: return QStringLiteral("未知");
  }
}

// The order file of a folder: TabelOrder.TXT, or the file of that name in
// another letter case that a folder copied from Windows may hold.
QString OrderFileOf(const QString& folder) {
  // The name is appended directly, so the folder has to end in a separator.
  const QString exact = folder + frmSelectLayer::OrderFileName();
  if (QFileInfo::exists(exact)) return exact;
  // Name filters of QDir ignore case unless told otherwise, which is what finds the other
  // spellings. If there is none, the exact name is returned, so a later write creates the file
  // under it.
  const QFileInfoList found =
      QDir(folder).entryInfoList({frmSelectLayer::OrderFileName()}, QDir::Files);
  return found.isEmpty() ? exact : found.first().filePath();
}

}  // namespace

frmSelectLayer::frmSelectLayer(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("选择图层"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("图层名称"), 2400);
  ListView1->ColumnHeaders().Add(QStringLiteral("类型"), 1000);
  ListView1->ColumnHeaders().Add(QStringLiteral("坐标系统"), 3000);
  ListView1->setMinimumSize(PxX(6800), PxY(4200));

  Command3 = new QToolButton(this);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command3->setArrowType(Qt::UpArrow);
  Command4 = new QToolButton(this);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command4->setArrowType(Qt::DownArrow);
  auto makeButton = [this](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default; without this, Enter pressed in the list could set
    // off one of them.
    b->setAutoDefault(false);
    return b;
  };
  Command5 = makeButton(QStringLiteral("全选"), "Command5");
  Command6 = makeButton(QStringLiteral("不选"), "Command6");
  Command7 = makeButton(QStringLiteral("反选"), "Command7");
  Check1 = new QCheckBox(QStringLiteral("重新添加"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  Command1 = makeButton(QStringLiteral("添加"), "Command1");
  Command2 = makeButton(QStringLiteral("返回"), "Command2");

  auto* tools = new QHBoxLayout;
  tools->addWidget(Command3);
  tools->addWidget(Command4);
  tools->addWidget(Command5);
  tools->addWidget(Command6);
  tools->addWidget(Command7);
  tools->addStretch();
  auto* actions = new QHBoxLayout;
  actions->addWidget(Check1);
  actions->addStretch();
  actions->addWidget(Command1);
  actions->addWidget(Command2);
  auto* v = new QVBoxLayout(this);
  v->addWidget(ListView1);
  v->addLayout(tools);
  v->addLayout(actions);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  // close() reaches done() through the dialog's own reject, so the order file is written on this
  // way out too.
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
  connect(Command3, &QToolButton::clicked, this, [this] { MoveRow(-1); });
  connect(Command4, &QToolButton::clicked, this, [this] { MoveRow(1); });
  connect(Command5, &QPushButton::clicked, this, [this] { SetTicks(1); });
  connect(Command6, &QPushButton::clicked, this, [this] { SetTicks(0); });
  connect(Command7, &QPushButton::clicked, this, [this] { SetTicks(-1); });
  // Ticking a row also selects it.
  connect(ListView1, &ctl::ListView::ItemCheck, this,
          [this](ctl::ListItem item) { ListView1->SetSelectedItem(item); });
}

frmSelectLayer::~frmSelectLayer() {
  // Covers a window destroyed without being closed. The list is a child widget and still exists
  // here, since the base class deletes children later.
  if (mLoaded) Form_Unload();
}

void frmSelectLayer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events can come again, for instance after the window was minimized, and must not refill
  // the list over the user's ticks and order. The flag is set before loading, so a show event
  // during the load does not start a second one.
  if (!mLoaded) {
    mLoaded = true;
    Form_Load();
  }
}

void frmSelectLayer::done(int result) {
  // Saves while the rows are still there. Form_Unload clears the flag, so the destructor does not
  // write a second time, and the next show loads afresh.
  if (mLoaded) Form_Unload();
  QDialog::done(result);
}

QString frmSelectLayer::SourceFolder() const {
  // The empty result also tells the callers that there is no order file to read or write.
  if (TypeKey != 1 || !MoOpenShp1) return QString();
  return MoOpenShp1->myDataConnection().Database();
}

void frmSelectLayer::Form_Load() {
  QStringList names;
  QStringList order;
  // When the source that TypeKey asks for has no opener, the names stay empty and so does the
  // list.
  if (TypeKey == 0 && MoOpenSDE1) {
    names = MoOpenSDE1->TabelNames();
  } else if (TypeKey == 1 && MoOpenShp1) {
    names = MoOpenShp1->TabelNames();
    const QString folder = SourceFolder();
    // Lines ended by LF alone (an order edited by hand) count as lines too;
    // blank, unknown and repeated lines match nothing and are passed over.
    if (!folder.isEmpty()) order = myVBFile().InputText(OrderFileOf(folder), true);
  }

  ListView1->ListItems().Clear();
  // Remembered names first, in the file's order; each listed once.
  for (const QString& entry : order) {
    for (QString& name : names) {
      // The comparison is exact, letter case included. With tables A, B, C and the lines C, A, C,
      // the first pass adds C and A; the second C finds its name already cleared.
      if (name.trimmed().isEmpty() || name != entry) continue;
      AddRow(name);
      name.clear();
    }
  }
  // Adds what the first pass left, in the source's own order: B in that example. Used names are
  // blank by now and are skipped.
  for (const QString& name : names)
    if (!name.trimmed().isEmpty()) AddRow(name);

  // A folder's tables already on the map open ticked.
  if (TypeKey == 1 && Map1) {
    const QString folder = SourceFolder();
    mo::Layers& layers = Map1->Layers();
    // Rows count from 1, map layers from 0.
    for (int i = 1; i <= ListView1->ListItems().Count(); ++i) {
      const ctl::ListItem item = ListView1->ListItems().Item(i);
      for (int k = 0; k < layers.Count(); ++k) {
        const mo::Layer layer = layers.Item(k);
        // The name alone would not do, since two folders can hold tables of the same name; the
        // layer's tag has to match this folder as well.
        if (layer.Name() == item.Text() && layer.Tag() == folder) {
          item.SetChecked(true);
          break;
        }
      }
    }
  }
}

void frmSelectLayer::AddRow(const QString& name) {
  // The row is added before the layer is opened, so a table that fails to open is still listed and
  // keeps its place in the order file.
  const ctl::ListItem item = ListView1->ListItems().Add(name);
  std::optional<mo::MapLayer> layer;
  if (TypeKey == 0 && MoOpenSDE1)
    layer = MoOpenSDE1->GetLayer(name);
  else if (TypeKey == 1 && MoOpenShp1)
    layer = MoOpenShp1->GetLayer(name);  // writes a missing symbol file
  // A table that does not open keeps empty cells; adding it adds nothing.
  if (!layer) return;
  // Sub-items 1 and 2 are the second and third columns; the name is the row's own text.
  item.SetSubItems(1, TypeText(mo::Layer(*layer)));
  item.SetSubItems(2, myMoProjection().GetCoordinateSystemInfo(layer->CoordinateSystem()));
}

void frmSelectLayer::Form_Unload() {
  mLoaded = false;
  const QString folder = SourceFolder();
  // A server source stops here, so its order is not kept.
  if (folder.isEmpty()) return;
  const int count = ListView1->ListItems().Count();
  if (count < 1) return;  // an empty list leaves the file as it was
  QStringList lines;
  // All rows are written, ticked or not: the file records the order, not the choice.
  for (int i = 1; i <= count; ++i) lines << ListView1->ListItems().Item(i).Text();
  myVBFile().OutputText(OrderFileOf(folder), lines);  // a failed write goes unreported
}

void frmSelectLayer::Command1_Click() {
  if (!Map1) return;
  // Empties the whole map, including layers that came from other sources, and has to come before
  // the loop that adds the new ones.
  if (Check1->isChecked()) Map1->Layers().Clear();
  // From the last row to the first: each layer goes on top, so the first
  // row's layer ends on top.
  for (int i = ListView1->ListItems().Count(); i >= 1; --i) {
    const ctl::ListItem item = ListView1->ListItems().Item(i);
    if (!item.Checked()) continue;
    if (TypeKey == 0 && MoOpenSDE1)
      MoOpenSDE1->AddToMap(*Map1, item.Text(), std::nullopt, false);
    else if (TypeKey == 1 && MoOpenShp1)
      MoOpenShp1->AddToMap1(*Map1, item.Text(), false);
  }
  // One redraw after the loop rather than one for each layer. The window stays open, so more
  // tables can be added.
  Map1->Refresh();
}

void frmSelectLayer::MoveRow(int step) {
  const ctl::ListItem selected = ListView1->SelectedItem();
  if (selected.IsNothing()) return;
  const int index = selected.Index();
  const int other = index + step;
  // The first row cannot go up nor the last one down: with 5 rows, row 5 and step 1 give 6, and
  // nothing happens.
  if (other < 1 || other > ListView1->ListItems().Count()) return;
  ListView1->setFocus();
  const ctl::ListItem neighbour = ListView1->ListItems().Item(other);
  mListView::ExchangeRows(selected, neighbour);
  // The selection goes on to the neighbour's row, so pressing the button again continues from
  // there, and the row is scrolled into view.
  ListView1->SetSelectedItem(neighbour);
  neighbour.EnsureVisible();
}

void frmSelectLayer::SetTicks(int how) {
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i) {
    const ctl::ListItem item = ListView1->ListItems().Item(i);
    // A negative value inverts each row by itself: ticked, clear, ticked becomes clear, ticked,
    // clear. Otherwise 1 ticks every row and any other value clears them.
    item.SetChecked(how < 0 ? !item.Checked() : how == 1);
  }
}
