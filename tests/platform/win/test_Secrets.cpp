// Password hashes and sealed secrets: the hash is the PBKDF2 of RFC 8018 (the
// published test vectors), its stored form names scheme and rounds and is
// checked strictly; a sealed secret opens under its key only, and a sealed
// text changed anywhere is refused.

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/win/Secrets.h"

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(PasswordHash, IsPbkdf2HmacSha256AsTheReferenceVectorsGiveIt) {
  // RFC 7914, section 11: PBKDF2-HMAC-SHA256 test vectors.
  const struct {
    const char *password, *salt;
    int rounds;
    const char* derived;
  } vectors[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.password);
    EXPECT_EQ(win::Pbkdf2Sha256(v.password, v.salt, v.rounds, 64), Hex(v.derived));
    // The stored form carries exactly that hash (its first 32 bytes), the
    // salt and the rounds, and verifies the password.
    const QString stored = win::HashPassword(QString::fromLatin1(v.password), v.salt, v.rounds);
    EXPECT_EQ(stored, QStringLiteral("$pbkdf2-sha256$i=%1$").arg(v.rounds) +
                          QString::fromLatin1(QByteArray(v.salt).toBase64()) + QLatin1Char('$') +
                          QString::fromLatin1(Hex(v.derived).left(32).toBase64()));
    bool current = true;
    EXPECT_TRUE(win::VerifyPassword(stored, QString::fromLatin1(v.password), &current));
    EXPECT_FALSE(current);  // fewer rounds than a new hash: to be made again
    EXPECT_FALSE(win::VerifyPassword(stored, QString::fromLatin1(v.password).toUpper()));
  }
  EXPECT_TRUE(win::Pbkdf2Sha256("p", "s", 0, 32).isEmpty());
}

TEST(PasswordHash, ANewHashIsCurrentSaltedAndRefusesEveryOtherPassword) {
  const QString password = QStringLiteral("松林 'a\"b 2024");
  const QString a = win::HashPassword(password), b = win::HashPassword(password);
  EXPECT_TRUE(a.startsWith(QStringLiteral("$pbkdf2-sha256$i=%1$").arg(win::kPasswordRounds))) << a.toStdString();
  EXPECT_NE(a, b);  // a fresh salt each time
  EXPECT_FALSE(a.contains(QStringLiteral("松林")));
  bool current = false;
  EXPECT_TRUE(win::VerifyPassword(a, password, &current));
  EXPECT_TRUE(current);
  EXPECT_TRUE(win::VerifyPassword(b, password));
  for (const QString& wrong : {QString(), QStringLiteral("松林 'a\"b 202"), password + QLatin1Char(' '), a})
    EXPECT_FALSE(win::VerifyPassword(a, wrong)) << wrong.toStdString();
}

TEST(PasswordHash, AStoredFormThatIsNotWellFormedVerifiesNothing) {
  const QString good = win::HashPassword(QStringLiteral("pw"), "0123456789abcdef", 1000);
  const QStringList parts = good.split(QLatin1Char('$'));  // "", scheme, i=…, salt, hash
  ASSERT_EQ(parts.size(), 5);
  const QString salt = parts[3], hash = parts[4];
  const QString forms[] = {
      QStringLiteral("$pbkdf2-sha256$"),
      QStringLiteral("$pbkdf2-sha256$i=1000$") + salt,
      QStringLiteral("$pbkdf2-sha256$i=1000$") + salt + QLatin1Char('$') + hash + QStringLiteral("$x"),
      QStringLiteral("$pbkdf2-sha256$1000$") + salt + QLatin1Char('$') + hash,
      QStringLiteral("$pbkdf2-sha256$i=0$") + salt + QLatin1Char('$') + hash,
      QStringLiteral("$pbkdf2-sha256$i=-1000$") + salt + QLatin1Char('$') + hash,
      QStringLiteral("$pbkdf2-sha256$i=+1000$") + salt + QLatin1Char('$') + hash,
      QStringLiteral("$pbkdf2-sha256$i=99999999999$") + salt + QLatin1Char('$') + hash,
      QStringLiteral("$pbkdf2-sha256$i=1000$$") + hash,
      QStringLiteral("$pbkdf2-sha256$i=1000$") + salt + QStringLiteral("$"),
      QStringLiteral("$pbkdf2-sha256$i=1000$") + salt + QStringLiteral("$!!!!"),
      QStringLiteral("$pbkdf2-sha256$i=1000$") + salt + QLatin1Char('$') + hash.left(8),  // a short hash
      QStringLiteral("$pbkdf2-sha1$i=1000$") + salt + QLatin1Char('$') + hash,
  };
  EXPECT_TRUE(win::VerifyPassword(good, QStringLiteral("pw")));
  for (const QString& f : forms) EXPECT_FALSE(win::VerifyPassword(f, QStringLiteral("pw"))) << f.toStdString();
}

