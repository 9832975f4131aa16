/*
 * Collects a folder, an archive year and an optional township and village, and passes them as one
 * request to ArchiveExport::Export. The constructor ends by calling Form_Load, which reads the
 * townships and years of the user's county; Combo1_Click then loads the villages of the chosen
 * township. The combo boxes show names while mTownshipCodes and mVillageCodes hold the codes at
 * the same indexes, so each pair has to be cleared and filled together. Command1_Click checks the
 * input, runs the export with a progress callback and turns the result into the status line,
 * LastFolder and LastLog.
 */
#include "documents/registers/frmExportCQDA.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ParameterStores.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "documents/registers/ArchiveExport.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/ProgressBar.h"
#include "registry/frmCreateCQDA.h"
#include "registry/frmMHDQGL.h"

namespace {

// A QPointer turns null by itself when the window is destroyed, for instance along with its owner,
// so Instance() then returns nullptr rather than a dangling pointer.
QPointer<frmExportCQDA>& TheWindow() {
  static QPointer<frmExportCQDA> window;
  return window;
}

QLabel* Red(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color: red;"));
  return l;
}

}  // namespace

frmExportCQDA::frmExportCQDA(QWidget* parent)
    : ExportWindow(parent) {
  setWindowTitle(QStringLiteral("导出产权档案"));

  auto* frame = new QGroupBox(this);
  Combo1 = new QComboBox(frame);
  Label3 = Red(QStringLiteral("档案编号=0"), frame);
  Combo2 = new QComboBox(frame);
  Label4 = Red(QStringLiteral("档案编号=0"), frame);
  Combo3 = new QComboBox(frame);
  Text1 = new QLineEdit(frame);
  Text1->setReadOnly(true);
  Command3 = new QPushButton(QStringLiteral("..."), frame);
  ProgressBar1 = new ctl::ProgressBar(frame);
  ProgressBar1->setTextVisible(false);
  Label5 = Red(QStringLiteral("旗县林业局档案编号=0,责任者=林业局"), frame);

  auto* grid = new QGridLayout(frame);
  grid->addWidget(new QLabel(QStringLiteral("苏木乡镇："), frame), 0, 0, Qt::AlignRight);
  grid->addWidget(Combo1, 0, 1);
  grid->addWidget(Label3, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("嘎查村："), frame), 1, 0, Qt::AlignRight);
  grid->addWidget(Combo2, 1, 1);
  grid->addWidget(Label4, 1, 2);
  grid->addWidget(Red(QStringLiteral("档案年度："), frame), 2, 0, Qt::AlignRight);
  grid->addWidget(Combo3, 2, 1);
  grid->addWidget(Red(QStringLiteral("保存路径："), frame), 3, 0, Qt::AlignRight);
  grid->addWidget(Text1, 3, 1);
  grid->addWidget(Command3, 3, 2);
  grid->addWidget(new QLabel(QStringLiteral("进度"), frame), 4, 0, Qt::AlignRight);
  grid->addWidget(ProgressBar1, 4, 1, 1, 2);
  grid->addWidget(Label5, 5, 0, 1, 3);

  Command1 = new QPushButton(QStringLiteral("导出"), this);
  Command1->setDefault(true);
  Command5 = new QPushButton(QStringLiteral("生成"), this);
  Command4 = new QPushButton(QStringLiteral("设置"), this);
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  Label6 = Red(QStringLiteral("导出之前设置Word软件:打开Word=>[审阅]=>[拼写和语法错误]=>[校对]=>去掉[键入时检查拼写]、"
                              "[总是提出更正建议]、[键入时检查语法]、[随拼写检查主治]前的复选框"),
               this);
  Label6->setWordWrap(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label2, 1);
  for (QPushButton* b : {Command1, Command5, Command4, Command2}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  layout->addWidget(Label6);

  // activated fires only when the user picks an item, not when code changes the index. Form_Load
  // and Combo1_Click can therefore clear and fill the lists without blocking signals, but a choice
  // set from code has to call the handler itself.
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, &frmExportCQDA::Combo1_Click);
  connect(Combo2, qOverload<int>(&QComboBox::activated), this, &frmExportCQDA::Combo2_Click);
  connect(Command1, &QPushButton::clicked, this, &frmExportCQDA::Command1_Click);
  connect(Command3, &QPushButton::clicked, this, &frmExportCQDA::Command3_Click);
  // The new window gets this window's parent as its owner, so it is not a child of the export
  // window and does not go away with it.
  connect(Command5, &QPushButton::clicked, this, [this] { frmCreateCQDA::ShowWindow(parentWidget()); });
  connect(Command4, &QPushButton::clicked, this, [this] { frmMHDQGL::ShowWindow(parentWidget()); });
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);

  // Comes last because it writes to the combo boxes and to Label5, which have to exist by then.
  Form_Load();
}

