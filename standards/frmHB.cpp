/*
 * Runs the merge window: shapefiles go into a checkable list, the field names of the first one
 * into a two-column grid, and the ticked files with the typed values to MoMapMerge. The list's
 * second column holds each file's state, which ticking and the merge's progress callbacks rewrite.
 * An editor box laid over the grid writes to the grid's current cell, so that cell is set before
 * the box opens, and the box is closed before the values are read. List items count from 1, grid
 * rows from 0.
 */
#include "standards/frmHB.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBProgressBar.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "standards/MoMapMerge.h"
#include "standards/PlainButton.h"

namespace {

void Say(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

}  // namespace

frmHB::frmHB(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmHB"));
  setWindowTitle(QStringLiteral("地图合并工具"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("文件目录"), 6000);
  ListView1->ColumnHeaders().Add(QStringLiteral("状态"), 900);
  Command9 = PlainButton(QStringLiteral("打开"), QStringLiteral("Command9"), this);
  Command4 = PlainButton(QStringLiteral("清空"), QStringLiteral("Command4"), this);
  Command11 = PlainButton(QStringLiteral("全选"), QStringLiteral("Command11"), this);
  Command12 = PlainButton(QStringLiteral("不选"), QStringLiteral("Command12"), this);
  Command13 = PlainButton(QStringLiteral("反选"), QStringLiteral("Command13"), this);
  Label1 = new QLabel(QStringLiteral("保存路径："), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Command3 = PlainButton(QStringLiteral("..."), QStringLiteral("Command3"), this);
  Command3->setFixedWidth(vb::Screen::PxX(450));
  Command2 = PlainButton(QStringLiteral("开始"), QStringLiteral("Command2"), this);
  Command1 = PlainButton(QStringLiteral("退出"), QStringLiteral("Command1"), this);
  MSHFlexGrid1 = new ctl::FlexGrid(this);
  MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));

  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(ListView1, 1);
  auto* listButtons = new QVBoxLayout;
  for (QPushButton* b : {Command9, Command4, Command11, Command12, Command13})
    listButtons->addWidget(b);
  listButtons->addStretch();
  top->addLayout(listButtons);
  v->addLayout(top, 1);
  auto* path = new QHBoxLayout;
  path->addWidget(Label1);
  path->addWidget(Text1, 1);
  path->addWidget(Command3);
  path->addWidget(Command2);
  path->addWidget(Command1);
  v->addLayout(path);
  v->addWidget(MSHFlexGrid1, 1);
  setFixedSize(vb::Screen::PxX(8700), vb::Screen::PxY(7800));

  // The value editor floats over the grid, outside the layouts.
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setFrame(false);
  QFont song(QStringLiteral("宋体"));
  song.setPointSize(12);
  Text2->setFont(song);
  Text2->hide();
  // eventFilter turns mouse presses and the loss of focus in this box into Text2_Click and
  // Text2_LostFocus.
  Text2->installEventFilter(this);

  // The grid starts without rows; Command9_Click makes one for each field. Column 0 is fixed and
  // holds the field name, column 1 the value that Text2 edits. With no fixed row, a grid row
  // number equals the field's position in the table.
  MSHFlexGrid1->SetRows(0);
  MSHFlexGrid1->SetCols(2);
  MSHFlexGrid1->SetFixedRows(0);
  MSHFlexGrid1->SetFixedCols(1);
  MSHFlexGrid1->SetColWidth(0, 4000);
  MSHFlexGrid1->SetColWidth(1, 4000);

  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(ListView1, &ctl::ListView::ItemCheck, this,
          [this](ctl::ListItem item) { ListView1_ItemCheck(item.Index()); });
  connect(MSHFlexGrid1, &ctl::FlexGrid::DblClick, this,
          [this] { MSHFlexGrid1_DblClick(MSHFlexGrid1->MouseRow()); });
}

frmHB::~frmHB() = default;

frmHB& frmHB::Instance() {
  // The QPointer turns null when the window is destroyed, for example together with its owner, and
  // the next call then builds a new one with an empty list.
  static QPointer<frmHB> instance;
  if (!instance) instance = new frmHB;
  return *instance;
}

void frmHB::Show(QWidget* owner) {
  // setParent without flags would turn the dialog into a plain child inside its owner, so the
  // present flags are passed along. Reparenting hides the window, which is why showing it comes
  // last.
  if (owner != parentWidget()) setParent(owner, windowFlags());
  setModal(false);
  ShowCentred(this);
}

void frmHB::AddRow(const QString& path) {
  ctl::ListItem item = ListView1->ListItems().Add(path);
  item.SetSubItems(1, Ready());
  item.SetChecked(false);
}

void frmHB::Command9_Click() {
  const QStringList paths = myVBDialog().OpenDialogMore(
      QStringLiteral("Shape文件"), QStringLiteral("shp"), QString(),
      QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  // A file whose table cannot be read is reported and skipped, while one with other fields ends
  // the loop: files added before it stay in the list, and the rest of the selection is not looked
  // at.
  for (const QString& path : paths) {
    QStringList names;
    QString error;
    if (!MoMapMerge::FieldNames(path, &names, &error)) {
      vb::MsgBox(QStringLiteral("无法读取[") + path + QStringLiteral("]的属性表：") + error,
                 vb::vbCritical, QStringLiteral("错误信息"));
      continue;
    }
    if (ListView1->ListItems().Count() == 0) {
      // The grid's names follow the first file of an empty list; values typed
      // before stay with their rows.
      MSHFlexGrid1->SetRows(int(names.size()));
      for (int i = 0; i < names.size(); ++i) MSHFlexGrid1->SetTextMatrix(i, 0, names.at(i));
    } else {
      // The count is compared first, so the loop's index stays within the grid's rows. Names must
      // agree in order and in case: ID, NAME against NAME, ID is refused.
      bool same = names.size() == MSHFlexGrid1->Rows();
      for (int i = 0; same && i < names.size(); ++i)
        same = names.at(i) == MSHFlexGrid1->TextMatrix(i, 0);
      if (!same) {
        Say(QStringLiteral("您选择的不是同类地图,请查清！"));
        return;
      }
    }
    AddRow(path);
  }
}

// Empties the list alone; the grid keeps its names and values until the next file read into the
// empty list sets the names anew.
void frmHB::Command4_Click() { ListView1->ListItems().Clear(); }

// Sets the tick and the state text together. The list's signals are held back while the tick
// changes, so the state is written here and not by ListView1_ItemCheck as well.
void frmHB::Tick(int index, bool on) {
  const ctl::ListItem item = ListView1->ListItems().Item(index);
  if (item.IsNothing()) return;
  {
    const QSignalBlocker block(ListView1);
    item.SetChecked(on);
  }
  item.SetSubItems(1, on ? Waiting() : Ready());
}

void frmHB::Command11_Click() {
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i) Tick(i, true);
}

void frmHB::Command12_Click() {
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i) Tick(i, false);
}

