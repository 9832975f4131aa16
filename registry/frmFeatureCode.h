#pragma once
// 设置小班号: numbers the patches of every village (图斑.小班号) 1, 2, 3, … by
// the distance of their features from the upper-left corner of the main
// map's full extent, so that numbers grow from the north-west outward; line
// and polygon patches of a village share one sequence. With "保留原有设置的
// 小班号" ticked the numbers set stay and the patches without one take the
// lowest numbers still free in their village. Then every patch linked to a
// contract gets its application number (图斑.申请编号) again. One run is one
// transaction; the layers are not changed.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "platform/mo/Point.h"

class QCheckBox;
class QPushButton;
class RegisterRun;
namespace ctl {
class ProgressBar;
}
namespace mo {
class Map;
class MapLayer;
}  // namespace mo

// A feature's patch id and its distance from the reference corner.
struct MoFeatureRange {
  QString ID;
  double Length = 0;
};

namespace mFunction {
// Writes the application number of every patch linked to a contract, in
// `run`; false when the patches could not be read.
bool RecomputeApplicationNumbers(RegisterRun& run);
}  // namespace mFunction

class frmFeatureCode : public QDialog {
  Q_OBJECT
 public:
  using Layer = std::function<mo::MapLayer*()>;
  frmFeatureCode(std::function<mo::Map*()> map, Layer polygons, Layer lines, QWidget* parent = nullptr);
  static frmFeatureCode* ShowWindow(QWidget* owner, std::function<mo::Map*()> map, Layer polygons,
                                    Layer lines);

  QCheckBox* Check2 = nullptr;  // 保留原有设置的小班号
  ctl::ProgressBar* ProgressBar1 = nullptr;  // 总进度: villages
  ctl::ProgressBar* ProgressBar2 = nullptr;  // 分进度
  QPushButton* Command2 = nullptr;  // 确定
  QPushButton* Command1 = nullptr;  // 返回

  void Command2_Click();

  // Appends a record for every feature of `layer` with a shape: its patch
  // id and the distance of its extent's upper-left corner from `reference`.
  static void CollectPatchDistances(mo::MapLayer* layer, const mo::Point& reference,
                                    std::vector<MoFeatureRange>& list, ctl::ProgressBar* bar);
  // The entries by ascending distance, ties in list order; an entry at
  // 99,999,999 map units or more drops out.
  static std::vector<MoFeatureRange> SortByDistance(const std::vector<MoFeatureRange>& list,
                                                    ctl::ProgressBar* bar);

 private:
  std::function<mo::Map*()> mMap;
  Layer mPolygons, mLines;
};
