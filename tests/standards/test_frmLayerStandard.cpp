// The editor 图层标准, driven offscreen on a scratch copy of the system
// database: standards and fields added, changed, moved and deleted, the
// rules it keeps (protected 草牧场图层, field-name length and uniqueness, the
// template layers' standards) and its layer tools.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/ROButton.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/ctl/TreeView.h"
#include "standards/frmHB.h"
#include "standards/frmLayerStandard.h"
#include "standards/frmLayerStandardize.h"
#include "tests/support/MoTables.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/standards/StandardFixtures.h"

using standards_test::LinkedTest;
using standards_test::MakeShapefile;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

// The form and the helpers work on one database link, so what a button writes can be read back at
// once with Rows. Rows put in by Insert bypass the form and appear in its tree only after another
// Form_Load.
class LayerStandardEditor : public LinkedTest {
 protected:
  // The order is needed: the scratch copy must be linked before the form is given the link, and
  // Form_Load reads the standards through it.
  void SetUp() override {
    LinkedTest::SetUp();
    LinkScratchCopy();
    form.ADO1 = &myMoLayerStandard().Link();
    ASSERT_TRUE(form.Form_Load());
  }

  // The rows of a standard as "序号:名称:别名:类型:宽度:小数", in 字段序号 order.
  QStringList Rows(const QString& name, const QString& type) {
    ado::Recordset rs;
    // Name and type are bound as values, so a name with an apostrophe, such as 样地'点, can be looked
    // up. 编号 settles the order of rows that share a 字段序号.
    EXPECT_TRUE(myMoLayerStandard().Link().Query(
        "select 字段序号,字段名称,字段别名,字段类型,字段宽度,小数位数 from 图层标准 where "
        "图层名称=? and 图层类型=? order by 字段序号,编号",
        QVariantList{name, type}, rs, false));
    QStringList out;
    // A standard without rows gives an empty list, which is how the tests recognise that it was
    // deleted or never written.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.Fields(i).Value().toString();
      out << cells.join(":");
    }
    return out;
  }
  // Double-clicks the tree node of the standard (the root for "").
  void OpenStandard(const QString& name, int image = 0) {
    // One name can stand in the tree once for each type, so the image tells the nodes apart: 2 for
    // 点, 3 for 线, 4 for 面 and 5 for other types. An image of 0 takes the first node with the name.
    ctl::Nodes& nodes = form.TreeView1->Nodes();
    for (int i = 1; i <= nodes.Count(); ++i) {
      const ctl::Node n = nodes.Item(i);
      const bool root = n.Key() == "ORVEX";
      if ((name.isEmpty() && root) ||
          (!root && n.Text() == name && (image == 0 || n.Image() == image))) {
        form.TreeView1->SetSelectedItem(n);
        form.TreeView1_DblClick();
        // Leaves at once, because the double click has done its work and a second node of the same
        // name must not be opened too.
        return;
      }
    }
    // This marks the test as failed but does not stop it; the steps after it run with whatever was
    // open before.
    ADD_FAILURE() << "no node " << name.toStdString();
  }
  // Double-clicks the grid row of the field named `field`.
  void PickField(const QString& field) {
    // Row 0 is the header, and column 3 holds the field name.
    for (int r = 1; r < form.MSHFlexGrid1->Rows(); ++r)
      if (form.MSHFlexGrid1->TextMatrix(r, 3) == field) return form.MSHFlexGrid1_DblClick(r);
    ADD_FAILURE() << "no field " << field.toStdString();
  }
  // Fills the field editors.
  void Editors(const QString& number, const QString& name, const QString& alias,
               const QString& type, const QString& width, const QString& scale = "0") {
    // The order of type, width and decimals must stay: choosing a type refills the widths, and
    // choosing a width refills the decimals, so an earlier choice would be lost. A text that a
    // list lacks gives index -1 and leaves that box without a choice.
    form.Combo4->setCurrentIndex(form.Combo4->findText(number));
    form.Text1->setText(name);
    form.Text7->setText(alias);
    form.Combo1->setCurrentIndex(form.Combo1->findText(type));
    form.Combo2->setCurrentIndex(form.Combo2->findText(width));
    form.Combo3->setCurrentIndex(form.Combo3->findText(scale));
  }
  // Goes through the button, with all its checks, unlike Insert. The new standard gets its field
  // ID but is not the current one afterwards; OpenStandard has to follow before its fields can be
  // edited.
  void AddStandard(const QString& name, const QString& type) {
    form.Text2->setText(name);
    form.Combo5->setCurrentIndex(form.Combo5->findText(type));
    form.ROButton8_Click();
  }
  QStringList Items(const QComboBox* c) const {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // Writes one field row straight into the table, past every check of the form. Tests use it for
  // states the form would refuse or correct, such as repeated numbers or an unusual type. Name and
  // alias are the same, the width is 10 and the decimals 0.
  void Insert(const QString& name, const QString& type, int number, const QString& field,
              const QString& fieldType = "文本") {
    ASSERT_TRUE(myMoLayerStandard().Link().Query(
        "insert into 图层标准(图层名称,图层类型,字段序号,字段名称,字段别名,字段类型,字段宽度,小数位数)"
        "values(?,?,?,?,?,?,10,0)",
        QVariantList{name, type, number, field, field, fieldType}, false));
  }

  // An instance of the test's own, separate from the shared one that ShowLayerStandard opens.
  frmLayerStandard form;
};

