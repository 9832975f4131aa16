#pragma once
// What the tests of the central certificate numbers share: a project made
// from the template with certificates of the test's county (and one outside it),
// the central database of the unit (the embedded file, or the PostgreSQL
// server of ./test.sh through the installation's settings), and eight
// installations approving at once (central_worker processes).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "registry/mFunctionCentral.h"
#include "platform/ado/Connection.h"
#include "platform/vb/App.h"
#include "tests/support/SettingsOverride.h"

namespace centraltest {

// The county of the test: 150102 on the embedded file of the test's own
// program folder; on the shared server a code of the test's own, so that
// tests running side by side never see each other's rows.
inline QString& TestUnit() {
  static QString unit = QStringLiteral("150102");
  return unit;
}
// Its township and village, and a village of another county.
inline QString Township() { return TestUnit() + QStringLiteral("01"); }
inline QString Village() { return TestUnit() + QStringLiteral("0101"); }
inline QString OutsideVillage() {
  return (TestUnit().startsWith(QLatin1Char('9')) ? QStringLiteral("8") : QStringLiteral("9")) +
         TestUnit().mid(1) + QStringLiteral("0101");
}

inline QString Lit(const QString& v) { return VBDbOper::TextLiteral(v); }

// A project database copied from the template Model/林权.fpd, open on
// myDbProject, with one township and village inside the county and one
// outside.
class CentralProject {
 public:
  bool Create() {
    if (!mDir.isValid()) return false;
    mPath = mDir.path() + QStringLiteral("/林权.fpd");
    if (!QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), mPath)) return false;
    QFile(mPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    myDbProject().CloseDataBase();
    if (!myDbProject().OpenDataBaseAccess(mPath, mySettings().DatabasePassword(), true))
      return false;
    return Region(Township(), QStringLiteral("苏木一")) && Region(Village(), QStringLiteral("嘎查一")) &&
           Region(OutsideVillage().left(8), QStringLiteral("外苏木")) &&
           Region(OutsideVillage(), QStringLiteral("外嘎查"));
  }
  ~CentralProject() { myDbProject().CloseDataBase(); }

  // A certificate of one patch of its own household.
  bool AddCertificate(const QString& id, const QString& household, const QString& status,
                      const QString& number = QString(), const QString& village = Village()) {
    const QString h = QStringLiteral("H") + id, p = QStringLiteral("P") + id;
    return Run(QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人) values(") + Lit(h) +
               QLatin1Char(',') + Lit(village) + QLatin1Char(',') + Lit(household) +
               QLatin1Char(')')) &&
           Run(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号) values(") + Lit(p) +
               QStringLiteral(",'面',") + Lit(village) + QLatin1Char(')')) &&
           Run(QStringLiteral("insert into 林权证 (编号,状态,林权证字号) values(") + Lit(id) +
               QLatin1Char(',') + Lit(status) + QLatin1Char(',') +
               (number.isEmpty() ? QStringLiteral("Null") : Lit(number)) + QLatin1Char(')')) &&
           Run(QStringLiteral("insert into 林户图斑 (林户编号,图斑编号,图斑号,林权证编号) values(") +
               Lit(h) + QLatin1Char(',') + Lit(p) + QStringLiteral(",1,") + Lit(id) +
               QLatin1Char(')'));
  }
  bool Rename(const QString& id, const QString& household) {
    return Run(QStringLiteral("update 林户 set 单位或个人=") + Lit(household) +
               QStringLiteral(" where 编号=") + Lit(QStringLiteral("H") + id));
  }
  const QString& Path() const { return mPath; }

 private:
  static bool Run(const QString& sql) { return myDbProject().Query(sql, true); }
  static bool Region(const QString& code, const QString& name) {
    return Run(QStringLiteral("insert into 地区管理 (编号,名称) values(") + Lit(code) +
               QLatin1Char(',') + Lit(name) + QLatin1Char(')'));
  }
  QTemporaryDir mDir;
  QString mPath;
};

using testing_support::SettingsOverride;

