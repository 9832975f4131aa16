#pragma once
// Registry data moved between projects by region: a township, a village or
// one household of the open project written as a new project (export), a
// second project merged into the open one (import), and a township or
// village taken out of the open project (deletion, in Deletion.h).
//
// The rows of a scope are those of the nine tables that hang on its
// households: their 林户 and 附件 rows, their link rows 林户图斑, and the
// 图斑, 调查, 共有权利人, 合同, 林权证 and 林权证本 rows those name; the
// features are those of both layers that carry the scope's patch ids.
//
// Each move is one transaction on the database it writes, and its layer
// files are written apart and put in place at the end: an export builds the
// whole project in a scratch folder beside the target and moves it in; an
// import is one unit of work on the open project (ProjectUnit). A failure
// leaves both projects as they were.

#include <QString>
#include <QStringList>

class VBDbOper;
class VBProgressBar;
namespace mo {
class FeatureStore;
}

namespace ProjectTransfer {

// The nine registry tables, in the order they are copied.
const QStringList& Tables();

struct Scope {
  enum Kind { Township, Village, Household } kind = Township;
  QString code;  // 苏木镇编号, 嘎查村编号 or 林户.编号
  // The condition on table `table` that picks the scope's rows; it holds
  // one mark, bound to Param().
  QString Filter(const QString& table) const;
  QString Param() const;
};

struct Counts {
  int households = 0, patches = 0, certificates = 0, features = 0;
  // An import's rows of the nine tables written, and the rows and features
  // passed over (held already, or refused by the database).
  int rows = 0, rowsPassed = 0, featuresPassed = 0;
  // An export's: what it found beside the target and left alone (not
  // provably its own), one line each.
  QStringList left;
};

// What a scope holds in `project` (`features` not counted). False when a
// read failed (its error shown).
bool CountScope(VBDbOper& project, const Scope& scope, Counts* counts);
// The patch ids of the scope (图斑编号 of its link rows).
bool ScopePatchIds(VBDbOper& project, const Scope& scope, QStringList* ids);

// Writes the scope of `project` (its layers `polygons` and `lines`) as a new
// project in `folder`, made from the templates of the program's Model
// folder; files of the same names there are replaced, all together or none
// (ExportPlacing). False with the reason, `folder` then unchanged. With `progress`, the run shows the window
// "正在导出...", one step per table and per feature.
bool ExportScope(VBDbOper& project, const Scope& scope, mo::FeatureStore* polygons,
                 mo::FeatureStore* lines, const QString& folder, Counts* counts, QString* error,
                 VBProgressBar* progress = nullptr);

// Merges the project whose database is `sourcePath` (with 林区.shp and
// 林带.shp beside it) into `project` and its layers: features, new regions
// and the rows of the nine tables. With `skipExisting`, features and rows
// whose key the open project holds are passed over; a row the database
// refuses is passed over too. A feature comes in with its patch's 图斑 row
// and is passed over with it; one whose patch has no row in the source comes
// in only when the layer lacks its 图斑编号. `counts` says what came in and
// what was passed over. False with the reason, nothing changed.
// With `progress`, the run shows a window of 14 groups: "正在导入林区图层...",
// "正在导入林带图层...", "正在导入地区管理..." and "正在导入<table>..." for each
// table, one step per feature or row read.
bool ImportProject(VBDbOper& project, const QString& sourcePath, mo::FeatureStore* polygons,
                   mo::FeatureStore* lines, bool skipExisting, Counts* counts, QString* error,
                   VBProgressBar* progress = nullptr);

}  // namespace ProjectTransfer
