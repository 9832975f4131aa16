/*
 * Map shapes leave here as GPX: points become waypoints, and each part of a line or polygon
 * becomes a route. Both exports first carry the shape into WGS 84 with ToWgs84, then pass it to
 * WriteRoutes or WriteWaypoint, which write their points through WritePoint. GpxDocument frames
 * the output: Open writes the start of the root element and Save ends it and commits, so all
 * elements belong between the two calls. Returning without Save leaves an existing target file as
 * it was. The error pointer may be null in the document class, as it is tested before each use
 * there.
 */
#include "gps/MoGpx.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

#include <memory>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "foundation/VBProgressBar.h"
#include "map/core/LayerOpenError.h"
#include "map/core/MoNormal.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/FileModes.h"

namespace {

// The GPX 1.1 namespace and schema as the standard publishes them.
const char kGpxNamespace[] = "http://www.topografix.com/GPX/1/1";
const char kGpxSchema[] = "http://www.topografix.com/GPX/1/1/gpx.xsd";
const char kMapSendNamespace[] = "http://www.mapsend.com/gpx/extensions/1";

// Fifteen significant digits leave twelve decimals for a longitude of three whole digits, such as
// 120.123456789012.
QString Number(double v) { return QString::number(v, 'g', 15); }

// One GPX document being written into a file that replaces the target only
// when everything was written.
class GpxDocument {
 public:
  explicit GpxDocument(const QString& path) : mFile(path), mXml(&mFile) {}

