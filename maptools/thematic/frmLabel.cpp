/*
 * Keeps the map marks in mMarkList and treats the list view as a numbered copy of it, row n
 * standing for element n - 1. Adding, changing, deleting and opening a file change the vector
 * first and then call RefreshMarkList, which rewrites the rows and has the map repaint.
 * ControlsToMark carries values from the boxes to a mark, and ListView1_ItemClick carries them
 * back. BindMap ties the window to one map, whose presses may give a point and whose
 * tracking-layer drawing runs the code that paints the marks. Load and Unload switch point picking
 * on and off, but the painting goes on after the window is hidden.
 */
#include "maptools/thematic/frmLabel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "maptools/thematic/LabelControls.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// The guarded pointer turns null when the owner destroys the window, so Existing() cannot return a
// dead one.
QPointer<frmLabel>& TheInstance() {
  static QPointer<frmLabel> instance;
  return instance;
}

// Used by both the open and the save dialog, so that files saved here are offered again when
// opening.
const QString kFilterName = QStringLiteral("标记文件");
const QString kFilterExpand = QStringLiteral("BJ");

// The font the font box starts with.
QFont StartFont() {
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  return f;
}

QPushButton* Button(const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  // Push buttons in a dialog are auto-default otherwise, and Enter in one of the text boxes would
  // press one of them.
  b->setAutoDefault(false);
  return b;
}

QToolButton* PictureButton(QStyle::StandardPixmap picture, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setIcon(parent->style()->standardIcon(picture));
  b->setToolTip(tip);
  return b;
}

}  // namespace

frmLabel& frmLabel::Instance(QWidget* owner) {
  return *SingleWindowOf(TheInstance(), owner, [owner] { return new frmLabel(owner); });
}

frmLabel* frmLabel::Existing() { return TheInstance().data(); }

// Builds the controls and their connections but does not load the window: mLoaded and mPickKey
// stay false until Load(), so an instance made early takes no points from the map.
frmLabel::frmLabel(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("标记管理"));
  auto* frame = new QGroupBox(this);
  auto* grid = new QGridLayout(frame);
  Text1 = new QLineEdit(frame);
  Text2 = new FontBox(frame);
  Text3 = new QLineEdit(frame);
  Text4 = new QLineEdit(frame);
  HScroll1 = new QScrollBar(Qt::Horizontal, frame);
  HScroll1->setRange(0, 360);
  HScroll1->setSingleStep(1);
  HScroll1->setPageStep(10);
  Option1 = new QRadioButton(QStringLiteral("竖体"), frame);
  Option2 = new QRadioButton(QStringLiteral("横体"), frame);
  Option3 = new QRadioButton(QStringLiteral("其他"), frame);
  grid->addWidget(BoldCaption(QStringLiteral("标记文字："), frame), 0, 0);
  grid->addWidget(Text1, 0, 1, 1, 2);
  grid->addWidget(BoldCaption(QStringLiteral("标记字体："), frame), 1, 0);
  grid->addWidget(Text2, 1, 1, 1, 2);
  grid->addWidget(BoldCaption(QStringLiteral("标记坐标："), frame), 2, 0);
  grid->addWidget(Text3, 2, 1);
  grid->addWidget(Text4, 2, 2);
  grid->addWidget(BoldCaption(QStringLiteral("旋转度："), frame), 3, 0);
  grid->addWidget(HScroll1, 3, 1, 1, 2);
  auto* options = new QHBoxLayout;
  options->addWidget(Option1);
  options->addWidget(Option2);
  options->addWidget(Option3);
  grid->addLayout(options, 4, 0, 1, 3);

  ListView1 = new ctl::ListView(this);
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"), 1440);
  // The first column is the item's own text and this one its sub-item 1, which is where
  // RefreshMarkList writes the mark's text.
  ListView1->ColumnHeaders().Add(QStringLiteral("标记文字"), 2800);
  ListView1->SetFullRowSelect(true);

  Command3 = PictureButton(QStyle::SP_DialogOpenButton, QStringLiteral("打开标记文件"), this);
  SaveModify = PictureButton(QStyle::SP_DialogSaveButton, QStringLiteral("保存标记"), this);
  Command5 = Button(QStringLiteral("添加"), this);
  Command4 = Button(QStringLiteral("修改"), this);
  Command1 = Button(QStringLiteral("删除"), this);
  Command2 = Button(QStringLiteral("返回"), this);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(Command3), static_cast<QWidget*>(SaveModify)}) buttons->addWidget(w);
  buttons->addStretch();
  for (QPushButton* b : {Command5, Command4, Command1, Command2}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(ListView1, 1);
  layout->addLayout(buttons);

  Text1->setObjectName(QStringLiteral("Text1"));
  Text2->setObjectName(QStringLiteral("Text2"));
  Text3->setObjectName(QStringLiteral("Text3"));
  Text4->setObjectName(QStringLiteral("Text4"));
  HScroll1->setObjectName(QStringLiteral("HScroll1"));
  ListView1->setObjectName(QStringLiteral("ListView1"));
  Text2->FocusNext = ListView1->View();

  WireOrientation(HScroll1, Option1, Option2, Option3);
  connect(Text2, &FontBox::DblClick, Text2, &FontBox::ChooseFont);
  connect(ListView1, &ctl::ListView::ItemClick, this, [this](ctl::ListItem item) { ListView1_ItemClick(item); });
  connect(Command3, &QToolButton::clicked, this, [this] { Command3_Click(); });
  connect(SaveModify, &QToolButton::clicked, this, [this] { SaveModify_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Unload(); });

  StartControls();
  const QSize start(vb::Screen::PxX(4680), vb::Screen::PxY(4830));
  // The fixed size is never smaller than the layout needs; larger system fonts make the window
  // grow instead of cutting off controls.
  setFixedSize(start.expandedTo(sizeHint()));
}

