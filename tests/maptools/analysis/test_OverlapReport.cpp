// The overlap and change reports on the fixture layers: the heading with and
// without the coordinate note, one header per candidate, the field lines,
// the measures of the overlap part and of the remainder (checked against
// OGR's SQLite dialect), the vertex lists, the pictures and their scratch
// shapefiles, and the clicks that write nothing.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include "coords/MoSiteFormat.h"
#include "maptools/analysis/OverlapReport.h"
#include "platform/office/Document.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/win/Shell.h"
#include "tests/maptools/analysis/OverlapFixture.h"
#include "tests/support/ReferenceImage.h"

// Drives the report buttons of the analysis window and reads each written document back as
// paragraphs, so that expectations compare whole lines of text. A test calls Prepare to choose a
// layer, tick fields and build the analysed polygon, then Run to click a button: Command12 for the
// overlap report, Command13 for the change report. ValueOf picks figures out of the lines, and
// OgrArea supplies independent areas for some of them. The last test needs no window and calls the
// vertex formatters directly. PrintTo has to stay in the global namespace, where gtest finds it by
// argument-dependent lookup for QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using overlaptest::Box;

// Records what would be opened with the desktop's application.
struct ShellRecorder {
  ShellRecorder() {
    // The handler captures this, so the recorder must stay at its address until the destructor
    // puts the earlier handler back. Returning true reports the file as opened.
    before = win::SetShellHandler([this](const QUrl& url) {
      opened << url.toLocalFile();
      return true;
    });
  }
  ~ShellRecorder() { win::SetShellHandler(before); }
  QStringList opened;
  win::ShellHandler before;
};

const QString kStars(38, u'*');
QString Header(int k) { return kStars + u'[' + QString::number(k) + u']' + kStars; }

// The value after "name=" and before the unit in the first paragraph that
// starts with it; NaN when none does.
double ValueOf(const QStringList& paragraphs, const QString& name, const QString& unit) {
  // A matching paragraph whose middle is no number is passed over and the search goes on. The NaN
  // given at the end makes an EXPECT_NEAR on it fail, so a missing line cannot pass as a figure.
  for (const QString& p : paragraphs)
    if (p.startsWith(name + u'=') && p.endsWith(unit)) {
      bool ok = false;
      // For "重叠面积=15亩" with a name of 4 characters and a unit of 1, this takes 8 - 4 - 1 - 1 = 2
      // characters from position 5, which is "15".
      const double v = p.mid(name.size() + 1, p.size() - name.size() - 1 - unit.size()).toDouble(&ok);
      if (ok) return v;
    }
  return std::nan("");
}

