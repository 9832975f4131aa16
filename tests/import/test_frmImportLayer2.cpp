// The attribute check of the layer import, step 2 of the wizard, driven
// offscreen on a fixture project: an import file of the standard 导入图层
// made in code with each kind of fault, chosen in step 1 and checked on its
// working copy; the list, the selection by kind, the new patch ids in the
// copy (never in the user's file), 上一步, 取消 and the import after the check.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>

#include "coords/CoordinateGlobals.h"
#include "import/frmImportLayer1.h"
#include "import/frmImportLayer2.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "standards/MoLayerStandard.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

using Values = QMap<QString, QString>;

const QString kId18 = QStringLiteral("15010219800101123X");

// A sound record of 一村 in 红山镇 with `changes` applied.
Values Record(const QString& id, Values changes = {}) {
  Values v = {{QStringLiteral("图斑编号"), id},
              {QStringLiteral("苏木镇"), QStringLiteral("红山镇")},
              {QStringLiteral("嘎查村"), QStringLiteral("一村")},
              {QStringLiteral("身份证编号"), kId18},
              {QStringLiteral("单位或个人"), QStringLiteral("王五")},
              {QStringLiteral("林地权属"), QStringLiteral("集体")},
              {QStringLiteral("林木权属"), QStringLiteral("个体")},
              {QStringLiteral("面积"), QStringLiteral("12.5")}};
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) v[it.key()] = it.value();
  return v;
}

QMap<QString, QByteArray> Files(const QString& folder) {
  QMap<QString, QByteArray> out;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    QFile f(folder + QLatin1Char('/') + name);
    if (f.open(QIODevice::ReadOnly))
      out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
  }
  return out;
}

// Each row of the list as "编号|字段名称|字段值|错误原因".
QStringList Rows(const ctl::ListView& list) {
  QStringList out;
  for (int i = 1; i <= list.ListItems().Count(); ++i)
    out << QStringList{list.CellText(i, 0), list.CellText(i, 1), list.CellText(i, 2),
                       list.CellText(i, 3)}
               .join(QLatin1Char('|'));
  return out;
}

class CheckWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020101"), QStringLiteral("一村")));
    ASSERT_TRUE(dir.isValid());
    savedSystem = mySysCoordinateSystem();
    mySysCoordinateSystem() = mo::ReadCoordSysFile(f.Folder + QStringLiteral("林区.prj"));
    user = dir.path() + QStringLiteral("/用户数据");
    QDir().mkpath(user);
    link.PolygonLayer = [this]() -> mo::MapLayer* { return &*f.Polygon; };
    link.LineLayer = [this]() -> mo::MapLayer* { return &*f.Line; };
    link.LoadTreeView1 = [this](bool) { ++reloads; };
    link.RefreshMap = [] {};
  }
  void TearDown() override {
    if (frmImportLayer1* w = frmImportLayer1::Instance()) delete w;
    Unloaded();
    mySysCoordinateSystem() = savedSystem;
  }
  static void Unloaded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // The user's import file (squares 10 m apart) in the system coordinate system.
  QString WriteUserFile(const QList<Values>& records) {
    const QString path = user + QStringLiteral("/地块.shp");
    EXPECT_TRUE(myMoLayerStandard().CreateNewLayer(QStringLiteral("导入图层"), QStringLiteral("面"),
                                                   path, mySysCoordinateSystem(), false));
    auto store = mo::FeatureStore::OfShapefile(path);
    EXPECT_NE(store, nullptr);
    if (!store) return path;
    const mo::TableDesc& t = store->TableDesc();
    double x = 500000;
    for (const Values& r : records) {
      QVariantList values(t.FieldCount());
      for (auto it = r.cbegin(); it != r.cend(); ++it) values[t.IndexOf(it.key())] = it.value();
      mo::Points ring;
      for (const auto& [px, py] :
           {std::pair{x, 4500000.0}, {x, 4500008.0}, {x + 8, 4500008.0}, {x + 8, 4500000.0}})
        ring.Add(mo::Point(px, py));
      EXPECT_GE(store->Append(values, mo::Shape(mo::Polygon(ring))), 0);
      x += 10;
    }
    EXPECT_TRUE(store->Commit());
    return path;
  }

  // Step 1 on the file, then 下一步: the check window.
  frmImportLayer2* Check(const QString& path) {
    step1 = frmImportLayer1::ShowWindow(nullptr, link);
    {
      ScriptedDialogs dialogs;
      dialogs.Open(path);
      step1->Command1_Click();
    }
    EXPECT_TRUE(step1->Command4->isEnabled());
    step1->Command4_Click();
    return frmImportLayer2::Instance();
  }

  // The 图斑编号 of the working copy's records as its files hold them.
  QStringList StoredIds(const QString& copy) {
    const QString base = copy.left(copy.size() - 4);
    const QString again = dir.path() + QStringLiteral("/再读");
    QDir().mkpath(again);
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
      QFile::remove(again + QStringLiteral("/副本") + QLatin1String(ext));
      QFile::copy(base + QLatin1String(ext), again + QStringLiteral("/副本") + QLatin1String(ext));
    }
    QStringList ids;
    auto store = mo::FeatureStore::OfShapefile(again + QStringLiteral("/副本.shp"));
    if (!store) return ids;
    const int field = store->TableDesc().IndexOf(QStringLiteral("图斑编号"));
    for (int fid : store->LiveIds()) ids << store->Value(fid, field).toString();
    return ids;
  }

  ProjectFixture f;
  QTemporaryDir dir;
  QString user;
  mo::CoordSys savedSystem;
  LayerImportLink link;
  frmImportLayer1* step1 = nullptr;
  int reloads = 0;
};

