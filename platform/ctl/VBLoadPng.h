#pragma once
// PNG icons as opaque pictures of a chosen size on a background colour, and
// image lists and image combos filled with the icons of a folder (the KML
// icon sets). A picture is exactly width x height pixels (-1 for either:
// the file's own size), the file stretched over it with smooth scaling,
// transparent and half-transparent pixels blended onto the background.
// Keys are full paths ("/" between folders), combo texts the file titles
// (the name without folder and last extension: "pin.old.png" gives
// "pin.old"). A folder's files are taken sorted by name, letter case
// ignored. The class keeps no state.

#include <QPixmap>
#include <QString>

class QWidget;

namespace ctl {

class ImageCombo;
class ImageList;

class VBLoadPng {
 public:
  // The picture; a null picture when the file is not an image, with
  // *error = "Error loading picture <path>" (source "GDI+ Module").
  QPixmap LoadPng(const QString& Path, int width, int height, int BackColor,
                  QString* error = nullptr) const;
  // Every *.png of the folder into the list under its full path; files that
  // do not load and keys already there are passed over.
  void ImageListAddPng(ImageList& mImageList, const QString& Path, int width, int height,
                       int BackColor) const;
  // The folder's icons into the list (emptied first with isClear), the
  // list bound to the combo (its items emptied with isClear), an item for
  // each picture that has none yet; the combo's text "请选择...".
  void ImageComboAddPng(ImageCombo& ImageCombo1, ImageList& ImageList1, const QString& Path,
                        bool isClear, int width, int height, int BackColor) const;
  // The same for a folder the user picks in "选择目录："; a cancel changes
  // nothing.
  void ImageComboAddPng1(ImageCombo& ImageCombo1, ImageList& ImageList1, QWidget* OwnerForm,
                         bool isClear, int width, int height, int BackColor) const;
  // The icon folder's sub-folders "shapes", the folder itself, "pushpin"
  // and "paddle", in that order (a missing one adds nothing); one combo item
  // per picture, in list order.
  void ImageComboAddGooglePng(ImageCombo& ImageCombo1, ImageList& ImageList1, const QString& Path,
                              bool isClear, int width, int height, int BackColor) const;

  static QString FileTitle(const QString& path);
};

}  // namespace ctl
