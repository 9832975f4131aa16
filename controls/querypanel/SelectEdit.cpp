/*
 * Builds a condition text from rows of widgets and runs it as a select with bound parameters. Link
 * reads the tables' fields into the lists; a choice in a row goes through FieldChosen or straight
 * to RebuildCondition, which writes the whole text into Text1. StarSelect takes that text, not the
 * rows, so an edit made by hand counts. It compiles and probes the statement before it publishes
 * anything, then emits SelectInter. mRebuilding holds back the rebuilds while code fills the
 * lists, and mRowCount says how many of the prebuilt rows are in use.
 */
#include "controls/querypanel/SelectEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include "data/ListFillers.h"
#include "documents/excel/VBExcel.h"
#include "foundation/VBDialog.h"
#include "controls/querypanel/BoundCondition.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

using controls::Bracketed;

namespace {

// Name of the dynamic property on a row's operator list. FieldChosen sets it from the column type;
// RowComplete and RebuildCondition read it back.
const char kQuote[] = "quote";

// Positions and sizes here are in twips and become pixels only at this point, so the layout
// follows the screen's resolution.
QRect Twips(int left, int top, int width, int height) {
  return QRect(vb::Screen::PxX(left), vb::Screen::PxY(top), vb::Screen::PxX(width),
               vb::Screen::PxY(height));
}

void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(Twips(left, top, width, height));
}

// The size is adjusted after the font is set, since the bold font decides how much room the
// caption needs.
QLabel* BlueLabel(const QString& caption, QWidget* parent, int left, int top) {
  auto* l = new QLabel(caption, parent);
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  f.setBold(true);
  l->setFont(f);
  l->setStyleSheet(QStringLiteral("color: blue"));
  l->adjustSize();
  l->move(vb::Screen::PxX(left), vb::Screen::PxY(top));
  return l;
}

// Starts hidden, as RowList does: the rows are all built beforehand, and LayoutRows shows those in
// use.
QLabel* RowLabel(const QString& caption, QWidget* parent) {
  auto* l = new QLabel(caption, parent);
  l->adjustSize();
  l->hide();
  return l;
}

QComboBox* RowList(QWidget* parent, bool editable) {
  auto* c = new QComboBox(parent);
  c->setEditable(editable);
  c->hide();
  return c;
}

// The operators of a column type in list order, and the value's quote.
bool OperatorsOf(const QString& typeWord, QStringList* ops, QString* quote) {
  if (typeWord == QStringLiteral("文本")) {
    *ops = {QStringLiteral("等于"), QStringLiteral("不等于"), QStringLiteral("包含"),
            QStringLiteral("不包含")};
    *quote = QStringLiteral("'");
  } else if (typeWord == QStringLiteral("数字")) {
    *ops = {QStringLiteral("等于"),     QStringLiteral("不等于"), QStringLiteral("小于"),
            QStringLiteral("小于等于"), QStringLiteral("大于"),   QStringLiteral("大于等于"),
            QStringLiteral("包含"),     QStringLiteral("不包含")};
    // An empty quote marks a number column: ValueText then tests whether the value is a number,
    // and RowComplete demands a value.
    quote->clear();
  } else if (typeWord == QStringLiteral("日期")) {
    *ops = {QStringLiteral("等于"),     QStringLiteral("不等于"), QStringLiteral("小于"),
            QStringLiteral("小于等于"), QStringLiteral("大于"),   QStringLiteral("大于等于")};
    *quote = QStringLiteral("#");
  } else {
    // For another type word the outputs stay untouched. FieldChosen then leaves the operator list
    // empty, which keeps the row out of the condition.
    return false;
  }
  return true;
}

bool IsBlank(const QString& s) { return s.trimmed().isEmpty(); }

