// The map helper's layers, paths, records and fields, the start-up
// coordinate systems and the central database link.

#include "map/core/MoNormal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "data/ParameterStores.h"
#include "foundation/FailureText.h"
#include "foundation/VBFile.h"
#include "foundation/VBProgressBar.h"
#include "map/core/LayerOpenError.h"
#include "map/display/MoSymbol.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// Ids to one search of DeleteFeatures.
constexpr int kIdsPerSearch = 20;

QString ModelFolder() { return vb::App::Path() + QStringLiteral("/Model/"); }

// The coordinate system of a ".prj" of the program's Model folder, read
// through a connection to that folder; nullopt when the folder does not
// connect.
std::optional<mo::CoordSys> ModelCoordSys(const QString& prjName) {
  mo::DataConnection c;
  c.SetDatabase(ModelFolder());
  if (!c.Connect()) return std::nullopt;
  mo::CoordSys cs = c.FindCoordinateSystem(prjName);
  c.Disconnect();
  return cs;
}

// A field name as the search expressions take it: bare when it is a plain
// name, else in brackets.
QString FieldTerm(const QString& name) {
  static const QRegularExpression plain(QStringLiteral(R"(^[\p{L}_][\p{L}\p{N}_]*$)"));
  return plain.match(name).hasMatch() ? name : u'[' + name + u']';
}

// The records of `layer` within 3 pixels of the position (twips).
RecordsetPtr PickAt(const mo::Map& map, const mo::MapLayer& layer, double x, double y) {
  const mo::Point p = map.ToMapPoint(x, y);
  const double tolerance = map.ToMapDistance(3 * vb::Screen::TwipsPerPixelX());
  return layer.SearchByDistance(p, tolerance, QString());
}

// The map's layer at `index` as a feature layer (sharing the map's layer);
// nothing for no map, an image layer or an index out of range.
std::optional<mo::MapLayer> FeatureLayerAt(mo::Map* map, int index) {
  if (!map || index < 0 || index >= map->Layers().Count()) return std::nullopt;
  const mo::Layer item = map->Layers().Item(index);
  if (const mo::MapLayer* layer = item.AsMapLayer()) return *layer;
  return std::nullopt;
}

bool IsEmptyShape(const mo::Shape& s) { return s.IsNothing(); }

}  // namespace

// ---- Start-up coordinate systems ----------------------------------------

void MoNormal::LoadSysProjection() const {
  const std::optional<mo::CoordSys> found = ModelCoordSys(QStringLiteral("SysProjection.prj"));
  if (!found) return;
  const mo::CoordSys& read = *found;
  if (read.IsProjected()) {
    mySysCoordinateSystem() = read;
  } else if (read.IsGeoCoordSys()) {
    // A geographic system stands in a projected object without projection.
    mo::ProjCoordSys wrapped;
    wrapped.SetGeoCoordSys(read.AsGeoCoordSys());
    mySysCoordinateSystem() = wrapped;
  } else {
    mySysCoordinateSystem() = mo::ProjCoordSys();
  }
}

void MoNormal::LoadExportSiteCoordinateSystem() const {
  const std::optional<mo::CoordSys> found =
      ModelCoordSys(QStringLiteral("ExportSiteCoordinateSystem.prj"));
  if (!found) return;
  const mo::CoordSys& read = *found;
  // Without its own file the export system is the system one itself.
  myExportCoordinateSystem() = read.IsNothing() ? mySysCoordinateSystem() : read;

  const QString stored = GetParameterDB(QStringLiteral("ExportSiteDecimal"), QStringLiteral("2"));
  bool ok = false;
  const double value = stored.trimmed().toDouble(&ok);
  // A value that is not a whole number counts as the default.
  const bool whole =
      ok && std::isfinite(value) && value == std::floor(value) && std::abs(value) <= 1000;
  myExportSiteDecimal() = whole ? int(value) : 2;
}

// ---- Layers by path -----------------------------------------------------

std::optional<mo::MapLayer> MoNormal::PathToLayer(const QString& Path) const {
  mo::DataConnection connection;
  connection.SetDatabase(PathToFolder(Path));
  if (PathToFolder(Path).isEmpty() || !connection.Connect()) return std::nullopt;
  const QString name = PathToName(Path);
  std::shared_ptr<mo::GeoDataset> dataset = connection.FindGeoDataset(name);
  connection.Disconnect();
  if (!dataset) {
    // There but damaged: say why (OpenShape then writes no symbol file).
    if (!connection.LastError().isEmpty()) ShowLayerOpenError(Path, connection.LastError());
    return std::nullopt;
  }
  mo::MapLayer layer;
  layer.SetGeoDataset(dataset);
  layer.SetName(name);
  layer.SetTag(PathToFolder(Path));
  return layer;
}

