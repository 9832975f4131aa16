// The recordset export: sheets collected under unique names, written into one
// workbook in reverse order, each with its title merged over the data, its
// headings and every cell as centred text with lines on four edges.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "documents/excel/VBExcel.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/office/Workbook.h"

namespace {

// A disconnected recordset of text fields named `fields`, with `rows`.
ado::Recordset Records(const QStringList& fields, const std::vector<QVariantList>& rows) {
  // The field list is complete before Open, since a recordset built in memory takes its structure
  // while it is still closed.
  ado::Recordset rs = ado::Recordset::New();
  for (const QString& f : fields) rs.AppendField(f, ado::adVarWChar, 50);
  rs.Open();
  for (const QVariantList& row : rows) {
    rs.AddNew();
    // Values go to the fields by position, counted from 0, so a row must not hold more values than
    // `fields` has names.
    for (int i = 0; i < row.size(); ++i) rs.Fields(i).SetValue(row[i]);
    rs.Update();
  }
  return rs;
}

// gtest builds a new fixture for each test, so the folder, the exporter with its collected sheets
// and the read-back workbook start empty every time. mExcel collects through the AddSheet calls,
// and Written turns the collection into a file and loads it into mBook.
class Export : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
  // Exports and reads the workbook back.
  office::Workbook& Written(const QString& name = QStringLiteral("out.xlsx")) {
    // The reference returned is to mBook itself, so a second call in one test replaces what an
    // earlier reference or sheet pointer showed.
    const QString path = mDir.filePath(name);
    // EXPECT instead of ASSERT, because a fatal gtest check returns without a value and this
    // function must return a reference.
    EXPECT_TRUE(mExcel.Export(path));
    // The export may write under another name than the one asked for: 查询.xls becomes 查询.xlsx,
    // while out.xlsx stays. Opening `path` itself would then miss the file.
    EXPECT_TRUE(mBook.Open(VBExcel::WorkbookPath(path)));
    return mBook;
  }
  static bool Lined(const office::CellStyle& s) {
    return s.borderLeft && s.borderRight && s.borderTop && s.borderBottom;
  }
  // A text cell, centred, of that size, with lines on its four edges.
  static void ExpectTextCell(const office::CellStyle& s, double size, bool bold) {
    EXPECT_EQ(s.numberFormat, QStringLiteral("@"));
    EXPECT_EQ(s.horizontal, 3);
    EXPECT_EQ(s.fontSize, size);
    EXPECT_EQ(s.bold, bold);
    EXPECT_TRUE(Lined(s));
  }

  QTemporaryDir mDir;
  VBExcel mExcel;
  office::Workbook mBook;
};

TEST_F(Export, SheetNamesAreMadeUniqueAndTheWorkbookListsTheLastCollectedFirst) {
  struct Case {
    QString given, kept;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("图斑"), QStringLiteral("图斑")},
      {QStringLiteral("图斑"), QStringLiteral("Sheet1")},
      {QString(), QStringLiteral("Sheet2")},  // "Sheet1" is taken
      {QString(), QStringLiteral("Sheet3")},
      {QStringLiteral("sheet1"), QStringLiteral("sheet1")},  // compared with case
  };
  QStringList kept;
  for (const Case& c : cases) {
    // AddSheet1 writes the name it kept back into its last argument, so it gets a copy and the
    // case stays intact for the failure message.
    QString name = c.given;
    mExcel.AddSheet1({{QStringLiteral("v")}}, {}, QStringLiteral("标题"), name);
    EXPECT_EQ(name, c.kept) << c.given.toStdString();
    // Prepending mirrors the reversed sheet order. After the loop the list reads sheet1, Sheet3,
    // Sheet2, Sheet1, 图斑.
    kept.prepend(name);
  }
  // "sheet1" and "Sheet1" cannot both be sheets of a workbook: the later
  // written keeps a name of its own, and its data.
  QStringList expected = kept;
  // Entry 0 stands for "sheet1", collected last. Excel compares sheet names without case, so it
  // clashes with "Sheet1", and as Sheet1 to Sheet3 are held the next free number is 4.
  expected[0] = QStringLiteral("Sheet4");
  EXPECT_EQ(Written().SheetNames(), expected);
  // Row 1 holds the title, and without headings the data follows at once in row 2.
  for (int i = 1; i <= mBook.SheetCount(); ++i) EXPECT_EQ(mBook.SheetAt(i)->Text(2, 1), QStringLiteral("v"));

  // A new list after ClearSheet: names of the old list are free again.
  mExcel.ClearSheet();
  QString a = QStringLiteral("图斑"), b = QStringLiteral("户");
  mExcel.AddSheet1({}, {}, QStringLiteral("甲"), a);
  mExcel.AddSheet1({}, {}, QStringLiteral("乙"), b);
  EXPECT_EQ(a, QStringLiteral("图斑"));
  EXPECT_EQ(Written(QStringLiteral("two.xlsx")).SheetNames(), (QStringList{QStringLiteral("户"), QStringLiteral("图斑")}));
  // The titles show that content moves together with the name: 乙 was collected second and stands
  // on sheet 1. They also show that a sheet without data still gets its title.
  EXPECT_EQ(mBook.SheetAt(1)->Text(1, 1), QStringLiteral("乙"));
  EXPECT_EQ(mBook.SheetAt(2)->Text(1, 1), QStringLiteral("甲"));
}

