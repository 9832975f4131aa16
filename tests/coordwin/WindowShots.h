#pragma once
// Screenshots of the coordinate-system windows: a shown widget grabbed into
// a PNG in $TARVOKIN_SCREENSHOT_DIR (else the temporary folder's
// "tarvokin-screens"); the path is printed so that it can be looked at.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace coordwin_test {

inline QString ShotFolder() {
  const QString env = qEnvironmentVariable("TARVOKIN_SCREENSHOT_DIR");
  const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("tarvokin-screens")) : env;
  QDir().mkpath(dir);
  return dir;
}

// Shows the widget (when it is not), lets it lay out and paint, and writes
// <name>.png; the path, or "" when it could not be written.
inline QString SaveShot(QWidget* w, const QString& name) {
  if (!w->isVisible()) w->show();
  (void)QTest::qWaitForWindowExposed(w);
  QApplication::processEvents();
  const QString path = ShotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
  if (!w->grab().save(path)) return QString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  return path;
}

}  // namespace coordwin_test
