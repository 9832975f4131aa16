// The map helper's layers, paths, records and fields: layers by name and by
// path, record counts and shape kinds, deleting by id in searches of twenty,
// scratch layers, the start-up coordinate systems, shape comparison, and a
// folder of shapefiles opened with their symbol files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "coords/CoordinateGlobals.h"
#include "data/ParameterStores.h"
#include "data/VBDbOper.h"
#include "foundation/VBProgressBar.h"
#include "foundation/frmProgressBar.h"
#include "map/core/MoNormal.h"
#include "map/display/MoSymbol.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/App.h"
#include "tests/support/ScriptedResponder.h"

// Reaches the helper's private path and text helpers.
struct MoNormalPrivateAccess {
  // These calls compile only because MoNormal lets a struct of this name at its private members,
  // so renaming it here means changing MoNormal as well.
  static QString PathToName(const QString& p) { return MoNormal::PathToName(p); }
  static QString PathToFolder(const QString& p) { return MoNormal::PathToFolder(p); }
  static QString SplitItem(const QString& t, int i, const QString& d) {
    return MoNormal::SplitItem(t, i, d);
  }
  static QStringList ReadLines(const QString& p) { return MoNormal::ReadLines(p); }
  static bool WriteLines(const QString& p, const QStringList& l) {
    return MoNormal::WriteLines(p, l);
  }
  static QStringList ToStringArray(const QVariantList& v) { return MoNormal::ToStringArray(v); }
};

namespace {

using Access = MoNormalPrivateAccess;

// A file that cannot be opened gives empty bytes, the same as an empty file. StartupSystems leans
// on this to tell which saved files to put back.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT ends only this function and marks the test as failed; the caller carries on. The
// function returns void because gtest's ASSERT macros need that.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// The order of the two fields matters: rows given as plain value lists, as in the multipoint test,
// follow it, and the GetFields test expects it.
mo::TableDesc PatchTable() {
  mo::TableDesc t;
  t.SetFieldCount(2);
  t.SetFieldName(0, "图斑编号");
  t.SetFieldType(0, mo::moString);
  t.SetFieldLength(0, 20);
  t.SetFieldName(1, "面积");
  t.SetFieldType(1, mo::moDouble);
  t.SetFieldPrecision(1, 12);
  t.SetFieldScale(1, 2);
  return t;
}

// A clockwise square.
mo::Polygon Square(double x, double y, double size) {
  // The corners run lower left, upper left, upper right, lower right, and the first is not
  // repeated at the end. Square(10, 0, 10) gives (10,0), (10,10), (20,10), (20,0).
  return mo::Polygon(mo::Points{mo::Point(x, y), mo::Point(x, y + size),
                                mo::Point(x + size, y + size), mo::Point(x + size, y)});
}

// A line of one part that runs level to the right, so its length is exactly the length argument.
// The comparison cases count on that.
mo::Line Segment(double x, double y, double length) {
  mo::Line l;
  l.Parts().Add(mo::Points{mo::Point(x, y), mo::Point(x + length, y)});
  return l;
}

// A shape of the layer kind for record i.
mo::Shape ShapeOf(int type, int i) {
  // Records lie side by side along x, ten units apart. Record 1 is the point (15,5), the line from
  // (10,5) to (18,5), or the square from x 10 to 20. A kind that is neither point nor line gets a
  // square.
  switch (type) {
    case mo::moShapeTypePoint:
      return mo::Point(i * 10 + 5, 5);
    case mo::moShapeTypeLine:
      return Segment(i * 10, 5, 8);
    default:
      return Square(i * 10, 0, 10);
  }
}

// Makes folder/name.shp of the kind with one record per id.
void MakeLayer(const QString& folder, const QString& name, int type, const QStringList& ids) {
  // The folder must exist already. An empty id list still makes the layer, just without records.
  // As in Write, a failed ASSERT leaves this function but not the test that called it.
  mo::DataConnection c;
  c.SetDatabase(folder);
  ASSERT_TRUE(c.Connect());
  auto ds = c.AddGeoDataset(name, type, PatchTable());
  ASSERT_TRUE(ds) << name.toStdString();
  auto rs = ds->Records();
  for (int i = 0; i < ids.size(); ++i) {
    // Each record is opened with AddNew, filled by field name and stored with Update. The shape
    // goes in through the field called "shape", which is not part of PatchTable.
    rs->AddNew();
    rs->Fields("图斑编号").SetValue(ids[i]);
    rs->Fields("面积").SetValue(i + 0.5);
    rs->Fields("shape").SetValue(QVariant::fromValue(ShapeOf(type, i)));
    ASSERT_TRUE(rs->Update());
  }
  // Editing ends here, before the tests open the same files by path.
  ASSERT_TRUE(rs->StopEditing());
}

// Numbers are padded with zeros to two digits, so Ids("P", 3) is P00, P01, P02. The padding keeps
// the text order equal to the number order up to 99.
QStringList Ids(const QString& prefix, int count) {
  QStringList ids;
  for (int i = 0; i < count; ++i) ids << QString("%1%2").arg(prefix).arg(i, 2, 10, QChar('0'));
  return ids;
}

// The ids of a recordset's records, in its order.
QStringList IdsOf(const RecordsetPtr& rs) {
  // The recordset must not be null. The walk starts from the first record wherever the cursor
  // stood, and leaves the cursor past the last one.
  QStringList ids;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
    ids << rs->Fields("图斑编号").Value().toString();
  return ids;
}

// Watches the progress windows that open: their first captions.
class ProgressWatch : public QObject {
 public:
  // Installed on the application, the filter sees the events of all its widgets, so a window
  // opened deep inside the helper is caught without a pointer to it. It works from construction
  // until destruction.
  ProgressWatch() { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  QStringList shown;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The caption is taken at the moment of the Show event; a title set later is not noted, and a
    // window shown twice is listed twice.
    if (e->type() == QEvent::Show)
      if (auto* w = qobject_cast<frmProgressBar*>(o)) shown << w->windowTitle();
    // False lets the event go on to its window; true would swallow it and disturb the window being
    // watched.
    return false;
  }
};

// gtest builds a new fixture for each test, so every test starts with an empty folder and a map
// without layers.
class MapHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its folder.
    ASSERT_TRUE(mDir.isValid());
    // The picking test turns map points into positions on the control, which calls for a control
    // of a known size.
    mMap.resize(400, 300);
  }
  // The closing slash matters: layer tags are compared with this text, and a tag keeps the
  // separator at its end.
  QString Folder() const { return mDir.path() + "/"; }
  QString Path(const QString& name) const { return mDir.filePath(name); }

  // Declared first and therefore destroyed last, so the folder is removed after the map and the
  // layers it holds are gone.
  QTemporaryDir mDir;
  mo::Map mMap;
  MoNormal mHelper;
};

}  // namespace

