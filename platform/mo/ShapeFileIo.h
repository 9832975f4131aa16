#pragma once
// The shapefile file set (.shp, .shx, .dbf, .cpg): read whole into memory
// (Read) or, as layers hold it, checked once and its shapes read in place
// (ShapeReader), and written whole. Texts of the table are bytes in the
// table's code page, decoded on reading a value. The code
// page is the one the .cpg names when it names UTF-8 ("UTF-8", "UTF8",
// "65001"), else GBK (code page 936: no .cpg, "936", "CP936", "GBK",
// "GB2312", "GB18030" and any name this reader does not know, as files have
// always been read here). The language byte of the .dbf is not consulted:
// GDAL writes 87 (ANSI) there whatever the texts are.
//
// Reading refuses a damaged set rather than guess: a .shp or .shx shorter
// than its header says, a missing .shx, an index entry pointing outside the
// .shp or stating another length than the record's own header, a record
// whose part or point counts run past its length, a coordinate that is NaN
// or infinite, a .dbf whose record count does not fit its size or differs
// from the .shp's, a field layout that does not add up to the record length,
// a .dbf header length that does not end at the field list (only zero bytes
// may pad it; a Visual FoxPro table has its 263 bytes of database link).
// Sibling files are found without regard to the case of their names.
//
// Z and M variants of the shape types read as plain shapes (a point keeps
// its Z); writing keeps the file's own type and writes Z and M as 0 for
// vertices that have none.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mo/Shape.h"
#include "platform/mo/TableDesc.h"

namespace mo::shp {

// One record's geometry as the .shp holds it: vertices in file order (rings
// closed, as stored), the first vertex of each part.
struct Geometry {
  int shapeType = moShapeTypeNull;  // 0 (a null record), 21, 22, 23 or 24
  std::vector<double> xy;           // x0, y0, x1, y1, ...
  std::vector<int> parts;           // vertex index where each part starts (lines, polygons)
  double z = 0;                     // a point's Z
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // bounding box; 0 for a null record

  int VertexCount() const { return static_cast<int>(xy.size() / 2); }
  bool IsNull() const { return shapeType == moShapeTypeNull; }
  void ComputeBox();  // from xy
};

// The record as a shape: Nothing for a null record; lines and polygons with
// one part per stored part, the points as stored.
Shape ToShape(const Geometry& g);
// The shape as a record of a layer of `layerType` (21, 22, 23, 24): polygon
// rings are closed when they are not, and keep the orientation given; a
// rectangle or ellipse stored in a polygon layer becomes its outline as one
// clockwise (outer) ring, an ellipse with the vertices of Ellipse::Outline;
// a point in a point-set layer becomes a set of one. Nothing gives a null
// record.
// nullopt when the shape is not of the layer's kind (a line for a polygon
// layer) or has a part of too few vertices (a ring of fewer than 3 distinct
// vertices, a line part of fewer than 2).
std::optional<Geometry> FromShape(const ShapeRef& s, int layerType);

// One field of the table file.
struct Column {
  QByteArray name;  // as stored (GBK): at most 10 bytes here, 11 in some files
  char type = 'C';  // 'C' text, 'N' or 'F' number, 'D' date, 'L' logical
  int length = 0;   // bytes in the record
  int decimals = 0;
  int offset = 0;  // from the start of the record (the deletion flag is byte 0)
};

// The code page of a table's texts and field names.
enum class TextEncoding { Gbk, Utf8 };
// The code page a .cpg's text names (blanks around it and letter case do
// not count): Utf8 for UTF-8, Gbk for everything else (see the top).
TextEncoding EncodingNamed(const QByteArray& cpg);

// The table: its description, layout and every record's bytes.
struct Table {
  mo::TableDesc desc;  // names decoded; types moLong, moDouble, moDate, moString, moBoolean
  std::vector<Column> columns;
  int recordLength = 1;  // including the deletion flag
  QByteArray records;    // Count() * recordLength bytes
  TextEncoding encoding = TextEncoding::Gbk;
  QByteArray cpg;  // the .cpg's text the set was read with; "" when it had none

