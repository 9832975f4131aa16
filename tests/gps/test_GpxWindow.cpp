// The GPX reader window on a map of its own: ticking a route, a segment or a
// track in its tree, with the keyboard and with the mouse, lists the points
// below in tree order and draws the point set once for the whole tick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "coords/CoordinateGlobals.h"
#include "gps/frmGPXReader.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// The reader window, counting how often it draws the point set.
class CountingReader : public frmGPXReader {
 public:
  CountingReader() : frmGPXReader(QStringLiteral("测试:"), nullptr) {}
  void RedrawSelectedPoints() override {
    ++redraws;
    frmGPXReader::RedrawSelectedPoints();
  }
  int redraws = 0;
};

// A route of 3 points and a track of two segments, of 4 and 5 points, near
// 41°N 114°E; the points are named after their place in the file.
QByteArray Gpx() {
  QByteArray text = "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"test\"><rte><name>R</name>";
  const auto point = [](const char* element, const QByteArray& name, int i) {
    return "<" + QByteArray(element) + " lat=\"" + QByteArray::number(41.0 + i * 1e-4, 'f', 6) + "\" lon=\"" +
           QByteArray::number(114.0 + i * 1e-4, 'f', 6) + "\"><name>" + name + "</name></" + element + ">";
  };
  for (int i = 0; i < 3; ++i) text += point("rtept", "r" + QByteArray::number(i), i);
  text += "</rte><trk><name>T</name><trkseg>";
  for (int i = 0; i < 4; ++i) text += point("trkpt", "a" + QByteArray::number(i), 10 + i);
  text += "</trkseg><trkseg>";
  for (int i = 0; i < 5; ++i) text += point("trkpt", "b" + QByteArray::number(i), 20 + i);
  return text + "</trkseg></trk></gpx>";
}

class GpxWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mSaved = mySysCoordinateSystem();
    mo::ProjCoordSys gk;
    ASSERT_TRUE(gk.SetType(4526));
    mySysCoordinateSystem() = gk;
    QFile f(mDir.filePath("t.gpx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Gpx());
    f.close();
    map.resize(600, 400);
    map.show();
    w.ShowOn(&map, nullptr);
    ASSERT_TRUE(w.LoadGpxFile(mDir.filePath("t.gpx")));
    for (ctl::TreeView* tree : {w.TreeView2, w.TreeView3}) tree->View()->expandAll();
    ASSERT_EQ(w.TreeView2->Nodes().Count(), 1 + 3);
    ASSERT_EQ(w.TreeView3->Nodes().Count(), 1 + 2 + 4 + 5);
  }
  void TearDown() override { mySysCoordinateSystem() = mSaved; }

  QStringList Listed() const {
    QStringList out;
    for (int i = 1; i <= w.ListView1->ListItems().Count(); ++i) out << w.ListView1->ListItems().Item(i).Text();
    return out;
  }
  // The index of the node of `tree` with that text, or of its ancestor
  // `up` levels above.
  static QModelIndex IndexOf(ctl::TreeView* tree, const QString& text, int up = 0) {
    const QModelIndexList found = tree->View()->model()->match(tree->View()->model()->index(0, 0), Qt::DisplayRole,
                                                               text, 1, Qt::MatchExactly | Qt::MatchRecursive);
    QModelIndex index = found.isEmpty() ? QModelIndex() : found.first();
    for (int i = 0; i < up; ++i) index = index.parent();
    return index;
  }
  // Toggles the box of a node: a click on its check indicator, or Space on
  // the node made current.
  static void Toggle(ctl::TreeView* tree, const QModelIndex& index, bool mouse) {
    QTreeView* view = tree->View();
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    view->setCurrentIndex(index);
    if (mouse) {
      QStyleOptionViewItem option;
      option.initFrom(view);
      option.rect = view->visualRect(index);
      option.features |= QStyleOptionViewItem::HasCheckIndicator;
      const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    } else {
      view->setFocus();
      QTest::keyClick(view, Qt::Key_Space);
    }
  }

  QTemporaryDir mDir;
  mo::CoordSys mSaved;
  mo::Map map;
  CountingReader w;
};

