// The layer list: its model (themes, label records, check states, the active
// row), the properties, and the visible side: row layout and drawing, the
// four scroll buttons, mouse presses, drops that reorder the map's layers,
// and the bitmap export.
//
// Every length is kept in twips (the rows' unit) and turned into pixels only
// when a widget is placed.
#include "map/display/Legend.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "map/display/LegendEntries.h"
#include "map/display/clsLegendRenderer.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Renderers.h"
#include "platform/vb/FileModes.h"
#include "platform/vb/Screen.h"

namespace {

// Layout, twips.
constexpr double kRowMargin = 70;
constexpr double kCheckOffset = 20;
constexpr double kRowLeft = -10;
constexpr double kRowTop = -10;
constexpr double kCheckLeft = 75;
constexpr double kCheckWidth = 225;
constexpr double kCheckHeight = 255;
constexpr double kSwatchLeft = 345;
constexpr double kLabelLeft = 690;
constexpr double kCaptionLeftWithCheck = 345;
constexpr double kScrollTail = 60;
constexpr double kButtonSize = 210;
constexpr int kSwatchPixels = 13;
// The largest double divided by ten: the open ends of the first and the
// last class of a class-breaks renderer.
constexpr double kOpenEnd = 1.79769313486232E+307;
// A plain copy (SRCCOPY).
constexpr double kCopy = 13369376;
// Pauses between two steps of a held scroll button.
constexpr unsigned long kLinePauseUs = 300;
constexpr unsigned long kPagePauseUs = 3000;

// The values index buttons[] and must match the order of the ups and pages flags in the Legend
// constructor. ScrollStep and RepeatTick switch on the same numbers.
enum ScrollButtonId { kPageUp = 0, kLineUp = 1, kLineDown = 2, kPageDown = 3 };

double TppX() { return vb::Screen::TwipsPerPixelX(); }
double TppY() { return vb::Screen::TwipsPerPixelY(); }
// Rounds to the nearest pixel, so at 15 twips per pixel a button of 210 twips becomes 14 pixels
// and the row offset of -10 twips becomes -1 pixel.
int PxX(double twips) { return int(std::lround(twips / TppX())); }
int PxY(double twips) { return int(std::lround(twips / TppY())); }

// A row's check box: only the box is painted; its caption (the row caption)
// is kept as its text and drawn on the row picture instead.
class RowCheckBox : public QCheckBox {
public:
  explicit RowCheckBox(QWidget *parent) : QCheckBox(parent) {}

protected:
  // The text and icon are cleared only in the style option. The widget keeps its caption, which
  // GetEntryName, the carried-over check states and WriteProperties read back through text().
  void paintEvent(QPaintEvent *) override {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_CheckBox, opt);
  }
};

// The arrow of a scroll button: one triangle for a line, two for a page.
QImage ArrowPicture(bool up, bool page) {
  const int side = std::max(1, PxX(kButtonSize));
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  const double w = side * 0.6, h = side * 0.3, left = (side - w) / 2;
  auto triangle = [&](double top) {
    const QPointF pts[3] = {
        up ? QPointF(left + w / 2, top) : QPointF(left, top),
        up ? QPointF(left + w, top + h) : QPointF(left + w, top),
        up ? QPointF(left, top + h) : QPointF(left + w / 2, top + h)};
    p.drawPolygon(pts, 3);
  };
  if (page) {
    // The two triangles stay one pixel apart around the middle. With a side of 14, h is 4.2, so
    // the upper one spans 2.3 to 6.5 and the lower one starts at 7.5.
    triangle(side / 2.0 - h - 0.5);
    triangle(side / 2.0 + 0.5);
  } else {
    triangle((side - h) / 2);
  }
  return img;
}

// Translates the one button that caused a press or release. Moves use VbButtons instead, since
// several buttons can be down at once.
int VbButton(Qt::MouseButton b) {
  switch (b) {
  case Qt::LeftButton: return 1;
  case Qt::RightButton: return 2;
  case Qt::MiddleButton: return 4;
  default: return 0;
  }
}

// The bits add up: left and right held together give 3. The middle button is 4, not 3, so that the
// sums stay unambiguous.
int VbButtons(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
         (b & Qt::MiddleButton ? 4 : 0);
}

// Shift is 1, Ctrl 2 and Alt 4, so Ctrl with Shift gives 3.
int VbShift(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
         (m & Qt::AltModifier ? 4 : 0);
}

void SetBackground(QWidget *w, qint64 vbColor) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ctl::VBColor(vbColor));
  w->setPalette(pal);
  // A plain child widget does not paint its palette's window colour unless it fills its background
  // automatically.
  w->setAutoFillBackground(true);
}

} // namespace

// ---------------------------------------------------------------------------
// Themes

void ColThemes::Add(const cTheme &objNewMember, const QString &sKey) {
  // A key already in use is refused, as a keyed collection does.
  if (!sKey.isEmpty() && PositionOf(sKey) >= 0)
    return;
  // Members added without a key are all accepted, even several of them, and can later be reached
  // by position only.
  mItems.emplace_back(sKey, objNewMember);
}

cTheme *ColThemes::Item(const QVariant &vntIndexKey) {
  const int pos = PositionOf(vntIndexKey);
  // The pointer leads into the container itself, so it must not be kept across a later Add or
  // Remove.
  return pos < 0 ? nullptr : &mItems[std::size_t(pos)].second;
}

bool ColThemes::Remove(const QVariant &vntIndexKey) {
  const int pos = PositionOf(vntIndexKey);
  if (pos < 0)
    return false;
  mItems.erase(mItems.begin() + pos);
  return true;
}

// Maps a key to a zero-based slot, or -1. A string is looked up as a key, so the text "2" is never
// taken as a position, while any other type is read as a one-based number: 1 gives slot 0.
int ColThemes::PositionOf(const QVariant &vntIndexKey) const {
  if (vntIndexKey.typeId() == QMetaType::QString) {
    const QString key = vntIndexKey.toString();
    // Members without a key store an empty one. Without this test an empty search key would hit
    // the first of them.
    if (key.isEmpty())
      return -1;
    for (std::size_t i = 0; i < mItems.size(); ++i)
      if (mItems[i].first.compare(key, Qt::CaseInsensitive) == 0)
        return int(i);
    return -1;
  }
  bool ok = false;
  const int n = vntIndexKey.toInt(&ok);
  // Zero, negative numbers, numbers past the count and values that do not convert all end as -1.
  return ok && n >= 1 && n <= Count() ? n - 1 : -1;
}

