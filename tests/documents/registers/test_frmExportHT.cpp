/*
 * Drives the window that writes a village's contracts as Word documents the way a user would: a
 * folder, a township and a village are chosen, then the export button is clicked. SetUp gives each
 * test the same contracts, which some tests alter by SQL before the step that depends on them.
 * Results are read from the status line, the progress bar and the files in a temporary folder. A
 * replaced shell handler records what the window asks the desktop to open, which is how the
 * failure test finds the log.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "documents/registers/frmExportHT.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/office/Document.h"
#include "platform/vb/Ansi.h"
#include "platform/win/Shell.h"
#include "tests/documents/word/ContractFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ContractFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

const QString kFamily = QStringLiteral("家庭承包形式");
const QString kOther = QStringLiteral("其它承包形式");

// ASSERT_GE leaves only this helper, so after a missing text the calling test runs on with the old
// selection. The index change alone makes the window react; no handler is called by hand.
void Choose(QComboBox* combo, const QString& text) {
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  combo->setCurrentIndex(i);
}

QStringList Items(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

class ExportHT : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mProject.VillageReady());
    ASSERT_TRUE(mOut.isValid());
    mFolder = mOut.path() + QStringLiteral("/");
    // 东风嘎查 of 红山镇: three holders, one of them with two contracts of
    // two forms, one contract of a form that is neither; a village of the
    // same name in another township.
    ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("C1"), QStringLiteral("H1"), QStringLiteral("巴特尔"),
                                             QStringLiteral("151"), kFamily, {QStringLiteral("3")}));
    ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("C2"), QStringLiteral("H2"), QStringLiteral("乌云"),
                                             QStringLiteral("152"), kOther, {QStringLiteral("4")}));
    ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("C3"), QStringLiteral("H3"), QStringLiteral("其木格"),
                                             QStringLiteral("153"), kFamily, {QStringLiteral("5")}));
    // 其它 is only the beginning of kOther, so this contract gets a document if forms are matched
    // loosely, and the expected count of 4 breaks.
    ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("C4"), QStringLiteral("H4"), QStringLiteral("苏和"),
                                             QStringLiteral("154"), QStringLiteral("其它"), {QStringLiteral("6")}));
    ASSERT_TRUE(ContractFixture::Exec(QStringLiteral("insert into 合同 (编号,合同形式) values ('C5','家庭承包形式')")));
    // A second contract for 乌云 under the same card number, 152, so that two documents compete for
    // one file name. The update below ties the patch to C5 and must follow the insert, since it
    // finds the patch by its number.
    ASSERT_TRUE(ContractFixture::AddPatch(QStringLiteral("H2"), QStringLiteral("C5-1"), 9, QStringLiteral("1501020301"),
                                          QStringLiteral("集体"), QStringLiteral("个人")));
    ASSERT_TRUE(ContractFixture::Exec(
        QStringLiteral("update 林户图斑 set 林权证编号='C2-证',合同编号='C5' where 图斑编号='C5-1'")));
    ASSERT_TRUE(ContractFixture::AddVillage(QStringLiteral("1501030301"), QStringLiteral("东风嘎查"),
                                            QStringLiteral("白塔镇")));
    // If the export went by village name alone, this contract would raise the row count from 5 to
    // 6.
    ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("C9"), QStringLiteral("H9"), QStringLiteral("阿木"),
                                             QStringLiteral("159"), kFamily, {QStringLiteral("7")}, {},
                                             QStringLiteral("1501030301")));
    // The handler captures this fixture, so TearDown has to put the previous one back before the
    // object is gone.
    mShellBefore = win::SetShellHandler([this](const QUrl& url) {
      mOpened << url.toLocalFile();
      return true;
    });
  }
  void TearDown() override { win::SetShellHandler(mShellBefore); }
  // The folder and 红山镇's 东风嘎查 chosen.
  void ChooseVillage(frmExportHT& w) const {
    // The township comes before the village because picking it fills Combo2.
    w.Text1->setText(mFolder);
    Choose(w.Combo1, QStringLiteral("红山镇"));
    Choose(w.Combo2, QStringLiteral("东风嘎查"));
  }
  QString Doc(const QString& holder, const QString& card) const {
    return mFolder + QStringLiteral("承包合同-") + holder + QStringLiteral("-") + card + QStringLiteral(".docx");
  }

  ContractFixture mProject;
  QTemporaryDir mOut;
  QString mFolder;
  QStringList mOpened;
  win::ShellHandler mShellBefore;
};

TEST_F(ExportHT, TheVillagesContractsAreWrittenOneDocumentPerHolderAndContract) {
  ScriptedResponder quiet;
  frmExportHT w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("导出承包合同"));
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:-"));
  EXPECT_EQ(Items(w.Combo1).size(), 2);
  EXPECT_EQ(w.Combo1->currentIndex(), -1);

  // The required inputs, the folder first.
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  // Each refused click reports only the first missing entry: folder, then township, then village.
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:请选择保存路径！"));
  {
    ScriptedDialogs dialogs;
    dialogs.Folder(mOut.path());
    QTest::mouseClick(w.Command3, Qt::LeftButton);
  }
  // The dialog returned the path without a final slash; the window adds it, and file names are
  // appended directly to this text.
  EXPECT_EQ(w.Text1->text(), mFolder);
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:请选择苏木镇！"));
  Choose(w.Combo1, QStringLiteral("红山镇"));
  EXPECT_EQ(Items(w.Combo2), QStringList{QStringLiteral("东风嘎查")});
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:请选择嘎查村！"));
  EXPECT_TRUE(QDir(mOut.path()).entryList(QDir::Files).isEmpty());

  Choose(w.Combo2, QStringLiteral("东风嘎查"));
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  // Four rows of 红山镇's 东风嘎查 counted; C4's form has no document; 乌云's
  // second contract gets a name of its own; 白塔镇's 东风嘎查 is not exported.
  EXPECT_EQ(w.ProgressBar1->Max(), 5);
  // The bar covers C1 to C5 and also advances for C4, which is skipped without being counted as a
  // failure: 5 rows, 4 documents.
  EXPECT_EQ(w.ProgressBar1->Value(), 5);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:导出完毕！共导出4份合同。"));
  QStringList files = QDir(mOut.path()).entryList(QDir::Files, QDir::Name);
  QStringList expected = {QFileInfo(Doc(QStringLiteral("巴特尔"), QStringLiteral("151"))).fileName(),
                          QFileInfo(Doc(QStringLiteral("乌云"), QStringLiteral("152"))).fileName(),
                          QStringLiteral("承包合同-乌云-152(1).docx"),
                          QFileInfo(Doc(QStringLiteral("其木格"), QStringLiteral("153"))).fileName()};
  expected.sort();
  EXPECT_EQ(files, expected);
  office::Document doc;
  ASSERT_TRUE(doc.Open(Doc(QStringLiteral("巴特尔"), QStringLiteral("151"))));
  // The 3 given to AddContract for C1 comes back with its unit.
  EXPECT_EQ(doc.CellText(2, 3, 4), QStringLiteral("3亩"));
  EXPECT_TRUE(mOpened.isEmpty());
}

TEST_F(ExportHT, ADocumentThatCannotBeWrittenIsLoggedAndTheOthersAreWritten) {
  ScriptedResponder quiet;
  // A folder stands where 其木格's document would go.
  ASSERT_TRUE(QDir().mkdir(Doc(QStringLiteral("其木格"), QStringLiteral("153"))));
  frmExportHT w;
  ChooseVillage(w);
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  // Of the four documents due, three are written. The name taken by a folder counts as a failure
  // and is not dodged with a numbered name.
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:导出结束，导出3份合同，1份失败，见日志！"));
  EXPECT_TRUE(QFileInfo(Doc(QStringLiteral("巴特尔"), QStringLiteral("151"))).isFile());
  EXPECT_TRUE(QFileInfo(Doc(QStringLiteral("乌云"), QStringLiteral("152"))).isFile());
  EXPECT_TRUE(w.Command1->isEnabled());
  ASSERT_EQ(mOpened.size(), 1);  // the log
  QFile log(mOpened.front());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = vb::ansi::Decode(log.readAll());
  log.close();
  // The log is closed first because Windows does not delete a file that is still open.
  QFile::remove(mOpened.front());
  EXPECT_TRUE(text.contains(QStringLiteral("其木格"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("巴特尔")));
}

// A holder's name that looks like a path gives a file of the chosen folder.
TEST_F(ExportHT, AHolderNamedLikeAPathIsWrittenInsideTheFolder) {
  ScriptedResponder quiet;
  ASSERT_TRUE(ContractFixture::Exec(QStringLiteral("update 林户 set 单位或个人='../../x:y' where 编号='H1'")));
  frmExportHT w;
  ChooseVillage(w);
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:导出完毕！共导出4份合同。"));
  // Slashes and the colon become underscores while the dots stay: ../../x:y turns into .._.._x_y.
  EXPECT_TRUE(QFileInfo(mFolder + QStringLiteral("承包合同-.._.._x_y-151.docx")).isFile());
  // Folders are listed too, so a subfolder created from the name would raise the count above 4.
  EXPECT_EQ(QDir(mOut.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);
}

// 返回 while the export runs stops it at the next contract; the window stays
// and says so, and the next 返回 closes it.
TEST_F(ExportHT, ReturnDuringTheExportStopsItAtTheNextContract) {
  ScriptedResponder quiet;
  // A QPointer turns null when the window is deleted, which tells a closed window from one that
  // stayed.
  QPointer<frmExportHT> w = frmExportHT::ShowWindow(nullptr);
  ChooseVillage(*w);
  // The timer can fire only once events are processed, which happens inside the export started by
  // the next click.
  QTimer::singleShot(0, w, [w] { QTest::mouseClick(w->Command2, Qt::LeftButton); });
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  // Deferred deletes do not run by themselves here; flushing them proves that the first 返回 did not
  // schedule the window's deletion.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->ProgressBar1->Value(), 1);
  const int files = int(QDir(mOut.path()).entryList(QDir::Files).size());
  // The one row handled may be C4, which yields no document, so either 0 or 1 file is right and
  // the message is built from the actual number.
  EXPECT_LE(files, 1);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出已停止！共导出%1份合同。").arg(files));
  EXPECT_TRUE(w->Command1->isEnabled());
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

TEST_F(ExportHT, AVillageWithoutContractsFillsTheBarAndWritesNothing) {
  ScriptedResponder quiet;
  // H9 holds the only patch in 白塔镇. Without it the township leaves the list although its village
  // record remains.
  ASSERT_TRUE(ContractFixture::Exec(QStringLiteral("delete from 林户图斑 where 林户编号='H9'")));
  frmExportHT w;
  EXPECT_EQ(Items(w.Combo1), QStringList{QStringLiteral("红山镇")});
  w.Text1->setText(mFolder);
  Choose(w.Combo1, QStringLiteral("红山镇"));
  // The patches go only after Combo2 has been filled, so the village can still be picked when
  // nothing is left to export.
  ASSERT_TRUE(ContractFixture::Exec(QStringLiteral("delete from 林户图斑")));
  Choose(w.Combo2, QStringLiteral("东风嘎查"));
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  // With no rows the bar still gets a maximum of 1 and ends full, and the status line leaves out
  // the count.
  EXPECT_EQ(w.ProgressBar1->Max(), 1);
  EXPECT_EQ(w.ProgressBar1->Value(), 1);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:导出完毕！"));
  EXPECT_TRUE(QDir(mOut.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
