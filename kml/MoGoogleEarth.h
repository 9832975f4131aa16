#pragma once
// The driver of the earth view: starts the globe client (our own, a child
// object; nothing of anyone else is ended), embeds its render widget in a
// host, loads KML files and texts, moves the camera in steps, shows and
// hides features by name, saves screenshots, places GPS points and tracks,
// and lists the loaded features in a tree whose nodes fly to the feature.
//
// Every operation is quiet: without a running client it does nothing.
// myMoGoogleEarth() is the one driver of the process.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/earth/ApplicationGE.h"

class QWidget;
namespace ctl {
class TreeView;
class Node;
}  // namespace ctl
namespace mo {
class Line;
class Point;
class CoordSys;
}  // namespace mo

class MoGoogleEarth : public QObject {
  Q_OBJECT
 public:
  explicit MoGoogleEarth(QObject* parent = nullptr);
  ~MoGoogleEarth() override;

  // Makes the clients the driver starts (the globe by default; a test
  // double in tests). Null restores the default.
  using ClientFactory = std::function<std::unique_ptr<earth::ApplicationGE>()>;
  static void SetClientFactory(ClientFactory factory);

  // The running client, or null before the first start and after Quit.
  earth::ApplicationGE* GEApp() const { return mApp.get(); }

  void SetControl(QWidget* host, ctl::TreeView* mTreeView);
  void Quit();
  // A file refused for the limits on KML says why (the rest fail quietly).
  void OpenKmlFile(const QString& path);
  void LoadKmlData(const QString& kmlData);
  void SetFeatureVisibility(const std::shared_ptr<earth::FeatureGE>& FeatureGE1, bool Value);
  // Descendants named exactly Name (2) or whose name contains Name (4).
  void SetFeatureVisibility2(const std::shared_ptr<earth::FeatureGE>& FeatureGE1, const QString& Name,
                             bool Value);
  void SetFeatureVisibility4(const std::shared_ptr<earth::FeatureGE>& FeatureGE1, const QString& Name,
                             bool Value);
  // The first loaded feature of that name.
  void SetFeatureVisibility3(const QString& Name, bool Value);
  void SetMyPlacesVisibility(bool Value);
  void SetTemporaryPlacesVisibility(bool Value);

  void SetTilt(double TiltValue);
  void SetAzimuth(double AzimuthValue);
  void SetFocusPointLongitude(double FocusPointLongitudeValue);
  void SetFocusPointLatitude(double FocusPointLatitudeValue);
  void SetFocusPointAltitude(double FocusPointAltitudeValue);
  void SetRange(double RangeValue);
  // RangeValue -1 keeps the range.
  void SetFocusPoint(double FocusPointLongitudeValue, double FocusPointLatitudeValue, double RangeValue);
  void ZoomOut();
  void ZoomIn();
  void MoveLeft();
  void MoveRight();
  void MoveUp();
  void MoveDown();
  void TiltAdd();
  void TiltSub();
  void AzimuthAdd();
  void AzimuthSub();

  // The client's screenshot (grey) at quality 100; an empty path does
  // nothing.
  void SavePictureGray(const QString& path);
  // The view as shown, in colour, in the format of the path's extension.
  void SavePictureColor(const QString& path);

  // A point placemark named `label` with a description of longitude,
  // latitude and time, and the camera flown there (-1 keeps the range).
  void TrackPoint(double longitude, double latitude, const QString& label, double RangeValue);
  void TrackPoint2(const mo::Point& point, const QString& label, double RangeValue);
  void TrackPoint3(double longitude, double latitude, const QString& label, const QStringList& description,
                   double RangeValue);
  // A line placemark of `line` given in `cs`; `line` becomes its WGS 84
  // copy. The camera stays.
  void TrackLine(mo::Line& line, const mo::CoordSys& cs, const QString& label);

  // Refills the tree from the children of FeatureGE1.
  void TreeViewAddFeatureGE(const std::shared_ptr<earth::FeatureGE>& FeatureGE1, bool OnlyAddShowFeature);
  void TreeView1_NodeClick(const ctl::Node& Node);

  // Every character above 128 as "&#n;" (its UTF-16 unit in decimal).
  static QString EncodeNonAscii(const QString& text);
  // The icon of the point placemarks, served from the program folder.
  static QString PlacemarkIcon();

  // The feature shown by node number n of the tree (null when none).
  std::shared_ptr<earth::FeatureGE> NodeFeature(int n) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fit();
  template <typename Change>
  void Camera(Change change, double speed);
  void Walk(const std::shared_ptr<earth::FeatureGE>& feature, const QString& name, bool value, bool contains);
  void AddFeatureChildren(const std::shared_ptr<earth::FeatureGE>& feature, const QString& parentKey,
                          bool onlyShown);
  void AddNode(const std::shared_ptr<earth::FeatureGE>& feature, const QString& parentKey);

  std::unique_ptr<earth::ApplicationGE> mApp;
  // Counts the clients started and ended, so that a walk that lets events
  // run sees when its client went (a new one may sit at the same address).
  int mClientNumber = 0;
  QPointer<QWidget> MapObject;
  QPointer<ctl::TreeView> TreeView1;
  int mNodeCount = 0;
  std::vector<std::shared_ptr<earth::FeatureGE>> mNodeFeatures;
};

MoGoogleEarth& myMoGoogleEarth();
