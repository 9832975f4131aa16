// The KML document of a map: its frame, the folders and styles of the
// layers, the placemarks' names, views and geometry in WGS 84 (read back by
// GDAL's LIBKML driver and checked against cs2cs), the layers it leaves out
// and the paths it writes nothing to.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <gdal.h>
#include <ogr_api.h>

#include "foundation/VBProgressBar.h"
#include "map/core/MoNormal.h"
#include "tests/kml/KmlFixture.h"
#include "tests/kml/KmlRead.h"

namespace {

using namespace kmltest;

class KmlExport : public KmlFixture {
 protected:
  void AddMultipointLayer(const QString& name);
};

// A point-set shapefile of one record, written by GDAL (the system makes no
// such layers), added on top of the map.
void AddMultipointLayer(mo::DataConnection& conn, mo::Map& map, const QString& folder, const QString& name) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  GDALDatasetH ds = GDALCreate(driver, (folder + QLatin1Char('/') + name + QStringLiteral(".shp")).toUtf8().constData(),
                               0, 0, 0, GDT_Unknown, nullptr);
  ASSERT_TRUE(ds);
  OGRLayerH layer = GDALDatasetCreateLayer(ds, name.toUtf8().constData(), nullptr, wkbMultiPoint, nullptr);
  ASSERT_TRUE(layer);
  OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
  OGRGeometryH g = nullptr;
  char wkt[] = "MULTIPOINT (1 1,2 2)";
  char* text = wkt;
  ASSERT_EQ(OGR_G_CreateFromWkt(&text, nullptr, &g), OGRERR_NONE);
  OGR_F_SetGeometryDirectly(f, g);
  ASSERT_EQ(OGR_L_CreateFeature(layer, f), OGRERR_NONE);
  OGR_F_Destroy(f);
  GDALClose(ds);
  mo::MapLayer l;
  l.SetGeoDataset(conn.FindGeoDataset(name));
  ASSERT_EQ(l.ShapeType(), mo::moShapeTypeMultipoint);
  l.SetName(name);
  l.SetTag(folder + QLatin1Char('/'));
  ASSERT_TRUE(map.Layers().Add(l));
}

ORVEXSymbol Named(const QString& folder, const QString& labelField) {
  ORVEXSymbol style;
  style.KMLLayerName = folder;
  style.StyleLabelField = labelField;
  style.DescriptionTextFields = {labelField};
  return style;
}

void KmlExport::AddMultipointLayer(const QString& name) { ::AddMultipointLayer(mConn, *map, mData, name); }

