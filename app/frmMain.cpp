#include "app/frmMain.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/DataVersion.h"
#include "app/DialogStartFolder.h"
#include "app/ProjectLeftovers.h"
#include "app/Startup.h"
#include "app/TreeLoaders.h"
#include "app/VBFileLink.h"
#include "app/WindowRegistry.h"
#include "app/frmConvertVersion.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoSiteFormat.h"
#include "coordwin/frmSetProjectProjection.h"
#include "data/ParameterStores.h"
#include "data/ProjectLock.h"
#include "data/ProjectUnit.h"
#include "data/RegisterChanges.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "editing/MOSnap.h"
#include "query/MeasureWindow.h"
#include "registry/ExportPlacing.h"
#include "editing/MoEdit.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "foundation/frmTreeView.h"
#include "map/core/MoMapScroll.h"
#include "map/core/MoNormal.h"
#include "map/core/MoOpenShp.h"
#include "map/core/MoShapFile.h"
#include "map/core/MoShowControl.h"
#include "map/display/MoCompass.h"
#include "map/display/frmCompassSet.h"
#include "map/display/frmScaleBarSet.h"
#include "map/display/MoScaleBar.h"
#include "map/display/MoSymbol.h"
#include "map/display/ORVEXSymbol.h"
#include "map/display/frmLegend.h"
#include "maptools/thematic/frmLayerLabel.h"
#include "platform/bar/ActiveBar.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/win/SingleInstance.h"
#include "standards/MoLayerStandard.h"

