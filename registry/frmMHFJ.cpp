#include "registry/frmMHFJ.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBApi.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/FieldCheck.h"

namespace {

QPointer<frmMHFJ>& TheWindow() {
  static QPointer<frmMHFJ> window;
  return window;
}

int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

}  // namespace

frmMHFJ::frmMHFJ(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("附件信息"));
  setAttribute(Qt::WA_DeleteOnClose, false);

  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("名称"), 1440);
  ListView1->ColumnHeaders().Add(QStringLiteral("类型"), 1200);
  ListView1->ColumnHeaders().Add(QStringLiteral("上传时间"), 1200);
  ListView1->ColumnHeaders().Add(QStringLiteral("扩展名"), 800);
  ListView1->setMinimumWidth(Pixels(1440 + 1200 + 1200 + 800 + 400));

  Image1 = new QLabel(this);
  Image1->setFrameShape(QFrame::Box);
  Image1->setScaledContents(true);
  Image1->setMinimumSize(Pixels(5000), Pixels(4000));

  lblStatus = new QLabel(QStringLiteral("提示:-"), this);
  lblStatus->setStyleSheet(QStringLiteral("color: red"));
  lblStatus->setMinimumWidth(Pixels(2600));
  cboType = new QComboBox(this);
  cboType->setEditable(true);
  cboType->addItems({QStringLiteral("身份证"), QStringLiteral("户主照片"), QStringLiteral("草原证")});
  cboType->setCurrentIndex(-1);
  cboType->setEditText(QString());
  cboType->setMinimumWidth(Pixels(1500));
  txtName = new QLineEdit(this);
  txtName->setMinimumWidth(Pixels(2000));
  cmdSave = new QPushButton(QStringLiteral("保存"), this);
  vb::Declare(cmdSave, vb::Effect::Saves);
  cmdSave->setEnabled(false);
  cmdDelete = new QPushButton(QStringLiteral("删除"), this);
  vb::Declare(cmdDelete, vb::Effect::Changes);
  cmdBrowse = new QPushButton(QStringLiteral("浏览"), this);
  cmdSaveAs = new QPushButton(QStringLiteral("另存"), this);
  cmdReturn = new QPushButton(QStringLiteral("返回"), this);

  auto* top = new QHBoxLayout;
  top->addWidget(ListView1, 1);
  top->addWidget(Image1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblStatus, 1);
  bottom->addWidget(new QLabel(QStringLiteral("附件类型:"), this));
  bottom->addWidget(cboType);
  bottom->addWidget(new QLabel(QStringLiteral("附件名称:"), this));
  bottom->addWidget(txtName);
  for (QPushButton* b : {cmdSave, cmdDelete, cmdBrowse, cmdSaveAs, cmdReturn}) {
    b->setAutoDefault(false);
    bottom->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  connect(ListView1, &ctl::ListView::ItemClick, this, [this](ctl::ListItem item) { SelectItem(item); });
  connect(ListView1, &ctl::ListView::ItemCheck, this, [this](ctl::ListItem item) { SelectItem(item); });
  // Only what the user types is copied into the name: a pick from the list
  // and a fill from the selected row do not edit the line.
  connect(cboType->lineEdit(), &QLineEdit::textEdited, txtName, &QLineEdit::setText);
  connect(cmdSave, &QPushButton::clicked, this, &frmMHFJ::Save);
  connect(cmdDelete, &QPushButton::clicked, this, &frmMHFJ::Delete);
  connect(cmdBrowse, &QPushButton::clicked, this, &frmMHFJ::Browse);
  connect(cmdSaveAs, &QPushButton::clicked, this, &frmMHFJ::SaveAs);
  connect(cmdReturn, &QPushButton::clicked, this, &QWidget::close);
  Edits = new UnsavedEdits(this);
  Edits->SavedBy({cmdSave});
}

frmMHFJ* frmMHFJ::Instance() { return TheWindow(); }

