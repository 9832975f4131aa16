/*
 * Maintains the table 地区管理, whose codes form a tree: the county code, two more digits for a
 * township (8 characters), two more for a village (10). Selecting a row fills the boxes and stores
 * its code in mTownship or mVillage; modify and delete act on those stored codes. Single inserts
 * and deletes go straight to the project database, while code changes and imports run as one
 * RegisterRun. After a write the lists are read again, by LoadRegions for townships and
 * ReselectTownship for villages.
 */
#include "registry/frmMHDQGL.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ParameterStores.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBDialog.h"
#include "foundation/VBProgressBar.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"
#include "registry/RegionWorkbook.h"
#include "registry/RegisterRun.h"
#include "registry/frmFieldLink.h"

namespace {

QPointer<frmMHDQGL>& TheWindow() {
  static QPointer<frmMHDQGL> window;
  return window;
}

int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

// The column order matches the select in FillList. Text() of a row is therefore the name and
// SubItems(2) the 档案编号, which the selection handlers and Before rely on.
ctl::ListView* RegionList(QWidget* parent, double codeWidth) {
  auto* list = new ctl::ListView(parent);
  list->SetCheckboxes(true);
  list->SetFullRowSelect(true);
  list->SetGridLines(true);
  list->setMinimumHeight(Pixels(1800));  // some eight rows
  list->ColumnHeaders().Add(QStringLiteral("名称"), 1600);
  list->ColumnHeaders().Add(QStringLiteral("编号"), codeWidth);
  list->ColumnHeaders().Add(QStringLiteral("档案编号"), 1000);
  return list;
}

// The rows of 地区管理 under `prefix` whose code has `length` characters, by code.
void FillList(ctl::ListView* list, const QString& prefix, int length) {
  list->ListItems().Clear();
  ado::Recordset rs;
  // The prefix picks the branch and the length picks the level. With county 123456 and length 8
  // the township 12345601 is listed, but its village 1234560102 is not.
  if (myDbProject().Query(QStringLiteral("select 名称, 编号, 档案编号 from 地区管理 where 编号 like ? and "
                                         "len(编号) = ? order by 编号"),
                          {prefix + QLatin1Char('%'), length}, rs))
    myVBNormal().SetListViewValue3(*list, rs, QStringLiteral("编号"));
}

// The check mark shows the selected item alone.
void MarkOnly(ctl::ListView* list, const ctl::ListItem& item) {
  // Items are numbered from 1. All marks are cleared first, so the chosen item is the only one
  // left checked.
  for (int i = 1; i <= list->ListItems().Count(); ++i) list->ListItems().Item(i).SetChecked(false);
  item.SetChecked(true);
}

void Info(const QString& text) { vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示")); }

// `kind` is vb::vbChangesStored for a question whose 是 removes or rewrites
// regions (Enter then answers 否), else 0.
bool Ask(const QString& text, int kind) {
  return vb::MsgBox(text, vb::vbYesNo | kind, QStringLiteral("选择")) == vb::vbYes;
}

int Count(const QString& sql, const QVariantList& values) {
  ado::Recordset rs;
  if (!myDbProject().Query(sql, values, rs) || rs.Eof()) return 0;
  return rs.Fields(0).Value().toInt();
}

bool CodeTaken(const QString& code) {
  return Count(QStringLiteral("select count(*) from 地区管理 where 编号 = ?"), {code}) > 0;
}

// The new code of the number rule: `prefix` and the number typed (1…99) in
// two digits; "" (after the message, the focus on the field) when the
// number breaks the rule.
QString NumberedCode(const QString& prefix, QLineEdit* number, const QString& what) {
  // The text is converted only if it is numeric, so other text ends as 0 and is refused with the
  // rest. Under prefix 123456 a typed 7 gives 12345607, while 0 and 100 both bring the message.
  const QString text = number->text();
  bool ok = false;
  const qint32 n = vb::IsNumeric(text) ? vb::CInt(text, &ok) : 0;
  if (ok && n >= 1 && n <= 99) return prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
  Info(what + QStringLiteral("编号不符合要求！\n是大于等于1,小于等于99的数字"));
  number->setFocus();
  return QString();
}

bool Filled(QLineEdit* field, const QString& message) {
  // Trimmed for the test, so a field holding only spaces counts as empty.
  if (!field->text().trimmed().isEmpty()) return true;
  Info(message);
  field->setFocus();
  return false;
}

QString Shown(const QString& name, const QString& code, const QString& archive) {
  return QStringLiteral("[%1,%2,%3]").arg(name, code, archive);
}

// Moves the codes under `from` (prefix of 8 or code of 10 characters) to
// `to`: its own row, with a township its villages, and the households and
// patches that carry them.
void CarryCode(RegisterRun& run, const QString& from, const QString& to, bool township) {
  run.Exec(QStringLiteral("update 地区管理 set 编号 = ? where 编号 = ?"), {to, from});
  if (township) {
    // substr counts from 1, so position 9 starts the village's own two digits. Moving 12345601 to
    // 12345605 turns village 1234560102 into 1234560502. The length test leaves out the township's
    // own row, which the statement above has handled.
    run.Exec(QStringLiteral("update 地区管理 set 编号 = ? || substr(编号, 9) where substr(编号, 1, 8) = ? and "
                            "length(编号) = 10"),
             {to, from});
    // Households and patches store only the village code, so a township's move replaces its first
    // eight characters and keeps the last two. A table name cannot be a bound value, hence the arg
    // with the two fixed names.
    for (const char* table : {"林户", "图斑"})
      run.Exec(QStringLiteral("update %1 set 嘎查村编号 = ? || substr(嘎查村编号, 9) where "
                              "substr(嘎查村编号, 1, 8) = ?")
                   .arg(QString::fromUtf8(table)),
               {to, from});
  } else {
    // For a village the whole code is compared and replaced; nothing lies below it.
    for (const char* table : {"林户", "图斑"})
      run.Exec(QStringLiteral("update %1 set 嘎查村编号 = ? where 嘎查村编号 = ?").arg(QString::fromUtf8(table)),
               {to, from});
  }
}

// What stays of a deleted region, told in its question: the households and
// patches (and a township's villages) that carry its code, with `where` the
// condition on 嘎查村编号 (or 编号 of 地区管理) and `values` its values.
QString WhatStays(const QString& where, const QVariantList& values, bool villagesToo, const QString& region) {
  // `where` is a pattern whose %1 takes the column name. arg replaces each occurrence of %1, so a
  // condition that names the column twice works as well. The same values are bound in all the
  // counts.
  const int households = Count(QStringLiteral("select count(*) from 林户 where ") + where.arg(QStringLiteral("嘎查村编号")), values);
  const int patches = Count(QStringLiteral("select count(*) from 图斑 where ") + where.arg(QStringLiteral("嘎查村编号")), values);
  const int villages = villagesToo ? Count(QStringLiteral("select count(*) from 地区管理 where length(编号) = 10 and ") +
                                               where.arg(QStringLiteral("编号")),
                                           values)
                                   : 0;
  // With nothing left behind the text is empty, and the caller can append it to its question as it
  // is.
  if (households == 0 && patches == 0 && villages == 0) return QString();
  QStringList parts;
  if (villages > 0) parts << QStringLiteral("%1个嘎查村").arg(villages);
  if (households > 0) parts << QStringLiteral("%1户林户").arg(households);
  if (patches > 0) parts << QStringLiteral("%1个小班").arg(patches);
  return QStringLiteral("\n%1的%2不会删除,仍保留原编号,在重新建立该编号的地区之前不在林户列表和林权证列表中显示。")
      .arg(region, parts.join(QStringLiteral("、")));
}


}  // namespace

frmMHDQGL::frmMHDQGL(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("地区管理"));
  setModal(false);
  // Closing destroys the window; the QPointer in TheWindow then turns null, and the next
  // ShowWindow builds a new one.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* frame1 = new QGroupBox(QStringLiteral("苏木乡镇"), this);
  ListView1 = RegionList(frame1, 1000);
  Text1 = new QLineEdit(frame1);
  // More than a caption: Add and Modify read the text of Label5 and Label6 as the prefix of the
  // new code. Whatever is shown there ends up in the table.
  Label5 = new QLabel(frame1);
  Text2 = new QLineEdit(frame1);
  Text5 = new QLineEdit(frame1);
  auto* frame2 = new QGroupBox(QStringLiteral("嘎查村"), this);
  ListView2 = RegionList(frame2, 1200);
  Text4 = new QLineEdit(frame2);
  Label6 = new QLabel(frame2);
  Text3 = new QLineEdit(frame2);
  Text6 = new QLineEdit(frame2);
  for (QLabel* prefix : {Label5, Label6}) prefix->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

