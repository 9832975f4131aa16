/*
 * Describes a dataset by its name, shape type and fields, and hands out its feature store and
 * recordsets over that store. Open and FromStore begin with the store in hand, while Deferred
 * keeps a loader that the first call of Store runs. Records goes through Store, and so does
 * CoordinateSystem unless one was given beforehand.
 */
#include "platform/mo/GeoDataset.h"

#include "platform/mo/FeatureStore.h"
#include "platform/mo/MoRecordset.h"

namespace mo {

std::shared_ptr<GeoDataset> GeoDataset::Open(const QString& shpPath, const QString& name,
                                             QString* error) {
  // A small set is checked whole now, and refused with the reason when it
  // holds a damaged record; a big one as it is read (FeatureStore::Damage).
  std::shared_ptr<FeatureStore> store = FeatureStore::OfShapefile(shpPath, error);
  if (!store) return nullptr;
  auto g = std::make_shared<GeoDataset>();
  g->mName = name;
  g->mPath = shpPath;
  g->mShapeType = store->ShapeType();
  g->mTable = store->TableDesc();
  // Moved last, because the lines above still read through store.
  g->mStore = std::move(store);
  return g;
}

std::shared_ptr<GeoDataset> GeoDataset::FromStore(std::shared_ptr<FeatureStore> store,
                                                  const QString& name) {
  if (!store) return nullptr;
  auto g = std::make_shared<GeoDataset>();
  g->mName = name;
  g->mPath = store->Path();
  g->mShapeType = store->ShapeType();
  g->mTable = store->TableDesc();
  g->mStore = std::move(store);
  return g;
}

std::shared_ptr<GeoDataset> GeoDataset::Deferred(
    const QString& name, int shapeType, const mo::TableDesc& table, const CoordSys& cs,
    std::function<std::shared_ptr<FeatureStore>()> load) {
  if (!load) return nullptr;
  auto g = std::make_shared<GeoDataset>();
  g->mName = name;
  g->mShapeType = shapeType;
  g->mTable = table;
  g->mKnownCs = cs;
  g->mLoad = std::move(load);
  return g;
}

std::shared_ptr<FeatureStore> GeoDataset::Store() const {
  if (!mStore && mLoad) {
    // Once: the loader lets go of what it holds (a server's connection).
    const auto load = std::move(mLoad);
    // A moved-from std::function is left in an unspecified state, so it is cleared here; later
    // calls then skip this block even when the loader gave null.
    mLoad = nullptr;
    mStore = load();
  }
  // A deferred dataset has an empty path, so a load that gave null is not followed by another
  // attempt here.
  if (!mStore && !mPath.isEmpty()) mStore = FeatureStore::OfShapefile(mPath);
  return mStore;
}

CoordSys GeoDataset::CoordinateSystem() const {
  if (mKnownCs) return *mKnownCs;
  const std::shared_ptr<FeatureStore> s = Store();
  return s ? s->CoordinateSystem() : CoordSys();
}

std::shared_ptr<Recordset> GeoDataset::Records() const {
  std::shared_ptr<FeatureStore> s = Store();
  if (!s) return nullptr;
  return std::make_shared<Recordset>(s, s->LiveIds());
}

}  // namespace mo
