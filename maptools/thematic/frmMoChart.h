#pragma once
// "柱状图设置": the user picks a layer of the map, up to ten fields with the
// colours of their bars and the bar size, and the window draws bar charts of
// those choices over the map after every layer it draws (see MoChart.h).
// One window for the program, opened through MoChartSet; hiding it keeps its
// choices, and charts that are shown stay on the map.

#include <QDialog>
#include <QPointer>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class PictureBox;
}
namespace mo {
class Map;
}

class frmMoChart : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kRows = 10;
  static constexpr int kRed = 0x000000FF;

  // The one window, made on first use (not yet loaded).
  static frmMoChart& Instance();
  // Whether the window has been made, without making it.
  static bool Exists();
  ~frmMoChart() override;

  // The map whose layers the window lists and over which it draws.
  mo::Map* Map1() const;
  void SetMap1(mo::Map* map);

  // The window's load: rows 1 to 9 out of use, the layers of Map1 listed,
  // none chosen; the shown flag cleared. Runs once, on the first show.
  void Load();
  bool Loaded() const { return mLoaded; }

  // 显示 and 隐藏: set or clear the shown flag and redraw Map1.
  void Command2_Click();
  void Command5_Click();
  bool Shown() const { return mShown; }

  int RowsInUse() const { return mRowsInUse; }
  // The whole part of the number in 图表宽度 / 图表高度; 80 and 300 when the
  // box holds no number (or one beyond 32 bits).
  qint32 ChartWidth() const;
  qint32 ChartHeight() const;

  QLineEdit* Text1 = nullptr;  // 图表宽度
  QLineEdit* Text2 = nullptr;  // 图表高度
  QComboBox* Combo1 = nullptr;  // 图层名称: list position = layer index
  std::array<QLabel*, kRows> Label2{};
  std::array<QComboBox*, kRows> Combo2{};
  std::array<ctl::PictureBox*, kRows> Picture1{};
  QPushButton* Command2 = nullptr;  // 显示
  QPushButton* Command5 = nullptr;  // 隐藏
  QPushButton* Command6 = nullptr;  // 刷新
  QPushButton* Command1 = nullptr;  // 返回
  QPushButton* Command3 = nullptr;  // 添加
  QPushButton* Command4 = nullptr;  // 删除

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit frmMoChart(QWidget* parent = nullptr);
  void FillLayers();
  void Combo1_Click(int index);
  void Picture1_Click(ctl::PictureBox* box);
  void Command3_Click();
  void Command4_Click();
  void ShowRowsInUse();
  void Map1_AfterLayerDraw();

  QPointer<mo::Map> mMap1;
  QMetaObject::Connection mDraw;
  bool mLoaded = false;
  bool mShown = false;
  bool mFilling = false;
  int mRowsInUse = 1;
};
