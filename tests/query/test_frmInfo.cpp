// The identify tool and window: every visible feature layer searched within
// 3 pixels of a click, the lists of the chosen record, the commands on it,
// the exports read back by GDAL and by line, the Word report, deleting a
// record (asked first, or through the register), and a file named by an
// attribute opened only when it is a document or picture the user agrees to.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gdal.h>
#include <ogr_api.h>

#include "coords/CoordinateGlobals.h"
#include "documents/word/VBWord.h"
#include "foundation/VBFile.h"
#include "kml/frmSetKml.h"
#include "map/core/MoShowControl.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/SSTab.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/office/Document.h"
#include "platform/win/Shell.h"
#include "query/AttributeFile.h"
#include "query/MoMapInfo.h"
#include "query/frmInfo.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/MoTables.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

const char kPrj[] =
    "PROJCS[\"CGCS2000_3_Degree_GK_Zone_38\",GEOGCS[\"GCS_China_Geodetic_Coordinate_System_"
    "2000\",DATUM[\"D_China_2000\",SPHEROID[\"CGCS2000\",6378137.0,298.257222101]],PRIMEM["
    "\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Gauss_Kruger\"],"
    "PARAMETER[\"False_Easting\",38500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER["
    "\"Central_Meridian\",114.0],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_"
    "Origin\",0.0],UNIT[\"Meter\",1.0]]";

constexpr double X0 = 38500000;
constexpr double Y0 = 4500000;

mo::Points Ring(double x, double y, double w, double h) {
  using mo::Point;
  return mo::Points{Point(X0 + x, Y0 + y), Point(X0 + x, Y0 + y + h), Point(X0 + x + w, Y0 + y + h),
                    Point(X0 + x + w, Y0 + y)};
}

// A layer of the given records: each a shape and the values of 图斑编号 and
// 照片; written with the .prj of the fixture.
struct Row {
  mo::Shape shape;
  QString id;
  QString photo;
};
void MakeLayer(const QString& folder, const QString& name, int type, const std::vector<Row>& rows,
               const QByteArray& prjText = kPrj) {
  mo::DataConnection c;
  c.SetDatabase(folder);
  ASSERT_TRUE(c.Connect());
  const auto ds = c.AddGeoDataset(name, type,
                                  TableOf({{"图斑编号", mo::moString, 10},
                                           {"面积", mo::moDouble, 12, 2},
                                           {"照片", mo::moString, 200}}));
  ASSERT_NE(ds, nullptr);
  const auto rs = ds->Records();
  for (const Row& r : rows) {
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(r.shape));
    rs->Fields("图斑编号").SetValue(r.id);
    rs->Fields("面积").SetValue(12.5);
    rs->Fields("照片").SetValue(r.photo);
    ASSERT_TRUE(rs->Update());
  }
  ASSERT_TRUE(rs->StopEditing());
  QFile prj(folder + name + QStringLiteral(".prj"));
  ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
  prj.write(prjText);
}

QStringList Items(const QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
  return out;
}

QStringList Column(ctl::ListView* list, int column) {
  QStringList out;
  for (int i = 1; i <= list->ListItems().Count(); ++i) out << list->CellText(i, column);
  return out;
}

// The lines of a text file as written (CR LF ends each).
QStringList LinesOf(const QString& path) { return myVBFile().InputText(path); }

// The features OGR reads from every layer of a file.
int OgrFeatureCount(const QString& path, QString* firstId = nullptr, const char* only = nullptr) {
  GDALAllRegister();
  GDALDatasetH ds = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!ds) return -1;
  int n = 0;
  for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
    OGRLayerH layer = GDALDatasetGetLayer(ds, i);
    if (only && qstrcmp(OGR_L_GetName(layer), only) != 0) continue;
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      if (n == 0 && firstId) {
        const int field = OGR_F_GetFieldIndex(f, "图斑编号");
        if (field >= 0) *firstId = QString::fromUtf8(OGR_F_GetFieldAsString(f, field));
      }
      ++n;
      OGR_F_Destroy(f);
    }
  }
  GDALClose(ds);
  return n;
}

// Records what would be opened with the desktop's application.
struct ShellRecorder {
  ShellRecorder() {
    before = win::SetShellHandler([this](const QUrl& url) {
      opened << url.toLocalFile();
      return true;
    });
  }
  ~ShellRecorder() { win::SetShellHandler(before); }
  QStringList opened;
  win::ShellHandler before;
};

// Dialogs of these tests start nowhere in particular and leave no folder
// behind for the dialogs of other tests.
class NoStartFolder : public ctl::StartFolderRule {
 public:
  QString StartFolder() override { return {}; }
  void Used(const QString&) override {}
};

