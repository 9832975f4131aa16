// The writers of a project's layers and database, each run in a child
// process (unit_crash_child) that kills itself with SIGKILL at a point of its
// unit of work. The project is then opened by the main window, as a user
// would after the crash, and checked: the database is whole, the layers read
// by OGR, the 图斑编号 of the layer and of the register are the same, and the
// project opens. The fixture holds a few hundred patches.

#include <gdal.h>
#include <sys/stat.h>
#include <ogr_api.h>
#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <functional>

#include "app/DataVersion.h"
#include "app/ProjectLeftovers.h"
#include "coordwin/ConversionScratch.h"
#include "data/ProjectRecords.h"
#include "data/ProjectUnit.h"
#include "import/frmImportLayer1.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MoRecordset.h"
#include "registry/ExportPlacing.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/app/VersionProject.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kPatches = 300;
const QString kVillage = QStringLiteral("9901010101");
// The patch that the writers change, of household H1, and one of no household.
const QString kChanged = QStringLiteral("9901010101000042");
const QString kFree = QStringLiteral("9901010101000100");

// The points of a unit, and whether its change is in after a stop there.
struct Point {
  const char* name;
  bool done;
};
const Point kPoints[] = {{"begun", false},  {"prepared", false}, {"intent", false},
                         {"committed", true}, {"placing", true},  {"placed", true},
                         {"cleared", true}};

bool CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
    if (!QFile::copy(f.absoluteFilePath(), to + QLatin1Char('/') + f.fileName())) return false;
  return true;
}

// Runs the child; true when it killed itself at `point` ("" when it ended
// with success).
// With `fullDisk` >= 0 the child's project files have that many bytes of
// room to grow by; *output gets what it wrote to standard error.
::testing::AssertionResult RunChild(const QStringList& args, const char* point, qint64 fullDisk = -1,
                                    QString* output = nullptr) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (*point) env.insert(QStringLiteral("TARVOKIN_KILL_AT"), QString::fromLatin1(point));
  if (fullDisk >= 0) env.insert(QStringLiteral("TARVOKIN_FULL_DISK"), QString::number(fullDisk));
  child.setProcessEnvironment(env);
  child.start(QStringLiteral(TARVOKIN_UNIT_CRASH_CHILD), args);
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
    return ::testing::AssertionFailure() << "the child did not end";
  }
  const bool killed = child.exitStatus() == QProcess::CrashExit;
  const bool ended = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
  const QByteArray errors = child.readAllStandardError();
  if (output) *output = QString::fromUtf8(errors);
  if (*point ? killed : ended) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "exit " << child.exitCode() << ": " << errors.toStdString();
}

// The database file as SQLite sees it, read-only.
class Sqlite {
 public:
  explicit Sqlite(const QString& path) {
    sqlite3_open_v2(QFile::encodeName(path).constData(), &mDb, SQLITE_OPEN_READONLY, nullptr);
  }
  ~Sqlite() { sqlite3_close(mDb); }
  QStringList Column(const char* sql) const {
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(mDb, sql, -1, &st, nullptr) != SQLITE_OK) return {QStringLiteral("<failed>")};
    while (sqlite3_step(st) == SQLITE_ROW)
      out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* mDb = nullptr;
};

// A layer as OGR reads it: its field names and the values of one field.
struct OgrLayer {
  bool read = false;
  QStringList fields;
  QStringList values;
  QStringList second;  // of `also`
};
OgrLayer ReadLayer(const QString& shp, const char* field, const char* also = nullptr) {
  OgrLayer out;
  GDALAllRegister();
  GDALDatasetH ds = GDALOpenEx(QFile::encodeName(shp).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                               nullptr, nullptr, nullptr);
  if (!ds) return out;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
    out.fields << QString::fromUtf8(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i)));
  const int at = OGR_FD_GetFieldIndex(defn, field);
  const int at2 = also ? OGR_FD_GetFieldIndex(defn, also) : -1;
  OGR_L_ResetReading(layer);
  out.read = true;
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    if (!OGR_F_GetGeometryRef(f)) out.read = false;
    if (at >= 0) out.values << QString::fromUtf8(OGR_F_GetFieldAsString(f, at));
    if (at2 >= 0) out.second << QString::number(OGR_F_GetFieldAsDouble(f, at2), 'g', 12);
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  return out;
}

QStringList Sorted(QStringList l) {
  l.sort();
  return l;
}

// An import layer (standard 导入图层, polygons) of `count` new patches
// without household, 8 m squares in zone 38 beside the project's; its .shp.
QString WriteImportLayer(const QString& folder, const QString& prj, int count) {
  const QString path = folder + QStringLiteral("/新图斑.shp");
  if (!myMoLayerStandard().CreateNewLayer(QStringLiteral("导入图层"), QStringLiteral("面"), path,
                                          mo::ReadCoordSysFile(prj), false))
    return QString();
  mo::DataConnection dc;
  dc.SetDatabase(folder);
  if (!dc.Connect()) return QString();
  mo::MapLayer layer;
  layer.SetGeoDataset(dc.FindGeoDataset(QStringLiteral("新图斑")));
  const std::shared_ptr<mo::Recordset> rs = layer.Records();
  if (!rs) return QString();
  for (int i = 0; i < count; ++i) {
    const double x = 38500000 + 10 * i, y = 4500000;
    mo::Points ring;
    for (const auto& [px, py] : {std::pair{x, y}, {x, y + 8}, {x + 8, y + 8}, {x + 8, y}})
      ring.Add(mo::Point(px, py));
    rs->AddNew();
    rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(ring))));
    rs->Fields(QStringLiteral("图斑编号")).SetValue(QStringLiteral("导入图斑%1").arg(i, 6, 10, QLatin1Char('0')));
    if (!rs->Update()) return QString();
  }
  return rs->StopEditing() ? path : QString();
}

