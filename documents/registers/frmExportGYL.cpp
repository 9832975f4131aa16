/*
 * Exports the public-welfare table to a workbook, optionally rebuilding the work table first. Each
 * time the window is opened, showEvent resets the inputs and LoadMapSheetLayer reopens the map
 * sheets, whose field names fill Combo1. Command5_Click replaces the map-sheet files and loads
 * them again. Command1_Click asks for the target path, runs PublicWelfare::BuildWorkTable if
 * Check1 is ticked, and goes on to ExportWorkbook only if that succeeded. mSheets is the state
 * shared between loading and exporting, and is empty when no usable layer was found.
 */
#include "documents/registers/frmExportGYL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "documents/excel/VBExcel.h"
#include "documents/registers/PublicWelfare.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "foundation/VBProgressBar.h"
#include "map/core/MoOpenShp.h"
#include "map/core/MoShapFile.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// Adding 0.5 before the cut rounds to the nearest pixel for sizes that are not negative: at 15
// twips per pixel, 100 twips are 6.67 and become 7.
int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

// A progress window of `max` steps under `caption`, moved to each value.
PublicWelfare::Progress Stepper(VBProgressBar& bar, const QString& caption) {
  // The bar can only be moved by single steps, so shown remembers how many were made. Calls with
  // 0, 3, 3 and 7 add 0, 3, 0 and 4 steps. The first call has to pass 0, since that one sets the
  // maximum and the caption. The bar is held by reference and must outlive the callback.
  return [&bar, caption, shown = -1](int value, int max) mutable {
    if (value == 0) {
      bar.SetProgressBar(0, false, max, caption);
      shown = 0;
    }
    for (; shown < value; ++shown) bar.AddProgressBar(false);
  };
}

}  // namespace

std::function<frmExportGYL::ProjectLayers()>& frmExportGYL::Layers() {
  // Empty until somebody assigns a function, so a caller has to test it before calling; an empty
  // std::function throws when called.
  static std::function<ProjectLayers()> layers;
  return layers;
}

frmExportGYL::frmExportGYL(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmExportGYL"));
  setWindowTitle(QStringLiteral("公益林明细表"));
  setModal(false);
  Frame1 = new QGroupBox(this);
  Label2 = new QLabel(QStringLiteral("无标准图幅文件:"), Frame1);
  Label2->setStyleSheet(QStringLiteral("color: red"));
  Command5 = new QPushButton(QStringLiteral("导入标准图幅文件"), Frame1);
  Command5->setAutoDefault(false);
  Combo1 = new QComboBox(Frame1);
  Text3 = new QLineEdit(QStringLiteral("9.25"), Frame1);
  Check1 = new QCheckBox(QStringLiteral("重新生成"), Frame1);
  auto* grid = new QGridLayout(Frame1);
  grid->addWidget(Label2, 0, 0, Qt::AlignRight);
  grid->addWidget(Command5, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("图幅号字段:"), Frame1), 1, 0, Qt::AlignRight);
  grid->addWidget(Combo1, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("补偿标准(元/亩):"), Frame1), 2, 0, Qt::AlignRight);
  grid->addWidget(Text3, 2, 1);
  grid->addWidget(Check1, 3, 1);
  Label3 = new QLabel(QStringLiteral("提示:-"), this);
  Label3->setStyleSheet(QStringLiteral("color: red"));
  Command1 = new QPushButton(QStringLiteral("导出"), this);
  Command1->setDefault(true);
  Command3 = new QPushButton(QStringLiteral("返回"), this);
  Command3->setAutoDefault(false);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label3, 1);
  bottom->addWidget(Command1);
  bottom->addWidget(Command3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame1, 1);
  layout->addLayout(bottom);
  setFixedSize(Pixels(4440), Pixels(2385));
  connect(Command5, &QPushButton::clicked, this, &frmExportGYL::Command5_Click);
  connect(Command1, &QPushButton::clicked, this, &frmExportGYL::Command1_Click);
  connect(Command3, &QPushButton::clicked, this, &QDialog::close);
}

frmExportGYL::~frmExportGYL() = default;

frmExportGYL* frmExportGYL::ShowWindow(QWidget* owner) {
  static QPointer<frmExportGYL> window;
  // Closing merely hides the dialog, as WA_DeleteOnClose is not set here, so the same object is
  // shown again. The QPointer becomes null if the owner deletes it, and the next call builds a new
  // one.
  if (!window) window = new frmExportGYL(owner);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void frmExportGYL::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, for example on restoring a minimised window,
  // and must not wipe what the user has typed.
  if (event->spontaneous()) return;
  // Each opening starts as a freshly loaded window.
  CentreOnScreen(this);
  Text3->setText(QStringLiteral("9.25"));
  Check1->setChecked(false);
  Status(QStringLiteral("提示:-"));
  LoadMapSheetLayer();
}

