#pragma once
// The write of a repair of the import layer: one value (or two) given to
// every record of a list of feature ids, the ids taken in batches of 100,
// each batch found by one search expression ("featureid=1 or featureid=2 ...").
// Writes go into the layer it is given (the wizard's working copy) and are
// saved to its files at the end of each batch. No count is limited to
// 16 bits.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace mo {
class MapLayer;
}
class VBProgressBar;

class ImportLayerRepair {
 public:
  using Values = QList<QPair<QString, QString>>;  // field name, value

  // The ids in their order cut into batches of `batch`, each as its search
  // expression; none for no ids.
  static QStringList BatchExpressions(const QStringList& ids, int batch = 100);

  // Sets `values` in every record of `layer` whose featureid is in `ids`.
  // With `progress`, a window "进度条" of one group per batch, each group
  // "正在修复..." over its records. Returns the ids of the records written
  // and saved; a record that cannot be written keeps its old value and is
  // left out, the others are written all the same.
  static QSet<QString> Write(const mo::MapLayer& layer, const QStringList& ids, const Values& values,
                             VBProgressBar* progress = nullptr);
};
