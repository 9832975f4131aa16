// The records of a layer in memory: editing through recordsets, writing and
// reading back, sharing one file between layers, renumbering after a pack,
// the indexes, export into another system.

#include <gtest/gtest.h>

#include "tests/support/MoTables.h"
#include "tests/support/ReadOnlyPath.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <cmath>
#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"

using namespace mo;

namespace {

// The tests address these fields by position (0 图斑编号, 1 面积, 2 林地权属, 3 株数, 4 调查日期) and lean on the
// widths: 株数 holds six digits, 林地权属 ten bytes. Changing the order or a width changes what they
// check.
TableDesc PatchTable() {
  return TableOf({{"图斑编号", moString, 12},
                  {"面积", moDouble, 10, 2},
                  {"林地权属", moString, 10},
                  {"株数", moLong, 6},
                  {"调查日期", moDate}});
}

// A clockwise square.
Polygon Square(double x, double y, double size) {
  // Starts at the lower-left corner and goes up first; the first point is not repeated at the end.
  // The export test compares the first point of a ring, so it depends on this start.
  return Polygon(Points{Point(x, y), Point(x, y + size), Point(x + size, y + size),
                        Point(x + size, y)});
}

// trees is a QVariant so that a patch can leave the number blank; an invalid QDate does the same
// for the date.
struct Patch {
  QString id;
  double area;
  QString owner;
  QVariant trees;
  QDate date;
  Polygon shape;
};

// Adds the patch through the recordset; the result of Update.
bool Add(Recordset& rs, const Patch& p) {
  // AddNew opens an edit buffer that takes the values set below, and Update hands the whole record
  // to the store. A false result leaves the buffer open, so a caller expecting failure has to
  // cancel it.
  rs.AddNew();
  rs.Fields("图斑编号").SetValue(p.id);
  rs.Fields("面积").SetValue(p.area);
  rs.Fields("林地权属").SetValue(p.owner);
  rs.Fields("株数").SetValue(p.trees);
  // A blank date has to be an empty QVariant; wrapping an invalid QDate would give a QVariant that
  // still has a type.
  rs.Fields("调查日期").SetValue(p.date.isValid() ? QVariant(p.date) : QVariant());
  rs.Fields("shape").SetValue(QVariant::fromValue(Shape(p.shape)));
  return rs.Update();
}

// Gives each test its own folder and a connection to it. Tests share no files, so they may reuse
// names freely.
class StoreFolder : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can take the folder and
  // the connection for granted.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase(mDir.path());
    ASSERT_TRUE(mConn.Connect());
  }
  QString Path(const QString& file) const { return mDir.filePath(file); }

  // A layer of the folder's dataset, opened as the program opens one.
  MapLayer Layer(const QString& name) {
    // Every call asks the connection for the dataset again, so two calls give two datasets, as two
    // layers of a map would have. Whether they share a store is up to the connection.
    MapLayer l;
    l.SetGeoDataset(mConn.FindGeoDataset(name));
    return l;
  }

  // The ids of the recordset's records, in its order.
  static QStringList Ids(Recordset& rs) {
    QStringList ids;
    // The Field is taken once and follows the current record, so each MoveNext changes what it
    // reads. The loop leaves the recordset at Eof; a caller that wants to read on must call
    // MoveFirst.
    for (Field f = rs.Fields("图斑编号"); !rs.Eof(); rs.MoveNext()) ids << f.Value().toString();
    return ids;
  }

  static QString Run(const QStringList& args) {
    QProcess p;
    p.start("ogrinfo", args);
    // waitForFinished is also false when ogrinfo cannot be started, so a machine without the GDAL
    // tools fails here and not only in the text checks that follow.
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // Declared before the connection so that it is destroyed after it: members go in reverse order,
  // and the folder must outlast whatever still uses its files.
  QTemporaryDir mDir;
  DataConnection mConn;
};

}  // namespace

