/*
 * Drives an earth client embedded in a host widget: it loads KML, moves the camera, shows and
 * hides features and lists them in a tree. SetControl must come first, since it creates the
 * client; without one the camera, KML and visibility methods do nothing. Track placemarks are
 * written as KML text by MoKml, loaded, and later found again by name. Camera changes share one
 * path that reads, alters and writes back the view. mClientNumber rises whenever the client is
 * replaced or ended, which tells a walk that yields to events that its features are gone.
 */
#include "kml/MoGoogleEarth.h"

#include <QDateTime>
#include <QEvent>
#include <QWidget>

#include "kml/MoKml.h"
#include "kml/MoReadKml.h"
#include "platform/ctl/TreeView.h"
#include "platform/earth/EarthClient.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Line.h"
#include "platform/mo/Point.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

namespace {

// Speeds and steps of the camera operations.
constexpr double kStepSpeed = 2.0;
constexpr double kFocusSpeed = 0.3;
constexpr double kNodeSpeed = 1.0;
// Turns the camera range into a step in degrees: at a range of 1000 the focus moves by 0.005, so
// steps shrink as the camera comes nearer.
constexpr double kMoveDivisor = 200000.0;
constexpr double kTiltStep = 5;
constexpr double kAzimuthStep = 10;

// The factory is empty until SetClientFactory is called, and SetControl then falls back on
// CreateEarthClient.
MoGoogleEarth::ClientFactory& Factory() {
  static MoGoogleEarth::ClientFactory factory;
  return factory;
}

}  // namespace

MoGoogleEarth::MoGoogleEarth(QObject* parent) : QObject(parent) {}

MoGoogleEarth::~MoGoogleEarth() = default;

// Takes effect at the next SetControl; a client that already runs is kept.
void MoGoogleEarth::SetClientFactory(ClientFactory factory) { Factory() = std::move(factory); }

void MoGoogleEarth::SetControl(QWidget* host, ctl::TreeView* mTreeView) {
  // The old host and tree are let go first. Without the disconnect, a second call with the same
  // tree would leave two connections and handle each click twice.
  if (MapObject) MapObject->removeEventFilter(this);
  if (TreeView1) disconnect(TreeView1, nullptr, this, nullptr);
  MapObject = host;
  TreeView1 = mTreeView;
  if (MapObject) {
    MapObject->installEventFilter(this);
    // The host shows black wherever the render widget does not cover it; a plain widget paints
    // this colour only with autoFillBackground on.
    QPalette p = MapObject->palette();
    p.setColor(QPalette::Window, Qt::black);
    MapObject->setPalette(p);
    MapObject->setAutoFillBackground(true);
  }
  if (TreeView1) {
    connect(TreeView1, &ctl::TreeView::NodeClick, this, [this](ctl::Node node) { TreeView1_NodeClick(node); });
  }
  // A second start replaces our own client; nothing else is ended.
  ++mClientNumber;
  // Lets the old client go before the factory runs; a plain assignment would create the new one
  // while the old was still held.
  mApp.reset();
  mApp = Factory() ? Factory()() : earth::CreateEarthClient();
  if (!mApp) return;
  QWidget* render = mApp->GetRenderHwnd();
  if (!render || !MapObject) return;
  render->setParent(MapObject);
  // setParent hides a widget, so it has to be shown again.
  render->show();
  Fit();
}

void MoGoogleEarth::Quit() {
  if (!mApp) return;
  // A client that does not yet report itself initialized is left alone, so mApp may still be set
  // after Quit.
  if (mApp->IsInitialized() <= 0) return;
  ++mClientNumber;
  mApp.reset();
}

bool MoGoogleEarth::eventFilter(QObject* watched, QEvent* event) {
  // The resize is only watched, not consumed: the host still handles it itself.
  if (watched == MapObject && event->type() == QEvent::Resize) Fit();
  return QObject::eventFilter(watched, event);
}

// The render widget fills its host.
void MoGoogleEarth::Fit() {
  if (!mApp || !MapObject) return;
  if (QWidget* render = mApp->GetRenderHwnd()) render->setGeometry(MapObject->rect());
}

void MoGoogleEarth::OpenKmlFile(const QString& path) {
  if (!mApp || path.isEmpty()) return;
  // The client keeps quiet; a file refused for its bounds, and tuples passed
  // over, are told as the coordinate reader tells them.
  if (!mApp->OpenKmlFile(path, 1)) {
    // A failure without a refusal text passes without a message.
    if (!mApp->RefusalText().isEmpty())
      vb::MsgBox(mApp->RefusalText(), vb::vbExclamation, QStringLiteral("提示"));
  } else if (mApp->PassedOver() > 0) {
    vb::MsgBox(MoReadKml::SkippedText(path, mApp->PassedOver()), vb::vbInformation, QStringLiteral("提示"));
  }
}

