// The batch point window on a small point layer bound through a real
// editing engine: the lines of coordinate files read as the user says the
// file holds them, two files appended and numbered across, the field list,
// showing and hiding with mode 25, drawing, row clicks, the zoom buttons,
// and saving all points as one edit with the extra value checked first.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gdal.h>
#include <ogr_api.h>

#include <array>
#include <cmath>
#include <memory>

#include "coords/CoordinateFile.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "coords/MoSiteFormat.h"
#include "editing/MoEdit.h"
#include "editing/frmAddPointMore.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "tests/support/MoTables.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;
using Row = std::array<QString, 4>;  // 序号, 横坐标, 纵坐标, 附加字段

constexpr int kProjected = vb::vbYes;
constexpr int kDegrees = vb::vbNo;

// The features of a shapefile as GDAL reads its files: X, Y and one field.
struct FileFeature {
  double x = 0, y = 0;
  QString value;
};
std::vector<FileFeature> FileFeatures(const QString& shp, const char* field) {
  GDALAllRegister();
  std::vector<FileFeature> out;
  GDALDatasetH ds = GDALOpenEx(shp.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!ds) return out;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  OGR_L_ResetReading(layer);
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    FileFeature ff;
    if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
      ff.x = OGR_G_GetX(g, 0);
      ff.y = OGR_G_GetY(g, 0);
    }
    const int i = OGR_F_GetFieldIndex(f, field);
    if (i >= 0 && OGR_F_IsFieldSetAndNotNull(f, i)) ff.value = QString::fromUtf8(OGR_F_GetFieldAsString(f, i));
    out.push_back(ff);
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  return out;
}

class AddPointMore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    // CGCS2000 3° Gauss-Krüger zone 38 (central meridian 114°E, zone number
    // before the easting).
    ASSERT_TRUE(mSystem.SetType(4526));
    mSysBefore = mySysCoordinateSystem();
    mySysCoordinateSystem() = mSystem;
    mSiteBefore = myMoSiteFormat().ProjCoordSysValue;
    myMoSiteFormat().SetProjCoordSysValue(mSystem);

    mo::DataConnection c;
    c.SetDatabase(mFolder);
    ASSERT_TRUE(c.Connect());
    const auto points = c.AddGeoDataset(
        QStringLiteral("点"), mo::moShapeTypePoint,
        TableOf({{"名称", mo::moString, 6},
                 {"数量", mo::moLong, 5},
                 {"FeatureID", mo::moLong, 8},
                 {"日期", mo::moDate},
                 {"标志", mo::moBoolean},
                 {"面积", mo::moDouble, 10, 2}}));
    ASSERT_NE(points, nullptr);
    const auto rs = points->Records();
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(mo::Point(38500000, 4400000))));
    ASSERT_TRUE(rs->Update());
    ASSERT_TRUE(rs->StopEditing());

    mMap = std::make_unique<mo::Map>();
    mMap->resize(400, 300);
    mMap->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mMap.get()));
    mo::MapLayer layer;
    layer.SetGeoDataset(c.FindGeoDataset(QStringLiteral("点")));
    layer.SetName(QStringLiteral("点"));
    ASSERT_TRUE(mMap->Layers().Add(layer));
    mMap->SetExtent(mo::Rectangle(38400000, 4500000, 38600000, 4300000));
    mOwner = std::make_unique<QWidget>();
    mEngine = std::make_unique<MoEdit>();
    ASSERT_TRUE(mEngine->IniClass(mMap.get(), 0, mOwner.get()));
  }
  void TearDown() override {
    mOwner.reset();  // the window goes with its owner
    mEngine.reset();
    mMap.reset();
    mySysCoordinateSystem() = mSysBefore;
    myMoSiteFormat().SetProjCoordSysValue(mSiteBefore);
  }

  frmAddPointMore& Open() {
    EXPECT_TRUE(mEngine->SetUserAction(25));
    return frmAddPointMore::Instance();
  }
  // Reads a file of `lines` through 打开, answering the question.
  void Read(frmAddPointMore& w, const QStringList& lines, int answer, const QString& name = "p.txt") {
    const QString path = mFolder + name;
    ASSERT_TRUE(CoordinateFile::Write(path, lines));
    ScriptedDialogs dialogs;
    dialogs.Open(path);
    ScriptedResponder answers;
    answers.Msg(answer, frmAddPointMore::CoordinatesQuestion());
    w.Command1->click();
  }
  static std::vector<Row> Rows(const frmAddPointMore& w) {
    std::vector<Row> rows;
    const ctl::ListView& list = *w.ListView1;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
      rows.push_back({list.CellText(i, 0), list.CellText(i, 1), list.CellText(i, 2), list.CellText(i, 3)});
    return rows;
  }
  void Draw() { mMap->grab(); }
  std::shared_ptr<mo::FeatureStore> Store() const { return mEngine->EditLayerRs()->Store(); }
  void ChooseField(frmAddPointMore& w, const QString& name) {
    const int i = w.Combo1->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    w.Combo1->setCurrentIndex(i);
  }
  // The point that the system projects a longitude and latitude to.
  mo::Point Projected(double lon, double lat) const {
    const mo::CoordSys geo(mSystem.GeoCoordSys());
    return myMoProjection().ChangePointCoordinateSystem(lon, lat, geo, mo::CoordSys(mSystem));
  }

  QTemporaryDir mDir;
  QString mFolder;
  mo::ProjCoordSys mSystem;
  mo::CoordSys mSysBefore;
  mo::ProjCoordSys mSiteBefore;
  std::unique_ptr<mo::Map> mMap;
  std::unique_ptr<QWidget> mOwner;
  std::unique_ptr<MoEdit> mEngine;
};

