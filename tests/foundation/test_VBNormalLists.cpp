/*
 * Checks the helpers that work on controls: check marks spreading through a tree, list cells found
 * by header text, lists sorted by value, and combo boxes set and filled. The tree tests share a
 * fixture; a simulated click sets the mark of a node and then calls SelectedNode, which carries it
 * down to the descendants and works out the ancestors again. The list tests fill a ListView of
 * their own and compare whole columns or single cells. Where a helper reads data, the rows come
 * from a recordset built in memory.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"

using ctl::ListItem;
using ctl::Node;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList Items(const QComboBox& c) {
  QStringList out;
  for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
  return out;
}

// Rows count from 1, but columns from 0: column 0 is the item's own text and column n its subitem
// n.
QStringList Column(ctl::ListView& lv, int column) {
  QStringList out;
  for (int i = 1; i <= lv.ListItems().Count(); ++i) out << lv.CellText(i, column);
  return out;
}

// County → 2 townships → 2 villages each → 2 households each, with check boxes.
class CheckTree : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object, so no marks carry over. It builds 1 + 2 + 4 + 8
  // = 15 nodes. Keys are chained, as in XZ1, XZ1GC2 and XZ1GC2LHID1, so a key names the whole path
  // below the county.
  void SetUp() override {
    tree.SetCheckboxes(true);
    ctl::Nodes& nodes = tree.Nodes();
    nodes.Add(QString(), ctl::tvwLast, QStringLiteral("QX"), S("县"));
    for (int t = 1; t <= 2; ++t) {
      const QString tk = QStringLiteral("XZ%1").arg(t);
      // A child names its parent by key, so the parent must already be in the tree.
      nodes.Add(QStringLiteral("QX"), ctl::tvwChild, tk, tk);
      for (int v = 1; v <= 2; ++v) {
        const QString vk = tk + QStringLiteral("GC%1").arg(v);
        nodes.Add(tk, ctl::tvwChild, vk, vk);
        for (int h = 1; h <= 2; ++h)
          nodes.Add(vk, ctl::tvwChild, vk + QStringLiteral("LHID%1").arg(h), QString());
      }
    }
  }
  // The user's click on a check box, as the NodeCheck handler sees it.
  void UserChecks(const QString& key, bool on) {
    // The mark is set before the call because SelectedNode takes the new state from the node. The
    // node is a handle: changing it through this const copy changes the tree.
    const Node n = tree.Nodes().Item(key);
    n.SetChecked(on);
    myVBNormal().SelectedNode(n);
  }
  Qt::CheckState State(const char* key) { return tree.Nodes().Item(QString::fromUtf8(key)).CheckState(); }
  // Keys come in index order, which here is the order SetUp added the nodes, so expected lists
  // must follow it. A partly checked node does not count as Checked() and is left out.
  QStringList CheckedKeys() {
    QStringList out;
    for (int i = 1; i <= tree.Nodes().Count(); ++i)
      if (tree.Nodes().Item(i).Checked()) out << tree.Nodes().Item(i).Key();
    return out;
  }
  ctl::TreeView tree;
};

// A recordset in memory with the given text fields and rows.
ado::Recordset Rows(const QStringList& fields, const QList<QVariantList>& rows) {
  // Cells fill the fields from the left, so a row may be shorter than the field list but not
  // longer.
  ado::Recordset rs = ado::Recordset::New();
  for (const QString& f : fields) rs.AppendField(f, ado::adVariant);
  rs.Open();
  for (const QVariantList& r : rows) {
    rs.AddNew();
    for (int i = 0; i < r.size(); ++i) rs.Fields(i).SetValue(r[i]);
    rs.Update();
  }
  // The row added last is current after the loop; without this step a reader would start there and
  // miss the earlier rows.
  rs.MoveFirst();
  return rs;
}

}  // namespace

// Each click starts from the state the one before it left, so the steps cannot be reordered or
// removed singly.
TEST_F(CheckTree, CheckingATownshipChecksEverythingBelowAndShowsItsCountyPartly) {
  UserChecks(QStringLiteral("XZ1"), true);
  EXPECT_EQ(CheckedKeys(), (QStringList{QStringLiteral("XZ1"), QStringLiteral("XZ1GC1"),
                                        QStringLiteral("XZ1GC1LHID1"), QStringLiteral("XZ1GC1LHID2"),
                                        QStringLiteral("XZ1GC2"), QStringLiteral("XZ1GC2LHID1"),
                                        QStringLiteral("XZ1GC2LHID2")}));
  EXPECT_EQ(State("QX"), Qt::PartiallyChecked);
  // SelectedNode also makes the clicked node the selected one.
  EXPECT_EQ(tree.SelectedItem().Key(), QStringLiteral("XZ1"));

  // Unchecking a household shows its village and township partly checked.
  UserChecks(QStringLiteral("XZ1GC2LHID1"), false);
  EXPECT_EQ(State("XZ1GC2"), Qt::PartiallyChecked);
  EXPECT_EQ(State("XZ1"), Qt::PartiallyChecked);
  // Only the ancestors of the clicked household are worked out again; the neighbouring village
  // stays full.
  EXPECT_EQ(State("XZ1GC1"), Qt::Checked);
  EXPECT_EQ(State("QX"), Qt::PartiallyChecked);
  EXPECT_EQ(tree.SelectedItem().Key(), QStringLiteral("XZ1GC2LHID1"));

  // One household of the other township: nothing above it is fully ticked.
  UserChecks(QStringLiteral("XZ2GC1LHID2"), true);
  EXPECT_EQ(State("XZ2GC1"), Qt::PartiallyChecked);
  EXPECT_EQ(State("XZ2"), Qt::PartiallyChecked);
  EXPECT_FALSE(tree.Nodes().Item(QStringLiteral("XZ2GC1LHID1")).Checked());
  EXPECT_EQ(State("XZ2GC2"), Qt::Unchecked);
  // Its sibling too: the village is full, its township still partly.
  UserChecks(QStringLiteral("XZ2GC1LHID1"), true);
  EXPECT_EQ(State("XZ2GC1"), Qt::Checked);
  EXPECT_EQ(State("XZ2"), Qt::PartiallyChecked);

  // Every household ticked one by one ticks the county in the end.
  for (const char* h : {"XZ1GC2LHID1", "XZ2GC2LHID1", "XZ2GC2LHID2"}) UserChecks(QString::fromUtf8(h), true);
  // Before the loop just these three households were off. The last click fills the village XZ2GC2,
  // which fills the township XZ2, which in turn fills the county.
  EXPECT_EQ(State("QX"), Qt::Checked);
  EXPECT_EQ(CheckedKeys().size(), tree.Nodes().Count());

  // A click on the label of a partly checked node keeps its subtree.
  UserChecks(QStringLiteral("XZ2GC2LHID2"), false);
  const QStringList before = CheckedKeys();
  // No mark is changed before this call, so XZ2 is still partly checked. Taking that state for
  // unchecked would clear the ticked households below it.
  myVBNormal().SelectedNode(tree.Nodes().Item(QStringLiteral("XZ2")));
  EXPECT_EQ(CheckedKeys(), before);
  EXPECT_EQ(State("XZ2"), Qt::PartiallyChecked);

  // Unchecking the county unchecks the whole tree.
  UserChecks(QStringLiteral("QX"), false);
  EXPECT_TRUE(CheckedKeys().isEmpty());
  EXPECT_EQ(State("XZ2"), Qt::Unchecked);
}

TEST_F(CheckTree, ChildRuleReachesTheFollowingSiblingsOnly) {
  // The mark is set without SelectedNode, so the villages and households are still off when the
  // rule below runs.
  tree.Nodes().Item(QStringLiteral("XZ1")).SetChecked(true);
  // From the second village: it and its households follow the township; the
  // first village, an earlier sibling, does not.
  myVBNormal().SelectedChildNode(tree.Nodes().Item(QStringLiteral("XZ1GC2")));
  EXPECT_EQ(CheckedKeys(), (QStringList{QStringLiteral("XZ1"), QStringLiteral("XZ1GC2"),
                                        QStringLiteral("XZ1GC2LHID1"), QStringLiteral("XZ1GC2LHID2")}));
  myVBNormal().SelectedChildNode(Node());  // Nothing: no effect
}

TEST(ListViewCells, AreAddressedByHeaderText) {
  ctl::ListView lv;
  lv.ColumnHeaders().Add(S("图斑号"));
  lv.ColumnHeaders().Add(S("面积"));
  lv.ColumnHeaders().Add(S("备注"));
  lv.ColumnHeaders().Add(S("面积"));  // a second column with the same header
  const ListItem item = lv.ListItems().Add(QStringLiteral("1-1"));
  VBNormal& n = myVBNormal();
  EXPECT_EQ(n.GetListViewValue(lv, item, S("图斑号")), QStringLiteral("1-1"));
  // Writing reaches every column with this header, here subitems 1 and 3.
  n.SetListViewValue(lv, item, S("面积"), QStringLiteral("2.5"));
  EXPECT_EQ(item.SubItems(1), QStringLiteral("2.5"));
  EXPECT_EQ(item.SubItems(3), QStringLiteral("2.5"));
  item.SetSubItems(3, QStringLiteral("last"));
  // Reading takes the last column with the header: subitem 1 still holds "2.5".
  EXPECT_EQ(n.GetListViewValue(lv, item, S("面积")), QStringLiteral("last"));
  EXPECT_EQ(n.GetListViewValue(lv, item, S("无此列")), QString());
  EXPECT_EQ(n.GetListViewValue(lv, item, S("面 积")), QString());  // exact comparison

  ado::Recordset rs = Rows({S("备注")}, {{S("  林下  ")}});
  // The header is also the name of the recordset field to read, and the value arrives trimmed.
  n.SetListViewValue2(lv, item, S("备注"), rs);
  EXPECT_EQ(item.SubItems(2), S("林下"));
  // The first column is the item text itself, so this write changes Text() and no subitem.
  n.SetListViewValue(lv, item, S("图斑号"), QStringLiteral("1-2"));
  EXPECT_EQ(item.Text(), QStringLiteral("1-2"));
}

TEST(ListViewCells, FillFromARecordsetByFieldNamesIgnoringCase) {
  ctl::ListView lv;
  // Headers serve as field names: "bh" finds BH and "MJ" finds mj, while the middle column finds
  // no field and stays empty.
  lv.ColumnHeaders().Add(QStringLiteral("bh"));
  lv.ColumnHeaders().Add(QStringLiteral("无此字段"));
  lv.ColumnHeaders().Add(QStringLiteral("MJ"));
  lv.ListItems().Add(QStringLiteral("kept"));  // the list is not emptied
  ado::Recordset rs = Rows({QStringLiteral("BH"), QStringLiteral("mj"), QStringLiteral("ID")},
                           {{QStringLiteral("a"), 1.5, QStringLiteral("id1")},
                            {QStringLiteral("b"), QVariant(), QStringLiteral("id2")},
                            {QStringLiteral("c"), 3, QStringLiteral("id3")}});
  rs.MoveNext();  // from the current row on
  // The third argument names the field whose value goes into the Tag of each new row; ID needs no
  // column for that.
  myVBNormal().SetListViewValue3(lv, rs, QStringLiteral("ID"));
  // The recordset is left at its end, so a caller must move back before reading it again.
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(Column(lv, 0), (QStringList{QStringLiteral("kept"), QStringLiteral("b"), QStringLiteral("c")}));
  // The first cell was never filled, the second comes from a NULL, and the number 3 arrives as
  // text.
  EXPECT_EQ(Column(lv, 2), (QStringList{QString(), QString(), QStringLiteral("3")}));
  EXPECT_EQ(Column(lv, 1), (QStringList{QString(), QString(), QString()}));
  EXPECT_EQ(lv.ListItems().Item(3).Tag().toString(), QStringLiteral("id3"));

  // Without columns: rows without text and, without a tag field, without tag.
  ctl::ListView bare;
  ado::Recordset again = Rows({QStringLiteral("BH")}, {{QStringLiteral("a")}, {QStringLiteral("b")}});
  myVBNormal().SetListViewValue3(bare, again);
  ASSERT_EQ(bare.ListItems().Count(), 2);
  EXPECT_EQ(bare.ListItems().Item(1).Text(), QString());
  EXPECT_FALSE(bare.ListItems().Item(2).Tag().isValid());
}

TEST(ListViewSort, NumberAndDateColumnsSortByValue) {
  // Compared as text, "100" would come before "9" and "2023-10-01" before "2023-9-30", so the
  // expected orders need a comparison by value. One cell of another kind leaves the whole column
  // as it was, but an empty cell is accepted among numbers and sorts before 1.
  struct Case {
    const char* name;
    QStringList cells;
    // In the cases below 1 sorts numbers, 0 sorts dates and 2 sorts nothing.
    int kind;
    // 0 is ascending, 1 descending.
    int order;
    QStringList sorted;
  } cases[] = {
      {"numbers ascending", {"10", "9", "100"}, mListView::SortNumbers, 0, {"9", "10", "100"}},
      {"numbers descending", {"10", "9", "100"}, mListView::SortNumbers, 1, {"100", "10", "9"}},
      {"negative and decimal", {"2.5", "-1", "10", "0.75"}, 1, 0, {"-1", "0.75", "2.5", "10"}},
      {"empty cells first", {"5", "", "1"}, 1, 0, {"", "1", "5"}},
      {"dates ascending", {"2023-10-01", "2023-9-30", "2022-12-31"}, mListView::SortDates, 0,
       {"2022-12-31", "2023-9-30", "2023-10-01"}},
      {"dates descending", {"2023/1/2", "2023/1/10", "2023/1/3"}, 0, 1,
       {"2023/1/10", "2023/1/3", "2023/1/2"}},
      // A column that is not of the kind keeps the order it had.
      {"text among numbers", {"10", "abc", "9"}, 1, 0, {"10", "abc", "9"}},
      {"numbers are not dates", {"10", "9", "100"}, 0, 0, {"10", "9", "100"}},
      {"other kinds sort nothing", {"10", "9", "100"}, 2, 0, {"10", "9", "100"}},
  };
  for (const Case& c : cases) {
    ctl::ListView lv;
    lv.ColumnHeaders().Add(QStringLiteral("id"));
    lv.ColumnHeaders().Add(QStringLiteral("v"));
    for (const QString& cell : c.cells) lv.ListItems().Add(QStringLiteral("r")).SetSubItems(1, cell);
    mListView::SortListView(lv, 1, c.kind, c.order);
    EXPECT_EQ(Column(lv, 1), c.sorted) << c.name;
    // Sorted must be off, since the control would otherwise order the rows as text. SortKey and
    // SortOrder record the request even in the cases that move no row.
    EXPECT_FALSE(lv.Sorted());
    EXPECT_EQ(lv.SortKey(), 1);
    EXPECT_EQ(lv.SortOrder(), c.order);
  }
}

TEST(ListViewSort, ColumnClickTogglesTheOrderAndSortsEachKindOfColumn) {
  ctl::ListView lv;
  const ctl::ColumnHeader name = lv.ColumnHeaders().Add(S("户主"));
  const ctl::ColumnHeader area = lv.ColumnHeaders().Add(S("面积"));
  const ctl::ColumnHeader date = lv.ColumnHeaders().Add(S("日期"));
  const char* rows[][3] = {
      {"b", "10", "2023-10-01"}, {"C", "9", "2023-2-01"}, {"a", "100", "2021-12-31"}};
  for (const auto& r : rows) {
    const ListItem i = lv.ListItems().Add(QString::fromUtf8(r[0]));
    i.SetSubItems(1, QString::fromUtf8(r[1]));
    i.SetSubItems(2, QString::fromUtf8(r[2]));
  }
  // The list starts ascending, so the first click sorts descending.
  mListView::ColumnClickSort(lv, area);
  EXPECT_EQ(Column(lv, 1), (QStringList{QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("9")}));
  mListView::ColumnClickSort(lv, area);
  EXPECT_EQ(Column(lv, 1), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100")}));
  // The order belongs to the list and not to a column. The last click left it ascending, so the
  // first click on the dates sorts descending and the following one on the names ascending.
  mListView::ColumnClickSort(lv, date);
  EXPECT_EQ(Column(lv, 2), (QStringList{QStringLiteral("2023-10-01"), QStringLiteral("2023-2-01"),
                                        QStringLiteral("2021-12-31")}));
  mListView::ColumnClickSort(lv, name);
  // Names compare without regard to case; by character code "C" would come first.
  EXPECT_EQ(Column(lv, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}));
}

TEST(ListViewSort, CellsAreComparedByTheir31FirstBytes) {
  // The two texts differ only in their 32nd character, which lies past the limit, so both are read
  // as the same 31 ones.
  const QString a = QString(31, QLatin1Char('1')) + QStringLiteral("9");
  const QString b = QString(31, QLatin1Char('1')) + QStringLiteral("0");
  EXPECT_EQ(mListView::CompareNumbers(a, b, 0), 0);
  EXPECT_EQ(mListView::CompareNumbers(QStringLiteral("9"), QStringLiteral("10"), 0), -1);
  // The third argument is the sort order: 1 turns the sign round, so 9 against 10 gives 1 and not
  // -1.
  EXPECT_EQ(mListView::CompareNumbers(QStringLiteral("9"), QStringLiteral("10"), 1), 1);
  EXPECT_EQ(mListView::CompareDates(QStringLiteral("2023-1-2"), QStringLiteral("2022-5-5"), 0), 1);
  ctl::ListView lv;
  const ListItem item = lv.ListItems().Add(QString(20, QChar(0x6797)));  // 20 × 林, 40 bytes
  // At two bytes a character, 31 bytes hold 15 whole characters (30 bytes); the half of the
  // sixteenth is dropped.
  EXPECT_EQ(mListView::GetItemColumnText(item, 0), QString(15, QChar(0x6797)));
}

TEST(Combos, InitialTextAndSetTextFollowTheComboStyle) {
  // A QComboBox only offers its items until setEditable(true) is called, so the two boxes stand
  // for the two styles.
  QComboBox list;  // drop-down list
  list.addItems({QStringLiteral("a"), QStringLiteral("b")});
  QComboBox edit;
  edit.setEditable(true);
  edit.addItems({QStringLiteral("a"), QStringLiteral("b")});
  VBNormal& n = myVBNormal();

  // Qt selects the first item added to an empty box, so "b" is used to make the change visible.
  n.ComboSetText(&list, QStringLiteral("b"));
  EXPECT_EQ(list.currentIndex(), 1);
  n.ComboSetText(&list, QStringLiteral("zz"));  // refused: nothing selected
  EXPECT_EQ(list.currentIndex(), -1);
  EXPECT_EQ(list.currentText(), QString());
  n.ComboSetText(&list, QStringLiteral("a"));
  // The selection is cleared but the items stay, as the count below shows.
  n.ComboIniText(&list);
  EXPECT_EQ(list.currentIndex(), -1);
  EXPECT_EQ(list.count(), 2);

  n.ComboSetText(&edit, QStringLiteral("zz"));
  EXPECT_EQ(edit.currentText(), QStringLiteral("zz"));
  n.ComboSetText(&edit, QStringLiteral("b"));
  // A text found among the items also selects its item in the editable box; setting the edit text
  // alone would leave the index as it was.
  EXPECT_EQ(edit.currentIndex(), 1);
  n.ComboIniText(&edit);
  EXPECT_EQ(edit.currentText(), QString());
  EXPECT_EQ(edit.count(), 2);
}

TEST(Combos, AddListKeepsBlanksAroundValuesAndSkipsBlankValues) {
  QComboBox c;
  c.addItem(QStringLiteral("old"));
  ado::Recordset rs = Rows({QStringLiteral("值")}, {{QStringLiteral(" x ")}, {QStringLiteral("   ")},
                                                     {QVariant()}, {QStringLiteral("old")}, {12}});
  // With false as the last argument "old" is added a second time. The blank text and the NULL are
  // skipped, and 12 is added as text.
  myVBNormal().ComboAddList3(&c, rs, QStringLiteral("值"), false);
  EXPECT_EQ(Items(c), (QStringList{QStringLiteral("old"), QStringLiteral(" x "), QStringLiteral("old"),
                                   QStringLiteral("12")}));
  // Back to the first row, so that the second call sees every value again.
  rs.MoveFirst();
  // With true, values already in the box are skipped, and " x ", "old" and "12" are all there.
  myVBNormal().ComboAddList3(&c, rs, QStringLiteral("值"), true);  // nothing new
  EXPECT_EQ(c.count(), 4);
  ado::Recordset none;
  myVBNormal().ComboAddList3(&c, none, QStringLiteral("值"), false);
  EXPECT_EQ(c.count(), 4);
}
