/*
 * Fills one field of a map layer in one of three modes: from key and value pairs read out of a
 * text file or database table, from a fixed or measured value, or from another layer's features at
 * the same place. The chosen source is first loaded into ListView1 and its column lists, and the
 * run button reads the choices back and hands them to AttributeJoin. Finish then reports the
 * outcome. Clicked assignment takes its own path through Map1_MouseDown. Layers are known by their
 * position in the lists, which is their position in the map.
 */
#include "maptools/analysis/frmLinkData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/querypanel/BoundCondition.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "map/core/LayerPick.h"
#include "maptools/analysis/AttributeJoin.h"
#include "maptools/analysis/JoinFile.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

namespace {

QLabel* Caption(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// A box that can't be edited holds listed entries only, so a current index below zero is the one
// sign of "nothing chosen" that the handlers need to test.
QComboBox* DropDown(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(false);
  return box;
}

}  // namespace

frmLinkData::frmLinkData(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("属性连接工具"));
  // The window deletes itself when it is closed, so a pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);

  Option2 = new QRadioButton(QStringLiteral("固定连接"), this);
  Option1 = new QRadioButton(QStringLiteral("动态连接"), this);
  Option10 = new QRadioButton(QStringLiteral("图层连接"), this);
  Command3 = new QPushButton(QStringLiteral("连接"), this);
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  Label7 = new QLabel(this);
  Label7->setStyleSheet(QStringLiteral("color: red"));
  auto* top = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(Option2), static_cast<QWidget*>(Option1),
                     static_cast<QWidget*>(Option10)})
    top->addWidget(w);
  top->addWidget(Label7, 1);
  top->addWidget(Command3);
  top->addWidget(Command2);

  // 动态连接
  Frame1 = new QGroupBox(QStringLiteral("动态连接"), this);
  comLayName = DropDown("comLayName", Frame1);
  Combo1 = DropDown("Combo1", Frame1);
  Combo2 = DropDown("Combo2", Frame1);
  Text2 = new QPlainTextEdit(Frame1);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setFixedHeight(vb::Screen::PxY(600));
  // Tab moves on to the next control instead of entering a tab character into the condition.
  Text2->setTabChangesFocus(true);
  Option7 = new QRadioButton(QStringLiteral("连接文本"), Frame1);
  Option8 = new QRadioButton(QStringLiteral("连接数据库"), Frame1);
  Text1 = new QLineEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Command1 = new QPushButton(QStringLiteral("...."), Frame1);
  Combo7 = DropDown("Combo7", Frame1);
  Command4 = new QPushButton(QStringLiteral("系统数据库"), Frame1);
  Command5 = new QPushButton(QStringLiteral("外部数据库"), Frame1);
  ListView1 = new ctl::ListView(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->SetFullRowSelect(true);
  Combo4 = DropDown("Combo4", Frame1);
  Combo3 = DropDown("Combo3", Frame1);
  {
    auto* g = new QGridLayout(Frame1);
    g->addWidget(Caption(QStringLiteral("图层名称："), Frame1), 0, 0);
    g->addWidget(comLayName, 0, 1);
    g->addWidget(Caption(QStringLiteral("连接字段："), Frame1), 0, 2);
    g->addWidget(Combo1, 0, 3);
    g->addWidget(Caption(QStringLiteral("赋值字段："), Frame1), 0, 4);
    g->addWidget(Combo2, 0, 5);
    g->addWidget(Caption(QStringLiteral("图层条件："), Frame1), 1, 0);
    g->addWidget(Text2, 1, 1, 1, 5);
    auto* source = new QHBoxLayout;
    source->addWidget(Option7);
    source->addWidget(Option8);
    source->addWidget(Caption(QStringLiteral("连接文件："), Frame1));
    source->addWidget(Text1, 1);
    source->addWidget(Command1);
    source->addWidget(Caption(QStringLiteral("表格名称："), Frame1));
    source->addWidget(Combo7, 1);
    source->addWidget(Command4);
    source->addWidget(Command5);
    g->addLayout(source, 2, 0, 1, 6);
    g->addWidget(ListView1, 3, 0, 1, 6);
    g->addWidget(Caption(QStringLiteral("连接字段："), Frame1), 4, 0);
    g->addWidget(Combo4, 4, 1);
    g->addWidget(Caption(QStringLiteral("赋值字段："), Frame1), 4, 2);
    g->addWidget(Combo3, 4, 3);
    // The list's row takes all the spare height of the frame.
    g->setRowStretch(3, 1);
  }
  // The captions of the two source rows go with their row.
  for (QLabel* l : Frame1->findChildren<QLabel*>()) {
    // ShowSource finds the two labels by these object names, so the texts compared here must stay
    // equal to the captions given to the grid above.
    if (l->text() == QStringLiteral("连接文件：")) l->setObjectName(QStringLiteral("LabelFile"));
    if (l->text() == QStringLiteral("表格名称：")) l->setObjectName(QStringLiteral("LabelTable"));
  }

  // 固定连接
  Frame2 = new QGroupBox(QStringLiteral("固定连接"), this);
  Combo5 = DropDown("Combo5", Frame2);
  Combo6 = DropDown("Combo6", Frame2);
  Text3 = new QPlainTextEdit(Frame2);
  Text3->setObjectName(QStringLiteral("Text3"));
  Text3->setFixedHeight(vb::Screen::PxY(600));
  Text3->setTabChangesFocus(true);
  Option3 = new QRadioButton(QStringLiteral("固定值"), Frame2);
  Text4 = new QLineEdit(Frame2);
  Text4->setObjectName(QStringLiteral("Text4"));
  Option9 = new QRadioButton(QStringLiteral("字段值"), Frame2);
  Combo8 = DropDown("Combo8", Frame2);
  Option5 = new QRadioButton(QStringLiteral("面积(亩)"), Frame2);
  Option4 = new QRadioButton(QStringLiteral("面积(平方米)"), Frame2);
  Option6 = new QRadioButton(QStringLiteral("周长"), Frame2);
  Option13 = new QRadioButton(QStringLiteral("四至"), Frame2);
  {
    auto* g = new QGridLayout(Frame2);
    g->addWidget(Caption(QStringLiteral("图层名称："), Frame2), 0, 0);
    g->addWidget(Combo5, 0, 1);
    g->addWidget(Caption(QStringLiteral("图层字段："), Frame2), 0, 2);
    g->addWidget(Combo6, 0, 3);
    g->addWidget(Caption(QStringLiteral("图层条件："), Frame2), 1, 0);
    g->addWidget(Text3, 1, 1, 1, 3);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(Option3);
    kinds->addWidget(Text4, 1);
    kinds->addWidget(Option9);
    kinds->addWidget(Combo8, 1);
    for (QRadioButton* b : {Option5, Option4, Option6, Option13}) kinds->addWidget(b);
    g->addLayout(kinds, 2, 0, 1, 4);
  }

  // 图层连接
  Frame3 = new QGroupBox(QStringLiteral("图层连接(点->线面 线面->点)"), this);
  Option11 = new QRadioButton(QStringLiteral("自动全部赋值"), Frame3);
  Option12 = new QRadioButton(QStringLiteral("逐个点击赋值"), Frame3);
  Check1 = new QCheckBox(QStringLiteral("提示保存成功"), Frame3);
  Combo10 = DropDown("Combo10", Frame3);
  Combo9 = DropDown("Combo9", Frame3);
  Label15 = new QLabel(QStringLiteral("=>"), Frame3);
  Combo12 = DropDown("Combo12", Frame3);
  Combo11 = DropDown("Combo11", Frame3);
  Label18 = new QLabel(
      QStringLiteral("说明:左边选择的图层要素的字段值赋值给空间对应的右边选择的图层字段。"), Frame3);
  Label18->setStyleSheet(QStringLiteral("color: red"));
  {
    auto* g = new QGridLayout(Frame3);
    auto* how = new QHBoxLayout;
    how->addWidget(Option11);
    how->addWidget(Option12);
    how->addWidget(Check1);
    how->addStretch();
    g->addLayout(how, 0, 0, 1, 5);
    g->addWidget(Caption(QStringLiteral("图层名称："), Frame3), 1, 0);
    g->addWidget(Combo10, 1, 1);
    g->addWidget(Caption(QStringLiteral("图层名称："), Frame3), 1, 3);
    g->addWidget(Combo12, 1, 4);
    g->addWidget(Caption(QStringLiteral("图层字段："), Frame3), 2, 0);
    g->addWidget(Combo9, 2, 1);
    // The arrow spans the layer row and the field row, as it stands for both.
    g->addWidget(Label15, 1, 2, 2, 1);
    g->addWidget(Caption(QStringLiteral("图层字段："), Frame3), 2, 3);
    g->addWidget(Combo11, 2, 4);
    g->addWidget(Label18, 3, 0, 1, 5);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Frame1, 1);
  layout->addWidget(Frame2);
  layout->addWidget(Frame3);

  // Each group of option buttons is exclusive within its own frame.
  for (QRadioButton* b : {Option2, Option1, Option10}) connect(b, &QRadioButton::toggled, this, [this](bool on) {
      // Toggled is emitted by the button going off as well as by the one going on. Acting on the
      // latter alone lays the window out once per change.
      if (on) ShowMode();
    });
  for (QRadioButton* b : {Option7, Option8}) connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) ShowSource();
    });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  // Activated is emitted for a user's choice only, so clearing and filling these lists from code
  // doesn't run the handlers.
  connect(Combo7, &QComboBox::activated, this, [this](int) { Combo7_Click(); });
  connect(comLayName, &QComboBox::activated, this, [this](int) { FillFields(comLayName, {Combo1, Combo2}); });
  connect(Combo5, &QComboBox::activated, this, [this](int) { FillFields(Combo5, {Combo6, Combo8}); });
  connect(Combo10, &QComboBox::activated, this, [this](int) { FillFields(Combo10, {Combo9}); });
  connect(Combo12, &QComboBox::activated, this, [this](int) { FillFields(Combo12, {Combo11}); });

  Label7->setText(QStringLiteral("提示：谢谢使用！"));
  // One button of each group has to be checked from the start, because the handlers read the mode,
  // the source and the kind of value from isChecked.
  Option3->setChecked(true);
  Option11->setChecked(true);
  Check1->setChecked(true);
  Option7->setChecked(true);
  Option2->setChecked(true);
  ShowSource();
  ShowMode();
}

