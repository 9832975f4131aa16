/*
 * Edits one row of 林户 through boxes that carry their column name as a tag. ShowFor sets the mode
 * and the household id, then Form_Load fills the window in a cascade: the township picks the
 * villages, the village picks the 组社 suggestions, and the stored values come last. cmdSave_Click
 * checks the boxes, builds a record from them, tests it against the columns, the layers and the
 * stored households, and only then writes. A successful save ends with the opener's callback,
 * given the id in SelectID.
 */
#include "registry/frmMHAdd.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "data/Roles.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "databound/VBSQL.h"
#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "foundation/VBString.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/SSTab.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"
#include "registry/BoundRecord.h"
#include "registry/FieldCheck.h"
#include "registry/mFunction.h"
#include "platform/vb/Interaction.h"

namespace {

constexpr int kBasicTab = 0;    // 基本信息
constexpr int kArchiveTab = 1;  // 档案信息

QPointer<frmMHAdd>& TheWindow() {
  static QPointer<frmMHAdd> window;
  return window;
}

// Twips to pixels, rounded to the nearest by adding a half before the cut: at 15 twips a pixel,
// 400 gives 26.67 and so 27.
int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

QLabel* Caption(const QString& text, QWidget* parent, bool required = false) {
  auto* label = new QLabel(text, parent);
  if (required) label->setStyleSheet(QStringLiteral("color: red"));
  return label;
}

// An identity-card number as typed: "" when it may be stored (a lower-case
// check character "x" of an 18-character number then made upper-case),
// otherwise the refusal for the status line. A 15-character number is taken
// as it is; an 18-character one must carry 17 digits and the ISO 7064
// MOD 11-2 check character of them.
QString IdCardRefusal(QString* id) {
  if (id->size() != 15 && id->size() != 18) return QStringLiteral("提示:请正确填写身份证编号！");
  if (id->size() == 15) return QString();
  // The caller's string is changed in place; cmdSave_Click writes it back into the box, so the
  // upper-case X is what gets stored.
  if ((*id)[17] == QLatin1Char('x')) (*id)[17] = QLatin1Char('X');
  if (myVBString().isIdentityCardId(*id)) return QString();
  // The number is refused already; the loop only picks the message. A character other than 0 to 9
  // among the first 17 gives the general one, otherwise the check character is named. The 0x7f
  // limit is needed because isDigit also accepts digits of other scripts, such as full-width ones.
  for (int i = 0; i < 17; ++i)
    if (!(*id)[i].isDigit() || (*id)[i].unicode() > 0x7f)
      return QStringLiteral("提示:请正确填写身份证编号！");
  return QStringLiteral("提示:身份证编号校验位错误！");
}

}  // namespace

