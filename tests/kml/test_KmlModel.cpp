// Model placemarks of point layers whose style uses the 3D model: one after
// each feature, placed at its point with the style's view, linking the
// model and its textures where they lie or, with copying, the copies made
// once per layer and export in the photo folder.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "tests/support/ScriptedResponder.h"

#include "tests/kml/KmlFixture.h"

namespace {

using namespace kmltest;

class KmlModel : public KmlFixture {
 protected:
  void SetUp() override {
    KmlFixture::SetUp();
    const QString m = mDir.filePath(QStringLiteral("m"));
    ASSERT_TRUE(QDir().mkpath(m + QStringLiteral("/house")));
    for (const char* f : {"house/t0.jpg", "house/t1.jpg"}) {
      QFile file(m + QLatin1Char('/') + QString::fromUtf8(f));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(f);
    }
    // The model names its textures in the folder named like it, one of
    // them in the "./" form; the surface names an image, not a file.
    QFile dae(m + QStringLiteral("/house.dae"));
    ASSERT_TRUE(dae.open(QIODevice::WriteOnly));
    dae.write("<COLLADA><library_images>"
              "<image id=\"t0\"><init_from>house/t0.jpg</init_from></image>"
              "<image id=\"t1\"><init_from>./house/t1.jpg</init_from></image>"
              "</library_images><surface><init_from>t0</init_from></surface>"
              "<asset><title>house/t0.jpg</title></asset></COLLADA>");
    mModel = m + QStringLiteral("/house.dae");
    mTextures = {m + QStringLiteral("/house/t0.jpg"), m + QStringLiteral("/house/t1.jpg")};
    // The folder is the open project's: its icons, models and textures are
    // copied.
    const QString db = mDir.filePath(QStringLiteral("林权.fpd"));
    ASSERT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), db));
    ASSERT_TRUE(myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false));
  }
  void TearDown() override { myDbProject().CloseDataBase(); }

  ORVEXSymbol ModelStyle() const {
    ORVEXSymbol style;
    style.UseModel = 1;
    style.StyleLabelField = QStringLiteral("编号");
    style.ModelLink = mModel;
    style.ModelResourceMaps = mTextures;
    style.ModelLookatAltitude = 5.5;
    style.ModelLookatRange = 22.25;
    style.ModelLookatTilt = 82.5;
    style.ModelLookatHeading = 25.125;
    return style;
  }

  // Houses at 118.25,30.5 (编号 12) and 119,31 (编号 null), without a
  // coordinate system.
  void MakeHouses(const ORVEXSymbol& style) {
    MakeLayer("房屋", mo::moShapeTypePoint, {{"编号", mo::moLong, 9}},
              {{mo::Point(118.25, 30.5), {{"编号", 12}}}, {mo::Point(119, 31), {}}}, mo::CoordSys(), style);
  }

  std::vector<QDomElement> OnlyFolderPlacemarks(const QString& path) {
    const std::vector<QDomElement> folders = Folders(Document(path));
    if (folders.size() != 1) {
      ADD_FAILURE() << folders.size() << " folders";
      return {};
    }
    return Placemarks(folders[0]);
  }

  // The links of a model placemark: href, then each target and source pair.
  static QStringList Links(const QDomElement& placemark) {
    const QDomElement model = placemark.firstChildElement("Model");
    QStringList out{At(model, "Link/href")};
    for (const QDomElement& alias : Children(model.firstChildElement("ResourceMap"), "Alias"))
      out << At(alias, "targetHref") + QStringLiteral(" <- ") + At(alias, "sourceHref");
    return out;
  }

  QString mModel;
  QStringList mTextures;
};

// Without copying, each feature is followed by its model placemark, which
// links the stored model and textures; the sources are the textures as the
// model names them.
TEST_F(KmlModel, EachFeatureIsFollowedByItsModelPlacemark) {
  MakeHouses(ModelStyle());
  Export(OutPath("forest.kml"));
  const std::vector<QDomElement> placemarks = OnlyFolderPlacemarks(OutPath("forest.kml"));
  ASSERT_EQ(placemarks.size(), 4u);
  EXPECT_EQ(At(placemarks[0], "name"), "12");
  EXPECT_EQ(At(placemarks[2], "name"), "");
  const QDomElement model = placemarks[1];
  EXPECT_EQ(ChildNames(model), QStringList({"name", "LookAt", "Model"}));
  EXPECT_EQ(At(model, "name"), "12_3D");
  EXPECT_EQ(At(placemarks[3], "name"), "_3D");
  const std::vector<std::pair<const char*, const char*>> values = {
      {"LookAt/longitude", "118.25"}, {"LookAt/latitude", "30.5"}, {"LookAt/altitude", "5.5"},
      {"LookAt/range", "22.25"}, {"LookAt/tilt", "82.5"}, {"LookAt/heading", "25.125"},
      {"Model/altitudeMode", "relativeToGround"}, {"Model/Location/longitude", "118.25"},
      {"Model/Location/latitude", "30.5"}, {"Model/Location/altitude", "0"},
      {"Model/Orientation/heading", "0"}, {"Model/Orientation/tilt", "0"}, {"Model/Orientation/roll", "0"},
      {"Model/Scale/x", "1"}, {"Model/Scale/y", "1"}, {"Model/Scale/z", "1"},
  };
  for (const auto& [path, value] : values) EXPECT_EQ(At(model, path), value) << path;
  EXPECT_EQ(ChildNames(model.firstChildElement("Model")),
            QStringList({"altitudeMode", "Location", "Orientation", "Scale", "Link", "ResourceMap"}));
  EXPECT_EQ(Links(model), QStringList({mModel, mTextures[0] + " <- house/t0.jpg", mTextures[1] + " <- house/t1.jpg"}));
  EXPECT_EQ(At(placemarks[3], "Model/Location/longitude"), "119");
  EXPECT_FALSE(QFileInfo::exists(OutPath("forest_Files")));
}

