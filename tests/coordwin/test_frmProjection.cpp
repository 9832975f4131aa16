// The coordinate-system definition dialog: its predefined lists, how a
// whole predefined system fills in its parts and a changed part makes the
// system user-defined, what "确定" builds (typed parameters, the kind
// chosen), ".prj" files loaded for display, "返回", and a screenshot.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "coords/MoProjection.h"
#include "coordwin/frmProjection.h"
#include "tests/coordwin/WindowShots.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// This is the spelling of the dialog's list, with a slash that a file name could not contain; the
// library files are named without it.
const QString kCgcs117 = QStringLiteral("CGCS2000 / 3-degree Gauss-Kruger CM 117E [4548]");

// The user picks the entry of the list that ends with "[code]" (or has
// exactly the text given).
void Pick(QComboBox* list, const QString& textOrCode) {
  // The full text is tried first, which finds entries without a code such as "无". A bare code is
  // then searched for with its brackets: "4214" becomes "[4214]", so it cannot match the tail of a
  // longer number.
  int i = list->findText(textOrCode, Qt::MatchExactly);
  if (i < 0) i = list->findText(QStringLiteral("[") + textOrCode + QStringLiteral("]"), Qt::MatchEndsWith);
  ASSERT_GE(i, 0) << textOrCode.toStdString();
  list->setCurrentIndex(i);
  // Qt emits activated for a choice by the user, not for setCurrentIndex, so the signal is raised
  // by hand. It also goes out when the entry was already current, as it does when a user picks the
  // same entry again.
  Q_EMIT list->activated(i);
}

// Gives 0 for an entry without a code, such as "用户自定义", so a comparison with a real code fails
// cleanly.
int CodeShown(const QComboBox* list) {
  int code = 0;
  return frmProjection::EntryTypeCode(list->currentText(), &code) ? code : 0;
}

// The dialog receives its system and returns its result through the static oProjection. It is
// emptied before and after each test, since a system left there would be shown by the next dialog.
class DefinitionDialog : public ::testing::Test {
 protected:
  void SetUp() override { frmProjection::oProjection = mo::CoordSys(); }
  void TearDown() override { frmProjection::oProjection = mo::CoordSys(); }
};

TEST_F(DefinitionDialog, LoadsThePredefinedListsAndStartsWithNeitherKind) {
  frmProjection d;
  EXPECT_EQ(d.windowTitle(), QStringLiteral("坐标系统"));
  struct Case {
    QComboBox* list;
    const char* first;
    int minEntries;
  };
  // The numbers are lower bounds that leave out the first entry, so a longer list does not break
  // the test. The lists of whole systems start with "用户自定义", the lists of parts with "无".
  for (const Case& c : {Case{d.Combo0, "用户自定义", 4}, Case{d.Combo1, "无", 4},
                        Case{d.Combo2, "无", 5}, Case{d.Combo3, "用户自定义", 200},
                        Case{d.Combo4, "无", 5}}) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(c.list->itemText(0), QString::fromUtf8(c.first));
    EXPECT_GE(c.list->count() - 1, c.minEntries);
    // Starts at 1 because the first entry carries no code; all later ones must have a readable
    // one.
    for (int i = 1; i < c.list->count(); ++i) {
      int code = 0;
      EXPECT_TRUE(frmProjection::EntryTypeCode(c.list->itemText(i), &code)) << c.list->itemText(i).toStdString();
    }
  }
  EXPECT_GE(d.Combo0->findText(QStringLiteral("WGS 84 [4326]")), 1);
  EXPECT_GE(d.Combo3->findText(kCgcs117), 1);
  EXPECT_FALSE(d.Option1->isChecked());
  EXPECT_FALSE(d.Option2->isChecked());
  // The dialog is never shown here, so isVisible would be false for every child. isHidden tells
  // whether the frame itself was hidden.
  EXPECT_TRUE(d.Frame1->isHidden());
  EXPECT_TRUE(d.Frame2->isHidden());
  auto* form = qobject_cast<QFormLayout*>(d.Frame2->layout());
  ASSERT_NE(form, nullptr);
  // Finds the caption through the form layout, which ties each box to its label, and gives an
  // empty text if the label is missing.
  auto labelOf = [&](QWidget* field) {
    auto* label = qobject_cast<QLabel*>(form->labelForField(field));
    return label ? label->text() : QString();
  };
  EXPECT_EQ(labelOf(d.Text[1]), QStringLiteral("中央经线："));
  EXPECT_EQ(labelOf(d.Text[8]), QStringLiteral("CentralParallel\t："));
  EXPECT_EQ(labelOf(d.Text[16]), QStringLiteral("LatitudeOfCenter："));
  // The boxes are numbered from 1 to 16.
  for (int n = 1; n <= 16; ++n) EXPECT_TRUE(d.Text[n]->text().isEmpty());

  d.Option1->click();
  EXPECT_FALSE(d.Frame1->isHidden());
  EXPECT_TRUE(d.Frame2->isHidden());
  d.Option2->click();
  // A projected system contains a geographic one, so its kind shows both frames, while the
  // geographic kind shows just the first.
  EXPECT_FALSE(d.Frame1->isHidden());
  EXPECT_FALSE(d.Frame2->isHidden());
}

