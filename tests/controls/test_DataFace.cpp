// The data-entry control on a configuration database and a data table made
// for each test: loading, cells entered and typed into as a user does, the
// record operations checked row by row, and the value exchange.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "controls/dataface/DataFace.h"
#include "platform/ado/JetFile.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"
#include "tests/controls/test_ControlsFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using dataface::Editor;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

class DataFaceTest : public controlstest::RegisterDb {
 protected:
  void SetUp() override {
    RegisterDb::SetUp();
    ASSERT_TRUE(mDb.Query(QStringLiteral("create table 户主 (户号 VarChar(20), 姓名 VarChar(50), 面积 Double, "
                                         "登记日期 DateTime, 权属 VarChar(10), 照片 LongBinary)")));
    ASSERT_TRUE(mDb.Query(QStringLiteral("create table 权属类型 (代码 VarChar(10), 名称 VarChar(20))")));
    ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 权属类型 values ('1', '国有')")));
    ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 权属类型 values ('2', '集体')")));
    mConfig = Path(QStringLiteral("DataFace.ini"));
    ASSERT_TRUE(dataface::CreateConfigDatabase(mConfig));
    ASSERT_TRUE(mCfg.OpenDataBaseAccess(mConfig, dataface::ConfigPassword(), true));
    // 顺序 out of row order, so that loading must sort.
    Row(QStringLiteral("测试"), 2, QStringLiteral("姓名"), QStringLiteral("'姓名'"), QStringLiteral("文本"));
    Row(QStringLiteral("测试"), 1, QStringLiteral("户号"), QStringLiteral("'户号'"), QStringLiteral("文本"),
        QStringLiteral("无"), QString(), QStringLiteral("null"), QStringLiteral("否"), QStringLiteral("是"));
    Row(QStringLiteral("测试"), 3, QStringLiteral("面积"), QStringLiteral("'面积'"), QStringLiteral("数字"));
    Row(QStringLiteral("测试"), 4, QStringLiteral("登记日期"), QStringLiteral("'登记日期'"), QStringLiteral("日期"));
    Row(QStringLiteral("测试"), 5, QStringLiteral("身份证"), QStringLiteral("null"), QStringLiteral("身份证号"));
    Row(QStringLiteral("测试"), 6, QStringLiteral("权属"), QStringLiteral("'权属'"), QStringLiteral("文本"),
        QStringLiteral("权属类型"), QStringLiteral("名称"), QStringLiteral("'代码'"), QStringLiteral("是"));
    Row(QStringLiteral("其它"), 1, QStringLiteral("名字"), QStringLiteral("'姓名'"), QStringLiteral("文本"));
  }
  void Row(const QString& object, int order, const QString& caption, const QString& field, const QString& type,
           const QString& table = QStringLiteral("无"), const QString& valueField = QString(),
           const QString& returnField = QStringLiteral("null"), const QString& listOnly = QStringLiteral("否"),
           const QString& required = QStringLiteral("否")) {
    ASSERT_TRUE(mCfg.Query(
        QStringLiteral("insert into 字段管理 (工程名,表名,顺序,显示字段,实际字段,类型,值表,值表字段,筛选条件,返回字段,只选,必填) "
                       "values ('%1','户主',%2,'%3',%4,'%5','%6','%7','',%8,'%9','%10')")
            .arg(object)
            .arg(order)
            .arg(caption, field, type, table, valueField, returnField, listOnly, required)));
  }
  // A control showing the configuration, bound to the data database.
  void Place(DataFace& f, const QString& object = QStringLiteral("测试"), int showType = 2) {
    f.SetDataPath(mConfig);
    f.SetShowType(showType);
    f.SetConnection(mDb.Connection);
    f.SetTableNameActual(QStringLiteral("户主"));
    f.SetObjectName(object);
    f.SetTableName(QStringLiteral("户主"));
  }
  QStringList Rows(const QString& sql) {
    QStringList out;
    ado::Recordset rs;
    if (!mDb.Query(sql, rs, true)) return out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      QStringList cols;
      for (int c = 0; c < rs.FieldCount(); ++c)
        cols << (rs.Fields(c).Value().isNull() ? QStringLiteral("NULL") : rs.Fields(c).Value().toString());
      out << cols.join(u'|');
    }
    return out;
  }
  // Enters cell i as a user does and returns the editor that took it.
  QWidget* Enter(DataFace& f, int i) {
    QTest::mouseClick(f.Cell(i), Qt::LeftButton);
    f.Cell(i)->setFocus();
    QApplication::processEvents();
    return f.EditorWidget(dataface::EditorFor(f.FieldDefs()[i]));
  }

  QString mConfig;
  VBDbOper mCfg;
};

