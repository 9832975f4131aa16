/*
 * Keeps a modeless window over a folder of KML files, where ticks choose what goes into the globe
 * client and a selected row is what export and delete act on. ShowForm fills the list through
 * Form_Load, which restores the remembered ticks, and both ways of closing pass through
 * Form_Unload, which writes them back. mLoaded joins the two halves: it is set on load, cleared on
 * unload, and decides whether the next ShowForm fills the list again. Each row carries its full
 * path in its tag, while its text is the key used in the list file.
 */
#include "kml/frmOpenKML.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "kml/MoGoogleEarth.h"
#include "kml/MoKml.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// A ready filter wins over the two parts. With an empty Filter, the name "所有文件" and the extension
// "*" give "所有文件(*.*)|*.*".
QString DialogFilter(const QString& FilterName, const QString& FilterExpand, const QString& Filter) {
  if (!Filter.isEmpty()) return Filter;
  return FilterName + QStringLiteral("(*.") + FilterExpand + QStringLiteral(")|*.") + FilterExpand;
}

// Save and open share one dialog object, so the properties are set afresh before each use;
// otherwise the file name or flags of the previous dialog would carry over into the next.
void PrepareDialog(ctl::CommonDialog& d, const QString& filter, const QString& DialogTitle, int FilterIndex,
                   const QString& InitDir, int flags) {
  d.SetFileName(QString());
  d.SetFilter(filter);
  d.SetDialogTitle(DialogTitle);
  d.SetFilterIndex(FilterIndex);
  d.SetInitDir(InitDir);
  d.SetFlags(flags);
}

}  // namespace

