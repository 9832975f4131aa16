/*
 * Lists the records that fail the attribute check and repairs those of one field at a time.
 * loadInfo fills the list, keeping each row's table in its tag. Command4_Click takes field, table
 * and ids from the ticked rows and opens a repair dialog whose editor follows from the field name.
 * The dialog tests the new value against the column's rule, writes it to the records in one run
 * and then takes the repaired rows off the list. From its opening to its closing the list is
 * disabled.
 */
#include "checks/frmCheckRong.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checks/AttributeCheck.h"
#include "checks/BatchWrite.h"
#include "checks/CheckList.h"
#include "checks/PatchHighlight.h"
#include "checks/ShowLoaded.h"
#include "data/ProjectCombos.h"
#include "data/Roles.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"
#include "registry/RunWindowLayout.h"
#include "registry/frmHTXX.h"

namespace {

// The pointer turns null by itself when the window is destroyed, so Instance then gives null and
// not a dead window.
QPointer<frmCheckRong>& TheWindow() {
  static QPointer<frmCheckRong> w;
  return w;
}

constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// At 96 dpi a pixel is 15 twips, so 10665 gives 711; a remainder is dropped.
int Px(int twips) { return twips / 15; }

}  // namespace

// ---- the check window ---------------------------------------------------------

frmCheckRong::frmCheckRong(QWidget* parent) : QDialog(parent, kDialogFlags) {
  setWindowTitle(QStringLiteral("属性检查"));
  setModal(false);
  resize(Px(10665), Px(7665));
  ListView1 = CheckList::Make(this, {QStringLiteral("字段"), QStringLiteral("值"), QStringLiteral("错误原因"),
                                     QStringLiteral("编号")},
                              2000);
  // Columns count from 1 here: the reason and the number get 3000 in place of the 2000 that Make
  // gave every column.
  ListView1->ColumnHeaders().Item(3).SetWidth(3000);
  ListView1->ColumnHeaders().Item(4).SetWidth(3000);
  Label2 = new QLabel(CheckList::StartText(), this);
  Label2->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
  Command1 = new QPushButton(QStringLiteral("开始检查"), this);
  Command4 = new QPushButton(QStringLiteral("修复"), this);
  Command3 = new QPushButton(QStringLiteral("取消"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  for (QPushButton* b : {Command1, Command4, Command3}) bottom->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->addWidget(ListView1, 1);
  layout->addLayout(bottom);

  List = new CheckList(ListView1, Label2, CheckList::OneField, &SelectedCount);
  Highlight = new PatchHighlight(this);
  connect(Command1, &QPushButton::clicked, this, &frmCheckRong::loadInfo);
  connect(Command4, &QPushButton::clicked, this, &frmCheckRong::Command4_Click);
  connect(Command3, &QPushButton::clicked, this, &QWidget::close);
  connect(ListView1, &ctl::ListView::DblClick, this, &frmCheckRong::ListView1_DblClick);
}

frmCheckRong::~frmCheckRong() = default;

frmCheckRong* frmCheckRong::Instance() { return TheWindow(); }

frmCheckRong* frmCheckRong::ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main) {
  // Map and link are set at each showing because closing the window releases them. Form_Load runs
  // just for a window that was not visible, so asking again for an open one keeps its findings.
  return ShowLoaded(
      TheWindow(), owner, [owner] { return new frmCheckRong(owner); },
      [&](frmCheckRong* w) {
        w->mMain = main;
        w->Highlight->SetMap(map, main);
      },
      [](frmCheckRong* w) { w->Form_Load(); });
}

// Opened again after 取消: an empty list and the start text.
void frmCheckRong::Form_Load() {
  ListView1->ListItems().Clear();
  // A repair dialog disables the list, so a fresh showing makes sure that it can be used.
  ListView1->setEnabled(true);
  Label2->setText(CheckList::StartText());
}

void frmCheckRong::loadInfo() {
  ListView1->ListItems().Clear();
  const std::vector<std::pair<QString, QString>> pairs = AttributeCheck::Pairs();
  VBProgressBar progress;
  // One main step for each pair and four for the fixed checks: 20 pairs make 24 steps.
  progress.SetProgressBar(int(pairs.size()) + 4, true, 100, QStringLiteral("就绪检查..."), nullptr);
  const QStringList skipped = AttributeCheck::Run(pairs, [&](const AttributeCheck::Step& step) {
    const int n = int(step.errors.size());
    // A step without findings gets a range of 1 and a single advance, so the bar still moves past
    // it; 3 findings give a range of 3 and one advance per row.
    progress.SetProgressBarChild(n > 0 ? n : 1, step.caption);
    if (n == 0) progress.AddProgressBar(false);
    ctl::ListItems& items = ListView1->ListItems();
    for (const CheckError& e : step.errors) {
      const ctl::ListItem item = items.Add(e.field);
      item.SetSubItems(1, e.value);
      item.SetSubItems(2, e.reason);
      // Sub-item 3 is the fourth column, 编号; the repair and the double click read the id back from
      // here.
      item.SetSubItems(3, e.id);
      item.SetToolTipText(e.reason);  // a reason longer than its column, read whole
      // The table has no column of its own. The tag carries it to SameField, to the repair and to
      // the double click.
      item.SetTag(e.table);
      progress.AddProgressBar(false);
    }
  });
  // Closed before the message, so that the bar does not cover it.
  progress.CloseProgressBar();
  if (!skipped.isEmpty())
    vb::MsgBox(QStringLiteral("字段值中的这些字段在工程数据库中没有，没有检查：") +
                   skipped.join(QStringLiteral("、")),
               vb::vbExclamation, QStringLiteral("提示"));
}

void frmCheckRong::Command4_Click() {
  const QList<ctl::ListItem> checked = List->Checked();
  if (checked.isEmpty()) {
    vb::MsgBox(QStringLiteral("请选择修复的记录！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  // The head only looks; a repair is the clerk's.
  if (!Roles::Require(Roles::Clerk())) return;
  // The first ticked row decides field and table, and the loop takes the ids of that pair alone.
  // An id of another table would otherwise end up in the update of this one.
  const QString field = checked.first().Text();
  const QString table = checked.first().Tag().toString();
  QStringList ids;
  for (const ctl::ListItem& item : checked)
    if (item.Text() == field && item.Tag().toString() == table) ids << item.SubItems(3);
  // The order matters: closing the former dialog enables the list, and the new one disables it
  // while being built. The other way round the list would stay usable under the open dialog.
  if (mRepair) mRepair->close();
  mRepair = new frmCheckRongSet(this, frmCheckRongSet::KindOf(field), table, field, ids,
                                parentWidget() ? parentWidget() : this);
  ShowCentred(mRepair);
}

void frmCheckRong::ListView1_DblClick() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  const QString id = item.SubItems(3);
  // The number of a contract row is not a patch number, so Locate cannot use it. The contract
  // window opens while the project has a layer, and the patch located earlier is shown again.
  if (item.Tag().toString() == QStringLiteral("合同")) {
    if (mMain.Polygons() || mMain.Lines())
      frmHTXX::ShowFor(parentWidget() ? parentWidget() : this, id, Highlight->Map(), mMain, true);
    Highlight->ShowHeld();
    return;
  }
  Highlight->Locate(id);
}

void frmCheckRong::closeEvent(QCloseEvent* event) {
  // The dialog goes first, as its own closing still reaches for this window's list; then the map
  // is let go.
  if (mRepair) mRepair->close();
  Highlight->Release();
  QDialog::closeEvent(event);
}

// ---- the repair dialogs -----------------------------------------------------------

frmCheckRongSet::Kind frmCheckRongSet::KindOf(const QString& field) {
  // The name alone decides, whatever the table: 使用止期 leads to the date picker, 使用期 to a text line,
  // and a name not tested here to a combo box.
  if (field == QStringLiteral("嘎查村编号")) return Village;
  if (field == QStringLiteral("使用起期") || field == QStringLiteral("使用止期")) return Date;
  if (field == QStringLiteral("使用期")) return Term;
  return Value;
}

frmCheckRongSet::frmCheckRongSet(frmCheckRong* check, Kind kind, const QString& table,
                                 const QString& field, const QStringList& ids, QWidget* owner)
    : QDialog(owner, kDialogFlags), Arr(ids), TableName(table), FieldName(field), mCheck(check), mKind(kind) {
  // Closing also deletes the dialog, so each repair starts with a new one and its own ids.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setObjectName(QStringLiteral("frmCheckRongSet%1").arg(int(kind)));
  auto* frame = new QGroupBox(this);
  auto* inner = new QVBoxLayout(frame);
  const auto redLabel = [frame](const QString& text) {
    auto* l = new QLabel(text, frame);
    l->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    return l;
  };
  QWidget* control = nullptr;  // the one value control of dialogs 2 to 4
  switch (kind) {
    case Village:
      setWindowTitle(QStringLiteral("修复->苏木镇(嘎查村)"));
      Label1 = redLabel(QStringLiteral("苏木乡镇："));
      Combo1 = new QComboBox(frame);
      Combo2 = new QComboBox(frame);
      inner->addWidget(Label1);
      inner->addWidget(Combo1);
      inner->addWidget(redLabel(QStringLiteral("嘎查村：")));
      inner->addWidget(Combo2);
      // The activated signal comes from a user's choice only, so filling the box in Form_Load
      // starts no village query.
      connect(Combo1, qOverload<int>(&QComboBox::activated), this, &frmCheckRongSet::Combo1_Click);
      break;
    case Value: control = Combo1 = new QComboBox(frame); break;
    case Date:
      control = DTPicker1 = new ctl::DTPicker(frame);
      DTPicker1->SetCheckBox(true);
      // Starts without a date, so that pressing 确定 untouched is stopped by the test in
      // Command1_Click and writes no preset day.
      DTPicker1->SetValue(QVariant());
      break;
    case Term: control = Text1 = new QLineEdit(frame); break;
  }
  if (control) {
    Label1 = redLabel(QString());
    inner->addWidget(Label1);
    inner->addWidget(control);
  }
  // Editors that this kind does not have are null and are passed over.
  for (QWidget* w : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Combo2),
                     static_cast<QWidget*>(DTPicker1), static_cast<QWidget*>(Text1)})
    if (w) w->setFixedWidth(Px(3375));
  LayRunWindow(this, frame, &Command1, &Command2, 4665, kind == Village ? 2445 : 1830);
  Command1->setText(QStringLiteral("确定(&O)"));
  Command2->setText(QStringLiteral("返回(&C)"));
  connect(Command1, &QPushButton::clicked, this, &frmCheckRongSet::Command1_Click);
  // Runs last, because it fills the combo box and the label made above.
  Form_Load();
}

void frmCheckRongSet::Form_Load() {
  // Locked while the dialog lives, so that the ticks still match the ids in Arr when the rows are
  // removed.
  if (mCheck) mCheck->ListView1->setEnabled(false);
  if (mKind == Village) {
    ado::Recordset rs;
    // The unit code serves as a prefix: a code of 12 would bring 1201 and 1234, but not 2112.
    if (myDbProject().Query(QStringLiteral("select distinct 苏木镇编号,苏木镇 from 视图_地区管理 where 苏木镇编号 like ?"),
                            {myUnitCode() + QLatin1Char('%')}, rs, true))
      for (; !rs.Eof(); rs.MoveNext()) {
        // Codes and combo items run in parallel: entry i of one belongs to item i of the other.
        // Sorting or filtering the box alone would pick the wrong township.
        mTownshipCodes << myVBNormal().FieldValue(rs.Fields(0));
        Combo1->addItem(myVBNormal().FieldValue(rs.Fields(1)));
      }
    // A combo box selects its first item as it is filled; this takes the choice back, so that the
    // user has to make one.
    Combo1->setCurrentIndex(-1);
    return;
  }
  setWindowTitle(QStringLiteral("修复=>") + FieldName);
  Label1->setText(FieldName + QStringLiteral("："));
  if (mKind == Value) {
    ComboAddList2(Combo1, TableName, FieldName, false);
    Combo1->setCurrentIndex(-1);
  }
}

void frmCheckRongSet::Combo1_Click() {
  // Box and codes are emptied before anything can return early, so a failed query leaves no
  // villages of the township chosen before.
  Combo2->clear();
  mVillageCodes.clear();
  const int i = Combo1->currentIndex();
  if (i < 0 || i >= mTownshipCodes.size()) return;
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select distinct 嘎查村编号,嘎查村 from 视图_地区管理 where 苏木镇编号=?"),
                           {mTownshipCodes[i]}, rs, true))
    return;
  for (; !rs.Eof(); rs.MoveNext()) {
    // Parallel to the items of Combo2, as Command1_Click takes the code by the index of the chosen
    // name.
    mVillageCodes << myVBNormal().FieldValue(rs.Fields(0));
    Combo2->addItem(myVBNormal().FieldValue(rs.Fields(1)));
  }
  Combo2->setCurrentIndex(-1);
}

