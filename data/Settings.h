#pragma once
// The installation's settings: one registry of named values with defaults.
// The defaults are the shipped Model/Settings.ini of the program folder; an
// installation overrides any of them in Settings.ini of the program folder
// (same sections and keys). Values are read once and kept until Reload().
//
// Several values are secrets (passwords): callers pass them to providers and
// never log or show them.

#include <QMap>
#include <QString>

class Settings {
 public:
  // "Section/Key": the override when the installation sets the key, else the
  // shipped default, else "".
  QString Value(const QString& key) const;
  // Reads both files again (after an installation changed its Settings.ini).
  void Reload();

  QString DatabasePassword() const { return Value(QStringLiteral("Database/Password")); }
  QString CentralServer() const { return Value(QStringLiteral("Central/Server")); }
  // The central server's port: 0 (empty or "0") for the driver's default,
  // else a whole number 1–65535; -1 for any other text.
  int CentralPort() const;
  QString CentralOdbcDriver() const { return Value(QStringLiteral("Central/OdbcDriver")); }
  QString CentralDatabase() const { return Value(QStringLiteral("Central/Database")); }
  QString CentralUser() const { return Value(QStringLiteral("Central/User")); }
  QString CentralPassword() const { return Value(QStringLiteral("Central/Password")); }
  QString DefaultManagementPassword() const {
    return Value(QStringLiteral("Management/DefaultPassword"));
  }
  // The help web page of 在线帮助 (http or https).
  QString HelpAddress() const { return Value(QStringLiteral("Help/Address")); }
  QString DefaultSqlServer() const { return Value(QStringLiteral("DataLink/DefaultSqlServer")); }

  // The two files (for the installation's tools and for tests).
  static QString DefaultsPath();   // <program folder>/Model/Settings.ini
  static QString OverridesPath();  // <program folder>/Settings.ini

 private:
  void EnsureLoaded() const;
  mutable bool mLoaded = false;
  mutable QMap<QString, QString> mDefaults;
  mutable QMap<QString, QString> mOverrides;
};

// The shared instance, created on first use.
Settings& mySettings();
