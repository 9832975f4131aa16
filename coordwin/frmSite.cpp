/*
 * Keeps two lists of coordinate texts, each with its own coordinate system, and turns the rows of
 * one into rows of the other. Both sides run through the same methods: a handler passes its Side,
 * and List() and System() pick the matching members. The handlers that set a system end in
 * ShowSystem, so the label agrees with what Convert will use. Coordinate() sorts each text into
 * number, angle or no coordinate, and both the conversion and the rewriting of degree forms decide
 * by its result.
 */
#include "coordwin/frmSite.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/SingleWindow.h"
#include "coords/CoordinateFile.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/DataConnection.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

const QString kTitle = QStringLiteral("提示");

// The kind of a coordinate text (DegreeText::SiteKind) and its value: the
// number for kinds 0 and 1, decimal degrees for 2 to 4. A text with a
// leading minus has the kind of the rest and the negated value. -1 for a
// text that is no coordinate (part rows, words, empty texts).
int Coordinate(const QString& text, double* value) {
  const MoProjection& mp = myMoProjection();
  QString body = text;
  bool negative = false;
  // The text is tried as it stands, and a minus is taken off only when that is refused. If "-12.5"
  // is refused, "12.5" is tried instead, read as 12.5 and handed back as -12.5.
  int kind = mp.SiteType(body);
  if (kind < 0) {
    const QString trimmed = text.trimmed();
    // On -1 `value` is not written, so callers have to go by the returned kind.
    if (!trimmed.startsWith(u'-')) return -1;
    body = trimmed.mid(1);
    // Only one sign is taken off: "--5" leaves "-5" here and counts as no coordinate.
    if (body.startsWith(u'-') || body.startsWith(u'+')) return -1;
    kind = mp.SiteType(body);
    negative = true;
    if (kind < 0) return -1;
  }
  // The size is read first and the sign applied to the whole result. For -30°30' the body gives
  // 30.5 and the value is -30.5; a sign on the degrees alone would give -29.5.
  double v = 0;
  if (kind <= DegreeText::siteDegrees)
    DegreeText::NumberValue(body, v);
  else
    v = mp.SiteValue(body);
  *value = negative ? -v : v;
  return kind;
}

// A system whose coordinates are projected ones: a geographic system wrapped
// as a projected one without projection holds longitude and latitude.
bool HoldsProjected(const mo::CoordSys& cs) {
  // IsProjected alone is also true for a wrapped geographic system, such as a geographic choice
  // saved as the system coordinate system. Convert would then refuse the degrees that belong to
  // it.
  return cs.IsProjected() && !cs.AsProjCoordSys().IsWrappedGeographic();
}

void NumberRows(ctl::ListView* list) {
  for (int i = 1; i <= list->ListItems().Count(); ++i)
    list->ListItems().Item(i).SetText(QString::number(i));
}

void AddRow(ctl::ListView* list, const QString& x, const QString& y) {
  // The count is taken before the row is added, so the first row of an empty list is numbered 0 +
  // 1 = 1.
  const ctl::ListItem item = list->ListItems().Add(QString::number(list->ListItems().Count() + 1));
  item.SetSubItems(1, x);
  item.SetSubItems(2, y);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Return could then press
  // one of them.
  b->setAutoDefault(false);
  return b;
}

QToolButton* Arrow(QWidget* parent, const char* name, Qt::ArrowType arrow) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setArrowType(arrow);
  return b;
}

QRadioButton* Option(QWidget* parent, QButtonGroup* group, const char* name,
                     const QString& caption) {
  auto* o = new QRadioButton(caption, parent);
  o->setObjectName(QString::fromLatin1(name));
  group->addButton(o);
  return o;
}

ctl::ListView* CoordinateList(QWidget* parent, const char* name) {
  auto* list = new ctl::ListView(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->SetFullRowSelect(true);
  list->SetGridLines(true);
  // The column order fixes the cell indices used by the other methods: 1 is 横坐标 and 2 is 纵坐标,
  // while the row number is the item's own text.
  list->ColumnHeaders().Add(QStringLiteral("序号"), 600);
  list->ColumnHeaders().Add(QStringLiteral("横坐标"), 1800);
  list->ColumnHeaders().Add(QStringLiteral("纵坐标"), 1800);
  list->setMinimumSize(PxX(4400), PxY(4200));
  return list;
}

QLabel* RedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setStyleSheet(QStringLiteral("color: red;"));
  return l;
}

