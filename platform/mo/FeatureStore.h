#pragma once
// The records of one dataset with their indexes: what every layer, dataset
// and recordset of that dataset reads and edits. A shapefile's records stay
// in its files until they are changed, its shapes until they are first
// asked for; a store of values made elsewhere holds them in memory.
//
// A small shapefile (up to 16 MiB of shapes) has every record checked when
// it opens (see shp::ShapeReader), and a damaged one is refused. A bigger
// one opens on its headers: each record is checked when it is read, and
// all of them at the first question that needs every record's box (a
// spatial search, the extent, a commit), or from what an earlier check of
// the same unchanged files kept. A damaged record found so reads as a null
// shape, Damage() names it, and the files are not written while it would
// be lost. Opening the
// same shapefile twice gives the same store, so an edit made through one
// layer is seen by every other layer and recordset of that file at once.
//
// Record numbers (featureid) run from 0 in file order, deleted records
// included, until the next commit: a commit that packs the file renumbers
// the records, and Generation() then changes; MapId() carries a number from
// an earlier generation over.
//
// Edits change the store and its indexes immediately and reach the files at
// Commit (StopEditing); a store that still has edits when its last
// user lets go of it commits them, so nothing that was updated is lost.
//
// Indexes: a packed R-tree of the records' extents, built on the first
// spatial question, with records changed or added since then kept beside it
// until it is rebuilt; an equality index per field, built on the first
// equality search of that field (图斑编号 and the like), kept up to date by
// edits.
//
// Single-threaded, as the map control is. A geometry GeometryOf gave stays
// where it is until its record is changed, so drawing threads may read what
// was looked up for them.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Expression.h"
#include "platform/mo/Shape.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/TableDesc.h"

namespace mo {

class FeatureStore {
  struct Impl;

 public:
  // The store of the shapefile at `shpPath`, shared with everything that has
  // the same file open (same canonical path). Null, with *error, when the
  // set cannot be read.
  static std::shared_ptr<FeatureStore> OfShapefile(const QString& shpPath,
                                                   QString* error = nullptr);
  // A read-only store of records made elsewhere (a CAD drawing, a database
  // table): rows[i] holds the values of the fields of `table` for shapes[i].
  static std::shared_ptr<FeatureStore> InMemory(int shapeType, const mo::TableDesc& table,
                                                std::vector<shp::Geometry> shapes,
                                                std::vector<QVariantList> rows,
                                                const CoordSys& cs = CoordSys());
  ~FeatureStore();
  FeatureStore(const FeatureStore&) = delete;
  FeatureStore& operator=(const FeatureStore&) = delete;

  QString Path() const;  // the .shp; "" for an in-memory store
  int ShapeType() const;
  const mo::TableDesc& TableDesc() const;
  // The .prj beside the shapefile (read when first asked for), or the
  // system given to InMemory; Nothing when there is none.
  CoordSys CoordinateSystem() const;
  // A shapefile whose files can be written (and are not held read-only).
  bool Updatable() const;
  // While held, no store of the shapefile at `shpPath` in this process, open
  // now or opened later, edits or writes its files (they belong to a writer
  // elsewhere): not Updatable, every edit and commit refused. Holds are
  // counted; each is let go with held = false.
  static void HoldReadOnly(const QString& shpPath, bool held);

  // The first damaged record of the files found so far ("record 3: a
  // coordinate is not a finite number"); "" when none is.
  QString Damage() const;
  // Why the shape of record `fid` cannot be read from the files (damaged,
  // or no longer in them): "" for every other record, a null shape
  // included. It reads as a null shape; a run that copies shapes out asks
  // this first, so that such a record is refused, never written as null.
  QString DamageOf(int fid) const;
  // `tell` is given the .shp and Damage() of each store, once, when a
  // damaged record is found after the files opened (a big set's), from the
  // event loop once the work that found it is done. One for the process;
  // an empty function stops it.
  static void WhenDamageFound(std::function<void(const QString& shpPath, const QString& why)> tell);

  int RecordCount() const;  // record numbers 0 .. RecordCount() - 1
  bool Live(int fid) const;  // in range and not deleted
  int LiveCount() const;
  std::vector<int> LiveIds() const;  // ascending

