#pragma once
// Two runs that write a register value of every patch from its feature:
//   设置小班面积 (frmFeatureArea): 图斑.面积 in 亩 from the polygon features,
//     rounded to the decimals chosen (ellipsoidal in a geographic system);
//   设置小班四至 (frmFeatureSZ): 调查.四至 from the features of the polygon
//     layer, then of the line layer.
// With "保留原有设置…" ticked only patches whose value is still empty (or 0)
// are written. A run is one transaction: a statement that fails is counted,
// and then nothing of the run is kept and the user is told how many failed;
// "设置完毕！" only when everything was written. The layers are not changed.

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
namespace ctl {
class ProgressBar;
}
namespace mo {
class MapLayer;
}

// The project layers, asked when a run starts (a project may have been
// opened or closed meanwhile); null while there is none.
using ProjectLayer = std::function<mo::MapLayer*()>;

class frmFeatureArea : public QDialog {
  Q_OBJECT
 public:
  explicit frmFeatureArea(ProjectLayer polygons, QWidget* parent = nullptr);
  static frmFeatureArea* ShowWindow(QWidget* owner, ProjectLayer polygons);

  QCheckBox* Check2 = nullptr;  // 保留原有设置的小班面积
  QComboBox* Combo1 = nullptr;  // 点后位数
  ctl::ProgressBar* ProgressBar1 = nullptr;
  QPushButton* Command2 = nullptr;  // 确定
  QPushButton* Command1 = nullptr;  // 返回

  void Form_Load();
  void Command2_Click();
  // The run; false when a statement failed (everything taken back) or the
  // question before replacing set areas (keep box unticked) was answered 否.
  bool SetAreas();

  // The area in 亩 rounded as Combo1 says: "最高" unrounded, n to n
  // decimals with halves away from zero.
  static double Rounded(double mu, const QString& decimals);

 private:
  ProjectLayer mPolygons;
};

class frmFeatureSZ : public QDialog {
  Q_OBJECT
 public:
  frmFeatureSZ(ProjectLayer polygons, ProjectLayer lines, QWidget* parent = nullptr);
  static frmFeatureSZ* ShowWindow(QWidget* owner, ProjectLayer polygons, ProjectLayer lines);

  QCheckBox* Check2 = nullptr;  // 保留原有设置的小班四至
  ctl::ProgressBar* ProgressBar1 = nullptr;
  QPushButton* Command2 = nullptr;  // 确定
  QPushButton* Command1 = nullptr;  // 返回

  void Command2_Click();
  // The run; `done` is shown when it went through ("" for nothing).
  bool SetBoundaries(const QString& done = QStringLiteral("设置完毕！"));

 private:
  ProjectLayer mPolygons, mLines;
};
