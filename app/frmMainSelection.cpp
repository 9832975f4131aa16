// The trees' click, check and double-click events, the selection of a
// household's or a certificate's patches, and the main map's events.
#include <QPainter>
#include <QString>
#include <QVariantList>

#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/VBDbOper.h"
#include "editing/MoEdit.h"
#include "editing/frmExactEdit.h"
#include "foundation/VBNormal.h"
#include "map/core/MapMouse.h"
#include "map/core/MoHighlight.h"
#include "map/core/MoNormal.h"
#include "map/core/MoShowControl.h"
#include "platform/ado/Recordset.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Screen.h"

namespace {

constexpr int kHouseholdImage = 2, kCertificateImage = 12;

// A recordset that holds a record at its current position.
bool IsSet(const std::shared_ptr<mo::Recordset>& rs) { return rs && !rs->Eof(); }

// Adds 图斑编号='id' to a layer filter, joined by " or ".
void AddPatchTerm(QString& filter, const QString& patchId) {
  if (!filter.isEmpty()) filter += QStringLiteral(" or ");
  filter += QStringLiteral("图斑编号=") + VBDbOper::TextLiteral(patchId);
}

}  // namespace

void frmMain::ConnectSelectionEvents() {
  connect(TreeView1, &ctl::TreeView::NodeClick, this, &frmMain::TreeView1_NodeClick);
  connect(TreeView1, &ctl::TreeView::DblClick, this, &frmMain::TreeView1_DblClick);
  for (int tree = 2; tree <= 6; ++tree) {
    ctl::TreeView* view = TreeOfPage(tree);
    connect(view, &ctl::TreeView::NodeCheck, this,
            [this, tree](ctl::Node node) { CertificateTree_NodeCheck(tree, node); });
    connect(view, &ctl::TreeView::NodeClick, this,
            [this, tree](ctl::Node node) { CertificateTree_NodeClick(tree, node); });
    connect(view, &ctl::TreeView::DblClick, this, [this, tree] { CertificateTree_DblClick(tree); });
  }
  connect(mMap, &mo::Map::MouseDown, this, &frmMain::Map1_MouseDown);
  connect(mMap, &mo::Map::MouseMove, this, &frmMain::Map1_MouseMove);
  connect(mMap, &mo::Map::AfterTrackingLayerDraw, this, &frmMain::Map1_AfterTrackingLayerDraw);
}

// ---- selection of a household's or a certificate's patches -----------------------

namespace {

// Fills the two members with the patches that `keyField` (林户编号 or
// 林权证编号) gives `id`, zooms to them and redraws the highlight.
void SelectPatches(frmMain& main, const QString& keyField, const QString& id) {
  main.SelectLineRecordset.reset();
  main.SelectPolygonRecordset.reset();
  main.SelectRecordset.reset();

  QString polygons, lines;
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 图斑编号,图斑类型 from 林户图斑,图斑 "
                                         "where 林户图斑.图斑编号=图斑.编号 and ") +
                              keyField + QStringLiteral("=?"),
                          QVariantList{id}, rs, true)) {
    for (; !rs.Eof(); rs.MoveNext()) {
      const QString type = myVBNormal().FieldValue(rs.Fields(QStringLiteral("图斑类型")));
      const QString patch = myVBNormal().FieldValue(rs.Fields(QStringLiteral("图斑编号")));
      if (type == QStringLiteral("面"))
        AddPatchTerm(polygons, patch);
      else if (type == QStringLiteral("线"))
        AddPatchTerm(lines, patch);
    }
  }
  if (!polygons.isEmpty() && main.ProjectMapLayerPolygon)
    main.SelectPolygonRecordset = main.ProjectMapLayerPolygon->SearchExpression(polygons);
  if (!lines.isEmpty() && main.ProjectMapLayerLine)
    main.SelectLineRecordset = main.ProjectMapLayerLine->SearchExpression(lines);

  // Lines first, so that the polygons' zoom sets the view when there are both.
  mo::Map& map = *main.Map1();
  for (std::shared_ptr<mo::Recordset>* member :
       {&main.SelectLineRecordset, &main.SelectPolygonRecordset}) {
    if (!*member) continue;
    if ((*member)->Eof())
      member->reset();
    else
      myMoNormal().CenterAtRecordset(map, *member);
  }
  if (main.MoShowControl1) main.MoShowControl1->AutoSet();
  map.TrackingLayer().Refresh(true);
}

}  // namespace

