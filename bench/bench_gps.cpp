// GPS and GPX at the sizes of a day's work: a track of 86,400 points (a day
// at 1 Hz) loaded into the GPX reader window and drawn on its map, its
// segment ticked and unticked in the tree (bound: 2 s each), and
// 10,000 NMEA sentences taken by the receiver, in memory and through a socat
// pseudo-terminal pair at full speed. The peer is gpsbabel reading the same
// GPX and NMEA files and writing nothing (-o unicsv -F /dev/null), its
// fastest fair setting; it runs in the same process, alternated with ours.
//
// Run: build/bench/bench_gps (QT_QPA_PLATFORM=offscreen).

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include "coords/CoordinateGlobals.h"
#include "gps/VBGPS.h"
#include "gps/frmGPXReader.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"

namespace {

QTemporaryDir* gDir = nullptr;
QString gGpx, gNmea;
constexpr int kPoints = 86400;
constexpr int kSentences = 10000;

QByteArray Sentence(int i) {
  const QByteArray body = "GPRMC," + QByteArray::number(100000 + i % 50000) + ",A,4100." +
                          QByteArray::number(100000 + i).right(5) + ",N,11400.12345,E,1.0,0.0,161226,,";
  quint8 sum = 0;
  for (char c : body) sum ^= quint8(c);
  return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A track of one segment of `points` points.
void WriteTrack(const QString& path, int points) {
  QFile gpx(path);
  gpx.open(QIODevice::WriteOnly);
  gpx.write("<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"bench\"><trk><name>day</name><trkseg>\n");
  for (int i = 0; i < points; ++i)
    gpx.write("<trkpt lat=\"" + QByteArray::number(41.0 + i * 1e-6, 'f', 7) + "\" lon=\"" +
              QByteArray::number(114.0 + (i % 600) * 1e-5, 'f', 7) + "\"><name>" + QByteArray::number(i) +
              "</name></trkpt>\n");
  gpx.write("</trkseg></trk></gpx>\n");
}

void WriteFiles() {
  WriteTrack(gGpx, kPoints);
  QFile nmea(gNmea);
  nmea.open(QIODevice::WriteOnly);
  for (int i = 0; i < kSentences; ++i) nmea.write(Sentence(i));
}

void Gpsbabel(benchmark::State& state, const char* format, const QString& file) {
  if (QStandardPaths::findExecutable("gpsbabel").isEmpty()) {
    state.SkipWithError("gpsbabel is not installed");
    return;
  }
  for (auto _ : state) {
    QProcess p;
    p.start("gpsbabel", {"-i", format, "-f", file, "-o", "unicsv", "-F", "/dev/null"});
    p.waitForFinished(-1);
  }
}

// Ours: the reader window loads the file into its trees and onto the map.
// The first load of the process is also given apart ("first_ms"): it
// makes the PROJ transformation and faults in fresh memory.
void BM_GpxTrackLoad(benchmark::State& state) {
  mo::Map map;
  map.resize(800, 600);
  double first = -1;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    frmGPXReader& w = frmGPXReader::Instance();
    w.ShowOn(&map, nullptr);
    w.LoadGpxFile(gGpx);
    state.PauseTiming();
    if (first < 0) first = double(t.nsecsElapsed()) / 1e6;
    delete &w;
    map.TrackingLayer().ClearEvents();
    state.ResumeTiming();
  }
  state.counters["points"] = kPoints;
  state.counters["first_ms"] = first;
}

void BM_GpxTrackLoad_Gpsbabel(benchmark::State& state) { Gpsbabel(state, "gpx", gGpx); }

// One frame of the map with the loaded day: its 86,400 point events and the
// track's line.
void BM_GpxTrackFrame(benchmark::State& state) {
  mo::Map map;
  map.resize(800, 600);
  frmGPXReader& w = frmGPXReader::Instance();
  w.ShowOn(&map, nullptr);
  w.LoadGpxFile(gGpx);
  w.Command8_Click();
  QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    map.render(&p);
  }
  state.counters["events"] = map.TrackingLayer().EventCount();
  delete &w;
}