void frmMHFJ::ShowFor(QWidget* owner, const QString& householdId) {
  QPointer<frmMHFJ>& w = TheWindow();
  if (!w) w = new frmMHFJ(owner);
  else if (w->parentWidget() != owner) w->setParent(owner, w->windowFlags());
  if (w->isVisible() && !w->Edits->MayLeave()) {
    ShowCentred(w);
    return;
  }
  // A new opening starts afresh, so that nothing selected for the household
  // shown before can be saved into this one.
  w->SelectID = householdId;
  w->mCurrentID.clear();
  w->mCurrentExpand.clear();
  w->ClearPicture();
  w->cboType->setCurrentIndex(-1);
  w->cboType->setEditText(QString());
  w->txtName->clear();
  w->SetStatus(QStringLiteral("提示:-"));
  w->cmdSave->setEnabled(false);
  w->LoadList();
  w->Edits->Loaded();
  w->adjustSize();
  ShowCentred(w);
}

bool frmMHFJ::CanEdit() { return Roles::IsClerk(); }

void frmMHFJ::SetStatus(const QString& text) { lblStatus->setText(text); }

void frmMHFJ::LoadList() {
  ListView1->ListItems().Clear();
  ado::Recordset rs;
  if (myDbProject().Query(
          QStringLiteral("select 编号,名称,类型,上传时间,扩展名 from 附件 where 林户编号=? order by 类型"),
          QVariantList{SelectID}, rs, true)) {
    const VBNormal& normal = myVBNormal();
    for (; !rs.Eof(); rs.MoveNext()) {
      const ctl::ListItem item = ListView1->ListItems().Add();
      for (const char* column : {"名称", "类型", "上传时间", "扩展名"}) {
        const QString name = QString::fromUtf8(column);
        normal.SetListViewValue(*ListView1, item, name, normal.FieldValue(rs.Fields(name)));
      }
      item.SetTag(normal.FieldValue(rs.Fields(QStringLiteral("编号"))));
    }
  }
  const bool edit = CanEdit();
  for (QPushButton* b : {cmdBrowse, cmdSave, cmdDelete, cmdSaveAs}) b->setEnabled(edit);
}

void frmMHFJ::SelectItem(const ctl::ListItem& item) {
  if (item.IsNothing() || !Edits->MayLeave()) return;
  mListView::CheckOnly(item);
  const VBNormal& normal = myVBNormal();
  mCurrentID = item.Tag().toString();
  mCurrentExpand = normal.GetListViewValue(*ListView1, item, QStringLiteral("扩展名"));
  txtName->setText(normal.GetListViewValue(*ListView1, item, QStringLiteral("名称")));
  cboType->setEditText(normal.GetListViewValue(*ListView1, item, QStringLiteral("类型")));
  const bool edit = CanEdit();
  cmdSave->setEnabled(edit);
  cmdDelete->setEnabled(edit);

  ClearPicture();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 文件 from 附件 where 编号=?"), QVariantList{mCurrentID},
                          rs, false) &&
      !rs.Eof())
    ShowPicture(rs.Fields(0).Value().toByteArray());
  Edits->Loaded();
}

void frmMHFJ::ClearPicture() {
  mPicture.clear();
  Image1->clear();
}

void frmMHFJ::ShowPicture(const QByteArray& bytes) {
  QPixmap picture;
  if (bytes.isEmpty() || !picture.loadFromData(bytes)) {
    ClearPicture();
    return;
  }
  mPicture = bytes;
  Image1->setPixmap(picture);
}

void frmMHFJ::Browse() {
  if (!CanEdit()) return;
  const QString path =
      myVBDialog()
          .OpenDialog(QString(), QString(),
                      QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)|*.JPG;*.BMP;*.GIF|(*.JPG)|*.JPG|"
                                     "(*.BMP)|*.BMP|(*.GIF)|*.GIF"),
                      QStringLiteral("选择照片文件"), 1, QString(), QString())
          .trimmed();
  if (path.isEmpty()) return;
  QFile file(path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  QPixmap picture;
  if (bytes.isEmpty() || !picture.loadFromData(bytes)) {
    // Nothing changes: the attachment shown stays the one the buttons act on.
    SetStatus(QStringLiteral("提示:无法读取图片文件！"));
    return;
  }
  mPicture = bytes;
  Image1->setPixmap(picture);
  cmdSave->setEnabled(true);
  cmdDelete->setEnabled(false);
  mCurrentID.clear();
  mCurrentExpand = myVBFile().PathToNameExpand(path);
  // A picture chosen and not yet saved is an edit of the window.
  Edits->SetModified();
}

