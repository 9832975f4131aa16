#include "documents/registers/frmExportHT.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "foundation/VBDialog.h"
#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

using mFunction::ContractDocResult;
using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

QPointer<frmExportHT>& TheWindow() {
  static QPointer<frmExportHT> window;
  return window;
}

QLabel* FieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: red"));  // a required input
  return label;
}

// Fills `combo` with the first column of `rs`, nothing chosen.
void FillCombo(QComboBox* combo, ado::Recordset& rs) {
  const QSignalBlocker block(combo);
  combo->clear();
  for (; !rs.Eof(); rs.MoveNext()) combo->addItem(myVBNormal().FieldValue(rs.Fields(0)));
  combo->setCurrentIndex(-1);
}

}  // namespace

frmExportHT::frmExportHT(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmExportHT"));
  setWindowTitle(QStringLiteral("导出承包合同"));
  setAttribute(Qt::WA_DeleteOnClose, true);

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
  grid->setColumnMinimumWidth(1, PxX(3600));

  Label2 = new QLabel(QStringLiteral("提示:-"), this);
  Label2->setStyleSheet(QStringLiteral("color: red"));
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

  connect(Combo1, &QComboBox::currentIndexChanged, this, &frmExportHT::Combo1_Click);
  connect(Command3, &QPushButton::clicked, this, &frmExportHT::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, &frmExportHT::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  setFixedSize(sizeHint());
  Form_Load();
}

frmExportHT* frmExportHT::Instance() { return TheWindow(); }

frmExportHT* frmExportHT::ShowWindow(QWidget* owner) {
  QPointer<frmExportHT>& w = TheWindow();
  if (!w) {
    w = new frmExportHT(owner);
    if (QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
      w->move(screen->availableGeometry().center() - w->rect().center());
  }
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

void frmExportHT::Form_Load() {
  ado::Recordset rs;
  Combo2->clear();
  if (myDbProject().Query(QStringLiteral("select distinct 苏木镇 from 视图_合同"), rs, true))
    FillCombo(Combo1, rs);
  else
    Combo1->clear();
}

void frmExportHT::Combo1_Click() {
  ado::Recordset rs;
  Combo2->clear();
  if (Combo1->currentIndex() < 0) return;
  if (myDbProject().Query(QStringLiteral("select distinct 嘎查村 from 视图_合同 where 苏木镇=?"),
                          QVariantList{Combo1->currentText()}, rs, true))
    FillCombo(Combo2, rs);
}

void frmExportHT::Command3_Click() {
  const QString folder = myVBDialog().PathDialog(this);
  if (!folder.isEmpty()) Text1->setText(folder);
}

ContractDocResult frmExportHT::WriteContractDoc(const QString& contractId, const QString& form,
                                                const QString& targetPath) {
  return mFunction::WriteContractDoc(contractId, form, targetPath);
}

QString frmExportHT::TargetPath(const QString& contractId, const QString& holder, const QString& idCard,
                                QHash<QString, QString>& owners) const {
  const QString base = Text1->text() + QStringLiteral("承包合同-") + holder + QStringLiteral("-") + idCard;
  QString path = base + QStringLiteral(".docx");
  for (int k = 1; owners.contains(path) && owners.value(path) != contractId; ++k)
    path = base + QStringLiteral("(%1).docx").arg(k);
  owners.insert(path, contractId);
  return path;
}

void frmExportHT::Command1_Click() {
  if (Text1->text().isEmpty()) {
    Label2->setText(QStringLiteral("提示:请选择保存路径！"));
    Command3->setFocus();
    return;
  }
  if (Combo1->currentIndex() < 0) {
    Label2->setText(QStringLiteral("提示:请选择苏木镇！"));
    Combo1->setFocus();
    return;
  }
  if (Combo2->currentIndex() < 0) {
    Label2->setText(QStringLiteral("提示:请选择嘎查村！"));
    Combo2->setFocus();
    return;
  }
  Label2->setText(QStringLiteral("提示:正在导出..."));
  // The village of the chosen township only: another township may have a
  // village of the same name.
  ado::Recordset rs;
  const bool read = myDbProject().Query(QStringLiteral("select distinct * from 视图_合同 where 苏木镇=? and 嘎查村=?"),
                                        QVariantList{Combo1->currentText(), Combo2->currentText()}, rs, true);
  if (!read || rs.Eof()) {
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(1);
    ProgressBar1->SetValue(1);
    Label2->setText(read ? QStringLiteral("提示:导出完毕！") : QStringLiteral("提示:读取合同失败！"));
    return;
  }
  Command1->setEnabled(false);  // the events let through below must not start a second export
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(int(rs.RecordCount()));
  ProgressBar1->SetValue(0);
  VBLog log;
  QHash<QString, QString> owners;
  QSet<QString> written, failed;
  const VBNormal& n = myVBNormal();
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString id = n.FieldValue(rs.Fields(QStringLiteral("编号")));
    const QString path = TargetPath(id, n.FieldValue(rs.Fields(QStringLiteral("单位或个人"))),
                                    n.FieldValue(rs.Fields(QStringLiteral("身份证编号"))), owners);
    const ContractDocResult r = WriteContractDoc(id, n.FieldValue(rs.Fields(QStringLiteral("合同形式"))), path);
    if (r.kind == ContractDocResult::Written) {
      written.insert(path);
    } else if (r.kind == ContractDocResult::Failed && !failed.contains(path)) {
      failed.insert(path);
      log.AddLog(path + QStringLiteral(": ") + r.error);
    }
    vb::DoEvents();
    ProgressBar1->SetValue(ProgressBar1->Value() + 1);
  }
  Command1->setEnabled(true);
  if (failed.isEmpty()) {
    Label2->setText(QStringLiteral("提示:导出完毕！共导出%1份合同。").arg(written.size()));
    return;
  }
  Label2->setText(QStringLiteral("提示:导出结束，导出%1份合同，%2份失败，见日志！").arg(written.size()).arg(failed.size()));
  log.OpenLog();
}
