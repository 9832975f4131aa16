// The navigation trees of the main window: the household tree and the five
// certificate trees, node by node, their page captions, the reload chain of
// each role under the start progress window, and loads that fail.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include "app/TreeLoaders.h"
#include "app/frmMain.h"
#include "app/frmStartProgressBar.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/bar/ActiveBar.h"
#include "platform/ctl/TreeView.h"
#include "platform/vb/App.h"
#include "tests/support/ScriptedResponder.h"

// gtest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which these macros open when Qt is built inside one. With it a failed comparison prints
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::ScriptedResponder;

// A county of two townships: 甲镇 (villages 一村, 二村) and 乙镇 (三村),
// with households and certificates around every rule of the trees, and
// rows that must stay out (another county, unregistered regions).
const char* const kFixture[] = {
    "insert into 地区管理 (编号, 名称) values ('99010101','甲镇'),('99010102','乙镇'),"
    "('9901010101','一村'),('9901010102','二村'),('9901010201','三村'),"
    "('9901010301','孤村'),('99020101','外镇'),('9902010101','外村')",
    "insert into 林户 (编号, 嘎查村编号, 单位或个人) values "
    "('H01','9901010101','张三'),('H04','9901010101','张三'),('H02','9901010101','李四'),"
    "('H03','9901010102',null),('H06','9901010201','王五 '),"
    "('H07','9901010301','无镇户'),('H08','9902010101','外县户'),('H09','9901010199','无村户')",
    // Patches P<n> in the household's village; P11b differs from P11 in 林地权属.
    "insert into 图斑 (编号, 嘎查村编号, 林地权属, 林木权属) values "
    "('P1','9901010101','集体','个人'),('P2','9901010101','集体','个人'),"
    "('P3','9901010101','集体','个人'),('P4','9901010101','集体','个人'),"
    "('P5','9901010201','集体','个人'),('P6','9901010101','集体','个人'),"
    "('P7','9901010101','集体','个人'),('P8','9901010101','集体','个人'),"
    "('P9','9901010101','集体','个人'),('P10','9901010101','集体','个人'),"
    "('P11','9901010201','集体','个人'),('P11b','9901010201','国有','个人'),"
    "('P13','9902010101','集体','个人'),('P14','9901010102','集体','个人')",
    "insert into 林权证 (编号, 状态, 林权证字号) values "
    "('C1','申请',null),('C2','申请',null),('C3','申请',null),('C4','申请',null),"
    "('C5','待审批',null),('C6','正常','2023_10'),('C7','正常','2023_9'),"
    "('C8','正常','2022_100'),('C9','正常','2021_1'),('C10','正常','abc'),"
    "('C11','待打印','2024_3'),('C12','注销','2020_1'),('C13','注销','2020_2'),"
    "('C14','注销','2020_5')",
    "insert into 林户图斑 (林户编号, 图斑编号, 林权证编号) values "
    "('H01','P1','C1'),('H01','P2','C2'),('H01','P3','C3'),('H02','P4','C4'),"
    "('H06','P5','C5'),('H01','P6','C6'),('H01','P7','C7'),('H01','P8','C8'),"
    "('H02','P9','C9'),('H01','P10','C10'),('H06','P11','C11'),('H06','P11b','C11'),"
    "('H08','P13','C13'),('H03','P14','C14')",
};

// The nodes of a tree, one a line, indented by level:
// "image/selected text [tag] {key}" with "x" for a checked node.
QString Dump(const ctl::Node& first, int depth = 0) {
  // The walk follows Next() from the node it is given and then recurses into Child(), so a caller
  // must pass the first sibling or the earlier ones are missing. A node without children passes an
  // empty node down, which ends the inner loop at once and adds nothing.
  QString out;
  for (ctl::Node n = first; n; n = n.Next()) {
    out += QString(depth * 2, QLatin1Char(' ')) + QString::number(n.Image());
    // An image index of 0 counts as unset and leaves out the slash: the county prints as "14", a
    // household as "2/3".
    if (n.SelectedImage()) out += QLatin1Char('/') + QString::number(n.SelectedImage());
    out += QLatin1Char(' ') + n.Text() + QStringLiteral(" [") + n.Tag().toString() + QLatin1Char(']');
    if (!n.Key().isEmpty()) out += QStringLiteral(" {") + n.Key() + QLatin1Char('}');
    if (n.Checked()) out += QStringLiteral(" x");
    out += QLatin1Char('\n');
    out += Dump(n.Child(), depth + 1);
  }
  return out;
}
QString Dump(ctl::TreeView& tree) {
  // Nodes are counted from 1, and the first one in the collection need not be the first at the top
  // level, hence the climb to the root and back to its first sibling. An empty tree has no item 1
  // and dumps as an empty string.
  return tree.Nodes().Count() ? Dump(tree.Nodes().Item(1).Root().FirstSibling()) : QString();
}

