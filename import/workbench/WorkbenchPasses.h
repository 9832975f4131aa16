#pragma once
// The passes of the conversion workbench, one for each button of its window
// (frmImportOther): CommandN runs the pass of button CommandN on the run's
// folders, adds what it writes to the run's counter, and returns false with
// the reason in run.failure when it had to stop.

#include "import/workbench/WorkbenchRun.h"

namespace workbench {

// The patch lines of every contract document of 合同 into 合同字表.
bool Command1(WorkbenchRun& run);
// The rows of the survey-card workbook into points of 勘界表生成 (备份_关联).
bool Command2(WorkbenchRun& run);
// Survey-card points matched with CADArea polygons by a vertex; matches
// added to 林相图层.
bool Command3(WorkbenchRun& run);
// theme1 numbered 1, 2, 3 … in record order.
bool Command4(WorkbenchRun& run);
// Duplicate CADArea features deleted (Command6 is the same pass).
bool Command5(WorkbenchRun& run);
bool Command6(WorkbenchRun& run);
// Overlaps of CADArea polygons into 重叠.
bool Command7(WorkbenchRun& run);
// Survey-card points matched with the CADArea polygon that holds them.
bool Command8(WorkbenchRun& run);
// Duplicate survey-card points deleted and listed in the duplicate list.
bool Command9(WorkbenchRun& run);
// Polygons of the patches of 公益林表, built from their points in 公益林,
// into the layer 公益林.
bool Command10(WorkbenchRun& run);
// 林相图层 filled from 勘界表_导入 (CADArea shapes) and 公益林_导入 (theme1
// shapes).
bool Command11(WorkbenchRun& run);
// 林相图层 filled from 全部数据.
bool Command12(WorkbenchRun& run);
// Checks that the link folder opens as a folder of dBase tables.
bool Command13(WorkbenchRun& run);
// 开始日期 of 林相图层 taken from 合同年度 where it holds no date.
bool Command14(WorkbenchRun& run);
// In the tidied folder: polygons from the points of its table 公益林.
bool Command15(WorkbenchRun& run);
// In the tidied folder: 使用起期 of its table 公益林 from 使用止期 and 使用期.
bool Command16(WorkbenchRun& run);
// In the tidied folder: the 公益林 polygon of each row of its table 公益林
// into its 林相图层.
bool Command17(WorkbenchRun& run);

}  // namespace workbench