// Polygon, line and point layers in the system's Gauss-Krüger zone,
// written and read back by LIBKML: a folder per layer in the map's order,
// a named feature per record with its description and style reference,
// each part and hole where it belongs, and every vertex where cs2cs puts
// it.
TEST_F(KmlExport, LibkmlReadsTheLayersBackWithTheirFeaturesAndCoordinates) {
  const mo::CoordSys cs = SysCs();
  ASSERT_FALSE(cs.IsNothing());
  const std::initializer_list<FieldSpec> fields = {{"名称", mo::moString, 20}};
  mo::Polygon field;  // an outer ring with a hole
  field.Parts().Add(Pts({{38500000, 4400000}, {38500300, 4400000}, {38500300, 4399880}, {38500000, 4399880}}));
  field.Parts().Add(Pts({{38500100, 4399960}, {38500200, 4399960}, {38500200, 4399920}}));
  mo::Polygon wood;  // two islands
  wood.Parts().Add(Pts({{38490000, 4410000}, {38490500, 4410000}, {38490250, 4409500}}));
  wood.Parts().Add(Pts({{38480000, 4410000}, {38480500, 4410000}, {38480250, 4409500}}));
  MakeLayer("面", mo::moShapeTypePolygon, fields, {{field, {{"名称", "一号地"}}}, {wood, {{"名称", "二号地"}}}},
            cs, Named("林地", "名称"));
  mo::Line road;
  road.Parts().Add(Pts({{38501000, 4401000}, {38501040, 4401250}}));
  road.Parts().Add(Pts({{38501100, 4401000}, {38501120, 4401100}, {38501300, 4401050}}));
  MakeLayer("线", mo::moShapeTypeLine, fields, {{road, {{"名称", "林道"}}}}, cs, Named("道路", "名称"));
  MakeLayer("点", mo::moShapeTypePoint, fields,
            {{mo::Point(38502000, 4402000), {{"名称", "1号井"}}}, {mo::Point(38456789.5, 4387654.25), {{"名称", "2号井"}}}},
            cs, Named("水井", "名称"));
  Export(OutPath("forest.kml"));

  const std::vector<ReadLayer> layers = ReadWithLibkml(OutPath("forest.kml"));
  ASSERT_EQ(layers.size(), 3u);
  const struct {
    const char* folder;
    std::vector<const char*> names;
    std::vector<const char*> types;
    std::vector<std::vector<std::pair<double, double>>> vertices;  // in the layer's system
    std::vector<std::vector<int>> parts;
  } expected[] = {
      // Index 0 of the map (the layer added last) first.
      {"水井", {"1号井", "2号井"}, {"POINT", "POINT"}, {{{38502000, 4402000}}, {{38456789.5, 4387654.25}}}, {{}, {}}},
      {"道路", {"林道"}, {"MULTILINESTRING"},
       {{{38501000, 4401000}, {38501040, 4401250}, {38501100, 4401000}, {38501120, 4401100}, {38501300, 4401050}}},
       {{2, 3}}},
      {"林地", {"一号地", "二号地"}, {"POLYGON", "MULTIPOLYGON"},
       {{{38500000, 4400000}, {38500300, 4400000}, {38500300, 4399880}, {38500000, 4399880}, {38500000, 4400000},
         {38500100, 4399960}, {38500200, 4399960}, {38500200, 4399920}, {38500100, 4399960}},
        {{38490000, 4410000}, {38490500, 4410000}, {38490250, 4409500}, {38490000, 4410000},
         {38480000, 4410000}, {38480500, 4410000}, {38480250, 4409500}, {38480000, 4410000}}},
       {{2}, {1, 1}}},
  };
  for (size_t i = 0; i < layers.size(); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.folder);
    EXPECT_EQ(layers[i].name, QString::fromUtf8(e.folder));
    ASSERT_EQ(layers[i].features.size(), e.names.size());
    for (size_t k = 0; k < e.names.size(); ++k) {
      const ReadFeature& f = layers[i].features[k];
      EXPECT_EQ(f.name, QString::fromUtf8(e.names[k]));
      EXPECT_EQ(f.description, QStringLiteral("<p><font color=red>名称=") + QString::fromUtf8(e.names[k]) +
                                   QStringLiteral("</font></p>"));
      // Each folder's placemarks refer to that folder's own style.
      EXPECT_EQ(f.style, QStringLiteral("@Style") + QString::number(i + 1));
      EXPECT_EQ(f.geometryType, QString::fromUtf8(e.types[k]));
      EXPECT_EQ(f.parts, e.parts[k]);
      const auto wgs84 = Cs2cs(SysPrj(), e.vertices[k]);
      ASSERT_EQ(f.vertices.size(), wgs84.size());
      for (size_t v = 0; v < wgs84.size(); ++v) {
        EXPECT_NEAR(f.vertices[v].first, wgs84[v].first, 1e-7) << "vertex " << v;
        EXPECT_NEAR(f.vertices[v].second, wgs84[v].second, 1e-7) << "vertex " << v;
      }
    }
  }
}