// The bars of the start window as it closes: "value/max" per tree (a bar
// that no tree set up stays at 0/100).
class StartWindowWatch : public QObject {
 public:
  // The start window is created and destroyed inside the load, so a test has no pointer to filter
  // on. A filter on the application sees the events of its widgets, and the cast in eventFilter
  // picks out the right window.
  StartWindowWatch() { qApp->installEventFilter(this); }
  ~StartWindowWatch() override { qApp->removeEventFilter(this); }
  QStringList bars;
  int shown = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<frmStartProgressBar*>(o);
    if (w && e->type() == QEvent::Show) ++shown;
    // The values are read at Hide because the window is gone once the load returns. The check for
    // an empty list keeps the first closing only; a watch therefore serves one load, and a test
    // needs a new one for the next.
    if (w && e->type() == QEvent::Hide && bars.isEmpty()) {
      for (int i = 1; i <= 6; ++i) {
        ctl::ProgressBar* b = w->Bar(i);
        bars << QStringLiteral("%1/%2").arg(b->Value()).arg(b->Max());
      }
    }
    // False passes the event on to its receiver, so watching doesn't change how the window
    // behaves.
    return false;
  }
};

// gtest builds a new fixture for each test, so every test works on its own copy of the database
// and may delete rows or drop tables. The database connection and the user context are shared by
// the process, which is why TearDown resets them.
class NavigationTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    const QString db = mDir.filePath(QStringLiteral("林权.fpd"));
    ASSERT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), db));
    // QFile::copy carries the permissions of the source over to the copy. If the template is
    // read-only, the inserts below would fail without this.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false));
    // The rows go in through the same connection that the trees read from. A failed statement ends
    // SetUp, and gtest then skips the test body but still runs TearDown.
    for (const char* sql : kFixture) ASSERT_TRUE(myDbProject().Query(QString::fromUtf8(sql)));
    myUnitName() = QStringLiteral("示例旗");
    // The county code is the prefix that decides what belongs here: township 99010101 starts with
    // 990101 and is in, 99020101 is out.
    myUnitCode() = QStringLiteral("990101");
    myUserRole() = QStringLiteral("经办人");
    main = std::make_unique<frmMain>();
    // The form's tree pointers are redirected to the fixture's own controls, so a test can inspect
    // them directly. Every load must come after this loop.
    ctl::TreeView** members[] = {&main->TreeView1, &main->TreeView2, &main->TreeView3,
                                 &main->TreeView4, &main->TreeView5, &main->TreeView6};
    for (int i = 0; i < 6; ++i) {
      *members[i] = &trees[i];
      // Index 0 is the household tree, which has no checkboxes; the five certificate trees have
      // them.
      trees[i].SetCheckboxes(i > 0);
    }
  }
  void TearDown() override {
    // The form goes first, while the database is still open and the trees it points to still
    // exist. After a SetUp that stopped early it is null, and reset() does nothing.
    main.reset();
    myDbProject().CloseDataBase();
    myUnitName().clear();
    myUnitCode().clear();
    myUserRole().clear();
  }
  QString Caption(const char* page) {
    // The child band is found by its fixed name, such as 林户列表, while its caption also carries the
    // count, such as 林户列表[5].
    return main->ActiveBar31->Bands(QStringLiteral("导航栏"))->ChildBands(QString::fromUtf8(page))->Caption();
  }
  void Mark(int tree) {
    for (int i = 1; i <= trees[tree - 1].Nodes().Count(); ++i)
      trees[tree - 1].Nodes().Item(i).SetChecked(true);
  }

  QTemporaryDir mDir;
  ctl::TreeView trees[6];
  std::unique_ptr<frmMain> main;
};

