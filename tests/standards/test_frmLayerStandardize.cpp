// The window 标准化图层, driven offscreen: the standards list and presets,
// the field mapping (automatic and by the cell editor), the copy into a new
// standard layer and its messages.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "coords/MoProjection.h"
#include "foundation/ROButton.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/ctl/ProgressBar.h"
#include "standards/frmLayerStandardize.h"
#include "tests/support/MoTables.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/standards/StandardFixtures.h"

using standards_test::LinkedTest;
using standards_test::MakeShapefile;
using standards_test::ModelDir;
using standards_test::Values;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

// Fixture for the standardizing window: each test gets its own form, a source shapefile on disk
// and a target path where nothing exists yet. Tests set the form's presets or drive its controls,
// run Form_Load, start the copy through ROButton1, and then judge the result from the grid, the
// scripted messages or the written file. The form and the helpers share the standards link of
// myMoLayerStandard(), which LinkedTest::SetUp prepares and which therefore has to run first.
class LayerStandardize : public LinkedTest {
 protected:
  void SetUp() override {
    LinkedTest::SetUp();
    // The form only holds the address of the link; the object behind myMoLayerStandard() owns it.
    // It is set here so that it is in place before a test's first Form_Load.
    form.ADO1 = &myMoLayerStandard().Link();
    // An outside polygon layer: two fields of the import standard (图斑编号
    // and 面积), one foreign field, and a record without shape.
    MakeShapefile(folder, QStringLiteral("外来"), mo::moShapeTypePolygon,
                  TableOf({{"图斑编号", mo::moString, 30}, {"面积", mo::moDouble, 16, 4},
                           {"村名", mo::moString, 20}}),
                  {{true, Values{{"图斑编号", "1501020001"}, {"面积", 3.5}, {"村名", "甲村"}}},
                   {false, Values{{"图斑编号", "1501020002"}, {"面积", 1.0}}},
                   {true, Values{{"图斑编号", "1501020003"}, {"面积", 7.25}, {"村名", "乙村"}}}});
    source = folder + QStringLiteral("外来.shp");
    // Only the path is built. The file must stay absent, because a target that exists is refused
    // and some tests prove a refusal by its absence.
    target = folder + QStringLiteral("外来_标准化.shp");
  }

  // The grid's rows as "standard field=mapped field".
  QStringList Mapping() const {
    QStringList out;
    // Row 0 is the heading, so the rows start at 1 and a grid without a standard gives an empty
    // list.
    for (int i = 1; i < form.MSHFlexGrid1->Rows(); ++i)
      out << form.MSHFlexGrid1->TextMatrix(i, 0) + "=" + form.MSHFlexGrid1->TextMatrix(i, 1);
    return out;
  }
  // Returns "(none)" when the standard has no such row. That differs from 未设定, which means that
  // the row is there but nothing is mapped to it.
  QString MappedTo(const QString& field) const {
    for (int i = 1; i < form.MSHFlexGrid1->Rows(); ++i)
      if (form.MSHFlexGrid1->TextMatrix(i, 0) == field) return form.MSHFlexGrid1->TextMatrix(i, 1);
    return QStringLiteral("(none)");
  }
  // The wizard's preset: 导入图层 of the source's geometry, both paths.
  void PresetAsTheImportWizard() {
    // The four presets must be set before Form_Load, which joins name and type to the list entry
    // 导入图层-面, selects it and locks the inputs.
    form.LayerName = QStringLiteral("导入图层");
    form.LayerType = QStringLiteral("面");
    form.Path1 = source;
    form.Path2 = target;
    form.Form_Load();
  }

  frmLayerStandardize form;
  QString source, target;
};

