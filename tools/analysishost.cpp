// analysishost: a host window for trying the analysis tools that no command
// of the main window opens, as a host window of a county would open them:
// the project's patch layers on a map, and buttons that open the attribute
// join window 属性连接工具 (MoLinkData::Show), the deduct tool 扣除工具 and the
// overlap analysis 重叠分析 (in the system coordinate system of the Model
// folder) on that map.
//
//   analysishost <project database (.fpd)> [role] [more shapefiles...]
//
// The role (经办人, the default, or 负责人) is the logged-in user's; further
// shapefiles are added on top of the map (a deduct layer, say). Messages are
// the program's own message boxes.

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "data/ParameterStores.h"
#include "data/ProjectUnit.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "map/core/MoNormal.h"
#include "maptools/analysis/frmAnalysisOverLap.h"
#include "maptools/analysis/frmDeduct.h"
#include "maptools/analysis/frmLinkData.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Symbol.h"

namespace {

bool AddShapefile(mo::Map& map, mo::DataConnection& dc, const QString& shp, int color) {
  const QFileInfo fi(shp);
  dc.SetDatabase(fi.absolutePath());
  if (!dc.Connect()) return false;
  const auto ds = dc.FindGeoDataset(fi.completeBaseName());
  if (!ds) return false;
  mo::MapLayer layer;
  layer.SetGeoDataset(ds);
  layer.SetName(fi.completeBaseName());
  // Outlines only, so that overlapping layers stay visible.
  layer.Symbol().SetStyle(mo::moTransparentFill);
  layer.Symbol().SetOutline(true);
  layer.Symbol().SetOutlineColor(color);
  layer.Symbol().SetColor(color);
  return map.Layers().Add(mo::Layer(layer));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: analysishost <project database> [role] [shapefiles...]\n");
    return 2;
  }
  const QString database = QFileInfo(args[1]).absoluteFilePath();
  myUserRole() = args.size() > 2 ? args[2] : QStringLiteral("经办人");
  if (!ProjectUnit::Recover(database, mySettings().DatabasePassword()) || !OpenSystemDataBase(true) ||
      !myDbProject().OpenDataBaseAccess(database, mySettings().DatabasePassword(), true))
    return 1;

  QWidget host;
  host.setWindowTitle(QStringLiteral("分析工具 - ") + QFileInfo(database).absolutePath());
  auto* map = new mo::Map(&host);
  map->setMinimumSize(900, 650);
  std::vector<std::unique_ptr<mo::DataConnection>> connections;
  const QString folder = QFileInfo(database).absolutePath();
  QStringList layers = {folder + QStringLiteral("/林带.shp"), folder + QStringLiteral("/林区.shp")};
  for (int i = 3; i < args.size(); ++i) layers << args[i];
  for (const QString& shp : layers) {
    connections.push_back(std::make_unique<mo::DataConnection>());
    // Green patches, red layers added on top.
    if (!AddShapefile(*map, *connections.back(), shp, shp.startsWith(folder) ? 0x008000 : 0x0000FF)) std::fprintf(stderr, "not added: %s\n", qPrintable(shp));
  }
  auto* join = new QPushButton(QStringLiteral("属性连接工具"), &host);
  auto* deduct = new QPushButton(QStringLiteral("扣除工具"), &host);
  QObject::connect(join, &QPushButton::clicked, &host, [&] {
    MoLinkData::Show(map, &host, myDbSystem().myConnectionString);
  });
  QObject::connect(deduct, &QPushButton::clicked, &host, [&] {
    auto* w = new frmDeduct(&host);
    w->SetMap1(map);
    w->show();
  });
  auto* overlap = new QPushButton(QStringLiteral("重叠分析"), &host);
  QObject::connect(overlap, &QPushButton::clicked, &host, [&] {
    myMoNormal().LoadSysProjection();
    auto* w = new frmAnalysisOverLap(&host);
    w->Map1 = map;
    w->show();
    w->raise();
    w->activateWindow();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(join);
  buttons->addWidget(deduct);
  buttons->addWidget(overlap);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(&host);
  layout->addLayout(buttons);
  layout->addWidget(map, 1);
  host.show();
  map->SetExtent(map->FullExtent());
  map->Refresh();
  return app.exec();
}
