// The precise editor's KML point panel: opened and closed by the editor's
// KML button, docked at its right edge, fed from a KML that GDAL wrote from
// GeoJSON, and its ticked points handed to the editor's coordinate list.
#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "editing/MoEdit.h"
#include "editing/frmExactEdit.h"
#include "foundation/UnsavedEdits.h"
#include "kml/frmKMLSelect.h"
#include "platform/mo/Map.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

class KmlPointPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // A geographic system: the points come back in degrees.
    saved = mySysCoordinateSystem();
    mySysCoordinateSystem() = mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84());
    opener_test::MakeShapefile(dir.path() + "/", "面", mo::moShapeTypePolygon, 114, 30);
    map = opener_test::ShownMap();
    ASSERT_TRUE(map->Layers().Add(opener_test::LayerOf(dir.path() + "/", "面")));
    map->SetExtent(mo::Rectangle(100, 40, 120, 20));
    owner.resize(200, 100);
    frmExactEdit::KmlImport().open = [](frmExactEdit& e) { frmKMLSelect::Toggle(e); };
    frmExactEdit::KmlImport().close = [] { frmKMLSelect::Unload(); };
    ASSERT_TRUE(engine.IniClass(map.get(), 0, &owner));
    ASSERT_TRUE(engine.SetUserAction(10));  // a new feature: the editor is shown and active
    editor = &frmExactEdit::Instance();
    ASSERT_TRUE(editor->isVisible());
  }
  void TearDown() override {
    frmKMLSelect::Unload();
    frmExactEdit::KmlImport() = {};
    mySysCoordinateSystem() = saved;
  }
  // A line of three points written by ogr2ogr (LIBKML) from GeoJSON.
  QString KmlFromGeoJson() {
    const QString json = dir.filePath("line.geojson"), kml = dir.filePath("line.kml");
    opener_test::WriteBytes(json, R"({"type":"FeatureCollection","features":[{"type":"Feature",
      "properties":{"name":"a"},"geometry":{"type":"LineString",
      "coordinates":[[114.1,30.1],[114.2,30.25],[114.4,30.3]]}}]})");
    QProcess p;
    p.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("LIBKML"), kml, json});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return kml;
  }

  QTemporaryDir dir;
  mo::CoordSys saved;
  std::unique_ptr<mo::Map> map;
  QWidget owner;
  MoEdit engine;
  frmExactEdit* editor = nullptr;
  // The open dialog's folder is not remembered for later tests.
  testing_support::NoLastFolder noLastFolder;
};

}  // namespace

TEST_F(KmlPointPanel, ListsTheFilesPointsAndHandsTheTickedOnesToTheEditor) {
  editor->Command2->click();
  frmKMLSelect* panel = frmKMLSelect::Existing();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->pos(), QPoint(editor->x() + editor->frameGeometry().width(), editor->y()));

  testing_support::ScriptedDialogs dialogs;
  const QString kml = KmlFromGeoJson();
  dialogs.Open(kml).Open(kml);
  panel->Command1->click();
  ASSERT_EQ(panel->ListView1->ListItems().Count(), 3);
  EXPECT_NEAR(panel->ListView1->CellText(2, 1).toDouble(), 114.2, 1e-9);
  EXPECT_NEAR(panel->ListView1->CellText(2, 2).toDouble(), 30.25, 1e-9);
  // Centred on the points, the line's extent enlarged.
  EXPECT_NEAR(map->Extent().Center().X(), 114.25, 0.01);
  // A second file goes after the first, all numbered from 1.
  panel->Command1->click();
  ASSERT_EQ(panel->ListView1->ListItems().Count(), 6);
  EXPECT_EQ(panel->ListView1->CellText(6, 0), QStringLiteral("6"));

  // 传输 hands over the ticked rows only, and twice appends twice.
  const int before = editor->ListView1->ListItems().Count();
  panel->Command18->click();
  EXPECT_EQ(editor->ListView1->ListItems().Count(), before);
  panel->ListView1->ListItems().Item(1).SetChecked(true);
  panel->ListView1->ListItems().Item(3).SetChecked(true);
  panel->Command6->click();
  panel->Command6->click();  // 反选 twice restores
  panel->Command18->click();
  panel->Command18->click();
  ASSERT_EQ(editor->ListView1->ListItems().Count(), before + 4);
  EXPECT_EQ(editor->ListView1->CellText(before + 2, 1), panel->ListView1->CellText(3, 1));
  EXPECT_EQ(editor->ListView1->CellText(before + 4, 0), QString::number(before + 4));
  panel->Command7->click();
  panel->Command5->click();
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(panel->ListView1->ListItems().Item(i).Checked());

  // The button closes it again, and so does the end of editing.
  editor->Command2->click();
  EXPECT_EQ(frmKMLSelect::Existing(), nullptr);
  editor->Command2->click();
  ASSERT_TRUE(frmKMLSelect::Existing());
  {
    // 返回: the points handed over are not saved, so it asks; 是 ends editing.
    testing_support::ScriptedResponder yes;
    yes.Msg(vb::vbYes, UnsavedEdits::Question());
    editor->Command21->click();
  }
  EXPECT_EQ(frmKMLSelect::Existing(), nullptr);
}

TEST_F(KmlPointPanel, FollowsTheEditorWhenItMoves) {
  editor->Command2->click();
  frmKMLSelect* panel = frmKMLSelect::Existing();
  ASSERT_TRUE(panel);
  editor->move(editor->pos() + QPoint(40, 30));
  panel->move(0, 0);
  QTest::qWait(700);
  EXPECT_EQ(panel->pos(), QPoint(editor->x() + editor->frameGeometry().width(), editor->y()));
}
