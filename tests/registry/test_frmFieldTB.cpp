// 属性同步 driven from its button on a small project: every registered patch's
// view row reaches its features in the layer of its type (numbers into
// numeric fields), a patch of several view rows takes its first, features
// without a view row or without a patch keep their values, and a line layer that cannot be edited stops the run after the
// polygon layer has been written to its files.

#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/ctl/ProgressBar.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "registry/frmFieldTB.h"
#include "registry/mFunction.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kV = QStringLiteral("9901010102");

// The value of `field` in the first feature of `patch` read from the files
// of the layer `name` ("<none>" without such a feature).
QString InFile(const QString& folder, const QString& name, const QString& patch, const QString& field) {
  mo::DataConnection dc;
  dc.SetDatabase(folder);
  if (!dc.Connect()) return QStringLiteral("<no folder>");
  mo::MapLayer layer;
  layer.SetGeoDataset(dc.FindGeoDataset(name));
  dc.Disconnect();
  auto rs = layer.SearchExpression(QStringLiteral("图斑编号 = '%1'").arg(patch));
  if (!rs || rs->Eof()) return QStringLiteral("<none>");
  return rs->Fields(field).Value().toString().trimmed();
}

class AttributeSync : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kV, QStringLiteral("一村"), QStringLiteral("红山镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H"), kV, QStringLiteral("王'五")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("A"), 1, kV, QStringLiteral("集体"),
                                         QStringLiteral("个体")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("L"), 2, kV, QStringLiteral("集体"),
                                         QStringLiteral("集体"), QStringLiteral("线")));
    // B has no survey row, so the view has no row for it.
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("B"), 3, kV, QStringLiteral("集体"),
                                         QStringLiteral("个体"), QStringLiteral("面"), false));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 组社='三组', 面积=2.5, 座落='红山镇一村三组'")));
    mFunction::GroupHouseholdCertificates(QStringLiteral("H"));
    ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("A"), 500000, 4400000, 40, 50));
    ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("B"), 500100, 4400000, 40, 50));
    ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("X"), 500200, 4400000, 40, 50));
    ASSERT_TRUE(f.AddPolygonFeature(QString(), 500300, 4400000, 40, 50));
    ASSERT_TRUE(f.AddLineFeature(QStringLiteral("L"), 500000, 4400100, 500100, 4400100));
    // Values set before, to be kept where nothing is synced.
    for (const QString& id : {QStringLiteral("B"), QStringLiteral("X"), QString()}) {
      auto rs = f.Polygon->SearchExpression(QStringLiteral("图斑编号 = '%1'").arg(id));
      ASSERT_FALSE(rs->Eof());
      rs->Edit();
      rs->Fields(QStringLiteral("嘎查村")).SetValue(QStringLiteral("旧"));
      ASSERT_TRUE(rs->Update() && rs->StopEditing());
    }
  }
  void TearDown() override {
    if (w) {
      w->close();
      delete w;
    }
  }
  QString Polygon(const QString& patch, const QString& field) const { return InFile(f.Folder, QStringLiteral("林区"), patch, field); }

  ProjectFixture f;
  frmFieldTB* w = nullptr;
};

TEST_F(AttributeSync, EachLayerTakesTheViewByItsOwnFieldList) {
  w = frmFieldTB::ShowWindow(nullptr, [this] { return &*f.Polygon; }, [this] { return &*f.Line; });
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes);
    r.Msg(vb::vbOK, QStringLiteral("设置完毕！"));
    w->Command2->click();
  }
  EXPECT_EQ(Polygon(QStringLiteral("A"), QStringLiteral("嘎查村")), QStringLiteral("一村"));
  EXPECT_EQ(Polygon(QStringLiteral("A"), QStringLiteral("单位或个人")), QStringLiteral("王'五"));
  EXPECT_EQ(Polygon(QStringLiteral("A"), QStringLiteral("座落")), QStringLiteral("红山镇一村三组"));
  EXPECT_DOUBLE_EQ(Polygon(QStringLiteral("A"), QStringLiteral("面积")).toDouble(), 2.5);
  EXPECT_EQ(InFile(f.Folder, QStringLiteral("林带"), QStringLiteral("L"), QStringLiteral("嘎查村")), QStringLiteral("一村"));
  for (const QString& id : {QStringLiteral("B"), QStringLiteral("X"), QString()}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(Polygon(id, QStringLiteral("嘎查村")), QStringLiteral("旧"));
  }
  EXPECT_EQ(w->ProgressBar1->Value(), w->ProgressBar1->Max());
  // Run again after a registry change: the same fields take the new values.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 单位或个人='赵六'")));
  ScriptedResponder r;
  r.Msg(vb::vbYes);
  r.Msg(vb::vbOK, QStringLiteral("设置完毕！"));
  w->Command2->click();
  EXPECT_EQ(Polygon(QStringLiteral("A"), QStringLiteral("单位或个人")), QStringLiteral("赵六"));
}

TEST_F(AttributeSync, APatchWithSeveralViewRowsTakesItsFirst) {
  // A held in common: a second household's link gives it a second row.
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H2"), kV, QStringLiteral("李四")));
  ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H2"), QStringLiteral("A"), 1));
  mFunction::GroupHouseholdCertificates(QStringLiteral("H2"));
  const QStringList names =
      ProjectFixture::Column(QStringLiteral("select 单位或个人 from 视图_林相图层 where 图斑编号='A'"));
  ASSERT_EQ(names.size(), 2);
  ASSERT_NE(names[0], names[1]);
  w = frmFieldTB::ShowWindow(nullptr, [this] { return &*f.Polygon; }, [this] { return &*f.Line; });
  ScriptedResponder r;
  r.Msg(vb::vbYes);
  r.Msg(vb::vbOK, QStringLiteral("设置完毕！"));
  w->Command2->click();
  EXPECT_EQ(Polygon(QStringLiteral("A"), QStringLiteral("单位或个人")), names[0]);
}

TEST_F(AttributeSync, ALineLayerThatCannotBeEditedStopsAfterThePolygonLayer) {
  w = frmFieldTB::ShowWindow(nullptr, [this] { return &*f.Polygon; }, [] { return nullptr; });
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes);
    r.Msg(vb::vbOK, QStringLiteral("林带图层无法编辑..."));
    w->Command2->click();
  }
  EXPECT_EQ(Polygon(QStringLiteral("A"), QStringLiteral("嘎查村")), QStringLiteral("一村"));
  EXPECT_EQ(InFile(f.Folder, QStringLiteral("林带"), QStringLiteral("L"), QStringLiteral("嘎查村")), QString());
}

TEST_F(AttributeSync, APolygonLayerThatCannotBeEditedWritesNothing) {
  w = frmFieldTB::ShowWindow(nullptr, [] { return nullptr; }, [this] { return &*f.Line; });
  ScriptedResponder r;
  r.Msg(vb::vbYes);
  r.Msg(vb::vbOK, QStringLiteral("林区图层无法编辑..."));
  w->Command2->click();
  EXPECT_EQ(InFile(f.Folder, QStringLiteral("林带"), QStringLiteral("L"), QStringLiteral("嘎查村")), QString());
}

}  // namespace
