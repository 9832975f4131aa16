// The household patch window driven on a real map over the fixture layers,
// as a clerk and a head would use it: patches are picked on the map with
// the map's own mouse clicks, added with their rows regrouped and their
// feature written, renumbered and removed; refused picks say why; a head
// only looks; once closed, the window no longer hears the map.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "data/UserContext.h"
#include "foundation/VBNormal.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Screen.h"
#include "registry/frmMHMap.h"
#include "registry/mFunction.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/KeySweep.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kVillage = QStringLiteral("1501020101");
const QString kHousehold = QStringLiteral("户'甲");
const QString kOther = QStringLiteral("户乙");
// Patch ids have more than ten characters, as the register's ids do.
const QString kA = QStringLiteral("PATCH-A-0001"), kB = QStringLiteral("PATCH-B-0002"),
              kD = QStringLiteral("PATCH-D-0004");
const QString kFree = QStringLiteral("PATCH-F-FREE"), kLine = QStringLiteral("PATCH-L-LINE");
const QString kForeign = QStringLiteral("PATCH-O-OTHR");
constexpr double kX0 = 500000, kY0 = 4400000;
const char* const kPicking = "提示:地图上点击选择,添加的图斑";

class frmMHMapWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    mRole = myUserRole();
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kOther, kVillage, QStringLiteral("李四")));
    // The household holds patches 1, 2 and 4; one free patch and one free
    // line patch crossing it; a patch of another household.
    ASSERT_TRUE(AddListed(kA, 1, 0));
    ASSERT_TRUE(AddListed(kB, 2, 1));
    ASSERT_TRUE(AddListed(kD, 4, 2));
    ASSERT_TRUE(AddFree(kFree, QStringLiteral("集体"), QStringLiteral("个体"), kVillage));
    ASSERT_TRUE(project.AddPolygonFeature(kFree, kX0, kY0 + 200, 100, 100));
    ASSERT_TRUE(AddFree(kLine, QStringLiteral("国有"), QStringLiteral("国有"), kVillage, QStringLiteral("线")));
    ASSERT_TRUE(project.AddLineFeature(kLine, kX0, kY0 + 280, kX0 + 100, kY0 + 280));
    ASSERT_TRUE(ProjectFixture::AddPatch(kOther, kForeign, 1, kVillage, QStringLiteral("集体"),
                                         QStringLiteral("个体")));
    ASSERT_TRUE(project.AddPolygonFeature(kForeign, kX0 + 200, kY0 + 200, 100, 100));
    mo::Symbol& fill = project.Polygon->Symbol();
    fill.SetColor(0x00C000);  // green, outlined in black: nothing red but the highlight
    fill.SetOutlineColor(0);
    project.Line->Symbol().SetColor(0);

    map.resize(400, 400);
    map.Layers().Add(mo::Layer(*project.Polygon));
    map.Layers().Add(mo::Layer(*project.Line));
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    ShowWholeProject();

    link.PolygonLayer = [this] { return &*project.Polygon; };
    link.LineLayer = [this] { return &*project.Line; };
    link.ClearSelection = [this] { ++selectionCleared; };
    link.SelectToolChecked = [this] { return selectTool; };
    link.AutoSet = [this] { ++autoSets; };
  }
  void TearDown() override {
    if (frmMHMap* w = frmMHMap::Instance()) w->close();
    myUserRole() = mRole;
  }

  // A listed polygon patch of the household with a feature in column `slot`.
  bool AddListed(const QString& id, int number, int slot) {
    return ProjectFixture::AddPatch(kHousehold, id, number, kVillage, QStringLiteral("集体"),
                                    QStringLiteral("个体")) &&
           project.AddPolygonFeature(id, kX0 + 150 * slot, kY0, 100, 100);
  }
  // A registered patch that no household holds, with its survey row.
  static bool AddFree(const QString& id, const QString& land, const QString& trees, const QString& village,
                      const QString& type = QStringLiteral("面")) {
    return ProjectFixture::Exec(
               QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属,小班号) "
                              "values (%1,%2,%3,%4,%5,7)")
                   .arg(ProjectFixture::Q(id), ProjectFixture::Q(type), ProjectFixture::Q(village),
                        ProjectFixture::Q(land), ProjectFixture::Q(trees))) &&
           ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号) values (%1)").arg(ProjectFixture::Q(id)));
  }
  void ShowWholeProject() { map.SetExtent(mo::Rectangle(kX0 - 100, kY0 + 1500, kX0 + 1500, kY0 - 100)); }

  frmMHMap& Open(const QString& household = kHousehold) {
    return *frmMHMap::ShowFor(nullptr, household, &map, link);
  }
  static frmMHMap& Window() { return *frmMHMap::Instance(); }
  static QString Status() { return Window().Label1->text(); }
  // The map's own click at a map point.
  void ClickAt(double x, double y) {
    double tx = 0, ty = 0;
    map.FromMapPoint(mo::Point(x, y), &tx, &ty);
    const QPoint pixel(qRound(tx / vb::Screen::TwipsPerPixelX()), qRound(ty / vb::Screen::TwipsPerPixelY()));
    QTest::mouseClick(&map, Qt::LeftButton, {}, pixel);
  }
  static void ClickRow(int row) {
    QTreeView* view = Window().ListView1->View();
    Window().ListView1->Refresh();
    const QRect r = view->visualRect(view->model()->index(row - 1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  static QStringList Column(int column) {
    QStringList out;
    for (int i = 1; i <= Window().ListView1->ListItems().Count(); ++i)
      out << Window().ListView1->CellText(i, column);
    return out;
  }
  static QString Link(const QString& field, const QString& patch) {
    return ProjectFixture::Scalar(QStringLiteral("select %1 from 林户图斑 where 林户编号=%2 and 图斑编号=%3")
                                      .arg(field, ProjectFixture::Q(kHousehold), ProjectFixture::Q(patch)));
  }
  // Pixels of the highlight's red on the map as it shows now.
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
  static QString FeatureValue(const mo::MapLayer& layer, const QString& patch, const QString& field) {
    auto rs = layer.SearchExpression(QStringLiteral("图斑编号 = ") + ProjectFixture::Q(patch));
    return rs && !rs->Eof() ? myVBNormal().FieldValueMO(rs->Fields(field)) : QStringLiteral("<none>");
  }

  ProjectFixture project;
  mo::Map map;
  frmMHMap::MainLink link;
  bool selectTool = true;
  int selectionCleared = 0, autoSets = 0;

 private:
  QString mRole;
};

TEST_F(frmMHMapWindow, ClerkPicksAFreePatchOnTheMapAndAddsItRegroupedWithItsFeatureWritten) {
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  EXPECT_EQ(Window().windowTitle(), QStringLiteral("小班管理"));
  EXPECT_EQ(Column(0), (QStringList{"1", "2", "4"}));
  EXPECT_EQ(Column(1), (QStringList{"面", "面", "面"}));
  EXPECT_EQ(Column(2), (QStringList{"1", "2", "4"}));  // 小班号
  EXPECT_EQ(Window().ListView1->ListItems().Item(1).Tag().toString(), kA);

  // Before 添加小班 the map's clicks are not the window's business.
  ClickAt(kX0 + 50, kY0 + 220);
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  EXPECT_EQ(selectionCleared, 0);

  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_FALSE(Window().Command1->isEnabled());
  EXPECT_TRUE(Window().Command3->isVisible());
  EXPECT_EQ(Status(), QString::fromUtf8(kPicking));

  // With another map tool checked a click changes nothing.
  selectTool = false;
  ClickAt(kX0 + 50, kY0 + 220);
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  EXPECT_EQ(selectionCleared, 0);
  selectTool = true;

  // A click on empty map finds nothing and picking goes on.
  ClickAt(kX0 + 1200, kY0 + 1200);
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  EXPECT_EQ(Status(), QString::fromUtf8(kPicking));
  EXPECT_EQ(selectionCleared, 1);  // the main window's highlights go
  EXPECT_EQ(RedPixels(), 0);

  // On the line lying over the free polygon the line patch wins.
  ClickAt(kX0 + 50, kY0 + 280);
  EXPECT_EQ(Window().PickedPatchID, kLine);
  EXPECT_FALSE(Window().PickedLineShape.IsNothing());
  EXPECT_TRUE(Window().PickedPolygonShape.IsNothing());
  EXPECT_EQ(Window().Command1->text(), QStringLiteral("重新选择"));
  EXPECT_TRUE(Window().Command1->isEnabled());
  EXPECT_EQ(Status(), QStringLiteral("提示:填写图斑号后点击[保存]按钮！"));
  EXPECT_EQ(Window().Text1->text(), QStringLiteral("3"));  // 1, 2 and 4 are taken
  // After an accepted pick further clicks are ignored until 重新选择.
  ClickAt(kX0 + 50, kY0 + 220);
  EXPECT_EQ(Window().PickedPatchID, kLine);

  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  ClickAt(kX0 + 50, kY0 + 220);
  ASSERT_EQ(Window().PickedPatchID, kFree);
  EXPECT_FALSE(Window().PickedPolygonShape.IsNothing());
  EXPECT_GT(RedPixels(), 0);  // highlighted on the map

  const QString shotDir = QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shotDir);
  EXPECT_TRUE(Window().grab().save(shotDir + QStringLiteral("/frmMHMap.png")));

  QTest::mouseClick(Window().Command2, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:保存成功！"));
  EXPECT_EQ(Column(0), (QStringList{"1", "2", "3", "4"}));
  EXPECT_EQ(Link(QStringLiteral("图斑号"), kFree), QStringLiteral("3"));
  // Regrouped: the new patch shares the certificate and the contract of the
  // household's patches of its key.
  EXPECT_FALSE(Link(QStringLiteral("林权证编号"), kFree).isEmpty());
  EXPECT_EQ(Link(QStringLiteral("林权证编号"), kFree), Link(QStringLiteral("林权证编号"), kA));
  EXPECT_EQ(Link(QStringLiteral("合同编号"), kFree), Link(QStringLiteral("合同编号"), kA));
  // The feature carries its registry values, read back from the file.
  EXPECT_EQ(FeatureValue(*project.Polygon, kFree, QStringLiteral("嘎查村")), QStringLiteral("一村"));
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  EXPECT_EQ(Window().Command1->text(), QStringLiteral("添加小班"));
  EXPECT_EQ(RedPixels(), 0);

  // Picked again, the patch is now the household's own.
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ClickAt(kX0 + 50, kY0 + 220);
  EXPECT_EQ(Status(), QStringLiteral("提示:该图斑已被该林户承包,不能重复添加！"));
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
}

TEST_F(frmMHMapWindow, PicksThatMayNotBeAddedSayWhyStayHighlightedAndCannotBeSaved) {
  struct Case {
    const char* id;
    const char* land;
    const char* trees;
    const char* village;
    bool registered;
    const char* message;
  };
  const Case cases[] = {
      {"PATCH-0010", "集体", "个体", "1501020101", true, "提示:该图斑没有编号！"},  // ten characters
      {"PATCH-X-NONE", "", "", "", false, "提示:该图斑未登记！"},
      {"PATCH-X-LAND", "", "个体", "1501020101", true, "提示:该图斑林地权属设置有误,无法添加！"},
      {"PATCH-X-TREE", "国有", "其它", "1501020101", true, "提示:该图斑合同形式设置有误,无法添加！"},
      {"PATCH-X-VILL", "国有", "集体", "1501029999", true, "提示:该图斑嘎查村设置有误,无法添加！"},
  };
  double x = kX0;
  for (const Case& c : cases) {
    const QString id = QString::fromUtf8(c.id);
    if (c.registered) {
      ASSERT_TRUE(AddFree(id, QString::fromUtf8(c.land), QString::fromUtf8(c.trees), QString::fromUtf8(c.village)));
    }
    ASSERT_TRUE(project.AddPolygonFeature(id, x, kY0 + 600, 100, 100));
    x += 150;
  }
  Open();
  QTest::mouseClick(Window().Command1, Qt::LeftButton);

  // A patch of another household.
  ClickAt(kX0 + 250, kY0 + 250);
  EXPECT_EQ(Status(), QStringLiteral("提示:该图斑已被其它林户承包,一个图斑不能添加给多个林户！"));
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());

  x = kX0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ClickAt(x + 50, kY0 + 650);
    x += 150;
    EXPECT_EQ(Status(), QString::fromUtf8(c.message));
    EXPECT_TRUE(Window().PickedPatchID.isEmpty());
    EXPECT_FALSE(Window().PickedPolygonShape.IsNothing());  // stays highlighted
    EXPECT_FALSE(Window().Command1->isEnabled());           // picking goes on
  }
  EXPECT_GT(RedPixels(), 0);
  QTest::mouseClick(Window().Command2, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:请选择记录或图斑！"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户图斑")), QStringLiteral("4"));
}