frmMHAdd::frmMHAdd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setModal(false);
  SSTab1 = new ctl::SSTab(this);
  QWidget* basic = SSTab1->AddTab(QStringLiteral("基本信息"));
  QWidget* archive = SSTab1->AddTab(QStringLiteral("档案信息"));

  cboTownship = new QComboBox(basic);
  cboVillage = new QComboBox(basic);
  cboGroup = new QComboBox(basic);
  // Editable, because the list offers only groups already stored for the village and a new one
  // must be typed.
  cboGroup->setEditable(true);
  txtName = new QLineEdit(basic);
  txtDeputy = new QLineEdit(basic);
  cmdDeputy = new QPushButton(QStringLiteral("..."), basic);
  txtIdCard = new QLineEdit(basic);
  txtCard = new QLineEdit(basic);
  txtAddress = new QLineEdit(basic);
  cmdAddress = new QPushButton(QStringLiteral("..."), basic);
  txtRemark = new QPlainTextEdit(basic);
  txtRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtRemark->setFixedHeight(Pixels(1200));
  for (QPushButton* b : {cmdDeputy, cmdAddress}) {
    b->setAutoDefault(false);
    b->setFixedWidth(Pixels(400));
  }
  for (QWidget* w : std::initializer_list<QWidget*>{cboTownship, cboVillage, cboGroup, txtName,
                                                    txtDeputy, txtIdCard, txtCard, txtAddress})
    w->setMinimumWidth(Pixels(3600));

  auto* grid = new QGridLayout(basic);
  int row = 0;
  // Puts one caption and its box on the next grid row. A box without a button spans the button's
  // column too, so the right edges line up.
  auto put = [&](QLabel* label, QWidget* box, QWidget* button = nullptr) {
    grid->addWidget(label, row, 0,
                    Qt::AlignRight | (box == txtRemark ? Qt::AlignTop : Qt::AlignVCenter));
    grid->addWidget(box, row, 1, 1, button ? 1 : 2);
    if (button) grid->addWidget(button, row, 2);
    ++row;
  };
  put(Caption(QStringLiteral("苏木乡镇："), basic, true), cboTownship);
  put(Caption(QStringLiteral("嘎查村："), basic, true), cboVillage);
  put(Caption(QStringLiteral("组社："), basic), cboGroup);
  put(Caption(QStringLiteral("单位或个人："), basic, true), txtName);
  put(Caption(QStringLiteral("法定代表人："), basic), txtDeputy, cmdDeputy);
  put(Caption(QStringLiteral("身份证编号："), basic), txtIdCard);
  put(Caption(QStringLiteral("一卡通号："), basic), txtCard);
  put(Caption(QStringLiteral("通讯地址："), basic), txtAddress, cmdAddress);
  put(Caption(QStringLiteral("备注："), basic), txtRemark);

  txtFileNumber = new QLineEdit(archive);
  txtFilePages = new QLineEdit(archive);
  dtpFileDate = new ctl::DTPicker(archive);
  dtpFileDate->SetCheckBox(true);  // a household may have no archive date
  auto* archiveGrid = new QGridLayout(archive);
  archiveGrid->addWidget(Caption(QStringLiteral("文件编号："), archive), 0, 0, Qt::AlignRight);
  archiveGrid->addWidget(txtFileNumber, 0, 1);
  archiveGrid->addWidget(Caption(QStringLiteral("文件页数："), archive), 1, 0, Qt::AlignRight);
  archiveGrid->addWidget(txtFilePages, 1, 1);
  archiveGrid->addWidget(Caption(QStringLiteral("文件日期："), archive), 2, 0, Qt::AlignRight);
  archiveGrid->addWidget(dtpFileDate, 2, 1);
  archiveGrid->setRowStretch(3, 1);

  // Each box carries the column of 林户 it edits.
  const struct {
    QWidget* box;
    const char* column;
  } bound[] = {{cboGroup, "组社"},        {txtName, "单位或个人"},     {txtDeputy, "法定代表人"},
               {txtIdCard, "身份证编号"}, {txtCard, "一卡通号"},       {txtAddress, "通讯地址"},
               {txtRemark, "备注"},       {txtFileNumber, "文件编号"}, {txtFilePages, "文件页数"},
               {dtpFileDate, "文件日期"}};
  // The tag is what ties a box to its column: BoxOf searches by it to find the box of a refused
  // value. Township and village get none, because they are stored together as the one code 嘎查村编号,
  // which cmdSave_Click adds by hand. A new bound box must be entered here and in BoundControls.
  for (const auto& b : bound) VBSQL::SetTag(b.box, QString::fromUtf8(b.column));

  lblStatus = new QLabel(this);
  lblStatus->setStyleSheet(QStringLiteral("color: red"));
  cmdSave = new QPushButton(QStringLiteral("添加"), this);
  vb::Declare(cmdSave, vb::Effect::Saves);
  cmdSave->setDefault(true);
  cmdReturn = new QPushButton(QStringLiteral("返回"), this);
  cmdReturn->setAutoDefault(false);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblStatus, 1);
  bottom->addWidget(cmdSave);
  bottom->addWidget(cmdReturn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SSTab1);
  layout->addLayout(bottom);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // currentIndexChanged also fires when code sets the index. Form_Load relies on that to fill the
  // dependent lists, and blocks it while a list is being rebuilt.
  connect(cboTownship, &QComboBox::currentIndexChanged, this, &frmMHAdd::cboTownship_Click);
  connect(cboVillage, &QComboBox::currentIndexChanged, this, &frmMHAdd::cboVillage_Click);
  connect(cmdDeputy, &QPushButton::clicked, this, &frmMHAdd::cmdDeputy_Click);
  connect(cmdAddress, &QPushButton::clicked, this, &frmMHAdd::cmdAddress_Click);
  connect(cmdSave, &QPushButton::clicked, this, &frmMHAdd::cmdSave_Click);
  connect(cmdReturn, &QPushButton::clicked, this, &QWidget::close);
  Edits = new UnsavedEdits(this);
  Edits->SavedBy({cmdSave});
}

