#pragma once
// The project of the check windows' tests: the registry fixture with one
// village of the county, a household and patches that hold one fault of
// each kind the attribute check knows, contracts of applied and issued
// certificates, and a dictionary reduced to the pairs the tests name. The
// clerk is logged in; helpers click rows of a list as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include "platform/ctl/ListView.h"
#include "tests/registry/ProjectFixture.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace testing_support {

inline const QString kCounty = QStringLiteral("150102");
inline const QString kVillage = QStringLiteral("1501020101");
inline const QString kHousehold = QStringLiteral("户1");

class CheckProject : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage, QStringLiteral("张三")));
    // Patches: A sound; B of no village; C of a township code; D with a
    // land ownership the dictionary lacks; E afforestation land (宜林地) and
    // F of no land kind, neither checked for 优势树种; G a line patch of a
    // species the dictionary lacks.
    struct P {
      const char* id;
      const char* village;
      const char* land;
      const char* kind;
      const char* species;
      const char* type;
      int number;
    } patches[] = {{"A", "1501020101", "国有", "有林地", "油松", "面", 1},
                   {"B", nullptr, "国有", "有林地", "油松", "面", 2},
                   {"C", "15010201", "国有", "有林地", "油松", "面", 10},
                   {"D", "1501020101", "私有", "有林地", "油松", "面", 9},
                   {"E", "1501020101", "国有", "宜林地", nullptr, "面", 5},
                   {"F", "1501020101", "国有", nullptr, nullptr, "面", 6},
                   {"G", "1501020101", "集体", "有林地", "白桦", "线", 7}};
    for (const P& p : patches) {
      const auto v = [](const char* s) { return s ? ProjectFixture::Q(QString::fromUtf8(s)) : QStringLiteral("null"); };
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属,林地种类,优势树种,小班号) "
                         "values (%1,%2,%3,%4,'集体',%5,%6,%7)")
              .arg(v(p.id), v(p.type), v(p.village), v(p.land), v(p.kind), v(p.species), QString::number(p.number))));
      ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号,郁闭度) values (%1,0.5)").arg(v(p.id))));
    }
    // The dictionary: land ownership, 优势树种 (forest land only), 郁闭度 as
    // numbers, a date, and two pairs that the database cannot hold.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("delete from 字段值")));
    const char* dictionary[][3] = {{"图斑", "林地权属", "国有"},   {"图斑", "林地权属", "集体"},
                                   {"图斑", "林地权属", ""},       {"图斑", "优势树种", "油松"},
                                   {"图斑", "优势树种", "杨树"},   {"调查", "郁闭度", "0.50"},
                                   {"合同", "受理日期", "2012-1-5"}, {"图斑", "没有的字段", "x"},
                                   {"没有的表", "字段", "y"}};
    for (const auto& d : dictionary)
      ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 字段值 (表格,字段,值,检查) values (%1,%2,%3,'是')")
                                           .arg(ProjectFixture::Q(QString::fromUtf8(d[0])),
                                                ProjectFixture::Q(QString::fromUtf8(d[1])),
                                                ProjectFixture::Q(QString::fromUtf8(d[2])))));
    // Contracts: K1 sound; K2 without start; K3 without end; K4 term 0; all
    // accepted 2012-01-05 but K4 (no date: reported against the date list).
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("证1"), QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("证2"), QStringLiteral("正常")));
    const char* contracts[][5] = {{"K1", "'2010-06-15'", "'2080-06-15'", "70", "'2012-01-05'"},
                                  {"K2", "null", "'2080-06-15'", "70", "'2012-01-05'"},
                                  {"K3", "'2010-06-15'", "null", "70", "'2012-01-05'"},
                                  {"K4", "'2010-06-15'", "'2080-06-15'", "0", "null"}};
    for (const auto& c : contracts)
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 合同 (编号,合同形式,合同字号,使用起期,使用止期,使用期,受理日期) "
                         "values ('%1','家庭承包形式',5,%2,%3,%4,%5)")
              .arg(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]),
                   QString::fromUtf8(c[3]), QString::fromUtf8(c[4]))));
    ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("A"), 1, QStringLiteral("证1"), QStringLiteral("K1")));
    ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("D"), 2, QStringLiteral("证1"), QStringLiteral("K2")));
    ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("E"), 3, QStringLiteral("证2"), QStringLiteral("K3")));
    ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("G"), 4, QStringLiteral("证2"), QStringLiteral("K4")));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("A"), 500000, 4400000, 100, 100));
    ASSERT_TRUE(project.AddLineFeature(QStringLiteral("G"), 500000, 4400300, 500300, 4400300));
  }


 public:
  // The 1-based row of `list` whose cells in column `column` (0 the text) is `text`; 0 when none.
  static int Row(const ctl::ListView* list, int column, const QString& text, int from = 1) {
    for (int i = from; i <= list->ListItems().Count(); ++i)
      if (list->CellText(i, column) == text) return i;
    return 0;
  }
  // A user's click on a row, with Ctrl to add it to the selection.
  static void ClickRow(ctl::ListView* list, int row, Qt::KeyboardModifiers mods = {}) {
    list->Refresh();
    QApplication::processEvents();
    QTreeView* v = list->View();
    const QModelIndex idx = v->model()->index(row - 1, 1);
    v->scrollTo(idx);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(idx).center());
  }
  static void DoubleClickRow(ctl::ListView* list, int row) {
    ClickRow(list, row);
    QTreeView* v = list->View();
    const QModelIndex idx = v->model()->index(row - 1, 1);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(idx).center());
  }
  static void ClickCheckBox(ctl::ListView* list, int row) {
    list->Refresh();
    QAbstractItemModel* m = list->View()->model();
    const QModelIndex idx = m->index(row - 1, 0);
    const bool on = m->data(idx, Qt::CheckStateRole).toInt() == Qt::Checked;
    m->setData(idx, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }
  static QStringList CheckedTags(const ctl::ListView* list) {
    QStringList out;
    for (int i = 1; i <= list->ListItems().Count(); ++i)
      if (list->ListItems().Item(i).Checked()) out << list->ListItems().Item(i).Tag().toString();
    return out;
  }


 protected:
  ProjectFixture project;
  UserContextScope clerk{QStringLiteral("经办人"), kCounty, QStringLiteral("测试县")};
};

}  // namespace testing_support
