#pragma once
// One edit of a layer's records, with the register's statements when the
// layer is a project layer: the unit of work behind every save of a patch's
// shape (the precise editor, the editing modes, splits, merges, overlays).
//
// Statements run in the project's transaction, begun by the first; record
// edits stay in the layer's memory until Finish prepares the layer's new
// files and puts them in place with the commit. A unit that is not finished,
// or whose finishing fails ("保存失败:" and the database's or the layer's
// reason are shown), rolls the database
// back and puts the layer's records back as they were, in memory only: the
// layer's files are left as they are on disk. A unit made without the
// register writes the layer alone and runs no statements.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

#include "data/ProjectUnit.h"
#include "platform/mo/Shape.h"

namespace mo {
class FeatureStore;
}

class SaveUnit {
 public:
  explicit SaveUnit(std::shared_ptr<mo::FeatureStore> store, bool withRegister = true);
  ~SaveUnit();
  SaveUnit(const SaveUnit&) = delete;
  SaveUnit& operator=(const SaveUnit&) = delete;

  // Runs one statement with bound values; false when it failed (its error
  // box shown) or the unit has no register.
  bool Run(const QString& sql, const QVariantList& params);
  // Begins the register's transaction now, so that statements a register
  // service runs on the project database belong to the unit; false (told,
  // everything put back) when it cannot begin or the unit has no register.
  bool Begin();

  // The values of a record (none for fid -1) with `changes` (field name ->
  // value) applied; a change of a field the layer lacks is ignored.
  QVariantList Values(int fid, const QList<QPair<QString, QVariant>>& changes) const;

  // Every shape goes into the layer through Change and Add: one that is not
  // sound (ShapeWriteFault) refuses the whole unit, its fault shown and
  // everything put back; a polygon is stored with its outer rings clockwise
  // and its holes counter-clockwise, as a shapefile wants them.
  bool Change(int fid, const QVariantList& values, const mo::Shape& shape);
  // The new record's number, -1 on failure.
  int Add(const QVariantList& values, const mo::Shape& shape);
  bool Remove(int fid);

  // Writes the layer and commits the statements; false (and everything put
  // back) when either fails.
  bool Finish();

  // The number that record `fid` has now, after a write that renumbered.
  int Now(int fid) const;

 private:
  struct Op {
    enum Kind { Changed, Added, Removed } kind;
    int fid;
    QVariantList values;
    mo::Shape shape;
  };
  // Tells "保存失败:<why>" and puts everything back.
  bool Failed(const QString& why);
  // Tells why the shape may not be written and puts everything back.
  bool Refused(const QString& fault);
  // The shape as it is stored; false when it is refused.
  bool Stored(const mo::Shape& shape, mo::Shape* out);
  void Undo();

  std::shared_ptr<mo::FeatureStore> mStore;
  int mGeneration;
  bool mWasClean;  // the store had no edits when the unit began
  std::vector<Op> mOps;
  std::optional<ProjectUnit> mUnit;
  bool mWritten = false;
  bool mDone = false;
};

// The patch id (图斑编号) of a record; "" when the layer has no such field or
// the record none.
QString PatchIdOf(const mo::FeatureStore& store, int fid);
// Whether the layer keeps the open project's patches: its records carry the
// field 图斑编号 and its file lies in the project's folder.
bool KeepsPatches(const mo::FeatureStore& store);
// Area in 亩 of what the polygon covers, whatever the order of its rings.
double PatchAreaMu(const mo::Polygon& polygon);
// A new patch id as the layer's id field holds it (cut to the field's width).
QString NewPatchId(const mo::FeatureStore& store);
// The statement that gives the patch its area in 图斑; nothing for a
// feature without a patch id.
bool AreaRows(SaveUnit& unit, const QString& patchId, double area);
