// The import of a checked import layer into the register, on a small project
// and an import shapefile of the standard 导入图层 made in code.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDate>
#include <QMap>
#include <cmath>
#include <iterator>
#include <limits>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "import/LayerImport.h"
#include "import/frmImportLayer1.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
#include "standards/MoLayerStandard.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;

namespace {

const QString kV1 = QStringLiteral("1501020101");
const QString kV2 = QStringLiteral("1501020102");
const QString kTown = QStringLiteral("红山镇");
const QString kId18 = QStringLiteral("15010219800101123X");

QString Q(const QString& s) { return ProjectFixture::Q(s); }
QString Scalar(const QString& sql) { return ProjectFixture::Scalar(sql); }
int Count(const QString& sql) { return Scalar(sql).toInt(); }
QString PatchId(int i) { return QStringLiteral("导入图斑%1").arg(i, 8, 10, QLatin1Char('0')); }
// Where the fixture's patches lie: zone 38 with its zone number.
constexpr double kX = 38500000, kY = 4500000;

mo::Points Ring(std::initializer_list<std::pair<double, double>> points) {
  mo::Points ring;
  for (const auto& [x, y] : points) ring.Add(mo::Point(x, y));
  return ring;
}

using Values = QMap<QString, QVariant>;

// A record of the import layer: a household in 一村 of 红山镇, collective
// land and trees, with `changes` applied.
Values Record(const QString& id, Values changes = {}) {
  Values v = {{QStringLiteral("图斑编号"), id},
              {QStringLiteral("苏木镇"), kTown},
              {QStringLiteral("嘎查村"), QStringLiteral("一村")},
              {QStringLiteral("身份证编号"), kId18},
              {QStringLiteral("单位或个人"), QStringLiteral("王'五")},
              {QStringLiteral("林地权属"), QStringLiteral("集体")},
              {QStringLiteral("林木权属"), QStringLiteral("个体")},
              {QStringLiteral("小地名"), QStringLiteral("东山坡")},
              {QStringLiteral("面积"), 12.5}};
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) v[it.key()] = it.value();
  return v;
}

class LayerImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kV1, QStringLiteral("一村"), kTown));
    ASSERT_TRUE(ProjectFixture::AddVillage(kV2, QStringLiteral("二村"), kTown));
    ASSERT_TRUE(dir.isValid());
  }

  // Writes the import shapefile of the records (polygons 10 m apart in zone
  // 38 of the system coordinate system, or the ring given for the record's
  // index) and returns its layer.
  mo::MapLayer ImportLayer(const QList<Values>& records, const QString& type = QStringLiteral("面"),
                           const QMap<int, mo::Points>& rings = {}) {
    const QString path = dir.path() + QStringLiteral("/导入.shp");
    mo::MapLayer layer;
    EXPECT_TRUE(myMoLayerStandard().CreateNewLayer(
        QStringLiteral("导入图层"), type, path,
        mo::ReadCoordSysFile(f.Folder + QStringLiteral("林区.prj")), false));
    mo::DataConnection dc;
    dc.SetDatabase(dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(dc.Connect());
    std::shared_ptr<mo::GeoDataset> ds = dc.FindGeoDataset(QStringLiteral("导入"));
    EXPECT_NE(ds, nullptr);
    if (!ds) return layer;
    layer.SetGeoDataset(ds);
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    double x = kX;
    for (const Values& r : records) {
      rs->AddNew();
      mo::Points ring = rings.value(int(x - kX) / 10);
      if (ring.Count() == 0)
        for (const auto& [px, py] : {std::pair{x, kY}, {x, kY + 8}, {x + 8, kY + 8}, {x + 8, kY}})
          ring.Add(mo::Point(px, py));
      rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(ring))));
      for (auto it = r.cbegin(); it != r.cend(); ++it) rs->Fields(it.key()).SetValue(it.value());
      EXPECT_TRUE(rs->Update());
      x += 10;
    }
    EXPECT_TRUE(rs->StopEditing());
    // Its texts are CP936, as another program writes them.
    QFile dbf(dir.path() + QStringLiteral("/导入.dbf"));
    EXPECT_TRUE(dbf.open(QIODevice::ReadOnly));
    EXPECT_EQ(dbf.read(32).at(29), char(0x4D));
    return layer;
  }

  LayerImport::Counts Import(const QList<Values>& records) {
    return run.Run(ImportLayer(records), QStringLiteral("面"), *f.Polygon);
  }

  // The 图斑号 of the feature of `patch` in 林区.shp as read from its files
  // again; nullopt when the layer holds no such feature.
  std::optional<QVariant> StoredFeatureNumber(const QString& patch) const {
    QFile::copy(f.Folder + QStringLiteral("林区.shp"), dir.path() + QStringLiteral("/复制.shp"));
    QFile::copy(f.Folder + QStringLiteral("林区.shx"), dir.path() + QStringLiteral("/复制.shx"));
    QFile::copy(f.Folder + QStringLiteral("林区.dbf"), dir.path() + QStringLiteral("/复制.dbf"));
    QFile::copy(f.Folder + QStringLiteral("林区.cpg"), dir.path() + QStringLiteral("/复制.cpg"));
    auto store = mo::FeatureStore::OfShapefile(dir.path() + QStringLiteral("/复制.shp"));
    std::optional<QVariant> out;
    if (store) {
      const std::vector<int> hits =
          store->EqualTo(store->TableDesc().IndexOf(QStringLiteral("图斑编号")), patch);
      if (hits.size() == 1)
        out = store->Value(hits.front(), store->TableDesc().IndexOf(QStringLiteral("图斑号")));
      EXPECT_LE(hits.size(), 1u) << "one feature per patch";
    }
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
      QFile::remove(dir.path() + QStringLiteral("/复制") + QLatin1String(ext));
    return out;
  }

  static int Households() { return Count(QStringLiteral("select count(*) from 林户")); }
  static QString Of(const QString& table, const QString& column, const QString& key,
                    const QString& value) {
    return Scalar(QStringLiteral("select %1 from %2 where %3 = %4").arg(column, table, key, Q(value)));
  }
  static QString ContractField(const QString& patch, const QString& column) {
    return Scalar(QStringLiteral("select 合同.%1 from 合同 inner join 林户图斑 on 合同.编号 = "
                                 "林户图斑.合同编号 where 林户图斑.图斑编号 = %2")
                      .arg(column, Q(patch)));
  }
  bool LogHas(const QString& part) const {
    for (const QString& line : run.Log().Lines())
      if (line.contains(part)) return true;
    return false;
  }

  ProjectFixture f;
  QTemporaryDir dir;
  LayerImport run;
};