TEST_F(Export, RecordsetWithoutRecordsGivesTitleAndFieldNamesOnly) {
  ado::Recordset rs = Records({QStringLiteral("户主"), QStringLiteral("面积"), QStringLiteral("证号")}, {});
  QString name = QStringLiteral("户");
  mExcel.AddSheet2(rs, {}, QStringLiteral("林权登记"), name);
  office::Sheet* s = Written().SheetAt(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Text(1, 1), QStringLiteral("林权登记"));
  // The title spans the columns of the data, not those of the headings. With no records there is
  // nothing to span, although three headings stand in row 2.
  EXPECT_TRUE(s->Merges().empty());
  EXPECT_EQ(s->MaxRow(), 2);
  EXPECT_EQ(s->MaxColumn(), 3);
  for (int c = 1; c <= 3; ++c) {
    // Sheet columns count from 1 and recordset fields from 0, hence c - 1.
    EXPECT_EQ(s->Text(2, c), rs.Fields(c - 1).Name());
    ExpectTextCell(s->Style(2, c), 9, true);
  }
  ExpectTextCell(s->Style(1, 1), 12, false);
}

TEST_F(Export, DataCellsAreLinedTextAndTheTitleSpansTheDataWidth) {
  // 30 fields, two records: headings to AD2, title merged over A1:AD1.
  QStringList fields;
  // Thirty columns go past Z, so the column letters need two places: 30 = 26 + 4 gives AD.
  for (int i = 1; i <= 30; ++i) fields << QStringLiteral("F%1").arg(i);
  QVariantList first(30, QStringLiteral("x")), second(30, QStringLiteral("y"));
  first[0] = QStringLiteral("007123");  // a text that looks like a number
  first[1] = QVariant();                // NULL
  second[29] = QStringLiteral("末");
  ado::Recordset rs = Records(fields, {first, second});
  QString wide = QStringLiteral("宽");
  mExcel.AddSheet2(rs, {}, QStringLiteral("三十列"), wide);
  EXPECT_TRUE(rs.Eof());  // left after the last record

  // 52 columns of a table, without headings: data from row 2, to AZ.
  VBExcel::Table table(52, QStringList{QStringLiteral("a")});
  // A Table is indexed by column first and row second, so entry 51 is the single cell of column
  // 52.
  table[51] = QStringList{QStringLiteral("z")};
  QString bare = QStringLiteral("表");
  mExcel.AddSheet1(table, {}, QStringLiteral("五十二列"), bare);

  // Headings given by the caller stand as they are, fewer than the columns.
  QString given = QStringLiteral("给定");
  // The inner lists are columns: "1" and "2" stand below each other in column 1, "3" and "4" in
  // column 2.
  mExcel.AddSheet1({{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("3"), QStringLiteral("4")}},
                   {QStringLiteral("只一个")}, QStringLiteral("题"), given);

  office::Workbook& book = Written();
  ASSERT_EQ(book.SheetNames(), (QStringList{given, bare, wide}));

  office::Sheet* s = book.SheetNamed(wide);
  EXPECT_EQ(s->Text(2, 30), QStringLiteral("F30"));
  EXPECT_EQ(office::Workbook::CellRef(30, 2), QStringLiteral("AD2"));
  ASSERT_EQ(s->Merges().size(), 1u);
  EXPECT_EQ(s->Merges()[0], (office::CellRange{1, 1, 1, 30}));
  // Value is compared instead of Text because it keeps the type: a cell stored as a number would
  // come back as 7123.
  EXPECT_EQ(s->Value(3, 1), QVariant(QStringLiteral("007123")));
  EXPECT_TRUE(s->Value(3, 2).isNull());
  EXPECT_TRUE(Lined(s->Style(3, 2)));  // the empty cell has its lines too
  EXPECT_EQ(s->Text(4, 30), QStringLiteral("末"));
  // Title, headings and two records make four rows.
  EXPECT_EQ(s->MaxRow(), 4);
  ExpectTextCell(s->Style(4, 30), 9, false);

  s = book.SheetNamed(bare);
  EXPECT_EQ(s->Text(2, 1), QStringLiteral("a"));
  EXPECT_EQ(s->Text(2, 52), QStringLiteral("z"));
  EXPECT_EQ(s->MaxColumn(), 52);
  // No empty row is kept for the missing headings, so the title and one data row make two.
  EXPECT_EQ(s->MaxRow(), 2);
  // 52 = 26 + 26 is the last column whose first letter is A. Plain division gives 2 with remainder
  // 0, so this catches a letter count that forgets the borrow.
  EXPECT_EQ(office::Workbook::CellRef(52, 2), QStringLiteral("AZ2"));
  ASSERT_EQ(s->Merges().size(), 1u);
  EXPECT_EQ(s->Merges()[0], (office::CellRange{1, 1, 1, 52}));

  s = book.SheetNamed(given);
  EXPECT_EQ(s->Text(2, 1), QStringLiteral("只一个"));
  // A column beyond the given headings gets an empty heading cell, neither a field name nor a
  // shift of the data below.
  EXPECT_TRUE(s->Value(2, 2).isNull());
  EXPECT_EQ(s->Text(3, 1), QStringLiteral("1"));
  EXPECT_EQ(s->Text(4, 2), QStringLiteral("4"));
}

