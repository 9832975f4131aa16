/*
 * Ties a layer list to a map and carries out its context menu. A press in the list stores the row
 * in SelectIndex, and ActiveBar31_ToolClick later picks the command by the tool's name and applies
 * it to that row or to all layers. Commands that change visibility, order or number of layers end
 * in ReloadAndRedraw, which rebuilds the list, clears SelectIndex and redraws the map. The map is
 * held in a QPointer that turns null when the map is destroyed, so the handlers test it before
 * use.
 */
#include "map/display/frmLegend.h"

#include <QVBoxLayout>

#include "coords/CoordinateGlobals.h"
#include "foundation/VBFile.h"
#include "map/display/MoSymbol.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// A static inside a function is built at the first call, so the opener can be set from start-up
// code regardless of the order in which source files are initialised.
frmLegend::TableOpener &TableOpenerInUse() {
  static frmLegend::TableOpener opener;
  return opener;
}

QPointer<QWidget> &MainWindow() {
  static QPointer<QWidget> window;
  return window;
}

const QString kMenu = QStringLiteral("右键菜单");

}  // namespace

void frmLegend::SetTableOpener(TableOpener opener) { TableOpenerInUse() = std::move(opener); }
void frmLegend::SetMainWindow(QWidget *window) { MainWindow() = window; }

frmLegend::frmLegend(QWidget *parent) : QWidget(parent) {
  resize(sizeHint());

  Legend1 = new Legend;
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  Legend1->SetFont(font);

  ActiveBar31 = new bar::ActiveBar(this);
  ActiveBar31->LoadLayout(vb::App::Path() + QStringLiteral("/Model/Bars/frmLegend.json"));
  ActiveBar31->SetAutoSize(2);
  ActiveBar31->SetClientAreaControl(Legend1);

  connect(ActiveBar31, &bar::ActiveBar::ToolClick, this,
          [this](bar::Tool *tool) { ActiveBar31_ToolClick(tool); });
  connect(Legend1, &Legend::MouseDown, this,
          [this](int &index, int &button, int &, float &, float &) {
            Legend1_MouseDown(index, button);
          });
  connect(Legend1, &Legend::LayerDblClick, this, [this](int &index) { Legend1_LayerDblClick(index); });
  connect(Legend1, &Legend::AfterSetLayerVisible, this,
          [this](int &, bool &) { Legend1_AfterSetLayerVisible(); });
}

frmLegend::~frmLegend() = default;

// At 15 twips per pixel this gives 231 by 429 pixels.
QSize frmLegend::sizeHint() const {
  return QSize(qRound(3465 / vb::Screen::TwipsPerPixelX()), qRound(6435 / vb::Screen::TwipsPerPixelY()));
}

void frmLegend::IniControl(mo::Map *map) {
  mMap = map;
  Legend1->setMapSource(map);
}

void frmLegend::LegendRefresh() {
  Legend1->RemoveAll();
  Legend1->LoadLegend(true);
  Legend1->ShowAllLegend();
  // Nothing to set before the system's coordinate system is loaded.
  if (mMap && !mySysCoordinateSystem().IsNothing())
    mMap->SetCoordinateSystem(mySysCoordinateSystem());
  // After a rebuild the old index could point at another layer, so a second 移动到顶 or 删除 needs a new
  // press in the list first.
  SelectIndex = -1;
}

bool frmLegend::IsProtected(const mo::Layer &layer) const {
  // Tag and Name are joined without a separator and compared exactly, so a layer counts as
  // protected only when its Tag is spelled just as ToPath spells the folder of the entry.
  const QString identity = layer.Tag() + layer.Name();
  for (const QString &p : NotDeleteLayer) {
    if (p.isEmpty())
      continue;
    if (myVBFile().ToPath(p) + myVBFile().PathToNameShort(p) == identity)
      return true;
  }
  return false;
}