TEST_F(DataFaceTest, ConfigurationDatabaseHasTheTwoTablesAndThePassword) {
  EXPECT_EQ(mCfg.GetTablesName(true, false), (QStringList{"系统值表", "字段管理"}));
  ado::Recordset rs;
  ASSERT_TRUE(mCfg.Query(QStringLiteral("select * from 字段管理 where 1=0"), rs));
  QStringList names, words;
  for (int c = 0; c < rs.FieldCount(); ++c) {
    names << rs.Fields(c).Name();
    words << mCfg.ReturnDataType(rs.Fields(c).Type(), 2).toString();
  }
  EXPECT_EQ(names, (QStringList{"编号", "工程名", "表名", "顺序", "显示字段", "实际字段", "类型", "值表", "值表字段",
                                "筛选条件", "返回字段", "只选", "必填", "备注"}));
  EXPECT_EQ(words[0], QStringLiteral("数字"));
  EXPECT_EQ(words[3], QStringLiteral("数字"));
  EXPECT_EQ(words[13], QStringLiteral("文本"));
  VBDbOper wrong;
  EXPECT_FALSE(wrong.OpenDataBaseAccess(mConfig, QStringLiteral("other"), false));
}

TEST_F(DataFaceTest, NewInstanceCreatesOrChoosesTheConfiguration) {
  {
    DataFace f;
    ScriptedResponder boxes;
    boxes.Msg(vb::vbNo);
    f.InitProperties();
    EXPECT_EQ(f.DataPath(), vb::App::Path() + QStringLiteral("/DataFace.ini"));
    EXPECT_TRUE(QFile::exists(f.DataPath()));
    EXPECT_FALSE(f.Active());
    EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("选择"));
  }
  {
    DataFace f;
    ScriptedResponder boxes;
    boxes.Msg(vb::vbYes);
    ScriptedDialogs dialogs;
    const QString missing = Path(QStringLiteral("别处.ini"));
    dialogs.Open(missing);
    f.InitProperties();
    EXPECT_EQ(f.DataPath(), missing);
    EXPECT_FALSE(QFile::exists(missing));  // nothing created
    f.SetObjectName(QStringLiteral("测试"));
    f.SetTableName(QStringLiteral("户主"));
    EXPECT_FALSE(f.Active());  // the file is missing: inactive
  }
}

TEST_F(DataFaceTest, LoadsTheConfigurationInOrder) {
  DataFace f;
  Place(f);
  ASSERT_TRUE(f.Active());
  EXPECT_EQ(f.TextCount(), 6);
  EXPECT_EQ(f.Captions(), (QStringList{"户号", "姓名", "面积", "登记日期", "身份证", "权属"}));
  EXPECT_EQ(f.Fields()[4], QString());  // NULL column: empty
  EXPECT_TRUE(f.FieldDefs()[5].ListOnly);
  EXPECT_FALSE(f.FieldDefs()[0].ListOnly);
  EXPECT_EQ(f.FieldDefs()[5].ReturnField, QStringLiteral("代码"));
  EXPECT_EQ(f.FieldDefs()[0].ReturnField, QString());
  EXPECT_EQ(f.CaptionLabel(1)->text(), QStringLiteral("姓名"));
  EXPECT_TRUE(f.Cell(5)->isVisibleTo(&f));
  EXPECT_FALSE(f.Cell(6)->isVisibleTo(&f));

  // Another configuration of the same file shows other cells.
  DataFace other;
  Place(other, QStringLiteral("其它"));
  EXPECT_EQ(other.Captions(), (QStringList{"名字"}));

  // A lock survives a reload; the read-only count is refused.
  f.LockText(QString(), QString(), 2);
  f.SetCaptionExpand(QStringLiteral("："));
  EXPECT_TRUE(f.FieldDefs()[2].Locked);
  EXPECT_EQ(f.CaptionLabel(1)->text(), QStringLiteral("姓名："));
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, QStringLiteral("只读属性"));
  f.SetTextCount(1);
  EXPECT_EQ(f.TextCount(), 6);

  // No rows for the key: inactive again.
  f.SetObjectName(QStringLiteral("没有"));
  EXPECT_FALSE(f.Active());
  EXPECT_EQ(f.TextCount(), 0);
  EXPECT_TRUE(f.Captions().isEmpty());
}

