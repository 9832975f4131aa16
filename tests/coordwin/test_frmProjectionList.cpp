// The coordinate-system picker: the libraries it lists and how ShowType
// hides one of them, the single check per list, what a caller receives on
// "确定", "返回" and without a check on the current tab, and a screenshot.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "coords/MoProjection.h"
#include "coordwin/frmProjection.h"
#include "coordwin/frmProjectionList.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/SSTab.h"
#include "platform/vb/Interaction.h"
#include "tests/coordwin/WindowShots.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Exercises the picker in two ways: tests of its contents build a frmProjectionList directly,
// while tests of what a caller receives go through RunPicker. The calling form and ShowType are
// static members of frmProjectionList, so they must be set before a picker is built or shown, and
// the fixture resets them after each test. RunPicker queues its action before showing the picker,
// because ShowPicker returns only once the picker is closed. Entry, UserToggles and CheckedTexts
// then act on the two lists, ListView1 for geographic and ListView2 for projected systems.
const QString kBeijing = QStringLiteral("Beijing 1954 [4214]");
const QString kGk = QStringLiteral("Xian 1980 3-degree Gauss-Kruger CM 111E [2382]");

struct Caller : CoordinateSystemCaller {};

// Runs the picker for `caller` with ShowType `type`; `drive` acts on the
// shown picker (it must close it).
void RunPicker(Caller& caller, int type, const std::function<void(frmProjectionList&)>& drive) {
  frmProjectionList::GetCoordinateSystemForm = &caller;
  frmProjectionList::ShowType = type;
  bool driven = false;
  // Queued before ShowPicker, so it fires from the event loop that runs while the picker is shown.
  // Capturing locals by reference works because this function is still waiting in ShowPicker at
  // that moment.
  QTimer::singleShot(0, [&] {
    frmProjectionList* picker = frmProjectionList::Showing();
    // A failed ASSERT leaves only this lambda; driven then stays false and the check after
    // ShowPicker fails too.
    ASSERT_NE(picker, nullptr);
    driven = true;
    drive(*picker);
    // Closes a picker that drive left open, for instance when an ASSERT inside drive returned
    // early; otherwise ShowPicker would keep waiting. Showing() is asked first, so picker is not
    // touched once it is gone.
    if (frmProjectionList::Showing() && picker->isVisible()) picker->close();
  });
  frmProjectionList::ShowPicker();
  EXPECT_TRUE(driven);
  EXPECT_EQ(frmProjectionList::Showing(), nullptr);
}

// Finds the first row whose text matches exactly; ListItems counts from 1. Without a match the
// result is an empty item that tests as false, which callers can check with ASSERT_TRUE.
ctl::ListItem Entry(ctl::ListView* list, const QString& text) {
  for (int i = 1; i <= list->ListItems().Count(); ++i)
    if (list->ListItems().Item(i).Text() == text) return list->ListItems().Item(i);
  return {};
}

