// The query panel driven as a user drives it: rows added, fields, operators
// and values chosen, "查询" pressed; the published texts, the records and the
// grid checked on a small register database.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "controls/querypanel/SelectEdit.h"
#include "platform/ctl/FlexGrid.h"
#include "tests/controls/test_ControlsFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

// Holds one panel on the register database and listens to its SelectInter signal. No table is
// linked in SetUp, so each test that runs a query links first. mLastCount starts at -1, which
// keeps a query that found 0 records apart from one that never ran.
class QueryPanel : public controlstest::RegisterDb {
 protected:
  void SetUp() override {
    RegisterDb::SetUp();
    mPanel.SetConnectionString(mDb.myConnectionString);
    connect();
  }
  void connect() {
    QObject::connect(&mPanel, &SelectEdit::SelectInter, [this](qint32& n) {
      ++mEvents;
      mLastCount = n;
    });
  }
  void LinkOne(const QString& condition = {}, const QString& fields = {}) {
    mPanel.Link({QStringLiteral("林户")}, QString(), condition, fields);
  }
  // Adds a row and fills it as the user does.
  void AddRow(const QString& field, const QString& op, const QString& value, const QString& join = {}) {
    // The new row takes the old row count as its index, so the count is read before the click. The
    // ASSERT leaves this helper alone when it fails; the calling test goes on.
    const int k = mPanel.RowCount();
    mPanel.Command2->click();
    ASSERT_EQ(mPanel.RowCount(), k + 1) << "添加 refused";
    Fill(k, field, op, value, join);
  }
  void Fill(int k, const QString& field, const QString& op, const QString& value, const QString& join = {}) {
    const SelectEdit::Row& r = mPanel.RowAt(k);
    // The field goes first, because choosing it refills the operator and value lists and would
    // undo choices made earlier. An empty op or join keeps what the panel has set. A text that
    // findText does not know gives -1, which clears the choice instead of failing here, so a
    // misspelt name shows up later as a wrong condition.
    r.field->setCurrentIndex(r.field->findText(field));
    if (!op.isEmpty()) r.op->setCurrentIndex(r.op->findText(op));
    r.value->setEditText(value);
    if (!join.isEmpty()) r.join->setCurrentIndex(r.join->findText(join));
  }
  void Sort(const QString& field, QRadioButton* option) {
    mPanel.Combo5->setCurrentIndex(mPanel.Combo5->findText(field));
    option->setChecked(true);
  }
  QString Condition() const { return mPanel.Text1->text(); }

  SelectEdit mPanel;
  int mEvents = 0;
  qint32 mLastCount = -1;
};

