// The band 拓扑处理 of the main window: each command repairs both project
// layers with the tolerance typed into 最近拐点距离, and does nothing
// without a project.

#include <gtest/gtest.h>

#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "editing/ExactEditSave.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MoRecordset.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace main_window_test;
using testing_support::ScriptedResponder;

class MainRepairCommands : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    Load();
  }
  void Click(const char* tool) {
    bar::Tool* t = Band()->Tools(QString::fromUtf8(tool));
    ASSERT_TRUE(t) << tool;
    main->ActiveBar31_ToolClick(t);
  }
  bar::Band* Band() { return main->ActiveBar31->Bands(QStringLiteral("拓扑处理")); }
  void SetTolerance(const QString& text) {
    Band()->Tools(QStringLiteral("最近拐点距离"))->SetText(text);
  }
  // A project of the templates opened as the clerk, with one patch in 林区:
  // a counter-clockwise ring with a vertex 0.5 beside its first one.
  std::shared_ptr<mo::FeatureStore> OpenWithPatch() {
    Context(kClerk);
    const QString db = CopyTemplates(mWork.filePath(QStringLiteral("p")));
    main->OpenProjectFile(db, false, false);
    EXPECT_EQ(main->ProjectPath(), db);
    std::shared_ptr<mo::FeatureStore> store = main->ProjectMapLayerPolygon->Records()->Store();
    QVariantList values;
    for (int i = 0; i < store->TableDesc().FieldCount(); ++i) values.append(QVariant());
    mo::Points ring{{0, 0}, {0.5, 0}, {100, 0}, {100, 100}, {0, 100}};
    EXPECT_EQ(store->Append(values, mo::Shape(mo::Polygon(ring))), 0);
    EXPECT_TRUE(store->Commit());
    return store;
  }
  // The ring's corners (the layer repeats the first at the end).
  static int Vertices(const std::shared_ptr<mo::FeatureStore>& store) {
    return OpenRings(store->ShapeOf(0)).AsPolygon()->Parts().Item(0).Count();
  }
};

TEST_F(MainRepairCommands, EveryRepairOfTheBandIsInTheProgram) {
  for (const char* name : {"SetPointsOrder", "DeleteEqualFeatures", "DeleteEqualPoint_Feature",
                           "DeleteEqualPoint_Layer", "RepairMap"})
    EXPECT_TRUE(WindowRegistry::IsRegistered(QString::fromUtf8(name))) << name;
}

TEST_F(MainRepairCommands, TheCommandsRepairTheProjectLayersWithTheTypedTolerance) {
  std::shared_ptr<mo::FeatureStore> store = OpenWithPatch();
  ASSERT_TRUE(store);
  // With a tolerance that is no number the three commands do nothing and
  // say nothing (a box would fail the test).
  for (const QString text : {QStringLiteral("一"), QString()}) {
    SetTolerance(text);
    ScriptedResponder answers;
    for (const char* name : {"一个要素的重叠坐标", "一个图层的重叠坐标", "全部处理"}) Click(name);
    EXPECT_TRUE(answers.Prompts().empty());
  }
  EXPECT_EQ(Vertices(store), 5);
  // 0.4 leaves the vertex 0.5 away; the initial 1 removes it.
  SetTolerance(QStringLiteral("0.4"));
  Click("一个要素的重叠坐标");
  EXPECT_EQ(Vertices(store), 5);
  SetTolerance(QStringLiteral("1"));
  {
    ScriptedResponder answers;
    answers.Changes(vb::vbYes, QStringLiteral("将替换[1]个已设置的图层[林区]的要素图形,是否继续？"));
    Click("一个要素的重叠坐标");
  }
  EXPECT_EQ(Vertices(store), 4);
  // Written as every shape is, with its ring turned clockwise; 要素顺序 keeps it so.
  EXPECT_GT(store->ShapeOf(0).Area(), 0);
  Click("要素顺序");
  EXPECT_GT(store->ShapeOf(0).Area(), 0);
  // No duplicates: nothing asked, nothing deleted.
  Click("重叠要素");
  Click("全部处理");
  Click("一个图层的重叠坐标");
  EXPECT_EQ(store->LiveCount(), 1);
  EXPECT_NEAR(store->ShapeOf(0).Area(), 10000, 1e-9);
}

TEST_F(MainRepairCommands, WithoutAProjectTheCommandsChangeNothing) {
  Context(kClerk);
  ScriptedResponder answers;  // nothing scripted: any message fails the test
  for (const char* tool : {"要素顺序", "重叠要素", "一个要素的重叠坐标", "一个图层的重叠坐标", "全部处理"})
    Click(tool);
}

}  // namespace
