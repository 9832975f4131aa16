/*
 * Turns rows of field, operator and value choices into one search expression, runs it on a map
 * layer and highlights, measures or exports what it finds. Choosing a layer fills the field lists,
 * choosing a field sets the row's quote mark, operators and values, and BuildExpression writes the
 * rows in use into Text1, which the searches read. The commands set isDraw and refresh the map;
 * the drawing handler then searches again and draws. mCount decides which of the prebuilt rows
 * count, so a change to it has to be followed by LayoutConditionRows.
 */
#include "query/frmSelectMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "coords/GeoMeasure.h"
#include "map/core/MoNormal.h"
#include "map/display/MoSymbol.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"
#include "query/MoSelect.h"
#include "platform/vb/Interaction.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

constexpr int kFormWidthTwips = 2955;
constexpr int kFormHeightTwips = 5595;
constexpr int kRowPitchTwips = 1300;
// Wide enough for the field names and values of a patch layer.
constexpr int kListWidthTwips = 3000;
constexpr int kListHeightTwips = 300;
constexpr int kScrollStepTwips = 1000;
constexpr int kRowMarginTwips = 60;


// BuildExpression writes this mark, and RowComplete compares mQuote with it to recognise a text
// field.
const QString& Quote() {
  static const QString q = QStringLiteral("'");
  return q;
}

// A number as the expression language writes one: digits with a sign, a
// point and an exponent, nothing else (no "inf", no "0x10").
bool IsPlainNumber(const QString& text) {
  // Static, so the pattern is compiled once. It takes "-1.5e3", ".5" and " 12 ", but not "+5" or
  // "1,000", which BuildExpression then puts in quotes.
  static const QRegularExpression number(
      QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
  return number.match(text).hasMatch();
}

// A field name as written in the expression: bare when it is a plain name,
// else in brackets (a name with a blank or an operator sign in it).
QString FieldReference(const QString& name) {
  // One unusual character is enough to bracket the whole name: "AREA_1" stays bare and "LAND USE"
  // becomes "[LAND USE]". Chinese letters count as letters and need no brackets.
  for (const QChar c : name)
    if (!c.isLetterOrNumber() && c != u'_') return u'[' + name + u']';
  return name;
}

// The indexes are positions in Operators() and must lie in 0 to 9, since nothing checks them here.
QStringList Captions(std::initializer_list<int> indexes) {
  QStringList out;
  for (int i : indexes) out << frmSelectMap::Operators()[i].first;
  return out;
}

QComboBox* NewList(QWidget* parent, bool editable) {
  auto* c = new QComboBox(parent);
  c->setEditable(editable);
  // A typed value stays in the edit field and is not added to the list, which keeps holding just
  // the values of the records.
  if (editable) c->setInsertPolicy(QComboBox::NoInsert);
  c->setFixedSize(PxX(kListWidthTwips), PxY(kListHeightTwips));
  // A value list holds a value per record, 100,000 in a county: its rows
  // are of one height and its width is fixed, so nothing measures them all.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (auto* view = qobject_cast<QListView*>(c->view())) view->setUniformItemSizes(true);
  return c;
}

// Empties a list's choice, and an editable list's text too.
void ClearChoice(QComboBox* list) {
  // The text matters as much as the index: BuildExpression and RowComplete read the value list by
  // its current text, so text left behind would still count as a value.
  list->setCurrentIndex(-1);
  if (list->isEditable()) list->clearEditText();
}

// Items added to an empty list make Qt choose the first one; the lists of
// this window start with no choice.
void AddItemsUnchosen(QComboBox* list, const QStringList& items) {
  // Filling a list from code does not raise the activated signal, so the click handlers of this
  // window run just for choices made by the user.
  list->addItems(items);
  ClearChoice(list);
}

}  // namespace

