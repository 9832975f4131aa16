/*
 * Runs the common part of a modeless window that puts a thematic renderer on a map layer and draws
 * its legend over the map. ShowFor binds the map, refills the layer list and shows the window;
 * picking a layer loads its fields; ApplyRenderer sets the renderer and turns on isDraw. From then
 * on the map's AfterLayerDraw signal leads to the legend, as long as isDraw and isShowLegend both
 * hold. Handlers that change only this state leave the picture as it is until the map redraws.
 */
#include "maptools/thematic/ThematicWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "maptools/thematic/LabelControls.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/vb/Screen.h"

using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

// The outer heights the legend switch gives the window, with and without
// the settings group; the client area is the outer height less the frame.
constexpr int kOuterShown = 5700, kOuterCut = 3450;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  // Push buttons in a QDialog are auto-default, so Enter in one of the legend's text boxes would
  // otherwise press one of them.
  b->setAutoDefault(false);
  b->setMinimumSize(PxX(855), PxY(375));
  return b;
}

QComboBox* DropDown(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setMinimumWidth(PxX(1500));
  return c;
}

}  // namespace

ThematicWindow::ThematicWindow(const Look& look)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QString::fromUtf8(look.caption));
  setModal(false);
  QFont font(QStringLiteral("宋体"));  // the face and size of the window's texts
  font.setPointSize(9);
  setFont(font);
  mShownHeight = look.clientHeight;
  // The frame's height is the shown outer height less the client height, and the cut height loses
  // the same: a client height of 5325 means a frame of 375 and a cut height of 3450 - 375 = 3075.
  mCutHeight = kOuterCut - (kOuterShown - look.clientHeight);

  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setMinimumSize(PxX(6135), PxY(2535));
  Label6 = Caption("Label6", QStringLiteral("图层名称："));
  comLayName = DropDown(Frame1, "comLayName");
  Label1 = Caption("Label1", QStringLiteral("字段名称："));
  comFieldName = DropDown(Frame1, "comFieldName");
  Picture2 = new SwatchList(Frame1, look.listWidth, look.viewWidth);
  // The constructor installs the layout on Frame1, and FitHeight relies on that when it activates
  // Frame1's layout.
  auto* row = new QHBoxLayout(Frame1);
  auto* choices = new QVBoxLayout;
  choices->addWidget(Label6);
  choices->addWidget(comLayName);
  choices->addWidget(Label1);
  choices->addWidget(comFieldName);
  Choices = choices;
  auto* right = new QVBoxLayout;
  RightEdge = right;
  row->addLayout(choices);
  row->addWidget(Picture2);
  row->addLayout(right);

  LegendBox = new QCheckBox(QStringLiteral("显示图例"), this);
  LegendBox->setObjectName(QLatin1String(look.legendBoxName));
  LegendBox->setChecked(true);
  Command1 = Button(this, "Command1", QStringLiteral("应用"));
  Command3 = Button(this, "Command3", QStringLiteral("清空"));
  Command2 = Button(this, "Command2", QStringLiteral("返回"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LegendBox);
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command3);
  buttons->addWidget(Command2);

  Frame2 = new ThemeLegendGroup(this, look.rows, look.spacing, look.boardBoxName);
  CommonDialog1 = new ctl::CommonDialog(this);
  CommonDialog1->SetOwner(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame1);
  layout->addLayout(buttons);
  layout->addWidget(Frame2);
  layout->addStretch();

  // `activated` reports only the user's choices, so filling or resetting the list from code does
  // not run the handler.
  connect(comLayName, &QComboBox::activated, this, &ThematicWindow::comLayName_Click);
  connect(Picture2, &SwatchList::SwatchDblClick, this, &ThematicWindow::PicColor_DblClick);
  connect(LegendBox, &QCheckBox::clicked, this, &ThematicWindow::LegendSwitch_Click);
  connect(Command3, &QPushButton::clicked, this, &ThematicWindow::Command3_Click);
  connect(Command2, &QPushButton::clicked, this, &ThematicWindow::Command2_Click);
  // Comes last because it reads LegendBox, both frames and the window's layout.
  FitHeight();
}

ThematicWindow::~ThematicWindow() = default;

QLabel* ThematicWindow::Caption(const char* name, const QString& text) {
  QLabel* label = BoldCaption(text, Frame1);
  label->setObjectName(QLatin1String(name));
  return label;
}

void ThematicWindow::FitHeight() {
  const bool shown = LegendBox->isChecked();
  // Applies style and font before the size hints are measured.
  ensurePolished();
  // The frames' own layouts may have grown since (the window's own choices).
  for (QWidget* frame : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2)}) {
    // The inner layouts go first, since the window's hint is built from theirs.
    frame->layout()->activate();
    frame->updateGeometry();
  }
  layout()->activate();
  const QSize hint = layout()->sizeHint();
  setFixedSize(std::max(PxX(6225), hint.width()), std::max(PxY(shown ? mShownHeight : mCutHeight), hint.height()));
}

void ThematicWindow::SetMyMap(mo::Map* map) {
  // Without this an earlier map would go on drawing the legend through this window, and showing
  // the window twice for one map would draw it twice per signal.
  disconnect(mDrawConnection);
  mMap = map;
  if (map)
    mDrawConnection = connect(map, &mo::Map::AfterLayerDraw, this, [this](int, bool, QPainter*) { myMap_AfterLayerDraw(); });
}

void ThematicWindow::Ini() {
  FillComboFromArray(comLayName, mNormal.LayersName(mMap), true, QString());
  IniMore();
  isShowLegend = true;
}

