/*
 * Numbers the patches of each village by their distance from the top left corner of the map's full
 * extent, nearest first, and stores the result as 小班号 in 图斑. Command2_Click gathers the distances
 * from the polygon and the line layer, asks before numbers are replaced, and then works village by
 * village: VillagePatches reads the candidates, SortByDistance orders them, and the loop hands out
 * the numbers. The application numbers are rebuilt afterwards, because they depend on the new 小班号.
 * The writes go through one RegisterRun, which must be opened first and whose Stopped state ends
 * the loops early.
 */
#include "registry/frmFeatureCode.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Rectangle.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "registry/PatchData.h"
#include "registry/RegisterRun.h"
#include "registry/ReplacedValues.h"
#include "registry/RunWindowLayout.h"

namespace {

// SortByDistance drops distances that are not below this limit, so such a patch gets no number. A
// distance that is not a number fails the comparison as well and cannot upset the sorting.
constexpr double kFarAway = 99999999;

// Shows a bar as finished when there was nothing to count. The range is set before the value so
// that 1 lies inside it.
void Full(ctl::ProgressBar* bar) {
  bar->SetMin(0);
  bar->SetMax(1);
  bar->SetValue(1);
}

// The patch ids of a village, and with `keep` the numbers in use there.
bool VillagePatches(RegisterRun& run, const QString& village, bool keep, QStringList* ids,
                    std::set<qint32>* used) {
  VBNormal& n = myVBNormal();
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 编号, 小班号 from 图斑 where 嘎查村编号 = ?"),
                           {village}, rs, false)) {
    run.Fail(myDbProject().Connection.LastError().Description);
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    const QVariant number = rs.Fields(1).Value();
    // An empty field, a zero and a text that is not a number all count as not numbered.
    const bool numbered = !number.isNull() && number.toLongLong() != 0;
    // Without `keep` a numbered patch is a candidate like the others and `used` stays empty, so
    // numbering starts from 1 with no gaps to skip.
    if (keep && numbered)
      used->insert(qint32(number.toLongLong()));
    else
      ids->append(n.FieldValue(rs.Fields(0)));
  }
  return true;
}

}  // namespace

namespace mFunction {

// Writes the application number of each patch that ForEachApplicationNumber reports. For one
// without 小班号 the last five characters are cut off, so a text of 12 characters is stored with 7.
// The callback returns false once the run has stopped.
bool RecomputeApplicationNumbers(RegisterRun& run) {
  if (run.Stopped()) return false;
  const bool read = ForEachApplicationNumber(
      QString(), false, [&run](const QString& patchId, QString number, bool numbered) {
        // A patch without 小班号 ends with its rights letters.
        if (!numbered) number.chop(5);
        run.Exec(QStringLiteral("update 图斑 set 申请编号 = ? where 编号 = ?"), {number, patchId});
        return !run.Stopped();
      });
  if (!read) run.Fail(myDbProject().Connection.LastError().Description);
  return read;
}

}  // namespace mFunction

// The map and the layers are passed as functions and called on each click, so the window works
// with what is open at that moment, not with what was open when it was made.
frmFeatureCode::frmFeatureCode(std::function<mo::Map*()> map, Layer polygons, Layer lines,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mMap(std::move(map)),
      mPolygons(std::move(polygons)),
      mLines(std::move(lines)) {
  setWindowTitle(QStringLiteral("设置小班号"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* frame = new QGroupBox(this);
  Check2 = new QCheckBox(QStringLiteral("保留原有设置的小班号"), frame);
  Check2->setChecked(true);
  ProgressBar1 = new ctl::ProgressBar(frame);
  ProgressBar2 = new ctl::ProgressBar(frame);
  auto* grid = new QGridLayout(frame);
  grid->addWidget(Check2, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("总进度"), frame), 1, 0);
  grid->addWidget(ProgressBar1, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("分进度"), frame), 2, 0);
  grid->addWidget(ProgressBar2, 2, 1);
  for (ctl::ProgressBar* bar : {ProgressBar1, ProgressBar2}) {
    bar->setTextVisible(false);
    bar->SetValue(0);
  }
  // Has to come before the next two statements, which use the Command2 pointer filled in here.
  LayRunWindow(this, frame, &Command2, &Command1, 4695, 2400);
  ReplacedValues::Open(Command2, Command2, Check2);
  connect(Command2, &QPushButton::clicked, this, &frmFeatureCode::Command2_Click);
}

frmFeatureCode* frmFeatureCode::ShowWindow(QWidget* owner, std::function<mo::Map*()> map,
                                           Layer polygons, Layer lines) {
  // The window deletes itself on closing, which sets this pointer to null, so a later call cannot
  // reach a dead window.
  static QPointer<frmFeatureCode> window;
  return ShowSingleWindow(window, [&] {
    return new frmFeatureCode(std::move(map), std::move(polygons), std::move(lines), owner);
  });
}

// Appends to `list` without clearing it, so calls for several layers add up in call order. A
// missing layer, recordset or record adds nothing.
void frmFeatureCode::CollectPatchDistances(mo::MapLayer* layer, const mo::Point& reference,
                                           std::vector<MoFeatureRange>& list, ctl::ProgressBar* bar) {
  QCoreApplication::processEvents();
  if (!layer) return;
  const RecordsetPtr rs = layer->Records();
  if (!rs) return;
  const int count = myMoNormal().MoRecordCount(rs);
  if (count <= 0) return;
  RunSteps steps(bar, count);
  // The step is part of the loop header, so the bar also advances for a record that is skipped for
  // having no shape.
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), steps.Next()) {
    const mo::Shape shape = rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    if (shape.IsNothing()) continue;
    double x = 0, y = 0;
    if (const mo::Point* p = shape.AsPoint()) {
      x = p->X();
      y = p->Y();
    } else {
      // Shapes other than points are placed by the top left corner of their extent, the same
      // corner the reference uses. With the reference at (0, 100) and an extent whose MinX is 30
      // and MaxY is 60, the distance is 50.
      const mo::Rectangle e = shape.Extent();
      x = e.MinX();
      y = e.MaxY();
    }
    list.push_back({rs->Fields(QStringLiteral("图斑编号")).Value().toString(),
                    std::hypot(x - reference.X(), y - reference.Y())});
  }
}