TEST_F(LayerStandardize, OpenedByTheImportWizardTheStandardIsLockedAndMappedByName) {
  PresetAsTheImportWizard();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("标准化图层"));
  EXPECT_EQ(form.Combo2->currentText(), QStringLiteral("导入图层-面"));
  EXPECT_FALSE(form.Combo2->isEnabled());
  EXPECT_FALSE(form.Text1->isEnabled());
  EXPECT_FALSE(form.Text2->isEnabled());
  EXPECT_TRUE(form.ROButton3->isEnabled()) << "the browse buttons stay usable";
  // The preset locks the choice but does not shorten the list: entries of other standards and
  // geometries are still in it.
  EXPECT_EQ(form.Combo2->findText(QStringLiteral("林相图层-线")) >= 0, true);
  // One row per field of the standard, the equal names mapped.
  const QStringList fields = myMoLayerStandard().GetIndeedFields("导入图层", "面");
  // One row more than the fields, for the heading.
  ASSERT_EQ(form.MSHFlexGrid1->Rows(), fields.size() + 1);
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(1, 0), fields.first());
  EXPECT_EQ(MappedTo("图斑编号"), QStringLiteral("图斑编号"));
  EXPECT_EQ(MappedTo("面积"), QStringLiteral("面积"));
  EXPECT_EQ(MappedTo("苏木镇"), QStringLiteral("未设定"));
  // Two of the source's three fields have a namesake in the standard; 村名 has none, so all rows but
  // two stay unset.
  EXPECT_EQ(Mapping().filter("=未设定").size(), fields.size() - 2);
  // The cell editor lists "未设定" and the source's fields.
  QStringList items;
  for (int i = 0; i < form.Combo1->count(); ++i) items << form.Combo1->itemText(i);
  EXPECT_EQ(items, (QStringList{"未设定", "图斑编号", "面积", "村名"}));
  EXPECT_FALSE(form.Combo1->isVisible());
}

TEST_F(LayerStandardize, StandardizingCopiesShapesAndMappedFieldsIntoANewStandardLayer) {
  PresetAsTheImportWizard();
  // 村名 goes into 嘎查村 by hand, through the cell editor.
  form.show();
  // Row 0 is the heading, so 0 can also stand for "not found" and the assertion below stops the
  // test before the wrong cell is edited.
  int row = 0;
  for (int i = 1; i < form.MSHFlexGrid1->Rows(); ++i)
    if (form.MSHFlexGrid1->TextMatrix(i, 0) == "嘎查村") row = i;
  ASSERT_GT(row, 0);
  // The click handler works on the grid's current cell, so row and column are set before it is
  // called. Column 1 holds the mapped field.
  form.MSHFlexGrid1->SetRow(row);
  form.MSHFlexGrid1->SetCol(1);
  form.MSHFlexGrid1_Click();
  // A child widget counts as visible only when its window is shown, which is why this test shows
  // the form first.
  EXPECT_TRUE(form.Combo1->isVisible());
  EXPECT_EQ(form.Combo1->currentText(), QStringLiteral("未设定"));
  // The editor's events are played by hand in their natural order: choose, click, lose the focus.
  // The grid is read only after the last one.
  form.Combo1->setCurrentIndex(form.Combo1->findText("村名"));
  form.Combo1_Click();
  form.Combo1_LostFocus();
  EXPECT_FALSE(form.Combo1->isVisible());
  EXPECT_EQ(MappedTo("嘎查村"), QStringLiteral("村名"));

  {
    ScriptedResponder quiet;  // success shows no message
    form.ROButton1->click();
  }
  EXPECT_TRUE(form.isVisible()) << "the window stays open";
  EXPECT_FALSE(form.ProgressBar1->isVisible());
  RecordsetPtr rs;
  // Besides confirming that the new file matches the standard, this call fills rs, from which the
  // records are read below.
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer("导入图层", "面", rs, target));
  ASSERT_NE(rs, nullptr);
  QStringList copied;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
    copied << rs->Fields("图斑编号").Value().toString() + "|" +
                  rs->Fields("面积").Value().toString() + "|" +
                  rs->Fields("嘎查村").Value().toString() + "|" +
                  rs->Fields("苏木镇").Value().toString();
  // The record without shape is left out; unmapped fields stay empty.
  EXPECT_EQ(copied, (QStringList{"1501020001|3.5|甲村|", "1501020003|7.25|乙村|"}));
  // The source has no .prj: the target carries the system coordinate system.
  EXPECT_TRUE(mo::CompareCoordSys(MoProjection().ReadCoordinateSystemFile(target),
                                  mySysCoordinateSystem()));
  EXPECT_EQ(form.LayerType, QStringLiteral("面"));
  form.close();
}

