#pragma once
// The image combo: a combo box whose items carry a key, a text and the
// 1-based index of a picture in a bound image list. Its text can be any text
// ("请选择..." before a pick), as the edit part of VB's image combo.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

class QComboBox;

namespace ctl {

class ImageCombo;
class ImageList;

// A handle on an item; Nothing when default-constructed or removed.
class ComboItem {
 public:
  ComboItem() = default;
  bool IsNothing() const;
  explicit operator bool() const { return !IsNothing(); }
  bool operator==(const ComboItem& o) const { return mCombo == o.mCombo && mId == o.mId; }

  QString Key() const;
  QString Text() const;
  void SetText(const QString& text) const;
  int Image() const;  // 1-based in the bound image list, 0 for none
  void SetImage(int index) const;
  QVariant Tag() const;
  void SetTag(const QVariant& tag) const;
  int Index() const;  // 1-based position
  bool Selected() const;
  void SetSelected(bool selected) const;

 private:
  friend class ComboItems;
  friend class ImageCombo;
  ComboItem(ImageCombo* combo, int id) : mCombo(combo), mId(id) {}
  int Position() const;
  QPointer<ImageCombo> mCombo;  // null once the combo is gone
  int mId = -1;
};

class ComboItems {
 public:
  // Appends an item (at a 1-based position when `index` is 1..Count+1).
  // Returns Nothing and adds nothing when a non-empty key is already an
  // item's key (VB's duplicate-key error).
  ComboItem Add(const QString& key, const QString& text, int image = 0, int index = 0);
  int Count() const;
  ComboItem Item(int index) const;          // 1-based
  ComboItem Item(const QString& key) const;  // exact key; Nothing when none
  bool Exists(const QString& key) const { return !Item(key).IsNothing(); }
  bool Remove(int index);
  void Clear();

 private:
  friend class ImageCombo;
  explicit ComboItems(ImageCombo* combo) : mCombo(combo) {}
  ImageCombo* mCombo;
};

class ImageCombo : public QWidget {
  Q_OBJECT
 public:
  explicit ImageCombo(QWidget* parent = nullptr);
  ~ImageCombo() override;

  ctl::ComboItems& ComboItems() { return mItems; }
  const ctl::ComboItems& ComboItems() const { return mItems; }

  ctl::ImageList* ImageList() const;
  void SetImageList(ctl::ImageList* list);

  // The text in the edit part: the selected item's text, or any text set.
  QString Text() const;
  // Selects the item with that text when there is one, else shows the text
  // with no item selected.
  void SetText(const QString& text);

  ComboItem SelectedItem() const;
  void SetSelectedItem(const ComboItem& item);
  bool Locked() const;  // true: the text cannot be typed
  void SetLocked(bool locked);

  QComboBox* Combo() const { return mCombo; }

 Q_SIGNALS:
  // The user picked an item.
  void Click();
  void Change();

 private:
  friend class ctl::ComboItem;
  friend class ctl::ComboItems;
  struct ItemData {
    int id;
    QString key;
    QString text;
    int image;
    QVariant tag;
  };
  int PositionOf(int id) const;
  void UpdateIcon(int position);
  void UpdateAllIcons();

  ctl::ComboItems mItems;
  std::vector<ItemData> mData;
  int mNextId = 1;
  QComboBox* mCombo;
  ctl::ImageList* mImageList = nullptr;
};

}  // namespace ctl