TEST_F(LayerStandardEditor, AStandardIsAddedRenamedRetypedAndDeleted) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("图层标准"));
  EXPECT_EQ(form.TreeView1->Nodes().Item("ORVEX").Text(), QStringLiteral("所有标准"));
  EXPECT_TRUE(Items(form.Combo6).contains("林相图层-面"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "请填写图层名称和图层类型！");
    // Nothing is filled in yet, neither name nor type.
    form.ROButton8_Click();
  }
  AddStandard("样地", "点");
  // A new standard has the one field ID.
  EXPECT_EQ(Rows("样地", "点"), QStringList{"1:ID:编号:数字:4:0"});
  EXPECT_TRUE(Items(form.Combo7).contains("样地-点"));
  EXPECT_TRUE(form.CurrentName().isEmpty()) << "reloading leaves no current standard";
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "图层名称为[样地],图层类型为[点]的图层标准已经存在,添加失败！");
    // The same pair of name and type once more. The pair is what has to be unique: 林相图层 exists
    // both as 面 and as 线.
    AddStandard("样地", "点");
  }

  OpenStandard("样地", 2);
  EXPECT_EQ(form.CurrentName(), QStringLiteral("样地"));
  EXPECT_EQ(form.CurrentType(), QStringLiteral("点"));
  // The header row and the one field ID.
  EXPECT_EQ(form.MSHFlexGrid1->Rows(), 2);
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(1, 3), QStringLiteral("ID"));

  // Name and type changed together; No first leaves everything as it was.
  form.Text2->setText("样地'点");
  form.Combo5->setCurrentIndex(form.Combo5->findText("面"));
  const QString question = "确定把图层名称[样地]改为[样地'点],图层类型[点]改为[面]吗？";
  {
    ScriptedResponder r;
    r.Msg(vb::vbNo, question);
    // The question names the old and the new pair. After No the rows must still be found under the
    // old one.
    form.ROButton3_Click();
  }
  EXPECT_EQ(Rows("样地", "点").size(), 1);
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes, question);
    form.ROButton3_Click();
  }
  EXPECT_TRUE(Rows("样地", "点").isEmpty());
  EXPECT_EQ(Rows("样地'点", "面"), QStringList{"1:ID:编号:数字:4:0"});

  // A standard may not take the pair of another.
  OpenStandard("样地'点", 4);
  // Only the name is changed; the type stays 面, and 林相图层-面 is already there.
  form.Text2->setText("林相图层");
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "图层名称为[林相图层],图层类型为[面]的图层标准已经存在,修改失败！");
    form.ROButton3_Click();
  }
  // The name box goes back to the standard's own name after the refused change.
  form.Text2->setText("样地'点");
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes, "确定要删除[面状]的[样地'点]图层标准吗？");
    form.ROButton2_Click();
  }
  EXPECT_TRUE(Rows("样地'点", "面").isEmpty());
  EXPECT_FALSE(Items(form.Combo6).contains("样地'点-面"));
}

// A standard keeps a name: renaming it to nothing (or to blanks) is refused
// as adding one is, since a node without text could no longer be opened,
// changed or deleted, and 新建图层 would list "-点".
TEST_F(LayerStandardEditor, AStandardCannotBeRenamedToNoName) {
  AddStandard("样地", "点");
  // An empty name and one of two blanks must be treated alike. The type stays filled in by
  // OpenStandard, so the name is the only thing missing.
  for (const QString blank : {QString(), QStringLiteral("  ")}) {
    SCOPED_TRACE(blank.toStdString());
    OpenStandard("样地", 2);
    form.Text2->setText(blank);
    ScriptedResponder r;
    r.Msg(vb::vbOK, "请填写图层名称和图层类型！");
    form.ROButton3_Click();
    EXPECT_EQ(Rows("样地", "点").size(), 1);
    // Looks for rows under the blank name as well, since the count above would not show a row
    // added beside the old one.
    EXPECT_TRUE(Rows(blank, "点").isEmpty());
    EXPECT_FALSE(Items(form.Combo6).contains(blank + "-点"));
  }
  // The same blanks when adding; a type is chosen, so again only the name can be the reason.
  form.Text2->setText("  ");
  form.Combo5->setCurrentIndex(form.Combo5->findText("面"));
  ScriptedResponder r;
  r.Msg(vb::vbOK, "请填写图层名称和图层类型！");
  form.ROButton8_Click();
  EXPECT_TRUE(Rows("  ", "面").isEmpty());
}