class OverlapReports : public overlaptest::OverlapFixture {
 protected:
  // Chooses the layer at `index`, ticks the fields named and sets the
  // analysed polygon.
  void Prepare(int index, const QStringList& fields, const mo::Polygon& polygon) {
    // Setting the index from code does not make Qt emit activated, which stands for a user's
    // choice, so the signal is sent by hand.
    window->Combo1->setCurrentIndex(index);
    Q_EMIT window->Combo1->activated(index);
    ctl::ListItems& items = window->ListView2->ListItems();
    // The list counts from 1. Fields not named are unticked, so a second Prepare in one test keeps
    // no ticks from the first.
    for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetChecked(fields.contains(items.Item(i).Text()));
    std::vector<OverlapShape::Cells> rows;
    // Only the first ring goes into the rows; further parts of the polygon would be dropped. A
    // test that needs a second ring adds its rows afterwards.
    for (const mo::Point& p : polygon.Parts().Item(0).Vertices())
      rows.emplace_back(vb::CStr(p.X()), vb::CStr(p.Y()));
    Fill(rows);
    Redraw();
    // A failed ASSERT leaves only Prepare, not the test that called it, so the checks after it
    // still run.
    ASSERT_FALSE(window->AnalysisShape.IsNothing());
  }
  // Runs a report button and gives the paragraphs of its document.
  QStringList Run(QPushButton* button) {
    button->click();
    if (window->LastReport().isEmpty()) return {};
    // value() gives an empty string for index -1, so a report that was written but never handed to
    // the shell fails here without reading out of range.
    EXPECT_EQ(shell.opened.value(shell.opened.size() - 1), window->LastReport());
    office::Document doc;
    EXPECT_TRUE(doc.Open(window->LastReport()));
    return doc.Paragraphs();
  }
  // The number of pictures in the document's package.
  int Pictures() const {
    QProcess p;
    // Lists the entry names of the package one to a line. If unzip cannot be run the output is
    // empty and the count is 0.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), window->LastReport()});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).count(QStringLiteral("word/media/"));
  }
  // The area of the intersection (or of the difference) of the feature of
  // 林班 named `name` with `polygon` by OGR's SQLite dialect.
  double OgrArea(const mo::Polygon& polygon, const QString& name, bool difference) {
    // Both layers go into a folder of their own, which ogrinfo opens as one data source with the
    // tables lb and cut.
    const QString sub = folder + QStringLiteral("/ogr");
    EXPECT_TRUE(QDir().mkpath(sub));
    overlaptest::MakeLayer(sub, QStringLiteral("cut"), mo::moShapeTypePolygon, {{polygon, "c", 0}});
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
      QFile::copy(folder + QStringLiteral("/林班") + QString::fromLatin1(ext),
                  sub + QStringLiteral("/lb") + QString::fromLatin1(ext));
    QProcess p;
    // The order matters for the difference only: the feature a less the polygon b is what remains
    // of the feature.
    const QString op = difference ? QStringLiteral("ST_Difference(a.geometry, b.geometry)")
                                  : QStringLiteral("ST_Intersection(b.geometry, a.geometry)");
    // The name is put between single quotes as it stands, so it must hold no quote itself.
    p.start(QStringLiteral("ogrinfo"),
            {QStringLiteral("-q"), QStringLiteral("-dialect"), QStringLiteral("sqlite"),
             QStringLiteral("-sql"),
             QStringLiteral("SELECT ST_Area(") + op + QStringLiteral(") AS area FROM lb a, cut b WHERE a.\"名称\" = '") +
                 name + u'\'',
             sub});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("area (Real) = "));
    if (at < 0) {
      ADD_FAILURE() << out.toStdString() << p.readAllStandardError().toStdString();
      return std::nan("");
    }
    // The marker "area (Real) = " is 14 characters long; the figure runs from there to the end of
    // its line.
    return out.mid(at + 14).section(u'\n', 0, 0).trimmed().toDouble();
  }

  // Built with the fixture object, so the handler is already in place when SetUp runs and stays
  // until after TearDown.
  ShellRecorder shell;
};

TEST_F(OverlapReports, AnOverlapListsTheFieldsTheOverlapMeasuresAndItsVertices) {
  // A pentagon over the corner of 甲; 乙 lies far away.
  const mo::Polygon cut(mo::Points({{60.25, -20.5}, {40.75, 30.125}, {80.5, 75.3}, {150.2, 60.7}, {130.4, -5.9}}));
  Prepare(0, {QStringLiteral("名称"), QStringLiteral("蓄积")}, cut);
  const QStringList p = Run(window->Command12);
  ASSERT_FALSE(p.isEmpty());
  EXPECT_EQ(p[0], QStringLiteral("共1重叠要素,详细结果如下(坐标系统:未知坐标系统):"));
  EXPECT_TRUE(p.contains(Header(1)));
  EXPECT_TRUE(p.contains(QStringLiteral("名称=甲")));
  EXPECT_TRUE(p.contains(QStringLiteral("蓄积=12.5")));
  const double mu = ValueOf(p, QStringLiteral("重叠面积"), QStringLiteral("亩"));
  // One 亩 is 2000/3 square metres, so the figure in the report is turned back into square metres
  // before the comparison.
  EXPECT_NEAR(mu * 2000 / 3, OgrArea(cut, QStringLiteral("甲"), false), 1e-6);
  const mo::Shape overlap = window->OverlapShape;
  ASSERT_TRUE(overlap.AsPolygon());
  EXPECT_NEAR(ValueOf(p, QStringLiteral("重叠周长"), QStringLiteral("米")), overlap.Length(), 1e-9);
  const qsizetype list = p.indexOf(QStringLiteral("重叠部分的坐标信息如下:"));
  ASSERT_GE(list, 0);
  const std::vector<mo::Point> v = OverlapShape::Vertices(overlap);
  // Guards the indexing below: the heading at list must be followed by at least one paragraph per
  // vertex.
  ASSERT_GE(p.size(), list + 1 + static_cast<qsizetype>(v.size()));
  for (size_t i = 0; i < v.size(); ++i)
    EXPECT_EQ(p[list + 1 + i], u'[' + QString::number(i + 1) + u']' + vb::CStr(v[i].Y()) + u',' +
                                   vb::CStr(v[i].X()))
        << "plain Y then X without a coordinate system";
  EXPECT_EQ(Pictures(), 1);
  // The overlap report leaves no remainder on the window; the picture map holds two layers, the
  // polygon and the feature.
  EXPECT_TRUE(window->ChangedShape.IsNothing());
  EXPECT_EQ(window->Map2->Layers().Count(), 2);
}