frmLabel::~frmLabel() = default;

// Runs in the constructor and again at each Load, so nothing typed in an earlier session is left.
// The marks and the list are not touched here.
void frmLabel::StartControls() {
  for (QLineEdit* box : {Text1, Text3, Text4}) box->clear();
  HScroll1->setValue(0);
  Option2->setChecked(true);
  Text2->SetBoxFont(StartFont());
  // Read from the style's standard palette, so the result does not depend on the colour the box
  // shows at the moment.
  Text2->SetForeColor(mo::FromQColor(Text2->style()->standardPalette().color(QPalette::Text)));
}

// The old connections go first even when the same map is bound again; otherwise each press and
// each draw would be handled twice. The handles are stored because a connected lambda cannot be
// named in a later disconnect, and on the first call, with empty handles, disconnecting does
// nothing.
void frmLabel::BindMap(mo::Map* map) {
  QObject::disconnect(mMouseDown);
  QObject::disconnect(mDraw);
  mMap = map;
  if (!map) return;
  mMouseDown = connect(map, &mo::Map::MouseDown, this,
                       [this](int button, int shift, double x, double y) { Map1_MouseDown(button, shift, x, y); });
  mDraw = connect(map, &mo::Map::AfterTrackingLayerDraw, this, [this](QPainter*) { Map1_AfterTrackingLayerDraw(); });
}

// The marks outlive an unload, so the list is filled again from mMarkList. This does not call
// show(); that is left to the caller.
void frmLabel::Load() {
  StartControls();
  mPickKey = true;
  mLoaded = true;
  RefreshMarkList();
  CentreOnScreen(this);
}

void frmLabel::Unload() {
  // The point must go before the refresh, since the repaint that follows draws whatever mPickPoint
  // still holds.
  mPickPoint.reset();
  if (mMap) mMap->Refresh();
  mPickKey = false;
  mLoaded = false;
  // Hides and does not destroy: the marks and the map connections live in this object and are
  // needed for painting afterwards.
  hide();
}

