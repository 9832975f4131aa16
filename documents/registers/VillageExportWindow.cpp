/*
 * Builds the export window, fills its lists from the view named in the constructor, and runs
 * batches that write records as .docx files. The lists stay empty until Form_Load runs; from then
 * on a township choice refills the villages through Combo1_Click. A derived window implements
 * Command1_Click and can hand RunBatch a recordset with a function that turns the current record
 * into a Row. RunBatch takes each Row through UniqueTarget and its writer, then closes with
 * EndBatch; mOwners, mWritten and mFailed carry the state of that one batch.
 */
#include "documents/registers/VillageExportWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "data/VBDbOper.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Screen.h"

namespace {

QLabel* FieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: red"));  // a required input
  return label;
}

// Fills `combo` with the first column of `rs`, nothing chosen.
void FillCombo(QComboBox* combo, ado::Recordset& rs) {
  // Adding the first item to an empty combo box makes Qt select it and emit currentIndexChanged.
  // Unblocked, filling Combo1 would run Combo1_Click and query the villages of a township nobody
  // chose.
  const QSignalBlocker block(combo);
  combo->clear();
  for (; !rs.Eof(); rs.MoveNext()) combo->addItem(myVBNormal().FieldValue(rs.Fields(0)));
  combo->setCurrentIndex(-1);
}

}  // namespace

