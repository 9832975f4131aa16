/*
 * Keeps a scale bar on a map control: it places the bar, chooses the length and number of its
 * segments, draws it and stores its settings in an XML file. Ini connects the object to the map's
 * mouse and drawing signals, and Release cuts them. Draw merely arms the placement; the next mouse
 * press tracks a rectangle into mBox, and the bar itself is painted whenever the tracking layer
 * has been drawn. mBox is in map coordinates, so the extent and control size recorded with it are
 * needed to hold a pegged bar at its place on the control. SetParameter takes new settings,
 * redraws and writes the file.
 */
#include "map/display/MoScaleBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <climits>
#include <cmath>

#include "foundation/VBFile.h"
#include "map/display/SettingsXml.h"
#include "map/display/frmScaleBarSet.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// Reading and writing share this root name, so that the file written is the one accepted.
const QString kRoot = QStringLiteral("ScaleBarSymbol");
const QByteArray kDeclaration = "<?xml version='1.0' encoding='utf-8'?>";

// Offsets of the bar below the box's top edge, in twips.
constexpr double kBarHeight = 60;
constexpr double kUnitLabelOffset = 120;
// The least room between two numbers under the bar.
constexpr double kNumberGap = 60;
constexpr double kNumberOffset = 130;
// A segment is 500 to 1000 twips wide, so even a tiny box has room for one.
constexpr double kMinAvailableWidth = 1000;
// The gap the bottom-right box keeps to the map's right edge; no text of the
// bar comes closer to that edge either.
constexpr double kRightMargin = 50;
// Colours are laid out 0x00BBGGRR, so the low byte is red.
constexpr int kRed = 0xFF;
constexpr int kBlack = 0;
// The segment search multiplies by at most 2.5 a step: this many steps cover
// every double.
constexpr int kMaxSearchSteps = 4096;
// Bounds both the conversion to int and the loop in GetSegmentCount.
constexpr int kMaxSegments = 1000000;

QFont DefaultTextFont() {
  QFont f(QStringLiteral("宋体"));
  f.setPointSizeF(9);
  return f;
}

// The unit the bar reckons in: the file stores any unit but 1 as 1000, so a
// unit of 0 or less reads as 1000.
int EffectiveUnit(int unit) { return unit > 0 ? unit : 1000; }

using settings_xml::AddChild;
using settings_xml::BoolText;
using settings_xml::FindChild;
using settings_xml::ReadBool;
using settings_xml::ReadInt;
using settings_xml::ReadReal;

// Makes every missing folder of the path; false when one cannot be made
// (or something that is not a folder stands in the way).
bool CreateFolderPath(const QString& folder) {
  // A path without a folder part needs nothing made.
  if (folder.isEmpty()) return true;
  return QDir().mkpath(QDir::fromNativeSeparators(folder));
}

// Colours also as unsigned 32-bit numbers (system colours 0x800000nn).
bool ReadColor(const QDomElement& e, int* out) {
  double d = 0;
  if (!ReadReal(e, &d)) return false;
  d = std::nearbyint(d);
  // The range spans signed and unsigned 32-bit numbers. 2147483663 (0x8000000F) keeps its bits and
  // becomes -2147483633.
  if (d < INT_MIN || d > double(UINT_MAX)) return false;
  *out = int(quint32(qint64(d)));
  return true;
}

// The form, the bar and the file write their numbers through this one conversion.
QString NumberText(double v) { return vb::CStr(QVariant(v)); }

// The width of a text in twips, as the map draws it on the screen.
double TextWidthTwips(const QString& text, const QFont& font) {
  return QFontMetricsF(font).horizontalAdvance(text) * vb::Screen::TwipsPerPixelX();
}

}  // namespace

// ---- Creation and binding -------------------------------------------------

MoScaleBar::MoScaleBar() : MoScaleBar(DefaultSettingsPath()) {}

MoScaleBar::MoScaleBar(const QString& settingsPath) : mPath(settingsPath) {
  // The font has to be set before the reading, which writes the values in memory to the file when
  // that is missing or incomplete.
  mSettings.TextFont = DefaultTextFont();
  ReadSettings(mPath);
}

MoScaleBar::~MoScaleBar() { Release(); }

QString MoScaleBar::DefaultSettingsPath() {
  return vb::App::Path() + QStringLiteral("/Model/ScaleBarSymbol.XML");
}

