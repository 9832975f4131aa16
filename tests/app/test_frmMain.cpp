// The main window: start-up to the working state, the user context and the
// county boundary layer, projects made, opened, refused and closed, the
// recent-project list, the project file type and the single running copy.

#include <algorithm>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sys/stat.h>

#include "app/UserLogin.h"
#include "app/VBFileLink.h"
#include "app/frmConvertVersion.h"
#include "app/frmFileLink.h"
#include "app/frmFirstRun.h"
#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "coords/MoProjection.h"
#include "coordwin/frmSetProjectProjection.h"
#include "data/ParameterStores.h"
#include "data/ProjectLock.h"
#include "data/ProjectRecords.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "editing/SaveUnit.h"
#include "foundation/VBFile.h"
#include "foundation/frmTreeView.h"
#include "map/core/MoShapFile.h"
#include "map/display/MoSymbol.h"
#include "map/display/frmLegend.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "registry/ProjectTransfer.h"
#include "platform/bar/ActiveBar.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/win/Network.h"
#include "platform/win/Registry.h"
#include "platform/win/SingleInstance.h"
#include "standards/MoLayerStandard.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

using namespace main_window_test;
using MainWindow = MainWindowFixture;

// The whole way in on a fresh program folder, then a project made, closed
// and opened again from the recent list and from the command line.
TEST_F(MainWindow, StartsOnAFreshFolderAndWorksWithAProject) {
  Load();
  EXPECT_FALSE(main->isEnabled());
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(QFileInfo::exists(VBFileLink::DesktopEntryPath(QStringLiteral("fpd"))));
  EXPECT_EQ(main->ActiveBar31->ClientAreaControl(), main->Map1());
  ASSERT_EQ(main->TreePanes().size(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(main->ActiveBar31->Tools(QStringLiteral("TreeView%1").arg(i + 1))->Custom(),
              main->TreePanes()[i]);
    EXPECT_EQ(main->TreePanes()[i]->TreeView1->Checkboxes(), i > 0);
  }
  EXPECT_EQ(main->TreeView3, main->TreePanes()[2]->TreeView1);
  EXPECT_EQ(main->ActiveBar31->Tools(QStringLiteral("Legend1"))->Custom(), main->frmLegend1());
  EXPECT_TRUE(Layers().isEmpty());

  // First run (county, unit, first account), then the login.
  QObject guard;
  OnModal(&guard, QStringLiteral("frmFirstRun"), [&](QWidget* w) {
    auto* f = static_cast<frmFirstRun*>(w);
    f->txtCountyName->setText(kCounty);
    f->txtCountyCode->setText(kCode);
    f->txtUnitName->setText(kUnit);
    f->txtUserName->setText(QStringLiteral("王一"));
    f->txtPassword->setText(QStringLiteral("松林 2024"));
    f->txtPassword2->setText(QStringLiteral("松林 2024"));
    OnModal(&guard, QStringLiteral("frmLogin"), [&](QWidget* l) {
      auto* login = static_cast<frmLogin*>(l);
      login->txtPassword->setText(QStringLiteral("松林 2024"));
      login->cmdOK->click();
    });
    f->cmdOK->click();
  });
  LoginContext ctx;
  ASSERT_TRUE(AskUserContext(main.get(), QString(), &ctx));
  main->ApplyUserContext(ctx.CountyName, ctx.CountyCode, ctx.UnitName, ctx.UserName, ctx.Role);

  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(main->isEnabled());
  EXPECT_EQ(myUnitCode(), kCode);
  EXPECT_EQ(myUserRole(), kHead);
  EXPECT_EQ(StatusText(), QStringLiteral("登录用户[负责人]:示例旗林业和草原局_王一"));
  EXPECT_EQ(GetParameterDB(QStringLiteral("注册旗县编号")), kCode);
  ASSERT_EQ(Layers(), QStringList{"注册旗县"});
  EXPECT_EQ(Map().Layers().Item(0).AsMapLayer()->Records()->Count(), 1);
  EXPECT_EQ(Map().Extent().Width(), Map().FullExtent().Width());
  const auto symbol = MoSymbol().ReadSymbol(Model() + QStringLiteral("注册旗县.xml"));
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->MoSymbol.Style(), 1);
  EXPECT_EQ(symbol->MoSymbol.OutlineColor(), 65535);
  EXPECT_EQ(main->frmLegend1()->NotDeleteLayer,
            (QStringList{frmMain::CountyLayerPath(), QString(), QString()}));
  EXPECT_TRUE(RecentBand().isEmpty());
  EXPECT_FALSE(PageShown("林户列表"));
  EXPECT_TRUE(PageShown("图层控制"));

  // 新建工程 into a new folder.
  const QString folder = mWork.path() + QStringLiteral("/苏木/工程 一");
  const QString db = folder + QStringLiteral("/林权.fpd");
  {
    ScriptedDialogs dialogs;
    dialogs.Save(folder);
    main->RunCommand(QStringLiteral("新建工程"));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择保存文件的位置"));
    EXPECT_EQ(dialogs.Requests()[0].fileName, QStringLiteral("林权工程"));
    EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("工程目录"));
  }
  ExpectProject(db);
  EXPECT_EQ(GetParameterDB2(myDbProject(), QStringLiteral("数据版本")), QStringLiteral("4.1.1"));
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/其它图层")).isDir());
  EXPECT_EQ(myVBFile().InputText(frmMain::ProjectListPath()), QStringList{db});
  EXPECT_EQ(RecentBand(), QStringList{db});
  EXPECT_EQ(main->frmLegend1()->NotDeleteLayer,
            (QStringList{frmMain::CountyLayerPath(), folder + QStringLiteral("/林区.shp"),
                         folder + QStringLiteral("/林带.shp")}));
  EXPECT_TRUE(PageShown("林户列表"));
  EXPECT_TRUE(PageShown("待审批"));
  EXPECT_FALSE(PageShown("申请"));

  main->RunCommand(QStringLiteral("关闭工程"));
  ExpectNoProject();
  EXPECT_EQ(Layers(), QStringList{"注册旗县"});
  EXPECT_FALSE(PageShown("林户列表"));

  // From the recent list: the entry of the band 最近工程.
  bar::Tool* entry = main->ActiveBar31->Bands(QStringLiteral("最近工程"))->Tools().value(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Name(), QStringLiteral("工程列表"));
  entry->Actions().first()->trigger();
  ExpectProject(db);
  main->CloseProject();

  // From the command line: the first argument naming an existing file.
  VBFileLink::SetCommandLine({mWork.path() + QStringLiteral("/none.fpd"), db});
  main->OpenProjectOfList(true, true);
  ExpectProject(db);
}

