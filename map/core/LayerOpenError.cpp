/*
 * Words the messages about layer files that do not open and about damaged records, and shows them
 * in boxes; the store and recordset overloads only look up path and reason for the first
 * DamagedRecordText.
 */
#include "map/core/LayerOpenError.h"

#include "platform/mo/FeatureStore.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"

void ShowLayerOpenError(const QString& path, const QString& reason) {
  // Both values go in by one arg call, so a “%2” inside the path is not filled in.
  vb::MsgBox(QStringLiteral("图层文件“%1”无法打开：%2").arg(path, reason), vb::vbCritical,
             QStringLiteral("错误信息"));
}

void ShowLayerDamageWhenFound() {
  mo::FeatureStore::WhenDamageFound([](const QString& path, const QString& reason) {
    vb::MsgBox(DamagedRecordText(path, reason) +
                   QStringLiteral("\n损坏的记录不显示；会使它丢失的保存将被拒绝。"),
               vb::vbCritical, QStringLiteral("错误信息"));
  });
}

QString DamagedRecordText(const QString& path, const QString& reason) {
  return QStringLiteral("图层文件“%1”有损坏的记录：%2").arg(path, reason);
}

QString DamagedRecordText(const mo::FeatureStore& store, int fid) {
  const QString why = store.DamageOf(fid);
  return why.isEmpty() ? QString() : DamagedRecordText(store.Path(), why);
}

QString DamagedRecordText(const mo::Recordset& records) {
  const std::shared_ptr<mo::FeatureStore> store = records.Store();
  const QVariant fid = records.Fields(QStringLiteral("featureid")).Value();
  // No store or no valid id gives the same empty text as a sound record.
  return store && fid.isValid() ? DamagedRecordText(*store, fid.toInt()) : QString();
}
