// The windows on contracts and households, driven as a user would: the
// terms of applied contracts (the end a whole number of years on, 29
// February ending on 28 February), the duplicate contract and certificate
// numbers counted over distinct records, and the households' archive
// fields with their messages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <set>

#include "checks/frmCheckRongDuplicates.h"
#include "checks/frmCheckRongTerms.h"
#include "data/Roles.h"
#include "platform/ctl/DTPicker.h"
#include "tests/checks/CheckFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::CheckProject;
using testing_support::kHousehold;
using testing_support::kVillage;
using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

// Collects the tags of the rows, which are the 编号 of the records behind them. The set drops order
// and repeats, so a record listed twice looks the same as one listed once; a test that cares about
// repeats has to compare the row count as well. Rows count from 1.
std::set<QString> Tags(const ctl::ListView* list) {
  std::set<QString> out;
  for (int i = 1; i <= list->ListItems().Count(); ++i) out.insert(list->ListItems().Item(i).Tag().toString());
  return out;
}

// Whether `value` shows whole in the text field of `editor` (a text box or
// an editable combo box).
::testing::AssertionResult Fits(QWidget* editor, const QString& value) {
  QLineEdit* line = qobject_cast<QLineEdit*>(editor);
  // A combo box is no QLineEdit, so the cast above gives null for it and its inner field is taken
  // here. lineEdit() is null for a combo box that is not editable, which ends in the failure
  // below.
  if (auto* combo = qobject_cast<QComboBox*>(editor)) line = combo->lineEdit();
  if (!line) return ::testing::AssertionFailure() << "no text field";
  // Worked example: a contents width of 60 with no text margins and a frame width of 1 leaves 60 -
  // 4 - 2 = 54 pixels in a text box, but 60 - 4 = 56 in a combo box, whose inner field has no
  // frame deducted.
  const QMargins m = line->textMargins();
  // The text box's frame and its own inner margin (2 pixels a side).
  const int room = line->contentsRect().width() - m.left() - m.right() - 4 -
                   (qobject_cast<QComboBox*>(editor) ? 0 : 2 * line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  // Measured with the field's own font, so a larger program font raises the need along with
  // whatever room the layout gives.
  const int need = line->fontMetrics().horizontalAdvance(value);
  if (room >= need) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << value.toStdString() << " needs " << need << " px, the editor has " << room;
}

// Selects each row as a user does: a plain click on the first, then Ctrl clicks that add to the
// selection. An empty list gets no click at all.
void SelectAll(ctl::ListView* list) {
  for (int i = 1; i <= list->ListItems().Count(); ++i)
    CheckProject::ClickRow(list, i, i > 1 ? Qt::ControlModifier : Qt::NoModifier);
}

class Terms : public CheckProject {
 protected:
  // The window is reached through Instance(), not through a pointer of the test, so it also goes
  // when an assertion ended the test early.
  void TearDown() override { delete frmCheckRong7::Instance(); }
};

TEST_F(Terms, TheEndOfATermIsWholeYearsOn) {
  // 2012 + 70 = 2082 is no leap year, so 29 February falls back to the 28th; 2012 + 4 = 2016 is
  // one, and the 29th stays.
  EXPECT_EQ(frmCheckRong7::EndOfTerm(QDate(2012, 2, 29), 70), QStringLiteral("2082-02-28"));
  EXPECT_EQ(frmCheckRong7::EndOfTerm(QDate(2010, 6, 15), 5), QStringLiteral("2015-06-15"));
  EXPECT_EQ(frmCheckRong7::EndOfTerm(QDate(2012, 2, 29), 4), QStringLiteral("2016-02-29"));
}

TEST_F(Terms, ModifySetsTheTermOfTheCheckedAppliedContracts) {
  frmCheckRong7* w = frmCheckRong7::ShowFor(nullptr);
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  // Only the contracts of certificates being applied for.
  EXPECT_EQ(Tags(w->ListView1), (std::set<QString>{QStringLiteral("K1"), QStringLiteral("K2")}));
  SelectAll(w->ListView1);
  w->DTPicker1->SetValue(QDate(2012, 2, 29));
  // A term that is no whole number runs no statement.
  w->Combo1->setEditText(QStringLiteral("7.5"));
  {
    // Each responder lives in its own block, so the script for the refusal is finished before the
    // one for the question begins.
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("使用期必须是整数！"));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
  }
  w->Combo1->setEditText(QStringLiteral("70"));
  {
    // One of the two holds another term: the question names it.
    ScriptedResponder box;
    box.Changes(vb::vbYes, QStringLiteral("将替换[1]个已设置的使用期限,是否继续？"));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
  }
  for (const char* id : {"K1", "K2"}) {
    // substr keeps the ten characters of the date, whatever time part may follow. In SQL a null
    // part makes the whole || result null, so a contract missing one of the three values cannot
    // match.
    const QString row = ProjectFixture::Scalar(
        QStringLiteral("select 使用期 || '|' || substr(使用起期,1,10) || '|' || substr(使用止期,1,10) from 合同 "
                       "where 编号='%1'")
            .arg(QString::fromUtf8(id)));
    EXPECT_EQ(row, QStringLiteral("70|2012-02-29|2082-02-28")) << id;
  }
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 使用期 from 合同 where 编号='K3'")), QStringLiteral("70"));
  // The list was not loaded again since the repair, so this cell shows that the window itself
  // updates its rows after writing.
  EXPECT_EQ(w->List->Cell(w->ListView1->ListItems().Item(1), QStringLiteral("使用止期")), QStringLiteral("2082-02-28"));
}

