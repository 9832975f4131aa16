/*
 * Covers a picture list with one-based indices and unique keys, and a combo box whose items refer
 * to those pictures by index. The list is filled first and handed to the combo by pointer, so it
 * is declared before the combo and outlives it. Refused additions return 0 or a false handle and
 * change nothing.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>

#include "platform/ctl/ImageCombo.h"
#include "platform/ctl/ImageList.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

QPixmap Filled(const QColor& c, int size = 30) {
  QPixmap p(size, size);
  p.fill(c);
  return p;
}

// These paths serve only as keys; the pixels come from Filled.
const QString kRed = QStringLiteral("/opt/tarvokin/GoogleSymbolPng/red.png");
const QString kBlue = QStringLiteral("/opt/tarvokin/GoogleSymbolPng/pushpin/blue.png");

}  // namespace

TEST(ImageList, PicturesHaveKeysAndOneBasedIndices) {
  ctl::ImageList list;
  QSignalSpy changed(&list, &ctl::ImageList::Changed);
  ctl::ListImages& images = list.ListImages();
  EXPECT_EQ(images.Add(kRed, Filled(Qt::red)), 1);
  EXPECT_EQ(images.Add(kBlue, Filled(Qt::blue).toImage()), 2);
  EXPECT_EQ(images.Add(kRed, Filled(Qt::green)), 0);  // a key already in the list
  EXPECT_EQ(images.Add(QStringLiteral("null"), QPixmap()), 0);
  EXPECT_EQ(images.Count(), 2);
  // Only the two accepted pictures raise Changed; the repeated key and the null pixmap stay
  // silent.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(images.Key(2), kBlue);
  EXPECT_EQ(images.IndexOf(kBlue), 2);
  EXPECT_EQ(images.Picture(1).toImage().pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(images.Key(0), QString());
  EXPECT_EQ(images.Key(3), QString());
  EXPECT_EQ(list.ImageSize(), QSize(30, 30));  // taken from the first picture

  // Indices close up after a removal: blue moves from 2 to 1, and red, added again, goes to the
  // end as 2.
  ASSERT_TRUE(images.Remove(1));
  EXPECT_EQ(images.IndexOf(kBlue), 1);
  EXPECT_FALSE(images.Exists(kRed));
  EXPECT_EQ(images.Add(kRed, Filled(Qt::red)), 2);
  images.Clear();
  EXPECT_EQ(images.Count(), 0);
  EXPECT_EQ(images.IndexOf(kBlue), 0);
}

TEST(ImageList, IconsAreShownAtTheListSize) {
  ctl::ImageList list;
  list.SetImageWidth(16);
  list.SetImageHeight(16);
  list.ListImages().Add(kRed, Filled(Qt::red, 64));
  const QIcon icon = list.Icon(1);
  ASSERT_FALSE(icon.isNull());
  // The 64-pixel picture is scaled to the 16 by 16 set on the list, so the icon offers that size
  // first.
  EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16));
  EXPECT_TRUE(list.Icon(2).isNull());
}

TEST(ImageCombo, ItemsCarryKeyTextAndImageAndRefuseDuplicateKeys) {
  ctl::ImageList list;
  list.ListImages().Add(kRed, Filled(Qt::red));
  list.ListImages().Add(kBlue, Filled(Qt::blue));
  ctl::ImageCombo combo;
  combo.SetImageList(&list);
  ctl::ComboItems& items = combo.ComboItems();
  ASSERT_TRUE(items.Add(kRed, QStringLiteral("red"), 1));
  ASSERT_TRUE(items.Add(kBlue, QStringLiteral("blue"), 2));
  EXPECT_FALSE(items.Add(kRed, QStringLiteral("again"), 1));
  EXPECT_EQ(items.Count(), 2);
  EXPECT_EQ(items.Item(kBlue).Index(), 2);
  EXPECT_EQ(items.Item(2).Image(), 2);
  EXPECT_EQ(items.Item(1).Key(), kRed);
  // The Qt combo counts from 0, so its row 1 is item 2.
  EXPECT_FALSE(combo.Combo()->itemIcon(1).isNull());

  // The text before a pick is not an item, and adding keeps it.
  combo.SetText(S("请选择..."));
  EXPECT_EQ(combo.Text(), S("请选择..."));
  EXPECT_FALSE(combo.SelectedItem());
  items.Add(QString(), QStringLiteral("no key"));
  EXPECT_EQ(combo.Text(), S("请选择..."));
  EXPECT_FALSE(combo.SelectedItem());

  // This text equals an item's text, so it selects that item, unlike the prompt above.
  combo.SetText(QStringLiteral("blue"));
  EXPECT_EQ(combo.SelectedItem().Key(), kBlue);
  const ctl::ComboItem blue = items.Item(kBlue);
  ASSERT_TRUE(items.Remove(1));
  // The handle follows its item rather than a position: with the first item gone, blue is at 1.
  EXPECT_EQ(blue.Index(), 1);
  items.Clear();
  EXPECT_FALSE(blue);
  EXPECT_EQ(items.Count(), 0);
}
