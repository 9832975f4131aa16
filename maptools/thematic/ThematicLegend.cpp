/*
 * Works out and draws a thematic legend on the map, and builds two widgets that go with it: a
 * scrolling colour list and a group of settings. DrawLegend asks Fitted for offsets in twips,
 * paints the board and title, then the entries over them; a Frame taken from the map's current
 * extent turns offsets into map points. A place that does not fit 32 bits stays an empty optional,
 * which drawing skips. The colour list keeps its data apart from its controls, which Scrolled
 * creates as rows come into view.
 */
#include "maptools/thematic/ThematicLegend.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/mo/Line.h"
#include "platform/mo/Map.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

using vb::Screen::PxX;
using vb::Screen::PxY;

namespace {

// The first entry row stands this far below the board's top edge, leaving
// room for the title; the title's centre stands at 150.
constexpr qint64 kTitleRoom = 500;
constexpr double kTitleMiddle = 150;
// The label starts this far right of its swatch.
constexpr double kLabelGap = 50;
constexpr int kTitleColor = 0x0000FF;  // red

// Swatch rows of the list, in twips.
constexpr int kRowPitch = 250;
// Box k spans 250k + 50 to 250k + 250 twips: it ends exactly with its row, and the 50 above it is
// the gap to the box before.
constexpr int kBoxLeft = 50, kBoxTop = 50, kBoxWidth = 250, kBoxHeight = 200;
constexpr int kLabelLeft = 400, kLabelTop = 60;
constexpr int kScrollWidth = 255, kScrollHeight = 1950;

bool Fits32(qint64 v) {
  return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// A text of the map component's default face at `points`, aligned on its
// anchor; nothing for a size that no font has.
void Write(mo::Map& map, const QString& text, const mo::Point& at, int points, int color, int hAlign) {
  // Qt refuses a point size of 0 or less and keeps the font's own, so the text would come out in
  // the default size. The title is written at FS + 2, so with FS 0 it still appears while the
  // labels do not.
  if (points <= 0) return;
  mo::TextSymbol ts;
  QFont f = ts.Font();
  f.setPointSize(points);
  ts.SetFont(f);
  ts.SetColor(color);
  ts.SetHorizontalAlignment(hAlign);
  ts.SetVerticalAlignment(mo::moAlignCenter);
  map.DrawText(text, at, ts);
}

// A new symbol in the entry's colour, every other property the map
// component's default, and the label right of the swatch.
void DrawItem(mo::Map& map, const mo::Shape& swatch, int color, const QString& label, qint32 y, qint32 x,
              qint32 BW, qint32 BH, int FS) {
  const std::optional<theme_legend::Frame> f = theme_legend::Frame::Of(map);
  if (!f) return;
  mo::Symbol symbol;
  symbol.SetColor(color);
  map.DrawShape(swatch, symbol);
  Write(map, label, f->At(double(x) + BW + kLabelGap, y + BH / 2.0), FS, mo::TextSymbol().Color(),
        mo::moAlignLeft);
}

// Whole-number settings: halves to even; anything that is not a number, or
// does not fit, is 0.
qint32 Whole(const QLineEdit* box, bool sixteenBits) {
  bool ok = false;
  const qint32 v = vb::CLng(QVariant(box->text()), &ok);
  if (!ok) return 0;
  if (sixteenBits && (v < -32768 || v > 32767)) return 0;
  return v;
}

}  // namespace

namespace theme_legend {

int SymbolTypeOf(int shapeType) {
  switch (shapeType) {
    case mo::moShapeTypeLine:
      return mo::moLineSymbol;
    case mo::moShapeTypePolygon:
      return mo::moFillSymbol;
    default:
      return mo::moPointSymbol;
  }
}

// Entries fill a column downwards before the next begins. With T and L 300, S 100, BW 500, BH 200,
// TW 2000 and R 5, entry 7 has c = 1 and r = 2, so x = 300 + 100 + 2500 = 2900 and y = 300 + 500 +
// 2 * 300 = 1400.
ThemeLegendLayout Layout(const ThemeLegendSettings& s, int entryCount, std::optional<int> columns) {
  ThemeLegendLayout out;
  const qint64 R = s.Rows, S = s.Spacing, BW = s.BlockWidth, BH = s.BlockHeight, TW = s.TextWidth;
  // Without a column count there is no board, yet the entries below are still placed. Seven
  // entries in two columns under those settings give W = 2 * 2500 + 200 = 5200 and H = 5 * 300 +
  // 500 = 2000.
  if (columns) {
    const qint64 W = *columns * (BW + TW) + 2 * S;
    const qint64 H = std::min<qint64>(entryCount, R) * (BH + S) + kTitleRoom;
    if (Fits32(W) && Fits32(H)) out.Board = QSize(int(W), int(H));
  }
  // Sized before the return for R == 0, because DrawLegend indexes it by entry number even when
  // nothing is placed.
  out.Entries.resize(size_t(std::max(entryCount, 0)));
  if (R == 0) return out;  // every placement divides by R
  for (int k = 0; k < entryCount; ++k) {
    const qint64 c = k / R, r = k % R;
    const qint64 x = s.Left + S + c * (BW + TW), y = s.Top + kTitleRoom + r * (BH + S);
    if (Fits32(x) && Fits32(y)) out.Entries[size_t(k)] = QPoint(int(x), int(y));
  }
  return out;
}

// Starts from Layout and takes away what the control cannot show. Only the swatch is tested
// against the width, so a label may run past the right edge.
ThemeLegendLayout Fitted(const ThemeLegendSettings& s, int entryCount, std::optional<int> columns, double width,
                         double height) {
  ThemeLegendLayout out = Layout(s, entryCount, columns);
  const qint64 R = s.Rows, S = s.Spacing, BW = s.BlockWidth, BH = s.BlockHeight, TW = s.TextWidth;
  if (!columns || R <= 0 || entryCount <= 0) return out;
  const qint64 C = *columns, used = std::min<qint64>(entryCount, R);
  // C caps the count, so the loop ends even when BW + TW is 0 or negative. At a width of 6000 the
  // example's swatches would end at 900, 3400 and 5900.
  qint64 cols = 0;
  while (cols < C && s.Left + S + cols * (BW + TW) + BW <= width) ++cols;
  // Counts rows from the top whose swatch ends at or above `bottom`; `used`, the length of the
  // fullest column, caps the count.
  const auto rowsFitting = [&](double bottom) {
    qint64 rows = 0;
    while (rows < used && s.Top + kTitleRoom + rows * (BH + S) + BH <= bottom) ++rows;
    return rows;
  };
  // Each visible column adds its entries up to `rows`. With 7 entries, R 5, two columns and 3
  // rows, the columns hold 5 and 2, so 3 + 2 = 5 are drawn and 2 are left out.
  const auto drawn = [&](qint64 rows) {
    qint64 n = 0;
    for (qint64 c = 0; c < cols; ++c) n += std::clamp<qint64>(entryCount - c * R, 0, rows);
    return n;
  };
  if (drawn(rowsFitting(height)) == entryCount) return out;
  // Some are left out: one row less, for the line that says how many.
  const qint64 rows = rowsFitting(height - double(BH + S));
  out.LeftOut = int(entryCount - drawn(rows));
  for (int k = 0; k < entryCount; ++k)
    if (k / R >= cols || k % R >= rows) out.Entries[size_t(k)].reset();
  // At least one column wide, so that the note has a board under it even when no column fits. The
  // extra row in H is the note's: 3 rows give 4 * 300 + 500 = 1700.
  const qint64 W = std::max<qint64>(cols, 1) * (BW + TW) + 2 * S;
  const qint64 H = (rows + 1) * (BH + S) + kTitleRoom;
  out.Board.reset();
  if (Fits32(W) && Fits32(H)) out.Board = QSize(int(W), int(H));
  const qint64 x = s.Left + S, y = s.Top + kTitleRoom + rows * (BH + S);
  if (Fits32(x) && Fits32(y)) out.Note = QPoint(int(x), int(y));
  return out;
}

QString LeftOutText(int count) { return QStringLiteral("另有%1项未列出").arg(count); }

std::optional<Frame> Frame::Of(const mo::Rectangle& extent, double width, double height) {
  // !(width > 0) also turns away NaN, which width <= 0 would let through. Past this line both
  // divisions have a positive divisor.
  if (extent.IsEmpty() || !(width > 0) || !(height > 0)) return std::nullopt;
  Frame f;
  // Only the corner is rounded, so the whole legend may shift by up to half a map unit while
  // distances inside it keep the exact scale.
  f.X0 = std::nearbyint(extent.Left());
  f.Y0 = std::nearbyint(extent.Top());
  // Map units per twip: an extent 1000 wide on a control of 10000 twips gives 0.1, so offset 300
  // lies 30 units right of X0.
  f.kx = (extent.Right() - extent.Left()) / width;
  f.ky = (extent.Top() - extent.Bottom()) / height;
  return f;
}

std::optional<Frame> Frame::Of(const mo::Map& map) { return Of(map.Extent(), map.WidthTwips(), map.HeightTwips()); }

void DrawThemeLegend(mo::Map& map, const QString& fieldName, qint32 T, qint32 L, qint32 W, qint32 H, int FS,
                     bool showBoard, bool showTitle, bool showBorder) {
  const std::optional<Frame> f = Frame::Of(map);
  if (!f) return;
  if (showBoard) {
    // Summed in double, since L + W could overflow qint32.
    const double l = L, t = T, r = double(L) + W, b = double(T) + H;
    mo::Symbol board;
    board.SetColor(map.BackColor());
    // With the border off the outline takes the board's own colour and cannot be told from it; 0
    // is black.
    board.SetOutlineColor(showBorder ? 0 : map.BackColor());
    map.DrawShape(mo::Polygon(mo::Points{f->At(l, t), f->At(r, t), f->At(r, b), f->At(l, b)}), board);
  }
  if (showTitle)
    Write(map, QStringLiteral("专题图图例(") + fieldName + QLatin1Char(')'), f->At(L + W / 2.0, T + kTitleMiddle),
          FS + 2, kTitleColor, mo::moAlignCenter);
}

void DrawLegendPointItem(int color, const QString& label, mo::Map& map, qint32 y, qint32 x, qint32 BW, qint32 BH,
                         int FS) {
  const std::optional<Frame> f = Frame::Of(map);
  if (!f) return;
  DrawItem(map, f->At(x + BW / 2.0, y + BH / 2.0), color, label, y, x, BW, BH, FS);
}

void DrawLegendLineItem(int color, const QString& label, mo::Map& map, qint32 y, qint32 x, qint32 BW, qint32 BH,
                        int FS) {
  const std::optional<Frame> f = Frame::Of(map);
  if (!f) return;
  const double twice = double(qint64(2) * BW);
  // Four points at thirds of the width, going bottom, top, bottom, top: x 400 and BW 600 give the
  // x offsets 400, 600, 800 and 1000.
  const mo::Line zigzag(mo::Points{f->At(x, double(y) + BH), f->At(x + BW / 3.0, y),
                                   f->At(x + twice / 3.0, double(y) + BH), f->At(double(x) + BW, y)});
  DrawItem(map, zigzag, color, label, y, x, BW, BH, FS);
}

void DrawLegendFillItem(int color, const QString& label, mo::Map& map, qint32 y, qint32 x, qint32 BW, qint32 BH,
                        int FS) {
  const std::optional<Frame> f = Frame::Of(map);
  if (!f) return;
  const double r = double(x) + BW, b = double(y) + BH;
  const mo::Polygon box(mo::Points{f->At(r, y), f->At(r, b), f->At(x, b), f->At(x, y)});
  DrawItem(map, box, color, label, y, x, BW, BH, FS);
}

void DrawLegend(mo::Map& map, const QString& fieldName, const ThemeLegendSettings& s,
                const std::vector<ThemeLegendEntry>& entries, std::optional<int> columns) {
  const ThemeLegendLayout layout = Fitted(s, int(entries.size()), columns, map.WidthTwips(), map.HeightTwips());
  // Must come before the entries, which the board would otherwise cover. Without a board size the
  // title is missing too, though the entries are still drawn.
  if (layout.Board)
    DrawThemeLegend(map, fieldName, s.Top, s.Left, layout.Board->width(), layout.Board->height(), s.FontSize,
                    s.ShowBoard, s.ShowTitle, s.ShowBorder);
  for (size_t k = 0; k < entries.size(); ++k) {
    if (!layout.Entries[k]) continue;
    const ThemeLegendEntry& e = entries[k];
    const QPoint at = *layout.Entries[k];
    switch (e.SymbolType) {
      case mo::moFillSymbol:
        DrawLegendFillItem(e.Color, e.Label, map, at.y(), at.x(), s.BlockWidth, s.BlockHeight, s.FontSize);
        break;
      case mo::moLineSymbol:
        DrawLegendLineItem(e.Color, e.Label, map, at.y(), at.x(), s.BlockWidth, s.BlockHeight, s.FontSize);
        break;
      case mo::moPointSymbol:
        DrawLegendPointItem(e.Color, e.Label, map, at.y(), at.x(), s.BlockWidth, s.BlockHeight, s.FontSize);
        break;
      default:
        break;  // its place stays empty
    }
  }
  if (layout.Note) {
    const std::optional<Frame> f = Frame::Of(map);
    if (f)
      Write(map, LeftOutText(layout.LeftOut), f->At(layout.Note->x(), layout.Note->y() + s.BlockHeight / 2.0),
            s.FontSize, mo::TextSymbol().Color(), mo::moAlignLeft);
  }
}

}  // namespace theme_legend

// ---- the swatch list --------------------------------------------------------

SwatchList::SwatchList(QWidget* parent, int listWidth, int viewWidth) : ctl::PictureBox(parent) {
  setObjectName(QStringLiteral("Picture2"));
  setFixedSize(PxX(viewWidth), PxY(mViewHeight));
  Picture1 = new ctl::PictureBox(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->SetBorderStyle(0);
  Picture1->setGeometry(0, 0, PxX(listWidth), 0);
  VScroll1 = new QScrollBar(Qt::Vertical, this);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  VScroll1->setGeometry(PxX(viewWidth - kScrollWidth), 0, PxX(kScrollWidth), PxY(kScrollHeight));
  VScroll1->setRange(0, 100);
  VScroll1->setSingleStep(100);
  VScroll1->setPageStep(100);
  connect(VScroll1, &QScrollBar::valueChanged, this, &SwatchList::Scrolled);
  // Item 0 exists from the start, hidden.
  mRows.resize(1);
  PicColor.resize(1, nullptr);
  LabColor.resize(1, nullptr);
  MakeRow(0);
  // MakeRow ends in ShowRow, which shows both controls, so they are hidden after it.
  // BuildSwatchList brings them back through ShowRow.
  PicColor[0]->hide();
  LabColor[0]->hide();
}

void SwatchList::MakeRow(int k) {
  if (PicColor[size_t(k)]) return;
  auto* box = new ctl::PictureBox(Picture1);
  box->setObjectName(QStringLiteral("PicColor"));
  box->setProperty("row", k);
  box->setGeometry(PxX(kBoxLeft), PxY(qint64(k) * kRowPitch + kBoxTop), PxX(kBoxWidth), PxY(kBoxHeight));
  box->installEventFilter(this);
  auto* label = new QLabel(Picture1);
  label->setObjectName(QStringLiteral("LabColor"));
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAutoFillBackground(false);
  label->move(PxX(kLabelLeft), PxY(qint64(k) * kRowPitch + kLabelTop));
  PicColor[size_t(k)] = box;
  LabColor[size_t(k)] = label;
  ShowRow(k);
}

void SwatchList::ShowRow(int k) {
  const Row& row = mRows[size_t(k)];
  if (row.Color) PicColor[size_t(k)]->SetBackColor(*row.Color);
  QLabel* label = LabColor[size_t(k)];
  label->setText(row.Caption);
  // adjustSize finds the width of the new caption, which the resize below keeps; the height is
  // limited to 250 - 60 = 190 twips.
  label->adjustSize();
  // As wide as its text and no taller than the rest of its row, the text
  // centred in it: the list's last row is not cut off by the list's end.
  label->resize(label->width(), std::min(label->height(), PxY(kRowPitch - kLabelTop)));
  // Qt leaves a child hidden when it is added to a parent already on screen, so a row made while
  // scrolling needs show().
  PicColor[size_t(k)]->show();
  label->show();
}

void SwatchList::BuildSwatchList(int n) {
  n = std::max(n, 0);
  if (n > Made()) {
    mRows.resize(size_t(n));
    PicColor.resize(size_t(n), nullptr);
    LabColor.resize(size_t(n), nullptr);
  }
  // Set before Scrolled runs, which makes no rows past it.
  mShown = n;
  for (int k = 0; k < n; ++k) {
    // Colours are not cleared: a row keeps its earlier one until SetRow or SetRowColor replaces
    // it.
    mRows[size_t(k)].Caption.clear();
    if (PicColor[size_t(k)]) ShowRow(k);
  }
  mListHeight = n * kRowPitch;
  Picture1->resize(Picture1->width(), PxY(mListHeight));
  VScroll1->setMaximum(std::max(mListHeight - mViewHeight, 0));
  VScroll1->setValue(0);
  // setValue signals only a change, so with the bar already at 0 the first rows would get no
  // controls without this call.
  Scrolled(0);
}

void SwatchList::SetRow(int k, int color, const QString& caption) {
  if (k < 0 || k >= Made()) return;
  mRows[size_t(k)].Caption = caption;
  SetRowColor(k, color);
  if (LabColor[size_t(k)]) ShowRow(k);
}

void SwatchList::SetRowColor(int k, int color) {
  if (k < 0 || k >= Made()) return;
  mRows[size_t(k)].Color = color;
  if (PicColor[size_t(k)]) PicColor[size_t(k)]->SetBackColor(color);
}

int SwatchList::RowColor(int k) const {
  if (k < 0 || k >= Made()) return 0;
  // The box is asked first, because a row whose colour was never set shows the box's own. Without
  // a box an unset colour reads as 0.
  if (PicColor[size_t(k)]) return int(PicColor[size_t(k)]->BackColor());
  return mRows[size_t(k)].Color.value_or(0);
}

QString SwatchList::RowCaption(int k) const { return k >= 0 && k < Made() ? mRows[size_t(k)].Caption : QString(); }

void SwatchList::Scrolled(int value) {
  Picture1->move(0, -PxY(value));
  // The rows in the viewport get their controls.
  const int first = std::max(value / kRowPitch, 0);
  // Value 600 gives rows 2 to 10, partly visible ones included, as 2600 / 250 = 10. For an empty
  // list mShown - 1 is -1 and the loop does not run.
  const int last = std::min((value + mViewHeight) / kRowPitch, mShown - 1);
  for (int k = first; k <= last; ++k) MakeRow(k);
}

bool SwatchList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    const QVariant row = watched->property("row");
    // The parent check passes over other watched objects that carry a "row" property. Returning
    // true ends the event, so the box does not handle the double click itself.
    if (row.isValid() && watched->parent() == Picture1) {
      Q_EMIT SwatchDblClick(row.toInt());
      return true;
    }
  }
  return ctl::PictureBox::eventFilter(watched, event);
}