// Value switches the corner placement and the visibility together, so false also hides the bar.
// The sizes are twips and take effect at the next drawing; nothing is refreshed here.
void MoScaleBar::ShowAtRightBotton(bool Value, double Width, double Hight) {
  mRightBottom = Value;
  mShown = Value;
  mDefaultWidth = Width;
  mDefaultHeight = Hight;
}

void MoScaleBar::Ini(mo::Map* myMap, QWidget* OwnerForm1) {
  // Old connections go first; otherwise binding the same map twice would run each handler twice.
  Release();
  mOwnerForm = OwnerForm1;
  mMap = myMap;
  // An empty box draws nothing until the user places one or the bottom-right placement fills it.
  mBox = mo::Rectangle();
  // The form is made once and kept for later bindings.
  if (!mSetForm) mSetForm = std::make_unique<frmScaleBarSet>();
  mSetForm->MoScaleBar1 = this;
  mSetForm->SetOwnerForm(OwnerForm1);
  mArmed = false;
  if (myMap) {
    mConnections.push_back(
        connect(myMap, &mo::Map::MouseDown, this,
                [this](int b, int s, double x, double y) { Map1_MouseDown(b, s, x, y); }));
    mConnections.push_back(
        connect(myMap, &mo::Map::MouseUp, this,
                [this](int b, int s, double x, double y) { Map1_MouseUp(b, s, x, y); }));
    mConnections.push_back(connect(myMap, &mo::Map::AfterTrackingLayerDraw, this,
                                   [this](QPainter*) { Map1_AfterTrackingLayerDraw(); }));
  }
  // When the owner form is destroyed, the bar lets go of the map as well.
  if (OwnerForm1)
    mConnections.push_back(
        connect(OwnerForm1, &QObject::destroyed, this, [this] { OwnerForm_Unload(); }));
}

void MoScaleBar::Release() {
  // Only the connections kept here are cut. The null map then makes the commands and handlers
  // return at once, while the settings and the form stay.
  for (const QMetaObject::Connection& c : mConnections) disconnect(c);
  mConnections.clear();
  mMap = nullptr;
  mArmed = false;
}

void MoScaleBar::OwnerForm_Unload() { Release(); }

// ---- Commands ---------------------------------------------------------------

void MoScaleBar::Draw(bool AfterShowSetForm) {
  if (!mMap) return;
  // Nothing is drawn yet: the flag lets the next mouse press on the map start the rectangle.
  mArmed = true;
  mShown = true;
  mShowSetFormAfter = AfterShowSetForm;
}

void MoScaleBar::CancelDraw() {
  if (!mMap) return;
  // Only the arming is taken back; the visibility and the present box stay.
  mArmed = false;
}

void MoScaleBar::Show() {
  if (!mMap) return;
  mShown = true;
  // The bar is not painted here but in the handler that follows the tracking layer's drawing.
  mMap->TrackingLayer().Refresh(true);
}

void MoScaleBar::Hide() {
  if (!mMap) return;
  mShown = false;
  mMap->TrackingLayer().Refresh(true);
}

void MoScaleBar::ShowSetForm() {
  if (!mMap || !mSetForm) return;
  frmScaleBarSet& f = *mSetForm;
  const ScaleBarSettings& s = mSettings;
  f.Check1->setChecked(s.ShowPicture);
  f.Check2->setChecked(s.ShowText);
  f.Check3->setChecked(s.PegMap);
  f.Text1->setFont(s.TextFont);
  f.SetText1ForeColor(s.TextForeColor);
  f.Combo1->setCurrentIndex(s.Unit == 1 ? 1 : 0);
  if (s.SetScale) {
    f.Option1->setChecked(true);
  } else {
    f.Option2->setChecked(true);
    // setChecked emits no clicked signal, so the handler is called directly.
    f.Option2_Click();
  }
  const double scale = GetScale();
  // With SetScale on, the field offers the map's present scale; otherwise the stored value, but at
  // least 10, so a stored 5 shows as 10.
  f.Text2->setText(NumberText(s.SetScale ? scale : s.ScaleValue < 10 ? 10 : s.ScaleValue));
  f.Label1->setText(QStringLiteral("当前是  1 : ") + NumberText(scale));
  // A form already open has its fields renewed and comes to the front, without starting a second
  // modal loop.
  if (f.isVisible()) {
    f.raise();
    return;
  }
  f.exec();
}

