/*
 * Opens a database connection on first use and shares it with the chart settings window;
 * BreakDataBaseLink and the destructor close that same connection, so the window loses it too.
 */
#include "maptools/thematic/VBChart.h"

#include "data/VBDbOper.h"
#include "maptools/thematic/frmChartSet.h"

VBChart::VBChart() = default;

VBChart::~VBChart() {
  if (mDb) mDb->CloseDataBase();
}

VBDbOper& VBChart::Db() {
  if (!mDb) mDb = std::make_shared<VBDbOper>();
  return *mDb;
}

void VBChart::Show(const QString& TableName, QWidget* OwnerForm) {
  if (!Db().State) return;
  frmChartSet::ShowFor(TableName, mDb, OwnerForm);
}

bool VBChart::DataBaseLink(const QString& ConnectionString, bool Prompt) {
  return Db().OpenDataBase(ConnectionString, Prompt, false);
}

void VBChart::BreakDataBaseLink() { Db().CloseDataBase(); }
