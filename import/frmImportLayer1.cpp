/*
 * Takes a shapefile from the user's choice to the attribute check. Command1_Click makes a working
 * copy, Identify reads its standard, geometry and coordinate system into mStandard, mGeometry and
 * the text of Label2, and RefreshControls turns those into options and enabled buttons. mSource is
 * the shared state: empty means nothing is loaded, and each step that writes a new file
 * (standardizing, reprojecting) moves mSource on to it. Command4_Click hands mSource to
 * frmImportLayer2 and hides this window, which still owns the folder the file lies in.
 */
#include "import/frmImportLayer1.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "import/frmImportLayer2.h"
#include "map/core/MoNormal.h"
#include "map/core/MoShapFile.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "standards/MoLayerStandard.h"
#include "standards/frmLayerStandardize.h"

namespace {

// Compared for equality with what IdentifyLayerName returns, so one changed character would make
// matching files count as non-standard. kImportStandard is also the target handed to the
// standardizing window.
const QString kImportStandard = QStringLiteral("导入图层");
const QString kTrimbleStandard = QStringLiteral("Trimble图层");

// The QPointer turns null by itself when the closed window is deleted, which is how ShowWindow
// knows to make a new one. It is returned by reference so that ShowWindow can store into it.
QPointer<frmImportLayer1>& TheWindow() {
  static QPointer<frmImportLayer1> w;
  return w;
}

QRadioButton* Indicator(const QString& caption, QWidget* parent) {
  auto* b = new QRadioButton(caption, parent);
  // The options only show what the identification found; a click is put
  // back by the refresh, so each is set on its own.
  b->setAutoExclusive(false);
  return b;
}

}  // namespace

frmImportLayer1::frmImportLayer1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("导入图层"));
  setAttribute(Qt::WA_DeleteOnClose);

  auto* frame = new QGroupBox(QStringLiteral("选择文件"), this);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel(QStringLiteral("文件路径："), frame));
  Text1 = new QLineEdit(frame);
  Text1->setReadOnly(true);
  Text1->setMinimumWidth(320);
  fileRow->addWidget(Text1, 1);
  Command1 = new QPushButton(QStringLiteral("..."), frame);
  Command1->setFixedWidth(32);
  fileRow->addWidget(Command1);

  auto* standardFrame = new QGroupBox(QStringLiteral("数据标准类型"), frame);
  auto* standardBox = new QVBoxLayout(standardFrame);
  Option2 = Indicator(QStringLiteral("标准矢量数据"), standardFrame);
  Option1 = Indicator(QStringLiteral("TrimbleGPS数据"), standardFrame);
  Option5 = Indicator(QStringLiteral("非标准数据"), standardFrame);
  Command2 = new QPushButton(QStringLiteral("标准化"), standardFrame);
  auto* lastStandard = new QHBoxLayout;
  lastStandard->addWidget(Option5);
  lastStandard->addStretch(1);
  lastStandard->addWidget(Command2);
  standardBox->addWidget(Option2);
  standardBox->addWidget(Option1);
  standardBox->addLayout(lastStandard);

  auto* typeFrame = new QGroupBox(QStringLiteral("林权图层类型"), frame);
  auto* typeBox = new QVBoxLayout(typeFrame);
  Option4 = Indicator(QStringLiteral("林区图层"), typeFrame);
  Option3 = Indicator(QStringLiteral("林带图层"), typeFrame);
  typeBox->addWidget(Option4);
  typeBox->addWidget(Option3);
  typeBox->addStretch(1);

  auto* systemFrame = new QGroupBox(QStringLiteral("坐标系统类型"), frame);
  auto* systemBox = new QHBoxLayout(systemFrame);
  Label2 = new QLabel(UnknownSystem(), systemFrame);
  Command5 = new QPushButton(QStringLiteral("设置"), systemFrame);
  systemBox->addWidget(Label2, 1);
  systemBox->addWidget(Command5);

  auto* frameBox = new QGridLayout(frame);
  frameBox->addLayout(fileRow, 0, 0, 1, 2);
  frameBox->addWidget(standardFrame, 1, 0);
  frameBox->addWidget(typeFrame, 1, 1);
  frameBox->addWidget(systemFrame, 2, 0, 1, 2);

  Command4 = new QPushButton(QStringLiteral("下一步"), this);
  Command3 = new QPushButton(QStringLiteral("取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command4);
  buttons->addWidget(Command3);

  auto* box = new QVBoxLayout(this);
  box->addWidget(frame);
  box->addLayout(buttons);
  // The dialog follows its layout's size hint, so a long coordinate system name in Label2 resizes
  // the window and the user cannot.
  box->setSizeConstraint(QLayout::SetFixedSize);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  // Listens to clicked, not toggled: the setChecked calls inside RefreshControls emit toggled but
  // not clicked, so the refresh cannot start itself again.
  for (QRadioButton* o : {Option1, Option2, Option3, Option4, Option5})
    connect(o, &QRadioButton::clicked, this, [this] { RefreshControls(); });
  // With mSource still empty this leaves just "..." and "取消" usable.
  RefreshControls();
}

// The check works in the working folder, which goes with this window.
frmImportLayer1::~frmImportLayer1() { delete frmImportLayer2::Instance(); }

// A window that is already loaded is reused with its source and options, and takes the new link.
frmImportLayer1* frmImportLayer1::ShowWindow(QWidget* owner, const LayerImportLink& link) {
  QPointer<frmImportLayer1>& w = TheWindow();
  // Has to be read before the window is made, as w is no longer null afterwards.
  const bool made = !w;
  if (made) w = new frmImportLayer1(owner);
  w->mLink = link;
  w->show();
  w->raise();
  w->activateWindow();
  // A run of an earlier session that stopped half-way is told once, when
  // the wizard starts anew.
  if (made) {
    const QString note = LayerImport::TakeStoppedNote(myDbProject());
    if (!note.isEmpty()) vb::MsgBox(note, vb::vbInformation, QStringLiteral("提示"));
  }
  return w;
}

frmImportLayer1* frmImportLayer1::Instance() { return TheWindow(); }

void frmImportLayer1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance on restoring a minimized
  // window, and must not move a window the user has placed. A show() from code, as on coming back
  // from the check, centres it again.
  if (event->spontaneous()) return;
  CentreOnScreen(this);
}