void frmExportGYL::Status(const QString& text) {
  Label3->setText(text);
  // The export runs in this thread without returning to the event loop, so a normal update would
  // not be painted until it was over.
  if (Label3->isVisible()) Label3->repaint();
}

void frmExportGYL::LoadMapSheetLayer() {
  // Starts from the state of having no map sheets, so that each early return below leaves the
  // label, the field list and mSheets in agreement.
  Label2->setText(QStringLiteral("无标准图幅文件:"));
  Combo1->clear();
  mSheets.reset();
  const QFileInfo file(PublicWelfare::MapSheetPath());
  if (!file.exists()) return;
  MoOpenShp open;
  QString folder = file.absolutePath();
  if (!open.OpenDataBase(folder, true)) return;
  std::optional<mo::MapLayer> layer = open.GetLayer(file.completeBaseName());
  const std::shared_ptr<mo::Recordset> rs = layer ? layer->Records() : nullptr;
  if (!rs) return;
  // Kept only once its records could be read. The layer is moved from here on, so the field names
  // below come from rs.
  mSheets = std::move(layer);
  const mo::TableDesc desc = rs->TableDesc();
  for (int i = 0; i < desc.FieldCount(); ++i) Combo1->addItem(desc.FieldName(i));
  // No field is preselected; Command1_Click then passes an empty sheetField.
  Combo1->setCurrentIndex(-1);
  Label2->setText(QStringLiteral("有标准图幅文件:"));
}

void frmExportGYL::Command5_Click() {
  const QString chosen = myVBDialog().OpenDialog(QStringLiteral("标准图幅"), QStringLiteral("shp"), QString(),
                                                 QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (chosen.isEmpty()) return;
  mSheets.reset();  // let go of the old files before they are replaced
  MoShapFile files;
  // A shapefile is a set of files sharing one base name. Removing the old set first keeps its
  // parts from mixing with those of the new one.
  files.DeleteShap(PublicWelfare::MapSheetPath());
  if (!files.CopyShap(chosen, PublicWelfare::MapSheetPath()))
    vb::MsgBox(QStringLiteral("标准图幅文件没有全部复制。"), vb::vbExclamation, QStringLiteral("提示"));
  // Runs after a failed copy too, so the label and the fields show what can really be opened now.
  LoadMapSheetLayer();
}

void frmExportGYL::Command1_Click() {
  const QString path = myVBDialog().SaveDialog(QStringLiteral("Excel"), QStringLiteral("xlsx"), QString(),
                                               QStringLiteral("请选择保存文件的位置"), 0, QString(),
                                               QStringLiteral("公益林明细表"));
  if (path.isEmpty()) return;
  Status(QStringLiteral("提示:正在导出..."));
  VBProgressBar bar;
  if (Check1->isChecked()) {
    // Needs a named variable: the refill inputs hold pointers into it, and it has to live until
    // BuildWorkTable returns. Without an assigned function both layers are absent and the pointers
    // are null.
    const ProjectLayers layers = Layers() ? Layers()() : ProjectLayers{};
    PublicWelfare::RefillInputs in;
    in.polygon = layers.polygon ? &*layers.polygon : nullptr;
    in.line = layers.line ? &*layers.line : nullptr;
    in.sheets = mSheets ? &*mSheets : nullptr;
    in.sheetField = Combo1->currentIndex() >= 0 ? Combo1->currentText() : QString();
    in.standard = Text3->text();
    const PublicWelfare::RefillResult refill = PublicWelfare::BuildWorkTable(in, Stepper(bar, QStringLiteral("正在生成...")));
    bar.CloseProgressBar();
    // Ends here without touching the chosen file, so a workbook is not written from a table the
    // user asked to renew.
    if (!refill.ok) {
      vb::MsgBox(QStringLiteral("生成公益林表失败：%1条语句没有执行（%2），公益林表没有改变。")
                     .arg(refill.failed)
                     .arg(refill.error),
                 vb::vbExclamation, QStringLiteral("错误信息"));
      Status(QStringLiteral("提示:导出失败!"));
      return;
    }
  }
  // With Check1 unticked this is the first step, and the workbook shows the work table as it was
  // last filled.
  const PublicWelfare::ExportResult written =
      PublicWelfare::ExportWorkbook(path, Stepper(bar, QStringLiteral("正在导出...")));
  // Closed before the result is tested, so the progress window is gone on both paths and does not
  // stand beside the error box.
  bar.CloseProgressBar();
  if (!written.status) {
    vb::MsgBox(written.status.text, vb::vbCritical, QStringLiteral("错误信息"));
    Status(QStringLiteral("提示:导出失败!"));
    return;
  }
  Status(QStringLiteral("提示:导出完毕!"));
}