TEST_F(OverlapReports, ACutThroughTheMiddleLeavesTwoPartsWithALongerOutline) {
  // The strip is 20 wide and cuts the 100 by 100 square into two pieces of 40 by 100. That leaves
  // 8000 square metres or 12亩, with an outline of 2 * 280 = 560, so the perimeter changes by 400 -
  // 560 = -160.
  const mo::Polygon cut = Box(40, -10, 60, 110);
  Prepare(0, {QStringLiteral("名称")}, cut);
  const QStringList p = Run(window->Command13);
  ASSERT_FALSE(p.isEmpty());
  EXPECT_EQ(p[0], QStringLiteral("共1重叠要素,详细变更如下(坐标系统:未知坐标系统):"));
  EXPECT_TRUE(p.contains(QStringLiteral("变更前的面积=15亩")));
  EXPECT_TRUE(p.contains(QStringLiteral("变更前的周长=400米")));
  const double after = ValueOf(p, QStringLiteral("变更后的面积"), QStringLiteral("亩"));
  EXPECT_NEAR(after * 2000 / 3, OgrArea(cut, QStringLiteral("甲"), true), 1e-6);
  EXPECT_TRUE(p.contains(QStringLiteral("变更后的周长=560米")));
  EXPECT_TRUE(p.contains(QStringLiteral("变更面积=3亩")));
  EXPECT_TRUE(p.contains(QStringLiteral("变更周长=-160米")));
  const qsizetype list = p.indexOf(QStringLiteral("变更后的坐标信息如下:"));
  ASSERT_GE(list, 0);
  const std::vector<mo::Point> v = OverlapShape::Vertices(window->ChangedShape);
  ASSERT_EQ(window->ChangedShape.AsPolygon()->Parts().Count(), 2);
  EXPECT_EQ(p[list + 1], vb::CStr(v[0].X()) + u',' + vb::CStr(v[0].Y())) << "X then Y";
  EXPECT_EQ(Pictures(), 1);
}

TEST_F(OverlapReports, AFeatureWhollyInsideIsAllOverlapAndAllChange) {
  Prepare(0, {QStringLiteral("名称")}, Box(-10, -10, 110, 110));
  QStringList p = Run(window->Command12);
  EXPECT_TRUE(p.contains(QStringLiteral("重叠面积=15亩")));
  EXPECT_TRUE(p.contains(QStringLiteral("重叠周长=400米")));
  p = Run(window->Command13);
  // Nothing of the feature remains, so the figures after the change are 0 and the change equals
  // the whole 15亩 and 400米. An empty remainder has no vertex list, yet the picture is still made.
  for (const char* line : {"变更后的面积=0亩", "变更后的周长=0米", "变更面积=15亩", "变更周长=400米"})
    EXPECT_TRUE(p.contains(QString::fromUtf8(line))) << line;
  EXPECT_FALSE(p.contains(QStringLiteral("变更后的坐标信息如下:")));
  EXPECT_EQ(Pictures(), 1);
  EXPECT_TRUE(window->OverlapShape.IsNothing());
}

TEST_F(OverlapReports, ALineLayerGivesLengths) {
  Prepare(1, {QStringLiteral("名称")}, Box(0, 0, 100, 100));
  QStringList p = Run(window->Command12);
  EXPECT_TRUE(p.contains(QStringLiteral("重叠长度=100米")));
  // Y comes first: the line runs at Y 50 and the clipped piece ends at X 0 and X 100. Either end
  // may come first.
  EXPECT_TRUE(p.contains(QStringLiteral("[1]50,0")) || p.contains(QStringLiteral("[1]50,100")));
  p = Run(window->Command13);
  EXPECT_TRUE(p.contains(QStringLiteral("变更前的长度=200米")));
  EXPECT_TRUE(p.contains(QStringLiteral("变更后的长度=100米")));
  EXPECT_TRUE(p.contains(QStringLiteral("变更长度=100米")));
}

