// Redraw of a feature layer: the synthetic county of 100,000 patches drawn
// into a 1920 x 1080 image at full extent and at 1:10,000 in the middle, as
// bench/render_qgis.py has QGIS draw it: fill and a one-pixel outline; fill
// and the default symbol's outline (4 pixels, mitre joins); fill, one-pixel
// outline and the patch numbers labelled by a label placer. Also the thin
// views drawn into a map in another coordinate system (geographic WGS 84):
// the first frame carries the layer over, the following ones reuse it.
// Two thematic rows, as the thematic windows build them, each symbol filled
// with a black one-pixel outline: graduated, 10 equal-interval classes of
// 面积 (breaks Min + k (Max - Min) / 10) coloured from white to pure green
// by a class-breaks renderer; unique100, a value map of the 100 values of
// 小班号 (1 .. 100) in the colours render_qgis.py gives them too.
//
// Usage: bench_render [file.shp] [frames] [rows]
//   default file: $DATA/plain/county100k.shp (DATA defaults to
//   /tmp/tarvokin-peers/county); made with make-county.sh when missing.
//   rows: a comma-separated choice of thin, wide, labelled, wgs84,
//   graduated, unique100 (all).
//   With IMAGES=folder the last frame of each view is saved there; BANDS=n
//   draws in at most n bands (1: on one thread).
// Prints the median, minimum and maximum milliseconds per frame of each view.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchPeerStyle.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/DrawBands.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/LayerDrawing.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Renderers.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

QString SharedBench() {
  // bench/ of this tree -> ../shared/bench beside the tree.
  return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(
      QStringLiteral("../../shared/bench"));
}