TEST_F(LayerImportTest, NewPatchesBringTheirHouseholdRowsCertificatesAndFeatures) {
  const QString other = QStringLiteral("集体林场");
  const auto counts = Import({
      Record(PatchId(1), {{QStringLiteral("证明文件名"), QStringLiteral("承包合同")},
                          {QStringLiteral("使用起期"), QDate(2010, 3, 1)},
                          {QStringLiteral("使用期"), 30},
                          {QStringLiteral("调查时间"), QDate(2009, 5, 6)}}),
      Record(PatchId(2)),  // the same identity number: the same household
      Record(QStringLiteral("123456789")),  // an id of nine characters
      Record(PatchId(3), {{QStringLiteral("林地权属"), QStringLiteral("个体")},
                          {QStringLiteral("单位或个人"), other}}),
  });
  EXPECT_EQ(counts.imported, 3);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_EQ(counts.failed, 0);

  // One household, in the record's village, with the CP936 texts of the layer.
  ASSERT_EQ(Households(), 1);
  EXPECT_EQ(Scalar(QStringLiteral("select 单位或个人 from 林户")), QStringLiteral("王'五"));
  EXPECT_EQ(Scalar(QStringLiteral("select 嘎查村编号 from 林户")), kV1);
  EXPECT_EQ(Scalar(QStringLiteral("select 身份证编号 from 林户")), kId18);
  EXPECT_EQ(Of("林户图斑", "图斑号", "图斑编号", PatchId(1)), QStringLiteral("1"));
  EXPECT_EQ(Of("林户图斑", "图斑号", "图斑编号", PatchId(2)), QStringLiteral("2"));

  // Rows of both patches; one certificate and one contract for the key group.
  EXPECT_EQ(Of("图斑", "嘎查村编号", "编号", PatchId(1)), kV1);
  EXPECT_EQ(Of("图斑", "小地名", "编号", PatchId(1)), QStringLiteral("东山坡"));
  EXPECT_DOUBLE_EQ(Of("图斑", "面积", "编号", PatchId(1)).toDouble(), 12.5);
  EXPECT_TRUE(Of("图斑", "调查时间", "编号", PatchId(1)).startsWith(QStringLiteral("2009-05-06")));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 调查")), 3);
  const QString certificate = Of("林户图斑", "林权证编号", "图斑编号", PatchId(1));
  EXPECT_FALSE(certificate.isEmpty());
  EXPECT_EQ(Of("林户图斑", "林权证编号", "图斑编号", PatchId(2)), certificate);
  EXPECT_EQ(ContractField(PatchId(1), QStringLiteral("证明文件名")), QStringLiteral("承包合同"));
  EXPECT_TRUE(ContractField(PatchId(1), QStringLiteral("使用止期")).startsWith("2040-03-01"));

  // A patch of private land: its rows without village and household.
  EXPECT_EQ(Of("图斑", "嘎查村编号", "编号", PatchId(3)), QString());
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑 where 图斑编号 = %1").arg(Q(PatchId(3)))),
            0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑 where 编号 = '123456789'")), 0);

  // The features are in the layer's files, numbered within the household.
  EXPECT_EQ(StoredFeatureNumber(PatchId(1)).value_or(QVariant()).toInt(), 1);
  EXPECT_EQ(StoredFeatureNumber(PatchId(2)).value_or(QVariant()).toInt(), 2);
  const auto unnumbered = StoredFeatureNumber(PatchId(3));
  ASSERT_TRUE(unnumbered.has_value());
  EXPECT_FALSE(unnumbered->toInt() > 0);
  EXPECT_FALSE(StoredFeatureNumber(QStringLiteral("123456789")).has_value());
  EXPECT_TRUE(LogHas(QStringLiteral("123456789")));

  EXPECT_EQ(LayerImport::Summary(counts), QStringLiteral("导入完成：导入3条，跳过1条，失败0条。"));
}

