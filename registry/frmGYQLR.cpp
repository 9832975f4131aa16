/*
 * Keeps a single reusable window that lists, adds, changes and deletes the co-owner rows of one
 * patch. ShowFor sets SelectID and OwnerForm and then calls Load, which fixes mPatch, reads the
 * area and the offered names, and hands over to LoadCoOwners for the list, the boxes and the
 * caption. Picking a row puts its key in mCurrentID, on which Modify and Delete act; Add and
 * Modify share Save, which checks before it writes. Every successful write goes back through
 * LoadCoOwners, so list, selection and remaining area come from the database again. Closing the
 * window, or moving it to another editor, calls TellOwner.
 */
#include "registry/frmGYQLR.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "databound/VBSQL.h"
#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "foundation/VBString.h"
#include "foundation/mListView.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/FieldCheck.h"

namespace {

// A QPointer turns null when the main window destroys its child, so ShowFor then builds a new
// window instead of using a dangling pointer.
QPointer<frmGYQLR>& TheWindow() {
  static QPointer<frmGYQLR> window;
  return window;
}

// Adding 0.5 before the cut rounds to the nearest pixel: at 15 twips per pixel, 1600 twips are
// 106.67 and become 107.
int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

const QString kTitle = QStringLiteral("提示");
constexpr double kColumnWidth = 1600;  // twips, the same for the five columns

void Notice(const QString& text) { vb::MsgBox(text, vb::vbInformation, kTitle); }

// A stored share counts by the first number in its text, decimals included
// (2.5 as 2.5, "3亩" as 3), so that the shares recorded are summed at the
// value they were accepted with; no number counts as 0.
double StoredShare(const QString& text) {
  static const QRegularExpression number(QStringLiteral("[0-9]+(?:\\.[0-9]+)?"));
  const QRegularExpressionMatch m = number.match(text);
  return m.hasMatch() ? m.captured().toDouble() : 0.0;
}

// An optional text column: NULL when the box is empty, as the record
// builders write it.
QVariant OrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

frmGYQLR::frmGYQLR(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("共有权利人"));
  // Closing only hides the window, so the next ShowFor finds the same object and refills it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  // The first four captions are also the names by which SelectItem asks for a row's cells; a
  // caption changed here must be changed there too.
  for (const QString& header : {QStringLiteral("户主姓名"), QStringLiteral("身份证号"), QStringLiteral("一卡通号"),
                                QStringLiteral("占有面积"), QString()})
    ListView1->ColumnHeaders().Add(header, kColumnWidth);
  // Room for five columns plus 300 twips: 8300 twips, or 553 pixels at 15 twips per pixel.
  ListView1->setMinimumSize(Pixels(5 * kColumnWidth + 300), Pixels(2400));

