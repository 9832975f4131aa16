/*
 * Exercises a multi-column list whose rows and headers are reached through small handles, numbered
 * from 1, while the Qt model beneath counts from 0. A handle stays with its row through sorting
 * and removal and turns false once the row or the whole list is gone. Changes from code go through
 * the handles and raise no check event; changes by the user are imitated through the model or with
 * mouse clicks and must raise signals. The fixture's rows are chosen so that case-sensitive,
 * textual and numeric orders give different results.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "platform/ctl/ListView.h"
#include "platform/vb/Screen.h"

using ctl::ListItem;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList Column(ctl::ListView& lv, int column) {
  QStringList out;
  for (int i = 1; i <= lv.ListItems().Count(); ++i) out << lv.CellText(i, column);
  return out;
}

// A list of patches: 图斑号, 图斑类型, 小班号.
class PatchList : public ::testing::Test {
 protected:
  void SetUp() override {
    lv.ColumnHeaders().Add(S("图斑号"), 2000);
    lv.ColumnHeaders().Add(S("图斑类型"), 700);
    lv.ColumnHeaders().Add(S("小班号"), 2000);
    // The mixed case in the first column tells a case-blind sort from a plain one, and 3, 10, 9 in
    // the last tells a text sort from a numeric one.
    const char* rows[][3] = {{"b12", "乔木林", "3"}, {"A7", "灌木林", "10"}, {"c3", "竹林", "9"}};
    for (const auto& r : rows) {
      const ListItem item = lv.ListItems().Add(QString::fromUtf8(r[0]));
      item.SetSubItems(1, QString::fromUtf8(r[1]));
      item.SetSubItems(2, QString::fromUtf8(r[2]));
      item.SetTag(QString::fromUtf8(r[0]).toUpper());
    }
  }
  ctl::ListView lv;
};

}  // namespace

TEST_F(PatchList, HeadersAreNumberedFromOneAndFoundByText) {
  ctl::ColumnHeaders& h = lv.ColumnHeaders();
  ASSERT_EQ(h.Count(), 3);
  EXPECT_EQ(h.Item(2).Text(), S("图斑类型"));
  EXPECT_EQ(h.Find(S("小班号")).Index(), 3);
  EXPECT_EQ(h.Find(S("小班号")).SubItemIndex(), 2);
  // Find needs the whole header text; a leading part of it is no match.
  EXPECT_FALSE(h.Find(S("小班")));
  EXPECT_FALSE(h.Item(0));
  EXPECT_FALSE(h.Item(4));
  // Widths are twips, kept to the pixel.
  const double px = vb::Screen::TwipsPerPixelX();
  EXPECT_NEAR(h.Item(1).Width(), 2000, px);
  EXPECT_NEAR(h.Item(2).Width(), 700, px);
  EXPECT_EQ(lv.View()->header()->sectionSize(1), qRound(700 / px));
  // A header added without a width gets 1440 twips, one inch. It also makes a fourth column, so
  // sub-item 3 read below is a real cell that was not filled.
  EXPECT_NEAR(h.Add(S("备注")).Width(), 1440, px);
  // Cells: column 0 the item text, n its sub-item n.
  const ListItem second = lv.ListItems().Item(2);
  EXPECT_EQ(second.Text(), QStringLiteral("A7"));
  EXPECT_EQ(second.SubItems(1), S("灌木林"));
  EXPECT_EQ(second.SubItems(3), QString());
  EXPECT_EQ(lv.CellText(2, 2), QStringLiteral("10"));
  EXPECT_EQ(second.Tag().toString(), QStringLiteral("A7"));
  EXPECT_EQ(second.Index(), 2);
}

TEST_F(PatchList, HandlesFollowTheirRowsThroughRemoveAndSort) {
  // In Fatal mode the tester aborts the run as soon as a removal, sort or insertion breaks the
  // rules for Qt models.
  QAbstractItemModelTester tester(lv.View()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  const ListItem first = lv.ListItems().Item(1);
  const ListItem last = lv.ListItems().Item(3);
  last.SetSelected(true);
  // Removing A7 shifts c3 from 3 to 2, and its handle must report the new place.
  ASSERT_TRUE(lv.ListItems().Remove(2));
  EXPECT_EQ(lv.ListItems().Count(), 2);
  EXPECT_EQ(last.Index(), 2);
  EXPECT_EQ(last.Text(), QStringLiteral("c3"));

  lv.SetSortKey(0);
  lv.SetSortOrder(ctl::lvwDescending);
  lv.SetSorted(true);
  EXPECT_EQ(Column(lv, 0), (QStringList{QStringLiteral("c3"), QStringLiteral("b12")}));
  EXPECT_EQ(first.Index(), 2);
  EXPECT_EQ(lv.SelectedItem(), last);  // the selection stays on its row

  // While Sorted is on, added rows take their places.
  lv.ListItems().Add(QStringLiteral("a1"));
  lv.ListItems().Add(QStringLiteral("Z9"));
  // Without regard to case, descending order is Z9, c3, b12, a1. By character code the capital Z
  // would fall behind the small letters.
  EXPECT_EQ(Column(lv, 0), (QStringList{QStringLiteral("Z9"), QStringLiteral("c3"),
                                        QStringLiteral("b12"), QStringLiteral("a1")}));
  EXPECT_TRUE(lv.ListItems().Remove(first));
  EXPECT_FALSE(first);
  // The handle went dead with its row, so a second removal is refused instead of hitting the row
  // that moved up.
  EXPECT_FALSE(lv.ListItems().Remove(first));
  lv.ListItems().Clear();
  EXPECT_FALSE(last);
  EXPECT_EQ(lv.ListItems().Count(), 0);
  // A new row after Clear is not mistaken for an old handle.
  const ListItem fresh = lv.ListItems().Add(QStringLiteral("new"));
  EXPECT_FALSE(last);
  // Both handles would mean the same row if they compared by position or reused storage, so a dead
  // handle must differ from a live one.
  EXPECT_NE(fresh, last);
}

TEST_F(PatchList, TextSortIgnoresCaseAndKeysSortStably) {
  lv.SetSortKey(0);
  lv.SetSorted(true);
  EXPECT_EQ(Column(lv, 0), (QStringList{QStringLiteral("A7"), QStringLiteral("b12"), QStringLiteral("c3")}));
  // As text, 10 comes before 3 and 9.
  lv.SetSortKey(2);
  EXPECT_EQ(Column(lv, 2), (QStringList{QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("9")}));

  // Switching Sorted off leaves the rows as they stand, 10, 3, 9, and the keys below are given in
  // that order.
  lv.SetSorted(false);
  // Equal keys keep their order, in both directions.
  lv.SortByKeys({5, 1, 5}, ctl::lvwAscending);
  EXPECT_EQ(Column(lv, 2), (QStringList{QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("9")}));
  // Now 3 has key 1 and the other two have 5. Descending puts 3 last and must still keep 10 before
  // 9, which simply reversing an ascending result would not do.
  lv.SortByKeys({1, 5, 5}, ctl::lvwDescending);
  EXPECT_EQ(Column(lv, 2), (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("3")}));
  lv.SortByKeys({1, 2}, ctl::lvwAscending);  // wrong count: nothing happens
  EXPECT_EQ(Column(lv, 2), (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("3")}));
}

TEST_F(PatchList, UserCheckRaisesItemCheckAndHeaderClickRaisesColumnClick) {
  lv.SetCheckboxes(true);
  lv.resize(600, 200);
  lv.show();
  // The clicks below need laid-out rows and a header on screen, so the window has to be exposed
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lv));
  QSignalSpy checks(&lv, &ctl::ListView::ItemCheck);
  QSignalSpy clicks(&lv, &ctl::ListView::ItemClick);
  QSignalSpy columns(&lv, &ctl::ListView::ColumnClick);

  const ListItem item = lv.ListItems().Item(2);
  item.SetChecked(true);  // from code: no event
  EXPECT_EQ(checks.count(), 0);
  QAbstractItemModel* m = lv.View()->model();
  EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // Writing the check state through the model is the route the view takes for a click on the box,
  // so this counts as the user's doing and raises ItemCheck.
  ASSERT_TRUE(m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  ASSERT_EQ(checks.count(), 1);
  EXPECT_EQ(checks.at(0).at(0).value<ListItem>().Index(), 1);
  EXPECT_TRUE(lv.ListItems().Item(1).Checked());

  // The click lands on a sub-item in the second column, yet it must report and select the whole
  // item c3.
  const QRect cell = lv.View()->visualRect(m->index(2, 1));
  QTest::mouseClick(lv.View()->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).value<ListItem>().Text(), QStringLiteral("c3"));
  EXPECT_EQ(lv.SelectedItem().Text(), QStringLiteral("c3"));

  QHeaderView* header = lv.View()->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
  ASSERT_EQ(columns.count(), 1);
  EXPECT_EQ(columns.at(0).at(0).value<ctl::ColumnHeader>().Text(), S("小班号"));
}

TEST(ListView, MultiSelectKeepsSeveralRowsSelected) {
  ctl::ListView lv;
  lv.ColumnHeaders().Add(QStringLiteral("a"));
  for (int i = 0; i < 4; ++i) lv.ListItems().Add(QString::number(i));
  lv.ListItems().Item(1).SetSelected(true);
  lv.ListItems().Item(3).SetSelected(true);
  // With single selection, picking row 3 dropped row 1. After SetMultiSelect the selections add
  // up.
  EXPECT_FALSE(lv.ListItems().Item(1).Selected());  // single selection
  lv.SetMultiSelect(true);
  lv.ListItems().Item(1).SetSelected(true);
  EXPECT_TRUE(lv.ListItems().Item(1).Selected());
  EXPECT_TRUE(lv.ListItems().Item(3).Selected());
  lv.ListItems().Item(3).SetSelected(false);
  EXPECT_FALSE(lv.ListItems().Item(3).Selected());
  EXPECT_EQ(lv.SelectedItem().Text(), QStringLiteral("0"));
}

TEST(ListView, FilledListScreenshotShowsChineseText) {
  ctl::ListView lv;
  lv.SetCheckboxes(true);
  lv.SetFullRowSelect(true);
  lv.ColumnHeaders().Add(S("图斑号"), 2000);
  lv.ColumnHeaders().Add(S("图斑类型"), 1400);
  lv.ColumnHeaders().Add(S("户主姓名"), 1600);
  const char* names[] = {"张三", "李四", "王五", "赵六", "孙七"};
  for (int i = 0; i < 5; ++i) {
    const ListItem item = lv.ListItems().Add(QStringLiteral("51082%1").arg(i));
    item.SetSubItems(1, i % 2 ? S("灌木林地") : S("乔木林地"));
    item.SetSubItems(2, QString::fromUtf8(names[i]));
    item.SetChecked(i % 2 == 0);
    // The red text is on row 4 while row 2 is selected, so the highlight colours don't replace it.
    if (i == 3) item.SetForeColor(Qt::red);
  }
  lv.ListItems().Item(2).SetSelected(true);
  lv.resize(420, 180);
  lv.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lv));
  const QImage shot = lv.grab().toImage();
  ASSERT_FALSE(shot.isNull());

  // The environment variable chooses the output folder; when it is unset or empty, the picture
  // goes to a screenshots folder under the working directory.
  QString dir = qEnvironmentVariable("TARVOKIN_TEST_OUTPUT_DIR");
  if (dir.isEmpty()) dir = QDir::currentPath() + QStringLiteral("/screenshots");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString path = dir + QStringLiteral("/ListView.png");
  ASSERT_TRUE(shot.save(path, "PNG")) << path.toStdString();

  // Text, header and selection show as several colours, and the red row too.
  QSet<QRgb> colours;
  bool red = false;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) {
      const QColor c = shot.pixelColor(x, y);
      colours.insert(c.rgb());
      // The loose limits also accept pixels of the red text blended a little with the background
      // by antialiasing.
      red = red || (c.red() > 150 && c.green() < 90 && c.blue() < 90);
    }
  EXPECT_GT(colours.size(), 8);
  EXPECT_TRUE(red);
}

TEST(ListView, HandlesOutliveTheList) {
  // The handles are declared outside the block so that they are still there after the list is
  // destroyed. They must then answer with empty values and not reach into freed memory.
  ListItem item;
  ctl::ColumnHeader header;
  {
    ctl::ListView lv;
    header = lv.ColumnHeaders().Add(QStringLiteral("a"));
    item = lv.ListItems().Add(QStringLiteral("t"));
    ASSERT_TRUE(item);
  }
  EXPECT_FALSE(item);
  EXPECT_EQ(item.Text(), QString());
  EXPECT_EQ(item.Index(), 0);
  EXPECT_FALSE(header);
}
