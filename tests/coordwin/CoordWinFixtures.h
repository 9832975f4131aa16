#pragma once
// Fixtures of the coordinate-system windows: a program folder of its own
// (Model with the built coordinate-system library but no templates), small
// projects in a Beijing 1954 zone, a main window stand-in, snapshots of
// folders, and cs2cs as the reference for converted coordinates.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <tuple>
#include <vector>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "coordwin/MainWindowLink.h"
#include "map/core/MoOpenShp.h"
#include "map/display/frmLegend.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Line.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/App.h"

namespace coordwin_test {

// EPSG codes of the systems used: Beijing 1954 and CGCS2000 3-degree
// Gauss-Krüger zone 38 (central meridian 114°).
constexpr int kBeijing1954Zone38 = 2414;
constexpr int kCgcs2000Zone38 = 4526;

inline mo::CoordSys System(int code) {
  mo::GeoCoordSys g;
  if (g.SetType(code)) return g;
  mo::ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code)) << code;
  return p;
}

inline QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Put(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(data), data.size());
}

// Every file below `folder` (hidden ones too) by relative path, with its bytes.
inline QMap<QString, QByteArray> Snapshot(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    files.insert(QDir(folder).relativeFilePath(f), Bytes(f));
  }
  return files;
}

// The vertices of a layer's first shapes, in record order, and the value of
// its field 编号 for each record.
struct LayerContent {
  std::vector<std::pair<double, double>> vertices;
  QStringList ids;
};

inline LayerContent ReadLayer(const QString& shp) {
  LayerContent out;
  MoOpenShp opener;
  const std::shared_ptr<mo::Recordset> rs = opener.GetRecordset(shp);
  EXPECT_NE(rs, nullptr) << shp.toStdString();
  if (!rs) return out;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    out.ids << rs->Fields(QStringLiteral("编号")).Value().toString();
    const mo::Shape shape = rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    const mo::Parts* parts = shape.AsPolygon()  ? &shape.AsPolygon()->Parts()
                             : shape.AsLine()   ? &shape.AsLine()->Parts()
                                                : nullptr;
    if (!parts) continue;
    for (int p = 0; p < parts->Count(); ++p)
      for (int i = 0; i < parts->Item(p).Count(); ++i)
        out.vertices.emplace_back(parts->Item(p).Item(i).X(), parts->Item(p).Item(i).Y());
  }
  return out;
}

// A shapefile of polygons (type 23) or lines (22) with a text field 编号, one
// record per origin, a 200 m square or diagonal at each.
inline void MakeLayer(const QString& folder, const QString& name, int type,
                      const std::vector<std::pair<double, double>>& origins) {
  mo::DataConnection c;
  c.SetDatabase(folder);
  ASSERT_TRUE(c.Connect()) << folder.toStdString();
  mo::TableDesc t;
  t.SetFieldCount(1);
  t.SetFieldName(0, QStringLiteral("编号"));
  t.SetFieldLength(0, 10);
  const auto ds = c.AddGeoDataset(name, type, t);
  ASSERT_NE(ds, nullptr) << name.toStdString();
  const auto rs = ds->Records();
  int n = 0;
  for (const auto& [x, y] : origins) {
    using mo::Point;
    mo::Points pts = type == mo::moShapeTypeLine
                         ? mo::Points{Point(x, y), Point(x + 200, y + 200)}
                         : mo::Points{Point(x, y), Point(x, y + 200), Point(x + 200, y + 200),
                                      Point(x + 200, y)};
    mo::Shape shape = type == mo::moShapeTypeLine ? mo::Shape(mo::Line(pts))
                                                  : mo::Shape(mo::Polygon(pts));
    rs->AddNew();
    rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(shape));
    rs->Fields(QStringLiteral("编号")).SetValue(QStringLiteral("%1-%2").arg(name).arg(++n));
    ASSERT_TRUE(rs->Update());
  }
  ASSERT_TRUE(rs->StopEditing());
  c.Disconnect();
}

