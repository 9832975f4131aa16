// The patch picked on the main map (re-read from its layer before a command
// works on it, its attribute window, its deletion) and the map command 添加,
// which adds shapefiles and images from disk as further layers.
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <vector>

#include "app/TreeLoaders.h"
#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "documents/word/BoundaryPoints.h"
#include "editing/MoEdit.h"
#include "foundation/VBDialog.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "map/core/MoOpenImage.h"
#include "map/core/MoOpenShp.h"
#include "map/core/MoShowControl.h"
#include "map/display/frmLegend.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Interaction.h"
#include "registry/Deletion.h"

namespace {

bool IsSet(const std::shared_ptr<mo::Recordset>& rs) { return rs && !rs->Eof(); }

// The shape type of the current record of `rs`; moShapeTypeNull without one.
int CurrentShapeType(const std::shared_ptr<mo::Recordset>& rs) {
  if (!IsSet(rs)) return mo::moShapeTypeNull;
  const QVariant shape = rs->Fields(QStringLiteral("shape")).Value();
  return shape.canConvert<mo::Shape>() ? shape.value<mo::Shape>().ShapeType() : mo::moShapeTypeNull;
}

mo::MapLayer* Layer(std::optional<mo::MapLayer>& member) { return member ? &*member : nullptr; }

}  // namespace

mo::MapLayer* frmMain::SelectedPatchLayer() {
  switch (CurrentShapeType(SelectRecordset)) {
    case mo::moShapeTypePolygon: return Layer(ProjectMapLayerPolygon);
    case mo::moShapeTypeLine: return Layer(ProjectMapLayerLine);
    default: return nullptr;
  }
}

QString frmMain::SelectedPatchID() const {
  return IsSet(SelectRecordset)
             ? SelectRecordset->Fields(QStringLiteral("图斑编号")).Value().toString().trimmed()
             : QString();
}

void frmMain::RefindSelectedPatch(bool centre) {
  mo::MapLayer* layer = SelectedPatchLayer();
  if (!layer) {
    // A record deleted from its layer meanwhile has no shape left to tell
    // its layer by; the pick is gone all the same.
    if (SelectRecordset && SelectRecordset->Count() == 0) {
      SelectRecordset.reset();
      mMap->TrackingLayer().Refresh(true);
    }
    return;
  }
  const QString id = SelectRecordset->Fields(QStringLiteral("图斑编号")).Value().toString();
  std::shared_ptr<mo::Recordset> found =
      layer->SearchExpression(QStringLiteral("图斑编号=") + VBDbOper::TextLiteral(id));
  if (!IsSet(found)) {
    // Deleted meanwhile, or it lost its id.
    SelectRecordset.reset();
  } else {
    SelectRecordset = found;
    if (centre) {
      myMoNormal().CenterAtRecordset(*mMap, found);
      if (MoShowControl1) MoShowControl1->AutoSet();
    }
  }
  mMap->TrackingLayer().Refresh(true);
}

void frmMain::ShowPatchInfo() {
  RefindSelectedPatch();
  if (!IsSet(SelectRecordset)) return;
  WindowRequest request;
  request.main = this;
  request.SelectID = SelectedPatchID();
  request.Map1 = mMap;
  WindowRegistry::Open(QStringLiteral("frmFeatureInfo"), request, QStringLiteral("属性信息"));
}

void frmMain::DeletePatch() {
  RefindSelectedPatch();
  if (!IsSet(SelectRecordset)) return;
  DeletePatchByID(SelectedPatchID());
}

bool frmMain::DeletePatchByID(const QString& patchId) {
  // The precise editor may hold the patch; it lets go of it first.
  if (mEdit) mEdit->SetUserAction(0);
  if (!mFunction::DeletePatch(patchId, Layer(ProjectMapLayerPolygon), Layer(ProjectMapLayerLine)))
    return false;
  SelectRecordset.reset();
  mMap->Refresh();
  // A certificate may have gone with its last patch.
  RefreshRegisterTrees();
  return true;
}

MoEdit& frmMain::MoEdit1() {
  if (!mEdit) {
    mEdit = new MoEdit(this);
    // Cuts, merges and deletions regroup or remove certificates: the trees
    // and their page counts follow at once, after the edit's own event.
    connect(mEdit, &MoEdit::RecordsChanged, this, [this] { RefreshRegisterTrees(); },
            Qt::QueuedConnection);
  }
  return *mEdit;
}

void frmMain::RefreshRegisterTrees() {
  if (ProjectPath().isEmpty()) return;
  // The pages of the role, as the start-up chain fills them.
  const std::vector<int> trees =
      myUserRole() == QStringLiteral("负责人") ? std::vector<int>{1, 3} : std::vector<int>{1, 2, 4, 5, 6};
  for (int tree : trees) TreeLoaders::RefreshTree(*this, tree);
}

void frmMain::TakeMapMouseForEditing() {
  CheckMapTool(QStringLiteral("选择"));
  if (MoShowControl1) MoShowControl1->SetControl(0, -1);
}

