// The window 新建图层: an empty layer of a chosen standard under a free name,
// checked afterwards by the layer-standard check itself; missing input, the
// replace question and a failed creation.

#include <gtest/gtest.h>

#include <QComboBox>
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

  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.FilePath, Path(kForest));
  RecordsetPtr rs;
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer_b(QStringLiteral("林相图层"), QStringLiteral("面"), rs,
                                                   w.FilePath));
  rs.reset();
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

TEST_F(CreateLayer, AnExistingFileIsKeptOnNoAndAFailedCreationLeavesNoPath) {
  ASSERT_TRUE(myMoLayerStandard().CreateNewLayer(QStringLiteral("林相图层"), QStringLiteral("面"),
                                                 Path(kForest), mo::CoordSys(), false));
  const QDateTime before = QFileInfo(Path(kForest)).lastModified();
  w.show();
  Choose(kForest);
  w.Text2->setText(kForest);
  const QString question = "文件[" + Path(kForest) + "]已经存在,是否替换现有的文件？";
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbNo, question);
    w.Command4->click();
  }
  EXPECT_TRUE(w.isVisible());
  {
    // The existing file set is not replaced by the creation: it fails and says so.
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, question).Msg(vb::vbOK, QStringLiteral("创建失败！"));
    w.Command4->click();
  }
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(QFileInfo(Path(kForest)).lastModified(), before);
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
