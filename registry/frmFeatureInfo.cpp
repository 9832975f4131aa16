/*
 * Shows one patch in a dialog and writes back what the user changes, across its 图斑 row and its 调查
 * row. Each data control is tagged with a column name; FillFrom() and AddPairs() carry values
 * between rows and controls by that tag, so no field has load or save code of its own. The caller
 * sets SelectID before the dialog is shown, because the first show loads the lists, then the
 * values, then applies the 宜林地 rule. Saving gathers the pairs once to check them and again to
 * write them. TownshipCodes and VillageCodes run parallel to Combo1 and Combo2 by index.
 */
#include "data/ProjectCombos.h"
#include "registry/frmFeatureInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "data/RecordBuilders.h"
#include "data/Roles.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "databound/VBSQL.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/SSTab.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"
#include "registry/FieldCheck.h"
#include "registry/PatchData.h"
#include "registry/frmGYQLR.h"
#include "registry/mFunction.h"
#include "platform/vb/Interaction.h"

using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

// Table names spliced into the SQL below; identifiers cannot be bound as parameters, so they stay
// constants.
const QString kPatch = QStringLiteral("图斑");
const QString kSurvey = QStringLiteral("调查");
// The value of 林地种类 (Combo3 element 5) that empties and locks the stand fields.
const QString kYiLinDi = QStringLiteral("宜林地");

// The columns of the control arrays, by index.
const char16_t* const kCombo3[16] = {u"林地权属", u"林木权属", u"组社",     u"小地名",
                                     u"工程类别", u"林地种类", u"森林类别", u"一级林种",
                                     u"二级林种", u"公益林类型", u"事权级", u"起源",
                                     u"优势树种", u"造林年度", u"调查方法", u"调查人"};
// The order fixes the index of each control, which EditableCombo4(), kStandCombo4 and
// BuildLayout() rely on; moving an entry means changing them too.
const char16_t* const kCombo4[10] = {u"生态区位", u"坡向",     u"坡度",     u"坡位",
                                     u"整地方式", u"造林方式", u"株行距",   u"土壤名称",
                                     u"龄级",     u"地被物名称"};
// Elements 4 and 6 (注记, 备注) become multi-line boxes; the others are line edits, which
// Command1_Click() counts on for element 0.
const char16_t* const kText1[7] = {u"小班号", u"面积", u"株数", u"共有权利人",
                                   u"注记",   u"树种组成", u"备注"};
// These columns belong to 调查, while those of kText1 belong to 图斑; RowPairs() keeps the two sets
// apart.
const char16_t* const kText2[11] = {u"郁闭度",     u"海拔高",     u"成活率",   u"保存率",
                                    u"平均年龄",   u"平均树高",   u"平均直径", u"小班蓄积量",
                                    u"公顷蓄积量", u"地被覆盖度", u"其它记载"};

// Elements of Combo3 and Combo4 that also take typed text.
bool EditableCombo3(int i) { return i == 2 || i == 3 || i == 12 || i == 13 || i == 15; }
bool EditableCombo4(int i) { return i == 6; }

// Stand fields: Combo3 elements, Text1 element 5, Text2 and Combo4 elements.
const int kStandCombo3[] = {4, 11, 12, 6, 13, 9, 10};
// Elements 0, 1, 9 and 10 are left out, so 郁闭度, 海拔高, 地被覆盖度 and 其它记载 stay open on a 宜林地 patch.
const int kStandText2[] = {4, 5, 6, 7, 8, 2, 3};
const int kStandCombo4[] = {8, 4, 5, 6};

// The label colours carry the meaning that Legend() spells out at the foot of the dialog.
const char* const kRed = "#ff0000";
const char* const kBlue = "#0000ff";
const char* const kPurple = "#800080";
const char* const kBlack = "#000000";

QString Legend() {
  return QStringLiteral("提示:红色为必填,蓝色为业务内容,紫色为自动,黑色为其它内容");
}

// Knows just the two text widgets; a combo box or date picker yields an empty string, so callers
// must sort those out first.
QString TextOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
  return QString();
}

void SetTextOf(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int widthTwips = 0) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
  // would then click one of them.
  b->setAutoDefault(false);
  if (widthTwips > 0) b->setFixedWidth(PxX(widthTwips));
  return b;
}

QComboBox* Combo(QWidget* parent, const QString& tag, bool editable) {
  auto* c = new QComboBox(parent);
  c->setEditable(editable);
  c->setMinimumWidth(PxX(1500));
  // Keeps the width from following the longest entry, so filling a list does not widen a dialog
  // that is fixed to its layout's size.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Combo1 and Combo2 pass no tag: they choose a region and have no column of their own.
  if (!tag.isEmpty()) VBSQL::SetTag(c, tag);
  return c;
}

QWidget* TextBox(QWidget* parent, const QString& tag, bool lines) {
  QWidget* w;
  if (lines) {
    auto* p = new QPlainTextEdit(parent);
    p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    p->setFixedHeight(PxY(700));
    // Tab moves on to the next field instead of typing a tab character into the text.
    p->setTabChangesFocus(true);
    w = p;
  } else {
    w = new QLineEdit(parent);
  }
  w->setMinimumWidth(PxX(1200));
  VBSQL::SetTag(w, tag);
  return w;
}

// A control, with buttons after it when given.
QWidget* WithButtons(QWidget* parent, QWidget* control, std::initializer_list<QPushButton*> buttons) {
  if (buttons.size() == 0) return control;
  auto* box = new QWidget(parent);
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  // The stretch gives spare width to the control, and the layout takes it over from its earlier
  // parent.
  h->addWidget(control, 1);
  for (QPushButton* b : buttons) h->addWidget(b);
  return box;
}

