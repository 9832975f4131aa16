// Symbols and renderers: Windows colour values, the style lists of each kind
// of symbol, class breaks and colour ramps, value lists; how every marker,
// line and fill style looks when drawn.

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <set>

#include "platform/mo/LayerDrawing.h"
#include "platform/mo/Renderers.h"
#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"
#include "tests/platform/mo/RenderCompare.h"

using namespace mo;
using namespace mo::test;

namespace {

// The kind is set before the style because SetSymbolType puts the style back to the kind's first
// one, and SetStyle ignores a style that the current kind lacks. In the other order a fill or
// marker style passed in here could be lost.
Symbol Make(int type, int style, int size, int color, bool outline = true, int edge = 0) {
  Symbol s;
  s.SetSymbolType(type);
  s.SetStyle(style);
  s.SetSize(size);
  s.SetColor(color);
  s.SetOutline(outline);
  s.SetOutlineColor(edge);
  return s;
}

// Red fills the low byte, green the second (255 * 256 = 65280) and blue the third (255 * 65536 =
// 16711680). White is the sum of the three.
constexpr int kRed = 255, kGreen = 65280, kBlue = 16711680, kWhite = 16777215;

}  // namespace

TEST(Colors, AreBlueGreenRedFromTheHighByteDown) {
  struct Case {
    int bgr;
    QColor color;
  } cases[] = {{kRed, QColor(255, 0, 0)},     {kGreen, QColor(0, 255, 0)},
               {kBlue, QColor(0, 0, 255)},    {0, QColor(0, 0, 0)},
               {kWhite, QColor(255, 255, 255)}, {0x336699, QColor(0x99, 0x66, 0x33)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bgr);
    EXPECT_EQ(ToQColor(c.bgr), c.color);
    EXPECT_EQ(FromQColor(c.color), c.bgr);
  }
}

TEST(SymbolStyles, SettingTheKindResetsTheStyleAndForeignStylesAreIgnored) {
  Symbol s;
  EXPECT_EQ(s.SymbolType(), moPointSymbol);
  EXPECT_EQ(s.Style(), moCircleMarker);
  EXPECT_EQ(s.Size(), 4);
  EXPECT_TRUE(s.Outline());

  // The steps run in order on the one symbol, so an expected style can be what an earlier step
  // left behind. A style of -1 sets none, which shows what the change of kind did by itself.
  struct Step {
    int type;  // -1: keep the kind
    int style;
    int expected;
  } steps[] = {
      {moFillSymbol, moDarkGrayFill, moDarkGrayFill},  // 10 is a fill style
      {moLineSymbol, -1, moSolidLine},                 // a new kind starts at 0
      {-1, moDarkGrayFill, moSolidLine},               // 10 is no line style
      {-1, moDashDotDotLine, moDashDotDotLine},
      {moPointSymbol, moTrueTypeMarker, moTrueTypeMarker},
      {-1, 5, moTrueTypeMarker},                      // no marker style 5
      {3, -1, moTrueTypeMarker},                      // no kind 3: nothing changes
  };
  for (const Step& st : steps) {
    if (st.type >= 0) s.SetSymbolType(st.type);
    if (st.style >= 0) s.SetStyle(st.style);
    EXPECT_EQ(s.Style(), st.expected) << st.type << "/" << st.style;
  }
  EXPECT_EQ(s.SymbolType(), moPointSymbol);
}

TEST(ClassBreaks, AValueOnABreakBelongsToTheClassBelow) {
  ClassBreaksRenderer r;
  r.SetBreakCount(3);
  r.SetBreak(0, 25);
  r.SetBreak(1, 50);
  r.SetBreak(2, 75);
  // Three breaks make four classes, 0 to 3. A value's class is the number of breaks strictly below
  // it: 50 has only 25 below it and is in class 1, while 75.5 has passed all three and is in class
  // 3.
  const std::pair<double, int> cases[] = {{-1, 0},   {25, 0}, {25.0001, 1}, {50, 1},
                                          {74.9, 2}, {75, 2}, {75.5, 3},    {1e9, 3}};
  for (const auto& [value, cls] : cases) EXPECT_EQ(r.ClassOf(value), cls) << value;
}