TEST_F(DataFaceTest, SavedPropertiesKeepTheirDefaults) {
  DataFace f;
  QVariantMap bag;
  f.WriteProperties(bag);
  EXPECT_FALSE(bag.contains(QStringLiteral("RowCount")));
  EXPECT_FALSE(bag.contains(QStringLiteral("DataPath")));
  EXPECT_TRUE(bag.contains(QStringLiteral("ShowType")));  // 1 differs from the saved default 2
  EXPECT_TRUE(bag.contains(QStringLiteral("TextFont")));  // always written
  DataFace loaded;
  loaded.ReadProperties({});
  EXPECT_EQ(loaded.ShowType(), 2);
  EXPECT_EQ(loaded.RowCount(), 5);
}

TEST_F(DataFaceTest, CellsAreTypedIntoThroughTheirEditors) {
  DataFace f;
  Place(f, QStringLiteral("测试"), 1);
  f.resize(1200, 800);
  f.show();
  QApplication::setActiveWindow(&f);
  int changes = 0;
  QObject::connect(&f, &DataFace::TextChange, [&](qint16&) { ++changes; });

  // An empty date cell takes today's date on entry.
  Enter(f, 3);
  EXPECT_EQ(f.CellText(3), dataface::DateText(QDate::currentDate()));
  EXPECT_GT(changes, 0);

  QWidget* num = Enter(f, 2);
  ASSERT_EQ(num, f.EditorWidget(Editor::TextNum));
  QTest::keyClicks(num, QStringLiteral("-12.5.3a"));
  EXPECT_EQ(f.CellText(2), QStringLiteral("-12.53"));

  QWidget* id = Enter(f, 4);
  QTest::keyClicks(id, QStringLiteral("11010519491231002x9"));
  EXPECT_EQ(f.CellText(4), QStringLiteral("11010519491231002X"));

  // The list cell of its own value table: choosing stores the code.
  auto* combo = qobject_cast<QComboBox*>(Enter(f, 5));
  ASSERT_EQ(combo, f.EditorWidget(Editor::Combo1));
  ASSERT_EQ(combo->count(), 2);
  combo->setCurrentIndex(combo->findText(QStringLiteral("集体")));
  EXPECT_EQ(f.CellText(5), QStringLiteral("集体"));
  EXPECT_EQ(combo->toolTip(), QStringLiteral("2"));
  EXPECT_EQ(f.GetValus(5), QStringLiteral("2"));

  // Enter in the last cell goes to the first one.
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(f.CurrentCell(), 0);

  // A host that cancels Enter stops the advance.
  QObject::connect(&f, &DataFace::TextKeyPress, [](qint16&, qint16& key) {
    if (key == 13) key = 0;
  });
  QWidget* text = Enter(f, 1);
  QTest::keyClicks(text, QStringLiteral("O'Brien"));
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_EQ(f.CurrentCell(), 1);
  EXPECT_EQ(f.CellText(1), QStringLiteral("O'Brien"));
}

