/*
 * Edits the layer standards kept in the table 图层标准, where a standard is the set of field records
 * sharing one 图层名称 and 图层类型. A double-click in the tree makes a standard current (mName, mType)
 * and fills the grid; a double-click in the grid selects a field (mSelected, its 编号) and fills the
 * field editors. The edit buttons check the input, ask where shipped layers would no longer fit,
 * write to the database, and then reload the tree or the grid from it. The lower tools recognise,
 * import, create, standardize and merge shapefiles. ADO1 must be set before Show.
 */
#include "standards/frmLayerStandard.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/ctl/ImageList.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "standards/MoLayerStandard.h"
#include "standards/PictureButton.h"
#include "standards/PlainButton.h"
#include "standards/frmHB.h"
#include "standards/frmLayerStandardize.h"

using LayerStandardRules::StandardAfter;

namespace {

const QString kRootKey = QStringLiteral("ORVEX");
// The order of these columns is relied on elsewhere: the grid shows them as columns 1 to 7,
// MSHFlexGrid1_DblClick reads them by those numbers, and SelectFieldRow looks for 编号 in column 1.
// Callers append their own where and order clauses.
const QString kFieldColumns =
    QStringLiteral("select 编号,字段序号,字段名称,字段别名,字段类型,字段宽度,小数位数 from 图层标准");
// The eight values are bound by position, so both callers must list them in exactly this order. 编号
// is not among them; the callers do not supply it.
const QString kInsert = QStringLiteral(
    "insert into 图层标准(图层名称,图层类型,字段序号,字段名称,字段别名,字段类型,字段宽度,小数位数)"
    "values(?,?,?,?,?,?,?,?)");

void Say(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }
// `kind` is vb::vbChangesStored for a question whose 是 removes or rewrites
// standards (Enter then answers 否), else 0.
bool Ask(const QString& text, int kind) {
  return vb::MsgBox(text, vb::vbYesNo | vb::vbQuestion | kind,
                    QStringLiteral("选择")) == vb::vbYes;
}

QComboBox* PickList(const QString& name, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(false);
  return c;
}

// A locked box can be filled by code but not typed into; the three path boxes use this, so their
// content comes from a file dialog.
QLineEdit* TextBox(const QString& name, QWidget* parent, bool locked = false) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(name);
  t->setReadOnly(locked);
  return t;
}

// The tree's pictures: root, point, line, polygon, other.
QPixmap TreeImage(int kind) {
  // The numbers 1 to 5 are more than pictures: they become the image indexes in the tree, and
  // ShowFieldsOfNode tells from them what kind of node was chosen.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.4));
  switch (kind) {
    case 1:
      p.setBrush(QColor(240, 200, 90));
      p.drawRect(QRectF(2, 4, 12, 9));
      break;
    case 2:
      p.setBrush(QColor(200, 40, 40));
      p.drawEllipse(QRectF(5, 5, 6, 6));
      break;
    case 3:
      p.setPen(QPen(QColor(30, 90, 200), 2));
      p.drawPolyline(QPolygonF{QPointF(2, 13), QPointF(7, 5), QPointF(10, 10), QPointF(14, 3)});
      break;
    case 4:
      p.setBrush(QColor(80, 170, 80));
      p.drawPolygon(QPolygonF{QPointF(2, 12), QPointF(5, 3), QPointF(14, 5), QPointF(12, 14)});
      break;
    default:
      p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
  }
  return pm;
}

// For the three known types the result is the type's position in Combo5 plus 2: 线 is entry 1 there
// and gets image 3. ShowFieldsOfNode subtracts the 2 again, so this list and Combo5 must stay in
// step. Other types, the empty one included, get 5.
int ImageOfType(const QString& type) {
  if (type == QStringLiteral("点")) return 2;
  if (type == QStringLiteral("线")) return 3;
  if (type == QStringLiteral("面")) return 4;
  return 5;
}

