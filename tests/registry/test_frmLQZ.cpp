// The certificate list and the certificate window driven on a real map over
// the fixture layers: a household's certificates listed after its regroup
// (and again on every activation), one opened from the list and from a
// tree, its patches highlighted in red and zoomed to, the main window's
// highlights cleared, and the map left alone once the window closes.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "data/UserContext.h"
#include "platform/ctl/DTPicker.h"
#include "platform/mo/Map.h"
#include "platform/mo/Rectangle.h"
#include "platform/mo/Symbol.h"
#include "registry/frmLQZ.h"
#include "registry/frmLQZList.h"
#include "registry/mFunction.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ActivatingBoxes.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ActivatingBoxes;
using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

const QString kVillage = QStringLiteral("1501020101");
const QString kHousehold = QStringLiteral("户'甲");
const QString kEmpty = QStringLiteral("户'空");
const QString kIssued = QStringLiteral("证'正常");
const QString kJT = QStringLiteral("集体"), kGT = QStringLiteral("个体"), kGY = QStringLiteral("国有");
const QString kLine = QStringLiteral("PATCH-LINE-01");
const QString kLost = QStringLiteral("PATCH-LOST-01");  // a patch row without a feature
constexpr double kX0 = 500000, kY0 = 4400000;

QString P(int i) { return QStringLiteral("PATCH-%1").arg(i, 4, 10, QLatin1Char('0')); }

class frmLQZWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    mRole = myUserRole();
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kEmpty, kVillage, QStringLiteral("李四")));
    // Eight patches of one key: six on a first certificate, two on a second.
    for (int i = 1; i <= 8; ++i) {
      ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, P(i), i, kVillage, kJT, kGT));
      ASSERT_TRUE(project.AddPolygonFeature(P(i), kX0 + 150 * (i - 1), kY0, 100, 100));
    }
    // 小班号 sorts as a number, a patch without one first.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 小班号=12 where 编号=%1").arg(Q(P(2)))));
    ASSERT_TRUE(
        ProjectFixture::Exec(QStringLiteral("update 图斑 set 小班号=NULL where 编号=%1").arg(Q(P(5)))));
    // A state-owned line patch with a co-owner; a patch whose feature is lost.
    ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, kLine, 9, kVillage, kGY, kGY, QStringLiteral("线")));
    ASSERT_TRUE(ProjectFixture::AddCoOwner(kLine));
    ASSERT_TRUE(project.AddLineFeature(kLine, kX0, kY0 + 300, kX0 + 400, kY0 + 300));
    ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, kLost, 10, kVillage, kGY, kGY));
    // An issued certificate keeps its patch through every regroup.
    ASSERT_TRUE(
        ProjectFixture::Exec(QStringLiteral("insert into 林权证 "
                                            "(编号,状态,林权证字号,印刷编号,经办人,经办人日期,负责人) "
                                            "values (%1,'正常','2024_7','P0001','王五','2024-03-01','赵六')")
                                 .arg(Q(kIssued))));
    ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, P(11), 11, kVillage, kJT, kGT));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林户图斑 set 林权证编号=%1 where 图斑编号=%2").arg(Q(kIssued), Q(P(11)))));

    mo::Symbol& fill = project.Polygon->Symbol();
    fill.SetColor(0x00C000);  // green, outlined in black: nothing red but the highlight
    fill.SetOutlineColor(0);
    project.Line->Symbol().SetColor(0);
    map.resize(400, 400);
    map.Layers().Add(mo::Layer(*project.Polygon));
    map.Layers().Add(mo::Layer(*project.Line));
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    map.SetExtent(kWhole);

    link.PolygonLayer = [this] { return &*project.Polygon; };
    link.LineLayer = [this] { return &*project.Line; };
    link.ClearSelection = [this] { ++selectionCleared; };
    link.AutoSet = [this] { ++autoSets; };
  }
  void TearDown() override {
    // Each test starts with no window of either kind.
    if (frmLQZ* w = frmLQZ::Instance()) {
      w->isOne = true;  // no list comes back
      w->close();
      delete w;
    }
    if (frmLQZList* w = frmLQZList::Instance()) {
      w->close();
      delete w;
    }
    myUserRole() = mRole;
  }

  static QString Q(const QString& s) { return ProjectFixture::Q(s); }
  frmLQZList& OpenList(const QString& household = kHousehold) {
    return *frmLQZList::ShowFor(nullptr, household, &map, link);
  }
  static frmLQZList& List() { return *frmLQZList::Instance(); }
  static frmLQZ& Certificate() { return *frmLQZ::Instance(); }
  static void ClickRow(ctl::ListView* list, int row) {
    QTreeView* view = list->View();
    list->Refresh();
    const QRect r = view->visualRect(view->model()->index(row - 1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  static QStringList Column(ctl::ListView* list, int column) {
    QStringList out;
    for (int i = 1; i <= list->ListItems().Count(); ++i) out << list->CellText(i, column);
    return out;
  }
  // The list's row of the certificate `id`; 0 when none.
  static int RowOf(const QString& id) {
    for (int i = 1; i <= List().ListView1->ListItems().Count(); ++i)
      if (List().ListView1->ListItems().Item(i).Tag().toString() == id) return i;
    return 0;
  }
  static QString CertificateOf(const QString& patch) {
    return ProjectFixture::Scalar(
        QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号=%1").arg(Q(patch)));
  }
  int RedPixels() {
    const QImage image = map.grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    return red;
  }
  static void Screenshot(QWidget& w, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/") + name));
  }
  static void ExpectSameExtent(const mo::Rectangle& a, const mo::Rectangle& b) {
    EXPECT_NEAR(a.Left(), b.Left(), 1e-6);
    EXPECT_NEAR(a.Right(), b.Right(), 1e-6);
    EXPECT_NEAR(a.Top(), b.Top(), 1e-6);
    EXPECT_NEAR(a.Bottom(), b.Bottom(), 1e-6);
  }

  const mo::Rectangle kWhole{kX0 - 100, kY0 + 1500, kX0 + 1500, kY0 - 100};
  ProjectFixture project;
  mo::Map map;
  frmLQZ::MainLink link;
  int selectionCleared = 0, autoSets = 0;

 private:
  QString mRole;
};

}  // namespace

TEST_F(frmLQZWindows, TheListShowsTheRegroupedHouseholdOneRowPerCertificate) {
  OpenList();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&List()));
  EXPECT_EQ(List().windowTitle(), QStringLiteral("林权证列表"));
  // Regrouped on opening: eight patches of one key on a certificate of six
  // and one of two, the line with its co-owner and the lost patch (国有) on
  // one, and the issued certificate as it was.
  const QString first = CertificateOf(P(1)), second = CertificateOf(P(7)), stateOwned = CertificateOf(kLine);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  EXPECT_EQ(CertificateOf(P(6)), first);
  EXPECT_EQ(CertificateOf(P(11)), kIssued);
  ASSERT_EQ(List().ListView1->ListItems().Count(), 5);

  // The line's co-owner splits the 国有 key into two certificates.
  const QString lost = CertificateOf(kLost);
  EXPECT_NE(lost, stateOwned);
  struct Row {
    QString id, number, township, village, land, trees, joint, state;
  };
  const QList<Row> rows = {
      {first, "", "红山镇", "一村", kJT, kGT, "否", "申请"},
      {second, "", "红山镇", "一村", kJT, kGT, "否", "申请"},
      {stateOwned, "", "红山镇", "一村", kGY, kGY, "是", "申请"},
      {lost, "", "红山镇", "一村", kGY, kGY, "否", "申请"},
      {kIssued, "2024_7", "红山镇", "一村", kJT, kGT, "否", "正常"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id.toStdString());
    const int row = RowOf(r.id);
    ASSERT_GT(row, 0);
    const QStringList cells = {r.number, r.township, r.village, r.land, r.trees, r.joint, r.state};
    for (int c = 0; c < cells.size(); ++c) EXPECT_EQ(List().ListView1->CellText(row, c), cells[c]) << c;
  }

  // One row checked at a time, and it is the selected one.
  ClickRow(List().ListView1, 1);
  ClickRow(List().ListView1, 3);
  EXPECT_FALSE(List().ListView1->ListItems().Item(1).Checked());
  EXPECT_TRUE(List().ListView1->ListItems().Item(3).Checked());
  EXPECT_EQ(List().ListView1->SelectedItem().Index(), 3);
  Screenshot(List(), QStringLiteral("frmLQZList.png"));
}