void frmHB::Command13_Click() {
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i)
    Tick(i, !ListView1->ListItems().Item(i).Checked());
}

// A tick made by the user resets the state too: a row shown as done goes back to waiting or ready.
void frmHB::ListView1_ItemCheck(int index) {
  const ctl::ListItem item = ListView1->ListItems().Item(index);
  if (!item.IsNothing()) item.SetSubItems(1, item.Checked() ? Waiting() : Ready());
}

void frmHB::Command3_Click() {
  Text1->setText(myVBDialog().SaveDialog(QStringLiteral("所有文件"), QStringLiteral("shp"),
                                         QString(), QStringLiteral("请选择保存文件的位置"), 0,
                                         QString(), QString()));
}

void frmHB::MSHFlexGrid1_DblClick(int row) {
  if (row < 0 || row >= MSHFlexGrid1->Rows()) return;
  // The current cell is set first, because CellLeft, CellTop and CellWidth are read for it and
  // SetText later writes to it. The editor is a child of the dialog, so the grid's own position is
  // added to the cell's.
  MSHFlexGrid1->SetRow(row);
  MSHFlexGrid1->SetCol(1);
  const QPoint at = MSHFlexGrid1->pos() + QPoint(vb::Screen::PxX(MSHFlexGrid1->CellLeft()),
                                                 vb::Screen::PxY(MSHFlexGrid1->CellTop()));
  Text2->move(at);
  Text2->resize(vb::Screen::PxX(MSHFlexGrid1->CellWidth() - 20), Text2->height());
  Text2->setText(MSHFlexGrid1->TextMatrix(row, 1));
  Text2->show();
  Text2->raise();
  Text2->setFocus();
}

