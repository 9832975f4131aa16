/*
 * Keeps pictures in a vector and beside it a hash from key to 0-based position, while callers see
 * indices from 1. Changes to the pictures or to the display size emit Changed as their last step,
 * because a bound control may call Icon in answer to it. Icons are built from the pictures on
 * first request and cached.
 */
#include "platform/ctl/ImageList.h"

#include <QImage>

namespace ctl {

int ListImages::Add(const QString& key, const QPixmap& picture) {
  if (picture.isNull()) return 0;
  if (!key.isEmpty() && mByKey.contains(key)) return 0;
  mItems.push_back(Item{key, picture, QIcon()});
  const int pos = static_cast<int>(mItems.size()) - 1;
  if (!key.isEmpty()) mByKey.insert(key, pos);
  Q_EMIT mOwner->Changed();
  return pos + 1;
}

int ListImages::Add(const QString& key, const QImage& picture) {
  if (picture.isNull()) return 0;
  return Add(key, QPixmap::fromImage(picture));
}

QString ListImages::Key(int index) const {
  if (index < 1 || index > Count()) return QString();
  return mItems[index - 1].key;
}

QPixmap ListImages::Picture(int index) const {
  if (index < 1 || index > Count()) return QPixmap();
  return mItems[index - 1].picture;
}

int ListImages::IndexOf(const QString& key) const {
  auto it = mByKey.constFind(key);
  return it == mByKey.constEnd() ? 0 : it.value() + 1;
}

bool ListImages::Remove(int index) {
  if (index < 1 || index > Count()) return false;
  mItems.erase(mItems.begin() + (index - 1));
  // Removing index 2 of 4 moves the last two pictures down, so their stored positions are rebuilt
  // before Changed is emitted.
  Reindex();
  Q_EMIT mOwner->Changed();
  return true;
}

void ListImages::Clear() {
  if (mItems.empty()) return;
  mItems.clear();
  mByKey.clear();
  Q_EMIT mOwner->Changed();
}

void ListImages::Reindex() {
  mByKey.clear();
  for (int i = 0; i < Count(); ++i)
    if (!mItems[i].key.isEmpty()) mByKey.insert(mItems[i].key, i);
}

ImageList::ImageList(QObject* parent) : QObject(parent), mImages(this) {}

ImageList::~ImageList() = default;

int ImageList::ImageWidth() const {
  // A set width wins over that of the first picture; an empty list without a set width gives 0.
  if (mWidth > 0) return mWidth;
  return mImages.mItems.empty() ? 0 : mImages.mItems.front().picture.width();
}

int ImageList::ImageHeight() const {
  if (mHeight > 0) return mHeight;
  return mImages.mItems.empty() ? 0 : mImages.mItems.front().picture.height();
}

void ImageList::SetImageWidth(int w) {
  mWidth = qMax(0, w);
  // Icons of the old size are dropped before Changed, so the next Icon call scales from the
  // original picture again.
  for (auto& it : mImages.mItems) it.icon = QIcon();
  Q_EMIT Changed();
}

void ImageList::SetImageHeight(int h) {
  mHeight = qMax(0, h);
  for (auto& it : mImages.mItems) it.icon = QIcon();
  Q_EMIT Changed();
}

QIcon ImageList::Icon(int index) const {
  if (index < 1 || index > mImages.Count()) return QIcon();
  const auto& item = mImages.mItems[index - 1];
  if (item.icon.isNull()) {
    const QSize size = ImageSize();
    // In a 16 by 16 list a 32 by 16 picture is squeezed to 16 by 16, as its aspect ratio is not
    // kept.
    if (size.isEmpty() || item.picture.size() == size)
      item.icon = QIcon(item.picture);
    else
      item.icon = QIcon(item.picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  return item.icon;
}

}  // namespace ctl
