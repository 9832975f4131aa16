#pragma once
// Everything under a folder, links not followed: each entry's relative path
// with its content, its link target, "dir" or "special". Two snapshots
// compare equal when nothing under the folder was added, removed, changed or
// moved.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

namespace testing_support {

inline QMap<QString, QByteArray> FolderSnapshot(const QString& root) {
  QMap<QString, QByteArray> out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo fi(it.next());
    const QString key = QDir(root).relativeFilePath(fi.filePath());
    if (fi.isSymLink()) {
      out[key] = "-> " + QFile::encodeName(fi.symLinkTarget());
    } else if (fi.isDir()) {
      out[key] = "dir";
    } else if (!fi.isFile()) {
      out[key] = "special";  // a FIFO or a device: never opened
    } else {
      QFile f(fi.filePath());
      out[key] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
  }
  return out;
}

}  // namespace testing_support