// ---- the settings group -----------------------------------------------------

namespace {

QLineEdit* Box(QWidget* parent, const char* name, int value) {
  auto* box = new QLineEdit(QString::number(value), parent);
  box->setObjectName(QLatin1String(name));
  box->setMinimumWidth(PxX(1000));
  return box;
}

QCheckBox* Tick(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  c->setChecked(true);
  return c;
}

}  // namespace

ThemeLegendGroup::ThemeLegendGroup(QWidget* parent, int rows, int spacing, const char* boardBoxName)
    : QGroupBox(QStringLiteral("图例设置"), parent) {
  setObjectName(QStringLiteral("Frame2"));
  // Qt's Tab key follows the order of creation, so the boxes are made down the left column of the
  // grid and then down the right.
  Text1 = Box(this, "Text1", 300);
  Text2 = Box(this, "Text2", 300);
  Text3 = Box(this, "Text3", rows);
  Text7 = Box(this, "Text7", spacing);
  Text4 = Box(this, "Text4", 500);
  Text6 = Box(this, "Text6", 200);
  Text5 = Box(this, "Text5", 2000);
  Text8 = Box(this, "Text8", 8);
  BoardBox = Tick(this, boardBoxName, QStringLiteral("显示底板"));
  Check3 = Tick(this, "Check3", QStringLiteral("显示图例标题"));
  Check4 = Tick(this, "Check4", QStringLiteral("显示底板边框"));

  auto* grid = new QGridLayout;
  const struct {
    const char* caption;
    QLineEdit* box;
  } left[] = {{"上顶：", Text1}, {"左顶：", Text2}, {"行数：", Text3}, {"行距离：", Text7}},
    right[] = {{"图例块宽：", Text4}, {"图例块高：", Text6}, {"文字宽：", Text5}, {"字体大小：", Text8}};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(left[i].caption), this), i, 0);
    grid->addWidget(left[i].box, i, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(right[i].caption), this), i, 2);
    grid->addWidget(right[i].box, i, 3);
  }
  auto* checks = new QHBoxLayout;
  checks->addWidget(BoardBox);
  checks->addWidget(Check3);
  checks->addWidget(Check4);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(checks);
  setMinimumSize(PxX(6135), PxY(2295));
}

// A text that is no number reads as 0 here: with R 0 no entry is placed, and with FS 0 no label is
// written.
ThemeLegendSettings ThemeLegendGroup::Settings() const {
  ThemeLegendSettings s;
  s.Top = Whole(Text1, false);
  s.Left = Whole(Text2, false);
  s.Rows = Whole(Text3, true);
  s.Spacing = Whole(Text7, false);
  s.BlockWidth = Whole(Text4, false);
  s.BlockHeight = Whole(Text6, false);
  s.TextWidth = Whole(Text5, false);
  s.FontSize = Whole(Text8, true);
  s.ShowBoard = BoardBox->checkState() != Qt::Unchecked;
  s.ShowTitle = Check3->checkState() != Qt::Unchecked;
  s.ShowBorder = Check4->checkState() != Qt::Unchecked;
  return s;
}
