#pragma once
// The attribute check of an import layer (fields of the standard 导入图层):
// every record is checked for what the register needs of it (身份证编号 of
// 15 or 18 characters, 林地权属 国有 or 集体, 林木权属 国有, 集体 or 个体, a
// 苏木镇 and 嘎查村 of the project's regions), and each failed check is one
// fault. A record whose 图斑编号 is shorter than 10 characters is given a
// new record id in the layer, so that the import can take it.
//
// Values are the fields' texts, untrimmed and compared exactly: a blank
// before or after fails. The regions are read from 视图_地区管理 of the
// project database once per run. Nothing is limited to 16 bits.

#include <QString>
#include <vector>

namespace mo {
class MapLayer;
}
class VBProgressBar;

class ImportLayerCheck {
 public:
  struct Fault {
    int FeatureId = -1;  // the record's featureid
    QString Kind;        // "身份证编号", "林地权属", "林木权属", "苏木镇_嘎查村" or "图斑编号"
    QString Value;       // the checked value ("苏木镇_嘎查村": township "_" village)
    QString Reason;      // the message of the check
  };

  // The kinds that a repair dialog handles, in check order.
  static QString KindIdNumber() { return QStringLiteral("身份证编号"); }
  static QString KindLandOwnership() { return QStringLiteral("林地权属"); }
  static QString KindTreeOwnership() { return QStringLiteral("林木权属"); }
  static QString KindRegion() { return QStringLiteral("苏木镇_嘎查村"); }
  // A record whose new id could not be written (the import skips it).
  static QString KindPatchId() { return QStringLiteral("图斑编号"); }

  // Checks every record of `layer` in record order and writes the new ids
  // (one write of the layer's files at the end). With `progress`, the window
  // "正在检查属性..." runs over the records. False when the layer has no
  // records to read or cannot be edited (nothing checked, nothing written).
  bool Run(const mo::MapLayer& layer, VBProgressBar* progress = nullptr);

  // What the last run found, in record order and, per record, check order.
  const std::vector<Fault>& Faults() const { return mFaults; }
  // Records that got a new id in the last run.
  qsizetype NewIds() const { return mNewIds; }
  // False when the new ids could not be written to the layer's files (the
  // records hold them all the same while the layer is open).
  bool Saved() const { return mSaved; }

 private:
  std::vector<Fault> mFaults;
  qsizetype mNewIds = 0;
  bool mSaved = true;
};
