/*
 * Maintains the values in table 字段值 and the check flag that the rows of a table and field pair
 * share. Showing the window runs Form_Load, which empties the boxes and fills the list; a click on
 * a row goes through PickRow, which copies it into the boxes and remembers its key in mCurrent.
 * Changing and deleting find the stored record by mCurrent, while adding and flagging take the
 * pair from the boxes. After a write the handlers call LoadList, which rereads the table and
 * selects the row behind that pair. mCurrent has a meaning only while mHasCurrent is true.
 */
#include "registry/frmDic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

// These four texts serve both as column headings and as the column names PickRow passes to
// GetListViewValue, so a heading and its lookup change together.
const QString kTable = QStringLiteral("表格");
const QString kField = QStringLiteral("字段");
const QString kValue = QStringLiteral("值");
const QString kCheck = QStringLiteral("检查");

// A text bound as a value: never NULL, so that an empty value is stored and
// found as an empty text.
QVariant Text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Enter belongs to the value box (it adds); no button takes it.
  b->setAutoDefault(false);
  return b;
}

QComboBox* DropDownList(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(false);
  c->setMinimumWidth(PxX(1500));
  return c;
}

}  // namespace

QStringList frmDic::PairTables() {
  return {QStringLiteral("图斑"), QStringLiteral("调查"), QStringLiteral("合同")};
}

// Compares by exact text with the names from PairTables. A table added there but not here leaves
// the field box empty, and PairChosen then refuses to add or change anything for it.
QStringList frmDic::PairFields(const QString& table) {
  if (table == QStringLiteral("图斑"))
    return {QStringLiteral("林地权属"), QStringLiteral("起源"),     QStringLiteral("工程类别"),
            QStringLiteral("林地种类"), QStringLiteral("森林类别"), QStringLiteral("公益林类型"),
            QStringLiteral("事权级"),   QStringLiteral("一级林种"), QStringLiteral("二级林种"),
            QStringLiteral("调查方法"), QStringLiteral("优势树种"), QStringLiteral("林木权属")};
  if (table == QStringLiteral("调查"))
    return {QStringLiteral("生态区位"), QStringLiteral("坡向"),     QStringLiteral("坡度"),
            QStringLiteral("坡位"),     QStringLiteral("整地方式"), QStringLiteral("造林方式"),
            QStringLiteral("土壤名称"), QStringLiteral("龄级"),     QStringLiteral("地被物名称")};
  if (table == QStringLiteral("合同"))
    return {QStringLiteral("合同形式"),         QStringLiteral("登记类型"),
            QStringLiteral("主要材料"),         QStringLiteral("林地所有权"),
            QStringLiteral("林地使用权"),       QStringLiteral("森林或林木所有权"),
            QStringLiteral("森林或林木使用权"), QStringLiteral("支付方式"),
            QStringLiteral("权利依据"),         QStringLiteral("证明文件名")};
  return {};
}

