#pragma once
// What the passes over the workbench's area and point layers share: the
// folder's layers opened for reading or writing, the records not yet marked
// "已导入", values copied field by field by name, features written with
// their failures counted (a record that the layer refuses is not counted as
// written), and the list of duplicates shown before anything is deleted.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/VBProgressBar.h"
#include "import/workbench/WorkbenchRun.h"
#include "map/core/MoOpenShp.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"

class VBDbOper;
namespace ado {
class Recordset;
}

namespace workbench {

// The mark of a point or polygon already matched.
inline const QString kMatched = QStringLiteral("已导入");

// Opens the workbench database Database1.mdb of `folder` on `db` (a
// connection of the pass's own, never the project's); false with
// run.failure set when it does not open.
bool OpenDatabase(WorkbenchRun& run, VBDbOper& db, const QString& folder);

// The rows of `sql` (a bare table name reads the table) into `rs`; false
// with run.failure naming `table` when they cannot be read.
bool ReadRows(WorkbenchRun& run, VBDbOper& db, const QString& sql, const QString& table,
              ado::Recordset& rs);

// One shapefile folder of a pass and the layers it opens there.
class LayerFolder {
 public:
  // Connects afresh to `folder`; false with run.failure set when it cannot.
  bool Open(WorkbenchRun& run, const QString& folder);
  // The layer `name` of the folder; with `write`, its records must be
  // writable. Nothing, with run.failure set, otherwise.
  std::optional<mo::MapLayer> Layer(WorkbenchRun& run, const QString& name, bool write);
  // The folder connected and the layers opened, in the order named (with
  // whether each is written); false with run.failure set at the first that
  // fails.
  struct Wanted {
    QString name;
    bool write;
  };
  bool Open(WorkbenchRun& run, const QString& folder, std::initializer_list<Wanted> wanted,
            std::vector<mo::MapLayer>& layers);

 private:
  MoOpenShp mShp;
  QString mFolder;
};

// The records of a layer as the passes read and write them.
class LayerRecords {
 public:
  explicit LayerRecords(const mo::MapLayer& layer);

  const mo::MapLayer& Layer() const { return mLayer; }
  mo::FeatureStore& Store() const { return *mStore; }
  int Field(const QString& name) const;  // -1 when the layer has none
  QString Text(int fid, const QString& field) const;  // trimmed, NUL removed
  QVariant Value(int fid, const QString& field) const;
  // Records whose State is not "已导入", ascending (all of them when the
  // layer has no State).
  std::vector<int> Unmatched() const;
  std::vector<int> Unmatched(const std::vector<int>& fids) const;
  // Every live record ascending.
  std::vector<int> All() const { return mStore->LiveIds(); }
  // The records whose `field` equals `value` by the layer's "=" (a number
  // compares as a number); empty for a blank value.
  std::vector<int> Equal(const QString& field, const QVariant& value) const;
  // Records within `distance` of `shape`, ascending.
  std::vector<int> Near(const mo::Shape& shape, double distance) const;

  // A new record: `shape` and, for each field of the layer but featureid,
  // value(field name) when it gives one. False when the layer refuses it
  // (counted in Failed()).
  bool Add(const mo::Shape& shape, const std::function<QVariant(const QString&)>& value);
  // Sets the named fields of record `fid`, keeping its other values.
  bool Set(int fid, const std::vector<std::pair<QString, QVariant>>& values);
  // Deletes the records, committing each hundred; the count deleted.
  int Delete(const std::vector<int>& fids, const std::function<void()>& step);
  // Writes the edits to the files; a failure is counted as well.
  bool Commit();

  int Failed() const { return mFailed; }
  QString FirstError() const { return mFirstError; }

 private:
  void Fail(const QString& error);

  mo::MapLayer mLayer;
  std::shared_ptr<mo::FeatureStore> mStore;
  int mFailed = 0;
  QString mFirstError;
};

// Says, in run.failure, how many writes of the layers failed; true when none did.
bool ReportWrites(WorkbenchRun& run, std::initializer_list<const LayerRecords*> layers);

// Shows the duplicates found in `layer` (by the values of `idField`) and
// asks whether to delete them; true after Yes.
bool ConfirmDeletion(const LayerRecords& layer, const std::vector<int>& fids,
                     const QString& idField);

// A progress window over `count` steps (caption "进度条" unless given),
// closed when the pass ends.
class Progress {
 public:
  explicit Progress(qsizetype count, const QString& caption = QStringLiteral("进度条"),
                    bool events = true)
      : mEvents(events) {
    mBar.SetProgressBar(0, false, static_cast<int>(count), caption, nullptr);
  }
  ~Progress() { mBar.CloseProgressBar(); }
  void Step() { mBar.AddProgressBar(mEvents); }

 private:
  VBProgressBar mBar;
  bool mEvents;
};

// The closing sound of the passes that have one.
void ClosingSound();

}  // namespace workbench