int ThematicWindow::ColorDialog(int start) {
  CommonDialog1->SetColor(start);
  CommonDialog1->ShowColor();  // a cancelled dialog keeps the starting colour
  return int(CommonDialog1->Color());
}

void ThematicWindow::ShowFor(mo::Map* map, QWidget* owner) {
  SetMyMap(map);
  Ini();
  // setParent without flags would turn the window into an embedded child. It also hides the
  // window, so show() has to follow.
  if (owner && parentWidget() != owner) setParent(owner, windowFlags());
  FitHeight();
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  show();
  raise();
}

void ThematicWindow::HideFor(mo::Map* map) {
  ClearRenderers(map);
  // Cleared before Refresh, so that the redraw no longer brings up the legend.
  isDraw = false;
  if (mMap) mMap->Refresh();
  hide();
}

void ThematicWindow::ClearRenderers(mo::Map* map) {
  if (!map) return;
  for (int i = 0; i < map->Layers().Count(); ++i) {
    mo::Layer layer = map->Layers().Item(i);
    // An image layer gives no MapLayer and is passed over; the other layers lose their renderer,
    // whether or not this window set it.
    if (mo::MapLayer* features = layer.AsMapLayer()) features->SetRenderer(nullptr);
  }
}

void ThematicWindow::FillComboFromArray(QComboBox* combo, const QStringList& names, bool clear, const QString& first) {
  if (clear) combo->clear();
  // Clearing comes before this test, so an empty list of names can still empty the combo. Names A,
  // B, C with `first` B give B, A, C with B selected; with no `first` they give A, B, C with
  // nothing selected.
  if (names.isEmpty()) return;
  if (!first.isEmpty()) combo->addItem(first);
  for (const QString& name : names)
    if (first.isEmpty() || name != first) combo->addItem(name);
  if (first.isEmpty())
    combo->setCurrentIndex(-1);  // Qt selects the first item added; the list keeps none
  else
    combo->setCurrentIndex(combo->findText(first, Qt::MatchExactly));
}

bool ThematicWindow::Chosen() const { return comLayName->currentIndex() >= 0 && comFieldName->currentIndex() >= 0; }

mo::Layer ThematicWindow::ChosenLayer() const {
  // Looked up by name at each use, because the map's layers may have changed since Ini filled the
  // list. The callers test AsMapLayer before they use the result.
  const int index = mNormal.LayerIndex(mMap, comLayName->currentText());
  return index >= 0 ? mMap->Layers().Item(index) : mo::Layer();
}

void ThematicWindow::comLayName_Click() {
  mo::Layer layer = ChosenLayer();
  mo::MapLayer* features = layer.AsMapLayer();
  if (!features) return;  // not there, or an image layer: nothing changes
  myRecords = features->Records();
  // The new list has no field selected, so no legend is drawn until one is chosen.
  FillComboFromArray(comFieldName, mNormal.GetFields(myRecords, 1), true, QString());
  LayerChosen();
}

void ThematicWindow::ApplyRenderer(const mo::RendererPtr& renderer) {
  mo::Layer layer = ChosenLayer();
  if (mo::MapLayer* features = layer.AsMapLayer()) features->SetRenderer(renderer);
  // Set before Refresh, because the legend is drawn during that redraw.
  isDraw = true;
  if (mMap) mMap->Refresh();
}

void ThematicWindow::Command3_Click() {
  ClearRenderers(mMap);
  isDraw = false;
  if (mMap) mMap->Refresh();
}

// Only hides the window: the renderer and isDraw stay, so the legend goes on being drawn, unlike
// after HideFor.
void ThematicWindow::Command2_Click() { hide(); }

// The map is not redrawn: the change shows at its next redraw.
void ThematicWindow::LegendSwitch_Click() {
  const bool on = LegendBox->isChecked();
  isShowLegend = on;
  // Goes before FitHeight, as a hidden widget no longer counts in the layout's size hint.
  Frame2->setVisible(on);
  FitHeight();
}

// Nothing is rebuilt or redrawn: a layer drawing with the renderer shows the
// colour at its next redraw.
void ThematicWindow::PicColor_DblClick(int k) {
  const int color = ColorDialog(Picture2->RowColor(k));
  Picture2->SetRowColor(k, color);
  // Without a symbol for the row only the list's colour changes.
  if (mo::Symbol* symbol = RendererSymbol(k)) symbol->SetColor(color);
}

void ThematicWindow::myMap_AfterLayerDraw() {
  if (isDraw) DrawThemeLegendOn(mMap);
}

void ThematicWindow::DrawThemeLegendOn(mo::Map* map) {
  if (!map || comFieldName->currentIndex() < 0) return;
  // Read at each drawing, so an edited box takes effect at the next redraw without applying again.
  const ThemeLegendSettings s = Frame2->Settings();
  if (!isShowLegend || !HasRenderer()) return;
  theme_legend::DrawLegend(*map, comFieldName->currentText(), s, LegendEntries(), LegendColumns(s.Rows));
}

// Repeats the conditions of DrawThemeLegendOn, which should be kept in step, but does not ask for
// isDraw. Without a map there is no size to fit, so the untrimmed Layout is returned.
std::optional<ThemeLegendLayout> ThematicWindow::LegendLayoutNow() const {
  if (comFieldName->currentIndex() < 0 || !isShowLegend || !HasRenderer()) return std::nullopt;
  const ThemeLegendSettings s = Frame2->Settings();
  const int entries = int(LegendEntries().size());
  if (!mMap) return theme_legend::Layout(s, entries, LegendColumns(s.Rows));
  return theme_legend::Fitted(s, entries, LegendColumns(s.Rows), mMap->WidthTwips(), mMap->HeightTwips());
}
