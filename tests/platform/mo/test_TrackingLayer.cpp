// The tracking layer: events found by tag, removed, cleared and renumbered;
// every change asks the map to redraw; events outlive their layer as values.

#include <gtest/gtest.h>

#include "platform/mo/TrackingLayer.h"

using namespace mo;

namespace {

// Every call of the handler adds one, so tests can assert exact numbers of redraw requests. The
// counter stands before the layer because members are built in declaration order and destroyed in
// reverse: it exists for as long as the layer can call back. The lambda holds `this`, so a Counted
// must stay where it was built.
struct Counted {
  int changes = 0;
  TrackingLayer layer{[this] { ++changes; }};
};

TEST(TrackingLayer, EventsAreFoundByTagAndRenumberedWhenOneIsRemoved) {
  Counted c;
  TrackingLayer& t = c.layer;
  for (int i = 0; i < 4; ++i) {
    // Symbol indices alternate 0, 1, 0, 1, so event 1 can be told by its symbol after it has left
    // the layer.
    GeoEvent e = t.AddEvent(Point(i, i), i % 2);
    e.SetTag(QStringLiteral("e%1").arg(i));
  }
  ASSERT_EQ(t.EventCount(), 4);
  EXPECT_EQ(t.FindEvent("e2").Index(), 2);
  EXPECT_TRUE(t.FindEvent("E2").IsNothing()) << "tags compare exactly";
  EXPECT_TRUE(t.FindEvent("nope").IsNothing());

  // Both handles are taken before the removal, to show that a handle follows its event and not a
  // position: removing 1 takes `third` from index 2 to 1 and `first` to -1.
  GeoEvent third = t.Event(2);
  GeoEvent first = t.Event(1);
  t.RemoveEvent(1);
  EXPECT_EQ(t.EventCount(), 3);
  EXPECT_EQ(third.Index(), 1) << "later events close up";
  EXPECT_EQ(t.Event(1), third);
  EXPECT_EQ(first.Index(), -1);
  EXPECT_TRUE(t.FindEvent("e1").IsNothing());
  // The removed event keeps its values.
  EXPECT_EQ(first.Tag(), "e1");
  EXPECT_EQ(first.SymbolIndex(), 1);
  ASSERT_NE(first.GetShape().AsPoint(), nullptr);
  EXPECT_EQ(first.GetShape().AsPoint()->X(), 1);

  EXPECT_TRUE(t.Event(-1).IsNothing());
  // Three events are left at 0 to 2, so 3 is the first index past the end.
  EXPECT_TRUE(t.Event(3).IsNothing());
  t.RemoveEvent(7);  // out of range: nothing happens
  EXPECT_EQ(t.EventCount(), 3);

  GeoEvent last = t.Event(2);
  t.ClearEvents();
  EXPECT_EQ(t.EventCount(), 0);
  EXPECT_EQ(last.Index(), -1);
  EXPECT_EQ(last.Tag(), "e3");
}

TEST(TrackingLayer, EveryVisibleChangeAsksForARedrawAndRemovedEventsDoNot) {
  Counted c;
  TrackingLayer& t = c.layer;
  GeoEvent e = t.AddEvent(Point(1, 2), 0);
  EXPECT_EQ(c.changes, 1);
  e.SetShape(Point(5, 5));
  e.SetSymbolIndex(1);
  e.Move(1, 1);
  e.MoveTo(0, 0);
  // One request for the adding and one for each of the four changes since.
  EXPECT_EQ(c.changes, 5);
  e.SetTag("not drawn");
  EXPECT_EQ(c.changes, 5) << "a tag does not change the picture";
  t.SetVisible(false);
  t.SetVisible(false);
  // Only the first hiding counts, since the second sets the value already there.
  EXPECT_EQ(c.changes, 6);

  t.RemoveEvent(0);
  // The layer is still hidden here, yet the removal is reported.
  EXPECT_EQ(c.changes, 7);
  e.SetShape(Point(9, 9));
  e.Move(1, 0);
  EXPECT_EQ(c.changes, 7) << "an event off the layer changes nothing on the map";
  ASSERT_NE(e.GetShape().AsPoint(), nullptr);
  // The event off the layer still takes changes to its own shape: X is set to 9, then moved by 1.
  EXPECT_EQ(e.GetShape().AsPoint()->X(), 10);

  t.ClearEvents();
  EXPECT_EQ(c.changes, 7) << "clearing an empty layer is no change";
}

TEST(TrackingLayer, MovingAShapeMovesEveryVertexAndMoveToCentresIt) {
  TrackingLayer t;
  GeoEvent pt = t.AddEvent(Point(1, 1), 0);
  pt.MoveTo(10, 20);
  EXPECT_EQ(*pt.GetShape().AsPoint(), Point(10, 20));

  GeoEvent poly = t.AddEvent(Polygon(Points{{0, 0}, {0, 2}, {4, 2}, {4, 0}}), 0);
  poly.Move(1, -1);
  Rectangle e = poly.GetShape().Extent();
  EXPECT_DOUBLE_EQ(e.Left(), 1);
  EXPECT_DOUBLE_EQ(e.Bottom(), -1);
  poly.MoveTo(100, 100);
  e = poly.GetShape().Extent();
  // After the move the extent runs from 1 to 5 and from -1 to 1, its centre at (3, 0). MoveTo
  // therefore shifts it by (97, 100), and the width stays 4.
  EXPECT_DOUBLE_EQ(e.Center().X(), 100);
  EXPECT_DOUBLE_EQ(e.Center().Y(), 100);
  EXPECT_DOUBLE_EQ(e.Width(), 4);
}

TEST(TrackingLayer, SymbolsGrowAsNewSymbolsAndKeepTheirSettings) {
  TrackingLayer t;
  EXPECT_EQ(t.SymbolCount(), 1);
  t.Symbol(0).SetColor(255);
  t.SetSymbolCount(3);
  EXPECT_EQ(t.SymbolCount(), 3);
  EXPECT_EQ(t.Symbol(0).Color(), 255);
  EXPECT_EQ(t.Symbol(2), Symbol());
  // Out of range: a scratch symbol that keeps nothing.
  t.Symbol(5).SetColor(65280);
  EXPECT_EQ(t.Symbol(5), Symbol());
  EXPECT_EQ(t.SymbolCount(), 3);
  // A negative count is taken as 0, which also drops the symbol a new layer starts with.
  t.SetSymbolCount(-2);
  EXPECT_EQ(t.SymbolCount(), 0);
}

TEST(TrackingLayer, NothingIsNoEventAndEventsOutliveTheirLayer) {
  GeoEvent kept;
  {
    Counted c;
    // An empty shape adds no event and asks for no redraw.
    EXPECT_TRUE(c.layer.AddEvent(Shape(), 0).IsNothing());
    EXPECT_EQ(c.layer.EventCount(), 0);
    EXPECT_EQ(c.changes, 0);
    kept = c.layer.AddEvent(Point(3, 4), 0);
    kept.SetTag("gps");
  }
  EXPECT_EQ(kept.Index(), -1);
  kept.Move(1, 1);  // no layer to tell
  EXPECT_EQ(kept.Tag(), "gps");
  EXPECT_EQ(*kept.GetShape().AsPoint(), Point(4, 5));

  // A default event belongs to no layer and holds nothing, so its setters leave no trace.
  GeoEvent none;
  none.SetTag("x");
  none.Move(1, 1);
  EXPECT_EQ(none.Index(), -1);
  EXPECT_EQ(none.Tag(), "");
}

TEST(TrackingLayer, RefreshGoesToTheMapWithTheEraseFlag) {
  TrackingLayer t;
  t.Refresh(true);  // no map yet: nothing happens
  std::vector<bool> calls;
  t.SetRefreshHandler([&](bool erase) { calls.push_back(erase); });
  t.Refresh(true);
  t.Refresh(false);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

}  // namespace
