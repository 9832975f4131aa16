// The patch attribute editor driven as a clerk and a head would use it, on a
// project made in code: a patch is opened, edited and saved into 图斑 and
// 调查, its household regrouped and its feature written; the 宜林地 rule
// locks the stand fields; stored values outside the lists and empty dates
// survive a save; required fields, a patch without its row and a head are
// refused; windows on two patches live side by side.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "data/UserContext.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/SSTab.h"
#include "registry/PatchData.h"
#include "registry/frmFeatureInfo.h"
#include "registry/frmGYQLR.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

// Region codes nest by prefix: county 150102, township 15010201, village 1501020101. The first two
// villages share the township prefix 15010201 and the third has 15010202, so a test can tell a
// change of village from a change of township.
const QString kCounty = QStringLiteral("150102");
const QString kVillage = QStringLiteral("1501020101");  // 红山镇 一村
const QString kVillage2 = QStringLiteral("1501020102");  // 红山镇 二村
const QString kVillage3 = QStringLiteral("1501020201");  // 白塔镇 三村
// The household and patch ids carry a single quote on purpose: a statement that puts them into SQL
// text unescaped would break. Here they pass through ProjectFixture::Q or are bound as a
// parameter.
const QString kHousehold = QStringLiteral("户'1");
const QString kPatch = QStringLiteral("斑'A");
const QString kPatch2 = QStringLiteral("斑B");

// Reads either kind of text box. Any other widget, or a null pointer, gives a marker text instead
// of an empty string, so a check for an empty box cannot pass on the wrong widget.
QString Text(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
  return QStringLiteral("<no text box>");
}
// The same two widget kinds as in Text; on any other widget the call has no effect.
void SetText(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
}
// A pick from a drop-down list, as the user makes it (the click handler runs).
void Pick(QComboBox* combo, const QString& text) {
  // The match is on the whole shown text, so a value shown with its "not in the list" mark has to
  // be picked with that mark. A failed ASSERT leaves only this helper: the test that called it
  // goes on with its next line.
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  combo->setCurrentIndex(i);
  // Setting the index in code does not emit activated, which Qt keeps for choices made by the
  // user, so it is emitted here after the index is in place.
  Q_EMIT combo->activated(i);
}
// Reads one value straight from the database, so the tests see what was stored and not what a
// window shows. Three outcomes stay apart: no row gives "<no row>", NULL gives "<null>", and an
// empty string comes back empty. Table and column names cannot be bound, so they are joined into
// the text; the id is bound and may hold quotes.
QString Column(const QString& table, const QString& column, const QString& key, const QString& id) {
  ado::Recordset rs;
  myDbProject().Query(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                          QStringLiteral(" where ") + key + QStringLiteral("=?"),
                      QVariantList{id}, rs, false);
  if (rs.IsNothing() || rs.Eof()) return QStringLiteral("<no row>");
  const QVariant v = rs.Fields(0).Value();
  return v.isNull() ? QStringLiteral("<null>") : v.toString();
}
QString PatchColumn(const QString& column, const QString& id = kPatch) {
  return Column(QStringLiteral("图斑"), column, QStringLiteral("编号"), id);
}
// 调查 is keyed by 图斑编号, the id of the patch it describes, while 图斑 has that id in its own 编号.
QString SurveyColumn(const QString& column, const QString& id = kPatch) {
  return Column(QStringLiteral("调查"), column, QStringLiteral("图斑编号"), id);
}

