// Copying a table between two Jet files, and files in binary fields.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>

#include "data/DataDialogs.h"
#include "data/VBDbOper.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedResponder.h"

using datatest::JetFixture;

namespace {

// The term i / 256 shifts every block of 256 bytes by one against the block before it: byte 0 is
// 0, but byte 256 is (1792 + 1) & 0xff = 1. Without it the blocks would all be alike, and a block
// lost, doubled or swapped on its way through a field would pass the comparison. The pattern
// starts over after 65536 bytes.
QByteArray Bytes(int n) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = char((i * 7 + i / 256) & 0xff);
  return b;
}

// A short write counts as a failure, as a failed open does. WriteOnly truncates, so nothing of an
// earlier, longer file stays behind, and the QFile closes on return, before the caller hands the
// path on.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, the same as an empty file. The tests
// compare the result with at least one byte, so a missing file still fails them.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TableCopy : public JetFixture {
 protected:
  // GoogleTest calls only this override, so the base has to be set up from here. mSource is just a
  // path at this point; a test that needs the file makes it with the fields its case asks for.
  void SetUp() override {
    JetFixture::SetUp();
    mSource = Path(QStringLiteral("source.fpd"));
  }
  QString mSource;
};

TEST_F(TableCopy, OneStatementCopiesTheRowsOfTheCondition) {
  ASSERT_TRUE(datatest::MakeDatabase(
      mSource,
      {QStringLiteral("create table 图斑 (编号 VarChar(50) primary key, 面积 Double, 备注 Memo, "
                      "调查时间 DateTime, 已发证 Bit, 照片 LongBinary)"),
       QStringLiteral("insert into 图斑(编号,面积) values('a',1)"),
       QStringLiteral("insert into 图斑(编号,面积) values('b',2)")},
      QStringLiteral("pw")));
  // The condition 面积>1 holds for 'b' (2) and not for 'a' (1), so one of the two source rows is
  // expected.
  EXPECT_TRUE(mDb.ImportTable(mSource, QStringLiteral("pw"), QStringLiteral("图斑"), QStringLiteral("面积>1")));
  EXPECT_TRUE(mDb.LastImportErrors.isEmpty());
  // This count shows that 'b' arrived, the next one that 'a' did not come along.
  EXPECT_EQ(Count(QStringLiteral("select * from 图斑 where 编号='b'")), 1);
  EXPECT_EQ(Count(QStringLiteral("图斑")), 1);
  // And out into a third file.
  const QString target = Path(QStringLiteral("target.fpd"));
  ASSERT_TRUE(datatest::MakeDatabase(
      target, {QStringLiteral("create table 图斑 (编号 VarChar(50), 面积 Double, 备注 Memo, "
                              "调查时间 DateTime, 已发证 Bit, 照片 LongBinary)")}));
  // The target was made without a password, hence the empty string. No condition is given, so the
  // whole table goes out, which is the single row 'b' imported above.
  EXPECT_TRUE(mDb.ExportTable(target, QString(), QStringLiteral("图斑")));
  // The result is read through a connection of its own, so the count comes from the target file
  // and not from mDb.
  VBDbOper out;
  ASSERT_TRUE(out.OpenDataBaseAccess(target));
  EXPECT_EQ(out.QueryR(QStringLiteral("图斑")).RecordCount(), 1);
}

TEST_F(TableCopy, FallbackCopiesTypedValuesAndReportsRowsItCannotWrite) {
  // The source lacks 备注 and 已发证, so the one statement fails.
  ASSERT_TRUE(datatest::MakeDatabase(
      mSource, {QStringLiteral("create table 图斑 (编号 VarChar(50), 面积 Double, 调查时间 DateTime, 照片 LongBinary)"),
                QStringLiteral("insert into 图斑(编号,面积,调查时间) values('a',1.25,'2009-05-01')"),
                QStringLiteral("insert into 图斑(编号,面积) values('dup',2)"),
                QStringLiteral("insert into 图斑(编号,面积) values('c',1000)")}));
  {
    // The block ends the life of this connection and its recordset before ImportTable goes to the
    // same file.
    VBDbOper source;
    ASSERT_TRUE(source.OpenDataBaseAccess(mSource));
    ado::Recordset rs;
    ASSERT_TRUE(source.Query(QStringLiteral("select * from 图斑 where 编号='c'"), rs));
    ado::Field photo = rs.Fields(QStringLiteral("照片"));
    // AppendChunk fills the field of the current row in the recordset; Update then writes the row
    // to the source file. Both are needed before the import can find the 3000 bytes.
    ASSERT_TRUE(photo.AppendChunk(Bytes(3000)));
    ASSERT_TRUE(rs.Update());
  }
  // The target already holds 'dup', so the second source row meets a key that is taken, while the
  // rows before and after it can be written.
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("dup")}));

  testing_support::ScriptedResponder box;
  box.Msg(vb::vbOK);  // the row left out, shown without the prompt flag too
  // One refused row makes the whole call return False, although the other rows are copied and
  // stay.
  EXPECT_FALSE(mDb.ImportTable(mSource, QString(), QStringLiteral("图斑"), QString(), false));
  ASSERT_EQ(mDb.LastImportErrors.size(), 1);
  // Rows are counted from 1 in the order of the source: 'a' is 1, 'dup' is 2.
  EXPECT_TRUE(mDb.LastImportErrors[0].startsWith(QStringLiteral("行 2")));
  // Three rows are 'a' and 'c' from the source and the 'dup' that was there before. A refused row
  // therefore does not stop the ones after it.
  EXPECT_EQ(Count(QStringLiteral("图斑")), 3);
  ado::Recordset rs;
  ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 图斑 where 编号='c'"), rs));
  EXPECT_DOUBLE_EQ(rs.Fields(QStringLiteral("面积")).Value().toDouble(), 1000.0);
  EXPECT_EQ(rs.Fields(QStringLiteral("照片")).Value().toByteArray(), Bytes(3000));
  ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 图斑 where 编号='a'"), rs));
  EXPECT_DOUBLE_EQ(rs.Fields(QStringLiteral("面积")).Value().toDouble(), 1.25);
  EXPECT_EQ(rs.Fields(QStringLiteral("调查时间")).Value().toDate(), QDate(2009, 5, 1));
}

