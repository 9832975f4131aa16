// Tree load on a 50,000-household project: the household tree and the
// reload chain of each role (负责人: 待审批; 经办人: 申请, 待打印, 正常, 注销).
// The project is a copy of the template 林权.fpd filled through SQL: one
// county, 20 townships of 25 villages, 100 households a village, two patches
// a household in one certificate, the certificates spread over the five
// states (numbered "year_n" from 待打印 on).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "app/TreeLoaders.h"
#include "app/frmMain.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/ctl/TreeView.h"

namespace {

// The codes built in MakeProject give township and village two digits each and the household
// serial six, so larger counts must stay within 99, 99 and 999,999 to keep the codes of equal
// length.
constexpr int kTownships = 20, kVillages = 25, kHouseholds = 100;

bool Run(const QString& sql) { return myDbProject().Query(sql, false); }

// Inserts rows in statements of a few hundred rows each.
class Batch {
 public:
  // The head ends in "values " and each row added is a complete bracketed tuple, so a statement is
  // the head plus the rows joined by commas.
  explicit Batch(QString head) : mHead(std::move(head)) {}
  // Sends the rows left below the threshold. The 520 regions go out as 400 from Add and 120 from
  // here, while the 50,000 households fill exactly 125 statements and leave nothing.
  ~Batch() { Flush(); }
  void Add(const QString& row) {
    mRows << row;
    if (mRows.size() >= 400) Flush();
  }
  void Flush() {
    // A head without rows is no valid statement, and the destructor often comes here with an empty
    // list.
    if (mRows.isEmpty()) return;
    if (!Run(mHead + mRows.join(QLatin1Char(',')))) qFatal("insert failed");
    mRows.clear();
  }