// The map, from the top: 面A (0) a patch of two rings, 线 (1) a line along
// y = 15, 面B (2) a square overlapping 面A's first ring, and 隐藏 (3), hidden,
// over everything. The view shows 0..100 × 0..75 at 4 pixels a unit.
//
//   面A  ring 1 (0,0) 20×20, ring 2 (30,0) 10×10       图斑编号 A15
//   线   (0,15) to (60,15)                              L1
//   面B  (10,10) 20×20                                  B20
class IdentifyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    mo::Polygon twoRings(Ring(0, 0, 20, 20));
    twoRings.Parts().Add(Ring(30, 0, 10, 10));
    MakeLayer(mFolder, QStringLiteral("面A"), mo::moShapeTypePolygon,
              {{mo::Shape(twoRings), QStringLiteral("A15"), QString()}});
    MakeLayer(mFolder, QStringLiteral("线"), mo::moShapeTypeLine,
              {{mo::Shape(mo::Line(mo::Points{mo::Point(X0, Y0 + 15), mo::Point(X0 + 60, Y0 + 15)})),
                QStringLiteral("L1"), QString()}});
    MakeLayer(mFolder, QStringLiteral("面B"), mo::moShapeTypePolygon,
              {{mo::Shape(mo::Polygon(Ring(10, 10, 20, 20))), QStringLiteral("B20"), QString()}});
    MakeLayer(mFolder, QStringLiteral("隐藏"), mo::moShapeTypePolygon,
              {{mo::Shape(mo::Polygon(Ring(-50, -50, 200, 200))), QStringLiteral("H"), QString()}});
    mMap = opener_test::ShownMap();
    for (const char* name : {"隐藏", "面B", "线", "面A"})
      ASSERT_TRUE(mMap->Layers().Add(opener_test::LayerOf(mFolder, QString::fromUtf8(name))));
    mMap->Layers().Item(QStringLiteral("隐藏")).SetVisible(false);
    mMap->SetExtent(mo::Rectangle(X0, Y0 + 75, X0 + 100, Y0));
    mCs = mo::CoordSysFromWkt(QString::fromLatin1(kPrj));
    myExportCoordinateSystem() = mCs;
    myExportSiteDecimal() = 2;
    mOwner.resize(100, 100);
    mTool.Ini(mMap.get(), &mOwner, true);
    mTool.SetShow(true);
    mRuleBefore = ctl::SetStartFolderRule(&mNoStartFolder);
  }
  void TearDown() override {
    ctl::SetStartFolderRule(mRuleBefore);
    w().hide();
    frmInfo::SetRegisterDeleter({});
    myExportCoordinateSystem() = mo::CoordSys();
    myExportSiteDecimal() = 0;
  }
  frmInfo& w() { return myFrmInfo(); }
  // A click of the identify tool at (x, y) of the fixture's units.
  void ClickAt(double x, double y, int button = 1, int shift = 0) {
    double tx = 0, ty = 0;
    mMap->FromMapPoint(mo::Point(X0 + x, Y0 + y), &tx, &ty);
    Q_EMIT mMap->MouseDown(button, shift, tx, ty);
  }
  // Identifies at (15, 15), where 面A, 线 and 面B meet, and chooses entry k.
  void IdentifyAll(int k = 0) {
    ClickAt(15, 15);
    ASSERT_EQ(w().ObjectCount(), 3);
    if (k) w().ChooseObject(k);
  }
  QString Path(const char* name) const { return mFolder + QString::fromUtf8(name); }

  NoStartFolder mNoStartFolder;
  ctl::StartFolderRule* mRuleBefore = nullptr;
  QTemporaryDir mDir;
  QString mFolder;
  std::unique_ptr<mo::Map> mMap;
  mo::CoordSys mCs;
  QWidget mOwner;
  MoMapInfo mTool;
};

