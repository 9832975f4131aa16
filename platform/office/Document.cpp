/*
 * Edits a Word document held as a package of parts, with the main part parsed into a pugixml tree
 * that edits change directly. Impl lists the story's paragraphs; a Position is a paragraph index
 * and a character offset, counted over the children of the runs. Public methods turn selections
 * and cells into positions, split runs at the edges, then insert or remove nodes. Changed lengths
 * must be reported through Edited, and added or removed paragraphs through Inserted or Rebuild, or
 * the cached starts and indexes go stale. SaveAs writes the tree back into the package.
 */
#include "platform/office/Document.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/office/Package.h"
#include "platform/office/Xml.h"

namespace office {
namespace {

const char* const kDocumentPart = "word/document.xml";
// The relationships of the main part, found by its name. The pair holds because Open accepts only
// a document whose main part is kDocumentPart.
const char* const kDocumentRels = "word/_rels/document.xml.rels";
const char* const kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kNsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const char* const kRelImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Schema order of the children of run and paragraph properties.
#define RPR_ORDER                                                                              \
  {"w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps", "w:strike", \
   "w:dstrike", "w:outline", "w:shadow", "w:emboss", "w:imprint", "w:noProof", "w:snapToGrid",  \
   "w:vanish", "w:webHidden", "w:color", "w:spacing", "w:w", "w:kern", "w:position", "w:sz",    \
   "w:szCs", "w:highlight", "w:u", "w:effect", "w:bdr", "w:shd", "w:fitText", "w:vertAlign",    \
   "w:rtl", "w:cs", "w:em", "w:lang", "w:eastAsianLayout", "w:specVanish", "w:oMath"}
// The schema fixes the sequence of these children, so new ones go in through OrderedChild with
// this list and not at the end: w:jc, for one, has to come before w:rPr.
#define PPR_ORDER                                                                               \
  {"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl", \
   "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens",    \
   "w:kinsoku", "w:wordWrap", "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE",             \
   "w:autoSpaceDN", "w:bidi", "w:adjustRightInd", "w:snapToGrid", "w:spacing", "w:ind",         \
   "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap", "w:jc", "w:textDirection",    \
   "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr",   \
   "w:sectPr", "w:pPrChange"}

bool Is(pugi::xml_node n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// Wrappers whose runs belong to the paragraph's text. Runs under other elements, w:del among them,
// are passed over, so tracked deletions have no characters here. CollectRuns and PlaceOffset both
// descend by this list, which keeps text offsets and bookmark offsets in step.
bool IsRunContainer(pugi::xml_node n) {
  static const char* const names[] = {"w:hyperlink", "w:ins",        "w:smartTag", "w:sdt",
                                      "w:sdtContent", "w:customXml", "w:fldSimple"};
  for (const char* c : names)
    if (Is(n, c)) return true;
  return false;
}

// Characters of one child of a run.
int AtomLength(pugi::xml_node a) {
  // Counted in UTF-16 units, as QString counts, and not in the bytes of the tree: two Chinese
  // characters count 2 although they take 6 bytes in UTF-8.
  if (Is(a, "w:t")) return int(Str(a.text().get()).size());
  if (Is(a, "w:tab") || Is(a, "w:br") || Is(a, "w:cr") || Is(a, "w:sym") || Is(a, "w:noBreakHyphen"))
    return 1;
  // Run properties, pictures, field marks and the like have no length. DeleteInParagraph relies on
  // this to tell them from text and keep them.
  return 0;
}

// Must give exactly as many characters as AtomLength counts, because offsets found in the text, as
// in Replace, are used to find the runs again. InsertRun turns the codes for tabs, line breaks and
// page breaks back into elements.
QString AtomText(pugi::xml_node a) {
  if (Is(a, "w:t")) return Str(a.text().get());
  if (Is(a, "w:tab")) return QStringLiteral("\t");
  if (Is(a, "w:br")) return std::strcmp(a.attribute("w:type").value(), "page") == 0 ? QStringLiteral("\f")
                                                                                     : QStringLiteral("\v");
  if (Is(a, "w:cr")) return QStringLiteral("\v");
  // One hyphen stands for the element, whatever it shows, so that the offsets after it stay right.
  if (Is(a, "w:sym") || Is(a, "w:noBreakHyphen")) return QStringLiteral("-");
  return {};
}

int RunLength(pugi::xml_node run) {
  int n = 0;
  for (pugi::xml_node a : run.children()) n += AtomLength(a);
  return n;
}

// Lists the runs in document order, going down into wrappers. The inside of a run is not searched,
// so runs of a text box held by a run stay out of the paragraph's text.
void CollectRuns(pugi::xml_node n, std::vector<pugi::xml_node>& runs) {
  for (pugi::xml_node c : n.children()) {
    if (Is(c, "w:r")) runs.push_back(c);
    else if (IsRunContainer(c)) CollectRuns(c, runs);
  }
}

// A list made at the time of the call: a run split off later is not in it, so callers that split
// must ask again.
std::vector<pugi::xml_node> Runs(pugi::xml_node para) {
  std::vector<pugi::xml_node> runs;
  CollectRuns(para, runs);
  return runs;
}

QString RunText(pugi::xml_node run) {
  QString s;
  for (pugi::xml_node a : run.children()) s += AtomText(a);
  return s;
}

// Story paragraphs below `n`: body and cell paragraphs, not those of text boxes.
void CollectParagraphs(pugi::xml_node n, std::vector<pugi::xml_node>& out) {
  // Nested tables are entered too, so the paragraphs of a table inside a cell stand among the
  // cell's own, in document order.
  for (pugi::xml_node c : n.children()) {
    if (Is(c, "w:p")) out.push_back(c);
    else if (Is(c, "w:tbl") || Is(c, "w:tr") || Is(c, "w:tc") || Is(c, "w:sdt") || Is(c, "w:sdtContent") ||
             Is(c, "w:customXml"))
      CollectParagraphs(c, out);
  }
}

void SetText(pugi::xml_node t, const QString& s) {
  t.text().set(Utf8(s).constData());
  // Without xml:space="preserve" a reader may drop spaces at the ends of the text, and the
  // character offsets would no longer fit the saved document. The mark stays once set, even if the
  // text later needs it no more.
  if (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace() || s.contains(QLatin1String("  "))))
    t.attribute("xml:space") ? t.attribute("xml:space").set_value("preserve")
                             : t.append_attribute("xml:space").set_value("preserve");
}

// Keeps the first `k` characters of the run (keep = true) or all after them.
void TrimRun(pugi::xml_node run, int k, bool keepFirst) {
  // Walks the run with pos as the offset of the present child. For "ab", a tab and "cd" split at
  // 4, the first half keeps "ab", the tab and "c", and the second keeps "d". Split at 3, no text
  // is cut and the children are only shared out.
  int pos = 0;
  std::vector<pugi::xml_node> drop;
  for (pugi::xml_node a : run.children()) {
    // The properties stay in both halves, so the split does not change how the text looks.
    if (Is(a, "w:rPr")) continue;
    const int len = AtomLength(a);
    // A child without length goes by its place alone: before k to the first half, at k or later to
    // the second. Together with the tests below, each such child survives in exactly one of the
    // two copies, so a picture is neither lost nor doubled.
    const bool before = len > 0 ? pos + len <= k : pos < k;
    const bool after = pos >= k;
    if (len > 0 && pos < k && pos + len > k) {  // a text split at k
      const QString s = Str(a.text().get());
      // Only a w:t can be longer than one character, so only text is ever cut here.
      SetText(a, keepFirst ? s.left(k - pos) : s.mid(k - pos));
    } else if ((keepFirst && after) || (!keepFirst && before)) {
      drop.push_back(a);
    }
    pos += len;
  }
  // Removed after the loop, since removing a child while iterating would break the walk.
  for (pugi::xml_node a : drop) run.remove_child(a);
}

// Splits `run` after `k` of its characters; returns the first half.
pugi::xml_node SplitRun(pugi::xml_node run, int k) {
  // The copy goes right after the original under the same parent, so both halves stay inside the
  // same hyperlink or other wrapper.
  pugi::xml_node second = run.parent().insert_copy_after(run, run);
  TrimRun(run, k, true);
  TrimRun(second, k, false);
  return run;
}

// Where a node goes in at character `k` of a paragraph: after `after` in
// `parent`, or first in the paragraph (after its properties) when `after` is
// empty.
struct Spot {
  pugi::xml_node parent;
  pugi::xml_node after;
};

// Finds the place at character k and splits a run when k falls inside it. With runs "abc" and
// "def", k = 4 splits the second into "d" and "ef" and returns the place after "d"; k = 3 splits
// nothing and returns the place after "abc". A split changes the nodes but not the count of
// characters.
Spot SpotAt(pugi::xml_node para, int k) {
  pugi::xml_node pPr = para.child("w:pPr");
  // The start of the paragraph lies after its properties, which must remain the first child.
  if (k <= 0) return {para, pPr};
  pugi::xml_node last;
  int pos = 0;
  for (pugi::xml_node run : Runs(para)) {
    const int len = RunLength(run);
    last = run;
    // The first run that reaches k is taken, so at a border between two runs the place belongs to
    // the earlier one and within its wrapper. Runs without characters are passed by.
    if (len > 0 && pos + len >= k) {
      if (pos + len > k) SplitRun(run, k - pos);
      return {run.parent(), run};
    }
    pos += len;
  }
  // A k beyond the text means the end: after the last run, or after the properties when there are
  // no runs.
  return last ? Spot{last.parent(), last} : Spot{para, pPr};
}

pugi::xml_node InsertAt(Spot s, const char* name) {
  // With no node to follow, the new one becomes the first child. From SpotAt this happens only
  // when the paragraph has neither properties nor a run to stand after.
  return s.after ? s.parent.insert_child_after(name, s.after) : s.parent.prepend_child(name);
}

// The run properties that text typed at character `k` takes: those of the
// run before it, else of the first run, else of the paragraph mark.
pugi::xml_node FormatAt(pugi::xml_node para, int k, bool ofNextChar) {
  const std::vector<pugi::xml_node> runs = Runs(para);
  int pos = 0;
  pugi::xml_node before;
  for (pugi::xml_node run : runs) {
    const int len = RunLength(run);
    if (len > 0) {
      // With runs "abc" and "de" and k = 3, typing (ofNextChar false) takes the format of "abc",
      // while replacing the character at 3 (ofNextChar true) takes that of "de". A run without
      // properties gives an empty node, and the search does not go on to another run.
      if (ofNextChar ? (k >= pos && k < pos + len) : (k > pos && k <= pos + len)) return run.child("w:rPr");
      // Remembers the last run that ends at or before k, for a k past the text with ofNextChar
      // set.
      if (pos + len <= k) before = run;
    }
    pos += len;
  }
  if (before) return before.child("w:rPr");
  if (!runs.empty()) return runs.front().child("w:rPr");
  return para.child("w:pPr").child("w:rPr");
}

// Writes only the fields that are set and leaves other properties as they are: an empty font name,
// a size of 0 or less and a negative bold or underline mean "not given".
void ApplyFormat(pugi::xml_node rPr, const RunFormat& f) {
  if (!f.asciiFont.isEmpty() || !f.eastAsiaFont.isEmpty()) {
    pugi::xml_node fonts = OrderedChild(rPr, "w:rFonts", RPR_ORDER);
    // Theme fonts would win over the names.
    for (const char* a : {"w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme", "w:cstheme"}) fonts.remove_attribute(a);
    auto set = [&](const char* a, const QString& v) {
      if (v.isEmpty()) return;
      (fonts.attribute(a) ? fonts.attribute(a) : fonts.append_attribute(a)).set_value(Utf8(XmlText(v)).constData());
    };
    set("w:ascii", f.asciiFont);
    set("w:hAnsi", f.asciiFont);
    set("w:cs", f.asciiFont);
    set("w:eastAsia", f.eastAsiaFont);
  }
  // Bold has three states. 0 is written out as an explicit "0" and not by removing the element,
  // because without the element a bold style would still apply. The second element does the same
  // for complex scripts.
  if (f.bold >= 0) {
    for (const char* n : {"w:b", "w:bCs"}) {
      pugi::xml_node b = OrderedChild(rPr, n, RPR_ORDER);
      // Removing and appending the attribute leaves exactly one w:val, whether the element was new
      // or had one already.
      b.remove_attribute("w:val");
      b.append_attribute("w:val").set_value(f.bold ? "1" : "0");
    }
  }
  if (f.size > 0) {
    // w:sz counts half points, so 10.5 points become 21; the rounding takes other sizes to the
    // nearest half point.
    const QByteArray half = QByteArray::number(qRound(f.size * 2));
    for (const char* n : {"w:sz", "w:szCs"}) {
      pugi::xml_node s = OrderedChild(rPr, n, RPR_ORDER);
      s.remove_attribute("w:val");
      s.append_attribute("w:val").set_value(half.constData());
    }
  }
  if (f.underline >= 0) {
    pugi::xml_node u = OrderedChild(rPr, "w:u", RPR_ORDER);
    u.remove_attribute("w:val");
    u.append_attribute("w:val").set_value(f.underline ? "single" : "none");
  }
}

const char* AlignValue(Align a) {
  switch (a) {
    case Align::Center: return "center";
    case Align::Right: return "right";
    // The file format's name for justified text is "both".
    case Align::Justify: return "both";
    case Align::Distribute: return "distribute";
    case Align::Left: break;
  }
  return "left";
}

// The smallest body that can be edited: one empty paragraph, so that the position {0, 0} exists,
// and the section properties, which must stay last in the body. Page size and margins are in
// twips, twentieths of a point; the page is A4.
QByteArray EmptyDocumentXml() {
  return QByteArray(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<w:body><w:p/>"
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"851\" "
      "w:footer=\"992\" w:gutter=\"0\"/><w:cols w:space=\"425\"/></w:sectPr>"
      "</w:body></w:document>");
}

QByteArray EmptyStylesXml() {
  return QByteArray(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:docDefaults><w:rPrDefault><w:rPr>"
      "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:eastAsia=\"宋体\" w:cs=\"Times New Roman\"/>"
      "<w:kern w:val=\"2\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/>"
      "<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/>"
      "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
      "<w:qFormat/><w:pPr><w:widowControl w:val=\"0\"/><w:jc w:val=\"both\"/></w:pPr></w:style>"
      "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
      "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/></w:style>"
      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
      "<w:semiHidden/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar>"
      "<w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
      "</w:tblCellMar></w:tblPr></w:style>"
      "</w:styles>");
}

QByteArray EmptySettingsXml() {
  return QByteArray(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:defaultTabStop w:val=\"420\"/><w:characterSpacingControl w:val=\"compressPunctuation\"/>"
      "</w:settings>");
}

// The pixel size and resolution (pixels per metre, 0 when not given) of a PNG.
bool PngSize(const QByteArray& png, int* w, int* h, int* ppmX, int* ppmY) {
  static const char sig[] = "\x89PNG\r\n\x1a\n";
  // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4), so
  // 33 bytes are the least that can hold the fixed fields read below.
  if (png.size() < 33 || std::memcmp(png.constData(), sig, 8) != 0) return false;
  // PNG numbers are big-endian, so they are put together byte by byte, independent of the
  // machine's order.
  auto be32 = [&](qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
  };
  if (std::memcmp(png.constData() + 12, "IHDR", 4) != 0) return false;
  *w = int(be32(16));
  *h = int(be32(20));
  *ppmX = *ppmY = 0;
  // Walks the chunks from the end of the signature. A chunk takes 12 bytes besides its data, so
  // after IHDR with 13 bytes of data the walk goes from 8 to 33.
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const quint32 len = be32(at);
    // The resolution counts only with unit 1, the metre; otherwise both values stay 0 and
    // InsertPng assumes 96 dots an inch. The length test keeps the 9 data bytes, which end at at +
    // 17, within the array.
    if (std::memcmp(png.constData() + at + 4, "pHYs", 4) == 0 && len >= 9 && at + 17 <= png.size() &&
        png[at + 16] == 1) {
      *ppmX = int(be32(at + 8));
      *ppmY = int(be32(at + 12));
      break;
    }
    // pHYs has to come before the image data, so the search ends at the first IDAT.
    if (std::memcmp(png.constData() + at + 4, "IDAT", 4) == 0) break;
    at += 12 + qsizetype(len);
  }
  return *w > 0 && *h > 0;
}

}  // namespace