// Adds three records, edits the second and removes the third inside a scope of its own. The end of
// that scope lets go of the datasets and recordsets, so the checks after it test the files and not
// what was left in memory.
TEST_F(StoreFolder, EditsReachTheFilesAndReadBackAfterReopening) {
  {
    auto ds = mConn.AddGeoDataset("林班", moShapeTypePolygon, PatchTable());
    ASSERT_TRUE(ds);
    auto rs = ds->Records();
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Updatable());
    ASSERT_TRUE(Add(*rs, {"2301-01", 12.5, "集体", 300, QDate(2024, 5, 6), Square(0, 0, 10)}));
    ASSERT_TRUE(Add(*rs, {"2301-02", 7.25, "国有", QVariant(), QDate(), Square(10, 0, 10)}));
    ASSERT_TRUE(Add(*rs, {"2301-03", 1, "个体", 5, QDate(2020, 1, 2), Square(20, 0, 10)}));
    EXPECT_EQ(rs->EditMode(), moEditNone);
    EXPECT_EQ(rs->Count(), 0);  // added records are not among the ones it walks

    // Edit the second, remove the third, through a recordset of every record.
    auto all = ds->Records();
    ASSERT_EQ(all->Count(), 3);
    // The recordset begins on its first record, so one step reaches 2301-02, the record to edit,
    // and the next one 2301-03, the record to remove.
    all->MoveNext();
    all->Edit();
    EXPECT_EQ(all->EditMode(), moEditInProgress);
    all->Fields("林地权属").SetValue("集体");
    all->Fields("株数").SetValue(42);
    EXPECT_EQ(all->Fields("株数").Value(), QVariant(42));  // the edit buffer
    ASSERT_TRUE(all->Update());
    all->MoveNext();
    ASSERT_TRUE(all->Delete());
    EXPECT_FALSE(all->Eof());  // stays on the removed record until MoveNext
    EXPECT_FALSE(all->Fields("图斑编号").Value().isValid());
    all->MoveNext();
    EXPECT_TRUE(all->Eof());
    // Writes the edits and drops the removed record from the files. The record moved past above is
    // therefore gone for good, and two remain when the dataset is opened again.
    EXPECT_TRUE(all->StopEditing());
  }
  // Nothing holds the store any more: the files are read afresh.
  auto ds = mConn.FindGeoDataset("林班");
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->TableDesc().FieldName(2), "林地权属");
  auto rs = ds->Records();
  ASSERT_EQ(rs->Count(), 2);
  EXPECT_EQ(rs->Fields("图斑编号").Value().toString(), "2301-01");
  EXPECT_DOUBLE_EQ(rs->Fields("面积").Value().toDouble(), 12.5);
  EXPECT_EQ(rs->Fields("林地权属").Value().toString(), "集体");
  EXPECT_EQ(rs->Fields("株数").Value(), QVariant(300));
  EXPECT_EQ(rs->Fields("调查日期").Value().toDate(), QDate(2024, 5, 6));
  EXPECT_DOUBLE_EQ(rs->Fields("shape").Value().value<Shape>().Area(), 100);
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("图斑编号").Value().toString(), "2301-02");
  EXPECT_EQ(rs->Fields("林地权属").Value().toString(), "集体");
  EXPECT_EQ(rs->Fields("株数").Value(), QVariant(42));
  EXPECT_FALSE(rs->Fields("调查日期").Value().isValid());
  // Record numbers in a store start at 0, so the second record is 1.
  EXPECT_EQ(rs->Fields("featureid").Value(), QVariant(1));
  // Field types: the shape field tells the shape's kind.
  EXPECT_EQ(rs->Fields("shape").Type(), moShapeTypePolygon);
  EXPECT_EQ(rs->Fields("株数").Type(), moLong);
  EXPECT_EQ(rs->Fields("featureid").Type(), moLong);
  EXPECT_EQ(rs->Fields("shape").Value().value<Shape>().Extent().Left(), 10);

  // Another program reads the same through the .cpg.
  const QString summary = Run({"-ro", "-al", "-so", Path("林班.shp")});
  EXPECT_TRUE(summary.contains("Feature Count: 2")) << summary.toStdString();
  for (const char* name : {"图斑编号", "面积", "林地权属", "株数", "调查日期"})
    EXPECT_TRUE(summary.contains(QString(name) + ":")) << name << summary.toStdString();
  // The summary proves only the names and the count; the listing shows that the values are
  // readable as well, and that the removed record is not left behind in the file.
  const QString listing = Run({"-ro", "-al", "-q", Path("林班.shp")});
  EXPECT_TRUE(listing.contains("林地权属 (String) = 集体")) << listing.toStdString();
  EXPECT_TRUE(listing.contains("图斑编号 (String) = 2301-02")) << listing.toStdString();
  EXPECT_FALSE(listing.contains("2301-03")) << listing.toStdString();
}

// No StopEditing is called here. The edits reach the files because the store writes them when its
// last holder, ds or rs, goes at the end of the scope.
TEST_F(StoreFolder, ALayerGoneWithUnsavedEditsWritesThem) {
  {
    auto ds = mConn.AddGeoDataset("p", moShapeTypePolygon, PatchTable());
    auto rs = ds->Records();
    ASSERT_TRUE(Add(*rs, {"一", 1, "集体", 1, QDate(), Square(0, 0, 1)}));
    EXPECT_TRUE(rs->Store()->Dirty());
  }
  // The dataset is a temporary that goes at the end of this statement; the recordset alone keeps
  // the store open.
  auto rs = mConn.FindGeoDataset("p")->Records();
  EXPECT_EQ(Ids(*rs), QStringList{"一"});
}