RecordsetPtr MoNormal::PathToRecordset(const QString& Path) const {
  std::optional<mo::MapLayer> layer = PathToLayer(Path);
  return layer ? layer->Records() : nullptr;
}

bool MoNormal::OpenShape(mo::Map* myMap, const QString& Path,
                         std::optional<mo::Symbol>& mySymbol) const {
  if (!myMap) return false;
  std::optional<mo::MapLayer> layer = PathToLayer(Path);
  if (!layer) return false;
  const QString symbolFile = layer->Tag() + layer->Name() + QStringLiteral(".xml");
  MoSymbol symbols;
  if (!mySymbol) {
    if (std::optional<ORVEXSymbol> record = symbols.ReadSymbol(symbolFile))
      mySymbol = record->MoSymbol;
  }
  if (!mySymbol) {
    // No usable symbol file: the default of the layer's kind, kept in the
    // file (a KML style the file holds stays).
    symbols.SetLayerSymbol(*layer, mySymbol);
    ORVEXSymbol record;
    record.MoSymbol = *mySymbol;
    symbols.WriteDefaultSymbol(symbolFile, record);
  } else {
    symbols.SetLayerSymbol(*layer, mySymbol);
  }
  return myMap->Layers().Add(*layer);
}

bool MoNormal::OpenShape(mo::Map* myMap, const QString& Path) const {
  std::optional<mo::Symbol> none;
  return OpenShape(myMap, Path, none);
}

bool MoNormal::SaveLayerSymbol(const mo::MapLayer& myLayer, const mo::Symbol& mySymbol) const {
  ORVEXSymbol record;
  record.MoSymbol = mySymbol;
  return MoSymbol().WriteSymbol(myLayer.Tag() + myLayer.Name() + QStringLiteral(".xml"), record);
}

mo::MapLayer MoNormal::CreateNewLayer(const QString& Path, int ShapeTypeConstants1) const {
  mo::MapLayer layer;
  mo::TableDesc table;
  table.SetFieldCount(1);
  table.SetFieldName(0, QStringLiteral("备注"));
  table.SetFieldType(0, mo::moString);
  table.SetFieldLength(0, 10);
  mo::DataConnection connection;
  connection.SetDatabase(myVBFile().ToPath(Path));
  if (myVBFile().ToPath(Path).isEmpty() || !connection.Connect()) return layer;
  if (std::shared_ptr<mo::GeoDataset> dataset =
          connection.AddGeoDataset(myVBFile().PathToNameShort(Path), ShapeTypeConstants1, table))
    layer.SetGeoDataset(dataset);
  connection.Disconnect();
  return layer;
}

bool MoNormal::AddImage(mo::Map* Map1, const QString& Path) const {
  if (!Map1) return false;
  mo::ImageLayer image;
  if (!image.SetFile(Path)) return false;
  image.SetName(PathToName(Path));
  image.SetTag(PathToFolder(Path));
  return Map1->Layers().Add(image);
}

bool MoNormal::OpenImage(mo::Map* myMap, const QString& Path) const {
  if (!myMap) return false;
  mo::ImageLayer image;
  if (!image.SetFile(Path)) return false;
  image.SetName(PathToName(Path));
  return myMap->Layers().Add(image);
}

// ---- Finding layers of a map --------------------------------------------

int MoNormal::LayerIndex(mo::Map* myMap, const QString& LayerName) const {
  if (!myMap) return -1;
  mo::Layers& layers = myMap->Layers();
  const QString wanted = LayerName.toLower();
  for (int i = 0; i < layers.Count(); ++i)
    if (layers.Item(i).Name().toLower() == wanted) return i;
  return -1;
}

mo::Symbol* MoNormal::LayerSymbol(mo::Map* myMap, const QString& LayName, int LayIndex) const {
  if (!myMap) return nullptr;
  const int index = LayName.isEmpty() ? LayIndex : LayerIndex(myMap, LayName);
  std::optional<mo::MapLayer> layer = FeatureLayerAt(myMap, index);
  // The symbol lives with the layer that the map holds.
  return layer ? &layer->Symbol() : nullptr;
}

QStringList MoNormal::LayersName(mo::Map* myMap) const {
  QStringList names;
  if (!myMap) return names;
  mo::Layers& layers = myMap->Layers();
  for (int i = 0; i < layers.Count(); ++i) names << layers.Item(i).Name();
  return names;
}