// Every stop of the opening, with and without prompt: the message or
// question shown only with prompt, and no project open afterwards.
TEST_F(MainWindow, EachStopOfTheOpeningLeavesNoProject) {
  Load();
  Context();
  struct Case {
    const char* what;
    std::function<void(const QString& folder)> damage;
    const char* message;  // starts the box's text
    int answer;
  };
  const QString wgs84 = QStringLiteral(
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
  const Case cases[] = {
      {"polygon layer of another standard",
       [](const QString& f) {
         MoShapFile().DeleteShap(f + "/林区.shp");
         opener_test::MakeShapefile(f + "/", QStringLiteral("林区"), mo::moShapeTypePolygon);
       },
       "打开工程失败,林区图层标准不符合！", vb::vbOK},
      {"line layer of another standard",
       [](const QString& f) {
         MoShapFile().DeleteShap(f + "/林带.shp");
         opener_test::MakeShapefile(f + "/", QStringLiteral("林带"), mo::moShapeTypeLine);
       },
       "打开工程失败,林带图层标准不符合！", vb::vbOK},
      {"line layer missing", [](const QString& f) { MoShapFile().DeleteShap(f + "/林带.shp"); },
       "打开工程失败,林带图层标准不符合！", vb::vbOK},
      // A layer that cannot be read is told as such, with the reader's reason.
      {"damaged polygon layer",
       [](const QString& f) { opener_test::WriteBytes(f + "/林区.shp", QByteArray(100, 'x')); },
       "打开工程失败,林区图层无法读取:", vb::vbOK},
      {"damaged attributes of the line layer",
       [](const QString& f) { opener_test::WriteBytes(f + "/林带.dbf", QByteArray(10, 'x')); },
       "打开工程失败,林带图层无法读取:", vb::vbOK},
      {"another coordinate system",
       [&](const QString& f) { opener_test::WriteBytes(f + "/林区.prj", wgs84.toUtf8()); },
       "工程坐标系统与系统坐标系统不符合,是否转换后打开？\n系统坐标系统=", vb::vbNo},
      {"damaged database",
       [](const QString& f) { opener_test::WriteBytes(f + "/林权.fpd", QByteArray(4096, 'x')); },
       "打开工程失败,工程数据库损坏！", vb::vbOK},
      {"older data version",
       [](const QString& f) {
         VBDbOper db;
         ASSERT_TRUE(db.OpenDataBaseAccess(f + "/林权.fpd", mySettings().DatabasePassword()));
         SetParameterDB2(db, QStringLiteral("数据版本"), QStringLiteral("4.0.2"));
         db.CloseDataBase();
       },
       "工程版本低,是否转换后打开？\n该工程版本为 V4.0.2", vb::vbNo},
      {"no data version",
       [](const QString& f) {
         VBDbOper db;
         ASSERT_TRUE(db.OpenDataBaseAccess(f + "/林权.fpd", mySettings().DatabasePassword()));
         ASSERT_TRUE(db.Query(QStringLiteral("delete from 系统参数 where 参数名称='数据版本'"), false));
         db.CloseDataBase();
       },
       "工程版本低,是否转换后打开？\n该工程版本为 V", vb::vbNo},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool prompt : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (prompt ? " (prompt)" : " (silent)"));
      const QString good = CopyTemplates(mWork.path() + QStringLiteral("/good%1").arg(++n));
      const QString folder = mWork.path() + QStringLiteral("/p%1").arg(n);
      const QString db = CopyTemplates(folder);
      c.damage(folder);
      main->OpenProjectFile(good, false, false);
      ExpectProject(good);
      {
        ScriptedResponder answers;
        if (prompt) answers.Msg(c.answer);
        main->OpenProjectFile(db, false, prompt);
        if (prompt) {
          ASSERT_EQ(answers.Prompts().size(), 1u);
          EXPECT_TRUE(answers.Prompts()[0].prompt.startsWith(QString::fromUtf8(c.message)))
              << answers.Prompts()[0].prompt.toStdString();
          EXPECT_EQ(answers.Prompts()[0].title,
                    c.answer == vb::vbNo ? QStringLiteral("选择") : QStringLiteral("提示"));
        }
      }
      ExpectNoProject();
      EXPECT_EQ(Layers(), QStringList{"注册旗县"});
    }
  }
  // An empty path leaves the open project open.
  const QString db = CopyTemplates(mWork.path() + QStringLiteral("/kept"));
  main->OpenProjectFile(db, false, true);
  main->OpenProjectFile(QString(), false, true);
  ExpectProject(db);
}

