// The layer import wizard driven offscreen on a fixture project: a shapefile
// written by another program (GDAL, texts in CP936, WGS 84 longitudes and
// latitudes, upper-case sibling files) identified, copied into the system
// coordinate system and imported; a non-standard file given a coordinate
// system and standardized. The user's files are never written.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "coordwin/frmProjectionList.h"
#include "foundation/ROButton.h"
#include "import/frmImportLayer1.h"
#include "import/frmImportLayer2.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Ansi.h"
#include "platform/win/Shell.h"
#include "standards/frmLayerStandardize.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

using Row = QMap<QString, QString>;

QString Scalar(const QString& sql) { return ProjectFixture::Scalar(sql); }
// A result that is not a number reads as 0.
int Count(const QString& sql) { return Scalar(sql).toInt(); }

// Every file of `folder` with a digest of its bytes.
QMap<QString, QByteArray> Files(const QString& folder) {
  // QMap keeps its keys in order, so two snapshots of a folder compare equal whatever order the
  // directory lists its files in.
  QMap<QString, QByteArray> out;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    QFile f(folder + QLatin1Char('/') + name);
    // A file that cannot be opened is left out, so it shows up in a comparison as a missing name.
    if (f.open(QIODevice::ReadOnly))
      out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
  }
  return out;
}

// A square of 0.001° at (lon, lat) as WKT.
QByteArray Square(double lon, double lat) {
  const double d = 0.001;
  // The ring runs from the lower left corner up, right, down and back to its start. Each arg()
  // fills the lowest marker still open, wherever it occurs: 114.001 and 40.501 give 114.001000
  // 40.501000, 114.001000 40.502000, 114.002000 40.502000, 114.002000 40.501000 and the first
  // point again.
  return QStringLiteral("POLYGON ((%1 %2,%1 %4,%3 %4,%3 %2,%1 %2))")
      .arg(lon, 0, 'f', 6)
      .arg(lat, 0, 'f', 6)
      .arg(lon + d, 0, 'f', 6)
      .arg(lat + d, 0, 'f', 6)
      .toLatin1();
}

// Writes `folder/name.shp` through GDAL as another program would: text
// fields only, in CP936, WGS 84 when `wgs84`, and the sibling files renamed
// to upper-case extensions (.SHX .DBF .PRJ) with no .cpg. Each row gives
// the field values and "WKT" the shape.
void WriteForeign(const QString& folder, const QString& name, const QStringList& fields,
                  const QList<Row>& rows, bool wgs84) {
  // A failed ASSERT below leaves this helper but not the calling test, which goes on with whatever
  // files were written by then.
  GDALAllRegister();
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".shp");
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  ASSERT_NE(driver, nullptr);
  // A vector dataset has no raster, hence the zero sizes, zero bands and GDT_Unknown.
  GDALDatasetH ds = GDALCreate(driver, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
  ASSERT_NE(ds, nullptr);
  OGRSpatialReferenceH srs = nullptr;
  if (wgs84) {
    srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    // EPSG 4326 puts latitude first. The traditional order makes x the longitude, which is how
    // Square writes its points; without it the axes would be taken the other way round.
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  }
  // GDAL takes the texts as UTF-8 and recodes them to CP936 for the .dbf. The option list has to
  // end with a null pointer.
  const char* options[] = {"ENCODING=CP936", nullptr};
  OGRLayerH layer = GDALDatasetCreateLayer(ds, name.toUtf8().constData(), srs, wkbPolygon,
                                           const_cast<char**>(options));
  ASSERT_NE(layer, nullptr);
  for (const QString& field : fields) {
    OGRFieldDefnH fd = OGR_Fld_Create(field.toUtf8().constData(), OFTString);
    // The width counts bytes in the .dbf, and a Chinese character takes two in CP936, so 60 holds
    // 30 of them.
    OGR_Fld_SetWidth(fd, 60);
    ASSERT_EQ(OGR_L_CreateField(layer, fd, TRUE), OGRERR_NONE) << field.toStdString();
    // The layer has made its own copy of the definition, so this one is released here.
    OGR_Fld_Destroy(fd);
  }
  for (const Row& row : rows) {
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
      // The shape travels in the same map as the field values under this key, but it is no column
      // of the table. A column the row does not name, such as 村名 in the second test, is left
      // unset.
      if (it.key() == QStringLiteral("WKT")) continue;
      OGR_F_SetFieldString(f, OGR_F_GetFieldIndex(f, it.key().toUtf8().constData()),
                           it.value().toUtf8().constData());
    }
    QByteArray wkt = row.value(QStringLiteral("WKT")).toLatin1();
    // OGR_G_CreateFromWkt moves the pointer it is given past the text it has read, so it gets this
    // separate pointer while `wkt` keeps the buffer alive.
    char* text = wkt.data();
    OGRGeometryH g = nullptr;
    OGR_G_CreateFromWkt(&text, srs, &g);
    // The feature takes over the geometry here and frees it in OGR_F_Destroy, so `g` must not be
    // destroyed separately.
    OGR_F_SetGeometryDirectly(f, g);
    ASSERT_EQ(OGR_L_CreateFeature(layer, f), OGRERR_NONE);
    OGR_F_Destroy(f);
  }
  // Closing writes out the headers and the pending records, so it has to come before the sibling
  // files are renamed.
  GDALClose(ds);
  if (srs) OSRDestroySpatialReference(srs);
  const QString base = folder + QLatin1Char('/') + name;
  QFile::remove(base + QStringLiteral(".cpg"));
  for (const char* ext : {"shx", "dbf", "prj"}) {
    const QString lower = base + QLatin1Char('.') + QLatin1String(ext);
    // Without a spatial reference there is no .prj to rename.
    if (!QFile::exists(lower)) continue;
    ASSERT_TRUE(QFile::rename(lower, base + QLatin1Char('.') + QString::fromLatin1(ext).toUpper()));
  }
}