const QString kLong = QStringLiteral("1501020101");  // 10 characters: kept

TEST_F(CheckWindow, EachFaultIsOneRowAndShortPatchIdsGetNewIdsInTheWorkingCopyOnly) {
  const QString path = WriteUserFile(
      {Record(kLong),
       // Four faults of one record, in check order.
       Record(QStringLiteral("150102010"),
              {{QStringLiteral("身份证编号"), QString()},
               {QStringLiteral("林地权属"), QStringLiteral("个体")},
               {QStringLiteral("林木权属"), QStringLiteral("私有")},
               {QStringLiteral("苏木镇"), QStringLiteral("白山镇")}}),
       Record(QStringLiteral("1501020103"), {{QStringLiteral("嘎查村"), QStringLiteral("九村")}}),
       // Exact comparisons: a leading blank fails (a dBase file keeps no
       // trailing one); 16 characters fail.
       Record(QString(), {{QStringLiteral("林地权属"), QStringLiteral(" 集体")},
                          {QStringLiteral("身份证编号"), QStringLiteral("1501021980010112")}}),
       Record(QStringLiteral("150102010100005"),
              {{QStringLiteral("身份证编号"), QStringLiteral("150102800101123")},
               {QStringLiteral("林地权属"), QStringLiteral("国有")},
               {QStringLiteral("林木权属"), QStringLiteral("国有")}})});
  const QMap<QString, QByteArray> before = Files(user);

  frmImportLayer2* w = Check(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(step1->isVisible()) << "step 1 waits hidden";
  EXPECT_EQ(w->windowTitle(), QStringLiteral("导入图层"));
  EXPECT_EQ(w->Path, step1->SourcePath());
  EXPECT_EQ(w->LayerType, QStringLiteral("面"));
  EXPECT_EQ(w->Map1->Layers().Count(), 1);
  EXPECT_TRUE(w->Command4->isEnabled());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:您选择了[0]个错误记录！"));
  EXPECT_EQ(Rows(*w->ListView1),
            (QStringList{
                "1|身份证编号||身份证编号必须15位或18位",
                "1|林地权属|个体|林地权属必须是[国有]或[集体]",
                "1|林木权属|私有|林木权属必须是[国有]或[集体]、[个体]",
                "1|苏木镇_嘎查村|白山镇_一村|无法识别的苏木镇",
                "2|苏木镇_嘎查村|红山镇_九村|无法识别的嘎查村",
                "3|身份证编号|1501021980010112|身份证编号必须15位或18位",
                "3|林地权属| 集体|林地权属必须是[国有]或[集体]",
            }));
  EXPECT_EQ(w->ListView1->ListItems().Item(1).Tag().toString(), QStringLiteral("1"));

  // Records 1 (9 characters) and 3 (none) got new ids in the copy; the others kept theirs.
  EXPECT_EQ(w->Check().NewIds(), 2);
  const QStringList ids = StoredIds(w->Path);
  ASSERT_EQ(ids.size(), 5);
  EXPECT_EQ(ids[0], kLong);
  EXPECT_EQ(ids[2], QStringLiteral("1501020103"));
  EXPECT_EQ(ids[4], QStringLiteral("150102010100005"));
  for (int i : {1, 3}) {
    EXPECT_GT(ids[i].size(), 9) << i;
    EXPECT_NE(ids[i], QStringLiteral("150102010"));
  }
  EXPECT_NE(ids[1], ids[3]);
  EXPECT_EQ(Files(user), before) << "the user's file is never written";

  // 刷新 after a repair of the copy: record 2's village fixed, its row gone,
  // and the ids given before are kept.
  {
    std::shared_ptr<mo::Recordset> rs = w->ImportLayer()->SearchExpression(QStringLiteral("featureid=2"));
    ASSERT_NE(rs, nullptr);
    rs->Edit();
    rs->Fields(QStringLiteral("嘎查村")).SetValue(QStringLiteral("一村"));
    ASSERT_TRUE(rs->Update());
    ASSERT_TRUE(rs->StopEditing());
  }
  w->Command5->click();
  EXPECT_EQ(w->ListView1->ListItems().Count(), 6);
  EXPECT_FALSE(Rows(*w->ListView1).join(QLatin1Char('\n')).contains(QStringLiteral("九村")));
  EXPECT_EQ(w->Check().NewIds(), 0);
  EXPECT_EQ(StoredIds(w->Path), ids);
}

class CheckWindowList : public CheckWindow {
 protected:
  void SetUp() override {
    CheckWindow::SetUp();
    w = Check(WriteUserFile(
        {Record(kLong, {{QStringLiteral("林地权属"), QStringLiteral("个体")}}),
         Record(kLong, {{QStringLiteral("身份证编号"), QStringLiteral("1")}}),
         Record(kLong, {{QStringLiteral("林地权属"), QString()},
                        {QStringLiteral("林木权属"), QStringLiteral("无")}})}));
    ASSERT_NE(w, nullptr);
    // 1 林地权属, 2 身份证编号, 3 林地权属, 4 林木权属
    ASSERT_EQ(w->ListView1->ListItems().Count(), 4);
  }
  ctl::ListItem Row(int i) const { return w->ListView1->ListItems().Item(i); }
  frmImportLayer2* w = nullptr;
};

TEST_F(CheckWindowList, AClickKeepsTheRowsOfTheFirstSelectedKindAndHighlightsTheCurrentRecord) {
  w->ListView1->SetSelectedItem(Row(3));  // the current row
  Row(1).SetSelected(true);
  Row(2).SetSelected(true);
  Row(4).SetChecked(true);  // not selected: unchecked by the click
  w->ListView1_Click();
  EXPECT_TRUE(Row(1).Checked() && Row(1).Selected());
  EXPECT_FALSE(Row(2).Checked() || Row(2).Selected()) << "another kind is dropped";
  EXPECT_TRUE(Row(3).Checked() && Row(3).Selected());
  EXPECT_FALSE(Row(4).Checked());
  EXPECT_EQ(w->SelectedCount(), 2);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[2]个错误记录！"));
  ASSERT_NE(w->Highlighted(), nullptr);
  EXPECT_EQ(w->Highlighted()->Ids(), std::vector<int>{2});
  // The map shows the highlighted record.
  const mo::Rectangle e = w->Map1->Extent();
  EXPECT_LE(e.MinX(), 500020.0);
  EXPECT_GE(e.MaxX(), 500028.0);
  EXPECT_LT(e.Width(), 100.0);

  // A check box of another kind while rows are selected is put back.
  Row(2).SetChecked(true);
  w->ListView1_ItemCheck(Row(2));
  EXPECT_FALSE(Row(2).Checked());
  EXPECT_EQ(w->SelectedCount(), 2);
  // Unchecking deselects.
  Row(1).SetChecked(false);
  w->ListView1_ItemCheck(Row(1));
  EXPECT_FALSE(Row(1).Selected());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[1]个错误记录！"));
}

TEST_F(CheckWindowList, RepairAsksForCheckedRowsAndNamesTheDialogOfTheFirstCheckedKind) {
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("请选择修复的记录！"));
    w->Command1_Click();
  }
  Row(2).SetChecked(true);
  Row(3).SetChecked(true);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("“修复->身份证编号”功能尚未提供。"));
    w->Command1_Click();
  }
}

