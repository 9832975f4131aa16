#pragma once
// The main window: started once per run. Form_Load makes sure one copy
// runs, opens the system database, registers the project file type, prepares
// the scratch folder and the shared services, docks the six tree panes and
// the layer list into the navigation pages and puts the map, its tool
// controller, scale bar and north arrow in place; the window then waits,
// hidden and disabled, for ApplyUserContext, which shows it, keeps the
// county boundary layer of the county in the map and opens a project.
//
// A project is a folder holding a project database (.fpd) and the patch
// layers 林区.shp and 林带.shp; OpenProjectFile is the one way in.
// The recent-project list Model/ProjectList.ini (most recent last) feeds
// the popup band 最近工程 and the project opened with the first context.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "coords/windows/MainWindowLink.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"

class frmLegend;
class frmTreeView;
class MoCompass;
class MoScaleBar;
class MoShowControl;
class VBFileLink;

namespace bar {
class ActiveBar;
class Tool;
}  // namespace bar
namespace ctl {
class Node;
class TreeView;
}  // namespace ctl
namespace mo {
class Map;
class Recordset;
}  // namespace mo
namespace win {
class SingleInstance;
}

class frmMain : public QMainWindow, public MainWindowLink {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // ---- start-up and user context ---------------------------------------
  // The start-up steps; false when the program is to end (another copy
  // runs, the system database, the scratch folder or the layer standards
  // fail). The window stays disabled.
  bool Form_Load();
  // Applies a user context (also a changed one later in the run).
  void ApplyUserContext(const QString& countyName, const QString& countyCode,
                        const QString& unitName, const QString& userName, const QString& role);
  // Cuts the county out of Model/旗县界线.shp into Model/注册旗县.shp with its
  // symbol file and puts it at the bottom of the map; false when the cut
  // failed on the way (the map then keeps the county layer it holds).
  bool BuildCountyLayer(const QString& countyCode);
  // Puts Model/注册旗县.shp into the map unless it is there.
  void AddCountyLayer();
  // Tells the layer list the county layer and the project layers.
  void SetProtectedLayers();

  // ---- projects ------------------------------------------------------------
  void NewProject();
  void OpenProject();
  void OpenProjectFile(const QString& path, bool isNew, bool prompt) override;
  void CloseProject() override;
  QString ProjectPath() const override { return mProjectPath; }
  mo::Map* Map1() override { return mMap; }
  frmLegend* frmLegend1() override { return mLegend; }

  // ---- recent-project list -------------------------------------------------
  static QString ProjectListPath();  // <program folder>/Model/ProjectList.ini
  void TestProjectList();
  void AddProjectToList(const QString& path);
  void LoadRecentProjects();
  void OpenProjectOfList(bool openLink, bool openLast);

  // ---- commands ------------------------------------------------------------
  // Runs a command by its tool's name (the tool is passed for 工程列表).
  void ActiveBar31_ToolClick(bar::Tool* tool);
  void RunCommand(const QString& name, bar::Tool* tool = nullptr);

  // Pages and tools for the role and whether a project is open. For now:
  // the tree pages show only with an open project, those of the role.
  void ApplyRoleAndProject(bool open);
  // Fill the household tree and the trees of the pages 申请, 待审批, 待打印,
  // 正常 and 注销; with LoadNext the household tree starts the chain of the
  // role's trees under the start progress window (see TreeLoaders.h).
  void LoadTreeView1(bool LoadNext);
  void LoadTreeView2(bool LoadNext);
  void LoadTreeView3(bool LoadNext);
  void LoadTreeView4(bool LoadNext);
  void LoadTreeView5(bool LoadNext);
  void LoadTreeView6(bool LoadNext);
  // The household tools of band 林户栏 work only on a selected household
  // (CurrentHouseholdNode).
  void EnableHouseholdTools();

  // The data file of a map layer: tag, name and ".shp".
  static QString LayerDataFile(const mo::Layer& layer);
  // <program folder>/Model/注册旗县.shp
  static QString CountyLayerPath();

  // ---- members shared with the rest of the register -------------------------
  bar::ActiveBar* ActiveBar31 = nullptr;
  ctl::TreeView* TreeView1 = nullptr;
  ctl::TreeView* TreeView2 = nullptr;
  ctl::TreeView* TreeView3 = nullptr;
  ctl::TreeView* TreeView4 = nullptr;
  ctl::TreeView* TreeView5 = nullptr;
  ctl::TreeView* TreeView6 = nullptr;
  MoShowControl* MoShowControl1 = nullptr;
  std::optional<mo::MapLayer> ProjectMapLayerPolygon;
  std::optional<mo::MapLayer> ProjectMapLayerLine;
  std::shared_ptr<mo::Recordset> SelectRecordset;
  std::shared_ptr<mo::Recordset> SelectPolygonRecordset;
  std::shared_ptr<mo::Recordset> SelectLineRecordset;
  ctl::Node* CurrentHouseholdNode = nullptr;

  MoScaleBar* ScaleBar() const { return mScaleBar.get(); }
  MoCompass* Compass() const { return mCompass.get(); }
  // The tree panes, in page order.
  QList<frmTreeView*> TreePanes() const { return mPanes; }

 private:
  bool AskOtherCopyToQuit();
  VBFileLink& FileLink();
  void LinkFileType();
  // The first map layer whose data file is `file` exactly; -1 for none.
  int LayerIndexOfFile(const QString& file) const;
  // Steps 10/11 of the opening: the project layer of `file`, taken from the
  // map or added to it; false (after the message) when it fails.
  bool TakeProjectLayer(const QString& file, std::optional<mo::MapLayer>* member,
                        const QString& loadFailed, const QString& notEditable, bool prompt);
  void Tell(const QString& text, bool prompt) const;

  mo::Map* mMap = nullptr;
  frmLegend* mLegend = nullptr;
  QList<frmTreeView*> mPanes;
  std::unique_ptr<MoScaleBar> mScaleBar;
  std::unique_ptr<MoCompass> mCompass;
  std::unique_ptr<VBFileLink> mFileLink;
  std::unique_ptr<win::SingleInstance> mInstance;
  QString mProjectPath;
};