// Builds the widgets and wires them up but reads no data; the list and the boxes get their
// contents from Form_Load on the first showing.
frmDic::frmDic(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmDic"));
  setWindowTitle(QStringLiteral("词典管理"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  // The order of the columns matters: SelectAfterPair reads table and field by position, as cells
  // 0 and 1.
  ListView1->ColumnHeaders().Add(kTable, 2000);
  ListView1->ColumnHeaders().Add(kField, 2000);
  ListView1->ColumnHeaders().Add(kValue, 3000);
  ListView1->ColumnHeaders().Add(kCheck, 1000);
  ListView1->setMinimumSize(PxX(8400), PxY(4800));

  Check1 = new QCheckBox(QStringLiteral("检查"), this);
  vb::Declare(Check1, vb::Effect::Saves);
  Check1->setObjectName(QStringLiteral("Check1"));
  const QString captions[3] = {QStringLiteral("表格："), QStringLiteral("字段："), QStringLiteral("值：")};
  for (int i = 0; i < 3; ++i) Label1[i] = new QLabel(captions[i], this);
  Combo1 = DropDownList(this, "Combo1");
  Combo1->addItems(PairTables());
  Combo2 = DropDownList(this, "Combo2");
  Combo2->setMinimumWidth(PxX(2000));
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  // Enter in the value box is 添加.
  vb::Declare(Text1, vb::Effect::Saves);
  Text1->setMinimumWidth(PxX(2000));

  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setStyleSheet(QStringLiteral("color: red;"));
  Command1 = Button(this, "Command1", QStringLiteral("添加"));
  vb::Declare(Command1, vb::Effect::Saves);
  Command2 = Button(this, "Command2", QStringLiteral("修改"));
  vb::Declare(Command2, vb::Effect::Saves);
  Command4 = Button(this, "Command4", QStringLiteral("删除"));
  vb::Declare(Command4, vb::Effect::Changes);
  Command3 = Button(this, "Command3", QStringLiteral("取消"));

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(Check1);
  boxes->addSpacing(PxX(200));
  boxes->addWidget(Label1[0]);
  boxes->addWidget(Combo1);
  boxes->addWidget(Label1[1]);
  boxes->addWidget(Combo2);
  boxes->addWidget(Label1[2]);
  boxes->addWidget(Text1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  for (QPushButton* b : {Command1, Command2, Command4, Command3}) bottom->addWidget(b);
  auto* v = new QVBoxLayout(this);
  v->addWidget(ListView1, 1);
  v->addLayout(boxes);
  v->addLayout(bottom);
  // The dialog takes the size its layout asks for and cannot be resized by the user, so the
  // minimum sizes set above decide how large it is.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // activated comes from a choice by the user, not from setCurrentIndex in code. PickRow therefore
  // calls Combo1_Click itself to refill the field box.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  connect(ListView1, &ctl::ListView::ItemClick, this, [this](const ctl::ListItem& i) { PickRow(i); });
  // Ticking the box of a row picks the row just as clicking it does.
  connect(ListView1, &ctl::ListView::ItemCheck, this, [this](const ctl::ListItem& i) { PickRow(i); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Text1, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  // clicked, unlike toggled, is not emitted by setChecked. Form_Load and PickRow can thus set the
  // box to show a flag without writing that flag to the database.
  connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
  // The value typed counts; the pair boxes choose, and the flag is written at once.
  Edits = new UnsavedEdits(this);
  Edits->SavedBy({Command1, Command2});
  for (QWidget* chooser : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Combo2),
                           static_cast<QWidget*>(Check1)})
    Edits->Ignore(chooser);
}

frmDic::~frmDic() = default;

// Closing merely hides the dialog, so the same object is shown again later and `owner` matters
// only when it is made. The QPointer turns null if the owner deletes the dialog, and the next call
// then makes a new one. Calling this while the window is visible raises it without a new show
// event, so typed text stays.
frmDic* frmDic::ShowWindow(QWidget* owner) {
  static QPointer<frmDic> instance;
  if (!instance) instance = new frmDic(owner);
  instance->show();
  instance->raise();
  instance->activateWindow();
  return instance;
}

void frmDic::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for example when the window is restored after
  // being minimized. Reloading then would wipe what the user has typed.
  if (event->spontaneous()) return;
  Form_Load();
  CentreOnScreen(this);
}

// Each showing starts afresh: the list refilled, the boxes empty, no row
// current. A role the program does not know gets it to read only.
void frmDic::Form_Load() {
  mHasCurrent = false;
  mCurrent = Key();
  // With no table chosen the field box has to be empty too; PairChosen relies on index -1 to tell
  // that nothing is selected.
  Combo1->setCurrentIndex(-1);
  Combo2->clear();
  Text1->clear();
  Check1->setChecked(false);
  Hint(QStringLiteral("提示:-"));
  const bool edit = Roles::IsKnown();
  for (QWidget* w : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2),
                     static_cast<QWidget*>(Command4), static_cast<QWidget*>(Check1)})
    w->setEnabled(edit);
  // Read-only rather than disabled, so that the text can still be selected and copied.
  Text1->setReadOnly(!edit);
  LoadList();
  // Comes last, when the boxes have their starting contents, so that clearing them is not taken
  // for typing.
  Edits->Loaded();
}

void frmDic::Hint(const QString& text) { Label2->setText(text); }

// The handlers ask this again although Form_Load disables the buttons: Enter in the value box also
// leads to Command1_Click, and that box is merely read-only for an unknown role.
bool frmDic::MayEdit() {
  if (Roles::IsKnown()) return true;
  Hint(QStringLiteral("提示:") + Roles::RefusalText());
  return false;
}

