// PNG icons as opaque pictures of a size on a background, and the image
// lists and image combos filled from icon folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/ctl/ImageCombo.h"
#include "platform/ctl/ImageList.h"
#include "platform/ctl/VBLoadPng.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// GoogleTest builds a new fixture for each test, so the folder, list and combo start afresh and no
// key is left from another test. The combo keeps a pointer to the list, so it is declared after it
// and destroyed before it.
class LoadPng : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
  // A 64 x 64 icon: transparent with an opaque red square in its middle.
  QString Icon(const QString& relative) {
    const QString path = mDir.filePath(relative);
    // Saving an image does not create folders, so a path such as "g/shapes/man.png" needs its
    // parents made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // save. The square covers pixels 16 to 47; scaled from 64 to 30 it runs from about 7.5 to
    // 22.5, which puts (15, 15) inside it and (1, 1) outside.
    QPainter(&image).fillRect(16, 16, 32, 32, Qt::red);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  // Cleaned paths have no trailing slash, so they can be compared with item keys, and adding "/"
  // gives exactly one.
  QString Folder(const QString& relative = QString()) const {
    return QDir::cleanPath(mDir.filePath(relative));
  }
  // Items count from 1. The keys come in item order, so one comparison checks order, number and
  // duplicates.
  static QStringList Keys(const ctl::ImageCombo& combo) {
    QStringList keys;
    for (int i = 1; i <= combo.ComboItems().Count(); ++i) keys << combo.ComboItems().Item(i).Key();
    return keys;
  }
  QTemporaryDir mDir;
  ctl::VBLoadPng png;
  ctl::ImageList list;
  ctl::ImageCombo combo;
};

TEST_F(LoadPng, AnIconIsDrawnOpaqueAtTheSizeOnTheBackground) {
  const QString path = Icon("man.png");
  const QImage at30 = png.LoadPng(path, 30, 30, 0xFFFFFF).toImage();
  ASSERT_EQ(at30.size(), QSize(30, 30));
  EXPECT_FALSE(at30.hasAlphaChannel());
  EXPECT_EQ(at30.pixelColor(1, 1), QColor(Qt::white));  // was transparent
  EXPECT_EQ(at30.pixelColor(15, 15).red(), 255);
  EXPECT_LT(at30.pixelColor(15, 15).green(), 10);
  // Its own size with -1, on another background (0x00BBGGRR: blue).
  const QImage own = png.LoadPng(path, -1, 30, 0xFF0000).toImage();
  // A width of -1 is enough to keep the icon's own size: the height of 30 passed with it has no
  // effect.
  ASSERT_EQ(own.size(), QSize(64, 64));
  EXPECT_EQ(own.pixelColor(0, 0), QColor(0, 0, 255));
  // Not an image: no picture, and the reason.
  QFile text(mDir.filePath("notes.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  // Closing writes the buffered text out before the loader reads the file.
  text.close();
  QString error;
  EXPECT_TRUE(png.LoadPng(text.fileName(), 30, 30, 0xFFFFFF, &error).isNull());
  EXPECT_EQ(error, "Error loading picture " + text.fileName());
}

TEST_F(LoadPng, AFolderFillsTheListAndTheComboOnceEach) {
  // Plain character order would put "B" before "a", so these names tell a case-blind sort from a
  // case-sensitive one.
  const QString pin = Icon("set/pin.old.png");
  const QString b = Icon("set/B.png");
  Icon("set/a.png");
  QFile bad(Folder("set/broken.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("x");
  bad.close();
  png.ImageComboAddPng(combo, list, Folder("set"), false, 30, 30, 0xFFFFFF);
  // Without clearing, the same folder spelt with a slash must give the same keys, or the icons
  // would come twice.
  png.ImageComboAddPng(combo, list, Folder("set") + "/", false, 30, 30, 0xFFFFFF);
  // Sorted by name, case ignored; the broken file passed over; no key twice.
  EXPECT_EQ(Keys(combo), QStringList({Folder("set/a.png"), b, pin}));
  EXPECT_EQ(list.ListImages().Count(), 3);
  // The text loses just the last suffix: "pin.old.png" becomes "pin.old".
  EXPECT_EQ(combo.ComboItems().Item(3).Text(), "pin.old");
  EXPECT_EQ(combo.ComboItems().Item(3).Image(), 3);
  EXPECT_EQ(combo.ImageList(), &list);
  EXPECT_EQ(combo.Text(), "请选择...");
  EXPECT_EQ(list.ListImages().Picture(1).size(), QSize(30, 30));
}

TEST_F(LoadPng, TheGoogleSetTakesShapesTheFolderPushpinAndPaddleInThatOrder) {
  // Neither the order of creation nor that of the paths gives the expected result, so a plain sort
  // would fail here.
  const QString paddle = Icon("g/paddle/red.png");
  const QString root = Icon("g/root.png");
  const QString shape = Icon("g/shapes/man.png");
  // No "pushpin": the others still come.
  png.ImageComboAddGooglePng(combo, list, Folder("g"), true, 30, 30, 0xFFFFFF);
  EXPECT_EQ(Keys(combo), QStringList({shape, root, paddle}));
  // Again with clearing: the same, not doubled.
  png.ImageComboAddGooglePng(combo, list, Folder("g") + "/", true, 30, 30, 0xFFFFFF);
  EXPECT_EQ(Keys(combo), QStringList({shape, root, paddle}));
  EXPECT_EQ(combo.Text(), "请选择...");
}

TEST_F(LoadPng, APickedFolderReplacesTheIconsAndACancelKeepsThem) {
  const QString first = Icon("one/a.png");
  const QString second = Icon("two/b.png");
  png.ImageComboAddPng(combo, list, Folder("one"), true, 30, 30, 0xFFFFFF);
  testing_support::NoLastFolder noLastFolder;
  testing_support::ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Folder);
  // Clearing is asked for here too, yet the old icon stays: the combo may be emptied only once a
  // folder has been picked.
  png.ImageComboAddPng1(combo, list, nullptr, true, 30, 30, 0xFFFFFF);
  EXPECT_EQ(Keys(combo), QStringList({first}));
  dialogs.Folder(Folder("two"));
  png.ImageComboAddPng1(combo, list, nullptr, true, 30, 30, 0xFFFFFF);
  EXPECT_EQ(Keys(combo), QStringList({second}));
  // Calling back() on an empty list is undefined, so this check has to stop the test first.
  ASSERT_FALSE(dialogs.Requests().empty());
  EXPECT_EQ(dialogs.Requests().back().title, "选择目录：");
}

}  // namespace
