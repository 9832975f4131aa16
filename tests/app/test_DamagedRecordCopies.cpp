// Every run that copies the features of a layer out of it meets a big 林区
// (opened on its headers) whose second record is damaged: the project
// export and import, the KML and GPX exports and the layer export each
// refuse with the file and the reader's reason, and none writes the record
// as a null shape or leaves a file behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <limits>

#include "gps/MoGpx.h"
#include "kml/MoKml.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/App.h"
#include "registry/ProjectTransfer.h"
#include "standards/MoMapMerge.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

const QString kVillage = QStringLiteral("1501020101");
// Records count from 1, so record 2 is P2, the second shape written in SetUp.
const QString kWhy = QStringLiteral("record 2: a coordinate is not a finite number");

// Reads four bytes with the highest first, as the .shx stores its offsets: 00 00 00 32 (hex) gives
// 50. Without the cast to quint8 a byte from 80 (hex) up could be sign-extended and overwrite the
// higher bits.
quint32 Be32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

// A file that can't be opened gives an empty array, the same as an empty file; for the .shp the
// size check in SetUp catches that.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 10 by 10 square with its left edge at x. The corners run clockwise, (x,0), (x,10), (x+10,10),
// (x+10,0), the direction a shapefile expects of an outer ring.
mo::Shape Square(double x) {
  mo::Points ring;
  for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 10}, {10, 10}, {10, 0}}) ring.Add(mo::Point(x + dx, dy));
  return mo::Shape(mo::Polygon(ring));
}

class DamagedRecordCopies : public ::testing::Test {
 protected:
  // A 林区 of the template's fields in a folder of its own: P1 and P2
  // squares, P3 a ring of 1.1 million vertices that takes the .shp past
  // what is checked when it opens; then a coordinate of P2 made infinite.
  void SetUp() override {
    ASSERT_TRUE(p.Ready());
    ASSERT_TRUE(dir.isValid());
    Big = dir.path() + QStringLiteral("/大/");
    QDir().mkpath(Big);
    const auto model = mo::shp::Read(vb::App::Path() + QStringLiteral("/Model/林区.shp"));
    ASSERT_TRUE(model);
    mo::shp::FileSet set;
    set.shapeType = mo::moShapeTypePolygon;
    set.fileShapeType = 5;
    set.table = model->table;
    // Only the field definitions of the template are kept; the records are added below, one for
    // each shape.
    set.table.records.clear();
    mo::Points ring;
    for (int i = 0; i < 1'100'000; ++i) {
      // The minus sign makes the ring run clockwise like the squares.
      const double a = -2 * M_PI * i / 1'100'000;
      ring.Add(mo::Point(100 + 10 * std::cos(a), 10 * std::sin(a)));
    }
    const int id = set.table.desc.IndexOf(QStringLiteral("图斑编号"));
    ASSERT_GE(id, 0);
    const mo::Shape shapes[] = {Square(0), Square(20), mo::Shape(mo::Polygon(ring))};
    for (int i = 0; i < 3; ++i) {
      set.shapes.push_back(*mo::shp::FromShape(shapes[i], mo::moShapeTypePolygon));
      // Shapes and records are matched by position, so each shape gets its record in the same
      // pass: shape 0 gets P1, shape 1 P2, shape 2 P3.
      QByteArray rec = set.table.BlankRecord();
      ASSERT_TRUE(mo::shp::Encode(set.table, id, QStringLiteral("P%1").arg(i + 1), rec.data()));
      set.table.records += rec;
    }
    const QString shp = Big + QStringLiteral("林区.shp");
    // Written with finite coordinates throughout; the infinity goes into the finished bytes
    // afterwards, so the headers and the index stay those of a sound file.
    ASSERT_TRUE(mo::shp::Write(shp, set));
    // A sound small set of the same fields: P1 alone.
    mo::shp::FileSet small = set;
    // Shapes and records are cut to one alike, to keep the two in step.
    small.shapes.resize(1);
    small.table.records.truncate(small.table.recordLength);
    Sound = dir.path() + QStringLiteral("/小/林区.shp");
    QDir().mkpath(QFileInfo(Sound).absolutePath());
    ASSERT_TRUE(mo::shp::Write(Sound, small));
    QByteArray bytes = Bytes(shp);
    // 1.1 million vertices of 16 bytes are 17.6 million bytes, above the 16,777,216 asked for
    // here. A smaller file might have its damage found on opening, and the copying runs would
    // never meet it.
    ASSERT_GT(bytes.size(), 16 << 20);
    // The .shx has a 100-byte header and 8 bytes for each record, so the entry of record 2 starts
    // at 108. Its offset counts 16-bit words, hence the doubling: 50 words would be byte 100.
    const qsizetype second = qsizetype(Be32(Bytes(Big + QStringLiteral("林区.shx")), 108)) * 2;
    const double inf = std::numeric_limits<double>::infinity();
    // Skips the record header (8), the polygon's fields up to its points with a single part (48),
    // the first point (16) and the x of the second (8). What becomes infinite is thus the y of
    // P2's second vertex; the file keeps its length.
    std::memcpy(bytes.data() + second + 8 + 48 + 16 + 8, &inf, 8);
    QFile f(shp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    // Closed before the store opens the file, so that all bytes have been written out.
    f.close();
    store = mo::FeatureStore::OfShapefile(shp);
    ASSERT_TRUE(store) << "opens on its headers";
    // The damage must still be unnoticed here; otherwise the tests would show a refusal on opening
    // rather than one while copying.
    ASSERT_EQ(store->Damage(), "");

    mo::DataConnection dc;
    dc.SetDatabase(Big);
    ASSERT_TRUE(dc.Connect());
    // A second way to the same file: the layer serves the KML, GPX and layer exports, the store
    // above the project export.
    layer.SetGeoDataset(dc.FindGeoDataset(QStringLiteral("林区")));
    layer.SetName(QStringLiteral("林区"));
    ASSERT_TRUE(layer.Records());
  }

  // The refusal names the file and the record's damage.
  static void Names(const QString& text) {
    // Not fatal, so that the caller's checks for leftover files still run after a wrong text.
    EXPECT_TRUE(text.contains(QStringLiteral("林区.shp")) && text.contains(QStringLiteral("有损坏的记录")) &&
                text.contains(kWhy))
        << text.toStdString();
  }

  ProjectFixture p;
  // Declared before the store and the layer, so it is destroyed after them and the folder is
  // removed only once they are gone.
  QTemporaryDir dir;
  QString Big, Sound;
  std::shared_ptr<mo::FeatureStore> store;
  mo::MapLayer layer;
};

}  // namespace