// A project folder: 林区 (two patches) and 林带 (one line) in `cs`, their
// symbol files, and a 林权.fpd of a few bytes (the windows only copy it).
// Returns the path of 林权.fpd.
inline QString MakeProject(const QString& folder, const mo::CoordSys& cs) {
  QDir().mkpath(folder);
  MakeLayer(folder, QStringLiteral("林区"), mo::moShapeTypePolygon,
            {{38450000.0, 4500000.0}, {38461234.5, 4512345.6}});
  MakeLayer(folder, QStringLiteral("林带"), mo::moShapeTypeLine, {{38455000.0, 4505000.0}});
  MoProjection mp;
  for (const char* layer : {"林区", "林带"}) {
    const QString shp = folder + "/" + QString::fromUtf8(layer) + ".shp";
    if (!cs.IsNothing()) {
      EXPECT_TRUE(mp.WriteCoordinateSystemFile(shp, cs));
    }
    MoOpenShp().GetRecordset(shp);  // writes the default symbol file
  }
  EXPECT_TRUE(QFile::exists(folder + "/林区.xml"));
  const QString fpd = folder + "/林权.fpd";
  Put(fpd, QByteArray("SQLite format 3\0 project bytes", 31));
  return fpd;
}

// A program folder of its own for one test: Model holds the built one's
// files as links, but no templates and no SysProjection.prj; TEMP is empty.
class OwnProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    mSavedHome = qgetenv("TARVOKIN_HOME");
    mSavedSystem = mySysCoordinateSystem();
    const QString built = vb::App::Path() + "/Model";
    const QString model = mHome.path() + "/Model";
    QDir().mkpath(model);
    QDir().mkpath(mHome.path() + "/TEMP");
    const QStringList skip = {"旗县界线", "注册旗县", "林区", "林带", "SysProjection"};
    for (const QFileInfo& e : QDir(built).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (skip.contains(e.completeBaseName())) continue;
      QFile::link(e.absoluteFilePath(), model + "/" + e.fileName());
    }
    qputenv("TARVOKIN_HOME", mHome.path().toLocal8Bit());
    vb::App::ResetPath();
  }
  void TearDown() override {
    MainWindowLink::SetCurrent(nullptr);
    mySysCoordinateSystem() = mSavedSystem;
    qputenv("TARVOKIN_HOME", mSavedHome);
    vb::App::ResetPath();
  }
  QString Home() const { return mHome.path(); }
  QString Model() const { return mHome.path() + "/Model"; }
  QString Work() const { return mWork.path(); }

 private:
  QTemporaryDir mHome, mWork;
  QByteArray mSavedHome;
  mo::CoordSys mSavedSystem;
};

// The main window as these windows see it.
class FakeMainWindow : public MainWindowLink {
 public:
  FakeMainWindow() {
    map = std::make_unique<mo::Map>();
    map->resize(400, 300);
    legend = std::make_unique<frmLegend>();
    legend->IniControl(map.get());
  }
  QString ProjectPath() const override { return projectPath; }
  void CloseProject() override {
    ++closed;
    projectPath.clear();
  }
  void OpenProjectFile(const QString& path, bool isNew, bool prompt) override {
    opened.emplace_back(path, isNew, prompt);
  }
  mo::Map* Map1() override { return map.get(); }
  frmLegend* frmLegend1() override { return legend.get(); }

  QString projectPath;
  int closed = 0;
  std::vector<std::tuple<QString, bool, bool>> opened;
  std::unique_ptr<mo::Map> map;
  std::unique_ptr<frmLegend> legend;
};

// Closes the coordinate-system picker as soon as it shows: a cancelled pick.
inline void CancelPickerWhenShown() {
  QTimer::singleShot(0, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
}

// Each vertex carried from the system of `fromPrj` into that of `toPrj` by
// the cs2cs command, X first.
inline std::vector<std::pair<double, double>> Cs2cs(
    const QString& fromPrj, const QString& toPrj,
    const std::vector<std::pair<double, double>>& points) {
  QByteArray input;
  for (const auto& [x, y] : points) input += QByteArray::number(x, 'f', 6) + " " +
                                              QByteArray::number(y, 'f', 6) + "\n";
  QProcess p;
  p.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.6f"),
                                    QString::fromUtf8(Bytes(fromPrj)),
                                    QString::fromUtf8(Bytes(toPrj))});
  EXPECT_TRUE(p.waitForStarted()) << "cs2cs is installed by scripts/setup (proj-bin)";
  p.write(input);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished());
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::vector<std::pair<double, double>> out;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() >= 2) out.emplace_back(f[0].toDouble(), f[1].toDouble());
  }
  return out;
}

}  // namespace coordwin_test
