// The export coordinate format window: what it shows of the globals, what
// "保存" writes (the ".prj", the parameter "ExportSiteDecimal", the globals)
// and what it leaves alone (a picker left without a choice, closing without
// saving, a write that fails), and a screenshot.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "coordwin/frmExportSiteFormat.h"
#include "coordwin/frmProjectionList.h"
#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "tests/coordwin/FileBytes.h"
#include "tests/coordwin/PickerScript.h"
#include "tests/coordwin/WindowShots.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// The code in brackets is the one Type() reports for the system, here 4326. The same string is
// passed to GetCoordinateSystem and compared with Label1, so it has to match the library's
// spelling exactly.
const QString kWgs = QStringLiteral("WGS 84 [4326]");
const QString kGk = QStringLiteral("CGCS2000 3-degree Gauss-Kruger CM 117E [4548]");

// The system database of the test program folder (2 decimals stored), the globals as start-up
// leaves them (WGS 84 from the library, 2 decimals); the globals and the
// ".prj" are put back afterwards.
class ExportFormat : public ::testing::Test {
 protected:
  // The database is opened before the parameter is written to it, and the file and globals are
  // copied before they are changed. Each test then starts from the same state, whatever ran before
  // it.
  void SetUp() override {
    ASSERT_TRUE(OpenSystemDataBase(true));
    SetParameterDB(QStringLiteral("ExportSiteDecimal"), QStringLiteral("2"));
    mFile = coordwin_test::FileBytes(frmExportSiteFormat::ExportSystemFile());
    mSystem = myExportCoordinateSystem();
    mDecimals = myExportSiteDecimal();
    // The system is looked up by name and checked at once, because the tests read its Type() and
    // compare objects with it.
    myExportCoordinateSystem() = myMoProjection().GetCoordinateSystem(kWgs);
    ASSERT_FALSE(myExportCoordinateSystem().IsNothing());
    myExportSiteDecimal() = 2;
    // ShowType is static and so outlives a window; it is reset here so that no value from an
    // earlier test reaches the picker.
    frmProjectionList::ShowType = 0;
  }
  void TearDown() override {
    myDbSystem().CloseDataBase();
    myExportCoordinateSystem() = mSystem;
    myExportSiteDecimal() = mDecimals;
    // WriteOnly truncates the file, so the saved bytes replace a longer file without leaving its
    // tail behind.
    QFile f(frmExportSiteFormat::ExportSystemFile());
    if (f.open(QIODevice::WriteOnly)) f.write(mFile);
  }

  // Raw bytes of the ".prj" as SetUp found it, used both to restore the file and as the expected
  // content wherever a save must not touch it.
  QByteArray mFile;
  mo::CoordSys mSystem;
  int mDecimals = 0;
};

TEST_F(ExportFormat, OpensOnTheExportSystemAndTheStoredDecimals) {
  struct Case {
    int decimals;
    int index;
    const char* text;
  };
  // The index is the number of decimals plus one, since entry 0 stands for -1: 2 gives 3 and 10
  // gives 11. A stored 11 would need index 12, past the last entry, so the list shows no choice
  // and an empty text.
  for (const Case& c : {Case{-1, 0, "最高"}, Case{2, 3, "2"}, Case{10, 11, "10"}, Case{11, -1, ""}}) {
    SCOPED_TRACE(c.decimals);
    myExportSiteDecimal() = c.decimals;
    frmExportSiteFormat w;
    w.show();
    EXPECT_EQ(w.Combo1->currentIndex(), c.index);
    EXPECT_EQ(w.Combo1->currentText(), QString::fromUtf8(c.text));
    EXPECT_EQ(w.Label1->text(), kWgs);
    // SameObject tests identity, so the window has to hold the very system of the global, not an
    // equal one built anew.
    EXPECT_TRUE(w.GetCoordinateSystem.AsGeoCoordSys().SameObject(
        myExportCoordinateSystem().AsGeoCoordSys()));
  }
  frmExportSiteFormat w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("输出坐标格式"));
  // Twelve entries are "最高" and the numbers 0 to 10.
  EXPECT_EQ(w.Combo1->count(), 12);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("点后位数："));
}

TEST_F(ExportFormat, SaveStoresTheChosenSystemAndDecimalsAtOnce) {
  frmExportSiteFormat w;
  w.show();
  // The answer is queued before the click, because the picker opens and closes within it.
  coordwin_test::AnswerPicker(kGk);
  w.Command2->click();
  EXPECT_EQ(w.Label1->text(), kGk);
  // Nothing stored before "保存".
  EXPECT_EQ(myExportCoordinateSystem().Type(), 4326);
  EXPECT_EQ(coordwin_test::FileBytes(frmExportSiteFormat::ExportSystemFile()), mFile);

  // The entry is found by its text; "3" sits at index 4.
  w.Combo1->setCurrentIndex(w.Combo1->findText(QStringLiteral("3")));
  testing_support::ScriptedResponder responder;
  // The reply is scripted before the click that raises the message.
  responder.Msg(vb::vbOK, QStringLiteral("设置成功！"));
  w.Command3->click();
  EXPECT_EQ(responder.Prompts().at(0).title, QStringLiteral("提示"));
  EXPECT_EQ(myExportCoordinateSystem().Type(), 4548);
  // Saving hands the window's own object to the global, so both refer to one system afterwards.
  EXPECT_TRUE(myExportCoordinateSystem().AsProjCoordSys().SameObject(
      w.GetCoordinateSystem.AsProjCoordSys()));
  // The file is read back and named through the library, which shows that what was written is
  // recognised again as the chosen system.
  EXPECT_EQ(myMoProjection().CoordinateSystemName(
                myMoProjection().ReadCoordinateSystemFile(frmExportSiteFormat::ExportSystemFile())),
            kGk);
  EXPECT_EQ(myExportSiteDecimal(), 3);
  EXPECT_EQ(GetParameterDB(QStringLiteral("ExportSiteDecimal")), QStringLiteral("3"));
  EXPECT_TRUE(w.isVisible());  // the window stays open
}

