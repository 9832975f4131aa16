#include "registry/Deletion.h"

#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "data/ProjectUnit.h"
#include "registry/ProjectTransfer.h"
#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "foundation/FailureText.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Interaction.h"

namespace mFunction {

namespace {

const QString kIdField = QStringLiteral("图斑编号");

// A question before a loss: 否 is the default, so that Enter keeps everything.
bool AskYes(const QString& question) {
  return vb::MsgBox(question, vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) == vb::vbYes;
}

// The certificates a query lists as 林权证字号, 印刷编号, 编号, each named by
// CertificateName; false when it failed.
bool ReadCertificateNames(const QString& sql, const QVariantList& params, QStringList* names) {
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  VBNormal& n = myVBNormal();
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString name =
        CertificateName(n.FieldValue(rs.Fields(0)), n.FieldValue(rs.Fields(1)), n.FieldValue(rs.Fields(2)));
    if (!names->contains(name)) names->append(name);
  }
  // Numbers first, in their order; then those named otherwise.
  std::sort(names->begin(), names->end());
  return true;
}

// "?,?,…" for `count` values.
QString Marks(qsizetype count) {
  QStringList marks;
  for (qsizetype i = 0; i < count; ++i) marks.append(QStringLiteral("?"));
  return marks.join(QLatin1Char(','));
}

// The first column of every row of a query, trimmed; false when it failed.
bool ReadColumn(const QString& sql, const QVariantList& params, QStringList* out) {
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  for (; !rs.Eof(); rs.MoveNext()) out->append(myVBNormal().FieldValue(rs.Fields(0)));
  return true;
}

// The features of some patches taken out of one project layer. They leave
// the layer in memory first and reach its files in one write; a deletion that
// fails afterwards puts them back (into the files too once they were written).
class LayerCut {
 public:
  explicit LayerCut(const mo::MapLayer* layer) {
    if (!layer) return;
    const std::shared_ptr<mo::Recordset> rs = layer->Records();
    if (!rs || !rs->Store() || !rs->Store()->Updatable()) return;  // not editable: left alone
    mStore = rs->Store();
    mField = mStore->TableDesc().IndexOf(kIdField);
  }

  // One progress step per patch id.
  void Remove(const QStringList& patchIds, VBProgressBar* progress = nullptr) {
    for (const QString& id : patchIds) {
      if (mStore && mField >= 0)
        for (int fid : mStore->EqualTo(mField, id)) Take(fid);
      if (progress) progress->AddProgressBar();
    }
  }
  void RemoveFeatures(const std::vector<int>& featureIds) {
    if (!mStore) return;
    for (int fid : featureIds)
      if (mStore->Live(fid)) Take(fid);
  }

  bool Write(QString* why) {
    if (mRemoved.empty()) return true;
    mWritten = mStore->Commit(why);
    return mWritten;
  }

  void PutBack() {
    if (mRemoved.empty()) return;
    if (!mWritten) {
      for (int fid : mRemoved) mStore->Restore(fid);
      return;
    }
    // The files no longer hold them: add them again as they were.
    for (const auto& [values, shape] : mCopies) mStore->Append(values, shape);
    mStore->Commit();
  }

 private:
  void Take(int fid) {
    QVariantList values;
    for (int i = 0; i < mStore->TableDesc().FieldCount(); ++i) values.append(mStore->Value(fid, i));
    const mo::Shape shape = mStore->ShapeOf(fid);
    if (!mStore->Remove(fid)) return;
    mRemoved.push_back(fid);
    mCopies.emplace_back(std::move(values), shape);
  }