// The value of a row as it goes into the condition text: between its quotes,
// with the quotes inside a text value doubled. A number column's value that
// is no number goes in as a text literal, so it stays a value.
QString ValueText(const QString& value, const QString& quote, bool contains) {
  // The value 12 of a number column stays 12, while abc becomes 'abc'. With contains, the column's
  // own quote gives way to a text pattern whatever the type, so O'k becomes '%O''k%'.
  QString open = quote, close = quote;
  if (contains) {
    open = QStringLiteral("'%");
    close = QStringLiteral("%'");
  }
  if (open.isEmpty()) {
    bool ok = false;
    // The C locale makes 1.5 a number whatever the user's regional settings are, which suits the
    // condition text, where the value is written as it was typed.
    QLocale::c().toDouble(value.trimmed(), &ok);
    if (ok) return value.trimmed();
    open = close = QStringLiteral("'");
  }
  // Only a text literal has its quotes doubled; otherwise a quote in the value would end the
  // literal early. A date goes between its # marks unchanged.
  if (open.startsWith(u'\'')) return open + QString(value).replace(u'\'', QStringLiteral("''")) + close;
  return open + value + close;
}

}  // namespace

SelectEdit::SelectEdit(QWidget* parent) : QWidget(parent) {
  auto button = [this](const QString& caption, int left) {
    auto* b = new QPushButton(caption, this);
    Place(b, left, 0, 600, 300);
    return b;
  };
  Command1 = button(QStringLiteral("查询"), 0);
  Command4 = button(QStringLiteral("打印"), 600);
  Command2 = button(QStringLiteral("添加"), 1200);
  Command3 = button(QStringLiteral("删除"), 1800);
  Command3->setAutoDefault(false);  // Enter never deletes, in whatever window the panel sits
  Command6 = button(QStringLiteral("高级"), 2400);

  Picture2 = new QFrame(this);
  Picture2->setFrameShape(QFrame::Box);
  Place(Picture2, 0, 300, 3000, 3105);
  Picture1 = new QWidget(Picture2);
  Place(Picture1, 0, 0, 3000, 0);
  VScroll1 = new QScrollBar(Qt::Vertical, Picture2);
  Place(VScroll1, 2690, 0, 255, 3045);
  // The scroll bar counts in twips, like the layout. LayoutRows sets the maximum from the number
  // of rows; at zero there is nothing to scroll.
  VScroll1->setRange(0, 0);
  VScroll1->setSingleStep(5000);
  VScroll1->setPageStep(10000);

  Picture3 = new QWidget(this);
  Place(Picture3, 0, 3480, 3000, 1320);
  Picture3->hide();
  BlueLabel(QStringLiteral("查询语句："), Picture3, 50, 35);
  Command5 = new QPushButton(QStringLiteral("编辑解锁"), Picture3);
  Place(Command5, 960, 0, 1000, 250);
  Text1 = new QLineEdit(Picture3);
  Place(Text1, 0, 300, 2950, 300);
  // The condition text is written by RebuildCondition and opens for typing only through
  // ToggleLock.
  Text1->setReadOnly(true);
  Option1 = new QRadioButton(QStringLiteral("升序"), Picture3);
  Option2 = new QRadioButton(QStringLiteral("降序"), Picture3);
  Option3 = new QRadioButton(QStringLiteral("不排"), Picture3);
  // Without a choice by the user the result is unsorted, even when a sort field is selected.
  Option3->setChecked(true);
  LayoutSortOptions();
  BlueLabel(QStringLiteral("排序字段："), Picture3, 50, 945);
  Combo5 = new QComboBox(Picture3);
  Place(Combo5, 960, 885, 1995, 300);

  // All rows are created once and only shown or hidden later, so the pointers given out by RowAt
  // stay the same when rows are added or removed.
  for (int k = 0; k < kRows; ++k) BuildRow(k);

  connect(Command1, &QPushButton::clicked, this, &SelectEdit::StarSelect);
  connect(Command4, &QPushButton::clicked, this, &SelectEdit::StarPrint);
  connect(Command2, &QPushButton::clicked, this, &SelectEdit::AddRow);
  connect(Command3, &QPushButton::clicked, this, &SelectEdit::RemoveRow);
  connect(Command5, &QPushButton::clicked, this, &SelectEdit::ToggleLock);
  connect(Command6, &QPushButton::clicked, this, &SelectEdit::ToggleAdvanced);
  // The canvas moves up inside Picture2 by the scrolled distance, converted from twips to pixels
  // here.
  connect(VScroll1, &QScrollBar::valueChanged, this,
          [this](int v) { Picture1->move(0, -vb::Screen::PxY(v)); });

  // 3405 is the button row of 300 plus the 3105 of Picture2, the height with the advanced panel
  // closed.
  resize(vb::Screen::PxX(3000), vb::Screen::PxY(3405));
  LayoutRows();
}