QLabel* Caption(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

QFrame* Separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

frmLayerStandard::frmLayerStandard(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLayerStandard"));
  setWindowTitle(QStringLiteral("图层标准"));
  // A fixed dialog frame without minimize and maximize boxes, not in the task bar.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  ImageList1 = new ctl::ImageList(this);
  // Images are counted from 1 in the order they are added, so the loop has to run upwards for the
  // index to equal the kind.
  for (int kind = 1; kind <= 5; ++kind) ImageList1->ListImages().Add(QString(), TreeImage(kind));
  TreeView1 = new ctl::TreeView(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->SetImageList(ImageList1);
  TreeView1->setFixedWidth(vb::Screen::PxX(3135));
  MSHFlexGrid1 = new ctl::FlexGrid(this);
  MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
  MSHFlexGrid1->setFixedWidth(vb::Screen::PxX(7680));

  auto* column = new QWidget(this);
  column->setFixedWidth(vb::Screen::PxX(2895));
  auto* g = new QGridLayout(column);
  g->setContentsMargins(0, 0, 0, 0);
  g->setVerticalSpacing(2);
  g->setHorizontalSpacing(3);
  int r = 0;
  auto row = [&](const QString& label, QWidget* w, QWidget* beside = nullptr) {
    // A long label stands on a line of its own above its box.
    const bool own = label.size() > 5;
    // The grid has three columns. 图层名称： has 5 characters, so its label takes column 0 and the box
    // columns 1 and 2. 原始文件路径： has 7, so the label fills a line, and the box below spans columns 0
    // and 1 with its button in column 2.
    g->addWidget(Caption(label, column), r, 0, 1, own ? 3 : 1);
    if (own) ++r;
    g->addWidget(w, r, own ? 0 : 1, 1, (beside ? 1 : 2) + (own ? 1 : 0));
    if (beside) g->addWidget(beside, r, 2);
    ++r;
  };
  auto buttons = [&](std::initializer_list<QWidget*> ws) {
    auto* h = new QHBoxLayout;
    h->setSpacing(3);
    for (QWidget* w : ws) h->addWidget(w);
    g->addLayout(h, r++, 0, 1, 3);
  };
  auto separator = [&] { g->addWidget(Separator(column), r++, 0, 1, 3); };
  const int narrow = vb::Screen::PxX(400);

  // The standard editor.
  Text2 = TextBox(QStringLiteral("Text2"), column);
  row(QStringLiteral("图层名称："), Text2);
  Combo5 = PickList(QStringLiteral("Combo5"), column);
  Combo5->addItems({QStringLiteral("点"), QStringLiteral("线"), QStringLiteral("面")});
  row(QStringLiteral("图层类型："), Combo5);
  ROButton8 = PictureButton(QStringLiteral("添加"), QStringLiteral("添加图层标准"),
                            QStringLiteral("ROButton8"), column);
  ROButton3 = PictureButton(QStringLiteral("修改"), QStringLiteral("修改图层名称和图层类型"),
                            QStringLiteral("ROButton3"), column);
  ROButton2 = PictureButton(QStringLiteral("删除"), QStringLiteral("删除图层标准"),
                            QStringLiteral("ROButton2"), column);
  buttons({ROButton8, ROButton3, ROButton2});
  vb::Declare(ROButton8, vb::Effect::Saves);
  vb::Declare(ROButton3, vb::Effect::Saves);
  vb::Declare(ROButton2, vb::Effect::Changes);
  separator();

  // The field editor.
  Combo4 = PickList(QStringLiteral("Combo4"), column);
  ROButton1 = PictureButton(QStringLiteral("..."), QStringLiteral("下一个可用的字段序号"),
                            QStringLiteral("ROButton1"), column);
  ROButton1->setFixedWidth(narrow);
  row(QStringLiteral("字段序号："), Combo4, ROButton1);
  Text1 = TextBox(QStringLiteral("Text1"), column);
  // The filter sees the key releases in this box, which clear the red label below it.
  Text1->installEventFilter(this);
  row(QStringLiteral("字段名称："), Text1);
  // Shows in red the characters that Text1_Change cut off the field name.
  Label14 = new QLabel(column);
  Label14->setObjectName(QStringLiteral("Label14"));
  QPalette red = Label14->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label14->setPalette(red);
  g->addWidget(Label14, r++, 1, 1, 2);
  Text7 = TextBox(QStringLiteral("Text7"), column);
  row(QStringLiteral("别名："), Text7);
  Command1 = PlainButton(QStringLiteral("上移"), QStringLiteral("Command1"), column);
  Command2 = PlainButton(QStringLiteral("下移"), QStringLiteral("Command2"), column);
  buttons({Command1, Command2});
  Combo1 = PickList(QStringLiteral("Combo1"), column);
  Combo1->addItems({QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期")});
  row(QStringLiteral("字段类型："), Combo1);
  Combo2 = PickList(QStringLiteral("Combo2"), column);
  row(QStringLiteral("字段宽度："), Combo2);
  Combo3 = PickList(QStringLiteral("Combo3"), column);
  row(QStringLiteral("小数位数："), Combo3);
  ROButton7 = PictureButton(QStringLiteral("添加"), QStringLiteral("添加字段"),
                            QStringLiteral("ROButton7"), column);
  ROButton6 = PictureButton(QStringLiteral("修改"), QStringLiteral("修改选择的字段"),
                            QStringLiteral("ROButton6"), column);
  ROButton4 = PictureButton(QStringLiteral("删除"), QStringLiteral("删除选择的字段"),
                            QStringLiteral("ROButton4"), column);
  buttons({ROButton7, ROButton6, ROButton4});
  vb::Declare(ROButton7, vb::Effect::Saves);
  vb::Declare(ROButton6, vb::Effect::Saves);
  vb::Declare(ROButton4, vb::Effect::Changes);
  separator();

  // The layer tools: define from a shapefile.
  Text3 = TextBox(QStringLiteral("Text3"), column, true);
  ROButton9 = PictureButton(QStringLiteral("..."), QStringLiteral("选择SHP文件"),
                            QStringLiteral("ROButton9"), column);
  ROButton9->setFixedWidth(narrow);
  row(QStringLiteral("文件路径："), Text3, ROButton9);
  Text4 = TextBox(QStringLiteral("Text4"), column);
  ROButton11 = PictureButton(QStringLiteral("识别"), QStringLiteral("识别SHP文件的图层标准"),
                             QStringLiteral("ROButton11"), column);
  row(QStringLiteral("图层名称："), Text4, ROButton11);
  ROButton10 = PictureButton(QStringLiteral("导入为图层标准"),
                             QStringLiteral("把SHP文件的字段导入为新的图层标准"),
                             QStringLiteral("ROButton10"), column);
  buttons({ROButton10});
  separator();
  // Create an empty layer.
  Combo6 = PickList(QStringLiteral("Combo6"), column);
  row(QStringLiteral("图层名称："), Combo6);
  Text5 = TextBox(QStringLiteral("Text5"), column, true);
  ROButton12 = PictureButton(QStringLiteral("..."), QStringLiteral("选择保存路径"),
                             QStringLiteral("ROButton12"), column);
  ROButton12->setFixedWidth(narrow);
  row(QStringLiteral("保存路径："), Text5, ROButton12);
  ROButton5 = PictureButton(QStringLiteral("创建空图层"), QStringLiteral("按图层标准创建空图层"),
                            QStringLiteral("ROButton5"), column);
  buttons({ROButton5});
  separator();
  // Standardize and merge.
  Combo7 = PickList(QStringLiteral("Combo7"), column);
  row(QStringLiteral("图层名称："), Combo7);
  Text6 = TextBox(QStringLiteral("Text6"), column, true);
  ROButton15 = PictureButton(QStringLiteral("..."), QStringLiteral("选择原始文件"),
                             QStringLiteral("ROButton15"), column);
  ROButton15->setFixedWidth(narrow);
  row(QStringLiteral("原始文件路径："), Text6, ROButton15);
  ROButton16 = PictureButton(QStringLiteral("标准化图层"), QStringLiteral("打开标准化图层窗口"),
                             QStringLiteral("ROButton16"), column);
  buttons({ROButton16});
  ROButton13 = PictureButton(QStringLiteral("地图合并工具"), QStringLiteral("打开地图合并工具"),
                             QStringLiteral("ROButton13"), column);
  buttons({ROButton13});
  g->setRowStretch(r, 1);

  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(4, 4, 4, 4);
  h->addWidget(TreeView1);
  h->addWidget(MSHFlexGrid1);
  h->addWidget(column);
  setFixedSize(vb::Screen::PxX(13695), vb::Screen::PxY(9870));

  connect(TreeView1, &ctl::TreeView::DblClick, this, [this] { TreeView1_DblClick(); });
  connect(MSHFlexGrid1, &ctl::FlexGrid::DblClick, this,
          [this] { MSHFlexGrid1_DblClick(MSHFlexGrid1->MouseRow()); });
  // currentIndexChanged also comes from changes made by code, so resetting or picking an entry in
  // these two boxes refills the lists that depend on them. The order in which code sets them
  // therefore matters.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
  connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { Combo2_Click(); });
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(Text1, &QLineEdit::returnPressed, this, [this] { ROButton7_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  const std::pair<ROButton*, void (frmLayerStandard::*)()> clicks[] = {
      {ROButton1, &frmLayerStandard::ROButton1_Click},
      {ROButton8, &frmLayerStandard::ROButton8_Click},
      {ROButton3, &frmLayerStandard::ROButton3_Click},
      {ROButton2, &frmLayerStandard::ROButton2_Click},
      {ROButton7, &frmLayerStandard::ROButton7_Click},
      {ROButton6, &frmLayerStandard::ROButton6_Click},
      {ROButton4, &frmLayerStandard::ROButton4_Click},
      {ROButton9, &frmLayerStandard::ROButton9_Click},
      {ROButton11, &frmLayerStandard::ROButton11_Click},
      {ROButton10, &frmLayerStandard::ROButton10_Click},
      {ROButton12, &frmLayerStandard::ROButton12_Click},
      {ROButton5, &frmLayerStandard::ROButton5_Click},
      {ROButton15, &frmLayerStandard::ROButton15_Click},
      {ROButton16, &frmLayerStandard::ROButton16_Click},
      {ROButton13, &frmLayerStandard::ROButton13_Click},
  };
  // The handler is copied into the lambda by an init capture, because the loop's names are gone
  // when a button is clicked later.
  for (const auto& [button, handler] : clicks)
    connect(button, &ROButton::Click, this, [this, h = handler] { (this->*h)(); });
}

frmLayerStandard::~frmLayerStandard() = default;

frmLayerStandard& frmLayerStandard::Instance() {
  // The QPointer turns null when the window is destroyed with its owner, and the next call then
  // builds a new one.
  static QPointer<frmLayerStandard> instance;
  if (!instance) instance = new frmLayerStandard;
  return *instance;
}

void frmLayerStandard::Show(QWidget* owner) {
  // The flags are passed again because setParent without them would make the dialog a plain child
  // of its owner.
  if (owner != parentWidget()) setParent(owner, windowFlags());
  // The lists are read anew at each Show, so changes made to the table elsewhere appear, while a
  // standard or field chosen before is dropped.
  if (!Form_Load()) return;
  setModal(false);
  ShowCentred(this);
}

// ---- loading and the lists -----------------------------------------------------

bool frmLayerStandard::Form_Load() {
  // The caller has to set ADO1 first; without it nothing is loaded and Show ends without showing
  // the window.
  if (!ADO1) return false;
  // A field without alias shows its name as alias.
  ADO1->Query(QStringLiteral("update 图层标准 set 字段别名=字段名称 where 字段别名 is null"), true);
  // The link must hold the table; the user may pick another database.
  if (!ADO1->RightBase(QStringList{QStringLiteral("图层标准")}) &&
      !ADO1->DataBaseLink(QString(), QStringList{QStringLiteral("图层标准")}, true)) {
    // Reached when the present link lacks the table and DataBaseLink did not provide one either.
    // The false result keeps Show from going on.
    close();
    return false;
  }
  // This comes before the column widths because its empty query gives the grid its columns.
  LoadStandards();
  MSHFlexGrid1->SetColWidth(0, 400);
  // Column 1, the record's 编号, gets width 0: the user does not see it, but the code still reads it
  // from the grid to know which record a row stands for.
  const int widths[] = {0, 800, 1000, 1000, 800, 800, 800};
  for (int c = 1; c <= 7 && c < MSHFlexGrid1->Cols(); ++c) MSHFlexGrid1->SetColWidth(c, widths[c - 1]);
  Combo4->clear();
  // The list covers 1 to 200; NextFieldNumber adds a higher number when it needs one.
  for (int n = 1; n <= 200; ++n) Combo4->addItem(QString::number(n));
  Combo4->setCurrentIndex(-1);
  Text3->clear();
  Text4->clear();
  Text5->clear();
  Text6->clear();
  Label14->clear();
  return true;
}

// Rebuilds the tree and both standard lists from the table and drops the current standard and
// field. The methods that add, rename, delete or import a standard end with it, since afterwards
// the old mName and mType may no longer exist.
void frmLayerStandard::LoadStandards() {
  ado::Recordset rs;
  const bool read = ADO1->Query(
      QStringLiteral("select distinct 图层名称,图层类型 from 图层标准 order by 图层类型"), rs, true);
  TreeView1->Nodes().Clear();
  Combo6->clear();
  Combo7->clear();
  // Image 1 marks the root, for which ShowFieldsOfNode shows an empty grid.
  ctl::Node root =
      TreeView1->Nodes().Add(QString(), ctl::tvwLast, kRootKey, QStringLiteral("所有标准"), 1);
  if (read) {
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      const QString name = rs.Fields(QStringLiteral("图层名称")).Value().toString();
      const QString type = rs.Fields(QStringLiteral("图层类型")).Value().toString();
      // The node's text holds just the name; the type survives only in the image index. Two
      // standards with the same name and different types are therefore separate nodes, told apart
      // by their pictures.
      TreeView1->Nodes().Add(root, ctl::tvwChild, QString(), name, ImageOfType(type));
      // Name and type are joined into one entry here and taken apart again by EntryName and
      // EntryType when a tool button uses the choice.
      Combo6->addItem(MoLayerStandard::StandardEntry(name, type));
      Combo7->addItem(MoLayerStandard::StandardEntry(name, type));
    }
  }
  root.SetExpanded(true);
  Combo6->setCurrentIndex(-1);
  Combo7->setCurrentIndex(-1);
  // The condition 1=0 matches no record, so the grid keeps its headings and loses its rows.
  ADO1->MSHFlexGridShow(MSHFlexGrid1, kFieldColumns + QStringLiteral(" where 1=0"), false);
  mName.clear();
  mType.clear();
  mSelected = -1;
  Text1->clear();
  Text2->clear();
  Text7->clear();
  // Setting Combo1 to no entry also empties Combo2 and Combo3 through Combo1_Click, if an entry
  // was chosen before.
  for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4, Combo5}) c->setCurrentIndex(-1);
}

// Loads the grid for the chosen tree node and makes its standard current. It leaves mSelected
// alone; the two callers differ in what they do with it. False means that no node is chosen and
// nothing was changed.
bool frmLayerStandard::ShowFieldsOfNode() {
  const ctl::Node node = TreeView1->SelectedItem();
  if (node.IsNothing()) return false;
  Text2->setText(node.Text());
  const QString order = QStringLiteral(" order by 字段序号");
  ado::Recordset rs;
  switch (node.Image()) {
    case 1:
      Combo5->setCurrentIndex(-1);
      Text2->clear();
      ADO1->MSHFlexGridShow(MSHFlexGrid1, kFieldColumns + QStringLiteral(" where 1=0") + order,
                            false);
      break;
    case 2:
    case 3:
    case 4: {
      // Images 2, 3 and 4 stand for entries 0, 1 and 2 of Combo5; image 3 gives entry 1, 线. The
      // name and this type together select the fields.
      const QString type = Combo5->itemText(node.Image() - 2);
      Combo5->setCurrentIndex(node.Image() - 2);
      ADO1->MSHFlexGridShow(MSHFlexGrid1,
                            kFieldColumns + QStringLiteral(" where 图层名称=? and 图层类型=?") + order,
                            QVariantList{node.Text(), type}, rs, false);
      break;
    }
    case 5:
      // A type outside the three cannot be shown in Combo5, so name and type are left empty. The
      // fields are listed all the same, and a row can be selected, but no standard becomes
      // current, which blocks the buttons that need mName and mType.
      Combo5->setCurrentIndex(-1);
      Text2->clear();
      ADO1->MSHFlexGridShow(MSHFlexGrid1,
                            kFieldColumns +
                                QStringLiteral(" where 图层名称=? and 图层类型<>'点' and "
                                               "图层类型<>'线' and 图层类型<>'面'") +
                                order,
                            QVariantList{node.Text()}, rs, false);
      break;
    default: break;
  }
  // The current standard is taken from the editors just filled, not from later typing in them.
  // Name and type are kept as a pair: if one is missing, both are emptied, so the handlers can
  // rely on having both or neither.
  mName = Text2->text();
  mType = Combo5->currentIndex() >= 0 ? Combo5->currentText() : QString();
  if (mName.isEmpty() || mType.isEmpty()) mName.clear(), mType.clear();
  return true;
}

// Shows the node's fields and drops the field selection, as the selected record may belong to
// another standard or be deleted. Use RefreshStandardFields to keep it.
void frmLayerStandard::ShowStandardFields() {
  if (!ShowFieldsOfNode()) return;
  mSelected = -1;
}

// Reloads the grid but keeps mSelected and marks its row again, wherever the new order has put it;
// MoveField needs this so that a field can be moved several steps in a row.
void frmLayerStandard::RefreshStandardFields() {
  if (!ShowFieldsOfNode()) return;
  SelectFieldRow();
}

// Rows are matched by 编号 because row numbers change with the order. With nothing selected
// mSelected is -1, and no row is marked.
void frmLayerStandard::SelectFieldRow() {
  for (int r = 0; r < MSHFlexGrid1->Rows(); ++r) {
    if (MSHFlexGrid1->TextMatrix(r, 1) != QString::number(mSelected)) continue;
    MSHFlexGrid1->SetRow(r);
    MSHFlexGrid1->SetCol(0);
  }
}

void frmLayerStandard::TreeView1_DblClick() { ShowStandardFields(); }

void frmLayerStandard::MSHFlexGrid1_DblClick(int row) {
  // The selection is dropped first, so a double-click on the heading row, outside the rows, or on
  // a row without a valid 编号 leaves no field selected for the edit and delete buttons.
  mSelected = -1;
  if (row <= 0 || row >= MSHFlexGrid1->Rows()) return;
  bool ok = false;
  const int id = MSHFlexGrid1->TextMatrix(row, 1).toInt(&ok);
  if (!ok) return;
  mSelected = id;
  // Each editor by itself: a value that a list does not offer leaves it as it was.
  auto pick = [](QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    if (i >= 0) c->setCurrentIndex(i);
  };
  pick(Combo4, MSHFlexGrid1->TextMatrix(row, 2));
  Text1->setText(MSHFlexGrid1->TextMatrix(row, 3));
  Text7->setText(MSHFlexGrid1->TextMatrix(row, 4));
  // Type, width and decimals have to be picked in this order, since each choice refills the lists
  // after it. For 数字, 8, 2 the type offers widths 2 to 19, the width 8 then offers decimals 0 to
  // 7, and only then can 2 be found.
  pick(Combo1, MSHFlexGrid1->TextMatrix(row, 5));
  pick(Combo2, MSHFlexGrid1->TextMatrix(row, 6));
  pick(Combo3, MSHFlexGrid1->TextMatrix(row, 7));
}

// ---- the field editors ------------------------------------------------------------

void frmLayerStandard::Combo1_Click() {
  // Combo2 is emptied and refilled here; with its signals on, Combo2_Click would run in between
  // and change Combo3 while this method is setting it. The block lasts to the end of the method.
  const QSignalBlocker block(Combo2);
  Combo2->clear();
  Combo3->clear();
  Combo3->setEnabled(true);
  const QString type = Combo1->currentIndex() >= 0 ? Combo1->currentText() : QString();
  auto widths = [this](int from, int to) {
    for (int w = from; w <= to; ++w) Combo2->addItem(QString::number(w));
    Combo2->setCurrentIndex(-1);
  };
  if (type == QStringLiteral("文本")) {
    // Text takes widths 1 to 254 and has no decimals, so 0 is set and the box locked. The width is
    // left open, and the add button does nothing until one is chosen.
    widths(1, 254);
    Combo3->addItem(QStringLiteral("0"));
    Combo3->setCurrentIndex(0);
    Combo3->setEnabled(false);
  } else if (type == QStringLiteral("数字")) {
    // Decimals start with 0 alone; Combo2_Click offers more once a width is picked.
    widths(2, 19);
    Combo3->addItem(QStringLiteral("0"));
    Combo3->setCurrentIndex(0);
  } else if (type == QStringLiteral("日期")) {
    // A date has one possible width, the eight characters a dBASE date takes, so both boxes are
    // filled at once.
    Combo2->addItem(QStringLiteral("8"));
    Combo2->setCurrentIndex(0);
    Combo3->addItem(QStringLiteral("0"));
    Combo3->setCurrentIndex(0);
  }
}

void frmLayerStandard::Combo2_Click() {
  if (Combo2->currentIndex() < 0) {
    Combo3->clear();
    return;
  }
  // A text or date field has no decimals.
  if (Combo1->currentText() != QStringLiteral("数字")) return;
  // The chosen decimals are kept if the new width still allows them. Going from width 8 to 3 with
  // 2 chosen offers 0 to 2 and keeps 2; with 5 chosen nothing is found, the box ends without a
  // choice, and the user has to pick again.
  const QString before = Combo3->currentIndex() >= 0 ? Combo3->currentText() : QString();
  Combo3->clear();
  const int width = Combo2->currentText().toInt();
  // Decimals stay below the width: width 4 offers 0 to 3.
  for (int d = 0; d < width; ++d) Combo3->addItem(QString::number(d));
  Combo3->setCurrentIndex(Combo3->findText(before));
}

void frmLayerStandard::Text1_Change() {
  if (mRewriting) return;
  const QString text = Text1->text();
  // Length is measured in ANSI bytes, not characters, as the field names of a shapefile's table
  // are limited in bytes. A Chinese character counts as two.
  if (LayerStandardRules::AnsiLength(text) <= LayerStandardRules::kFieldNameBytes) {
    Label14->clear();
    return;
  }
  const QString kept = LayerStandardRules::AnsiLeft(text, LayerStandardRules::kFieldNameBytes);
  // What was cut is added to the label, so several cuts in a row pile up until a key release
  // clears it. With a limit of 10, pasting ABCDEFGHIJKL keeps ABCDEFGHIJ and shows KL.
  Label14->setText(Label14->text() + text.mid(kept.size()));
  // setText runs this method again with a text that fits, and that call would clear the label just
  // filled; the flag makes it return at once.
  mRewriting = true;
  Text1->setText(kept);
  mRewriting = false;
  Text1->setCursorPosition(int(kept.size()));
}

bool frmLayerStandard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1 && event->type() == QEvent::KeyRelease) Label14->clear();
  return QDialog::eventFilter(watched, event);
}

