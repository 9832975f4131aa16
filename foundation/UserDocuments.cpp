/*
 * Builds paths in the documents folder, which is created on request if missing. Blank name parts
 * drop out before joining: " a ", "" and "b" become "a_b".
 */
#include "foundation/UserDocuments.h"

#include <QDir>

#include "foundation/VBFile.h"
#include "platform/vb/App.h"

QString UserDocumentFolder() {
  const QString folder = vb::App::Path() + QStringLiteral("/文档");
  QDir().mkpath(folder);
  return folder;
}

QString UserDocumentPath(const QStringList& nameParts, const QString& extension) {
  QStringList parts;
  for (const QString& p : nameParts)
    if (!p.trimmed().isEmpty()) parts << p.trimmed();
  return myVBFile().NotRepeatFilePath(UserDocumentFolder() + u'/' +
                                      myVBFile().SafeFileName(parts.join(u'_')) + extension);
}
