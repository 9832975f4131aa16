#pragma once
// The globe: CesiumJS (from the program folder's Earth folder, with its
// offline imagery) in a Qt WebEngine view, driven through ApplicationGE.
// The page is served from the program folder through the scheme
// "tarvokin-earth"; every request for any other address is refused and
// counted. KML goes to the page as data, never as script. The globe renders
// on request only.
//
// Where the page finds no WebGL (no display, a blocked GPU) the client says
// so and shows the same KML on a flat map in WGS 84 instead; the model and
// the driver's calls stay the same.

#include <QPointer>
#include <QSet>
#include <memory>

#include "platform/earth/ApplicationGE.h"

class QLabel;
class QStackedWidget;
class QWebEngineView;

namespace earth {

class EarthBridge;
class EarthFlatView;
class EarthSchemeHandler;
class EarthInterceptor;

class EarthClient : public ApplicationGE {
  Q_OBJECT
 public:
  EarthClient();
  ~EarthClient() override;

  int IsInitialized() const override;
  QWidget* GetRenderHwnd() const override;

  // The page has answered: true once the globe or the flat map is ready.
  bool Ready() const { return mReady; }
  // True when the globe runs (WebGL present); false on the flat map.
  bool HasWebGL() const { return mWebGL; }
  // Waits (running events) until the page is ready or `ms` pass.
  bool WaitReady(int ms);
  // Waits until the page has shown every document loaded so far.
  bool WaitShown(int ms);
  // The view once every loaded feature and the imagery in view are drawn
  // (at most ten seconds later); null when it cannot be had.
  QImage Picture() { return GrabView(); }
  // Requests refused because they left the program folder.
  static int RefusedRequests();
  // The frames the globe has drawn (it draws on request only), and whether
  // it is drawing now (something changes: imagery, a flight, the user).
  int FramesDrawn() const { return mFrames; }
  bool Drawing() const { return mDrawing; }

 protected:
  void ShowDocument(const std::shared_ptr<FeatureGE>& document, const QByteArray& kml,
                    const QString& baseFolder) override;
  void ShowVisibility(const FeatureGE& feature) override;
  void ShowCamera(const CameraInfoGE& camera, double speed) override;
  QImage GrabView() override;

 private:
  friend class EarthBridge;
  void OnPageReady(bool webgl, const QString& message);
  void UseFlatMap(const QString& message);
  void Run(const QString& script);

  QPointer<QStackedWidget> mStack;
  QWebEngineView* mView = nullptr;
  EarthBridge* mBridge = nullptr;
  EarthSchemeHandler* mScheme = nullptr;
  EarthFlatView* mFlat = nullptr;
  QLabel* mNotice = nullptr;
  bool mReady = false;
  bool mWebGL = false;
  int mFrames = 0;
  bool mDrawing = false;
  int mShownDocuments = 0;
  int mClientNumber = 0;          // documents of each client have paths of their own
  QSet<QString> mDocumentPaths;   // handed to the page and not fetched yet
  QStringList mQueued;  // scripts waiting for the page
};

// The client the driver starts by default.
std::unique_ptr<ApplicationGE> CreateEarthClient();

}  // namespace earth
