// The layer list: rows and their heights, check boxes and layer visibility,
// check states carried over a reload, themes, the active row, swatch clicks,
// reordering by dragging a row, the scroll buttons, the bitmap export, the
// enabled flag and the stored properties.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <vector>

#include "map/display/Legend.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Renderers.h"
#include "platform/vb/Screen.h"
#include "tests/map/display/PreviewCompare.h"

namespace {

double Tpp() { return vb::Screen::TwipsPerPixelY(); }
int Px(double twips) { return int(std::lround(twips / Tpp())); }

constexpr double kStep = 195; // 13 pixels at 15 twips a pixel
constexpr double kBare = 395; // a row without entries

mo::MapLayer PolygonLayer(const QString &name, mo::RendererPtr renderer = nullptr) {
  mo::TableDesc t;
  t.SetFieldCount(1);
  t.SetFieldName(0, QStringLiteral("地类"));
  t.SetFieldType(0, mo::moString);
  t.SetFieldLength(0, 10);
  mo::shp::Geometry g;
  g.shapeType = mo::moShapeTypePolygon;
  g.xy = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  g.parts = {0};
  g.ComputeBox();
  mo::MapLayer l;
  l.SetGeoDataset(mo::GeoDataset::FromStore(
      mo::FeatureStore::InMemory(mo::moShapeTypePolygon, t, {g}, {{QStringLiteral("有林地")}}),
      name));
  l.SetName(name);
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetColor(0x00A000);
  l.SetSymbol(s);
  l.SetRenderer(std::move(renderer));
  return l;
}

std::shared_ptr<mo::ValueMapRenderer> Values(const QStringList &values) {
  auto r = std::make_shared<mo::ValueMapRenderer>();
  r->SetField(QStringLiteral("地类"));
  r->SetValueCount(int(values.size()));
  for (int i = 0; i < int(values.size()); ++i) {
    r->SetValue(i, values[i]);
    r->Symbol(i).SetColor(0x0000FF << (8 * (i % 3)));
  }
  return r;
}

std::shared_ptr<mo::ClassBreaksRenderer> Breaks(const std::vector<double> &breaks) {
  auto r = std::make_shared<mo::ClassBreaksRenderer>();
  r->SetField(QStringLiteral("面积"));
  r->SetBreakCount(int(breaks.size()));
  for (int i = 0; i < int(breaks.size()); ++i)
    r->SetBreak(i, breaks[std::size_t(i)]);
  return r;
}

struct Events {
  std::vector<std::pair<int, bool>> visible;
  std::vector<std::tuple<int, int, QVariant, QVariant>> renderClicks;
  std::vector<int> mouseDowns, mouseUps, dblClicks;
  int reorders = 0;
  int beforeVisible = 0;
  std::vector<std::string> order; // "render", "down", ...
};

class LegendList : public ::testing::Test {
protected:
  void SetUp() override {
    host = std::make_unique<QWidget>();
    host->resize(300, 400);
    legend = new Legend(host.get());
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    legend->SetFont(f);
    legend->setGeometry(0, 0, 300, 400);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    legend->setMapSource(&map);
    Listen();
  }

  void Listen() {
    QObject::connect(legend, &Legend::AfterSetLayerVisible,
                     [this](int &i, bool &v) { ev.visible.push_back({i, v}); });
    QObject::connect(legend, &Legend::BeforeSetLayerVisible,
                     [this](int &, bool &) { ++ev.beforeVisible; });
    QObject::connect(legend, &Legend::RenderClick,
                     [this](int &l, int &b, QVariant &v1, QVariant &v2) {
                       ev.renderClicks.push_back({l, b, v1, v2});
                       ev.order.push_back("render");
                     });
    QObject::connect(legend, &Legend::MouseDown, [this](int &i, int &, int &, float &, float &) {
      ev.mouseDowns.push_back(i);
      ev.order.push_back("down");
    });
    QObject::connect(legend, &Legend::MouseUp, [this](int &i, int &, int &, float &, float &) {
      ev.mouseUps.push_back(i);
    });
    QObject::connect(legend, &Legend::LayerDblClick, [this](int &i) { ev.dblClicks.push_back(i); });
    QObject::connect(legend, &Legend::AfterReorder, [this] { ++ev.reorders; });
  }