TEST_F(DataFaceTest, RecordOperationsBindTheirValues) {
  DataFace f;
  Place(f);
  f.GiveText_Array({QStringLiteral("H9"), QStringLiteral("O'Brien; drop table 户主"), QString(),
                    QStringLiteral("2024-2-29"), QStringLiteral("ignored")});
  f.GiveValue_Index(5, QStringLiteral("1"));
  EXPECT_EQ(f.CellText(5), QStringLiteral("国有"));
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, QStringLiteral("添加成功！"));
  ASSERT_TRUE(f.QueryInsert());
  EXPECT_EQ(Rows(QStringLiteral("select 户号,姓名,面积,登记日期,权属 from 户主")),
            (QStringList{"H9|O'Brien; drop table 户主|NULL|2024-02-29T00:00:00.000|1"}));
  EXPECT_FALSE(f.LastStatement().contains(QStringLiteral("H9")));

  // Duplicates: by the key, leaving the record itself out, and failures.
  EXPECT_EQ(f.RepeatRecord({QStringLiteral("户号")}), 1);
  EXPECT_EQ(f.RepeatRecord({QStringLiteral("户号")}, QStringLiteral("姓名 <> 'O''Brien; drop table 户主'")), 0);
  EXPECT_EQ(f.RepeatRecord({}), 0);
  EXPECT_EQ(f.RepeatRecord({QStringLiteral("没有")}), 2);
  // An empty number cell compares as 0, which the stored NULL is not.
  EXPECT_EQ(f.RepeatRecord({QStringLiteral("面积")}), 0);
  boxes.Msg(vb::vbOK, QStringLiteral("编辑成功！"));
  f.GiveText_Index(2, QStringLiteral("7.5"));
  ASSERT_TRUE(f.QueryUpdate(QStringLiteral("户号 = 'H9'")));
  EXPECT_EQ(Rows(QStringLiteral("select 面积 from 户主")), (QStringList{"7.5"}));
  // A date cell left blank writes no date, as a blank number does: an empty
  // text in a date column would fail the whole write.
  boxes.Msg(vb::vbOK, QStringLiteral("编辑成功！"));
  f.GiveText_Index(3, QStringLiteral("  "));
  ASSERT_TRUE(f.QueryUpdate(QStringLiteral("户号 = 'H9'")));
  EXPECT_EQ(Rows(QStringLiteral("select 登记日期 from 户主")), (QStringList{"NULL"}));

  // A number cell that holds no number fails the write.
  f.GiveText_Index(2, QStringLiteral("seven"));
  boxes.Msg(vb::vbOK, QStringLiteral("添加失败！"));
  EXPECT_FALSE(f.QueryInsert());

  // A condition that is not an expression over the table is refused.
  boxes.Msg(vb::vbOK).Msg(vb::vbOK, QStringLiteral("删除失败！"));
  EXPECT_FALSE(f.QueryDelete(QStringLiteral("1=1; drop table 户主")));
  EXPECT_EQ(boxes.Prompts()[boxes.Prompts().size() - 2].title, QStringLiteral("错误信息"));
  EXPECT_EQ(Rows(QStringLiteral("select 户号 from 户主")), (QStringList{"H9"}));
  boxes.Msg(vb::vbOK, QStringLiteral("删除成功！"));
  EXPECT_TRUE(f.QueryDelete(QStringLiteral("户号 = 'H9'")));
  EXPECT_TRUE(Rows(QStringLiteral("select 户号 from 户主")).isEmpty());
}

TEST_F(DataFaceTest, RequiredCellsAndCellsWithoutColumns) {
  DataFace f;
  Place(f);
  f.GiveText_Index(0, QStringLiteral("   "));
  EXPECT_TRUE(f.HaveEmpty(false));
  EXPECT_EQ(f.Cell(0)->palette().color(QPalette::Base), QColor(255, 0, 0));
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, QStringLiteral("请填写完整必填字段！"));
  EXPECT_TRUE(f.HaveEmpty());
  f.GiveText_Index(0, QStringLiteral("H1"));
  EXPECT_FALSE(f.HaveEmpty());

  // A configuration whose only column is not one of the table's.
  Row(QStringLiteral("错列"), 1, QStringLiteral("错"), QStringLiteral("'不存在'"), QStringLiteral("文本"));
  DataFace bad;
  Place(bad, QStringLiteral("错列"));
  bad.GiveText_Index(0, QStringLiteral("x"));
  boxes.Msg(vb::vbOK, QStringLiteral("添加失败！"));
  EXPECT_FALSE(bad.QueryInsert());
  EXPECT_TRUE(Rows(QStringLiteral("select * from 户主")).isEmpty());
}