void frmMain::EndPatchEditTool() {
  if (!mEdit) return;
  // The tools of 编辑图斑; 3, 10, 23 and 24 are the precise editor's.
  static const QSet<int> tools{1, 2, 7, 8, 9, 11, 13, 14, 21};
  if (tools.contains(mEdit->EditUserAction())) mEdit->SetUserAction(0);
}

bool frmMain::StartPatchEdit() {
  if (!IsSet(SelectRecordset)) return false;
  const mo::Shape shape =
      SelectRecordset->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  std::optional<mo::MapLayer>* layer = nullptr;
  if (shape.ShapeType() == mo::moShapeTypePolygon)
    layer = &ProjectMapLayerPolygon;
  else if (shape.ShapeType() == mo::moShapeTypeLine)
    layer = &ProjectMapLayerLine;
  if (!layer || !*layer) return false;
  return MoEdit1().IniClass(mMap, **layer, this);
}

bool frmMain::BindPatchEditing(bool polygons) {
  std::optional<mo::MapLayer>& layer = polygons ? ProjectMapLayerPolygon : ProjectMapLayerLine;
  if (!layer) return false;
  MoEdit& edit = MoEdit1();
  if (edit.EditMap() == mMap && edit.EditLayerRs() && edit.EditMapLayer() == *layer) return true;
  return edit.IniClass(mMap, *layer, this);
}

void frmMain::EditPatchShape() {
  RefindSelectedPatch();
  if (!IsSet(SelectRecordset) || !StartPatchEdit()) return;
  MoEdit& edit = MoEdit1();
  edit.SetEditFeatures(SelectRecordset->Fields(QStringLiteral("featureid")).Value().toString(),
                       SelectRecordset->Fields(QStringLiteral("shape")).Value().value<mo::Shape>());
  // The editor takes the map's clicks; the map tools go back to 选择.
  TakeMapMouseForEditing();
  edit.SetUserAction(3);
}

void frmMain::AddPatchByCoordinates(bool polygon) {
  std::optional<mo::MapLayer>& layer = polygon ? ProjectMapLayerPolygon : ProjectMapLayerLine;
  if (!layer) return;
  if (!MoEdit1().IniClass(mMap, *layer, this)) return;
  TakeMapMouseForEditing();
  MoEdit1().SetUserAction(10);
}

QString frmMain::GetPoints(const QString& MapID, const QString& MapType) const {
  return BoundaryPoints::GetPoints(ProjectMapLayerPolygon, ProjectMapLayerLine, MapID, MapType);
}

QString frmMain::GetPoints2(const QString& MapID, const QString& MapType) const {
  return BoundaryPoints::GetPoints2(ProjectMapLayerPolygon, ProjectMapLayerLine, MapID, MapType);
}

QString frmMain::GetPoints3(const QString& MapID, const QString& MapType) const {
  return BoundaryPoints::GetPoints3(ProjectMapLayerPolygon, ProjectMapLayerLine, MapID, MapType);
}

void frmMain::DeleteQueriedPatches() {
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 编号 from 图斑删除"), rs, false)) return;
  QStringList ids;
  for (; !rs.Eof(); rs.MoveNext()) ids << myVBNormal().FieldValue(rs.Fields(0));
  if (ids.isEmpty()) return;
  for (std::optional<mo::MapLayer>* layer : {&ProjectMapLayerLine, &ProjectMapLayerPolygon})
    if (*layer) myMoNormal().DeleteFeatures(**layer, ids, QStringLiteral("图斑编号"));
  vb::Beep();
}

void frmMain::AddLayers() {
  static const QString kExtensions = QStringLiteral(
      "*.shp;*.jpg;*.bmp;*.jpeg;*.tif;*.tff;*.tiff;*.gis;*.lan;*.bil;*.bip;*.bsq;*.sid;*.sun;"
      "*.rs;*.ras;*.rlc;*.svf;*.img;*.gif;*.ovr;*.ntf;*.jff;*.dib");
  const QString filter = QStringLiteral("所有支持的格式(") + kExtensions + QStringLiteral(")|") +
                         kExtensions + QStringLiteral("|所有文件(*.*)|*.*");
  const QStringList paths = myVBDialog().OpenDialogMore(
      QString(), QString(), filter, QStringLiteral("请选择打开文件的位置"), 1, QString(), QString());
  if (paths.isEmpty()) return;

  for (const QString& path : paths) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1);
    if (extension.toLower() == QLatin1String("shp")) {
      if (LayerIndexOfFile(path) >= 0) continue;
      MoOpenShp().AddToMap2(*mMap, path, false, true);
    } else {
      // Image layers are named by the file name without its extension.
      bool present = false;
      mo::Layers& layers = mMap->Layers();
      for (int i = 0; i < layers.Count() && !present; ++i) {
        const mo::Layer& layer = layers.Item(i);
        present = layer.Tag() + layer.Name() + QLatin1Char('.') + extension == path;
      }
      if (present) continue;
      MoOpenImage().AddToMap(*mMap, path, false, true);
    }
  }
  mLegend->LegendRefresh();
}