void frmDic::LoadList() {
  ado::Recordset rs;
  // Grouping by all four columns shows identical rows once. The ordering puts the rows of a pair
  // next to each other, which SelectAfterPair depends on.
  myDbProject().Query(QStringLiteral("select 表格,字段,值,检查 from 字段值 "
                                     "group by 表格,字段,值,检查 order by 表格,字段,值,检查"),
                      QVariantList{}, rs, true);
  ListView1->ListItems().Clear();
  // Without a recordset the list stays empty, and SelectAfterPair then selects nothing.
  if (!rs.IsNothing()) myVBNormal().SetListViewValue3(*ListView1, rs);
  SelectAfterPair();
}

// Walks the sorted list until the block of rows for the chosen pair ends and selects the row after
// it. With the pair in rows 3 to 5 of 9, row 6 is selected; with the pair in rows 7 to 9 there is
// no row behind it and the last row, 9, is taken. A pair without rows leaves the selection alone.
void frmDic::SelectAfterPair() {
  const QString table = Combo1->currentText(), field = Combo2->currentText();
  const int count = ListView1->ListItems().Count();
  bool inBlock = false;
  // List rows count from 1, columns from 0.
  for (int i = 1; i <= count; ++i) {
    const bool member = ListView1->CellText(i, 0) == table && ListView1->CellText(i, 1) == field;
    if (member) {
      inBlock = true;
    } else if (inBlock) {
      const ctl::ListItem next = ListView1->ListItems().Item(i);
      next.EnsureVisible();
      ListView1->SetSelectedItem(next);
      return;
    }
  }
  // Reaching this point with inBlock set means that the block runs to the end of the list, so
  // `count` is at least 1 and Item(count) exists.
  if (!inBlock) return;
  const ctl::ListItem last = ListView1->ListItems().Item(count);
  last.EnsureVisible();
  ListView1->SetSelectedItem(last);
}

void frmDic::Combo1_Click() {
  Combo2->clear();
  if (Combo1->currentIndex() >= 0) Combo2->addItems(PairFields(Combo1->currentText()));
  // addItems on an empty box selects its first entry; this undoes that, so the user has to choose
  // a field deliberately.
  Combo2->setCurrentIndex(-1);
}

void frmDic::PickRow(const ctl::ListItem& item) {
  // A user who wants to keep typed text stops the pick here, before mCurrent and the boxes are
  // touched, so they still belong to the earlier record.
  if (!item || !Edits->MayLeave()) return;
  mListView::CheckOnly(item);

  const VBNormal& n = myVBNormal();
  // The key is kept apart from the boxes because the user may edit those before pressing change or
  // delete.
  mCurrent = {n.GetListViewValue(*ListView1, item, kTable), n.GetListViewValue(*ListView1, item, kField),
              n.GetListViewValue(*ListView1, item, kValue)};
  n.ComboSetText(Combo1, mCurrent.table);
  // The fields of the table must be in the second box before the next line can select one of them.
  Combo1_Click();
  n.ComboSetText(Combo2, mCurrent.field);
  Text1->setText(mCurrent.value);
  Check1->setChecked(n.GetListViewValue(*ListView1, item, kCheck) == QStringLiteral("是"));
  mHasCurrent = true;
  Edits->Loaded();
}

// Checks the table before the field, since the field box is filled from the table. On a refusal
// the focus goes to the box that still needs a choice.
bool frmDic::PairChosen() {
  if (Combo1->currentIndex() < 0) {
    Combo1->setFocus();
    Hint(QStringLiteral("提示:请选择表格！"));
    return false;
  }
  if (Combo2->currentIndex() < 0) {
    Combo2->setFocus();
    Hint(QStringLiteral("提示:请选择字段！"));
    return false;
  }
  return true;
}

// Compares all three parts of the key and ignores the flag. The answer is also false when the
// count could not be read.
bool frmDic::Exists(const Key& key) {
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select count(*) from 字段值 where 表格=? and 字段=? and 值=?"),
                           QVariantList{Text(key.table), Text(key.field), Text(key.value)}, rs, true) ||
      rs.IsNothing() || rs.Eof())
    return false;
  return rs.Fields(0).Value().toLongLong() > 0;
}

