// Typed values are checked against the columns and layer fields they go to,
// through the save buttons of the register's windows as a clerk uses them:
// a value that does not fit is refused with the field named and nothing is
// written; a value just at the limit is saved whole.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/mo/Map.h"
#include "registry/FieldCheck.h"
#include "registry/frmFeatureInfo.h"
#include "registry/frmGYQLR.h"
#include "registry/frmHTXX.h"
#include "registry/frmMHAdd.h"
#include "registry/frmMHFJ.h"
#include "registry/mFunction.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

// The number starts with the 150102 that the fixture's `context` is given.
const QString kVillage = QStringLiteral("1501020101");  // 红山镇 一村
const QString kHousehold = QStringLiteral("户1");
const QString kPatch = QStringLiteral("斑A");

QString Q(const QString& s) { return ProjectFixture::Q(s); }

// Every value of the rows of `sql`, joined: what a refused save must leave.
QString Dump(const QString& sql) {
  QStringList out;
  ado::Recordset rs;
  // A query that fails gives a marker instead of an empty string, because an empty string is what
  // a table without rows gives.
  if (!myDbProject().Query(sql, rs, false)) return QStringLiteral("<failed>");
  for (; !rs.Eof(); rs.MoveNext())
    for (int i = 0; i < rs.FieldCount(); ++i) out << rs.Fields(i).Value().toString();
  return out.join(QLatin1Char('|'));
}

// Tries the three kinds of input in turn and leaves a widget of another kind untouched. The text
// is set by program, so a line edit emits textChanged but not textEdited, and a combo box takes it
// only if it is editable.
void SetText(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
  else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(text);
}

// Searches all descendants of the window, not just its direct children, and takes the first whose
// tag equals the column name. Without a match the result is null, which Save reports as a failure.
QWidget* Tagged(QWidget* window, const QString& column) {
  for (QWidget* w : window->findChildren<QWidget*>())
    if (VBSQL::Tag(w) == column) return w;
  return nullptr;
}

// Selects both the window that Save drives and the data that Written reads, so a new value needs a
// case in each of the two.
enum Window { Household, Patch, Contract, CoOwner, Attachment };