void MoScaleBar::SetParameter(bool myPegMap, int myUnit, bool myShowText, bool myShowPicture,
                              const QFont& myTextFont, int myTextForeColor, double myScaleValue,
                              bool mySetScale) {
  // Without a map the new settings are neither taken nor saved.
  if (!mMap) return;
  mSettings.PegMap = myPegMap;
  mSettings.Unit = myUnit;
  mSettings.ShowText = myShowText;
  mSettings.ShowPicture = myShowPicture;
  mSettings.TextFont = myTextFont;
  mSettings.TextForeColor = myTextForeColor;
  mSettings.ScaleValue = myScaleValue;
  mSettings.SetScale = mySetScale;
  // The map is rescaled before the refresh, so that the bar is drawn for the new extent.
  if (mySetScale) SetScaleValue(myScaleValue);
  mMap->TrackingLayer().Refresh(true);
  WriteSettings(mPath);
}

void MoScaleBar::SetScaleValue(double newScale) {
  if (!mMap) return;
  const double current = GetScale();
  // Written as negations, these tests turn away NaN as well as zero and negative scales.
  if (!(current > 0) || !(newScale > 0) || !std::isfinite(newScale)) return;
  mo::Rectangle e = mMap->Extent();
  // The extent grows with the scale number: going from 10000 to 20000 scales it by 2.
  e.ScaleRectangle(newScale / current);
  mMap->SetExtent(e);
  mMap->TrackingLayer().Refresh(true);
}

double MoScaleBar::GetScale() const {
  if (!mMap) return 0;
  const mo::Rectangle e = mMap->Extent();
  const float width = float(mMap->WidthTwips());
  if (e.IsEmpty() || !(width > 0)) return 0;
  const float inches = width / 1440.0f;
  // The extent counts as metres, at 39.37 inches each, and the control has 1440 twips to the inch.
  // A width of 14400 twips is 10 inches; an extent 1005 wide gives 3956.685, cut to 3956.
  const double scale = std::floor(e.Width() * 39.37 / inches);
  return std::isfinite(scale) ? scale : 0;
}

// ---- Segments ---------------------------------------------------------------

double MoScaleBar::GetSegmentLength(int unit) const {
  if (!mMap) return 0;
  const mo::Rectangle e = mMap->Extent();
  const double width = mMap->WidthTwips();
  if (e.IsEmpty() || !(e.Width() > 0) || !std::isfinite(e.Width()) || !(width > 0)) return 0;
  // The search starts at one whole unit and walks round lengths up or down until a segment is 500
  // to 1000 twips wide. With 15000 twips showing 150000 metres and unit 1000, the lengths 1000,
  // 2000, 2500 and 5000 give 100, 200, 250 and 500 twips, so 5000 is returned.
  double a = EffectiveUnit(unit);
  int s = 0;
  for (int step = 0; step < kMaxSearchSteps; ++step) {
    const double w = width * a / e.Width();
    // Overflow, or a length sunk to zero, ends the search with 0, which the drawing takes as
    // nothing to show.
    if (!std::isfinite(w) || !(a > 0)) return 0;
    if (w >= 500 && w <= 1000) return a;
    if (w > 1000) {
      // Going down, the four steps give 1000, 500, 250, 200, 100 and then repeat a decade lower.
      switch (s) {
        case 0:
          a = a / 2;
          break;
        case 1:
          a = (a + a) / 4;
          break;
        case 2:
          a = a * 4 / 5;
          break;
        default:
          a = a * 5 / 10;
          break;
      }
    } else {
      // Going up, they give 1000, 2000, 2500, 5000, 10000. A step at most doubles or halves the
      // length and the accepted range spans a factor of two, so the search cannot jump over it.
      switch (s) {
        case 0:
          a = a + a;
          break;
        case 1:
          a = a / 2 * 2.5;
          break;
        case 2:
          a = a / 2.5 * 5;
          break;
        default:
          a = a / 5 * 10;
          break;
      }
    }
    s = (s + 1) % 4;
  }
  return 0;
}

