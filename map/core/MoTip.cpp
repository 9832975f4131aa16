/*
 * Keeps at most one tip per object: a label window with a delay timer and a hide timer, all tied
 * to an owner widget through an event filter. Show, Hide, SetKey and a click on the bound map all
 * go through CreateTip, which tears down the current tip before building the next, so an empty
 * text serves as "clear". Building does not display anything: pointer events on the owner start
 * the delay timer, its timeout runs Pop, and Pop shows the window and starts the hide timer. In
 * tip mode the text comes from ListAt, which also flashes the shapes it lists.
 */
#include "map/core/MoTip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "map/core/LayerPick.h"
#include "map/core/MapMouse.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/mo/TableDesc.h"

namespace {

// Windows' own defaults when a time is -1: initial delay and automatic hide.
constexpr int kDefaultDelay = 500;
// Milliseconds, like the initial delay; used by Pop when the visible time is negative.
constexpr int kDefaultVisible = 5000;

// Red goes in the low byte: red 255, green 128, blue 0 gives 0x000080FF.
int ToBgr(const QColor &c) {
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}
// Inverse of ToBgr; bits above the low 24 are ignored.
QColor FromBgr(int bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A colour with the top bit set is an entry of the system colour table.
int ResolveColor(int color) {
  if ((static_cast<unsigned>(color) & 0x80000000u) == 0)
    return color;
  // Clearing the top bit leaves the index: kInfoBackColor, 0x80000018, gives 24 and so the tooltip
  // base colour.
  const int index =
      static_cast<int>(static_cast<unsigned>(color) & 0x7FFFFFFFu);
  const QPalette pal = QApplication::palette();
  // An index without a case below keeps this role, so it resolves to the window colour.
  QPalette::ColorRole role = QPalette::Window;
  switch (index) {
  case 5:
    role = QPalette::Base;
    break;
  case 8:
    role = QPalette::Text;
    break;
  case 13:
    role = QPalette::Highlight;
    break;
  case 14:
    role = QPalette::HighlightedText;
    break;
  case 15:
    role = QPalette::Button;
    break;
  case 18:
    role = QPalette::ButtonText;
    break;
  case 23:
    role = QPalette::ToolTipText;
    break;
  case 24:
    role = QPalette::ToolTipBase;
    break;
  default:
    break;
  }
  return ToBgr(pal.color(role));
}

} // namespace

MoTip::MoTip() = default;

// The window and both timers are created without a parent, so nothing but DestroyTip frees them.
MoTip::~MoTip() { DestroyTip(); }

void MoTip::Ini(mo::Map *map) {
  // The old connection goes first, so binding the same map twice still gives one call per click.
  // Passing null just unbinds.
  if (mMap)
    disconnect(mMap, &mo::Map::MouseDown, this, &MoTip::Map1_MouseDown);
  mMap = map;
  if (mMap)
    connect(mMap, &mo::Map::MouseDown, this, &MoTip::Map1_MouseDown);
}

// Turning the mode off replaces the current tip with an empty one; turning it on leaves the tip
// alone until the next click.
void MoTip::SetKey(bool on) {
  mTipMode = on;
  if (!on)
    CreateTip(mMap, QString(), QString(), 65, 0, false, kButtonTextColor,
              kInfoBackColor, -1, -1);
}

void MoTip::Show(QWidget *map, const QString &text) {
  CreateTip(map, text, QString(), 128, 0, false, kButtonTextColor,
            kInfoBackColor, -1, -1);
}

// There is one tip per object, so this removes it whichever widget owns it. With a null map
// CreateTip stops right after the teardown.
void MoTip::Hide(QWidget *map) {
  CreateTip(map, QString(), QString(), 65, 0, false, kButtonTextColor,
            kInfoBackColor, -1, -1);
}

void MoTip::DestroyTip() {
  // The owner may already be gone; the guarded pointer is then null and there is no filter to
  // remove.
  if (mOwner)
    mOwner->removeEventFilter(this);
  mOwner = nullptr;
  delete mDelayTimer;
  delete mHideTimer;
  delete mWindow;
  mDelayTimer = nullptr;
  mHideTimer = nullptr;
  mWindow = nullptr;
  // Marks "no tip"; Style() returns the -1 without adding bit 128.
  mStyle = -1;
}

QWidget *MoTip::CreateTip(QWidget *parent, const QString &text,
                          const QString &title, int style, int icon,
                          bool centred, int textColor, int backColor,
                          int delayTime, int visibleTime) {
  DestroyTip();
  // Bit 128 is split off so that the check below sees the bare style: 193 becomes 65 plus 128, and
  // Style() joins them again.
  mStyle128 = style & 128;
  style &= ~128;
  QWidget *owner = parent ? parent : nullptr;
  if (owner == nullptr)
    return nullptr;
  if (style != 0 && style != 1 && style != 64 && style != 65)
    return nullptr;
  if (icon < 0 || icon > 3)
    return nullptr;

  mCentred = centred;
  mIcon = icon;
  mTitle = title;
  // Holds the first title that was not empty; later tips do not change it.
  if (mFirstTitle.isEmpty())
    mFirstTitle = title;
  // A bar in the text stands for a line break: "a|b" is stored as "a", CR LF, "b". The label gets
  // plain LF further down.
  mTipText = QString(text).replace(QLatin1Char('|'), QStringLiteral("\r\n"));
  if (mFirstTipText.isEmpty())
    mFirstTipText = mTipText;

  textColor = ResolveColor(textColor);
  backColor = ResolveColor(backColor);
  // Compared after resolving, so two different system indexes that share a palette colour also
  // count as equal. Such a tip would be unreadable and gets the default pair.
  if (textColor == backColor) {
    textColor = ResolveColor(kButtonTextColor);
    backColor = ResolveColor(kInfoBackColor);
  }
  mTextColor = textColor;
  mBackColor = backColor;
  // Delays of 0 to 49 ms are raised to 50; a negative one is stored as it is and replaced by the
  // default when the timer starts.
  mDelayTime = (delayTime >= 0 && delayTime <= 49) ? 50 : delayTime;
  mVisibleTime = visibleTime;

  mStyle = style;
  mOwner = owner;
  mWindow = new QLabel;
  mWindow->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint |
                          Qt::WindowStaysOnTopHint);
  mWindow->setAttribute(Qt::WA_ShowWithoutActivating);
  mWindow->setTextFormat(Qt::PlainText);
  mWindow->setWordWrap(true);
  mWindow->setMargin(4);
  QString shown = mTipText;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  mWindow->setText(mTitle.isEmpty() ? shown
                                    : mTitle + QLatin1Char('\n') + shown);
  // With word wrap on, long lines break at a third of the screen: 640 pixels on a screen 1920
  // wide.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    mWindow->setMaximumWidth(screen->geometry().width() / 3);
  QPalette pal = mWindow->palette();
  pal.setColor(QPalette::WindowText, FromBgr(mTextColor));
  pal.setColor(QPalette::Window, FromBgr(mBackColor));
  mWindow->setPalette(pal);
  mWindow->setAutoFillBackground(true);
  mWindow->setFrameStyle((style & 64) ? (QFrame::Box | QFrame::Plain)
                                      : QFrame::Box);

