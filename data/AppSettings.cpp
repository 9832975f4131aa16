#include "data/AppSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include "platform/vb/App.h"

namespace {

QString StorePath() { return vb::App::Path() + QStringLiteral("/UserSettings.ini"); }

QString SettingKey(const QString& app, const QString& section, const QString& key) {
  // One group per application; section and key joined below it.
  return app + QLatin1Char('/') + section + QLatin1Char('.') + key;
}

const QString kProtected = QStringLiteral("protected:");

// The current user's secret key: 32 random bytes in a file that only the user
// may read, made on first use. Passwords in saved settings are encrypted with
// it, so the settings file alone does not give them away.
QByteArray UserKey() {
  static QByteArray key;
  if (!key.isEmpty()) return key;
  QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config");
  dir += QStringLiteral("/tarvokin");
  const QString path = dir + QStringLiteral("/user.key");
  QFile f(path);
  if (f.open(QIODevice::ReadOnly)) key = f.readAll();
  if (key.size() != 32) {
    key.resize(32);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    QDir().mkpath(dir);
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
      out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      out.write(key);
      out.commit();
    }
  }
  return key;
}

// A key stream from the user's key and a per-value nonce.
QByteArray Pad(const QByteArray& nonce, qsizetype length) {
  QByteArray pad;
  for (quint32 block = 0; pad.size() < length; ++block) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(UserKey());
    h.addData(nonce);
    h.addData(QByteArray::number(block));
    pad += h.result();
  }
  return pad.left(length);
}

QString Protect(const QString& text) {
  QByteArray nonce(16, '\0');
  QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
  QByteArray bytes = text.toUtf8();
  const QByteArray pad = Pad(nonce, bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ pad[i]);
  return kProtected + QString::fromLatin1((nonce + bytes).toBase64());
}

QString Unprotect(const QString& text) {
  if (!text.startsWith(kProtected)) return text;  // a string saved in plain text earlier
  const QByteArray all = QByteArray::fromBase64(text.mid(kProtected.size()).toLatin1());
  if (all.size() < 16) return QString();
  const QByteArray nonce = all.left(16);
  QByteArray bytes = all.mid(16);
  const QByteArray pad = Pad(nonce, bytes.size());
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
  QFile::setPermissions(StorePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