// ---- choosing and identifying ----------------------------------------------------

void frmImportLayer1::Command1_Click() {
  const QString chosen = myVBDialog().OpenDialog(QStringLiteral("Shape文件"), QStringLiteral("shp"),
                                                 QString(), QStringLiteral("请选择打开文件的位置"), 1,
                                                 QString(), QString());
  // A cancelled dialog keeps the file chosen before.
  if (chosen.isEmpty()) return;
  Text1->setText(chosen);
  // From here on the path has two forms: Text1 keeps the user's own file for display and for
  // Chosen in the next step, while the work is done on mSource.
  mSource = MakeWorkingCopy(chosen);
  if (mSource.isEmpty()) {
    // The results of the previous file go as well, since its working folder was already removed by
    // MakeWorkingCopy.
    mStandard.clear();
    mGeometry.clear();
    Label2->setText(UnknownSystem());
    vb::MsgBox(QStringLiteral("源文件无法复制,无法导入！"), vb::vbInformation, QStringLiteral("提示"));
  } else {
    Identify(mSource);
  }
  RefreshControls();
}

QString frmImportLayer1::MakeWorkingCopy(const QString& chosen) {
  mWork.reset();  // the previous file's working folder goes
  const QString temp = vb::App::Path() + QStringLiteral("/TEMP");
  // QTemporaryDir makes only the last folder of its template, so TEMP has to exist first.
  QDir().mkpath(temp);
  auto work = std::make_unique<QTemporaryDir>(temp + QStringLiteral("/导入图层-XXXXXX"));
  // Until the copy has succeeded the folder belongs to the local pointer, so each early return
  // deletes it together with any files already copied.
  if (!work->isValid()) return QString();
  const QString copy =
      work->path() + QLatin1Char('/') + myVBFile().PathToNameShort(chosen) + QStringLiteral(".shp");
  // The set is copied as it is found (any case of its extensions), and the
  // copy has lower-case extensions.
  if (!MoShapFile().CopyShap(chosen, copy) || !QFileInfo::exists(copy)) return QString();
  mWork = std::move(work);
  return copy;
}

// The three results are independent: a file can match no standard and still have a known geometry
// and system. Label2 is more than display, because RefreshControls and Command5_Click read the
// system's state back from its text.
void frmImportLayer1::Identify(const QString& path) {
  RecordsetPtr none;
  mStandard = myMoLayerStandard().IdentifyLayerName(none, path);
  RecordsetPtr records;
  mGeometry = myMoNormal().GetType(records, path);
  Label2->setText(
      myMoProjection().GetCoordinateSystemInfo(myMoProjection().ReadCoordinateSystemFile(path)));
}

// Works only from mSource, mStandard, mGeometry and Label2, so it has to run after each change to
// them. For a "面" file of 导入图层 with a known system it checks Option4 and Option2 and enables
// "下一步"; if the system is unknown, "设置" is enabled instead and "下一步" stays off.
void frmImportLayer1::RefreshControls() {
  if (mSource.isEmpty()) {
    for (QRadioButton* o : {Option1, Option2, Option3, Option4, Option5}) o->setChecked(false);
    Command2->setEnabled(false);
    Command4->setEnabled(false);
    Command5->setEnabled(false);
    return;
  }
  Option4->setChecked(mGeometry == QStringLiteral("面"));
  Option3->setChecked(mGeometry == QStringLiteral("线"));
  const bool importStandard = mStandard == kImportStandard;
  const bool trimble = mStandard == kTrimbleStandard;
  Option2->setChecked(importStandard);
  Option1->setChecked(trimble);
  Option5->setChecked(!importStandard && !trimble);
  // A point file, or one whose geometry was not found, checks neither Option4 nor Option3 and so
  // cannot be standardized here.
  Command2->setEnabled(Option5->isChecked() && (Option4->isChecked() || Option3->isChecked()));
  // Relies on GetCoordinateSystemInfo giving exactly this text for a system it does not know.
  const bool unknown = Label2->text() == UnknownSystem();
  Command5->setEnabled(unknown);
  // Only polygons and lines have a project layer to go into.
  Command4->setEnabled(!unknown && importStandard &&
                       (Option4->isChecked() || Option3->isChecked()));
}