frmLinkData::~frmLinkData() = default;

// The old connection is cut first, so that clicks come from one map at a time. On the first call
// there is none yet, and disconnecting an empty connection does nothing. A null map leaves the
// layer lists empty.
void frmLinkData::SetMap1(mo::Map* map) {
  QObject::disconnect(mMouseDown);
  mMap = map;
  if (map)
    mMouseDown = connect(map, &mo::Map::MouseDown, this,
                         [this](int button, int shift, double x, double y) { Map1_MouseDown(button, shift, x, y); });
  LoadLayers();
}

// Every layer is added, image layers too, without sorting or filtering: ChosenLayer uses a list's
// index directly as the layer's position in the map. Leaving a layer out here would shift the ones
// after it.
void frmLinkData::LoadLayers() {
  const std::vector<QComboBox*> lists{comLayName, Combo5, Combo10, Combo12};
  for (QComboBox* c : lists) c->clear();
  if (!mMap) return;
  for (int i = 0; i < mMap->Layers().Count(); ++i) {
    const QString name = mMap->Layers().Item(i).Name();
    for (QComboBox* c : lists) c->addItem(name);
  }
  // A combo box selects its first entry when it is filled from empty. Setting -1 makes the user
  // choose.
  for (QComboBox* c : lists) c->setCurrentIndex(-1);
}

