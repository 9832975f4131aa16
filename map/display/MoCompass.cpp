#include "map/display/MoCompass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <cmath>
#include <utility>

#include "map/display/SettingsXml.h"
#include "map/display/frmCompassSet.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Map.h"
#include "platform/mo/Polygon.h"
#include "platform/vb/App.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Interaction.h"

namespace {

const QString kRoot = QStringLiteral("CompassSymbol");
const QString kTitle = QStringLiteral("提示");

// The top-right box, in twips from the control's top-left corner: its right
// edge this far from the control's right edge, its top this far down.
constexpr double kRightMargin = 200;
constexpr double kTopMargin = 300;
constexpr double kBoxWidth = 300;
constexpr double kBoxHeight = 500;
// A dragged box is at least this large on the screen (twips).
constexpr double kMinDragWidth = 200;
constexpr double kMinDragHeight = 400;

// Failures of the settings file are told once per run, whichever arrow
// meets them.
std::atomic<bool> gFileWarningTold{false};

using settings_xml::FindChild;
using settings_xml::ReadInt;

// A font size: a positive number.
bool ParseFontSize(const QString& text, double* out) {
  bool ok = false;
  const double d = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d) || d <= 0 || d > 32767) return false;
  *out = d;
  return true;
}

QString ColourText(int c) { return QString::number(c); }

}  // namespace

// ---- Creation and settings file -------------------------------------------

MoCompass::MoCompass(QObject* parent) : MoCompass(DefaultSettingsPath(), parent) {}

MoCompass::MoCompass(const QString& settingsPath, QObject* parent)
    : QObject(parent), mPath(settingsPath) {
  // The letter sits centred on the arrow's tip, above it, from the start, as
  // SetParameter places it; so the look does not shift when settings apply.
  mLetter.SetHorizontalAlignment(mo::moAlignCenter);
  mLetter.SetVerticalAlignment(mo::moAlignBottom);
  ReadSettings();
}

MoCompass::~MoCompass() {
  for (const auto& c : mConnections) disconnect(c);
  delete mForm.data();
}

QString MoCompass::DefaultSettingsPath() {
  return vb::App::Path() + QStringLiteral("/Model/CompassSymbol.XML");
}

void MoCompass::ForgetFileWarning() { gFileWarningTold = false; }

void MoCompass::Warn(const QString& prompt) {
  if (gFileWarningTold.exchange(true)) return;
  vb::MsgBox(prompt, vb::vbCritical, kTitle);
}

double MoCompass::FontSize() const { return mLetter.Font().pointSizeF(); }

MoCompass::Settings MoCompass::Current() const {
  Settings s;
  s.fontSize = FontSize();
  s.foreColor = mLetter.Color();
  s.leftColor = mLeftColor;
  s.rightColor = mRightColor;
  s.outlineColor = mOutlineColor;
  s.pegMap = mPegMap;
  return s;
}

void MoCompass::Apply(const Settings& s) {
  QFont f = mLetter.Font();
  f.setPointSizeF(s.fontSize);
  mLetter.SetFont(f);
  mLetter.SetColor(s.foreColor);
  mLeftColor = s.leftColor;
  mRightColor = s.rightColor;
  mOutlineColor = s.outlineColor;
  mPegMap = s.pegMap;
}

bool MoCompass::ReadFile(Settings* s, QString* refused) const {
  QString why;
  const std::optional<QDomDocument> doc = settings_xml::LoadFile(mPath, kRoot, &why);
  if (refused) *refused = why;
  if (!doc) return false;
  const QDomElement root = doc->documentElement();

  // A value that does not read as a number keeps its default: the element is
  // there, so the file is not replaced over it.
  bool all = true;
  QDomElement e = FindChild(root, QStringLiteral("FontSize"));
  if (e.isNull()) all = false; else ParseFontSize(e.text(), &s->fontSize);
  for (const auto& [name, value] : {std::pair{"ForeColor", &s->foreColor},
                                    std::pair{"CompassLeftColor", &s->leftColor},
                                    std::pair{"CompassRightColor", &s->rightColor},
                                    std::pair{"OutlineColor", &s->outlineColor}}) {
    e = FindChild(root, QLatin1String(name));
    if (e.isNull()) all = false; else ReadInt(e, value);
  }
  e = FindChild(root, QStringLiteral("PegMap"));
  if (e.isNull()) all = false; else s->pegMap = e.text().trimmed() == QStringLiteral("1");
  return all;
}