  // Layers from the top (index 0) down.
  void Layers(const std::vector<mo::MapLayer> &top_down) {
    for (auto it = top_down.rbegin(); it != top_down.rend(); ++it)
      ASSERT_TRUE(map.Layers().Add(*it));
  }

  // The reload every host does.
  void Reload() {
    legend->RemoveAll();
    legend->LoadLegend(true);
    legend->ShowAllLegend();
  }

  QStringList Names() {
    QStringList out;
    for (int i = 0; i < map.Layers().Count(); ++i)
      out << map.Layers().Item(i).Name();
    return out;
  }

  QStringList Captions() {
    QStringList out;
    for (int i = 0; i < legend->RowCount(); ++i)
      out << legend->GetEntryName(i);
    return out;
  }

  // Points of a row in pixels from twips: away from the check box and the
  // swatches, and in the swatch column at entry k.
  static QPoint Plain() { return QPoint(Px(1500), Px(150)); }
  static QPoint Swatch(int k) { return QPoint(Px(345 + 97), Px(325 + k * kStep + 97)); }

  void Press(int row, QPoint at) { QTest::mousePress(legend->Row(row), Qt::LeftButton, {}, at); }
  void Release(QWidget *w, QPoint at) { QTest::mouseRelease(w, Qt::LeftButton, {}, at); }
  void Click(int row, QPoint at) {
    Press(row, at);
    Release(legend->Row(row), at);
  }
  // Press, release, the double click that takes the second press's place,
  // release.
  void DoubleClick(int row, QPoint at) {
    Click(row, at);
    QTest::mouseDClick(legend->Row(row), Qt::LeftButton, {}, at);
    Release(legend->Row(row), at);
  }

  // The grey of the raised frame on the row's own picture.
  bool ShowsFrame(int row) {
    const QImage img = legend->Row(row)->Image();
    for (int y = 0; y < img.height(); ++y)
      if (display::test::Same(img.pixel(Px(1500), y), 0x808080, 8))
        return true;
    return false;
  }

  mo::Map map;
  std::unique_ptr<QWidget> host;
  Legend *legend = nullptr; // owned by host
  Events ev;
};

TEST_F(LegendList, RowsStackWithTheirEntriesAndLabels) {
  Layers({PolygonLayer(QStringLiteral("道路")),
          PolygonLayer(QStringLiteral("小班"), Values({"有林地", "灌木林地", "疏林地"})),
          PolygonLayer(QStringLiteral("界线"), Breaks({10, 20}))});
  Reload();
  ASSERT_EQ(legend->RowCount(), 3);
  EXPECT_EQ(Captions(), (QStringList{"道路", "小班 (地类)", "界线 (面积)"}));
  EXPECT_EQ(legend->GetEntryName(3), QString());

  // A single symbol is one unlabelled entry; n entries take n steps.
  const double heights[] = {325 + kStep + 70, 325 + 3 * kStep + 70, 325 + 3 * kStep + 70};
  double top = -10;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(legend->Row(i)->height(), Px(heights[i]));
    EXPECT_EQ(legend->Row(i)->y(), Px(top));
    top += heights[i];
  }
  EXPECT_EQ(legend->ScrollWindow()->height(), Px(top + 60));

  EXPECT_TRUE(legend->LayerLabels(0).isEmpty());
  EXPECT_EQ(legend->LayerLabels(1), (QStringList{"有林地", "灌木林地", "疏林地"}));
  EXPECT_EQ(legend->LayerLabels(2), (QStringList{"Less than 10", "10 - 19", "Greater than 20"}));