// A standard whose name holds "-" makes its empty layer and reaches the
// standardization window: the type is what follows the last "-".
TEST_F(LayerStandardEditor, AStandardNamedWithADashMakesItsLayerAndIsStandardizedTo) {
  AddStandard("样地-2025", "面");
  ASSERT_TRUE(Items(form.Combo6).contains("样地-2025-面"));
  const QString path = folder + "样地层.shp";
  ScriptedDialogs d;
  d.Save(path);
  // A real click, so the connection of the button to its handler is tested too. The path returned
  // by the save dialog is used by ROButton5_Click below.
  form.ROButton12->click();
  // The entry splits into 样地-2025 and 面. Splitting at the first dash would give the name 样地 and
  // the type 2025-面, which match no standard.
  form.Combo6->setCurrentIndex(form.Combo6->findText("样地-2025-面"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "创建成功！");
    form.ROButton5_Click();
  }
  RecordsetPtr rs;
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer_b("样地-2025", "面", rs, path));

  form.Combo7->setCurrentIndex(form.Combo7->findText("样地-2025-面"));
  frmLayerStandardize& standardize = frmLayerStandardize::Instance();
  form.ROButton16_Click();
  EXPECT_EQ(standardize.LayerName, QStringLiteral("样地-2025"));
  EXPECT_EQ(standardize.LayerType, QStringLiteral("面"));
  EXPECT_EQ(standardize.Combo2->currentText(), QStringLiteral("样地-2025-面"));
  standardize.close();
  // The window is shared and was made a child of the form when it opened. Qt deletes children
  // together with their parent, so it is taken out before the form of this test is destroyed.
  standardize.setParent(nullptr);
}

TEST_F(LayerStandardEditor, TheRootAndAStandardOfAnotherTypeLeaveNoCurrentStandard) {
  // 多边形 is none of the types 点, 线 and 面, so its node gets image 5.
  Insert("外业", "多边形", 1, "编号");
  form.Form_Load();
  OpenStandard("外业", 5);
  EXPECT_TRUE(form.CurrentName().isEmpty());
  EXPECT_TRUE(form.Text2->text().isEmpty());
  // The fields are shown although no standard is current: the header and the one row.
  EXPECT_EQ(form.MSHFlexGrid1->Rows(), 2);
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(1, 3), QStringLiteral("编号"));
  form.ROButton2_Click();  // nothing to delete: no message may come
  // A proper standard is opened first, so that there is something for the root to clear.
  OpenStandard("林相图层", 4);
  EXPECT_FALSE(form.CurrentName().isEmpty());
  OpenStandard("");
  EXPECT_TRUE(form.CurrentName().isEmpty());
  EXPECT_EQ(form.Combo5->currentIndex(), -1);
  EXPECT_EQ(form.MSHFlexGrid1->Rows(), 2) << "the header row and one empty row";
  EXPECT_TRUE(form.MSHFlexGrid1->TextMatrix(1, 3).isEmpty());
}