// One side's column: its label, list, commands and degree forms.
QVBoxLayout* SideColumn(QLabel* label, ctl::ListView* list, std::initializer_list<QWidget*> commands,
                        std::initializer_list<QWidget*> options) {
  auto* grid = new QGridLayout;
  int i = 0;
  for (QWidget* w : commands) {
    // Two widgets to a row: the seventh command has i = 6 and lands alone in row 3, column 0.
    grid->addWidget(w, i / 2, i % 2);
    ++i;
  }
  auto* forms = new QGridLayout;
  i = 0;
  for (QWidget* w : options) {
    forms->addWidget(w, i / 2, i % 2);
    ++i;
  }
  auto* column = new QVBoxLayout;
  column->addWidget(label);
  column->addWidget(list, 1);
  column->addLayout(grid);
  column->addLayout(forms);
  return column;
}

}  // namespace

frmSite::frmSite(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("坐标转换"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  const QString unknown = QStringLiteral("坐标系统:") + MoProjection::UnknownName();

  // Both sides alike, in tab order: label, list, seven commands, four forms.
  struct SideControls {
    // These are addresses of the form's member pointers, so the loop below can store the widgets
    // it creates in the members themselves.
    QLabel** label;
    ctl::ListView** list;
    QPushButton** commands[7];
    QRadioButton** forms[4];
    // Object names by position: 0 is the label, 1 the list, 2 to 8 the commands and 9 to 12 the
    // degree forms. The loop below relies on these offsets.
    const char* names[13];
    const char* otherSide;
  };
  // The order inside each entry must match `captions` and `forms` below, as position k of the
  // buttons takes caption k. Swapping two buttons here alone would swap their captions but not
  // their handlers, which are connected by member name.
  const SideControls sidesControls[] = {
      {&Label2, &ListView1, {&Command2, &Command4, &Command3, &Command14, &Command1, &Command15, &Command5},
       {&Option8, &Option1, &Option2, &Option3},
       {"Label2", "ListView1", "Command2", "Command4", "Command3", "Command14", "Command1",
        "Command15", "Command5", "Option8", "Option1", "Option2", "Option3"},
       "应用右侧坐标系统"},
      {&Label3, &ListView2, {&Command6, &Command8, &Command7, &Command13, &Command9, &Command16, &Command10},
       {&Option4, &Option6, &Option9, &Option10},
       {"Label3", "ListView2", "Command6", "Command8", "Command7", "Command13", "Command9",
        "Command16", "Command10", "Option4", "Option6", "Option9", "Option10"},
       "应用左侧坐标系统"},
  };
  // Qt's tab chain follows the order in which sibling widgets are created, so this sequence sets
  // the tab order without setTabOrder calls.
  for (const SideControls& c : sidesControls) {
    const QString captions[7] = {QStringLiteral("手动设置坐标系统"), QStringLiteral("应用系统坐标系统"),
                                 QStringLiteral("打开坐标系统文件"), QString::fromUtf8(c.otherSide),
                                 QStringLiteral("打开"), QStringLiteral("清楚"), QStringLiteral("保存")};
    const QString forms[4] = {QStringLiteral("度(0)"), QStringLiteral("度(0°)"),
                              QStringLiteral("度分(0°0')"), QStringLiteral("度分秒(0°0'0\")")};
    *c.label = RedLabel(this, c.names[0], unknown);
    *c.list = CoordinateList(this, c.names[1]);
    for (int k = 0; k < 7; ++k) *c.commands[k] = Button(this, c.names[2 + k], captions[k]);
    // Radio buttons with the same parent exclude one another by default. A group per side lets
    // left and right each keep a form of their own.
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < 4; ++k) *c.forms[k] = Option(this, group, c.names[9 + k], forms[k]);
    if (c.list == &ListView1) {
      // The arrows stand between the sides, also in tab order.
      Command18 = Arrow(this, "Command18", Qt::RightArrow);
      Command11 = Arrow(this, "Command11", Qt::LeftArrow);
    }
  }

  Label1 = RedLabel(this, "Label1", QStringLiteral("提示:坐标文件的格式为(横坐标,纵坐标)和(经度,纬度)"));
  Command12 = Button(this, "Command12", QStringLiteral("返回"));

  auto* arrows = new QVBoxLayout;
  arrows->addStretch();
  arrows->addWidget(Command18);
  arrows->addWidget(Command11);
  arrows->addStretch();
  auto* sides = new QHBoxLayout;
  sides->addLayout(SideColumn(Label2, ListView1,
                              {Command2, Command4, Command3, Command14, Command1, Command15, Command5},
                              {Option8, Option1, Option2, Option3}));
  sides->addLayout(arrows);
  sides->addLayout(SideColumn(Label3, ListView2,
                              {Command6, Command8, Command7, Command13, Command9, Command16, Command10},
                              {Option4, Option6, Option9, Option10}));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label1);
  bottom->addStretch();
  bottom->addWidget(Command12);
  auto* v = new QVBoxLayout(this);
  v->addLayout(sides);
  v->addLayout(bottom);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // One pass connects both sides. The lambdas take `side` by value, because the loop variable is
  // gone by the time a button is clicked.
  for (Side side : {Left, Right}) {
    const bool left = side == Left;
    connect(left ? Command2 : Command6, &QPushButton::clicked, this, [this, side] { PickSystem(side); });
    connect(left ? Command4 : Command8, &QPushButton::clicked, this, [this, side] {
      System(side) = mySysCoordinateSystem();
      ShowSystem(side);
    });
    connect(left ? Command3 : Command7, &QPushButton::clicked, this,
            [this, side] { OpenSystemFile(side); });
    // The other side may still have no system. Copying it then leaves this side without one too,
    // and Convert refuses to run.
    connect(left ? Command14 : Command13, &QPushButton::clicked, this, [this, side] {
      System(side) = System(side == Left ? Right : Left);
      ShowSystem(side);
    });
    connect(left ? Command1 : Command9, &QPushButton::clicked, this, [this, side] { OpenList(side); });
    connect(left ? Command15 : Command16, &QPushButton::clicked, this,
            [this, side] { List(side)->ListItems().Clear(); });
    connect(left ? Command5 : Command10, &QPushButton::clicked, this, [this, side] { SaveList(side); });
    const std::pair<QRadioButton*, Form> forms[] = {
        {left ? Option8 : Option4, Decimal},
        {left ? Option1 : Option6, FormD},
        {left ? Option2 : Option9, FormDm},
        {left ? Option3 : Option10, FormDms}};
    // `form = form` makes a real variable of the structured binding, which a C++17 lambda cannot
    // capture directly. The clicked signal also comes when the button is already checked, so the
    // same form can be applied again after more rows are loaded.
    for (const auto& [button, form] : forms)
      connect(button, &QRadioButton::clicked, this, [this, side, form = form] { ApplyForm(side, form); });
  }
  connect(Command18, &QToolButton::clicked, this, [this] { Convert(Left); });
  connect(Command11, &QToolButton::clicked, this, [this] { Convert(Right); });
  connect(Command12, &QPushButton::clicked, this, [this] { close(); });
}

