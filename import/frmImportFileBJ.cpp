/*
 * Shows a modeless window that takes patches from a workbook into the polygon layer of the open
 * project. Choosing a file leads to Recognise, which finds the usable sheets by their headings and
 * keeps only their names and the path; the import button then has ImportArchive open the file
 * again and run ArchiveImport on its tables. PatchSheet and the path box carry the choice from one
 * step to the other, and LastOutcome, LastCounts and LastError carry the result back to the button
 * handler. The coordinate system used for the import is kept in a file between windows.
 */
#include "import/frmImportFileBJ.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBDialog.h"
#include "foundation/VBProgressBar.h"
#include "import/ArchiveWorkbook.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/office/Workbook.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// The QPointer turns null by itself when the window is deleted on close, so ShowFor then makes a
// new one instead of touching a dead object.
QPointer<frmImportFileBJ> gWindow;

// Sizes here are given in twips, 1440 to the inch: the window width of 6030 is about 4.19 inches.
int Px(int twips) { return vb::Screen::PxX(twips); }

void Hint(QLabel* label, const QString& text) { label->setText(QStringLiteral("提示:") + text); }

}  // namespace

frmImportFileBJ::frmImportFileBJ(ArchiveImportLink link, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mLink(std::move(link)) {
  setWindowTitle(QStringLiteral("导入档案"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  Frame1 = new QGroupBox(this);
  Label1 = new QLabel(QStringLiteral("文件路径:"), Frame1);
  Text1 = new QLineEdit(Frame1);
  Text1->setReadOnly(true);
  Text1->setMinimumWidth(Px(3660));
  Command1 = new QPushButton(QStringLiteral("..."), Frame1);
  Command1->setFixedWidth(Px(555));
  Label2 = new QLabel(Frame1);
  Label2->setStyleSheet(QStringLiteral("color: red"));
  Hint(Label2, QStringLiteral("选择文件后点击[导入]"));
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(Label1);
  pathRow->addWidget(Text1, 1);
  pathRow->setSpacing(0);
  pathRow->addWidget(Command1);
  auto* frame = new QVBoxLayout(Frame1);
  frame->addLayout(pathRow);
  frame->addWidget(Label2);

  Command5 = new QPushButton(QStringLiteral("坐标系统"), this);
  Command2 = new QPushButton(QStringLiteral("导入"), this);
  Command4 = new QPushButton(QStringLiteral("导出模板"), this);
  Command3 = new QPushButton(QStringLiteral("返回"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command5);
  buttons->addStretch(1);
  buttons->addWidget(Command2);
  buttons->addWidget(Command4);
  buttons->addWidget(Command3);
  buttons->setSpacing(0);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Frame1);
  all->addLayout(buttons);
  resize(Px(6030), Px(1680));

  connect(Command1, &QPushButton::clicked, this, &frmImportFileBJ::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmImportFileBJ::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &frmImportFileBJ::Command3_Click);
  connect(Command4, &QPushButton::clicked, this, &frmImportFileBJ::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &frmImportFileBJ::Command5_Click);
  // Comes last because it sets the tooltip of Command5, which must exist by then.
  LoadImportCoordSys();
}

frmImportFileBJ::~frmImportFileBJ() = default;

// Keeps at most one window: a second call brings the open one to the front, and that one goes on
// with the link it was made with. The window deletes itself on close, so callers must not hold the
// returned pointer beyond that.
frmImportFileBJ* frmImportFileBJ::ShowFor(QWidget* owner, ArchiveImportLink link) {
  if (!gWindow) gWindow = new frmImportFileBJ(std::move(link), owner);
  gWindow->show();
  gWindow->raise();
  gWindow->activateWindow();
  return gWindow;
}

frmImportFileBJ* frmImportFileBJ::Instance() { return gWindow; }

// Judges the current sheet of mExcel, not one passed in, so the caller has to activate a sheet
// first. Without an open workbook or a current sheet the answer is false.
bool frmImportFileBJ::IsPatchSheet() const {
  office::Workbook* book = mExcel.Workbook();
  const office::Sheet* sheet = book ? book->SheetAt(mExcel.CurrentSheet()) : nullptr;
  return sheet && ArchiveWorkbook::HasHeadings(*sheet, ArchiveWorkbook::PatchHeadings());
}

bool frmImportFileBJ::IsCoOwnerSheet() const {
  office::Workbook* book = mExcel.Workbook();
  const office::Sheet* sheet = book ? book->SheetAt(mExcel.CurrentSheet()) : nullptr;
  return sheet && ArchiveWorkbook::HasHeadings(*sheet, ArchiveWorkbook::CoOwnerHeadings());
}

void frmImportFileBJ::Command1_Click() {
  // Disabled until the file is recognised, so a second click cannot start another choice
  // meanwhile.
  Command1->setEnabled(false);
  const QString path = myVBDialog().OpenDialog(
      QStringLiteral("工程文件"), QStringLiteral("xlsx"),
      QStringLiteral("工程文件(*.xlsx;*.xls)|*.xlsx;*.xls"), QStringLiteral("请选择打开文件的位置"), 1,
      QString(), QString());
  // An empty path means that no file was chosen; the file recognised before then stays in force.
  if (!path.isEmpty()) Recognise(path);
  Command1->setEnabled(true);
}

// Leaves either a patch sheet name together with its path, or both empty; Command2_Click relies on
// that pair. The old names are cleared first, so a file that is refused cannot be imported under
// the sheet names of the one before.
void frmImportFileBJ::Recognise(const QString& path) {
  Hint(Label2, QStringLiteral("正在识别..."));
  PatchSheet.clear();
  CoOwnerSheet.clear();
  const office::Status opened = mExcel.OpenWorkbook(path);
  if (opened) {
    for (int i = 1; i <= mExcel.WorksheetCount(); ++i) {
      // Activating the sheet is what lets the two heading checks below look at it. Sheets are
      // numbered from 1.
      office::Sheet* sheet = mExcel.WorksheetActive(QString(), i);
      if (!sheet) continue;
      // The loop does not stop at a match, so of several matching sheets the last one counts.
      if (IsPatchSheet()) PatchSheet = sheet->Name();
      if (IsCoOwnerSheet()) CoOwnerSheet = sheet->Name();
    }
  }
  // Only the sheet names outlive this call; ImportArchive opens the file anew and looks the sheets
  // up by name.
  mExcel.Quit();
  // Why the file was refused (unreadable, or beyond the reader's limits).
  if (!opened) vb::MsgBox(opened.text, vb::vbCritical, QStringLiteral("错误信息"));
  // The patch sheet alone decides. The co-owner sheet is optional, and a file holding nothing but
  // a co-owner sheet falls through to the refusal below, where its name is dropped too.
  if (!PatchSheet.isEmpty()) {
    Text1->setText(path);
    Hint(Label2, CoOwnerSheet.isEmpty()
                     ? QStringLiteral("工作表[") + PatchSheet + QStringLiteral("]符合标准,可以导入！")
                     : QStringLiteral("工作表[") + PatchSheet + QStringLiteral("]和[") + CoOwnerSheet +
                           QStringLiteral("]符合标准,可以导入！"));
    return;
  }
  Text1->clear();
  CoOwnerSheet.clear();
  Hint(Label2, opened ? QStringLiteral("该文件不是标准模板文件！") : QStringLiteral("无法打开该文件！"));
}

void frmImportFileBJ::Command2_Click() {
  if (PatchSheet.isEmpty() || Text1->text().isEmpty()) {
    vb::MsgBox(QStringLiteral("请选择正确的模板数据！"), vb::vbInformation, QStringLiteral("提示"));
    Command1->setFocus();
    return;
  }
  // The layer is asked for at each click, since the project may have been opened, changed or
  // closed while this modeless window stood open.
  mo::MapLayer* layer = mLink.PolygonLayer ? mLink.PolygonLayer() : nullptr;
  std::shared_ptr<mo::Recordset> records = layer ? layer->Records() : nullptr;
  if (!records || !records->Updatable() || !myDbProject().State) {
    vb::MsgBox(QStringLiteral("林区图层无法编辑！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  Hint(Label2, QStringLiteral("正在导入..."));
  // All five buttons stay off during the import, so no handler here can change the chosen file or
  // coordinate system under it.
  SetBusy(true);
  ImportArchive();
  SetBusy(false);
  switch (LastOutcome) {
    case Outcome::Cancelled:
      Hint(Label2, QStringLiteral("导入已取消,未导入任何小班！"));
      return;
    case Outcome::Failed:
      Hint(Label2, QStringLiteral("导入失败！") + LastError);
      return;
    case Outcome::Done:
      break;
  }
  // Reached only when the run went through. Single patches may still have failed: they show up in
  // the counts, not as a failed outcome.
  Hint(Label2, QStringLiteral("导入完毕！") + QStringLiteral("导入%1个小班,跳过%2个,失败%3个")
                                                   .arg(LastCounts.imported)
                                                   .arg(LastCounts.skipped)
                                                   .arg(LastCounts.failed));
  // The owner is told only after a completed run, not after a cancelled or failed one.
  if (mLink.Imported) mLink.Imported();
}

void frmImportFileBJ::ImportArchive() {
  LastCounts = ArchiveImport::Counts();
  // Failure is assumed from the start, so each early return below needs to set only LastError.
  LastOutcome = Outcome::Failed;
  LastError.clear();
  mo::MapLayer* layer = mLink.PolygonLayer ? mLink.PolygonLayer() : nullptr;
  std::shared_ptr<mo::Recordset> records = layer ? layer->Records() : nullptr;
  std::shared_ptr<mo::FeatureStore> store = records ? records->Store() : nullptr;
  if (!store) {
    LastError = QStringLiteral("林区图层无法编辑！");
    return;
  }
  office::Workbook book;
  const office::Status st = book.Open(Text1->text());
  const office::Sheet* patchSheet = st ? book.SheetNamed(PatchSheet) : nullptr;
  if (!patchSheet) {
    LastError = st ? QStringLiteral("工作簿中没有工作表[") + PatchSheet + QStringLiteral("]")
                   : QStringLiteral("工作簿无法读取");
    // The box shows the reader's own reason when the file cannot be opened; LastError holds a
    // shorter text for the hint line.
    vb::MsgBox(st ? LastError : st.text, vb::vbCritical, QStringLiteral("错误信息"));
    return;
  }
  ArchiveWorkbook::Table patches = ArchiveWorkbook::ReadTable(*patchSheet);
  // Column gives a negative index for a missing heading. Without this column the import stops
  // before anything is written.
  if (patches.Column(QStringLiteral("编号")) < 0) {
    LastError = QStringLiteral("工作表[") + PatchSheet + QStringLiteral("]没有[编号]列");
    return;
  }
  // A missing co-owner sheet is no error: the import then runs with an empty table.
  const office::Sheet* coSheet = CoOwnerSheet.isEmpty() ? nullptr : book.SheetNamed(CoOwnerSheet);
  ArchiveWorkbook::Table coOwners = coSheet ? ArchiveWorkbook::ReadTable(*coSheet) : ArchiveWorkbook::Table();

  mLog.NewLog();
  // Counted before the tables are moved into the import, after which patches can no longer be
  // relied on.
  const int rows = int(patches.rows.size());
  ArchiveImport run(std::move(patches), std::move(coOwners), GetCoordinateSystem,
                    mySysCoordinateSystem());
  VBProgressBar bar;
  bar.SetProgressBar(0, false, rows, QStringLiteral("正在导入[") + PatchSheet + QStringLiteral("]..."));
  // The callback holds bar by reference, so bar has to live until Run returns.
  run.Step = [&bar] { bar.AddProgressBar(true); };
  const bool ran = run.Run(*store, mLog);
  bar.CloseProgressBar();
  LastCounts = run.Result();
  // A run that returns false is either cancelled or failed, and only Cancelled() tells the two
  // apart.
  LastOutcome = ran ? Outcome::Done : run.Cancelled() ? Outcome::Cancelled : Outcome::Failed;
  LastError = run.Error();
  // The log is opened after a failed run as well; only a cancelled one leaves it closed.
  if (!run.Cancelled()) mLog.OpenLog();
}

void frmImportFileBJ::Command3_Click() { close(); }

void frmImportFileBJ::Command4_Click() {
  QString target = myVBDialog().SaveDialog(QStringLiteral("Excel"), QStringLiteral("xlsx"), QString(),
                                           QStringLiteral("请选择保存文件的位置"), 1, QString(),
                                           QStringLiteral("数据模板"));
  if (target.isEmpty()) return;
  // Makes the name end in .xlsx: "a.xls" gains an x and "a" the whole ending, while "a.xlsx"
  // matches neither test and stays as it is.
  if (target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) target += QLatin1Char('x');
  else if (!target.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) target += QStringLiteral(".xlsx");
  Hint(Label2, QStringLiteral("正在导出..."));
  const QString error =
      ArchiveWorkbook::ExportTemplate(ArchiveWorkbook::TemplatePath(), target, myUnitCode());
  if (!error.isEmpty()) {
    vb::MsgBox(error, vb::vbCritical, QStringLiteral("错误信息"));
    Hint(Label2, QStringLiteral("导出失败！"));
    return;
  }
  Hint(Label2, QStringLiteral("导出完毕!"));
}

// The picker learns through the static members which window it serves, so they are set before it
// is shown. If no system is set afterwards, the system coordinate system takes its place, and the
// result is saved for the next window.
void frmImportFileBJ::Command5_Click() {
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowType = 0;
  frmProjectionList::ShowPicker();
  if (GetCoordinateSystem.IsNothing()) GetCoordinateSystem = mySysCoordinateSystem();
  SaveImportCoordSys();
}

QString frmImportFileBJ::ImportCoordSysPath() {
  return vb::App::Path() + QStringLiteral("/Model/ImportProjCoordSys.prj");
}

// When the file yields no coordinate system, the system one is used and written out, so the next
// window finds a file. That path returns early because SaveImportCoordSys sets the tooltip itself.
void frmImportFileBJ::LoadImportCoordSys() {
  GetCoordinateSystem = myMoProjection().ReadCoordinateSystemFile(ImportCoordSysPath());
  if (GetCoordinateSystem.IsNothing()) {
    GetCoordinateSystem = mySysCoordinateSystem();
    SaveImportCoordSys();
    return;
  }
  Command5->setToolTip(myMoProjection().CoordinateSystemName(GetCoordinateSystem));
}

void frmImportFileBJ::SaveImportCoordSys() {
  myMoProjection().WriteCoordinateSystemFile(ImportCoordSysPath(), GetCoordinateSystem);
  Command5->setToolTip(myMoProjection().CoordinateSystemName(GetCoordinateSystem));
}

void frmImportFileBJ::SetBusy(bool busy) {
  for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5}) b->setEnabled(!busy);
}
