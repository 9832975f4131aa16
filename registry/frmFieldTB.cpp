#include "registry/frmFieldTB.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "data/ProjectUnit.h"
#include "data/VBDbOper.h"
#include "foundation/SingleWindow.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/FileStager.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "registry/RunWindowLayout.h"
#include "standards/MoLayerStandard.h"

namespace {

const QString kStandard = QStringLiteral("林相图层");

void Info(const QString& text) { vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示")); }

// One layer's field list of the standard: the layer fields written and the
// view columns that feed them.
struct FieldList {
  QStringList names, aliases;
};

FieldList ReadFieldList(const QString& type) {
  FieldList list;
  const QStringList names = myMoLayerStandard().GetIndeedFields(kStandard, type);
  const QStringList aliases = myMoLayerStandard().GetAliasFields(kStandard, type);
  for (qsizetype i = 0; i < names.size() && i < aliases.size(); ++i) {
    if (names[i].contains(QStringLiteral("变更登记"))) continue;
    list.names << names[i];
    list.aliases << aliases[i];
  }
  return list;
}

// The view's rows by patch id, holding the columns the field lists name
// (`columns`, in their order); a patch with several rows keeps its first.
struct ViewRows {
  QStringList columns;
  QHash<QString, std::vector<QVariant>> byPatch;
};

bool ReadView(ViewRows* view) {
  QStringList columns;
  std::vector<int> take;  // the view's column of each wanted one
  int idColumn = -1;
  QString missing;
  bool ready = false;
  const bool ok = myDbProject().ReadRows(
      QStringLiteral("select * from 视图_林相图层"), {}, &columns, [&](const QVector<QVariant>& row) {
        if (!ready) {
          idColumn = int(columns.indexOf(QStringLiteral("图斑编号")));
          for (const QString& c : view->columns) {
            const int at = int(columns.indexOf(c));
            if (at < 0 && missing.isEmpty()) missing = c;
            take.push_back(at);
          }
          ready = true;
          if (idColumn < 0 || !missing.isEmpty()) return false;
        }
        const QString patch = row[idColumn].toString();
        if (view->byPatch.contains(patch)) return true;  // its first row stands
        std::vector<QVariant> values;
        values.reserve(take.size());
        for (int at : take) values.push_back(row[at]);
        view->byPatch.insert(patch, std::move(values));
        return true;
      });
  if (!ok) return false;  // the data layer has said why
  if (!ready) {  // no row: the columns are checked all the same
    for (const QString& c : view->columns)
      if (!columns.contains(c) && missing.isEmpty()) missing = c;
    if (!columns.contains(QStringLiteral("图斑编号"))) missing = QStringLiteral("图斑编号");
  } else if (idColumn < 0) {
    missing = QStringLiteral("图斑编号");
  }
  if (!missing.isEmpty()) {
    Info(QStringLiteral("视图_林相图层中没有字段[%1],无法同步属性！").arg(missing));
    return false;
  }
  return true;
}

// Writes the view's values into the features of `layer` by `list` and puts
// the layer's files in place as one unit of work. False (after `refused`,
// or a message on a failed write, with the layer as it was) when it cannot.
bool SyncLayer(mo::MapLayer* layer, const FieldList& list, const ViewRows& view, const QString& refused,
               const QString& layerName, ctl::ProgressBar* bar) {
  const std::shared_ptr<mo::Recordset> rs = layer ? layer->Records() : nullptr;
  const std::shared_ptr<mo::FeatureStore> store = rs ? rs->Store() : nullptr;
  if (!rs || !store || !rs->Updatable()) {
    Info(refused);
    return false;
  }
  const mo::Field id = rs->Fields(QStringLiteral("图斑编号"));
  const mo::Field fid = rs->Fields(QStringLiteral("featureid"));
  std::vector<std::pair<mo::Field, int>> targets;  // layer field, column of the view rows
  for (qsizetype i = 0; i < list.names.size(); ++i) {
    const mo::Field f = rs->Fields(list.names[i]);
    if (!f.IsNothing()) targets.emplace_back(f, int(view.columns.indexOf(list.aliases[i])));
  }
  RunSteps steps(bar, rs->Count());
  // The records as they were, for a write that does not go through.
  std::vector<std::pair<int, QVariantList>> old;
  const int fieldCount = store->TableDesc().FieldCount();
  const int generation = store->Generation();
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), steps.Next()) {
    if (id.IsNothing()) continue;
    const auto row = view.byPatch.constFind(id.Value().toString());
    if (row == view.byPatch.constEnd()) continue;
    const int record = fid.Value().toInt();
    QVariantList before;
    before.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i) before.append(store->Value(record, i));
    old.emplace_back(record, std::move(before));
    rs->Edit();
    for (auto& [field, column] : targets) field.SetValue(column >= 0 ? (*row)[column] : QVariant());
    rs->Update();
  }
  if (old.empty()) return true;
  ProjectUnit unit(myDbProject(), ProjectUnit::DatabasePathOf(myDbProject()));
  QString error;
  bool written = false;
  if (unit.Begin()) {
    mo::shp::StagedWrites staged(&unit);
    written = store->Commit(&error);
  } else {
    error = unit.Error();
  }
  if (written && unit.Commit()) return true;
  if (written) error = unit.Error();
  unit.Rollback();
  for (const auto& [record, values] : old) {
    const int now = store->MapId(record, generation);
    if (now >= 0) store->SetRecord(now, values, store->ShapeOf(now));
  }
  if (written) store->Commit();
  Info(QStringLiteral("%1图层保存失败(%2),其属性没有改变。").arg(layerName, error));
  return false;
}

}  // namespace