// The central database of the tests: the embedded file, fresh from the
// shipped Model/Central.db, or the server of ./test.sh (its unit's rows are
// removed before and after).
class CentralDatabase {
 public:
  void UseEmbedded() {
    myDbWeb().CloseDataBase();
    QFile::remove(vb::App::Path() + QStringLiteral("/Central.db"));
    SetWebDBLink();
  }
  // False when ./test.sh's server is not in the environment. `database` and
  // `user` (both with the test login's password) default to the test's own.
  bool UseServer(const QString& database = QString(), const QString& user = QString()) {
    const QString host = qEnvironmentVariable("TARVOKIN_TEST_PG_HOST");
    if (host.isEmpty()) return false;
    mServerHost = host;
    if (!mOverride)
      TestUnit() = QString::number(100000 + QRandomGenerator::global()->bounded(800000));
    mOverride.reset();
    myDbWeb().CloseDataBase();
    mOverride = std::make_unique<SettingsOverride>(QList<QPair<QString, QString>>{
        {QStringLiteral("Central/Server"), host},
        {QStringLiteral("Central/Port"), qEnvironmentVariable("TARVOKIN_TEST_PG_PORT")},
        {QStringLiteral("Central/OdbcDriver"), QStringLiteral("PostgreSQL Unicode")},
        {QStringLiteral("Central/Database"),
         database.isEmpty() ? qEnvironmentVariable("TARVOKIN_TEST_PG_DB") : database},
        {QStringLiteral("Central/User"),
         user.isEmpty() ? qEnvironmentVariable("TARVOKIN_TEST_PG_USER") : user},
        {QStringLiteral("Central/Password"), qEnvironmentVariable("TARVOKIN_TEST_PG_PASSWORD")},
        // The initial management password the administrator set.
        {QStringLiteral("Management/DefaultPassword"), QStringLiteral("907318")}});
    myDbWeb().CloseDataBase();
    SetWebDBLink();
    Clear();
    return true;
  }
  ~CentralDatabase() {
    if (mOverride) Clear();
    myDbWeb().CloseDataBase();
    if (mOverride) ado::UnregisterServer(mServerHost);
  }
  static void Clear() {
    myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_Card where UnitID=") + Lit(TestUnit()),
                    false);
    myDbWeb().Query(
        QStringLiteral("delete from qovantrel.Forest_UnitParameter where UnitID=") + Lit(TestUnit()),
        false);
  }
  static bool AddCard(qint64 code, int year, const QString& systemID,
                      const QString& name = QStringLiteral("某人")) {
    return myDbWeb().Query(
        QStringLiteral("insert into qovantrel.Forest_Card (UnitID,Code,Year,SystemID,SuMu,GaCha,"
                       "Name) values(") +
            Lit(TestUnit()) + QLatin1Char(',') + QString::number(code) + QLatin1Char(',') +
            QString::number(year) + QLatin1Char(',') + Lit(systemID) +
            QStringLiteral(",'苏木一','嘎查一',") + Lit(name) + QLatin1Char(')'),
        true);
  }
  // The unit's rows as "Code Year SystemID SuMu GaCha Name", by code.
  static QStringList Cards() {
    QStringList out;
    ado::Recordset rs = myDbWeb().QueryR(
        QStringLiteral("select Code,Year,SystemID,SuMu,GaCha,Name from qovantrel.Forest_Card "
                       "where UnitID=") +
            Lit(TestUnit()) + QStringLiteral(" order by Code"),
        true);
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList row;
      for (int i = 0; i < 6; ++i) row << rs.Fields(i).Value().toString();
      out << row.join(QLatin1Char(' '));
    }
    return out;
  }

 private:
  std::unique_ptr<SettingsOverride> mOverride;
  QString mServerHost;
};

#ifdef TARVOKIN_CENTRAL_WORKER
// Eight installations approving at once: each worker process takes the
// numbers of its own certificates (W<w>_<i>) once all are connected. The
// result is every number handed out ("" for a certificate that got none);
// `boxes` gets each worker's message boxes ("box <title>: <text>" lines).
// With `password`, each worker first passes the management password as
// the approval asks for it, typing `password`.
inline QStringList ApproveAtOnce(const QString& projectPath, int workers, int each,
                                 QStringList* boxes = nullptr, const QString& password = QString()) {
  QTemporaryDir gate;
  const QString go = gate.path() + QStringLiteral("/go");
  std::vector<std::unique_ptr<QProcess>> procs;
  for (int w = 0; w < workers; ++w) {
    QStringList args{projectPath, TestUnit(), go};
    if (!password.isEmpty()) args << QStringLiteral("--password=") + password;
    for (int i = 0; i < each; ++i) args << QStringLiteral("W%1_%2").arg(w).arg(i);
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral(TARVOKIN_CENTRAL_WORKER), args);
    EXPECT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
    procs.push_back(std::move(p));
  }
  // Every worker has its connections open before any of them begins.
  for (auto& p : procs) {
    while (!p->canReadLine() && p->state() == QProcess::Running) p->waitForReadyRead(100);
    EXPECT_EQ(QString::fromUtf8(p->readLine()).trimmed(), QStringLiteral("ready"))
        << p->readAllStandardError().toStdString();
  }
  QFile f(go);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QStringList numbers;
  for (auto& p : procs) {
    EXPECT_TRUE(p->waitForFinished(120000));
    const QString errors = QString::fromUtf8(p->readAllStandardError());
    EXPECT_EQ(p->exitCode(), 0) << errors.toStdString();
    if (boxes) *boxes << errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(
             QLatin1Char('\n'), Qt::SkipEmptyParts))
      numbers << line.section(QLatin1Char(' '), 1).trimmed();
  }
  return numbers;
}