// Five of the eight households qualify. H07 is left out because its village has no registered
// township, H08 because it lies in another county, H09 because its village is not registered. In a
// village the order is by name and then id, so both 张三 come before 李四. H03 has a null name and
// shows a blank text; the trailing space of H06's name is cut.
const char* const kHouseholds =
    "14 示例旗 [990101] {QX990101}\n"
    "  15 甲镇 [99010101] {QX990101XZ99010101}\n"
    "    16 一村 [9901010101] {QX990101XZ99010101GC9901010101}\n"
    "      2/3 张三 [H01]\n"
    "      2/3 张三 [H04]\n"
    "      2/3 李四 [H02]\n"
    "    16 二村 [9901010102] {QX990101XZ99010101GC9901010102}\n"
    "      2/3  [H03]\n"
    "  15 乙镇 [99010102] {QX990101XZ99010102}\n"
    "    16 三村 [9901010201] {QX990101XZ99010102GC9901010201}\n"
    "      2/3 王五 [H06]\n";

TEST_F(NavigationTrees, HouseholdTreeListsTheCountysHouseholdsByTownshipAndVillage) {
  // False loads this tree alone; true would go on through the role's other trees under the start
  // window.
  main->LoadTreeView1(false);
  EXPECT_EQ(Dump(trees[0]), QString::fromUtf8(kHouseholds));
  EXPECT_EQ(Caption("林户列表"), QStringLiteral("林户列表[5]"));
  // Townships open, villages closed; no node selected.
  const ctl::Node county = trees[0].Nodes().Item(QStringLiteral("QX990101"));
  EXPECT_TRUE(county.Expanded());
  EXPECT_TRUE(county.Child().Expanded());
  EXPECT_FALSE(county.Child().Child().Expanded());
  EXPECT_TRUE(trees[0].SelectedItem().IsNothing());
  // The household of an id is found without a walk.
  ASSERT_EQ(trees[0].Nodes().ItemsByTag(QStringLiteral("H06")).size(), 1);
  EXPECT_EQ(trees[0].Nodes().ItemsByTag(QStringLiteral("H06")).front().Image(), 2);
}