frmOpenKML* frmOpenKML::ShowForm(QWidget* owner) {
  static QPointer<frmOpenKML> window;
  SingleWindowOf(window, owner, [owner] { return new frmOpenKML(owner); });
  // An open window is just brought forward, so ticks the user has set but not yet saved survive a
  // second call. After a close the list is rebuilt and Check1 starts unticked.
  if (!window->mLoaded) {
    window->Check1->setChecked(false);
    window->Form_Load();
    CentreOnScreen(window);
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

frmOpenKML::frmOpenKML(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("选择图层"));
  // A fixed dialog border with only the close box.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);

  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("图层名称"), 7000);

  auto button = [this](const char* caption) { return new QPushButton(QString::fromUtf8(caption), this); };
  Command5 = button("全选");
  Command6 = button("不选");
  Command7 = button("反选");
  Check1 = new QCheckBox(QStringLiteral("鸟瞰"), this);
  Command1 = button("加载");
  Command8 = button("导入");
  Command10 = button("导出");
  Command9 = button("删除");
  Command9->setAutoDefault(false);  // Enter never deletes
  Command2 = button("返回");
  CommonDialog1 = new ctl::CommonDialog(this);
  CommonDialog1->SetOwner(this);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(PxX(60), PxY(60), PxX(60), PxY(60));
  buttons->setSpacing(PxX(45));
  for (QWidget* w : std::initializer_list<QWidget*>{Command5, Command6, Command7, Check1, Command1, Command8,
                                                     Command10, Command9, Command2}) {
    // Check1 is in the same row but is no push button, so the cast gives null and it keeps its
    // natural width.
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setFixedWidth(PxX(700));
    buttons->addWidget(w);
  }
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(ListView1, 1);
  v->addLayout(buttons);
  setFixedSize(PxX(7900), PxY(5400));

  connect(Command5, &QPushButton::clicked, this, [this] { SetChecks(1); });
  connect(Command6, &QPushButton::clicked, this, [this] { SetChecks(0); });
  connect(Command7, &QPushButton::clicked, this, [this] { SetChecks(-1); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  // close() raises closeEvent, so this button saves the ticks by the same path as the title bar's
  // close box.
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
}

QString frmOpenKML::KmlFolder() { return vb::App::Path() + QStringLiteral("/KML"); }

QString frmOpenKML::OpenListPath() { return KmlFolder() + QStringLiteral("/Opens.ini"); }

QString frmOpenKML::EntryPath(const ctl::ListItem& item) { return item.Tag().toString(); }

QStringList frmOpenKML::ReadOpenList(const QString& path) { return myVBFile().InputText(path); }

bool frmOpenKML::WriteOpenList(const QString& path, QStringList names) {
  if (names.isEmpty()) names << QString();
  return myVBFile().OutputText(path, names);
}

void frmOpenKML::Form_Load() {
  mLoaded = true;
  const QStringList names = myVBDialog().FileDialog(QStringLiteral("*.kml"), KmlFolder());
  const QStringList lines = ReadOpenList(OpenListPath());
  ListView1->ListItems().Clear();
  for (const QString& name : names) {
    // The list file holds names in this short form, so the tick test must use the same form. The
    // match is exact and case-sensitive, and a remembered name without a file here ticks nothing.
    const QString text = myVBFile().PathToNameShort(name);
    const ctl::ListItem item = ListView1->ListItems().Add(text);
    item.SetChecked(lines.contains(text));
    // The row text has lost the extension, so the full path is kept in the tag for EntryPath to
    // return.
    item.SetTag(KmlFolder() + QLatin1Char('/') + name);
  }
}

void frmOpenKML::Form_Unload() {
  // Makes a second call harmless: reject and closeEvent both come here, and the list file is
  // written once for each load.
  if (!mLoaded) return;
  mLoaded = false;
  QStringList checked;
  const ctl::ListItems& items = ListView1->ListItems();
  for (int i = 1; i <= items.Count(); ++i) {
    if (items.Item(i).Checked()) checked << items.Item(i).Text();
  }
  // A folder that cannot take the list leaves the ticks unremembered.
  WriteOpenList(OpenListPath(), checked);
}

void frmOpenKML::closeEvent(QCloseEvent* e) {
  Form_Unload();
  e->accept();
}

// Esc reaches a dialog as reject and not as a close event, so the ticks have to be saved here as
// well.
void frmOpenKML::reject() {
  Form_Unload();
  QDialog::reject();
}

void frmOpenKML::SetChecks(int how) {
  const ctl::ListItems& items = ListView1->ListItems();
  for (int i = 1; i <= items.Count(); ++i) {
    const ctl::ListItem item = items.Item(i);
    // A negative value flips each row by its own state; otherwise 1 ticks it and 0 clears it,
    // because how == 1 is then false.
    item.SetChecked(how < 0 ? !item.Checked() : how == 1);
  }
}

// The checked files into the running client, from the last entry up;
// what was loaded before is hidden first.
void frmOpenKML::Command1_Click() {
  MoGoogleEarth& earth = myMoGoogleEarth();
  earth::ApplicationGE* client = earth.GEApp();
  // Without a running, initialised client nothing is hidden or opened, and the click ends quietly.
  if (!client || client->IsInitialized() != 1) return;
  earth.SetTemporaryPlacesVisibility(false);
  const bool keepView = !Check1->isChecked();
  const ctl::ListItems& items = ListView1->ListItems();
  // With rows 1, 2 and 3 ticked the files open in the order 3, 2, 1.
  for (int i = items.Count(); i >= 1; --i) {
    const ctl::ListItem item = items.Item(i);
    if (!item.Checked()) continue;
    const QString path = EntryPath(item);
    // A file gone since the list was made ends the load, as a failing open does.
    if (!QFileInfo(path).isFile()) return;
    // The camera is read just before each file opens, since opening may move the view; what is put
    // back is the view of that moment.
    const earth::CameraInfoGE camera = client->GetCamera(2);
    earth.OpenKmlFile(path);
    if (keepView) client->SetCamera(camera, 2.0);
  }
}

void frmOpenKML::Command8_Click() {
  const QStringList files = OpenDialogMore(QString(), QString(), QStringLiteral("数字地球文件(*.KML)|*.KML"),
                                           QStringLiteral("请选择打开文件的位置"), 0, QString());
  if (files.isEmpty()) return;
  for (const QString& path : files) {
    // A path that is gone or names a folder is passed over, and the other chosen files are still
    // copied.
    if (!QFileInfo(path).isFile()) continue;
    // The file name alone: a name can lead nowhere but into the folder.
    const QString target = myVBFile().PathInside(KmlFolder(), {myVBFile().PathToNameLong(path)});
    // An empty target means no place inside the folder was found for this name, so the file is
    // skipped.
    if (!target.isEmpty()) MoKml::CopyOver(path, target);
  }
  Form_Load();
}

void frmOpenKML::Command10_Click() {
  // Export works on the selected row and not on the ticks; with no row selected nothing happens.
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  const QString path = SaveDialog(QStringLiteral("所有文件"), QStringLiteral("*"),
                                  QStringLiteral("数字地球文件(*.KML)|*.KML"),
                                  QStringLiteral("请选择保存文件的位置"), 0, QString());
  if (path.isEmpty()) return;
  if (!MoKml::CopyOver(EntryPath(item), path)) {
    vb::MsgBox(QStringLiteral("文件“%1”不能写入，导出失败！").arg(path), vb::vbCritical,
               QStringLiteral("提示"));
  }
}

void frmOpenKML::Command9_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  if (vb::MsgBox(QStringLiteral("确定要把图层[") + item.Text() + QStringLiteral("]从列表中删除吗？"), vb::vbYesNo | vb::vbChangesStored,
                 QStringLiteral("选择")) != vb::vbYes) {
    // Any answer but yes leaves both the file and the row alone.
    return;
  }
  const QString path = EntryPath(item);
  // The tests run from left to right and stop at the first failure, so removal is tried just for
  // an existing regular file its owner may write. A file already gone therefore also counts as not
  // deleted.
  const QFileInfo file(path);
  // A read-only file is not forced.
  const bool deleted = file.isFile() && (file.permissions() & QFileDevice::WriteOwner) && QFile::remove(path);
  if (!deleted) {
    vb::MsgBox(QStringLiteral("文件“%1”不能删除，删除失败！").arg(path), vb::vbCritical, QStringLiteral("提示"));
    return;
  }
  // The row goes after its file has gone, so a failed delete keeps the entry in the list.
  ListView1->ListItems().Remove(item);
}

QString frmOpenKML::SaveDialog(const QString& FilterName, const QString& FilterExpand, const QString& Filter,
                               const QString& DialogTitle, int FilterIndex, const QString& InitDir) {
  PrepareDialog(*CommonDialog1, DialogFilter(FilterName, FilterExpand, Filter), DialogTitle, FilterIndex, InitDir,
                0);
  if (!CommonDialog1->ShowSave()) return QString();
  // Trimming means a name made of blanks comes back empty, which Command10_Click treats like a
  // cancelled dialog.
  return CommonDialog1->FileName().trimmed();
}

QStringList frmOpenKML::OpenDialogMore(const QString& FilterName, const QString& FilterExpand,
                                       const QString& Filter, const QString& DialogTitle, int FilterIndex,
                                       const QString& InitDir) {
  PrepareDialog(*CommonDialog1, DialogFilter(FilterName, FilterExpand, Filter), DialogTitle, FilterIndex, InitDir,
                ctl::cdlOFNExplorer | ctl::cdlOFNAllowMultiselect);
  // A multiple selection returns many names at once, so the size limit is set before the dialog
  // opens.
  CommonDialog1->SetMaxFileSize(10240);
  if (!CommonDialog1->ShowOpen()) return {};
  return CommonDialog1->FileNames();
}
