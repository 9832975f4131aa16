#pragma once
// An advisory lock on a file, held by one object at a time: an
// open-file-description lock (F_OFD_SETLK), so two objects conflict even in
// one process, and the kernel lets go of it when the holder's process ends,
// however it ends. The holder writes a short text into the file (who holds
// it) for the others to read. Advisory: only those who take the lock are
// kept out.
//
// The file is for everyone who may look into its folder: it takes the
// folder's group, may be read where the folder may be read and written
// where the folder may be written (so that another user of a shared folder
// can take it once it is free).
//
//   win::FileLock lock;
//   if (lock.Take(path, text) == win::FileLock::Result::HeldElsewhere) ... lock.HolderText()

#include <QByteArray>
#include <QString>

namespace win {

class FileLock {
 public:
  enum class Result {
    Taken,          // this object holds it
    HeldElsewhere,  // another holder has it; HolderText() says who
    NotWritable,    // nobody holds it, but the file or its folder is not ours to write
    Unreadable,     // the file is there but cannot be read: it may be held (Owner() made it)
    Failed,         // no lock could be made (Error() says why)
  };

  FileLock() = default;
  ~FileLock();  // releases
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the file at `path` (made when missing) without waiting
  // and writes `text` into it. Taking it again while held gives Taken. A file
  // this process may read but not write is only looked at: HeldElsewhere when
  // someone holds it, else NotWritable.
  Result Take(const QString& path, const QByteArray& text);
  // Removes the file and lets go of the lock; nothing when not held.
  void Release();
  bool Held() const { return mFd >= 0; }
  QString Path() const { return mPath; }

  // After HeldElsewhere: the text its holder wrote ("" while it writes or
  // when the file cannot be read). Read at most 4 KB.
  QByteArray HolderText() const { return mHolderText; }
  QString Error() const { return mError; }
  // The owner of the file found at the path (-1 when there was none).
  long Owner() const { return mOwner; }

 private:
  int mFd = -1;
  QString mPath;
  QByteArray mHolderText;
  QString mError;
  long mOwner = -1;
};

}  // namespace win