// ---- Records and fields -------------------------------------------------

int MoNormal::MoRecordCount(const RecordsetPtr& MoRecordset) const {
  if (!MoRecordset) return 0;
  const int count = MoRecordset->Count();
  MoRecordset->MoveFirst();
  return count;
}

QStringList MoNormal::GetFields(const RecordsetPtr& MoRecordset, int FieldType) const {
  Q_UNUSED(FieldType);  // every field is listed, whatever is asked
  QStringList names;
  if (!MoRecordset) return names;
  const mo::TableDesc table = MoRecordset->TableDesc();
  for (int i = 0; i < table.FieldCount(); ++i) names << table.FieldName(i);
  return names;
}

QString MoNormal::GetType(RecordsetPtr& MoRecordset, const QString& Path) const {
  if (!MoRecordset) MoRecordset = PathToRecordset(Path);
  if (!MoRecordset) return QString();
  int type = MoRecordset->Fields(QStringLiteral("shape")).Type();
  // Past the last record (or on a record without a shape) the layer's kind.
  if (type == 0 && MoRecordset->Store()) type = MoRecordset->Store()->ShapeType();
  switch (type) {
    case mo::moShapeTypePoint:
      return QStringLiteral("点");
    case mo::moShapeTypeLine:
      return QStringLiteral("线");
    case mo::moShapeTypePolygon:
      return QStringLiteral("面");
    default:
      return QString();
  }
}

QStringList MoNormal::DeleteFeatureSearches(const QStringList& Features,
                                            const QString& IDFieldName) {
  QStringList searches;
  QString expression;
  const QString field = FieldTerm(IDFieldName);
  for (qsizetype i = 0; i < Features.size(); ++i) {
    QString id = Features[i];
    id.replace(u'\'', QStringLiteral("''"));
    if (!expression.isEmpty()) expression += QStringLiteral(" or ");
    expression += field + QStringLiteral("='") + id + u'\'';
    if ((i + 1) % kIdsPerSearch == 0 || i + 1 == Features.size()) {
      searches << expression;
      expression.clear();
    }
  }
  return searches;
}

bool MoNormal::DeleteFeatures(const mo::Layer& MapLayer1, const QStringList& Features,
                              const QString& IDFieldName) const {
  const mo::MapLayer* layer = MapLayer1.AsMapLayer();
  if (!layer || Features.isEmpty()) return true;
  const RecordsetPtr all = layer->Records();
  if (!all || !all->Updatable()) return true;

  VBProgressBar progress;
  progress.SetProgressBar(0, false, int(Features.size()), QStringLiteral("正在删除..."));
  RecordsetPtr last;
  std::vector<int> deleted;
  for (const QString& search : DeleteFeatureSearches(Features, IDFieldName)) {
    // Each search is a chain of plain equalities: the layer answers it from
    // its index of the field.
    RecordsetPtr found = layer->SearchExpression(search);
    if (!found) continue;  // a failed search deletes nothing; the run goes on
    for (; !found->Eof(); found->MoveNext()) {
      const int fid = found->Fields(QStringLiteral("featureid")).Value().toInt();
      if (found->Delete()) deleted.push_back(fid);
      progress.AddProgressBar(true);
    }
    last = found;
  }
  // The deletions reach the files in one write: every search shares the
  // layer's records, so ending the edit of one ends them all. A failed write
  // leaves the files as they were, so the layer gets its records back.
  QString why;
  const bool saved = !last || last->Store()->Commit(&why);
  if (!saved)
    for (int fid : deleted) last->Store()->Restore(fid);
  progress.CloseProgressBar();
  if (!saved)
    vb::MsgBox(FailureText(QStringLiteral("删除"), why), vb::vbOKOnly | vb::vbInformation,
               QStringLiteral("提示"));
  return saved;
}

// ---- Picking at a position ----------------------------------------------

RecordsetPtr MoNormal::PointToRecordset(mo::Map* myMap, int LayIndex, double X, double Y) const {
  const std::optional<mo::MapLayer> layer = FeatureLayerAt(myMap, LayIndex);
  return layer ? PickAt(*myMap, *layer, X, Y) : nullptr;
}

int MoNormal::FindCount(mo::Map* myMap, double X, double Y) const {
  if (!myMap) return 0;
  int count = 0;
  mo::Layers& layers = myMap->Layers();
  for (int i = 0; i < layers.Count(); ++i) {
    const mo::Layer item = layers.Item(i);
    const mo::MapLayer* layer = item.AsMapLayer();
    if (!layer || !layer->Visible()) continue;
    if (RecordsetPtr found = PickAt(*myMap, *layer, X, Y)) count += found->Count();
  }
  return count;
}