// Each layer's placemarks follow that layer's own style fields and system,
// whatever the layer written before it had: a layer in degrees without a
// system comes first, then one in the Gauss-Krüger zone named and described
// by another field.
TEST_F(KmlExport, EachLayerUsesItsOwnFieldsAndSystem) {
  const std::initializer_list<FieldSpec> fields = {{"名称", mo::moString, 20}, {"编号", mo::moString, 20}};
  MakeLayer("测区", mo::moShapeTypePoint, fields, {{mo::Point(38502000, 4402000), {{"名称", "1号井"}, {"编号", "J1"}}}},
            SysCs(), Named("水井", "名称"));
  MakeLayer("样点", mo::moShapeTypePoint, fields, {{mo::Point(118.25, 30.5), {{"名称", "甲"}, {"编号", "P1"}}}},
            mo::CoordSys(), Named("样点", "编号"));
  Export(OutPath("two.kml"));

  const std::vector<ReadLayer> layers = ReadWithLibkml(OutPath("two.kml"));
  ASSERT_EQ(layers.size(), 2u);
  const auto wgs84 = Cs2cs(SysPrj(), {{38502000, 4402000}});
  const struct {
    const char* folder;
    const char* name;
    const char* description;
    std::pair<double, double> at;
  } expected[] = {
      {"样点", "P1", "<p><font color=red>编号=P1</font></p>", {118.25, 30.5}},
      {"水井", "1号井", "<p><font color=red>名称=1号井</font></p>", wgs84.at(0)},
  };
  for (size_t i = 0; i < layers.size(); ++i) {
    SCOPED_TRACE(expected[i].folder);
    EXPECT_EQ(layers[i].name, QString::fromUtf8(expected[i].folder));
    ASSERT_EQ(layers[i].features.size(), 1u);
    const ReadFeature& f = layers[i].features[0];
    EXPECT_EQ(f.name, QString::fromUtf8(expected[i].name));
    EXPECT_EQ(f.description, QString::fromUtf8(expected[i].description));
    ASSERT_EQ(f.vertices.size(), 1u);
    EXPECT_NEAR(f.vertices[0].first, expected[i].at.first, 1e-7);
    EXPECT_NEAR(f.vertices[0].second, expected[i].at.second, 1e-7);
  }
}

// The frame of the document and the style of each folder: the declaration
// first, the four namespaces in order, the document's name, and each
// layer's style from its record (the defaults for a layer whose symbol file
// gives none).
TEST_F(KmlExport, TheFrameAndEachFoldersStyleFollowTheStyleRecords) {
  const std::initializer_list<FieldSpec> fields = {{"名称", mo::moString, 20}};
  mo::Polygon square;
  square.Parts().Add(Pts({{0, 0}, {1, 0}, {1, 1}}));
  MakeLayer("面", mo::moShapeTypePolygon, fields, {{square, {}}}, mo::CoordSys());
  ORVEXSymbol roads = Named("道路", "名称");
  roads.StyleLabelColor = 0x123456;
  roads.StyleLabelScale = 1.25;
  roads.StyleLineColor = int(0x80000005);  // only its first six hex digits count
  roads.StyleLineWidth = 2.5;
  MakeLayer("线", mo::moShapeTypeLine, fields, {}, mo::CoordSys(), roads);
  MakeLayer("点", mo::moShapeTypePoint, fields, {{mo::Point(1, 2), {}}}, mo::CoordSys());
  Export(OutPath("forest.kml"), false, QStringLiteral("县 & 林场"));

  const QByteArray bytes = ReadBytes(OutPath("forest.kml"));
  EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='utf-8'?><kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                               "xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
                               "xmlns:kml=\"http://www.opengis.net/kml/2.2\" "
                               "xmlns:atom=\"http://www.w3.org/2005/Atom\"><Document><name>县 &amp; 林场</name>"))
      << bytes.left(400).constData();
  const QDomDocument doc = Document(OutPath("forest.kml"));
  EXPECT_EQ(ChildNames(doc.documentElement().firstChildElement("Document")),
            QStringList({"name", "Folder", "Folder", "Folder"}));
  const std::vector<QDomElement> folders = Folders(doc);
  ASSERT_EQ(folders.size(), 3u);

  const struct {
    QStringList children;  // of the Style
    std::vector<std::pair<const char*, QString>> values;
  } expected[] = {
      {{"LabelStyle", "IconStyle"},
       {{"LabelStyle/color", "FF0000FF"}, {"LabelStyle/scale", "0.5"}, {"IconStyle/color", "FFFF0000"},
        {"IconStyle/scale", "1"}, {"IconStyle/Icon/href", vb::App::Path() + "/GoogleSymbolPng/shapes/man.png"}}},
      {{"LabelStyle", "LineStyle"},
       {{"LabelStyle/color", "FF123456"}, {"LabelStyle/scale", "1.25"}, {"LineStyle/color", "FF800000"},
        {"LineStyle/width", "2.5"}}},
      {{"LabelStyle", "LineStyle", "PolyStyle"},
       {{"LabelStyle/color", "FF0000FF"}, {"LabelStyle/scale", "0.5"}, {"LineStyle/color", "FF00FFFF"},
        {"LineStyle/width", "1"}, {"PolyStyle/color", "FF00FF00"}, {"PolyStyle/fill", "0"}, {"PolyStyle/outline", "1"}}},
  };
  for (size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ChildNames(folders[i]).mid(0, 2), QStringList({"name", "Style"}));
    EXPECT_EQ(At(folders[i], "name"), i == 1 ? QStringLiteral("道路") : QStringLiteral("未知图层"));
    const QDomElement style = folders[i].firstChildElement("Style");
    const QString id = QStringLiteral("Style") + QString::number(i + 1);
    EXPECT_EQ(style.attribute("id"), id);
    EXPECT_EQ(ChildNames(style), expected[i].children);
    for (const auto& [path, value] : expected[i].values) EXPECT_EQ(At(style, path), value) << path;
    for (const QDomElement& p : Placemarks(folders[i])) EXPECT_EQ(At(p, "styleUrl"), QLatin1Char('#') + id);
  }
}

