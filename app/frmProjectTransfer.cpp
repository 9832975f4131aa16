/*
 * Runs the three dialogs that import another project into the open one, export part of it to a
 * folder and delete a region from it. Each handler checks its input, shows a message and stops at
 * the first thing that fails, then hands the real work to ProjectTransfer or
 * mFunction::DeleteRegion with the stores or layers of the main window's project. Export and
 * delete share frmRegionWindow, which owns the region picker and the buttons, while each supplies
 * its own Command1_Click. After an import or a deletion the main window's map and trees are
 * reloaded, since they would still show the old content.
 */
#include "app/frmProjectTransfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/ProjectLeftovers.h"
#include "app/RegionPicker.h"
#include "app/frmMain.h"
#include "data/ParameterStores.h"
#include "data/Roles.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "foundation/VBProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "registry/Deletion.h"
#include "registry/ProjectTransfer.h"
#include "standards/MoLayerStandard.h"

namespace {

// A project whose 数据版本 differs from this text can still be imported, but only after the user
// agrees.
const QString kDataVersion = QStringLiteral("4.1.1");

void Tell(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

Qt::WindowFlags DialogFlags() {
  return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

QLabel* StatusLine(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("Label2"));
  // palette() yields a copy, so the changed colour takes effect only when it is set back on the
  // label.
  QPalette red = label->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(red);
  return label;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// The editable store of a project layer; null when it is not open or cannot
// be edited.
mo::FeatureStore* StoreOf(const std::optional<mo::MapLayer>& layer) {
  // The checks run from the layer to its records to its store, as each may be absent. The bare
  // pointer returned does not keep the store alive, so the layer must stay open while a caller
  // uses it.
  if (!layer) return nullptr;
  const std::shared_ptr<mo::Recordset> rs = layer->Records();
  if (!rs || !rs->Store() || !rs->Store()->Updatable()) return nullptr;
  return rs->Store().get();
}

// `instance` is a static QPointer in each ShowWindow. The windows delete themselves on close,
// which sets it to null, so it never points at a destroyed window.
template <class W>
W* Single(QPointer<W>& instance, frmMain* main) {
  return ShowSingleWindow(instance, [main] { return new W(main); });
}

}  // namespace

// ---- 导入工程 --------------------------------------------------------------------

frmProjectImport::frmProjectImport(frmMain* main) : QDialog(main, DialogFlags()), mMain(main) {
  setObjectName(QStringLiteral("frmProjectImport"));
  setWindowTitle(QStringLiteral("导入工程"));
  setAttribute(Qt::WA_DeleteOnClose);
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  // The path cannot be typed: it comes from the file dialog in Command1_Click.
  Text1->setReadOnly(true);
  Command1 = Button("Command1", "...", this);
  Label2 = StatusLine(QStringLiteral("提示:选择工程路径后点击[导入]"), this);
  Check1 = new QCheckBox(QStringLiteral("检查重复记录"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  Command2 = Button("Command2", "导入", this);
  Command3 = Button("Command3", "返回", this);
  auto* path = new QHBoxLayout;
  path->addWidget(new QLabel(QStringLiteral("工程目录:"), this));
  path->addWidget(Text1, 1);
  path->addWidget(Command1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  bottom->addWidget(Check1);
  bottom->addWidget(Command2);
  bottom->addWidget(Command3);
  auto* all = new QVBoxLayout(this);
  all->addLayout(path);
  all->addLayout(bottom);
  resize(420, 110);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
}

frmProjectImport* frmProjectImport::ShowWindow(frmMain* main) {
  static QPointer<frmProjectImport> instance;
  return Single(instance, main);
}

void frmProjectImport::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("工程文件"), QStringLiteral("fpd"), QString(),
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  // A cancelled dialog gives an empty path, which passes both tests and leaves the earlier choice
  // in Text1.
  if (!path.isEmpty() && path == mMain->ProjectPath()) {
    Tell(QStringLiteral("您选择的工程是本工程,请选择其它工程！"));
    Command1->setFocus();
    return;
  }
  if (!path.isEmpty()) Text1->setText(path);
}

void frmProjectImport::Command2_Click() {
  if (!Roles::Require(Roles::Clerk())) return;
  if (Text1->text().isEmpty()) {
    Tell(QStringLiteral("请选择导入的工程文件！"));
    Command1->setFocus();
    return;
  }
  // The plain comparison misses another spelling of the same file, such as one through a link or
  // with "..", so the canonical paths are compared too. Importing a project into itself is refused
  // either way.
  if (Text1->text() == mMain->ProjectPath() ||
      QFileInfo(Text1->text()).canonicalFilePath() == QFileInfo(mMain->ProjectPath()).canonicalFilePath()) {
    Tell(QStringLiteral("您选择的工程是本工程,请选择其它工程！"));
    Text1->clear();
    Command1->setFocus();
    return;
  }
  if (mRunning) return;  // one import at a time
  // The import runs inside this handler, so a second click gets this far only if events are
  // processed meanwhile; the flag then turns it away.
  mRunning = true;
  Label2->setText(QStringLiteral("开始导入..."));
  ImportProject(Text1->text());
  Label2->setText(QStringLiteral("导入完毕！"));
  mRunning = false;
}

// Everything that can be checked beforehand comes first: the source's two layers, its database and
// version, then whether this project's layers can be edited. Each of these returns before
// ImportProject of ProjectTransfer is called.
void frmProjectImport::ImportProject(const QString& path) {
  // The layers are looked for beside the project file: for D:/a/x.fpd the folder is D:/a/ and the
  // polygon layer D:/a/林区.shp.
  const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
  MoLayerStandard& standard = myMoLayerStandard();
  RecordsetPtr none;
  if (!standard.AscertainLayer(QStringLiteral("林相图层"), QStringLiteral("面"), none,
                               folder + QStringLiteral("林区.shp"))) {
    Tell(QStringLiteral("打开工程的林区图层不符合标准！"));
    return;
  }
  // Lets go of any recordset left by the polygon check before the variable serves the line check.
  none.reset();
  if (!standard.AscertainLayer(QStringLiteral("林相图层"), QStringLiteral("线"), none,
                               folder + QStringLiteral("林带.shp"))) {
    Tell(QStringLiteral("打开工程的林带图层不符合标准！"));
    return;
  }
  {
    VBDbOper source;
    if (!source.OpenDataBaseAccess(path, mySettings().DatabasePassword(), false)) {
      Tell(QStringLiteral("本工程数据库连接失败！"));
      return;
    }
    const QString version = GetParameterDB2(source, QStringLiteral("数据版本"), QString());
    source.CloseDataBase();
    // The same version skips the question. Any other text, an empty one included, asks, and every
    // answer but 是 ends the import.
    if (version != kDataVersion &&
        vb::MsgBox(QStringLiteral("工程数据版本不同,可能无法正常导入,继续导入吗？\n本工程数据版本为 V") + kDataVersion +
                       QStringLiteral("\n导入工程数据版本为 V") + version,
                   vb::vbYesNo, QStringLiteral("提示")) != vb::vbYes)
      return;
  }
  // Both stores are required, even when the source holds patches of one kind only.
  mo::FeatureStore* polygons = StoreOf(mMain->ProjectMapLayerPolygon);
  if (!polygons) {
    Tell(QStringLiteral("工程林区图层无法编辑..."));
    return;
  }
  mo::FeatureStore* lines = StoreOf(mMain->ProjectMapLayerLine);
  if (!lines) {
    Tell(QStringLiteral("工程林带图层无法编辑..."));
    return;
  }
  ProjectTransfer::Counts counts;
  QString why;
  VBProgressBar progress;
  if (!ProjectTransfer::ImportProject(myDbProject(), path, polygons, lines, Check1->isChecked(), &counts, &why,
                                      &progress)) {
    Tell(QStringLiteral("导入失败,本工程未改变:") + why);
    return;
  }
  if (mMain->Map1()) mMain->Map1()->Refresh();
  mMain->RefreshRegisterTrees();
  // The summary appears only when something was passed over: 120 records imported with none
  // skipped stays silent, while 3 skipped records bring up all four counts.
  if (counts.rowsPassed > 0 || counts.featuresPassed > 0)
    Tell(QStringLiteral("导入完毕：导入记录%1条、图斑%2个；跳过已有或无法写入的记录%3条，跳过图斑%4个。")
             .arg(counts.rows)
             .arg(counts.features)
             .arg(counts.rowsPassed)
             .arg(counts.featuresPassed));
}

// ---- 导出工程 --------------------------------------------------------------------

frmRegionWindow::frmRegionWindow(frmMain* main, const char* name, const char* caption, bool households,
                                 const char* status, const char* run)
    : QDialog(main, DialogFlags()), mMain(main) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(QString::fromUtf8(caption));
  setAttribute(Qt::WA_DeleteOnClose);
  Regions = new RegionPicker(households, this);
  Label2 = StatusLine(QString::fromUtf8(status), this);
  Command1 = Button("Command1", run, this);
  Command1->setDefault(true);
  Command2 = Button("Command2", "返回(&C)", this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  bottom->addWidget(Command1);
  bottom->addWidget(Command2);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Regions);
  all->addLayout(bottom);
  // The call is made at click time, when the derived window is fully built, so it reaches that
  // window's own Command1_Click.
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
}

void frmRegionWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for instance on restoring a minimized window,
  // and loads nothing. The empty-list test keeps the user's choice when a filled window is shown
  // again.
  if (!event->spontaneous() && Regions->Combo1->count() == 0) Regions->Form_Load();
}

frmProjectExport::frmProjectExport(frmMain* main)
    : frmRegionWindow(main, "frmProjectExport", "导出工程", true, "提示:选择单位后点击[导出]按钮", "导出(&O)") {}

frmProjectExport* frmProjectExport::ShowWindow(frmMain* main) {
  static QPointer<frmProjectExport> instance;
  return Single(instance, main);
}

void frmProjectExport::Command1_Click() {
  if (Regions->Township().isEmpty()) {
    Tell(QStringLiteral("请选择要导出的苏木镇或嘎查村！"));
    return;
  }
  const QString folder = myVBDialog().SaveDialog(QStringLiteral("工程目录"), QString(), QString(),
                                                 QStringLiteral("请选择保存文件的位置"), 0, QString(),
                                                 QStringLiteral("林权工程"));
  if (folder.trimmed().isEmpty()) return;
  ProjectTransfer::Scope scope;
  // The narrowest level chosen wins. With a township and a village but no household, the scope is
  // Village with the village's code.
  if (!Regions->Household().isEmpty()) {
    scope.kind = ProjectTransfer::Scope::Household;
    scope.code = Regions->Household();
  } else if (!Regions->Village().isEmpty()) {
    scope.kind = ProjectTransfer::Scope::Village;
    scope.code = Regions->Village();
  } else {
    // `kind` keeps its default here, so that default has to stand for a township.
    scope.code = Regions->Township();
  }
  Label2->setText(QStringLiteral("提示:正在导出..."));
  Command1->setEnabled(false);
  ProjectTransfer::Counts counts;
  QString why;
  // Unlike StoreOf, this does not ask for an updatable store, so a read-only project can be
  // exported. A layer that is not open gives null.
  auto store = [](const std::optional<mo::MapLayer>& layer) -> mo::FeatureStore* {
    const std::shared_ptr<mo::Recordset> rs = layer ? layer->Records() : nullptr;
    return rs ? rs->Store().get() : nullptr;
  };
  const QString target = QFileInfo(folder).absoluteFilePath();
  VBProgressBar progress;
  const bool ok = ProjectTransfer::ExportScope(myDbProject(), scope, store(mMain->ProjectMapLayerPolygon),
                                               store(mMain->ProjectMapLayerLine), target, &counts, &why, &progress);
  Command1->setEnabled(true);
  // Told before the result is tested, so the leftovers are reported after a failed export as well.
  if (!counts.left.isEmpty()) Tell(ProjectLeftovers::Text(counts.left));
  if (!ok) {
    Label2->setText(QStringLiteral("提示:导出失败！"));
    Tell(QStringLiteral("导出失败:") + why);
    return;
  }
  Label2->setText(QStringLiteral("提示:导出完毕！"));
  if (vb::MsgBox(QStringLiteral("保存成功,是否打开导出工程？"), vb::vbYesNo, QStringLiteral("提示")) == vb::vbYes)
    mMain->OpenProjectFile(target + QStringLiteral("/林权.fpd"), false, true);
}

// ---- 删除工程 --------------------------------------------------------------------

frmProjectDelete::frmProjectDelete(frmMain* main)
    : frmRegionWindow(main, "frmProjectDelete", "删除工程", false, "提示:选择单位后点击[删除]按钮", "删除(&O)") {
  // Enter never deletes: 删除 is pressed by the mouse or its access key.
  vb::Declare(Command1, vb::Effect::Changes);
}

frmProjectDelete* frmProjectDelete::ShowWindow(frmMain* main) {
  static QPointer<frmProjectDelete> instance;
  return Single(instance, main);
}

void frmProjectDelete::Command1_Click() {
  if (Regions->Township().isEmpty()) {
    Tell(QStringLiteral("请选择要删除的苏木镇或嘎查村！"));
    return;
  }
  // StoreOf serves only as a test here; the deletion itself is given the layers. Both must be
  // editable, whichever kind of patch the region has.
  if (!StoreOf(mMain->ProjectMapLayerLine)) {
    Tell(QStringLiteral("林带图层无法编辑！"));
    return;
  }
  if (!StoreOf(mMain->ProjectMapLayerPolygon)) {
    Tell(QStringLiteral("林区图层无法编辑！"));
    return;
  }
  const bool village = !Regions->Village().isEmpty();
  Command1->setEnabled(false);
  Label2->setText(QStringLiteral("提示:正在删除..."));
  mo::MapLayer* polygons = mMain->ProjectMapLayerPolygon ? &*mMain->ProjectMapLayerPolygon : nullptr;
  mo::MapLayer* lines = mMain->ProjectMapLayerLine ? &*mMain->ProjectMapLayerLine : nullptr;
  VBProgressBar progress;
  // The code and the flag must agree: a chosen village passes its own code with true, otherwise
  // the township's code goes with false.
  const bool deleted = mFunction::DeleteRegion(village ? Regions->Village() : Regions->Township(), village,
                                               polygons, lines, &progress);
  // Enabled again before the result is looked at, so the window stays usable after either outcome.
  Command1->setEnabled(true);
  if (!deleted) {
    // Without a deletion the starting hint returns, and the tree and map are left alone.
    Label2->setText(QStringLiteral("提示:选择单位后点击[删除]按钮"));
    return;
  }
  Label2->setText(QStringLiteral("提示:删除完毕！"));
  mMain->LoadTreeView1(true);
  if (mMain->Map1()) mMain->Map1()->Refresh();
}