// Missing or incomplete: the defaults are written and read back once. When
// they cannot be written (or read back) the defaults stay in use.
void MoCompass::ReadSettings() {
  Settings s;
  QString refused;
  if (!ReadFile(&s, &refused)) {
    // Not read at all: kept aside, and the user told.
    if (!refused.isEmpty())
      settings_xml::Refuse(QStringLiteral("指北针设置文件"), mPath, refused, QStringLiteral("使用默认设置"));
    const Settings defaults;
    s = defaults;
    if (WriteSettings(defaults)) {
      Settings again;
      if (ReadFile(&again))
        s = again;
      else
        Warn(QStringLiteral("无法读取文件：\n") + mPath);
    }
  }
  Apply(s);
}

bool MoCompass::WriteSettings(const Settings& s) {
  const QString folder = QFileInfo(mPath).absolutePath();
  if (!QDir().mkpath(folder)) {
    Warn(QStringLiteral("系统无法创建目录：\n") + folder);
    return false;
  }
  // Every value is a number, so the document is written as text. The
  // declaration comes first, with nothing before it.
  auto line = [](const char* name, const QString& value) {
    return QStringLiteral("    <%1>%2</%1>\n").arg(QLatin1String(name), value);
  };
  QString text = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\n<CompassSymbol>\n");
  text += line("FontSize", QString::number(std::lrint(s.fontSize)));  // half to even
  text += line("ForeColor", ColourText(s.foreColor));
  text += line("CompassLeftColor", ColourText(s.leftColor));
  text += line("CompassRightColor", ColourText(s.rightColor));
  text += line("OutlineColor", ColourText(s.outlineColor));
  text += line("PegMap", s.pegMap ? QStringLiteral("1") : QStringLiteral("0"));
  text += QStringLiteral("</CompassSymbol>\n");
  const QByteArray body = text.toUtf8();

  QSaveFile file(mPath);
  if (!vb::FileModes::Open(file) || file.write(body) != body.size() || !file.commit()) {
    Warn(QStringLiteral("无法写入文件：\n") + mPath);
    return false;
  }
  return true;
}

// ---- Public operations ----------------------------------------------------

void MoCompass::ShowAtRightTop(bool show, double width, double height) {
  Q_UNUSED(width);
  Q_UNUSED(height);
  mTopRight = show;
  mVisible = show;
}

void MoCompass::Ini(mo::Map* map, QWidget* ownerForm) {
  Release();
  mMap = map;
  mOwner = ownerForm;
  mHasBox = false;
  mBox = mo::Rectangle();
  mArmed = false;
  if (map) {
    mConnections << connect(map, &mo::Map::MouseDown, this, &MoCompass::Map_MouseDown)
                 << connect(map, &mo::Map::MouseUp, this, &MoCompass::Map_MouseUp)
                 << connect(map, &mo::Map::AfterTrackingLayerDraw, this,
                            &MoCompass::Map_AfterTrackingLayerDraw);
  }
  if (ownerForm)
    mConnections << connect(ownerForm, &QObject::destroyed, this, &MoCompass::Release);

  // A fresh settings window, owned by the owner window so that it goes with it.
  delete mForm.data();
  mForm = new frmCompassSet(ownerForm);
  mForm->m_OwnerForm = ownerForm;
  mForm->MoCompass1 = this;
}

void MoCompass::OwnerLoaded() { Release(); }

