// The register's maintenance runs on a synthetic county of 100,000 patches
// (made by tools/mkcounty; run through bench/bench-registry-runs.sh), on the
// project opened in the main window as the clerk opens it: 关联字段 (field
// links), 属性同步 (the registry attributes into the polygon and the line
// layer), 设置小班面积 and 设置小班四至, each run as its button runs it. Beside
// the attribute sync, ogr2ogr does the same work on the same data: the
// polygon layer written anew with the same fields taken from the same rows
// (the view materialised into a table first, since GDAL's SQLite has not
// our functions), joined in the SQLite dialect. Rounds alternate ours and
// the peer; the best of each is printed with the ratio.
//
// Usage: bench_registry_runs <project folder> [rounds]   (the folder is changed)

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>

#include "BenchCounty.h"
#include "app/Startup.h"
#include "app/frmMain.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "registry/PatchValueWindows.h"
#include "registry/frmFieldLink.h"
#include "registry/frmFieldTB.h"
#include "standards/MoLayerStandard.h"

namespace {

// Messages are written to stderr and answered OK (a benchmark has no user).
struct Quiet : vb::Responder {
  int MsgBox(const QString& prompt, int, const QString&) override {
    fprintf(stderr, "message: %s\n", qPrintable(prompt));
    return vb::vbOK;
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    fprintf(stderr, "input: %s\n", qPrintable(prompt));
    *cancelled = true;
    return {};
  }
};

void SqlLen(sqlite3_context* c, int, sqlite3_value** v) {
  const unsigned char* s = sqlite3_value_text(v[0]);
  sqlite3_result_int(c, s ? int(QString::fromUtf8(reinterpret_cast<const char*>(s)).size()) : 0);
}
void SqlLeft(sqlite3_context* c, int, sqlite3_value** v) {
  const unsigned char* s = sqlite3_value_text(v[0]);
  const QByteArray left =
      QString::fromUtf8(s ? reinterpret_cast<const char*>(s) : "").left(sqlite3_value_int(v[1])).toUtf8();
  sqlite3_result_text(c, left.constData(), int(left.size()), SQLITE_TRANSIENT);
}

// 视图_林相图层 as the table 林相 of a database of its own, for the peer.
bool Materialise(const QString& project, const QString& target) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(project.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
  sqlite3_create_function(db, "len", 1, SQLITE_UTF8, nullptr, SqlLen, nullptr, nullptr);
  sqlite3_create_function(db, "left", 2, SQLITE_UTF8, nullptr, SqlLeft, nullptr, nullptr);
  const QByteArray sql = QStringLiteral("attach database '%1' as peer; create table peer.林相 as select * from "
                                        "视图_林相图层; create index peer.林相_id on 林相 (图斑编号); detach database peer;")
                             .arg(target)
                             .toUtf8();
  char* error = nullptr;
  const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!ok) fprintf(stderr, "materialise: %s\n", error);
  sqlite3_free(error);
  sqlite3_close(db);
  return ok;
}

QString Quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The peer's statement: every field of the layer, those of the standard
// from the table where the patch has a row there.
QString PeerSql(const mo::TableDesc& table, const QString& layerName) {
  const QStringList names = myMoLayerStandard().GetIndeedFields(QStringLiteral("林相图层"), QStringLiteral("面"));
  const QStringList aliases = myMoLayerStandard().GetAliasFields(QStringLiteral("林相图层"), QStringLiteral("面"));
  QStringList columns{QStringLiteral("l.GEOMETRY")};
  for (int i = 0; i < table.FieldCount(); ++i) {
    const QString field = table.FieldName(i);
    const qsizetype at = names.indexOf(field);
    if (at < 0 || field.contains(QStringLiteral("变更登记")))
      columns << QStringLiteral("l.") + Quoted(field);
    else
      columns << QStringLiteral("CASE WHEN v.图斑编号 IS NULL THEN l.%1 ELSE v.%2 END AS %1")
                     .arg(Quoted(field), Quoted(aliases[at]));
  }
  return QStringLiteral("SELECT %1 FROM %2 l LEFT JOIN 'view.sqlite'.林相 v ON v.图斑编号 = l.图斑编号")
      .arg(columns.join(QStringLiteral(", ")), Quoted(layerName));
}