int Leftovers(const QString& folder) {
  return int(QDir(folder).entryList({QStringLiteral(".工作单元-*")}, QDir::AllEntries | QDir::Hidden).size());
}

class UnitCrash : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ProjectMainWindow::SetUp();
    if (HasFatalFailure()) return;
    // The patches: one row in 图斑 and 调查 each, and a 10 × 10 square in 林区.
    ASSERT_TRUE(myDbProject().Connection.BeginTrans());
    const std::shared_ptr<mo::FeatureStore> store = project->Polygon->Records()->Store();
    const int idField = store->TableDesc().IndexOf(QStringLiteral("图斑编号"));
    const int areaField = store->TableDesc().IndexOf(QStringLiteral("面积"));
    for (int i = 0; i < kPatches; ++i) {
      // Long as real ones are: 小班管理 takes no shorter id.
      const QString id = QStringLiteral("990101010100%1").arg(i, 4, 10, QLatin1Char('0'));
      ASSERT_TRUE(myDbProject().Query(
          QStringLiteral("insert into 图斑 (编号, 图斑类型, 面积) values (?, '面', 0.15)"), {id}, false));
      ASSERT_TRUE(myDbProject().Query(QStringLiteral("insert into 调查 (图斑编号) values (?)"), {id}, false));
      QVariantList values;
      for (int f = 0; f < store->TableDesc().FieldCount(); ++f) values.append(QVariant());
      values[idField] = id;
      values[areaField] = 0.15;
      const double x = 1000 + 20 * (i % 20), y = 1000 + 20 * (i / 20);
      const std::pair<double, double> corners[] = {{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}};
      mo::Points ring;
      for (const auto& [px, py] : corners) ring.Add(mo::Point(px, py));
      ASSERT_GE(store->Append(values, mo::Shape(mo::Polygon(ring))), 0);
    }
    ASSERT_TRUE(store->Commit());
    // Every patch in a village, with the rights that the attribute window
    // asks for; one of a household, so that its feature mirrors its rows.
    using testing_support::ProjectFixture;
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), kChanged, 1));
    ASSERT_TRUE(myDbProject().Query(
        QStringLiteral("update 图斑 set 嘎查村编号 = ?, 林地权属 = '集体', 林木权属 = '集体'"), {kVillage},
        false));
    ASSERT_TRUE(myDbProject().Connection.CommitTrans());
    OpenMain(900, 900, 1500, 1300);
  }

  // A copy of the fixture project into which a child imports `records`
  // records, `batch` to a batch, killed at `point` ("" to let it finish);
  // the copy's database and the import layer.
  void ImportInto(QTemporaryDir& dir, int records, int batch, const char* point, QString* database,
                  QString* source) {
    *database = Copy(dir);
    *source = WriteImportLayer(dir.path(), QFileInfo(*database).absolutePath() + QStringLiteral("/林区.prj"),
                               records);
    ASSERT_FALSE(source->isEmpty());
    ASSERT_TRUE(RunChild({QStringLiteral("import"), *database, *source, QString::number(batch)}, point));
  }

  // A copy of the fixture project in a folder of its own; its database.
  QString Copy(QTemporaryDir& dir) {
    const QString folder = dir.path() + QStringLiteral("/工程");
    EXPECT_TRUE(CopyFolder(project->Folder, folder));
    return folder + QStringLiteral("/林权.fpd");
  }

  // Runs `writer` with `args` on a copy of the fixture in `dir`, killed at
  // `point`, opens the project as the user does and checks what every writer
  // leaves: no scratch folder, a whole database, 林区 read by OGR with the
  // 图斑编号 of the register. *layer gets 林区 with the values of `field`.
  void KillAndOpen(QTemporaryDir& dir, const char* writer, const QStringList& args, const char* point,
                   const char* field, QString* database, OgrLayer* layer) {
    *database = Copy(dir);
    const QString folder = QFileInfo(*database).absolutePath();
    ASSERT_TRUE(RunChild(QStringList{QString::fromLatin1(writer), *database} + args, point));
    ASSERT_TRUE(Opens(*database));
    EXPECT_EQ(Leftovers(folder), 0);
    const Sqlite db(*database);
    EXPECT_EQ(db.Column("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    *layer = ReadLayer(folder + QStringLiteral("/林区.shp"), "图斑编号", field);
    ASSERT_TRUE(layer->read);
    EXPECT_EQ(Sorted(layer->values), Sorted(db.Column("select 编号 from 图斑 where 图斑类型 = '面'")));
  }

  // Opens the project as the user does; true when it opened.
  bool Opens(const QString& database) {
    main->OpenProjectFile(database, false, false);
    Settle();
    const bool opened = main->ProjectPath() == database;
    main->CloseProject();
    return opened;
  }
};

}  // namespace