bool MakeCounty(const QString& data) {
  std::printf("generating the county into %s ...\n", qPrintable(data));
  std::fflush(stdout);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DATA"), data);
  env.insert(QStringLiteral("CHECK"), QStringLiteral("0"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QStringLiteral("bash"), {SharedBench() + QStringLiteral("/make-county.sh")});
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The extent grown to the image's shape about its centre, as a map shows it.
mo::Rectangle Fitted(const mo::Rectangle& r) { return FittedTo(r, kWidth, kHeight); }

struct Stats {
  double first = 0, median = 0, min = 0, max = 0;
};

Stats Frames(const mo::MapLayer& layer, const mo::Rectangle& extent, const mo::CoordSys& mapCs,
             int frames, const QString& png) {
  mo::MapView v;
  v.extent = extent;
  v.device = QRectF(0, 0, kWidth, kHeight);
  QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  auto frame = [&] {
    QElapsedTimer t;
    t.start();
    img.fill(Qt::white);
    QPainter p(&img);
    mo::DrawLayer(p, v, layer, mapCs);
    p.end();
    return t.nsecsElapsed() / 1e6;
  };
  Stats s;
  s.first = frame();
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) ms.push_back(frame());
  std::sort(ms.begin(), ms.end());
  s.median = ms[ms.size() / 2];
  s.min = ms.front();
  s.max = ms.back();
  if (!png.isEmpty()) img.save(png);
  return s;
}

// Colour of value i of the unique-value row (the same formula in
// render_qgis.py).
QColor UniqueColor(int i) {
  return QColor((i * 37) % 256, (i * 91 + 64) % 256, (i * 53 + 128) % 256);
}

void Print(const char* what, const Stats& s) {
  std::printf("%-30s first %8.1f ms   median %8.1f ms   min %8.1f   max %8.1f\n", what, s.first,
              s.median, s.min, s.max);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString data = qEnvironmentVariableIsEmpty("DATA")
                           ? QStringLiteral("/tmp/tarvokin-peers/county")
                           : qEnvironmentVariable("DATA");
  const QString shp = argc > 1 ? QString::fromLocal8Bit(argv[1])
                               : data + QStringLiteral("/plain/county100k.shp");
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  if (!QFileInfo::exists(shp) && (argc > 1 || !MakeCounty(data) || !QFileInfo::exists(shp))) {
    std::fprintf(stderr, "no layer at %s\n", qPrintable(shp));
    return 1;
  }

  QElapsedTimer t;
  t.start();
  mo::DataConnection dc;
  dc.SetDatabase(QFileInfo(shp).absolutePath());
  if (!dc.Connect()) return 1;
  mo::MapLayer layer;
  layer.SetGeoDataset(dc.FindGeoDataset(QFileInfo(shp).completeBaseName()));
  if (!layer.Valid()) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(shp));
    return 1;
  }
  const int count = layer.GeoDataset()->Store()->LiveCount();
  std::printf("layer %s: %d records, opened in %.0f ms\n", qPrintable(shp), count,
              t.nsecsElapsed() / 1e6);

  const QString rows = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("all");
  auto wanted = [&](const char* row) {
    return rows == QLatin1String("all") || rows.split(QLatin1Char(',')).contains(QLatin1String(row));
  };
  const QString images = qEnvironmentVariable("IMAGES");
  if (qEnvironmentVariableIsSet("BANDS"))
    mo::draw::Limits().bands = qEnvironmentVariableIntValue("BANDS");
  auto png = [&](const char* name) {
    return images.isEmpty() ? QString() : images + QLatin1Char('/') + QLatin1String(name);
  };

  // The style of the peers: fill 181,217,156, outline 60,110,40, 1 pixel;
  // the default symbol's outline is 4 pixels with mitre joins.
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetColor(mo::FromQColor(QColor(181, 217, 156)));
  s.SetOutline(true);
  s.SetOutlineColor(mo::FromQColor(QColor(60, 110, 40)));
  const int wideSize = s.Size();
  s.SetSize(1);
  layer.SetSymbol(s);

  const mo::CoordSys cs = layer.CoordinateSystem();
  const mo::Rectangle full = Fitted(layer.Extent());
  // 1:10,000 at 96 dpi: 1920 pixels are 20 inches, 5080 m.
  const double w = 10000.0 * kWidth / 96.0 * 0.0254, h = w * kHeight / kWidth;
  const double cx = 500000, cy = 4500000;
  const mo::Rectangle close(cx - w / 2, cy + h / 2, cx + w / 2, cy - h / 2);
  if (wanted("thin")) {
    Print("full extent", Frames(layer, full, cs, frames, png("full.png")));
    Print("1:10,000", Frames(layer, close, cs, frames, png("1to10k.png")));
  }
  if (wanted("wide")) {
    mo::Symbol wide = s;
    wide.SetSize(wideSize);
    layer.SetSymbol(wide);
    Print("full extent, 4-px outline", Frames(layer, full, cs, frames, png("full-wide.png")));
    Print("1:10,000, 4-px outline", Frames(layer, close, cs, frames, png("1to10k-wide.png")));
    layer.SetSymbol(s);
  }
  if (wanted("labelled")) {
    // Labelled by a label placer on the patch numbers.
    auto placer = std::make_shared<mo::LabelPlacer>();
    placer->SetField(QStringLiteral("图斑编号"));
    layer.SetRenderer(placer);
    std::printf("label font: %s %g pt\n",
                qPrintable(QFontInfo(placer->DefaultSymbol().Font()).family()),
                placer->DefaultSymbol().Font().pointSizeF());
    Print("full extent, labelled", Frames(layer, full, cs, frames, png("full-labels.png")));
    Print("1:10,000, labelled", Frames(layer, close, cs, frames, png("1to10k-labels.png")));
    layer.SetRenderer(nullptr);
  }
  // The thematic symbols: filled, black one-pixel outline.
  auto classSymbol = [](mo::Symbol& c) {
    c.SetOutline(true);
    c.SetOutlineColor(0);
    c.SetSize(1);
  };
  if (wanted("graduated")) {
    const mo::FeatureStore& store = *layer.GeoDataset()->Store();
    const int field = store.TableDesc().IndexOf(QStringLiteral("面积"));
    double lo = 0, hi = 0;
    bool any = false;
    for (int fid : store.LiveIds()) {
      bool ok = false;
      const double v = store.Value(fid, field).toDouble(&ok);
      if (!ok) continue;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
    constexpr int kClasses = 10;
    auto cb = std::make_shared<mo::ClassBreaksRenderer>();
    cb->SetField(QStringLiteral("面积"));
    cb->SetSymbolType(mo::moFillSymbol);
    cb->SetBreakCount(kClasses - 1);
    const double range = hi - lo;
    for (int k = 0; k < kClasses - 1; ++k) cb->SetBreak(k, lo + (k + 1) * (range / kClasses));
    cb->RampColors(mo::FromQColor(QColor(255, 255, 255)), mo::FromQColor(QColor(0, 255, 0)));
    for (int k = 0; k < kClasses; ++k) classSymbol(cb->Symbol(k));
    std::printf("graduated: 面积 %.4f .. %.4f, %d classes\n", lo, hi, kClasses);
    layer.SetRenderer(cb);
    Print("full extent, graduated", Frames(layer, full, cs, frames, png("full-graduated.png")));
    Print("1:10,000, graduated", Frames(layer, close, cs, frames, png("1to10k-graduated.png")));
    layer.SetRenderer(nullptr);
  }
  if (wanted("unique100")) {
    constexpr int kValues = 100;
    auto vm = std::make_shared<mo::ValueMapRenderer>();
    vm->SetField(QStringLiteral("小班号"));
    vm->SetSymbolType(mo::moFillSymbol);
    vm->SetValueCount(kValues);
    for (int i = 0; i < kValues; ++i) {
      vm->SetValue(i, QString::number(i + 1));
      vm->Symbol(i).SetColor(mo::FromQColor(UniqueColor(i)));
      classSymbol(vm->Symbol(i));
    }
    layer.SetRenderer(vm);
    Print("full extent, unique100", Frames(layer, full, cs, frames, png("full-unique100.png")));
    Print("1:10,000, unique100", Frames(layer, close, cs, frames, png("1to10k-unique100.png")));
    layer.SetRenderer(nullptr);
  }
  if (wanted("wgs84")) {
    // The same in a geographic map: the layer is carried over once.
    mo::GeoCoordSys wgs84;
    wgs84.SetType(4326);
    auto geo = [&](const mo::Rectangle& r) {
      double xs[2] = {r.MinX(), r.MaxX()}, ys[2] = {r.MinY(), r.MaxY()};
      mo::TransformXY(cs, wgs84, xs, ys, 2);
      return Fitted(mo::Rectangle(xs[0], ys[1], xs[1], ys[0]));
    };
    Print("full extent, WGS 84 map", Frames(layer, geo(full), wgs84, frames, QString()));
    Print("1:10,000, WGS 84 map", Frames(layer, geo(close), wgs84, frames, QString()));
  }
  return 0;
}