TEST_F(OverlapReports, APointOverlapIsOneUnnumberedLineWithoutMeasure) {
  Prepare(2, {QStringLiteral("名称")}, Box(0, 0, 100, 100));
  const QStringList p = Run(window->Command12);
  const qsizetype list = p.indexOf(QStringLiteral("重叠部分的坐标信息如下:"));
  ASSERT_GE(list, 0);
  // value() gives an empty string if the heading is the last paragraph, so the test fails instead
  // of reading past the end.
  EXPECT_EQ(p.value(list + 1), QStringLiteral("60.25,30.5")) << "Y then X, no number";
  for (const char* measure : {"重叠面积=", "重叠周长=", "重叠长度="})
    EXPECT_TRUE(p.filter(QString::fromUtf8(measure)).isEmpty()) << measure;
}

TEST_F(OverlapReports, VertexNumbersRunOnAcrossTheParts) {
  Prepare(0, {QStringLiteral("名称")}, Box(10, 10, 30, 30));
  // A second ring of five vertices inside 甲.
  for (const OverlapShape::Cells& c : std::vector<OverlapShape::Cells>{
           {"Part", "Part"}, {"50", "50"}, {"50", "70"}, {"60", "80"}, {"70", "70"}, {"70", "50"}}) {
    // A row of "Part" in both columns ends one ring and starts the next. The cells go into
    // sub-items 1 and 2.
    const ctl::ListItem item = window->ListView1->ListItems().Add();
    item.SetSubItems(1, c.first);
    item.SetSubItems(2, c.second);
  }
  // Prepare has already built a shape of one ring, so it must be built anew to take in the added
  // rows.
  window->BuildAnalysisShape();
  ASSERT_EQ(window->AnalysisShape.AsPolygon()->Parts().Count(), 2);
  const QStringList p = Run(window->Command12);
  // Four vertices of the box and five of the second ring give numbers up to 9. The header lines
  // start with stars and do not match the pattern.
  EXPECT_EQ(p.filter(QRegularExpression(QStringLiteral("^\\[\\d+\\]"))).size(), 9);
  // The box covers 20 * 20 = 400; the second ring is a 20 by 20 square with a triangle of 20 * 10
  // / 2 on top, 500 in all. Together 900 * 3 / 2000 = 1.35亩.
  EXPECT_TRUE(p.contains(QStringLiteral("重叠面积=") + vb::CStr(3.0 * (400 + 500) / 2000) + QStringLiteral("亩")));
}

TEST_F(OverlapReports, ATouchingFeatureIsCountedWithItsHeaderAloneAndNullsWriteNothing) {
  // Touches 甲 along its right edge and covers 乙.
  Prepare(0, {QStringLiteral("蓄积")}, Box(100, 0, 350, 100));
  // With this box unticked the heading carries no coordinate system and the vertex list is left
  // out.
  window->Check2->setChecked(false);
  const QStringList p = Run(window->Command12);
  ASSERT_FALSE(p.isEmpty());
  EXPECT_EQ(p[0], QStringLiteral("共2重叠要素,详细结果如下:"));
  EXPECT_TRUE(p.contains(Header(1)));
  EXPECT_TRUE(p.contains(Header(2)));
  EXPECT_FALSE(p.contains(QStringLiteral("蓄积=12.5"))) << "the touching feature gets no block";
  // contains() compares whole paragraphs, so this finds the line with nothing after the equals
  // sign, the one from 乙.
  EXPECT_TRUE(p.contains(QStringLiteral("蓄积="))) << "a Null value writes nothing";
  EXPECT_TRUE(p.contains(QStringLiteral("重叠面积=3亩")));
  EXPECT_FALSE(p.contains(QStringLiteral("重叠部分的坐标信息如下:")));
  EXPECT_EQ(Pictures(), 1);
}