  Command4 = new QPushButton(QStringLiteral("添加"), frame1);
  vb::Declare(Command4, vb::Effect::Saves);
  Command3 = new QPushButton(QStringLiteral("修改"), frame1);
  vb::Declare(Command3, vb::Effect::Saves);
  Command2 = new QPushButton(QStringLiteral("删除"), frame1);
  vb::Declare(Command2, vb::Effect::Changes);
  Command5 = new QPushButton(QStringLiteral("添加"), frame2);
  vb::Declare(Command5, vb::Effect::Saves);
  Command6 = new QPushButton(QStringLiteral("修改"), frame2);
  vb::Declare(Command6, vb::Effect::Saves);
  Command7 = new QPushButton(QStringLiteral("删除"), frame2);
  vb::Declare(Command7, vb::Effect::Changes);
  // Lays out one frame; both frames have the same five rows, so only the controls passed in
  // differ.
  auto fields = [](QGroupBox* frame, ctl::ListView* list, const QString& nameCaption, QLineEdit* name,
                   QLabel* prefix, QLineEdit* number, QLineEdit* archive, QList<QPushButton*> buttons) {
    auto* grid = new QGridLayout(frame);
    grid->addWidget(list, 0, 0, 1, 3);
    grid->addWidget(new QLabel(nameCaption, frame), 1, 0);
    grid->addWidget(name, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("编号:"), frame), 2, 0);
    grid->addWidget(prefix, 2, 1);
    grid->addWidget(number, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("档案编号:"), frame), 3, 0);
    grid->addWidget(archive, 3, 1, 1, 2);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    grid->addLayout(row, 4, 0, 1, 3);
  };
  fields(frame1, ListView1, QStringLiteral("苏木乡镇:"), Text1, Label5, Text2, Text5, {Command4, Command3, Command2});
  fields(frame2, ListView2, QStringLiteral("嘎查村:"), Text4, Label6, Text3, Text6, {Command5, Command6, Command7});

  Text7 = new QLineEdit(this);
  Text8 = new QLineEdit(this);
  for (QLineEdit* t : {Text7, Text8}) t->setMinimumWidth(Pixels(1500));
  Command10 = new QPushButton(QStringLiteral("设置"), this);
  Command8 = new QPushButton(QStringLiteral("导出"), this);
  Command9 = new QPushButton(QStringLiteral("导入"), this);
  Command11 = new QPushButton(QStringLiteral("清空"), this);
  vb::Declare(Command11, vb::Effect::Changes);
  Command1 = new QPushButton(QStringLiteral("返回"), this);
  auto* frames = new QHBoxLayout;
  frames->addWidget(frame1);
  frames->addWidget(frame2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("旗县林业局档案编号:"), this));
  bottom->addWidget(Text7);
  bottom->addWidget(new QLabel(QStringLiteral("责任者:"), this));
  bottom->addWidget(Text8);
  bottom->addWidget(Command10);
  bottom->addStretch(1);
  for (QPushButton* b : {Command8, Command9, Command11, Command1}) bottom->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(frames, 1);
  layout->addLayout(bottom);
  // The window's size, or more where the controls need it.
  resize(QSize(Pixels(9360), Pixels(3930)).expandedTo(sizeHint()));

  // Both signals lead to the same slot, so ticking a check box selects the region just as clicking
  // the row does.
  connect(ListView1, &ctl::ListView::ItemClick, this, &frmMHDQGL::SelectTownship);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &frmMHDQGL::SelectTownship);
  connect(ListView2, &ctl::ListView::ItemClick, this, &frmMHDQGL::SelectVillage);
  connect(ListView2, &ctl::ListView::ItemCheck, this, &frmMHDQGL::SelectVillage);
  connect(Command10, &QPushButton::clicked, this, &frmMHDQGL::Command10_Click);
  connect(Command4, &QPushButton::clicked, this, &frmMHDQGL::AddTownship);
  connect(Command3, &QPushButton::clicked, this, &frmMHDQGL::ModifyTownship);
  connect(Command2, &QPushButton::clicked, this, &frmMHDQGL::DeleteTownship);
  connect(Command5, &QPushButton::clicked, this, &frmMHDQGL::AddVillage);
  connect(Command6, &QPushButton::clicked, this, &frmMHDQGL::ModifyVillage);
  connect(Command7, &QPushButton::clicked, this, &frmMHDQGL::DeleteVillage);
  connect(Command8, &QPushButton::clicked, this, &frmMHDQGL::Command8_Click);
  connect(Command9, &QPushButton::clicked, this, &frmMHDQGL::Command9_Click);
  connect(Command11, &QPushButton::clicked, this, &frmMHDQGL::Command11_Click);
  connect(Command1, &QPushButton::clicked, this, &QDialog::close);

  // Must exist before LoadRegions, which calls it at its end.
  Edits = new UnsavedEdits(this);
  LoadRegions();
}