namespace {

const QString kTitle = QStringLiteral("Tarvokin");
const QString kFileType = QStringLiteral("fpd");

QString ModelFolder() { return vb::App::Path() + QStringLiteral("/Model/"); }

// The folder part of a path with its last separator ("/" or "\").
QString LayerFolderOf(const QString& path) {
  const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.left(cut + 1);
}

// A folder path without its trailing separators (a root keeps its one).
QString WithoutTrailingSeparator(QString folder) {
  while (folder.size() > 1 &&
         (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
    folder.chop(1);
  return folder;
}

// Whether the folder holds a project database or a patch layer (any case).
bool HoldsProject(const QString& folder) {
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  for (const QString& n : names) {
    const QString lower = n.toLower();
    if (lower.endsWith(QStringLiteral(".fpd")) || lower == QStringLiteral("林区.shp") ||
        lower == QStringLiteral("林带.shp"))
      return true;
  }
  return false;
}

// Why the project layer `shp` (named `layer` in a message) cannot be read at
// all: a file of its set this user may not read, or the reader's reason for
// a damaged one; "" when it reads (then it is the standard that it fails).
QString UnreadableLayer(const QString& shp, const QString& layer) {
  for (const QString& ext : {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf")}) {
    const QString file = ext == QLatin1String("shp") ? shp : mo::shp::Sibling(shp, ext);
    if (!file.isEmpty() && QFileInfo::exists(file) && ::access(QFile::encodeName(file).constData(), R_OK) != 0)
      return QStringLiteral("没有权限读取") + layer + QStringLiteral("文件:") + QDir::toNativeSeparators(file);
  }
  mo::DataConnection dc;
  dc.SetDatabase(QFileInfo(shp).absolutePath());
  if (!dc.Connect()) return QStringLiteral("没有权限读取") + layer + QStringLiteral("所在目录");
  if (dc.FindGeoDataset(QFileInfo(shp).completeBaseName()) || dc.LastError().isEmpty()) return QString();
  return layer + QStringLiteral("无法读取:") + dc.LastError();
}

// A project's folder and its own files (the database with its journal, the
// two layers with every file of their sets) are the user's alone. The
// program makes them so; a project made before (or copied in) is tightened
// when it is opened for writing. A folder that others may write into is
// shared on purpose and is left as it is; links are not followed.
void KeepProjectPrivate(const QString& database) {
  const QFileInfo db(database);
  const QFileInfo folder(db.absolutePath());
  if (!folder.isDir() || (folder.permissions() & (QFile::WriteGroup | QFile::WriteOther))) return;
  vb::App::MakePrivate(folder.absoluteFilePath());
  // The lock too: nobody else may look into the folder now.
  const QStringList own = {db.fileName(), db.fileName() + QStringLiteral("-journal"),
                           db.fileName() + QStringLiteral("-wal"), db.fileName() + QStringLiteral("-shm"),
                           QFileInfo(ProjectLock::FileOf(database)).fileName()};
  const QFileInfoList files = QDir(folder.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden);
  for (const QFileInfo& f : files) {
    if (f.isSymLink()) continue;
    const QString stem = f.fileName().section(QLatin1Char('.'), 0, 0);
    if (own.contains(f.fileName()) || stem == QStringLiteral("林区") || stem == QStringLiteral("林带"))
      vb::App::MakePrivate(f.absoluteFilePath());
  }
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(kTitle);
  resize(1024, 720);
  ActiveBar31 = new bar::ActiveBar(this);
  ActiveBar31->LoadLayout(vb::App::Path() + QStringLiteral("/Model/Bars/frmMain.json"));
  connect(ActiveBar31, &bar::ActiveBar::ToolClick, this, &frmMain::ActiveBar31_ToolClick);
  connect(ActiveBar31, &bar::ActiveBar::ChildBandChange, this, &frmMain::ActiveBar31_ChildBandChange);
  RegisterProvidedWindows();
  mMap = new mo::Map;
  mLegend = new frmLegend;
  MainWindowLink::SetCurrent(this);
  mDialogFolder = std::make_unique<DialogStartFolder>([this] { return mProjectPath; });
}

frmMain::~frmMain() {
  mDialogFolder.reset();
  for (const QString& layer : mHeldLayers) mo::FeatureStore::HoldReadOnly(layer, false);
  if (MainWindowLink::Current() == this) MainWindowLink::SetCurrent(nullptr);
  frmLegend::SetMainWindow(nullptr);
  frmLayerLabel::SetMainWindow(nullptr);
  frmLegend::SetTableOpener({});
}

// ---- start-up ----------------------------------------------------------------

bool frmMain::AskOtherCopyToQuit() {
  mInstance = std::make_unique<win::SingleInstance>();
  if (mInstance->Claim()) {
    // A later start asks this copy to quit: a working window closes as by
    // 退出; before the login is through, every event loop ends (the login
    // window's too), so the start ends.
    connect(mInstance.get(), &win::SingleInstance::QuitRequested, this, [this] {
      if (isVisible())
        RunCommand(QStringLiteral("退出"));
      else
        QCoreApplication::exit(0);
    });
    return false;
  }
  const int answer = vb::MsgBox(QStringLiteral("该程序已经运行,是否关闭已运行的程序？"), vb::vbYesNo | vb::vbChangesStored,
                                QStringLiteral("提示"));
  if (answer == vb::vbYes) win::AskRunningCopyToQuit();
  mInstance.reset();
  return true;
}

VBFileLink& frmMain::FileLink() {
  if (!mFileLink) mFileLink = std::make_unique<VBFileLink>();
  return *mFileLink;
}

void frmMain::LinkFileType() {
  // The running executable opens project files.
  const bool registered = FileLink().State(kFileType);
  FileLink().Link(kFileType, QCoreApplication::applicationFilePath(), QString());
  if (!registered) FileLink().RunAgainExploer2();
}

bool frmMain::Form_Load() {
  vb::App::KeepNewFilesPrivate();
  if (AskOtherCopyToQuit()) return false;
  Startup::KeepSecretFilesPrivate();
  if (!Startup::OpenSystemDatabase()) return false;
  LinkFileType();
  if (!Startup::CreateTempFolder()) return false;
  if (!Startup::LinkLayerStandards()) return false;
  myVBNormal().DeleteTempFile();
  // The export system falls back on the system one, so that one comes first.
  myMoNormal().LoadSysProjection();
  myMoNormal().LoadExportSiteCoordinateSystem();
  Startup::LinkCentralDatabase();
  myMOSnap().IniClass(mMap, MOSnap::LayerArg(), true);
  myMOSnap().SetKey(true);
  myMoSiteFormat().SetProjCoordSysValue(mySysCoordinateSystem().AsProjCoordSys());

  // The tree panes and the layer list in their pages.
  for (int i = 1; i <= 6; ++i) {
    auto* pane = new frmTreeView;
    mPanes << pane;
    if (bar::Tool* host = ActiveBar31->Tools(QStringLiteral("TreeView%1").arg(i)))
      host->SetCustom(pane);
  }
  if (bar::Tool* host = ActiveBar31->Tools(QStringLiteral("Legend1"))) host->SetCustom(mLegend);
  mLegend->IniControl(mMap);
  frmLegend::SetMainWindow(this);
  // The layer labels window stays in front of the main window.
  frmLayerLabel::SetMainWindow(this);
  // 表格 of the layer list: the attribute table window of the layer.
  frmLegend::SetTableOpener([this](mo::Map* map, const mo::Layer& layer, QWidget*) {
    WindowRequest request;
    request.main = this;
    request.Map1 = map;
    request.MapLayer1 = layer.AsMapLayer();
    WindowRegistry::Open(QStringLiteral("frmMapTable"), request, QStringLiteral("表格"));
  });
  ctl::TreeView** trees[] = {&TreeView1, &TreeView2, &TreeView3, &TreeView4, &TreeView5, &TreeView6};
  for (int i = 0; i < 6; ++i) {
    *trees[i] = mPanes[i]->TreeView1;
    if (i > 0) (*trees[i])->SetCheckboxes(true);
  }
  ActiveBar31->SetAutoSize(2);
  ActiveBar31->SetClientAreaControl(mMap);
  ConnectSelectionEvents();
  // A window that wrote households, patches or certificates: the trees follow.
  connect(&myRegisterChanges(), &RegisterChanges::Changed, this, &frmMain::RefreshRegisterTrees);

  MoShowControl1 = new MoShowControl(this);
  MoShowControl1->Ini(mMap, this, mLegend->Legend1, this, true);
  connect(MoShowControl1, &MoShowControl::ControlTypeChange, this,
          &frmMain::MoShowControl1_ControlTypeChange);
  // The measuring windows of tools 5 and 6, one of each for the run.
  MoShowControl1->SetMeasureWindows(new frmMeasureRange(this), new frmMeasureArea(this));
  // Wheel zoom wherever the pointer is over the map: a notch toward the
  // user zooms in, one away zooms out, each by a quarter.
  mMapScroll = std::make_unique<MoMapScroll>();
  mMapScroll->Ini(mMap, this, 0.8, 1.25);
  connect(mMapScroll.get(), &MoMapScroll::Scroll, MoShowControl1, &MoShowControl::MoMapScroll1_Scroll);
  mScaleBar = std::make_unique<MoScaleBar>();
  mScaleBar->Ini(mMap, this);
  mScaleBar->ShowAtRightBotton(true, 3000, 300);
  mCompass = std::make_unique<MoCompass>();
  mCompass->Ini(mMap, this);
  mCompass->ShowAtRightTop(true, 3000, 300);

  ApplyRoleAndProject(false);
  // Nothing works before a user context is applied.
  setEnabled(false);
  return true;
}

// ---- user context --------------------------------------------------------------

void frmMain::ApplyUserContext(const QString& countyName, const QString& countyCode,
                               const QString& unitName, const QString& userName,
                               const QString& role, int userID) {
  show();
  setEnabled(true);

  // The code is stored only after a cut that worked, so a failed one is
  // tried again at the next context.
  if (GetParameterDB(QStringLiteral("注册旗县编号"), QString()) != countyCode &&
      BuildCountyLayer(countyCode))
    SetParameterDB(QStringLiteral("注册旗县编号"), countyCode);

  if (role != myUserRole() || userName != myUserName()) {
    if (bar::Band* status = ActiveBar31->Bands(QStringLiteral("状态栏")))
      if (bar::Tool* user = status->Tools(QStringLiteral("登录用户")))
        user->SetCaption(QStringLiteral("登录用户[") + role + QStringLiteral("]:") + unitName +
                         QStringLiteral("_") + userName);
    ActiveBar31->RecalcLayout();
  }

  const auto store = [&] {
    myUnitName() = countyName;
    myUnitCode() = countyCode;
    myUserName() = userName;
    myUserRole() = role;
    myUserID() = userID;
  };
  if (myUnitCode().isEmpty()) {
    AddCountyLayer();
    store();
    OpenProjectOfList(true, true);
  } else if (myUnitCode() == countyCode) {
    const bool roleChanged = role != myUserRole();
    store();
    if (roleChanged) ApplyRoleAndProject(!mProjectPath.isEmpty());
  } else {
    CloseProject();
    store();
    OpenProjectOfList(true, true);
  }
}

QString frmMain::CountyLayerPath() { return ModelFolder() + QStringLiteral("注册旗县.shp"); }

QString frmMain::LayerDataFile(const mo::Layer& layer) {
  return layer.Tag() + layer.Name() + QStringLiteral(".shp");
}

int frmMain::LayerIndexOfFile(const QString& file) const {
  mo::Layers& layers = mMap->Layers();
  for (int i = 0; i < layers.Count(); ++i)
    if (LayerDataFile(layers.Item(i)) == file) return i;
  return -1;
}

bool frmMain::BuildCountyLayer(const QString& countyCode) {
  MoOpenShp shp;
  QString folder = ModelFolder();
  if (!shp.OpenDataBase(folder, false)) return false;
  const std::optional<mo::MapLayer> boundaries = shp.GetLayer(QStringLiteral("旗县界线"));
  if (!boundaries) return false;
  QString code = countyCode;
  code.replace(QLatin1Char('\''), QStringLiteral("''"));
  const std::shared_ptr<mo::Recordset> county =
      boundaries->SearchExpression(QStringLiteral("旗县编号='") + code + QLatin1Char('\''));
  if (!county) return false;

  const int present = LayerIndexOfFile(CountyLayerPath());
  if (present >= 0) mMap->Layers().Remove(present);
  if (!county->Export(CountyLayerPath(), boundaries->CoordinateSystem())) return false;

  ORVEXSymbol symbol;
  symbol.MoSymbol.SetSymbolType(mo::moFillSymbol);
  symbol.MoSymbol.SetStyle(1);  // transparent fill
  symbol.MoSymbol.SetOutline(true);
  symbol.MoSymbol.SetOutlineColor(65535);
  symbol.MoSymbol.SetSize(2);
  if (!MoSymbol().WriteMOSymbol(ModelFolder() + QStringLiteral("注册旗县.xml"), symbol)) return false;

  MoOpenShp adder;
  if (!adder.AddToMap2(*mMap, CountyLayerPath(), false, true)) return false;
  const int added = LayerIndexOfFile(CountyLayerPath());
  if (added >= 0) mMap->Layers().MoveTo(added, mMap->Layers().Count() - 1);
  mMap->SetExtent(mMap->FullExtent());
  return true;
}

void frmMain::AddCountyLayer() {
  if (LayerIndexOfFile(CountyLayerPath()) >= 0) return;
  MoOpenShp shp;
  shp.AddToMap2(*mMap, CountyLayerPath(), false, true);
  mLegend->LegendRefresh();
  SetProtectedLayers();
}

void frmMain::SetProtectedLayers() {
  mLegend->NotDeleteLayer = {
      CountyLayerPath(),
      ProjectMapLayerPolygon ? LayerDataFile(*ProjectMapLayerPolygon) : QString(),
      ProjectMapLayerLine ? LayerDataFile(*ProjectMapLayerLine) : QString()};
}

// ---- projects ------------------------------------------------------------------

void frmMain::Tell(const QString& text, bool prompt) const {
  if (prompt) vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示"));
}

void frmMain::NewProject() {
  QString folder = myVBDialog().SaveDialog(QStringLiteral("工程目录"), QString(), QString(),
                                           QStringLiteral("请选择保存文件的位置"), 1, QString(),
                                           QStringLiteral("林权工程"));
  if (folder.isEmpty()) return;
  folder = WithoutTrailingSeparator(folder);

  // Never over the open project, and never over another one unasked.
  if (!mProjectPath.isEmpty()) {
    const QString open = QFileInfo(LayerFolderOf(mProjectPath)).canonicalFilePath();
    if (!open.isEmpty() && QFileInfo(folder).canonicalFilePath() == open) {
      Tell(QStringLiteral("不能在已打开的工程目录中新建工程,请关闭工程或另选目录！"), true);
      return;
    }
  }
  // Nor over one that another installation has open.
  ProjectLock lock;
  if (QFileInfo(folder).isDir() && lock.Take(folder + QStringLiteral("/林权.fpd")) != ProjectLock::State::Held) {
    Tell(QStringLiteral("该目录中的") + lock.Notice() + QStringLiteral(",不能在其中新建工程！"), true);
    return;
  }
  if (QFileInfo(folder).isDir() && HoldsProject(folder) &&
      vb::MsgBox(QStringLiteral("该目录中已有工程,是否替换？"), vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored,
                 QStringLiteral("选择")) != vb::vbYes)
    return;

  if (!myVBFile().CreateDir(folder)) return;
  folder = WithoutTrailingSeparator(folder);

  const QString model = ModelFolder();
  MoShapFile files;
  const QString database = folder + QStringLiteral("/林权.fpd");
  bool copied = files.CopyShap(model + QStringLiteral("林区.shp"), folder + QStringLiteral("/林区.shp")) &&
                files.CopyShap(model + QStringLiteral("林带.shp"), folder + QStringLiteral("/林带.shp"));
  if (copied) {
    if (QFileInfo::exists(database)) QFile::remove(database);
    copied = vb::App::CopyPrivate(model + QStringLiteral("林权.fpd"), database);
  }
  if (!copied) {
    Tell(QStringLiteral("新建工程失败！"), true);
    return;
  }
  lock.Release();
  OpenProjectFile(database, true, true);
}

void frmMain::OpenProject() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("工程文件"), kFileType, QString(),
                                               QStringLiteral("请选择打开文件的位置"), 1, QString(),
                                               QString());
  OpenProjectFile(path, false, true);
}

void frmMain::OpenProjectFile(const QString& given, bool isNew, bool prompt) {
  if (given.isEmpty()) return;
  // A project is known by its full path (recent list, caption), so that a
  // relative path from the command line still names it from elsewhere.
  const QString path = QDir::isRelativePath(given) ? QDir::cleanPath(QDir::current().absoluteFilePath(given)) : given;
  CloseProject();
  const QString folder = LayerFolderOf(path);
  // An export into this folder that a stop cut short is undone first (its
  // database may be the file set aside), so that the folder holds the old
  // project or the new one whole; a running export's folder is left alone.
  QStringList leftovers;
  ProjectLeftovers::SweepExports(path, &leftovers);
  // One installation writes a project at a time: where another holds it, the
  // project opens read-only, and what its folder holds is that one's to finish.
  // So does a lock that cannot be taken: it may be held for all we know.
  auto lock = std::make_unique<ProjectLock>();
  const ProjectLock::State lockState = QFileInfo(path).isFile() ? lock->Take(path) : ProjectLock::State::Held;
  bool heldElsewhere = lockState != ProjectLock::State::Held;
  // A change of layers and register that a stop cut short is finished or
  // undone first, so that both agree when they are checked and opened.
  // One that only its maker may finish (another user's) leaves the layers
  // behind the register: the project opens read-only, and the lock is let go
  // so that its maker can open it and finish it.
  QStringList unfinished;
  if (QFileInfo(path).isFile() && !heldElsewhere) {
    ProjectLeftovers::Recover(path, &leftovers, &unfinished);
    unfinished.removeDuplicates();
    if (!unfinished.isEmpty()) {
      lock->Release();
      heldElsewhere = true;
    }
  }
  // What is not provably the program's own is left and told; the project
  // opens as it is.
  if (!leftovers.isEmpty()) Tell(ProjectLeftovers::Text(leftovers), prompt);

  RecordsetPtr none;
  if (!myMoLayerStandard().AscertainLayer(QStringLiteral("林相图层"), QStringLiteral("面"), none,
                                          folder + QStringLiteral("林区.shp"))) {
    const QString unreadable = UnreadableLayer(folder + QStringLiteral("林区.shp"), QStringLiteral("林区图层"));
    Tell(QStringLiteral("打开工程失败,") + (unreadable.isEmpty() ? QStringLiteral("林区图层标准不符合") : unreadable) +
             QStringLiteral("！"),
         prompt);
    return;
  }
  none.reset();
  if (!myMoLayerStandard().AscertainLayer(QStringLiteral("林相图层"), QStringLiteral("线"), none,
                                          folder + QStringLiteral("林带.shp"))) {
    const QString unreadable = UnreadableLayer(folder + QStringLiteral("林带.shp"), QStringLiteral("林带图层"));
    Tell(QStringLiteral("打开工程失败,") + (unreadable.isEmpty() ? QStringLiteral("林带图层标准不符合") : unreadable) +
             QStringLiteral("！"),
         prompt);
    return;
  }

  QString question;
  if (frmSetProjectProjection::ProjectNeedsConversion(path, &question)) {
    if (prompt && vb::MsgBox(question, vb::vbYesNo, QStringLiteral("选择")) == vb::vbYes) {
      frmSetProjectProjection& convert = frmSetProjectProjection::Instance();
      if (convert.parentWidget() != this) convert.setParent(this, convert.windowFlags());
      convert.LoadProject(path);
      convert.show();
    }
    return;
  }

  if (!myDbProject().OpenDataBaseAccess(path, mySettings().DatabasePassword(), false, heldElsewhere)) {
    Tell(QStringLiteral("打开工程失败,工程数据库损坏！"), prompt);
    return;
  }
  const QString current = frmConvertVersion::CurrentVersion();
  if (isNew) SetParameterDB2(myDbProject(), QStringLiteral("数据版本"), current);
  // One message for a database that is no project, one of a newer program or
  // one with tables missing: the trees would otherwise fail on each table.
  using State = DataVersion::DatabaseCheck::State;
  const DataVersion::DatabaseCheck check = DataVersion::CheckDatabase(myDbProject());
  if (check.state != State::Current) myDbProject().CloseDataBase();
  switch (check.state) {
    case State::Current:
      break;
    case State::Older:
      if (prompt &&
          vb::MsgBox(QStringLiteral("工程版本低,是否转换后打开？\n该工程版本为 V") + check.version,
                     vb::vbYesNo, QStringLiteral("选择")) == vb::vbYes)
        frmConvertVersion::Instance().ShowFor(this, path);
      return;
    case State::Newer:
      Tell(QStringLiteral("打开工程失败,该工程的数据版本 V%1 高于本程序的数据版本 V%2,请用新版程序打开！")
               .arg(check.version, current),
           prompt);
      return;
    case State::NotAProject:
      Tell(QStringLiteral("打开工程失败,该文件不是工程数据库！"), prompt);
      return;
    case State::Incomplete:
      Tell(QStringLiteral("打开工程失败,工程数据库缺少数据表:") + check.missing.join(QStringLiteral("、")),
           prompt);
      return;
  }

  mReadOnlyParts.clear();
  if (!ProjectDatabaseWritable()) mReadOnlyParts << QStringLiteral("工程数据库");
  if (heldElsewhere)
    for (const QString& layer : {QStringLiteral("林区.shp"), QStringLiteral("林带.shp")}) {
      mo::FeatureStore::HoldReadOnly(folder + layer, true);
      mHeldLayers << folder + layer;
    }
  if (!TakeProjectLayer(folder + QStringLiteral("林区.shp"), &ProjectMapLayerPolygon,
                        QStringLiteral("打开工程失败,加载林区图层失败！"),
                        QStringLiteral("林区图层"), prompt) ||
      !TakeProjectLayer(folder + QStringLiteral("林带.shp"), &ProjectMapLayerLine,
                        QStringLiteral("打开工程失败,加载林带图层失败！"),
                        QStringLiteral("林带图层"), prompt)) {
    CloseProject();
    return;
  }

  ApplyRoleAndProject(true);
  AddProjectToList(path);
  SetProtectedLayers();
  setWindowTitle(kTitle + QLatin1Char('[') + path + QLatin1Char(']') +
                 (mReadOnlyParts.isEmpty() ? QString() : QStringLiteral("[只读]")));
  const mo::Rectangle polygons = ProjectMapLayerPolygon->Extent();
  const mo::Rectangle lines = ProjectMapLayerLine->Extent();
  if (polygons.Width() != 0)
    mMap->SetExtent(polygons);
  else if (lines.Width() != 0)
    mMap->SetExtent(lines);
  else
    mMap->SetExtent(mMap->FullExtent());
  if (MoShowControl1) MoShowControl1->AutoSet();
  mProjectPath = path;
  if (mReadOnlyParts.isEmpty()) {
    KeepProjectPrivate(path);
    QString others = folder + QStringLiteral("其它图层");
    myVBFile().CreateDir(others);
  }
  mProjectLock = std::move(lock);
  LoadTreeView1(true);
  if (mReadOnlyParts.isEmpty()) return;
  const QString notice = QStringLiteral("工程以只读方式打开:") + mReadOnlyParts.join(QStringLiteral("、")) +
                         QStringLiteral("无法写入,只能查看,不能修改、审批。");
  if (!unfinished.isEmpty())
    Tell(QStringLiteral("工程有未完成的保存(账户 %1),图层尚未随工程数据库更新,须由该账户重新打开工程完成。\n")
                 .arg(unfinished.join(QStringLiteral("、"))) +
             notice + QStringLiteral("请在其完成后重新打开。"),
         prompt);
  else if (lockState == ProjectLock::State::HeldElsewhere)
    Tell(mProjectLock->Notice() + QStringLiteral("。\n") + notice + QStringLiteral("请在其关闭工程后重新打开。"), prompt);
  else if (heldElsewhere && QFileInfo::exists(ProjectLock::FileOf(path)))
    Tell(mProjectLock->Notice() + QStringLiteral("。\n") + notice + QStringLiteral("请检查工程目录及文件的写入权限。"),
         prompt);
  else
    Tell(notice + QStringLiteral("请检查工程目录及文件的写入权限。"), prompt);
}

bool frmMain::ProjectDatabaseWritable() {
  VBDbOper& db = myDbProject();
  if (!db.State) return false;
  ado::Connection& c = db.Connection;
  // A row written and rolled back: the file and its folder (the journal)
  // must both take it.
  if (!c.BeginTrans()) return false;
  const bool written = c.Execute(
      QStringLiteral("insert into 系统参数(参数名称,参数值) values('写入检查','')"));
  c.RollbackTrans();
  return written;
}

bool frmMain::TakeProjectLayer(const QString& file, std::optional<mo::MapLayer>* member,
                               const QString& loadFailed, const QString& readOnlyPart,
                               bool prompt) {
  const int index = LayerIndexOfFile(file);
  if (index >= 0) {
    const mo::Layer inMap = mMap->Layers().Item(index);
    if (const mo::MapLayer* layer = inMap.AsMapLayer()) *member = *layer;
  }
  if (!*member) {
    MoOpenShp shp;
    *member = shp.AddToMap2(*mMap, file, false, true);
    mLegend->LegendRefresh();
  }
  if (!*member) {
    Tell(loadFailed, prompt);
    return false;
  }
  const std::shared_ptr<mo::Recordset> records = (*member)->Records();
  // A layer is saved through new files beside it: its folder must take them.
  if (!records || !records->Updatable() || !QFileInfo(QFileInfo(file).absolutePath()).isWritable())
    mReadOnlyParts << readOnlyPart;
  return true;
}

void frmMain::CloseProjectAsked() {
  if (UnsavedEdits::MayLeaveAll()) CloseProject();
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (!UnsavedEdits::MayLeaveAll()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void frmMain::CloseProject() {
  // The editor lets go of the project's layers first.
  if (mEdit) mEdit->SetUserAction(0);
  for (std::optional<mo::MapLayer>* member : {&ProjectMapLayerPolygon, &ProjectMapLayerLine}) {
    if (!*member) continue;
    mo::Layers& layers = mMap->Layers();
    const mo::Layer own(**member);
    for (int i = 0; i < layers.Count(); ++i)
      if (layers.Item(i) == own) {
        layers.Remove(i);
        break;
      }
  }
  mLegend->LegendRefresh();
  ProjectMapLayerPolygon.reset();
  ProjectMapLayerLine.reset();
  SelectRecordset.reset();
  SelectPolygonRecordset.reset();
  SelectLineRecordset.reset();
  CurrentHouseholdNode = ctl::Node();
  if (TreeView1) TreeView1->Nodes().Clear();
  ApplyRoleAndProject(false);
  if (myDbProject().State) myDbProject().CloseDataBase();
  for (const QString& layer : mHeldLayers) mo::FeatureStore::HoldReadOnly(layer, false);
  mHeldLayers.clear();
  mProjectLock.reset();
  setWindowTitle(kTitle);
  mProjectPath.clear();
  mReadOnlyParts.clear();
}

// ---- recent-project list -------------------------------------------------------

QString frmMain::ProjectListPath() { return ModelFolder() + QStringLiteral("ProjectList.ini"); }

void frmMain::TestProjectList() {
  const QStringList lines = myVBFile().InputText(ProjectListPath());
  if (lines.isEmpty()) return;
  QStringList kept;
  kept.reserve(lines.size());
  for (const QString& line : lines)
    if (!line.isEmpty() && QFileInfo(line).isFile()) kept << line;
  if (kept != lines) myVBFile().OutputText(ProjectListPath(), kept);
}

void frmMain::AddProjectToList(const QString& path) {
  QStringList lines = myVBFile().InputText(ProjectListPath());
  if (lines.isEmpty()) {
    lines << path;
  } else {
    const int found = lines.indexOf(path);
    if (found < 0)
      lines << path;
    else
      lines.swapItemsAt(found, lines.size() - 1);
  }
  myVBFile().OutputText(ProjectListPath(), lines);
  LoadRecentProjects();
}

void frmMain::LoadRecentProjects() {
  TestProjectList();
  const QStringList lines = myVBFile().InputText(ProjectListPath());
  bar::Band* band = ActiveBar31->Bands(QStringLiteral("最近工程"));
  if (!band) return;
  band->RemoveAllTools();
  for (int i = lines.size() - 1; i >= 0; --i)
    band->AddTool(1000 + i, QStringLiteral("工程列表"))->SetCaption(lines[i]);
}

void frmMain::OpenProjectOfList(bool openLink, bool openLast) {
  const auto none = [this] {
    CloseProject();
    LoadRecentProjects();
    SetProtectedLayers();
  };
  if (openLink) {
    const QString named = FileLink().GetFilePath();
    if (!named.isEmpty()) {
      OpenProjectFile(named, false, true);
      return;
    }
    none();
  }
  if (!openLast) return;
  const QStringList lines = myVBFile().InputText(ProjectListPath());
  if (lines.isEmpty()) {
    none();
    return;
  }
  OpenProjectFile(lines.last(), false, false);
}

void frmMain::LoadTreeView1(bool LoadNext) { TreeLoaders::LoadTreeView1(*this, LoadNext); }
void frmMain::LoadTreeView2(bool LoadNext) { TreeLoaders::LoadCertificateTree(*this, 2, LoadNext); }
void frmMain::LoadTreeView3(bool LoadNext) { TreeLoaders::LoadCertificateTree(*this, 3, LoadNext); }
void frmMain::LoadTreeView4(bool LoadNext) { TreeLoaders::LoadCertificateTree(*this, 4, LoadNext); }
void frmMain::LoadTreeView5(bool LoadNext) { TreeLoaders::LoadCertificateTree(*this, 5, LoadNext); }
void frmMain::LoadTreeView6(bool LoadNext) { TreeLoaders::LoadCertificateTree(*this, 6, LoadNext); }