TEST_F(Export, MapRecordsAreReadByTheHeadingsAsFieldNames) {
  mo::DataConnection conn;
  conn.SetDatabase(mDir.path());
  ASSERT_TRUE(conn.Connect());
  mo::TableDesc t;
  t.SetFieldCount(2);
  t.SetFieldName(0, QStringLiteral("图斑编号"));
  t.SetFieldLength(0, 20);
  t.SetFieldName(1, QStringLiteral("株数"));
  t.SetFieldType(1, mo::moLong);
  t.SetFieldLength(1, 8);
  const auto ds = conn.AddGeoDataset(QStringLiteral("patches"), mo::moShapeTypePoint, t);
  ASSERT_NE(ds, nullptr);
  {
    const auto w = ds->Records();
    // The pair holds plain char pointers, so the identifier needs fromUtf8 when it is stored.
    for (auto [id, n] : {std::pair{"TB001", 30}, std::pair{"TB002", 7}}) {
      w->AddNew();
      w->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(mo::Point(1, 2))));
      w->Fields(QStringLiteral("图斑编号")).SetValue(QString::fromUtf8(id));
      w->Fields(QStringLiteral("株数")).SetValue(n);
      ASSERT_TRUE(w->Update());
    }
    // Editing ends before the dataset is opened again for reading below.
    ASSERT_TRUE(w->StopEditing());
  }
  const std::shared_ptr<mo::Recordset> rs = ds->Records();
  // The shape field is left out of the names, since a geometry has no cell text.
  EXPECT_EQ(VBExcel::GetMoFields(rs), (QStringList{QStringLiteral("图斑编号"), QStringLiteral("株数")}));
  EXPECT_TRUE(VBExcel::GetMoFields(nullptr).isEmpty());
  EXPECT_TRUE(VBExcel::MoRecordsetToArray(nullptr).empty());

  // Names pick and order the columns; an unknown one gives an empty column.
  const VBExcel::Table picked =
      VBExcel::MoRecordsetToArray(rs, {QStringLiteral("株数"), QStringLiteral("无此字段"), QStringLiteral("图斑编号")});
  EXPECT_TRUE(rs->Eof());
  // One inner list per requested name, in the order asked for, and the numbers arrive as text. The
  // unknown name still yields one empty entry per record, which keeps all columns equally long.
  EXPECT_EQ(picked, (VBExcel::Table{{QStringLiteral("30"), QStringLiteral("7")},
                                    {QString(), QString()},
                                    {QStringLiteral("TB001"), QStringLiteral("TB002")}}));

  QString all = QStringLiteral("全部"), none = QStringLiteral("无");
  // The recordset stands at its end after the read above, and both records are found again here
  // and in the next call. Reading therefore starts from the first record wherever the cursor was.
  mExcel.AddSheet3(rs, {}, QStringLiteral("图斑表"), all);
  // Headings double as field names here, so three names the layer does not have give three empty
  // columns over two records.
  mExcel.AddSheet3(rs, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}, QStringLiteral("空"), none);
  office::Workbook& book = Written();
  office::Sheet* s = book.SheetNamed(all);
  EXPECT_EQ(s->Text(2, 1), QStringLiteral("图斑编号"));
  EXPECT_EQ(s->Text(3, 1), QStringLiteral("TB001"));
  EXPECT_EQ(s->Text(4, 2), QStringLiteral("7"));
  s = book.SheetNamed(none);
  EXPECT_EQ(s->Text(2, 3), QStringLiteral("丙"));
  for (int r = 3; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) {
      EXPECT_TRUE(s->Value(r, c).isNull());
      EXPECT_TRUE(Lined(s->Style(r, c)));
    }
  // The merged width follows the number of columns, even when every value in them is empty.
  ASSERT_EQ(s->Merges().size(), 1u);
  EXPECT_EQ(s->Merges()[0], (office::CellRange{1, 1, 1, 3}));
}

