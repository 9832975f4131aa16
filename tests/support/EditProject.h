/*
 * Builds a throwaway working copy of a project on disk and gives tests short ways to draw shapes,
 * edit through the engine and read back what was stored. The constructor copies and opens
 * everything in one fixed sequence, and Ready() tells whether it got to the end, so a test asks
 * that first. Edits then go through Enter() and Save() on the one engine, while results are read
 * from two places: a layer's feature store and the project database. The database and the user
 * role are shared with the rest of the process, so one Project should live at a time.
 */
#pragma once
// A project made from the templates for the editing tests: 林区 and 林带 in
// a folder of their own (so that they can be made read-only without the
// database), the database opened as myDbProject(), a map with both layers
// and an engine; the clerk working while it lives.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <optional>

#include "data/Roles.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "editing/ExactEditSave.h"
#include "editing/MoEdit.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "tests/support/MoTables.h"

namespace edit_project {

// The points go in as given; the first one is not repeated at the end.
inline mo::Points Ring(std::initializer_list<std::pair<double, double>> pts) {
  mo::Points ring;
  for (const auto& [x, y] : pts) ring.Add(mo::Point(x, y));
  return ring;
}
// The rectangle x0,y0 - x0+w,y0+h, clockwise unless `ccw`.
inline mo::Points Rect(double x0, double y0, double w, double h, bool ccw = false) {
  // Up, right, down: Rect(0, 0, 2, 1) gives (0,0), (0,1), (2,1), (2,0), which is clockwise with y
  // pointing up.
  mo::Points r = Ring({{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}});
  if (ccw) r.Reverse();
  return r;
}
inline mo::Shape Poly(std::initializer_list<mo::Points> rings) {
  mo::Polygon p;
  for (const mo::Points& r : rings) p.Parts().Add(r);
  return mo::Shape(p);
}
inline mo::Shape Path(std::initializer_list<mo::Points> parts) {
  mo::Line l;
  for (const mo::Points& part : parts) l.Parts().Add(part);
  return mo::Shape(l);
}

class Project {
 public:
  Project() {
    // This and each early return below leave mReady false, which is how a failed setup shows.
    if (!mDir.isValid()) return;
    // The closing slash matters: file names are appended to this path directly.
    Layers = mDir.path() + QStringLiteral("/图层/");
    const QString db = mDir.path() + QStringLiteral("/林权.fpd");
    // QFile::copy() makes no folders, so the layer folder has to exist before the first copy.
    QDir().mkpath(Layers);
    const QString model = vb::App::Path() + QStringLiteral("/Model/");
    // Five files for each of the two layers, so ten copies; the first that fails ends the setup.
    for (const QString& base : {QStringLiteral("林区"), QStringLiteral("林带")})
      for (const QString& ext : {QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf"),
                                 QStringLiteral(".prj"), QStringLiteral(".cpg")})
        if (!QFile::copy(model + base + ext, Layers + base + ext)) return;
    if (!QFile::copy(model + QStringLiteral("林权.fpd"), db)) return;
    if (!myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false)) return;
    Polygon = OpenLayer(QStringLiteral("林区"));
    Line = OpenLayer(QStringLiteral("林带"));
    if (!Polygon || !Line) return;
    map.resize(400, 400);
    map.Layers().Add(mo::Layer(*Polygon));
    map.Layers().Add(mo::Layer(*Line));
    // The role is kept before it is changed, for the destructor to put back.
    mRole = myUserRole();
    myUserRole() = Roles::Clerk();
    mReady = true;
  }
  ~Project() {
    myUserRole() = mRole;
    myDbProject().CloseDataBase();
  }
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  bool Ready() const { return mReady; }

  static std::shared_ptr<mo::FeatureStore> Store(const mo::MapLayer& layer) {
    return layer.Records()->Store();
  }
  static QVariant Value(const mo::MapLayer& layer, int fid, const QString& field) {
    return Store(layer)->Value(fid, Store(layer)->TableDesc().IndexOf(field));
  }
  static QString Id(const mo::MapLayer& layer, int fid) {
    return Value(layer, fid, QStringLiteral("图斑编号")).toString();
  }
  // The feature of `layer` whose 图斑编号 is `id`; -1 when none.
  static int Fid(const mo::MapLayer& layer, const QString& id) {
    const std::vector<int> fids =
        Store(layer)->EqualTo(Store(layer)->TableDesc().IndexOf(QStringLiteral("图斑编号")), id);
    // Several features with the same id also give -1, so a caller never gets an arbitrary one of
    // them.
    return fids.size() == 1 ? fids.front() : -1;
  }
  static double Area(const mo::MapLayer& layer, int fid) {
    // Taking the absolute value keeps the result independent of the direction a ring was drawn in.
    return std::abs(Store(layer)->ShapeOf(fid).Area());
  }

