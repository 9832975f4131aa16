// One unit of work on a project (a database row and files replaced
// together), stopped by SIGKILL at each of its points in a forked child and
// then recovered: the row and the files are both new or both old, and
// nothing of the unit is left beside the project.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/ProjectLock.h"
#include "data/ProjectUnit.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "platform/vb/App.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ShapeBytes.h"

namespace {

using shape_bytes::Bytes;
using shape_bytes::Put;

// A project database from the template, a file beside it, one in a layer
// folder of its own and another program's index file.
struct Folder {
  Folder() {
    db = dir.path() + QStringLiteral("/林权.fpd");
    layers = dir.path() + QStringLiteral("/图层");
    QDir().mkpath(layers);
    EXPECT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), db));
    Put(Near(), "old near");
    Put(Apart(), "old apart");
    Put(Index(), "index");
  }
  QString Near() const { return dir.path() + QStringLiteral("/林区.dbf"); }
  QString Apart() const { return layers + QStringLiteral("/林带.dbf"); }
  QString Index() const { return dir.path() + QStringLiteral("/林区.sbn"); }

  // The change: a 图斑 row, both files replaced, the index file removed.
  bool Change(VBDbOper& conn, ProjectUnit& unit) const {
    if (!unit.Begin() ||
        !conn.Query(QStringLiteral("insert into 图斑 (编号) values ('P1')"), false))
      return false;
    for (const QString& target : {Near(), Apart()}) {
      const QString prepared = unit.PreparedPathFor(target);
      QFile f(prepared);
      if (prepared.isEmpty() || !f.open(QIODevice::WriteOnly)) return false;
      f.write("new");
      f.close();
      unit.Replace(target, prepared);
    }
    unit.Remove(Index());
    return unit.Commit();
  }

  // Runs the change in a child that kills itself at `point` ("" none).
  ::testing::AssertionResult RunChild(const char* point) const {
    const pid_t pid = fork();
    if (pid == 0) {
      if (*point) setenv("TARVOKIN_KILL_AT", point, 1);
      VBDbOper conn;
      if (!conn.OpenDataBaseAccess(db, mySettings().DatabasePassword(), false)) _exit(3);
      ProjectUnit unit(conn, db);
      const bool ok = Change(conn, unit);
      conn.CloseDataBase();
      _exit(ok ? 0 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (*point ? killed : ended) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "child status " << status;
  }

  int Rows(VBDbOper& conn, const QString& sql) const {
    ado::Recordset rs;
    if (!conn.Query(sql, {}, rs, false) || rs.Eof()) return -1;
    return rs.Fields(0).Value().toInt();
  }
  // Hidden entries (the scratch folders) in both folders.
  int Leftovers() const {
    int n = 0;
    for (const QString& f : {dir.path(), layers})
      n += int(QDir(f).entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden |
                                                              QDir::NoDotAndDotDot).size());
    return n;
  }

  QTemporaryDir dir;
  QString db, layers;
};

}  // namespace

TEST(ProjectUnit, AStopAtAnyPointRecoversToAllOrNothing) {
  struct Case {
    const char* point;
    bool done;  // the change is in after the recovery
  };
  const Case cases[] = {
      {"begun", false},    {"prepared", false}, {"intent", false}, {"committed", true},
      {"placing", true},   {"placed", true},    {"cleared", true}, {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    Folder f;
    ASSERT_TRUE(f.RunChild(c.point));
    // The layer folder lies apart: the recovery is told of it.
    ASSERT_TRUE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}));
    VBDbOper conn;
    ASSERT_TRUE(conn.OpenDataBaseAccess(f.db, mySettings().DatabasePassword(), false));
    EXPECT_EQ(f.Rows(conn, QStringLiteral("select count(*) from 图斑 where 编号 = 'P1'")), c.done ? 1 : 0);
    EXPECT_EQ(Bytes(f.Near()), c.done ? QByteArray("new") : QByteArray("old near"));
    EXPECT_EQ(Bytes(f.Apart()), c.done ? QByteArray("new") : QByteArray("old apart"));
    EXPECT_EQ(QFile::exists(f.Index()), !c.done);
    EXPECT_EQ(f.Leftovers(), 0);
    // The unit's row is gone once it is finished.
    EXPECT_EQ(f.Rows(conn, QStringLiteral("select count(*) from 系统参数 where 参数名称 = '工作单元'")), 0);
    conn.CloseDataBase();
  }
}