void MoGoogleEarth::LoadKmlData(const QString& kmlData) {
  if (!mApp) return;
  mApp->LoadKmlData(kmlData);
}

void MoGoogleEarth::SetFeatureVisibility(const std::shared_ptr<earth::FeatureGE>& FeatureGE1, bool Value) {
  if (!mApp || !FeatureGE1) return;
  FeatureGE1->SetVisibility(Value ? 1 : 0);
}

// Searches depth first below the feature, which is not tested itself. A match whose state has to
// change is set and not entered, so its descendants keep their own state; a match already in the
// wanted state is entered like any other child.
void MoGoogleEarth::Walk(const std::shared_ptr<earth::FeatureGE>& feature, const QString& name, bool value,
                         bool contains) {
  if (!feature || !mApp) return;
  const int client = mClientNumber;
  const auto children = feature->GetChildren();
  const int n = children->Count();
  const int target = value ? 1 : 0;
  for (int i = 1; i <= n; ++i) {
    const std::shared_ptr<earth::FeatureGE> child = children->Item(i);
    // Items count from 1. A null one ends this level, and the children after it are not looked at.
    if (!child) break;
    const bool named = contains ? child->Name().contains(name) : child->Name() == name;
    if (named && child->Visibility() != target) {
      child->SetVisibility(target);
    } else {
      Walk(child, name, value, contains);
      // The inner walk yields as well, and its return leaves only the inner call, so each level
      // has to check for itself.
      if (mClientNumber != client) return;
    }
    vb::DoEvents();
    // The events may have ended or replaced the client: its features are
    // then no longer to be touched.
    if (mClientNumber != client) return;
  }
}

void MoGoogleEarth::SetFeatureVisibility2(const std::shared_ptr<earth::FeatureGE>& FeatureGE1, const QString& Name,
                                          bool Value) {
  if (!mApp) return;
  Walk(FeatureGE1, Name, Value, false);
}

// Matches part of a name: "GPS点_1" also takes in "GPS点_10" to "GPS点_19", and an empty Name matches
// every feature.
void MoGoogleEarth::SetFeatureVisibility4(const std::shared_ptr<earth::FeatureGE>& FeatureGE1, const QString& Name,
                                          bool Value) {
  if (!mApp) return;
  Walk(FeatureGE1, Name, Value, true);
}

// Asks the client for the name instead of walking the tree, so it sets one feature at most and
// does not call DoEvents. PositionStep relies on this to hide the point before.
void MoGoogleEarth::SetFeatureVisibility3(const QString& Name, bool Value) {
  if (!mApp) return;
  if (auto feature = mApp->GetFeatureByName(Name)) SetFeatureVisibility(feature, Value);
}

void MoGoogleEarth::SetMyPlacesVisibility(bool Value) {
  if (mApp) SetFeatureVisibility(mApp->GetMyPlaces(), Value);
}

void MoGoogleEarth::SetTemporaryPlacesVisibility(bool Value) {
  if (mApp) SetFeatureVisibility(mApp->GetTemporaryPlaces(), Value);
}

// Starts from the client's present view, so whatever the change leaves alone keeps its value. The
// altitude mode is set after the change and therefore holds for each camera operation.
template <typename Change>
void MoGoogleEarth::Camera(Change change, double speed) {
  if (!mApp) return;
  earth::CameraInfoGE camera = mApp->GetCamera(2);
  change(camera);
  camera.FocusPointAltitudeMode = 1;
  mApp->SetCamera(camera, speed);
}