// ---- reading ------------------------------------------------------------------

// Each line of a file read as projected coordinates: comma counts, part
// lines, the third field, negatives and small values kept as they stand.
TEST_F(AddPointMore, ProjectedLinesBecomeRowsAsTheyStand) {
  const struct {
    const char* line;
    bool listed;
    const char* x;
    const char* y;
    const char* extra;
  } cases[] = {
      {"38500100,4400200", true, "38500100", "4400200", ""},
      {"38500100.5,4400200.25,桦树", true, "38500100.5", "4400200.25", "桦树"},
      {"100,40", true, "100", "40", ""},              // small values are not degrees
      {"-120.5,-30", true, "-120.5", "-30", ""},      // negatives are read
      {" part , PART ", true, "Part", "Part", ""},
      {"Part,Part,x", true, "Part", "Part", ""},
      {"X,Y", false, "", "", ""},                                 // a header
      {"1,2,3,4", false, "", "", ""},                             // three commas
      {"38500100", false, "", "", ""},                            // no comma
      {"116°30',40°", false, "", "", ""},                         // degrees in a projected file
      {"part,4400200", false, "", "", ""},
  };
  frmAddPointMore& w = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    w.Command3->click();
    ASSERT_NO_FATAL_FAILURE(Read(w, {QString::fromUtf8(c.line)}, kProjected));
    const std::vector<Row> rows = Rows(w);
    ASSERT_EQ(rows.size(), c.listed ? 1u : 0u);
    if (!c.listed) continue;
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], QString::fromUtf8(c.x));
    EXPECT_EQ(rows[0][2], QString::fromUtf8(c.y));
    EXPECT_EQ(rows[0][3], QString::fromUtf8(c.extra));
  }
}

// Lines read as longitude and latitude are projected into the system;
// anything that is not a pair of degree texts of one kind is passed over.
TEST_F(AddPointMore, DegreeLinesAreProjectedIntoTheSystem) {
  const struct {
    const char* line;
    bool listed;
    double lon, lat;
    const char* extra;
  } cases[] = {
      {"117,40", true, 117, 40, ""},
      {"117.5,40.25,松", true, 117.5, 40.25, "松"},
      {"117°30',40°15'", true, 117.5, 40.25, ""},
      {"117°30'36\",40°0'0\"", true, 117.51, 40, ""},
      {"117,-40", true, 117, -40, ""},                 // southern latitudes are read
      {"117,95", false, 0, 0, ""},                               // no such latitude
      {"38500100,4400200", false, 0, 0, ""},                     // projected values in a degree file
      {"117,40°", false, 0, 0, ""},                              // two kinds
      {"Part,Part", true, 0, 0, ""},
  };
  frmAddPointMore& w = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const QString line = QString::fromUtf8(c.line);
    w.Command3->click();
    ASSERT_NO_FATAL_FAILURE(Read(w, {line}, kDegrees));
    const std::vector<Row> rows = Rows(w);
    ASSERT_EQ(rows.size(), c.listed ? 1u : 0u);
    if (!c.listed) continue;
    if (line.startsWith("Part")) {
      EXPECT_EQ(rows[0][1], "Part");
      continue;
    }
    const mo::Point want = Projected(c.lon, c.lat);
    EXPECT_NEAR(rows[0][1].toDouble(), want.X(), 1e-6);
    EXPECT_NEAR(rows[0][2].toDouble(), want.Y(), 1e-6);
    EXPECT_GT(rows[0][1].toDouble(), 38500000) << "east of the central meridian, with the zone";
    EXPECT_EQ(rows[0][3], QString::fromUtf8(c.extra));
  }
}

