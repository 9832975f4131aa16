// The about box: the system version and the county as it loads, the
// machine-facts window, and a screenshot that shows its Chinese text. The
// tree pane: its tree fills it, and its node pictures stand where the tree
// fillers expect them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>

#include "app/Startup.h"
#include "app/frmAbout.h"
#include "data/ParameterStores.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/frmTreeView.h"
#include "platform/ctl/ImageList.h"
#include "platform/ctl/TreeView.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/App.h"
#include "platform/win/Registry.h"
#include "tests/data/test_DataFixtures.h"

namespace {

// A system database of its own holding the stored version, and a county.
class AboutBox : public ::testing::Test {
 protected:
  // The system database and the unit name are shared by the whole program. Both are pointed at
  // test values here, with the old name kept for TearDown. The parameter table starts empty, so
  // the first version read finds no row.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    const QString path = mDir.path() + QStringLiteral("/Database.mdb");
    ASSERT_TRUE(datatest::MakeDatabase(
        path, {QStringLiteral("create table 系统参数 (参数名称 VarChar(50), 参数值 VarChar(255))")}));
    ASSERT_TRUE(myDbSystem().OpenDataBaseAccess(path, QString(), true));
    mUnitName = myUnitName();
    myUnitName() = QStringLiteral("示例旗");
  }
  // The database is closed before the fixture's members go, since mDir deletes the file it was
  // opened on.
  void TearDown() override {
    myUnitName() = mUnitName;
    myDbSystem().CloseDataBase();
  }

  QTemporaryDir mDir;
  QString mUnitName;
};

// Share of pixels that differ from the most common colour.
double InkShare(const QImage& image) {
  // The background is read from one pixel near the lower right corner rather than counted. That
  // spot must be free of text, and the image at least two pixels wide and high.
  const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
  qint64 ink = 0;
  // The comparison adds 1 for a pixel of another colour and 0 otherwise: 250 such pixels in an
  // image of 100 by 50 give 0.05.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != background;
  return double(ink) / (double(image.width()) * image.height());
}

// The version is read when a box is built, so showing a changed one takes a second box.
TEST_F(AboutBox, ShowsTheSystemVersionAndTheCounty) {
  frmAbout box;
  EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Tarvokin V5.1.0"));  // stored on first read
  EXPECT_EQ(box.Label1->text(), QStringLiteral("注册旗县:示例旗"));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("关于 Tarvokin"));
  EXPECT_TRUE(box.cmdOK->isDefault());

  // An update changes nothing in an empty table. It works here because the first box has already
  // stored the row.
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral("update 系统参数 set 参数值='5.2.3' "
                                                "where 参数名称='系统版本'"),
                                 true));
  frmAbout newer;
  EXPECT_EQ(newer.lblTitle->text(), QStringLiteral("Tarvokin V5.2.3"));
}

// The about box, --version and the machine facts tell one version: the
// program's own, which is also the least system version.
TEST_F(AboutBox, TellsTheSameVersionAsTheVersionOption) {
  const QString version = vb::App::Version();
  EXPECT_EQ(version, QStringLiteral("5.1.0"));
  frmAbout box;
  EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Tarvokin V") + version);
  // Only the first two lines are fixed, the program's version and then the system version; what
  // follows them is left open.
  EXPECT_TRUE(Startup::VersionText().startsWith(QStringLiteral("Tarvokin ") + version +
                                                QStringLiteral("\n系统版本：") + version + QLatin1Char('\n')))
      << Startup::VersionText().toStdString();
  const auto facts = frmAbout::SystemFacts();
  EXPECT_TRUE(facts.contains({QStringLiteral("程序版本"), QStringLiteral("Tarvokin ") + version}));
}

// The facts open in a window of their own and the about box stays visible behind it, until OK
// closes the box.
TEST_F(AboutBox, TheSystemInformationButtonShowsThisMachinesFacts) {
  frmAbout box;
  box.show();
  box.cmdSysInfo->click();
  ASSERT_NE(box.SysInfoWindow(), nullptr);
  EXPECT_TRUE(box.SysInfoWindow()->isVisible());
  EXPECT_TRUE(box.isVisible());
  QStringList shown;
  // findChildren goes down through nested widgets, so the labels may sit at any depth, but each
  // fact must be the whole text of one label.
  for (const QLabel* l : box.SysInfoWindow()->findChildren<QLabel*>()) shown << l->text();
  EXPECT_TRUE(shown.contains(QSysInfo::machineHostName()));
  EXPECT_TRUE(shown.contains(QSysInfo::currentCpuArchitecture()));
  EXPECT_TRUE(shown.contains(QString::fromLatin1(qVersion())));
  box.cmdOK->click();
  EXPECT_FALSE(box.isVisible());
}

