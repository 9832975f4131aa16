#pragma once
// The import of a checked import layer (fields of the standard 导入图层) into
// the register of the open project: for every new patch the household that
// holds it (found or created), its link row in 林户图斑, the rows of 图斑 and
// 调查, the household's certificates and contracts regrouped, the fields of
// the patch's contract, and the feature appended to the project layer of
// the layer's type.
//
// Every record is all or nothing: its rows, the regrouping and its feature
// (the feature last) are kept together or not at all; a record that fails
// is rolled back, logged, and the run goes on with the next. The database
// work of a batch of records (a few hundred, more on a large layer) is made
// durable at once together with the project layer's files, so a failure at
// that point fails those records (logged) and leaves neither their rows nor
// their features.
//
// Statements run with bound values and show no message boxes of their own;
// their errors go to the log. The run ends with counts of imported, skipped
// and failed records.
//
// While a run is under way the project's 系统参数 keeps a progress row (the
// source file, the records made durable, the file's total), updated in the
// transaction of each durable batch, so it never claims more than is in;
// the run removes it at its end. A row found later tells of a run that
// was stopped half-way (killed, a power cut).

#include <QString>
#include <QStringList>
#include <memory>

#include "foundation/VBLog.h"
#include "foundation/VBProgressBar.h"

namespace mo {
class MapLayer;
}

class VBDbOper;

class LayerImport {
 public:
  struct Counts {
    qsizetype imported = 0;  // rows and feature written
    qsizetype skipped = 0;   // no usable id, or the patch is in the register already
    qsizetype failed = 0;    // refused, rolled back and logged
  };

  LayerImport();
  ~LayerImport();
  LayerImport(const LayerImport&) = delete;
  LayerImport& operator=(const LayerImport&) = delete;

  // Imports every record of `importLayer` into the project database
  // (myDbProject) and `projectLayer` (林区 for "面", 林带 for "线"), with the
  // progress window "正在导入..." on top. The field list of the standard
  // 导入图层 of `layerType` is read from the system database (myDbSystem).
  // `sourceFile` is the file the user chose, named by the progress row
  // (the import layer's own name when empty).
  Counts Run(const mo::MapLayer& importLayer, const QString& layerType,
             const mo::MapLayer& projectLayer, const QString& sourceFile = QString());

  // Whether a run is under way in this process.
  static bool Running() { return sRunning > 0; }
  // The notice of a run on the project of `db` that stopped half-way,
  // "上次导入“<file>”未完成：已导入n条，共n条。", and its progress row
  // removed; "" when there is none.
  static QString TakeStoppedNote(VBDbOper& db);

  // Records imported together between two durable points (at least 1).
  // Without it a batch is 500 records or a quarter of the project layer,
  // whichever is more.
  void SetBatchSize(int records) {
    mBatchSize = records < 1 ? 1 : records;
    mFixedBatch = true;
  }

  // What the last run noted: skipped and failed records, households made
  // where the match was not unique, households left in their own village,
  // values that could not be written.
  const VBLog& Log() const { return mLog; }
  VBLog& Log() { return mLog; }

  // "导入完成：导入n条，跳过n条，失败n条。"
  static QString Summary(const Counts& counts);
  // Shows the summary (information box "提示") and opens the log when it
  // holds lines.
  void ShowResult(const Counts& counts);

 private:
  struct Run_;
  VBLog mLog;
  VBProgressBar mProgress;
  int mBatchSize = 500;
  bool mFixedBatch = false;
  static inline int sRunning = 0;
};