TEST_F(LayerImportTest, ASecondImportOfTheLayerSkipsEveryPatch) {
  const mo::MapLayer layer = ImportLayer({Record(PatchId(1)), Record(PatchId(2))});
  ASSERT_EQ(run.Run(layer, QStringLiteral("面"), *f.Polygon).imported, 2);
  const auto again = run.Run(layer, QStringLiteral("面"), *f.Polygon);
  EXPECT_EQ(again.imported, 0);
  EXPECT_EQ(again.skipped, 2);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑")), 2);
  EXPECT_EQ(f.Polygon->Records()->Count(), 2);
}

TEST_F(LayerImportTest, ARecordWhoseRowIsRefusedLeavesNothingBehind) {
  // A survey row left over from an earlier patch refuses the record's own.
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("insert into 调查 (图斑编号) values (%1)").arg(Q(PatchId(2)))));
  const auto counts = Import({Record(PatchId(1)),
                              Record(PatchId(2), {{QStringLiteral("身份证编号"), QString()},
                                                  {QStringLiteral("单位或个人"), QStringLiteral("李四")}}),
                              Record(PatchId(3))});
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(Households(), 1) << "the refused record's new household is rolled back";
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑 where 编号 = %1").arg(Q(PatchId(2)))), 0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑 where 图斑编号 = %1").arg(Q(PatchId(2)))),
            0);
  EXPECT_FALSE(StoredFeatureNumber(PatchId(2)).has_value());
  EXPECT_EQ(Of("林户图斑", "图斑号", "图斑编号", PatchId(3)), QStringLiteral("2"));
  EXPECT_TRUE(LogHas(PatchId(2) + QStringLiteral("]导入失败")));
}

TEST_F(LayerImportTest, AFeatureTheProjectLayerRefusesTakesItsRowsBack) {
  // Polygons offered to the line layer.
  const auto counts =
      run.Run(ImportLayer({Record(PatchId(1))}), QStringLiteral("面"), *f.Line);
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(counts.imported, 0);
  for (const char* table : {"林户", "林户图斑", "图斑", "调查", "林权证", "合同"})
    EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
  EXPECT_EQ(f.Line->Records()->Count(), 0);
}