  // Setting the labels changes the records, not the drawing; too short a
  // list fails after changing those before the gap.
  const QImage drawn = legend->Row(1)->Image();
  EXPECT_TRUE(legend->SetLayerLabels(1, {"甲", "乙", "丙"}));
  EXPECT_EQ(legend->LayerLabels(1), (QStringList{"甲", "乙", "丙"}));
  EXPECT_EQ(legend->Row(1)->Image(), drawn);
  EXPECT_FALSE(legend->SetLayerLabels(1, {"丁"}));
  EXPECT_EQ(legend->LayerLabels(1), (QStringList{"丁", "乙", "丙"}));
  // The next load reads them from the map again.
  Reload();
  EXPECT_EQ(legend->LayerLabels(1), (QStringList{"有林地", "灌木林地", "疏林地"}));
}

TEST_F(LegendList, CaptionsMoveLeftWithoutCheckBoxesWhileSwatchesStay) {
  Layers({PolygonLayer(QStringLiteral("小班"), Values({"有林地"}))});
  struct Case {
    bool checks;
    double captionLeft;
  };
  for (const Case c : {Case{true, 345}, Case{false, 75}}) {
    SCOPED_TRACE(c.checks);
    legend->RemoveAll();
    legend->LoadLegend(c.checks);
    EXPECT_EQ(!legend->RowCheck(0)->isHidden(), c.checks);
    const QImage img = legend->Row(0)->Image();
    // The caption band: from its top at 70 for one text line; the label
    // band from the first entry top.
    auto leftmostInk = [&](int y0, int y1, int x0 = 0) {
      for (int x = x0; x < img.width(); ++x)
        for (int y = y0; y < y1; ++y)
          if (qGray(img.pixel(x, y)) < 128)
            return x;
      return -1;
    };
    const int caption = leftmostInk(Px(70), Px(70) + 12);
    EXPECT_GE(caption, Px(c.captionLeft));
    EXPECT_LE(caption, Px(c.captionLeft) + 2);
    const QRect swatch = display::test::ColourBox(img, 0x0000FF);
    EXPECT_NEAR(swatch.left(), Px(345), 1);
    EXPECT_NEAR(swatch.top(), Px(325), 1);
    const int label = leftmostInk(Px(325), Px(325 + kStep), Px(600));
    EXPECT_GE(label, Px(690));
    EXPECT_LE(label, Px(690) + 2);
  }
}

TEST_F(LegendList, CheckBoxSetsTheLayersVisibility) {
  Layers({PolygonLayer("甲"), PolygonLayer("乙")});
  Reload();
  QCheckBox *box = legend->RowCheck(1);
  ASSERT_TRUE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(map.Layers().Item(1).Visible());
  EXPECT_TRUE(map.Layers().Item(0).Visible());
  ASSERT_EQ(ev.visible.size(), 1u);
  EXPECT_EQ(ev.visible[0], std::make_pair(1, false));

  // The same value again changes nothing; a new one is announced.
  legend->SetLayerVisible(1, false);
  EXPECT_EQ(ev.visible.size(), 1u);
  legend->SetLayerVisible(1, true);
  EXPECT_TRUE(map.Layers().Item(1).Visible());
  EXPECT_TRUE(legend->LayerVisible(1));
  ASSERT_EQ(ev.visible.size(), 2u);
  EXPECT_EQ(ev.visible[1], std::make_pair(1, true));
  // A row that does not exist is left alone.
  legend->SetLayerVisible(5, false);
  EXPECT_FALSE(legend->LayerVisible(5));
  EXPECT_EQ(ev.visible.size(), 2u);
  EXPECT_EQ(ev.beforeVisible, 0);
}

TEST_F(LegendList, LoadingShowsTheLayersAndNeverChangesThem) {
  Layers({PolygonLayer("甲"), PolygonLayer("乙")});
  Reload();
  mo::Layer hidden = map.Layers().Item(0);
  hidden.SetVisible(false);
  Reload();
  EXPECT_FALSE(legend->LayerVisible(0));
  EXPECT_TRUE(legend->LayerVisible(1));
  EXPECT_FALSE(map.Layers().Item(0).Visible());
  EXPECT_TRUE(ev.visible.empty());
}

