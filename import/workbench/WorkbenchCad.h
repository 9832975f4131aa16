#pragma once
// The passes of the workbench over the CAD areas and the survey-card points
// of the link folder 关联 (and its backup 备份_关联):
//
//   Command2   the rows of the survey-card workbook 表格\林权勘查登记卡.xls
//              (.xls or .xlsx) as points of 勘界表生成 in 备份_关联, the cells
//              in newfield1 … newfield31; counts nothing.
//   Command3   each unmatched point with the one unmatched CADArea polygon
//              that has a vertex less than 20 map units from it in X and Y
//              (of those within 30): both marked "已导入", the polygon
//              takes the point's ID and goes into 林相图层 with the point's
//              fields; +1 per match; closing sound.
//   Command8   each unmatched point with the one unmatched CADArea polygon
//              that holds it, unless the polygon holds an unmatched point of
//              another ID too; +1 per match; closing sound.
//   Command9   the duplicate points of 勘界表生成 (EqualFeatures), shown and,
//              after Yes, deleted; their IDs written to the duplicate list
//              (a1.txt of the work folder unless the settings name another
//              file); closing sound.
//   Command4   theme1's ID numbered 1, 2, 3 … in record order.
//   Command5/6 the duplicate polygons of CADArea, shown by 图斑编号 and,
//              after Yes, deleted.
//   Command7   the overlap of each pair of similar overlapping CADArea
//              polygons of different 图斑编号 into 重叠, the first of the pair
//              marked text = "1"; +1 per overlap; closing sound.
//   Command12  the rows of 全部数据 (work folder's database) into 林相图层,
//              each with the polygon of its ID in CADArea (数据来源 "勘界表")
//              or 公益林 ("公益林表"); +1 per feature.
//
// Duplicates are deleted by feature id, so a duplicate that carries the id
// of the feature it repeats takes only itself. A pass that cannot open its
// database, folder or layers says so in run.failure and returns false; a
// record that a layer refuses is not counted and is listed to the user at
// the end of the pass.

#include <QString>
#include <QStringList>

#include "import/workbench/WorkbenchPasses.h"

namespace mo {
class MapLayer;
}

namespace workbench {

// The values of `idField` of the points of `layer` that duplicate an earlier
// point not marked "已导入": within 1 map unit of it, and newfield10 within
// 1 % of its (both ways; never when either is 0 or blank). In the order
// found, each once; empty for no layer.
QStringList EqualFeatures(const mo::MapLayer* layer, const QString& idField);

}  // namespace workbench
