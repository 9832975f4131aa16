/*
 * Edits a marker, line or fill symbol in place, either a layer's or one on its own. ShowForm
 * chooses the mode, loads the record, fills the controls and takes a snapshot; from then on each
 * Apply method writes the controls to the live symbol and redraws its preview. Command2_Click
 * makes the edits lasting, and Command1_Click puts the snapshot's symbol back. mFilling must be on
 * while code sets controls, or half-filled values reach the symbol. Both buttons finish in done,
 * which drops all targets, so editing again needs a new ShowForm.
 */
#include "map/display/frmSetMOSymbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "foundation/VBDialog.h"
#include "map/display/Legend.h"
#include "map/display/MoDrawSymbol.h"
#include "map/display/MoSymbol.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// The window's frame and caption take this much of its height.
constexpr int kNonClientTwips = 405;
// The vertical places have to fit together without a layout. With a file layer the style frame
// ends at 60 + 1720 = 1780, the other frame runs from 1830 to 3030, and the buttons run from 3075
// to 3405, inside the client height of 3825 - 405 = 3420. A change to one number has to be checked
// against the next.
constexpr int kButtonHeightTwips = 330;
constexpr int kButtonWidthTwips = 1100;
constexpr int kMarginTwips = 120;
constexpr int kStyleFrameTopTwips = 60;
constexpr int kStyleFrameHeightTwips = 1720;
constexpr int kOtherFrameTopTwips = 1830;
constexpr int kOtherFrameHeightTwips = 1200;
constexpr int kPreviewTwips = 600;


// Built at the first call, so the hook can be set before any window exists. It stays empty until
// SetLayerStandardNamer fills it, and callers test it before use.
frmSetMOSymbol::LayerStandardNamer& Namer() {
  static frmSetMOSymbol::LayerStandardNamer namer;
  return namer;
}

frmSetMOSymbol::KmlStyleOpener& KmlOpener() {
  static frmSetMOSymbol::KmlStyleOpener opener;
  return opener;
}

QPointer<QWidget>& MainWindow() {
  static QPointer<QWidget> owner;
  return owner;
}

QFont CaptionFont() {
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  f.setBold(true);
  return f;
}

QComboBox* NewList(QWidget* parent, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->addItems(items);
  c->setMaxVisibleItems(12);
  return c;
}

// Both ends are included. Numbers(0, 30) gives 31 entries in which index and value are the same,
// and the size lists depend on that when a size is selected by index.
QStringList Numbers(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << QString::number(i);
  return out;
}

// A clickable box that shows a colour as its background.
QLabel* NewColorBox(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setFrameStyle(QFrame::Box | QFrame::Plain);
  l->setAutoFillBackground(true);
  l->setFixedSize(PxX(700), PxY(300));
  l->setCursor(Qt::PointingHandCursor);
  return l;
}

// A sunken box showing a font's name in that font.
QLabel* NewFontBox(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  l->setPalette(p);
  l->setMinimumSize(PxX(1200), PxY(300));
  l->setMaximumHeight(PxY(330));
  return l;
}

void SetTextColor(QWidget* w, int bgr) {
  // Labels paint their text with WindowText and lists with Text, so both roles are set and the
  // function serves either kind of widget.
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, mo::ToQColor(bgr));
  p.setColor(QPalette::Text, mo::ToQColor(bgr));
  w->setPalette(p);
}

// The font as the font dialogs take it: its size in whole points.
int WholePoints(const QFont& f) {
  // A font sized in pixels reports -1 points; that and a size that does not convert both fall back
  // to 9.
  const double size = f.pointSizeF() > 0 ? f.pointSizeF() : 9;
  bool ok = false;
  const int points = vb::CLng(size, &ok);
  return ok ? points : 9;
}

QFont FontOf(const QString& name, double size, bool italic, bool bold, bool underline,
             bool strikethru) {
  QFont f(name);
  // Qt accepts only point sizes above 0, so a missing size leaves the font's default.
  if (size > 0) f.setPointSizeF(size);
  f.setItalic(italic);
  f.setBold(bold);
  f.setUnderline(underline);
  f.setStrikeOut(strikethru);
  return f;
}

// Selects `index` when the list has it; otherwise leaves the list without
// a selection.
void SelectOrClear(QComboBox* list, int index) {
  // A symbol of size 45 is outside the 31 entries and leaves the list empty. ChosenNumber then
  // returns its fallback, the symbol's own size, so applying another control does not change the
  // 45.
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// The whole number of a list's chosen text; `fallback` without a choice.
int ChosenNumber(const QComboBox* list, int fallback) {
  return list->currentIndex() < 0 ? fallback : list->currentText().toInt();
}

}  // namespace

// ---- Settings of the program -------------------------------------------

void frmSetMOSymbol::SetLayerStandardNamer(LayerStandardNamer namer) { Namer() = std::move(namer); }

void frmSetMOSymbol::SetKmlStyleOpener(KmlStyleOpener opener) { KmlOpener() = std::move(opener); }

void frmSetMOSymbol::SetMainWindow(QWidget* owner) { MainWindow() = owner; }

frmSetMOSymbol& myfrmSetMOSymbol() {
  static QPointer<frmSetMOSymbol> instance;
  // QPointer turns null when the window is destroyed along with its parent, and the next call then
  // builds a new one. The owner may still be unset at this point; ShowForm sets the current one
  // each time.
  if (!instance) instance = new frmSetMOSymbol(MainWindow());
  return *instance;
}

