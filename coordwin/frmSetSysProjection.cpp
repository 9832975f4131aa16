/*
 * Moves the program's template layers, the system .prj file and the shared coordinate system over
 * to a system the user picks. Showing the dialog loads the shared system into GetCoordinateSystem,
 * the picker works on that member, and the files and the shared system stay as they are until the
 * save. The save runs in stages: detach from the map, back up, convert, replace, and set the
 * shared state last, so that a failing stage can still stop or roll back. Once the layers are
 * detached, each way out of the save puts the county layer back on the map.
 */
#include "coordwin/frmSetSysProjection.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "foundation/SingleWindow.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "coords/MoSiteFormat.h"
#include "coordwin/MainWindowLink.h"
#include "foundation/UserDocuments.h"
#include "foundation/VBFile.h"
#include "map/core/MoOpenShp.h"
#include "map/core/MoShapFile.h"
#include "map/display/frmLegend.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// Ends with a slash, so callers append a bare file name.
QString ModelFolder() { return vb::App::Path() + QStringLiteral("/Model/"); }

// The next free scratch set name under TEMP, taken just before it is written.
QString ScratchName() {
  return myVBFile().NotRepeatFilePath(vb::App::Path() + QStringLiteral("/TEMP/TEMP.shp"));
}

// DetachTemplates compares paths built from two sources that may mix separators. With one
// separator, D:\App/Model and D:/App\Model compare equal.
QString Normalized(QString path) {
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return path;
}

void Tell(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

QString CannotEdit(const QString& name) { return QStringLiteral("[%1]图层无法编辑！").arg(name); }

// An empty file and one that cannot be opened both give an empty array; only `exists` tells them
// apart.
QByteArray Bytes(const QString& path, bool* exists) {
  QFile f(path);
  *exists = f.open(QIODevice::ReadOnly);
  return *exists ? f.readAll() : QByteArray();
}

// Whether every file of the backup set is back, byte for byte, under the
// template's name.
bool SameFiles(const QString& backup, const QString& templ) {
  const QString from = MoShapFile::BasePath(backup);
  const QString to = MoShapFile::BasePath(templ);
  for (const QString& ext : MoShapFile::Extensions()) {
    bool had = false, has = false;
    const QByteArray a = Bytes(from + ext, &had);
    // A file type the backup does not have is not demanded of the template either.
    if (!had) continue;
    // The test of `has` matters for a zero-length backup file: a missing counterpart also reads as
    // an empty array, so the contents compare equal and only `has` shows the loss. Bytes runs
    // first, so `has` is set before it is read.
    if (Bytes(to + ext, &has) != a || !has) return false;
  }
  return true;
}

}  // namespace

