// 导出工程 and 导入工程 on a synthetic county made by tools/mkcounty: the
// township with the most patches exported as a new project, then deleted
// from a copy of the county as the program's 删除 deletes it (its rows and
// the features of its patches in both layers, not timed) and imported back
// (bench-project-transfer.sh). Each import must bring back every feature of
// the export and pass over nothing; the feature counts are printed.
// The peer does the same copy the plainest way the engines allow, in the
// same run, alternating rounds: the nine tables by one insert-select each
// inside SQLite (ATTACH of the new database, one transaction) and the
// features by OGR with an attribute filter into new shapefiles (export);
// and, into a copy with the township deleted the same way, the same
// insert-selects back plus OGR appending the features (import).
// Ratios are our time / the peer's.
//
// Usage: bench_project_transfer <county project folder> [rounds]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <sqlite3.h>

#include "data/ProjectUnit.h"
#include "data/Roles.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "registry/Deletion.h"
#include "registry/ProjectTransfer.h"

namespace {

struct Yes final : vb::Responder {
  int MsgBox(const QString&, int, const QString&) override { return vb::vbYes; }
  QString InputBox(const QString&, const QString&, const QString&, bool*) override { return {}; }
};

bool CopyFolder(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  QDir().mkpath(to);
  for (const QString& f : QDir(from).entryList(QDir::Files))
    if (!QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f)) return false;
  return true;
}

// Deletes the township from the project open in myDbProject() (in
// `folder`), as the program's 删除 does: the clerk's DeleteRegion on the
// project layers, which share their stores with every other user of the
// files. False when it did not delete.
bool DeleteTownship(const QString& folder, const QString& township) {
  mo::DataConnection files;
  files.SetDatabase(folder);
  if (!files.Connect()) return false;
  mo::MapLayer layers[2];
  const char* names[2] = {"林区", "林带"};
  for (int i = 0; i < 2; ++i) {
    const auto ds = files.FindGeoDataset(QString::fromUtf8(names[i]));
    if (!ds) return false;
    layers[i].SetGeoDataset(ds);
  }
  myUserRole() = Roles::Clerk();
  return mFunction::DeleteRegion(township, false, &layers[0], &layers[1]);
}

// The live features of both layers of a project folder.
int FeatureCount(const QString& folder) {
  int n = 0;
  for (const char* name : {"林区", "林带"})
    if (auto store = mo::FeatureStore::OfShapefile(folder + QLatin1Char('/') + QString::fromUtf8(name) +
                                                   QStringLiteral(".shp")))
      n += store->LiveCount();
  return n;
}

// The peer: SQLite's own insert-select for the rows, OGR for the features.
bool PeerCopyRows(const QString& fromDb, const QString& toDb, const ProjectTransfer::Scope* scope) {
  sqlite3* db = nullptr;
  if (sqlite3_open(fromDb.toUtf8().constData(), &db) != SQLITE_OK) return false;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "ATTACH ?1 AS t", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, toDb.toUtf8().constData(), -1, SQLITE_TRANSIENT);
  bool ok = sqlite3_step(st) == SQLITE_DONE;
  sqlite3_finalize(st);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const QString& table : ProjectTransfer::Tables()) {
    if (!ok) break;
    QString filter = scope ? scope->Filter(table) : QStringLiteral("1=1");
    filter.replace(QLatin1Char('?'), QLatin1Char('\'') + (scope ? scope->Param() : QString()) + QLatin1Char('\''));
    filter.replace(QStringLiteral("林户 where"), QStringLiteral("main.林户 where"));
    const QString sql = QStringLiteral("insert into t.[") + table + QStringLiteral("] select * from main.[") + table +
                        QStringLiteral("] where ") + filter;
    ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (!ok) std::fprintf(stderr, "peer: %s\n", sqlite3_errmsg(db));
  sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ok;
}