  cboName = new QComboBox(this);
  cboName->setEditable(true);
  // A typed name must not enter the list by itself: it would have no entry in mNameIDs, and
  // ChooseName relies on both having the same positions.
  cboName->setInsertPolicy(QComboBox::NoInsert);
  txtCard = new QLineEdit(this);
  txtShare = new QLineEdit(this);
  txtID = new QLineEdit(this);
  // The tags are column names of 共有权利人. Save reads them back for the column check and to find the
  // box that a refusal belongs to.
  VBSQL::SetTag(cboName, QStringLiteral("户主姓名"));
  VBSQL::SetTag(txtCard, QStringLiteral("一卡通号"));
  VBSQL::SetTag(txtShare, QStringLiteral("占有面积"));
  VBSQL::SetTag(txtID, QStringLiteral("身份证号"));
  cmdRemain = new QPushButton(QStringLiteral("剩余"), this);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(frame);
  grid->addWidget(new QLabel(QStringLiteral("户主姓名:"), frame), 0, 0);
  grid->addWidget(cboName, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("一卡通号:"), frame), 0, 3);
  grid->addWidget(txtCard, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("占有面积:"), frame), 1, 0);
  grid->addWidget(txtShare, 1, 1);
  grid->addWidget(cmdRemain, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("身份证号:"), frame), 1, 3);
  grid->addWidget(txtID, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);

  lblStatus = new QLabel(QStringLiteral("提示:--"), this);
  lblStatus->setStyleSheet(QStringLiteral("color: red"));
  cmdAdd = new QPushButton(QStringLiteral("添加"), this);
  vb::Declare(cmdAdd, vb::Effect::Saves);
  cmdModify = new QPushButton(QStringLiteral("修改"), this);
  vb::Declare(cmdModify, vb::Effect::Saves);
  cmdDelete = new QPushButton(QStringLiteral("删除"), this);
  vb::Declare(cmdDelete, vb::Effect::Changes);
  cmdReturn = new QPushButton(QStringLiteral("返回"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblStatus, 1);
  for (QPushButton* b : {cmdAdd, cmdModify, cmdDelete, cmdReturn}) {
    b->setAutoDefault(false);
    bottom->addWidget(b);
  }
  cmdRemain->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1, 1);
  layout->addWidget(frame);
  layout->addLayout(bottom);
  setTabOrder(cboName, txtCard);
  setTabOrder(txtCard, txtShare);
  setTabOrder(txtShare, cmdRemain);
  setTabOrder(cmdRemain, txtID);

  // Clicking a row and ticking its box both select it, so the ticked row and mCurrentID stay
  // together.
  connect(ListView1, &ctl::ListView::ItemClick, this, [this](ctl::ListItem item) { SelectItem(item); });
  connect(ListView1, &ctl::ListView::ItemCheck, this, [this](ctl::ListItem item) { SelectItem(item); });
  // activated comes only from a choice by the user. Filling the list in Load or setting the name
  // in SelectItem therefore does not overwrite the card and ID boxes.
  connect(cboName, &QComboBox::activated, this, &frmGYQLR::ChooseName);
  connect(txtShare, &QLineEdit::textChanged, this, &frmGYQLR::KeepShareNumeric);
  connect(cmdRemain, &QPushButton::clicked, this, &frmGYQLR::Remain);
  connect(cmdAdd, &QPushButton::clicked, this, &frmGYQLR::Add);
  connect(cmdModify, &QPushButton::clicked, this, &frmGYQLR::Modify);
  connect(cmdDelete, &QPushButton::clicked, this, &frmGYQLR::Delete);
  connect(cmdReturn, &QPushButton::clicked, this, &QWidget::close);
  Edits = new UnsavedEdits(this);
  Edits->SavedBy({cmdAdd, cmdModify});
}

frmGYQLR* frmGYQLR::Instance() { return TheWindow(); }

frmGYQLR* frmGYQLR::ShowFor(QWidget* mainWindow, const QString& patchId, QWidget* ownerForm) {
  QPointer<frmGYQLR>& w = TheWindow();
  // The flags are passed again because setParent with a parent alone would turn the window into a
  // child drawn inside the main window.
  if (!w) w = new frmGYQLR(mainWindow);
  else if (w->parentWidget() != mainWindow) w->setParent(mainWindow, w->windowFlags());
  // If the user keeps the typed values, the window stays on its present patch and owner, and the
  // requested patch is not loaded.
  if (w->isVisible() && !w->Edits->MayLeave()) {
    ShowCentred(w);
    return w;
  }
  // An editor that the window leaves while open would otherwise keep the
  // summary of its patch as it was before this window changed it.
  if (w->isVisible() && w->OwnerForm && w->OwnerForm != ownerForm) TellOwner(w->OwnerForm);
  // Must be set before Load, which copies it into mPatch; all later queries use mPatch.
  w->SelectID = patchId;
  w->OwnerForm = ownerForm;
  w->SetStatus(QStringLiteral("提示:--"));
  w->Load();
  w->adjustSize();
  ShowCentred(w);
  return w;
}

bool frmGYQLR::CanEdit() { return Roles::IsClerk(); }

// Load already disables the buttons for other roles, but the role is asked again at each action,
// since Add, Modify and Delete can also be called directly.
bool frmGYQLR::MayEdit() {
  if (CanEdit()) return true;
  SetStatus(QStringLiteral("提示:") + Roles::RefusalText());
  return false;
}

