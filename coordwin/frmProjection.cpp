/*
 * Lets the user compose a geographic or projected coordinate system from predefined entries or
 * from single parts, and leaves the result in the static oProjection. Opening the dialog fills the
 * lists and shows the system held there; a projection file can replace what is shown. List entries
 * carry their type code in brackets, and that text is the only link between a selection and the
 * library objects. The click handlers keep the lists consistent with each other, and confirming
 * rebuilds a system from the controls and stores it before closing.
 */
#include "coordwin/frmProjection.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "coords/DegreeText.h"
#include "foundation/VBFile.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/mo/DataConnection.h"
#include "platform/vb/Conversion.h"

// Outlives each dialog: it is both the system shown at the next opening and the result callers
// read after ShowDialog.
mo::CoordSys frmProjection::oProjection;

namespace {

// The open dialog, or null; ShowDialog sets it, and the destructor clears it too.
QPointer<frmProjection> gShowing;

// Box n (1..16): its label and the parameter code it edits.
struct ParameterBox {
  const char* label;
  int code;
};
// Row 0 is a filler so that row n belongs to Text[n]. The row order sets the order on the form,
// and label and code must move together, since reading and writing a box both go through its row.
const ParameterBox kBoxes[17] = {
    {"", 0},
    {"中央经线：", mo::ParameterCode::CentralMeridian},
    {"FalseEasting：", mo::ParameterCode::FalseEasting},
    {"FalseNorthing：", mo::ParameterCode::FalseNorthing},
    {"StandardParallel1：", mo::ParameterCode::StandardParallel1},
    {"StandardParallel2：", mo::ParameterCode::StandardParallel2},
    {"OriginLatitude：", mo::ParameterCode::OriginLatitude},
    {"OriginLongitude：", mo::ParameterCode::OriginLongitude},
    {"CentralParallel\t：", mo::ParameterCode::CentralParallel},
    {"ScaleFactor\t：", mo::ParameterCode::ScaleFactor},
    {"Azimuth\t：", mo::ParameterCode::Azimuth},
    {"FirstPointLatitude：", mo::ParameterCode::FirstPointLatitude},
    {"SecondPointLatitude：", mo::ParameterCode::SecondPointLatitude},
    {"FirstPointLongitude：", mo::ParameterCode::FirstPointLongitude},
    {"SecondPointLongitude：", mo::ParameterCode::SecondPointLongitude},
    {"LongitudeOfCenter：", mo::ParameterCode::LongitudeOfCenter},
    {"LatitudeOfCenter：", mo::ParameterCode::LatitudeOfCenter},
};

// An entry as the lists hold it: name, " [", type code, "]".
QString EntryText(const QString& name, int type) {
  // Must match the library's own list strings character for character, because SelectEntry looks
  // for the exact text.
  return name + QStringLiteral(" [") + QString::number(type) + QStringLiteral("]");
}

// False for the first entry of each list, which has no brackets; callers take that as "no
// predefined type".
bool TypeCodeOf(const QComboBox* list, int* code) {
  return frmProjection::EntryTypeCode(list->currentText(), code);
}

// A drop-down list whose open list is about `pixels` high.
void LongerDropDown(QComboBox* list, int pixels) {
  // Estimates a row as the text height plus 4: with a height of 16, 400 pixels give 400 / 20 = 20
  // rows.
  const int row = list->fontMetrics().height() + 4;
  list->setMaxVisibleItems(qMax(1, pixels / row));
}

}  // namespace

frmProjection* frmProjection::Showing() { return gShowing.data(); }

void frmProjection::ShowDialog() {
  // The dialog lives on the stack and exec blocks until it closes, so gShowing is valid only
  // during that call.
  frmProjection dialog;
  gShowing = &dialog;
  dialog.exec();
  gShowing = nullptr;
}

int frmProjection::ParameterCodeOf(int n) { return n >= 1 && n <= 16 ? kBoxes[n].code : 0; }

// Reads the number between the first "[" and the first "]". For "Ab [4214]" these are at 3 and 8,
// so four characters from position 4 give 4214. Without a bracket pair in that order, or without a
// number inside, it returns false and leaves the caller's code as it was.
bool frmProjection::EntryTypeCode(const QString& entry, int* code) {
  const int open = entry.indexOf(QLatin1Char('['));
  const int close = entry.indexOf(QLatin1Char(']'));
  if (open < 0 || close < 0 || open > close) return false;
  bool ok = false;
  const int value = vb::CLng(entry.mid(open + 1, close - open - 1), &ok);
  if (!ok) return false;
  *code = value;
  return true;
}

