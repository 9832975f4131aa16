#pragma once
// A test double of the globe client: the model of ApplicationGE (features
// read from the KML it is given, the camera) with every call that would
// reach the view recorded. Install() makes the driver start it.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>

#include "kml/MoGoogleEarth.h"
#include "platform/earth/ApplicationGE.h"

class FakeEarth : public earth::ApplicationGE {
 public:
  struct Camera {
    earth::CameraInfoGE camera;
    double speed;
  };
  int initialized = 1;
  QStringList kml;                  // every text loaded, in order
  QList<Camera> cameras;            // every SetCamera
  QList<std::pair<QString, int>> visibility;  // name, value of every change
  int grabs = 0;                    // pictures of the view taken
  QPointer<QWidget> render = new QWidget;

  ~FakeEarth() override { delete render; }
  int IsInitialized() const override { return initialized; }
  QWidget* GetRenderHwnd() const override { return render; }
  // The camera as a test sets it, without a recorded call.
  void Place(const earth::CameraInfoGE& c) { ReportCamera(c); }

  // The driver starts fakes from now on; `last` follows the newest one.
  static void Install(FakeEarth** last) {
    MoGoogleEarth::SetClientFactory([last] {
      auto fake = std::make_unique<FakeEarth>();
      if (last) *last = fake.get();
      return std::unique_ptr<earth::ApplicationGE>(std::move(fake));
    });
  }

 protected:
  void ShowDocument(const std::shared_ptr<earth::FeatureGE>&, const QByteArray& text, const QString&) override {
    kml.append(QString::fromUtf8(text));
  }
  void ShowVisibility(const earth::FeatureGE& f) override { visibility.append({f.Name(), f.Visibility()}); }
  void ShowCamera(const earth::CameraInfoGE& c, double speed) override { cameras.append({c, speed}); }
  QImage GrabView() override {
    ++grabs;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
  }
};
