/*
 * Keeps a checkable list of layer data files and rebuilds a map from its checked rows. The list
 * control is the only store: Form_Load fills it through AddRow, the toolbar commands edit it in
 * place, and Entries turns it back into records for the export and for the order file. Map1 and
 * ObjectName have to be set before the first show, because showEvent runs Form_Load, which uses
 * both. mLoaded pairs that load with one Form_Unload, whether the window closes or is destroyed.
 * The map itself changes only in LoadLayers, so edits to the list stay off it until then.
 */
#include "map/windows/frmOpenLayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QShowEvent>
#include <optional>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "foundation/SingleWindow.h"
#include "foundation/SystemFolder.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/mListView.h"
#include "map/core/MoOpenImage.h"
#include "map/core/MoOpenShp.h"
#include "map/core/MoShapFile.h"
#include "map/display/Legend.h"
#include "map/windows/MoOpenLayer.h"
#include "map/windows/frmCreateLayer.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// The "name" values are the keys that ActiveBar31_ToolClick compares, so a button renamed here but
// not there does nothing when clicked.
const char kLayout[] = R"({"bands": [
  {"name": "列表", "caption": "列表", "kind": "toolbar", "tools": [
    {"name": "上移", "caption": "上移", "kind": "button"},
    {"name": "下移", "caption": "下移", "kind": "button"},
    {"name": "sep1", "kind": "separator"},
    {"name": "全选", "caption": "全选", "kind": "button"},
    {"name": "反选", "caption": "反选", "kind": "button"},
    {"name": "不选", "caption": "不选", "kind": "button"},
    {"name": "sep2", "kind": "separator"},
    {"name": "删除连接", "caption": "删除连接", "kind": "button"},
    {"name": "清空列表", "caption": "清空列表", "kind": "button"},
    {"name": "sep4", "kind": "separator"},
    {"name": "返回", "caption": "返回", "kind": "button"}]},
  {"name": "数据", "caption": "数据", "kind": "toolbar", "tools": [
    {"name": "加载", "caption": "加载", "kind": "button"},
    {"name": "隐藏加载", "caption": "隐藏加载", "kind": "button"},
    {"name": "sep3", "kind": "separator"},
    {"name": "新建", "caption": "新建", "kind": "button"},
    {"name": "导入系统数据", "caption": "导入系统数据", "kind": "button"},
    {"name": "导入外部数据", "caption": "导入外部数据", "kind": "button"},
    {"name": "导出数据", "caption": "导出数据", "kind": "button"}]}]})";

// Descriptions and patterns alternate, separated by "|". The second pair admits every file, so
// Import has to decide for itself what kind of file it was given.
const char kImportFilter[] =
    "所有支持的格式(*.shp;*.jpg;*.bmp;*.jpeg;*.tif;*.tff;*.tiff;*.gis;*.lan;*.bil;*.bip;*.bsq;"
    "*.sid;*.sun;*.rs;*.ras;*.rlc;*.svf;*.img;*.gif;*.ovr;*.ntf;*.jff;*.dib)|*.shp;*.jpg;*.bmp;"
    "*.jpeg;*.tif;*.tff;*.tiff;*.gis;*.lan;*.bil;*.bip;*.bsq;*.sid;*.sun;*.rs;*.ras;*.rlc;*.svf;"
    "*.img;*.gif;*.ovr;*.ntf;*.jff;*.dib|所有文件(*.*)|*.*";

// Hides a widget for the length of a rebuild and restores it as it was.
class HiddenWhile {
 public:
  // A null widget counts as not shown, which makes Restore do nothing. isHidden tells whether the
  // widget itself was hidden, so one that is merely inside a hidden parent is still restored.
  explicit HiddenWhile(QWidget* w) : mWidget(w), mWasShown(w && !w->isHidden()) {
    if (mWasShown) w->hide();
  }
  // Has to be called explicitly, as there is no destructor to do it; clearing the flag makes a
  // second call harmless.
  void Restore() {
    if (mWasShown && mWidget) mWidget->show();
    mWasShown = false;
  }

 private:
  // Goes null if the widget is destroyed while LoadLayers processes events, and Restore then skips
  // it.
  QPointer<QWidget> mWidget;
  bool mWasShown;
};

}  // namespace

