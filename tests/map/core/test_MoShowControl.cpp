// The map tool controller: tools and their pointers, the one-shot zooms,
// box zoom, keys, the measuring windows it closes, and the display and
// label scales that each layer's symbol file sets.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "map/core/MoShowControl.h"
#include "map/display/MoSymbol.h"
#include "platform/mo/Renderers.h"
#include "tests/map/core/OpenerFixtures.h"

using mo::Rectangle;

namespace {

// Keeps what the controller passed in, so a test can compare the map, the edit flag and the on/off
// state afterwards.
struct FakeIdentify : MoShowControlIdentify {
  void Ini(mo::Map *m, QWidget *, bool edit) override {
    map = m;
    canEdit = edit;
  }
  void SetShow(bool on) override { shown = on; }
  mo::Map *map = nullptr;
  bool canEdit = false;
  bool shown = false;
};

struct FakeTip : MoShowControlTip {
  void Ini(mo::Map *m) override { map = m; }
  void SetKey(bool on) override { key = on; }
  mo::Map *map = nullptr;
  bool key = false;
};

// Unloading calls back into the controller with tool 0, as the real
// measuring windows do.
struct FakeMeasure : MoShowControlMeasure {
  void Show(mo::Map *, MoShowControl *c, QWidget *) override {
    controller = c;
    loaded = true;
    ++shows;
  }
  bool IsLoaded() const override { return loaded; }
  void Unload() override {
    // Cleared before the callback, so that a nested SetControl() which asks IsLoaded() finds this
    // window closed and has no reason to unload it again.
    loaded = false;
    ++unloads;
    // Null until the first Show(), so a window that was never opened makes no callback.
    if (controller)
      controller->SetControl(0, -1);
  }
  MoShowControl *controller = nullptr;
  bool loaded = false;
  int shows = 0;
  int unloads = 0;
};

struct FakeLegend : MoShowControlLegend {
  void SetLayerVisible(int index, bool visible) override {
    calls.push_back({index, visible});
  }
  std::vector<std::pair<int, bool>> calls;
};

// Queues the steps for the event loop, so they can run while a later call is still waiting inside
// a loop of its own.
void Later(std::function<void()> steps) {
  QTimer::singleShot(0, std::move(steps));
}

// Members are destroyed in reverse order of declaration, so the controller, declared after the map
// it was given as a raw pointer, goes first. Keep that order.
class ShowControl : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The trailing slash is needed because file names are appended to the folder directly, as in
    // WriteScales().
    folder = dir.path() + "/";
    opener_test::MakeShapefile(folder, "patches", mo::moShapeTypePolygon, 0, 0);
    map = opener_test::ShownMap();
    // The extent has the map's 4:3 shape, so a pixel is 2.5 units both ways. Pixel y runs
    // downwards from 750: pixel (100, 100) is map point (250, 500).
    ASSERT_TRUE(map->Layers().Add(LayerOf("patches")));
    // 400 × 300 pixels showing 1000 × 750 map units.
    map->SetExtent(Rectangle(0, 750, 1000, 0));
    opener_test::Settle();
    // The fakes go in before Ini(), which is the call that hands them the map and the edit flag.
    control.SetIdentify(identify);
    control.SetTip(tip);
    control.SetMeasureWindows(&range, &area);
    control.Ini(map.get(), nullptr, &legend, nullptr, true);
    QObject::connect(&control, &MoShowControl::ControlTypeChange,
                     [this](int &code) { events.push_back(code); });
  }

  mo::MapLayer LayerOf(const QString &name) { return opener_test::LayerOf(folder, name); }

  // The symbol file sits beside the shapefile under the same base name. Tests pass -1 for the
  // scale they are not exercising.
  void WriteScales(const QString &name, int mapShow, int labelShow) {
    ORVEXSymbol record;
    record.MapShowScale = mapShow;
    record.LableShowScale = labelShow;
    record.LableFieldName = QStringLiteral("编号");
    ASSERT_TRUE(MoSymbol().WriteSymbol(folder + name + ".xml", record));
  }

  // Shows the map at the scale denominator `scale` (about its centre).
  void AtScale(int scale) {
    // Twips over 1440 give inches, and 39.37 inches make a metre: a map 4 inches wide at 2000
    // needs 2000.5 * 4 / 39.37, about 203.25 units. The extra 0.5 keeps rounding errors from
    // tipping the whole-number scale to its neighbour.
    const double w = (scale + 0.5) * (map->WidthTwips() / 1440.0) / 39.37;
    // Only 2 units high, so the width decides the scale once the map fits the extent to its own
    // shape.
    map->SetExtent(Rectangle(500 - w / 2, 376, 500 + w / 2, 374));
    ASSERT_EQ(control.CurrentScale(), scale);
  }

  // Presses at pixel `from`, drags to `to` and releases; the controller
  // tracks the rectangle from its mouse-down.
  void Drag(QPoint from, QPoint to) {
    // The move and release must be queued before the press, because the press does not return
    // while the rectangle is tracked; sent afterwards, they would come too late to end it.
    Later([this, to] {
      QTest::mouseMove(map.get(), to);
      QTest::mouseRelease(map.get(), Qt::LeftButton, {}, to);
    });
    QTest::mousePress(map.get(), Qt::LeftButton, {}, from);
    opener_test::Settle();
  }

  QTemporaryDir dir;
  QString folder;
  std::unique_ptr<mo::Map> map;
  MoShowControl control;
  std::shared_ptr<FakeIdentify> identify = std::make_shared<FakeIdentify>();
  std::shared_ptr<FakeTip> tip = std::make_shared<FakeTip>();
  FakeMeasure range, area;
  FakeLegend legend;
  std::vector<int> events;
};