double Seconds(const std::function<void()>& run) {
  QElapsedTimer t;
  t.start();
  run();
  return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: bench_registry_runs <project folder> [rounds]\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  const QStringList dbs = folder.entryList({QStringLiteral("*.fpd")}, QDir::Files);
  if (dbs.isEmpty()) return 2;
  const QString project = folder.absoluteFilePath(dbs.front());
  Quiet quiet;
  vb::SetResponder(&quiet);
  if (!Startup::CreateTempFolder() || !Startup::OpenSystemDatabase() || !Startup::LinkLayerStandards()) return 1;
  myMoNormal().LoadSysProjection();
  myUnitName() = QStringLiteral("示例旗");
  myUnitCode() = QStringLiteral("990101");
  myUserName() = QStringLiteral("测试");
  myUserRole() = QStringLiteral("经办人");
  frmMain main;
  ctl::TreeView trees[6];
  ctl::TreeView** members[] = {&main.TreeView1, &main.TreeView2, &main.TreeView3,
                               &main.TreeView4, &main.TreeView5, &main.TreeView6};
  for (int i = 0; i < 6; ++i) *members[i] = &trees[i];
  main.OpenProjectFile(project, false, true);
  if (main.ProjectPath() != project || !main.ProjectMapLayerPolygon) {
    fprintf(stderr, "the project does not open\n");
    return 1;
  }
  const auto polygons = [&main] { return main.ProjectMapLayerPolygon ? &*main.ProjectMapLayerPolygon : nullptr; };
  const auto lines = [&main] { return main.ProjectMapLayerLine ? &*main.ProjectMapLayerLine : nullptr; };
  const int features = polygons()->Records()->Count();

  QTemporaryDir peerDir;
  const QString view = peerDir.filePath(QStringLiteral("view.sqlite"));
  if (!Materialise(project, view)) return 1;
  const QString sql = PeerSql(polygons()->Records()->TableDesc(), QStringLiteral("林区"));

  frmFieldLink links;
  frmFieldTB sync(polygons, lines);
  frmFeatureArea areas(polygons);
  areas.Check2->setChecked(false);
  frmFeatureSZ boundaries(polygons, lines);
  boundaries.Check2->setChecked(false);

  std::map<QString, double> best;
  auto keep = [&](const QString& name, double s) {
    auto it = best.find(name);
    if (it == best.end() || s < it->second) best[name] = s;
    fprintf(stderr, "%-28s %8.2f s\n", qPrintable(name), s);
  };
  for (int round = 1; round <= rounds; ++round) {
    fprintf(stderr, "== round %d\n", round);
    keep(QStringLiteral("field links"), Seconds([&] { links.Command2_Click(); }));
    keep(QStringLiteral("attribute sync (ours)"), Seconds([&] { sync.SyncLayerAttributes(); }));
    const QString out = peerDir.filePath(QStringLiteral("out%1").arg(round));
    keep(QStringLiteral("attribute sync (ogr2ogr)"), Seconds([&] {
           QProcess p;
           p.setWorkingDirectory(peerDir.path());
           p.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"),
                                               QStringLiteral("-lco"), QStringLiteral("ENCODING=UTF-8"), out,
                                               folder.absoluteFilePath(QStringLiteral("林区.shp")),
                                               QStringLiteral("-dialect"), QStringLiteral("SQLite"),
                                               QStringLiteral("-sql"), sql, QStringLiteral("-nln"),
                                               QStringLiteral("林区")});
           p.waitForFinished(-1);
           if (p.exitCode() != 0) fprintf(stderr, "ogr2ogr: %s\n", p.readAllStandardError().constData());
         }));
    QDir(out).removeRecursively();
    keep(QStringLiteral("areas"), Seconds([&] { areas.SetAreas(); }));
    keep(QStringLiteral("four boundaries"), Seconds([&] { boundaries.SetBoundaries(); }));
  }
  printf("%d polygon features, best of %d rounds (seconds)\n", features, rounds);
  for (const auto& [name, s] : best) printf("  %-28s %8.2f\n", qPrintable(name), s);
  printf("  attribute sync ratio ours / ogr2ogr: %.2f\n",
         best[QStringLiteral("attribute sync (ours)")] / best[QStringLiteral("attribute sync (ogr2ogr)")]);
  main.CloseProject();
  return 0;
}
