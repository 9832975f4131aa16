// The windows and operations of other parts of the program that the main
// window's commands open, registered by name (see WindowRegistry.h). A part
// that lands adds its line here.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "app/WindowRegistry.h"
#include "app/frmAbout.h"
#include "app/frmChangePassword.h"
#include "app/frmConvertVersion.h"
#include "app/frmForestCode.h"
#include "app/frmProjectTransfer.h"
#include "app/frmMain.h"
#include "app/frmUserManage.h"
#include "coordwin/frmExportSiteFormat.h"
#include "coordwin/frmManageProjection.h"
#include "coordwin/frmSetProjectProjection.h"
#include "coordwin/frmSetSysProjection.h"
#include "coordwin/frmSite.h"
#include "data/Roles.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "documents/certificate/frmPrintLQZ.h"
#include "documents/registers/frmExportCQDA.h"
#include "documents/registers/frmExportGS.h"
#include "documents/registers/frmExportGYL.h"
#include "documents/registers/frmExportRegisters.h"
#include "documents/registers/frmExportHT.h"
#include "documents/registers/frmExportPatchForms.h"
#include "documents/word/ContractDoc.h"
#include "documents/word/PatchForms.h"
#include "editing/MoRepairLayer.h"
#include "editing/frmExactEdit.h"
#include "editing/frmImportData.h"
#include "gps/frmGPXReader.h"
#include "gps/frmGPXSelect.h"
#include "import/frmImportFileBJ.h"
#include "import/frmImportLayer1.h"
#include "kml/MoKml.h"
#include "kml/frmKMLSelect.h"
#include "kml/frmGoogleEarth.h"
#include "kml/frmKMLReader.h"
#include "kml/frmSetKMLSymbol.h"
#include "map/core/MoOneRecordset.h"
#include "map/core/MoShowControl.h"
#include "map/display/frmSetMOSymbol.h"
#include "map/windows/frmCADReader.h"
#include "output/MoPrintMap.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "query/MoMapInfo.h"
#include "query/MoSelect.h"
#include "query/frmOrientation.h"
#include "registry/PatchValueWindows.h"
#include "registry/PrintRecordBackup.h"
#include "standards/MoLayerStandard.h"
#include "registry/frmLQZID.h"
#include "registry/frmFeatureCode.h"
#include "registry/frmFieldLink.h"
#include "registry/frmFieldTB.h"
#include "registry/frmFileSQ.h"
#include "registry/frmSelectIncomplete.h"
#include "query/FieldEditing.h"
#include "query/frmInfoEdit.h"
#include "query/frmInfoEditPic.h"
#include "query/frmMapTable.h"
#include "query/frmInfo.h"
#include "registry/Deletion.h"
#include "registry/frmDic.h"
#include "registry/MapWindowLink.h"
#include "registry/PatchIds.h"
#include "registry/frmCreateCQDA.h"
#include "registry/frmHTCode.h"
#include "registry/frmFeatureInfo.h"
#include "registry/frmHTXXList.h"
#include "registry/frmLQZ.h"
#include "registry/frmLQZList.h"
#include "registry/frmMHAdd.h"
#include "registry/frmMHFJ.h"
#include "registry/frmMHDQGL.h"
#include "registry/frmMHMap.h"
#include "checks/frmCheckRong.h"
#include "checks/frmCheckRongBatch.h"
#include "checks/frmCheckRongDuplicates.h"
#include "checks/frmCheckRongTerms.h"

namespace {

// Shows the one instance `window` modeless, owned by the main window.
void ShowOwned(QWidget* window, frmMain* main) {
  if (main && window->parentWidget() != main) window->setParent(main, window->windowFlags() | Qt::Window);
  window->show();
  window->raise();
  window->activateWindow();
}

// The program's main window (the windows above take it from their
// request; the identify window's hooks have none).
frmMain* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<frmMain*>(w)) return main;
  return nullptr;
}