TEST_F(ShowControl, IniBindsTheMapTheIdentifyToolAndTheTip) {
  EXPECT_EQ(control.Map1(), map.get());
  EXPECT_EQ(identify->map, map.get());
  EXPECT_TRUE(identify->canEdit);
  EXPECT_EQ(tip->map, map.get());

  // Without a map nothing is bound and tools do nothing.
  MoShowControl unbound;
  unbound.Ini(nullptr, nullptr, &legend, nullptr, true);
  const Rectangle before = map->Extent();
  // Tool 7 halves the width on a bound controller, so an unchanged width shows that nothing
  // happened.
  unbound.SetControl(7, -1);
  EXPECT_EQ(unbound.Map1(), nullptr);
  EXPECT_EQ(map->Extent().Width(), before.Width());
}

TEST_F(ShowControl, ModeToolsSetPointerToolIdentifyAndTip) {
  struct Case {
    int tool, pointer;
    bool identifyOn, tipOn;
  };
  const Case cases[] = {
      {1, mo::moZoomIn, false, false},  {2, mo::moZoomOut, false, false},
      {3, mo::moPan, false, false},     {4, mo::moIdentify, true, false},
      {11, mo::moDefault, false, true}, {0, mo::moDefault, false, false},
  };
  for (const Case &c : cases) {
    // Both flags start at the opposite of the expected value, so a match proves that SetControl()
    // set them and that they are not left over from the previous case.
    identify->shown = !c.identifyOn;
    tip->key = !c.tipOn;
    events.clear();
    control.SetControl(c.tool, -1);
    EXPECT_EQ(control.ControlType(), c.tool);
    EXPECT_EQ(map->MousePointer(), c.pointer) << c.tool;
    EXPECT_EQ(identify->shown, c.identifyOn) << c.tool;
    EXPECT_EQ(tip->key, c.tipOn) << c.tool;
    EXPECT_EQ(events, std::vector<int>{c.tool});
  }
}

// Ini() without a plugged-in tip leaves the controller with a MoShowControlMoTip, whose mode
// follows tool 11 on and off.
TEST_F(ShowControl, WithoutATipPluggedInTool11UsesTheAttributeTip) {
  MoShowControl own;
  own.Ini(map.get(), nullptr, nullptr, nullptr, false);
  auto *moTip = dynamic_cast<MoShowControlMoTip *>(own.Tip());
  ASSERT_NE(moTip, nullptr);
  own.SetControl(11, -1);
  EXPECT_TRUE(moTip->Tip().TipMode());
  own.SetControl(1, -1);
  EXPECT_FALSE(moTip->Tip().TipMode());
}

