#pragma once
// The records the program leaves beside a project while it changes it (a
// unit of work, an export, a coordinate conversion) and the scratch folders
// that hold them. The folder of a project may be writable by others (a
// shared folder): what is found there is data, never an instruction, and it
// is acted on only when it is provably the program's own:
//
// - every scratch folder holds, from its making on, a record of what made it
//   and for which target (kOrigin);
// - a record is believed only when this installation sealed it for the very
//   place it lies in: an HMAC-SHA256 under a key of the program folder that
//   only its user can read, over the record's canonical path and its text,
//   which names the installation; a record of another user, of another
//   installation, or moved from elsewhere is not;
// - a record is a plain file of the user (no link, no FIFO), no larger than
//   any the program writes; a larger one is refused without being read;
// - a folder holding more scratch folders of one kind than the program makes
//   is told, not walked.
//
// What is not believed is left as it is, and its reader tells the user.

#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ProjectRecords {

// Larger than any record the program writes; a larger file is refused unread.
constexpr qint64 kMaxRecordBytes = 64 * 1024;
// More scratch folders of one kind in one folder than stopped runs leave:
// beyond it the folder is told, not walked.
constexpr int kMaxScratch = 16;

// The record in every scratch folder: what made it ("kind") and for which
// target.
QString Origin();

// Writes `body` as the sealed record `path` (whole or not at all: written
// under another name, synced, renamed). False when it cannot be written or
// no key can be had.
bool Seal(const QString& path, const QJsonObject& body);

enum class Found {
  None,     // no record there
  Sealed,   // a record this installation sealed for this place: *body
  Refused,  // something else: *why says what
};
Found Open(const QString& path, QJsonObject* body, QString* why);

// A folder of the user's own: a real folder (no link), owned by the user and
// writable by no one else. False with the reason.
bool OwnFolder(const QString& path, QString* why);

// Makes the scratch folder `path` (mode 0700; its parent must exist) and
// seals its origin record with `kind` and `target`. False, and nothing
// left, when either fails.
bool MakeScratch(const QString& path, const QString& kind, const QString& target);
// Whether the scratch folder `path` is one that this installation made with
// `kind` for `target`: a folder of the user's own whose origin record is
// sealed and says so. False with the reason.
bool MadeHere(const QString& path, const QString& kind, const QString& target, QString* why);

// The names in `folder` that `pattern` matches, at most `limit`; *more is
// set when there are more. Entries are listed, not looked at.
QStringList Entries(const QString& folder, const QRegularExpression& pattern, int limit, bool* more);

// Whether `path` is an empty folder.
bool EmptyFolder(const QString& path);

// Removes the folder `path` with everything in it; no link is followed (a
// link is removed as a name). False when something stays.
bool RemoveTree(const QString& path);

// A plain file as a record names it: its inode, size and SHA-256. False when
// `path` is no plain file (a link is not followed) or cannot be read.
struct FileProof {
  qulonglong inode = 0;
  qint64 size = 0;
  QByteArray sha256;  // hex
};
bool Prove(const QString& path, FileProof* proof);

// "device:inode" of `path` itself (a link is not followed); "" when none.
QString Identity(const QString& path);

// The canonical path of `path`, or of its folder joined with its name when
// it does not exist (yet); "" when neither exists.
QString Canonical(const QString& path);

}  // namespace ProjectRecords
