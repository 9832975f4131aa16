// Patch derived data: application number, location text, the registry values
// of a patch copied into its features, area in 亩 and the four boundaries.

#include "registry/PatchData.h"

#include <geodesic.h>

#include <cmath>
#include <memory>
#include <vector>

#include "data/ProjectUnit.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Conversion.h"
#include "registry/mFunction.h"
#include "standards/MoLayerStandard.h"

namespace mFunction {

namespace {

// A text in the map control's expressions, its quotes doubled.
QString Q(const QString& s) { return VBDbOper::TextLiteral(s); }

// The patch's type ("面", "线"; "" when there is no such patch).
QString PatchType(const QString& patchId) {
  ado::Recordset rs;
  if (!myDbProject().Query(
          QStringLiteral("select 图斑类型 from 图斑 where 编号 = ?"), {patchId}, rs, true) ||
      rs.Eof())
    return QString();
  return myVBNormal().FieldValue(rs.Fields(0));
}

const mo::MapLayer* LayerOfType(const QString& type, const mo::MapLayer* polygonLayer,
                                const mo::MapLayer* lineLayer) {
  if (type == QStringLiteral("面")) return polygonLayer;
  if (type == QStringLiteral("线")) return lineLayer;
  return nullptr;
}

// The patch's features in the layer (null when the layer is missing).
std::shared_ptr<mo::Recordset> Features(const mo::MapLayer* layer, const QString& patchId) {
  if (!layer) return nullptr;
  return layer->SearchExpression(QStringLiteral("图斑编号 = ") + Q(patchId));
}

// The shape of the first feature, when it has one.
std::optional<mo::Shape> FirstShape(const std::shared_ptr<mo::Recordset>& rs) {
  if (!rs || rs->Eof()) return std::nullopt;
  const QVariant v = rs->Fields(QStringLiteral("shape")).Value();
  if (!v.canConvert<mo::Shape>()) return std::nullopt;
  mo::Shape shape = v.value<mo::Shape>();
  if (shape.IsNothing()) return std::nullopt;
  return shape;
}

void UpdateApplicationNumber(const QString& patchId) {
  ForEachApplicationNumber(patchId, true, [&](const QString&, const QString& number, bool) {
    myDbProject().Query(QStringLiteral("update 图斑 set 申请编号 = ? where 编号 = ?"),
                        {number, patchId}, true);
    return false;  // the first link row decides
  });
}

void UpdateLocation(const QString& patchId) {
  ado::Recordset rs;
  if (!myDbProject().Query(
          QStringLiteral("select 嘎查村编号, 组社 from 图斑 where 编号 = ?"), {patchId}, rs, true) ||
      rs.Eof())
    return;
  QString township, village;
  if (!RegionNames(myVBNormal().FieldValue(rs.Fields(0)), &township, &village)) return;
  const QString location = township + village + myVBNormal().FieldValue(rs.Fields(1));
  myDbProject().Query(QStringLiteral("update 图斑 set 座落 = ? where 编号 = ?"), {location, patchId},
                      true);
}

// Signed area of a ring of longitudes/latitudes on the spheroid, m².
double GeodesicRingArea(const geod_geodesic& g, const mo::Points& ring) {
  const int count = ring.Count();
  if (count < 3) return 0;
  std::vector<double> lats(count), lons(count);
  for (int i = 0; i < count; ++i) {
    lons[i] = ring.Item(i).X();
    lats[i] = ring.Item(i).Y();
  }
  double area = 0, perimeter = 0;
  geod_polygonarea(&g, lats.data(), lons.data(), count, &area, &perimeter);
  return area;
}

}  // namespace

QString ApplicationNumber(const QString& villageCode, const QString& treeOwnership, bool landOwned,
                          bool landUsed, bool treesOwned, bool treesUsed, qint64 patchNumber) {
  QString s = QStringLiteral("0") + villageCode;
  if (treeOwnership == QStringLiteral("国有"))
    s += QLatin1Char('K');
  else if (treeOwnership == QStringLiteral("集体"))
    s += QLatin1Char('J');
  else
    s += QLatin1Char('G');
  s += QLatin1Char('D');
  if (landOwned) s += QLatin1Char('S');
  if (landUsed) s += QLatin1Char('Y');
  s += QLatin1Char('M');
  if (treesOwned) s += QLatin1Char('S');
  if (treesUsed) s += QLatin1Char('Y');
  return s + vb::Format(QVariant(patchNumber), QStringLiteral("00000"));
}

bool ForEachApplicationNumber(
    const QString& patchId, bool prompt,
    const std::function<bool(const QString& patchId, const QString& number, bool numbered)>& each) {
  QString sql = QStringLiteral(
      "select t.编号, t.嘎查村编号, t.林木权属, t.小班号, h.林地所有权, h.林地使用权, "
      "h.森林或林木所有权, h.森林或林木使用权 from (林户图斑 l inner join 合同 h "
      "on h.编号 = l.合同编号) inner join 图斑 t on t.编号 = l.图斑编号");
  QVariantList params;
  if (!patchId.isEmpty()) {
    sql += QStringLiteral(" where l.图斑编号 = ?");
    params << patchId;
  }
  VBNormal& n = myVBNormal();
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, prompt)) return false;
  const QString yes = QStringLiteral("是");
  for (; !rs.Eof(); rs.MoveNext()) {
    const QVariant patchNumber = rs.Fields(3).Value();
    const QString number = ApplicationNumber(
        n.FieldValue(rs.Fields(1)), n.FieldValue(rs.Fields(2)), n.FieldValue(rs.Fields(4)) == yes,
        n.FieldValue(rs.Fields(5)) == yes, n.FieldValue(rs.Fields(6)) == yes,
        n.FieldValue(rs.Fields(7)) == yes, patchNumber.toLongLong());
    if (!each(n.FieldValue(rs.Fields(0)), number, !patchNumber.isNull())) break;
  }
  return true;
}

