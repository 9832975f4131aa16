// The command dispatcher of the main window: every tool of the bar runs its
// command by the tool's name, compared exactly. The commands of the five
// page bands are the status commands (frmMainStatus.cpp). A command whose
// window or operation another part of the program provides goes through the
// window registry, which says so plainly while that part is missing.
//
// Editing commands check the role in their handler, not only by the tools
// the role sees: the clerk's commands refuse the head and any unknown role,
// and an unknown role has no rights at all.

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <functional>

#include "data/Roles.h"
#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/Settings.h"
#include "editing/MoEdit.h"
#include "data/UserContext.h"
#include "foundation/UnsavedEdits.h"
#include "foundation/VBApi.h"
#include "map/core/MoShowControl.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "registry/mFunctionCentral.h"

namespace {

using Command = std::function<void(frmMain&, bar::Tool*)>;

// Who may run a command.
enum class Who { Anyone, KnownRole, Clerk, Head };

bool Allowed(Who who) {
  switch (who) {
    case Who::Anyone: return true;
    case Who::Clerk: return Roles::Require(Roles::Clerk());
    case Who::Head: return Roles::Require(Roles::Head());
    case Who::KnownRole: return Roles::RequireKnown();
  }
  return false;
}

WindowRequest RequestFor(frmMain& main) {
  WindowRequest r;
  r.main = &main;
  return r;
}

// A command that opens the window (or runs the operation) `window` of
// another part; `map`: the window is given the main map.
Command Opens(const QString& window, const QString& function, bool map = false) {
  return [window, function, map](frmMain& main, bar::Tool*) {
    WindowRequest r = RequestFor(main);
    if (map) r.Map1 = main.Map1();
    WindowRegistry::Open(window, r, function);
  };
}

// A household command: nothing without a selected household node; the
// window gets the household id as SelectID.
Command ForHousehold(const QString& window, const QString& function, int editType = -1,
                     bool map = false) {
  return [=](frmMain& main, bar::Tool*) {
    if (main.CurrentHouseholdNode.IsNothing()) return;
    WindowRequest r = RequestFor(main);
    r.SelectID = main.CurrentHouseholdNode.Tag().toString();
    r.EditType = editType;
    if (editType >= 0) r.frm = &main;
    if (map) r.Map1 = main.Map1();
    WindowRegistry::Open(window, r, function);
  };
}

// A map-mode tool: checked alone, then the map tool switched; it ends the
// tool of 编辑图斑, which would take the same clicks.
Command MapMode(int code) {
  return [code](frmMain& main, bar::Tool* tool) {
    main.EndPatchEditTool();
    if (tool) main.CheckMapTool(tool->Name());
    if (main.MoShowControl1) main.MoShowControl1->SetControl(code, -1);
  };
}

// A one-shot map tool: the check marks stay as they are.
Command OneShot(int code) {
  return [code](frmMain& main, bar::Tool*) {
    if (main.MoShowControl1) main.MoShowControl1->SetControl(code, -1);
  };
}

// A tool of the layout that the program gives no work: it says so, as
// every tool answers its click.
Command NoWork(const QString& caption) {
  return [caption](frmMain&, bar::Tool*) {
    vb::MsgBox(QStringLiteral("本系统不提供“") + caption + QStringLiteral("”功能。"),
               vb::vbInformation, QStringLiteral("提示"));
  };
}

// 林区全屏 / 林带全屏: zoom to the project layer, when it is in the map.
Command ZoomToProjectLayer(bool polygons) {
  return [polygons](frmMain& main, bar::Tool*) {
    const std::optional<mo::MapLayer>& layer =
        polygons ? main.ProjectMapLayerPolygon : main.ProjectMapLayerLine;
    if (!layer || !main.MoShowControl1 || !main.Map1()) return;
    const mo::Layers& layers = main.Map1()->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
      const mo::Layer item = layers.Item(i);
      if (const mo::MapLayer* m = item.AsMapLayer(); m && *m == *layer) {
        main.MoShowControl1->SetControl(9, i);
        return;
      }
    }
  };
}