// Reads the current standard's fields from the database rather than from the grid, so the checks
// for duplicates see what is stored now. The result is empty when the query fails or no standard
// is current.
std::vector<frmLayerStandard::FieldRow> frmLayerStandard::CurrentRows() const {
  std::vector<FieldRow> rows;
  ado::Recordset rs;
  if (!ADO1->Query(QStringLiteral("select 编号,字段序号,字段名称,字段别名 from 图层标准 where "
                                  "图层名称=? and 图层类型=? order by 字段序号"),
                   QVariantList{mName, mType}, rs, true))
    return rows;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    rows.push_back({rs.Fields(QStringLiteral("编号")).Value().toInt(),
                    rs.Fields(QStringLiteral("字段序号")).Value(),
                    rs.Fields(QStringLiteral("字段名称")).Value().toString(),
                    rs.Fields(QStringLiteral("字段别名")).Value().toString()});
  return rows;
}

QStringList frmLayerStandard::Names(const std::vector<FieldRow>& rows) const {
  QStringList names;
  for (const FieldRow& r : rows) names << r.name;
  return names;
}

// Asks before a change that would make shipped template layers break their standards; true means
// go on. `after` lists the affected standards as they would be after the change, with an empty
// field list for one that disappears. It has to be called before the write. If nothing breaks, no
// question appears.
bool frmLayerStandard::ConfirmShippedLayers(const std::vector<StandardAfter>& after) {
  const QStringList broken = LayerStandardRules::ShippedLayersBrokenBy(*ADO1, after);
  if (broken.isEmpty()) return true;
  return Ask(QStringLiteral("这样修改后,以下工程模板图层将不符合图层标准,新建和打开工程都会失败：\n") +
             broken.join(QLatin1Char('\n')) + QStringLiteral("\n确定要继续吗？"),
             vb::vbChangesStored);
}