TEST_F(LayerStandardEditor, FieldsAreAddedChangedAndDeletedWithTheirChecks) {
  AddStandard("样地", "线");
  OpenStandard("样地", 3);
  // Offers the next free number: ID has 1, so 2 is shown.
  form.ROButton1_Click();
  EXPECT_EQ(form.Combo4->currentText(), QStringLiteral("2"));
  // An empty alias takes the name; the name is kept without its blanks.
  Editors("2", "  名称 ", "", "文本", "20");
  form.ROButton7_Click();
  EXPECT_EQ(Rows("样地", "线"), (QStringList{"1:ID:编号:数字:4:0", "2:名称:  名称 :文本:20:0"}));
  EXPECT_EQ(form.Combo4->currentText(), QStringLiteral("3")) << "the next number is offered";
  EXPECT_TRUE(form.Text1->text().isEmpty());

  struct Refused {
    const char* what;
    QString number, name, alias, message;
  };
  // The standard now holds 1 ID 编号 and 2 名称. Each case collides with it in one point only, so the
  // message shows which check refused it; in the first, for instance, 面积 is free as name and alias
  // but number 1 belongs to ID.
  const Refused refused[] = {
      {"a number taken", "1", "面积", "面积", "字段序号重复,添加失败！"},
      {"a name taken", "3", "ID", "别的", "字段名称重复,添加失败！"},
      {"a name taken in other case: one column in a shapefile", "3", "id", "别的",
       "字段名称重复,添加失败！"},
      {"an alias taken", "3", "面积", "编号", "字段别名重复,添加失败！"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.what);
    Editors(c.number, c.name, c.alias, "数字", "10", "2");
    ScriptedResponder r;
    r.Msg(vb::vbOK, c.message);
    form.ROButton7_Click();
    // The count is taken after each refusal, since a message alone would not prove that nothing
    // was written.
    EXPECT_EQ(Rows("样地", "线").size(), 2);
  }

  // Changing a field: its own number and name are no duplicates.
  PickField("名称");
  ASSERT_GE(form.SelectedField(), 0);
  EXPECT_EQ(form.Text7->text(), QStringLiteral("  名称 "));
  EXPECT_EQ(form.Combo2->currentText(), QStringLiteral("20"));
  // Number and name keep their stored values here. The check for repeats must leave out the field
  // itself, or no field could ever be changed without renaming it.
  form.Text7->setText("名称别名");
  form.Combo2->setCurrentIndex(form.Combo2->findText("30"));
  form.ROButton6_Click();
  EXPECT_EQ(Rows("样地", "线").at(1), QStringLiteral("2:名称:名称别名:文本:30:0"));
  EXPECT_GE(form.SelectedField(), 0) << "the changed field stays selected";
  // Number 1 belongs to ID, so this is a true repeat. The field is still selected from the change
  // before, and no new double click is needed.
  form.Combo4->setCurrentIndex(form.Combo4->findText("1"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "字段序号重复,修改失败！");
    form.ROButton6_Click();
  }

  // Enter in the name box adds the field, and nothing else.
  form.show();
  Editors("3", "备注", "", "文本", "50");
  // Name and type of a standard are filled in as well, so that an Enter which also reached the
  // button for adding standards would leave a row to be found.
  form.Text2->setText("另一个");
  form.Combo5->setCurrentIndex(0);
  form.Text1->setFocus();
  {
    ScriptedResponder none;  // no box may come
    // The box has the focus in a shown window, as a key typed by the user would require.
    QTest::keyClick(form.Text1, Qt::Key_Return);
  }
  EXPECT_EQ(Rows("样地", "线").size(), 3);
  EXPECT_EQ(Rows("样地", "线").at(2), QStringLiteral("3:备注:备注:文本:50:0"));
  EXPECT_TRUE(Rows("另一个", "点").isEmpty()) << "no standard was added";
  PickField("备注");
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes, "确定要删除选择的图层字段吗？");
    form.ROButton4_Click();
  }

  // The next step answers No, and the field must survive it; the same question is then answered
  // with Yes.
  PickField("ID");
  {
    ScriptedResponder r;
    r.Msg(vb::vbNo, "确定要删除选择的图层字段吗？");
    form.ROButton4_Click();
  }
  EXPECT_EQ(Rows("样地", "线").size(), 2);
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes, "确定要删除选择的图层字段吗？");
    form.ROButton4_Click();
  }
  // The remaining field keeps its number 2. Deleting does not renumber; the gap at 1 stays until a
  // field is moved or added there.
  EXPECT_EQ(Rows("样地", "线"), QStringList{"2:名称:名称别名:文本:30:0"});
  EXPECT_EQ(form.SelectedField(), -1);
}