TEST_F(LegendList, ALoadWithoutRemoveAllCarriesStatesByCaption) {
  Layers({PolygonLayer("甲"), PolygonLayer("同名"), PolygonLayer("同名")});
  Reload();
  legend->SetLayerVisible(1, false); // layer 1 now hidden
  mo::Layer one = map.Layers().Item(1);
  one.SetVisible(true); // the map shows it again behind the list's back
  ev.visible.clear();

  legend->LoadLegend(true);
  // Both rows of that caption take the upper one's state; layers untouched.
  EXPECT_TRUE(legend->LayerVisible(0));
  EXPECT_FALSE(legend->LayerVisible(1));
  EXPECT_FALSE(legend->LayerVisible(2));
  EXPECT_TRUE(map.Layers().Item(1).Visible());
  EXPECT_TRUE(map.Layers().Item(2).Visible());
  EXPECT_TRUE(ev.visible.empty());

  // After RemoveAll nothing is remembered: the layers decide.
  Reload();
  EXPECT_TRUE(legend->LayerVisible(1));
  EXPECT_TRUE(legend->LayerVisible(2));
}

TEST_F(LegendList, ThemesDecideWhichRowsShowEntries) {
  Layers({PolygonLayer("甲", Values({"a", "b"})), PolygonLayer("乙", Values({"c"}))});
  EXPECT_TRUE(legend->ShowLegend(0)); // never set
  EXPECT_FALSE(legend->ShowLegend(2)); // no such layer
  legend->HideAllLegend();
  legend->RemoveAll();
  legend->LoadLegend(true);
  EXPECT_EQ(legend->Row(0)->height(), Px(kBare));
  EXPECT_EQ(legend->Row(1)->height(), Px(kBare));
  EXPECT_TRUE(legend->LayerLabels(0).isEmpty());

  legend->ShowAllLegend();
  legend->SetShowLegend(1, false);
  legend->RemoveAll();
  legend->LoadLegend(true);
  EXPECT_EQ(legend->Row(0)->height(), Px(325 + 2 * kStep + 70));
  EXPECT_EQ(legend->Row(1)->height(), Px(kBare));

  // The theme holds the index too: the layer moved elsewhere reads True.
  map.Layers().MoveTo(1, 0);
  EXPECT_TRUE(legend->ShowLegend(0));
  EXPECT_FALSE(Legend().ShowLegend(0)); // no map bound
}

TEST(ColThemes, ItemsByPositionOrKey) {
  ColThemes themes;
  cTheme a, b;
  a.SetName("甲");
  b.SetName("乙");
  themes.Add(a, "Key");
  themes.Add(b);
  themes.Add(b, "KEY"); // the key is taken, in any letter case
  ASSERT_EQ(themes.Count(), 2);
  ASSERT_NE(themes.Item(1), nullptr);
  EXPECT_EQ(themes.Item(1)->Name(), "甲");
  EXPECT_EQ(themes.Item(QStringLiteral("key"))->Name(), "甲");
  EXPECT_EQ(themes.Item(2)->Name(), "乙");
  EXPECT_EQ(themes.Item(0), nullptr);
  EXPECT_EQ(themes.Item(3), nullptr);
  EXPECT_EQ(themes.Item(QString()), nullptr);
  EXPECT_TRUE(themes.Remove(QStringLiteral("KEY")));
  EXPECT_FALSE(themes.Remove(QStringLiteral("key")));
  EXPECT_EQ(themes.Item(1)->Name(), "乙");
}