// Shows the frame of the checked mode and fits the window to it. The heights and the width are
// twips and act as lower bounds: at 15 twips a pixel, 3165 gives 211 pixels, but if the layout
// needs 240 the window gets 240.
void frmLinkData::ShowMode() {
  int height = 3165;
  if (Option1->isChecked()) height = 6540;
  if (Option10->isChecked()) height = 2940;
  Frame1->setVisible(Option1->isChecked());
  Frame2->setVisible(Option2->isChecked());
  Frame3->setVisible(Option10->isChecked());
  // The fixed size of the previous mode is lifted first, since it would otherwise still bind the
  // window while the new size is worked out.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // Applies the changed visibility at once, so that the minimum sizes read below belong to the
  // frame now shown.
  layout()->activate();
  const int h = std::max(vb::Screen::PxY(height), layout()->minimumSize().height());
  const int w = std::max(vb::Screen::PxX(9000), layout()->minimumSize().width());
  setFixedSize(w, h);
}

// Switches the source row between file and table controls and empties the list, whose rows came
// from the source chosen before. With no rows RunDynamic returns at once, so a source has to be
// read again before a run. The constructor must have named the two labels before this can find
// them.
void frmLinkData::ShowSource() {
  const bool file = Option7->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Command1),
                     static_cast<QWidget*>(Frame1->findChild<QLabel*>(QStringLiteral("LabelFile")))})
    if (w) w->setVisible(file);
  for (QWidget* w : {static_cast<QWidget*>(Combo7), static_cast<QWidget*>(Command4),
                     static_cast<QWidget*>(Command5),
                     static_cast<QWidget*>(Frame1->findChild<QLabel*>(QStringLiteral("LabelTable")))})
    if (w) w->setVisible(!file);
  ListView1->ListItems().Clear();
  ListView1->ColumnHeaders().Clear();
}