// Each test gets a fresh project with one village, a temporary folder for the user's files and a
// link whose callbacks record what the wizard asks of the main window. The system coordinate
// system and the shell handler are global, so SetUp keeps their old values and TearDown puts them
// back.
class ImportWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020101"), QStringLiteral("一村")));
    ASSERT_TRUE(dir.isValid());
    savedSystem = mySysCoordinateSystem();
    mySysCoordinateSystem() = mo::ReadCoordSysFile(f.Folder + QStringLiteral("林区.prj"));
    ASSERT_FALSE(mySysCoordinateSystem().IsNothing());
    // The handler notes the path and reports success in place of opening anything. The call hands
    // back the handler installed before, which TearDown needs.
    savedShell = win::SetShellHandler([this](const QUrl& url) {
      opened << url.toLocalFile();
      return true;
    });
    // The test files are written with the very column names the standard reports for a polygon
    // import layer, so they follow the standard without a second list kept here.
    fields = myMoLayerStandard().GetIndeedFields(QStringLiteral("导入图层"), QStringLiteral("面"));
    ASSERT_FALSE(fields.isEmpty());
    // This is just a path so far; the folder is created when a test writes into it.
    user = dir.path() + QStringLiteral("/用户数据");

    // The link gets a bare pointer to a layer that stays with the fixture project, and the layer
    // is looked up at each call.
    link.PolygonLayer = [this]() -> mo::MapLayer* { return &*f.Polygon; };
    link.LineLayer = [this]() -> mo::MapLayer* { return &*f.Line; };
    link.LoadTreeView1 = [this](bool next) { reloads << next; };
    link.RefreshMap = [this] { ++refreshes; };
  }
  void TearDown() override {
    // A test that stops halfway leaves the wizard open, so it is deleted before the globals it
    // worked with are put back.
    if (frmImportLayer1* w = frmImportLayer1::Instance()) delete w;
    mySysCoordinateSystem() = savedSystem;
    win::SetShellHandler(savedShell);
  }

  // A patch of 一村 in 红山镇 at (lon, lat).
  Row Patch(const QString& id, double lon, double lat, Row changes = {}) const {
    Row r = {{QStringLiteral("图斑编号"), id},
             {QStringLiteral("苏木镇"), QStringLiteral("红山镇")},
             {QStringLiteral("嘎查村"), QStringLiteral("一村")},
             {QStringLiteral("身份证编号"), QStringLiteral("15010219800101123X")},
             {QStringLiteral("单位或个人"), QStringLiteral("王五")},
             {QStringLiteral("林地权属"), QStringLiteral("集体")},
             {QStringLiteral("林木权属"), QStringLiteral("个体")},
             {QStringLiteral("小地名"), QStringLiteral("东山坡")},
             {QStringLiteral("面积"), QStringLiteral("12.5")},
             {QStringLiteral("WKT"), QString::fromLatin1(Square(lon, lat))}};
    // The changes come last and so win over the defaults; a key the defaults lack is added.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) r[it.key()] = it.value();
    return r;
  }

  frmImportLayer1* Open(const QString& path) {
    frmImportLayer1* w = frmImportLayer1::ShowWindow(nullptr, link);
    // The script has to exist before the click that opens the file dialog, and it ends with this
    // function, so later dialogs need a script of their own.
    ScriptedDialogs dialogs;
    dialogs.Open(path);
    w->Command1_Click();
    return w;
  }
  // Deferred deletions normally wait for an event loop, which the tests do not run. Sending the
  // events by hand destroys the closed windows, and only then can Instance() be expected to be
  // null.
  static void Unloaded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  ProjectFixture f;
  QTemporaryDir dir;
  QString user;
  QStringList fields;
  mo::CoordSys savedSystem;
  win::ShellHandler savedShell;
  QStringList opened;
  LayerImportLink link;
  QList<bool> reloads;
  int refreshes = 0;
};

