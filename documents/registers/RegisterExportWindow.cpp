/*
 * Runs an export dialog whose Setup decides which lists and progress bars exist; the other methods
 * test for the absent ones. Showing the window resets it through Load, and choosing a township
 * fills the villages. Command1_Click checks the input, asks Plan for the sheets to make and lets
 * each job write its sheet into one new workbook, which is saved once at the end. A job that fails
 * leads to Failed before that save.
 */
#include "documents/registers/RegisterExportWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "documents/excel/VBExcel.h"
#include "documents/excel/VBExcelOper.h"
#include "documents/registers/NoticeTable.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// Rounds to the nearest pixel: at 15 twips to a pixel, 5445 twips become 363.
int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

QLabel* Caption(const QString& text, bool required, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(required ? QStringLiteral("color: red") : QStringLiteral("color: black"));
  return label;
}

}  // namespace

RegisterExportWindow::RegisterExportWindow(const Setup& setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mSetup(setup) {
  setObjectName(setup.objectName);
  setWindowTitle(setup.caption);
  setModal(false);

  Frame2 = new QGroupBox(this);
  auto* grid = new QGridLayout(Frame2);
  int row = 0;
  // The township is marked red as required only where villages can be chosen as well, which is the
  // case Command1_Click checks.
  if (setup.lists != Lists::None) {
    Combo1 = new QComboBox(Frame2);
    grid->addWidget(Caption(QStringLiteral("苏木乡镇："), setup.lists == Lists::TownshipAndVillage, Frame2), row, 0,
                    Qt::AlignRight);
    grid->addWidget(Combo1, row++, 1, 1, 2);
    // `activated` comes from a choice by the user, not from setCurrentIndex, so Load can refill
    // the list without running Combo1_Click.
    connect(Combo1, &QComboBox::activated, this, &RegisterExportWindow::Combo1_Click);
  }
  if (setup.lists == Lists::TownshipAndVillage) {
    Combo2 = new QComboBox(Frame2);
    grid->addWidget(Caption(QStringLiteral("嘎查村："), false, Frame2), row, 0, Qt::AlignRight);
    grid->addWidget(Combo2, row++, 1, 1, 2);
  }
  Text1 = new QLineEdit(Frame2);
  Text1->setReadOnly(true);
  Command3 = new QPushButton(QStringLiteral("..."), Frame2);
  // Otherwise Enter would press this button while it has the focus; so it goes to the default
  // button, Command1.
  Command3->setAutoDefault(false);
  grid->addWidget(Caption(QStringLiteral("保存路径："), true, Frame2), row, 0, Qt::AlignRight);
  auto* path = new QHBoxLayout;
  path->setSpacing(0);
  path->addWidget(Text1, 1);
  path->addWidget(Command3);
  grid->addLayout(path, row++, 1, 1, 2);
  // With lists, ProgressBar1 counts the sheets and ProgressBar2 the rows of the current one;
  // without them the single bar shows the rows.
  const bool twoBars = setup.lists != Lists::None;
  ProgressBar1 = new ctl::ProgressBar(Frame2);
  ProgressBar1->setTextVisible(false);
  grid->addWidget(new QLabel(twoBars ? QStringLiteral("总进度") : QStringLiteral("进度"), Frame2), row, 0,
                  Qt::AlignRight);
  grid->addWidget(ProgressBar1, row++, 1, 1, 2);
  if (twoBars) {
    ProgressBar2 = new ctl::ProgressBar(Frame2);
    ProgressBar2->setTextVisible(false);
    grid->addWidget(new QLabel(QStringLiteral("分进度"), Frame2), row, 0, Qt::AlignRight);
    grid->addWidget(ProgressBar2, row++, 1, 1, 2);
  }
  Option1 = new QRadioButton(setup.option1, Frame2);
  Option2 = new QRadioButton(QStringLiteral("全部导出"), Frame2);
  grid->addWidget(Option1, row, 1);
  grid->addWidget(Option2, row, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);

  Command1 = new QPushButton(QStringLiteral("导出(&O)"), this);
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("返回(&C)"), this);
  Command2->setAutoDefault(false);
  Label2 = new QLabel(QStringLiteral("提示:-"), this);
  Label2->setStyleSheet(QStringLiteral("color: red"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  bottom->addWidget(Command1);
  bottom->addWidget(Command2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame2, 1);
  layout->addLayout(bottom);
  setFixedSize(Pixels(5445), Pixels(setup.heightTwips));

  connect(Command3, &QPushButton::clicked, this, &RegisterExportWindow::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, &RegisterExportWindow::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QDialog::close);
}

RegisterExportWindow::~RegisterExportWindow() = default;

void RegisterExportWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, as when a minimised window is restored, and
  // the user's entries must survive that.
  if (event->spontaneous()) return;
  // Each opening starts as a freshly loaded window.
  CentreOnScreen(this);
  Load();
}

void RegisterExportWindow::Load() {
  Text1->clear();
  Option1->setChecked(true);
  ProgressBar1->SetValue(0);
  if (ProgressBar2) ProgressBar2->SetValue(0);
  Status(QStringLiteral("提示:-"));
  if (Combo2) Combo2->clear();
  if (!Combo1) return;
  Combo1->clear();
  QStringList townships;
  ListTownships(&townships);
  Combo1->addItems(townships);
  // Filling an empty combo box selects its first item, so the selection is taken back and the user
  // has to choose.
  Combo1->setCurrentIndex(-1);
}

// Reports success with an empty list, which leaves Combo2 without entries.
bool RegisterExportWindow::ListVillages(const QString&, QStringList* out) {
  out->clear();
  return true;
}

void RegisterExportWindow::Combo1_Click() {
  if (!Combo2) return;
  QStringList villages;
  // The old villages go first, since they belong to the township chosen before.
  Combo2->clear();
  if (Combo1->currentIndex() >= 0) ListVillages(Combo1->currentText(), &villages);
  Combo2->addItems(villages);
  Combo2->setCurrentIndex(-1);
}

void RegisterExportWindow::Command3_Click() {
  // An empty answer leaves the path chosen earlier in place.
  const QString path = myVBDialog().SaveDialog(QStringLiteral("Excel文档"), QStringLiteral("xlsx"), QString(),
                                               QStringLiteral("请选择保存文件的位置"), 0, QString(),
                                               mSetup.fileName);
  // The workbook is always written as .xlsx; the box shows the file written.
  if (!path.isEmpty()) Text1->setText(VBExcel::WorkbookPath(path));
}

// Empty both when the window has no township list and when nothing is chosen in it.
QString RegisterExportWindow::Township() const {
  return Combo1 && Combo1->currentIndex() >= 0 ? Combo1->currentText() : QString();
}

QString RegisterExportWindow::Village() const {
  return Combo2 && Combo2->currentIndex() >= 0 ? Combo2->currentText() : QString();
}

bool RegisterExportWindow::OnlyOption() const { return Option1->isChecked(); }

void RegisterExportWindow::Status(const QString& text) {
  Label2->setText(text);
  // The export runs inside the click handler: paint the line now, without
  // letting other events run.
  if (Label2->isVisible()) Label2->repaint();
}

// A max of 0 or more starts the bar anew, a negative one just moves it. The value goes to 0 before
// the new maximum is set, so that it cannot lie above it, and the maximum is at least 1, so that a
// run without rows still has a range.
void RegisterExportWindow::Step(ctl::ProgressBar* bar, int value, int max) {
  if (max >= 0) {
    bar->SetValue(0);
    bar->SetMax(std::max(max, 1));
  }
  bar->SetValue(value);
  if (bar->isVisible()) bar->repaint();
}

void RegisterExportWindow::Failed(const QString& reason) {
  // Plan and the jobs return just false, so they come here without a text and no box is shown for
  // them.
  if (!reason.isEmpty()) vb::MsgBox(reason, vb::vbCritical, QStringLiteral("错误信息"));
  // Nothing is saved after a failure: the status line never says done.
  Status(QStringLiteral("提示:导出失败！"));
}

void RegisterExportWindow::Command1_Click() {
  if (Text1->text().isEmpty()) {
    Status(QStringLiteral("提示:请选择保存路径！"));
    Command3->setFocus();
    return;
  }
  if (mSetup.lists == Lists::TownshipAndVillage && Township().isEmpty()) {
    Status(QStringLiteral("提示:请选择苏木镇！"));
    Combo1->setFocus();
    return;
  }
  Status(QStringLiteral("提示:正在导出..."));
  QList<SheetJob> plan;
  if (!Plan(&plan)) return Failed();
  // Nothing to export counts as done: the bar is filled, and no workbook is made or saved.
  if (plan.isEmpty()) {
    Step(ProgressBar1, 1, 1);
    Status(QStringLiteral("提示:导出完毕！"));
    return;
  }
  // A fresh workbook for every export: nothing of an earlier one carries over.
  const auto excel = std::make_unique<VBExcelOper>();
  ctl::ProgressBar* rows = ProgressBar2 ? ProgressBar2 : ProgressBar1;
  // A report with value 0 sets the bar's range. Later ones pass -1, so that the bar is not reset
  // with each row.
  const Progress progress = [this, rows](int value, int max) { Step(rows, value, value == 0 ? max : -1); };
  if (ProgressBar2) Step(ProgressBar1, 0, int(plan.size()));
  for (int i = 0; i < plan.size(); ++i) {
    // The name is made before its sheet exists and checked against those already there, so a
    // second village of the same name gets "(2)". The first job has no workbook to check against.
    const QString sheet = NoticeTable::SheetName(i == 0 ? nullptr : excel->Workbook(), plan[i].name);
    office::Status made;
    if (i == 0) {
      made = excel->NewWorkbook(sheet);
      excel->Visible(false);
    } else {
      made = excel->WorksheetAdd(sheet);
    }
    if (!made) return Failed(made.text);
    // The job gets the adjusted name, which can differ from plan[i].name, because its sheet is
    // found by it.
    if (!plan[i].write(*excel, sheet, progress)) return Failed();
    if (ProgressBar2) Step(ProgressBar1, i + 1);
  }
  const office::Status saved = excel->SaveAs(VBExcel::WorkbookPath(Text1->text()));
  // Quit comes before the check, so it runs whether or not the save worked; `saved` keeps the
  // reason for the message.
  excel->Quit();
  if (!saved) return Failed(saved.text);
  Status(QStringLiteral("提示:导出完毕！"));
}
