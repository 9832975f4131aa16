// Image layers: placement from the raster, a world file or pixels; the
// coordinate system; resampled reads; files that are not readable images.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gdal.h>
#include <cpl_conv.h>
#include <ogr_srs_api.h>

#include <array>
#include <optional>
#include <vector>

#include "platform/mo/ImageLayer.h"

using namespace mo;

namespace {

// Carries one 8-bit colour from the tests to WriteRaster, which splits it into three bands. Field
// order matters, since the pixel lists are brace-initialised as red, green, blue.
struct Pixel {
  GByte r, g, b;
};

// Writes a raster with `driver` from pixel rows (top row first) through an
// in-memory copy. No side files are left: the test writes world files itself.
void WriteRaster(const QString& path, const char* driver, int w, int h, const std::vector<Pixel>& px,
                 const std::optional<std::array<double, 6>>& gt = std::nullopt, int epsg = 0) {
  // Drivers have to be registered before any lookup by name. Calling this again for the next
  // raster does no harm.
  GDALAllRegister();
  // The pixels go into a memory dataset first because the PNG and JPEG drivers can only copy an
  // existing dataset, not create an empty one to fill.
  GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 3, GDT_Byte, nullptr);
  ASSERT_NE(mem, nullptr);
  for (int b = 0; b < 3; ++b) {
    std::vector<GByte> band(px.size());
    // Takes one channel out of the pixel rows. The list must hold w * h entries, as that many
    // bytes are read from the band below.
    for (size_t i = 0; i < px.size(); ++i) band[i] = b == 0 ? px[i].r : b == 1 ? px[i].g : px[i].b;
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(mem, b + 1), GF_Write, 0, 0, w, h, band.data(), w, h,
                           GDT_Byte, 0, 0),
              CE_None);
  }
  // The C function takes a non-const pointer but only reads the six numbers: left edge, pixel
  // width, row rotation, top edge, column rotation, row step.
  if (gt) GDALSetGeoTransform(mem, const_cast<double*>(gt->data()));
  // Zero stands for no coordinate system. The exported text is allocated by the library, so it is
  // released here along with the reference object.
  if (epsg) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, epsg);
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetProjection(mem, wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
  }
  const QByteArray name = QFile::encodeName(path);
  GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(driver), name.constData(), mem, FALSE,
                                    nullptr, nullptr, nullptr);
  ASSERT_NE(out, nullptr) << driver;
  // Closing the output flushes it, so the file is complete on disk before a test opens it.
  GDALClose(out);
  GDALClose(mem);
  // The side file can hold placement or a coordinate system that the format itself cannot. Left in
  // place, it could supply what a test means to be absent.
  QFile::remove(path + ".aux.xml");
}

// A fixed seed gives the same bytes in each run. Noise also compresses badly, so a cut file loses
// a real share of its pixel data.
std::vector<Pixel> Noise(int w, int h) {
  std::vector<Pixel> px(size_t(w) * h);
  unsigned s = 12345;
  for (auto& p : px) {
    s = s * 1103515245u + 12345u;
    p = {GByte(s >> 16), GByte(s >> 8), GByte(s >> 24)};
  }
  return px;
}

void WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Arguments run left, top, right, bottom with y pointing up, so top is the larger y. The emptiness
// check comes first and ends the helper, as the edges of an empty rectangle say nothing.
void ExpectExtent(const Rectangle& r, double l, double t, double rt, double b) {
  ASSERT_FALSE(r.IsEmpty());
  EXPECT_DOUBLE_EQ(r.Left(), l);
  EXPECT_DOUBLE_EQ(r.Top(), t);
  EXPECT_DOUBLE_EQ(r.Right(), rt);
  EXPECT_DOUBLE_EQ(r.Bottom(), b);
}

class ImageLayerTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return mDir.filePath(name); }
  QTemporaryDir mDir;
};

TEST_F(ImageLayerTest, GeoTiffPlacedByItsGeotransformWithItsSystem) {
  WriteRaster(Path("sheet.tif"), "GTiff", 4, 2, Noise(4, 2),
              std::array<double, 6>{500000, 10, 0, 3000000, 0, -5}, 4547);
  // A world file beside it does not override the raster's own placement.
  WriteText(Path("sheet.tfw"), "1\n0\n0\n-1\n0.5\n9.5\n");
  ImageLayer layer;
  ASSERT_TRUE(layer.SetFile(Path("sheet.tif"))) << layer.LastError().toStdString();
  EXPECT_TRUE(layer.Valid());
  EXPECT_EQ(layer.Width(), 4);
  EXPECT_EQ(layer.Height(), 2);
  // 4 pixels of 10 give 500000 + 40, and 2 rows of -5 give 3000000 - 10. Had the world file won,
  // the extent would be 0..4 by 8..10.
  ExpectExtent(layer.Extent(), 500000, 3000000, 500040, 2999990);
  EXPECT_TRUE(layer.CoordinateSystem().IsProjected());
}