TEST_F(frmLQZWindows, EveryActivationRegroupsAndReloads) {
  OpenList();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&List()));
  ASSERT_EQ(List().ListView1->ListItems().Count(), 5);
  // A patch of a new key added elsewhere shows when the list is active again.
  ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, P(20), 20, kVillage, kGT, kGT));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(List().ListView1->ListItems().Count(), 5);
  List().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&List()));
  EXPECT_EQ(List().ListView1->ListItems().Count(), 6);
  EXPECT_GT(RowOf(CertificateOf(P(20))), 0);
}

TEST_F(frmLQZWindows, AFailingRegroupShowsItsErrorOncePerActivation) {
  OpenList();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&List()));
  // A patch of a new key wants a new certificate, which cannot be written.
  ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, P(30), 30, kVillage, kGT, kGT));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("create trigger 拒绝 before insert on 林权证 begin select raise(abort, '拒绝'); end")));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  ActivatingBoxes boxes(&List());
  List().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&List()));
  QTest::qWait(50);  // the return of the activation after the box
  ASSERT_TRUE(QTest::qWaitForWindowActive(&List()));
  const qsizetype shown = boxes.Titles.size();
  EXPECT_GT(shown, 0);
  EXPECT_EQ(boxes.Titles.front(), QStringLiteral("错误信息"));
  QTest::qWait(50);
  EXPECT_EQ(boxes.Titles.size(), shown);                // the box's return is not a new activation
  EXPECT_EQ(List().ListView1->ListItems().Count(), 5);  // the rest is listed

  // A real return to the list tries again, once.
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  List().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&List()));
  QTest::qWait(50);
  EXPECT_EQ(boxes.Titles.size(), 2 * shown);
}

TEST_F(frmLQZWindows, AHouseholdWithoutPatchesListsNothingAndDetailDoesNothing) {
  OpenList(kEmpty);
  EXPECT_EQ(List().ListView1->ListItems().Count(), 0);
  QTest::mouseClick(List().Command1, Qt::LeftButton);
  EXPECT_EQ(frmLQZ::Instance(), nullptr);
  EXPECT_TRUE(List().isVisible());
}