// The trimmed text of a column of the current row ("" for none or NULL).
QString Value(const ado::Recordset& rs, const QString& column) {
  if (rs.IsNothing() || rs.Eof() || !myVBNormal().FieldExist(rs, column)) return QString();
  return myVBNormal().FieldValue(rs.Fields(column));
}

// One row of `table` keyed by `key` = `id` ("select *"), on its first row.
ado::Recordset Row(const QString& table, const QString& key, const QString& id) {
  ado::Recordset rs;
  // The table and key names come from constants in this class; the id is the part that varies, and
  // it is bound.
  myDbProject().Query(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + key +
                          QStringLiteral("=?"),
                      QVariantList{id}, rs, true);
  return rs;
}

bool HasRow(const QString& table, const QString& key, const QString& id) {
  const ado::Recordset rs = Row(table, key, id);
  return !rs.IsNothing() && !rs.Eof();
}

// The value a shown text is stored as in a column of type `word`: a number
// column takes a number or NULL, a date column a date or NULL, a text column
// the text as shown or NULL when empty. False for a column of another type,
// which is not written.
bool StoredValue(const QString& word, const QString& text, QVariant* out) {
  if (word == QStringLiteral("数字")) {
    *out = QVariant();
    // Text that is not a number leaves the invalid QVariant set above, which is stored as NULL;
    // the true result means the column is still written.
    if (vb::IsNumeric(text)) records::CopiedValue(word, text, out);
    return true;
  }
  if (word == QStringLiteral("日期")) {
    // A text that cannot be converted clears the column rather than dropping it from the
    // statement.
    if (!records::CopiedValue(word, text, out)) *out = QVariant();
    return true;
  }
  if (word == QStringLiteral("文本")) {
    *out = text.isEmpty() ? QVariant() : QVariant(text);
    return true;
  }
  return false;
}

// Writes the pairs into the row of `table` whose `key` is `id`: an update
// when the row exists, else an insert of a new row. Column types come from
// the table; every value is bound.
bool WriteRow(const QString& table, const QString& key, const QString& id, bool exists,
              const QStringList& fields, const QStringList& texts) {
  ado::Recordset types;
  // The condition 1=0 matches no row but still returns the column list, which is what the type
  // lookup needs.
  if (!myDbProject().Query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"),
                           QVariantList{}, types, true) ||
      types.IsNothing())
    return false;
  QStringList columns;
  QVariantList values;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    QString word;
    QVariant v;
    // One unknown column stops the whole write before any SQL is sent, so a row is not half saved.
    if (!records::FieldTypeWord(types, fields[i], &word)) {
      records::ShowError(true, records::MissingField(table, fields[i]));
      return false;
    }
    // A column of another type is left out of both lists, which must stay the same length for the
    // placeholders to match.
    if (!StoredValue(word, texts[i], &v)) continue;
    columns.append(QLatin1Char('[') + fields[i] + QLatin1Char(']'));
    values.append(v);
  }
  QString sql;
  if (exists) {
    // Joining with "=?," leaves the last column without its mark, which the next piece adds:
    // columns [a] and [b] give "set [a]=?,[b]=? where key=?".
    sql = QStringLiteral("update ") + table + QStringLiteral(" set ") +
          columns.join(QStringLiteral("=?,")) + QStringLiteral("=? where ") + key +
          QStringLiteral("=?");
    // The id goes last because its placeholder stands in the where clause, after those of the
    // columns.
    values.append(id);
  } else {
    // For an insert the key is a column like the rest; name and id both go to the front so that
    // they stay aligned.
    columns.prepend(key);
    values.prepend(id);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
    sql = QStringLiteral("insert into ") + table + QStringLiteral(" (") +
          columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
          marks.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  return myDbProject().Query(sql, values, true);
}

// The pairs (tag, value) of a set of controls; combo boxes by ComboValue.
void AddPairs(const QList<QWidget*>& controls, QStringList* fields, QStringList* texts) {
  // Adds to both lists in step, so fields[i] belongs to texts[i]. Disabled controls are not
  // skipped: the emptied stand fields of a 宜林地 patch reach the row as empty texts and clear their
  // columns.
  for (QWidget* w : controls) {
    const QString tag = VBSQL::Tag(w);
    if (tag.isEmpty()) continue;
    fields->append(tag);
    // Combo boxes and date pickers are tested before TextOf(), which would return an empty string
    // for them. A date goes out in ISO form, such as 2010-05-03, and a picker without a date as an
    // empty text.
    if (auto* c = qobject_cast<QComboBox*>(w)) texts->append(frmFeatureInfo::ComboValue(c));
    else if (auto* d = qobject_cast<ctl::DTPicker*>(w))
      texts->append(d->Value().isValid() ? d->Value().toDate().toString(Qt::ISODate) : QString());
    else texts->append(TextOf(w));
  }
}

// Fills each control from the column of its tag; combo boxes keep a stored
// value their list lacks, a date picker with no value shows no date.
void FillFrom(const ado::Recordset& rs, const QList<QWidget*>& controls) {
  // Without a row the controls keep their present state, so a patch that has no 调查 row yet opens
  // with an unfilled card.
  if (rs.IsNothing() || rs.Eof()) return;
  for (QWidget* w : controls) {
    const QString tag = VBSQL::Tag(w);
    // A tag the row has no column for leaves its control as it is instead of blanking it.
    if (tag.isEmpty() || !myVBNormal().FieldExist(rs, tag)) continue;
    const QString v = Value(rs, tag);
    if (auto* c = qobject_cast<QComboBox*>(w)) frmFeatureInfo::SetComboValue(c, v);
    else if (auto* d = qobject_cast<ctl::DTPicker*>(w)) d->SetValue(v.isEmpty() ? QVariant() : QVariant(v));
    else SetTextOf(w, v);
  }
}