// ---------------------------------------------------------------------------
// The parts and the state

struct LegendRow {
  // Plain pointers: the picture belongs to the scroll area and the check box to the picture, so
  // deleting the picture takes the box with it. Copying a LegendRow copies no widget.
  ctl::PictureBox *pic = nullptr;
  QCheckBox *chk = nullptr;
  bool active = false;
  double top = kRowTop; // twips, in the scroll area
  double height = 2 * kRowMargin + kCheckHeight;
  double width = 0;
};

// One record per labelled entry, pushed by BuildRow in row and entry order. The position counts
// unlabelled entries too: labels on the first and third entry get positions 0 and 2.
struct LabelRecord {
  QString label;
  int row = 0;
  int position = 0;
};

struct Legend::Impl {
  explicit Impl(Legend *owner) : q(owner) {}

  Legend *q;
  QWidget *panel = nullptr;  // PicPanel
  QWidget *scroll = nullptr; // picScrollWindow
  // NewRow appends here, which can move the elements, so a LegendRow reference must not be used
  // after another row is added. Indexes stay valid until RemoveAll.
  std::vector<LegendRow> rows; // rows[0] is the template and always exists
  // Can be 0 while rows still holds the template, so code that walks the visible list must stop at
  // shown and not at rows.size().
  int shown = 0;               // rows built by the last load
  ctl::PictureBox *buttons[4] = {};
  ColThemes themes;
  std::vector<LabelRecord> labels;
  // Set for the whole of LoadLegend. CheckChanged returns early while it is set.
  bool loading = false;
  // Turned on at the end of a successful load or by SetEnabled. While it is off, row presses,
  // double clicks, moves and releases announce nothing.
  bool enabled = false;
  bool closing = false;
  // Counts the loads. A load that let events run compares it with its own number to see whether a
  // newer load has replaced it.
  int loadGeneration = 0;
  double entryStep = kSwatchPixels * 15;
  double scrollHeight = 0; // twips
  // Interaction.
  int activeAtPress = -1;
  // The row of the last press outside a swatch, set by RowPress and read by ReorderLayer as the
  // layer to move.
  int dragSource = -1;
  // Stays set after a press on a swatch, so that the double click that follows it does not
  // activate the row.
  bool swatchPress = false;
  bool dragging = false;
  // Guarded, because a reload during the drag can delete the row picture before EndDrag resets its
  // cursor.
  QPointer<QWidget> dragWidget;
  double scrollPos = 0; // twips, 0 or negative
  bool held = false;
  int repeatButton = -1;
  QTimer repeat;

  int LayerCount() const { return q->mMap ? q->mMap->Layers().Count() : 0; }
  double InnerWidth() const { return q->width() * TppX(); }
  double InnerHeight() const { return q->height() * TppY(); }
  int RowOf(const QObject *o) const {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].pic == o)
        return int(i);
    return -1;
  }
  // Gives -1 for a box whose row has been removed, which makes CheckChanged ignore a late signal.
  int RowOfCheck(const QObject *o) const {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].chk == o)
        return int(i);
    return -1;
  }
  bool RowEventsAllowed() const { return enabled && q->mMap && LayerCount() > 0; }

  LegendRow &NewRow();
  void PlaceRow(LegendRow &r);
  void PlaceCheck(LegendRow &r, double captionHeight);
  void BuildRow(int i, const mo::Layer &layer, bool showCheck,
                const QHash<QString, bool> &states, clsLegendRenderer &renderer);
  void DrawRowFrame(int row, int mode);
  void DeactivateRow(int row);
  void UpdateScrollButtons();
  void ApplyScroll();
  bool ScrollLines(bool down);
  bool ScrollStep(int which);
  void StartRepeat(int which);
  void RepeatTick();
  void StopRepeat();
  int EntryAt(int row, double x, double y) const;
  bool RenderHit(int row, double x, double y);
  void ReorderLayer(int target);
  void Layout();
  void CheckChanged(QCheckBox *chk, bool on);
  void RowPress(int row, QMouseEvent *e);
  void RowDblClick(int row);
  void EndDrag();
  void Drop(const QPointF &global);
};

// Copies colours, font and focus policy from row 0, so the setters need to change only that
// template. The new row is still hidden and unplaced, and the returned reference holds until the
// next row is added.
LegendRow &Legend::Impl::NewRow() {
  const LegendRow &t = rows[0];
  LegendRow r;
  r.pic = new ctl::PictureBox(scroll);
  r.pic->SetBorderStyle(0);
  r.pic->SetBackColor(t.pic->BackColor());
  r.pic->SetFont(t.pic->Font());
  r.pic->setMouseTracking(true);
  r.pic->installEventFilter(q);
  r.chk = new RowCheckBox(r.pic);
  r.chk->setPalette(t.chk->palette());
  r.chk->setFont(t.chk->font());
  r.chk->setFocusPolicy(t.chk->focusPolicy());
  r.chk->installEventFilter(q);
  QCheckBox *chk = r.chk;
  // The box is captured rather than an index, and its row is looked up when the signal comes.
  QObject::connect(chk, &QCheckBox::toggled, q, [this, chk](bool on) { CheckChanged(chk, on); });
  rows.push_back(r);
  return rows.back();
}

void Legend::Impl::PlaceRow(LegendRow &r) {
  r.pic->setGeometry(PxX(kRowLeft), PxY(r.top), std::max(1, PxX(r.width)),
                     std::max(1, PxY(r.height)));
}

void Legend::Impl::PlaceCheck(LegendRow &r, double captionHeight) {
  // Centres the box on the caption line and then moves it down a little. A caption 195 twips high
  // gives 70 + 97.5 - 127.5 + 20 = 60.
  const double top = kRowMargin + captionHeight / 2 - kCheckHeight / 2 + kCheckOffset;
  r.chk->setGeometry(PxX(kCheckLeft), PxY(top), PxX(kCheckWidth), PxY(kCheckHeight));
}