// The topology repairs that take the tolerance of the edit tool
// 最近拐点距离: with a text that is no number they do nothing, silently.
Command WithTolerance(const QString& repair, const QString& function) {
  return [repair, function](frmMain& main, bar::Tool*) {
    bar::Band* band = main.ActiveBar31->Bands(QStringLiteral("拓扑处理"));
    bar::Tool* edit = band ? band->Tools(QStringLiteral("最近拐点距离")) : nullptr;
    const QString text = edit ? edit->Text() : QString();
    if (!vb::IsNumeric(text)) return;
    WindowRequest r = RequestFor(main);
    r.Tolerance = vb::CDbl(text);
    WindowRegistry::Open(repair, r, function);
  };
}

// 编辑图斑: a mode of the editing engine on 林区 (`polygons`) or 林带.
Command EditMode(bool polygons, int mode) {
  return [polygons, mode](frmMain& main, bar::Tool*) {
    // Another mode hides the precise editor: its unsaved list asks first.
    if (!main.MoEdit1().MayDiscardListEdits()) return;
    if (!main.BindPatchEditing(polygons)) return;
    main.TakeMapMouseForEditing();
    main.MoEdit1().SetUserAction(mode);
  };
}

// 编辑图斑: an operation of the editing engine on its selection.
Command EditSelection(bool polygons, bool (MoEdit::*operation)()) {
  return [polygons, operation](frmMain& main, bar::Tool*) {
    if (!main.BindPatchEditing(polygons)) return;
    MoEdit& edit = main.MoEdit1();
    if (edit.EditFeatures().Count() == 0) {
      vb::MsgBox(QStringLiteral("请先用“选择图斑”或“选择林带”选择要素！"), vb::vbInformation,
                 QStringLiteral("提示"));
      return;
    }
    (edit.*operation)();
  };
}