// What each kind of layer puts into a placemark, on layers without a
// coordinate system (written in their own units): the order of the
// children, the view, and the coordinate texts.
TEST_F(KmlExport, EachKindOfLayerWritesItsViewAndGeometry) {
  const std::initializer_list<FieldSpec> fields = {{"名称", mo::moString, 20}};
  mo::Polygon box;
  box.Parts().Add(Pts({{100, 20}, {400, 20}, {400, 140}, {100, 140}}));
  mo::Line twoParts;
  twoParts.Parts().Add(Pts({{0, 0}, {40, 100}}));
  twoParts.Parts().Add(Pts({{10, 150}, {20, 250}}));
  AddMultipointLayer(QStringLiteral("多点"));
  MakeLayer("面", mo::moShapeTypePolygon, fields, {{box, {}}}, mo::CoordSys());
  MakeLayer("线", mo::moShapeTypeLine, fields, {{twoParts, {}}}, mo::CoordSys());
  MakeLayer("点", mo::moShapeTypePoint, fields, {{mo::Point(118.25, 30.5), {}}}, mo::CoordSys());
  Export(OutPath("forest.kml"));
  const std::vector<QDomElement> folders = Folders(Document(OutPath("forest.kml")));
  ASSERT_EQ(folders.size(), 4u);

  const struct {
    QStringList children;
    std::vector<std::pair<const char*, const char*>> values;
  } expected[] = {
      {{"name", "description", "styleUrl", "LookAt", "Point"},
       {{"LookAt/longitude", "118.25"}, {"LookAt/latitude", "30.5"}, {"LookAt/altitude", "0"},
        {"LookAt/range", "1000"}, {"LookAt/tilt", "0"}, {"LookAt/heading", "0"},
        {"Point/coordinates", "118.25,30.5,0"}}},
      // Each part its own LineString, without a closing point; the range
      // is the extent's larger side (40 wide, 250 high).
      {{"name", "description", "styleUrl", "LookAt", "MultiGeometry"},
       {{"LookAt/longitude", "20"}, {"LookAt/latitude", "125"}, {"LookAt/range", "250"},
        {"MultiGeometry/LineString/tessellate", "1"}, {"MultiGeometry/LineString/coordinates", "0,0,0 40,100,0"}}},
      // Four points close on the first as a fifth, once (the layer hands its
      // rings back closed, as the shapefile stores them); 300 wide, 120 high.
      {{"name", "description", "styleUrl", "LookAt", "Polygon"},
       {{"LookAt/longitude", "250"}, {"LookAt/latitude", "80"}, {"LookAt/range", "300"},
        {"Polygon/tessellate", "1"},
        {"Polygon/outerBoundaryIs/LinearRing/coordinates", "100,20,0 400,20,0 400,140,0 100,140,0 100,20,0"}}},
      {{"name", "description", "styleUrl"}, {}},
  };
  for (size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<QDomElement> placemarks = Placemarks(folders[i]);
    ASSERT_EQ(placemarks.size(), 1u);
    EXPECT_EQ(ChildNames(placemarks[0]), expected[i].children);
    for (const auto& [path, value] : expected[i].values) EXPECT_EQ(At(placemarks[0], path), value) << path;
    if (i == 0) {
      EXPECT_EQ(ChildNames(placemarks[0].firstChildElement("LookAt")),
                QStringList({"longitude", "latitude", "altitude", "range", "tilt", "heading"}));
    }
  }
}

