/*
 * Fills two values of the project's patches from the shapes of their features: 面积 in 图斑 and 四至 in
 * 调查. Both windows follow the same path: with the keep box ticked, the update's own where clause
 * spares rows that already hold a value; with it cleared, the values about to be replaced are put
 * to the user before the run is opened. The features are then walked with one update for each that
 * has a shape, and the run's Finish gives the result. Layers come from callbacks called when a run
 * starts, so a window left open works on what is open at that moment.
 */
#include "registry/PatchValueWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/PatchData.h"
#include "registry/RegisterRun.h"
#include "registry/ReplacedValues.h"
#include "registry/RunWindowLayout.h"

namespace {

Qt::WindowFlags DialogFlags() {
  return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
         Qt::WindowCloseButtonHint;
}

// Walks the records of `layer` with their patch id and shape, moving the bar.
// No layer: passed over. No record: the bar shows 1 of 1.
void EachFeature(mo::MapLayer* layer, ctl::ProgressBar* bar,
                 const std::function<void(const QString& id, const mo::Shape& shape)>& each) {
  if (!layer) return;
  const RecordsetPtr rs = layer->Records();
  if (!rs) return;
  const int count = myMoNormal().MoRecordCount(rs);
  // Built before the empty check, since an empty layer must still move the bar; a negative count
  // is taken as 0.
  RunSteps steps(bar, std::max(0, count));
  if (count <= 0) return;
  // The step sits in the loop header so that records without a shape advance the bar too and it
  // reaches its end.
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), steps.Next()) {
    const mo::Shape shape = rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    if (!shape.IsNothing())
      each(rs->Fields(QStringLiteral("图斑编号")).Value().toString(), shape);
  }
}

// The patch ids of the features of `layers` (absent ones passed over).
QSet<QString> FeatureIds(std::initializer_list<mo::MapLayer*> layers) {
  // A set, so an id carried by several features, or by both layers, is held once.
  QSet<QString> ids;
  for (mo::MapLayer* layer : layers) {
    const RecordsetPtr rs = layer ? layer->Records() : RecordsetPtr();
    if (!rs) continue;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
      ids.insert(rs->Fields(QStringLiteral("图斑编号")).Value().toString());
  }
  return ids;
}

// The frame of both windows: the keep box, what else the window puts in,
// then the bar.
QGroupBox* Frame(QDialog* w, QCheckBox* keep, QWidget* extra, ctl::ProgressBar* bar) {
  // Adding the keep box, `extra` and the bar to this layout makes the frame their parent, though
  // they were created on the window.
  auto* frame = new QGroupBox(w);
  auto* inFrame = new QVBoxLayout(frame);
  inFrame->addWidget(keep);
  if (extra) inFrame->addWidget(extra);
  auto* progress = new QHBoxLayout;
  progress->addWidget(new QLabel(QStringLiteral("进度"), frame));
  progress->addWidget(bar, 1);
  inFrame->addLayout(progress);
  bar->setTextVisible(false);
  return frame;
}

}  // namespace

// ---- 设置小班面积 ------------------------------------------------------------

frmFeatureArea::frmFeatureArea(ProjectLayer polygons, QWidget* parent)
    : QDialog(parent, DialogFlags()), mPolygons(std::move(polygons)) {
  setWindowTitle(QStringLiteral("设置小班面积"));
  setAttribute(Qt::WA_DeleteOnClose);
  Check2 = new QCheckBox(QStringLiteral("保留原有设置的小班面积"), this);
  Check2->setChecked(true);
  auto* decimals = new QWidget(this);
  auto* row = new QHBoxLayout(decimals);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QStringLiteral("点后位数："), decimals));
  Combo1 = new QComboBox(decimals);
  Combo1->addItem(QStringLiteral("最高"));
  for (int n = 0; n <= 10; ++n) Combo1->addItem(QString::number(n));
  row->addWidget(Combo1);
  row->addStretch(1);
  ProgressBar1 = new ctl::ProgressBar(this);
  LayRunWindow(this, Frame(this, Check2, decimals, ProgressBar1), &Command2, &Command1, 4695, 2400);
  ReplacedValues::Open(Combo1, Command2, Check2);
  connect(Command2, &QPushButton::clicked, this, &frmFeatureArea::Command2_Click);
  Form_Load();
}

frmFeatureArea* frmFeatureArea::ShowWindow(QWidget* owner, ProjectLayer polygons) {
  // The window deletes itself on close; QPointer then turns null, so the next call does not meet a
  // dangling pointer.
  static QPointer<frmFeatureArea> window;
  return ShowSingleWindow(window, [&] { return new frmFeatureArea(std::move(polygons), owner); });
}

void frmFeatureArea::Form_Load() {
  ProgressBar1->SetValue(0);
  // Picks an entry of the list, so it has to run after the constructor has filled Combo1.
  Combo1->setCurrentText(QStringLiteral("2"));
}