// Each test starts from a new project with three villages in two townships, one household and one
// patch with a polygon. Tests open editors through Open, drive their widgets, and then compare the
// database through Column and the map layer through Feature. Member order matters: members are
// destroyed in reverse, so the parent widget goes before the project whose layers the editors
// read.
class frmFeatureInfoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"));
    ProjectFixture::AddVillage(kVillage2, QStringLiteral("二村"));
    ProjectFixture::AddVillage(kVillage3, QStringLiteral("三村"), QStringLiteral("白塔镇"));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, kPatch, 1, kVillage, QStringLiteral("集体"),
                                         QStringLiteral("集体")));
    // The polygon measures 40 by 50, that is 2000 square units. The save test relies on this size
    // when it expects an area of 3.
    ASSERT_TRUE(project.AddPolygonFeature(kPatch, 500000, 4400000, 40, 50));
    // The dictionary lists of a few fields.
    for (const char* v : {"防护林", "用材林"}) Dictionary("图斑", "一级林种", v);
    // Only these values are in the lists. Tests that need a stored value outside its list use
    // others, such as 飞播 or 鱼鳞坑, so adding those here would defeat them.
    for (const char* v : {"天然", "人工"}) Dictionary("图斑", "起源", v);
    for (const char* v : {"穴状", "带状"}) Dictionary("调查", "整地方式", v);
    // Gives the patch stand values that are not NULL, so the 宜林地 test can see them emptied,
    // brought back on screen and finally cleared in the table.
    ProjectFixture::Exec(QStringLiteral("update 图斑 set 起源='天然',工程类别=NULL,优势树种='杨树',"
                                        "树种组成='10杨',造林年度=2001 where 编号=") +
                         ProjectFixture::Q(kPatch));
  }
  // Closes the windows while the project and the user context still exist. The list holds
  // QPointers because some tests close and delete a window themselves, which turns its entry null.
  void TearDown() override {
    for (QPointer<frmFeatureInfo>& w : mWindows)
      testing_support::CloseGivingUpEdits(w);
    QCoreApplication::processEvents();
  }
  static void Dictionary(const char* table, const char* field, const char* value) {
    ProjectFixture::Exec(QStringLiteral("insert into 字段值 (表格,字段,值,检查) values (%1,%2,%3,'是')")
                             .arg(ProjectFixture::Q(QString::fromUtf8(table)),
                                  ProjectFixture::Q(QString::fromUtf8(field)),
                                  ProjectFixture::Q(QString::fromUtf8(value))));
  }

  // Opens an editor on a patch and records it for TearDown. The lambdas copy plain pointers to the
  // project's layers, so the window must not outlive the project. The returned reference is good
  // only until that window is closed.
  frmFeatureInfo& Open(const QString& patch = kPatch) {
    const mo::MapLayer* polygons = &*project.Polygon;
    const mo::MapLayer* lines = &*project.Line;
    frmFeatureInfo* w = frmFeatureInfo::Open(
        &main, patch, [polygons] { return polygons; }, [lines] { return lines; });
    mWindows.append(w);
    return *w;
  }
  QString Feature(const QString& field, const QString& patch = kPatch) const {
    auto rs = project.Polygon->SearchExpression(QStringLiteral("图斑编号 = ") + ProjectFixture::Q(patch));
    if (!rs || rs->Eof()) return QStringLiteral("<none>");
    return rs->Fields(field).Value().toString().trimmed();
  }

  UserContextScope context{QStringLiteral("经办人"), kCounty, QStringLiteral("某旗")};
  ScriptedResponder responder;  // no message box is expected
  ProjectFixture project;
  QWidget main;
  QList<QPointer<frmFeatureInfo>> mWindows;
};

// Checks the state after loading, before any edit. The region boxes must be worked back from the
// village code stored with the patch.
TEST_F(frmFeatureInfoWindow, OpensOnThePatchWithItsRegionAndValues) {
  frmFeatureInfo& w = Open();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("属性信息"));
  EXPECT_EQ(w.SelectID, kPatch);
  EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("红山镇"));
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("一村"));
  // Only the two villages of 红山镇 are listed; 三村 belongs to 白塔镇. The township list below has each
  // eight-digit code once, although 红山镇 has two villages.
  EXPECT_EQ(w.VillageCodes, (QStringList{kVillage, kVillage2}));
  EXPECT_EQ(w.TownshipCodes, (QStringList{QStringLiteral("15010201"), QStringLiteral("15010202")}));
  EXPECT_EQ(w.Combo3[0]->currentText(), QStringLiteral("集体"));
  EXPECT_EQ(w.Combo3[11]->currentText(), QStringLiteral("天然"));
  EXPECT_EQ(w.Combo3[13]->currentText(), QStringLiteral("2001"));
  EXPECT_EQ(Text(w.Text1[0]), QStringLiteral("1"));
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:红色为必填,蓝色为业务内容,紫色为自动,黑色为其它内容"));
  EXPECT_TRUE(w.Command5->isEnabled());
  EXPECT_EQ(w.Command5->text(), QStringLiteral("保存(&O)"));
  EXPECT_EQ(w.Command6->text(), QStringLiteral("返回(&C)"));

  // Another township lists its villages and leaves none selected.
  Pick(w.Combo1, QStringLiteral("白塔镇"));
  EXPECT_EQ(w.VillageCodes, QStringList{kVillage3});
  EXPECT_EQ(w.Combo2->currentIndex(), -1);
}

