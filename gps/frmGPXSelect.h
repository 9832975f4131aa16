#pragma once
// "导入GPX文件": the GPX reader window in the place of the precise editor.
// Points picked from the trees or the map go to the editor's coordinate list
// (传输所有选择的坐标) or point entry (传输当前选择的坐标), or are saved at
// once as a new line or polygon patch of the edit layer and the register
// (添加小班, one unit of work through the precise editor's save of a new
// patch). "返回" brings the editor back; the window lives until precise
// editing ends (Unload). Its marks on the map are its own, apart from the
// reader window's.

#include "gps/frmGPXReader.h"

class frmExactEdit;

class frmGPXSelect : public frmGPXReader {
  Q_OBJECT
 public:
  static frmGPXSelect& Instance();
  static frmGPXSelect* Existing();
  // The end of precise editing: the window and everything it holds go.
  static void Unload();

  // The editor's button 导入GPX文件: this window at the editor's place,
  // owned by the editor's owner, the editor hidden and its map handlers off.
  static void OpenFrom(frmExactEdit& editor);

  void Command3_Click() override;   // 返回
  void Command4_Click() override;   // 传输当前选择的坐标
  void Command18_Click();           // 传输所有选择的坐标
  void Command20_Click();           // 添加小班

  QToolButton* Command18 = nullptr;
  QToolButton* Command20 = nullptr;

 private:
  explicit frmGPXSelect(QWidget* parent);
  void SavePatch(bool polygon);
};
