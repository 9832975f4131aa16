// One unit of work on a project (a database row and files replaced
// together), stopped by SIGKILL at each of its points in a forked child and
// then recovered: the row and the files are both new or both old, and
// nothing of the unit is left beside the project.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

#include "data/ProjectLock.h"
#include "data/ProjectRecords.h"
#include "data/ProjectUnit.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "tests/support/LockHolder.h"
#include "platform/vb/App.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/OtherUsers.h"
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
// Empty scratch folders of the user's (a unit stopped as it began) go; a
// folder holding more of them than stopped units leave is told, not walked.
TEST(ProjectUnit, LeftoverScratchFoldersAreRemovedUpToTheBound) {
  for (const int count : {ProjectRecords::kMaxScratch, ProjectRecords::kMaxScratch + 1}) {
    SCOPED_TRACE(count);
    Folder f;
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(QDir().mkpath(f.dir.path() + QStringLiteral("/.工作单元-%1").arg(i)));
    ASSERT_TRUE(QDir().mkpath(f.layers + QStringLiteral("/.工作单元-34cd")));
    QStringList told;
    const bool within = count <= ProjectRecords::kMaxScratch;
    EXPECT_EQ(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}, &told), within);
    EXPECT_EQ(f.Leftovers(), within ? 0 : count);
    EXPECT_EQ(told.size(), within ? 0 : 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Bytes(f.Near()), QByteArray("old near"));
  }
}

namespace {

// A project folder beside another folder of the user's ("victim": a file,
// a folder with a file, a startup script), for records crafted by hand.
struct Crafted {
  Crafted() {
    project = root.path() + QStringLiteral("/工程");
    victim = root.path() + QStringLiteral("/victim");
    db = project + QStringLiteral("/林权.fpd");
    QDir().mkpath(victim + QStringLiteral("/dir"));
    QDir().mkpath(project);
    EXPECT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), db));
    Put(project + QStringLiteral("/林区.dbf"), "old layer");
    Put(victim + QStringLiteral("/file1"), "keep");
    Put(victim + QStringLiteral("/dir/keep"), "keep");
    Put(victim + QStringLiteral("/bashrc"), "the user's");
  }
  // The record of unit `token` (`%V` stands for the victim folder), with a
  // prepared file in its folder; with `committed` its row is in the
  // database too.
  // The folder and its record are sealed as this installation seals its own
  // (a record it wrote wrongly); with `sealed` false they are written as
  // another hand would.
  void Record(const QString& token, const QString& json, bool committed, bool sealed = true) const {
    const QString scratch = project + QStringLiteral("/.工作单元-") + token;
    if (sealed)
      ASSERT_TRUE(ProjectRecords::MakeScratch(scratch, QStringLiteral("unit"), ProjectRecords::Canonical(db)));
    else
      ASSERT_TRUE(QDir().mkpath(scratch));
    Put(scratch + QStringLiteral("/payload"), "payload");
    Put(scratch + QStringLiteral("/林区.dbf"), "new layer");
    QJsonObject o = QJsonDocument::fromJson(QString(json).replace(QStringLiteral("%V"), victim).toUtf8()).object();
    o.insert(QStringLiteral("database"), ProjectRecords::Canonical(db));
    if (sealed)
      ASSERT_TRUE(ProjectRecords::Seal(scratch + QStringLiteral("/intent.json"), o));
    else
      Put(scratch + QStringLiteral("/intent.json"), QJsonDocument(o).toJson());
    if (!committed) return;
    VBDbOper conn;
    ASSERT_TRUE(conn.OpenDataBaseAccess(db, mySettings().DatabasePassword(), false));
    ASSERT_TRUE(conn.Query(QStringLiteral("insert into 系统参数 (参数名称,参数值) values ('工作单元', ?)"),
                           {token}, false));
    conn.CloseDataBase();
  }
  // A link in the project to the victim folder.
  void Link(const QString& name, const QString& to) const {
    ASSERT_TRUE(QFile::link(to, project + QLatin1Char('/') + name));
  }

  QTemporaryDir root;
  QString project, victim, db;
};

}  // namespace