// 识别图层 names every layer: its standard's name, else its name in the
// layer list, else its file's name; never "未知图层" for a layer it shows.
TEST_F(IdentifyWindow, TheIdentifiedLayerIsNamedWithoutAStandard) {
  const struct {
    const char* listName;
    const char* shown;
  } cases[] = {{"我的面", "我的面"}, {"", "面A"}, {"  ", "面A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listName);
    mMap->Layers().Item(0).AsMapLayer()->SetName(QString::fromUtf8(c.listName));
    IdentifyAll();
    EXPECT_EQ(w().Label2->text(), QString::fromUtf8(c.shown));
  }
  const mo::MapLayer layer = *mMap->Layers().Item(0).AsMapLayer();
  EXPECT_EQ(frmInfo::LayerTitle(layer, QStringLiteral("林区")), QStringLiteral("林区"));
  EXPECT_EQ(frmInfo::LayerTitle(layer, QStringLiteral("未知图层")), QStringLiteral("面A"));
}

TEST_F(IdentifyWindow, EveryVisibleFeatureWithinThreePixelsIsListedInLayerOrder) {
  IdentifyAll();
  EXPECT_TRUE(w().isVisible());
  EXPECT_EQ(Items(w().Combo1), (QStringList{"面A", "线", "面B"}));
  EXPECT_EQ(w().Label1->text(), QStringLiteral("3个对象:"));
  EXPECT_TRUE(w().windowTitle().startsWith(QStringLiteral("点击:X=38500015,Y=4500015")))
      << w().windowTitle().toStdString();
  EXPECT_EQ(w().Combo1->currentIndex(), 0);
  EXPECT_EQ(w().Label3->text(), QStringLiteral("面"));
  EXPECT_EQ(w().Label2->text(), QStringLiteral("面A")) << "no symbol file: the name in the layer list";
  EXPECT_TRUE(w().Label6->text().startsWith(QStringLiteral("投影="))) << w().Label6->text().toStdString();
  EXPECT_TRUE(Column(w().ListView1, 1).contains(QStringLiteral("图斑编号")));
  EXPECT_EQ(Column(w().ListView1, 2).at(Column(w().ListView1, 1).indexOf(QStringLiteral("图斑编号"))),
            QStringLiteral("A15"));

  // Each entry shows its own record.
  w().ChooseObject(1);
  EXPECT_EQ(w().Label3->text(), QStringLiteral("线"));
  EXPECT_TRUE(Column(w().ListView1, 2).contains(QStringLiteral("L1")));
  w().ChooseObject(2);
  EXPECT_TRUE(Column(w().ListView1, 2).contains(QStringLiteral("B20")));
}

TEST_F(IdentifyWindow, TheWindowOpensTallEnoughToReadFifteenAttributeRows) {
  IdentifyAll();
  QTreeView* list = w().ListView1->View();
  const int row = list->sizeHintForRow(0);
  ASSERT_GT(row, 0);
  EXPECT_GE(list->viewport()->height() / row, 12) << list->viewport()->height() << " px of rows " << row;
}

TEST_F(IdentifyWindow, TheToleranceIsThreePixelsAndANothingClickClosesTheWindow) {
  // 4 pixels a unit: 2 pixels off the line finds it, 4 pixels off finds
  // nothing and closes the open window.
  ClickAt(50, 15.5);
  EXPECT_EQ(Items(w().Combo1), QStringList{"线"});
  EXPECT_TRUE(w().isVisible());
  ClickAt(50, 16);
  EXPECT_EQ(w().ObjectCount(), 0);
  EXPECT_EQ(w().Label1->text(), QStringLiteral("0个对象:"));
  EXPECT_FALSE(w().isVisible());
}

TEST_F(IdentifyWindow, OnlyAPlainLeftClickOfATurnedOnToolIdentifies) {
  const struct {
    int button, shift;
    bool show;
  } cases[] = {{2, 0, true}, {1, 1, true}, {1, 2, true}, {1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << "/" << c.shift << "/" << c.show);
    mTool.SetShow(c.show);
    ClickAt(15, 15, c.button, c.shift);
    EXPECT_FALSE(w().isVisible());
  }
  // The controller turns the tool on with tool 4 and off with the others.
  MoShowControl::SetIdentifyFactory([] { return std::make_shared<MoMapInfo>(); });
  MoShowControl control;
  control.Ini(mMap.get(), &mOwner, nullptr, nullptr, true);
  MoShowControl::SetIdentifyFactory({});
  auto* tool = dynamic_cast<MoMapInfo*>(control.Identify());
  ASSERT_NE(tool, nullptr);
  control.SetControl(4, -1);
  EXPECT_TRUE(tool->Shown());
  control.SetControl(3, -1);
  EXPECT_FALSE(tool->Shown());
}

TEST_F(IdentifyWindow, TheVertexListShowsEachRingWithAPartRowAndMarksAClickedVertex) {
  IdentifyAll();
  EXPECT_FALSE(w().PointsLoaded()) << "filled only when its tab is shown";
  w().SSTab1->SetTab(1);
  Q_EMIT w().SSTab1->Click(0);
  ASSERT_TRUE(w().PointsLoaded());
  // Each corner of each ring once: the stored repeat of a ring's first
  // vertex that closes it is no row of its own.
  ASSERT_EQ(w().ListView2->ListItems().Count(), 9);
  EXPECT_EQ(Column(w().ListView2, 0).join(u','), QStringLiteral("1,2,3,4,5,6,7,8,9"));
  EXPECT_EQ(w().ListView2->CellText(5, 1), QStringLiteral("Part"));
  EXPECT_EQ(w().ListView2->CellText(5, 2), QStringLiteral("Part"));
  EXPECT_EQ(w().ListView2->CellText(4, 1), QStringLiteral("038500020.00"));
  EXPECT_EQ(w().ListView2->CellText(9, 1), QStringLiteral("038500040.00"));
  EXPECT_EQ(w().ListView2->CellText(1, 1), QStringLiteral("038500000.00"));
  EXPECT_EQ(w().ListView2->CellText(1, 2), QStringLiteral("4500000.00"));

  // A click on a vertex row marks it; on the part row it takes the mark off.
  w().ListView2->SetSelectedItem(w().ListView2->ListItems().Item(2));
  Q_EMIT w().ListView2->Click();
  ASSERT_TRUE(w().MarkPoint());
  EXPECT_DOUBLE_EQ(w().MarkPoint()->X(), X0);
  EXPECT_DOUBLE_EQ(w().MarkPoint()->Y(), Y0 + 20);
  w().ListView2->SetSelectedItem(w().ListView2->ListItems().Item(5));
  Q_EMIT w().ListView2->Click();
  EXPECT_FALSE(w().MarkPoint());

  // A double click copies the row; the part row copies nothing.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  Q_EMIT w().ListView2->DblClick();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
  w().ListView2->SetSelectedItem(w().ListView2->ListItems().Item(2));
  Q_EMIT w().ListView2->DblClick();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("X=038500000.00    Y=4500020.00"));
}

