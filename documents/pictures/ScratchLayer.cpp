/*
 * Turns a list of shapes into a map layer held in memory, collecting geometries and rows in step
 * so that each shape keeps its note in the single field 备注.
 */
#include "documents/pictures/ScratchLayer.h"

#include <QVariantList>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/TableDesc.h"

std::optional<mo::MapLayer> ScratchLayer(int shapeType, const std::vector<mo::Shape>& shapes,
                                         const QStringList& notes, const mo::CoordSys& cs, int noteWidth) {
  mo::TableDesc table;
  table.SetFieldCount(1);
  table.SetFieldName(0, QStringLiteral("备注"));
  table.SetFieldType(0, mo::moString);
  table.SetFieldLength(0, noteWidth);
  std::vector<mo::shp::Geometry> geometries;
  std::vector<QVariantList> rows;
  for (size_t i = 0; i < shapes.size(); ++i) {
    std::optional<mo::shp::Geometry> g = mo::shp::FromShape(shapes[i], shapeType);
    // A shape that cannot be converted is dropped with its note. Notes go by input position, so if
    // shape 1 is dropped, shape 2 still gets note 2; shapes beyond the notes get a null.
    if (!g) continue;
    geometries.push_back(std::move(*g));
    rows.push_back(QVariantList{int(i) < notes.size() ? QVariant(notes[int(i)]) : QVariant()});
  }
  if (geometries.empty()) return std::nullopt;
  mo::MapLayer layer;
  layer.SetGeoDataset(mo::GeoDataset::FromStore(
      mo::FeatureStore::InMemory(shapeType, table, std::move(geometries), std::move(rows), cs),
      QStringLiteral("TEMP")));
  layer.SetCoordinateSystem(cs);
  return layer;
}