void frmLegend::Legend1_MouseDown(int index, int button) {
  // Stored for every button, so a right press also chooses the row that the menu will act on.
  SelectIndex = index;
  if (button != 2 || index == -1 || !mMap)
    return;
  bar::Band *menu = ActiveBar31->Bands(kMenu);
  if (!menu)
    return;
  // Set anew at each opening, because the band is shared by all rows. DeleteSelected checks the
  // protection again, since the tool handler can also be called directly.
  if (bar::Tool *remove = menu->Tools(QStringLiteral("删除")))
    remove->SetEnabled(!IsProtected(mMap->Layers().Item(index)));
  ActiveBar31->PopupMenu(menu);
}

void frmLegend::ReloadAndRedraw() {
  LegendRefresh();
  if (mMap)
    mMap->Refresh();
}

// Needs a bound map and a valid SelectIndex; ActiveBar31_ToolClick checks both before calling.
void frmLegend::DeleteSelected() {
  const mo::Layer layer = mMap->Layers().Item(SelectIndex);
  if (layer.IsNothing())
    return;
  if (IsProtected(layer)) {
    vb::MsgBox(QStringLiteral("该图层不能删除！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  mMap->Layers().Remove(SelectIndex);
  ReloadAndRedraw();
}

void frmLegend::DeleteAll() {
  mo::Layers &layers = mMap->Layers();
  // The protected layers stay, in their order.
  int removed = 0;
  // Runs from the last index down because a removal shifts the layers behind it. With four layers
  // and index 1 protected, 3, 2 and 0 are removed, and the protected layer ends up at index 0.
  for (int i = layers.Count() - 1; i >= 0; --i)
    if (!IsProtected(layers.Item(i))) {
      layers.Remove(i);
      ++removed;
    }
  if (removed == 0) {
    vb::MsgBox(QStringLiteral("没有可以删除的图层！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  ReloadAndRedraw();
}

void frmLegend::ActiveBar31_ToolClick(bar::Tool *tool) {
  if (!tool || !mMap)
    return;
  const QString name = tool->Name();
  mo::Layers &layers = mMap->Layers();
  // The number of layers can have changed since the press, so the upper bound is tested as well as
  // -1.
  const bool hasRow = SelectIndex >= 0 && SelectIndex < layers.Count();

  if (name == QStringLiteral("显示所有") || name == QStringLiteral("隐藏所有")) {
    const bool on = name == QStringLiteral("显示所有");
    for (int i = 0; i < layers.Count(); ++i) {
      mo::Layer layer = layers.Item(i);
      layer.SetVisible(on);
    }
    ReloadAndRedraw();
  } else if (name == QStringLiteral("移动到顶")) {
    if (!hasRow)
      return;
    layers.MoveTo(SelectIndex, 0);
    ReloadAndRedraw();
  } else if (name == QStringLiteral("移动到底")) {
    if (!hasRow)
      return;
    layers.MoveTo(SelectIndex, layers.Count() - 1);
    ReloadAndRedraw();
  } else if (name == QStringLiteral("全屏")) {
    if (!hasRow)
      return;
    // Only the view changes here, so the list is not rebuilt and the row stays selected for the
    // next command.
    mMap->SetExtent(layers.Item(SelectIndex).Extent());
  } else if (name == QStringLiteral("表格")) {
    if (hasRow && TableOpenerInUse())
      TableOpenerInUse()(mMap, layers.Item(SelectIndex), MainWindow());
  } else if (name == QStringLiteral("删除")) {
    if (hasRow)
      DeleteSelected();
  } else if (name == QStringLiteral("全部删除")) {
    DeleteAll();
  } else if (name == QStringLiteral("样式")) {
    if (hasRow)
      Legend1_LayerDblClick(SelectIndex);
  }
}

void frmLegend::Legend1_LayerDblClick(int index) {
  if (!mMap)
    return;
  mo::Layer layer = mMap->Layers().Item(index);
  mo::MapLayer *vector = layer.AsMapLayer();
  if (!vector)
    return;  // image layers have no style here
  MoSymbol().ShowSetMOSymbol(Legend1, mMap, vector, nullptr);
}

void frmLegend::Legend1_AfterSetLayerVisible() {
  if (mMap)
    mMap->Refresh();
}