TEST(ClassBreaks, KeepOneSymbolMoreThanBreaksAlongTheRamp) {
  ClassBreaksRenderer r;
  // The kind is set while there are no breaks yet, so the check on class 2 covers symbols made by
  // the later SetBreakCount.
  r.SetSymbolType(moLineSymbol);
  r.SetBreakCount(2);
  EXPECT_EQ(r.Symbol(2).SymbolType(), moLineSymbol);  // new classes take the kind
  r.RampColors(kRed, kBlue);
  EXPECT_EQ(r.Symbol(0).Color(), kRed);
  EXPECT_EQ(r.Symbol(2).Color(), kBlue);
  // Halfway between the ends, red and blue are each 127.5, and the ramp rounds this up to 128.
  EXPECT_EQ(ToQColor(r.Symbol(1).Color()), QColor(128, 0, 128));
  // Out of range: a scratch symbol, not class 2.
  r.Symbol(3).SetColor(kGreen);
  EXPECT_EQ(r.Symbol(2).Color(), kBlue);

  // With a single class the ramp has no second end to reach, and the class gets the start colour.
  r.SetBreakCount(0);  // one open class
  r.RampColors(kGreen, kBlue);
  EXPECT_EQ(r.Symbol(0).Color(), kGreen);
  EXPECT_EQ(r.ClassOf(-1e9), 0);
  EXPECT_EQ(r.ClassOf(1e9), 0);
}

TEST(ValueMap, ValuesCompareWithoutTrailingBlanksAndNewSymbolsTakeTheKind) {
  ValueMapRenderer r;
  EXPECT_EQ(r.DefaultSymbol().SymbolType(), moFillSymbol);
  r.SetValueCount(2);
  r.SetValue(0, QStringLiteral("杉木"));
  r.SetValue(1, QStringLiteral("马尾松  "));
  EXPECT_EQ(r.Symbol(1).SymbolType(), moFillSymbol);
  // Blanks are dropped on both sides of the comparison: here the stored value has them, in the
  // next check the value asked for.
  EXPECT_EQ(r.IndexOf(QStringLiteral("马尾松")), 1);
  EXPECT_EQ(r.IndexOf(QStringLiteral("杉木 ")), 0);
  EXPECT_EQ(r.IndexOf(QStringLiteral(" 杉木")), -1);  // leading blanks count
  r.SetSymbolType(moPointSymbol);
  EXPECT_EQ(r.Symbol(0).SymbolType(), moPointSymbol);
  EXPECT_EQ(r.DefaultSymbol().SymbolType(), moPointSymbol);
}

TEST(ValueMap, NewValuesGetColoursOfTheirOwnAndKeepThem) {
  ValueMapRenderer r;
  r.SetValueCount(12);
  std::set<int> colours;
  for (int i = 0; i < 12; ++i) colours.insert(r.Symbol(i).Color());
  EXPECT_EQ(colours.size(), 12u);
  r.Symbol(1).SetColor(kGreen);
  // Taken before the list grows and compared twice: with entry 2 after growing to 20, and with
  // entry 2 of a new renderer holding just 3 values. The colour therefore has to follow from the
  // entry's position, not from the count.
  const int third = r.Symbol(2).Color();
  r.SetValueCount(20);
  EXPECT_EQ(r.Symbol(1).Color(), kGreen);
  EXPECT_EQ(r.Symbol(2).Color(), third);
  ValueMapRenderer again;
  again.SetValueCount(3);
  EXPECT_EQ(again.Symbol(2).Color(), third) << "the same colour for the same entry";
}

TEST(Groups, KeepTheirMembersInOrder) {
  GroupRenderer g;
  RendererPtr a = std::make_shared<LabelRenderer>(), b = std::make_shared<LabelPlacer>();
  RendererPtr c = std::make_shared<ValueMapRenderer>();
  g.Add(a);
  g.Add(b);
  g.Add(c);
  // Removing b moves c down to index 1. Index 7 is past the end, and that call must leave the
  // group as it is.
  g.Remove(1);
  g.Remove(7);
  ASSERT_EQ(g.Count(), 2);
  EXPECT_EQ(g.Item(0), a);
  EXPECT_EQ(g.Item(1), c);
  EXPECT_EQ(g.Item(2), nullptr);
  EXPECT_EQ(g.Item(-1), nullptr);
}

// --- How the styles look

TEST(DrawnStyles, Markers) {
  QImage img = Canvas();
  QPainter p(&img);
  const MapView v = PixelView(img);
  for (int style = moCircleMarker; style <= moCrossMarker; ++style) {
    const double x = 15 + 30 * style;
    DrawShape(p, v, Point(x, 60), Make(moPointSymbol, style, 12, kRed, true, kBlue));
    // The edge colour is blue here too although the outline is off, so an edge drawn by mistake
    // would show up in the count of blue pixels below. Map y runs upwards: y = 22 lies at row 58,
    // inside the counted rows 40 to 79.
    DrawShape(p, v, Point(x, 22), Make(moPointSymbol, style, 18, kGreen, false, kBlue));
  }
  p.end();
  EXPECT_TRUE(MatchesReference(img, QStringLiteral("markers")));
  // A marker without outline is edged in nothing but its colour.
  EXPECT_EQ(CountPixels(img, [](QRgb c) { return Near(c, Qt::blue, 60); }, QRect(0, 40, 120, 40)),
            0);
}

