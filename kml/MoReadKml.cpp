#include "kml/MoReadKml.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>
#include <vector>

#include "coords/CoordinateGlobals.h"
#include "coords/DegreeText.h"
#include "coords/MoProjection.h"
#include "foundation/VBFile.h"
#include "platform/earth/KmlTuples.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/XmlBounds.h"

namespace {

QString Number(double v) { return DegreeText::NumberText(v); }

QString Mb(qint64 bytes) { return QString::number(bytes >> 20); }

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The coordinates texts of the first placemark, by where they stood.
enum Slot { Polygon, Line, Point, MultiPolygon, MultiLine, MultiPoint, SlotCount };

// The slot of a path of lower-case names below the placemark, -1 for none.
int SlotOf(const std::vector<QString>& path) {
  static const std::vector<std::vector<QString>> paths = {
      {"polygon", "outerboundaryis", "linearring", "coordinates"},
      {"linestring", "coordinates"},
      {"point", "coordinates"},
  };
  const bool multi = !path.empty() && path[0] == QLatin1String("multigeometry");
  const size_t from = multi ? 1 : 0;
  for (size_t s = 0; s < paths.size(); ++s) {
    const std::vector<QString>& p = paths[s];
    if (path.size() - from != p.size()) continue;
    if (std::equal(p.begin(), p.end(), path.begin() + qsizetype(from)))
      return int(s) + (multi ? MultiPolygon : Polygon);
  }
  return -1;
}

// Walks the whole document, checking it, and keeps the coordinates texts
// of its first placemark. False with the reason when the document is not
// read.
bool ScanDocument(QXmlStreamReader& xml, const QString& path, QString coordinates[SlotCount],
                  QString* error) {
  struct Frame {
    QString name;        // lower case, prefix included
    bool first = false;  // the first child of its name, on a path of firsts
    QSet<QString> children;
  };
  std::vector<Frame> stack;
  int documentDepth = -1;   // depth of the first Document (0 is the root)
  int placemarkDepth = -1;  // depth of the placemark read
  bool placemarkDone = false;
  bool root = true;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD:
        *error = QStringLiteral("文件“%1”含有文档类型定义（DTD），不予读取。").arg(path);
        return false;
      case QXmlStreamReader::EntityReference:
        *error = QStringLiteral("文件“%1”含有未定义的实体“%2”，不予读取。").arg(path, xml.name().toString());
        return false;
      case QXmlStreamReader::StartElement: {
        const QString qualified = xml.qualifiedName().toString();
        if (root) {
          if (qualified != QLatin1String("kml")) {
            *error = QStringLiteral("文件“%1”不是KML文件（根元素是“%2”）。").arg(path, qualified);
            return false;
          }
          root = false;
          stack.push_back({QStringLiteral("kml"), true, {}});
          break;
        }
        if (int(stack.size()) >= MoReadKml::kMaxDepth) {
          *error = earth::KmlTooDeepText(path);
          return false;
        }
        Frame frame{qualified.toLower(), false, {}};
        Frame& parent = stack.back();
        const bool firstOfName = !parent.children.contains(frame.name);
        parent.children.insert(frame.name);
        frame.first = firstOfName && parent.first;
        const int depth = int(stack.size());
        if (documentDepth < 0 && depth == 1 && frame.first && frame.name == QLatin1String("document")) {
          documentDepth = depth;
        } else if (documentDepth > 0 && placemarkDepth < 0 && !placemarkDone &&
                   frame.name == QLatin1String("placemark")) {
          // Inside the Document, through folders (and the documents that
          // LIBKML nests) only.
          bool inFolders = depth > documentDepth;
          for (int d = documentDepth + 1; inFolders && d < depth; ++d)
            inFolders = stack[size_t(d)].name == QLatin1String("folder") ||
                        stack[size_t(d)].name == QLatin1String("document");
          if (inFolders && stack[size_t(documentDepth)].first) {
            placemarkDepth = depth;
            frame.first = true;
          }
        } else if (placemarkDepth > 0 && frame.name == QLatin1String("coordinates") && frame.first) {
          std::vector<QString> below;
          bool firsts = true;
          for (size_t d = size_t(placemarkDepth) + 1; d < stack.size(); ++d) {
            below.push_back(stack[d].name);
            firsts = firsts && stack[d].first;
          }
          below.push_back(frame.name);
          const int slot = firsts ? SlotOf(below) : -1;
          if (slot >= 0) {
            coordinates[slot] = xml.readElementText(QXmlStreamReader::SkipChildElements);
            break;  // the reader stands on the end of the element
          }
        }
        stack.push_back(std::move(frame));
        break;
      }
      case QXmlStreamReader::EndElement:
        if (int(stack.size()) - 1 == placemarkDepth) {
          placemarkDepth = -1;
          placemarkDone = true;
        }
        if (!stack.empty()) stack.pop_back();
        break;
      default:
        break;
    }
  }
  if (xml.hasError()) {
    *error = QStringLiteral("文件“%1”不是完整的XML文档（第%2行第%3列：%4）。")
                 .arg(path)
                 .arg(xml.lineNumber())
                 .arg(xml.columnNumber())
                 .arg(xml.errorString());
    return false;
  }
  if (root) {
    *error = QStringLiteral("文件“%1”是空的。").arg(path);
    return false;
  }
  return true;
}