double ShapeAreaMu(const mo::Shape& shape, const mo::CoordSys& system) {
  double area = shape.Area();
  const mo::Polygon* polygon = shape.AsPolygon();
  if (polygon && system.IsGeoCoordSys()) {
    const mo::Spheroid spheroid = system.AsGeoCoordSys().Datum().Spheroid();
    const double a = spheroid.SemiMajorAxis();
    const double inverse = spheroid.InverseFlattening();
    if (a > 0) {
      geod_geodesic g;
      geod_init(&g, a, inverse > 0 ? 1.0 / inverse : 0.0);
      area = 0;
      // Rings of either orientation: the outer ring and its holes have
      // opposite signs, so the sum is the polygon's area up to its sign.
      for (int i = 0; i < polygon->Parts().Count(); ++i)
        area += GeodesicRingArea(g, polygon->Parts().Item(i));
    }
  }
  return std::abs(area) * 3 / 2000;
}

namespace {

// The registry values of a patch written into its features in memory. The
// records as they were are kept, so that a unit of work that is not placed
// puts them back (into the files too once they were written).
class FeatureValues {
 public:
  FeatureValues(const mo::MapLayer* layer, const QString& patchId) : mFeatures(Features(layer, patchId)) {
    if (!mFeatures || !mFeatures->Updatable() || mFeatures->Eof()) mFeatures.reset();
    if (mFeatures) mStore = mFeatures->Store();
    if (mStore) mGeneration = mStore->Generation();
  }

  // Whether the patch has a feature in a layer that can be written.
  bool Found() const { return mFeatures && mStore; }

  void Set(const QString& patchId, const QString& type) {
    const QString standard = QStringLiteral("林相图层");
    const QStringList names = myMoLayerStandard().GetIndeedFields(standard, type);
    const QStringList aliases = myMoLayerStandard().GetAliasFields(standard, type);
    VBNormal& n = myVBNormal();
    const int fields = mStore->TableDesc().FieldCount();
    for (; !mFeatures->Eof(); mFeatures->MoveNext()) {
      ado::Recordset rows;
      if (!myDbProject().Query(QStringLiteral("select * from 视图_林相图层 where 图斑编号 = ?"),
                               {patchId}, rows, true))
        continue;
      const int fid = mFeatures->Fields(QStringLiteral("featureid")).Value().toInt();
      Old old{fid, {}, mStore->ShapeOf(fid)};
      for (int i = 0; i < fields; ++i) old.values.append(mStore->Value(fid, i));
      mOld.push_back(std::move(old));
      for (; !rows.Eof(); rows.MoveNext()) {
        mFeatures->Edit();
        for (qsizetype i = 0; i < names.size() && i < aliases.size(); ++i) {
          if (names[i].contains(QStringLiteral("变更登记"))) continue;
          mo::Field target = mFeatures->Fields(names[i]);
          const ado::Field source = rows.Fields(aliases[i]);
          if (target.IsNothing() || source.IsNothing()) continue;
          target.SetValue(n.FieldValue(source));
        }
        mFeatures->Update();
      }
    }
  }

  bool Write() {
    mWritten = mFeatures->StopEditing();
    return mWritten;
  }

  void PutBack() {
    for (auto o = mOld.rbegin(); o != mOld.rend(); ++o) {
      const int fid = mStore->MapId(o->fid, mGeneration);
      if (fid >= 0) mStore->SetRecord(fid, o->values, o->shape);
    }
    if (mWritten) mStore->Commit();
    mOld.clear();
  }

 private:
  struct Old {
    int fid;
    QVariantList values;
    mo::Shape shape;
  };
  std::shared_ptr<mo::Recordset> mFeatures;
  std::shared_ptr<mo::FeatureStore> mStore;
  int mGeneration = 0;
  std::vector<Old> mOld;
  bool mWritten = false;
};

}  // namespace