TEST_F(IdentifyWindow, AVertexListOfMoreThan32767RowsIsWhole) {
  mo::Points ring;
  const int n = 40000;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    ring.Add(mo::Point(X0 + 50 + 20 * std::cos(a), Y0 + 40 + 20 * std::sin(a)));
  }
  MakeLayer(mFolder, QStringLiteral("圆"), mo::moShapeTypePolygon,
            {{mo::Shape(mo::Polygon(ring)), QStringLiteral("C"), QString()}});
  ASSERT_TRUE(mMap->Layers().Add(opener_test::LayerOf(mFolder, QStringLiteral("圆"))));
  ClickAt(50, 40);
  ASSERT_EQ(Items(w().Combo1), QStringList{"圆"});
  w().SSTab1->SetTab(1);
  Q_EMIT w().SSTab1->Click(0);
  EXPECT_EQ(w().ListView2->ListItems().Count(), n) << "each vertex once";
  EXPECT_EQ(w().ListView2->CellText(n, 0), QString::number(n));
}

TEST_F(IdentifyWindow, TextExportsWriteTheListedAttributesAndTheVerticesByLine) {
  IdentifyAll();
  {
    ScriptedDialogs dialogs;
    dialogs.Save(Path("属性"));
    w().RunExport(QStringLiteral("属性信息"));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择保存文件的位置"));
  }
  QStringList expected;
  for (int i = 1; i <= w().ListView1->ListItems().Count(); ++i)
    expected << w().ListView1->CellText(i, 1) + u'=' + w().ListView1->CellText(i, 2);
  EXPECT_EQ(LinesOf(Path("属性")), expected) << "a name without extension is kept";
  EXPECT_TRUE(expected.contains(QStringLiteral("图斑编号=A15")));

  {
    ScriptedDialogs dialogs;
    dialogs.Save(Path("v.txt"));
    w().RunExport(QStringLiteral("TXT"));
  }
  EXPECT_TRUE(w().PointsLoaded());
  const QStringList vertices = LinesOf(Path("v.txt"));
  ASSERT_EQ(vertices.size(), 9) << "each vertex once";
  EXPECT_EQ(vertices[0], QStringLiteral("38500000,4500000")) << "full precision, no leading 0";
  EXPECT_EQ(vertices[3], QStringLiteral("38500020,4500000"));
  EXPECT_EQ(vertices[4], QStringLiteral("Part,Part"));
  EXPECT_NE(vertices.last(), QStringLiteral("Part,Part"));

  {
    ScriptedDialogs dialogs;
    dialogs.Save(Path("g.csv"));
    w().RunExport(QStringLiteral("CSV"));
  }
  const QStringList geo = LinesOf(Path("g.csv"));
  ASSERT_EQ(geo.size(), 9) << "each vertex once";
  const QStringList first = geo[0].split(u',');
  ASSERT_EQ(first.size(), 2);
  EXPECT_NEAR(first[0].toDouble(), 114.0, 1e-6) << "on the central meridian";
  EXPECT_NEAR(first[1].toDouble(), 40.65, 0.05);
  EXPECT_EQ(geo[4], QStringLiteral("Part,Part"));

  // A cancelled dialog writes nothing.
  ScriptedDialogs cancel;
  cancel.Cancel(ctl::DialogKind::Save);
  w().RunExport(QStringLiteral("TXT"));
}

