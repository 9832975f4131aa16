// The county's map data written for Google Earth and GPS devices: the
// synthetic 100k county layer (../shared/bench, make-county.sh: 100,000
// patches of 20 to 200 vertices in a Gauss-Krüger system) exported as one KML
// document (MoKml::Export2, every vertex carried into WGS 84, a placemark
// with its description per patch) and as one GPX file (MoGpx::ExportGPXFile,
// a route per ring). Each iteration is one whole export; the counters give
// the file size. The layer's records are read once before timing.
//
// With BENCH_PROJECT (a county project made by tools/mkcounty) two rows
// more: its 林区 layer through the same writer (KmlExportProjectLayer), and
// 导出三维数据 run as the user runs it (KmlExportWindow): the project open in
// the main window, the command's dialog filled in and confirmed, the export
// with its progress window over every layer of the main map, and the
// message that names the file answered.
//
// Environment: BENCH_LAYER, the .shp (default: the plain 100k county);
// BENCH_OUT, the folder written to (default: /tmp); BENCH_PROJECT, the
// project folder. bench/bench-kml-gpx.sh makes the county and the project
// when they are missing, runs this and times GDAL's ogr2ogr writing the same
// layers as KML and as GPX beside it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "app/frmMain.h"
#include "bench/BenchCounty.h"
#include "data/Roles.h"
#include "gps/MoGpx.h"
#include "kml/MoKml.h"
#include "kml/frmSetKml.h"
#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/vb/Interaction.h"
#include "platform/win/SingleInstance.h"

namespace {

// A shapefile opened as a map layer, its records read once, so that the
// first iteration does not pay for the file cache.
struct OpenLayer {
  mo::DataConnection connection;
  std::unique_ptr<mo::MapLayer> layer;

  bool Open(const QString& shp) {
    const QFileInfo fi(shp);
    connection.SetDatabase(fi.absolutePath());
    if (!connection.Connect()) return false;
    const auto ds = connection.FindGeoDataset(fi.completeBaseName());
    if (!ds) return false;
    layer = std::make_unique<mo::MapLayer>();
    layer->SetGeoDataset(ds);
    layer->SetName(fi.completeBaseName());
    layer->SetTag(fi.absolutePath() + QLatin1Char('/'));
    return myMoNormal().MoRecordCount(layer->Records()) > 0;
  }
  void Close() {
    layer.reset();
    connection.Disconnect();
  }
};

OpenLayer gCounty;
QString gOut;
QString gProject;  // the project folder of BENCH_PROJECT; empty without one

// Copies the folder `from` with its subfolders to `to`; false when a file
// does not copy.
bool CopyTree(const QString& from, const QString& to) {
  const QDir source(from);
  if (!source.exists() || !QDir().mkpath(to)) return false;
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
    if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(file, target)) return false;
  }
  return true;
}