// Finds the first free field number of the current standard and selects it in Combo4. It also
// writes to the database: a number found twice is moved up on the way, so the search can change
// stored records.
void frmLayerStandard::NextFieldNumber() {
  if (mName.isEmpty() || mType.isEmpty()) return;
  ado::Recordset rs;
  if (!ADO1->Query(QStringLiteral("select 编号,字段序号 from 图层标准 where 图层名称=? and "
                                  "图层类型=? order by 字段序号"),
                   QVariantList{mName, mType}, rs, true))
    return;
  int last = 0;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const int n = rs.Fields(QStringLiteral("字段序号")).Value().toInt();
    // A gap ends the search: with 1, 2, 4 the loop stops at 4 and 3 is offered.
    if (n - last > 1) break;
    // With 1, 2, 2, 3 the second 2 becomes 3, the old 3 then equals last and becomes 4, and 5 is
    // offered.
    if (n == last + 1) {
      last = n;
    } else if (n == last) {
      // A repeated number moves on to the next one.
      ADO1->Query(QStringLiteral("update 图层标准 set 字段序号=? where 编号=?"),
                  QVariantList{n + 1, rs.Fields(QStringLiteral("编号")).Value()}, true);
      last = n + 1;
    }
  }
  // Numbers past the list's end are offered too.
  const QString next = QString::number(last + 1);
  // The 200 numbers put in by Form_Load may not reach far enough; without the added entry findText
  // would return -1 and leave no number chosen.
  if (Combo4->findText(next) < 0) Combo4->addItem(next);
  Combo4->setCurrentIndex(Combo4->findText(next));
}