// A patch drawn later over one that another household holds: a click where
// both lie picks the newer, drawn on top, and it is given to the household.
TEST_F(frmMHMapWindow, AClickWherePatchesOverlapPicksTheNewestAndAddsIt) {
  const QString newer = QStringLiteral("PATCH-N-NEWR");
  ASSERT_TRUE(AddFree(newer, QStringLiteral("集体"), QStringLiteral("个体"), kVillage));
  ASSERT_TRUE(project.AddPolygonFeature(newer, kX0 + 250, kY0 + 200, 100, 100));
  Open();
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ClickAt(kX0 + 275, kY0 + 250);
  EXPECT_EQ(Window().PickedPatchID, newer);
  EXPECT_EQ(Status(), QStringLiteral("提示:填写图斑号后点击[保存]按钮！"));
  QTest::mouseClick(Window().Command2, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:保存成功！"));
  EXPECT_EQ(Link(QStringLiteral("图斑号"), newer), QStringLiteral("3"));
  // Where only the older lies, it is still the one picked.
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ClickAt(kX0 + 225, kY0 + 250);
  EXPECT_EQ(Status(), QStringLiteral("提示:该图斑已被其它林户承包,一个图斑不能添加给多个林户！"));
}

// A household whose name its feature's field would cut (saved before the
// layers were checked) is not given the patch: the feature never holds a
// part of the name, and nothing is linked.
TEST_F(frmMHMapWindow, AHouseholdNameTheLayerWouldCutStopsTheSave) {
  const QString name(40, QChar(u'张'));  // 80 GBK bytes; the layer's field holds 60
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 单位或个人='") + name +
                                   QStringLiteral("' where 编号=") + ProjectFixture::Q(kHousehold)));
  Open();
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ClickAt(kX0 + 50, kY0 + 220);
  ASSERT_EQ(Window().PickedPatchID, kFree);
  QTest::mouseClick(Window().Command2, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:林户的单位或个人不能超过60个字节！请先修改林户,保存失败！"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户图斑 where 图斑编号=") +
                                   ProjectFixture::Q(kFree)),
            QStringLiteral("0"));
  auto rs = project.Polygon->SearchExpression(QStringLiteral("图斑编号 = ") + ProjectFixture::Q(kFree));
  ASSERT_TRUE(rs && !rs->Eof());
  EXPECT_TRUE(rs->Fields(QStringLiteral("单位或个人")).Value().toString().trimmed().isEmpty());
}