frmMHDQGL* frmMHDQGL::ShowWindow(QWidget* owner, std::function<void()> reloadTree) {
  frmMHDQGL* w = ShowSingleWindow(TheWindow(), [owner] { return new frmMHDQGL(owner); });
  // A call without a callback keeps the one given earlier, so an open window does not lose its way
  // to reload the tree.
  if (reloadTree) w->mReloadTree = std::move(reloadTree);
  return w;
}

frmMHDQGL* frmMHDQGL::Instance() { return TheWindow(); }

// Brings the window back to its first state: county values read again, townships listed, no
// township or village selected. The callers use it after a change to the townships, when the
// stored codes may no longer exist.
void frmMHDQGL::LoadRegions() {
  const QString county = myUnitCode();
  ado::Recordset rs;
  Text7->setText(myDbProject().Query(QStringLiteral("select 档案编号 from 地区管理 where 编号 = ?"), {county}, rs) &&
                         !rs.Eof()
                     ? myVBNormal().FieldValue(rs.Fields(0))
                     : QString());
  Text8->setText(GetParameterDB(QStringLiteral("档案责任者"), QStringLiteral("林业局")));
  // The villages belong to a selected township, and after this method there is none.
  ListView2->ListItems().Clear();
  FillList(ListView1, county, 8);
  Label5->setText(county);
  // The two stars stand where the township's number would be. They cannot get into a code, because
  // AddVillage and ModifyVillage refuse while mTownship is empty.
  Label6->setText(county + QStringLiteral("**"));
  mTownship.clear();
  mVillage.clear();
  for (QLineEdit* t : {Text1, Text2, Text4, Text3}) t->clear();
  Edits->Loaded();
}