void frmLayerStandard::ROButton1_Click() { NextFieldNumber(); }

// ---- standards ---------------------------------------------------------------------

void frmLayerStandard::ROButton8_Click() {
  const QString name = Text2->text();
  // A name of blanks would be a node without text, as the empty name.
  if (name.trimmed().isEmpty() || Combo5->currentIndex() < 0) {
    Say(QStringLiteral("请填写图层名称和图层类型！"));
    Text2->setFocus();
    return;
  }
  // Name and type are checked as a pair, so a name already used for points can still be added for
  // lines or polygons.
  const QString type = Combo5->currentText();
  ado::Recordset rs;
  ADO1->Query(QStringLiteral("select 编号 from 图层标准 where 图层名称=? and 图层类型=?"),
              QVariantList{name, type}, rs, true);
  if (!rs.IsNothing() && rs.RecordCount() > 0) {
    Say(QStringLiteral("图层名称为[") + name + QStringLiteral("],图层类型为[") + type +
        QStringLiteral("]的图层标准已经存在,添加失败！"));
    return;
  }
  // A standard exists only through its field records, so a new one gets a first field at once:
  // number 1, name ID, alias 编号, a number 4 wide without decimals. Without it the tree would have
  // nothing to show.
  ADO1->Query(kInsert,
              QVariantList{name, type, 1, QStringLiteral("ID"), QStringLiteral("编号"),
                           QStringLiteral("数字"), 4, 0},
              true);
  LoadStandards();
}