const std::array<std::pair<QString, QString>, 10>& frmSelectMap::Operators() {
  // The blanks around the word operators are part of their text. Without them a field and its
  // operator would run together, as in "NAMELike". Other code picks entries by position, so a new
  // one must not shift the existing ones.
  static const std::array<std::pair<QString, QString>, 10> table = {{
      {QStringLiteral("等于"), QStringLiteral("=")},
      {QStringLiteral("不等于"), QStringLiteral("<>")},
      {QStringLiteral("大于"), QStringLiteral(">")},
      {QStringLiteral("大于等于"), QStringLiteral(">=")},
      {QStringLiteral("小于"), QStringLiteral("<")},
      {QStringLiteral("小于等于"), QStringLiteral("<=")},
      {QStringLiteral("包含"), QStringLiteral(" Like ")},
      {QStringLiteral("不包含"), QStringLiteral(" Not Like ")},
      {QStringLiteral("与"), QStringLiteral(" and ")},
      {QStringLiteral("或"), QStringLiteral(" or ")},
  }};
  return table;
}

// The empty text of a list with no choice matches no caption and gives -1, which is how
// BuildExpression notices an unfinished row.
int frmSelectMap::CaptionIndex(const QString& caption) {
  const auto& table = Operators();
  for (int i = 0; i < int(table.size()); ++i)
    if (table[i].first == caption) return i;
  return -1;
}

// ---- Building -----------------------------------------------------------

frmSelectMap::frmSelectMap(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("查询图形"));
  // A fixed frame with a caption and no minimise, maximise or close box.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);
  // The font is set before BuildControls, which measures the captions with it to find the width of
  // their column.
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  mDialog = new ctl::CommonDialog(this);
  mDialog->SetOwner(this);
  BuildControls();

  // Row 0 has no row before it and so no relation list, hence the start at 1. The relation starts
  // as "与", and LayoutConditionRows does not clear it when a row goes out of use.
  for (int k = 1; k < kRows; ++k) {
    Combo4[k]->addItems(Captions({8, 9}));
    Combo4[k]->setCurrentIndex(0);
  }
  // All ten rows exist by now; with a count of 0 the layout call hides them and gives the panel no
  // height.
  mCount = 0;
  LayoutConditionRows();
  DrawSymbolPreview();
}

frmSelectMap::~frmSelectMap() = default;