void frmMHDQGL::SelectTownship(const ctl::ListItem& item) {
  // If the user keeps the edits, this returns before the boxes and mTownship change, so they go on
  // describing the same region.
  if (!item || !Edits->MayLeave()) return;
  MarkOnly(ListView1, item);
  const QString code = item.Tag().toString();
  Text1->setText(item.Text());
  // The box takes only the last two digits, the rest being the prefix in Label5: 12345607 shows as
  // 123456 and 07.
  Text2->setText(code.right(2));
  Text5->setText(item.SubItems(2));
  Text4->clear();
  Text3->clear();
  // The township's code becomes the prefix for its villages.
  Label6->setText(code.left(8));
  mTownship = code;
  // The village list is refilled below, so a village chosen under another township must not stay
  // the target of modify or delete.
  mVillage.clear();
  FillList(ListView2, code, 10);
  Edits->Loaded();
}

void frmMHDQGL::SelectVillage(const ctl::ListItem& item) {
  if (!item || !Edits->MayLeave()) return;
  MarkOnly(ListView2, item);
  const QString code = item.Tag().toString();
  Text4->setText(item.Text());
  // As with the townships, only the last two digits can be edited; the township part stays in
  // Label6.
  Text3->setText(code.right(2));
  Text6->setText(item.SubItems(2));
  mVillage = code;
  Edits->Loaded();
}