void frmGYQLR::SetStatus(const QString& text) { lblStatus->setText(text); }

// Takes "12", "12.", "12.5" and ".5"; refuses an empty text, a lone ".", a sign and an exponent
// such as "1e3".
bool frmGYQLR::IsShare(const QString& text) {
  static const QRegularExpression share(QStringLiteral("^(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
  return share.match(text).hasMatch();
}

void frmGYQLR::Load() {
  // Everything below belongs to the patch shown from now on; nothing chosen
  // for a patch shown before survives.
  mPatch = SelectID;
  mCurrentID.clear();
  const VBNormal& normal = myVBNormal();

  // Reset first, so that a patch without a row or a failed read shows 0 and not the area of the
  // patch before.
  mTotalArea = 0;
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 面积 from 图斑 where 编号=?"), QVariantList{mPatch}, rs, true) &&
      !rs.Eof())
    mTotalArea = vb::Val(normal.ExportFieldValueNum(rs.Fields(0), 0, 0, 0));

  // Both lists are emptied and filled together, since a position in the name box is used as the
  // index into mNameIDs.
  cboName->clear();
  mNameIDs.clear();
  ado::Recordset household;
  // Only the first household linked to the patch is used; without one the name box offers nothing,
  // but a name can still be typed.
  if (myDbProject().Query(QStringLiteral("select 林户编号 from 林户图斑 where 图斑编号=?"), QVariantList{mPatch},
                          household, true) &&
      !household.Eof()) {
    const QString householdId = normal.FieldValue(household.Fields(0));
    ado::Recordset names;
    if (!householdId.isEmpty() &&
        myDbProject().Query(QStringLiteral("select 户主姓名,编号 from 共有权利人 where 图斑编号 in "
                                           "(select 图斑编号 from 林户图斑 where 林户编号=?)"),
                            QVariantList{householdId}, names, true)) {
      // Names are not merged: a person recorded on two patches of the household appears twice,
      // each entry with the key of its own row.
      for (; !names.Eof(); names.MoveNext()) {
        cboName->addItem(normal.FieldValue(names.Fields(0)));
        mNameIDs.append(normal.FieldValue(names.Fields(1)));
      }
    }
  }

  const bool edit = CanEdit();
  for (QPushButton* b : {cmdAdd, cmdModify, cmdDelete}) b->setEnabled(edit);
  // Comes last: it needs mTotalArea for the caption, and it empties the name box, where adding the
  // first item may have put a name.
  LoadCoOwners();
}

void frmGYQLR::LoadCoOwners() {
  // Cleared before the query, so a failed read leaves an empty list and not the rows of another
  // patch.
  ListView1->ListItems().Clear();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select * from 共有权利人 where 图斑编号=?"), QVariantList{mPatch}, rs,
                          true))
    myVBNormal().SetListViewValue3(*ListView1, rs, QStringLiteral("编号"));
  // The selection does not survive a reload; after a modify or delete a row must be picked again
  // before the next one.
  mCurrentID.clear();
  myVBSQL().ClearControlsValue({cboName, txtCard, txtShare, txtID});
  // With an area of 100 and shares of 30 and 20.5 the caption reads 总面积=100, 剩余面积=49.5.
  setWindowTitle(QStringLiteral("共有权利人[总面积=") + vb::CStr(mTotalArea) + QStringLiteral(",剩余面积=") +
                 vb::CStr(RemainingArea()) + QStringLiteral("]"));
  // Called after the boxes are emptied, so that this change by the program does not count as
  // typing to be saved.
  Edits->Loaded();
}

double frmGYQLR::RemainingArea(const QString& excludedId) const {
  double used = 0;
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 编号,占有面积 from 共有权利人 where 图斑编号=?"),
                          QVariantList{mPatch}, rs, true)) {
    const VBNormal& normal = myVBNormal();
    for (; !rs.Eof(); rs.MoveNext()) {
      // A row being modified must not compete with its own old share. With an area of 10 and
      // shares A=4 and B=3, 3 remain in general, but 7 when A is left out.
      if (!excludedId.isEmpty() && normal.FieldValue(rs.Fields(0)) == excludedId) continue;
      used += StoredShare(normal.FieldValue(rs.Fields(1)));
    }
  }
  return mTotalArea - used;
}

