// The GDAL side of bench-layer-search.sh: the same steps as bench_layer_search
// through the GDAL C++ API, each sample on a freshly opened dataset, timed
// whole. Prints one line per sample: "<step> <milliseconds>". PEER_WARMUP
// names a layer opened and searched first, outside the timing.
//
//   open FILE.shp - SAMPLES
//       GDALOpenEx and the layer with its feature count (which GDAL takes
//       from the header)
//   open-search FILE.shp ID SAMPLES
//       GDALOpenEx, the layer, SetAttributeFilter("图斑编号"='ID') and every
//       matching feature read with its geometry and fields (with .ind/.idm
//       beside the file GDAL answers from that index)
//   first-search FILE.shp ID SAMPLES
//       the search alone, on a dataset opened before it
//   delete FILE.shp - SAMPLES
//       图斑编号 of every 20th feature (5 %) deleted, on a fresh copy of the
//       file set each sample (made outside the timing): open for update, for
//       each 20 ids one filter "图斑编号"='a' OR ... (as the program searches),
//       then every feature found deleted and REPACK (the files rewritten
//       without them)
//
// Build: g++ -O2 -std=c++17 peer_gdal_layer.cpp -o peer_gdal_layer $(pkg-config --cflags --libs gdal)

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string Quoted(const std::string& id) {
  std::string q;
  for (char c : id) q += c == '\'' ? std::string("''") : std::string(1, c);
  return "\"图斑编号\"='" + q + "'";
}

// Reads every feature the filter lets through, geometry and fields.
long Consume(OGRLayer* layer) {
  long n = 0;
  layer->ResetReading();
  while (OGRFeature* f = layer->GetNextFeature()) {
    ++n;
    if (OGRGeometry* g = f->GetGeometryRef()) (void)g->getGeometryType();
    for (int i = 0; i < f->GetFieldCount(); ++i) (void)f->GetFieldAsString(i);
    OGRFeature::DestroyFeature(f);
  }
  return n;
}

GDALDataset* OpenShp(const std::string& path, bool update) {
  return GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY));
}

int Open(const std::string& path, int samples) {
  for (int s = 0; s < samples; ++s) {
    auto a = Clock::now();
    GDALDataset* ds = OpenShp(path, false);
    if (!ds) return 1;
    OGRLayer* layer = ds->GetLayer(0);
    const GIntBig n = layer ? layer->GetFeatureCount() : -1;
    auto b = Clock::now();
    GDALClose(ds);
    if (n <= 0) {
      std::fprintf(stderr, "no features in %s\n", path.c_str());
      return 1;
    }
    std::printf("open %.3f\n", Ms(a, b));
  }
  return 0;
}

int OpenSearch(const std::string& path, const std::string& id, int samples, bool timeOpen) {
  const std::string where = Quoted(id);
  for (int s = 0; s < samples; ++s) {
    auto a = Clock::now();
    GDALDataset* ds = OpenShp(path, false);
    if (!ds) return 1;
    OGRLayer* layer = ds->GetLayer(0);
    auto b = Clock::now();
    if (layer->SetAttributeFilter(where.c_str()) != OGRERR_NONE) return 1;
    const long n = Consume(layer);
    auto c = Clock::now();
    GDALClose(ds);
    if (n != 1) {
      std::fprintf(stderr, "found %ld features, expected 1\n", n);
      return 1;
    }
    std::printf("%s %.3f\n", timeOpen ? "open-search" : "first-search", Ms(timeOpen ? a : b, c));
  }
  return 0;
}

// 图斑编号 of every 20th feature: 5 % of the layer, spread over it, as
// bench_layer_search takes them.
std::vector<std::string> DeleteIds(const std::string& path) {
  std::vector<std::string> ids;
  GDALDataset* ds = OpenShp(path, false);
  if (!ds) return ids;
  OGRLayer* layer = ds->GetLayer(0);
  const int field = layer->GetLayerDefn()->GetFieldIndex("图斑编号");
  const char* ignored[] = {"OGR_GEOMETRY", nullptr};
  layer->SetIgnoredFields(ignored);
  long k = 0;
  while (OGRFeature* f = layer->GetNextFeature()) {
    if (k++ % 20 == 0) ids.push_back(f->GetFieldAsString(field));
    OGRFeature::DestroyFeature(f);
  }
  GDALClose(ds);
  return ids;
}

int Delete(const std::string& path, int samples) {
  const std::vector<std::string> ids = DeleteIds(path);
  if (ids.empty()) return 1;
  namespace fs = std::filesystem;
  const fs::path src(path);
  for (int s = 0; s < samples; ++s) {
    const fs::path dir = fs::temp_directory_path() / ("peer-gdal-delete-" + std::to_string(s));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".prj", ".ind", ".idm", ".qix"}) {
      fs::path from = src;
      from.replace_extension(ext);
      if (fs::exists(from)) fs::copy_file(from, dir / from.filename());
    }
    const std::string copy = (dir / src.filename()).string();
    auto a = Clock::now();
    GDALDataset* ds = OpenShp(copy, true);
    if (!ds) return 1;
    OGRLayer* layer = ds->GetLayer(0);
    // Every search first, then the deletions: GDAL's attribute index finds
    // nothing more once a feature of the layer is deleted.
    std::vector<GIntBig> fids;
    for (size_t i = 0; i < ids.size(); i += 20) {
      std::string where;
      for (size_t k = i; k < ids.size() && k < i + 20; ++k)
        where += (where.empty() ? "" : " OR ") + Quoted(ids[k]);
      if (layer->SetAttributeFilter(where.c_str()) != OGRERR_NONE) return 1;
      layer->ResetReading();
      while (OGRFeature* f = layer->GetNextFeature()) {
        fids.push_back(f->GetFID());
        OGRFeature::DestroyFeature(f);
      }
    }
    layer->SetAttributeFilter(nullptr);
    long deleted = 0;
    for (GIntBig fid : fids) deleted += layer->DeleteFeature(fid) == OGRERR_NONE;
    const std::string repack = "REPACK " + std::string(layer->GetName());
    ds->ExecuteSQL(repack.c_str(), nullptr, nullptr);
    GDALClose(ds);
    auto b = Clock::now();
    fs::remove_all(dir);
    if (deleted != long(ids.size())) {
      std::fprintf(stderr, "deleted %ld features, expected %zu\n", deleted, ids.size());
      return 1;
    }
    std::printf("delete %.3f\n", Ms(a, b));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s open|open-search|first-search|delete FILE.shp ID|- SAMPLES\n",
                 argv[0]);
    return 2;
  }
  GDALAllRegister();
  // What a program does once (its first dataset) is not counted: a layer
  // given in PEER_WARMUP is opened and searched before.
  if (const char* warm = std::getenv("PEER_WARMUP")) {
    GDALDataset* ds = OpenShp(warm, false);
    if (!ds) return 1;
    OGRLayer* layer = ds->GetLayer(0);
    layer->SetAttributeFilter(Quoted("-").c_str());
    Consume(layer);
    layer->SetAttributeFilter(nullptr);
    if (OGRFeature* f = layer->GetNextFeature()) {  // its texts decoded
      for (int i = 0; i < f->GetFieldCount(); ++i) (void)f->GetFieldAsString(i);
      OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
  }
  const std::string step = argv[1];
  const int samples = std::atoi(argv[4]);
  if (step == "open") return Open(argv[2], samples);
  if (step == "open-search") return OpenSearch(argv[2], argv[3], samples, true);
  if (step == "first-search") return OpenSearch(argv[2], argv[3], samples, false);
  if (step == "delete") return Delete(argv[2], samples);
  return 2;
}