  // A feature with its 图斑编号 and, with `rows`, its 图斑 and 调查 rows (the
  // register's area 9).
  static int AddPatch(const mo::MapLayer& layer, const QString& id, const mo::Shape& shape,
                      bool rows = true) {
    std::shared_ptr<mo::FeatureStore> store = Store(layer);
    QVariantList values;
    // One value for each field in the table's order, all null but the 图斑编号 set below.
    for (int i = 0; i < store->TableDesc().FieldCount(); ++i) values.append(QVariant());
    values[store->TableDesc().IndexOf(QStringLiteral("图斑编号"))] = id;
    const int fid = store->Append(values, shape);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_GE(fid, 0);
    EXPECT_TRUE(store->Commit());
    if (rows) {
      // The 9 is fixed whatever the shape covers: a 2 by 3 rectangle measures 6 in the layer and 9
      // here, so the two areas can be told apart.
      EXPECT_TRUE(myDbProject().Query(
          QStringLiteral("insert into 图斑 (编号, 图斑类型, 面积) values (?, '面', 9)"), {id}, false));
      EXPECT_TRUE(
          myDbProject().Query(QStringLiteral("insert into 调查 (图斑编号) values (?)"), {id}, false));
    }
    return fid;
  }
  static QVariant Scalar(const QString& sql, const QVariantList& params = {}) {
    ado::Recordset rs;
    // A failed query and an empty result both come back as a null QVariant, which Rows() turns
    // into 0.
    if (!myDbProject().Query(sql, params, rs, false) || rs.Eof()) return QVariant();
    return rs.Fields(0).Value();
  }
  static QVariant RegisterArea(const QString& id) {
    return Scalar(QStringLiteral("select 面积 from 图斑 where 编号 = ?"), {id});
  }
  static int Rows(const QString& table) {
    // A table name cannot be a bound parameter, so it is joined into the text.
    return Scalar(QStringLiteral("select count(*) from ") + table).toInt();
  }

  // Binds the engine to the layer and enters `mode`, with feature `fid`
  // picked for modes 3 and 24.
  ::testing::AssertionResult Enter(const mo::MapLayer& layer, int mode, int fid = -1) {
    if (!engine.IniClass(&map, MoEdit::LayerArg(layer), nullptr))
      return ::testing::AssertionFailure() << "not bound";
    // The picked feature is handed over before the mode is entered, with its shape as the store
    // has it now; the default -1 picks none.
    if (fid >= 0) engine.SetEditFeatures(fid, Store(layer)->ShapeOf(fid));
    engine.SetUserAction(mode);
    // A refusal is recognised by reading the mode back and finding another one.
    if (engine.EditUserAction() != mode) return ::testing::AssertionFailure() << "mode refused";
    return ::testing::AssertionSuccess();
  }
  // Works on the engine as Enter() left it, so Enter() comes first.
  ExactEditSaveResult Save(const mo::Shape& shape, int fid = -1) {
    ExactEditSaveInput in;
    in.engine = &engine;
    in.featureId = fid;
    in.shape = shape;
    return SaveExactEdit(in);
  }

  // An empty point layer of the project folder, on the map.
  std::optional<mo::MapLayer> AddPointLayer() {
    mo::DataConnection dc;
    dc.SetDatabase(Layers);
    if (!dc.Connect() || !dc.AddGeoDataset(QStringLiteral("点"), mo::moShapeTypePoint,
                                           TableOf({{"名称", mo::moString, 20}})))
      return std::nullopt;
    std::optional<mo::MapLayer> layer = OpenLayer(QStringLiteral("点"));
    if (layer) map.Layers().Add(mo::Layer(*layer));
    return layer;
  }

  QString Layers;
  std::optional<mo::MapLayer> Polygon, Line;
  mo::Map map;
  // Declared after `map`, so it is destroyed before the map it was given a pointer to.
  MoEdit engine;

 private:
  // Each call makes a connection object of its own, which ends with the call while the layer keeps
  // the shared dataset. The result is empty when the folder cannot be connected or holds no
  // dataset of that name.
  std::optional<mo::MapLayer> OpenLayer(const QString& name) const {
    mo::DataConnection dc;
    dc.SetDatabase(Layers);
    if (!dc.Connect()) return std::nullopt;
    std::shared_ptr<mo::GeoDataset> dataset = dc.FindGeoDataset(name);
    if (!dataset) return std::nullopt;
    mo::MapLayer layer;
    layer.SetGeoDataset(dataset);
    layer.SetName(name);
    return layer;
  }

  QTemporaryDir mDir;
  QString mRole;
  bool mReady = false;
};

}  // namespace edit_project