// Covers the ways GetKeyValue can end: text and number are converted, a value of another type
// answers true and leaves the argument alone, and a missing value or key answers false and empties
// it.
TEST_F(AboutBox, ReadsRegistryTextsAndNumbersAndFailsOnMissingValues) {
  const QString key = QStringLiteral("SOFTWARE\\qovantrel\\AboutTest");
  win::HKEY h = 0;
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, key, win::KEY_ALL_ACCESS, &h),
            win::ERROR_SUCCESS);
  // A REG_SZ value is stored with its closing zero byte, which the size counts. The text read back
  // must come without it.
  const QByteArray path = vb::ansi::Encode(QStringLiteral("C:\\工具\\msinfo")) + '\0';
  // All bits set tells an unsigned reading from a signed one: 4294967295 and not -1. With four
  // equal bytes the byte order does not matter.
  const char number[4] = {'\xff', '\xff', '\xff', '\xff'};
  const char binary[2] = {'a', 'b'};
  win::RegSetValueEx(h, QStringLiteral("PATH"), win::REG_SZ, path.constData(), quint32(path.size()));
  win::RegSetValueEx(h, QStringLiteral("N"), win::REG_DWORD, number, 4);
  win::RegSetValueEx(h, QStringLiteral("B"), win::REG_BINARY, binary, 2);
  win::RegCloseKey(h);

  frmAbout box;
  QString value = QStringLiteral("before");
  EXPECT_TRUE(box.GetKeyValue(win::HKEY_LOCAL_MACHINE, key, QStringLiteral("PATH"), value));
  EXPECT_EQ(value, QStringLiteral("C:\\工具\\msinfo"));
  EXPECT_TRUE(box.GetKeyValue(win::HKEY_LOCAL_MACHINE, key, QStringLiteral("N"), value));
  EXPECT_EQ(value, QStringLiteral("4294967295"));
  // A marker text shows that the argument was left untouched, which an empty starting value could
  // not.
  value = QStringLiteral("kept");
  EXPECT_TRUE(box.GetKeyValue(win::HKEY_LOCAL_MACHINE, key, QStringLiteral("B"), value));
  EXPECT_EQ(value, QStringLiteral("kept"));
  EXPECT_FALSE(box.GetKeyValue(win::HKEY_LOCAL_MACHINE, key, QStringLiteral("none"), value));
  EXPECT_EQ(value, QString());
  value = QStringLiteral("x");
  EXPECT_FALSE(box.GetKeyValue(win::HKEY_LOCAL_MACHINE, key + QStringLiteral("\\missing"),
                               QStringLiteral("PATH"), value));
  EXPECT_EQ(value, QString());
  // The key is removed so that no later test finds it.
  win::RegDeleteKey(win::HKEY_LOCAL_MACHINE, key);
}

TEST_F(AboutBox, AScreenshotShowsTheBoxWithItsChineseText) {
  frmAbout box;
  box.show();
  // Pending layout and paint events run before the picture is taken.
  QApplication::processEvents();
  const QImage shot = box.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(InkShare(shot), 0.02);

  // The county line renders as glyphs, not as empty boxes: the label's own
  // image differs between two different Chinese texts of the same length.
  QLabel a(QStringLiteral("注册旗县:示例旗")), b(QStringLiteral("注册旗县:林业局"));
  // Both labels get the box's font, and b takes a's size. Images of different size also compare as
  // unequal, so without this the check could pass with no glyph drawn.
  a.setFont(box.Label1->font());
  b.setFont(box.Label1->font());
  a.adjustSize();
  b.resize(a.size());
  EXPECT_NE(a.grab().toImage(), b.grab().toImage());
  EXPECT_GT(InkShare(box.Label1->grab().toImage()), 0.05);

  const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(shot.save(folder + QStringLiteral("/about.png")));
}

TEST(TreePane, TheTreeFillsThePaneAtEverySizeAndFindsItsNodePictures) {
  frmTreeView pane;
  // The heights and widths of zero check that the tree follows the pane down to nothing, with no
  // least size or margin holding it open.
  for (const QSize size : {QSize(240, 600), QSize(180, 0), QSize(0, 0)}) {
    pane.resize(size);
    pane.show();
    QApplication::processEvents();
    EXPECT_EQ(pane.TreeView1->geometry(), QRect(QPoint(0, 0), size));
  }
  ASSERT_EQ(pane.TreeView1->ImageList(), pane.ImageList1);
  EXPECT_EQ(pane.ImageList1->ListImages().Count(), 18);
  // The tree fillers name pictures by number. Checking the key at each number catches a picture
  // inserted or moved further up, which would shift the ones after it.
  const struct { int index; const char* key; } used[] = {
      {2, "household"}, {3, "householdSel"}, {12, "certificate"}, {13, "certificateSel"},
      {14, "county"},   {15, "township"},    {16, "village"}};
  for (const auto& u : used) {
    EXPECT_EQ(pane.ImageList1->ListImages().Key(u.index), QString::fromLatin1(u.key));
    EXPECT_FALSE(pane.ImageList1->ListImages().Picture(u.index).isNull());
  }
  // Hosted in a page, the pane is a plain child of it.
  QWidget page;
  // Declared after its parent, the pane is destroyed first and leaves the page's child list, so
  // the page does not delete an object on the stack.
  frmTreeView docked(&page);
  EXPECT_FALSE(docked.isWindow());
}

}  // namespace
