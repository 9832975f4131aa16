// One writer of a project's layers and database, for the crash tests: run
// with TARVOKIN_KILL_AT naming a point of the unit of work, it kills itself
// there; the test then opens the project and checks both sides.
//
//   unit_crash_child add-patch <project database>   precise editor, a new polygon
//   unit_crash_child modify-patch <project database> <patch id>   its shape and area
//   unit_crash_child convert <project database>     data-version conversion
//   unit_crash_child import <project database> <import layer> <batch size>
//       the layer import into 林区 (kill points "import-record-<n>")
//   unit_crash_child attributes <project database> <patch id> <小班号>
//       the attribute window's save of the patch with a new 小班号
//   unit_crash_child household-patch <project database> <household> <patch id>
//       小班管理's addition of the patch to the household
//   unit_crash_child join <project database> <text>
//       the attribute join window's fixed join of the text into 小地名 of
//       every patch of 林区 (kill points "join-value-<n>" after n values)
//   unit_crash_child archive <project database>
//       the archive import of three new patches of the village 一村 into 林区
//   unit_crash_child export <project database> <target folder> <village>
//       导出工程 of the village into the folder (kill points also
//       "export-recorded", "export-aside-<n>", "export-in-<n>", "export-placed")
//   unit_crash_child project-import <project database> <source database>
//       导入工程 of the source project, without the check for held rows
//   unit_crash_child check <project database>       after a kill: the recovery,
//       then the project opening's database check and both layers opened;
//       prints "opens" (or why not)
//   unit_crash_child open <project database> <user> [save]
//       the main window's opening of the project as the user's installation;
//       with "save", a new patch saved and the project closed on a line of
//       standard input
//   unit_crash_child hold <project database> <user>
//       holds the project's lock as the user's installation that opened it,
//       prints "held" and waits until killed
//
// Exits 0 when the writer finished, 1 when it failed; message boxes are
// written to standard error and answered Yes/OK. With TARVOKIN_FULL_DISK set
// to a number of bytes, the SQLite files of the project's folder may grow by
// no more than that (a full disk).

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/DataVersion.h"
#include "app/frmMain.h"
#include "data/ParameterStores.h"
#include "data/ProjectLock.h"
#include "data/ProjectUnit.h"
#include "data/Roles.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "editing/ExactEditSave.h"
#include "editing/MoEdit.h"
#include "import/ArchiveImport.h"
#include "import/ArchiveWorkbook.h"
#include "import/LayerImport.h"
#include "maptools/analysis/frmLinkData.h"
#include "app/ProjectLeftovers.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "platform/win/SingleInstance.h"
#include "registry/ExportPlacing.h"
#include "registry/ProjectTransfer.h"
#include "registry/frmFeatureInfo.h"
#include "registry/frmMHMap.h"
#include "standards/MoLayerStandard.h"
#include "tests/import/ArchiveFixture.h"
#include "tests/support/FullDisk.h"