// The state of one open document. The nodes in body, paras, index and lastRow are handles into xml
// and own nothing: once a node is removed from the tree, handles to it must not be used, and this
// is why removals are followed by Rebuild.
struct Document::Impl {
  Package package;
  pugi::xml_document xml;
  pugi::xml_node body;
  // The story paragraphs in document order, those in table cells included. The paragraph number of
  // a Position is an index into this list.
  std::vector<pugi::xml_node> paras;
  QString path;
  bool open = false;

  // What a long document would otherwise count again at every step (a
  // catalogue filled row by row): where each story paragraph starts, right
  // for the first `startsKnown` entries (an edit of a paragraph leaves those
  // up to it as they are); the index of each paragraph by its node, built
  // when first asked; and the table row looked up last, from which the next
  // lookup of that row or a later one walks on.
  mutable std::vector<int> starts;
  mutable size_t startsKnown = 0;
  mutable std::unordered_map<pugi::xml_node_struct*, int> index;
  mutable bool indexBuilt = false;
  struct RowHint {
    pugi::xml_node table, tr;
    int row = 0;
  };
  mutable RowHint lastRow;

  // Reads the paragraphs anew and drops every cache. Needed after paragraphs or tables are
  // removed, since the old lists would hold handles to deleted nodes.
  void Rebuild() {
    paras.clear();
    CollectParagraphs(body, paras);
    startsKnown = 0;
    index.clear();
    indexBuilt = false;
    lastRow = {};
  }
  // The text of paragraph p changed: the starts after it count again.
  void Edited(int p) { startsKnown = std::min(startsKnown, size_t(std::max(p, 0)) + 1); }
  // Story paragraphs `added` were put in, in story order, from index `at`.
  void Inserted(int at, const std::vector<pugi::xml_node>& added) {
    paras.insert(paras.begin() + at, added.begin(), added.end());
    // The start of paragraph `at` itself is still right, as it depends only on the paragraphs
    // before it; later starts are counted again when asked for.
    startsKnown = std::min(startsKnown, size_t(at) + 1);
    if (indexBuilt)
      for (size_t i = size_t(at); i < paras.size(); ++i) index[paras[i].internal_object()] = int(i);
  }
  // Characters of the story before paragraph p (0 <= p <= paragraphs).
  int Start(int p) const {
    // One entry more than there are paragraphs: the last is the length of the whole story.
    // Resizing keeps the entries already counted.
    starts.resize(paras.size() + 1);
    if (startsKnown == 0) {
      starts[0] = 0;
      startsKnown = 1;
    }
    // Each paragraph adds its length and 1 for its mark. Lengths 3, 0 and 5 give the starts 0, 4,
    // 5 and 11. Only entries up to p are counted, so a question about an early paragraph does not
    // read the whole document.
    for (; startsKnown <= size_t(p); ++startsKnown)
      starts[startsKnown] = starts[startsKnown - 1] + Length(int(startsKnown - 1)) + 1;
    return starts[size_t(p)];
  }
  // Tables are numbered from 1, counting direct children of the body only; a table inside a cell
  // has no number of its own.
  pugi::xml_node Table(int table) const {
    if (table < 1) return {};
    int t = 0;
    for (pugi::xml_node c : body.children("w:tbl"))
      if (++t == table) return c;
    return {};
  }
  // Rows count from 1. The walk starts from the row found last when that is in the same table and
  // not beyond the one wanted, so filling row 500 after row 499 takes one step and not 499.
  pugi::xml_node Row(int table, int row) const {
    pugi::xml_node tbl = Table(table);
    if (!tbl || row < 1) return {};
    pugi::xml_node tr = tbl.child("w:tr");
    int r = 1;
    if (lastRow.table == tbl && lastRow.row <= row) {
      tr = lastRow.tr;
      r = lastRow.row;
    }
    for (; tr && r < row; ++r) tr = tr.next_sibling("w:tr");
    // Kept only when a row was found, so a lookup past the end does not spoil the hint.
    if (tr) lastRow = {tbl, tr, row};
    return tr;
  }
  pugi::xml_node Cell(int table, int row, int column) const {
    // Counts cell elements from 1 and not grid columns: a cell that spans two grid columns is
    // still one cell, and the next has the number after it.
    int c = 0;
    for (pugi::xml_node tc : Row(table, row).children("w:tc"))
      if (++c == column) return tc;
    return {};
  }
  // Looks a paragraph up by its node's address. The map is built on the first call and kept until
  // Rebuild; a node that is not a story paragraph gives -1.
  int IndexOf(pugi::xml_node p) const {
    if (!indexBuilt) {
      index.clear();
      index.reserve(paras.size());
      for (size_t i = 0; i < paras.size(); ++i) index.emplace(paras[i].internal_object(), int(i));
      indexBuilt = true;
    }
    auto it = index.find(p.internal_object());
    return it == index.end() ? -1 : it->second;
  }
  QString Text(int p) const {
    QString s;
    for (pugi::xml_node r : Runs(paras[size_t(p)])) s += RunText(r);
    return s;
  }
  int Length(int p) const {
    int n = 0;
    for (pugi::xml_node r : Runs(paras[size_t(p)])) n += RunLength(r);
    return n;
  }
  // Removes characters [a, b) of paragraph p.
  void DeleteInParagraph(int p, int a, int b) {
    if (b <= a) return;
    // Only the starts after p are dropped; p itself still begins at the same place.
    Edited(p);
    pugi::xml_node para = paras[size_t(p)];
    SpotAt(para, b);  // split at both ends
    SpotAt(para, a);
    int pos = 0;
    std::vector<pugi::xml_node> drop;
    // The runs are listed after the splits, so each run with characters now lies wholly inside [a,
    // b) or wholly outside it.
    for (pugi::xml_node run : Runs(para)) {
      const int len = RunLength(run);
      // Runs without characters are passed over, so a picture in a run of its own stays in the
      // paragraph.
      if (len > 0 && pos >= a && pos + len <= b) drop.push_back(run);
      pos += len;
    }
    for (pugi::xml_node run : drop) {
      // A run that also holds a picture or a field keeps them.
      bool other = false;
      for (pugi::xml_node c : run.children())
        if (!Is(c, "w:rPr") && AtomLength(c) == 0) other = true;
      if (!other) {
        run.parent().remove_child(run);
        continue;
      }
      // Here only the children with characters go, and the run stays with its properties and the
      // children that have no length.
      std::vector<pugi::xml_node> atoms;
      for (pugi::xml_node c : run.children())
        if (AtomLength(c) > 0) atoms.push_back(c);
      for (pugi::xml_node c : atoms) run.remove_child(c);
    }
  }
  // Inserts a run of `text` (no paragraph marks) at character k of p.
  void InsertRun(int p, int k, const QString& text, pugi::xml_node format, const RunFormat* over) {
    if (text.isEmpty()) return;
    Edited(p);
    pugi::xml_node para = paras[size_t(p)];
    pugi::xml_node fmtCopy;
    // Holds a copy of the format, so that the revision marks can be taken out of it without
    // changing the run it came from.
    pugi::xml_document holder;
    if (format) {
      fmtCopy = holder.append_copy(format);
      // Gives the copy the name that run properties must have, whatever element it was taken from.
      fmtCopy.set_name("w:rPr");
      for (const char* n : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"}) fmtCopy.remove_child(n);
    }
    const Spot s = SpotAt(para, k);
    pugi::xml_node run = InsertAt(s, "w:r");
    pugi::xml_node rPr;
    if (fmtCopy) rPr = run.append_copy(fmtCopy);
    if (over) {
      if (!rPr) rPr = run.append_child("w:rPr");
      // The overriding format goes on top of the inherited one, so the fields it does not set keep
      // the surrounding look.
      ApplyFormat(rPr, *over);
    }
    // An empty properties element says nothing, so it is left out.
    if (rPr && !rPr.first_child()) run.remove_child(rPr);
    QString chunk;
    // Ends the text collected so far before an element that stands for one character. For "a", a
    // tab and "bc" the run gets w:t "a", w:tab and w:t "bc", which AtomLength counts as 4 again.
    auto flush = [&]() {
      if (chunk.isEmpty()) return;
      SetText(run.append_child("w:t"), chunk);
      chunk.clear();
    };
    for (QChar ch : text) {
      if (ch == QLatin1Char('\t')) {
        flush();
        run.append_child("w:tab");
      } else if (ch == QLatin1Char('\v')) {
        flush();
        run.append_child("w:br");
      } else if (ch == QLatin1Char('\f')) {
        flush();
        run.append_child("w:br").append_attribute("w:type").set_value("page");
      } else {
        chunk += ch;
      }
    }
    flush();
  }
  // Ends paragraph p at character k: what follows moves into a new paragraph
  // with the same paragraph properties.
  void SplitParagraph(int p, int k) {
    pugi::xml_node para = paras[size_t(p)];
    const Spot s = SpotAt(para, k);
    pugi::xml_node next = para.parent().insert_child_after("w:p", para);
    // The new paragraph gets a copy of the properties before any content is moved, so that they
    // come first in it.
    if (pugi::xml_node pPr = para.child("w:pPr")) {
      pugi::xml_node copy = next.append_copy(pPr);
      copy.remove_child("w:sectPr");
    }
    // Move the top-level children after the split point.
    pugi::xml_node top = s.after;
    while (top && top.parent() != para) top = top.parent();
    pugi::xml_node from = top ? top.next_sibling() : pugi::xml_node();
    if (!s.after) from = para.child("w:pPr") ? para.child("w:pPr").next_sibling() : para.first_child();
    // Collected first, because moving a node changes its next sibling and would end the walk
    // early.
    std::vector<pugi::xml_node> move;
    for (pugi::xml_node c = from; c; c = c.next_sibling()) move.push_back(c);
    for (pugi::xml_node c : move) next.append_move(c);
    // The first paragraph became shorter and the second is new, so both are reported. Inserted
    // takes the place p + 1, right after the one that was split.
    Edited(p);
    Inserted(p + 1, {next});
  }
};

Document::Document() : d(std::make_unique<Impl>()) {}
Document::~Document() = default;

bool Document::IsOpen() const { return d->open; }
QString Document::Path() const { return d->path; }

// Builds a whole package in memory: the content types, the two relationship parts, styles,
// settings and the main part. The names must agree with each other: each relationship target is a
// part set here, and the parts that need a content type of their own have an Override.
Status Document::New() {
  // A fresh Impl drops the old tree together with each cache and handle that refers to it.
  d = std::make_unique<Impl>();
  Package& pk = d->package;
  pk.SetPart("[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/>"
             "<Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "<Override PartName=\"/word/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
             "<Override PartName=\"/word/settings.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
             "</Types>");
  pk.SetPart("_rels/.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"word/document.xml\"/></Relationships>");
  pk.SetPart(kDocumentRels,
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
             "Target=\"styles.xml\"/>"
             "<Relationship Id=\"rId2\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
             "Target=\"settings.xml\"/></Relationships>");
  pk.SetPart("word/styles.xml", EmptyStylesXml());
  pk.SetPart("word/settings.xml", EmptySettingsXml());
  ParseXml(d->xml, EmptyDocumentXml());
  d->body = d->xml.child("w:document").child("w:body");
  d->open = true;
  // Must come after body is set, since it collects the paragraphs from there.
  d->Rebuild();
  mHasTyping = false;
  mAnchor = mActive = {};
  return Status::Ok();
}

Status Document::Open(const QString& path) {
  // The file is read into a separate Impl that takes the place of d only at the end, so a failure
  // leaves the present document open and unchanged.
  auto fresh = std::make_unique<Impl>();
  if (Status s = fresh->package.Read(path); !s) return s;
  // The main part is named by the package relationship; Word's own name is
  // the usual one.
  std::string main = kDocumentPart;
  pugi::xml_document rels;
  if (ParseXml(rels, fresh->package.Part("_rels/.rels")))
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
      if (QByteArray(r.attribute("Type").value()).endsWith("/officeDocument")) {
        std::string t = r.attribute("Target").value();
        // A target may be written from the package root: "/word/document.xml" becomes
        // "word/document.xml", the form used for part names here.
        if (!t.empty() && t[0] == '/') t.erase(0, 1);
        main = t;
      }
  if (main != kDocumentPart)
    return Status::Fail(ErrFormat, QStringLiteral("不是Word文档: %1").arg(path));
  if (!fresh->package.Has(main) || !ParseXml(fresh->xml, fresh->package.Part(main)) ||
      !fresh->xml.child("w:document").child("w:body"))
    return Status::Fail(ErrFormat, QStringLiteral("不是Word文档: %1").arg(path));
  fresh->body = fresh->xml.child("w:document").child("w:body");
  // Made absolute so that a later Save goes to the same file even if the working directory has
  // changed.
  fresh->path = QFileInfo(path).absoluteFilePath();
  fresh->open = true;
  fresh->Rebuild();
  if (fresh->paras.empty()) {  // a body of tables only still needs a paragraph
    pugi::xml_node sect = fresh->body.child("w:sectPr");
    sect ? fresh->body.insert_child_before("w:p", sect) : fresh->body.append_child("w:p");
    // The paragraph just added is not in the list yet, and the position {0, 0} set below needs it.
    fresh->Rebuild();
  }
  d = std::move(fresh);
  mHasTyping = false;
  mAnchor = mActive = {};
  return Status::Ok();
}

Status Document::Save() {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  if (d->path.isEmpty()) return Status::Fail(ErrArgument, QStringLiteral("文档还没有文件名"));
  return SaveAs(d->path);
}

Status Document::SaveAs(const QString& path) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  // Other parts are already current in the package, as they are set when they change; only the
  // main part lives in the tree and has to be written out first.
  d->package.SetPart(kDocumentPart, WriteXml(d->xml));
  if (Status s = d->package.Write(path); !s) return s;
  // Taken over only after a successful write, so a failed save under a new name leaves Save on the
  // old file.
  d->path = QFileInfo(path).absoluteFilePath();
  return Status::Ok();
}

