// Layer captions and legend entries: single symbols and labelling renderers
// give one entry, each class of a renderer one entry at its own position
// (empty where its symbol draws nothing), the class-break labels, and groups.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "map/display/LegendEntries.h"
#include "platform/mo/ImageLayer.h"
#include "platform/mo/MapLayer.h"

using legend::EntryList;

namespace {

// Builds the layer handed to legend::LayerCaption and legend::LayerEntries: a fill symbol of
// colour 255 with the given renderer on top. Breaks and Values make renderers whose class symbols
// are coloured 1000 + i and 2000 + i, so a colour found in an entry tells which class supplied it,
// while 255 can only be the layer's own symbol. Labels then reduces an entry list to its texts, so
// order and gaps can be compared in one step.
mo::Layer Features(const QString &name, mo::RendererPtr renderer = nullptr) {
  mo::MapLayer l;
  l.SetName(name);
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetColor(255);
  l.SetSymbol(s);
  l.SetRenderer(std::move(renderer));
  return mo::Layer(l);
}

// Makes a renderer with one more class than it has breaks. Breaks({10, 20, 30}) has symbols 0 to
// 3, coloured 1000 to 1003.
std::shared_ptr<mo::ClassBreaksRenderer>
Breaks(const std::vector<double> &breaks) {
  auto r = std::make_shared<mo::ClassBreaksRenderer>();
  r->SetField(QStringLiteral("面积"));
  r->SetBreakCount(int(breaks.size()));
  for (int i = 0; i < int(breaks.size()); ++i) {
    r->SetBreak(i, breaks[std::size_t(i)]);
    r->Symbol(i).SetColor(1000 + i);
  }
  // The class above the last break has a symbol but no break of its own, so the loop cannot reach
  // it.
  r->Symbol(int(breaks.size())).SetColor(1000 + int(breaks.size()));
  return r;
}

// One symbol per value, with no extra class at the end as in Breaks. An empty list is allowed and
// gives a renderer with a value count of 0.
std::shared_ptr<mo::ValueMapRenderer> Values(const QStringList &values) {
  auto r = std::make_shared<mo::ValueMapRenderer>();
  r->SetField(QStringLiteral("地类"));
  r->SetValueCount(int(values.size()));
  for (int i = 0; i < int(values.size()); ++i) {
    r->SetValue(i, values[i]);
    r->Symbol(i).SetColor(2000 + i);
  }
  return r;
}

// An empty entry stays in the list as an empty string, so a class that draws nothing still shows
// at its position.
QStringList Labels(const EntryList &entries) {
  QStringList out;
  for (const auto &e : entries)
    out << e.Label;
  return out;
}

} // namespace

TEST(LegendEntries,
     SingleSymbolAndLabellingLayersShowTheirOwnSymbolUnlabelled) {
  // The null pointer stands for a layer without a renderer. All three must give the same result.
  const mo::RendererPtr cases[] = {nullptr,
                                   std::make_shared<mo::LabelRenderer>(),
                                   std::make_shared<mo::LabelPlacer>()};
  for (const mo::RendererPtr &r : cases) {
    const mo::Layer layer = Features(QStringLiteral("小班"), r);
    EXPECT_EQ(legend::LayerCaption(layer), QStringLiteral("小班"));
    const EntryList e = legend::LayerEntries(layer);
    ASSERT_EQ(e.size(), 1u);
    ASSERT_TRUE(e[0].Symbol);
    EXPECT_EQ(e[0].Symbol->Color(), 255);
    EXPECT_TRUE(e[0].Label.isEmpty());
  }
}

TEST(LegendEntries, CaptionsNameTheField) {
  // An image layer has no field, so its caption takes a fixed suffix in the brackets instead.
  mo::ImageLayer image;
  image.SetName(QStringLiteral("影像图"));
  EXPECT_EQ(legend::LayerCaption(mo::Layer(image)),
            QStringLiteral("影像图 (影像)"));
  EXPECT_TRUE(legend::LayerEntries(mo::Layer(image)).empty());
  EXPECT_EQ(
      legend::LayerCaption(Features(QStringLiteral("小班"), Values({"a"}))),
      QStringLiteral("小班 (地类)"));
  // A group: its first member with a field; only labels: the name alone.
  auto group = std::make_shared<mo::GroupRenderer>();
  // The label renderer goes in first, so the caption is right only if the group is searched past a
  // member without a field.
  group->Add(std::make_shared<mo::LabelRenderer>());
  group->Add(Values({QStringLiteral("有林地"), QStringLiteral("灌木林地")}));
  const mo::Layer grouped = Features(QStringLiteral("小班"), group);
  EXPECT_EQ(legend::LayerCaption(grouped), QStringLiteral("小班 (地类)"));
  EXPECT_EQ(
      Labels(legend::LayerEntries(grouped)),
      QStringList({QStringLiteral("有林地"), QStringLiteral("灌木林地")}));
  // A labelling renderer set directly on a layer gives one entry, but a group holding nothing else
  // gives none.
  auto labelsOnly = std::make_shared<mo::GroupRenderer>();
  labelsOnly->Add(std::make_shared<mo::LabelRenderer>());
  labelsOnly->Add(std::make_shared<mo::LabelPlacer>());
  const mo::Layer quiet = Features(QStringLiteral("小班"), labelsOnly);
  EXPECT_EQ(legend::LayerCaption(quiet), QStringLiteral("小班"));
  EXPECT_TRUE(legend::LayerEntries(quiet).empty());
}