// Follows one save through everything it touches: the 图斑 and 调查 rows, the certificate and contract
// of the household, the application number and the map feature. Quotes and a line break in the
// entered texts check that they reach the tables unchanged.
TEST_F(frmFeatureInfoWindow, SaveWritesBothRowsRegroupsAndSyncsTheFeature) {
  // A second patch in 二村 brings the group 三组 into that village. The 组社 box can offer it only if
  // choosing the village refills the list.
  ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,嘎查村编号,组社,小班号) values ('X',%1,'三组',5)")
                           .arg(ProjectFixture::Q(kVillage2)));
  frmFeatureInfo& w = Open();
  Pick(w.Combo2, QStringLiteral("二村"));
  EXPECT_EQ(w.Combo3[2]->findText(QStringLiteral("三组")), 0) << "组社 of the chosen village";
  // 一组 is not taken from the list but typed in, so the box has to accept free text and the save
  // has to store it.
  w.Combo3[2]->setEditText(QStringLiteral("一组"));
  Pick(w.Combo3[1], QStringLiteral("国有"));
  Pick(w.Combo3[7], QStringLiteral("防护林"));
  w.Combo3[15]->setEditText(QStringLiteral("王'五"));
  SetText(w.Text1[0], QStringLiteral("12"));
  SetText(w.Text1[2], QStringLiteral("120"));
  SetText(w.Text1[4], QStringLiteral("第一行\n第二行"));
  SetText(w.Text2[0], QStringLiteral("0.6"));
  SetText(w.Text2[10], QStringLiteral("它's"));
  Pick(w.Combo4[4], QStringLiteral("带状"));
  w.Command2->click();
  // The area comes from the polygon: 40 x 50 = 2000, and 2000 / 666.67 is 3 when rounded.
  EXPECT_EQ(Text(w.Text1[1]), QStringLiteral("3"));
  // The old text shows that Command8 replaces what is in the box. The hand-written text set after
  // it must then survive the save, so saving may not compute the boundaries again.
  SetText(w.Text3, QStringLiteral("旧"));
  w.Command8->click();
  EXPECT_EQ(Text(w.Text3), mFunction::PatchBoundaryText(kPatch, &*project.Polygon, &*project.Line));
  SetText(w.Text3, QStringLiteral("东至'路"));
  w.Command5->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:保存成功！"));

  EXPECT_EQ(PatchColumn(QStringLiteral("嘎查村编号")), kVillage2);
  EXPECT_EQ(PatchColumn(QStringLiteral("林木权属")), QStringLiteral("国有"));
  EXPECT_EQ(PatchColumn(QStringLiteral("一级林种")), QStringLiteral("防护林"));
  EXPECT_EQ(PatchColumn(QStringLiteral("调查人")), QStringLiteral("王'五"));
  EXPECT_EQ(PatchColumn(QStringLiteral("小班号")), QStringLiteral("12"));
  EXPECT_EQ(PatchColumn(QStringLiteral("株数")), QStringLiteral("120"));
  EXPECT_EQ(PatchColumn(QStringLiteral("面积")), QStringLiteral("3"));
  EXPECT_EQ(PatchColumn(QStringLiteral("注记")), QStringLiteral("第一行\n第二行"));
  // The location is put together from the township, the village and the group: 红山镇 + 二村 + 一组. It
  // follows the village chosen in the window, not the one the patch was loaded with.
  EXPECT_EQ(PatchColumn(QStringLiteral("座落")), QStringLiteral("红山镇二村一组"));
  EXPECT_EQ(SurveyColumn(QStringLiteral("郁闭度")), QStringLiteral("0.6"));
  EXPECT_EQ(SurveyColumn(QStringLiteral("其它记载")), QStringLiteral("它's"));
  EXPECT_EQ(SurveyColumn(QStringLiteral("整地方式")), QStringLiteral("带状"));
  EXPECT_EQ(SurveyColumn(QStringLiteral("四至")), QStringLiteral("东至'路"));

  // Regrouped: a certificate and a contract; the application number from
  // the contract (国有: all four rights).
  const QString certificate = Column(QStringLiteral("林户图斑"), QStringLiteral("林权证编号"),
                                     QStringLiteral("图斑编号"), kPatch);
  const QString contract = Column(QStringLiteral("林户图斑"), QStringLiteral("合同编号"),
                                  QStringLiteral("图斑编号"), kPatch);
  EXPECT_FALSE(certificate.isEmpty());
  EXPECT_FALSE(contract.isEmpty());
  // The number is "0", the ten-digit village code, a letter group that depends on the rights, and
  // the patch number padded to five digits, so 12 becomes 00012.
  EXPECT_EQ(PatchColumn(QStringLiteral("申请编号")), QStringLiteral("0") + kVillage2 + QStringLiteral("KDSYMSY00012"));
  // The feature carries the registry values.
  EXPECT_EQ(Feature(QStringLiteral("嘎查村")), QStringLiteral("二村"));
  EXPECT_EQ(Feature(QStringLiteral("林木权属")), QStringLiteral("国有"));
  EXPECT_EQ(Feature(QStringLiteral("小班号")), QStringLiteral("12"));
}