frmSetSysProjection::frmSetSysProjection(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("系统坐标系统"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Label1 = new QLabel(QStringLiteral("-"), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setMinimumWidth(vb::Screen::PxX(4800));
  auto* inFrame = new QVBoxLayout(Frame1);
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
  for (QPushButton* b : {Command2, Command3, Command1}) {
    b->setAutoDefault(false);  // no default button
    b->setMinimumWidth(vb::Screen::PxX(1215));
    buttons->addWidget(b);
  }
  auto* all = new QVBoxLayout(this);
  all->addWidget(Frame1);
  all->addLayout(buttons);
  // The window's fixed size follows the layout's size hint: a long system name in Label1 widens
  // it, and the label's minimum width keeps a short one from shrinking it.
  all->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(Command2, Command3);
  setTabOrder(Command3, Command1);

  connect(Command2, &QPushButton::clicked, this, &frmSetSysProjection::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &frmSetSysProjection::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, &frmSetSysProjection::Command1_Click);
}

frmSetSysProjection::~frmSetSysProjection() = default;

// The QPointer turns null by itself when the window is destroyed, so the next call builds a new
// one instead of returning a dangling reference.
frmSetSysProjection& frmSetSysProjection::Instance() {
  static QPointer<frmSetSysProjection> one;
  if (!one) one = new frmSetSysProjection;
  return *one;
}

// SaveSysProjection pairs its backups, recordsets and converted sets with this list by index, so
// entry i of each belongs to name i here.
const QStringList& frmSetSysProjection::Templates() {
  static const QStringList names = {QStringLiteral("旗县界线"), QStringLiteral("注册旗县"),
                                    QStringLiteral("林区"), QStringLiteral("林带")};
  return names;
}

QString frmSetSysProjection::TemplatePath(const QString& name) {
  return ModelFolder() + name + QStringLiteral(".shp");
}

void frmSetSysProjection::showEvent(QShowEvent* event) {
  Form_Load();
  QDialog::showEvent(event);
  CentreOnScreen(this);
}

// Runs at each show event, so a system that was picked but not saved is replaced by the shared one
// at the next opening.
void frmSetSysProjection::Form_Load() {
  GetCoordinateSystem = mySysCoordinateSystem();
  Label1->setText(myMoProjection().CoordinateSystemName(GetCoordinateSystem));
}

// The picker reports to whichever form is registered in GetCoordinateSystemForm, so this form
// registers itself before each showing. The label is refreshed as soon as ShowPicker returns, so
// the choice has to be in GetCoordinateSystem by then.
void frmSetSysProjection::Command2_Click() {
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowPicker();
  Label1->setText(myMoProjection().CoordinateSystemName(GetCoordinateSystem));
}

void frmSetSysProjection::Command1_Click() { close(); }

void frmSetSysProjection::DetachTemplates() {
  MainWindowLink* main = MainWindowLink::Current();
  mo::Map* map = main ? main->Map1() : nullptr;
  if (!map) return;
  for (const QString& name : Templates()) {
    const QString path = Normalized(TemplatePath(name));
    // Start again from the top after each removal, so every copy goes.
    for (int i = 0; i < map->Layers().Count();) {
      // A layer is recognised by its file, not by its name alone. Tag is taken as the folder with
      // its closing separator: "D:/App/Model/" and 林区 give "D:/App/Model/林区.shp". A layer named 林区
      // from another folder does not match and stays on the map.
      const mo::Layer layer = map->Layers().Item(i);
      const QString file =
          Normalized(layer.Tag() + layer.Name() + QStringLiteral(".shp"));
      if (file.compare(path, Qt::CaseInsensitive) == 0) {
        map->Layers().Remove(i);
        i = 0;
      } else {
        ++i;
      }
    }
  }
}

void frmSetSysProjection::ShowCountyLayer() {
  MainWindowLink* main = MainWindowLink::Current();
  mo::Map* map = main ? main->Map1() : nullptr;
  if (!map) return;
  MoOpenShp shp;
  shp.AddToMap2(*map, TemplatePath(QStringLiteral("注册旗县")), false, true);
  // Set after the layer is added, so that the full extent takes it in. `main` needs no test of its
  // own below, because a map is only obtained through it.
  map->SetExtent(map->FullExtent());
  if (frmLegend* legend = main->frmLegend1()) legend->LegendRefresh();
}

void frmSetSysProjection::SaveSysProjection() {
  // Tested before the layers are detached, so this exit has nothing to put back on the map.
  if (GetCoordinateSystem.IsNothing()) {
    Tell(QStringLiteral("请正确设置系统坐标系！"));
    return;
  }
  // The system coordinate system is a projected object; a geographic choice
  // is wrapped as the start-up load wraps one, so that the templates, the
  // .prj and the shared system all describe that geographic system.
  mo::ProjCoordSys chosen;
  if (GetCoordinateSystem.IsProjected()) {
    chosen = GetCoordinateSystem.AsProjCoordSys();
  } else {
    chosen.SetGeoCoordSys(GetCoordinateSystem.AsGeoCoordSys());
  }
  const mo::CoordSys target = chosen;
  const QStringList& names = Templates();

  // From here on no template is a layer of the main map while its files are deleted and replaced.
  // Each later return therefore has to call ShowCountyLayer.
  DetachTemplates();

  // Backups. Without a whole backup of every template a failed replacement
  // could not be undone, so nothing is changed then.
  QStringList backups;
  for (const QString& name : names) {
    const QString backup = ScratchName();
    if (!MoShapFile().CopyShap(TemplatePath(name), backup)) {
      Tell(CannotEdit(name));
      ShowCountyLayer();
      return;
    }
    backups << backup;
  }

  // Convert every template to a scratch set; the templates stay untouched
  // until all four are written.
  QStringList converted;
  {
    // The block ends the life of `shp` and `records` before the replacement starts, so this
    // function no longer holds the templates open when DeleteShap is called on them.
    MoOpenShp shp;
    std::vector<std::shared_ptr<mo::Recordset>> records;
    // All templates are opened before the first export, so one that cannot be read ends the save
    // before any conversion is written.
    for (const QString& name : names) {
      std::shared_ptr<mo::Recordset> rs = shp.GetRecordset(TemplatePath(name));
      if (!rs) {
        Tell(CannotEdit(name));
        ShowCountyLayer();
        return;
      }
      records.push_back(std::move(rs));
    }
    for (int i = 0; i < names.size(); ++i) {
      // Nothing reserves a free name until its set is written, so it is asked for inside the loop;
      // names collected beforehand could all be the same one.
      const QString scratch = ScratchName();
      const QString symbol = ModelFolder() + names[i] + QStringLiteral(".xml");
      const QString scratchSymbol = MoShapFile::BasePath(scratch) + QStringLiteral(".xml");
      bool ok = records[i]->Export(scratch, target);
      // The symbol file travels with the set under the same base name; a template without one
      // converts just as well.
      if (ok && QFileInfo::exists(symbol)) {
        // QFile::copy refuses to overwrite, so a leftover file under this name would make the
        // conversion count as failed.
        QFile::remove(scratchSymbol);
        ok = QFile::copy(symbol, scratchSymbol);
      }
      if (!ok) {
        Tell(QStringLiteral("[%1]图层无法转换,系统坐标系统没有改变！").arg(names[i]));
        ShowCountyLayer();
        return;
      }
      converted << scratch;
    }
  }

  // Replace; on the first failure every template comes back from its backup.
  const QString prj = ModelFolder() + QStringLiteral("SysProjection.prj");
  bool hadPrj = false;
  // Read before the file can be overwritten, since the rollback writes these bytes back.
  const QByteArray oldPrj = Bytes(prj, &hadPrj);
  QString failed;
  // `failed` is both the message and the signal to go on: each later step runs only while it is
  // empty. If deleting the third template fails, the loop stops, no converted set is copied, the
  // .prj is not written, and the rollback restores all the templates, including the untouched
  // fourth.
  for (const QString& name : names)
    if (!MoShapFile().DeleteShap(TemplatePath(name))) {
      failed = CannotEdit(name);
      break;
    }
  for (int i = 0; failed.isEmpty() && i < names.size(); ++i)
    if (!MoShapFile().CopyShap(converted[i], TemplatePath(names[i]))) failed = CannotEdit(names[i]);
  // The templates and SysProjection.prj must name the same system.
  if (failed.isEmpty() && !myMoProjection().WriteCoordinateSystemFile(prj, target))
    failed = QStringLiteral("SysProjection.prj无法写入！");

  if (!failed.isEmpty()) {
    bool restored = true;
    // The results of the delete and the copy are not used, because SameFiles judges the outcome
    // from the files themselves. Once `restored` is false the comparison is skipped, but the
    // remaining templates are still copied back.
    for (int i = 0; i < names.size(); ++i) {
      MoShapFile().DeleteShap(TemplatePath(names[i]));
      MoShapFile().CopyShap(backups[i], TemplatePath(names[i]));
      restored = restored && SameFiles(backups[i], TemplatePath(names[i]));
    }
    if (hadPrj) {
      QFile f(prj);
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(oldPrj);
    }
    if (!restored) {
      // The backups are now the only copies of the templates: they go, under
      // the templates' names, where the next start does not empty them.
      bool kept = true;
      // The copy stands before `&& kept`, so each backup is still copied after an earlier one has
      // failed. A single failure makes the message name TEMP, where the whole backup set lies.
      for (int i = 0; i < names.size(); ++i)
        kept = MoShapFile().CopyShap(backups[i], UserDocumentPath({names[i]}, QStringLiteral(".shp"))) && kept;
      failed += QStringLiteral("\n图层没有全部恢复,备份在") +
                (kept ? UserDocumentFolder() : vb::App::Path() + QStringLiteral("/TEMP")) + QStringLiteral("中。");
    }
    Tell(failed);
    ShowCountyLayer();
    return;
  }

  // The shared state changes only after the templates and the .prj are in place, so a failed save
  // leaves the old system in force for the running program.
  mySysCoordinateSystem() = target;
  myMoSiteFormat().SetProjCoordSysValue(chosen);
  ShowCountyLayer();
  Tell(QStringLiteral("保存成功"));
}
