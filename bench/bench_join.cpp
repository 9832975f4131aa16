// The attribute joins over every patch of the synthetic county
// (../shared/bench, make-county.sh) at 10,000 and 100,000 patches, on a copy
// of the layer in a folder of its own:
//   fixed     固定连接: a fixed text into 林地权属 of every patch (an empty
//             condition);
//   dynamic   动态连接: a join list of the patches' 图斑编号 with a text, into
//             林地权属: every patch, or the first 32,767 where there are more
//             (a list takes no more rows);
// each on the plain layer and on the layer as a project's patch layer (beside
// a project database made from the shipped template, as the clerk: the
// write is one unit of work of the register). Beside them, in the same run,
// rounds alternating, the peer writes the same layer with the same field
// replaced: `ogr2ogr -dialect sqlite -sql "select ..., '<text>' as 林地权属
// ..."` into a new shapefile. Goals: a join over all 10k patches in at most
// 5 s, over all 100k in at most 50 s. Prints every round, the medians and the
// ratio ours/peer.
// Usage: bench_join [folder of county10k.shp, county100k.shp] [rounds]
//        (default /tmp/tarvokin-peers/county/plain, 3)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchCounty.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBProgressBar.h"
#include "maptools/analysis/AttributeJoin.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"

namespace {

const QString kKey = QStringLiteral("图斑编号");
const QString kField = QStringLiteral("林地权属");
constexpr size_t kMaxRows = 32767;  // the rows a join list takes

// Messages are written to stderr and answered OK (a benchmark has no user).
struct Quiet : vb::Responder {
  int MsgBox(const QString& prompt, int, const QString&) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(prompt));
    return vb::vbOK;
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    std::fprintf(stderr, "input: %s\n", qPrintable(prompt));
    *cancelled = true;
    return {};
  }
};

using bench::Load;
using bench::Median;

bool CopySet(const QString& shp, const QString& folder) {
  const QFileInfo fi(shp);
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
    const QString from = fi.absolutePath() + u'/' + fi.completeBaseName() + QLatin1String(ext);
    if (QFile::exists(from) && !QFile::copy(from, folder + u'/' + fi.completeBaseName() + QLatin1String(ext)))
      return false;
  }
  return true;
}

std::unique_ptr<mo::MapLayer> OpenLayer(mo::DataConnection& connection, const QString& shp) {
  const QFileInfo fi(shp);
  connection.SetDatabase(fi.absolutePath());
  if (!connection.Connect()) return nullptr;
  const auto ds = connection.FindGeoDataset(fi.completeBaseName());
  if (!ds) return nullptr;
  auto layer = std::make_unique<mo::MapLayer>();
  layer->SetGeoDataset(ds);
  layer->SetName(fi.completeBaseName());
  return layer;
}

// A whole peer process in milliseconds; -1 when it failed.
double RunPeer(const QStringList& args) {
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.start(QStringLiteral("ogr2ogr"), args);
  p.waitForFinished(-1);
  const double ms = t.nsecsElapsed() / 1e6;
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    std::fprintf(stderr, "ogr2ogr: %s\n", p.readAllStandardError().constData());
    return -1;
  }
  return ms;
}

// How many records of the layer hold `text` in 林地权属.
int Holding(const mo::MapLayer& layer, const QString& text) {
  const std::shared_ptr<mo::Recordset> rs = layer.Records();
  const std::shared_ptr<mo::FeatureStore> store = rs->Store();
  const int field = store->TableDesc().IndexOf(kField);
  int n = 0;
  for (int fid : store->LiveIds()) n += store->Value(fid, field).toString().trimmed() == text;
  return n;
}

