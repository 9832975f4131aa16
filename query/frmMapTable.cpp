/*
 * Shows a layer's records in a table and keeps one selection, mSelection, in step between the
 * table and the map. A press on a row or a Shift+click on the map replaces mSelection, and
 * RefreshTracking then makes the map redraw, which calls back into Map1_AfterTrackingLayerDraw to
 * paint the selected shape. Editing passes the same recordset to one of two shared editor windows,
 * whose save comes back through LoadAttInfo. ShowForm must succeed before the rest is of use,
 * since it sets the map, the store and the model.
 */
#include "query/frmMapTable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

#include "documents/excel/VBExcelOper.h"
#include "platform/office/Workbook.h"
#include "foundation/SingleWindow.h"
#include "foundation/UserDocuments.h"
#include "foundation/VBApi.h"
#include "foundation/VBFile.h"
#include "foundation/VBProgressBar.h"
#include "map/core/LayerPick.h"
#include "map/core/MoNormal.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Tool.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/TrackingLayer.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "query/FieldEditing.h"
#include "query/MapTableModel.h"
#include "query/frmInfoEdit.h"
#include "query/frmInfoEditPic.h"

namespace {

// The tool names are also the keys ActiveBar31_ToolClick compares, and the popup's name is what
// Grid_MouseUp asks for, so a name changed here must change there too.
const char kLayout[] = R"({"bands": [
  {"name": "菜单栏", "caption": "菜单栏", "kind": "menubar", "tools": [
    {"name": "导出到Excel", "caption": "导出到Excel", "kind": "button"},
    {"name": "返回", "caption": "返回", "kind": "button"}]},
  {"name": "右键菜单", "caption": "右键菜单", "kind": "popup", "tools": [
    {"name": "修改", "caption": "修改", "kind": "button"}]}]})";

// The grid row (from 1; the header is row 0) of a point of the view; 0 on
// no row.
int GridRow(QTableView* view, const QPoint& at) {
  const QModelIndex i = view->indexAt(at);
  return i.isValid() ? i.row() + 1 : 0;
}

}  // namespace

frmMapTable::frmMapTable(QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(vb::Screen::PxX(11745), vb::Screen::PxY(6555));
  MSHFlexGrid1 = new QTableView(this);
  MSHFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  MSHFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  MSHFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MSHFlexGrid1->verticalHeader()->hide();
  // Rows of one height: the view never measures the rows it does not show.
  MSHFlexGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  MSHFlexGrid1->horizontalHeader()->setSectionsClickable(true);
  MSHFlexGrid1->horizontalHeader()->setSortIndicatorShown(false);
  // An item view receives its mouse events on the viewport, so a filter on the view itself would
  // miss them.
  MSHFlexGrid1->viewport()->installEventFilter(this);

  ActiveBar31 = new bar::ActiveBar(this);
  ActiveBar31->LoadLayoutData(QByteArray(kLayout));
  ActiveBar31->SetAutoSize(2);
  ActiveBar31->SetClientAreaControl(MSHFlexGrid1);
  connect(ActiveBar31, &bar::ActiveBar::ToolClick, this, [this](bar::Tool* t) { ActiveBar31_ToolClick(t); });
  connect(MSHFlexGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    // Sorting moves the records to other rows, so the highlight is dropped first; kept, it would
    // mark a different feature. mSelection stays, as it holds a feature and not a row.
    HighlightRow(0, false);
    if (mModel) mModel->SortBy(column);
  });
}

frmMapTable::~frmMapTable() = default;

