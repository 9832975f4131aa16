#include "platform/mo/DrawBands.h"

#include <QImage>
#include <QPaintEngine>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace mo::draw {

namespace {

// Fewer rows than this per band cost more in shapes drawn twice than the
// split saves.
constexpr int kMinRows = 16;

// The drawing threads: one fewer than the processors, as the calling
// thread draws too. They stay, and with them the glyphs each has rendered.
QThreadPool& Pool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    p->setExpiryTimeout(-1);
    return p;
  }();
  return *pool;
}

bool Integral(double v) { return std::abs(v - std::round(v)) < 1e-9; }

// Runs task(0 .. count - 1), taken in turn by this thread and by the
// helpers that start; returns when all are done. The shared state outlives
// the call for a helper that starts late (and then finds nothing to do).
void RunTasks(int count, const std::function<void(int)>& task) {
  struct State {
    std::atomic<int> next{0};
    int done = 0;
    std::mutex m;
    std::condition_variable cv;
  };
  auto state = std::make_shared<State>();
  auto take = [state, count, &task] {
    for (int i; (i = state->next.fetch_add(1)) < count;) {
      task(i);
      std::lock_guard<std::mutex> lock(state->m);
      if (++state->done == count) state->cv.notify_all();
    }
  };
  QThreadPool& pool = Pool();
  for (int i = 1; i < count; ++i)
    if (!pool.tryStart(take)) break;
  take();
  std::unique_lock<std::mutex> lock(state->m);
  state->cv.wait(lock, [&] { return state->done == count; });
}

}  // namespace

BandLimits& Limits() {
  static BandLimits limits;
  return limits;
}

Bands::Bands(QPainter& p, int work) : mP(p) {
  mTop = {0};
  const BandLimits& limits = Limits();
  int n = limits.bands > 0 ? limits.bands : QThread::idealThreadCount();
  if (n < 2 || work < limits.minWork || !p.isActive()) return;
  QPaintDevice* device = p.device();
  if (!device || device->devType() != QInternal::Image || !p.paintEngine() ||
      p.paintEngine()->type() != QPaintEngine::Raster)
    return;
  const QImage& img = *static_cast<const QImage*>(device);
  if (img.depth() != 32 || img.isNull()) return;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m22() == 0) return;
  if (p.hasClipping()) {
    // One rectangle on whole device pixels, as the map widget clips.
    if (p.clipRegion().rectCount() != 1) return;
    const QRectF c = t.mapRect(p.clipBoundingRect());
    if (!Integral(c.left()) || !Integral(c.top()) || !Integral(c.right()) || !Integral(c.bottom()))
      return;
  }
  n = std::min(n, img.height() / kMinRows);
  if (n < 2) return;
  mScale = t.m22();
  mOffset = t.dy();
  mBottom = img.height();
  mTop.resize(size_t(n));
  for (int i = 0; i < n; ++i) mTop[size_t(i)] = int(std::lround(double(i) * mBottom / n));
}

bool Bands::Reaches(double y0, double y1, int band) const {
  if (Count() == 1) return band == 0;
  const double a = y0 * mScale + mOffset, b = y1 * mScale + mOffset;
  const double top = std::floor(std::min(a, b)), bottom = std::floor(std::max(a, b));
  const int next = band + 1 < Count() ? mTop[size_t(band) + 1] : mBottom;
  // (false for a span of no rows: NaN compares false)
  return bottom >= mTop[size_t(band)] && top < next && bottom >= 0 && top < mBottom;
}

void Bands::Run(const std::function<void(QPainter&, int)>& draw) const {
  if (Count() == 1) {
    draw(mP, 0);
    return;
  }
  QImage& img = *static_cast<QImage*>(mP.device());
  // The image's own pixels, without detaching them from the painter.
  uchar* bits = const_cast<uchar*>(std::as_const(img).constBits());
  const QTransform t = mP.deviceTransform();
  QRect clip(0, 0, img.width(), img.height());
  if (mP.hasClipping()) clip &= t.mapRect(mP.clipBoundingRect()).toRect();

  auto drawBand = [&](int b) {
    QImage band(bits, img.width(), img.height(), img.bytesPerLine(), img.format());
    band.setDotsPerMeterX(img.dotsPerMeterX());
    band.setDotsPerMeterY(img.dotsPerMeterY());
    QPainter bp(&band);
    const int bottom = b + 1 < Count() ? mTop[size_t(b) + 1] : mBottom;
    // Rows in device pixels, then the caller's whole transform (its
    // device's pixel ratio included) for what is drawn.
    bp.setClipRect(clip & QRect(0, mTop[size_t(b)], img.width(), bottom - mTop[size_t(b)]));
    bp.setWorldTransform(t);
    bp.setRenderHints(mP.renderHints());
    bp.setCompositionMode(mP.compositionMode());
    bp.setOpacity(mP.opacity());
    bp.setBrushOrigin(mP.brushOrigin());
    bp.setLayoutDirection(mP.layoutDirection());
    bp.setBackground(mP.background());
    bp.setBackgroundMode(mP.backgroundMode());
    bp.setFont(mP.font());
    bp.setPen(mP.pen());
    bp.setBrush(mP.brush());
    draw(bp, b);
  };

  RunTasks(Count(), drawBand);
}

void InParallel(int count, qint64 work, const std::function<void(int, int)>& f) {
  if (count <= 0) return;
  const BandLimits& limits = Limits();
  // (the processors are counted only for work enough: asking costs a call
  // to the system, and a thematic map asks once for each class)
  const bool small = count < 2 || work < limits.minWork;
  const int threads = small ? 1 : limits.bands > 0 ? limits.bands : QThread::idealThreadCount();
  if (threads < 2) {
    f(0, count);
    return;
  }
  // Several chunks a thread, so that a slow one does not hold the rest up.
  const int chunks = std::min(count, threads * 4);
  RunTasks(chunks, [&](int i) {
    f(int(qint64(count) * i / chunks), int(qint64(count) * (i + 1) / chunks));
  });
}

}  // namespace mo::draw
