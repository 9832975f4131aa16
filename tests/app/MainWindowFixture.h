#pragma once
// The main window as a test starts it: a fresh program state (the shipped
// system database, no county layer, no recent list, no context, a file type
// folder and a single-copy channel of its own), Form_Load, a user context,
// and project folders made from the templates.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/VBFileLink.h"
#include "app/frmMain.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBFile.h"
#include "map/core/MoShapFile.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/win/SingleInstance.h"
#include "standards/MoLayerStandard.h"
#include "tests/map/core/OpenerFixtures.h"

namespace main_window_test {

inline const QString kCounty = QStringLiteral("示例旗");
inline const QString kCode = QStringLiteral("990101");
inline const QString kUnit = QStringLiteral("示例旗林业和草原局");
inline const QString kClerk = QStringLiteral("经办人");
inline const QString kHead = QStringLiteral("负责人");

inline QString Model() { return vb::App::Path() + QStringLiteral("/Model/"); }
// The Model folder the build assembled (beside the test executable).
inline QString BuiltModel() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Model/"); }

inline void Restore(const QString& name) {
  QFile::remove(Model() + name);
  ASSERT_TRUE(QFile::copy(BuiltModel() + name, Model() + name)) << name.toStdString();
}

// A project folder made from the templates, as 新建工程 makes it.
inline QString CopyTemplates(const QString& folder) {
  QDir().mkpath(folder);
  MoShapFile files;
  EXPECT_TRUE(files.CopyShap(Model() + QStringLiteral("林区.shp"), folder + QStringLiteral("/林区.shp")));
  EXPECT_TRUE(files.CopyShap(Model() + QStringLiteral("林带.shp"), folder + QStringLiteral("/林带.shp")));
  const QString db = folder + QStringLiteral("/林权.fpd");
  EXPECT_TRUE(QFile::copy(Model() + QStringLiteral("林权.fpd"), db));
  return db;
}

// Runs `act` on the modal window named `name` once it is up.
inline void OnModal(QObject* owner, const QString& name, std::function<void(QWidget*)> act) {
  auto* poll = new QTimer(owner);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, owner, [poll, name, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != name || !w->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(w);
  });
  poll->start();
}

// A fresh program state for each test: the shipped system database, no
// county layer, no recent list, no context, the file type of a folder of
// its own, and a single-copy channel of its own.
class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mXdg.isValid());
    ASSERT_TRUE(mWork.isValid());
    qputenv("XDG_DATA_HOME", mXdg.path().toLocal8Bit());
    win::SetInstanceChannel(QStringLiteral("tarvokin-test-") +
                            QString::number(QCoreApplication::applicationPid()) +
                            QLatin1Char('-') + QString::number(++sRun));
    myDbSystem().CloseDataBase();
    myDbProject().CloseDataBase();
    Restore(QStringLiteral("Database.mdb"));
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".xml"})
      QFile::remove(Model() + QStringLiteral("注册旗县") + QString::fromLatin1(ext));
    QFile::remove(frmMain::ProjectListPath());
    myUnitCode().clear();
    myUnitName().clear();
    myUserName().clear();
    myUserRole().clear();
    VBFileLink::SetCommandLine({});
  }
  void TearDown() override {
    main.reset();
    myDbProject().CloseDataBase();
    myMoLayerStandard().BreakDataBaseLink();
    myDbSystem().CloseDataBase();
    win::SetInstanceChannel(QString());
    qunsetenv("XDG_DATA_HOME");
  }

  void Load() {
    main = std::make_unique<frmMain>();
    ASSERT_TRUE(main->Form_Load());
  }
  void Context(const QString& role = kClerk, const QString& code = kCode,
               const QString& user = QStringLiteral("王一")) {
    main->ApplyUserContext(kCounty, code, kUnit, user, role);
  }

  mo::Map& Map() { return *main->Map1(); }
  QStringList Layers() { return opener_test::LayerNames(Map()); }
  QStringList RecentBand() {
    QStringList captions;
    for (bar::Tool* t : main->ActiveBar31->Bands(QStringLiteral("最近工程"))->Tools())
      captions << t->Caption();
    return captions;
  }
  QString StatusText() {
    return main->ActiveBar31->Bands(QStringLiteral("状态栏"))->Tools(QStringLiteral("登录用户"))->Caption();
  }
  bool PageShown(const char* page) {
    return main->ActiveBar31->Bands(QStringLiteral("导航栏"))->ChildBands(QString::fromUtf8(page))->Visible();
  }
  void ExpectNoProject() {
    EXPECT_EQ(main->ProjectPath(), QString());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tarvokin"));
    EXPECT_FALSE(main->ProjectMapLayerPolygon);
    EXPECT_FALSE(main->ProjectMapLayerLine);
    EXPECT_FALSE(myDbProject().State);
    EXPECT_FALSE(Layers().contains(QStringLiteral("林区")));
    EXPECT_FALSE(Layers().contains(QStringLiteral("林带")));
  }
  void ExpectProject(const QString& path) {
    EXPECT_EQ(main->ProjectPath(), path);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tarvokin[") + path + QLatin1Char(']'));
    ASSERT_TRUE(main->ProjectMapLayerPolygon);
    ASSERT_TRUE(main->ProjectMapLayerLine);
    EXPECT_EQ(frmMain::LayerDataFile(*main->ProjectMapLayerPolygon),
              myVBFile().ToPath(path) + QStringLiteral("林区.shp"));
    EXPECT_TRUE(myDbProject().State);
    EXPECT_EQ(Layers(), (QStringList{"林带", "林区", "注册旗县"}));
  }

  static inline int sRun = 0;
  QTemporaryDir mXdg;
  QTemporaryDir mWork;
  std::unique_ptr<frmMain> main;
};

}  // namespace main_window_test
