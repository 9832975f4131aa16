// The identify window's Word report of a point, opened by LibreOffice: the
// three titled sections, the scale, the attributes, and the point's single
// coordinate pair without a row number.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "coords/CoordinateGlobals.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/win/Shell.h"
#include "query/frmInfo.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/LibreOffice.h"
#include "tests/support/MoTables.h"

namespace {

// Used both as the layer's .prj and as the export system, so the coordinates should come out as
// they were stored. With a false easting of 38500000, the point at 38500010 lies 10 m east of the
// central meridian.
const char kPrj[] =
    "PROJCS[\"CGCS2000_3_Degree_GK_Zone_38\",GEOGCS[\"GCS_China_Geodetic_Coordinate_System_"
    "2000\",DATUM[\"D_China_2000\",SPHEROID[\"CGCS2000\",6378137.0,298.257222101]],PRIMEM["
    "\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Gauss_Kruger\"],"
    "PARAMETER[\"False_Easting\",38500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER["
    "\"Central_Meridian\",114.0],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_"
    "Origin\",0.0],UNIT[\"Meter\",1.0]]";

// The test writes a one-point layer, identifies the point by a simulated press on the map, exports
// the report and catches its path through the shell handler. The report then goes through
// LibreOffice to PDF, and the expected strings are looked up in the text of that.
TEST(InfoReportInLibreOffice, ThePointReportOpensWithItsSectionsAndItsCoordinatePair) {
  if (!testing_support::HasLibreOffice()) GTEST_SKIP() << "no soffice";
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  {
    // The inner block closes the connection and the .prj file at its end, so everything is on disk
    // before the map opens the layer.
    mo::DataConnection c;
    c.SetDatabase(folder);
    ASSERT_TRUE(c.Connect());
    const auto ds = c.AddGeoDataset(QStringLiteral("界桩"), mo::moShapeTypePoint,
                                    TableOf({{"图斑编号", mo::moString, 10}}));
    ASSERT_NE(ds, nullptr);
    const auto rs = ds->Records();
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(mo::Point(38500010, 4500020))));
    rs->Fields("图斑编号").SetValue(QStringLiteral("A15"));
    ASSERT_TRUE(rs->Update());
    ASSERT_TRUE(rs->StopEditing());
    QFile prj(folder + QStringLiteral("界桩.prj"));
    ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
    prj.write(kPrj);
  }
  auto map = opener_test::ShownMap();
  ASSERT_TRUE(map->Layers().Add(opener_test::LayerOf(folder, QStringLiteral("界桩"))));
  // A view of 40 m by 40 m, with the point 10 m from the left edge and 20 m from the bottom.
  map->SetExtent(mo::Rectangle(38500000, 4500040, 38500040, 4500000));
  myExportCoordinateSystem() = mo::CoordSysFromWkt(QString::fromLatin1(kPrj));
  // One decimal place: it shows in the report as 精度=1 and as the .0 on both coordinates.
  myExportSiteDecimal() = 1;

  QStringList opened;
  // Keeps the report from being opened on the desktop and notes its local path. The lambda refers
  // to the local list, so it must be replaced before the test ends.
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& url) {
    opened << url.toLocalFile();
    return true;
  });
  QWidget owner;
  frmInfo& w = myFrmInfo();
  // The press falls exactly on the stored point, so one object is expected.
  w.MapMouseDown(map.get(), &owner, false, mo::Point(38500010, 4500020));
  ASSERT_EQ(w.ObjectCount(), 1);
  w.RunExport(QStringLiteral("所有信息"));
  win::SetShellHandler(before);
  // Comparing whole lists also proves that the export opened one file and no second one.
  ASSERT_EQ(opened, QStringList{w.LastReport()});

  ASSERT_TRUE(testing_support::ConvertToPdf({w.LastReport()}, dir.path(), dir.path()));
  const QString text = testing_support::ConvertedPdfText(w.LastReport(), dir.path());
  ASSERT_FALSE(text.isEmpty());
  for (const char* part : {"图形信息", "比例尺1:", "属性信息", "图斑编号=A15", "坐标信息", "坐标参数:投影=",
                           ",精度=1", "038500010.0,4500020.0"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
  // Blanks and line ends are gone from the text: the pair follows the
  // parameter line at once, with no row number in front.
  EXPECT_TRUE(text.contains(QStringLiteral(",精度=1038500010.0,4500020.0"))) << text.toStdString();
  // The window and the export system are reached through functions and outlive this test, so later
  // tests should find the window hidden and the system empty.
  w.hide();
  myExportCoordinateSystem() = mo::CoordSys();
}

}  // namespace
