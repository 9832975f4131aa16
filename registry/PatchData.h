#pragma once
// Patch derived data (module mFunction): the application number and the
// location text of a patch, written into 图斑 and, with the registry values
// of the patch, into its features of the two project layers; the area in 亩
// and the four-boundaries text of a patch's feature. The project layers are
// passed in by the caller (the main window's ProjectMapLayerPolygon and
// ProjectMapLayerLine); a null layer is a layer that is not open.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace mo {
class MapLayer;
class Shape;
class CoordSys;
class FeatureStore;
}  // namespace mo

namespace mFunction {

// ---- patch derived data -------------------------------------------------------
// Recomputes 申请编号 and 座落 of the patch in 图斑, then writes the patch's
// registry values (the 林相图层 standard of its type, from 视图_林相图层) into
// its features of the polygon layer ("面") or the line layer ("线"). True when
// a feature was found in an updatable layer and written (also when the view
// has no row for the patch); a layer may be null.
bool SyncPatchAttributes(const QString& patchId, const mo::MapLayer* polygonLayer,
                         const mo::MapLayer* lineLayer);
// `rows` (statements on the project database; none when empty), then the
// same sync, as one unit of work on the project: after a stop at any moment
// the rows, the derived columns and the patch's features all show the change
// or none does. True when the rows are in; *featureWritten says whether a
// feature was written too (a patch without one keeps its rows). False, with
// the database, the layer's files and its features in memory as they were,
// when the rows or the layer's write failed.
bool SavePatchRows(const QString& patchId, const mo::MapLayer* polygonLayer,
                   const mo::MapLayer* lineLayer, const std::function<bool()>& rows,
                   bool* featureWritten = nullptr);
// One attribute of one feature of a project layer (the record `featureId`
// of `store`), set to `value` and written to the layer's files as one unit of
// work on the project, so that a stop leaves the files as they were or with
// the value. False, with *error and the record in memory and in the files as
// it was, when the value does not fit the field or the write fails.
bool SavePatchFeatureValue(const std::shared_ptr<mo::FeatureStore>& store, int featureId,
                           const QString& field, const QVariant& value, QString* error = nullptr);

// A run of attribute values into features of one layer (a join over a whole
// layer): each value goes into its record in memory as the run goes, and
// Save writes the layer's files once; on a layer of the project's patches
// (`withRegister`) as one unit of work on the project, so that a stop leaves
// the files as they were or with every value of the run. A value the field
// does not take changes nothing and leaves the run going.
class FeatureValueRun {
 public:
  FeatureValueRun(std::shared_ptr<mo::FeatureStore> store, bool withRegister);
  ~FeatureValueRun();  // not saved: every value put back
  FeatureValueRun(const FeatureValueRun&) = delete;
  FeatureValueRun& operator=(const FeatureValueRun&) = delete;

  // Field `field` (index) of record `featureId` set to `value`; false, with
  // *error and nothing changed, when the record is gone or the field does
  // not take the value.
  bool Set(int featureId, int field, const QVariant& value, QString* error = nullptr);
  // Writes the values set; false, with *error and every record in memory and
  // in the files as before the run, when the write fails. Nothing set:
  // nothing written.
  bool Save(QString* error = nullptr);

 private:
  struct Old {
    int fid, field;
    QVariant value;
  };
  void PutBack(bool written);

  std::shared_ptr<mo::FeatureStore> mStore;
  bool mWithRegister;
  int mGeneration;
  std::vector<Old> mOld;
  bool mSaved = false;
};
// The area in 亩 of the patch's first feature in the polygon layer; 0 when it
// has none. Projected layers are measured on their plane, geographic ones on
// their spheroid.
double PatchAreaMu(const QString& patchId, const mo::MapLayer* polygonLayer);
// The four-boundaries text of the patch's first feature in the layer of its
// type, its coordinates taken in the system coordinate system; "" when the
// patch has no feature or no known type.
QString PatchBoundaryText(const QString& patchId, const mo::MapLayer* polygonLayer,
                          const mo::MapLayer* lineLayer);

// The application number of a patch from its parts (see SyncPatchAttributes):
// "0", the village code, K/J/G for 林木权属 国有/集体/other, "D", S and Y for
// the land rights held, "M", S and Y for the tree rights held, and 小班号 as
// five digits.
QString ApplicationNumber(const QString& villageCode, const QString& treeOwnership,
                          bool landOwned, bool landUsed, bool treesOwned, bool treesUsed,
                          qint64 patchNumber);
// The application number of every patch linked to a contract (only of
// `patchId` unless it is empty), read in one statement: `each` gets the
// patch id, its number with 小班号 as five digits, and whether the patch has
// a 小班号; it returns false to stop. False when the patches could not be
// read (the data layer's box shown with `prompt`).
bool ForEachApplicationNumber(
    const QString& patchId, bool prompt,
    const std::function<bool(const QString& patchId, const QString& number, bool numbered)>& each);
// |area| × 3 / 2000 of a shape, in the square metres of its system (a
// geographic system: on its spheroid).
double ShapeAreaMu(const mo::Shape& shape, const mo::CoordSys& system);

}  // namespace mFunction