// The height includes the frame and caption, which PlaceForMode takes off again; the button
// position below is measured inside the client area.
int frmSetMOSymbol::FormHeightTwips(Mode mode) { return mode == FileLayerMode ? 3825 : 2620; }

int frmSetMOSymbol::ButtonsTopTwips(Mode mode) { return mode == FileLayerMode ? 3075 : 1840; }

QString frmSetMOSymbol::SnapshotPath() {
  return vb::App::Path() + QStringLiteral("/TEMP/TEMP.XML");
}

// ---- Building -----------------------------------------------------------

frmSetMOSymbol::frmSetMOSymbol(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("样式设置"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  mDialog = new ctl::CommonDialog(this);
  mDialog->SetOwner(this);
  // The controls must exist before PlaceForMode, which asks the frames for their size hints and
  // moves the buttons.
  BuildControls();
  PlaceForMode();
}

frmSetMOSymbol::~frmSetMOSymbol() = default;

void frmSetMOSymbol::BuildControls() {
  const QFont captionFont = CaptionFont();
  auto caption = [&](QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setFont(captionFont);
    return l;
  };
  auto preview = [](QWidget* parent) {
    auto* p = new ctl::PictureBox(parent);
    p->setFixedSize(PxX(kPreviewTwips), PxY(kPreviewTwips));
    // The canvas gets the same size in twips as the box has on screen, so drawing coordinates run
    // from 0 to 600 in both directions.
    p->SetCanvasTwips(kPreviewTwips, kPreviewTwips);
    return p;
  };
  auto grid = [](QGroupBox* frame) {
    auto* g = new QGridLayout(frame);
    g->setContentsMargins(PxX(90), PxY(30), PxX(90), PxY(60));
    g->setHorizontalSpacing(PxX(90));
    g->setVerticalSpacing(PxY(45));
    return g;
  };
  const QStringList sizes = Numbers(0, 30);

  // Markers.
  FramePoint = new QGroupBox(QStringLiteral("点状样式"), this);
  PicturePoint = preview(FramePoint);
  ComboPointSize = NewList(FramePoint, sizes);
  BoxPointColor = NewColorBox(FramePoint);
  // The order is part of the data: the list index is stored as the symbol's style and compared
  // with the marker constants in PointStyleChanged. Inserting or sorting entries would change what
  // existing symbols show. The line and fill style lists below follow the same rule.
  ComboPointStyle = NewList(FramePoint, {QStringLiteral("圆状标记"), QStringLiteral("方形标记"),
                                         QStringLiteral("三角形标记"), QStringLiteral("十字标记"),
                                         QStringLiteral("字体标记")});
  LabelPointFont = caption(FramePoint, QStringLiteral("样式字体："));
  BoxPointFont = NewFontBox(FramePoint);
  LabelPointChar = caption(FramePoint, QStringLiteral("字体编号："));
  ComboPointChar = NewList(FramePoint, {});
  // Entry n holds the character with code n, so the index itself is the character code. The text
  // could not serve as a key, as control characters have no readable form.
  for (int code = 0; code <= 255; ++code) ComboPointChar->addItem(vb::ansi::Chr(code));
  LabelPointOutlineColor = caption(FramePoint, QStringLiteral("外线颜色："));
  BoxPointOutlineColor = NewColorBox(FramePoint);
  LabelPointRotation = caption(FramePoint, QStringLiteral("字体旋转："));
  ScrollPointRotation = new QScrollBar(Qt::Horizontal, FramePoint);
  ScrollPointRotation->setRange(0, 360);
  ScrollPointRotation->setPageStep(10);
  ScrollPointRotation->setMinimumWidth(PxX(1200));
  CheckCenterOnAscent = new QCheckBox(QStringLiteral("中心上溯"), FramePoint);
  CheckPointOutline = new QCheckBox(QStringLiteral("显示外线"), FramePoint);
  {
    QGridLayout* g = grid(FramePoint);
    g->addWidget(PicturePoint, 0, 0, 3, 1, Qt::AlignTop);
    g->addWidget(caption(FramePoint, QStringLiteral("大小：")), 0, 1);
    g->addWidget(ComboPointSize, 0, 2);
    g->addWidget(caption(FramePoint, QStringLiteral("颜色：")), 0, 3);
    g->addWidget(BoxPointColor, 0, 4);
    g->addWidget(caption(FramePoint, QStringLiteral("样式：")), 0, 5);
    g->addWidget(ComboPointStyle, 0, 6);
    g->addWidget(LabelPointFont, 1, 1);
    g->addWidget(BoxPointFont, 1, 2, 1, 2);
    // The character list and the outline colour box share one place.
    g->addWidget(LabelPointChar, 1, 3);
    g->addWidget(LabelPointOutlineColor, 1, 3);
    g->addWidget(ComboPointChar, 1, 4);
    g->addWidget(BoxPointOutlineColor, 1, 4);
    g->addWidget(LabelPointRotation, 1, 5);
    g->addWidget(ScrollPointRotation, 1, 6);
    g->addWidget(CheckCenterOnAscent, 2, 1, 1, 2);
    g->addWidget(CheckPointOutline, 2, 3, 1, 2);
  }

  // Lines.
  FrameLine = new QGroupBox(QStringLiteral("线状样式"), this);
  PictureLine = preview(FrameLine);
  ComboLineSize = NewList(FrameLine, sizes);
  BoxLineColor = NewColorBox(FrameLine);
  ComboLineStyle =
      NewList(FrameLine, {QStringLiteral("实线"), QStringLiteral("破折线"), QStringLiteral("点线"),
                          QStringLiteral("破折点组合线"), QStringLiteral("线点点线")});
  {
    QGridLayout* g = grid(FrameLine);
    g->addWidget(PictureLine, 0, 0, 2, 1, Qt::AlignTop);
    g->addWidget(caption(FrameLine, QStringLiteral("宽度：")), 0, 1);
    g->addWidget(ComboLineSize, 0, 2);
    g->addWidget(caption(FrameLine, QStringLiteral("颜色：")), 0, 3);
    g->addWidget(BoxLineColor, 0, 4);
    g->addWidget(caption(FrameLine, QStringLiteral("样式：")), 1, 1);
    g->addWidget(ComboLineStyle, 1, 2);
    g->setColumnStretch(5, 1);
  }

  // Fills.
  FrameFill = new QGroupBox(QStringLiteral("面状样式"), this);
  PictureFill = preview(FrameFill);
  ComboFillStyle = NewList(
      FrameFill,
      {QStringLiteral("实心填充"), QStringLiteral("不填充"), QStringLiteral("水平填充"),
       QStringLiteral("纵向填充"), QStringLiteral("向上对角线"), QStringLiteral("向下对角线"),
       QStringLiteral("十字填充"), QStringLiteral("十字对角线"), QStringLiteral("高亮填充"),
       QStringLiteral("灰度填充"), QStringLiteral("深灰度填充")});
  BoxFillColor = NewColorBox(FrameFill);
  CheckFillOutline = new QCheckBox(QStringLiteral("显示外线"), FrameFill);
  ComboFillSize = NewList(FrameFill, sizes);
  BoxFillOutlineColor = NewColorBox(FrameFill);
  {
    QGridLayout* g = grid(FrameFill);
    g->addWidget(PictureFill, 0, 0, 3, 1, Qt::AlignTop);
    g->addWidget(caption(FrameFill, QStringLiteral("填充样式：")), 0, 1);
    g->addWidget(ComboFillStyle, 0, 2);
    g->addWidget(caption(FrameFill, QStringLiteral("填充颜色：")), 0, 3);
    g->addWidget(BoxFillColor, 0, 4);
    g->addWidget(CheckFillOutline, 1, 1, 1, 2);
    g->addWidget(caption(FrameFill, QStringLiteral("宽度：")), 2, 1);
    g->addWidget(ComboFillSize, 2, 2);
    g->addWidget(caption(FrameFill, QStringLiteral("颜色：")), 2, 3);
    g->addWidget(BoxFillOutlineColor, 2, 4);
    g->setColumnStretch(5, 1);
  }

  // Labels and scales of a shapefile layer.
  FrameOther = new QGroupBox(QStringLiteral("其它设置"), this);
  ComboLabelField = NewList(FrameOther, {});
  ComboLabelField->setMinimumWidth(PxX(1400));
  BoxLabelFont = NewFontBox(FrameOther);
  TextLabelScale = new QLineEdit(FrameOther);
  TextMapScale = new QLineEdit(FrameOther);
  CommandLabelScale = new QPushButton(QStringLiteral("当前"), FrameOther);
  CommandMapScale = new QPushButton(QStringLiteral("当前"), FrameOther);
  for (QPushButton* b : {CommandLabelScale, CommandMapScale}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a scale box
    // would then press one of them.
    b->setAutoDefault(false);
    b->setFixedWidth(PxX(600));
  }
  {
    QGridLayout* g = grid(FrameOther);
    g->addWidget(caption(FrameOther, QStringLiteral("自动标注字段：")), 0, 0);
    g->addWidget(ComboLabelField, 0, 1, 1, 2);
    g->addWidget(caption(FrameOther, QStringLiteral("自动标注字体：")), 0, 3);
    g->addWidget(BoxLabelFont, 0, 4, 1, 2);
    g->addWidget(caption(FrameOther, QStringLiteral("开始标注比例尺 1：")), 1, 0);
    g->addWidget(TextLabelScale, 1, 1);
    g->addWidget(CommandLabelScale, 1, 2);
    g->addWidget(caption(FrameOther, QStringLiteral("开始显示比例尺 1：")), 1, 3);
    g->addWidget(TextMapScale, 1, 4);
    g->addWidget(CommandMapScale, 1, 5);
  }

  auto button = [this](const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    return b;
  };
  Command3 = button(QStringLiteral("KML样式"));
  Command2 = button(QStringLiteral("确定"));
  Command1 = button(QStringLiteral("返回"));

  // Labels have no click signal, so the window filters their mouse events; a new colour or font
  // box has to be added here to respond.
  for (QLabel* box : {BoxPointColor, BoxPointOutlineColor, BoxLineColor, BoxFillColor,
                      BoxFillOutlineColor, BoxPointFont, BoxLabelFont})
    box->installEventFilter(this);

  // Markers: every change applies, except moves of the rotation bar other
  // than dragging its thumb (taken over at the next apply).
  connect(ComboPointSize, &QComboBox::currentIndexChanged, this, [this] { ApplyPointSymbol(); });
  // The visible controls are switched first, then the style is written and the preview drawn.
  connect(ComboPointStyle, &QComboBox::currentIndexChanged, this, [this] {
    PointStyleChanged();
    ApplyPointSymbol();
  });
  connect(ComboPointChar, &QComboBox::currentIndexChanged, this, [this] { ApplyPointSymbol(); });
  connect(ScrollPointRotation, &QScrollBar::sliderMoved, this, [this] { ApplyPointSymbol(); });
  connect(CheckCenterOnAscent, &QCheckBox::toggled, this, [this] { ApplyPointSymbol(); });
  connect(CheckPointOutline, &QCheckBox::toggled, this, [this] {
    PointOutlineChanged();
    ApplyPointSymbol();
  });
  // Lines.
  connect(ComboLineSize, &QComboBox::currentIndexChanged, this, [this] { ApplyLineSymbol(); });
  connect(ComboLineStyle, &QComboBox::currentIndexChanged, this, [this] { ApplyLineSymbol(); });
  // Fills: the outline width counts only while the outline is shown.
  connect(ComboFillStyle, &QComboBox::currentIndexChanged, this, [this] { ApplyFillSymbol(); });
  connect(CheckFillOutline, &QCheckBox::toggled, this, [this] {
    FillOutlineChanged();
    ApplyFillSymbol();
  });
  // With the outline off, ApplyFillSymbol would not store the width anyway, so the change is left
  // alone here.
  connect(ComboFillSize, &QComboBox::currentIndexChanged, this, [this] {
    if (CheckFillOutline->isChecked()) ApplyFillSymbol();
  });

  connect(CommandLabelScale, &QPushButton::clicked, this,
          [this] { SetCurrentScale(TextLabelScale); });
  connect(CommandMapScale, &QPushButton::clicked, this, [this] { SetCurrentScale(TextMapScale); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// Frames and buttons at the places of the mode; the three style frames
// share the top.
void frmSetMOSymbol::PlaceForMode() {
  const bool file = mMode == FileLayerMode;
  int width = 0;
  // Takes the widest of the four frames, the hidden ones included, so that each frame fits
  // whichever type of symbol is shown.
  for (QGroupBox* f : {FramePoint, FrameLine, FrameFill, FrameOther})
    width = std::max(width, f->sizeHint().width());
  const int left = PxX(kMarginTwips);
  for (QGroupBox* f : {FramePoint, FrameLine, FrameFill})
    f->setGeometry(left, PxY(kStyleFrameTopTwips), width, PxY(kStyleFrameHeightTwips));
  FrameOther->setGeometry(left, PxY(kOtherFrameTopTwips), width, PxY(kOtherFrameHeightTwips));
  FrameOther->setVisible(file);
  Command3->setVisible(file);
  // Without an opener the button stays visible in file mode but cannot be pressed.
  Command3->setEnabled(bool(KmlOpener()));

  const int top = PxY(ButtonsTopTwips(mMode));
  const int bw = PxX(kButtonWidthTwips), bh = PxY(kButtonHeightTwips);
  const int right = left + width;
  // Command3 sits at the left edge and Command1 ends flush with the frames on the right. Command2
  // stands 120 twips before Command1: with a frame width of 6000 twips they start at 5020 and
  // 3800.
  Command3->setGeometry(left, top, bw, bh);
  Command1->setGeometry(right - bw, top, bw, bh);
  Command2->setGeometry(right - 2 * bw - PxX(120), top, bw, bh);
  // The left margin is repeated on the right, and the frame and caption height is taken off
  // because setFixedSize counts the client area only.
  setFixedSize(right + left, PxY(FormHeightTwips(mMode) - kNonClientTwips));
}

// ---- Opening --------------------------------------------------------------

void frmSetMOSymbol::ShowForm(Legend* legend, mo::Map* map, mo::MapLayer* layer,
                              mo::Symbol*& symbol) {
  // symbol is a reference, so a caller that passed null gets the layer's own symbol back through
  // it.
  if (layer && !symbol) symbol = &layer->Symbol();
  // A modal session runs until the user ends it; another request waits for
  // nothing and shows nothing.
  if (mModalSession) return;
  // Re-targeting: the layer edited so far keeps its edits.
  if (isVisible()) hide();
  // Clears the former targets first, so a call without a layer does not inherit the layer of the
  // previous session.
  Forget();

  mLegend = legend;
  mMap = map;
  if (layer) mLayer = *layer;
  mSymbol = symbol;
  if (!mSymbol) {
    Forget();
    return;
  }

  MoSymbol files;
  // The mode follows from the target: no layer, a layer with its .shp file at Tag + Name, or a
  // layer without one. Only the second has a style file to read and write, and only that one shows
  // the label and scale settings.
  if (!mLayer) {
    mMode = SymbolAloneMode;
  } else if (QFileInfo::exists(mLayer->Tag() + mLayer->Name() + QStringLiteral(".shp"))) {
    mMode = FileLayerMode;
  } else {
    mMode = LayerWithoutFileMode;
  }
  // Starts from a fresh record, so a layer without a readable style file gets the defaults and not
  // the settings of the layer edited before.
  mRecord = ORVEXSymbol();
  if (mMode == FileLayerMode) {
    if (auto read = files.ReadSymbol(SymbolFilePath())) mRecord = *read;
  }
  // The live symbol replaces the one from the file. The file therefore supplies the label and
  // scale settings only, and the controls start from what the map is using now.
  mRecord.MoSymbol = *mSymbol;

  FillControls();

  // The state at opening, for 返回.
  mSnapshot = mRecord;
  QDir().mkpath(vb::App::Path() + QStringLiteral("/TEMP"));
  // The result is remembered because Command1_Click may read the file only if this session wrote
  // it; after a failed write an older snapshot could still be lying there.
  mSnapshotWritten = files.WriteSymbol(SnapshotPath(), mRecord);

  QWidget* owner = MainWindow();
  // The flags are passed along because setParent with the parent alone resets the window type, and
  // the dialog would turn into a child widget of the owner.
  if (parentWidget() != owner) setParent(owner, windowFlags());
  PlaceForMode();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centring uses width and height, so it has to follow PlaceForMode, which fixes them for the
    // mode.
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // For a file layer ShowForm returns while the window is still open, so the symbol and map handed
  // in have to live until the window is finished. In the other modes the call comes back only
  // after the user has ended the session.
  if (mMode == FileLayerMode) {
    setModal(false);
    show();
    raise();
    activateWindow();
  } else {
    // exec runs an event loop of its own, from which ShowForm can be called again; the flag turns
    // such a call away before it replaces the targets of the running session.
    mModalSession = true;
    exec();
    mModalSession = false;
  }
}

void frmSetMOSymbol::FillControls() {
  // clear and addItems change the current index and so fire the same signals as the user does.
  // Without the flag the first refill would write size 0 into the symbol before its real size had
  // been read.
  mFilling = true;
  for (QComboBox* list : {ComboPointSize, ComboLineSize, ComboFillSize}) {
    list->clear();
    list->addItems(Numbers(0, 30));
  }
  ComboPointChar->clear();
  for (int code = 0; code <= 255; ++code) ComboPointChar->addItem(vb::ansi::Chr(code));
  // All three style frames share one place, so they are hidden here and the switch below shows the
  // one that fits the symbol. An unknown symbol type leaves all three hidden.
  FramePoint->hide();
  FrameLine->hide();
  FrameFill->hide();

  setWindowTitle(QStringLiteral("样式设置"));
  ComboLabelField->clear();
  mStandardName = QStringLiteral("未知图层");
  mStandardAsked = false;
  if (mLayer) {
    if (const auto records = mLayer->Records()) {
      // Notes whether a standard was really looked up, which needs both records and a namer.
      // Command2_Click replaces the stored layer name only then; an empty answer counts as looked
      // up and leaves 未知图层 as the name.
      mStandardAsked = bool(Namer());
      const QString name = mStandardAsked ? Namer()(*records) : QString();
      if (!name.isEmpty()) mStandardName = name;
      setWindowTitle(QStringLiteral("样式设置(图层标准:") + mStandardName + QStringLiteral(")"));
      const mo::TableDesc table = records->TableDesc();
      for (int i = 0; i < table.FieldCount(); ++i) ComboLabelField->addItem(table.FieldName(i));
    }
  }

  // Values that a control cannot show leave it without a choice.
  ComboLabelField->setCurrentIndex(ComboLabelField->findText(mRecord.LableFieldName));
  SetLabelFont(mRecord.LableFieldFont, mRecord.LableFieldFontForeColor);
  TextLabelScale->setText(QString::number(mRecord.LableShowScale));
  TextMapScale->setText(QString::number(mRecord.MapShowScale));

  const mo::Symbol& s = *mSymbol;
  switch (s.SymbolType()) {
    case mo::moPointSymbol: {
      FramePoint->show();
      // The lists start at 0, so the size doubles as the index: size 6 selects entry 6, which
      // reads "6".
      SelectOrClear(ComboPointSize, s.Size());
      SetBoxColor(BoxPointColor, s.Color());
      SelectOrClear(ComboPointStyle, s.Style());
      // The colour 0 is for display only: it tints the font box and the character list, and
      // ApplyPointSymbol does not write it to the symbol.
      SetPointFont(s.Font(), 0);
      SelectOrClear(ComboPointChar, s.CharacterIndex());
      // Reset first because the bar may still hold the angle of an earlier symbol. An angle that
      // does not convert or lies outside 0 to 360 leaves the bar at 0.
      ScrollPointRotation->setValue(0);
      bool ok = false;
      const int rotation = vb::CLng(s.Rotation(), &ok);
      if (ok && rotation >= 0 && rotation <= 360) ScrollPointRotation->setValue(rotation);
      CheckCenterOnAscent->setChecked(s.CenterOnAscent());
      SetBoxColor(BoxPointOutlineColor, s.OutlineColor());
      CheckPointOutline->setChecked(s.Outline());
      // Called directly because the combo box and check box signal only real changes. If the new
      // symbol has the same style as the last one, no signal comes and the visible controls would
      // not be set up.
      PointStyleChanged();
      PointOutlineChanged();
      DrawPreview(PicturePoint);
      break;
    }
    case mo::moLineSymbol:
      FrameLine->show();
      SelectOrClear(ComboLineSize, s.Size());
      SetBoxColor(BoxLineColor, s.Color());
      SelectOrClear(ComboLineStyle, s.Style());
      DrawPreview(PictureLine);
      break;
    case mo::moFillSymbol:
      FrameFill->show();
      SelectOrClear(ComboFillStyle, s.Style());
      SetBoxColor(BoxFillColor, s.Color());
      SelectOrClear(ComboFillSize, s.Size());
      SetBoxColor(BoxFillOutlineColor, s.OutlineColor());
      CheckFillOutline->setChecked(s.Outline());
      // Needed for the same reason: an unchanged check box sends no toggled signal, and the width
      // and colour controls would keep an outdated enabled state.
      FillOutlineChanged();
      DrawPreview(PictureFill);
      break;
    default:
      break;
  }
  mFilling = false;
}

// ---- Reactions --------------------------------------------------------------

void frmSetMOSymbol::PointStyleChanged() {
  const int style = ComboPointStyle->currentIndex();
  // The character controls and the outline controls are never shown together, which lets the
  // character list and the outline colour box share one grid cell. The cross marker shows neither
  // group.
  const bool character = style == mo::moTrueTypeMarker;
  const bool outline = style >= mo::moCircleMarker && style <= mo::moTriangleMarker;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelPointFont, BoxPointFont, LabelPointChar,
                                                    ComboPointChar, LabelPointRotation,
                                                    ScrollPointRotation, CheckCenterOnAscent})
    w->setVisible(character);
  for (QWidget* w : std::initializer_list<QWidget*>{LabelPointOutlineColor, BoxPointOutlineColor,
                                                    CheckPointOutline})
    w->setVisible(outline);
}

void frmSetMOSymbol::PointOutlineChanged() {
  BoxPointOutlineColor->setEnabled(CheckPointOutline->isChecked());
}

void frmSetMOSymbol::FillOutlineChanged() {
  const bool on = CheckFillOutline->isChecked();
  ComboFillSize->setEnabled(on);
  BoxFillOutlineColor->setEnabled(on);
}

// ---- Applying ---------------------------------------------------------------

void frmSetMOSymbol::ApplyPointSymbol() {
  // Stops here while FillControls is setting values, and after Forget has dropped the symbol. The
  // line and fill versions begin with the same test.
  if (mFilling || !mSymbol) return;
  mo::Symbol& s = *mSymbol;
  s.SetSize(ChosenNumber(ComboPointSize, s.Size()));
  s.SetColor(BoxColor(BoxPointColor));
  // Index -1 means that the symbol's style is not in the list; skipping it keeps the style the
  // symbol has. The character index below is treated alike.
  if (ComboPointStyle->currentIndex() >= 0) s.SetStyle(ComboPointStyle->currentIndex());
  s.SetFont(mPointFont);
  if (ComboPointChar->currentIndex() >= 0) s.SetCharacterIndex(ComboPointChar->currentIndex());
  // Read from the bar at each apply, so an angle set with the arrows or the wheel is picked up
  // here along with the next change or with 确定.
  s.SetRotation(ScrollPointRotation->value());
  s.SetCenterOnAscent(CheckCenterOnAscent->isChecked());
  s.SetOutline(CheckPointOutline->isChecked());
  s.SetOutlineColor(BoxColor(BoxPointOutlineColor));
  DrawPreview(PicturePoint);
}

void frmSetMOSymbol::ApplyLineSymbol() {
  if (mFilling || !mSymbol) return;
  mo::Symbol& s = *mSymbol;
  s.SetSize(ChosenNumber(ComboLineSize, s.Size()));
  s.SetColor(BoxColor(BoxLineColor));
  if (ComboLineStyle->currentIndex() >= 0) s.SetStyle(ComboLineStyle->currentIndex());
  DrawPreview(PictureLine);
}

void frmSetMOSymbol::ApplyFillSymbol() {
  if (mFilling || !mSymbol) return;
  mo::Symbol& s = *mSymbol;
  if (ComboFillStyle->currentIndex() >= 0) s.SetStyle(ComboFillStyle->currentIndex());
  s.SetColor(BoxColor(BoxFillColor));
  s.SetOutline(CheckFillOutline->isChecked());
  // For a fill the size is the width of its outline, so it is written only while the outline is
  // shown; otherwise the symbol keeps its earlier width.
  if (CheckFillOutline->isChecked()) s.SetSize(ChosenNumber(ComboFillSize, s.Size()));
  s.SetOutlineColor(BoxColor(BoxFillOutlineColor));
  DrawPreview(PictureFill);
}

// Chooses by the symbol's own type, not by which frame is visible, so Command2_Click can gather
// the last state of the controls in every mode.
void frmSetMOSymbol::ApplyCurrent() {
  if (!mSymbol) return;
  switch (mSymbol->SymbolType()) {
    case mo::moPointSymbol:
      ApplyPointSymbol();
      break;
    case mo::moLineSymbol:
      ApplyLineSymbol();
      break;
    case mo::moFillSymbol:
      ApplyFillSymbol();
      break;
    default:
      break;
  }
}

void frmSetMOSymbol::DrawPreview(ctl::PictureBox* box) {
  if (!mSymbol) return;
  qint32 height = -1, width = -1;
  MoDrawSymbol().Draw(box, mSymbol, height, width);
}

// ---- Boxes and dialogs ------------------------------------------------------

bool frmSetMOSymbol::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLabel*>(watched);
  if (box && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Colour boxes react to the first press. Font boxes let it pass to the base class and wait for
    // the double click handled below.
    if (box != BoxPointFont && box != BoxLabelFont) {
      ShowColorDialog(box);
      return true;
    }
  }
  if (box && event->type() == QEvent::MouseButtonDblClick) {
    if (box == BoxPointFont) {
      ShowFontDialog();
      return true;
    }
    if (box == BoxLabelFont) {
      ShowLabelFontDialog();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int frmSetMOSymbol::BoxColor(const QLabel* box) const {
  // The exact number is kept in a widget property, and the palette only displays it. A box whose
  // colour was never set reads as 0.
  return box ? box->property("bgrColor").toInt() : 0;
}

void frmSetMOSymbol::SetBoxColor(QLabel* box, int color) {
  box->setProperty("bgrColor", color);
  QPalette p = box->palette();
  p.setColor(QPalette::Window, mo::ToQColor(color));
  box->setPalette(p);
}

// The outline boxes need their own test, since an event filter receives the press before a
// disabled label would refuse it. After the dialog the Apply method of the box's frame runs; if
// the dialog was cancelled, it writes the old colour again.
void frmSetMOSymbol::ShowColorDialog(QLabel* box) {
  // The outline colours answer only while the outline is shown.
  if (box == BoxPointOutlineColor && !CheckPointOutline->isChecked()) return;
  if (box == BoxFillOutlineColor && !CheckFillOutline->isChecked()) return;
  mDialog->SetColor(BoxColor(box));
  if (mDialog->ShowColor()) SetBoxColor(box, int(mDialog->Color()));
  if (box == BoxPointColor || box == BoxPointOutlineColor) {
    ApplyPointSymbol();
  } else if (box == BoxLineColor) {
    ApplyLineSymbol();
  } else {
    ApplyFillSymbol();
  }
}

void frmSetMOSymbol::SetPointFont(const QFont& font, int color) {
  // mPointFont is what ApplyPointSymbol stores. The box shows the family name in that font, and
  // the character list uses it too, so that each entry looks like the marker it stands for.
  mPointFont = font;
  BoxPointFont->setFont(font);
  BoxPointFont->setText(font.family());
  SetTextColor(BoxPointFont, color);
  // Kept as a property so that the font dialog can open with the colour chosen last.
  BoxPointFont->setProperty("bgrForeColor", color);
  ComboPointChar->setFont(font);
  SetTextColor(ComboPointChar, color);
}

void frmSetMOSymbol::ShowFontDialog() {
  mDialog->SetFlags(259);
  mDialog->SetFontName(mPointFont.family());
  mDialog->SetFontSize(WholePoints(mPointFont));
  mDialog->SetFontItalic(mPointFont.italic());
  mDialog->SetFontBold(mPointFont.bold());
  mDialog->SetFontUnderline(mPointFont.underline());
  mDialog->SetFontStrikethru(mPointFont.strikeOut());
  mDialog->SetColor(BoxPointFont->property("bgrForeColor").toInt());
  // A cancelled dialog changes nothing (the character stays as it is).
  if (!mDialog->ShowFont()) return;
  SetPointFont(FontOf(mDialog->FontName(), mDialog->FontSize(), mDialog->FontItalic(),
                      mDialog->FontBold(), mDialog->FontUnderline(), mDialog->FontStrikethru()),
               int(mDialog->Color()));
  // A new font starts at character code 0.
  const bool filling = mFilling;
  // Resetting the character would fire its signal and apply the symbol once by itself. With the
  // flag on, font and character reach the symbol together in the single ApplyPointSymbol below.
  // The former value is restored rather than set to false.
  mFilling = true;
  ComboPointChar->setCurrentIndex(0);
  mFilling = filling;
  ApplyPointSymbol();
}

void frmSetMOSymbol::SetLabelFont(const QFont& font, int color) {
  // Font and colour wait in these two members. Command2_Click copies them into the record, so
  // leaving the window any other way does not touch the stored label settings.
  mLabelFont = font;
  mLabelForeColor = color;
  BoxLabelFont->setFont(font);
  BoxLabelFont->setText(font.family());
  SetTextColor(BoxLabelFont, color);
}

void frmSetMOSymbol::ShowLabelFontDialog() {
  bool cancelled = false;
  const QFont f = myVBDialog().FontDialog(
      mLabelFont.family(), mLabelForeColor, WholePoints(mLabelFont), mLabelFont.italic(),
      mLabelFont.bold(), mLabelFont.underline(), mLabelFont.strikeOut(), &cancelled);
  if (cancelled) return;
  // Reaches the record on 确定 only.
  SetLabelFont(f, int(myVBDialog().ForeColor()));
}

void frmSetMOSymbol::SetCurrentScale(QLineEdit* box) {
  if (!mMap) return;
  // There are 1440 twips to the inch, so this is the map's width on the screen in inches. A width
  // of 0 has to be turned away before the division below.
  const double inches = mMap->WidthTwips() / 1440.0;
  if (inches <= 0) return;
  // Takes the extent's width as metres, at 39.37 inches each, and divides by the inches on screen.
  // An extent 5000 wide on a map 11520 twips (8 inches) across gives 196850 / 8 = 24606.25, and
  // the box shows 24606.
  const double scale = std::floor(mMap->Extent().Width() * 39.37 / inches);
  box->setText(QString::number(qint64(scale)));
}

// ---- Buttons ------------------------------------------------------------------

QString frmSetMOSymbol::SymbolFilePath() const {
  // The style file lies beside the .shp under the same name. Tag and Name are joined directly, so
  // the Tag has to end with its separator: "D:/data/" and "roads" give "D:/data/roads.xml".
  return mLayer ? mLayer->Tag() + mLayer->Name() + QStringLiteral(".xml") : QString();
}

void frmSetMOSymbol::Command2_Click() {
  // Takes over what no signal has applied yet, such as a rotation set with the bar's arrows,
  // before the symbol is copied into the record.
  ApplyCurrent();
  MoSymbol files;
  if (mLayer) {
    mRecord.MoSymbol = *mSymbol;
    if (QFileInfo::exists(mLayer->Tag() + mLayer->Name() + QStringLiteral(".shp"))) {
      // Without a layer standard to ask, the stored name stands.
      if (mStandardAsked) mRecord.LayerName = mStandardName;
      // The label and scale settings enter the record here for the first time, which is why
      // Command1_Click has only the symbol to put back.
      mRecord.LableFieldName = ComboLabelField->currentText();
      mRecord.LableFieldFont = mLabelFont;
      mRecord.LableFieldFontForeColor = mLabelForeColor;
      // A box that does not hold a 32-bit whole number keeps the rule as it was.
      bool ok = false;
      const qint32 labelScale = vb::CLng(TextLabelScale->text(), &ok);
      if (ok) mRecord.LableShowScale = labelScale;
      const qint32 mapScale = vb::CLng(TextMapScale->text(), &ok);
      if (ok) mRecord.MapShowScale = mapScale;
      // A failed write is reported but does not stop the rest: the symbol is still set on the
      // layer, map and legend are refreshed, and the window closes.
      if (!files.WriteMOSymbol(SymbolFilePath(), mRecord))
        vb::MsgBox(QStringLiteral("样式文件写入失败！"), vb::vbExclamation,
                   QStringLiteral("错误信息"));
    }
    mo::Symbol applied = mRecord.MoSymbol;
    files.SetLayerSymbol(*mLayer, applied);
    if (mSymbol != &mLayer->Symbol()) *mSymbol = applied;
  }
  if (mMap) mMap->Refresh();
  if (mLegend) {
    // The legend is emptied and loaded again so that its entries show the new symbol.
    mLegend->RemoveAll();
    mLegend->LoadLegend(true);
    mLegend->ShowAllLegend();
    // Nothing to set before the system's coordinate system is loaded.
    if (mMap && !mySysCoordinateSystem().IsNothing())
      mMap->SetCoordinateSystem(mySysCoordinateSystem());
  }
  // Has to come last, because done clears mLayer, mMap, mLegend and mSymbol, which the steps above
  // still use.
  done(QDialog::Accepted);
}

void frmSetMOSymbol::Command1_Click() {
  // The snapshot file, unless it was not written or does not read back:
  // then the copy kept in memory.
  std::optional<ORVEXSymbol> snapshot;
  if (mSnapshotWritten) snapshot = MoSymbol().ReadSymbol(SnapshotPath());
  if (!snapshot) snapshot = mSnapshot;
  // Only the symbol is taken from the snapshot, since it is the one part of the record that the
  // controls change while the window is open.
  mo::Symbol restored = snapshot->MoSymbol;
  if (mLayer) {
    MoSymbol().SetLayerSymbol(*mLayer, restored);
  } else if (mSymbol) {
    *mSymbol = restored;
  }
  // The edits were already in the live symbol and may have been drawn, so the map is redrawn with
  // the restored one.
  if (mMap) mMap->Refresh();
  done(QDialog::Rejected);
}

void frmSetMOSymbol::Command3_Click() {
  const QString path = SymbolFilePath();
  // Only the path is handed over, so the style file must already be on disk. A session without a
  // layer has an empty path and ends here.
  if (path.isEmpty() || !KmlOpener() || !QFileInfo::exists(path)) return;
  KmlOpener()(path);
}

void frmSetMOSymbol::done(int result) {
  // QDialog::reject also ends in done, so Esc and the close box release the targets just as the
  // two buttons do. The base call hides the window and ends a running exec loop before they are
  // dropped.
  QDialog::done(result);
  Forget();
}

void frmSetMOSymbol::Forget() {
  // Drops the targets only; the record and the snapshot stay until the next ShowForm overwrites
  // them.
  mLegend = nullptr;
  mMap = nullptr;
  mLayer.reset();
  mSymbol = nullptr;
}

// ---- The unused opener ----------------------------------------------------------

std::optional<mo::MapLayer> frmSetMOSymbol::OpenShapeLayer(const QString& path) {
  QString normal = path;
  normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Splits behind the last slash, so the folder keeps its separator and can serve as the Tag that
  // SymbolFilePath expects: "D:\data\roads.shp" becomes "D:/data/" and "roads". Without a slash
  // lastIndexOf gives -1, the folder is empty and the whole text is the name.
  const int cut = normal.lastIndexOf(QLatin1Char('/'));
  const QString folder = normal.left(cut + 1);
  // completeBaseName removes only the last extension, so "roads.v2.shp" gives "roads.v2".
  const QString name = QFileInfo(normal.mid(cut + 1)).completeBaseName();
  mo::DataConnection connection;
  connection.SetDatabase(folder);
  if (!connection.Connect()) return std::nullopt;
  const auto dataset = connection.FindGeoDataset(name);
  // Disconnects before the result is tested, so the connection is closed whether or not the
  // dataset was found.
  connection.Disconnect();
  if (!dataset) return std::nullopt;
  mo::MapLayer layer;
  layer.SetGeoDataset(dataset);
  layer.SetName(name);
  layer.SetTag(folder);
  return layer;
}
