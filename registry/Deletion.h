#pragma once
// Deleting a household or one patch from the register (module mFunction).
// The project database keeps no cascades, so each deletion removes every
// dependent row itself: the patches' 图斑, 调查, 共有权利人 and 林户图斑 rows,
// the contracts and certificates (with their 林权证本 pages) that lose their
// last link row, a household's 林户 and 附件 rows, and the features of the
// patches in both project layers.
//
// A deletion is all or nothing, also when the process stops at any moment:
// the statements and the layers' new files are one unit of work on the
// project (ProjectUnit); the features are taken out of the layers in memory
// and each layer is written once; a failed statement (its provider error box
// shown) or a failed layer write rolls the database back and leaves both
// layers as they were. The central database is not touched: numbers allocated there
// for removed certificates stay allocated.
//
// Both deletions ask their question themselves (title "选择", Yes/No, 否 the
// default). A
// household is the clerk's ("经办人") to delete, a patch the clerk's or the
// head's ("负责人"); any other role is refused with "当前用户角色无权进行此操作！".
// The caller (the main window) refreshes its trees, selection and map after a
// deletion that returned True. A null layer is a layer that is not open.
//
// An issued certificate ("正常") that loses its last patch goes with it, so
// every window that takes a patch off its certificate (this deletion, the
// household's patch list, the move to another certificate) asks first,
// naming the certificate's 林权证字号.

#include <QString>
#include <QStringList>
#include <vector>

class VBProgressBar;
namespace mo {
class FeatureStore;
class MapLayer;
}  // namespace mo

namespace mFunction {

// Deletes the household `householdId`, shown to the user as `householdName`,
// after "确定要删除林户[name]吗？" and, when some of its certificates are
// issued ("正常"), a second question naming their 林权证字号. True when the
// household and everything of it is gone; False when refused, answered No or
// failed (then nothing is removed).
bool DeleteHousehold(const QString& householdId, const QString& householdName,
                     mo::MapLayer* polygonLayer, mo::MapLayer* lineLayer);

// Deletes the patch `patchId` after "确定要删除该小班吗？" and, when it is the
// last patch of an issued certificate, the question of
// AskBeforeIssuedCertificateGoes: its own rows, its link rows, the contract
// and certificate no other patch uses, and its features. The household's
// other patches keep their numbers, certificates and contracts. True when
// deleted; False when refused, answered No or failed.
bool DeletePatch(const QString& patchId, mo::MapLayer* polygonLayer, mo::MapLayer* lineLayer);

// Deletes every registry row and feature of the township (`village`
// false: households whose 嘎查村编号 begins with `code`) or the village
// (`code` equal), after the question that names the households, patches and
// certificates it removes. Regions, patches of no household and the central
// database stay. The clerk's. True when deleted. With `progress`, the run
// after the question shows the window "正在删除...".
bool DeleteRegion(const QString& code, bool village, mo::MapLayer* polygonLayer, mo::MapLayer* lineLayer,
                  VBProgressBar* progress = nullptr);
// Deletes the features `featureIds` of the project layer `layer` by their
// feature ids, without a question (the caller asks), and with them the
// register rows of each patch none of whose features of that layer is left,
// as DeletePatch removes them; a patch that keeps a feature keeps its rows.
// One unit of work: True when everything is gone, False (nothing removed,
// the failure told) otherwise.
bool DeletePatchFeatures(const mo::MapLayer& layer, const std::vector<int>& featureIds);
// The patch ids of `store` none of whose features is left when the features
// `featureIds` go.
QStringList PatchesLeftWithout(const mo::FeatureStore& store, const std::vector<int>& featureIds);
// The register rows of those patches, removed as DeletePatch removes them,
// for a caller whose own unit of work on the project has begun its
// transaction and takes the features out itself. False when a statement
// failed (its error box shown); the caller then rolls back.
bool DeletePatchFeatureRows(const mo::FeatureStore& store, const std::vector<int>& featureIds);

// A certificate as its messages name it: its 林权证字号, else "印刷编号" and
// its printed number, else "编号" and its key (an issued certificate may lack
// a number, and "林权证[]" names nothing).
QString CertificateName(const QString& number, const QString& printNumber, const QString& id);

// The issued certificates that no link row but those of the patch `patchId`
// (of the patches `patchIds`) names, by CertificateName: they go when the
// patches leave them. False when the read failed (its error box shown).
bool IssuedCertificatesOnlyOf(const QString& patchId, QStringList* numbers);
bool IssuedCertificatesOnlyOf(const QStringList& patchIds, QStringList* numbers);

// Asks, when taking the patch `patchId` off its certificate would remove an
// issued one, "林权证[numbers]已发证,该小班是其最后一个小班,<verb>后林权证随之删除,
// 其林权证字号仍保留在中心库中。确定要<verb>吗？" (title "选择", Yes/No). True when
// no issued certificate goes or the answer is Yes; False on any other answer
// or a failed read.
bool AskBeforeIssuedCertificateGoes(const QString& patchId, const QString& verb);

// Asks before the features `featureIds` of the project layer `store` are
// deleted (the Delete key of the editing engine): "确定要删除该小班吗？" for one,
// "确定要删除选择的n个小班吗？" for several, then, when issued certificates lose
// their last patch with them, the question of AskBeforeIssuedCertificateGoes
// ("所选小班是其最后的小班" for several patches). True when every answer was Yes.
bool AskBeforePatchFeaturesGo(const mo::FeatureStore& store, const std::vector<int>& featureIds);

}  // namespace mFunction
