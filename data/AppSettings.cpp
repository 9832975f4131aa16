#include "data/AppSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include <QStringDecoder>
#include <optional>

#include "platform/vb/App.h"
#include "platform/win/Secrets.h"

namespace {

QString StorePath() { return vb::App::Path() + QStringLiteral("/UserSettings.ini"); }

QString SettingKey(const QString& app, const QString& section, const QString& key) {
  // One group per application; section and key joined below it.
  return app + QLatin1Char('/') + section + QLatin1Char('.') + key;
}

// The marker of a password enciphered by an older installation (a SHA-256
// key stream, no integrity check): still read, sealed anew at once.
const QString kOldProtected = QStringLiteral("protected:");

// The current user's secret key: 32 random bytes in a file that only the user
// may read, made on first use. Passwords in saved settings are sealed with
// it (win::SealSecret), so the settings file alone does not give them away.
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

// The older key stream from the user's key and a per-value nonce.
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

// A password as it is saved; nothing when it cannot be sealed.
std::optional<QString> Protect(const QString& text) {
  const QString sealed = win::SealSecret(UserKey(), text);
  if (sealed.isEmpty()) return std::nullopt;
  return sealed;
}

// A saved password as it was typed; nothing when it was changed or sealed
// under another key, so that it is refused, never read as garbage. *old
// tells that it was saved in an older form (plain, or the older cipher).
std::optional<QString> Unprotect(const QString& text, bool* old) {
  QString plain;
  if (win::IsSealedSecret(text)) {
    if (!win::OpenSecret(UserKey(), text, &plain)) return std::nullopt;
    return plain;
  }
  *old = true;
  if (!text.startsWith(kOldProtected)) return text;  // a string saved in plain text earlier
  const auto all = QByteArray::fromBase64Encoding(text.mid(kOldProtected.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
  if (!all || all.decoded.size() < 16) return std::nullopt;
  const QByteArray nonce = all.decoded.left(16);
  QByteArray bytes = all.decoded.mid(16);
  const QByteArray pad = Pad(nonce, bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ pad[i]);
  // The older form carries no check: a text that is no UTF-8 is refused.
  QStringDecoder utf8(QStringDecoder::Utf8);
  plain = utf8(bytes);
  if (utf8.hasError()) return std::nullopt;
  return plain;
}

bool IsPasswordKey(const QString& piece) {
  const QString key = piece.section(QLatin1Char('='), 0, 0).trimmed();
  return key.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0 ||
         key.compare(QStringLiteral("Pwd"), Qt::CaseInsensitive) == 0 ||
         key.compare(QStringLiteral("Jet OLEDB:Database password"), Qt::CaseInsensitive) == 0;
}

// Applies `f` to the value of every password key of a connection string;
// nothing when `f` gives nothing for one of them.
template <typename F>
std::optional<QString> MapPasswords(const QString& cs, F f) {
  QStringList pieces = cs.split(QLatin1Char(';'));
  for (QString& piece : pieces) {
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    if (eq < 0 || !IsPasswordKey(piece)) continue;
    const QString value = piece.mid(eq + 1);
    if (value.isEmpty() || value == QStringLiteral("Null")) continue;
    const std::optional<QString> mapped = f(value);
    if (!mapped) return std::nullopt;
    piece = piece.left(eq + 1) + *mapped;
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
  bool old = false;
  const std::optional<QString> cs =
      MapPasswords(GetSetting(AppName, Section, Key), [&](const QString& v) { return Unprotect(v, &old); });
  // A password that does not open refuses the whole saved string: the
  // connection is asked for again.
  if (!cs) return QString();
  // A password saved in an older form is sealed anew now.
  if (old) SaveConnectionSetting(AppName, Section, Key, *cs);
  return *cs;
}

bool SaveConnectionSetting(const QString& AppName, const QString& Section, const QString& Key,
                           const QString& connectionString) {
  const std::optional<QString> sealed = MapPasswords(connectionString, Protect);
  return sealed && SaveSetting(AppName, Section, Key, *sealed);
}