// ---- Paths --------------------------------------------------------------

TEST(MapHelperPaths, NameAndFolderOfAPath) {
  // Both separators are understood, the folder keeps its closing separator, and just the last
  // extension is dropped, which is why y.tar.gz gives y.tar.
  const struct {
    const char* path;
    const char* name;
    const char* folder;
  } cases[] = {
      {"D:\\项目\\林区.shp", "林区", "D:\\项目\\"},
      {"D:\\a.b\\c", "c", "D:\\a.b\\"},  // a dot in the folder is no extension
      {"D:\\x\\y.tar.gz", "y.tar", "D:\\x\\"},
      {"/data/林区.shp", "林区", "/data/"},
      {"林区.shp", "林区", ""},  // a bare file name has no folder
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Access::PathToName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
    EXPECT_EQ(Access::PathToFolder(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder))
        << c.path;
  }
}

TEST(MapHelperPaths, SplitItemCountsFromOne) {
  // An index outside the items gives an empty text, not an error: 0 and 4 both do so for the three
  // items of "a,b,c". An empty item between two delimiters still counts, and an empty delimiter
  // leaves the whole text as item 1.
  const struct {
    const char* text;
    int index;
    const char* delimiter;
    const char* item;
  } cases[] = {
      {"a,b,c", 1, ",", "a"}, {"a,b,c", 3, ",", "c"}, {"a,b,c", 4, ",", ""}, {"a,b,c", 0, ",", ""},
      {"a,,c", 2, ",", ""},   {"x--y", 2, "--", "y"}, {"abc", 1, "", "abc"}, {"", 1, ",", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Access::SplitItem(c.text, c.index, c.delimiter), c.item) << c.text << " " << c.index;
}

TEST(MapHelperPaths, LinesAndTextArrays) {
  QTemporaryDir dir;
  const QString file = dir.filePath("点.txt");
  // A missing file reads as no lines, so a caller cannot tell it from an empty one by the result
  // alone.
  EXPECT_TRUE(Access::ReadLines(file).isEmpty());
  EXPECT_TRUE(Access::WriteLines(file, {}));  // nothing to write: nothing written
  EXPECT_FALSE(QFileInfo::exists(file));
  ASSERT_TRUE(Access::WriteLines(file, {"1,2", "林区"}));
  EXPECT_EQ(Access::ReadLines(file), QStringList({"1,2", "林区"}));
  // The folder in this path does not exist and is not made, so the write reports failure.
  EXPECT_FALSE(Access::WriteLines(dir.filePath("无/点.txt"), {"1"}));
  // Numbers take their shortest text, and an invalid variant becomes an empty text, so the result
  // keeps the length of the input.
  EXPECT_EQ(Access::ToStringArray({1, 2.5, "x", QVariant()}), QStringList({"1", "2.5", "x", ""}));
}

// ---- Layers of a map ----------------------------------------------------

TEST_F(MapHelper, LayersAreFoundByNameWithoutRegardToCase) {
  MakeLayer(Folder(), "p", mo::moShapeTypePolygon, Ids("P", 2));
  EXPECT_TRUE(mHelper.LayersName(&mMap).isEmpty());
  EXPECT_TRUE(mHelper.LayersName(nullptr).isEmpty());
  // Added last first, so that the list reads LinDai, LinQu, LinQu.
  for (const char* name : {"LinQu", "LinQu", "LinDai"}) {
    // All three layers open the same shapefile and differ just in the names set below, so the
    // lookups depend on the layer name and not on the file.
    std::optional<mo::MapLayer> l = mHelper.PathToLayer(Path("p.shp"));
    ASSERT_TRUE(l);
    l->SetName(name);
    ASSERT_TRUE(mMap.Layers().Add(*l));
  }
  EXPECT_EQ(mHelper.LayersName(&mMap), QStringList({"LinDai", "LinQu", "LinQu"}));
  // Two layers match, at 1 and 2; the lower index is returned.
  EXPECT_EQ(mHelper.LayerIndex(&mMap, "linqu"), 1);
  EXPECT_EQ(mHelper.LayerIndex(&mMap, "LINDAI"), 0);
  EXPECT_EQ(mHelper.LayerIndex(&mMap, "林区"), -1);
  EXPECT_EQ(mHelper.LayerIndex(nullptr, "linqu"), -1);

  // The symbol handed back is the layer's own.
  mo::Symbol* s = mHelper.LayerSymbol(&mMap, "LINQU", 0);
  ASSERT_TRUE(s);
  s->SetColor(255);
  EXPECT_EQ(mMap.Layers().Item(1).AsMapLayer()->Symbol().Color(), 255);
  EXPECT_EQ(mHelper.LayerSymbol(&mMap, "", 1), s);  // by index when no name is given
  EXPECT_EQ(mHelper.LayerSymbol(&mMap, "", 3), nullptr);
  EXPECT_EQ(mHelper.LayerSymbol(&mMap, "", -1), nullptr);
  // A name that matches nothing gives null even though index 0 is a good layer: the index counts
  // only when the name is empty.
  EXPECT_EQ(mHelper.LayerSymbol(&mMap, "无", 0), nullptr);
}

TEST_F(MapHelper, ALayerOpenedByPathCarriesItsFolderAndName) {
  MakeLayer(Folder(), "林区", mo::moShapeTypePolygon, Ids("P", 3));
  // Either separator, and the folder as given.
  for (const QString& path : {Path("林区.shp"), mDir.path() + "\\林区.shp"}) {
    SCOPED_TRACE(path.toStdString());
    std::optional<mo::MapLayer> l = mHelper.PathToLayer(path);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Name(), "林区");
    // The tag is the folder exactly as given, with its separator, so tag, name and extension join
    // up to the original path. For the second path the tag ends in a backslash.
    EXPECT_EQ(l->Tag() + l->Name() + ".shp", path);
    EXPECT_EQ(mHelper.MoRecordCount(l->Records()), 3);
  }
  EXPECT_FALSE(mHelper.PathToLayer(Path("无此文件夹/林区.shp")));
  EXPECT_FALSE(mHelper.PathToLayer(Path("无.shp")));
  // The file does exist in the test folder, but a bare name carries no folder to connect to, so
  // nothing is opened.
  EXPECT_FALSE(mHelper.PathToLayer("林区.shp"));
  EXPECT_FALSE(mHelper.PathToRecordset(Path("无.shp")));
  EXPECT_FALSE(QFileInfo::exists(Path("林区.xml")));  // no symbol file is read or made
}