void frmCheckRongSet::Command1_Click() {
  if (!Roles::Require(Roles::Clerk())) return;
  const auto tell = [](const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); };
  if (mKind == Date && !DTPicker1->Value().isValid()) {
    tell(QStringLiteral("请填写使用起期！"));
    DTPicker1->setFocus();
    return;
  }
  // With no records to change there is nothing to test or write.
  if (Arr.isEmpty()) {
    close();
    return;
  }
  QString table = TableName, field = FieldName, text;
  switch (mKind) {
    case Village: {
      const int i = Combo2->currentIndex();
      if (i < 0 || i >= mVillageCodes.size()) {
        tell(QStringLiteral("请选择嘎查村！"));
        return;
      }
      // A village is set in 图斑 under its code, whatever names the dialog was opened with. Write
      // makes the same choice, and the two must agree, or the rule tested here would belong to
      // another column.
      table = QStringLiteral("图斑");
      field = QStringLiteral("嘎查村编号");
      text = mVillageCodes[i];
      break;
    }
    case Value:
      if (Combo1->currentIndex() < 0) {
        tell(QStringLiteral("请选择") + FieldName + QStringLiteral("！"));
        Combo1->setFocus();
        return;
      }
      text = Combo1->currentText();
      break;
    // Year first, so that day and month cannot be mixed up: 5 March 2024 becomes 2024-03-05.
    // ColumnValue makes it a date again for a date column and leaves it as text for a text column.
    case Date: text = DTPicker1->Date().toString(QStringLiteral("yyyy-MM-dd")); break;
    case Term: text = Text1->text(); break;
  }
  // Names from the dictionary go into the statement only as the schema has them.
  ProjectSchema schema(myDbProject());
  FieldCheck::Rule rule;
  const QString key = AttributeCheck::KeyOf(table);
  // The key column is tested as well, because the statement names it in its where part. The first
  // call also fills rule, which the value test and the conversion below rely on.
  if (!schema.HasColumn(table, field, &rule) || !schema.HasColumn(table, key)) {
    vb::MsgBox(QStringLiteral("工程数据库中没有“") + table + QLatin1Char('.') + field +
                   QStringLiteral("”，不能修复。"),
               vb::vbExclamation, QStringLiteral("提示"));
    return;
  }
  // An empty answer means that the value fits. Otherwise the answer is the message to show, and
  // the dialog stays open for another try.
  if (const QString refused = FieldCheck::Check(field, text, rule); !refused.isEmpty()) {
    tell(refused);
    if (Text1) Text1->setFocus();
    return;
  }
  // If the run was not kept, the rows stay ticked in the list. The dialog closes in either case,
  // so a new attempt starts from the check window.
  if (Write(BatchWrite::ColumnValue(text, rule))) {
    // The repaired rows leave the list: the run was kept.
    if (mCheck) {
      mCheck->List->RemoveRows([&](const ctl::ListItem& item) {
        return item.Checked() && item.Text() == field && item.Tag().toString() == table;
      });
      // The first row exists only if the repair left some; an emptied list has nothing to scroll
      // to.
      if (mCheck->ListView1->ListItems().Count() > 0) mCheck->ListView1->ListItems().Item(1).EnsureVisible();
    }
  }
  close();
}

bool frmCheckRongSet::Write(const QVariant& value) {
  const QString table = mKind == Village ? QStringLiteral("图斑") : TableName;
  const QString field = mKind == Village ? QStringLiteral("嘎查村编号") : FieldName;
  VBProgressBar progress;
  progress.SetProgressBar(0, false, 2 * int(Arr.size()), QStringLiteral("正在修复..."), nullptr);
  // The callbacks hold progress by reference, which works because SetEach calls them before it
  // returns and does not keep them. The first also runs after a failed statement, so the bar
  // advances once per id.
  const bool kept = BatchWrite::SetEach(table, {field}, {value}, AttributeCheck::KeyOf(table), Arr,
                                        [&progress] { progress.AddProgressBar(false); },
                                        [&progress] { progress.CloseProgressBar(); });
  return kept;
}

void frmCheckRongSet::closeEvent(QCloseEvent* event) {
  // Undoes the lock of Form_Load, whether a repair was written or not; without it the list would
  // stay dead after the dialog is gone.
  if (mCheck) mCheck->ListView1->setEnabled(true);
  QDialog::closeEvent(event);
}