// A project of which a part cannot be written opens read-only: shown, with
// the notice naming the parts (only with prompt) and "[只读]" in the caption.
TEST_F(MainWindow, AProjectThatCannotBeWrittenOpensReadOnlyWithANotice) {
  Load();
  Context();
  struct Case {
    const char* what;
    QStringList files;  // made read-only, relative to the folder ("" the folder)
    QStringList parts;
  };
  const Case cases[] = {
      {"database", {"林权.fpd"}, {"工程数据库"}},
      {"polygon layer", {"林区.dbf"}, {"林区图层"}},
      {"line layer", {"林带.shp"}, {"林带图层"}},
      {"folder", {""}, {"工程数据库", "林区图层", "林带图层"}},
      {"database and both layers", {"林权.fpd", "林区.dbf", "林带.dbf"}, {"工程数据库", "林区图层", "林带图层"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool prompt : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (prompt ? " (prompt)" : " (silent)"));
      const QString folder = mWork.path() + QStringLiteral("/ro%1").arg(++n);
      const QString db = CopyTemplates(folder);
      std::vector<std::unique_ptr<ReadOnlyPath>> readOnly;
      for (const QString& f : c.files) {
        readOnly.push_back(std::make_unique<ReadOnlyPath>(f.isEmpty() ? folder : folder + "/" + f));
        ASSERT_TRUE(readOnly.back()->Made());
      }
      {
        ScriptedResponder answers;
        if (prompt) answers.Msg(vb::vbOK);
        main->OpenProjectFile(db, false, prompt);
        if (prompt) {
          ASSERT_EQ(answers.Prompts().size(), 1u);
          EXPECT_EQ(answers.Prompts()[0].prompt,
                    QStringLiteral("工程以只读方式打开:") + c.parts.join(QStringLiteral("、")) +
                        QStringLiteral("无法写入,只能查看,不能修改、审批。请检查工程目录及文件的写入权限。"));
        }
      }
      EXPECT_EQ(main->ProjectPath(), db);
      EXPECT_EQ(main->windowTitle(), QStringLiteral("Tarvokin[") + db + QStringLiteral("][只读]"));
      EXPECT_EQ(main->ReadOnlyParts(), c.parts);
      EXPECT_EQ(Layers(), (QStringList{"林带", "林区", "注册旗县"}));
      main->CloseProject();
      EXPECT_TRUE(main->ReadOnlyParts().isEmpty());
    }
  }
  // A project that can be written again opens as before.
  const QString db = mWork.path() + QStringLiteral("/ro1/林权.fpd");
  main->OpenProjectFile(db, false, true);
  ExpectProject(db);
  EXPECT_TRUE(main->ReadOnlyParts().isEmpty());
}

// Another installation has the project open and holds its lock: the project
// opens read-only as one that cannot be written does, naming the holder, and
// the unit that installation has under way is left alone. Once the holder
// lets go (it closes, or its process is killed) the project opens for
// writing, its leftovers are cleared, and this window holds it.
TEST_F(MainWindow, AProjectAnotherInstallationHoldsOpensReadOnlyNamingTheHolder) {
  Load();
  Context();
  const QString folder = mWork.path() + QStringLiteral("/held");
  const QString db = CopyTemplates(folder);
  const QString underWay = folder + QStringLiteral("/.工作单元-5ea1");
  ASSERT_TRUE(ProjectRecords::MakeScratch(underWay, QStringLiteral("unit"),
                                          ProjectRecords::Canonical(folder + QStringLiteral("/林权.fpd"))));
  opener_test::WriteBytes(underWay + QStringLiteral("/林区.shp"), QByteArray("prepared"));
  const QString notice =
      QStringLiteral(")。\n工程以只读方式打开:工程数据库、林区图层、林带图层无法写入,只能查看,不能修改、审批。"
                     "请在其关闭工程后重新打开。");
  const auto openHeld = [&](const QString& holder) {
    {
      ScriptedResponder answers;
      answers.Msg(vb::vbOK);
      main->OpenProjectFile(db, false, true);
      ASSERT_EQ(answers.Prompts().size(), 1u);
      const QString prompt = answers.Prompts()[0].prompt;
      EXPECT_TRUE(prompt.startsWith(QStringLiteral("工程正由其他用户编辑(") + holder)) << prompt.toStdString();
      EXPECT_TRUE(prompt.contains(QStringLiteral(",计算机 ") + win::HostName() + QStringLiteral(",打开于 ")))
          << prompt.toStdString();
      EXPECT_TRUE(prompt.endsWith(notice)) << prompt.toStdString();
    }
    EXPECT_EQ(main->ProjectPath(), db);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tarvokin[") + db + QStringLiteral("][只读]"));
    EXPECT_EQ(main->ReadOnlyParts(), (QStringList{"工程数据库", "林区图层", "林带图层"}));
    ASSERT_TRUE(main->ProjectMapLayerPolygon && main->ProjectMapLayerLine);
    EXPECT_FALSE(main->ProjectMapLayerPolygon->Records()->Updatable());
    EXPECT_FALSE(main->ProjectMapLayerLine->Records()->Updatable());
    EXPECT_FALSE(frmMain::ProjectDatabaseWritable());
    EXPECT_EQ(opener_test::ReadBytes(underWay + QStringLiteral("/林区.shp")), QByteArray("prepared"))
        << "the holder's unit is its own";
    main->CloseProject();
  };

  {
    SCOPED_TRACE("held by another lock of this process");
    ProjectLock other;
    ASSERT_EQ(other.Take(db), ProjectLock::State::Held);
    openHeld(QStringLiteral("用户 ") + myUserName());
    // Nor is a new project made over it.
    const QByteArray layer = opener_test::ReadBytes(folder + QStringLiteral("/林区.dbf"));
    ScriptedDialogs dialogs;
    dialogs.Save(folder);
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    main->NewProject();
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_TRUE(answers.Prompts()[0].prompt.startsWith(QStringLiteral("该目录中的工程正由其他用户编辑(用户 ")));
    EXPECT_TRUE(answers.Prompts()[0].prompt.endsWith(QStringLiteral("),不能在其中新建工程！")));
    ExpectNoProject();
    EXPECT_EQ(opener_test::ReadBytes(folder + QStringLiteral("/林区.dbf")), layer);
  }
  {
    SCOPED_TRACE("held by another process");
    QProcess child;
    child.start(QStringLiteral(TARVOKIN_UNIT_CRASH_CHILD), {QStringLiteral("hold"), db, QStringLiteral("李四")});
    ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.readAllStandardOutput(), QByteArray("held\n"));
    openHeld(QStringLiteral("用户 李四"));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
  }

  main->OpenProjectFile(db, false, true);
  ExpectProject(db);
  EXPECT_TRUE(main->ReadOnlyParts().isEmpty());
  EXPECT_TRUE(main->ProjectMapLayerPolygon->Records()->Updatable());
  EXPECT_FALSE(QFileInfo::exists(underWay)) << "recovered by the holder";
  ProjectLock second;
  EXPECT_EQ(second.Take(db), ProjectLock::State::HeldElsewhere);
  EXPECT_TRUE(second.Holder().startsWith(QStringLiteral("用户 ") + myUserName())) << second.Holder().toStdString();
  main->CloseProject();
  EXPECT_FALSE(QFileInfo::exists(ProjectLock::FileOf(db)));
  EXPECT_EQ(second.Take(db), ProjectLock::State::Held);
}

