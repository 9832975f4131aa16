// Labels from a linked table: features and rows matched on key pairs by the
// table column's type, the extra condition, names checked against the
// database, keys with quotes, the label's place by shape type, opening the
// database on Link and Show, the table read anew at each redraw, and a
// picture of the labels over a small map.

#include <gtest/gtest.h>

#include <QDate>

#include "data/ClsDbOper.h"
#include "maptools/thematic/MoLayerLabelDB.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/maptools/thematic/ValueLayers.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedResponder;

namespace {

const QString kReferences = QStringLiteral(TARVOKIN_TEST_DATA_DIR "/maptools/thematic");

QString JetString(const QString& path) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

// The rows are chosen for the cases below. A1 occurs twice, with 序号 1 and 5, to show which row
// wins and what a condition changes. Two keys contain a quote, doubled here as SQL asks. B0 has 序号
// 0, the row found by values that are no number, and N has a key but a NULL name.
const QStringList kTable = {
    QStringLiteral("create table 林班 (编号 VarChar(20), 序号 Long, 日期 DateTime, 名称 VarChar(40), "
                   "有效 Bit, 面积 Double)"),
    QStringLiteral("insert into 林班 values ('A1', 1, #2020-01-05#, '甲', True, 1.5)"),
    QStringLiteral("insert into 林班 values ('A2', 2, #2021-03-04#, '乙', True, 2)"),
    QStringLiteral("insert into 林班 values ('O''Brien', 3, #2022-02-02#, '欧', False, 3)"),
    QStringLiteral("insert into 林班 values ('张''三', 4, null, '张', False, 4)"),
    QStringLiteral("insert into 林班 values ('A1', 5, #2020-01-05#, '甲二', True, 5)"),
    QStringLiteral("insert into 林班 values ('B0', 0, null, '零', False, 0)"),
    QStringLiteral("insert into 林班 values ('N', 6, null, null, False, 6)"),
};

// The layer has no 名称 column, so a label can come only from the linked table.
mo::TableDesc PlotFields() {
  return TableOf({{"编号", mo::moString, 20}, {"序号", mo::moLong, 9}, {"日期", mo::moDate}});
}

// Six plots along y = 20: keys A1, A2, O'Brien, 张'三, N (a NULL label) and
// ZZ (no row).
std::vector<Feature> Plots() {
  // Only A1 has the same date as its row; O'Brien's 1999 contradicts the table's 2022, and the
  // others have none. 序号 agrees with the table for the first five plots.
  return {{mo::Point(20, 20), {QStringLiteral("A1"), 1, QDate(2020, 1, 5)}},
          {mo::Point(60, 20), {QStringLiteral("A2"), 2, QVariant()}},
          {mo::Point(100, 20), {QStringLiteral("O'Brien"), 3, QDate(1999, 1, 1)}},
          {mo::Point(140, 20), {QStringLiteral("张'三"), 4, QVariant()}},
          {mo::Point(180, 20), {QStringLiteral("N"), 6, QVariant()}},
          {mo::Point(220, 20), {QStringLiteral("ZZ"), 9, QVariant()}}};
}

// Writes each label as text@x,y, so that one list comparison checks the text, the place and the
// order together.
QStringList Texts(const std::vector<MoLayerLabelDB::Label>& labels) {
  QStringList out;
  for (const auto& l : labels) out << QStringLiteral("%1@%2,%3").arg(l.text).arg(l.at.X()).arg(l.at.Y());
  return out;
}

QFont Cjk(double points) {
  QFont f(QStringLiteral("Noto Sans CJK SC"));
  f.setPointSizeF(points);
  return f;
}

class LinkedLabels : public MapOnForm {
 protected:
  // The base class goes first, since the database is written into the directory it provides.
  void SetUp() override {
    MapOnForm::SetUp();
    db = dir.path() + QStringLiteral("/林班.mdb");
    ASSERT_TRUE(datatest::MakeDatabase(db, kTable));
    ASSERT_TRUE(map.Layers().Add(ValueLayer(dir.path(), QStringLiteral("样地"), mo::moShapeTypePoint,
                                            PlotFields(), Plots(), MarkerSymbol(0x000000))));
    Frame();
  }
  // Links the top layer, shows the labels and returns them from a fresh reading of the table. Link
  // and Show are expected to succeed even for a wrong table, column or condition: Link fails only
  // when the database cannot be opened, and wrong names show up as an empty list.
  std::vector<MoLayerLabelDB::Label> LabelsOf(const QStringList& layerFields, const QStringList& tableFields,
                                              const QString& condition = QString(),
                                              const QString& labelField = QStringLiteral("名称"),
                                              const QString& table = QStringLiteral("林班")) {
    MoLayerLabelDB labels;
    EXPECT_TRUE(labels.Link(&map, JetString(db), 0, table, layerFields, tableFields, false));
    labels.Show(labelField, Cjk(9), 0x0000FF, 0, condition);
    EXPECT_TRUE(labels.Shown());
    return labels.Labels(true);
  }

