#include "coordwin/frmSetProjectProjection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <optional>
#include <utility>
#include <vector>

#include "foundation/SingleWindow.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "coordwin/ConversionScratch.h"
#include "coordwin/MainWindowLink.h"
#include "data/ProjectLock.h"
#include "data/ProjectRecords.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "map/core/MoOpenShp.h"
#include "map/core/MoShapFile.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

const QString kPolygonLayer = QStringLiteral("林区");
const QString kLineLayer = QStringLiteral("林带");
const QString kDatabase = QStringLiteral("林权.fpd");

QString WithSeparator(QString folder) {
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// Carries one layer of the source folder into `scratch` (its name kept),
// with its symbol file. The layer is opened with a symbol given, so that
// nothing (no default symbol file) is written beside the source.
bool ConvertLayer(MoOpenShp& shp, const QString& sourceFolder, const QString& name,
                  const QString& scratch, const mo::CoordSys& cs, QString* error) {
  std::optional<mo::Symbol> symbol = mo::Symbol();
  const std::optional<mo::MapLayer> layer = shp.GetLayer(name, symbol);
  const std::shared_ptr<mo::Recordset> records = layer ? layer->Records() : nullptr;
  if (!records) {
    *error = QStringLiteral("[%1]图层无法读取！").arg(name);
    return false;
  }
  if (!records->Export(scratch + name + QStringLiteral(".shp"), cs)) {
    *error = QStringLiteral("[%1]图层无法转换！").arg(name);
    return false;
  }
  // A layer without a symbol file gets a default one when the copy opens.
  const QString xml = myVBFile().ExistingFile(sourceFolder, name + QStringLiteral(".xml"));
  if (!xml.isEmpty() && !vb::App::CopyPrivate(xml, scratch + name + QStringLiteral(".xml"))) {
    *error = QStringLiteral("[%1]图层的符号文件无法复制！").arg(name);
    return false;
  }
  return true;
}

// Renames that can be taken back in reverse order.
class Moves {
 public:
  bool Move(const QString& from, const QString& to) {
    if (!QFile::rename(from, to)) return false;
    mDone.emplace_back(from, to);
    return true;
  }
  void Undo() {
    for (auto it = mDone.rbegin(); it != mDone.rend(); ++it) QFile::rename(it->second, it->first);
    mDone.clear();
  }

 private:
  std::vector<std::pair<QString, QString>> mDone;
};

}  // namespace

