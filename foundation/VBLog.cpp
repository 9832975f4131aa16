#include "foundation/VBLog.h"

#include <QDir>

#include "foundation/VBApi.h"
#include "foundation/VBFile.h"
#include "platform/vb/App.h"

void VBLog::AddLog(const QString& line) { mLines.append(line); }

void VBLog::NewLog() { mLines.clear(); }

QString VBLog::OpenLog() {
  if (mLines.isEmpty()) return QString();
  const QString folder = vb::App::Path() + QStringLiteral("/TEMP");
  QDir().mkpath(folder);
  const QString path = myVBFile().NotRepeatFilePath(folder + QStringLiteral("/Temp.log"));
  if (!myVBFile().OutputText(path, mLines)) return QString();
  myVBApi().RunFile(path);
  return path;
}