// Renames the current standard or changes its type. mName and mType hold the old values and the
// editors the new ones, so nothing may overwrite either pair before the update has run.
void frmLayerStandard::ROButton3_Click() {
  if (mName.isEmpty() || mType.isEmpty()) return;
  if (mName == Protected()) {
    Say(QStringLiteral("草牧场图层是系统定义的标准,不能修改！"));
    return;
  }
  const QString name = Text2->text();
  const QString type = Combo5->currentIndex() >= 0 ? Combo5->currentText() : QString();
  // As on adding: a standard without a name could no longer be reached.
  if (name.trimmed().isEmpty() || type.isEmpty()) {
    Say(QStringLiteral("请填写图层名称和图层类型！"));
    Text2->setFocus();
    return;
  }
  // Without a change there is nothing to ask. This also keeps the check below from finding the
  // standard itself and calling it a duplicate.
  if (name == mName && type == mType) return;
  QString question;
  if (type == mType)
    question = QStringLiteral("确定把图层名称[") + mName + QStringLiteral("]改为[") + name +
               QStringLiteral("]吗？");
  else if (name == mName)
    question = QStringLiteral("确定把[") + name + QStringLiteral("]的图层类型[") + mType +
               QStringLiteral("]改为[") + type + QStringLiteral("]吗？");
  else
    question = QStringLiteral("确定把图层名称[") + mName + QStringLiteral("]改为[") + name +
               QStringLiteral("],图层类型[") + mType + QStringLiteral("]改为[") + type +
               QStringLiteral("]吗？");
  ado::Recordset rs;
  ADO1->Query(QStringLiteral("select 编号 from 图层标准 where 图层名称=? and 图层类型=?"),
              QVariantList{name, type}, rs, true);
  // Going on here would merge the fields of two standards under one name and type, with no way to
  // tell them apart afterwards.
  if (!rs.IsNothing() && rs.RecordCount() > 0) {
    Say(QStringLiteral("图层名称为[") + name + QStringLiteral("],图层类型为[") + type +
        QStringLiteral("]的图层标准已经存在,修改失败！"));
    return;
  }
  const QStringList fields = Names(CurrentRows());
  // To the shipped layers a rename is two changes: the old name and type lose their fields, and
  // the new ones receive them. Both are passed together, so a layer that depends on either is
  // found.
  if (!ConfirmShippedLayers({{mName, mType, {}}, {name, type, fields}})) return;
  if (!Ask(question, vb::vbChangesStored)) return;
  // One update changes all field records of the standard; they keep their 编号 and numbers.
  ADO1->Query(QStringLiteral("update 图层标准 set 图层名称=?,图层类型=? where 图层名称=? and "
                             "图层类型=?"),
              QVariantList{name, type, mName, mType}, true);
  LoadStandards();
}

void frmLayerStandard::ROButton2_Click() {
  if (mName.isEmpty() || mType.isEmpty()) return;
  if (mName == Protected()) {
    Say(QStringLiteral("草牧场图层是系统定义的标准,不能删除！"));
    return;
  }
  // The empty field list says that the standard will be gone. If shipped layers depend on it, the
  // user answers two questions, first about them and then about the deletion itself.
  if (!ConfirmShippedLayers({{mName, mType, {}}})) return;
  if (!Ask(QStringLiteral("确定要删除[") + mType + QStringLiteral("状]的[") + mName +
           QStringLiteral("]图层标准吗？"), vb::vbChangesStored))
    return;
  ADO1->Query(QStringLiteral("delete from 图层标准 where 图层名称=? and 图层类型=?"),
              QVariantList{mName, mType}, true);
  LoadStandards();
}

// ---- fields ------------------------------------------------------------------------------

QString frmLayerStandard::CheckedFieldName(const QString& verb) {
  // Gives the name without blanks at its ends, or an empty string after telling the user that it
  // is too long. ROButton7_Click and ROButton6_Click have turned away an empty box before this, so
  // an empty result means stop without a further message. `verb` names the failed action in the
  // message.
  const QString name = Text1->text().trimmed();
  if (LayerStandardRules::AnsiLength(name) > LayerStandardRules::kFieldNameBytes) {
    Say(QStringLiteral("字段名称不能超过10个字节(5个汉字),") + verb + QStringLiteral("失败！"));
    return QString();
  }
  return name;
}

void frmLayerStandard::ROButton7_Click() {
  if (mName.isEmpty() || mType.isEmpty()) return;
  // The four lists must have a choice, because their texts are turned into the record's values
  // below; a missing one ends the click without a message.
  for (QComboBox* c : {Combo4, Combo3, Combo2, Combo1})
    if (c->currentIndex() < 0) return;
  if (Text1->text().trimmed().isEmpty()) return;
  if (mName == Protected()) {
    Say(QStringLiteral("草牧场图层是系统定义的标准,不能修改！"));
    return;
  }
  // On a refusal the editors keep their content for correction. After a successful add the grid is
  // reloaded first, then the next free number is chosen and the name box emptied and focused, so
  // the following field can be typed straight away.
  if (!AddFieldRow()) return;
  ShowStandardFields();
  NextFieldNumber();
  Text1->clear();
  Text1->setFocus();
}

bool frmLayerStandard::AddFieldRow() {
  // A blank alias takes over the field name, which matches what Form_Load does for stored fields
  // without one.
  if (Text7->text().trimmed().isEmpty()) Text7->setText(Text1->text());
  const QString name = CheckedFieldName(QStringLiteral("添加"));
  if (name.isEmpty()) return false;
  const QString alias = Text7->text();
  const int number = Combo4->currentText().toInt();
  const std::vector<FieldRow> rows = CurrentRows();
  // A shapefile's table tells field names apart without regard to case.
  const auto taken = [&](auto same) {
    return std::any_of(rows.begin(), rows.end(), same);
  };
  // Number, name and alias must each be unique within the standard, and the first clash found is
  // the one reported. Names clash regardless of case, ID with id, while aliases must be exactly
  // equal to clash.
  if (taken([&](const FieldRow& r) { return r.number.toInt() == number; })) {
    Say(QStringLiteral("字段序号重复,添加失败！"));
    return false;
  }
  if (taken([&](const FieldRow& r) { return r.name.compare(name, Qt::CaseInsensitive) == 0; })) {
    Say(QStringLiteral("字段名称重复,添加失败！"));
    return false;
  }
  if (taken([&](const FieldRow& r) { return r.alias == alias; })) {
    Say(QStringLiteral("字段别名重复,添加失败！"));
    return false;
  }
  // The shipped layers are checked against the field list as it will be, the stored names plus the
  // new one, and before the insert, so a 否 leaves the table untouched.
  if (!ConfirmShippedLayers({{mName, mType, Names(rows) << name}})) return false;
  ADO1->Query(kInsert,
              QVariantList{mName, mType, number, name, alias, Combo1->currentText(),
                           Combo2->currentText().toInt(), Combo3->currentText().toInt()},
              true);
  return true;
}