const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

TEST(SealedSecret, OpensUnderItsKeyOnlyAndNeverShowsTheText) {
  for (const QString& text : {QStringLiteral("s3cr=t;密码 'x"), QString(), QString(300, QLatin1Char('a'))}) {
    SCOPED_TRACE(text.left(20).toStdString());
    const QString sealed = win::SealSecret(kKey, text);
    ASSERT_TRUE(win::IsSealedSecret(sealed)) << sealed.toStdString();
    EXPECT_FALSE(!text.isEmpty() && sealed.contains(text));
    EXPECT_FALSE(sealed.contains(QLatin1Char(';')));  // it sits in a connection string
    EXPECT_NE(sealed, win::SealSecret(kKey, text));   // a fresh nonce each time
    QString opened = QStringLiteral("untouched");
    ASSERT_TRUE(win::OpenSecret(kKey, sealed, &opened));
    EXPECT_EQ(opened, text);
    QByteArray other = kKey;
    other[31] = char(other[31] ^ 1);
    opened = QStringLiteral("untouched");
    EXPECT_FALSE(win::OpenSecret(other, sealed, &opened));
    EXPECT_EQ(opened, QStringLiteral("untouched"));
  }
  EXPECT_TRUE(win::SealSecret(kKey.left(16), QStringLiteral("x")).isEmpty());
}

// Every bit of nonce, ciphertext and tag is covered by the check: a change
// anywhere, a cut, an added byte or another scheme name refuses the text.
TEST(SealedSecret, AChangedSealedTextIsRefusedNeverReadAsGarbage) {
  const QString sealed = win::SealSecret(kKey, QStringLiteral("palorwinbekast"));
  const QStringList parts = sealed.split(QLatin1Char('$'));  // "", scheme, nonce, body
  ASSERT_EQ(parts.size(), 4);
  const QByteArray nonce = QByteArray::fromBase64(parts[2].toLatin1());
  const QByteArray body = QByteArray::fromBase64(parts[3].toLatin1());
  const auto form = [&](const QByteArray& n, const QByteArray& b) {
    return QStringLiteral("$aes-256-gcm$") + QString::fromLatin1(n.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(b.toBase64());
  };
  ASSERT_EQ(form(nonce, body), sealed);
  QStringList changed;
  for (qsizetype i = 0; i < nonce.size(); ++i) {
    QByteArray n = nonce;
    n[i] = char(n[i] ^ 0x01);
    changed << form(n, body);
  }
  for (qsizetype i = 0; i < body.size(); ++i)
    for (const char bit : {char(0x01), char(0x80)}) {
      QByteArray b = body;
      b[i] = char(b[i] ^ bit);
      changed << form(nonce, b);
    }
  changed << form(nonce, body.chopped(1)) << form(nonce, body + '\0') << form(nonce.chopped(1), body)
          << form(nonce, body.right(16)) << form(nonce, QByteArray())
          << QString(sealed).replace(QStringLiteral("$aes-256-gcm$"), QStringLiteral("$aes-128-gcm$"))
          << sealed + QLatin1Char('=') << sealed.left(sealed.size() - 1) + QLatin1Char('#')
          << QStringLiteral("$aes-256-gcm$") << QStringLiteral("palorwinbekast");
  for (const QString& c : changed) {
    QString opened = QStringLiteral("untouched");
    EXPECT_FALSE(win::OpenSecret(kKey, c, &opened)) << c.toStdString();
    EXPECT_EQ(opened, QStringLiteral("untouched"));
  }
}

}  // namespace
