#pragma once
// The layer symbol file: the XML file <folder><name>.xml beside a
// shapefile that keeps the layer's style, read into and written from an
// ORVEXSymbol record; and applying a map symbol to a layer.
//
// The file is UTF-8 with the declaration <?xml version='1.0'
// encoding='utf-8'?> and one root ORVEX holding at most one MOSymbol part
// (display) and one KMLSymbol part (KML style). Each writer replaces only its
// own part, appended as the root's last child, and keeps everything else of
// the file as it stands, the other part byte for byte. Element names below
// the root are found without regard to case; the root must be ORVEX exactly.
//
// The class keeps no state; make one wherever it is needed. Paths are the
// full path of the symbol file ("/" or "\" separate); no operation derives
// the path itself. No operation shows a message.

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <optional>

#include "map/display/ORVEXSymbol.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Symbol.h"

class Legend;
class QXmlStreamWriter;
namespace mo {
class Map;
}

class MoSymbol {
 public:
  // Both parts: the KML part when every one of its elements is there (else
  // the record keeps the KML defaults), then the display part, which must be
  // complete. Nothing when the file is missing, not well-formed, its root is
  // not ORVEX, or its display part is missing or incomplete.
  std::optional<ORVEXSymbol> ReadSymbol(const QString& path) const;
  // Writes the KML part, then the display part; true only when both were
  // written. False, with nothing written, when the file's folder does not
  // exist (no folder is made).
  bool WriteSymbol(const QString& path, const ORVEXSymbol& record) const;
  // Replaces the display part (resp. the KML part) and keeps the rest of the
  // file. A missing, unreadable or foreign file (no root, or a root other
  // than ORVEX) is replaced by a new document holding the part. False when
  // the folder does not exist or the file cannot be written, and false with
  // the file left as it is when it loads but its rest cannot be kept as it
  // stands (a part that comes from an entity of its document type).
  bool WriteMOSymbol(const QString& path, const ORVEXSymbol& record) const;
  bool WriteKMLSymbol(const QString& path, const ORVEXSymbol& record) const;
  // The symbol file of a layer that has no usable display part: the display
  // part of `record`, and its KML part too unless the file already holds
  // one, so that a KML style kept in the file survives. A file that does not
  // load is replaced whole. Writes as WriteSymbol.
  bool WriteDefaultSymbol(const QString& path, const ORVEXSymbol& record) const;
  // The display settings only: a new record taking, where present,
  // LayerName, LableFieldName, LableShowScale, MapShowScale,
  // LableFieldFontForeColor and the label font's six settings; everything
  // else keeps its default. Nothing when the file does not load or has no
  // root ORVEX with a MOSymbol part.
  std::optional<ORVEXSymbol> ReadSymbolSpecial(const QString& path) const;

  // Puts `symbol` onto the layer's own symbol by the layer's shape type:
  // point (21) makes both symbols markers and copies size, colour, style,
  // outline and outline colour, and for the TrueType marker (style 4) also
  // the font, character index, centre-on-ascent and rotation; line (22)
  // makes them line symbols and copies size, colour and style; polygon (23)
  // makes them fills and copies size, colour, style, outline and outline
  // colour. Other shape types change nothing. The layer never shares the
  // given symbol. When `symbol` is empty it first gets a new symbol with the
  // control's defaults. Returns the symbol used, which `symbol` also holds.
  mo::Symbol SetLayerSymbol(mo::MapLayer& layer, std::optional<mo::Symbol>& symbol) const;
  // The same with a symbol that is given (its type is set to the layer's).
  mo::Symbol SetLayerSymbol(mo::MapLayer& layer, mo::Symbol& symbol) const;

  // Opens the style dialog (frmSetMOSymbol) for the layer list to reload,
  // the map to redraw, the layer and the symbol to edit; any may be null.
  // Returns the symbol the dialog edits: `symbol`, or with a layer and no
  // symbol the layer's own; null with neither. With no layer, or a layer
  // whose shapefile does not exist, the dialog is modal and the call returns
  // once it is closed, the symbol carrying the edit; for a layer of an
  // existing shapefile it returns at once while the dialog goes on editing.
  mo::Symbol* ShowSetMOSymbol(Legend* layerList, mo::Map* map, mo::MapLayer* layer,
                              mo::Symbol* symbol) const;

 private:
  // One part into `record` (a new record when none is given); nothing when
  // the file, its root or the part does not load or an element is missing.
  std::optional<ORVEXSymbol> ReadMOSymbol(const QString& path,
                                          std::optional<ORVEXSymbol> record) const;
  std::optional<ORVEXSymbol> ReadKMLSymbol(const QString& path,
                                           std::optional<ORVEXSymbol> record) const;
  // The first child of the node type (QDomNode::NodeType; 7 processing instruction).
  static QDomNode FindChildByType(const QDomNode& node, int type);
  // The texts of every child element named `name` (any case), in document order.
  static QStringList ReadChildTexts(const QDomNode& node, const QString& name);
  // Replaces the part `part` of the file with `body` (the part's own XML).
  bool WritePart(const QString& path, const QString& part, const QString& body) const;
};
