// The main window's commands and page states: every tool of the layout runs
// its command by name or none, commands of windows the program does not have
// yet say so, editing commands check the role themselves, the map-mode
// check, the help addresses, the pages and menus of each role, and the
// household carried over on a page change.

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "data/Roles.h"
#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/Settings.h"
#include "editing/frmImportData.h"
#include "map/core/MoShowControl.h"
#include "platform/office/Document.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/TreeView.h"
#include "platform/win/Shell.h"
#include "tests/app/FakeWindow.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SettingsOverride.h"

namespace {

using namespace main_window_test;
using testing_support::ScriptedResponder;

// The commands of the five page bands (run by frmMain::RunStatusCommand).
const QStringList kStatusCommands = {"申请材料", "提交", "审批", "不审批", "打印林权证", "重新审批",
                                     "注销", "重新打印", "重新申请", "回复正常", "删除记录"};
// Tools of the layout that run no command.
const QStringList kNoCommand = {"登录用户", "坐标", "最近拐点距离"};

class MainCommands : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    Load();
  }
  bar::Tool* Tool(const char* band, const char* tool) {
    bar::Band* b = main->ActiveBar31->Bands(QString::fromUtf8(band));
    return b ? b->Tools(QString::fromUtf8(tool)) : nullptr;
  }
  void Click(const char* band, const char* tool) {
    bar::Tool* t = Tool(band, tool);
    ASSERT_TRUE(t) << band << "/" << tool;
    main->ActiveBar31_ToolClick(t);
  }
  QStringList Checked(const char* band) {
    QStringList out;
    for (bar::Tool* t : main->ActiveBar31->Bands(QString::fromUtf8(band))->Tools())
      if (t->Checked()) out << t->Name();
    return out;
  }
  bar::Band* Nav() { return main->ActiveBar31->Bands(QStringLiteral("导航栏")); }
  // Clicks the header of a page, as the user changes pages.
  void ClickPage(const QString& page) {
    for (QToolButton* b : Nav()->Widget()->findChildren<QToolButton*>())
      if (b->text() == page || b->text().startsWith(page + QLatin1Char('['))) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    ADD_FAILURE() << "no page header " << page.toStdString();
  }
  // A project of the templates with the rows `sql`, opened as `role`.
  void OpenProject(const QString& role, std::initializer_list<const char*> sql) {
    Context(role);
    const QString db = CopyTemplates(mWork.filePath(QStringLiteral("p")));
    main->OpenProjectFile(db, false, false);
    ASSERT_EQ(main->ProjectPath(), db);
    for (const char* s : sql) ASSERT_TRUE(myDbProject().Query(QString::fromUtf8(s))) << s;
    main->LoadTreeView1(true);
  }
};

// Every tool of the stored layout either has its command here or among the
// status commands, or is one of the few that run none; and every command
// name is a tool of the layout (a misspelt name would never run).
TEST_F(MainCommands, EveryToolOfTheLayoutHasItsCommandOrNone) {
  const QStringList names = frmMain::CommandNames();
  const QSet<QString> commands(names.begin(), names.end());
  QSet<QString> tools;
  for (bar::Band* band : main->ActiveBar31->AllBands())
    for (bar::Tool* t : band->Tools()) {
      if (t->Name().isEmpty() || !t->SubBand().isEmpty() || t->Kind() == bar::ToolKind::Custom ||
          t->Kind() == bar::ToolKind::Separator || t->Kind() == bar::ToolKind::SubBand)
        continue;
      tools.insert(t->Name());
      EXPECT_TRUE(commands.contains(t->Name()) || kStatusCommands.contains(t->Name()) ||
                  kNoCommand.contains(t->Name()))
          << band->Name().toStdString() << "/" << t->Name().toStdString();
    }
  // The recent entries are made at run time; 批量导入数据 is a command that
  // no bar carries.
  const QSet<QString> noTool = {QStringLiteral("工程列表"), QStringLiteral("批量导入数据")};
  for (const QString& name : names)
    if (!noTool.contains(name)) {
      EXPECT_TRUE(tools.contains(name)) << name.toStdString();
    }
  for (const QString& name : kStatusCommands) EXPECT_TRUE(tools.contains(name)) << name.toStdString();
}