// Unpacks the entry `index` up to the size limit (`budget` bytes left for
// the whole archive), counted as it unpacks: the sizes the archive declares
// are not trusted.
bool Unpack(zip_t* z, zip_uint64_t index, const QString& path, qint64* budget, QByteArray* out,
            QString* error) {
  const QString entry = QString::fromUtf8(zip_get_name(z, index, 0));
  std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(z, index, 0));
  if (!f) {
    *error = QStringLiteral("KMZ文件“%1”中的“%2”不能解压。").arg(path, entry);
    return false;
  }
  out->clear();
  char buffer[1 << 16];
  for (;;) {
    const zip_int64_t got = zip_fread(f.get(), buffer, sizeof buffer);
    if (got < 0) {
      *error = QStringLiteral("KMZ文件“%1”中的“%2”已损坏，不能解压。").arg(path, entry);
      return false;
    }
    if (got == 0) return true;
    if (out->size() + got > *budget) {
      *error = QStringLiteral("KMZ文件“%1”中的“%2”解压后大于%3 MB，不予读取。")
                   .arg(path, entry, Mb(MoReadKml::kMaxBytes));
      out->clear();
      return false;
    }
    *budget -= got;
    out->append(buffer, qsizetype(got));
  }
}

bool Found(const QString coordinates[SlotCount]) {
  for (int i = 0; i < SlotCount; ++i)
    if (!coordinates[i].isNull()) return true;
  return false;
}

// The KML documents of a KMZ: "doc.kml" first, then its other *.kml in
// archive order (GDAL puts the layers in "layers/*.kml" and links them
// from doc.kml), until one has the placemark. Each document read is
// checked whole.
bool ScanKmz(const QString& path, QString coordinates[SlotCount], QString* error) {
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
  if (!z) {
    *error = QStringLiteral("KMZ文件“%1”不能打开（不是完整的压缩文件）。").arg(path);
    return false;
  }
  std::vector<zip_uint64_t> entries;
  const zip_int64_t doc = zip_name_locate(z.get(), "doc.kml", ZIP_FL_NOCASE);
  if (doc >= 0) entries.push_back(zip_uint64_t(doc));
  const zip_int64_t n = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(z.get(), zip_uint64_t(i), 0);
    if (i != doc && name && QString::fromUtf8(name).endsWith(QLatin1String(".kml"), Qt::CaseInsensitive))
      entries.push_back(zip_uint64_t(i));
  }
  if (entries.empty()) {
    *error = QStringLiteral("KMZ文件“%1”中没有KML文件。").arg(path);
    return false;
  }
  qint64 budget = MoReadKml::kMaxBytes;
  for (const zip_uint64_t index : entries) {
    QByteArray kml;
    if (!Unpack(z.get(), index, path, &budget, &kml, error)) return false;
    const QString entry = path + QLatin1Char('/') + QString::fromUtf8(zip_get_name(z.get(), index, 0));
    *error = earth::KmlBoundText(entry, vb::CheckXml(kml, vb::kKmlXml));
    if (!error->isEmpty()) return false;
    QXmlStreamReader xml(kml);
    if (!ScanDocument(xml, entry, coordinates, error)) return false;
    if (Found(coordinates)) return true;
  }
  return true;
}

// The coordinates text of the placemark that the reading takes; a null
// text with the reason when there is none.
QString CoordinatesText(const QString& path, QString* error) {
  const QFileInfo info(path);
  QFile file(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("文件“%1”不存在或不能读取。").arg(path);
    return QString();
  }
  if (info.size() > MoReadKml::kMaxBytes) {
    *error = earth::KmlTooLargeText(path);
    return QString();
  }
  QString coordinates[SlotCount];
  bool scanned = false;
  if (file.peek(4) == QByteArray("PK\x03\x04", 4)) {
    file.close();
    scanned = ScanKmz(path, coordinates, error);
  } else {
    // Read whole and checked before it is parsed (the parser's own checks
    // are slow on some documents).
    const QByteArray bytes = file.read(MoReadKml::kMaxBytes + 1);
    *error = earth::KmlBoundText(path, vb::CheckXml(bytes, vb::kKmlXml));
    if (!error->isEmpty()) return QString();
    QXmlStreamReader xml(bytes);
    scanned = ScanDocument(xml, path, coordinates, error);
  }
  if (!scanned) return QString();
  for (const QString& text : coordinates)
    if (!text.isNull()) return text;
  *error = QStringLiteral("文件“%1”的第一个地标没有坐标。").arg(path);
  return QString();
}