// ---- Records and fields -------------------------------------------------

TEST_F(MapHelper, RecordCountLeavesTheRecordsetOnItsFirstRecord) {
  MakeLayer(Folder(), "p", mo::moShapeTypePolygon, Ids("P", 3));
  MakeLayer(Folder(), "e", mo::moShapeTypePolygon, {});
  RecordsetPtr rs = mHelper.PathToRecordset(Path("p.shp"));
  ASSERT_TRUE(rs);
  // Two moves put the cursor on P02, so finding P00 after the count shows that counting rewinds
  // the recordset and does not restore the old position.
  rs->MoveNext();
  rs->MoveNext();
  EXPECT_EQ(mHelper.MoRecordCount(rs), 3);
  EXPECT_EQ(rs->Fields("图斑编号").Value().toString(), "P00");
  EXPECT_EQ(mHelper.MoRecordCount(mHelper.PathToRecordset(Path("e.shp"))), 0);
  // Null counts as 0, the same answer as the empty layer above. Callers need no check of their own
  // when a path could not be opened.
  EXPECT_EQ(mHelper.MoRecordCount(nullptr), 0);
  // Every field, whatever type is asked for.
  for (int type : {0, int(mo::moString), int(mo::moDouble)})
    EXPECT_EQ(mHelper.GetFields(rs, type), QStringList({"图斑编号", "面积"}));
  EXPECT_TRUE(mHelper.GetFields(nullptr).isEmpty());
}

TEST_F(MapHelper, TheKindOfARecordsetIsTheWordOfItsShapeType) {
  MakeLayer(Folder(), "点", mo::moShapeTypePoint, Ids("A", 1));
  MakeLayer(Folder(), "线", mo::moShapeTypeLine, Ids("A", 1));
  MakeLayer(Folder(), "面", mo::moShapeTypePolygon, Ids("A", 1));
  // Without a record there is no shape to look at, so the word for this layer has to come from the
  // shape type of the set itself.
  MakeLayer(Folder(), "空", mo::moShapeTypeLine, {});
  const struct {
    const char* file;
    const char* word;
  } cases[] = {{"点.shp", "点"}, {"线.shp", "线"}, {"面.shp", "面"}, {"空.shp", "线"}};
  for (const auto& c : cases) {
    RecordsetPtr rs;  // replaced in place by the records of the path
    EXPECT_EQ(mHelper.GetType(rs, Path(c.file)), QString::fromUtf8(c.word)) << c.file;
    EXPECT_TRUE(rs) << c.file;
  }
  RecordsetPtr given = mHelper.PathToRecordset(Path("点.shp"));
  const RecordsetPtr same = given;
  // The path names a polygon layer, yet the answer is the word for points: the path matters just
  // when the recordset is null.
  EXPECT_EQ(mHelper.GetType(given, Path("面.shp")), "点");  // a given recordset is used
  EXPECT_EQ(given, same);
  RecordsetPtr none;
  // When neither the recordset nor the path gives records, the word is empty and the pointer stays
  // null.
  EXPECT_EQ(mHelper.GetType(none, Path("无.shp")), "");
  EXPECT_FALSE(none);

  // A set of points is none of the three kinds.
  mo::shp::Geometry g;
  g.shapeType = mo::moShapeTypeMultipoint;
  g.xy = {1, 2, 3, 4};
  // The box is worked out from the coordinates, so this comes after xy is filled.
  g.ComputeBox();
  // One geometry and one row make one record; the row's values stand in the field order of
  // PatchTable. Building the set in memory avoids the layer helper, whose shapes are points, lines
  // and squares.
  auto store = mo::FeatureStore::InMemory(mo::moShapeTypeMultipoint, PatchTable(), {g},
                                          {QVariantList{"A", 1.0}});
  RecordsetPtr points = mo::GeoDataset::FromStore(store, "pts")->Records();
  ASSERT_TRUE(points);
  EXPECT_EQ(mHelper.GetType(points, QString()), "");
}

// ---- Deleting by id -----------------------------------------------------

