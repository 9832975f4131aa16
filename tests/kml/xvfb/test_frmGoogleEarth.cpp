// The earth window on the real globe (a real X display): a county's KML
// opened, its features listed and flown to, the window closed and opened
// again with a new client, twice.

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "kml/MoGoogleEarth.h"
#include "kml/frmGoogleEarth.h"
#include "platform/bar/ActiveBar.h"
#include "platform/ctl/TreeView.h"
#include "platform/earth/EarthClient.h"

namespace {

// A county of 12 × 12 square patches in one folder, each with its view.
QString County() {
  QString kml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
      "<Document><name>县</name><Folder><name>林区</name>");
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      const double x = 113.5 + i * 0.005, y = 40.7 + j * 0.005;
      kml += QStringLiteral("<Placemark><name>%1</name><LookAt><longitude>%2</longitude><latitude>%3</latitude>"
                            "<range>500</range></LookAt><Polygon><outerBoundaryIs><LinearRing><coordinates>"
                            "%2,%3 %4,%3 %4,%5 %2,%5 %2,%3</coordinates></LinearRing></outerBoundaryIs>"
                            "</Polygon></Placemark>")
                 .arg(i * 12 + j)
                 .arg(x, 0, 'f', 4)
                 .arg(y, 0, 'f', 4)
                 .arg(x + 0.004, 0, 'f', 4)
                 .arg(y + 0.004, 0, 'f', 4);
    }
  return kml + QStringLiteral("</Folder></Document></kml>");
}

TEST(EarthWindow, OpensACountyListsAndFliesToItsFeaturesAndStartsAgainAfterClosing) {
  const QString path = QDir::temp().filePath(QStringLiteral("earth-window-county.kml"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(County().toUtf8());
  }
  MoGoogleEarth& ge = myMoGoogleEarth();
  for (int round = 0; round < 2; ++round) {
    frmGoogleEarth* w = frmGoogleEarth::ShowForm(nullptr);
    auto* client = dynamic_cast<earth::EarthClient*>(ge.GEApp());
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->WaitReady(30000));
    ASSERT_TRUE(client->HasWebGL());
    ge.OpenKmlFile(path);
    ASSERT_TRUE(client->WaitShown(30000));
    w->ActiveBar31_ToolClick(w->ActiveBar31->Tools(QStringLiteral("加载列表")));
    QTest::qWait(100);  // the fill runs after the click
    ASSERT_EQ(w->TreeView1->Nodes().Count(), 1 + 1 + 144);
    const ctl::Node node = w->TreeView1->Nodes().Item(QStringLiteral("Node7"));
    ge.TreeView1_NodeClick(node);
    QTest::qWait(1500);
    EXPECT_EQ(ge.GEApp()->GetCamera(2).Range, 500);
    EXPECT_EQ(earth::EarthClient::RefusedRequests(), 0);
    w->ActiveBar31_ToolClick(w->ActiveBar31->Tools(QStringLiteral("返回")));
    EXPECT_EQ(ge.GEApp(), nullptr) << "closing ends the client";
    QTest::qWait(500);
    EXPECT_EQ(frmGoogleEarth::Instance(), nullptr);
  }
}

}  // namespace