void frmGYQLR::SelectItem(const ctl::ListItem& item) {
  // Asked before anything is changed, so a refusal leaves mCurrentID and the typed values as they
  // were.
  if (item.IsNothing() || !Edits->MayLeave()) return;
  mListView::CheckOnly(item);
  // The tag carries the row's 编号, the key column LoadCoOwners names when it fills the list.
  mCurrentID = item.Tag().toString();
  const VBNormal& normal = myVBNormal();
  txtID->setText(normal.GetListViewValue(*ListView1, item, QStringLiteral("身份证号")));
  txtCard->setText(normal.GetListViewValue(*ListView1, item, QStringLiteral("一卡通号")));
  txtShare->setText(normal.GetListViewValue(*ListView1, item, QStringLiteral("占有面积")));
  normal.ComboSetText(cboName, normal.GetListViewValue(*ListView1, item, QStringLiteral("户主姓名")));
  Edits->Loaded();
}

// The name alone does not identify a person, so the row is read by the key at the same position.
// The share is left alone, as it belongs to the other patch's record; if the row cannot be read,
// both boxes keep their text.
void frmGYQLR::ChooseName(int index) {
  if (index < 0 || index >= mNameIDs.size()) return;
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 一卡通号,身份证号 from 共有权利人 where 编号=?"),
                           QVariantList{mNameIDs.at(index)}, rs, true) ||
      rs.Eof())
    return;
  const VBNormal& normal = myVBNormal();
  txtCard->setText(normal.FieldValue(rs.Fields(0)));
  txtID->setText(normal.FieldValue(rs.Fields(1)));
}

void frmGYQLR::KeepShareNumeric() {
  const QString text = txtShare->text();
  // An empty box is let through so that the share can be erased; CheckInput refuses it at saving.
  if (text.isEmpty() || IsShare(text)) return;
  QString rest = text;
  // Setting the text raises textChanged again, so this method runs once more on the filtered text;
  // it ends when the text is accepted or no longer changes.
  txtShare->setText(myVBString().SelectNum(rest));
}

void frmGYQLR::Remain() { txtShare->setText(vb::CStr(RemainingArea())); }

bool frmGYQLR::CheckInput(const QString& excludedId) {
  if (cboName->currentText().trimmed().isEmpty()) {
    Notice(QStringLiteral("请填写户主姓名！"));
    cboName->setFocus();
    return false;
  }
  const QString text = txtShare->text();
  if (!IsShare(text)) {
    Notice(QStringLiteral("请填写占有面积！"));
    txtShare->setFocus();
    return false;
  }
  // A share equal to what remains is accepted.
  if (text.toDouble() > RemainingArea(excludedId)) {
    Notice(QStringLiteral("占有面积超出剩余面积！"));
    txtShare->setFocus();
    return false;
  }
  return true;
}

bool frmGYQLR::DuplicateID(const QString& excludedId) const {
  const QString id = txtID->text();
  // The ID card number is optional, so several co-owners without one may stand on the same patch.
  if (id.isEmpty()) return false;
  ado::Recordset rs;
  if (!myDbProject().Query(
          QStringLiteral("select count(*) from 共有权利人 where 图斑编号=? and 身份证号=? and 编号<>?"),
          QVariantList{mPatch, id, excludedId}, rs, true) ||
      rs.Eof())
    return false;
  return rs.Fields(0).Value().toLongLong() > 0;
}

void frmGYQLR::Add() {
  // The empty id makes Save insert a new row, even while a listed row is selected and its values
  // are in the boxes.
  if (MayEdit()) Save(QString());
}

void frmGYQLR::Modify() {
  if (!MayEdit()) return;
  if (mCurrentID.isEmpty()) {
    Notice(QStringLiteral("请选择修改的记录!"));
    return;
  }
  Save(mCurrentID);
}