void MoGoogleEarth::SetTilt(double v) {
  Camera([v](earth::CameraInfoGE& c) { c.Tilt = v; }, kStepSpeed);
}
void MoGoogleEarth::SetAzimuth(double v) {
  Camera([v](earth::CameraInfoGE& c) { c.Azimuth = v; }, kStepSpeed);
}
void MoGoogleEarth::SetFocusPointLongitude(double v) {
  Camera([v](earth::CameraInfoGE& c) { c.FocusPointLongitude = v; }, kStepSpeed);
}
void MoGoogleEarth::SetFocusPointLatitude(double v) {
  Camera([v](earth::CameraInfoGE& c) { c.FocusPointLatitude = v; }, kStepSpeed);
}
void MoGoogleEarth::SetFocusPointAltitude(double v) {
  Camera([v](earth::CameraInfoGE& c) { c.FocusPointAltitude = v; }, kStepSpeed);
}
void MoGoogleEarth::SetRange(double v) {
  Camera([v](earth::CameraInfoGE& c) { c.Range = v; }, kStepSpeed);
}
void MoGoogleEarth::SetFocusPoint(double longitude, double latitude, double range) {
  Camera(
      [=](earth::CameraInfoGE& c) {
        // Only exactly -1 means that the range is kept.
        if (range != -1) c.Range = range;
        c.FocusPointLatitude = latitude;
        c.FocusPointLongitude = longitude;
      },
      kFocusSpeed);
}
void MoGoogleEarth::ZoomOut() {
  Camera([](earth::CameraInfoGE& c) { c.Range = c.Range * 2; }, kStepSpeed);
}
void MoGoogleEarth::ZoomIn() {
  // Halving undoes one ZoomOut, which doubles: 800 becomes 400 and then 800 again.
  Camera([](earth::CameraInfoGE& c) { c.Range = c.Range / 2; }, kStepSpeed);
}
void MoGoogleEarth::MoveLeft() {
  // The step is in degrees, and a degree of longitude shortens towards the poles: at latitude 60
  // this covers about half the ground that MoveUp does.
  Camera([](earth::CameraInfoGE& c) { c.FocusPointLongitude -= c.Range / kMoveDivisor; }, kStepSpeed);
}
void MoGoogleEarth::MoveRight() {
  Camera([](earth::CameraInfoGE& c) { c.FocusPointLongitude += c.Range / kMoveDivisor; }, kStepSpeed);
}
void MoGoogleEarth::MoveUp() {
  Camera([](earth::CameraInfoGE& c) { c.FocusPointLatitude += c.Range / kMoveDivisor; }, kStepSpeed);
}
void MoGoogleEarth::MoveDown() {
  Camera([](earth::CameraInfoGE& c) { c.FocusPointLatitude -= c.Range / kMoveDivisor; }, kStepSpeed);
}
void MoGoogleEarth::TiltAdd() {
  Camera([](earth::CameraInfoGE& c) { c.Tilt += kTiltStep; }, kStepSpeed);
}
void MoGoogleEarth::TiltSub() {
  Camera([](earth::CameraInfoGE& c) { c.Tilt -= kTiltStep; }, kStepSpeed);
}
void MoGoogleEarth::AzimuthAdd() {
  Camera([](earth::CameraInfoGE& c) { c.Azimuth += kAzimuthStep; }, kStepSpeed);
}
void MoGoogleEarth::AzimuthSub() {
  Camera([](earth::CameraInfoGE& c) { c.Azimuth -= kAzimuthStep; }, kStepSpeed);
}

void MoGoogleEarth::SavePictureGray(const QString& path) {
  if (!mApp || path.isEmpty()) return;
  mApp->SaveScreenShot(path, 100);
}

void MoGoogleEarth::SavePictureColor(const QString& path) {
  if (!mApp || path.isEmpty()) return;
  mApp->SaveColorScreenShot(path, 100);
}

QString MoGoogleEarth::PlacemarkIcon() {
  return QStringLiteral("GoogleSymbolPng/pushpin/ylw-pushpin.png");
}

void MoGoogleEarth::TrackPoint3(double longitude, double latitude, const QString& label,
                                const QStringList& description, double RangeValue) {
  if (!mApp) return;
  MoKml kml;
  // KML colours are written as alpha, blue, green, red, so ff0000ff is opaque red and ff00ff00
  // opaque green.
  const QString text =
      kml.WriteKMLPoint(longitude, latitude, RangeValue, label, &description, QStringLiteral("ff0000ff"), 0.4,
                        PlacemarkIcon(), QStringLiteral("ff00ff00"), 0.4);
  LoadKmlData(EncodeNonAscii(text));
  SetFocusPoint(longitude, latitude, RangeValue);
}

void MoGoogleEarth::TrackPoint(double longitude, double latitude, const QString& label, double RangeValue) {
  const QStringList description = {
      QStringLiteral("经度=") + vb::CStr(longitude), QStringLiteral("纬度=") + vb::CStr(latitude),
      QStringLiteral("时间=") + vb::CStr(QDateTime::currentDateTime())};
  TrackPoint3(longitude, latitude, label, description, RangeValue);
}

void MoGoogleEarth::TrackPoint2(const mo::Point& point, const QString& label, double RangeValue) {
  TrackPoint(point.X(), point.Y(), label, RangeValue);
}

// The line may come back converted to WGS 84, so a caller that still needs its coordinates passes
// a copy, as PositionStep does.
void MoGoogleEarth::TrackLine(mo::Line& line, const mo::CoordSys& cs, const QString& label) {
  if (!mApp) return;
  MoKml kml;
  const QString text = kml.WriteKMLLine(&line, cs, label, nullptr, QStringLiteral("ff0000ff"), 1.0);
  LoadKmlData(EncodeNonAscii(text));
}