bool frmMapTable::ShowForm(mo::Map* map, const mo::MapLayer& layer, QWidget* owner) {
  // A missing map, owner or valid layer gives null here without asking the layer for records. The
  // window then deletes itself through deleteLater, so the caller must not use its pointer after a
  // false result.
  const std::shared_ptr<mo::Recordset> records = map && owner && layer.Valid() ? layer.Records() : nullptr;
  if (!records || !records->Store()) {
    deleteLater();
    return false;
  }
  Map1 = map;
  mLayer = layer;
  mStore = records->Store();
  mModel = new MapTableModel(mStore, records->Ids(), this);
  MSHFlexGrid1->setModel(mModel);
  MSHFlexGrid1->setColumnWidth(0, vb::Screen::PxX(400));
  MSHFlexGrid1->setColumnHidden(1, true);
  MSHFlexGrid1->setColumnWidth(2, vb::Screen::PxX(600));
  setWindowTitle(QStringLiteral("属性表格[") + layer.Name() + QStringLiteral("],共") +
                 QString::number(mModel->rowCount()) + QStringLiteral("条记录,提示:Shift+点击地图将选择"));

  connect(map, &mo::Map::MouseDown, this,
          [this](int button, int shift, double x, double y) { Map1_MouseDown(button, shift, x, y); });
  connect(map, &mo::Map::AfterTrackingLayerDraw, this, [this](QPainter*) { Map1_AfterTrackingLayerDraw(); });

  // Changing the parent hides a widget, so this has to come before show. Qt::Window keeps it a
  // top-level window instead of a child drawn inside the owner.
  setParent(owner, Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  CentreOnScreen(this);
  show();
  raise();
  activateWindow();
  return true;
}

// Watches the mouse without consuming it: the base call returns false, so the table still handles
// the event after these handlers. A double click arrives as press, release, double click, release,
// so Grid_MouseDown has already selected the row when Grid_DblClick runs.
bool frmMapTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MSHFlexGrid1->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      Grid_MouseDown(GridRow(MSHFlexGrid1, e->position().toPoint()));
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      auto* e = static_cast<QMouseEvent*>(event);
      Grid_DblClick(GridRow(MSHFlexGrid1, e->position().toPoint()));
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      const QModelIndex i = MSHFlexGrid1->indexAt(e->position().toPoint());
      Grid_MouseUp(e->button(), e->modifiers(), i.isValid() ? i.row() + 1 : 0, i.isValid() ? i.column() : 0);
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool frmMapTable::SelectRow(int row) {
  // Grid rows count from 1 and model rows from 0: grid row 5 asks for model row 4, and the header,
  // row 0, asks for -1. A negative id leaves the previous selection in place.
  const int fid = mModel ? mModel->FeatureId(row - 1) : -1;
  if (fid < 0) return false;
  mSelection = std::make_shared<mo::Recordset>(mStore, std::vector<int>{fid});
  return true;
}

void frmMapTable::Grid_MouseDown(int row) {
  // Off the rows the highlight is cleared, but mSelection and its drawing on the map remain.
  if (SelectRow(row)) RefreshTracking();
  HighlightRow(row, false);
}

void frmMapTable::Grid_DblClick(int row) {
  if (!SelectRow(row) || !Map1) return;
  // The map moves first, so that the flash in RefreshTracking shows the feature at its new place.
  myMoNormal().CenterAtRecordset(*Map1, mSelection);
  RefreshTracking();
}

void frmMapTable::Grid_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int row, int column) {
  // Remembers the cell for EditCell, which runs later from the menu. The press before this release
  // went through Grid_MouseDown whatever the button, so a right click has already selected the
  // record that the menu will edit.
  mEditRow = row;
  mEditCol = column;
  if (button == Qt::RightButton && !(modifiers & Qt::ShiftModifier) && row > 0 &&
      column >= MapTableModel::kFixedColumns)
    ActiveBar31->PopupMenu(QStringLiteral("右键菜单"));
}

void frmMapTable::Map1_MouseDown(int button, int shift, double x, double y) {
  // Both values must match exactly: with Ctrl held as well as Shift the state is no longer 1 and
  // the click is ignored.
  if (button != 1 || shift != 1 || !isVisible() || !Map1) return;
  const mo::Point at = Map1->ToMapPoint(x, y);
  // A click that finds no feature also replaces the selection, so the refresh below takes the old
  // mark off the map before the method returns.
  mSelection = LayerPick::Near(*Map1, mLayer, at, LayerPick::Tolerance(*Map1));
  RefreshTracking();
  if (!mSelection || mSelection->Eof()) return;
  const int fid = mSelection->Fields(QStringLiteral("featureid")).Value().toInt();
  const int row = mModel->RowOfFeature(fid);
  if (row < 0) return;
  QCoreApplication::processEvents();
  HighlightRow(row + 1, true);
}

void frmMapTable::Map1_AfterTrackingLayerDraw() {
  // A null Map1 gives an empty shape, so the dereference below is reached only with a map.
  const mo::Shape shape = SelectedShapeOnMap();
  if (shape.IsNothing()) return;
  myMoNormal().DrawFeature(*Map1, shape, true, true, 300);
}

mo::Shape frmMapTable::SelectedShapeOnMap() const {
  if (!mSelection || mSelection->Eof() || !Map1) return {};
  const QVariant v = mSelection->Fields(QStringLiteral("shape")).Value();
  if (!v.canConvert<mo::Shape>()) return {};
  return LayerPick::OnMap(*Map1, mLayer, v.value<mo::Shape>());
}

void frmMapTable::RefreshTracking() {
  if (!Map1) return;
  // The redraw paints whatever mSelection holds at that moment, so callers set or clear it before
  // they call this.
  Map1->TrackingLayer().Refresh(true);
  // The feature shown flashes once when it is chosen.
  const mo::Shape shape = SelectedShapeOnMap();
  if (!shape.IsNothing()) Map1->FlashShape(shape, 1);
}

void frmMapTable::HighlightRow(int row, bool scroll) {
  if (!mModel) return;
  // The column is the last of the fixed ones, because column 1 is hidden and would be no target to
  // scroll to. Row 0 clears the selection and selects nothing.
  const QModelIndex index = mModel->index(row - 1, MapTableModel::kFixedColumns - 1);
  if (scroll && index.isValid()) MSHFlexGrid1->scrollTo(index, QAbstractItemView::PositionAtTop);
  MSHFlexGrid1->clearSelection();
  if (row > 0 && index.isValid()) MSHFlexGrid1->selectRow(row - 1);
  mHighlighted = index.isValid() ? row : 0;
}