// Taking the array by reference keeps its length N. The elements are copied one by one because an
// array of QComboBox pointers does not convert to one of QWidget pointers.
template <size_t N>
QList<QWidget*> Widgets(QComboBox* const (&a)[N]) {
  QList<QWidget*> out;
  for (QComboBox* c : a) out.append(c);
  return out;
}
// The overload for Text1 and Text2, whose elements are already QWidget pointers.
template <size_t N>
QList<QWidget*> Widgets(QWidget* const (&a)[N]) {
  return QList<QWidget*>(std::begin(a), std::end(a));
}

}  // namespace

// ---- construction ---------------------------------------------------------------

frmFeatureInfo::frmFeatureInfo(QWidget* mainWindow, LayerSource polygons, LayerSource lines)
    : QDialog(mainWindow), mMainWindow(mainWindow), mPolygons(std::move(polygons)),
      mLines(std::move(lines)) {
  setObjectName(QStringLiteral("frmFeatureInfo"));
  setWindowTitle(QStringLiteral("属性信息"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Closing the dialog destroys it, so the pointer that Open() returns is valid only until then.
  setAttribute(Qt::WA_DeleteOnClose);
  BuildLayout();
  Edits = new UnsavedEdits(this);
  // Needs Command5 to exist, hence after BuildLayout().
  Edits->SavedBy({Command5});
}

frmFeatureInfo::~frmFeatureInfo() = default;

frmFeatureInfo* frmFeatureInfo::Open(QWidget* mainWindow, const QString& patchId,
                                     LayerSource polygons, LayerSource lines) {
  auto* w = new frmFeatureInfo(mainWindow, std::move(polygons), std::move(lines));
  // Must be set before show(): the first show event runs Form_Load(), which reads the rows for
  // this id.
  w->SelectID = patchId;
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

// A display suffix only. The bare value sits in the item data, and ComboValue() returns that, so
// the suffix does not reach the database.
QString frmFeatureInfo::NotInListText() { return QStringLiteral("（不在列表中）"); }

QString frmFeatureInfo::ComboValue(const QComboBox* combo) {
  if (!combo) return QString();
  // An editable box counts by what is typed in it, whether or not the list has such an entry.
  if (combo->isEditable()) return combo->currentText();
  const int i = combo->currentIndex();
  if (i < 0) return QString();
  const QVariant stored = combo->itemData(i);
  // Item data marks an entry added for a value outside the list: "X（不在列表中）" with data "X" gives
  // "X". Ordinary entries have no data and give their text.
  return stored.isValid() ? stored.toString() : combo->itemText(i);
}

void frmFeatureInfo::SetComboValue(QComboBox* combo, const QString& value) {
  if (combo->isEditable()) {
    combo->setEditText(value);
    return;
  }
  int i = -1;
  // Looks first among the ordinary entries, those without item data.
  for (int k = 0; k < combo->count() && i < 0; ++k)
    if (!combo->itemData(k).isValid() && combo->itemText(k) == value) i = k;
  // Then looks for an entry added earlier for the same value, so setting it twice does not list it
  // twice. An empty value adds nothing and, unless the list has an empty entry, ends with no
  // selection.
  if (i < 0 && !value.isEmpty()) {
    for (int k = 0; k < combo->count() && i < 0; ++k)
      if (combo->itemData(k).toString() == value) i = k;
    if (i < 0) {
      // Keeping the stored value as an entry means that opening and saving a patch does not lose a
      // value the list lacks.
      combo->addItem(value + NotInListText(), value);
      i = combo->count() - 1;
      combo->setItemData(i, QColor(0x99, 0, 0), Qt::ForegroundRole);
    }
  }
  combo->setCurrentIndex(i);
}

void frmFeatureInfo::BuildLayout() {
  auto label = [this](const QString& caption, const char* colour, QWidget* control) {
    auto* l = new QLabel(caption, this);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Remembered by control so that LabelOf() can name a field in a message with the caption the
    // user sees.
    mLabels.insert(control, l);
    return l;
  };
  // Rows of two fields (label, control; label, control); a null right half
  // leaves it empty, a row of one wide field spans both halves.
  struct Cell {
    QString caption;
    const char* colour = kBlack;
    QWidget* control = nullptr;
    QWidget* shown = nullptr;  // the control with its buttons
  };
  auto grid = [&](QWidget* frame, const QList<QPair<Cell, Cell>>& rows) {
    auto* g = new QGridLayout(frame);
    g->setHorizontalSpacing(PxX(90));
    g->setVerticalSpacing(PxY(45));
    int r = 0;
    for (const auto& [left, right] : rows) {
      QWidget* l = left.shown ? left.shown : left.control;
      // A row becomes wide when it has no right half and its control is a multi-line box: 四至 spans
      // columns 1 to 3, while the line edit 保存率 keeps to the left half. The test looks at the
      // control itself, since the box that holds its buttons is a plain QWidget.
      if (right.control || !qobject_cast<QPlainTextEdit*>(left.control)) {
        g->addWidget(label(left.caption, left.colour, left.control), r, 0);
        g->addWidget(l, r, 1);
        if (right.control) {
          g->addWidget(label(right.caption, right.colour, right.control), r, 2);
          g->addWidget(right.shown ? right.shown : right.control, r, 3);
        }
      } else {
        g->addWidget(label(left.caption, left.colour, left.control), r, 0, Qt::AlignRight | Qt::AlignTop);
        g->addWidget(l, r, 1, 1, 3);
      }
      ++r;
    }
    // Columns 1 and 3 share the spare width equally; the label columns 0 and 2 take what their
    // captions need.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
  };

  SSTab1 = new ctl::SSTab(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  QWidget* basic = SSTab1->AddTab(QStringLiteral("基本信息"));
  QWidget* card = SSTab1->AddTab(QStringLiteral("小班调查卡"));

  Combo1 = Combo(this, QString(), false);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo2 = Combo(this, QString(), false);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  for (int i = 0; i < 16; ++i) {
    Combo3[i] = Combo(this, QString::fromUtf16(kCombo3[i]), EditableCombo3(i));
    Combo3[i]->setObjectName(QStringLiteral("Combo3_%1").arg(i));
  }
  for (int i = 0; i < 10; ++i) {
    Combo4[i] = Combo(this, QString::fromUtf16(kCombo4[i]), EditableCombo4(i));
    Combo4[i]->setObjectName(QStringLiteral("Combo4_%1").arg(i));
  }
  for (int i = 0; i < 7; ++i) {
    // The last argument makes elements 4 and 6 multi-line.
    Text1[i] = TextBox(this, QString::fromUtf16(kText1[i]), i == 4 || i == 6);
    Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
  }
  for (int i = 0; i < 11; ++i) {
    Text2[i] = TextBox(this, QString::fromUtf16(kText2[i]), false);
    Text2[i]->setObjectName(QStringLiteral("Text2_%1").arg(i));
  }
  Text3 = TextBox(this, QStringLiteral("四至"), true);
  Text3->setObjectName(QStringLiteral("Text3"));
  DTPicker1 = new ctl::DTPicker(this);
  DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
  // The check box lets the user leave the date out; the invalid value set next starts the picker
  // without one.
  DTPicker1->SetCheckBox(true);
  DTPicker1->SetValue(QVariant());
  VBSQL::SetTag(DTPicker1, QStringLiteral("调查时间"));

  const QString dots = QStringLiteral("...");
  Command1 = Button(this, "Command1", dots, 360);
  Command2 = Button(this, "Command2", dots, 360);
  Command10 = Button(this, "Command10", dots, 360);
  Command9 = Button(this, "Command9", QStringLiteral("管理"), 600);
  Command8 = Button(this, "Command8", dots, 360);
  Command5 = Button(this, "Command5", QStringLiteral("保存(&O)"));
  vb::Declare(Command5, vb::Effect::Saves);
  Command6 = Button(this, "Command6", QStringLiteral("返回(&C)"));

  auto* key = new QGroupBox(QStringLiteral("关键属性"), basic);
  // The four red fields are the ones that MissingRequired() looks at, and in the same order: along
  // each row, left to right.
  grid(key, {{{QStringLiteral("苏木镇："), kRed, Combo1}, {QStringLiteral("林地权属："), kRed, Combo3[0]}},
             {{QStringLiteral("嘎查村："), kRed, Combo2}, {QStringLiteral("林木权属："), kRed, Combo3[1]}}});
  auto* second = new QGroupBox(basic);
  grid(second,
       {{{QStringLiteral("组社："), kBlue, Combo3[2]}, {QStringLiteral("小地名："), kBlue, Combo3[3]}},
        {{QStringLiteral("小班号："), kPurple, Text1[0], WithButtons(this, Text1[0], {Command1})},
         {QStringLiteral("面积："), kPurple, Text1[1], WithButtons(this, Text1[1], {Command2})}},
        {{QStringLiteral("株数："), kBlue, Text1[2]},
         {QStringLiteral("共有权利人："), kBlue, Text1[3], WithButtons(this, Text1[3], {Command10, Command9})}},
        {{QStringLiteral("注记："), kBlue, Text1[4]}, {}}});
  auto* third = new QGroupBox(basic);
  grid(third,
       {{{QStringLiteral("工程类别："), kBlack, Combo3[4]}, {QStringLiteral("起源："), kBlue, Combo3[11]}},
        {{QStringLiteral("林地种类："), kBlack, Combo3[5]}, {QStringLiteral("优势树种："), kBlue, Combo3[12]}},
        {{QStringLiteral("森林类别："), kBlack, Combo3[6]}, {QStringLiteral("树种组成："), kBlack, Text1[5]}},
        {{QStringLiteral("一级林种："), kBlue, Combo3[7]}, {QStringLiteral("造林年度："), kBlue, Combo3[13]}},
        {{QStringLiteral("二级林种："), kBlue, Combo3[8]}, {QStringLiteral("调查方法："), kBlack, Combo3[14]}},
        {{QStringLiteral("公益林类型："), kBlack, Combo3[9]}, {QStringLiteral("调查人："), kBlack, Combo3[15]}},
        {{QStringLiteral("事权级："), kBlack, Combo3[10]}, {QStringLiteral("调查时间："), kBlack, DTPicker1}}});
  auto* basicLayout = new QVBoxLayout(basic);
  basicLayout->addWidget(key);
  basicLayout->addWidget(second);
  basicLayout->addWidget(third);
  basicLayout->addStretch(1);

  auto* survey = new QGroupBox(card);
  // Most of this card is stored in 调查, but 备注 at its foot is Text1 element 6 and goes into the 图斑
  // row.
  grid(survey,
       {{{QStringLiteral("生态区位："), kBlack, Combo4[0]}, {QStringLiteral("土壤名称："), kBlack, Combo4[7]}},
        {{QStringLiteral("郁闭度："), kBlack, Text2[0]}, {QStringLiteral("平均年龄："), kBlack, Text2[4]}},
        {{QStringLiteral("坡向："), kBlack, Combo4[1]}, {QStringLiteral("龄级："), kBlack, Combo4[8]}},
        {{QStringLiteral("坡度："), kBlack, Combo4[2]}, {QStringLiteral("平均树高："), kBlack, Text2[5]}},
        {{QStringLiteral("坡位："), kBlack, Combo4[3]}, {QStringLiteral("平均直径："), kBlack, Text2[6]}},
        {{QStringLiteral("海拔高："), kBlack, Text2[1]}, {QStringLiteral("小班蓄积量："), kBlack, Text2[7]}},
        {{QStringLiteral("整地方式："), kBlack, Combo4[4]}, {QStringLiteral("公顷蓄积量："), kBlack, Text2[8]}},
        {{QStringLiteral("造林方式："), kBlack, Combo4[5]}, {QStringLiteral("地被物名称："), kBlack, Combo4[9]}},
        {{QStringLiteral("株行距："), kBlack, Combo4[6]}, {QStringLiteral("地被覆盖度："), kBlack, Text2[9]}},
        {{QStringLiteral("成活率："), kBlack, Text2[2]}, {QStringLiteral("其它记载："), kBlack, Text2[10]}},
        {{QStringLiteral("保存率："), kBlack, Text2[3]}, {}},
        {{QStringLiteral("四至："), kBlack, Text3, WithButtons(this, Text3, {Command8})}, {}},
        {{QStringLiteral("备注："), kBlack, Text1[6]}, {}}});
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->addWidget(survey);
  cardLayout->addStretch(1);

  Label2 = new QLabel(Legend(), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setStyleSheet(QStringLiteral("color: red;"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label2, 1);
  bottom->addWidget(Command5);
  bottom->addWidget(Command6);
  auto* v = new QVBoxLayout(this);
  v->addWidget(SSTab1, 1);
  v->addLayout(bottom);
  resize(PxX(7050), PxY(7365));
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // The activated signal comes from a choice by the user and not from setCurrentIndex(). Code that
  // sets a region therefore calls the handlers itself, as SetVillageCode() does, and loading the
  // values does not set off the 宜林地 rule.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
  for (int i = 0; i < 16; ++i)
    connect(Combo3[i], &QComboBox::activated, this, [this, i] { Combo3_Click(i); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { close(); });
}

QString frmFeatureInfo::LabelOf(const QWidget* control) const {
  // A control without a caption looks up as null and gives an empty string. The captions end in
  // "：", which Command5_Click() strips for its message.
  const QLabel* l = mLabels.value(control);
  return l ? l->text() : QString();
}

QList<QWidget*> frmFeatureInfo::StandFields() const {
  // Mixes columns of both tables: the Combo3 elements and Text1 element 5 are stored in 图斑, the
  // Text2 and Combo4 elements in 调查.
  QList<QWidget*> out;
  for (int i : kStandCombo3) out.append(Combo3[i]);
  out.append(Text1[5]);
  for (int i : kStandText2) out.append(Text2[i]);
  for (int i : kStandCombo4) out.append(Combo4[i]);
  return out;
}

void frmFeatureInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for instance when the window is restored.
  // Loading again on those would overwrite what the user has typed.
  if (event->spontaneous() || mLoaded) return;
  mLoaded = true;
  Form_Load();
  CentreOnScreen(this);
}

void frmFeatureInfo::Hint(const QString& text) { Label2->setText(text); }

bool frmFeatureInfo::MayEdit() {
  // A refused user sees the reason in the hint line. Handlers that write ask this themselves and
  // do not depend on their button being disabled.
  if (Roles::IsClerk()) return true;
  Hint(QStringLiteral("提示:") + Roles::RefusalText());
  return false;
}

// ---- loading ----------------------------------------------------------------------

void frmFeatureInfo::FillLists() {
  for (int i = 0; i < 16; ++i) {
    const QString field = QString::fromUtf16(kCombo3[i]);
    if (i == 2 || i == 3) continue;  // from the chosen village
    if (i == 13 || i == 15) ComboAddList(Combo3[i], kPatch, field);
    else ComboAddList2(Combo3[i], kPatch, field, i == 12);
  }
  for (int i = 0; i < 10; ++i) {
    const QString field = QString::fromUtf16(kCombo4[i]);
    if (i == 6) ComboAddList(Combo4[i], kSurvey, field);
    else ComboAddList2(Combo4[i], kSurvey, field);
  }
}

void frmFeatureInfo::Form_Load() {
  // Only a clerk edits patches; the head and an unknown role read them.
  const bool edit = Roles::IsClerk();
  Command5->setEnabled(edit);
  Command10->setEnabled(edit);

  ado::Recordset towns;
  // The pattern limits the list to townships under the user's unit: a unit code of 15 matches 15,
  // 1501 and 150102, but not 1401.
  myDbProject().Query(QStringLiteral("select distinct 苏木镇编号,苏木镇 from 视图_地区管理 "
                                     "where 苏木镇编号 like ? order by 苏木镇编号"),
                      QVariantList{myUnitCode() + QLatin1Char('%')}, towns, true);
  for (QComboBox* c : {Combo1, Combo2, Combo3[2], Combo3[3]}) c->clear();
  TownshipCodes.clear();
  VillageCodes.clear();
  // Names go into the box and codes into the list in the same pass, so the index of a choice finds
  // its code.
  for (; !towns.IsNothing() && !towns.Eof(); towns.MoveNext()) {
    Combo1->addItem(myVBNormal().FieldValue(towns.Fields(1)));
    TownshipCodes.append(myVBNormal().FieldValue(towns.Fields(0)));
  }
  // Adding the first item to an empty combo box selects it; this takes the selection back until
  // the patch's own village is known.
  Combo1->setCurrentIndex(-1);
  // The lists must be in before the values: SetComboValue() would otherwise find no match and add
  // stored values as ones outside the list.
  FillLists();

  const ado::Recordset surveyRow = Row(kSurvey, QStringLiteral("图斑编号"), SelectID);
  QList<QWidget*> survey = Widgets(Combo4) + Widgets(Text2);
  survey.append(Text3);
  FillFrom(surveyRow, survey);

  const ado::Recordset patch = Row(kPatch, QStringLiteral("编号"), SelectID);
  // Choosing the village also fills the 组社 and 小地名 lists, which depend on it.
  SetVillageCode(Value(patch, QStringLiteral("嘎查村编号")));
  QList<QWidget*> fields = Widgets(Combo3) + Widgets(Text1);
  fields.append(DTPicker1);
  FillFrom(patch, fields);
  // The rule runs once every value is in, so that a 宜林地 patch opens with
  // its stand fields empty and locked whatever its row still holds.
  ApplyStandRule();
  // Comes last, when the controls hold their opening values and the 宜林地 rule has changed what it
  // changes.
  Edits->Loaded();
}

void frmFeatureInfo::SetVillageCode(const QString& code) {
  // A patch without a village opens with neither region box selected.
  if (code.isEmpty()) return;
  ado::Recordset rs;
  myDbProject().Query(QStringLiteral("select 苏木镇编号,嘎查村编号 from 视图_地区管理 where 嘎查村编号=?"),
                      QVariantList{code}, rs, true);
  // The result is -1 when the region view lacks the village, and also when its township is outside
  // the user's unit, since TownshipCodes holds just the unit's townships.
  const int town = rs.IsNothing() || rs.Eof() ? -1 : int(TownshipCodes.indexOf(Value(rs, QStringLiteral("苏木镇编号"))));
  if (town >= 0) {
    Combo1->setCurrentIndex(town);
    // Fills VillageCodes for this township; the search on the next line would otherwise run over
    // an empty list.
    Combo1_Click();
    const int village = int(VillageCodes.indexOf(code));
    if (village >= 0) {
      Combo2->setCurrentIndex(village);
      Combo2_Click();
      return;
    }
  }
  // A village the region list lacks stays the patch's village until the
  // user picks another one.
  Combo2->addItem(code + NotInListText(), code);
  Combo2->setItemData(Combo2->count() - 1, QColor(0x99, 0, 0), Qt::ForegroundRole);
  // Keeps the codes parallel to the box, so VillageCode() returns the stored code for the added
  // entry. Its item data is what VillageKnown() recognises it by.
  VillageCodes.append(code);
  Combo2->setCurrentIndex(Combo2->count() - 1);
  Combo2_Click();
}

void frmFeatureInfo::Combo1_Click() {
  const int i = Combo1->currentIndex();
  if (i < 0 || i >= TownshipCodes.size()) return;
  ado::Recordset rs;
  myDbProject().Query(QStringLiteral("select distinct 嘎查村编号,嘎查村 from 视图_地区管理 "
                                     "where 苏木镇编号=? order by 嘎查村编号"),
                      QVariantList{TownshipCodes[i]}, rs, true);
  // Clearing also removes an entry kept for a village outside the region list; it belonged to the
  // earlier choice.
  Combo2->clear();
  VillageCodes.clear();
  for (; !rs.IsNothing() && !rs.Eof(); rs.MoveNext()) {
    Combo2->addItem(myVBNormal().FieldValue(rs.Fields(1)));
    VillageCodes.append(myVBNormal().FieldValue(rs.Fields(0)));
  }
  // A new township leaves no village chosen, so saving is refused until the user picks one.
  Combo2->setCurrentIndex(-1);
}

void frmFeatureInfo::Combo2_Click() {
  const QString code = VillageCode();
  if (Combo2->currentIndex() < 0) return;
  // The lists change; what the two boxes show stays.
  for (QComboBox* c : {Combo3[2], Combo3[3]}) {
    // Clearing an editable combo box empties its text as well, so the text is held here and put
    // back after the refill.
    const QString shown = c->currentText();
    c->clear();
    ado::Recordset rs;
    const QString field = VBSQL::Tag(c);
    myDbProject().Query(QStringLiteral("select distinct ") + field +
                            QStringLiteral(" from 图斑 where 嘎查村编号=?"),
                        QVariantList{code}, rs, true);
    myVBNormal().ComboAddList3(c, rs, field);
    c->setEditText(shown);
  }
}

QString frmFeatureInfo::VillageCode() const {
  const int i = Combo2->currentIndex();
  // An empty string stands for no village; Command1_Click() and RowPairs() test for it.
  return i >= 0 && i < VillageCodes.size() ? VillageCodes[i] : QString();
}

bool frmFeatureInfo::VillageKnown() const {
  const int i = Combo2->currentIndex();
  // Entries from the region list carry no item data, the kept one does.
  return i >= 0 && !Combo2->itemData(i).isValid();
}

// ---- the 宜林地 rule ----------------------------------------------------------------

void frmFeatureInfo::Combo3_Click(int index) {
  // Element 5 is 林地种类; the other boxes have no effect on the rest of the form.
  if (index == 5) ApplyStandRule();
}

void frmFeatureInfo::ApplyStandRule() {
  const bool bare = ComboValue(Combo3[5]) == kYiLinDi;
  for (QWidget* w : StandFields()) {
    // Emptying the fields is what clears their columns, because saving also takes the values of
    // disabled controls.
    if (bare) {
      if (auto* c = qobject_cast<QComboBox*>(w)) myVBNormal().ComboIniText(c);
      else SetTextOf(w, QString());
    }
    w->setEnabled(!bare);
    w->setStyleSheet(bare ? QStringLiteral("background-color: rgb(255, 0, 0);") : QString());
  }
  if (bare) return;
  // The stored values of the 图斑 stand fields come back; the survey ones
  // keep what they show.
  const ado::Recordset patch = Row(kPatch, QStringLiteral("编号"), SelectID);
  // Without a stored row the fields are unlocked and keep what they show.
  if (patch.IsNothing() || patch.Eof()) return;
  // A value outside the list finds the entry added for it earlier by its item data, so switching
  // to 宜林地 and back does not add a second one.
  for (int i : kStandCombo3) SetComboValue(Combo3[i], Value(patch, VBSQL::Tag(Combo3[i])));
  SetTextOf(Text1[5], Value(patch, VBSQL::Tag(Text1[5])));
}

// ---- the small buttons -------------------------------------------------------------

void frmFeatureInfo::Command1_Click() {
  QLineEdit* box = qobject_cast<QLineEdit*>(Text1[0]);
  const QString code = VillageCode();
  const ado::Recordset patch = Row(kPatch, QStringLiteral("编号"), SelectID);
  // A number is unique within a village, so without a chosen village or a stored patch there is
  // nothing to number by and the box is emptied.
  if (code.isEmpty() || patch.IsNothing() || patch.Eof()) {
    box->clear();
    return;
  }
  // The numbers the other patches of the village carry.
  QSet<qint64> used;
  ado::Recordset rs;
  // Uses the village chosen on the form, not the stored one, so a patch being moved is numbered
  // among its new neighbours. The patch itself is left out so that its own number does not count
  // as taken.
  myDbProject().Query(QStringLiteral("select 小班号 from 图斑 where 嘎查村编号=? and 编号<>? "
                                     "and 小班号 is not null"),
                      QVariantList{code, SelectID}, rs, true);
  for (; !rs.IsNothing() && !rs.Eof(); rs.MoveNext()) used.insert(rs.Fields(0).Value().toLongLong());
  const QString stored = Value(patch, QStringLiteral("小班号"));
  // Zero stands for no usable number; valid ones start at 1.
  const qint64 own = vb::IsNumeric(stored) ? qint64(vb::Val(stored)) : 0;
  // The stored number stays while no other patch has it. With 1, 2 and 4 taken, a stored 7 is
  // kept, while a stored 4 or none leads to the search below, which gives 3.
  if (own > 0 && !used.contains(own)) {
    box->setText(QString::number(own));
    return;
  }
  qint64 n = 1;
  while (used.contains(n)) ++n;
  box->setText(QString::number(n));
}

void frmFeatureInfo::Command2_Click() {
  // The layer is asked for at the click rather than held by the dialog; without a source a null
  // pointer is passed. The result goes into the box and reaches the row when the user saves.
  const double mu = mFunction::PatchAreaMu(SelectID, mPolygons ? mPolygons() : nullptr);
  SetTextOf(Text1[1], vb::CStr(mu));
}

void frmFeatureInfo::Command8_Click() {
  // Takes both layers, unlike the area, and again fills just the box.
  SetTextOf(Text3, mFunction::PatchBoundaryText(SelectID, mPolygons ? mPolygons() : nullptr,
                                                mLines ? mLines() : nullptr));
}

void frmFeatureInfo::Command10_Click() {
  if (!MayEdit()) return;
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 户主姓名,占有面积 from 共有权利人 where 图斑编号=?"),
                           QVariantList{SelectID}, rs, true) ||
      rs.IsNothing())
    return;
  QString summary;
  // Two owners with 5 and 3 give "共2户:其中甲[5亩]乙[3亩]"; no owners leave the summary empty.
  if (rs.RecordCount() > 0) {
    summary = QStringLiteral("共") + QString::number(rs.RecordCount()) + QStringLiteral("户:其中");
    for (; !rs.Eof(); rs.MoveNext())
      summary += myVBNormal().FieldValue(rs.Fields(0)) + QLatin1Char('[') +
                 myVBNormal().FieldValue(rs.Fields(1)) + QStringLiteral("亩]");
  }
  SetTextOf(Text1[3], summary);
  // Unlike the other small buttons this one writes to the row at once, with NULL for an empty
  // summary. When that succeeds, Stored() is told of this one field; the rest of the form still
  // waits for Command5.
  if (myDbProject().Query(QStringLiteral("update 图斑 set 共有权利人=? where 编号=?"),
                          QVariantList{summary.isEmpty() ? QVariant() : QVariant(summary), SelectID},
                          true))
    Edits->Stored(Text1[3]);
}

// Passes the patch id and this dialog along with the main window.
void frmFeatureInfo::Command9_Click() { frmGYQLR::ShowFor(mMainWindow, SelectID, this); }

// ---- saving ------------------------------------------------------------------------

QString frmFeatureInfo::MissingRequired() const {
  // A kept village that the region list lacks stands without a township.
  if (Combo1->currentIndex() < 0 && Combo2->currentIndex() < 0) return LabelOf(Combo1);
  // The checks follow the layout of the red fields, so the first one missing on the form is the
  // one named.
  if (ComboValue(Combo3[0]).isEmpty()) return LabelOf(Combo3[0]);
  if (Combo2->currentIndex() < 0) return LabelOf(Combo2);
  if (ComboValue(Combo3[1]).isEmpty()) return LabelOf(Combo3[1]);
  return QString();
}

void frmFeatureInfo::RowPairs(QStringList* fields, QStringList* texts, QStringList* surveyFields,
                              QStringList* surveyTexts) const {
  // BadInput() and SaveRows() both get their pairs from here, so what was checked is what is
  // written. The order of the pairs does not matter, as long as both lists grow together.
  AddPairs(Widgets(Text1), fields, texts);
  AddPairs({DTPicker1}, fields, texts);
  AddPairs(Widgets(Combo3), fields, texts);

  const QString village = VillageCode();
  const QString trees = ComboValue(Combo3[1]);
  // This column and the two below have no control of their own; they are worked out from the
  // choices on the form.
  fields->append(QStringLiteral("嘎查村编号"));
  texts->append(village);
  QString application;
  // Without a village or a 林木权属 the application number stays empty and is stored that way.
  if (!village.isEmpty() && !trees.isEmpty()) {
    const QString number = TextOf(Text1[0]);
    // The last five characters of the generated number give way to this patch's 小班号, padded to
    // five digits: 12 becomes 00012. A 小班号 that is not numeric is appended as typed.
    application = mFunction::ApplicationNumber(village, trees, trees != QStringLiteral("个体"), true,
                                               true, true, 0)
                      .chopped(5) +
                  (vb::IsNumeric(number) ? vb::Format(number, QStringLiteral("00000")) : number);
  }
  fields->append(QStringLiteral("申请编号"));
  texts->append(application);
  // A kept village outside the region list has no names: its 座落 stays.
  if (VillageKnown()) {
    // When these pairs are left out, the update does not name the column, so its stored value
    // stands.
    fields->append(QStringLiteral("座落"));
    texts->append(myUnitName() + Combo1->currentText() + Combo2->currentText() +
                  ComboValue(Combo3[2]));
  }

  QList<QWidget*> survey = Widgets(Text2) + Widgets(Combo4);
  survey.append(Text3);
  AddPairs(survey, surveyFields, surveyTexts);
}

FieldCheck::Refusal frmFeatureInfo::BadInput() const {
  QStringList fields, texts, surveyFields, surveyTexts;
  RowPairs(&fields, &texts, &surveyFields, &surveyTexts);
  // The tables are checked before the layer, and the first refusal is returned, so the user deals
  // with one field at a time.
  FieldCheck::Refusal bad = FieldCheck::TableRefusal(myDbProject(), kPatch, fields, texts);
  if (bad.IsEmpty())
    bad = FieldCheck::TableRefusal(myDbProject(), kSurvey, surveyFields, surveyTexts);
  if (!bad.IsEmpty()) return bad;
  // The values also go into the patch's feature of its layer.
  ado::Recordset rs;
  myDbProject().Query(QStringLiteral("select 图斑类型 from 图斑 where 编号=?"), QVariantList{SelectID},
                      rs, true);
  const QString type = Value(rs, QStringLiteral("图斑类型"));
  const LayerSource& source = type == QStringLiteral("线") ? mLines : mPolygons;
  // A patch of neither type skips the layer check; the source picked above is then not used.
  if (type != QStringLiteral("面") && type != QStringLiteral("线")) return {};
  // One feature holds the columns of both tables, so the two sets of pairs are checked together.
  return FieldCheck::LayerRefusal(source ? source() : nullptr, fields + surveyFields,
                                  texts + surveyTexts);
}

void frmFeatureInfo::ShowRefused(const FieldCheck::Refusal& bad) {
  Hint(bad.text);
  QList<QWidget*> controls = Widgets(Combo3) + Widgets(Combo4) + Widgets(Text1) + Widgets(Text2);
  controls << Text3 << DTPicker1;
  for (QWidget* w : controls) {
    // A refused column without a control, such as 申请编号, matches nothing here; the hint alone then
    // tells the user.
    if (VBSQL::Tag(w) != bad.field) continue;
    // The page that holds the field is brought to the front first, since a widget on a hidden page
    // cannot take the focus.
    for (int i = 0; i < SSTab1->Tabs(); ++i)
      if (SSTab1->widget(i)->isAncestorOf(w)) SSTab1->SetTab(i);
    w->setFocus();
    return;
  }
}

bool frmFeatureInfo::SaveRows() {
  QStringList fields, texts, surveyFields, surveyTexts;
  RowPairs(&fields, &texts, &surveyFields, &surveyTexts);

  ado::Connection& c = myDbProject().Connection;
  // The two rows are written under one transaction, so a failure in 调查 also takes back the update
  // of 图斑.
  const bool inTransaction = c.BeginTrans();
  const bool ok =
      WriteRow(kPatch, QStringLiteral("编号"), SelectID, true, fields, texts) &&
      WriteRow(kSurvey, QStringLiteral("图斑编号"), SelectID,
               HasRow(kSurvey, QStringLiteral("图斑编号"), SelectID), surveyFields, surveyTexts);
  // If no transaction was begun here, there is none to commit or roll back, and the result of the
  // writes is returned as it is.
  if (!inTransaction) return ok;
  // A failed commit falls through to the rollback and counts as a failed save.
  if (ok && c.CommitTrans()) return true;
  c.RollbackTrans();
  return false;
}

void frmFeatureInfo::Command5_Click() {
  if (!MayEdit()) return;
  // WriteRow() is told that the 图斑 row exists, so this has to be settled first; an update of a
  // missing row would change nothing.
  if (!HasRow(kPatch, QStringLiteral("编号"), SelectID)) {
    Hint(QStringLiteral("提示:没有该小班的图斑记录,保存失败！"));
    return;
  }
  const QString missing = MissingRequired();
  if (!missing.isEmpty()) {
    QString name = missing;
    // The caption "苏木镇：" loses its colon, and the hint reads "提示:请选择苏木镇！".
    name.remove(QStringLiteral("："));
    Hint(QStringLiteral("提示:请选择") + name + QStringLiteral("！"));
    return;
  }
  const FieldCheck::Refusal bad = BadInput();
  if (!bad.IsEmpty()) {
    ShowRefused(bad);
    return;
  }
  // The rows, the regroup of the household and the patch's feature stand or
  // fall together.
  const bool saved = mFunction::SavePatchRows(
      SelectID, mPolygons ? mPolygons() : nullptr, mLines ? mLines() : nullptr, [this] {
        // Returning false here skips the regroup and makes SavePatchRows() treat the save as
        // failed.
        if (!SaveRows()) return false;
        ado::Recordset rs;
        myDbProject().Query(QStringLiteral("select 林户编号 from 林户图斑 where 图斑编号=?"),
                            QVariantList{SelectID}, rs, true);
        // A patch that belongs to no household has nothing to regroup, and the save goes on.
        if (!rs.IsNothing() && !rs.Eof())
          mFunction::GroupHouseholdCertificates(myVBNormal().FieldValue(rs.Fields(0)));
        return true;
      });
  if (!saved) {
    Hint(QStringLiteral("提示:保存失败！"));
    return;
  }
  Hint(QStringLiteral("提示:保存成功！"));
  // Reached only after a successful save; the earlier returns leave the edits marked as unsaved.
  Edits->Saved();
}