TEST(DrawnStyles, Lines) {
  QImage img = Canvas();
  QPainter p(&img);
  const MapView v = PixelView(img);
  for (int style = moSolidLine; style <= moDashDotDotLine; ++style) {
    const double y = 72 - 12 * style;
    Line l(Points{Point(6, y), Point(114, y)});
    DrawShape(p, v, l, Make(moLineSymbol, style, 2, 0));
  }
  Line zigzag(Points{Point(6, 4), Point(40, 14), Point(74, 4), Point(114, 14)});
  DrawShape(p, v, zigzag, Make(moLineSymbol, moSolidLine, 3, kBlue));
  p.end();
  EXPECT_TRUE(MatchesReference(img, QStringLiteral("lines")));
}

TEST(DrawnStyles, LineWidthsArePixelsAtScreenResolution) {
  // The ink across a horizontal line adds up to its width, however the
  // antialiasing spreads it over rows.
  const struct {
    // The expected width is size * dpi / 96, so size 1 at 192 dpi covers 2 pixels. Size 0 is the
    // exception: it stays one pixel wide at 192 dpi.
    int size;
    double dpi;
    double width;
  } cases[] = {{1, 96, 1}, {3, 96, 3}, {1, 192, 2}, {0, 192, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    QImage img = Canvas(40, 40);
    QPainter p(&img);
    MapView v = PixelView(img, c.dpi);
    DrawShape(p, v, Line(Points{Point(0, 20.3), Point(40, 20.3)}), Make(moLineSymbol, 0, c.size, 0));
    p.end();
    double ink = 0;
    for (int y = 0; y < 40; ++y) ink += Ink(img.pixel(20, y));
    EXPECT_NEAR(ink, c.width, 0.15);
  }
}

TEST(DrawnStyles, Fills) {
  QImage img = Canvas();
  QPainter p(&img);
  const MapView v = PixelView(img);
  for (int style = moSolidFill; style <= moDarkGrayFill; ++style) {
    // Four cells to a row, 30 apart, with rows 26 apart from the top down. Style 10 lands at x =
    // 62, y = 26, which leaves the last cell of the third row, at x = 92, for the highlight fill.
    const double x = 2 + (style % 4) * 30, y = 78 - (style / 4) * 26;
    DrawShape(p, v, Rectangle(x, y, x + 26, y - 23), Make(moFillSymbol, style, 1, kRed, true, 0));
  }
  // The highlight fill of the drawing helper: light pattern, no outline.
  DrawShape(p, v, Rectangle(92, 26, 118, 3), Make(moFillSymbol, moLightGrayFill, 1, kBlue, false));
  p.end();
  EXPECT_TRUE(MatchesReference(img, QStringLiteral("fills")));

  // The grey fills darken from light to dark; a transparent one is empty.
  auto redInside = [&](int style) {
    // The same cell as above, with y turned into an image row: style 10 has its top at 80 - 26 =
    // 54. Going in 3 pixels on each side keeps the black outline out of the count.
    const int x = 2 + (style % 4) * 30, y = 80 - (78 - (style / 4) * 26);
    return CountPixels(img, [](QRgb c) { return Near(c, Qt::red, 40); },
                       QRect(x + 3, y + 3, 20, 17));
  };
  EXPECT_EQ(redInside(moTransparentFill), 0);
  EXPECT_LT(redInside(moLightGrayFill), redInside(moGrayFill));
  EXPECT_LT(redInside(moGrayFill), redInside(moDarkGrayFill));
  EXPECT_LT(redInside(moDarkGrayFill), redInside(moSolidFill));
}

TEST(DrawnStyles, TrueTypeMarkersCentreTheirCharacter) {
  auto inkOf = [](bool onAscent, double rotation, int code) {
    QImage img = Canvas(80, 80);
    QPainter p(&img);
    Symbol s = Make(moPointSymbol, moTrueTypeMarker, 36, 0);
    QFont f(QStringLiteral("DejaVu Sans"));
    s.SetFont(f);
    s.SetCharacterIndex(code);
    s.SetCenterOnAscent(onAscent);
    s.SetRotation(rotation);
    DrawShape(p, PixelView(img), Point(40, 40), s);
    p.end();
    return InkBox(img);
  };
  const QRect h = inkOf(false, 0, 'H');
  ASSERT_FALSE(h.isNull());
  EXPECT_NEAR(h.center().x(), 40, 2);
  EXPECT_GT(h.height(), 20);  // 36 points of a capital
  // Centred on the ascent, the character sits lower (its descent is left out).
  EXPECT_GT(inkOf(true, 0, 'H').center().y(), h.center().y());
  // Turned a quarter, a tall letter lies on its side.
  const QRect i = inkOf(false, 90, 'I');
  EXPECT_GT(i.width(), 2 * i.height());
}