// Looks for the parts that hold a macro project and then for a macro-enabled content type. Both
// tests are made in lower case, so the spelling in the file does not matter.
bool Document::HasMacros() const {
  if (!d->open) return false;
  for (const auto& [name, bytes] : d->package.Parts()) {
    (void)bytes;
    const QString n = QString::fromStdString(name).toLower();
    if (n.endsWith(QLatin1String("vbaproject.bin")) || n.endsWith(QLatin1String("vbadata.xml"))) return true;
  }
  return d->package.Part("[Content_Types].xml").toLower().contains("macroenabled");
}

int Document::ParagraphCount() const { return int(d->paras.size()); }

QString Document::ParagraphText(int paragraph) const {
  return paragraph >= 0 && paragraph < ParagraphCount() ? d->Text(paragraph) : QString();
}

QStringList Document::Paragraphs() const {
  QStringList out;
  for (int p = 0; p < ParagraphCount(); ++p) out << d->Text(p);
  return out;
}

int Document::TableCount() const {
  int n = 0;
  for (pugi::xml_node t : d->body.children("w:tbl")) {
    (void)t;
    ++n;
  }
  return n;
}

int Document::RowCount(int table) const {
  int n = 0;
  for (pugi::xml_node tr : d->Table(table).children("w:tr")) {
    (void)tr;
    ++n;
  }
  return n;
}

