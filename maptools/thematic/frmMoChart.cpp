/*
 * Builds the chart settings window and paints bars over the map each time the map reports a drawn
 * layer. The controls themselves hold the chosen layer, fields, colours and size, and each draw
 * reads them afresh, so a changed choice shows at the next redraw. Choosing a layer fills the
 * field lists; nothing is painted until the shown flag is set, a layer is chosen and each row in
 * use has a field. SetMap1 belongs before Load, because Load lists the layers of the map it finds
 * and does so only once; later changes need 刷新.
 */
#include "maptools/thematic/frmMoChart.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/VBDialog.h"
#include "map/core/MoNormal.h"
#include "maptools/thematic/FeatureAnchor.h"
#include "maptools/thematic/MoChart.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

namespace {

// The QPointer turns null by itself when the window is destroyed, so Instance then makes a new one
// and Exists answers false.
QPointer<frmMoChart>& TheWindow() {
  static QPointer<frmMoChart> window;
  return window;
}

int PixelsX(double twips) { return int(std::lround(twips / vb::Screen::TwipsPerPixelX())); }
int PixelsY(double twips) { return int(std::lround(twips / vb::Screen::TwipsPerPixelY())); }

// Each row of the window is 375 twips high: its controls and the gap below.
constexpr int kRowTwips = 375;
constexpr int kGapPixels = 4;

// Fixes a control's height to the row less its gap and hands the control back, so that making and
// sizing it fit in one expression. At 15 twips a pixel a row is 25 pixels and its control 21.
template <class W>
W* Sized(W* w) {
  w->setFixedHeight(PixelsY(kRowTwips) - kGapPixels);
  return w;
}

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = Sized(new QPushButton(caption, parent));
  b->setObjectName(name);
  // Push buttons in a dialog are auto-default, so without this Enter in a size box would press one
  // of them.
  b->setAutoDefault(false);
  b->setFixedWidth(PixelsX(780));
  return b;
}

// The whole part of a number in the box, or `fallback`.
qint32 WholeNumber(const QLineEdit* box, qint32 fallback) {
  const QString text = box->text();
  // Int rounds down before CLng converts, so 80.9 gives 80 and not 81. Text that is no number, or
  // a number CLng cannot hold, gives the fallback.
  if (!vb::IsNumeric(text)) return fallback;
  bool ok = false;
  const qint32 n = vb::CLng(vb::Int(vb::CDbl(text)), &ok);
  return ok ? n : fallback;
}

}  // namespace

frmMoChart& frmMoChart::Instance() {
  QPointer<frmMoChart>& w = TheWindow();
  if (!w) w = new frmMoChart();
  return *w;
}

bool frmMoChart::Exists() { return bool(TheWindow()); }

// The window hints leave out a close button. 返回 only hides the window, so its choices and the
// connection to the map live on.
frmMoChart::frmMoChart(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("柱状图设置"));
  auto* top = new QGridLayout;
  top->setVerticalSpacing(kGapPixels);
  Combo1 = Sized(new QComboBox(this));
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Text1 = Sized(new QLineEdit(QStringLiteral("80"), this));
  Text1->setObjectName(QStringLiteral("Text1"));
  Text2 = Sized(new QLineEdit(QStringLiteral("200"), this));
  Text2->setObjectName(QStringLiteral("Text2"));
  top->addWidget(new QLabel(QStringLiteral("图层名称："), this), 0, 0);
  top->addWidget(Combo1, 0, 1, 1, 3);
  top->addWidget(new QLabel(QStringLiteral("图表宽度："), this), 1, 0);
  top->addWidget(Text1, 1, 1);
  top->addWidget(new QLabel(QStringLiteral("图表高度："), this), 1, 2);
  top->addWidget(Text2, 1, 3);

  auto* rows = new QGridLayout;
  rows->setVerticalSpacing(kGapPixels);
  for (int i = 0; i < kRows; ++i) {
    Label2[i] = Sized(new QLabel(QStringLiteral("图表字段："), this));
    Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
    Combo2[i] = Sized(new QComboBox(this));
    Combo2[i]->setObjectName(QStringLiteral("Combo2_%1").arg(i));
    Picture1[i] = Sized(new ctl::PictureBox(this));
    Picture1[i]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
    Picture1[i]->setFixedWidth(PixelsX(600));
    Picture1[i]->setCursor(Qt::PointingHandCursor);
    Picture1[i]->SetBackColor(kRed);
    // Clicks on a colour box arrive through eventFilter, which tells the boxes apart by the
    // watched object.
    Picture1[i]->installEventFilter(this);
    rows->addWidget(Label2[i], i, 0);
    rows->addWidget(Combo2[i], i, 1);
    rows->addWidget(Picture1[i], i, 2);
  }
  rows->setColumnStretch(1, 1);

  Command3 = Button(QStringLiteral("Command3"), QStringLiteral("添加"), this);
  Command4 = Button(QStringLiteral("Command4"), QStringLiteral("删除"), this);
  Command2 = Button(QStringLiteral("Command2"), QStringLiteral("显示"), this);
  Command5 = Button(QStringLiteral("Command5"), QStringLiteral("隐藏"), this);
  Command6 = Button(QStringLiteral("Command6"), QStringLiteral("刷新"), this);
  Command1 = Button(QStringLiteral("Command1"), QStringLiteral("返回"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command3);
  buttons->addWidget(Command4);
  buttons->addStretch(1);
  for (QPushButton* b : {Command2, Command5, Command6, Command1}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(kGapPixels);
  layout->addLayout(top);
  layout->addLayout(rows);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // currentIndexChanged also fires when code changes the list, so mFilling holds Combo1_Click back
  // while FillLayers works.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!mFilling) Combo1_Click(index);
  });
  connect(Command2, &QPushButton::clicked, this, &frmMoChart::Command2_Click);
  connect(Command5, &QPushButton::clicked, this, &frmMoChart::Command5_Click);
  connect(Command6, &QPushButton::clicked, this, &frmMoChart::FillLayers);
  connect(Command1, &QPushButton::clicked, this, &QWidget::hide);
  connect(Command3, &QPushButton::clicked, this, &frmMoChart::Command3_Click);
  connect(Command4, &QPushButton::clicked, this, &frmMoChart::Command4_Click);
  ShowRowsInUse();
}