TEST_F(DamagedRecordCopies, TheProjectExportOfAVillageIsRefusedWithTheReason) {
  ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("红村")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("户一")));
  // The patch numbers equal the 图斑编号 of the three shapes, which puts the damaged P2 within the
  // village's scope.
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P%1").arg(i), i, kVillage,
                                         QStringLiteral("集体"), QStringLiteral("个体")));
  const QString target = dir.path() + QStringLiteral("/导出");
  ProjectTransfer::Scope village{ProjectTransfer::Scope::Village, kVillage};
  ProjectTransfer::Counts counts;
  QString why;
  EXPECT_FALSE(ProjectTransfer::ExportScope(myDbProject(), village, store.get(), nullptr, target, &counts, &why));
  Names(why);
  EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(DamagedRecordCopies, TheProjectImportOfItIsRefusedWithTheReason) {
  ASSERT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), Big + QStringLiteral("林权.fpd")));
  // QFile::copy carries over the permissions of its source; if the template is read-only, the copy
  // would be too.
  QFile::setPermissions(Big + QStringLiteral("林权.fpd"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const auto into = p.Polygon->Records()->Store();
  ProjectTransfer::Counts counts;
  QString why;
  EXPECT_FALSE(ProjectTransfer::ImportProject(myDbProject(), Big + QStringLiteral("林权.fpd"), into.get(),
                                              p.Line->Records()->Store().get(), false, &counts, &why));
  Names(why);
  // P1 is sound and comes before the damaged record, yet not even that one may stay in the project
  // after the refusal.
  EXPECT_EQ(into->LiveCount(), 0);
}

TEST_F(DamagedRecordCopies, TheKmlAndGpxExportsAreRefusedWithTheReasonAndWriteNoFile) {
  const QString kml = dir.path() + QStringLiteral("/林区.kml"), gpx = dir.path() + QStringLiteral("/林区.gpx");
  {
    // The KML export tells its reason in a message box, so one answer is scripted for it; the GPX
    // export below hands its reason back in a string.
    ScriptedResponder boxes;
    boxes.Msg(vb::vbOK);
    MoKml().Export2(mo::Layer(layer), QStringLiteral("工程"), kml, false);
    // Fatal, because the lines below index the first prompt.
    ASSERT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
    Names(boxes.Prompts()[0].prompt);
  }
  EXPECT_FALSE(QFileInfo::exists(kml));
  QString why;
  EXPECT_FALSE(MoGpx().ExportGPXFile(&layer, gpx, QStringLiteral("图斑编号"), &why));
  Names(why);
  EXPECT_FALSE(QFileInfo::exists(gpx));
}

TEST_F(DamagedRecordCopies, TheLayerExportAndTheMergeAreRefusedAndWriteNoFile) {
  const QString copy = dir.path() + QStringLiteral("/副本.shp");
  QString why;
  EXPECT_FALSE(layer.Records()->Export(copy, mo::CoordSys(), &why));
  // Compared whole instead of with Names, since this text gives the reason without naming the
  // file.
  EXPECT_EQ(why, QStringLiteral("图形无法读取：") + kWhy);
  EXPECT_FALSE(QFileInfo::exists(copy));
  const QString merged = dir.path() + QStringLiteral("/合并.shp");
  // The sound set comes first, so the merge has a good source before it meets the damaged one, and
  // still may leave no file.
  EXPECT_FALSE(MoMapMerge().Merge({Sound, Big + QStringLiteral("林区.shp")}, merged, {}, {}, &why));
  Names(why);
  EXPECT_FALSE(QFileInfo::exists(merged));
}