// The map is let go: no drawing, no mouse, and every map-bound operation does
// nothing until the next Ini.
void MoCompass::Release() {
  for (const auto& c : mConnections) disconnect(c);
  mConnections.clear();
  mMap = nullptr;
}

void MoCompass::TickShowBox(bool on) {
  if (!mForm) return;
  mForm->KeyCheck2 = true;
  mForm->Check2->setChecked(on);
  mForm->KeyCheck2 = false;
}

void MoCompass::Draw(bool afterShowSetForm) {
  if (!mMap) return;
  mArmed = true;
  mVisible = true;
  mAfterShowSetForm = afterShowSetForm;
  TickShowBox(true);
}

void MoCompass::CancelDraw() {
  if (!mMap) return;
  mArmed = false;
}

void MoCompass::Show() {
  if (!mMap) return;
  mVisible = true;
  if (!mForm || !mForm->KeyCheck2) TickShowBox(true);
  mMap->Refresh();
}

void MoCompass::Hide() {
  if (!mMap) return;
  mVisible = false;
  if (!mForm || !mForm->KeyCheck2) TickShowBox(false);
  mMap->Refresh();
}

void MoCompass::ShowSetForm() {
  if (!mMap || !mForm) return;
  mForm->show();
  mForm->raise();

  // The list holds 2 to 50: a larger size shows as 50; a smaller one has no
  // entry and leaves the list without a choice.
  mForm->KeyCombo1 = true;
  const int size = std::min(50, int(std::floor(FontSize() + 0.5)));
  mForm->Combo1->setCurrentIndex(mForm->Combo1->findText(QString::number(size)));
  mForm->KeyCombo1 = false;

  mForm->Picture1->SetBackColor(mLetter.Color());
  mForm->Picture2->SetBackColor(mOutlineColor);
  mForm->Picture3->SetBackColor(mLeftColor);
  mForm->Picture4->SetBackColor(mRightColor);

  mForm->KeyCheck1 = true;
  mForm->Check1->setChecked(mPegMap);
  mForm->KeyCheck1 = false;

  TickShowBox(mVisible);
}

void MoCompass::SetParameter(qint16 myFontSize, int myForeColor, int myCompassLeftColor,
                             int myCompassRightColor, int myOutlineColor, bool myPegMap) {
  if (!mMap) return;
  mLetter.SetHorizontalAlignment(mo::moAlignCenter);
  mLetter.SetVerticalAlignment(mo::moAlignBottom);
  if (myFontSize > 0) {  // a font has no size of 0 or below
    QFont f = mLetter.Font();
    f.setPointSizeF(myFontSize);
    mLetter.SetFont(f);
  }
  mLetter.SetColor(myForeColor);
  mLeftColor = myCompassLeftColor;
  mRightColor = myCompassRightColor;
  mOutlineColor = myOutlineColor;
  mPegMap = myPegMap;
  mMap->Refresh();
  WriteSettings(Current());
}

// ---- Geometry ---------------------------------------------------------------

bool MoCompass::CanMeasure() const {
  if (!mMap) return false;
  const mo::Rectangle e = mMap->Extent();
  return !e.IsEmpty() && e.Width() > 0 && e.Height() > 0 && mMap->WidthTwips() > 0 &&
         mMap->HeightTwips() > 0;
}

void MoCompass::SetRightTopBox() {
  const double w = mMap->WidthTwips();
  const mo::Point bottomRight = mMap->ToMapPoint(w - kRightMargin, kTopMargin + kBoxHeight);
  const mo::Point topLeft = mMap->ToMapPoint(w - kRightMargin - kBoxWidth, kTopMargin);
  mBox = mo::Rectangle(topLeft.X(), topLeft.Y(), bottomRight.X(), bottomRight.Y());
  mHasBox = true;
  mRefExtent = mMap->Extent();
  mRefWidth = w;
  mRefHeight = mMap->HeightTwips();
}