// Gives no layer when there is no map, nothing is chosen or the entry is not a feature layer. The
// type test has to precede the dereference, because only a feature layer can be had as a MapLayer.
std::optional<mo::MapLayer> frmLinkData::ChosenLayer(QComboBox* layerList) const {
  if (!mMap || layerList->currentIndex() < 0) return std::nullopt;
  const mo::Layer entry = mMap->Layers().Item(layerList->currentIndex());
  if (entry.LayerType() != 0) return std::nullopt;
  return *entry.AsMapLayer();  // shares the map's layer
}

// Gives each of the field lists the same names in table order, with none chosen, so a run can't
// start on a field the user hasn't picked. Clearing them also drops the fields of the layer chosen
// before.
void frmLinkData::FillFields(QComboBox* layerList, const std::vector<QComboBox*>& fieldLists) {
  const std::optional<mo::MapLayer> layer = ChosenLayer(layerList);
  if (!layer) return;
  for (QComboBox* c : fieldLists) c->clear();
  std::shared_ptr<mo::Recordset> rs = layer->Records();
  if (!rs) return;
  const mo::TableDesc desc = rs->TableDesc();
  for (int i = 0; i < desc.FieldCount(); ++i)
    for (QComboBox* c : fieldLists) c->addItem(desc.FieldName(i));
  for (QComboBox* c : fieldLists) c->setCurrentIndex(-1);
}

// Puts the default text first, skips it among the others so that it isn't listed twice, and
// selects it. The texts A, B, C with default B give B, A, C with B chosen. Empty texts add
// nothing, not even the default, though a requested clear has been done by then. Without a default
// the selection isn't set here.
void frmLinkData::FillComboFromArray(QComboBox* combo, const QStringList& texts, bool clear,
                                     const QString& defaultText) {
  if (clear) combo->clear();
  if (texts.isEmpty()) return;
  if (!defaultText.isEmpty()) combo->addItem(defaultText);
  for (const QString& t : texts)
    if (t != defaultText) combo->addItem(t);
  if (!defaultText.isEmpty()) combo->setCurrentIndex(combo->findText(defaultText));
}

// ---- the sources of the dynamic join ---------------------------------------