// The geometry of a placemark as rings or parts: per Polygon its rings
// ("outer" or "inner" and the coordinates), per LineString its
// coordinates, inside a MultiGeometry when there is one.
QStringList GeometryOf(const QDomElement& placemark) {
  QStringList out;
  const auto polygon = [&out](const QDomElement& p, const QString& prefix) {
    EXPECT_EQ(At(p, "tessellate"), "1");
    for (QDomElement b = p.firstChildElement(); !b.isNull(); b = b.nextSiblingElement()) {
      if (b.tagName() == QStringLiteral("tessellate")) continue;
      out << prefix + (b.tagName() == QStringLiteral("outerBoundaryIs") ? "outer " : "inner ") +
                 At(b, "LinearRing/coordinates");
    }
  };
  const auto line = [&out](const QDomElement& l, const QString& prefix) {
    EXPECT_EQ(At(l, "tessellate"), "1");
    out << prefix + "line " + At(l, "coordinates");
  };
  for (QDomElement g = placemark.firstChildElement(); !g.isNull(); g = g.nextSiblingElement()) {
    if (g.tagName() == QStringLiteral("Polygon")) polygon(g, QString());
    if (g.tagName() == QStringLiteral("LineString")) line(g, QString());
    if (g.tagName() != QStringLiteral("MultiGeometry")) continue;
    int k = 0;
    for (QDomElement m = g.firstChildElement(); !m.isNull(); m = m.nextSiblingElement(), ++k) {
      const QString prefix = QString::number(k) + QLatin1Char(' ');
      if (m.tagName() == QStringLiteral("Polygon"))
        polygon(m, prefix);
      else if (m.tagName() == QStringLiteral("LineString"))
        line(m, prefix);
      else
        out << prefix + m.tagName();
    }
  }
  return out;
}

