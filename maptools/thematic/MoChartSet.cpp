/*
 * Passes a host's calls on to the one shared chart window.
 */
#include "maptools/thematic/MoChartSet.h"

#include "foundation/SingleWindow.h"
#include "maptools/thematic/frmMoChart.h"

void MoChartSet::Ini(mo::Map* myMap) { frmMoChart::Instance().SetMap1(myMap); }

void MoChartSet::Show(QWidget* OwnerForm) {
  frmMoChart& w = frmMoChart::Instance();
  const bool first = !w.Loaded();
  w.Load();
  // Passing the flags again keeps it a window of its own; setParent also hides it, so show must
  // follow.
  if (w.parentWidget() != OwnerForm) w.setParent(OwnerForm, w.windowFlags());
  w.show();
  if (first) CentreOnScreen(&w);
  w.raise();
  w.activateWindow();
}

void MoChartSet::Hide() {
  if (!frmMoChart::Exists()) return;
  frmMoChart& w = frmMoChart::Instance();
  w.Command5_Click();
  w.hide();
}
