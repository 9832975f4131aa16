/*
 * Turns a line or polygon clicked on a map into a list of points and marks them there.
 * Map1_MouseDown stores the picked shape with its coordinate system, and List passes it to the
 * listing of the chosen option. Both listings end in ShowSites, which replaces the rows and the
 * marks together. The pick is kept, so changing the option or pressing Command19 lists the same
 * feature again without another click.
 */
#include "coordwin/frmVirtualSite.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "coordwin/VertexList.h"
#include "foundation/SingleWindow.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Line.h"
#include "platform/mo/Map.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/TrackingLayer.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

namespace {

// The pointer leads into the shape passed in and is valid only as long as that shape is neither
// changed nor destroyed. Any other kind of shape gives null, which the listings take as nothing
// picked.
const mo::Parts* PartsOf(const mo::Shape& shape) {
  if (const mo::Line* line = shape.AsLine()) return &line->Parts();
  if (const mo::Polygon* polygon = shape.AsPolygon()) return &polygon->Parts();
  return nullptr;
}

}  // namespace

frmVirtualSite::frmVirtualSite(QWidget* parent) : VertexListWindow(QStringLiteral("生成虚拟点"), parent) {
  Option1 = new QRadioButton(QStringLiteral("实际坐标"), this);
  Option1->setObjectName(QStringLiteral("Option1"));
  Option2 = new QRadioButton(QStringLiteral("虚拟坐标"), this);
  Option2->setObjectName(QStringLiteral("Option2"));
  // Set by code, so no clicked signal follows and nothing is generated before a feature is picked.
  Option2->setChecked(true);
  LayOut({Option1, Option2}, 5400, 3900);
  connect(Option1, &QRadioButton::clicked, this, [this] { ListFeatureVertices(); });
  connect(Option2, &QRadioButton::clicked, this, [this] { GenerateVirtualPoints(); });
  connect(Command19, &QPushButton::clicked, this, [this] { List(); });
}

// Unload runs here, while the members of this class still exist.
frmVirtualSite::~frmVirtualSite() { Unload(); }

frmVirtualSite* frmVirtualSite::ShowForm(QWidget* owner, mo::Map* map) {
  static QPointer<frmVirtualSite> window;
  SingleWindowOf(window, owner, [owner] { return new frmVirtualSite(owner); });
  // Set on each call, so a window that is already open changes over to the map passed now.
  window->SetMap1(map);
  window->show();  // where the window system places it
  window->raise();
  window->activateWindow();
  return window;
}

void frmVirtualSite::SetUpTracking(mo::Map& map) {
  mo::TrackingLayer& tracking = map.TrackingLayer();
  tracking.SetSymbolCount(2);
  // Colours are written 0xBBGGRR, so 0x0000FF is red and 0xFF0000 blue. The symbol's index is the
  // Mark that ShowSites gives each event.
  tracking.Symbol(VirtualSites::Between) = MoNormal::CircleMarker(3, 0x0000FF, 0x00FF00);
  tracking.Symbol(VirtualSites::End) = MoNormal::CircleMarker(3, 0xFF0000, 0x00FF00);
}

// The first feature layer, in the map's order, with a feature within three
// pixels of the click gives the feature; a layer of other than lines or
// polygons picks nothing. Hidden layers are searched too.
void frmVirtualSite::Map1_MouseDown(double x, double y) {
  // Cleared before any test, so a click that misses leaves no pick. The rows listed earlier stay,
  // since List is not reached.
  mPickedShape = mo::Shape();
  mPickedSystem = mo::CoordSys();
  mHighlight.reset();
  if (!mLink.Map()) return;
  const std::optional<MapPick::Hit> hit = MapPick::FeatureAt(*mLink.Map(), x, y, false);
  if (!hit || (hit->ShapeType != mo::moShapeTypeLine && hit->ShapeType != mo::moShapeTypePolygon)) return;
  mPickedShape = hit->Shape;
  mPickedSystem = hit->System;
  List();
}

void frmVirtualSite::List() {
  if (Option1->isChecked())
    ListFeatureVertices();
  else
    GenerateVirtualPoints();
}

void frmVirtualSite::ListFeatureVertices() {
  const mo::Parts* parts = PartsOf(mPickedShape);
  if (!parts || !mLink.Map()) return;
  ShowSites(VirtualSites::Vertices(*parts));
}

// A distance of less than one whole unit would never end a walk: it is
// refused with a word; one that is no number changes nothing, silently.
void frmVirtualSite::GenerateVirtualPoints() {
  const mo::Parts* parts = PartsOf(mPickedShape);
  const QString typed = Text1->text();
  if (!vb::IsNumeric(typed) || !parts || !mLink.Map()) return;
  // Only whole units count: 2.9 walks in steps of 2, and 0.5 becomes 0 and is refused below. The
  // negated test would also refuse a value that is not a number.
  const double distance = std::floor(vb::Val(typed));
  if (!(distance >= 1)) {
    vb::MsgBox(QStringLiteral("距离必须不小于1！"), vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  ShowSites(VirtualSites::Walk(*parts, mPickedShape.AsPolygon() != nullptr, distance));
}

void frmVirtualSite::ShowSites(const std::vector<VirtualSites::Site>& sites) {
  // The map is used without a test, so callers must have made sure that it is set, as both
  // listings do.
  mLink.Map()->FlashShape(mPickedShape, 1);
  mHighlight.reset();
  mo::TrackingLayer& tracking = mLink.Map()->TrackingLayer();
  tracking.ClearEvents();
  ListView1->ListItems().Clear();
  std::vector<mo::Point> run;  // the points since the last part row
  for (const VirtualSites::Site& site : sites) {
    if (site.IsPart) {
      // A part row first flushes the points gathered before it. For part, a, b, part, c the second
      // part row adds a and b, and c waits for the call after the loop.
      VertexList::AddPoints(*ListView1, run, mPickedSystem);
      run.clear();
      VertexList::AddPart(*ListView1);
      continue;
    }
    run.emplace_back(site.X, site.Y);
    tracking.AddEvent(mo::Shape(run.back()), site.Mark);
  }
  // No part row follows the last points, so without this call they would be marked on the map but
  // missing from the list.
  VertexList::AddPoints(*ListView1, run, mPickedSystem);
  tracking.Refresh(true);
}
