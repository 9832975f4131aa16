#pragma once
// Unprivileged users of one group, made for a test and removed after it, so
// that what other users of one computer meet is tried as them (root passes
// every permission check). Needs root to make them (CI runs as root); as
// another user Made() says why not.
//
//   OtherUsers users(2);           // users tvk<pid>a, tvk<pid>b in group tvk<pid>
//   ASSERT_TRUE(users.Made());
//   users.Share(folder);           // the folder and what it holds: the group's, 2775/0664
//   int rc = users.Run(0, [&] { ... return 0; });   // in a child as the first user
//   users.Command(1, {program, args...})            // a command line run as the second user

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <vector>

namespace testing_support {

class OtherUsers {
 public:
  explicit OtherUsers(int count) {
    if (::geteuid() != 0) {
      mError = "making users needs root";
      return;
    }
    const QString stem = QStringLiteral("tvk%1").arg(::getpid());
    mGroupName = stem;
    if (!Quiet({QStringLiteral("groupadd"), mGroupName})) {
      mError = "groupadd failed";
      return;
    }
    mGroupMade = true;
    const struct group* g = ::getgrnam(mGroupName.toLocal8Bit().constData());
    if (!g) {
      mError = "the new group is not known";
      return;
    }
    mGid = g->gr_gid;
    for (int i = 0; i < count; ++i) {
      const QString name = stem + QChar(u'a' + i);
      // Each user's own primary group (-U), the shared one beside it.
      if (!Quiet({QStringLiteral("useradd"), QStringLiteral("-M"), QStringLiteral("-U"), QStringLiteral("-G"),
                  mGroupName, QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"), name})) {
        mError = "useradd failed";
        return;
      }
      mNames << name;
      const struct passwd* pw = ::getpwnam(name.toLocal8Bit().constData());
      if (!pw) {
        mError = "the new user is not known";
        return;
      }
      mUids.push_back(pw->pw_uid);
      mPrimary.push_back(pw->pw_gid);
    }
  }
  ~OtherUsers() {
    for (const QString& name : mNames) Quiet({QStringLiteral("userdel"), name});
    if (mGroupMade) Quiet({QStringLiteral("groupdel"), mGroupName});
  }
  OtherUsers(const OtherUsers&) = delete;
  OtherUsers& operator=(const OtherUsers&) = delete;

  ::testing::AssertionResult Made() const {
    if (mError.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot make the test's users: " << mError;
  }
  QString Name(int i) const { return mNames[i]; }
  uid_t Uid(int i) const { return mUids[i]; }
  gid_t Group() const { return mGid; }
  QString GroupName() const { return mGroupName; }

  // The folder (and every folder and file below it, and the folders above it
  // for passing through) shared with the group on purpose: folders 2775,
  // files 0664, group the shared one.
  void Share(const QString& folder) const {
    Give(folder, 02775);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      Give(path, it.fileInfo().isDir() ? 02775 : 0664);
    }
    PassThrough(folder);
  }
  // The folders above `path` may be passed through by everyone (a temporary
  // folder of root's is 0700).
  static void PassThrough(const QString& path) {
    for (QString up = QFileInfo(path).absolutePath(); up != QLatin1String("/"); up = QFileInfo(up).absolutePath()) {
      struct stat st;
      if (::stat(QFile::encodeName(up).constData(), &st) == 0 && !(st.st_mode & S_IXOTH))
        ::chmod(QFile::encodeName(up).constData(), (st.st_mode & 07777) | S_IXOTH);
    }
  }
  // `path` made the user's own (for a program folder of its own).
  void Own(int i, const QString& path) const {
    ::chown(QFile::encodeName(path).constData(), mUids[i], mPrimary[i]);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) ::lchown(QFile::encodeName(it.next()).constData(), mUids[i], mPrimary[i]);
    PassThrough(path);
  }

  // Runs `act` in a forked child as user i (its groups: its own and the
  // shared one); its result, or -1 when the child did not end by itself.
  int Run(int i, const std::function<int()>& act) const {
    const pid_t child = ::fork();
    if (child == 0) {
      _exit(Become(i) ? act() : 98);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // Drops this process to user i; false when it cannot.
  bool Become(int i) const {
    const gid_t groups[] = {mPrimary[i], mGid};
    return ::setgroups(2, groups) == 0 && ::setgid(mPrimary[i]) == 0 && ::setuid(mUids[i]) == 0;
  }
  // The arguments that start `program` as user i with setpriv.
  QStringList As(int i) const {
    return {QStringLiteral("--reuid=%1").arg(mUids[i]), QStringLiteral("--regid=%1").arg(mPrimary[i]),
            QStringLiteral("--groups=%1,%2").arg(mPrimary[i]).arg(mGid), QStringLiteral("--")};
  }

 private:
  void Give(const QString& path, mode_t mode) const {
    const QByteArray p = QFile::encodeName(path);
    ::lchown(p.constData(), uid_t(-1), mGid);
    ::chmod(p.constData(), mode);
  }
  static bool Quiet(const QStringList& command) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.front(), command.mid(1));
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  std::string mError;
  QString mGroupName;
  bool mGroupMade = false;
  gid_t mGid = gid_t(-1);
  QStringList mNames;
  std::vector<uid_t> mUids;
  std::vector<gid_t> mPrimary;
};

// A child as user i that runs `take` (true when it holds what it took) and
// keeps it until Release() (or the end of the object), then ends: another
// user's installation holding something meanwhile.
class HeldAs {
 public:
  HeldAs(const OtherUsers& users, int i, const std::function<bool()>& take) {
    int ready[2], release[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    mPid = ::fork();
    if (mPid == 0) {
      ::close(release[1]);  // so that the parent's close ends the wait
      const char ok = users.Become(i) && take() ? 'y' : 'n';
      char go = 0;
      if (::write(ready[1], &ok, 1) != 1 || ::read(release[0], &go, 1) < 0) _exit(2);
      _exit(0);
    }
    char ok = 0;
    mHeld = mPid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    mRelease = release[1];
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(release[0]);
  }
  ~HeldAs() { Release(); }
  HeldAs(const HeldAs&) = delete;
  HeldAs& operator=(const HeldAs&) = delete;

  bool Held() const { return mHeld; }
  // The child lets go and ends (its locks go with it, its files stay).
  void Release() {
    if (mRelease >= 0) ::close(mRelease);
    mRelease = -1;
    if (mPid > 0) ::waitpid(mPid, nullptr, 0);
    mPid = -1;
  }

 private:
  pid_t mPid = -1;
  int mRelease = -1;
  bool mHeld = false;
};

}  // namespace testing_support