void frmLinkData::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("连接文件"), QStringLiteral("txt"), QString(),
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  Text1->setText(vb::Trim(path));
  const std::optional<std::vector<QStringList>> rows = JoinFile::Read(Text1->text());
  // A file that can't be read leaves the list and its column choices as they were.
  if (!rows) return;
  ListView1->ColumnHeaders().Clear();
  Combo3->clear();
  Combo4->clear();
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"));
  // The first row of the file decides how many columns are offered. They get numbered names, as
  // every row is taken as data and none as a heading.
  const qsizetype n = rows->front().size();
  for (qsizetype k = 1; k <= n; ++k) {
    const QString name = QStringLiteral("字段") + QString::number(k);
    ListView1->ColumnHeaders().Add(name);
    Combo3->addItem(name);
    Combo4->addItem(name);
  }
  Combo3->setCurrentIndex(-1);
  Combo4->setCurrentIndex(-1);
  ListView1->ListItems().Clear();
  int number = 0;
  for (const QStringList& cells : *rows) {
    ctl::ListItem item = ListView1->ListItems().Add(QString::number(++number));
    // The item's own text holds the running number, so cell k goes to sub-item k + 1. A third row
    // of "A1" and "20" becomes the text "3" with sub-items 1 "A1" and 2 "20".
    for (qsizetype k = 0; k < cells.size(); ++k) item.SetSubItems(int(k) + 1, cells[k]);
  }
  // Tells RunDynamic that column 0 is the running number and not a field.
  mListFromFile = true;
}

// The table list is emptied before connecting, so a failed connection leaves no table of the
// previous database to choose. The connection object is made once and kept, because Combo7_Click
// reads the chosen table through it.
void frmLinkData::Command4_Click() {
  Combo7->clear();
  if (!mDb) mDb = std::make_unique<ClsDbOper>();
  if (!mDb->OpenDataBase(SystemDataConnectionString, false)) return;
  const QStringList names = mDb->GetTablesName(false, true, false);
  if (names.isEmpty()) return;
  Combo7->addItems(names);
  Combo7->setCurrentIndex(-1);
  Label7->setText(QStringLiteral("提示：连接成功！"));
}

void frmLinkData::Command5_Click() {
  Combo7->clear();
  // This is the same object that Command4_Click uses, so Combo7_Click reads from whichever
  // database was connected last.
  if (!mDb) mDb = std::make_unique<ClsDbOper>();
  if (!mDb->DataBaseLink(QString(), QStringList(), true)) return;
  const QStringList names = mDb->GetTablesName(true, true, false);
  if (names.isEmpty()) return;
  Combo7->addItems(names);
  Combo7->setCurrentIndex(-1);
  Label7->setText(QStringLiteral("提示：连接成功！"));
}

void frmLinkData::Combo7_Click() {
  if (!mDb || Combo7->currentIndex() < 0) return;
  // Only a table or view the database lists is read, by its quoted name.
  const QString name = Combo7->currentText();
  if (!mDb->GetTablesName(true, true, false).contains(name)) return;
  ado::Recordset rs;
  if (!mDb->Query(QStringLiteral("select * from ") + controls::Bracketed(name), rs, false) || rs.IsNothing())
    return;
  // The list is replaced only after the query has given a recordset. A refused or failed read
  // returns above and leaves the rows and column choices standing.
  ListView1->ColumnHeaders().Clear();
  Combo3->clear();
  Combo4->clear();
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const QString field = rs.Fields(i).Name();
    ListView1->ColumnHeaders().Add(field);
    Combo3->addItem(field);
    Combo4->addItem(field);
  }
  Combo3->setCurrentIndex(-1);
  Combo4->setCurrentIndex(-1);
  ListView1->ListItems().Clear();
  // A table gets no running number, so field i of the table is column i of the list.
  mListFromFile = false;
  // Moving to the first record of an empty ADO recordset is an error, hence the count test.
  if (rs.RecordCount() > 0) rs.MoveFirst();
  for (; !rs.Eof(); rs.MoveNext()) {
    ctl::ListItem item;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const QVariant v = rs.Fields(i).Value();
      const QString text = v.isNull() ? QString() : v.toString();
      // The first field creates the row as its text, and the others become sub-items under their
      // own index. Nulls arrive as empty text, so a null and an empty value look alike to the
      // join.
      if (i == 0)
        item = ListView1->ListItems().Add(text);
      else
        item.SetSubItems(i, text);
    }
  }
}