 private:
  QString mHead;
  QStringList mRows;
};

void MakeProject(const QString& path) {
  // QFile::copy does not overwrite, so an earlier file at this path has to go first.
  QFile::remove(path);
  if (!QFile::copy(QStringLiteral(TARVOKIN_BIN_DIR "/Model/林权.fpd"), path)) qFatal("no template");
  // The copy takes over the permissions of the template, which may be read-only, and the inserts
  // need to write.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  if (!myDbProject().OpenDataBaseAccess(path, mySettings().DatabasePassword(), false))
    qFatal("cannot open project");
  static const char* const states[] = {"申请", "待审批", "待打印", "正常", "注销"};
  myDbProject().Connection.BeginTrans();
  {
    // The batches live in a scope of their own so that their destructors send the last rows before
    // CommitTrans below; without it those rows would fall outside the transaction.
    Batch regions(QStringLiteral("insert into 地区管理 (编号, 名称) values "));
    Batch households(QStringLiteral("insert into 林户 (编号, 嘎查村编号, 单位或个人) values "));
    Batch patches(QStringLiteral("insert into 图斑 (编号, 嘎查村编号, 林地权属, 林木权属) values "));
    Batch links(QStringLiteral("insert into 林户图斑 (林户编号, 图斑编号, 林权证编号) values "));
    Batch certificates(QStringLiteral("insert into 林权证 (编号, 状态, 林权证字号) values "));
    int serial = 0;
    for (int t = 1; t <= kTownships; ++t) {
      // A township code has eight digits and a village code ten, the village starting with its
      // township: township 3, village 7 is 9901010307.
      const QString town = QStringLiteral("990101%1").arg(t, 2, 10, QLatin1Char('0'));
      regions.Add(QStringLiteral("('%1','苏木镇%2')").arg(town).arg(t));
      for (int v = 1; v <= kVillages; ++v) {
        const QString village = town + QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        regions.Add(QStringLiteral("('%1','嘎查村%2')").arg(village).arg(v));
        for (int h = 1; h <= kHouseholds; ++h) {
          ++serial;
          const QString id = QStringLiteral("LH%1").arg(serial, 6, 10, QLatin1Char('0'));
          const QString card = QStringLiteral("ZS%1").arg(serial, 6, 10, QLatin1Char('0'));
          households.Add(QStringLiteral("('%1','%2','林户%3')").arg(id, village).arg(serial));
          // The serial picks the state in turn, 10,000 certificates for each. Serial 7 gives state
          // 2, 待打印, with the number '2023_7'; serial 10 gives state 0, 申请, with null. The number
          // brings its own quotes because null must stand without them.
          const int state = serial % 5;
          certificates.Add(QStringLiteral("('%1','%2',%3)")
                               .arg(card, QString::fromUtf8(states[state]),
                                    state >= 2 ? QStringLiteral("'2023_%1'").arg(serial)
                                               : QStringLiteral("null")));
          // Both patches of a household link to the same certificate: LH000007_1 and LH000007_2
          // both go to ZS000007.
          for (int p = 1; p <= 2; ++p) {
            const QString patch = id + QStringLiteral("_%1").arg(p);
            patches.Add(QStringLiteral("('%1','%2','集体','个人')").arg(patch, village));
            links.Add(QStringLiteral("('%1','%2','%3')").arg(id, patch, card));
          }
        }
      }
    }
  }
  myDbProject().Connection.CommitTrans();
}

// The filled project and a main form with its six trees, shared by all the benchmarks through
// Project().
struct Fixture {
  Fixture() {
    // The unit code is the prefix of every region code that MakeProject writes.
    myUnitName() = QStringLiteral("示例旗");
    myUnitCode() = QStringLiteral("990101");
    MakeProject(dir.filePath(QStringLiteral("林权.fpd")));
    main = std::make_unique<frmMain>();
    // The form's tree pointers are set to the fixture's own controls, through the addresses of the
    // members so that one loop can do it. This has to happen before any load.
    ctl::TreeView** members[] = {&main->TreeView1, &main->TreeView2, &main->TreeView3,
                                 &main->TreeView4, &main->TreeView5, &main->TreeView6};
    for (int i = 0; i < 6; ++i) {
      trees[i].SetCheckboxes(i > 0);
      *members[i] = &trees[i];
    }
  }
  QTemporaryDir dir;
  // Declared before main, so the form is destroyed first and its pointers never outlive the trees.
  ctl::TreeView trees[6];
  std::unique_ptr<frmMain> main;
};

Fixture& Project() {
  // Built at the first call, which each benchmark makes ahead of its timing loop, so filling the
  // database is never part of a figure.
  static Fixture f;
  return f;
}

void LoadAs(benchmark::State& state, const char* role) {
  Fixture& f = Project();
  // The role has to be set before the load, as it decides which trees the chain reloads.
  myUserRole() = QString::fromUtf8(role);
  for (auto _ : state) f.main->LoadTreeView1(true);
  // Counts what all six trees hold after the last iteration, so that a time can be read against
  // the size of what was loaded.
  qsizetype nodes = 0;
  for (ctl::TreeView& t : f.trees) nodes += t.Nodes().Count();
  state.counters["nodes"] = double(nodes);
}

void BM_LoadTreesHead(benchmark::State& state) { LoadAs(state, "负责人"); }
void BM_LoadTreesClerk(benchmark::State& state) { LoadAs(state, "经办人"); }
void BM_LoadHouseholdTreeOnly(benchmark::State& state) {
  Fixture& f = Project();
  for (auto _ : state) f.main->LoadTreeView1(false);
}

// The query of one tree alone, to tell reading from filling.
void BM_QueryOnly(benchmark::State& state) {
  Project();
  // Argument 1 runs the household query; any other value runs the certificate query for the state
  // 正常. The pattern 990101% covers every village of the project.
  const bool households = state.range(0) == 1;
  for (auto _ : state) {
    ado::Recordset rs;
    const bool ok = households
        ? myDbProject().Query(TreeLoaders::HouseholdQuery(), {QStringLiteral("990101%")}, rs)
        : myDbProject().Query(TreeLoaders::CertificateQuery(true),
                              {QStringLiteral("正常"), QStringLiteral("990101%")}, rs);
    if (!ok) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(rs.RecordCount());
  }
}

}  // namespace

// The iteration count is fixed at three, and the figures are wall-clock time rather than the CPU
// time of the thread.
BENCHMARK(BM_QueryOnly)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadTreesHead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadTreesClerk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadHouseholdTreeOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
  // Qt chooses its platform plugin when QApplication is constructed, so this comes first;
  // QApplication in turn must exist before the fixture makes its widgets.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
