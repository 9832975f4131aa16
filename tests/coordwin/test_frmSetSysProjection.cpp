// "系统坐标系统": a new system converts the four templates of Model (backups
// and converted sets under TEMP), writes SysProjection.prj and the shared
// state and puts the county layer back on the main map; a save that cannot
// be finished leaves templates and system as they were.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "coords/MoSiteFormat.h"
#include "coordwin/frmSetProjectProjection.h"
#include "coordwin/frmSetSysProjection.h"
#include "map/core/MoShapFile.h"
#include "tests/coordwin/CoordWinFixtures.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

using namespace coordwin_test;
using testing_support::ScriptedResponder;

namespace {

class SysProjection : public OwnProgramFolder {
 protected:
  void SetUp() override {
    OwnProgramFolder::SetUp();
    MakeTemplates();
  }

  // The templates and the system coordinate system in a Beijing 1954 zone.
  void MakeTemplates() {
    for (const QString& name : frmSetSysProjection::Templates())
      ASSERT_TRUE(MoShapFile().DeleteShap(Model() + "/" + name + ".shp"));
    const mo::CoordSys beijing = System(kBeijing1954Zone38);
    for (const QString& name : frmSetSysProjection::Templates()) {
      MakeLayer(Model(), name, name == "林带" ? mo::moShapeTypeLine : mo::moShapeTypePolygon,
                {{38450000.0, 4500000.0}});
      ASSERT_TRUE(mp.WriteCoordinateSystemFile(Model() + "/" + name + ".shp", beijing));
      MoOpenShp().GetRecordset(Model() + "/" + name + ".shp");  // writes its symbol file
    }
    ASSERT_TRUE(mp.WriteCoordinateSystemFile(Model() + "/SysProjection.prj", beijing));
    mySysCoordinateSystem() = beijing;
  }

  // The files of the templates and SysProjection.prj.
  QMap<QString, QByteArray> Templates() const {
    QMap<QString, QByteArray> files;
    const auto all = Snapshot(Model());
    for (auto it = all.begin(); it != all.end(); ++it)
      if (frmSetSysProjection::Templates().contains(QFileInfo(it.key()).completeBaseName()) ||
          it.key() == "SysProjection.prj")
        files.insert(it.key(), it.value());
    return files;
  }

  // The names of the main map's layers, top first.
  static QStringList LayerNames(mo::Map& map) {
    QStringList names;
    for (int i = 0; i < map.Layers().Count(); ++i) names << map.Layers().Item(i).Name();
    return names;
  }

  void PutOnMap(FakeMainWindow& main, const QString& shp) {
    ASSERT_TRUE(MoOpenShp().AddToMap2(*main.map, shp, false, true)) << shp.toStdString();
  }

  MoProjection mp;
};

TEST_F(SysProjection, NewSystemConvertsEveryTemplateAndBecomesTheSystemCoordinateSystem) {
  const QString model = Model();
  const QString temp = Home() + "/TEMP";
  Put(temp + "/TEMP.shp", "an older scratch file");
  const LayerContent before = ReadLayer(model + "/林区.shp");
  QFile::copy(model + "/林区.prj", Work() + "/旧.prj");
  QMap<QString, QByteArray> shpBefore;
  for (const QString& name : frmSetSysProjection::Templates())
    shpBefore[name] = Bytes(model + "/" + name + ".shp");
  // A project made before the change.
  const QString oldProject = MakeProject(Work() + "/旧工程", System(kBeijing1954Zone38));

  FakeMainWindow main;
  MainWindowLink::SetCurrent(&main);
  MakeLayer(Work(), "道路", mo::moShapeTypeLine, {{38440000.0, 4490000.0}});
  PutOnMap(main, Work() + "/道路.shp");
  PutOnMap(main, model + "/注册旗县.shp");
  PutOnMap(main, model + "/林区.shp");
  PutOnMap(main, model + "/注册旗县.shp");

  frmSetSysProjection w;
  w.show();
  EXPECT_EQ(w.Label1->text(), mp.CoordinateSystemName(System(kBeijing1954Zone38)));
  EXPECT_TRUE(w.GetCoordinateSystem.AsProjCoordSys().SameObject(
      mySysCoordinateSystem().AsProjCoordSys()));
  w.GetCoordinateSystem = System(kCgcs2000Zone38);  // as the picker sets it
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, "保存成功");
    w.Command3->click();
    EXPECT_EQ(answers.Prompts().at(0).title, "提示");
  }

  const mo::CoordSys cgcs = System(kCgcs2000Zone38);
  for (const QString& name : frmSetSysProjection::Templates())
    EXPECT_TRUE(mp.SameCoordinateSystem(mp.ReadCoordinateSystemFile(model + "/" + name + ".shp"),
                                        cgcs))
        << name.toStdString();
  EXPECT_TRUE(mp.SameCoordinateSystem(mp.ReadCoordinateSystemFile(model + "/SysProjection.prj"),
                                      cgcs));
  EXPECT_TRUE(mySysCoordinateSystem().IsProjected());
  EXPECT_TRUE(mp.SameCoordinateSystem(mySysCoordinateSystem(), cgcs));
  EXPECT_TRUE(mp.SameCoordinateSystem(myMoSiteFormat().ProjCoordSysValue, cgcs));

  // The shapes moved as cs2cs moves them; the attributes stayed.
  const LayerContent after = ReadLayer(model + "/林区.shp");
  EXPECT_EQ(after.ids, before.ids);
  const auto expected = Cs2cs(Work() + "/旧.prj", model + "/林区.prj", before.vertices);
  ASSERT_EQ(after.vertices.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(after.vertices[i].first, expected[i].first, 0.001);
    EXPECT_NEAR(after.vertices[i].second, expected[i].second, 0.001);
  }

  // Backups take the free scratch names after TEMP.shp, the converted sets
  // the names after them.
  EXPECT_EQ(Bytes(temp + "/TEMP.shp"), "an older scratch file");
  for (int i = 0; i < 4; ++i) {
    const QString name = frmSetSysProjection::Templates()[i];
    EXPECT_EQ(Bytes(temp + QString("/TEMP(%1).shp").arg(i + 1)), shpBefore[name]);
    EXPECT_EQ(Bytes(temp + QString("/TEMP(%1).shp").arg(i + 5)), Bytes(model + "/" + name + ".shp"));
    EXPECT_EQ(Bytes(temp + QString("/TEMP(%1).xml").arg(i + 5)), Bytes(model + "/" + name + ".xml"));
  }

  // Every copy of a template left the map; only the county layer came back.
  EXPECT_EQ(LayerNames(*main.map), QStringList({"注册旗县", "道路"}));
  EXPECT_TRUE(mp.SameCoordinateSystem(main.map->CoordinateSystem(), cgcs));

  // A project made from the new templates opens without the question; one
  // made before is offered the conversion.
  const QString fresh = Work() + "/新工程";
  QDir().mkpath(fresh);
  for (const char* layer : {"林区", "林带"})
    ASSERT_TRUE(MoShapFile().CopyShap(model + "/" + layer + ".shp", fresh + "/" + layer + ".shp"));
  EXPECT_FALSE(frmSetProjectProjection::ProjectNeedsConversion(fresh + "/林权.fpd"));
  EXPECT_TRUE(frmSetProjectProjection::ProjectNeedsConversion(oldProject));
}

