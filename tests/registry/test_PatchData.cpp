// Patch derived data: application numbers, the sync into the project layers,
// areas in 亩 and four boundaries.

#include <gtest/gtest.h>

#include "registry/PatchData.h"
#include "registry/mFunction.h"
#include "tests/registry/ProjectFixture.h"

#include <QDir>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ShapeFileIo.h"

using testing_support::ProjectFixture;

namespace {

// The application numbers expected below start with a 0 followed by these ten digits.
const QString kV = QStringLiteral("9900110102");

QString FeatureValue(const mo::MapLayer& layer, const QString& patch, const QString& field) {
  auto rs = layer.SearchExpression(QStringLiteral("图斑编号 = ") + ProjectFixture::Q(patch));
  if (!rs || rs->Eof()) return QStringLiteral("<none>");
  return rs->Fields(field).Value().toString().trimmed();
}

}  // namespace

TEST(PatchData, ApplicationNumberIsBuiltFromVillageOwnershipRightsAndPatchNumber) {
  // The expected text is 0, the village, a letter for the trees (J, G or K; an empty value gives
  // G), D with S for land and Y for use, M with S for owned and Y for used, then the number padded
  // to five digits. For 国有 with only land and used set, that is K, DS, MY and 00007.
  struct {
    const char* trees;
    bool land, use, owned, used;
    qint64 number;
    const char* expected;
  } cases[] = {
      {"集体", true, true, true, true, 12, "09900110102JDSYMSY00012"},
      {"个体", false, true, true, true, 12, "09900110102GDYMSY00012"},
      {"国有", true, false, false, true, 7, "09900110102KDSMY00007"},
      {"", false, false, false, false, 0, "09900110102GDM00000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mFunction::ApplicationNumber(kV, QString::fromUtf8(c.trees), c.land, c.use, c.owned,
                                           c.used, c.number),
              QString::fromUtf8(c.expected));
}

TEST(PatchData, AreaInMuIsThreeTwoThousandthsOfTheSquareMetresWhateverTheRing) {
  ProjectFixture f;
  ASSERT_TRUE(f.Ready());
  ProjectFixture::AddVillage(kV, QStringLiteral("一村"));
  ProjectFixture::AddHousehold(QStringLiteral("H"), kV, QStringLiteral("甲"));
  ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("A"), 1, kV, QStringLiteral("集体"),
                           QStringLiteral("集体"));
  ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("B"), 2, kV, QStringLiteral("集体"),
                           QStringLiteral("集体"));
  ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("L"), 3, kV, QStringLiteral("集体"),
                           QStringLiteral("集体"), QStringLiteral("线"));
  // 40 by 50 metres is 2000 square metres, and 2000 × 3 / 2000 = 3 亩. B has the same size with the
  // fixture's last flag set and must measure the same.
  ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("A"), 500000, 4400000, 40, 50));
  ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("B"), 500100, 4400000, 40, 50, true));
  ASSERT_TRUE(f.AddLineFeature(QStringLiteral("L"), 500000, 4400100, 500100, 4400100));
  EXPECT_DOUBLE_EQ(mFunction::PatchAreaMu(QStringLiteral("A"), &*f.Polygon), 3);
  EXPECT_DOUBLE_EQ(mFunction::PatchAreaMu(QStringLiteral("B"), &*f.Polygon), 3);
  // A line patch has no area, and an unknown id has no feature to measure; both give 0 rather than
  // an error.
  EXPECT_EQ(mFunction::PatchAreaMu(QStringLiteral("L"), &*f.Polygon), 0);
  EXPECT_EQ(mFunction::PatchAreaMu(QStringLiteral("nope"), &*f.Polygon), 0);
  EXPECT_TRUE(mFunction::PatchBoundaryText(QStringLiteral("nope"), &*f.Polygon, &*f.Line).isEmpty());
}