// Rows count from 0 here but from 1 in the list, hence the + 1. Column 0 is the item's own text,
// which SubItems doesn't cover. A missing row reads as empty.
QString frmLinkData::Cell(int row, int column) const {
  const ctl::ListItem item = ListView1->ListItems().Item(row + 1);
  if (!item) return QString();
  return column == 0 ? item.Text() : item.SubItems(column);
}

// ---- runs --------------------------------------------------------------------

void frmLinkData::Command3_Click() {
  // A layer join with one-by-one assignment does nothing here, as its work is done by clicks in
  // Map1_MouseDown.
  if (Option1->isChecked())
    RunDynamic();
  else if (Option2->isChecked())
    RunFixed();
  else if (Option10->isChecked() && Option11->isChecked())
    RunLayerJoin();
}

// The common end of the three button runs: it takes the progress bar away and turns the outcome
// into the message beside the options. Everything other than Done reads as a failure.
void frmLinkData::Finish(AttributeJoin::Outcome outcome) {
  mProgress.CloseProgressBar();
  Label7->setText(outcome == AttributeJoin::Outcome::Done ? QStringLiteral("提示：连接完毕！")
                                                          : QStringLiteral("提示：连接失败！"));
}

void frmLinkData::RunDynamic() {
  const int rows = ListView1->ListItems().Count();
  // An empty list or a missing choice ends the run quietly, and the message from before stays.
  if (rows == 0) return;
  for (QComboBox* c : {comLayName, Combo1, Combo2, Combo4, Combo3})
    if (c->currentIndex() < 0) return;
  const std::optional<mo::MapLayer> layer = ChosenLayer(comLayName);
  if (!layer) return;
  // The list's columns: 序号 first for a join file.
  const int offset = mListFromFile ? 1 : 0;
  // The column combos list fields only, so their index must be shifted past the running number of
  // a file. The second field has index 1: that is column 2 for a file and column 1 for a table.
  const int keyColumn = Combo4->currentIndex() + offset;
  const int valueColumn = Combo3->currentIndex() + offset;
  std::vector<AttributeJoin::Row> pairs;
  pairs.reserve(size_t(rows));
  // The pairs keep the list's order and are passed on as text. Repeated keys and empty cells
  // aren't filtered out here.
  for (int row = 0; row < rows; ++row) pairs.emplace_back(Cell(row, keyColumn), Cell(row, valueColumn));
  Finish(AttributeJoin::Dynamic(*layer, Combo1->currentText(), Combo2->currentText(), Text2->toPlainText(),
                                pairs, mProgress));
}

void frmLinkData::RunFixed() {
  const std::optional<mo::MapLayer> layer = ChosenLayer(Combo5);
  // Unlike the other two runs, this one reports a missing layer or field as a failed join.
  if (!layer || Combo6->currentIndex() < 0) {
    Finish(AttributeJoin::Outcome::Failed);
    return;
  }
  // The kinds are tested in this order.
  using Kind = AttributeJoin::ValueKind;
  // The value that stands when none of the buttons tested below is checked, which leaves Option13.
  // A new kind needs its own test here, or it would run as this one.
  Kind kind = Kind::FourBoundaries;
  if (Option3->isChecked())
    kind = Kind::FixedText;
  else if (Option4->isChecked())
    kind = Kind::AreaSquareMetres;
  else if (Option5->isChecked())
    kind = Kind::AreaMu;
  else if (Option6->isChecked())
    kind = Kind::Perimeter;
  else if (Option9->isChecked())
    kind = Kind::FieldValue;
  // The fixed text and the source field are passed on whatever the kind is, with an empty name
  // when no field is chosen.
  const QString source = Combo8->currentIndex() < 0 ? QString() : Combo8->currentText();
  Finish(AttributeJoin::Fixed(*layer, Combo6->currentText(), Text3->toPlainText(), kind, Text4->text(), source,
                              mProgress));
}