// A database that opens but is no project of this program is refused once,
// saying which it is; only an older version is offered the conversion.
TEST_F(MainWindow, ADatabaseThatIsNoCurrentProjectIsRefusedSayingWhy) {
  Load();
  Context();
  const auto exec = [](const QString& db, const QString& sql) {
    VBDbOper d;
    ASSERT_TRUE(d.OpenDataBaseAccess(db, mySettings().DatabasePassword()));
    ASSERT_TRUE(d.Query(sql, false)) << sql.toStdString();
    d.CloseDataBase();
  };
  struct Case {
    const char* what;
    std::function<void(const QString& db)> make;
    QString message;
    int answer;
  };
  const Case cases[] = {
      {"without its household table",
       [&](const QString& db) { exec(db, QStringLiteral("drop table 林户")); },
       QStringLiteral("打开工程失败,工程数据库缺少数据表:林户"), vb::vbOK},
      {"two tables missing",
       [&](const QString& db) {
         exec(db, QStringLiteral("drop table 林户"));
         exec(db, QStringLiteral("drop table 附件"));
       },
       QStringLiteral("打开工程失败,工程数据库缺少数据表:林户、附件"), vb::vbOK},
      {"of a newer data version",
       [&](const QString& db) {
         exec(db, QStringLiteral("update 系统参数 set 参数值='5.0.0' where 参数名称='数据版本'"));
       },
       QStringLiteral("打开工程失败,该工程的数据版本 V5.0.0 高于本程序的数据版本 V4.1.1,请用新版程序打开！"),
       vb::vbOK},
      {"the system database under a project's name",
       [&](const QString& db) {
         QFile::remove(db);
         ASSERT_TRUE(QFile::copy(Model() + QStringLiteral("Database.mdb"), db));
       },
       QStringLiteral("打开工程失败,该文件不是工程数据库！"), vb::vbOK},
      {"of an older data version",
       [&](const QString& db) {
         exec(db, QStringLiteral("update 系统参数 set 参数值='4.0.2' where 参数名称='数据版本'"));
       },
       QStringLiteral("工程版本低,是否转换后打开？\n该工程版本为 V4.0.2"), vb::vbNo},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString db = CopyTemplates(mWork.path() + QStringLiteral("/p%1").arg(++n));
    c.make(db);
    const QByteArray bytes = opener_test::ReadBytes(db);
    ScriptedResponder answers;
    answers.Msg(c.answer, c.message);
    main->OpenProjectFile(db, false, true);
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_EQ(answers.Prompts().size(), 1u) << "one box only";
    ExpectNoProject();
    if (c.answer == vb::vbOK) EXPECT_EQ(opener_test::ReadBytes(db), bytes) << "nothing written";
  }
}

// Yes to the two questions opens the windows that convert, owned by the
// main window, with the project's path.
TEST_F(MainWindow, YesToAConversionQuestionOpensItsWindowWithThePath) {
  Load();
  Context();
  const QString oldDb = CopyTemplates(mWork.path() + QStringLiteral("/old"));
  {
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBaseAccess(oldDb, mySettings().DatabasePassword()));
    SetParameterDB2(db, QStringLiteral("数据版本"), QStringLiteral("4.0.2"));
    db.CloseDataBase();
  }
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes);
    main->OpenProjectFile(oldDb, false, true);
  }
  ExpectNoProject();
  EXPECT_TRUE(frmConvertVersion::Instance().isVisible());
  EXPECT_EQ(frmConvertVersion::Instance().parentWidget(), main.get());
  frmConvertVersion::Instance().close();

  const QString otherDb = CopyTemplates(mWork.path() + QStringLiteral("/other"));
  opener_test::WriteBytes(mWork.path() + QStringLiteral("/other/林区.prj"),
                          QByteArray("GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
                                     "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
                                     "0.0174532925199433]]"));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes);
    main->OpenProjectFile(otherDb, false, true);
  }
  ExpectNoProject();
  frmSetProjectProjection& convert = frmSetProjectProjection::Instance();
  EXPECT_TRUE(convert.isVisible());
  EXPECT_EQ(convert.parentWidget(), main.get());
  EXPECT_EQ(convert.Text1->text(), otherDb);
  convert.close();
}

// A project whose layers are already in the map takes those layers, and
// opening the open project again gives it fresh ones.
TEST_F(MainWindow, MapLayersOfTheProjectAreTakenAndReopeningRenewsThem) {
  Load();
  Context();
  const QString db = CopyTemplates(mWork.path() + QStringLiteral("/p"));
  const QString folder = mWork.path() + QStringLiteral("/p/");
  ASSERT_TRUE(Map().Layers().Add(opener_test::LayerOf(folder, QStringLiteral("林区"))));
  const mo::Layer added = Map().Layers().Item(0);
  main->OpenProjectFile(db, false, true);
  ExpectProject(db);
  EXPECT_TRUE(mo::Layer(*main->ProjectMapLayerPolygon) == added);

  main->OpenProjectFile(db, false, true);
  ExpectProject(db);
  EXPECT_FALSE(mo::Layer(*main->ProjectMapLayerPolygon) == added);
}

