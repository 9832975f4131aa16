/*
 * Hosts the globe view in a window and turns tool bar clicks into calls on the driver that
 * myMoGoogleEarth() returns. The constructor builds the bar from a JSON layout, puts the picture
 * pane and the tree into it and hands both to the driver. Clicks then arrive in one handler that
 * tells the tools apart by their names. ShowForm keeps its window in a static pointer, and closing
 * the window quits the driver before the widgets go.
 */
#include "kml/frmGoogleEarth.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "kml/MoGoogleEarth.h"
#include "kml/frmOpenKML.h"
#include "platform/bar/ActiveBar.h"
#include "platform/ctl/TreeView.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"

namespace {

// The names in this layout are the keys by which the constructor, ActiveBar31_ToolClick and Locate
// find their tools, so a name changed here must change there too. A click whose name matches no
// branch does nothing.
const char kLayout[] = R"({"bands": [
  {"name": "浏览", "caption": "浏览", "kind": "toolbar", "tools": [
    {"name": "文件", "caption": "文件", "band": "文件", "split": true},
    {"kind": "separator"},
    {"name": "经度", "caption": "经度", "kind": "edit", "text": "111.6903"},
    {"name": "纬度", "caption": "纬度", "kind": "edit", "text": "40.8014"},
    {"name": "定位", "caption": "定位", "band": "定位", "split": true},
    {"kind": "separator"},
    {"name": "返回", "caption": "返回"}]},
  {"name": "文件", "caption": "文件", "kind": "popup", "tools": [
    {"name": "加载列表", "caption": "加载列表"},
    {"kind": "separator"},
    {"name": "保存灰图", "caption": "保存灰图"},
    {"name": "保存彩图", "caption": "保存彩图"}]},
  {"name": "控制", "caption": "控制", "kind": "toolbar", "tools": [
    {"name": "放大", "caption": "放大"}, {"name": "缩小", "caption": "缩小"},
    {"kind": "separator"},
    {"name": "上移", "caption": "上移"}, {"name": "下移", "caption": "下移"},
    {"name": "左移", "caption": "左移"}, {"name": "右移", "caption": "右移"},
    {"kind": "separator"},
    {"name": "加倾角", "caption": "加倾角"}, {"name": "减倾角", "caption": "减倾角"},
    {"kind": "separator"},
    {"name": "加方位角", "caption": "加方位角"}, {"name": "减方位角", "caption": "减方位角"}]},
  {"name": "状态栏", "caption": "状态栏", "kind": "statusbar", "tools": []},
  {"name": "文件列表", "caption": "文件列表", "kind": "navigation", "pages": [
    {"name": "文件列表", "caption": "文件列表", "tools": [
      {"name": "TreeView1", "caption": "TreeView1", "kind": "custom"}]}]},
  {"name": "定位", "caption": "定位", "kind": "popup", "tools": [
    {"name": "视图高度", "caption": "视图高度", "kind": "edit", "text": "500"},
    {"name": "清楚定位记录", "caption": "清楚定位记录"}]}]})";

// The static is built at the first call. Being a QPointer it turns null when the window is
// destroyed, which is how ShowForm learns that it must build a new one.
QPointer<frmGoogleEarth>& TheWindow() {
  static QPointer<frmGoogleEarth> window;
  return window;
}

QString PictureFile() {
  return myVBDialog().SaveDialog(QStringLiteral("图片文件"), QStringLiteral("jpg"), QString(),
                                 QStringLiteral("请选择保存文件的位置"), 0, QString(), QString());
}

}  // namespace

// The owner is the Qt parent, while Qt::Window keeps this a top-level window; mOwner remembers it
// for OpenList.
frmGoogleEarth::frmGoogleEarth(QWidget* owner) : QWidget(owner, Qt::Window), mOwner(owner) {
  // A closed window is destroyed, not hidden, so the next ShowForm builds a new one and runs
  // SetControl again with the new widgets.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("三维浏览"));
  resize(1000, 700);
  Picture1 = new QWidget(this);
  TreeView1 = new ctl::TreeView;
  ActiveBar31 = new bar::ActiveBar(this);
  ActiveBar31->LoadLayoutData(QByteArray(kLayout));
  ActiveBar31->SetAutoSize(2);
  ActiveBar31->SetClientAreaControl(Picture1);
  // The tool exists only once the layout is loaded, so this lookup has to follow LoadLayoutData.
  if (bar::Tool* t = ActiveBar31->Tools(QStringLiteral("TreeView1"))) t->SetCustom(TreeView1);
  connect(ActiveBar31, &bar::ActiveBar::ToolClick, this, [this](bar::Tool* t) { ActiveBar31_ToolClick(t); });
  // No KML is opened at load: the client starts empty.
  myMoGoogleEarth().SetControl(Picture1, TreeView1);
}

frmGoogleEarth::~frmGoogleEarth() = default;

// Null when no window exists; it does not create one.
frmGoogleEarth* frmGoogleEarth::Instance() { return TheWindow(); }

// The owner counts only when the window is built here; for a window that already exists the
// argument is ignored. A new window comes up maximised, an existing one is shown with the size it
// has, and both are raised and activated.
frmGoogleEarth* frmGoogleEarth::ShowForm(QWidget* owner) {
  QPointer<frmGoogleEarth>& w = TheWindow();
  if (!w) {
    w = new frmGoogleEarth(owner);
    w->showMaximized();
  } else {
    w->show();
  }
  w->raise();
  w->activateWindow();
  return w;
}