TEST_F(LayerStandardEditor, TheFieldNameBoxKeepsTenAnsiBytes) {
  struct Case {
    const char* typed;
    const char* kept;
    const char* cut;
  };
  // A Chinese character counts two bytes and a Latin letter one. In abc一二三四 the first six
  // characters make 9 bytes and the next would make 11, so it is cut whole and not halved, and 9
  // bytes are kept.
  const Case cases[] = {
      {"一二三四五", "一二三四五", ""},
      {"一二三四五六", "一二三四五", "六"},
      {"abcdefghij", "abcdefghij", ""},
      {"abcdefghijk", "abcdefghij", "k"},
      {"abc一二三四", "abc一二三", "四"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Both are emptied first, so a remainder of the case before cannot pass for the result of this
    // one.
    form.Text1->clear();
    form.Label14->clear();
    form.Text1->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(form.Text1->text(), QString::fromUtf8(c.kept));
    EXPECT_EQ(form.Label14->text(), QString::fromUtf8(c.cut));
  }
  // Typing on: the cut characters stay in red until the key is released.
  form.show();
  form.Text1->setText("一二三四五");
  form.Text1->setFocus();
  // Pressed without being released, to look at the state in between. The box is full with its ten
  // bytes, so the letter is cut and only shown in the label.
  QTest::keyPress(form.Text1, Qt::Key_A);
  EXPECT_EQ(form.Text1->text(), QStringLiteral("一二三四五"));
  EXPECT_EQ(form.Label14->text(), QStringLiteral("a"));
  QTest::keyRelease(form.Text1, Qt::Key_A);
  EXPECT_TRUE(form.Label14->text().isEmpty());
}

TEST_F(LayerStandardEditor, TheTypeSetsTheWidthsAndDecimalsOnOffer) {
  form.Combo1->setCurrentIndex(form.Combo1->findText("文本"));
  EXPECT_EQ(form.Combo2->count(), 254);
  // A new type leaves the width open, so that one belonging to another type is not taken over
  // unnoticed.
  EXPECT_EQ(form.Combo2->currentIndex(), -1);
  EXPECT_EQ(Items(form.Combo3), QStringList{"0"});
  EXPECT_FALSE(form.Combo3->isEnabled());
  form.Combo2->setCurrentIndex(form.Combo2->findText("30"));
  EXPECT_EQ(Items(form.Combo3), QStringList{"0"}) << "a text has no decimals";

  form.Combo1->setCurrentIndex(form.Combo1->findText("数字"));
  // Numbers are offered widths from 2 to 19.
  EXPECT_EQ(form.Combo2->itemText(0), QStringLiteral("2"));
  EXPECT_EQ(form.Combo2->itemText(form.Combo2->count() - 1), QStringLiteral("19"));
  EXPECT_TRUE(form.Combo3->isEnabled());
  form.Combo2->setCurrentIndex(form.Combo2->findText("6"));
  // The decimals on offer end one below the width: 0 to 5 for a width of 6.
  EXPECT_EQ(Items(form.Combo3), (QStringList{"0", "1", "2", "3", "4", "5"}));
  // Four decimals remain possible at width 10, which offers 0 to 9. At width 3 only 0 to 2 are
  // left, so the choice falls away and has to be made again.
  form.Combo3->setCurrentIndex(form.Combo3->findText("4"));
  form.Combo2->setCurrentIndex(form.Combo2->findText("10"));
  EXPECT_EQ(form.Combo3->currentText(), QStringLiteral("4")) << "decimals still offered stay";
  form.Combo2->setCurrentIndex(form.Combo2->findText("3"));
  EXPECT_EQ(form.Combo3->currentIndex(), -1);

  // A date has one width and no decimals, so both are chosen at once.
  form.Combo1->setCurrentIndex(form.Combo1->findText("日期"));
  EXPECT_EQ(form.Combo2->currentText(), QStringLiteral("8"));
  EXPECT_EQ(Items(form.Combo3), QStringList{"0"});
  EXPECT_EQ(form.Combo3->currentText(), QStringLiteral("0"));
}

TEST_F(LayerStandardEditor, TheNextFieldNumberClosesRepeatsAndFindsTheFirstGap) {
  struct Case {
    std::vector<int> numbers;
    QString next;
    QStringList after;  // the numbers stored afterwards
  };
  // Gaps and repeats are treated differently. For 1, 2, 4 the gap 3 is offered and the stored
  // numbers stay. For 1, 1, 2 the repeat is first closed by renumbering to 1, 2, 3 in the table,
  // and then 4 is offered.
  const Case cases[] = {
      {{1, 2, 3}, "4", {"1", "2", "3"}},
      {{1, 2, 4}, "3", {"1", "2", "4"}},
      {{2, 3}, "1", {"2", "3"}},
      {{}, "1", {}},
      {{1, 1, 2}, "4", {"1", "2", "3"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    // A name of its own for each case, since all of them are stored in one database.
    const QString name = "编号" + QString::number(++k);
    SCOPED_TRACE(name.toStdString());
    // The field names F0, F1 and so on differ, so only the numbers can repeat.
    for (size_t i = 0; i < c.numbers.size(); ++i)
      Insert(name, "面", c.numbers[i], "F" + QString::number(i));
    // A standard exists only through its rows, so an empty one cannot be inserted. It is added
    // with its field ID, opened, and emptied below while it is still the current standard.
    if (c.numbers.empty()) AddStandard(name, "面");  // a standard of one row, then none
    form.Form_Load();
    OpenStandard(name, 4);
    if (c.numbers.empty()) {
      PickField("ID");
      ScriptedResponder r;
      r.Msg(vb::vbYes);
      form.ROButton4_Click();
    }
    // This click both offers the number and writes any renumbering, so the table is read after it.
    form.ROButton1_Click();
    EXPECT_EQ(form.Combo4->currentText(), c.next);
    QStringList stored;
    for (const QString& row : Rows(name, "面")) stored << row.section(':', 0, 0);
    EXPECT_EQ(stored, c.after);
  }
}

TEST_F(LayerStandardEditor, FieldsMoveUpAndDownWithinTheirStandard) {
  // The numbers 1, 3 and 4 leave a gap at 2, so that a move into a gap and an exchange of two
  // neighbours are both covered.
  Insert("样地", "面", 1, "甲");
  Insert("样地", "面", 3, "乙");
  Insert("样地", "面", 4, "丙");
  form.Form_Load();
  OpenStandard("样地", 4);
  PickField("乙");
  form.Command1_Click();  // 3 up: the gap at 2 is taken
  EXPECT_EQ(Rows("样地", "面"), (QStringList{"1:甲:甲:文本:10:0", "2:乙:乙:文本:10:0",
                                            "4:丙:丙:文本:10:0"}));
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(form.MSHFlexGrid1->Row(), 3), QStringLiteral("乙"))
      << "the moved field's row is highlighted";
  // The moved field stays selected, so the button can be used again without another double click.
  form.Command1_Click();  // 2 up: swaps with 1
  form.Command1_Click();  // already first: nothing written
  QStringList order;
  // Number and name are enough here; the first two parts of each row are compared.
  for (const QString& row : Rows("样地", "面")) order << row.section(':', 0, 1);
  EXPECT_EQ(order, (QStringList{"1:乙", "2:甲", "4:丙"}));
  PickField("丙");
  form.Command2_Click();  // already last
  form.Command1_Click();  // 4 up into the gap at 3
  order.clear();
  for (const QString& row : Rows("样地", "面")) order << row.section(':', 0, 1);
  EXPECT_EQ(order, (QStringList{"1:乙", "2:甲", "3:丙"}));
}

TEST_F(LayerStandardEditor, TheGrasslandStandardKeepsItsNameTypeAndFieldsButMoves) {
  // The protected standard is written past the form, so that it has two fields before the refusals
  // are tried.
  Insert("草牧场图层", "面", 1, "甲");
  Insert("草牧场图层", "面", 2, "乙");
  form.Form_Load();
  OpenStandard("草牧场图层", 4);
  const std::pair<const char*, QString> refusals[] = {
      {"rename", "草牧场图层是系统定义的标准,不能修改！"},
      {"delete", "草牧场图层是系统定义的标准,不能删除！"},
      {"add a field", "草牧场图层是系统定义的标准,不能修改！"},
      {"change a field", "草牧场图层是系统定义的标准,不能修改！"},
      {"delete a field", "草牧场图层是系统定义的标准,不能修改！"},
  };
  for (const auto& [what, message] : refusals) {
    SCOPED_TRACE(what);
    // The field is picked and the editors filled anew in each round, with a free number and a free
    // name. Every action would therefore be possible on another standard, and only the protection
    // can refuse it.
    PickField("乙");
    Editors("3", "丙", "丙", "文本", "10");
    form.Text2->setText("牧场");
    ScriptedResponder r;
    r.Msg(vb::vbOK, message);
    const QString w = what;
    if (w == "rename") form.ROButton3_Click();
    if (w == "delete") form.ROButton2_Click();
    if (w == "add a field") form.ROButton7_Click();
    if (w == "change a field") form.ROButton6_Click();
    if (w == "delete a field") form.ROButton4_Click();
    // Puts the standard's own name back, so that each round starts alike.
    form.Text2->setText("草牧场图层");
  }
  EXPECT_EQ(Rows("草牧场图层", "面"), (QStringList{"1:甲:甲:文本:10:0", "2:乙:乙:文本:10:0"}));
  PickField("乙");
  // Moving is the one change allowed: 乙 goes from number 2 to 1.
  form.Command1_Click();
  EXPECT_EQ(Rows("草牧场图层", "面").first(), QStringLiteral("1:乙:乙:文本:10:0"));
  // Shown among the standards of another type, its fields are still kept.
  Insert("草牧场图层", "其它", 1, "丁");
  form.Form_Load();
  OpenStandard("草牧场图层", 5);
  EXPECT_TRUE(form.CurrentName().isEmpty());
  PickField("丁");
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "草牧场图层是系统定义的标准,不能修改！");
    form.ROButton4_Click();
  }
  EXPECT_EQ(Rows("草牧场图层", "其它").size(), 1);
}

