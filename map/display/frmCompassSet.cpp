/*
 * Turns user changes in the dialog into calls on a north arrow. The size list, the colour swatches
 * and 窗体上固定 all lead to ApplySettings, which reads every setting afresh and sends them in one
 * SetParameter call, while 显示 calls the arrow's Show or Hide directly. Nothing is sent while
 * MoCompass1 is null. Code that sets the list or a check box after construction has to raise the
 * matching Key flag first, or the handler takes the change for the user's.
 */
#include "map/display/frmCompassSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

#include "map/display/MoCompass.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/Screen.h"

namespace {

ctl::PictureBox* Swatch(QWidget* parent) {
  auto* p = new ctl::PictureBox(parent);
  p->setFixedSize(72, 20);
  p->setCursor(Qt::PointingHandCursor);
  return p;
}

}  // namespace

frmCompassSet::frmCompassSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("设置"));
  setModal(false);

  auto* frame = new QGroupBox(this);
  auto* grid = new QGridLayout(frame);
  Combo1 = new QComboBox(frame);
  Picture1 = Swatch(frame);
  Picture2 = Swatch(frame);
  Picture3 = Swatch(frame);
  Picture4 = Swatch(frame);
  const QList<QPair<QString, QWidget*>> rows = {
      {QStringLiteral("字体大小："), Combo1},
      {QStringLiteral("字体颜色："), Picture1},
      {QStringLiteral("外线颜色："), Picture2},
      {QStringLiteral("左边填充颜色："), Picture3},
      {QStringLiteral("右边填充颜色："), Picture4},
  };
  for (int i = 0; i < rows.size(); ++i) {
    grid->addWidget(new QLabel(rows[i].first, frame), i, 0, Qt::AlignRight);
    grid->addWidget(rows[i].second, i, 1, Qt::AlignLeft);
  }
  Check2 = new QCheckBox(QStringLiteral("显示"), frame);
  Check1 = new QCheckBox(QStringLiteral("窗体上固定"), frame);
  Check2->setChecked(true);
  Check1->setChecked(true);
  auto* checks = new QHBoxLayout;
  checks->addWidget(Check2);
  checks->addWidget(Check1);
  checks->addStretch();
  // rows.size() is 5, so the check boxes land in the grid row below rows 0 to 4 and span both
  // columns.
  grid->addLayout(checks, int(rows.size()), 0, 1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  CommonDialog1 = new ctl::CommonDialog(this);
  CommonDialog1->SetOwner(this);

  // Filling the list and the setChecked calls above come before the connects, so they reach no
  // handler.
  Form_Load();

  for (ctl::PictureBox* p : {Picture1, Picture2, Picture3, Picture4}) p->installEventFilter(this);
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
  connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
  connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });

  // 3705 × 3540 twips, and no larger than the controls need.
  const QSize start(int(std::lround(3705 / vb::Screen::TwipsPerPixelX())),
                    int(std::lround(3540 / vb::Screen::TwipsPerPixelY())));
  // expandedTo takes the larger value in each direction, so a layout that needs more room than the
  // starting size gets it. At 15 twips per pixel the start is 247 by 236 pixels.
  setFixedSize(start.expandedTo(sizeHint()));
}

frmCompassSet::~frmCompassSet() = default;

void frmCompassSet::Form_Load() {
  KeyCombo1 = true;
  for (int size = 2; size <= 50; ++size) Combo1->addItem(QString::number(size));
  // A combo box selects its first entry when items are added to an empty list; clearing the choice
  // keeps "2" from looking like the arrow's size.
  Combo1->setCurrentIndex(-1);
  KeyCombo1 = false;
}

bool frmCompassSet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    auto* swatch = qobject_cast<ctl::PictureBox*>(watched);
    // Counts as a click only when the left button is let go inside the swatch, so dragging off it
    // first opens no dialog.
    if (swatch && me->button() == Qt::LeftButton && swatch->rect().contains(me->pos())) {
      Picture_Click(swatch);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmCompassSet::Combo1_Click() {
  if (KeyCombo1) return;
  ApplySettings();
}

void frmCompassSet::Check1_Click() {
  if (KeyCheck1) return;
  ApplySettings();
}

// Shows or hides the arrow only; nothing is written.
void frmCompassSet::Check2_Click() {
  if (KeyCheck2 || !MoCompass1) return;
  // Held on during Show and Hide, so that a change of Check2 made in the course of them does not
  // enter this handler again.
  KeyCheck2 = true;
  if (Check2->isChecked())
    MoCompass1->Show();
  else
    MoCompass1->Hide();
  KeyCheck2 = false;
}

// A cancelled dialog keeps the swatch's colour; the settings are applied
// either way.
void frmCompassSet::Picture_Click(ctl::PictureBox* swatch) {
  CommonDialog1->SetColor(swatch->BackColor());
  if (CommonDialog1->ShowColor()) swatch->SetBackColor(CommonDialog1->Color());
  ApplySettings();
}

void frmCompassSet::ApplySettings() {
  if (!MoCompass1) return;
  // A list without a choice (a letter smaller than the list's sizes) keeps
  // the letter's size.
  bool ok = false;
  int size = Combo1->currentText().toInt(&ok);
  if (!ok) size = int(std::lrint(MoCompass1->FontSize()));
  // The colours go in the order letter, left fill, right fill, outline. That is not the order of
  // the swatches: Picture2 comes last.
  MoCompass1->SetParameter(qint16(size), int(Picture1->BackColor()), int(Picture3->BackColor()),
                           int(Picture4->BackColor()), int(Picture2->BackColor()),
                           Check1->isChecked());
}