TEST_F(NavigationTrees, CertificateTreesListOneStatusEach) {
  const struct {
    int tree;
    const char* caption;
    const char* nodes;
  } cases[] = {
      // A household's certificates numbered from 1, again from 1 for the next.
      {2, "申请[4]",
       "14 示例旗 [990101] {QX990101}\n"
       "  15 甲镇 [99010101] {QX990101XZ99010101}\n"
       "    16 一村 [9901010101] {QX990101XZ99010101GC9901010101}\n"
       "      2/3 张三 [H01] {QX990101XZ99010101GC9901010101LHIDH01}\n"
       "        12/13 1 [C1]\n"
       "        12/13 2 [C2]\n"
       "        12/13 3 [C3]\n"
       "      2/3 李四 [H02] {QX990101XZ99010101GC9901010101LHIDH02}\n"
       "        12/13 1 [C4]\n"},
      {3, "待审批[1]",
       "14 示例旗 [990101] {QX990101}\n"
       "  15 乙镇 [99010102] {QX990101XZ99010102}\n"
       "    16 三村 [9901010201] {QX990101XZ99010102GC9901010201}\n"
       "      2/3 王五 [H06] {QX990101XZ99010102GC9901010201LHIDH06}\n"
       "        12/13 1 [C5]\n"},
      // Patches differing in 林地权属: the certificate is listed twice.
      {4, "待打印[2]",
       "14 示例旗 [990101] {QX990101}\n"
       "  15 乙镇 [99010102] {QX990101XZ99010102}\n"
       "    16 三村 [9901010201] {QX990101XZ99010102GC9901010201}\n"
       "      12/13 2024_3-王五 [C11]\n"
       "      12/13 2024_3-王五 [C11]\n"},
      // By household, then year and number (9 before 10); a number of
      // another form comes last instead of failing the query.
      {5, "正常[5]",
       "14 示例旗 [990101] {QX990101}\n"
       "  15 甲镇 [99010101] {QX990101XZ99010101}\n"
       "    16 一村 [9901010101] {QX990101XZ99010101GC9901010101}\n"
       "      12/13 2022_100-张三 [C8]\n"
       "      12/13 2023_9-张三 [C7]\n"
       "      12/13 2023_10-张三 [C6]\n"
       "      12/13 abc-张三 [C10]\n"
       "      12/13 2021_1-李四 [C9]\n"},
      // Without patches, or of another county: not listed.
      {6, "注销[1]",
       "14 示例旗 [990101] {QX990101}\n"
       "  15 甲镇 [99010101] {QX990101XZ99010101}\n"
       "    16 二村 [9901010102] {QX990101XZ99010101GC9901010102}\n"
       "      12/13 2020_5- [C14]\n"},
  };
  // The first two entries are null so that the tree number, 2 to 6, is the index itself. No case
  // may use 0 or 1.
  void (frmMain::*loaders[])(bool) = {nullptr, nullptr, &frmMain::LoadTreeView2,
                                      &frmMain::LoadTreeView3, &frmMain::LoadTreeView4,
                                      &frmMain::LoadTreeView5, &frmMain::LoadTreeView6};
  for (const auto& c : cases) {
    Mark(c.tree);
    (main.get()->*loaders[c.tree])(false);
    EXPECT_EQ(Dump(trees[c.tree - 1]), QString::fromUtf8(c.nodes)) << c.tree;
    // The part before the bracket is the page's name: "申请[4]" gives 申请.
    const QString page = QString::fromUtf8(c.caption).section(QLatin1Char('['), 0, 0);
    EXPECT_EQ(main->ActiveBar31->Bands(QStringLiteral("导航栏"))->ChildBands(page)->Caption(),
              QString::fromUtf8(c.caption));
  }
}