// Two layers on one shapefile must see each other's edits at once, and recordsets already handed
// out must survive the renumbering of a pack. The steps build on each other: the first edit turns
// A2 into B2, and the deletion then relies on that name.
TEST_F(StoreFolder, LayersOfOneFileShareItsEdits) {
  {
    auto rs = mConn.AddGeoDataset("共", moShapeTypePolygon, PatchTable())->Records();
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(Add(*rs, {QString("A%1").arg(i), double(i), "集体", i, QDate(), Square(i, 0, 1)}));
    ASSERT_TRUE(rs->StopEditing());
  }
  MapLayer a = Layer("共"), b = Layer("共");
  ASSERT_TRUE(a.Valid());
  // The datasets differ but the store beneath them is one, which is what lets an edit through a
  // show up in b with nothing written.
  ASSERT_NE(a.GeoDataset(), b.GeoDataset());
  EXPECT_EQ(a.Records()->Store(), b.Records()->Store());

  // Before any StopEditing, b sees what a changed: in searches and indexes.
  EXPECT_EQ(b.IdsIn(Rectangle(2.2, 0.8, 2.8, 0.2)), std::vector<int>{2});
  // Made before the edit and kept to the end. A recordset holds records, not the condition that
  // found them, so it still has record 2 after the name no longer matches and later reads B2 from
  // it.
  auto before = b.SearchExpression("图斑编号 = 'A2'");
  ASSERT_EQ(before->Count(), 1);
  auto edit = a.SearchExpression("图斑编号 = 'A2'");
  edit->Edit();
  edit->Fields("图斑编号").SetValue("B2");
  // Moves the square as well as the name, so both the spatial index and the field index are out of
  // date unless Update refreshes them. Rectangles here are given as left, top, right, bottom: the
  // new place lies within 49 to 52, the old one around 2.2 to 2.8.
  edit->Fields("shape").SetValue(QVariant::fromValue(Shape(Square(50, 50, 1))));
  ASSERT_TRUE(edit->Update());
  EXPECT_EQ(b.SearchExpression("图斑编号 = 'A2'")->Count(), 0);
  EXPECT_EQ(b.SearchExpression("图斑编号 = 'B2'")->Ids(), std::vector<int>{2});
  EXPECT_EQ(b.IdsIn(Rectangle(49, 52, 52, 49)), std::vector<int>{2});
  EXPECT_TRUE(b.IdsIn(Rectangle(2.2, 0.8, 2.8, 0.2)).empty());
  EXPECT_EQ(before->Fields("图斑编号").Value().toString(), "B2");

  // A recordset made before a pack walks the same records after it.
  auto walker = b.Records();
  walker->MoveNext();  // on A1
  auto del = a.SearchExpression("图斑编号 = 'A0' or 图斑编号 = 'B2'");
  ASSERT_EQ(del->Count(), 2);
  for (; !del->Eof(); del->MoveNext()) ASSERT_TRUE(del->Delete());
  // Taken after the deletions, since marking records does not renumber them. StopEditing packs
  // both in one go, so the generation rises by exactly one.
  const int generation = a.Records()->Store()->Generation();
  ASSERT_TRUE(del->StopEditing());
  EXPECT_EQ(a.Records()->Store()->Generation(), generation + 1);
  EXPECT_EQ(walker->Fields("图斑编号").Value().toString(), "A1");
  // Records 0 and 2 are gone, so A1 moves from 1 to 0 and A3 from 3 to 1. The walker has to
  // translate its current number and the ones still ahead of it, or it would now stand on A3.
  EXPECT_EQ(walker->Fields("featureid").Value(), QVariant(0));  // renumbered
  EXPECT_EQ(walker->Count(), 2);
  walker->MoveNext();
  EXPECT_EQ(walker->Fields("图斑编号").Value().toString(), "A3");
  walker->MoveNext();
  EXPECT_TRUE(walker->Eof());
  // A recordset whose current record was packed away reads it empty, as
  // after Delete, until MoveNext.
  EXPECT_FALSE(before->Eof());
  EXPECT_FALSE(before->Fields("图斑编号").Value().isValid());
  EXPECT_EQ(before->Count(), 0);
  before->MoveNext();
  EXPECT_TRUE(before->Eof());
  EXPECT_EQ(b.SearchExpression("图斑编号 = 'A3'")->Ids(), std::vector<int>{1});
  EXPECT_EQ(Ids(*Layer("共").Records()), (QStringList{"A1", "A3"}));
}

