/*
 * Draws a push button with four looks into an off-screen image and turns mouse and key events into
 * signals with positions in twips. PrintB is the centre: setters, resizing and mouse events call
 * it to redraw the whole surface, it ends by having SetText lay picture and caption on top, and
 * paintEvent merely copies the result. mPressedWithLeft and mHovering carry the state from one
 * event to the next. The yellow balloon is a separate object, a child of its widget, that watches
 * the widget's events through an event filter.
 */
#include "foundation/ROButton.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/vb/Screen.h"

namespace {

// The surface's own back colour (&H00D7D7D7).
const QColor kBack(0xD7, 0xD7, 0xD7);
constexpr int kSkinW = 18, kSkinH = 21;  // pixels: 270 × 315 twips at 15 twips a pixel
constexpr double kSkinTwips = 15.0;       // twips per skin pixel
constexpr double kCorner = 45.0;          // twips

const QString kBalloonName = QStringLiteral("ROBalloonTip");

double Tpx() { return vb::Screen::TwipsPerPixelX(); }
double Tpy() { return vb::Screen::TwipsPerPixelY(); }

// The bits add up, so left and right together give 3. Press and release pass the one button that
// changed, a move passes those held down.
short ButtonCode(Qt::MouseButtons b) {
  return short((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
               (b & Qt::MiddleButton ? 4 : 0));
}
short ShiftCode(Qt::KeyboardModifiers m) {
  return short((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
               (m & Qt::AltModifier ? 4 : 0));
}

// One skin, drawn pixel by pixel: a frame with its corner pixels cut (or
// filled), a fill, and the lines that give the look its depth.
struct SkinLook {
  QColor fill;
  QColor top, left, right, bottom;  // outer lines
  QColor innerTop, innerLeft, innerRight, innerBottom;  // invalid: none
  QColor corner;                    // invalid: transparent
};

// The lines run from pixel 1 to the last but one and leave out the corners, which are set at the
// end. Inner columns are drawn after inner rows, so a column's colour wins where they meet.
QImage DrawSkin(const SkinLook& k) {
  QImage img(kSkinW, kSkinH, QImage::Format_ARGB32);
  img.fill(k.fill);
  const int r = kSkinW - 1, b = kSkinH - 1;
  auto row = [&](int y, const QColor& c) {
    if (c.isValid())
      for (int x = 1; x < r; ++x) img.setPixelColor(x, y, c);
  };
  auto col = [&](int x, const QColor& c) {
    if (c.isValid())
      for (int y = 1; y < b; ++y) img.setPixelColor(x, y, c);
  };
  row(1, k.innerTop);
  row(b - 1, k.innerBottom);
  col(1, k.innerLeft);
  col(r - 1, k.innerRight);
  row(0, k.top);
  row(b, k.bottom);
  col(0, k.left);
  col(r, k.right);
  // A transparent corner lets the surface's back colour show through when PrintB draws the skin
  // over it; this is why the image has an alpha channel.
  const QColor corner = k.corner.isValid() ? k.corner : QColor(0, 0, 0, 0);
  for (const QPoint p : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
    img.setPixelColor(p, corner);
  // The curve: the pixel inside each cut corner takes the frame.
  if (!k.corner.isValid()) {
    img.setPixelColor(1, 1, k.left);
    img.setPixelColor(r - 1, 1, k.right);
    img.setPixelColor(1, b - 1, k.left);
    img.setPixelColor(r - 1, b - 1, k.right);
  }
  return img;
}

// The array is indexed by the look's own enum value, the same number PrintB passes to Skin.
std::array<QImage, 4> MakeSkins() {
  const QColor none;
  const QColor disabledFrame(0xC6, 0xC3, 0xBE), normalFrame(0x76, 0x76, 0x76);
  std::array<QImage, 4> s;
  s[ROButton::Disabled] = DrawSkin({QColor(0xF7, 0xF4, 0xEF), disabledFrame, disabledFrame,
                                    disabledFrame, disabledFrame, none, none, none, none, none});
  s[ROButton::Normal] = DrawSkin({QColor(0xFA, 0xFA, 0xFA), normalFrame, normalFrame, normalFrame,
                                  normalFrame, none, none, none, none, none});
  // Raised: light top and left, dark right and bottom with a soft inner line.
  s[ROButton::Hover] =
      DrawSkin({Qt::white, QColor(0x8F, 0x8F, 0x8F), QColor(0x8F, 0x8F, 0x8F),
                QColor(0x5C, 0x5C, 0x5C), QColor(0x5C, 0x5C, 0x5C), none, none,
                QColor(0xD1, 0xD1, 0xD1), QColor(0xD1, 0xD1, 0xD1), none});
  // Sunken: dark top and left with a light inner line, lighter right and
  // bottom, opaque corners.
  s[ROButton::Pressed] =
      DrawSkin({Qt::white, QColor(0x86, 0x86, 0x86), QColor(0x86, 0x86, 0x86),
                QColor(0xAB, 0xAB, 0xAB), QColor(0xAB, 0xAB, 0xAB), QColor(0xDD, 0xDD, 0xDD),
                QColor(0xDD, 0xDD, 0xDD), none, none, QColor(0xD6, 0xD6, 0xD6)});
  return s;
}

}  // namespace

// ---- balloon tip ---------------------------------------------------------------

ROBalloonTip::ROBalloonTip(QWidget* target) : QObject(target), mTarget(target) {
  // Of finds the tip by this name among the target's direct children, which is how a widget keeps
  // a single tip. As a child, the tip is destroyed with its target.
  setObjectName(kBalloonName);
  target->installEventFilter(this);
}

ROBalloonTip* ROBalloonTip::Of(QWidget* target) {
  return target ? target->findChild<ROBalloonTip*>(kBalloonName, Qt::FindDirectChildrenOnly)
                : nullptr;
}

// A second call for the same widget reuses its tip and changes the text, also in a popup that has
// already been made. An empty text keeps the tip but stops it from being shown; a null target
// gives null.
ROBalloonTip* ROBalloonTip::Assign(QWidget* target, const QString& text) {
  if (!target) return nullptr;
  ROBalloonTip* tip = Of(target);
  if (!tip) tip = new ROBalloonTip(target);
  tip->mText = text;
  if (tip->mPopup) tip->mPopup->setText(text);
  return tip;
}

bool ROBalloonTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mTarget) {
    switch (event->type()) {
      // Returning true consumes the event even when the text is empty, so the widget's own tool
      // tip handling does not run. The other events only hide the popup and go on to the widget.
      case QEvent::ToolTip:
        if (!mText.isEmpty()) ShowAt(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
      case QEvent::Leave:
      case QEvent::Hide:
      case QEvent::MouseButtonPress:
        HidePopup();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

// The label is made on the first showing and reused after that. Its width is capped at 80 pixels
// with word wrap, so a longer text grows downwards, and adjustSize has to follow setText to fit
// the new text. The offset puts it 20 pixels below the pointer.
void ROBalloonTip::ShowAt(const QPoint& globalPos) {
  if (!mPopup) {
    mPopup = new QLabel(mTarget, Qt::ToolTip | Qt::FramelessWindowHint);
    mPopup->setObjectName(QStringLiteral("ROBalloonPopup"));
    mPopup->setWordWrap(true);
    mPopup->setMaximumWidth(80);
    mPopup->setMargin(3);
    mPopup->setAutoFillBackground(true);
    QPalette p = mPopup->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    p.setColor(QPalette::WindowText, Qt::black);
    mPopup->setPalette(p);
  }
  mPopup->setText(mText);
  mPopup->adjustSize();
  mPopup->move(globalPos + QPoint(0, 20));
  mPopup->show();
}

void ROBalloonTip::HidePopup() {
  if (mPopup) mPopup->hide();
}

// ---- the button ----------------------------------------------------------------

ROButton::ROButton(QWidget* parent) : QWidget(parent), mForeColor(ButtonTextColor()) {
  // Tells Qt not to erase the background before painting, which holds because the surface is
  // opaque and paintEvent covers the widget with it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and the hover look would not
  // appear.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  PrintB(Normal);
}

ROButton::ROButton(const QString& caption, const QString& toolTip, QWidget* parent)
    : ROButton(parent) {
  SetCaption(caption);
  SetMyToolTip(toolTip);
}

ROButton::~ROButton() = default;

// The skins are drawn once, on first use, and shared by the buttons. The index is clamped to 0..3,
// so the lookup stays within the array.
const QImage& ROButton::Skin(int index) {
  static const std::array<QImage, 4> skins = MakeSkins();
  return skins[size_t(qBound(0, index, 3))];
}

QColor ROButton::ButtonTextColor() { return QApplication::palette().color(QPalette::ButtonText); }

QFont ROButton::AmbientFont() const {
  return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void ROButton::SetPicture(const QPixmap& picture) {
  mPicture = picture;
  updateGeometry();
  PrintB(Normal);
}

void ROButton::SetStyle(int style) {
  mStyle = style;
  PrintB(Normal);
}

void ROButton::SetFont(const QFont& f) {
  setFont(f);  // the font change redraws
}

void ROButton::SetForeColor(const QColor& c) {
  mForeColor = c;
  PrintB(Normal);
}

void ROButton::SetEnabled(bool on) {
  setEnabled(on);
  PrintB(Normal);
}

void ROButton::SetCaption(const QString& caption) {
  mCaption = caption;
  updateGeometry();
  PrintB(Normal);
}

void ROButton::SetMyToolTip(const QString& text) {
  mToolTip = text;
  AssignToolTip(this, text);
  PrintB(Normal);
}

// The surface is kept in device pixels: a 100×30 widget at a ratio of 1.5 gets a 150×45 image, and
// the ratio set on it lets the drawing go on in widget pixels. The minimum of 1×1 is needed
// because an image of zero size is null and cannot be painted on.
void ROButton::EnsureSurface() {
  const QSize px = size().expandedTo(QSize(1, 1));
  const qreal dpr = devicePixelRatioF();
  if (mSurface.isNull() || mSurface.size() != px * dpr) {
    mSurface = QImage(px * dpr, QImage::Format_RGB32);
    mSurface.setDevicePixelRatio(dpr);
  }
}

void ROButton::UserControl_Resize() { PrintB(Normal); }

// Callers ask for Normal and need not check the enabled state, since Normal turns into Disabled
// here for a disabled widget. A value outside the range is drawn as Normal.
void ROButton::PrintB(int s) {
  EnsureSurface();
  mSurface.fill(kBack);
  int skin = s;
  if (s == Normal) skin = isEnabled() ? Normal : Disabled;
  if (skin < Disabled || skin > Pressed) skin = Normal;
  mDrawnSkin = skin;

  const QImage& img = Skin(skin);
  const double W = width() * Tpx(), H = height() * Tpy();
  QPainter p(&mSurface);
  // Twips on the surface to pixels; skin twips to skin pixels.
  auto dest = [&](double x, double y, double w, double h) {
    return QRectF(x / Tpx(), y / Tpy(), w / Tpx(), h / Tpy());
  };
  auto src = [](double x, double y, double w, double h) {
    return QRectF(x / kSkinTwips, y / kSkinTwips, w / kSkinTwips, h / kSkinTwips);
  };
  const double c = kCorner;
  struct Part { QRectF to, from; };
  // The skin is cut into nine parts so that its frame keeps its thickness: corners stay 45 twips
  // square, edges stretch one way and the centre both ways. At 15 twips a pixel, an 81×25 pixel
  // button is 1215×375 twips, so the centre's 12×15 skin pixels are stretched to 1125×285 twips,
  // or 75×19 pixels.
  const Part parts[] = {
      {dest(0, 0, c, c), src(0, 0, 45, 45)},
      {dest(W - c, 0, c, c), src(225, 0, 45, 45)},
      {dest(W - c, H - c, c, c), src(225, 270, 45, 45)},
      {dest(0, H - c, c, c), src(0, 270, 45, 45)},
      {dest(c, 0, W - 2 * c, c), src(45, 0, 180, 45)},
      {dest(W - c, c, c, H - 2 * c), src(225, 45, 45, 225)},
      {dest(0, c, c, H - 2 * c), src(0, 45, 45, 225)},
      {dest(c, H - c, W - 2 * c, c), src(45, 270, 180, 45)},
      {dest(c, c, W - 2 * c, H - 2 * c), src(45, 45, 180, 225)},
  };
  // A button no wider or higher than two corners (90 twips) leaves nothing for the stretched
  // parts, whose size would be zero or negative.
  for (const Part& part : parts)
    if (part.to.width() > 0 && part.to.height() > 0) p.drawImage(part.to, img, part.from);
  // Must end before SetText, which opens its own painter on the same image; an image takes one
  // active painter at a time.
  p.end();
  SetText(mCaption);
  update();
}

// Works in twips throughout and draws nothing itself. A single item is centred; with both, the
// style decides, and a style other than the two handled places neither.
ROButton::Placement ROButton::Place(double W, double H, bool hasPicture, double PW, double PH,
                                    bool hasCaption, double TW, double TH, int style) {
  Placement at;
  if (!hasPicture && !hasCaption) return at;
  if (hasPicture && !hasCaption) {
    at.picture = true;
    at.pictureAt = {(W - PW) / 2, (H - PH) / 2};
  } else if (!hasPicture) {
    at.caption = true;
    at.captionAt = {(W - TW) / 2, (H - TH) / 2};
  } else if (style == PictureLeft) {
    // The free width is split into three equal gaps: with W 1215, PW 240 and TW 600, G is 375, the
    // picture starts at 125 and the caption at 490, leaving 125 on the right. When the content is
    // too wide G is negative, and the excess is shared the same way, as overhang on both sides and
    // overlap in the middle.
    const double G = W - PW - TW;
    at.picture = at.caption = true;
    at.pictureAt = {G / 3, (H - PH) / 2};
    at.captionAt = {PW + 2 * G / 3, (H - TH) / 2};
  } else if (style == PictureAbove) {
    const double G = H - PH - TH;
    at.picture = at.caption = true;
    at.pictureAt = {(W - PW) / 2, G / 3};
    at.captionAt = {(W - TW) / 2, PH + 2 * G / 3};
  }
  return at;
}

void ROButton::SetText(const QString& Caption) {
  if (mSurface.isNull()) return;
  const bool hasPicture = !mPicture.isNull();
  const QFontMetricsF fm(font());
  const double TW = fm.horizontalAdvance(Caption) * Tpx(), TH = fm.height() * Tpy();
  const double PW = mPicture.width() * Tpx(), PH = mPicture.height() * Tpy();
  const Placement at = Place(width() * Tpx(), height() * Tpy(), hasPicture, PW, PH,
                             !Caption.isEmpty(), TW, TH, mStyle);
  QPainter p(&mSurface);
  if (at.picture)
    p.drawPixmap(QPointF(at.pictureAt.x() / Tpx(), at.pictureAt.y() / Tpy()), mPicture);
  // drawText takes the baseline, while Place gives the top of the text, so the ascent is added.
  if (at.caption) {
    p.setFont(font());
    p.setPen(mForeColor);
    p.drawText(QPointF(at.captionAt.x() / Tpx(), at.captionAt.y() / Tpy() + fm.ascent()), Caption);
  }
}

void ROButton::AssignToolTip(QWidget* hTarget, const QString& sMessage) {
  ROBalloonTip::Assign(hTarget, sMessage);
}

// Acts as a left click from code, without MouseDown or MouseUp. It sets mPressedWithLeft as a real
// press would, so Enter works afterwards, and a disabled button ignores it.
void ROButton::click() {
  if (!isEnabled()) return;
  mPressedWithLeft = true;
  mHovering = false;
  PrintB(Normal);
  Q_EMIT Click();
}

// A missing key gets its default, which for Enabled is false and for the caption the text "0". The
// defaults must match the ones WriteProperties leaves out, or a saved button would come back
// different.
void ROButton::ReadProperties(const QVariantMap& bag) {
  SetStyle(bag.value(QStringLiteral("style"), 0).toInt());
  SetEnabled(bag.value(QStringLiteral("Enabled"), false).toBool());
  SetCaption(bag.value(QStringLiteral("caption"), QStringLiteral("0")).toString());
  const QVariant f = bag.value(QStringLiteral("Font"));
  SetFont(f.canConvert<QFont>() && f.isValid() ? f.value<QFont>() : AmbientFont());
  SetPicture(bag.value(QStringLiteral("Picture")).value<QPixmap>());
  const QVariant c = bag.value(QStringLiteral("ForeColor"));
  SetForeColor(c.isValid() ? c.value<QColor>() : ButtonTextColor());
  SetMyToolTip(bag.value(QStringLiteral("MyToolTip")).toString());
}

QVariantMap ROButton::WriteProperties() const {
  QVariantMap bag;
  if (mStyle != 0) bag.insert(QStringLiteral("style"), mStyle);
  if (!mPicture.isNull()) bag.insert(QStringLiteral("Picture"), mPicture);
  if (mCaption != QStringLiteral("0")) bag.insert(QStringLiteral("caption"), mCaption);
  if (font() != AmbientFont()) bag.insert(QStringLiteral("Font"), font());
  if (mForeColor != ButtonTextColor()) bag.insert(QStringLiteral("ForeColor"), mForeColor);
  if (!mToolTip.isEmpty()) bag.insert(QStringLiteral("MyToolTip"), mToolTip);
  // Written without a test, because a bag lacking it reads back as disabled.
  bag.insert(QStringLiteral("Enabled"), isEnabled());
  return bag;
}

QSize ROButton::sizeHint() const {
  const QFontMetrics fm(font());
  const int text = mCaption.isEmpty() ? 0 : fm.horizontalAdvance(mCaption);
  const int pic = mPicture.isNull() ? 0 : mPicture.width();
  // The minimum is 1215×375 twips. At 15 twips a pixel, a 60 pixel text with a 16 pixel picture
  // needs 60 + 16 + 24 = 100 pixels, which exceeds the minimum of 81.
  const int w = qMax(vb::Screen::PxX(1215), text + pic + vb::Screen::PxX(360));
  const int h = std::max({vb::Screen::PxY(375), fm.height() + vb::Screen::PxY(120),
                      mPicture.height() + vb::Screen::PxY(120)});
  return {w, h};
}

// ---- events --------------------------------------------------------------------

void ROButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPointF(0, 0), mSurface);
}

void ROButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The surface still has the old size here; PrintB replaces it before paintEvent copies it.
  UserControl_Resize();
}

void ROButton::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AssignToolTip(this, mToolTip);
  PrintB(Normal);
}

void ROButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt also sends EnabledChange when a parent is enabled or disabled, so the look follows without
  // a call to SetEnabled. A new font changes the size hint too, hence updateGeometry.
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    PrintB(Normal);
  }
}