frmMHAdd* frmMHAdd::Instance() { return TheWindow(); }

frmMHAdd* frmMHAdd::ShowFor(QWidget* owner, int editType, const QString& selectId,
                            std::function<void(const QString& id)> reloadTree,
                            Layers layers) {
  QPointer<frmMHAdd>& w = TheWindow();
  SingleWindowOf(w, owner, [owner] { return new frmMHAdd(owner); });
  // When the user keeps the edits, this returns before any field below is changed, so mode, id and
  // callback still belong to the household on screen.
  if (w->isVisible() && !w->Edits->MayLeave()) {
    ShowCentred(w);
    return w;
  }
  w->EditType = editType;
  w->SelectID = editType == 0 ? QString() : selectId;
  w->frm = std::move(reloadTree);
  w->ProjectLayers = std::move(layers);
  // Form_Load reads EditType and SelectID, so it must follow their assignment.
  w->Form_Load();
  w->adjustSize();
  ShowCentred(w);
  return w;
}

VBSQL::Controls frmMHAdd::BoundControls() const {
  return {
      VBSQL::Element(QList<QWidget*>{cboGroup, txtName, txtDeputy, txtIdCard, txtCard, txtAddress,
                                     txtRemark, txtFileNumber, txtFilePages, dtpFileDate})};
}

// Searches by tag. A column such as 嘎查村编号 or 编号 has no box, and the caller must be ready for
// nullptr.
QWidget* frmMHAdd::BoxOf(const QString& column) const {
  for (const VBSQL::Element& e : BoundControls())
    for (QWidget* w : e.members)
      if (VBSQL::Tag(w) == column) return w;
  return nullptr;
}

void frmMHAdd::SetStatus(const QString& text) { lblStatus->setText(text); }

void frmMHAdd::Form_Load() {
  SSTab1->SetTab(kBasicTab);
  {
    // The first item added to an empty combo box becomes the current one. Without the blocker that
    // would run cboTownship_Click in the middle of the fill.
    const QSignalBlocker block(cboTownship);
    cboTownship->clear();
    mTownshipCodes.clear();
    ado::Recordset rs;
    if (myDbProject().Query(QStringLiteral("select distinct 苏木镇编号,苏木镇 from 视图_地区管理 "
                                           "where 苏木镇编号 like ?"),
                            QVariantList{myUnitCode() + QLatin1Char('%')}, rs, true)) {
      const VBNormal& normal = myVBNormal();
      for (; !rs.Eof(); rs.MoveNext()) {
        // Code and name are appended in the same pass, which keeps index i of the code list and of
        // the combo box on the same township.
        mTownshipCodes << normal.FieldValue(rs.Fields(0));
        cboTownship->addItem(normal.FieldValue(rs.Fields(1)));
      }
    }
    cboTownship->setCurrentIndex(-1);
  }
  // Called by hand, because the index was set to -1 while signals were blocked.
  cboTownship_Click();  // empties the village list and the 组社 box
  myVBSQL().ClearControlsValue(BoundControls());
  // Today is offered once the box is ticked; unticked, no date is stored.
  dtpFileDate->SetValue(QDate::currentDate());
  dtpFileDate->SetValue(QVariant());

  if (EditType > 0) {
    ado::Recordset rs;
    if (myDbProject().Query(QStringLiteral("select * from 视图_林户 where 编号=?"),
                            QVariantList{SelectID}, rs, true) &&
        !rs.Eof()) {
      const VBNormal& normal = myVBNormal();
      // Signals are live here: choosing the township fills the village list at once, so the
      // village can be looked up in the next step. A name that is not found gives -1 and leaves
      // the list without a choice.
      cboTownship->setCurrentIndex(cboTownship->findText(
          normal.FieldValue(rs.Fields(QStringLiteral("苏木镇"))), Qt::MatchExactly));
      cboVillage->setCurrentIndex(cboVillage->findText(
          normal.FieldValue(rs.Fields(QStringLiteral("嘎查村"))), Qt::MatchExactly));
      // Comes after both choices, because cboVillage_Click empties the 组社 box and would wipe out
      // the stored group.
      myVBSQL().SetControlsValue(rs, BoundControls());
    }
  }

  cmdSave->setEnabled(Roles::IsClerk() && (EditType == 0 || EditType == 1));
  const bool adding = EditType == 0;
  cmdSave->setText(adding ? QStringLiteral("添加") : QStringLiteral("修改"));
  setWindowTitle(adding ? QStringLiteral("添加林户") : QStringLiteral("修改林户"));
  SetStatus(adding ? QStringLiteral("提示:请填写完整后点击[添加]按钮")
                   : QStringLiteral("提示:请填写完整后点击[修改]按钮"));
  // Comes last, so that the values filled in above do not count as edits of the user.
  Edits->Loaded();
}

