#pragma once
// "CAD阅读器": a CAD drawing (DXF, DWG where GDAL reads it) on a map of its
// own, as the four layers of MoOpenCAD, with a layer list, the map tools,
// the attribute query and measuring, and the export of the visible layers
// as shapefiles. Each exported shapefile gets a ".prj" of the coordinate
// system assumed for drawings, kept in Model/CADProjCoordSys.prj of the
// program folder; that system serves the status text and the exports only
// and is never given to the map or its layers.
//
// One window, opened from the main window and owned by it; a closed window
// is gone with its drawing, the next showing loads a new one.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "coordwin/frmProjectionList.h"
#include "platform/mo/CoordSys.h"

class frmLegend;
class MoSelect;
class MoShowControl;
class MeasureWindow;
namespace bar {
class ActiveBar;
class Tool;
}  // namespace bar
namespace mo {
class Map;
}

class frmCADReader : public QWidget, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  // The one window, created and loaded on first use, shown modeless over
  // `owner` (the main window).
  static frmCADReader* ShowForm(QWidget* owner);
  // The window while it exists, else null.
  static frmCADReader* Instance();

  explicit frmCADReader(QWidget* owner = nullptr);
  ~frmCADReader() override;

  mo::Map* Map1 = nullptr;
  bar::ActiveBar* ActiveBar31 = nullptr;
  frmLegend* frmLegend1();
  MoShowControl* MoShowControl1();
  MoSelect* MoSelect1();

  // The bar's tools, by name; also called directly.
  void ActiveBar31_ToolClick(bar::Tool* tool);
  // 添加: asks for a drawing and shows it in place of the layers there.
  void OpenCADFile();
  // The layers of the drawing at `path`, in place of every layer of the map,
  // showing all of it. A DWG drawing where GDAL has no DWG reader is refused
  // with a message and the map stays as it was.
  void OpenDrawing(const QString& path);
  // 导出: asks for a folder and writes each visible layer there.
  void ExportLayers();
  // Writes the visible layers of the map as shapefiles named after them in
  // `folder`, each with a ".prj" of the drawings' system, after asking once
  // before files of those names are replaced (No writes nothing). Each
  // shapefile is written whole or not at all. Says "导出成功", or which
  // layers could not be written.
  void ExportLayersTo(const QString& folder);
  // 设置: the drawings' system picked from the library's projected systems.
  void ChooseCADCoordinateSystem();
  // Unchecks the seven mode tools of "地图工具栏" and checks `name`.
  void CheckMapTool(const QString& name);

  // The system assumed for drawings and its library name.
  const mo::CoordSys& CADCoordinateSystem() const { return mCadCs; }
  QString CADCoordinateSystemName() const { return mCadCsName; }
  // Model/CADProjCoordSys.prj of the program folder.
  static QString CADPrjPath();
  // The status text for the control position x, y (twips).
  QString SiteText(double x, double y) const;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Form_Load();
  void LoadCADCoordinateSystem();
  void Map1_MouseMove(int button, int shift, double x, double y);

  QPointer<QWidget> mOwner;
  frmLegend* mLegend = nullptr;
  MoShowControl* mControl = nullptr;
  MoSelect* mSelect = nullptr;
  mo::CoordSys mCadCs;
  QString mCadCsName;
};
