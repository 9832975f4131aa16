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
#include <QStringList>
#include <memory>
#include <optional>

#include "coordwin/MainWindowLink.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"

class DialogStartFolder;
class frmLegend;
class frmTreeView;
class MoCompass;
class MoMapScroll;
class MoScaleBar;
class MoShowControl;
class ProjectLock;
class QPainter;
class VBFileLink;

namespace bar {
class ActiveBar;
class Tool;
}  // namespace bar
namespace bar {
class Band;
}  // namespace bar
namespace mo {
class Map;
class Recordset;
}  // namespace mo
namespace win {
class SingleInstance;
}

class MoEdit;

class QCloseEvent;

class frmMain : public QMainWindow, public MainWindowLink {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;
  // 关闭工程: every open editor with edits asks first; the project stays
  // open when one keeps them.
  void CloseProjectAsked();

  // ---- start-up and user context ---------------------------------------
  // The start-up steps; false when the program is to end (another copy
  // runs, the system database, the scratch folder or the layer standards
  // fail). The window stays disabled.
  bool Form_Load();
  // Applies a user context (also a changed one later in the run);
  // `userID` is the account's 用户管理.编号.
  void ApplyUserContext(const QString& countyName, const QString& countyCode,
                        const QString& unitName, const QString& userName, const QString& role,
                        int userID = 0);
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
  // A relative `path` is taken from the current folder and kept absolute.
  void OpenProjectFile(const QString& path, bool isNew, bool prompt) override;
  void CloseProject() override;
  QString ProjectPath() const override { return mProjectPath; }
  // What of the open project cannot be written ("工程数据库", "林区图层",
  // "林带图层"), as found when it opened; empty when all can. Such a project
  // is open read-only: it is shown, but nothing is written into it.
  const QStringList& ReadOnlyParts() const { return mReadOnlyParts; }
  // Whether the open project database takes a write now (tried in a
  // transaction that is rolled back).
  static bool ProjectDatabaseWritable();
  mo::Map* Map1() override { return mMap; }
  frmLegend* frmLegend1() override { return mLegend; }

  // ---- recent-project list -------------------------------------------------
  static QString ProjectListPath();  // <program folder>/Model/ProjectList.ini
  // Drops the entries whose file is gone. The list has no length limit; it
  // is read, checked and shown in time linear in its length.
  void TestProjectList();
  void AddProjectToList(const QString& path);
  void LoadRecentProjects();
  void OpenProjectOfList(bool openLink, bool openLast);

  // ---- commands (frmMainCommands.cpp) -------------------------------------------
  // Runs the command of a tool by its name, compared exactly; a name of no
  // command does nothing. Commands whose window or operation is not in the
  // program yet say so (WindowRegistry).
  void ActiveBar31_ToolClick(bar::Tool* tool);
  // The same by name (the tool is passed for 工程列表 and the edit tool).
  void RunCommand(const QString& name, bar::Tool* tool = nullptr);
  // The names that have a command here (without the status commands).
  static QStringList CommandNames();

  // ---- navigation pages and tool states ------------------------------------------
  // Pages, menus and tools for the role and whether a project is open; the
  // page band and the current page by `open`.
  void ApplyRoleAndProject(bool open);
  // Hides the six page tool bands and shows `band` ("" for none).
  void ShowStatusBand(const QString& band);
  // Checks the map-mode tool `tool` of 地图工具栏 alone.
  void CheckMapTool(const QString& tool);
  // The page change of 导航栏: the page's band, and the selected household
  // carried between the household tree and the certificate trees.
  void ActiveBar31_ChildBandChange(bar::Band* page);
  // The map tool fell back to selecting: 选择 is clicked when not checked.
  void MoShowControl1_ControlTypeChange(int& pControlType);
  // The page current when the bar last settled.
  QString LastPage() const { return mLastPage; }
  // The tree pages 1 林户列表, 2 申请, 3 待审批, 4 待打印, 5 正常, 6 注销: the
  // name of one (for 2…6 also the status its tree lists), the number of a
  // page's name (0 for any other page) and its tree (null for another number).
  static QString TreePageName(int tree);
  static int TreePageNumber(const QString& page);
  ctl::TreeView* TreeOfPage(int tree) const;

  // ---- certificate status commands and approval (frmMainStatus.cpp) ------------
  // Runs `name` when it is a command of the five page bands (申请材料, 提交,
  // 审批, 不审批, 打印林权证, 重新审批, 注销, 重新打印, 重新申请, 回复正常,
  // 删除记录); false for any other name.
  bool RunStatusCommand(const QString& name);
  // The certificates ticked on the current navigation page, in node order,
  // each once; none when that page is not a certificate page.
  QStringList CheckedCertificatesOfCurrentPage() const;
  // 审批: the checked certificates of TreeView3 numbered from the central
  // database behind the management password.
  void ApproveCertificates();
  // The trees of 待打印 and 正常 loaded again, after the print window has
  // changed a certificate's status.
  void ReloadPrintTrees();