bool PeerCopyFeatures(const QString& from, const QString& to, const QStringList& ids, bool append) {
  GDALDatasetH src = GDALOpenEx(from.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!src) return false;
  GDALDatasetH dst = nullptr;
  OGRLayerH in = GDALDatasetGetLayer(src, 0);
  OGRLayerH out = nullptr;
  if (append) {
    dst = GDALOpenEx(to.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr);
    out = dst ? GDALDatasetGetLayer(dst, 0) : nullptr;
  } else {
    GDALDriverH drv = GDALGetDriverByName("ESRI Shapefile");
    dst = GDALCreate(drv, to.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP936");
    out = dst ? GDALDatasetCreateLayer(dst, "l", OGR_L_GetSpatialRef(in), OGR_L_GetGeomType(in), options) : nullptr;
    CSLDestroy(options);
    OGRFeatureDefnH def = OGR_L_GetLayerDefn(in);
    for (int i = 0; out && i < OGR_FD_GetFieldCount(def); ++i) OGR_L_CreateField(out, OGR_FD_GetFieldDefn(def, i), 1);
  }
  if (!out) {
    GDALClose(src);
    if (dst) GDALClose(dst);
    return false;
  }
  // The peer's best filter: every feature read once, its id looked up in a
  // set (an IN list of 12,000 ids is beyond OGR's SQL parser).
  const QSet<QString> wanted(ids.begin(), ids.end());
  const int idField = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(in), "图斑编号");
  const bool transaction = OGR_L_StartTransaction(out) == OGRERR_NONE;
  bool ok = true;
  OGRFeatureH f;
  OGR_L_ResetReading(in);
  while ((f = OGR_L_GetNextFeature(in))) {
    if (!wanted.isEmpty() && !wanted.contains(QString::fromUtf8(OGR_F_GetFieldAsString(f, idField)))) {
      OGR_F_Destroy(f);
      continue;
    }
    OGRFeatureH g = OGR_F_Create(OGR_L_GetLayerDefn(out));
    OGR_F_SetFrom(g, f, 1);
    ok = OGR_L_CreateFeature(out, g) == OGRERR_NONE && ok;
    OGR_F_Destroy(g);
    OGR_F_Destroy(f);
  }
  if (transaction && OGR_L_CommitTransaction(out) != OGRERR_NONE) ok = false;
  GDALClose(dst);
  GDALClose(src);
  return ok;
}

double Seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <county project folder> [rounds]\n", argv[0]);
    return 2;
  }
  GDALAllRegister();
  static Yes yes;
  vb::SetResponder(&yes);
  const QString county = QString::fromLocal8Bit(argv[1]);
  const int rounds = argc > 2 ? atoi(argv[2]) : 3;
  const QString work = QDir::tempPath() + QStringLiteral("/bench-project-transfer");
  const QString model = vb::App::Path() + QStringLiteral("/Model/");

  // The township with the most patches.
  VBDbOper& db = myDbProject();
  if (!db.OpenDataBaseAccess(county + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(), false)) {
    std::fprintf(stderr, "cannot open %s (TARVOKIN_HOME: the program folder)\n", county.toUtf8().constData());
    return 1;
  }
  ado::Recordset rs;
  db.Query(QStringLiteral("select substr(林户.嘎查村编号,1,8) as t,count(*) as n from 林户图斑,林户 where "
                          "林户图斑.林户编号=林户.编号 group by substr(林户.嘎查村编号,1,8) order by n desc"),
           rs, true);
  const QString township = rs.Fields(0).Value().toString();
  myUnitCode() = township.left(6);
  ProjectTransfer::Scope scope{ProjectTransfer::Scope::Township, township};
  QStringList ids;
  ProjectTransfer::ScopePatchIds(db, scope, &ids);
  db.CloseDataBase();
  std::printf("township %s: %lld patches\n", township.toUtf8().constData(), (long long)ids.size());

  double oursExport = 1e9, oursImport = 1e9, peerExport = 1e9, peerImport = 1e9;
  const QString copy = work + QStringLiteral("/county"), out = work + QStringLiteral("/export");
  const QString peer = work + QStringLiteral("/peer");
  const auto fail = [](const char* step, const QString& why) {
    std::fprintf(stderr, "%s: %s\n", step, why.toUtf8().constData());
    return 1;
  };
  for (int round = 0; round < rounds; ++round) {
    // Ours: export from the county, then import back into a copy of it with
    // the township deleted.
    CopyFolder(county, copy);
    QDir(out).removeRecursively();
    db.OpenDataBaseAccess(copy + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(), false);
    auto polygons = mo::FeatureStore::OfShapefile(copy + QStringLiteral("/林区.shp"));
    auto lines = mo::FeatureStore::OfShapefile(copy + QStringLiteral("/林带.shp"));
    const int before = polygons->LiveCount() + lines->LiveCount();
    ProjectTransfer::Counts exported, imported;
    QString why;
    QElapsedTimer t;
    t.start();
    if (!ProjectTransfer::ExportScope(db, scope, polygons.get(), lines.get(), out, &exported, &why))
      return fail("export", why);
    oursExport = std::min(oursExport, Seconds(t));
    if (!DeleteTownship(copy, township)) return fail("delete", QStringLiteral("the township stays"));
    const int deleted = polygons->LiveCount() + lines->LiveCount();
    t.restart();
    if (!ProjectTransfer::ImportProject(db, out + QStringLiteral("/林权.fpd"), polygons.get(), lines.get(), false,
                                        &imported, &why))
      return fail("import", why);
    oursImport = std::min(oursImport, Seconds(t));
    const int after = polygons->LiveCount() + lines->LiveCount();
    if (round == 0)
      std::printf("features: %d in the county, %d after the deletion, %d after the import (%d exported, "
                  "%d imported, %d features and %d rows passed over)\n",
                  before, deleted, after, exported.features, imported.features, imported.featuresPassed,
                  imported.rowsPassed);
    if (imported.features != exported.features || imported.featuresPassed != 0 || imported.rowsPassed != 0 ||
        after != before)
      return fail("import", QStringLiteral("not every feature and row came back once"));
    polygons.reset();
    lines.reset();
    db.CloseDataBase();

    // The peer: the same rows and features, out of the county and back into
    // a copy with the township deleted (not timed).
    CopyFolder(county, copy);
    QDir(peer).removeRecursively();
    QDir().mkpath(peer);
    QFile::copy(model + QStringLiteral("林权.fpd"), peer + QStringLiteral("/林权.fpd"));
    QFile::setPermissions(peer + QStringLiteral("/林权.fpd"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    t.restart();
    bool ok = PeerCopyRows(copy + QStringLiteral("/林权.fpd"), peer + QStringLiteral("/林权.fpd"), &scope) &&
              PeerCopyFeatures(copy + QStringLiteral("/林区.shp"), peer + QStringLiteral("/林区.shp"), ids, false) &&
              PeerCopyFeatures(copy + QStringLiteral("/林带.shp"), peer + QStringLiteral("/林带.shp"), ids, false);
    peerExport = std::min(peerExport, Seconds(t));
    if (!ok) return fail("peer export", QStringLiteral("failed"));
    db.OpenDataBaseAccess(copy + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(), false);
    ok = DeleteTownship(copy, township);
    db.CloseDataBase();
    if (!ok) return fail("peer delete", QStringLiteral("the township stays"));
    t.restart();
    ok = PeerCopyRows(peer + QStringLiteral("/林权.fpd"), copy + QStringLiteral("/林权.fpd"), nullptr) &&
         PeerCopyFeatures(peer + QStringLiteral("/林区.shp"), copy + QStringLiteral("/林区.shp"), {}, true) &&
         PeerCopyFeatures(peer + QStringLiteral("/林带.shp"), copy + QStringLiteral("/林带.shp"), {}, true);
    peerImport = std::min(peerImport, Seconds(t));
    if (!ok) return fail("peer import", QStringLiteral("failed"));
    if (FeatureCount(copy) != before) return fail("peer import", QStringLiteral("the features do not add up"));
  }
  QDir(work).removeRecursively();
  std::printf("export: ours %.3f s, peer %.3f s, ratio %.2f (target <= 5 s)\n", oursExport, peerExport,
              oursExport / peerExport);
  std::printf("import: ours %.3f s, peer %.3f s, ratio %.2f (target <= 10 s)\n", oursImport, peerImport,
              oursImport / peerImport);
  return 0;
}