// Rebuilds the villages of the chosen township, with signals blocked as in Form_Load. Without a
// township the list stays empty, and the call at the end then empties the 组社 box as well.
void frmMHAdd::cboTownship_Click() {
  {
    const QSignalBlocker block(cboVillage);
    cboVillage->clear();
    mVillageCodes.clear();
    const int i = cboTownship->currentIndex();
    if (i >= 0 && i < mTownshipCodes.size()) {
      ado::Recordset rs;
      if (myDbProject().Query(QStringLiteral("select distinct 嘎查村编号,嘎查村 from 视图_地区管理 "
                                             "where 苏木镇编号=?"),
                              QVariantList{mTownshipCodes.at(i)}, rs, true)) {
        const VBNormal& normal = myVBNormal();
        for (; !rs.Eof(); rs.MoveNext()) {
          mVillageCodes << normal.FieldValue(rs.Fields(0));
          cboVillage->addItem(normal.FieldValue(rs.Fields(1)));
        }
      }
    }
    cboVillage->setCurrentIndex(-1);
  }
  cboVillage_Click();
}

void frmMHAdd::cboVillage_Click() {
  cboGroup->clear();
  cboGroup->setEditText(QString());
  const int i = cboVillage->currentIndex();
  // An index of -1 means no village is chosen; the box has been emptied by then, and there is no
  // code to query with.
  if (i < 0 || i >= mVillageCodes.size()) return;
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select distinct 组社 from 林户 where 嘎查村编号=?"),
                          QVariantList{mVillageCodes.at(i)}, rs, true))
    myVBNormal().ComboAddList3(cboGroup, rs, QStringLiteral("组社"));
  // Filling the list selects its first entry; the choice is undone because the groups are
  // suggestions and 组社 may stay empty.
  cboGroup->setCurrentIndex(-1);
  cboGroup->setEditText(QString());
}

void frmMHAdd::cmdDeputy_Click() { txtDeputy->setText(txtName->text()); }

void frmMHAdd::cmdAddress_Click() {
  // Joins unit, township, village and group without separators; a part not chosen adds nothing.
  // Whatever stood in the address box is replaced.
  txtAddress->setText(myUnitName() + cboTownship->currentText() + cboVillage->currentText() +
                      cboGroup->currentText());
}

void frmMHAdd::Refuse(const QString& text, int tab, QWidget* box) {
  SetStatus(text);
  // The tab is changed before the focus is set, as a box on a hidden page cannot show the cursor.
  SSTab1->SetTab(tab);
  box->setFocus();
}

