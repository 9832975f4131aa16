/*
 * Reads two ini files into maps on first use and answers lookups from them. The named getters go
 * through Value, which loads on demand; Reload drops the loaded mark and reads again.
 */
#include "data/Settings.h"

#include <QSettings>

#include "platform/vb/App.h"

namespace {

QMap<QString, QString> ReadIni(const QString& path) {
  QMap<QString, QString> values;
  QSettings ini(path, QSettings::IniFormat);
  for (const QString& key : ini.allKeys()) {
    // An unquoted value with commas comes back as a list: join it again.
    const QVariant v = ini.value(key);
    values.insert(key, v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                          : v.toString());
  }
  return values;
}

}  // namespace

QString Settings::DefaultsPath() { return vb::App::Path() + QStringLiteral("/Model/Settings.ini"); }

QString Settings::OverridesPath() { return vb::App::Path() + QStringLiteral("/Settings.ini"); }

void Settings::EnsureLoaded() const {
  if (mLoaded) return;
  mDefaults = ReadIni(DefaultsPath());
  mOverrides = ReadIni(OverridesPath());
  mLoaded = true;
}

void Settings::Reload() {
  mLoaded = false;
  EnsureLoaded();
}

QString Settings::Value(const QString& key) const {
  EnsureLoaded();
  // The key's presence is tested, not its text: an override set to nothing still wins over the
  // default.
  auto it = mOverrides.constFind(key);
  if (it != mOverrides.constEnd()) return *it;
  return mDefaults.value(key);
}

int Settings::CentralPort() const {
  const QString text = Value(QStringLiteral("Central/Port")).trimmed();
  if (text.isEmpty()) return 0;
  bool ok = false;
  const int port = text.toInt(&ok);
  // Empty text and "0" give 0, "1433" gives 1433, while "70000" and "abc" give -1.
  return ok && port >= 0 && port <= 65535 ? port : -1;
}

Settings& mySettings() {
  static Settings instance;
  return instance;
}