int Document::ColumnCount(int table, int row) const {
  int r = 0;
  for (pugi::xml_node tr : d->Table(table).children("w:tr")) {
    // Rows count from 1, and each row has its own number of cells. A row that does not exist gives
    // 0.
    if (++r != row) continue;
    int n = 0;
    for (pugi::xml_node tc : tr.children("w:tc")) {
      (void)tc;
      ++n;
    }
    return n;
  }
  return 0;
}

// Joins the paragraphs of the cell with line feeds. A cell that does not exist has no paragraphs
// and gives an empty text.
QString Document::CellText(int table, int row, int column) const {
  std::vector<pugi::xml_node> ps;
  CollectParagraphs(d->Cell(table, row, column), ps);
  QStringList lines;
  for (pugi::xml_node p : ps) lines << d->Text(d->IndexOf(p));
  return lines.join(QLatin1Char('\n'));
}

namespace {
// The character offset of the named bookmark in `para`, or -1.
int PlaceOffset(pugi::xml_node para, const QByteArray& name) {
  int pos = 0;
  int found = -1;
  // Counts with the same runs and wrappers as CollectRuns, so the result can be used as the offset
  // of a Position. It is a std::function because the walk calls itself by name.
  std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
    for (pugi::xml_node c : n.children()) {
      if (found >= 0) return;
      // The first mark of that name wins: its offset is the length of the runs passed so far, 0
      // when it stands before the text.
      if (Is(c, "w:bookmarkStart") && name == c.attribute("w:name").value()) found = pos;
      else if (Is(c, "w:r")) pos += RunLength(c);
      else if (IsRunContainer(c)) walk(c);
    }
  };
  walk(para);
  return found;
}
}  // namespace