TEST_F(ShowControl, UnknownToolsRaiseNothingAndChangeNoTool) {
  control.SetControl(3, -1);
  events.clear();
  // 12 lies just above the highest tool used here and -1 below the lowest. Tool 3 was chosen first
  // so that a reset to 0 would be noticed.
  for (int tool : {12, -1})
    control.SetControl(tool, -1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(control.ControlType(), 3);
  EXPECT_EQ(map->MousePointer(), mo::moPan);
}

TEST_F(ShowControl,
       LeavingAMeasuringToolClosesItsWindowAndPassesThroughSelect) {
  control.SetControl(5, -1);
  EXPECT_EQ(range.shows, 1);
  EXPECT_EQ(map->MousePointer(), mo::moPencil);
  EXPECT_EQ(range.controller, &control);

  // Going straight to the other measuring tool closes the distance window,
  // whose tool 0 then closes the area window just opened (and raises 0
  // again): the controller ends in select mode.
  control.SetControl(6, -1);
  EXPECT_EQ(range.unloads, 1);
  EXPECT_EQ(area.shows, 1);
  EXPECT_EQ(area.unloads, 1);
  EXPECT_EQ(control.ControlType(), 0);
  // The 6 precedes both zeros, so a tool's event goes out before the old window closes. One 0
  // comes from the distance window's Unload(), the other from the area window's, nested inside it.
  EXPECT_EQ(events, (std::vector<int>{5, 6, 0, 0}));

  // A one-shot zoom in a measuring mode keeps the window open.
  control.SetControl(5, -1);
  control.SetControl(7, -1);
  EXPECT_TRUE(range.loaded);
  EXPECT_EQ(control.ControlType(), 5);
}

TEST_F(ShowControl, OneShotZoomsKeepTheCurrentTool) {
  control.SetControl(3, -1);
  const Rectangle start = map->Extent();
  const mo::Point c = start.Center();

  control.SetControl(7, -1);
  EXPECT_NEAR(map->Extent().Width(), start.Width() * 0.5, 1e-6);
  EXPECT_NEAR(map->Extent().Center().X(), c.X(), 1e-6);
  EXPECT_NEAR(map->Extent().Center().Y(), c.Y(), 1e-6);

  control.SetControl(8, -1);
  // The factors multiply: 1000 units become 500 with tool 7, then 500 * 1.5 = 750 with tool 8,
  // which is 0.75 of the start.
  EXPECT_NEAR(map->Extent().Width(), start.Width() * 0.75, 1e-6);
  EXPECT_NEAR(map->Extent().Center().X(), c.X(), 1e-6);

  events.clear();
  const double before = map->Extent().Width();
  control.SetControl(9, -1); // no layer: the extent stays
  EXPECT_NEAR(map->Extent().Width(), before, 1e-9);
  // The event is raised even though there was no layer to zoom to, and the current tool is still
  // not replaced.
  EXPECT_EQ(events, std::vector<int>{9});
  EXPECT_EQ(control.ControlType(), 3);
  EXPECT_EQ(map->MousePointer(), mo::moPan);
}

TEST_F(ShowControl, FullExtentAndLayerExtent) {
  map->SetExtent(map->FullExtent());
  // Read back rather than taken from FullExtent(), since the map may widen an extent to fit its
  // own shape; tool 10 is measured against that fitted width.
  const Rectangle fitted = map->Extent();
  map->SetExtent(Rectangle(400, 401, 401, 400));
  control.SetControl(10, -1);
  EXPECT_NEAR(map->Extent().Width(), fitted.Width() * 0.995, 1e-6);
  EXPECT_NEAR(map->Extent().Center().X(), fitted.Center().X(), 1e-6);

  map->SetExtent(Rectangle(400, 401, 401, 400));
  control.SetControl(9, 0);
  EXPECT_TRUE(map->Extent().Contains(map->Layers().Item(0).Extent()));
  // Containing the layer would also be true of a far too wide extent, so the upper limit shows
  // that the map really closed in on it.
  EXPECT_LT(map->Extent().Width(), 20);
}

TEST_F(ShowControl, ZoomInBoxShowsEvenASmallPatch) {
  control.SetControl(1, -1);
  // 10 pixels = 25 map units: far below any fixed map-unit floor.
  Drag(QPoint(100, 100), QPoint(110, 106));
  // 10 pixels * 2.5 give 25 units. The box centre is pixel (105, 103), that is x = 262.5 and 257.5
  // units below the top edge at 750.
  const Rectangle e = map->Extent();
  EXPECT_NEAR(e.Width(), 25, 0.01);
  EXPECT_NEAR(e.Center().X(), 262.5, 0.01);
  EXPECT_NEAR(e.Center().Y(), 750 - 257.5, 0.01);
}

TEST_F(ShowControl, AClickZoomsAboutThePressedPoint) {
  control.SetControl(1, -1);
  Drag(QPoint(100, 100), QPoint(101, 101)); // within the click threshold
  // A click with tool 1 takes 0.8 of the width, 1000 to 800, and centres on the pressed pixel, not
  // on the release point.
  EXPECT_NEAR(map->Extent().Width(), 800, 1e-6);
  EXPECT_NEAR(map->Extent().Center().X(), 250, 0.01);
  EXPECT_NEAR(map->Extent().Center().Y(), 500, 0.01);

  control.SetControl(2, -1);
  Drag(QPoint(200, 150), QPoint(200, 150));
  // Tool 2 widens by 1.2 from where the first click left the map: 800 * 1.2 = 960.
  EXPECT_NEAR(map->Extent().Width(), 960, 1e-6);
}

TEST_F(ShowControl, ZoomOutBoxWidensByTheWidthRatioAboutTheOldCentre) {
  control.SetControl(2, -1);
  Drag(QPoint(10, 10), QPoint(170, 60)); // 400 units of 1000
  // The box is 160 pixels or 400 units wide, so the new width is 1000 * 1000 / 400 = 2500. The
  // box's position plays no part: the centre stays at (500, 375).
  EXPECT_NEAR(map->Extent().Width(), 2500, 1e-6);
  EXPECT_NEAR(map->Extent().Center().X(), 500, 1e-6);
  EXPECT_NEAR(map->Extent().Center().Y(), 375, 1e-6);
}

// The first press is the left button with Shift held, the second another button without it; either
// must leave the extent alone.
TEST_F(ShowControl, ShiftOrOtherButtonsDoNotZoom) {
  control.SetControl(1, -1);
  Q_EMIT map->MouseDown(1, 1, 100, 100);
  Q_EMIT map->MouseDown(2, 0, 100, 100);
  EXPECT_NEAR(map->Extent().Width(), 1000, 1e-6);
}

TEST_F(ShowControl, KeySumsRunTheOneShotZooms) {
  struct Case {
    int key, shift;
    double factor;
  };
  // Key code and shift state are added: 189 + 0 and 188 + 1 both make 189 and zoom in, while 190 +
  // 1, 187 + 4 and 189 + 2 make 191 and zoom out. 189 + 1 = 190 does nothing, although 189 alone
  // would zoom.
  const Case cases[] = {{189, 0, 0.5}, {188, 1, 0.5}, {191, 0, 1.5},
                        {190, 1, 1.5}, {187, 4, 1.5}, {189, 2, 1.5},
                        {189, 1, 1.0}, {65, 0, 1.0}};
  for (const Case &c : cases) {
    // Starting every case from 1000 units keeps the factors from building up over the loop.
    map->SetExtent(Rectangle(0, 750, 1000, 0));
    int key = c.key;
    Q_EMIT map->KeyDown(key, c.shift);
    EXPECT_NEAR(map->Extent().Width(), 1000 * c.factor, 1e-6)
        << c.key << "+" << c.shift;
  }
}

TEST_F(ShowControl,
       DisplayScaleShowsTheLayerUpToItsDenominatorAndTheListFollows) {
  WriteScales("patches", 5000, -1);
  mo::Layer layer = map->Layers().Item(0);

  // The limit is inclusive: 5001 hides the layer and 5000 shows it again, and each change is
  // passed on to the legend.
  AtScale(5001);
  control.AutoSet();
  EXPECT_FALSE(layer.Visible());
  AtScale(5000);
  control.AutoSet();
  EXPECT_TRUE(layer.Visible());
  EXPECT_EQ(legend.calls,
            (std::vector<std::pair<int, bool>>{{0, false}, {0, true}}));

  // Zooms run the rules themselves.
  control.SetControl(8, -1);
  // Tool 8 widens the extent by 1.5, which takes the scale from 5000 to about 7500, past the
  // limit, without a call to AutoSet().
  EXPECT_FALSE(layer.Visible());
}

// Up to the label scale a layer gets its label renderer, in place of a
// thematic map too: a layer has one renderer and the rule puts the labels
// there. Beyond it the labels go, while a thematic map another tool put on
// is no label and stays.
TEST_F(ShowControl, LabelScalePutsOnTheLabelsAndTakesOffOnlyLabels) {
  WriteScales("patches", -1, 2000);
  mo::Layer entry = map->Layers().Item(0);
  mo::MapLayer *layer = entry.AsMapLayer();
  ASSERT_NE(layer, nullptr);
  // Label expects a label renderer set up from the symbol file, Nothing an empty renderer, and
  // Kept the very object that was there before.
  enum After { Label, Nothing, Kept };
  const struct {
    const char *name;
    mo::RendererPtr before;
    int scale;
    After after;
  } cases[] = {
      {"no renderer, at the scale", nullptr, 2000, Label},
      {"thematic map, at the scale", std::make_shared<mo::ValueMapRenderer>(), 2000, Label},
      {"label, beyond the scale", std::make_shared<mo::LabelRenderer>(), 2001, Nothing},
      {"label placer, beyond the scale", std::make_shared<mo::LabelPlacer>(), 2001, Nothing},
      {"thematic map, beyond the scale", std::make_shared<mo::ValueMapRenderer>(), 2001, Kept},
      {"class breaks, beyond the scale", std::make_shared<mo::ClassBreaksRenderer>(), 2001, Kept},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Set afresh for each case, since the previous one may have replaced or removed the renderer.
    layer->SetRenderer(c.before);
    AtScale(c.scale);
    control.AutoSet();
    switch (c.after) {
    case Label: {
      auto label = std::dynamic_pointer_cast<mo::LabelRenderer>(layer->Renderer());
      ASSERT_NE(label, nullptr);
      // The field name comes from the record that WriteScales() stored, so this also shows that
      // the symbol file was read.
      EXPECT_EQ(label->Field(), QStringLiteral("编号"));
      EXPECT_TRUE(label->AllowDuplicates());
      break;
    }
    case Nothing:
      EXPECT_EQ(layer->Renderer(), nullptr);
      break;
    case Kept:
      // Compares pointers, so an equal but newly made renderer would fail.
      EXPECT_EQ(layer->Renderer(), c.before);
      break;
    }
  }
}

// Switching the rules off takes every renderer off every layer, a thematic
// map and a layer without a symbol file included.
TEST_F(ShowControl, RulesOffTakeEveryRendererOff) {
  ASSERT_TRUE(map->Layers().Add(LayerOf("patches")));
  WriteScales("patches", -1, 2000);
  mo::Layer first = map->Layers().Item(0), second = map->Layers().Item(1);
  // The tag now names a folder without a patches.xml, so this layer has no symbol file although it
  // shows the same shapefile as the first.
  second.AsMapLayer()->SetTag(folder + "elsewhere/");
  first.AsMapLayer()->SetRenderer(std::make_shared<mo::ValueMapRenderer>());
  second.AsMapLayer()->SetRenderer(std::make_shared<mo::ClassBreaksRenderer>());
  AtScale(5000);
  // Here 5000 is beyond the label scale of 2000, where AutoSet() would leave a thematic map in
  // place; switching off makes no such distinction.
  control.SetAutoSet(false);
  EXPECT_EQ(first.AsMapLayer()->Renderer(), nullptr);
  EXPECT_EQ(second.AsMapLayer()->Renderer(), nullptr);
}

TEST_F(ShowControl, ALayerWithoutASymbolFileKeepsItsState) {
  mo::Layer layer = map->Layers().Item(0);
  // Hidden by hand first, so that a rule applied without a symbol file would show up as a visible
  // layer or a legend call.
  layer.SetVisible(false);
  AtScale(100);
  control.AutoSet();
  EXPECT_FALSE(layer.Visible());
  EXPECT_TRUE(legend.calls.empty());

  // With the rules switched off nothing is applied.
  WriteScales("patches", 5000, -1);
  control.SetAutoSet(false);
  control.AutoSet();
  EXPECT_FALSE(layer.Visible());
  // Switching the rules on applies them at once, with no AutoSet() call: scale 100 is within 5000,
  // so the layer appears.
  control.SetAutoSet(true);
  EXPECT_TRUE(layer.Visible());
}

} // namespace