// One household with one patch, its polygon feature and its contract, shared by all cases of a
// test. The cases run one after another on the same project, so an accepted save is still there
// when the next case starts.
class FieldChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, kPatch, 1, kVillage, QStringLiteral("集体"),
                                         QStringLiteral("集体")));
    ASSERT_TRUE(project.AddPolygonFeature(kPatch, 500000, 4400000, 40, 50));
    // Has to come before the contract number is read from 林户图斑 below. The contract window is
    // opened by that number, so an empty one stops the setup.
    mFunction::GroupHouseholdCertificates(kHousehold);
    contract = ProjectFixture::Scalar(QStringLiteral("select 合同编号 from 林户图斑 where 图斑编号=") + Q(kPatch));
    ASSERT_FALSE(contract.isEmpty());
    // The layers are looked up when the link is called, through the captured fixture. The link
    // must therefore not be used after the fixture is gone.
    link.PolygonLayer = [this] { return &*project.Polygon; };
    link.LineLayer = [this] { return &*project.Line; };
  }
  // The windows are given callbacks that capture this fixture, so they are closed here, while its
  // members still exist. Four are reached through their Instance(), the patch window through the
  // pointer kept by Save, which is null if no patch case ran.
  void TearDown() override {
    for (QWidget* w : std::initializer_list<QWidget*>{frmMHAdd::Instance(), frmHTXX::Instance(),
                                                     frmGYQLR::Instance(), frmMHFJ::Instance()})
      testing_support::CloseGivingUpEdits(w);
    testing_support::CloseGivingUpEdits(patchWindow);
    QCoreApplication::processEvents();
  }

  // What the window's save may change.
  QString Written(Window window) const {
    switch (window) {
      case Household: return Dump(QStringLiteral("select * from 林户 order by 编号"));
      // A patch's values are spread over two tables and the layer, so all three are joined. Of the
      // feature only 小地名 is read; if no feature is found, that part stays empty.
      case Patch: {
        auto rs = project.Polygon->SearchExpression(QStringLiteral("图斑编号 = ") + Q(kPatch));
        QString feature;
        if (rs && !rs->Eof()) feature = rs->Fields(QStringLiteral("小地名")).Value().toString();
        return Dump(QStringLiteral("select * from 图斑")) + Dump(QStringLiteral("select * from 调查")) + feature;
      }
      case Contract: return Dump(QStringLiteral("select * from 合同"));
      case CoOwner: return Dump(QStringLiteral("select * from 共有权利人"));
      // Names its columns, so the other columns of 附件 take no part in the comparison.
      case Attachment: return Dump(QStringLiteral("select 编号,名称,类型 from 附件"));
    }
    return QString();
  }

  // Opens the window, fills what it requires, types `text` into the box of
  // `column`, presses its save button and gives the status line.
  QString Save(Window window, const QString& column, const QString& text) {
    // Each case of the switch must set all three pointers, since the common part below uses them
    // without a check.
    QWidget* w = nullptr;
    QPushButton* save = nullptr;
    QLabel* status = nullptr;
    switch (window) {
      case Household: {
        // A refused case ends without clearing what it typed, and the next case gets the same
        // instance, so the old edits are given up before ShowFor.
        testing_support::GiveUpEdits(frmMHAdd::Instance());
        frmMHAdd* h = frmMHAdd::ShowFor(nullptr, 0, QString(), {}, [this] {
          return QList<const mo::MapLayer*>{&*project.Polygon, &*project.Line};
        });
        h->cboTownship->setCurrentIndex(0);
        h->cboVillage->setCurrentIndex(0);
        h->txtName->setText(QStringLiteral("李四"));
        w = h, save = h->cmdSave, status = h->lblStatus;
        break;
      }
      case Patch: {
        // Unlike the other windows, this one is opened anew for each case. The old one is closed
        // first and its pending events run before the pointer is replaced.
        testing_support::CloseGivingUpEdits(patchWindow);
        QCoreApplication::processEvents();
        patchWindow = frmFeatureInfo::Open(&main, kPatch, [this] { return &*project.Polygon; },
                                           [this] { return &*project.Line; });
        w = patchWindow, save = patchWindow->Command5, status = patchWindow->Label2;
        break;
      }
      case Contract: {
        testing_support::GiveUpEdits(frmHTXX::Instance());
        frmHTXX* c = frmHTXX::ShowFor(nullptr, contract, &map, link, true);
        w = c, save = c->Command2, status = c->Label1;
        break;
      }
      case CoOwner: {
        testing_support::GiveUpEdits(frmGYQLR::Instance());
        frmGYQLR* c = frmGYQLR::ShowFor(nullptr, kPatch, nullptr);
        c->cboName->setEditText(QStringLiteral("王五"));
        c->txtShare->setText(QStringLiteral("0"));
        w = c, save = c->cmdAdd, status = c->lblStatus;
        break;
      }
      case Attachment: {
        testing_support::GiveUpEdits(frmMHFJ::Instance());
        frmMHFJ::ShowFor(nullptr, kHousehold);
        frmMHFJ* a = frmMHFJ::Instance();
        a->cboType->setEditText(QStringLiteral("照片"));
        // A disabled button ignores the click: no save would run and the status line would not
        // change.
        a->cmdSave->setEnabled(true);  // as a browsed picture leaves it
        w = a, save = a->cmdSave, status = a->lblStatus;
        break;
      }
    }
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    QWidget* box = Tagged(w, column);
    // The attachment's name box is taken directly, whatever the search by tag found.
    if (window == Attachment && column == QStringLiteral("名称")) box = frmMHFJ::Instance()->txtName;
    // Returns after recording the failure, so a missing box does not lead to a null pointer and
    // the remaining cases still run.
    if (!box) {
      ADD_FAILURE() << "no box for " << column.toStdString();
      return QString();
    }
    // Typed after the required values, so a case that tests one of those boxes replaces the filler
    // text.
    SetText(box, text);
    QTest::mouseClick(save, Qt::LeftButton);
    // A status without 成功 counts as a refusal. focusWidget() gives the window's own focus child
    // even if the window is not active, and the ancestor test accepts an editor inside the box,
    // such as a combo box's line edit.
    if (!status->text().contains(QStringLiteral("成功")))
      EXPECT_TRUE(w->focusWidget() == box || box->isAncestorOf(w->focusWidget()))
          << "the cursor goes into the refused box";
    return status->text();
  }

  // Members are built in this order and destroyed in reverse, so the user context and the
  // responder are in place before the project and outlast it.
  UserContextScope context{QStringLiteral("经办人"), QStringLiteral("150102"), QStringLiteral("某旗")};
  ScriptedResponder responder;  // no message box is expected
  ProjectFixture project;
  QWidget main;
  mo::Map map;
  MapWindowLink link;
  QString contract;
  // Becomes null by itself when the window is destroyed, so no dangling pointer is left for the
  // next close.
  QPointer<frmFeatureInfo> patchWindow;
};

