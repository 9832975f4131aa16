// The synthetic county: a project the program opens, patches inside the
// county's outline, valid identity-card numbers, regrouped households with
// certificates along their life, the same county from the same seed, and the
// demo county of a fresh installation.

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "app/CountyGenerator.h"
#include "app/DemoCounty.h"
#include "checks/AttributeCheck.h"
#include "data/Settings.h"
#include "platform/ctl/TreeView.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace main_window_test {
namespace {

class MkcountyTest : public MainWindowFixture {
 protected:
  QString Make(const QString& name, quint64 seed, int households = 60,
               const QString& code = QStringLiteral("990101")) {
    county::Options o;
    o.folder = mWork.path() + QLatin1Char('/') + name;
    o.households = households;
    o.seed = seed;
    o.county = code;
    std::vector<county::Phase> phases;
    const QString error = county::Generate(o, &phases);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(phases.size(), 7u);
    return o.folder + QStringLiteral("/林权.fpd");
  }

  // Every row of `sql` on the project database `db`, columns joined by "|".
  static QStringList Rows(const QString& db, const QString& sql) {
    QStringList rows;
    VBDbOper& d = myDbProject();
    if (!d.OpenDataBaseAccess(db, mySettings().DatabasePassword(), false)) return {"cannot open"};
    ado::Recordset rs;
    if (d.Query(sql, rs, false))
      for (; !rs.Eof(); rs.MoveNext()) {
        QStringList cols;
        for (int i = 0; i < rs.FieldCount(); ++i) cols << rs.Fields(i).Value().toString();
        rows << cols.join(QLatin1Char('|'));
      }
    d.CloseDataBase();
    return rows;
  }
  static QString Scalar(const QString& db, const QString& sql) {
    const QStringList rows = Rows(db, sql);
    return rows.isEmpty() ? QString() : rows.first();
  }

  // What the seed decides: the generator's own rows, and the certificates
  // each by its patches (the regroup's ids and dates are its own).
  static QStringList Tables(const QString& db) {
    QStringList all;
    for (const char* sql :
         {"select * from 地区管理 order by 编号", "select * from 林户 order by 编号",
          "select * from 图斑 order by 编号", "select * from 调查 order by 图斑编号",
          "select 林户编号, 图斑编号, 图斑号 from 林户图斑 order by 图斑编号",
          "select p.patches, z.状态, z.林权证字号, z.印刷编号, z.经办人日期, z.发证日期 from 林权证 z "
          "join (select 林权证编号, group_concat(图斑编号) patches from "
          "(select * from 林户图斑 order by 图斑编号) group by 林权证编号) p "
          "on p.林权证编号 = z.编号 order by p.patches"})
      all << Rows(db, QString::fromUtf8(sql));
    return all;
  }
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(MkcountyTest, TheCountyOpensInTheProgramWithItsTreesFilled) {
  const QString db = Make(QStringLiteral("county"), 7);
  Load();
  Context();
  main->OpenProjectFile(db, false, false);
  ExpectProject(db);
  EXPECT_EQ(main->ProjectMapLayerPolygon->Records()->Count(),
            Scalar(db, QStringLiteral("select count(*) from 图斑")).toInt());
  EXPECT_GT(main->TreeView1->Nodes().Count(), 60);
  EXPECT_GT(main->TreeView4->Nodes().Count(), 0);
  EXPECT_TRUE(QFileInfo(mWork.path() + QStringLiteral("/county/其它图层")).isDir());

  // The window as a user sees it, written beside the tests: the patches in
  // their light fill with dark outlines, not one block of colour.
  main->resize(1280, 800);
  main->show();
  QTest::qWait(200);
  main->Map1()->Refresh();
  const QImage shot = main->grab().toImage();
  QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
  EXPECT_TRUE(shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/county.png")));
  const QImage map = main->Map1()->grab().toImage();
  int fill = 0, outline = 0;
  for (int y = 0; y < map.height(); y += 3)
    for (int x = 0; x < map.width(); x += 3) {
      const QColor c = map.pixelColor(x, y);
      if (c == QColor(204, 235, 197)) ++fill;
      else if (c == QColor(35, 120, 60)) ++outline;
    }
  EXPECT_GT(fill, 100);
  EXPECT_GT(outline, 10);
}

// The demo of a fresh installation: offered, built once into the program
// folder, and made the project that the login opens.
TEST_F(MkcountyTest, TheDemoCountyIsOfferedBuiltOnceAndListedLast) {
  QDir(DemoCounty::Folder()).removeRecursively();
  Load();
  const QString db = DemoCounty::Folder() + QStringLiteral("/林权.fpd");
  {
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbNo);
    EXPECT_FALSE(DemoCounty::Offer(*main, kCode, 30));
  }
  EXPECT_FALSE(QFileInfo::exists(db));
  {
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbYes);
    EXPECT_TRUE(DemoCounty::Offer(*main, kCode, 30));
  }
  ASSERT_TRUE(QFileInfo::exists(db));
  EXPECT_EQ(myVBFile().InputText(frmMain::ProjectListPath()).last(), db);
  const QDateTime built = QFileInfo(db).lastModified();
  {
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbYes);
    EXPECT_TRUE(DemoCounty::Offer(*main, kCode, 30));
  }
  EXPECT_EQ(QFileInfo(db).lastModified(), built);
  // The login's first context opens it.
  Context();
  EXPECT_EQ(main->ProjectPath(), db);
  main->CloseProject();
  QDir(DemoCounty::Folder()).removeRecursively();
}

