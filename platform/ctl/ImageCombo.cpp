/*
 * Pairs an editable QComboBox with a vector of item records, mData, kept in the same order, so
 * that position p in one is position p in the other. Callers hold handles made of a combo pointer
 * and an id; the id is looked up again through PositionOf on use, so a handle survives insertions
 * and removals around its item. Pictures flow from the bound image list through UpdateIcon into
 * the box, and the list's Changed signal starts that again for all items.
 */
#include "platform/ctl/ImageCombo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "platform/ctl/ImageList.h"

namespace ctl {

// ---- ComboItem ----------------------------------------------------------------

int ComboItem::Position() const { return mCombo ? mCombo->PositionOf(mId) : -1; }
bool ComboItem::IsNothing() const { return Position() < 0; }

QString ComboItem::Key() const {
  const int p = Position();
  return p < 0 ? QString() : mCombo->mData[p].key;
}

QString ComboItem::Text() const {
  const int p = Position();
  return p < 0 ? QString() : mCombo->mData[p].text;
}

void ComboItem::SetText(const QString& text) const {
  const int p = Position();
  if (p < 0) return;
  // The text is stored twice and both copies must change together: Text of the item reads mData,
  // while SetText of the combo searches the box.
  mCombo->mData[p].text = text;
  mCombo->mCombo->setItemText(p, text);
}

int ComboItem::Image() const {
  const int p = Position();
  return p < 0 ? 0 : mCombo->mData[p].image;
}

void ComboItem::SetImage(int index) const {
  const int p = Position();
  if (p < 0) return;
  mCombo->mData[p].image = index;
  mCombo->UpdateIcon(p);
}

QVariant ComboItem::Tag() const {
  const int p = Position();
  return p < 0 ? QVariant() : mCombo->mData[p].tag;
}

void ComboItem::SetTag(const QVariant& tag) const {
  const int p = Position();
  if (p >= 0) mCombo->mData[p].tag = tag;
}

// A Nothing handle has position -1 and so gives index 0, which is outside the 1-based range.
int ComboItem::Index() const { return Position() + 1; }

bool ComboItem::Selected() const {
  const int p = Position();
  return p >= 0 && mCombo->mCombo->currentIndex() == p;
}

// Deselecting an item that is not the selected one does nothing, so the selection of another item
// stays.
void ComboItem::SetSelected(bool selected) const {
  if (IsNothing()) return;
  if (selected) mCombo->SetSelectedItem(*this);
  else if (Selected()) mCombo->SetSelectedItem(ComboItem());
}

// ---- ComboItems ---------------------------------------------------------------

ComboItem ComboItems::Add(const QString& key, const QString& text, int image, int index) {
  if (!key.isEmpty() && Exists(key)) return ComboItem();
  const int count = Count();
  // With three items, index 2 gives position 1 and index 4 gives position 3, the end; 0 and 5 are
  // out of range and append as well.
  const int pos = (index >= 1 && index <= count + 1) ? index - 1 : count;
  // Ids are not reused, so a handle to a removed item cannot come to mean a later one.
  const int id = mCombo->mNextId++;
  mCombo->mData.insert(mCombo->mData.begin() + pos, ImageCombo::ItemData{id, key, text, image, {}});
  // Adding to an empty list must not pick the first item.
  const QString shown = mCombo->mCombo->currentIndex() < 0 ? mCombo->mCombo->currentText() : QString();
  // QComboBox makes the first item put into an empty box current, so the state without selection
  // is noted before insertItem and restored after it.
  const bool keepText = mCombo->mCombo->currentIndex() < 0;
  mCombo->mCombo->insertItem(pos, text);
  if (keepText) {
    mCombo->mCombo->setCurrentIndex(-1);
    mCombo->mCombo->setEditText(shown);
  }
  mCombo->UpdateIcon(pos);
  return ComboItem(mCombo, id);
}

int ComboItems::Count() const { return static_cast<int>(mCombo->mData.size()); }

ComboItem ComboItems::Item(int index) const {
  if (index < 1 || index > Count()) return ComboItem();
  return ComboItem(mCombo, mCombo->mData[index - 1].id);
}

ComboItem ComboItems::Item(const QString& key) const {
  for (const auto& d : mCombo->mData)
    if (d.key == key) return ComboItem(mCombo, d.id);
  return ComboItem();
}

bool ComboItems::Remove(int index) {
  if (index < 1 || index > Count()) return false;
  mCombo->mData.erase(mCombo->mData.begin() + (index - 1));
  mCombo->mCombo->removeItem(index - 1);
  return true;
}

void ComboItems::Clear() {
  mCombo->mData.clear();
  // QComboBox::clear also empties the edit part, so its text is saved first and put back.
  const QString shown = mCombo->mCombo->currentText();
  mCombo->mCombo->clear();
  mCombo->mCombo->setEditText(shown);
}

// ---- ImageCombo ---------------------------------------------------------------

ImageCombo::ImageCombo(QWidget* parent) : QWidget(parent), mItems(this), mCombo(new QComboBox(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mCombo);
  mCombo->setEditable(true);
  // Without this, Enter would add the typed text to the box as an item that has no record in
  // mData, and the positions would no longer match.
  mCombo->setInsertPolicy(QComboBox::NoInsert);
  mCombo->setCompleter(nullptr);
  setFocusProxy(mCombo);
  // activated and textEdited come from user actions, so setting the selection or the text from
  // code emits neither Click nor Change.
  connect(mCombo, qOverload<int>(&QComboBox::activated), this, [this](int) { Q_EMIT Click(); });
  connect(mCombo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { Q_EMIT Change(); });
}

ImageCombo::~ImageCombo() = default;

ImageList* ImageCombo::ImageList() const { return mImageList; }

void ImageCombo::SetImageList(ctl::ImageList* list) {
  // Cuts the old list off completely; its destroyed signal would otherwise set mImageList to null
  // after a new list is bound.
  if (mImageList) disconnect(mImageList, nullptr, this, nullptr);
  mImageList = list;
  if (list) {
    connect(list, &ctl::ImageList::Changed, this, [this] { UpdateAllIcons(); });
    connect(list, &QObject::destroyed, this, [this] {
      mImageList = nullptr;
      UpdateAllIcons();
    });
    if (!list->ImageSize().isEmpty()) mCombo->setIconSize(list->ImageSize());
  }
  UpdateAllIcons();
}

QString ImageCombo::Text() const { return mCombo->currentText(); }

void ImageCombo::SetText(const QString& text) {
  const int p = mCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Index -1 drops the selection and empties the edit part, so free text has to be set after this
  // call.
  mCombo->setCurrentIndex(p);
  if (p < 0) mCombo->setEditText(text);
}

ComboItem ImageCombo::SelectedItem() const {
  const int p = mCombo->currentIndex();
  if (p < 0 || p >= static_cast<int>(mData.size())) return ComboItem();
  return ComboItem(const_cast<ImageCombo*>(this), mData[p].id);
}

void ImageCombo::SetSelectedItem(const ComboItem& item) {
  if (item.IsNothing() || item.mCombo != this) {
    const QString shown = mCombo->currentText();
    mCombo->setCurrentIndex(-1);
    mCombo->setEditText(shown);
    return;
  }
  mCombo->setCurrentIndex(item.Position());
}

bool ImageCombo::Locked() const { return mCombo->lineEdit()->isReadOnly(); }
void ImageCombo::SetLocked(bool locked) { mCombo->lineEdit()->setReadOnly(locked); }

int ImageCombo::PositionOf(int id) const {
  for (int i = 0; i < static_cast<int>(mData.size()); ++i)
    if (mData[i].id == id) return i;
  return -1;
}

void ImageCombo::UpdateIcon(int position) {
  const int image = mData[position].image;
  // Image number 0 means no picture, and a number past the end of the list gets a null icon from
  // Icon.
  mCombo->setItemIcon(position, mImageList && image > 0 ? mImageList->Icon(image) : QIcon());
}

void ImageCombo::UpdateAllIcons() {
  if (mImageList && !mImageList->ImageSize().isEmpty()) mCombo->setIconSize(mImageList->ImageSize());
  for (int i = 0; i < static_cast<int>(mData.size()); ++i) UpdateIcon(i);
}

}  // namespace ctl