TEST(LegendEntries, ValueMapGivesOneEntryPerValue) {
  const EntryList e =
      legend::LayerEntries(Features(QStringLiteral("x"), Values({"1", "2"})));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].Label, QStringLiteral("2"));
  EXPECT_EQ(e[1].Symbol->Color(), 2001);
  EXPECT_TRUE(
      legend::LayerEntries(Features(QStringLiteral("x"), Values({}))).empty());
}

TEST(LegendEntries, ClassBreakLabels) {
  struct Case {
    std::vector<double> breaks;
    QStringList labels;
  };
  // Between whole-number breaks the upper bound shown is the next break less one: 10 and 20 give
  // "10 - 19". With a fractional break the bounds stay as they are, as in "2.5 - 7.25". A repeated
  // break still gets a range of its own, "20 - 20.9998", and the range after it starts at 20.9999.
  // A range whose upper break is 0 is written as open-ended, ">= 1,234.".
  const Case cases[] = {
      {{10, 20, 30}, {"Less than 10", "10 - 19", "20 - 29", "Greater than 30"}},
      {{10, 20, 20, 30},
       {"Less than 10", "10 - 19", "20 - 20.9998", "20.9999 - 29",
        "Greater than 30"}},
      {{2.5, 7.25}, {"Less than 2.5", "2.5 - 7.25", "Greater than 7.25"}},
      {{10, 20.5}, {"Less than 10", "10. - 20.5", "Greater than 20.5"}},
      {{1234, 0}, {"Less than 1,234", ">= 1,234.", "Greater than 0"}},
      {{-5, 5}, {"Less than -5", "-5 - 4", "Greater than 5"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.labels.join(QStringLiteral(" | ")).toStdString());
    const EntryList e = legend::ClassBreakEntries(*Breaks(c.breaks));
    EXPECT_EQ(Labels(e), c.labels);
  }
  // A range ending at 0 takes the last class's symbol.
  const EntryList zero = legend::ClassBreakEntries(*Breaks({1234, 0}));
  // Two breaks make the colours 1000, 1001 and 1002, so the middle entry would have 1001 if it
  // used its own class. Entry 0 is not affected.
  EXPECT_EQ(zero[1].Symbol->Color(), 1002);
  EXPECT_EQ(zero[0].Symbol->Color(), 1000);
}

TEST(LegendEntries, ClassThatDrawsNothingKeepsAnEmptyPlace) {
  auto r = Breaks({10, 20, 30});
  // Both settings are needed, because a fill that still has its outline does not count as empty.
  r->Symbol(1).SetStyle(mo::moTransparentFill);
  r->Symbol(1).SetOutline(false);
  const EntryList e = legend::LayerEntries(Features(QStringLiteral("x"), r));
  ASSERT_EQ(e.size(), 4u);
  EXPECT_TRUE(e[1].IsEmpty());
  EXPECT_EQ(Labels(e),
            QStringList({"Less than 10", "", "20 - 29", "Greater than 30"}));
  // Entry 2 keeps the colour of class 2, which shows that later classes do not move up into the
  // gap.
  EXPECT_EQ(e[2].Symbol->Color(), 1002);
}

TEST(LegendEntries, EmptySymbols) {
  struct Case {
    int type, style, size;
    bool outline, empty;
  };
  // Points and lines are empty at size 0, whatever their outline says. For fills the size does not
  // matter: style 1 is empty only without an outline, and style 0 is not empty even without one.
  const Case cases[] = {
      {mo::moPointSymbol, 0, 0, true, true},
      {mo::moPointSymbol, 0, 1, true, false},
      {mo::moLineSymbol, 0, 0, true, true},
      {mo::moLineSymbol, 0, 2, true, false},
      {mo::moFillSymbol, 1, 0, false, true},
      {mo::moFillSymbol, 1, 0, true, false},
      {mo::moFillSymbol, 0, 0, false, false},
  };
  for (const Case &c : cases) {
    mo::Symbol s;
    s.SetSymbolType(c.type);
    s.SetStyle(c.style);
    s.SetSize(c.size);
    s.SetOutline(c.outline);
    EXPECT_EQ(legend::IsEmptySymbol(s), c.empty)
        << c.type << " " << c.style << " " << c.size;
  }
}

TEST(LegendEntries, DotDensityAndGroupsOfSeveralClassedMembers) {
  // The dot-density renderer has no value count to read: no entries.
  auto dots = std::make_shared<mo::DotDensityRenderer>();
  dots->SetField(QStringLiteral("人口"));
  const mo::Layer dotted = Features(QStringLiteral("x"), dots);
  // The caption names the field even though the renderer contributes no entries.
  EXPECT_EQ(legend::LayerCaption(dotted), QStringLiteral("x (人口)"));
  EXPECT_TRUE(legend::LayerEntries(dotted).empty());
  // Each classed member replaces the list before it.
  auto group = std::make_shared<mo::GroupRenderer>();
  // Three values followed by one break leave two entries, not five.
  group->Add(Values({"a", "b", "c"}));
  group->Add(Breaks({5}));
  EXPECT_EQ(Labels(legend::LayerEntries(Features(QStringLiteral("x"), group))),
            QStringList({"Less than 5", "Greater than 5"}));
}
