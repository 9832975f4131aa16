#include "registry/frmMHDQGL.h"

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
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

QPointer<frmMHDQGL>& TheWindow() {
  static QPointer<frmMHDQGL> window;
  return window;
}

int Pixels(double twips) { return int(twips / vb::Screen::TwipsPerPixelX() + 0.5); }

ctl::ListView* RegionList(QWidget* parent, double codeWidth) {
  auto* list = new ctl::ListView(parent);
  list->SetCheckboxes(true);
  list->SetFullRowSelect(true);
  list->SetGridLines(true);
  list->ColumnHeaders().Add(QStringLiteral("名称"), 1600);
  list->ColumnHeaders().Add(QStringLiteral("编号"), codeWidth);
  list->ColumnHeaders().Add(QStringLiteral("档案编号"), 1000);
  return list;
}

// The rows of 地区管理 under `prefix` whose code has `length` characters, by code.
void FillList(ctl::ListView* list, const QString& prefix, int length) {
  list->ListItems().Clear();
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 名称, 编号, 档案编号 from 地区管理 where 编号 like ? and "
                                         "len(编号) = ? order by 编号"),
                          {prefix + QLatin1Char('%'), length}, rs))
    myVBNormal().SetListViewValue3(*list, rs, QStringLiteral("编号"));
}

// The check mark shows the selected item alone.
void MarkOnly(ctl::ListView* list, const ctl::ListItem& item) {
  for (int i = 1; i <= list->ListItems().Count(); ++i) list->ListItems().Item(i).SetChecked(false);
  item.SetChecked(true);
}

void Info(const QString& text) { vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示")); }

}  // namespace

frmMHDQGL::frmMHDQGL(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("地区管理"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* frame1 = new QGroupBox(QStringLiteral("苏木乡镇"), this);
  ListView1 = RegionList(frame1, 1000);
  Text1 = new QLineEdit(frame1);
  Label5 = new QLabel(frame1);
  Text2 = new QLineEdit(frame1);
  Text5 = new QLineEdit(frame1);
  auto* frame2 = new QGroupBox(QStringLiteral("嘎查村"), this);
  ListView2 = RegionList(frame2, 1200);
  Text4 = new QLineEdit(frame2);
  Label6 = new QLabel(frame2);
  Text3 = new QLineEdit(frame2);
  Text6 = new QLineEdit(frame2);
  for (QLabel* prefix : {Label5, Label6}) prefix->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

  auto fields = [](QGroupBox* frame, ctl::ListView* list, const QString& nameCaption, QLineEdit* name,
                   QLabel* prefix, QLineEdit* number, QLineEdit* archive) {
    auto* grid = new QGridLayout(frame);
    grid->addWidget(list, 0, 0, 1, 3);
    grid->addWidget(new QLabel(nameCaption, frame), 1, 0);
    grid->addWidget(name, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("编号:"), frame), 2, 0);
    grid->addWidget(prefix, 2, 1);
    grid->addWidget(number, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("档案编号:"), frame), 3, 0);
    grid->addWidget(archive, 3, 1, 1, 2);
  };
  fields(frame1, ListView1, QStringLiteral("苏木乡镇:"), Text1, Label5, Text2, Text5);
  fields(frame2, ListView2, QStringLiteral("嘎查村:"), Text4, Label6, Text3, Text6);

  Text7 = new QLineEdit(this);
  Text8 = new QLineEdit(this);
  Command10 = new QPushButton(QStringLiteral("设置"), this);
  Command1 = new QPushButton(QStringLiteral("返回"), this);
  auto* frames = new QHBoxLayout;
  frames->addWidget(frame1);
  frames->addWidget(frame2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("旗县林业局档案编号:"), this));
  bottom->addWidget(Text7);
  bottom->addWidget(new QLabel(QStringLiteral("责任者:"), this));
  bottom->addWidget(Text8);
  bottom->addWidget(Command10);
  bottom->addStretch(1);
  bottom->addWidget(Command1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(frames, 1);
  layout->addLayout(bottom);
  resize(Pixels(9360), Pixels(3930));

  connect(ListView1, &ctl::ListView::ItemClick, this, &frmMHDQGL::SelectTownship);
  connect(ListView1, &ctl::ListView::ItemCheck, this, &frmMHDQGL::SelectTownship);
  connect(ListView2, &ctl::ListView::ItemClick, this, &frmMHDQGL::SelectVillage);
  connect(ListView2, &ctl::ListView::ItemCheck, this, &frmMHDQGL::SelectVillage);
  connect(Command10, &QPushButton::clicked, this, &frmMHDQGL::Command10_Click);
  connect(Command1, &QPushButton::clicked, this, &QDialog::close);

  LoadRegions();
}

frmMHDQGL* frmMHDQGL::ShowWindow(QWidget* owner) {
  return ShowSingleWindow(TheWindow(), [owner] { return new frmMHDQGL(owner); });
}

frmMHDQGL* frmMHDQGL::Instance() { return TheWindow(); }

void frmMHDQGL::LoadRegions() {
  const QString county = myUnitCode();
  ado::Recordset rs;
  Text7->setText(myDbProject().Query(QStringLiteral("select 档案编号 from 地区管理 where 编号 = ?"), {county}, rs) &&
                         !rs.Eof()
                     ? myVBNormal().FieldValue(rs.Fields(0))
                     : QString());
  Text8->setText(GetParameterDB(QStringLiteral("档案责任者"), QStringLiteral("林业局")));
  ListView2->ListItems().Clear();
  FillList(ListView1, county, 8);
  Label5->setText(county);
  Label6->setText(county + QStringLiteral("**"));
  mTownship.clear();
  mVillage.clear();
  for (QLineEdit* t : {Text1, Text2, Text4, Text3}) t->clear();
}

void frmMHDQGL::SelectTownship(const ctl::ListItem& item) {
  if (!item) return;
  MarkOnly(ListView1, item);
  const QString code = item.Tag().toString();
  Text1->setText(item.Text());
  Text2->setText(code.right(2));
  Text5->setText(item.SubItems(2));
  Text4->clear();
  Text3->clear();
  Label6->setText(code.left(8));
  mTownship = code;
  mVillage.clear();
  FillList(ListView2, code, 10);
}

void frmMHDQGL::SelectVillage(const ctl::ListItem& item) {
  if (!item) return;
  MarkOnly(ListView2, item);
  const QString code = item.Tag().toString();
  Text4->setText(item.Text());
  Text3->setText(code.right(2));
  Text6->setText(item.SubItems(2));
  mVillage = code;
}

void frmMHDQGL::Command10_Click() {
  const bool updated = myDbProject().Query(QStringLiteral("update 地区管理 set 档案编号 = ? where 编号 = ?"),
                                           {Text7->text().trimmed(), myUnitCode()});
  bool stored = false;
  if (updated) SetParameterDB(QStringLiteral("档案责任者"), Text8->text(), &stored);
  // Success only when both values were written.
  Info(updated && stored ? QStringLiteral("设置成功！") : QStringLiteral("设置失败！"));
}