// MapId(number, generation) takes a record number as it was in that generation and follows it
// through the packs made since, to today's number or -1. Anything that keeps record numbers across
// a commit needs the generation with them.
TEST_F(StoreFolder, MapIdCarriesNumbersOverSeveralPacks) {
  auto rs = mConn.AddGeoDataset("m", moShapeTypePolygon, PatchTable())->Records();
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(Add(*rs, {QString::number(i), 0, "", 0, QDate(), Square(i, 0, 1)}));
  std::shared_ptr<FeatureStore> s = rs->Store();
  ASSERT_TRUE(s->Commit());
  EXPECT_EQ(s->Generation(), 0);  // nothing removed: no renumbering
  ASSERT_TRUE(s->Remove(1));
  ASSERT_TRUE(s->Remove(4));
  EXPECT_EQ(s->MapId(1, 0), -1);  // removed, not yet packed
  ASSERT_TRUE(s->Commit());       // 0 2 3 5 -> 0 1 2 3
  // Numbers passed to the store are always today's: this 0 happens to be the original 0, but
  // original 2 is already 1 by now.
  ASSERT_TRUE(s->Remove(0));
  ASSERT_TRUE(s->Commit());  // 2 3 5 -> 0 1 2
  ASSERT_EQ(s->Generation(), 2);
  // Traced for the original numbers: 2 becomes 1, then 0; 3 becomes 2, then 1; 5 becomes 3, then
  // 2. 1 and 4 went in the first pack, 0 in the second.
  const int expected[] = {-1, -1, 0, 1, -1, 2};
  for (int fid = 0; fid < 6; ++fid) EXPECT_EQ(s->MapId(fid, 0), expected[fid]) << fid;
  // Counted from generation 1, where number 3 was the original 5, so only the second pack applies
  // and gives 2. From the current generation a number maps to itself if it exists: 2 stays 2,
  // while 3 is past the last of three records.
  EXPECT_EQ(s->MapId(3, 1), 2);
  EXPECT_EQ(s->MapId(2, 2), 2);
  EXPECT_EQ(s->MapId(3, 2), -1);
  EXPECT_EQ(s->MapId(0, 3), -1);  // a generation that never was
  EXPECT_EQ(s->Value(2, 0).toString(), "5");
}

// A refused Update must be all or nothing: the store keeps the old values and the edit stays open,
// so the program can correct the value or give up.
TEST_F(StoreFolder, UpdatesThatDoNotFitChangeNothing) {
  auto ds = mConn.AddGeoDataset("f", moShapeTypePolygon, PatchTable());
  auto rs = ds->Records();
  ASSERT_TRUE(Add(*rs, {"一", 1.5, "集体", 7, QDate(), Square(0, 0, 1)}));
  // A second recordset is needed because rs does not walk the record it has just added.
  auto all = ds->Records();
  struct Case {
    const char* what;
    const char* field;
    QVariant value;
  };
  // The first value has seven digits for a field of six. The others have the wrong kind: text that
  // is no number or no date, and a line where the layer holds polygons.
  const Case cases[] = {
      {"number wider than its field", "株数", 1234567},
      {"text where a number goes", "面积", "许多"},
      {"no date", "调查日期", "昨天"},
      {"a line for a polygon layer", "shape",
       QVariant::fromValue(Shape(Line(Points{Point(0, 0), Point(1, 1)})))},
  };
  for (const Case& c : cases) {
    all->Edit();
    all->Fields(c.field).SetValue(c.value);
    EXPECT_FALSE(all->Update()) << c.what;
    EXPECT_EQ(all->EditMode(), moEditInProgress) << c.what;  // still open
    // Needed to leave the edit, which is still open after the refusal; only then do the reads
    // below come from the store and not from the buffer with the rejected value.
    all->CancelUpdate();
    EXPECT_EQ(all->Fields("株数").Value(), QVariant(7)) << c.what;
    EXPECT_DOUBLE_EQ(all->Fields("面积").Value().toDouble(), 1.5) << c.what;
    EXPECT_EQ(all->Fields("shape").Value().value<Shape>().ShapeType(), moShapeTypePolygon);
  }
  // A text too long for its field is cut, not refused.
  all->Edit();
  // Eight characters of two bytes each need 16 bytes and the field has 10, so five are kept. The
  // cut falls between characters, never inside one.
  all->Fields("林地权属").SetValue("集体集体集体集体");
  ASSERT_TRUE(all->Update());
  EXPECT_EQ(all->Fields("林地权属").Value().toString(), "集体集体集");
  // Values set outside an edit change nothing; featureid cannot be set.
  all->Fields("株数").SetValue(9);
  all->Edit();
  all->Fields("featureid").SetValue(5);
  EXPECT_EQ(all->Fields("featureid").Value(), QVariant(0));
  // Called with the edit still open, and it succeeds. 株数 reading 7 shows that the 9 set outside
  // the edit was dropped, and the store has nothing left to write.
  EXPECT_TRUE(all->StopEditing());
  EXPECT_EQ(all->Fields("株数").Value(), QVariant(7));
  EXPECT_FALSE(rs->Store()->Dirty());
}

