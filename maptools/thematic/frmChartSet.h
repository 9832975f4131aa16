#pragma once
// "图表设置": the settings of the chart of one table's statistics. The user
// picks the X field, up to 20 Y rows (a field and an aggregate each), a
// filter in the query panel, the chart type and the display options;
// "显示" groups the rows of the table by the X field, computes each Y row's
// aggregate and fills the chart window; "保存" writes the chart as a BMP
// picture. One window in the program, shown without blocking; its field
// lists and the panel's link are filled when it loads. Unloading it unloads
// the chart window too.
//
// Statements are built from names of the table's own column list, quoted,
// and the panel's condition with its values bound; nothing typed reaches
// the database as SQL text.

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

#include "controls/querypanel/SelectEdit.h"
#include "maptools/thematic/frmChart.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class StatChart;
class VBDbOper;

class frmChartSet : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kYRows = 20;
  // The aggregates of a Y row, in the order of its options.
  enum class Aggregate { All, Average, Sum, Max, Min, Count };

  // Sets the window's table, connection and owner and shows it without
  // blocking; the window is loaded for them first when it is not loaded.
  static frmChartSet& ShowFor(const QString& TableName, std::shared_ptr<VBDbOper> ADO1, QWidget* OwnerForm);
  static frmChartSet* Existing();
  // Unloads the window (and the chart window) when it is loaded.
  static void Unload();
  ~frmChartSet() override;

  // The statement of one Y row: the field X and, by the aggregate, the field
  // Y or its aggregate per X group, of table T filtered by the condition C
  // (the query panel's bound condition: "" or " where " …, its values).
  // Names are quoted as identifiers.
  static SelectEdit::Statement YStatement(const QString& X, const QString& Y, Aggregate aggregate,
                                          const QString& T, const SelectEdit::Statement& C);

  QString TableName;
  std::shared_ptr<VBDbOper> ADO1;
  QPointer<QWidget> OwnerForm;

  // The buttons of the window, as the user presses them.
  void Command1_Click();  // 显示
  // 保存: False when the picture could not be written; True otherwise (a
  // cancelled dialog included).
  bool Command2_Click();
  void Command3_Click();  // 添加
  void Command4_Click();  // 删除
  void Command5_Click();  // 返回

  int YRowCount() const { return mYRows; }
  // The field names of the table, as read at load.
  const QStringList& Fields() const { return mFields; }
  // The chart of the chart window (nullptr once that is gone).
  StatChart* Chart() const;
  frmChart* ChartWindow() const { return mChartWindow; }

  QGroupBox* Frame4 = nullptr;  // 标注
  QLineEdit* Text1 = nullptr;   // 标题
  QLineEdit* Text2 = nullptr;   // 脚本
  QGroupBox* Frame1 = nullptr;  // 图表类型
  QRadioButton *Option7 = nullptr, *Option8 = nullptr, *Option9 = nullptr, *Option10 = nullptr,
               *Option11 = nullptr, *Option12 = nullptr, *Option13 = nullptr, *Option18 = nullptr,
               *Option17 = nullptr, *Option16 = nullptr, *Option15 = nullptr, *Option14 = nullptr;
  QGroupBox* Frame2 = nullptr;  // 图表选项
  QCheckBox* Check1 = nullptr;  // 显示图例
  QCheckBox* Check3 = nullptr;  // 叠置系列
  QCheckBox* Check7 = nullptr;  // 字段系列
  QRadioButton *Option19 = nullptr, *Option20 = nullptr, *Option21 = nullptr, *Option22 = nullptr,
               *Option23 = nullptr;
  QPushButton* Command1 = nullptr;  // 显示
  QPushButton* Command2 = nullptr;  // 保存
  QPushButton* Command5 = nullptr;  // 返回
  QGroupBox* Frame3 = nullptr;      // 字段选项
  QComboBox* Combo2 = nullptr;      // X坐标
  struct YRow {
    QWidget* Picture1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* Combo3 = nullptr;
    // Option1 所有 … Option6 个数, in the order of Aggregate.
    std::array<QRadioButton*, 6> Option{};
  };
  std::array<YRow, kYRows> YRows;
  QPushButton* Command3 = nullptr;  // 添加
  QPushButton* Command4 = nullptr;  // 删除
  SelectEdit* SelectEdit1 = nullptr;

 private:
  frmChartSet(const QString& table, std::shared_ptr<VBDbOper> db, QWidget* owner);
  void BuildYRow(int k, QWidget* parent);
  void Form_Load();
  void LayoutYRows();
  // The data-point labels of the selected option, on every series.
  void ApplyPointLabels();
  Aggregate AggregateOf(int k) const;
  QList<QComboBox*> FieldLists() const;
  // Runs the statement of Y row k; False when it fails. *x and *y get the
  // first two columns of its rows.
  bool RunYRow(int k, QStringList* x, QStringList* y);

  QPointer<frmChart> mChartWindow;
  QStringList mFields;
  int mYRows = 1;
};