// What the register's map windows ask of the main window.
MapWindowLink MapLink(frmMain* main) {
  MapWindowLink link;
  link.PolygonLayer = [main]() -> mo::MapLayer* {
    return main->ProjectMapLayerPolygon ? &*main->ProjectMapLayerPolygon : nullptr;
  };
  link.LineLayer = [main]() -> mo::MapLayer* {
    return main->ProjectMapLayerLine ? &*main->ProjectMapLayerLine : nullptr;
  };
  link.ClearSelection = [main] {
    main->SelectRecordset.reset();
    main->SelectPolygonRecordset.reset();
    main->SelectLineRecordset.reset();
  };
  link.SelectToolChecked = [main] {
    bar::Band* band = main->ActiveBar31->Bands(QStringLiteral("地图工具栏"));
    bar::Tool* tool = band ? band->Tools(QStringLiteral("选择")) : nullptr;
    return tool && tool->Checked();
  };
  link.AutoSet = [main] {
    if (main->MoShowControl1) main->MoShowControl1->AutoSet();
  };
  return link;
}

// The Word forms of the picked patch, read again from its layer first; the
// writer with its hidden maps is kept for the main window's life.
void WritePatchForm(frmMain* main,
                    QString (PatchForms::*write)(const PatchForms::LayerRef&, const PatchForms::LayerRef&,
                                                 const QString&)) {
  // The map stays where the user left it.
  main->RefindSelectedPatch(false);
  const QString id = main->SelectedPatchID();
  if (id.isEmpty()) return;
  static QPointer<PatchForms> forms;
  if (!forms) forms = new PatchForms(main);
  (forms->*write)(main->ProjectMapLayerPolygon, main->ProjectMapLayerLine, id);
}

// The village forms read the main window's project layers as they stand
// when an export runs.
void UseProjectLayers(frmMain* main) {
  frmExportPatchForm::Layers() = [m = QPointer<frmMain>(main)] {
    if (!m) return frmExportPatchForm::ProjectLayers{};
    return frmExportPatchForm::ProjectLayers{m->ProjectMapLayerPolygon, m->ProjectMapLayerLine};
  };
}

}  // namespace