// A store built from values has no path and no files, so there is nowhere to write to. Editing is
// refused at both levels: the recordset ignores or refuses the calls, and the store itself turns
// down Append and SetRecord.
TEST(FeatureStore, InMemoryRecordsAreReadOnly) {
  TableDesc t;
  t.SetFieldCount(2);
  t.SetFieldName(0, "名称");
  t.SetFieldName(1, "层");
  t.SetFieldType(1, moLong);
  auto point = [](double x, double y) {
    shp::Geometry g;
    g.shapeType = moShapeTypePoint;
    g.xy = {x, y};
    return g;
  };
  // Geometries and rows are matched by position: the first point belongs to the first row, and so
  // on.
  auto s = FeatureStore::InMemory(moShapeTypePoint, t, {point(1, 2), point(5, 5), point(9, 1)},
                                  {{"甲", 1}, {"乙", 2}, {"丙", 2}});
  EXPECT_FALSE(s->Updatable());
  EXPECT_EQ(s->Path(), "");
  EXPECT_EQ(s->LiveCount(), 3);
  // The points (1, 2) and (5, 5) lie in the box from 0 to 6; (9, 1) is too far right.
  EXPECT_EQ(s->Candidates(Rectangle(0, 6, 6, 0)), (std::vector<int>{0, 1}));
  // The field holds whole numbers and the literal is a double, as a parsed expression gives it; 2
  // and 2.0 must count as equal.
  EXPECT_EQ(s->EqualTo(1, 2.0), (std::vector<int>{1, 2}));
  const Rectangle e = s->Extent();
  EXPECT_EQ(std::vector<double>({e.MinX(), e.MinY(), e.MaxX(), e.MaxY()}),
            (std::vector<double>{1, 1, 9, 5}));

  Recordset rs(s, s->LiveIds());
  EXPECT_FALSE(rs.Updatable());
  // Edit and AddNew report nothing on a read-only store, so a caller has to look at EditMode or
  // Updatable to learn that no edit was opened.
  rs.Edit();
  EXPECT_EQ(rs.EditMode(), moEditNone);
  rs.Fields("名称").SetValue("改");
  rs.AddNew();
  EXPECT_EQ(rs.EditMode(), moEditNone);
  EXPECT_FALSE(rs.Update());
  EXPECT_FALSE(rs.Delete());
  EXPECT_TRUE(rs.StopEditing());  // nothing to write
  EXPECT_EQ(rs.Fields("名称").Value().toString(), "甲");
  EXPECT_EQ(s->Append({"丁", 3}, Shape(Point(0, 0))), -1);
  EXPECT_FALSE(s->SetRecord(0, {"丁", 3}, Shape(Point(0, 0))));
  EXPECT_EQ(s->LiveCount(), 3);
}

// FieldReader reads one field over many records and must give what Value gives, whatever the
// record has been through. After the steps below, records 0 and 2 have been changed, 1 and 3 are
// as written, and 4 is newly added.
TEST_F(StoreFolder, AFieldReaderReadsWhatValueReads) {
  // Records as written, changed since, renumbered by a pack and added; in
  // a store of values too.
  auto ds = mConn.AddGeoDataset("读", moShapeTypePolygon, PatchTable());
  auto rs = ds->Records();
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(Add(*rs, {QString("R%1").arg(i), i * 1.5, i % 2 ? "国有" : "集体", i,
                          QDate(2020, 1, i + 1), Square(i, 0, 1)}));
  std::shared_ptr<FeatureStore> s = rs->Store();
  ASSERT_TRUE(s->Commit());
  const QVariantList changed{"改", 9.25, "集体", QVariant(), QDate(2021, 3, 4)};
  // Changed before the pack on purpose: with record 0 removed, this record becomes number 2, and
  // its change has to move along with it. The change to record 0 further down comes after the
  // pack, so both orders are covered.
  ASSERT_TRUE(s->SetRecord(3, changed, Shape(Square(3, 0, 1))));
  ASSERT_TRUE(s->Remove(0));
  ASSERT_TRUE(s->Commit());  // 1 2 3 4 -> 0 1 2 3
  ASSERT_TRUE(s->SetRecord(0, changed, Shape(Square(1, 0, 1))));
  ASSERT_GE(s->Append({"新", 0.5, "国有", 7, QDate()}, Shape(Square(9, 0, 1))), 0);
  // Runs one step past each end for fields and records alike, so the two ways of reading must also
  // agree on numbers that do not exist.
  auto readsAsValue = [](const FeatureStore& store) {
    for (int field = -1; field <= store.TableDesc().FieldCount(); ++field) {
      FeatureStore::FieldReader reader(store, field);
      for (int fid = -1; fid <= store.RecordCount(); ++fid)
        EXPECT_EQ(reader.Value(fid), store.Value(fid, field)) << field << " " << fid;
    }
  };
  readsAsValue(*s);
  // Equal values of a field are equal bytes in the table.
  FeatureStore::FieldReader owner(*s, 2);
  // Copies the bytes out, as Stored gives only a pointer and a length. A null pointer becomes a
  // null QByteArray, which differs from an empty value and is what the check past the last record
  // looks for.
  auto stored = [&](int fid) {
    int length = 0;
    const char* at = owner.Stored(fid, &length);
    return at ? QByteArray(at, length) : QByteArray();
  };
  EXPECT_EQ(s->Value(0, 2).toString(), "集体");
  EXPECT_EQ(s->Value(2, 2).toString(), "集体");
  EXPECT_EQ(stored(0), stored(2));
  EXPECT_NE(stored(0), stored(4));
  // The stored form fills the whole width of the field, 10 bytes, though 集体 needs only four. That
  // padding is why equal values can be compared byte by byte.
  EXPECT_EQ(stored(0).size(), 10);
  EXPECT_TRUE(stored(s->RecordCount()).isNull());

  TableDesc t;
  t.SetFieldCount(1);
  t.SetFieldName(0, "名称");
  shp::Geometry g;
  g.shapeType = moShapeTypePoint;
  g.xy = {1, 2};
  auto memory = FeatureStore::InMemory(moShapeTypePoint, t, {g, g}, {{"甲"}, {QVariant()}});
  readsAsValue(*memory);
  int length = 0;
  // A store of values has no table bytes to point into, so Stored gives null while Value still
  // works; code that compares bytes must be ready to fall back.
  EXPECT_EQ(FeatureStore::FieldReader(*memory, 0).Stored(0, &length), nullptr);
}