TEST_F(DataFaceTest, ValueExchange) {
  DataFace f;
  Place(f);
  // A stored value in the list shows its display text; one that is not
  // shows itself and leaves the stored value as it was.
  f.GiveValue_Index(5, QStringLiteral("2"));
  EXPECT_EQ(f.CellText(5), QStringLiteral("集体"));
  EXPECT_EQ(f.GetValus(5), QStringLiteral("2"));
  f.GiveValue_Index(5, QStringLiteral("9"));
  EXPECT_EQ(f.CellText(5), QStringLiteral("9"));
  EXPECT_EQ(f.GetValus(5), QStringLiteral("2"));
  f.GiveText_Index(5, QStringLiteral("国有"));
  EXPECT_EQ(f.GetValus(5), QStringLiteral("2"));
  f.GiveValue_Field(QStringLiteral("姓名"), QStringLiteral("李四"));
  EXPECT_EQ(f.GetValus(-1, QStringLiteral("姓名")), QStringLiteral("李四"));
  EXPECT_EQ(f.GetText(-1, QStringLiteral("没有"), QStringLiteral("姓名")), QString());
  EXPECT_EQ(f.GetField(0, QStringLiteral("姓名")), QStringLiteral("户号"));
  EXPECT_EQ(f.GetCaption(-1, QStringLiteral("面积")), QStringLiteral("面积"));

  // Arrays fill as far as both reach.
  f.ClearTexts();
  f.GiveText_Array({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  EXPECT_EQ(f.Texts().mid(0, 4), (QStringList{"a", "b", "c", ""}));

  // A recordset by column order from a start cell.
  ado::Recordset rs;
  ASSERT_TRUE(mDb.Query(QStringLiteral("select 户号, 姓名 from 林户 order by 户号"), rs));
  f.ClearTexts();
  f.GiveText_Recordset_Order(rs, 2);
  EXPECT_EQ(f.CellText(2), QStringLiteral("H1"));
  EXPECT_EQ(f.CellText(3), QStringLiteral("张三"));
  EXPECT_EQ(f.CellText(0), QString());
  f.GiveText_Recordset_Order(rs, -1);
  EXPECT_EQ(f.CellText(0), QStringLiteral("张三"));

  // By column name; NULL keeps the text for texts and empties it for values.
  ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 户主 (户号, 姓名) values ('H5', null)")));
  ado::Recordset one;
  ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 户主"), one));
  f.GiveText_Index(1, QStringLiteral("kept"));
  f.GiveText_Recordset_Field(one);
  EXPECT_EQ(f.CellText(0), QStringLiteral("H5"));
  EXPECT_EQ(f.CellText(1), QStringLiteral("kept"));
  f.GiveValue_Recordset_Field(one);
  EXPECT_EQ(f.CellText(1), QString());

  // An inactive control gives and reads nothing.
  f.SetActive(false);
  EXPECT_TRUE(f.Values().isEmpty());
  EXPECT_EQ(f.GetValus(0), QString());
}

TEST_F(DataFaceTest, TheHostsConnectionOutlivesTheControl) {
  {
    DataFace f;
    Place(f);
    EXPECT_TRUE(f.DataOpen());
  }
  EXPECT_EQ(mDb.Connection.State(), ado::adStateOpen);
  EXPECT_EQ(Rows(QStringLiteral("select 代码 from 权属类型")), (QStringList{"1", "2"}));
}


// Enter moves on from every editor, the date and ownership editors too, in
// the box and the grid views; the keys typed next go to the next cell.
TEST_F(DataFaceTest, EnterMovesOnFromTheDateAndOwnershipEditors) {
  Row(QStringLiteral("回车"), 1, QStringLiteral("面积"), QStringLiteral("'面积'"), QStringLiteral("数字"));
  Row(QStringLiteral("回车"), 2, QStringLiteral("登记日期"), QStringLiteral("'登记日期'"), QStringLiteral("日期"));
  Row(QStringLiteral("回车"), 3, QStringLiteral("权属"), QStringLiteral("'权属'"), QStringLiteral("权属"));
  Row(QStringLiteral("回车"), 4, QStringLiteral("户号"), QStringLiteral("'户号'"), QStringLiteral("文本"));
  for (const int showType : {1, 0}) {
    SCOPED_TRACE(showType);
    DataFace f;
    Place(f, QStringLiteral("回车"), showType);
    f.resize(1200, 800);
    f.show();
    QApplication::setActiveWindow(&f);
    f.SetTextFocus(0);
    QWidget* num = f.EditorWidget(Editor::TextNum);
    QTest::keyClicks(num, QStringLiteral("12"));
    QTest::keyClick(num, Qt::Key_Return);
    ASSERT_EQ(f.CurrentCell(), 1);
    QTest::keyClick(f.EditorWidget(Editor::TextDate), Qt::Key_Return);
    ASSERT_EQ(f.CurrentCell(), 2);
    EXPECT_EQ(f.CellText(2), QStringLiteral("国-国-国-国"));
    QTest::keyClick(f.EditorWidget(Editor::TextQS), Qt::Key_Return);
    ASSERT_EQ(f.CurrentCell(), 3);
    QTest::keyClicks(f.EditorWidget(Editor::TextText), QStringLiteral("A7"));
    EXPECT_EQ(f.CellText(3), QStringLiteral("A7"));
    EXPECT_EQ(f.CellText(1), dataface::DateText(QDate::currentDate()));
  }
}

// Leaving an invalid identity number or e-mail address by Tab gives the
// editor the focus back, the text kept in it and its cell; Enter moves on
// with the text, as from every editor.
TEST_F(DataFaceTest, TabOutOfAnInvalidIdentityOrAddressStaysEnterMovesOn) {
  Row(QStringLiteral("校验"), 1, QStringLiteral("户号"), QStringLiteral("'户号'"), QStringLiteral("身份证号"));
  Row(QStringLiteral("校验"), 2, QStringLiteral("姓名"), QStringLiteral("'姓名'"), QStringLiteral("Email"));
  Row(QStringLiteral("校验"), 3, QStringLiteral("权属"), QStringLiteral("'权属'"), QStringLiteral("文本"));
  const struct {
    int cell;
    Editor editor;
    const char *invalid, *valid;
  } cases[] = {{0, Editor::TextSFZ, "110105194912310021", "11010519491231002X"},
               {1, Editor::TextEmail, "li@", "li@example.com"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.invalid);
    DataFace f;
    Place(f, QStringLiteral("校验"), 1);
    f.resize(1200, 800);
    f.show();
    QApplication::setActiveWindow(&f);
    QWidget* editor = Enter(f, c.cell);
    ASSERT_EQ(editor, f.EditorWidget(c.editor));
    QTest::keyClicks(editor, QString::fromUtf8(c.invalid));
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f.CurrentCell(), c.cell);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QString::fromUtf8(c.invalid));
    EXPECT_EQ(f.CellText(c.cell), QString::fromUtf8(c.invalid));
    // A second Tab checks again, and so does a click on another cell.
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f.CurrentCell(), c.cell);
    QTest::mouseClick(f.Cell(2), Qt::LeftButton);
    f.Cell(2)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.CurrentCell(), c.cell);
    EXPECT_TRUE(editor->hasFocus());
    // Enter moves on, the cell keeping the text.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.CurrentCell(), c.cell + 1);
    EXPECT_EQ(f.CellText(c.cell), QString::fromUtf8(c.invalid));
    // A valid value is left by Tab.
    editor = Enter(f, c.cell);
    qobject_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QString::fromUtf8(c.valid));
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f.CurrentCell(), c.cell + 1);
    EXPECT_EQ(f.CellText(c.cell), QString::fromUtf8(c.valid));
  }
}