// A target that cannot be written fails the unit before anything is in
// place: the row is rolled back and the prepared files go.
TEST(ProjectUnit, ATargetThatCannotBeWrittenLeavesEverythingAsItWas) {
  Folder f;
  ReadOnlyPath ro(f.Apart());
  ASSERT_TRUE(ro.Made());
  VBDbOper conn;
  ASSERT_TRUE(conn.OpenDataBaseAccess(f.db, mySettings().DatabasePassword(), false));
  {
    ProjectUnit unit(conn, f.db);
    EXPECT_FALSE(f.Change(conn, unit));
    EXPECT_TRUE(unit.Error().contains(QStringLiteral("林带.dbf"))) << unit.Error().toStdString();
  }
  EXPECT_EQ(f.Rows(conn, QStringLiteral("select count(*) from 图斑 where 编号 = 'P1'")), 0);
  EXPECT_EQ(Bytes(f.Near()), QByteArray("old near"));
  EXPECT_TRUE(QFile::exists(f.Index()));
  EXPECT_EQ(f.Leftovers(), 0);
  conn.CloseDataBase();
}

// Scratch folders that finished or cut-short units left, beside the
// database and beside the layers, are removed, and so are the empty ones of
// a coordinate conversion.
TEST(ProjectUnit, LeftoverScratchFoldersAreRemoved) {
  Folder f;
  ASSERT_TRUE(QDir().mkpath(f.dir.path() + QStringLiteral("/.工作单元-12ab")));
  ASSERT_TRUE(QDir().mkpath(f.layers + QStringLiteral("/.工作单元-34cd")));
  // A coordinate conversion's: the empty one goes, one with files stays.
  ASSERT_TRUE(QDir().mkpath(f.dir.path() + QStringLiteral("/.工程转换-AbC123")));
  const QString kept = f.dir.path() + QStringLiteral("/.工程转换-DeF456");
  ASSERT_TRUE(QDir().mkpath(kept));
  Put(kept + QStringLiteral("/林区.shp"), "old");
  EXPECT_TRUE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}));
  EXPECT_EQ(f.Leftovers(), 1);
  EXPECT_EQ(Bytes(kept + QStringLiteral("/林区.shp")), QByteArray("old"));
  EXPECT_EQ(Bytes(f.Near()), QByteArray("old near"));
}

// A project that another installation holds may have a unit under way: the
// recovery leaves the folder alone until the holder is gone (killed here).
// The holder itself recovers its folder.
TEST(ProjectUnit, TheRecoveryLeavesAProjectHeldElsewhereAlone) {
  Folder f;
  const QString underWay = f.dir.path() + QStringLiteral("/.工作单元-77aa");
  const auto startUnit = [&] {
    ASSERT_TRUE(QDir().mkpath(underWay));
    Put(underWay + QStringLiteral("/林区.dbf"), "prepared");
  };
  startUnit();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    ProjectLock lock;
    const char ok = lock.Take(f.db) == ProjectLock::State::Held ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(ok, 'y');
  EXPECT_FALSE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}));
  {
    VBDbOper conn;
    ASSERT_TRUE(conn.OpenDataBaseAccess(f.db, mySettings().DatabasePassword(), false));
    EXPECT_FALSE(ProjectUnit::Recover(conn, f.db, {f.layers}));
    conn.CloseDataBase();
  }
  EXPECT_EQ(Bytes(underWay + QStringLiteral("/林区.dbf")), QByteArray("prepared"));

  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}));
  EXPECT_EQ(f.Leftovers(), 0) << "nor the lock file";

  startUnit();
  ProjectLock mine;
  ASSERT_EQ(mine.Take(f.db), ProjectLock::State::Held);
  EXPECT_TRUE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}));
  EXPECT_FALSE(QFileInfo::exists(underWay));
}