// A command whose window the program does not have says so and does nothing
// else; once the window is registered, the command opens it with what it
// needs.
TEST_F(MainCommands, CommandsOpenTheirWindowsThroughTheRegistry) {
  Context(kClerk);
  ctl::TreeView* households = main->TreeView1;
  const ctl::Node h = households->Nodes().Add(QString(), ctl::tvwLast, QString(), QStringLiteral("张三"), 2);
  h.SetTag(QStringLiteral("H'1"));
  main->CurrentHouseholdNode = h;
  const struct {
    const char* band;
    const char* tool;
    const char* window;
    const char* selectId;
    int editType;
    bool map;
  } cases[] = {
      {"工程", "导入工程", "frmProjectImport", "", -1, false},
      {"林户栏", "添加林户", "frmMHAdd", "", 0, false},
      {"林户栏", "修改林户", "frmMHAdd", "H'1", 1, false},
      {"林户栏", "小班管理", "frmMHMap", "H'1", -1, true},
      {"林户栏", "合同管理", "frmHTXXList", "H'1", -1, false},
      {"林户栏", "林权证管理", "frmLQZList", "H'1", -1, false},
      {"查询", "没有林户的小班", "frmSelectFP", "", -1, true},
      {"输出", "输出小班调查卡", "frmExportDC", "", -1, false},
      {"右键菜单小班", "小班调查卡", "WritePatchSurveyCard", "", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    // The register's own windows are in the program; the others say so.
    if (!WindowRegistry::IsRegistered(QString::fromUtf8(c.window))) {
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, WindowRegistry::NotYetText(QString::fromUtf8(c.tool)));
      Click(c.band, c.tool);
    }
    FakeWindow window(QString::fromUtf8(c.window));
    Click(c.band, c.tool);
    ASSERT_EQ(window.requests.size(), 1u);
    const WindowRequest& r = window.requests.front();
    EXPECT_EQ(r.main, main.get());
    EXPECT_EQ(r.SelectID, QString::fromUtf8(c.selectId));
    EXPECT_EQ(r.EditType, c.editType);
    EXPECT_EQ(r.Map1 != nullptr, c.map);
    EXPECT_EQ(r.frm != nullptr, c.editType >= 0);
  }

  // Without a selected household the household commands do nothing, silently.
  main->CurrentHouseholdNode = ctl::Node();
  FakeWindow household(QStringLiteral("frmMHAdd"));
  FakeWindow deletion(QStringLiteral("DeleteHousehold"));
  ScriptedResponder none;
  Click("林户栏", "修改林户");
  Click("林户栏", "删除林户");
  EXPECT_TRUE(household.requests.empty());
  EXPECT_TRUE(deletion.requests.empty());
}

// 批量导入数据, which no bar carries, opens the batch import window over the
// main map, owned by the main window.
TEST_F(MainCommands, TheBatchImportCommandOpensItsWindowOverTheMainMap) {
  Context(kClerk);
  main->RunCommand(QStringLiteral("批量导入数据"));
  frmImportData* w = frmImportData::Existing();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->parentWidget(), main.get());
  EXPECT_EQ(w->Map1, main->Map1());
  w->close();
}