// The land stays 集体 in all four cases while the ownership of the trees changes, so the letters can
// only follow the trees. The number is padded to five digits, 7 giving 00007, and an empty number
// adds no digits at all.
TEST_F(frmFeatureInfoWindow, ApplicationNumberBeforeTheSyncFollowsTreeOwnership) {
  // Without a household the patch has no contract: the save's own number stays.
  ProjectFixture::Exec(QStringLiteral("delete from 林户图斑"));
  struct {
    const char* trees;
    const char* number;
    const char* expected;
  } cases[] = {{"集体", "12", "JDSYMSY00012"}, {"个体", "12", "GDYMSY00012"},
               {"国有", "7", "KDSYMSY00007"}, {"集体", "", "JDSYMSY"}};
  for (const auto& c : cases) {
    // The cases share one database, so each window loads what the case before it saved. That is
    // harmless because every case sets both the ownership and the number before saving.
    frmFeatureInfo& w = Open();
    Pick(w.Combo3[1], QString::fromUtf8(c.trees));
    SetText(w.Text1[0], QString::fromUtf8(c.number));
    w.Command5->click();
    EXPECT_EQ(PatchColumn(QStringLiteral("申请编号")), QStringLiteral("0") + kVillage + QString::fromUtf8(c.expected))
        << c.trees << " " << c.number;
    testing_support::CloseGivingUpEdits(&w);
  }
}

// Choosing 宜林地 empties and locks the stand fields at once, but only a save clears the columns.
// Until then another land kind brings back the patch values that were loaded, which is why the
// order of picks and the single save matter here.
TEST_F(frmFeatureInfoWindow, YiLinDiEmptiesAndLocksTheStandFieldsAndAnotherKindBringsThemBack) {
  frmFeatureInfo& w = Open();
  // This age is typed and never saved, so there is no stored value behind it. It is expected to
  // stay empty after the switch back, unlike the patch fields.
  SetText(w.Text2[4], QStringLiteral("12"));  // 平均年龄
  Pick(w.Combo3[5], QStringLiteral("宜林地"));
  for (QWidget* f : w.StandFields()) {
    EXPECT_FALSE(f->isEnabled()) << w.LabelOf(f).toStdString();
    // A combo box is judged by ComboValue, the value that would be saved, and a text box by its
    // contents.
    if (auto* c = qobject_cast<QComboBox*>(f)) EXPECT_EQ(frmFeatureInfo::ComboValue(c), QString());
    else EXPECT_EQ(Text(f), QString()) << w.LabelOf(f).toStdString();
  }
  // Pins the size of the list. Without it the loop above would also pass on an empty or shortened
  // list.
  EXPECT_EQ(w.StandFields().size(), 19);
  // These four boxes are outside the rule and must stay usable while the stand fields are locked.
  for (QWidget* f : {static_cast<QWidget*>(w.Combo3[7]), static_cast<QWidget*>(w.Combo3[8]),
                     static_cast<QWidget*>(w.Combo3[14]), static_cast<QWidget*>(w.Combo3[15])})
    EXPECT_TRUE(f->isEnabled()) << w.LabelOf(f).toStdString();

  Pick(w.Combo3[5], QStringLiteral("有林地"));
  EXPECT_TRUE(w.Combo3[11]->isEnabled());
  EXPECT_EQ(w.Combo3[11]->currentText(), QStringLiteral("天然"));
  EXPECT_EQ(w.Combo3[12]->currentText(), QStringLiteral("杨树"));
  EXPECT_EQ(Text(w.Text1[5]), QStringLiteral("10杨"));
  EXPECT_EQ(Text(w.Text2[4]), QString()) << "survey stand fields stay empty";

  // Saved as 宜林地, the stand columns are emptied in the database.
  Pick(w.Combo3[5], QStringLiteral("宜林地"));
  w.Command5->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:保存成功！"));
  EXPECT_EQ(PatchColumn(QStringLiteral("林地种类")), QStringLiteral("宜林地"));
  // The columns must hold NULL and not an empty string; Column returns different texts for the
  // two.
  for (const char* c : {"起源", "优势树种", "树种组成", "造林年度"})
    EXPECT_EQ(PatchColumn(QString::fromUtf8(c)), QStringLiteral("<null>")) << c;
  EXPECT_EQ(SurveyColumn(QStringLiteral("平均年龄")), QStringLiteral("<null>"));

  // Opened again, a 宜林地 patch shows its stand fields locked.
  frmFeatureInfo& again = Open();
  EXPECT_FALSE(again.Combo3[11]->isEnabled());
}