// Both sides agree on every patch and area after a stop at any point of the
// save of a new patch and of a changed one.
TEST_F(UnitCrash, ThePreciseEditorsSaveLeavesLayerAndRegisterAgreeingAfterAKillAnywhere) {
  struct Writer {
    const char* name;
    QStringList args;  // after the database
  };
  const Writer writers[] = {{"add-patch", {}}, {"modify-patch", {kChanged}}};
  for (const Writer& w : writers) {
    for (const Point& p : kPoints) {
      SCOPED_TRACE(std::string(w.name) + " killed at " + p.name);
      QTemporaryDir dir;
      QString database;
      OgrLayer layer;
      ASSERT_NO_FATAL_FAILURE(KillAndOpen(dir, w.name, w.args, p.name, "面积", &database, &layer));
      const QStringList ids = Sqlite(database).Column("select 编号 from 图斑 where 图斑类型 = '面'");
      const bool added = std::string(w.name) == "add-patch";
      EXPECT_EQ(ids.size(), kPatches + (added && p.done ? 1 : 0));
      // Each patch's area is the same on both sides: the changed one's too.
      QStringList registerAreas;
      for (const QString& id : layer.values)
        registerAreas << QString::number(
            Sqlite(database)
                .Column(("select 面积 from 图斑 where 编号 = '" + id.toStdString() + "'").c_str())
                .value(0)
                .toDouble(),
            'g', 12);
      EXPECT_EQ(layer.second, registerAreas);
      if (!added) {
        const QString area = registerAreas.value(layer.values.indexOf(kChanged));
        EXPECT_EQ(area != QStringLiteral("0.15"), p.done) << area.toStdString();
      }
    }
  }
}