// The editing commands check the role themselves: the head may view a
// household but not add, delete or draw one, and may delete a patch and
// number the contracts; a role the program does not know has no rights; the
// central register is the head's.
TEST_F(MainCommands, EditingCommandsRefuseRolesWithoutTheRight) {
  FakeWindow household(QStringLiteral("frmMHAdd"));
  FakeWindow deletion(QStringLiteral("DeleteHousehold"));
  FakeWindow central(QStringLiteral("frmForestCode"));
  FakeWindow numbering(QStringLiteral("frmHTCode"));
  const ctl::Node h = main->TreeView1->Nodes().Add(QString(), ctl::tvwLast, QString(), QStringLiteral("张三"), 2);
  h.SetTag(QStringLiteral("H1"));
  main->CurrentHouseholdNode = h;
  const struct {
    const char* role;
    const char* band;
    const char* tool;
    bool refused;
  } cases[] = {
      {"负责人", "林户栏", "添加林户", true}, {"负责人", "林户栏", "删除林户", true},
      {"负责人", "添加小班", "林区", true},   {"负责人", "右键菜单小班", "图形信息", true},
      {"负责人", "林户栏", "修改林户", false}, {"访客", "林户栏", "修改林户", true},
      {"访客", "林户栏", "添加林户", true},   {"", "添加小班", "林区", true},
      {"经办人", "工程", "管理林权证", true},  {"经办人", "林户栏", "删除林户", false},
      {"负责人", "右键菜单小班", "删除小班", false}, {"访客", "右键菜单小班", "删除小班", true},
      {"负责人", "设置属性", "设置合同字号", false}, {"访客", "设置属性", "设置合同字号", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.tool);
    myUserRole() = QString::fromUtf8(c.role);
    const size_t before = household.requests.size() + deletion.requests.size() +
                          central.requests.size() + numbering.requests.size();
    {
      ScriptedResponder answers;
      if (c.refused) answers.Msg(vb::vbOK, Roles::RefusalText());
      Click(c.band, c.tool);
    }
    const size_t after = household.requests.size() + deletion.requests.size() +
                         central.requests.size() + numbering.requests.size();
    // The patch commands open no window through the registry (without a
    // picked patch they do nothing): a refusal is the message alone.
    const std::string tool = c.tool;
    const bool opensWindow = tool != "林区" && tool != "图形信息" && tool != "删除小班";
    EXPECT_EQ(after - before, c.refused || !opensWindow ? 0u : 1u);
  }
}

// One map-mode tool is checked at a time; the one-shot tools leave the
// check alone; when the map falls back to selecting, 选择 is checked again.
TEST_F(MainCommands, TheMapModeCheckFollowsTheToolsAndTheFallBack) {
  Context(kClerk);
  Click("地图工具栏", "放大");
  EXPECT_EQ(Checked("地图工具栏"), QStringList{"放大"});
  EXPECT_EQ(main->MoShowControl1->ControlType(), 1);
  Click("地图工具栏", "变大");
  EXPECT_EQ(Checked("地图工具栏"), QStringList{"放大"});
  Click("地图工具栏", "选择");
  EXPECT_EQ(Checked("地图工具栏"), QStringList{"选择"});
  Click("地图工具栏", "测量距离");
  EXPECT_EQ(Checked("地图工具栏"), QStringList{"测量距离"});
  // The measuring window, closing, switches the map back to selecting.
  main->MoShowControl1->SetControl(0, -1);
  EXPECT_EQ(Checked("地图工具栏"), QStringList{"选择"});
  // No project: zooming to its layers does nothing.
  Click("地图工具栏", "林区全屏");
  Click("地图工具栏", "林带全屏");
}

// 在线帮助 opens only a web address of the settings; 联机帮助 hands the
// manual to the desktop, which opens it with the program for its type.
TEST_F(MainCommands, HelpOpensOnlyWebAddressesAndTheManual) {
  QList<QUrl> opened;
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& u) {
    opened << u;
    return true;
  });
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"https://help.example.org/tarvokin", true}, {"http://help.example.org/", true},
      {"", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"ftp://help.example.org/", false}, {"https://", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    testing_support::SettingsOverride help({{QStringLiteral("Help/Address"), QString::fromUtf8(c.address)}});
    opened.clear();
    ScriptedResponder answers;
    if (!c.opens) answers.Msg(vb::vbOK);
    Click("帮助", "在线帮助");
    ASSERT_EQ(opened.size(), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(opened.front(), QUrl(QString::fromUtf8(c.address)));
    }
  }

  const QString manual = Model() + QStringLiteral("用户手册.doc");
  QFile::remove(manual);
  opened.clear();
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    Click("帮助", "联机帮助");
  }
  EXPECT_TRUE(opened.isEmpty());
  QFile file(manual);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Click("帮助", "联机帮助");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.front().toLocalFile(), manual);
  Restore(QStringLiteral("用户手册.doc"));
  win::SetShellHandler(before);
}