int MoNormal::DeleteMap(mo::Map* myMap, int LayIndex, double X, double Y, bool Prompt) const {
  auto say = [Prompt](const QString& text) {
    if (Prompt) vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
  };
  const RecordsetPtr found = PointToRecordset(myMap, LayIndex, X, Y);
  if (!found) {
    say(QStringLiteral("删除失败,请重试！"));
    return 0;
  }
  if (found->Eof()) {
    say(QStringLiteral("请选择要删除的图形！"));
    return 2;
  }
  if (!found->Updatable()) {
    say(QStringLiteral("您要删除的图形被使用，请检查！"));
    return 4;
  }
  // A deletion that does not reach the files is a failure, not a success.
  const int fid = found->Fields(QStringLiteral("featureid")).Value().toInt();
  if (!found->Delete()) {
    say(QStringLiteral("删除失败,请重试！"));
    return 0;
  }
  if (QString why; !found->Store()->Commit(&why)) {
    found->Store()->Restore(fid);
    say(FailureText(QStringLiteral("删除"), why));
    return 0;
  }
  found->MoveNext();
  myMap->Refresh();
  say(QStringLiteral("删除成功！"));
  return 1;
}

// ---- Shapes and coordinate systems --------------------------------------

bool MoNormal::CompareShape(const mo::ShapeRef& Shape1, const mo::ShapeRef& Shape2,
                            double MinValue) const {
  if (Shape1.IsNothing() || Shape2.IsNothing()) return false;
  const int t1 = Shape1.ShapeType(), t2 = Shape2.ShapeType();
  if (t1 != t2) return false;
  const mo::Shape x12 = mo::Xor(Shape1, Shape2);
  const mo::Shape x21 = mo::Xor(Shape2, Shape1);
  const bool same = IsEmptyShape(x12) && IsEmptyShape(x21);
  if (t1 == mo::moShapeTypePolygon || t1 == mo::moShapeTypeLine) {
    const bool polygon = t1 == mo::moShapeTypePolygon;
    auto measure = [polygon](const mo::Shape& s) {
      return std::abs(polygon ? s.Area() : s.Length());
    };
    const double m1 = polygon ? std::abs(Shape1.As<mo::Polygon>()->Area())
                              : std::abs(Shape1.As<mo::Line>()->Length());
    const double m2 = polygon ? std::abs(Shape2.As<mo::Polygon>()->Area())
                              : std::abs(Shape2.As<mo::Line>()->Length());
    if (std::abs(m1 - m2) > MinValue) return false;
    if (same) return true;
    return measure(x12) < MinValue && measure(x21) < MinValue;
  }
  if (t1 == mo::moShapeTypePoint) {
    if (same) return true;
    return std::abs(mo::DistanceTo(Shape1, Shape2)) < MinValue;
  }
  return false;
}

mo::Shape MoNormal::GetGeoCoordSysObject(const mo::MapLayer& myMapLayer,
                                         const mo::Shape& Shape) const {
  const mo::CoordSys cs = myMapLayer.CoordinateSystem();
  if (!cs.IsProjected()) return Shape;
  return cs.AsProjCoordSys().GeoCoordSys().Transform(cs, Shape);
}

// ---- Path and line helpers ----------------------------------------------

QString MoNormal::PathToName(const QString& path) { return myVBFile().PathToNameShort(path); }

QString MoNormal::PathToFolder(const QString& path) { return myVBFile().ToPath(path); }

QStringList MoNormal::ReadLines(const QString& path) { return myVBFile().InputText(path); }

bool MoNormal::WriteLines(const QString& path, const QStringList& lines) {
  if (lines.isEmpty()) return true;
  return myVBFile().OutputText(path, lines);
}

QString MoNormal::SplitItem(const QString& text, int index, const QString& delimiter) {
  // No delimiter: the text is its one item.
  const QStringList items = delimiter.isEmpty() ? QStringList{text} : text.split(delimiter);
  if (index < 1 || index > items.size()) return QString();
  return items[index - 1];
}

QStringList MoNormal::ToStringArray(const QVariantList& values) {
  QStringList out;
  out.reserve(values.size());
  for (const QVariant& v : values) out << (v.canConvert<QString>() ? v.toString() : QString());
  return out;
}

// ---- The central database link ------------------------------------------

void MoNormal::SetWebDBLink() { ::SetWebDBLink(); }

MoNormal& myMoNormal() {
  static MoNormal instance;
  return instance;
}