// Fills row i from its layer. It must be called for i = 0, 1, 2 and so on after RemoveAll, because
// NewRow only appends and each top is derived from the row before.
void Legend::Impl::BuildRow(int i, const mo::Layer &layer, bool showCheck,
                            const QHash<QString, bool> &states,
                            clsLegendRenderer &renderer) {
  // Row 0 is reused, later rows are created. The reference is taken after the append, so it is
  // valid for the rest of this call.
  LegendRow &r = i == 0 ? rows[0] : NewRow();
  if (i > 0)
    r.top = rows[std::size_t(i) - 1].top + rows[std::size_t(i) - 1].height;
  const QString caption = legend::LayerCaption(layer);
  r.chk->setText(caption);
  r.chk->setVisible(showCheck);
  // The loading mark keeps this from reaching the layer.
  r.chk->setChecked(states.contains(caption) ? states.value(caption) : layer.Visible());

  legend::EntryList entries;
  // Layers of type 1 and layers whose theme hides the legend get the caption alone.
  if (layer.LayerType() != 1 && q->ShowLegend(i))
    entries = legend::LayerEntries(layer);

  r.pic->SetAutoRedraw(true);
  r.pic->SetForeColor(0);
  const double captionLeft = showCheck ? kCaptionLeftWithCheck : kCheckLeft;
  const double firstEntry = kRowMargin + kCheckHeight;
  // With a step of 195 twips, three entries give 325 + 585 + 70 = 980, and a row without entries
  // is 395 high.
  r.height = entries.empty() ? 2 * kRowMargin + kCheckHeight
                             : firstEntry + double(entries.size()) * entryStep + kRowMargin;
  // Placed before measuring, so that the row's image is made once at its
  // size; only a caption wider than the list widens it again.
  r.width = InnerWidth();
  PlaceRow(r);
  const double captionRight = captionLeft + r.pic->TextWidth(caption);
  if (captionRight > r.width) {
    r.width = captionRight;
    PlaceRow(r);
  }
  PlaceCheck(r, r.pic->TextHeight(caption));
  // Shown once placed: a shown row would be laid out again at every step.
  r.pic->raise();
  r.chk->raise();
  r.pic->show();

  r.pic->SetCurrentX(captionLeft);
  r.pic->SetCurrentY(kRowMargin);
  r.pic->Print(caption, false);

  // The renderer draws into whichever picture it was given last, so it must be pointed at this row
  // before the first AddEntry.
  renderer.SetPictureBox(r.pic);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const legend::LegendEntry &e = entries[k];
    // The label and the swatch share this top. An entry that lacks one of them still takes its
    // full step, which keeps the index equal to the one EntryAt works out from a click.
    const double t = firstEntry + double(k) * entryStep;
    if (!e.Label.isEmpty()) {
      r.pic->SetCurrentX(kLabelLeft);
      r.pic->SetCurrentY(t);
      r.pic->Print(e.Label, false);
      labels.push_back({e.Label, i, int(k)});
    }
    if (e.Symbol)
      renderer.AddEntry(false, &*e.Symbol, qint32(std::lround(t)), qint32(kSwatchLeft));
  }
}

// Mode 2 draws a white line at the top and a grey one at the bottom. Any other mode draws both
// lines in the background colour, which erases the frame.
void Legend::Impl::DrawRowFrame(int row, int mode) {
  if (row < 0 || row >= int(rows.size()))
    return;
  LegendRow &r = rows[std::size_t(row)];
  const qint64 lower = mode == 2 ? 0x808080 : r.pic->BackColor();
  const qint64 upper = mode == 2 ? 0xFFFFFF : r.pic->BackColor();
  // The pen width and the current position are saved here and put back below, so that drawing a
  // frame does not disturb later printing on the picture.
  const int width = r.pic->DrawWidth();
  const double x = r.pic->CurrentX(), y = r.pic->CurrentY();
  r.pic->SetDrawWidth(1);
  r.pic->Line(kRowLeft, r.height - 20, r.width, r.height - 20, lower);
  r.pic->Line(kRowLeft, 20, r.width, 20, upper);
  r.pic->SetDrawWidth(width);
  r.pic->SetCurrentX(x);
  r.pic->SetCurrentY(y);
}

// Erases the frame and clears the mark together. An index out of range is ignored, so callers can
// pass the -1 of getActiveLayer directly.
void Legend::Impl::DeactivateRow(int row) {
  if (row < 0 || row >= int(rows.size()))
    return;
  DrawRowFrame(row, -1);
  rows[std::size_t(row)].active = false;
}

void Legend::Impl::UpdateScrollButtons() {
  const double bottom =
      shown > 0 ? rows[std::size_t(shown) - 1].top + rows[std::size_t(shown) - 1].height : 0;
  const bool up = scrollPos < 0;
  // The down buttons show while the last row ends below the visible area: a bottom of 2000 at
  // position -1200 leaves 800, which is more than an inner height of 600.
  const bool down = bottom + scrollPos > InnerHeight();
  buttons[kPageUp]->setVisible(up);
  buttons[kLineUp]->setVisible(up);
  buttons[kLineDown]->setVisible(down);
  buttons[kPageDown]->setVisible(down);
  const int active = q->getActiveLayer();
  // Activating the row that is already active draws its frame again, for instance after a load has
  // cleared row 0.
  if (active >= 0)
    q->SetActive(active, true);
}

void Legend::Impl::ApplyScroll() {
  scroll->move(0, PxY(scrollPos));
  scroll->update();
}

// Moves by one twip, which is less than a pixel at the usual scale, so several steps pass before
// the area shifts. False means that the end is reached and the repeat should stop.
bool Legend::Impl::ScrollLines(bool down) {
  if (!down) {
    if (scrollPos >= 0) {
      scrollPos = 0;
      return false;
    }
    scrollPos += 1;
  } else {
    // The limit includes the tail below the last row. With a scroll height of 1000 and an inner
    // height of 600 the lowest position is -400.
    if (scrollHeight - InnerHeight() <= std::fabs(scrollPos))
      return false;
    scrollPos -= 1;
  }
  return true;
}

// One step of a held button; false when the repeat ends by itself.
bool Legend::Impl::ScrollStep(int which) {
  const double inner = InnerHeight();
  bool more = true;
  switch (which) {
  case kLineUp:
    more = ScrollLines(false);
    break;
  case kLineDown:
    more = ScrollLines(true);
    break;
  case kPageUp:
    // A page up that would pass the top stops at 0: from -400 with an inner height of 600 it goes
    // to 0, not to 200. Page steps leave more set, so they repeat until the button is released.
    scrollPos = inner + scrollPos > 0 ? 0 : scrollPos + inner;
    break;
  case kPageDown: {
    const double bottom =
        shown > 0 ? rows[std::size_t(shown) - 1].top + rows[std::size_t(shown) - 1].height : 0;
    const double b = bottom + scrollPos;
    // A full page is taken only while at least another page lies below. With a bottom of 2000 and
    // an inner height of 600 the positions are -600, -1200 and then -1401, the last step ending
    // one twip past the bottom. That hides the down buttons, and further steps stay at -1401.
    if (b - inner >= inner)
      scrollPos -= inner;
    else
      scrollPos = scrollPos - (b - inner) - 1;
    // A list that fits (after a resize or a reload during the repeat) never
    // scrolls below its top.
    scrollPos = std::min(scrollPos, 0.0);
    break;
  }
  default:
    return false;
  }
  ApplyScroll();
  UpdateScrollButtons();
  return more;
}

