#pragma once
// The globe client as the system drives it: an application object with a
// camera, the loaded KML as a tree of features under two roots (My Places and
// Temporary Places), screenshots and the render widget to embed.
//
// ApplicationGE keeps that model itself: the KML it is given is read here
// into features (names, visibility, own views, geometry), the camera is the
// last one set or reported, so that every call answers at once as the
// system expects. What is drawn is left to the view behind it (the hooks
// below): the CesiumJS globe of EarthClient, the flat map where WebGL is
// missing, or a test double that records the calls.

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

class QWidget;

namespace earth {

// Metres of one degree of latitude (and of longitude at the equator), for
// the camera's range over an extent.
constexpr double kMetresPerDegree = 111320.0;

// A new client looks at the whole of China.
struct CameraInfoGE {
  double FocusPointLatitude = 36;
  double FocusPointLongitude = 105;
  double FocusPointAltitude = 0;
  int FocusPointAltitudeMode = 1;  // 1 relative to ground, 2 absolute
  double Range = 9000000;
  double Tilt = 0;     // 0 looks straight down, 90 at the horizon
  double Azimuth = 0;  // degrees clockwise from north
};

// The geometry of one placemark in WGS 84 (longitude X, latitude Y).
struct KmlGeometry {
  enum Kind { Point, Line, Polygon };
  Kind kind = Point;
  QVector<QVector<QPointF>> parts;  // a polygon's first part is its outer ring
};

// The drawing style of a placemark, from its own Style or the one its
// styleUrl names. Colours are KML's aabbggrr.
struct KmlStyle {
  quint32 lineColor = 0xffffffff;
  double lineWidth = 1;
  quint32 polyColor = 0xffffffff;
  bool fill = true;
  bool outline = true;
};

class ApplicationGE;
class FeatureCollectionGE;

class FeatureGE {
 public:
  QString Name() const { return mName; }
  int Visibility() const { return mVisibility; }
  // Shows (1) or hides (0) the feature; its descendants follow on screen.
  void SetVisibility(int value);
  int HasView() const { return mHasView ? 1 : 0; }
  std::shared_ptr<FeatureCollectionGE> GetChildren() const;

  // The feature's own view (its LookAt or Camera) when HasView.
  const CameraInfoGE& View() const { return mView; }
  const QList<KmlGeometry>& Geometry() const { return mGeometry; }
  const KmlStyle& Style() const { return mStyle; }
  const QList<std::shared_ptr<FeatureGE>>& Children() const { return mChildren; }
  // The document the feature came in (0 for the two roots) and its number
  // among that document's feature elements in document order, from 0.
  int DocumentId() const { return mDocument; }
  int Number() const { return mNumber; }
  // The bounds (longitude X, latitude Y) of the geometry of this feature and
  // its descendants; none without any.
  std::optional<QRectF> Extent() const;
  // True when this feature and all its ancestors are shown.
  bool Showing() const;
  FeatureGE* Parent() const { return mParent; }

 private:
  friend class ApplicationGE;
  friend class KmlReader;
  QString mName;
  int mVisibility = 1;
  bool mHasView = false;
  CameraInfoGE mView;
  QList<KmlGeometry> mGeometry;
  KmlStyle mStyle;
  QList<std::shared_ptr<FeatureGE>> mChildren;
  FeatureGE* mParent = nullptr;
  ApplicationGE* mClient = nullptr;
  int mDocument = 0;
  int mNumber = 0;
};

class FeatureCollectionGE {
 public:
  explicit FeatureCollectionGE(QList<std::shared_ptr<FeatureGE>> items) : mItems(std::move(items)) {}
  int Count() const { return static_cast<int>(mItems.size()); }
  // 1-based; null outside 1..Count.
  std::shared_ptr<FeatureGE> Item(int i) const {
    return i >= 1 && i <= mItems.size() ? mItems[i - 1] : nullptr;
  }