frmSite::~frmSite() = default;

// `owner` counts only when the window is created; later calls bring the existing one to the front.
// If the owner destroys the window with itself, the QPointer turns null and the next call creates
// a new one. Calling this while the window is visible keeps its lists, since show() then sends no
// new show event.
frmSite* frmSite::ShowForm(QWidget* owner) {
  static QPointer<frmSite> instance;
  if (!instance) instance = new frmSite(owner);
  instance->show();
  instance->raise();
  instance->activateWindow();
  return instance;
}

void frmSite::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, for instance when a minimised window is
  // restored. Loading then would wipe the lists in the middle of the work.
  if (event->spontaneous()) return;
  Form_Load();
  CentreOnScreen(this);
}

// Each opening starts as designed: empty lists and, so that a conversion
// never uses a system that no label shows, both sides without a system.
void frmSite::Form_Load() {
  for (Side side : {Left, Right}) {
    List(side)->ListItems().Clear();
    System(side) = mo::CoordSys();
    ShowSystem(side);
  }
}

void frmSite::ShowSystem(Side side) {
  (side == Left ? Label2 : Label3)
      ->setText(QStringLiteral("坐标系统:") + myMoProjection().GetCoordinateSystemInfo(System(side)));
}

// The registration is shared by the forms that use the picker, so it is renewed before each
// showing. Whatever the inherited GetCoordinateSystem holds when ShowPicker returns goes to this
// side, so the call has to last until the user is done.
void frmSite::PickSystem(Side side) {
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowPicker();
  System(side) = GetCoordinateSystem;
  ShowSystem(side);
}

