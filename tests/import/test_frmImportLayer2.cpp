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
#include <QPointer>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "coords/CoordinateGlobals.h"
#include "import/frmImportLayer1.h"
#include "import/frmImportLayer2.h"
#include "import/ImportLayerRepair.h"
#include "import/frmImportLayerSet.h"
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

// The check accepts identity numbers of 15 or 18 characters; this one has 6 + 8 + 4 = 18.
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
  // The changes replace the defaults, so a test names just the fields it wants to be wrong.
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
  // List rows count from 1 but CellText columns from 0, so column 0 is the record number and
  // column 3 the reason.
  for (int i = 1; i <= list.ListItems().Count(); ++i)
    out << QStringList{list.CellText(i, 0), list.CellText(i, 1), list.CellText(i, 2),
                       list.CellText(i, 3)}
               .join(QLatin1Char('|'));
  return out;
}

// Every test gets a project with the village 一村, a folder for the user's file and the link the
// wizard calls back through. WriteUserFile makes the file, Check takes it through step 1 to the
// check window, and StoredValues reads back what reached the disk.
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
    // Windows that were closed but not yet destroyed go here, while the project and the link they
    // were given still exist.
    Unloaded();
    mySysCoordinateSystem() = savedSystem;
  }
  static void Unloaded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // The user's import file (squares 10 m apart) in the system coordinate system.
  QString WriteUserFile(const QList<Values>& records) {
    const QString path = user + QStringLiteral("/地块.shp");
    // Creating the file through the standard itself gives it the right fields and a known system,
    // so step 1 lets it pass. EXPECT is used because ASSERT cannot leave a function that returns a
    // value.
    EXPECT_TRUE(myMoLayerStandard().CreateNewLayer(QStringLiteral("导入图层"), QStringLiteral("面"),
                                                   path, mySysCoordinateSystem(), false));
    auto store = mo::FeatureStore::OfShapefile(path);
    EXPECT_NE(store, nullptr);
    if (!store) return path;
    const mo::TableDesc& t = store->TableDesc();
    // Record n covers x from 38500000 + 10n to 8 more, so record 2 lies between 38500020 and
    // 38500028. The test of the map extent relies on this.
    double x = 38500000;
    for (const Values& r : records) {
      // A field the record does not name keeps an invalid QVariant at its place.
      QVariantList values(t.FieldCount());
      for (auto it = r.cbegin(); it != r.cend(); ++it) values[t.IndexOf(it.key())] = it.value();
      mo::Points ring;
      // The first pair fixes the element type, which the bare braces after it then take.
      for (const auto& [px, py] :
           {std::pair{x, 4500000.0}, {x, 4500008.0}, {x + 8, 4500008.0}, {x + 8, 4500000.0}})
        ring.Add(mo::Point(px, py));
      EXPECT_GE(store->Append(values, mo::Shape(mo::Polygon(ring))), 0);
      x += 10;
    }
    // The wizard opens the file by its path, so the records have to be written out before it
    // starts.
    EXPECT_TRUE(store->Commit());
    return path;
  }

  // Step 1 on the file, then 下一步: the check window.
  frmImportLayer2* Check(const QString& path) {
    // The window is kept in a member so that a test can look at step 1 after the check has opened.
    step1 = frmImportLayer1::ShowWindow(nullptr, link);
    {
      // The script for the file dialog ends with this block, before the next step is taken.
      ScriptedDialogs dialogs;
      dialogs.Open(path);
      step1->Command1_Click();
    }
    EXPECT_TRUE(step1->Command4->isEnabled());
    step1->Command4_Click();
    // This is null when the check did not open, so the tests assert on it before using it.
    return frmImportLayer2::Instance();
  }

  // The 图斑编号 of the working copy's records as its files hold them.
  QStringList StoredIds(const QString& copy) { return StoredValues(copy, QStringLiteral("图斑编号")); }
  // A field of the working copy's records as its files hold them.
  QStringList StoredValues(const QString& copy, const QString& name) {
    // The files are copied to a folder of their own and opened there, so the values come from the
    // disk and not from a store the wizard has open.
    const QString base = copy.left(copy.size() - 4);
    const QString again = dir.path() + QStringLiteral("/再读");
    QDir().mkpath(again);
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
      // QFile::copy refuses to overwrite, so without the removal a second call would read the
      // files of the first.
      QFile::remove(again + QStringLiteral("/副本") + QLatin1String(ext));
      QFile::copy(base + QLatin1String(ext), again + QStringLiteral("/副本") + QLatin1String(ext));
    }
    QStringList ids;
    auto store = mo::FeatureStore::OfShapefile(again + QStringLiteral("/副本.shp"));
    // An empty list stands for a file that cannot be opened, so compare the whole list or check
    // its size before indexing it.
    if (!store) return ids;
    const int field = store->TableDesc().IndexOf(name);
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