// The program's font and a larger one, as a desktop may set.
class LargerFont {
 public:
  // Takes the font to return to before changing anything. A size of 0 sets the same font again,
  // which lets one loop cover the unchanged and the enlarged case.
  explicit LargerFont(int pixels) : mBefore(QApplication::font()) {
    QFont f = mBefore;
    if (pixels > 0) f.setPixelSize(pixels);
    QApplication::setFont(f);
  }
  // Puts the old font back for the tests that follow, also when a test leaves its scope early.
  ~LargerFont() { QApplication::setFont(mBefore); }

 private:
  QFont mBefore;
};

TEST_F(Terms, TheTermShowsWhole) {
  for (int pixels : {0, 18}) {
    // Must stand before ShowFor, so that the window is built and laid out under this font.
    LargerFont font(pixels);
    frmCheckRong7* w = frmCheckRong7::ShowFor(nullptr);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    SelectAll(w->ListView1);
    EXPECT_TRUE(Fits(w->Combo1, QStringLiteral("9999"))) << pixels;
    // Deleted within the round, so the next one builds a new window under its own font.
    delete w;
  }
}

TEST_F(Terms, TheHeadMayNotSetTerms) {
  frmCheckRong7* w = frmCheckRong7::ShowFor(nullptr);
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  SelectAll(w->ListView1);
  w->Combo1->setEditText(QStringLiteral("30"));
  // The user becomes the head after the rows are loaded and selected, so the refusal concerns the
  // writing alone. The scope has to last until the click on Command4 is done.
  testing_support::UserContextScope head(Roles::Head(), testing_support::kCounty, QStringLiteral("测试县"));
  ScriptedResponder box;
  box.Msg(vb::vbOK, Roles::RefusalText());
  QTest::mouseClick(w->Command4, Qt::LeftButton);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 合同 where 使用期=30")), QStringLiteral("0"));
}

class Duplicates : public CheckProject {
 protected:
  // The flag of Instance() tells two windows apart: true for contract numbers, false for
  // certificate numbers. Both are deleted, whichever one the test opened; deleting null does
  // nothing.
  void TearDown() override {
    delete frmCheckRongDuplicates::Instance(true);
    delete frmCheckRongDuplicates::Instance(false);
  }
  static void Load(frmCheckRongDuplicates* w) { QTest::mouseClick(w->Command1, Qt::LeftButton); }
};