TEST_F(LayerStandardize, TheTargetTakesTheSourcesCoordinateSystem) {
  mo::GeoCoordSys wgs;
  ASSERT_TRUE(wgs.SetType(4326));
  // The .prj has the base name of the source, 外来, and must be there before the copy runs. With it
  // the target follows the source instead of the system coordinate system.
  ASSERT_TRUE(wgs.Export(folder + "外来.prj"));
  PresetAsTheImportWizard();
  form.ROButton1_Click();
  EXPECT_TRUE(mo::CompareCoordSys(MoProjection().ReadCoordinateSystemFile(target), wgs));
}

TEST_F(LayerStandardize, StandardizingSaysWhyItCannot) {
  MakeShapefile(folder, "线层", mo::moShapeTypeLine, TableOf({{"图斑编号", mo::moString, 30}}));
  MakeShapefile(folder, "已有", mo::moShapeTypePolygon, TableOf({{"图斑编号", mo::moString, 30}}));
  struct Case {
    const char* what;
    QString source, target, message;
  };
  // Each case breaks one condition and leaves the others valid, so the message can be traced to
  // that condition alone.
  const Case cases[] = {
      {"a source that is not there", folder + "没有.shp", target, "源文件损坏,无法标准化！"},
      {"a line source for a polygon standard", folder + "线层.shp", target,
       "标准图层和源文件的图层类型不同,无法标准化！"},
      {"a target that exists", source, folder + "已有.shp", "保存路径上无法创建新文件,标准化失败！"},
  };
  // One form serves all cases; setting the presets and running Form_Load again replaces what the
  // case before left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.LayerName = "导入图层";
    form.LayerType = "面";
    form.Path1 = c.source;
    form.Path2 = c.target;
    form.Form_Load();
    // A new responder for each round, so the prompt count starts at zero and exactly one message
    // is expected per case.
    ScriptedResponder r;
    r.Msg(vb::vbOK, c.message);
    form.ROButton1_Click();
    ASSERT_EQ(r.Prompts().size(), 1u);
    EXPECT_EQ(r.Prompts()[0].title, QStringLiteral("提示"));
  }
  // This covers the first two cases; the third aims at 已有.shp, which was made beforehand.
  EXPECT_FALSE(QFileInfo::exists(target)) << "nothing was created";
}

// The copy goes record by record: "2.5" becomes the number 2.5 and is written, "abc" fails and
// ends the run, and the third record is never reached. The target is kept with one record.
TEST_F(LayerStandardize, AValueTheTargetCannotTakeStopsTheCopyAndKeepsWhatWasWritten) {
  // 面积 of the import standard is a number; a text that is none fails.
  MakeShapefile(folder, "坏值", mo::moShapeTypePolygon,
                TableOf({{"图斑编号", mo::moString, 30}, {"文字", mo::moString, 10}}),
                {{true, Values{{"图斑编号", "1"}, {"文字", "2.5"}}},
                 {true, Values{{"图斑编号", "2"}, {"文字", "abc"}}},
                 {true, Values{{"图斑编号", "3"}, {"文字", "4"}}}});
  form.LayerName = "导入图层";
  form.LayerType = "面";
  form.Path1 = folder + "坏值.shp";
  form.Path2 = target;
  form.Form_Load();
  // 文字 and 面积 have different names, so Form_Load does not pair them. Writing the grid cell is
  // enough, since the copy takes its mapping from the grid's text.
  for (int i = 1; i < form.MSHFlexGrid1->Rows(); ++i)
    if (form.MSHFlexGrid1->TextMatrix(i, 0) == "面积") form.MSHFlexGrid1->SetTextMatrix(i, 1, "文字");
  ScriptedResponder r;
  r.Msg(vb::vbOK, QStringLiteral("标准化失败！"));
  form.ROButton1_Click();
  EXPECT_FALSE(form.ProgressBar1->isVisible());
  const RecordsetPtr rs = myMoNormal().PathToRecordset(target);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(myMoNormal().MoRecordCount(rs), 1);
  EXPECT_DOUBLE_EQ(rs->Fields("面积").Value().toDouble(), 2.5);
}