// The five records have ids of 10, 9, 10, 0 and 15 characters. Those of 9 and 0 are replaced and
// the rest kept, which puts the limit between 9 and 10. New ids are given without a row in the
// list.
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
  // The opening text has no blank after the colon, while the text after a click has one; both are
  // compared to the letter.
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:您选择了[0]个错误记录！"));
  // Rows begin with the record number counted from 0. An unknown township gives one row and no
  // second one for the village. Record 4 is sound: 15 characters are enough, and 国有 is allowed in
  // both ownership fields.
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
  // The first row belongs to record 1, as record 0 has no fault. The tag carries the record number
  // as text.
  EXPECT_EQ(w->ListView1->ListItems().Item(1).Tag().toString(), QStringLiteral("1"));

  // Records 1 (9 characters) and 3 (none) got new ids in the copy; the others kept theirs.
  EXPECT_EQ(w->Check().NewIds(), 2);
  const QStringList ids = StoredIds(w->Path);
  ASSERT_EQ(ids.size(), 5);
  EXPECT_EQ(ids[0], kLong);
  EXPECT_EQ(ids[2], QStringLiteral("1501020103"));
  EXPECT_EQ(ids[4], QStringLiteral("150102010100005"));
  for (int i : {1, 3}) {
    // More than 9 characters also means that the next check will not take the new id for a short
    // one and replace it again.
    EXPECT_GT(ids[i].size(), 9) << i;
    EXPECT_NE(ids[i], QStringLiteral("150102010"));
  }
  EXPECT_NE(ids[1], ids[3]);
  EXPECT_EQ(Files(user), before) << "the user's file is never written";

  // 刷新 after a repair of the copy: record 2's village fixed, its row gone,
  // and the ids given before are kept.
  {
    // The recordset lives in this block alone, so the edit is finished and the recordset gone
    // before the refresh reads the copy. The number in featureid counts from 0, like the first
    // column of the list.
    std::shared_ptr<mo::Recordset> rs = w->ImportLayer()->SearchExpression(QStringLiteral("featureid=2"));
    ASSERT_NE(rs, nullptr);
    rs->Edit();
    rs->Fields(QStringLiteral("嘎查村")).SetValue(QStringLiteral("一村"));
    ASSERT_TRUE(rs->Update());
    ASSERT_TRUE(rs->StopEditing());
  }
  w->Command5->click();
  // One of the seven rows is gone.
  EXPECT_EQ(w->ListView1->ListItems().Count(), 6);
  EXPECT_FALSE(Rows(*w->ListView1).join(QLatin1Char('\n')).contains(QStringLiteral("九村")));
  // The count is that of the latest check: 2 the first time, 0 now that every id is long enough.
  EXPECT_EQ(w->Check().NewIds(), 0);
  EXPECT_EQ(StoredIds(w->Path), ids);
}

// Three records with four faults, shared by the tests of the list and of the repair dialogs. Rows
// 1 and 2 belong to records 0 and 1, rows 3 and 4 both to record 2. Note that 个体 is a fault for
// 林地权属 but would be allowed for 林木权属.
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
  // The item comes back by value but refers to the row in the list, so setting its state through
  // the temporary changes the list.
  ctl::ListItem Row(int i) const { return w->ListView1->ListItems().Item(i); }
  frmImportLayer2* w = nullptr;
};

