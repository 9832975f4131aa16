/*
 * Asks for one replacement value and writes it into a chosen set of records of the import layer.
 * The base dialog owns the frame, the buttons and the whole repair run, while the derived dialogs
 * supply the input widgets, the test of the input and the field values. A caller gets a dialog
 * from ForKind, sets Arr, MapLayer1 and List, and then calls Form_Load. The confirm button runs
 * Test, Values and ImportLayerRepair::Write in that order, and the featureids Write returns decide
 * which rows leave the list.
 */
#include "import/frmImportLayerSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "foundation/SingleWindow.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBProgressBar.h"
#include "import/ImportLayerCheck.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"

namespace {

// Each T has a static pointer of its own, so there is at most one window per dialog class. The
// QPointer turns null when the window is deleted, which makes the next call build a fresh one;
// `owner` counts only when a window is built.
template <class T>
frmImportLayerSet* TheDialog(QWidget* owner) {
  static QPointer<T> w;
  if (!w) w = new T(owner);
  return w;
}

QLabel* RedLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color: red"));
  return l;
}

QComboBox* DropDownList(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setEditable(false);
  c->setMinimumWidth(160);
  return c;
}

}  // namespace

// The kind strings come from ImportLayerCheck, so the dialog is chosen by the same text that the
// list rows carry in their kind column.
frmImportLayerSet* frmImportLayerSet::ForKind(const QString& kind, QWidget* owner) {
  if (kind == ImportLayerCheck::KindIdNumber()) return TheDialog<frmImportLayerSet4>(owner);
  if (kind == ImportLayerCheck::KindLandOwnership()) return TheDialog<frmImportLayerSet2>(owner);
  if (kind == ImportLayerCheck::KindTreeOwnership()) return TheDialog<frmImportLayerSet3>(owner);
  if (kind == ImportLayerCheck::KindRegion()) return TheDialog<frmImportLayerSet1>(owner);
  return nullptr;
}

frmImportLayerSet::frmImportLayerSet(QWidget* parent, const QString& caption, const QString& kind,
                                     const QString& label)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mKind(kind) {
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose);
  Frame1 = new QGroupBox(this);
  Label1 = RedLabel(label, Frame1);
  Command1 = new QPushButton(QStringLiteral("确定(&O)"), this);
  Command2 = new QPushButton(QStringLiteral("返回(&C)"), this);
  Command1->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  auto* box = new QVBoxLayout(this);
  box->addWidget(Frame1);
  box->addLayout(buttons);
  // The window follows the size its layout asks for, which matters because the input is added to
  // the frame only later, by SetInput.
  box->setSizeConstraint(QLayout::SetFixedSize);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  // Closed by any way: gone, so that the next opening starts fresh.
  connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

// Meant to be called once, from the constructor of a derived class, since it installs the layout
// of Frame1. `secondLabel` is used only together with `second`.
void frmImportLayerSet::SetInput(QWidget* input, QWidget* second, QLabel* secondLabel) {
  auto* grid = new QGridLayout(Frame1);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(input, 0, 1);
  if (second) {
    grid->addWidget(secondLabel, 1, 0);
    grid->addWidget(second, 1, 1);
  }
}

// The window is centred after adjustSize, because the position depends on the final size. Without
// records the confirm button stays disabled.
void frmImportLayerSet::Form_Load() {
  const std::shared_ptr<mo::Recordset> rs = MapLayer1.Records();
  Command1->setEnabled(rs && rs->Updatable());
  adjustSize();
  CentreOnScreen(this);
}