TEST_F(ExportFormat, APickerLeftWithoutAChoiceKeepsTheSystemAndStillStoresTheDecimals) {
  frmExportSiteFormat w;
  w.show();
  // An empty name stands for a picker closed without a choice.
  coordwin_test::AnswerPicker(QString());
  w.Command2->click();
  EXPECT_EQ(w.Label1->text(), QStringLiteral("未知坐标系统"));
  w.Combo1->setCurrentIndex(0);  // 最高
  testing_support::ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("设置成功！"));
  // The window now holds no system. Saving then skips the global and the ".prj" but still writes
  // the decimals, so the unknown name in the label never replaces a good setting.
  w.Command3->click();
  EXPECT_EQ(myExportCoordinateSystem().Type(), 4326);
  EXPECT_EQ(coordwin_test::FileBytes(frmExportSiteFormat::ExportSystemFile()), mFile);
  // Entry 0 is stored as -1, as a number in the global and as text in the parameter.
  EXPECT_EQ(myExportSiteDecimal(), -1);
  EXPECT_EQ(GetParameterDB(QStringLiteral("ExportSiteDecimal")), QStringLiteral("-1"));
}

TEST_F(ExportFormat, ClosingWithoutSaveChangesNothing) {
  frmExportSiteFormat w;
  w.show();
  coordwin_test::AnswerPicker(kGk);
  w.Command2->click();
  w.Combo1->setCurrentIndex(0);
  w.Command1->click();
  EXPECT_FALSE(w.isVisible());
  // Closing drops the picked system, so it cannot come back when the same window object is shown
  // again.
  EXPECT_TRUE(w.GetCoordinateSystem.IsNothing());
  EXPECT_EQ(myExportCoordinateSystem().Type(), 4326);
  EXPECT_EQ(myExportSiteDecimal(), 2);
  EXPECT_EQ(GetParameterDB(QStringLiteral("ExportSiteDecimal")), QStringLiteral("2"));
  EXPECT_EQ(coordwin_test::FileBytes(frmExportSiteFormat::ExportSystemFile()), mFile);
  // Shown again, it loads from the globals.
  w.show();
  EXPECT_EQ(w.Label1->text(), kWgs);
  EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("2"));
}

TEST_F(ExportFormat, AFailedWriteIsNotReportedAsSet) {
  frmExportSiteFormat w;
  w.show();
  coordwin_test::AnswerPicker(kGk);
  w.Command2->click();
  // The decimals are changed as well, so the checks after the failure show that a failed ".prj"
  // write stops the save before it reaches them.
  w.Combo1->setCurrentIndex(w.Combo1->findText(QStringLiteral("5")));
  {
    // The ".prj" cannot be replaced: nothing is stored.
    ReadOnlyPath ro(frmExportSiteFormat::ExportSystemFile());
    ASSERT_TRUE(ro.Made());
    testing_support::ScriptedResponder responder;
    // No text is given here, so the test depends on the title of the message and not on its
    // wording.
    responder.Msg(vb::vbOK);
    w.Command3->click();
    // A fatal check, because the next line indexes the first prompt.
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].title, QStringLiteral("错误信息"));
  }
  EXPECT_EQ(myExportCoordinateSystem().Type(), 4326);
  EXPECT_EQ(myExportSiteDecimal(), 2);
  EXPECT_EQ(GetParameterDB(QStringLiteral("ExportSiteDecimal")), QStringLiteral("2"));
  EXPECT_EQ(coordwin_test::FileBytes(frmExportSiteFormat::ExportSystemFile()), mFile);

  // The parameter cannot be written: the data layer says why, and there is
  // no "设置成功！".
  coordwin_test::AnswerPicker(QString());
  // Leaving the picker empty drops the system, so the next save passes over the ".prj" and gets as
  // far as the parameter.
  w.Command2->click();
  // The database is closed before its file is made read-only, so that the save does not work
  // through a connection opened while the file was writable.
  myDbSystem().CloseDataBase();
  {
    ReadOnlyPath ro(vb::App::Path() + QStringLiteral("/Model/Database.mdb"));
    ASSERT_TRUE(ro.Made());
    testing_support::ScriptedResponder responder;
    responder.Msg(vb::vbOK);
    w.Command3->click();
    for (const auto& p : responder.Prompts()) EXPECT_NE(p.prompt, QStringLiteral("设置成功！"));
    EXPECT_EQ(responder.Prompts().size(), 1u);
  }
  // The two failures end differently: after the ".prj" error the global is still 2, while after
  // the parameter error it is already 5.
  EXPECT_EQ(myExportSiteDecimal(), 5);  // in force for this run all the same
}

TEST_F(ExportFormat, Screenshot) {
  frmExportSiteFormat w;
  // SaveShot returns an empty value when it produced no picture.
  EXPECT_FALSE(coordwin_test::SaveShot(&w, QStringLiteral("frmExportSiteFormat")).isEmpty());
}

}  // namespace
