#include "documents/registers/frmExportGS.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "documents/excel/VBExcel.h"
#include "documents/registers/NoticeTable.h"
#include "foundation/VBDialog.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

QPointer<frmExportGS>& TheWindow() {
  static QPointer<frmExportGS> window;
  return window;
}

int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

QLabel* Caption(const QString& text, bool required, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(required ? QStringLiteral("color: red") : QStringLiteral("color: black"));
  return label;
}

}  // namespace

frmExportGS::frmExportGS(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("导出林地使用权公示表"));
  setModal(false);

  Frame2 = new QGroupBox(this);
  Label1_5 = Caption(QStringLiteral("苏木乡镇："), true, Frame2);
  Combo1 = new QComboBox(Frame2);
  Label1_6 = Caption(QStringLiteral("嘎查村："), false, Frame2);
  Combo2 = new QComboBox(Frame2);
  Label1_0 = Caption(QStringLiteral("保存路径："), true, Frame2);
  Text1 = new QLineEdit(Frame2);
  Text1->setReadOnly(true);
  Command3 = new QPushButton(QStringLiteral("..."), Frame2);
  Command3->setAutoDefault(false);
  Label1_1 = new QLabel(QStringLiteral("总进度"), Frame2);
  ProgressBar1 = new ctl::ProgressBar(Frame2);
  ProgressBar1->setTextVisible(false);
  Label3 = new QLabel(QStringLiteral("分进度"), Frame2);
  ProgressBar2 = new ctl::ProgressBar(Frame2);
  ProgressBar2->setTextVisible(false);
  Option1 = new QRadioButton(QStringLiteral("只导出申请记录"), Frame2);
  Option2 = new QRadioButton(QStringLiteral("全部导出"), Frame2);
  Command1 = new QPushButton(QStringLiteral("导出(&O)"), this);
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("返回(&C)"), this);
  Command2->setAutoDefault(false);
  Label2 = new QLabel(QStringLiteral("提示:-"), this);
  Label2->setStyleSheet(QStringLiteral("color: red"));

  auto* grid = new QGridLayout(Frame2);
  grid->addWidget(Label1_5, 0, 0, Qt::AlignRight);
  grid->addWidget(Combo1, 0, 1, 1, 2);
  grid->addWidget(Label1_6, 1, 0, Qt::AlignRight);
  grid->addWidget(Combo2, 1, 1, 1, 2);
  grid->addWidget(Label1_0, 2, 0, Qt::AlignRight);
  auto* path = new QHBoxLayout;
  path->setSpacing(0);
  path->addWidget(Text1, 1);
  path->addWidget(Command3);
  grid->addLayout(path, 2, 1, 1, 2);
  grid->addWidget(Label1_1, 3, 0, Qt::AlignRight);
  grid->addWidget(ProgressBar1, 3, 1, 1, 2);
  grid->addWidget(Label3, 4, 0, Qt::AlignRight);
  grid->addWidget(ProgressBar2, 4, 1, 1, 2);
  grid->addWidget(Option1, 5, 1);
  grid->addWidget(Option2, 5, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  bottom->addWidget(Command1);
  bottom->addWidget(Command2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame2, 1);
  layout->addLayout(bottom);
  setFixedSize(Pixels(5445), Pixels(3135));

  setTabOrder(Combo1, Combo2);
  setTabOrder(Combo2, Command3);
  setTabOrder(Command3, Option1);
  setTabOrder(Option1, Option2);
  setTabOrder(Option2, Command1);
  setTabOrder(Command1, Command2);

  connect(Combo1, &QComboBox::activated, this, &frmExportGS::Combo1_Click);
  connect(Command3, &QPushButton::clicked, this, &frmExportGS::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, &frmExportGS::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QDialog::close);
}

frmExportGS* frmExportGS::ShowWindow(QWidget* owner) {
  QPointer<frmExportGS>& w = TheWindow();
  if (!w) w = new frmExportGS(owner);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

frmExportGS* frmExportGS::Instance() { return TheWindow(); }

void frmExportGS::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Each opening starts as a freshly loaded window.
  CentreOnScreen(this);
  Load();
}

