#pragma once
// "文件关联": takes the project file type away from the program. Loading it
// (Load) removes the declaration of ".fpd" and its desktop entry, without
// showing anything, and the window unloads itself. No command of the main
// window opens it.

#include <QWidget>

class frmFileLink : public QWidget {
  Q_OBJECT
 public:
  explicit frmFileLink(QWidget* parent = nullptr);

  // Makes the window, which does its work and deletes itself.
  static void Load();

 private:
  void Form_Load();
};