  // Geometry as stored (read from the file on first asking), for drawing and
  // measuring without copies; a null record for a number out of range, and
  // for one the file no longer holds (cut short by another program).
  const shp::Geometry& GeometryOf(int fid) const;
  // Reads the shapes of these records that are not read yet, several
  // threads at once for many.
  void ReadShapes(const std::vector<int>& fids) const;
  // Reads shapes without keeping them (a redraw of the whole layer): the
  // store's own geometry of a record it holds (changed, or read before),
  // else the record read from the file into the reader's memory, valid
  // until the next call; a null record as GeometryOf gives one. One reader
  // a thread, several reading at once while the store is not changed (and
  // ExtentOf and VerticesOf asked beside them, once a search has found the
  // records: the files are checked then).
  class GeometryReader {
   public:
    explicit GeometryReader(const FeatureStore& store);
    ~GeometryReader();
    GeometryReader(const GeometryReader&) = delete;
    GeometryReader& operator=(const GeometryReader&) = delete;
    const shp::Geometry& Of(int fid);

   private:
    const Impl& mStore;
    std::unique_ptr<shp::ShapeReader::Cursor> mCursor;
    shp::Geometry mRead;
  };
  // A redraw reads this layer's shapes as it draws them rather than keep
  // them (a shapefile of more than 32 MiB of shapes: kept, they would take
  // more memory than the rest of the program).
  bool DrawsFromFiles() const;
  // The vertices of record fid: those of a shape in memory, else about as
  // many as the record's size in the file holds (to weigh work by).
  int VerticesOf(int fid) const;
  Shape ShapeOf(int fid) const;
  Rectangle ExtentOf(int fid) const;  // empty for a null or dead record
  Rectangle Extent() const;           // of every live record; empty when none
  // Value of attribute `field` (index into TableDesc) as ShapeFileIo decodes
  // it; an empty QVariant out of range.
  QVariant Value(int fid, int field) const;

  // Reads one field of many records (the classes of a thematic map): one
  // reader a thread, several reading at once while the store is not
  // changed.
  class FieldReader {
   public:
    FieldReader(const FeatureStore& store, int field);
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;
    QVariant Value(int fid);  // as FeatureStore::Value
    // The field's bytes in a shapefile's table, valid until the next call:
    // records with the same bytes have the same Value. Null for a store of
    // values and out of range.
    const char* Stored(int fid, int* length);

   private:
    const char* Record(int fid);  // a shapefile's record with the field

    const Impl& mStore;
    int mField;
    std::unique_ptr<shp::TableReader::Cursor> mCursor;
  };

  // Editing (false / -1 with *error, and nothing changed, on failure).
  // `values` holds one entry per field; an invalid QVariant stores a blank.
  // A value that cannot be stored, a shape that does not fit the layer or one
  // with a NaN or infinite coordinate fails the whole call.
  bool SetRecord(int fid, const QVariantList& values, const Shape& shape,
                 QString* error = nullptr);
  int Append(const QVariantList& values, const Shape& shape, QString* error = nullptr);
  bool Remove(int fid);
  // Puts back a record that Remove took out since the last commit (when the
  // commit of that deletion failed); false when `fid` is not removed.
  bool Restore(int fid);
  bool Dirty() const;
  // Writes the edits to the files (packed when records were removed).
  bool Commit(QString* error = nullptr);

  int Generation() const;
  // The number that record `fid` of generation `generation` has now; -1 when
  // it was removed or is unknown.
  int MapId(int fid, int generation) const;

  // Live records whose extents meet `area`, ascending.
  std::vector<int> Candidates(const Rectangle& area) const;
  // Live records whose `field` equals `value` by Expression::Equal,
  // answered from the field's index; ascending.
  std::vector<int> EqualTo(int field, const QVariant& value) const;
  // Live records matching the bound expression (plain equalities through
  // the index, everything else by testing each record); ascending. Among
  // `within` only, when given.
  std::vector<int> Select(const Expression& e, const std::vector<int>* within = nullptr) const;

  // The live records among `fids` as a file set of the same fields (the
  // shapefile's own columns; for an in-memory store those MakeTable gives),
  // for writing them elsewhere. nullopt, with *error, when a value of an
  // in-memory store does not fit its column.
  std::optional<shp::FileSet> FileSetOf(const std::vector<int>& fids,
                                        QString* error = nullptr) const;

 private:
  FeatureStore();
  std::unique_ptr<Impl> d;
};

}  // namespace mo