void RegisterProvidedWindows() {
  using WindowRegistry::Register;
  Register(QStringLiteral("frmAbout"), [](const WindowRequest& r) {
    static QPointer<frmAbout> about;
    if (!about) about = new frmAbout(r.main);
    ShowOwned(about, r.main);
  });
  Register(QStringLiteral("frmSite"), [](const WindowRequest& r) { frmSite::ShowForm(r.main); });
  Register(QStringLiteral("frmImportData"),
           [](const WindowRequest& r) { frmImportData::ShowWindow(r.main, r.Map1); });
  Register(QStringLiteral("frmManageProjection"),
           [](const WindowRequest& r) { ShowOwned(&frmManageProjection::Instance(), r.main); });
  Register(QStringLiteral("frmSetProjectProjection"),
           [](const WindowRequest& r) { ShowOwned(&frmSetProjectProjection::Instance(), r.main); });
  Register(QStringLiteral("frmSetSysProjection"),
           [](const WindowRequest& r) { ShowOwned(&frmSetSysProjection::Instance(), r.main); });
  Register(QStringLiteral("frmExportSiteFormat"),
           [](const WindowRequest& r) { ShowOwned(&frmExportSiteFormat::Instance(), r.main); });
  Register(QStringLiteral("frmConvertVersion"),
           [](const WindowRequest& r) { frmConvertVersion::Instance().ShowFor(r.main, QString()); });
  // The accounts: the head's window, and the password of the user logged in.
  Register(QStringLiteral("frmUserManage"),
           [](const WindowRequest& r) { frmUserManage::ShowWindow(r.main); });
  Register(QStringLiteral("frmChangePassword"), [](const WindowRequest& r) {
    frmChangePassword w(r.main);
    w.ADO1 = &myDbSystem();
    w.LoginUserID = myUserID();
    w.exec();
  });
  // The central register of certificate numbers, the print-record backup,
  // the number ranges and the projects moved by region.
  Register(QStringLiteral("frmForestCode"), [](const WindowRequest& r) { frmForestCode::ShowWindow(r.main); });
  Register(QStringLiteral("ExportPrintRecords"),
           [](const WindowRequest&) { PrintRecordBackup::ExportPrintRecords(); });
  Register(QStringLiteral("ImportPrintRecords"), [](const WindowRequest& r) {
    if (PrintRecordBackup::ImportPrintRecords() && r.main) r.main->LoadTreeView4(true);
  });
  Register(QStringLiteral("frmLQZID"), [](const WindowRequest& r) { frmLQZID::ShowWindow(r.main); });
  Register(QStringLiteral("frmProjectImport"), [](const WindowRequest& r) { frmProjectImport::ShowWindow(r.main); });
  Register(QStringLiteral("frmProjectExport"), [](const WindowRequest& r) { frmProjectExport::ShowWindow(r.main); });
  Register(QStringLiteral("frmProjectDelete"), [](const WindowRequest& r) { frmProjectDelete::ShowWindow(r.main); });
  // The register's windows.
  Register(QStringLiteral("frmDic"), [](const WindowRequest& r) { frmDic::ShowWindow(r.main); });
  // 添加林户 and 修改林户: the household window; each save reloads the
  // household tree (not the certificate trees) and selects the household
  // saved, so that the clerk finds it at once.
  Register(QStringLiteral("frmMHAdd"), [](const WindowRequest& r) {
    QPointer<frmMain> main = r.main;
    frmMHAdd::ShowFor(
        main, r.EditType, r.SelectID,
        [main](const QString& id) {
          if (!main) return;
          main->LoadTreeView1(false);
          main->ShowTreeNode(1, {id});
        },
        [main] {
          QList<const mo::MapLayer*> layers;
          if (main && main->ProjectMapLayerPolygon) layers << &*main->ProjectMapLayerPolygon;
          if (main && main->ProjectMapLayerLine) layers << &*main->ProjectMapLayerLine;
          return layers;
        });
  });
  // 属性信息: a new attribute window on the picked patch each time; it asks
  // for the project layers when it needs them, as the project may change
  // while it is open.
  Register(QStringLiteral("frmFeatureInfo"), [](const WindowRequest& r) {
    frmMain* main = r.main;
    frmFeatureInfo::Open(
        main, r.SelectID,
        [main]() -> const mo::MapLayer* {
          return main->ProjectMapLayerPolygon ? &*main->ProjectMapLayerPolygon : nullptr;
        },
        [main]() -> const mo::MapLayer* {
          return main->ProjectMapLayerLine ? &*main->ProjectMapLayerLine : nullptr;
        });
  });
  // 小班管理: the household's patch list, patches picked on the main map.
  Register(QStringLiteral("frmMHMap"), [](const WindowRequest& r) {
    frmMHMap::ShowFor(r.main, r.SelectID, r.Map1, MapLink(r.main));
  });
  // 合同管理: the selected household's contracts; the contract editor
  // highlights its patches on the main map.
  Register(QStringLiteral("frmHTXXList"), [](const WindowRequest& r) {
    frmHTXXList::ShowFor(r.main, r.SelectID, r.Map1 ? r.Map1 : r.main->Map1(), MapLink(r.main));
  });
  // 打印 of the contract list: the contract's document handed to the user.
  frmHTXXList::SetContractPrinter(&mFunction::ShowContractDoc);
  // 输出承包合同: the contract documents of a village.
  Register(QStringLiteral("frmExportHT"), [](const WindowRequest& r) { frmExportHT::ShowWindow(r.main); });
  // 输出林权登记申请表, 输出小班调查卡, 输出林权勘查登记表: the Word forms of a
  // village's patches, drawn from the main window's project layers.
  Register(QStringLiteral("frmExportSQ"), [](const WindowRequest& r) {
    UseProjectLayers(r.main);
    frmExportSQ::ShowWindow(r.main);
  });
  Register(QStringLiteral("frmExportDC"), [](const WindowRequest& r) {
    UseProjectLayers(r.main);
    frmExportDC::ShowWindow(r.main);
  });
  Register(QStringLiteral("frmExportKC"), [](const WindowRequest& r) {
    UseProjectLayers(r.main);
    frmExportKC::ShowWindow(r.main);
  });
  // 林权证管理 and the certificate trees' double click: the certificate list
  // of the selected household and one certificate with its patches on the map.
  Register(QStringLiteral("frmLQZList"), [](const WindowRequest& r) {
    frmLQZList::ShowFor(r.main, r.SelectID, r.main->Map1(), MapLink(r.main));
  });
  Register(QStringLiteral("frmLQZ"), [](const WindowRequest& r) {
    frmLQZ::ShowFor(r.main, r.SelectID, r.isOne, r.Map1 ? r.Map1 : r.main->Map1(), MapLink(r.main));
  });
  // 打印林权证: the booklet of the certificate picked in 待打印.
  Register(QStringLiteral("frmPrintLQZ"), [](const WindowRequest& r) {
    frmPrintLQZ* window = frmPrintLQZ::ShowFor(r.main, r.SelectID, MapLink(r.main));
    if (window && r.main)
      QObject::connect(window, &frmPrintLQZ::CertificateStatusChanged, r.main,
                       &frmMain::ReloadPrintTrees, Qt::UniqueConnection);
  });
  // 林地使用权公示表: the public-notice workbook of a township or village.
  Register(QStringLiteral("frmExportGS"), [](const WindowRequest& r) { frmExportGS::ShowWindow(r.main); });
  // The registers of a township's villages, the statistics of the county and
  // of its townships, and the public-welfare forest workbook.
  Register(QStringLiteral("frmExportFF"),
           [](const WindowRequest& r) { RegisterExportWindow::ShowWindow<frmExportFF>(r.main); });
  Register(QStringLiteral("frmExportSL"),
           [](const WindowRequest& r) { RegisterExportWindow::ShowWindow<frmExportSL>(r.main); });
  Register(QStringLiteral("frmExportTZ"),
           [](const WindowRequest& r) { RegisterExportWindow::ShowWindow<frmExportTZ>(r.main); });
  Register(QStringLiteral("frmExportTJSMZ"),
           [](const WindowRequest& r) { RegisterExportWindow::ShowWindow<frmExportTJSMZ>(r.main); });
  Register(QStringLiteral("frmExportTJQX"),
           [](const WindowRequest& r) { RegisterExportWindow::ShowWindow<frmExportTJQX>(r.main); });
  Register(QStringLiteral("frmExportGYL"), [](const WindowRequest& r) {
    frmExportGYL::Layers() = [m = QPointer<frmMain>(r.main)] {
      if (!m) return frmExportGYL::ProjectLayers{};
      return frmExportGYL::ProjectLayers{m->ProjectMapLayerPolygon, m->ProjectMapLayerLine};
    };
    frmExportGYL::ShowWindow(r.main);
  });
  Register(QStringLiteral("frmMHFJ"), [](const WindowRequest& r) { frmMHFJ::ShowFor(r.main, r.SelectID); });
  // 删除林户: the selected household with everything that hangs on it; then
  // the household tree again and no household or patch selected.
  Register(QStringLiteral("DeleteHousehold"), [](const WindowRequest& r) {
    frmMain& main = *r.main;
    if (main.CurrentHouseholdNode.IsNothing()) return;
    mo::MapLayer* polygons = main.ProjectMapLayerPolygon ? &*main.ProjectMapLayerPolygon : nullptr;
    mo::MapLayer* lines = main.ProjectMapLayerLine ? &*main.ProjectMapLayerLine : nullptr;
    if (!mFunction::DeleteHousehold(r.SelectID, main.CurrentHouseholdNode.Text(), polygons, lines))
      return;
    main.LoadTreeView1(false);
    main.CurrentHouseholdNode = ctl::Node();
    main.EnableHouseholdTools();
    main.SelectRecordset.reset();
    main.SelectPolygonRecordset.reset();
    main.SelectLineRecordset.reset();
    if (main.Map1()) main.Map1()->Refresh();
  });
  // 设置合同字号: the contracts being applied for, numbered per village and form.
  Register(QStringLiteral("frmHTCode"), [](const WindowRequest& r) { frmHTCode::ShowWindow(r.main); });
  // The property archives: the archive numbers, the export and the regions.
  frmCreateCQDA::ExportWindow() = [](QWidget* owner) { frmExportCQDA::ShowWindow(owner); };
  Register(QStringLiteral("frmCreateCQDA"), [](const WindowRequest& r) { frmCreateCQDA::ShowWindow(r.main); });
  Register(QStringLiteral("frmExportCQDA"), [](const WindowRequest& r) { frmExportCQDA::ShowWindow(r.main); });
  Register(QStringLiteral("frmMHDQGL"), [](const WindowRequest& r) {
    frmMain* main = r.main;
    frmMHDQGL::ShowWindow(main, [main] { main->LoadTreeView1(true); });
  });
  // 设置图斑编号: both layers and the 图斑 rows in step; trees, selection and
  // map stay as they are.
  Register(QStringLiteral("SyncPatchIDs"), [](const WindowRequest& r) {
    frmMain& main = *r.main;
    mFunction::SyncPatchIDs(main.ProjectMapLayerPolygon ? &*main.ProjectMapLayerPolygon : nullptr,
                            main.ProjectMapLayerLine ? &*main.ProjectMapLayerLine : nullptr);
  });
  // 导入档案: the archive import; at its end the household tree with the
  // role's certificate trees and the main map again.
  Register(QStringLiteral("frmImportFileBJ"), [](const WindowRequest& r) {
    frmMain* main = r.main;
    ArchiveImportLink link;
    link.PolygonLayer = MapLink(main).PolygonLayer;
    link.Imported = [main] {
      main->LoadTreeView1(true);
      if (main->Map1()) main->Map1()->Refresh();
    };
    frmImportFileBJ::ShowFor(main, link);
  });
  // The attribute query of the main map, one for the run.
  Register(QStringLiteral("MoPrintMap"), [](const WindowRequest& r) {
    static MoPrintMap print;  // the main window's one instance
    print.Show(r.Map1);
  });
  Register(QStringLiteral("MoSelect"), [](const WindowRequest& r) {
    static QPointer<MoSelect> select;
    if (!select) select = new MoSelect(r.main);
    select->Show(r.Map1, r.main);
  });
  // 设置小班号: numbers by distance from the main map's north-west corner.
  Register(QStringLiteral("frmFeatureCode"), [](const WindowRequest& r) {
    frmMain* main = r.main;
    const MapWindowLink link = MapLink(main);
    frmFeatureCode::ShowWindow(main, [main] { return main->Map1(); }, link.PolygonLayer,
                               link.LineLayer);
  });
  Register(QStringLiteral("frmFieldLink"), [](const WindowRequest& r) { frmFieldLink::ShowWindow(r.main); });
  // 同步属性: the registry attributes into the fields of both project layers.
  Register(QStringLiteral("frmFieldTB"), [](const WindowRequest& r) {
    const MapWindowLink link = MapLink(r.main);
    frmFieldTB::ShowWindow(r.main, link.PolygonLayer, link.LineLayer);
  });
  // 设置小班面积 and 设置小班四至: the register's values from the features.
  Register(QStringLiteral("frmFeatureArea"), [](const WindowRequest& r) {
    frmFeatureArea::ShowWindow(r.main, MapLink(r.main).PolygonLayer);
  });
  Register(QStringLiteral("frmFeatureSZ"), [](const WindowRequest& r) {
    const MapWindowLink link = MapLink(r.main);
    frmFeatureSZ::ShowWindow(r.main, link.PolygonLayer, link.LineLayer);
  });
  // 申请材料: the flags of the certificates ticked on the current page.
  Register(QStringLiteral("frmFileSQ"), [](const WindowRequest& r) {
    frmMain* main = r.main;
    frmFileSQ::ShowFor(main, [main] { return main->CheckedCertificatesOfCurrentPage(); });
  });
  // The finders of incomplete patches, on the main map.
  Register(QStringLiteral("frmSelectLQZ"), [](const WindowRequest& r) {
    frmSelectLQZ::ShowFor(r.main, r.Map1, MapLink(r.main));
  });
  Register(QStringLiteral("frmSelectFP"), [](const WindowRequest& r) {
    frmSelectFP::ShowFor(r.main, r.Map1, MapLink(r.main));
  });
  Register(QStringLiteral("frmSelectXBH"), [](const WindowRequest& r) {
    frmSelectXBH::ShowFor(r.main, r.Map1, MapLink(r.main));
  });
  Register(QStringLiteral("frmSelectXBMJ"), [](const WindowRequest& r) {
    frmSelectXBMJ::ShowFor(r.main, r.Map1, MapLink(r.main));
  });
  Register(QStringLiteral("frmSelectHT"), [](const WindowRequest& r) {
    frmSelectHT::ShowFor(r.main, r.Map1, MapLink(r.main));
  });
  // The attribute check with its repairs, the batch-setting windows, the
  // duplicate numbers and the households' archive fields.
  Register(QStringLiteral("frmCheckRong"), [](const WindowRequest& r) {
    frmCheckRong::ShowFor(r.main, r.Map1 ? r.Map1 : r.main->Map1(), MapLink(r.main));
  });
  for (const QString& name : frmCheckRongBatch::Names())
    Register(name, [name](const WindowRequest& r) {
      frmCheckRongBatch::ShowFor(name, r.main, r.Map1 ? r.Map1 : r.main->Map1(), MapLink(r.main));
    });
  Register(QStringLiteral("frmCheckRong7"), [](const WindowRequest& r) { frmCheckRong7::ShowFor(r.main); });
  Register(QStringLiteral("frmCheckRong9"),
           [](const WindowRequest& r) { frmCheckRongDuplicates::ShowFor(true, r.main); });
  Register(QStringLiteral("frmCheckRong10"),
           [](const WindowRequest& r) { frmCheckRongDuplicates::ShowFor(false, r.main); });
  Register(QStringLiteral("frmCheckRong13"), [](const WindowRequest& r) { frmCheckRong13::ShowFor(r.main); });
  frmCheckRong13::HouseholdEditor() = [](QWidget*, const QString& id) {
    WindowRequest r;
    r.main = MainWindow();
    r.EditType = 1;
    r.SelectID = id;
    if (r.main) WindowRegistry::Open(QStringLiteral("frmMHAdd"), r, QStringLiteral("修改林户"));
  };
  // 坐标定位: the one locate window over the main map.
  Register(QStringLiteral("frmOrientation"), [](const WindowRequest& r) {
    static QPointer<frmOrientation> locate;
    if (!locate) locate = new frmOrientation(r.main);
    locate->Map1 = r.Map1;
    locate->ShowForm(r.main);
  });
  // GPX阅读器: the one GPX reader window over the main map; the precise
  // editor's 导入GPX文件 opens the GPX import window in its place, which goes
  // when precise editing ends.
  Register(QStringLiteral("frmGPXReader"), [](const WindowRequest& r) {
    frmGPXReader::Instance().ShowOn(r.Map1 ? r.Map1 : r.main->Map1(), r.main);
  });
  frmExactEdit::GpxImport().open = [](frmExactEdit& editor) { frmGPXSelect::OpenFrom(editor); };
  frmExactEdit::GpxImport().close = [] { frmGPXSelect::Unload(); };
  frmExactEdit::KmlImport().open = [](frmExactEdit& editor) { frmKMLSelect::Toggle(editor); };
  frmExactEdit::KmlImport().close = [] { frmKMLSelect::Unload(); };
  // 表格 of the layer list: a new attribute table of the layer at each use;
  // the attribute editors of one field and of a photo path, by name.
  Register(QStringLiteral("frmMapTable"), [](const WindowRequest& r) {
    if (!r.MapLayer1) return;
    auto* table = new frmMapTable;
    table->ProjectLayers = r.main ? MapLink(r.main) : MapWindowLink{};
    table->ShowForm(r.Map1 ? r.Map1 : r.main->Map1(), *r.MapLayer1, r.main);
  });
  Register(QStringLiteral("frmInfoEdit"), [](const WindowRequest& r) {
    frmInfoEdit* editor = frmInfoEdit::Instance();
    if (!editor->MayLoadAnother()) return;
    FieldEditing::Prepare(editor, r.mRs, r.RsIndex, r.FieldName, r.FieldValue, r.OwnerForm,
                          r.main ? MapLink(r.main) : MapWindowLink{});
    editor->ShapType = r.ShapType;
    editor->MapLayer1 = r.MapLayer1 ? std::optional<mo::MapLayer>(*r.MapLayer1) : std::nullopt;
    editor->LoadForm();
  });
  Register(QStringLiteral("frmInfoEditPic"), [](const WindowRequest& r) {
    frmInfoEditPic* editor = frmInfoEditPic::Instance();
    FieldEditing::Prepare(editor, r.mRs, r.RsIndex, r.FieldName, r.FieldValue, r.OwnerForm,
                          r.main ? MapLink(r.main) : MapWindowLink{});
    editor->LoadForm();
  });
  // 导入图层: the layer import wizard; its import reloads the trees and
  // redraws the main map.
  Register(QStringLiteral("frmImportLayer1"), [](const WindowRequest& r) {
    frmMain* main = r.main;
    const MapWindowLink layers = MapLink(main);
    LayerImportLink link;
    link.PolygonLayer = layers.PolygonLayer;
    link.LineLayer = layers.LineLayer;
    link.LoadTreeView1 = [main](bool loadNext) { main->LoadTreeView1(loadNext); };
    link.RefreshMap = [main] {
      if (main->Map1()) main->Map1()->Refresh();
    };
    frmImportLayer1::ShowWindow(main, link);
  });
  // 导出三维数据: the main map as KML; the dialog asks for the name (the
  // open project's, its folder's name; the product's without a project),
  // the path and the copying. One exporter for the main window's life.
  Register(QStringLiteral("MoKml"), [](const WindowRequest& r) {
    static QPointer<MoKml> kml;
    if (!kml) kml = new MoKml(r.main);
    const QString project = r.main->ProjectPath();
    const QString name =
        project.isEmpty() ? vb::App::Title() : QFileInfo(project).absoluteDir().dirName();
    kml->Export1(r.Map1 ? r.Map1 : r.main->Map1(), name, QString(), false);
  });
  // KML阅读器: the points of KML files over the main map; one window for
  // the main window's life, its rows kept while it stays open.
  Register(QStringLiteral("frmCADReader"), [](const WindowRequest& r) { frmCADReader::ShowForm(r.main); });
  Register(QStringLiteral("frmKMLReader"), [](const WindowRequest& r) {
    static QPointer<frmKMLReader> reader;
    if (!reader) reader = new frmKMLReader(r.main);
    reader->Map1 = r.main->Map1();
    reader->ShowForm(r.main);
  });
  // 三维浏览: the earth view, one window, owned by the main window.
  Register(QStringLiteral("frmGoogleEarth"), [](const WindowRequest& r) { frmGoogleEarth::ShowForm(r.main); });
  // The style dialog's "KML样式": the KML style window of the layer whose
  // symbol file it names, owned by the main window.
  frmSetMOSymbol::SetKmlStyleOpener(
      [](const QString& path) { frmSetKMLSymbol::ShowForm(path, MainWindow()); });
  // Its caption and the symbol file's LayerName name the layer standard that
  // the layer's records satisfy, found as the KML style window finds it.
  frmSetMOSymbol::SetLayerStandardNamer([](mo::Recordset& records) {
    RecordsetPtr shown(&records, [](mo::Recordset*) {});  // not owned
    return myMoLayerStandard().IdentifyLayerName(shown, QString());
  });
  // 右键菜单小班: 小班调查卡, 林权登记申请表, 林权勘查登记表.
  Register(QStringLiteral("WritePatchSurveyCard"),
           [](const WindowRequest& r) { WritePatchForm(r.main, &PatchForms::WritePatchSurveyCard); });
  Register(QStringLiteral("WritePatchApplicationForm"),
           [](const WindowRequest& r) { WritePatchForm(r.main, &PatchForms::WritePatchApplicationForm); });
  Register(QStringLiteral("WritePatchSurveyRegistrationForm"),
           [](const WindowRequest& r) { WritePatchForm(r.main, &PatchForms::WritePatchSurveyRegistrationForm); });
  // 信息: every map tool controller's identify tool; 删除 in the identify
  // window takes a patch of a project layer out through the register, so its
  // rows go with its feature.
  MoShowControl::SetIdentifyFactory([] { return std::make_shared<MoMapInfo>(); });
  // The identify window's attributes and photo paths are edited in the
  // one-field and the photo editors, which reload the window after a save.
  for (const char* name : {"frmInfoEdit", "frmInfoEditPic"}) {
    const QString editor = QString::fromUtf8(name);
    frmInfo::SetEditorOpener(editor, [editor](const InfoEditRequest& q) {
      WindowRequest r;
      r.main = MainWindow();
      r.Map1 = r.main ? r.main->Map1() : nullptr;
      r.MapLayer1 = &q.MapLayer1;
      r.mRs = q.mRs;
      r.RsIndex = q.RsIndex;
      r.FieldName = q.FieldName;
      r.FieldValue = q.FieldValue;
      r.ShapType = q.ShapType;
      r.OwnerForm = q.OwnerForm;
      WindowRegistry::Open(editor, r, QStringLiteral("修改属性"));
    });
  }
  frmInfo::SetRegisterDeleter([](mo::Map*, const mo::MapLayer& layer,
                                 const std::shared_ptr<mo::Recordset>& rs, int index) {
    if (frmMain* main = MainWindow()) {
      const bool project = (main->ProjectMapLayerPolygon && *main->ProjectMapLayerPolygon == layer) ||
                           (main->ProjectMapLayerLine && *main->ProjectMapLayerLine == layer);
      if (!project) return frmInfo::RegisterDeletion::NotRegister;
      // Patches are the clerk's to delete, here as from the menu.
      if (!Roles::Require(Roles::Clerk())) return frmInfo::RegisterDeletion::Kept;
      MoOneRecordset one;
      const QString id = one.GetFieldValue(rs, QStringLiteral("图斑编号"), index).trimmed();
      if (id.isEmpty()) {
        vb::MsgBox(QStringLiteral("这个小班没有图斑编号，不能删除。"), vb::vbExclamation,
                   QStringLiteral("提示"));
        return frmInfo::RegisterDeletion::Kept;
      }
      return main->DeletePatchByID(id) ? frmInfo::RegisterDeletion::Deleted
                                       : frmInfo::RegisterDeletion::Kept;
    }
    return frmInfo::RegisterDeletion::NotRegister;
  });
  // 拓扑处理: the repairs of both project layers, by the main window's one
  // layer repair; with no project open the layers are absent and nothing
  // changes.
  {
    using Repair = std::function<void(const MoRepairLayer&, const mo::MapLayer*,
                                      const mo::MapLayer*, double)>;
    const auto repair = [](const char* name, Repair run) {
      Register(QString::fromUtf8(name), [run](const WindowRequest& r) {
        static const MoRepairLayer layerRepair;
        const MapWindowLink link = MapLink(r.main);
        run(layerRepair, link.Polygons(), link.Lines(), r.Tolerance);
        // A repair may delete patches and with them certificates.
        if (r.main) r.main->RefreshRegisterTrees();
      });
    };
    repair("SetPointsOrder", [](const MoRepairLayer& m, auto* p, auto* l, double) {
      m.SetPointsOrder(p);
      m.SetPointsOrder(l);
    });
    repair("DeleteEqualFeatures",
           [](const MoRepairLayer& m, auto* p, auto* l, double) { m.DeleteEqualFeatures(p, l); });
    repair("DeleteEqualPoint_Feature", [](const MoRepairLayer& m, auto* p, auto* l, double t) {
      m.DeleteEqualPoint_Feature(p, t);
      m.DeleteEqualPoint_Feature(l, t);
    });
    repair("DeleteEqualPoint_Layer", [](const MoRepairLayer& m, auto* p, auto* l, double t) {
      m.DeleteEqualPoint_Layer(p, t);
      m.DeleteEqualPoint_Layer(l, t);
    });
    repair("RepairMap",
           [](const MoRepairLayer& m, auto* p, auto* l, double t) { m.RepairMap(p, l, t); });
  }
}