// The demo project is the user's alone, like every project: its folder
// 0700, its files 0600, whatever the umask.
TEST_F(MkcountyTest, TheDemoCountyIsTheUsersAlone) {
  QDir(DemoCounty::Folder()).removeRecursively();
  const mode_t old = umask(022);
  Load();
  {
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbYes);
    EXPECT_TRUE(DemoCounty::Offer(*main, kCode, 30));
  }
  umask(old);
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFileInfo(DemoCounty::Folder()).permissions() & others, QFile::Permissions());
  const QFileInfoList files = QDir(DemoCounty::Folder()).entryInfoList(QDir::Files);
  EXPECT_GE(files.size(), 7);
  for (const QFileInfo& f : files)
    EXPECT_EQ(f.permissions() & others, QFile::Permissions()) << f.filePath().toStdString();
  QDir(DemoCounty::Folder()).removeRecursively();
}

// The patches lie inside the county's outline of 旗县界线 (the whole box
// before): every one valid and within the outline, none over another, and
// together they cover the county but for a margin along its outline.
TEST_F(MkcountyTest, PatchesLieInsideTheCountyOutlineOneValidFeatureEach) {
  GDALAllRegister();
  for (const char* code : {"990101", "990102"}) {
    SCOPED_TRACE(code);
    const QString name = QStringLiteral("county") + QString::fromLatin1(code);
    const QString db = Make(name, 7, 60, QString::fromLatin1(code));
    const QStringList patches = Rows(db, QStringLiteral("select 编号 from 图斑 order by 编号"));
    ASSERT_GE(patches.size(), 60);

    // The county's outline, a centimetre wider for the coordinates of the cut.
    const QByteArray counties = (Model() + QStringLiteral("旗县界线.shp")).toUtf8();
    std::unique_ptr<GDALDataset> cs(GDALDataset::Open(counties.constData(), GDAL_OF_VECTOR));
    ASSERT_TRUE(cs);
    std::unique_ptr<OGRGeometry> outline;
    for (auto& f : *cs->GetLayer(0))
      if (QString::fromUtf8(f->GetFieldAsString("旗县编号")) == QLatin1String(code))
        outline.reset(f->GetGeometryRef()->clone());
    ASSERT_TRUE(outline);
    const double countyArea = outline->toPolygon()->get_Area();
    std::unique_ptr<OGRGeometry> wider(outline->Buffer(0.01));

    const QByteArray shp = (mWork.path() + QLatin1Char('/') + name + QStringLiteral("/林区.shp")).toUtf8();
    std::unique_ptr<GDALDataset> ds(GDALDataset::Open(shp.constData(), GDAL_OF_VECTOR));
    ASSERT_TRUE(ds);
    OGRLayer* layer = ds->GetLayer(0);
    std::map<QString, int> features;
    double sum = 0;
    OGRMultiPolygon all;
    int invalid = 0, outside = 0;
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
      std::unique_ptr<OGRFeature> owner(f);
      ++features[QString::fromUtf8(f->GetFieldAsString("图斑编号"))];
      const OGRGeometry* g = f->GetGeometryRef();
      ASSERT_TRUE(g);
      if (!g->IsValid()) ++invalid;
      if (!g->Within(wider.get())) ++outside;
      sum += g->toPolygon()->get_Area();
      all.addGeometry(g);
    }
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(outside, 0);
    QStringList ids;
    for (const auto& [id, count] : features) {
      EXPECT_EQ(count, 1) << id.toStdString();
      ids << id;
    }
    EXPECT_EQ(ids, patches);
    // A union as large as the sum: no overlap; most of the county covered.
    std::unique_ptr<OGRGeometry> united(all.UnionCascaded());
    ASSERT_TRUE(united);
    EXPECT_NEAR(OGR_G_Area(OGRGeometry::ToHandle(united.get())), sum, sum * 1e-6);
    EXPECT_LE(sum, countyArea * (1 + 1e-9));
    EXPECT_GT(sum, countyArea * 0.85);
  }
}

