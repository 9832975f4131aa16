/*
 * Creates an empty shapefile from a chosen layer standard and leaves its path in FilePath. Each
 * showing runs Form_Load, which refills the standards and resets the folder and name; picking a
 * standard proposes a free name, and Command4_Click creates the file and closes. The enabled state
 * of Command4 doubles as the result: disabled means a layer was made, and done clears FilePath
 * while it is still enabled. An existing file is replaced through CreateInPlaceOf, which keeps a
 * copy to put back.
 */
#include "map/windows/frmCreateLayer.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/SystemFolder.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "map/core/MoShapFile.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/CoordSys.h"
#include "platform/vb/Interaction.h"
#include "standards/MoLayerStandard.h"

namespace {

// An empty path gives false, which Command1_Click relies on to ignore a dialog that returned
// nothing.
bool EndsWithSeparator(const QString& path) {
  return path.endsWith(u'/') || path.endsWith(u'\\');
}

}  // namespace

frmCreateLayer::frmCreateLayer(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("新建图层"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(false);
  Combo1->setMinimumWidth(260);
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  Text1->setMinimumWidth(260);
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  auto makeButton = [this](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise; with that off, Enter in
    // the name box does not press one of them.
    b->setAutoDefault(false);
    return b;
  };
  Command2 = makeButton(QStringLiteral("系统目录"), "Command2");
  Command1 = makeButton(QStringLiteral("浏览"), "Command1");
  Command4 = makeButton(QStringLiteral("创建"), "Command4");
  Command3 = makeButton(QStringLiteral("返回"), "Command3");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("图层标准:"), this), 0, 0);
  grid->addWidget(Combo1, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("存储位置:"), this), 1, 0);
  grid->addWidget(Text1, 1, 1);
  grid->addWidget(Command2, 1, 2);
  grid->addWidget(Command1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("文件名称:"), this), 2, 0);
  grid->addWidget(Text2, 2, 1, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command4);
  buttons->addWidget(Command3);
  auto* v = new QVBoxLayout(this);
  v->addLayout(grid);
  v->addLayout(buttons);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(Combo1, Command2);
  setTabOrder(Command2, Command1);
  setTabOrder(Command1, Text2);
  setTabOrder(Text2, Command4);
  setTabOrder(Command4, Command3);

  // The activated signal comes only from the user's choice, so filling the list in Form_Load
  // proposes no name.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  // Closing a visible QDialog goes through reject() to done(), so this button, Esc and the title
  // bar all settle FilePath the same way.
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
}

frmCreateLayer::~frmCreateLayer() = default;

frmCreateLayer& frmCreateLayer::Instance() {
  static QPointer<frmCreateLayer> instance;
  if (!instance) instance = new frmCreateLayer;
  return *instance;
}

void frmCreateLayer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, such as a restore after minimising; loading
  // again then would wipe what the user has entered.
  if (event->spontaneous()) return;
  // Every showing loads the window afresh.
  Form_Load();
  CentreOnScreen(this);
}

void frmCreateLayer::Form_Load() {
  // Each showing starts afresh: nothing created yet.
  Command4->setEnabled(true);
  // Emptied before Command2_Click runs below, which would otherwise derive a free name from the
  // last showing's text.
  Text2->clear();
  Combo1->clear();
  ado::Recordset rs;
  // A failed query leaves the list empty; Command4_Click then returns at once, because no standard
  // is selected.
  if (myDbSystem().Query(QStringLiteral("select distinct 图层名称,图层类型 from 图层标准"), rs, true)) {
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
      Combo1->addItem(MoLayerStandard::StandardEntry(rs.Fields(0).Value().toString(),
                                                     rs.Fields(1).Value().toString()));
  }
  // Adding the first item to an empty combo box selects it, so the selection is removed to make
  // the user choose.
  Combo1->setCurrentIndex(-1);
  Command2_Click();
}