TEST_F(LegendList, ActiveRowBySettingAndByClicking) {
  Layers({PolygonLayer("甲"), PolygonLayer("乙"), PolygonLayer("丙")});
  Reload();
  legend->SetActive(2, true);
  EXPECT_EQ(legend->getActiveLayer(), 2);
  EXPECT_TRUE(legend->Active(2));
  EXPECT_TRUE(ShowsFrame(2));
  legend->SetActive(1, true); // only one row is active
  EXPECT_EQ(legend->getActiveLayer(), 1);
  EXPECT_FALSE(ShowsFrame(2));
  legend->SetActive(1, false);
  EXPECT_EQ(legend->getActiveLayer(), -1);
  legend->SetActive(3, true); // the layer count
  EXPECT_EQ(legend->getActiveLayer(), -1);

  // A click activates, a second click on the same row switches it off.
  legend->SetEnableDragDrop(false);
  Click(0, Plain());
  EXPECT_EQ(legend->getActiveLayer(), 0);
  EXPECT_TRUE(ShowsFrame(0));
  Click(1, Plain());
  EXPECT_EQ(legend->getActiveLayer(), 1);
  EXPECT_FALSE(ShowsFrame(0));
  Click(1, Plain());
  EXPECT_EQ(legend->getActiveLayer(), -1);
  EXPECT_FALSE(ShowsFrame(1));
  EXPECT_EQ(ev.mouseDowns, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(ev.mouseUps, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(ev.reorders, 0);

  legend->setMapSource(nullptr);
  EXPECT_EQ(legend->getActiveLayer(), -1);
}

TEST_F(LegendList, DoubleClickActivatesAndAsksForTheStyle) {
  Layers({PolygonLayer("甲"), PolygonLayer("乙", Values({"a"}))});
  Reload();
  DoubleClick(1, Plain());
  EXPECT_EQ(ev.dblClicks, (std::vector<int>{1}));
  EXPECT_EQ(legend->getActiveLayer(), 1);
  // On a swatch: nothing.
  DoubleClick(1, Swatch(0));
  EXPECT_EQ(ev.dblClicks, (std::vector<int>{1}));
}

TEST_F(LegendList, SwatchPressesReportTheirClass) {
  Layers({PolygonLayer("值", Values({"有林地", "灌木林地"})),
          PolygonLayer("分级", Breaks({10, 20})), PolygonLayer("单一")});
  Reload();
  legend->SetActive(2, true);
  struct Case {
    int row, entry;
    QVariant val1, val2;
  };
  const Case cases[] = {
      {0, 1, QStringLiteral("灌木林地"), QVariant()},
      {1, 0, -1.79769313486232E+307, 10.0},
      {1, 1, 10.0, 20.0},
      {1, 2, 20.0, 1.79769313486232E+307},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "/" << c.entry);
    ev = Events();
    Press(c.row, Swatch(c.entry));
    ASSERT_EQ(ev.renderClicks.size(), 1u);
    const auto &[row, entry, v1, v2] = ev.renderClicks[0];
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(v1, c.val1);
    EXPECT_EQ(v2, c.val2);
    EXPECT_EQ(ev.order, (std::vector<std::string>{"render", "down"}));
    // No drag: the release is a plain mouse-up.
    Release(legend->Row(c.row), Swatch(c.entry));
    EXPECT_EQ(ev.reorders, 0);
    EXPECT_EQ(ev.mouseUps, (std::vector<int>{c.row}));
    EXPECT_EQ(legend->getActiveLayer(), 2);
  }

  // A single symbol's swatch counts as a swatch press without an event.
  ev = Events();
  Click(2, Swatch(0));
  EXPECT_TRUE(ev.renderClicks.empty());
  EXPECT_EQ(legend->getActiveLayer(), 2);

  // One pixel left of the swatch column is the row itself.
  ev = Events();
  legend->SetEnableDragDrop(false);
  Click(0, Swatch(0) - QPoint(Px(97) + 1, 0));
  EXPECT_TRUE(ev.renderClicks.empty());
  EXPECT_EQ(legend->getActiveLayer(), 0);
}

TEST_F(LegendList, DraggingARowMovesItsLayer) {
  Layers({PolygonLayer("L0"), PolygonLayer("L1"), PolygonLayer("L2"), PolygonLayer("L3")});
  Reload();
  legend->SetLayerVisible(3, false);

  // Layer 3 onto row 0: top of the map, the list reloaded, still active.
  Press(3, Plain());
  EXPECT_EQ(legend->getActiveLayer(), 3);
  Release(legend->Row(0), Plain());
  EXPECT_EQ(Names(), (QStringList{"L3", "L0", "L1", "L2"}));
  EXPECT_EQ(Captions(), Names());
  EXPECT_EQ(legend->getActiveLayer(), 0);
  EXPECT_FALSE(legend->LayerVisible(0)); // carried with its caption
  EXPECT_EQ(ev.reorders, 1);
  EXPECT_TRUE(ev.mouseUps.empty());

  // Below the rows: the last position.
  Press(1, Plain());
  Release(legend->ScrollWindow(), QPoint(20, legend->ScrollWindow()->height() - 2));
  EXPECT_EQ(Names(), (QStringList{"L3", "L1", "L2", "L0"}));
  EXPECT_EQ(legend->getActiveLayer(), 3);
  EXPECT_EQ(ev.reorders, 2);

  // Onto a row's check box.
  Press(3, Plain());
  QCheckBox *box = legend->RowCheck(1);
  const bool checked = box->isChecked();
  Release(box, box->rect().center());
  EXPECT_EQ(Names(), (QStringList{"L3", "L0", "L1", "L2"}));
  EXPECT_EQ(legend->RowCheck(1)->isChecked(), checked);
  EXPECT_EQ(ev.reorders, 3);

  // Released where it was pressed: announced, nothing moves.
  const QStringList before = Names();
  Press(2, Plain());
  Release(legend->Row(2), Plain());
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(ev.reorders, 4);

  // Dragging the active row switches it off, and it stays off.
  legend->SetActive(2, true);
  Press(2, Plain());
  Release(legend->Row(0), Plain());
  EXPECT_EQ(Names(), (QStringList{"L1", "L3", "L0", "L2"}));
  EXPECT_EQ(legend->getActiveLayer(), -1);
}

TEST_F(LegendList, DragNeedsTwoLayersAndPermission) {
  Layers({PolygonLayer("一")});
  Reload();
  Click(0, Plain());
  EXPECT_EQ(ev.reorders, 0);
  EXPECT_EQ(ev.mouseUps, (std::vector<int>{0}));

  ASSERT_TRUE(map.Layers().Add(PolygonLayer("二")));
  Reload();
  legend->SetEnableDragDrop(false);
  Press(1, Plain());
  Release(legend->Row(0), Plain());
  EXPECT_EQ(Names(), (QStringList{"二", "一"}));
  EXPECT_EQ(ev.reorders, 0);
}

TEST_F(LegendList, ADragWhoseReleaseWentElsewhereEndsWithoutADrop) {
  Layers({PolygonLayer("甲"), PolygonLayer("乙")});
  Reload();
  Press(1, Plain());
  // A host's popup menu took the release: the next move has no button.
  QWidget *row = legend->Row(1);
  QMouseEvent move(QEvent::MouseMove, QPointF(Plain()), QPointF(row->mapToGlobal(Plain())),
                   Qt::NoButton, Qt::NoButton, {});
  QCoreApplication::sendEvent(row, &move);
  Release(legend->Row(0), Plain());
  EXPECT_EQ(Names(), (QStringList{"甲", "乙"}));
  EXPECT_EQ(ev.reorders, 0);
}

TEST_F(LegendList, DisabledRowsAreInert) {
  Layers({PolygonLayer("甲"), PolygonLayer("乙", Values({"a"}))});
  Reload();
  legend->SetEnabled(false);
  EXPECT_TRUE(legend->Enabled());
  Click(0, Plain());
  DoubleClick(0, Plain());
  Click(1, Swatch(0));
  EXPECT_EQ(legend->getActiveLayer(), -1);
  EXPECT_TRUE(ev.mouseDowns.empty());
  EXPECT_TRUE(ev.mouseUps.empty());
  EXPECT_TRUE(ev.dblClicks.empty());
  EXPECT_TRUE(ev.renderClicks.empty());
  EXPECT_EQ(ev.reorders, 0);
  // The empty area still reports.
  QTest::mouseClick(legend->ScrollWindow(), Qt::LeftButton, {},
                    QPoint(20, legend->ScrollWindow()->height() - 2));
  EXPECT_EQ(ev.mouseDowns, (std::vector<int>{-1}));
  EXPECT_EQ(ev.mouseUps, (std::vector<int>{-1}));

  // A check box still reaches the layer, silently.
  QCheckBox *box = legend->RowCheck(0);
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_FALSE(map.Layers().Item(0).Visible());
  EXPECT_TRUE(ev.visible.empty());

  // The next load enables again.
  Reload();
  Click(1, Plain());
  EXPECT_EQ(legend->getActiveLayer(), 1);
}

TEST_F(LegendList, EmptyOrUnboundListsStayEmpty) {
  Legend unbound;
  unbound.LoadLegend(true);
  EXPECT_EQ(unbound.RowCount(), 0);
  Reload(); // a map without layers
  EXPECT_EQ(legend->RowCount(), 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(legend->ScrollButton(i)->isHidden());
}

class LegendScroll : public LegendList {
protected:
  void SetUp() override {
    LegendList::SetUp();
    // Three bare rows end at 1175 twips; the list is 900 twips high.
    legend->resize(300, Px(900));
    Layers({PolygonLayer("甲"), PolygonLayer("乙"), PolygonLayer("丙")});
    legend->HideAllLegend();
    legend->RemoveAll();
    legend->LoadLegend(true);
  }

  bool UpShown() {
    return !legend->ScrollButton(0)->isHidden() && !legend->ScrollButton(1)->isHidden();
  }
  bool DownShown() {
    return !legend->ScrollButton(2)->isHidden() && !legend->ScrollButton(3)->isHidden();
  }
  QWidget *Button(int i) { return legend->ScrollButton(i); }
  // Waits until the position stays put for a while.
  double Settled() {
    double last = legend->ScrollPosition();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 100) {
      QTest::qWait(5);
      if (legend->ScrollPosition() != last) {
        last = legend->ScrollPosition();
        quiet.restart();
      }
    }
    return last;
  }
};

TEST_F(LegendScroll, LineButtonsStopAtTheEnds) {
  EXPECT_FALSE(UpShown());
  EXPECT_TRUE(DownShown());
  QTest::mousePress(Button(2), Qt::LeftButton, {}, QPoint(3, 3));
  // Scroll area 1235 twips over a list of 900: 335 twips to go.
  EXPECT_EQ(Settled(), -335);
  EXPECT_TRUE(UpShown());
  EXPECT_FALSE(DownShown());
  EXPECT_EQ(legend->ScrollWindow()->y(), Px(-335));
  QTest::mouseRelease(Button(2), Qt::LeftButton, {}, QPoint(3, 3));

  QTest::mousePress(Button(1), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(Settled(), 0);
  QTest::mouseRelease(Button(1), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(UpShown());
  EXPECT_TRUE(DownShown());
}

TEST_F(LegendScroll, HeldPageDownKeepsTheEndJustAboveTheEdge) {
  QTest::mousePress(Button(3), Qt::LeftButton, {}, QPoint(3, 3));
  // 1175 - 900 = 275, and one twip more.
  EXPECT_EQ(Settled(), -276);
  QTest::mouseRelease(Button(3), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(Settled(), -276);
  QTest::mousePress(Button(0), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(Button(0), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(Settled(), 0);
  // A resize goes back to the top as well.
  QTest::mousePress(Button(3), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(Button(3), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_LT(legend->ScrollPosition(), 0);
  legend->resize(300, Px(2000));
  EXPECT_EQ(legend->ScrollPosition(), 0);
  EXPECT_FALSE(DownShown());
}

TEST_F(LegendList, ExportStacksTheRowsWithoutTheActiveFrame) {
  Layers({PolygonLayer("甲"), PolygonLayer("乙", Values({"a", "b"})), PolygonLayer("丙")});
  Reload();
  legend->SetActive(1, true);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString all = dir.filePath("all.bmp");
  ASSERT_TRUE(legend->ExportToBmp(all, -1));
  const QImage img(all, "BMP");
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(),
            QSize(legend->ScrollWindow()->width(), legend->ScrollWindow()->height() - 5));
  for (int y = 0; y < img.height(); ++y)
    ASSERT_FALSE(display::test::Same(img.pixel(Px(1500), y), 0x808080, 8)) << y;
  // Row 1 starts right below row 0's pixels.
  const QImage row1 = legend->Row(1)->Image();
  const int y1 = legend->Row(0)->Image().height();
  EXPECT_EQ(img.pixel(Px(400), y1 + Px(400)), row1.pixel(Px(400), Px(400)));
  EXPECT_EQ(legend->getActiveLayer(), 1);
  EXPECT_TRUE(ShowsFrame(1));

  const QString one = dir.filePath("one.bmp");
  ASSERT_TRUE(legend->ExportToBmp(one, 2));
  EXPECT_EQ(QImage(one, "BMP").size(),
            QSize(legend->Row(2)->width(), legend->Row(2)->height() - 5));

  EXPECT_FALSE(legend->ExportToBmp(dir.filePath("none.bmp"), 3));
  EXPECT_FALSE(QFile::exists(dir.filePath("none.bmp")));
  EXPECT_FALSE(legend->ExportToBmp(dir.filePath("no/such/folder.bmp"), -1));
  EXPECT_TRUE(ShowsFrame(1));
}

TEST_F(LegendList, TwoLayersLookAsBefore) {
  legend->SetBackColor(0xFFFFFF);
  Layers({PolygonLayer(QStringLiteral("道路")),
          PolygonLayer(QStringLiteral("小班"), Values({"有林地", "灌木林地", "疏林地"}))});
  Reload();
  QTemporaryDir dir;
  const QString path = dir.filePath("list.bmp");
  ASSERT_TRUE(legend->ExportToBmp(path, -1));
  EXPECT_TRUE(display::test::MatchesReference(QImage(path, "BMP"), "legend_list"));
}

TEST_F(LegendList, PropertiesRoundTripWithKeysInAnyCase) {
  legend->SetBackColor(0xE0E0E0);
  legend->SetForeColor(0x0000FF);
  legend->SetBackStyle(0);
  legend->SetBorderStyle(1);
  QVariantMap bag;
  legend->WriteProperties(bag);
  EXPECT_EQ(bag.value("ForeColor").toLongLong(), 0x0000FF);
  EXPECT_EQ(bag.value("Caption").toString(), QString());
  EXPECT_TRUE(bag.value("Enabled").toBool());

  // The fore colour is read under "foreColor"; the store's case is free.
  QVariantMap stored;
  for (auto it = bag.constBegin(); it != bag.constEnd(); ++it)
    stored.insert(it.key().toLower(), it.value());
  Legend other;
  other.ReadProperties(stored);
  EXPECT_EQ(other.BackColor(), 0xE0E0E0);
  EXPECT_EQ(other.ForeColor(), 0x0000FF);
  EXPECT_EQ(other.BackStyle(), 0);
  EXPECT_EQ(other.BorderStyle(), 1);
  EXPECT_EQ(other.Font(), legend->Font());
  EXPECT_EQ(other.MapSource(), &map);

  // Missing keys give the defaults, an unbound map included.
  other.ReadProperties(QVariantMap());
  EXPECT_EQ(other.BackColor(), 0xFFFFFF);
  EXPECT_EQ(other.ForeColor(), 0);
  EXPECT_EQ(other.BackStyle(), 1);
  EXPECT_EQ(other.MapSource(), nullptr);
}

TEST_F(LegendList, AHostReloadingDuringALoadLeavesOneList) {
  Layers({PolygonLayer("甲"), PolygonLayer("乙")});
  int nested = 0;
  QTimer::singleShot(0, legend, [&] {
    ++nested;
    Reload();
  });
  legend->LoadLegend(true);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(legend->RowCount(), 2);
  int shownRows = 0;
  for (QObject *c : legend->ScrollWindow()->children())
    if (auto *w = qobject_cast<QWidget *>(c); w && !w->isHidden())
      ++shownRows;
  EXPECT_EQ(shownRows, 2);
  // The list still answers its check boxes.
  legend->SetLayerVisible(0, false);
  EXPECT_FALSE(map.Layers().Item(0).Visible());

  // Closed during a load: the load just ends.
  QTimer::singleShot(0, legend, [&] { delete legend; });
  legend->LoadLegend(true);
  legend = nullptr;
}

} // namespace
