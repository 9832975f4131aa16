#pragma once
// Passwords and secrets as the program keeps them, on OpenSSL's libcrypto
// (in place of the system's password and data-protection services):
//
// - A password is kept as its PBKDF2-HMAC-SHA-256 hash in a form that names
//   its scheme and parameters, "$pbkdf2-sha256$i=<rounds>$<salt>$<hash>"
//   (salt and hash base64), so that a hash made with fewer rounds can be
//   told and made again at the next login.
// - A secret (a password the program must give back, such as the one of a
//   saved connection) is sealed with AES-256-GCM under a key of the caller:
//   "$aes-256-gcm$<nonce>$<ciphertext and tag>" (base64). A sealed text that
//   was changed, or sealed under another key, does not open.

#include <QByteArray>
#include <QString>

namespace win {

// The rounds of a new password hash.
inline constexpr int kPasswordRounds = 600000;

// PBKDF2 with HMAC-SHA-256 (RFC 8018): `length` bytes; empty when rounds or
// length is not positive.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int rounds, int length);
// `n` bytes from the library's generator.
QByteArray RandomBytes(int n);
// Compares in a time that does not depend on where a and b differ.
bool SameBytes(const QByteArray& a, const QByteArray& b);

// The stored form of `password`: a fresh salt, kPasswordRounds.
QString HashPassword(const QString& password);
// The stored form with a given salt and rounds (for checks and tests).
QString HashPassword(const QString& password, const QByteArray& salt, int rounds);
// Whether `stored` names the scheme of HashPassword (well formed or not).
bool IsPasswordHash(const QString& stored);
// Whether `typed` is the password that `stored` holds; false for a form that
// is not well formed. *current (when given) tells whether the form has the
// scheme and rounds of a new hash, so that it need not be made again.
bool VerifyPassword(const QString& stored, const QString& typed, bool* current = nullptr);

// `text` sealed under `key` (32 bytes); empty when the key is not 32 bytes
// or the library fails.
QString SealSecret(const QByteArray& key, const QString& text);
// Whether `sealed` names the scheme of SealSecret.
bool IsSealedSecret(const QString& sealed);
// Opens a sealed text into *text; false, *text untouched, when it is not
// well formed, was changed or was sealed under another key.
bool OpenSecret(const QByteArray& key, const QString& sealed, QString* text);

}  // namespace win