void Legend::Impl::StartRepeat(int which) {
  held = true;
  repeatButton = which;
  // The first step runs at once, so even the shortest click scrolls.
  RepeatTick();
}

// A step, then the pause; the event loop runs between two ticks, so that the
// release (and anything else) can arrive. State is read afresh every time.
void Legend::Impl::RepeatTick() {
  if (!held || repeatButton < 0) {
    StopRepeat();
    return;
  }
  const int which = repeatButton;
  if (!ScrollStep(which)) {
    StopRepeat();
    return;
  }
  // Blocks the thread for a fraction of a millisecond up to a few milliseconds to set the pace.
  // The zero-interval timer then brings the next tick once the event loop has had its turn.
  QThread::usleep(which == kLineUp || which == kLineDown ? kLinePauseUs : kPagePauseUs);
  if (!repeat.isActive())
    repeat.start();
}

void Legend::Impl::StopRepeat() {
  held = false;
  repeatButton = -1;
  repeat.stop();
}

// Finds the swatch band under a point given in twips of the row picture, or -1. With 15 twips per
// pixel x must lie in 345 to 540, and y = 600 falls in 520 to 715, so the result is 1.
int Legend::Impl::EntryAt(int row, double x, double y) const {
  if (row < 0 || row >= int(rows.size()))
    return -1;
  if (x < kSwatchLeft || x > kSwatchLeft + kSwatchPixels * TppX())
    return -1;
  const LegendRow &r = rows[std::size_t(row)];
  const double band = kSwatchPixels * TppY();
  const double first = kRowMargin + r.chk->height() * TppY();
  for (int k = 0;; ++k) {
    const double start = first + k * band;
    // The bands run on into the bottom margin: a row 980 high with three entries still has a band
    // starting at 910. The index can therefore be one past the last entry, and the caller must
    // check it.
    if (start > r.height)
      return -1;
    // Both ends count, so a point exactly on a shared edge belongs to the upper band.
    if (start <= y && y <= start + band)
      return k;
  }
}

// Returns whether the press landed in a swatch band, not whether RenderClick was sent. True keeps
// RowPress from changing the active row and from starting a drag.
bool Legend::Impl::RenderHit(int row, double x, double y) {
  int k = EntryAt(row, x, y);
  if (k == -1)
    return false;
  const mo::Layer layer = q->mMap->Layers().Item(row);
  const mo::MapLayer *features = layer.AsMapLayer();
  const mo::RendererPtr renderer = features ? features->Renderer() : nullptr;
  if (!renderer)
    return true;
  QVariant val1, val2;
  if (auto v = dynamic_cast<const mo::ValueMapRenderer *>(renderer.get())) {
    // A band beyond the last value sets k to -1, which suppresses the signal while the press still
    // counts as a swatch hit.
    if (k < v->ValueCount())
      val1 = v->Value(k);
    else
      k = -1;
  } else if (auto c = dynamic_cast<const mo::ClassBreaksRenderer *>(renderer.get())) {
    // n breaks make n + 1 classes. With three breaks, class 0 runs from the negative open end to
    // break 0, class 1 from break 0 to break 1, and class 3 from break 2 to the open end. Past
    // that both values stay empty.
    const int n = c->BreakCount();
    if (k == 0)
      val1 = -kOpenEnd;
    else if (k - 1 < n)
      val1 = c->Break(k - 1);
    if (k == n)
      val2 = kOpenEnd;
    else if (k < n)
      val2 = c->Break(k);
  } else if (auto dd = dynamic_cast<const mo::DotDensityRenderer *>(renderer.get())) {
    val1 = dd->DotValue();
  }
  if (enabled && k >= 0) {
    int index = row, breakIndex = k;
    Q_EMIT q->RenderClick(index, breakIndex, val1, val2);
  }
  return true;
}

// Moves the dragged layer to the target index, reloads the list and puts the active mark back on
// the layer that had it. AfterReorder is also sent when the row was dropped on itself, but not for
// a map with fewer than two layers.
void Legend::Impl::ReorderLayer(int target) {
  mo::Map *map = q->mMap;
  if (!map || map->Layers().Count() <= 1)
    return;
  // Copied first, because the reload below lets events run, and these can change the members.
  const int s = dragSource, a = activeAtPress, t = target;
  const int count = map->Layers().Count();
  if (t != s && s >= 0 && s < count && t >= 0 && t < count) {
    map->Layers().MoveTo(s, t);
    map->Refresh();
    // LoadLegend processes events, so the host may delete the control meanwhile. The guard must be
    // tested before q or any member is touched again.
    QPointer<Legend> self(q);
    q->LoadLegend(true);
    if (!self)
      return;
    if (a == -1) {
      q->SetActive(t, false);
    } else if (a == s) {
      q->SetActive(t, true);
    } else if (s < a) {
      // The layer left from above the active row, which moves up by one only if the target is at
      // or past it. With source 0 and active 2, target 3 gives 1 and target 1 leaves 2.
      q->SetActive(t < a ? a : a - 1, true);
    } else {
      // The mirrored case: the layer came from below, so the active row moves down by one when the
      // target is at or above it. With source 3 and active 1, target 0 gives 2.
      q->SetActive(a < t ? a : a + 1, true);
    }
  }
  Q_EMIT q->AfterReorder();
}