// One geometry per part: a polygon of several islands is a MultiGeometry
// of one Polygon each, with the holes that lie in it whatever the order of
// the parts; a line of several parts is one LineString per part, without a
// segment joining them. A line or polygon without a shape gets no view and
// no geometry, but keeps its name and style reference.
TEST_F(KmlExport, EachPartIsAGeometryOfItsOwn) {
  const std::initializer_list<FieldSpec> fields = {{"名称", mo::moString, 20}};
  mo::Polygon islands;
  islands.Parts().Add(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  islands.Parts().Add(Pts({{20, 20}, {20, 30}, {30, 30}}));  // beside the first, not inside
  islands.Parts().Add(Pts({{2, 2}, {4, 2}, {4, 4}}));        // a hole of the first
  mo::Polygon holed;
  holed.Parts().Add(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  holed.Parts().Add(Pts({{2, 2}, {4, 2}, {4, 4}}));
  mo::Line twoParts;
  twoParts.Parts().Add(Pts({{0, 0}, {40, 100}}));
  twoParts.Parts().Add(Pts({{10, 150}, {20, 250}, {30, 260}}));
  MakeLayer("面", mo::moShapeTypePolygon, fields, {{islands, {}}, {holed, {}}, {mo::Shape(), {}}}, mo::CoordSys());
  MakeLayer("线", mo::moShapeTypeLine, fields, {{twoParts, {}}, {mo::Shape(), {}}}, mo::CoordSys());
  Export(OutPath("forest.kml"));
  const std::vector<QDomElement> folders = Folders(Document(OutPath("forest.kml")));
  ASSERT_EQ(folders.size(), 2u);
  ASSERT_EQ(Placemarks(folders[0]).size(), 2u);
  ASSERT_EQ(Placemarks(folders[1]).size(), 3u);

  const QStringList twoLines = {"0 line 0,0,0 40,100,0", "1 line 10,150,0 20,250,0 30,260,0"};
  const struct {
    const char* name;
    QDomElement placemark;
    QStringList children, geometry;
  } cases[] = {
      {"two islands, the first with a hole", Placemarks(folders[1])[0],
       {"name", "description", "styleUrl", "LookAt", "MultiGeometry"},
       {"0 outer 0,0,0 0,10,0 10,10,0 10,0,0 0,0,0", "0 inner 2,2,0 4,2,0 4,4,0 2,2,0",
        "1 outer 20,20,0 20,30,0 30,30,0 20,20,0"}},
      {"one island with a hole", Placemarks(folders[1])[1],
       {"name", "description", "styleUrl", "LookAt", "Polygon"},
       {"outer 0,0,0 0,10,0 10,10,0 10,0,0 0,0,0", "inner 2,2,0 4,2,0 4,4,0 2,2,0"}},
      {"a polygon without a shape", Placemarks(folders[1])[2], {"name", "description", "styleUrl"}, {}},
      {"two parts", Placemarks(folders[0])[0], {"name", "description", "styleUrl", "LookAt", "MultiGeometry"},
       twoLines},
      {"a line without a shape", Placemarks(folders[0])[1], {"name", "description", "styleUrl"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChildNames(c.placemark), c.children);
    EXPECT_EQ(GeometryOf(c.placemark), c.geometry);
  }
  // The view frames every part.
  EXPECT_EQ(At(Placemarks(folders[1])[0], "LookAt/range"), "30");
  EXPECT_EQ(At(Placemarks(folders[0])[0], "LookAt/range"), "260");
}

// The name of a placemark is the label field's value: an empty value gives
// an empty name; a layer without that field gives placemarks without name.
TEST_F(KmlExport, PlacemarksAreNamedByTheLabelFieldWhenTheLayerHasIt) {
  const std::initializer_list<FieldSpec> fields = {{"名称", mo::moString, 20}, {"面积", mo::moDouble, 12, 2}};
  MakeLayer("有名称", mo::moShapeTypePoint, fields,
            {{mo::Point(1, 1), {{"名称", "甲"}}}, {mo::Point(2, 2), {{"名称", ""}}}},
            mo::CoordSys(), Named("有名称", "名称"));
  MakeLayer("面积", mo::moShapeTypePoint, fields, {{mo::Point(1, 1), {{"面积", 12.5}}}}, mo::CoordSys(),
            Named("面积", "面积"));
  MakeLayer("无名称", mo::moShapeTypePoint, fields, {{mo::Point(3, 3), {{"名称", "乙"}}}}, mo::CoordSys(),
            Named("无名称", "编号"));
  Export(OutPath("forest.kml"));
  const std::vector<QDomElement> folders = Folders(Document(OutPath("forest.kml")));
  ASSERT_EQ(folders.size(), 3u);
  // Index 0 is the layer added last.
  const std::vector<QDomElement> without = Placemarks(folders[0]);
  ASSERT_EQ(without.size(), 1u);
  EXPECT_TRUE(without[0].firstChildElement("name").isNull());
  EXPECT_EQ(At(Placemarks(folders[1])[0], "name"), "12.5");
  const std::vector<QDomElement> with = Placemarks(folders[2]);
  ASSERT_EQ(with.size(), 2u);
  EXPECT_EQ(At(with[0], "name"), "甲");
  EXPECT_FALSE(with[1].firstChildElement("name").isNull());
  EXPECT_EQ(At(with[1], "name"), "");
}

// Image layers are passed over: a map of only images gives a document
// holding its name alone, and the progress window is gone afterwards.
TEST_F(KmlExport, ImageLayersAreLeftOut) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::green);
  const QString png = mData + QStringLiteral("/影像.png");
  ASSERT_TRUE(image.save(png));
  QFile world(mData + QStringLiteral("/影像.pgw"));
  ASSERT_TRUE(world.open(QIODevice::WriteOnly));
  world.write("1\n0\n0\n-1\n0.5\n3.5\n");
  world.close();
  ASSERT_TRUE(myMoNormal().AddImage(map.get(), png));
  Export(OutPath("images.kml"));
  EXPECT_EQ(ChildNames(Document(OutPath("images.kml")).documentElement().firstChildElement("Document")),
            QStringList({"name"}));
  EXPECT_FALSE(VBProgressBar::IsBusy());

  MakeLayer("点", mo::moShapeTypePoint, {{"名称", mo::moString, 20}}, {{mo::Point(1, 1), {}}}, mo::CoordSys());
  ASSERT_TRUE(myMoNormal().AddImage(map.get(), png));  // images above and below the layer
  Export(OutPath("mixed.kml"));
  const std::vector<QDomElement> folders = Folders(Document(OutPath("mixed.kml")));
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(Placemarks(folders[0]).size(), 1u);
}

// A path whose folder does not exist, or that names no folder, writes
// nothing at all: no file, no photo folder, no message; so does a map
// without layers.
TEST_F(KmlExport, NothingIsWrittenWithoutAnExistingFolder) {
  MakeLayer("点", mo::moShapeTypePoint, {{"名称", mo::moString, 20}}, {{mo::Point(1, 1), {}}}, mo::CoordSys());
  const QString paths[] = {OutPath("missing/forest.kml"), QStringLiteral("forest.kml")};
  for (const QString& path : paths) {
    Export(path, true);
    EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(OutPath("missing"))) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("forest_Files")));
  }
  mo::Map empty;
  kml.Export1(&empty, QStringLiteral("Tarvokin"), OutPath("empty.kml"), false);
  kml.Export1(nullptr, QStringLiteral("Tarvokin"), OutPath("none.kml"), false);
  EXPECT_EQ(FilesBelow(mOut), QStringList());
}