// The user clicks the check box of the row (its state flips).
void UserToggles(ctl::ListView* list, const ctl::ListItem& item) {
  list->Refresh();
  QAbstractItemModel* m = list->View()->model();
  // Item indexes start at 1 and model rows at 0, so item 1 is row 0.
  const QModelIndex index = m->index(item.Index() - 1, 0);
  // Goes through the model as a click on the check box does, so the picker's own handling of the
  // change runs and may override the new state.
  m->setData(index, item.Checked() ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// Texts of the checked rows in list order, so comparing with a one-element list proves both which
// row is checked and that no other is.
QStringList CheckedTexts(ctl::ListView* list) {
  QStringList out;
  for (int i = 1; i <= list->ListItems().Count(); ++i)
    if (list->ListItems().Item(i).Checked()) out << list->ListItems().Item(i).Text();
  return out;
}

// The ".prj" files of both library folders.
QStringList PrjFiles() {
  // Bare file names, geographic folder first. Comparing two results reveals added, removed or
  // renamed files, but not changed contents.
  return QDir(MoProjection::GeoLibraryFolder()).entryList({QStringLiteral("*.prj")}) +
         QDir(MoProjection::ProjLibraryFolder()).entryList({QStringLiteral("*.prj")});
}

class Picker : public ::testing::Test {
 protected:
  // The static members outlive a test. Tests that build a picker without setting ShowType rely on
  // the 0 restored here to get both lists filled.
  void TearDown() override {
    frmProjectionList::ShowType = 0;
    frmProjectionList::GetCoordinateSystemForm = nullptr;
  }
};

TEST_F(Picker, ListsEachLibraryFileByNameWithItsPathAsTag) {
  frmProjectionList::ShowType = 0;
  frmProjectionList picker;
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("常用坐标系统"));
  EXPECT_EQ(picker.SSTab1->TabCaption(0), QStringLiteral("地理坐标系"));
  EXPECT_EQ(picker.SSTab1->TabCaption(1), QStringLiteral("投影坐标系"));
  EXPECT_EQ(picker.SSTab1->Tab(), 0);
  // An exact count, so a .prj file left behind in the geographic folder makes this fail.
  EXPECT_EQ(picker.ListView1->ListItems().Count(), 4);
  EXPECT_GT(picker.ListView2->ListItems().Count(), 100);
  const ctl::ListItem beijing = Entry(picker.ListView1, kBeijing);
  ASSERT_TRUE(beijing);
  // The row shows the file name without ".prj", while the tag carries the full path.
  EXPECT_EQ(beijing.Tag().toString(),
            MoProjection::GeoLibraryFolder() + QStringLiteral("/Beijing 1954 [4214].prj"));
  const ctl::ListItem gk = Entry(picker.ListView2, kGk);
  ASSERT_TRUE(gk);
  EXPECT_EQ(gk.Tag().toString(), MoProjection::ProjLibraryFolder() + QLatin1Char('/') + kGk +
                                     QStringLiteral(".prj"));
  EXPECT_EQ(picker.ListView1->ColumnHeaders().Item(1).Text(), QStringLiteral("名称"));
  // Ties the captions to the members: Command2 confirms and Command1 returns, which the tests
  // below rely on when they click.
  const QStringList captions{picker.Command3->text(), picker.Command4->text(),
                             picker.Command2->text(), picker.Command1->text()};
  EXPECT_EQ(captions, (QStringList{QStringLiteral("增加"), QStringLiteral("删除"),
                                   QStringLiteral("确定"), QStringLiteral("返回")}));
}

TEST_F(Picker, ShowTypeHidesTheOtherLibrary) {
  struct Case {
    int type;
    bool geoVisible, projVisible;
    int currentTab;
    bool geoFilled, projFilled;
  };
  // Type 0 shows both libraries and starts on tab 0, type 1 only the geographic one, type 2 only
  // the projected one with tab 1 current. The list of a hidden library stays empty.
  for (const Case& c : {Case{0, true, true, 0, true, true}, Case{1, true, false, 0, true, false},
                        Case{2, false, true, 1, false, true}}) {
    SCOPED_TRACE(c.type);
    frmProjectionList::ShowType = c.type;
    frmProjectionList picker;
    EXPECT_EQ(picker.SSTab1->isTabVisible(0), c.geoVisible);
    EXPECT_EQ(picker.SSTab1->isTabVisible(1), c.projVisible);
    EXPECT_EQ(picker.SSTab1->Tab(), c.currentTab);
    EXPECT_EQ(picker.ListView1->ListItems().Count() > 0, c.geoFilled);
    EXPECT_EQ(picker.ListView2->ListItems().Count() > 0, c.projFilled);
  }
}

TEST_F(Picker, EachListKeepsExactlyOneCheckAndTheListsAreIndependent) {
  frmProjectionList picker;
  const ctl::ListItem beijing = Entry(picker.ListView1, kBeijing);
  const ctl::ListItem wgs = Entry(picker.ListView1, QStringLiteral("WGS 84 [4326]"));
  const ctl::ListItem gk = Entry(picker.ListView2, kGk);
  UserToggles(picker.ListView1, beijing);
  EXPECT_EQ(CheckedTexts(picker.ListView1), QStringList{kBeijing});
  UserToggles(picker.ListView1, beijing);  // unchecking the checked entry keeps it
  EXPECT_EQ(CheckedTexts(picker.ListView1), QStringList{kBeijing});
  // Emits the signal directly, so this covers the row click apart from the check box path used
  // above.
  Q_EMIT picker.ListView1->ItemClick(wgs);  // a click on the row checks it alone
  EXPECT_EQ(CheckedTexts(picker.ListView1), QStringList{QStringLiteral("WGS 84 [4326]")});
  UserToggles(picker.ListView2, gk);
  EXPECT_EQ(CheckedTexts(picker.ListView2), QStringList{kGk});
  // Checking an entry in the second list must leave the first list's check alone.
  EXPECT_EQ(CheckedTexts(picker.ListView1), QStringList{QStringLiteral("WGS 84 [4326]")});
}

TEST_F(Picker, OkHandsTheCallerTheSystemOfTheCheckedFileOfTheCurrentTab) {
  Caller caller;
  RunPicker(caller, 2, [](frmProjectionList& p) {
    // No button is clicked afterwards, so Choose by itself has to pick the entry and hand it over.
    ASSERT_TRUE(p.Choose(kGk));
  });
  ASSERT_FALSE(caller.GetCoordinateSystem.IsNothing());
  EXPECT_TRUE(caller.GetCoordinateSystem.IsProjected());
  // The code is the number in brackets in the file name: "[2382]" gives 2382.
  EXPECT_EQ(caller.GetCoordinateSystem.Type(), 2382);
  EXPECT_EQ(myMoProjection().CoordinateSystemName(caller.GetCoordinateSystem), kGk);

  // Both libraries: a check on the other tab is not the choice.
  RunPicker(caller, 0, [](frmProjectionList& p) {
    UserToggles(p.ListView2, Entry(p.ListView2, kGk));
    // Tab 0 is current, so Beijing 1954 (4214) must win over the 2382 checked on the other tab,
    // and must also replace the 2382 the caller still holds from the first run.
    UserToggles(p.ListView1, Entry(p.ListView1, kBeijing));
    p.Command2->click();
  });
  EXPECT_EQ(caller.GetCoordinateSystem.Type(), 4214);
  EXPECT_FALSE(caller.GetCoordinateSystem.IsProjected());
}

TEST_F(Picker, OkWithoutACheckOnTheCurrentTabAsksAndStaysOpen) {
  Caller caller;
  testing_support::ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("请选择坐标系统名称！"));
  RunPicker(caller, 0, [](frmProjectionList& p) {
    UserToggles(p.ListView1, Entry(p.ListView1, kBeijing));
    // Moves to the projected tab, where nothing is checked; the check left on tab 0 must not
    // count.
    p.SSTab1->SetTab(1);
    p.Command2->click();
    EXPECT_TRUE(p.isVisible());
    // The refused confirmation leaves the picker open, so the test closes it through the return
    // button.
    p.Command1->click();
  });
  ASSERT_EQ(responder.Prompts().size(), 1u);
  EXPECT_EQ(responder.Prompts()[0].title, QStringLiteral("提示"));
  EXPECT_EQ(responder.Prompts()[0].buttons, vb::vbInformation);
  EXPECT_TRUE(caller.GetCoordinateSystem.IsNothing());
}

