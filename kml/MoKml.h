#pragma once
// The KML export: the vector layers of a map (Export1) or one layer
// (Export2) written as one KML 2.2 document for Google Earth. Each layer is
// a Folder with one Style (ids "Style1", "Style2", … by folder) made from the KML part of its style
// record (ORVEXSymbol, read from the layer symbol file; the defaults when
// the file gives none), each record a Placemark named by the style's label
// field, with an HTML description of the style's text and photo fields
// (their texts escaped, so they show as typed), a LookAt that frames it and
// its geometry in WGS 84: a line of several parts as a MultiGeometry of one
// LineString per part, a polygon of several islands as one Polygon per
// island, each with its own holes. Point layers whose style uses the 3D
// model get a model placemark after each feature.
//
// With CopyPicture the icons, photos and the model with its textures are
// copied into the photo folder beside the KML file ("forest_Files/" for
// ".../forest.kml", copies of a taken name numbered "man(1).png") and
// linked relative to the KML file's folder, with "/" between folders (the
// links are URLs). A model copied under a numbered name ("house(1).dae")
// has its textures in the folder of that name, and its own texture links
// are rewritten to it. The style records are the export's own: the symbol
// files are never written. Icons, models and textures are copied only from
// the open project's folder and the program's icon folder (GoogleSymbolPng),
// with links followed: a symbol file may name any path, and the copies go
// where the KML is shared. Those left out are named at the end.
//
// Every step stands alone: a step that fails (a missing field, a file that
// does not copy, a shape that does not transform) leaves out what it would
// have written and the export goes on. The document is written once, at the
// end, and replaces a file there only when complete. When the dialog asked
// for the path, the user is told where the file went, or that it could not
// be written; an export given its path reports nothing.
// One object may run many exports one after another.

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "map/display/ORVEXSymbol.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Line.h"
#include "platform/mo/Map.h"

class QXmlStreamWriter;
class VBProgressBar;

class MoKml : public QObject {
  Q_OBJECT
 public:
  explicit MoKml(QObject* parent = nullptr);
  ~MoKml() override;

  QString ProjectName;       // the document's name
  QString SavePath;          // the KML file; empty: the export was cancelled
  bool CopyPicture = false;  // copy icons, photos and models into the photo folder

  // Every vector layer of the map, visible or not, in the order of its
  // layer list. With an empty SavePath1 the dialog frmSetKml asks for the
  // name, the path and the copying first; a cancel writes nothing.
  void Export1(mo::Map* Map1, const QString& ProjectName1, const QString& SavePath1,
               bool CopyPicture1);
  // The same for the one layer given (a layer that is not a vector layer
  // gives a document without folders).
  void Export2(const mo::Layer& MapLayer1, const QString& ProjectName1, const QString& SavePath1,
               bool CopyPicture1);

  // ---- One placemark in memory (for the Google Earth view) ----
  // A document of one point placemark with its icon and label style: the
  // label names the document and the placemark, the LookAt looks at the
  // point from `range`. Colours are complete KML colours, written as given.
  // Description entries beginning with "picpath" are images (the rest of
  // the entry is the link), any other entry a red paragraph; they go
  // unescaped into one CDATA section (null or empty: an empty description).
  QString WriteKMLPoint(double longitude, double latitude, double range, const QString& label,
                        const QStringList* description, const QString& iconColor,
                        double iconScale, const QString& iconLink, const QString& labelColor,
                        double labelScale) const;
  // A document of one line placemark. `line` is given in `cs` (Nothing: taken
  // as WGS 84 already) and is replaced by its WGS 84 copy; the LookAt looks
  // at the centre of the WGS 84 extent from the larger side of the extent in
  // the line's own units. "" when no line is given or it does not carry
  // into WGS 84 (the line is then left as it was).
  QString WriteKMLLine(mo::Line* line, const mo::CoordSys& cs, const QString& label,
                       const QStringList* description, const QString& lineColor,
                       double lineWidth) const;