// Replaces each character above 128 by a decimal character reference, so that Chinese labels do
// not depend on the encoding in which the client reads the text: 点 becomes the reference with the
// number 28857. Markup characters stay as they are, because whole KML documents are passed in.
QString MoGoogleEarth::EncodeNonAscii(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if (u <= 128) {
      out.append(c);
    } else {
      out.append(QStringLiteral("&#")).append(QString::number(u)).append(QLatin1Char(';'));
    }
  }
  return out;
}

void MoGoogleEarth::AddNode(const std::shared_ptr<earth::FeatureGE>& feature, const QString& parentKey) {
  // The number in the key is the feature's index in mNodeFeatures, which TreeView1_NodeClick reads
  // back: the first node is Node0. The list and the counter must therefore grow together.
  const QString key = QStringLiteral("Node") + QString::number(mNodeCount);
  ctl::Node node = parentKey.isEmpty()
                       ? TreeView1->Nodes().Add(QString(), ctl::tvwLast, key, feature->Name())
                       : TreeView1->Nodes().Add(parentKey, ctl::tvwChild, key, feature->Name());
  // A node that was not added uses up no number, and its children are not listed.
  if (node.IsNothing()) return;
  mNodeFeatures.push_back(feature);
  ++mNodeCount;
  node.SetExpanded(true);
  // These events may reach SetControl and change TreeView1, which is why the loops test it on
  // every turn.
  vb::DoEvents();
  // With false here, the wish for shown features only applies to the top level; below it hidden
  // features are listed too.
  AddFeatureChildren(feature, key, false);
}

void MoGoogleEarth::TreeViewAddFeatureGE(const std::shared_ptr<earth::FeatureGE>& FeatureGE1,
                                         bool OnlyAddShowFeature) {
  if (!TreeView1) return;
  // Tree, counter and list are reset together, since the keys start again at Node0. This happens
  // for a null feature as well, which leaves an empty tree.
  TreeView1->Nodes().Clear();
  mNodeCount = 0;
  mNodeFeatures.clear();
  if (!FeatureGE1) return;
  const auto children = FeatureGE1->GetChildren();
  for (int i = 1; i <= children->Count(); ++i) {
    const auto child = children->Item(i);
    if (!child || !TreeView1) return;
    if (OnlyAddShowFeature && child->Visibility() != 1) continue;
    // Leaves out any name that contains GPS导航, and so the routes GPS导航路线_n; the points GPS点_n do
    // not contain it and are listed.
    if (child->Name().contains(QStringLiteral("GPS导航")) || child->Name() == QStringLiteral("坐标定位") ||
        child->Name().isEmpty()) {
      continue;
    }
    AddNode(child, QString());
  }
}

void MoGoogleEarth::AddFeatureChildren(const std::shared_ptr<earth::FeatureGE>& feature, const QString& parentKey,
                                       bool onlyShown) {
  if (!feature || parentKey.isEmpty() || !TreeView1) return;
  const auto children = feature->GetChildren();
  for (int i = 1; i <= children->Count(); ++i) {
    const auto child = children->Item(i);
    if (!child || !TreeView1) return;
    if (onlyShown && child->Visibility() != 1) continue;
    // Here the whole name must match, so a route GPS导航路线_1 inside a folder is listed, unlike one
    // at the top level.
    if (child->Name() == QStringLiteral("GPS导航") || child->Name() == QStringLiteral("坐标定位") ||
        child->Name().isEmpty()) {
      continue;
    }
    AddNode(child, parentKey);
  }
}

std::shared_ptr<earth::FeatureGE> MoGoogleEarth::NodeFeature(int n) const {
  return n >= 0 && n < static_cast<int>(mNodeFeatures.size()) ? mNodeFeatures[n] : nullptr;
}

void MoGoogleEarth::TreeView1_NodeClick(const ctl::Node& Node) {
  const QString key = Node.Key();
  if (!key.startsWith(QStringLiteral("Node"))) return;
  bool ok = false;
  // Skips the four letters of the prefix: Node12 gives 12. A key with anything but a number after
  // them is ignored.
  const int n = key.mid(4).toInt(&ok);
  if (!ok) return;
  const auto feature = NodeFeature(n);
  if (!feature || !mApp) return;
  // A feature without a view of its own leaves the camera where it is.
  if (feature->HasView()) mApp->SetFeatureView(feature, kNodeSpeed);
}

MoGoogleEarth& myMoGoogleEarth() {
  // Created at the first call and never deleted, so references such as mEarth in MoGETrack stay
  // valid to the end, and no widget is destroyed after the application object has gone.
  static MoGoogleEarth* driver = new MoGoogleEarth();
  return *driver;
}
