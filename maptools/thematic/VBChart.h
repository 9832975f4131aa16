#pragma once
// The chart of a table's statistics, for a host window: DataBaseLink opens
// the class's own connection, Show opens the settings window "图表设置" for
// a table of that database, BreakDataBaseLink closes the connection. The
// connection stays open until then or until the object ends.

#include <QString>
#include <memory>

class QWidget;
class VBDbOper;

class VBChart {
 public:
  VBChart();
  ~VBChart();
  VBChart(const VBChart&) = delete;
  VBChart& operator=(const VBChart&) = delete;

  // Shows the settings window for `TableName`, over `OwnerForm`; nothing
  // happens while the connection is not open.
  void Show(const QString& TableName, QWidget* OwnerForm);
  // Opens the connection (an open one with the same or a blank string stays
  // open); False when it cannot be opened, with the error shown under
  // "错误信息" when `Prompt`.
  bool DataBaseLink(const QString& ConnectionString, bool Prompt = true);
  void BreakDataBaseLink();

 private:
  VBDbOper& Db();

  // Shared with the settings window, which may outlive this object.
  std::shared_ptr<VBDbOper> mDb;
};