// 新建工程: cancelling makes nothing; a folder holding a project is replaced
// only when the user agrees; the open project's folder is refused; the new
// project is at the current data version whatever the template says.
TEST_F(MainWindow, NewProjectAsksBeforeReplacingAndRefusesTheOpenProject) {
  Load();
  Context();
  {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Save);
    main->NewProject();
  }
  EXPECT_EQ(QDir(mWork.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

  const QString folder = mWork.path() + QStringLiteral("/held");
  const QString db = CopyTemplates(folder);
  opener_test::WriteBytes(folder + QStringLiteral("/林区.dbf"), "mine");
  {
    ScriptedDialogs dialogs;
    dialogs.Save(folder + QLatin1Char('/'));
    ScriptedResponder answers;
    answers.Msg(vb::vbNo, QStringLiteral("该目录中已有工程,是否替换？"));
    main->NewProject();
  }
  EXPECT_EQ(opener_test::ReadBytes(folder + QStringLiteral("/林区.dbf")), QByteArray("mine"));
  ExpectNoProject();

  // The template says an older version; the new project is current.
  {
    VBDbOper t;
    ASSERT_TRUE(t.OpenDataBaseAccess(Model() + QStringLiteral("林权.fpd"), mySettings().DatabasePassword()));
    SetParameterDB2(t, QStringLiteral("数据版本"), QStringLiteral("4.0.2"));
    t.CloseDataBase();
  }
  {
    ScriptedDialogs dialogs;
    dialogs.Save(folder);
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, QStringLiteral("该目录中已有工程,是否替换？"));
    main->NewProject();
  }
  Restore(QStringLiteral("林权.fpd"));
  ExpectProject(db);
  EXPECT_NE(opener_test::ReadBytes(folder + QStringLiteral("/林区.dbf")), QByteArray("mine"));
  EXPECT_EQ(GetParameterDB2(myDbProject(), QStringLiteral("数据版本")), QStringLiteral("4.1.1"));

  {
    ScriptedDialogs dialogs;
    dialogs.Save(folder);
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("不能在已打开的工程目录中新建工程,请关闭工程或另选目录！"));
    main->NewProject();
  }
  ExpectProject(db);

  // A folder that cannot be made: the system's text, nothing opened.
  {
    const QString locked = mWork.path() + QStringLiteral("/locked");
    QDir().mkpath(locked);
    ReadOnlyPath ro(locked);
    ASSERT_TRUE(ro.Made());
    ScriptedDialogs dialogs;
    dialogs.Save(locked + QStringLiteral("/new"));
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    main->NewProject();
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/new")));
  }
  ExpectProject(db);

  // A template that cannot be copied.
  QFile::rename(Model() + QStringLiteral("林权.fpd"), Model() + QStringLiteral("林权.bak"));
  {
    ScriptedDialogs dialogs;
    dialogs.Save(mWork.path() + QStringLiteral("/new"));
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("新建工程失败！"));
    main->NewProject();
  }
  QFile::rename(Model() + QStringLiteral("林权.bak"), Model() + QStringLiteral("林权.fpd"));
  EXPECT_TRUE(QFileInfo::exists(mWork.path() + QStringLiteral("/new/林区.shp")));
  ExpectProject(db);
}

// The list keeps the most recent project last; the band shows it first.
TEST_F(MainWindow, TheRecentListMovesTheOpenedProjectLastAndDropsDeletedFiles) {
  Load();
  QStringList files;
  for (const char* name : {"A", "B", "C", "D"}) {
    files << mWork.path() + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".fpd");
    opener_test::WriteBytes(files.last(), "x");
  }
  const QString &a = files[0], &b = files[1], &c = files[2], &d = files[3];
  ASSERT_TRUE(myVBFile().OutputText(frmMain::ProjectListPath(), files));
  struct Step {
    QString added;
    QStringList list;
  };
  const QString bUpper = mWork.path() + QStringLiteral("/b.fpd");
  opener_test::WriteBytes(bUpper, "x");
  const Step steps[] = {
      {b, {a, d, c, b}},
      {b, {a, d, c, b}},             // the last one again: unchanged
      {bUpper, {a, d, c, b, bUpper}},  // another letter case is another line
  };
  for (const Step& s : steps) {
    main->AddProjectToList(s.added);
    EXPECT_EQ(myVBFile().InputText(frmMain::ProjectListPath()), s.list);
    QStringList reversed(s.list.rbegin(), s.list.rend());
    EXPECT_EQ(RecentBand(), reversed);
  }
  QFile::remove(c);
  main->LoadRecentProjects();
  EXPECT_EQ(myVBFile().InputText(frmMain::ProjectListPath()), (QStringList{a, d, b, bUpper}));
  EXPECT_EQ(RecentBand(), (QStringList{bUpper, b, d, a}));
  const QList<bar::Tool*> tools = main->ActiveBar31->Bands(QStringLiteral("最近工程"))->Tools();
  EXPECT_EQ(tools.first()->ID(), 1003);
  EXPECT_EQ(tools.last()->ID(), 1000);
}

// A list grown to 20,000 lines still opens its last project at login, and
// is cut to the most recent entries.
TEST_F(MainWindow, AVeryLongRecentListOpensAndKeepsEveryExistingProject) {
  const QString good = CopyTemplates(mWork.path() + QStringLiteral("/good"));
  QStringList lines;
  for (int i = 0; i < 19999; ++i)
    lines << mWork.path() + QStringLiteral("/gone%1/林权.fpd").arg(i);
  lines << good;
  ASSERT_TRUE(myVBFile().OutputText(frmMain::ProjectListPath(), lines));
  Load();
  Context();
  ExpectProject(good);
  EXPECT_EQ(myVBFile().InputText(frmMain::ProjectListPath()), QStringList{good});
  EXPECT_EQ(RecentBand(), QStringList{good});

  // The list has no length limit: thousands of existing projects all stay, in
  // their order, and the band shows them most recent first.
  QStringList many;
  for (int i = 0; i < 3000; ++i) {
    many << mWork.path() + QStringLiteral("/p%1.fpd").arg(i);
    opener_test::WriteBytes(many.last(), "x");
  }
  ASSERT_TRUE(myVBFile().OutputText(frmMain::ProjectListPath(), many));
  main->AddProjectToList(good);
  QStringList expected = many;
  expected << good;
  EXPECT_EQ(myVBFile().InputText(frmMain::ProjectListPath()), expected);
  QStringList shown = RecentBand();
  std::reverse(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
}

// A project given by a relative path is remembered by its full path, so a
// start from another folder opens it.
TEST_F(MainWindow, ARelativeProjectPathIsStoredAbsolute) {
  const QString db = CopyTemplates(mWork.path() + QStringLiteral("/rel"));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(mWork.path()));
  VBFileLink::SetCommandLine({QStringLiteral("rel/林权.fpd")});
  Load();
  Context();
  ASSERT_TRUE(QDir::setCurrent(before));
  ExpectProject(db);
  EXPECT_EQ(myVBFile().InputText(frmMain::ProjectListPath()), QStringList{db});

  main.reset();
  myDbProject().CloseDataBase();
  myUnitCode().clear();
  VBFileLink::SetCommandLine({});
  Load();
  Context();
  ExpectProject(db);
}

