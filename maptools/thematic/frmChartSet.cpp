/*
 * Turns the columns of a database table into a chart. The constructor builds the controls, then
 * Form_Load fills the field lists and creates a hidden chart window; Command1_Click runs one query
 * for each visible Y row and writes the results into that window's chart. Clicks on chart type,
 * legend, stacking and point labels reach the chart at once, whereas fields, aggregates, title and
 * footnote wait for Command1_Click. mYRows is the shared count of visible Y rows, which the layout
 * and the queries both follow. ShowFor keeps a single window, and closing it destroys it together
 * with its chart.
 */
#include "maptools/thematic/frmChartSet.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/querypanel/BoundCondition.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "maptools/thematic/LabelControls.h"
#include "maptools/thematic/StatChart.h"
#include "maptools/thematic/frmChart.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

using controls::Bracketed;
using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

// A QPointer clears itself when the window is deleted, whether by Unload or by being closed, so
// the next ShowFor sees null and builds a new one.
QPointer<frmChartSet>& TheInstance() {
  static QPointer<frmChartSet> instance;
  return instance;
}

// Twips of a Y row, and of the window's caption and border: the window is
// 4665 twips high with one Y row, 4290 of them inside.
constexpr int kYRowTwips = 360;
constexpr int kFrameTwips = 375;

QRadioButton* Option(QWidget* parent, const char* name, const char* caption) {
  auto* o = new QRadioButton(QString::fromUtf8(caption), parent);
  o->setObjectName(QLatin1String(name));
  return o;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, bool on) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
  c->setObjectName(QLatin1String(name));
  c->setChecked(on);
  return c;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  b->setMinimumSize(PxX(900), PxY(330));
  return b;
}

// The frames' layouts, close around their controls so that the window's
// starting size holds them.
void Compact(QLayout* layout) {
  layout->setContentsMargins(PxX(90), PxY(30), PxX(90), PxY(30));
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) grid->setVerticalSpacing(0);
  if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->direction() == QBoxLayout::TopToBottom)
    box->setSpacing(0);
}

QComboBox* FieldList(QWidget* parent, const QString& name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setMinimumWidth(PxX(2200));
  return c;
}

}  // namespace

frmChartSet& frmChartSet::ShowFor(const QString& TableName, std::shared_ptr<VBDbOper> ADO1, QWidget* OwnerForm) {
  QPointer<frmChartSet>& w = TheInstance();
  const bool made = !w;
  if (made) {
    w = new frmChartSet(TableName, std::move(ADO1), OwnerForm);
  } else {
    // The lists stay those of the table the window was loaded for.
    w->TableName = TableName;
    w->ADO1 = std::move(ADO1);
    w->OwnerForm = OwnerForm;
    // setParent without flags would turn the dialog into an embedded child, so its flags are
    // passed along. Reparenting also hides the window, which the later show makes good.
    if (w->parentWidget() != OwnerForm) w->setParent(OwnerForm, w->windowFlags());
    // The chart window follows the new owner, so that it outlives the old one.
    if (frmChart* chart = w->mChartWindow; chart && chart->parentWidget() != OwnerForm)
      chart->setParent(OwnerForm, chart->windowFlags());
  }
  w->show();
  if (made) CentreOnScreen(w);
  w->raise();
  w->activateWindow();
  return *w;
}

frmChartSet* frmChartSet::Existing() { return TheInstance().data(); }

void frmChartSet::Unload() { delete TheInstance().data(); }