TEST_F(StoreFolder, ReadOnlyFilesIgnoreEdits) {
  {
    auto rs = mConn.AddGeoDataset("ro", moShapeTypePolygon, PatchTable())->Records();
    ASSERT_TRUE(Add(*rs, {"一", 1, "", 1, QDate(), Square(0, 0, 1)}));
    ASSERT_TRUE(rs->StopEditing());
  }
  // These come after the scope above, so no store opened on writable files is left, and before the
  // dataset is looked up again. They are named objects so that the state lasts until the end of
  // the test.
  ReadOnlyPath shp(Path("ro.shp")), shx(Path("ro.shx")), dbf(Path("ro.dbf"));
  ASSERT_TRUE(shp.Made());
  ASSERT_TRUE(shx.Made());
  ASSERT_TRUE(dbf.Made());
  auto rs = mConn.FindGeoDataset("ro")->Records();
  EXPECT_FALSE(rs->Updatable());
  rs->Edit();
  EXPECT_EQ(rs->EditMode(), moEditNone);
  EXPECT_FALSE(rs->Delete());
  EXPECT_EQ(rs->Count(), 1);
}

// EqualTo answers from an index, while a search without one compares record by record with
// Expression::Equal. Both must pick the same records, or a search would depend on which path it
// took.
TEST_F(StoreFolder, EqualitySearchesAgreeWithTheExpressionRules) {
  auto rs = mConn.AddGeoDataset("eq", moShapeTypePolygon, PatchTable())->Records();
  // Four of these texts are 7 when read as a number but differ as text. An index keyed only by
  // text would miss some of them for the literal 7.0, and one keyed only by number would find too
  // many for '7'.
  const QString ids[] = {"007", "7", "7.0", " 7", "x", ""};
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(Add(*rs, {ids[i], i == 5 ? 7.0 : i * 0.5, "", i == 3 ? QVariant() : QVariant(7 + i % 2),
                          QDate(), Square(i, 0, 1)}));
  std::shared_ptr<FeatureStore> s = rs->Store();
  struct Case {
    int field;
    QVariant literal;
  };
  const Case cases[] = {
      {0, QString("7")},  {0, QString("007")}, {0, 7.0},         {0, QString("")},
      {0, QString(" 7")}, {1, 7.0},           {1, QString("7")}, {1, 0.5},
      {3, 7.0},           {3, 8},             {3, QString("8")}, {3, QVariant()},
      {-1, 3.0},          {-1, 2.5},          {-1, QString("4")},
  };
  // The expected list comes from Equal itself, not from written-out numbers. For 株数 the records
  // hold 7, 8, 7, blank, 7, 8, so the literal 7.0 must give 0, 2 and 4, and 8 must give 1 and 5.
  for (const Case& c : cases) {
    std::vector<int> expected;
    for (int fid = 0; fid < s->RecordCount(); ++fid) {
      // A negative field stands for the record number. Numbers are whole, so the literal 2.5 must
      // find nothing instead of being rounded to a neighbour.
      const QVariant v = c.field < 0 ? QVariant(qint64(fid)) : s->Value(fid, c.field);
      if (Expression::Equal(v, c.literal)) expected.push_back(fid);
    }
    EXPECT_EQ(s->EqualTo(c.field, c.literal), expected)
        << c.field << " " << c.literal.toString().toStdString();
  }
  // The index follows edits and removals.
  (void)s->EqualTo(0, QString("x"));
  // The search above has already used the index on field 0, so from here on it must be kept up to
  // date. A stale one would still give record 4 for "x" and the removed record 1 for "7".
  ASSERT_TRUE(s->SetRecord(4, {"y", 1, "", 1, QVariant()}, Shape(Square(0, 0, 1))));
  ASSERT_TRUE(s->Remove(1));
  const int added = s->Append({"x"}, Shape(Square(0, 0, 1)));
  EXPECT_EQ(s->EqualTo(0, QString("x")), std::vector<int>{added});
  EXPECT_EQ(s->EqualTo(0, QString("y")), std::vector<int>{4});
  EXPECT_EQ(s->EqualTo(0, QString("7")), std::vector<int>{});
}