frmExportCQDA* frmExportCQDA::ShowWindow(QWidget* owner) {
  return ShowSingleWindow(TheWindow(), [owner] { return new frmExportCQDA(owner); });
}

frmExportCQDA* frmExportCQDA::Instance() { return TheWindow(); }

void frmExportCQDA::Form_Load() {
  const QString county = myUnitCode();
  Combo1->clear();
  Combo2->clear();
  Combo3->clear();
  mTownshipCodes.clear();
  mVillageCodes.clear();
  ado::Recordset rs;
  // Region codes are matched by prefix: a county code of 12 followed by % finds townships 1201 and
  // 1202 but not 1301.
  if (myDbProject().Query(QStringLiteral("select distinct 苏木镇, 苏木镇编号 from 视图_林户 where 苏木镇编号 like ?"),
                          {county + QLatin1Char('%')}, rs))
    for (; !rs.Eof(); rs.MoveNext()) {
      // Appended once per item and in the same order, so index i of Combo1 names the township
      // whose code is mTownshipCodes[i].
      mTownshipCodes << myVBNormal().FieldValue(rs.Fields(1));
      Combo1->addItem(myVBNormal().FieldValue(rs.Fields(0)));
    }
  // Qt selects the first item added to an empty combo box. Undoing that matters here, as a
  // selected township would narrow the export without the user's choice.
  Combo1->setCurrentIndex(-1);
  mUpperName = ArchiveExport::UpperName(county);
  ado::Recordset years;
  // The year is the first four characters of the date, so 2012-05-01 yields 2012, and distinct
  // lists it once however many households share it.
  if (myDbProject().Query(QStringLiteral("select distinct left(文件日期,4) as 档案年度 from 林户 where 嘎查村编号 like ?"),
                          {county + QLatin1Char('%')}, years))
    for (; !years.Eof(); years.MoveNext()) {
      const QString year = myVBNormal().FieldValue(years.Fields(0));
      // Households without a date would otherwise add a blank year to the list.
      if (!year.isEmpty()) Combo3->addItem(year);
    }
  Combo3->setCurrentIndex(-1);
  Label5->setText(QStringLiteral("旗县林业局档案编号=") + ArchiveExport::RegionArchiveNumber(QString(), county) +
                  QStringLiteral(",责任者=") + GetParameterDB(QStringLiteral("档案责任者"), QStringLiteral("林业局")));
}

void frmExportCQDA::Combo1_Click() {
  Combo2->clear();
  mVillageCodes.clear();
  const int i = Combo1->currentIndex();
  // The villages are already cleared at this point, so an invalid index leaves an empty list
  // instead of the villages of the previous township.
  if (i < 0 || i >= mTownshipCodes.size()) return;
  const QString code = mTownshipCodes[i];
  Label3->setText(QStringLiteral("档案编号=") + ArchiveExport::RegionArchiveNumber(code, myUnitCode()));
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select distinct 嘎查村, 嘎查村编号 from 视图_林户 where 嘎查村编号 like ?"),
                           {code + QLatin1Char('%')}, rs))
    return;
  for (; !rs.Eof(); rs.MoveNext()) {
    mVillageCodes << myVBNormal().FieldValue(rs.Fields(1));
    Combo2->addItem(myVBNormal().FieldValue(rs.Fields(0)));
  }
  Combo2->setCurrentIndex(-1);
}