// The checks run from cheap to costly: single boxes, then the fit of the whole record, then the
// search for a duplicate. Each refusal returns at once, so the table is untouched until the insert
// or update near the end.
void frmMHAdd::cmdSave_Click() {
  const bool adding = EditType == 0;
  if (!adding && EditType != 1) return;  // shown only: nothing is written
  // Checked here as well as in Form_Load, since this method is public and can be called without
  // the button.
  if (!Roles::IsClerk()) {
    SetStatus(QStringLiteral("提示:") + Roles::RefusalText());
    return;
  }
  if (txtName->text().isEmpty())
    return Refuse(QStringLiteral("提示:请填写单位或个人！"), kBasicTab, txtName);
  QString idCard = txtIdCard->text();
  if (!idCard.isEmpty()) {
    const QString refusal = IdCardRefusal(&idCard);
    if (!refusal.isEmpty()) return Refuse(refusal, kBasicTab, txtIdCard);
    // Written back before the record is built, because AddRecord_Controls below takes its values
    // from the boxes.
    txtIdCard->setText(idCard);
  }
  if (cboTownship->currentIndex() < 0)
    return Refuse(QStringLiteral("提示:请选择苏木镇！"), kBasicTab, cboTownship);
  const int village = cboVillage->currentIndex();
  if (village < 0 || village >= mVillageCodes.size())
    return Refuse(QStringLiteral("提示:请选择嘎查村！"), kBasicTab, cboVillage);
  // An empty box passes; only text that is not a number is refused. The same goes for the page
  // count.
  if (!txtFileNumber->text().isEmpty() && !vb::IsNumeric(txtFileNumber->text()))
    return Refuse(QStringLiteral("提示:文件编号为数字！"), kArchiveTab, txtFileNumber);
  if (!txtFilePages->text().isEmpty() && !vb::IsNumeric(txtFilePages->text()))
    return Refuse(QStringLiteral("提示:文件页数为数字！"), kArchiveTab, txtFilePages);

  VBSQL& record = myVBSQL();
  record.NewRecords(&myDbProject(), QStringLiteral("林户"));
  record.AddRecord_Controls(BoundControls());
  record.AddRecord(QStringLiteral("嘎查村编号"), mVillageCodes.at(village));
  // The id is made before the insert, so the window can go on with it afterwards and hand it to
  // the callback without reading the row back.
  const QString newId = adding ? myVBApi().SoleID() : QString();
  if (adding) record.AddRecord(QStringLiteral("编号"), newId);

  // Every value must fit its column, and the layer fields it is copied into
  // once the household has patches, before anything is written.
  FieldCheck::Refusal bad = FieldCheck::RecordRefusal(record);
  // The layers are tested only when the columns accept the record and the opener has supplied a
  // layer function.
  if (bad.IsEmpty() && ProjectLayers)
    bad = FieldCheck::HouseholdLayerRefusal(ProjectLayers(), record.FieldNames(), record.Values());
  if (!bad.IsEmpty()) {
    // The refused column decides where the user is sent: 文件页数 opens the archive tab, 通讯地址 the
    // basic one. A column without a box falls back to the village list.
    QWidget* box = BoxOf(bad.field);
    const bool archive = box == txtFileNumber || box == txtFilePages || box == dtpFileDate;
    return Refuse(bad.text, archive ? kArchiveTab : kBasicTab, box ? box : cboVillage);
  }

  if (!idCard.isEmpty()) {
    // Looks for a stored household by identity number and name together. On a change the
    // household's own row is left out by its 编号; otherwise it would be found as a duplicate of
    // itself.
    const bool duplicate =
        adding ? BoundRecord::Exists(record,
                                     {QStringLiteral("身份证编号"), QStringLiteral("单位或个人")})
               : BoundRecord::Exists(record,
                                     {QStringLiteral("身份证编号"), QStringLiteral("单位或个人")},
                                     QStringLiteral("编号<>?"), {SelectID});
    if (duplicate)
      return Refuse(QStringLiteral("提示:该林户已存在,身份证编号重复！"), kBasicTab, txtIdCard);
  }

  if (adding) {
    if (!BoundRecord::Insert(record)) return SetStatus(QStringLiteral("提示:添加失败！"));
    // The window now shows the household it added: a further press changes
    // that household instead of adding it once more.
    EditType = 1;
    SelectID = newId;
    cmdSave->setText(QStringLiteral("修改"));
    setWindowTitle(QStringLiteral("修改林户"));
    SetStatus(QStringLiteral("提示:添加成功！"));
  } else {
    if (!BoundRecord::Update(record, QStringLiteral("编号=?"), {SelectID}))
      return SetStatus(QStringLiteral("提示:修改失败！"));
    SetStatus(QStringLiteral("提示:修改成功！"));
    // Runs after the update, so that the regrouping works on the values just stored.
    mFunction::GroupHouseholdCertificates(SelectID);
  }
  Edits->Saved();
  // Reached only after a successful write. SelectID is right in both cases, as the add branch has
  // set it to the new id.
  if (frm) frm(SelectID);
}

// An Enter that reaches the window comes from a box or a button that does not
// take it (the save button takes its own).
void frmMHAdd::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QDialog::keyPressEvent(event);
    return;
  }
  // Enter is taken here and not passed to QDialog, which would press the default button and save
  // without the question. Other keys, Escape among them, still go to QDialog.
  event->accept();
  if (!cmdSave->isVisible() || !cmdSave->isEnabled()) return;
  const QString question = EditType == 0 ? QStringLiteral("是否添加该林户？") : QStringLiteral("是否保存修改？");
  // A yes goes through the button, so the save takes the same path as a mouse click.
  if (vb::MsgBox(question, vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored, QStringLiteral("提示")) == vb::vbYes)
    cmdSave->click();
}
