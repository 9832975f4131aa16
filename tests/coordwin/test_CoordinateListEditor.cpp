// The coordinate-list editor of the precise editor and the overlap analysis:
// the list buttons on the rows, numbers and selection, in both numbering and
// selection styles, what it does without a selected row or an entered point,
// and the end of a typed entry.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QToolButton>

#include "coordwin/CoordinateListEditor.h"
#include "coordwin/SiteText.h"
#include "platform/ctl/ListView.h"
#include "tests/coordwin/CoordWinFixtures.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ScriptedResponder;

// Runs the list editor on a ListView and a SiteText that holds the point (7, 8), so a row the
// editor writes shows up as "7,8" among rows filled with equal pairs such as "2,2". Each test
// fills the list, calls the editor directly, through buttons or through the entry's EndEnter, then
// compares the rows as text. A spy on Changed counts the redraws asked for. The editor is a local
// of the test and so is gone before TearDown destroys the entry it works on.
class CoordinateListEditorTest : public coordwin_test::OwnProgramFolder {
 protected:
  void SetUp() override {
    OwnProgramFolder::SetUp();
    // Set before the SiteText is built, since a control that finds no input file takes this as its
    // input system. With the same system as output, (7, 8) comes back unchanged.
    mySysCoordinateSystem() = coordwin_test::System(coordwin_test::kBeijing1954Zone38);
    entry = std::make_unique<SiteText>();
    entry->SetOutProjCoordSysValue(mySysCoordinateSystem());
    entry->SetProjPoint(mo::Point(7, 8));
    for (const char* header : {"序号", "横坐标", "纵坐标"}) list.ColumnHeaders().Add(QString::fromUtf8(header), 1500);
    list.SetFullRowSelect(true);
  }
  void TearDown() override {
    entry.reset();
    OwnProgramFolder::TearDown();
  }

  // Rows given as (x, y) cells, numbered "n".
  void Fill(const std::vector<std::pair<const char*, const char*>>& cells) {
    list.ListItems().Clear();
    for (const auto& [x, y] : cells) {
      // The count is taken before the row is added, so the first row is numbered 1.
      const ctl::ListItem item = list.ListItems().Add(QString::number(list.ListItems().Count() + 1));
      item.SetSubItems(1, QString::fromUtf8(x));
      item.SetSubItems(2, QString::fromUtf8(y));
    }
  }
  // The rows as "number:x,y".
  QStringList Rows() const {
    QStringList rows;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
      rows << list.ListItems().Item(i).Text() + ":" + list.CellText(i, 1) + "," + list.CellText(i, 2);
    return rows;
  }
  // 0 stands for no selection, as rows count from 1.
  int Selected() const { return list.SelectedItem() ? list.SelectedItem().Index() : 0; }
  void Select(int row) { list.SetSelectedItem(list.ListItems().Item(row)); }

  ctl::ListView list;
  std::unique_ptr<SiteText> entry;
};