// A geographic choice is wrapped as the start-up load wraps one: templates,
// SysProjection.prj and the shared system all describe that system.
TEST_F(SysProjection, GeographicChoiceIsWrappedAsAProjectedObject) {
  frmSetSysProjection w;
  w.show();
  const mo::CoordSys cgcsGeographic = System(4490);
  w.GetCoordinateSystem = cgcsGeographic;
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, "保存成功");
  w.Command3->click();
  EXPECT_TRUE(mySysCoordinateSystem().IsProjected());
  EXPECT_TRUE(mp.SameCoordinateSystem(mySysCoordinateSystem(), cgcsGeographic));
  EXPECT_TRUE(mp.SameCoordinateSystem(mp.ReadCoordinateSystemFile(Model() + "/SysProjection.prj"),
                                      cgcsGeographic));
  EXPECT_TRUE(mp.SameCoordinateSystem(mp.ReadCoordinateSystemFile(Model() + "/林区.prj"),
                                      cgcsGeographic));
  const LayerContent after = ReadLayer(Model() + "/林区.shp");
  ASSERT_FALSE(after.vertices.empty());
  EXPECT_NEAR(after.vertices[0].first, 113.4, 0.1);  // longitude now
}

TEST_F(SysProjection, CancelledPickerLeavesNothingToSave) {
  const auto before = Templates();
  frmSetSysProjection w;
  w.show();
  CancelPickerWhenShown();
  w.Command2->click();
  EXPECT_EQ(w.Label1->text(), "未知坐标系统");
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, "请正确设置系统坐标系！");
  w.Command3->click();
  EXPECT_EQ(Templates(), before);
}

// A template that cannot be opened stops the save before anything changes;
// one that cannot be deleted brings every template back from its backup.
// Either way the former system stays and the county layer is back on the map.
TEST_F(SysProjection, FailedSaveKeepsTemplatesAndSystem) {
  struct Row {
    const char* what;
    const char* missing;  // template whose files are removed first
    const char* locked;   // file that cannot be deleted
    const char* message;
  };
  const Row rows[] = {
      {"the first template is missing", "旗县界线", nullptr, "[旗县界线]图层无法编辑！"},
      {"the third template cannot be deleted", nullptr, "林区.shp", "[林区]图层无法编辑！"},
  };
  for (const Row& r : rows) {
    MakeTemplates();  // fresh templates for each row
    if (r.missing) {
      ASSERT_TRUE(MoShapFile().DeleteShap(Model() + "/" + r.missing + ".shp"));
    }
    const auto before = Templates();
    const mo::CoordSys former = mySysCoordinateSystem();
    FakeMainWindow main;
    MainWindowLink::SetCurrent(&main);
    PutOnMap(main, Model() + "/注册旗县.shp");

    std::unique_ptr<ReadOnlyPath> locked;
    if (r.locked) {
      locked = std::make_unique<ReadOnlyPath>(Model() + "/" + r.locked);
      ASSERT_TRUE(locked->Made());
    }
    frmSetSysProjection w;
    w.show();
    w.GetCoordinateSystem = System(kCgcs2000Zone38);
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, r.message);
    w.Command3->click();
    EXPECT_EQ(answers.Pending(), 0u) << r.what;
    locked.reset();

    EXPECT_EQ(Templates(), before) << r.what;
    EXPECT_TRUE(mySysCoordinateSystem().AsProjCoordSys().SameObject(former.AsProjCoordSys()))
        << r.what;
    EXPECT_EQ(LayerNames(*main.map), QStringList({"注册旗县"})) << r.what;
    MainWindowLink::SetCurrent(nullptr);
  }
}

}  // namespace