// Files that hold secrets or the register are the user's alone, whatever
// the umask: the system and central databases, the settings, the registry
// store, and the database of a new project.
TEST_F(MainWindow, SecretAndRegisterFilesAreTheUsersAlone) {
  const mode_t old = umask(022);
  opener_test::WriteBytes(vb::App::Path() + QStringLiteral("/Settings.ini"), "[Central]\nPassword=x\n");
  QFile::remove(vb::App::Path() + QStringLiteral("/Central.db"));
  Load();
  Context();
  const QString folder = mWork.path() + QStringLiteral("/新工程");
  {
    ScriptedDialogs dialogs;
    dialogs.Save(folder);
    main->RunCommand(QStringLiteral("新建工程"));
  }
  QFile::remove(win::RegStoreFile());
  win::RegReloadStore();
  win::HKEY key = 0;
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, QStringLiteral("Software\\Tarvokin"),
                                win::KEY_ALL_ACCESS, &key),
            0);
  win::RegCloseKey(key);
  umask(old);
  ExpectProject(folder + QStringLiteral("/林权.fpd"));
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
  for (const QString& file : {Model() + QStringLiteral("Database.mdb"), vb::App::Path() + QStringLiteral("/Central.db"),
                              vb::App::Path() + QStringLiteral("/Settings.ini"),
                              win::RegStoreFile(),
                              folder + QStringLiteral("/林权.fpd")}) {
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(QFileInfo(file).permissions() & others, QFile::Permissions()) << file.toStdString();
  }
  QFile::remove(vb::App::Path() + QStringLiteral("/Settings.ini"));
}

// A project's files and folder are the user's alone, whatever the umask:
// a project made from the templates, every file a save or an export
// writes, and a project made before, once opened for writing. A project
// folder others may write into is shared on purpose and stays as it is.
TEST_F(MainWindow, AProjectsFilesAndFolderAreTheUsersAlone) {
  const mode_t old = umask(022);
  auto mode = [](const QString& path) { return int(QFileInfo(path).permissions()) & 0x0777; };
  // Qt's permission bits, one hex digit each: 0x0700 the user, 0x0070 the
  // group, 0x0007 others.
  auto expectPrivate = [&](const QString& folder, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(mode(folder) & 0x0077, 0) << folder.toStdString();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    EXPECT_GE(files.size(), 7);
    for (const QFileInfo& f : files)
      EXPECT_EQ(mode(f.filePath()) & 0x0077, 0) << f.filePath().toStdString();
  };
  auto openToAll = [](const QString& folder) {
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
      QFile::setPermissions(f.filePath(), QFileDevice::Permissions(0x6644));
  };
  const QString before = QFileInfo(CopyTemplates(mWork.filePath(QStringLiteral("旧工程")))).absolutePath();
  openToAll(before);
  const QString shared = QFileInfo(CopyTemplates(mWork.filePath(QStringLiteral("共用工程")))).absolutePath();
  openToAll(shared);
  QFile::setPermissions(shared, QFileDevice::Permissions(0x7775));

  Load();
  Context();
  const QString made = mWork.path() + QStringLiteral("/新工程");
  {
    ScriptedDialogs dialogs;
    dialogs.Save(made);
    main->RunCommand(QStringLiteral("新建工程"));
  }
  ExpectProject(made + QStringLiteral("/林权.fpd"));
  expectPrivate(made, "made from the templates");

  main->OpenProjectFile(before + QStringLiteral("/林权.fpd"), false, false);
  ExpectProject(before + QStringLiteral("/林权.fpd"));
  expectPrivate(before, "made before, opened");
  // A save: new layer files put in place by the unit of work.
  {
    SaveUnit save(main->ProjectMapLayerPolygon->Records()->Store());
    QVariantList values(save.Values(-1, {}));
    ASSERT_EQ(save.Add(values, mo::Shape(mo::Polygon(mo::Points{{0, 0}, {0, 10}, {10, 10}, {10, 0}}))), 0);
    ASSERT_TRUE(save.Finish());
  }
  expectPrivate(before, "after a save");
  // An export: a new project beside it.
  ProjectTransfer::Counts counts;
  QString why;
  const QString exported = mWork.filePath(QStringLiteral("导出"));
  ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), {ProjectTransfer::Scope::Township, QStringLiteral("150101")},
                                           main->ProjectMapLayerPolygon->Records()->Store().get(),
                                           main->ProjectMapLayerLine->Records()->Store().get(), exported,
                                           &counts, &why))
      << why.toStdString();
  expectPrivate(exported, "exported");

  // A conversion: the project carried into another folder.
  const QString converted = mWork.filePath(QStringLiteral("转换"));
  ASSERT_TRUE(QDir().mkpath(converted));
  ASSERT_TRUE(frmSetProjectProjection::WriteConvertedProject(
      shared, converted, myMoProjection().ReadCoordinateSystemFile(Model() + QStringLiteral("SysProjection.prj")), &why))
      << why.toStdString();
  expectPrivate(converted, "converted");

  main->OpenProjectFile(shared + QStringLiteral("/林权.fpd"), false, false);
  ExpectProject(shared + QStringLiteral("/林权.fpd"));
  EXPECT_EQ(mode(shared), 0x0775);
  EXPECT_EQ(mode(shared + QStringLiteral("/林权.fpd")), 0x0644);
  main->CloseProject();
  umask(old);
}

