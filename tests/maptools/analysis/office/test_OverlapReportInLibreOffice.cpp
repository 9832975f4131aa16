// The overlap and change reports of a projected layer, opened by LibreOffice:
// the heading with the datum of the layer's geographic system, the header
// line, the field and measure lines and the vertex lists in degree text
// (overlap) and decimal degrees (change).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include "coords/MoProjection.h"
#include "maptools/analysis/OverlapReport.h"
#include "platform/vb/Conversion.h"
#include "platform/win/Shell.h"
#include "tests/maptools/analysis/OverlapFixture.h"
#include "tests/support/LibreOffice.h"

namespace {

using overlaptest::Box;

TEST(OverlapReportInLibreOffice, BothReportsOfAProjectedLayerOpenWithTheirLines) {
  if (!testing_support::HasLibreOffice()) GTEST_SKIP() << "no soffice";
  QTemporaryDir dir;
  const QString folder = dir.path();
  mo::ProjCoordSys gk;
  ASSERT_TRUE(gk.SetType(overlaptest::kZone));
  // In 39500000 the leading 39 is the zone and 500000 the false easting, so the square's left edge
  // lies on the central meridian.
  constexpr double X0 = 39500000, Y0 = 4429000;
  overlaptest::MakeLayer(folder, QStringLiteral("林班"), 23,
                         {{Box(X0, Y0, X0 + 100, Y0 + 100), QStringLiteral("甲"), 12.5}});
  // Written beside the shapefile before LayerOf opens it; the layer takes its projected system
  // from this file, as the check below confirms.
  ASSERT_TRUE(gk.Export(folder + QStringLiteral("/林班.prj")));
  mo::Map map;
  map.resize(400, 300);
  map.show();
  mo::MapLayer layer = overlaptest::LayerOf(folder, QStringLiteral("林班"));
  ASSERT_TRUE(layer.CoordinateSystem().IsProjected());
  ASSERT_TRUE(map.Layers().Add(layer));
  QStringList opened;
  // Catches the reports instead of launching a viewer. The handler refers to the local list
  // opened, so it must not stay installed after the test.
  const win::ShellHandler before = win::SetShellHandler([&opened](const QUrl& url) {
    opened << url.toLocalFile();
    return true;
  });
  frmAnalysisOverLap w;
  w.Map1 = &map;
  w.show();
  w.Combo1->setCurrentIndex(0);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent by
  // hand.
  Q_EMIT w.Combo1->activated(0);
  w.ListView2->ListItems().Item(1).SetChecked(true);
  // The drawn shape spans x 50 to 150 and y -10 to 50 from the corner (X0, Y0). It cuts 50 × 50 =
  // 2500 m² from the lower right of the 100 × 100 square.
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {X0 + 50, Y0 - 10}, {X0 + 50, Y0 + 50}, {X0 + 150, Y0 + 50}, {X0 + 150, Y0 - 10}}) {
    const ctl::ListItem item = w.ListView1->ListItems().Add(QString::number(w.ListView1->ListItems().Count() + 1));
    item.SetSubItems(1, vb::CStr(x));
    item.SetSubItems(2, vb::CStr(y));
  }
  // As the next draw of the map does.
  w.BuildAnalysisShape();
  ASSERT_FALSE(w.AnalysisShape.IsNothing());
  w.Command12->click();
  // Read before the next click, since LastReport then names the other report.
  const QString overlap = w.LastReport();
  w.Command13->click();
  const QString change = w.LastReport();
  // Put back before the fatal checks below, any of which would return from the test at once.
  win::SetShellHandler(before);
  ASSERT_FALSE(overlap.isEmpty());
  ASSERT_FALSE(change.isEmpty());
  ASSERT_TRUE(testing_support::ConvertToPdf({overlap, change}, dir.path(), dir.path()));
  const QString note = myMoProjection().GetCoordinateSystemInfo(gk.GeoCoordSys());
  const QString stars(38, u'*');
  // The corner inside the polygon: (X0 + 100, Y0) in the layer's own
  // geographic system.
  double lon = X0 + 100, lat = Y0;
  // Converts in place from the projected to the geographic system, one point.
  ASSERT_TRUE(gk.GeoCoordSys().TransformXY(gk, &lon, &lat, 1));
  QString text = testing_support::ConvertedPdfText(overlap, dir.path());
  // One 亩 is 10000/15 m², so 2500 m² gives 3.75, and the perimeter is 4 × 50 = 200. Expected lines
  // lose their spaces to match the extracted text. Here latitude comes first.
  for (const QString& line :
       {QStringLiteral("共1重叠要素,详细结果如下(坐标系统:") + note + QStringLiteral("):"),
        stars + QStringLiteral("[1]") + stars, QStringLiteral("名称=甲"), QStringLiteral("重叠面积=3.75亩"),
        QStringLiteral("重叠周长=200米"), QStringLiteral("重叠部分的坐标信息如下:"),
        OverlapShape::ToDms(lat) + u',' + OverlapShape::ToDms(lon)})
    EXPECT_TRUE(text.contains(QString(line).remove(u' '))) << line.toStdString() << "\n" << text.toStdString();
  text = testing_support::ConvertedPdfText(change, dir.path());
  // 10000 m² is 15 亩, less 3.75 leaves 11.25. Cutting a corner notch keeps the outline at 400 m,
  // hence a perimeter change of 0.
  for (const QString& line :
       {QStringLiteral("共1重叠要素,详细变更如下(坐标系统:") + note + QStringLiteral("):"),
        QStringLiteral("变更前的面积=15亩"), QStringLiteral("变更后的面积=11.25亩"), QStringLiteral("变更面积=3.75亩"),
        QStringLiteral("变更周长=0米"), QStringLiteral("变更后的坐标信息如下:")})
    EXPECT_TRUE(text.contains(QString(line).remove(u' '))) << line.toStdString() << "\n" << text.toStdString();
  double lon0 = X0, lat0 = Y0;
  // The corner (X0, Y0) lies outside the cut and so remains a vertex of the changed polygon.
  ASSERT_TRUE(gk.GeoCoordSys().TransformXY(gk, &lon0, &lat0, 1));
  EXPECT_TRUE(text.contains(vb::CStr(lon0) + u',' + vb::CStr(lat0))) << "decimal degrees, longitude first";
}

}  // namespace
