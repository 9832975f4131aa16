#include "platform/mo/ImageLayer.h"

#include "platform/mo/Ogr.h"

#include <gdal.h>
#include <cpl_error.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace mo {

namespace {

using ogr::QuietErrors;
using DatasetPtr = std::unique_ptr<void, ogr::DatasetCloser>;

// The extensions the layer-adding dialog offers for images, each with the
// GDAL driver that reads it (nullptr: no GDAL driver reads that format).
struct ExtensionDriver {
  const char* extension;
  const char* driver;
};
constexpr std::array<ExtensionDriver, 23> kImageExtensions{{
    {"jpg", "JPEG"},  {"bmp", "BMP"},  {"jpeg", "JPEG"}, {"tif", "GTiff"}, {"tff", "GTiff"},
    {"tiff", "GTiff"}, {"gis", "LAN"}, {"lan", "LAN"},   {"bil", "EHdr"},  {"bip", "EHdr"},
    {"bsq", "EHdr"},  {"sid", "MrSID"}, {"sun", nullptr}, {"rs", nullptr},  {"ras", nullptr},
    {"rlc", nullptr}, {"svf", nullptr}, {"img", "HFA"},  {"gif", "GIF"},   {"ovr", "GTiff"},
    {"ntf", "NITF"},  {"jff", "JPEG"}, {"dib", "BMP"},
}};

QString GdalMessage(const QString& fallback) {
  const QString text = QString::fromUtf8(CPLGetLastErrorMsg()).trimmed();
  return text.isEmpty() ? fallback : text;
}

// A file beside `raster` with the same base name and one of the extensions
// (tried in order), the name compared without regard to case as on the
// system the data comes from; an exact match wins. "" when none.
QString Sibling(const QFileInfo& raster, const QStringList& extensions) {
  const QString base = raster.completeBaseName();
  const QFileInfoList files = raster.dir().entryInfoList(QDir::Files);
  for (const QString& ext : extensions) {
    const QString wanted = base + QLatin1Char('.') + ext;
    QString found;
    for (const QFileInfo& fi : files) {
      if (fi.fileName() == wanted) return fi.absoluteFilePath();
      if (found.isEmpty() && fi.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
        found = fi.absoluteFilePath();
    }
    if (!found.isEmpty()) return found;
  }
  return QString();
}

// World-file names for a raster extension: first and last letter plus "w"
// (tif -> tfw, jpg -> jgw), the extension plus "w" (tifw), then ".wld".
QStringList WorldFileExtensions(const QString& ext) {
  QStringList out;
  const QString e = ext.toLower();
  if (e.size() >= 2) out << QString(e.front()) + e.back() + QLatin1Char('w');
  if (!e.isEmpty()) out << e + QLatin1Char('w');
  out << QStringLiteral("wld");
  out.removeDuplicates();
  return out;
}

bool HasGeoTransform(GDALDatasetH ds, double* gt) {
  if (GDALGetGeoTransform(ds, gt) != CE_None) return false;
  // GDAL's default for "none" is the identity placement.
  return !(gt[0] == 0 && gt[1] == 1 && gt[2] == 0 && gt[3] == 0 && gt[4] == 0 && gt[5] == 1);
}

// Reads the last row of every band: a truncated file opens (its header is
// intact) but fails here.
bool PixelsReadable(GDALDatasetH ds, int width, int height) {
  const int bands = GDALGetRasterCount(ds);
  std::vector<GByte> row(size_t(width) * size_t(bands));
  return GDALDatasetRasterIO(ds, GF_Read, 0, height - 1, width, 1, row.data(), width, 1, GDT_Byte,
                             bands, nullptr, 0, 0, 0) == CE_None &&
         CPLGetLastErrorType() < CE_Failure;
}

}  // namespace

struct ImageLayer::Data {
  QString name;
  QString tag;
  QString file;
  bool visible = true;
  DatasetPtr dataset;
  QString error;
  int width = 0;
  int height = 0;
  std::array<double, 6> gt{0, 1, 0, 0, 0, -1};
  CoordSys coordSys;
};

ImageLayer::ImageLayer() : mD(std::make_shared<Data>()) {}
ImageLayer::~ImageLayer() = default;

QString ImageLayer::Name() const { return mD->name; }
void ImageLayer::SetName(const QString& name) { mD->name = name; }
QString ImageLayer::Tag() const { return mD->tag; }
void ImageLayer::SetTag(const QString& tag) { mD->tag = tag; }
bool ImageLayer::Visible() const { return mD->visible; }
void ImageLayer::SetVisible(bool visible) { mD->visible = visible; }
QString ImageLayer::File() const { return mD->file; }
bool ImageLayer::Valid() const { return bool(mD->dataset); }
QString ImageLayer::LastError() const { return mD->error; }
int ImageLayer::Width() const { return Valid() ? mD->width : 0; }
int ImageLayer::Height() const { return Valid() ? mD->height : 0; }
CoordSys ImageLayer::CoordinateSystem() const { return Valid() ? mD->coordSys : CoordSys(); }

bool ImageLayer::SetFile(const QString& path) {
  Data& d = *mD;
  d.file = path;
  d.dataset.reset();
  d.error.clear();
  d.width = d.height = 0;
  d.coordSys = CoordSys();

  QString local = path;
  local.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QFileInfo info(local);
  // Only a file on disk: GDAL would also take connection strings and URLs.
  if (local.isEmpty() || !info.isFile()) {
    d.error = QStringLiteral("the image file does not exist: %1").arg(path);
    return false;
  }

  ogr::RegisterOnce();
  QuietErrors quiet;
  const QByteArray name = QFile::encodeName(info.absoluteFilePath());
  DatasetPtr ds(GDALOpenEx(name.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr,
                           nullptr));
  if (!ds) {
    d.error = GdalMessage(QStringLiteral("not an image GDAL reads: %1").arg(path));
    return false;
  }
  const int width = GDALGetRasterXSize(ds.get());
  const int height = GDALGetRasterYSize(ds.get());
  if (width <= 0 || height <= 0 || GDALGetRasterCount(ds.get()) <= 0) {
    d.error = QStringLiteral("the image has no pixels: %1").arg(path);
    return false;
  }
  if (!PixelsReadable(ds.get(), width, height)) {
    d.error = GdalMessage(QStringLiteral("the image cannot be read: %1").arg(path));
    return false;
  }

  std::array<double, 6> gt{};
  if (!HasGeoTransform(ds.get(), gt.data())) {
    const QString world = Sibling(info, WorldFileExtensions(info.suffix()));
    if (world.isEmpty() || !GDALLoadWorldFile(QFile::encodeName(world).constData(), gt.data()))
      gt = {0, 1, 0, double(height), 0, -1};  // pixels, lower-left corner at 0,0
  }

  const char* wkt = GDALGetProjectionRef(ds.get());
  CoordSys cs;
  if (wkt && *wkt) cs = CoordSysFromWkt(QString::fromUtf8(wkt));
  if (cs.IsNothing()) {
    const QString prj = Sibling(info, {QStringLiteral("prj")});
    if (!prj.isEmpty()) cs = ReadCoordSysFile(prj);
  }

  d.dataset = std::move(ds);
  d.width = width;
  d.height = height;
  d.gt = gt;
  d.coordSys = cs;
  return true;
}

Rectangle ImageLayer::Extent() const {
  if (!Valid()) return Rectangle();
  const auto& gt = mD->gt;
  const double w = mD->width, h = mD->height;
  const double xs[4] = {gt[0], gt[0] + w * gt[1], gt[0] + h * gt[2], gt[0] + w * gt[1] + h * gt[2]};
  const double ys[4] = {gt[3], gt[3] + w * gt[4], gt[3] + h * gt[5], gt[3] + w * gt[4] + h * gt[5]};
  return Rectangle(*std::min_element(xs, xs + 4), *std::max_element(ys, ys + 4),
                   *std::max_element(xs, xs + 4), *std::min_element(ys, ys + 4));
}

namespace {

// The run [first, last) of output cells whose centres fall on the raster, for
// one axis: cell i's centre is at map coordinate origin + (i + 0.5) * step,
// and raster pixel p covers [gt0 + p * gt1, gt0 + (p + 1) * gt1).
struct Run {
  int first = 0;
  int last = 0;
  double srcOff = 0;   // raster pixel coordinate of the run's start edge
  double srcSize = 0;  // and its length in raster pixels (negative: mirrored)
};

Run CoveredRun(double origin, double step, int cells, double gt0, double gt1, int pixels) {
  Run r;
  r.first = cells;
  for (int i = 0; i < cells; ++i) {
    const double p = (origin + (i + 0.5) * step - gt0) / gt1;
    if (p >= 0 && p < pixels) {
      r.first = std::min(r.first, i);
      r.last = i + 1;
    }
  }
  if (r.last <= r.first) return Run{};
  const double a = std::clamp((origin + r.first * step - gt0) / gt1, 0.0, double(pixels));
  const double b = std::clamp((origin + r.last * step - gt0) / gt1, 0.0, double(pixels));
  r.srcOff = a;
  r.srcSize = b - a;
  return r;
}

}  // namespace

QImage ImageLayer::ReadImage(const Rectangle& area, QSize size) const {
  if (!Valid() || area.IsEmpty() || size.width() <= 0 || size.height() <= 0) return QImage();
  const auto& gt = mD->gt;
  if (gt[2] != 0 || gt[4] != 0) return QImage();
  if (area.Width() <= 0 || area.Height() <= 0) return QImage();

  QImage out(size, QImage::Format_RGBA8888);
  out.fill(Qt::transparent);

  // Output columns run west to east, rows north to south.
  const Run cols = CoveredRun(area.MinX(), area.Width() / size.width(), size.width(), gt[0], gt[1],
                              mD->width);
  const Run rows = CoveredRun(area.MaxY(), -area.Height() / size.height(), size.height(), gt[3],
                              gt[5], mD->height);
  const int outW = cols.last - cols.first;
  const int outH = rows.last - rows.first;
  if (outW <= 0 || outH <= 0) return out;

  // GDAL reads the window top-left first; a mirrored axis is flipped after.
  const bool flipX = cols.srcSize < 0;
  const bool flipY = rows.srcSize < 0;
  const double x0 = flipX ? cols.srcOff + cols.srcSize : cols.srcOff;
  const double y0 = flipY ? rows.srcOff + rows.srcSize : rows.srcOff;
  const double xs = std::abs(cols.srcSize);
  const double ys = std::abs(rows.srcSize);
  if (xs <= 0 || ys <= 0) return out;

  GDALRasterIOExtraArg arg;
  INIT_RASTERIO_EXTRA_ARG(arg);
  arg.eResampleAlg = GRIORA_NearestNeighbour;
  arg.bFloatingPointWindowValidity = TRUE;
  arg.dfXOff = x0;
  arg.dfYOff = y0;
  arg.dfXSize = xs;
  arg.dfYSize = ys;
  const int nx0 = std::clamp(int(std::floor(x0)), 0, mD->width - 1);
  const int ny0 = std::clamp(int(std::floor(y0)), 0, mD->height - 1);
  const int nx1 = std::clamp(int(std::ceil(x0 + xs)), nx0 + 1, mD->width);
  const int ny1 = std::clamp(int(std::ceil(y0 + ys)), ny0 + 1, mD->height);

  QImage part(outW, outH, QImage::Format_RGBA8888);
  part.fill(QColor(0, 0, 0, 255));

  QuietErrors quiet;
  GDALDatasetH ds = mD->dataset.get();
  // One band into one channel (0 R, 1 G, 2 B, 3 A) of `part`.
  auto readInto = [&](GDALRasterBandH band, int channel) {
    return GDALRasterIOEx(band, GF_Read, nx0, ny0, nx1 - nx0, ny1 - ny0, part.bits() + channel, outW,
                          outH, GDT_Byte, 4, part.bytesPerLine(), &arg) == CE_None;
  };

  const int count = GDALGetRasterCount(ds);
  GDALRasterBandH first = GDALGetRasterBand(ds, 1);
  GDALColorTableH palette = GDALGetRasterColorTable(first);
  bool ok = true;
  if (count < 3 && palette && GDALGetRasterColorInterpretation(first) == GCI_PaletteIndex) {
    std::vector<GInt32> index(size_t(outW) * size_t(outH));
    ok = GDALRasterIOEx(first, GF_Read, nx0, ny0, nx1 - nx0, ny1 - ny0, index.data(), outW, outH,
                        GDT_Int32, 0, 0, &arg) == CE_None;
    const int entries = GDALGetColorEntryCount(palette);
    for (int y = 0; ok && y < outH; ++y) {
      uchar* line = part.scanLine(y);
      for (int x = 0; x < outW; ++x) {
        const int i = index[size_t(y) * outW + x];
        const GDALColorEntry* e = i >= 0 && i < entries ? GDALGetColorEntry(palette, i) : nullptr;
        line[4 * x + 0] = e ? uchar(e->c1) : 0;
        line[4 * x + 1] = e ? uchar(e->c2) : 0;
        line[4 * x + 2] = e ? uchar(e->c3) : 0;
        line[4 * x + 3] = e ? uchar(e->c4) : 0;
      }
    }
  } else {
    // Bands by their colour interpretation; without one, 1 2 3 are R G B and
    // a lone band is grey.
    int channel[4] = {0, 0, 0, 0};  // band number for R G B A (0: none)
    for (int b = 1; b <= count; ++b) {
      switch (GDALGetRasterColorInterpretation(GDALGetRasterBand(ds, b))) {
        case GCI_RedBand: if (!channel[0]) channel[0] = b; break;
        case GCI_GreenBand: if (!channel[1]) channel[1] = b; break;
        case GCI_BlueBand: if (!channel[2]) channel[2] = b; break;
        case GCI_AlphaBand: if (!channel[3]) channel[3] = b; break;
        default: break;
      }
    }
    if (!channel[0] || !channel[1] || !channel[2]) {
      if (count >= 3) {
        channel[0] = 1, channel[1] = 2, channel[2] = 3;
      } else {
        channel[0] = channel[1] = channel[2] = 1;
      }
    }
    for (int c = 0; ok && c < 4; ++c)
      if (channel[c]) ok = readInto(GDALGetRasterBand(ds, channel[c]), c);
  }
  if (!ok) return QImage();

  if (flipX || flipY) part = part.mirrored(flipX, flipY);
  for (int y = 0; y < outH; ++y)
    std::memcpy(out.scanLine(rows.first + y) + 4 * cols.first, part.constScanLine(y), size_t(outW) * 4);
  return out;
}

QStringList ImageLayer::Extensions() {
  ogr::RegisterOnce();
  QStringList out;
  for (const auto& e : kImageExtensions)
    if (e.driver && GDALGetDriverByName(e.driver)) out << QString::fromLatin1(e.extension);
  return out;
}

}  // namespace mo
