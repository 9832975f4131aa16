#pragma once
// A small project made in code for the registry tests: the built template
// database and the two template layers copied into a temporary project
// folder, the database opened as myDbProject(), the system database and the
// layer standard linked, and helpers that add regions, households, patches
// (rows and features), link rows and co-owners. Every helper writes through
// myDbProject() with its values quoted.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Line.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
#include "platform/vb/App.h"
#include "standards/MoLayerStandard.h"

namespace testing_support {

class ProjectFixture {
 public:
  // Makes and opens the project; Ready() tells whether every step worked.
  ProjectFixture() {
    if (!mDir.isValid()) return;
    Folder = mDir.path() + QStringLiteral("/工程/");
    QDir().mkpath(Folder);
    const QString model = vb::App::Path() + QStringLiteral("/Model/");
    for (const QString& base : {QStringLiteral("林区"), QStringLiteral("林带")})
      for (const QString& ext : {QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf"),
                                 QStringLiteral(".prj"), QStringLiteral(".cpg")})
        QFile::copy(model + base + ext, Folder + base + ext);
    DbPath = Folder + QStringLiteral("林权.fpd");
    if (!QFile::copy(model + QStringLiteral("林权.fpd"), DbPath)) return;
    if (!myDbProject().OpenDataBaseAccess(DbPath, mySettings().DatabasePassword(), false)) return;
    if (!OpenSystemDataBase(false)) return;
    if (!myMoLayerStandard().DataBaseLink(myDbSystem().myConnectionString, false)) return;
    Polygon = OpenLayer(QStringLiteral("林区"));
    Line = OpenLayer(QStringLiteral("林带"));
    mReady = Polygon && Line;
  }
  ~ProjectFixture() { myDbProject().CloseDataBase(); }
  ProjectFixture(const ProjectFixture&) = delete;
  ProjectFixture& operator=(const ProjectFixture&) = delete;

  bool Ready() const { return mReady; }

  static QString Q(const QString& s) { return VBDbOper::TextLiteral(s); }
  static bool Exec(const QString& sql) { return myDbProject().Query(sql, false); }
  // The first column of the first row of `sql` as text ("" when none).
  static QString Scalar(const QString& sql) {
    ado::Recordset rs;
    if (!myDbProject().Query(sql, rs, false) || rs.Eof()) return QString();
    return rs.Fields(0).Value().toString();
  }
  // The first column of every row of `sql`.
  static QStringList Column(const QString& sql) {
    QStringList out;
    ado::Recordset rs;
    if (!myDbProject().Query(sql, rs, false)) return out;
    for (; !rs.Eof(); rs.MoveNext()) out.append(rs.Fields(0).Value().toString());
    return out;
  }

  // A township (8 digits) and one of its villages (10 digits).
  static bool AddVillage(const QString& village, const QString& villageName,
                         const QString& townshipName = QStringLiteral("红山镇")) {
    Exec(QStringLiteral("insert into 地区管理 (编号,名称) values (%1,%2)")
             .arg(Q(village.left(8)), Q(townshipName)));
    return Exec(QStringLiteral("insert into 地区管理 (编号,名称) values (%1,%2)")
                    .arg(Q(village), Q(villageName)));
  }
  static bool AddHousehold(const QString& id, const QString& village, const QString& name) {
    return Exec(QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人) values (%1,%2,%3)")
                    .arg(Q(id), Q(village), Q(name)));
  }
  // A patch row (and, with `survey`, its 调查 row) and the household's link
  // row with 图斑号 `number`.
  static bool AddPatch(const QString& household, const QString& id, int number,
                       const QString& village, const QString& land, const QString& trees,
                       const QString& type = QStringLiteral("面"), bool survey = true) {
    if (!Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属,小班号) "
                             "values (%1,%2,%3,%4,%5,%6)")
                  .arg(Q(id), Q(type), Q(village), Q(land), Q(trees), QString::number(number))))
      return false;
    if (survey) Exec(QStringLiteral("insert into 调查 (图斑编号) values (%1)").arg(Q(id)));
    return Link(household, id, number);
  }
  static bool Link(const QString& household, const QString& patch, int number,
                   const QString& certificate = QString(), const QString& contract = QString()) {
    return Exec(QStringLiteral("insert into 林户图斑 (林户编号,图斑编号,图斑号,林权证编号,合同编号) "
                               "values (%1,%2,%3,%4,%5)")
                    .arg(Q(household), Q(patch), QString::number(number), Q(certificate),
                         Q(contract)));
  }
  static bool AddCoOwner(const QString& patch) {
    return Exec(QStringLiteral("insert into 共有权利人 (编号,图斑编号,户主姓名) values (%1,%2,'共有人')")
                    .arg(Q(patch + QStringLiteral("-共")), Q(patch)));
  }
  static bool AddCertificate(const QString& id, const QString& state) {
    return Exec(QStringLiteral("insert into 林权证 (编号,状态) values (%1,%2)").arg(Q(id), Q(state)));
  }

  // A feature of the polygon layer: the rectangle x0,y0 - x0+w,y0+h, its
  // ring drawn clockwise unless `counterClockwise`.
  bool AddPolygonFeature(const QString& patch, double x0, double y0, double w, double h,
                         bool counterClockwise = false) {
    mo::Points ring;
    QList<QPair<double, double>> pts = {{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}};
    if (counterClockwise) std::reverse(pts.begin(), pts.end());
    for (const auto& p : pts) ring.Add(mo::Point(p.first, p.second));
    return AddFeature(*Polygon, patch, mo::Shape(mo::Polygon(ring)));
  }
  bool AddLineFeature(const QString& patch, double x0, double y0, double x1, double y1) {
    mo::Points pts;
    pts.Add(mo::Point(x0, y0));
    pts.Add(mo::Point(x1, y1));
    return AddFeature(*Line, patch, mo::Shape(mo::Line(pts)));
  }

  QString Folder, DbPath;
  std::optional<mo::MapLayer> Polygon, Line;

 private:
  std::optional<mo::MapLayer> OpenLayer(const QString& name) const {
    mo::DataConnection dc;
    dc.SetDatabase(Folder);
    if (!dc.Connect()) return std::nullopt;
    std::shared_ptr<mo::GeoDataset> dataset = dc.FindGeoDataset(name);
    dc.Disconnect();
    if (!dataset) return std::nullopt;
    mo::MapLayer layer;
    layer.SetGeoDataset(dataset);
    layer.SetName(name);
    layer.SetTag(Folder);
    return layer;
  }
  static bool AddFeature(const mo::MapLayer& layer, const QString& patch, const mo::Shape& shape) {
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    if (!rs) return false;
    rs->AddNew();
    rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(shape));
    rs->Fields(QStringLiteral("图斑编号")).SetValue(patch);
    return rs->Update() && rs->StopEditing();
  }

  QTemporaryDir mDir;
  bool mReady = false;
};

// The user context of a test (role, county code, county name), set for the
// scope's lifetime and put back as it was afterwards.
class UserContextScope {
 public:
  UserContextScope(const QString& role, const QString& code, const QString& name)
      : mRole(myUserRole()), mCode(myUnitCode()), mName(myUnitName()) {
    myUserRole() = role;
    myUnitCode() = code;
    myUnitName() = name;
  }
  ~UserContextScope() {
    myUserRole() = mRole;
    myUnitCode() = mCode;
    myUnitName() = mName;
  }
  UserContextScope(const UserContextScope&) = delete;
  UserContextScope& operator=(const UserContextScope&) = delete;

 private:
  QString mRole, mCode, mName;
};

}  // namespace testing_support