TEST_F(DataFaceTest, GridViewEntersTheClickedOrNextCell) {
  DataFace f;
  Place(f, QStringLiteral("测试"), 0);
  f.resize(900, 600);
  f.show();
  QApplication::setActiveWindow(&f);
  ctl::FlexGrid* grid = f.Grid();
  ASSERT_EQ(grid->Rows(), 7);
  EXPECT_EQ(grid->TextMatrix(3, 0), QStringLiteral("面积"));
  int entries = 0;
  QObject::connect(&f, &DataFace::TextGotFocus, [&](qint16&, qint32&, qint32&, qint32&, qint32&) { ++entries; });

  f.SetTextFocus(2);
  QWidget* num = f.EditorWidget(Editor::TextNum);
  EXPECT_EQ(entries, 1);
  EXPECT_NEAR(num->width(), vb::Screen::PxX(grid->CellWidth() - 30), 1);
  QTest::keyClicks(num, QStringLiteral("12x"));
  EXPECT_EQ(grid->TextMatrix(3, 1), QStringLiteral("12"));
  // Enter goes on to the date cell, which starts with today's date.
  QTest::keyClick(num, Qt::Key_Return);
  EXPECT_EQ(f.CurrentCell(), 3);
  EXPECT_EQ(grid->TextMatrix(4, 1), dataface::DateText(QDate::currentDate()));
  // From the last cell to the first.
  f.SetTextFocus(5);
  QTest::keyClick(f.EditorWidget(Editor::Combo1), Qt::Key_Return);
  EXPECT_EQ(f.CurrentCell(), 0);

  // Read-only: the entry is announced, no editor; a locked cell not even that.
  f.SetReadOnly(true);
  const int before = entries;
  f.SetTextFocus(1);
  EXPECT_EQ(entries, before + 1);
  f.LockText(QStringLiteral("姓名"));
  f.SetTextFocus(1);
  EXPECT_EQ(entries, before + 1);
}