TEST_F(CheckWindowList, AHeaderClickedTwiceSortsOneWayThenTheOther) {
  const ctl::ColumnHeader kind = w->ListView1->ColumnHeaders().Item(2);
  auto kinds = [this] {
    QStringList out;
    for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i) out << w->ListView1->CellText(i, 1);
    return out;
  };
  w->ListView1_ColumnClick(kind);
  const QStringList first = kinds();
  w->ListView1_ColumnClick(kind);
  QStringList reversed = first;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(kinds(), reversed);
  EXPECT_NE(first, reversed);
  QStringList sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(first == sorted || reversed == sorted);
}

TEST_F(CheckWindowList, BackShowsStepOneAndCancelUnloadsBoth) {
  w->Command2_Click();
  Unloaded();
  EXPECT_EQ(frmImportLayer2::Instance(), nullptr);
  ASSERT_EQ(frmImportLayer1::Instance(), step1);
  EXPECT_TRUE(step1->isVisible());
  // Again 下一步: the same copy, checked again.
  step1->Command4_Click();
  w = frmImportLayer2::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ListView1->ListItems().Count(), 4);
  w->Command3_Click();
  Unloaded();
  EXPECT_EQ(frmImportLayer2::Instance(), nullptr);
  EXPECT_EQ(frmImportLayer1::Instance(), nullptr);
}

