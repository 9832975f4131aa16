// The application-materials window over ticked certificates: the boxes sum
// up the flags (agreeing, differing, empty, missing rows), a save writes the
// boxes that are not mixed into every certificate in one transaction, and
// a certificate page with nothing ticked shows no window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "registry/frmFileSQ.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

class ApplicationMaterials : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(project.Ready()); }

  // A certificate with the ten flags given as a text of '1', '0' or ' '
  // (NULL), in box order.
  static bool Certificate(const QString& id, const QString& flags) {
    if (!ProjectFixture::AddCertificate(id, QStringLiteral("申请"))) return false;
    QStringList set;
    for (int j = 0; j < 10; ++j)
      set << QString::fromUtf8(frmFileSQ::Columns()[j]) + u'=' +
                 (flags[j] == u' ' ? QStringLiteral("null") : ProjectFixture::Q(QString(flags[j])));
    return ProjectFixture::Exec(QStringLiteral("update 林权证 set %1 where 编号=%2")
                                    .arg(set.join(u','), ProjectFixture::Q(id)));
  }
  static QString Flags(const QString& id) {
    QString out;
    for (int j = 0; j < 10; ++j) {
      const QString v = ProjectFixture::Scalar(QStringLiteral("select %1 from 林权证 where 编号=%2")
                                                   .arg(QString::fromUtf8(frmFileSQ::Columns()[j]),
                                                        ProjectFixture::Q(id)));
      out += v.isEmpty() ? u' ' : v.at(0);
    }
    return out;
  }
  // The boxes as a text: x ticked, o unticked, ? mixed.
  static QString Boxes(const frmFileSQ& w) {
    QString out;
    for (QCheckBox* b : w.Check1)
      out += b->checkState() == Qt::Checked ? u'x' : b->checkState() == Qt::Unchecked ? u'o' : u'?';
    return out;
  }

  ProjectFixture project;
};

TEST_F(ApplicationMaterials, TheBoxesSumUpTheTickedCertificates) {
  ASSERT_TRUE(Certificate(QStringLiteral("证'1"), QStringLiteral("0000100000")));
  ASSERT_TRUE(Certificate(QStringLiteral("证2"), QStringLiteral("0000100001")));
  ASSERT_TRUE(Certificate(QStringLiteral("证3"), QStringLiteral("          ")));
  ASSERT_TRUE(Certificate(QStringLiteral("证4"), QStringLiteral("1111111111")));
  const struct {
    QStringList ticked;
    const char* boxes;
  } cases[] = {
      {{"证'1"}, "ooooxooooo"},                // one certificate: its flags
      {{"证'1", "证2"}, "ooooxoooo?"},          // differing in 小班调查卡 only
      {{"证3"}, "oooooooooo"},                 // empty flags read as absent
      {{"证3", "证4"}, "??????????"},           // empty against present
      {{"无此证", "证2"}, "ooooxoooox"},        // a missing row is counted, changes nothing
      {{"无此证"}, "??????????"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticked.join(u',').toStdString());
    frmFileSQ w([&] { return c.ticked; });
    EXPECT_EQ(w.Form_Activate(), c.ticked.size());
    EXPECT_EQ(Boxes(w), QString::fromUtf8(c.boxes));
  }
  frmFileSQ none([] { return QStringList(); });
  EXPECT_EQ(none.Form_Activate(), 0);
}

TEST_F(ApplicationMaterials, SavingWritesTheBoxesThatAreNotMixedIntoEveryCertificate) {
  ASSERT_TRUE(Certificate(QStringLiteral("证'1"), QStringLiteral("0000100000")));
  ASSERT_TRUE(Certificate(QStringLiteral("证2"), QStringLiteral("0000100001")));
  ASSERT_TRUE(Certificate(QStringLiteral("证3"), QStringLiteral("0000100001")));
  frmFileSQ w([] { return QStringList{QStringLiteral("证'1"), QStringLiteral("证2"), QStringLiteral("证3")}; });
  ASSERT_EQ(w.Form_Activate(), 3);
  QTest::mouseClick(w.Command2, Qt::LeftButton);  // 全选 before issue
  w.Check1[6]->click();                           // 林权证发放登记表 present
  EXPECT_EQ(Boxes(w), QStringLiteral("xxxxxoxoo?"));
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("保存成功！"));
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(responder.Pending(), 0u);
  }
  EXPECT_EQ(Flags(QStringLiteral("证'1")), QStringLiteral("1111101000"));
  EXPECT_EQ(Flags(QStringLiteral("证2")), QStringLiteral("1111101001"));
  EXPECT_EQ(Flags(QStringLiteral("证3")), QStringLiteral("1111101001"));

  // A mixed box everywhere: nothing written, nothing said.
  for (QCheckBox* b : w.Check1) b->setCheckState(Qt::PartiallyChecked);
  ScriptedResponder silent;
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  EXPECT_TRUE(silent.Prompts().empty());
}

TEST_F(ApplicationMaterials, AFailedUpdateLeavesEveryCertificateAsItWas) {
  ASSERT_TRUE(Certificate(QStringLiteral("证1"), QStringLiteral("0000000000")));
  ASSERT_TRUE(Certificate(QStringLiteral("证2"), QStringLiteral("0000000000")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒绝 before update on 林权证 when old.编号 = '证2' "
      "begin select raise(abort, '拒绝写入'); end")));
  frmFileSQ w([] { return QStringList{QStringLiteral("证1"), QStringLiteral("证2")}; });
  ASSERT_EQ(w.Form_Activate(), 2);
  QTest::mouseClick(w.Command3, Qt::LeftButton);
  ScriptedResponder responder;
  responder.Msg(vb::vbOK).Msg(vb::vbOK, QStringLiteral("保存失败,申请材料没有改变！"));
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  EXPECT_FALSE(responder.PromptTexts().contains(QStringLiteral("保存成功！")));
  EXPECT_EQ(Flags(QStringLiteral("证1")), QStringLiteral("0000000000"));
  EXPECT_EQ(Flags(QStringLiteral("证2")), QStringLiteral("0000000000"));
}

}  // namespace