// With copying, the model and its textures are copied once per layer, the
// textures into a folder named like the copy; the next export to the same
// file copies the model under the next free name.
TEST_F(KmlModel, CopiedModelsAndTexturesAreLinkedRelativeToTheFile) {
  InstallSymbols();
  MakeHouses(ModelStyle());
  const struct {
    QStringList links;
  } exports[] = {
      {{"forest_Files/house.dae", "forest_Files/house/t0.jpg <- house/t0.jpg",
        "forest_Files/house/t1.jpg <- house/t1.jpg"}},
      {{"forest_Files/house(1).dae", "forest_Files/house(1)/t0.jpg <- house(1)/t0.jpg",
        "forest_Files/house(1)/t1.jpg <- house(1)/t1.jpg"}},
  };
  for (const auto& e : exports) {
    Export(OutPath("forest.kml"), true);
    const std::vector<QDomElement> placemarks = OnlyFolderPlacemarks(OutPath("forest.kml"));
    ASSERT_EQ(placemarks.size(), 4u);
    EXPECT_EQ(Links(placemarks[1]), e.links);
    EXPECT_EQ(Links(placemarks[3]), e.links);  // both features link the one copy
  }
  EXPECT_EQ(FilesBelow(OutPath("forest_Files")),
            QStringList({"house(1).dae", "house(1)/t0.jpg", "house(1)/t1.jpg", "house.dae", "house/t0.jpg",
                         "house/t1.jpg", "man(1).png", "man.png"}));
  EXPECT_EQ(ReadBytes(OutPath("forest_Files/house(1)/t1.jpg")), "house/t1.jpg");
  // Each copy of the model links the textures of its own folder, as its
  // aliases do; the rest of the model is left as it was.
  const struct {
    const char* dae;
    QStringList links;
  } copies[] = {
      {"house.dae", {"house/t0.jpg", "./house/t1.jpg"}},
      {"house(1).dae", {"house(1)/t0.jpg", "./house(1)/t1.jpg"}},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.dae);
    const QString dae = QString::fromUtf8(ReadBytes(OutPath("forest_Files/") + c.dae));
    QStringList links;
    const QRegularExpression image(QStringLiteral("<image id=\"t\\d\"><init_from>([^<]*)</init_from>"));
    for (auto it = image.globalMatch(dae); it.hasNext();) links << it.next().captured(1);
    EXPECT_EQ(links, c.links);
    for (const QString& link : links)
      EXPECT_TRUE(QFileInfo::exists(OutPath("forest_Files/") + link)) << link.toStdString();
    EXPECT_TRUE(dae.contains("<init_from>t0</init_from>"));
    EXPECT_TRUE(dae.contains("<title>house/t0.jpg</title>"));
  }
  // The style records were the export's own: the symbol file still names
  // the stored model.
  const std::optional<ORVEXSymbol> stored = MoSymbol().ReadSymbol(mData + QStringLiteral("/房屋.xml"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->ModelLink, mModel);
}