TEST_F(Duplicates, AContractIsNeverItsOwnDuplicate) {
  // K1..K4 all carry number 5, but each lies in one village and form; K2 and
  // K3 have patches in certificates of different status.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 合同字号=编号 where 1=1")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 合同字号=5 where 编号='K1'")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 合同字号=6 where 编号<>'K1'")));
  // Gives K1 a further patch, in 证2. A count over joined patch rows would now meet number 5 more
  // than once, though a single contract carries it.
  ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("F"), 5, QStringLiteral("证2"), QStringLiteral("K1")));
  frmCheckRongDuplicates* w = frmCheckRongDuplicates::ShowFor(true, nullptr);
  Load(w);
  // K1 is the only contract numbered 5, on patches of two certificates.
  EXPECT_EQ(Tags(w->ListView1), (std::set<QString>{QStringLiteral("K2"), QStringLiteral("K3"), QStringLiteral("K4")}));
  // The title counts the numbers that are shared, not the contracts: three rows share the one
  // number 6.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("检查重复合同字号[共1个]"));
  // Twice gives the same list.
  Load(w);
  // The row count is needed here, since Tags() would hide rows doubled by the second load.
  EXPECT_EQ(w->ListView1->ListItems().Count(), 3);
  EXPECT_EQ(w->Found(), 1);
}

TEST_F(Duplicates, NumbersInOtherFormsOrLeftOutAreNoDuplicates) {
  // K3 and K4 share the number 0, which stands for no number and must not pair them.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 合同字号=0 where 编号 in ('K3','K4')")));
  // K1 and K2 still share number 5, but now differ in form, so they do not pair either.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 合同形式='其它承包形式' where 编号='K2'")));
  frmCheckRongDuplicates* w = frmCheckRongDuplicates::ShowFor(true, nullptr);
  Load(w);
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("检查重复合同字号[共0个]"));
}

TEST_F(Duplicates, CertificateNumbersCompareAsTexts) {
  ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("证3"), QStringLiteral("正常")));
  ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("F"), 5, QStringLiteral("证3"), QStringLiteral("K1")));
  // As numbers, the 5 and 05 after the underscore would be equal and 证2 would join the other two;
  // as texts they differ.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 林权证字号='2012_5' where 编号 in ('证1','证3')")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 林权证字号='2012_05' where 编号='证2'")));
  frmCheckRongDuplicates* w = frmCheckRongDuplicates::ShowFor(false, nullptr);
  Load(w);
  EXPECT_EQ(Tags(w->ListView1), (std::set<QString>{QStringLiteral("证1"), QStringLiteral("证3")}));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("检查重复林权证字号[共1个]"));
}

class Archive : public CheckProject {
 protected:
  void SetUp() override {
    CheckProject::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so this one has to stop by
    // itself before it uses a project that is not there.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("户2"), kVillage, QStringLiteral("李四")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("户3"), kVillage, QStringLiteral("王五")));
    // Of another county, and of a village missing from 地区管理: not listed.
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1502030101"), QStringLiteral("外村"), QStringLiteral("外镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("户4"), QStringLiteral("1502030101"), QStringLiteral("外人")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("户5"), QStringLiteral("1501020199"), QStringLiteral("无村")));
    // Opened and loaded after the households are added, because the click reads the list from the
    // database.
    w = frmCheckRong13::ShowFor(nullptr);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
  }
  void TearDown() override { delete frmCheckRong13::Instance(); }
  // Reads one column for the households of kVillage, ordered by 编号 and joined by commas, so the
  // position in the text tells the household.
  static QString Field(const QString& field) {
    return ProjectFixture::Column(QStringLiteral("select %1 from 林户 where 嘎查村编号='%2' order by 编号").arg(field, kVillage))
        .join(QLatin1Char(','));
  }
  // TearDown deletes the window through Instance(), so a test that replaces the window must put
  // the new one here, as later steps go through this pointer.
  frmCheckRong13* w = nullptr;
};