TEST_F(LayerStandardEditor, AChangeThatWouldFailATemplateLayerIsAskedFirst) {
  // The rows are kept for comparison, since after a No the standard must be exactly as it was.
  const QStringList before = Rows("林相图层", "面");
  OpenStandard("林相图层", 4);
  PickField("小班号");
  // Deleting one of its fields would make Model/林区.shp fail its check.
  {
    ScriptedResponder r;
    // The question lists the template layers that would no longer fit. No ends the deletion here,
    // before the usual question about the field is reached.
    r.Msg(vb::vbNo,
          "这样修改后,以下工程模板图层将不符合图层标准,新建和打开工程都会失败：\n"
          "林区.shp(林相图层-面)\n确定要继续吗？");
    form.ROButton4_Click();
  }
  EXPECT_EQ(Rows("林相图层", "面"), before);
  // Renaming a field breaks it too; changing only its alias does not.
  form.Text1->setText("小班编号");
  {
    ScriptedResponder r;
    r.Msg(vb::vbNo);
    form.ROButton6_Click();
    EXPECT_TRUE(r.Prompts().at(0).prompt.contains("林区.shp(林相图层-面)"));
  }
  EXPECT_EQ(Rows("林相图层", "面"), before);
  // Picked again because the name box still holds 小班编号; otherwise the next change would be a
  // renaming as well. An alias is not part of what the template layers are checked for.
  PickField("小班号");
  form.Text7->setText("小班的号");
  form.ROButton6_Click();  // no question may come
  EXPECT_TRUE(Rows("林相图层", "面").join("|").contains("小班号:小班的号"));
  // Deleting the line standard names 林带.shp; going on asks the usual question.
  OpenStandard("林相图层", 3);
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes, "这样修改后,以下工程模板图层将不符合图层标准,新建和打开工程都会失败：\n"
                     "林带.shp(林相图层-线)\n确定要继续吗？");
    // The answers are used in order: first the warning about the template layers, then the usual
    // question.
    r.Msg(vb::vbYes, "确定要删除[线状]的[林相图层]图层标准吗？");
    form.ROButton2_Click();
  }
  EXPECT_TRUE(Rows("林相图层", "线").isEmpty());
}