// A style without textures gives an empty ResourceMap, and its texture
// folder is made all the same; the program's own house with its five
// textures is copied whole.
TEST_F(KmlModel, TextureListsEmptyOrTheProgramsOwn) {
  InstallSymbols();
  ORVEXSymbol bare = ModelStyle();
  bare.ModelResourceMaps.clear();
  MakeHouses(bare);
  Export(OutPath("bare.kml"), true);
  const std::vector<QDomElement> placemarks = OnlyFolderPlacemarks(OutPath("bare.kml"));
  ASSERT_EQ(placemarks.size(), 4u);
  EXPECT_EQ(Links(placemarks[1]), QStringList({"bare_Files/house.dae"}));
  EXPECT_FALSE(placemarks[1].firstChildElement("Model").firstChildElement("ResourceMap").isNull());
  EXPECT_TRUE(QFileInfo(OutPath("bare_Files/house")).isDir());

  map = std::make_unique<mo::Map>();
  ORVEXSymbol own;  // the defaults: the program's house
  own.UseModel = 1;
  MakeLayer("住宅", mo::moShapeTypePoint, {{"编号", mo::moLong, 9}}, {{mo::Point(1, 1), {}}}, mo::CoordSys(), own);
  Export(OutPath("own.kml"), true);
  const std::vector<QDomElement> houses = OnlyFolderPlacemarks(OutPath("own.kml"));
  ASSERT_EQ(houses.size(), 2u);
  QStringList links = {"own_Files/住房.dae"};
  for (int i = 0; i < 5; ++i)
    links << QStringLiteral("own_Files/住房/texture%1.jpg <- 住房/texture%1.jpg").arg(i);
  EXPECT_EQ(Links(houses[1]), links);
  QStringList files = {"man.png", "住房.dae"};
  for (int i = 0; i < 5; ++i) files << QStringLiteral("住房/texture%1.jpg").arg(i);
  files.sort();
  EXPECT_EQ(FilesBelow(OutPath("own_Files")), files);
  // The model names its textures as the aliases' sources.
  const QByteArray dae = ReadBytes(OutPath("own_Files/住房.dae"));
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(dae.contains(QStringLiteral("<init_from>住房/texture%1.jpg</init_from>").arg(i).toUtf8())) << i;
}

// Only point layers carry models: a polygon layer whose style asks for one
// gets neither model placemarks nor copies.
TEST_F(KmlModel, OtherLayersCarryNoModel) {
  mo::Polygon square;
  square.Parts().Add(Pts({{0, 0}, {1, 0}, {1, 1}}));
  ORVEXSymbol style = ModelStyle();
  style.StyleIconHref = mModel;  // no icon is copied for a polygon layer either
  MakeLayer("面", mo::moShapeTypePolygon, {{"编号", mo::moLong, 9}}, {{square, {{"编号", 3}}}}, mo::CoordSys(), style);
  Export(OutPath("forest.kml"), true);
  const std::vector<QDomElement> placemarks = OnlyFolderPlacemarks(OutPath("forest.kml"));
  ASSERT_EQ(placemarks.size(), 1u);
  EXPECT_TRUE(placemarks[0].firstChildElement("Model").isNull());
  EXPECT_TRUE(QFileInfo(OutPath("forest_Files")).isDir());
  EXPECT_EQ(FilesBelow(OutPath("forest_Files")), QStringList());
}

}  // namespace

// A symbol file may name any path as its icon, model or textures: with
// copying, only files in the open project's folder and the program's icon
// folder are copied (links followed), and the export names the others.
TEST_F(KmlModel, OnlyTheProjectsAndTheProgramsFilesAreCopied) {
  InstallSymbols();
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const QString secret = outside.filePath(QStringLiteral("secret.jpg"));
  {
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("secret");
  }
  // Inside the project by name, outside by its link.
  const QString linked = mDir.filePath(QStringLiteral("m/house/linked.jpg"));
  ASSERT_TRUE(QFile::link(secret, linked));
  QString up;
  for (int i = 0; i < 16; ++i) up += QStringLiteral("../");
  const QString passwd = up + QStringLiteral("etc/passwd");
  ASSERT_TRUE(QFileInfo(passwd).isFile());

  ORVEXSymbol style = ModelStyle();
  style.StyleIconHref = passwd;
  style.ModelResourceMaps = {mTextures[0], secret, linked};
  MakeHouses(style);
  ORVEXSymbol outsideModel = ModelStyle();
  outsideModel.ModelLink = secret;
  outsideModel.ModelResourceMaps = {vb::App::Path() + QStringLiteral("/GoogleSymbolPng/Model/住房/texture0.jpg")};
  MakeLayer("亭子", mo::moShapeTypePoint, {{"编号", mo::moLong, 9}}, {{mo::Point(118, 30), {{"编号", 1}}}},
            mo::CoordSys(), outsideModel);

  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("下列文件不在工程目录或程序的图标目录中,没有拷贝：\n") +
                            QDir::toNativeSeparators(secret) + "\n" + QDir::toNativeSeparators(linked) + "\n" +
                            QDir::toNativeSeparators(passwd));
  Export(OutPath("forest.kml"), true);
  EXPECT_EQ(answers.Pending(), 0u);
  // The layer on top first: 亭子's model is left out, its texture (the
  // program's) copied; 房屋's project model and texture are copied, the rest
  // not. The links are written all the same, as for a copy that fails.
  EXPECT_EQ(FilesBelow(OutPath("forest_Files")),
            QStringList({"house.dae", "house/t0.jpg", "man.png", "secret/texture0.jpg"}));
  const std::vector<QDomElement> folders = Folders(Document(OutPath("forest.kml")));
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(At(folders[1], "Style/IconStyle/Icon/href"), "forest_Files/passwd");
  EXPECT_EQ(Links(Placemarks(folders[1])[1]),
            QStringList({"forest_Files/house.dae", "forest_Files/house/t0.jpg <- house/t0.jpg",
                         "forest_Files/house/secret.jpg <- house/secret.jpg",
                         "forest_Files/house/linked.jpg <- house/linked.jpg"}));
}