TEST_F(DefinitionDialog, APredefinedProjectedSystemFillsItsPartsAndOkGivesThatSystem) {
  frmProjection d;
  d.Option2->click();
  Pick(d.Combo3, kCgcs117);
  // One choice in Combo3 has to fill all the other lists and the parameter boxes.
  EXPECT_EQ(CodeShown(d.Combo0), 4490);
  EXPECT_EQ(CodeShown(d.Combo1), 1043);
  EXPECT_EQ(CodeShown(d.Combo2), 1024);
  EXPECT_EQ(CodeShown(d.Combo4), 9807);
  EXPECT_EQ(d.Text[1]->text(), QStringLiteral("117"));
  EXPECT_EQ(d.Text[2]->text(), QStringLiteral("500000"));
  EXPECT_EQ(d.Text[3]->text(), QStringLiteral("0"));
  EXPECT_EQ(d.Text[9]->text(), QStringLiteral("1"));
  d.Command3->click();
  const mo::CoordSys cs = frmProjection::oProjection;
  ASSERT_TRUE(cs.IsProjected());
  // The code is still 4548 and not 0, so an unchanged predefined system keeps its identity when
  // "确定" is clicked.
  EXPECT_EQ(cs.Type(), 4548);
  EXPECT_EQ(cs.AsProjCoordSys().Unit().Type(), 9001);
}

TEST_F(DefinitionDialog, AnotherDatumMakesBothSystemsUserDefinedAndOkBuildsFromTheParts) {
  frmProjection d;
  d.Option2->click();
  Pick(d.Combo3, kCgcs117);
  Pick(d.Combo1, QStringLiteral("6610"));  // Xian 1980
  // The datum is part of the geographic system, which is part of the projected one, so both fall
  // back to entry 0, "用户自定义".
  EXPECT_EQ(d.Combo0->currentIndex(), 0);
  EXPECT_EQ(d.Combo3->currentIndex(), 0);
  EXPECT_EQ(CodeShown(d.Combo4), 9807);
  EXPECT_EQ(d.Text[1]->text(), QStringLiteral("117"));  // typed parameters stay
  // The box is edited after the picks, because choosing a predefined system fills the boxes again.
  d.Text[2]->setText(QStringLiteral("38500000"));
  d.Command3->click();
  const mo::ProjCoordSys p = frmProjection::oProjection.AsProjCoordSys();
  // The projected system is wrapped in a CoordSys to test it for nothing before its parts are
  // read.
  ASSERT_FALSE(mo::CoordSys(p).IsNothing());
  // A system put together from parts has type 0, while its datum and projection keep their own
  // codes.
  EXPECT_EQ(p.Type(), 0);
  EXPECT_EQ(p.GeoCoordSys().Datum().Type(), 6610);
  EXPECT_EQ(p.Projection().Type(), 9807);
  EXPECT_EQ(p.GetParameter(mo::ParameterCode::CentralMeridian), 117);
  EXPECT_EQ(p.GetParameter(mo::ParameterCode::FalseEasting), 38500000);
  EXPECT_EQ(p.GeoCoordSys().Unit().Type(), 9102);
}

