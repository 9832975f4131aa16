#pragma once
// Records of shapefile sets that passed the open check, kept in the
// program's cache folder (never beside the files): what the check found
// (record boxes and the like) and the keys of a field's equality index, so
// that opening the same unchanged set again need not read it whole.
//
// A record holds for the files exactly as they were: their sizes, change
// times (modification and status change, to the nanosecond), inodes and
// devices, and the headers of .shp, .shx and .dbf. Writing a file changes
// its status change time, which no program can set back, so any change
// since the check makes the record useless and the set is checked again.
// A set changed less than a second before its check is not recorded: the
// file system's clock is coarser than that, and a write right after the
// check could otherwise keep the same times.
//
// Records are written to a temporary file and renamed in place; one that
// does not read back whole and with its checksum is ignored.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace mo::shp {

// The identity of a set's files as the file system has them now.
struct SetStamp {
  QByteArray bytes;      // empty when a file cannot be examined
  bool settled = false;  // every file last changed at least a second ago
  bool IsValid() const { return !bytes.isEmpty(); }
};
SetStamp StampOfSet(const QString& shpPath);

// Where records are kept, from what size of .shp on (a smaller set is
// checked in about the time its record takes to read), and how much the
// folder may hold. An empty folder keeps none. Default: "Tarvokin/shapefiles"
// in the user's cache folder, 8 MiB, 64 MiB.
//
// A set has one record of each part, named by its path: a new version's
// record replaces the old one. Records of sets that are gone (a project
// moved, scratch folders) stay until the folder is over its limit; then the
// records used least recently go first (a record's modification time is
// set whenever it is taken), until the folder is within it again.
void KeepVerifiedRecords(const QString& folder, qint64 fromBytes, qint64 limitBytes = 64 << 20);
QString VerifiedFolder();
// Whether a set of this .shp size has records kept at all.
bool RecordsKeptFor(qint64 shpBytes);

// A record as read: its bytes (mapped from the file, which is only ever
// replaced, never written in place), and its sections within them (each
// starts 8-byte aligned), valid while `data` is held.
struct VerifiedRecord {
  std::shared_ptr<const char> data;
  std::vector<QByteArrayView> sections;
};
// Record `part` of the set at canonical path `shpPath` for `stamp`; nullopt
// when there is none for the files as they are.
std::optional<VerifiedRecord> LoadVerified(const QString& shpPath, const SetStamp& stamp,
                                           const QString& part);
// Keeps record `part` for `stamp` (only for a settled stamp); false when it
// was not kept.
bool SaveVerified(const QString& shpPath, const SetStamp& stamp, const QString& part,
                  const std::vector<QByteArray>& sections);

}  // namespace mo::shp