// The first context opens the command-line project, else the last one of
// the list silently; a failing one leaves no project and no message.
TEST_F(MainWindow, TheFirstContextOpensTheLastProjectSilentlyOrNone) {
  const QString good = CopyTemplates(mWork.path() + QStringLiteral("/good"));
  const QString bad = CopyTemplates(mWork.path() + QStringLiteral("/bad"));
  MoShapFile().DeleteShap(mWork.path() + QStringLiteral("/bad/林带.shp"));
  struct Case {
    const char* what;
    QStringList list;
    QStringList commandLine;
    QString open;
    QStringList band;
  };
  const Case cases[] = {
      {"no list", {}, {}, QString(), {}},
      {"last of the list", {bad, good}, {}, good, {good, bad}},
      {"last fails", {good, bad}, {}, QString(), {bad, good}},
      {"command line", {bad}, {good}, good, {good, bad}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(frmMain::ProjectListPath());
    if (!c.list.isEmpty()) {
      ASSERT_TRUE(myVBFile().OutputText(frmMain::ProjectListPath(), c.list));
    }
    VBFileLink::SetCommandLine(c.commandLine);
    myUnitCode().clear();
    Load();
    Context();
    EXPECT_EQ(main->ProjectPath(), c.open);
    EXPECT_EQ(RecentBand(), c.band);
    main.reset();
    myDbProject().CloseDataBase();
  }
}

// Later contexts: the same county keeps the project (another role changes
// the status text and pages); another county rebuilds the boundary layer
// and opens the list's project again.
TEST_F(MainWindow, AChangedContextKeepsOrReopensTheProject) {
  Load();
  Context(kClerk);
  const QString db = CopyTemplates(mWork.path() + QStringLiteral("/p"));
  main->OpenProjectFile(db, false, true);
  ExpectProject(db);
  EXPECT_TRUE(PageShown("申请"));
  EXPECT_FALSE(PageShown("待审批"));
  const QString status = StatusText();
  const QByteArray county = opener_test::ReadBytes(frmMain::CountyLayerPath());

  main->ApplyUserContext(QStringLiteral("改名旗"), kCode, QStringLiteral("另一单位"), QStringLiteral("王一"), kClerk);
  EXPECT_EQ(StatusText(), status);
  EXPECT_EQ(myUnitName(), QStringLiteral("改名旗"));

  Context(kHead);
  EXPECT_EQ(StatusText(), QStringLiteral("登录用户[负责人]:示例旗林业和草原局_王一"));
  ExpectProject(db);
  EXPECT_TRUE(PageShown("待审批"));
  EXPECT_FALSE(PageShown("申请"));

  Context(kHead, QStringLiteral("990102"));
  EXPECT_EQ(GetParameterDB(QStringLiteral("注册旗县编号")), QStringLiteral("990102"));
  EXPECT_NE(opener_test::ReadBytes(frmMain::CountyLayerPath()), county);
  ExpectProject(db);
  EXPECT_EQ(myUnitCode(), QStringLiteral("990102"));
}

// A failed cut stores no code, so the next context tries again; a code with
// a quote is searched as a value.
TEST_F(MainWindow, AFailedCountyCutIsTriedAgain) {
  Load();
  const QString boundaries = Model() + QStringLiteral("旗县界线.shp");
  ASSERT_TRUE(QFile::rename(boundaries, boundaries + QStringLiteral(".away")));
  Context();
  EXPECT_EQ(GetParameterDB(QStringLiteral("注册旗县编号")), QString());
  EXPECT_TRUE(Layers().isEmpty());
  ASSERT_TRUE(QFile::rename(boundaries + QStringLiteral(".away"), boundaries));

  Context(kHead);
  EXPECT_EQ(GetParameterDB(QStringLiteral("注册旗县编号")), kCode);
  EXPECT_EQ(Layers(), QStringList{"注册旗县"});

  EXPECT_TRUE(main->BuildCountyLayer(QStringLiteral("99' or '1'='1")));
  EXPECT_EQ(Map().Layers().Item(Map().Layers().Count() - 1).AsMapLayer()->Records()->Count(), 0);
}

// The stored county code is not cut again: the next start adds the layer
// it finds, unchanged, and the first context finds it there.
TEST_F(MainWindow, TheStoredCountyIsNotCutAgain) {
  Load();
  Context();
  const QDateTime written = QFileInfo(frmMain::CountyLayerPath()).lastModified();
  const QByteArray bytes = opener_test::ReadBytes(frmMain::CountyLayerPath());
  main.reset();
  myUnitCode().clear();
  QTest::qWait(20);
  Load();
  Context();
  EXPECT_EQ(QFileInfo(frmMain::CountyLayerPath()).lastModified(), written);
  EXPECT_EQ(opener_test::ReadBytes(frmMain::CountyLayerPath()), bytes);
  EXPECT_EQ(Layers(), QStringList{"注册旗县"});
}

// A second start while a copy runs: No (and Enter) leaves the running copy alone, Yes
// asks it to quit through its socket; the second start ends either way.
TEST_F(MainWindow, ASecondStartAsksTheRunningCopyToQuitOnlyOnYes) {
  Load();
  Context();
  ASSERT_TRUE(main->isVisible());
  // Enter answers the declared question 否, as No does.
  constexpr int kEnter = 0;
  for (const int answer : {kEnter, int(vb::vbNo), int(vb::vbYes)}) {
    SCOPED_TRACE(answer == vb::vbYes ? "yes" : answer == vb::vbNo ? "no" : "Enter");
    frmMain second;
    ScriptedResponder answers;
    if (answer == kEnter)
      answers.Enter(QStringLiteral("该程序已经运行,是否关闭已运行的程序？"));
    else
      answers.Msg(answer, QStringLiteral("该程序已经运行,是否关闭已运行的程序？"));
    EXPECT_FALSE(second.Form_Load());
    EXPECT_EQ(answers.Prompts()[0].buttons, vb::vbYesNo | vb::vbChangesStored | vb::vbDefaultButton2);
    EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("提示"));
    if (answer != vb::vbYes) {
      QTest::qWait(100);
      EXPECT_TRUE(main->isVisible());
    } else {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 3000));
    }
  }
}

