// The earth view on a county: the first frame of the globe after the client
// is made, the county's patches written as KML by the program's own export
// (MoKml::Export2 of the project's 林区 layer, not timed) and shown on the
// globe, and the CPU the view takes while idle (the program and its
// web-engine processes, from /proc). No other program shows this globe, so
// each figure is printed beside its bound.
//
//   bench_earth <project folder made by tools/mkcounty> [rounds]
// Needs a real X display (bench/bench-earth.sh runs it under Xvfb).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

#include "kml/MoKml.h"
#include "platform/earth/EarthClient.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/MapLayer.h"

namespace {

// CPU seconds (user + system) of a process and all its descendants.
double TreeCpu(int root) {
  QHash<int, int> parent;
  QHash<int, double> cpu;
  const double tick = double(sysconf(_SC_CLK_TCK));
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const int p = pid.toInt(&ok);
    if (!ok) continue;
    QFile f(QStringLiteral("/proc/%1/stat").arg(p));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = f.readAll();
    const int close = line.lastIndexOf(')');
    const QList<QByteArray> v = line.mid(close + 2).split(' ');
    if (v.size() < 15) continue;
    parent[p] = v[1].toInt();
    cpu[p] = (v[11].toDouble() + v[12].toDouble()) / tick;
  }
  double total = 0;
  for (auto it = cpu.cbegin(); it != cpu.cend(); ++it) {
    for (int p = it.key(); p > 1; p = parent.value(p, 0)) {
      if (p == root) {
        total += it.value();
        break;
      }
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_earth <county project folder> [rounds]\n");
    return 2;
  }
  const QString project = QString::fromLocal8Bit(argv[1]);
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  const QString kmlPath = QDir::tempPath() + QStringLiteral("/bench-earth-county.kml");
  {
    mo::DataConnection dc;
    dc.SetDatabase(project);
    if (!dc.Connect()) {
      std::fprintf(stderr, "cannot open %s\n", argv[1]);
      return 1;
    }
    mo::MapLayer layer;
    layer.SetGeoDataset(dc.FindGeoDataset(QStringLiteral("林区")));
    MoKml kml;
    kml.Export2(mo::Layer(layer), QStringLiteral("Tarvokin"), kmlPath, false);
  }
  QFile kmlFile(kmlPath);
  const int placemarks = [&] {
    if (!kmlFile.open(QIODevice::ReadOnly)) return 0;
    return int(kmlFile.readAll().count("<Placemark>"));
  }();
  std::printf("county KML: %d placemarks, %.1f MB\n", placemarks, QFileInfo(kmlPath).size() / 1e6);

  for (int round = 1; round <= rounds; ++round) {
    QWidget window;
    window.resize(1280, 900);
    QElapsedTimer t;
    t.start();
    auto client = std::make_unique<earth::EarthClient>();
    client->GetRenderHwnd()->setParent(&window);
    client->GetRenderHwnd()->setGeometry(0, 0, 1280, 900);
    window.show();
    if (!client->WaitReady(30000) || !client->HasWebGL()) {
      std::fprintf(stderr, "the globe did not start (WebGL?)\n");
      return 1;
    }
    while (client->FramesDrawn() == 0 && t.elapsed() < 30000) QTest::qWait(5);
    const double first = t.elapsed() / 1000.0;

    t.restart();
    client->OpenKmlFile(kmlPath, 1);
    const double read = t.elapsed() / 1000.0;
    client->WaitShown(120000);
    // Shown: the first frame with the county is drawn.
    const double shown = t.elapsed() / 1000.0;
    const QImage shot = client->Picture();
    if (round == 1) shot.save(QDir::tempPath() + QStringLiteral("/bench-earth-county.png"));
    const int frames0 = client->FramesDrawn();

    QTest::qWait(3000);
    const double cpu0 = TreeCpu(getpid());
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(5000);
    const double cpu = (TreeCpu(getpid()) - cpu0) / (idle.elapsed() / 1000.0) * 100;
    const int idleFrames = client->FramesDrawn() - frames0;
    std::printf("round %d: first frame %.2f s (bound 2 s)   county shown %.2f s (bound 5 s)   "
                "idle CPU %.1f %% of a core (bound 5 %%)%s\n"
                "         (read by the program %.2f s; %d frames while idle)\n",
                round, first, shown, cpu, shot.isNull() ? "   [no picture]" : "", read, idleFrames);
    std::fflush(stdout);
  }
  return 0;
}
