#pragma once
// The public-welfare forest passes of the tidied work folder: its database
// table 公益林 holds one row per boundary point of a patch, with the patch's
// contract dates and attributes; its layers are 公益林 and 林相图层.
//
// Command15 builds each patch's polygon from its points (rows ordered by
// 图斑号, 拐点号; a patch of fewer than three points gives none) into the
// layer 公益林, ID = 图斑号; +1 on the counter per polygon.
// Command16 sets 使用起期 of each row to 使用止期 less 使用期 calendar years
// ("YYYY-MM-DD"; 29 February falls back to the 28th), all rows in one
// transaction; counts nothing.
// Command17 adds, for each row, the 公益林 polygon of its ID to 林相图层
// with the row's other columns (trimmed) in the fields of the same name;
// +1 per feature.
//
// A pass that cannot open its database, folder or layers says so in
// run.failure and returns false; a record that a layer refuses is not
// counted and is listed to the user at the end of the pass.

#include "import/workbench/WorkbenchPasses.h"
