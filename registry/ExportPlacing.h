#pragma once
// An export builds its new project in a scratch folder beside the target,
// ".<target>.导出-XXXXXXXX", and puts it in place whole: a target that does
// not exist yet is the scratch folder renamed; over an existing project the
// files of the same names are replaced all together or not at all.
//
// Replacing: every target file is checked first; a record of the placing is
// written into the scratch folder; the old files are moved aside into it,
// then the new ones in; the record goes when all are in. A failure moves the
// old files back. A stop on the way leaves the record: the next export
// beside the target or the next opening of the target project (Sweep) puts
// the old files back, so the target holds the old project or the new one.
//
// The scratch folder is held by a lock (flock) while its export runs; Sweep
// acts only on folders whose export is gone. The folder beside the target may
// be writable by others: a scratch folder is acted on only when this
// installation made it for this very target, and its record of the placing
// only when sealed for it (ProjectRecords); a new file is taken out of the
// target only when its inode, size and digest are those recorded.

#include <QString>
#include <QStringList>

namespace ExportPlacing {

class Scratch {
 public:
  // Makes and holds a scratch folder beside the folder `target` (its parent
  // made when missing). Ready() false when it cannot be made.
  explicit Scratch(const QString& target);
  ~Scratch();  // the folder removed unless it was placed or must stay
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  bool Ready() const { return mFd >= 0; }
  QString Path() const { return mPath; }

  // Puts the scratch folder's files in place (see above). False with the
  // reason, the target then as it was.
  bool Place(QString* error);

 private:
  QString mTarget, mPath;
  int mFd = -1;
  bool mKeep = false;  // placed, or its record must stay for Sweep
};

// Finishes the scratch folders that stopped exports into the folder `target`
// left beside it: a placing cut short is undone, then the folder removed.
// Folders of a running export are left alone; anything else that is not
// provably this target's own is left as it is, with one line in `left`
// (where, and why). Returns how many were removed.
int Sweep(const QString& target, QStringList* left = nullptr);

}  // namespace ExportPlacing