// One file goes the whole way, from the choice in step 1 through the check to the register tables
// and the project layer. The user's folder is compared before and after.
TEST_F(ImportWizard, AForeignShapefileIsReprojectedOnACopyAndImportedIntoTheRegister) {
  const QString id1 = QStringLiteral("150102010100001");
  const QString id2 = QStringLiteral("150102010100002");
  const QString id3 = QStringLiteral("150102010100003");
  // The squares are 0.001° wide and start 0.002° apart, so they do not touch. The third owner has
  // no identity number, and the apostrophe in his name would break an SQL text that does not
  // double it.
  WriteForeign(user, QStringLiteral("地块"), fields,
               {Patch(id1, 114.001, 40.501),
                Patch(id2, 114.003, 40.501),
                Patch(id3, 114.005, 40.501,
                      {{QStringLiteral("身份证编号"), QString()},
                       {QStringLiteral("单位或个人"), QStringLiteral("李'四")},
                       {QStringLiteral("林木权属"), QStringLiteral("集体")}})},
               true);
  // Another program's file: CP936 texts, upper-case siblings, no .cpg.
  QFile dbf(user + QStringLiteral("/地块.DBF"));
  ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
  // The raw bytes are searched, which proves that the fixture really is in CP936 before anything
  // is concluded from how the wizard reads it.
  EXPECT_TRUE(dbf.readAll().contains(vb::ansi::Encode(QStringLiteral("红山镇"))));
  dbf.close();
  // The digests are taken before the wizard sees the folder and compared again as the last step of
  // the test.
  const QMap<QString, QByteArray> before = Files(user);
  // Upper-case letters sort before lower-case ones, so .shp comes last.
  EXPECT_EQ(before.keys(),
            (QStringList{"地块.DBF", "地块.PRJ", "地块.SHX", "地块.shp"}));

  frmImportLayer1* w = Open(user + QStringLiteral("/地块.shp"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("导入图层"));
  EXPECT_EQ(w->Text1->text(), user + QStringLiteral("/地块.shp"));
  // Option2 stands for a file that follows the standard and Option4 for a polygon layer; Option5
  // is what a non-standard file gets in the next test.
  EXPECT_TRUE(w->Option2->isChecked());
  EXPECT_FALSE(w->Option5->isChecked());
  EXPECT_TRUE(w->Option4->isChecked());
  EXPECT_FALSE(w->Option3->isChecked());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("基准=World Geodetic System 1984"));
  // There is nothing to standardize in a file that already follows the standard.
  EXPECT_FALSE(w->Command2->isEnabled());
  EXPECT_FALSE(w->Command5->isEnabled()) << "a readable .prj offers no 设置";
  EXPECT_TRUE(w->Command4->isEnabled());
  // The options only show what was found.
  w->Option3->click();
  EXPECT_FALSE(w->Option3->isChecked());
  EXPECT_TRUE(w->Option4->isChecked());
  // The wizard works in a folder of its own.
  const QString work = QFileInfo(w->SourcePath()).absolutePath();
  EXPECT_NE(work, QFileInfo(user).absoluteFilePath());
  EXPECT_EQ(QFileInfo(w->SourcePath()).fileName(), QStringLiteral("地块.shp"));

  // 下一步: the check of the copy; 李'四 has no identity number.
  w->Command4_Click();
  frmImportLayer2* check = frmImportLayer2::Instance();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Path, w->SourcePath());
  // The empty identity number of the third patch is listed as a fault, yet it does not hold up the
  // import: all three patches are imported below.
  EXPECT_EQ(check->ListView1->ListItems().Count(), 1);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("导入完成：导入3条，跳过0条，失败0条。"));
    // The same button has two jobs: the first click imports, the next one closes the wizard.
    check->Command4_Click();
  }
  check->Command4_Click();  // 完成
  Unloaded();
  EXPECT_EQ(frmImportLayer1::Instance(), nullptr) << "the wizard closes after the import";
  EXPECT_FALSE(QDir(work).exists()) << "its working folder goes with it";
  EXPECT_EQ(reloads, QList<bool>{true});
  EXPECT_EQ(refreshes, 1);

  // Two households: one by its identity number, one by village and name.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户")), 2);
  EXPECT_EQ(Scalar(QStringLiteral("select 嘎查村编号 from 林户 where 单位或个人='王五'")),
            QStringLiteral("1501020101"));
  // The doubled apostrophe is SQL quoting for a single one, so the name must have been stored
  // exactly as 李'四.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户 where 单位或个人='李''四'")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑 where 嘎查村编号='1501020101' and "
                                 "小地名='东山坡'")),
            3);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 调查")), 3);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑")), 3);
  // A finished import leaves no progress behind for the next start to tell.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 系统参数 where 参数名称='图层导入进度'")), 0);
  // 王五's two patches share one certificate and one contract; 李'四 has his own.
  EXPECT_EQ(Count(QStringLiteral("select count(distinct 林权证编号) from 林户图斑")), 2);
  // Both patches belong to 王五, so the two lookups have to give the same certificate.
  EXPECT_EQ(Scalar(QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号='%1'").arg(id1)),
            Scalar(QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号='%1'").arg(id2)));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林权证")), 2);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 合同")), 2);

  // The features are in 林区 in the system coordinate system.
  std::shared_ptr<mo::Recordset> rs = f.Polygon->Records();
  ASSERT_NE(rs, nullptr);
  QMap<QString, mo::Rectangle> extents;
  for (; !rs->Eof(); rs->MoveNext())
    extents.insert(rs->Fields(QStringLiteral("图斑编号")).Value().toString(),
                   rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>().Extent());
  ASSERT_EQ(extents.keys(), (QStringList{id1, id2, id3}));
  // The expected corner is the lower left one of the first square, projected by the same routine.
  // A projected square can be slightly turned, so its least x and y need not both lie at that
  // corner, hence the tolerance of 0.5.
  const mo::Point expected = myMoProjection().ChangePointCoordinateSystem(
      114.001, 40.501, myMoProjection().New_GeoCoordSys_WGS84(), mySysCoordinateSystem());
  EXPECT_NEAR(extents[id1].MinX(), expected.X(), 0.5);
  EXPECT_NEAR(extents[id1].MinY(), expected.Y(), 0.5);
  // Left in degrees the width would be 0.001. At latitude 40.5 a thousandth of a degree of
  // longitude is about 111320 × 0.76 / 1000, or 85 m.
  EXPECT_GT(extents[id1].Width(), 50.0) << "about 85 m wide, in metres";

  // The user's files are as they were: no .prj, no copy, no new id beside them.
  EXPECT_EQ(Files(user), before);
}