TEST_F(frmMHMapWindow, ChoosingARowHighlightsAndZoomsAndRenumbersWithinTheHousehold) {
  Open();
  ClickRow(2);
  EXPECT_EQ(Window().PickedPatchID, kB);
  EXPECT_EQ(Window().Text1->text(), QStringLiteral("2"));
  EXPECT_TRUE(Window().ListView1->ListItems().Item(2).Checked());
  EXPECT_EQ(selectionCleared, 1);
  EXPECT_EQ(autoSets, 1);
  // The map shows the patch at three times its size.
  EXPECT_LE(map.Extent().Width(), 400);
  EXPECT_TRUE(map.Extent().IsPointIn(mo::Point(kX0 + 200, kY0 + 50)));
  EXPECT_GT(RedPixels(), 0);
  // 自动 on a listed patch gives its own number.
  Window().Text1->setText(QStringLiteral("9"));
  QTest::mouseClick(Window().Command6, Qt::LeftButton);
  EXPECT_EQ(Window().Text1->text(), QStringLiteral("2"));

  // Only numbers stay in the box.
  QTest::keyClick(Window().Text1, Qt::Key_A);
  EXPECT_TRUE(Window().Text1->text().isEmpty());
  QTest::mouseClick(Window().Command2, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:图斑号必须填写正确！"));

  struct Case {
    const char* number;
    const char* status;
    const char* stored;
  };
  const Case cases[] = {
      {"4", "提示:图斑号重复,保存失败！", "2"},  // held by another patch of the household
      {"2", "提示:保存成功！", "2"},               // its own number again
      {"99999999999", "提示:图斑号必须填写正确！", "2"},  // beyond a Long
      {"5", "提示:保存成功！", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ClickRow(Column(0).indexOf(Link(QStringLiteral("图斑号"), kB)) + 1);
    ASSERT_EQ(Window().PickedPatchID, kB);
    Window().Text1->setText(QString::fromUtf8(c.number));
    QTest::mouseClick(Window().Command2, Qt::LeftButton);
    EXPECT_EQ(Status(), QString::fromUtf8(c.status));
    EXPECT_EQ(Link(QStringLiteral("图斑号"), kB), QString::fromUtf8(c.stored));
  }
  EXPECT_EQ(Column(0), (QStringList{"1", "4", "5"}));
  // Unchecking the chosen row checks it again.
  ClickRow(3);
  QTest::mouseClick(Window().ListView1->View()->viewport(), Qt::LeftButton, {},
                    Window().ListView1->View()->visualRect(Window().ListView1->View()->model()->index(2, 0)).center());
  EXPECT_TRUE(Window().ListView1->ListItems().Item(3).Checked());
}

TEST_F(frmMHMapWindow, RemovalTakesTheCertificateAndContractOnlyWithTheirLastPatch) {
  // Regrouped: A, B and D share one certificate and one contract.
  mFunction::GroupHouseholdCertificates(kHousehold);
  const QString certificate = Link(QStringLiteral("林权证编号"), kA);
  const QString contract = Link(QStringLiteral("合同编号"), kA);
  ASSERT_FALSE(certificate.isEmpty());
  ASSERT_EQ(Link(QStringLiteral("林权证编号"), kD), certificate);
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("insert into 林权证本 (编号,林权证编号,状态) values ('页1',%1,'未打印')").arg(ProjectFixture::Q(certificate))));
  const auto count = [](const QString& sql, const QString& id) {
    return ProjectFixture::Scalar(sql.arg(ProjectFixture::Q(id)));
  };
  Open();
  ScriptedResponder responder;

  // Nothing chosen, and a patch picked on the map but not saved: nothing to remove.
  QTest::mouseClick(Window().Command4, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:请选择删除的记录！"));
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ClickAt(kX0 + 50, kY0 + 220);
  ASSERT_EQ(Window().PickedPatchID, kFree);
  QTest::mouseClick(Window().Command4, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:请选择删除的记录！"));

  // No keeps everything.
  ClickRow(2);
  responder.Msg(vb::vbNo, QStringLiteral("确定要删除选择的图斑吗？"));
  QTest::mouseClick(Window().Command4, Qt::LeftButton);
  EXPECT_EQ(Column(0), (QStringList{"1", "2", "4"}));

  // The patch between 1 and 4 goes; the others keep their numbers, and the
  // certificate and contract stay with them.
  responder.Msg(vb::vbYes, QStringLiteral("确定要删除选择的图斑吗？"));
  QTest::mouseClick(Window().Command4, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:删除成功！"));
  EXPECT_EQ(Column(0), (QStringList{"1", "4"}));
  EXPECT_EQ(count(QStringLiteral("select count(*) from 林户图斑 where 图斑编号=%1"), kB), QStringLiteral("0"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from 图斑 where 编号=%1"), kB), QStringLiteral("1"));
  EXPECT_EQ(FeatureValue(*project.Polygon, kB, QStringLiteral("图斑编号")), kB);
  EXPECT_EQ(count(QStringLiteral("select count(*) from 林权证 where 编号=%1"), certificate), QStringLiteral("1"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from 林权证本 where 林权证编号=%1"), certificate),
            QStringLiteral("1"));
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ClickAt(kX0 + 50, kY0 + 220);
  EXPECT_EQ(Window().Text1->text(), QStringLiteral("2"));  // the freed number comes first
  QTest::mouseClick(Window().Command3, Qt::LeftButton);

  // The last two go, and with the last one its certificate, pages and contract.
  for (int i = 0; i < 2; ++i) {
    ClickRow(1);
    responder.Msg(vb::vbYes, QStringLiteral("确定要删除选择的图斑吗？"));
    QTest::mouseClick(Window().Command4, Qt::LeftButton);
    EXPECT_EQ(Status(), QStringLiteral("提示:删除成功！"));
  }
  EXPECT_EQ(Window().ListView1->ListItems().Count(), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from 林权证 where 编号=%1"), certificate), QStringLiteral("0"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from 林权证本 where 林权证编号=%1"), certificate),
            QStringLiteral("0"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from 合同 where 编号=%1"), contract), QStringLiteral("0"));
}

// Removing the last patch of an issued certificate asks again, naming the
// certificate; No keeps the link and the certificate with its pages.
TEST_F(frmMHMapWindow, RemovingTheLastPatchOfAnIssuedCertificateAsksFirst) {
  mFunction::GroupHouseholdCertificates(kHousehold);
  const QString certificate = Link(QStringLiteral("林权证编号"), kA);
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 状态='正常',林权证字号='2021_4' where 编号=%1")
                                       .arg(ProjectFixture::Q(certificate))));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("insert into 林权证 (编号,状态) values ('证二','申请')")));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("update 林户图斑 set 林权证编号='证二' where 林户编号=%1 and 图斑编号<>%2")
          .arg(ProjectFixture::Q(kHousehold), ProjectFixture::Q(kA))));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("insert into 林权证本 (编号,林权证编号,状态) values ('页1',%1,'已打印')")
          .arg(ProjectFixture::Q(certificate))));
  const QString ask = QStringLiteral("确定要删除选择的图斑吗？");
  const QString askIssued = QStringLiteral(
      "林权证[2021_4]已发证,该小班是其最后一个小班,删除后林权证随之删除,其林权证字号仍保留在中心库中。"
      "确定要删除吗？");
  const auto count = [&](const char* table, const char* field) {
    return ProjectFixture::Scalar(
        QStringLiteral("select count(*) from %1 where %2=%3")
            .arg(QString::fromUtf8(table), QString::fromUtf8(field), ProjectFixture::Q(certificate)));
  };
  Open();
  for (const int answer : {vb::vbNo, vb::vbYes}) {
    SCOPED_TRACE(answer);
    ClickRow(1);
    ASSERT_EQ(Window().PickedPatchID, kA);
    {
      ScriptedResponder responder;
      responder.Msg(vb::vbYes, ask).Msg(answer, askIssued);
      QTest::mouseClick(Window().Command4, Qt::LeftButton);
    }
    const QString left = answer == vb::vbYes ? QStringLiteral("0") : QStringLiteral("1");
    EXPECT_EQ(count("林户图斑", "林权证编号"), left);
    EXPECT_EQ(count("林权证", "编号"), left);
    EXPECT_EQ(count("林权证本", "林权证编号"), left);
    EXPECT_EQ(Column(0).size(), answer == vb::vbYes ? 2 : 3);
  }
  EXPECT_EQ(Status(), QStringLiteral("提示:删除成功！"));
}