TEST_F(Picker, ReturnLeavesTheCallerWithNothingEvenWhenItHeldASystem) {
  Caller caller;
  // Starts with a system in place, so the final IsNothing proves that it was cleared and not
  // merely never set.
  caller.GetCoordinateSystem = myMoProjection().New_GeoCoordSys_WGS84();
  RunPicker(caller, 0, [](frmProjectionList& p) {
    UserToggles(p.ListView1, Entry(p.ListView1, kBeijing));
    p.Command1->click();
  });
  EXPECT_TRUE(caller.GetCoordinateSystem.IsNothing());
}

TEST_F(Picker, AFileThatHoldsNoSystemGivesTheCallerNothing) {
  const QString path = MoProjection::GeoLibraryFolder() + QStringLiteral("/空文件.prj");
  {
    // The file has to exist before the picker reads the folder; the inner scope closes it by then.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  Caller caller;
  RunPicker(caller, 1, [](frmProjectionList& p) { ASSERT_TRUE(p.Choose(QStringLiteral("空文件"))); });
  // Removed ahead of the final check and reached even if the ASSERT in the lambda fails, since
  // that leaves only the lambda. A leftover would upset the count of 4 expected elsewhere.
  QFile::remove(path);
  EXPECT_TRUE(caller.GetCoordinateSystem.IsNothing());
}

TEST_F(Picker, AddShowsTheDefinitionDialogWithoutASystemAndChangesNothing) {
  Caller caller;
  // A system left over from earlier use: the dialog must ignore it and open with neither option
  // checked.
  frmProjection::oProjection = myMoProjection().New_GeoCoordSys_WGS84();
  const QStringList filesBefore = PrjFiles();
  int libraryBefore = 0;
  bool dialogSeen = false;
  RunPicker(caller, 0, [&](frmProjectionList& p) {
    libraryBefore = p.ListView1->ListItems().Count();
    // Queued before the click on Command3, so that it runs once the dialog is up.
    QTimer::singleShot(0, [&] {
      frmProjection* d = frmProjection::Showing();
      ASSERT_NE(d, nullptr);
      dialogSeen = true;
      EXPECT_FALSE(d->Option1->isChecked());
      EXPECT_FALSE(d->Option2->isChecked());
      d->Option1->click();
      d->Command3->click();
    });
    p.Command3->click();
    EXPECT_EQ(p.ListView1->ListItems().Count(), libraryBefore);
    EXPECT_TRUE(p.isVisible());
    p.Command1->click();
  });
  EXPECT_TRUE(dialogSeen);
  EXPECT_TRUE(caller.GetCoordinateSystem.IsNothing());
  EXPECT_EQ(PrjFiles(), filesBefore);
}

TEST_F(Picker, ACallerThatIsGoneIsNoLongerTheCallingForm) {
  {
    Caller gone;
    // The test does not clear this pointer itself; the caller's destruction at the end of the
    // scope has to.
    frmProjectionList::GetCoordinateSystemForm = &gone;
  }
  EXPECT_EQ(frmProjectionList::GetCoordinateSystemForm, nullptr);
  frmProjectionList picker;  // loads without writing through a stale pointer
  EXPECT_EQ(picker.ListView1->ListItems().Count(), 4);
}

TEST_F(Picker, Screenshot) {
  frmProjectionList::ShowType = 0;
  frmProjectionList picker;
  UserToggles(picker.ListView1, Entry(picker.ListView1, QStringLiteral("Xian 1980 [4610]")));
  EXPECT_FALSE(coordwin_test::SaveShot(&picker, QStringLiteral("frmProjectionList")).isEmpty());
  // The second shot needs its own name, and shows the projected list with no entry checked.
  // SaveShot reports failure by an empty result.
  picker.SSTab1->SetTab(1);
  EXPECT_FALSE(coordwin_test::SaveShot(&picker, QStringLiteral("frmProjectionList-proj")).isEmpty());
}

}  // namespace