// A record in the project folder is data: even one sealed here, recovery
// acts only on the layer files and scratch folders of the unit in the
// project folder. Any other entry leaves the unit as it is (record,
// files, row), is named, and nothing in or outside the project changes.
TEST(ProjectUnit, ARecordNamingFilesThatAreNotTheProjectsOwnChangesNothing) {
  struct Case {
    const char* what;
    const char* token;
    const char* record;  // "" for none
    bool committed;
    std::function<void(const Crafted&)> extra;
    const char* named;  // in the refusal (%V the victim folder)
  };
  const Case cases[] = {
      {"'..' out of the project", "abc",
       R"({"unit":"abc","replace":[],"remove":["../victim/file1"],"scratch":["../victim/dir"]})", false, {},
       "../victim/dir"},
      {"a target outside, committed", "abd",
       R"({"unit":"abd","replace":[["../victim/bashrc",".工作单元-abd/payload"]],"remove":[],"scratch":[".工作单元-abd"]})",
       true, {}, "../victim/bashrc"},
      {"absolute paths", "abe",
       R"({"unit":"abe","replace":[["%V/bashrc",".工作单元-abe/payload"]],"remove":["%V/file1"],"scratch":["%V/dir"]})",
       true, {}, "%V/bashrc"},
      {"a scratch entry that is a link leading out", "abf",
       R"({"unit":"abf","replace":[],"remove":[],"scratch":["链接"]})", false,
       [](const Crafted& c) { c.Link(QStringLiteral("链接"), c.victim); }, "链接"},
      {"a scratch folder that is a link leading out", "lnk", "", false,
       [](const Crafted& c) { c.Link(QStringLiteral(".工作单元-lnk"), c.victim + QStringLiteral("/dir")); },
       ".工作单元-lnk"},
      {"a record that is a FIFO, which a read would wait on", "abk", "", false,
       [](const Crafted& c) {
         const QString scratch = c.project + QStringLiteral("/.工作单元-abk");
         ASSERT_TRUE(ProjectRecords::MakeScratch(scratch, QStringLiteral("unit"), ProjectRecords::Canonical(c.db)));
         ASSERT_EQ(::mkfifo(QFile::encodeName(scratch + QStringLiteral("/intent.json")).constData(), 0600), 0);
       },
       "intent.json"},
      {"a payload outside the unit's folder", "abg",
       R"({"unit":"abg","replace":[["林区.dbf","../victim/bashrc"]],"remove":[],"scratch":[]})", true, {},
       "../victim/bashrc"},
      {"a payload through a link leading out", "abh",
       R"({"unit":"abh","replace":[["林区.dbf","链接/bashrc"]],"remove":[],"scratch":[]})", true,
       [](const Crafted& c) { c.Link(QStringLiteral("链接"), c.victim); }, "链接/bashrc"},
      {"a file that is not a layer's: the database", "abi",
       R"({"unit":"abi","replace":[],"remove":["林权.fpd"],"scratch":[]})", true, {}, "林权.fpd"},
      {"the unit's own files with one that is not", "abj",
       R"({"unit":"abj","replace":[["林区.dbf",".工作单元-abj/林区.dbf"]],"remove":["../victim/file1"],"scratch":[".工作单元-abj"]})",
       true, {}, "../victim/file1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Crafted f;
    if (*c.record) {
      ASSERT_NO_FATAL_FAILURE(f.Record(QString::fromUtf8(c.token), QString::fromUtf8(c.record), c.committed));
    }
    if (c.extra) {
      ASSERT_NO_FATAL_FAILURE(c.extra(f));
    }
    const auto before = testing_support::FolderSnapshot(f.root.path());
    QStringList refused;
    EXPECT_FALSE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {}, &refused));
    EXPECT_EQ(testing_support::FolderSnapshot(f.root.path()), before);
    const QString named = QString::fromUtf8(c.named).replace(QStringLiteral("%V"), f.victim);
    EXPECT_TRUE(refused.join(QLatin1Char('\n')).contains(named)) << refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refused.join(QLatin1Char('\n')).contains(QStringLiteral(".工作单元-") + QString::fromUtf8(c.token)));
  }
}