// A stored value that its list lacks is shown with a suffix, while ComboValue returns it without
// the suffix. A save therefore writes 部队 and never the marked text, and an untouched field keeps
// its value.
TEST_F(frmFeatureInfoWindow, AStoredValueMissingFromItsListIsShownMarkedAndKept) {
  ProjectFixture::Exec(QStringLiteral("update 图斑 set 林地权属='部队',起源='飞播' where 编号=") + ProjectFixture::Q(kPatch));
  ProjectFixture::Exec(QStringLiteral("update 调查 set 整地方式='鱼鳞坑' where 图斑编号=") + ProjectFixture::Q(kPatch));
  frmFeatureInfo& w = Open();
  EXPECT_EQ(w.Combo3[0]->currentText(), QStringLiteral("部队（不在列表中）"));
  EXPECT_EQ(frmFeatureInfo::ComboValue(w.Combo3[0]), QStringLiteral("部队"));
  EXPECT_EQ(w.Combo4[4]->currentText(), QStringLiteral("鱼鳞坑（不在列表中）"));
  w.Command5->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:保存成功！"));
  EXPECT_EQ(PatchColumn(QStringLiteral("林地权属")), QStringLiteral("部队"));
  EXPECT_EQ(PatchColumn(QStringLiteral("起源")), QStringLiteral("飞播"));
  EXPECT_EQ(SurveyColumn(QStringLiteral("整地方式")), QStringLiteral("鱼鳞坑"));
  // Going to another kind and back restores the marked stand value too.
  Pick(w.Combo3[5], QStringLiteral("宜林地"));
  Pick(w.Combo3[5], QStringLiteral("有林地"));
  EXPECT_EQ(frmFeatureInfo::ComboValue(w.Combo3[11]), QStringLiteral("飞播"));
  // The box must stand on the marked entry itself after the round trip, not merely report the
  // right value.
  EXPECT_EQ(w.Combo3[11]->findText(QStringLiteral("飞播（不在列表中）")), w.Combo3[11]->currentIndex());

  // Changed by the user, the new value is saved.
  Pick(w.Combo3[0], QStringLiteral("国有"));
  w.Command5->click();
  EXPECT_EQ(PatchColumn(QStringLiteral("林地权属")), QStringLiteral("国有"));
}

// The code 1501029999 matches no village of the fixture, so no township can be selected. The save
// still goes through with the township empty, because the kept code counts as a village, and the
// old location stays since there are no names to build a new one from.
TEST_F(frmFeatureInfoWindow, AVillageOutsideTheRegionListIsKept) {
  ProjectFixture::Exec(QStringLiteral("update 图斑 set 嘎查村编号='1501029999',座落='旧座落' where 编号=") +
                       ProjectFixture::Q(kPatch));
  frmFeatureInfo& w = Open();
  EXPECT_EQ(w.Combo1->currentIndex(), -1);
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("1501029999（不在列表中）"));
  w.Command5->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:保存成功！"));
  EXPECT_EQ(PatchColumn(QStringLiteral("嘎查村编号")), QStringLiteral("1501029999"));
  EXPECT_EQ(PatchColumn(QStringLiteral("座落")), QStringLiteral("旧座落"));
}

// A missing date must stay NULL through a load and a save instead of turning into some default
// day. The invalid Value() of the picker stands for that state.
TEST_F(frmFeatureInfoWindow, SurveyDateHasANoDateStateThatSurvivesASave) {
  struct {
    const char* stored;  // nullptr: NULL
    const char* expected;
  } cases[] = {{nullptr, "<null>"}, {"2020-05-06", "2020-05-06"}};
  for (const auto& c : cases) {
    ProjectFixture::Exec(QStringLiteral("update 图斑 set 调查时间=%1 where 编号=%2")
                             .arg(c.stored ? ProjectFixture::Q(QString::fromUtf8(c.stored)) : QStringLiteral("NULL"),
                                  ProjectFixture::Q(kPatch)));
    frmFeatureInfo& w = Open();
    EXPECT_EQ(w.DTPicker1->Value().isValid(), c.stored != nullptr);
    w.Command5->click();
    EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:保存成功！"));
    // Only the start is compared, so a time part after the date does no harm. For the missing date
    // the text compared is Column's "<null>".
    EXPECT_TRUE(PatchColumn(QStringLiteral("调查时间")).startsWith(QString::fromUtf8(c.expected)))
        << PatchColumn(QStringLiteral("调查时间")).toStdString();
    testing_support::CloseGivingUpEdits(&w);
  }
}

