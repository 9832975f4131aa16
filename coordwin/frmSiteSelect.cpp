/*
 * Narrows a coordinate file down to chosen rows, reorders them and saves the checked ones.
 * Command3_Click fills ListView1 and both combos, and the list itself then holds the points until
 * Command2_Click reads them back. Combo1 and Combo2 describe the checks as one run of rows, which
 * ApplyRange turns into checks. Ticking a row by hand, unchecking all or inverting empties both
 * combos through ClearRange. ReverseCoordinateFile and SplitCoordinateFile work from file to file
 * and leave the list, the combos and mLastFile alone.
 */
#include "coordwin/frmSiteSelect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

#include "coords/CoordinateFile.h"
#include "coordwin/CoordinateListRows.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "foundation/VBString.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

const QString kTitle = QStringLiteral("提示");
const QString kOpenTitle = QStringLiteral("请选择打开文件的位置");
// The three texts of a row: 坐标一, 坐标二, 分类名称.
constexpr int kTexts = 3;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default, so without this Enter could click one of them.
  b->setAutoDefault(false);
  return b;
}

// A white arrow on a green square, pointing up or down.
QIcon ArrowIcon(bool up) {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(0, 153, 51));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The down arrow is the up arrow mirrored in the 16-pixel square: each y becomes 16 - y, so the
  // tip (8, 2) moves to (8, 14).
  const QPolygonF arrow = up ? QPolygonF({{8, 2}, {14, 9}, {10.5, 9}, {10.5, 14}, {5.5, 14}, {5.5, 9}, {2, 9}})
                             : QPolygonF({{8, 14}, {14, 7}, {10.5, 7}, {10.5, 2}, {5.5, 2}, {5.5, 7}, {2, 7}});
  p.drawPolygon(arrow);
  return QIcon(pixmap);
}

QToolButton* ArrowButton(QWidget* parent, const char* name, bool up) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(ArrowIcon(up));
  b->setIconSize(QSize(16, 16));
  return b;
}

// The callers take an empty result as no file chosen and stop without a message.
QString OpenAnyFile() {
  return myVBDialog().OpenDialog(QString(), QString(), QStringLiteral("所有文件(*.*)|*.*"), kOpenTitle, 1,
                                 QString(), QString());
}

// The number a combo shows, or 0 when it shows no choice.
int Shown(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentText().toInt(); }

// Replaces the entries with from … to, both included: 4 and 7 give 4, 5, 6, 7. When from is above
// to the combo ends up empty, and the reserve size is held at 0 instead of going negative.
void FillNumbers(QComboBox* combo, int from, int to) {
  QStringList numbers;
  numbers.reserve(std::max(0, to - from + 1));
  for (int i = from; i <= to; ++i) numbers << QString::number(i);
  combo->clear();
  combo->addItems(numbers);
}

}  // namespace

