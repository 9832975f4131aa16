/*
 * Edits the value of one field of one record in a single reusable window. The caller sets the
 * record, field, value, shape kind and owner, then calls LoadForm, which moves the shared
 * recordset to that record and fills the text box. The measuring buttons read the shape at the
 * recordset's current position and only replace the text in the box. The record is written by the
 * save button alone, through FieldEditing::SaveValue, after which the owner is reloaded. An
 * UnsavedEdits object follows whether the box holds changes not yet stored.
 */
#include "query/frmInfoEdit.h"

#include <geodesic.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "coords/MoProjection.h"
#include "foundation/SingleWindow.h"
#include "foundation/UnsavedEdits.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "query/FieldEditing.h"
#include "registry/PatchData.h"
#include "platform/vb/Interaction.h"

namespace {

// The shape kinds are compared as text, so these must stay identical to the strings callers put in
// ShapType. A kind matching none of them, such as "未知", gets neither the area buttons nor a
// measured length.
const QString kPolygon = QStringLiteral("面");
const QString kLine = QStringLiteral("线");
const QString kPoint = QStringLiteral("点");

// The length of a line or the perimeter of a polygon: in map units, on the
// spheroid (metres) in a geographic system.
double MeasuredLength(const mo::Shape& shape, const mo::CoordSys& cs) {
  if (!cs.IsGeoCoordSys()) return shape.Length();
  const mo::Spheroid spheroid = cs.AsGeoCoordSys().Datum().Spheroid();
  // Without a usable semi-major axis there is no ellipsoid to measure on, so the plain length in
  // map units is returned instead of metres.
  if (spheroid.SemiMajorAxis() <= 0) return shape.Length();
  geod_geodesic g;
  const double inverse = spheroid.InverseFlattening();
  // geod_init wants the flattening, not its inverse: 298.257 becomes about 0.00335. An inverse of
  // zero or less is taken as a sphere, which also avoids dividing by zero.
  geod_init(&g, spheroid.SemiMajorAxis(), inverse > 0 ? 1.0 / inverse : 0.0);
  const bool closed = shape.AsPolygon() != nullptr;
  const mo::Parts* parts = closed ? &shape.AsPolygon()->Parts() : shape.AsLine() ? &shape.AsLine()->Parts() : nullptr;
  if (!parts) return 0;
  double total = 0;
  for (int p = 0; p < parts->Count(); ++p) {
    const mo::Points ring = parts->Item(p);
    const int n = ring.Count();
    // A polygon gets one more segment than a line, from the last vertex back to the first. With 4
    // vertices a line gives i = 0 to 2, while a ring also gives i = 3, where (3 + 1) % 4 leads
    // back to vertex 0. If the stored ring already repeats its first vertex, that extra segment
    // has length 0. An empty part never enters the loop, so the modulo never sees n = 0.
    for (int i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
      const mo::Point a = ring.Item(i), b = ring.Item((i + 1) % n);
      double s = 0;
      // geod_inverse takes latitude before longitude, hence Y before X. It works in degrees and
      // returns metres.
      geod_inverse(&g, a.Y(), a.X(), b.Y(), b.X(), &s, nullptr, nullptr);
      total += s;
    }
  }
  return total;
}

}  // namespace

