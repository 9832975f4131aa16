/*
 * Finds a patch's shape in the project layer of its type and zooms a map to it. ShowPatchOfRow
 * reads the patch from a list row and hands it to ShowPatchOnMap, which reaches the layers through
 * the link's callbacks.
 */
#include "registry/MapWindowLink.h"

#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Rectangle.h"

mo::Shape ShowPatchOnMap(const MapWindowLink& link, mo::Map* map, const QString& patchId,
                         const QString& type, bool* polygon) {
  *polygon = type == QStringLiteral("面");
  mo::MapLayer* layer = *polygon ? link.Polygons() : type == QStringLiteral("线") ? link.Lines() : nullptr;
  if (!layer) return mo::Shape();
  const std::shared_ptr<mo::Recordset> found =
      layer->SearchExpression(QStringLiteral("图斑编号=") + VBDbOper::TextLiteral(patchId));
  if (!found || found->Eof()) return mo::Shape();
  // A value that holds no shape gives Nothing, and the map then stays where it is.
  const QVariant value = found->Fields(QStringLiteral("shape")).Value();
  const mo::Shape shape = value.canConvert<mo::Shape>() ? value.value<mo::Shape>() : mo::Shape();
  if (map && !shape.IsNothing()) {
    mo::Rectangle extent = shape.Extent();
    extent.ScaleRectangle(3);
    map->SetExtent(extent);
    // Called after SetExtent, so the display scales are applied to the new view.
    if (link.AutoSet) link.AutoSet();
  }
  return shape;
}

void ShowPatchOfRow(const MapWindowLink& link, mo::Map* map, const ctl::ListView& list,
                    const ctl::ListItem& row, mo::Shape* polygonShape, mo::Shape* lineShape) {
  *polygonShape = mo::Shape();
  *lineShape = mo::Shape();
  if (link.ClearSelection) link.ClearSelection();
  const QString type = myVBNormal().GetListViewValue(list, row, QStringLiteral("图斑类型"));
  bool polygon = false;
  const mo::Shape shape = ShowPatchOnMap(link, map, row.Tag().toString(), type, &polygon);
  *(polygon ? polygonShape : lineShape) = shape;
}