TEST_F(CheckWindow, TheImportAfterTheCheckTakesTheNewIdsAndThenFinishes) {
  frmImportLayer2* w = Check(WriteUserFile(
      {Record(QStringLiteral("短号")), Record(QStringLiteral("150102010100002"))}));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  const QStringList ids = StoredIds(w->Path);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("导入完成：导入2条，跳过0条，失败0条。"));
    w->Command4_Click();
  }
  EXPECT_EQ(w->Command4->text(), QStringLiteral("完成"));
  EXPECT_EQ(reloads, 1);
  QStringList sorted = ids;
  sorted.sort();
  EXPECT_EQ(ProjectFixture::Column(QStringLiteral("select 编号 from 图斑 order by 编号")), sorted);
  EXPECT_GT(ids[0].size(), 9) << "the short id was replaced before the import";
  w->Command4_Click();  // 完成
  Unloaded();
  EXPECT_EQ(frmImportLayer2::Instance(), nullptr);
  EXPECT_EQ(frmImportLayer1::Instance(), nullptr);
}

TEST_F(CheckWindow, AProjectLayerThatCannotBeEditedDisablesTheImportWhileTheCheckRuns) {
  link.PolygonLayer = [] { return static_cast<mo::MapLayer*>(nullptr); };
  frmImportLayer2* w = Check(WriteUserFile({Record(kLong, {{QStringLiteral("林木权属"), QString()}})}));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Command4->isEnabled());
  EXPECT_EQ(w->ListView1->ListItems().Count(), 1);
}

}  // namespace