mo::Point MoCompass::RescalePoint(const mo::Point& p) const {
  const mo::Rectangle& e0 = mRefExtent;
  const mo::Rectangle e1 = mMap->Extent();
  if (e0.IsEmpty() || !(e0.Width() > 0) || !(e0.Height() > 0)) return p;
  const double sx = (p.X() - e0.MinX()) * mRefWidth / e0.Width();
  const double sy = (e0.MaxY() - p.Y()) * mRefHeight / e0.Height();
  return mo::Point(e1.MinX() + sx * e1.Width() / mMap->WidthTwips(),
                   e1.MaxY() - sy * e1.Height() / mMap->HeightTwips());
}

// ---- Map events -----------------------------------------------------------

void MoCompass::Map_AfterTrackingLayerDraw(QPainter* hDC) {
  Q_UNUSED(hDC);
  if (!CanMeasure()) return;
  if (mTopRight) SetRightTopBox();
  if (!mVisible || !mHasBox) return;

  const double l = mBox.MinX(), r = mBox.MaxX(), t = mBox.MaxY(), b = mBox.MinY();
  const double w = r - l, h = t - b, m = l + w / 2;
  mo::Point apex(m, t), c1(l, b), notch(m, b + h / 3), c2(r, b);
  if (mPegMap) {
    apex = RescalePoint(apex);
    c1 = RescalePoint(c1);
    notch = RescalePoint(notch);
    c2 = RescalePoint(c2);
  }

  mo::Symbol fill;
  fill.SetSymbolType(mo::moFillSymbol);
  fill.SetStyle(mo::moSolidFill);
  fill.SetSize(1);
  fill.SetOutline(true);
  fill.SetOutlineColor(mOutlineColor);

  fill.SetColor(mRightColor);
  mMap->DrawShape(mo::Polygon(mo::Points{c2, notch, apex}), fill);
  fill.SetColor(mLeftColor);
  mMap->DrawShape(mo::Polygon(mo::Points{apex, c1, notch}), fill);
  mMap->DrawText(QStringLiteral("N"), apex, mLetter);
}

void MoCompass::Map_MouseDown(int button, int shift, double x, double y) {
  Q_UNUSED(button);
  Q_UNUSED(shift);
  Q_UNUSED(x);
  Q_UNUSED(y);
  if (!mArmed || !mMap || !CanMeasure()) return;
  QPointer<mo::Map> map(mMap);
  QPointer<MoCompass> self(this);
  const mo::Rectangle ext = map->Extent();
  const double w = map->WidthTwips(), h = map->HeightTwips();

  // The rubber band runs its own loop: the map or this arrow may go meanwhile.
  const mo::Rectangle r = map->TrackRectangle();
  if (!map || !self || mMap != map) return;
  if (r.IsEmpty()) {
    // Escape: the placement is given up and the box stays as it was.
    mArmed = false;
    return;
  }
  mRefExtent = ext;
  mRefWidth = w;
  mRefHeight = h;
  double left = r.MinX(), right = r.MaxX(), top = r.MaxY(), bottom = r.MinY();
  if (w * (right - left) / ext.Width() < kMinDragWidth)
    right = left + kMinDragWidth * ext.Width() / w;
  if (h * (top - bottom) / ext.Height() < kMinDragHeight)
    bottom = top - kMinDragHeight * ext.Height() / h;
  mBox = mo::Rectangle(left, top, right, bottom);
  mHasBox = true;
  map->Refresh();
  mArmed = false;
  // The rubber band takes the button's release, so the map raises no
  // mouse-up for it: the placement ends here.
  EndPlacement();
}

void MoCompass::Map_MouseUp(int button, int shift, double x, double y) {
  Q_UNUSED(button);
  Q_UNUSED(shift);
  Q_UNUSED(x);
  Q_UNUSED(y);
  if (!mArmed) return;
  EndPlacement();
}

void MoCompass::EndPlacement() {
  if (mAfterShowSetForm) ShowSetForm();
  Q_EMIT AfterCompassDraw();
}
