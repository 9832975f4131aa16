/*
 * Lays out up to six features in a grid of equal cells, writes them to a temporary shapefile and
 * exports a picture of it from a map of its own that is not shown on screen. Begin prepares that
 * map and the paths, the two save methods fill the shapefile and PlacedShapes, and ShowAndExport
 * loads the file and exports. Vertex dots, numbers and grid lines are not in the shapefile: the
 * tracking-layer handler paints them from PlacedShapes and the cell sizes, so these must be set
 * before ShowAndExport runs.
 */
#include "output/MoFeaturesSavePicture.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>
#include <cmath>

#include "foundation/VBFile.h"
#include "map/core/MoNormal.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"

namespace {

// The picture's size when the caller gives no map, in pixels.
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 640;
// Cells of the point layout, in map units.
constexpr double kPointCell = 100;
// Vertex numbers closer than this many twips of the screen are left out.
constexpr double kNumberSpacingTwips = 300;
// Shapes with this many vertices or more get no dots and no vertex numbers.
constexpr int kMostNumberedVertices = 100;

// A default file of the program's scratch folder, under its first free name.
QString ScratchPath(const QString& name) {
  const QString folder = vb::App::Path() + QStringLiteral("/TEMP");
  QDir().mkpath(folder);
  return myVBFile().NotRepeatFilePath(folder + QLatin1Char('/') + name);
}

// The export type of a picture path, and the path it is written under.
int PictureType(QString* path) {
  // The suffix is compared in lower case, so PNG and png are alike. An unlisted suffix is
  // replaced, a.tif becoming a.svg, and the caller's string changes with it. A dot counts only
  // after the last slash, so dir.v2/pic becomes dir.v2/pic.svg and the folder name stays whole.
  const QString suffix = QFileInfo(*path).suffix().toLower();
  if (suffix == QLatin1String("png")) return mo::moExportPNG;
  if (suffix == QLatin1String("pdf")) return mo::moExportPDF;
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return mo::moExportJPEG;
  if (suffix == QLatin1String("bmp")) return mo::moExportBMP;
  if (suffix != QLatin1String("svg")) {
    const qsizetype dot = path->lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(path->lastIndexOf(QLatin1Char('/')), path->lastIndexOf(QLatin1Char('\\')));
    if (dot > slash) path->truncate(dot);
    path->append(QStringLiteral(".svg"));
  }
  return mo::moExportEMF;  // written as SVG
}

mo::Points Corners(double left, double bottom, double right, double top) {
  return mo::Points{mo::Point(left, bottom), mo::Point(right, bottom), mo::Point(right, top),
                    mo::Point(left, top)};
}

// The records of the empty temporary shapefile (one text field 备注); null
// when it cannot be made.
std::shared_ptr<mo::Recordset> NewLayerRecords(const QString& path, int shapeType) {
  // Callers get either records they can add to or null, so one null test covers each way the
  // making can fail.
  const mo::MapLayer layer = MoNormal().CreateNewLayer(path, shapeType);
  if (!layer.GeoDataset()) return nullptr;
  std::shared_ptr<mo::Recordset> records = layer.Records();
  if (!records || !records->Updatable()) return nullptr;
  return records;
}

void AddRecord(mo::Recordset& records, const mo::Shape& shape) {
  records.AddNew();
  records.Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(shape));
  records.Update();
}

// The layer's one symbol: outlines and lines in black, points in white.
mo::Symbol LayoutSymbol(int shapeType) {
  mo::Symbol s;
  if (shapeType == mo::moShapeTypePolygon) {
    s.SetSymbolType(mo::moFillSymbol);
    s.SetStyle(mo::moTransparentFill);
    s.SetSize(1);
    s.SetOutline(true);
    s.SetOutlineColor(0);
  } else if (shapeType == mo::moShapeTypeLine) {
    s.SetSymbolType(mo::moLineSymbol);
    s.SetStyle(mo::moSolidLine);
    s.SetSize(1);
    s.SetColor(0);
  } else {
    s.SetSymbolType(mo::moPointSymbol);
    s.SetStyle(mo::moCircleMarker);
    s.SetSize(1);
    s.SetOutline(false);
    s.SetColor(0xFFFFFF);
  }
  return s;
}

// Points have no parts and give null. The pointer refers into the shape, so the shape must outlive
// it.
const mo::Parts* PartsOf(const mo::Shape& shape) {
  if (const mo::Line* line = shape.AsLine()) return &line->Parts();
  if (const mo::Polygon* polygon = shape.AsPolygon()) return &polygon->Parts();
  return nullptr;
}

}  // namespace

MoFeaturesSavePicture::MoFeaturesSavePicture(QObject* parent) : QObject(parent) {}
MoFeaturesSavePicture::~MoFeaturesSavePicture() = default;