// Defined here, where VBExcel is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
SelectEdit::~SelectEdit() = default;

// Creates the widgets of row k, hidden, at their final place on the canvas. Row 0 gets no line and
// no join widgets, so those pointers stay null and code that walks the rows must test them.
void SelectEdit::BuildRow(int k) {
  Row& r = mRows[size_t(k)];
  // Rows are 1300 twips apart, and g is where the separating line goes. Row 1 has g = 950: its
  // line at 950, join at 1000, field at 1300, operator at 1600, value at 1900. For row 0, g = -350
  // puts the field at 0, as there is no join above it.
  const int g = 1300 * k - 350;
  if (k > 0) {
    r.line = new QFrame(Picture1);
    r.line->setFrameShape(QFrame::HLine);
    Place(r.line, 120, g, 2520, 15);
    r.line->hide();
    r.joinLabel = RowLabel(QStringLiteral("运算条件："), Picture1);
    r.joinLabel->move(vb::Screen::PxX(120), vb::Screen::PxY(g + 110));
    r.join = RowList(Picture1, false);
    Place(r.join, 1000, g + 50, 1650, 300);
    connect(r.join, &QComboBox::currentIndexChanged, this, [this] { RebuildCondition(); });
  }
  r.fieldLabel = RowLabel(QStringLiteral("字段名："), Picture1);
  r.fieldLabel->move(vb::Screen::PxX(120), vb::Screen::PxY(g + 410));
  r.field = RowList(Picture1, false);
  Place(r.field, 1000, g + 350, 1650, 300);
  r.opLabel = RowLabel(QStringLiteral("运算条件："), Picture1);
  r.opLabel->move(vb::Screen::PxX(120), vb::Screen::PxY(g + 710));
  r.op = RowList(Picture1, false);
  Place(r.op, 1000, g + 650, 1650, 300);
  r.valueLabel = RowLabel(QStringLiteral("字段值："), Picture1);
  r.valueLabel->move(vb::Screen::PxX(120), vb::Screen::PxY(g + 1010));
  r.value = RowList(Picture1, true);
  Place(r.value, 1000, g + 950, 1650, 300);
  // Clearing the selection gives index -1, which is no choice, so no values are read for it. The
  // row number is captured by value because the handler outlives this call.
  connect(r.field, &QComboBox::currentIndexChanged, this, [this, k](int i) {
    if (i >= 0) FieldChosen(k);
  });
  connect(r.op, &QComboBox::currentIndexChanged, this, [this] { RebuildCondition(); });
  // The value list is editable, so the text is watched rather than the index; the condition
  // follows each key typed.
  connect(r.value, &QComboBox::currentTextChanged, this, [this] { RebuildCondition(); });
}

// The linked tables, rows and field lists stay as they are until the next Link, which replaces
// them.
void SelectEdit::SetConnectionString(const QString& s) {
  mDb.CloseDataBase();
  mDb.myConnectionString = s;
}

