// One project, two Unix users of one group on one computer: a folder shared
// on purpose (2775, files 0664). Each user's installation runs as that user
// (a child started with setpriv) and opens the project through the main
// window. The second opens it read-only naming the holder; once the holder
// has saved and closed, the second opens it for writing; the holder's save
// leaves every file of the folder the group's to read and write.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/app/MainWindowFixture.h"
#include "tests/support/OtherUsers.h"

namespace {

using testing_support::OtherUsers;

void CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(f);
    if (it.fileInfo().isDir())
      QDir().mkpath(target);
    else
      QFile::copy(f, target);
  }
}

class Installation {
 public:
  // User i's installation: a program folder of its own, made from this one's.
  Installation(const OtherUsers& users, int i, const QString& home) : mUsers(users), mIndex(i), mHome(home) {
    CopyFolder(vb::App::Path() + QStringLiteral("/Model"), home + QStringLiteral("/Model"));
    for (const char* sub : {"/TEMP", "/xdg", "/run"}) QDir().mkpath(home + QLatin1String(sub));
    users.Own(i, home);
    ::chmod(QFile::encodeName(home + QStringLiteral("/run")).constData(), 0700);
    OtherUsers::PassThrough(QStringLiteral(TARVOKIN_UNIT_CRASH_CHILD));
  }
  // Starts the child with `args` as this user (`env` added to its environment).
  void Start(QProcess& p, const QStringList& args, const QProcessEnvironment& extra = {}) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVOKIN_HOME"), mHome);
    env.insert(QStringLiteral("HOME"), mHome);
    env.insert(QStringLiteral("XDG_DATA_HOME"), mHome + QStringLiteral("/xdg"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mHome + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(mHome);
    p.start(QStringLiteral("setpriv"), mUsers.As(mIndex) << QStringLiteral(TARVOKIN_UNIT_CRASH_CHILD) << args);
  }
  // Starts the main window's opening of `db` as this user.
  void Open(QProcess& p, const QString& db, const QString& user, bool save = false) const {
    QStringList args{QStringLiteral("open"), db, user};
    if (save) args << QStringLiteral("save");
    Start(p, args);
  }

 private:
  const OtherUsers& mUsers;
  int mIndex;
  QString mHome;
};

// Reads the child's output until `line` has come (or it ends).
bool WaitFor(QProcess& p, QByteArray* out, const QByteArray& line) {
  while (!out->contains(line)) {
    if (!p.waitForReadyRead(120000)) return out->contains(line);
    out->append(p.readAllStandardOutput());
  }
  return true;
}

// Every file and folder under `folder` that the group may not read and write.
QStringList NotTheGroups(const QString& folder, gid_t group) {
  QStringList wrong;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
    if (st.st_gid != group || (st.st_mode & 0060) != 0060)
      wrong << QStringLiteral("%1 %2 gid %3").arg(QDir(folder).relativeFilePath(path)).arg(st.st_mode & 07777, 4, 8).arg(st.st_gid);
  }
  return wrong;
}

// Two users of one group and a project of theirs, shared on purpose.
class SharedProject : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(users.Made());
    db = main_window_test::CopyTemplates(folder);
    users.Share(folder);
  }
  OtherUsers users{2};
  QTemporaryDir work;
  const QString folder = work.path() + QStringLiteral("/共享工程");
  QString db;
};

}  // namespace

TEST_F(SharedProject, TwoUsersOfOneGroupTakeTurnsAndTheHoldersSaveKeepsTheFilesTheGroups) {
  const Installation first(users, 0, work.path() + QStringLiteral("/home-a"));
  const Installation second(users, 1, work.path() + QStringLiteral("/home-b"));

  QProcess holder;
  first.Open(holder, db, QStringLiteral("张三"), true);
  QByteArray said;
  ASSERT_TRUE(WaitFor(holder, &said, "saved\n")) << said.toStdString() << holder.readAllStandardError().toStdString();
  EXPECT_TRUE(said.contains("opened " + db.toUtf8() + "\nread-only \n")) << said.toStdString();
  EXPECT_EQ(NotTheGroups(folder, users.Group()).join(QLatin1Char('\n')).toStdString(), "") << "after the holder's save";

  {
    QProcess other;
    second.Open(other, db, QStringLiteral("李四"));
    ASSERT_TRUE(other.waitForFinished(180000));
    const QString out = QString::fromUtf8(other.readAllStandardOutput());
    const QString boxes = QString::fromUtf8(other.readAllStandardError());
    EXPECT_EQ(other.exitCode(), 0) << boxes.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("read-only 工程数据库,林区图层,林带图层\n"))) << out.toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("工程正由其他用户编辑(用户 张三(账户 ") + users.Name(0) + QLatin1Char(')')))
        << boxes.toStdString();
  }

  holder.write("\n");
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(180000));
  said += holder.readAllStandardOutput();
  EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
  EXPECT_TRUE(said.endsWith("closed\n")) << said.toStdString();

  QProcess other;
  second.Open(other, db, QStringLiteral("李四"));
  ASSERT_TRUE(other.waitForFinished(180000));
  const QByteArray out = other.readAllStandardOutput();
  EXPECT_TRUE(out.contains("opened " + db.toUtf8() + "\nread-only \n"))
      << out.toStdString() << other.readAllStandardError().toStdString();
  EXPECT_EQ(NotTheGroups(folder, users.Group()).join(QLatin1Char('\n')).toStdString(), "");
}