TEST_F(IdentifyWindow, GpxShapefileAndKmlExportsReadBackWithGdal) {
  IdentifyAll();
  {
    ScriptedDialogs dialogs;
    dialogs.Save(Path("a.gpx")).Save(Path("a.shp"));
    w().RunExport(QStringLiteral("GPX"));
    w().RunExport(QStringLiteral("Shape文件"));
  }
  EXPECT_EQ(OgrFeatureCount(Path("a.gpx"), nullptr, "routes"), 2) << "one route a ring";
  // A route walks the ring's four corners and back to the first, once.
  EXPECT_EQ(OgrFeatureCount(Path("a.gpx"), nullptr, "route_points"), 10);
  QString id;
  EXPECT_EQ(OgrFeatureCount(Path("a.shp"), &id), 1);
  EXPECT_EQ(id, QStringLiteral("A15"));
  EXPECT_TRUE(QFile::exists(Path("a.prj")));

  // The KML writer asks in its own dialog.
  bool asked = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<frmSetKml*>(top);
      if (!d || !d->isVisible()) continue;
      asked = true;
      d->Text2->setText(Path("a.kml"));
      d->Command3->click();
    }
  });
  ScriptedResponder told;
  told.Msg(vb::vbOK, QStringLiteral("KML文件已保存到：\n") + Path("a.kml"));
  w().RunExport(QStringLiteral("KML"));
  EXPECT_TRUE(asked);
  EXPECT_EQ(OgrFeatureCount(Path("a.kml")), 1) << "the object, not the picture's frame";
}

TEST_F(IdentifyWindow, FlashFillAndCentreWorkOnTheIdentifiedMap) {
  IdentifyAll();
  const mo::Rectangle before = mMap->Extent();
  w().RunCommand(QStringLiteral(" 居中 "));
  EXPECT_NEAR(mMap->Extent().Center().X(), X0 + 20, 1e-6) << "the bounding box of both rings";
  EXPECT_NEAR(mMap->Extent().Center().Y(), Y0 + 10, 1e-6);
  EXPECT_NEAR(mMap->Extent().Width(), before.Width(), 1e-6);
  w().RunCommand(QStringLiteral("盖屏"));
  // The first ring's extent doubled about its centre (the map keeps its
  // proportions, so the wider side is what shows).
  EXPECT_NEAR(mMap->Extent().Center().X(), X0 + 10, 1e-6);
  EXPECT_NEAR(mMap->Extent().Center().Y(), Y0 + 10, 1e-6);
  EXPECT_GE(mMap->Extent().Width(), 40 - 1e-6);
  EXPECT_LE(mMap->Extent().Width(), 54);
  w().RunCommand(QStringLiteral("闪烁"));
  w().RunCommand(QStringLiteral("返回"));
  EXPECT_FALSE(w().isVisible());
}

TEST_F(IdentifyWindow, TheWordReportHoldsThePictureTheAttributesAndTheCoordinates) {
  IdentifyAll();
  ShellRecorder shell;
  w().RunCommand(QStringLiteral("导出"));  // the button itself: the report
  ASSERT_FALSE(w().LastReport().isEmpty());
  EXPECT_EQ(shell.opened, QStringList{w().LastReport()});
  EXPECT_EQ(w().SSTab1->Caption(), QStringLiteral("图形信息"));
  office::Document doc;
  ASSERT_TRUE(doc.Open(w().LastReport()));
  const QStringList p = doc.Paragraphs();
  const QString stars35(35, u'*'), stars34(34, u'*');
  ASSERT_GE(p.size(), 6);
  EXPECT_EQ(p[0], stars35 + QStringLiteral("图形信息") + stars34);
  EXPECT_TRUE(p[1].startsWith(QStringLiteral("比例尺 1:"))) << p[1].toStdString();
  EXPECT_EQ(p[1], QStringLiteral("比例尺 1:") + QString::number(w().PictureScale()));
  EXPECT_TRUE(p.contains(stars35 + QStringLiteral("属性信息") + stars34));
  EXPECT_TRUE(p.contains(QStringLiteral("图斑编号=A15")));
  EXPECT_TRUE(p.contains(QStringLiteral("坐标参数:") + w().Label6->text() + QStringLiteral(",精度=2")));
  EXPECT_TRUE(p.contains(QStringLiteral("1      038500000.00,4500000.00")));
  EXPECT_TRUE(p.contains(QStringLiteral("5      Part,Part")));
  EXPECT_EQ(p.last(), QStringLiteral("9      038500040.00,4500000.00")) << "each vertex once";

  // A line of two vertices numbers each; the report of full precision says -1.
  myExportSiteDecimal() = -1;
  w().ChooseObject(1);
  w().RunCommand(QStringLiteral("导出"));
  ASSERT_TRUE(doc.Open(w().LastReport()));
  const QStringList q = doc.Paragraphs();
  EXPECT_TRUE(q.contains(QStringLiteral("坐标参数:") + w().Label6->text() + QStringLiteral(",精度=-1")));
  EXPECT_TRUE(q.contains(QStringLiteral("1      038500000,4500015")));
  EXPECT_TRUE(q.contains(QStringLiteral("2      038500060,4500015")));
}