frmMoChart::~frmMoChart() = default;

mo::Map* frmMoChart::Map1() const { return mMap1; }

// The old map's connection is cut before the new one is made, so a single map drives the drawing.
// Setting the same map again returns at once, which avoids a second connection and double
// painting. The layer list is not refilled here.
void frmMoChart::SetMap1(mo::Map* map) {
  if (map == mMap1) return;
  QObject::disconnect(mDraw);
  mMap1 = map;
  if (map)
    mDraw = connect(map, &mo::Map::AfterLayerDraw, this, [this](int, bool, QPainter*) { Map1_AfterLayerDraw(); });
}

void frmMoChart::Load() {
  if (mLoaded) return;
  mLoaded = true;
  mShown = false;
  mRowsInUse = 1;
  ShowRowsInUse();
  FillLayers();
}

// Emptying and filling the list moves its current index, as addItems selects the first entry of an
// empty list. The index is therefore reset to -1 before the flag is dropped. With no layer chosen
// the charts stop until the user picks one again, while the field lists keep their contents.
void frmMoChart::FillLayers() {
  mFilling = true;
  Combo1->clear();
  if (mMap1) Combo1->addItems(myMoNormal().LayersName(mMap1));
  Combo1->setCurrentIndex(-1);
  mFilling = false;
}

// The field lists follow the chosen layer; none stays chosen.
void frmMoChart::Combo1_Click(int index) {
  if (index < 0) return;
  // The old fields go before the checks below, so a layer without feature records leaves empty
  // lists and not another layer's fields.
  for (QComboBox* c : Combo2) c->clear();
  if (!mMap1) return;
  const std::shared_ptr<mo::Recordset> records = FeatureRecords(*mMap1, index);
  if (!records) return;
  const QStringList fields = myMoNormal().GetFields(records);
  for (QComboBox* c : Combo2) {
    c->addItems(fields);
    // addItems has just selected the first field; undoing that makes the user choose one for each
    // row.
    c->setCurrentIndex(-1);
  }
}

bool frmMoChart::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    auto* box = qobject_cast<ctl::PictureBox*>(watched);
    // The release must fall inside the box, so dragging off it before letting go cancels the
    // click.
    if (box && me->button() == Qt::LeftButton && box->rect().contains(me->pos())) {
      Picture1_Click(box);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The colour dialog gives 0 on cancel, so a cancelled choice makes the box
// black.
void frmMoChart::Picture1_Click(ctl::PictureBox* box) {
  box->SetBackColor(myVBDialog().ColorDialog(box->BackColor()));
}

void frmMoChart::Command3_Click() {
  // A new row appears only once the last row in use has a field, and never beyond kRows.
  if (mRowsInUse < kRows && Combo2[mRowsInUse - 1]->currentIndex() >= 0) ++mRowsInUse;
  ShowRowsInUse();
}

void frmMoChart::Command4_Click() {
  if (mRowsInUse > 1) --mRowsInUse;
  ShowRowsInUse();
}

// Rows out of use keep their field and colour for when they are added back.
void frmMoChart::ShowRowsInUse() {
  // Row 0 is skipped because it is in use at all times; Command4_Click never goes below one row.
  for (int i = 1; i < kRows; ++i) {
    const bool inUse = i < mRowsInUse;
    Label2[i]->setVisible(inUse);
    Combo2[i]->setVisible(inUse);
    Picture1[i]->setVisible(inUse);
  }
  // The height grows by one row for each row after the first: three rows give 2100 + 2 * 375 =
  // 2850 twips, or 190 pixels at 15 twips a pixel.
  setFixedSize(PixelsX(5400), PixelsY(2100 + kRowTwips * (mRowsInUse - 1)));
}

void frmMoChart::Command2_Click() {
  // The flag changes before the refresh, because the redraw it causes reads the flag in
  // Map1_AfterLayerDraw.
  mShown = true;
  if (mMap1) mMap1->Refresh();
}

void frmMoChart::Command5_Click() {
  mShown = false;
  if (mMap1) mMap1->Refresh();
}

qint32 frmMoChart::ChartWidth() const { return WholeNumber(Text1, 80); }
qint32 frmMoChart::ChartHeight() const { return WholeNumber(Text2, 300); }

void frmMoChart::Map1_AfterLayerDraw() {
  if (!mShown || !mMap1 || Combo1->currentIndex() < 0) return;
  QStringList fields;
  for (int i = 0; i < mRowsInUse; ++i) {
    // One row in use without a field holds back the whole chart, not just its own bar.
    if (Combo2[i]->currentIndex() < 0) return;
    fields << Combo2[i]->currentText();
  }
  const std::shared_ptr<mo::Recordset> records = FeatureRecords(*mMap1, Combo1->currentIndex());
  if (!records) return;
  std::vector<int> colors;
  // Colours are gathered in the same row order as the fields, so that entry i of both lists
  // belongs to the same bar.
  for (int i = 0; i < mRowsInUse; ++i) colors.push_back(int(Picture1[i]->BackColor()));
  const barchart::Series series = barchart::SeriesOf(*records, fields, colors);
  barchart::DrawBars(*mMap1, *records, fields, series.symbols, series.maxima, ChartWidth(), ChartHeight());
}