 private:
  QList<std::shared_ptr<FeatureGE>> mItems;
};

// Why a KML text was not read.
enum class KmlRefusal { None, NotKml, TooLarge, TooDeep, TooManyAttributes, LongAttribute, TooManyElements };
// The refusal as told to the user, naming the file; "" for None and NotKml.
QString KmlRefusalText(const QString& path, KmlRefusal refusal);

// One KML text read into a document feature (its Document, or the root's
// first feature), numbered in document order. Null when the text is not KML
// or breaks a bound of a KML document (vb::kKmlXml; the reason in
// *refusal). A tuple that ReadKmlTuples passes over is counted in *passed;
// *shown is then the document written again without such tuples, for the
// view to draw what the model holds, else the text itself.
std::shared_ptr<FeatureGE> ReadKml(const QString& kmlText, int documentId);
// The same from UTF-8 bytes.
std::shared_ptr<FeatureGE> ReadKmlBytes(const QByteArray& utf8, int documentId, KmlRefusal* refusal = nullptr,
                                        QByteArray* shown = nullptr, int* passed = nullptr);

class ApplicationGE : public QObject {
  Q_OBJECT
 public:
  explicit ApplicationGE(QObject* parent = nullptr);
  ~ApplicationGE() override;

  virtual int IsInitialized() const { return 1; }
  CameraInfoGE GetCamera(int /*mode*/) const { return mCamera; }
  void SetCamera(const CameraInfoGE& camera, double speed);
  // Saves the view in grey as a JPEG of the given quality (1..100), as the
  // client's screenshots are; false when the view cannot give a picture or
  // the file cannot be written.
  bool SaveScreenShot(const QString& file, int quality);
  // The same in colour, in the format of the file's extension (JPEG when
  // it names none Qt writes).
  bool SaveColorScreenShot(const QString& file, int quality);
  // Reads a KML file (in the encoding its declaration names) and loads it
  // as LoadKmlData does, then flies to it: to the document's own view, else
  // over all it holds. False when the file cannot be read or holds no KML.
  bool OpenKmlFile(const QString& file, int suppressMessages);
  // Loads a KML text under Temporary Places; false when it is not KML.
  bool LoadKmlData(const QString& kmlText);
  // Why the last OpenKmlFile refused its file for the bounds on KML (size,
  // nesting, attributes, elements), in the reader's words; empty when the
  // file was read or refused for another reason, and after LoadKmlData.
  QString RefusalText() const { return mRefusal; }
  // Coordinate tuples that the last file or text read passed over.
  int PassedOver() const { return mPassedOver; }
  // The first feature of that name, depth first, My Places before
  // Temporary Places; null when there is none.
  std::shared_ptr<FeatureGE> GetFeatureByName(const QString& name) const;
  // Flies to the feature's own view; nothing for a feature without one.
  void SetFeatureView(const std::shared_ptr<FeatureGE>& feature, double speed);
  std::shared_ptr<FeatureGE> GetMyPlaces() const { return mMyPlaces; }
  std::shared_ptr<FeatureGE> GetTemporaryPlaces() const { return mTemporaryPlaces; }
  // The top-level widget of the client and the widget it draws in; the
  // driver embeds the render widget in its host.
  virtual QWidget* GetMainHwnd() const { return GetRenderHwnd(); }
  virtual QWidget* GetRenderHwnd() const { return nullptr; }

  // Every document loaded, in order (the children of Temporary Places).
  int DocumentCount() const { return mNextDocument - 1; }

 protected:
  // Hooks of the view. The model has changed already when they run.
  // `kml` is the document's text in UTF-8.
  virtual void ShowDocument(const std::shared_ptr<FeatureGE>& /*document*/, const QByteArray& /*kml*/,
                            const QString& /*baseFolder*/) {}
  virtual void ShowVisibility(const FeatureGE& /*feature*/) {}
  virtual void ShowCamera(const CameraInfoGE& /*camera*/, double /*speed*/) {}
  // The picture of the view as shown; null without one.
  virtual QImage GrabView() { return QImage(); }
  // The view reports where its camera is after the user moved it.
  void ReportCamera(const CameraInfoGE& camera);
  bool LoadKml(const QByteArray& utf8, const QString& baseFolder, KmlRefusal* refusal = nullptr);

 private:
  friend class FeatureGE;
  CameraInfoGE mCamera;
  std::shared_ptr<FeatureGE> mMyPlaces;
  std::shared_ptr<FeatureGE> mTemporaryPlaces;
  int mNextDocument = 1;
  QString mRefusal;
  int mPassedOver = 0;
};

}  // namespace earth