TEST_F(frmLQZWindows, DetailOpensTheCertificateAndItsCloseReturnsToTheList) {
  OpenList();
  // Without a selected row nothing opens.
  List().ListView1->SetSelectedItem(ctl::ListItem());
  QTest::mouseClick(List().Command1, Qt::LeftButton);
  EXPECT_EQ(frmLQZ::Instance(), nullptr);

  const int issuedRow = RowOf(kIssued);
  ASSERT_GT(issuedRow, 0);
  ClickRow(List().ListView1, issuedRow);
  QTest::mouseClick(List().Command1, Qt::LeftButton);
  ASSERT_NE(frmLQZ::Instance(), nullptr);
  EXPECT_TRUE(Certificate().isVisible());
  EXPECT_FALSE(List().isVisible());
  EXPECT_EQ(Certificate().SelectID, kIssued);
  EXPECT_FALSE(Certificate().isOne);
  EXPECT_EQ(Certificate().windowTitle(), QStringLiteral("林权证信息"));
  EXPECT_EQ(Certificate().Text1[0]->text(), QStringLiteral("2024_7"));
  EXPECT_EQ(Certificate().Text1[1]->text(), QStringLiteral("P0001"));
  EXPECT_EQ(Certificate().Text1[2]->text(), QStringLiteral("王五"));
  EXPECT_EQ(Certificate().Text1[3]->text(), QStringLiteral("赵六"));
  for (QLineEdit* box : Certificate().Text1) EXPECT_TRUE(box->isReadOnly());
  EXPECT_EQ(Certificate().DTPicker1[1]->Value().toDate(), QDate(2024, 3, 1));
  EXPECT_FALSE(Certificate().DTPicker1[0]->Value().isValid());  // no issue date
  EXPECT_EQ(Column(Certificate().ListView1, 0), QStringList{QStringLiteral("11")});
  Screenshot(Certificate(), QStringLiteral("frmLQZ-issued.png"));

  // The list comes back on closing, regrouped: a patch added meanwhile is in.
  ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, P(21), 21, kVillage, kGT, kGT));
  QTest::mouseClick(Certificate().Command1, Qt::LeftButton);
  EXPECT_FALSE(Certificate().isVisible());
  EXPECT_TRUE(List().isVisible());
  EXPECT_EQ(List().ListView1->ListItems().Count(), 6);

  // A double click on a row opens it as well.
  const int row = RowOf(CertificateOf(P(1)));
  ClickRow(List().ListView1, row);
  QTreeView* view = List().ListView1->View();
  const QRect r = view->visualRect(view->model()->index(row - 1, 1));
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
  ASSERT_TRUE(Certificate().isVisible());
  EXPECT_EQ(Certificate().SelectID, CertificateOf(P(1)));
  // Ordered by 小班号 as a number, the patch without one first.
  EXPECT_EQ(Column(Certificate().ListView1, 0), (QStringList{"5", "1", "3", "4", "6", "2"}));
  EXPECT_EQ(Column(Certificate().ListView1, 2), (QStringList{"", "1", "3", "4", "6", "12"}));
  EXPECT_EQ(Certificate().ListView1->ListItems().Item(1).Tag().toString(), P(5));
}

TEST_F(frmLQZWindows, OpenedFromATreeItClosesWithoutAList) {
  mFunction::GroupHouseholdCertificates(kHousehold);
  frmLQZ::ShowFor(nullptr, CertificateOf(kLine), true, &map, link);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Certificate()));
  EXPECT_TRUE(Certificate().isOne);
  EXPECT_EQ(Column(Certificate().ListView1, 1), QStringList{QStringLiteral("线")});
  Certificate().close();
  EXPECT_EQ(frmLQZList::Instance(), nullptr);

  // With the list hidden behind it, a tree's opening still returns to no list.
  OpenList();
  ClickRow(List().ListView1, RowOf(kIssued));
  QTest::mouseClick(List().Command1, Qt::LeftButton);
  frmLQZ::ShowFor(nullptr, CertificateOf(kLine), true, &map, link);
  Certificate().close();
  EXPECT_FALSE(List().isVisible());
}

TEST_F(frmLQZWindows, APickedPatchIsHighlightedInRedAndZoomedToUntilTheWindowCloses) {
  mFunction::GroupHouseholdCertificates(kHousehold);
  frmLQZ::ShowFor(nullptr, CertificateOf(P(1)), true, &map, link);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Certificate()));
  EXPECT_EQ(RedPixels(), 0);

  // Row 2 is patch 1: the map shows three times its extent, in red.
  ClickRow(Certificate().ListView1, 2);
  EXPECT_TRUE(Certificate().ListView1->ListItems().Item(2).Checked());
  EXPECT_FALSE(Certificate().SelectPolygonShape.IsNothing());
  EXPECT_TRUE(Certificate().SelectLineShape.IsNothing());
  EXPECT_EQ(selectionCleared, 1);  // the main window's highlights go
  EXPECT_EQ(autoSets, 1);
  const mo::Rectangle zoomed = map.Extent();
  EXPECT_NEAR(zoomed.Width(), 300, 1);
  EXPECT_NEAR(zoomed.Height(), 300, 1);
  EXPECT_NEAR((zoomed.Left() + zoomed.Right()) / 2, kX0 + 50, 1e-6);
  const int red = RedPixels();
  EXPECT_GT(red,
            400);  // the outline and the fill's dots over a third of the map
  Screenshot(Certificate(), QStringLiteral("frmLQZ.png"));
  Screenshot(map, QStringLiteral("frmLQZ-map.png"));

  // The window shows one highlight: choosing another row moves it.
  ClickRow(Certificate().ListView1, 3);
  EXPECT_FALSE(Certificate().ListView1->ListItems().Item(2).Checked());
  EXPECT_NEAR((map.Extent().Left() + map.Extent().Right()) / 2, kX0 + 150 * 2 + 50, 1e-6);
  EXPECT_GT(RedPixels(), 0);
  EXPECT_EQ(selectionCleared, 2);

  // Closed, the highlight goes and the map's redraws are no longer its own.
  Certificate().close();
  EXPECT_EQ(RedPixels(), 0);
  EXPECT_EQ(Certificate().Map1(), nullptr);
  // Even with its flag forced on, a closed window draws nothing.
  Certificate().IsDrawing = true;
  map.TrackingLayer().Refresh(true);
  EXPECT_EQ(RedPixels(), 0);
}