// A layer file of the shared project that only its owner may read: the other
// user is told that it may not read it, not that the layer fails its standard.
TEST_F(SharedProject, ALayerFileTheUserMayNotReadIsToldAsSuch) {
  const QString dbf = folder + QStringLiteral("/林区.dbf");
  ASSERT_EQ(::chown(QFile::encodeName(dbf).constData(), users.Uid(0), uid_t(-1)), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(dbf).constData(), 0600), 0);
  const Installation second(users, 1, work.path() + QStringLiteral("/home-b"));
  QProcess other;
  second.Open(other, db, QStringLiteral("李四"));
  ASSERT_TRUE(other.waitForFinished(180000));
  const QString boxes = QString::fromUtf8(other.readAllStandardError());
  EXPECT_TRUE(other.readAllStandardOutput().contains("opened \n"));
  EXPECT_TRUE(boxes.contains(QStringLiteral("打开工程失败,没有权限读取林区图层文件:") + dbf + QStringLiteral("！")))
      << boxes.toStdString();
  EXPECT_FALSE(boxes.contains(QStringLiteral("标准不符合"))) << boxes.toStdString();
}

// The first user's save stopped after its commit (killed): its record is the
// first user's own, which the second may not believe. The second user opens
// the project read-only, naming the account whose save must be finished, and
// lets go of the lock; the first user's next opening finishes it, after
// which the second opens the project for writing.
TEST_F(SharedProject, AUnitTheFirstUserLeftIsFinishedByItsMakerAndTheOtherWaitsReadOnly) {
  const Installation first(users, 0, work.path() + QStringLiteral("/home-a"));
  const Installation second(users, 1, work.path() + QStringLiteral("/home-b"));
  QProcess stopped;
  QProcessEnvironment kill;
  kill.insert(QStringLiteral("TARVOKIN_KILL_AT"), QStringLiteral("committed"));
  first.Start(stopped, {QStringLiteral("add-patch"), db}, kill);
  ASSERT_TRUE(stopped.waitForFinished(180000));
  ASSERT_EQ(stopped.exitStatus(), QProcess::CrashExit) << stopped.readAllStandardError().toStdString();
  const auto units = [&] {
    return QDir(folder).entryList({QStringLiteral(".工作单元-*")}, QDir::Dirs | QDir::Hidden);
  };
  ASSERT_FALSE(units().isEmpty());

  const auto open = [&](const Installation& as, const QString& user, QString* boxes) {
    QProcess p;
    as.Open(p, db, user);
    EXPECT_TRUE(p.waitForFinished(180000));
    *boxes = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  QString boxes;
  QString out = open(second, QStringLiteral("李四"), &boxes);
  EXPECT_TRUE(out.contains(QStringLiteral("read-only 工程数据库,林区图层,林带图层\n"))) << out.toStdString();
  EXPECT_TRUE(boxes.contains(QStringLiteral("工程有未完成的保存(账户 ") + users.Name(0) + QLatin1Char(')')))
      << boxes.toStdString();
  EXPECT_FALSE(units().isEmpty()) << "the other user's unit is left as it is";

  out = open(first, QStringLiteral("张三"), &boxes);
  EXPECT_TRUE(out.contains(QStringLiteral("read-only \n"))) << out.toStdString() << boxes.toStdString();
  EXPECT_TRUE(units().isEmpty());

  out = open(second, QStringLiteral("李四"), &boxes);
  EXPECT_TRUE(out.contains(QStringLiteral("read-only \n"))) << out.toStdString() << boxes.toStdString();
  EXPECT_EQ(NotTheGroups(folder, users.Group()).join(QLatin1Char('\n')).toStdString(), "");
}