void frmMHDQGL::Command10_Click() {
  const bool updated = myDbProject().Query(QStringLiteral("update 地区管理 set 档案编号 = ? where 编号 = ?"),
                                           {Text7->text().trimmed(), myUnitCode()});
  bool stored = false;
  // The second value is written only if the first one was; otherwise `stored` stays false and
  // failure is reported.
  if (updated) SetParameterDB(QStringLiteral("档案责任者"), Text8->text(), &stored);
  // Only these two boxes are marked as stored. Edits in the township and village boxes still count
  // as unsaved.
  if (updated && stored)
    for (QLineEdit* box : {Text7, Text8}) Edits->Stored(box);
  // Success only when both values were written.
  Info(updated && stored ? QStringLiteral("设置成功！") : QStringLiteral("设置失败！"));
}

// Finds the lowest unused number directly under `parentCode`. If 12345601 has the villages 01, 02
// and 04, the result is 1234560103. Empty when the query fails or all 99 numbers are in use.
QString frmMHDQGL::FreeChildCode(const QString& parentCode) {
  QSet<QString> taken;
  ado::Recordset rs;
  // Children are exactly two characters longer than the parent, which keeps the villages out when
  // the parent is the county. The sizes are bound as values, so one statement serves both levels.
  if (!myDbProject().Query(QStringLiteral("select 编号 from 地区管理 where substr(编号, 1, ?) = ? and length(编号) = ?"),
                           {int(parentCode.size()), parentCode, int(parentCode.size()) + 2}, rs))
    return QString();
  for (; !rs.Eof(); rs.MoveNext()) taken.insert(myVBNormal().FieldValue(rs.Fields(0)));
  for (int n = 1; n <= 99; ++n) {
    const QString code = parentCode + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    if (!taken.contains(code)) return code;
  }
  return QString();
}

namespace {

// Adds the region of the fields under `prefix`; false (after the message)
// when a field breaks its rule or the code is taken.
bool Add(QLineEdit* name, QLabel* prefix, QLineEdit* number, QLineEdit* archive, const QString& what) {
  if (!Filled(name, QStringLiteral("请填写%1！").arg(what))) return false;
  const QString code = NumberedCode(prefix->text(), number, what);
  if (code.isEmpty()) return false;
  // Unlike Modify, which can move the holder of a code aside, adding refuses a code already in
  // use.
  if (CodeTaken(code)) {
    Info(QStringLiteral("该%1编号已经存在,不能重复！").arg(what));
    number->setFocus();
    return false;
  }
  // One row is enough. Households and patches that still carry this code from a deleted region
  // belong to the new one from now on, as the delete question announces.
  return myDbProject().Query(QStringLiteral("insert into 地区管理 (名称, 编号, 档案编号) values (?, ?, ?)"),
                             {name->text().trimmed(), code, archive->text().trimmed()});
}

}  // namespace

void frmMHDQGL::AddTownship() {
  if (Add(Text1, Label5, Text2, Text5, QStringLiteral("苏木镇"))) LoadRegions();
}

void frmMHDQGL::AddVillage() {
  // Without a township Label6 holds no usable prefix.
  if (mTownship.isEmpty()) return Info(QStringLiteral("请先选择所属苏木镇！"));
  // Only the villages have changed, so the township stays selected and its list is read again.
  if (Add(Text4, Label6, Text3, Text6, QStringLiteral("嘎查村"))) ReselectTownship();
}

