#pragma once
// "属性表格": every record of one feature layer of a map in a grid, linked to
// the map both ways: a click on a row shows that feature on the map, a
// double click also zooms to it, and a Shift+click on the map picks the
// feature under the cursor and brings its row to the top, highlighted.
// 修改 (right click on a field cell) edits the cell through the attribute
// editors; 导出到Excel writes the grid, in its present order, to a workbook
// and opens it.
//
// The grid reads the layer when rows are shown, so a layer of any size
// opens at once. Each use makes a new window (several tables can be open);
// a closed one is deleted, and no longer draws its feature on the map.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/mo/MapLayer.h"
#include "registry/MapWindowLink.h"

class MapTableModel;
class VBProgressBar;
class QPainter;
class QTableView;
namespace bar {
class ActiveBar;
class Tool;
}  // namespace bar
namespace mo {
class FeatureStore;
class Map;
class Recordset;
}  // namespace mo

class frmMapTable : public QWidget {
  Q_OBJECT
 public:
  explicit frmMapTable(QWidget* parent = nullptr);
  ~frmMapTable() override;

  // Fills the window with the layer's records and shows it modeless over
  // `owner`. False, with the window deleted and nothing shown, when the map,
  // the layer or the owner is missing or the layer gives no records.
  bool ShowForm(mo::Map* map, const mo::MapLayer& layer, QWidget* owner);

  // Set by the opener: the project layers, whose key and register fields the
  // editors keep.
  MapWindowLink ProjectLayers;

  // The editors' call after a save: the edited row is read again.
  Q_INVOKABLE void LoadAttInfo();

  // The records shown on the map (only the current one is drawn); null for none.
  std::shared_ptr<mo::Recordset> Selection() const { return mSelection; }
  // The highlighted row, from 1 (grid rows, the header being row 0); 0 for none.
  int HighlightedRow() const { return mHighlighted; }
  // The cell of the last mouse release (grid row from 1, column), which 修改 edits.
  int EditRow() const { return mEditRow; }
  int EditCol() const { return mEditCol; }
  // Where the last export went ("" before any).
  QString LastExport() const { return mLastExport; }
  MapTableModel* Model() const { return mModel; }
  const mo::MapLayer& Layer() const { return mLayer; }

  // The grid as 导出到Excel writes it: column A the row numbers ("ID"), the
  // fields from column B, row 1 the headers, the rows in the grid's present
  // order, every cell as text ("@"); `progress` (when given) takes a step
  // per row. False when the workbook is not saved.
  static bool WriteWorkbook(const MapTableModel& model, const QString& path,
                            VBProgressBar* progress = nullptr);

  // ---- Controls ----
  bar::ActiveBar* ActiveBar31 = nullptr;
  QTableView* MSHFlexGrid1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ActiveBar31_ToolClick(bar::Tool* tool);
  void Grid_MouseDown(int row);
  void Grid_DblClick(int row);
  void Grid_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int row, int column);
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw();
  // The selection becomes the record shown in grid row `row` (from 1);
  // false for the header or a row without a record.
  bool SelectRow(int row);
  void HighlightRow(int row, bool scroll);
  void RefreshTracking();
  // The selected record's shape in the map's system, as the map draws it.
  mo::Shape SelectedShapeOnMap() const;
  void EditCell();
  void ExportToExcel();

  QPointer<mo::Map> Map1;
  mo::MapLayer mLayer;
  std::shared_ptr<mo::FeatureStore> mStore;
  MapTableModel* mModel = nullptr;
  std::shared_ptr<mo::Recordset> mSelection;
  int mHighlighted = 0;
  int mEditRow = 0;
  int mEditCol = 0;
  QString mLastExport;
  bool mExporting = false;
};
