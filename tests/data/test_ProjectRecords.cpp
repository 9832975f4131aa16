// Records beside a project are believed only when this installation sealed
// them for the place they lie in, they are plain files of the user that no
// one else may write, and no larger than any the program writes. Another
// user (run here as an unprivileged one) can neither read nor seal them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "data/ProjectRecords.h"

namespace {

using ProjectRecords::Found;

constexpr uid_t kOther = 65534;  // nobody

struct Place {
  Place() {
    folder = dir.path() + QStringLiteral("/.工作单元-1");
    record = folder + QStringLiteral("/intent.json");
    EXPECT_TRUE(ProjectRecords::MakeScratch(folder, QStringLiteral("unit"), QStringLiteral("/工程/林权.fpd")));
    EXPECT_TRUE(ProjectRecords::Seal(record, QJsonObject{{QStringLiteral("unit"), QStringLiteral("1")}}));
  }
  QTemporaryDir dir;
  QString folder, record;
};

TEST(ProjectRecords, OnlyARecordSealedHereForItsPlaceIsBelieved) {
  {
    Place p;
    QJsonObject body;
    ASSERT_EQ(ProjectRecords::Open(p.record, &body, nullptr), Found::Sealed);
    EXPECT_EQ(body.value(QStringLiteral("unit")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(ProjectRecords::MadeHere(p.folder, QStringLiteral("unit"), QStringLiteral("/工程/林权.fpd"), nullptr));
    EXPECT_FALSE(ProjectRecords::MadeHere(p.folder, QStringLiteral("unit"), QStringLiteral("/别处/林权.fpd"), nullptr));
    EXPECT_EQ(ProjectRecords::Open(p.folder + QStringLiteral("/none"), nullptr, nullptr), Found::None);
  }
  const struct {
    const char* what;
    std::function<QString(const Place&)> change;  // the record to read afterwards
    const char* why;
  } cases[] = {
      {"moved to another folder",
       [](const Place& p) {
         const QString other = p.dir.path() + QStringLiteral("/.工作单元-2");
         EXPECT_TRUE(QDir().rename(p.folder, other));
         return other + QStringLiteral("/intent.json");
       },
       "不是本程序在此处所写"},
      {"one byte changed",
       [](const Place& p) {
         QFile f(p.record);
         EXPECT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
         f.write(" ");
         return p.record;
       },
       "不是本程序在此处所写"},
      {"owned by another user",
       [](const Place& p) {
         EXPECT_EQ(::chown(QFile::encodeName(p.record).constData(), kOther, kOther), 0);
         return p.record;
       },
       "不属于本用户"},
      {"writable by others",
       [](const Place& p) {
         EXPECT_EQ(::chmod(QFile::encodeName(p.record).constData(), 0622), 0);
         return p.record;
       },
       "他人可写"},
      {"a link to a sealed record",
       [](const Place& p) {
         const QString link = p.folder + QStringLiteral("/link.json");
         EXPECT_TRUE(QFile::link(p.record, link));
         return link;
       },
       "是链接"},
      {"larger than any record, sparse",
       [](const Place& p) {
         QFile f(p.record);
         EXPECT_TRUE(f.resize(qint64(3) << 30));
         return p.record;
       },
       "过大"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place p;
    const QString record = c.change(p);
    QString why;
    EXPECT_EQ(ProjectRecords::Open(record, nullptr, &why), Found::Refused);
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
  }
}

// Another user, in a folder open to all, meets the user's records: it cannot
// read them as sealed, and cannot seal one (the key is the user's alone).
TEST(ProjectRecords, AnotherUserCanNeitherBelieveNorSeal) {
  Place p;
  ASSERT_EQ(::chmod(QFile::encodeName(p.dir.path()).constData(), 0777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(p.record).constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(p.folder).constData(), 0755), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) _exit(2);
    const bool believed = ProjectRecords::Open(p.record, nullptr, nullptr) == Found::Sealed;
    const QString own = p.dir.path() + QStringLiteral("/.工作单元-9");
    const bool sealed = ProjectRecords::MakeScratch(own, QStringLiteral("unit"), QStringLiteral("/工程/林权.fpd"));
    _exit(believed ? 3 : sealed ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (::geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(QFileInfo::exists(p.dir.path() + QStringLiteral("/.工作单元-9")));
}

}  // namespace