  mDelayTimer = new QTimer;
  mDelayTimer->setSingleShot(true);
  connect(mDelayTimer, &QTimer::timeout, this, &MoTip::Pop);
  mHideTimer = new QTimer;
  mHideTimer->setSingleShot(true);
  connect(mHideTimer, &QTimer::timeout, mWindow, &QWidget::hide);
  owner->installEventFilter(this);

  // Must follow the creation of the window, since without one SetTipFont does nothing and returns
  // 0.
  SetTipFont(QStringLiteral("Tahoma"), 9, false, false);
  return mWindow;
}

int MoTip::SetTipFont(const QString &name, int size, bool bold, bool italic) {
  if (mWindow == nullptr)
    return 0;
  // Points outside 8 to 36 are pulled to the nearer end. At 96 dpi, 9 points give 9 * 96 / 72 = 12
  // pixels.
  size = std::clamp(size, 8, 36);
  mFontName = name.trimmed();
  mFontSize = size;
  mBold = bold;
  mItalic = italic;
  const int dpi = mWindow->logicalDpiY();
  // Rounded as a multiply-divide rounds: half away from zero.
  const int height =
      static_cast<int>(std::lround(static_cast<double>(size) * dpi / 72.0));
  if (height <= 0)
    return 0;
  QFont f(mFontName);
  f.setPixelSize(height);
  f.setBold(bold);
  f.setItalic(italic);
  mWindow->setFont(f);
  mWindow->adjustSize();
  return height;
}

