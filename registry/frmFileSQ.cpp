/*
 * Edits ten yes/no flags of 林权证, one per document, for a group of selected certificates at once.
 * Each check box stands for one column: checked is 1, unchecked is 0, and mixed means that the
 * certificates differ or that no flag was read. ShowFor has Form_Activate merge the stored flags
 * into the boxes before the dialog opens, and Command1_Click writes back the boxes that are not
 * mixed. The box index, through Columns, ties reading and writing to the same column.
 */
#include "registry/frmFileSQ.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/RecordBuilders.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Interaction.h"

namespace {

QString Column(int box) { return QString::fromUtf8(frmFileSQ::Columns()[box]); }

QString SelectFlags() {
  QStringList columns;
  for (int j = 0; j < 10; ++j) columns << Column(j);
  return QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from 林权证 where 编号=?");
}

}  // namespace

// The order counts: the index is both the box number and the field position in SelectFlags, and
// the first five entries go into the left frame, 发证前材料. Each name serves as caption, tag and SQL
// column, so a reworded entry must still name a column of 林权证.
const std::array<const char*, 10>& frmFileSQ::Columns() {
  static const std::array<const char*, 10> columns = {
      "受理林权登记申请登记表", "林权勘查登记表",   "林权登记申请表",     "林地使用权公示表",
      "承包合同",               "林权登记台帐表",   "林权证发放登记表",   "苏木镇林权数据统计表",
      "旗县林权数据统计表",     "小班调查卡"};
  return columns;
}

frmFileSQ::frmFileSQ(Selection selected, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mSelected(std::move(selected)) {
  setWindowTitle(QStringLiteral("申请材料"));
  auto* before = new QGroupBox(QStringLiteral("发证前材料"), this);
  auto* after = new QGroupBox(QStringLiteral("发证后材料"), this);
  auto* left = new QVBoxLayout(before);
  auto* right = new QVBoxLayout(after);
  for (int j = 0; j < 10; ++j) {
    Check1[j] = new QCheckBox(Column(j), j < 5 ? before : after);
    Check1[j]->setTristate(true);
    Check1[j]->setCheckState(Qt::PartiallyChecked);
    Check1[j]->setProperty("tag", Column(j));
    (j < 5 ? left : right)->addWidget(Check1[j]);
  }
  Command2 = new QPushButton(QStringLiteral("全选"), before);
  Command3 = new QPushButton(QStringLiteral("全选"), after);
  left->addWidget(Command2, 0, Qt::AlignRight);
  right->addWidget(Command3, 0, Qt::AlignRight);
  Command1 = new QPushButton(QStringLiteral("保存(&S)"), this);
  vb::Declare(Command1, vb::Effect::Saves);
  Command6 = new QPushButton(QStringLiteral("返回(&C)"), this);

  auto* frames = new QHBoxLayout;
  frames->addWidget(before);
  frames->addWidget(after);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command6);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(frames);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  const auto all = [this](int from) {
    for (int j = from; j < from + 5; ++j) Check1[j]->setCheckState(Qt::Checked);
  };
  connect(Command2, &QPushButton::clicked, this, [all] { all(0); });
  connect(Command3, &QPushButton::clicked, this, [all] { all(5); });
  connect(Command1, &QPushButton::clicked, this, &frmFileSQ::Command1_Click);
  connect(Command6, &QPushButton::clicked, this, &QDialog::reject);
  // A click takes a box out of the mixed state; it then toggles.
  for (QCheckBox* box : Check1)
    connect(box, &QCheckBox::clicked, box, [box] {
      // Qt's own tristate cycle runs unchecked, mixed, checked, so a click on an unchecked box
      // lands on mixed and is moved on here. setCheckState does not emit clicked, so Form_Activate
      // can still set the mixed state.
      if (box->checkState() == Qt::PartiallyChecked) box->setCheckState(Qt::Checked);
    });
}

void frmFileSQ::ShowFor(QWidget* owner, Selection selected) {
  frmFileSQ w(std::move(selected), owner);
  if (w.Form_Activate() == 0) return;
  w.exec();
}

int frmFileSQ::Form_Activate() {
  // Tells a box that is mixed because nothing was read yet from one made mixed by differing
  // certificates. Flags 1, 1, 0, 1 take a box through checked, checked and mixed, where it stays.
  std::array<bool, 10> read{};
  for (QCheckBox* box : Check1) box->setCheckState(Qt::PartiallyChecked);
  const QStringList ids = mSelected ? mSelected() : QStringList();
  for (const QString& id : ids) {
    ado::Recordset rs;
    // A certificate that cannot be read or has no row leaves the boxes as they are, yet still
    // counts in the returned number.
    if (!myDbProject().Query(SelectFlags(), QVariantList{id}, rs, true) || rs.Eof()) continue;
    for (int j = 0; j < 10; ++j) {
      const bool present = myVBNormal().FieldValue(rs.Fields(j)).trimmed() == QStringLiteral("1");
      const Qt::CheckState state = present ? Qt::Checked : Qt::Unchecked;
      if (!read[j]) {
        Check1[j]->setCheckState(state);
        read[j] = true;
      } else if (Check1[j]->checkState() != Qt::PartiallyChecked &&
                 Check1[j]->checkState() != state) {
        Check1[j]->setCheckState(Qt::PartiallyChecked);
      }
    }
  }
  return int(ids.size());
}

void frmFileSQ::Command1_Click() {
  QStringList assignments;
  for (int j = 0; j < 10; ++j) {
    const Qt::CheckState state = Check1[j]->checkState();
    // A mixed box is left out, so each certificate keeps its own flag there. With the first box
    // checked, the fifth unchecked and the rest mixed, the statement sets 受理林权登记申请登记表=1,承包合同=0.
    if (state == Qt::PartiallyChecked) continue;
    assignments << Column(j) + (state == Qt::Checked ? QStringLiteral("=1") : QStringLiteral("=0"));
  }
  if (assignments.isEmpty()) return;
  const QString sql =
      QStringLiteral("update 林权证 set ") + assignments.join(u',') + QStringLiteral(" where 编号=?");
  const QStringList ids = mSelected ? mSelected() : QStringList();
  // All certificates or none: a failed statement takes back the others.
  VBDbOper& db = myDbProject();
  if (!db.OpenDataBase(QString(), true)) return;
  ado::Connection& c = db.Connection;
  if (!c.BeginTrans()) {
    records::ShowError(true, c.LastError().Description);
    return;
  }
  bool ok = true;
  for (const QString& id : ids)
    if (!(ok = db.Query(sql, QVariantList{id}, true))) break;
  // A failed commit clears ok and so joins the path of a failed update: both end in the rollback
  // below.
  if (ok && !c.CommitTrans()) {
    records::ShowError(true, c.LastError().Description);
    ok = false;
  }
  if (!ok) {
    c.RollbackTrans();
    vb::MsgBox(QStringLiteral("保存失败,申请材料没有改变！"), vb::vbOKOnly | vb::vbExclamation,
               QStringLiteral("提示"));
    return;
  }
  vb::MsgBox(QStringLiteral("保存成功！"), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
}