bool frmMHFJ::StorePicture() {
  if (mPicture.isEmpty()) return true;  // nothing to store
  return myDbProject().Query(QStringLiteral("update 附件 set 文件=? where 编号=?"),
                             QVariantList{QVariant(mPicture), mCurrentID}, false);
}

void frmMHFJ::Save() {
  if (!CanEdit()) return;
  const QString type = cboType->currentText();
  if (type.isEmpty()) {
    SetStatus(QStringLiteral("提示:请选择附件类型！"));
    cboType->setFocus();
    return;
  }
  const FieldCheck::Refusal refused = FieldCheck::TableRefusal(
      myDbProject(), QStringLiteral("附件"),
      {QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("扩展名")},
      {txtName->text(), type, mCurrentExpand});
  if (!refused.IsEmpty()) {
    SetStatus(refused.text);
    if (refused.field == QStringLiteral("名称")) txtName->setFocus();
    else if (refused.field == QStringLiteral("类型")) cboType->setFocus();
    return;
  }
  SetStatus(QStringLiteral("提示:正在保存..."));
  lblStatus->repaint();
  // The row and its picture are stored together or not at all.
  ado::Connection& c = myDbProject().Connection;
  const bool inTransaction = c.BeginTrans();
  const QString before = mCurrentID;
  bool ok;
  if (!mCurrentID.isEmpty()) {
    ok = StorePicture() &&
         myDbProject().Query(QStringLiteral("update 附件 set 名称=?,类型=?,扩展名=? where 编号=?"),
                             QVariantList{txtName->text(), type, mCurrentExpand, mCurrentID}, false);
  } else {
    const QString id = myVBApi().SoleID();
    ok = myDbProject().Query(
        QStringLiteral("insert into 附件 (编号,名称,类型,上传时间,扩展名,林户编号) values (?,?,?,?,?,?)"),
        QVariantList{id, txtName->text(), type, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                     mCurrentExpand, SelectID},
        false);
    if (ok) {
      mCurrentID = id;
      ok = StorePicture();
    }
  }
  if (ok && inTransaction) ok = c.CommitTrans();
  if (!ok) {
    if (inTransaction) c.RollbackTrans();
    mCurrentID = before;
    SetStatus(QStringLiteral("提示:保存失败！"));
    return;
  }
  LoadList();
  Edits->Saved();
  SetStatus(QStringLiteral("提示:保存成功！"));
}

void frmMHFJ::Delete() {
  if (!CanEdit() || mCurrentID.isEmpty()) return;
  if (vb::MsgBox(QStringLiteral("确定要删除吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes) return;
  myDbProject().Query(QStringLiteral("delete from 附件 where 编号=?"), QVariantList{mCurrentID}, true);
  mCurrentID.clear();
  ClearPicture();
  LoadList();
}

void frmMHFJ::SaveAs() {
  if (!CanEdit()) return;
  if (mPicture.isEmpty()) {
    SetStatus(QStringLiteral("提示:没有可保存的图片！"));
    return;
  }
  const QString expand = mCurrentExpand.isEmpty() ? QStringLiteral("JPG") : mCurrentExpand;
  const QString path = myVBDialog().SaveDialog(
      QString(), QString(),
      QStringLiteral("图片") + QStringLiteral("(*.") + expand + QStringLiteral(")|*.") + expand,
      QStringLiteral("请选择保存文件的位置"), 1, QString(), QString());
  if (path.trimmed().isEmpty()) return;
  // The stored bytes as they are: the picture keeps its own format.
  QSaveFile file(path);
  if (!vb::FileModes::Open(file) || file.write(mPicture) != mPicture.size() || !file.commit())
    SetStatus(QStringLiteral("提示:保存失败！"));
}