// The kind comes from the first selected row, the highlight from the current one. Row 1 sets 林地权属,
// so row 3 stays and row 2 is dropped, while the map shows record 2 because row 3 is current.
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
  // The extent has to cover the square of record 2, from 38500000 + 2 × 10 to 8 more.
  EXPECT_LE(e.MinX(), 38500020.0);
  EXPECT_GE(e.MaxX(), 38500028.0);
  EXPECT_LT(e.Width(), 100.0);

  // A check box of another kind while rows are selected is put back.
  Row(2).SetChecked(true);
  // The test sets the state and then calls the handler itself, in the order of a real click on the
  // box.
  w->ListView1_ItemCheck(Row(2));
  EXPECT_FALSE(Row(2).Checked());
  EXPECT_EQ(w->SelectedCount(), 2);
  // Unchecking deselects.
  Row(1).SetChecked(false);
  w->ListView1_ItemCheck(Row(1));
  EXPECT_FALSE(Row(1).Selected());
  // Row 3 is the one still selected.
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[1]个错误记录！"));
}

// The open repair dialog of `kind` (its one instance).
template <class T>
T* Dialog(const QString& kind) {
  // The cast gives null when the dialog for this kind is of another class, so a wrong pairing of
  // kind and class fails the assertion that follows.
  return qobject_cast<T*>(frmImportLayerSet::ForKind(kind, nullptr));
}

// Rows of two kinds are checked. The first one decides which dialog opens, and the rows of the
// other kind must come through the repair unchanged.
TEST_F(CheckWindowList, RepairOpensTheDialogOfTheFirstCheckedKindWithOnlyItsRows) {
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("请选择修复的记录！"));
    w->Command1_Click();
  }
  Row(2).SetChecked(true);  // 身份证编号 of record 1
  Row(3).SetChecked(true);  // 林地权属 of record 2
  w->Command1_Click();
  // A QPointer turns null when the dialog is destroyed, which is how the tests tell an unloaded
  // dialog from a hidden one.
  QPointer<frmImportLayerSet4> d = Dialog<frmImportLayerSet4>(ImportLayerCheck::KindIdNumber());
  ASSERT_TRUE(d && d->isVisible());
  EXPECT_EQ(d->windowTitle(), QStringLiteral("修复->身份证编号"));
  // The dialog gets record numbers and not row numbers: row 2 of the list is record 1.
  EXPECT_EQ(d->Arr, QStringList{QStringLiteral("1")});
  EXPECT_FALSE(w->ListView1->isEnabled()) << "the list waits for the dialog";
  EXPECT_TRUE(d->Command1->isEnabled());

  // 16 characters or none: refused, nothing written, the dialog stays.
  for (const QString& bad : {QStringLiteral("1501021980010112"), QString()}) {
    d->Text1->setText(bad);
    // Each round needs its own answer, as each refusal shows its message again.
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("身份证编号错误,必须15或18位！"));
    d->Command1_Click();
    EXPECT_TRUE(d->isVisible()) << bad.toStdString();
  }
  EXPECT_EQ(StoredValues(w->Path, QStringLiteral("身份证编号"))[1], QStringLiteral("1"));

  // 6 + 6 + 3 = 15 characters, the shorter of the two lengths allowed.
  const QString id15 = QStringLiteral("150102800101123");
  d->Text1->setText(id15);
  d->Command1_Click();
  Unloaded();
  EXPECT_TRUE(d.isNull()) << "unloaded after the write";
  EXPECT_TRUE(w->ListView1->isEnabled());
  EXPECT_EQ(StoredValues(w->Path, QStringLiteral("身份证编号")), (QStringList{kId18, id15, kId18}));
  // Only the repaired row went; the checked 林地权属 row of the other kind stays.
  EXPECT_EQ(Rows(*w->ListView1),
            (QStringList{"0|林地权属|个体|林地权属必须是[国有]或[集体]",
                         "2|林地权属||林地权属必须是[国有]或[集体]",
                         "2|林木权属|无|林木权属必须是[国有]或[集体]、[个体]"}));
  // The rows have moved up by one, so this is the former row 3, still checked.
  EXPECT_TRUE(Row(2).Checked());
}