// Checks the numbers of ApproveAtOnce: all given, none twice, none skipped
// (codes 1 to n of the issue year), each with its row in Forest_Card.
inline void ExpectDistinctAndComplete(const QStringList& numbers, int expected,
                                      const QString& year) {
  ASSERT_EQ(numbers.size(), expected);
  QSet<QString> seen;
  for (const QString& n : numbers) {
    EXPECT_FALSE(n.isEmpty());
    EXPECT_FALSE(seen.contains(n)) << n.toStdString() << " handed out twice";
    seen.insert(n);
  }
  for (int code = 1; code <= expected; ++code)
    EXPECT_TRUE(seen.contains(year + QStringLiteral("_") + QString::number(code)))
        << "code " << code << " not handed out";
  EXPECT_EQ(CentralDatabase::Cards().size(), expected);
}

constexpr int kWorkers = 8, kEach = 5;

// The certificates of the eight installations, five each, all 待审批.
inline void AddWorkerCertificates(CentralProject& project) {
  for (int w = 0; w < kWorkers; ++w)
    for (int i = 0; i < kEach; ++i)
      ASSERT_TRUE(project.AddCertificate(QStringLiteral("W%1_%2").arg(w).arg(i),
                                         QStringLiteral("林户%1").arg(w), QStringLiteral("待审批")));
}

// Eight installations of five certificates each approve at once; the 40
// numbers must be distinct and complete.
inline void ExpectEightApprovingAtOnceDistinct(CentralProject& project, const QString& year) {
  AddWorkerCertificates(project);
  myDbWeb().CloseDataBase();  // the test's own connection holds nothing meanwhile
  ExpectDistinctAndComplete(ApproveAtOnce(project.Path(), kWorkers, kEach), kWorkers * kEach, year);
}

// A number freed in the central register (a cleared one, deleted in its own
// year) is taken again, once: eight installations approving at once right
// after the deletion get forty distinct numbers, the freed code among them
// and the one a certificate carries never.
inline void ExpectEightAfterAFreedNumberDistinct(CentralProject& project, const QString& year) {
  const QString carried = year + QStringLiteral("_1");
  ASSERT_TRUE(project.AddCertificate(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("正常"), carried));
  ASSERT_TRUE(project.AddCertificate(QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("待审批")));
  ASSERT_TRUE(CentralDatabase::AddCard(1, year.toInt(), QStringLiteral("A")));
  ASSERT_TRUE(CentralDatabase::AddCard(2, year.toInt() - 1, QStringLiteral("B")));
  QList<mFunction::CentralNumber> free;
  ASSERT_TRUE(mFunction::FreeableCertificateNumbers(&free));
  ASSERT_EQ(free.size(), 1);
  EXPECT_EQ(free[0].code, 2);
  // A deletion names its year: the code in another year stays.
  ASSERT_TRUE(mFunction::DeleteCentralNumber(2, year.toInt()));
  EXPECT_EQ(CentralDatabase::Cards().size(), 2);
  ASSERT_TRUE(mFunction::DeleteCentralNumber(2, year.toInt() - 1));
  EXPECT_EQ(CentralDatabase::Cards(), QStringList{QStringLiteral("1 ") + year + QStringLiteral(" A 苏木一 嘎查一 某人")});

  AddWorkerCertificates(project);
  myDbWeb().CloseDataBase();
  const QStringList numbers = ApproveAtOnce(project.Path(), kWorkers, kEach);
  ASSERT_EQ(numbers.size(), kWorkers * kEach);
  QSet<QString> seen;
  for (const QString& n : numbers) {
    EXPECT_FALSE(n.isEmpty());
    EXPECT_NE(n, carried);
    EXPECT_FALSE(seen.contains(n)) << n.toStdString() << " handed out twice";
    seen.insert(n);
  }
  EXPECT_TRUE(seen.contains(year + QStringLiteral("_2")));
  EXPECT_EQ(CentralDatabase::Cards().size(), kWorkers * kEach + 1);
}

#endif  // TARVOKIN_CENTRAL_WORKER

}  // namespace centraltest