TEST_F(TableCopy, FallbackWritesValuesThatAreNoNumberOrDateAsNullAndLeavesOutABadDate) {
  // 备注 and 已发证 are missing from the source, so the rows go one by one;
  // 面积 and 调查时间 hold texts there.
  ASSERT_TRUE(datatest::MakeDatabase(
      mSource, {QStringLiteral("create table 图斑 (编号 VarChar(50), 面积 VarChar(20), 调查时间 VarChar(20))"),
                QStringLiteral("insert into 图斑 values('empty', '', '2009-5-1')"),
                QStringLiteral("insert into 图斑 values('text', 'abc', NULL)"),
                QStringLiteral("insert into 图斑 values('baddate', '7', '2009-13-45')"),
                QStringLiteral("insert into 图斑 values('number', ' 12.5 ', '')")}));
  // The answers are used up in the order they are queued, so the two boxes must be listed as they
  // appear.
  testing_support::ScriptedResponder box;
  box.Msg(vb::vbOK);  // the one statement's error
  box.Msg(vb::vbOK);  // the row left out
  EXPECT_FALSE(mDb.ImportTable(mSource, QString(), QStringLiteral("图斑"), QString(), true));
  ASSERT_EQ(box.Prompts().size(), 2u);
  // Prompt 0 belongs to the failed statement; the summary of the rows left out comes second.
  EXPECT_TRUE(box.Prompts()[1].prompt.startsWith(QStringLiteral("有 1 行没有导入")));
  ASSERT_EQ(mDb.LastImportErrors.size(), 1);
  EXPECT_TRUE(mDb.LastImportErrors[0].startsWith(QStringLiteral("行 3")));
  EXPECT_TRUE(mDb.LastImportErrors[0].contains(QStringLiteral("调查时间")));

  // What is expected of one copied row. An invalid QVariant or a null QDate means that the field
  // must be NULL in the target.
  struct Row {
    const char* id;
    QVariant area;
    QDate date;
  };
  // The empty text and 'abc' are no numbers and become NULL, while ' 12.5 ' loses its blanks and
  // becomes 12.5. '2009-5-1' becomes a date; NULL and the empty text give no date.
  const Row rows[] = {{"empty", QVariant(), QDate(2009, 5, 1)},
                      {"text", QVariant(), QDate()},
                      {"number", 12.5, QDate()}};
  for (const Row& r : rows) {
    ado::Recordset rs;
    ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 图斑 where 编号='%1'").arg(QLatin1String(r.id)), rs));
    ASSERT_EQ(rs.RecordCount(), 1) << r.id;
    const QVariant area = rs.Fields(QStringLiteral("面积")).Value();
    if (r.area.isValid())
      EXPECT_DOUBLE_EQ(area.toDouble(), r.area.toDouble()) << r.id;
    else
      EXPECT_TRUE(vb::IsNull(area)) << r.id << " " << area.toString().toStdString();
    const QVariant date = rs.Fields(QStringLiteral("调查时间")).Value();
    if (r.date.isValid())
      EXPECT_EQ(date.toDate(), r.date) << r.id;
    else
      EXPECT_TRUE(vb::IsNull(date)) << r.id << " " << date.toString().toStdString();
  }
  // The 面积 of this row, '7', is a good number, yet the row is left out as a whole: month 13 is not
  // turned into NULL as an empty date is.
  EXPECT_EQ(Count(QStringLiteral("select * from 图斑 where 编号='baddate'")), 0);
  // Numbers are stored as numbers, so they compare as numbers.
  EXPECT_EQ(Count(QStringLiteral("select * from 图斑 where 面积 > 12")), 1);
}

// The path names a file that the test does not make. The call has to report the failure, and the
// target table has to stay as empty as it was.
TEST_F(TableCopy, FallbackWithAMissingSourceStopsWithoutWriting) {
  EXPECT_FALSE(mDb.ImportTable(Path(QStringLiteral("none.fpd")), QString(), QStringLiteral("图斑"), QString(), false));
  EXPECT_EQ(Count(QStringLiteral("图斑")), 0);
}

