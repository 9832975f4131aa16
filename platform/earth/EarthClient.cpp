#include "platform/earth/EarthClient.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeDatabase>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <atomic>
#include <cmath>
#include <functional>
#include <unistd.h>

#include "platform/earth/EarthFlatView.h"
#include "platform/earth/EarthMesh.h"
#include "platform/vb/App.h"

namespace earth {

namespace {

const QByteArray kScheme = QByteArrayLiteral("tarvokin-earth");
const QString kHost = QStringLiteral("app");
std::atomic<int> g_refused{0};

// The scheme is known to the web engine before anything of it starts. The
// engine's sandbox cannot run as root (CI); llvmpipe under Xvfb is on the
// GPU blocklist, and WebGL is what the globe needs.
const bool g_registered = [] {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--ignore-gpu-blocklist")) flags += " --ignore-gpu-blocklist";
  if (!flags.contains("--disable-background-networking")) flags += " --disable-background-networking";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  return true;
}();

QString PageFolder() { return vb::App::ShippedFolder(QStringLiteral("/Earth")); }

// The file of a request: /Earth/… from the shipped page folder, anything
// else from the program folder (also an absolute path that lies inside
// it). Empty when the path leaves those folders.
QString FileOfUrl(const QUrl& url) {
  const QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
  auto inside = [](const QString& root, const QString& file) {
    if (root.isEmpty()) return false;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(file).canonicalFilePath();
    return !canonical.isEmpty() &&
           (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')));
  };
  const QString pages = PageFolder();
  if (path.startsWith(QLatin1String("/Earth/"))) {
    const QString file = pages + path.mid(6);
    return inside(pages, file) ? file : QString();
  }
  const QString home = vb::App::Path();
  if (inside(home, path)) return path;
  const QString file = home + path;
  return inside(home, file) ? file : QString();
}

}  // namespace

// The network requests of the page: only our own scheme (and the page's
// own data and blob contents) pass.
class EarthInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme == QLatin1String(kScheme) || scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
      return;
    info.block(true);
    ++g_refused;
  }
};

class EarthSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  // Documents handed to the page, by path ("/Earth/doc/<client>-<document>.kml" or ".bin").
  QHash<QString, QByteArray> memory;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    if (url.host() != kHost) {
      job->fail(QWebEngineUrlRequestJob::UrlInvalid);
      return;
    }
    if (const auto it = memory.constFind(url.path()); it != memory.constEnd()) {
      auto* buffer = new QBuffer(job);
      buffer->setData(it.value());
      buffer->open(QIODevice::ReadOnly);
      job->reply(url.path().endsWith(QLatin1String(".kml")) ? "text/plain; charset=utf-8"
                                                             : "application/octet-stream",
                 buffer);
      return;
    }
    QString file;
    if (url.path() == QLatin1String("/Earth/qwebchannel.js")) {
      file = QStringLiteral(":/qtwebchannel/qwebchannel.js");
    } else {
      file = FileOfUrl(url);
    }
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(f.readAll());
    buffer->open(QIODevice::ReadOnly);
    static const QMimeDatabase mimes;
    QByteArray mime = mimes.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toLatin1();
    if (file.endsWith(QLatin1String(".js"))) mime = "text/javascript";
    if (file.endsWith(QLatin1String(".wasm"))) mime = "application/wasm";
    job->reply(mime, buffer);
  }
};

// What the page calls of the client.
class EarthBridge : public QObject {
  Q_OBJECT
 public:
  explicit EarthBridge(EarthClient* client) : QObject(client), mClient(client) {}
  QHash<int, QString> shots;

 public Q_SLOTS:
  void pageReady(bool webgl, const QString& message) { mClient->OnPageReady(webgl, message); }
  // The page has drawn a document: what it fetched is let go.
  void documentShown(int document) {
    mClient->mShownDocuments = qMax(mClient->mShownDocuments, document);
    for (const char* kind : {"kml", "bin"}) {
      const QString path =
          QStringLiteral("/Earth/doc/%1-%2.%3").arg(mClient->mClientNumber).arg(document).arg(QLatin1String(kind));
      mClient->mScheme->memory.remove(path);
      mClient->mDocumentPaths.remove(path);
    }
  }
  void cameraMoved(double lon, double lat, double alt, double range, double tilt, double azimuth) {
    for (double v : {lon, lat, alt, range, tilt, azimuth})
      if (!std::isfinite(v)) return;
    CameraInfoGE c;
    c.FocusPointLongitude = lon;
    c.FocusPointLatitude = lat;
    c.FocusPointAltitude = alt;
    c.Range = range;
    c.Tilt = tilt;
    c.Azimuth = azimuth;
    mClient->ReportCamera(c);
  }
  void screenShot(int request, const QString& dataUrl) { shots.insert(request, dataUrl); }
  void frameDrawn() { ++mClient->mFrames; }
  void drawing(bool on) { mClient->mDrawing = on; }

