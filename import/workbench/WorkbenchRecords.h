#pragma once
// The records of the area and point layers as the workbench passes read and
// write them: the layers of a folder opened for a pass, the records not yet
// marked "已导入", values copied field by field by name, features written
// with each one the layer refuses noted for the user (and not counted), and
// the list of duplicates shown before anything is deleted.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "import/workbench/Workbench.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"

namespace workbench {

// The mark of a point or polygon already matched.
inline const QString kMatched = QStringLiteral("已导入");

// Connects the pass to `folder` and opens the layers named, in that order,
// each with its records writable where asked; false (the pass failed) at
// the first that cannot be had.
struct WantedLayer {
  QString name;
  bool write;
};
bool OpenLayers(Pass& pass, const QString& folder, std::initializer_list<WantedLayer> wanted,
                std::vector<mo::MapLayer>& layers);

class LayerRecords {
 public:
  LayerRecords(Pass& pass, const mo::MapLayer& layer);

  const mo::MapLayer& Layer() const { return mLayer; }
  mo::FeatureStore& Store() const { return *mStore; }
  int Field(const QString& name) const;  // -1 when the layer has none
  QVariant Value(int fid, const QString& field) const;  // empty for a missing field
  QString Text(int fid, const QString& field) const;    // trimmed, NUL removed

  std::vector<int> All() const { return mStore->LiveIds(); }
  // The records whose State is not "已导入" (all when there is no State).
  std::vector<int> Unmatched() const;
  std::vector<int> Unmatched(const std::vector<int>& fids) const;
  // The records whose `field` equals `value` by the layer's "=" (a number
  // as a number); none for a blank value.
  std::vector<int> Equal(const QString& field, const QVariant& value) const;
  // The records within `distance` of `shape` (0: touching or overlapping
  // it), ascending.
  std::vector<int> Near(const mo::Shape& shape, double distance) const;

  // A new record: `shape` and, for every field but featureid, value(field
  // name) (empty: blank). False, noted, when the layer refuses it.
  bool Add(const mo::Shape& shape, const std::function<QVariant(const QString&)>& value);
  // Sets the named fields of record `fid`, keeping its other values.
  bool Set(int fid, const std::vector<std::pair<QString, QVariant>>& values);
  // Deletes the records, writing the files after each hundred; `step`
  // runs once a record.
  void Delete(const std::vector<int>& fids, const std::function<void()>& step);
  // Writes the edits to the layer's files; false (the pass failed) when
  // that fails.
  bool Save();

 private:
  void Refused(const QString& what, const QString& why);

  Pass& mPass;
  mo::MapLayer mLayer;
  std::shared_ptr<mo::FeatureStore> mStore;
};

// Shows the `fids` of `layer` by their `idField` values and asks whether to
// delete them; true after Yes.
bool ConfirmDeletion(const LayerRecords& layer, const std::vector<int>& fids, const QString& idField);

}  // namespace workbench