// World file: 2 map units a pixel across, 2 down, upper-left pixel centred at
// 101,299: the 3x2 raster covers 100..106 x 296..300.
struct WorldCase {
  const char* raster;
  const char* driver;
  const char* world;
};

TEST_F(ImageLayerTest, PlacedByAWorldFileFoundRegardlessOfCase) {
  // Covers the short suffix (first and last letter plus w), the whole extension plus w, and wld,
  // in mixed case, and also a raster whose own extension is in capitals.
  const WorldCase cases[] = {
      {"a.png", "PNG", "a.pgw"},   {"b.jpg", "JPEG", "b.JGW"}, {"c.bmp", "BMP", "c.Bpw"},
      {"d.png", "PNG", "d.WLD"},   {"e.tif", "GTiff", "e.tfw"}, {"f.tiff", "GTiff", "f.Tfw"},
      {"g.JPG", "JPEG", "g.jgw"},  {"h.png", "PNG", "h.pngw"},
  };
  for (const WorldCase& c : cases) {
    SCOPED_TRACE(c.world);
    WriteRaster(Path(c.raster), c.driver, 3, 2, Noise(3, 2));
    // The last two numbers are the centre of the upper-left pixel, so the corner lies half a pixel
    // out: 101 - 1 = 100 and 299 + 1 = 300.
    WriteText(Path(c.world), "2.0\n0.0\n0.0\n-2.0\n101.0\n299.0\n");
    ImageLayer layer;
    ASSERT_TRUE(layer.SetFile(Path(c.raster))) << layer.LastError().toStdString();
    EXPECT_EQ(layer.Width(), 3);
    EXPECT_EQ(layer.Height(), 2);
    ExpectExtent(layer.Extent(), 100, 300, 106, 296);
  }
}

TEST_F(ImageLayerTest, WithoutPlacementOneUnitPerPixelFromTheOrigin) {
  WriteRaster(Path("scan.png"), "PNG", 5, 3, Noise(5, 3));
  ImageLayer layer;
  ASSERT_TRUE(layer.SetFile(Path("scan.png")));
  // The lower-left corner sits at the origin and y points up, so the top edge equals the height of
  // 3 rows.
  ExpectExtent(layer.Extent(), 0, 3, 5, 0);
  EXPECT_TRUE(layer.CoordinateSystem().IsNothing());
}

TEST_F(ImageLayerTest, PrjBesideTheImageGivesItsSystem) {
  WriteRaster(Path("photo.png"), "PNG", 2, 2, Noise(2, 2));
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 4326);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  // The text must be written before it is freed. The capital extension checks that the lookup
  // ignores case here too.
  WriteText(Path("photo.PRJ"), wkt);
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  ImageLayer layer;
  ASSERT_TRUE(layer.SetFile(Path("photo.png")));
  EXPECT_TRUE(layer.CoordinateSystem().IsGeoCoordSys());
}

TEST_F(ImageLayerTest, LayerPropertiesAndSharedCopies) {
  ImageLayer layer;
  EXPECT_TRUE(layer.Visible());
  EXPECT_FALSE(layer.Valid());
  // A copy refers to the same layer: the changes made through it below are expected to show in the
  // original.
  ImageLayer same = layer;
  same.SetName("sheet");
  same.SetTag("D:\\maps\\");
  same.SetVisible(false);
  EXPECT_EQ(layer.Name(), "sheet");
  EXPECT_EQ(layer.Tag(), "D:\\maps\\");
  EXPECT_FALSE(layer.Visible());
}

// 2x2: red green / blue white, covering 0..2 x 0..2.
class ReadImageTest : public ImageLayerTest {
 protected:
  void SetUp() override {
    WriteRaster(Path("quad.tif"), "GTiff", 2, 2,
                {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
                std::array<double, 6>{0, 1, 0, 2, 0, -1});
    ASSERT_TRUE(mLayer.SetFile(Path("quad.tif")));
  }
  ImageLayer mLayer;
};

// qRgb sets alpha to 255, so comparing with these also checks that the pixel is opaque.
const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255),
           kWhite = qRgb(255, 255, 255);