TEST_F(Export, AFailedOrEmptyExportSaysSoAndALegacyNameGetsTheXlsxExtension) {
  // This has to come before any AddSheet call, because one collected sheet is enough for an export
  // to be written.
  EXPECT_FALSE(mExcel.Export(mDir.filePath(QStringLiteral("none.xlsx"))));  // nothing collected
  EXPECT_FALSE(QFileInfo::exists(mDir.filePath(QStringLiteral("none.xlsx"))));

  QString name;
  mExcel.AddSheet1({{QStringLiteral("1")}}, {}, QStringLiteral("题"), name);
  const QString missing = mDir.filePath(QStringLiteral("no/such/folder/out.xlsx"));
  // The export does not create missing folders. The collected sheet outlives the failure and is
  // written by the successful export further down.
  EXPECT_FALSE(mExcel.Export(missing));
  EXPECT_FALSE(QFileInfo::exists(missing));

  // Only an x is appended and the case of the rest is kept, so .XLS turns into .XLSx.
  EXPECT_EQ(VBExcel::WorkbookPath(QStringLiteral("/d/查询.XLS")), QStringLiteral("/d/查询.XLSx"));
  EXPECT_EQ(VBExcel::WorkbookPath(QStringLiteral("/d/查询.xlsx")), QStringLiteral("/d/查询.xlsx"));
  EXPECT_EQ(Written(QStringLiteral("查询.xls")).SheetNames(), QStringList{QStringLiteral("Sheet1")});
  EXPECT_TRUE(QFileInfo::exists(mDir.filePath(QStringLiteral("查询.xlsx"))));
  EXPECT_FALSE(QFileInfo::exists(mDir.filePath(QStringLiteral("查询.xls"))));
}

}  // namespace
