// Connection strings saved in the current user's settings.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "data/AppSettings.h"
#include "platform/vb/App.h"
#include "platform/win/Secrets.h"

namespace {

QByteArray StoreBytes() {
  QFile f(vb::App::Path() + QStringLiteral("/UserSettings.ini"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SavedConnectionStrings, PasswordsAreNotKeptInTheClear) {
  // The user's key goes to the test's own program folder, not the real home.
  qputenv("XDG_CONFIG_HOME", (vb::App::Path() + QStringLiteral("/config")).toLocal8Bit());
  const QString cs = QStringLiteral(
      "Provider=SQLOLEDB.1;Password=s3cr=t;Persist Security Info=True;User ID=sa;Data Source=db1");
  ASSERT_TRUE(SaveConnectionSetting(QStringLiteral("保存测试"), QStringLiteral("DataBaseLink"),
                                    QStringLiteral("ConnectionString"), cs));
  const QByteArray stored = StoreBytes();
  EXPECT_FALSE(stored.isEmpty());
  EXPECT_FALSE(stored.contains("s3cr"));
  EXPECT_TRUE(stored.contains("User ID=sa"));
  EXPECT_EQ(GetConnectionSetting(QStringLiteral("保存测试"), QStringLiteral("DataBaseLink"),
                                 QStringLiteral("ConnectionString")),
            cs);
  // Two saves of one password do not give the same text.
  ASSERT_TRUE(SaveConnectionSetting(QStringLiteral("other"), QStringLiteral("DataBaseLink"),
                                    QStringLiteral("ConnectionString"), cs));
  EXPECT_NE(GetSetting(QStringLiteral("保存测试"), QStringLiteral("DataBaseLink"), QStringLiteral("ConnectionString")),
            GetSetting(QStringLiteral("other"), QStringLiteral("DataBaseLink"), QStringLiteral("ConnectionString")));

  // A string saved in plain text earlier is still read.
  ASSERT_TRUE(SaveSetting(QStringLiteral("old"), QStringLiteral("DataBaseLink"), QStringLiteral("ConnectionString"),
                          QStringLiteral("Provider=SQLOLEDB.1;Password=plain;Data Source=x")));
  EXPECT_EQ(GetConnectionSetting(QStringLiteral("old"), QStringLiteral("DataBaseLink"),
                                 QStringLiteral("ConnectionString")),
            QStringLiteral("Provider=SQLOLEDB.1;Password=plain;Data Source=x"));
}

namespace {

const QString kApp = QStringLiteral("升级测试"), kSection = QStringLiteral("DataBaseLink"),
              kKey = QStringLiteral("ConnectionString");

// The user's key, made by a first save (in the test's own program folder).
QByteArray UserKeyBytes() {
  qputenv("XDG_CONFIG_HOME", (vb::App::Path() + QStringLiteral("/config")).toLocal8Bit());
  EXPECT_TRUE(SaveConnectionSetting(QStringLiteral("key"), kSection, kKey, QStringLiteral("Password=x")));
  QFile f(vb::App::Path() + QStringLiteral("/config/tarvokin/user.key"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A password as an older installation enciphered it: a SHA-256 key stream
// over the user's key and a nonce, with no check; `flip` changes bits of the
// enciphered bytes.
QString OldForm(const QByteArray& key, const QString& text, char flip = 0) {
  const QByteArray nonce(16, 'n');
  QByteArray bytes = text.toUtf8();
  QByteArray pad;
  for (int block = 0; pad.size() < bytes.size(); ++block)
    pad += QCryptographicHash::hash(key + nonce + QByteArray::number(block), QCryptographicHash::Sha256);
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ pad[i]);
  bytes[0] = char(bytes[0] ^ flip);
  return QStringLiteral("protected:") + QString::fromLatin1((nonce + bytes).toBase64());
}

QString Cs(const QString& password) {
  return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password + QStringLiteral(";User ID=sa;Data Source=db1");
}

}  // namespace

// Each form a saved password has had: plain and the older cipher are read and
// sealed anew at once; a sealed one is read as it is; a sealed one that was
// changed or sealed under another key, and an older one that deciphers to no
// text, refuse the whole saved string and stay as they were.
TEST(SavedConnectionStrings, OlderFormsAreReadAndSealedAnewAndChangedOnesRefused) {
  const QByteArray key = UserKeyBytes();
  ASSERT_EQ(key.size(), 32);
  const QString password = QStringLiteral("s3cr=t 密");
  const QString sealed = win::SealSecret(key, password);
  // One bit of the enciphered text changed.
  QByteArray body = QByteArray::fromBase64(sealed.section(QLatin1Char('$'), 3, 3).toLatin1());
  body[0] = char(body[0] ^ 0x01);
  const QString changed = sealed.section(QLatin1Char('$'), 0, 2) + QLatin1Char('$') + QString::fromLatin1(body.toBase64());
  const struct {
    const char* name;
    QString stored;
    bool read, resealed;
  } forms[] = {
      {"plain", password, true, true},
      {"the older cipher", OldForm(key, password), true, true},
      {"sealed", sealed, true, false},
      {"sealed, then changed", changed, false, false},
      {"sealed under another key", win::SealSecret(QByteArray(32, 'k'), password), false, false},
      {"the older cipher, changed into no text", OldForm(key, password, char(0x80)), false, false},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(SaveSetting(kApp, kSection, kKey, Cs(f.stored)));
    EXPECT_EQ(GetConnectionSetting(kApp, kSection, kKey), f.read ? Cs(password) : QString());
    const QString now = GetSetting(kApp, kSection, kKey);
    if (!f.resealed) {
      EXPECT_EQ(now, Cs(f.stored));
      continue;
    }
    EXPECT_FALSE(now.contains(QStringLiteral("s3cr")));
    const QString value = now.section(QLatin1Char(';'), 1, 1).mid(int(qstrlen("Password=")));
    QString opened;
    EXPECT_TRUE(win::OpenSecret(key, value, &opened)) << now.toStdString();
    EXPECT_EQ(opened, password);
    EXPECT_EQ(GetConnectionSetting(kApp, kSection, kKey), Cs(password));
    EXPECT_EQ(GetSetting(kApp, kSection, kKey), now);  // sealed once
  }
}