// The segment of a loaded track ticked in its tree as a click on its box
// does it (the model's check state set, the window's check handling run),
// then unticked; each timed apart, against the bound of 2 s. The argument
// is the number of points (smaller tracks show how the time grows).
void BM_GpxTrackTick(benchmark::State& state) {
  const int points = int(state.range(0));
  const QString path = points == kPoints ? gGpx : gDir->filePath(QStringLiteral("track%1.gpx").arg(points));
  if (points != kPoints && !QFile::exists(path)) WriteTrack(path, points);
  mo::Map map;
  map.resize(800, 600);
  frmGPXReader& w = frmGPXReader::Instance();
  w.ShowOn(&map, nullptr);
  w.LoadGpxFile(path);
  ctl::TreeView* tree = w.TreeView3;
  tree->View()->expandAll();
  QAbstractItemModel* model = tree->View()->model();
  const QModelIndex track = model->index(0, 0);
  const QModelIndex box = model->index(0, 0, track);
  double tick = 0, untick = 0;
  int rounds = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    model->setData(box, Qt::Checked, Qt::CheckStateRole);
    const double on = double(t.nsecsElapsed()) / 1e6;
    if (w.ListView1->ListItems().Count() != points) state.SkipWithError("the tick did not list every point");
    t.restart();
    model->setData(box, Qt::Unchecked, Qt::CheckStateRole);
    const double off = double(t.nsecsElapsed()) / 1e6;
    if (w.ListView1->ListItems().Count() != 0) state.SkipWithError("the untick left points in the list");
    tick += on;
    untick += off;
    ++rounds;
  }
  state.counters["points"] = points;
  state.counters["tick_ms"] = tick / rounds;
  state.counters["untick_ms"] = untick / rounds;
  state.counters["bound_ms"] = 2000;
  state.counters["tick_ratio"] = tick / rounds / 2000;
  state.counters["untick_ratio"] = untick / rounds / 2000;
  delete &w;
  map.TrackingLayer().ClearEvents();
}

// Ours in memory: the block cut into lines, checked and parsed.
void BM_NmeaParse(benchmark::State& state) {
  QFile f(gNmea);
  f.open(QIODevice::ReadOnly);
  const QByteArray block = f.readAll();
  for (auto _ : state) {
    VBGPS gps;
    int n = 0;
    QObject::connect(&gps, &VBGPS::ReturnInfo, [&] { ++n; });
    gps.Receive(block);
    benchmark::DoNotOptimize(n);
  }
  state.counters["sentences_per_s"] =
      benchmark::Counter(double(kSentences) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_NmeaParse_Gpsbabel(benchmark::State& state) { Gpsbabel(state, "nmea", gNmea); }

// Ours through a serial pair: 10,000 sentences written at full speed and
// received as the port delivers them.
void BM_NmeaSerialPair(benchmark::State& state) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) {
    state.SkipWithError("socat is not installed");
    return;
  }
  QTemporaryDir dir;
  QProcess socat;
  socat.start("socat", {"pty,raw,echo=0,link=" + dir.filePath("feed"), "pty,raw,echo=0,link=" + dir.filePath("port")});
  QDeadlineTimer ready(5000);
  while (!QFile::exists(dir.filePath("port")) && !ready.hasExpired()) QThread::msleep(10);
  QFile feed(dir.filePath("feed"));
  feed.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  QFile f(gNmea);
  f.open(QIODevice::ReadOnly);
  const QByteArray block = f.readAll();
  VBGPS gps;
  gps.OpenGPS(dir.filePath("port"), 115200);
  int n = 0;
  QObject::connect(&gps, &VBGPS::ReturnInfo, [&] { ++n; });
  for (auto _ : state) {
    n = 0;
    for (qsizetype at = 0; at < block.size(); at += 4096) {
      feed.write(block.mid(at, 4096));
      QCoreApplication::processEvents();
    }
    while (n < kSentences) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  state.counters["sentences_per_s"] =
      benchmark::Counter(double(kSentences) * state.iterations(), benchmark::Counter::kIsRate);
  gps.CloseGPS();
  socat.terminate();
  socat.waitForFinished();
}

// Alternated: ours, the peer, ours, the peer.
BENCHMARK(BM_GpxTrackLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GpxTrackLoad_Gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GpxTrackFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GpxTrackTick)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1000)->Arg(8000)->Arg(kPoints);
BENCHMARK(BM_NmeaParse)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NmeaParse_Gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NmeaSerialPair)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  gDir = &dir;
  gGpx = dir.filePath("day.gpx");
  gNmea = dir.filePath("day.nmea");
  mo::ProjCoordSys gk;
  gk.SetType(4526);  // the 3-degree zone of 114°E
  mySysCoordinateSystem() = gk;
  WriteFiles();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