frmOpenLayer::frmOpenLayer(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("选择图层"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("图层名称"), 2000);
  ListView1->ColumnHeaders().Add(QStringLiteral("类型"), 700);
  ListView1->ColumnHeaders().Add(QStringLiteral("位置"), 2000);
  ListView1->ColumnHeaders().Add(QStringLiteral("坐标系统"), 4000);

  ActiveBar31 = new bar::ActiveBar(this);
  ActiveBar31->LoadLayoutData(QByteArray(kLayout));
  ActiveBar31->SetAutoSize(2);
  ActiveBar31->SetClientAreaControl(ListView1);
  setFixedSize(vb::Screen::PxX(6270), vb::Screen::PxY(3585));

  connect(ActiveBar31, &bar::ActiveBar::ToolClick, this,
          [this](bar::Tool* tool) { ActiveBar31_ToolClick(tool); });
  // Ticking a row selects it, so that 上移 and 下移 act on it.
  connect(ListView1, &ctl::ListView::ItemCheck, this,
          [this](ctl::ListItem item) { ListView1->SetSelectedItem(item); });
}

frmOpenLayer::~frmOpenLayer() {
  // Covers destruction without a close, such as an owner deleting its children. The list control
  // still exists at this point, so its rows can be written.
  if (mLoaded) Form_Unload();
}

frmOpenLayer& frmOpenLayer::Instance(QWidget* owner) {
  // Becomes null when WA_DeleteOnClose destroys the window, so it never points to a dead one.
  static QPointer<frmOpenLayer> instance;
  return *SingleWindowOf(instance, owner, [owner] {
    auto* w = new frmOpenLayer(owner);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
  });
}

void frmOpenLayer::ShowWindow() {
  // Read before show(), which sets mLoaded through showEvent. A window that is already open is
  // only brought forward and keeps its position.
  const bool opening = !mLoaded;
  show();
  if (opening) CentreOnScreen(this);
  raise();
  activateWindow();
}

void frmOpenLayer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events also arrive when a minimised window is restored; without this test the reload
  // would discard the user's unsaved edits to the list.
  if (!mLoaded) {
    mLoaded = true;
    Form_Load();
  }
}

void frmOpenLayer::done(int result) {
  // The close button, Esc and the 返回 command all end up here. The rows are saved before the base
  // class closes the dialog, which leads to its deletion.
  if (mLoaded) Form_Unload();
  QDialog::done(result);
}

MoOpenShp& frmOpenLayer::Shp() {
  // Made on first use and kept for the life of the window. NewLayer and Import rely on getting the
  // same object twice: OpenDataBase sets the folder that the following GetLayer looks in.
  if (!mShp) mShp = std::make_unique<MoOpenShp>();
  return *mShp;
}

MoOpenImage& frmOpenLayer::Image() {
  if (!mImage) mImage = std::make_unique<MoOpenImage>();
  return *mImage;
}

void frmOpenLayer::Form_Load() {
  ListView1->ListItems().Clear();
  for (const LayerEntry& e : LayerOrderFile::Read(ObjectName, Map1, Shp())) AddRow(e);
}

void frmOpenLayer::Form_Unload() {
  // Cleared first, so that the destructor does not write the list again after done() has.
  mLoaded = false;
  // A missing scratch folder or a module that names no file: nothing kept.
  LayerOrderFile::Write(ObjectName, Entries());
}

// Column positions here must match those in Entries. The key is stored twice: column 2 only
// displays it, while the tag is what the other methods read.
void frmOpenLayer::AddRow(const LayerEntry& entry) {
  const ctl::ListItem item = ListView1->ListItems().Add(entry.Text);
  item.SetSubItems(1, entry.Type);
  item.SetSubItems(2, entry.Key);
  item.SetSubItems(3, entry.CoordSys);
  item.SetTag(entry.Key);
  item.SetChecked(entry.Checked);
}

std::vector<LayerEntry> frmOpenLayer::Entries() const {
  std::vector<LayerEntry> out;
  const ctl::ListItems& items = ListView1->ListItems();
  out.reserve(size_t(items.Count()));
  // List items count from 1, not 0.
  for (int i = 1; i <= items.Count(); ++i) {
    const ctl::ListItem item = items.Item(i);
    LayerEntry e;
    e.Text = item.Text();
    e.Type = item.SubItems(1);
    e.Key = item.Tag().toString();
    e.CoordSys = item.SubItems(3);
    e.Checked = item.Checked();
    out.push_back(e);
  }
  return out;
}