// Gives the cells of one to six features; any other count gives an empty layout. Row 0 is the
// bottom row, as map y grows upwards. Cells stand in feature order and frames do not, so only
// cells may be indexed by feature. For 5 features there are 2 columns and 3 rows: the first spans
// row 2, the next two share row 1 and the last two row 0.
MoFeaturesSavePicture::Layout MoFeaturesSavePicture::LayoutOf(int count) {
  Layout out;
  if (count < 1 || count > 6) return out;
  if (count <= 2) {
    // One column, the first feature on top.
    out.columns = 1;
    out.rows = count;
    for (int r = 0; r < count; ++r) out.frames.push_back({0, r, 1});
    // With two features the first gets row 1, the upper one, and the second row 0.
    for (int k = 0; k < count; ++k) out.cells.push_back({0, count - 1 - k, 1});
    return out;
  }
  // Two columns filled from the top row down; an odd count gives the first
  // feature the top row to itself.
  out.columns = 2;
  out.rows = (count + 1) / 2;
  const bool odd = count % 2 == 1;
  // The spanning row of an odd count is kept out of the pairs: 5 features leave 2 paired rows, 6
  // leave 3.
  const int pairedRows = odd ? out.rows - 1 : out.rows;
  for (int r = 0; r < pairedRows; ++r) {
    out.frames.push_back({0, r, 1});
    out.frames.push_back({1, r, 1});
  }
  if (odd) {
    out.frames.push_back({0, out.rows - 1, 2});
    out.cells.push_back({0, out.rows - 1, 2});
  }
  for (int r = pairedRows - 1; r >= 0; --r) {
    out.cells.push_back({0, r, 1});
    out.cells.push_back({1, r, 1});
  }
  return out;
}

// Goes through the vertices in order and keeps one only if it lies at least the spacing from those
// already kept. With spacing 10 and vertices at 0, 6 and 12 along a line, 6 is dropped, and 12
// stays because it is measured against 0 and not against 6. A spacing of 0 keeps them all.
std::vector<int> MoFeaturesSavePicture::NumberedVertices(const std::vector<mo::Point>& vertices,
                                                         double spacing) {
  std::vector<int> numbered;
  if (int(vertices.size()) >= kMostNumberedVertices) return numbered;
  for (int j = 0; j < int(vertices.size()); ++j) {
    const mo::Point& v = vertices[std::size_t(j)];
    bool crowded = false;
    for (int earlier : numbered) {
      const mo::Point& e = vertices[std::size_t(earlier)];
      if (std::hypot(v.X() - e.X(), v.Y() - e.Y()) < spacing) {
        crowded = true;
        break;
      }
    }
    if (!crowded) numbered.push_back(j);
  }
  return numbered;
}

void MoFeaturesSavePicture::Begin(const mo::Map* callerMap, const QString& picturePath,
                                  const QString& shapePath) {
  SavePicturePath = picturePath;
  SaveShapePath = shapePath;
  // The map is made once and reused by later saves, so the drawing handler is connected only once.
  if (!mMap) {
    mMap = std::make_unique<mo::Map>();
    mMap->setAttribute(Qt::WA_DontShowOnScreen);
    connect(mMap.get(), &mo::Map::AfterTrackingLayerDraw, this,
            &MoFeaturesSavePicture::Map1_AfterTrackingLayerDraw);
  }
  // A caller's map without a real size, such as 0 pixels wide, counts as no map for the size, but
  // its coordinate system and colour are still taken.
  const bool sized = callerMap && callerMap->width() > 0 && callerMap->height() > 0;
  mMap->resize(sized ? callerMap->width() : kDefaultWidth, sized ? callerMap->height() : kDefaultHeight);
  if (callerMap) {
    mMap->SetCoordinateSystem(callerMap->CoordinateSystem());
    mMap->SetBackColor(callerMap->BackColor());
  }
  if (SaveShapePath.isEmpty()) SaveShapePath = ScratchPath(QStringLiteral("Temp.shp"));
}

