#pragma once
// The image list: pictures with keys (as a rule the full path of the file a
// picture came from) and 1-based indices, shown by tree views, list views and
// image combos bound to it. A list owned by a window is a QObject child of it.

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <vector>

class QImage;

namespace ctl {

class ImageList;

// The pictures of an image list, ListImages in VB terms.
class ListImages {
 public:
  // Adds a picture under `key` (may be empty: a picture without key). Returns
  // its 1-based index, or 0 when the key is already in the list or the picture
  // is null (the list is then unchanged).
  int Add(const QString& key, const QPixmap& picture);
  int Add(const QString& key, const QImage& picture);
  int Count() const { return static_cast<int>(mItems.size()); }
  // Key and picture by 1-based index; "" and a null pixmap outside 1..Count.
  QString Key(int index) const;
  QPixmap Picture(int index) const;
  // 1-based index of the picture with that key (exact comparison), 0 when none.
  int IndexOf(const QString& key) const;
  bool Exists(const QString& key) const { return IndexOf(key) > 0; }
  // Removes one picture; later ones move down by one. False outside 1..Count.
  bool Remove(int index);
  void Clear();

 private:
  friend class ImageList;
  explicit ListImages(ImageList* owner) : mOwner(owner) {}
  void Reindex();
  struct Item {
    QString key;
    QPixmap picture;
    mutable QIcon icon;  // made on first use at the list's image size
  };
  ImageList* mOwner;
  std::vector<Item> mItems;
  QHash<QString, int> mByKey;  // key -> 0-based position
};

class ImageList : public QObject {
  Q_OBJECT
 public:
  explicit ImageList(QObject* parent = nullptr);
  ~ImageList() override;

  ctl::ListImages& ListImages() { return mImages; }
  const ctl::ListImages& ListImages() const { return mImages; }

  // Size at which the pictures are shown; 0 (the default) takes the size of
  // the first picture added.
  int ImageWidth() const;
  int ImageHeight() const;
  void SetImageWidth(int w);
  void SetImageHeight(int h);
  QSize ImageSize() const { return QSize(ImageWidth(), ImageHeight()); }

  // The picture at a 1-based index as an icon at the list's size; a null icon
  // outside 1..Count.
  QIcon Icon(int index) const;

 Q_SIGNALS:
  // Pictures were added, removed or resized: bound controls repaint.
  void Changed();

 private:
  friend class ctl::ListImages;
  ctl::ListImages mImages;
  int mWidth = 0;
  int mHeight = 0;
};

}  // namespace ctl
