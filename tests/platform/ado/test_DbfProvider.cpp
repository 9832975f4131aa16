// The dBase-folder provider: the .dbf files of a folder as tables, Chinese
// attributes in CP936, statements on one table, and the column rename of the
// project version converter.

#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ado/Connection.h"
#include "platform/ado/JetDialect.h"
#include "platform/vb/Ansi.h"

namespace {

// One record for WriteDbf, its members in the order of the columns created there. The texts are
// UTF-8 literals; OGR recodes them to the layer's encoding when it writes them.
struct Row {
  const char* code;
  const char* owner;
  double area;
  int year;
};

// Writes <folder>/<name>.dbf (no geometry) with OGR: 编号, 发包方表人, 面积, 年度.
void WriteDbf(const QString& folder, const QString& name, const QVector<Row>& rows) {
  // Registering the drivers again is harmless, so each call can do it without keeping track of
  // earlier ones.
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  ASSERT_NE(driver, nullptr);
  const QByteArray path = (folder + QLatin1Char('/') + name + QStringLiteral(".dbf")).toUtf8();
  // A vector dataset has no raster, hence zero width, height and bands and no pixel type.
  GDALDatasetH ds = GDALCreate(driver, path.constData(), 0, 0, 0, GDT_Unknown, nullptr);
  ASSERT_NE(ds, nullptr);
  // The encoding makes OGR recode names and values from UTF-8 to CP936 and write a .cpg file
  // beside the table. The option list must end with a null pointer.
  const char* lco[] = {"ENCODING=CP936", nullptr};
  // With wkbNone the layer holds attributes alone, so no .shp or .shx is made.
  OGRLayerH layer = GDALDatasetCreateLayer(ds, name.toUtf8().constData(), nullptr, wkbNone,
                                           const_cast<char**>(lco));
  ASSERT_NE(layer, nullptr);
  // The ASSERT in here returns from the lambda and not from WriteDbf, which goes on to the next
  // column. OGR_L_CreateField copies the definition, so the lambda destroys its own.
  auto add = [&](const char* field, OGRFieldType type, int width, int precision) {
    OGRFieldDefnH fd = OGR_Fld_Create(field, type);
    OGR_Fld_SetWidth(fd, width);
    OGR_Fld_SetPrecision(fd, precision);
    ASSERT_EQ(OGR_L_CreateField(layer, fd, TRUE), OGRERR_NONE);
    OGR_Fld_Destroy(fd);
  };
  // The order of these calls fixes the field indexes 0 to 3 used for the rows below.
  add("编号", OFTString, 10, 0);
  // Five Chinese characters take 10 bytes in CP936, exactly the longest field name a dBase header
  // holds; in UTF-8 they would take 15.
  add("发包方表人", OFTString, 20, 0);
  add("面积", OFTReal, 12, 2);
  add("年度", OFTInteger, 4, 0);
  for (const Row& r : rows) {
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldString(f, 0, r.code);
    OGR_F_SetFieldString(f, 1, r.owner);
    OGR_F_SetFieldDouble(f, 2, r.area);
    OGR_F_SetFieldInteger(f, 3, r.year);
    // Creating the feature writes its values to the layer but leaves the object with the caller,
    // which destroys it afterwards.
    ASSERT_EQ(OGR_L_CreateFeature(layer, f), OGRERR_NONE);
    OGR_F_Destroy(f);
  }
  // Closing flushes the header and the records, so the table is complete on disk before a
  // connection reads it.
  GDALClose(ds);
}

// The data source is the folder, not a file: each .dbf in it is addressed as a table by its base
// name.
QString FoxproString(const QString& folder) {
  return QStringLiteral("Provider=MSDASQL.1;Driver=Microsoft Visual Foxpro Driver;SourceDB=") + folder +
         QStringLiteral(";SourceType=DBF");
}

// A file that cannot be opened gives an empty array, so a check that some bytes are present fails
// on it.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DbfFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    WriteDbf(mDir.path(), QStringLiteral("林区"),
             {{"A1", "张三", 1.25, 2009}, {"A2", "李四", 2.5, 2010}});
    ASSERT_TRUE(mDb.Open(FoxproString(mDir.path()))) << mDb.LastError().Description.toStdString();
  }
  QString Path(const QString& file) const { return mDir.path() + QLatin1Char('/') + file; }
  // The values of one column of `select <column> from 林区 order by 编号`.
  QStringList Column(const QString& column) {
    ado::Recordset rs;
    QStringList out;
    EXPECT_TRUE(mDb.OpenRecordset(QStringLiteral("select ") + column +
                                      QStringLiteral(" from 林区 order by 编号"), &rs))
        << mDb.LastError().Description.toStdString();
    // A failed query leaves the recordset as Nothing and the result empty. The check above is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    for (; !rs.IsNothing() && !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Value().toString();
    return out;
  }

  // Members are destroyed in reverse order, so the connection goes before the folder with its
  // files is removed.
  QTemporaryDir mDir;
  ado::Connection mDb;
};

