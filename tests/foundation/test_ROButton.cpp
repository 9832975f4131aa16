/*
 * Sends synthetic mouse, key and tooltip events straight to an ROButton and judges the result by
 * its drawn pixels, the skin it reports and the Click and MouseDown signals it emits. The layout
 * arithmetic is checked without a widget, through the static Place, in twips; the drawn looks are
 * probed in pixels after vb::Screen has converted the size. Delivery is synchronous, so a check
 * may follow the event directly. The order of events matters: what a release or an Enter does
 * depends on the press before it, so the table cases each start with a new button.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <functional>

#include "foundation/ROButton.h"
#include "platform/vb/Screen.h"

namespace {

// Builds one event and delivers it to the button itself, without hit testing, so a point such as
// {-5, 10}, left of the button, still arrives. A press counts its own button as held, a release
// counts none, and a move takes what QApplication reports.
void Mouse(ROButton& b, QEvent::Type type, Qt::MouseButton button, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                : type == QEvent::MouseMove      ? QApplication::mouseButtons()
                                                                 : Qt::NoButton;
  QMouseEvent e(type, QPointF(at), QPointF(b.mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&b, &e);
}

// Sends the press half of a keystroke. It goes to the button directly, so the button needs no
// keyboard focus.
void Key(ROButton& b, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&b, &e);
}

// Masks off the alpha byte so that a pixel compares with a plain 0xRRGGBB number. The point must
// lie inside the surface.
QRgb At(const ROButton& b, int x, int y) { return b.Surface().pixel(x, y) & 0xFFFFFF; }

}  // namespace

// Side by side, the free width 1200 - 240 - 360 = 600 makes three gaps of 200: the picture starts
// at 200 and the caption at 200 + 240 + 200 = 640. Across, each part is centred by itself: (375 -
// 240) / 2 = 67.5 and (375 - 180) / 2 = 97.5.
TEST(ROButtonPlacement, PictureAndCaptionShareTheFreeSpaceInEqualGaps) {
  struct Case {
    const char* what;
    bool picture, caption;
    int style;
    // Gaps may be negative. One above the other needs 420 twips of the 375, so each gap is -45 / 3
    // = -15: the picture starts at -15 and the caption at -15 + 240 - 15 = 210, overlapping it by
    // 15.
    QPointF pictureAt, captionAt;
  };
  // A 1200 × 375 button, a 240 × 240 picture, a caption of 360 × 180 twips.
  const Case cases[] = {
      {"side by side: gaps of 200 before, between and after", true, true, 0, {200, 67.5}, {640, 97.5}},
      {"one above the other", true, true, 1, {480, -15}, {420, 210}},
      {"picture alone, centred", true, false, 0, {480, 67.5}, {}},
      {"caption alone, centred", false, true, 1, {}, {420, 97.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ROButton::Placement at =
        ROButton::Place(1200, 375, c.picture, 240, 240, c.caption, 360, 180, c.style);
    EXPECT_EQ(at.picture, c.picture);
    EXPECT_EQ(at.caption, c.caption);
    // The point of an absent part is left empty in the table and is not compared.
    if (c.picture) {
      EXPECT_EQ(at.pictureAt, c.pictureAt);
    }
    if (c.caption) {
      EXPECT_EQ(at.captionAt, c.captionAt);
    }
  }
  // Any other style shows the skin only; nothing at all shows nothing.
  const ROButton::Placement other = ROButton::Place(1200, 375, true, 240, 240, true, 360, 180, 7);
  EXPECT_FALSE(other.picture || other.caption);
  const ROButton::Placement empty = ROButton::Place(1200, 375, false, 0, 0, false, 0, 0, 0);
  EXPECT_FALSE(empty.picture || empty.caption);
}

// Each look probed on the drawn surface of an empty 1200 × 375 twip button:
// a corner, the left and right frame, the line inside the left frame and the
// fill.
TEST(ROButtonLooks, EachStateDrawsItsSkinStretchedOverTheWholeButton) {
  struct Case {
    const char* what;
    // Brings a new, shown button into the state under test.
    std::function<void(ROButton&)> drive;
    int skin;
    // The corner colour is expected at the top left and the bottom right. Left and right differ in
    // the hover and pressed skins, so a mirrored skin would be noticed.
    QRgb corner, left, innerLeft, right, fill;
  };
  const QRgb back = 0xD7D7D7;  // the surface shows through transparent corners
  const Case cases[] = {
      {"normal", [](ROButton&) {}, ROButton::Normal, back, 0x767676, 0xFAFAFA, 0x767676, 0xFAFAFA},
      {"hover", [](ROButton& b) { Mouse(b, QEvent::MouseMove, Qt::NoButton, {10, 10}); },
       ROButton::Hover, back, 0x8F8F8F, 0xFFFFFF, 0x5C5C5C, 0xFFFFFF},
      {"pressed", [](ROButton& b) { Mouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10}); },
       ROButton::Pressed, 0xD6D6D6, 0x868686, 0xDDDDDD, 0xABABAB, 0xFFFFFF},
      {"disabled", [](ROButton& b) { b.SetEnabled(false); }, ROButton::Disabled, back, 0xC6C3BE,
       0xF7F4EF, 0xC6C3BE, 0xF7F4EF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ROButton b;
    // The size in pixels depends on the screen's scale, so the probes below are taken from the
    // surface's own width and height, not from fixed numbers.
    b.resize(vb::Screen::PxX(1200), vb::Screen::PxY(375));
    b.show();
    c.drive(b);
    EXPECT_EQ(b.DrawnSkin(), c.skin);
    const int w = b.Surface().width(), h = b.Surface().height();
    // Stops here on a mismatch, since w places the probes on the right edge.
    ASSERT_EQ(w, b.width());
    EXPECT_EQ(At(b, 0, 0), c.corner);
    EXPECT_EQ(At(b, w - 1, h - 1), c.corner);
    EXPECT_EQ(At(b, 0, h / 2), c.left);
    // One pixel in from the edge the frame has already ended: stretching must not widen it. In the
    // pressed look this column is 0xDDDDDD, different from both frame and fill.
    EXPECT_EQ(At(b, 1, h / 2), c.innerLeft);
    EXPECT_EQ(At(b, w - 1, h / 2), c.right);
    EXPECT_EQ(At(b, w / 2, h / 2), c.fill);
  }
}

TEST(ROButtonLooks, TheCaptionIsDrawnInTheForeColourAndAResizeRedraws) {
  ROButton b(QStringLiteral("确定"), QString());
  b.SetForeColor(QColor(0xFF, 0, 0));
  b.resize(vb::Screen::PxX(1200), vb::Screen::PxY(375));
  b.show();
  int red = 0;
  for (int y = 0; y < b.Surface().height(); ++y)
    for (int x = 0; x < b.Surface().width(); ++x) {
      const QColor c = b.Surface().pixelColor(x, y);
      // Smoothed glyph edges mix the red with the light fill, so strongly red pixels are counted
      // and a modest minimum is asked for, not an exact number that would vary with the font.
      if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
    }
  EXPECT_GT(red, 10);
  // The resize must redraw by itself, as nothing here asks for a repaint. The right edge is probed
  // because a picture of the old size would not reach it.
  b.resize(vb::Screen::PxX(2400), vb::Screen::PxY(600));
  EXPECT_EQ(b.Surface().width(), b.width());
  EXPECT_EQ(At(b, b.width() - 1, b.height() / 2), 0x767676u) << "the frame follows the new size";
}

// A click needs a left press and a release that both fall on the button. Enter clicks too, but
// depends on the last mouse press: it works after a left one, and does nothing after a right one
// or on a button that was not pressed yet.
TEST(ROButtonClick, OnlyALeftPressAndReleaseOnTheButtonClicks) {
  struct Case {
    const char* what;
    std::function<void(ROButton&)> act;
    int clicks;
  };
  const Case cases[] = {
      {"left press and release inside",
       [](ROButton& b) {
         Mouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
         Mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {12, 10});
       },
       1},
      {"left press, move out, release outside",
       [](ROButton& b) {
         Mouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
         Mouse(b, QEvent::MouseMove, Qt::NoButton, {-5, 10});
         // The look changes on the move itself, before the release arrives.
         EXPECT_EQ(b.DrawnSkin(), ROButton::Normal) << "moving out gives the normal look";
         Mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {-5, 10});
       },
       0},
      {"right press and release inside",
       [](ROButton& b) {
         Mouse(b, QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
         Mouse(b, QEvent::MouseButtonRelease, Qt::RightButton, {10, 10});
       },
       0},
      {"a disabled button gets no mouse",
       [](ROButton& b) {
         b.SetEnabled(false);
         Mouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
         EXPECT_EQ(b.DrawnSkin(), ROButton::Disabled);
         Mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
         // A click made by the program is ignored as well while the button is disabled.
         b.click();
       },
       0},
      {"Enter after a right press", [](ROButton& b) {
         Mouse(b, QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
         Key(b, Qt::Key_Return);
       },
       0},
      {"Enter after a left press", [](ROButton& b) {
         Mouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
         Mouse(b, QEvent::MouseMove, Qt::NoButton, {-5, 10});
         // Released outside, so the mouse gives no click here and the single one counted comes
         // from Enter.
         Mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {-5, 10});
         Key(b, Qt::Key_Enter);
       },
       1},
      {"Enter on a new button", [](ROButton& b) { Key(b, Qt::Key_Return); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ROButton b;
    b.resize(80, 25);
    // Connected before the case runs, so clicks made during it are counted.
    QSignalSpy clicks(&b, &ROButton::Click);
    c.act(b);
    EXPECT_EQ(clicks.size(), c.clicks);
    // A disabled button keeps its own skin. The others end as Normal, even when the release was
    // inside and the pointer is still over the button.
    if (b.Enabled()) {
      EXPECT_EQ(b.DrawnSkin(), ROButton::Normal) << "the normal look afterwards";
    }
  }
}

// The right button gives no click, yet its press is still reported to the host. At 15 twips to a
// pixel the point (10, 4) would arrive as (150, 60).
TEST(ROButtonClick, MouseEventsReachTheHostInTwips) {
  ROButton b;
  b.resize(80, 25);
  QSignalSpy downs(&b, &ROButton::MouseDown);
  Mouse(b, QEvent::MouseButtonPress, Qt::RightButton, {10, 4});
  ASSERT_EQ(downs.size(), 1);
  // The first argument is the button number, 2 for the right one; the position is in the third and
  // fourth.
  EXPECT_EQ(downs[0][0].value<short>(), 2);
  EXPECT_FLOAT_EQ(downs[0][2].toFloat(), float(10 * vb::Screen::TwipsPerPixelX()));
  EXPECT_FLOAT_EQ(downs[0][3].toFloat(), float(4 * vb::Screen::TwipsPerPixelY()));
}

TEST(ROButtonProperties, AFormThatStoresNothingReadsAsCaptionZeroAndDisabled) {
  ROButton b(QStringLiteral("确定"), QStringLiteral("提示"));
  // Reading an empty map does not keep the constructor's values: the caption "确定" becomes "0" and
  // the tip is dropped.
  b.ReadProperties({});
  EXPECT_EQ(b.Caption(), QStringLiteral("0"));
  EXPECT_FALSE(b.Enabled());
  EXPECT_EQ(b.MyToolTip(), QString());
  EXPECT_EQ(b.Style(), 0);
  // Only what differs from those defaults is stored, Enabled always.
  EXPECT_EQ(b.WriteProperties(), (QVariantMap{{QStringLiteral("Enabled"), false}}));

  ROButton stored;
  stored.SetCaption(QStringLiteral("标准化"));
  stored.SetStyle(1);
  stored.SetMyToolTip(QStringLiteral("按字段对应生成标准图层"));
  ROButton again;
  again.ReadProperties(stored.WriteProperties());
  EXPECT_EQ(again.Caption(), QStringLiteral("标准化"));
  EXPECT_EQ(again.Style(), 1);
  // A new button is enabled, but a missing entry reads as disabled, so this holds because Enabled
  // is written even when true.
  EXPECT_TRUE(again.Enabled());
  EXPECT_EQ(again.MyToolTip(), QStringLiteral("按字段对应生成标准图层"));
}

TEST(ROButtonToolTip, ASecondTipReplacesTheFirstAndShowsAsAYellowBalloon) {
  ROButton b;
  b.resize(80, 25);
  b.SetMyToolTip(QStringLiteral("第一"));
  b.SetMyToolTip(QStringLiteral("第二"));
  // The first tip must be gone at once: one waiting for a deferred deletion would still be found
  // among the children.
  EXPECT_EQ(b.findChildren<ROBalloonTip*>().size(), 1);
  ROBalloonTip* tip = ROBalloonTip::Of(&b);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->Text(), QStringLiteral("第二"));
  EXPECT_TRUE(b.toolTip().isEmpty()) << "no second, plain tooltip";

  // This is the event Qt sends when the pointer rests on a widget; sending it directly spares the
  // test the delay.
  QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), b.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&b, &ask);
  ASSERT_NE(tip->Popup(), nullptr);
  EXPECT_TRUE(tip->Popup()->isVisible());
  EXPECT_EQ(tip->Popup()->text(), QStringLiteral("第二"));
  EXPECT_LE(tip->Popup()->width(), 80);
  EXPECT_EQ(tip->Popup()->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0x00));
  // Leaving hides the popup but keeps the object, which is asked for its visibility afterwards.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&b, &leave);
  EXPECT_FALSE(tip->Popup()->isVisible());
}