void SelectEdit::Link(const QStringList& TableNamesArray, const QString& LinkTableString,
                      const QString& Condition, const QString& ShowFields) {
  // Both early returns come before any member is set, so a failed open or an empty table list
  // leaves the earlier tables and rows in place.
  if (!mDb.OpenDataBase(mDb.myConnectionString, true, false)) return;
  if (TableNamesArray.isEmpty()) return;
  mLinkText = LinkTableString;
  mTables = TableNamesArray;
  mShowFields = ShowFields;
  mCondition = Condition;
  // Only the database's own tables and views are read, so a table name
  // never carries anything else into a statement.
  const QStringList known = mDb.GetTablesName(true, true, false);
  // mTableFields runs parallel to mTables: entry t holds the fields of table t. FieldChosen and
  // ConditionColumns index one by the other.
  mTableFields.clear();
  QStringList entries;
  for (const QString& table : std::as_const(mTables)) {
    QStringList fields;
    const bool exists = std::any_of(known.begin(), known.end(), [&](const QString& t) {
      return t.compare(table, Qt::CaseInsensitive) == 0;
    });
    ado::Recordset rs;
    // The condition 1=0 lets no record through, so the query yields the column names without
    // reading data.
    if (exists && mDb.Query(QStringLiteral("select * from ") + Bracketed(table) + QStringLiteral(" where 1=0"),
                            rs, true))
      fields = listfill::FieldNames(rs);
    // Added even when empty, for a table that is unknown or could not be read, since a skipped
    // entry would shift the fields of the tables after it.
    mTableFields << fields;
    // With one table an entry is the bare field name; with several it is table.field. SplitField
    // and ConditionColumns rely on the same form.
    for (const QString& f : std::as_const(fields))
      entries << (mTables.size() == 1 ? f : table + u'.' + f);
  }
  for (Row& r : mRows) {
    // Filling the list is no choice of the user's: no values are read.
    const QSignalBlocker quiet(r.field);
    r.field->clear();
    r.field->addItems(entries);
    r.field->setCurrentIndex(-1);
    r.field->setProperty("table", mTables.size() == 1 ? mTables.front() : QString());
  }
  Combo5->clear();
  Combo5->addItems(entries);
  Combo5->setCurrentIndex(-1);
  // With no rows in use, LayoutRows hides them all and the rebuild it ends with empties the
  // condition text.
  mRowCount = 0;
  LayoutRows();
}

// Undoes the form Link gives the entries. With one table the entry is the field as a whole, even
// if it holds a dot; with several, roads.name gives table roads and field name.
void SelectEdit::SplitField(const QString& entry, QString* table, QString* field) const {
  if (mTables.size() == 1) {
    *table = mTables.front();
    *field = entry;
    return;
  }
  const qsizetype dot = entry.indexOf(u'.');
  *table = entry.left(dot);
  *field = dot < 0 ? QString() : entry.mid(dot + 1);
}

// Reads the chosen field's values and type and sets up the operator list to match. The names are
// checked against the fields read by Link before they enter a statement.
void SelectEdit::FieldChosen(int k) {
  Row& r = mRows[size_t(k)];
  const QString entry = r.field->currentText();
  r.field->setToolTip(entry);
  QString table, field;
  SplitField(entry, &table, &field);
  const int t = int(mTables.indexOf(table));
  const QStringList fields = t >= 0 ? mTableFields[t] : QStringList();
  if (!fields.contains(field)) return;  // not a field of a linked table
  // Filling the value and operator lists fires their change signals. The flag turns these into
  // no-ops, and one rebuild follows when both lists agree with the new field.
  mRebuilding = true;
  // Distinct values, read with checked names only.
  mDb.ComboAddValues(r.value, Bracketed(table), Bracketed(field), QString(), true, QString(), false);
  ado::Recordset rs;
  QString typeWord;
  // Again a query without records, this time for the column's type. If it fails, the type word
  // stays empty and OperatorsOf offers no operators.
  if (mDb.Query(QStringLiteral("select * from ") + Bracketed(table) + QStringLiteral(" where 1=0"), rs, true)) {
    const ado::Field f = rs.Fields(field);
    if (!f.IsNothing()) typeWord = mDb.ReturnDataType(f.Type(), 2).toString();
  }
  QStringList ops;
  QString quote;
  r.op->clear();
  if (OperatorsOf(typeWord, &ops, &quote)) {
    r.op->addItems(ops);
    r.op->setProperty(kQuote, quote);
    r.op->setCurrentIndex(0);
  }
  mRebuilding = false;
  RebuildCondition();
}