// Exports part of a layer into another coordinate system and compares the result with a direct
// Transform, then repeats it for a source that has no system.
TEST_F(StoreFolder, ExportCarriesRecordsIntoAnotherSystem) {
  ProjCoordSys gk;
  ASSERT_TRUE(gk.SetType(4547));  // CGCS2000 / 3-degree Gauss-Kruger CM 114E
  GeoCoordSys wgs;
  ASSERT_TRUE(wgs.SetType(4326));
  {
    auto rs = mConn.AddGeoDataset("源", moShapeTypePolygon, PatchTable())->Records();
    // An easting of 500000 is the central meridian of this system, 114 degrees east. The exported
    // square starts 100 m east of it, about 0.001 degrees, hence the tolerance of 0.01 on the
    // longitude below.
    ASSERT_TRUE(Add(*rs, {"一", 1, "集体", 1, QDate(2021, 3, 4), Square(500000, 4400000, 100)}));
    ASSERT_TRUE(Add(*rs, {"二", 2, "国有", 2, QDate(), Square(500100, 4400000, 100)}));
    ASSERT_TRUE(Add(*rs, {"三", 3, "个体", 3, QDate(), Square(500200, 4400000, 100)}));
    ASSERT_TRUE(rs->StopEditing());
  }
  // Must come before the layer is opened, because the layer takes its coordinate system from the
  // .prj beside the shapefile.
  ASSERT_TRUE(gk.Export(Path("源.prj")));
  MapLayer src = Layer("源");
  ASSERT_TRUE(CompareCoordSys(src.CoordinateSystem(), gk));
  auto some = src.SearchExpression("面积 >= 2");
  ASSERT_TRUE(some->Export(Path("目标"), wgs));  // ".shp" added
  ASSERT_TRUE(QFile::exists(Path("目标.prj")));

  MapLayer out = Layer("目标");
  ASSERT_TRUE(out.Valid());
  EXPECT_TRUE(CompareCoordSys(out.CoordinateSystem(), wgs));
  auto rs = out.Records();
  EXPECT_EQ(Ids(*rs), (QStringList{"二", "三"}));
  // Ids has walked the recordset to its end, so it has to go back before the fields of the first
  // exported record can be read.
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields("林地权属").Value().toString(), "国有");
  const Shape moved = rs->Fields("shape").Value().value<Shape>();
  const Shape expected = Transform(gk, wgs, Shape(Square(500100, 4400000, 100)));
  ASSERT_NE(moved.AsPolygon(), nullptr);
  const Point a = moved.AsPolygon()->Parts().Item(0).Item(0);
  const Point b = expected.AsPolygon()->Parts().Item(0).Item(0);
  EXPECT_NEAR(a.X(), b.X(), 1e-9);
  EXPECT_NEAR(a.Y(), b.Y(), 1e-9);
  EXPECT_NEAR(a.X(), 114, 0.01);
  // The source files are left as they were.
  EXPECT_EQ(src.Records()->Count(), 3);

  // No system of its own: the records are written as they are, with the
  // .prj of the system asked for.
  ASSERT_TRUE(QFile::remove(Path("源.prj")));
  // Opened anew once the .prj is gone, so this layer has no system to convert from. The extent
  // still beginning at 500000 shows that the coordinates were left alone.
  auto plain = Layer("源").Records();
  ASSERT_TRUE(plain->Export(Path("同.shp"), gk));
  EXPECT_TRUE(CompareCoordSys(Layer("同").CoordinateSystem(), gk));
  EXPECT_DOUBLE_EQ(Layer("同").Extent().MinX(), 500000);
}