int MoScaleBar::GetSegmentCount(double segmentLength, double availableWidth) const {
  if (!mMap) return 1;
  const mo::Rectangle e = mMap->Extent();
  const double width = mMap->WidthTwips();
  if (e.IsEmpty() || !(e.Width() > 0) || !(width > 0) || !(segmentLength > 0)) return 1;
  const double w = width * segmentLength / e.Width();
  if (!(w > 0) || !std::isfinite(w)) return 1;
  // An upper limit: the segments that cross the whole map, plus one.
  const double c = std::nearbyint(width / w + 1);
  if (!(c >= 2)) return 1;
  const int count = c > kMaxSegments ? kMaxSegments : int(c);
  // Returns the last count that still fits. Segments of 750 twips in 3200 available give 4, as
  // five would need 3750. One segment is returned even when it does not fit.
  for (int i = 2; i <= count; ++i)
    if (w * i > availableWidth) return i - 1;
  return count;
}

// ---- Placement --------------------------------------------------------------

void MoScaleBar::SetRightBottomBox() {
  if (!mMap) return;
  const double w = mMap->WidthTwips();
  const double h = mMap->HeightTwips();
  // The reference is the present view, so rescaling a pegged bar from it changes nothing.
  mReferenceExtent = mMap->Extent();
  mReferenceWidth = w;
  mReferenceHeight = h;
  // Control coordinates run downwards, so the height is the bottom edge. On a map of 15000 by
  // 10000 twips, a 3000 by 600 box spans (11950, 9400) to (14950, 10000).
  const mo::Point br = mMap->ToMapPoint(float(w - 50), float(h));
  const mo::Point tl = mMap->ToMapPoint(float(w - mDefaultWidth - 50), float(h - mDefaultHeight));
  mBox = mo::Rectangle(tl.X(), tl.Y(), br.X(), br.Y());
}

mo::Point MoScaleBar::RescalePoint(const mo::Point& point, const mo::Rectangle& reference,
                                   double referenceWidth, double referenceHeight) const {
  // Turns the point into twips from the reference view's top-left corner, then those twips into
  // the present extent. If 1000 map units filled 10000 twips, x = 200 lay at 2000 twips; with 500
  // units there now, starting at 0, it becomes 100. The caller must rule out an empty reference,
  // since its sizes are divisors.
  const mo::Rectangle e = mMap->Extent();
  const double w = mMap->WidthTwips();
  const double h = mMap->HeightTwips();
  const double x =
      e.MinX() +
      e.Width() * ((point.X() - reference.MinX()) * referenceWidth / reference.Width()) / w;
  // Measured from the top, because map y grows upwards and control y downwards.
  const double y =
      e.MaxY() -
      e.Height() * ((reference.MaxY() - point.Y()) * referenceHeight / reference.Height()) / h;
  return mo::Point(x, y);
}

double MoScaleBar::VerticalTwipsToMap(double twips) const {
  // Gives a distance, not a position: 60 twips on a map 10000 twips high that shows 5000 units are
  // 30 units.
  const double h = mMap->HeightTwips();
  return h > 0 ? twips * mMap->Extent().Height() / h : 0;
}

void MoScaleBar::Map1_MouseDown(int, int, double, double) {
  if (!mMap || !mArmed) return;
  // The new box is in the coordinates of this view, which a pegged bar is later rescaled from.
  mReferenceExtent = mMap->Extent();
  mReferenceWidth = mMap->WidthTwips();
  mReferenceHeight = mMap->HeightTwips();
  // Tracking runs until the drag ends, and the bar or the map may be destroyed meanwhile; both are
  // checked before any member is touched again.
  QPointer<MoScaleBar> self(this);
  QPointer<mo::Map> map(mMap);
  const mo::Rectangle r = map->TrackRectangle();
  if (!self || !map) return;
  // Escape cancels the drag and keeps the box there was.
  if (!r.IsEmpty()) mBox = r;
  // Disarmed before the follow-up, so that a release reaching Map1_MouseUp does not run it a
  // second time.
  mArmed = false;
  map->TrackingLayer().Refresh(true);
  // The drag ends with the button's release, which the tracking takes: what
  // the release of a placement does follows here.
  AfterPlacement();
}

void MoScaleBar::Map1_MouseUp(int, int, double, double) {
  if (!mMap || !mArmed) return;
  AfterPlacement();
}