frmSiteSelect::frmSiteSelect(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("坐标筛选"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Closing deletes the window, which also sets the QPointer in ShowForm to null, so no later call
  // meets a dead window.
  setAttribute(Qt::WA_DeleteOnClose);

  Command10 = ArrowButton(this, "Command10", true);
  Command9 = ArrowButton(this, "Command9", false);
  Command11 = Button(this, "Command11", QStringLiteral("反序"));
  Command8 = Button(this, "Command8", QStringLiteral("全选"));
  Command6 = Button(this, "Command6", QStringLiteral("不选"));
  Command7 = Button(this, "Command7", QStringLiteral("反选"));
  Label1 = new QLabel(QStringLiteral("开始："), this);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Label2 = new QLabel(QStringLiteral("结束："), this);
  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  for (QComboBox* c : {Combo1, Combo2}) {
    c->setMinimumWidth(PxX(1000));
    c->setMaxVisibleItems(20);
  }
  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"), 900);
  ListView1->ColumnHeaders().Add(QStringLiteral("坐标一"), 1800);
  ListView1->ColumnHeaders().Add(QStringLiteral("坐标二"), 1800);
  ListView1->ColumnHeaders().Add(QStringLiteral("分类名称"), 1500);
  ListView1->setMinimumSize(PxX(6300), PxY(5000));
  Command3 = Button(this, "Command3", QStringLiteral("读取"));
  Command2 = Button(this, "Command2", QStringLiteral("保存"));
  Command1 = Button(this, "Command1", QStringLiteral("返回"));

  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(Command10);
  arrows->addWidget(Command9);
  auto* top = new QHBoxLayout;
  top->addLayout(arrows);
  for (QWidget* w : std::initializer_list<QWidget*>{Command11, Command8, Command6, Command7}) top->addWidget(w);
  top->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, Combo1, Label2, Combo2}) top->addWidget(w);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{Command3, Command2, Command1}) bottom->addWidget(w);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(ListView1, 1);
  v->addLayout(bottom);
  // Holds the dialog at the layout's size hint, so the list's minimum size above also decides how
  // large the window is.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { close(); });
  // Checking every row is again one run, so the combos are set to 1 and n instead of being
  // emptied. An empty list has no such run and leaves them alone.
  connect(Command8, &QPushButton::clicked, this, [this] {
    CheckAll([](bool) { return true; });
    const int n = ListView1->ListItems().Count();
    if (n == 0) return;
    myVBNormal().ComboSetText(Combo1, QStringLiteral("1"));
    myVBNormal().ComboSetText(Combo2, QString::number(n));
  });
  connect(Command6, &QPushButton::clicked, this, [this] {
    CheckAll([](bool) { return false; });
    ClearRange();
  });
  // Inverting a run in the middle gives two runs: with 3 to 5 checked out of 8, rows 1, 2, 6, 7
  // and 8 remain, which no start and end can describe.
  connect(Command7, &QPushButton::clicked, this, [this] {
    CheckAll([](bool checked) { return !checked; });
    ClearRange();
  });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command10, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
  connect(Command9, &QToolButton::clicked, this, [this] { MoveSelected(1); });
  // The signal activated comes from the user's choice only. The calls to FillNumbers and
  // setCurrentIndex in this class change the combos without starting these handlers again.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
  // After a single tick the checks need not form one run any more, so the range shown is dropped.
  connect(ListView1, &ctl::ListView::ItemCheck, this, [this] { ClearRange(); });
}

frmSiteSelect::~frmSiteSelect() = default;

frmSiteSelect* frmSiteSelect::ShowForm(QWidget* owner) {
  static QPointer<frmSiteSelect> window;
  return ShowSingleWindow(window, [owner] { return new frmSiteSelect(owner); });
}

// A file read replaces the list. A file without lines (or none at all)
// leaves the window as it was, so that a wrong pick loses nothing.
void frmSiteSelect::Command3_Click() {
  const QString path = OpenAnyFile();
  if (path.isEmpty()) return;
  const QStringList lines = CoordinateFile::ReadLines(path);
  if (lines.isEmpty()) return;
  // Remembered only once lines were found, so the extension offered on saving belongs to the file
  // whose rows are listed.
  mLastFile = path;
  ctl::ListItems& items = ListView1->ListItems();
  items.Clear();
  const VBString& strings = myVBString();
  for (const QString& line : lines) {
    // The count is taken before the row is added, so the first row after Clear gets number 1.
    const ctl::ListItem row = items.Add(QString::number(items.Count() + 1));
    for (int c = 1; c <= kTexts; ++c) row.SetSubItems(c, strings.SelectStr(line, c, QStringLiteral(",")));
    // Every row starts checked, which agrees with the range 1 … n set in the combos below.
    row.SetChecked(true);
  }
  // At least 1 here, because a file without lines has already returned; n - 1 is therefore a valid
  // index for Combo2.
  const int n = items.Count();
  FillNumbers(Combo1, 1, n);
  FillNumbers(Combo2, 1, n);
  Combo1->setCurrentIndex(0);
  Combo2->setCurrentIndex(n - 1);
}