// The data-version conversion of a 1.0.0 project: after a kill anywhere the
// database's version and the layers' column name agree, and the project
// opens (converted once more where the kill undid the conversion).
TEST_F(UnitCrash, TheConversionLeavesVersionAndLayerColumnsAgreeingAfterAKillAnywhere) {
  for (const Point& p : kPoints) {
    SCOPED_TRACE(std::string("killed at ") + p.name);
    testing_support::VersionProject old;
    ASSERT_TRUE(RunChild({QStringLiteral("convert"), old.path}, p.name));
    // Not converted, the project is refused by its layers' column; the
    // opening recovers the unit all the same.
    EXPECT_EQ(Opens(old.path), p.done);
    EXPECT_EQ(Leftovers(old.dir.path()), 0);
    {
      const Sqlite db(old.path);
      EXPECT_EQ(db.Column("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
      const bool converted =
          db.Column("select 参数值 from 系统参数 where 参数名称 = '数据版本'") == QStringList{QStringLiteral("4.1.1")};
      EXPECT_EQ(converted, p.done);
      for (const QString& layer : {QStringLiteral("林区"), QStringLiteral("林带")}) {
        const OgrLayer read = ReadLayer(old.dir.path() + QLatin1Char('/') + layer + QStringLiteral(".shp"), "");
        ASSERT_TRUE(read.read) << layer.toStdString();
        EXPECT_EQ(read.fields.contains(QStringLiteral("发包方法人")), converted) << layer.toStdString();
        EXPECT_NE(read.fields.contains(QStringLiteral("发包方表人")), converted) << layer.toStdString();
      }
    }
    if (p.done) continue;
    ASSERT_EQ(DataVersion::Convert(old.path, mySettings().DatabasePassword(),
                                   vb::App::Path() + QStringLiteral("/Model/林权.fpd"))
                  .outcome,
              DataVersion::Outcome::Converted);
    EXPECT_TRUE(Opens(old.path));
  }
}

// A layer import killed inside the putting in place of its first batch: the
// batch is in the layer and the register together, or in neither.
TEST_F(UnitCrash, AnImportBatchIsInBothSidesOrNeitherAfterAKillAnywhere) {
  constexpr int kRecords = 8, kBatch = 3;
  for (const Point& p : kPoints) {
    SCOPED_TRACE(std::string("killed at ") + p.name);
    QTemporaryDir dir;
    QString database, source;
    ASSERT_NO_FATAL_FAILURE(ImportInto(dir, kRecords, kBatch, p.name, &database, &source));
    const QString folder = QFileInfo(database).absolutePath();
    ASSERT_TRUE(Opens(database));
    const Sqlite db(database);
    EXPECT_EQ(db.Column("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    const QStringList ids = db.Column("select 编号 from 图斑 where 图斑类型 = '面'");
    EXPECT_EQ(ids.size(), kPatches + (p.done ? kBatch : 0));
    const OgrLayer layer = ReadLayer(folder + QStringLiteral("/林区.shp"), "图斑编号");
    ASSERT_TRUE(layer.read);
    EXPECT_EQ(Sorted(layer.values), Sorted(ids));
  }
}

// An archive import killed anywhere in putting its one unit in place: its
// three patches are in the layer and the register together, or in neither.
TEST_F(UnitCrash, AnArchiveImportIsInBothSidesOrNeitherAfterAKillAnywhere) {
  for (const Point& p : kPoints) {
    SCOPED_TRACE(std::string("killed at ") + p.name);
    QTemporaryDir dir;
    const QString database = Copy(dir);
    ASSERT_TRUE(RunChild({QStringLiteral("archive"), database}, p.name));
    ASSERT_TRUE(Opens(database));
    const Sqlite db(database);
    EXPECT_EQ(db.Column("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    const QStringList ids = db.Column("select 编号 from 图斑 where 图斑类型 = '面'");
    EXPECT_EQ(ids.size(), kPatches + (p.done ? 3 : 0));
    const OgrLayer layer = ReadLayer(QFileInfo(database).absolutePath() + QStringLiteral("/林区.shp"), "图斑编号");
    ASSERT_TRUE(layer.read);
    EXPECT_EQ(Sorted(layer.values), Sorted(ids));
  }
}

// A layer import killed after k of its N records: the batches made durable
// before are in both the layer and the register, the next start of the
// import window tells how many of the file came in, once; a finished import
// leaves nothing to tell.
TEST_F(UnitCrash, AnImportStoppedHalfWayIsToldAtTheNextStartOfTheImportWindow) {
  constexpr int kRecords = 8;
  struct Case {
    const char* stop;  // "" to let the import finish
    int batch;
    int in;  // records in the register and the layer afterwards
  };
  const Case cases[] = {
      {"import-record-7", 3, 6},  // two batches durable, the third cut short
      {"import-record-2", 3, 0},  // stopped inside the first batch
      {"import-record-4", 2, 4},  // stopped just after a batch
      {"", 3, kRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stopped at ") + c.stop);
    QTemporaryDir dir;
    QString database, source;
    ASSERT_NO_FATAL_FAILURE(ImportInto(dir, kRecords, c.batch, c.stop, &database, &source));
    const QString folder = QFileInfo(database).absolutePath();

    {
      const Sqlite db(database);
      EXPECT_EQ(db.Column("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
      const QStringList ids = db.Column("select 编号 from 图斑 where 图斑类型 = '面'");
      EXPECT_EQ(ids.size(), kPatches + c.in);
      const OgrLayer layer = ReadLayer(folder + QStringLiteral("/林区.shp"), "图斑编号");
      ASSERT_TRUE(layer.read);
      EXPECT_EQ(Sorted(layer.values), Sorted(ids));
      EXPECT_EQ(db.Column("select count(*) from 系统参数 where 参数名称 = '图层导入进度'"),
                QStringList{QString::number(*c.stop ? 1 : 0)});
    }

    main->OpenProjectFile(database, false, false);
    Settle();
    ASSERT_EQ(main->ProjectPath(), database);
    {
      testing_support::ScriptedResponder responder;
      if (*c.stop)
        responder.Msg(vb::vbOK, QStringLiteral("上次导入“%1”未完成：已导入%2条，共%3条。")
                                    .arg(source)
                                    .arg(c.in)
                                    .arg(kRecords));
      main->RunCommand(QStringLiteral("导入图层"));
      Settle();
      ASSERT_NE(frmImportLayer1::Instance(), nullptr);
      EXPECT_EQ(responder.Pending(), 0u);
      delete frmImportLayer1::Instance();
      // Told once: the wizard started again says nothing.
      main->RunCommand(QStringLiteral("导入图层"));
      Settle();
      delete frmImportLayer1::Instance();
    }
    main->CloseProject();
    EXPECT_EQ(Sqlite(database).Column("select count(*) from 系统参数 where 参数名称 = '图层导入进度'"),
              QStringList{QStringLiteral("0")});
  }
}

// The attribute window's save of a patch: its row and its feature show the
// new 小班号 together, or neither does.
TEST_F(UnitCrash, TheAttributeSaveLeavesRowAndFeatureAgreeingAfterAKillAnywhere) {
  for (const Point& p : kPoints) {
    SCOPED_TRACE(std::string("killed at ") + p.name);
    QTemporaryDir dir;
    QString database;
    OgrLayer layer;
    ASSERT_NO_FATAL_FAILURE(KillAndOpen(dir, "attributes", {kChanged, QStringLiteral("77")},
                                        p.name, "小班号", &database, &layer));
    const Sqlite db(database);
    // Before: no number on either side (an empty field reads as 0).
    EXPECT_EQ(db.Column("select 小班号 from 图斑 where 编号 = '9901010101000042'"),
              QStringList{p.done ? QStringLiteral("77") : QString()});
    EXPECT_EQ(layer.second.value(layer.values.indexOf(kChanged)),
              p.done ? QStringLiteral("77") : QStringLiteral("0"));
  }
}

// 小班管理's addition of a free patch to a household: its link row and its
// feature's household name are both there or neither is.
TEST_F(UnitCrash, TheHouseholdsPatchAdditionLeavesLinkAndFeatureAgreeingAfterAKillAnywhere) {
  for (const Point& p : kPoints) {
    SCOPED_TRACE(std::string("killed at ") + p.name);
    QTemporaryDir dir;
    QString database;
    OgrLayer layer;
    ASSERT_NO_FATAL_FAILURE(KillAndOpen(dir, "household-patch", {QStringLiteral("H1"), kFree},
                                        p.name, "面积", &database, &layer));
    EXPECT_EQ(Sqlite(database).Column("select 林户编号 from 林户图斑 where 图斑编号 = '9901010101000100'"),
              p.done ? QStringList{QStringLiteral("H1")} : QStringList{});
    const OgrLayer names =
        ReadLayer(QFileInfo(database).absolutePath() + QStringLiteral("/林区.shp"), "单位或个人");
    EXPECT_EQ(names.values.value(layer.values.indexOf(kFree)),
              p.done ? QStringLiteral("张三") : QString());
  }
}

// A fixed join of the attribute join window over every patch of 林区: after
// a kill in the middle of the run or anywhere in its write, the layer holds
// the value in every patch or in none.
TEST_F(UnitCrash, AJoinRunLeavesEveryPatchWithTheValueOrNoneAfterAKillAnywhere) {
  std::vector<Point> points = {{"join-value-1", false}, {"join-value-150", false}};
  points.insert(points.end(), std::begin(kPoints), std::end(kPoints));
  for (const Point& p : points) {
    SCOPED_TRACE(std::string("killed at ") + p.name);
    QTemporaryDir dir;
    QString database;
    OgrLayer layer;
    ASSERT_NO_FATAL_FAILURE(
        KillAndOpen(dir, "join", {QStringLiteral("东沟")}, p.name, "面积", &database, &layer));
    const OgrLayer names = ReadLayer(QFileInfo(database).absolutePath() + QStringLiteral("/林区.shp"), "小地名");
    ASSERT_EQ(names.values.size(), kPatches);
    EXPECT_EQ(names.values.count(QStringLiteral("东沟")), p.done ? kPatches : 0);
  }
}

namespace {

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unread>");
}

// The hidden scratch folders of exports in `parent`.
int ExportLeftovers(const QString& parent) {
  return int(QDir(parent).entryList({QStringLiteral(".*.导出-*")}, QDir::AllEntries | QDir::Hidden).size());
}

}  // namespace

// 导出工程 over a folder that holds a project, killed anywhere in putting the
// new files in place: once that folder is opened it holds the old project or
// the new one, whole, and nothing of the export stays beside it.
TEST_F(UnitCrash, AnExportOverAProjectLeavesTheOldOrTheNewWholeAfterAKillAnywhere) {
  QTemporaryDir dir;
  const QString database = Copy(dir);
  const QStringList layerFiles{QStringLiteral("林区.shp"), QStringLiteral("林区.dbf"), QStringLiteral("林带.shp"),
                               QStringLiteral("林带.dbf")};
  // The new project as an export that runs to its end writes it.
  const QString fresh = dir.path() + QStringLiteral("/新");
  ASSERT_TRUE(RunChild({QStringLiteral("export"), database, fresh, kVillage}, ""));
  QMap<QString, QByteArray> made;
  for (const QString& f : layerFiles) made[f] = Bytes(fresh + QLatin1Char('/') + f);
  const Point points[] = {{"export-recorded", false}, {"export-aside-1", false}, {"export-aside-4", false},
                          {"export-in-1", false},     {"export-in-6", false},    {"export-placed", true},
                          {"", true}};
  for (const Point& p : points) {
    SCOPED_TRACE(std::string("killed at ") + p.name);
    const QString target = dir.path() + QStringLiteral("/旧");
    ASSERT_TRUE(QDir(target).removeRecursively());
    ASSERT_TRUE(CopyFolder(project->Folder, target));
    QMap<QString, QByteArray> old;
    for (const QString& f : layerFiles + QStringList{QStringLiteral("林权.fpd")})
      old[f] = Bytes(target + QLatin1Char('/') + f);
    ASSERT_TRUE(RunChild({QStringLiteral("export"), database, target, kVillage}, p.name));
    const QString path = target + QStringLiteral("/林权.fpd");
    ASSERT_TRUE(Opens(path));
    EXPECT_EQ(ExportLeftovers(dir.path()), 0);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    const Sqlite db(path);
    EXPECT_EQ(db.Column("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    const OgrLayer layer = ReadLayer(target + QStringLiteral("/林区.shp"), "图斑编号");
    ASSERT_TRUE(layer.read);
    EXPECT_EQ(Sorted(layer.values), Sorted(db.Column("select 编号 from 图斑 where 图斑类型 = '面'")));
    for (const QString& f : layerFiles)
      EXPECT_EQ(Bytes(target + QLatin1Char('/') + f), p.done ? made[f] : old[f]) << f.toStdString();
    if (p.done)
      EXPECT_EQ(db.Column("select 编号 from 林户"), QStringList{QStringLiteral("H1")});
    else
      EXPECT_EQ(Bytes(path), old[QStringLiteral("林权.fpd")]);
  }
}

// 导入工程 of a project killed anywhere in putting its unit in place: its
// patch is in the layer and the register together, or in neither.
TEST_F(UnitCrash, AProjectImportIsInBothSidesOrNeitherAfterAKillAnywhere) {
  QTemporaryDir sources;
  const QString from = Copy(sources);
  const QString source = sources.path() + QStringLiteral("/源");
  ASSERT_TRUE(RunChild({QStringLiteral("export"), from, source, kVillage}, ""));
  {
    // New ids, so that the patch and its household are new where they go.
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBaseAccess(source + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(), false));
    for (const char* sql : {"update 图斑 set 编号='N'||编号", "update 调查 set 图斑编号='N'||图斑编号",
                            "update 林户图斑 set 图斑编号='N'||图斑编号, 林户编号='N'||林户编号",
                            "update 林户 set 编号='N'||编号"})
      ASSERT_TRUE(db.Query(QString::fromUtf8(sql), false)) << sql;
    db.CloseDataBase();
    const auto store = mo::FeatureStore::OfShapefile(source + QStringLiteral("/林区.shp"));
    ASSERT_TRUE(store);
    const int field = store->TableDesc().IndexOf(QStringLiteral("图斑编号"));
    for (int fid : store->LiveIds()) {
      QVariantList values;
      for (int i = 0; i < store->TableDesc().FieldCount(); ++i) values << store->Value(fid, i);
      values[field] = QStringLiteral("N") + values[field].toString();
      ASSERT_TRUE(store->SetRecord(fid, values, store->ShapeOf(fid)));
    }
    ASSERT_TRUE(store->Commit());
  }
  for (const Point& p : kPoints) {
    SCOPED_TRACE(std::string("killed at ") + p.name);
    QTemporaryDir dir;
    QString database;
    OgrLayer layer;
    ASSERT_NO_FATAL_FAILURE(KillAndOpen(dir, "project-import", {source + QStringLiteral("/林权.fpd")}, p.name, "面积",
                                        &database, &layer));
    EXPECT_EQ(layer.values.size(), kPatches + (p.done ? 1 : 0));
    EXPECT_EQ(layer.values.contains(QStringLiteral("N") + kChanged), p.done);
  }
}

// What stopped runs left beside a project goes at its next opening: a
// zeroed journal, and the scratch folder of an export that is gone; that of
// an export that runs stays.
TEST_F(UnitCrash, TheOpeningRemovesWhatStoppedRunsLeftBesideTheProject) {
  QTemporaryDir dir;
  const QString database = Copy(dir);
  const QString folder = QFileInfo(database).absolutePath();
  {
    QFile journal(database + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(512, '\0'));
  }
  const QString dead = dir.path() + QStringLiteral("/.工程.导出-0badf00d");
  ASSERT_TRUE(ProjectRecords::MakeScratch(dead, QStringLiteral("export"), ProjectRecords::Canonical(folder)));
  QFile(dead + QStringLiteral("/林区.shp")).open(QIODevice::WriteOnly);
  const ExportPlacing::Scratch running(folder);
  ASSERT_TRUE(running.Ready());
  ASSERT_TRUE(Opens(database));
  EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-journal")));
  EXPECT_FALSE(QFileInfo::exists(dead));
  EXPECT_TRUE(QFileInfo::exists(running.Path()));
}

namespace {

// Every entry under `root` by what identifies it (a file by its inode, size
// and time of change, a folder by its inode, a link by its target), contents
// not read: a crafted file may be huge.
QMap<QString, QString> Identities(const QString& root) {
  QMap<QString, QString> out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
    out[QDir(root).relativeFilePath(path)] =
        S_ISLNK(st.st_mode)   ? QStringLiteral("-> ") + QFileInfo(path).symLinkTarget()
        : S_ISDIR(st.st_mode) ? QStringLiteral("dir %1").arg(qulonglong(st.st_ino))
                              : QStringLiteral("%1 %2 %3.%4")
                                    .arg(qulonglong(st.st_ino))
                                    .arg(qint64(st.st_size))
                                    .arg(qint64(st.st_mtim.tv_sec))
                                    .arg(qint64(st.st_mtim.tv_nsec));
  }
  return out;
}

void Write(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// A file of 3 GB that holds no block.
void Sparse(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_TRUE(f.resize(qint64(3) << 30));
}

}  // namespace

// Records and scratch folders of every kind crafted in and beside a project
// (a shared folder: anyone may write them): the user's folders renamed into
// scratch names, records no one sealed here, sealed for another target,
// naming the project's own files by their inodes, links, a huge sparse
// record, more scratch folders than stopped runs leave. The opening tells of
// all in one message, changes nothing of them or of the project, and opens
// it; an export into a new folder beside the project does not touch them.
// A journal that can no longer be replayed goes, and so does a stopped
// conversion's folder that holds nothing of the user's.
TEST_F(UnitCrash, CraftedRecordsOfEveryKindAreLeftAndToldOnceAndTheProjectOpens) {
  QTemporaryDir dir;
  const QString database = Copy(dir);
  const QString folder = QFileInfo(database).absolutePath();
  const QString parent = dir.path();
  const QString neighbour = parent + QStringLiteral("/邻工程");
  ASSERT_TRUE(CopyFolder(project->Folder, neighbour));
  const QString canonical = ProjectRecords::Canonical(folder);
  auto inode = [](const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(qulonglong(st.st_ino))
                                                                   : QString();
  };
  // The user's own folder of files, renamed into a scratch name.
  auto userFolder = [&](const QString& path) {
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/子目录")));
    Write(path + QStringLiteral("/林区.shp"), "the user's");
    Write(path + QStringLiteral("/子目录/记录"), "the user's");
  };
  const struct {
    const char* what;
    QString path;  // the entry crafted, named in the message
    std::function<void()> craft;
    const char* why;  // in its line of the message
  } cases[] = {
      {"a folder of the user's renamed into a unit's name", folder + QStringLiteral("/.工作单元-aa"),
       [&] { userFolder(folder + QStringLiteral("/.工作单元-aa")); }, "没有来源记录"},
      {"a unit's folder with an intent no one sealed", folder + QStringLiteral("/.工作单元-ab"),
       [&] {
         const QString s = folder + QStringLiteral("/.工作单元-ab");
         ASSERT_TRUE(ProjectRecords::MakeScratch(s, QStringLiteral("unit"), ProjectRecords::Canonical(database)));
         Write(s + QStringLiteral("/intent.json"),
               R"({"unit":"ab","replace":[],"remove":["林区.shp","林区.dbf"],"scratch":[".工作单元-ab"]})");
       },
       "不是本程序在此处所写"},
      {"a unit's intent of 3 GB", folder + QStringLiteral("/.工作单元-ac"),
       [&] {
         const QString s = folder + QStringLiteral("/.工作单元-ac");
         ASSERT_TRUE(ProjectRecords::MakeScratch(s, QStringLiteral("unit"), ProjectRecords::Canonical(database)));
         Sparse(s + QStringLiteral("/intent.json"));
       },
       "过大"},
      {"a unit's folder made for another project", folder + QStringLiteral("/.工作单元-ad"),
       [&] {
         const QString s = folder + QStringLiteral("/.工作单元-ad");
         ASSERT_TRUE(ProjectRecords::MakeScratch(s, QStringLiteral("unit"),
                                                 ProjectRecords::Canonical(neighbour + QStringLiteral("/林权.fpd"))));
         Write(s + QStringLiteral("/林区.shp"), "prepared");
       },
       "不是为此处所建"},
      {"an export's record naming the project's files by their inodes",
       parent + QStringLiteral("/.工程.导出-0badf00d"),
       [&] {
         const QString s = parent + QStringLiteral("/.工程.导出-0badf00d");
         ASSERT_TRUE(QDir().mkpath(s));
         Write(s + QStringLiteral("/.放置记录"),
               QStringLiteral(R"({"new":[["林权.fpd","%1"],["林区.shp","%2"]],"aside":[]})")
                   .arg(inode(database), inode(folder + QStringLiteral("/林区.shp")))
                   .toUtf8());
       },
       "没有来源记录"},
      {"an export's folder with a placing record no one sealed", parent + QStringLiteral("/.工程.导出-0badf00e"),
       [&] {
         const QString s = parent + QStringLiteral("/.工程.导出-0badf00e");
         ASSERT_TRUE(ProjectRecords::MakeScratch(s, QStringLiteral("export"), canonical));
         Write(s + QStringLiteral("/.放置记录"),
               QStringLiteral(R"({"new":[["林区.shp","%1"]],"aside":[]})").arg(inode(folder + QStringLiteral("/林区.shp"))).toUtf8());
       },
       "不是本程序在此处所写"},
      {"an export's placing record of 3 GB", parent + QStringLiteral("/.工程.导出-0badf00f"),
       [&] {
         const QString s = parent + QStringLiteral("/.工程.导出-0badf00f");
         ASSERT_TRUE(ProjectRecords::MakeScratch(s, QStringLiteral("export"), canonical));
         Sparse(s + QStringLiteral("/.放置记录"));
       },
       "过大"},
      {"an export's folder made for the project beside", parent + QStringLiteral("/.工程.导出-0badf010"),
       [&] {
         const QString s = parent + QStringLiteral("/.工程.导出-0badf010");
         ASSERT_TRUE(ProjectRecords::MakeScratch(s, QStringLiteral("export"), ProjectRecords::Canonical(neighbour)));
         Write(s + QStringLiteral("/林区.shp"), "new");
       },
       "不是为此处所建"},
      {"an export's folder that is a link to the project beside", parent + QStringLiteral("/.工程.导出-0badf011"),
       [&] { ASSERT_TRUE(QFile::link(neighbour, parent + QStringLiteral("/.工程.导出-0badf011"))); }, "是链接"},
      {"a folder of the user's renamed into a conversion's name", folder + QStringLiteral("/.工程转换-Ab12Cd"),
       [&] { userFolder(folder + QStringLiteral("/.工程转换-Ab12Cd")); }, "没有来源记录"},
      {"a conversion's folder that is a link", folder + QStringLiteral("/.工程转换-Ab12Ce"),
       [&] { ASSERT_TRUE(QFile::link(neighbour, folder + QStringLiteral("/.工程转换-Ab12Ce"))); }, "是链接"},
      {"a stopped conversion holding the user's old files", folder + QStringLiteral("/.工程转换-Ab12Cf"),
       [&] {
         const QString s = folder + QStringLiteral("/.工程转换-Ab12Cf");
         ASSERT_TRUE(QDir().mkpath(s + QLatin1Char('/') + ConversionScratch::Aside()));
         ASSERT_TRUE(ConversionScratch::MarkOrigin(s, folder));
         Write(s + QStringLiteral("/林区.shp"), "converted");
         Write(s + QLatin1Char('/') + ConversionScratch::Aside() + QStringLiteral("/林区.shp"), "the user's old");
       },
       "旧文件保存着转换前的原有文件(林区.shp)"},
  };
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(c.craft());
  // A stopped conversion's own folder that holds only the copies it wrote
  // (nothing of the user's) goes, without a word.
  const QString converted = folder + QStringLiteral("/.工程转换-Ab12Cg");
  ASSERT_TRUE(QDir().mkpath(converted));
  ASSERT_TRUE(ConversionScratch::MarkOrigin(converted, folder));
  Write(converted + QStringLiteral("/林区.shp"), "converted");
  // A journal that can no longer be replayed: its first 12 bytes zeroed.
  Write(database + QStringLiteral("-journal"),
        (QByteArray(12, '\0') + QByteArray("\x00\x00\x12\x34\x00\x00\x00\x01\x00\x00\x02\x00\x00\x00\x10\x00", 16))
            .leftJustified(512, '\0'));

  auto state = [&] {
    QMap<QString, QString> now = Identities(parent);
    for (const QString& own : {QStringLiteral("工程/.工程锁"), QStringLiteral("工程/林权.fpd"),
                               QStringLiteral("工程/林权.fpd-journal"), QStringLiteral("工程/其它图层")})
      now.remove(own);
    for (const QString& key : now.keys())
      if (key.startsWith(QStringLiteral("工程/.工程转换-Ab12Cg"))) now.remove(key);
    return now;
  };
  // Opens the project with its messages: it opens, and tells once.
  auto opening = [&] {
    testing_support::ScriptedResponder responder;
    responder.Msg(vb::vbOK);
    main->OpenProjectFile(database, false, true);
    Settle();
    EXPECT_EQ(main->ProjectPath(), database);
    main->CloseProject();
    EXPECT_EQ(responder.PromptTexts().size(), 1);
    return responder.PromptTexts().value(0);
  };
  const QMap<QString, QString> before = state();
  const QByteArray polygons = Bytes(folder + QStringLiteral("/林区.shp"));
  const QString told = opening();
  EXPECT_TRUE(told.startsWith(ProjectLeftovers::Text({}))) << told.toStdString();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(c.path) + QStringLiteral(": ")))
        << told.toStdString();
    const qsizetype at = told.indexOf(QDir::toNativeSeparators(c.path) + QStringLiteral(": "));
    EXPECT_TRUE(told.mid(at, told.indexOf(QLatin1Char('\n'), at) - at).contains(QString::fromUtf8(c.why)))
        << told.toStdString();
  }
  EXPECT_FALSE(told.contains(QStringLiteral(".工程转换-Ab12Cg"))) << told.toStdString();
  EXPECT_FALSE(QFileInfo::exists(converted) || QFileInfo(converted).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-journal")));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(Bytes(folder + QStringLiteral("/林区.shp")), polygons);

  // An export into a new folder beside the project sweeps only its own
  // target's scratch folders.
  ASSERT_TRUE(RunChild({QStringLiteral("export"), database, parent + QStringLiteral("/新工程"), kVillage}, ""));
  QMap<QString, QString> after = state();
  for (const QString& key : after.keys())
    if (key.startsWith(QStringLiteral("新工程"))) after.remove(key);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Bytes(folder + QStringLiteral("/林区.shp")), polygons);

  // More scratch folders than stopped runs leave: told, not walked.
  for (int i = 0; i <= ProjectRecords::kMaxScratch; ++i)
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.工作单元-z%1").arg(i)));
  const QMap<QString, QString> crowded = state();
  const QString toldAgain = opening();
  EXPECT_TRUE(toldAgain.contains(QStringLiteral("多于 %1 个").arg(ProjectRecords::kMaxScratch))) << toldAgain.toStdString();
  EXPECT_EQ(state(), crowded);
}

// Records crafted into a project folder: one would empty a folder beside the
// project, the other (its row in the register) overwrite the user's startup
// script. Opening the project tells of both and touches neither; the records
// stay, and the project opens.
TEST_F(UnitCrash, OpeningAProjectWithRecordsNamingFilesOutsideItTellsAndTouchesNothing) {
  QTemporaryDir dir;
  const QString database = Copy(dir);
  const QString folder = QFileInfo(database).absolutePath();
  const QString victim = dir.path() + QStringLiteral("/victim");
  ASSERT_TRUE(QDir().mkpath(victim + QStringLiteral("/dir")));
  for (const char* name : {"/file1", "/dir/keep", "/bashrc"}) {
    QFile f(victim + QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's");
  }
  const std::pair<const char*, const char*> records[] = {
      {"abc", R"({"unit":"abc","replace":[],"remove":["../victim/file1"],"scratch":["../victim/dir"]})"},
      {"abd", R"({"unit":"abd","replace":[["../victim/bashrc",".工作单元-abd/payload"]],"remove":[],"scratch":[]})"}};
  for (const auto& [token, json] : records) {
    const QString scratch = folder + QStringLiteral("/.工作单元-") + QString::fromLatin1(token);
    ASSERT_TRUE(QDir().mkpath(scratch));
    for (const auto& [name, data] : {std::pair{"/intent.json", json}, {"/payload", "echo owned"}}) {
      QFile f(scratch + QString::fromLatin1(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(data);
    }
  }
  {
    VBDbOper conn;
    ASSERT_TRUE(conn.OpenDataBaseAccess(database, mySettings().DatabasePassword(), false));
    ASSERT_TRUE(conn.Query(QStringLiteral("insert into 系统参数 (参数名称,参数值) values ('工作单元','abd')"), false));
    conn.CloseDataBase();
  }
  auto kept = [&] {
    return testing_support::FolderSnapshot(folder + QStringLiteral("/.工作单元-abc")).values() +
           testing_support::FolderSnapshot(folder + QStringLiteral("/.工作单元-abd")).values();
  };
  const auto victimBefore = testing_support::FolderSnapshot(victim);
  const auto keptBefore = kept();

  const QString unit = QDir::toNativeSeparators(folder + QStringLiteral("/.工作单元-"));
  testing_support::ScriptedResponder responder;
  responder.Msg(vb::vbOK, ProjectLeftovers::Text({unit + QStringLiteral("abc: 没有来源记录"),
                                                  unit + QStringLiteral("abd: 没有来源记录")}));
  main->OpenProjectFile(database, false, true);
  Settle();
  EXPECT_EQ(main->ProjectPath(), database);
  EXPECT_EQ(responder.Pending(), 0u);
  main->CloseProject();
  EXPECT_EQ(testing_support::FolderSnapshot(victim), victimBefore);
  EXPECT_EQ(kept(), keptBefore);
  EXPECT_EQ(Sqlite(database).Column("select 参数值 from 系统参数 where 参数名称 = '工作单元'"),
            QStringList{QStringLiteral("abd")});
}

// The precise editor's save of a new patch on a disk that fills at some
// point of the save: it is kept on both sides, or it fails, says so, and
// 图斑 and 林区 are as before.
TEST_F(UnitCrash, ThePreciseEditorsSaveOnAFullDiskIsKeptWholeOrFailsChangingNothing) {
  int failures = 0;
  for (const qint64 room : {0, 2 * 1024, 6 * 1024, 10 * 1024, 16 * 1024, 24 * 1024, 40 * 1024, 1 << 20}) {
    SCOPED_TRACE("room " + std::to_string(room));
    QTemporaryDir dir;
    const QString database = Copy(dir);
    const QString folder = QFileInfo(database).absolutePath();
    const QStringList before = Sorted(Sqlite(database).Column("select 编号 from 图斑"));
    const QStringList surveysBefore = Sqlite(database).Column("select count(*) from 调查");
    QString output;
    const bool saved = RunChild({QStringLiteral("add-patch"), database}, "", room, &output);
    if (!saved) ++failures;
    if (!saved) EXPECT_FALSE(output.contains(QStringLiteral("成功"))) << output.toStdString();
    ASSERT_TRUE(Opens(database));
    EXPECT_EQ(Leftovers(folder), 0);
    const Sqlite db(database);
    EXPECT_EQ(db.Column("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    const QStringList rows = Sorted(db.Column("select 编号 from 图斑"));
    EXPECT_EQ(rows.size(), before.size() + (saved ? 1 : 0));
    if (!saved) {
      EXPECT_EQ(rows, before);
      EXPECT_EQ(db.Column("select count(*) from 调查"), surveysBefore);
    }
    const OgrLayer layer = ReadLayer(folder + QStringLiteral("/林区.shp"), "图斑编号");
    ASSERT_TRUE(layer.read);
    EXPECT_EQ(Sorted(layer.values), Sorted(db.Column("select 编号 from 图斑 where 图斑类型 = '面'")));
  }
  // The small rooms make the save fail, the large one lets it through.
  EXPECT_GE(failures, 2);
  EXPECT_LT(failures, 8);
}
