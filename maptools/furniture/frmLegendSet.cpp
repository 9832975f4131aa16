/*
 * Builds the settings window of the on-map legend and moves values between its controls and a
 * LegendSettings. Fill writes the settings into the controls, the user edits them, and
 * SetParameter sends what Collect reads back to the legend in MoLegend1; until then no edit leaves
 * the window. The rules connected in WireRules keep the board's check boxes, border width and fill
 * style consistent, and they also run while Fill works, so the order of its steps matters. Clicks
 * on swatches, double clicks on font boxes and the end of a caption edit arrive through
 * eventFilter.
 */
#include "maptools/furniture/frmLegendSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "maptools/furniture/MoLegend.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// These marks are data as well as display: Collect stores the cell's text in the layer's entry,
// and Fill puts it back unchanged.
const QString kMarked = QStringLiteral("√");
const QString kUnmarked = QStringLiteral("×");

// The fill styles of the board, by their number.
const char* const kFillStyles[] = {"实心填充", "不填充", "水平填充", "纵向填充", "向上对角线", "向下对角线",
                                   "十字填充", "十字对角线", "高亮填充", "灰度填充", "深灰度填充"};
// The index of "不填充" in kFillStyles; the rules tie it to Check4 being off.
constexpr int kNoFill = 1;

// Shared by Instance, Existing and Unload. The pointer clears itself when the window is deleted,
// also when the user closes it.
QPointer<frmLegendSet>& TheInstance() {
  static QPointer<frmLegendSet> instance;
  return instance;
}

// The characters measured: up to the last one that is not blank.
int MeasuredLength(const QString& text) {
  int end = int(text.size());
  while (end > 0 && text[end - 1].isSpace()) --end;
  int start = 0;
  while (start < end && text[start].isSpace()) ++start;
  return end - start;  // the first t characters of the text itself
}

// The preset is a value, not an index: a list from 1 to 10 with preset 2 selects index 1.
QComboBox* List(QWidget* parent, const char* name, int from, int to, int preset, int widthTwips) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  for (int i = from; i <= to; ++i) c->addItem(QString::number(i));
  c->setCurrentIndex(preset - from);
  c->setMinimumWidth(PxX(widthTwips));
  return c;
}

// The box's own font and text colour are the setting it holds; Collect reads them from the widget,
// not from the text shown.
QLineEdit* FontBox(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QLatin1String(name));
  box->setReadOnly(true);
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  box->setFont(f);
  box->setText(f.family());
  box->setMinimumWidth(PxX(1620));
  return box;
}

ctl::PictureBox* ColourBox(QWidget* parent, const char* name) {
  auto* p = new ctl::PictureBox(parent);
  p->setObjectName(QLatin1String(name));
  p->setFixedSize(PxX(1620), PxY(300));
  p->setCursor(Qt::PointingHandCursor);
  // A neutral start colour, the parent's background, until Fill sets the real one.
  p->SetBackColor(ctl::VBColorNumber(parent->palette().window().color()));
  return p;
}

QCheckBox* Tick(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  c->setChecked(true);
  return c;
}

// Chooses the entry whose text is `value`; a value the list lacks leaves it.
void ChooseText(QComboBox* list, const QString& value) {
  const int i = list->findText(value, Qt::MatchExactly);
  if (i >= 0) list->setCurrentIndex(i);
}

// Up to 15 significant digits without trailing zeros, so 100.0 becomes "100" and matches a list
// entry, while 100.5 matches none and ChooseText leaves the list alone.
QString Decimal(double v) { return QString::number(v, 'g', 15); }

// Sets the colour for the enabled and the disabled state alike, so BoxColor reads the same value
// after Check2 has disabled the title's font box.
void SetBoxColor(QLineEdit* box, int color) {
  QPalette p = box->palette();
  p.setColor(QPalette::Text, ctl::VBColor(color));
  box->setPalette(p);
}

}  // namespace

frmLegendSet& frmLegendSet::Instance() {
  if (!TheInstance()) TheInstance() = new frmLegendSet();
  return *TheInstance();
}

// Returns null when the window is not loaded; unlike Instance it never creates one.
frmLegendSet* frmLegendSet::Existing() { return TheInstance().data(); }