// A project that another installation holds may have a unit under way: the
// recovery leaves the folder alone until the holder is gone (killed here).
// The holder itself recovers its folder.
TEST(ProjectUnit, TheRecoveryLeavesAProjectHeldElsewhereAlone) {
  Folder f;
  const QString underWay = f.dir.path() + QStringLiteral("/.工作单元-77aa");
  const auto startUnit = [&] {
    ASSERT_TRUE(ProjectRecords::MakeScratch(underWay, QStringLiteral("unit"), ProjectRecords::Canonical(f.db)));
    Put(underWay + QStringLiteral("/林区.dbf"), "prepared");
  };
  startUnit();
  testing_support::LockHolder holder(f.db);
  ASSERT_TRUE(holder.Held());
  EXPECT_FALSE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}));
  {
    VBDbOper conn;
    ASSERT_TRUE(conn.OpenDataBaseAccess(f.db, mySettings().DatabasePassword(), false));
    EXPECT_FALSE(ProjectUnit::Recover(conn, f.db, {f.layers}));
    conn.CloseDataBase();
  }
  EXPECT_EQ(Bytes(underWay + QStringLiteral("/林区.dbf")), QByteArray("prepared"));

  holder.Kill();
  EXPECT_TRUE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}));
  EXPECT_EQ(f.Leftovers(), 0) << "nor the lock file";

  startUnit();
  ProjectLock mine;
  ASSERT_EQ(mine.Take(f.db), ProjectLock::State::Held);
  EXPECT_TRUE(ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers}));
  EXPECT_FALSE(QFileInfo::exists(underWay));
}

// Another user of a shared project folder: where the holder's lock file is
// one this user can neither read nor write (a 0600 lock of an older
// installation), the lock counts as held: the recovery leaves the holder's
// unit alone, and the lock says whose file stops it. A lock the holder makes
// now can be read: the other user sees who holds it.
TEST(ProjectUnit, ALockAnotherUserCannotReadCountsAsHeldAndItsUnitIsLeftAlone) {
  testing_support::OtherUsers users(2);
  ASSERT_TRUE(users.Made());
  Folder f;
  const QString underWay = f.dir.path() + QStringLiteral("/.工作单元-77bb");
  ASSERT_TRUE(QDir().mkpath(underWay));
  Put(underWay + QStringLiteral("/林区.dbf"), "prepared");
  users.Share(f.dir.path());
  const QByteArray lockFile = QFile::encodeName(ProjectLock::FileOf(f.db));
  for (const bool old : {true, false}) {
    SCOPED_TRACE(old ? "a lock file only its holder may read" : "the lock file the holder makes");
    testing_support::HeldAs holder(users, 0, [&] {
      if (!old) {
        myUserName() = QStringLiteral("张三");
        static ProjectLock lock;  // kept while the child waits
        return lock.Take(f.db) == ProjectLock::State::Held;
      }
      // An open-file-description lock on a file of mode 0600, as the program
      // once made it.
      const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT, 0600);
      struct flock fl = {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      return fd >= 0 && ::fchmod(fd, 0600) == 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    });
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(users.Run(1, [&] {
      if (ProjectUnit::Recover(f.db, mySettings().DatabasePassword(), {f.layers})) return 1;
      ProjectLock lock;
      const ProjectLock::State state = lock.Take(f.db);
      if (old)
        return state == ProjectLock::State::Unavailable &&
                       lock.Notice() == QStringLiteral("工程锁无法取得(锁文件属于账户 ") + users.Name(0) +
                                            QStringLiteral(",无法读取)")
                   ? 0
                   : 2;
      return state == ProjectLock::State::HeldElsewhere &&
                     lock.Holder().startsWith(QStringLiteral("用户 张三(账户 ") + users.Name(0) + QLatin1Char(')'))
                 ? 0
                 : 3;
    }), 0);
    EXPECT_EQ(Bytes(underWay + QStringLiteral("/林区.dbf")), QByteArray("prepared"));
    holder.Release();
    ::unlink(lockFile.constData());
  }
}
