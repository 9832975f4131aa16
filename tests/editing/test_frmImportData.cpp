// The batch import window over a map of a writable point layer, a layer
// whose files could not be written when it opened and an image: what the
// lists offer, when "导入" is enabled (lines and a writable layer, chosen in
// either order), that "导入" does nothing and that "返回" closes it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "editing/frmImportData.h"
#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "tests/support/MoTables.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

mo::MapLayer PointLayer(const QString& folder, const QString& name) {
  mo::DataConnection c;
  c.SetDatabase(folder);
  EXPECT_TRUE(c.Connect());
  if (!c.FindGeoDataset(name)) {
    const auto ds = c.AddGeoDataset(name, mo::moShapeTypePoint,
                                    TableOf({{"名称", mo::moString, 10}, {"数量", mo::moLong, 5}}));
    EXPECT_NE(ds, nullptr);
    const auto rs = ds->Records();
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(mo::Point(1, 1))));
    EXPECT_TRUE(rs->Update());
    EXPECT_TRUE(rs->StopEditing());
  }
  mo::MapLayer layer;
  layer.SetGeoDataset(c.FindGeoDataset(name));
  layer.SetName(name);
  return layer;
}

class ImportData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    const QString root = mDir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(root + "rw") && QDir().mkpath(root + "ro"));
    mMap = std::make_unique<mo::Map>();
    mMap->resize(300, 200);
    // Index 0 the image, 1 只读, 2 点.
    ASSERT_TRUE(mMap->Layers().Add(PointLayer(root + "rw/", QStringLiteral("点"))));
    {
      PointLayer(root + "ro/", QStringLiteral("只读"));
      // Opened while its files cannot be written: records that cannot be updated.
      ReadOnlyPath shp(root + "ro/只读.shp");
      ASSERT_TRUE(shp.Made());
      mo::MapLayer ro = PointLayer(root + "ro/", QStringLiteral("只读"));
      ASSERT_FALSE(ro.Records()->Updatable());
      ASSERT_TRUE(mMap->Layers().Add(ro));
    }
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(root + "影像.png"));
    QFile world(root + "影像.pgw");
    ASSERT_TRUE(world.open(QIODevice::WriteOnly));
    world.write("1\n0\n0\n-1\n0.5\n3.5\n");
    world.close();
    ASSERT_TRUE(myMoNormal().AddImage(mMap.get(), root + "影像.png"));

    mLines = root + "lines.txt";
    QFile lines(mLines);
    ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
    lines.write("1,2\r\n3,4\r\n");
    lines.close();
    mEmpty = root + "empty.txt";
    QFile empty(mEmpty);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    mOwner = std::make_unique<QWidget>();
    frmImportData::ShowWindow(mOwner.get(), mMap.get());
    w = frmImportData::Existing();
    ASSERT_TRUE(w);
  }
  void TearDown() override {
    mOwner.reset();  // the window goes with its owner
    mMap.reset();
  }

  void Choose(const QString& path) {
    ScriptedDialogs dialogs;
    dialogs.Open(path);
    w->Command1->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择打开文件的位置"));
  }
  void ChooseLayer(const QString& name) {
    const int i = w->Combo1->findText(name);
    ASSERT_GE(i, 0);
    w->Combo1->setCurrentIndex(i);
  }
  QStringList Fields() const {
    QStringList out;
    for (int i = 0; i < w->Combo2->count(); ++i) out << w->Combo2->itemText(i);
    return out;
  }

  QTemporaryDir mDir;
  QString mLines, mEmpty;
  std::unique_ptr<mo::Map> mMap;
  std::unique_ptr<QWidget> mOwner;
  frmImportData* w = nullptr;
};

TEST_F(ImportData, ItOpensWithTheLayersAndNothingChosenAndReturnCloses) {
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->parentWidget(), mOwner.get());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("批量导入数据"));
  QStringList layers;
  for (int i = 0; i < w->Combo1->count(); ++i) layers << w->Combo1->itemText(i);
  EXPECT_EQ(layers, QStringList({"影像", "只读", "点"}));
  EXPECT_EQ(w->Combo1->currentIndex(), -1);
  EXPECT_TRUE(Fields().isEmpty());
  EXPECT_FALSE(w->Command3->isEnabled());
  // Opened again while open: the same window.
  frmImportData::ShowWindow(mOwner.get(), mMap.get());
  EXPECT_EQ(frmImportData::Existing(), w);
  w->Command2->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frmImportData::Existing(), nullptr);
}

// "导入" follows the lines and the chosen layer whichever comes first; an
// image layer gives no fields and leaves the button alone; an empty file
// or a layer that cannot be written disables it.
TEST_F(ImportData, ImportIsEnabledByLinesAndAWritableLayerInEitherOrder) {
  for (const bool fileFirst : {true, false}) {
    SCOPED_TRACE(fileFirst ? "file first" : "layer first");
    if (!fileFirst) {
      frmImportData::ShowWindow(mOwner.get(), mMap.get());  // still the same window
      w->Command2->click();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      frmImportData::ShowWindow(mOwner.get(), mMap.get());
      w = frmImportData::Existing();
      ASSERT_TRUE(w);
      ASSERT_TRUE(w->Lines().isEmpty()) << "a new load keeps no lines";
    }
    if (fileFirst) {
      ASSERT_NO_FATAL_FAILURE(Choose(mLines));
      EXPECT_FALSE(w->Command3->isEnabled()) << "no layer yet";
      EXPECT_EQ(w->Text1->text(), mLines);
      ChooseLayer("点");
    } else {
      ChooseLayer("点");
      EXPECT_FALSE(w->Command3->isEnabled()) << "no lines yet";
      EXPECT_EQ(Fields(), QStringList({"名称", "数量"}));
      ASSERT_NO_FATAL_FAILURE(Choose(mLines));
    }
    EXPECT_EQ(w->Lines(), QStringList({"1,2", "3,4"}));
    EXPECT_EQ(Fields(), QStringList({"名称", "数量"}));
    EXPECT_TRUE(w->Command3->isEnabled());

    // 导入 does nothing at all.
    {
      ScriptedDialogs noDialog;
      ScriptedResponder noBox;
      w->Command3->click();
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Lines().size(), 2);

    // An image: no fields, the button as it was.
    ChooseLayer("影像");
    EXPECT_TRUE(Fields().isEmpty());
    EXPECT_TRUE(w->Command3->isEnabled());
    // A layer that cannot be written.
    ChooseLayer("只读");
    EXPECT_EQ(Fields(), QStringList({"名称", "数量"}));
    EXPECT_FALSE(w->Command3->isEnabled());
    ChooseLayer("点");
    EXPECT_TRUE(w->Command3->isEnabled());
    // A cancelled dialog changes nothing; an empty file disables.
    {
      ScriptedDialogs dialogs;
      dialogs.Cancel(ctl::DialogKind::Open);
      w->Command1->click();
    }
    EXPECT_TRUE(w->Command3->isEnabled());
    EXPECT_EQ(w->Lines().size(), 2);
    ASSERT_NO_FATAL_FAILURE(Choose(mEmpty));
    EXPECT_TRUE(w->Lines().isEmpty());
    EXPECT_FALSE(w->Command3->isEnabled());
  }
}

}  // namespace
