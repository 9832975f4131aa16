#include "foundation/VBLog.h"

#include "foundation/UserDocuments.h"
#include "foundation/VBApi.h"
#include "foundation/VBFile.h"

void VBLog::AddLog(const QString& line) { mLines.append(line); }

void VBLog::NewLog() { mLines.clear(); }

QString VBLog::OpenLog() {
  if (mLines.isEmpty()) return QString();
  // The user reads it, and may keep it, after the next start has emptied TEMP.
  const QString path = UserDocumentPath({QStringLiteral("Temp")}, QStringLiteral(".log"));
  if (!myVBFile().OutputText(path, mLines)) return QString();
  myVBApi().RunFile(path);
  return path;
}
