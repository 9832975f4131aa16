/*
 * Tests a tree whose nodes are reached through handles, by key, by tag, by position in order of
 * addition, or by walking between parent, child and sibling. The nodes are the primary data and
 * the Qt model follows them: appended nodes may wait until Refresh, so a test refreshes before it
 * reads the model after adding. Two helpers write the nodes and the model as the same kind of
 * text, so that one comparison covers order and nesting. Handles must turn false when their node
 * or tree is gone, even if its storage is used again.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QSignalSpy>
#include <QTreeView>

#include "platform/ctl/ImageList.h"
#include "platform/ctl/TreeView.h"

using ctl::Node;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The texts of a level, walked with Child and Next.
QStringList Level(const Node& parent) {
  QStringList out;
  // A handle that refers to no node converts to false, which ends the walk after the last sibling
  // or at once when there are no children.
  for (Node n = parent.Child(); n; n = n.Next()) out << n.Text();
  return out;
}

// The rows the Qt view is shown, as "text(children…)" from the model.
QString ModelTree(const QAbstractItemModel* m, const QModelIndex& parent = QModelIndex()) {
  // Recurses through the rows in view order: a node A with children a0 and a1 gives "A(a0 a1)",
  // and siblings are parted by spaces.
  QStringList parts;
  for (int r = 0; r < m->rowCount(parent); ++r) {
    const QModelIndex i = m->index(r, 0, parent);
    QString s = i.data().toString();
    if (m->rowCount(i) > 0) s += QLatin1Char('(') + ModelTree(m, i) + QLatin1Char(')');
    parts << s;
  }
  return parts.join(QLatin1Char(' '));
}

// The same from the nodes themselves.
QString NodeTree(Node first) {
  // Must be given the first node of a level, as it walks only forward. It builds the same format
  // as ModelTree, so the two strings can be compared directly.
  QStringList parts;
  for (Node n = first; n; n = n.Next()) {
    QString s = n.Text();
    if (n.Child()) s += QLatin1Char('(') + NodeTree(n.Child()) + QLatin1Char(')');
    parts << s;
  }
  return parts.join(QLatin1Char(' '));
}

QString NodeTree(ctl::TreeView& tree) {
  if (tree.Nodes().Count() == 0) return QString();
  // Item(1) is merely the oldest node and may sit anywhere in the tree, so the walk climbs to its
  // root and then back to the first root. An empty tree has no such node and returns early with
  // the empty string that ModelTree gives too.
  return NodeTree(tree.Nodes().Item(1).Root().FirstSibling());
}

// A county with two townships, each with two villages of three households.
class CountyTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each parent is added before its children, because Add looks the parent up by key. The order
    // of addition also fixes the positions: XZ0 is 1, XZ1 is 2, GC11 is 3 with its households at 4
    // to 6, and GC12 is 7.
    ctl::Nodes& nodes = tree.Nodes();
    nodes.Add(QString(), ctl::tvwLast, QStringLiteral("XZ0"), S("青川县"));
    for (int t = 1; t <= 2; ++t) {
      const QString tk = QStringLiteral("XZ%1").arg(t);
      nodes.Add(QStringLiteral("XZ0"), ctl::tvwChild, tk, S("乡镇%1").arg(t));
      for (int v = 1; v <= 2; ++v) {
        const QString vk = QStringLiteral("GC%1%2").arg(t).arg(v);
        nodes.Add(tk, ctl::tvwChild, vk, S("村%1%2").arg(t).arg(v));
        for (int h = 1; h <= 3; ++h)
          nodes.Add(vk, ctl::tvwChild, QStringLiteral("LHID%1%2%3").arg(t).arg(v).arg(h),
                    S("农户%1%2%3").arg(t).arg(v).arg(h));
      }
    }
  }
  ctl::TreeView tree;
};

}  // namespace

TEST_F(CountyTree, NodesAreFoundByKeyAndWalkedByParentChildAndSibling) {
  ctl::Nodes& nodes = tree.Nodes();
  EXPECT_EQ(nodes.Count(), 1 + 2 + 4 + 12);
  const Node village = nodes.Item(QStringLiteral("GC21"));
  ASSERT_TRUE(village);
  EXPECT_EQ(village.Text(), S("村21"));
  EXPECT_EQ(village.Parent().Key(), QStringLiteral("XZ2"));
  EXPECT_EQ(village.Parent().Parent().Key(), QStringLiteral("XZ0"));
  EXPECT_FALSE(village.Parent().Parent().Parent());
  EXPECT_EQ(village.Children(), 3);
  EXPECT_EQ(Level(village), (QStringList{S("农户211"), S("农户212"), S("农户213")}));
  EXPECT_EQ(village.Next().Key(), QStringLiteral("GC22"));
  EXPECT_FALSE(village.Next().Next());
  EXPECT_EQ(village.Next().Previous(), village);
  EXPECT_EQ(nodes.Item(QStringLiteral("LHID223")).Root().Key(), QStringLiteral("XZ0"));
  EXPECT_EQ(village.FullPath(), S("青川县\\乡镇2\\村21"));
  // Positions follow the order of addition.
  EXPECT_EQ(nodes.Item(1).Key(), QStringLiteral("XZ0"));
  EXPECT_EQ(nodes.Item(3).Key(), QStringLiteral("GC11"));
  // The county and the first township with all its nodes take positions 1 to 10, township XZ2
  // takes 11, and so its first village is 12.
  EXPECT_EQ(village.Index(), 12);
  EXPECT_EQ(nodes.Item(12), village);
  EXPECT_FALSE(nodes.Item(0));
  EXPECT_FALSE(nodes.Item(nodes.Count() + 1));
  EXPECT_FALSE(nodes.Item(QStringLiteral("gc21")));  // keys are exact
}

TEST_F(CountyTree, AddIsRefusedWhereVbRaisesAnError) {
  ctl::Nodes& nodes = tree.Nodes();
  const int before = nodes.Count();
  // Three refusals: a key in use, a relative that doesn't exist and a relationship number outside
  // the known ones. Each returns a false handle and leaves the count and the existing node alone.
  EXPECT_FALSE(nodes.Add(QStringLiteral("XZ1"), ctl::tvwChild, QStringLiteral("GC11"), S("重复")));
  EXPECT_FALSE(nodes.Add(QStringLiteral("nokey"), ctl::tvwChild, QStringLiteral("new"), S("x")));
  EXPECT_FALSE(nodes.Add(QStringLiteral("XZ1"), 7, QStringLiteral("new"), S("x")));
  EXPECT_EQ(nodes.Count(), before);
  EXPECT_EQ(nodes.Item(QStringLiteral("GC11")).Text(), S("村11"));
  // Nodes without a key are fine, any number of them.
  EXPECT_TRUE(nodes.Add(QStringLiteral("XZ1"), ctl::tvwChild, QString(), S("无键1")));
  EXPECT_TRUE(nodes.Add(QStringLiteral("XZ1"), ctl::tvwChild, QString(), S("无键2")));
  EXPECT_EQ(nodes.Count(), before + 2);
}

TEST(TreeView, RelationshipsPlaceNodesAndTheViewShowsTheSameOrder) {
  ctl::TreeView tree;
  QAbstractItemModelTester tester(tree.View()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  ctl::Nodes& nodes = tree.Nodes();
  nodes.Add(QString(), ctl::tvwLast, QStringLiteral("a"), QStringLiteral("A"));
  nodes.Add(QStringLiteral("a"), ctl::tvwChild, QStringLiteral("a2"), QStringLiteral("a2"));
  tree.Refresh();  // the view knows A and a2; later appends wait for the next refresh
  nodes.Add(QStringLiteral("a2"), ctl::tvwLast, QStringLiteral("a4"), QStringLiteral("a4"));
  nodes.Add(QStringLiteral("a2"), ctl::tvwChild, QStringLiteral("x"), QStringLiteral("x"));
  // Inserts in the middle of a level while appends are pending.
  nodes.Add(QStringLiteral("a2"), ctl::tvwFirst, QStringLiteral("a1"), QStringLiteral("a1"));
  // Next places the node right behind its relative, so a3 goes between a2 and a4 and not to the
  // end of the level.
  nodes.Add(QStringLiteral("a2"), ctl::tvwNext, QStringLiteral("a3"), QStringLiteral("a3"));
  nodes.Add(QStringLiteral("a1"), ctl::tvwPrevious, QStringLiteral("a0"), QStringLiteral("a0"));
  nodes.Add(QString(), ctl::tvwFirst, QStringLiteral("z"), QStringLiteral("Z"));
  nodes.Add(QStringLiteral("a"), ctl::tvwNext, QStringLiteral("b"), QStringLiteral("B"));
  // An empty handle as relative means the top level, just like an empty key.
  nodes.Add(Node(), ctl::tvwLast, QStringLiteral("c"), QStringLiteral("C"));

  const QString expected = QStringLiteral("Z A(a0 a1 a2(x) a3 a4) B C");
  // The nodes are in their final order before the refresh; only the model may lag behind.
  EXPECT_EQ(NodeTree(tree), expected);
  tree.Refresh();
  EXPECT_EQ(ModelTree(tree.View()->model()), expected);
  // Level doesn't descend, so x below a2 is not counted.
  EXPECT_EQ(Level(nodes.Item(QStringLiteral("a"))).size(), 5);
}

TEST_F(CountyTree, RemoveTakesTheSubtreeAndItsKeys) {
  QAbstractItemModelTester tester(tree.View()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  ctl::Nodes& nodes = tree.Nodes();
  const Node household = nodes.Item(QStringLiteral("LHID111"));
  const Node after = nodes.Item(QStringLiteral("GC12"));
  const int afterIndex = after.Index();
  ASSERT_TRUE(nodes.Remove(QStringLiteral("GC11")));
  EXPECT_FALSE(household);  // a handle of a removed node is Nothing
  EXPECT_EQ(household.Text(), QString());
  EXPECT_FALSE(nodes.Exists(QStringLiteral("LHID111")));
  // The village goes with its three households, four nodes in all. GC12 was added right after them
  // and moves from position 7 to 3.
  EXPECT_EQ(nodes.Count(), 19 - 4);
  EXPECT_EQ(after.Index(), afterIndex - 4);
  EXPECT_EQ(nodes.Item(QStringLiteral("XZ1")).Child(), after);
  // There is no Refresh in between: a removal must reach the model by itself, or the view would
  // hold rows of nodes that are gone.
  EXPECT_EQ(ModelTree(tree.View()->model()), NodeTree(tree));
  // The keys are free again.
  EXPECT_TRUE(nodes.Add(QStringLiteral("XZ1"), ctl::tvwFirst, QStringLiteral("GC11"), S("村11")));
  // Removing through a dead handle is refused, although the village key it once lay under is in
  // use again.
  EXPECT_FALSE(nodes.Remove(household));

  nodes.Clear();
  EXPECT_EQ(nodes.Count(), 0);
  EXPECT_FALSE(after);
  EXPECT_EQ(tree.View()->model()->rowCount(), 0);
}

TEST_F(CountyTree, UserCheckRaisesNodeCheckButCodeDoesNot) {
  tree.SetCheckboxes(true);
  QSignalSpy checks(&tree, &ctl::TreeView::NodeCheck);
  const Node village = tree.Nodes().Item(QStringLiteral("GC12"));
  // Checking from code changes the state silently; the event is kept for the user, so that a
  // handler which checks other nodes doesn't set itself off.
  tree.Nodes().Item(QStringLiteral("GC11")).SetChecked(true);
  EXPECT_EQ(checks.count(), 0);

  // The refresh makes sure the model has the rows before indexes are taken from it.
  tree.Refresh();
  QAbstractItemModel* model = tree.View()->model();
  const QModelIndex county = model->index(0, 0);
  const QModelIndex township = model->index(0, 0, county);
  const QModelIndex idx = model->index(1, 0, township);
  ASSERT_EQ(idx.data().toString(), S("村12"));
  EXPECT_TRUE(model->flags(idx) & Qt::ItemIsUserCheckable);
  // This is the call the view makes for a click on the box, so it must raise NodeCheck exactly
  // once, with the village as its argument.
  ASSERT_TRUE(model->setData(idx, Qt::Checked, Qt::CheckStateRole));
  ASSERT_EQ(checks.count(), 1);
  EXPECT_EQ(checks.at(0).at(0).value<Node>(), village);
  EXPECT_TRUE(village.Checked());
  EXPECT_EQ(model->index(0, 0, township).data(Qt::CheckStateRole).toInt(), Qt::Checked);

  tree.SetCheckboxes(false);
  // With check boxes off the same index loses both the flag and the check state, so the view draws
  // no box.
  EXPECT_FALSE(model->flags(idx) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(idx.data(Qt::CheckStateRole).isValid());
}

TEST_F(CountyTree, ExpandSelectAndEnsureVisibleReachTheView) {
  ctl::Nodes& nodes = tree.Nodes();
  // Set before the view knows of the node.
  const Node late = nodes.Add(QStringLiteral("XZ2"), ctl::tvwChild, QStringLiteral("GC23"), S("村23"));
  nodes.Add(late, ctl::tvwChild, QStringLiteral("LHID231"), S("农户231"));
  // The view has no row for this node yet, so the state must be kept and applied at the refresh.
  // Row 2 under the second township is this node, behind GC21 and GC22.
  late.SetExpanded(true);
  nodes.Item(QStringLiteral("XZ0")).SetExpanded(true);
  tree.Refresh();
  QTreeView* view = tree.View();
  QAbstractItemModel* m = view->model();
  const QModelIndex county = m->index(0, 0);
  const QModelIndex township2 = m->index(1, 0, county);
  EXPECT_TRUE(view->isExpanded(county));
  // Expanding a node doesn't open its parent: the township stays closed around its open village.
  EXPECT_FALSE(view->isExpanded(township2));
  EXPECT_TRUE(view->isExpanded(m->index(2, 0, township2)));

  const Node household = nodes.Item(QStringLiteral("LHID122"));
  // Opens the ancestors of the node, here GC12 and XZ1, as a row inside a closed branch can't be
  // scrolled to.
  household.EnsureVisible();
  EXPECT_TRUE(household.Parent().Expanded());
  EXPECT_TRUE(household.Parent().Parent().Expanded());

  EXPECT_FALSE(tree.SelectedItem());
  household.SetSelected(true);
  EXPECT_EQ(tree.SelectedItem(), household);
  EXPECT_TRUE(household.Selected());
  // The tree has one selected node, so choosing another takes the selection from the household.
  tree.SetSelectedItem(late);
  EXPECT_FALSE(household.Selected());
  EXPECT_EQ(tree.SelectedItem().Key(), QStringLiteral("GC23"));
}

TEST(TreeView, ImagesComeFromTheBoundListByOneBasedIndex) {
  ctl::ImageList images;
  QPixmap red(16, 16), blue(16, 16);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  images.ListImages().Add(QStringLiteral("red"), red);
  images.ListImages().Add(QStringLiteral("blue"), blue);
  ctl::TreeView tree;
  tree.SetImageList(&images);
  // The last two arguments are the normal and the selected picture: 2 is blue and 1 is red. The
  // icon must therefore show a different colour in each mode.
  const Node n = tree.Nodes().Add(QString(), ctl::tvwLast, QStringLiteral("k"), QStringLiteral("t"), 2, 1);
  tree.Nodes().Add(QString(), ctl::tvwLast, QStringLiteral("k2"), QStringLiteral("none"));
  tree.Refresh();
  QAbstractItemModel* m = tree.View()->model();
  const QIcon icon = m->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.pixmap(16, 16, QIcon::Normal).toImage().pixelColor(8, 8), QColor(Qt::blue));
  EXPECT_EQ(icon.pixmap(16, 16, QIcon::Selected).toImage().pixelColor(8, 8), QColor(Qt::red));
  // A node added without picture numbers offers no decoration at all, rather than an empty icon.
  EXPECT_FALSE(m->index(1, 0).data(Qt::DecorationRole).isValid());
  EXPECT_EQ(n.Image(), 2);
}

TEST(TreeView, HandlesOutliveTheTree) {
  Node n;
  {
    ctl::TreeView tree;
    n = tree.Nodes().Add(QString(), ctl::tvwLast, QStringLiteral("k"), QStringLiteral("t"));
    ASSERT_TRUE(n);
  }
  // The handle outlives the tree here, so it must know that its node is gone and give empty
  // answers, also when asked for a parent.
  EXPECT_FALSE(n);
  EXPECT_EQ(n.Text(), QString());
  EXPECT_FALSE(n.Parent());
}

// A reload takes the storage of the nodes it replaced; a handle kept across
// it still holds its own node (Nothing), never one of the new nodes, also
// after the tree is gone.
TEST(TreeView, ReloadsReuseStorageButNotNodesStillHeld) {
  struct Kept {
    int load, i;
    Node node;
  };
  // Declared outside the block so that the handles are released only after the tree is destroyed.
  std::vector<Kept> kept;
  {
    ctl::TreeView tree;
    for (int load = 0; load < 3; ++load) {
      tree.Nodes().Clear();
      for (int i = 0; i < 3000; ++i) {  // more than one block of storage
        const Node n = tree.Nodes().Add(QString(), ctl::tvwLast, QString(),
                                        QStringLiteral("%1-%2").arg(load).arg(i));
        ASSERT_TRUE(n);
        n.SetTag(i);
        // Keeps the nodes 0, 700, 1400, 2100 and 2800 of each load, spread over the storage. Three
        // loads of five make the 15 handles counted at the end.
        if (i % 700 == 0) kept.push_back({load, i, n});
      }
      // Handles of the current load must still show their own text, and those of earlier loads
      // must be false. If their storage were handed out again while held, they would show a text
      // of the new load instead.
      for (const Kept& k : kept) {
        if (k.load == load)
          EXPECT_EQ(k.node.Text(), QStringLiteral("%1-%2").arg(load).arg(k.i));
        else
          EXPECT_FALSE(k.node) << k.load << " " << k.i;
      }
      ASSERT_EQ(tree.Nodes().Count(), 3000);
      EXPECT_EQ(tree.Nodes().Item(2999).Text(), QStringLiteral("%1-2998").arg(load));
      // The tag was set as the number 2100 and is found by its text. A single hit shows that Clear
      // also emptied the lookup of the earlier loads.
      EXPECT_EQ(tree.Nodes().ItemsByTag(QStringLiteral("2100")).size(), 1);
    }
  }
  ASSERT_EQ(kept.size(), 15u);
  for (const Kept& k : kept) EXPECT_FALSE(k.node);
}

// Adds in every relationship, removals and refreshes in a fixed pseudo-random
// mix: the view's rows always match the nodes, and the model keeps Qt's rules.
TEST(TreeView, ViewMatchesNodesThroughMixedEdits) {
  ctl::TreeView tree;
  QAbstractItemModelTester tester(tree.View()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  ctl::Nodes& nodes = tree.Nodes();
  quint32 seed = 12345;
  auto next = [&seed](int n) {
    // The unsigned product wraps at 32 bits, which is well defined and gives the same sequence on
    // every run. The low bits of such a generator repeat after a short cycle, so they are shifted
    // out before the remainder is taken. Any added or dropped call to next changes all the steps
    // after it.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<quint32>(n));
  };
  int made = 0;
  for (int step = 0; step < 600; ++step) {
    const int op = next(10);
    // Of the ten values, 0 to 6 add, 7 and 8 remove and 9 refreshes, so the tree grows on the
    // whole. An empty tree always gets an addition, since there is nothing to pick for a removal.
    if (op < 7 || nodes.Count() == 0) {
      const Node rel = nodes.Count() ? nodes.Item(1 + next(nodes.Count())) : Node();
      // Gives 0 to 4, the five valid relationships. On an empty tree the relative is an empty
      // handle, and the node has to be accepted with each of them.
      const int relationship = next(5);
      ASSERT_TRUE(nodes.Add(rel, relationship, QStringLiteral("k%1").arg(made),
                            QStringLiteral("n%1").arg(made)))
          << step;
      // The counter only goes up and is never taken back on removal, so no key comes twice and an
      // addition has no reason to be refused.
      ++made;
      // About every fourth addition also expands a random node, which may be one that the view
      // hasn't been told about yet.
      if (next(4) == 0) nodes.Item(1 + next(nodes.Count())).SetExpanded(true);
    } else if (op < 9) {
      ASSERT_TRUE(nodes.Remove(1 + next(nodes.Count())));
    } else {
      tree.Refresh();
      // Compared only right after a refresh, because between refreshes the model may still lack
      // appended nodes.
      ASSERT_EQ(ModelTree(tree.View()->model()), NodeTree(tree)) << step;
    }
    // Every key finds its node and every position its index.
    if (step % 50 == 0)
      for (int i = 1; i <= nodes.Count(); ++i) {
        ASSERT_EQ(nodes.Item(i).Index(), i);
        ASSERT_EQ(nodes.Item(nodes.Item(i).Key()), nodes.Item(i));
      }
  }
  // Brings in whatever was appended since the last refresh in the loop before the final
  // comparison.
  tree.Refresh();
  EXPECT_EQ(ModelTree(tree.View()->model()), NodeTree(tree));
}

// A household found by its id, as the trees of the main window look nodes up
// (household nodes of the household tree have no key); the lookup follows
// new tags, new nodes and removals.
TEST_F(CountyTree, NodesAreFoundByTagAfterEveryChange) {
  ctl::Nodes& nodes = tree.Nodes();
  // Gives each node its own key as tag, so that a result can be named by either.
  for (int i = 1; i <= nodes.Count(); ++i) nodes.Item(i).SetTag(nodes.Item(i).Key());
  auto keys = [&](const QString& tag) {
    QStringList out;
    for (const Node& n : nodes.ItemsByTag(tag)) out << n.Key();
    return out;
  };
  EXPECT_EQ(keys(QStringLiteral("LHID123")), QStringList{QStringLiteral("LHID123")});
  EXPECT_TRUE(nodes.ItemsByTag(QStringLiteral("none")).isEmpty());

  // Two nodes of one tag come in order of addition; a retag moves a node.
  const Node extra = nodes.Add(QStringLiteral("GC21"), ctl::tvwChild, QStringLiteral("X"), S("1"));
  extra.SetTag(QStringLiteral("LHID123"));
  EXPECT_EQ(keys(QStringLiteral("LHID123")), (QStringList{QStringLiteral("LHID123"), QStringLiteral("X")}));
  // Retagging must take the node out of the old tag's list as well as put it into the new one. The
  // number 42 is then found by the text "42".
  nodes.Item(QStringLiteral("LHID123")).SetTag(42);
  EXPECT_EQ(keys(QStringLiteral("LHID123")), QStringList{QStringLiteral("X")});
  EXPECT_EQ(keys(QStringLiteral("42")), QStringList{QStringLiteral("LHID123")});

  // A removed subtree is gone from the lookup, and so is everything after Clear.
  ASSERT_TRUE(nodes.Remove(QStringLiteral("GC21")));
  EXPECT_TRUE(nodes.ItemsByTag(QStringLiteral("LHID123")).isEmpty());
  EXPECT_TRUE(nodes.ItemsByTag(QStringLiteral("LHID211")).isEmpty());
  EXPECT_EQ(keys(QStringLiteral("LHID221")), QStringList{QStringLiteral("LHID221")});
  // Nodes added after the removed ones keep their tags when retagged.
  nodes.Item(QStringLiteral("LHID221")).SetTag(QStringLiteral("moved"));
  EXPECT_EQ(keys(QStringLiteral("moved")), QStringList{QStringLiteral("LHID221")});
  EXPECT_TRUE(nodes.ItemsByTag(QStringLiteral("LHID221")).isEmpty());
  EXPECT_EQ(keys(QStringLiteral("LHID222")), QStringList{QStringLiteral("LHID222")});
  nodes.Clear();
  EXPECT_TRUE(nodes.ItemsByTag(QStringLiteral("LHID221")).isEmpty());
}

// Labels are shown whole: the column follows a label that grows, a bigger
// font, pictures that come with an image list and check boxes, on the rows
// measured before as well.
TEST(TreeView, TheColumnFollowsEveryChangeOfALabelsSize) {
  ctl::TreeView tree;
  tree.resize(200, 300);
  tree.show();
  const Node village = tree.Nodes().Add(QString(), ctl::tvwLast, "v", S("一村"), 1);
  // Picture number 1 is given although no image list is bound yet; it takes up room only once the
  // list arrives.
  const Node household = tree.Nodes().Add("v", ctl::tvwChild, "h", S("张三"), 1);
  for (int i = 0; i < 50; ++i)
    tree.Nodes().Add("v", ctl::tvwChild, QStringLiteral("o%1").arg(i), S("李四"), 1);
  // Opens the village, so that the household and its 50 siblings count as shown rows when the
  // column is measured.
  household.EnsureVisible();
  QTreeView* view = tree.View();
  // Qt puts off the layout of an item view, so pending events are handled and the layout is forced
  // before the width is read. Otherwise the old width could come back.
  auto width = [&] {
    QCoreApplication::processEvents();
    view->doItemsLayout();
    return view->columnWidth(0);
  };
  const int before = width();
  ASSERT_GT(before, 0);

  const QString longName = S("冯家沟村第三村民小组集体林场联户经营体");
  // Only this one label grows, on a row that was measured before, so a width remembered from the
  // first layout would be too small.
  household.SetText(longName);
  const int longer = width();
  // The bound is only a lower one, as indentation and margins come on top of the text.
  EXPECT_GE(longer, view->fontMetrics().horizontalAdvance(longName));

  QFont big = view->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  view->setFont(big);
  const int bigger = width();
  EXPECT_GE(bigger, QFontMetrics(big).horizontalAdvance(longName));

  ctl::ImageList images;
  QPixmap picture(48, 48);
  picture.fill(Qt::green);
  images.ListImages().Add(QStringLiteral("g"), picture);
  tree.SetImageList(&images);
  const int pictured = width();
  // The 48-pixel picture must widen the column by at least 30 pixels over the text alone.
  EXPECT_GE(pictured, bigger + 30);

  tree.SetCheckboxes(true);
  EXPECT_GT(width(), pictured);
  // The village opened by EnsureVisible must still be open after all these new layouts.
  EXPECT_TRUE(village.Expanded());
}