TEST_F(Archive, ListsTheCountysHouseholdsAndSetsOneFileNumberForAll) {
  EXPECT_EQ(Tags(w->ListView1), (std::set<QString>{kHousehold, QStringLiteral("户2"), QStringLiteral("户3")}));
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 加载完毕[共3条]！"));
  EXPECT_TRUE(w->Option4->isChecked());
  SelectAll(w->ListView1);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[3]个记录！"));
  // The option chooses which editor Command4 writes; Text1 belongs to 文件编号.
  w->Option1->setChecked(true);
  w->Text1->setText(QStringLiteral("12"));
  ScriptedResponder box;
  box.Msg(vb::vbYes, QStringLiteral("确定要修复选择的记录吗？"));
  QTest::mouseClick(w->Command4, Qt::LeftButton);
  EXPECT_EQ(Field(QStringLiteral("文件编号")), QStringLiteral("12,12,12"));
  EXPECT_EQ(w->List->Cell(w->ListView1->ListItems().Item(2), QStringLiteral("文件编号")), QStringLiteral("12"));
}

TEST_F(Archive, TheEditorsShowTheirValuesWhole) {
  for (int pixels : {0, 18}) {
    LargerFont font(pixels);
    // The window from SetUp was built under the program's font and serves the first round. The
    // second needs a new one, built after the font has changed.
    if (pixels > 0) {
      delete w;
      w = frmCheckRong13::ShowFor(nullptr);
      QTest::mouseClick(w->Command1, Qt::LeftButton);
    }
    SelectAll(w->ListView1);
    EXPECT_TRUE(Fits(w->Text1, QStringLiteral("2023000123"))) << pixels;
    EXPECT_TRUE(Fits(w->Text2, QStringLiteral("1234"))) << pixels;
    EXPECT_TRUE(Fits(w->Combo1, QStringLiteral("第十二组"))) << pixels;
    // The status line shows whole too.
    EXPECT_GE(w->Label2->width(), w->Label2->sizeHint().width()) << pixels;
  }
}

TEST_F(Archive, OnlyTheChosenEditorIsCheckedAndRefusesWithItsMessage) {
  SelectAll(w->ListView1);
  // These letters stay in Text1 to the end of the test: they are refused while Option1 is chosen
  // and must not matter under the other options.
  w->Text1->setText(QStringLiteral("abc"));
  struct Case {
    QRadioButton* option;
    const char* message;
  } cases[] = {{w->Option1, "请填写文件编号！"}, {w->Option2, "请填写文件页数！"}, {w->Option3, "请选择文件日期！"}};
  // Each round expects one message, that of the chosen option, although the other editors are not
  // filled in properly either.
  for (const Case& c : cases) {
    c.option->setChecked(true);
    ScriptedResponder box;
    box.Msg(vb::vbOK, QString::fromUtf8(c.message));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
  }
  // Letters in 编号 do not block the date.
  w->Option3->setChecked(true);
  w->DTPicker1->SetValue(QDate(2013, 5, 6));
  ScriptedResponder box;
  box.Msg(vb::vbYes);
  QTest::mouseClick(w->Command4, Qt::LeftButton);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select substr(文件日期,1,10) from 林户 where 编号='户2'")),
            QStringLiteral("2013-05-06"));
  // The cell shows the date without leading zeros, while the database text checked above has them.
  EXPECT_EQ(w->List->Cell(w->ListView1->ListItems().Item(1), QStringLiteral("文件日期")), QStringLiteral("2013/5/6"));
  // A row without a date unchecks the picker; the group goes into the combo.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 文件日期=null, 组社='一组' where 编号='户3'")));
  // The update went past the window, so the list must be loaded again before the click can bring
  // the new values into the editors.
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  ClickRow(w->ListView1, Row(w->ListView1, 3, QStringLiteral("王五")));
  EXPECT_FALSE(w->DTPicker1->Value().isValid());
  EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("一组"));
}

TEST_F(Archive, ADoubleClickOpensTheHouseholdToModify) {
  QString opened;
  // HouseholdEditor() hands out a shared hook that the double click calls with the household's 编号;
  // the test puts its own function there in place of the real editor.
  frmCheckRong13::HouseholdEditor() = [&](QWidget*, const QString& id) { opened = id; };
  DoubleClickRow(w->ListView1, Row(w->ListView1, 3, QStringLiteral("李四")));
  // The function refers to the local `opened`, so it has to be taken out before the test returns.
  frmCheckRong13::HouseholdEditor() = nullptr;
  EXPECT_EQ(opened, QStringLiteral("户2"));
}

}  // namespace
