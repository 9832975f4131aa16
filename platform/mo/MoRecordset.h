#pragma once
// The records of a layer, or of a search of it, one at a time. Fields(name)
// gives a field that follows the recordset: its Value is always the current
// record's (or the record being edited). Besides the attributes, "shape" is
// the record's geometry (a QVariant holding mo::Shape) and "featureid" its
// record number.
//
// Editing: Edit (the current record) or AddNew (a new blank record), set
// field values, then Update writes the record into the layer, where every
// layer and search of the file sees it at once; StopEditing writes the
// layer's edits to its files. Delete removes the current record. A
// recordset whose layer cannot be written is not Updatable and ignores
// edits.

#include <QMetaType>
#include <QString>
#include <memory>
#include <vector>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Field.h"
#include "platform/mo/Shape.h"
#include "platform/mo/TableDesc.h"

Q_DECLARE_METATYPE(mo::Shape)

namespace mo {

class FeatureStore;

// Edit modes, as the map control numbers them.
enum EditModeConstants : int { moEditNone = 0, moEditInProgress = 1, moEditAdd = 2 };

// The statistics of a numeric field over a recordset's records.
struct Statistics {
  int Count = 0;  // records with a number in the field
  double Min = 0, Max = 0, Sum = 0, Mean = 0, StdDev = 0;
};

class Recordset {
 public:
  // Over the records `fids` (ascending) of `store`, at the first live one.
  Recordset(std::shared_ptr<FeatureStore> store, std::vector<int> fids);
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  bool Eof() const;
  void MoveFirst();
  void MoveNext();  // skips records removed meanwhile
  int Count() const;  // live records among the recordset's
  mo::TableDesc TableDesc() const;

  // Nothing for a name that is none of the fields, "shape" and "featureid"
  // (compared without regard to case). Past the last record a field reads
  // an empty QVariant. Setting a Value outside Edit / AddNew changes nothing;
  // "featureid" cannot be set; "shape" takes a QVariant holding mo::Shape
  // (wrap a Point, Line or Polygon in Shape first; an empty QVariant clears
  // it, anything else is ignored).
  Field Fields(const QString& name) const;

  bool Updatable() const;
  int EditMode() const;
  void Edit();    // no effect at the end or when not Updatable
  void AddNew();  // a blank record with no shape; the recordset stays where it was
  // Writes the record being edited or added into the layer and ends the
  // edit. False, with nothing changed and the edit still open, when a value
  // or the shape does not fit the layer (see FeatureStore). A record added
  // here is not among the records the recordset walks.
  bool Update();
  void CancelUpdate();
  // Removes the current record from the layer; the recordset stays on it
  // (its fields read empty) until MoveNext.
  bool Delete();
  // Ends any open edit (as Update) and writes the layer's edits to its files.
  bool StopEditing();

  // Writes the live records as a new shapefile at `path` (".shp" added when
  // missing; .shp, .shx, .dbf, .cpg) with the same fields, the shapes carried
  // from the layer's system into `cs` and cs's .prj beside it. No transform
  // when either system is Nothing (the shapes are written as they are), no
  // .prj when cs is Nothing. False (*error says why) when the records cannot
  // be read (a damaged one), carried or written.
  bool Export(const QString& path, const CoordSys& cs, QString* error = nullptr) const;

  // Statistics of a numeric field over the live records (StdDev of the
  // population); Count 0 for an unknown, text, date or logical field.
  Statistics CalculateStatistics(const QString& field) const;

  std::shared_ptr<FeatureStore> Store() const;
  // The record numbers the recordset walks, in its order.
  std::vector<int> Ids() const;

 private:
  struct State;
  std::shared_ptr<State> mS;
};

}  // namespace mo