void MoScaleBar::AfterPlacement() {
  // The settings form is modal and the bar may be gone when it closes. The signal goes out whether
  // or not the form was asked for.
  QPointer<MoScaleBar> self(this);
  if (mShowSetFormAfter) ShowSetForm();
  if (self) Q_EMIT AfterScaleBarDraw();
}

// ---- Drawing ----------------------------------------------------------------

void MoScaleBar::Map1_AfterTrackingLayerDraw() {
  // mDrawn lists what this pass drew, so it is emptied even when the pass ends early.
  mDrawn.clear();
  if (!mMap) return;
  // Worked out at each drawing, so that the corner follows zooming and resizing.
  if (mRightBottom) SetRightBottomBox();
  if (!mShown || mBox.IsEmpty()) return;
  const ScaleBarSettings& s = mSettings;
  if (!s.ShowText && !s.ShowPicture) return;

  const double length = GetSegmentLength(s.Unit);
  if (!(length > 0)) return;  // nothing shown, or a control of no size
  mo::Point corner;
  double width = 0;
  if (s.PegMap) {
    // These sizes are divisors in the rescaling.
    if (!(mReferenceExtent.Width() > 0) || !(mReferenceExtent.Height() > 0) ||
        !(mReferenceWidth > 0) || !(mReferenceHeight > 0))
      return;
    corner = RescalePoint(mo::Point(mBox.Left(), mBox.Top()), mReferenceExtent, mReferenceWidth,
                          mReferenceHeight);
    // A pegged bar measures its box in the view it was placed in, so its width in twips stays the
    // same when the map is zoomed.
    width = mBox.Width() * mReferenceWidth / mReferenceExtent.Width();
  } else {
    corner = mo::Point(mBox.Left(), mBox.Top());
    // An unpegged box belongs to the map, so its width in twips changes with the zoom.
    width = mBox.Width() * mMap->WidthTwips() / mMap->Extent().Width();
  }
  const double available = width < kMinAvailableWidth ? kMinAvailableWidth : width;
  const int n = GetSegmentCount(length, available);

  mo::TextSymbol caption;
  caption.SetFont(s.TextFont);
  caption.SetColor(s.TextForeColor);
  caption.SetHorizontalAlignment(mo::moAlignCenter);
  caption.SetVerticalAlignment(mo::moAlignCenter);
  mo::TextSymbol label;
  label.SetVerticalAlignment(mo::moAlignCenter);
  mo::Symbol fill;
  fill.SetSymbolType(mo::moFillSymbol);
  fill.SetStyle(mo::moSolidFill);
  fill.SetOutline(false);

  // Each text goes to the map and into mDrawn together, which keeps the record in step with the
  // picture.
  auto text = [this](const QString& t, const mo::Point& at, const mo::TextSymbol& symbol) {
    mMap->DrawText(t, at, symbol);
    mDrawn.push_back({t, at, mo::Rectangle(), symbol.Color()});
  };

  // On paper the map's own scale is the one it is printed at.
  const double printed = mMap->PrintScale();
  // With SetScale off the caption shows the stored value. Otherwise it takes the print scale, or
  // GetScale when that is not positive.
  const double value = !s.SetScale ? s.ScaleValue : printed > 0 ? std::round(printed) : GetScale();
  const QString captionText = QStringLiteral("比例尺 1：") + NumberText(value);
  const int unit = EffectiveUnit(s.Unit);

  // Where the bar starts and ends on the control, in twips.
  double startX = 0, endX = 0;
  {
    // Both ends are needed in twips, because text widths and the map's edge are measured in them;
    // y is not used.
    double y = 0;
    mMap->FromMapPoint(corner, &startX, &y);
    mMap->FromMapPoint(mo::Point(corner.X() + n * length, corner.Y()), &endX, &y);
  }
  // At the bottom right, the last number (centred under the bar's end) or
  // the caption (over its middle) would run past the map's right edge: the
  // whole bar moves left by as much, keeping the margin of the box, so that
  // every text stays inside the map and the numbers keep their spacing. A
  // bar placed by the user stays where it was put.
  if (mRightBottom) {
    // Starts far to the left, so that whichever text is shown sets the limit.
    double right = -1e300;
    if (s.ShowPicture)
      right = endX + TextWidthTwips(NumberText(length / unit * n), label.Font()) / 2;
    if (s.ShowText)
      right = std::max(right, (startX + endX) / 2 + TextWidthTwips(captionText, s.TextFont) / 2);
    const double over = right - (mMap->WidthTwips() - kRightMargin);
    // The excess is turned into map units by the bar's own ratio: a bar of 1000 units over 3000
    // twips that runs 150 over moves left by 50 units.
    if (over > 0 && endX > startX)
      corner = mo::Point(corner.X() - over * n * length / (endX - startX), corner.Y());
  }

  if (s.ShowText) {
    // The caption's centre lies one text height above the box's top edge, or on the edge when
    // there is no form to measure with.
    const double h = mSetForm ? mSetForm->StringHeight(QStringLiteral("比例尺"), s.TextFont) : 0;
    text(captionText, mo::Point(corner.X() + n * length / 2, corner.Y() + VerticalTwipsToMap(h)),
         caption);
  }
  if (s.ShowPicture) {
    // EffectiveUnit replaces only zero and negative units, so a unit such as 10 reaches the last
    // case.
    const QString unitText = unit == 1000 ? QStringLiteral("km")
                             : unit == 1  ? QStringLiteral("m")
                                          : QStringLiteral("no");
    text(unitText, mo::Point(corner.X(), corner.Y() - VerticalTwipsToMap(kUnitLabelOffset)), label);
    const double barBottom = corner.Y() - VerticalTwipsToMap(kBarHeight);
    const double numberY = corner.Y() - VerticalTwipsToMap(kNumberOffset);
    // Numbers wider than a segment would run into each other: then only
    // every k-th is written, counted back from the last, so that they keep
    // apart (the bar itself keeps all its segments).
    int every = 1;
    // Moving the bar left does not change the distance between its ends, so the earlier positions
    // still serve.
    const double segment = n > 0 ? (endX - startX) / n : 0;
    const double widest = TextWidthTwips(NumberText(length / unit * n), label.Font()) + kNumberGap;
    // For segments of 600 twips and a width of 1300 with the gap, every third number is written:
    // with 7 segments those at 1, 4 and 7.
    if (segment > 0 && widest > segment) every = static_cast<int>(std::ceil(widest / segment));
    for (int i = 1; i <= n; ++i) {
      const double x0 = corner.X() + (i - 1) * length;
      const double x1 = corner.X() + i * length;
      // Numbers are in units: a length of 250 with unit 1000 gives 0.25, 0.5, 0.75.
      if ((n - i) % every == 0) text(NumberText(length / unit * i), mo::Point(x1, numberY), label);
      const mo::Rectangle segment(x0, corner.Y(), x1, barBottom);
      // Alternating colours set neighbouring segments apart, starting with red.
      fill.SetColor(i % 2 == 1 ? kRed : kBlack);
      mMap->DrawShape(segment, fill);
      mDrawn.push_back({QString(), mo::Point(), segment, fill.Color()});
    }
  }
}

