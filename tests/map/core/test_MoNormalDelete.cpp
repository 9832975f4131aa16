// Deleting features by id when the write of the deletions fails: the files
// and the layer keep every record, and the user is told.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ShapeTypes.h"
#include "tests/support/MoTables.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QStringList Ids(int count) {
  QStringList ids;
  for (int i = 0; i < count; ++i) ids << QString("P%1").arg(i, 2, 10, QChar('0'));
  return ids;
}

QStringList IdsOf(const RecordsetPtr& rs) {
  QStringList ids;
  if (!rs) return ids;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) ids << rs->Fields("图斑编号").Value().toString();
  return ids;
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DeletingFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mo::DataConnection c;
    c.SetDatabase(mDir.path());
    ASSERT_TRUE(c.Connect());
    auto ds = c.AddGeoDataset("林区", mo::moShapeTypePolygon,
                              TableOf({{"图斑编号", mo::moString, 20}}));
    ASSERT_TRUE(ds);
    auto rs = ds->Records();
    const QStringList ids = Ids(25);
    for (int i = 0; i < ids.size(); ++i) {
      rs->AddNew();
      rs->Fields("图斑编号").SetValue(ids[i]);
      const double x = i * 10;
      rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(mo::Points{
          mo::Point(x, 0), mo::Point(x, 10), mo::Point(x + 10, 10), mo::Point(x + 10, 0)}))));
      ASSERT_TRUE(rs->Update());
    }
    ASSERT_TRUE(rs->StopEditing());
  }
  QString Path(const QString& name) const { return mDir.path() + "/" + name; }

  QTemporaryDir mDir;
  MoNormal mHelper;
};

TEST_F(DeletingFeatures, AFailedWriteIsReportedAndLeavesTheRecordsOnDiskAndInTheLayer) {
  std::optional<mo::MapLayer> layer = mHelper.PathToLayer(Path("林区.shp"));
  ASSERT_TRUE(layer);
  ASSERT_TRUE(layer->Records()->Updatable());
  ASSERT_EQ(layer->SearchExpression("图斑编号='P03'")->Count(), 1);  // the id index is built
  const QStringList files = QDir(mDir.path()).entryList(QDir::Files, QDir::Name);
  QList<QByteArray> before;
  for (const QString& f : files) before << Read(Path(f));

  {
    // Nothing can be written into the folder, not even as root.
    ReadOnlyPath ro(mDir.path());
    ASSERT_TRUE(ro.Made());
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    EXPECT_FALSE(mHelper.DeleteFeatures(*layer, Ids(22), "图斑编号"));  // two searches
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(answers.Prompts()[0].title, "提示");
    // It says why, as the layer's write gives it.
    EXPECT_TRUE(answers.Prompts()[0].prompt.startsWith("删除失败:") &&
                answers.Prompts()[0].prompt.size() > QString("删除失败:").size())
        << answers.Prompts()[0].prompt.toStdString();
  }

  // The files are as they were, with no scratch files beside them.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files, QDir::Name), files);
  for (int i = 0; i < files.size(); ++i) EXPECT_EQ(Read(Path(files[i])), before[i]) << files[i].toStdString();
  // The layer shows them all again, to its id index and its spatial index too.
  EXPECT_EQ(IdsOf(layer->Records()), Ids(25));
  EXPECT_EQ(layer->SearchExpression("图斑编号='P03'")->Count(), 1);
  const auto store = layer->Records()->Store();
  EXPECT_EQ(store->LiveCount(), 25);
  EXPECT_EQ(store->Candidates(mo::Rectangle(31, 9, 39, 1)), std::vector<int>{3});

  // Once the folder can be written the same deletion goes through.
  EXPECT_TRUE(mHelper.DeleteFeatures(*layer, Ids(22), "图斑编号"));
  EXPECT_EQ(IdsOf(layer->Records()), QStringList({"P22", "P23", "P24"}));
  layer.reset();
  EXPECT_EQ(IdsOf(mHelper.PathToRecordset(Path("林区.shp"))), QStringList({"P22", "P23", "P24"}));
}

}  // namespace