// A row counts once it has a field, an operator and a value. An empty value is allowed when the
// column's quote is the text quote, where it means the empty string; an empty number or date would
// leave a gap in the condition.
bool SelectEdit::RowComplete(int k) const {
  const Row& r = mRows[size_t(k)];
  if (r.field->currentIndex() < 0 || r.op->currentIndex() < 0) return false;
  return !r.value->currentText().isEmpty() || r.op->property(kQuote).toString() == QStringLiteral("'");
}

// Writes the whole text anew from the rows, so any change in a row replaces what was typed into
// Text1 by hand.
void SelectEdit::RebuildCondition() {
  if (mRebuilding) return;
  QString text;
  for (int k = 0; k < mRowCount; ++k) {
    // An unfinished row is passed over together with its join, so the text still parses while the
    // user is filling it in.
    if (!RowComplete(k)) continue;
    const Row& r = mRows[size_t(k)];
    // The join belongs to the row after it. It is left out before the first complete row, so with
    // row 0 unfinished the text starts at row 1's field and not with an operator.
    if (!text.isEmpty() && r.join) text += mDb.ReturnOperationSymbol(r.join->currentText());
    const QString op = r.op->currentText();
    const bool contains = op == QStringLiteral("包含") || op == QStringLiteral("不包含");
    text += r.field->currentText() + mDb.ReturnOperationSymbol(op) +
            ValueText(r.value->currentText(), r.op->property(kQuote).toString(), contains);
  }
  Text1->setText(text);
}

// Brings the visible rows, the canvas height and the scroll range in line with mRowCount; callers
// change the count first. Without an open connection it does nothing.
void SelectEdit::LayoutRows() {
  if (!mDb.State) return;
  // Everything is hidden first, then the rows in use are shown, which serves adding and removing
  // alike. The null test is for row 0.
  for (Row& r : mRows) {
    for (QWidget* w : std::initializer_list<QWidget*>{r.line, r.joinLabel, r.join, r.fieldLabel, r.field,
                                                       r.opLabel, r.op, r.valueLabel, r.value})
      if (w) w->hide();
  }
  // Refilling each join list would otherwise rebuild the text several times over; the single
  // rebuild at the end covers all rows.
  mRebuilding = true;
  for (int k = 0; k < mRowCount; ++k) {
    Row& r = mRows[size_t(k)];
    for (QWidget* w : {static_cast<QWidget*>(r.fieldLabel), static_cast<QWidget*>(r.field),
                       static_cast<QWidget*>(r.opLabel), static_cast<QWidget*>(r.op),
                       static_cast<QWidget*>(r.valueLabel), static_cast<QWidget*>(r.value)})
      w->show();
    if (k > 0) {
      r.line->show();
      r.joinLabel->show();
      r.join->show();
      r.join->clear();
      r.join->addItems({QStringLiteral("与"), QStringLiteral("或")});
      r.join->setCurrentIndex(0);
    }
  }
  mRebuilding = false;
  // The first row takes 950 twips and each further one 1300: two rows give 2250. Zero rows would
  // give -350, hence the lower bound.
  const int height = std::max(0, 1300 * mRowCount - 350);
  Picture1->resize(Picture1->width(), vb::Screen::PxY(height));
  // Picture2's height in pixels is turned back into twips to compare with the canvas. Three rows
  // need 3550, so in a window of 3105 the maximum is 445. When the maximum drops below the current
  // position, the scroll bar moves back by itself and the canvas follows.
  const int window = int(std::lround(Picture2->height() * vb::Screen::TwipsPerPixelY()));
  VScroll1->setMaximum(std::max(0, height - window));
  RebuildCondition();
}

void SelectEdit::AddRow() {
  // The second test keeps the count within mRows, which has kRows entries.
  if (!mDb.State || mRowCount >= kRows) return;
  for (int k = 0; k < mRowCount; ++k)
    if (!RowComplete(k)) return;
  ++mRowCount;
  LayoutRows();
}