// The trees read the tables; the saved queries 视图_林户 and 视图_林权证 are
// what they must agree with, row for row and in order. The reference rows
// come from the saved queries as the trees once read them.
TEST_F(NavigationTrees, TreesListWhatTheSavedQueriesList) {
  // More cases for the saved queries' rules: a co-owned patch (联户 differs
  // within a certificate), a patch in an unregistered village, a township
  // whose village sorts before another township's, two households of one
  // name, a household of another county with a certificate in this one, a
  // village without its township and a code of neither length.
  for (const char* sql : {
           "insert into 地区管理 (编号, 名称) values ('99010103','丙镇'),('9901010302','四村'),"
           "('9901010401','无镇村'),('990101031','短码村')",
           "insert into 林户 (编号, 嘎查村编号, 单位或个人) values ('H10','9901010302','赵六'),"
           "('H11','9901010302','赵六'),('H12','9901010302',' '),('H13','9901010401','无镇户'),"
           "('H14','990101031','短码户')",
           "insert into 图斑 (编号, 嘎查村编号, 林地权属, 林木权属) values "
           "('P20','9901010302','集体','个人'),('P21','9901010302','集体','个人'),"
           "('P22','9901010399','集体','个人'),('P23','9901010302','集体','个人'),"
           "('P24','9901010302','集体','个人'),('P25','9901010101','集体','个人'),"
           "('P26','9901010302','集体','个人'),('P27','9901010302','集体','个人')",
           "insert into 共有权利人 (编号, 图斑编号) values ('G1','P21')",
           "insert into 林权证 (编号, 状态, 林权证字号) values ('C20','正常','2023_2'),"
           "('C21','正常','2023_1'),('C22','申请',null),('C23','申请',null),('C24','注销','2020_9'),"
           "('C25','申请',null),('C26','申请',null)",
           "insert into 林户图斑 (林户编号, 图斑编号, 林权证编号) values "
           "('H11','P20','C20'),('H11','P21','C20'),('H10','P22','C21'),('H10','P23','C22'),"
           "('H12','P24','C23'),('H08','P25','C24'),('H13','P26','C25'),('H14','P27','C26')"})
    ASSERT_TRUE(myDbProject().Query(QString::fromUtf8(sql))) << sql;

  // Rows as "code name" of township, village, household and certificate.
  const auto viewRows = [](const QString& sql, const QVariantList& params, bool certificates,
                           bool byVillage = false) {
    ado::Recordset rs;
    // EXPECT is used because ASSERT returns without a value and does not compile in a lambda that
    // returns a list. After a failed query the loop below is guarded by IsNothing(), and the
    // comparison fails on the missing rows.
    EXPECT_TRUE(myDbProject().Query(sql, params, rs, false)) << sql.toStdString();
    QStringList out;
    // The certificate view names its place columns with this prefix, as in 林户苏木镇编号, and the
    // household view names them without it.
    const QString p = certificates ? QStringLiteral("林户") : QString();
    for (; !rs.IsNothing() && !rs.Eof(); rs.MoveNext()) {
      QString row = rs.Fields(p + QStringLiteral("苏木镇编号")).Value().toString() + ' ' +
                    rs.Fields(p + QStringLiteral("苏木镇")).Value().toString() + " | " +
                    rs.Fields(p + QStringLiteral("嘎查村编号")).Value().toString() + ' ' +
                    rs.Fields(p + QStringLiteral("嘎查村")).Value().toString() + " | ";
      if (certificates)
        row += (byVillage ? QStringLiteral("?") : rs.Fields(QStringLiteral("林户编号")).Value().toString()) +
               ' ' + myVBNormal().FieldValue(rs.Fields(QStringLiteral("单位或个人"))) + ' ' +
               myVBNormal().FieldValue(rs.Fields(QStringLiteral("林权证字号"))) + " | " +
               rs.Fields(QStringLiteral("编号")).Value().toString();
      else
        row += rs.Fields(QStringLiteral("编号")).Value().toString() + ' ' +
               myVBNormal().FieldValue(rs.Fields(QStringLiteral("单位或个人")));
      out << row;
    }
    return out;
  };
  // The same rows read back from a tree's leaves.
  const auto treeRows = [](ctl::TreeView& tree, bool certificates, bool byVillage) {
    QStringList out;
    for (int i = 1; i <= tree.Nodes().Count(); ++i) {
      const ctl::Node n = tree.Nodes().Item(i);
      // The image tells the leaves from the rest. In trees 2 and 3 the households also carry image
      // 2, but there only image 12 is wanted, so they are passed over.
      if (n.Image() != (certificates ? 12 : 2)) continue;
      // Trees 4 to 6 hang certificates directly under the village, so there is no household node
      // to climb through and an empty one stands in, which is not read later.
      const ctl::Node household = byVillage ? ctl::Node() : (certificates ? n.Parent() : n);
      const ctl::Node village = byVillage ? n.Parent() : household.Parent();
      const ctl::Node town = village.Parent();
      QString row = town.Tag().toString() + ' ' + town.Text() + " | " + village.Tag().toString() +
                    ' ' + village.Text() + " | ";
      if (!certificates) {
        row += n.Tag().toString() + ' ' + n.Text();
      } else if (byVillage) {
        // "字号-名称": the holder's id is not in the node; take it from the text.
        const QString number = n.Text().section(QLatin1Char('-'), 0, 0);
        // Only the first hyphen separates, so a name with hyphens of its own stays whole.
        // "2022_100-张三" becomes "? 张三 2022_100", the order in which viewRows writes it.
        const QString name = n.Text().section(QLatin1Char('-'), 1);
        row += QStringLiteral("? ") + name + ' ' + number + " | " + n.Tag().toString();
      } else {
        // The extra space stands for the empty certificate number: certificates in these two
        // states have none in the test data, and viewRows writes the blank field in the same
        // place.
        row += household.Tag().toString() + ' ' + household.Text() + ' ' + " | " +
               n.Tag().toString();
      }
      out << row;
    }
    return out;
  };

  const QString county = QStringLiteral("990101%");
  main->LoadTreeView1(false);
  const QStringList households = viewRows(
      QStringLiteral("select 苏木镇编号,苏木镇,嘎查村编号,嘎查村,单位或个人,编号 from 视图_林户 where "
                     "苏木镇编号 like ? group by 苏木镇编号,苏木镇,嘎查村编号,嘎查村,单位或个人,编号"),
      {county}, false);
  // The five households of the basic data, H10 to H12 in the new village 四村, and H07, whose
  // township 99010103 is now registered. H13 still lacks a township, and H14 has a village code of
  // nine digits.
  EXPECT_EQ(households.size(), 9);
  EXPECT_EQ(treeRows(trees[0], false, false).join('\n'), households.join('\n'));

  void (frmMain::*loaders[])(bool) = {&frmMain::LoadTreeView2, &frmMain::LoadTreeView3,
                                      &frmMain::LoadTreeView4, &frmMain::LoadTreeView5,
                                      &frmMain::LoadTreeView6};
  const char* const statuses[] = {"申请", "待审批", "待打印", "正常", "注销"};
  for (int t = 2; t <= 6; ++t) {
    // Trees 4 to 6 list by certificate number under the village; trees 2 and 3 group by household
    // and order by certificate id.
    const bool byNumber = t >= 4;
    // Distinct works on whole rows, so C11 stays in twice, its two patches differing in 林地权属.
    QString sql = QStringLiteral(
        "select * from (select distinct * from (select * from 视图_林权证 where 状态=? and "
        "林户苏木镇编号 like ?)) order by 林户苏木镇编号,林户嘎查村编号,林户编号,");
    // A number of four digits, an underscore and digits only sorts as 0, anything else as 1, so
    // "abc" comes after the well-formed ones of its household. The cast compares the part after
    // the underscore as a number: 9 comes before 10, where text order would reverse them.
    if (byNumber)
      sql += QStringLiteral(
          "case when 林权证字号 glob '[0-9][0-9][0-9][0-9]_[0-9]*' and "
          "substr(林权证字号,6) not glob '*[^0-9]*' then 0 else 1 end,"
          "substr(林权证字号,1,4),cast(substr(林权证字号,6) as integer),林权证字号,");
    sql += QStringLiteral("编号");
    const QStringList expected =
        viewRows(sql, {QString::fromUtf8(statuses[t - 2]), county}, true, byNumber);
    // Without this, two empty lists would agree and the comparison below would prove nothing.
    EXPECT_FALSE(expected.isEmpty()) << statuses[t - 2];
    (main.get()->*loaders[t - 2])(false);
    // Joined into one text, the rows must match in order as well as in content.
    EXPECT_EQ(treeRows(trees[t - 1], true, byNumber).join('\n'), expected.join('\n'))
        << statuses[t - 2];
  }
}