// With a patch chosen, Delete and Enter pressed on every control of the
// window ask nothing and take nothing: only 删除 does, after its questions.
TEST_F(frmMHMapWindow, DeleteAndEnterAnywhereTakeNoPatch) {
  Open();
  ClickRow(1);
  ASSERT_EQ(Window().PickedPatchID, kA);
  const QString links = ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户图斑"));
  const QString patches = ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑"));
  {
    ScriptedResponder none;
    EXPECT_GT(key_sweep::PressEverywhere(&Window(), {Qt::Key_Delete, Qt::Key_Return, Qt::Key_Enter}), 3);
    EXPECT_TRUE(none.Prompts().empty());
  }
  ASSERT_TRUE(frmMHMap::Instance());
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户图斑")), links);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")), patches);
  EXPECT_EQ(Column(0).size(), 3);
  EXPECT_NE(FeatureValue(*project.Polygon, kA, QStringLiteral("图斑编号")), QStringLiteral("<none>"));
}

TEST_F(frmMHMapWindow, AHeadLooksAndHighlightsButChangesNothing) {
  myUserRole() = QStringLiteral("负责人");
  Open();
  for (QPushButton* b : {Window().Command1, Window().Command2, Window().Command4})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(Window().Command5->isEnabled());
  // The map's clicks are ignored though 添加小班 is disabled.
  ClickAt(kX0 + 50, kY0 + 220);
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  EXPECT_EQ(selectionCleared, 0);

  // Choosing a row highlights and zooms, and leaves the buttons disabled.
  ClickRow(1);
  EXPECT_EQ(Window().PickedPatchID, kA);
  EXPECT_GT(RedPixels(), 0);
  EXPECT_EQ(autoSets, 1);
  EXPECT_FALSE(Window().Command1->isEnabled());

  // The handlers refuse on their own.
  Window().Text1->setText(QStringLiteral("8"));
  Window().Command2_Click();
  EXPECT_EQ(Status(), QStringLiteral("提示:当前用户角色无权进行此操作！"));
  Window().Command4_Click();
  EXPECT_EQ(Status(), QStringLiteral("提示:当前用户角色无权进行此操作！"));
  Window().Command1_Click();
  EXPECT_FALSE(Window().Command3->isVisible());
  EXPECT_EQ(Link(QStringLiteral("图斑号"), kA), QStringLiteral("1"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户图斑")), QStringLiteral("4"));

  // An unknown role looks as well.
  myUserRole() = QStringLiteral("访客");
  Open();
  EXPECT_FALSE(Window().Command1->isEnabled());
}

TEST_F(frmMHMapWindow, ClosedItNoLongerHearsTheMapAndReopenedItListsTheNewHousehold) {
  Open();
  ClickRow(1);
  EXPECT_GT(RedPixels(), 0);
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ASSERT_FALSE(Window().Command1->isEnabled());
  Window().Label1->setText(QStringLiteral("提示:before"));
  QTest::mouseClick(Window().Command5, Qt::LeftButton);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_FALSE(Window().IsLoaded);
  EXPECT_EQ(Window().Map1(), nullptr);

  // The map's later clicks and draws no longer reach it.
  ClickAt(kX0 + 50, kY0 + 220);
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  EXPECT_EQ(Window().Label1->text(), QStringLiteral("提示:before"));
  EXPECT_EQ(selectionCleared, 1);  // from the row chosen before
  map.TrackingLayer().Refresh(true);
  EXPECT_EQ(RedPixels(), 0);

  // A new opening for another household starts afresh with its own list.
  Open(kOther);
  EXPECT_EQ(Window().Map1(), &map);
  EXPECT_EQ(Window().SelectID, kOther);
  EXPECT_EQ(Column(0), (QStringList{"1"}));
  EXPECT_TRUE(Window().PickedPatchID.isEmpty());
  EXPECT_TRUE(Window().Command1->isEnabled());
  // Held again, it hears the map once (not once per opening).
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  Open(kOther);
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ClickAt(kX0 + 1200, kY0 + 1200);
  EXPECT_EQ(selectionCleared, 2);
}

TEST_F(frmMHMapWindow, AFailedWriteIsRolledBackWholeAndReportedAsAFailure) {
  // The link row cannot be written: the save says so and leaves nothing.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒绝写入 before insert on 林户图斑 begin select raise(abort, 'refused'); end")));
  Open();
  ScriptedResponder responder;
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  ClickAt(kX0 + 50, kY0 + 220);
  ASSERT_EQ(Window().PickedPatchID, kFree);
  responder.Msg(vb::vbOK);  // the provider's error
  QTest::mouseClick(Window().Command2, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:保存失败！"));
  EXPECT_EQ(responder.Prompts().back().title, QStringLiteral("错误信息"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户图斑 where 图斑编号=%1")
                                       .arg(ProjectFixture::Q(kFree))),
            QStringLiteral("0"));
  EXPECT_EQ(Window().PickedPatchID, kFree);  // still in hand, to try again
  EXPECT_EQ(Column(0), (QStringList{"1", "2", "4"}));

  // A removal whose booklet pages cannot be deleted keeps the link row, the
  // contract and the certificate as they were.
  mFunction::GroupHouseholdCertificates(kOther);
  const QString certificate = ProjectFixture::Scalar(
      QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号=%1").arg(ProjectFixture::Q(kForeign)));
  ASSERT_FALSE(certificate.isEmpty());
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("drop table 林权证本")));
  Open(kOther);
  ClickRow(1);
  responder.Msg(vb::vbYes, QStringLiteral("确定要删除选择的图斑吗？"));
  responder.Msg(vb::vbOK);
  QTest::mouseClick(Window().Command4, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:删除失败！"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号=%1")
                                       .arg(ProjectFixture::Q(kForeign))),
            certificate);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林权证 where 编号=%1")
                                       .arg(ProjectFixture::Q(certificate))),
            QStringLiteral("1"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 合同")), QStringLiteral("1"));
  EXPECT_EQ(Column(0), (QStringList{"1"}));
}

}  // namespace