TEST_F(ImportWizard, ANonStandardFileIsGivenASystemAndStandardizedOnTheCopy) {
  // With 备注 taken away and the foreign column 村名 added, the table no longer matches the standard.
  QStringList some = fields;
  some.removeAll(QStringLiteral("备注"));
  some << QStringLiteral("村名");
  // Written without a spatial reference, the file has no .prj, so the wizard cannot know its
  // system.
  WriteForeign(user, QStringLiteral("外来"), some,
               {Patch(QStringLiteral("150102010100009"), 114.001, 40.501)}, false);
  const QMap<QString, QByteArray> before = Files(user);

  frmImportLayer1* w = Open(user + QStringLiteral("/外来.shp"));
  EXPECT_TRUE(w->Option5->isChecked());
  EXPECT_TRUE(w->Option4->isChecked());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("未知坐标系统"));
  EXPECT_TRUE(w->Command2->isEnabled()) << "a non-standard polygon file can be standardized";
  EXPECT_TRUE(w->Command5->isEnabled());
  // The next step needs both a known coordinate system and the standard's fields. The test
  // supplies them one after the other and looks at this button after each.
  EXPECT_FALSE(w->Command4->isEnabled());
  w->Option2->click();
  EXPECT_FALSE(w->Option2->isChecked());
  EXPECT_TRUE(w->Option5->isChecked());

  // 设置: WGS 84 from the list, written beside the copy.
  QTimer::singleShot(0, [] {
    ASSERT_NE(frmProjectionList::Showing(), nullptr);
    EXPECT_TRUE(frmProjectionList::Showing()->Choose(QStringLiteral("WGS 84 [4326]")));
  });
  // The click runs the dialog's own event loop, and there the timer set above fires and makes the
  // choice. The timer must be set first, since the call returns only when the dialog is done.
  w->Command5_Click();
  EXPECT_EQ(w->Label2->text(), QStringLiteral("基准=World Geodetic System 1984"));
  EXPECT_FALSE(w->Command5->isEnabled());
  EXPECT_FALSE(w->Command4->isEnabled()) << "still not of the standard";
  // The path is kept because standardizing moves SourcePath on to the new file, and the end of the
  // test still has to see that this first copy is gone.
  const QString copy = w->SourcePath();
  // Cutting four characters removes ".shp", so 外来.shp leads to 外来.prj.
  EXPECT_TRUE(QFile::exists(copy.left(copy.size() - 4) + QStringLiteral(".prj")));

  // 标准化: fields mapped by equal names into 外来_标准化.shp beside the copy.
  QTimer::singleShot(0, [] {
    frmLayerStandardize& s = frmLayerStandardize::Instance();
    EXPECT_EQ(s.Path2.section(QLatin1Char('/'), -1), QStringLiteral("外来_标准化.shp"));
    s.ROButton1->click();
    s.ROButton2->click();
  });
  {
    ScriptedResponder quiet;
    w->Command2_Click();
  }
  // From here on the wizard works on the standardized file, which is what the next step would
  // check and import.
  EXPECT_EQ(QFileInfo(w->SourcePath()).fileName(), QStringLiteral("外来_标准化.shp"));
  EXPECT_EQ(QFileInfo(w->SourcePath()).absolutePath(), QFileInfo(copy).absolutePath());
  EXPECT_EQ(w->Text1->text(), user + QStringLiteral("/外来.shp")) << "Text1 keeps the chosen file";
  EXPECT_TRUE(w->Option2->isChecked());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("基准=World Geodetic System 1984")) << "the copy keeps the system";
  EXPECT_FALSE(w->Command2->isEnabled());
  EXPECT_TRUE(w->Command4->isEnabled());

  // 取消 unloads the window and its copies.
  w->Command3_Click();
  Unloaded();
  EXPECT_EQ(frmImportLayer1::Instance(), nullptr);
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_EQ(Files(user), before);
}