namespace {

// The old values come from the list row and the new ones from the boxes; both are needed for the
// question and for finding the row to update.
struct Change {
  QString oldName, oldCode, oldArchive, newName, newCode, newArchive;
};

// The region's row as the list shows it.
Change Before(const ctl::ListItem& item) {
  return {item.Text(), item.Tag().toString(), item.SubItems(2), {}, {}, {}};
}

// Asks for the change and, when another region holds the new code, moves
// it to the lowest free code under `parent` first; then writes the region's
// own row. False when refused or answered No (nothing written).
bool Confirm(const Change& c, const QString& parent, const QString& what, QString* holderMovedTo) {
  // Nothing is written in this function. The holder's new code is handed back here, and Modify
  // carries out the move; empty means that no region has to make way.
  holderMovedTo->clear();
  // A region that keeps its code would find itself in the table, so the codes are compared first.
  const bool held = c.newCode != c.oldCode && CodeTaken(c.newCode);
  if (!held)
    return Ask(Shown(c.oldName, c.oldCode, c.oldArchive) + QStringLiteral("=>") +
               Shown(c.newName, c.newCode, c.newArchive.trimmed()) + QStringLiteral("\n\n继续吗？"),
               vb::vbChangesStored);
  // The region still has its old code at this point, so that code counts as taken and is not given
  // to the holder. With 01 to 03 in use, changing 01 to 02 sends the holder of 02 to 04 and leaves
  // 01 free.
  const QString temporary = frmMHDQGL::FreeChildCode(parent);
  ado::Recordset rs;
  QString holderName;
  if (myDbProject().Query(QStringLiteral("select 名称 from 地区管理 where 编号 = ?"), {c.newCode}, rs) && !rs.Eof())
    holderName = myVBNormal().FieldValue(rs.Fields(0));
  if (temporary.isEmpty()) {
    // No gap to move the holder to: a code is never written empty.
    Info(QStringLiteral("%1编号%2已被[%3,%2]使用,%4下的99个编号都已占用,无法移开它,不能修改！")
             .arg(what, c.newCode, holderName, parent));
    return false;
  }
  // The question shows both moves, for instance [A,12345601]=>[A,12345602] and below it
  // [B,12345602]=>[B,12345604].
  if (!Ask(QStringLiteral("[%1,%2]=>[%3,%4]\n[%5,%4]=>[%5,%6]\n\n继续吗？")
               .arg(c.oldName, c.oldCode, c.newName, c.newCode, holderName, temporary),
           vb::vbChangesStored))
    return false;
  *holderMovedTo = temporary;
  return true;
}

// The item of `list` tagged with `code` (Nothing when none).
ctl::ListItem ItemTagged(ctl::ListView* list, const QString& code) {
  // mTownship and mVillage are empty until something is selected; the result is then Nothing, and
  // the callers ask for a selection.
  if (!code.isEmpty())
    for (int i = 1; i <= list->ListItems().Count(); ++i)
      if (list->ListItems().Item(i).Tag().toString() == code) return list->ListItems().Item(i);
  return {};
}

// Modifies the region of `item` from the fields: its name, its code (the
// number under `prefix`, the code cascade, a holder of the new code moved
// to the first gap under `prefix`) and its archive number, with the fields
// that follow the regions, in one run. False when nothing was written.
bool Modify(const ctl::ListItem& item, QLineEdit* name, QLabel* prefix, QLineEdit* number, QLineEdit* archive,
            const QString& what, const QString& nameMessage, bool township) {
  Change c = Before(item);
  c.newName = name->text().trimmed();
  c.newArchive = archive->text();
  bool numberOk = false;
  const qint32 n = vb::IsNumeric(number->text()) ? vb::CInt(number->text(), &numberOk) : 0;
  // A provisional code, used only to see whether anything changed. A typed 7 is padded to 07 and
  // equals a stored 07. Text that is not a number is appended as typed, so it differs and goes on
  // to the message of NumberedCode.
  c.newCode = prefix->text() + (numberOk ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : number->text());
  // Unchanged boxes end here without a question or a write.
  if (c.newName == c.oldName && c.newCode == c.oldCode && c.newArchive == c.oldArchive) return false;
  if (!Filled(name, nameMessage)) return false;
  // Now the strict form, which also refuses numbers outside 1 to 99.
  c.newCode = NumberedCode(prefix->text(), number, what);
  if (c.newCode.isEmpty()) return false;
  QString holderTo;
  if (!Confirm(c, prefix->text(), what, &holderTo)) return false;
  // All statements below belong to one run, because the codes in 地区管理, 林户 and 图斑 have to change
  // together.
  RegisterRun run;
  if (!run.Open()) return false;
  // The holder must leave first. If both regions carried the new code for a moment, their
  // households and patches could no longer be told apart, and a later move would take them all.
  if (!holderTo.isEmpty()) CarryCode(run, c.newCode, holderTo, township);
  // The row is addressed by its old code, so this has to come before the code is carried over.
  run.Exec(QStringLiteral("update 地区管理 set 名称 = ?, 档案编号 = ? where 编号 = ?"),
           {c.newName, c.newArchive.trimmed(), c.oldCode});
  if (c.newCode != c.oldCode) CarryCode(run, c.oldCode, c.newCode, township);
  // Comes after the code changes, since the fields it derives depend on the regions.
  mFunction::RunRegionDerivedFields(run);
  return run.Finish(QStringLiteral("地区"), QString());
}

// Asks before a region goes, saying what stays of it, and deletes its row.
bool Delete(const ctl::ListItem& item, const QString& where, bool township) {
  const QString code = item.Tag().toString();
  // The code is the one value bound in `where`. For a township the villages are counted too,
  // because only its own row is deleted.
  const QString stays = WhatStays(where, {code}, township, township ? QStringLiteral("该苏木镇") : QStringLiteral("该嘎查村"));
  if (!Ask(QStringLiteral("确定要删除[%1,%2]吗？").arg(item.Text(), code) + stays, vb::vbChangesStored)) return false;
  return myDbProject().Query(QStringLiteral("delete from 地区管理 where 编号 = ?"), {code});
}

}  // namespace

