/*
 * Lays out a small fixed dialog and, on request, has fieldstat work out one figure over one column
 * of the caller's grid. The column list is filled on the first show, so the grid must be set
 * before that. Each press of the compute button passes the current texts of both lists to
 * fieldstat::Compute and rewrites the result label.
 */
#include "maptools/analysis/frmStatis.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "foundation/SingleWindow.h"
#include "maptools/analysis/FieldStatistics.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// The font is set before adjustSize, because the label takes its size from the text in that font.
QLabel* Caption(const QString& text, QWidget* parent, int left, int top) {
  auto* label = new QLabel(text, parent);
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  f.setBold(true);
  label->setFont(f);
  label->move(PxX(left), PxY(top));
  label->adjustSize();
  return label;
}

QPushButton* Button(const QString& text, QWidget* parent, int left) {
  auto* b = new QPushButton(text, parent);
  // Without this, Enter pressed elsewhere in the dialog could trigger the button.
  b->setAutoDefault(false);
  b->setGeometry(PxX(left), PxY(1680), PxX(975), PxY(375));
  return b;
}

}  // namespace

frmStatis::frmStatis(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("统计"));
  // Closing deletes the window, so it must be created with new and not used after it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setGeometry(PxX(50), 0, PxX(4095), PxY(1575));
  Caption(QStringLiteral("计算字段："), frame, 360, 360);
  Caption(QStringLiteral("计算类型："), frame, 360, 780);
  Combo1 = new QComboBox(frame);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setGeometry(PxX(1320), PxY(300), PxX(2295), PxY(300));
  Combo2 = new QComboBox(frame);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Combo2->setGeometry(PxX(1320), PxY(720), PxX(2295), PxY(300));
  Combo2->addItems(fieldstat::Kinds());
  // addItems on an empty list selects its first entry; this clears it, so Compute receives an
  // empty kind until the user picks one.
  Combo2->setCurrentIndex(-1);
  Label1 = new QLabel(QStringLiteral("结果：0"), frame);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setStyleSheet(QStringLiteral("color: #ff0000"));
  Label1->setGeometry(PxX(480), PxY(1200), PxX(3495), PxY(300));
  Command1 = Button(QStringLiteral("计算"), this, 2040);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = Button(QStringLiteral("返回"), this, 3120);
  Command2->setObjectName(QStringLiteral("Command2"));
  connect(Command1, &QPushButton::clicked, this, &frmStatis::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QDialog::close);
  setFixedSize(PxX(4185), PxY(2130));
}

frmStatis::~frmStatis() = default;

void frmStatis::showEvent(QShowEvent* e) {
  // A later show, such as after hiding, keeps the user's choices instead of refilling the list.
  if (!mLoaded) {
    mLoaded = true;
    Form_Load();
    CentreOnScreen(this);
  }
  QDialog::showEvent(e);
}

void frmStatis::Form_Load() {
  Combo1->clear();
  Combo1->addItems(MSHFlexGrid1 ? fieldstat::ColumnEntries(*MSHFlexGrid1) : QStringList{fieldstat::NoColumn()});
  Combo1->setCurrentIndex(0);
}

void frmStatis::Command1_Click() {
  // Stays empty when the grid has been destroyed, leaving only the prefix in the label.
  QString figure;
  if (MSHFlexGrid1) figure = fieldstat::Compute(*MSHFlexGrid1, Combo2->currentText(), Combo1->currentText());
  Label1->setText(QStringLiteral("结果：") + figure);
}