void frmExportGS::Load() {
  Text1->clear();
  Option1->setChecked(true);
  ProgressBar1->SetValue(0);
  ProgressBar2->SetValue(0);
  Status(QStringLiteral("提示:-"));
  Combo1->clear();
  Combo2->clear();
  QStringList townships;
  NoticeTable::Townships(&townships);
  Combo1->addItems(townships);
  Combo1->setCurrentIndex(-1);
}

void frmExportGS::Combo1_Click() {
  QStringList villages;
  Combo2->clear();
  if (Combo1->currentIndex() >= 0) NoticeTable::Villages(Combo1->currentText(), &villages);
  Combo2->addItems(villages);
  Combo2->setCurrentIndex(-1);
}

void frmExportGS::Command3_Click() {
  const QString path = myVBDialog().SaveDialog(QStringLiteral("Excel文档"), QStringLiteral("xlsx"), QString(),
                                               QStringLiteral("请选择保存文件的位置"), 0, QString(),
                                               QStringLiteral("林地使用权公示表"));
  // The workbook is always written as .xlsx; the box shows the file written.
  if (!path.isEmpty()) Text1->setText(VBExcel::WorkbookPath(path));
}

void frmExportGS::Status(const QString& text) {
  Label2->setText(text);
  // The export runs inside the click handler: paint the line now, without
  // letting other events run.
  if (Label2->isVisible()) Label2->repaint();
}

void frmExportGS::Step(ctl::ProgressBar* bar, int value, int max) {
  if (max >= 0) {
    bar->SetValue(0);
    bar->SetMax(std::max(max, 1));
  }
  bar->SetValue(value);
  if (bar->isVisible()) bar->repaint();
}

void frmExportGS::Failed(const QString& reason) {
  mExcel.Quit();
  if (!reason.isEmpty()) vb::MsgBox(reason, vb::vbCritical, QStringLiteral("错误信息"));
  Status(QStringLiteral("提示:导出失败！"));
}

bool frmExportGS::WriteVillageSheet(const QString& township, const QString& village, const QString& sheetName) {
  return NoticeTable::WriteVillageSheet(mExcel, township, village, sheetName, Option1->isChecked(),
                                        [this](int value, int max) {
                                          Step(ProgressBar2, value, value == 0 ? max : -1);
                                        });
}

void frmExportGS::Command1_Click() {
  if (Text1->text().isEmpty()) {
    Status(QStringLiteral("提示:请选择保存路径！"));
    Command3->setFocus();
    return;
  }
  if (Combo1->currentIndex() < 0) {
    Status(QStringLiteral("提示:请选择苏木镇！"));
    Combo1->setFocus();
    return;
  }
  Status(QStringLiteral("提示:正在导出..."));
  const QString township = Combo1->currentText();
  QStringList villages;
  if (Combo2->currentIndex() < 0) {
    if (!NoticeTable::Villages(township, &villages)) return Failed();
    if (villages.isEmpty()) {
      Step(ProgressBar1, 1, 1);
      Status(QStringLiteral("提示:导出完毕！"));
      return;
    }
  } else {
    villages = {Combo2->currentText()};
  }
  Step(ProgressBar1, 0, int(villages.size()));
  for (int i = 0; i < villages.size(); ++i) {
    const QString& village = villages[i];
    const QString sheet = NoticeTable::SheetName(i == 0 ? nullptr : mExcel.Workbook(), village);
    office::Status made;
    if (i == 0) {
      made = mExcel.NewWorkbook(sheet);
      mExcel.Visible(false);
    } else {
      made = mExcel.WorksheetAdd(sheet);
    }
    if (!made) return Failed(made.text);
    if (!WriteVillageSheet(township, village, sheet)) return Failed();
    Step(ProgressBar1, i + 1);
  }
  const office::Status saved = mExcel.SaveAs(VBExcel::WorkbookPath(Text1->text()));
  if (!saved) return Failed(saved.text);
  mExcel.Quit();
  Status(QStringLiteral("提示:导出完毕！"));
}
