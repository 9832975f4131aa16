#include "maptools/analysis/frmDeduct.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <set>

#include "data/RegisterChanges.h"
#include "data/Roles.h"
#include "editing/SaveUnit.h"
#include "foundation/VBProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/Deletion.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

const QString kShape = QStringLiteral("shape");

bool IsPolygonLayer(const mo::Layer& layer) {
  const mo::MapLayer* features = layer.AsMapLayer();
  return features && features->ShapeType() == mo::moShapeTypePolygon;
}

double AreaOf(const mo::Shape& shape) {
  const mo::Polygon* p = shape.AsPolygon();
  return p && p->Parts().Count() > 0 ? std::abs(p->Area()) : 0;
}

// A polygon that covers some area.
bool HasArea(const mo::Shape& shape) { return AreaOf(shape) > 0; }

// What a cut leaves of a polygon below this share of its area is a sliver of
// the arithmetic (edges of the deduct polygons that meet only nearly): the
// polygon counts as covered.
constexpr double kSliverShare = 1e-9;

QLabel* BoldLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QString::fromLatin1(name));
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  f.setBold(true);
  l->setFont(f);
  return l;
}

}  // namespace

frmDeduct::frmDeduct(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("扣除工具"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* frame = new QGroupBox(this);
  Label1 = BoldLabel(frame, "Label1", QStringLiteral("从图层："));
  Label2 = BoldLabel(frame, "Label2", QStringLiteral("扣除图层："));
  Combo1 = new QComboBox(frame);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo2 = new QComboBox(frame);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  for (QComboBox* c : {Combo1, Combo2}) c->setMinimumWidth(PxX(2415));
  auto* grid = new QGridLayout(frame);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Combo1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Combo2, 1, 1);
  Command1 = new QPushButton(QStringLiteral("扣除"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  for (QPushButton* b : {Command1, Command2}) b->setFixedSize(PxX(1000), PxY(375));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  setFixedSize(PxX(4290), PxY(2070));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  connect(Combo1, &QComboBox::activated, this, [this] {
    Combo_Click(Combo1, QStringLiteral("请选择面状图层,从图层类型必须为面状！"));
  });
  connect(Combo2, &QComboBox::activated, this, [this] {
    Combo_Click(Combo2, QStringLiteral("请选择面状图层,扣除图层类型必须为面状！"));
  });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
}

frmDeduct::~frmDeduct() = default;

mo::Map* frmDeduct::Map1() const { return mMap.data(); }

void frmDeduct::SetMap1(mo::Map* map) {
  mMap = map;
  for (QComboBox* c : {Combo1, Combo2}) {
    c->clear();
    if (mMap)
      for (int i = 0; i < mMap->Layers().Count(); ++i) c->addItem(mMap->Layers().Item(i).Name());
    c->setCurrentIndex(-1);
  }
}

void frmDeduct::Combo_Click(QComboBox* combo, const QString& refusal) {
  if (!mMap || combo->currentIndex() < 0) return;
  const mo::Layer layer = mMap->Layers().Item(combo->currentIndex());
  if (layer.LayerType() != 0 || IsPolygonLayer(layer)) return;  // an image layer stays chosen
  vb::MsgBox(refusal, vb::vbOKOnly + vb::vbInformation, QStringLiteral("提示"));
  combo->setCurrentIndex(-1);
}

void frmDeduct::Command1_Click() {
  if (!mMap) return;
  const int from = Combo1->currentIndex(), deduct = Combo2->currentIndex();
  if (from < 0 || deduct < 0 || from == deduct) return;
  const mo::Layer fromLayer = mMap->Layers().Item(from), deductLayer = mMap->Layers().Item(deduct);
  if (!IsPolygonLayer(fromLayer) || !IsPolygonLayer(deductLayer)) return;
  Deduct(*fromLayer.AsMapLayer(), *deductLayer.AsMapLayer());
}

frmDeduct::Result frmDeduct::Deduct(const mo::MapLayer& from, const mo::MapLayer& deduct) {
  Result result;
  const std::shared_ptr<mo::Recordset> all = from.Records();
  const std::shared_ptr<mo::FeatureStore> store = all ? all->Store() : nullptr;
  if (!store) return result;
  // On the project's patches only the clerk cuts, and the register follows.
  const bool patches = KeepsPatches(*store);
  if (patches && !Roles::Require(Roles::Clerk())) {
    result.outcome = Outcome::Refused;
    return result;
  }

  // The deduct polygons that share area with each record, cut out of it
  // as their union in one cut: cut one by one, a record that several cover
  // together would keep what the arithmetic leaves between them.
  std::map<int, mo::Shape> cover;
  VBProgressBar progress;
  progress.SetProgressBar(0, false, 100, QStringLiteral("进度条"), nullptr);
  const std::shared_ptr<mo::Recordset> deducts = deduct.Records();
  for (; deducts && !deducts->Eof(); deducts->MoveNext()) {
    const mo::Shape p = deducts->Fields(kShape).Value().value<mo::Shape>();
    if (!p.AsPolygon()) continue;
    const std::shared_ptr<mo::Recordset> found = from.SearchShape(p, mo::moAreaIntersect, QString());
    if (!found || found->Eof() || !found->Updatable()) continue;
    for (int fid : found->Ids()) {
      progress.AddProgressBar(true);
      const mo::Shape shape = store->ShapeOf(fid);
      if (!shape.AsPolygon()) continue;
      // Polygons that only touch along an edge keep their shape.
      if (!HasArea(shape.Intersect(p))) continue;
      const auto it = cover.find(fid);
      if (it == cover.end())
        cover.emplace(fid, p);
      else
        it->second = it->second.Union(p);
    }
  }
  std::map<int, mo::Shape> cut;
  std::set<int> gone;
  for (const auto& [fid, covered] : cover) {
    const mo::Shape shape = store->ShapeOf(fid);
    const mo::Shape rest = shape.Difference(covered);
    if (AreaOf(rest) > kSliverShare * AreaOf(shape))
      cut.emplace(fid, rest);
    else
      gone.insert(fid);
  }
  progress.CloseProgressBar();
  if (cut.empty() && gone.empty()) return result;

  if (!gone.empty() &&
      vb::MsgBox(QStringLiteral("有") + QString::number(gone.size()) +
                     QStringLiteral("个要素完全位于扣除图层的面内(扣除后所余不足原面积十亿分之一的也算在内),扣除后将被删除,确定要扣除吗？"),
                 vb::vbYesNo + vb::vbQuestion + vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes) {
    result.outcome = Outcome::Declined;
    return result;
  }
  const std::vector<int> going(gone.begin(), gone.end());
  if (patches)
    for (const QString& id : mFunction::PatchesLeftWithout(*store, going))
      if (!mFunction::AskBeforeIssuedCertificateGoes(id, QStringLiteral("删除"))) {
        result.outcome = Outcome::Declined;
        return result;
      }
  SaveUnit unit(store, patches);
  bool ok = !patches || unit.Begin();
  for (const auto& [fid, shape] : cut) {
    if (!patches) {
      ok = ok && unit.Change(fid, unit.Values(fid, {}), shape);
      continue;
    }
    // A cut patch takes its new area in the layer and in 图斑.
    const double area = PatchAreaMu(*shape.AsPolygon());
    ok = ok && unit.Change(fid, unit.Values(fid, {{QStringLiteral("面积"), area}}), shape) &&
         AreaRows(unit, PatchIdOf(*store, fid), area);
  }
  // A patch left without features goes from the register as a deleted one.
  if (patches) ok = ok && mFunction::DeletePatchFeatureRows(*store, going);
  for (int fid : gone) ok = ok && unit.Remove(fid);
  // A failure is told (by the unit or the failed statement's error box) and
  // everything is put back: the records in memory, the files, the register.
  if (!ok || !unit.Finish()) {
    result.outcome = Outcome::Failed;
    return result;
  }
  result.outcome = Outcome::Done;
  result.cut = int(cut.size());
  result.deleted = int(gone.size());
  // Deleted patches may have taken certificates along.
  if (patches) myRegisterChanges().Tell();
  return result;
}