TEST(PatchData, AGeographicLayerIsMeasuredOnItsSpheroid) {
  mo::GeoCoordSys wgs84;
  // EPSG code 4326 is WGS 84, whose coordinates are degrees. The ring below gives longitude as x
  // and latitude as y, with sides of 0.01 degrees.
  ASSERT_TRUE(wgs84.SetType(4326));
  mo::Points ring;
  for (auto [x, y] : {std::pair{110.0, 40.0}, {110.0, 40.01}, {110.01, 40.01}, {110.01, 40.0}})
    ring.Add(mo::Point(x, y));
  const mo::Shape square{mo::Polygon(ring)};
  // About 853.6 m by 1110.5 m at 40°N.
  const double m2 = mFunction::ShapeAreaMu(square, mo::CoordSys(wgs84)) * 2000 / 3;
  // 853.6 × 1110.5 is about 947.9 thousand square metres; multiplying by 2000 / 3 has turned the 亩
  // back into them. The tolerance of 2000 is about 0.2 percent.
  EXPECT_NEAR(m2, 947.9e3, 2e3);
  // The same ring on a plane would be a ten-thousandth of a square unit.
  EXPECT_NEAR(mFunction::ShapeAreaMu(square, mo::CoordSys()), 1e-4 * 3 / 2000, 1e-9);
}

TEST(PatchData, SyncWritesTheRecomputedValuesIntoTheFeatureOfItsLayer) {
  ProjectFixture f;
  ASSERT_TRUE(f.Ready());
  ProjectFixture::AddVillage(kV, QStringLiteral("一村"), QStringLiteral("红山镇"));
  ProjectFixture::AddHousehold(QStringLiteral("H"), kV, QStringLiteral("王'五"));
  ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("A"), 1, kV, QStringLiteral("集体"),
                           QStringLiteral("个体"));
  ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("L"), 2, kV, QStringLiteral("集体"),
                           QStringLiteral("集体"), QStringLiteral("线"));
  // The 小班号 of 7 differs from the patch number 1 on purpose of the check: the application number
  // must end in 00007, not 00001.
  ProjectFixture::Exec(QStringLiteral("update 图斑 set 组社 = '三组', 小班号 = 7 where 编号 = 'A'"));
  ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("A"), 500000, 4400000, 40, 50));
  // A second feature with the same patch id, so the sync has to write to each match and not stop
  // at the first.
  ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("A"), 500200, 4400000, 40, 50));
  ASSERT_TRUE(f.AddLineFeature(QStringLiteral("L"), 500000, 4400100, 500100, 4400100));
  // Must run before the sync: it creates the contract whose rights go into the application number.
  // Without a contract the number is not rebuilt.
  mFunction::GroupHouseholdCertificates(QStringLiteral("H"));

  EXPECT_TRUE(mFunction::SyncPatchAttributes(QStringLiteral("A"), &*f.Polygon, &*f.Line));
  // 个体 trees give G. The contract from the regroup has 否 for land ownership, so no S follows the
  // D, while the other rights add Y, S and Y: GDYMSY, then 7 as 00007.
  const QString number = QStringLiteral("09900110102GDYMSY00007");
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 申请编号 from 图斑 where 编号 = 'A'")), number);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 座落 from 图斑 where 编号 = 'A'")),
            QStringLiteral("红山镇一村三组"));
  // Both features of the patch, with the values of this sync.
  auto rs = f.Polygon->SearchExpression(QStringLiteral("图斑编号 = 'A'"));
  ASSERT_EQ(rs->Count(), 2);
  for (; !rs->Eof(); rs->MoveNext()) {
    EXPECT_EQ(rs->Fields(QStringLiteral("申请编号")).Value().toString().trimmed(), number);
    EXPECT_EQ(rs->Fields(QStringLiteral("座落")).Value().toString().trimmed(),
              QStringLiteral("红山镇一村三组"));
    EXPECT_EQ(rs->Fields(QStringLiteral("单位或个人")).Value().toString().trimmed(),
              QStringLiteral("王'五"));
  }

  // A line patch goes to the line layer.
  EXPECT_TRUE(mFunction::SyncPatchAttributes(QStringLiteral("L"), &*f.Polygon, &*f.Line));
  // L was added with the type 线, so its values must land in the line layer, and the polygon layer
  // must not gain a feature for it.
  EXPECT_EQ(FeatureValue(*f.Line, QStringLiteral("L"), QStringLiteral("嘎查村")), QStringLiteral("一村"));
  EXPECT_EQ(FeatureValue(*f.Polygon, QStringLiteral("L"), QStringLiteral("嘎查村")),
            QStringLiteral("<none>"));

  // No such patch, or a patch without a feature: nothing written, False.
  EXPECT_FALSE(mFunction::SyncPatchAttributes(QStringLiteral("nope"), &*f.Polygon, &*f.Line));
  // A does have features, but its own layer is passed as null; the call must report False even
  // though the line layer is there.
  EXPECT_FALSE(mFunction::SyncPatchAttributes(QStringLiteral("A"), nullptr, &*f.Line));
}