TEST_F(LayerImportTest, HouseholdsAreMatchedOnlyWhenTheMatchIsSure) {
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H单"), kV1, QStringLiteral("张三")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H双1"), kV1, QStringLiteral("赵六")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H双2"), kV1, QStringLiteral("赵六")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H外"), kV2, QStringLiteral("孙七")));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("update 林户 set 身份证编号 = %1, 通讯地址 = '长长的旧地址' where 编号 = 'H外'")
          .arg(Q(kId18))));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("update 林户 set 身份证编号 = '150102198001011234', 通讯地址 = '旧址' "
                     "where 编号 = 'H单'")));
  const QString noId;
  const auto counts = Import({
      // No identity number: the one 张三 of 一村; a longer address replaces
      // the stored one, an identity number of 19 characters does not.
      Record(PatchId(1), {{QStringLiteral("身份证编号"), QStringLiteral("1501021980010112345")},
                          {QStringLiteral("单位或个人"), QStringLiteral("张三")},
                          {QStringLiteral("通讯地址"), QStringLiteral("红山镇一村三组")}}),
      // Two households named 赵六: neither is taken.
      Record(PatchId(2), {{QStringLiteral("身份证编号"), noId},
                          {QStringLiteral("单位或个人"), QStringLiteral("赵六")}}),
      // The identity number of 孙七 of 二村: linked there, not moved; the
      // empty address keeps the stored one.
      Record(PatchId(3), {{QStringLiteral("单位或个人"), QString()}}),
      // No identity number and no names: no household.
      Record(PatchId(4), {{QStringLiteral("身份证编号"), noId},
                          {QStringLiteral("单位或个人"), QString()}}),
  });
  EXPECT_EQ(counts.imported, 4);
  EXPECT_EQ(Of("林户图斑", "林户编号", "图斑编号", PatchId(1)), QStringLiteral("H单"));
  EXPECT_EQ(Of("林户", "通讯地址", "编号", QStringLiteral("H单")), QStringLiteral("红山镇一村三组"));
  EXPECT_EQ(Of("林户", "身份证编号", "编号", QStringLiteral("H单")), QStringLiteral("150102198001011234"));

  const QString made = Of("林户图斑", "林户编号", "图斑编号", PatchId(2));
  EXPECT_FALSE(made.isEmpty());
  EXPECT_NE(made, QStringLiteral("H双1"));
  EXPECT_NE(made, QStringLiteral("H双2"));
  EXPECT_EQ(Of("林户", "单位或个人", "编号", made), QStringLiteral("赵六"));
  EXPECT_TRUE(LogHas(QStringLiteral("无法确定")));

  EXPECT_EQ(Of("林户图斑", "林户编号", "图斑编号", PatchId(3)), QStringLiteral("H外"));
  EXPECT_EQ(Of("林户", "嘎查村编号", "编号", QStringLiteral("H外")), kV2);
  EXPECT_EQ(Of("林户", "通讯地址", "编号", QStringLiteral("H外")), QStringLiteral("长长的旧地址"));
  EXPECT_EQ(Of("图斑", "嘎查村编号", "编号", PatchId(3)), kV1);
  EXPECT_TRUE(LogHas(QStringLiteral("林户未移动")));

  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑 where 图斑编号 = %1").arg(Q(PatchId(4)))),
            0);
  EXPECT_EQ(Of("图斑", "嘎查村编号", "编号", PatchId(4)), kV1);
  EXPECT_EQ(Households(), 5);
}

TEST_F(LayerImportTest, EmptyImportValuesKeepTheContractsOwnAndTextsFollowTheirColumns) {
  const auto counts = Import({
      Record(PatchId(1), {{QStringLiteral("郁闭度"), QStringLiteral("0.7")}}),  // contract fields empty
      Record(PatchId(2), {{QStringLiteral("身份证编号"), QStringLiteral("150102198001011234")},
                          {QStringLiteral("登记类型"), QStringLiteral("变更")},
                          {QStringLiteral("郁闭度"), QStringLiteral("很密")}}),
  });
  EXPECT_EQ(counts.imported, 2);
  // The defaults the regrouping gave the new contract stay.
  EXPECT_EQ(ContractField(PatchId(1), QStringLiteral("登记类型")), QStringLiteral("初始"));
  EXPECT_EQ(ContractField(PatchId(1), QStringLiteral("使用期")), QStringLiteral("70"));
  EXPECT_FALSE(ContractField(PatchId(1), QStringLiteral("使用起期")).isEmpty());
  EXPECT_EQ(ContractField(PatchId(2), QStringLiteral("登记类型")), QStringLiteral("变更"));
  // A text in a number column: its number, or no value (logged).
  EXPECT_DOUBLE_EQ(Of("调查", "郁闭度", "图斑编号", PatchId(1)).toDouble(), 0.7);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 调查 where 图斑编号 = %1 and 郁闭度 is null")
                      .arg(Q(PatchId(2)))),
            1);
  EXPECT_TRUE(LogHas(QStringLiteral("很密")));
}