// With copying, the icon of a point layer is copied once per layer and
// export; a name already in the photo folder gets the next number.
TEST_F(KmlExport, CopiedIconsTakeTheNextFreeName) {
  InstallSymbols();
  MakeLayer("点", mo::moShapeTypePoint, {{"名称", mo::moString, 20}},
            {{mo::Point(1, 1), {}}, {mo::Point(2, 2), {}}}, mo::CoordSys());
  for (const char* href : {"forest_Files/man.png", "forest_Files/man(1).png"}) {
    Export(OutPath("forest.kml"), true);
    const std::vector<QDomElement> folders = Folders(Document(OutPath("forest.kml")));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(At(folders[0], "Style/IconStyle/Icon/href"), href);
  }
  EXPECT_EQ(FilesBelow(OutPath("forest_Files")), QStringList({"man(1).png", "man.png"}));
  EXPECT_EQ(ReadBytes(OutPath("forest_Files/man(1).png")),
            ReadBytes(vb::App::Path() + QStringLiteral("/GoogleSymbolPng/shapes/man.png")));
}

// Export2 writes the one layer given; a layer that is not a vector layer
// gives no folder.
TEST_F(KmlExport, ExportOfOneLayer) {
  const mo::MapLayer points =
      MakeLayer("点", mo::moShapeTypePoint, {{"名称", mo::moString, 20}}, {{mo::Point(1, 1), {}}}, mo::CoordSys());
  MakeLayer("线", mo::moShapeTypeLine, {{"名称", mo::moString, 20}}, {}, mo::CoordSys());
  kml.Export2(points, QStringLiteral("一层"), OutPath("one.kml"), false);
  const QDomDocument doc = Document(OutPath("one.kml"));
  EXPECT_EQ(At(doc.documentElement(), "Document/name"), "一层");
  ASSERT_EQ(Folders(doc).size(), 1u);
  EXPECT_EQ(Placemarks(Folders(doc)[0]).size(), 1u);

  kml.Export2(mo::ImageLayer(), QStringLiteral("影像"), OutPath("image.kml"), false);
  EXPECT_EQ(Folders(Document(OutPath("image.kml"))).size(), 0u);
}

}  // namespace