frmFieldTB::frmFieldTB(Layer polygons, Layer lines, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mPolygons(std::move(polygons)),
      mLines(std::move(lines)) {
  setWindowTitle(QStringLiteral("属性同步"));
  setAttribute(Qt::WA_DeleteOnClose);
  QGroupBox* frame = ProgressFrame(this, &ProgressBar1);
  LayRunWindow(this, frame, &Command2, &Command1, 4695, 1800);
  vb::Declare(Command2, vb::Effect::Changes);
  connect(Command2, &QPushButton::clicked, this, &frmFieldTB::Command2_Click);
}

frmFieldTB* frmFieldTB::ShowWindow(QWidget* owner, Layer polygons, Layer lines) {
  static QPointer<frmFieldTB> window;
  return ShowSingleWindow(window, [&] { return new frmFieldTB(std::move(polygons), std::move(lines), owner); });
}

void frmFieldTB::Command2_Click() {
  // The run replaces the layers' attribute values (some set by hand in
  // 编辑属性): it asks first, naming how many features, and Enter keeps them.
  int features = 0;
  for (const Layer& layer : {mPolygons, mLines})
    if (mo::MapLayer* l = layer ? layer() : nullptr)
      if (std::shared_ptr<mo::Recordset> rs = l->Records()) features += rs->Count();
  if (vb::MsgBox(QStringLiteral("同步属性将用登记数据替换林区和林带图层中%1个要素的属性值,是否继续？").arg(features),
                 vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored, QStringLiteral("提示")) != vb::vbYes)
    return;
  if (SyncLayerAttributes()) Info(QStringLiteral("设置完毕！"));
}

bool frmFieldTB::SyncLayerAttributes() {
  ProgressBar1->SetValue(0);
  const FieldList polygon = ReadFieldList(QStringLiteral("面"));
  const FieldList line = ReadFieldList(QStringLiteral("线"));
  ViewRows view;
  for (const FieldList* list : {&polygon, &line})
    for (const QString& alias : list->aliases)
      if (!view.columns.contains(alias)) view.columns << alias;
  if (!ReadView(&view)) return false;
  if (!SyncLayer(mPolygons ? mPolygons() : nullptr, polygon, view, QStringLiteral("林区图层无法编辑..."),
                 QStringLiteral("林区"), ProgressBar1))
    return false;
  return SyncLayer(mLines ? mLines() : nullptr, line, view, QStringLiteral("林带图层无法编辑..."),
                   QStringLiteral("林带"), ProgressBar1);
}