TEST_F(ReadImageTest, WholeExtentAtAndAboveItsResolution) {
  const QImage same = mLayer.ReadImage(mLayer.Extent(), QSize(2, 2));
  ASSERT_EQ(same.size(), QSize(2, 2));
  EXPECT_EQ(same.pixel(0, 0), kRed);
  EXPECT_EQ(same.pixel(1, 0), kGreen);
  EXPECT_EQ(same.pixel(0, 1), kBlue);
  EXPECT_EQ(same.pixel(1, 1), kWhite);

  // Each raster pixel becomes a block 2 wide and 3 high. The exact comparison leaves no room for
  // colours blended at the block borders.
  const QImage big = mLayer.ReadImage(mLayer.Extent(), QSize(4, 6));
  ASSERT_EQ(big.size(), QSize(4, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(big.pixel(x, y), y < 3 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite))
          << x << "," << y;
}

TEST_F(ReadImageTest, PartAndSurroundingsOfTheRaster) {
  // One unit a cell over -2..4: the raster fills cells 2..3 of each axis.
  const QImage around = mLayer.ReadImage(Rectangle(-2, 4, 4, -2), QSize(6, 6));
  ASSERT_EQ(around.size(), QSize(6, 6));
  EXPECT_EQ(qAlpha(around.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(around.pixel(5, 5)), 0);
  EXPECT_EQ(qAlpha(around.pixel(1, 2)), 0);
  EXPECT_EQ(around.pixel(2, 2), kRed);
  EXPECT_EQ(around.pixel(3, 2), kGreen);
  EXPECT_EQ(around.pixel(2, 3), kBlue);
  EXPECT_EQ(around.pixel(3, 3), kWhite);
  EXPECT_EQ(qAlpha(around.pixel(4, 3)), 0);

  // The lower-right quarter only.
  const QImage quarter = mLayer.ReadImage(Rectangle(1, 1, 2, 0), QSize(3, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(quarter.pixel(x, y), kWhite);

  // Beside the raster: all transparent; nothing asked: a null image.
  const QImage beside = mLayer.ReadImage(Rectangle(10, 12, 12, 10), QSize(2, 2));
  EXPECT_EQ(qAlpha(beside.pixel(0, 0)), 0);
  EXPECT_TRUE(mLayer.ReadImage(mLayer.Extent(), QSize(0, 2)).isNull());
  EXPECT_TRUE(mLayer.ReadImage(Rectangle(), QSize(2, 2)).isNull());
}

TEST_F(ImageLayerTest, SouthUpRasterIsReadTheRightWayUp) {
  // Rows stored bottom first (positive y step): the first stored row is south.
  WriteRaster(Path("southup.tif"), "GTiff", 1, 2, {{255, 0, 0}, {0, 0, 255}},
              std::array<double, 6>{10, 1, 0, 20, 0, 1});
  ImageLayer layer;
  ASSERT_TRUE(layer.SetFile(Path("southup.tif")));
  // The origin y of 20 is the bottom here: two rows of +1 reach 22. Red, stored first, covers
  // 20..21 and so ends up in the lower image row.
  ExpectExtent(layer.Extent(), 10, 22, 11, 20);
  const QImage img = layer.ReadImage(layer.Extent(), QSize(1, 2));
  EXPECT_EQ(img.pixel(0, 0), kBlue);
  EXPECT_EQ(img.pixel(0, 1), kRed);
}

TEST_F(ImageLayerTest, FilesThatAreNotReadableImagesFail) {
  WriteRaster(Path("whole.png"), "PNG", 64, 64, Noise(64, 64));
  WriteRaster(Path("whole.tif"), "GTiff", 64, 64, Noise(64, 64));
  for (const char* name : {"whole.png", "whole.tif"}) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Keeping the first 60 percent leaves the start of the file intact, so looking at the leading
    // bytes alone would not reveal the cut.
    WriteText(Path(QString("cut_") + name), bytes.left(bytes.size() * 6 / 10));
  }
  WriteText(Path("notes.tif"), "this is a text file, not an image\n");
  WriteText(Path("empty.jpg"), "");
  WriteText(Path("table.csv"), "a,b\n1,2\n");

  ImageLayer layer;
  // A good file is loaded first so that the failures below must also clear what it left: validity,
  // extent, size and pixels.
  ASSERT_TRUE(layer.SetFile(Path("whole.png")));
  for (const char* name :
       {"cut_whole.png", "cut_whole.tif", "notes.tif", "empty.jpg", "table.csv", "missing.tif"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(layer.SetFile(Path(name)));
    EXPECT_FALSE(layer.Valid());
    EXPECT_FALSE(layer.LastError().isEmpty());
    EXPECT_EQ(layer.File(), Path(name));
    EXPECT_TRUE(layer.Extent().IsEmpty());
    EXPECT_EQ(layer.Width(), 0);
    // The good image, having no placement, covered exactly this area, so pixels kept from it would
    // show up here.
    EXPECT_TRUE(layer.ReadImage(Rectangle(0, 64, 64, 0), QSize(8, 8)).isNull());
  }
  EXPECT_FALSE(layer.SetFile(mDir.path()));  // a folder
}

TEST(ImageLayerExtensions, TheOfferedImageKindsGdalReads) {
  const QStringList ext = ImageLayer::Extensions();
  for (const char* e : {"jpg", "jpeg", "jff", "bmp", "dib", "tif", "tiff", "tff", "ovr", "img", "gif",
                        "ntf", "lan", "gis", "bil", "bip", "bsq"})
    EXPECT_TRUE(ext.contains(e)) << e;
  // The list is narrower than what SetFile opens: png is absent from it although the tests above
  // load PNG files.
  for (const char* e : {"sun", "rs", "ras", "rlc", "svf", "shp", "png"})
    EXPECT_FALSE(ext.contains(e)) << e;
}

}  // namespace