// For a source "W/a.shp" and the suffix "_标准化" the wanted path is "W/a_标准化.shp". No separator is
// added here, so ToPath has to end its folder with one. Suffixes pile up when a derived file is
// itself the source.
QString frmImportLayer1::DerivedPath(const QString& suffix) const {
  return myVBFile().NotRepeatFilePath(myVBFile().ToPath(mSource) +
                                      myVBFile().PathToNameShort(mSource) + suffix +
                                      QStringLiteral(".shp"));
}

// ---- 标准化 and 设置 ---------------------------------------------------------------

void frmImportLayer1::Command2_Click() {
  if (mSource.isEmpty()) return;
  // The path is unused at this point, so a file found there after the window closes was written by
  // this run.
  const QString target = DerivedPath(QStringLiteral("_标准化"));
  frmLayerStandardize& form = frmLayerStandardize::Instance();
  form.ADO1 = &myMoLayerStandard().Link();
  form.LayerName = kImportStandard;
  form.LayerType = mGeometry;
  form.Path1 = mSource;
  form.Path2 = target;
  form.Show(nullptr);  // modal
  // Written only when the window standardized; a target of another kind
  // (or none) changes nothing here.
  RecordsetPtr none;
  if (QFileInfo::exists(target) &&
      myMoLayerStandard().IdentifyLayerName(none, target) == kImportStandard) {
    mSource = target;
    // The standard copy is read afresh, including its coordinate system, instead of assuming what
    // the window wrote.
    Identify(mSource);
  }
  RefreshControls();
}

void frmImportLayer1::Command5_Click() {
  if (mSource.isEmpty()) return;
  // The picker must know its caller before it opens. Its choice is read from GetCoordinateSystem
  // as soon as ShowPicker returns, so the call has to last until the picker is closed.
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowPicker();
  Label2->setText(myMoProjection().GetCoordinateSystemInfo(GetCoordinateSystem));
  if (Label2->text() != UnknownSystem()) {
    // Beside the working copy. When it cannot be written the label shows
    // what the file has, so the wizard never goes on without a system.
    if (!myMoProjection().WriteCoordinateSystemFile(mSource, GetCoordinateSystem))
      Label2->setText(myMoProjection().GetCoordinateSystemInfo(
          myMoProjection().ReadCoordinateSystemFile(mSource)));
  }
  RefreshControls();
}

// ---- 下一步 and 取消 -----------------------------------------------------------------

void frmImportLayer1::Command4_Click() {
  if (mSource.isEmpty()) return;
  // Read from the file, not taken from the label, so that the comparison uses what the later steps
  // will find beside the source.
  const mo::CoordSys system = myMoProjection().ReadCoordinateSystemFile(mSource);
  if (!myMoProjection().CompareCoordinateSystem(system, mySysCoordinateSystem())) {
    const RecordsetPtr records = myMoNormal().PathToRecordset(mSource);
    if (!records) {
      vb::MsgBox(QStringLiteral("源文件损坏,无法打开！"), vb::vbInformation, QStringLiteral("提示"));
      return;
    }
    const QString target = DerivedPath(QStringLiteral("_系统坐标系"));
    // On failure mSource is left as it was, so the user stays on this step and can try again.
    if (QString why; !records->Export(target, mySysCoordinateSystem(), &why)) {
      vb::MsgBox(why.isEmpty() ? QStringLiteral("转换坐标系统失败,无法导入！")
                               : QStringLiteral("转换坐标系统失败,无法导入:") + why,
                 vb::vbInformation, QStringLiteral("提示"));
      return;
    }
    // Going back from the check and on again then starts from the converted copy.
    mSource = target;
  }
  // Hidden, not closed: closing would delete this window and with it mWork, the folder holding the
  // file the check is about to open.
  hide();
  ShowCheckWindow();
}

// The attribute check of the source, owned by the main window; it shows
// this window again on "上一步" and unloads it on "取消" and "完成".
void frmImportLayer1::ShowCheckWindow() {
  // Chosen is set after ShowWindow because ShowWindow clears it. The owner is this window's
  // parent, since a window owned by a hidden one would depend on it.
  frmImportLayer2::ShowWindow(parentWidget(), mSource, mGeometry, mLink)->Chosen = Text1->text();
}

void frmImportLayer1::Command3_Click() { Unload(); }

// Esc and the close button unload the window as "取消" does.
void frmImportLayer1::reject() {
  // QDialog::reject only hides the window; the close() that follows is what lets WA_DeleteOnClose
  // delete it. When the close button started this, the window is already closing and the inner
  // close() does nothing more.
  QDialog::reject();
  close();
}

// WA_DeleteOnClose: the window, its state and its working folder go, also
// from hidden.
void frmImportLayer1::Unload() { close(); }