// A refused value names its field and leaves everything as it was; a value
// just at its limit is saved whole.
TEST_F(FieldChecks, EachValueIsCheckedAgainstItsColumnBeforeAnythingIsWritten) {
  const QString chinese10 = QString(10, QChar(u'林'));  // 10 characters, 20 GBK bytes
  // The limits come in pairs, one value that just fits and one beyond it. With two bytes per
  // Chinese character, 30 fill the 60 bytes of the name and 40 need 80; 小地名 takes 10 characters in
  // 20 bytes, and the added 山 makes 22. N(10,2) leaves 10 - 2 decimals - 1 point = 7 whole digits,
  // so 1234567.5 fits and 12345678.5 does not.
  const struct Case {
    const char* rule;
    Window window;
    QString column, text, status;
  } cases[] = {
      {"a name longer than its column", Household, "单位或个人", QString(300, QChar(u'张')),
       "提示:单位或个人不能超过255个字符！"},
      // The name goes into the layers' 单位或个人 and 承包方 fields (60 bytes).
      {"a name that fits its column but not the layer's bytes", Household, "单位或个人",
       QString(40, QChar(u'张')), "提示:单位或个人不能超过60个字节！"},
      {"a name of exactly the layer's bytes", Household, "单位或个人", QString(30, QChar(u'张')),
       "提示:添加成功！"},
      {"letters in a card number", Household, "一卡通号", "6217abc", "提示:一卡通号必须是数字！"},
      {"a card number of digits", Household, "一卡通号", "6217000012345678", "提示:添加成功！"},
      {"a fraction in a whole-number column", Household, "文件编号", "1.5", "提示:文件编号必须是整数！"},
      {"a number beyond a Long", Household, "文件页数", "3000000000",
       "提示:文件页数必须在-2147483648到2147483647之间！"},
      {"letters in 株数", Patch, "株数", "abc", "提示:株数必须是数字！"},
      {"Chinese text that fits in characters but not in the layer's bytes", Patch, "小地名",
       chinese10 + QStringLiteral("山"), "提示:小地名不能超过20个字节！"},
      {"Chinese text of exactly the layer's bytes", Patch, "小地名", chinese10, "提示:保存成功！"},
      {"a number too wide for the layer's N(10,2)", Patch, "海拔高", "12345678.5",
       "提示:海拔高的整数部分不能超过7位！"},
      {"a number filling the layer's N(10,2)", Patch, "海拔高", "1234567.5", "提示:保存成功！"},
      {"letters in a survey number", Patch, "平均树高", "高", "提示:平均树高必须是数字！"},
      {"a contract text longer than its column", Contract, "证明文件号", QString(256, QChar(u'号')),
       "提示:证明文件号不能超过255个字符！"},
      {"a contract text of 255 characters", Contract, "证明文件号", QString(255, QChar(u'号')),
       "提示:保存成功！"},
      {"letters in a co-owner's card number", CoOwner, "一卡通号", "卡1", "提示:一卡通号必须是数字！"},
      {"a co-owner's card number of digits", CoOwner, "一卡通号", "6217", "提示:添加成功!"},
      {"a co-owner's name longer than its column", CoOwner, "户主姓名", QString(256, QChar(u'王')),
       "提示:户主姓名不能超过255个字符！"},
      {"an attachment name longer than its column", Attachment, "名称", QString(256, QChar(u'图')),
       "提示:名称不能超过255个字符！"},
      {"an attachment name of 255 characters", Attachment, "名称", QString(255, QChar(u'图')),
       "提示:保存成功！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Taken anew for each case, because earlier accepted cases have already changed the rows.
    const QString before = Written(c.window);
    EXPECT_EQ(Save(c.window, c.column, c.text), c.status);
    // The expected status decides the check: an accepted value must be found uncut in the stored
    // data, while a refused one must leave the dump identical.
    if (c.status.contains(QStringLiteral("成功")))
      EXPECT_TRUE(Written(c.window).contains(c.text));
    else
      EXPECT_EQ(Written(c.window), before);
  }
  // The layer's feature got the Chinese name whole.
  auto rs = project.Polygon->SearchExpression(QStringLiteral("图斑编号 = ") + Q(kPatch));
  // Later patch cases saved other columns of this same patch, so this also shows that they left
  // 小地名 alone.
  ASSERT_TRUE(rs && !rs->Eof());
  EXPECT_EQ(rs->Fields(QStringLiteral("小地名")).Value().toString().trimmed(), chinese10);
}

// The rules themselves on the edges that the windows do not reach.
TEST(FieldCheckRules, NumbersDatesAndTextsAgainstTheirRule) {
  // As the cases below show, the members are the kind, the width, whether the width counts bytes,
  // the decimals, and the lowest and highest value. The 0 to 0 range of the Real rule sets no
  // limit, since 99999.99 passes.
  FieldCheck::Rule integer{FieldCheck::Rule::Integer, 0, false, 0, -32768, 32767};
  FieldCheck::Rule dbaseN{FieldCheck::Rule::Real, 8, false, 2, 0, 0};
  FieldCheck::Rule bytes{FieldCheck::Rule::Text, 4, true, 0, 0, 0};
  FieldCheck::Rule date{FieldCheck::Rule::Date, 0, false, 0, 0, 0};
  // An empty refusal means the value is accepted. N(8,2) leaves 8 - 2 - 1 = 5 whole digits:
  // 99999.991 passes because only its decimals are too many, 100000 has six digits and fails. In
  // the 4-byte text, ab林 takes 1 + 1 + 2 bytes and fits, while 林区带 needs 6. Only a truly empty
  // text skips the number check; two blanks are refused.
  const struct Case {
    const char* rule;
    const FieldCheck::Rule* kind;
    QString text, refusal;
  } cases[] = {
      {"an empty value always fits", &integer, "", ""},
      {"blanks are no number", &integer, "  ", "提示:F必须是数字！"},
      {"the top of a SmallInt", &integer, "32767", ""},
      {"one beyond it", &integer, "32768", "提示:F必须在-32768到32767之间！"},
      {"N(8,2) holds 99999.99", &dbaseN, "99999.99", ""},
      {"and rounds more decimals", &dbaseN, "99999.991", ""},
      {"but not 100000", &dbaseN, "100000", "提示:F的整数部分不能超过5位！"},
      {"two Chinese characters in 4 bytes", &bytes, "林区", ""},
      {"and ASCII counts one byte", &bytes, "ab林", ""},
      {"three do not fit", &bytes, "林区带", "提示:F不能超过4个字节！"},
      {"a date", &date, "2024-05-06", ""},
      {"no date", &date, "明天", "提示:F必须是日期！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(FieldCheck::Check(QStringLiteral("F"), c.text, *c.kind), c.refusal);
  }
}

}  // namespace