// Quitting here, ahead of the deletion that follows an accepted close, lets the driver stop while
// Picture1 and TreeView1 still exist.
void frmGoogleEarth::closeEvent(QCloseEvent* event) {
  // The client ends with the window; the KML list window stays.
  myMoGoogleEarth().Quit();
  event->accept();
}

void frmGoogleEarth::ActiveBar31_ToolClick(bar::Tool* tool) {
  if (!tool) return;
  MoGoogleEarth& ge = myMoGoogleEarth();
  const QString name = tool->Name();
  // The tree fill and the walk let events run for every feature: they run
  // after the click, not inside the menu's own handling of it.
  if (name == QStringLiteral("加载列表") || name == QStringLiteral("清楚定位记录")) {
    // Without a client there is nothing to queue. The queued call tests again, because the client
    // may have ended by the time it runs.
    if (!ge.GEApp()) return;
    // With this window as the context, Qt drops the call if the window is destroyed first. The
    // name is captured by value because the local is gone by then.
    QTimer::singleShot(0, this, [name] {
      MoGoogleEarth& ge = myMoGoogleEarth();
      if (!ge.GEApp()) return;
      if (name == QStringLiteral("加载列表")) {
        ge.TreeViewAddFeatureGE(ge.GEApp()->GetTemporaryPlaces(), true);
      } else {
        // This is the name Locate gives to its points; the two texts must stay the same for the
        // clearing to find them.
        ge.SetFeatureVisibility2(ge.GEApp()->GetTemporaryPlaces(), QStringLiteral("坐标定位"), false);
      }
    });
    return;
  }
  if (name == QStringLiteral("文件")) {
    OpenList();
  } else if (name == QStringLiteral("放大")) {
    ge.ZoomIn();
  } else if (name == QStringLiteral("缩小")) {
    ge.ZoomOut();
  } else if (name == QStringLiteral("上移")) {
    ge.MoveUp();
  } else if (name == QStringLiteral("下移")) {
    ge.MoveDown();
  } else if (name == QStringLiteral("左移")) {
    ge.MoveLeft();
  } else if (name == QStringLiteral("右移")) {
    ge.MoveRight();
  } else if (name == QStringLiteral("加倾角")) {
    ge.TiltAdd();
  } else if (name == QStringLiteral("减倾角")) {
    ge.TiltSub();
  } else if (name == QStringLiteral("加方位角")) {
    ge.AzimuthAdd();
  } else if (name == QStringLiteral("减方位角")) {
    ge.AzimuthSub();
  } else if (name == QStringLiteral("保存灰图")) {
    const QString path = PictureFile();
    ge.SavePictureGray(path);
  } else if (name == QStringLiteral("保存彩图")) {
    // The view as shown, in colour (the host's own picture would be black:
    // the globe is drawn by the client).
    const QString path = PictureFile();
    ge.SavePictureColor(path);
  } else if (name == QStringLiteral("返回")) {
    // Goes through closeEvent, so this button ends the client as well.
    close();
  } else if (name == QStringLiteral("定位")) {
    Locate();
  }
}

// Takes the position from the tool bar and the height from the edit in the popup band. With the
// texts the layout starts with, the driver is asked for longitude 111.6903, latitude 40.8014 and
// height 500. A tool that is not found counts as an empty text.
void frmGoogleEarth::Locate() {
  auto text = [this](const char* tool) {
    bar::Tool* t = ActiveBar31->Tools(QString::fromUtf8(tool));
    return t ? t->Text().trimmed() : QString();
  };
  const QString lon = text("经度"), lat = text("纬度"), range = text("视图高度");
  // One text that is not a number stops the whole step without a message. The test has to come
  // before Val, which in Visual Basic turns such a text into 0 and would give a false position.
  if (!vb::IsNumeric(lon) || !vb::IsNumeric(lat) || !vb::IsNumeric(range)) return;
  myMoGoogleEarth().TrackPoint(vb::Val(lon), vb::Val(lat), QStringLiteral("坐标定位"), vb::Val(range));
}

// The KML list window belongs to the main window: it stays when this
// window closes.
void frmGoogleEarth::OpenList() { frmOpenKML::ShowForm(mOwner ? mOwner.data() : parentWidget()); }

// The checked files of the KML list opened at once, the camera kept.
void frmGoogleEarth::LoadKmlList() {
  MoGoogleEarth& ge = myMoGoogleEarth();
  if (!ge.GEApp()) return;
  QString folder = vb::App::Path() + QStringLiteral("/KML/");
  if (!myVBFile().CreateDir(folder)) return;
  const QStringList files = myVBDialog().FileDialog(QStringLiteral("*.kml"), folder);
  const QStringList lines = myVBFile().InputText(folder + QStringLiteral("Opens.ini"));
  ge.SetMyPlacesVisibility(false);
  ge.SetTemporaryPlacesVisibility(false);
  const earth::CameraInfoGE camera = ge.GEApp()->GetCamera(2);
  for (const QString& file : files) {
    if (lines.contains(myVBFile().PathToNameShort(file))) ge.OpenKmlFile(folder + file);
  }
  if (ge.GEApp()) ge.GEApp()->SetCamera(camera, 2.0);
}
