// The command dispatcher of the main window: every tool of the bar runs its
// command by the tool's name.
#include "app/Roles.h"
#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "platform/bar/Tool.h"

void frmMain::ActiveBar31_ToolClick(bar::Tool* tool) {
  if (tool) RunCommand(tool->Name(), tool);
}

void frmMain::RunCommand(const QString& name, bar::Tool* tool) {
  if (RunStatusCommand(name)) return;
  if (name == QStringLiteral("新建工程")) {
    NewProject();
  } else if (name == QStringLiteral("打开工程")) {
    OpenProject();
  } else if (name == QStringLiteral("关闭工程")) {
    CloseProject();
  } else if (name == QStringLiteral("工程列表")) {
    if (tool) OpenProjectFile(tool->Caption(), false, true);
  } else if (name == QStringLiteral("退出")) {
    close();
  }
}
