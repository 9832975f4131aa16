/*
 * Shows one CAD drawing on a map of its own and exports the visible layers as shapefiles. The
 * constructor builds the map and the bar, then Form_Load joins them to the layer list, the map
 * controller and the measuring windows and loads the assumed coordinate system. From then on the
 * bar drives the window: ActiveBar31_ToolClick picks the action by the tool's name. The members
 * mCadCs and mCadCsName are set together, the first for the export and the second for the status
 * text.
 */
#include "map/windows/frmCADReader.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "foundation/VBDialog.h"
#include "map/core/MoNormal.h"
#include "map/core/MoOpenCAD.h"
#include "map/core/MoShowControl.h"
#include "map/core/WaitCursor.h"
#include "map/display/frmLegend.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/OgrSource.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "query/MeasureWindow.h"
#include "query/MoSelect.h"

namespace {

// The QPointer turns null by itself when the window is destroyed, so no dangling pointer survives
// a close and ShowForm knows when to build a new window.
QPointer<frmCADReader>& TheWindow() {
  static QPointer<frmCADReader> window;
  return window;
}

// The mode tools of "地图工具栏", exactly one of which is checked, with the
// controller's tool each switches on.
const struct {
  // UTF-8 text, compared with the bar's tool names through QString::fromUtf8.
  const char* name;
  int control;
} kModeTools[] = {{"选择", 0}, {"放大", 1}, {"缩小", 2}, {"漫游", 3}, {"信息", 4}, {"测量距离", 5}, {"测量面积", 6}};

// Whether a file of the shapefile `shp` that an export replaces is there
// (found without regard to case).
bool ShapefileExists(const QString& shp) {
  // One file of the set is enough: a leftover .dbf without its .shp still counts as something to
  // replace.
  for (const char* ext : {"shp", "shx", "dbf", "prj"})
    if (!mo::shp::Sibling(shp, QString::fromLatin1(ext)).isEmpty()) return true;
  return false;
}

}  // namespace

