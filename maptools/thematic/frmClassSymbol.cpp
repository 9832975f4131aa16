/*
 * Turns the controls' state into a class-breaks renderer and hands it to the layer and the legend.
 * A change of field, count, edge option or colour ends in RebuildClasses, which sizes the swatch
 * list, has BuildClassBreaks make a new myRenderer, then has SetClassSymbols finish its symbols;
 * the order matters because each step works on what the one before left. Command1_Click gives that
 * renderer to the layer, while the legend overrides read it back, so both work from the same
 * classes. A count that cannot be used leaves the last renderer in place.
 */
#include "maptools/thematic/frmClassSymbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

// The literal is larger than the greatest int, so the explicit cast is needed; the result is a
// negative number.
constexpr int kWindowBackground = int(0x80000005);  // the system colour
constexpr int kGreen = 0x00FF00;
constexpr int kMaxListedCount = 100;

ctl::PictureBox* ColourBox(QWidget* parent, const char* name, int heightTwips, int color) {
  auto* box = new ctl::PictureBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setFixedSize(PxX(250), PxY(heightTwips));
  box->setCursor(Qt::PointingHandCursor);
  box->SetBackColor(color);
  return box;
}

bool Numeric(const QString& text) { return vb::IsNumeric(QVariant(text)); }

}  // namespace

frmClassSymbol::frmClassSymbol()
    : ThematicWindow(Look{"分级专题图", 6225, 5355, 3000, 3315, 5, 100, "Check1", "Check2"}) {
  setObjectName(QStringLiteral("frmClassSymbol"));
  Check1 = LegendBox;
  Check2 = Frame2->BoardBox;
  Label2 = Caption("Label2", QStringLiteral("分类个数："));
  Combo1 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  // Without this, pressing Enter after typing a count would add the text to the list, which is to
  // hold 1 to 100 only.
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  FillClassCounts();
  Combo1->setEditText(QStringLiteral("10"));
  chkCB = new QCheckBox(QStringLiteral("是否画边线"), Frame1);
  chkCB->setObjectName(QStringLiteral("chkCB"));
  chkCB->setChecked(true);
  Choices->addWidget(Label2);
  Choices->addWidget(Combo1);
  Choices->addWidget(chkCB);
  Choices->addStretch();
  PicColorTop = ColourBox(Frame1, "PicColorTop", 1000, kWindowBackground);
  PicColorButton = ColourBox(Frame1, "PicColorButton", 1100, kGreen);
  RightEdge->addWidget(PicColorTop);
  RightEdge->addWidget(PicColorButton);
  RightEdge->addStretch();
  for (QWidget* w : {static_cast<QWidget*>(PicColorTop), static_cast<QWidget*>(PicColorButton)})
    w->installEventFilter(this);

  // Connected last, so that filling the list and writing "10" above do not start a rebuild.
  // Choosing another count from the list changes the edit text as well, so both Combo1 slots run;
  // each run builds everything anew and ends in the same result.
  connect(comFieldName, &QComboBox::activated, this, &frmClassSymbol::RebuildClasses);
  connect(Combo1, &QComboBox::activated, this, &frmClassSymbol::RebuildClasses);
  connect(Combo1, &QComboBox::editTextChanged, this, &frmClassSymbol::Combo1_Change);
  connect(chkCB, &QCheckBox::clicked, this, &frmClassSymbol::RebuildClasses);
  connect(Command1, &QPushButton::clicked, this, &frmClassSymbol::Command1_Click);
}

frmClassSymbol::~frmClassSymbol() = default;

// The counts 1 to 100, each once, whatever the box shows.
void frmClassSymbol::FillClassCounts() {
  // clear() empties the edit text; unblocked, that would reach Combo1_Change, which would put "10"
  // in place of the user's count.
  const QSignalBlocker quiet(Combo1);
  const QString text = Combo1->currentText();
  Combo1->clear();
  for (int i = 1; i <= kMaxListedCount; ++i) Combo1->addItem(QString::number(i));
  // The first item added to an empty box becomes current and shows "1", so the selection is
  // dropped before the saved text is put back.
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(text);
}

void frmClassSymbol::IniMore() {
  FillClassCounts();
  PicColorButton->SetBackColor(kGreen);
}

// Makes a click out of a left release inside a colour box. A press dragged off the box still
// delivers its release here, with a position outside the rectangle, and so does not count.
bool frmClassSymbol::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && (watched == PicColorTop || watched == PicColorButton)) {
    auto* me = static_cast<QMouseEvent*>(event);
    auto* box = static_cast<QWidget*>(watched);
    if (me->button() == Qt::LeftButton && box->rect().contains(me->position().toPoint())) {
      if (watched == PicColorTop)
        PicColorTop_Click();
      else
        PicColorButton_Click();
      return true;
    }
  }
  return ThematicWindow::eventFilter(watched, event);
}

// B breaks give B + 1 labels. With breaks 10 and 20 they are "<= 10.00", "10.00 - 20.00" and ">
// 20.00".
QStringList frmClassSymbol::ClassLabels(const mo::ClassBreaksRenderer& renderer) {
  const int b = renderer.BreakCount();
  if (b == 0) return {QString()};
  const auto number = [&](int i) { return vb::Format(renderer.Break(i), QStringLiteral("#0.00")); };
  // A value on a break belongs to the class below it (the renderer's rule):
  // the first class ends at break 0 inclusive, the last begins above the
  // last break.
  QStringList labels{QStringLiteral("<= ") + number(0)};
  for (int k = 1; k <= b; ++k)
    labels << (k == b ? QStringLiteral("> ") + number(b - 1) : number(k - 1) + QStringLiteral(" - ") + number(k));
  return labels;
}