TEST_F(NavigationTrees, EachRoleReloadsItsTreesUnderTheStartWindow) {
  const struct {
    const char* role;
    bool loaded[6];
    const char* bars;
  } cases[] = {
      {"负责人", {true, false, true, false, false, false}, "5/5 0/100 1/1 0/100 0/100 0/100"},
      {"经办人", {true, true, false, true, true, true}, "5/5 4/4 0/100 2/2 5/5 1/1"},
      // Not the head: the clerk's chain.
      {"", {true, true, false, true, true, true}, "5/5 4/4 0/100 2/2 5/5 1/1"},
  };
  for (const auto& c : cases) {
    // The cases share the trees, so nodes left by the role before would pass for loaded ones in
    // the last check.
    for (ctl::TreeView& t : trees) t.Nodes().Clear();
    myUserRole() = QString::fromUtf8(c.role);
    StartWindowWatch watch;
    main->LoadTreeView1(true);
    // One window serves the whole chain; a count above 1 would mean that a tree opened its own.
    EXPECT_EQ(watch.shown, 1) << c.role;
    EXPECT_EQ(watch.bars.join(QLatin1Char(' ')), QString::fromUtf8(c.bars)) << c.role;
    EXPECT_EQ(TreeLoaders::StartProgressBar(), nullptr) << c.role;
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(trees[i].Nodes().Count() > 0, c.loaded[i]) << c.role << " tree " << i + 1;
  }
}