void frmSite::OpenSystemFile(Side side) {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("投影文件(*.prj)"), QStringLiteral("prj"),
                                               QString(), QStringLiteral("请选择打开文件的位置"), 1,
                                               QString(), QString());
  if (path.isEmpty()) return;
  mo::DataConnection connection;
  // The connection takes the folder as its database and finds the .prj in it by name, so the
  // chosen path is handed over in two parts.
  connection.SetDatabase(myVBFile().ToPath(path));
  // If the connection fails, the side keeps the system it had and the label shows that one again.
  if (connection.Connect()) {
    System(side) = connection.FindCoordinateSystem(myVBFile().PathToNameLong(path));
    connection.Disconnect();
  }
  ShowSystem(side);
}

void frmSite::OpenList(Side side) {
  const QString path = myVBDialog()
                           .OpenDialog(QStringLiteral("所有文件"), QStringLiteral("*"),
                                       CoordinateFile::FileFilter,
                                       QStringLiteral("请选择打开文件的位置"), 1, QString(), QString())
                           .trimmed();
  if (path.isEmpty()) return;
  ctl::ListView* list = List(side);
  // Rows are added to those already there, so several files can be opened one after another into
  // one list; 清楚 empties it. The numbering afterwards runs over the whole list, not just the new
  // rows.
  for (const CoordinateFile::Row& row : CoordinateFile::Read(path)) AddRow(list, row.X, row.Y);
  NumberRows(list);
}

void frmSite::SaveList(Side side) {
  ctl::ListView* list = List(side);
  // An empty list ends here, before the user is asked for a file name.
  if (list->ListItems().Count() == 0) return;
  const QString path = myVBDialog().SaveDialog(QStringLiteral("坐标文件(*.GPS)"), QStringLiteral("GPS"),
                                               QString(), QStringLiteral("请选择保存文件的位置"), 1,
                                               QString(), QString());
  if (path.isEmpty()) return;
  QStringList lines;
  // List items count from 1. Only the two coordinate cells are written, not the row number, and
  // part rows pass through PointLine like the others.
  for (int i = 1; i <= list->ListItems().Count(); ++i)
    lines << CoordinateFile::PointLine(list->CellText(i, 1), list->CellText(i, 2));
  // A failed write is said so, not left silent.
  if (CoordinateFile::Write(path, lines))
    vb::MsgBox(QStringLiteral("保存成功！"), vb::vbInformation, kTitle);
  else
    vb::MsgBox(QStringLiteral("保存失败！"), vb::vbInformation, kTitle);
}