QString frmCreateLayer::FreeName(const QString& name) const {
  QString folder = Text1->text();
  // Without a folder there is nothing to be free of yet.
  if (folder.isEmpty()) return name;
  if (!EndsWithSeparator(folder)) folder += u'/';
  // With Road.shp in the folder, "Road" becomes the path of Road(1).shp and comes back as
  // "Road(1)"; a free name comes back unchanged.
  return myVBFile().PathToNameShort(
      myVBFile().NotRepeatFilePath(folder + name + QStringLiteral(".shp")));
}

void frmCreateLayer::Combo1_Click() {
  if (Combo1->currentIndex() < 0) return;
  Text2->setText(FreeName(Combo1->currentText()));
}

void frmCreateLayer::Command1_Click() {
  const QString folder = myVBDialog().PathDialog(this);
  if (EndsWithSeparator(folder)) Text1->setText(folder);
}

void frmCreateLayer::Command2_Click() {
  Text1->setText(mySystemFolder());
  // A name that was free in the previous folder may be taken in this one, so it is worked out
  // again.
  if (!Text2->text().trimmed().isEmpty()) Text2->setText(FreeName(Text2->text()));
}

// The new layer is made beside the existing file set, which gives way only
// once the new one is complete; a failed swap puts the old set back.
bool frmCreateLayer::CreateInPlaceOf(const QString& name, const QString& type, const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  // Both scratch folders lie beside the target, and their destructors remove them with their
  // contents on every return.
  QTemporaryDir made(folder + QStringLiteral("/.新建图层-XXXXXX"));
  QTemporaryDir kept(folder + QStringLiteral("/.原有图层-XXXXXX"));
  if (!made.isValid() || !kept.isValid()) return false;
  const QString file = QFileInfo(path).fileName();
  const QString fresh = made.path() + u'/' + file, old = kept.path() + u'/' + file;
  // Until the new set and the copy of the old one are both complete, a failure returns with the
  // existing files untouched.
  if (!myMoLayerStandard().CreateNewLayer(name, type, fresh, mo::CoordSys(), false)) return false;
  if (!MoShapFile().CopyShap(path, old)) return false;
  // The new set is copied in only if the old one was deleted; if either step fails, the lines
  // below take over.
  if (MoShapFile().DeleteShap(path) && MoShapFile().CopyShap(fresh, path)) return true;
  // Clears whatever a half-finished copy left, so that the old set is not mixed with new files.
  MoShapFile().DeleteShap(path);
  MoShapFile().CopyShap(old, path);
  return false;
}

void frmCreateLayer::Command4_Click() {
  if (Text2->text().trimmed().isEmpty() || Combo1->currentIndex() < 0) return;
  QString folder = Text1->text();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  if (!EndsWithSeparator(folder)) {
    folder += u'/';
    Text1->setText(folder);
  }
  const QString path = folder + Text2->text() + QStringLiteral(".shp");
  const bool replace = QFileInfo::exists(path);
  // Any answer but Yes returns with the window still open and its entries kept.
  if (replace && vb::MsgBox(QStringLiteral("文件[") + path + QStringLiteral("]已经存在,是否替换现有的文件？"),
                            vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes)
    return;
  const QString name = MoLayerStandard::EntryName(Combo1->currentText());
  const QString type = MoLayerStandard::EntryType(Combo1->currentText());
  if (replace ? CreateInPlaceOf(name, type, path)
              : myMoLayerStandard().CreateNewLayer(name, type, path, mo::CoordSys(), false)) {
    // Must come before close(): done() reads this state and would otherwise empty the path just
    // set.
    Command4->setEnabled(false);
    FilePath = path;
    close();
  } else {
    // The button stays enabled, so the user can try again, and leaving now reports no file.
    vb::MsgBox(QStringLiteral("创建失败！"), vb::vbInformation, QStringLiteral("提示"));
  }
}

void frmCreateLayer::done(int result) {
  // Settled before the base call, which ends the modal loop and lets the opener go on to read
  // FilePath.
  if (Command4->isEnabled()) FilePath.clear();
  QDialog::done(result);
}