TEST_F(IdentifyWindow, DeleteAsksOnOtherLayersAndGoesThroughTheRegisterOnItsOwn) {
  const auto count = [this](const char* layer) {
    return opener_test::LayerOf(mFolder, QString::fromUtf8(layer)).Records()->Count();
  };
  // Without editing allowed nothing happens and nothing is asked.
  mTool.Ini(mMap.get(), &mOwner, false);
  IdentifyAll(2);
  {
    ScriptedResponder none;
    w().Command3->click();
  }
  EXPECT_EQ(count("面B"), 1);

  mTool.Ini(mMap.get(), &mOwner, true);
  IdentifyAll(2);
  {
    ScriptedResponder no;
    no.Msg(vb::vbNo, QStringLiteral("确定要删除“面B”的这个对象吗？"));
    w().Command3->click();
  }
  EXPECT_EQ(count("面B"), 1);
  EXPECT_TRUE(w().EntryRecordset(2));
  {
    ScriptedResponder yes;
    yes.Msg(vb::vbYes, QStringLiteral("确定要删除“面B”的这个对象吗？"));
    w().Command3->click();
  }
  EXPECT_EQ(count("面B"), 0);
  EXPECT_FALSE(w().EntryRecordset(2));
  EXPECT_EQ(w().ObjectCount(), 3) << "the list still shows the deleted object";

  // A layer of the register: its own deletion decides, and the window asks
  // nothing itself.
  std::vector<QString> asked;
  frmInfo::RegisterDeletion answer = frmInfo::RegisterDeletion::Kept;
  frmInfo::SetRegisterDeleter([&](mo::Map*, const mo::MapLayer& layer,
                                  const std::shared_ptr<mo::Recordset>&, int) {
    if (layer.Name() != QStringLiteral("面A")) return frmInfo::RegisterDeletion::NotRegister;
    asked.push_back(layer.Name());
    return answer;
  });
  ClickAt(15, 15);
  ASSERT_EQ(Items(w().Combo1), (QStringList{"面A", "线"}));
  {
    ScriptedResponder none;
    w().Command3->click();
  }
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(w().EntryRecordset(0)) << "refused: the entry stays";
  EXPECT_EQ(count("面A"), 1);
  answer = frmInfo::RegisterDeletion::Deleted;
  {
    ScriptedResponder none;
    w().Command3->click();
  }
  EXPECT_FALSE(w().EntryRecordset(0));
}