  int Count() const { return recordLength > 0 ? int(records.size() / recordLength) : 0; }
  const char* Record(int i) const { return records.constData() + qsizetype(i) * recordLength; }
  char* Record(int i) { return records.data() + qsizetype(i) * recordLength; }
  bool Deleted(int i) const { return Record(i)[0] == '*'; }
  // A record of blanks, not deleted.
  QByteArray BlankRecord() const;
};

// The value of a column in a record:
//   C  QString in the table's code page, trailing blanks (the padding) removed, leading
//      and inner blanks kept;
//   N/F with no decimals: int, or qlonglong when it does not fit (double
//      beyond 64 bits); with decimals: double; blank, "***" (an overflow)
//      or unreadable: an empty QVariant;
//   D  QDate from "YYYYMMDD"; blank or invalid: empty;
//   L  bool from T t Y y / F f N n; "?" or blank: empty.
QVariant Decode(const Table& t, int column, const char* record);
// The bytes of a text column that Decode decodes: the field without its
// padding (trailing blanks and NULs).
QByteArrayView StoredText(const Table& t, int column, const char* record);
// The only bytes StoredText can hold for a record whose text Decode gives as
// `text`, in the table's code page; nullopt when there are none or no single
// such bytes (a character the code page lacks, U+FFFD, trailing blanks).
// What an index of a text column keys by.
std::optional<QByteArray> ExactText(const Table& t, const QString& text);

// Writes `value` into the column of `record` (recordLength bytes). Texts are
// in the table's code page, cut to the width on a character boundary (a number or date into a
// text column as vb::CStr gives it); numbers right-aligned in C form with the
// column's decimals, a fraction into a column of no decimals rounded half
// away from zero, a Boolean as 1 / 0; dates as YYYYMMDD; logical values as
// T / F; an empty QVariant or empty text as blanks. False, with the record
// unchanged, when the value cannot be stored: a number wider than the
// column, text that is not a number (C form) for a number column, a value
// that is not a date for a date column.
bool Encode(const Table& t, int column, const QVariant& value, char* record);

// The table that a new layer with the fields of `desc` gets, in GBK: text (length
// or 50, at most 254), long (precision or length, else 10), double
// (precision or length, else 24; scale, else 15 when neither is given),
// numbers at most 255 wide, date (8), Boolean ('L', 1). Names are cut to 10
// GBK bytes, never inside a character; a name already taken (letters
// compared without regard to case) becomes its first 8 bytes with "_1" to
// "_9", then 7 bytes with "_10" to "_99", numbered on through the table.
// `desc` of the result is the table as reading the file gives it. nullopt
// for an unknown type, an empty name, a hundred clashing names or a record
// longer than 65535 bytes.
std::optional<Table> MakeTable(const mo::TableDesc& desc);

// The whole file set.
struct FileSet {
  int shapeType = moShapeTypeNull;  // the layer's: 21, 22, 23, 24 (0: a file of null shapes)
  int fileShapeType = 0;            // the .shp header's code (1, 3, 5, 8, 11, ... 28)
  std::vector<Geometry> shapes;     // one per record
  Table table;                      // table.Count() == shapes.size()
};

// What GeoDataset::Open needs without reading the records: the layer's type,
// table description and record count, after the same checks as Read.
struct Header {
  int shapeType = 0;
  int fileShapeType = 0;
  int count = 0;
  mo::TableDesc desc;
};
std::optional<Header> ReadHeader(const QString& shpPath, QString* error = nullptr);

// Reads the set at `shpPath`. nullopt, with *error saying why, for a damaged
// set (see the top of this file) or an unsupported shape type (multipatch).
// A missing .dbf reads as a table of no fields. An index entry of no length
// and a record of no vertices read as null records.
std::optional<FileSet> Read(const QString& shpPath, QString* error = nullptr);

// A record's bounding box.
struct Bounds {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// The shapes of a .shp read in place. Open checks the headers of .shp and
// .shx; CheckRecords then checks every record as Read does (framing against
// the .shx, part order, finite coordinates) in one pass over the file,
// spread over a few threads for a big one, and keeps each record's box.
// Before that pass a record is checked when it is read. A record's geometry
// is read from the file when asked for: nothing of the file is kept in
// memory but the index and the boxes. The file stays open, so a set that
// Write replaced since still reads as it was opened.
//
// Const members may be called from one thread at a time.
class ShapeReader {
 public:
  // Null, with *error, when the headers are damaged or the .shx is missing.
  static std::unique_ptr<ShapeReader> Open(const QString& shpPath, QString* error = nullptr);
  ~ShapeReader();
  ShapeReader(const ShapeReader&) = delete;
  ShapeReader& operator=(const ShapeReader&) = delete;