// The manual that 联机帮助 opens is the user's guide, written into the
// built Model folder as a Word document: its headings in order, its tables as
// tables, no Markdown marks left in the text. The command hands that file to
// the desktop, and where the desktop has no program for it, says where it is.
TEST_F(MainCommands, TheManualIsTheBuiltUserGuideAndTheCommandOpensIt) {
  QFile guide(QStringLiteral(TARVOKIN_TEST_DATA_DIR "/../../docs/user-guide.md"));
  ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
  QStringList headings;
  int tables = 0;
  for (const QString& line : QString::fromUtf8(guide.readAll()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1Char('#'))) headings << line.section(QLatin1Char(' '), 1).trimmed();
    if (line.startsWith(QStringLiteral("|---"))) ++tables;
  }
  ASSERT_GE(headings.size(), 10);

  office::Document doc;
  ASSERT_TRUE(doc.Open(BuiltModel() + QStringLiteral("用户手册.doc")));
  const QStringList paragraphs = doc.Paragraphs();
  ASSERT_FALSE(paragraphs.isEmpty());
  EXPECT_EQ(paragraphs.front(), headings.front());
  qsizetype at = 0;
  for (const QString& h : headings) {
    at = paragraphs.indexOf(h, at);
    ASSERT_GE(at, 0) << h.toStdString();
  }
  EXPECT_EQ(doc.TableCount(), tables);
  EXPECT_EQ(doc.CellText(1, 1, 1), QStringLiteral("part of the window"));
  for (const QString& p : paragraphs) {
    SCOPED_TRACE(p.toStdString());
    EXPECT_FALSE(p.contains(QStringLiteral("**")) || p.contains(QLatin1Char('`')) || p.startsWith(QLatin1Char('#')) ||
                 p.startsWith(QLatin1Char('|')) || p.contains(QStringLiteral("](")));
  }

  QList<QUrl> opened;
  bool desktopTakes = true;
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& u) {
    opened << u;
    return desktopTakes;
  });
  const QString manual = Model() + QStringLiteral("用户手册.doc");
  Click("帮助", "联机帮助");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.front().toLocalFile(), manual);
  {
    desktopTakes = false;
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    Click("帮助", "联机帮助");
    ASSERT_EQ(answers.PromptTexts().size(), 1);
    EXPECT_TRUE(answers.PromptTexts().front().contains(manual)) << answers.PromptTexts().front().toStdString();
    EXPECT_TRUE(answers.PromptTexts().front().contains(QStringLiteral("没有能打开它的应用程序")));
  }
  win::SetShellHandler(before);
}

