#pragma once
// Where the program's file dialogs start when their caller names no folder:
// the open project's folder, else the folder last used in a dialog. The last
// folder is kept in the registry parameter store ("最近使用目录"), so the
// next run starts there too. The main window installs one for its life.

#include <QString>
#include <functional>

#include "platform/ctl/CommonDialog.h"

class DialogStartFolder final : public ctl::StartFolderRule {
 public:
  // `projectPath` gives the open project's 林权.fpd, "" when none is open.
  explicit DialogStartFolder(std::function<QString()> projectPath);
  ~DialogStartFolder() override;
  DialogStartFolder(const DialogStartFolder&) = delete;
  DialogStartFolder& operator=(const DialogStartFolder&) = delete;

  QString StartFolder() override;
  void Used(const QString& folder) override;

 private:
  std::function<QString()> mProjectPath;
  ctl::StartFolderRule* mBefore = nullptr;
};