void frmMHDQGL::ReselectTownship() {
  // SelectTownship asks about unsaved edits; without this call the user would be questioned about
  // values that have just been written.
  Edits->Saved();  // after a write: what the boxes show is stored
  // Selecting the township again refills the village list and clears the name and number boxes of
  // the village.
  if (const ctl::ListItem item = ItemTagged(ListView1, mTownship)) SelectTownship(item);
}

void frmMHDQGL::ModifyTownship() {
  // The target is the stored code, looked up in the list, so it is the region whose values were
  // loaded into the boxes.
  const ctl::ListItem item = ItemTagged(ListView1, mTownship);
  if (!item) return Info(QStringLiteral("请选择要修改的苏木镇！"));
  // On false the lists and boxes are left alone, so the user can correct the input and press
  // again.
  if (Modify(item, Text1, Label5, Text2, Text5, QStringLiteral("苏木镇"), QStringLiteral("请填写苏木镇！"), true))
    LoadRegions();
}

void frmMHDQGL::ModifyVillage() {
  if (mTownship.isEmpty()) return Info(QStringLiteral("请先选择所属苏木镇！"));
  const ctl::ListItem item = ItemTagged(ListView2, mVillage);
  if (!item) return Info(QStringLiteral("请选择要修改的嘎查村！"));
  if (Modify(item, Text4, Label6, Text3, Text6, QStringLiteral("嘎查村"), QStringLiteral("请填写嘎查村！"), false))
    ReselectTownship();
}

void frmMHDQGL::DeleteTownship() {
  const ctl::ListItem item = ItemTagged(ListView1, mTownship);
  if (!item) return Info(QStringLiteral("请选择要删除的苏木镇！"));
  // The condition matches whatever lies under the township, by the first eight characters of the
  // code; DeleteVillage compares the full code instead.
  if (Delete(item, QStringLiteral("substr(%1, 1, 8) = ?"), true)) LoadRegions();
}

void frmMHDQGL::DeleteVillage() {
  if (mTownship.isEmpty()) return Info(QStringLiteral("请先选择所属苏木镇！"));
  const ctl::ListItem item = ItemTagged(ListView2, mVillage);
  if (!item) return Info(QStringLiteral("请选择要删除的嘎查村！"));
  if (Delete(item, QStringLiteral("%1 = ?"), false)) ReselectTownship();
}

void frmMHDQGL::Command8_Click() {
  const QString chosen = myVBDialog().SaveDialog(QStringLiteral("Excel"), QStringLiteral("xlsx"), QString(),
                                                 QStringLiteral("请选择保存文件的位置"), 0, QString(),
                                                 QStringLiteral("地区信息"));
  if (chosen.isEmpty()) return;
  // Our workbooks are written as .xlsx whatever extension was typed.
  QString path = chosen;
  if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts as the start of an extension only after the last slash. list.xls becomes
    // list.xlsx, while /a.b/list keeps its folder name and becomes /a.b/list.xlsx.
    if (dot > path.lastIndexOf(QLatin1Char('/'))) path.truncate(dot);
    path += QStringLiteral(".xlsx");
  }
  const QString error = RegionWorkbook::Export(path, myUnitCode());
  Info(error.isEmpty() ? QStringLiteral("导出成功!") : QStringLiteral("导出失败：") + error);
}

