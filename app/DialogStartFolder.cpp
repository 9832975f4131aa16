/*
 * Gives file dialogs their start folder by installing itself as the rule for its lifetime, and
 * keeps the last folder used in the parameter store.
 */
#include "app/DialogStartFolder.h"

#include <QFileInfo>

#include "data/ParameterStores.h"

namespace {

const QString kLastFolder = QStringLiteral("最近使用目录");

}  // namespace

DialogStartFolder::DialogStartFolder(std::function<QString()> projectPath)
    : mProjectPath(std::move(projectPath)), mBefore(ctl::SetStartFolderRule(this)) {}

// Puts back the rule the constructor replaced, so nested instances must go in reverse order of
// creation.
DialogStartFolder::~DialogStartFolder() { ctl::SetStartFolderRule(mBefore); }

QString DialogStartFolder::StartFolder() {
  const QString project = mProjectPath ? mProjectPath() : QString();
  if (!project.isEmpty()) return QFileInfo(project).absolutePath();
  const QString last = GetParameter(kLastFolder, QString());
  return QFileInfo(last).isDir() ? last : QString();
}

void DialogStartFolder::Used(const QString& folder) {
  if (!folder.isEmpty() && folder != GetParameter(kLastFolder, QString()))
    SetParameter(kLastFolder, folder);
}
