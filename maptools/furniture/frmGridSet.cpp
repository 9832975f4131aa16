/*
 * Builds the settings window shared by the coordinate grids and passes each choice to the grid
 * held in MoGrid1. Fill loads a grid's values into the controls, and from then on the controls
 * themselves hold the state. The size list, the reset button and a click on a swatch all end in
 * ApplyGridSettings, which reads both colours and the size back and sends them together.
 */
#include "maptools/furniture/frmGridSet.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "maptools/furniture/MoGrid.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/Screen.h"

namespace {

// Sizes are given in twips: at 15 twips per pixel, 1335 by 300 becomes 89 by 20 pixels.
ctl::PictureBox* Swatch(QWidget* parent, int color) {
  auto* p = new ctl::PictureBox(parent);
  p->setFixedSize(int(std::lround(1335 / vb::Screen::TwipsPerPixelX())),
                  int(std::lround(300 / vb::Screen::TwipsPerPixelY())));
  p->setCursor(Qt::PointingHandCursor);
  p->SetBackColor(color);
  return p;
}

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  f.setBold(true);
  label->setFont(f);
  return label;
}

}  // namespace

// The QPointer turns null when the window is destroyed, so the next call builds a new one instead
// of returning a dead reference.
frmGridSet& frmGridSet::Instance() {
  static QPointer<frmGridSet> instance;
  if (!instance) instance = new frmGridSet();
  return *instance;
}

frmGridSet::frmGridSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("设置"));
  auto* frame = new QGroupBox(this);
  auto* grid = new QGridLayout(frame);
  Combo1 = new QComboBox(frame);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  // The entry for a size sits at index size minus 2; Fill counts on this.
  for (int size = 2; size <= 50; ++size) Combo1->addItem(QString::number(size));
  Picture1 = Swatch(frame, MoGrid::kDefaultTextColor);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture2 = Swatch(frame, MoGrid::kDefaultLineColor);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Command1 = new QPushButton(QStringLiteral("恢复"), frame);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setAutoDefault(false);
  grid->addWidget(Caption(QStringLiteral("字体大小："), frame), 0, 0);
  grid->addWidget(Combo1, 0, 1);
  grid->addWidget(Caption(QStringLiteral("文字颜色："), frame), 1, 0);
  grid->addWidget(Picture1, 1, 1);
  grid->addWidget(Caption(QStringLiteral("网格颜色："), frame), 2, 0);
  grid->addWidget(Picture2, 2, 1);
  grid->addWidget(Command1, 2, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  CommonDialog1 = new ctl::CommonDialog(this);
  CommonDialog1->SetOwner(this);

  for (ctl::PictureBox* p : {Picture1, Picture2}) p->installEventFilter(this);
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
    if (!Combo1Key) ApplyGridSettings();
  });
  connect(Command1, &QPushButton::clicked, this, [this] {
    Picture2->SetBackColor(MoGrid::kDefaultLineColor);
    ApplyGridSettings();
  });
  const QSize start(int(std::lround(4200 / vb::Screen::TwipsPerPixelX())),
                    int(std::lround(2235 / vb::Screen::TwipsPerPixelY())));
  // At 15 twips per pixel the start size is 280 by 149 pixels; it grows where the layout needs
  // more.
  setFixedSize(start.expandedTo(sizeHint()));
}

frmGridSet::~frmGridSet() = default;

void frmGridSet::Fill(int lineColor, int textColor, int fontSize) {
  // setCurrentIndex signals at once, and without the flag the handler would apply the new size
  // together with the previous grid's colours. A size of 60 is clamped to 50 and selects index 48.
  Combo1Key = true;
  // A size outside the list shows the nearest one.
  Combo1->setCurrentIndex(std::clamp(fontSize, 2, 50) - 2);
  Combo1Key = false;
  Picture1->SetBackColor(textColor);
  Picture2->SetBackColor(lineColor);
}

bool frmGridSet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    auto* swatch = qobject_cast<ctl::PictureBox*>(watched);
    // A release outside the swatch does not count as a click, so the user can drag off it to back
    // out.
    if (swatch && me->button() == Qt::LeftButton && swatch->rect().contains(me->pos())) {
      Picture_Click(swatch);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// A cancelled dialog keeps the swatch's colour; the settings apply either way.
void frmGridSet::Picture_Click(ctl::PictureBox* swatch) {
  CommonDialog1->SetColor(swatch->BackColor());
  if (CommonDialog1->ShowColor()) swatch->SetBackColor(CommonDialog1->Color());
  ApplyGridSettings();
}

void frmGridSet::ApplyGridSettings() {
  // Null before a grid has been assigned and again after that grid is destroyed.
  if (!MoGrid1) return;
  // The line colour goes first and the text colour second, the reverse of the swatches' numbering.
  MoGrid1->SetParameter(int(Picture2->BackColor()), int(Picture1->BackColor()), Combo1->currentText().toInt());
}