std::vector<MoFeatureRange> frmFeatureCode::SortByDistance(const std::vector<MoFeatureRange>& list,
                                                           ctl::ProgressBar* bar) {
  std::vector<MoFeatureRange> sorted;
  if (list.empty()) return sorted;
  for (const MoFeatureRange& r : list)
    if (r.Length < kFarAway) sorted.push_back(r);
  // The stable sort leaves patches at equal distance in the order in which the village query
  // returned them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const MoFeatureRange& a, const MoFeatureRange& b) { return a.Length < b.Length; });
  bar->SetMin(0);
  bar->SetMax(int(list.size()));
  bar->SetValue(int(list.size()));
  return sorted;
}

void frmFeatureCode::Command2_Click() {
  ProgressBar1->SetValue(0);
  mo::Map* map = mMap ? mMap() : nullptr;
  const mo::Rectangle full = map ? map->FullExtent() : mo::Rectangle();
  const mo::Point reference(full.MinX(), full.MaxY());
  std::vector<MoFeatureRange> features;
  CollectPatchDistances(mPolygons ? mPolygons() : nullptr, reference, features, ProgressBar2);
  CollectPatchDistances(mLines ? mLines() : nullptr, reference, features, ProgressBar2);
  // Nothing on the map can be placed, so the bars are filled and the message shown without opening
  // a run or touching the database.
  if (features.empty()) {
    Full(ProgressBar1);
    Full(ProgressBar2);
    vb::MsgBox(QStringLiteral("设置完毕！"), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  // The first feature of an id places it: the polygon one when both layers
  // have it.
  QHash<QString, double> distance;
  distance.reserve(qsizetype(features.size()));
  for (const MoFeatureRange& f : features)
    if (!distance.contains(f.ID)) distance.insert(f.ID, f.Length);
  // With the box ticked just the patches without a number are written, so there is nothing to
  // confirm. Otherwise the question comes before run.Open, and a refusal leaves the data as it
  // was.
  const bool keep = Check2->isChecked();
  if (!keep) {
    // The numbered patches of a village that have a feature are renumbered.
    const QList<QString> placed = distance.keys();
    const QSet<QString> ids(placed.begin(), placed.end());
    if (!ReplacedValues::Accepted(
            ReplacedValues::Among(QStringLiteral("select 编号 from 图斑 where 嘎查村编号 is not null and "
                                                 "小班号 is not null and 小班号<>0 and 小班号<>''"),
                                  &ids),
            QStringLiteral("小班号")))
      return;
  }

  RegisterRun run;
  if (!run.Open()) return;
  QStringList villages;
  {
    ado::Recordset rs;
    if (myDbProject().Query(
            QStringLiteral("select distinct 嘎查村编号 from 图斑 where 嘎查村编号 is not null"), rs, false))
      for (; !rs.Eof(); rs.MoveNext()) villages << myVBNormal().FieldValue(rs.Fields(0));
    else
      run.Fail(myDbProject().Connection.LastError().Description);
  }
  RunSteps villageSteps(ProgressBar1, int(villages.size()));
  for (const QString& village : villages) {
    if (run.Stopped()) break;
    QStringList ids;
    std::set<qint32> used;
    if (!VillagePatches(run, village, keep, &ids, &used)) {
      // The bar counts villages that fail or have nothing to number too, so that it still reaches
      // its end.
      villageSteps.Next();
      continue;
    }
    std::vector<MoFeatureRange> found;
    // Patches without a feature on the map are left out and keep whatever number they have.
    for (const QString& id : ids)
      if (const auto it = distance.constFind(id); it != distance.constEnd()) found.push_back({id, *it});
    const std::vector<MoFeatureRange> sorted = SortByDistance(found, ProgressBar2);
    if (sorted.empty()) {
      Full(ProgressBar2);
      villageSteps.Next();
      continue;
    }
    RunSteps patchSteps(ProgressBar2, int(sorted.size()));
    // Numbering restarts at 1 in each village. With `keep` and the numbers 1 and 3 in use, three
    // new patches get 2, 4 and 5; without `keep` they get 1, 2 and 3.
    qint64 next = 1;
    for (const MoFeatureRange& f : sorted) {
      while (keep && used.count(qint32(next))) ++next;
      // A failed update ends the loop only if the run has stopped as well; otherwise the next
      // patch follows with the next number.
      if (!run.Exec(QStringLiteral("update 图斑 set 小班号 = ? where 编号 = ?"), {next, f.ID}) &&
          run.Stopped())
        break;
      ++next;
      patchSteps.Next();
    }
    villageSteps.Next();
  }
  // Waits until all villages are done, and is left out after a stop. Finish is called in both
  // cases, since the run was opened.
  if (!run.Stopped()) mFunction::RecomputeApplicationNumbers(run);
  run.Finish(QStringLiteral("小班号"));
}