void frmOpenLayer::ActiveBar31_ToolClick(bar::Tool* tool) {
  if (!tool) return;
  const QString name = tool->Name();
  if (name == QStringLiteral("上移")) MoveUp();
  else if (name == QStringLiteral("下移")) MoveDown();
  else if (name == QStringLiteral("全选")) CheckAll();
  else if (name == QStringLiteral("反选")) CheckInvert();
  else if (name == QStringLiteral("不选")) CheckNone();
  else if (name == QStringLiteral("加载")) LoadLayers(true);
  else if (name == QStringLiteral("隐藏加载")) LoadLayers(false);
  else if (name == QStringLiteral("新建")) NewLayer();
  else if (name == QStringLiteral("导入系统数据")) ImportSystemData();
  else if (name == QStringLiteral("导入外部数据")) ImportOutsideData();
  else if (name == QStringLiteral("导出数据")) ExportData();
  else if (name == QStringLiteral("删除连接")) DeleteConnections();
  else if (name == QStringLiteral("清空列表")) ClearList();
  else if (name == QStringLiteral("返回")) close();
}

// BeforeAddLayer and AfterAddLayer bracket the rebuild, and both are raised even when there is no
// map, so a listener that saw the first also gets the second.
void frmOpenLayer::LoadLayers(bool visible) {
  if (MoOpenLayer1) Q_EMIT MoOpenLayer1->BeforeAddLayer();
  if (Map1) {
    Map1->Layers().Clear();
    HiddenWhile map(Map1);
    HiddenWhile legend(Legend1);
    // Lets the hiding take effect on screen before the layers are added.
    QCoreApplication::processEvents();
    // From the last row to the first: each layer goes on top, so the map's
    // order ends as the list's.
    const ctl::ListItems& items = ListView1->ListItems();
    // With rows A, B and C and only B unchecked, C is added first and A second, which leaves A on
    // top.
    for (int i = items.Count(); i >= 1; --i) {
      const ctl::ListItem item = items.Item(i);
      if (!item.Checked()) continue;
      const QString key = item.Tag().toString();
      // An image's key is the full path of its file. A shapefile's key is its folder and must end
      // with a separator, since the path is built by plain joining: "D:\data\" and "road" give
      // "D:\data\road.shp".
      if (item.SubItems(1) == LayerEntry::ImageType())
        Image().AddToMap(*Map1, key, false, visible);
      else
        Shp().AddToMap2(*Map1, key + item.Text() + QStringLiteral(".shp"), false, visible);
    }
    if (Legend1) {
      Legend1->RemoveAll();
      Legend1->LoadLegend(true);
      Legend1->ShowAllLegend();
      Map1->SetCoordinateSystem(mySysCoordinateSystem());
    }
    if (MoOpenLayer1) Q_EMIT MoOpenLayer1->AfterAddLayer();
    QCoreApplication::processEvents();
    // Shown again only after the AfterAddLayer handlers have run and pending events are handled,
    // so the user sees the finished map rather than each step.
    map.Restore();
    legend.Restore();
  } else if (MoOpenLayer1) {
    Q_EMIT MoOpenLayer1->AfterAddLayer();
  }
}

void frmOpenLayer::Move(int step) {
  const ctl::ListItem selected = ListView1->SelectedItem();
  if (selected.IsNothing()) return;
  ListView1->setFocus();
  const int i = selected.Index();
  const int count = ListView1->ListItems().Count();
  // Moving up needs a row above and moving down a row below: of three rows, row 1 cannot go up and
  // row 3 cannot go down.
  if (step < 0 ? (i < 2 || i > count) : (i <= 0 || i >= count)) return;
  const ctl::ListItem other = ListView1->ListItems().Item(i + step);
  mListView::ExchangeRows(selected, other);
  // The exchange swaps the contents of the two rows, so the selection follows to the neighbour.
  // Repeated clicks then keep moving the same layer.
  ListView1->SetSelectedItem(other);
  other.EnsureVisible();
}

void frmOpenLayer::MoveUp() { Move(-1); }
void frmOpenLayer::MoveDown() { Move(1); }

void frmOpenLayer::CheckAll() {
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i)
    ListView1->ListItems().Item(i).SetChecked(true);
}

void frmOpenLayer::CheckNone() {
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i)
    ListView1->ListItems().Item(i).SetChecked(false);
}

void frmOpenLayer::CheckInvert() {
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i) {
    const ctl::ListItem item = ListView1->ListItems().Item(i);
    item.SetChecked(!item.Checked());
  }
}