TEST(MapHelperDeleteSearches, TwentyIdsToASearch) {
  // 45 ids split into 20, 20 and 5. A search of n ids has n - 1 joins, hence 19, 19 and 4 in the
  // counts below.
  QStringList ids = Ids("P", 45);
  // The apostrophe has to be doubled inside the quoted value; left single, it would end the text
  // early and break the whole search it stands in.
  ids[3] = "O'Neil";
  const QStringList searches = MoNormal::DeleteFeatureSearches(ids, "图斑编号");
  ASSERT_EQ(searches.size(), 3);
  EXPECT_EQ(searches[0].count(" or "), 19);
  EXPECT_EQ(searches[1].count(" or "), 19);
  EXPECT_EQ(searches[2].count(" or "), 4);
  EXPECT_TRUE(
      searches[0].startsWith("图斑编号='P00' or 图斑编号='P01' or 图斑编号='P02' or "
                             "图斑编号='O''Neil' or "));
  EXPECT_TRUE(searches[1].startsWith("图斑编号='P20' or "));
  EXPECT_EQ(searches[2],
            "图斑编号='P40' or 图斑编号='P41' or 图斑编号='P42' or 图斑编号='P43' or "
            "图斑编号='P44'");
  // The two sides of the limit: 20 ids still fit one search, the 21st opens a second. No ids give
  // no search at all, not an empty one.
  EXPECT_EQ(MoNormal::DeleteFeatureSearches(Ids("P", 20), "ID").size(), 1);
  EXPECT_EQ(MoNormal::DeleteFeatureSearches(Ids("P", 21), "ID").size(), 2);
  EXPECT_TRUE(MoNormal::DeleteFeatureSearches({}, "ID").isEmpty());
  // A field name that is no plain name goes in brackets.
  EXPECT_EQ(MoNormal::DeleteFeatureSearches({"1"}, "林 班"), QStringList{"[林 班]='1'"});
}

TEST_F(MapHelper, DeletesTheRecordsOfTheIdsAndWritesThemOnce) {
  // The layer ends up with 61 records: P00 to P59, with O'Neil in place of P07, and P00 once more
  // at the end.
  QStringList all = Ids("P", 60);
  all[7] = "O'Neil";
  all << "P00";  // a second record with a listed id
  MakeLayer(Folder(), "林区", mo::moShapeTypePolygon, all);
  std::optional<mo::MapLayer> layer = mHelper.PathToLayer(Path("林区.shp"));
  ASSERT_TRUE(layer);
  // 45 ids in three searches (20, 20, 5): 43 of the layer, one unknown, and
  // one with an apostrophe.
  QStringList ids = all.mid(0, 43);
  // O'Neil is already among the first 43, so it is listed twice. The first search removes it, and
  // the third finds nothing for it or for the unknown id; neither stops the remaining deletions.
  ids << "无此编号"
      << "O'Neil";
  ProgressWatch watch;
  mHelper.DeleteFeatures(*layer, ids, "图斑编号");
  // One caption for three searches: a single progress window covers the whole deletion.
  EXPECT_EQ(watch.shown, QStringList{"正在删除..."});
  // Of 61 records, 43 go by their ids and the second P00 goes too, which leaves 17: P43 to P59.
  const QStringList left = all.mid(43, 17);  // the second P00 went with the first
  EXPECT_EQ(IdsOf(layer->Records()), left);
  EXPECT_FALSE(layer->Records()->Store()->Dirty());  // written to the files
  // The layer is let go before the path is opened again, so the next check looks at what the files
  // hold and not at the layer's own records.
  layer.reset();
  EXPECT_EQ(IdsOf(mHelper.PathToRecordset(Path("林区.shp"))), left);
}

TEST_F(MapHelper, DeletingRefusesWhatCannotBeDeleted) {
  MakeLayer(Folder(), "林区", mo::moShapeTypePolygon, Ids("P", 3));
  std::optional<mo::MapLayer> layer = mHelper.PathToLayer(Path("林区.shp"));
  ASSERT_TRUE(layer);
  // Records that cannot be written.
  auto store = mo::FeatureStore::InMemory(mo::moShapeTypePolygon, PatchTable(), {},
                                          std::vector<QVariantList>{});
  mo::MapLayer readOnly;
  readOnly.SetGeoDataset(mo::GeoDataset::FromStore(store, "ro"));
  // Makes sure that the layer really is read-only; otherwise the refusal below could pass for
  // another reason.
  ASSERT_FALSE(readOnly.Records()->Updatable());

  ProgressWatch watch;
  // Four refusals: no ids, a layer that holds nothing, an image, and records that cannot be
  // written. Each returns before a progress window opens, so the watch stays empty.
  mHelper.DeleteFeatures(*layer, {}, "图斑编号");
  mHelper.DeleteFeatures(mo::Layer(), {"P00"}, "图斑编号");
  mHelper.DeleteFeatures(mo::ImageLayer(), {"P00"}, "图斑编号");
  mHelper.DeleteFeatures(readOnly, {"P00"}, "图斑编号");
  EXPECT_TRUE(watch.shown.isEmpty());
  EXPECT_EQ(mHelper.MoRecordCount(layer->Records()), 3);
  // An unknown field: the searches fail, nothing goes, the window closes.
  mHelper.DeleteFeatures(*layer, {"P00"}, "无此字段");
  // Here the window does open, since the field is found wrong only once the searches run. It must
  // be closed again on this path too, or the progress bar would stay busy.
  EXPECT_EQ(watch.shown.size(), 1);
  EXPECT_FALSE(VBProgressBar::IsBusy());
  EXPECT_EQ(mHelper.MoRecordCount(layer->Records()), 3);
}

// ---- Picking at a position ----------------------------------------------