// The county as 设置小班四至 and 同步属性 leave it: every feature of 林区 with
// its place, 四至 and 树种组成, and nothing the attribute check lists.
TEST_F(MkcountyTest, TheCountyIsAsTheAttributeRunsLeaveItAndPassesTheAttributeCheck) {
  Load();  // the program's start: standards and coordinate systems
  const QString db = Make(QStringLiteral("county"), 7);
  GDALAllRegister();
  const QByteArray shp = (mWork.path() + QStringLiteral("/county/林区.shp")).toUtf8();
  std::unique_ptr<GDALDataset> ds(GDALDataset::Open(shp.constData(), GDAL_OF_VECTOR));
  ASSERT_TRUE(ds);
  int features = 0;
  std::map<std::string, int> empty;
  for (auto& f : *ds->GetLayer(0)) {
    ++features;
    for (const char* field : {"苏木镇", "嘎查村", "小地名", "四至", "树种组成", "林地种类", "登记类型"})
      if (QString::fromUtf8(f->GetFieldAsString(field)).trimmed().isEmpty()) ++empty[field];
  }
  EXPECT_GE(features, 60);
  EXPECT_TRUE(empty.empty()) << empty.begin()->first << " empty in " << empty.begin()->second;
  EXPECT_EQ(Scalar(db, QStringLiteral("select count(*) from 调查 where 四至 is null or 四至 = ''")),
            QStringLiteral("0"));

  ASSERT_TRUE(myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false));
  const auto pairs = AttributeCheck::Pairs();
  EXPECT_GE(pairs.size(), 8u);
  QStringList found;
  const QStringList skipped = AttributeCheck::Run(pairs, [&](const AttributeCheck::Step& step) {
    for (const CheckError& e : step.errors)
      if (found.size() < 5) found << e.table + QLatin1Char('.') + e.field + QLatin1Char('=') + e.value;
  });
  myDbProject().CloseDataBase();
  EXPECT_EQ(found, QStringList());
  EXPECT_EQ(skipped, QStringList());
}

TEST_F(MkcountyTest, IdentityCardCheckDigitFollowsTheNationalStandard) {
  const struct {
    const char* id;
    bool valid;
  } cases[] = {{"11010519491231002X", true}, {"440524188001010014", true},
               {"110105194912310021", false}, {"11010519491231002", false},
               {"1101051949123100AX", false}};
  for (const auto& c : cases)
    EXPECT_EQ(county::IdentityCardValid(QString::fromLatin1(c.id)), c.valid) << c.id;

  const QString db = Make(QStringLiteral("county"), 7);
  const QStringList cards = Rows(db, QStringLiteral("select 身份证编号 from 林户"));
  ASSERT_EQ(cards.size(), 60);
  for (const QString& card : cards) {
    EXPECT_TRUE(county::IdentityCardValid(card)) << card.toStdString();
    EXPECT_TRUE(card.startsWith(QStringLiteral("990101"))) << card.toStdString();
  }
}

TEST_F(MkcountyTest, EveryPatchIsRegroupedAndCertificatesReachEachState) {
  const QString db = Make(QStringLiteral("county"), 7);
  EXPECT_EQ(Scalar(db, QStringLiteral("select count(*) from 林户图斑 where 林权证编号 is null or "
                                      "林权证编号 = '' or 合同编号 is null or 合同编号 = ''")),
            QStringLiteral("0"));
  EXPECT_EQ(Scalar(db, QStringLiteral("select count(*) from 林户 where 编号 not in "
                                      "(select 林户编号 from 林户图斑)")),
            QStringLiteral("0"));
  const QStringList states = Rows(db, QStringLiteral("select distinct 状态 from 林权证 order by 1"));
  EXPECT_EQ(states, (QStringList{"待审批", "待打印", "正常", "注销", "申请"}));
  // Numbered past approval, a print number once printed.
  const QRegularExpression number(QStringLiteral("^\\d{4}_\\d+$"));
  for (const QString& row :
       Rows(db, QStringLiteral("select 状态, 林权证字号, 印刷编号 from 林权证 where 状态 in "
                               "('待打印','正常','注销')"))) {
    const QStringList cols = row.split(QLatin1Char('|'));
    EXPECT_TRUE(number.match(cols[1]).hasMatch()) << row.toStdString();
    EXPECT_EQ(cols[2].isEmpty(), cols[0] == QStringLiteral("待打印")) << row.toStdString();
  }
}

TEST_F(MkcountyTest, TheSameSeedMakesTheSameCounty) {
  const QString a = Make(QStringLiteral("a"), 11);
  const QString b = Make(QStringLiteral("b"), 11);
  const QString c = Make(QStringLiteral("c"), 12);
  EXPECT_EQ(Tables(a), Tables(b));
  EXPECT_NE(Tables(a), Tables(c));
  for (const char* ext : {".shp", ".dbf"}) {
    const QString file = QStringLiteral("林区") + QString::fromLatin1(ext);
    const QByteArray bytes = Bytes(mWork.path() + QStringLiteral("/a/") + file);
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, Bytes(mWork.path() + QStringLiteral("/b/") + file)) << ext;
  }
}

}  // namespace
}  // namespace main_window_test