// The project file type on the desktop and the project on the command line.
TEST_F(MainWindow, TheFileTypeIsDeclaredForTheRunningProgram) {
  const QString fpd = QStringLiteral("fpd");
  VBFileLink link;
  EXPECT_FALSE(link.State(fpd));
  Load();
  EXPECT_TRUE(link.State(fpd));
  const QString entry = QString::fromUtf8(opener_test::ReadBytes(VBFileLink::DesktopEntryPath(fpd)));
  // Started from the desktop, the program works on this program folder.
  EXPECT_TRUE(entry.contains(QStringLiteral("Exec=env \"TARVOKIN_HOME=") + vb::App::Path() +
                             QStringLiteral("\" \"") + QCoreApplication::applicationFilePath() +
                             QStringLiteral("\" %f\n")))
      << entry.toStdString();
  EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/x-qovantrel-fpd;")));

  // A declaration in another letter case with blanks counts; another
  // program's type does not.
  QByteArray mime = opener_test::ReadBytes(VBFileLink::MimePackagePath(fpd));
  opener_test::WriteBytes(VBFileLink::MimePackagePath(fpd),
                          QByteArray(mime).replace("\"application/x-qovantrel-fpd\"",
                                                   "\" Application/X-Qovantrel-FPD \""));
  EXPECT_TRUE(link.State(fpd));
  opener_test::WriteBytes(VBFileLink::MimePackagePath(fpd),
                          QByteArray(mime).replace("x-qovantrel-fpd", "x-other-fpd"));
  EXPECT_FALSE(link.State(fpd));
  link.DisLink(fpd);
  EXPECT_FALSE(QFileInfo::exists(VBFileLink::DesktopEntryPath(fpd)));
  EXPECT_FALSE(link.State(fpd));

  // A named open command is a key of the entry; the unnamed one is Exec.
  link.Link(fpd, QStringLiteral("/opt/a/tarvokin"), QString());
  link.AddLink(QStringLiteral("X-Tarvokin-Open"), fpd, QStringLiteral("/opt/b/tarvokin"));
  link.AddLink(QString(), fpd, QStringLiteral("/opt/c/tarvokin"));
  const QString added = QString::fromUtf8(opener_test::ReadBytes(VBFileLink::DesktopEntryPath(fpd)));
  EXPECT_TRUE(added.contains(QStringLiteral("\nX-Tarvokin-Open=env \"TARVOKIN_HOME=") + vb::App::Path() +
                             QStringLiteral("\" \"/opt/b/tarvokin\" %f\n")))
      << added.toStdString();
  EXPECT_EQ(added.count(QStringLiteral("\nExec=")), 1) << added.toStdString();
  EXPECT_TRUE(added.contains(QStringLiteral("\"/opt/c/tarvokin\" %f"))) << added.toStdString();
  EXPECT_FALSE(added.contains(QStringLiteral("\"/opt/a/tarvokin\" %f"))) << added.toStdString();

  // "文件关联" takes the type away and is gone again.
  EXPECT_TRUE(link.State(fpd));
  frmFileLink::Load();
  EXPECT_FALSE(link.State(fpd));
  EXPECT_FALSE(QFileInfo::exists(VBFileLink::MimePackagePath(fpd)));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::allWidgets())
    EXPECT_NE(w->objectName(), QStringLiteral("frmFileLink"));
}

TEST(CommandLine, TheFirstArgumentNamingAnExistingFileIsTheProject) {
  QTemporaryDir dir;
  const QString spaced = dir.path() + QStringLiteral("/my projects/A/林权.fpd");
  opener_test::WriteBytes(spaced, "x");
  const QString hidden = dir.path() + QStringLiteral("/.hidden.fpd");
  opener_test::WriteBytes(hidden, "x");
  const QString missing = dir.path() + QStringLiteral("/none.fpd");
  struct Case {
    const char* what;
    QStringList args;
    QString project;
  };
  const Case cases[] = {
      {"a path with blanks", {spaced}, spaced},
      {"only the second exists", {missing, spaced}, spaced},
      {"a hidden file", {hidden}, hidden},
      {"a folder is no file", {dir.path()}, QString()},
      {"none exists", {missing, QStringLiteral("--x")}, QString()},
      {"tabs inside an argument cut it", {missing + QStringLiteral("\t\t") + spaced}, spaced},
  };
  VBFileLink link;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VBFileLink::SetCommandLine(c.args);
    EXPECT_EQ(link.GetFilePath(), c.project);
  }
  QStringList many;
  for (int i = 0; i < 12; ++i) many << QString::number(i);
  many << spaced;
  VBFileLink::SetCommandLine(many);
  EXPECT_EQ(link.CommandArguments().size(), 10);
  EXPECT_EQ(link.CommandArguments(3), (QStringList{"0", "1", "2"}));
  EXPECT_EQ(link.GetFilePath(), QString()) << "the 13th argument is never looked at";
  VBFileLink::SetCommandLine({});
}

// The working window with a project open, photographed.
TEST_F(MainWindow, Screenshot) {
  Load();
  Context(kClerk);
  const QString db = CopyTemplates(mWork.path() + QStringLiteral("/p"));
  main->OpenProjectFile(db, false, true);
  main->resize(1100, 760);
  QApplication::processEvents();
  QTest::qWait(50);
  const QImage shot = main->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(shot.save(folder + QStringLiteral("/frmMain.png")));
}

}  // namespace