frmSetProjectProjection::frmSetProjectProjection(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("工程坐标系统"));
  // A fixed dialog without minimise and maximise boxes.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Label2 = new QLabel(QStringLiteral("工程目录:"), Frame1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Text1 = new QLineEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  Text1->setMinimumWidth(vb::Screen::PxX(4200));
  Command4 = new QPushButton(QStringLiteral("..."), Frame1);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command4->setFixedWidth(vb::Screen::PxX(495));
  Label1 = new QLabel(QStringLiteral("-"), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  QPalette red = Label1->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label1->setPalette(red);

  auto* row = new QHBoxLayout;
  row->addWidget(Label2);
  row->addWidget(Text1, 1);
  row->addWidget(Command4);
  auto* inFrame = new QVBoxLayout(Frame1);
  inFrame->addLayout(row);
  inFrame->addWidget(Label1);

  Command2 = new QPushButton(QStringLiteral("新坐标系统"), this);
  Command3 = new QPushButton(QStringLiteral("保存"), this);
  vb::Declare(Command3, vb::Effect::Saves);
  Command1 = new QPushButton(QStringLiteral("返回"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command3->setObjectName(QStringLiteral("Command3"));
  Command1->setObjectName(QStringLiteral("Command1"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // No default button: Enter presses nothing.
  for (QPushButton* b : {Command4, Command2, Command3, Command1}) b->setAutoDefault(false);
  for (QPushButton* b : {Command2, Command3, Command1}) {
    b->setMinimumWidth(vb::Screen::PxX(1215));
    buttons->addWidget(b);
  }

  auto* all = new QVBoxLayout(this);
  all->addWidget(Frame1);
  all->addLayout(buttons);
  all->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(Text1, Command4);
  setTabOrder(Command4, Command2);
  setTabOrder(Command2, Command3);
  setTabOrder(Command3, Command1);

  connect(Command4, &QPushButton::clicked, this, &frmSetProjectProjection::Command4_Click);
  connect(Command2, &QPushButton::clicked, this, &frmSetProjectProjection::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &frmSetProjectProjection::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, &frmSetProjectProjection::Command1_Click);
}

frmSetProjectProjection::~frmSetProjectProjection() = default;

frmSetProjectProjection& frmSetProjectProjection::Instance() {
  static QPointer<frmSetProjectProjection> one;
  if (!one) one = new frmSetProjectProjection;
  return *one;
}

bool frmSetProjectProjection::ProjectNeedsConversion(const QString& path, QString* question) {
  const mo::CoordSys project =
      myMoProjection().ReadCoordinateSystemFile(myVBFile().ToPath(path) + kPolygonLayer +
                                                QStringLiteral(".shp"));
  QString projectName, systemName;
  if (myMoProjection().SameCoordinateSystem(project, mySysCoordinateSystem(), &projectName,
                                            &systemName))
    return false;
  if (question)
    *question = QStringLiteral("工程坐标系统与系统坐标系统不符合,是否转换后打开？\n系统坐标系统=") +
                systemName + QStringLiteral("\n该工程坐标系统=") + projectName;
  return true;
}

bool frmSetProjectProjection::WriteConvertedProject(const QString& sourceFolder,
                                                    const QString& targetFolder,
                                                    const mo::CoordSys& cs, QString* error) {
  QString why;
  const bool ok = [&] {
    const QString source = WithSeparator(sourceFolder);
    const QString target = WithSeparator(targetFolder);
    const QString sourceReal = QFileInfo(source).canonicalFilePath();
    if (!sourceReal.isEmpty() && sourceReal == QFileInfo(target).canonicalFilePath()) {
      why = QStringLiteral("目标目录就是原工程目录,请另选目录！");
      return false;
    }
    // A project that another installation has open is not replaced under it;
    // the lock is held while the files change.
    ProjectLock lock;
    if (!ProjectLock::HeldHere(target + kDatabase) && QFileInfo(target).isDir() &&
        lock.Take(target + kDatabase) != ProjectLock::State::Held) {
      why = lock.Notice() + QStringLiteral(",不能写入该目录！");
      return false;
    }
    // Marked as this installation's, so that an opening of the target after
    // a stop knows what it may remove (ConversionScratch::Tidy).
    QTemporaryDir scratchDir(target + ConversionScratch::Prefix() + QStringLiteral("XXXXXX"));
    if (!scratchDir.isValid() || !ConversionScratch::MarkOrigin(scratchDir.path(), target)) {
      why = QStringLiteral("目标目录无法写入！");
      return false;
    }
    const QString scratch = WithSeparator(scratchDir.path());

    {
      MoOpenShp shp;
      QString folder = source;
      if (!shp.OpenDataBase(folder, true)) {
        why = QStringLiteral("工程目录无法打开！");
        return false;
      }
      if (!ConvertLayer(shp, source, kPolygonLayer, scratch, cs, &why)) return false;
      if (!ConvertLayer(shp, source, kLineLayer, scratch, cs, &why)) return false;
    }
    const QString database = myVBFile().ExistingFile(source, kDatabase);
    if (database.isEmpty() || !vb::App::CopyPrivate(database, scratch + kDatabase)) {
      why = kDatabase + QStringLiteral("无法复制！");
      return false;
    }

    // Everything is written: the files of the same names in the target go
    // aside (the whole file set of each layer, so that no old index stays
    // beside a new layer), the new ones take their place, and the old ones
    // are deleted with the scratch folder. A rename that fails puts every
    // file back where it was.
    const QString aside = scratch + ConversionScratch::Aside() + QLatin1Char('/');
    if (!QDir().mkpath(aside)) {
      why = QStringLiteral("目标目录无法写入！");
      return false;
    }
    QStringList replaced;
    for (const QString& layer : {kPolygonLayer, kLineLayer})
      for (const QString& ext : MoShapFile::Extensions()) {
        const QString old = myVBFile().ExistingFile(target, layer + ext);
        if (!old.isEmpty()) replaced << old;
      }
    if (const QString old = myVBFile().ExistingFile(target, kDatabase); !old.isEmpty()) replaced << old;

    // The new files get the modes of those they replace (or of new files there).
    QStringList written = QDir(scratch).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    written.removeAll(ProjectRecords::Origin());
    for (const QString& name : written) vb::FileModes::GiveModeOf(target + name, scratch + name);
    Moves moves;
    for (const QString& old : replaced)
      if (!moves.Move(old, aside + QFileInfo(old).fileName())) {
        moves.Undo();
        why = QStringLiteral("目标目录中的文件%1无法替换！").arg(QFileInfo(old).fileName());
        return false;
      }
    for (const QString& name : written)
      if (!moves.Move(scratch + name, target + name)) {
        moves.Undo();
        why = QStringLiteral("文件%1无法写入目标目录！").arg(name);
        return false;
      }
    return true;
  }();
  if (!ok && error) *error = why;
  return ok;
}

void frmSetProjectProjection::showEvent(QShowEvent* event) {
  if (!mLoaded) Form_Load();
  QDialog::showEvent(event);
  CentreOnScreen(this);
}

void frmSetProjectProjection::done(int r) {
  Form_Unload();
  QDialog::done(r);
}

void frmSetProjectProjection::Form_Load() {
  mLoaded = true;
  Text1->clear();
  GetCoordinateSystem = mySysCoordinateSystem();
  mSourceSystem = mo::CoordSys();
  mSourceName.clear();
  mTargetName = myMoProjection().CoordinateSystemName(GetCoordinateSystem);
  RewriteLabel();
}

void frmSetProjectProjection::Form_Unload() {
  mLoaded = false;
  GetCoordinateSystem = mo::CoordSys();
  mSourceSystem = mo::CoordSys();
  mSourceName.clear();
  mTargetName.clear();
}

void frmSetProjectProjection::RewriteLabel() {
  Label1->setText(mSourceName + QStringLiteral(" => ") + mTargetName);
}

void frmSetProjectProjection::LoadProject(const QString& path) {
  if (!mLoaded) Form_Load();
  Text1->setText(path);
  mSourceSystem = myMoProjection().ReadCoordinateSystemFile(myVBFile().ToPath(path) +
                                                            kPolygonLayer + QStringLiteral(".shp"));
  mSourceName = myMoProjection().CoordinateSystemName(mSourceSystem);
  RewriteLabel();
}

void frmSetProjectProjection::Command4_Click() {
  const QString path =
      myVBDialog().OpenDialog(QStringLiteral("工程文件"), QStringLiteral("fpd"), QString(),
                              QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (path.isEmpty()) return;
  // The open project's files cannot be read while it is open on the map.
  if (MainWindowLink* main = MainWindowLink::Current(); main && path == main->ProjectPath()) {
    if (vb::MsgBox(QStringLiteral("该工程正在打开,是否关闭？"), vb::vbYesNo,
                   QStringLiteral("选择")) != vb::vbYes)
      return;
    main->CloseProject();
  }
  LoadProject(path);
}

void frmSetProjectProjection::Command2_Click() {
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowPicker();
  mTargetName = myMoProjection().CoordinateSystemName(GetCoordinateSystem);
  RewriteLabel();
}

void frmSetProjectProjection::Command1_Click() { close(); }

void frmSetProjectProjection::ConvertProject() {
  const QString title = QStringLiteral("提示");
  // Systems are the same when PROJ finds them equivalent: two systems
  // outside the library are both "未知坐标系统" and still differ.
  if (myMoProjection().SameCoordinateSystem(mSourceSystem, GetCoordinateSystem)) {
    vb::MsgBox(QStringLiteral("目的坐标系统跟原坐标系统一样,无需转换！"), vb::vbInformation, title);
    Command2->setFocus();
    return;
  }
  if (GetCoordinateSystem.IsNothing()) {
    vb::MsgBox(QStringLiteral("请正确设置系统坐标系！"), vb::vbInformation, title);
    Command2->setFocus();
    return;
  }
  const QString projectFile = Text1->text();
  if (projectFile.isEmpty() || !QFileInfo(projectFile).isFile()) {
    vb::MsgBox(QStringLiteral("请正确的工程文件！"), vb::vbInformation, title);
    Command4->setFocus();
    return;
  }
  // Coordinates of no known system cannot be carried into another one;
  // writing them unchanged under the new system would mislabel them.
  if (!mSourceSystem.IsDefined()) {
    vb::MsgBox(QStringLiteral("该工程没有坐标系统(林区.prj),无法转换！"), vb::vbInformation, title);
    Command2->setFocus();
    return;
  }
  QString target =
      myVBDialog().SaveDialog(QStringLiteral("工程目录"), QString(), QString(),
                              QStringLiteral("请选择保存文件的位置"), 0, QString(),
                              QStringLiteral("林权工程"));
  if (target.isEmpty()) return;
  // The open project's files are in use on the map: replacing them would
  // pull its database from under the main window.
  if (MainWindowLink* main = MainWindowLink::Current(); main && !main->ProjectPath().isEmpty()) {
    const QString open = QFileInfo(myVBFile().ToPath(main->ProjectPath())).canonicalFilePath();
    if (!open.isEmpty() && open == QFileInfo(target).canonicalFilePath()) {
      vb::MsgBox(QStringLiteral("目标目录是正在打开的工程目录,请另选目录！"), vb::vbInformation,
                 title);
      return;
    }
  }
  myVBFile().CreateDir(target);

  QString error;
  if (!WriteConvertedProject(myVBFile().ToPath(projectFile), target, GetCoordinateSystem,
                             &error)) {
    vb::MsgBox(QStringLiteral("工程转换失败,原工程和目标目录都没有改变。\n") + error,
               vb::vbInformation, title);
    return;
  }
  if (vb::MsgBox(QStringLiteral("保存成功,是否打开新工程？"), vb::vbYesNo, title) != vb::vbYes)
    return;
  // Without a main window there is nothing to open the copy in.
  if (MainWindowLink* main = MainWindowLink::Current())
    main->OpenProjectFile(target + kDatabase, false, true);
  close();
}