// Runs on each edit of the text, not only when typing is finished, so every numeric state on the
// way rebuilds: typing 25 from the start makes 2 classes, then 25.
void frmClassSymbol::Combo1_Change() {
  if (!Numeric(Combo1->currentText())) {
    Combo1->setEditText(QStringLiteral("10"));  // which comes back here and rebuilds
    return;
  }
  RebuildClasses();
}

void frmClassSymbol::RebuildClasses() {
  if (!Chosen() || !Numeric(Combo1->currentText())) return;
  bool ok = false;
  const qint32 n = vb::CInt(QVariant(Combo1->currentText()), &ok);
  // At least one class is needed, since the range is divided by n and n - 1 becomes the break
  // count. "2.5" gives 2 classes; "0.5" rounds to 0 and is refused, leaving the last classes as
  // they were.
  if (!ok || n < 1 || n > 32767) return;
  myClassCount = n;
  // The rows must exist first, because BuildClassBreaks writes colour and label into rows 0 to n -
  // 1.
  Picture2->BuildSwatchList(n);
  BuildClassBreaks();
  SetClassSymbols();
}

void frmClassSymbol::BuildClassBreaks() {
  const int n = myClassCount;
  const QString field = comFieldName->currentText();
  // A field without statistics (a text field) leaves the breaks at 0.
  const mo::Statistics stats = myRecords ? myRecords->CalculateStatistics(field) : mo::Statistics();
  auto renderer = std::make_shared<mo::ClassBreaksRenderer>();
  myRenderer = renderer;
  renderer->SetField(field);
  // The outer classes are open-ended, so n classes need n - 1 breaks; a single class has none.
  renderer->SetBreakCount(n - 1);
  if (stats.Count > 0) {
    const double range = stats.Max - stats.Min;
    const double width = range / n;
    // Minimum 0, maximum 100 and 4 classes give width 25 and breaks 25, 50 and 75; the maximum
    // itself is no break. When all values are equal the width is 0, every break equals that value,
    // and they all fall into the first class.
    for (int k = 0; k <= n - 2; ++k) renderer->SetBreak(k, stats.Min + (k + 1) * width);
  }
  // The swatch rows below copy their colours from the symbols, so the ramp has to come before
  // them.
  renderer->RampColors(int(PicColorTop->BackColor()), int(PicColorButton->BackColor()));
  const QStringList labels = ClassLabels(*renderer);
  for (int k = 0; k < n; ++k) Picture2->SetRow(k, renderer->Symbol(k).Color(), labels.value(k));
}

void frmClassSymbol::SetClassSymbols() {
  if (!myRenderer) return;
  mo::Layer layer = ChosenLayer();
  const mo::MapLayer* features = layer.AsMapLayer();
  myRenderer->SetSymbolType(theme_legend::SymbolTypeOf(features ? features->ShapeType() : 0));
  if (myRenderer->SymbolType() != mo::moFillSymbol) return;  // points and lines keep the defaults
  const bool outline = chkCB->isChecked();
  for (int k = 0; k <= myRenderer->BreakCount(); ++k) {
    mo::Symbol& s = myRenderer->Symbol(k);
    s.SetOutline(outline);
    // Without edges the outline takes the fill's own colour, so this must run after the ramp has
    // set it; with edges it is black.
    s.SetOutlineColor(outline ? 0 : s.Color());
  }
}

void frmClassSymbol::Command1_Click() {
  if (!Chosen() || !Numeric(Combo1->currentText())) return;
  // Applies the renderer of the last rebuild and builds nothing itself. After 10 classes, typing 0
  // leaves the 10-class renderer, and that is what goes to the layer.
  ApplyRenderer(myRenderer);
}

void frmClassSymbol::PicColorTop_Click() {
  // The box is the only place the colour is kept, so it is set before the rebuild reads it for the
  // ramp.
  PicColorTop->SetBackColor(ColorDialog(0));
  RebuildClasses();
}

void frmClassSymbol::PicColorButton_Click() {
  PicColorButton->SetBackColor(ColorDialog(0));
  RebuildClasses();
}

std::vector<ThemeLegendEntry> frmClassSymbol::LegendEntries() const {
  std::vector<ThemeLegendEntry> entries;
  if (!myRenderer) return entries;
  const QStringList labels = ClassLabels(*myRenderer);
  for (int k = 0; k <= myRenderer->BreakCount(); ++k) {
    const mo::Symbol& s = std::as_const(*myRenderer).Symbol(k);
    entries.push_back({s.Color(), s.SymbolType(), labels.value(k)});
  }
  return entries;
}

std::optional<int> frmClassSymbol::LegendColumns(int rows) const {
  if (!myRenderer || rows == 0) return std::nullopt;
  // This is the class count divided by the rows, rounded up: with 5 rows, 10 classes (9 breaks)
  // give 9 / 5 + 1 = 2 columns and 11 classes give 3. Zero rows are turned away above because of
  // the division.
  return myRenderer->BreakCount() / rows + 1;
}

mo::Symbol* frmClassSymbol::RendererSymbol(int k) {
  if (!myRenderer || k < 0 || k > myRenderer->BreakCount()) return nullptr;
  // The pointer leads into the current renderer and must not be kept over a rebuild, which may
  // destroy that renderer if no layer holds it.
  return &myRenderer->Symbol(k);
}
