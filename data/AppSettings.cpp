#include "data/AppSettings.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QStringList>

#include "platform/vb/App.h"
#include "platform/win/Installation.h"

namespace {

QString StorePath() { return vb::App::Path() + QStringLiteral("/UserSettings.ini"); }

QString SettingKey(const QString& app, const QString& section, const QString& key) {
  // One group per application; section and key joined below it.
  return app + QLatin1Char('/') + section + QLatin1Char('.') + key;
}

const QString kProtected = QStringLiteral("protected:");

// A key stream tied to this user and installation.
QByteArray Pad(qsizetype length) {
  QByteArray seed = qgetenv("USER") + QByteArray::number(win::InstallationNumber()) +
                    QByteArrayLiteral("tarvokin.datalink");
  QByteArray pad;
  while (pad.size() < length) {
    seed = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    pad += seed;
  }
  return pad.left(length);
}

QString Protect(const QString& text) {
  QByteArray bytes = text.toUtf8();
  const QByteArray pad = Pad(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ pad[i]);
  return kProtected + QString::fromLatin1(bytes.toBase64());
}

QString Unprotect(const QString& text) {
  if (!text.startsWith(kProtected)) return text;
  QByteArray bytes = QByteArray::fromBase64(text.mid(kProtected.size()).toLatin1());
  const QByteArray pad = Pad(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ pad[i]);
  return QString::fromUtf8(bytes);
}

bool IsPasswordKey(const QString& piece) {
  const QString key = piece.section(QLatin1Char('='), 0, 0).trimmed();
  return key.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0 ||
         key.compare(QStringLiteral("Pwd"), Qt::CaseInsensitive) == 0 ||
         key.compare(QStringLiteral("Jet OLEDB:Database password"), Qt::CaseInsensitive) == 0;
}

// Applies `f` to the value of every password key of a connection string.
template <typename F>
QString MapPasswords(const QString& cs, F f) {
  QStringList pieces = cs.split(QLatin1Char(';'));
  for (QString& piece : pieces) {
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    if (eq < 0 || !IsPasswordKey(piece)) continue;
    const QString value = piece.mid(eq + 1);
    if (value.isEmpty() || value == QStringLiteral("Null")) continue;
    piece = piece.left(eq + 1) + f(value);
  }
  return pieces.join(QLatin1Char(';'));
}

}  // namespace

QString GetSetting(const QString& AppName, const QString& Section, const QString& Key,
                   const QString& Default) {
  QSettings store(StorePath(), QSettings::IniFormat);
  return store.value(SettingKey(AppName, Section, Key), Default).toString();
}

bool SaveSetting(const QString& AppName, const QString& Section, const QString& Key,
                 const QString& Setting) {
  if (AppName.isEmpty()) return false;
  QSettings store(StorePath(), QSettings::IniFormat);
  store.setValue(SettingKey(AppName, Section, Key), Setting);
  store.sync();
  return store.status() == QSettings::NoError;
}

QString GetConnectionSetting(const QString& AppName, const QString& Section, const QString& Key) {
  if (AppName.isEmpty()) return QString();
  return MapPasswords(GetSetting(AppName, Section, Key), Unprotect);
}

bool SaveConnectionSetting(const QString& AppName, const QString& Section, const QString& Key,
                           const QString& connectionString) {
  return SaveSetting(AppName, Section, Key, MapPasswords(connectionString, Protect));
}