  // ---- tree events and map selection (frmMainSelection.cpp) ---------------------
  // Connects the trees' and the map's events to the handlers below.
  void ConnectSelectionEvents();
  // Selects, zooms to and highlights every patch of a household (of a
  // certificate).
  void SelectHouseholdPatches(const QString& id);
  void SelectCertificatePatches(const QString& id);
  void TreeView1_NodeClick(ctl::Node node);
  void TreeView1_DblClick();
  // The tags of the selected node of tree `tree` (1 … 6) and of the nodes
  // above it, the node's first; empty with no selection.
  QStringList SelectedPlace(int tree) const;
  // Selects and shows (parents expanded, scrolled into view) the first node
  // of tree `tree` whose tag is one of `tags`, tried in order, so that a
  // reloaded tree keeps its place; a household node of the household tree is
  // chosen as a click chooses it. Nothing when none of them is there.
  void ShowTreeNode(int tree, const QStringList& tags);
  // The handlers of the certificate trees TreeView2 … TreeView6 (`tree` 2…6),
  // all alike.
  void CertificateTree_NodeCheck(int tree, ctl::Node node);
  void CertificateTree_NodeClick(int tree, ctl::Node node);
  void CertificateTree_DblClick(int tree);
  // The main map's events: the pick of a patch (tool 选择), which replaces
  // the selected household's or certificate's patches, so that only the
  // current selection is drawn red; the red highlight; the cursor position
  // in the status bar.
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);
  void Map1_MouseMove(int button, int shift, double x, double y);
  // The shape the red highlight draws for the picked patch: as stored, or,
  // while the precise editor modifies that patch, as its list gives it now.
  mo::Shape PickedPatchHighlight() const;
  // ---- the picked patch and added layers (frmMainPatch.cpp) -----------------------
  // The project layer of the picked patch (SelectRecordset) by its shape
  // type; null without a picked patch, or for a patch without geometry or
  // with a point.
  mo::MapLayer* SelectedPatchLayer();
  // The 图斑编号 of the picked patch, "" without one.
  QString SelectedPatchID() const;
  // Reads the picked patch again from its layer, so that a command works on
  // current data, and centres the map on it (unless `centre` is false: the
  // Word forms leave the view as it is); the selection becomes empty when
  // the patch is gone. The highlight is redrawn either way.
  void RefindSelectedPatch(bool centre = true);
  // 属性信息: a new attribute window on the picked patch (several may be open).
  void ShowPatchInfo();
  // 删除小班: the picked patch out of the register and its layer.
  void DeletePatch();
  // Deletes the patch `patchId` from the register and both project layers
  // (asking first); true when it went.
  bool DeletePatchByID(const QString& patchId);
  // The editing engine of the main map, made on first use and kept for the
  // run.
  MoEdit& MoEdit1();
  // Binds the editing engine to the main map and the layer of the picked
  // patch (polygon or line). False without a picked patch or its shape.
  bool StartPatchEdit();
  // Binds the editing engine to 林区 (`polygons`) or 林带 for the tools of
  // 编辑图斑; an engine already on that layer keeps its selection. False
  // while the layer is not open.
  bool BindPatchEditing(bool polygons);
  // After a command that changed households, patches or certificates: the
  // household tree and the certificate trees of the role's pages show the
  // register again, only their changed nodes touched, with their counts.
  void RefreshRegisterTrees();
  // The map tools and the tools of 编辑图斑 share the main map's mouse: an
  // editing tool takes it (the map tool falls back to 选择, so that no click
  // also zooms or pans), and a map tool ends the editing tool (its
  // selection stays; the precise editor's modes are left to it).
  void TakeMapMouseForEditing();
  void EndPatchEditTool();
  // 图形信息: the picked patch into the precise editor (precise modify).
  void EditPatchShape();
  // 林区 / 林带: a new patch of the polygon or line layer typed or clicked
  // in the precise editor (precise add).
  void AddPatchByCoordinates(bool polygon);
  // The boundary-point list of a patch ("面" in the polygon layer, else the
  // line layer), columns cut before lines 16 and 31 (GetPoints), 11 and 21
  // (GetPoints3) or halfway (GetPoints2); "" without the feature.
  QString GetPoints(const QString& MapID, const QString& MapType) const;
  QString GetPoints2(const QString& MapID, const QString& MapType) const;
  QString GetPoints3(const QString& MapID, const QString& MapType) const;
  // The features listed by the project's saved query 图斑删除 (column 编号)
  // out of the line and the polygon layer; no registry row is touched.
  // Nothing happens without the query or its rows.
  void DeleteQueriedPatches();
  // 添加: shapefiles and images chosen on disk put on top of the map; files
  // that are in the map already are skipped.
  void AddLayers();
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
  // The household node of TreeView1 clicked last; Nothing when none.
  ctl::Node CurrentHouseholdNode;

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
  // map or added to it; false (after the message) when it fails. A layer
  // that cannot be written is taken, and `readOnlyPart` goes into the parts
  // that make the project read-only.
  bool TakeProjectLayer(const QString& file, std::optional<mo::MapLayer>* member,
                        const QString& loadFailed, const QString& readOnlyPart, bool prompt);
  void Tell(const QString& text, bool prompt) const;

  mo::Map* mMap = nullptr;
  frmLegend* mLegend = nullptr;
  QList<frmTreeView*> mPanes;
  std::unique_ptr<MoScaleBar> mScaleBar;
  std::unique_ptr<MoCompass> mCompass;
  std::unique_ptr<MoMapScroll> mMapScroll;
  std::unique_ptr<VBFileLink> mFileLink;
  MoEdit* mEdit = nullptr;  // a child of the window
  std::unique_ptr<win::SingleInstance> mInstance;
  // The file dialogs start in the open project's folder.
  std::unique_ptr<DialogStartFolder> mDialogFolder;
  QString mProjectPath;
  QStringList mReadOnlyParts;
  // The lock of the open project's folder (held while this installation
  // writes it), and the layers held read-only where another one does.
  std::unique_ptr<ProjectLock> mProjectLock;
  QStringList mHeldLayers;
  QString mLastPage;

 protected:
  // 退出 and the close box: every open editor with edits asks first.
  void closeEvent(QCloseEvent* event) override;
};