TEST_F(DataFaceTest, BoxViewScrollsSizesAndRefreshes) {
  DataFace f;
  Place(f);
  f.resize(vb::Screen::PxX(3000), vb::Screen::PxY(1500));
  f.show();
  QApplication::setActiveWindow(&f);
  // The panel of two columns of cells is wider and higher than the view.
  EXPECT_EQ(f.PanelSize(), QSize(5660, 2620));
  ASSERT_TRUE(f.HScroll()->isVisibleTo(&f));
  Enter(f, 5);
  EXPECT_GT(f.HScroll()->value(), 0);
  // Back to the first cell: its caption 100 twips from the left edge.
  Enter(f, 0);
  EXPECT_EQ(f.HScroll()->value(), (240 - 100) / 20);

  // A quiet focus places no editor and raises nothing.
  int entries = 0;
  QObject::connect(&f, &DataFace::TextGotFocus, [&](qint16&, qint32&, qint32&, qint32&, qint32&) { ++entries; });
  f.SetTextFocus(2);
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(f.CurrentCell(), 2);

  // Automatic size: the panel and 10 twips, no bars.
  f.SetAutoSize(true);
  EXPECT_NEAR(f.width(), vb::Screen::PxX(5660) + vb::Screen::PxX(10), 1);
  EXPECT_FALSE(f.HScroll()->isVisibleTo(&f));
  EXPECT_FALSE(f.VScroll()->isVisibleTo(&f));

  // The definitions read again after the host's statement, failing or not.
  EXPECT_TRUE(f.RefreshData(QStringLiteral("update 字段管理 set 显示字段='户编号' where 显示字段='户号'")));
  EXPECT_EQ(f.CaptionLabel(0)->text(), QStringLiteral("户编号"));
  EXPECT_TRUE(f.RefreshData(QStringLiteral("update 没有 set a=1")));
  // Fewer rows than cells: refused, every cell keeps its definition.
  EXPECT_FALSE(f.RefreshData(QStringLiteral("delete from 字段管理 where 顺序 = 6")));
  EXPECT_EQ(f.FieldDefs().size(), 6);
  EXPECT_EQ(f.GetValus(-1, QString(), QStringLiteral("权属")), QString());
  f.SetActive(false);
  f.Refresh();
  EXPECT_TRUE(f.Active());
  EXPECT_EQ(f.TextCount(), 5);
}

}  // namespace
