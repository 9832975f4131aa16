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
// Both deletions ask their question themselves (title "选择", Yes/No) and
// refuse any role but the clerk ("经办人") with "当前用户角色无权进行此操作！";
// the caller (the main window) refreshes its trees, selection and map after a
// deletion that returned True. A null layer is a layer that is not open.

#include <QString>

namespace mo {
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

// Deletes the patch `patchId` after "确定要删除该小班吗？": its own rows, its
// link rows, the contract and certificate no other patch uses, and its
// features. The household's other patches keep their numbers, certificates
// and contracts. True when deleted; False when refused, answered No or failed.
bool DeletePatch(const QString& patchId, mo::MapLayer* polygonLayer, mo::MapLayer* lineLayer);

}  // namespace mFunction