// No regroup runs here, so the patch has no contract to take rights from. The sync still returns
// True, but leaves the stored number OLD and writes nothing into the feature, whose village name
// stays empty.
TEST(PatchData, APatchWithoutAContractKeepsItsApplicationNumberAndItsFeature) {
  ProjectFixture f;
  ASSERT_TRUE(f.Ready());
  ProjectFixture::AddVillage(kV, QStringLiteral("一村"));
  ProjectFixture::AddHousehold(QStringLiteral("H"), kV, QStringLiteral("甲"));
  ProjectFixture::AddPatch(QStringLiteral("H"), QStringLiteral("A"), 1, kV, QStringLiteral("集体"),
                           QStringLiteral("集体"));
  ProjectFixture::Exec(QStringLiteral("update 图斑 set 申请编号 = 'OLD' where 编号 = 'A'"));
  ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("A"), 500000, 4400000, 40, 50));
  EXPECT_TRUE(mFunction::SyncPatchAttributes(QStringLiteral("A"), &*f.Polygon, &*f.Line));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 申请编号 from 图斑 where 编号 = 'A'")),
            QStringLiteral("OLD"));
  EXPECT_EQ(FeatureValue(*f.Polygon, QStringLiteral("A"), QStringLiteral("嘎查村")), QString());
}

TEST(PatchData, OneFeatureValueIsWrittenToTheLayerFilesAsOneUnitOrNotAtAll) {
  testing_support::ProjectFixture p;
  ASSERT_TRUE(p.Ready());
  ASSERT_TRUE(p.AddPolygonFeature(QStringLiteral("P1"), 0, 0, 40, 50));
  // The store is the one behind the layer, so values read through it show what the layer holds in
  // memory. The single feature added above has index 0.
  const std::shared_ptr<mo::FeatureStore> store = p.Polygon->GeoDataset()->Store();
  const int field = store->TableDesc().IndexOf(QStringLiteral("小地名"));
  ASSERT_GE(field, 0);

  QString error;
  EXPECT_TRUE(mFunction::SavePatchFeatureValue(store, 0, QStringLiteral("小地名"), QStringLiteral("东沟"), &error))
      << error.toStdString();
  EXPECT_EQ(store->Value(0, field).toString(), QStringLiteral("东沟"));
  // The value is already in the files, so no unsaved edit may remain that a later commit would
  // write again.
  EXPECT_FALSE(store->Dirty());
  // Read back from the files by a fresh reader.
  const auto fresh = mo::shp::Read(p.Folder + QStringLiteral("林区.shp"));
  ASSERT_TRUE(fresh.has_value());
  // Decoding the record from the file itself proves the value reached the disk, which the store's
  // own copy could not show.
  EXPECT_EQ(mo::shp::Decode(fresh->table, field, fresh->table.Record(0)).toString(), QStringLiteral("东沟"));
  // No scratch folder of the unit stays behind.
  EXPECT_TRUE(QDir(p.Folder).entryList({QStringLiteral(".工作单元-*")}, QDir::Dirs | QDir::Hidden).isEmpty());

  // A value the field refuses changes nothing, in memory or in the files.
  const int number = store->TableDesc().IndexOf(QStringLiteral("小班号"));
  // The old value is kept for comparison because 十二 is text that this field does not accept; after
  // the refusal the store must still hold it, and the error must say something.
  const QVariant before = store->Value(0, number);
  EXPECT_FALSE(mFunction::SavePatchFeatureValue(store, 0, QStringLiteral("小班号"), QStringLiteral("十二"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(store->Value(0, number), before);
  // The layer has one feature, so index 7 is out of range and must be refused although the field
  // and the value are fine.
  EXPECT_FALSE(mFunction::SavePatchFeatureValue(store, 7, QStringLiteral("小地名"), QStringLiteral("x"), &error));
}