// Each case leaves exactly one requirement to be reported. The township case clears the village as
// well, and the village case picks another township, which lists new villages but selects none.
TEST_F(frmFeatureInfoWindow, AnEmptyRequiredFieldIsNamedAndNothingIsSaved) {
  struct {
    const char* name;
    std::function<void(frmFeatureInfo&)> empty;
    const char* message;
  } cases[] = {
      {"township", [](frmFeatureInfo& w) { w.Combo1->setCurrentIndex(-1); w.Combo2->setCurrentIndex(-1); },
       "提示:请选择苏木镇！"},
      {"land", [](frmFeatureInfo& w) { w.Combo3[0]->setCurrentIndex(-1); }, "提示:请选择林地权属！"},
      {"village", [](frmFeatureInfo& w) { Pick(w.Combo1, QStringLiteral("白塔镇")); }, "提示:请选择嘎查村！"},
      {"trees", [](frmFeatureInfo& w) { w.Combo3[1]->setCurrentIndex(-1); }, "提示:请选择林木权属！"},
  };
  for (const auto& c : cases) {
    frmFeatureInfo& w = Open();
    // An edit that would show up in 株数 if any part of the save went through. The column was NULL
    // before, so it must still be NULL after the refusal.
    SetText(w.Text1[2], QStringLiteral("99"));
    c.empty(w);
    w.Command5->click();
    EXPECT_EQ(w.Label2->text(), QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(PatchColumn(QStringLiteral("株数")), QStringLiteral("<null>")) << c.name;
    testing_support::CloseGivingUpEdits(&w);
  }
}

// The window opens even for an unknown id, with nothing selected. Saving must not create a 调查 row
// for it: a missing survey row is added only when the 图斑 row exists.
TEST_F(frmFeatureInfoWindow, APatchWithoutItsRowIsNotSaved) {
  frmFeatureInfo& w = Open(QStringLiteral("没有的斑"));
  EXPECT_EQ(w.Combo1->currentIndex(), -1);
  w.Command5->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:没有该小班的图斑记录,保存失败！"));
  EXPECT_EQ(SurveyColumn(QStringLiteral("图斑编号"), QStringLiteral("没有的斑")), QStringLiteral("<no row>"));
}

// The rows and the feature go together: a layer that cannot be written
// fails the save and leaves the rows, the regroup and the feature as they
// were, in the files and in memory.
TEST_F(frmFeatureInfoWindow, ALayerThatCannotBeWrittenLeavesRowsAndFeatureAsTheyWere) {
  frmFeatureInfo& w = Open();
  // Taken before the failing save, so the later comparison covers the layer as the program holds
  // it in memory.
  const QString feature = Feature(QStringLiteral("小班号"));
  SetText(w.Text1[0], QStringLiteral("12"));
  SetText(w.Text2[1], QStringLiteral("1200"));
  {
    // The table file is read-only just for this block. The guard must go out of scope before the
    // second save, which is expected to succeed; Made() confirms that the first one really meets a
    // file it cannot write.
    ReadOnlyPath dbf(project.Folder + QStringLiteral("林区.dbf"));
    ASSERT_TRUE(dbf.Made());
    w.Command5->click();
  }
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:保存失败！"));
  EXPECT_EQ(PatchColumn(QStringLiteral("小班号")), QStringLiteral("1"));
  EXPECT_EQ(SurveyColumn(QStringLiteral("海拔高")), QStringLiteral("<null>"));
  // The link was made without a certificate number. If it is still empty, the regrouping was
  // undone together with the rows.
  EXPECT_EQ(Column(QStringLiteral("林户图斑"), QStringLiteral("林权证编号"), QStringLiteral("图斑编号"), kPatch),
            QString());
  EXPECT_EQ(Feature(QStringLiteral("小班号")), feature);

  // Written again, all of it goes in.
  w.Command5->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:保存成功！"));
  // Nothing is typed again before the second save: the window has to keep the user's edits through
  // a failed one.
  EXPECT_EQ(PatchColumn(QStringLiteral("小班号")), QStringLiteral("12"));
  EXPECT_EQ(Feature(QStringLiteral("小班号")), QStringLiteral("12"));
}

// With no row in 调查 an update alone would change nothing, so the save has to insert one.
TEST_F(frmFeatureInfoWindow, APatchWithoutItsSurveyRowGetsOneOnSave) {
  ProjectFixture::Exec(QStringLiteral("delete from 调查"));
  frmFeatureInfo& w = Open();
  SetText(w.Text2[1], QStringLiteral("1200"));
  w.Command5->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:保存成功！"));
  EXPECT_EQ(SurveyColumn(QStringLiteral("海拔高")), QStringLiteral("1200"));
}

// Each window must keep its own patch, lists and values. The second window is saved first, so
// state shared between the two would put 200 into the wrong patch or carry over the wrong village.
TEST_F(frmFeatureInfoWindow, TwoWindowsOnTwoPatchesAtOnce) {
  ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, kPatch2, 2, kVillage3, QStringLiteral("国有"),
                                       QStringLiteral("个体")));
  frmFeatureInfo& a = Open();
  frmFeatureInfo& b = Open(kPatch2);
  ASSERT_NE(&a, &b);
  EXPECT_TRUE(a.isVisible() && b.isVisible());
  EXPECT_EQ(b.Combo1->currentText(), QStringLiteral("白塔镇"));
  EXPECT_EQ(b.Combo2->currentText(), QStringLiteral("三村"));
  SetText(a.Text1[2], QStringLiteral("100"));
  SetText(b.Text1[2], QStringLiteral("200"));
  b.Command5->click();
  a.Command5->click();
  EXPECT_EQ(PatchColumn(QStringLiteral("株数")), QStringLiteral("100"));
  EXPECT_EQ(PatchColumn(QStringLiteral("株数"), kPatch2), QStringLiteral("200"));
  EXPECT_EQ(PatchColumn(QStringLiteral("嘎查村编号"), kPatch2), kVillage3);
  EXPECT_EQ(PatchColumn(QStringLiteral("林木权属"), kPatch2), QStringLiteral("个体"));
  // Closing one leaves the other.
  QPointer<frmFeatureInfo> gone(&a);
  testing_support::CloseGivingUpEdits(&a);
  QCoreApplication::processEvents();
  // Deletions asked for with deleteLater are not delivered by a processEvents call made outside a
  // running event loop. Sending this event type explicitly carries them out, so the QPointer can
  // be checked right away.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(b.isVisible());
}

