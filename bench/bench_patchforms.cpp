// The registration application forms of one whole village of a synthetic
// county (made by tools/mkcounty; run through bench/bench-patchforms.sh):
// 导出林权登记申请表 run as the clerk runs it, on the project opened in the
// main window, each patch's form with its neighbour sketch and its
// boundary points written into a folder. Counters: the forms written and
// failed and the time per form ("ms_per_form").
//
// Usage: bench_patchforms <project folder> [google-benchmark flags]
//   BENCH_VILLAGE=<嘎查村> picks the village by name (default: the one with
//   the most forms); BENCH_KEEP=1 keeps the forms written (the folder is
//   printed).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "BenchCounty.h"
#include "app/Startup.h"
#include "app/frmMain.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "documents/registers/frmExportPatchForms.h"
#include "map/core/MoNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/TreeView.h"
#include "platform/vb/Interaction.h"

namespace {

QString gProject;  // the project database of the county

// Messages are written to stderr and answered No (a benchmark has no user).
struct Quiet : vb::Responder {
  int MsgBox(const QString& prompt, int, const QString&) override {
    fprintf(stderr, "message: %s\n", qPrintable(prompt));
    return vb::vbNo;
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    fprintf(stderr, "input: %s\n", qPrintable(prompt));
    *cancelled = true;
    return {};
  }
};

// The township and village of the export: $BENCH_VILLAGE, else the village
// with the most forms.
bool ChooseVillage(QString* township, QString* village, int* forms) {
  const QString code = qEnvironmentVariable("BENCH_VILLAGE");
  ado::Recordset rs;
  const QString sql = QStringLiteral(
      "select 苏木镇,嘎查村,count(*) from 视图_林权登记申请表 %1 group by 苏木镇,嘎查村 order by count(*) desc");
  if (!myDbProject().Query(sql.arg(code.isEmpty() ? QString() : QStringLiteral("where 嘎查村=?")),
                           code.isEmpty() ? QVariantList{} : QVariantList{code}, rs, true) ||
      rs.Eof())
    return false;
  *township = rs.Fields(0).Value().toString();
  *village = rs.Fields(1).Value().toString();
  *forms = rs.Fields(2).Value().toInt();
  return true;
}

void BM_VillageApplicationForms(benchmark::State& state) {
  myUnitName() = QStringLiteral("示例旗");
  myUnitCode() = QStringLiteral("990101");
  myUserName() = QStringLiteral("测试");
  myUserRole() = QStringLiteral("经办人");
  frmMain main;
  ctl::TreeView trees[6];
  ctl::TreeView** members[] = {&main.TreeView1, &main.TreeView2, &main.TreeView3,
                               &main.TreeView4, &main.TreeView5, &main.TreeView6};
  for (int i = 0; i < 6; ++i) *members[i] = &trees[i];
  main.OpenProjectFile(gProject, false, true);
  if (main.ProjectPath() != gProject) {
    state.SkipWithError("the project does not open");
    return;
  }
  frmExportPatchForm::Layers() = [&main] {
    return frmExportPatchForm::ProjectLayers{main.ProjectMapLayerPolygon, main.ProjectMapLayerLine};
  };
  QString township, village;
  int forms = 0;
  if (!ChooseVillage(&township, &village, &forms)) {
    state.SkipWithError("no village with forms");
    return;
  }
  QTemporaryDir out;
  out.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
  if (!out.autoRemove()) fprintf(stderr, "forms kept in %s\n", qPrintable(out.path()));
  frmExportSQ window;
  window.Combo1->setCurrentIndex(window.Combo1->findText(township));
  window.Combo1_Click();
  window.Combo2->setCurrentIndex(window.Combo2->findText(village));
  int run = 0;
  double elapsedMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString folder = out.path() + QStringLiteral("/run%1/").arg(++run);
    QDir().mkpath(folder);
    window.Text1->setText(folder);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    window.Command1_Click();
    elapsedMs += double(timer.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    const qsizetype written = QDir(folder).entryList({QStringLiteral("*.docx")}, QDir::Files).size();
    state.counters["forms"] = double(written);
    if (written != forms)
      state.SkipWithError(qPrintable(QStringLiteral("%1 of %2 forms written: %3")
                                         .arg(written)
                                         .arg(forms)
                                         .arg(window.Label2->text())));
    state.ResumeTiming();
  }
  state.counters["ms_per_form"] = elapsedMs / (double(forms) * double(state.iterations()));
  frmExportPatchForm::Layers() = nullptr;
  main.CloseProject();
}
BENCHMARK(BM_VillageApplicationForms)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: bench_patchforms <project folder> [benchmark flags]\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const QStringList dbs = folder.entryList({QStringLiteral("*.fpd")}, QDir::Files);
  if (dbs.isEmpty()) {
    fprintf(stderr, "no project database in %s\n", argv[1]);
    return 2;
  }
  gProject = folder.absoluteFilePath(dbs.front());
  Quiet quiet;
  vb::SetResponder(&quiet);
  // The sketches go through the program's TEMP folder, made at start-up.
  if (!Startup::CreateTempFolder() || !Startup::OpenSystemDatabase() || !Startup::LinkLayerStandards()) return 1;
  myMoNormal().LoadSysProjection();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