// Two files one after the other: the rows of both, numbered 1 to n across
// both; a cancelled question reads nothing.
TEST_F(AddPointMore, FilesAppendAndAreNumberedAcross) {
  frmAddPointMore& w = Open();
  ASSERT_NO_FATAL_FAILURE(Read(w, {"38500100,4400200", "Part,Part", "38500300,4400400"}, kProjected, "a.txt"));
  ASSERT_NO_FATAL_FAILURE(Read(w, {"38500500,4400600,x"}, kProjected, "b.txt"));
  {
    const QString path = mFolder + "c.txt";
    ASSERT_TRUE(CoordinateFile::Write(path, {"38500700,4400800"}));
    ScriptedDialogs dialogs;
    dialogs.Open(path);
    ScriptedResponder answers;
    answers.Msg(vb::vbCancel, frmAddPointMore::CoordinatesQuestion());
    w.Command1->click();
  }
  {
    // A cancelled dialog asks nothing.
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Open);
    ScriptedResponder none;
    w.Command1->click();
  }
  const std::vector<Row> rows = Rows(w);
  ASSERT_EQ(rows.size(), 4u);
  QStringList numbers, xs;
  for (const Row& r : rows) {
    numbers << r[0];
    xs << r[1];
  }
  EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(xs, QStringList({"38500100", "Part", "38500300", "38500500"}));
}

// ---- showing, the field list, drawing ------------------------------------------

TEST_F(AddPointMore, Mode25ShowsTheWindowWithItsFieldsAndLeavingItHidesIt) {
  frmAddPointMore* existing = frmAddPointMore::Existing();
  ASSERT_TRUE(existing) << "loaded by the binding";
  EXPECT_FALSE(existing->isVisible());
  frmAddPointMore& w = Open();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Shown());
  EXPECT_EQ(w.parentWidget(), mOwner.get());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("批量添加点状"));
  // Yes/no, date, numeric (without featureid) and text fields, in passes.
  QStringList entries;
  for (int i = 0; i < w.Combo1->count(); ++i) entries << w.Combo1->itemText(i);
  EXPECT_EQ(entries, QStringList({"无", "标志", "日期", "数量", "面积", "名称"}));
  EXPECT_EQ(w.Combo1->currentText(), "无");
  ASSERT_NO_FATAL_FAILURE(Read(w, {"38500100,4400200"}, kProjected));

  // 返回 hides it through the engine; the list stays and nothing is drawn.
  ChooseField(w, "名称");
  w.Command2->click();
  EXPECT_EQ(mEngine->EditUserAction(), 0);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Shown());
  EXPECT_EQ(Rows(w).size(), 1u);
  ASSERT_TRUE(w.PointSet());
  w.ListView1->ListItems().Add(QStringLiteral("2")).SetSubItems(1, QStringLiteral("38500300"));
  w.ListView1->ListItems().Item(2).SetSubItems(2, QStringLiteral("4400400"));
  Draw();
  EXPECT_EQ(w.PointSet()->Count(), 1) << "the point set is not rebuilt while hidden";
  // Shown again: the field list starts over at 无.
  Open();
  EXPECT_EQ(w.Combo1->currentText(), "无");
  Draw();
  ASSERT_TRUE(w.PointSet());
  EXPECT_EQ(w.PointSet()->Count(), 2);
}

