// The unique-value thematic map ("分类专题图") of 图斑编号, a value for
// every patch, on the synthetic counties of 10,000 and 100,000 patches in a
// 1920 x 1080 map: the time to build the value map (the field picked in the
// window: every value gathered, the swatch list and the renderer made) set
// against the bound of one second, and the time of one redraw with the value
// map and its legend on, beside the same without the legend and the plain
// redraw of the layer in one symbol like the value map's (a fill with the
// default outline in black), so that themed / plain is what 100,000 classes
// and the legend cost. The three redraws run in rounds of turning order;
// each figure is the median of its rounds, and the ratios are build / 1 s
// and themed / plain; the legend's own share is themed minus without it.
//
// Usage: bench_thematic [rounds] [file.shp ...]
//   default files: county10k.shp and county100k.shp beside $BENCH_LAYER,
//   else in /tmp/tarvokin-peers/county/plain (../shared/bench/make-county.sh
//   makes them); rounds 3.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchCounty.h"
#include "bench/BenchCountyMap.h"
#include "bench/BenchPeerStyle.h"
#include "maptools/thematic/MoSpecialSymbol.h"
#include "maptools/thematic/frmSpecialSymbol.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

template <class F>
double Ms(F&& f) {
  QElapsedTimer t;
  t.start();
  f();
  return t.nsecsElapsed() / 1e6;
}

// The entry `text` of a list chosen as a click chooses it.
bool Pick(QComboBox* list, const QString& text) {
  const int i = list->findText(text);
  if (i < 0) return false;
  list->setCurrentIndex(i);
  Q_EMIT list->activated(i);
  return true;
}

int Run(const QString& shp, int rounds) {
  mo::MapLayer layer = CountyMapLayer(shp);
  if (!layer.Valid()) return 1;
  // The plain redraw in a symbol like the value map's own: a fill with the
  // default outline, black.
  mo::Symbol own;
  own.SetSymbolType(mo::moFillSymbol);
  own.SetOutline(true);
  own.SetOutlineColor(0);
  layer.SetSymbol(own);
  mo::Map map;
  if (!ShowCountyMap(map, layer)) return 1;
  map.SetExtent(FittedTo(map.FullExtent(), 1920, 1080));
  map.Refresh();

  MoSpecialSymbol opener;
  opener.Show(&map, nullptr);
  frmSpecialSymbol& form = frmSpecialSymbol::Instance();
  const QString field = QStringLiteral("图斑编号");
  std::vector<double> build, themed, bare, plain;
  for (int r = 0; r < rounds; ++r) {
    // Each round builds afresh: the layer chosen again, then the field.
    if (!Pick(form.comLayName, QStringLiteral("图斑"))) return 1;
    build.push_back(Ms([&] { Pick(form.comFieldName, field); }));
    if (form.myValueCount != layer.Records()->Count()) {
      std::fprintf(stderr, "%d values for %d patches\n", form.myValueCount, layer.Records()->Count());
      return 1;
    }
    // Themed with the legend, themed without it, plain; the order turns
    // round by round.
    for (int step = 0; step < 3; ++step) {
      const int side = (step + r) % 3;
      if (side == 2) {
        form.Command3->click();  // 清空
      } else {
        if (form.Check2->isChecked() != (side == 0)) form.Check2->click();  // 显示图例
        form.Command1->click();  // 应用
      }
      (side == 0 ? themed : side == 1 ? bare : plain).push_back(Ms([&] { map.Refresh(); }));
    }
  }
  form.Command3->click();
  opener.Hide();
  const double b = Median(build), t = Median(themed), n = Median(bare), p = Median(plain);
  std::printf("%s, %d values\n  build %.1f ms (%.2f of 1 s)\n  redraw themed %.1f ms, without the legend %.1f ms, "
              "plain %.1f ms: the legend %.1f ms, themed / plain %.2f\n",
              qPrintable(QFileInfo(shp).fileName()), layer.Records()->Count(), b, b / 1000, t, n, p, t - n,
              p > 0 ? t / p : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  QStringList files;
  for (int i = 2; i < argc; ++i) files << QString::fromLocal8Bit(argv[i]);
  if (files.isEmpty()) {
    const QString folder = QFileInfo(CountyLayer()).absolutePath();
    files << folder + QStringLiteral("/county10k.shp") << folder + QStringLiteral("/county100k.shp");
  }
  std::printf("%d rounds, each: the value map built, then the three redraws\n", rounds);
  for (const QString& f : files)
    if (int rc = Run(f, rounds)) return rc;
  return 0;
}
