/*
 * Turns passwords into salted one-way hashes and secrets into encrypted texts that can be opened
 * again, both as marker-prefixed strings with fields parted by "$". Checking a password splits the
 * stored string, derives a hash with the salt and rounds found there, and compares. Sealing and
 * opening mirror each other and must agree on marker, nonce size and tag position. Failures come
 * back as empty results or false, and no state is kept between calls.
 */
#include "platform/win/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringList>
#include <memory>

namespace win {

namespace {

// Both markers are part of stored data. The seal marker is also authenticated with each sealed
// text, so changing it would keep existing ones from opening.
const QString kHashMarker = QStringLiteral("$pbkdf2-sha256$");
const QString kSealMarker = QStringLiteral("$aes-256-gcm$");
// The salt and hash sizes serve twice: for new hashes, and as the least a stored hash needs to
// count as current.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// Beyond this a stored hash is taken as damaged, not worked through.
constexpr qint64 kMostRounds = 100000000;

QString Base64(const QByteArray& b) { return QString::fromLatin1(b.toBase64()); }

// Strict base64 (standard alphabet, padding as needed); false for anything else.
bool FromBase64(const QString& text, QByteArray* out) {
  const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // Encoding again and comparing catches what the decoder lets pass: "QQ" decodes to "A" but
  // encodes to "QQ==", so the unpadded form is refused.
  if (!r || text.isEmpty() || Base64(*r) != text) return false;
  *out = *r;
  return true;
}

// Lets the early returns below free the OpenSSL context without further code.
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

}  // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int rounds, int length) {
  if (rounds <= 0 || length <= 0) return QByteArray();
  QByteArray out(length, Qt::Uninitialized);
  if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), rounds,
                        EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
    return QByteArray();
  return out;
}

QByteArray RandomBytes(int n) {
  QByteArray out(n, Qt::Uninitialized);
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1) return QByteArray();
  return out;
}

// The size check comes first because CRYPTO_memcmp reads the same count from both sides; only the
// contents are compared in constant time.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QString HashPassword(const QString& password) {
  const QByteArray salt = RandomBytes(kSaltBytes);
  // Without random bytes no hash is made; the caller must treat the empty string as a failure.
  if (salt.isEmpty()) return QString();
  return HashPassword(password, salt, kPasswordRounds);
}

// VerifyPassword must encode the password as UTF-8 too. With a 16-byte salt and the 32-byte hash,
// the last two fields take 24 and 44 characters.
QString HashPassword(const QString& password, const QByteArray& salt, int rounds) {
  const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, rounds, kHashBytes);
  if (hash.isEmpty() || salt.isEmpty()) return QString();
  return kHashMarker + QStringLiteral("i=%1$").arg(rounds) + Base64(salt) + QLatin1Char('$') + Base64(hash);
}

bool IsPasswordHash(const QString& stored) { return stored.startsWith(kHashMarker); }

// *current describes the stored form, not the match, so it can be true although the password is
// wrong.
bool VerifyPassword(const QString& stored, const QString& typed, bool* current) {
  if (current) *current = false;
  if (!IsPasswordHash(stored)) return false;
  const QStringList parts = stored.mid(kHashMarker.size()).split(QLatin1Char('$'));
  if (parts.size() != 3 || !parts[0].startsWith(QLatin1String("i="))) return false;
  bool ok = false;
  const qint64 rounds = parts[0].mid(2).toLongLong(&ok);
  QByteArray salt, hash;
  // Printing the number back refuses other spellings, such as "007" for 7. The upper bound also
  // keeps rounds within int for the cast below.
  if (!ok || rounds <= 0 || rounds > kMostRounds || QString::number(rounds) != parts[0].mid(2) ||
      !FromBase64(parts[1], &salt) || !FromBase64(parts[2], &hash) || hash.size() < 16)
    return false;
  // Derives as many bytes as were stored, so shorter hashes still verify though they are not
  // current. A failed derivation is empty, and its size cannot match.
  const bool same = SameBytes(Pbkdf2Sha256(typed.toUtf8(), salt, int(rounds), int(hash.size())), hash);
  if (current) *current = rounds >= kPasswordRounds && salt.size() >= kSaltBytes && hash.size() >= kHashBytes;
  return same;
}

QString SealSecret(const QByteArray& key, const QString& text) {
  if (key.size() != 32) return QString();
  // Fresh for each call, since GCM must not use a nonce twice under one key.
  const QByteArray nonce = RandomBytes(kNonceBytes);
  const QByteArray plain = text.toUtf8();
  const QByteArray aad = kSealMarker.toLatin1();
  Cipher c(EVP_CIPHER_CTX_new());
  // GCM does not pad, so the ciphertext is as long as the text and the tag follows it: 6 bytes of
  // text give 22.
  QByteArray out(plain.size() + kTagBytes, Qt::Uninitialized);
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int n = 0, total = 0;
  // The order matters: cipher, nonce length, then key and nonce, then the marker as authenticated
  // data (null output), and the text last.
  if (nonce.isEmpty() || !c ||
      EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
      EVP_EncryptInit_ex(c.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                         reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
      EVP_EncryptUpdate(c.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.constData()),
                        int(aad.size())) != 1 ||
      EVP_EncryptUpdate(c.get(), o, &n, reinterpret_cast<const unsigned char*>(plain.constData()),
                        int(plain.size())) != 1)
    return QString();
  total = n;
  if (EVP_EncryptFinal_ex(c.get(), o + total, &n) != 1) return QString();
  total += n;
  // The tag exists only after the final step.
  if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, o + total) != 1) return QString();
  out.resize(total + kTagBytes);
  return kSealMarker + Base64(nonce) + QLatin1Char('$') + Base64(out);
}

bool IsSealedSecret(const QString& sealed) { return sealed.startsWith(kSealMarker); }

bool OpenSecret(const QByteArray& key, const QString& sealed, QString* text) {
  if (key.size() != 32 || !IsSealedSecret(sealed)) return false;
  const QStringList parts = sealed.mid(kSealMarker.size()).split(QLatin1Char('$'));
  QByteArray nonce, body;
  if (parts.size() != 2 || !FromBase64(parts[0], &nonce) || !FromBase64(parts[1], &body) ||
      nonce.size() != kNonceBytes || body.size() < kTagBytes)
    return false;
  const QByteArray aad = kSealMarker.toLatin1();
  // A copy that is not const, because the control call takes a plain pointer.
  QByteArray tag = body.right(kTagBytes);
  const qsizetype length = body.size() - kTagBytes;
  QByteArray plain(length, Qt::Uninitialized);
  Cipher c(EVP_CIPHER_CTX_new());
  // Overwritten by the marker's update and then by the text's, so at the end it counts the
  // plaintext bytes.
  int n = 0;
  // Follows the order of SealSecret; the expected tag must be set before the final step.
  if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
      EVP_DecryptInit_ex(c.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                         reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
      EVP_DecryptUpdate(c.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.constData()),
                        int(aad.size())) != 1 ||
      EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(plain.data()), &n,
                        reinterpret_cast<const unsigned char*>(body.constData()), int(length)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
    return false;
  int last = 0;
  // The tag is checked here: a changed text or another key ends in failure.
  if (EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(plain.data()) + n, &last) != 1) return false;
  *text = QString::fromUtf8(plain.left(n + last));
  return true;
}

}  // namespace win