frmCADReader* frmCADReader::ShowForm(QWidget* owner) {
  QPointer<frmCADReader>& w = TheWindow();
  // The owner matters only at creation; a window that is already open keeps the one it was made
  // with.
  if (!w) w = new frmCADReader(owner);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

frmCADReader* frmCADReader::Instance() { return TheWindow(); }

frmCADReader::frmCADReader(QWidget* owner) : QWidget(owner, Qt::Window), mOwner(owner) {
  // Closing destroys the window and its child map, which also clears the pointer held by
  // TheWindow.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("支持2000版的DWG和DXF格式,如果其它格式请转换后打开)"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  // The sizes are twips: at 96 dpi, with 15 twips to the pixel, this gives 853 by 489 pixels.
  resize(vb::Screen::PxX(12795), vb::Screen::PxY(7335));
  // Centres on the owner's screen, or on the primary one without an owner. With no screen at all
  // the placement is left to the system.
  if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // The map and the bar must both exist before Form_Load runs, since it uses them without a null
  // test.
  Map1 = new mo::Map(this);
  ActiveBar31 = new bar::ActiveBar(this);
  ActiveBar31->LoadLayout(vb::App::Path() + QStringLiteral("/Model/Bars/frmCADReader.json"));
  connect(ActiveBar31, &bar::ActiveBar::ToolClick, this,
          [this](bar::Tool* tool) { ActiveBar31_ToolClick(tool); });
  connect(Map1, &mo::Map::MouseMove, this, &frmCADReader::Map1_MouseMove);
  Form_Load();
}

frmCADReader::~frmCADReader() = default;

frmLegend* frmCADReader::frmLegend1() {
  // Made without a parent on the first call; Form_Load then passes it to the bar's Legend1 tool as
  // its custom content.
  if (!mLegend) mLegend = new frmLegend;
  return mLegend;
}

MoShowControl* frmCADReader::MoShowControl1() {
  if (!mControl) mControl = new MoShowControl(this);
  return mControl;
}

MoSelect* frmCADReader::MoSelect1() {
  // Made only when the query is first asked for, so a null mSelect tells closeEvent that there is
  // nothing to hide.
  if (!mSelect) mSelect = new MoSelect(this);
  return mSelect;
}

QString frmCADReader::CADPrjPath() {
  return vb::App::Path() + QStringLiteral("/Model/CADProjCoordSys.prj");
}

void frmCADReader::Form_Load() {
  // The layer list in the page "图层控制" of "导航栏".
  if (bar::Tool* host = ActiveBar31->Tools(QStringLiteral("Legend1"))) host->SetCustom(frmLegend1());
  frmLegend1()->IniControl(Map1);
  ActiveBar31->SetAutoSize(2);
  ActiveBar31->SetClientAreaControl(Map1);
  MoShowControl1()->Ini(Map1, this, frmLegend1()->Legend1, this, false);
  MoShowControl1()->SetMeasureWindows(new frmMeasureRange(this), new frmMeasureArea(this));
  // A measuring window that closes sets the tool back to select: so does the bar.
  connect(MoShowControl1(), &MoShowControl::ControlTypeChange, this, [this](int& type) {
    // Type 0 is the control number of 选择 in kModeTools. Other types need nothing here, because
    // ActiveBar31_ToolClick checks the clicked tool before it switches the control.
    if (type == 0) CheckMapTool(QStringLiteral("选择"));
  });
  LoadCADCoordinateSystem();
}

void frmCADReader::closeEvent(QCloseEvent* e) {
  // The query window is shown over mOwner when there is one, so it is hidden here explicitly. The
  // member is tested directly because MoSelect1() would create one just to hide it.
  if (mSelect) mSelect->Hide();
  e->accept();
}

void frmCADReader::ActiveBar31_ToolClick(bar::Tool* tool) {
  if (!tool) return;
  const QString name = tool->Name();
  if (name == QStringLiteral("添加")) {
    OpenCADFile();
    return;
  }
  // Mode tools: checked, then switched on.
  for (const auto& m : kModeTools) {
    if (name != QString::fromUtf8(m.name)) continue;
    CheckMapTool(name);
    MoShowControl1()->SetControl(m.control, -1);
    return;
  }
  // These commands bypass CheckMapTool, so the mode tool that was checked stays checked while the
  // map zooms or shows everything.
  if (name == QStringLiteral("变大"))
    MoShowControl1()->SetControl(7, -1);
  else if (name == QStringLiteral("变小"))
    MoShowControl1()->SetControl(8, -1);
  else if (name == QStringLiteral("全屏"))
    MoShowControl1()->SetControl(10, -1);
  else if (name == QStringLiteral("导出"))
    ExportLayers();
  else if (name == QStringLiteral("设置"))
    ChooseCADCoordinateSystem();
  else if (name == QStringLiteral("查询"))
    MoSelect1()->Show(Map1, mOwner ? mOwner.data() : this);
}

void frmCADReader::CheckMapTool(const QString& name) {
  bar::Band* band = ActiveBar31->Bands(QStringLiteral("地图工具栏"));
  if (!band) return;
  // All mode tools are unchecked before one is checked, which keeps the choice exclusive. A name
  // the band does not hold leaves none checked.
  for (const auto& m : kModeTools)
    if (bar::Tool* t = band->Tools(QString::fromUtf8(m.name))) t->SetChecked(false);
  if (bar::Tool* t = band->Tools(name)) t->SetChecked(true);
}

void frmCADReader::OpenCADFile() {
  const QString path = myVBDialog().OpenDialog(
      QStringLiteral("所有文件"), QStringLiteral("*"), QStringLiteral("CAD数据文件(*.dwg,*.dxf) | *.dwg;*.dxf"),
      QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (path.isEmpty()) return;
  OpenDrawing(path);
}

void frmCADReader::OpenDrawing(const QString& path) {
  // Tested before the layers are cleared, so a refused drawing costs the user nothing. Only the
  // suffix counts, in either case: "a.DWG" is tested, "a.dxf" goes straight on.
  if (QFileInfo(path).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0 &&
      !mo::ogr::CanReadDwg()) {
    // This installation's GDAL has no DWG reader: say so instead of an empty map.
    vb::MsgBox(QStringLiteral("本机不能读取DWG格式的文件，请转换为DXF格式后打开。"), vb::vbExclamation,
               QStringLiteral("提示"));
    return;
  }
  WaitCursor wait;
  // AddCAD is given a map already emptied, so the layers of two drawings never mix.
  Map1->Layers().Clear();
  MoOpenCAD().AddCAD(*Map1, path, true, true, true, true);
  // The whole drawing, not only the extent of its first layer.
  if (Map1->Layers().Count() > 0) Map1->SetExtent(Map1->FullExtent());
  setWindowTitle(QStringLiteral("文件[") + path + QStringLiteral("]"));
  frmLegend1()->LegendRefresh();
}

void frmCADReader::ExportLayers() {
  const QString folder = myVBDialog().PathDialog(this);
  if (folder.isEmpty()) return;
  ExportLayersTo(folder);
}

void frmCADReader::ExportLayersTo(const QString& folder) {
  std::vector<mo::Layer> layers;
  QStringList replaced;
  // A first pass only collects the visible layers and the files they would replace, so that one
  // question covers them all before anything is written.
  for (int i = 0; i < Map1->Layers().Count(); ++i) {
    const mo::Layer layer = Map1->Layers().Item(i);
    if (!layer.Visible()) continue;
    layers.push_back(layer);
    const QString shp = QDir(folder).filePath(layer.Name() + QStringLiteral(".shp"));
    // The .shp path stands for the whole set in the question, even when only a sibling such as the
    // .dbf was found.
    if (ShapefileExists(shp)) replaced << QDir::toNativeSeparators(shp);
  }
  if (!replaced.isEmpty()) {
    // As a save dialog asks before it replaces a file; No writes nothing.
    const int answer =
        vb::MsgBox(replaced.join(QLatin1Char('\n')) + QStringLiteral(" 已存在。\n要替换它吗？"),
                   vb::vbYesNo | vb::vbExclamation | vb::vbChangesStored, QStringLiteral("确认另存为"));
    if (answer != vb::vbYes) return;
  }
  QStringList failed;
  {
    // The inner block ends the wait cursor before the result message appears.
    WaitCursor wait;
    for (const mo::Layer& layer : layers) {
      const QString shp = QDir(folder).filePath(layer.Name() + QStringLiteral(".shp"));
      const mo::MapLayer* features = layer.AsMapLayer();
      // A layer that is no vector layer has no records; it then counts as failed instead of being
      // skipped silently.
      const auto records = features ? features->Records() : nullptr;
      // The shapes as the drawing has them; the .prj only names their system.
      bool ok = records && records->Export(shp, mo::CoordSys());
      // The .prj is tried only after the shapes were written, and a failure here also puts the
      // layer on the failed list. Without an assumed system no .prj is written and the export
      // still counts as done.
      if (ok && !mCadCs.IsNothing()) ok = myMoProjection().WriteCoordinateSystemFile(shp, mCadCs);
      if (!ok) failed << layer.Name();
    }
  }
  if (failed.isEmpty())
    vb::MsgBox(QStringLiteral("导出成功"), vb::vbInformation, QStringLiteral("提示"));
  else
    vb::MsgBox(QStringLiteral("图层[%1]无法写入目录[%2]，导出失败！")
                   .arg(failed.join(QStringLiteral(",")), QDir::toNativeSeparators(folder)),
               vb::vbCritical, QStringLiteral("提示"));
}

void frmCADReader::LoadCADCoordinateSystem() {
  const MoProjection& projection = myMoProjection();
  // With no readable file the program's own system is taken and written to the same path, so the
  // next opening can read it back. The write's result is not needed: mCadCs already holds the
  // system for this window.
  mCadCs = projection.ReadCoordinateSystemFile(CADPrjPath());
  if (mCadCs.IsNothing()) {
    mCadCs = mySysCoordinateSystem();
    projection.WriteCoordinateSystemFile(CADPrjPath(), mCadCs);
  }
  mCadCsName = projection.CoordinateSystemName(mCadCs);
}

void frmCADReader::ChooseCADCoordinateSystem() {
  // The picker answers through the member GetCoordinateSystem of its registered caller, so this
  // window must register before the picker is shown.
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowType = 2;
  frmProjectionList::ShowPicker();
  // Nothing picked leaves the current system, its name and the stored file as they are.
  if (GetCoordinateSystem.IsNothing()) return;
  // The members are set before the file is written, so the choice holds for this window even when
  // the write fails.
  mCadCs = GetCoordinateSystem;
  mCadCsName = myMoProjection().CoordinateSystemName(mCadCs);
  QString why;
  if (!myMoProjection().WriteCoordinateSystemFile(CADPrjPath(), mCadCs, &why))
    vb::MsgBox(QStringLiteral("文件[%1]无法写入，所选坐标系统只用于本次阅读：%2")
                   .arg(QDir::toNativeSeparators(CADPrjPath()), why),
               vb::vbExclamation, QStringLiteral("提示"));
}

QString frmCADReader::SiteText(double x, double y) const {
  return QStringLiteral("坐标系统:") + mCadCsName + QStringLiteral("     当前坐标:") +
         myMoNormal().SiteInfo(*Map1, x, y, true);
}

void frmCADReader::Map1_MouseMove(int, int, double x, double y) {
  bar::Band* status = ActiveBar31->Bands(QStringLiteral("状态栏"));
  // A bar layout without the status band or its pane gives null here, and the text is then not
  // worked out at all.
  bar::Tool* site = status ? status->Tools(QStringLiteral("坐标")) : nullptr;
  // The status pane follows its caption by itself.
  if (site) site->SetCaption(SiteText(x, y));
}