VillageExportWindow::VillageExportWindow(const QString& objectName, const QString& caption, const QString& view,
                                         QWidget* parent)
    : ExportWindow(parent), mView(view) {
  setObjectName(objectName);
  setWindowTitle(caption);

  auto* frame = new QGroupBox(this);
  Combo1 = new QComboBox(frame);
  Combo2 = new QComboBox(frame);
  Text1 = new QLineEdit(frame);
  Text1->setReadOnly(true);
  Command3 = new QPushButton(QStringLiteral("..."), frame);
  Command3->setAutoDefault(false);
  ProgressBar1 = new ctl::ProgressBar(frame);
  ProgressBar1->setTextVisible(false);
  auto* grid = new QGridLayout(frame);
  grid->addWidget(FieldLabel(QStringLiteral("苏木乡镇："), frame), 0, 0);
  grid->addWidget(Combo1, 0, 1, 1, 2);
  grid->addWidget(FieldLabel(QStringLiteral("嘎查村："), frame), 1, 0);
  grid->addWidget(Combo2, 1, 1, 1, 2);
  grid->addWidget(FieldLabel(QStringLiteral("保存路径："), frame), 2, 0);
  grid->addWidget(Text1, 2, 1);
  grid->addWidget(Command3, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("进度"), frame), 3, 0);
  grid->addWidget(ProgressBar1, 3, 1, 1, 2);
  grid->setColumnMinimumWidth(1, vb::Screen::PxX(3600));

  Command1 = new QPushButton(QStringLiteral("导出(&O)"), this);
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("返回(&C)"), this);
  Command2->setAutoDefault(false);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  bottom->addWidget(Command1);
  bottom->addWidget(Command2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(bottom);
  setTabOrder(Combo1, Combo2);
  setTabOrder(Combo2, Command3);
  setTabOrder(Command3, Command1);
  setTabOrder(Command1, Command2);

  connect(Combo1, &QComboBox::currentIndexChanged, this, &VillageExportWindow::Combo1_Click);
  connect(Command3, &QPushButton::clicked, this, &VillageExportWindow::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  setFixedSize(sizeHint());
}

void VillageExportWindow::Present(VillageExportWindow* w) {
  // A window already open stays where the user moved it; only a hidden one is centred.
  if (!w->isVisible()) CentreOnScreen(w);
  w->show();
  w->raise();
  w->activateWindow();
}

void VillageExportWindow::Form_Load() {
  ado::Recordset rs;
  // FillCombo silences Combo1, so Combo1_Click does not run and the old villages have to be
  // cleared here.
  Combo2->clear();
  if (myDbProject().Query(QStringLiteral("select distinct 苏木镇 from ") + mView, rs, true))
    FillCombo(Combo1, rs);
  else
    Combo1->clear();
}

void VillageExportWindow::Combo1_Click() {
  ado::Recordset rs;
  Combo2->clear();
  if (Combo1->currentIndex() < 0) return;
  // A view name cannot be a bound parameter, so it goes into the SQL text; the township is bound
  // to the question mark.
  if (myDbProject().Query(QStringLiteral("select distinct 嘎查村 from %1 where 苏木镇=?").arg(mView),
                          QVariantList{Combo1->currentText()}, rs, true))
    FillCombo(Combo2, rs);
}

void VillageExportWindow::Command3_Click() {
  const QString folder = myVBDialog().PathDialog(this);
  if (!folder.isEmpty()) Text1->setText(folder);
}

bool VillageExportWindow::ChoicesMade() {
  if (Text1->text().isEmpty()) {
    Label2->setText(QStringLiteral("提示:请选择保存路径！"));
    Command3->setFocus();
    return false;
  }
  if (Combo1->currentIndex() < 0) {
    Label2->setText(QStringLiteral("提示:请选择苏木镇！"));
    Combo1->setFocus();
    return false;
  }
  if (Combo2->currentIndex() < 0) {
    Label2->setText(QStringLiteral("提示:请选择嘎查村！"));
    Combo2->setFocus();
    return false;
  }
  return true;
}

void VillageExportWindow::ProgressDone() {
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(1);
  ProgressBar1->SetValue(1);
}

void VillageExportWindow::RunBatch(ado::Recordset& rs, const QString& unit,
                                   const std::function<Row(ado::Recordset&)>& row) {
  const Run run(this, Command1);
  // Read once, since events handled between rows could let Command3_Click change Text1 in
  // mid-batch.
  const QString folder = Text1->text();
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(int(rs.RecordCount()));
  ProgressBar1->SetValue(0);
  mLog.NewLog();
  mOwners.clear();
  mWritten.clear();
  mFailed.clear();
  for (; !rs.Eof(); rs.MoveNext()) {
    const Row r = row(rs);
    const QString path = UniqueTarget(folder, r.name, r.id);
    if (path.isEmpty()) {
      Failed(folder + r.name, QStringLiteral("文件不在所选的文件夹内"));
    } else {
      const Outcome o = r.write(path);
      // mWritten is a set of paths, so a record met twice counts as one document. Rows with ids 7,
      // 7 and 9, all named A, go to A.docx, A.docx and A(1).docx, and size() is 2.
      if (o.kind == Outcome::Written)
        mWritten.insert(path);
      else if (o.kind == Outcome::Failed)
        Failed(path, o.error);
    }
    // Asked before the bar moves but acted on after, so the row just handled still counts as a
    // step when the batch stops.
    const bool goOn = KeepGoing();
    ProgressBar1->SetValue(ProgressBar1->Value() + 1);
    if (!goOn) break;
  }
  EndBatch(unit);
}

QString VillageExportWindow::UniqueTarget(const QString& folder, const QString& name, const QString& id) {
  const QString base = myVBFile().PathInside(folder, {name});
  if (base.isEmpty()) return QString();
  QString path = base + QStringLiteral(".docx");
  // A path is taken only when another id owns it. With A.docx held by id 7, id 9 moves on to
  // A(1).docx; a later row of id 9 passes A.docx, finds A(1).docx its own and reuses it. The loop
  // looks at this batch's paths, not at files already in the folder.
  for (int k = 1; mOwners.contains(path) && mOwners.value(path) != id; ++k)
    path = base + QStringLiteral("(%1).docx").arg(k);
  mOwners.insert(path, id);
  return path;
}

void VillageExportWindow::Failed(const QString& path, const QString& error) {
  // A path that fails again is neither logged nor counted twice.
  if (mFailed.contains(path)) return;
  mFailed.insert(path);
  mLog.AddLog(path + QStringLiteral(": ") + error);
}

void VillageExportWindow::EndBatch(const QString& unit) {
  const QString outcome = StopAsked() ? QStringLiteral("提示:导出已停止！") : QStringLiteral("提示:导出完毕！");
  if (mFailed.isEmpty()) {
    Label2->setText(outcome + QStringLiteral("共导出%1份%2。").arg(mWritten.size()).arg(unit));
    return;
  }
  // arg() fills the lowest number left, so the calls supply %1 written, %2 failed and %3 unit,
  // although %3 stands before %2 in the text: 5, 2 and 合同 give 导出5份合同，2份失败.
  Label2->setText((StopAsked() ? QStringLiteral("提示:导出已停止，") : QStringLiteral("提示:导出结束，")) +
                  QStringLiteral("导出%1份%3，%2份失败，见日志！").arg(mWritten.size()).arg(mFailed.size()).arg(unit));
  mLog.OpenLog();
}