void frmMapTable::ActiveBar31_ToolClick(bar::Tool* tool) {
  const QString name = tool->Name();
  if (name == QStringLiteral("修改"))
    EditCell();
  else if (name == QStringLiteral("返回"))
    close();
  else if (name == QStringLiteral("导出到Excel"))
    ExportToExcel();
}

void frmMapTable::EditCell() {
  if (!mModel || mEditRow <= 0 || mEditCol < MapTableModel::kFixedColumns) return;
  if (!mSelection || mSelection->Eof()) return;
  const QString field = mModel->Header(mEditCol);
  const QString value = mModel->Text(mEditRow - 1, mEditCol);
  if (!field.contains(QStringLiteral("照片"))) {
    frmInfoEdit* editor = frmInfoEdit::Instance();
    // The editor is one window for the run and may hold an unsaved value for another record.
    // Prepare overwrites its members, so the question has to come first; a refusal leaves that
    // edit untouched.
    if (!editor->MayLoadAnother()) return;
    FieldEditing::Prepare(editor, mSelection, 0, field, value, this, ProjectLayers);
    editor->MapLayer1 = mLayer;
    editor->ShapType = myMoNormal().GetType(mSelection, QString());
    editor->LoadForm();
  } else {
    frmInfoEditPic* editor = frmInfoEditPic::Instance();
    FieldEditing::Prepare(editor, mSelection, 0, field, value, this, ProjectLayers);
    editor->LoadForm();
  }
}

void frmMapTable::LoadAttInfo() {
  if (!mModel || !mSelection) return;
  // The editors work on this same recordset and may have moved it, so it is put back on its first
  // record before the id is read.
  mSelection->MoveFirst();
  if (mSelection->Eof()) return;
  mModel->RefreshFeature(mSelection->Fields(QStringLiteral("featureid")).Value().toInt());
}

bool frmMapTable::WriteWorkbook(const MapTableModel& model, const QString& path, VBProgressBar* progress) {
  VBExcelOper excel;
  if (!excel.NewWorkbook()) return false;
  excel.Visible(true);
  office::Sheet* sheet = excel.Workbook()->SheetAt(1);
  if (!sheet) return false;
  // Every cell as AddText leaves a text cell ("@", centred vertically), set
  // straight on the sheet: the grid holds up to a county's patches.
  office::CellStyle text = sheet->Style(1, 1);
  // As text, a code such as "0012" keeps its leading zeros instead of becoming the number 12.
  text.numberFormat = QStringLiteral("@");
  text.vertical = 2;
  // Column A the row numbers ("ID"), the fields from B; row 1 the headers.
  const int rows = model.rowCount();
  const int columns = model.columnCount();
  const int first = MapTableModel::kFixedColumns - 1;
  auto put = [&](int row, int column, const QString& value) {
    sheet->SetStyle(row, column, text);
    sheet->SetText(row, column, value);
  };
  // The shift by one puts the row number column in sheet column 1 (A) and the first field in
  // column 2 (B). In the loop below, model row 0 goes to sheet row 2, under the headers.
  for (int j = first; j < columns; ++j) put(1, j - 1, model.Header(j));
  for (int i = 0; i < rows; ++i) {
    for (int j = first; j < columns; ++j) put(i + 2, j - 1, model.Text(i, j));
    if (progress) progress->AddProgressBar(true);
  }
  return bool(excel.SaveAs(path));
}

void frmMapTable::ExportToExcel() {
  if (!mModel) return;
  // The workbook goes to a file of its own, opened with the desktop's
  // spreadsheet program.
  const QString path = UserDocumentPath({QStringLiteral("属性表格"), mLayer.Name()}, QStringLiteral(".xlsx"));
  // The window stays while the export runs (its rows are being read).
  mExporting = true;
  VBProgressBar progress;
  progress.SetProgressBar(0, false, mModel->rowCount(), QStringLiteral("正在导出到Excel..."), this);
  const bool written = WriteWorkbook(*mModel, path, &progress);
  progress.CloseProgressBar();
  mExporting = false;
  if (!written) return;
  // Recorded only after a successful write, so a failed export keeps the path of the one before.
  mLastExport = path;
  if (!myVBApi().RunFile(path))
    vb::MsgBox(QStringLiteral("表格已保存为：\n") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\n没有能打开它的应用程序，请用Excel或WPS打开它。"),
               vb::vbInformation, QStringLiteral("提示"));
}

void frmMapTable::closeEvent(QCloseEvent* e) {
  // A close would delete the window, and with it the model WriteWorkbook is still reading.
  if (mExporting) {
    e->ignore();
    return;
  }
  // The selection goes before the refresh, so the redraw finds no shape and the feature's mark
  // disappears with the window.
  mSelection.reset();
  if (Map1) Map1->TrackingLayer().Refresh(true);
  QWidget::closeEvent(e);
}