TEST_F(IdentifyWindow, AFileNamedByAnAttributeOpensOnlyWhenItIsADocumentOrPictureAndTheUserAgrees) {
  const QString photo = Path("p.jpg");
  opener_test::WriteBytes(photo, QByteArray("\xFF\xD8\xFF\xE0 not much of a picture", 26));
  const QString script = Path("run.jpg");
  opener_test::WriteBytes(script, "#!/bin/sh\necho hi\n");
  const QString program = Path("setup.exe");
  opener_test::WriteBytes(program, "MZ");
  QDir().mkpath(Path("folder.png"));
  QFile::link(Path("run.sh"), Path("link.png"));
  opener_test::WriteBytes(Path("run.sh"), "#!/bin/sh\necho hi\n");

  const struct {
    QString value;
    bool openable;
  } cases[] = {{photo, true},          {QStringLiteral(" ") + photo + QStringLiteral(" "), true},
               {script, false},         {program, false},
               {Path("folder.png"), false}, {Path("link.png"), false},
               {Path("missing.jpg"), false}, {QString(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    EXPECT_EQ(!AttributeFile::OpenableFile(c.value).isEmpty(), c.openable);
  }

  // Shift+click on the row of 照片 asks, and opens on Yes only.
  MakeLayer(mFolder, QStringLiteral("照片层"), mo::moShapeTypePoint,
            {{mo::Shape(mo::Point(X0 + 80, Y0 + 60)), QStringLiteral("P"), photo}});
  ASSERT_TRUE(mMap->Layers().Add(opener_test::LayerOf(mFolder, QStringLiteral("照片层"))));
  ClickAt(80, 60);
  ASSERT_EQ(Items(w().Combo1), QStringList{"照片层"});
  const int row = Column(w().ListView1, 1).indexOf(QStringLiteral("照片")) + 1;
  ASSERT_GT(row, 0);
  QTreeView* view = w().ListView1->View();
  view->scrollToTop();
  w().ListView1->Refresh();
  const QRect rect = view->visualRect(view->model()->index(row - 1, 0));
  ShellRecorder shell;
  for (const int answer : {vb::vbNo, vb::vbYes}) {
    ScriptedResponder answers;
    answers.Msg(answer, QStringLiteral("打开文件“%1”吗？").arg(QDir::toNativeSeparators(photo)));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, rect.center());
  }
  EXPECT_EQ(shell.opened, QStringList{photo});
}

TEST_F(IdentifyWindow, ADoubleClickOpensTheEditorOfTheFieldWhenEditingIsAllowed) {
  std::vector<std::pair<QString, InfoEditRequest>> opened;
  for (const char* name : {"frmInfoEdit", "frmInfoEditPic"})
    frmInfo::SetEditorOpener(QString::fromUtf8(name), [&opened, name](const InfoEditRequest& r) {
      opened.emplace_back(QString::fromUtf8(name), r);
    });
  IdentifyAll();
  const QStringList fields = Column(w().ListView1, 1);
  for (const char* field : {"图斑编号", "照片"}) {
    w().ListView1->SetSelectedItem(w().ListView1->ListItems().Item(fields.indexOf(QString::fromUtf8(field)) + 1));
    Q_EMIT w().ListView1->DblClick();
  }
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].first, QStringLiteral("frmInfoEdit"));
  EXPECT_EQ(opened[0].second.FieldName, QStringLiteral("图斑编号"));
  EXPECT_EQ(opened[0].second.FieldValue, QStringLiteral("A15"));
  EXPECT_EQ(opened[0].second.ShapType, QStringLiteral("面"));
  EXPECT_EQ(opened[0].second.MapLayer1.Name(), QStringLiteral("面A"));
  EXPECT_EQ(opened[0].second.OwnerForm, &w());
  EXPECT_EQ(opened[1].first, QStringLiteral("frmInfoEditPic"));

  // The editor's call back lists the record again.
  w().ListView1->ListItems().Clear();
  opened[0].second.Reload();
  EXPECT_EQ(Column(w().ListView1, 1), fields);

  // Without editing allowed a double click does nothing.
  mTool.Ini(mMap.get(), &mOwner, false);
  IdentifyAll();
  w().ListView1->SetSelectedItem(w().ListView1->ListItems().Item(1));
  Q_EMIT w().ListView1->DblClick();
  EXPECT_EQ(opened.size(), 2u);
  for (const char* name : {"frmInfoEdit", "frmInfoEditPic"}) frmInfo::SetEditorOpener(QString::fromUtf8(name), {});
}