void frmHB::Text2_Click() { MSHFlexGrid1->SetText(Text2->text()); }

void frmHB::Text2_LostFocus() {
  MSHFlexGrid1->SetText(Text2->text());
  Text2->hide();
}

bool frmHB::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text2) {
    if (event->type() == QEvent::MouseButtonPress) Text2_Click();
    // Hiding the focused box can bring another FocusOut; the visibility test keeps that one from
    // writing the cell a second time.
    if (event->type() == QEvent::FocusOut && Text2->isVisible()) Text2_LostFocus();
  }
  return QDialog::eventFilter(watched, event);
}

void frmHB::Command2_Click() {
  // mBusy stops a second start while a merge runs. It is set after the last early return and
  // cleared once Merge is back, so a refused start leaves the button usable.
  if (mBusy) return;
  if (Text1->text().trimmed().isEmpty()) {
    Say(QStringLiteral("请正确选择保存路径！"));
    Command3->setFocus();
    return;
  }
  // A value still in the editor is put into its cell before the grid is read below; otherwise the
  // merge would use the old one.
  if (Text2->isVisible()) Text2_LostFocus();
  const QString target = Text1->text().trimmed();
  // The ticked rows, in list order.
  QStringList sources;
  // rows runs parallel to sources, so the index that Merge hands to the callbacks finds both the
  // path and its list row. With items 1 and 3 ticked, index 1 is item 3.
  std::vector<ctl::ListItem> rows;
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i) {
    const ctl::ListItem item = ListView1->ListItems().Item(i);
    if (!item.Checked()) continue;
    sources << item.Text();
    rows.push_back(item);
  }
  if (MoMapMerge::TargetIsASource(sources, target)) {
    Say(QStringLiteral("保存路径不能是要合并的文件,请重新选择！"));
    Command3->setFocus();
    return;
  }
  std::vector<MoMapMerge::Value> values;
  for (int r = 0; r < MSHFlexGrid1->Rows(); ++r)
    values.push_back({MSHFlexGrid1->TextMatrix(r, 0), MSHFlexGrid1->TextMatrix(r, 1)});
  // Typed values are checked against the fields of the first ticked file
  // before anything is written.
  if (!sources.isEmpty()) {
    // If the header cannot be read, this check is skipped and the failure is left to Merge. Fields
    // without a typed value, or not found in the table, are passed over.
    if (const auto header = mo::shp::ReadHeader(sources.first())) {
      for (const MoMapMerge::Value& v : values) {
        const int i = header->desc.IndexOf(v.field);
        if (v.text.isEmpty() || i < 0) continue;
        const QString fault = MoMapMerge::ValueFault(header->desc, i, v.text);
        if (!fault.isEmpty()) {
          Say(QStringLiteral("字段[") + v.field + QStringLiteral("]的值[") + v.text +
              QStringLiteral("]") + fault + QStringLiteral(",请修改！"));
          return;
        }
      }
    }
  }

  mBusy = true;
  VBProgressBar bar;
  bar.SetProgressBar(int(sources.size()), true, 100, QStringLiteral("进度条"), nullptr);
  MoMapMerge::Progress progress;
  // The callbacks refer to locals of this method, so they may be used only until it returns; Merge
  // is done with them before that.
  progress.start = [&](int index, int count) {
    const ctl::ListItem& row = rows.at(size_t(index));
    row.EnsureVisible();
    row.SetForeColor(Qt::red);
    row.SetSubItems(1, Running());
    bar.SetProgressBarChild(count, QStringLiteral("正在合并[") +
                                       myVBFile().PathToNameLong(sources.at(index)) +
                                       QStringLiteral("]..."));
  };
  progress.step = [&] { bar.AddProgressBar(true); };
  progress.done = [&](int index) {
    const ctl::ListItem& row = rows.at(size_t(index));
    row.SetForeColor(Qt::black);
    row.SetSubItems(1, Done());
  };
  QString error;
  const bool ok = MoMapMerge().Merge(sources, target, values, progress, &error);
  bar.CloseProgressBar();
  mBusy = false;
  Say(ok ? QStringLiteral("合并成功！") : QStringLiteral("合并失败！"));
}

void frmHB::Command1_Click() { close(); }