// The summary is built from the 共有权利人 rows of the patch and stored as soon as Command10 runs,
// without a click on save. With no rows the box is emptied and the column becomes NULL, replacing
// the old text.
TEST_F(frmFeatureInfoWindow, CoOwnerSummaryIsShownAndWrittenAtOnce) {
  frmFeatureInfo& w = Open();
  ProjectFixture::Exec(QStringLiteral("update 图斑 set 共有权利人='旧' where 编号=") + ProjectFixture::Q(kPatch));
  w.Command10->click();
  EXPECT_EQ(Text(w.Text1[3]), QString());
  EXPECT_EQ(PatchColumn(QStringLiteral("共有权利人")), QStringLiteral("<null>"));

  // The blanks around the name are deliberate; the expected summary has it trimmed. In the next
  // statement the doubled quote is SQL's way of writing 王'五.
  ProjectFixture::Exec(QStringLiteral("insert into 共有权利人 (编号,图斑编号,户主姓名,占有面积) values "
                                      "('g1',%1,' 李四 ',1.5)").arg(ProjectFixture::Q(kPatch)));
  ProjectFixture::Exec(QStringLiteral("insert into 共有权利人 (编号,图斑编号,户主姓名,占有面积) values "
                                      "('g2',%1,'王''五',2)").arg(ProjectFixture::Q(kPatch)));
  w.Command10_Click();  // as the co-owner window does when it closes
  // The number of rows comes first, then each name with its area in brackets, one after the other
  // without a separator.
  const QString expected = QStringLiteral("共2户:其中李四[1.5亩]王'五[2亩]");
  EXPECT_EQ(Text(w.Text1[3]), expected);
  EXPECT_EQ(PatchColumn(QStringLiteral("共有权利人")), expected);
}

TEST_F(frmFeatureInfoWindow, ManageOpensTheCoOwnerWindowOnThisPatchAndThisEditor) {
  frmFeatureInfo& w = Open();
  w.Command9->click();
  frmGYQLR* owners = frmGYQLR::Instance();
  ASSERT_NE(owners, nullptr);
  EXPECT_EQ(owners->SelectID, kPatch);
  EXPECT_EQ(owners->OwnerForm.data(), &w);
  // The co-owner window reaches the summary by the slot's name.
  ProjectFixture::Exec(QStringLiteral("insert into 共有权利人 (编号,图斑编号,户主姓名,占有面积) values "
                                      "('g1',%1,'李四',3)").arg(ProjectFixture::Q(kPatch)));
  // The call goes by the name as text, so renaming the slot would still compile and only fail
  // here, where invokeMethod returns false.
  EXPECT_TRUE(QMetaObject::invokeMethod(owners->OwnerForm.data(), "Command10_Click"));
  EXPECT_EQ(Text(w.Text1[3]), QStringLiteral("共1户:其中李四[3亩]"));
  // The link is cut before closing, so the co-owner window has no editor left to call back into.
  owners->OwnerForm = nullptr;
  owners->close();
}