// Makes every control once, the ten condition rows included. Later code just shows, hides, fills
// and clears them, so pointers to them stay valid as long as the window lives.
void frmSelectMap::BuildControls() {
  Label6 = new QLabel(QStringLiteral("图层名称："), this);
  QFont bold = Label6->font();
  bold.setBold(true);
  Label6->setFont(bold);
  comLayName = new QComboBox(this);
  comLayName->setObjectName(QStringLiteral("comLayName"));

  auto button = [this](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a
    // value list could then set off a command.
    b->setAutoDefault(false);
    return b;
  };
  Command2 = button(QStringLiteral("添加条件"), "Command2");
  Command6 = button(QStringLiteral("删除条件"), "Command6");

  Picture2 = new QFrame(this);
  Picture2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Picture2->setFixedHeight(PxY(kFrameHeightTwips));
  auto* viewport = new QWidget(Picture2);  // clips the panel
  // The panel is in no layout, because VScroll1_Change moves it by hand and a layout would put it
  // back.
  Picture1 = new QWidget(viewport);
  VScroll1 = new QScrollBar(Qt::Vertical, Picture2);
  VScroll1->setSingleStep(kScrollStepTwips);
  VScroll1->setPageStep(kScrollStepTwips);
  auto* frameLayout = new QHBoxLayout(Picture2);
  frameLayout->setContentsMargins(Picture2->frameWidth(), Picture2->frameWidth(),
                                  Picture2->frameWidth(), Picture2->frameWidth());
  frameLayout->setSpacing(0);
  frameLayout->addWidget(viewport, 1);
  frameLayout->addWidget(VScroll1);

  // The caption column takes the widest caption.
  const QStringList captions = {QStringLiteral("字段名："), QStringLiteral("运算条件："),
                                QStringLiteral("字段值："), QStringLiteral("条件关系：")};
  int captionWidth = 0;
  for (const QString& c : captions)
    captionWidth = std::max(captionWidth, Picture1->fontMetrics().horizontalAdvance(c));
  // From left to right: a margin, the caption column, a margin, the list and a last margin. The
  // lists of all rows share this left edge.
  const int listLeft = PxX(kRowMarginTwips) + captionWidth + PxX(kRowMarginTwips);
  const int panelWidth = listLeft + PxX(kListWidthTwips) + PxX(kRowMarginTwips);
  viewport->setFixedWidth(panelWidth);
  // Just the width is final here. LayoutConditionRows sets the height each time the number of rows
  // changes.
  Picture1->resize(panelWidth, 0);

  for (int k = 0; k < kRows; ++k) {
    auto label = [this](const QString& text) {
      auto* l = new QLabel(text, Picture1);
      l->adjustSize();
      return l;
    };
    Label1[k] = label(captions[0]);
    Label2[k] = label(captions[1]);
    Label3[k] = label(captions[2]);
    Combo1[k] = NewList(Picture1, false);
    Combo2[k] = NewList(Picture1, false);
    Combo3[k] = NewList(Picture1, true);
    // Label4 and Combo4 stay null for row 0, so code that walks over all rows has to test them
    // before use.
    if (k > 0) {
      Label4[k] = label(captions[3]);
      Combo4[k] = NewList(Picture1, false);
    }
    Line1[k] = new QFrame(Picture1);
    Line1[k]->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Line1[k]->setFixedSize(panelWidth - 2 * PxX(kRowMarginTwips), 2);
    for (QComboBox* c : {Combo1[k], Combo2[k], Combo3[k], Combo4[k]}) {
      if (c) c->move(listLeft, c->y());
    }
    PlaceRow(k);

    // The activated signal comes with a user's choice, even of the item already chosen. The field
    // list has its own handler because a new field changes the row's operators and values; the
    // other lists just change the expression.
    connect(Combo1[k], &QComboBox::activated, this, [this, k] { Combo1_Click(k); });
    connect(Combo2[k], &QComboBox::activated, this, [this] { BuildExpression(); });
    connect(Combo3[k], &QComboBox::activated, this, [this] { BuildExpression(); });
    if (Combo4[k])
      connect(Combo4[k], &QComboBox::activated, this, [this] { BuildExpression(); });
  }

  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setFixedHeight(PxY(720));
  Check1 = new QCheckBox(QStringLiteral("SQL查询"), this);
  PicSymbol = new ctl::PictureBox(this);
  PicSymbol->setToolTip(QStringLiteral("点击可以更改样式"));
  PicSymbol->setFixedSize(PxX(900), PxY(450));
  PicSymbol->SetCanvasTwips(900, 450);
  PicSymbol->SetBorderStyle(1);
  PicSymbol->setCursor(Qt::PointingHandCursor);
  // Clicks on the preview reach this window through eventFilter.
  PicSymbol->installEventFilter(this);

  Command1 = button(QStringLiteral("查询"), "Command1");
  Command3 = button(QStringLiteral("清除"), "Command3");
  Command4 = button(QStringLiteral("保存"), "Command4");
  vb::Declare(Command4, vb::Effect::Saves);
  Command5 = button(QStringLiteral("返回"), "Command5");
  // Lets the four buttons shrink below the width their captions ask for, so that they fit side by
  // side in the narrow window.
  for (QPushButton* b : {Command1, Command3, Command4, Command5}) b->setMinimumWidth(1);

  Label5 = new QLabel(QStringLiteral("结果:"), this);
  Label5->setWordWrap(true);
  QPalette red = Label5->palette();
  red.setColor(QPalette::WindowText, mo::ToQColor(255));
  Label5->setPalette(red);
  Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label5->setMinimumHeight(PxY(480));

  auto* conditions = new QHBoxLayout;
  conditions->addWidget(Command2);
  conditions->addWidget(Command6);
  auto* symbolRow = new QHBoxLayout;
  symbolRow->addWidget(Check1);
  symbolRow->addStretch();
  symbolRow->addWidget(PicSymbol);
  auto* commands = new QHBoxLayout;
  commands->setSpacing(PxX(45));
  for (QPushButton* b : {Command1, Command3, Command4, Command5}) commands->addWidget(b);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(PxX(90), PxY(90), PxX(90), PxY(90));
  v->setSpacing(PxY(60));
  v->addWidget(Label6);
  v->addWidget(comLayName);
  v->addLayout(conditions);
  v->addWidget(Picture2);
  v->addWidget(Text1);
  v->addLayout(symbolRow);
  v->addLayout(commands);
  v->addWidget(Label5, 1);

  // The window takes its design size or, where the fonts or controls need more, the layout's
  // minimum. This has to come after everything has been added to the layout.
  const QSize least = v->minimumSize();
  setFixedSize(std::max(PxX(kFormWidthTwips), least.width()),
               std::max(PxY(kFormHeightTwips), least.height()));

  connect(comLayName, &QComboBox::activated, this, [this] { comLayName_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
}

// Row k stands 1300·k twips below the panel's top; its lists keep their
// left edge, the captions stand left of them.
void frmSelectMap::PlaceRow(int k) {
  // Row 2, for example, has its top at 2600: relation list at 2300, field at 2600, operator at
  // 2900, value at 3200 and line at 3550. Each position is converted to pixels from its own twips,
  // so rounding does not add up from row to row.
  const int top = kRowPitchTwips * k;
  auto place = [](QWidget* w, int y) {
    if (w) w->move(w->x(), PxY(y));
  };
  auto caption = [](QLabel* l, int y) {
    if (l) l->move(PxX(kRowMarginTwips), PxY(y));
  };
  // The relation list stands above the row's own top, in the gap below the line of the row before,
  // which ends at about top - 350. For row 0 the place would be negative, but the pointer is null
  // there.
  place(Combo4[k], top - 300);
  caption(Label4[k], top - 240);
  place(Combo1[k], top);
  caption(Label1[k], top + 60);
  place(Combo2[k], top + 300);
  caption(Label2[k], top + 360);
  place(Combo3[k], top + 600);
  caption(Label3[k], top + 660);
  Line1[k]->move(PxX(kRowMarginTwips), PxY(top + 950));
}

// ---- Preparing ----------------------------------------------------------

void frmSelectMap::FormLoad() {
  // This runs at each showing of the window. Without the test, every call would add a connection
  // and one drawing of the map would run the handler several times.
  if (mListening != myMap) {
    if (mListening) disconnect(mListening, &mo::Map::AfterLayerDraw, this, nullptr);
    mListening = myMap;
    if (myMap)
      connect(myMap, &mo::Map::AfterLayerDraw, this, [this] { Map_AfterLayerDraw(); });
  }
  comLayName->clear();
  AddItemsUnchosen(comLayName, myMoNormal().LayersName(myMap));
  // The rows go out of use because their fields and values belong to a layer that is no longer
  // chosen.
  mCount = 0;
  LayoutConditionRows();
  Text1->clear();
}

void frmSelectMap::LayoutConditionRows() {
  for (int k = 0; k < kRows; ++k) {
    const bool inUse = k < mCount;
    for (QWidget* w : std::initializer_list<QWidget*>{Label1[k], Label2[k], Label3[k], Combo1[k],
                                                      Combo2[k], Combo3[k], Line1[k]})
      w->setVisible(inUse);
    if (Combo4[k]) {
      Combo4[k]->setVisible(inUse);
      Label4[k]->setVisible(inUse);
    }
    // A row taken out of use loses its choices, so it starts blank when added again. The field
    // names stay in its list, as comLayName_Click fills the lists of all ten rows.
    if (!inUse) {
      ClearChoice(Combo1[k]);
      ClearChoice(Combo2[k]);
      ClearChoice(Combo3[k]);
    }
  }
  // Each row takes 1300 twips, less the 300 that a further row's relation list would need. Four
  // rows give 4900, and with the frame at 3600 the bar runs to 1300, exactly one row; up to three
  // rows it runs to 0.
  mPanelHeightTwips = mCount > 0 ? mCount * kRowPitchTwips - 300 : 0;
  Picture1->resize(Picture1->width(), PxY(mPanelHeightTwips));
  VScroll1->setMaximum(std::max(0, mPanelHeightTwips - kFrameHeightTwips));
  VScroll1->setValue(0);
  // Setting the bar to 0 raises no signal when it already stands there, so the panel is put in
  // place by a direct call.
  VScroll1_Change();
}

// The bar counts in twips, so its value is converted before the panel is moved up by it.
void frmSelectMap::VScroll1_Change() { Picture1->move(0, -PxY(VScroll1->value())); }

// ---- Layer, fields and the expression -----------------------------------

std::optional<mo::MapLayer> frmSelectMap::ChosenFeatureLayer() const {
  if (!myMap) return std::nullopt;
  // The layer is looked up by name at each call and not remembered, so one that has left the map
  // since is simply not found.
  const int index = myMoNormal().LayerIndex(myMap, comLayName->currentText());
  if (index < 0) return std::nullopt;
  const mo::Layer layer = myMap->Layers().Item(index);
  if (const mo::MapLayer* l = layer.AsMapLayer()) return *l;
  return std::nullopt;
}

void frmSelectMap::comLayName_Click() {
  if (!myMap) return;
  const int index = myMoNormal().LayerIndex(myMap, comLayName->currentText());
  if (index < 0) return;
  const mo::Layer layer = myMap->Layers().Item(index);
  const mo::MapLayer* l = layer.AsMapLayer();
  // An image layer or a hidden layer stops here, before the kind, the symbol or the field lists
  // are touched.
  if (!l || !layer.Visible()) return;
  RecordsetPtr records = l->Records();
  mLayerKind = myMoNormal().GetType(records, QString());
  // Stays -1 when the kind is none of the three, and the symbol then keeps its present type and
  // style.
  int type = -1;
  if (mLayerKind == QStringLiteral("点")) type = mo::moPointSymbol;
  if (mLayerKind == QStringLiteral("线")) type = mo::moLineSymbol;
  if (mLayerKind == QStringLiteral("面")) type = mo::moFillSymbol;
  // Setting the type resets the style: only a change of kind does that.
  if (type >= 0 && type != mSymbol.SymbolType()) mSymbol.SetSymbolType(type);
  const QStringList fields = myMoNormal().GetFields(records);
  // Rows not yet in use are filled too, so that Command2_Click has only to show the next one.
  // Clearing also drops the field chosen in the rows in use.
  for (QComboBox* list : Combo1) {
    list->clear();
    AddItemsUnchosen(list, fields);
  }
  DrawSymbolPreview();
}

void frmSelectMap::Combo1_Click(int k) {
  if (comLayName->currentIndex() < 0 || Combo1[k]->currentIndex() < 0) return;
  const std::optional<mo::MapLayer> layer = ChosenFeatureLayer();
  if (!layer) return;
  const RecordsetPtr records = layer->Records();
  if (!records) return;
  const QString field = Combo1[k]->currentText();
  const mo::TableDesc table = records->TableDesc();
  // The field's type decides the whole row. A text field gets quotes and the operators for equal
  // and contains; any other field gets no quote mark and the six comparisons.
  if (table.FieldType(table.IndexOf(field)) == mo::moString) {
    mQuote[k] = Quote();
    FillList(Combo2[k], Captions({0, 1, 6, 7}), true, Operators()[0].first);
  } else {
    mQuote[k].clear();
    FillList(Combo2[k], Captions({0, 1, 2, 3, 4, 5}), true, Operators()[0].first);
  }
  BuildExpression();  // choosing the operator

  // Every record's value in record order, repeats and blanks included.
  QStringList values;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext())
    values << vb::CStr(records->Fields(field).Value());
  Combo3[k]->clear();
  AddItemsUnchosen(Combo3[k], values);
}

void frmSelectMap::FillList(QComboBox* list, const QStringList& items, bool clearFirst,
                            const QString& chosen) {
  if (clearFirst) list->clear();
  // With no items the chosen text is not added either; the list is left empty if it was cleared
  // and unchanged if not.
  if (items.isEmpty()) return;
  if (chosen.isEmpty()) {
    AddItemsUnchosen(list, items);
    return;
  }
  list->addItem(chosen);
  for (const QString& item : items)
    if (item != chosen) list->addItem(item);
  // The text is searched for, not assumed to be first, because a list that was not cleared may
  // hold other items before it.
  list->setCurrentIndex(list->findText(chosen));
}

// Rewrites Text1 from the rows in use. A text field NAME equal to 王'林, then 与, then a number field
// AREA above 100 gives: NAME='王''林' and AREA>100. With 包含 and 林 the first part would be: NAME Like
// '%林%'. Text written by hand is replaced as well.
void frmSelectMap::BuildExpression() {
  QString text;
  for (int k = 0; k < mCount; ++k) {
    // A row whose operator (or relation) is none of the table's adds nothing.
    QString piece;
    if (k > 0) {
      const int relation = CaptionIndex(Combo4[k]->currentText());
      if (relation < 0) continue;
      piece += Operators()[relation].second;
    }
    const int op = CaptionIndex(Combo2[k]->currentText());
    if (op < 0) continue;
    const QString& opText = Operators()[op].second;
    const QString wildcard = opText.contains(QStringLiteral("Like")) ? QStringLiteral("%") : QString();
    // A value is always one literal: a text value's own quotes are doubled
    // (王'林 stays one name), and a value of another field that is no plain
    // number (a date, a typed "1 or 1=1") is written as a quoted text, which
    // the search compares as a date or as nothing, never as more expression.
    QString value = Combo3[k]->currentText();
    QString quote = mQuote[k];
    if (quote.isEmpty() && !wildcard.isEmpty()) quote = Quote();
    // (No value at all stays bare: the search then refuses the row.)
    if (quote.isEmpty() && !value.trimmed().isEmpty() && !IsPlainNumber(value)) quote = Quote();
    // The quotes are doubled before the value is joined to its wildcards and outer marks, so just
    // those inside the value are touched. A plain number contains none and passes unchanged.
    value.replace(Quote(), Quote() + Quote());
    piece += FieldReference(Combo1[k]->currentText()) + opText + quote + wildcard + value + wildcard +
             quote;
    // A piece is added once it is whole, so a row skipped for want of an operator leaves no loose
    // " and " behind.
    text += piece;
  }
  Text1->setPlainText(text);
}

bool frmSelectMap::RowComplete(int k) const {
  if (Combo1[k]->currentIndex() < 0 || Combo2[k]->currentIndex() < 0) return false;
  // A text field may be compared with an empty value; other fields may not.
  if (mQuote[k] != Quote() && Combo3[k]->currentText().isEmpty()) return false;
  // The callers ask about the last row. When it is the only one it is row 0, which has no relation
  // to check.
  if (mCount > 1 && (!Combo4[k] || Combo4[k]->currentIndex() < 0)) return false;
  return true;
}

// ---- Commands -------------------------------------------------------------

void frmSelectMap::Command2_Click() {
  if (comLayName->currentIndex() < 0) return;
  // A new row is refused until the last one is complete, which keeps gaps out of the middle of the
  // expression.
  if (mCount > 0 && !RowComplete(mCount - 1)) return;
  // At ten rows the count stays where it is, because the control arrays end there. The choices in
  // the existing rows survive the layout call, which clears just the rows beyond the count.
  mCount = std::min(mCount + 1, int(kRows));
  LayoutConditionRows();
}

void frmSelectMap::Command6_Click() {
  // The last row goes, whichever row the user worked on, since the rows in use are always the
  // first mCount.
  if (mCount > 0) --mCount;
  LayoutConditionRows();
}

void frmSelectMap::Command1_Click() {
  if (comLayName->currentIndex() < 0) return;
  const std::optional<mo::MapLayer> layer = ChosenFeatureLayer();
  if (!layer) return;
  // Only the last row is judged, once.
  if (mCount > 0 && !RowComplete(mCount - 1)) {
    --mCount;
    LayoutConditionRows();
  }
  // With "SQL查询" ticked the text is searched as the user wrote it; otherwise it is made afresh
  // from the rows, which also takes in values typed since the last choice.
  if (!Check1->isChecked()) BuildExpression();
  // This must be set before the redraw, or Map_AfterLayerDraw returns without searching or
  // drawing.
  isDraw = true;
  RedrawMap();

  const RecordsetPtr found = layer->SearchExpression(Text1->toPlainText());
  if (found && myMap) myMoNormal().CenterAtRecordset(*myMap, found);
  int index = comLayName->currentIndex();
  if (MoSelect1) {
    // The result is stored before the signal is raised, so that a receiver can read it. A refused
    // expression passes on a null result.
    MoSelect1->ResultRecordset = found;
    Q_EMIT MoSelect1->EnterSelect(index);
  }
}

void frmSelectMap::Command3_Click() {
  // Only the highlight goes. The rows and the expression stay, and 查询 can show the result again.
  isDraw = false;
  RedrawMap();
}

void frmSelectMap::Command4_Click() {
  if (comLayName->currentIndex() < 0) return;
  // The text is saved as it stands, without being rebuilt from the rows, and searched anew for the
  // export, so no earlier 查询 is needed.
  const QString expression = Text1->toPlainText();
  if (expression.trimmed().isEmpty()) return;
  const std::optional<mo::MapLayer> layer = ChosenFeatureLayer();
  if (!layer) return;
  const QString path = AskSavePath();
  if (path.isEmpty()) return;
  const RecordsetPtr found = layer->SearchExpression(expression);
  if (!found) {
    Label5->setText(BadExpressionText());
    return;
  }
  found->Export(path, layer->CoordinateSystem());  // a failed write is not reported
}

QString frmSelectMap::AskSavePath() {
  // One dialog object serves every save, so the name and folder are reset to keep the last choice
  // from showing up again.
  mDialog->SetFileName(QString());
  mDialog->SetFilter(QStringLiteral("Shp文件(*.shp)|*.shp"));
  mDialog->SetDialogTitle(QStringLiteral("请选择保存文件的位置"));
  mDialog->SetFilterIndex(1);
  mDialog->SetInitDir(QString());
  // A cancelled dialog gives an empty path, which Command4_Click takes as the sign to stop.
  if (!mDialog->ShowSave()) return QString();
  return mDialog->FileName().trimmed();
}

void frmSelectMap::Command5_Click() {
  hide();
  // The flag is cleared before the redraw, so the map is drawn without the highlight once the
  // window is hidden.
  isDraw = false;
  RedrawMap();
}

// QDialog::reject is not called, so closing the window this way raises neither its rejected nor
// its finished signal.
void frmSelectMap::reject() { Command5_Click(); }

void frmSelectMap::PicSymbol_Click() {
  // The symbol dialog gets the address of mSymbol, the same object the map drawing and the preview
  // use, so there is nothing to copy back.
  MoSymbol().ShowSetMOSymbol(nullptr, myMap, nullptr, &mSymbol);
  DrawSymbolPreview();
}

// Makes a left press on the preview act as a click. Returning true keeps the press from the
// picture box; every other event takes the normal way.
bool frmSelectMap::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PicSymbol && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    PicSymbol_Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Has to follow each change of mSymbol; the constructor, the layer choice and the symbol dialog
// all end with it.
void frmSelectMap::DrawSymbolPreview() {
  qint32 height = -1;
  qint32 width = -1;
  myMoNormal().OnPictureBoxDrawSymbol(PicSymbol, &mSymbol, height, width);
}

void frmSelectMap::RedrawMap() {
  if (myMap) myMap->Refresh();
}

// ---- The result on the map --------------------------------------------------

void frmSelectMap::Map_AfterLayerDraw() {
  if (!myMap) return;
  const int index = myMoNormal().LayerIndex(myMap, comLayName->currentText());
  if (index < 0) return;
  // The former result is dropped at each drawing, even when nothing is to be highlighted, so after
  // 清除 MoSelect1 holds no old records.
  if (MoSelect1) MoSelect1->FoundRecords.reset();
  if (!isDraw) return;
  // Cleared before the search, so an old total or error message does not stay beside a new result.
  // It remains empty for points, which have neither area nor length.
  Label5->clear();
  if (comLayName->currentIndex() < 0) return;
  const mo::Layer layer = myMap->Layers().Item(index);
  const mo::MapLayer* l = layer.AsMapLayer();
  if (!l) return;
  const RecordsetPtr found = l->SearchExpression(Text1->toPlainText());
  if (!found) {
    Label5->setText(BadExpressionText());
    return;
  }
  if (MoSelect1) MoSelect1->FoundRecords = found;

  // Degrees are no metres: a geographic layer is measured on its ellipsoid.
  mo::CoordSys cs = l->CoordinateSystem();
  // A layer without a coordinate system of its own is measured in that of the map.
  if (cs.IsNothing()) cs = myMap->CoordinateSystem();
  const bool ellipsoid = GeoMeasure::OnEllipsoid(cs);
  int count = 0;
  double area = 0;
  double length = 0;
  for (found->MoveFirst(); !found->Eof(); found->MoveNext()) {
    ++count;
    const mo::Shape shape = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    // The planar figures are taken without their sign, so that a negative one adds to the total
    // and does not reduce it.
    if (shape.ShapeType() == mo::moShapeTypePolygon)
      area += ellipsoid ? GeoMeasure::Area(shape, cs) : std::abs(shape.Area());
    if (shape.ShapeType() == mo::moShapeTypeLine)
      length += ellipsoid ? GeoMeasure::Length(shape, cs) : std::abs(shape.Length());
  }
  // Counting has left the cursor behind the last record, so it goes back to the start before the
  // drawing.
  found->MoveFirst();
  myMap->DrawShape(*found, mSymbol);
  // FoundRecords shares this recordset and its cursor, so its next reader finds it at the first
  // record.
  found->MoveFirst();

  setWindowTitle(QStringLiteral("查询图形[%1个对象]").arg(count));
  // One 亩 is 2000/3 square metres, hence the factor 3/2000: 10000 square metres are shown as
  // 15.00亩 and 10000.00平方米.
  if (area > 0)
    Label5->setText(QStringLiteral("总面积:") + vb::Format(area * 3 / 2000, QStringLiteral("0.00")) +
                    QStringLiteral("亩,") + vb::Format(area, QStringLiteral("0.00")) +
                    QStringLiteral("平方米"));
  // A length replaces the area text where both exist, as the label shows one total at a time.
  if (length > 0)
    Label5->setText(QStringLiteral("总长度:") + vb::Format(length, QStringLiteral("0.00")) +
                    QStringLiteral("米"));
}