// Three states are covered in one window: nothing chosen yet, the file dialog cancelled, and a
// file whose content is no shapefile.
TEST_F(ImportWizard, WithoutAFileOrWithAnUnreadableOneTheWizardCannotGoOn) {
  frmImportLayer1* w = frmImportLayer1::ShowWindow(nullptr, link);
  for (QRadioButton* o : {w->Option1, w->Option2, w->Option3, w->Option4, w->Option5})
    EXPECT_FALSE(o->isChecked());
  EXPECT_FALSE(w->Command2->isEnabled());
  EXPECT_FALSE(w->Command4->isEnabled());
  EXPECT_FALSE(w->Command5->isEnabled());
  // A cancelled dialog leaves the window as it was.
  {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Open);
    w->Command1_Click();
  }
  EXPECT_TRUE(w->SourcePath().isEmpty());
  // A .shp that is no shapefile: non-standard, no layer type, only 设置.
  QDir().mkpath(user);
  QFile junk(user + QStringLiteral("/坏.shp"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a shapefile");
  junk.close();
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);  // the map helper says the file is damaged
    ScriptedDialogs dialogs;
    dialogs.Open(user + QStringLiteral("/坏.shp"));
    w->Command1_Click();
  }
  EXPECT_TRUE(w->Option5->isChecked());
  EXPECT_FALSE(w->Option4->isChecked());
  EXPECT_FALSE(w->Option3->isChecked());
  // The non-standard polygon file of the test before could be standardized. Here the layer type is
  // unknown as well, so this button stays off, and 设置 is on because there is no .prj.
  EXPECT_FALSE(w->Command2->isEnabled());
  EXPECT_TRUE(w->Command5->isEnabled());
  EXPECT_FALSE(w->Command4->isEnabled());
}

}  // namespace
