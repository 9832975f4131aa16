#pragma once
// An OOXML package (a zip of named parts) read whole into memory, and written
// back atomically: into a temporary file beside the target, then renamed over
// it, so a failed save never leaves a half-written document.
//
// Reading refuses archives made to exhaust memory (a few MB that unpack to
// gigabytes). The limits leave room for real county files: a workbook of
// 50,000 rows unpacks to some tens of MB, and sheets and documents compress
// about 5:1 to 30:1 (even 50,000 rows of empty styled cells only 12:1, their
// cell references differing), while a part of repeated bytes reaches
// deflate's 1000:1. The ratio is judged only on parts above a few MB, where
// unpacking costs memory; small parts may compress as well as they like.

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "platform/office/Status.h"

namespace office {

class Package {
 public:
  static constexpr quint64 kMaxPartSize = quint64(512) << 20;   // one part unpacked
  static constexpr quint64 kMaxTotalSize = quint64(1024) << 20; // all parts unpacked
  static constexpr quint64 kRatioFrom = quint64(8) << 20;       // parts judged by their ratio
  static constexpr quint64 kMaxRatio = 200;                      // unpacked to packed
  static constexpr quint64 kStoreBelow = quint64(8) << 10;      // parts written unpacked

  // Reads every part of the zip at `path`; fails with the reason when a part
  // is beyond the limits above (nothing is unpacked then).
  Status Read(const QString& path);
  // Writes the parts to `path` (atomic); parts under kStoreBelow unpacked,
  // larger ones packed at the fastest level.
  Status Write(const QString& path) const;
  // Removes the temporary files of writes into `folder` that a stop cut
  // short (".<name>.docx.XXXXXX", ".<name>.xlsx.XXXXXX" and libzip's own
  // ".<name>.docx.XXXXXX.XXXXXX"), when their writer is gone and they have
  // not changed for a minute; Write runs it on its target's folder. Returns
  // how many were removed.
  static int RemoveLeftovers(const QString& folder);

  bool Has(const std::string& name) const { return mParts.count(name) != 0 || mFileParts.count(name) != 0; }
  // The part's bytes; empty for a part written from a file.
  QByteArray Part(const std::string& name) const;
  void SetPart(const std::string& name, const QByteArray& data);
  // A part made of `head`, the bytes of the file at `file` and `tail`, read
  // from the file only while the package is written (a sheet whose rows were
  // streamed to a scratch file): memory holds the two texts alone. With an
  // `offset` or a `length` (-1: to the end) only those bytes of the file.
  void SetPartFromFile(const std::string& name, const QByteArray& head, const QString& file, const QByteArray& tail,
                       qint64 offset = 0, qint64 length = -1);
  void RemovePart(const std::string& name);
  // The parts held in memory.
  const std::map<std::string, QByteArray>& Parts() const { return mParts; }

 private:
  // Why the part `part` of `size` bytes, `packed` in the archive, is not
  // unpacked; empty when it may be.
  static QString Refusal(const QString& path, const QString& part, quint64 size, quint64 packed);
  struct FilePart {
    QByteArray head, tail;
    QString file;
    qint64 offset = 0, length = -1;
  };
  std::map<std::string, QByteArray> mParts;
  std::map<std::string, FilePart> mFileParts;
};

}  // namespace office
