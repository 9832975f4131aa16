/*
 * Turns a list of feature ids into search expressions, then edits and saves the matching records
 * one batch at a time. An id is returned only after both its record's update and its batch's save
 * succeeded, so a failed batch does not undo earlier ones.
 */
#include "import/ImportLayerRepair.h"

#include <memory>

#include "foundation/VBProgressBar.h"
#include "map/core/MoNormal.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"

QStringList ImportLayerRepair::BatchExpressions(const QStringList& ids, int batch) {
  QStringList out;
  // With 250 ids and a batch of 100, i takes 0, 100 and 200, giving expressions of 100, 100 and 50
  // ids. The batch must be at least 1 for i to advance.
  for (qsizetype i = 0; i < ids.size(); i += batch) {
    QString e = QStringLiteral("featureid=") + ids[i];
    for (qsizetype j = i + 1; j < std::min(ids.size(), i + batch); ++j)
      e += QStringLiteral(" or featureid=") + ids[j];
    out << e;
  }
  return out;
}

QSet<QString> ImportLayerRepair::Write(const mo::MapLayer& layer, const QStringList& ids,
                                       const Values& values, VBProgressBar* progress) {
  QSet<QString> written;
  const QStringList batches = BatchExpressions(ids);
  if (progress && !batches.isEmpty())
    progress->SetProgressBar(int(batches.size()), true, 100, QStringLiteral("进度条"), nullptr);
  for (const QString& expression : batches) {
    const std::shared_ptr<mo::Recordset> rs = layer.SearchExpression(expression);
    if (progress) progress->SetProgressBarChild(myMoNormal().MoRecordCount(rs),
                                                QStringLiteral("正在修复..."));
    // A search without a recordset drops this batch only; its ids stay out of the result.
    if (!rs) continue;
    // Held apart until StopEditing succeeds, since an updated record may still fail to reach the
    // files.
    QStringList batchWritten;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      rs->Edit();
      for (const auto& [field, value] : values) rs->Fields(field).SetValue(value);
      if (rs->Updatable() && rs->Update())
        batchWritten << rs->Fields(QStringLiteral("featureid")).Value().toString();
      else
        rs->CancelUpdate();
      if (progress) progress->AddProgressBar(true);
    }
    // Only what reached the files counts as repaired.
    if (rs->StopEditing())
      for (const QString& id : batchWritten) written.insert(id);
  }
  if (progress) progress->CloseProgressBar();
  return written;
}