// ---- Settings file ------------------------------------------------------------

void MoScaleBar::ReadSettings(const QString& path) {
  QString refused;
  // A complete file is taken as it is and not rewritten.
  if (ReadSettingsOnce(path, &refused)) return;
  // Not read at all: kept aside, and the user told.
  if (!refused.isEmpty())
    settings_xml::Refuse(QStringLiteral("比例尺设置文件"), path, refused, QStringLiteral("使用默认设置"));
  // Missing or incomplete: written whole from what is in memory, read once more.
  if (!WriteSettings(path)) return;
  // The result is not needed: elements that cannot be read leave the values in memory standing.
  ReadSettingsOnce(path);
}

bool MoScaleBar::ReadSettingsOnce(const QString& path, QString* refused) {
  QString why;
  const std::optional<QDomDocument> doc = settings_xml::LoadFile(path, kRoot, &why);
  if (refused) *refused = why;
  // Without a document the settings stay untouched.
  if (!doc) return false;
  const QDomElement root = doc->documentElement();

  // Every element that is there is taken, so that a rewrite keeps all that
  // the file held.
  auto child = [&root](const char* name) { return FindChild(root, QLatin1String(name)); };
  ScaleBarSettings& s = mSettings;
  bool complete = ReadBool(child("PegMap"), &s.PegMap);
  // &= evaluates its right side even after a failure, so the later elements are still read; &&
  // would stop at the first gap.
  complete &= ReadInt(child("Unit"), &s.Unit);
  complete &= ReadReal(child("ScaleValue"), &s.ScaleValue);
  complete &= ReadBool(child("SetScale"), &s.SetScale);
  complete &= ReadBool(child("ShowText"), &s.ShowText);
  complete &= ReadBool(child("ShowPicture"), &s.ShowPicture);
  complete &= ReadColor(child("TextForeColor"), &s.TextForeColor);
  const QDomElement group = child("TextFont");
  // Without a font group the font in memory stays, while the values read above are kept.
  if (group.isNull()) return false;
  // Parts the file lacks keep the default font's values.
  QFont font = DefaultTextFont();
  auto part = [&group](const char* name) { return FindChild(group, QLatin1String(name)); };
  const QDomElement name = part("Name");
  // A missing name makes the file incomplete; an empty one counts as present and leaves the
  // default family.
  if (name.isNull())
    complete = false;
  else if (!name.text().isEmpty())
    font.setFamily(name.text());
  double size = 0;
  // A point size has to be above zero; anything else counts as missing.
  if (ReadReal(part("Size"), &size) && size > 0)
    font.setPointSizeF(size);
  else
    complete = false;
  bool on = false;
  if (ReadBool(part("Italic"), &on))
    font.setItalic(on);
  else
    complete = false;
  if (ReadBool(part("Bold"), &on))
    font.setBold(on);
  else
    complete = false;
  if (ReadBool(part("Underline"), &on))
    font.setUnderline(on);
  else
    complete = false;
  if (ReadBool(part("Strikethrough"), &on))
    font.setStrikeOut(on);
  else
    complete = false;
  // Taken even when parts were missing, so that the rewrite keeps the ones that were found.
  s.TextFont = font;
  return complete;
}