TEST_F(AddPointMore, PointsAreDrawnNumberedAndAClickedRowIsHighlighted) {
  for (int i = 0; i < mMap->Layers().Count(); ++i) mMap->Layers().Item(i).SetVisible(false);
  mMap->Refresh();
  frmAddPointMore& w = Open();
  ASSERT_NO_FATAL_FAILURE(Read(w, {"38450000,4400000", "Part,Part", "38550000,4400000"}, kProjected));
  auto count = [this](auto pick) {
    const QImage image = mMap->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (pick(QColor(image.pixel(x, y)))) ++n;
    return n;
  };
  auto black = [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
  auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
  auto green = [](QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
  EXPECT_GT(count(black), 0) << "numbers";
  EXPECT_GT(count(red), 0) << "markers";
  ASSERT_TRUE(w.PointSet());
  EXPECT_EQ(w.PointSet()->Count(), 2) << "the Part row is not a point";
  w.Check1->click();
  EXPECT_EQ(count(black), 0) << "no numbers once 标注序号 is unticked";

  // A click on the Part row changes nothing; on a point row it turns red
  // and its point is drawn green on top.
  Q_EMIT w.ListView1->ItemClick(w.ListView1->ListItems().Item(2));
  EXPECT_FALSE(w.HighlightedPoint());
  Q_EMIT w.ListView1->ItemClick(w.ListView1->ListItems().Item(3));
  ASSERT_TRUE(w.HighlightedPoint());
  EXPECT_EQ(w.HighlightedPoint()->X(), 38550000);
  EXPECT_EQ(w.ListView1->ListItems().Item(3).ForeColor(), QColor(Qt::red));
  EXPECT_EQ(w.ListView1->ListItems().Item(1).ForeColor(), QColor(Qt::black));
  EXPECT_GT(count(green), 0);
  // 清空 removes the rows and the highlight with them.
  w.Command3->click();
  EXPECT_TRUE(Rows(w).empty());
  EXPECT_FALSE(w.HighlightedPoint());
  EXPECT_EQ(count(red) + count(green), 0);
}

TEST_F(AddPointMore, TheZoomButtonsWorkTheExtentAndOneSpotGetsASmallExtent) {
  frmAddPointMore& w = Open();
  const mo::Rectangle before = mMap->Extent();
  w.Command13->click();  // no point set yet: nothing
  w.Command14->click();
  EXPECT_DOUBLE_EQ(mMap->Extent().Width(), before.Width());
  w.Command20->click();
  EXPECT_NEAR(mMap->Extent().Width(), before.Width() * 0.5, 1e-6);
  w.Command19->click();
  EXPECT_NEAR(mMap->Extent().Width(), before.Width() * 0.75, 1e-6);

  ASSERT_NO_FATAL_FAILURE(Read(w, {"38500000,4400000", "38510000,4400000"}, kProjected));
  Draw();
  w.Command13->click();
  EXPECT_NEAR(mMap->Extent().Center().X(), 38505000, 1e-6);
  EXPECT_GE(mMap->Extent().Width(), 12000 - 1e-6);
  EXPECT_LT(mMap->Extent().Width(), 20000);

  // Every point on one spot: centred there, a small extent, still a map.
  w.Command3->click();
  ASSERT_NO_FATAL_FAILURE(Read(w, {"38520000,4410000", "38520000,4410000"}, kProjected));
  Draw();
  w.Command13->click();
  const mo::Rectangle one = mMap->Extent();
  EXPECT_NEAR(one.Center().X(), 38520000, 1e-6);
  EXPECT_NEAR(one.Center().Y(), 4410000, 1e-6);
  EXPECT_GT(one.Width(), 0);
  EXPECT_GT(one.Height(), 0);
  EXPECT_LE(std::min(one.Width(), one.Height()), 100 + 1e-6);
  mMap->SetExtent(mo::Rectangle(38400000, 4500000, 38600000, 4300000));
  const double width = mMap->Extent().Width();
  w.Command14->click();
  EXPECT_NEAR(mMap->Extent().Center().X(), 38520000, 1e-6);
  EXPECT_NEAR(mMap->Extent().Width(), width, 1e-6) << "居中 keeps the scale";
}

// ---- saving ---------------------------------------------------------------------

// The point rows become features of the layer's files, with the row's text
// in the chosen field; Part rows are not saved; 无 writes the shapes only.
TEST_F(AddPointMore, SavingWritesEveryPointWithItsExtraValue) {
  frmAddPointMore& w = Open();
  ASSERT_NO_FATAL_FAILURE(
      Read(w, {"38500100,4400200,白桦", "Part,Part", "38500300,4400400,油松", "38500500,4400600"}, kProjected));
  Draw();
  ChooseField(w, "名称");
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
    w.Command16->click();
  }
  const std::vector<FileFeature> saved = FileFeatures(mFolder + "点.shp", "名称");
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved[1].x, 38500100);
  EXPECT_EQ(saved[1].y, 4400200);
  EXPECT_EQ(saved[1].value, "白桦");
  EXPECT_EQ(saved[2].value, "油松");
  EXPECT_EQ(saved[3].x, 38500500);
  EXPECT_EQ(saved[3].value, "");
  EXPECT_EQ(Rows(w).size(), 4u) << "the list stays";

  // With 无 only the shapes go in, once more.
  w.Combo1->setCurrentIndex(0);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
    w.Command16->click();
  }
  const std::vector<FileFeature> again = FileFeatures(mFolder + "点.shp", "名称");
  ASSERT_EQ(again.size(), 7u);
  EXPECT_EQ(again[4].value, "");
  EXPECT_EQ(again[4].x, 38500100);
}