  // Checks every record: false, with *error naming the first damaged record
  // ("record 3: ..."), as Read refuses the set. Records are checked to the
  // end either way: the sound ones have their boxes, the damaged ones are
  // kept apart (Damaged) and never read.
  bool CheckRecords(QString* error = nullptr);
  bool IsChecked() const { return mChecked; }
  // What CheckRecords found (each record's box and copy size), to be kept
  // beside a set that passed; Adopt takes it back for the same unchanged
  // set in place of CheckRecords. False, with nothing taken, when it does
  // not fit this set.
  // `checked` lies in what `kept` holds, which the reader keeps, so nothing
  // is copied.
  QByteArray Checked() const;
  bool Adopt(std::shared_ptr<const char> kept, QByteArrayView checked);

  int ShapeType() const { return mShapeType; }          // the layer's: 0, 21, 22, 23, 24
  int FileShapeType() const { return mFileShapeType; }  // the header's code
  int Count() const { return mCount; }
  qint64 FileLength() const { return mFileLength; }  // as the .shp header states
  // Record i is a null record: after the check, one without a shape; before
  // it, only an index entry of no length is known to be one.
  bool IsNull(int i) const;
  // Record i failed the check (it reads as a null record, and Write refuses
  // to write it).
  bool Damaged(int i) const;
  // The box of record i's vertices (Geometry::ComputeBox) as the check
  // found it; 0s for a null or damaged one and before the check.
  Bounds BoxOf(int i) const;
  // The records whose boxes meet q, ascending (once checked; null and
  // damaged ones have none).
  void Meeting(const Bounds& q, std::vector<int>* out) const;
  // The bytes of record i's content as its index entry states them.
  qint64 ContentLength(int i) const { return i >= 0 && i < mCount ? Length(i) : 0; }
  // Record i as Read gives it; a null record when the file no longer holds
  // it (changed in place since it was checked) or it is damaged, and then
  // *why, when given, says what is wrong ("record 3: ...").
  Geometry Read(int i, QString* why = nullptr) const;

  // For Write, once checked: the bytes of record i's content that can be
  // copied as they are into a file of the same type (0: it must be read and
  // re-encoded), and that content, checked again, from a window read around
  // it (valid until the next call; null when the file no longer holds it).
  quint32 CopySize(int i) const { return mCopyAt ? mCopyAt[size_t(i)] : 0; }
  const char* Content(int i) const;

  // Reads records as Read and Content do, through a window of its own: one
  // cursor a thread, so that several threads may read the shapes at once.
  class Cursor {
   public:
    explicit Cursor(const ShapeReader& shapes) : mShapes(shapes) {}
    Geometry Read(int i, QString* why = nullptr);
    // Reads record i into g, reusing its memory; false (g null) as Read
    // gives a null record.
    bool ReadInto(int i, Geometry* g, QString* why = nullptr);
    const char* Content(int i);

   private:
    // Record i's content from the window, its header checked; null when
    // the file no longer holds it.
    const char* Window(int i, QString* why);
    const ShapeReader& mShapes;
    std::vector<char> mWindow;
    qint64 mWindowAt = -1, mWindowEnd = -1;
  };

 private:
  ShapeReader() = default;
  qint64 Offset(int i) const;
  qint64 Length(int i) const;