// Names are compared exactly, upper and lower case included.
bool Document::HasPlace(const QString& name) const { return PlaceNames().contains(name); }

QStringList Document::PlaceNames() const {
  QStringList names;
  for (pugi::xpath_node n : d->body.select_nodes(".//w:bookmarkStart"))
    names << Str(n.node().attribute("w:name").value());
  return names;
}

// First looks for the bookmark inside a paragraph, which gives an exact offset, and only then
// among the marks that stand between paragraphs or tables.
Status Document::GotoPlace(const QString& name) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  const QByteArray key = Utf8(name);
  for (int p = 0; p < ParagraphCount(); ++p) {
    const int at = PlaceOffset(d->paras[size_t(p)], key);
    if (at >= 0) {
      SetInsertionPoint({p, at});
      return Status::Ok();
    }
  }
  // A mark between paragraphs stands for the start of the next one.
  for (pugi::xpath_node n : d->body.select_nodes(".//w:bookmarkStart")) {
    if (key != n.node().attribute("w:name").value()) continue;
    for (pugi::xml_node s = n.node().next_sibling(); s; s = s.next_sibling()) {
      std::vector<pugi::xml_node> ps;
      if (Is(s, "w:p")) ps.push_back(s);
      else CollectParagraphs(s, ps);
      if (!ps.empty()) {
        SetInsertionPoint({d->IndexOf(ps.front()), 0});
        return Status::Ok();
      }
    }
  }
  return Status::Fail(ErrNotFound, QStringLiteral("文档中没有位置“%1”").arg(name));
}

// The anchor may lie after the active end when the selection was made backwards, so the two are
// ordered by their place in the story. Equal ends need no counting.
Position Document::SelectionStart() const {
  if (mAnchor == mActive) return mActive;
  return CharIndex(mAnchor) <= CharIndex(mActive) ? mAnchor : mActive;
}
Position Document::SelectionEnd() const {
  if (mAnchor == mActive) return mActive;
  return CharIndex(mAnchor) <= CharIndex(mActive) ? mActive : mAnchor;
}

int Document::ParagraphLength(int paragraph) const {
  return paragraph >= 0 && paragraph < ParagraphCount() ? d->Length(paragraph) : 0;
}

int Document::CharIndex(Position p) const {
  // The paragraph number may equal the count, which stands for the end of the story. The offset is
  // added unchecked; positions that went through Select are already in range.
  return d->Start(std::clamp(p.paragraph, 0, ParagraphCount())) + p.offset;
}

// Includes one mark for each paragraph, the last one too.
int Document::StoryLength() const { return CharIndex({ParagraphCount(), 0}); }

Position Document::PositionAt(int charIndex) const {
  charIndex = std::max(0, charIndex);
  // The first paragraph that ends (its mark included) after the index.
  const int n = ParagraphCount();
  d->Start(n);
  // Taken only after Start(n), which resizes the array and fills in every start. The element i of
  // `ends` is the start of paragraph i + 1.
  const auto ends = d->starts.begin() + 1;
  // With the starts 0, 4, 5 and 11, index 3 gives paragraph 0 at offset 3, just before its mark,
  // and index 4 gives paragraph 1 at offset 0.
  const auto it = std::upper_bound(ends, ends + n, charIndex);
  if (it != ends + n) {
    const int i = int(it - ends);
    return {i, charIndex - d->starts[size_t(i)]};
  }
  // An index at or past the end of the story goes to the end of the last paragraph.
  const int last = std::max(0, ParagraphCount() - 1);
  return {last, ParagraphLength(last)};
}

QString Document::SelectionText() const {
  const Position a = SelectionStart(), b = SelectionEnd();
  QString s;
  for (int p = a.paragraph; p <= b.paragraph && p < ParagraphCount(); ++p) {
    const QString t = d->Text(p);
    // Only the first and the last paragraph are cut at the selection; those between are taken
    // whole. A carriage return stands for each paragraph mark inside the selection, so a story
    // index and the text agree in length.
    const int from = p == a.paragraph ? a.offset : 0;
    const int to = p == b.paragraph ? b.offset : int(t.size());
    s += t.mid(from, to - from);
    if (p != b.paragraph) s += QLatin1Char('\r');
  }
  return s;
}

// Brings both ends into the document: a paragraph below 0 goes to the start of the story, one past
// the last to its end, and an offset is limited to the paragraph's length. A format chosen for
// typing is dropped, as it belonged to the old place.
void Document::Select(Position anchor, Position active) {
  auto clamp = [&](Position p) {
    if (ParagraphCount() == 0) return Position{};
    if (p.paragraph < 0) return Position{0, 0};
    if (p.paragraph >= ParagraphCount()) {
      const int last = ParagraphCount() - 1;
      return Position{last, ParagraphLength(last)};
    }
    p.offset = std::clamp(p.offset, 0, ParagraphLength(p.paragraph));
    return p;
  };
  mAnchor = clamp(anchor);
  mActive = clamp(active);
  mHasTyping = false;
  mTyping = {};
}

Status Document::SelectCell(int table, int row, int column) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  pugi::xml_node tc = d->Cell(table, row, column);
  if (!tc)
    return Status::Fail(ErrNotFound, QStringLiteral("表格%1没有第%2行第%3列的单元格").arg(table).arg(row).arg(column));
  std::vector<pugi::xml_node> ps;
  CollectParagraphs(tc, ps);
  // A cell without a paragraph has nowhere to put the selection, so one is added. The list is then
  // rebuilt, since IndexOf knows only the paragraphs in it.
  if (ps.empty()) {
    tc.append_child("w:p");
    d->Rebuild();
    CollectParagraphs(tc, ps);
  }
  const int first = d->IndexOf(ps.front()), last = d->IndexOf(ps.back());
  // Selects from the start of the first paragraph to the end of the last, without its mark, so
  // that typing replaces the content but keeps the cell.
  Select({first, 0}, {last, d->Length(last)});
  return Status::Ok();
}

// Adds to the format chosen so far: only the fields that are set replace earlier ones. Setting
// bold and then a size gives both. It applies to the next typed text and is dropped by Select.
void Document::SetTypingFormat(const RunFormat& f) {
  if (!f.asciiFont.isEmpty()) mTyping.asciiFont = f.asciiFont;
  if (!f.eastAsiaFont.isEmpty()) mTyping.eastAsiaFont = f.eastAsiaFont;
  if (f.size > 0) mTyping.size = f.size;
  if (f.bold >= 0) mTyping.bold = f.bold;
  if (f.underline >= 0) mTyping.underline = f.underline;
  mHasTyping = true;
}

void Document::SetAlignment(Align align) {
  if (!d->open) return;
  const Position a = SelectionStart(), b = SelectionEnd();
  // A paragraph is aligned as a whole, even when only part of it is selected. No characters
  // change, so the cached starts stay right.
  for (int p = a.paragraph; p <= b.paragraph && p < ParagraphCount(); ++p) {
    pugi::xml_node para = d->paras[size_t(p)];
    // The properties must be the first child of the paragraph, so a missing element is put in
    // front.
    pugi::xml_node pPr = para.child("w:pPr") ? para.child("w:pPr") : para.prepend_child("w:pPr");
    pugi::xml_node jc = OrderedChild(pPr, "w:jc", PPR_ORDER);
    jc.remove_attribute("w:val");
    jc.append_attribute("w:val").set_value(AlignValue(align));
  }
}