TEST_F(IdentifyWindow, EnterPressesNoButtonAndTheDeleteQuestionDefaultsToNo) {
  const auto count = [this] { return opener_test::LayerOf(mFolder, QStringLiteral("面B")).Records()->Count(); };
  IdentifyAll(2);  // 面B: a layer the window deletes from itself, after asking
  for (QPushButton* b : w().findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
  }
  {
    ScriptedResponder none;  // any question fails the test
    // Enter after choosing from the object list, after clicking a tab and
    // in the attribute list.
    w().Combo1->setFocus();
    QTest::keyClick(w().Combo1, Qt::Key_Return);
    w().SSTab1->SetTab(1);
    Q_EMIT w().SSTab1->Click(0);
    QTest::keyClick(w().SSTab1, Qt::Key_Return);
    QTest::keyClick(w().ListView2->View(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(w().ListView1->View(), Qt::Key_Return);
  }
  EXPECT_TRUE(w().EntryRecordset(2));
  EXPECT_EQ(count(), 1);

  // 删除 asks with 否 as the default answer.
  ScriptedResponder no;
  no.Msg(vb::vbNo, QStringLiteral("确定要删除“面B”的这个对象吗？"));
  w().Command3->click();
  ASSERT_EQ(no.Prompts().size(), 1u);
  EXPECT_EQ(no.Prompts()[0].buttons & (vb::vbDefaultButton2 | vb::vbDefaultButton3), vb::vbDefaultButton2);
  EXPECT_EQ(count(), 1);
}

TEST_F(IdentifyWindow, DeleteIsOfferedOnlyWhereTheLayerCanBeWritten) {
  // A drawing that cannot be written (as a CAD layer) on top of the others.
  std::vector<mo::shp::Geometry> shapes{
      *mo::shp::FromShape(mo::Shape(mo::Polygon(Ring(10, 10, 10, 10))), mo::moShapeTypePolygon)};
  mo::MapLayer drawing;
  drawing.SetGeoDataset(mo::GeoDataset::FromStore(
      mo::FeatureStore::InMemory(mo::moShapeTypePolygon, TableOf({{"ID", mo::moLong, 8}}), std::move(shapes),
                                 {QVariantList{1}}, mCs),
      QStringLiteral("图纸")));
  drawing.SetName(QStringLiteral("图纸"));
  ASSERT_TRUE(mMap->Layers().Add(drawing));
  ClickAt(15, 15);
  ASSERT_EQ(Items(w().Combo1), (QStringList{"图纸", "面A", "线", "面B"}));
  EXPECT_FALSE(w().Command3->isEnabled()) << "the drawing cannot be written";
  {
    ScriptedResponder none;
    w().Command3->click();
  }
  w().ChooseObject(3);
  EXPECT_TRUE(w().Command3->isEnabled());
  {
    ScriptedResponder yes;
    yes.Msg(vb::vbYes, QStringLiteral("确定要删除“面B”的这个对象吗？"));
    w().Command3->click();
  }
  EXPECT_FALSE(w().EntryRecordset(3));
  EXPECT_FALSE(w().Command3->isEnabled()) << "the deleted object is gone";
  w().ChooseObject(1);
  EXPECT_TRUE(w().Command3->isEnabled());

  // An identify without editing allowed (the CAD viewer's) offers no 删除.
  mTool.Ini(mMap.get(), &mOwner, false);
  ClickAt(15, 15);
  w().ChooseObject(1);
  EXPECT_FALSE(w().Command3->isEnabled());
}

TEST_F(IdentifyWindow, ALayerInAnotherSystemIsFoundAndFramedWhereTheMapDrawsIt) {
  // A square of Xian 1980 / 3-degree zone 38 without the zone number
  // (EPSG:2383) at (60, 40) of the map's CGCS2000 units, drawn carried.
  mo::ProjCoordSys xian80;
  ASSERT_TRUE(xian80.SetType(2383));
  const mo::Shape square =
      mo::Transform(mCs, mo::CoordSys(xian80), mo::Shape(mo::Polygon(Ring(60, 40, 10, 10))));
  ASSERT_FALSE(square.IsNothing());
  ASSERT_LT(square.Extent().MinX(), 1000000) << "the layer's own numbers";
  MakeLayer(mFolder, QStringLiteral("西安80"), mo::moShapeTypePolygon, {{square, QStringLiteral("X1"), QString()}},
            mo::ToEsriWkt(mo::CoordSys(xian80)).toLatin1());
  ASSERT_TRUE(mMap->Layers().Add(opener_test::LayerOf(mFolder, QStringLiteral("西安80"))));
  mMap->SetCoordinateSystem(mCs);
  mMap->SetExtent(mo::Rectangle(X0, Y0 + 75, X0 + 100, Y0));

  ClickAt(65, 45);
  ASSERT_EQ(Items(w().Combo1), QStringList{"西安80"});
  EXPECT_TRUE(Column(w().ListView1, 2).contains(QStringLiteral("X1")));
  // 2 pixels outside its edge (4 pixels a unit) is within the tolerance.
  ClickAt(70.5, 45);
  EXPECT_EQ(Items(w().Combo1), QStringList{"西安80"});
  ClickAt(71, 45);
  EXPECT_EQ(w().ObjectCount(), 0);

  // The commands frame it on the map's numbers.
  ClickAt(65, 45);
  w().RunCommand(QStringLiteral("居中"));
  EXPECT_NEAR(mMap->Extent().Center().X(), X0 + 65, 1e-3);
  EXPECT_NEAR(mMap->Extent().Center().Y(), Y0 + 45, 1e-3);
  w().RunCommand(QStringLiteral("盖屏"));
  EXPECT_NEAR(mMap->Extent().Center().X(), X0 + 65, 1e-3);
  EXPECT_LE(mMap->Extent().Width(), 30);
  mMap->SetCoordinateSystem(mo::CoordSys());
}

}  // namespace