TEST_F(MapHelper, FeaturesUnderAPositionAreCountedAndDeleted) {
  MakeLayer(Folder(), "面", mo::moShapeTypePolygon, Ids("P", 3));
  // No symbol is passed, so the short form of OpenShape is used; the layers are added to the map
  // one above the other.
  ASSERT_TRUE(mHelper.OpenShape(&mMap, Path("面.shp")));
  ASSERT_TRUE(mHelper.OpenShape(&mMap, Path("面.shp")));  // the same file twice
  double x = 0, y = 0;
  // (15,5) is the middle of the square of P01, which spans x 10 to 20. FindCount and the calls
  // after it take control positions, not map coordinates, so the point is converted first.
  mMap.FromMapPoint(mo::Point(15, 5), &x, &y);
  // The count runs over the layers: P01 is hit once in each of the two.
  EXPECT_EQ(mHelper.FindCount(&mMap, x, y), 2);
  mMap.Layers().Item(1).AsMapLayer()->SetVisible(false);
  EXPECT_EQ(mHelper.FindCount(&mMap, x, y), 1);  // visible layers only
  EXPECT_EQ(IdsOf(mHelper.PointToRecordset(&mMap, 0, x, y)), QStringList{"P01"});
  // The layers are 0 and 1, so index 2 gives a null recordset.
  EXPECT_FALSE(mHelper.PointToRecordset(&mMap, 2, x, y));

  testing_support::ScriptedResponder answers;
  // The answers are used in this order: the first deletion reports success, the second finds
  // nothing left to delete. The last call passes false, and no answer is scripted for it.
  answers.Msg(vb::vbOK, "删除成功！").Msg(vb::vbOK, "请选择要删除的图形！");
  // The result is 1 when a feature was deleted and 2 when none lies at the position. The second
  // call gets 2 because the first has already removed P01.
  EXPECT_EQ(mHelper.DeleteMap(&mMap, 0, x, y, true), 1);
  EXPECT_EQ(mHelper.DeleteMap(&mMap, 0, x, y, true), 2);
  EXPECT_EQ(mHelper.DeleteMap(&mMap, 0, x, y, false), 2);
  // Opened afresh by path, the file lacks P01, so the deletion reached the disk.
  EXPECT_EQ(IdsOf(mHelper.PathToRecordset(Path("面.shp"))), QStringList({"P00", "P02"}));
}

// ---- Scratch layers and images -------------------------------------------

TEST_F(MapHelper, AScratchLayerHasOneTextFieldAndNoTag) {
  // The result is a layer in any case, not an optional, so failure shows as a layer without a
  // dataset. Callers have to test for that.
  const mo::MapLayer made = mHelper.CreateNewLayer(Path("临时.shp"), mo::moShapeTypeLine);
  ASSERT_TRUE(made.Valid());
  EXPECT_EQ(made.ShapeType(), mo::moShapeTypeLine);
  EXPECT_EQ(made.Tag(), "");
  const mo::TableDesc t = made.Records()->TableDesc();
  ASSERT_EQ(t.FieldCount(), 1);
  EXPECT_EQ(t.FieldName(0), "备注");
  EXPECT_EQ(t.FieldType(0), mo::moString);
  EXPECT_EQ(t.FieldLength(0), 10);
  EXPECT_TRUE(QFileInfo::exists(Path("临时.shp")));
  EXPECT_FALSE(QFileInfo::exists(Path("临时.prj")));
  EXPECT_FALSE(QFileInfo::exists(Path("临时.xml")));
  // A missing folder or a file already there: a layer without data.
  EXPECT_FALSE(
      mHelper.CreateNewLayer(Path("无此文件夹/临时.shp"), mo::moShapeTypeLine).GeoDataset());
  EXPECT_FALSE(mHelper.CreateNewLayer(Path("临时.shp"), mo::moShapeTypeLine).GeoDataset());
  // The failed call above must not leave a folder behind.
  EXPECT_FALSE(QFileInfo::exists(Path("无此文件夹")));
}

TEST_F(MapHelper, ImagesAreAddedWithTheirNameAndFolder) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(Path("影像.png")));
  ASSERT_TRUE(mHelper.AddImage(&mMap, Path("影像.png")));
  ASSERT_TRUE(mHelper.OpenImage(&mMap, Path("影像.png")));
  EXPECT_FALSE(mHelper.AddImage(&mMap, Path("无.png")));
  ASSERT_EQ(mMap.Layers().Count(), 2);
  // New layers go on top at index 0, so index 1 is the image from AddImage, with its folder as
  // tag, and index 0 the one from OpenImage, whose tag stays empty. The failed call in between
  // added nothing.
  EXPECT_EQ(mMap.Layers().Item(1).Name(), "影像");
  EXPECT_EQ(mMap.Layers().Item(1).Tag(), Folder());
  EXPECT_EQ(mMap.Layers().Item(0).Name(), "影像");
  EXPECT_EQ(mMap.Layers().Item(0).Tag(), "");
  EXPECT_EQ(mHelper.LayerSymbol(&mMap, "影像", 0), nullptr);  // an image has no symbol
}

// ---- Start-up coordinate systems ----------------------------------------