void frmDic::Command1_Click() {
  if (!MayEdit() || !PairChosen()) return;
  const Key key{Combo1->currentText(), Combo2->currentText(), Text1->text()};
  if (Exists(key)) {
    Hint(QStringLiteral("提示:该记录已经存在！"));
    return;
  }
  // The pair's flag: that of its first row; "是" for a pair without rows (or
  // whose first row holds none).
  QString flag = QStringLiteral("是");
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 检查 from 字段值 where 表格=? and 字段=?"),
                          QVariantList{Text(key.table), Text(key.field)}, rs, true) &&
      !rs.IsNothing() && !rs.Eof()) {
    const QString first = myVBNormal().FieldValue(rs.Fields(0));
    if (!first.isEmpty()) flag = first;
  }
  // The new row takes over the flag of its pair, so a pair marked 否 does not end up with a row
  // marked 是.
  myDbProject().Query(QStringLiteral("insert into 字段值 (表格,字段,值,检查) values (?,?,?,?)"),
                      QVariantList{Text(key.table), Text(key.field), Text(key.value), Text(flag)}, true);
  // Runs while the boxes still name the pair, because the row to select is worked out from them.
  LoadList();
  Hint(QStringLiteral("提示:添加成功！"));
  Text1->setFocus();
  Text1->clear();
  Edits->Saved();
}

void frmDic::Command2_Click() {
  if (!MayEdit()) return;
  if (!mHasCurrent) {
    Hint(QStringLiteral("提示:请选择要修改的记录！"));
    return;
  }
  if (!PairChosen()) return;
  const Key key{Combo1->currentText(), Combo2->currentText(), Text1->text()};
  // An unchanged key would be found by Exists as the record itself and be refused as a duplicate,
  // so the search is made only when some part differs.
  const bool same = key.table == mCurrent.table && key.field == mCurrent.field &&
                    key.value == mCurrent.value;
  if (!same && Exists(key)) {
    Hint(QStringLiteral("提示:该记录已经存在！"));
    return;
  }
  // The old key finds the record and the boxes supply the new one, so a value can also move to
  // another pair. The flag column is not written and keeps its content.
  myDbProject().Query(
      QStringLiteral("update 字段值 set 表格=?,字段=?,值=? where 表格=? and 字段=? and 值=?"),
      QVariantList{Text(key.table), Text(key.field), Text(key.value), Text(mCurrent.table),
                   Text(mCurrent.field), Text(mCurrent.value)},
      true);
  // The record now stands under its new key; a second change starts from it.
  mCurrent = key;
  LoadList();
  Hint(QStringLiteral("提示:修改成功！"));
  Edits->Saved();
}

// Deletes by the remembered key, not by the boxes: text edited after the pick does not change
// which record goes.
void frmDic::Command4_Click() {
  if (!MayEdit()) return;
  if (!mHasCurrent) {
    Hint(QStringLiteral("提示:请选择要删除的记录！"));
    return;
  }
  if (vb::MsgBox(QStringLiteral("确定要删除选择的记录吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes)
    return;
  myDbProject().Query(QStringLiteral("delete from 字段值 where 表格=? and 字段=? and 值=?"),
                      QVariantList{Text(mCurrent.table), Text(mCurrent.field), Text(mCurrent.value)},
                      true);
  // The record is gone: nothing is current until a row is picked again.
  mHasCurrent = false;
  mCurrent = Key();
  LoadList();
  Edits->Saved();
}

// The flag belongs to the pair, so the update has no condition on the value and sets all rows of
// the pair. If a pair has five values, ticking the box on one of them marks all five 是.
void frmDic::Check1_Click() {
  if (!MayEdit()) return;
  if (!mHasCurrent) {
    Hint(QStringLiteral("提示:请选择要设置的记录！"));
    return;
  }
  if (!PairChosen()) return;
  const QString flag = Check1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
  myDbProject().Query(QStringLiteral("update 字段值 set 检查=? where 表格=? and 字段=?"),
                      QVariantList{Text(flag), Text(Combo1->currentText()), Text(Combo2->currentText())},
                      true);
  LoadList();
}