  bool Open(QString* error) {
    if (!vb::FileModes::Open(mFile)) {
      if (error) *error = mFile.errorString();
      return false;
    }
    // An XML declaration is allowed only at the very start of a document, so this comes before
    // everything else.
    mXml.writeProcessingInstruction(QStringLiteral("xml"),
                                    QStringLiteral("version='1.0' encoding='utf-8'"));
    // The attributes must follow directly, because the writer closes the start tag as soon as
    // child content is written.
    mXml.writeStartElement(QStringLiteral("gpx"));
    mXml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    // The xsi prefix is used before the attribute that declares it; XML gives attribute order no
    // meaning, so the declaration below still covers it.
    mXml.writeAttribute(QStringLiteral("xsi:schemaLocation"),
                        QStringLiteral("%1 %2").arg(kGpxNamespace, kGpxSchema));
    mXml.writeAttribute(QStringLiteral("creator"), QStringLiteral("MapSend Lite"));
    mXml.writeAttribute(QStringLiteral("xmlns:mapsend"), kMapSendNamespace);
    mXml.writeAttribute(QStringLiteral("xmlns"), kGpxNamespace);
    mXml.writeAttribute(QStringLiteral("xmlns:xsi"),
                        QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    return true;
  }

  QXmlStreamWriter& Xml() { return mXml; }

  bool Save(QString* error) {
    // Ends `gpx`, the one element still open, as the point and route writers close their own.
    mXml.writeEndElement();
    // A writer error skips the commit, so an incomplete document does not replace the target.
    if (mXml.hasError() || !mFile.commit()) {
      if (error) *error = mFile.errorString();
      return false;
    }
    return true;
  }

 private:
  // Declared before mXml, which holds a pointer to it: members are built in this order and
  // destroyed in reverse, so the file outlives its writer.
  QSaveFile mFile;
  QXmlStreamWriter mXml;
};

// The shape carried into WGS 84; a shape without a system is taken as being
// in the system coordinate system (unchanged when that is not set either).
mo::Shape ToWgs84(const mo::ShapeRef& shape, const mo::CoordSys& cs, QString* error) {
  const mo::CoordSys& from = cs.IsNothing() ? mySysCoordinateSystem() : cs;
  return myMoProjection().GetGeoCoordSys_WGS84Object2(from, shape, error);
}

// Expects a point already in WGS 84, with longitude in X and latitude in Y. The attributes have to
// be written before the name element.
void WritePoint(QXmlStreamWriter& xml, const QString& element, const mo::Point& p,
                const QString& name) {
  xml.writeStartElement(element);
  xml.writeAttribute(QStringLiteral("lat"), Number(p.Y()));
  xml.writeAttribute(QStringLiteral("lon"), Number(p.X()));
  xml.writeTextElement(QStringLiteral("name"), name);
  xml.writeEndElement();
}

}  // namespace

// Numbers the points from k and returns the next free number, so that a caller can continue the
// count over several shapes. A line "A" with two parts of three points and k = 1 gives the routes
// "A" and "A_1", points 1 to 3 and 4 to 6, and returns 7.
int MoGpx::WriteRoutes(QXmlStreamWriter& parent, const QString& Name, const mo::ShapeRef& shape,
                       int k) {
  const mo::Parts* parts = nullptr;
  bool ring = false;
  if (auto line = shape.As<mo::Line>()) {
    parts = &line->Parts();
  } else if (auto polygon = shape.As<mo::Polygon>()) {
    parts = &polygon->Parts();
    ring = true;
  }
  // A shape that is neither line nor polygon writes nothing and uses up no number.
  if (!parts) return k;
  for (int i = 0; i < parts->Count(); ++i) {
    const mo::Points& part = parts->Item(i);
    parent.writeStartElement(QStringLiteral("rte"));
    parent.writeTextElement(QStringLiteral("name"),
                            i == 0 ? Name : Name + QStringLiteral("_") + QString::number(i));
    for (int j = 0; j < part.Count(); ++j)
      WritePoint(parent, QStringLiteral("rtept"), part.Item(j),
                 QStringLiteral("航点") + QString::number(k++));
    // A ring closes on its first vertex, unless the part repeats it already.
    if (ring && part.Count() > 1) {
      const mo::Point& first = part.Item(0);
      const mo::Point& last = part.Item(part.Count() - 1);
      // The comparison is exact. An open ring of three vertices numbered 1 to 3 gets a fourth
      // point with the first one's coordinates and its own number, 4.
      if (first.X() != last.X() || first.Y() != last.Y())
        WritePoint(parent, QStringLiteral("rtept"), first,
                   QStringLiteral("航点") + QString::number(k++));
    }
    parent.writeEndElement();
  }
  return k;
}

void MoGpx::WriteWaypoint(QXmlStreamWriter& parent, const QString& Name, const mo::Point& point) {
  WritePoint(parent, QStringLiteral("wpt"), point, Name);
}

bool MoGpx::ExportGPXFile2(const mo::ShapeRef& shape, const QString& Name,
                           const mo::CoordSys& CoordSys, const QString& Path, QString* error) {
  GpxDocument doc(Path);
  const int type = shape.ShapeType();
  mo::Shape wgs;
  // The conversion comes before Open, so a shape that cannot be converted fails before a file is
  // opened. Shapes of other types skip it and give a document with an empty root.
  if (type == mo::moShapeTypeLine || type == mo::moShapeTypePolygon ||
      type == mo::moShapeTypePoint) {
    wgs = ToWgs84(shape, CoordSys, error);
    if (wgs.IsNothing()) return false;
  }
  if (!doc.Open(error)) return false;
  if (type == mo::moShapeTypeLine || type == mo::moShapeTypePolygon)
    WriteRoutes(doc.Xml(), Name.isEmpty() ? QStringLiteral("航线") : Name, wgs, 1);
  else if (type == mo::moShapeTypePoint)
    WriteWaypoint(doc.Xml(), Name.isEmpty() ? QStringLiteral("航点") : Name, *wgs.AsPoint());
  return doc.Save(error);
}

bool MoGpx::ExportGPXFile(const mo::MapLayer* layer, const QString& Path, const QString& FieldName,
                          QString* error) {
  if (!layer) return false;
  const RecordsetPtr records = layer->Records();
  const int count = myMoNormal().MoRecordCount(records);
  // A layer without records gives false, creates no file and leaves *error untouched.
  if (count == 0) return false;
  GpxDocument doc(Path);
  if (!doc.Open(error)) return false;
  const int type = layer->ShapeType();
  const mo::CoordSys cs = layer->CoordinateSystem();
  VBProgressBar progress;
  progress.SetProgressBar(0, false, count, QStringLiteral("正在生成..."));
  // Runs on through the whole layer: if the first record uses numbers 1 to 3, the next route
  // starts at 4. Waypoints do not use it, as they carry the field's text.
  int k = 1;
  // Failures in the loop clear this and break instead of returning, so the progress bar is still
  // closed and Save is then skipped.
  bool ok = true;
  const mo::Field id = records->Fields(QStringLiteral("featureid"));
  const std::shared_ptr<mo::FeatureStore> store = records->Store();
  for (; !records->Eof(); records->MoveNext()) {
    // Records of other shape types only advance the progress bar.
    if (type == mo::moShapeTypeLine || type == mo::moShapeTypePolygon ||
        type == mo::moShapeTypePoint) {
      const QString name = records->Fields(FieldName).Value().toString();
      const mo::Shape shape = records->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
      // A damaged record reads as no shape: refused, never left out unsaid.
      if (shape.IsNothing() && store) {
        const QString damaged = DamagedRecordText(*store, id.Value().toInt());
        // No text means that the record is not known to be damaged, and the export goes on.
        if (!damaged.isEmpty()) {
          if (error) *error = damaged;
          ok = false;
          break;
        }
      }
      const mo::Shape wgs = ToWgs84(shape, cs, error);
      // Only a shape that was present and came back as nothing is a failed conversion; a record
      // that had no shape to begin with does not stop the export.
      if (wgs.IsNothing() && !shape.IsNothing()) {
        ok = false;
        break;
      }
      if (type == mo::moShapeTypePoint) {
        if (auto p = wgs.AsPoint()) WriteWaypoint(doc.Xml(), name, *p);
      } else {
        // The returned number is kept for the next record; dropping it would restart the point
        // names at each route.
        k = WriteRoutes(doc.Xml(), name, wgs, k);
      }
    }
    progress.AddProgressBar();
  }
  progress.CloseProgressBar();
  // A failed record leaves no half file behind.
  return ok && doc.Save(error);
}