// Takes away the last row only. Its field, operator and value are hidden but not cleared, so they
// are there again if the row is added back.
void SelectEdit::RemoveRow() {
  if (mRowCount <= 0) return;
  --mRowCount;
  LayoutRows();
}

// The button names the action to come, not the state. Unlocking moves the focus to the text for
// typing, locking moves it to the query button.
void SelectEdit::ToggleLock() {
  if (Text1->isReadOnly()) {
    Text1->setReadOnly(false);
    Text1->setFocus();
    Command5->setText(QStringLiteral("编辑加锁"));
  } else {
    Text1->setReadOnly(true);
    Command5->setText(QStringLiteral("编辑解锁"));
    Command1->setFocus();
  }
}

// The caption of Command6 is the only record of whether the advanced panel is open: 简单 means open.
// LayoutPanel reads it too, so the caption must change before that call.
void SelectEdit::ToggleAdvanced() {
  Command6->setText(Command6->text() == QStringLiteral("高级") ? QStringLiteral("简单")
                                                                : QStringLiteral("高级"));
  Picture3->setVisible(Command6->text() == QStringLiteral("简单"));
  LayoutPanel();
}

void SelectEdit::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutPanel();
}

// The sort options side by side, each as wide as its caption needs, from
// their place by the condition text; moved left as far as the panel's edge
// when the font is too wide for that.
void SelectEdit::LayoutSortOptions() {
  const int gap = vb::Screen::PxX(60);
  // Starting one gap below zero leaves a gap between the options but none after the last.
  int total = -gap;
  for (QRadioButton* o : {Option1, Option2, Option3}) {
    o->resize(o->sizeHint());
    total += o->width() + gap;
  }
  // The usual start is 840; if the options would run past the panel's right edge they start
  // further left, but never left of 50.
  int x = std::max(std::min(vb::Screen::PxX(840), Picture3->width() - total), vb::Screen::PxX(50));
  for (QRadioButton* o : {Option1, Option2, Option3}) {
    o->move(x, vb::Screen::PxY(650));
    x += o->width() + gap;
  }
}

// Shares the height between the button row, the rows' window and the advanced panel. At 3405 twips
// the window gets 3105 with the panel closed and 1860 with it open.
void SelectEdit::LayoutPanel() {
  LayoutSortOptions();
  const int inner = int(std::lround(height() * vb::Screen::TwipsPerPixelY()));
  const int advanced = Command6->text() == QStringLiteral("简单") ? 1245 : 0;
  Picture3->resize(Picture3->width(), vb::Screen::PxY(advanced));
  const int window = inner - advanced - 300;
  // In a panel too low for any window the old size is kept, so a zero or negative height is never
  // set.
  if (window > 0) Picture2->resize(Picture2->width(), vb::Screen::PxY(window));
  if (window - 60 > 0) VScroll1->resize(VScroll1->width(), vb::Screen::PxY(window - 60));
  // Comes after Picture2 has its new height, because the advanced panel sits directly below it.
  Picture3->move(0, Picture2->y() + Picture2->height());
  // The width is fixed. This resize can bring another resizeEvent, which ends the chain because
  // the width then matches.
  if (width() != vb::Screen::PxX(3000)) resize(vb::Screen::PxX(3000), height());
}

// Fills two parallel lists: names[i] is what a condition may say, columns[i] what is written for
// it. One table gives a single pair per field. With tables A and B that both have ID, the names
// are A.ID, ID, B.ID, ID and the columns [A].[ID] twice, then [B].[ID] twice.
void SelectEdit::ConditionColumns(QStringList* names, QStringList* columns) const {
  const bool one = mTables.size() == 1;
  for (int t = 0; t < mTables.size(); ++t) {
    for (const QString& f : mTableFields[t]) {
      const QString column = one ? Bracketed(f) : Bracketed(mTables[t]) + u'.' + Bracketed(f);
      *names << (one ? f : mTables[t] + u'.' + f);
      *columns << column;
      if (!one) {
        // A bare name of several tables means the first one, as the check of
        // the database would refuse it when ambiguous.
        *names << f;
        *columns << column;
      }
    }
  }
}