// Checks run from the boxes to the database: required input, then the table's columns, then the
// duplicate ID number. Any refusal returns before the write and leaves the typed values in place.
void frmGYQLR::Save(const QString& id) {
  if (!CheckInput(id)) return;
  // This order must match the texts passed to TableRefusal, because the position of a refused
  // column picks the box to focus: 一卡通号 is at index 2, which is txtCard.
  const QList<QWidget*> boxes{cboName, txtID, txtCard, txtShare};
  QStringList fields;
  for (QWidget* box : boxes) fields << VBSQL::Tag(box);
  const FieldCheck::Refusal refused = FieldCheck::TableRefusal(
      myDbProject(), QStringLiteral("共有权利人"), fields,
      {cboName->currentText(), txtID->text(), txtCard->text(), txtShare->text()});
  if (!refused.IsEmpty()) {
    SetStatus(refused.text);
    boxes.at(fields.indexOf(refused.field))->setFocus();
    return;
  }
  if (DuplicateID(id)) {
    Notice(QStringLiteral("该林户已经被添加!"));
    return;
  }
  const bool adding = id.isEmpty();
  // These four values fill the first placeholders of both statements. Each branch then appends the
  // row key and the patch, in that order; only the insert draws a new key.
  QVariantList values{cboName->currentText(), OrNull(txtID->text()), OrNull(txtCard->text()),
                      txtShare->text()};
  // A modify changes the row only as a co-owner of the patch shown.
  const bool ok =
      adding ? myDbProject().Query(QStringLiteral("insert into 共有权利人 (户主姓名,身份证号,一卡通号,占有面积,"
                                                  "编号,图斑编号) values (?,?,?,?,?,?)"),
                                   values << myVBApi().SoleID() << mPatch, true)
             : myDbProject().Query(QStringLiteral("update 共有权利人 set 户主姓名=?,身份证号=?,一卡通号=?,"
                                                  "占有面积=? where 编号=? and 图斑编号=?"),
                                   values << id << mPatch, true);
  if (!ok) {
    SetStatus(adding ? QStringLiteral("提示:添加失败!") : QStringLiteral("提示:修改失败!"));
    return;
  }
  // Reloading also drops the selection and marks the boxes as unedited; after a failed write this
  // is skipped, so the input can be tried again.
  LoadCoOwners();
  SetStatus(adding ? QStringLiteral("提示:添加成功!") : QStringLiteral("提示:修改成功!"));
}

void frmGYQLR::Delete() {
  if (!MayEdit()) return;
  if (mCurrentID.isEmpty()) {
    Notice(QStringLiteral("请选择删除的记录!"));
    return;
  }
  // The && keeps the delete from running unless the question was answered with yes. The patch in
  // the condition limits it to a co-owner of the patch shown.
  const bool ok =
      vb::MsgBox(QStringLiteral("确定要删除选择的记录吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) == vb::vbYes &&
      myDbProject().Query(QStringLiteral("delete from 共有权利人 where 编号=? and 图斑编号=?"),
                          QVariantList{mCurrentID, mPatch}, true);
  if (!ok) {
    SetStatus(QStringLiteral("提示:修改失败!"));
    return;
  }
  // The deleted share counts as remaining area again, since the caption is computed from the rows
  // still stored.
  LoadCoOwners();
  SetStatus(QStringLiteral("提示:修改成功!"));
}

// The slot is called by name, so this code needs no knowledge of the editor's class. Within one
// thread the call is direct: the editor has finished rebuilding before ShowFor goes on to refill
// the window.
void frmGYQLR::TellOwner(QWidget* owner) {
  // The editor rebuilds its co-owner summary; an editor without the slot is
  // passed over, as any failure of the call.
  if (owner) QMetaObject::invokeMethod(owner, "Command10_Click");
}

void frmGYQLR::closeEvent(QCloseEvent* event) {
  // Told once: the window is filled and given its owner again at its next opening.
  const QPointer<QWidget> owner = OwnerForm;
  // Cleared before the call, so that a close reached from inside the editor's slot finds no owner
  // and does not call it again.
  OwnerForm.clear();
  TellOwner(owner);
  QWidget::closeEvent(event);
}
