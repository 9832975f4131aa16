/*
 * Walks an import layer record by record, tests field texts against fixed words and the project's
 * regions, and replaces short patch ids on the way. The recordset moves the cursor and takes the
 * edits, while values are read from its store by feature id and column index. Results are reset
 * before anything can fail, so a refused layer leaves no faults from an earlier run. New ids
 * gather as edits and go to the files after the loop.
 */
#include "import/ImportLayerCheck.h"

#include <QHash>
#include <QSet>
#include <memory>

#include "data/VBDbOper.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Field.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"

namespace {

// 苏木镇 -> its 嘎查村, as 视图_地区管理 holds them.
using Regions = QHash<QString, QSet<QString>>;

// False (the provider's text shown as "错误信息") when the view cannot be read.
bool ReadRegions(Regions* regions) {
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 苏木镇,嘎查村 from 视图_地区管理"), {}, rs, true))
    return false;
  // Sets absorb repeated pairs, and a township with several villages becomes one entry that holds
  // them all.
  for (; !rs.Eof(); rs.MoveNext())
    (*regions)[rs.Fields(0).Value().toString()].insert(rs.Fields(1).Value().toString());
  return true;
}

}  // namespace

bool ImportLayerCheck::Run(const mo::MapLayer& layer, VBProgressBar* progress) {
  mFaults.clear();
  mNewIds = 0;
  mSaved = true;
  const std::shared_ptr<mo::Recordset> rs = layer.Records();
  const std::shared_ptr<mo::FeatureStore> store = rs ? rs->Store() : nullptr;
  // Tested before the progress window opens, so this return has no window to close.
  if (!store || !rs->Updatable()) return false;

  const mo::TableDesc& table = store->TableDesc();
  const int idNumber = table.IndexOf(QStringLiteral("身份证编号"));
  // Column indexes are looked up once for all records; -1 marks a field the layer lacks.
  const int land = table.IndexOf(QStringLiteral("林地权属"));
  const int trees = table.IndexOf(QStringLiteral("林木权属"));
  const int township = table.IndexOf(QStringLiteral("苏木镇"));
  const int village = table.IndexOf(QStringLiteral("嘎查村"));
  const int patchId = table.IndexOf(QStringLiteral("图斑编号"));
  // A field the layer lacks reads empty, as a NULL does.
  auto text = [&](int fid, int field, const QString& name) {
    return field < 0 ? QString() : myVBNormal().FieldValueMO(mo::Field(name, store->Value(fid, field)));
  };

  Regions regions;
  const bool regionsRead = ReadRegions(&regions);

  int max = rs->Count();
  if (progress) progress->SetProgressBar(0, false, max, QStringLiteral("正在检查属性..."), nullptr);
  const QString patchField = QStringLiteral("图斑编号");
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    const int fid = rs->Fields(QStringLiteral("featureid")).Value().toInt();
    auto fault = [&](const QString& kind, const QString& value, const QString& reason) {
      mFaults.push_back(Fault{fid, kind, value, reason});
    };

    const QString id = text(fid, idNumber, KindIdNumber());
    // Only the length counts here: a missing or NULL field has length 0 and is a fault, and the
    // characters themselves are not examined.
    if (id.size() != 15 && id.size() != 18)
      fault(KindIdNumber(), id, QStringLiteral("身份证编号必须15位或18位"));

    const QString l = text(fid, land, KindLandOwnership());
    if (l != QStringLiteral("集体") && l != QStringLiteral("国有"))
      fault(KindLandOwnership(), l, QStringLiteral("林地权属必须是[国有]或[集体]"));

    const QString t = text(fid, trees, KindTreeOwnership());
    if (t != QStringLiteral("个体") && t != QStringLiteral("集体") && t != QStringLiteral("国有"))
      fault(KindTreeOwnership(), t, QStringLiteral("林木权属必须是[国有]或[集体]、[个体]"));

    const QString town = text(fid, township, QStringLiteral("苏木镇"));
    const QString vill = text(fid, village, QStringLiteral("嘎查村"));
    // Township "A" and village "B" give "A_B"; two empty fields give "_".
    const QString region = town + QLatin1Char('_') + vill;
    // Must come first: after a failed read the hash is empty, and every township would be reported
    // as unrecognised.
    if (!regionsRead) {
      // Not known either way: listed, so that nothing passes unchecked.
      fault(KindRegion(), region, QStringLiteral("无法查询苏木镇和嘎查村"));
    } else if (const auto it = regions.constFind(town); it == regions.constEnd()) {
      fault(KindRegion(), region, QStringLiteral("无法识别的苏木镇"));
    } else if (!it->contains(vill)) {
      fault(KindRegion(), region, QStringLiteral("无法识别的嘎查村"));
    }

    // A 9-character id is replaced and a 10-character one kept. Duplicates are not looked for.
    if (text(fid, patchId, patchField).size() < 10) {
      rs->Edit();
      rs->Fields(patchField).SetValue(myVBApi().SoleID());
      // Without the column nothing can be stored, so the edit is cancelled and the record gets a
      // fault instead of counting as a new id.
      if (patchId >= 0 && rs->Update()) {
        ++mNewIds;
      } else {
        rs->CancelUpdate();
        fault(KindPatchId(), text(fid, patchId, patchField), QStringLiteral("无法写入新的图斑编号"));
      }
    }
    if (progress) progress->AddProgressBar(true);
  }
  // One write of the files for all new ids.
  if (mNewIds > 0) mSaved = rs->StopEditing();
  if (progress) progress->CloseProgressBar();
  return true;
}