// The tuples of a coordinates text (earth::ReadKmlTuples, as the globe
// reads them). At most kMaxGpsLines are taken: a further tuple sets *cut.
std::vector<std::pair<double, double>> Tuples(const QString& text, int* skipped, bool* cut) {
  const QByteArray utf8 = text.toUtf8();
  const earth::KmlTuples read =
      earth::ReadKmlTuples(std::string_view(utf8.constData(), size_t(utf8.size())), MoReadKml::kMaxGpsLines);
  *skipped += read.passed;
  *cut = read.cut;
  std::vector<std::pair<double, double>> out;
  out.reserve(size_t(read.points.size()));
  for (const QPointF& p : read.points) out.emplace_back(p.x(), p.y());
  return out;
}

// The tuples of the file, with the reason when there are none.
std::vector<std::pair<double, double>> ReadTuples(const QString& path, MoReadKml::Report& report) {
  const QString text = CoordinatesText(path, &report.error);
  if (text.isNull()) return {};
  std::vector<std::pair<double, double>> tuples = Tuples(text, &report.skipped, &report.cut);
  if (tuples.empty())
    report.error = report.skipped > 0
                       ? QStringLiteral("文件“%1”中的坐标都无法识别（%2个）。").arg(path).arg(report.skipped)
                       : QStringLiteral("文件“%1”的第一个地标没有坐标。").arg(path);
  return tuples;
}

}  // namespace

QStringList MoReadKml::GetKmlPoints2(const QString& KmlPath, Report* report) const {
  Report own;
  Report& r = report ? *report : own;
  r = Report();
  QStringList points;
  for (const auto& [x, y] : ReadTuples(KmlPath, r)) points << Number(x) + QLatin1Char(',') + Number(y);
  return points;
}

QStringList MoReadKml::GetKmlPoints(const QString& KmlPath, Report* report) const {
  Report own;
  Report& r = report ? *report : own;
  r = Report();
  const std::vector<std::pair<double, double>> tuples = ReadTuples(KmlPath, r);
  QStringList points;
  if (tuples.empty()) return points;
  const mo::CoordSys wgs84(myMoProjection().New_GeoCoordSys_WGS84());
  const mo::CoordSys& sys = mySysCoordinateSystem();
  points.reserve(qsizetype(tuples.size()));
  for (const auto& [lon, lat] : tuples) {
    const mo::Point p = myMoProjection().ChangePointCoordinateSystem(lon, lat, wgs84, sys);
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y())) {
      ++r.skipped;
      continue;
    }
    points << Number(p.X()) + QLatin1Char(',') + Number(p.Y());
  }
  if (points.isEmpty())
    r.error = QStringLiteral("文件“%1”中的坐标不能转换到系统坐标系统。").arg(KmlPath);
  return points;
}

void MoReadKml::KmlToGps(const QString& KmlPath, const QString& GpsPath, bool Prompt) const {
  Report report;
  const QStringList points = GetKmlPoints(KmlPath, &report);
  bool ok = false;
  if (report.cut)
    myVBFile().OutputText(GpsPath, QStringList());
  else
    ok = myVBFile().OutputText(GpsPath, points);
  if (Prompt)
    vb::MsgBox(ok ? QStringLiteral("转换成功！") : QStringLiteral("转换失败！"), vb::vbInformation,
               QStringLiteral("提示"));
}

QString MoReadKml::SkippedText(const QString& path, int skipped) {
  return QStringLiteral("文件“%1”中有%2个坐标无法识别，已跳过。").arg(path).arg(skipped);
}

QString MoReadKml::SelectStr(const QString& myStr, int Index, const QString& MidStr) const {
  if (myStr.isEmpty() || Index < 1) return QString();
  const QStringList pieces = myStr.split(MidStr);
  return Index <= pieces.size() ? pieces[Index - 1] : QString();
}

int MoReadKml::findStrCount(const QString& myStr, const QString& FindStr) const {
  if (FindStr.isEmpty()) return 0;
  if (FindStr.size() == 1) return int(myStr.count(FindStr));
  // Longer texts as the rule says: the first character of each occurrence
  // taken out of a working copy, which may join a new occurrence.
  QString work = myStr;
  int count = 0;
  for (qsizetype at = work.indexOf(FindStr); at >= 0; at = work.indexOf(FindStr)) {
    ++count;
    work.remove(at, 1);
  }
  return count;
}

QString MoReadKml::DeleteStr(QString& Str, const QString& dStr) const {
  if (dStr.isEmpty()) return Str;
  const qsizetype length = Str.size();
  for (qsizetype i = 0; i < length && i < Str.size(); ++i)
    while (QStringView(Str).mid(i).startsWith(dStr)) Str.remove(i, dStr.size());
  return Str;
}