// Does not pass the event to QDialog, whose own handler would go through reject(). The mLoaded
// test keeps an already unloaded window from refreshing the map a second time.
void frmLabel::closeEvent(QCloseEvent* e) {
  if (mLoaded) Unload();
  e->accept();
}

void frmLabel::reject() {
  if (mLoaded) Unload();
  // Unload has hidden the window by now; the base call still sets the dialog's result and sends
  // its signals.
  QDialog::reject();
}

// Rebuilding all rows keeps the numbers in step with the vector: after mark 2 of 3 is deleted, the
// former mark 3 is listed as 2. Any code that changes mMarkList has to call this, or the rows will
// point at the wrong marks.
void frmLabel::RefreshMarkList() {
  ListView1->ListItems().Clear();
  for (size_t i = 0; i < mMarkList.size(); ++i)
    ListView1->ListItems().Add(QString::number(i + 1)).SetSubItems(1, mMarkList[i].text);
  if (mMap) mMap->Refresh();
}

QString frmLabel::ShowOpenDialog(const QString& FilterName, const QString& FilterExpand, const QString& Filter,
                                 const QString& DialogTitle, int FilterIndex, const QString& InitDir) {
  return myVBDialog().OpenDialog(FilterName, FilterExpand, Filter, DialogTitle, FilterIndex, InitDir, QString());
}

QString frmLabel::ShowSaveDialog(const QString& FilterName, const QString& FilterExpand, const QString& Filter,
                                 const QString& DialogTitle, int FilterIndex, const QString& InitDir) {
  return myVBDialog().SaveDialog(FilterName, FilterExpand, Filter, DialogTitle, FilterIndex, InitDir, QString());
}

// X and Y are taken separately: with "12.5" and "abc" in the boxes, X becomes 12.5 and Y keeps the
// value the mark had.
void frmLabel::ControlsToMark(MapMark& mark) const {
  mark.text = Text1->text();
  bool ok = false;
  const double x = vb::CDbl(Text3->text(), &ok);
  if (ok) mark.point.SetX(x);
  const double y = vb::CDbl(Text4->text(), &ok);
  if (ok) mark.point.SetY(y);
  mark.symbol.SetColor(Text2->ForeColor());
  // The mark's font goes in first and the box's second; ListView1_ItemClick passes them the other
  // way round, as it copies from the mark to the box.
  mark.symbol.SetFont(TakeFontFace(mark.symbol.Font(), Text2->BoxFont()));
  mark.symbol.SetRotation(HScroll1->value());
}

// 添加: a new mark at the end, needing neither a text nor a point.
void frmLabel::Command5_Click() {
  MapMark mark;
  // The mark is freshly made, so a coordinate box without a number leaves MapMark's starting
  // value.
  ControlsToMark(mark);
  mMarkList.push_back(mark);
  RefreshMarkList();
}

// 修改: the selected mark takes the controls' values.
void frmLabel::Command4_Click() {
  const int i = SelectedPosition();
  if (i < 0) return;
  // Changed in place, so the mark keeps its position in the list and whatever the controls do not
  // cover.
  ControlsToMark(mMarkList[size_t(i)]);
  RefreshMarkList();
}

// 删除: the selected mark goes; the controls keep their values.
void frmLabel::Command1_Click() {
  const int i = SelectedPosition();
  if (i < 0) return;
  // SelectedPosition returns only positions inside the vector, so erase is never given the end
  // iterator.
  mMarkList.erase(mMarkList.begin() + i);
  RefreshMarkList();
}

