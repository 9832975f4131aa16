#include "maptools/analysis/frmSelect.h"

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/Screen.h"

namespace {

const QString kCaption = QStringLiteral("查询控制器");

}  // namespace

frmSelect::frmSelect(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  SelectEdit1 = new SelectEdit(this);
  SelectEdit1->setObjectName(QStringLiteral("SelectEdit1"));
  SelectEdit1->setGeometry(0, 0, vb::Screen::PxX(3000), vb::Screen::PxY(3255));
  connect(SelectEdit1, &SelectEdit::SelectInter, this, &frmSelect::SelectEdit1_SelectInter);
  connect(SelectEdit1, &SelectEdit::PrintInter, this, &frmSelect::SelectEdit1_PrintInter);
  resize(vb::Screen::PxX(3000), vb::Screen::PxY(3690));
}

// The panel goes first, while the window is still whole: ending its export
// helper processes pending events, which may delete windows of ours.
frmSelect::~frmSelect() { delete SelectEdit1; }

void frmSelect::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!mShown) {
    mShown = true;
    CentreOnScreen(this);
  }
}

// The panel fills the inner height; the window is as wide as the panel and
// 100 twips more, whatever width the user drags it to.
void frmSelect::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  SelectEdit1->setGeometry(0, 0, SelectEdit1->width(), height());
  const int wide = SelectEdit1->width() + vb::Screen::PxX(100);
  if (width() != wide) resize(wide, height());
}

// A statement that fails on the project database leaves the grid as it was;
// the caption takes the panel's count either way.
void frmSelect::SelectEdit1_SelectInter(qint32& RecordCount) {
  mStatement = SelectEdit1->BoundStatement();
  ado::Recordset rs;
  myDbProject().MSHFlexGridShow(MSHFlexGrid1, mStatement.sql, mStatement.params, rs, false);
  setWindowTitle(kCaption + QStringLiteral("[") + QString::number(RecordCount) + QStringLiteral("个对象]"));
}

// Before the first query nothing happens. When the query fails on the project
// database its error has been shown and no file is asked for.
void frmSelect::SelectEdit1_PrintInter() {
  if (mStatement.sql.trimmed().isEmpty()) return;
  ado::Recordset rs;
  if (!myDbProject().Query(mStatement.sql, mStatement.params, rs, true) || rs.IsNothing()) return;
  SelectEdit1->ExportExcel(rs, {}, PrintTitle);
}
