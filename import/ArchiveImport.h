#pragma once
// The archive import: the patches of a recognised archive workbook (see
// ArchiveWorkbook.h) brought into the register of the open project and the
// project's polygon layer. Each patch is one unit: its household (found or
// made), its co-owners, its 图斑, 调查 and 林户图斑 rows, the household's
// regrouping, the proof fields and period of its contract, and last its
// polygon with 图斑编号 and the 面积 that 图斑 holds (亩, the workbook's);
// a unit that fails anywhere is rolled back whole and logged. The
// run's rows are committed together with the layer, after its files are
// written, so the register never holds a patch whose polygon was lost.
//
// Refused before anything is written, and logged: a group of rows without
// its row whose 坐标序号 is 1, a coordinate that is no finite number or lies
// outside the area of the layer's coordinate system, fewer than three usable
// vertices, a ring that GEOS finds invalid (self-crossing, no area), a
// township or village that 视图_地区管理 does not know, a 调查时间 or
// 使用起期 that is no date. An empty workbook value never replaces a stored
// one; a text that is no number goes into a number column as NULL, logged.
// The contract's 使用止期 follows its start and period (the contract's own
// where the row gives only one).
//
// Households: an identity number of card length (15 or 18 characters) finds
// its household in any village, as in the layer import, also when its check
// character does not fit (logged); a household of another village is used
// where it is, not moved, and the log says so. Otherwise the village and
// name find it only when exactly one household of that village has the
// name; else a new household is made.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "foundation/VBLog.h"
#include "import/ArchiveWorkbook.h"
#include "platform/mo/CoordSys.h"

namespace mo {
class FeatureStore;
}

class ArchiveImport {
 public:
  struct Counts {
    int imported = 0;  // patches written with their polygon
    int skipped = 0;   // refused by a rule (logged), or left out as already imported
    int failed = 0;    // a statement or the polygon failed: rolled back
  };

  // How the run treats patches whose polygon the layer holds already (the
  // same workbook imported before).
  enum class Repeats { Ask, Import, Skip };

  // `patches` and `coOwners` (may be empty) are the tables of the two
  // sheets; `source` the system of their coordinates, `target` the layer's.
  ArchiveImport(ArchiveWorkbook::Table patches, ArchiveWorkbook::Table coOwners,
                mo::CoordSys source, mo::CoordSys target);
  ~ArchiveImport();
  ArchiveImport(const ArchiveImport&) = delete;
  ArchiveImport& operator=(const ArchiveImport&) = delete;

  // Called after every sheet row taken (a progress step).
  std::function<void()> Step;

  // The number of patches whose polygon `store` holds already.
  int RepeatedCount(const mo::FeatureStore& store) const;
  // Imports into the project database (myDbProject()) and `store`. With
  // Repeats::Ask, when some patches are present already, asks whether to
  // import them again (是), leave them out (否) or stop (取消: nothing is
  // written, false, and Cancelled()). False as well when the project cannot
  // be read (Error() says why). The log gets one line per patch and the
  // counts last.
  bool Run(mo::FeatureStore& store, VBLog& log, Repeats repeats = Repeats::Ask);

  const Counts& Result() const { return mCounts; }
  // Whether the last run was stopped by the user, and why it could not run.
  bool Cancelled() const { return mCancelled; }
  const QString& Error() const { return mError; }
  // The line of the counts: "导入n个小班,跳过m个,失败k个".
  QString CountsText() const;

  // 15 digits, or 17 digits and a check character (digit or X) that fits.
  static bool ValidIdentityNumber(const QString& id);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
  Counts mCounts;
  bool mCancelled = false;
  QString mError;
};