TEST_F(LayerStandardEditor, AStoredValueThatAListLacksLeavesOnlyThatEditorAlone) {
  // 是否 is stored as the field type but is not among the types that Combo1 offers.
  Insert("样地", "点", 1, "是否有效", "是否");
  form.Form_Load();
  OpenStandard("样地", 2);
  // Another type is chosen beforehand, so that a box left alone can be told from one that was
  // emptied.
  form.Combo1->setCurrentIndex(form.Combo1->findText("数字"));
  PickField("是否有效");
  EXPECT_EQ(form.Combo1->currentText(), QStringLiteral("数字"));
  EXPECT_EQ(form.Text1->text(), QStringLiteral("是否有效"));
  EXPECT_EQ(form.Combo4->currentText(), QStringLiteral("1"));
  form.MSHFlexGrid1_DblClick(0);
  EXPECT_EQ(form.SelectedField(), -1) << "the header row selects nothing";
}

// ---- the layer tools ----------------------------------------------------------

TEST_F(LayerStandardEditor, AShapefilesStandardIsRecognisedStrictly) {
  // A layer made to 导入图层-面 matches it; one more field matches nothing.
  const QString made = folder + "导入.shp";
  ASSERT_TRUE(myMoLayerStandard().CreateNewLayer("导入图层", "面", made, mo::CoordSys(), false));
  MakeShapefile(folder, "多一个", mo::moShapeTypePolygon,
                TableOf({{"图斑编号", mo::moString, 30}, {"备注", mo::moString, 30}}));
  // An empty path is answered in the same way as a layer that fits no standard.
  const std::pair<QString, QString> cases[] = {
      {made, "导入图层"}, {folder + "多一个.shp", "无法识别！"}, {QString(), "无法识别！"}};
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path.toStdString());
    form.Text3->setText(path);
    form.ROButton11_Click();
    EXPECT_EQ(form.Text4->text(), expected);
  }
  ScriptedDialogs d;
  // The last case left 无法识别！ in the result box; choosing another file must clear it, since it says
  // nothing about the new file.
  d.Open(made);
  form.ROButton9->click();
  EXPECT_EQ(form.Text3->text(), made);
  EXPECT_TRUE(form.Text4->text().isEmpty());
}