// Tells the user of a failure itself, so callers just stop when it returns false.
bool SelectEdit::Compile(const QString& condition, QString* sql, QVariantList* params) {
  QStringList names, columns;
  ConditionColumns(&names, &columns);
  QString error;
  if (controls::BoundCondition(condition, names, columns, sql, params, &error)) return true;
  vb::MsgBox(error, vb::vbCritical, QStringLiteral("错误信息"));
  return false;
}

// Runs in three stages: compile and probe the user's part, compile the full condition with the
// host's fixed one, then publish and run. A return before the publishing stage leaves the texts
// and records of the previous query untouched.
void SelectEdit::StarSelect() {
  if (!mDb.State) return;
  const QString fields = IsBlank(mShowFields) ? QStringLiteral("*") : mShowFields;
  // Two forms of the select part: this one, with the table names as given, goes into the readable
  // AllString; boundSelect, with bracketed names, is the one that runs.
  const QString selectPart = QStringLiteral("select ") + fields + QStringLiteral(" from ") + mTables.join(u',');
  QStringList quoted;
  for (const QString& t : std::as_const(mTables)) quoted << Bracketed(t);
  const QString boundSelect = QStringLiteral("select ") + fields + QStringLiteral(" from ") + quoted.join(u',');

  // The sort field: an entry of the list, written as its checked column.
  QString sortField, sortColumn;
  // The readable order text keeps the list entry while the statement gets the bracketed column. An
  // entry with no matching column clears both, so the query runs unsorted.
  if (Combo5->currentIndex() >= 0) {
    sortField = Combo5->currentText();
    QStringList names, columns;
    ConditionColumns(&names, &columns);
    const int i = int(names.indexOf(sortField));
    if (i >= 0) sortColumn = columns[i];
    else sortField.clear();
  }

  // The check: link text and condition text, where 1=0, the sort field.
  QString check = mLinkText;
  if (!Text1->text().isEmpty()) check += (check.isEmpty() ? QString() : QStringLiteral(" and ")) + Text1->text();
  QString checkSql;
  QVariantList checkParams;
  if (!Compile(check, &checkSql, &checkParams)) return;
  // The probe returns no records; it lets the database refuse the statement before anything is
  // published. The sort column is included even when 不排 is chosen.
  QString statement = boundSelect + QStringLiteral(" where 1=0 ") +
                      (checkSql.isEmpty() ? QString() : QStringLiteral(" and ") + checkSql) +
                      (sortColumn.isEmpty() ? QString() : QStringLiteral(" order by ") + sortColumn);
  ado::Recordset probe;
  if (!mDb.Query(statement, checkParams, probe, true)) return;

  // The host's condition joins only after the probe, and the whole is compiled again so that the
  // SQL and its parameters come from one text, in one order. Blank parts add no "and".
  QString condition = check;
  if (condition.isEmpty())
    condition = mCondition;
  else if (!IsBlank(mCondition))
    condition += QStringLiteral(" and ") + mCondition;
  QString conditionSql;
  QVariantList params;
  if (!Compile(condition, &conditionSql, &params)) return;

  // Sorting needs both a direction and a field; desc alone has no effect.
  const bool sorted = !Option3->isChecked() && !sortField.isEmpty();
  const bool desc = Option2->isChecked();
  OrderString = sorted ? QStringLiteral(" order by ") + sortField + (desc ? QStringLiteral(" desc") : QString())
                       : QString();
  ConditionString = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
  ConditionOrder = ConditionString + OrderString;
  AllString = selectPart + ConditionString + OrderString;
  mBound.sql = boundSelect + (conditionSql.isEmpty() ? QString() : QStringLiteral(" where ") + conditionSql) +
               (sorted ? QStringLiteral(" order by ") + sortColumn + (desc ? QStringLiteral(" desc") : QString())
                       : QString());
  mBound.params = params;
  mBoundCondition.sql = conditionSql.isEmpty() ? QString() : QStringLiteral(" where ") + conditionSql;
  mBoundCondition.params = params;

  // If the run fails, the records of the earlier query are dropped and the count stays 0. The
  // signal is emitted either way.
  ado::Recordset rs;
  qint32 count = 0;
  if (mDb.Query(mBound.sql, mBound.params, rs, true) && !rs.IsNothing()) {
    mRecords = rs;
    count = qint32(rs.RecordCount());
  } else {
    mRecords = ado::Recordset();
  }
  // Emitted last, so a connected slot can already read the texts, the bound statements and the
  // records.
  Q_EMIT SelectInter(count);
}