// What each role sees with and without a project.
TEST_F(MainCommands, PagesMenusAndToolsFollowTheRoleAndTheProject) {
  const QStringList pages = {"林户列表", "申请", "待审批", "待打印", "正常", "注销", "图层控制"};
  const struct {
    const char* role;
    bool open;
    QStringList shownPages;
    QStringList shownMenus;  // of 工具, 工程, 数据, 输出
    bool projectTools;       // 关闭工程, 词典管理, 地区管理, 刷新列表
    const char* current;
    const char* band;
  } cases[] = {
      {"经办人", false, {"图层控制"}, {"工具"}, false, "图层控制", ""},
      {"经办人", true, {"林户列表", "申请", "待打印", "正常", "注销", "图层控制"},
       {"工具", "工程", "数据", "输出"}, true, "林户列表", "林户栏"},
      {"负责人", true, {"林户列表", "待审批", "图层控制"}, {"工程"}, true, "林户列表", "林户栏"},
      {"负责人", false, {"图层控制"}, {}, false, "图层控制", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.role) + (c.open ? " open" : " closed"));
    myUserRole() = QString::fromUtf8(c.role);
    main->ApplyRoleAndProject(c.open);
    QStringList shown;
    for (const QString& p : pages)
      if (Nav()->ChildBands(p)->Visible()) shown << p;
    EXPECT_EQ(shown, c.shownPages);
    QStringList menus;
    for (const char* m : {"工具", "工程", "数据", "输出"})
      if (Tool("菜单栏", m)->Visible()) menus << QString::fromUtf8(m);
    EXPECT_EQ(menus, c.shownMenus);
    // In 工程 the head finds only the central register, the clerk all else.
    if (c.open)
      for (const char* t : {"导入工程", "导出工程", "删除工程", "导入打印记录", "导出打印记录", "上传林权证", "管理林权证"})
        EXPECT_EQ(Tool("工程", t)->Visible(), (QByteArray(t) == "管理林权证") == (QByteArray(c.role) == "负责人")) << t;
    EXPECT_EQ(Tool("文件", "关闭工程")->Visible(), c.projectTools);
    EXPECT_EQ(Tool("设置", "词典管理")->Visible(), c.projectTools);
    EXPECT_EQ(Tool("设置", "地区管理")->Visible(), c.projectTools);
    EXPECT_EQ(Tool("地图工具栏", "刷新列表")->Visible(), c.projectTools);
    EXPECT_EQ(Nav()->CurrentPage()->Name(), QString::fromUtf8(c.current));
    EXPECT_EQ(main->LastPage(), QString::fromUtf8(c.current));
    QStringList bands;
    for (const char* b : {"林户栏", "申请栏", "待审批栏", "待打印栏", "正常栏", "注销栏"})
      if (main->ActiveBar31->Bands(QString::fromUtf8(b))->Visible()) bands << QString::fromUtf8(b);
    EXPECT_EQ(bands.join(QLatin1Char(',')), QString::fromUtf8(c.band));
  }
  // An unknown role changes no page or menu; band and page still follow.
  myUserRole() = QStringLiteral("负责人");
  main->ApplyRoleAndProject(true);
  myUserRole() = QStringLiteral("访客");
  main->ApplyRoleAndProject(false);
  EXPECT_TRUE(Nav()->ChildBands(QStringLiteral("待审批"))->Visible());
  EXPECT_EQ(Nav()->CurrentPage()->Name(), QStringLiteral("图层控制"));
}