namespace {

// The coordinate systems and the decimals are shared by the whole program, and the .prj files lie
// in the application's own Model folder. The fixture saves both before a test and puts them back
// after it, so that tests do not depend on their order.
class StartupSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    mOldSys = mySysCoordinateSystem();
    mOldExport = myExportCoordinateSystem();
    mOldDecimal = myExportSiteDecimal();
    for (const char* f : {"SysProjection.prj", "ExportSiteCoordinateSystem.prj"})
      mSaved << Read(Model(f));
  }
  void TearDown() override {
    mySysCoordinateSystem() = mOldSys;
    myExportCoordinateSystem() = mOldExport;
    myExportSiteDecimal() = mOldDecimal;
    int i = 0;
    // The names must stand in the same order as in SetUp, because the saved bytes are matched to
    // them by position.
    for (const char* f : {"SysProjection.prj", "ExportSiteCoordinateSystem.prj"}) {
      // Empty bytes mean that there was nothing to save, so no empty .prj is written in its place.
      if (!mSaved[i].isEmpty()) Write(Model(f), mSaved[i]);
      ++i;
    }
    // Some of the tests open the system database; it is closed here whether or not the test got
    // that far.
    myDbSystem().CloseDataBase();
  }
  static QString Model(const QString& file) { return vb::App::Path() + "/Model/" + file; }
  static void Geographic(const QString& path) {
    mo::GeoCoordSys g;
    ASSERT_TRUE(g.SetType(4326));
    ASSERT_TRUE(g.Export(path));
  }
  static void Projected(const QString& path) {
    mo::ProjCoordSys p;
    ASSERT_TRUE(p.SetType(2383));
    ASSERT_TRUE(p.Export(path));
  }

  mo::CoordSys mOldSys, mOldExport;
  int mOldDecimal = 0;
  QList<QByteArray> mSaved;
  MoNormal mHelper;
};

}  // namespace

TEST_F(StartupSystems, TheSystemSystemIsAlwaysAProjectedObject) {
  Projected(Model("SysProjection.prj"));
  mHelper.LoadSysProjection();
  ASSERT_TRUE(mySysCoordinateSystem().IsProjected());
  EXPECT_EQ(mySysCoordinateSystem().Type(), 2383);

  Geographic(Model("SysProjection.prj"));
  mHelper.LoadSysProjection();
  ASSERT_TRUE(mySysCoordinateSystem().IsProjected());
  // A geographic file is wrapped so that the object still counts as projected. Code that needs the
  // real system must go through its geographic base, where 4326 is found.
  EXPECT_TRUE(mySysCoordinateSystem().AsProjCoordSys().IsWrappedGeographic());
  EXPECT_EQ(mySysCoordinateSystem().AsProjCoordSys().GeoCoordSys().Type(), 4326);

  // Asserted, because with the old file still there the load would succeed and the missing case
  // would not be tested.
  ASSERT_TRUE(QFile::remove(Model("SysProjection.prj")));
  mHelper.LoadSysProjection();
  ASSERT_TRUE(mySysCoordinateSystem().IsProjected());
  // Even without a file there is an object, marked as undefined. Callers get no null, but must
  // check for this state.
  EXPECT_TRUE(mySysCoordinateSystem().AsProjCoordSys().IsUndefined());
}

TEST_F(StartupSystems, TheExportSystemFallsBackOnTheVeryObjectOfTheSystemOne) {
  // Loading the export system also reads the decimals from the system parameters, so the database
  // is opened first.
  ASSERT_TRUE(OpenSystemDataBase(false));
  Projected(Model("SysProjection.prj"));
  // The result is not checked, since the file may not have been there.
  QFile::remove(Model("ExportSiteCoordinateSystem.prj"));
  // The order matters: the fallback takes the system object as it is at that moment, so that one
  // has to be loaded first.
  mHelper.LoadSysProjection();
  mHelper.LoadExportSiteCoordinateSystem();
  ASSERT_TRUE(myExportCoordinateSystem().IsProjected());
  // This tests identity and not equal contents: both globals share one object.
  EXPECT_TRUE(myExportCoordinateSystem().AsProjCoordSys().SameObject(
      mySysCoordinateSystem().AsProjCoordSys()));

  // A file of its own, geographic, is taken as it is.
  Geographic(Model("ExportSiteCoordinateSystem.prj"));
  mHelper.LoadExportSiteCoordinateSystem();
  // Unlike the system one, a geographic export system is not wrapped into a projected object.
  ASSERT_TRUE(myExportCoordinateSystem().IsGeoCoordSys());
  EXPECT_EQ(myExportCoordinateSystem().Type(), 4326);
}

TEST_F(StartupSystems, TheExportDecimalsComeFromTheSystemParameter) {
  ASSERT_TRUE(OpenSystemDataBase(false));
  // With the row gone, the load has to fall back on its default.
  ASSERT_TRUE(myDbSystem().Query("delete from 系统参数 where 参数名称='ExportSiteDecimal'", false));
  // 7 differs from the default 2, so finding 2 afterwards proves that the load has set the value.
  myExportSiteDecimal() = 7;
  mHelper.LoadExportSiteCoordinateSystem();
  EXPECT_EQ(myExportSiteDecimal(), 2);  // the default, now stored
  EXPECT_EQ(GetParameterDB("ExportSiteDecimal"), "2");
  const struct {
    const char* stored;
    int decimals;
  } cases[] = {{"4", 4}, {"-1", -1}, {" 0 ", 0}, {"3.0", 3}, {"2.5", 2}, {"多", 2}, {"", 2}};
  // Surrounding spaces are ignored, -1 passes through unchanged, and 3.0 counts as 3. A text that
  // is no number, or an empty one, gives the default 2.
  for (const auto& c : cases) {
    SetParameterDB("ExportSiteDecimal", c.stored);
    mHelper.LoadExportSiteCoordinateSystem();
    EXPECT_EQ(myExportSiteDecimal(), c.decimals) << c.stored;
  }
}

TEST_F(StartupSystems, WithoutTheModelFolderNothingIsLoaded) {
  const QString model = vb::App::Path() + "/Model";
  const QString away = vb::App::Path() + "/Model.away";
  mySysCoordinateSystem() = mo::CoordSys();
  myExportCoordinateSystem() = mo::CoordSys();
  myExportSiteDecimal() = 7;
  // Moving the folder away takes both .prj files with it. If the move failed, the loads would find
  // them and the test would mean nothing.
  ASSERT_TRUE(QDir().rename(model, away));
  mHelper.LoadSysProjection();
  mHelper.LoadExportSiteCoordinateSystem();
  // The folder goes back before the checks, and it must be there for TearDown, which writes the
  // saved files into it.
  ASSERT_TRUE(QDir().rename(away, model));
  EXPECT_TRUE(mySysCoordinateSystem().IsNothing());
  EXPECT_TRUE(myExportCoordinateSystem().IsNothing());
  // The decimals live in the database and not in the folder, yet 7 stays: the load gives up before
  // it comes to them.
  EXPECT_EQ(myExportSiteDecimal(), 7);
}