TEST_F(LayerImportTest, TheContractEndsAtItsStartPlusItsPeriod) {
  const QDate today = QDate::currentDate();
  // What the record gives, and the contract's start, period and end: a part
  // the record leaves out is the contract's own (the regrouping's today and 70).
  struct Case {
    QVariant start, years;
    QDate from;
    int period;
  } cases[] = {
      {QDate(2010, 3, 1), 30, QDate(2010, 3, 1), 30},
      {QDate(2010, 3, 1), QVariant(), QDate(2010, 3, 1), 70},
      {QVariant(), 20, today, 20},
      {QVariant(), QVariant(), today, 70},
  };
  QList<Values> records;
  int i = 0;
  for (const Case& c : cases) {
    ++i;
    // A household of its own for each, so each has a contract of its own.
    records << Record(PatchId(i), {{QStringLiteral("身份证编号"), QStringLiteral("15010219800101%1").arg(i, 4, 10, QLatin1Char('0'))},
                                   {QStringLiteral("使用起期"), c.start},
                                   {QStringLiteral("使用期"), c.years}});
  }
  ASSERT_EQ(Import(records).imported, qsizetype(std::size(cases)));
  i = 0;
  for (const Case& c : cases) {
    ++i;
    const QString term = ContractField(PatchId(i), QStringLiteral("使用起期")).left(10) + QLatin1Char('|') +
                         ContractField(PatchId(i), QStringLiteral("使用期")) + QLatin1Char('|') +
                         ContractField(PatchId(i), QStringLiteral("使用止期")).left(10);
    EXPECT_EQ(term, c.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("|%1|").arg(c.period) +
                        c.from.addYears(c.period).toString(QStringLiteral("yyyy-MM-dd")))
        << "case " << i;
  }
}

TEST_F(LayerImportTest, AbsurdCoordinatesAndInvalidRingsAreRefusedAndLogged) {
  const QMap<int, mo::Points> rings = {
      {1, Ring({{kX + 10, kY}, {kX + 18, kY + 8}, {kX + 18, kY}, {kX + 10, kY + 4}})},  // crossing itself
      {2, Ring({{kX + 20, kY}, {1e300, kY + 8}, {kX + 28, kY}})},
      {3, Ring({{500000, kY}, {500000, kY + 8}, {500008, kY + 8}, {500008, kY}})},  // no zone number
  };
  const auto counts = run.Run(
      ImportLayer({Record(PatchId(1)), Record(PatchId(2)), Record(PatchId(3)), Record(PatchId(4)),
                   Record(PatchId(5))},
                  QStringLiteral("面"), rings),
      QStringLiteral("面"), *f.Polygon);
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.failed, 3);
  const QStringList lines = run.Log().Lines();
  ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("图斑[%1]的图形无效(自相交 ").arg(PatchId(2))))
      << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("图斑[%1]的坐标[1e+300,4500008]超出坐标系统的有效范围,未导入").arg(PatchId(3)));
  EXPECT_EQ(lines[2], QStringLiteral("图斑[%1]的坐标[500000,4500000]超出坐标系统的有效范围,未导入").arg(PatchId(4)));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑")), 2);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑")), 2);
  EXPECT_EQ(f.Polygon->Records()->Count(), 2);
  EXPECT_FALSE(StoredFeatureNumber(PatchId(3)).has_value());
}

// A big import layer (it opens on its headers) whose second record is
// damaged: that patch is refused naming the file and the damage, never
// imported as a null shape; the others come in.
TEST_F(LayerImportTest, ADamagedRecordOfABigImportLayerIsRefusedWithTheReason) {
  // A ring of 1.1 million vertices takes the .shp past what is checked when
  // it opens.
  mo::Points big;
  for (int i = 0; i < 1'100'000; ++i) {
    const double a = -2 * M_PI * i / 1'100'000;
    big.Add(mo::Point(kX + 24 + 4 * std::cos(a), kY + 4 + 4 * std::sin(a)));
  }
  const QString shp = dir.path() + QStringLiteral("/导入.shp");
  ImportLayer({Record(PatchId(1)), Record(PatchId(2)), Record(PatchId(3))}, QStringLiteral("面"), {{2, big}});
  QFile file(shp);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_GT(file.size(), 16 << 20);
  QFile shx(dir.path() + QStringLiteral("/导入.shx"));
  ASSERT_TRUE(shx.open(QIODevice::ReadOnly) && shx.seek(108));
  const QByteArray at = shx.read(4);
  const qint64 second = qint64((quint32(quint8(at[0])) << 24) | (quint32(quint8(at[1])) << 16) |
                               (quint32(quint8(at[2])) << 8) | quint32(quint8(at[3]))) * 2;
  const double inf = std::numeric_limits<double>::infinity();
  ASSERT_TRUE(file.seek(second + 8 + 48 + 16 + 8));
  ASSERT_EQ(file.write(reinterpret_cast<const char*>(&inf), 8), 8);
  file.close();

  mo::DataConnection dc;
  dc.SetDatabase(dir.path() + QLatin1Char('/'));
  ASSERT_TRUE(dc.Connect());
  mo::MapLayer layer;
  layer.SetGeoDataset(dc.FindGeoDataset(QStringLiteral("导入")));
  ASSERT_TRUE(layer.Records());
  const auto counts = run.Run(layer, QStringLiteral("面"), *f.Polygon);
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.failed, 1);
  EXPECT_TRUE(run.Log().Lines().contains(QStringLiteral("图斑[%1]导入失败：图层文件“%2”有损坏的记录：record 2: a "
                                                        "coordinate is not a finite number")
                                             .arg(PatchId(2), layer.Records()->Store()->Path())))
      << run.Log().Lines().join('\n').toStdString();
  EXPECT_FALSE(StoredFeatureNumber(PatchId(2)).has_value());
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑")), 2);
}