bool SavePatchRows(const QString& patchId, const mo::MapLayer* polygonLayer,
                   const mo::MapLayer* lineLayer, const std::function<bool()>& rows,
                   bool* featureWritten) {
  if (featureWritten) *featureWritten = false;
  // The rows, the derived columns and the features that mirror them as one
  // unit of work on the project, so that a stop leaves all or nothing.
  ProjectUnit unit(myDbProject(), ProjectUnit::DatabasePathOf(myDbProject()));
  const bool inUnit = unit.Begin();
  if (rows && !rows()) {
    unit.Rollback();
    return false;
  }
  // The derived columns first, so that the features receive their new values.
  UpdateApplicationNumber(patchId);
  UpdateLocation(patchId);

  const QString type = PatchType(patchId);
  FeatureValues features(LayerOfType(type, polygonLayer, lineLayer), patchId);
  if (!features.Found()) return !inUnit || unit.Commit();
  features.Set(patchId, type);
  if (!inUnit) {
    const bool written = features.Write();
    if (featureWritten) *featureWritten = written;
    return true;
  }
  bool written = false;
  {
    mo::shp::StagedWrites staged(&unit);
    written = features.Write();
  }
  if (written && unit.Commit()) {
    if (featureWritten) *featureWritten = true;
    return true;
  }
  unit.Rollback();
  features.PutBack();
  return false;
}

bool SavePatchFeatureValue(const std::shared_ptr<mo::FeatureStore>& store, int featureId,
                           const QString& field, const QVariant& value, QString* error) {
  if (!store || !store->Live(featureId)) {
    if (error) *error = QStringLiteral("记录不存在");
    return false;
  }
  const int index = store->TableDesc().IndexOf(field);
  if (index < 0) {
    if (error) *error = QStringLiteral("没有字段") + field;
    return false;
  }
  FeatureValueRun run(store, true);
  return run.Set(featureId, index, value, error) && run.Save(error);
}

FeatureValueRun::FeatureValueRun(std::shared_ptr<mo::FeatureStore> store, bool withRegister)
    : mStore(std::move(store)), mWithRegister(withRegister), mGeneration(mStore->Generation()) {}

FeatureValueRun::~FeatureValueRun() {
  if (!mSaved) PutBack(false);
}

bool FeatureValueRun::Set(int featureId, int field, const QVariant& value, QString* error) {
  if (!mStore->Live(featureId)) {
    if (error) *error = QStringLiteral("记录不存在");
    return false;
  }
  const int count = mStore->TableDesc().FieldCount();
  if (field < 0 || field >= count) {
    if (error) *error = QStringLiteral("没有字段");
    return false;
  }
  QVariantList values;
  values.reserve(count);
  for (int i = 0; i < count; ++i) values << mStore->Value(featureId, i);
  QVariant old = values[field];
  values[field] = value;
  if (!mStore->SetRecord(featureId, values, mStore->ShapeOf(featureId), error)) return false;
  mOld.push_back({featureId, field, std::move(old)});
  return true;
}

bool FeatureValueRun::Save(QString* error) {
  if (mOld.empty()) {
    mSaved = true;
    return true;
  }
  bool written = false;
  if (mWithRegister) {
    ProjectUnit unit(myDbProject(), ProjectUnit::DatabasePathOf(myDbProject()));
    if (unit.Begin()) {
      {
        mo::shp::StagedWrites staged(&unit);
        written = mStore->Commit(error);
      }
      if (written && unit.Commit()) {
        mSaved = true;
        return true;
      }
      if (error && written) *error = unit.Error();
      unit.Rollback();
      PutBack(written);
      return false;
    }
    // No project database: the layer alone.
  }
  written = mStore->Commit(error);
  if (written) {
    mSaved = true;
    return true;
  }
  PutBack(false);
  return false;
}

void FeatureValueRun::PutBack(bool written) {
  mSaved = true;
  // Latest first, so that a record set twice ends with its first old value.
  for (auto o = mOld.rbegin(); o != mOld.rend(); ++o) {
    const int fid = written ? mStore->MapId(o->fid, mGeneration) : o->fid;
    if (fid < 0 || !mStore->Live(fid)) continue;
    QVariantList values;
    for (int i = 0; i < mStore->TableDesc().FieldCount(); ++i) values << mStore->Value(fid, i);
    values[o->field] = o->value;
    mStore->SetRecord(fid, values, mStore->ShapeOf(fid));
  }
  mOld.clear();
  // Written into the prepared files, which the rollback removed: the old
  // files are in place still, and the store is told so by this write.
  if (written) mStore->Commit();
}

bool SyncPatchAttributes(const QString& patchId, const mo::MapLayer* polygonLayer,
                         const mo::MapLayer* lineLayer) {
  bool written = false;
  return SavePatchRows(patchId, polygonLayer, lineLayer, {}, &written) && written;
}

double PatchAreaMu(const QString& patchId, const mo::MapLayer* polygonLayer) {
  const std::optional<mo::Shape> shape = FirstShape(Features(polygonLayer, patchId));
  if (!shape) return 0;
  return ShapeAreaMu(*shape, polygonLayer->CoordinateSystem());
}

QString PatchBoundaryText(const QString& patchId, const mo::MapLayer* polygonLayer,
                          const mo::MapLayer* lineLayer) {
  const mo::MapLayer* layer = LayerOfType(PatchType(patchId), polygonLayer, lineLayer);
  const std::optional<mo::Shape> shape = FirstShape(Features(layer, patchId));
  if (!shape) return QString();
  return myMoNormal().SiZhi2(*shape);
}

}  // namespace mFunction
