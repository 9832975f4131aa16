#pragma once
// An OOXML package (a zip of named parts) read whole into memory, and written
// back atomically: into a temporary file beside the target, then renamed over
// it, so a failed save never leaves a half-written document.

#include <QByteArray>
#include <QString>
#include <map>
#include <string>

#include "platform/office/Status.h"

namespace office {

class Package {
 public:
  // Reads every part of the zip at `path`.
  Status Read(const QString& path);
  // Writes the parts to `path` (atomic).
  Status Write(const QString& path) const;

  bool Has(const std::string& name) const { return mParts.count(name) != 0; }
  QByteArray Part(const std::string& name) const;
  void SetPart(const std::string& name, const QByteArray& data) { mParts[name] = data; }
  void RemovePart(const std::string& name) { mParts.erase(name); }
  const std::map<std::string, QByteArray>& Parts() const { return mParts; }

 private:
  std::map<std::string, QByteArray> mParts;
};

}  // namespace office
