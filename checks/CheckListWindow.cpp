/*
 * Builds the widgets that the batch windows share and ties their buttons to virtual methods of the
 * derived window. The constructor lays nothing out: the derived window makes its editors and then
 * calls LayStrip, which installs the layout. Before a write, RowsToWrite gives the rows to change,
 * and an empty result means stop. Widgets that the flags leave out stay null.
 */
#include "checks/CheckListWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/Roles.h"
#include "platform/vb/Interaction.h"
#include "registry/ReplacedValues.h"

CheckListWindow::CheckListWindow(QWidget* parent, const QString& name, const QString& caption,
                                 const QStringList& columns, int widthTwips, int heightTwips, bool writes,
                                 bool counter)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(name);
  setWindowTitle(caption);
  setModal(false);
  // Twips to pixels at 96 dpi, 15 to one: 9000 twips make 600 pixels.
  resize(widthTwips / 15, heightTwips / 15);
  ListView1 = CheckList::Make(this, columns);
  if (counter) {
    Label2 = new QLabel(CheckList::StartText(), this);
    Label2->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
  }
  Command1 = new QPushButton(QStringLiteral("加载数据"), this);
  if (writes) {
    Command4 = new QPushButton(QStringLiteral("修改"), this);
    vb::Declare(Command4, vb::Effect::Saves);
  }
  Command3 = new QPushButton(writes ? QStringLiteral("取消") : QStringLiteral("返回"), this);
  // Needs ListView1 and Label2 to be made before it; Label2 is null here for a window without a
  // counter.
  List = new CheckList(ListView1, Label2, CheckList::Selection, &SelectedCount);
  connect(Command1, &QPushButton::clicked, this, [this] { loadInfo(); });
  if (Command4) connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command3, &QPushButton::clicked, this, &QWidget::close);
}

void CheckListWindow::LayStrip(const QList<QWidget*>& editors, bool ownLine) {
  auto* strip = new QHBoxLayout;
  if (Label2 && !ownLine) strip->addWidget(Label2);
  // Without the counter the stretch takes its place and keeps the buttons to the right.
  if (!Label2) strip->addStretch(1);
  strip->addWidget(Command1);
  // Labels keep their natural width, and the other editors share the room that is left.
  for (QWidget* w : editors) strip->addWidget(w, qobject_cast<QLabel*>(w) ? 0 : 1);
  if (Command4) strip->addWidget(Command4);
  strip->addWidget(Command3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->addWidget(ListView1, 1);
  if (Label2 && ownLine) layout->addWidget(Label2);
  layout->addLayout(strip);
}

QList<ctl::ListItem> CheckListWindow::RowsToWrite(const std::function<bool()>& valid,
                                                  const std::function<bool(const ctl::ListItem&)>& replaces,
                                                  const QString& what) {
  const QList<ctl::ListItem> checked = List->Checked();
  if (checked.isEmpty()) {
    vb::MsgBox(QStringLiteral("请选择修复的记录！"), vb::vbInformation, QStringLiteral("提示"));
    return {};
  }
  if (!Roles::Require(Roles::Clerk())) return {};
  if (valid && !valid()) return {};
  if (replaces) {
    const qsizetype count = std::count_if(checked.begin(), checked.end(), replaces);
    // If 3 of 10 checked rows already have a value, the question names 3, but a yes returns all
    // 10. With a count of 0 the general question below is asked instead.
    if (count > 0) return ReplacedValues::Accepted(count, what) ? checked : QList<ctl::ListItem>();
  }
  // The repair writes over the records' values: Enter answers 否.
  if (vb::MsgBox(QStringLiteral("确定要修复选择的记录吗？"), vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored,
                 QStringLiteral("选择")) != vb::vbYes)
    return {};
  return checked;
}

void CheckListWindow::Reset() {
  ListView1->ListItems().Clear();
  if (Label2) Label2->setText(CheckList::StartText());
}