// A page change shows the page's band and carries the household: from the
// household tree to its node on 申请, back from a certificate to its
// household, nothing between two certificate pages or to 待打印.
TEST_F(MainCommands, APageChangeCarriesTheSelectedHousehold) {
  OpenProject(kClerk,
              {"insert into 地区管理 (编号, 名称) values ('99010101','甲镇'),('9901010101','一村')",
               "insert into 林户 (编号, 嘎查村编号, 单位或个人) values ('H1','9901010101','张三'),"
               "('H2','9901010101','李四')",
               "insert into 图斑 (编号, 嘎查村编号, 林地权属, 林木权属, 图斑类型) values "
               "('P1','9901010101','集体','个人','面'),('P2','9901010101','集体','个人','面')",
               "insert into 林权证 (编号, 状态, 林权证字号) values ('C1','申请',null),('C2','正常','2024_1')",
               "insert into 林户图斑 (林户编号, 图斑编号, 林权证编号) values ('H1','P1','C1'),('H2','P2','C2')"});
  ASSERT_EQ(Nav()->CurrentPage()->Name(), QStringLiteral("林户列表"));
  ctl::TreeView* households = main->TreeView1;
  const ctl::Node h1 = households->Nodes().ItemsByTag(QStringLiteral("H1")).front();
  households->SetSelectedItem(h1);
  main->TreeView1_NodeClick(h1);
  EXPECT_FALSE(main->CurrentHouseholdNode.IsNothing());

  ClickPage(QStringLiteral("申请"));
  EXPECT_TRUE(main->ActiveBar31->Bands(QStringLiteral("申请栏"))->Visible());
  EXPECT_FALSE(main->ActiveBar31->Bands(QStringLiteral("林户栏"))->Visible());
  EXPECT_EQ(main->LastPage(), QStringLiteral("申请"));
  const ctl::Node carried = main->TreeView2->SelectedItem();
  ASSERT_FALSE(carried.IsNothing());
  EXPECT_EQ(carried.Tag().toString(), QStringLiteral("H1"));
  EXPECT_EQ(carried.Image(), 2);

  // From a certificate of 申请 back to its household.
  households->SetSelectedItem(households->Nodes().Item(1));
  main->TreeView1_NodeClick(households->Nodes().Item(1));
  const ctl::Node c1 = main->TreeView2->Nodes().ItemsByTag(QStringLiteral("C1")).front();
  main->TreeView2->SetSelectedItem(c1);
  ClickPage(QStringLiteral("林户列表"));
  EXPECT_EQ(households->SelectedItem().Tag().toString(), QStringLiteral("H1"));
  EXPECT_EQ(main->CurrentHouseholdNode.Tag().toString(), QStringLiteral("H1"));
  EXPECT_TRUE(Tool("林户栏", "修改林户")->Enabled());

  // To 待打印 (no household nodes) nothing is carried; between certificate
  // pages neither.
  const ctl::Node before4 = main->TreeView4->SelectedItem();
  ClickPage(QStringLiteral("待打印"));
  EXPECT_EQ(main->TreeView4->SelectedItem().IsNothing(), before4.IsNothing());
  EXPECT_TRUE(main->ActiveBar31->Bands(QStringLiteral("待打印栏"))->Visible());
  ClickPage(QStringLiteral("图层控制"));
  for (const char* b : {"林户栏", "申请栏", "待审批栏", "待打印栏", "正常栏", "注销栏"})
    EXPECT_FALSE(main->ActiveBar31->Bands(QString::fromUtf8(b))->Visible()) << b;
}

}  // namespace

namespace {

// 删除林户 on the selected household: after the question the household is
// gone from the project and the tree, and no household is selected.
TEST_F(MainCommands, DeletingTheSelectedHouseholdReloadsTheTree) {
  OpenProject(kClerk,
              {"insert into 地区管理 (编号, 名称) values ('99010101','甲镇'),('9901010101','一村')",
               "insert into 林户 (编号, 嘎查村编号, 单位或个人) values ('H1','9901010101','张三'),"
               "('H2','9901010101','李四')",
               "insert into 图斑 (编号, 嘎查村编号, 林地权属, 林木权属, 图斑类型) values "
               "('P1','9901010101','集体','个人','面')",
               "insert into 林权证 (编号, 状态) values ('C1','申请')",
               "insert into 林户图斑 (林户编号, 图斑编号, 林权证编号) values ('H1','P1','C1')"});
  const ctl::Node h1 = main->TreeView1->Nodes().ItemsByTag(QStringLiteral("H1")).front();
  main->TreeView1->SetSelectedItem(h1);
  main->TreeView1_NodeClick(h1);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes);
    Click("林户栏", "删除林户");
  }
  ado::Recordset rs;
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("select count(*) from 林户 where 编号='H1'"), rs));
  EXPECT_EQ(rs.Fields(0).Value().toInt(), 0);
  EXPECT_TRUE(main->TreeView1->Nodes().ItemsByTag(QStringLiteral("H1")).isEmpty());
  EXPECT_FALSE(main->TreeView1->Nodes().ItemsByTag(QStringLiteral("H2")).isEmpty());
  EXPECT_TRUE(main->CurrentHouseholdNode.IsNothing());
  EXPECT_FALSE(Tool("林户栏", "删除林户")->Enabled());
}

}  // namespace