void SelectEdit::StarPrint() { Q_EMIT PrintInter(); }

void SelectEdit::ShowInGrid(ctl::FlexGrid* grid) const {
  // Before the first successful query, and after a failed run, there are no records and the grid
  // is left as it is.
  if (!grid || mRecords.IsNothing()) return;
  listfill::ShowInGrid(grid, mRecords, listfill::Rules{true, false});
}

bool SelectEdit::ExportExcel(ado::Recordset& MyRecordset, const QStringList& Header, const QString& Title,
                             const QString& SheetName) {
  const QString path = myVBDialog().SaveDialog(QStringLiteral("Excel文件"), QStringLiteral("xlsx"), QString(),
                                               QStringLiteral("请选择保存文件的位置"), 0, QString(), QString());
  // Cancelling returns before the workbook object is created or cleared.
  if (path.isEmpty()) return false;
  // Created at the first export and reused afterwards, which is why the sheets of the previous
  // export are cleared next.
  if (!mExcel) mExcel = std::make_unique<VBExcel>();
  mExcel->ClearSheet();
  QString name = SheetName;
  MyRecordset.MoveFirst();
  mExcel->AddSheet2(MyRecordset, Header, Title, name);
  return mExcel->Export(path);
}

void SelectEdit::Changed(const QString& name) {
  // A name is listed once, however often its property is set.
  if (!mChanged.contains(name)) mChanged << name;
}

void SelectEdit::SetPrintEnabled(bool on) {
  mPrintEnabled = on;
  Changed(QStringLiteral("PrintEnabled"));
  Command4->setEnabled(on);
}

// Switches the button only; StarSelect called from code still runs. The other two setters likewise
// act on their buttons alone.
void SelectEdit::SetSelectEnabled(bool on) {
  mSelectEnabled = on;
  Changed(QStringLiteral("SelectEnabled"));
  Command1->setEnabled(on);
}

void SelectEdit::SetSetEnabled(bool on) {
  mSetEnabled = on;
  Changed(QStringLiteral("SetEnabled"));
  Command6->setEnabled(on);
}

void SelectEdit::WriteProperties(QVariantMap& bag) const {
  const std::pair<const char*, bool> props[] = {
      {"PrintEnabled", mPrintEnabled}, {"SelectEnabled", mSelectEnabled}, {"SetEnabled", mSetEnabled}};
  for (const auto& [name, value] : props) {
    // True is stored by leaving the name out, so a false left in the bag by an earlier save must
    // be removed, or it would be read back.
    if (!value) bag.insert(QLatin1String(name), false);
    else bag.remove(QLatin1String(name));
  }
}

// Sets the members and buttons directly, not through the setters, so loading does not count as a
// change in ChangedProperties. A missing name reads as true.
void SelectEdit::ReadProperties(const QVariantMap& bag) {
  mPrintEnabled = bag.value(QStringLiteral("PrintEnabled"), true).toBool();
  mSetEnabled = bag.value(QStringLiteral("SetEnabled"), true).toBool();
  mSelectEnabled = bag.value(QStringLiteral("SelectEnabled"), true).toBool();
  Command4->setEnabled(mPrintEnabled);
  Command6->setEnabled(mSetEnabled);
  Command1->setEnabled(mSelectEnabled);
}
