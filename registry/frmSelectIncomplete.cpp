/*
 * Finds patches that lack some registry entry and shows them on the main map. Each finder class
 * supplies only a caption and a query; the base class runs the query on request, splits the ids
 * into lines and polygons, searches the two map layers and keeps the recordsets found. The map's
 * draw event paints those recordsets again on each redraw until the window closes. ShowOn must
 * hand over the link and the map before a search can reach the layers.
 */
#include "registry/frmSelectIncomplete.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/TrackingLayer.h"
#include "registry/RunWindowLayout.h"

namespace {

bool HasRecords(const std::shared_ptr<mo::Recordset>& rs) { return rs && !rs->Eof(); }

// The patches of the project database that a finder lists, as 编号 and 图斑类型.
QString PatchesWhere(const QString& condition) {
  // The column order is a contract with Command2_Click, which reads the id from field 0 and the
  // kind from field 1. The condition is appended as it stands and must be complete SQL.
  return QStringLiteral("select 编号,图斑类型 from 图斑 where ") + condition;
}

}  // namespace

frmSelectIncomplete::frmSelectIncomplete(QWidget* parent, const QString& caption,
                                         const QString& query)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mQuery(query) {
  setWindowTitle(caption);
  // Modeless, so the map can still be used while the window is open.
  setModal(false);

  auto* frame = new QGroupBox(this);
  auto* progress = new QLabel(QStringLiteral("进度"), frame);
  ProgressBar1 = new ctl::ProgressBar(frame);
  ProgressBar1->setTextVisible(false);
  auto* bar = new QHBoxLayout(frame);
  bar->addWidget(progress);
  bar->addWidget(ProgressBar1, 1);

  Label2 = new QLabel(QStringLiteral("提示:请点击[查询]按钮"), this);
  Label2->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
  // Receives the addresses of both button pointers and sets them, so the text and the connection
  // of Command2 can only follow after it.
  LayRunWindow(this, frame, &Command2, &Command1, 5400, 1800, Label2);
  Command2->setText(QStringLiteral("查询"));
  connect(Command2, &QPushButton::clicked, this, &frmSelectIncomplete::Command2_Click);
}

frmSelectIncomplete::~frmSelectIncomplete() { SetMap1(nullptr); }

void frmSelectIncomplete::SetMap1(mo::Map* map) {
  // Dropping the old connection first keeps a single one when ShowOn passes the same map again; on
  // the first call there is none and this does nothing.
  disconnect(mDrawConnection);
  mMap1 = map;
  if (map)
    mDrawConnection = connect(map, &mo::Map::AfterTrackingLayerDraw, this,
                              &frmSelectIncomplete::Map1_AfterTrackingLayerDraw);
}

template <class W>
W* frmSelectIncomplete::ShowOn(QPointer<W>& w, QWidget* owner, mo::Map* map,
                               const MapWindowLink& main) {
  // Taken before SingleWindowOf and ShowCentred can change the window's state. A window still open
  // keeps its results and drawing, while a new or closed one is reset by Form_Load.
  const bool loaded = w && w->isVisible();
  SingleWindowOf(w, owner, [owner] { return new W(owner); });
  w->mMain = main;
  w->SetMap1(map);
  if (!loaded) w->Form_Load();
  ShowCentred(w);
  return w;
}

// A window opened again starts as a new one: nothing found, nothing drawn.
void frmSelectIncomplete::Form_Load() {
  PolygonResult.reset();
  LineResult.reset();
  Label2->setText(QStringLiteral("提示:请点击[查询]按钮"));
  ProgressBar1->SetMin(0);
  ProgressBar1->SetValue(0);
  // Undoes the false that Form_QueryUnload left when this same object was closed before.
  DrawResult = true;
}

void frmSelectIncomplete::Command2_Click() {
  ado::Recordset rs;
  // A failed query returns before anything is reset, so the earlier result stays on the map.
  if (!myDbProject().Query(mQuery, rs, true)) return;
  QVariantList polygons, lines;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString id = myVBNormal().FieldValue(rs.Fields(0));
    // Any kind other than 面, an empty one included, is looked up in the line layer.
    if (myVBNormal().FieldValue(rs.Fields(1)) == QStringLiteral("面"))
      polygons << id;
    else
      lines << id;
  }
  const int count = int(polygons.size() + lines.size());
  Label2->setText(QStringLiteral("提示:共[") + QString::number(count) + QStringLiteral("]个小班"));
  ProgressBar1->SetMin(0);
  // With nothing found the bar runs from 0 to 1 and stands at 1, so it shows as full. With 3 lines
  // and 5 polygons it runs to 8, stands at 3 after the lines and ends at 8.
  ProgressBar1->SetMax(count > 0 ? count : 1);
  ProgressBar1->SetValue(count > 0 ? 0 : 1);

  // The ids go to each layer as one set; the bar shows the rows taken in.
  PolygonResult.reset();
  // Both results are emptied before the search, because `search` leaves its target untouched when
  // there are no ids, no layer or no match; patches of an earlier query would otherwise still be
  // drawn.
  LineResult.reset();
  mo::MapLayer* lineLayer = mMain.Lines();
  mo::MapLayer* polygonLayer = mMain.Polygons();
  const auto search = [this](mo::MapLayer* layer, const QVariantList& ids,
                             std::shared_ptr<mo::Recordset>* result) {
    if (ids.isEmpty() || !layer) return;
    std::shared_ptr<mo::Recordset> found = layer->SearchValues(QStringLiteral("图斑编号"), ids);
    if (!HasRecords(found)) return;
    *result = found;
    // The map moves only for a search that found something, so when no polygon matches it stays
    // centred on the lines.
    if (mMap1) myMoNormal().CenterAtRecordset(*mMap1, found);
  };
  search(lineLayer, lines, &LineResult);
  ProgressBar1->SetValue(int(lines.size()) + (count > 0 ? 0 : 1));
  // Polygons second, so that their extent is the one the map ends on.
  search(polygonLayer, polygons, &PolygonResult);
  ProgressBar1->SetValue(ProgressBar1->Max());

  if (mMain.AutoSet) mMain.AutoSet();
  // Last, so that the redraw it causes already paints the new results.
  if (mMap1) mMap1->TrackingLayer().Refresh(true);
}

