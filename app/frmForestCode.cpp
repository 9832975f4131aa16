/*
 * Fills a list with the unit's certificate numbers from the central table and, after a password
 * check, deletes those that are free. Showing the window starts a timer whose tick runs the load;
 * the load marks the free rows, and the delete, password and year buttons wait disabled until
 * Command3_Click accepts the password. Every row carries its year as text, the other fields as
 * sub-items and the SystemID as tag, and the later handlers work from the rows, not from the
 * recordset. Load and deletion each ask Freeable anew and compare its result with a row through
 * Key.
 */
#include "app/frmForestCode.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "data/ParameterStores.h"
#include "data/Roles.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "documents/excel/VBExcelOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/UserDocuments.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "foundation/VBProgressBar.h"
#include "foundation/mListView.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/mFunctionCentral.h"

namespace {

// The parameter name under which Command5_Click stores the issue year and the load reads it back;
// both must use the same text.
const QString kYearKey = QStringLiteral("发证年度");
const QString kUnused = QStringLiteral("未使用");
// The columns: header, width in twips. 说明 marks the numbers that may be
// freed.
const struct {
  // The header is also a lookup key: Cell finds a column by this text, so a renamed header must be
  // changed in the callers of Cell and in the export too. The order matters as well: 年度 is the
  // item text and the rest are sub-items 1 to 5, filled by number in the load.
  const char* header;
  int width;
} kColumns[] = {{"年度", 1100},   {"林权证字号", 1200}, {"苏木镇", 2000},
                {"嘎查村", 2000}, {"单位或个人", 2000}, {"说明", 1000}};

// Tests the form, not the range: exactly four ASCII digits. "2024" passes; "24", "2024 " and
// full-width digits fail.
bool IsYear(const QString& s) {
  if (s.size() != 4) return false;
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The code goes in as a number, so both sides of a comparison agree whatever the text looked like:
// a cell "0015" of 2024 becomes 15 and gives "15/2024".
QString Key(qint64 code, const QString& year) { return QString::number(code) + QLatin1Char('/') + year; }

// The freeable numbers as "code/year"; false when they cannot be told (no
// project open, or a database unreadable).
bool Freeable(QSet<QString>* keys) {
  // Emptied before anything can fail, so a caller that ignores the result works with an empty set,
  // in which no number counts as free.
  keys->clear();
  if (!myDbProject().State) return false;
  QList<mFunction::CentralNumber> numbers;
  if (!mFunction::FreeableCertificateNumbers(&numbers)) return false;
  for (const auto& n : numbers) keys->insert(Key(n.code, n.year));
  return true;
}

// Reads by header instead of by position, so callers need not know the column order.
QString Cell(const ctl::ListItem& item, const char* header) {
  return myVBNormal().GetListViewValue(*item.Owner(), item, QString::fromUtf8(header));
}

// Why the number `number` ("年度_字号") of the certificate `systemID` cannot
// be freed: no certificate of the open project is that one (another
// project's), the certificate carries the number, or a page was printed.
QString Refusal(const QString& systemID, const QString& number) {
  // Called for a number already found not to be free; it merely chooses the wording. Each text is
  // the middle of a sentence that Command2_Click begins with the number and ends with the rule.
  ado::Recordset rs;
  // When the query itself fails the cause is unknown, so the text names both possible ones.
  if (!myDbProject().Query(QStringLiteral("select 林权证字号 from 林权证 where 编号=?"), {systemID}, rs, true))
    return QStringLiteral("已被林权证使用或已打印,不能删除！");
  if (rs.Eof()) return QStringLiteral("不属于当前工程的林权证(是其它工程的林权证),不能在本工程中删除！");
  // `number` must be built as year, underscore, code, for example "2024_15", because it is
  // compared with the stored text as a whole.
  if (myVBNormal().FieldValue(rs.Fields(0)).trimmed() == number) return QStringLiteral("已被林权证使用,不能删除！");
  // Reached by elimination: the certificate is in this project but carries another number or none,
  // which leaves a printed page as the reason.
  return QStringLiteral("的林权证已打印,不能删除！");
}

}  // namespace

frmForestCode::frmForestCode(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmForestCode"));
  setWindowTitle(QStringLiteral("管理林权证"));
  // Closing destroys the window, which also locks the password-protected buttons again, since the
  // next window is built from scratch.
  setAttribute(Qt::WA_DeleteOnClose);

  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetCheckboxes(true);
  ListView1->SetMultiSelect(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  for (const auto& c : kColumns) ListView1->ColumnHeaders().Add(QString::fromUtf8(c.header), c.width);

  Label1 = new QLabel(QStringLiteral("提示:正在加载信息..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QPalette red = Label1->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label1->setPalette(red);

  auto* frame = new QGroupBox(QStringLiteral("管理"), this);
  Text1 = new QLineEdit(frame);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setEchoMode(QLineEdit::Password);
  Text1->setMinimumWidth(vb::Screen::PxX(1800));
  Text2 = new QLineEdit(frame);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setMinimumWidth(vb::Screen::PxX(900));
  auto button = [frame](const char* name, const char* caption, bool enabled) {
    auto* b = new QPushButton(QString::fromUtf8(caption), frame);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(enabled);
    // Push buttons in a QDialog are auto-default, so Enter in a text box would press one of them.
    // With that off, Enter in the password box does no more than its returnPressed connection
    // says.
    b->setAutoDefault(false);
    return b;
  };
  Command3 = button("Command3", "确定", true);
  vb::Declare(Command3, vb::Effect::Saves);
  Command4 = button("Command4", "修改", false);
  vb::Declare(Command4, vb::Effect::Saves);
  Command5 = button("Command5", "设置", false);
  Command2 = button("Command2", "删除", false);
  vb::Declare(Command2, vb::Effect::Changes);
  Command6 = button("Command6", "导出", true);
  Command1 = button("Command1", "返回", true);
  auto* grid = new QGridLayout(frame);
  grid->addWidget(new QLabel(QStringLiteral("管理密码:"), frame), 0, 0);
  grid->addWidget(Text1, 0, 1);
  grid->addWidget(Command3, 0, 2);
  grid->addWidget(Command4, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("发证年度:"), frame), 0, 4);
  grid->addWidget(Text2, 0, 5);
  grid->addWidget(Command5, 0, 6);
  grid->addWidget(Command2, 0, 7);
  grid->addWidget(Command6, 0, 8);
  grid->addWidget(Command1, 0, 9);

  auto* all = new QVBoxLayout(this);
  all->addWidget(ListView1, 1);
  all->addWidget(Label1);
  all->addWidget(frame);
  resize(720, 420);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  // One tick per start. The delay lets the window appear with its loading text before the query,
  // which runs in the GUI thread, holds up painting.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { LoadCertificateNumbers(); });

  connect(ListView1, &ctl::ListView::Click, this, [this] { ItemClicked(); });
  connect(ListView1, &ctl::ListView::ItemCheck, this, [this](const ctl::ListItem& i) { ItemChecked(i); });
  connect(ListView1, &ctl::ListView::ColumnClick, this,
          [this](const ctl::ColumnHeader& h) { mListView::ColumnClickSort(*ListView1, h); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Text1, &QLineEdit::returnPressed, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { close(); });
}

frmForestCode::~frmForestCode() = default;

frmForestCode* frmForestCode::ShowWindow(QWidget* owner) {
  // A QPointer turns null when its window is deleted, so after a close it does not dangle and a
  // new window can be made.
  static QPointer<frmForestCode> instance;
  return ShowSingleWindow(instance, [owner] { return new frmForestCode(owner); });
}

void frmForestCode::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as a restore after minimizing, and
  // must not trigger a load. A list that already has rows is kept; an empty one is loaded again at
  // the next show.
  if (!event->spontaneous() && ListView1->ListItems().Count() == 0) Timer1->start();
}

void frmForestCode::Status(const QString& text) { Label1->setText(text); }

void frmForestCode::LoadCertificateNumbers() {
  // The load can also be called directly; stopping the timer keeps a pending tick from running it
  // a second time.
  Timer1->stop();
  ado::Recordset rs;
  if (!myDbWeb().Query(QStringLiteral("select SystemID,Code,SuMu,GaCha,Name,Year from "
                                      "qovantrel.Forest_Card where UnitID=?"),
                       {myUnitCode()}, rs, true)) {
    // Returns before the list is cleared, so rows from an earlier load stay visible when the
    // connection fails.
    Status(QStringLiteral("提示:网络连接失败！"));
    return;
  }
  QSet<QString> freeable;
  // The result is ignored on purpose of display: without an open project the set is empty, the
  // rows still load, and none gets the 未使用 mark.
  Freeable(&freeable);
  ctl::ListItems& items = ListView1->ListItems();
  items.Clear();
  auto field = [&rs](const char* name) { return myVBNormal().FieldValue(rs.Fields(QString::fromLatin1(name))); };
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString year = field("Year"), code = field("Code");
    const ctl::ListItem item = items.Add(year);
    item.SetSubItems(1, code);
    item.SetSubItems(2, field("SuMu"));
    item.SetSubItems(3, field("GaCha"));
    item.SetSubItems(4, field("Name"));
    if (freeable.contains(Key(code.toLongLong(), year))) item.SetSubItems(5, kUnused);
    // The tag is not shown. Refusal looks up the certificate by it, and ItemChecked uses it to
    // tell apart rows of the same year.
    item.SetTag(field("SystemID"));
  }
  // The current year is passed along as the default for a year that has not been set.
  Text2->setText(GetParameterDB_Web(kYearKey, QString::number(QDate::currentDate().year())));
  Status(QStringLiteral("提示:加载完毕！"));
  setWindowTitle(QStringLiteral("管理林权证[共") + QString::number(items.Count()) + QStringLiteral("个林权证]"));
}

// A click: the check marks follow the selection.
void frmForestCode::ItemClicked() {
  const ctl::ListItems& items = ListView1->ListItems();
  for (int i = 1; i <= items.Count(); ++i) {
    const ctl::ListItem item = items.Item(i);
    item.SetChecked(item.Selected());
  }
}

// Keeps a ticked box in step with the selection. Clearing a tick deselects the row. A new tick
// stands if nothing is selected or if the row is the first selected one; otherwise it is undone.
// With row 2 selected, ticking row 5 finds row 2 first, so row 5 loses its tick again.
void frmForestCode::ItemChecked(const ctl::ListItem& item) {
  if (!item.Checked()) {
    item.SetSelected(false);
    return;
  }
  const ctl::ListItems& items = ListView1->ListItems();
  ctl::ListItem first;
  // The loop ends at the first hit, because `first` is then no longer nothing.
  for (int i = 1; i <= items.Count() && first.IsNothing(); ++i)
    if (items.Item(i).Selected()) first = items.Item(i);
  if (first.IsNothing()) return;
  // Rows are matched by year and SystemID, the two values that the load put in the text and the
  // tag.
  if (first.Text() == item.Text() && first.Tag() == item.Tag()) {
    item.SetSelected(true);
    return;
  }
  item.SetChecked(false);
  item.SetSelected(false);
}

void frmForestCode::Command3_Click() {
  // The management password is the head's.
  if (!Roles::Require(Roles::Head())) return;
  // Every outcome but Accepted returns from inside the switch, so the code below it runs for the
  // right password alone.
  switch (mFunction::CheckManagementPassword(Text1->text())) {
    case mFunction::PasswordCheck::Unreachable: Status(QStringLiteral("提示:网络连接失败！")); return;
    case mFunction::PasswordCheck::NotSet:
      Status(QStringLiteral("提示:尚未设置管理密码,请管理员先设置初始管理密码！"));
      return;
    case mFunction::PasswordCheck::Wrong:
      Status(QStringLiteral("提示:密码错误！"));
      Text1->setFocus();
      return;
    case mFunction::PasswordCheck::Accepted: break;
  }
  Command2->setEnabled(true);
  Command4->setEnabled(true);
  Command5->setEnabled(true);
  Command3->setEnabled(false);
  Status(QStringLiteral("提示:登录成功！"));
}

// The new password is whatever Text1 holds now, the same box that took the login password: after
// logging in, the user overtypes it and presses 修改.
void frmForestCode::Command4_Click() {
  if (Text1->text().isEmpty()) {
    Status(QStringLiteral("提示:不能设置空密码！"));
    Text1->setFocus();
    return;
  }
  Status(mFunction::SetManagementPassword(Text1->text()) ? QStringLiteral("提示:修改成功！")
                                                          : QStringLiteral("提示:修改失败,网络连接失败！"));
}

void frmForestCode::Command5_Click() {
  const QString year = Text2->text();
  if (!IsYear(year)) {
    Status(QStringLiteral("提示:请填写合法的发证年度！"));
    Text2->setFocus();
    return;
  }
  // Starts as false, so success is reported when the store call sets it and not by default.
  bool ok = false;
  SetParameterDB_Web(kYearKey, year, &ok);
  Status(ok ? QStringLiteral("提示:设置成功！") : QStringLiteral("提示:设置失败,网络连接失败！"));
}

// Works in three passes: collect the ticked rows, check them all, then delete. One row that is not
// free stops the whole request before anything is deleted.
void frmForestCode::Command2_Click() {
  const ctl::ListItems& items = ListView1->ListItems();
  // Collected up front because removing a row shifts the indexes of those after it, and a loop by
  // index would skip some.
  QList<ctl::ListItem> checked;
  for (int i = 1; i <= items.Count(); ++i)
    if (items.Item(i).Checked()) checked << items.Item(i);
  if (checked.isEmpty()) {
    vb::MsgBox(QStringLiteral("请选择删除的记录！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  // Read now, not at the load: a number recorded since stays taken.
  QSet<QString> freeable;
  if (!Freeable(&freeable)) {
    vb::MsgBox(QStringLiteral("无法核对林权证字号是否已被使用,不能删除！请先打开本单位的工程。"),
               vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  for (const ctl::ListItem& item : checked) {
    if (!freeable.contains(Key(Cell(item, "林权证字号").toLongLong(), item.Text()))) {
      const QString number = item.Text() + QLatin1Char('_') + Cell(item, "林权证字号");
      vb::MsgBox(QStringLiteral("林权证字号") + number + Refusal(item.Tag().toString(), number) +
                     QStringLiteral("只能删除说明为“未使用”的记录。"),
                 vb::vbInformation, QStringLiteral("提示"));
      return;
    }
  }
  if (vb::MsgBox(QStringLiteral("确定要删除选择的记录吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes)
    return;
  // Disabled while the deletions run, so both ways out of the loop below have to enable it again.
  Command2->setEnabled(false);
  for (const ctl::ListItem& item : checked) {
    // Numbers go one by one, without a common transaction. If the second of three fails, the first
    // is already gone from the table and the list, while the other two stay listed and ticked for
    // another try.
    if (!mFunction::DeleteCentralNumber(Cell(item, "林权证字号").toLongLong(), item.Text().toInt())) {
      Status(QStringLiteral("提示:删除失败,网络连接失败！"));
      Command2->setEnabled(true);
      return;
    }
    ListView1->ListItems().Remove(item);
  }
  Command2->setEnabled(true);
  Status(QStringLiteral("提示:删除成功！"));
}

void frmForestCode::Command6_Click() {
  const ctl::ListItems& items = ListView1->ListItems();
  if (items.Count() == 0) {
    Status(QStringLiteral("提示:没有导出内容！"));
    return;
  }
  VBExcelOper excel;
  if (!excel.NewWorkbook(QStringLiteral("林权证档案"))) return;
  // The sheet has its own column order and leaves out 说明; this works because the cells are fetched
  // by header text.
  const char* headers[] = {"苏木镇", "嘎查村", "单位或个人", "年度", "林权证字号"};
  const QString font = QStringLiteral("宋体");
  for (int c = 0; c < 5; ++c) excel.AddText(c + 1, 1, QString::fromUtf8(headers[c]), 9, -1, 1, font);
  VBProgressBar bar;
  bar.SetProgressBar(0, false, items.Count(), QStringLiteral("正在导出..."), nullptr);
  for (int i = 1; i <= items.Count(); ++i) {
    const ctl::ListItem item = items.Item(i);
    // Row 1 holds the headers, so list item 1 goes to sheet row 2, and so on.
    for (int c = 0; c < 5; ++c) excel.AddText(c + 1, i + 1, Cell(item, headers[c]), 9, -1, -1, font);
    bar.AddProgressBar(true);
  }
  bar.CloseProgressBar();
  // The workbook goes to a file of its own, opened with the desktop's
  // spreadsheet program.
  const QString path = UserDocumentPath({QStringLiteral("林权证档案")}, QStringLiteral(".xlsx"));
  if (!excel.SaveAs(path)) {
    Status(QStringLiteral("提示:导出失败！"));
    return;
  }
  // Set after a successful save, so a failed export leaves the path of the previous one in place.
  mLastExport = path;
  myVBApi().RunFile(path);
}