// In the table a stored 0 stands for NULL, and others are the numbers already used by patches of
// the same village. The proposal is the patch's own number if free, otherwise the lowest gap: with
// 1, 2 and 5 taken it is 3.
TEST_F(frmFeatureInfoWindow, PatchNumberProposal) {
  struct {
    int stored;
    QList<int> others;
    bool village;
    const char* expected;
  } cases[] = {
      {5, {1, 2}, true, "5"},     // its own number is free: it stays
      {5, {1, 2, 5}, true, "3"},  // taken by another patch: the lowest free one
      {0, {1, 3}, true, "2"},     // no number yet
      {5, {}, false, ""},         // no village chosen: the box is emptied
  };
  for (const auto& c : cases) {
    // Removes the neighbours of the case before, since all cases work on the same database.
    ProjectFixture::Exec(QStringLiteral("delete from 图斑 where 编号 like 'other%'"));
    ProjectFixture::Exec(QStringLiteral("update 图斑 set 小班号=%1 where 编号=%2")
                             .arg(c.stored ? QString::number(c.stored) : QStringLiteral("NULL"), ProjectFixture::Q(kPatch)));
    // The placeholder %1 appears twice, in the id and as the number: 5 gives the patch other5 with
    // 小班号 5.
    for (int n : c.others)
      ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,嘎查村编号,小班号) values ('other%1',%2,%1)")
                               .arg(QString::number(n), ProjectFixture::Q(kVillage)));
    frmFeatureInfo& w = Open();
    if (!c.village) Pick(w.Combo1, QStringLiteral("白塔镇"));
    // A text that no proposal can produce, so an unchanged box is noticed, also in the case where
    // it should end up empty.
    SetText(w.Text1[0], QStringLiteral("x"));
    w.Command1->click();
    EXPECT_EQ(Text(w.Text1[0]), QString::fromUtf8(c.expected)) << c.stored;
    testing_support::CloseGivingUpEdits(&w);
  }
}

// The empty role and an unknown one are refused like 负责人, so only the clerk's role opens the way
// to a save. The buttons are disabled, and the handlers are also called directly, which a click on
// a disabled button would not do.
TEST_F(frmFeatureInfoWindow, OnlyAClerkSaves) {
  for (const char* role : {"负责人", "", "访客"}) {
    myUserRole() = QString::fromUtf8(role);
    frmFeatureInfo& w = Open();
    EXPECT_FALSE(w.Command5->isEnabled()) << role;
    EXPECT_FALSE(w.Command10->isEnabled()) << role;
    SetText(w.Text1[2], QStringLiteral("77"));
    w.Command5_Click();  // the handler checks again
    // The wording of the refusal is left open; it only has to be a hint other than the success
    // message.
    EXPECT_TRUE(w.Label2->text().startsWith(QStringLiteral("提示:"))) << role;
    EXPECT_NE(w.Label2->text(), QStringLiteral("提示:保存成功！")) << role;
    EXPECT_EQ(PatchColumn(QStringLiteral("株数")), QStringLiteral("<null>")) << role;
    ProjectFixture::Exec(QStringLiteral("update 图斑 set 共有权利人='旧' where 编号=") + ProjectFixture::Q(kPatch));
    w.Command10_Click();
    EXPECT_EQ(PatchColumn(QStringLiteral("共有权利人")), QStringLiteral("旧")) << role;
    testing_support::CloseGivingUpEdits(&w);
  }
}

// Saves three pictures of the editor beside the test program for viewing. It checks only that the
// files could be written, not how they look.
TEST_F(frmFeatureInfoWindow, Screenshot) {
  frmFeatureInfo& w = Open();
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  // QPixmap::save does not create folders, so the path has to exist first.
  QDir().mkpath(dir);
  EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/frmFeatureInfo.png")));
  w.SSTab1->SetTab(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/frmFeatureInfo-2.png")));
  // The 宜林地 look, and a stored value outside its list.
  w.SSTab1->SetTab(0);
  // 特用林 is not among the fixture's values for this field, so the picture shows the marked entry.
  frmFeatureInfo::SetComboValue(w.Combo3[7], QStringLiteral("特用林"));
  Pick(w.Combo3[5], QStringLiteral("宜林地"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/frmFeatureInfo-3.png")));
}

}  // namespace