void Legend::Impl::Layout() {
  const double innerW = InnerWidth(), innerH = InnerHeight();
  panel->setGeometry(0, 0, q->width(), q->height());
  // A resize returns to the top. This has to happen before UpdateScrollButtons, which decides from
  // the position which buttons to show.
  scrollPos = 0;
  scroll->setGeometry(0, 0, q->width(), std::max(1, PxY(scrollHeight)));
  for (LegendRow &r : rows) {
    r.width = innerW;
    PlaceRow(r);
  }
  const int side = PxX(kButtonSize);
  const double upLeft = innerW - kButtonSize - 50;
  // The line button starts at 240 twips, exactly where the page button placed at 30 ends.
  buttons[kLineUp]->setGeometry(PxX(upLeft), PxY(kButtonSize + 30), side, side);
  buttons[kPageUp]->setGeometry(PxX(upLeft), PxY(30), side, side);
  const double downLeft = innerW - kButtonSize - 20;
  buttons[kLineDown]->setGeometry(PxX(downLeft), PxY(innerH - kButtonSize - kButtonSize - 15),
                                  side, side);
  buttons[kPageDown]->setGeometry(PxX(downLeft), PxY(innerH - kButtonSize - 10), side, side);
  UpdateScrollButtons();
}

void Legend::Impl::CheckChanged(QCheckBox *chk, bool on) {
  const int row = RowOfCheck(chk);
  // During a load the states come from the layers (or the rows before):
  // nothing goes back to the map and nothing is announced.
  if (row < 0 || loading)
    return;
  // The map can hold fewer layers than the list has rows until the next load, so the row is
  // checked before the layer is fetched.
  if (q->mMap && row < q->mMap->Layers().Count()) {
    mo::Layer layer = q->mMap->Layers().Item(row);
    layer.SetVisible(on);
  }
  if (enabled) {
    int index = row;
    bool visible = on;
    Q_EMIT q->AfterSetLayerVisible(index, visible);
  }
}

// A press outside the swatches toggles the active row and may start a drag, while a press on a
// swatch only reports its class. MouseDown goes out last, so its handler already sees the new
// active row.
void Legend::Impl::RowPress(int row, QMouseEvent *e) {
  if (!RowEventsAllowed())
    return;
  const double x = e->position().x() * TppX(), y = e->position().y() * TppY();
  // Read before any row is turned off. The test below compares against it to tell a click on the
  // active row from a click on another one.
  activeAtPress = q->getActiveLayer();
  swatchPress = true;
  if (!RenderHit(row, x, y)) {
    swatchPress = false;
    if (activeAtPress == -1) {
      for (int i = 0; i < int(rows.size()); ++i)
        DeactivateRow(i);
    } else {
      DeactivateRow(activeAtPress);
    }
    if (row == activeAtPress) {
      // A click on the active row turns it off.
      activeAtPress = -1;
    } else if (row < int(rows.size())) {
      rows[std::size_t(row)].pic->SetAutoRedraw(true);
      DrawRowFrame(row, 2);
      rows[std::size_t(row)].active = true;
      activeAtPress = row;
    }
    dragSource = row;
    // The drag begins with the press itself, whichever button it was and without a minimum
    // distance. A release on the same row therefore also goes through Drop.
    if (LayerCount() > 1 && q->mEnableDragDrop && row < int(rows.size())) {
      dragging = true;
      dragWidget = rows[std::size_t(row)].pic;
      dragWidget->setCursor(Qt::DragMoveCursor);
    }
  }
  int index = row, button = VbButton(e->button()), shift = VbShift(e->modifiers());
  float fx = float(x), fy = float(y);
  Q_EMIT q->MouseDown(index, button, shift, fx, fy);
}

void Legend::Impl::RowDblClick(int row) {
  if (!RowEventsAllowed() || swatchPress)
    return;
  // The first press of the double click has already toggled the row, possibly to off. This makes
  // it active in either case.
  q->SetActive(row, true);
  int index = row;
  Q_EMIT q->LayerDblClick(index);
}

void Legend::Impl::EndDrag() {
  dragging = false;
  if (dragWidget)
    dragWidget->unsetCursor();
  dragWidget = nullptr;
}

// Where a dragged row is let go: a row picture, a row's check box, or the
// area below and beside the rows. Outside the list, or on a scroll button,
// nothing happens.
void Legend::Impl::Drop(const QPointF &global) {
  // Done first, so that each of the exits below leaves the cursor and the drag state reset.
  EndDrag();
  const QPoint at = panel->mapFromGlobal(global.toPoint());
  if (!panel->rect().contains(at))
    return;
  const QPoint inControl = q->mapFromGlobal(global.toPoint());
  for (ctl::PictureBox *b : buttons)
    if (!b->isHidden() && b->geometry().contains(inControl))
      return;
  // Searched from the last row up, because each row is raised above the one before. Where rounding
  // makes two rows overlap, the one on top gets the drop.
  for (int i = shown - 1; i >= 0; --i) {
    const LegendRow &r = rows[std::size_t(i)];
    const QRect rowRect(r.pic->mapTo(panel, QPoint(0, 0)), r.pic->size());
    if (!rowRect.contains(at))
      continue;
    const QRect checkRect(r.chk->mapTo(panel, QPoint(0, 0)), r.chk->size());
    if (!r.chk->isHidden() && checkRect.contains(at))
      ReorderLayer(i);
    else if (enabled)
      ReorderLayer(i);
    return;
  }
  if (enabled && shown > 0)
    ReorderLayer(shown - 1);
}

// ---------------------------------------------------------------------------
// The control

