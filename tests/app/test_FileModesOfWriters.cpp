// Every writer of files follows one rule for their modes: in a folder of the
// user's own each new file is the user's alone (0600, folders 0700); in a
// folder shared on purpose (2775) it is the group's too (0664, folders 2775,
// the folder's group); a file written again keeps the mode it had. Each
// writer runs in both folders, and every file and folder found afterwards is
// checked, so that a temporary or sibling file a writer leaves shows too.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <functional>

#include "coords/MoProjection.h"
#include "coordwin/frmSetProjectProjection.h"
#include "foundation/VBFile.h"
#include "gps/MoGpx.h"
#include "map/core/MoShapFile.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/office/Document.h"
#include "platform/office/Workbook.h"
#include "platform/vb/App.h"
#include "tests/support/FolderModes.h"

namespace {

using namespace testing_support;

QString Model() { return vb::App::Path() + QStringLiteral("/Model/"); }

struct Writer {
  const char* what;
  std::function<bool(const QString& folder)> write;
};

// A project folder as 新建工程 makes it from the templates.
bool NewProjectIn(const QString& folder) {
  MoShapFile files;
  QString made = folder;
  return myVBFile().CreateDir(made) &&
         files.CopyShap(Model() + QStringLiteral("林区.shp"), folder + QStringLiteral("/林区.shp")) &&
         files.CopyShap(Model() + QStringLiteral("林带.shp"), folder + QStringLiteral("/林带.shp")) &&
         (QFileInfo::exists(folder + QStringLiteral("/林权.fpd")) ||
          vb::App::CopyPrivate(Model() + QStringLiteral("林权.fpd"), folder + QStringLiteral("/林权.fpd")));
}

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"docx", [](const QString& f) {
         office::Document d;
         return d.New().ok() && d.SaveAs(f + QStringLiteral("/文档.docx")).ok();
       }},
      {"xlsx", [](const QString& f) {
         office::Workbook w;
         return w.New().ok() && w.SaveAs(f + QStringLiteral("/表格.xlsx")).ok();
       }},
      {"PDF and PNG of a map", [](const QString& f) {
         mo::Map map;
         map.resize(200, 150);
         return map.PrintMap(QStringLiteral("地图"), f + QStringLiteral("/地图.pdf"), true) &&
                map.ExportMap(mo::moExportPNG, f + QStringLiteral("/地图.png"), 1.0);
       }},
      {"text", [](const QString& f) {
         return myVBFile().OutputText(f + QStringLiteral("/列表.txt"), {QStringLiteral("一行")});
       }},
      {"GPX", [](const QString& f) {
         const mo::CoordSys cs = myMoProjection().ReadCoordinateSystemFile(Model() + QStringLiteral("林区.shp"));
         const mo::Point p(38500000, 4500000);  // in zone 38 of the template's system
         return MoGpx().ExportGPXFile2(mo::ShapeRef(p), QStringLiteral("点"), cs, f + QStringLiteral("/航点.gpx"));
       }},
      {"new project and a layer exported", [](const QString& f) {
         const QString project = f + QStringLiteral("/工程");
         if (!NewProjectIn(project)) return false;
         mo::DataConnection dc;
         dc.SetDatabase(project);
         if (!dc.Connect()) return false;
         mo::MapLayer layer;
         layer.SetGeoDataset(dc.FindGeoDataset(QStringLiteral("林区")));
         const std::shared_ptr<mo::Recordset> rs = layer.Records();
         return rs && rs->Export(f + QStringLiteral("/导出.shp"),
                                 myMoProjection().ReadCoordinateSystemFile(project + QStringLiteral("/林区.shp")));
       }},
      {"工程坐标系统", [](const QString& f) {
         const QString project = f + QStringLiteral("/原工程");
         if (!NewProjectIn(project)) return false;
         QString error;
         const mo::CoordSys cs = myMoProjection().ReadCoordinateSystemFile(project + QStringLiteral("/林区.shp"));
         const QString target = f + QStringLiteral("/转换工程");
         QString made = target;
         return myVBFile().CreateDir(made) &&
                frmSetProjectProjection::WriteConvertedProject(project, target, cs, &error);
       }},
  };
  return writers;
}

}  // namespace

TEST(FileModesOfWriters, EveryWriterFollowsTheOneRuleInAPrivateAndASharedFolder) {
  const mode_t before = ::umask(077);  // as the program runs
  for (const ModePlace& place : kModePlaces) {
    for (const Writer& w : Writers()) {
      SCOPED_TRACE(std::string(place.what) + " folder, " + w.what);
      QTemporaryDir dir;
      MakeModePlace(dir.path(), place);
      ASSERT_TRUE(w.write(dir.path()));
      ExpectNewModes(dir.path(), place);
      GiveOwnModes(dir.path());
      ASSERT_TRUE(w.write(dir.path()));
      ExpectOwnModes(dir.path());
    }
  }
  ::umask(before);
}