  QString db;
};

}  // namespace

TEST_F(LinkedLabels, FeaturesAndRowsMatchOnTheKeyPairsByTheColumnsType) {
  const QString n = QStringLiteral("编号"), s = QStringLiteral("序号"), d = QStringLiteral("日期");
  struct Case {
    const char* rule;
    // The two lists are paired by index: layer[i] is compared with table[i].
    QStringList layer, table;
    QStringList expected;
  };
  // Worked through: with 编号 alone, A1 finds two rows and takes the first, 甲. Compared with the
  // number column 序号, each text key counts as 0 and finds B0, so all six plots get 零. With the
  // date added, A1 matches on both pairs and O'Brien fails on the date, while A2 and 张'三 have no
  // date and match on the key alone. A pair on the logical column is passed over, and with no pair
  // left there are no labels, instead of the first row for every plot.
  const Case cases[] = {
      {"one text key; a NULL label and a key without row give none",
       {n}, {n}, {"甲@20,20", "乙@60,20", "欧@100,20", "张@140,20"}},
      {"two pairs, the first matching row wins", {n, s}, {n, s}, {"甲@20,20", "乙@60,20", "欧@100,20", "张@140,20"}},
      {"pairs go by position", {s, n}, {n, s}, {}},
      {"a feature value that is no number compares as 0",
       {n}, {s}, {"零@20,20", "零@60,20", "零@100,20", "零@140,20", "零@180,20", "零@220,20"}},
      {"a feature value that is no date leaves its pair out", {n, d}, {n, d}, {"甲@20,20", "乙@60,20", "张@140,20"}},
      {"a logical column adds nothing", {n, s}, {n, QStringLiteral("有效")},
       {"甲@20,20", "乙@60,20", "欧@100,20", "张@140,20"}},
      {"no pair adding anything labels nothing", {s}, {QStringLiteral("有效")}, {}},
      {"key lists of different lengths", {n}, {n, s}, {}},
      {"a key column the table does not have", {n}, {QStringLiteral("没有")}, {}},
      {"a key field the layer does not have", {QStringLiteral("没有")}, {n}, {}},
      {"no key pairs at all", {}, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(LabelsOf(c.layer, c.table)), c.expected) << c.rule;
}

TEST_F(LinkedLabels, TheConditionNarrowsTheRowsAfterTheKeys) {
  const QStringList key = {QStringLiteral("编号")};
  struct Case {
    const char* condition;
    QStringList expected;
  };
  // With 序号 > 1 the first A1 row drops out and the second, 甲二, takes its place. The condition has
  // to be bracketed as a whole: "and" binds more tightly than "or", so otherwise 序号 = 3 alone
  // would be enough and plots with other keys would get 欧. A condition that cannot be run gives no
  // labels.
  const Case cases[] = {
      {"序号 > 1", {"甲二@20,20", "乙@60,20", "欧@100,20", "张@140,20"}},
      // The keys and the whole condition: an "or" never matches another key's row.
      {"序号 = 2 or 序号 = 3", {"乙@60,20", "欧@100,20"}},
      {"名称 = '欧'", {"欧@100,20"}},
      {"序号 >", {}},
      {"没有 = 1", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Texts(LabelsOf(key, key, QString::fromUtf8(c.condition))), c.expected) << c.condition;
}

TEST_F(LinkedLabels, TablesAndColumnsAreCheckedAgainstTheDatabase) {
  const QStringList key = {QStringLiteral("编号")};
  struct Case {
    const char* table;
    const char* label;
    bool labelled;
  };
  // A name has to equal one in the database as it stands. That is why even 林班 in square brackets
  // is refused, like any name with further SQL behind it.
  const Case cases[] = {
      {"林班", "名称", true},
      {"林班", "没有", false},
      {"没有", "名称", false},
      {"林班 where 1=0; drop table 林班", "名称", false},
      {"林班", "名称 from 林班; drop table 林班 --", false},
      {"[林班]", "名称", false},
      {"林班]", "名称", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LabelsOf(key, key, QString(), QString::fromUtf8(c.label), QString::fromUtf8(c.table)).empty(),
              !c.labelled)
        << c.table << " / " << c.label;
  // Opens the database anew to see that the table is still there after the names that carry a drop
  // statement.
  ClsDbOper check;
  ASSERT_TRUE(check.OpenDataBase(JetString(db), false));
  EXPECT_TRUE(check.GetTablesName().contains(QStringLiteral("林班")));
}

TEST_F(LinkedLabels, PointsAreLabelledOnThePointLinesAndPolygonsOnTheirExtentsCentre) {
  const mo::TableDesc key = TableOf({{"编号", mo::moString, 20}});
  // Each added layer goes on top, so after the next two calls the line is index 0, this polygon 1
  // and the plots 2; index 3 names nothing.
  ASSERT_TRUE(map.Layers().Add(ValueLayer(
      dir.path(), QStringLiteral("林区"), mo::moShapeTypePolygon, key,
      {{mo::Polygon(mo::Points{mo::Point(0, 0), mo::Point(0, 100), mo::Point(40, 100), mo::Point(40, 40),
                               mo::Point(100, 40), mo::Point(100, 0)}),
        {QStringLiteral("A1")}}},
      FillSymbol(0xDDEEDD))));
  ASSERT_TRUE(map.Layers().Add(ValueLayer(dir.path(), QStringLiteral("林道"), mo::moShapeTypeLine, key,
                                          {{mo::Line(mo::Points{mo::Point(10, 10), mo::Point(30, 50)}),
                                            {QStringLiteral("A2")}}},
                                          mo::Symbol())));
  MoLayerLabelDB labels;
  const QStringList n = {QStringLiteral("编号")};
  ASSERT_TRUE(labels.Link(&map, JetString(db), 0, QStringLiteral("林班"), n, n, false));
  labels.Show(QStringLiteral("名称"), Cjk(9), 0, 0, QString());
  // The line's extent runs from (10, 10) to (30, 50), so its centre is (20, 30).
  EXPECT_EQ(Texts(labels.Labels(true)), QStringList{"乙@20,30"});
  // No Show follows: a new Link keeps the labels shown, with the same label field, and only
  // changes the layer they belong to.
  ASSERT_TRUE(labels.Link(&map, JetString(db), 1, QStringLiteral("林班"), n, n, false));
  EXPECT_EQ(Texts(labels.Labels(true)), QStringList{"甲@50,50"}) << "outside the L-shaped patch";
  // Link still succeeds, as it depends on the database alone; the wrong index shows only in the
  // empty list.
  ASSERT_TRUE(labels.Link(&map, JetString(db), 3, QStringLiteral("林班"), n, n, false));
  EXPECT_TRUE(labels.Labels(true).empty()) << "an index that names no layer";
}

TEST_F(LinkedLabels, ShowOpensSilentlyAndLinkSaysWhyItFailed) {
  const QStringList n = {QStringLiteral("编号")};
  ScriptedResponder boxes;
  {
    MoLayerLabelDB never;
    never.Show(QStringLiteral("名称"), Cjk(9), 0, 0, QString());
    EXPECT_FALSE(never.Shown()) << "Show before any Link";
  }
  const QString later = dir.path() + QStringLiteral("/以后.mdb");
  MoLayerLabelDB labels;
  // The file does not exist yet, so Link fails, but it keeps its settings. The later Show relies
  // on them when it tries to open the database again.
  EXPECT_FALSE(labels.Link(&map, JetString(later), 0, QStringLiteral("林班"), n, n, false));
  labels.Show(QStringLiteral("名称"), Cjk(9), 0, 0, QString());
  EXPECT_FALSE(labels.Shown());
  EXPECT_TRUE(labels.Labels(true).empty());
  // The database becomes reachable: the next Show draws.
  ASSERT_TRUE(datatest::MakeDatabase(later, kTable));
  labels.Show(QStringLiteral("名称"), Cjk(9), 0, 0, QString());
  EXPECT_TRUE(labels.Shown());
  // Four of the six plots: N has a NULL name and ZZ has no row.
  EXPECT_EQ(labels.Labels(true).size(), 4u);
  // Covers all the failed attempts so far, those of Show included: with the last argument of Link
  // false, none may put up a message box.
  EXPECT_TRUE(boxes.Prompts().empty());
  // With Prompt, a failing open says so.
  boxes.Msg(vb::vbOK);
  EXPECT_FALSE(labels.Link(&map, JetString(dir.path() + QStringLiteral("/没有.mdb")), 0, QStringLiteral("林班"), n,
                           n, true));
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
  // The mask 0x70 picks out the icon bits of the message box flags, so the check does not depend
  // on which buttons are shown.
  EXPECT_EQ(boxes.Prompts()[0].buttons & 0x70, vb::vbCritical);
}

TEST_F(LinkedLabels, ShowTakesTheColourRotationAndFontAndHideStops) {
  const QStringList n = {QStringLiteral("编号")};
  MoLayerLabelDB labels;
  ASSERT_TRUE(labels.Link(&map, JetString(db), 0, QStringLiteral("林班"), n, n, false));
  // Every attribute differs from a plain font except strikeout, which is left off to show that it
  // is not switched on along with the others.
  QFont font = Cjk(14);
  font.setBold(true);
  font.setItalic(true);
  font.setUnderline(true);
  labels.Show(QStringLiteral("名称"), font, 0x00FF00, 30, QString());
  const mo::TextSymbol& t = labels.TextSymbol();
  EXPECT_EQ(t.Color(), 0x00FF00);
  EXPECT_EQ(t.Rotation(), 30);
  EXPECT_EQ(t.Font().family(), font.family());
  EXPECT_EQ(t.Font().pointSizeF(), 14);
  EXPECT_TRUE(t.Font().bold() && t.Font().italic() && t.Font().underline());
  EXPECT_FALSE(t.Font().strikeOut());
  labels.Hide();
  EXPECT_FALSE(labels.Shown());
  // Even when asked to read the table anew, a hidden object returns nothing.
  EXPECT_TRUE(labels.Labels(true).empty());
}

TEST_F(LinkedLabels, TheTableIsReadOncePerRedrawSoAChangeShowsAtTheNext) {
  const QStringList n = {QStringLiteral("编号")};
  MoLayerLabelDB labels;
  ASSERT_TRUE(labels.Link(&map, JetString(db), 0, QStringLiteral("林班"), n, n, false));
  labels.Show(QStringLiteral("名称"), Cjk(9), 0, 0, QString());
  ASSERT_EQ(Texts(labels.Labels(true)).value(0), QStringLiteral("甲@20,20"));
  // A second connection makes the change, so the labels can learn of it only by reading the table
  // again.
  VBDbOper other;
  ASSERT_TRUE(other.OpenDataBaseAccess(db, QString(), true));
  ASSERT_TRUE(other.Query(QStringLiteral("update 林班 set 名称='新' where 序号=1"), true));
  // With false the rows read before are used again; with true the table is read anew, as at the
  // start of a redraw.
  EXPECT_EQ(Texts(labels.Labels(false)).value(0), QStringLiteral("甲@20,20")) << "the same redraw";
  EXPECT_EQ(Texts(labels.Labels(true)).value(0), QStringLiteral("新@20,20")) << "the next redraw";
  // Driven by the map: the first layer event of a redraw reads the table,
  // also when the labelled layer is not the first one drawn.
  ASSERT_TRUE(map.Layers().Add(ValueLayer(dir.path(), QStringLiteral("林区"), mo::moShapeTypePolygon,
                                          TableOf({{"编号", mo::moString, 20}}),
                                          {{Box(200, 100, 230, 150), {QStringLiteral("X")}}}, FillSymbol(0x99CCFF))));
  // The plots are now index 1, under the new polygon layer.
  ASSERT_TRUE(labels.Link(&map, JetString(db), 1, QStringLiteral("林班"), n, n, false));
  labels.Show(QStringLiteral("名称"), Cjk(12), 0, 0, QString());
  const QImage before = Picture();
  ASSERT_TRUE(other.Query(QStringLiteral("update 林班 set 名称='甲' where 序号=1"), true));
  // Neither Link nor Show is called between the two pictures, so the redraw itself has to fetch
  // the changed name.
  const QImage after = Picture();
  EXPECT_NE(after, before);
  // Show starts afresh; the equal picture below proves that the redraw before it had already taken
  // up the whole change.
  labels.Show(QStringLiteral("名称"), Cjk(12), 0, 0, QString());
  EXPECT_EQ(Picture(), after);
}

TEST_F(LinkedLabels, LabelsAreDrawnOverEveryLayer) {
  // A patch over the plots: the labels of the last pass lie on top of it.
  ASSERT_TRUE(map.Layers().Add(ValueLayer(dir.path(), QStringLiteral("林区"), mo::moShapeTypePolygon,
                                          TableOf({{"编号", mo::moString, 20}}),
                                          {{Box(40, 0, 120, 60), {QStringLiteral("X")}}}, FillSymbol(0x99CCFF))));
  // The patch covers the plots at (60, 20) and (100, 20), so labels drawn together with the plots'
  // layer would be hidden there. The picture is taken after the patch is added and serves both as
  // the state before Show and as the one after Hide.
  const QImage plain = Picture();
  MoLayerLabelDB labels;
  const QStringList n = {QStringLiteral("编号")};
  ASSERT_TRUE(labels.Link(&map, JetString(db), 1, QStringLiteral("林班"), n, n, false));
  EXPECT_EQ(Picture(), plain) << "Link draws nothing";
  labels.Show(QStringLiteral("名称"), Cjk(10), 0x0000C0, 0, QString());
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(), QStringLiteral("bars-labels"), 48, 40));
  labels.Hide();
  EXPECT_EQ(Picture(), plain);
}