TEST_F(CoordinateListEditorTest, InsertingRenumbersInTheStylesFormAndAppendingNumbersBare) {
  const struct {
    const char* name;
    CoordinateListEditor::Style style;
    QStringList afterInsert;
    int selectedAfterInsert;
  } cases[] = {
      {"bare numbers, the new row selected", {}, {"1:1,1", "2:7,8", "3:2,2", "4:3,3"}, 2},
      {"blank numbers, the moved row selected",
       {.blankNumbers = true, .keepSelectedRow = true},
       {" 1:1,1", " 2:7,8", " 3:2,2", " 4:3,3"},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinateListEditor editor(list, *entry, c.style, nullptr);
    QSignalSpy changed(&editor, &CoordinateListEditor::Changed);
    Fill({{"1", "1"}, {"2", "2"}, {"3", "3"}});
    Select(2);
    editor.InsertAtSelected();
    // The new row takes place 2 and the old "2,2" becomes row 3. The first style then selects 2,
    // the second stays on the moved row at 3.
    EXPECT_EQ(Rows(), c.afterInsert);
    EXPECT_EQ(Selected(), c.selectedAfterInsert);
    editor.Append();
    // Without the leading blank in both styles, although the insert has just renumbered the other
    // rows with one.
    EXPECT_EQ(Rows().last(), QStringLiteral("5:7,8"));
    EXPECT_EQ(Selected(), 5);
    EXPECT_EQ(changed.count(), 2);
  }
}

TEST_F(CoordinateListEditorTest, TheButtonsEditDeleteMakePartsAndMoveOnlyTheCells) {
  CoordinateListEditor editor(list, *entry, {}, nullptr);
  QToolButton edit, remove, clear, part, down, up;
  editor.Connect({.edit = &edit, .remove = &remove, .clear = &clear, .part = &part, .down = &down, .up = &up});
  QSignalSpy changed(&editor, &CoordinateListEditor::Changed);
  Fill({{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}});

  Select(1);
  edit.click();
  EXPECT_EQ(Rows()[0], QStringLiteral("1:7,8"));
  Select(3);
  part.click();
  EXPECT_EQ(Rows()[2], QStringLiteral("3:Part,Part"));
  down.click();  // the cells move, the numbers stay, the selection follows
  EXPECT_EQ(Rows(), QStringList({"1:7,8", "2:2,2", "3:4,4", "4:Part,Part"}));
  EXPECT_EQ(Selected(), 4);
  // Later checks are relative to this count, so they do not depend on how many redraws the steps
  // above raised.
  const int before = changed.count();
  down.click();  // past the end
  EXPECT_EQ(changed.count(), before) << "no redraw at the end";
  Select(1);
  up.click();
  EXPECT_EQ(changed.count(), before);
  Select(2);
  remove.click();
  // Row 2 ("2,2") is gone and the rows below move up with new numbers.
  EXPECT_EQ(Rows(), QStringList({"1:7,8", "2:4,4", "3:Part,Part"}));
  clear.click();
  EXPECT_EQ(list.ListItems().Count(), 0);
  EXPECT_EQ(changed.count(), before + 2);
}

TEST_F(CoordinateListEditorTest, WithoutASelectedRowNothingHappensAndWithoutAnEnteredPointOnlyARedraw) {
  CoordinateListEditor editor(list, *entry, {}, nullptr);
  QSignalSpy changed(&editor, &CoordinateListEditor::Changed);
  ScriptedResponder responder;  // any message box fails
  Fill({{"1", "1"}, {"2", "2"}});
  const QStringList rows = Rows();

  list.SetSelectedItem(ctl::ListItem());
  editor.InsertAtSelected();
  editor.EditSelected();
  editor.DeleteSelected();
  editor.PartSelected();
  editor.MoveSelected(1);
  editor.MoveSelected(-1);
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(changed.count(), 0);

  // An entry control without an output system gives no point.
  entry->SetOutProjCoordSysValue(mo::CoordSys());
  ASSERT_FALSE(entry->GetProjPoint());
  Select(1);
  EXPECT_FALSE(editor.AppendEntered());
  editor.Append();
  editor.InsertAtSelected();
  editor.EditSelected();
  EXPECT_EQ(Rows(), rows);
  // Four calls give three signals: Changed is raised even though the rows stay equal, but not by
  // each call.
  EXPECT_EQ(changed.count(), 3);
  EXPECT_TRUE(responder.Prompts().empty());
}

TEST_F(CoordinateListEditorTest, AnEndedEntryIsAppendedOnlyOnYes) {
  CoordinateListEditor editor(list, *entry, {}, nullptr);
  Fill({{"1", "1"}});
  ScriptedResponder responder;
  // The answers are used in order, No for the first EndEnter and Yes for the second.
  responder.Msg(vb::vbNo, QStringLiteral("确定要追加到最后吗？"));
  responder.Msg(vb::vbYes, QStringLiteral("确定要追加到最后吗？"));
  // Connect is not called here, so the editor must listen to the entry from its construction on.
  Q_EMIT entry->EndEnter();
  EXPECT_EQ(Rows(), QStringList({"1:1,1"}));
  Q_EMIT entry->EndEnter();
  EXPECT_EQ(Rows(), QStringList({"1:1,1", "2:7,8"}));
}

}  // namespace