// The parameter mMap hides the member of that name: here it is the caller's map, while Begin and
// ShowAndExport use the member. The first feature's type decides for the whole list, and points go
// to SavePointFeatures.
void MoFeaturesSavePicture::SaveFeatures(const mo::Map* mMap, std::vector<mo::Shape>& mFeatures,
                                         const QString& mSavePicturePath,
                                         const QString& mSaveShapePath) {
  if (mFeatures.empty()) return;
  const int type = mFeatures.front().ShapeType();
  if (type == mo::moShapeTypePoint) {
    SavePointFeatures(mMap, mFeatures, mSavePicturePath, mSaveShapePath);
    return;
  }
  if (type != mo::moShapeTypePolygon && type != mo::moShapeTypeLine) return;
  Begin(mMap, mSavePicturePath, mSaveShapePath);
  std::shared_ptr<mo::Recordset> records = NewLayerRecords(SaveShapePath, type);
  // This shortens the caller's own list, since it comes by reference; features after the sixth are
  // gone from it on return.
  if (mFeatures.size() > 6) mFeatures.resize(6);
  if (!records) return;

  // Each cell is as wide as the widest feature and as high as the highest, so all keep one scale.
  // The margin below adds 15 percent: a widest feature of 200 gives cells of 230, with 15 free on
  // either side.
  CellWidth = 0;
  CellHeight = 0;
  for (const mo::Shape& s : mFeatures) {
    const mo::Rectangle e = s.Extent();
    if (e.IsEmpty()) continue;
    CellWidth = std::max(CellWidth, e.Width());
    CellHeight = std::max(CellHeight, e.Height());
  }
  CellWidth += CellWidth * 0.15;
  CellHeight += CellHeight * 0.15;
  PlacedShapes.clear();

  const Layout layout = LayoutOf(int(mFeatures.size()));
  for (const Cell& c : layout.frames) {
    const mo::Points ring = Corners(c.column * CellWidth, c.row * CellHeight,
                                    (c.column + c.span) * CellWidth, (c.row + 1) * CellHeight);
    if (type == mo::moShapeTypePolygon) AddRecord(*records, mo::Polygon(ring));
    else AddRecord(*records, mo::Line(ring));
  }
  for (std::size_t k = 0; k < mFeatures.size(); ++k) {
    const Cell& c = layout.cells[k];
    // The middle of the feature's cell. Half the span puts a feature in a two-column cell on the
    // line between the columns: (0 + 2 / 2) * 230 = 230.
    const mo::Point target((c.column + c.span / 2.0) * CellWidth, (c.row + 0.5) * CellHeight);
    // A copy moves: the caller's shape stays where it is.
    mo::Shape placed = mFeatures[k];
    const mo::Rectangle e = placed.Extent();
    if (e.IsEmpty()) continue;
    const mo::Point centre = e.Center();
    // The offset is negated because it runs from target to centre: a centre at 500 with its target
    // at 115 gives 385, and the shape moves by -385.
    const double dx = centre.X() - target.X(), dy = centre.Y() - target.Y();
    if (mo::Line* line = placed.AsLine()) line->Offset(-dx, -dy);
    else if (mo::Polygon* polygon = placed.AsPolygon()) polygon->Offset(-dx, -dy);
    else continue;
    PlacedShapes.push_back(placed);
    AddRecord(*records, placed);
  }
  // Editing ends before ShowAndExport opens the same shapefile by its path.
  records->StopEditing();
  ShowAndExport(type);
}

// The points' own coordinates are not used: each is drawn at the middle of its cell, so only the
// number of features shapes the picture. Three points give corners (0, 0) and (200, 200), the
// first point at (100, 150) and the others at (50, 50) and (150, 50).
void MoFeaturesSavePicture::SavePointFeatures(const mo::Map* mMap, std::vector<mo::Shape>& mFeatures,
                                              const QString& mSavePicturePath,
                                              const QString& mSaveShapePath) {
  if (mFeatures.empty() || mFeatures.front().ShapeType() != mo::moShapeTypePoint) return;
  Begin(mMap, mSavePicturePath, mSaveShapePath);
  std::shared_ptr<mo::Recordset> records = NewLayerRecords(SaveShapePath, mo::moShapeTypePoint);
  if (mFeatures.size() > 6) mFeatures.resize(6);
  if (!records) return;

  CellWidth = kPointCell;
  CellHeight = kPointCell;
  PlacedShapes.clear();
  const Layout layout = LayoutOf(int(mFeatures.size()));
  // The two corners first, so that the layer's extent is the whole layout.
  AddRecord(*records, mo::Point(0, 0));
  AddRecord(*records, mo::Point(layout.columns * CellWidth, layout.rows * CellHeight));
  for (const Cell& c : layout.cells) {
    const mo::Point centre((c.column + c.span / 2.0) * CellWidth, (c.row + 0.5) * CellHeight);
    AddRecord(*records, centre);
    // Only the cell centres go in here; the two corner records must not be marked or numbered as
    // features.
    PlacedShapes.emplace_back(centre);
  }
  records->StopEditing();
  ShowAndExport(mo::moShapeTypePoint);
}