// 在线帮助: the help page of the installation, opened in the browser only
// when it is a web address.
void OpenHelpPage() {
  const QUrl url(mySettings().HelpAddress().trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
    vb::MsgBox(QStringLiteral("没有设置在线帮助的网址（须以 http:// 或 https:// 开头）。"),
               vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  myVBApi().RunWeb(url.toString());
}

// 联机帮助: the user manual (a Word document that the build writes from the
// user's guide), opened with the desktop's handler for its type; where the
// desktop has none, the user is told where it is.
void OpenManual() {
  const QString manual = vb::App::Path() + QStringLiteral("/Model/用户手册.doc");
  if (!QFileInfo(manual).isFile()) {
    vb::MsgBox(QStringLiteral("找不到用户手册：") + manual, vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  if (!myVBApi().RunFile(manual))
    vb::MsgBox(QStringLiteral("用户手册在：\n") + QDir::toNativeSeparators(manual) +
                   QStringLiteral("\n没有能打开它的应用程序，请用Word或WPS打开它。"),
               vb::vbInformation, QStringLiteral("提示"));
}

struct Entry {
  Who who;
  Command run;
};

const QHash<QString, Entry>& Commands() {
  static const QHash<QString, Entry> table = [] {
    QHash<QString, Entry> t;
    auto add = [&t](const char* name, Who who, Command run) {
      t.insert(QString::fromUtf8(name), Entry{who, std::move(run)});
    };
    auto opens = [&](const char* name, Who who, const char* window, bool map = false) {
      add(name, who, Opens(QString::fromUtf8(window), QString::fromUtf8(name), map));
    };
    auto call = [&](const char* name, Who who, void (frmMain::*member)()) {
      add(name, who, [member](frmMain& main, bar::Tool*) { (main.*member)(); });
    };
    const Who any = Who::Anyone, known = Who::KnownRole, clerk = Who::Clerk, head = Who::Head;

    // 文件
    // A command that closes the open project asks each editor with unsaved
    // values first, as 关闭工程 does.
    auto leaves = [&](const char* name, Who who, Command run) {
      add(name, who, [run = std::move(run)](frmMain& main, bar::Tool* tool) {
        if (UnsavedEdits::MayLeaveAll()) run(main, tool);
      });
    };
    leaves("新建工程", known, [](frmMain& main, bar::Tool*) { main.NewProject(); });
    leaves("打开工程", known, [](frmMain& main, bar::Tool*) { main.OpenProject(); });
    leaves("工程列表", known, [](frmMain& main, bar::Tool* tool) {
      if (tool) main.OpenProjectFile(tool->Caption(), false, true);
    });
    call("关闭工程", any, &frmMain::CloseProjectAsked);
    // The user's own password, for any user with a role.
    opens("修改密码", known, "frmChangePassword");
    add("退出", any, [](frmMain& main, bar::Tool*) { main.close(); });

    // 工程
    // (the import ends by opening the project again)
    leaves("导入工程", clerk, Opens(QStringLiteral("frmProjectImport"), QStringLiteral("导入工程"), false));
    opens("导出工程", known, "frmProjectExport");
    opens("删除工程", clerk, "frmProjectDelete");
    opens("导入打印记录", clerk, "ImportPrintRecords");
    opens("导出打印记录", known, "ExportPrintRecords");
    add("上传林权证", clerk, [](frmMain&, bar::Tool*) { mFunction::UploadCertificatesToCentral(); });
    // The central register holds every number of the county and the
    // management password: the head only; its own login asks the password.
    opens("管理林权证", head, "frmForestCode");

    // 帮助
    add("联机帮助", any, [](frmMain&, bar::Tool*) { OpenManual(); });
    add("在线帮助", any, [](frmMain&, bar::Tool*) { OpenHelpPage(); });
    opens("关于", any, "frmAbout");

    // 地图工具栏
    add("刷新列表", any, [](frmMain& main, bar::Tool*) { main.LoadTreeView1(true); });
    call("添加", any, &frmMain::AddLayers);
    const struct {
      const char* name;
      int code;
    } modes[] = {{"选择", 0}, {"放大", 1}, {"缩小", 2}, {"漫游", 3},
                 {"信息", 4}, {"测量距离", 5}, {"测量面积", 6}};
    for (const auto& m : modes) add(m.name, any, MapMode(m.code));
    add("变大", any, OneShot(7));
    add("变小", any, OneShot(8));
    add("全屏", any, OneShot(10));
    add("林区全屏", any, ZoomToProjectLayer(true));
    add("林带全屏", any, ZoomToProjectLayer(false));

    // Tools of 正常栏 and 输出 without work in the program.
    for (const char* name : {"变更", "流转", "评估", "抵押", "公益林管护合同"})
      add(name, any, NoWork(QString::fromUtf8(name)));

    // 林户栏 and its submenu 添加小班
    add("林区", clerk, [](frmMain& main, bar::Tool*) { main.AddPatchByCoordinates(true); });
    add("林带", clerk, [](frmMain& main, bar::Tool*) { main.AddPatchByCoordinates(false); });
    add("添加林户", clerk, [](frmMain& main, bar::Tool*) {
      WindowRequest r = RequestFor(main);
      r.EditType = 0;
      r.frm = &main;
      WindowRegistry::Open(QStringLiteral("frmMHAdd"), r, QStringLiteral("添加林户"));
    });
    add("修改林户", known, ForHousehold(QStringLiteral("frmMHAdd"), QStringLiteral("修改林户"), 1));
    add("删除林户", clerk, [](frmMain& main, bar::Tool*) {
      if (main.CurrentHouseholdNode.IsNothing()) return;
      WindowRequest r = RequestFor(main);
      r.SelectID = main.CurrentHouseholdNode.Tag().toString();
      WindowRegistry::Open(QStringLiteral("DeleteHousehold"), r, QStringLiteral("删除林户"));
    });
    add("小班管理", known,
        ForHousehold(QStringLiteral("frmMHMap"), QStringLiteral("小班管理"), -1, true));
    add("合同管理", known, ForHousehold(QStringLiteral("frmHTXXList"), QStringLiteral("合同管理")));
    add("林权证管理", known, ForHousehold(QStringLiteral("frmLQZList"), QStringLiteral("林权证管理")));
    add("附件信息", known, ForHousehold(QStringLiteral("frmMHFJ"), QStringLiteral("附件信息")));

    // 右键菜单小班: the picked patch (the operations re-read it first).
    call("属性信息", any, &frmMain::ShowPatchInfo);
    call("图形信息", clerk, &frmMain::EditPatchShape);
    // The head may delete a patch too; only the household's deletion is the clerk's.
    call("删除小班", known, &frmMain::DeletePatch);
    opens("林权勘查登记表", any, "WritePatchSurveyRegistrationForm");
    opens("林权登记申请表", any, "WritePatchApplicationForm");
    opens("小班调查卡", any, "WritePatchSurveyCard");

    // 数据
    opens("导入图层", clerk, "frmImportLayer1");
    opens("导入档案", clerk, "frmImportFileBJ");
    opens("关联字段", clerk, "frmFieldLink");
    opens("检查属性", clerk, "frmCheckRong", true);
    opens("检查重复合同字号", clerk, "frmCheckRong9");
    opens("检查重复林权证字号", clerk, "frmCheckRong10");
    opens("同步属性", clerk, "frmFieldTB");
    opens("生成产权档案", clerk, "frmCreateCQDA");
    opens("管理产权档案", clerk, "frmCheckRong13");
    // 设置属性
    opens("设置小班号", clerk, "frmFeatureCode");
    opens("设置合同字号", known, "frmHTCode");  // contract numbers: either role
    opens("设置小班面积", clerk, "frmFeatureArea");
    opens("设置小班四至", clerk, "frmFeatureSZ");
    opens("设置图斑编号", clerk, "SyncPatchIDs");
    opens("设置组社", clerk, "frmCheckRong11", true);
    opens("设置小地名", clerk, "frmCheckRong12", true);
    opens("设置林种", clerk, "frmCheckRong5", true);
    opens("设置优势树种", clerk, "frmCheckRong8", true);
    opens("设置树种组成", clerk, "frmCheckRong6", true);
    opens("设置使用期限", clerk, "frmCheckRong7");
    opens("设置注记", clerk, "frmCheckRong2", true);
    opens("设置调查时间", clerk, "frmCheckRong4", true);
    opens("设置调查人", clerk, "frmCheckRong3", true);
    // 拓扑处理
    opens("要素顺序", clerk, "SetPointsOrder");
    opens("重叠要素", clerk, "DeleteEqualFeatures");
    const auto tolerance = [&](const char* name, const char* repair) {
      add(name, clerk, WithTolerance(QString::fromUtf8(repair), QString::fromUtf8(name)));
    };
    tolerance("一个要素的重叠坐标", "DeleteEqualPoint_Feature");
    tolerance("一个图层的重叠坐标", "DeleteEqualPoint_Layer");
    tolerance("全部处理", "RepairMap");
    // 编辑图斑: the editing engine's tools on the project layers. A tool
    // on the other layer binds the engine to it anew (the selection goes).
    const struct {
      const char* name;
      bool polygons;
      int mode;
    } editModes[] = {{"选择图斑", true, 1},   {"选择林带", false, 1},
                     {"绘制多边形", true, 7}, {"绘制矩形", true, 8}, {"绘制圆", true, 9},
                     {"分割图斑", true, 14},  {"补全图斑", true, 21}, {"剪断林带", false, 11},
                     {"延长林带", false, 13}};
    for (const auto& m : editModes) add(m.name, clerk, EditMode(m.polygons, m.mode));
    add("编辑拐点", clerk, [](frmMain& main, bar::Tool*) {
      // Vertices of the patch layer the selection is on, 林区 by default.
      const bool lines = main.MoEdit1().EditMapLayer().ShapeType() == mo::moShapeTypeLine &&
                         main.MoEdit1().EditFeatures().Count() > 0;
      if (!main.BindPatchEditing(!lines)) return;
      main.TakeMapMouseForEditing();
      main.MoEdit1().SetUserAction(2);
    });
    const struct {
      const char* name;
      bool polygons;
      bool (MoEdit::*operation)();
    } editOperations[] = {{"合并图斑", true, &MoEdit::UnionPolygon},
                          {"相交图斑", true, &MoEdit::IntersectPolygon},
                          {"相减图斑", true, &MoEdit::DifferencePolygon},
                          {"异或图斑", true, &MoEdit::CombinePolygon},
                          {"拆分图斑", true, &MoEdit::PullPolygon},
                          {"反转林带", false, &MoEdit::ReverseLine},
                          {"连接林带", false, &MoEdit::JoinLine},
                          {"拆分林带", false, &MoEdit::PullLine}};
    for (const auto& o : editOperations) add(o.name, clerk, EditSelection(o.polygons, o.operation));
    add("结束编辑", clerk, [](frmMain& main, bar::Tool*) {
      if (main.MoEdit1().MayDiscardListEdits()) main.MoEdit1().SetUserAction(0);
    });

    // 查询
    opens("查询图斑", any, "MoSelect", true);
    opens("没有林户的小班", any, "frmSelectFP", true);
    opens("没有小班号的小班", any, "frmSelectXBH", true);
    opens("没有小班面积的小班", any, "frmSelectXBMJ", true);
    opens("没有合同字号的小班", any, "frmSelectHT", true);
    opens("没有林权证字号的小班", any, "frmSelectLQZ", true);

    // 输出
    opens("受理林权登记申请登记表", any, "frmExportSL");
    opens("林地使用权公示表", any, "frmExportGS");
    opens("林权证发放登记表", any, "frmExportFF");
    opens("林权登记台帐表", any, "frmExportTZ");
    opens("苏木镇林权数据统计表", any, "frmExportTJSMZ");
    opens("旗县林权数据统计表", any, "frmExportTJQX");
    opens("输出林权勘查登记表", any, "frmExportKC");
    opens("输出林权登记申请表", any, "frmExportSQ");
    opens("输出小班调查卡", any, "frmExportDC");
    opens("输出承包合同", any, "frmExportHT");
    opens("公益林明细表", any, "frmExportGYL");
    opens("打印地图", any, "MoPrintMap", true);
    opens("导出三维数据", any, "MoKml", true);
    opens("产权档案", any, "frmExportCQDA");

    // 工具
    opens("坐标定位", any, "frmOrientation", true);
    opens("坐标系统转换", any, "frmSite");
    opens("文件坐标系统", any, "frmManageProjection");
    opens("工程坐标系统", clerk, "frmSetProjectProjection");
    opens("GPX阅读器", any, "frmGPXReader", true);
    opens("KML阅读器", any, "frmKMLReader", true);
    opens("CAD阅读器", any, "frmCADReader");
    opens("三维浏览", any, "frmGoogleEarth");
    opens("工程版本转换", clerk, "frmConvertVersion");
    // No bar carries it: reached by its name only.
    opens("批量导入数据", clerk, "frmImportData", true);

    // 设置
    opens("词典管理", known, "frmDic");
    opens("地区管理", known, "frmMHDQGL");
    opens("系统坐标系统", known, "frmSetSysProjection");
    opens("输出坐标格式", known, "frmExportSiteFormat");
    // The accounts of the installation: the head's.
    opens("用户管理", head, "frmUserManage");
    return t;
  }();
  return table;
}

}  // namespace

void frmMain::ActiveBar31_ToolClick(bar::Tool* tool) {
  if (tool) RunCommand(tool->Name(), tool);
}

void frmMain::RunCommand(const QString& name, bar::Tool* tool) {
  if (RunStatusCommand(name)) return;
  const auto it = Commands().constFind(name);
  if (it == Commands().constEnd()) return;  // menu titles, separators, panes, …
  if (!Allowed(it->who)) return;
  it->run(*this, tool);
}

QStringList frmMain::CommandNames() {
  QStringList names = Commands().keys();
  names.sort();
  return names;
}