void Bench(const QString& shp, int rounds) {
  const QString name = QFileInfo(shp).completeBaseName();
  QTemporaryDir plainDir, projectDir, peerDir;
  // The project: the template database beside its patch layer.
  const QString database = projectDir.filePath(QStringLiteral("林权.fpd"));
  if (!CopySet(shp, plainDir.path()) || !CopySet(shp, projectDir.path()) ||
      !QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), database) ||
      !myDbProject().OpenDataBaseAccess(database, mySettings().DatabasePassword(), true)) {
    std::printf("%s: cannot prepare the copies\n", qPrintable(shp));
    return;
  }
  mo::DataConnection plainConnection, projectConnection;
  const std::unique_ptr<mo::MapLayer> plain = OpenLayer(plainConnection, plainDir.filePath(name + ".shp"));
  const std::unique_ptr<mo::MapLayer> project = OpenLayer(projectConnection, projectDir.filePath(name + ".shp"));
  if (!plain || !project) {
    std::printf("%s: cannot open the copies\n", qPrintable(shp));
    return;
  }
  const std::shared_ptr<mo::FeatureStore> store = plain->Records()->Store();
  const int patches = store->LiveCount();
  std::vector<AttributeJoin::Row> rows;
  {
    const int key = store->TableDesc().IndexOf(kKey);
    for (int fid : store->LiveIds())
      if (rows.size() < kMaxRows) rows.emplace_back(store->Value(fid, key).toString(), QString());
  }
  std::printf("%s: %d patches (load %s)\n", qPrintable(name), patches, qPrintable(Load()));

  struct Run {
    const char* what;
    const mo::MapLayer* layer;
    bool dynamic;
    std::vector<double> ms;
  };
  std::vector<Run> runs = {{"fixed   plain  ", plain.get(), false, {}},
                           {"dynamic plain  ", plain.get(), true, {}},
                           {"fixed   project", project.get(), false, {}},
                           {"dynamic project", project.get(), true, {}}};
  std::vector<double> peer;
  const QString peerShp = peerDir.filePath(QStringLiteral("out.shp"));
  for (int r = 0; r < rounds; ++r) {
    std::printf("  round %d:", r + 1);
    for (Run& run : runs) {
      // A text of its own each round, so that every record changes.
      const QString text = QStringLiteral("值%1%2").arg(r).arg(run.dynamic ? u'D' : u'F');
      for (auto& row : rows) row.second = text;
      VBProgressBar progress;
      QElapsedTimer t;
      t.start();
      const AttributeJoin::Outcome outcome =
          run.dynamic ? AttributeJoin::Dynamic(*run.layer, kKey, kField, QString(), rows, progress)
                      : AttributeJoin::Fixed(*run.layer, kField, QString(), AttributeJoin::ValueKind::FixedText,
                                             text, QString(), progress);
      run.ms.push_back(t.nsecsElapsed() / 1e6);
      const int holding = Holding(*run.layer, text);
      const int meant = run.dynamic ? int(rows.size()) : patches;
      std::printf("  %s %7.0f ms (%d)%s", run.what, run.ms.back(), holding,
                  outcome == AttributeJoin::Outcome::Done && holding == meant ? "" : " FAILED");
      // The peer after each of ours, so that the rounds alternate.
      for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
        QFile::remove(peerDir.filePath(QStringLiteral("out") + QLatin1String(ext)));
      peer.push_back(RunPeer({QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-lco"),
                              QStringLiteral("ENCODING=CP936"), peerShp, shp, QStringLiteral("-dialect"),
                              QStringLiteral("sqlite"), QStringLiteral("-sql"),
                              QStringLiteral("select 图斑编号, 小班号, 面积, '%1' as 林地权属, geometry from %2")
                                  .arg(text, name)}));
    }
    std::printf("  | ogr2ogr %6.0f ms (load %s)\n", peer.back(), qPrintable(Load()));
  }
  const double goal = patches <= 10000 ? 5000 : 50000;
  for (const Run& run : runs)
    std::printf("  %s: ours %.0f ms, ogr2ogr %.0f ms, ratio ours/peer %.2f; goal <= %.0f ms: %s\n", run.what,
                Median(run.ms), Median(peer), Median(run.ms) / Median(peer), goal,
                Median(run.ms) <= goal ? "met" : "NOT MET");
  myDbProject().CloseDataBase();
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  Quiet quiet;
  vb::SetResponder(&quiet);
  myUserRole() = QStringLiteral("经办人");
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral("/tmp/tarvokin-peers/county/plain");
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  for (const char* size : {"county10k", "county100k"})
    Bench(QDir(folder).filePath(QString::fromLatin1(size) + ".shp"), rounds);
  return 0;
}