// Opening a mark file: its marks replace the list. A file that does not
// read is refused with its reason, and the list stays as it was.
void frmLabel::Command3_Click() {
  const QString path = ShowOpenDialog(kFilterName, kFilterExpand, QString(),
                                      QStringLiteral("请选择打开文件的位置"), 0, QString());
  if (path.isEmpty()) return;
  QString failure;
  const QStringList lines = MarkFile::ReadMarkFile(path, &failure);
  // The reason text doubles as the error sign and is tested before the lines, so that a failed
  // read gets its message and is not taken for an empty file.
  if (!failure.isEmpty()) {
    vb::MsgBox(QStringLiteral("无法打开标记文件：\n") + path + QLatin1Char('\n') + failure, vb::vbExclamation,
               QStringLiteral("提示"));
    return;
  }
  // A file that reads well but has no lines leaves the present marks alone, without a message.
  if (lines.isEmpty()) return;
  MarkFile::LoadMarks(lines, mMarkList);
  RefreshMarkList();
}

// Saving the list to a mark file; a failed write is told (the file that
// was there stays as it was).
void frmLabel::SaveModify_Click() {
  QString path = ShowSaveDialog(kFilterName, kFilterExpand, QString(),
                                QStringLiteral("请选择保存文件的位置"), 0, QString());
  if (path.isEmpty()) return;
  // From here on only the path MarkFilePath returns is used, so a failure message names the file
  // the write was tried on.
  path = MarkFile::MarkFilePath(path);
  if (!MarkFile::WriteMarkFile(path, MarkFile::MarkLines(mMarkList)))
    vb::MsgBox(QStringLiteral("标记文件保存失败：\n") + path, vb::vbExclamation, QStringLiteral("提示"));
}

// List items count from 1 and the vector from 0, so row 3 gives 2. A row beyond the last mark
// gives -1, which callers take as nothing selected.
int frmLabel::PositionOf(const ctl::ListItem& item) const {
  if (item.IsNothing()) return -1;
  const int i = item.Index() - 1;
  return i >= 0 && i < int(mMarkList.size()) ? i : -1;
}

int frmLabel::SelectedPosition() const { return PositionOf(ListView1->SelectedItem()); }

// Only fills the controls; the mark changes when 修改 is pressed. Edits in the boxes not yet stored
// are overwritten.
void frmLabel::ListView1_ItemClick(const ctl::ListItem& item) {
  const int i = PositionOf(item);
  if (i < 0) return;
  const MapMark& mark = mMarkList[size_t(i)];
  Text1->setText(mark.text);
  Text3->setText(vb::CStr(mark.point.X()));
  Text4->setText(vb::CStr(mark.point.Y()));
  Text2->SetForeColor(mark.symbol.Color());
  Text2->SetBoxFont(TakeFontFace(Text2->BoxFont(), mark.symbol.Font()));
  SetRotation(HScroll1, mark.symbol.Rotation());
}

// A Ctrl press (any button) takes the mark's point while the window is
// loaded; any other press drops the picked point.
void frmLabel::Map1_MouseDown(int, int shift, double x, double y) {
  // Compares the whole modifier state, so Ctrl together with Shift or Alt does not take a point.
  if (shift == 2 && mPickKey && mMap) {
    // The press comes in the control's coordinates, while marks are stored in the map's, so they
    // stay in place when the view moves.
    mPickPoint = mMap->ToMapPoint(x, y);
    mMap->Refresh();
    Text3->setText(vb::CStr(mPickPoint->X()));
    Text4->setText(vb::CStr(mPickPoint->Y()));
  } else {
    // No refresh is asked for here; the point leaves the picture with the map's next repaint.
    mPickPoint.reset();
  }
}

// Marks are painted in list order, later ones over earlier ones, and the picked point last, on
// top. Nothing here may call Refresh, as this runs inside a repaint and would set off another.
// With ShowKey off the picked point is not drawn either.
void frmLabel::Map1_AfterTrackingLayerDraw() {
  if (!ShowKey || !mMap) return;
  for (const MapMark& mark : mMarkList) mMap->DrawText(mark.text, mark.point, mark.symbol);
  if (mPickPoint) mMap->DrawShape(*mPickPoint, mPickSymbol);
}