TEST_F(GpxWindow, ATickListsThePointsBelowAndDrawsThePointSetOnce) {
  struct Case {
    const char* what;
    ctl::TreeView* CountingReader::*tree;
    const char* point;
    int up;              // the node ticked: the point's ancestor this many levels up
    QStringList listed;  // after the tick
  };
  const QStringList route{"r0", "r1", "r2"};
  const QStringList a{"a0", "a1", "a2", "a3"};
  const QStringList b{"b0", "b1", "b2", "b3", "b4"};
  const Case cases[] = {
      {"a point", &CountingReader::TreeView3, "a2", 0, QStringList{"a2"}},
      {"a route", &CountingReader::TreeView2, "r0", 1, route},
      {"a segment", &CountingReader::TreeView3, "b0", 1, b},
      {"a track", &CountingReader::TreeView3, "a0", 2, a + b},
  };
  for (const bool mouse : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mouse ? " by the mouse" : " by the keyboard"));
      ctl::TreeView* tree = w.*c.tree;
      w.redraws = 0;
      const QModelIndex node = IndexOf(tree, QString::fromUtf8(c.point), c.up);
      ASSERT_NO_FATAL_FAILURE(Toggle(tree, node, mouse));
      EXPECT_EQ(Listed(), c.listed);
      EXPECT_EQ(w.redraws, 1);
      ASSERT_FALSE(w.Event(QStringLiteral("SelectPoints")).IsNothing());
      EXPECT_EQ(w.Event(QStringLiteral("SelectPoints")).GetShape().AsLine()->Parts().Item(0).Count(),
                c.listed.size());
      w.redraws = 0;
      ASSERT_NO_FATAL_FAILURE(Toggle(tree, node, mouse));
      EXPECT_EQ(Listed(), QStringList());
      EXPECT_EQ(w.redraws, 1);
      EXPECT_TRUE(w.Event(QStringLiteral("SelectPoints")).IsNothing());
      // Unticking leaves the parents ticked; the next case starts clean.
      w.Command16_Click();
    }
  }
}

TEST_F(GpxWindow, UntickingASegmentTakesOutOnlyItsPointsFirstRows) {
  // Segment a ticked, then b's first point, then a1 once more by the list:
  // unticking segment a takes a0..a3 out once each, leaving b0 and the
  // second a1.
  const QModelIndex segmentA = IndexOf(w.TreeView3, QStringLiteral("a0"), 1);
  ASSERT_TRUE(segmentA.isValid());
  w.TreeView3->View()->model()->setData(segmentA, Qt::Checked, Qt::CheckStateRole);
  Toggle(w.TreeView3, IndexOf(w.TreeView3, QStringLiteral("b0")), false);
  w.AddSelectedPoint(w.FindNodeByKey(w.ListView1->ListItems().Item(2).Tag().toString()), true, true);
  ASSERT_EQ(Listed(), (QStringList{"a0", "a1", "a2", "a3", "b0", "a1"}));
  w.redraws = 0;
  w.TreeView3->View()->model()->setData(segmentA, Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(Listed(), (QStringList{"b0", "a1"}));
  EXPECT_EQ(w.redraws, 1);
  EXPECT_EQ(w.Event(QStringLiteral("SelectPoints")).GetShape().AsLine()->Parts().Item(0).Count(), 2);
  // A second untick of the point takes its last row out.
  w.RemoveSelectedPoint(w.FindNodeByKey(w.ListView1->ListItems().Item(2).Tag().toString()), true);
  EXPECT_EQ(Listed(), QStringList{"b0"});
}

}  // namespace

// Saving the listed points into a folder that cannot be written says why.
TEST_F(GpxWindow, ASaveThatCannotBeWrittenSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(Toggle(w.TreeView2, IndexOf(w.TreeView2, QStringLiteral("r0"), 1), false));
  ASSERT_EQ(Listed().size(), 3);
  QDir().mkpath(mDir.filePath("只读"));
  ReadOnlyPath ro(mDir.filePath("只读"));
  ASSERT_TRUE(ro.Made());
  testing_support::ScriptedDialogs dialogs;
  dialogs.Save(mDir.filePath("只读/点.GPS"));
  testing_support::ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  w.Command4_Click();
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  const QString prompt = boxes.Prompts()[0].prompt;
  EXPECT_TRUE(prompt.startsWith(QStringLiteral("保存失败:")) && prompt.size() > 5) << prompt.toStdString();
  EXPECT_FALSE(QFile::exists(mDir.filePath("只读/点.GPS")));
}