void frmExportCQDA::Combo2_Click() {
  const int i = Combo2->currentIndex();
  if (i < 0 || i >= mVillageCodes.size()) return;
  Label4->setText(QStringLiteral("档案编号=") + ArchiveExport::RegionArchiveNumber(mVillageCodes[i], myUnitCode()));
}

void frmExportCQDA::Command3_Click() {
  const QString path = myVBDialog().PathDialog(this);
  if (!path.isEmpty()) Text1->setText(path);
}

void frmExportCQDA::Command1_Click() {
  if (Text1->text().isEmpty()) {
    Label2->setText(QStringLiteral("提示:请选择保存路径！"));
    Command3->setFocus();
    return;
  }
  if (Combo3->currentIndex() < 0) {
    Label2->setText(QStringLiteral("提示:请选择导出的档案年度！"));
    Combo3->setFocus();
    return;
  }
  ArchiveExport::Request r;
  // The target is derived from the chosen path and the current time, so it is worked out once and
  // the same value serves the export and LastFolder.
  r.folder = ArchiveExport::ExportFolder(Text1->text(), QDateTime::currentDateTime());
  r.year = Combo3->currentText();
  const int t = Combo1->currentIndex(), v = Combo2->currentIndex();
  // Township and village are optional. With nothing selected the index is -1 and the code stays
  // empty, which leaves the export unnarrowed at that level.
  if (t >= 0 && t < mTownshipCodes.size()) r.townshipCode = mTownshipCodes[t];
  if (v >= 0 && v < mVillageCodes.size()) r.villageCode = mVillageCodes[v];
  r.countyCode = myUnitCode();
  r.countyName = myUnitName();
  r.upperName = mUpperName;
  // Set before the export starts, so LastFolder names this run's folder even when the run ends in
  // an error; only a run that finds no households clears it again. The log path is emptied here so
  // that a run without failures does not report an old one.
  mLastFolder = r.folder;
  mLastLog.clear();

  Label2->setText(QStringLiteral("提示:正在导出..."));
  VBLog log;
  const Run run(this, Command1);
  const ArchiveExport::Result result = ArchiveExport::Export(r, log, [this](int value, int max) {
    // A value of 0 opens a new count. The position goes back before the maximum changes, so an old
    // position never sits above a smaller new maximum. The returned KeepGoing() is how a request
    // to stop reaches the export loop.
    if (value == 0) {
      ProgressBar1->SetValue(0);
      ProgressBar1->SetMax(max);
    }
    ProgressBar1->SetValue(value);
    return KeepGoing();
  });
  // The order of the tests matters: an error makes the counts meaningless, and no households would
  // otherwise pass the failed == 0 test below and be reported as a finished export.
  if (!result.error.isEmpty()) {
    Label2->setText(QStringLiteral("提示:导出失败！") + result.error);
    return;
  }
  if (result.households == 0) {
    mLastFolder.clear();
    Label2->setText(QStringLiteral("提示:没有该档案年度的林户,未导出任何文档！"));
    return;
  }
  const QString outcome = result.stopped ? QStringLiteral("提示:导出已停止,") : QStringLiteral("提示:导出结束,");
  if (result.failed == 0) {
    // 完毕 is kept for a run that was neither stopped nor had failures. A run stopped after 12
    // documents says 导出已停止,写入12个文档.
    Label2->setText(result.stopped ? outcome + QStringLiteral("写入%1个文档！").arg(result.written)
                                   : QStringLiteral("提示:导出完毕！"));
    return;
  }
  // Never "完毕" over documents that were not written: count them and show the log.
  Label2->setText(outcome + QStringLiteral("写入%1个文档,%2个文档未能写入！").arg(result.written).arg(result.failed));
  // Reached only when documents failed, so LastLog stays empty after other runs.
  mLastLog = log.OpenLog();
}
