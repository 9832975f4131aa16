/*
 * Hosts one flex grid that fills the window and leaves its column widths to mLayout, which loads
 * and saves them under mTableName. The first showEvent runs Form_Load, which links the database
 * before it binds the grid; a failure closes the window from a zero timer. The table name has to
 * be set before IniLayout, SetLayout or the close, since each passes it on.
 */
#include "databound/frmMSHFlexGrid.h"

#include <QCloseEvent>
#include <QTimer>

#include "data/VBDbOper.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

frmMSHFlexGrid::frmMSHFlexGrid(QWidget* parent) : QWidget(parent, Qt::Window) {
  MSHFlexGrid1 = new ctl::FlexGrid(this);
  MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
  MSHFlexGrid1->resize(vb::Screen::PxX(6930), vb::Screen::PxY(2625));
  resize(MSHFlexGrid1->size());
}

frmMSHFlexGrid::~frmMSHFlexGrid() = default;

bool frmMSHFlexGrid::Form_Load() {
  // Set before the link is tried, so a later show does not run Form_Load again even after a
  // failure.
  mLoaded = true;
  const QString link = myDbProject().myConnectionString;
  if (link.trimmed().isEmpty()) {
    // No project is open: there is no database to keep the widths in.
    vb::MsgBox(QStringLiteral("请先打开工程！"), vb::vbInformation, QStringLiteral("提示"));
    return false;
  }
  mLinked = mLayout.DataBaseLink(link, true);
  if (!mLinked) return false;
  mLayout.SetMSHFlexGrid1(MSHFlexGrid1);
  return true;
}

void frmMSHFlexGrid::FixedColumns(bool HideFirstCol) {
  MSHFlexGrid1->SetColWidth(0, 400);
  if (HideFirstCol) MSHFlexGrid1->SetColWidth(1, 0);
}

void frmMSHFlexGrid::IniLayout(bool HideFirstCol) {
  mLayout.IniLayout(mTableName);
  // Comes after mLayout's call, whose widths would otherwise replace these.
  FixedColumns(HideFirstCol);
}

void frmMSHFlexGrid::SetLayout(bool HideFirstCol) {
  mLayout.SetLayout(mTableName);
  FixedColumns(HideFirstCol);
}

void frmMSHFlexGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mLoaded) return;
  // A failed link ends this window only.
  if (!Form_Load()) QTimer::singleShot(0, this, &QWidget::close);
}

void frmMSHFlexGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  MSHFlexGrid1->setGeometry(0, 0, width(), height());
}

void frmMSHFlexGrid::closeEvent(QCloseEvent* event) {
  if (mLinked) mLayout.SaveLayout(mTableName);
  QWidget::closeEvent(event);
}