// With no records to repair, or with input that fails Test, nothing is written and the dialog
// stays open for another try.
void frmImportLayerSet::Command1_Click() {
  if (Arr.isEmpty()) return;
  if (const QString message = Test(); !message.isEmpty()) {
    vb::MsgBox(message, vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  // Holds the featureids that Write reports; they are compared below with the tags of the list
  // rows.
  QSet<QString> written;
  {
    VBProgressBar progress;
    written = ImportLayerRepair::Write(MapLayer1, Arr, Values(), &progress);
  }
  // The rows of the records written go; a record that kept its old value
  // keeps its row, so the list never shows a failed repair as done.
  if (List) {
    ctl::ListItems& items = List->ListItems();
    // Runs from the last row to the first, because Remove shifts the rows behind it: removing row
    // 2 in an ascending loop would turn row 3 into row 2 and skip it. A row goes only when it is
    // checked, is of this kind and belongs to a written record, so other faults of the same record
    // stay listed.
    for (int i = items.Count(); i >= 1; --i) {
      const ctl::ListItem item = items.Item(i);
      if (item.Checked() && item.SubItems(1) == mKind && written.contains(item.Tag().toString()))
        items.Remove(i);
    }
    if (items.Count() > 0) items.Item(1).EnsureVisible();
  }
  accept();
}

void frmImportLayerSet::Command2_Click() { reject(); }

// Accepting, rejecting and closing all hide the window, so this one place gives the list back. The
// QPointer is null when the list has been destroyed.
void frmImportLayerSet::hideEvent(QHideEvent* e) {
  if (List) List->setEnabled(true);
  QDialog::hideEvent(e);
}

// ---- 身份证编号 ------------------------------------------------------------------

frmImportLayerSet4::frmImportLayerSet4(QWidget* parent)
    : frmImportLayerSet(parent, QStringLiteral("修复->身份证编号"), ImportLayerCheck::KindIdNumber(),
                        QStringLiteral("身份证编号：")) {
  Text1 = new QLineEdit(Frame1);
  Text1->setMinimumWidth(180);
  SetInput(Text1);
}

// Only the length is tested, counted on the text as typed: 16 characters give the message, 15 or
// 18 give an empty string, which means passed.
QString frmImportLayerSet4::Test() const {
  const qsizetype n = Text1->text().size();
  return n == 15 || n == 18 ? QString() : QStringLiteral("身份证编号错误,必须15或18位！");
}

ImportLayerRepair::Values frmImportLayerSet4::Values() const {
  return {{QStringLiteral("身份证编号"), Text1->text()}};
}

// ---- 林地权属, 林木权属 ------------------------------------------------------------

frmImportLayerSetChoice::frmImportLayerSetChoice(QWidget* parent, const QString& field,
                                                 const QStringList& items)
    : frmImportLayerSet(parent, QStringLiteral("修复->") + field, field, field + QStringLiteral("：")),
      mField(field) {
  Combo1 = DropDownList(Frame1);
  Combo1->addItems(items);
  // Filling an empty combo box selects its first item; index -1 undoes that, so Test fails until
  // the user has really chosen.
  Combo1->setCurrentIndex(-1);
  SetInput(Combo1);
}

QString frmImportLayerSetChoice::Test() const {
  return Combo1->currentIndex() >= 0 ? QString()
                                     : QStringLiteral("请选择") + mField + QStringLiteral("！");
}

// The one name passed to the constructor serves as error kind, caption, label and the field
// written here.
ImportLayerRepair::Values frmImportLayerSetChoice::Values() const {
  return {{mField, Combo1->currentText()}};
}

frmImportLayerSet2::frmImportLayerSet2(QWidget* parent)
    : frmImportLayerSetChoice(parent, ImportLayerCheck::KindLandOwnership(),
                              {QStringLiteral("国有"), QStringLiteral("集体")}) {}

frmImportLayerSet3::frmImportLayerSet3(QWidget* parent)
    : frmImportLayerSetChoice(parent, ImportLayerCheck::KindTreeOwnership(),
                              {QStringLiteral("国有"), QStringLiteral("集体"), QStringLiteral("个体")}) {}

// ---- 苏木镇, 嘎查村 ----------------------------------------------------------------

frmImportLayerSet1::frmImportLayerSet1(QWidget* parent)
    : frmImportLayerSet(parent, QStringLiteral("修复->苏木镇(嘎查村)"), ImportLayerCheck::KindRegion(),
                        QStringLiteral("苏木乡镇：")) {
  Combo1 = DropDownList(Frame1);
  Combo2 = DropDownList(Frame1);
  Label2 = RedLabel(QStringLiteral("嘎查村："), Frame1);
  SetInput(Combo1, Combo2, Label2);
  // `activated` fires only on a choice by the user, so clearing and filling the list in Form_Load
  // does not start the village query.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
}

// Fills the townships whose code begins with the user's unit code: the code 1501 gives the pattern
// 1501%, which matches 150102. The base part runs last, when the list has its contents and the
// window can be sized and centred.
void frmImportLayerSet1::Form_Load() {
  Combo1->clear();
  Combo2->clear();
  mTownshipCodes.clear();
  mVillageCodes.clear();
  ado::Recordset rs;
  if (myDbProject().Query(
          QStringLiteral("select distinct 苏木镇编号,苏木镇 from 视图_地区管理 where 苏木镇编号 like ?"),
          QVariantList{myUnitCode() + QLatin1Char('%')}, rs, true))
    for (; !rs.Eof(); rs.MoveNext()) {
      // Code and name are appended together, so that the combo index also finds the code in
      // Combo1_Click.
      mTownshipCodes << rs.Fields(0).Value().toString();
      Combo1->addItem(rs.Fields(1).Value().toString());
    }
  Combo1->setCurrentIndex(-1);
  frmImportLayerSet::Form_Load();
}

// The old villages go first, so that a failed query or a missing selection leaves an empty list
// and not the villages of another township.
void frmImportLayerSet1::Combo1_Click() {
  Combo2->clear();
  mVillageCodes.clear();
  const int i = Combo1->currentIndex();
  if (i < 0 || i >= mTownshipCodes.size()) return;
  ado::Recordset rs;
  if (myDbProject().Query(
          QStringLiteral("select distinct 嘎查村编号,嘎查村 from 视图_地区管理 where 苏木镇编号=?"),
          QVariantList{mTownshipCodes[i]}, rs, true))
    for (; !rs.Eof(); rs.MoveNext()) {
      mVillageCodes << rs.Fields(0).Value().toString();
      Combo2->addItem(rs.Fields(1).Value().toString());
    }
  Combo2->setCurrentIndex(-1);
}

QString frmImportLayerSet1::Test() const {
  return Combo1->currentIndex() >= 0 && Combo2->currentIndex() >= 0 ? QString()
                                                                     : QStringLiteral("请选择嘎查村！");
}

// The names are written, not the codes; the township code serves only to look up the villages.
ImportLayerRepair::Values frmImportLayerSet1::Values() const {
  return {{QStringLiteral("苏木镇"), Combo1->currentText()},
          {QStringLiteral("嘎查村"), Combo2->currentText()}};
}