void FileSize(benchmark::State& state, const QString& path) {
  state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_KmlExport(benchmark::State& state) {
  const QString path = gOut + QStringLiteral("/bench-county.kml");
  MoKml kml;
  for (auto _ : state) kml.Export2(mo::Layer(*gCounty.layer), QStringLiteral("Tarvokin"), path, false);
  FileSize(state, path);
}
BENCHMARK(BM_KmlExport)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KmlExportProjectLayer(benchmark::State& state) {
  OpenLayer polygons;
  if (!polygons.Open(gProject + QStringLiteral("/林区.shp")))
    return state.SkipWithError("no project layer");
  const QString path = gOut + QStringLiteral("/bench-project-layer.kml");
  MoKml kml;
  for (auto _ : state) kml.Export2(mo::Layer(*polygons.layer), QStringLiteral("Tarvokin"), path, false);
  FileSize(state, path);
  polygons.Close();
}

// Messages are answered OK; the last one is kept (the export names its file).
struct Answers final : vb::Responder {
  QString last;
  int MsgBox(const QString& prompt, int, const QString&) override {
    last = prompt;
    return vb::vbOK;
  }
  QString InputBox(const QString&, const QString&, const QString&, bool* cancelled) override {
    *cancelled = true;
    return {};
  }
};

// Fills in the export's dialog once it is up: the path typed, 确定.
void ConfirmDialog(QObject* owner, const QString& path) {
  auto* poll = new QTimer(owner);
  poll->setInterval(1);
  QObject::connect(poll, &QTimer::timeout, owner, [poll, path] {
    auto* dialog = qobject_cast<frmSetKml*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    dialog->Text2->setText(path);
    dialog->Command3->click();
  });
  poll->start();
}

void BM_KmlExportWindow(benchmark::State& state) {
  // The main window as the program starts it, the clerk logged in to the
  // county of the project, the project opened. The file type is registered
  // in a folder of the run's own and the single-copy channel is the run's
  // own, so that a running copy of the program is left alone.
  QTemporaryDir xdg;
  qputenv("XDG_DATA_HOME", xdg.path().toLocal8Bit());
  win::SetInstanceChannel(QStringLiteral("tarvokin-bench-kml-") +
                          QString::number(QCoreApplication::applicationPid()));
  frmMain main;
  if (!main.Form_Load()) return state.SkipWithError("the main window does not start");
  main.ApplyUserContext(QStringLiteral("示例旗"), QStringLiteral("990101"),
                        QStringLiteral("示例旗林业和草原局"), QStringLiteral("测试"), Roles::Clerk());
  const QString db = gProject + QStringLiteral("/林权.fpd");
  main.OpenProjectFile(db, false, true);
  if (main.ProjectPath() != db) return state.SkipWithError("the project does not open");
  vb::DoEvents();
  const QString path = gOut + QStringLiteral("/bench-window.kml");
  Answers answers;
  vb::Responder* before = vb::SetResponder(&answers);
  for (auto _ : state) {
    ConfirmDialog(&main, path);
    main.RunCommand(QStringLiteral("导出三维数据"));
  }
  vb::SetResponder(before);
  if (answers.last != QStringLiteral("KML文件已保存到：\n") + QDir::toNativeSeparators(path))
    state.SkipWithError(qPrintable(QStringLiteral("the export said: ") + answers.last));
  FileSize(state, path);
  state.counters["layers"] = main.Map1()->Layers().Count();
  main.CloseProject();
}

void BM_GpxExport(benchmark::State& state) {
  const QString path = gOut + QStringLiteral("/bench-county.gpx");
  for (auto _ : state)
    benchmark::DoNotOptimize(MoGpx().ExportGPXFile(gCounty.layer.get(), path, QStringLiteral("FeatureID")));
  FileSize(state, path);
}
BENCHMARK(BM_GpxExport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  // The program folder is a copy of the built one's Model (or of
  // TARVOKIN_HOME's), as the main window writes into its own: the system
  // database keeps the county, the recent list the project.
  const QString built = qEnvironmentVariableIsEmpty("TARVOKIN_HOME") ? QStringLiteral(TARVOKIN_BIN_DIR)
                                                                     : qEnvironmentVariable("TARVOKIN_HOME");
  QTemporaryDir home;
  if (!home.isValid() || !CopyTree(built + QStringLiteral("/Model"), home.filePath(QStringLiteral("Model"))) ||
      !QDir().mkpath(home.filePath(QStringLiteral("TEMP")))) {
    std::fprintf(stderr, "cannot copy the program folder %s\n", qPrintable(built));
    return 1;
  }
  qputenv("TARVOKIN_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  gOut = qEnvironmentVariableIsSet("BENCH_OUT") ? qEnvironmentVariable("BENCH_OUT") : QStringLiteral("/tmp");
  if (!gCounty.Open(CountyLayer())) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(CountyLayer()));
    return 1;
  }
  gProject = qEnvironmentVariable("BENCH_PROJECT");
  if (!gProject.isEmpty()) {
    benchmark::RegisterBenchmark("BM_KmlExportProjectLayer", BM_KmlExportProjectLayer)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_KmlExportWindow", BM_KmlExportWindow)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The layer goes before the process's own objects do.
  gCounty.Close();
  return 0;
}