QPointF ROButton::Twips(const QPointF& px) const { return {px.x() * Tpx(), px.y() * Tpy()}; }

// The far edges count as inside: on an 81 pixel wide button at 15 twips a pixel, x = 1215 is still
// on it.
bool ROButton::Outside(const QPointF& t) const {
  return t.x() < 0 || t.x() > width() * Tpx() || t.y() < 0 || t.y() > height() * Tpy();
}

void ROButton::mousePressEvent(QMouseEvent* event) {
  const QPointF t = Twips(event->position());
  Q_EMIT MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), float(t.x()),
                   float(t.y()));
  if (event->button() == Qt::LeftButton) {
    PrintB(Pressed);
    mPressedWithLeft = true;
  } else {
    // A press of another button while the left one is held cancels the click that the left release
    // would have given.
    mPressedWithLeft = false;
  }
}

void ROButton::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF t = Twips(event->position());
  Q_EMIT MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), float(t.x()),
                 float(t.y()));
  // Reset along with the Normal look, so the next move over the button draws the hover look again.
  mHovering = false;
  PrintB(Normal);
  // A click is a press and release on the control; a release after leaving
  // it is none.
  if (event->button() == Qt::LeftButton && mPressedWithLeft && !Outside(t)) Q_EMIT Click();
}

void ROButton::mouseMoveEvent(QMouseEvent* event) {
  const QPointF t = Twips(event->position());
  Q_EMIT MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), float(t.x()),
                   float(t.y()));
  // While a button is held, Qt keeps sending moves to this widget even beyond its edges, so
  // leaving has to be found from the position. Inside, mHovering limits the redraw to the first
  // move.
  if (Outside(t)) {
    PrintB(Normal);
    mHovering = false;
  } else if (!mHovering) {
    PrintB(Hover);
    mHovering = true;
  }
}

void ROButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // The move that leaves the control, where no button holds the mouse.
  if (mHovering) {
    PrintB(Normal);
    mHovering = false;
  }
}

void ROButton::keyPressEvent(QKeyEvent* event) {
  // mPressedWithLeft is not cleared on release, so Enter clicks once the latest press was a left
  // one. The key is consumed either way and does not reach the parent.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (mPressedWithLeft) Q_EMIT Click();
    return;
  }
  QWidget::keyPressEvent(event);
}