TEST_F(OverlapReports, EachPictureLeavesTwoScratchShapefilesNumberedOn) {
  const QString temp = vb::App::Path() + QStringLiteral("/TEMP");
  // Files left by earlier runs would push the numbers on, so the folder is removed before the
  // first picture.
  QDir(temp).removeRecursively();
  Prepare(0, {QStringLiteral("名称")}, Box(50, 50, 150, 150));
  Run(window->Command12);
  Run(window->Command13);
  QStringList shp = QDir(temp).entryList({QStringLiteral("TEMP*.shp")}, QDir::Files, QDir::Name);
  // Two reports with two files each give four. Sorted by name, "(" comes before ".", which puts
  // the unnumbered first file last.
  EXPECT_EQ(shp, QStringList({"TEMP(1).shp", "TEMP(2).shp", "TEMP(3).shp", "TEMP.shp"}));
}

TEST_F(OverlapReports, NothingIsWrittenWithoutPolygonLayerOrTickedField) {
  Prepare(0, {}, Box(0, 0, 50, 50));
  Run(window->Command12);
  // This relies on a fresh window: no report has run before in this test, so the path is still
  // empty.
  EXPECT_TRUE(window->LastReport().isEmpty());
  Prepare(0, {QStringLiteral("名称")}, Box(0, 0, 50, 50));
  window->Combo1->setCurrentIndex(-1);
  Run(window->Command13);
  EXPECT_TRUE(window->LastReport().isEmpty());
  EXPECT_TRUE(shell.opened.isEmpty());
}

// The pictures as the picture map draws them: the polygon filled green
// outlined blue under the feature outlined red, then the overlap's vertices
// numbered, or the remainder filled and numbered.
TEST_F(OverlapReports, PicturesShowThePolygonTheFeatureAndTheNumberedVertices) {
  const QString references = QStringLiteral(TARVOKIN_TEST_DATA_DIR "/maptools/analysis");
  const QString png = folder + QStringLiteral("/picture.png");
  Prepare(0, {QStringLiteral("名称")}, Box(40, -10, 60, 110));
  Run(window->Command12);
  // Map2 shows the picture of the latest report only, so it must be exported and compared before
  // the other button is clicked.
  ASSERT_TRUE(window->Map2->ExportMap(mo::moExportPNG, png, 1));
  EXPECT_TRUE(MatchesReferenceIn(references, QImage(png), QStringLiteral("overlap"), 48, 150));
  Run(window->Command13);
  ASSERT_TRUE(window->Map2->ExportMap(mo::moExportPNG, png, 1));
  EXPECT_TRUE(MatchesReferenceIn(references, QImage(png), QStringLiteral("change"), 48, 150));
}

TEST(OverlapVertexText, AProjectedLayerWritesItsOwnGeographicSystem) {
  mo::ProjCoordSys gk;
  ASSERT_TRUE(gk.SetType(overlaptest::kZone));
  MoSiteFormat site;
  site.SetProjCoordSysValue(gk);
  ASSERT_TRUE(site.SetProjPoint1(39512345.5, 4429876.25));
  // The expected degrees come from converting the same point through MoSiteFormat, so the check is
  // that the report text agrees with that conversion.
  const double lon = site.GeoPoint->X(), lat = site.GeoPoint->Y();
  const mo::Point p(39512345.5, 4429876.25);
  EXPECT_EQ(OverlapReport::OverlapVertex(p, gk), OverlapShape::ToDms(lat) + u',' + OverlapShape::ToDms(lon));
  // The change report writes decimal degrees with longitude first, while the overlap report writes
  // degrees, minutes and seconds with latitude first.
  const QStringList change = OverlapReport::ChangeVertex(p, gk).split(u',');
  ASSERT_EQ(change.size(), 2);
  EXPECT_NEAR(change[0].toDouble(), lon, 1e-9);
  EXPECT_NEAR(change[1].toDouble(), lat, 1e-9);
  EXPECT_TRUE(OverlapReport::CoordinateNote(gk).startsWith(QStringLiteral("基准=")));
  EXPECT_EQ(OverlapReport::CoordinateNote(mo::CoordSys()), QStringLiteral("未知坐标系统"));
  mo::GeoCoordSys geo;
  ASSERT_TRUE(geo.SetType(4490));
  // A geographic layer's vertices are degrees already and are only reformatted: 40.25 gives 40
  // degrees and 0.25 * 60 = 15 minutes.
  EXPECT_EQ(OverlapReport::OverlapVertex(mo::Point(116.5, 40.25), geo), QStringLiteral("40°15\"0',116°30\"0'"));
  EXPECT_EQ(OverlapReport::ChangeVertex(mo::Point(116.5, 40.25), geo), QStringLiteral("116.5,40.25"));
}

}  // namespace