TEST_F(LayerImportTest, TheSummaryIsShownAndAnEmptyLayerChangesNothing) {
  const auto counts = Import({});
  EXPECT_EQ(counts.imported + counts.skipped + counts.failed, 0);
  testing_support::ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("导入完成：导入0条，跳过0条，失败0条。"));
  run.ShowResult(counts);
}

// The wizard started while a run processes window events is not told of
// that run as of one stopped half-way; after the run nothing is left to tell.
TEST_F(LayerImportTest, TheWizardStartedDuringARunSaysNothingOfIt) {
  testing_support::ScriptedResponder noBox;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    frmImportLayer1::ShowWindow(nullptr, LayerImportLink());
    shown = true;
  });
  EXPECT_EQ(Import({Record(PatchId(1)), Record(PatchId(2))}).imported, 2);
  EXPECT_TRUE(shown);
  delete frmImportLayer1::Instance();
  EXPECT_EQ(LayerImport::TakeStoppedNote(myDbProject()), QString());
}

}  // namespace

// Each new contract of a run takes the lowest number of its village and form
// that is free at that moment, also after an earlier record of the run gave
// its contract a number of the file's own and so freed the one it had.
TEST_F(LayerImportTest, EachNewContractTakesTheLowestNumberFreeAtItsTime) {
  // 家庭承包形式 numbers 1, 2 and 4 are taken in 一村.
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H旧"), kV1, QStringLiteral("旧户")));
  for (int n : {1, 2, 4}) {
    const QString patch = QStringLiteral("旧图斑%1").arg(n), contract = QStringLiteral("K%1").arg(n);
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H旧"), patch, n, kV1, QStringLiteral("集体"),
                                         QStringLiteral("个体")));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 合同 (编号, 合同形式, 合同字号) values (%1, '家庭承包形式', %2)")
            .arg(Q(contract))
            .arg(n)));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户图斑 set 合同编号 = %1 where 图斑编号 = %2")
                                         .arg(Q(contract), Q(patch))));
  }
  auto household = [](int i) {
    return Values{{QStringLiteral("身份证编号"), QStringLiteral("15010219800101%1").arg(1000 + i)},
                  {QStringLiteral("单位或个人"), QStringLiteral("新户%1").arg(i)}};
  };
  Values own = household(2);
  own.insert(QStringLiteral("合同字号"), QStringLiteral("9"));
  const auto counts = Import({Record(PatchId(1), household(1)), Record(PatchId(2), own),
                              Record(PatchId(3), household(3)), Record(PatchId(4), household(4))});
  ASSERT_EQ(counts.imported, 4);
  EXPECT_EQ(Households(), 5);
  EXPECT_EQ(ContractField(PatchId(1), QStringLiteral("合同字号")), QStringLiteral("3"));
  EXPECT_EQ(ContractField(PatchId(2), QStringLiteral("合同字号")), QStringLiteral("9"));
  EXPECT_EQ(ContractField(PatchId(3), QStringLiteral("合同字号")), QStringLiteral("5"))
      << "the number the second record's contract gave up is free again";
  EXPECT_EQ(ContractField(PatchId(4), QStringLiteral("合同字号")), QStringLiteral("6"));
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(ContractField(PatchId(i), QStringLiteral("合同形式")), QStringLiteral("家庭承包形式"));
}