// ---- binary fields ----------------------------------------------------------

TEST_F(JetFixture, SaveFileAndOpenFileCarryTheExactBytes) {
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("a")}));
  // The sizes run from a single byte over exact powers of two to 70001, which is past 65536 and no
  // round number. They only grow, so a leftover tail of an older file is not covered here but in
  // the next test.
  for (int size : {1, 904, 2048, 4096, 5000, 70001}) {
    const QString in = Path(QStringLiteral("in.bin")), out = Path(QStringLiteral("out.bin"));
    ASSERT_TRUE(WriteFile(in, Bytes(size)));
    ado::Recordset rs;
    ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 图斑 where 编号='a'"), rs));
    ado::Field photo = rs.Fields(QStringLiteral("照片"));
    ASSERT_TRUE(mDb.SaveFile(photo, in));
    // SaveFile only fills the field of the recordset; Update stores the row.
    ASSERT_TRUE(rs.Update());
    // A new query is made so that the bytes come back from the database and not from the field
    // just filled.
    ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 图斑 where 编号='a'"), rs));
    ASSERT_TRUE(mDb.OpenFile(rs.Fields(QStringLiteral("照片")), out));
    EXPECT_EQ(ReadFile(out), Bytes(size)) << size;
  }
}

TEST_F(JetFixture, OpenFileOnNullLeavesTheDiskAloneAndReplacesLongerFiles) {
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("a")}));
  const QString out = Path(QStringLiteral("out.bin"));
  ado::Recordset rs;
  ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 图斑"), rs));
  // The field of the new row is still NULL: the call returns False and must not create even an
  // empty file.
  EXPECT_FALSE(mDb.OpenFile(rs.Fields(QStringLiteral("照片")), out));
  EXPECT_FALSE(QFile::exists(out));
  ASSERT_TRUE(rs.Fields(QStringLiteral("照片")).AppendChunk(Bytes(10)));
  ASSERT_TRUE(rs.Update());
  // The file on disk is longer than the field. Were it overwritten without being cut, 4990 old
  // bytes would follow the 10 new ones.
  ASSERT_TRUE(WriteFile(out, Bytes(5000)));
  EXPECT_TRUE(mDb.OpenFile(rs.Fields(QStringLiteral("照片")), out));
  EXPECT_EQ(ReadFile(out), Bytes(10));
}

TEST_F(JetFixture, ImagesGoThroughTheFieldAndScratchFiles) {
  // The file names expected further down, temp.bmp and then temp(1).bmp, hold only if no scratch
  // file of an earlier run is left in the folder.
  QDir(vb::App::Path() + QStringLiteral("/TEMP")).removeRecursively();
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("a")}));
  const QString sql = QStringLiteral("select * from 图斑 where 编号='a'");

  // A cancelled choice stores nothing.
  const OpenFilePrompt before = SetOpenFilePrompt([](const QString& title, const QString&) {
    EXPECT_EQ(title, QStringLiteral("选择照片文件"));
    // An empty path is how the prompt reports that the user cancelled.
    return QString();
  });
  QString name;
  EXPECT_FALSE(mDb.SaveImage(sql, QStringLiteral("照片"), name));
  EXPECT_TRUE(name.isEmpty());
  // The prompt is set outside this test's own objects, so the earlier one is put back for whatever
  // runs next.
  SetOpenFilePrompt(before);

  // The picture of a control, through a scratch bitmap that is removed.
  QLabel box;
  // Unequal sides, so that a swapped width and height would show in the size check below.
  QPixmap picture(8, 6);
  picture.fill(Qt::red);
  box.setPixmap(picture);
  name.clear();
  ASSERT_TRUE(mDb.SaveImage(sql, QStringLiteral("照片"), name, &box));
  EXPECT_FALSE(QFile::exists(vb::App::Path() + QStringLiteral("/temp.bmp")));

  QLabel shown;
  QString first, second;
  // The two calls get different scratch files: the first name is in use by then, so the second
  // takes a number.
  ASSERT_TRUE(mDb.OpenImage(sql, QStringLiteral("照片"), first, &shown));
  ASSERT_TRUE(mDb.OpenImage(sql, QStringLiteral("照片"), second, &shown));
  EXPECT_EQ(first, vb::App::Path() + QStringLiteral("/TEMP/temp.bmp"));
  EXPECT_EQ(second, vb::App::Path() + QStringLiteral("/TEMP/temp(1).bmp"));
  EXPECT_EQ(shown.pixmap().size(), QSize(8, 6));

  // A NULL field: nothing shown and False with a control, True without.
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("b")}));
  QString none;
  EXPECT_FALSE(mDb.OpenImage(QStringLiteral("select * from 图斑 where 编号='b'"), QStringLiteral("照片"), none, &shown));
  // The label still held the 8 by 6 picture, so a null pixmap here means that the call cleared it.
  EXPECT_TRUE(shown.pixmap().isNull());
  EXPECT_TRUE(mDb.OpenImage(QStringLiteral("select * from 图斑 where 编号='b'"), QStringLiteral("照片"), none));
}

}  // namespace