TEST_F(frmLQZWindows, ALinePatchIsDrawnAsARedLineAndALostFeatureLeavesTheMapWhereItIs) {
  mFunction::GroupHouseholdCertificates(kHousehold);
  frmLQZ::ShowFor(nullptr, CertificateOf(kLine), true, &map, link);
  ASSERT_EQ(Certificate().ListView1->ListItems().Count(), 1);
  ClickRow(Certificate().ListView1, 1);
  EXPECT_FALSE(Certificate().SelectLineShape.IsNothing());
  // Three times the line's extent across; a horizontal line has no height.
  EXPECT_NEAR(map.Extent().Width(), 1200, 1);
  EXPECT_GT(RedPixels(), 100);

  // The lost patch's certificate: picking it clears every highlight and
  // the main window's selection, and the map does not move.
  frmLQZ::ShowFor(nullptr, CertificateOf(kLost), true, &map, link);
  EXPECT_EQ(RedPixels(), 0);  // a new certificate starts with no highlight
  map.SetExtent(kWhole);
  const mo::Rectangle before = map.Extent();
  const int cleared = selectionCleared;
  ClickRow(Certificate().ListView1, 1);
  EXPECT_EQ(selectionCleared, cleared + 1);
  EXPECT_TRUE(Certificate().SelectPolygonShape.IsNothing());
  EXPECT_TRUE(Certificate().SelectLineShape.IsNothing());
  ExpectSameExtent(map.Extent(), before);
  EXPECT_EQ(RedPixels(), 0);
}

TEST_F(frmLQZWindows, TheSaveWritesTheFieldsForTheClerkOnly) {
  struct Case {
    const char* role;
    bool saves;
  };
  for (const Case& c : {Case{"经办人", true}, Case{"负责人", false}, Case{"访客", false}}) {
    SCOPED_TRACE(c.role);
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林权证 set 负责人='赵六' where 编号=%1").arg(Q(kIssued))));
    UserContextScope role(QString::fromUtf8(c.role), QStringLiteral("150102"), QStringLiteral("县"));
    frmLQZ::ShowFor(nullptr, kIssued, true, &map, link);
    Certificate().Text1[3]->setText(QStringLiteral("钱七"));
    Certificate().DTPicker1[0]->SetValue(QDate(2024, 5, 6));
    EXPECT_EQ(Certificate().SaveCertificate(), c.saves);
    const QString head =
        ProjectFixture::Scalar(QStringLiteral("select 负责人 from 林权证 where 编号=%1").arg(Q(kIssued)));
    EXPECT_EQ(head, c.saves ? QStringLiteral("钱七") : QStringLiteral("赵六"));
    EXPECT_EQ(Certificate().Label2->text(), c.saves ? QStringLiteral("提示:保存成功！")
                                                    : QStringLiteral("提示:当前用户角色无权进行此操作！"));
  }
  EXPECT_TRUE(
      ProjectFixture::Scalar(QStringLiteral("select 发证日期 from 林权证 where 编号=%1").arg(Q(kIssued)))
          .startsWith(QStringLiteral("2024-05-06")));
}
