// The window 新建图层: an empty layer of a chosen standard under a free name,
// checked afterwards by the layer-standard check itself; missing input, the
// replace question (an existing file set replaced whole on Yes, kept on No
// and when the new layer cannot be made) and a failed creation.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "coords/MoProjection.h"
#include "foundation/SystemFolder.h"
#include "map/windows/frmCreateLayer.h"
#include "tests/standards/StandardFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using standards_test::LinkedTest;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

const QString kForest = QStringLiteral("林相图层-面");

class CreateLayer : public LinkedTest {
 protected:
  void SetUp() override {
    LinkedTest::SetUp();
    mySystemFolder() = folder;
  }
  void TearDown() override {
    mySystemFolder().clear();
    LinkedTest::TearDown();
  }
  void Choose(const QString& entry) {
    const int i = w.Combo1->findText(entry);
    ASSERT_GE(i, 0) << entry.toStdString();
    w.Combo1->setCurrentIndex(i);
    w.Combo1_Click();
  }
  QString Path(const QString& name) const { return folder + name + ".shp"; }
  // The window closed on a new polygon layer of 林相图层 at `path`.
  void ExpectForestLayerAt(const QString& path) {
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.FilePath, path);
    RecordsetPtr rs;
    EXPECT_TRUE(myMoLayerStandard().AscertainLayer_b(QStringLiteral("林相图层"), QStringLiteral("面"), rs, path));
  }
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  frmCreateLayer w;
};

TEST_F(CreateLayer, MakesAnEmptyLayerThatPassesItsStandardsCheck) {
  w.show();
  EXPECT_EQ(w.Text1->text(), folder);
  EXPECT_GE(w.Combo1->findText(kForest), 0);
  EXPECT_GE(w.Combo1->findText(QStringLiteral("导入图层-线")), 0);
  Choose(kForest);
  EXPECT_EQ(w.Text2->text(), kForest);
  w.Command4->click();

  ExpectForestLayerAt(Path(kForest));
  RecordsetPtr rs;
  EXPECT_EQ(myMoLayerStandard().IdentifyLayerName(rs, w.FilePath), QStringLiteral("林相图层"));
  EXPECT_EQ(myMoProjection().GetCoordinateSystemInfo(
                myMoProjection().ReadCoordinateSystemFile(w.FilePath)),
            myMoProjection().GetCoordinateSystemInfo(mySysCoordinateSystem()));

  // The next showing starts afresh and proposes a free name beside the new layer.
  w.show();
  EXPECT_TRUE(w.Command4->isEnabled());
  EXPECT_TRUE(w.Text2->text().isEmpty());
  Choose(kForest);
  EXPECT_EQ(w.Text2->text(), kForest + "(1)");
  w.Command4->click();
  EXPECT_EQ(w.FilePath, Path(kForest + "(1)"));
  EXPECT_TRUE(QFileInfo::exists(Path(kForest + "(1)")));
}

TEST_F(CreateLayer, SystemFolderMakesTheTypedNameFreeThere) {
  ASSERT_TRUE(myMoLayerStandard().CreateNewLayer(QStringLiteral("林相图层"), QStringLiteral("线"),
                                                 Path("道路"), mo::CoordSys(), false));
  w.show();
  w.Text2->setText(QStringLiteral("道路"));
  w.Command2->click();
  EXPECT_EQ(w.Text2->text(), QStringLiteral("道路(1)"));
}

TEST_F(CreateLayer, WithoutAFolderCreateDoesNothingUntilOneIsBrowsed) {
  mySystemFolder().clear();
  w.show();
  EXPECT_TRUE(w.Text1->text().isEmpty());
  Choose(QStringLiteral("林相图层-线"));
  w.Command4->click();  // no folder: no message, nothing made
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Command4->isEnabled());

  ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Folder).Folder(folder);
  w.Command1->click();  // cancelled: nothing changes
  EXPECT_TRUE(w.Text1->text().isEmpty());
  w.Command1->click();
  EXPECT_EQ(w.Text1->text(), folder);
  w.Command4->click();
  EXPECT_EQ(w.FilePath, Path(QStringLiteral("林相图层-线")));
}

TEST_F(CreateLayer, AnExistingFileSetIsReplacedOnlyOnYes) {
  // A line layer where the polygon layer is to go, with a stray file of its set.
  ASSERT_TRUE(myMoLayerStandard().CreateNewLayer(QStringLiteral("林相图层"), QStringLiteral("线"),
                                                 Path(kForest), mo::CoordSys(), false));
  {
    QFile stray(folder + kForest + ".sbx");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("old index");
  }
  const QByteArray before = Bytes(Path(kForest));
  w.show();
  Choose(kForest);
  w.Text2->setText(kForest);
  const QString question = "文件[" + Path(kForest) + "]已经存在,是否替换现有的文件？";
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbNo, question);
    w.Command4->click();
    ASSERT_EQ(answers.Prompts().size(), 1u);
    // The question replaces files: Enter answers No.
    EXPECT_EQ(answers.Prompts()[0].buttons & 0xF00, vb::vbDefaultButton2);
  }
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Bytes(Path(kForest)), before);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, question);
    w.Command4->click();
  }
  ExpectForestLayerAt(Path(kForest));
  EXPECT_FALSE(QFileInfo::exists(folder + kForest + ".sbx"));  // the old set went whole
  // Nothing of the swap is left beside the layer.
  EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(CreateLayer, AFailedReplacementKeepsTheOldSetAndLeavesNoPath) {
  ASSERT_TRUE(myMoLayerStandard().CreateNewLayer(QStringLiteral("林相图层"), QStringLiteral("面"),
                                                 Path(kForest), mo::CoordSys(), false));
  const QByteArray shp = Bytes(Path(kForest)), dbf = Bytes(folder + kForest + ".dbf");
  // The standard the layer is made from cannot be followed.
  LinkScratchCopy();
  Exec(QStringLiteral("update 图层标准 set 字段类型='未知' where 图层名称='林相图层' and 图层类型='面'"));
  w.show();
  Choose(kForest);
  w.Text2->setText(kForest);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, "文件[" + Path(kForest) + "]已经存在,是否替换现有的文件？");
    answers.Msg(vb::vbOK, QStringLiteral("创建失败！")).Msg(vb::vbOK, QStringLiteral("创建失败！"));
    w.Command4->click();
    EXPECT_GE(answers.Prompts().size(), 2u);
  }
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Bytes(Path(kForest)), shp);
  EXPECT_EQ(Bytes(folder + kForest + ".dbf"), dbf);
  w.Command3->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.FilePath.isEmpty());
}

// A standard whose name holds "-" is listed as name "-" type and makes its
// layer: the type is what follows the last "-".
TEST_F(CreateLayer, AStandardNamedWithADashMakesItsLayer) {
  // On the system database that the list reads and the creation checks
  // against, taken away again at the end.
  ASSERT_TRUE(myDbSystem().Query(
      "insert into 图层标准(图层名称,图层类型,字段序号,字段名称,字段别名,字段类型,字段宽度,小数位数)"
      "values('样地-2025','点',1,'ID','编号','数字',4,0)",
      false));
  struct Remove {
    ~Remove() { myDbSystem().Query("delete from 图层标准 where 图层名称='样地-2025'", false); }
  } remove;
  w.show();
  Choose(QStringLiteral("样地-2025-点"));
  w.Command4->click();
  EXPECT_FALSE(w.isVisible()) << "created and closed";
  RecordsetPtr rs;
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer_b(QStringLiteral("样地-2025"), QStringLiteral("点"), rs,
                                                   w.FilePath));
}

}  // namespace
