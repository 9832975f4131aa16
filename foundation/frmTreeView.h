#pragma once
// The tree pane: a borderless window holding one tree view that fills it,
// docked by the main window into its navigation pages (the household and
// certificate trees) and by the Google Earth window as its file list.
//
// The tree's image list holds the node pictures in a fixed order; the code
// that fills the trees picks a node's picture by its 1-based position:
//   2 household, 3 household (selected), 12 certificate, 13 certificate
//   (selected), 14 county, 15 township, 16 village; the others are general
//   pictures (see ImageKeys).

#include <QStringList>
#include <QWidget>

namespace ctl {
class ImageList;
class TreeView;
}  // namespace ctl

class frmTreeView : public QWidget {
  Q_OBJECT
 public:
  explicit frmTreeView(QWidget* parent = nullptr);

  ctl::TreeView* TreeView1 = nullptr;
  ctl::ImageList* ImageList1 = nullptr;

  // The keys of the node pictures, in image-list order (18 of them).
  static QStringList ImageKeys();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