// Both ownership kinds go through the same steps: confirm without an item, be refused, choose an
// item, confirm again, then compare the whole column.
TEST_F(CheckWindowList, TheOwnershipRepairsDemandAnItemAndWriteItIntoTheCheckedRecords) {
  struct Case {
    QString kind;
    std::vector<int> rows;  // the rows checked
    QString message;        // without an item chosen
    QString item;
    QString caption;
    QStringList stored;     // the field over records 1 to 3 afterwards
  };
  const QStringList before = StoredValues(w->Path, QStringLiteral("林木权属"));
  // The cases depend on their order. Row 3 is the 林地权属 fault of record 2 at first; once that is
  // repaired its row goes and the 林木权属 fault of the same record moves up to row 3.
  const Case cases[] = {
      // Row 3 only: an unchecked row of the same kind stays.
      {ImportLayerCheck::KindLandOwnership(), {3}, QStringLiteral("请选择林地权属！"),
       QStringLiteral("国有"), QStringLiteral("修复->林地权属"),
       {QStringLiteral("个体"), QStringLiteral("集体"), QStringLiteral("国有")}},
      {ImportLayerCheck::KindTreeOwnership(), {3}, QStringLiteral("请选择林木权属！"),
       QStringLiteral("集体"), QStringLiteral("修复->林木权属"),
       {before[0], before[1], QStringLiteral("集体")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.toStdString());
    for (int i : c.rows) Row(i).SetChecked(true);
    w->Command1_Click();
    QPointer<frmImportLayerSetChoice> d = Dialog<frmImportLayerSetChoice>(c.kind);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), c.caption);
    {
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, c.message);
      d->Command1_Click();
    }
    EXPECT_TRUE(d->isVisible());
    d->Combo1->setCurrentText(c.item);
    d->Command1_Click();
    Unloaded();
    EXPECT_TRUE(d.isNull());
    // For these two kinds the name of the kind is also the name of the field.
    EXPECT_EQ(StoredValues(w->Path, c.kind), c.stored);
    for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i)
      EXPECT_FALSE(Row(i).Checked() && Row(i).SubItems(1) == c.kind) << "the repaired row went";
  }
  // 身份证编号 of record 2 and 林地权属 of record 1 are left.
  w->Command5_Click();
  // The refresh checks the copy anew, so these rows show what is really stored and not just what
  // the dialog took off the list.
  EXPECT_EQ(Rows(*w->ListView1), (QStringList{"0|林地权属|个体|林地权属必须是[国有]或[集体]",
                                              "1|身份证编号|1|身份证编号必须15位或18位"}));
}

// The dialog is left by its return button in the first round and by the close box in the second.
// The last part closes the wizard under an open dialog.
TEST_F(CheckWindowList, ReturnAndTheCloseBoxWriteNothingAndGiveTheListBack) {
  const QStringList before = StoredValues(w->Path, QStringLiteral("林地权属"));
  for (int way = 0; way < 2; ++way) {
    Row(1).SetChecked(true);
    w->Command1_Click();
    QPointer<frmImportLayerSet2> d = Dialog<frmImportLayerSet2>(ImportLayerCheck::KindLandOwnership());
    ASSERT_TRUE(d);
    // An item is chosen on purpose: confirmed, it would be written, so the unchanged column shows
    // that leaving the dialog writes nothing.
    d->Combo1->setCurrentIndex(0);
    if (way == 0)
      d->Command2_Click();
    else
      d->close();
    Unloaded();
    EXPECT_TRUE(d.isNull()) << way;
    EXPECT_TRUE(w->ListView1->isEnabled()) << way;
    EXPECT_EQ(w->ListView1->ListItems().Count(), 4) << way;
  }
  EXPECT_EQ(StoredValues(w->Path, QStringLiteral("林地权属")), before);

  // The wizard closed meanwhile (its working copy gone with it): the dialog
  // touches no list and closes.
  Row(1).SetChecked(false);
  Row(2).SetChecked(true);
  w->Command1_Click();
  QPointer<frmImportLayerSet4> d = Dialog<frmImportLayerSet4>(ImportLayerCheck::KindIdNumber());
  ASSERT_TRUE(d && d->isVisible());
  w->Command3_Click();
  Unloaded();
  // The dialog outlives the window it was opened from.
  ASSERT_TRUE(d);
  // A valid number gets past the length check, so the click really reaches the part that would use
  // the closed window.
  d->Text1->setText(kId18);
  d->Command1_Click();
  Unloaded();
  EXPECT_TRUE(d.isNull());
}

TEST_F(CheckWindowList, AHeaderClickedTwiceSortsOneWayThenTheOther) {
  // Headers count from 1, so header 2 is the column that CellText calls 1.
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
  // A list that reads the same both ways would pass the comparison above without any sorting, so
  // that is ruled out.
  EXPECT_NE(first, reversed);
  QStringList sorted = first;
  std::sort(sorted.begin(), sorted.end());
  // Which direction comes first is left open; one of the two has to be ascending.
  EXPECT_TRUE(first == sorted || reversed == sorted);
}