TEST_F(StoreFolder, StatisticsOfANumericField) {
  auto rs = mConn.AddGeoDataset("s", moShapeTypePolygon, PatchTable())->Records();
  for (double a : {2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0})
    ASSERT_TRUE(Add(*rs, {"", a, "", QVariant(), QDate(), Square(a, 0, 1)}));
  // Nothing has been written yet: rs is still alive and holds the edits, and the new layer sees
  // them through the shared store.
  auto all = Layer("s").Records();
  const Statistics st = all->CalculateStatistics("面积");
  EXPECT_EQ(st.Count, 8);
  EXPECT_DOUBLE_EQ(st.Min, 2);
  EXPECT_DOUBLE_EQ(st.Max, 9);
  EXPECT_DOUBLE_EQ(st.Sum, 40);
  EXPECT_DOUBLE_EQ(st.Mean, 5);
  // The squared distances from the mean 5 are 9, 1, 1, 1, 0, 0, 4 and 16, together 32. Divided by
  // all 8 records that is 4, whose root is 2; dividing by 7 would give about 2.14.
  EXPECT_DOUBLE_EQ(st.StdDev, 2);  // of the population
  // Blank values are left out of the count, not taken as zero. A text field and an unknown name
  // likewise give a count of 0, so Count has to be checked before the other figures are used.
  EXPECT_EQ(all->CalculateStatistics("株数").Count, 0);  // all blank
  EXPECT_EQ(all->CalculateStatistics("图斑编号").Count, 0);
  EXPECT_EQ(all->CalculateStatistics("无").Count, 0);
  EXPECT_DOUBLE_EQ(all->CalculateStatistics("FeatureID").Max, 7);  // the largest record number
}

TEST_F(StoreFolder, FilesChangedByAnotherProgramAreReadAgain) {
  {
    auto rs = mConn.AddGeoDataset("ext", moShapeTypePolygon, PatchTable())->Records();
    ASSERT_TRUE(Add(*rs, {"旧", 1, "", 1, QDate(), Square(0, 0, 1)}));
    ASSERT_TRUE(rs->StopEditing());
  }
  // Kept to the end of the test so that a store with the old contents is still open when the files
  // change. Opening the layer again must notice the change instead of sharing that store.
  MapLayer held = Layer("ext");
  ASSERT_EQ(held.Records()->Count(), 1);
  {
    // Another layer set written over this one while it is open.
    auto rs = mConn.AddGeoDataset("other", moShapeTypePolygon, PatchTable())->Records();
    ASSERT_TRUE(Add(*rs, {"新", 1, "", 1, QDate(), Square(0, 0, 1)}));
    ASSERT_TRUE(Add(*rs, {"新二", 1, "", 1, QDate(), Square(0, 0, 1)}));
    ASSERT_TRUE(rs->StopEditing());
  }
  // QFile::copy does not overwrite, so each old file goes first. The three files are replaced
  // together because they describe the same records.
  for (const char* ext : {".shp", ".shx", ".dbf"}) {
    QFile::remove(Path(QString("ext") + ext));
    ASSERT_TRUE(QFile::copy(Path(QString("other") + ext), Path(QString("ext") + ext)));
  }
  EXPECT_EQ(Ids(*Layer("ext").Records()), (QStringList{"新", "新二"}));
}

// A shapefile held read-only (another writer's): no store of it edits or
// writes, the one open and one opened later alike, until the hold goes.
TEST_F(StoreFolder, AShapefileHeldReadOnlyIsNeitherEditedNorWritten) {
  // The hold goes by the path of the shapefile, so it reaches a store that was already open as
  // well as recordsets asked for later. It blocks changes and writing but does not discard edits
  // made earlier.
  auto ds = mConn.AddGeoDataset("林班", moShapeTypePolygon, PatchTable());
  ASSERT_TRUE(ds);
  auto rs = ds->Records();
  ASSERT_TRUE(Add(*rs, {"2301-01", 12.5, "集体", 300, QDate(2024, 5, 6), Square(0, 0, 10)}));
  ASSERT_TRUE(rs->StopEditing());
  std::shared_ptr<FeatureStore> open = rs->Store();
  // An edit made before the hold is not written while it lasts.
  ASSERT_TRUE(open->Remove(0));
  const QString shp = Path("林班.shp");
  QFile file(shp);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  FeatureStore::HoldReadOnly(shp, true);
  EXPECT_FALSE(open->Updatable());
  EXPECT_FALSE(ds->Records()->Updatable());
  // Restore would undo the removal and so counts as an edit; its refusal means the removal is
  // still pending when the hold ends. Append gets five blank values, one for each field, so the
  // hold is the reason it fails.
  EXPECT_FALSE(open->Restore(0));
  EXPECT_LT(open->Append(QVariantList(5), Shape(Square(20, 0, 10))), 0);
  QString error;
  EXPECT_FALSE(open->Commit(&error));
  EXPECT_FALSE(error.isEmpty());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared byte for byte: a refused Commit must not have begun to write.
  EXPECT_EQ(file.readAll(), before);
  file.close();

  FeatureStore::HoldReadOnly(shp, false);
  EXPECT_TRUE(open->Updatable());
  // The removal made before the hold has survived it and is written now, which leaves no live
  // record.
  EXPECT_TRUE(open->Commit());
  EXPECT_EQ(open->LiveCount(), 0);
}