// ---- Comparing shapes ---------------------------------------------------

TEST(MapHelperShapes, ShapesCompareWithinTheTolerance) {
  const MoNormal helper;
  const mo::Polygon a = Square(0, 0, 10);
  const mo::Polygon b = Square(0, 0, 10);
  // Two strips of 0.1 by 10 are covered by one square alone, one on each side, which makes the 2
  // units. Tolerance 1 rejects this and 3 accepts it, so equal areas by themselves are not enough.
  const mo::Polygon shifted = Square(0.1, 0, 10);  // same area, 2 square units apart
  // The area is 121 against 100, a difference of 21, which lies between the tolerances 20 and 30
  // of the cases.
  const mo::Polygon larger = Square(0, 0, 11);
  // The lengths 10 and 12 differ by 2, more than the tolerance of 1.
  const mo::Line l = Segment(0, 0, 10), l2 = Segment(0, 0, 10), longer = Segment(0, 0, 12);
  // p and r lie exactly 1 apart, between the tolerances 0.5 and 1.5.
  const mo::Point p(1, 1), q(1, 1), r(2, 1);
  const struct {
    const char* name;
    mo::ShapeRef s1, s2;
    double tolerance;
    bool same;
  } cases[] = {
      {"equal polygons, no tolerance", a, b, 0, true},
      {"equal polygons, a tolerance", a, b, 5, true},
      {"shifted polygon, small tolerance", a, shifted, 1, false},
      {"shifted polygon, large tolerance", a, shifted, 3, true},
      {"areas too far apart", a, larger, 20, false},
      {"areas close enough", a, larger, 30, true},
      {"equal lines", l, l2, 0, true},
      {"lengths too far apart", l, longer, 1, false},
      {"equal points", p, q, 0, true},
      {"points within the tolerance", p, r, 1.5, true},
      {"points beyond it", p, r, 0.5, false},
      {"a polygon and a line", a, l, 100, false},
      {"a point and a polygon", p, a, 100, false},
      {"nothing", mo::ShapeRef(), a, 100, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(helper.CompareShape(c.s1, c.s2, c.tolerance), c.same) << c.name;
}

TEST(MapHelperShapes, AShapeOfAProjectedLayerIsCarriedIntoItsGeographicBase) {
  QTemporaryDir dir;
  MakeLayer(dir.path(), "gk", mo::moShapeTypePoint, {"A"});
  mo::ProjCoordSys gk;
  ASSERT_TRUE(gk.SetType(2383));  // Xian 1980 / 3-degree Gauss-Kruger CM 114E
  // Written beside gk.shp before the layer is opened, because the layer gets its coordinate system
  // from this file.
  ASSERT_TRUE(gk.Export(dir.filePath("gk.prj")));
  const MoNormal helper;
  std::optional<mo::MapLayer> layer = helper.PathToLayer(dir.filePath("gk.shp"));
  ASSERT_TRUE(layer);
  // An easting of 500000 is the central meridian in this system, so the longitude must come out as
  // 114 almost exactly. 4000000 metres north of the equator is close to 36.1 degrees, which is
  // checked more loosely.
  const mo::Shape geo = helper.GetGeoCoordSysObject(*layer, mo::Point(500000, 4000000));
  ASSERT_TRUE(geo.AsPoint());
  EXPECT_NEAR(geo.AsPoint()->X(), 114, 1e-6);
  EXPECT_NEAR(geo.AsPoint()->Y(), 36.1, 0.1);
  // Without a projected system the shape itself comes back.
  mo::MapLayer plain;
  const mo::Shape same = helper.GetGeoCoordSysObject(plain, mo::Point(500000, 4000000));
  ASSERT_TRUE(same.AsPoint());
  EXPECT_EQ(same.AsPoint()->X(), 500000);
}

// ---- Opening shapefiles with their symbol files --------------------------

TEST_F(MapHelper, OpeningAShapefileUsesOrMakesItsSymbolFile) {
  MakeLayer(Folder(), "面", mo::moShapeTypePolygon, Ids("P", 2));
  // Left empty on purpose: OpenShape then chooses the symbol and hands it back through this
  // argument.
  std::optional<mo::Symbol> symbol;
  ASSERT_TRUE(mHelper.OpenShape(&mMap, Path("面.shp"), symbol));
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->SymbolType(), mo::moFillSymbol);
  // No file: the default fill, written whole.
  std::optional<ORVEXSymbol> record = MoSymbol().ReadSymbol(Path("面.xml"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->MoSymbol, *symbol);
  // The name in a newly made symbol file is the default text, not the name of the layer.
  EXPECT_EQ(record->LayerName, "未知图层");
  EXPECT_TRUE(Read(Path("面.xml")).contains("<KMLSymbol>"));
  ASSERT_EQ(mMap.Layers().Count(), 1);
  EXPECT_EQ(mMap.Layers().Item(0).Name(), "面");

  // A given symbol is applied and no file is written.
  ASSERT_TRUE(QFile::remove(Path("面.xml")));
  mo::Symbol red;
  red.SetSymbolType(mo::moFillSymbol);
  red.SetColor(255);
  symbol = red;
  ASSERT_TRUE(mHelper.OpenShape(&mMap, Path("面.shp"), symbol));
  // The layer opened last lies at index 0, above the first one.
  EXPECT_EQ(mMap.Layers().Item(0).AsMapLayer()->Symbol().Color(), 255);
  EXPECT_FALSE(QFileInfo::exists(Path("面.xml")));

  // What cannot be opened adds nothing.
  EXPECT_FALSE(mHelper.OpenShape(&mMap, Path("无.shp")));
  EXPECT_FALSE(mHelper.OpenShape(nullptr, Path("面.shp")));
  // The two layers come from the two successful openings.
  EXPECT_EQ(mMap.Layers().Count(), 2);

  // Saving a layer's symbol writes its symbol file.
  ASSERT_TRUE(mHelper.SaveLayerSymbol(*mMap.Layers().Item(0).AsMapLayer(), red));
  record = MoSymbol().ReadSymbol(Path("面.xml"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->MoSymbol.Color(), 255);
  mo::MapLayer nowhere;
  // The symbol file's place is taken from the layer's tag, so a tag that names a missing folder
  // makes the save fail.
  nowhere.SetTag(Path("无此文件夹/"));
  EXPECT_FALSE(mHelper.SaveLayerSymbol(nowhere, red));
}

// A project-like folder: one layer with a full symbol file, one whose file
// holds only its KML style, one without a file. Opening the folder's
// shapefiles onto a map keeps what the files hold and writes what is
// missing; the layers are then found by name and features deleted by id.
TEST_F(MapHelper, AFolderOfShapefilesOpensWithItsSymbolFiles) {
  MakeLayer(Folder(), "LinQu", mo::moShapeTypePolygon, Ids("Q", 50));
  MakeLayer(Folder(), "LinDai", mo::moShapeTypeLine, Ids("D", 5));
  MakeLayer(Folder(), "Dian", mo::moShapeTypePoint, Ids("P", 5));
  const MoSymbol symbols;
  ORVEXSymbol styled;
  styled.LayerName = "林区";
  styled.MoSymbol.SetSymbolType(mo::moFillSymbol);
  styled.MoSymbol.SetStyle(mo::moTransparentFill);
  styled.MoSymbol.SetOutlineColor(65535);
  styled.MoSymbol.SetSize(2);
  styled.KMLLayerName = "林区KML";
  ASSERT_TRUE(symbols.WriteSymbol(Path("LinQu.xml"), styled));
  ORVEXSymbol kmlOnly;
  kmlOnly.KMLLayerName = "林带KML";
  kmlOnly.StyleLineWidth = 3;
  // Writes just the KML part, so this file has no display symbol for the layer to use.
  ASSERT_TRUE(symbols.WriteKMLSymbol(Path("LinDai.xml"), kmlOnly));
  const QByteArray linQu = Read(Path("LinQu.xml"));
  // Cuts off the XML declaration and the opening root tag, because the display part added later
  // may come between them and the KML part.
  const QByteArray linDaiKml =
      Read(Path("LinDai.xml"))
          .mid(QByteArray("<?xml version='1.0' encoding='utf-8'?><ORVEX>").size());

  mo::DataConnection folder;
  folder.SetDatabase(Folder());
  ASSERT_TRUE(folder.Connect());
  QStringList names = folder.GeoDatasets();
  // Sorted to give a fixed order of opening: Dian, LinDai, LinQu. The names carry no extension, so
  // it is added for the path.
  names.sort();
  for (const QString& name : names) ASSERT_TRUE(mHelper.OpenShape(&mMap, Path(name + ".shp")));
  EXPECT_EQ(mMap.Layers().Count(), 3);

  // The full file is read and left as it was.
  EXPECT_EQ(Read(Path("LinQu.xml")), linQu);
  // A reference to the symbol inside the map's layer, good only while that layer stays on the map;
  // it is not used after the layers are cleared below.
  const mo::Symbol& fill =
      mMap.Layers().Item(mHelper.LayerIndex(&mMap, "linqu")).AsMapLayer()->Symbol();
  EXPECT_EQ(fill.Style(), mo::moTransparentFill);
  EXPECT_EQ(fill.OutlineColor(), 65535);
  // The KML-only file gets its display part; its KML part stays byte for byte.
  const QByteArray linDai = Read(Path("LinDai.xml"));
  // The comparison stops after the closing KMLSymbol tag, which is 12 characters long, so the end
  // of the root element is left out.
  EXPECT_TRUE(linDai.contains(linDaiKml.left(linDaiKml.indexOf("</KMLSymbol>") + 12)));
  std::optional<ORVEXSymbol> read = symbols.ReadSymbol(Path("LinDai.xml"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->KMLLayerName, "林带KML");
  EXPECT_EQ(read->StyleLineWidth, 3);
  // The file held no display part, so the default symbol follows the layer's kind, here a line.
  EXPECT_EQ(read->MoSymbol.SymbolType(), mo::moLineSymbol);
  // The layer without a file gets a whole new one with the defaults.
  read = symbols.ReadSymbol(Path("Dian.xml"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->MoSymbol.SymbolType(), mo::moPointSymbol);
  EXPECT_EQ(read->KMLLayerName, "未知图层");

  // Found by name in any case; 45 of the patches deleted by id.
  const int index = mHelper.LayerIndex(&mMap, "LINQU");
  // Fatal, because -1 must not be used as an index in the lines below.
  ASSERT_GE(index, 0);
  EXPECT_EQ(mMap.Layers().Item(index).Name(), "LinQu");
  mHelper.DeleteFeatures(mMap.Layers().Item(index), Ids("Q", 45), "图斑编号");
  EXPECT_EQ(IdsOf(mMap.Layers().Item(index).AsMapLayer()->Records()),
            QStringList({"Q45", "Q46", "Q47", "Q48", "Q49"}));
  // Clearing the map lets go of the layers before the file is opened again, so the count of 5
  // comes from what was written.
  mMap.Layers().Clear();
  EXPECT_EQ(mHelper.MoRecordCount(mHelper.PathToRecordset(Path("LinQu.shp"))), 5);
}