Status Document::DeleteSelection() {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  const Position a = SelectionStart(), b = SelectionEnd();
  // Placing the insertion point at the end can drop the typing format, so it is saved here and put
  // back, and typing over a selection keeps the format chosen for it.
  const RunFormat keep = mTyping;
  const bool keepTyping = mHasTyping;
  if (a == b) return Status::Ok();
  if (a.paragraph == b.paragraph) {
    d->DeleteInParagraph(a.paragraph, a.offset, b.offset);
  } else {
    pugi::xml_node pa = d->paras[size_t(a.paragraph)], pb = d->paras[size_t(b.paragraph)];
    // Two paragraphs can be joined only when they have the same parent. This is checked before
    // anything is removed, so a refusal changes nothing.
    if (pa.parent() != pb.parent())
      return Status::Fail(ErrArgument, QStringLiteral("选定内容跨过表格，不能删除"));
    std::vector<pugi::xml_node> between;
    // Takes every sibling between the two, so whole tables that lie inside the selection go as
    // well.
    for (pugi::xml_node n = pa.next_sibling(); n && n != pb; n = n.next_sibling()) between.push_back(n);
    if (a.offset == 0 && b.offset == 0) {
      // Whole paragraphs with their marks.
      between.insert(between.begin(), pa);
      for (pugi::xml_node n : between) n.parent().remove_child(n);
      d->Rebuild();
      // The paragraph that held the end of the selection has moved up to the index of the first
      // one removed.
      SetInsertionPoint({a.paragraph, 0});
      return Status::Ok();
    }
    d->DeleteInParagraph(b.paragraph, 0, b.offset);
    // After this the first paragraph ends where the selection began and the last one begins where
    // it ended.
    d->DeleteInParagraph(a.paragraph, a.offset, d->Length(a.paragraph));
    for (pugi::xml_node n : between) n.parent().remove_child(n);
    std::vector<pugi::xml_node> move;
    for (pugi::xml_node c : pb.children())
      if (!Is(c, "w:pPr")) move.push_back(c);
    // The rest of the last paragraph is joined to the first, which keeps its own paragraph
    // properties.
    for (pugi::xml_node c : move) pa.append_move(c);
    pb.parent().remove_child(pb);
    // From the removals up to here paras holds handles to deleted paragraphs, so nothing may look
    // a paragraph up by number in between.
    d->Rebuild();
  }
  SetInsertionPoint(a);
  mTyping = keep;
  mHasTyping = keepTyping;
  return Status::Ok();
}

Status Document::TypeText(const QString& text) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  // Declared outside the block because format points into it until the last piece is inserted. The
  // copy is needed since DeleteSelection may remove the run that the format came from.
  pugi::xml_document holder;
  pugi::xml_node format;
  {
    // Typing over a selection takes the formatting of its first character.
    const Position a = SelectionStart();
    // With a selection the format comes from its first character, without one from the character
    // before the insertion point.
    const bool over = !(mAnchor == mActive);
    pugi::xml_node f = FormatAt(d->paras[size_t(a.paragraph)], a.offset, over);
    if (f) format = holder.append_copy(f);
  }
  if (Status s = DeleteSelection(); !s) return s;
  Position at = mActive;
  const RunFormat* over = mHasTyping ? &mTyping : nullptr;
  // Control characters other than our own codes would make the part
  // unreadable (and a NUL would cut the text short).
  QString norm = XmlText(text, u"\v\f");
  // Must come before the next replacement: otherwise "\r\n" would turn into two marks and leave an
  // empty paragraph between the lines.
  norm.replace(QLatin1String("\r\n"), QLatin1String("\r"));
  norm.replace(QLatin1Char('\n'), QLatin1Char('\r'));
  const QStringList pieces = norm.split(QLatin1Char('\r'));
  for (int i = 0; i < pieces.size(); ++i) {
    // Each piece after the first begins a new paragraph. Typing "x\ry" at offset 2 of "abcd" gives
    // "abx" and "ycd", with the insertion point after the "y".
    if (i > 0) {
      d->SplitParagraph(at.paragraph, at.offset);
      at = {at.paragraph + 1, 0};
    }
    d->InsertRun(at.paragraph, at.offset, pieces[i], format, over);
    // Each character of a piece becomes one character in the run, the tab and break codes
    // included, so the size of the piece is the distance moved.
    at.offset += int(pieces[i].size());
  }
  // Saved around the move so that the chosen format also holds for the text typed next.
  const RunFormat keep = mTyping;
  const bool keepTyping = mHasTyping;
  SetInsertionPoint(at);
  mTyping = keep;
  mHasTyping = keepTyping;
  return Status::Ok();
}

// Goes through TypeText, so a page break replaces the selection just as typed text would.
Status Document::InsertPageBreak() { return TypeText(QStringLiteral("\f")); }

Status Document::InsertPicture(const QString& pngPath, int widthTwips, int heightTwips) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  QFile f(pngPath);
  if (!f.open(QIODevice::ReadOnly)) return Status::Fail(ErrFile, QStringLiteral("无法读取图片 %1").arg(pngPath));
  // The path is passed on only to name the file in an error message.
  return InsertPng(f.readAll(), pngPath, widthTwips, heightTwips);
}

Status Document::InsertPictureData(const QByteArray& png, int widthTwips, int heightTwips) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  return InsertPng(png, QString(), widthTwips, heightTwips);
}

// Puts a PNG at the start of the selection. The picture needs four things that must agree: the
// media part, a relationship to it, a content type for its extension, and a run whose r:embed
// names the relationship. Selected text is not replaced.
Status Document::InsertPng(const QByteArray& png, const QString& source, int widthTwips, int heightTwips) {
  int w = 0, h = 0, ppmX = 0, ppmY = 0;
  if (!PngSize(png, &w, &h, &ppmX, &ppmY))
    return Status::Fail(ErrFormat, source.isEmpty() ? QStringLiteral("不是PNG图片")
                                                    : QStringLiteral("不是PNG图片: %1").arg(source));
  // EMU: 914400 to the inch, 635 to the twip.
  const double dpiX = ppmX > 0 ? ppmX * 0.0254 : 96.0, dpiY = ppmY > 0 ? ppmY * 0.0254 : 96.0;
  // A size given in twips is used as it is, otherwise the pixels are converted by the resolution:
  // 96 pixels at 96 dots an inch are one inch, 914400 units. A stated 3780 pixels a metre gives
  // about 96 dots an inch.
  qint64 cx = widthTwips > 0 ? qint64(widthTwips) * 635 : qint64(w / dpiX * 914400.0);
  qint64 cy = heightTwips > 0 ? qint64(heightTwips) * 635 : qint64(h / dpiY * 914400.0);
  // A picture at its own size in a table cell is made no wider than the
  // cell (less its default margins of 108 twips a side), so that it does not
  // float over the cells beside it.
  const Position at = SelectionStart();
  if (widthTwips <= 0 && heightTwips <= 0) {
    // Climbs from the paragraph to the nearest enclosing cell and looks no further, so in a nested
    // table the inner cell decides.
    for (pugi::xml_node n = d->paras[size_t(at.paragraph)].parent(); n; n = n.parent()) {
      if (std::string_view(n.name()) != "w:tc") continue;
      const pugi::xml_node tcW = n.child("w:tcPr").child("w:tcW");
      const qint64 room = (qint64(tcW.attribute("w:w").as_int()) - 216) * 635;
      // Only a width in twips ("dxa") can be compared; cells with a relative or automatic width
      // leave the picture at its own size.
      if (std::string_view(tcW.attribute("w:type").value()) == "dxa" && room > 0 && cx > room) {
        // The height is scaled first, while cx still has the old width. A cell of 5000 twips
        // leaves (5000 - 216) * 635 = 3037840 units, so a picture of 3810000 by 2857500 becomes
        // 3037840 by 2278380.
        cy = cy * room / cx;
        cx = room;
      }
      break;
    }
  }

  // The media part and its relationship.
  int n = 1;
  while (d->package.Has("word/media/image" + std::to_string(n) + ".png")) ++n;
  // The first free number is taken, so no picture already in the package is overwritten.
  const std::string media = "word/media/image" + std::to_string(n) + ".png";
  d->package.SetPart(media, png);
  pugi::xml_document rels;
  if (!ParseXml(rels, d->package.Part(kDocumentRels)))
    rels.append_child("Relationships")
        .append_attribute("xmlns")
        .set_value("http://schemas.openxmlformats.org/package/2006/relationships");
  pugi::xml_node root = rels.child("Relationships");
  int rid = 1;
  // Tries rId1, rId2 and so on until no relationship has the id. A doubled id would make the
  // reference in the run ambiguous.
  for (bool taken = true; taken; ++rid) {
    taken = false;
    for (pugi::xml_node r : root.children("Relationship"))
      if (("rId" + std::to_string(rid)) == r.attribute("Id").value()) taken = true;
    if (!taken) break;
  }
  const std::string rId = "rId" + std::to_string(rid);
  pugi::xml_node rel = root.append_child("Relationship");
  rel.append_attribute("Id").set_value(rId.c_str());
  rel.append_attribute("Type").set_value(kRelImage);
  // The target is relative to the folder of the main part, so the leading "word/" is cut off:
  // "word/media/image1.png" becomes "media/image1.png".
  rel.append_attribute("Target").set_value(media.substr(5).c_str());
  d->package.SetPart(kDocumentRels, WriteXml(rels));
  pugi::xml_document types;
  if (ParseXml(types, d->package.Part("[Content_Types].xml"))) {
    bool has = false;
    for (pugi::xml_node t : types.child("Types").children("Default"))
      if (QByteArray(t.attribute("Extension").value()).toLower() == "png") has = true;
    // Without a content type for the extension the package would hold a part of unknown type. New
    // documents have one already; an opened one may not.
    if (!has) {
      pugi::xml_node def = types.child("Types").prepend_child("Default");
      def.append_attribute("Extension").set_value("png");
      def.append_attribute("ContentType").set_value("image/png");
      d->package.SetPart("[Content_Types].xml", WriteXml(types));
    }
  }
  pugi::xml_node docRoot = d->xml.child("w:document");
  // Puts the prefixes used by the new run on the document root when they are missing, so that the
  // run need not carry them itself.
  for (auto [prefix, uri] : {std::pair{"xmlns:r", kNsR}, std::pair{"xmlns:wp", kNsWp}, std::pair{"xmlns:w", kNsW}})
    if (!docRoot.attribute(prefix)) docRoot.append_attribute(prefix).set_value(uri);

  // A drawing id not yet in use.
  unsigned maxId = 0;
  for (pugi::xpath_node p : d->xml.select_nodes("//wp:docPr")) maxId = std::max(maxId, p.node().attribute("id").as_uint());
  const QByteArray id = QByteArray::number(maxId + 1);
  const QByteArray name = "Picture " + id;
  const QByteArray ext = "cx=\"" + QByteArray::number(cx) + "\" cy=\"" + QByteArray::number(cy) + "\"";
  const QByteArray xml =
      "<w:r xmlns:w=\"" + QByteArray(kNsW) + "\" xmlns:wp=\"" + QByteArray(kNsWp) + "\" xmlns:r=\"" + QByteArray(kNsR) +
      "\"><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
      "relativeHeight=\"" + QByteArray::number(251658240 + maxId) + "\" behindDoc=\"0\" locked=\"0\" "
      "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent " + ext + "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
      "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/>"
      "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"0\"/>"
      "<wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>"
      "<wp:docPr id=\"" + id + "\" name=\"" + name + "\"/><wp:cNvGraphicFramePr>"
      "<a:graphicFrameLocks xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\"/>"
      "</wp:cNvGraphicFramePr>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"image" + QByteArray::number(n) + ".png\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:embed=\"" + QByteArray::fromStdString(rId) + "\"/><a:stretch><a:fillRect/></a:stretch>"
      "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + ext + "/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
      "</wp:anchor></w:drawing></w:r>";
  // The markup is parsed into a document of its own and then copied over, as pugixml cannot move a
  // node from one document to another.
  pugi::xml_document frag;
  ParseXml(frag, xml);
  pugi::xml_node run = frag.first_child();
  // These declarations are dropped because the root has them by now; repeating them on each
  // picture would only add bulk.
  for (const char* a : {"xmlns:w", "xmlns:wp", "xmlns:r"}) run.remove_attribute(a);
  // Edited is not called after this: a split leaves the count of characters as it was and the
  // picture has no length, so the cached starts and `at` remain right.
  Spot s = SpotAt(d->paras[size_t(at.paragraph)], at.offset);
  s.after ? s.parent.insert_copy_after(run, s.after) : s.parent.prepend_copy(run);
  SetInsertionPoint(at);
  return Status::Ok();
}