Legend::Legend(QWidget *parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {
  mFont = QWidget::font();
  // Rounded to whole twips, as in LoadLegend: 13 pixels of 15 twips give 195.
  d->entryStep = double(std::lround(kSwatchPixels * TppY()));
  d->panel = new QWidget(this);
  d->panel->installEventFilter(this);
  d->scroll = new QWidget(d->panel);
  // Without tracking, moves arrive only while a button is held, and MouseMove would stay silent
  // for plain hovering. The row pictures need the same.
  d->scroll->setMouseTracking(true);
  d->scroll->installEventFilter(this);

  LegendRow row0;
  row0.pic = new ctl::PictureBox(d->scroll);
  row0.pic->SetBorderStyle(0);
  row0.pic->setMouseTracking(true);
  row0.pic->installEventFilter(this);
  row0.pic->hide();
  row0.chk = new RowCheckBox(row0.pic);
  row0.chk->setFocusPolicy(Qt::NoFocus);
  row0.chk->installEventFilter(this);
  row0.chk->hide();
  QCheckBox *chk0 = row0.chk;
  connect(chk0, &QCheckBox::toggled, this, [this, chk0](bool on) { d->CheckChanged(chk0, on); });
  d->rows.push_back(row0);

  const bool ups[4] = {true, true, false, false};
  const bool pages[4] = {true, false, false, true};
  for (int i = 0; i < 4; ++i) {
    // The buttons are children of the control and are created after the panel, so they stay above
    // the rows and do not move with the scroll area.
    auto *b = new ctl::PictureBox(this);
    b->SetBorderStyle(0);
    b->SetPicture(ArrowPicture(ups[i], pages[i]));
    b->installEventFilter(this);
    b->hide();
    d->buttons[i] = b;
  }
  d->repeat.setInterval(0);
  d->repeat.setTimerType(Qt::PreciseTimer);
  connect(&d->repeat, &QTimer::timeout, this, [this] { d->RepeatTick(); });

  // A new control reads the defaults.
  ReadProperties(QVariantMap());
  d->Layout();
}

Legend::~Legend() {
  // From here on eventFilter leaves every event alone, because deleting the widgets can still send
  // events through it.
  d->closing = true;
  d->repeat.stop();
  // The parts go while the state they report to still exists.
  delete d->panel;
  for (ctl::PictureBox *&b : d->buttons) {
    delete b;
    b = nullptr;
  }
  d->rows.clear();
}

QString Legend::GetEntryName(int index) const {
  if (index < 0 || index >= int(d->rows.size()))
    return QString();
  return d->rows[std::size_t(index)].chk->text();
}

// Colours the surroundings, the template row and the buttons at once. Rows beyond the first take
// the colour over when the next load creates them.
void Legend::SetBackColor(qint64 color) {
  mBackColor = color;
  SetBackground(d->panel, color);
  SetBackground(d->scroll, color);
  d->rows[0].pic->SetBackColor(color);
  QPalette pal = d->rows[0].chk->palette();
  pal.setColor(QPalette::Window, ctl::VBColor(color));
  d->rows[0].chk->setPalette(pal);
  for (ctl::PictureBox *b : d->buttons)
    b->SetBackColor(color);
}

void Legend::SetForeColor(qint64 color) {
  mForeColor = color;
  // The existing palette is changed rather than replaced, so the window colour from SetBackColor
  // survives.
  QPalette pal = d->rows[0].chk->palette();
  pal.setColor(QPalette::WindowText, ctl::VBColor(color));
  pal.setColor(QPalette::Text, ctl::VBColor(color));
  d->rows[0].chk->setPalette(pal);
}

void Legend::SetEnabled(bool on) { d->enabled = on; }

void Legend::SetFont(const QFont &font) {
  mFont = font;
  d->rows[0].pic->SetFont(font);
}

// Kept for the host; the list draws no border of its own.
void Legend::SetBorderStyle(int style) { mBorderStyle = style; }

// Rebuilds the list from the map: it saves the check states, removes the rows, lets events run,
// builds one row per layer and sets up scrolling. Without a map it returns before anything is
// removed.
void Legend::LoadLegend(bool showCheck) {
  Impl &m = *d;
  const int generation = ++m.loadGeneration;
  QPointer<Legend> self(this);
  m.loading = true;
  // The mark is cleared on every way out, unless a newer load took over.
  struct ClearMark {
    QPointer<Legend> &self;
    int generation;
    ~ClearMark() {
      // If the control is gone, self is null and nothing is written. A newer load owns the mark
      // and clears it itself.
      if (self && self->d->loadGeneration == generation)
        self->d->loading = false;
    }
  } clearMark{self, generation};
  if (!mMap)
    return;

  // States carry over by caption, unless the list was emptied before.
  QHash<QString, bool> states;
  // Must run before RemoveAll, which empties the captions. RemoveAll also clears the caption of
  // row 0, so a host that calls it first gets the states from the layers.
  if (!m.rows[0].chk->text().isEmpty())
    for (int i = 0; i < m.shown; ++i) {
      const QCheckBox *chk = m.rows[std::size_t(i)].chk;
      // If two layers share a caption, the state of the upper one is kept and both rows receive
      // it.
      if (!states.contains(chk->text()))
        states.insert(chk->text(), chk->isChecked());
    }

  clsLegendRenderer renderer;
  renderer.SetRendererWidth(kSwatchPixels);
  renderer.SetRendererHeight(kSwatchPixels);

  RemoveAll();
  QCoreApplication::processEvents();
  // The host may have reloaded, unbound the map or closed the list meanwhile.
  if (!self || m.loadGeneration != generation || !mMap)
    return;

  const int count = mMap->Layers().Count();
  if (count == 0)
    return;

  m.labels.clear();
  // Only for use before the loop, since adding rows can move the elements and leave this reference
  // dangling.
  LegendRow &row0 = m.rows[0];
  row0.top = kRowTop;
  row0.chk->setGeometry(PxX(kCheckLeft), row0.chk->y(), PxX(kCheckWidth), PxY(kCheckHeight));
  m.entryStep = double(std::lround(kSwatchPixels * TppY()));

  for (int i = 0; i < count; ++i) {
    m.BuildRow(i, mMap->Layers().Item(i), showCheck, states, renderer);
    // Raised row by row, so that it never counts a row that has not been built.
    m.shown = i + 1;
  }

  const LegendRow &last = m.rows[std::size_t(m.shown) - 1];
  // Two plain rows end at -10 + 395 + 395 = 780, which gives a scroll height of 840 with the tail.
  m.scrollHeight = last.top + last.height + kScrollTail;
  m.scrollPos = 0;
  m.scroll->setGeometry(0, 0, width(), std::max(1, PxY(m.scrollHeight)));
  m.UpdateScrollButtons();
  m.enabled = true;
}

// Goes back to the hidden template row. It can be called by the host or by LoadLegend, also in the
// middle of a drag, which it ends.
void Legend::RemoveAll() {
  Impl &m = *d;
  m.EndDrag();
  for (std::size_t i = 1; i < m.rows.size(); ++i) {
    LegendRow &r = m.rows[i];
    // The widgets outlive this call until their deferred deletion, so signals and the filter are
    // cut now and a dying row can no longer report.
    r.chk->disconnect(this);
    r.chk->removeEventFilter(this);
    r.pic->removeEventFilter(this);
    r.pic->hide();
    r.pic->Cls();
    // Later: this may run inside an event of the row itself.
    r.pic->deleteLater();
  }
  m.rows.resize(1);
  m.shown = 0;
  // Row 0 is emptied but not deleted, as its widgets carry the colours and font for the next rows.
  // Its active mark is not touched here.
  LegendRow &row0 = m.rows[0];
  row0.chk->setText(QString());
  row0.chk->hide();
  row0.pic->hide();
  row0.pic->Cls();
  for (ctl::PictureBox *b : m.buttons)
    b->hide();
}

QStringList Legend::LayerLabels(int lyrIndex) const {
  QStringList out;
  for (const LabelRecord &r : d->labels)
    if (r.row == lyrIndex)
      out << r.label;
  return out;
}

// Replaces the labels of one row in entry order. Only the records change, the row picture is not
// drawn again. Given two labels for three records, it rewrites the first two and returns false;
// surplus labels are ignored.
bool Legend::SetLayerLabels(int lyrIndex, const QStringList &labels) {
  int next = 0;
  for (LabelRecord &r : d->labels) {
    if (r.row != lyrIndex)
      continue;
    if (next >= labels.size())
      return false;
    r.label = labels[next++];
  }
  return true;
}

bool Legend::Active(int index) const {
  // Checked against both the map and the rows, because the two can differ in number until the next
  // load.
  if (index < 0 || index >= d->LayerCount() || index >= int(d->rows.size()))
    return false;
  return d->rows[std::size_t(index)].active;
}

void Legend::SetActive(int index, bool value) {
  if (index < 0 || index >= d->LayerCount() || index >= int(d->rows.size()))
    return;
  if (value) {
    d->rows[std::size_t(index)].pic->SetAutoRedraw(true);
    // The old row is cleared before the new one is marked, which keeps at most one row active
    // through this path. If both are the same row, its frame is erased and drawn again.
    d->DeactivateRow(getActiveLayer());
    d->DrawRowFrame(index, 2);
    d->rows[std::size_t(index)].active = true;
  } else {
    d->DeactivateRow(index);
  }
}

int Legend::getActiveLayer() const {
  if (!mMap)
    return -1;
  for (std::size_t i = 0; i < d->rows.size(); ++i)
    if (d->rows[i].active)
      return int(i);
  return -1;
}

void Legend::setMapSource(mo::Map *map) { mMap = map; }

bool Legend::LayerVisible(int index) const {
  if (index < 0 || index >= int(d->rows.size()))
    return false;
  // Reads the check box, not the layer, so a change made directly on the map shows here only after
  // the box is updated.
  return d->rows[std::size_t(index)].chk->isChecked();
}

void Legend::SetLayerVisible(int index, bool visible) {
  if (index < 0 || index >= int(d->rows.size()))
    return;
  // A change of the box follows through CheckChanged; no change, nothing.
  d->rows[std::size_t(index)].chk->setChecked(visible);
}

namespace {

// The theme of a layer: its name in any letter case and its index.
int ThemePosition(ColThemes &themes, const QString &name, int index) {
  // Counts from one, as ColThemes::Item and Remove read numbers that way. The result can be passed
  // to them unchanged.
  int pos = 1;
  for (auto &item : themes) {
    bool ok = false;
    const int themeIndex = item.second.Index().toInt(&ok);
    // Name and index must both match, so two layers of the same name keep separate themes. An
    // index that is not a number matches no layer.
    if (item.second.Name().compare(name, Qt::CaseInsensitive) == 0 && ok &&
        themeIndex == index)
      return pos;
    ++pos;
  }
  return -1;
}

} // namespace

bool Legend::ShowLegend(int lyrIndex) const {
  if (!mMap || lyrIndex < 0 || lyrIndex >= mMap->Layers().Count())
    return false;
  const QString name = mMap->Layers().Item(lyrIndex).Name();
  const int pos = ThemePosition(d->themes, name, lyrIndex);
  // A layer without a theme shows its legend. Only an explicit SetShowLegend can hide it.
  if (pos < 0)
    return true;
  return d->themes.Item(pos)->LegendVisible();
}

// Replaces the theme instead of changing it, so there is one per name and index. The visible list
// follows at the next LoadLegend, when BuildRow asks ShowLegend.
void Legend::SetShowLegend(int lyrIndex, bool on) {
  if (!mMap || lyrIndex < 0 || lyrIndex >= mMap->Layers().Count())
    return;
  const QString name = mMap->Layers().Item(lyrIndex).Name();
  const int pos = ThemePosition(d->themes, name, lyrIndex);
  if (pos >= 0)
    d->themes.Remove(pos);
  cTheme theme;
  theme.SetIndex(QString::number(lyrIndex));
  theme.SetName(name);
  theme.SetLegendVisible(on);
  d->themes.Add(theme);
}

void Legend::ShowAllLegend() {
  if (!mMap)
    return;
  for (int i = 0; i < mMap->Layers().Count(); ++i)
    SetShowLegend(i, true);
}

void Legend::HideAllLegend() {
  if (!mMap)
    return;
  for (int i = 0; i < mMap->Layers().Count(); ++i)
    SetShowLegend(i, false);
}

// Draws one row, or the whole list for a negative index, into a bitmap and saves it. The whole
// list is taken from the row images, so parts scrolled out of view are included.
bool Legend::ExportToBmp(const QString &FileName, int LayerIndex) {
  Impl &m = *d;
  int w = 0, h = 0;
  if (LayerIndex < 0) {
    w = m.scroll->width();
    h = m.scroll->height();
  } else {
    if (LayerIndex >= m.shown)
      return false;
    const QImage img = m.rows[std::size_t(LayerIndex)].pic->Image();
    w = img.width();
    h = img.height();
  }
  const clsBitmapDC dc;
  QImage bitmap = dc.CreateBitmapInMemory(w, h - 5, m.rows[0].pic->Image());
  if (bitmap.isNull())
    return false;

  // The active frame is no part of the picture.
  const int active = getActiveLayer();
  // Erased only after the last early return of the set-up, so that no failure there leaves the
  // active row without its frame.
  if (active >= 0)
    m.DrawRowFrame(active, -1);
  if (LayerIndex < 0) {
    int y = 0;
    for (int i = 0; i < m.shown; ++i) {
      const QImage img = m.rows[std::size_t(i)].pic->Image();
      dc.PasteBitmap(bitmap, 0, y, img, 0, 0, img.width(), img.height(), kCopy);
      // The rows are stacked by the pixel heights of their images, not by their tops in twips.
      y += img.height();
    }
  } else {
    const QImage img = m.rows[std::size_t(LayerIndex)].pic->Image();
    dc.PasteBitmap(bitmap, 0, 0, img, 0, 0, img.width(), img.height(), kCopy);
  }
  const QImage picture = dc.CreateBitmapPicture(bitmap, 0);
  // The pixels have been copied by now, so the frame can return before the file is written,
  // whether or not that succeeds.
  if (active >= 0)
    SetActive(active, true);

  // Written whole or not at all.
  QSaveFile file(FileName);
  if (!vb::FileModes::Open(file))
    return false;
  if (!picture.save(&file, "BMP")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void Legend::WriteProperties(QVariantMap &bag) const {
  bag.insert(QStringLiteral("BackColor"), mBackColor);
  bag.insert(QStringLiteral("ForeColor"), mForeColor);
  bag.insert(QStringLiteral("Enabled"), isEnabled());
  bag.insert(QStringLiteral("Font"), mFont);
  bag.insert(QStringLiteral("BackStyle"), mBackStyle);
  bag.insert(QStringLiteral("BorderStyle"), mBorderStyle);
  bag.insert(QStringLiteral("Caption"), d->rows[0].chk->text());
  // Stored as an object pointer, so the entry has a meaning only inside the running process and
  // while the map exists.
  bag.insert(QStringLiteral("MapSource"), QVariant::fromValue<QObject *>(mMap.data()));
}

void Legend::ReadProperties(const QVariantMap &bag) {
  // Looks a key up without regard to letter case, which is how "foreColor" below finds the
  // "ForeColor" entry that WriteProperties stores. The map's own lookup would be case-sensitive.
  auto read = [&bag](const char *key, const QVariant &fallback) {
    const QString k = QString::fromLatin1(key);
    for (auto it = bag.constBegin(); it != bag.constEnd(); ++it)
      if (it.key().compare(k, Qt::CaseInsensitive) == 0)
        return it.value();
    return fallback;
  };
  const qint64 back = read("BackColor", qint64(0xFFFFFF)).toLongLong();
  const qint64 fore = read("foreColor", qint64(0)).toLongLong();
  const QVariant font = read("Font", QVariant());
  mBackStyle = read("BackStyle", 1).toInt();
  mBorderStyle = read("BorderStyle", 0).toInt();
  const QVariant map = read("MapSource", QVariant());
  // A missing entry or an object of another class leaves the list without a map.
  mMap = map.isValid() ? qobject_cast<mo::Map *>(map.value<QObject *>()) : nullptr;

  SetBackColor(back);
  SetFont(font.canConvert<QFont>() ? font.value<QFont>()
                                   : (parentWidget() ? parentWidget()->font() : QWidget::font()));
  SetForeColor(fore);
  update();
}

int Legend::RowCount() const { return d->shown; }

ctl::PictureBox *Legend::Row(int index) const {
  // Checked against rows and not shown, so index 0 returns the template picture even while the
  // list is empty.
  return index >= 0 && index < int(d->rows.size()) ? d->rows[std::size_t(index)].pic : nullptr;
}

QCheckBox *Legend::RowCheck(int index) const {
  return index >= 0 && index < int(d->rows.size()) ? d->rows[std::size_t(index)].chk : nullptr;
}

QWidget *Legend::ScrollWindow() const { return d->scroll; }

QWidget *Legend::ScrollButton(int which) const {
  return which >= 0 && which < 4 ? d->buttons[which] : nullptr;
}

double Legend::ScrollPosition() const { return d->scrollPos; }

void Legend::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  d->Layout();
}

// Handles the mouse for the buttons, the rows and the empty area. The drag is looked at first,
// since its release may be reported by any watched widget. Check boxes match none of the branches,
// so outside a drag they handle their clicks themselves.
bool Legend::eventFilter(QObject *watched, QEvent *e) {
  if (!d || d->closing)
    return QWidget::eventFilter(watched, e);
  const QEvent::Type type = e->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
    return QWidget::eventFilter(watched, e);
  auto *me = static_cast<QMouseEvent *>(e);
  Impl &m = *d;

  // A dragged row is let go wherever the release is reported.
  if (m.dragging && type == QEvent::MouseButtonRelease) {
    m.Drop(me->globalPosition());
    // The release is used up by the drop, so no MouseUp follows for it.
    return true;
  }
  if (m.dragging && type == QEvent::MouseMove) {
    if (me->buttons() != Qt::NoButton)
      return true;
    // The release went elsewhere (a popup menu of the host took it): the
    // drag is over without a drop.
    m.EndDrag();
  }

  for (int i = 0; i < 4; ++i)
    if (watched == m.buttons[i]) {
      // Qt delivers the second of two quick presses as a double click. Treating it as a press lets
      // every quick click scroll.
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        m.StartRepeat(i);
      else if (type == QEvent::MouseButtonRelease)
        m.StopRepeat();
      return true;
    }

  const int row = m.RowOf(watched);
  if (row >= 0) {
    switch (type) {
    case QEvent::MouseButtonPress:
      m.RowPress(row, me);
      return true;
    case QEvent::MouseButtonDblClick:
      m.RowDblClick(row);
      return true;
    default:
      break;
    }
    if (!m.RowEventsAllowed())
      return true;
    int index = row, button = VbButtons(me->buttons()), shift = VbShift(me->modifiers());
    float x = float(me->position().x() * TppX()), y = float(me->position().y() * TppY());
    if (type == QEvent::MouseMove) {
      Q_EMIT MouseMove(index, button, shift, x, y);
    } else {
      // The move reports all buttons held, while a release must name the one that went up, which
      // is no longer among the held ones.
      button = VbButton(me->button());
      Q_EMIT MouseUp(index, button, shift, x, y);
    }
    return true;
  }

  if (watched == m.panel || watched == m.scroll) {
    const bool overScroll = watched == m.scroll;
    // An index of -1 tells the host that the mouse is not over a row. Presses are reported from
    // the panel and the scroll area, moves and releases from the scroll area alone.
    int index = -1, shift = VbShift(me->modifiers());
    float x = float(me->position().x() * TppX()), y = float(me->position().y() * TppY());
    if (type == QEvent::MouseButtonPress) {
      int button = VbButton(me->button());
      Q_EMIT MouseDown(index, button, shift, x, y);
    } else if (type == QEvent::MouseMove && overScroll) {
      int button = VbButtons(me->buttons());
      Q_EMIT MouseMove(index, button, shift, x, y);
    } else if (type == QEvent::MouseButtonRelease && overScroll) {
      int button = VbButton(me->button());
      Q_EMIT MouseUp(index, button, shift, x, y);
    }
    return type != QEvent::MouseButtonDblClick;
  }
  return QWidget::eventFilter(watched, e);
}