  mutable QFile mFile;
  qint64 mFileLength = 0;  // as the .shp header states
  int mShapeType = 0;
  int mFileShapeType = 0;
  int mCount = 0;
  QByteArray mIndex;             // the .shx records: offset, length (16-bit words)
  // Filled by CheckRecords, each run of records by the thread checking it
  // (so the pages are first touched there).
  struct Box {
    double xmin, ymin, xmax, ymax;  // xmin NaN: a null record
  };
  std::unique_ptr<Box[]> mBoxes;
  std::unique_ptr<quint32[]> mCopy;  // bytes of content Write may copy as stored; 0: re-encode
  // Where the boxes and copy sizes are read: those arrays, or what Adopt kept.
  const Box* mBoxAt = nullptr;
  const quint32* mCopyAt = nullptr;
  std::shared_ptr<const char> mKept;
  std::vector<int> mDamaged;  // ascending
  bool mChecked = false;
  mutable std::unique_ptr<Cursor> mCursor;  // of Read and Content
};

// True when every x and y of the record is a finite number (a point's Z is
// not looked at).
bool Finite(const Geometry& g);

// The table of the set at `shpPath` for `count` records (the .dbf and .cpg,
// as Read reads them; a blank table of no fields without a .dbf). nullopt,
// with *error, for a damaged .dbf or another record count.
std::optional<Table> ReadTable(const QString& shpPath, qint64 count, QString* error = nullptr);

// The table of a set read in place: Open reads and checks the header as
// ReadTable does; which records are marked deleted is read when first asked
// for, and a record's bytes when it is asked for. The file stays open, so a set that
// Write replaced since still reads as it was opened.
//
// Const members may be called from one thread at a time.
class TableReader {
 public:
  // `deleted`, when given, holds the deletion flags that an earlier Open of
  // the same unchanged file read, so the records are not read for them.
  static std::unique_ptr<TableReader> Open(const QString& shpPath, qint64 count,
                                           QString* error = nullptr,
                                           const QByteArray* deleted = nullptr);
  ~TableReader();
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  // The table without its records (Count() is 0).
  const Table& Layout() const { return mLayout; }
  int Count() const { return mCount; }
  // Marked deleted in the file, by record.
  const std::vector<char>& Deleted() const;
  // Record i's bytes (Layout().recordLength of them), valid until the next
  // call; blanks for a set without a .dbf; null when the file no longer
  // holds the record (cut short since it was opened).
  const char* Record(int i) const;

  // Reads records as Record does, through a window of its own: one cursor
  // a thread, so that several threads may read the table at once.
  class Cursor {
   public:
    explicit Cursor(const TableReader& table) : mTable(table) {}
    const char* Record(int i);

   private:
    const TableReader& mTable;
    std::vector<char> mWindow;
    qint64 mWindowAt = -1, mWindowEnd = -1;
  };

 private:
  TableReader() = default;
  mutable QFile mFile;  // not open without a .dbf: every record is blank
  Table mLayout;
  int mCount = 0;
  qint64 mHeaderLength = 0;
  mutable std::vector<char> mDeleted;
  mutable bool mDeletedRead = false;
  mutable std::unique_ptr<Cursor> mCursor;  // of Record
  QByteArray mBlank;
};

// Writes .shp, .shx, .dbf and a .cpg at `shpPath` (sibling names as they
// already exist, else lower case). The .cpg holds the text the table was
// read with, or "936" (GBK) or "UTF-8" for a table that had none, so a set
// keeps the code page it came with. Each file is written to a
// temporary file beside it and renamed over the old one only when all are
// written; should a rename fail, the files already replaced get their old
// content back, so a failed write leaves the old set whole. Records marked
// deleted are left out (the set is packed). The file's type is
// fileShapeType when it is a variant of shapeType, else the plain type.
// Other siblings (.prj, .sbn, .xml) are left alone. False with *error when a
// file cannot be written, or when a shape does not fit the layer, has a
// coordinate that is not finite, or the table does not match the shapes
// (nothing is written then).
bool Write(const QString& shpPath, const FileSet& set, QString* error = nullptr);

// A file set as a layer holds it, its records given one at a time: record
// i is left out when !live(i); its table bytes are record(i) (valid until
// the next call; null fails the write); its shape is *parsed(i), or, where that is null, record
// source(i) of `stored`, whose bytes are copied as they are when the file's
// type has no Z or M (else it is read and re-encoded, as Write does).
struct StoredShapes {
  int shapeType = 0;
  int fileShapeType = 0;
  int count = 0;
  const Table* table = nullptr;  // the layout; its records are not used
  std::function<bool(int)> live;
  std::function<const char*(int)> record;
  std::function<const Geometry*(int)> parsed;
  const ShapeReader* stored = nullptr;
  std::function<int(int)> source;
};
// Write for a set of stored shapes, with the same rules and guarantees.
bool Write(const QString& shpPath, const StoredShapes& set, QString* error = nullptr);

// The file beside `shpPath` with extension `ext` (no dot), whatever the case
// of its name; "" when there is none.
QString Sibling(const QString& shpPath, const QString& ext);

}  // namespace mo::shp