void frmOpenLayer::NewLayer() {
  frmCreateLayer& form = frmCreateLayer::Instance();
  // The form is a shared instance and may belong to another parent. setParent without flags would
  // clear its window flags and embed it as a child widget, so they are passed along.
  if (form.parentWidget() != this) form.setParent(this, form.windowFlags());
  form.exec();
  const QString path = form.FilePath;
  // An empty path or any extension other than shp, in either case, adds no row.
  if (path.isEmpty() || myVBFile().PathToNameExpand(path).toLower() != QStringLiteral("shp")) return;
  QString folder = myVBFile().ToPath(path);
  if (!Shp().OpenDataBase(folder, true)) return;
  const QString name = myVBFile().PathToNameShort(path);
  const std::optional<mo::MapLayer> layer = Shp().GetLayer(name);
  if (!layer) return;
  LayerEntry e = LayerOrderFile::EntryOfShapefile(*layer, folder, name, QString());
  e.Checked = true;
  AddRow(e);
  ListView1->ListItems().Item(ListView1->ListItems().Count()).EnsureVisible();
}

// Both imports run the same dialog and filter and differ only in the starting folder.
void frmOpenLayer::ImportSystemData() { Import(mySystemFolder()); }
void frmOpenLayer::ImportOutsideData() { Import(QString()); }

void frmOpenLayer::Import(const QString& startFolder) {
  const QStringList paths = myVBDialog().OpenDialogMore(
      QString(), QString(), QString::fromUtf8(kImportFilter),
      QStringLiteral("请选择打开文件的位置"), 1, startFolder, QString());
  // Each file stands alone: one that cannot be opened is skipped and the rest are still added.
  for (const QString& path : paths) {
    const QString name = myVBFile().PathToNameShort(path);
    const QString coordSys =
        myMoProjection().GetCoordinateSystemInfo(myMoProjection().ReadCoordinateSystemFile(path));
    LayerEntry e;
    if (myVBFile().PathToNameExpand(path).toLower() == QStringLiteral("shp")) {
      QString folder = myVBFile().ToPath(path);
      if (!Shp().OpenDataBase(folder, true)) continue;
      const std::optional<mo::MapLayer> layer = Shp().GetLayer(name);
      if (!layer) continue;
      e = LayerOrderFile::EntryOfShapefile(*layer, folder, name, coordSys);
    } else {
      // Whatever is not a shapefile is entered as an image on the sole condition that the file
      // exists; its content is not examined here.
      if (!QFileInfo(path).isFile()) continue;
      e.Text = name;
      e.Key = path;
      e.Type = LayerEntry::ImageType();
      e.CoordSys = coordSys;
    }
    e.Checked = true;
    AddRow(e);
    // AddRow appends, so the new row's index equals the count.
    ListView1->ListItems().Item(ListView1->ListItems().Count()).EnsureVisible();
  }
}

// Lets ExportData and DeleteConnections return before showing a dialog when there is nothing to
// act on.
bool frmOpenLayer::AnyChecked() const {
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i)
    if (ListView1->ListItems().Item(i).Checked()) return true;
  return false;
}

void frmOpenLayer::ExportData() {
  if (!AnyChecked()) return;
  const QString folder = myVBDialog().PathDialog(this);
  if (folder.isEmpty()) return;
  QStringList failed;
  for (const LayerEntry& e : Entries()) {
    if (!e.Checked) continue;
    // An image keeps its own file name, while a shapefile is named after the row's text. The
    // folder is joined directly, so it must end with a separator. A failed copy does not stop the
    // others.
    const bool copied =
        e.IsImage()
            ? MoShapFile::CopyFileOver(e.Key, folder + myVBFile().PathToNameLong(e.Key))
            : MoShapFile().CopyShap(e.DataFile(), folder + e.Text + QStringLiteral(".shp"));
    if (!copied) failed << e.DataFile();
  }
  // The copies that went wrong, so that none is taken for done.
  if (!failed.isEmpty())
    vb::MsgBox(QStringLiteral("以下数据导出失败：\n") + failed.join(u'\n'), vb::vbInformation,
               QStringLiteral("提示"));
}

void frmOpenLayer::DeleteConnections() {
  if (!AnyChecked()) return;
  if (vb::MsgBox(QStringLiteral("确定要删除选择的数据连接吗？"), vb::vbYesNo | vb::vbChangesStored,
                 QStringLiteral("选择")) == vb::vbNo)
    return;
  ctl::ListItems& items = ListView1->ListItems();
  // Removal renumbers the rows below, hence the backward loop. Going forward with rows 2 and 3
  // checked, removing 2 would turn 3 into 2 and the loop would step past it.
  for (int i = items.Count(); i >= 1; --i)
    if (items.Item(i).Checked()) items.Remove(i);
}

// Only the rows go: the files and the current map stay as they are, and the empty list is what
// gets written at closing.
void frmOpenLayer::ClearList() {
  if (vb::MsgBox(QStringLiteral("确定要清空列表吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) ==
      vb::vbNo)
    return;
  ListView1->ListItems().Clear();
}
