#pragma once
// Writes of whole shapefile sets handed to another party.

#include <QString>
#include <functional>

namespace mo::shp {

// Takes the files of writes over whole sets (Write, a store's commit) to put
// them in place later, together with other work: while a StagedWrites scope
// names a stager, each new file is written and synced at the path the
// stager gives for its target and handed to it, and no target is touched.
// The stale index files that a write removes are handed over the same way.
class FileStager {
 public:
  virtual ~FileStager() = default;
  // Where the new content of `target` is to be written ("" refuses: the
  // write fails).
  virtual QString PreparedPathFor(const QString& target) = 0;
  // `prepared` is written and synced; it replaces `target` when the stager
  // puts its files in place.
  virtual void Replace(const QString& target, const QString& prepared) = 0;
  // `target` is to go when the files are put in place.
  virtual void Remove(const QString& target) = 0;
  // Called once the files are in place (not when they never are).
  virtual void WhenPlaced(std::function<void()> done) = 0;
};

// The stager of this thread's writes while the scope lasts.
class StagedWrites {
 public:
  explicit StagedWrites(FileStager* stager);
  ~StagedWrites();
  StagedWrites(const StagedWrites&) = delete;
  StagedWrites& operator=(const StagedWrites&) = delete;
  // The stager of the innermost scope of this thread; null when none.
  static FileStager* Current();

 private:
  FileStager* mPrevious;
};

}  // namespace mo::shp