void frmFeatureArea::Command2_Click() { SetAreas(); }

double frmFeatureArea::Rounded(double mu, const QString& decimals) {
  if (decimals.isEmpty() || decimals == QStringLiteral("最高")) return mu;
  const QString pattern = QStringLiteral("0.") + QString(decimals.toInt(), u'0');
  return vb::CDbl(vb::Format(QVariant(mu), pattern));
}

bool frmFeatureArea::SetAreas() {
  mo::MapLayer* layer = mPolygons ? mPolygons() : nullptr;
  // Asked before the run is opened, so a refusal returns with no update issued.
  if (!Check2->isChecked()) {
    const QSet<QString> ids = FeatureIds({layer});
    if (!ReplacedValues::Accepted(
            ReplacedValues::Among(QStringLiteral("select 编号 from 图斑 where not (面积 is null or 面积=0)"), &ids),
            QStringLiteral("小班面积")))
      return false;
  }
  RegisterRun run;
  if (!run.Open()) return false;
  const mo::CoordSys system = layer ? layer->CoordinateSystem() : mo::CoordSys();
  // When features share an id, the keep form leaves the first nonzero area in place, while the
  // other form ends with the last one. An area rounded to 0 still counts as not set.
  const QString update = Check2->isChecked()
                             ? QStringLiteral("update 图斑 set 面积=? where 编号=? and (面积 is null or 面积=0)")
                             : QStringLiteral("update 图斑 set 面积=? where 编号=?");
  const QString decimals = Combo1->currentText();
  EachFeature(layer, ProgressBar1, [&](const QString& id, const mo::Shape& shape) {
    // The values follow the order of the question marks, area first. The shape is measured in the
    // layer's system: 10000 square metres give 10000 × 3 / 2000 = 15 亩.
    run.Exec(update, {Rounded(mFunction::ShapeAreaMu(shape, system), decimals), id});
  });
  return run.Finish(QStringLiteral("小班面积"));
}

// ---- 设置小班四至 ------------------------------------------------------------

frmFeatureSZ::frmFeatureSZ(ProjectLayer polygons, ProjectLayer lines, QWidget* parent)
    : QDialog(parent, DialogFlags()), mPolygons(std::move(polygons)), mLines(std::move(lines)) {
  setWindowTitle(QStringLiteral("设置小班四至"));
  setAttribute(Qt::WA_DeleteOnClose);
  Check2 = new QCheckBox(QStringLiteral("保留原有设置的小班四至"), this);
  Check2->setChecked(true);
  ProgressBar1 = new ctl::ProgressBar(this);
  LayRunWindow(this, Frame(this, Check2, nullptr, ProgressBar1), &Command2, &Command1, 4695, 2055);
  ReplacedValues::Open(Command2, Command2, Check2);
  connect(Command2, &QPushButton::clicked, this, &frmFeatureSZ::Command2_Click);
}

frmFeatureSZ* frmFeatureSZ::ShowWindow(QWidget* owner, ProjectLayer polygons, ProjectLayer lines) {
  static QPointer<frmFeatureSZ> window;
  return ShowSingleWindow(
      window, [&] { return new frmFeatureSZ(std::move(polygons), std::move(lines), owner); });
}

void frmFeatureSZ::Command2_Click() { SetBoundaries(); }

// `done` is only handed on to Finish; the button's click leaves it at its default.
bool frmFeatureSZ::SetBoundaries(const QString& done) {
  if (!Check2->isChecked()) {
    // Both layers count here because the loop below writes from both; a missing callback or a
    // closed layer adds no ids.
    const QSet<QString> ids = FeatureIds({mPolygons ? mPolygons() : nullptr, mLines ? mLines() : nullptr});
    if (!ReplacedValues::Accepted(
            ReplacedValues::Among(
                QStringLiteral("select 图斑编号 from 调查 where not (四至 is null or 四至='')"), &ids),
            QStringLiteral("小班四至")))
      return false;
  }
  RegisterRun run;
  if (!run.Open()) return false;
  // NULL and the empty text both count as not set.
  const QString update =
      Check2->isChecked()
          ? QStringLiteral("update 调查 set 四至=? where 图斑编号=? and (四至 is null or 四至='')")
          : QStringLiteral("update 调查 set 四至=? where 图斑编号=?");
  // Polygons go first, so without the keep box an id found in both layers ends with the text of
  // its line feature. The bar runs once for each open layer.
  for (const ProjectLayer& layer : {mPolygons, mLines})
    EachFeature(layer ? layer() : nullptr, ProgressBar1,
                [&](const QString& id, const mo::Shape& shape) {
                  run.Exec(update, {myMoNormal().SiZhi2(shape), id});
                });
  return run.Finish(QStringLiteral("小班四至"), done);
}
