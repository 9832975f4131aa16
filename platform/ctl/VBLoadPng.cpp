/*
 * Decodes picture files onto opaque pixmaps of a chosen size and background, and fills an image
 * list and a combo box from the PNG files of a folder. The file's path serves as key in both the
 * list and the combo, which is how repeats are skipped. Filling a combo goes in order: pictures
 * enter the list, the list is attached, then items are added that refer to their pictures by
 * 1-based position. Nothing is remembered between calls.
 */
#include "platform/ctl/VBLoadPng.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/ImageCombo.h"
#include "platform/ctl/ImageList.h"

namespace ctl {

namespace {

QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))
             ? folder
             : folder + QLatin1Char('/');
}

// The *.png files of a folder, sorted by name with letter case ignored.
QStringList PngFiles(const QString& folder) {
  QStringList names = QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.PNG")},
                                             QDir::Files | QDir::Readable);
  names.removeDuplicates();
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

// Red is in the low byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255. Higher
// bits are ignored.
QColor Bgr(int value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// One combo item per picture of the list, none for a key that has one.
void AddItems(ImageCombo& combo, const ImageList& list) {
  for (int i = 1; i <= list.ListImages().Count(); ++i) {
    const QString key = list.ListImages().Key(i);
    // An item that is kept also keeps the picture index it was given earlier.
    if (combo.ComboItems().Exists(key)) continue;
    combo.ComboItems().Add(key, VBLoadPng::FileTitle(key), i);
  }
}

}  // namespace

QPixmap VBLoadPng::LoadPng(const QString& Path, int width, int height, int BackColor,
                           QString* error) const {
  QImageReader reader(Path);
  QImage image = reader.read();
  if (image.isNull()) {
    if (error) *error = QStringLiteral("Error loading picture ") + Path;
    return QPixmap();
  }
  // A -1 in either dimension selects the natural size for both: 100 by -1 on a 32 by 32 picture
  // gives 32 by 32.
  if (width == -1 || height == -1) {
    width = image.width();
    height = image.height();
  }
  if (width <= 0 || height <= 0) {
    if (error) *error = QStringLiteral("Error loading picture ") + Path;
    return QPixmap();
  }
  // This format has no alpha, so the background colour shows wherever the picture is transparent.
  QImage out(width, height, QImage::Format_RGB32);
  out.fill(Bgr(BackColor));
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, width, height),
              image.size() == out.size()
                  ? image
                  : image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  p.end();
  if (error) error->clear();
  return QPixmap::fromImage(out);
}

void VBLoadPng::ImageListAddPng(ImageList& mImageList, const QString& Path, int width, int height,
                                int BackColor) const {
  const QString folder = WithSlash(Path);
  for (const QString& name : PngFiles(folder)) {
    const QString key = folder + name;
    // Checked before decoding; a picture already listed stays as it is, even if another size or
    // background is now asked for.
    if (mImageList.ListImages().Exists(key)) continue;
    const QPixmap picture = LoadPng(key, width, height, BackColor);
    // A file that cannot be decoded is skipped without a report, and the rest still load.
    if (!picture.isNull()) mImageList.ListImages().Add(key, picture);
  }
}

void VBLoadPng::ImageComboAddPng(ImageCombo& ImageCombo1, ImageList& ImageList1,
                                 const QString& Path, bool isClear, int width, int height,
                                 int BackColor) const {
  if (isClear) ImageList1.ListImages().Clear();
  ImageListAddPng(ImageList1, Path, width, height, BackColor);
  ImageCombo1.SetImageList(&ImageList1);
  if (isClear) ImageCombo1.ComboItems().Clear();
  AddItems(ImageCombo1, ImageList1);
  ImageCombo1.SetText(QStringLiteral("请选择..."));
}

void VBLoadPng::ImageComboAddPng1(ImageCombo& ImageCombo1, ImageList& ImageList1,
                                  QWidget* OwnerForm, bool isClear, int width, int height,
                                  int BackColor) const {
  CommonDialog dialog;
  // Cancelling returns before anything is cleared, even with isClear set.
  if (!dialog.ShowFolder(QStringLiteral("选择目录："), OwnerForm)) return;
  if (dialog.FileName().isEmpty()) return;
  ImageComboAddPng(ImageCombo1, ImageList1, dialog.FileName(), isClear, width, height, BackColor);
}

void VBLoadPng::ImageComboAddGooglePng(ImageCombo& ImageCombo1, ImageList& ImageList1,
                                       const QString& Path, bool isClear, int width, int height,
                                       int BackColor) const {
  const QString folder = WithSlash(Path);
  if (isClear) ImageList1.ListImages().Clear();
  // This order fixes the list positions, and so the order of new combo items. The empty entry
  // stands for the folder itself.
  for (const QString& sub : {QStringLiteral("shapes"), QString(), QStringLiteral("pushpin"),
                             QStringLiteral("paddle")})
    ImageListAddPng(ImageList1, sub.isEmpty() ? folder : folder + sub, width, height, BackColor);
  ImageCombo1.SetImageList(&ImageList1);
  if (isClear) ImageCombo1.ComboItems().Clear();
  // A key that is an item already (a list filled without clearing) keeps
  // its one item.
  AddItems(ImageCombo1, ImageList1);
  ImageCombo1.SetText(QStringLiteral("请选择..."));
}

// The folder is cut off first, so its dots don't count, and only the last extension goes:
// "a.b/c.d.png" gives "c.d". Without a slash, lastIndexOf gives -1 and the whole string is the
// name.
QString VBLoadPng::FileTitle(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  return name;
}

}  // namespace ctl