void frmMHDQGL::Command9_Click() {
  // Only the answer is kept here. The delete waits until a workbook has been chosen, read without
  // error and found to contain rows, so cancelling the file dialog changes nothing.
  const bool clearFirst = Ask(QStringLiteral("导入之前是否删除所有存在的记录？"), vb::vbChangesStored);
  const QString path = myVBDialog().OpenDialog(QString(), QString(), QStringLiteral("Excel(*.xls;*.xlsx)|*.xls;*.xlsx"),
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (path.isEmpty()) return;
  const QString county = myUnitCode();
  std::vector<RegionWorkbook::Sheet> sheets;
  QString error;
  if (!RegionWorkbook::Read(path, county, &sheets, &error)) {
    // Nothing is written from a workbook with a fault.
    Info(error + QStringLiteral("\n没有导入任何记录。"));
    return;
  }
  // The clear-first delete waits for rows to put in their place.
  std::size_t rows = 0;
  // Counted over all sheets, as a single sheet may well be empty.
  for (const RegionWorkbook::Sheet& sheet : sheets) rows += sheet.regions.size();
  if (rows == 0) {
    Info(QStringLiteral("所选工作簿中没有可导入的苏木镇或嘎查村(工作表的A1为“名称”、B1为“编号”,其下每行一个地区),"
                        "没有导入任何记录。"));
    return;
  }
  bool written = false;
  {
    // The inner block ends the run before LoadRegions reads the table again.
    RegisterRun run;
    if (!run.Open()) return;
    QSet<QString> present;
    if (clearFirst) {
      // Only codes longer than the county's are removed, so the county's own row and its 档案编号
      // remain. `present` stays empty in this branch, as the rows it would name are deleted.
      run.Exec(QStringLiteral("delete from 地区管理 where substr(编号, 1, ?) = ? and length(编号) > ?"),
               {int(county.size()), county, int(county.size())});
    } else {
      ado::Recordset rs;
      // Collects the codes already stored. If they cannot be read the run is failed, because an
      // empty set would let every row through as new.
      if (myDbProject().Query(QStringLiteral("select 编号 from 地区管理"), rs, false))
        for (; !rs.Eof(); rs.MoveNext()) present.insert(myVBNormal().FieldValue(rs.Fields(0)));
      else
        run.Fail(myDbProject().Connection.LastError().Description);
    }
    for (const RegionWorkbook::Sheet& sheet : sheets) {
      VBProgressBar progress;
      progress.SetProgressBar(0, false, int(sheet.regions.size()),
                              QStringLiteral("正在导入[") + sheet.name + QStringLiteral("]..."));
      for (const RegionWorkbook::Region& r : sheet.regions) {
        // An import adds but does not overwrite: a stored code keeps its name. As each new code
        // joins the set, a code that occurs twice in the workbook is inserted once, with the name
        // read first.
        if (!present.contains(r.code)) {
          run.Exec(QStringLiteral("insert into 地区管理 (名称, 编号) values (?, ?)"), {r.name, r.code});
          present.insert(r.code);
        }
        // Skipped rows advance the bar too, since its range is the number of rows in the sheet.
        progress.AddProgressBar(false);
      }
      progress.CloseProgressBar();
    }
    written = run.Finish(QStringLiteral("地区"), QString());
  }
  // Runs whether or not the import succeeded, so the lists show what the table now holds.
  LoadRegions();
  // Read from left to right: the question appears only after a successful import, and the tree is
  // reloaded only on a yes and if the opener gave a callback.
  if (written && Ask(QStringLiteral("导入完毕,是否刷新林户列表？"), 0) && mReloadTree) mReloadTree();
}

void frmMHDQGL::Command11_Click() {
  const QString county = myUnitCode();
  // The villages are not counted as staying, because this delete removes them along with the
  // townships. The values follow the order of the question marks: the length for substr, the
  // county code, the length to exceed.
  const QString stays = WhatStays(QStringLiteral("substr(%1, 1, ?) = ? and length(%1) > ?"),
                                  {int(county.size()), county, int(county.size())}, false, QStringLiteral("所有地区"));
  if (!Ask(QStringLiteral("确定要删除所有的记录吗？") + stays, vb::vbChangesStored)) return;
  // The same condition as in the import's clearing, so the county's own row is kept here too.
  myDbProject().Query(QStringLiteral("delete from 地区管理 where substr(编号, 1, ?) = ? and length(编号) > ?"),
                      {int(county.size()), county, int(county.size())});
  LoadRegions();
}