TEST_F(CheckWindowList, BackShowsStepOneAndCancelUnloadsBoth) {
  w->Command2_Click();
  Unloaded();
  EXPECT_EQ(frmImportLayer2::Instance(), nullptr);
  // The window is the same instance as before, so its working copy is still there.
  ASSERT_EQ(frmImportLayer1::Instance(), step1);
  EXPECT_TRUE(step1->isVisible());
  // Again 下一步: the same copy, checked again.
  step1->Command4_Click();
  // The first check window is gone, so `w` has to be set to the new one.
  w = frmImportLayer2::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ListView1->ListItems().Count(), 4);
  w->Command3_Click();
  Unloaded();
  EXPECT_EQ(frmImportLayer2::Instance(), nullptr);
  EXPECT_EQ(frmImportLayer1::Instance(), nullptr);
}

TEST_F(CheckWindow, TheRegionRepairOffersTheCountysTownshipsAndTheVillagesOfTheChosenOne) {
  // 二村 lies in the same county as 一村, 150102, but in another township. 三村 belongs to 150201, so
  // its township 黑山镇 must not be offered to a user of county 150102.
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020201"), QStringLiteral("二村"),
                                         QStringLiteral("青山镇")));
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1502010101"), QStringLiteral("三村"),
                                         QStringLiteral("黑山镇")));
  // This name hides the fixture's folder path within the test; WriteUserFile still uses the
  // member.
  testing_support::UserContextScope user(QString(), QStringLiteral("150102"), QString());
  frmImportLayer2* w = Check(WriteUserFile({Record(kLong, {{QStringLiteral("苏木镇"), QStringLiteral("白山镇")}}),
                                            Record(kLong),
                                            Record(kLong, {{QStringLiteral("嘎查村"), QStringLiteral("九村")}})}));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->ListView1->ListItems().Count(), 2);
  w->ListView1->ListItems().Item(1).SetChecked(true);
  w->ListView1->ListItems().Item(2).SetChecked(true);
  w->Command1_Click();
  QPointer<frmImportLayerSet1> d = Dialog<frmImportLayerSet1>(ImportLayerCheck::KindRegion());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("修复->苏木镇(嘎查村)"));
  // Records 0 and 2 have the faults. Record 1 is sound and is not handed to the dialog.
  EXPECT_EQ(d->Arr, (QStringList{QStringLiteral("0"), QStringLiteral("2")}));
  EXPECT_TRUE(d->Command1->isEnabled());
  // The townships of the county only, each with its code.
  QStringList townships;
  // The codes run parallel to the items of the box. A township's code is the first 8 characters of
  // its villages' codes: 1501020101 belongs to 15010201.
  for (int i = 0; i < d->Combo1->count(); ++i)
    townships << d->Combo1->itemText(i) + QLatin1Char('=') + d->TownshipCodes()[i];
  // The order in the box is left open, so the list is sorted before it is compared.
  townships.sort();
  EXPECT_EQ(townships, (QStringList{QStringLiteral("红山镇=15010201"), QStringLiteral("青山镇=15010202")}));

  // A township without a village chosen is refused.
  d->Combo1->setCurrentText(QStringLiteral("青山镇"));
  // The handler fills the village box for the township just set, so it is called after every
  // change of the text.
  d->Combo1_Click();
  EXPECT_EQ(d->VillageCodes(), QStringList{QStringLiteral("1501020201")});
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("请选择嘎查村！"));
    d->Command1_Click();
  }
  EXPECT_TRUE(d->isVisible());
  d->Combo1->setCurrentText(QStringLiteral("红山镇"));
  d->Combo1_Click();
  ASSERT_EQ(d->Combo2->count(), 1);
  EXPECT_EQ(d->Combo2->itemText(0), QStringLiteral("一村"));
  EXPECT_EQ(d->VillageCodes(), QStringList{QStringLiteral("1501020101")});
  d->Combo2->setCurrentIndex(0);
  d->Command1_Click();
  Unloaded();
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  // Township and village are written together: record 0 had a wrong township and record 2 a wrong
  // village, and all three now read alike.
  EXPECT_EQ(StoredValues(w->Path, QStringLiteral("苏木镇")), QStringList(3, QStringLiteral("红山镇")));
  EXPECT_EQ(StoredValues(w->Path, QStringLiteral("嘎查村")), QStringList(3, QStringLiteral("一村")));
  // A fresh check must agree that nothing is left, since the repair itself had already emptied the
  // list.
  w->Command5_Click();
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
}