TEST_F(LayerStandardEditor, AShapefilesFieldsBecomeANewStandard) {
  // Both number types become 数字: the whole number 9:0, the decimal one 12:3. The line shape gives
  // the type 线, and each alias starts out as the field name.
  MakeShapefile(folder, "调查", mo::moShapeTypeLine,
                TableOf({{"编号", mo::moLong, 9}, {"名称", mo::moString, 40},
                         {"日期", mo::moDate, 8}, {"面积", mo::moDouble, 12, 3}}));
  form.Text3->setText(folder + "调查.shp");
  // The shapefile holds lines, and 林相图层-线 is already there.
  form.Text4->setText("林相图层");
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "该图层的标准已存在,请使用别的图层名称或先修改已有图层的名称。");
    form.ROButton10_Click();
  }
  // The blanks around the name are dropped before the question is asked and the rows are written.
  form.Text4->setText(" 调查图层 ");
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes, "[" + folder + "调查.shp]\n的标准导入为\n[调查图层]\n吗？");
    r.Msg(vb::vbOK, "导入成功！");
    form.ROButton10_Click();
  }
  EXPECT_EQ(Rows("调查图层", "线"),
            (QStringList{"1:编号:编号:数字:9:0", "2:名称:名称:文本:40:0", "3:日期:日期:日期:8:0",
                         "4:面积:面积:数字:12:3"}));
  EXPECT_TRUE(Items(form.Combo6).contains("调查图层-线"));
  // The new standard recognises its own shapefile.
  form.ROButton11_Click();
  EXPECT_EQ(form.Text4->text(), QStringLiteral("调查图层"));
}

TEST_F(LayerStandardEditor, AnEmptyLayerIsCreatedToAStandardInTheSystemCoordinateSystem) {
  const QString path = folder + "新层.shp";
  ScriptedDialogs d;
  d.Save(path);
  form.ROButton12->click();
  EXPECT_EQ(form.Text5->text(), path);
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "未知图层类型,创建失败！");
    // A path is chosen but no standard, so there is no type to create the layer for.
    form.ROButton5_Click();  // no standard chosen
  }
  form.Combo6->setCurrentIndex(form.Combo6->findText("导入图层-面"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "创建成功！");
    form.ROButton5_Click();
  }
  RecordsetPtr rs;
  EXPECT_TRUE(myMoLayerStandard().AscertainLayer("导入图层", "面", rs, path));
  // The coordinate system of a shapefile is kept in the .prj beside it, so this file shows that
  // one was written.
  EXPECT_TRUE(QFileInfo::exists(folder + "新层.prj"));
}

TEST_F(LayerStandardEditor, TheStandardizationWindowAndTheMergeToolOpenFromTheTools) {
  form.Combo7->setCurrentIndex(form.Combo7->findText("导入图层-线"));
  frmLayerStandardize& standardize = frmLayerStandardize::Instance();
  // The window is shared and may still hold paths of an earlier use, so opening it from here must
  // clear them.
  standardize.Path2 = "left from before.shp";
  form.ROButton16_Click();
  EXPECT_TRUE(standardize.isVisible());
  EXPECT_EQ(standardize.parentWidget(), &form);
  EXPECT_EQ(standardize.Combo2->currentText(), QStringLiteral("导入图层-线"));
  // The standard was chosen in the editor and is fixed in this window.
  EXPECT_FALSE(standardize.Combo2->isEnabled());
  EXPECT_TRUE(standardize.Text1->text().isEmpty()) << "no file chosen";
  EXPECT_TRUE(standardize.Text2->text().isEmpty()) << "the save path is chosen there";
  standardize.close();
  // Taken out of the form again for the same reason as in the test with the dash; the merge tool
  // below is treated alike.
  standardize.setParent(nullptr);

  form.ROButton13_Click();
  EXPECT_TRUE(frmHB::Instance().isVisible());
  EXPECT_EQ(frmHB::Instance().windowTitle(), QStringLiteral("地图合并工具"));
  frmHB::Instance().close();
  frmHB::Instance().setParent(nullptr);
}

TEST_F(LayerStandardEditor, TheEditorOpensOnlyOverAnOpenLink) {
  // ShowLayerStandard opens the shared editor, not the form of the fixture, so that is the one to
  // look at.
  frmLayerStandard& editor = frmLayerStandard::Instance();
  // Without a link there is nothing to edit, and the call must leave the window closed.
  myMoLayerStandard().BreakDataBaseLink();
  myMoLayerStandard().ShowLayerStandard(nullptr);
  EXPECT_FALSE(editor.isVisible());
  // Linked again to the same scratch copy. This time the call must also hand the link to the
  // editor, which the fixture does by hand for its own form.
  ASSERT_TRUE(myMoLayerStandard().DataBaseLink(scratch, false));
  myMoLayerStandard().ShowLayerStandard(nullptr);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.ADO1, &myMoLayerStandard().Link());
  editor.close();
}

}  // namespace
