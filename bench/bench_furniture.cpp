// A full redraw of a 1920 x 1080 map of the synthetic 100,000-patch county
// with the on-map legend (board, title, one row) and the coordinate grid
// shown, against the same redraw without them, at full extent and at
// 1:10,000 in the middle. The two run in alternated rounds (plain, with
// furniture, plain, ...); each side's figure is the median of its rounds'
// median frames, and the ratio is with furniture / plain.
//
// Usage: bench_furniture [file.shp] [frames] [rounds] [full|close]
//   default file: $BENCH_LAYER, else /tmp/tarvokin-peers/county/plain/
//   county100k.shp (../shared/bench/make-county.sh makes it); frames a
//   round 5, rounds 5; the last argument measures one view only.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchCounty.h"
#include "bench/BenchCountyMap.h"
#include "bench/BenchPeerStyle.h"
#include "maptools/furniture/MoGrid.h"
#include "maptools/furniture/MoLegend.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/vb/App.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds of each of `frames` full redraws.
double Frames(mo::Map& map, int frames) {
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    QElapsedTimer t;
    t.start();
    map.Refresh();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return Median(ms);
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  const QString shp = argc > 1 ? QString::fromLocal8Bit(argv[1]) : CountyLayer();
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const QString only = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
  // The settings files of the legend and the grid go to a program folder of
  // the run's own.
  QTemporaryDir home;
  qputenv("TARVOKIN_HOME", home.path().toUtf8());
  vb::App::ResetPath();

  mo::MapLayer layer = CountyMapLayer(shp);
  if (!layer.Valid()) return 1;

  mo::Map map;
  if (!ShowCountyMap(map, layer)) return 1;
  const mo::Rectangle full = map.FullExtent();

  MoLegend legend;
  legend.Ini(&map, nullptr, nullptr);

  LegendSettings ls = legend.Settings();
  ls.ShowTitle = true;
  ls.TitleText = QStringLiteral("图例");
  ls.ShowDownBoard = true;
  ls.XRange = 100;
  ls.LegendRange = 100;
  ls.LegendXScale = 2;
  ls.LegendYScale = 1;
  legend.SetParameter(ls);
  legend.Draw(false);
  QTimer::singleShot(0, [&] {
    QTest::mouseMove(&map, QPoint(220, 160));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(220, 160));
  });
  QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(20, 20));
  if (!legend.LegendRectangle()) {
    std::fprintf(stderr, "the legend was not placed\n");
    return 1;
  }
  MoGrid grid;
  grid.Ini(&map);
  const auto furniture = [&](bool on) {
    if (on) {
      legend.Show();
      grid.Show();
    } else {
      legend.Hide();
      grid.Hide();
    }
  };

  // 1:10,000 at 96 dpi: 1920 pixels are 20 inches, 5080 m.
  const double w = 10000.0 * 1920 / 96.0 * 0.0254, h = w * 1080 / 1920;
  const mo::Point c = full.Center();
  const struct {
    const char* name;
    mo::Rectangle extent;
    const char* key;
  } views[] = {{"full extent", full, "full"},
               {"1:10,000", mo::Rectangle(c.X() - w / 2, c.Y() + h / 2, c.X() + w / 2, c.Y() - h / 2), "close"}};
  std::printf("layer %s, %d frames a round, %d alternated rounds\n", qPrintable(shp), frames, rounds);
  for (const auto& view : views) {
    if (!only.isEmpty() && only != QLatin1String(view.key)) continue;
    map.SetExtent(view.extent);
    std::vector<double> plain, with;
    for (int r = 0; r < rounds; ++r) {
      // Alternate which side goes first.
      for (int side = 0; side < 2; ++side) {
        const bool on = (side == 0) == (r % 2 == 1);
        furniture(on);
        (on ? with : plain).push_back(Frames(map, frames));
      }
    }
    const double p = Median(plain), f = Median(with);
    std::printf("%-12s grid spacing %6d | plain redraw %8.1f ms | with legend and grid %8.1f ms | ratio %.3f\n",
                view.name, grid.FitRange(), p, f, p > 0 ? f / p : 0);
    std::fflush(stdout);
  }
  return 0;
}