void frmLinkData::RunLayerJoin() {
  for (QComboBox* c : {Combo10, Combo9, Combo12, Combo11})
    if (c->currentIndex() < 0) return;
  const std::optional<mo::MapLayer> source = ChosenLayer(Combo10);
  if (!source) return;
  const std::optional<mo::MapLayer> target = ChosenLayer(Combo12);
  // A target entry that is not a feature layer is passed as null and left to the join to judge,
  // whereas such a source has already ended the run above. The pointer is to the local copy and
  // holds for this call only.
  const AttributeJoin::Outcome outcome = AttributeJoin::Layers(
      *source, Combo9->currentText(), target ? &*target : nullptr, Combo11->currentText(), mProgress);
  // The map is redrawn only when the join succeeded, so that it shows the new values.
  if (outcome == AttributeJoin::Outcome::Done && mMap) mMap->Refresh();
  Finish(outcome);
}

// Assigns one value per click: the first source feature near the point gives its field to the
// first target feature near it. The map's signal stays connected in every mode, so the two option
// tests are what keep ordinary clicks on the map from assigning anything.
void frmLinkData::Map1_MouseDown(int, int, double x, double y) {
  if (!mMap || !Option10->isChecked() || !Option12->isChecked()) return;
  for (QComboBox* c : {Combo10, Combo9, Combo12, Combo11})
    if (c->currentIndex() < 0) return;
  const std::optional<mo::MapLayer> source = ChosenLayer(Combo10);
  const std::optional<mo::MapLayer> target = ChosenLayer(Combo12);
  if (!source || !target) return;
  // The event gives control coordinates. The searches need the map's own, and both use the same
  // point and radius, so that the two features found belong to one place.
  const mo::Point at = mMap->ToMapPoint(x, y);
  const double radius = LayerPick::Tolerance(*mMap);
  std::shared_ptr<mo::Recordset> from = LayerPick::Near(*mMap, *source, at, radius);
  std::shared_ptr<mo::Recordset> to = LayerPick::Near(*mMap, *target, at, radius);
  // One feature of each layer is needed. If either is missing, the click is passed over without a
  // message.
  if (!from || !to || from->Count() == 0 || to->Count() == 0) return;
  from->MoveFirst();
  to->MoveFirst();
  for (const auto& [rs, layer] : {std::pair{from, &*source}, std::pair{to, &*target}}) {
    const mo::Shape shape = rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    // Both features flash before the question is put, so the user can see which pair the answer is
    // about.
    if (!shape.IsNothing()) mMap->FlashShape(LayerPick::OnMap(*mMap, *layer, shape), 3);
  }
  // The value overwrites the target's: No unless the user says Yes.
  if (vb::MsgBox(QStringLiteral("确定赋值吗？"), vb::vbYesNo + vb::vbChangesStored, QStringLiteral("选择")) !=
      vb::vbYes)
    return;
  // From here on nothing is reported on failure: a target that can't be updated, a missing source
  // field or a failed write ends the click without redraw or success signal.
  if (!to->Updatable()) return;
  const mo::Field value = from->Fields(Combo9->currentText());
  if (value.IsNothing() || !AttributeJoin::WriteValue(to, Combo11->currentText(), value.Value())) return;
  mMap->Refresh();
  // With the box unticked a beep takes the message's place, so many features can be clicked
  // through without closing a box each time.
  if (Check1->isChecked())
    vb::MsgBox(QStringLiteral("保存成功！"), vb::vbInformation, QStringLiteral("提示"));
  else
    vb::Beep();
}

// ---- the entry -----------------------------------------------------------------

frmLinkData* MoLinkData::Show(mo::Map* myMap, QWidget* OwnerForm, const QString& SystemDataConnectionString) {
  // Without a map or with no layers in it there is nothing to join, so no window is made and the
  // caller gets null. Otherwise the pointer is good until the user closes the window.
  if (!myMap || myMap->Layers().Count() == 0) return nullptr;
  auto* window = new frmLinkData(OwnerForm);
  window->SystemDataConnectionString = SystemDataConnectionString;
  window->SetMap1(myMap);
  // The window must not be modal: one-by-one assignment needs clicks on the map while it is open.
  window->setModal(false);
  window->show();
  CentreOnScreen(window);
  return window;
}