// The checked rows as "坐标一,坐标二", in a file of the read file's kind.
void frmSiteSelect::Command2_Click() {
  const ctl::ListItems& items = ListView1->ListItems();
  if (items.Count() == 0) return;
  // The extension of the read file's name; a name without one offers every
  // file rather than a filter made of the whole path.
  const QString name = myVBFile().PathToNameLong(mLastFile);
  const bool hasExtension = name.contains(u'.');
  const QString extension = hasExtension ? myVBFile().PathToNameExpand(name) : QStringLiteral("*");
  const QString path = myVBDialog().SaveDialog(hasExtension ? extension + QStringLiteral("文件") : QStringLiteral("所有文件"),
                                               extension, QString(), QStringLiteral("请选择保存文件的位置"), 1,
                                               QString(), QString());
  if (path.isEmpty()) return;
  QStringList lines;
  // Rows are taken in the order shown, so moves and reversals carry over into the saved file. Only
  // the first two texts go into a line; the category stays behind.
  for (int i = 1; i <= items.Count(); ++i) {
    const ctl::ListItem row = items.Item(i);
    if (row.Checked()) lines << CoordinateFile::PointLine(row.SubItems(1), row.SubItems(2));
  }
  if (CoordinateFile::Write(path, lines))
    vb::MsgBox(QStringLiteral("保存成功！"), vb::vbInformation, kTitle);
  else
    vb::MsgBox(QStringLiteral("保存失败！"), vb::vbExclamation, kTitle);
}

// The rows in reverse order with their checks; the numbers stay 1 … n from
// the top. The list is built anew: added rows are shown in one batch.
void frmSiteSelect::Command11_Click() {
  ctl::ListItems& items = ListView1->ListItems();
  const int n = items.Count();
  if (n == 0) return;
  // A row held outside the list while it is rebuilt. The row number is left out because it belongs
  // to the position, not to the point.
  struct Point {
    QString texts[kTexts];
    bool checked;
  };
  std::vector<Point> points(n);
  for (int i = 1; i <= n; ++i) {
    const ctl::ListItem row = items.Item(i);
    // Row i lands at index n - i: of 5 rows, row 1 goes to index 4 and row 5 to index 0. All rows
    // must be copied before Clear below empties the list.
    Point& p = points[n - i];
    for (int c = 0; c < kTexts; ++c) p.texts[c] = row.SubItems(c + 1);
    p.checked = row.Checked();
  }
  items.Clear();
  for (const Point& p : points) {
    const ctl::ListItem row = items.Add(QString::number(items.Count() + 1));
    for (int c = 0; c < kTexts; ++c) row.SetSubItems(c + 1, p.texts[c]);
    row.SetChecked(p.checked);
  }
}

void frmSiteSelect::Combo1_Click() {
  // Read before FillNumbers, which clears Combo2. With no end shown, 1 stands in, so that the new
  // start also becomes the end.
  const int previousEnd = Combo2->currentIndex() < 0 ? 1 : Shown(Combo2);
  const int start = Shown(Combo1);
  if (start > 0) {
    // Combo2 offers only ends from the start onwards. With 10 rows and an end of 7, a start of 4
    // keeps the end at 7, while a start of 8 moves it to 8.
    FillNumbers(Combo2, start, ListView1->ListItems().Count());
    myVBNormal().ComboSetText(Combo2, QString::number(start > previousEnd ? start : previousEnd));
  }
  // ApplyRange gives true only when Combo1 has a choice, so start is a row number here and not the
  // 0 of an empty combo.
  if (ApplyRange()) ListView1->ListItems().Item(start).EnsureVisible();
}

void frmSiteSelect::Combo2_Click() {
  if (ApplyRange()) ListView1->ListItems().Item(Shown(Combo2)).EnsureVisible();
}