TEST_F(DefinitionDialog, AChangedPartOrUserDefinedChoiceResetsOnlyWhatEnclosesIt) {
  frmProjection d;
  d.Option2->click();
  Pick(d.Combo3, kCgcs117);
  // "用户自定义" as the projected system changes nothing else.
  Pick(d.Combo3, QStringLiteral("用户自定义"));
  EXPECT_EQ(CodeShown(d.Combo0), 4490);
  EXPECT_EQ(CodeShown(d.Combo4), 9807);
  EXPECT_EQ(d.Text[1]->text(), QStringLiteral("117"));
  // A geographic system fills its datum and spheroid and leaves the
  // projected system user-defined.
  Pick(d.Combo3, kCgcs117);
  // The predefined system was picked again just before, so this step starts from a full set of
  // parts and not from the result of the previous one.
  Pick(d.Combo0, QStringLiteral("4214"));
  EXPECT_EQ(d.Combo3->currentIndex(), 0);
  EXPECT_EQ(CodeShown(d.Combo1), 6214);
  EXPECT_EQ(CodeShown(d.Combo2), 7024);
  // Another projection leaves the geographic system as it is.
  Pick(d.Combo3, kCgcs117);
  // 9807 is already the current projection, so it is the act of choosing that makes the projected
  // system user-defined, even when the value stays the same.
  Pick(d.Combo4, QStringLiteral("9807"));
  EXPECT_EQ(d.Combo3->currentIndex(), 0);
  EXPECT_EQ(CodeShown(d.Combo0), 4490);
  // A spheroid makes the geographic system user-defined as well.
  Pick(d.Combo2, QStringLiteral("7019"));
  // The reset goes outward only: the geographic system becomes user-defined, while the datum keeps
  // its entry.
  EXPECT_EQ(d.Combo0->currentIndex(), 0);
  EXPECT_EQ(CodeShown(d.Combo1), 1043);
}

TEST_F(DefinitionDialog, BoxesThatHoldNoNumberLeaveTheirParametersUnset) {
  frmProjection d;
  d.Option2->click();
  // No whole system is chosen in this test, so no box is filled in beforehand and the parameters
  // come from the texts below.
  Pick(d.Combo1, QStringLiteral("6610"));
  Pick(d.Combo4, QStringLiteral("9807"));
  // Text that is no number and an empty box are treated alike: building goes on and the parameter
  // reads as 0, while the boxes beside them still count.
  d.Text[1]->setText(QStringLiteral("abc"));
  d.Text[2]->setText(QStringLiteral("400000"));
  d.Text[3]->setText(QString());
  d.Text[9]->setText(QStringLiteral("0.9996"));
  d.Command3->click();
  const mo::ProjCoordSys p = frmProjection::oProjection.AsProjCoordSys();
  ASSERT_FALSE(mo::CoordSys(p).IsNothing());
  EXPECT_EQ(p.GetParameter(mo::ParameterCode::CentralMeridian), 0);
  EXPECT_EQ(p.GetParameter(mo::ParameterCode::FalseEasting), 400000);
  EXPECT_EQ(p.GetParameter(mo::ParameterCode::FalseNorthing), 0);
  // Exact comparison works because the text and the literal are both converted to the same nearest
  // double.
  EXPECT_EQ(p.GetParameter(mo::ParameterCode::ScaleFactor), 0.9996);
}