// Before the first redraw there is no point set, and a list without a point
// saves nothing: no message either way.
TEST_F(AddPointMore, NothingIsSavedWithoutAPointSetOrPoints) {
  frmAddPointMore& w = Open();
  ASSERT_NO_FATAL_FAILURE(Read(w, {"Part,Part"}, kProjected));
  ScriptedResponder none;
  w.Command16->click();
  Draw();
  w.Command16->click();
  EXPECT_EQ(Store()->LiveCount(), 1);
}

// A value the chosen field cannot hold refuses the whole save before
// anything is written, naming its row; no 保存成功！.
TEST_F(AddPointMore, AValueTheFieldCannotHoldRefusesTheWholeSave) {
  const struct {
    const char* field;
    const char* bad;
    const char* reason;
  } cases[] = {
      {"数量", "三棵", "不是数字"},
      {"面积", "12,5", "不是数字"},
      {"日期", "明天", "不是日期"},
      {"标志", "也许", "不是是/否值"},
      {"名称", "一二三四", "长度超过字段宽度6字节"},
      {"数量", "1234567", "图层无法存入该值"},  // wider than the field: the layer refuses it
  };
  frmAddPointMore& w = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    w.Command3->click();
    const QString bad = QString::fromUtf8(c.bad);
    // Row 1 has a blank value, which every field takes; the bad one is set
    // into row 3 (a comma of "12,5" would make it a line of four fields).
    ASSERT_NO_FATAL_FAILURE(Read(w, {"38500100,4400200,", "Part,Part", "38500300,4400400,"}, kProjected));
    w.ListView1->ListItems().Item(3).SetSubItems(3, bad);
    Draw();
    ChooseField(w, QString::fromUtf8(c.field));
    {
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, QStringLiteral("第3行的附加字段“%1”不能写入字段“%2”：%3。\n没有保存任何点。")
                                .arg(bad, QString::fromUtf8(c.field), QString::fromUtf8(c.reason)));
      w.Command16->click();
    }
    EXPECT_EQ(Store()->LiveCount(), 1);
    EXPECT_EQ(FileFeatures(mFolder + "点.shp", "名称").size(), 1u);
  }
  // Values each field can hold go in.
  w.Command3->click();
  ASSERT_NO_FATAL_FAILURE(Read(w, {"38500100,4400200,2024-05-01"}, kProjected));
  Draw();
  ChooseField(w, "日期");
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w.Command16->click();
  const std::vector<FileFeature> saved = FileFeatures(mFolder + "点.shp", "日期");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].value, "2024/05/01");
}

// Files that cannot be written: the failure is told, the layer keeps none
// of the points, and no 保存成功！ follows.
TEST_F(AddPointMore, AFailedWriteKeepsNoPointAndSaysSo) {
  frmAddPointMore& w = Open();
  ASSERT_NO_FATAL_FAILURE(Read(w, {"38500100,4400200", "38500300,4400400"}, kProjected));
  Draw();
  {
    ReadOnlyPath shp(mFolder + "点.shp");
    ReadOnlyPath dbf(mFolder + "点.dbf");
    ASSERT_TRUE(shp.Made());
    ASSERT_TRUE(dbf.Made());
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    w.Command16->click();
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_TRUE(answers.Prompts()[0].prompt.startsWith(QStringLiteral("保存失败,没有保存任何点！")))
        << answers.Prompts()[0].prompt.toStdString();
  }
  EXPECT_EQ(Store()->LiveCount(), 1);
  EXPECT_EQ(FileFeatures(mFolder + "点.shp", "名称").size(), 1u);
  // Writable again, the same list saves.
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w.Command16->click();
  EXPECT_EQ(FileFeatures(mFolder + "点.shp", "名称").size(), 3u);
}

}  // namespace