bool frmSiteSelect::ApplyRange() {
  if (Combo1->currentIndex() < 0 || Combo2->currentIndex() < 0) return false;
  // The numbers come from the texts, not the indexes: once a start of 4 is chosen, index 0 of
  // Combo2 shows 4.
  const int start = Shown(Combo1), end = Shown(Combo2);
  const ctl::ListItems& items = ListView1->ListItems();
  // Sets each row, not just those in the range, so checks made one by one before are overwritten.
  // Start 3 and end 5 leave exactly rows 3, 4 and 5 checked.
  for (int k = 1; k <= items.Count(); ++k) items.Item(k).SetChecked(start <= k && k <= end);
  return true;
}

// The rule gets a row's present check and returns the new one. It is a plain function pointer, so
// a lambda passed here must capture nothing.
void frmSiteSelect::CheckAll(bool (*rule)(bool)) {
  const ctl::ListItems& items = ListView1->ListItems();
  for (int k = 1; k <= items.Count(); ++k) {
    const ctl::ListItem row = items.Item(k);
    row.SetChecked(rule(row.Checked()));
  }
}

// Index -1 means no choice: Shown then gives 0 and ApplyRange refuses, so the checks stay as they
// are until both combos show a number again.
void frmSiteSelect::ClearRange() {
  Combo1->setCurrentIndex(-1);
  Combo2->setCurrentIndex(-1);
}

// Only the three text cells are handed over for moving, which keeps the number column tied to the
// positions. A step of -1 is up, 1 is down.
void frmSiteSelect::MoveSelected(int step) { CoordinateListRows::MoveSelectedCells(*ListView1, step, kTexts); }

void frmSiteSelect::ReverseCoordinateFile() {
  const QString path = OpenAnyFile();
  if (path.isEmpty()) return;
  QStringList lines = CoordinateFile::ReadLines(path);
  if (lines.isEmpty()) return;
  // The lines are reversed in memory, and the prefix gives the copy another name than the source,
  // so the source is not overwritten.
  std::reverse(lines.begin(), lines.end());
  const QString target = myVBFile().ToPath(path) + QStringLiteral("倒序坐标_") + myVBFile().PathToNameLong(path);
  // A copy that could not be written is said so, not reported done.
  if (CoordinateFile::Write(target, lines))
    vb::MsgBox(QStringLiteral("完成！"), vb::vbInformation, kTitle);
  else
    vb::MsgBox(QStringLiteral("写入失败：") + target, vb::vbExclamation, kTitle);
}

void frmSiteSelect::SplitCoordinateFile() {
  const QString path = OpenAnyFile();
  if (path.isEmpty()) return;
  const QStringList lines = CoordinateFile::ReadLines(path);
  if (lines.isEmpty()) return;
  const QString folder = myVBFile().ToPath(path);
  const QString extension = QStringLiteral(".TXT");
  QStringList failed;
  // A part that cannot be written does not stop the loop. Its name is collected, the remaining
  // parts are still written, and one message at the end lists every failure.
  for (const CoordinateFile::NamedPart& part : CoordinateFile::SplitAtHeaders(lines)) {
    // A name from the file is made a plain file name inside the source's
    // folder, so that no header can write elsewhere.
    const QString target = part.Name.isEmpty() ? folder + extension
                                               : myVBFile().PathInside(folder, {part.Name + extension});
    // An empty target means that no path was made for the name, so Write is skipped and the name
    // from the header is reported in place of a path.
    if (target.isEmpty() || !CoordinateFile::Write(target, part.Lines))
      failed << (target.isEmpty() ? part.Name + extension : target);
  }
  if (failed.isEmpty())
    vb::MsgBox(QStringLiteral("完成！"), vb::vbInformation, kTitle);
  else
    vb::MsgBox(QStringLiteral("写入失败：\n") + failed.join(u'\n'), vb::vbExclamation, kTitle);
}