// Deleting null does nothing, so this may be called when no window is loaded.
void frmLegendSet::Unload() { delete TheInstance().data(); }

int frmLegendSet::StringWidth(const QString& myStr, const QFont& myFont) {
  const int t = MeasuredLength(myStr);
  if (t == 0) return 0;
  const double px = QFontMetricsF(myFont).horizontalAdvance(myStr.left(t));
  // Font metrics come in pixels and the result is in twips: 40 pixels at 15 twips each give 600.
  return int(std::nearbyint(px * vb::Screen::TwipsPerPixelX()));
}

// The text decides only between zero and a height; any text that is not blank gets the full line
// height of the font, whatever its characters.
int frmLegendSet::StringHeight(const QString& myStr, const QFont& myFont) {
  if (MeasuredLength(myStr) == 0) return 0;
  return int(std::nearbyint(QFontMetricsF(myFont).height() * vb::Screen::TwipsPerPixelY()));
}

int frmLegendSet::BoxColor(const QLineEdit* box) {
  return int(ctl::VBColorNumber(box->palette().color(QPalette::Text)));
}

frmLegendSet::frmLegendSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmLegendSet"));
  setWindowTitle(QStringLiteral("设置"));
  // Closing deletes the window, so a reference from Instance must not be kept across a close. The
  // next Instance call builds a window with the presets below, which has to be filled again.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  Frame5 = new QGroupBox(QStringLiteral("综合设置"), this);
  Check5 = Tick(Frame5, "Check5", QStringLiteral("显示图例"));
  Check6 = Tick(Frame5, "Check6", QStringLiteral("窗体上固定"));
  auto* general = new QVBoxLayout(Frame5);
  general->addWidget(Check5);
  general->addWidget(Check6);

  Frame2 = new QGroupBox(QStringLiteral("标题设置"), this);
  Check2 = Tick(Frame2, "Check2", QStringLiteral("显示标题"));
  Text3 = new QLineEdit(QStringLiteral("图例说明"), Frame2);
  Text3->setObjectName(QStringLiteral("Text3"));
  Text1 = FontBox(Frame2, "Text1");
  auto* title = new QGridLayout(Frame2);
  title->addWidget(Check2, 0, 0, 1, 2);
  title->addWidget(new QLabel(QStringLiteral("标题文字："), Frame2), 1, 0);
  title->addWidget(Text3, 1, 1);
  title->addWidget(new QLabel(QStringLiteral("标题字体："), Frame2), 2, 0);
  title->addWidget(Text1, 2, 1);

  Frame1 = new QGroupBox(QStringLiteral("图例设置"), this);
  Combo1 = List(Frame1, "Combo1", 1, 10, 2, 700);
  Combo2 = List(Frame1, "Combo2", 1, 10, 1, 700);
  Combo3 = List(Frame1, "Combo3", 0, 600, 100, 1620);
  Combo6 = List(Frame1, "Combo6", 0, 600, 100, 1620);
  Text2 = FontBox(Frame1, "Text2");
  auto* legend = new QGridLayout(Frame1);
  auto* ratio = new QHBoxLayout;
  ratio->addWidget(Combo1);
  ratio->addWidget(new QLabel(QStringLiteral("："), Frame1));
  ratio->addWidget(Combo2);
  legend->addWidget(new QLabel(QStringLiteral("宽度高度比例："), Frame1), 0, 0);
  legend->addLayout(ratio, 0, 1);
  legend->addWidget(new QLabel(QStringLiteral("纵向距离："), Frame1), 1, 0);
  legend->addWidget(Combo3, 1, 1);
  legend->addWidget(new QLabel(QStringLiteral("横向距离："), Frame1), 2, 0);
  legend->addWidget(Combo6, 2, 1);
  legend->addWidget(new QLabel(QStringLiteral("图层名称字体："), Frame1), 3, 0);
  legend->addWidget(Text2, 3, 1);

  Frame4 = new QGroupBox(QStringLiteral("图层设置"), this);
  MSHFlexGrid1 = new ctl::FlexGrid(Frame4);
  MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
  MSHFlexGrid1->setMinimumSize(PxX(3855), PxY(4605));
  QFont gridFont(QStringLiteral("宋体"));
  gridFont.setPointSize(9);
  MSHFlexGrid1->setFont(gridFont);
  auto* layers = new QVBoxLayout(Frame4);
  layers->addWidget(MSHFlexGrid1);
  // Over the grid, outside the layout: placed on the cell it edits.
  Text4 = new QLineEdit(Frame4);
  Text4->setObjectName(QStringLiteral("Text4"));
  // A provisional place: MSHFlexGrid1_Click moves the editor and sets its width, but keeps this
  // height.
  Text4->setGeometry(PxX(2280), PxY(480), PxX(1095), PxY(270));
  Text4->hide();

  Frame3 = new QGroupBox(QStringLiteral("底板设置"), this);
  Check1 = Tick(Frame3, "Check1", QStringLiteral("显示底板"));
  Check3 = Tick(Frame3, "Check3", QStringLiteral("底板边框"));
  Check4 = Tick(Frame3, "Check4", QStringLiteral("底板填充"));
  Combo5 = List(Frame3, "Combo5", 0, 10, 1, 1620);
  Combo4 = new QComboBox(Frame3);
  Combo4->setObjectName(QStringLiteral("Combo4"));
  // The entries are added in the order of the style numbers, so the list index is the style; Fill
  // and Collect use it without conversion.
  for (const char* style : kFillStyles) Combo4->addItem(QString::fromUtf8(style));
  Combo4->setMinimumWidth(PxX(1620));
  Picture2 = ColourBox(Frame3, "Picture2");
  Picture1 = ColourBox(Frame3, "Picture1");
  auto* board = new QGridLayout(Frame3);
  board->addWidget(Check1, 0, 0);
  board->addWidget(Check3, 1, 0);
  board->addWidget(new QLabel(QStringLiteral("边框宽度："), Frame3), 1, 1);
  board->addWidget(Combo5, 1, 2);
  board->addWidget(new QLabel(QStringLiteral("边框颜色："), Frame3), 1, 3);
  board->addWidget(Picture2, 1, 4);
  board->addWidget(Check4, 2, 0);
  board->addWidget(new QLabel(QStringLiteral("填充样式："), Frame3), 2, 1);
  board->addWidget(Combo4, 2, 2);
  board->addWidget(new QLabel(QStringLiteral("填充颜色："), Frame3), 2, 3);
  board->addWidget(Picture1, 2, 4);

  Command2 = new QPushButton(QStringLiteral("设置"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command1 = new QPushButton(QStringLiteral("返回"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  for (QPushButton* b : {Command2, Command1}) {
    // Keeps Enter in a text field from pressing one of these buttons, which would apply the
    // settings or close the window.
    b->setAutoDefault(false);
    b->setMinimumSize(PxX(1000), PxY(360));
  }
  CommonDialog1 = new ctl::CommonDialog(this);
  CommonDialog1->SetOwner(this);

  auto* left = new QVBoxLayout;
  left->addWidget(Frame5);
  left->addWidget(Frame2);
  left->addWidget(Frame1);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(Frame4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command2);
  buttons->addWidget(Command1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Frame3);
  layout->addLayout(buttons);

  // The tab order of the window's description.
  setTabOrder(Check5, Check6);
  setTabOrder(Check6, Check2);
  setTabOrder(Check2, Text3);
  setTabOrder(Text3, Text1);
  setTabOrder(Text1, Combo1);
  setTabOrder(Combo1, Combo2);
  setTabOrder(Combo2, Combo3);
  setTabOrder(Combo3, Combo6);
  setTabOrder(Combo6, Text2);
  setTabOrder(Text2, MSHFlexGrid1);
  setTabOrder(MSHFlexGrid1, Check1);
  setTabOrder(Check1, Check3);
  setTabOrder(Check3, Combo5);
  setTabOrder(Combo5, Picture2);
  setTabOrder(Picture2, Check4);
  setTabOrder(Check4, Combo4);
  setTabOrder(Combo4, Picture1);
  setTabOrder(Picture1, Command2);
  setTabOrder(Command2, Command1);

  for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Picture1, Picture2, Text4}) w->installEventFilter(this);
  // Connected after the presets are in place, so building the window sets off none of the rules.
  WireRules();
  connect(MSHFlexGrid1, &ctl::FlexGrid::Click, this, &frmLegendSet::MSHFlexGrid1_Click);
  // Typing shows in the grid's current cell at once. The setText in MSHFlexGrid1_Click also passes
  // through here and only writes the cell's own text back.
  connect(Text4, &QLineEdit::textChanged, this, [this](const QString& text) { MSHFlexGrid1->SetText(text); });
  connect(Command2, &QPushButton::clicked, this, &frmLegendSet::SetParameter);
  connect(Command1, &QPushButton::clicked, this, &QDialog::close);

  const QSize start(PxX(8490), PxY(7290));
  resize(start.expandedTo(sizeHint()));
}

// Makes eventFilter ignore events that still arrive while the window is being destroyed, such as
// Text4 losing the focus.
frmLegendSet::~frmLegendSet() { mUnloading = true; }

// Each rule runs when its control's value changes, by the user or by the
// window's own code, so one change can set off the next.
void frmLegendSet::WireRules() {
  connect(Check5, &QCheckBox::toggled, this, [this](bool on) {
    // Frame5 is left out because it holds Check5 itself; disabled along with the others, it could
    // not be switched on again.
    for (QGroupBox* f : {Frame1, Frame2, Frame3, Frame4}) f->setEnabled(on);
  });
  connect(Check2, &QCheckBox::toggled, this, [this](bool on) {
    Text1->setEnabled(on);
    Text3->setEnabled(on);
  });
  // Without a board there is neither border nor fill. Switching the board on restores neither; the
  // two boxes work the other way and pull the board on.
  connect(Check1, &QCheckBox::toggled, this, [this](bool on) {
    if (on) return;
    Check3->setChecked(false);
    Check4->setChecked(false);
  });
  // Unticking sets the width to "0", whose rule unticks Check3 again. That changes nothing, so no
  // further signal comes and the chain ends; the other pairs of rules stop in the same way.
  connect(Check3, &QCheckBox::toggled, this, [this](bool on) {
    Picture2->setEnabled(on);
    if (on)
      Check1->setChecked(true);
    else
      ChooseText(Combo5, QStringLiteral("0"));
  });
  // The same pairing as border and width: no fill stands for Check4 off, and ticking it needs the
  // board.
  connect(Check4, &QCheckBox::toggled, this, [this](bool on) {
    Picture1->setEnabled(on);
    if (on)
      Check1->setChecked(true);
    else
      Combo4->setCurrentIndex(kNoFill);
  });
  // A width other than 0 means a border. Choosing "3" while the board is off ticks Check3, which
  // in turn ticks Check1.
  connect(Combo5, &QComboBox::currentIndexChanged, this,
          [this] { Check3->setChecked(Combo5->currentText() != QLatin1String("0")); });
  // Any style but "不填充" counts as a fill, so choosing one also brings the board back through
  // Check4.
  connect(Combo4, &QComboBox::currentIndexChanged, this,
          [this](int style) { Check4->setChecked(style != kNoFill); });
}

// Expects a list of layer names in the order the rows should have. Settings the lists cannot show
// leave the previous choice standing, so after Fill the controls may differ from the settings
// passed in.
void frmLegendSet::Fill(const LegendSettings& s, const QStringList& layerNames) {
  ctl::FlexGrid& grid = *MSHFlexGrid1;
  // One header row and one row per layer: layer i stands in row i + 1.
  grid.SetRows(int(layerNames.size()) + 1);
  grid.SetCols(3);
  grid.SetFixedRows(1);
  grid.SetFixedCols(1);
  const int widths[] = {1600, 1600, 500};
  const char* const headers[] = {"图层名称", "别名", "图例"};
  for (int c = 0; c < 3; ++c) {
    grid.SetTextMatrix(0, c, QString::fromUtf8(headers[c]));
    grid.SetColWidth(c, widths[c]);
  }
  for (int i = 0; i < layerNames.size(); ++i) {
    const QString& name = layerNames[i];
    const int row = i + 1;
    // A layer without a stored entry is listed under its own name and marked. A stored entry then
    // replaces both, and the first one with the name wins; entries for layers the map lacks get no
    // row.
    grid.SetTextMatrix(row, 0, name);
    grid.SetTextMatrix(row, 1, name);
    grid.SetTextMatrix(row, 2, kMarked);
    for (const QStringList& entry : s.SelectLayers)
      if (entry.value(0) == name) {
        // value() gives an empty string where an entry is too short, so the items need no length
        // check.
        grid.SetTextMatrix(row, 2, entry.value(2));
        grid.SetTextMatrix(row, 1, entry.value(1));
        break;
      }
  }
  const mo::Symbol& board = s.DownBoardSymbol;
  if (board.Outline()) {
    Check3->setChecked(true);
    ChooseText(Combo5, QString::number(board.Size()));
  } else {
    Check3->setChecked(false);
    ChooseText(Combo5, QStringLiteral("0"));
  }
  Picture2->SetBackColor(board.OutlineColor());
  // A style number beyond the list is skipped and the current choice stays.
  if (board.Style() >= 0 && board.Style() < Combo4->count()) Combo4->setCurrentIndex(board.Style());
  Picture1->SetBackColor(board.Color());
  Check6->setChecked(s.PegMap);
  // Whole numbers from 0 to 600 are what this list can show.
  ChooseText(Combo6, Decimal(s.XRange));
  // Must follow the border and the fill, since setting those may tick Check1 through the rules.
  // When the board is hidden this unticks both again, which leaves width 0 and "不填充" in the
  // controls, and Collect then reads them that way.
  Check1->setChecked(s.ShowDownBoard);
  Check2->setChecked(s.ShowTitle);
  Text1->setFont(s.TitleFont);
  SetBoxColor(Text1, s.TitleForeColor);
  Text3->setText(s.TitleText);
  ChooseText(Combo1, QString::number(s.LegendXScale));
  ChooseText(Combo2, QString::number(s.LegendYScale));
  ChooseText(Combo3, QString::number(s.LegendRange));
  Text2->setFont(s.LegendFont);
  SetBoxColor(Text2, s.LegendForeColor);
}

// Reads the controls only and changes nothing, so it can be called at any time; Fill is its
// counterpart and must use the same order of items and the same list indexes.
LegendSettings frmLegendSet::Collect() const {
  LegendSettings s;
  const ctl::FlexGrid& grid = *MSHFlexGrid1;
  // Starts below the header. Unmarked layers are stored too, so their captions are kept along with
  // the mark; each entry is name, caption and mark, as Fill expects.
  for (int row = 1; row < grid.Rows(); ++row)
    s.SelectLayers << QStringList{grid.TextMatrix(row, 0), grid.TextMatrix(row, 1), grid.TextMatrix(row, 2)};
  mo::Symbol board;
  board.SetSymbolType(mo::moFillSymbol);
  // Supplies the size and outline colour when the border is off, so that the 0 of Combo5 and the
  // colour of a disabled swatch are not stored.
  const mo::Symbol fresh = board;
  board.SetOutline(Check3->isChecked());
  board.SetSize(Check3->isChecked() ? Combo5->currentText().toInt() : fresh.Size());
  board.SetOutlineColor(Check3->isChecked() ? int(Picture2->BackColor()) : fresh.OutlineColor());
  board.SetStyle(Combo4->currentIndex());
  board.SetColor(int(Picture1->BackColor()));
  s.DownBoardSymbol = board;
  s.PegMap = Check6->isChecked();
  s.XRange = Combo6->currentText().toDouble();
  s.ShowDownBoard = Check1->isChecked();
  s.ShowTitle = Check2->isChecked();
  s.TitleFont = Text1->font();
  s.TitleForeColor = BoxColor(Text1);
  s.TitleText = Text3->text();
  s.LegendXScale = Combo1->currentText().toInt();
  s.LegendYScale = Combo2->currentText().toInt();
  s.LegendRange = Combo3->currentText().toInt();
  s.LegendFont = Text2->font();
  s.LegendForeColor = BoxColor(Text2);
  return s;
}

void frmLegendSet::SetParameter() {
  // The legend may be destroyed while this window is open; the button then does nothing.
  if (MoLegend1) MoLegend1->SetParameter(Collect());
}

// Acts on the grid's current cell. The caption column opens the editor and the mark column
// toggles; the header row and the layer name do not react.
void frmLegendSet::MSHFlexGrid1_Click() {
  ctl::FlexGrid& grid = *MSHFlexGrid1;
  if (grid.Row() < 1) return;
  if (grid.Col() == 1) {
    // Remembered because the grid's current row may already be another one when the editor loses
    // the focus.
    mEditRow = grid.Row();
    // Cell positions are in twips relative to the grid, while Text4 is a child of Frame4, so the
    // grid's own position is added.
    const QPoint at = grid.geometry().topLeft() + QPoint(PxX(grid.CellLeft()), PxY(grid.CellTop()));
    Text4->move(at);
    Text4->resize(PxX(grid.CellWidth() - 30), Text4->height());
    Text4->setText(grid.Text());
    Text4->show();
    Text4->raise();
    // The edit ends when this focus is lost, so an editor shown without it would not store and
    // hide itself.
    Text4->setFocus();
    Text4->setCursorPosition(int(Text4->text().size()));
  } else if (grid.Col() == 2) {
    // Any text other than the tick, an empty cell included, becomes a tick.
    grid.SetText(grid.Text() == kMarked ? kUnmarked : kMarked);
  }
}

// Writes to the remembered row and the caption column rather than to the current cell, which a
// click elsewhere may have moved.
void frmLegendSet::Text4_LostFocus() {
  MSHFlexGrid1->SetTextMatrix(mEditRow, 1, Text4->text());
  Text4->hide();
}

// The dialog is preset with everything the box holds and read back whatever the user answers, so
// the result of ShowFont needs no test: after a cancel the same values return.
void frmLegendSet::FontBox_DblClick(QLineEdit* box) {
  const QFont f = box->font();
  CommonDialog1->SetFlags(ctl::cdlCFScreenFonts | ctl::cdlCFPrinterFonts | ctl::cdlCFEffects);
  CommonDialog1->SetFontName(f.family());
  CommonDialog1->SetFontSize(f.pointSizeF());
  CommonDialog1->SetFontItalic(f.italic());
  CommonDialog1->SetFontBold(f.bold());
  CommonDialog1->SetFontUnderline(f.underline());
  CommonDialog1->SetFontStrikethru(f.strikeOut());
  CommonDialog1->SetColor(BoxColor(box));
  CommonDialog1->ShowFont();  // a cancelled dialog keeps the preset values
  // Starts from the family alone; size, italic, bold, underline and strikeout are carried over
  // below, and other font properties fall back to defaults.
  QFont chosen(CommonDialog1->FontName());
  // A font defined in pixels reports a point size of -1, which setPointSizeF does not accept; the
  // default size is then kept.
  if (CommonDialog1->FontSize() > 0) chosen.setPointSizeF(CommonDialog1->FontSize());
  chosen.setItalic(CommonDialog1->FontItalic());
  chosen.setBold(CommonDialog1->FontBold());
  chosen.setUnderline(CommonDialog1->FontUnderline());
  chosen.setStrikeOut(CommonDialog1->FontStrikethru());
  box->setFont(chosen);
  SetBoxColor(box, int(CommonDialog1->Color()));
}

void frmLegendSet::Picture_Click(ctl::PictureBox* box) {
  // The rules disable a swatch while its border or fill is off; this test holds for direct calls
  // as well.
  if (!box->isEnabled()) return;
  CommonDialog1->SetColor(box->BackColor());
  if (CommonDialog1->ShowColor()) box->SetBackColor(CommonDialog1->Color());
}

bool frmLegendSet::eventFilter(QObject* watched, QEvent* event) {
  if (mUnloading) return false;
  // The event is passed on afterwards, since the line edit needs its own focus handling. A hidden
  // editor is ignored, so it cannot overwrite a caption.
  if (watched == Text4 && event->type() == QEvent::FocusOut && Text4->isVisible()) {
    Text4_LostFocus();
  } else if (event->type() == QEvent::MouseButtonDblClick && (watched == Text1 || watched == Text2)) {
    FontBox_DblClick(static_cast<QLineEdit*>(watched));
    // Consumed, so the line edit does not also select the word under the pointer.
    return true;
  } else if (event->type() == QEvent::MouseButtonRelease && (watched == Picture1 || watched == Picture2)) {
    auto* me = static_cast<QMouseEvent*>(event);
    auto* box = static_cast<ctl::PictureBox*>(watched);
    // As with a button, the release must fall inside the swatch to count.
    if (me->button() == Qt::LeftButton && box->rect().contains(me->position().toPoint())) {
      Picture_Click(box);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