// The expressions are plain text made from the ids, so this test needs no project and no window.
TEST(ImportLayerRepair, TheIdsAreSearchedInBatchesOfAHundred) {
  auto ids = [](int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << QString::number(i);
    return out;
  };
  EXPECT_EQ(ImportLayerRepair::BatchExpressions({QStringLiteral("7")}), QStringList{"featureid=7"});
  EXPECT_EQ(ImportLayerRepair::BatchExpressions(ids(3)),
            QStringList{"featureid=1 or featureid=2 or featureid=3"});
  EXPECT_TRUE(ImportLayerRepair::BatchExpressions({}).isEmpty());
  const struct {
    int ids;
    std::vector<int> batches;
  } cases[] = {{100, {100}}, {101, {100, 1}}, {250, {100, 100, 50}}};
  // 250 ids have to give 100 + 100 + 50. The batches are measured by counting how often
  // "featureid=" occurs in each expression.
  for (const auto& c : cases) {
    const QStringList e = ImportLayerRepair::BatchExpressions(ids(c.ids));
    std::vector<int> sizes;
    for (const QString& b : e) sizes.push_back(int(b.count(QStringLiteral("featureid="))));
    EXPECT_EQ(sizes, c.batches) << c.ids;
  }
  // The second batch starts with the id right after the hundredth, so none is lost or repeated at
  // the border.
  EXPECT_TRUE(ImportLayerRepair::BatchExpressions(ids(101))[1] == QStringLiteral("featureid=101"));
}

TEST_F(CheckWindow, ARepairOfMoreThanOneBatchWritesEveryRecord) {
  QList<Values> records;
  // 101 records are one more than a batch holds, so the repair needs a second search for the last
  // one.
  for (int i = 0; i < 101; ++i) records << Record(kLong, {{QStringLiteral("林木权属"), QStringLiteral("无")}});
  frmImportLayer2* w = Check(WriteUserFile(records));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->ListView1->ListItems().Count(), 101);
  for (int i = 1; i <= 101; ++i) w->ListView1->ListItems().Item(i).SetChecked(true);
  w->Command1_Click();
  frmImportLayerSet3* d = Dialog<frmImportLayerSet3>(ImportLayerCheck::KindTreeOwnership());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Arr.size(), 101);
  d->Combo1->setCurrentText(QStringLiteral("国有"));
  d->Command1_Click();
  Unloaded();
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  EXPECT_EQ(StoredValues(w->Path, QStringLiteral("林木权属")), QStringList(101, QStringLiteral("国有")));
}

TEST_F(CheckWindow, TheImportAfterTheCheckTakesTheNewIdsAndThenFinishes) {
  frmImportLayer2* w = Check(WriteUserFile(
      {Record(QStringLiteral("短号")), Record(QStringLiteral("150102010100002"))}));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  // The ids are read now because the import must take over exactly these, and because the copy
  // goes when the wizard closes.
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
  // The id as written by the user had two characters.
  EXPECT_GT(ids[0].size(), 9) << "the short id was replaced before the import";
  // After the import the same button closes both windows of the wizard.
  w->Command4_Click();  // 完成
  Unloaded();
  EXPECT_EQ(frmImportLayer2::Instance(), nullptr);
  EXPECT_EQ(frmImportLayer1::Instance(), nullptr);
}

TEST_F(CheckWindow, AProjectLayerThatCannotBeEditedDisablesTheImportWhileTheCheckRuns) {
  // The callback is replaced before Check, which hands the link to the wizard.
  link.PolygonLayer = [] { return static_cast<mo::MapLayer*>(nullptr); };
  frmImportLayer2* w = Check(WriteUserFile({Record(kLong, {{QStringLiteral("林木权属"), QString()}})}));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Command4->isEnabled());
  // The empty 林木权属 is still found: a missing target layer stops the import, not the check.
  EXPECT_EQ(w->ListView1->ListItems().Count(), 1);
}

}  // namespace