TEST_F(DefinitionDialog, ShowsTheSystemPassedInAndReturnKeepsIt) {
  const mo::CoordSys given = myMoProjection().ReadCoordinateSystemFile(
      MoProjection::ProjLibraryFolder() + QStringLiteral("/Xian 1980 3-degree Gauss-Kruger CM 111E [2382].prj"));
  ASSERT_TRUE(given.IsProjected());
  // Set before the dialog is constructed, because the constructor reads it; the checks below run
  // without showing the dialog.
  frmProjection::oProjection = given;
  frmProjection d;
  EXPECT_TRUE(d.Option2->isChecked());
  EXPECT_FALSE(d.Frame2->isHidden());
  EXPECT_EQ(CodeShown(d.Combo3), 2382);
  EXPECT_EQ(CodeShown(d.Combo0), 4610);
  EXPECT_EQ(CodeShown(d.Combo1), 6610);
  EXPECT_EQ(CodeShown(d.Combo2), 7049);
  EXPECT_EQ(CodeShown(d.Combo4), 9807);
  EXPECT_EQ(d.Text[1]->text(), QStringLiteral("111"));
  // A different system is picked first, so that returning has a change to discard.
  Pick(d.Combo3, kCgcs117);
  d.Command1->click();
  // The same object must still be there, not a copy rebuilt from the lists.
  EXPECT_TRUE(frmProjection::oProjection.AsProjCoordSys().SameObject(given.AsProjCoordSys()));
  EXPECT_EQ(frmProjection::oProjection.Type(), 2382);
}

TEST_F(DefinitionDialog, APrjFileIsShownForFurtherChangeAndAnUnreadableOneClearsTheKind) {
  QTemporaryDir dir;
  const QString geo = dir.filePath(QStringLiteral("地理.prj"));
  // A real exported file is used, so the load goes through the normal reading of a ".prj".
  ASSERT_TRUE(myMoProjection().New_GeoCoordSys_WGS84().Export(geo));
  const QString bad = dir.filePath(QStringLiteral("坏.prj"));
  {
    // The inner block closes the file, so its text is on disk before the dialog reads it.
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a coordinate system");
  }
  frmProjection d;
  d.Option2->click();
  // The dialog starts on a projected system, so loading a geographic file has to change the kind
  // and hide the second frame.
  Pick(d.Combo3, kCgcs117);
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Open(geo);
    d.Command4->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("投影文件(*.prj)|*.prj"));
  }
  EXPECT_TRUE(d.Option1->isChecked());
  EXPECT_TRUE(d.Frame2->isHidden());
  EXPECT_EQ(CodeShown(d.Combo0), 4326);
  EXPECT_EQ(CodeShown(d.Combo1), 6326);
  EXPECT_EQ(d.Text[1]->text(), QStringLiteral("117"));  // kept, not used
  EXPECT_TRUE(frmProjection::oProjection.IsNothing());  // only 确定 builds
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Open);
    d.Command4->click();
  }
  // Cancelling keeps what the first file loaded, as opposed to an unreadable file, which clears
  // the kind.
  EXPECT_TRUE(d.Option1->isChecked());
  // The boxes still hold values such as 117, but the geographic kind is chosen, so the result is
  // the geographic system alone.
  d.Command3->click();
  ASSERT_TRUE(frmProjection::oProjection.IsGeoCoordSys());
  EXPECT_EQ(frmProjection::oProjection.Type(), 4326);

  // The second dialog starts from the WGS 84 system the first one left in oProjection, so there is
  // a kind for the unreadable file to clear.
  frmProjection again;
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Open(bad);
    again.Command4->click();
  }
  EXPECT_FALSE(again.Option1->isChecked());
  EXPECT_FALSE(again.Option2->isChecked());
  EXPECT_TRUE(again.Frame1->isHidden());
  again.Command3->click();
  // With neither kind chosen, "确定" replaces the earlier system with nothing and does not keep
  // 4326.
  EXPECT_TRUE(frmProjection::oProjection.IsNothing());
}

TEST_F(DefinitionDialog, Screenshot) {
  // A projected system is passed in so that the picture shows both frames with their lists and
  // boxes filled.
  frmProjection::oProjection = myMoProjection().ReadCoordinateSystemFile(
      MoProjection::ProjLibraryFolder() + QStringLiteral("/Xian 1980 3-degree Gauss-Kruger CM 111E [2382].prj"));
  frmProjection d;
  EXPECT_FALSE(coordwin_test::SaveShot(&d, QStringLiteral("frmProjection")).isEmpty());
}

}  // namespace