void frmMain::SelectHouseholdPatches(const QString& id) {
  SelectPatches(*this, QStringLiteral("林户编号"), id);
}

void frmMain::SelectCertificatePatches(const QString& id) {
  SelectPatches(*this, QStringLiteral("林权证编号"), id);
}

// ---- the trees' events ---------------------------------------------------------

void frmMain::TreeView1_NodeClick(ctl::Node node) {
  CurrentHouseholdNode = ctl::Node();
  EnableHouseholdTools();
  SelectLineRecordset.reset();
  SelectPolygonRecordset.reset();
  SelectRecordset.reset();
  if (!node.IsNothing() && node.Image() == kHouseholdImage) {
    CurrentHouseholdNode = node;
    EnableHouseholdTools();
    // Redraws the highlight itself.
    SelectHouseholdPatches(node.Tag().toString());
    return;
  }
  // Any other node removes every highlight, the picked patch's included.
  mMap->TrackingLayer().Refresh(true);
}

QStringList frmMain::SelectedPlace(int tree) const {
  QStringList tags;
  const ctl::TreeView* view = TreeOfPage(tree);
  for (ctl::Node node = view ? view->SelectedItem() : ctl::Node(); !node.IsNothing();
       node = node.Parent())
    tags << node.Tag().toString();
  return tags;
}

void frmMain::ShowTreeNode(int tree, const QStringList& tags) {
  ctl::TreeView* view = TreeOfPage(tree);
  if (!view) return;
  for (const QString& tag : tags) {
    if (tag.isEmpty()) continue;
    const QList<ctl::Node> found = view->Nodes().ItemsByTag(tag);
    if (found.isEmpty()) continue;
    const ctl::Node node = found.front();
    node.EnsureVisible();
    node.SetSelected(true);
    view->SetSelectedItem(node);
    if (tree == 1 && node.Image() == kHouseholdImage) TreeView1_NodeClick(node);
    return;
  }
}

void frmMain::TreeView1_DblClick() {
  if (CurrentHouseholdNode.IsNothing() || CurrentHouseholdNode.Image() != kHouseholdImage) return;
  if (bar::Band* band = ActiveBar31->Bands(QStringLiteral("林户栏")))
    if (bar::Tool* tool = band->Tools(QStringLiteral("小班管理"))) ActiveBar31_ToolClick(tool);
}

void frmMain::CertificateTree_NodeCheck(int, ctl::Node node) { myVBNormal().SelectedNode(node); }

void frmMain::CertificateTree_NodeClick(int tree, ctl::Node node) {
  if (node.IsNothing()) return;
  // A click makes the subtree follow the node's check box.
  CertificateTree_NodeCheck(tree, node);
  if (node.Image() == kHouseholdImage)
    SelectHouseholdPatches(node.Tag().toString());
  else if (node.Image() == kCertificateImage)
    SelectCertificatePatches(node.Tag().toString());
}

void frmMain::CertificateTree_DblClick(int tree) {
  ctl::TreeView* view = tree >= 2 ? TreeOfPage(tree) : nullptr;
  if (!view) return;
  const ctl::Node node = view->SelectedItem();
  if (node.IsNothing() || node.Image() != kCertificateImage) return;
  WindowRequest request;
  request.main = this;
  request.SelectID = node.Tag().toString();
  request.isOne = true;
  request.Map1 = mMap;
  WindowRegistry::Open(QStringLiteral("frmLQZ"), request, QStringLiteral("林权证信息"));
}

// ---- the main map's events -------------------------------------------------------

