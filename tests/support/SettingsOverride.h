#pragma once
// Installation settings (Settings.ini of the program folder) for one test.

#include <QFile>
#include <QList>
#include <QPair>
#include <QSettings>
#include <QString>

#include "data/Settings.h"

namespace testing_support {

// Installation settings for one test; removed at its end.
class SettingsOverride {
 public:
  explicit SettingsOverride(const QList<QPair<QString, QString>>& values) {
    QSettings ini(Settings::OverridesPath(), QSettings::IniFormat);
    for (const auto& v : values) ini.setValue(v.first, v.second);
    ini.sync();
    mySettings().Reload();
  }
  ~SettingsOverride() {
    QFile::remove(Settings::OverridesPath());
    mySettings().Reload();
  }
};

}  // namespace testing_support
