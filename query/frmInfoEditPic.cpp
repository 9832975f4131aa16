/*
 * Edits a field whose text is the path of a picture, with a preview scaled from the file. LoadForm
 * fills the window from the public members, so the caller sets those first; from then on Text1
 * holds the working value, and browse, delete and restore change only that text and the preview.
 * Command4_Click alone hands the text to FieldEditing::SaveValue and then has the owner reload.
 * FieldValue is not changed here, and the restore button relies on that.
 */
#include "query/frmInfoEditPic.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "query/FieldEditing.h"

namespace {

const QString kTitle = QStringLiteral("提示");

void Say(const QString& text) { vb::MsgBox(text, vb::vbInformation, kTitle); }

}  // namespace

frmInfoEditPic::frmInfoEditPic(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("编辑照片属性"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);

  Image1 = new QLabel(this);
  // The pixmap is stretched to the label, so the label's own size must carry the picture's
  // proportions; ShowPhoto sets it for that reason.
  Image1->setScaledContents(true);
  Image1->setFixedSize(vb::Screen::PxX(kSideTwips), vb::Screen::PxY(kSideTwips));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1 = new QLabel(this);
  Text1 = new QLineEdit(this);
  Command8 = new QPushButton(QStringLiteral("浏览"), this);
  Command7 = new QPushButton(QStringLiteral("删除"), this);
  vb::Declare(Command7, vb::Effect::Changes);
  Command2 = new QPushButton(QStringLiteral("恢复"), this);
  Command4 = new QPushButton(QStringLiteral("保存"), this);
  vb::Declare(Command4, vb::Effect::Saves);
  Command1 = new QPushButton(QStringLiteral("返回"), this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(Image1, 0, Qt::AlignLeft | Qt::AlignTop);
  // The path box has the width of the window to itself; the buttons follow
  // on a row of their own under it.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 0, 4, 0);
  row->addWidget(Label1);
  row->addWidget(Text1, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 0, 4, 0);
  buttons->addStretch();
  // QDialog makes its buttons auto-default, and Enter in the path box would then click one of
  // them.
  for (QPushButton* b : {Command8, Command7, Command2, Command4, Command1}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  resize(vb::Screen::PxX(6495), std::max(vb::Screen::PxY(6945), layout->sizeHint().height()));

  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { close(); });
}

frmInfoEditPic::~frmInfoEditPic() = default;

frmInfoEditPic* frmInfoEditPic::Instance() {
  // The QPointer turns null when a parent deletes the window, and the next call then makes a new
  // one.
  static QPointer<frmInfoEditPic> window;
  if (!window) window = new frmInfoEditPic;
  return window;
}

void frmInfoEditPic::LoadForm() {
  if (!FieldEditing::PositionRecord(mRs.get(), RsIndex)) {
    close();
    return;
  }
  Label1->setText(FieldName + QStringLiteral("："));
  Text1->setText(FieldValue);
  // The window is reused, so the last photo goes first. The file test before ShowPhoto keeps an
  // empty or outdated path from raising a message on opening: the preview just stays blank.
  ClearPhoto();
  if (QFileInfo(Text1->text()).isFile()) ShowPhoto();
  CentreOnScreen(this);
  FieldEditing::ShowOver(this, OwnerForm);
  if (OwnerForm) OwnerForm->activateWindow();
}

void frmInfoEditPic::ClearPhoto() {
  Image1->clear();
  Image1->setFixedSize(vb::Screen::PxX(kSideTwips), vb::Screen::PxY(kSideTwips));
}

bool frmInfoEditPic::ShowPhoto() {
  const QString path = Text1->text();
  // Only a regular file is read, and only as a picture.
  QString error;
  QImage image;
  if (!QFileInfo(path).isFile()) {
    error = QStringLiteral("找不到文件“") + path + QStringLiteral("”");
  } else {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the width and height measured below are those
    // of the upright picture.
    reader.setAutoTransform(true);
    image = reader.read();
    if (image.isNull()) error = reader.errorString();
  }
  if (image.isNull() || image.width() <= 0) {
    vb::MsgBox(QStringLiteral("错误提示：") + error, vb::vbInformation, kTitle);
    return false;
  }
  // The longer side gets the full 6500 twips. A 4000 by 3000 picture has r = 0.75 and becomes 6500
  // by 4875; a 3000 by 4000 one has r = 1.33 and becomes 4875 by 6500. The width test above keeps
  // this division from meeting zero.
  const double r = double(image.height()) / image.width();
  const double w = r >= 1 ? kSideTwips / r : kSideTwips;
  const double h = r >= 1 ? kSideTwips : r * kSideTwips;
  Image1->setFixedSize(vb::Screen::PxX(w), vb::Screen::PxY(h));
  Image1->setPixmap(QPixmap::fromImage(image));
  return true;
}

void frmInfoEditPic::Command8_Click() {
  const QString chosen = myVBDialog().OpenDialog(
      QStringLiteral("所有文件"), QStringLiteral("*"),
      QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)|*.JPG;*.BMP;*.GIF|(*.JPG)|*.JPG|(*.BMP)|*.BMP|(*.GIF)|*.GIF"),
      QStringLiteral("选择照片文件"), 0, QString(), Text1->text());
  if (!chosen.trimmed().isEmpty()) Text1->setText(chosen);
  ShowPhoto();
}

void frmInfoEditPic::Command7_Click() {
  // Only the box and the preview are emptied; the record keeps its path until the empty text is
  // saved, and the picture file is not touched.
  Text1->clear();
  ClearPhoto();
}

void frmInfoEditPic::Command2_Click() {
  Text1->setText(FieldValue);
  if (QFileInfo(FieldValue).isFile()) ShowPhoto();
}

void frmInfoEditPic::Command4_Click() {
  using FieldEditing::Outcome;
  const FieldEditing::Result r = FieldEditing::SaveValue(mRs, FieldName, Text1->text(), ProjectLayers);
  // The first four outcomes return and leave the owner's list alone; Saved and Shortened break out
  // of the switch and reach ReloadOwner.
  switch (r.outcome) {
    case Outcome::NotUpdatable:
      Say(QStringLiteral("保存失败！"));
      return;
    case Outcome::TooWide:
      Say(QStringLiteral("保存失败:照片路径字符串长度超出字段宽度！"));
      return;
    case Outcome::Refused:
    case Outcome::Failed:
      Say(QStringLiteral("错误提示：") + r.Text);
      return;
    case Outcome::Saved:
      Say(QStringLiteral("保存成功！"));
      break;
    case Outcome::Shortened:
      Say(QStringLiteral("保存失败:照片路径字符串长度超出字段宽度！"));
      break;
  }
  FieldEditing::ReloadOwner(OwnerForm);
}

void frmInfoEditPic::closeEvent(QCloseEvent* e) {
  QDialog::closeEvent(e);
  if (OwnerForm) OwnerForm->activateWindow();
}