void frmLayerStandard::ROButton6_Click() {
  // Besides a current standard this needs a selected field, since the update goes by its 编号.
  if (mName.isEmpty() || mType.isEmpty() || mSelected < 0) return;
  for (QComboBox* c : {Combo4, Combo3, Combo2, Combo1})
    if (c->currentIndex() < 0) return;
  if (Text1->text().trimmed().isEmpty()) return;
  if (mName == Protected()) {
    Say(QStringLiteral("草牧场图层是系统定义的标准,不能修改！"));
    return;
  }
  if (Text7->text().trimmed().isEmpty()) Text7->setText(Text1->text());
  const QString name = CheckedFieldName(QStringLiteral("修改"));
  if (name.isEmpty()) return;
  const QString alias = Text7->text();
  const int number = Combo4->currentText().toInt();
  std::vector<FieldRow> others = CurrentRows();
  // The field's own record is taken out of the comparison; otherwise changing only its width would
  // be refused, because its number, name and alias are already in the table.
  const auto self = std::find_if(others.begin(), others.end(),
                                 [&](const FieldRow& r) { return r.id == mSelected; });
  if (self != others.end()) others.erase(self);
  const auto taken = [&](auto same) { return std::any_of(others.begin(), others.end(), same); };
  if (taken([&](const FieldRow& r) { return r.number.toInt() == number; })) {
    Say(QStringLiteral("字段序号重复,修改失败！"));
    return;
  }
  if (taken([&](const FieldRow& r) { return r.name.compare(name, Qt::CaseInsensitive) == 0; })) {
    Say(QStringLiteral("字段名称重复,修改失败！"));
    return;
  }
  if (taken([&](const FieldRow& r) { return r.alias == alias; })) {
    Say(QStringLiteral("字段别名重复,修改失败！"));
    return;
  }
  // The field list for the check has the new name in place of the old one, put at its end.
  if (!ConfirmShippedLayers({{mName, mType, Names(others) << name}})) return;
  ADO1->Query(QStringLiteral("update 图层标准 set 字段序号=?,字段名称=?,字段别名=?,字段类型=?,"
                             "字段宽度=?,小数位数=? where 编号=?"),
              QVariantList{number, name, alias, Combo1->currentText(),
                           Combo2->currentText().toInt(), Combo3->currentText().toInt(),
                           mSelected},
              true);
  // ShowStandardFields drops the selection, so the 编号 is saved and put back; the same field can
  // then be edited again or moved without another double-click.
  const int changed = mSelected;
  ShowStandardFields();
  mSelected = changed;
}

void frmLayerStandard::ROButton4_Click() {
  if (mSelected < 0) return;
  // The field's own standard: a row of a standard of another type is
  // selected without a current standard.
  ado::Recordset own;
  ADO1->Query(QStringLiteral("select 图层名称,图层类型 from 图层标准 where 编号=?"),
              QVariantList{mSelected}, own, true);
  // If the record cannot be found, the current standard's name and type are used instead.
  const bool found = !own.IsNothing() && own.RecordCount() > 0;
  const QString name = found ? own.Fields(QStringLiteral("图层名称")).Value().toString() : mName;
  const QString type = found ? own.Fields(QStringLiteral("图层类型")).Value().toString() : mType;
  if (mName == Protected() || name == Protected()) {
    Say(QStringLiteral("草牧场图层是系统定义的标准,不能修改！"));
    return;
  }
  // Builds the field list as it will be after the deletion: the stored fields of that standard,
  // less the name of the selected record. removeOne takes out a single entry, so a second field of
  // the same name would stay in the list.
  QStringList rest = LayerStandardRules::StandardFields(*ADO1, name, type);
  ado::Recordset self;
  ADO1->Query(QStringLiteral("select 字段名称 from 图层标准 where 编号=?"), QVariantList{mSelected},
              self, true);
  if (!self.IsNothing() && self.RecordCount() > 0)
    rest.removeOne(self.Fields(QStringLiteral("字段名称")).Value().toString());
  if (!ConfirmShippedLayers({{name, type, rest}})) return;
  if (!Ask(QStringLiteral("确定要删除选择的图层字段吗？"), vb::vbChangesStored)) return;
  ADO1->Query(QStringLiteral("delete from 图层标准 where 编号=?"), QVariantList{mSelected}, true);
  ShowStandardFields();
}

// Moves the selected field one number up (-1) or down (+1) within its standard. Name and type are
// read from the record itself, so this also works for a row whose standard is not current.
void frmLayerStandard::MoveField(int direction) {
  if (mSelected < 0) return;
  ado::Recordset rs;
  if (!ADO1->Query(QStringLiteral("select * from 图层标准 where 编号=?"), QVariantList{mSelected},
                   rs, true) ||
      rs.RecordCount() == 0)
    return;
  bool number = false;
  // The number is read as text so that an empty value fails the conversion and is told apart from
  // 0; such a field is not moved.
  const int n = rs.Fields(QStringLiteral("字段序号")).Value().toString().toInt(&number);
  if (number) {
    const QVariant name = rs.Fields(QStringLiteral("图层名称")).Value();
    const QVariant type = rs.Fields(QStringLiteral("图层类型")).Value();
    ado::Recordset beyond;
    ADO1->Query(direction < 0
                    ? QStringLiteral("select 编号 from 图层标准 where 图层名称=? and 图层类型=? "
                                     "and 字段序号<?")
                    : QStringLiteral("select 编号 from 图层标准 where 图层名称=? and 图层类型=? "
                                     "and 字段序号>?"),
                QVariantList{name, type, n}, beyond, true);
    // A field moves only if another one lies in that direction, so the first cannot go below the
    // lowest number, nor the last past the highest.
    if (!beyond.IsNothing() && beyond.RecordCount() > 0) {
      // The neighbour takes this field's place, this field the neighbour's.
      ADO1->Query(QStringLiteral("update 图层标准 set 字段序号=? where 图层名称=? and 图层类型=? "
                                 "and 字段序号=? and 编号<>?"),
                  QVariantList{n, name, type, n + direction, mSelected}, true);
      // This goes by 编号, because after the first update two records can hold n. Moving field 3 up
      // with a field 2 present turns 2 into 3 and then this one into 2. If 2 is free, the first
      // update finds nothing and the field just takes the gap.
      ADO1->Query(QStringLiteral("update 图层标准 set 字段序号=? where 编号=?"),
                  QVariantList{n + direction, mSelected}, true);
    }
  }
  // Runs even when nothing was moved, and marks the selected field again.
  RefreshStandardFields();
}