// Sets an empty bookmark at the start of the selection. The name must begin with a letter, hold
// only letters, digits and underscores, be at most 40 characters long and not be in use. A
// bookmark has no characters, so no offset changes.
Status Document::AddPlace(const QString& name) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  if (name.isEmpty() || !name.front().isLetter() || name.size() > 40 ||
      std::any_of(name.begin(), name.end(), [](QChar c) { return !c.isLetterOrNumber() && c != QLatin1Char('_'); }))
    return Status::Fail(ErrArgument, QStringLiteral("位置名称不合格: %1").arg(name));
  if (HasPlace(name)) return Status::Fail(ErrArgument, QStringLiteral("位置名称重复: %1").arg(name));
  unsigned maxId = 0;
  for (pugi::xpath_node p : d->body.select_nodes(".//w:bookmarkStart"))
    maxId = std::max(maxId, p.node().attribute("w:id").as_uint());
  // The id links the start to its end mark, so it must differ from that of every other bookmark.
  const QByteArray id = QByteArray::number(maxId + 1);
  const Position at = SelectionStart();
  const Spot s = SpotAt(d->paras[size_t(at.paragraph)], at.offset);
  pugi::xml_node start = InsertAt(s, "w:bookmarkStart");
  start.append_attribute("w:id").set_value(id.constData());
  start.append_attribute("w:name").set_value(Utf8(name).constData());
  // The end follows the start directly, under the same parent, so the bookmark encloses nothing
  // and only marks a place.
  start.parent().insert_child_after("w:bookmarkEnd", start).append_attribute("w:id").set_value(id.constData());
  return Status::Ok();
}

// Adds a row by copying the last one and emptying its cells, so row height, cell widths, borders
// and alignment carry over. A table number that does not exist gives an empty node and ends in the
// same failure as a table without rows.
Status Document::AppendRow(int table) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  pugi::xml_node tbl = d->Table(table);
  pugi::xml_node last = tbl.last_child();
  while (last && !Is(last, "w:tr")) last = last.previous_sibling();
  if (!last) return Status::Fail(ErrNotFound, QStringLiteral("文档没有第%1个表格").arg(table));
  pugi::xml_node row = tbl.insert_copy_after(last, last);
  for (pugi::xml_node tc : row.children("w:tc")) {
    std::vector<pugi::xml_node> drop;
    pugi::xml_node keptPara;
    for (pugi::xml_node c : tc.children()) {
      if (Is(c, "w:tcPr")) continue;
      // The first paragraph of the cell is kept for its properties; further paragraphs and nested
      // tables of the copied row are dropped.
      if (!keptPara && Is(c, "w:p")) keptPara = c;
      else drop.push_back(c);
    }
    for (pugi::xml_node c : drop) tc.remove_child(c);
    if (!keptPara) {
      // A cell must contain a paragraph, so one that had none gets an empty one.
      tc.append_child("w:p");
      continue;
    }
    // An empty paragraph whose mark keeps the formatting of the old first run.
    pugi::xml_node firstRPr;
    if (auto runs = Runs(keptPara); !runs.empty()) firstRPr = runs.front().child("w:rPr");
    // The run is about to be removed, so its properties are copied out first.
    pugi::xml_document holder;
    if (firstRPr) holder.append_copy(firstRPr);
    std::vector<pugi::xml_node> inner;
    for (pugi::xml_node c : keptPara.children())
      if (!Is(c, "w:pPr")) inner.push_back(c);
    for (pugi::xml_node c : inner) keptPara.remove_child(c);
    if (holder.first_child()) {
      pugi::xml_node pPr = keptPara.child("w:pPr") ? keptPara.child("w:pPr") : keptPara.prepend_child("w:pPr");
      // The old properties of the mark give way to those of the run, so that the two do not mix.
      // FormatAt reads the mark in a paragraph without runs, and text typed into the new cell
      // therefore looks like that in the row above.
      pPr.remove_child("w:rPr");
      pugi::xml_node mark = OrderedChild(pPr, "w:rPr", PPR_ORDER);
      for (pugi::xml_node c : holder.first_child().children()) mark.append_copy(c);
    }
  }
  // The new row's paragraphs follow those of the row it copies in the story.
  std::vector<pugi::xml_node> before, added;
  CollectParagraphs(last, before);
  CollectParagraphs(row, added);
  const int at = before.empty() ? -1 : d->IndexOf(before.back());
  // Without a known place for the old row's last paragraph everything is read again. Otherwise
  // only the new paragraphs go in, which keeps the starts before them and the row hint, so
  // appending many rows does not recount the document each time.
  if (at < 0) d->Rebuild();
  else d->Inserted(at + 1, added);
  return Status::Ok();
}

