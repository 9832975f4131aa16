#pragma once
// "三维浏览": the earth view inside the program. It gives the driver
// (myMoGoogleEarth) its host and its feature tree, and offers the camera
// steps, the pictures of the view, locating a point by longitude and
// latitude (and clearing the located points), the tree of the loaded
// features and the KML list window. Closing it ends the client.
//
// One window: ShowForm on an open window only raises it.

#include <QPointer>
#include <QWidget>

namespace bar {
class ActiveBar;
class Tool;
}  // namespace bar
namespace ctl {
class TreeView;
}

class frmGoogleEarth : public QWidget {
  Q_OBJECT
 public:
  explicit frmGoogleEarth(QWidget* owner);
  ~frmGoogleEarth() override;

  // Shows the one window (maximised), owned by `owner`.
  static frmGoogleEarth* ShowForm(QWidget* owner);
  static frmGoogleEarth* Instance();

  void ActiveBar31_ToolClick(bar::Tool* tool);

  bar::ActiveBar* ActiveBar31 = nullptr;
  QWidget* Picture1 = nullptr;
  ctl::TreeView* TreeView1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Locate();
  void OpenList();
  void LoadKmlList();
  QPointer<QWidget> mOwner;
};