void frmMain::Map1_MouseDown(int button, int, double x, double y) {
  bar::Band* tools = ActiveBar31->Bands(QStringLiteral("地图工具栏"));
  bar::Tool* select = tools ? tools->Tools(QStringLiteral("选择")) : nullptr;
  // While the precise editor modifies or adds a patch, the clicks are its.
  if (!select || !select->Checked() || (mEdit && mEdit->EditUserAction() != 0) ||
      !MapMouse::ForTools(mMap))
    return;

  const mo::Point point = mMap->ToMapPoint(x, y);
  const double tolerance = mMap->ToMapDistance(3 * vb::Screen::TwipsPerPixelX());
  // The pick is the selection now: the red of a household or certificate
  // selected before goes, hit or miss.
  SelectRecordset.reset();
  SelectPolygonRecordset.reset();
  SelectLineRecordset.reset();
  // A line patch within reach wins over the polygon under the cursor.
  if (ProjectMapLayerLine) SelectRecordset = ProjectMapLayerLine->SearchByDistance(point, tolerance, QString());
  if (!IsSet(SelectRecordset))
    SelectRecordset = ProjectMapLayerPolygon
                          ? ProjectMapLayerPolygon->SearchByDistance(point, tolerance, QString())
                          : nullptr;
  if (!IsSet(SelectRecordset)) {
    SelectRecordset.reset();
    // A miss clears the highlight at once, as the selection is gone.
    mMap->TrackingLayer().Refresh(true);
    return;
  }

  // The node of the patch's household or certificate on the current page.
  const QString patch =
      SelectRecordset->Fields(QStringLiteral("图斑编号")).Value().toString().trimmed();
  bar::Band* nav = ActiveBar31->Bands(QStringLiteral("导航栏"));
  const int page = TreePageNumber(nav && nav->CurrentPage() ? nav->CurrentPage()->Name() : QString());
  if (ctl::TreeView* tree = TreeOfPage(page)) {
    const QString sql = page == 1
                            ? QStringLiteral("select 林户编号 from 林户图斑 where 图斑编号=?")
                            : QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号=?");
    ado::Recordset rs;
    if (myDbProject().Query(sql, QVariantList{patch}, rs, true) && !rs.Eof()) {
      const QList<ctl::Node> found = tree->Nodes().ItemsByTag(myVBNormal().FieldValue(rs.Fields(0)));
      if (!found.isEmpty()) {
        const ctl::Node node = found.front();
        node.EnsureVisible();
        node.SetSelected(true);
        tree->SetSelectedItem(node);
      }
    }
  }
  mMap->TrackingLayer().Refresh(true);

  if (button == 2) {
    const QVariant shape = SelectRecordset->Fields(QStringLiteral("shape")).Value();
    if (shape.canConvert<mo::Shape>()) mMap->FlashShape(shape.value<mo::Shape>(), 1);
    // Open to both roles: each editing entry checks the role when it runs.
    ActiveBar31->PopupMenu(QStringLiteral("右键菜单小班"));
  }
}

mo::Shape frmMain::PickedPatchHighlight() const {
  if (!IsSet(SelectRecordset)) return mo::Shape();
  const QVariant value = SelectRecordset->Fields(QStringLiteral("shape")).Value();
  const mo::Shape stored = value.canConvert<mo::Shape>() ? value.value<mo::Shape>() : mo::Shape();
  frmExactEdit* editor = frmExactEdit::Existing();
  const int mode = mEdit ? mEdit->EditUserAction() : 0;
  if (!editor || !editor->KeyAll || (mode != 3 && mode != 24) || !mEdit->EditLayerRs() ||
      mEdit->EditLayerRs()->Store() != SelectRecordset->Store() ||
      editor->CurFeatureID != SelectRecordset->Fields(QStringLiteral("featureid")).Value().toInt())
    return stored;
  editor->CreateShap();
  const mo::Shape edited = editor->LayerShape();
  return edited.IsNothing() ? stored : edited;
}

void frmMain::Map1_AfterTrackingLayerDraw(QPainter*) {
  const mo::Shape picked = PickedPatchHighlight();
  if (!picked.IsNothing()) mMap->DrawShape(picked, MoHighlight::Symbol(picked.ShapeType()));
  if (IsSet(SelectLineRecordset))
    mMap->DrawShape(*SelectLineRecordset, MoHighlight::Symbol(mo::moShapeTypeLine));
  if (IsSet(SelectPolygonRecordset))
    mMap->DrawShape(*SelectPolygonRecordset, MoHighlight::Symbol(mo::moShapeTypePolygon));
}

void frmMain::Map1_MouseMove(int, int, double x, double y) {
  bar::Band* status = ActiveBar31->Bands(QStringLiteral("状态栏"));
  bar::Tool* site = status ? status->Tools(QStringLiteral("坐标")) : nullptr;
  if (!site) return;
  // The status pane follows its caption by itself; the bar's layout is not
  // recalculated here, since that rebuilds every band on each mouse move.
  site->SetCaption(myMoNormal().SiteInfo(*mMap, x, y, true));
}