frmChartSet::frmChartSet(const QString& table, std::shared_ptr<VBDbOper> db, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      TableName(table),
      ADO1(std::move(db)),
      OwnerForm(owner) {
  setObjectName(QStringLiteral("frmChartSet"));
  setWindowTitle(QStringLiteral("图表设置"));
  // Closing, by Command5 or the title bar, deletes the object, so the reference returned by
  // ShowFor must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  Frame4 = new QGroupBox(QStringLiteral("标注"), this);
  Text1 = new QLineEdit(Frame4);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text2 = new QLineEdit(Frame4);
  Text2->setObjectName(QStringLiteral("Text2"));
  auto* notes = new QHBoxLayout(Frame4);
  Compact(notes);
  notes->addWidget(new QLabel(QStringLiteral("标题："), Frame4));
  notes->addWidget(Text1, 1);
  notes->addWidget(new QLabel(QStringLiteral("脚本："), Frame4));
  notes->addWidget(Text2, 1);

  Frame1 = new QGroupBox(QStringLiteral("图表类型"), this);
  Option7 = Option(Frame1, "Option7", "条(二维)");
  Option8 = Option(Frame1, "Option8", "线(二维)");
  Option9 = Option(Frame1, "Option9", "区域(二维)");
  Option10 = Option(Frame1, "Option10", "步骤(二维)");
  Option11 = Option(Frame1, "Option11", "组合(二维)");
  Option12 = Option(Frame1, "Option12", "饼图(二维)");
  Option13 = Option(Frame1, "Option13", "散点图(二维)");
  Option18 = Option(Frame1, "Option18", "条(三维)");
  Option17 = Option(Frame1, "Option17", "行(三维)");
  Option16 = Option(Frame1, "Option16", "区域(三维)");
  Option15 = Option(Frame1, "Option15", "步骤(三维)");
  Option14 = Option(Frame1, "Option14", "组合(三维)");
  Option7->setChecked(true);
  const std::pair<QRadioButton*, int> types[] = {
      {Option7, StatChart::Bar2d},   {Option8, StatChart::Line2d},         {Option9, StatChart::Area2d},
      {Option10, StatChart::Step2d}, {Option11, StatChart::Combination2d}, {Option12, StatChart::Pie2d},
      {Option13, StatChart::XY2d},   {Option18, StatChart::Bar3d},         {Option17, StatChart::Line3d},
      {Option16, StatChart::Area3d}, {Option15, StatChart::Step3d},        {Option14, StatChart::Combination3d}};
  auto* kinds = new QGridLayout(Frame1);
  Compact(kinds);
  for (int i = 0; i < 12; ++i) {
    // Three in a line, the flat types first.
    kinds->addWidget(types[i].first, i / 3, i % 3);
    // Copied into the lambda by value, since types is a local array that is gone when a click
    // arrives.
    const int code = types[i].second;
    connect(types[i].first, &QRadioButton::clicked, this, [this, code] {
      if (StatChart* chart = Chart()) chart->SetChartType(code);
    });
  }

  Frame2 = new QGroupBox(QStringLiteral("图表选项"), this);
  Check1 = Check(Frame2, "Check1", "显示图例", true);
  Check3 = Check(Frame2, "Check3", "叠置系列", false);
  Check7 = Check(Frame2, "Check7", "字段系列", true);
  Option19 = Option(Frame2, "Option19", "标注系列值量");
  Option20 = Option(Frame2, "Option20", "标注系列比例");
  Option21 = Option(Frame2, "Option21", "标注系列名称");
  Option22 = Option(Frame2, "Option22", "标注数据点名称");
  Option23 = Option(Frame2, "Option23", "不标注");
  Option23->setChecked(true);
  auto* options = new QGridLayout(Frame2);
  Compact(options);
  int line = 0;
  for (QCheckBox* c : {Check1, Check3, Check7}) options->addWidget(c, line++, 0);
  line = 0;
  for (QRadioButton* o : {Option19, Option20, Option21, Option22, Option23}) {
    options->addWidget(o, line++, 1);
    connect(o, &QRadioButton::clicked, this, &frmChartSet::ApplyPointLabels);
  }
  // Check7 gets no handler, unlike the other two boxes: it decides how the results are laid out,
  // so it is read only when Command1_Click fills the chart.
  connect(Check1, &QCheckBox::clicked, this, [this](bool on) {
    if (StatChart* chart = Chart()) chart->SetShowLegend(on);
  });
  connect(Check3, &QCheckBox::clicked, this, [this](bool on) {
    if (StatChart* chart = Chart()) chart->SetStacking(on);
  });

  Command1 = Button(this, "Command1", "显示");
  Command2 = Button(this, "Command2", "保存");
  Command5 = Button(this, "Command5", "返回");
  connect(Command1, &QPushButton::clicked, this, &frmChartSet::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmChartSet::Command2_Click);
  connect(Command5, &QPushButton::clicked, this, &frmChartSet::Command5_Click);

  Frame3 = new QGroupBox(QStringLiteral("字段选项"), this);
  Combo2 = FieldList(Frame3, QStringLiteral("Combo2"));
  auto* xRow = new QHBoxLayout;
  xRow->addWidget(new QLabel(QStringLiteral("X坐标："), Frame3));
  xRow->addWidget(Combo2);
  xRow->addStretch();
  Command3 = Button(Frame3, "Command3", "添加");
  Command4 = Button(Frame3, "Command4", "删除");
  xRow->addWidget(Command3);
  xRow->addWidget(Command4);
  connect(Command3, &QPushButton::clicked, this, &frmChartSet::Command3_Click);
  connect(Command4, &QPushButton::clicked, this, &frmChartSet::Command4_Click);
  auto* fields = new QVBoxLayout(Frame3);
  Compact(fields);
  fields->addLayout(xRow);
  // All rows are built now and later only shown or hidden, so a row taken away keeps its field and
  // aggregate and brings them back when it is added again.
  for (int k = 0; k < kYRows; ++k) {
    BuildYRow(k, Frame3);
    fields->addWidget(YRows[size_t(k)].Picture1);
  }
  fields->addStretch();

  SelectEdit1 = new SelectEdit(this);
  SelectEdit1->setObjectName(QStringLiteral("SelectEdit1"));
  SelectEdit1->setFixedWidth(PxX(3000));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  buttons->addWidget(Command5);
  auto* choices = new QVBoxLayout;
  choices->addWidget(Frame2, 1);
  choices->addLayout(buttons);
  auto* texts = new QVBoxLayout;
  texts->addWidget(Frame4);
  texts->addWidget(Frame1, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(texts, 1);
  top->addLayout(choices);
  auto* left = new QVBoxLayout;
  left->addLayout(top, 1);
  left->addWidget(Frame3);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(PxX(90), PxY(30), PxX(60), PxY(30));
  layout->addLayout(left, 1);
  layout->addWidget(SelectEdit1, 0, Qt::AlignTop);

  Form_Load();
}

// The chart window is a child of the owner, not of this dialog, so Qt would not delete it here. If
// the owner has already destroyed it, the pointer is null and nothing happens.
frmChartSet::~frmChartSet() { delete mChartWindow.data(); }

void frmChartSet::BuildYRow(int k, QWidget* parent) {
  YRow& r = YRows[size_t(k)];
  r.Picture1 = new QWidget(parent);
  r.Picture1->setObjectName(QStringLiteral("Picture1_%1").arg(k));
  r.Picture1->setFixedHeight(PxY(kYRowTwips));
  r.Label3 = BoldCaption(QStringLiteral("Y坐标："), r.Picture1);
  r.Combo3 = FieldList(r.Picture1, QStringLiteral("Combo3_%1").arg(k));
  // The order is binding: the button's index becomes the Aggregate value, and YStatement picks the
  // SQL function by it. Index 1, 平均, gives avg and index 5, 个数, gives count.
  const char* const captions[] = {"所有", "平均", "合计", "最大", "最小", "个数"};
  auto* row = new QHBoxLayout(r.Picture1);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(r.Label3);
  row->addWidget(r.Combo3);
  for (int i = 0; i < 6; ++i) {
    // Options of one row are exclusive among themselves: they share the row.
    r.Option[size_t(i)] = new QRadioButton(QString::fromUtf8(captions[i]), r.Picture1);
    r.Option[size_t(i)]->setObjectName(QStringLiteral("Option%1_%2").arg(i + 1).arg(k));
    row->addWidget(r.Option[size_t(i)]);
  }
  row->addStretch();
  r.Option[0]->setChecked(true);
  if (k > 0) r.Picture1->hide();
}

void frmChartSet::Form_Load() {
  // The chart window loads with this one, hidden.
  mChartWindow = new frmChart(OwnerForm);
  mYRows = 1;
  // Stays empty when there is no connection or the query fails; RunYRow then refuses every name
  // and runs no statement.
  mFields.clear();
  ado::Recordset rs;
  // The field list alone: no row is needed to learn it.
  if (ADO1 && ADO1->Query(QStringLiteral("select * from ") + Bracketed(TableName) + QStringLiteral(" where 1=0"), rs,
                          true) &&
      !rs.IsNothing())
    for (int i = 0; i < rs.FieldCount(); ++i) mFields << rs.Fields(i).Name();
  // Filled lists with nothing chosen yet.
  for (QComboBox* list : FieldLists()) {
    list->clear();
    list->addItems(mFields);
    // QComboBox selects the first item added to an empty list by itself. Command1_Click and
    // Command3_Click take an index below 0 as nothing chosen, so the selection is removed.
    list->setCurrentIndex(-1);
  }
  if (ADO1) SelectEdit1->SetConnectionString(ADO1->Connection.ConnectionString());
  SelectEdit1->Link({TableName});
  LayoutYRows();
}

// Includes the Y lists of rows still hidden, so that a row added later already offers its fields.
QList<QComboBox*> frmChartSet::FieldLists() const {
  QList<QComboBox*> out{Combo2};
  for (const YRow& r : YRows) out << r.Combo3;
  return out;
}

StatChart* frmChartSet::Chart() const { return mChartWindow ? mChartWindow->MSChart1 : nullptr; }

// Heights in twips follow from the row count. With 3 rows, extra is 720, Frame3 gets 2040, the
// whole window counts as 5385, SelectEdit1 gets 4930 and the client area 5010. Row 0 is never
// hidden.
void frmChartSet::LayoutYRows() {
  for (int k = 1; k < kYRows; ++k) YRows[size_t(k)].Picture1->setVisible(k < mYRows);
  const int extra = (mYRows - 1) * kYRowTwips;
  Frame3->setFixedHeight(PxY(extra + 1320));
  const int height = extra + 4665;
  SelectEdit1->setFixedHeight(PxY(height - 455));
  setFixedSize(PxX(11760), PxY(height - kFrameTwips));
}

// A new row needs a free slot and a field chosen in the last visible one, so empty rows do not
// pile up. mYRows never falls below 1, which keeps the index mYRows - 1 valid.
void frmChartSet::Command3_Click() {
  if (mYRows >= kYRows || YRows[size_t(mYRows - 1)].Combo3->currentIndex() < 0) return;
  ++mYRows;
  LayoutYRows();
}

void frmChartSet::Command4_Click() {
  if (mYRows <= 1) return;
  --mYRows;
  LayoutYRows();
}

void frmChartSet::Command5_Click() { close(); }

frmChartSet::Aggregate frmChartSet::AggregateOf(int k) const {
  const YRow& r = YRows[size_t(k)];
  for (int i = 0; i < 6; ++i)
    if (r.Option[size_t(i)]->isChecked()) return Aggregate(i);
  return Aggregate::All;
}

// With X a, Y b, table t, the average and an empty condition this gives select a,avg(b) from t
// group by a, each name bracketed. C.sql follows the table name directly, so it must bring its own
// leading space, and it stands before group by because SQL wants the where clause first.
SelectEdit::Statement frmChartSet::YStatement(const QString& X, const QString& Y, Aggregate aggregate,
                                              const QString& T, const SelectEdit::Statement& C) {
  const QString x = Bracketed(X), y = Bracketed(Y), from = QStringLiteral(" from ") + Bracketed(T) + C.sql;
  if (aggregate == Aggregate::All) return {QStringLiteral("select ") + x + u',' + y + from, C.params};
  const char* const pieces[] = {",avg(", ",sum(", ",max(", ",min(", ",count("};
  const QString p = QString::fromLatin1(pieces[int(aggregate) - 1]);
  return {QStringLiteral("select ") + x + p + y + u')' + from + QStringLiteral(" group by ") + x, C.params};
}

// Appends one X and one Y text per result row and leaves both lists untouched when it returns
// false. A result without rows still counts as success, with nothing appended.
bool frmChartSet::RunYRow(int k, QStringList* x, QStringList* y) {
  const QString X = Combo2->currentText(), Y = YRows[size_t(k)].Combo3->currentText();
  // Names from the table's own column list only.
  if (!ADO1 || !mFields.contains(X) || !mFields.contains(Y)) return false;
  const SelectEdit::Statement s = YStatement(X, Y, AggregateOf(k), TableName, SelectEdit1->BoundConditionString());
  ado::Recordset rs;
  if (!ADO1->Query(s.sql, s.params, rs, true) || rs.IsNothing() || rs.FieldCount() < 2) return false;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    *x << vb::CStr(rs.Fields(0).Value());
    // Anything that is not numeric, a Null for example, is charted as 0 instead of being dropped,
    // so that both lists keep the same length and Command1_Click can use one index for them.
    const QVariant v = rs.Fields(1).Value();
    *y << (vb::IsNumeric(v) ? vb::CStr(v) : QStringLiteral("0"));
  }
  return true;
}

void frmChartSet::Command1_Click() {
  SelectEdit1->StarSelect();
  if (!mChartWindow) return;
  // Must come before show, because changing the parent hides the window.
  if (mChartWindow->parentWidget() != OwnerForm) mChartWindow->setParent(OwnerForm, mChartWindow->windowFlags());
  mChartWindow->show();
  mChartWindow->raise();
  StatChart* chart = Chart();

  // Every visible row is checked before the chart is touched, so an incomplete choice leaves the
  // old chart standing, though its window is already open.
  if (Combo2->currentIndex() < 0) return;
  for (int k = 0; k < mYRows; ++k)
    if (YRows[size_t(k)].Combo3->currentIndex() < 0) return;

  // Field series: the Y fields are the rows and the result rows the series;
  // otherwise the Y fields are the series and the X values the categories.
  // Each Y row sets the count of its own dimension, so the last one stands.
  const int n = mYRows;
  // Two Y fields over three X values make 2 rows and 3 columns as field series, with field v in
  // row v; otherwise they make 3 rows and 2 columns, with field v in column v.
  const bool fieldSeries = Check7->isChecked();
  if (fieldSeries)
    chart->SetRowCount(n);
  else
    chart->SetColumnCount(n);
  for (int v = 1; v <= n; ++v) {
    const QString field = YRows[size_t(v - 1)].Combo3->currentText();
    if (!fieldSeries) {
      // Set before the query, so a Y field whose statement fails still has its name on its column.
      // The loop below then moves only the row.
      chart->SetColumn(v);
      chart->SetColumnLabel(field);
    }
    QStringList xs, ys;
    // A statement that fails has shown its message; the next row goes on.
    if (!RunYRow(v - 1, &xs, &ys)) continue;
    const int m = int(xs.size());
    if (fieldSeries) {
      chart->SetColumnCount(m);
      // The chart counts rows and columns from 1 and the lists from 0, hence i - 1. SetData takes
      // no position: SetRow and SetColumn must have chosen the cell first.
      for (int i = 1; i <= m; ++i) {
        chart->SetRow(v);
        chart->SetRowLabel(field);
        chart->SetColumn(i);
        chart->SetColumnLabel(xs[i - 1]);
        chart->SetData(ys[i - 1]);
      }
    } else {
      chart->SetRowCount(m);
      for (int i = 1; i <= m; ++i) {
        chart->SetRow(i);
        chart->SetRowLabel(xs[i - 1]);
        chart->SetData(ys[i - 1]);
      }
    }
  }
  // Runs after the filling, since it goes over ColumnCount, which the loop above may have changed.
  ApplyPointLabels();
  chart->SetStacking(Check3->isChecked());
  chart->SetTitleText(Text1->text());
  chart->SetFootnoteText(Text2->text());
  chart->SetShowLegend(Check1->isChecked());
}

// Works on a copy of each series label and writes it back, so settings that the chosen option does
// not touch survive. With 不标注 only LocationType drops to 0 and Component stays as it was.
void frmChartSet::ApplyPointLabels() {
  StatChart* chart = Chart();
  if (!chart) return;
  for (int c = 1; c <= chart->ColumnCount(); ++c) {
    StatChart::DataPointLabel label = chart->SeriesLabel(c);
    label.LocationType = 1;
    if (Option19->isChecked()) {
      label.Component = 1;
    } else if (Option20->isChecked()) {
      label.Component = 2;
      label.PercentFormat = QStringLiteral("0%");
    } else if (Option21->isChecked()) {
      label.Component = 4;
    } else if (Option22->isChecked()) {
      label.Component = 8;
    } else {
      label.LocationType = 0;
    }
    chart->SetSeriesLabel(c, label);
  }
}

bool frmChartSet::Command2_Click() {
  const QString path = myVBDialog().SaveDialog(QStringLiteral("图片文件"), QStringLiteral("BMP"), QString(),
                                               QStringLiteral("请选择保存文件的位置"), 0, QString(), QString());
  StatChart* chart = Chart();
  // True for a cancelled dialog as well: false is kept for a picture that could not be written.
  if (path.isEmpty() || !chart) return true;
  // Through the clipboard, where the picture stays.
  chart->EditCopy();
  QImage picture = QGuiApplication::clipboard()->image();
  // The clipboard can come back without an image, for example when another program holds it; the
  // chart is then asked for its picture directly.
  if (picture.isNull()) picture = chart->Picture();
  // Asked for before save touches the file, and given only after a successful save.
  const vb::FileModes::Mode mode = vb::FileModes::For(path);
  if (picture.save(path, "BMP")) {
    vb::FileModes::Give(path, mode);
    return true;
  }
  vb::MsgBox(QStringLiteral("图片无法保存：") + path, vb::vbCritical, QStringLiteral("错误信息"));
  return false;
}