TEST_F(DbfFolder, ChineseTextIsStoredInCp936AndReadBackWithOrWithoutACpg) {
  // The file holds GBK bytes, not UTF-8.
  const QByteArray bytes = FileBytes(Path(QStringLiteral("林区.dbf")));
  EXPECT_TRUE(bytes.contains(vb::ansi::Encode(QStringLiteral("张三"))));
  EXPECT_FALSE(bytes.contains(QStringLiteral("张三").toUtf8()));

  // The pass with the .cpg has to come first, since the second deletes the file. The connection
  // stays open in between, and the same text must still be read as CP936.
  for (bool withCpg : {true, false}) {
    SCOPED_TRACE(withCpg ? "with .cpg" : "without .cpg");
    if (!withCpg) QFile::remove(Path(QStringLiteral("林区.cpg")));
    ado::Recordset rs;
    ASSERT_TRUE(mDb.OpenRecordset(QStringLiteral("select * from 林区 where 年度 = 2010"), &rs))
        << mDb.LastError().Description.toStdString();
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields(QStringLiteral("发包方表人")).Value().toString(), QStringLiteral("李四"));
    EXPECT_EQ(rs.Fields(QStringLiteral("编号")).Type(), ado::adVarWChar);
    // The size is the column width given in WriteDbf, not the length of a value: 'A2' has 2
    // characters, the column 10.
    EXPECT_EQ(rs.Fields(QStringLiteral("编号")).DefinedSize(), 10);
    EXPECT_EQ(rs.Fields(QStringLiteral("年度")).Type(), ado::adInteger);
    EXPECT_EQ(rs.Fields(QStringLiteral("年度")).Value().toInt(), 2010);
    EXPECT_DOUBLE_EQ(rs.Fields(QStringLiteral("面积")).Value().toDouble(), 2.5);
  }
}

TEST_F(DbfFolder, TablesAreTheDbfFilesFoundRegardlessOfCase) {
  WriteDbf(mDir.path(), QStringLiteral("Plots"), {{"P1", "王五", 3.0, 2011}});
  // Both the extension and the base name change case. The schema must list the name as the file
  // now has it, PLOTS, while the query below finds it as plots.
  ASSERT_TRUE(QFile::rename(Path(QStringLiteral("Plots.dbf")), Path(QStringLiteral("PLOTS.DBF"))));
  // The temporary QFile closes at the end of the statement and leaves an empty file that must not
  // be listed as a table.
  QFile(Path(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);

  ado::Recordset tables = mDb.OpenSchema(ado::adSchemaTables);
  QStringList names;
  for (; !tables.IsNothing() && !tables.Eof(); tables.MoveNext()) {
    EXPECT_EQ(tables.Fields(QStringLiteral("TABLE_TYPE")).Value().toString(), QStringLiteral("TABLE"));
    names << tables.Fields(QStringLiteral("TABLE_NAME")).Value().toString();
  }
  // Sorting makes the comparison independent of the order in which the folder is listed.
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("PLOTS"), QStringLiteral("林区")}));

  ado::Recordset rs;
  ASSERT_TRUE(mDb.OpenRecordset(QStringLiteral("select 编号, 发包方表人 from plots"), &rs))
      << mDb.LastError().Description.toStdString();
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.FieldCount(), 2);
  EXPECT_EQ(rs.Fields(1).Value().toString(), QStringLiteral("王五"));
}

// A provider without a forward-only cursor of its own reads the rows whole
// and hands them over one by one.
TEST_F(DbfFolder, ReadRowsHandsOverTheRowsOfTheQuery) {
  QStringList columns, rows;
  ASSERT_TRUE(mDb.ReadRows(QStringLiteral("select 编号, 发包方表人 from 林区 order by 编号"), {},
                           &columns, [&](const QVector<QVariant>& v) {
                             rows << v[0].toString() + QLatin1Char('|') + v[1].toString();
                             // Returning true asks for the next row; false would end the reading.
                             return true;
                           }))
      << mDb.LastError().Description.toStdString();
  EXPECT_EQ(columns, (QStringList{QStringLiteral("编号"), QStringLiteral("发包方表人")}));
  EXPECT_EQ(rows, (QStringList{QStringLiteral("A1|张三"), QStringLiteral("A2|李四")}));
}