  std::shared_ptr<mo::FeatureStore> mStore;
  int mField = -1;
  std::vector<int> mRemoved;
  std::vector<std::pair<QVariantList, mo::Shape>> mCopies;
  bool mWritten = false;
};

// Writes the cut layers and commits the unit; on a failure the database is
// rolled back, the layers restored and the user told.
bool Finish(ProjectUnit& unit, std::initializer_list<LayerCut*> cuts) {
  bool ok = true;
  QString why;
  {
    mo::shp::StagedWrites staged(&unit);
    for (LayerCut* cut : cuts) ok = ok && cut->Write(&why);
  }
  if (ok && unit.Commit()) return true;
  if (ok) why = unit.Error();
  unit.Rollback();
  for (auto cut = std::rbegin(cuts); cut != std::rend(cuts); ++cut) (*cut)->PutBack();
  vb::MsgBox(FailureText(QStringLiteral("删除"), why), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
  return false;
}

// Runs `rows` (the registry statements) and takes the patches' features out
// of the line and the polygon layer, as one unit of work on the project: the
// statements in its transaction, each layer's new files prepared once and put
// in place with the commit. Everything is kept only when all of it worked;
// otherwise the database is rolled back and the layers restored.
// With `progress` (opened by `rows`), one step per patch id and layer; the
// window is closed at the end.
template <class F>
bool DeleteAll(F rows, mo::MapLayer* polygonLayer, mo::MapLayer* lineLayer, VBProgressBar* progress = nullptr) {
  ProjectUnit unit(myDbProject(), ProjectUnit::DatabasePathOf(myDbProject()));
  if (!unit.Begin()) return false;
  QStringList patchIds;
  if (!rows(&patchIds)) {
    if (progress) progress->CloseProgressBar();
    unit.Rollback();
    return false;
  }
  LayerCut line(lineLayer), polygon(polygonLayer);
  line.Remove(patchIds, progress);
  polygon.Remove(patchIds, progress);
  if (progress) progress->CloseProgressBar();
  return Finish(unit, {&line, &polygon});
}

// Runs the statements in order, each with `id` bound to every mark; stops at
// the first that fails.
bool RunEach(const QStringList& statements, const QString& id) {
  for (const QString& sql : statements) {
    QVariantList params;
    for (qsizetype i = sql.count(u'?'); i > 0; --i) params.append(id);
    if (!myDbProject().Query(sql, params, true)) return false;
  }
  return true;
}

// The certificate numbers of the household's issued certificates.
bool IssuedCertificates(const QString& householdId, QStringList* numbers) {
  return ReadCertificateNames(
      QStringLiteral("select 林权证字号, 印刷编号, 编号 from 林权证 where 状态 = '正常' and "
                     "编号 in (select 林权证编号 from 林户图斑 where 林户编号 = ?) "
                     "order by 林权证字号, 印刷编号, 编号"),
      {householdId}, numbers);
}

// Deletes `table`'s row `id` when no link row of a patch other than
// `patchId` names it in `linkField`; an empty id names nothing.
bool DeleteIfLast(const QString& table, const QString& linkField, const QString& id,
                  const QString& patchId, bool* deleted) {
  *deleted = false;
  if (id.isEmpty()) return true;
  QStringList others;
  if (!ReadColumn(QStringLiteral("select count(*) from 林户图斑 where %1 = ? and 图斑编号 <> ?")
                      .arg(linkField),
                  {id, patchId}, &others) ||
      others.isEmpty())
    return false;
  if (others.first().toLongLong() > 0) return true;
  *deleted = true;
  return myDbProject().Query(QStringLiteral("delete from %1 where 编号 = ?").arg(table), {id}, true);
}

// The register rows of one patch that goes: its own rows, its link rows, and
// the contracts and certificates (with their pages) no other patch uses.
bool PatchRows(const QString& patchId) {
  if (!RunEach({QStringLiteral("delete from 图斑 where 编号 = ?"),
                QStringLiteral("delete from 调查 where 图斑编号 = ?"),
                QStringLiteral("delete from 共有权利人 where 图斑编号 = ?")},
               patchId))
    return false;
  ado::Recordset rs;
  if (!myDbProject().Query(
          QStringLiteral("select 合同编号, 林权证编号 from 林户图斑 where 图斑编号 = ?"),
          {patchId}, rs, true))
    return false;
  VBNormal& n = myVBNormal();
  for (; !rs.Eof(); rs.MoveNext()) {
    bool deleted = false;
    const QString certificate = n.FieldValue(rs.Fields(1));
    if (!DeleteIfLast(QStringLiteral("合同"), QStringLiteral("合同编号"),
                      n.FieldValue(rs.Fields(0)), patchId, &deleted) ||
        !DeleteIfLast(QStringLiteral("林权证"), QStringLiteral("林权证编号"), certificate,
                      patchId, &deleted))
      return false;
    if (deleted && !myDbProject().Query(QStringLiteral("delete from 林权证本 where 林权证编号 = ?"),
                                        {certificate}, true))
      return false;
  }
  return RunEach({QStringLiteral("delete from 林户图斑 where 图斑编号 = ?")}, patchId);
}

}  // namespace

bool DeleteHousehold(const QString& householdId, const QString& householdName,
                     mo::MapLayer* polygonLayer, mo::MapLayer* lineLayer) {
  if (!Roles::Require(Roles::Clerk())) return false;
  if (!AskYes(QStringLiteral("确定要删除林户[") + householdName + QStringLiteral("]吗？")))
    return false;
  QStringList issued;
  if (!IssuedCertificates(householdId, &issued)) return false;
  if (!issued.isEmpty() &&
      !AskYes(QStringLiteral("林户[") + householdName + QStringLiteral("]的林权证[") +
              issued.join(QStringLiteral("、")) +
              QStringLiteral("]已发证,删除后其林权证字号仍保留在中心库中。确定要删除吗？")))
    return false;

  const QString links = QStringLiteral("(select %1 from 林户图斑 where 林户编号 = ?)");
  const QString patches = links.arg(kIdField);
  const QString contracts = links.arg(QStringLiteral("合同编号"));
  const QString certificates = links.arg(QStringLiteral("林权证编号"));
  return DeleteAll(
      [&](QStringList* patchIds) {
        // The patch ids are read before the link rows they come from go.
        return ReadColumn(QStringLiteral("select 图斑编号 from 林户图斑 where 林户编号 = ?"),
                          {householdId}, patchIds) &&
               RunEach({QStringLiteral("delete from 图斑 where 编号 in ") + patches,
                        QStringLiteral("delete from 调查 where 图斑编号 in ") + patches,
                        QStringLiteral("delete from 共有权利人 where 图斑编号 in ") + patches,
                        QStringLiteral("delete from 林户 where 编号 = ?"),
                        QStringLiteral("delete from 附件 where 林户编号 = ?"),
                        QStringLiteral("delete from 合同 where 编号 in ") + contracts,
                        QStringLiteral("delete from 林权证本 where 林权证编号 in ") + certificates,
                        QStringLiteral("delete from 林权证 where 编号 in ") + certificates,
                        QStringLiteral("delete from 林户图斑 where 林户编号 = ?")},
                       householdId);
      },
      polygonLayer, lineLayer);
}

bool DeleteRegion(const QString& code, bool village, mo::MapLayer* polygonLayer, mo::MapLayer* lineLayer,
                  VBProgressBar* progress) {
  if (!Roles::Require(Roles::Clerk())) return false;
  ProjectTransfer::Scope scope;
  scope.kind = village ? ProjectTransfer::Scope::Village : ProjectTransfer::Scope::Township;
  scope.code = code;
  ProjectTransfer::Counts counts;
  if (!ProjectTransfer::CountScope(myDbProject(), scope, &counts)) return false;
  if (!AskYes((village ? QStringLiteral("确定要删除选择的嘎查村数据吗？")
                       : QStringLiteral("确定要删除选择的苏木镇数据吗？")) +
              QStringLiteral("\n将删除林户") + QString::number(counts.households) + QStringLiteral("户、小班") +
              QString::number(counts.patches) + QStringLiteral("个、林权证") + QString::number(counts.certificates) +
              QStringLiteral("个。")))
    return false;
  return DeleteAll(
      [&](QStringList* patchIds) {
        if (!ProjectTransfer::ScopePatchIds(myDbProject(), scope, patchIds)) return false;
        // One step per statement, and per patch id in each layer.
        if (progress)
          progress->SetProgressBar(0, false, int(ProjectTransfer::Tables().size() + 2 * patchIds->size()),
                                   QStringLiteral("正在删除..."));
        // 林户图斑 and 林户 go last: every other set is found through them.
        for (const QString& table : ProjectTransfer::Tables()) {
          if (!myDbProject().Query(QStringLiteral("delete from [") + table + QStringLiteral("] where ") +
                                       scope.Filter(table),
                                   QVariantList{scope.Param()}, true))
            return false;
          if (progress) progress->AddProgressBar();
        }
        return true;
      },
      polygonLayer, lineLayer, progress);
}

bool DeletePatch(const QString& patchId, mo::MapLayer* polygonLayer, mo::MapLayer* lineLayer) {
  if (!Roles::RequireKnown()) return false;
  if (!AskYes(QStringLiteral("确定要删除该小班吗？")) ||
      !AskBeforeIssuedCertificateGoes(patchId, QStringLiteral("删除")))
    return false;
  return DeleteAll(
      [&](QStringList* patchIds) {
        patchIds->append(patchId);
        return PatchRows(patchId);
      },
      polygonLayer, lineLayer);
}

QStringList PatchesLeftWithout(const mo::FeatureStore& store, const std::vector<int>& featureIds) {
  const int field = store.TableDesc().IndexOf(kIdField);
  const std::set<int> going(featureIds.begin(), featureIds.end());
  QStringList gone;
  for (int fid : going) {
    if (field < 0 || !store.Live(fid)) continue;
    const QString id = store.Value(fid, field).toString().remove(QChar(0)).trimmed();
    if (id.isEmpty() || gone.contains(id)) continue;
    const std::vector<int> carriers = store.EqualTo(field, id);
    if (std::all_of(carriers.begin(), carriers.end(), [&](int c) { return going.count(c) > 0; }))
      gone.append(id);
  }
  return gone;
}

bool DeletePatchFeatureRows(const mo::FeatureStore& store, const std::vector<int>& featureIds) {
  for (const QString& id : PatchesLeftWithout(store, featureIds))
    if (!PatchRows(id)) return false;
  return true;
}

bool DeletePatchFeatures(const mo::MapLayer& layer, const std::vector<int>& featureIds) {
  const std::shared_ptr<mo::Recordset> rs = layer.Records();
  const std::shared_ptr<mo::FeatureStore> store = rs ? rs->Store() : nullptr;
  if (!store || !store->Updatable()) return false;
  ProjectUnit unit(myDbProject(), ProjectUnit::DatabasePathOf(myDbProject()));
  if (!unit.Begin()) return false;
  if (!DeletePatchFeatureRows(*store, featureIds)) {
    unit.Rollback();
    return false;
  }
  LayerCut cut(&layer);
  cut.RemoveFeatures(featureIds);
  return Finish(unit, {&cut});
}

QString CertificateName(const QString& number, const QString& printNumber, const QString& id) {
  if (!number.trimmed().isEmpty()) return number.trimmed();
  if (!printNumber.trimmed().isEmpty()) return QStringLiteral("印刷编号") + printNumber.trimmed();
  return QStringLiteral("编号") + id.trimmed();
}

bool IssuedCertificatesOnlyOf(const QString& patchId, QStringList* numbers) {
  return IssuedCertificatesOnlyOf(QStringList{patchId}, numbers);
}

bool IssuedCertificatesOnlyOf(const QStringList& patchIds, QStringList* numbers) {
  if (patchIds.isEmpty()) return true;
  const QString marks = Marks(patchIds.size());
  QVariantList params;
  for (int pass = 0; pass < 2; ++pass)
    for (const QString& id : patchIds) params.append(id);
  return ReadCertificateNames(
      QStringLiteral("select 林权证字号, 印刷编号, 编号 from 林权证 where 状态 = '正常' and "
                     "编号 in (select 林权证编号 from 林户图斑 where 图斑编号 in (%1)) and "
                     "编号 not in (select 林权证编号 from 林户图斑 where 图斑编号 not in (%1) "
                     "and 林权证编号 is not null) "
                     "order by 林权证字号, 印刷编号, 编号")
          .arg(marks),
      params, numbers);
}

namespace {

bool AskBeforeIssuedGo(const QStringList& patchIds, const QString& verb) {
  QStringList issued;
  if (!IssuedCertificatesOnlyOf(patchIds, &issued)) return false;
  const QString last = patchIds.size() > 1 ? QStringLiteral("]已发证,所选小班是其最后的小班,")
                                           : QStringLiteral("]已发证,该小班是其最后一个小班,");
  return issued.isEmpty() ||
         AskYes(QStringLiteral("林权证[") + issued.join(QStringLiteral("、")) + last + verb +
                QStringLiteral("后林权证随之删除,其林权证字号仍保留在中心库中。确定要") + verb +
                QStringLiteral("吗？"));
}

}  // namespace

bool AskBeforeIssuedCertificateGoes(const QString& patchId, const QString& verb) {
  return AskBeforeIssuedGo(QStringList{patchId}, verb);
}

bool AskBeforePatchFeaturesGo(const mo::FeatureStore& store, const std::vector<int>& featureIds) {
  const std::set<int> distinct(featureIds.begin(), featureIds.end());
  if (distinct.empty()) return true;
  const QString ask = distinct.size() == 1
                          ? QStringLiteral("确定要删除该小班吗？")
                          : QStringLiteral("确定要删除选择的") + QString::number(distinct.size()) +
                                QStringLiteral("个小班吗？");
  if (!AskYes(ask)) return false;
  const QStringList gone = PatchesLeftWithout(store, featureIds);
  return gone.isEmpty() || AskBeforeIssuedGo(gone, QStringLiteral("删除"));
}

}  // namespace mFunction