frmProjection::frmProjection(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("坐标系统"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The option buttons stand in the bottom row, but come first in the tab
  // order; they are made first and placed last.
  Option1 = new QRadioButton(QStringLiteral("地理坐标系"), this);
  Option2 = new QRadioButton(QStringLiteral("投影坐标系"), this);

  Frame1 = new QGroupBox(QStringLiteral("地理坐标系"), this);
  auto* form1 = new QFormLayout(Frame1);
  Combo0 = new QComboBox(Frame1);
  Combo1 = new QComboBox(Frame1);
  Combo2 = new QComboBox(Frame1);
  form1->addRow(QStringLiteral("地理坐标系："), Combo0);
  form1->addRow(QStringLiteral("基准面："), Combo1);
  form1->addRow(QStringLiteral("椭球体："), Combo2);
  layout->addWidget(Frame1);

  Frame2 = new QGroupBox(QStringLiteral("投影坐标系"), this);
  auto* form2 = new QFormLayout(Frame2);
  Combo3 = new QComboBox(Frame2);
  Combo4 = new QComboBox(Frame2);
  form2->addRow(QStringLiteral("投影坐标系："), Combo3);
  form2->addRow(QStringLiteral("投影："), Combo4);
  for (int n = 1; n <= 16; ++n) {
    Text[n] = new QLineEdit(Frame2);
    Text[n]->setObjectName(QStringLiteral("Text%1").arg(n));
    form2->addRow(QString::fromUtf8(kBoxes[n].label), Text[n]);
  }
  layout->addWidget(Frame2);

  for (QComboBox* c : {Combo0, Combo1, Combo2, Combo3, Combo4}) c->setMinimumWidth(380);

  auto* row = new QHBoxLayout;
  row->addWidget(Option1);
  row->addWidget(Option2);
  row->addStretch(1);
  Command4 = new QPushButton(QStringLiteral("打开投影文件"), this);
  Command3 = new QPushButton(QStringLiteral("确定"), this);
  Command1 = new QPushButton(QStringLiteral("返回"), this);
  for (QPushButton* b : {Command4, Command3, Command1}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  layout->addLayout(row);

  Option1->setObjectName(QStringLiteral("Option1"));
  Option2->setObjectName(QStringLiteral("Option2"));
  Combo0->setObjectName(QStringLiteral("Combo0"));
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Combo3->setObjectName(QStringLiteral("Combo3"));
  Combo4->setObjectName(QStringLiteral("Combo4"));

  connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
  connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
  // A list's click is the user's choice of an entry; the dialog's own
  // selections never run these handlers.
  connect(Combo0, &QComboBox::activated, this, [this] { Combo0_Click(); });
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  // A spheroid choice has the same effect as a datum choice, hence the shared handler.
  connect(Combo2, &QComboBox::activated, this, [this] { Combo1_Click(); });
  connect(Combo3, &QComboBox::activated, this, [this] { Combo3_Click(); });
  connect(Combo4, &QComboBox::activated, this, [this] { Combo4_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { close(); });

  // Last, because it fills and shows or hides controls made above.
  Form_Load();
}

frmProjection::~frmProjection() {
  if (gShowing == this) gShowing = nullptr;
}

void frmProjection::Form_Load() {
  struct Fill {
    QComboBox* list;
    const char* first;
    mo::Strings::List which;
    int pixels;
  };
  const Fill fills[] = {
      {Combo0, "用户自定义", mo::Strings::List::GeoCoordSys, 400},
      {Combo1, "无", mo::Strings::List::Datum, 400},
      {Combo2, "无", mo::Strings::List::Spheroid, 400},
      {Combo3, "用户自定义", mo::Strings::List::ProjCoordSys, 400},
      {Combo4, "无", mo::Strings::List::Projection, 350},
  };
  mo::Strings strings;
  for (const Fill& f : fills) {
    f.list->clear();
    // Index 0 of every list is this entry without a code; the handlers select it to say that
    // nothing predefined applies.
    f.list->addItem(QString::fromUtf8(f.first));
    // The one string list serves all five boxes, so the names of the previous box are dropped
    // first.
    strings.Clear();
    strings.Fill(f.which);
    for (int i = 0; i < strings.Count(); ++i) f.list->addItem(strings.Item(i));
    LongerDropDown(f.list, f.pixels);
  }
  // Only now can the entries of the stored system be found in the lists.
  ShowCoordinateSystem(oProjection);
}

// Selects the entry with exactly this text, or the one at `fallback` when the list has none.
void frmProjection::SelectEntry(QComboBox* list, const QString& text, int fallback) {
  const int i = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  list->setCurrentIndex(i >= 0 ? i : fallback);
}

void frmProjection::SetOption(QRadioButton* on) {
  // Neither option selected is a state of its own; exclusive buttons cannot
  // be cleared one by one.
  for (QRadioButton* b : {Option1, Option2}) b->setAutoExclusive(false);
  Option1->setChecked(on == Option1);
  Option2->setChecked(on == Option2);
  for (QRadioButton* b : {Option1, Option2}) b->setAutoExclusive(true);
}

void frmProjection::ShowParameters(const mo::ProjCoordSys& p) {
  for (int n = 1; n <= 16; ++n)
    Text[n]->setText(DegreeText::NumberText(p.GetParameter(kBoxes[n].code)));
}

// Nothing, which is also what an unreadable projection file gives, clears both options and hides
// both frames; BuildCoordinateSystem then returns Nothing again.
void frmProjection::ShowCoordinateSystem(const mo::CoordSys& system) {
  if (system.IsNothing()) {
    SetOption(nullptr);
    Frame1->hide();
    Frame2->hide();
    return;
  }
  // While set, the list handlers return at once. The early return above comes before it, so no
  // path leaves it set.
  Busy = true;
  if (system.IsProjected()) {
    const mo::ProjCoordSys p = system.AsProjCoordSys();
    SetOption(Option2);
    // Called directly, because setChecked does not emit the clicked signal the handler is
    // connected to.
    Option2_Click();
    const mo::GeoCoordSys g = p.GeoCoordSys();
    SelectEntry(Combo0, EntryText(g.Name(), g.Type()), 0);
    SelectEntry(Combo1, EntryText(g.Datum().Name(), g.Datum().Type()), 0);
    SelectEntry(Combo2, EntryText(g.Datum().Spheroid().Name(), g.Datum().Spheroid().Type()), 0);
    SelectEntry(Combo3, EntryText(p.Name(), p.Type()), 0);
    SelectEntry(Combo4, EntryText(p.Projection().Name(), p.Projection().Type()), 0);
    ShowParameters(p);
  } else {
    // The projected lists and parameter boxes keep their contents here; they are hidden and not
    // read while Option1 is on.
    const mo::GeoCoordSys g = system.AsGeoCoordSys();
    SetOption(Option1);
    Option1_Click();
    SelectEntry(Combo0, EntryText(g.Name(), g.Type()), 0);
    SelectEntry(Combo1, EntryText(g.Datum().Name(), g.Datum().Type()), 0);
    SelectEntry(Combo2, EntryText(g.Datum().Spheroid().Name(), g.Datum().Spheroid().Type()), 0);
  }
  Busy = false;
}

void frmProjection::Option1_Click() {
  Frame1->show();
  Frame2->hide();
}

void frmProjection::Option2_Click() {
  Frame1->show();
  Frame2->show();
}

void frmProjection::Combo0_Click() {
  if (Busy) return;
  Busy = true;
  // A predefined projected system brings its own geographic system and is applied last when
  // building, so it would override the choice made here.
  Combo3->setCurrentIndex(0);
  int code = 0;
  // Without a code the datum and spheroid stay as they are, as a start for a custom system.
  if (TypeCodeOf(Combo0, &code)) {
    mo::GeoCoordSys g;
    g.SetType(code);
    SelectEntry(Combo1, EntryText(g.Datum().Name(), g.Datum().Type()), 0);
    SelectEntry(Combo2, EntryText(g.Datum().Spheroid().Name(), g.Datum().Spheroid().Type()), 0);
  }
  Busy = false;
}

// A datum or a spheroid chosen: neither system is a predefined one any more.
void frmProjection::Combo1_Click() {
  if (Busy) return;
  Busy = true;
  // Both codes are applied after the datum and spheroid when building; left selected, they would
  // undo this choice.
  Combo0->setCurrentIndex(0);
  Combo3->setCurrentIndex(0);
  Busy = false;
}

void frmProjection::Combo3_Click() {
  if (Busy) return;
  Busy = true;
  int code = 0;
  // A predefined system fills the parameters and the four other lists; the custom entry leaves
  // them all alone for editing.
  if (TypeCodeOf(Combo3, &code)) {
    mo::ProjCoordSys p;
    p.SetType(code);
    ShowParameters(p);
    const mo::GeoCoordSys g = p.GeoCoordSys();
    SelectEntry(Combo0, EntryText(g.Name(), g.Type()), 0);
    SelectEntry(Combo1, EntryText(g.Datum().Name(), g.Datum().Type()), 0);
    SelectEntry(Combo2, EntryText(g.Datum().Spheroid().Name(), g.Datum().Spheroid().Type()), 0);
    SelectEntry(Combo4, EntryText(p.Projection().Name(), p.Projection().Type()), 0);
  }
  Busy = false;
}

void frmProjection::Combo4_Click() {
  if (Busy) return;
  Busy = true;
  // The geographic lists stay, since another projection can be used on the same geographic system.
  Combo3->setCurrentIndex(0);
  Busy = false;
}

mo::CoordSys frmProjection::BuildCoordinateSystem() const {
  if (!Option1->isChecked() && !Option2->isChecked()) return mo::CoordSys();
  // The parts first, the predefined code of each system last, so that a
  // chosen system overrides its parts.
  mo::GeoCoordSys g;
  // Each use of the code depends on its own successful read, so a value left from the list before
  // is not applied.
  int code = 0;
  if (TypeCodeOf(Combo2, &code)) g.Datum().Spheroid().SetType(code);
  if (TypeCodeOf(Combo1, &code)) g.Datum().SetType(code);
  if (TypeCodeOf(Combo0, &code)) g.SetType(code);
  // Set after the geographic type, whereas the projected unit below is set before the projected
  // type.
  g.Unit().SetType(9102);
  if (Option1->isChecked()) return g;

  mo::ProjCoordSys p;
  p.SetGeoCoordSys(g);
  for (int n = 1; n <= 16; ++n) {
    const QString text = Text[n]->text();
    // Empty or non-numeric text is skipped, leaving that parameter as the new object has it.
    if (vb::IsNumeric(text)) p.SetParameter(kBoxes[n].code, vb::CDbl(text));
  }
  p.Unit().SetType(9001);
  if (TypeCodeOf(Combo4, &code)) {
    mo::Projection projection;
    projection.SetType(code);
    p.SetProjection(projection);
  }
  if (TypeCodeOf(Combo3, &code)) p.SetType(code);
  return p;
}

QString frmProjection::FileFolder(const QString& path) { return myVBFile().ToPath(path); }

QString frmProjection::FileTitle(const QString& path) { return myVBFile().PathToNameShort(path); }

// Opens the file's folder as a data connection and looks the file up there by title plus ".prj".
// Returns Nothing when the folder cannot be connected.
mo::CoordSys frmProjection::ReadProjectionFile(const QString& path) const {
  mo::DataConnection dc;
  dc.SetDatabase(FileFolder(path));
  if (!dc.Connect()) return mo::CoordSys();
  return dc.FindCoordinateSystem(FileTitle(path) + QStringLiteral(".prj"));
}

void frmProjection::Command4_Click() {
  ctl::CommonDialog dialog;
  dialog.SetFilter(QStringLiteral("投影文件(*.prj)|*.prj"));
  dialog.ShowOpen();
  if (!dialog.FileName().isEmpty()) {
    // Changes only the controls; oProjection keeps its value until the dialog is confirmed.
    ShowCoordinateSystem(ReadProjectionFile(dialog.FileName()));
    dialog.SetFileName(QString());
  }
}

void frmProjection::Command3_Click() {
  // Stored before closing, so the result is in place when exec returns. With neither option
  // selected this stores Nothing.
  oProjection = BuildCoordinateSystem();
  close();
}