void frmSelectIncomplete::Map1_AfterTrackingLayerDraw(QPainter*) {
  if (!DrawResult || !mMap1) return;
  // Lines are painted before polygons, so a polygon's fill lies over a line where they meet.
  if (HasRecords(LineResult)) {
    mo::Symbol line;
    line.SetSymbolType(mo::moLineSymbol);
    line.SetStyle(mo::moSolidLine);
    line.SetSize(2);
    line.SetColor(mo::FromQColor(QColor(255, 255, 255)));
    mMap1->DrawShape(*LineResult, line);
  }
  if (HasRecords(PolygonResult)) {
    mo::Symbol fill;
    fill.SetSymbolType(mo::moFillSymbol);
    fill.SetStyle(mo::moDarkGrayFill);
    fill.SetSize(2);
    fill.SetColor(mo::FromQColor(QColor(255, 255, 0)));
    fill.SetOutline(true);
    fill.SetOutlineColor(mo::FromQColor(QColor(255, 255, 255)));
    mMap1->DrawShape(*PolygonResult, fill);
  }
}

void frmSelectIncomplete::Form_QueryUnload() {
  DrawResult = false;
  // SetMap1 clears mMap1, so the pointer is kept aside for the refresh. That redraw comes after
  // the disconnect and wipes the highlight from the map.
  mo::Map* map = mMap1;
  SetMap1(nullptr);
  if (map) map->TrackingLayer().Refresh(true);
}

void frmSelectIncomplete::closeEvent(QCloseEvent* event) {
  Form_QueryUnload();
  QDialog::closeEvent(event);
}

// ---- the five finders -------------------------------------------------------

frmSelectLQZ::frmSelectLQZ(QWidget* parent)
    : frmSelectIncomplete(
          parent, QStringLiteral("查询=>没有林权证字号的小班"),
          PatchesWhere(QStringLiteral(
              "编号 in (select 林户图斑.图斑编号 from 林户图斑, 林权证 where "
              "林户图斑.林权证编号 = 林权证.编号 and "
              "(林权证.林权证字号 is null or 林权证.林权证字号 = ''))"))) {}

// The null filter is needed: in SQL a single null in the inner list makes `not in` true for no
// row, and the finder would list nothing.
frmSelectFP::frmSelectFP(QWidget* parent)
    : frmSelectIncomplete(parent, QStringLiteral("查询=>没有林户的小班"),
                          PatchesWhere(QStringLiteral(
                              "编号 not in (select 图斑编号 from 林户图斑 "
                              "where 图斑编号 is not null)"))) {}

frmSelectXBH::frmSelectXBH(QWidget* parent)
    : frmSelectIncomplete(parent, QStringLiteral("查询=>没有小班号的小班"),
                          PatchesWhere(QStringLiteral("小班号 is null or 小班号 = 0"))) {}

frmSelectXBMJ::frmSelectXBMJ(QWidget* parent)
    : frmSelectIncomplete(parent, QStringLiteral("查询=>没有小班面积的小班"),
                          PatchesWhere(QStringLiteral("面积 is null or 面积 = 0"))) {}

// Lists only patches whose link row names an existing contract; a patch without any contract is
// not among them. The finder for certificates joins in the same way.
frmSelectHT::frmSelectHT(QWidget* parent)
    : frmSelectIncomplete(
          parent, QStringLiteral("查询=>没有合同字号的小班"),
          PatchesWhere(QStringLiteral(
              "编号 in (select 林户图斑.图斑编号 from 林户图斑, 合同 where "
              "林户图斑.合同编号 = 合同.编号 and "
              "(合同.合同字号 is null or 合同.合同字号 = 0))"))) {}

// The one window of each kind.
template <class W>
QPointer<W>& TheFinder() {
  // Each W gets its own static, so the five kinds can be open side by side, with one window of
  // each.
  static QPointer<W> window;
  return window;
}

frmSelectLQZ* frmSelectLQZ::ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main) {
  return ShowOn(TheFinder<frmSelectLQZ>(), owner, map, main);
}
frmSelectFP* frmSelectFP::ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main) {
  return ShowOn(TheFinder<frmSelectFP>(), owner, map, main);
}
frmSelectXBH* frmSelectXBH::ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main) {
  return ShowOn(TheFinder<frmSelectXBH>(), owner, map, main);
}
frmSelectXBMJ* frmSelectXBMJ::ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main) {
  return ShowOn(TheFinder<frmSelectXBMJ>(), owner, map, main);
}
frmSelectHT* frmSelectHT::ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main) {
  return ShowOn(TheFinder<frmSelectHT>(), owner, map, main);
}