TEST_F(DbfFolder, UpdateInsertAndDeleteAreWrittenToTheFile) {
  ASSERT_TRUE(mDb.Execute(QStringLiteral("update 林区 set 面积 = 3.75 where 编号 = 'A1'")))
      << mDb.LastError().Description.toStdString();
  // 面积 is left out of the column list, and the doubled quote stands for one, so the stored name is
  // 王'五.
  ASSERT_TRUE(mDb.Execute(QStringLiteral(
      "insert into 林区 (编号, 发包方表人, 年度) values ('A3', '王''五', 2011)")))
      << mDb.LastError().Description.toStdString();
  ASSERT_TRUE(mDb.Execute(QStringLiteral("delete from 林区 where 编号 = 'A2'")))
      << mDb.LastError().Description.toStdString();

  // With A2 deleted, A1 is at index 0 and A3 at index 1 in the checks that follow. value() gives
  // an empty string for an index out of range, so a missing row fails the check instead of
  // crashing.
  EXPECT_EQ(Column(QStringLiteral("编号")), (QStringList{QStringLiteral("A1"), QStringLiteral("A3")}));
  EXPECT_EQ(Column(QStringLiteral("面积")).value(0).toDouble(), 3.75);
  EXPECT_EQ(Column(QStringLiteral("发包方表人")).value(1), QStringLiteral("王'五"));
  EXPECT_TRUE(FileBytes(Path(QStringLiteral("林区.dbf"))).contains(vb::ansi::Encode(QStringLiteral("王'五"))));
}

// An insert handed over taken apart without its text (as EditInsert hands
// its rows) is run as the text made from it.
TEST_F(DbfFolder, AnInsertRowWithoutItsTextRunsAsItsText) {
  ado::jet::InsertRow row;
  row.target = QStringLiteral("insert into 林区 (编号, 发包方表人, 年度) values");
  // The head's length covers the whole target, up to and including the word values.
  row.head = row.target.size();
  row.given = {QStringLiteral("A3"), QStringLiteral("王'五"), QStringLiteral("2011")};
  row.items.resize(3);
  // Items run parallel to the given texts: the first two are text literals, the quote in 王'五 being
  // undoubled here, and the third carries its number in integer as well.
  row.items[0].kind = row.items[1].kind = ado::jet::InsertRow::Literal::Text;
  row.items[2].kind = ado::jet::InsertRow::Literal::Integer;
  row.items[2].integer = 2011;
  ASSERT_TRUE(mDb.ExecuteInsertRow(QString(), row)) << mDb.LastError().Description.toStdString();
  // A3 sorts after A1 and A2, so the new row is at index 2.
  EXPECT_EQ(Column(QStringLiteral("发包方表人")).value(2), QStringLiteral("王'五"));
  EXPECT_EQ(Column(QStringLiteral("年度")).value(2).toInt(), 2011);
}

TEST_F(DbfFolder, RenameColumnKeepsTheValues) {
  ASSERT_TRUE(mDb.Execute(QStringLiteral("alter table 林区 rename column 发包方表人 to 发包方法人")))
      << mDb.LastError().Description.toStdString();

  ado::Recordset rs;
  ASSERT_TRUE(mDb.OpenRecordset(QStringLiteral("select * from 林区"), &rs));
  // Looking up a name that is not there gives a field that is Nothing, which lets the test ask for
  // the old column without failing.
  EXPECT_TRUE(rs.Fields(QStringLiteral("发包方表人")).IsNothing());
  EXPECT_FALSE(rs.Fields(QStringLiteral("发包方法人")).IsNothing());
  EXPECT_EQ(Column(QStringLiteral("发包方法人")), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
  // The new name is written in CP936 too.
  EXPECT_TRUE(FileBytes(Path(QStringLiteral("林区.dbf"))).contains(vb::ansi::Encode(QStringLiteral("发包方法人"))));

  // Renaming a column that is no longer there fails and changes nothing.
  EXPECT_FALSE(mDb.Execute(QStringLiteral("alter table 林区 rename column 发包方表人 to 其他")));
  EXPECT_FALSE(mDb.LastError().Description.isEmpty());
  // Two values under the new name show that the refused rename left the column and its rows in
  // place.
  EXPECT_EQ(Column(QStringLiteral("发包方法人")).size(), 2);
}

TEST(DbfProvider, FailuresAreReportedWithTheProvidersText) {
  QTemporaryDir dir;
  ado::Connection db;
  EXPECT_FALSE(db.Open(FoxproString(dir.path() + QStringLiteral("/missing"))));
  EXPECT_TRUE(db.LastError().IsError());

  // The connection object that failed to open is used again. An empty folder opens, as a database
  // without tables.
  ASSERT_TRUE(db.Open(FoxproString(dir.path())));
  ado::Recordset rs;
  EXPECT_FALSE(db.OpenRecordset(QStringLiteral("select * from 林带"), &rs));
  // The message must name the table that was not found.
  EXPECT_TRUE(db.LastError().Description.contains(QStringLiteral("林带")));

  // The table is written while the connection is open, and the next statements must find it
  // without opening again.
  WriteDbf(dir.path(), QStringLiteral("林带"), {{"B1", "赵六", 1.0, 2012}});
  EXPECT_FALSE(db.OpenRecordset(QStringLiteral("select 没有 from 林带"), &rs));
  EXPECT_FALSE(db.LastError().Description.isEmpty());
  // After the refused column the same connection and recordset still serve a valid query.
  EXPECT_TRUE(db.OpenRecordset(QStringLiteral("select * from 林带"), &rs));
}

}  // namespace