namespace {

class YesResponder final : public vb::Responder {
 public:
  int MsgBox(const QString& prompt, int buttons, const QString& title) override {
    std::fprintf(stderr, "box %s: %s\n", qUtf8Printable(title), qUtf8Printable(prompt));
    return (buttons & 0xF) == vb::vbYesNo ? vb::vbYes : vb::vbOK;
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    std::fprintf(stderr, "input: %s\n", qUtf8Printable(prompt));
    if (cancelled) *cancelled = true;
    return QString();
  }
};

mo::Shape Square(double x0, double y0, double side) {
  const std::pair<double, double> corners[] = {
      {x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}};
  mo::Points ring;
  for (const auto& [x, y] : corners) ring.Add(mo::Point(x, y));
  mo::Polygon p;
  p.Parts().Add(ring);
  return mo::Shape(p);
}

// The shapefile layer `name` of `folder`; false when it cannot be opened.
bool OpenLayer(const QString& folder, const QString& name, mo::MapLayer* layer) {
  mo::DataConnection dc;
  dc.SetDatabase(folder);
  if (!dc.Connect()) return false;
  std::shared_ptr<mo::GeoDataset> dataset = dc.FindGeoDataset(name);
  if (!dataset) return false;
  layer->SetGeoDataset(dataset);
  layer->SetName(name);
  return true;
}

// The precise editor's save on 林区 of the project: mode 10 adds `shape`,
// mode 3 gives patch `id` the shape.
// The project database opened and its layer 林区 read; false when either
// failed.
bool OpenPolygons(const QString& database, mo::MapLayer* layer) {
  return myDbProject().OpenDataBaseAccess(database, mySettings().DatabasePassword(), false) &&
         OpenLayer(QFileInfo(database).absolutePath(), QStringLiteral("林区"), layer);
}

int SaveOn(mo::Map& map, const mo::MapLayer& layer, int mode, const QString& id);

int SaveOnPolygons(const QString& database, int mode, const QString& id) {
  mo::MapLayer layer;
  if (!OpenPolygons(database, &layer)) return 1;
  mo::Map map;
  map.resize(400, 400);
  map.Layers().Add(mo::Layer(layer));
  return SaveOn(map, layer, mode, id);
}

// The precise editor's save on `layer` of `map`.
int SaveOn(mo::Map& map, const mo::MapLayer& layer, int mode, const QString& id) {
  MoEdit engine;
  if (!engine.IniClass(&map, MoEdit::LayerArg(layer), nullptr)) return 1;
  ExactEditSaveInput in;
  in.engine = &engine;
  if (mode == 3) {
    const std::shared_ptr<mo::FeatureStore> store = layer.Records()->Store();
    const std::vector<int> fids = store->EqualTo(store->TableDesc().IndexOf(QStringLiteral("图斑编号")), id);
    if (fids.size() != 1) return 1;
    in.featureId = fids.front();
    const mo::Rectangle box = store->ExtentOf(in.featureId);
    in.shape = Square(box.Left(), std::min(box.Top(), box.Bottom()), 2 * box.Width());
    engine.SetEditFeatures(in.featureId, store->ShapeOf(in.featureId));
  } else {
    in.shape = Square(-10000, -10000, 50);
  }
  engine.SetUserAction(mode);
  const ExactEditSaveResult r = SaveExactEdit(in);
  return r.after == (mode == 3 ? ExactEditSaveResult::After::Reload : ExactEditSaveResult::After::ClearList)
             ? 0
             : 1;
}

// The layer import of `importPath` (standard 导入图层, polygons) into 林区,
// `batch` records to a durable batch.
int Import(const QString& database, const QString& importPath, int batch) {
  if (!OpenSystemDataBase(false)) return 1;
  if (!myDbProject().OpenDataBaseAccess(database, mySettings().DatabasePassword(), false)) return 1;
  mo::MapLayer project, source;
  const QFileInfo in(importPath);
  if (!OpenLayer(QFileInfo(database).absolutePath(), QStringLiteral("林区"), &project) ||
      !OpenLayer(in.absolutePath(), in.completeBaseName(), &source))
    return 1;
  LayerImport run;
  run.SetBatchSize(batch);
  const LayerImport::Counts counts = run.Run(source, QStringLiteral("面"), project);
  for (const QString& line : run.Log().Lines()) std::fprintf(stderr, "%s\n", qUtf8Printable(line));
  return counts.failed == 0 ? 0 : 1;
}

// The attribute window's save of patch `id` with its 小班号 changed to
// `number`, as the user makes it.
int SaveAttributes(const QString& database, const QString& id, const QString& number) {
  mo::MapLayer layer;
  if (!OpenPolygons(database, &layer) || !OpenSystemDataBase(false) ||
      !myMoLayerStandard().DataBaseLink(myDbSystem().myConnectionString, false))
    return 1;
  QWidget main;
  frmFeatureInfo* w = frmFeatureInfo::Open(
      &main, id, [&layer] { return &layer; }, []() -> const mo::MapLayer* { return nullptr; });
  auto* box = qobject_cast<QLineEdit*>(w->Text1[0]);
  if (!box) return 1;
  box->setText(number);
  w->Command5->click();
  std::fprintf(stderr, "%s\n", qUtf8Printable(w->Label2->text()));
  return w->Label2->text() == QStringLiteral("提示:保存成功！") ? 0 : 1;
}

// 小班管理's addition of the patch `id` to the household `household`, picked
// on the map at its centre, as the user makes it.
int AddToHousehold(const QString& database, const QString& household, const QString& id) {
  mo::MapLayer layer;
  if (!OpenPolygons(database, &layer) || !OpenSystemDataBase(false) ||
      !myMoLayerStandard().DataBaseLink(myDbSystem().myConnectionString, false))
    return 1;
  const std::shared_ptr<mo::FeatureStore> store = layer.Records()->Store();
  const std::vector<int> fids = store->EqualTo(store->TableDesc().IndexOf(QStringLiteral("图斑编号")), id);
  if (fids.size() != 1) return 1;
  const mo::Rectangle box = store->ExtentOf(fids.front());
  mo::Map map;
  map.resize(400, 400);
  map.Layers().Add(mo::Layer(layer));
  map.show();
  if (!QTest::qWaitForWindowExposed(&map)) return 1;
  map.SetExtent(box);
  frmMHMap::MainLink link;
  link.PolygonLayer = [&layer] { return &layer; };
  link.LineLayer = [] { return nullptr; };
  link.ClearSelection = [] {};
  link.SelectToolChecked = [] { return true; };
  link.AutoSet = [] {};
  frmMHMap* w = frmMHMap::ShowFor(nullptr, household, &map, link);
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  double tx = 0, ty = 0;
  map.FromMapPoint(mo::Point(box.Left() + box.Width() / 2, (box.Top() + box.Bottom()) / 2), &tx, &ty);
  QTest::mouseClick(&map, Qt::LeftButton, {},
                    QPoint(qRound(tx / vb::Screen::TwipsPerPixelX()), qRound(ty / vb::Screen::TwipsPerPixelY())));
  if (w->PickedPatchID != id) {
    std::fprintf(stderr, "not picked: %s\n", qUtf8Printable(w->Label1->text()));
    return 1;
  }
  w->Text1->setText(QStringLiteral("2"));
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  std::fprintf(stderr, "%s\n", qUtf8Printable(w->Label1->text()));
  return w->Label1->text() == QStringLiteral("提示:保存成功！") ? 0 : 1;
}

// The fixed join of `text` into 小地名 of every patch of 林区, chosen in the
// attribute join window as the user chooses it.
int Join(const QString& database, const QString& text) {
  mo::MapLayer layer;
  if (!OpenPolygons(database, &layer)) return 1;
  mo::Map map;
  map.resize(400, 400);
  map.Layers().Add(mo::Layer(layer));
  frmLinkData* w = MoLinkData::Show(&map, nullptr, QString());
  if (!w) return 1;
  const auto pick = [](QComboBox* box, const QString& entry) {
    box->setCurrentIndex(box->findText(entry));
    Q_EMIT box->activated(box->currentIndex());
    return box->currentIndex() >= 0;
  };
  if (!pick(w->Combo5, QStringLiteral("林区")) || !pick(w->Combo6, QStringLiteral("小地名"))) return 1;
  w->Option3->setChecked(true);
  w->Text4->setText(text);
  QTest::mouseClick(w->Command3, Qt::LeftButton);
  std::fprintf(stderr, "%s\n", qUtf8Printable(w->Label7->text()));
  return w->Label7->text() == QStringLiteral("提示：连接完毕！") ? 0 : 1;
}

// The archive import of a workbook of three new 8 m squares in zone 38,
// beside the project's patches, into 林区.
int ImportArchive(const QString& database) {
  if (!OpenSystemDataBase(false)) return 1;
  mo::MapLayer layer;
  if (!OpenPolygons(database, &layer)) return 1;
  std::vector<testing_support::ArchivePatch> patches;
  for (int i = 0; i < 3; ++i) {
    testing_support::ArchivePatch p = testing_support::Square(
        QStringLiteral("档案%1").arg(i), 38500000 + 20 * i, 4500000, {{QStringLiteral("嘎查村"), QStringLiteral("一村")}});
    for (auto& v : p.vertices) {
      v.first = p.vertices.front().first + (v.first - p.vertices.front().first) * 0.8;
      v.second = p.vertices.front().second + (v.second - p.vertices.front().second) * 0.8;
    }
    patches.push_back(p);
  }
  office::Workbook book;
  testing_support::FillArchive(book, patches);
  const mo::CoordSys system = layer.CoordinateSystem();
  ArchiveImport run(ArchiveWorkbook::ReadTable(*book.SheetAt(1)), {}, system, system);
  VBLog log;
  log.NewLog();
  const bool ran = run.Run(*layer.Records()->Store(), log, ArchiveImport::Repeats::Import);
  for (const QString& line : log.Lines()) std::fprintf(stderr, "%s\n", qUtf8Printable(line));
  return ran && run.Result().imported == 3 ? 0 : 1;
}

// The project's two layers; false when either cannot be opened.
bool OpenBoth(const QString& database, mo::MapLayer* polygons, mo::MapLayer* lines) {
  return OpenPolygons(database, polygons) &&
         OpenLayer(QFileInfo(database).absolutePath(), QStringLiteral("林带"), lines);
}

int ExportVillage(const QString& database, const QString& target, const QString& village) {
  mo::MapLayer polygons, lines;
  if (!OpenBoth(database, &polygons, &lines)) return 1;
  ProjectTransfer::Counts counts;
  QString why;
  const bool ok = ProjectTransfer::ExportScope(myDbProject(), {ProjectTransfer::Scope::Village, village},
                                               polygons.Records()->Store().get(), lines.Records()->Store().get(),
                                               target, &counts, &why);
  if (!ok) std::fprintf(stderr, "%s\n", qUtf8Printable(why));
  return ok ? 0 : 1;
}

int ImportProjectFrom(const QString& database, const QString& source) {
  if (!OpenSystemDataBase(false)) return 1;
  mo::MapLayer polygons, lines;
  if (!OpenBoth(database, &polygons, &lines)) return 1;
  ProjectTransfer::Counts counts;
  QString why;
  const bool ok = ProjectTransfer::ImportProject(myDbProject(), source, polygons.Records()->Store().get(),
                                                 lines.Records()->Store().get(), false, &counts, &why);
  if (!ok) std::fprintf(stderr, "%s\n", qUtf8Printable(why));
  return ok ? 0 : 1;
}

int Check(const QString& database) {
  // As the opening does: an export cut short beside the project first.
  QStringList told;
  ProjectLeftovers::SweepExports(database, &told);
  if (!ProjectLeftovers::Recover(database, &told) || !told.isEmpty()) {
    std::printf("not recovered: %s\n", qUtf8Printable(told.join(QLatin1Char('\n'))));
    return 1;
  }
  VBDbOper db;
  if (!db.OpenDataBaseAccess(database, mySettings().DatabasePassword(), false)) {
    std::printf("database not opened\n");
    return 1;
  }
  if (DataVersion::CheckDatabase(db).state != DataVersion::DatabaseCheck::State::Current) {
    std::printf("database not current\n");
    return 1;
  }
  for (const QString& layer : {QStringLiteral("林区"), QStringLiteral("林带")}) {
    QString error;
    if (!mo::FeatureStore::OfShapefile(QFileInfo(database).absolutePath() + QLatin1Char('/') + layer +
                                           QStringLiteral(".shp"),
                                       &error)) {
      std::printf("%s not opened: %s\n", qUtf8Printable(layer), qUtf8Printable(error));
      return 1;
    }
  }
  std::printf("opens\n");
  return 0;
}

// A user's installation opening the project through the main window (its
// boxes on standard error): prints what it opened ("opened <path>") and
// which parts are read-only ("read-only <parts>", "" for none). With
// `save`, a new polygon is then saved through the precise editor ("saved"),
// and the project closed once a line comes on standard input ("closed").
int OpenAs(const QString& database, const QString& user, bool save) {
  win::SetInstanceChannel(QStringLiteral("tarvokin-users-") + QString::number(::getpid()));
  frmMain main;
  if (!main.Form_Load()) return 3;
  main.ApplyUserContext(QStringLiteral("示例旗"), QStringLiteral("990101"), QStringLiteral("示例旗林业和草原局"),
                        user, QStringLiteral("经办人"));
  main.OpenProjectFile(database, false, true);
  std::printf("opened %s\nread-only %s\n", qUtf8Printable(main.ProjectPath()),
              qUtf8Printable(main.ReadOnlyParts().join(QLatin1Char(','))));
  std::fflush(stdout);
  if (!save || main.ProjectPath().isEmpty() || !main.ProjectMapLayerPolygon) return 0;
  if (SaveOn(*main.Map1(), *main.ProjectMapLayerPolygon, 10, QString()) != 0) return 1;
  std::printf("saved\n");
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) return 1;
  main.CloseProject();
  std::printf("closed\n");
  std::fflush(stdout);
  return 0;
}