TEST_F(NavigationTrees, ReloadOfOneTreeKeepsTheOthersAndClearsTheHousehold) {
  myUserRole() = QStringLiteral("经办人");
  main->LoadTreeView1(true);
  Mark(2);
  // Every line of this dump ends in " x". A rebuilt tree would lose the marks, so an equal dump
  // later shows that tree 2 was not touched.
  const QString marked = Dump(trees[1]);
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("delete from 林户 where 编号='H06'")));

  ctl::Node clicked = trees[0].Nodes().ItemsByTag(QStringLiteral("H01")).front();
  // This puts the form in the state of a selected household. The assertion on the enabled tool
  // makes sure that the later check for disabled tools sees a real change.
  main->CurrentHouseholdNode = clicked;
  main->EnableHouseholdTools();
  bar::Band* tools = main->ActiveBar31->Bands(QStringLiteral("林户栏"));
  ASSERT_TRUE(tools->Tools(QStringLiteral("修改林户"))->Enabled());

  // Created after the first chain, so that it counts the windows of the second load only.
  StartWindowWatch watch;
  main->LoadTreeView1(false);
  EXPECT_EQ(watch.shown, 0);
  EXPECT_EQ(Caption("林户列表"), QStringLiteral("林户列表[4]"));
  EXPECT_TRUE(trees[0].Nodes().ItemsByTag(QStringLiteral("H06")).isEmpty());
  EXPECT_EQ(Dump(trees[1]), marked);
  EXPECT_TRUE(main->CurrentHouseholdNode.IsNothing());
  for (const char* name : {"修改林户", "删除林户", "小班管理", "合同管理", "林权证管理", "附件信息"})
    EXPECT_FALSE(tools->Tools(QString::fromUtf8(name))->Enabled()) << name;
  EXPECT_TRUE(tools->Tools(QStringLiteral("添加林户"))->Enabled());
}

TEST_F(NavigationTrees, NoRowsShowTheCountyAlone) {
  // The certificates and their links to patches stay in the tables, but a certificate reaches the
  // county through its household, so the certificate trees run empty as well.
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("delete from 林户")));
  StartWindowWatch watch;
  main->LoadTreeView1(true);
  EXPECT_EQ(Dump(trees[0]), QStringLiteral("14 示例旗 [990101] {QX990101}\n"));
  EXPECT_EQ(Caption("林户列表"), QStringLiteral("林户列表[0]"));
  EXPECT_EQ(Caption("申请"), QStringLiteral("申请[0]"));
  // A tree that loads no rows still ends with a full bar, 1/1. The third stays at 0/100 because
  // the clerk's chain skips 待审批.
  EXPECT_EQ(watch.bars.join(QLatin1Char(' ')), QStringLiteral("1/1 1/1 0/100 1/1 1/1 1/1"));
}

TEST_F(NavigationTrees, AFailedLoadLeavesItsTreeEmptyAndTheChainGoesOn) {
  // The trees are filled first, so the zero counts below show that a refused load also empties
  // them. The caption, by contrast, keeps its last count.
  main->LoadTreeView1(true);
  const QString before = Caption("林户列表");

  // A county code that is not six digits loads nothing and asks nothing.
  for (const char* code : {"99010", "9901011", "99'101", "99010a"}) {
    myUnitCode() = QString::fromUtf8(code);
    main->LoadTreeView1(true);
    for (ctl::TreeView& t : trees) EXPECT_EQ(t.Nodes().Count(), 0) << code;
    EXPECT_EQ(Caption("林户列表"), before) << code;
  }

  // A query that fails shows the provider's error; the certificate trees
  // still load.
  myUnitCode() = QStringLiteral("990101");
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("drop table 林户")));
  // The table exists again but has only its id column, so the household query fails on the columns
  // it names.
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("create table 林户 (编号 VarChar(50))")));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    main->LoadTreeView1(false);
    // Exactly one message for the one failed query; the size is asserted before the first prompt
    // is read.
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("错误信息"));
  }
  EXPECT_EQ(trees[0].Nodes().Count(), 0);
  EXPECT_EQ(Caption("林户列表"), before);
}

}  // namespace
