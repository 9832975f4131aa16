/*
 * Maintains ranges of certificate numbers, each a year with a lower and an upper bound that both
 * belong to the range. The table is created with the first range added; until then the list is
 * empty and Overlaps finds no conflict. LoadList rebuilds the list when the program shows the
 * window and after each add or delete, and sets the number of certificates beside the count of
 * numbers covered. Picking a row copies it into the entry fields, but 添加 inserts a new row under a
 * new id, so a picked range added unchanged conflicts with itself.
 */
#include "registry/frmLQZID.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

namespace {

// Joined into the SQL text, because a table name cannot be bound as a ? parameter.
const QString kTable = QStringLiteral("林权证号范围");

void Tell(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

// Asked of the database each time, since the table can come into being while the window is open.
bool HasTable() { return myDbProject().GetTablesName(true, false).contains(kTable); }

// Needed beside the combo box's validator, which also lets through shorter entries such as "20"
// while the user is typing.
bool IsYear(const QString& s) {
  static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
  return year.match(s).hasMatch();
}

}  // namespace

frmLQZID::frmLQZID(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmLQZID"));
  setWindowTitle(QStringLiteral("林权证号范围"));
  // Closing destroys the window, and the QPointer in ShowWindow then turns null, so the next call
  // builds a new one.
  setAttribute(Qt::WA_DeleteOnClose);

  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  for (const char* h : {"年度", "大于等于", "小于等于"}) ListView1->ColumnHeaders().Add(QString::fromUtf8(h), 1440);

  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  // A typed year is used as it stands and is not added to the choices.
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), Combo1));
  // Offers the years up to 2020 or up to next year, whichever is later: with a current year of
  // 2024 the last entry is 2025.
  for (int y = 2000; y <= std::max(2020, QDate::currentDate().year() + 1); ++y) Combo1->addItem(QString::number(y));
  // No year is preselected, so an add without a choice is stopped by the year check.
  Combo1->setCurrentIndex(-1);
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  // textChanged also fires for text set by code, so the values PickRow copies pass through the
  // same filter.
  connect(Text1, &QLineEdit::textChanged, this, [this] { KeepNumeric(Text1); });
  connect(Text2, &QLineEdit::textChanged, this, [this] { KeepNumeric(Text2); });

  auto* entry = new QHBoxLayout;
  entry->addWidget(new QLabel(QStringLiteral("年度:"), this));
  entry->addWidget(Combo1);
  entry->addWidget(Text1);
  entry->addWidget(new QLabel(QStringLiteral("<=林权证号<="), this));
  entry->addWidget(Text2);

  Label2 = new QLabel(QStringLiteral("提示:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  QPalette red = Label2->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label2->setPalette(red);
  Command5 = new QPushButton(QStringLiteral("添加(&O)"), this);
  vb::Declare(Command5, vb::Effect::Saves);
  Command5->setObjectName(QStringLiteral("Command5"));
  Command1 = new QPushButton(QStringLiteral("删除(&G)"), this);
  vb::Declare(Command1, vb::Effect::Changes);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command6 = new QPushButton(QStringLiteral("返回(&C)"), this);
  Command6->setObjectName(QStringLiteral("Command6"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label2, 1);
  buttons->addWidget(Command5);
  buttons->addWidget(Command1);
  buttons->addWidget(Command6);

  auto* all = new QVBoxLayout(this);
  all->addWidget(ListView1, 1);
  all->addLayout(entry);
  all->addLayout(buttons);
  resize(480, 360);

  connect(ListView1, &ctl::ListView::ItemClick, this, [this](const ctl::ListItem& i) { PickRow(i); });
  connect(ListView1, &ctl::ListView::ItemCheck, this, [this](const ctl::ListItem& i) { PickRow(i); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { close(); });
  Edits = new UnsavedEdits(this);
  Edits->SavedBy({Command5});
}

frmLQZID::~frmLQZID() = default;

frmLQZID* frmLQZID::ShowWindow(QWidget* owner) {
  static QPointer<frmLQZID> instance;
  return ShowSingleWindow(instance, [owner] { return new frmLQZID(owner); });
}

void frmLQZID::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show event comes from the window system, for example when a minimised window is
  // restored. Reloading then would mark a half-typed range as loaded.
  if (!event->spontaneous()) {
    LoadList();
    Edits->Loaded();
  }
}

void frmLQZID::KeepNumeric(QLineEdit* box) {
  // The whole box is emptied, not just the last character: "12x" leaves nothing. clear() fires
  // textChanged again, and the test for empty text ends that second call.
  if (!box->text().isEmpty() && !vb::IsNumeric(box->text())) box->clear();
}

void frmLQZID::LoadList() {
  ctl::ListItems& items = ListView1->ListItems();
  items.Clear();
  qint64 covered = 0;
  if (HasTable()) {
    ado::Recordset rs;
    if (myDbProject().Query(QStringLiteral("select 编号,年度,大于等于,小于等于 from ") + kTable, rs, true)) {
      for (; !rs.Eof(); rs.MoveNext()) {
        auto field = [&rs](const char* name) { return myVBNormal().FieldValue(rs.Fields(QString::fromUtf8(name))); };
        const ctl::ListItem item = items.Add(field("年度"));
        item.SetSubItems(1, field("大于等于"));
        item.SetSubItems(2, field("小于等于"));
        item.SetTag(field("编号"));
        // Both ends count, hence the + 1: a range from 101 to 200 covers 200 - 101 + 1 = 100
        // numbers. The sum runs over the ranges of all years.
        covered += qint64(vb::CDbl(field("小于等于"))) - qint64(vb::CDbl(field("大于等于"))) + 1;
      }
    }
  }
  ado::Recordset count;
  qint64 certificates = 0;
  // A failed count is shown as 0.
  if (myDbProject().Query(QStringLiteral("select count(*) from 林权证"), count, true) && !count.Eof())
    certificates = count.Fields(0).Value().toLongLong();
  Label2->setText(QStringLiteral("提示:当前林权证个数为[") + QString::number(certificates) +
                  QStringLiteral("],范围个数为[") + QString::number(covered) + QLatin1Char(']'));
}

void frmLQZID::PickRow(const ctl::ListItem& item) {
  // The user is asked before the entry fields are overwritten. If they stay, the ticks and the
  // fields are left alone.
  if (item.IsNothing() || !Edits->MayLeave()) return;
  const ctl::ListItems& items = ListView1->ListItems();
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetChecked(false);
  item.SetChecked(true);
  item.SetSelected(true);
  // The columns are read in the order LoadList writes them: year, lower bound, upper bound.
  Combo1->setCurrentText(item.Text());
  Text1->setText(item.SubItems(1));
  Text2->setText(item.SubItems(2));
  // Comes after the fields are set, so that the copied values do not count as an unsaved entry.
  Edits->Loaded();
}

// Compares within one year. With 100 to 200 stored, 150 to 250 meets it (100<=250 and 200>=150),
// while 201 to 300 does not, because 200>=201 is false. False also comes back when the read
// failed, so the caller must look at *failed as well.
bool frmLQZID::Overlaps(const QString& year, qint64 lower, qint64 upper, bool* failed) {
  *failed = false;
  if (!HasTable()) return false;
  ado::Recordset rs;
  // Two ranges meet when each begins before the other ends: a range inside
  // the new one, or around it, too.
  if (!myDbProject().Query(QStringLiteral("select count(*) from ") + kTable +
                               QStringLiteral(" where 年度=? and 大于等于<=? and 小于等于>=?"),
                           QVariantList{year.toInt(), upper, lower}, rs, true)) {
    *failed = true;
    return false;
  }
  return !rs.Eof() && rs.Fields(0).Value().toLongLong() > 0;
}

// Each failed check puts the focus on a field or names the conflict, and returns before anything
// is written.
void frmLQZID::Command5_Click() {
  const QString year = Combo1->currentText().trimmed();
  if (!IsYear(year)) {
    Tell(QStringLiteral("请正确填写年度！"));
    Combo1->setFocus();
    return;
  }
  if (!vb::IsNumeric(Text1->text())) {
    Tell(QStringLiteral("请填写小至！"));
    Text1->setFocus();
    return;
  }
  if (!vb::IsNumeric(Text2->text())) {
    Tell(QStringLiteral("请填写大至！"));
    Text2->setFocus();
    return;
  }
  // The cast cuts off fractions, so the checks below work on the same whole numbers that are
  // stored: "12.7" counts as 12.
  const qint64 lower = qint64(vb::CDbl(Text1->text())), upper = qint64(vb::CDbl(Text2->text()));
  // Equal bounds are allowed and make a range of one number.
  if (upper < lower) {
    Tell(QStringLiteral("大至必须大于或等于小至！"));
    Text1->setFocus();
    return;
  }
  // Testing the lower bound is enough, as the upper one is known by now to be no smaller.
  if (lower <= 0) {
    Tell(QStringLiteral("小至必须大于0！"));
    Text1->setFocus();
    return;
  }
  bool failed = false;
  if (Overlaps(year, lower, upper, &failed)) {
    Tell(QStringLiteral("范围冲突,请重新设置！"));
    return;
  }
  // An unanswered overlap query is not taken as free: nothing is inserted.
  if (failed) return;
  // Done after all the checks, so a refused entry does not create the table.
  if (!HasTable())
    myDbProject().Query(QStringLiteral("create table ") + kTable +
                            QStringLiteral(" (编号 Text(50), 小于等于 Long, 大于等于 Long, 年度 Long)"),
                        true);
  // The upper bound stands before the lower one in the column list, and the values must follow
  // that order.
  myDbProject().Query(QStringLiteral("insert into ") + kTable +
                          QStringLiteral(" (编号,小于等于,大于等于,年度) values(?,?,?,?)"),
                      QVariantList{myVBApi().SoleID(), upper, lower, year.toInt()}, true);
  LoadList();
  Edits->Saved();
}

void frmLQZID::Command1_Click() {
  // The selected row decides here, not the tick.
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) {
    Tell(QStringLiteral("请选择要删除的记录！"));
    return;
  }
  if (vb::MsgBox(QStringLiteral("确定要删除选择的记录吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes) return;
  // The tag holds the row's 编号, which singles it out whatever its year and bounds are.
  myDbProject().Query(QStringLiteral("delete from ") + kTable + QStringLiteral(" where 编号=?"),
                      QVariantList{item.Tag()}, true);
  // Brings the list and the covered count up to date. The entry fields are not touched, so a
  // picked range that was deleted can be corrected and added again.
  LoadList();
}