frmInfoEdit::frmInfoEdit(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("编辑属性"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  resize(vb::Screen::PxX(4635), vb::Screen::PxY(2010));

  Frame1 = new QGroupBox(this);
  Label1 = new QLabel(QStringLiteral("字段名称："), Frame1);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Text1 = new QLineEdit(Frame1);
  Command6 = new QPushButton(QStringLiteral("面积(亩)"), Frame1);
  Command3 = new QPushButton(QStringLiteral("面积(平方米)"), Frame1);
  Command2 = new QPushButton(QStringLiteral("周长"), Frame1);
  Command5 = new QPushButton(QStringLiteral("恢复"), Frame1);
  Command7 = new QPushButton(QStringLiteral("四至"), Frame1);
  auto* frameLayout = new QVBoxLayout(Frame1);
  auto* valueRow = new QHBoxLayout;
  valueRow->addWidget(Label1);
  valueRow->addWidget(Text1, 1);
  frameLayout->addLayout(valueRow);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {Command6, Command3, Command2, Command5, Command7}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the text box
    // could press one of these and overwrite what was typed.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  frameLayout->addLayout(buttons);

  Check1 = new QCheckBox(QStringLiteral("保存完毕后关闭窗口"), this);
  Check1->setChecked(true);
  Command4 = new QPushButton(QStringLiteral("保存"), this);
  vb::Declare(Command4, vb::Effect::Saves);
  Command1 = new QPushButton(QStringLiteral("返回"), this);
  Command1->setAutoDefault(false);
  // The value box opens selected: Delete and Enter must not store an empty
  // value, so only a press of 保存 writes.
  vb::Declare(Command4, vb::Effect::Saves);
  Command4->setAutoDefault(false);
  Command4->setDefault(false);
  Label2 = new QLabel(QStringLiteral("提示："), this);
  QPalette red = Label2->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label2->setPalette(red);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Check1);
  bottom->addStretch(1);
  bottom->addWidget(Command4);
  bottom->addWidget(Command1);
  layout->addLayout(bottom);
  layout->addWidget(Label2);

  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  // Restoring uses the FieldValue held by the window and does not read the record again.
  connect(Command5, &QPushButton::clicked, this, [this] { Text1->setText(FieldValue); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { close(); });
  Edits = new UnsavedEdits(this);
  Edits->Ignore(Check1);  // a preference, not a value of the record
}

frmInfoEdit::~frmInfoEdit() = default;

frmInfoEdit* frmInfoEdit::Instance() {
  // The QPointer turns null when the window is destroyed, so the next call makes a new one instead
  // of returning a dangling pointer.
  static QPointer<frmInfoEdit> window;
  if (!window) window = new frmInfoEdit;
  return window;
}

// To be asked before the request fields are replaced. A hidden window has nothing to lose and
// answers true without consulting Edits.
bool frmInfoEdit::MayLoadAnother() { return !isVisible() || Edits->MayLeave(); }

// Expects the request fields to be set already. The window is reused, so everything that depends
// on the record or its shape kind is set again here, including buttons a previous record had
// hidden. If the recordset cannot be moved to RsIndex, the window closes rather than show a value
// it could not tie to a record.
void frmInfoEdit::LoadForm() {
  if (!FieldEditing::PositionRecord(mRs.get(), RsIndex)) {
    close();
    return;
  }
  Label1->setText(FieldName + QStringLiteral("："));
  Text1->setText(FieldValue);
  Text1->selectAll();
  Label2->setText(QStringLiteral("提示："));
  Command2->setVisible(ShapType != kPoint);
  Command2->setText(ShapType == kPolygon ? QStringLiteral("周长") : QStringLiteral("长度"));
  Command3->setVisible(ShapType == kPolygon);
  Command6->setVisible(ShapType == kPolygon);
  Command5->setVisible(true);
  Command7->setVisible(true);
  CentreOnScreen(this);
  // Comes after the text box is filled, so that the loaded value is the starting point and not
  // itself an edit.
  Edits->Loaded();
  FieldEditing::ShowOver(this, OwnerForm);
  Text1->setFocus();
}

void frmInfoEdit::Hint(const QString& text) { Label2->setText(QStringLiteral("提示：") + text); }

// Returns the current record's shape if it is of the wanted kind: a polygon when the argument is
// true, otherwise a line. No record gives an empty result silently; a missing or unfitting shape
// also shows a hint. Callers then leave the text box as it was.
std::optional<mo::Shape> frmInfoEdit::MeasuredShape(bool polygon) {
  if (!mRs || mRs->Eof()) return std::nullopt;
  const QVariant v = mRs->Fields(QStringLiteral("shape")).Value();
  // A value that is not a shape becomes a default one, so it fails the kind test below like a
  // shape of the wrong kind.
  const mo::Shape shape = v.canConvert<mo::Shape>() ? v.value<mo::Shape>() : mo::Shape();
  const bool fits = polygon ? shape.AsPolygon() != nullptr : shape.AsLine() != nullptr;
  if (!fits) {
    Hint(QStringLiteral("该记录没有可量算的图形！"));
    return std::nullopt;
  }
  return shape;
}

void frmInfoEdit::Command6_Click() {
  const std::optional<mo::Shape> shape = MeasuredShape(true);
  if (!shape) return;
  // With no layer, a default coordinate system is passed on to the measurement.
  const mo::CoordSys cs = MapLayer1 ? MapLayer1->CoordinateSystem() : mo::CoordSys();
  Text1->setText(vb::CStr(mFunction::ShapeAreaMu(*shape, cs)));
}

void frmInfoEdit::Command3_Click() {
  const std::optional<mo::Shape> shape = MeasuredShape(true);
  if (!shape) return;
  const mo::CoordSys cs = MapLayer1 ? MapLayer1->CoordinateSystem() : mo::CoordSys();
  // A geographic layer is measured on its spheroid (the 亩 rule backwards).
  const double area =
      cs.IsGeoCoordSys() ? mFunction::ShapeAreaMu(*shape, cs) * 2000 / 3 : std::abs(shape->Area());
  Text1->setText(vb::CStr(area));
}

void frmInfoEdit::Command2_Click() {
  // Kinds other than polygon and line leave the text unchanged. Past this test, anything not a
  // polygon is a line, which the next call relies on.
  if (ShapType != kPolygon && ShapType != kLine) return;
  const std::optional<mo::Shape> shape = MeasuredShape(ShapType == kPolygon);
  if (!shape) return;
  const mo::CoordSys cs = MapLayer1 ? MapLayer1->CoordinateSystem() : mo::CoordSys();
  Text1->setText(vb::CStr(std::abs(MeasuredLength(*shape, cs))));
}

void frmInfoEdit::Command7_Click() {
  if (!mRs || mRs->Eof()) {
    Text1->clear();
    return;
  }
  const QVariant v = mRs->Fields(QStringLiteral("shape")).Value();
  const mo::Shape shape = v.canConvert<mo::Shape>() ? v.value<mo::Shape>() : mo::Shape();
  Text1->setText(SiZhiText(shape, MapLayer1 ? &*MapLayer1 : nullptr));
}

// Finds the outermost vertex on each side over all parts and returns four lines, each with a
// label, then the latitude and longitude text of that vertex. A shape that is neither polygon nor
// line gives an empty string.
QString frmInfoEdit::SiZhiText(const mo::Shape& shape, const mo::MapLayer* layer) {
  const mo::Parts* parts = shape.AsPolygon() ? &shape.AsPolygon()->Parts()
                           : shape.AsLine()  ? &shape.AsLine()->Parts()
                                             : nullptr;
  if (!parts) return QString();
  // East, south, west, north; a later vertex wins only strictly beyond.
  mo::Point side[4];
  // The starting bounds are meant to lose to the first vertex, which holds while coordinates stay
  // strictly within plus or minus 99999999.
  double best[4] = {-99999999, 99999999, 99999999, -99999999};
  for (int p = 0; p < parts->Count(); ++p) {
    const mo::Points points = parts->Item(p);
    for (int i = 0; i < points.Count(); ++i) {
      const mo::Point pt = points.Item(i);
      const double value[4] = {pt.X(), pt.Y(), pt.X(), pt.Y()};
      for (int k = 0; k < 4; ++k) {
        // East and north look for the largest value, south and west for the smallest. For (10,5),
        // (20,5), (20,0), east keeps (20,5) because the later 20 only ties, south takes (20,0),
        // and west and north both keep (10,5).
        const bool beyond = (k == 0 || k == 3) ? value[k] > best[k] : value[k] < best[k];
        if (beyond) {
          best[k] = value[k];
          side[k] = pt;
        }
      }
    }
  }
  static const QString labels[4] = {QStringLiteral("东至:"), QStringLiteral("南至:"),
                                    QStringLiteral("西至:"), QStringLiteral("北至:")};
  MoProjection& projection = myMoProjection();
  // A coordinate of exactly 0 has no degree text.
  auto dms = [&](double v) { return v == 0 ? QString() : projection.ToDms(v); };
  QStringList lines;
  for (int k = 0; k < 4; ++k) {
    // The whole vertex is converted, not just its extreme coordinate, since each geographic
    // coordinate can depend on both map coordinates. The comparison above therefore runs in the
    // layer's own system. If no point comes back, the unconverted coordinates are written.
    const mo::Shape carried = projection.GetGeoCoordSys_WGS84Object(layer, mo::Shape(side[k]));
    const mo::Point at = carried.AsPoint() ? *carried.AsPoint() : side[k];
    lines << labels[k] + dms(at.Y()) + QStringLiteral(",") + dms(at.X());
  }
  return lines.join(QLatin1Char('\n'));
}

// Stores the text and acts on the outcome. The refusals return early, so the window stays open
// with the typed text still counted as unsaved; only Saved and Shortened go on to the steps after
// the switch.
void frmInfoEdit::Command4_Click() {
  using FieldEditing::Outcome;
  const FieldEditing::Result r = FieldEditing::SaveValue(mRs, FieldName, Text1->text(), ProjectLayers);
  switch (r.outcome) {
    case Outcome::NotUpdatable:
      Hint(QStringLiteral("保存失败！"));
      return;
    case Outcome::TooWide:
      Hint(QStringLiteral("保存失败！文字长度超出字段宽度。"));
      return;
    case Outcome::Refused:
    case Outcome::Failed:
      Hint(r.Text);
      return;
    case Outcome::Saved:
    case Outcome::Shortened:
      break;
  }
  // Must precede close(), so that the stored text no longer counts as a pending edit when the
  // window goes.
  Edits->Saved();
  FieldEditing::ReloadOwner(OwnerForm);
  Hint(r.outcome == Outcome::Saved ? QStringLiteral("保存成功！") : QStringLiteral("保存失败！"));
  if (Check1->isChecked()) close();
}

void frmInfoEdit::closeEvent(QCloseEvent* e) {
  QDialog::closeEvent(e);
  // Hands the focus back to the window the editor was opened from, if there is one.
  if (OwnerForm) OwnerForm->activateWindow();
}