// Layers of an earlier save are cleared first. If the shapefile cannot be opened as a layer, the
// export still runs, with no layer on the map.
void MoFeaturesSavePicture::ShowAndExport(int shapeType) {
  mMap->Layers().Clear();
  if (std::optional<mo::MapLayer> layer = MoNormal().PathToLayer(SaveShapePath)) {
    layer->SetSymbol(LayoutSymbol(shapeType));
    mMap->Layers().Add(*layer);
    // The extent is set before the tracking layer is refreshed, because its handler works out the
    // number spacing and the grid lines from the view.
    mMap->SetExtent(mMap->FullExtent());
    mMap->TrackingLayer().Refresh(true);
  }
  if (SavePicturePath.isEmpty()) SavePicturePath = ScratchPath(QStringLiteral("Temp.svg"));
  // PictureType may change the suffix, so SavePicturePath afterwards holds the path the picture is
  // written under.
  const int exportType = PictureType(&SavePicturePath);
  mMap->ExportMap(exportType, SavePicturePath, 1.0, 0);
}

void MoFeaturesSavePicture::Map1_AfterTrackingLayerDraw(QPainter*) {
  if (!mMap || PlacedShapes.empty()) return;
  mo::Map& map = *mMap;
  const int n = int(PlacedShapes.size());

  mo::TextSymbol number;
  QFont font = number.Font();
  font.setBold(false);
  number.SetFont(font);
  number.SetHorizontalAlignment(mo::moAlignCenter);
  number.SetVerticalAlignment(mo::moAlignBottom);
  mo::Symbol mark;
  mark.SetSymbolType(mo::moPointSymbol);
  mark.SetStyle(mo::moCircleMarker);
  mark.SetSize(3);
  mark.SetColor(0);
  mark.SetOutline(false);

  const mo::Rectangle view = map.Extent();
  const double widthTwips = map.WidthTwips();
  // Turns the screen spacing into map units: a view 480 units wide on a map of 7200 twips gives
  // 480 * 300 / 7200 = 20 units. A map without width gives 0, which thins out nothing.
  const double threshold = widthTwips > 0 ? view.Width() * kNumberSpacingTwips / widthTwips : 0;
  // A single feature gets no number, as there is nothing to tell it apart from.
  const auto featureNumber = [&](int k, const mo::Point& at) {
    if (n >= 2) map.DrawText(QStringLiteral("(%1)").arg(k), at, number);
  };

  for (int i = 0; i < n; ++i) {
    const mo::Shape& shape = PlacedShapes[std::size_t(i)];
    if (const mo::Point* p = shape.AsPoint()) {
      map.DrawShape(*p, mark);
      featureNumber(i + 1, *p);
      continue;
    }
    const mo::Parts* parts = PartsOf(shape);
    if (!parts) continue;
    // The parts are joined into one list, so numbering runs on: after a first part of 4 vertices
    // the second begins at 5. The limit on vertices also counts them together.
    std::vector<mo::Point> vertices;
    for (int p = 0; p < parts->Count(); ++p)
      for (int v = 0; v < parts->Item(p).Count(); ++v) vertices.push_back(parts->Item(p).Item(v));
    if (int(vertices.size()) < kMostNumberedVertices) {
      for (const mo::Point& v : vertices) map.DrawShape(v, mark);
      // Numbers are the vertex positions plus one, so vertices left out for lack of room leave
      // gaps and the rest keep their true number.
      for (int j : NumberedVertices(vertices, threshold))
        map.DrawText(QString::number(j + 1), vertices[std::size_t(j)], number);
    }
    featureNumber(i + 1, shape.Extent().Center());
  }

  if (n > 6) return;
  const double w = CellWidth, h = CellHeight;
  // The same grid as in LayoutOf, worked out again from the count: 5 shapes give 2 columns and 3
  // rows. A change to one must be made in the other.
  const int columns = n <= 2 ? 1 : 2;
  const int rows = n <= 2 ? n : (n + 1) / 2;
  mo::Symbol frame = mark;
  frame.SetSymbolType(mo::moFillSymbol);
  frame.SetStyle(mo::moTransparentFill);
  frame.SetOutline(true);
  frame.SetOutlineColor(0xFFFFFF);
  frame.SetSize(3);
  mo::Symbol grid;
  grid.SetSymbolType(mo::moLineSymbol);
  grid.SetStyle(mo::moSolidLine);
  grid.SetSize(1);
  grid.SetColor(0);
  map.DrawShape(mo::Polygon(Corners(0, 0, columns * w, rows * h)), frame);
  const auto segment = [&](double x1, double y1, double x2, double y2) {
    map.DrawShape(mo::Line(mo::Points{mo::Point(x1, y1), mo::Point(x2, y2)}), grid);
  };
  for (int r = 1; r < rows; ++r) segment(view.Left(), r * h, view.Right(), r * h);
  if (columns == 2) {
    // An odd count has a top row without a middle line, so the line starts at that row's lower
    // edge: with 5 shapes at 2 * h. An even count runs it through the full height of the view.
    const double top = n % 2 == 0 ? view.Top() : (rows - 1) * h;
    segment(w, top, w, view.Bottom());
  }
}