bool MoTip::eventFilter(QObject *watched, QEvent *event) {
  if (watched == mOwner && mWindow) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
      // While the tip is hidden each move restarts the timer, so the tip appears once the pointer
      // has rested for the whole delay.
      if (!mWindow->isVisible())
        mDelayTimer->start(mDelayTime < 0 ? kDefaultDelay : mDelayTime);
      break;
    case QEvent::Leave:
      mDelayTimer->stop();
      mWindow->hide();
      break;
    default:
      break;
    }
  }
  // The base class returns false, so the owner still receives its events.
  return QObject::eventFilter(watched, event);
}

// An empty tip does not show.
void MoTip::Pop() {
  if (mWindow == nullptr || (mTipText.isEmpty() && mTitle.isEmpty()))
    return;
  mWindow->adjustSize();
  // Placed 20 pixels below the pointer so that the pointer does not cover the text.
  QPoint at = QCursor::pos() + QPoint(0, 20);
  // A centred tip has its top edge at the owner's centre and is shifted left by half its own
  // width, which is why the size is adjusted first.
  if (mCentred && mOwner)
    at = mOwner->mapToGlobal(mOwner->rect().center()) -
         QPoint(mWindow->width() / 2, 0);
  mWindow->move(at);
  mWindow->show();
  mHideTimer->start(mVisibleTime < 0 ? kDefaultVisible : mVisibleTime);
}

QString MoTip::ListAt(mo::Map &map, double x, double y) {
  QString text;
  const double tolerance = LayerPick::Tolerance(map);
  const mo::Point click = map.ToMapPoint(x, y);
  for (int i = 0; i < map.Layers().Count(); ++i) {
    mo::Layer layer = map.Layers().Item(i);
    if (!layer.Visible() || layer.LayerType() != 0)
      continue;
    const mo::MapLayer *ml = layer.AsMapLayer();
    if (ml == nullptr)
      continue;
    const auto rs = LayerPick::Near(map, *ml, click, tolerance);
    if (rs == nullptr)
      continue;
    QString section;
    // The heading is written with the first record, so a layer whose recordset is empty adds
    // neither its name nor a separator.
    bool first = true;
    const mo::TableDesc desc = rs->TableDesc();
    for (; !rs->Eof(); rs->MoveNext()) {
      const QVariant shape = rs->Fields(QStringLiteral("shape")).Value();
      if (shape.canConvert<mo::Shape>())
        map.FlashShape(LayerPick::OnMap(map, *ml, shape.value<mo::Shape>()), 1);
      if (first) {
        // The separator stands between layers only: nothing is written before the first layer that
        // has records.
        if (!text.isEmpty())
          section += QStringLiteral("==============\n");
        section += ml->Name() + QStringLiteral(":\n");
        first = false;
      }
      section += QStringLiteral("-------------------------------\n");
      for (int f = 0; f < desc.FieldCount(); ++f) {
        const QString name = desc.FieldName(f);
        const QVariant v = rs->Fields(name).Value();
        // Null and blank fields are left out, so a record can consist of its dashed line alone.
        if (v.isNull() || !v.isValid())
          continue;
        const QString value = v.toString();
        if (value.trimmed().isEmpty())
          continue;
        section += name + QLatin1Char('=') + value + QLatin1Char('\n');
      }
    }
    text += section;
  }
  return text;
}

void MoTip::Map1_MouseDown(int button, int shift, double x, double y) {
  if (button != 1 || shift != 0 || !mMap || !MapMouse::ForTools(mMap))
    return;
  // Outside tip mode the text is empty; CreateTip still removes the old tip, and Pop declines to
  // show the new one.
  const QString text = mTipMode ? ListAt(*mMap, x, y) : QString();
  CreateTip(mMap, text, QString(), 65, 0, false, kButtonTextColor,
            kInfoBackColor, -1, -1);
}