// Another installation with the project open: it holds the lock while it
// lives.
int Hold(const QString& database, const QString& user) {
  myUserName() = user;
  ProjectLock lock;
  if (lock.Take(database) != ProjectLock::State::Held) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: unit_crash_child add-patch|modify-patch|convert|import|archive|attributes|household-patch|join|check <database> [args]\n");
    return 2;
  }
  YesResponder responder;
  vb::SetResponder(&responder);
  myUserRole() = Roles::Clerk();
  const QString what = args[1], database = args[2];
  std::optional<testing_support::FullDisk> disk;
  if (const QByteArray room = qgetenv("TARVOKIN_FULL_DISK"); !room.isEmpty())
    disk.emplace(QFileInfo(database).absolutePath(), room.toLongLong());
  if (what == QLatin1String("add-patch")) return SaveOnPolygons(database, 10, QString());
  if (what == QLatin1String("modify-patch") && args.size() > 3) return SaveOnPolygons(database, 3, args[3]);
  if (what == QLatin1String("attributes") && args.size() > 4) return SaveAttributes(database, args[3], args[4]);
  if (what == QLatin1String("household-patch") && args.size() > 4)
    return AddToHousehold(database, args[3], args[4]);
  if (what == QLatin1String("check")) return Check(database);
  if (what == QLatin1String("hold") && args.size() > 3) return Hold(database, args[3]);
  if (what == QLatin1String("open") && args.size() > 3)
    return OpenAs(database, args[3], args.size() > 4 && args[4] == QLatin1String("save"));
  if (what == QLatin1String("join") && args.size() > 3) return Join(database, args[3]);
  if (what == QLatin1String("archive")) return ImportArchive(database);
  if (what == QLatin1String("export") && args.size() > 4) return ExportVillage(database, args[3], args[4]);
  if (what == QLatin1String("project-import") && args.size() > 3) return ImportProjectFrom(database, args[3]);
  if (what == QLatin1String("import") && args.size() > 4) return Import(database, args[3], args[4].toInt());
  if (what == QLatin1String("convert"))
    return DataVersion::Convert(database, mySettings().DatabasePassword(),
                                vb::App::Path() + QStringLiteral("/Model/林权.fpd"))
                       .outcome == DataVersion::Outcome::Converted
               ? 0
               : 1;
  return 2;
}