void frmLayerStandard::Command1_Click() { MoveField(-1); }
void frmLayerStandard::Command2_Click() { MoveField(+1); }

// ---- layer tools -------------------------------------------------------------------------

QString frmLayerStandard::ItemPart(const QString& text, int index, const QString& sep) {
  // Pieces are counted from 1: of a-b split at -, index 2 is b. An index below 1 or past the last
  // piece gives an empty string.
  if (text.isEmpty() || index < 1) return QString();
  const QStringList pieces = text.split(sep);
  return index <= pieces.size() ? pieces.at(index - 1) : QString();
}

QString frmLayerStandard::OpenShpDialog() const {
  return myVBDialog().OpenDialog(QStringLiteral("SHP文件"), QStringLiteral("SHP"), QString(),
                                 QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
}

QString frmLayerStandard::SaveShpDialog() const {
  return myVBDialog().SaveDialog(QStringLiteral("SHP文件"), QStringLiteral("SHP"), QString(),
                                 QStringLiteral("请选择保存文件的位置"), 0, QString(), QString());
}

void frmLayerStandard::ROButton9_Click() {
  const QString path = OpenShpDialog();
  if (path.isEmpty()) return;
  Text3->setText(path);
  // The name belonged to the file chosen before, so it goes when a new one is picked; an empty
  // path leaves both boxes as they were.
  Text4->clear();
}

void frmLayerStandard::ROButton11_Click() {
  Text4->setText(QStringLiteral("正在识别,请稍等..."));
  // The checks below run without returning to the event loop, so the waiting text would not appear
  // unless it were painted at once.
  Text4->repaint();
  ado::Recordset rs;
  if (ADO1->Query(QStringLiteral("select distinct 图层名称,图层类型 from 图层标准"), rs, true)) {
    // The file is opened once, by the first check, and its records reused.
    RecordsetPtr records;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      const QString name = rs.Fields(QStringLiteral("图层名称")).Value().toString();
      const QString type = rs.Fields(QStringLiteral("图层类型")).Value().toString();
      // The standards are tried one by one and the first that fits wins; the name box then shows
      // its name, without the type.
      if (myMoLayerStandard().AscertainLayer_b(name, type, records, Text3->text())) {
        Text4->setText(name);
        return;
      }
      if (!records) break;  // the file cannot be read: nothing matches
    }
  }
  Text4->setText(QStringLiteral("无法识别！"));
}

void frmLayerStandard::ROButton10_Click() {
  const QString path = Text3->text();
  const QString name = Text4->text().trimmed();
  if (name.isEmpty() || path.isEmpty()) return;
  ado::Recordset rs;
  // Stricter than adding by hand: any standard with this name stops the import, whatever its type.
  // A query that gives no result stops it as well.
  ADO1->Query(QStringLiteral("select 编号 from 图层标准 where 图层名称=?"), QVariantList{name}, rs,
              true);
  if (rs.IsNothing() || rs.RecordCount() > 0) {
    Say(QStringLiteral("该图层的标准已存在,请使用别的图层名称或先修改已有图层的名称。"));
    Text4->setFocus();
    return;
  }
  // The import only adds records, so the question is asked with kind 0.
  if (!Ask(QStringLiteral("[") + path + QStringLiteral("]\n的标准导入为\n[") + name +
           QStringLiteral("]\n吗？"), 0))
    return;
  const RecordsetPtr records = myMoNormal().PathToRecordset(path);
  // A file that cannot be opened, or whose geometry gives no known type, ends the import before
  // anything is stored.
  if (!records || MoLayerStandard::GeometryOf(*records).isEmpty()) return;
  // 1 is the result taken as success; with any other the lists are not reloaded and no success
  // message appears.
  if (myMoLayerStandard().DefinitionLayerStandard(name, records) != 1) return;
  LoadStandards();
  Say(QStringLiteral("导入成功！"));
}

void frmLayerStandard::ROButton12_Click() {
  const QString path = SaveShpDialog();
  if (!path.isEmpty()) Text5->setText(path);
}

void frmLayerStandard::ROButton5_Click() {
  // Without a choice in Combo6 the entry is empty, and name and type are taken from that empty
  // text.
  const QString item = Combo6->currentIndex() >= 0 ? Combo6->currentText() : QString();
  // The system coordinate system goes beside the new layer.
  myMoLayerStandard().CreateNewLayer(MoLayerStandard::EntryName(item), MoLayerStandard::EntryType(item),
                                     Text5->text(),
                                     mo::CoordSys(), true);
}

void frmLayerStandard::ROButton15_Click() {
  const QString path = OpenShpDialog();
  if (!path.isEmpty()) Text6->setText(path);
}

void frmLayerStandard::ROButton16_Click() {
  const QString item = Combo7->currentIndex() >= 0 ? Combo7->currentText() : QString();
  // The window is a single shared instance that may still hold values from an earlier call, so
  // connection, layer and paths are set anew before it is shown.
  frmLayerStandardize& form = frmLayerStandardize::Instance();
  form.ADO1 = ADO1;
  form.LayerName = MoLayerStandard::EntryName(item);
  form.LayerType = MoLayerStandard::EntryType(item);
  form.Path1 = Text6->text();
  form.Path2.clear();  // the user chooses the save path there
  form.Show(this);
}

void frmLayerStandard::ROButton13_Click() {
  // The merge tool belongs to the main window; without one, to this window.
  QWidget* owner = this;
  // The main window is looked up by its object name among the top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("frmMain")) owner = w;
  // The merge window is shared too; its Show moves it to this owner if it had another.
  frmHB::Instance().Show(owner);
}