// The column type decides how a value is written: text in single quotes with inner quotes doubled,
// dates between # signs, numbers bare. A number column falls back on quotes for 包含 and for a value
// that is no number, so 0 or 1=1 is compared as one text and finds nothing.
TEST_F(QueryPanel, ConditionTextOfTheRows) {
  LinkOne();
  struct Case {
    const char* name;
    const char* field;
    const char* op;
    const char* value;
    const char* text;
    int count;
  } cases[] = {
      {"text equal to an empty value is complete", "姓名", "等于", "", "姓名 = ''", 0},
      {"contains on a number column quotes with %", "面积", "包含", "5", "面积 like '%5%'", 3},
      {"a quote in a text value is doubled and found", "姓名", "等于", "O'Brien", "姓名 = 'O''Brien'", 1},
      {"a number value as typed", "面积", "大于等于", "12.5", "面积 >= 12.5", 2},
      {"a number column's value that is no number stays a value", "面积", "等于", "0 or 1=1",
       "面积 = '0 or 1=1'", 0},
      {"a date between #", "登记日期", "小于", "2021-06-01", "登记日期 < #2021-06-01#", 2},
      {"not contains on text", "姓名", "不包含", "三", "姓名 not like '%三%'", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (mPanel.RowCount() > 0) mPanel.Command3->click();
    AddRow(QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
    EXPECT_EQ(Condition(), QString::fromUtf8(c.text));
    // Text1 already shows the condition while the row is being filled; the click runs it and
    // publishes ConditionString, whose leading blank lets it be appended straight to a statement.
    mPanel.Command1->click();
    EXPECT_EQ(mPanel.ConditionString, QStringLiteral(" where ") + QString::fromUtf8(c.text));
    EXPECT_EQ(mLastCount, c.count);
    EXPECT_EQ(mPanel.Records().RecordCount(), c.count);
  }
}

TEST_F(QueryPanel, ChoosingAFieldFillsItsValuesButChoosesNone) {
  LinkOne();
  mPanel.Command2->click();
  const SelectEdit::Row& r = mPanel.RowAt(0);
  r.field->setCurrentIndex(r.field->findText(QStringLiteral("姓名")));
  EXPECT_GT(r.value->count(), 0);
  EXPECT_EQ(r.value->currentText(), QString());
  // The empty value still makes a complete condition, since the column is text and 等于 was chosen
  // along with the field. A number column left empty would count as incomplete.
  EXPECT_EQ(Condition(), QStringLiteral("姓名 = ''"));
}

TEST_F(QueryPanel, OperatorsFollowTheColumnType) {
  LinkOne();
  // RowAt(0) can be used before Command2 has added a row, and the same reference serves after the
  // click, so the row's controls exist from the start and are not rebuilt.
  const SelectEdit::Row& r = mPanel.RowAt(0);
  // Linking fills the field lists but chooses no field: nothing is read.
  EXPECT_EQ(r.field->currentIndex(), -1);
  EXPECT_EQ(r.op->count(), 0);
  EXPECT_EQ(r.value->count(), 0);
  mPanel.Command2->click();
  auto ops = [&] {
    QStringList out;
    for (int i = 0; i < r.op->count(); ++i) out << r.op->itemText(i);
    return out;
  };
  r.field->setCurrentIndex(r.field->findText(QStringLiteral("姓名")));
  EXPECT_EQ(ops(), (QStringList{"等于", "不等于", "包含", "不包含"}));
  EXPECT_EQ(r.op->currentText(), QStringLiteral("等于"));
  // The value list holds the field's distinct values.
  EXPECT_EQ(r.value->count(), 3);
  r.field->setCurrentIndex(r.field->findText(QStringLiteral("登记日期")));
  EXPECT_EQ(ops(), (QStringList{"等于", "不等于", "小于", "小于等于", "大于", "大于等于"}));
  r.field->setCurrentIndex(r.field->findText(QStringLiteral("面积")));
  EXPECT_EQ(ops().size(), 8);
  // A binary column has no operators: the row stays incomplete, adds
  // nothing to the condition, and no further row can be added.
  r.field->setCurrentIndex(r.field->findText(QStringLiteral("照片")));
  // A value is typed so that the missing operator is the one thing that leaves the row incomplete.
  r.value->setEditText(QStringLiteral("x"));
  EXPECT_EQ(r.op->count(), 0);
  EXPECT_EQ(Condition(), QString());
  mPanel.Command2->click();
  EXPECT_EQ(mPanel.RowCount(), 1);
}

// A join word belongs to the row it stands in front of. With row 1 incomplete, the 或 of row 2
// joins it to row 0; with row 0 incomplete as well, row 2 comes first and its 或 is dropped.
// Command3 takes away the last row, here the one on 户号, and the 或 just set on row 1 falls back to
// 与.
TEST_F(QueryPanel, IncompleteRowsAreSkippedAndJoinsReset) {
  LinkOne();
  AddRow(QStringLiteral("面积"), QStringLiteral("大于"), QStringLiteral("1"));
  AddRow(QStringLiteral("姓名"), QStringLiteral("等于"), QStringLiteral("张三"));
  AddRow(QStringLiteral("户号"), QStringLiteral("等于"), QStringLiteral("H3"), QStringLiteral("或"));
  // Row 1 made incomplete: a number value emptied.
  Fill(1, QStringLiteral("面积"), QStringLiteral("等于"), QString());
  EXPECT_EQ(Condition(), QStringLiteral("面积 > 1 or 户号 = 'H3'"));
  // Row 0 incomplete: the first written condition has no join word.
  Fill(0, QStringLiteral("面积"), QStringLiteral("等于"), QString());
  EXPECT_EQ(Condition(), QStringLiteral("户号 = 'H3'"));
  // Removing a row sets every join back to 与.
  Fill(0, QStringLiteral("面积"), QStringLiteral("大于"), QStringLiteral("1"));
  Fill(1, QStringLiteral("面积"), QStringLiteral("小于"), QStringLiteral("20"), QStringLiteral("或"));
  mPanel.Command3->click();
  EXPECT_EQ(mPanel.RowCount(), 2);
  EXPECT_EQ(mPanel.RowAt(1).join->currentText(), QStringLiteral("与"));
  EXPECT_EQ(Condition(), QStringLiteral("面积 > 1 and 面积 < 20"));
  mPanel.Command1->click();
  EXPECT_EQ(mLastCount, 2);
}

TEST_F(QueryPanel, RowCountLimits) {
  LinkOne();
  mPanel.Command3->click();
  EXPECT_EQ(mPanel.RowCount(), 0);
  // Each row must be complete before the next can be added, so all get a condition that holds for
  // the three records. Joined by and, they still find all 3 at the end.
  for (int k = 0; k < SelectEdit::kRows; ++k)
    AddRow(QStringLiteral("户号"), QStringLiteral("不等于"), QStringLiteral("H9"));
  mPanel.Command2->click();
  EXPECT_EQ(mPanel.RowCount(), SelectEdit::kRows);
  // The literal 19 is the last index only while kRows is 20, so the two have to change together.
  EXPECT_TRUE(mPanel.RowAt(19).field->isVisibleTo(&mPanel));
  // The canvas holds all rows; the scroll bar reaches the last one.
  EXPECT_GT(mPanel.VScroll1->maximum(), 0);
  mPanel.Command1->click();
  EXPECT_EQ(mLastCount, 3);
}

TEST_F(QueryPanel, SortOrder) {
  LinkOne();
  Sort(QStringLiteral("面积"), mPanel.Option2);
  mPanel.Command1->click();
  EXPECT_EQ(mPanel.OrderString, QStringLiteral(" order by 面积 desc"));
  EXPECT_EQ(mPanel.AllString, QStringLiteral("select * from 林户 order by 面积 desc"));
  // H3 comes first because it has the largest area, which shows that the descending order reached
  // the database and not just the text.
  ado::Recordset rs = mPanel.Records();
  rs.MoveFirst();
  EXPECT_EQ(rs.Fields(QStringLiteral("户号")).Value().toString(), QStringLiteral("H3"));
  Sort(QStringLiteral("面积"), mPanel.Option1);
  mPanel.Command1->click();
  EXPECT_EQ(mPanel.OrderString, QStringLiteral(" order by 面积"));
  // 不排 with a sort field: no order clause.
  Sort(QStringLiteral("面积"), mPanel.Option3);
  mPanel.Command1->click();
  EXPECT_EQ(mPanel.OrderString, QString());
  EXPECT_EQ(mPanel.ConditionOrder, QString());
}

// The sort options stand side by side within the advanced panel, each whole,
// and a click on a caption chooses that option, at the program's font and at
// a larger one.
TEST(QueryPanelLayout, SortOptionsSideBySideAtAnyFont) {
  const QFont before = QApplication::font();
  for (int pixels : {0, 16}) {
    QFont f = before;
    if (pixels > 0) f.setPixelSize(pixels);
    // The font is set before the panel is built, so its layout is worked out with that font; 0
    // keeps the program's own.
    QApplication::setFont(f);
    SelectEdit panel;
    panel.show();
    panel.Command6->click();  // 高级
    const QList<QRadioButton*> options{panel.Option1, panel.Option2, panel.Option3};
    for (int i = 0; i < options.size(); ++i) {
      QRadioButton* o = options[i];
      EXPECT_GE(o->width(), o->sizeHint().width()) << pixels;
      EXPECT_TRUE(panel.Picture3->rect().contains(o->geometry())) << pixels;
      if (i > 0) EXPECT_LE(options[i - 1]->geometry().right(), o->x()) << pixels;
    }
    for (QRadioButton* o : options) {
      // The middle of the caption text, right of the indicator.
      const QPoint caption(o->width() - o->fontMetrics().horizontalAdvance(o->text()) / 2 - 2, o->height() / 2);
      // childAt takes a point in Picture3's coordinates, hence the mapTo, and returns the visible
      // child there. If a neighbour covered the caption, the neighbour would come back instead of
      // o.
      QWidget* hit = panel.Picture3->childAt(o->mapTo(panel.Picture3, caption));
      EXPECT_EQ(hit, o) << o->text().toStdString() << " " << pixels;
    }
  }
  // The font belongs to the whole application, so it is put back for the tests that follow. The
  // checks above are EXPECTs, which do not return early and skip this line.
  QApplication::setFont(before);
}

TEST_F(QueryPanel, StatementTextsOfLinkAndFixedCondition) {
  struct Case {
    const char* name;
    const char* condition;
    const char* fields;
    const char* all;
    int count;
  } cases[] = {
      {"nothing: no where clause", "", "", "select * from 林户", 3},
      {"the fixed condition alone", "面积 > 10", "", "select * from 林户 where 面积 > 10", 2},
      {"blank select list means *", "", "   ", "select * from 林户", 3},
      {"a select list of the host", "", "户号,姓名", "select 户号,姓名 from 林户", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Linking again replaces the fixed condition and the select list of the case before; otherwise
    // the third case would still carry 面积 > 10.
    LinkOne(QString::fromUtf8(c.condition), QString::fromUtf8(c.fields));
    mPanel.Command1->click();
    EXPECT_EQ(mPanel.AllString, QString::fromUtf8(c.all));
    EXPECT_EQ(mLastCount, c.count);
  }
  // Rows and the fixed condition together.
  LinkOne(QStringLiteral("面积 < 20"));
  AddRow(QStringLiteral("姓名"), QStringLiteral("不等于"), QStringLiteral("张三"));
  mPanel.Command1->click();
  EXPECT_EQ(mPanel.ConditionString, QStringLiteral(" where 姓名 <> '张三' and 面积 < 20"));
  EXPECT_EQ(mLastCount, 1);
}

// The condition is put together in a fixed order: the link between the tables, then the rows, then
// the sort clause. Both tables have a 户号, so names carry their table, and the sort list holds the
// fields of both.
TEST_F(QueryPanel, TwoLinkedTablesUseQualifiedNames) {
  mPanel.Link({QStringLiteral("林户"), QStringLiteral("小班")}, QStringLiteral("林户.户号 = 小班.户号"));
  const SelectEdit::Row& r = mPanel.RowAt(0);
  EXPECT_EQ(r.field->itemText(0), QStringLiteral("林户.户号"));
  EXPECT_EQ(mPanel.Combo5->count(), 8);
  AddRow(QStringLiteral("小班.面积"), QStringLiteral("大于"), QStringLiteral("2"));
  EXPECT_EQ(Condition(), QStringLiteral("小班.面积 > 2"));
  Sort(QStringLiteral("小班.小班号"), mPanel.Option1);
  mPanel.Command1->click();
  EXPECT_EQ(mPanel.AllString, QStringLiteral("select * from 林户,小班 where 林户.户号 = 小班.户号 and "
                                             "小班.面积 > 2 order by 小班.小班号"));
  EXPECT_EQ(mLastCount, 2);
}

TEST_F(QueryPanel, TypedConditionsNeverRunAsSql) {
  LinkOne();
  mPanel.Command6->click();
  EXPECT_EQ(mPanel.Command6->text(), QStringLiteral("简单"));
  mPanel.Command5->click();
  EXPECT_FALSE(mPanel.Text1->isReadOnly());
  EXPECT_EQ(mPanel.Command5->text(), QStringLiteral("编辑加锁"));

  // A good edit is used as typed.
  mPanel.Text1->setText(QStringLiteral("面积 > 6 or 户号 = 'H1'"));
  mPanel.Command1->click();
  EXPECT_EQ(mLastCount, 3);
  ASSERT_EQ(mEvents, 1);

  // A second statement, a function call, an unknown field: refused with the
  // parser's message, the texts and the records as they were.
  const QString before = mPanel.AllString;
  // In turn: a second statement, a function call, an unknown field and an unclosed quote. Each
  // must give exactly one message box and leave the event count at the 1 of the good edit.
  for (const char* typed : {"面积 > 0; drop table 林户", "面积 > 0 or sqlite_version() = ''",
                            "没有 = 1", "姓名 = 'a"}) {
    SCOPED_TRACE(typed);
    mPanel.Text1->setText(QString::fromUtf8(typed));
    ScriptedResponder boxes;
    boxes.Msg(vb::vbOK);
    mPanel.Command1->click();
    ASSERT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
    EXPECT_EQ(mEvents, 1);
    EXPECT_EQ(mPanel.AllString, before);
  }
  EXPECT_EQ(Count(QStringLiteral("select * from 林户")), 3);
  // The statement that ran carries the values as parameters only.
  EXPECT_FALSE(mPanel.BoundStatement().sql.contains(QStringLiteral("H1")));
  // The values come in the order they stand in the text, 6 as a number and H1 as a string. They
  // still belong to the good edit, since the four refused texts did not replace the bound
  // statement.
  EXPECT_EQ(mPanel.BoundStatement().params, (QVariantList{6, QStringLiteral("H1")}));
  // So does the condition alone, for hosts that filter their own statements.
  const QString where = mPanel.BoundConditionString().sql;
  EXPECT_TRUE(where.startsWith(QStringLiteral(" where "))) << where.toStdString();
  // The condition can be compared with the end of the statement because no sort clause follows it
  // here.
  EXPECT_TRUE(mPanel.BoundStatement().sql.endsWith(where));
  EXPECT_FALSE(where.contains(QStringLiteral("H1")));
  EXPECT_EQ(mPanel.BoundConditionString().params, mPanel.BoundStatement().params);
}

TEST_F(QueryPanel, NothingBeforeLinkOrAfterANewConnection) {
  mPanel.Command2->click();
  mPanel.Command1->click();
  EXPECT_EQ(mPanel.RowCount(), 0);
  EXPECT_EQ(mEvents, 0);
  LinkOne();
  AddRow(QStringLiteral("户号"), QStringLiteral("等于"), QStringLiteral("H1"));
  mPanel.Command1->click();
  EXPECT_EQ(mEvents, 1);
  // Setting a connection drops the link even when the string is the same. The next click raises no
  // event, while AllString keeps the text of the last query that ran.
  mPanel.SetConnectionString(mDb.myConnectionString);
  mPanel.Command1->click();
  mPanel.Command2->click();
  EXPECT_EQ(mEvents, 1);
  EXPECT_EQ(mPanel.AllString, QStringLiteral("select * from 林户 where 户号 = 'H1'"));
}

TEST_F(QueryPanel, PrintButtonOnlyRaisesTheEvent) {
  int prints = 0;
  QObject::connect(&mPanel, &SelectEdit::PrintInter, [&] { ++prints; });
  mPanel.Command4->click();
  mPanel.StarPrint();
  // One from the button and one from StarPrint; neither needs a linked table or any records.
  EXPECT_EQ(prints, 2);
}

TEST_F(QueryPanel, PropertiesSavedOnlyWhenChanged) {
  QVariantMap bag;
  mPanel.WriteProperties(bag);
  EXPECT_TRUE(bag.isEmpty());
  mPanel.SetPrintEnabled(false);
  EXPECT_FALSE(mPanel.Command4->isEnabled());
  mPanel.WriteProperties(bag);
  EXPECT_EQ(bag, (QVariantMap{{QStringLiteral("PrintEnabled"), false}}));
  SelectEdit loaded;
  // The bag holds just the one changed property, so the others must come out of ReadProperties
  // with their defaults, here enabled.
  loaded.ReadProperties(bag);
  EXPECT_FALSE(loaded.Command4->isEnabled());
  EXPECT_TRUE(loaded.Command1->isEnabled());
  EXPECT_TRUE(loaded.Command6->isEnabled());
}

TEST_F(QueryPanel, FillsTheHostsGridAndExportsIt) {
  LinkOne();
  AddRow(QStringLiteral("面积"), QStringLiteral("大于"), QStringLiteral("6"));
  mPanel.Command1->click();
  ctl::FlexGrid grid;
  mPanel.ShowInGrid(&grid);
  EXPECT_EQ(grid.Tag().toInt(), 1);
  EXPECT_EQ(grid.Rows(), 3);  // header and two records
  EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("O'Brien"));

  // The first export meets a cancelled dialog and returns false without an error; the second, with
  // the same records, gets a path and writes the file.
  ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Save);
  ado::Recordset rs = mPanel.Records();
  EXPECT_FALSE(mPanel.ExportExcel(rs, {}, QStringLiteral("林户")));
  const QString path = Path(QStringLiteral("查询结果.xlsx"));
  dialogs.Save(path);
  EXPECT_TRUE(mPanel.ExportExcel(rs, {}, QStringLiteral("林户")));
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(dialogs.Requests().back().title, QStringLiteral("请选择保存文件的位置"));

  // No records: the grid gets the header of the field names.
  Fill(0, QStringLiteral("面积"), QStringLiteral("大于"), QStringLiteral("600"));
  mPanel.Command1->click();
  mPanel.ShowInGrid(&grid);
  EXPECT_EQ(grid.Tag().toInt(), 0);
  // The grid keeps one row under the header even without records, so the Tag of 0 and not the row
  // count tells that nothing was found.
  EXPECT_EQ(grid.Rows(), 2);
}

}  // namespace