 private:
  EarthClient* mClient;
};

EarthClient::EarthClient() {
  (void)g_registered;
  static int clients = 0;
  mClientNumber = ++clients;
  mStack = new QStackedWidget;
  mStack->setStyleSheet(QStringLiteral("background:black"));
  // One profile for the program's life (off the record: nothing kept on
  // disk); the clients come and go with the window, the profile and its
  // handlers stay until the end.
  static QWebEngineProfile* profile = nullptr;
  static EarthSchemeHandler* scheme = nullptr;
  if (!profile) {
    profile = new QWebEngineProfile(qApp);
    profile->setUrlRequestInterceptor(new EarthInterceptor(profile));
    scheme = new EarthSchemeHandler(profile);
    profile->installUrlSchemeHandler(kScheme, scheme);
  }
  mScheme = scheme;
  mView = new QWebEngineView;
  auto* page = new QWebEnginePage(profile, mView);
  page->settings()->setAttribute(QWebEngineSettings::WebGLEnabled, true);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  mView->setPage(page);
  mBridge = new EarthBridge(this);
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("bridge"), mBridge);
  page->setWebChannel(channel);
  mStack->addWidget(mView);
  auto* flat = new QWidget;
  auto* layout = new QVBoxLayout(flat);
  layout->setContentsMargins(0, 0, 0, 0);
  mNotice = new QLabel(flat);
  mNotice->setWordWrap(true);
  mNotice->setStyleSheet(QStringLiteral("background:#fff3c4;color:black;padding:4px"));
  mFlat = new EarthFlatView(this, flat);
  layout->addWidget(mNotice);
  layout->addWidget(mFlat, 1);
  mStack->addWidget(flat);
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (!ok && !mReady) UseFlatMap(QStringLiteral("三维视图的页面不能打开。"));
  });
  if (PageFolder().isEmpty() || !QFileInfo::exists(PageFolder() + QStringLiteral("/Cesium/Cesium.js"))) {
    UseFlatMap(QStringLiteral("没有安装三维视图的文件(Earth)。"));
  } else {
    mView->setUrl(QUrl(QStringLiteral("tarvokin-earth://app/Earth/earth.html")));
  }
}

EarthClient::~EarthClient() {
  // The page goes when the event that closed the window is over; what it
  // was given goes with the client.
  for (const QString& path : std::as_const(mDocumentPaths)) mScheme->memory.remove(path);
  if (mStack) {
    mFlat->Forget();  // inside the stack
    mStack->hide();
    mStack->deleteLater();
  }
}

int EarthClient::IsInitialized() const { return mReady ? 1 : 0; }

QWidget* EarthClient::GetRenderHwnd() const { return mStack; }

int EarthClient::RefusedRequests() { return g_refused.load(); }

namespace {
template <typename Done>
bool WaitFor(Done done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}
}  // namespace

bool EarthClient::WaitReady(int ms) {
  return WaitFor([this] { return mReady; }, ms);
}

bool EarthClient::WaitShown(int ms) {
  return WaitFor([this] { return !mWebGL || mShownDocuments >= DocumentCount(); }, ms);
}

void EarthClient::OnPageReady(bool webgl, const QString& message) {
  if (mReady) return;
  if (!webgl) {
    UseFlatMap(message);
    return;
  }
  mReady = true;
  mWebGL = true;
  ShowCamera(GetCamera(2), 5);
  const QStringList queued = std::exchange(mQueued, {});
  for (const QString& s : queued) Run(s);
}

void EarthClient::UseFlatMap(const QString& message) {
  if (mReady) return;
  mReady = true;
  mWebGL = false;
  mQueued.clear();
  mNotice->setText(QStringLiteral("此计算机不能显示三维地球(没有WebGL)：%1 下面是WGS 84的二维地图，显示同样的KML。")
                       .arg(message));
  mStack->setCurrentIndex(1);
  mFlat->Rebuild();
  mFlat->ShowCamera(GetCamera(2));
}