// The list has no entry 导入图层-点, so the index is -1. The list is locked all the same, and starting
// the copy ends without a message or a file.
TEST_F(LayerStandardize, APresetStandardTheListLacksSelectsNothingAndStandardizeDoesNothing) {
  form.LayerName = "导入图层";
  form.LayerType = "点";
  form.Path1 = source;
  form.Path2 = target;
  form.Form_Load();
  EXPECT_EQ(form.Combo2->currentIndex(), -1);
  EXPECT_FALSE(form.Combo2->isEnabled());
  form.ROButton1_Click();  // no message scripted: none may come
  EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(LayerStandardize, ChoosingAnotherStandardOrSourceResetsTheMapping) {
  form.Form_Load();
  EXPECT_EQ(form.Combo2->currentIndex(), -1);
  EXPECT_TRUE(form.Combo2->isEnabled());
  EXPECT_EQ(form.MSHFlexGrid1->Rows(), 1) << "no standard chosen: no rows";
  ScriptedDialogs d;
  // The answer is queued before the click, because the dialog is asked for while the click is
  // handled.
  d.Open(source);
  form.ROButton3->click();
  EXPECT_EQ(form.Text1->text(), source);
  EXPECT_EQ(d.Requests().at(0).title, QStringLiteral("请选择打开文件的位置"));
  // Choosing a standard by hand fills the rows but maps nothing, even for equal names. Command1
  // does the matching, which Form_Load did by itself for the wizard's preset.
  form.Combo2->setCurrentIndex(form.Combo2->findText("导入图层-面"));
  EXPECT_EQ(MappedTo("图斑编号"), QStringLiteral("未设定"));
  form.Command1->click();
  EXPECT_EQ(MappedTo("图斑编号"), QStringLiteral("图斑编号"));
  // Another standard: every mapping is 未设定 again, as is another source.
  form.Combo2->setCurrentIndex(form.Combo2->findText("林相图层-面"));
  EXPECT_EQ(Mapping().filter("=未设定").size(), form.MSHFlexGrid1->Rows() - 1);
  form.Command1->click();
  EXPECT_EQ(MappedTo("面积"), QStringLiteral("面积"));
  MakeShapefile(folder, "另一个", mo::moShapeTypePolygon, TableOf({{"备注", mo::moString, 30}}));
  d.Open(folder + "另一个.shp");
  form.ROButton3->click();
  EXPECT_EQ(Mapping().filter("=未设定").size(), form.MSHFlexGrid1->Rows() - 1);
  // 未设定 and the new source's only field, 备注; the fields of the former source are gone.
  EXPECT_EQ(form.Combo1->count(), 2);
  // A cancelled dialog changes nothing; the save dialog sets the target.
  d.Cancel(ctl::DialogKind::Open);
  form.ROButton3->click();
  EXPECT_EQ(form.Text1->text(), folder + "另一个.shp");
  d.Save(target);
  form.ROButton4->click();
  EXPECT_EQ(form.Text2->text(), target);
}

TEST_F(LayerStandardize, TheLinkOpensTheWindowOnlyWhileOpen) {
  QWidget owner;
  // With the link broken the call must leave the window hidden; after linking again the same call
  // shows it.
  myMoLayerStandard().BreakDataBaseLink();
  myMoLayerStandard().ShowLayerStandardize(&owner);
  frmLayerStandardize& shown = frmLayerStandardize::Instance();
  EXPECT_FALSE(shown.isVisible());
  ASSERT_TRUE(myMoLayerStandard().DataBaseLink(myDbSystem().myConnectionString, false));
  // Instance() hands out a shared window, so presets left in it would carry over into this
  // opening.
  shown.LayerName.clear();
  shown.Path1.clear();
  shown.Path2.clear();
  myMoLayerStandard().ShowLayerStandardize(&owner);
  EXPECT_TRUE(shown.isVisible());
  EXPECT_FALSE(shown.isModal());
  // Compares addresses: the window must use the very link object that was reopened above.
  EXPECT_EQ(shown.ADO1, &myMoLayerStandard().Link());
  EXPECT_GT(shown.Combo2->count(), 0);
  shown.ROButton2->click();
  EXPECT_FALSE(shown.isVisible());
}

}  // namespace