bool MoScaleBar::WriteSettings(const QString& path) {
  const QString folder = myVBFile().ToPath(path);
  if (!CreateFolderPath(folder)) {
    ReportWriteFailure(QStringLiteral("系统无法创建目录：\n") + folder);
    return false;
  }
  const ScaleBarSettings& s = mSettings;
  // The text is built in memory first, so the file is not opened until its content is whole.
  QString body;
  QXmlStreamWriter w(&body);
  w.setAutoFormatting(true);
  w.writeStartElement(kRoot);
  AddChild(w, QStringLiteral("PegMap"), BoolText(s.PegMap));
  // Any unit but 1 goes out as 1000, the same two choices the form offers.
  AddChild(w, QStringLiteral("Unit"),
               s.Unit == 1 ? QStringLiteral("1") : QStringLiteral("1000"));
  AddChild(w, QStringLiteral("ShowText"), BoolText(s.ShowText));
  AddChild(w, QStringLiteral("ShowPicture"), BoolText(s.ShowPicture));
  AddChild(w, QStringLiteral("TextForeColor"), QString::number(s.TextForeColor));
  AddChild(w, QStringLiteral("ScaleValue"), NumberText(s.ScaleValue));
  AddChild(w, QStringLiteral("SetScale"), BoolText(s.SetScale));
  settings_xml::WriteFont(w, QStringLiteral("TextFont"), s.TextFont);
  w.writeEndElement();

  // QSaveFile writes to a temporary file and replaces the real one at commit, so a failed write
  // leaves the old settings in place.
  QSaveFile file(path);
  // The declaration promises UTF-8, so the body has to be encoded the same way.
  const QByteArray bytes = kDeclaration + '\n' + body.toUtf8() + '\n';
  // The tests run in order and stop at the first failure; a short write is never committed.
  if (!vb::FileModes::Open(file) || file.write(bytes) != bytes.size() || !file.commit()) {
    ReportWriteFailure(QStringLiteral("无法写入文件：\n") + path);
    return false;
  }
  return true;
}

// Told once: the bar goes on with the values in memory.
void MoScaleBar::ReportWriteFailure(const QString& prompt) {
  if (mWriteFailureTold) return;
  // Set before the message box opens, so that a failure while it is showing does not bring up a
  // second one.
  mWriteFailureTold = true;
  vb::MsgBox(prompt, vb::vbExclamation, QStringLiteral("提示"));
}