  // ---- Helpers of the writer ----
  // Writes the element `name` as the next child of the element open in
  // `parent`, with `text` as its content unless the text is empty.
  static void AddElement(QXmlStreamWriter& parent, const QString& name, const QString& text);
  // Writes `text` as CDATA; a "]]>" inside is split across two sections so
  // the document stays well-formed.
  static void AddCData(QXmlStreamWriter& parent, const QString& text);
  // "FF" and the six hex digits of the colour value (0x00BBGGRR is already
  // KML's blue-green-red): 255 gives FF0000FF; a value above FFFFFF keeps
  // its first six hex digits.
  static QString KmlColor(int value);
  // "红色" red, "绿色" green, "蓝色" blue, "黄色" yellow, "黑色" black, "白色"
  // white; any other text blue.
  static QString DescriptionColorWord(const QString& colorName);
  // "0"s in front of `text` up to `n` characters, then its first n.
  static QString PadZero(const QString& text, int n);
  // The file name of a path ("/" or "\" separate), without folder; the
  // name without its last extension; the folder with its trailing
  // separator ("" for a bare name).
  static QString FileNameOfPath(const QString& path);
  static QString NameOfPath(const QString& path);
  static QString FolderOfPath(const QString& path);
  // Copies `from` over `to`, replacing a file there; a source that is the
  // target itself is left as it is (replacing it would lose it). False
  // when the source is no file or the copy fails.
  static bool CopyOver(const QString& from, const QString& to);

 private:
  // A layer of the export with its style record; no layer for an entry of
  // the map that is not a vector layer.
  struct Entry {
    mo::Layer layer;
    ORVEXSymbol style;
  };

  // Stores the three fields and, with no path given, lets the dialog set
  // them; false when there is no path afterwards.
  bool Prepare(QWidget* owner, const QString& ProjectName1, const QString& SavePath1,
               bool CopyPicture1);
  static Entry EntryOf(const mo::Layer& layer);
  // Writes the document for the layer list and the three fields; false
  // when nothing was written (no such folder, a failed save).
  bool WriteKml();
  // Where the file went (or that it was not written), when the dialog asked.
  void Report(bool written) const;
  // What the placemarks of one layer read, found once for the layer.
  struct LayerPass;
  // The layer's Folder with its Style and a placemark per record, each one
  // step of the progress window. False, the export refused (mRefusal says
  // why), at a damaged record of the layer: it would go in without its shape.
  bool WriteLayer(QXmlStreamWriter& xml, Entry& entry, VBProgressBar& progress);
  void WriteStyle(QXmlStreamWriter& xml, const mo::MapLayer& layer, const ORVEXSymbol& style);
  // The description of the current record: photos first, then text fields.
  void WriteDescription(QXmlStreamWriter& xml, const ORVEXSymbol& style, const LayerPass& pass);
  // styleUrl, LookAt and geometry of the current record; for a point the
  // point in WGS 84 goes to *wgs84 (for its model placemark).
  void WriteFeatureGeometry(QXmlStreamWriter& xml, const LayerPass& pass, mo::Point* wgs84,
                            bool* isPoint);
  void WriteModelPlacemark(QXmlStreamWriter& xml, const LayerPass& pass, const ORVEXSymbol& style,
                           const mo::Point& wgs84);
  // Copies the model and its textures of a point layer using the model into
  // the photo folder and points the style's links at the copies.
  void CopyModelFiles(Entry& entry);
  // The copy's link relative to the KML file's folder.
  QString LinkOfCopy(const QString& copy) const;
  // Whether the icon, model or texture `from` may be copied (a file that
  // is not there may: its copy fails as any other); one that may not is
  // added to mLeftOut.
  bool MayCopy(const QString& from);

  std::vector<Entry> mLayers;
  QString mKmlName;      // the KML file's name without extension
  QString mPhotoFolder;  // with its trailing "/"; empty without copying
  QString mStyleId;      // the id of the style of the folder being written
  bool mAsked = false;   // the dialog asked for the path of this export
  QStringList mCopyFolders;  // canonical, where icons, models and textures may come from
  QStringList mLeftOut;      // the files of this export that were not copied
  QString mRefusal;          // why this export wrote nothing (a damaged record)
};