void EarthClient::Run(const QString& script) {
  if (!mReady) {
    mQueued.append(script);
    return;
  }
  if (mWebGL) mView->page()->runJavaScript(script);
}

namespace {
QString Num(double v) { return std::isfinite(v) ? QString::number(v, 'g', 17) : QStringLiteral("0"); }

// A text as a JavaScript string literal (JSON), for texts of our own.
QString Literal(const QString& text) {
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Documents with more placemarks than this are drawn as one mesh (the
// globe's KML reader makes an object of each placemark, which takes
// minutes for a county).
constexpr int kBatchedPlacemarks = 1500;

int PlacemarkCount(const FeatureGE& f) {
  int n = f.Geometry().isEmpty() ? 0 : 1;
  for (const auto& c : f.Children()) n += PlacemarkCount(*c);
  return n;
}

}  // namespace

void EarthClient::ShowDocument(const std::shared_ptr<FeatureGE>& document, const QByteArray& kml,
                               const QString& baseFolder) {
  if (mReady && !mWebGL) {
    mFlat->Rebuild();
    return;
  }
  // The page fetches the document from our scheme as data: it never
  // becomes script. Large documents go as one mesh.
  const int id = document->DocumentId();
  if (PlacemarkCount(*document) > kBatchedPlacemarks) {
    const QString path = QStringLiteral("/Earth/doc/%1-%2.bin").arg(mClientNumber).arg(id);
    mDocumentPaths.insert(path);
    mScheme->memory.insert(path, EarthMesh(*document));
    Run(QStringLiteral("tk.loadGeometry(%1,%2,%3)").arg(id).arg(document->Visibility()).arg(mClientNumber));
    return;
  }
  const QString path = QStringLiteral("/Earth/doc/%1-%2.kml").arg(mClientNumber).arg(id);
  mDocumentPaths.insert(path);
  mScheme->memory.insert(path, kml);
  QString base = QStringLiteral("tarvokin-earth://app/");
  const QString home = QFileInfo(vb::App::Path()).canonicalFilePath();
  const QString folder = QFileInfo(baseFolder).canonicalFilePath();
  if (!folder.isEmpty() && (folder == home || folder.startsWith(home + QLatin1Char('/')))) {
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(kHost);
    url.setPath(folder.mid(home.size()) + QLatin1Char('/'));
    base = url.toString(QUrl::FullyEncoded);
  }
  Run(QStringLiteral("tk.loadKml(%1,%2,%3,%4)")
          .arg(id)
          .arg(Literal(base))
          .arg(document->Visibility())
          .arg(mClientNumber));
}

void EarthClient::ShowVisibility(const FeatureGE& feature) {
  if (mReady && !mWebGL) {
    mFlat->Redraw();
    return;
  }
  if (feature.DocumentId() == 0) {
    if (&feature == GetTemporaryPlaces().get()) Run(QStringLiteral("tk.setPlaces(%1)").arg(feature.Visibility()));
    return;
  }
  Run(QStringLiteral("tk.setShow(%1,%2,%3)").arg(feature.DocumentId()).arg(feature.Number()).arg(feature.Visibility()));
}

void EarthClient::ShowCamera(const CameraInfoGE& c, double speed) {
  if (mReady && !mWebGL) {
    mFlat->ShowCamera(c);
    return;
  }
  // The client's speeds run from 0 (slow) to 5 and above (at once).
  const double seconds = speed >= 5 ? 0 : qBound(0.0, 1.0 / qMax(speed, 0.2), 3.0);
  Run(QStringLiteral("tk.setCamera(%1,%2,%3,%4,%5,%6,%7)")
          .arg(Num(c.FocusPointLongitude), Num(c.FocusPointLatitude), Num(c.FocusPointAltitude), Num(c.Range),
               Num(c.Tilt), Num(c.Azimuth), Num(seconds)));
}

QImage EarthClient::GrabView() {
  QImage image;
  if (!mReady) return image;
  if (!mWebGL) return mFlat->grab().toImage();
  static int requests = 0;
  const int request = ++requests;
  Run(QStringLiteral("tk.shot(%1)").arg(request));
  if (!WaitFor([&] { return mBridge->shots.contains(request); }, 20000)) return image;
  const QString url = mBridge->shots.take(request);
  const int comma = url.indexOf(QLatin1Char(','));
  if (comma >= 0) image.loadFromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()));
  return image;
}

std::unique_ptr<ApplicationGE> CreateEarthClient() { return std::make_unique<EarthClient>(); }

}  // namespace earth

#include "EarthClient.moc"