Status Document::DeleteTable(int table) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  pugi::xml_node tbl = d->Table(table);
  if (!tbl) return Status::Fail(ErrNotFound, QStringLiteral("文档没有第%1个表格").arg(table));
  // Taken while the table is still in the tree, since the count runs over its paragraphs.
  const int before = CharIndex(mActive);
  tbl.parent().remove_child(tbl);
  d->Rebuild();
  // The same character index is looked up in the shorter story, and an index past its end goes to
  // the end of the last paragraph.
  const Position p = PositionAt(before);
  SetInsertionPoint(p);
  return Status::Ok();
}

// Replaces within single paragraphs and returns the number of replacements. A text that runs over
// a paragraph mark is not found.
int Document::Replace(const QString& find, const QString& replacement) {
  if (!d->open || find.isEmpty()) return 0;
  int count = 0;
  for (int p = 0; p < ParagraphCount(); ++p) {
    const QString text = d->Text(p);
    std::vector<int> hits;
    // The search goes on after each match, so matches do not overlap: "aa" is found in "aaaa" at 0
    // and 2. They are collected before any change, so text that the replacement brings in is not
    // searched again.
    for (qsizetype at = text.indexOf(find); at >= 0; at = text.indexOf(find, at + find.size())) hits.push_back(int(at));
    // From the end, so earlier offsets stay valid.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
      pugi::xml_document holder;
      // The format of the first character matched is copied before the deletion that may remove
      // its run.
      pugi::xml_node f = FormatAt(d->paras[size_t(p)], *it, true);
      pugi::xml_node format = f ? holder.append_copy(f) : pugi::xml_node();
      d->DeleteInParagraph(p, *it, *it + int(find.size()));
      // Paragraph marks in the replacement are typed as line breaks.
      QString r = XmlText(replacement, u"\v\f");
      r.replace(QLatin1Char('\n'), QLatin1Char('\v')).replace(QLatin1Char('\r'), QLatin1Char('\v'));
      // An empty replacement inserts nothing, which leaves a plain deletion.
      d->InsertRun(p, *it, r, format, nullptr);
      ++count;
    }
  }
  // The old offset may lie past the end of a shortened paragraph; going through the story index
  // gives a position that exists.
  SetInsertionPoint(PositionAt(CharIndex(mActive)));
  return count;
}

// Adds a paragraph at the end of the body and types the text into it, so line breaks in the text
// make further paragraphs that take over its alignment.
Status Document::AppendParagraph(const QString& text, const RunFormat& format, Align align) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  pugi::xml_node sect = d->body.child("w:sectPr");
  // The section properties must remain the last child of the body, so the paragraph goes in before
  // them.
  pugi::xml_node para = sect ? d->body.insert_child_before("w:p", sect) : d->body.append_child("w:p");
  para.append_child("w:pPr").append_child("w:jc").append_attribute("w:val").set_value(AlignValue(align));
  d->Rebuild();
  const int p = d->IndexOf(para);
  SetInsertionPoint({p, 0});
  // Set after the insertion point and not before, because Select drops a chosen typing format.
  SetTypingFormat(format);
  return TypeText(text);
}

Status Document::AppendTable(int rows, int columns, int columnWidthTwips) {
  if (rows < 1 || columns < 1) return Status::Fail(ErrArgument, QStringLiteral("表格至少要有一行一列"));
  // Builds equal rows for the general form below, which also refuses a width of 0 or less.
  return AppendTable(std::vector<std::vector<int>>(size_t(rows), std::vector<int>(size_t(columns), columnWidthTwips)));
}

// Builds a table whose rows may be divided differently. The borders between cells of all rows make
// up a common grid, and a cell covering several grid columns gets a span. The widths are checked
// before the tree is touched, so a refusal leaves the document as it was.
Status Document::AppendTable(const std::vector<std::vector<int>>& cellWidthsTwips) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  // The grid: every cell boundary of every row.
  std::vector<int> bounds{0};
  for (const std::vector<int>& row : cellWidthsTwips) {
    if (row.empty()) return Status::Fail(ErrArgument, QStringLiteral("表格至少要有一行一列"));
    int x = 0;
    for (int w : row) {
      if (w <= 0) return Status::Fail(ErrArgument, QStringLiteral("单元格的宽度必须大于0"));
      bounds.push_back(x += w);
    }
  }
  if (cellWidthsTwips.empty()) return Status::Fail(ErrArgument, QStringLiteral("表格至少要有一行一列"));
  std::sort(bounds.begin(), bounds.end());
  // Rows {1000, 2000} and {1500, 1500} have the borders 0, 1000, 1500 and 3000, and so a grid with
  // columns of 1000, 500 and 1500.
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  // Each x asked for is one of the collected borders, so lower_bound finds it exactly.
  const auto gridIndex = [&](int x) { return int(std::lower_bound(bounds.begin(), bounds.end(), x) - bounds.begin()); };

  pugi::xml_node sect = d->body.child("w:sectPr");
  pugi::xml_node tbl = sect ? d->body.insert_child_before("w:tbl", sect) : d->body.append_child("w:tbl");
  pugi::xml_node tblPr = tbl.append_child("w:tblPr");
  pugi::xml_node tw = tblPr.append_child("w:tblW");
  tw.append_attribute("w:w").set_value(0);
  tw.append_attribute("w:type").set_value("auto");
  pugi::xml_node borders = tblPr.append_child("w:tblBorders");
  for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
    pugi::xml_node b = borders.append_child(side);
    b.append_attribute("w:val").set_value("single");
    b.append_attribute("w:sz").set_value(4);
    b.append_attribute("w:space").set_value(0);
    b.append_attribute("w:color").set_value("auto");
  }
  // Fixed widths: the cells keep the widths given, whatever their text.
  tblPr.append_child("w:tblLayout").append_attribute("w:type").set_value("fixed");
  pugi::xml_node grid = tbl.append_child("w:tblGrid");
  for (size_t c = 1; c < bounds.size(); ++c)
    grid.append_child("w:gridCol").append_attribute("w:w").set_value(bounds[c] - bounds[c - 1]);
  for (const std::vector<int>& row : cellWidthsTwips) {
    pugi::xml_node tr = tbl.append_child("w:tr");
    int x = 0;
    for (int width : row) {
      pugi::xml_node tc = tr.append_child("w:tc");
      pugi::xml_node tcPr = tc.append_child("w:tcPr");
      pugi::xml_node w = tcPr.append_child("w:tcW");
      w.append_attribute("w:w").set_value(width);
      w.append_attribute("w:type").set_value("dxa");
      // In the same example the cell from 1000 to 3000 goes from border 1 to border 3 and spans 2
      // columns, while the cell from 1500 to 3000 spans 1 and needs no element.
      const int span = gridIndex(x + width) - gridIndex(x);
      if (span > 1) tcPr.append_child("w:gridSpan").append_attribute("w:val").set_value(span);
      x += width;
      // Each cell gets an empty paragraph, which the format requires and which gives SelectCell a
      // place to select.
      tc.append_child("w:p");
    }
  }
  // A paragraph after the table keeps the body ending in text, as Word does.
  pugi::xml_node after = sect ? d->body.insert_child_before("w:p", sect) : d->body.append_child("w:p");
  d->Rebuild();
  SetInsertionPoint({d->IndexOf(after), 0});
  return Status::Ok();
}

// Sets the formatting of the paragraph marks in the cell and leaves runs already there alone. In
// an empty cell it decides how typed text looks, since FormatAt goes to the mark when there are no
// runs.
Status Document::SetCellFormat(int table, int row, int column, const RunFormat& format) {
  if (!d->open) return Status::Fail(ErrNoDocument, QStringLiteral("没有打开的文档"));
  pugi::xml_node tc = d->Cell(table, row, column);
  if (!tc)
    return Status::Fail(ErrNotFound, QStringLiteral("表格%1没有第%2行第%3列的单元格").arg(table).arg(row).arg(column));
  std::vector<pugi::xml_node> ps;
  CollectParagraphs(tc, ps);
  for (pugi::xml_node p : ps) {
    pugi::xml_node pPr = p.child("w:pPr") ? p.child("w:pPr") : p.prepend_child("w:pPr");
    // The paragraph's w:rPr has its fixed place among the paragraph properties, near their end, so
    // it is added by the order list.
    ApplyFormat(OrderedChild(pPr, "w:rPr", PPR_ORDER), format);
  }
  return Status::Ok();
}

}  // namespace office
