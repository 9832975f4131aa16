#include "maptools/thematic/frmChart.h"

#include <QResizeEvent>

#include "maptools/thematic/StatChart.h"
#include "platform/vb/Screen.h"

frmChart::frmChart(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // Sizable, with a caption and no buttons; a tool window stays out of the
  // task bar.
  setObjectName(QStringLiteral("frmChart"));
  setWindowTitle(QStringLiteral("图表显示"));
  MSChart1 = new StatChart(this);
  MSChart1->setObjectName(QStringLiteral("MSChart1"));
  resize(vb::Screen::PxX(4485), vb::Screen::PxY(3390));
  MSChart1->setGeometry(rect());
}

frmChart::~frmChart() = default;

void frmChart::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  MSChart1->setGeometry(0, 0, width(), height());
}