// kKeptKind is indexed by Form, so its order has to follow the enum: Decimal, FormD, FormDm,
// FormDms. A new form needs an entry there as well as a case in `write`.
void frmSite::ApplyForm(Side side, Form form) {
  // The kind each form leaves as it is, and its writer.
  static constexpr int kKeptKind[] = {DegreeText::siteDegrees, DegreeText::siteD,
                                      DegreeText::siteDM, DegreeText::siteDMS};
  const MoProjection& mp = myMoProjection();
  auto write = [&](double v) {
    switch (form) {
      case Decimal: return DegreeText::NumberText(v);
      case FormD: return mp.ToD(v);
      case FormDm: return mp.ToDm(v);
      case FormDms: return mp.ToDms(v);
    }
    return QString();
  };
  ctl::ListView* list = List(side);
  for (int i = 1; i <= list->ListItems().Count(); ++i) {
    const ctl::ListItem item = list->ListItems().Item(i);
    double v = 0;
    const int kind = Coordinate(item.SubItems(1), &v);
    // Part rows (-1) and projected numbers lie below siteDegrees and are left alone, as is a row
    // whose first text already has the wanted form. With FormDms a row starting with 30.5 is
    // rewritten, while one starting with 30°30'0" is skipped as a whole.
    if (kind < DegreeText::siteDegrees || kind == kKeptKind[form]) continue;
    // Both texts by the rule of the first; a second text that is no angle
    // stays as it is rather than being written as the -1 of a refused text.
    for (int column : {1, 2}) {
      double value = 0;
      if (Coordinate(item.SubItems(column), &value) >= DegreeText::siteDegrees)
        item.SetSubItems(column, write(value));
    }
  }
}

void frmSite::Convert(Side source) {
  // Both systems are needed whichever arrow was pressed, since one is the source and the other the
  // target.
  if (LeftCoordinateSystem.IsNothing()) {
    vb::MsgBox(QStringLiteral("左侧的坐标系统未设置,无法转换！"), vb::vbInformation, kTitle);
    return;
  }
  if (RightCoordinateSystem.IsNothing()) {
    vb::MsgBox(QStringLiteral("右侧的坐标系统未设置,无法转换！"), vb::vbInformation, kTitle);
    return;
  }
  const Side target = source == Left ? Right : Left;
  const mo::CoordSys from = System(source);
  const mo::CoordSys to = System(target);
  ctl::ListView* in = List(source);
  ctl::ListView* out = List(target);

  const bool projected = HoldsProjected(from);
  // The whole source list is checked before the target is cleared, so a mismatch in the last row
  // still leaves the earlier results on the other side intact.
  for (int i = 1; i <= in->ListItems().Count(); ++i) {
    double v = 0;
    const int kind = Coordinate(in->CellText(i, 1), &v);
    if (kind < 0) continue;
    // Equal truth values mean a mismatch: a projected system with an angle gives true == true, and
    // a geographic system with a projected number gives false == false. A fitting row, such as an
    // angle in a geographic system, gives false == true and passes.
    if (projected == (kind != DegreeText::siteProjected)) {
      vb::MsgBox(source == Left ? QStringLiteral("左侧的坐标信息与设置的坐标系统不匹配,请重新设置！")
                                : QStringLiteral("右侧的坐标信息与设置的坐标系统不匹配,请重新设置！"),
                 vb::vbInformation, kTitle);
      return;
    }
  }

  out->ListItems().Clear();
  int failed = 0;
  for (int i = 1; i <= in->ListItems().Count(); ++i) {
    const QString first = in->CellText(i, 1);
    const QString second = in->CellText(i, 2);
    double x = 0, y = 0;
    // Each source row yields exactly one target row, so row numbers correspond on both sides and
    // part rows keep separating the same points.
    if (Coordinate(first, &x) < 0) {
      AddRow(out, first, second);  // part rows and texts that are no coordinate
      continue;
    }
    // A point the map objects cannot carry (or whose second text is no
    // coordinate) gets empty texts, and the run says how many there were.
    mo::Point p(NAN, NAN);
    // The point starts as NaN, so when the second text is refused and the conversion is skipped,
    // the test for finite values below sends the row to the failure branch.
    if (Coordinate(second, &y) >= 0)
      p = myMoProjection().ChangePointCoordinateSystem(x, y, from, to);
    if (std::isfinite(p.X()) && std::isfinite(p.Y())) {
      // Results are written as plain numbers even when they are degrees; the option buttons of the
      // target side can rewrite them in another form afterwards.
      AddRow(out, DegreeText::NumberText(p.X()), DegreeText::NumberText(p.Y()));
    } else {
      // The empty row holds the point's place. Converted back later, it counts as no coordinate
      // and is passed through unchanged.
      AddRow(out, QString(), QString());
      ++failed;
    }
  }
  if (failed > 0)
    vb::MsgBox(QStringLiteral("有%1个坐标点无法转换！").arg(failed), vb::vbInformation, kTitle);
}
