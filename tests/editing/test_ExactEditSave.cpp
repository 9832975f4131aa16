// The save of the precise editor on a project made from the templates: the
// engine bound to 林区 or 林带 on a map, the list's shape made in code. The
// layer and the register rows are checked afterwards, and every message box
// is scripted.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>

#include "data/Roles.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "editing/ExactEditSave.h"
#include "editing/MoEdit.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "tests/support/EditProject.h"
#include "tests/support/MoTables.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/ShapeBytes.h"

using testing_support::ScriptedResponder;
using After = ExactEditSaveResult::After;

namespace {

const QString kSaved = QStringLiteral("保存成功！");
// Ids with a quote in them: they must reach the statements as bound values.
const QString kA = QStringLiteral("PATCH'A-0001"), kB = QStringLiteral("PATCH'B-0002"),
              kC = QStringLiteral("PATCH'C-0003");

using edit_project::Path;
using edit_project::Poly;
using edit_project::Rect;
using edit_project::Ring;

using edit_project::Project;

// The polygon layer's .shp and .dbf read-only while it lasts, when `on`.
struct ReadOnlyPolygonLayer {
  ReadOnlyPolygonLayer(const Project& p, bool on) {
    if (!on) return;
    shp.emplace(p.Layers + QStringLiteral("林区.shp"));
    dbf.emplace(p.Layers + QStringLiteral("林区.dbf"));
  }
  ::testing::AssertionResult Made() const {
    for (const std::optional<ReadOnlyPath>* f : {&shp, &dbf})
      if (*f && !(*f)->Made()) return (*f)->Made();
    return ::testing::AssertionSuccess();
  }
  std::optional<ReadOnlyPath> shp, dbf;
};

// --- modify ---

TEST(ExactEditSave, ModifiedPolygonTakesItsAreaInLayerAndRegisterAndKeepsItsId) {
  struct Case {
    const char* name;
    mo::Shape shape;
    int vertices;
  };
  const Case cases[] = {
      {"1000 m² listed clockwise", Poly({Rect(0, 0, 40, 25)}), 4},
      {"1000 m² listed counter-clockwise", Poly({Rect(0, 0, 40, 25, true)}), 4},
      {"a vertex added on an edge", Poly({Ring({{0, 0}, {0, 25}, {20, 25}, {40, 25}, {40, 0}})}), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    const int a = p.AddPatch(*p.Polygon, kA, Poly({Rect(0, 0, 10, 10)}));
    const int b = p.AddPatch(*p.Polygon, kB, Poly({Rect(100, 0, 10, 10)}));
    ASSERT_TRUE(p.Enter(*p.Polygon, 3, a));
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, kSaved);
    const ExactEditSaveResult r = p.Save(c.shape, a);
    EXPECT_EQ(r.featureId, a);  // not the layer's largest id
    EXPECT_EQ(r.after, After::Reload);
    EXPECT_FALSE(r.reselect);
    EXPECT_EQ(p.Id(*p.Polygon, a), kA);
    EXPECT_DOUBLE_EQ(p.Value(*p.Polygon, a, QStringLiteral("面积")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(p.RegisterArea(kA).toDouble(), 1.5);
    // The file closes the ring: its first vertex once more.
    EXPECT_EQ(p.Store(*p.Polygon)->ShapeOf(a).AsPolygon()->Parts().Item(0).Count(), c.vertices + 1);
    EXPECT_DOUBLE_EQ(p.RegisterArea(kB).toDouble(), 9);
    EXPECT_DOUBLE_EQ(p.Area(*p.Polygon, b), 100);
    ASSERT_EQ(p.engine.EditFeatures().Count(), 1);
    EXPECT_EQ(p.engine.EditFeatures().FirstKey(), a);
    EXPECT_DOUBLE_EQ(std::abs(p.engine.EditFeatures().FirstItem().Area()), 1000);
  }
}

// A write that packs the layer between the pick and the save (a patch
// deleted meanwhile) renumbers the records: the save still writes the
// picked patch, under its new number.
TEST(ExactEditSave, ThePickedPatchIsSavedAfterTheLayerWasRenumbered) {
  Project p;
  ASSERT_TRUE(p.Ready());
  const int a = p.AddPatch(*p.Polygon, kA, Poly({Rect(0, 0, 10, 10)}));
  const int b = p.AddPatch(*p.Polygon, kB, Poly({Rect(100, 0, 10, 10)}));
  ASSERT_TRUE(p.Enter(*p.Polygon, 3, b));
  ASSERT_TRUE(p.Store(*p.Polygon)->Remove(a));
  ASSERT_TRUE(p.Store(*p.Polygon)->Commit());
  const int now = p.Fid(*p.Polygon, kB);
  ASSERT_NE(now, b);
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, kSaved);
  const ExactEditSaveResult r = p.Save(Poly({Rect(100, 0, 40, 25)}), b);
  EXPECT_EQ(r.featureId, now);
  EXPECT_DOUBLE_EQ(p.Area(*p.Polygon, now), 1000);
  EXPECT_DOUBLE_EQ(p.RegisterArea(kB).toDouble(), 1.5);
  EXPECT_EQ(p.Store(*p.Polygon)->LiveCount(), 1);
  EXPECT_EQ(p.engine.EditFeatures().FirstKey(), now);
}

TEST(ExactEditSave, ModifiedLineKeepsItsIdWhenItGainsVertices) {
  Project p;
  ASSERT_TRUE(p.Ready());
  const int a = p.AddPatch(*p.Line, kA, Path({Ring({{0, 0}, {50, 0}})}));
  p.AddPatch(*p.Line, kB, Path({Ring({{0, 100}, {50, 100}})}));
  ASSERT_TRUE(p.Enter(*p.Line, 3, a));
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, kSaved);
  const ExactEditSaveResult r = p.Save(Path({Ring({{0, 0}, {25, 10}, {50, 0}})}), a);
  EXPECT_EQ(r.featureId, a);
  EXPECT_EQ(r.after, After::Reload);
  EXPECT_EQ(p.Store(*p.Line)->ShapeOf(a).AsLine()->Parts().Item(0).Count(), 3);
  EXPECT_EQ(p.Id(*p.Line, a), kA);
  EXPECT_DOUBLE_EQ(p.RegisterArea(kA).toDouble(), 9);  // a line has no area to write
}

TEST(ExactEditSave, NothingIsSavedWithoutAFeatureOrByAHead) {
  struct Case {
    const char* name;
    QString role;
    int mode;
    bool picked;
    int fid;          // given to the save; -2: the picked feature
    QString message;  // empty: no box at all
    After after;
  };
  const Case cases[] = {
      {"no feature picked", Roles::Clerk(), 3, false, -1, QString(), After::Nothing},
      {"a feature no longer in the layer", Roles::Clerk(), 3, false, 7, QString(), After::Reload},
      {"a head modifying", Roles::Head(), 3, true, -2, Roles::RefusalText(), After::Nothing},
      {"a head adding", Roles::Head(), 10, false, -1, Roles::RefusalText(), After::Nothing},
      {"no role", QString(), 10, false, -1, Roles::RefusalText(), After::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    const int a = p.AddPatch(*p.Polygon, kA, Poly({Rect(0, 0, 10, 10)}));
    myUserRole() = c.role;
    ASSERT_TRUE(p.Enter(*p.Polygon, c.mode, c.picked ? a : -1));
    const int fid = c.fid == -2 ? a : c.fid;
    ScriptedResponder answers;
    if (!c.message.isEmpty()) answers.Msg(vb::vbOK, c.message);
    const ExactEditSaveResult r = p.Save(Poly({Rect(0, 0, 40, 25)}), fid);
    EXPECT_EQ(r.after, c.after);
    // A feature that is gone is remembered as none.
    EXPECT_EQ(r.featureId, c.after == After::Reload ? -1 : fid);
    EXPECT_EQ(p.Store(*p.Polygon)->LiveCount(), 1);
    EXPECT_DOUBLE_EQ(p.Area(*p.Polygon, a), 100);
    EXPECT_DOUBLE_EQ(p.RegisterArea(kA).toDouble(), 9);
    EXPECT_EQ(p.Rows(QStringLiteral("图斑")), 1);
  }
}

// --- add ---

TEST(ExactEditSave, NewPatchGetsItsRowsAndItsIdInTheLayer) {
  struct Case {
    const char* name;
    bool polygonLayer;
    mo::Shape shape;
    QString type;
    QVariant area;
  };
  const Case cases[] = {
      {"polygon", true, Poly({Rect(0, 0, 40, 25)}), QStringLiteral("面"), 1.5},
      {"line", false, Path({Ring({{0, 0}, {10, 0}}), Ring({{0, 5}, {10, 5}, {20, 5}})}),
       QStringLiteral("线"), QVariant()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    const mo::MapLayer& layer = c.polygonLayer ? *p.Polygon : *p.Line;
    ASSERT_TRUE(p.Enter(layer, 10));
    // Two saves in a row make two patches; the second polygon, laid over the
    // first, asks before.
    for (int n = 1; n <= 2; ++n) {
      ScriptedResponder answers;
      if (n == 2 && c.polygonLayer)
        answers.Msg(vb::vbYes, QStringLiteral("该图斑与[1]个已有图斑重叠,是否继续保存？"));
      answers.Msg(vb::vbOK, kSaved);
      EXPECT_EQ(p.Save(c.shape).after, After::ClearList);
      EXPECT_EQ(p.Store(layer)->LiveCount(), n);
    }
    QStringList ids;
    for (int fid = 0; fid < 2; ++fid) {
      const QString id = p.Id(layer, fid);
      EXPECT_GT(id.size(), 9);
      ids << id;
      EXPECT_EQ(p.Scalar(QStringLiteral("select 图斑类型 from 图斑 where 编号 = ?"), {id}).toString(),
                c.type);
      EXPECT_EQ(p.RegisterArea(id), c.area);
      EXPECT_EQ(p.Scalar(QStringLiteral("select count(*) from 调查 where 图斑编号 = ?"), {id}).toInt(),
                1);
      if (c.polygonLayer) {
        EXPECT_DOUBLE_EQ(p.Value(layer, fid, QStringLiteral("面积")).toDouble(), 1.5);
      }
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(p.Rows(QStringLiteral("图斑")), 2);
    EXPECT_EQ(p.Rows(QStringLiteral("调查")), 2);
    if (!c.polygonLayer) {
      // The first part as listed, every later part reversed.
      const mo::Shape stored = p.Store(layer)->ShapeOf(0);
      EXPECT_EQ(stored.AsLine()->Parts().Item(0).Item(0).X(), 0);
      EXPECT_EQ(stored.AsLine()->Parts().Item(1).Item(0).X(), 20);
    }
  }
}

TEST(ExactEditSave, NewPolygonPartBecomesAHoleOnlyInsideAnother) {
  struct Case {
    const char* name;
    mo::Shape shape;
    double squareMetres;
    std::vector<int> signs;  // of the stored rings' areas
  };
  const Case cases[] = {
      {"two islands listed clockwise", Poly({Rect(0, 0, 40, 25), Rect(100, 0, 40, 25)}), 2000,
       {1, 1}},
      {"two islands, the second counter-clockwise",
       Poly({Rect(0, 0, 40, 25), Rect(100, 0, 40, 25, true)}), 2000, {1, 1}},
      {"a ring inside the first, listed clockwise",
       Poly({Rect(0, 0, 40, 25), Rect(10, 5, 10, 10)}), 900, {1, -1}},
      {"the inner ring listed first", Poly({Rect(10, 5, 10, 10), Rect(0, 0, 40, 25, true)}), 900,
       {-1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    ASSERT_TRUE(p.Enter(*p.Polygon, 10));
    {
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, kSaved);
      p.Save(c.shape);
    }
    const mo::Shape stored = p.Store(*p.Polygon)->ShapeOf(0);
    ASSERT_EQ(stored.AsPolygon()->Parts().Count(), int(c.signs.size()));
    for (int i = 0; i < int(c.signs.size()); ++i)
      EXPECT_EQ(mo::Polygon::RingArea(stored.AsPolygon()->Parts().Item(i)) > 0, c.signs[i] > 0)
          << "ring " << i;
    EXPECT_DOUBLE_EQ(stored.Area(), c.squareMetres);
    const double mu = c.squareMetres * 3 / 2000;
    EXPECT_DOUBLE_EQ(p.Value(*p.Polygon, 0, QStringLiteral("面积")).toDouble(), mu);
    EXPECT_DOUBLE_EQ(p.RegisterArea(p.Id(*p.Polygon, 0)).toDouble(), mu);
  }
}

TEST(ExactEditSave, PointLayerTakesARecordPerPointAndNoRows) {
  Project p;
  ASSERT_TRUE(p.Ready());
  const std::optional<mo::MapLayer> points = p.AddPointLayer();
  ASSERT_TRUE(points);
  const auto store = p.Store(*points);
  ScriptedResponder answers;
  ASSERT_TRUE(p.Enter(*points, 10));
  answers.Msg(vb::vbOK, kSaved);
  EXPECT_EQ(p.Save(mo::Shape(mo::Points{mo::Point(1, 1), mo::Point(2, 2)})).after, After::ClearList);
  EXPECT_EQ(store->LiveCount(), 2);
  // An empty list is a save of nothing, and told as one.
  answers.Msg(vb::vbOK, kSaved);
  EXPECT_EQ(p.Save(mo::Shape(mo::Points())).after, After::ClearList);
  EXPECT_EQ(store->LiveCount(), 2);

  // Modifying takes the list's first point.
  ASSERT_TRUE(p.Enter(*points, 3, 0));
  answers.Msg(vb::vbOK, kSaved);
  const ExactEditSaveResult r = p.Save(mo::Shape(mo::Points{mo::Point(5, 6), mo::Point(7, 8)}), 0);
  EXPECT_EQ(r.after, After::Reload);
  const mo::Shape stored = store->ShapeOf(0);
  ASSERT_TRUE(stored.AsPoint());
  EXPECT_EQ(stored.AsPoint()->X(), 5);
  EXPECT_EQ(stored.AsPoint()->Y(), 6);
  EXPECT_EQ(store->LiveCount(), 2);
  EXPECT_EQ(p.engine.EditFeatures().FirstKey(), 0);
  EXPECT_EQ(p.Rows(QStringLiteral("图斑")), 0);
}

// --- failures ---

TEST(ExactEditSave, FailedWriteKeepsNeitherRowsNorFeature) {
  struct Case {
    const char* name;
    int mode;
    const char* refuse;   // a trigger making a statement fail, or null
    bool readOnlyLayer;   // the layer's files cannot be written
    const char* message;  // the box that tells the failure, before the layer's path; null:
                          // the provider's error box
  };
  const Case cases[] = {
      {"add: the 调查 row refused after the 图斑 row", 10,
       "create trigger 拒绝 before insert on 调查 begin select raise(abort, '拒绝写入'); end", false,
       nullptr},
      {"modify: the area refused", 3,
       "create trigger 拒绝 before update on 图斑 begin select raise(abort, '拒绝写入'); end", false,
       nullptr},
      {"add: the layer read-only", 10, nullptr, true, "保存失败:不能改写文件："},
      {"modify: the layer read-only", 3, nullptr, true, "保存失败:不能改写文件："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    // A is the patch modified, or one that an added patch lies clear of.
    const int a = p.AddPatch(*p.Polygon, kA, Poly({Rect(c.mode == 3 ? 0 : 100, 0, 10, 10)}));
    if (c.refuse) {
      ASSERT_TRUE(myDbProject().Query(QString::fromUtf8(c.refuse), false));
    }
    const int fid = c.mode == 3 ? a : -1;
    ASSERT_TRUE(p.Enter(*p.Polygon, c.mode, fid));
    ExactEditSaveResult r;
    {
      const ReadOnlyPolygonLayer readOnly(p, c.readOnlyLayer);
      ASSERT_TRUE(readOnly.Made());
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, c.message ? QString::fromUtf8(c.message) + p.Layers + QStringLiteral("林区.shp")
                                      : QString());
      r = p.Save(Poly({Rect(0, 0, 40, 25)}), fid);
      ASSERT_EQ(answers.Prompts().size(), 1u);  // no "保存成功！"
      if (!c.message) {
        EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("错误信息"));
      }
    }
    EXPECT_EQ(r.after, After::Nothing);
    EXPECT_EQ(r.featureId, fid);
    EXPECT_EQ(p.Store(*p.Polygon)->LiveCount(), 1);
    EXPECT_DOUBLE_EQ(p.Area(*p.Polygon, a), 100);
    EXPECT_TRUE(p.Value(*p.Polygon, a, QStringLiteral("面积")).toDouble() == 0);
    EXPECT_EQ(p.Rows(QStringLiteral("图斑")), 1);
    EXPECT_EQ(p.Rows(QStringLiteral("调查")), 1);
    EXPECT_DOUBLE_EQ(p.RegisterArea(kA).toDouble(), 9);
  }
}

// Another writer replaced the layer's files since this one read them (its
// patch B added). A save that then fails (the layer's files cannot be
// written, or the register refuses the unit's commit) leaves the files as
// they are on disk, B included: nothing is written back from memory.
TEST(ExactEditSave, AFailedSaveLeavesTheLayerFilesAsTheyAreOnDisk) {
  struct Case {
    const char* name;
    int mode;
    bool readOnlyLayer;  // else the unit's row is refused at its commit
  };
  const Case cases[] = {
      {"add: the layer read-only", 10, true},
      {"modify: the layer read-only", 3, true},
      {"add: the unit's commit refused", 10, false},
      {"modify: the unit's commit refused", 3, false},
  };
  const QStringList exts = {QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir other;
    Project p;
    ASSERT_TRUE(p.Ready());
    const int a = p.AddPatch(*p.Polygon, kA, Poly({Rect(c.mode == 3 ? 0 : 100, 0, 10, 10)}));
    // The other writer's layer: A and B, put in place as a save does.
    for (const QString& ext : exts)
      ASSERT_TRUE(QFile::copy(p.Layers + QStringLiteral("林区") + ext, other.filePath(QStringLiteral("林区") + ext)));
    {
      std::shared_ptr<mo::FeatureStore> theirs = mo::FeatureStore::OfShapefile(other.filePath(QStringLiteral("林区.shp")));
      ASSERT_TRUE(theirs);
      QVariantList values(theirs->TableDesc().FieldCount());
      values[theirs->TableDesc().IndexOf(QStringLiteral("图斑编号"))] = kB;
      ASSERT_GE(theirs->Append(values, Poly({Rect(300, 0, 10, 10)})), 0);
      ASSERT_TRUE(theirs->Commit());
    }
    QList<QByteArray> onDisk;
    for (const QString& ext : exts) {
      const QString target = p.Layers + QStringLiteral("林区") + ext;
      ASSERT_EQ(std::rename(QFile::encodeName(other.filePath(QStringLiteral("林区") + ext)).constData(),
                            QFile::encodeName(target).constData()),
                0);
      onDisk << shape_bytes::Bytes(target);
    }
    if (!c.readOnlyLayer)
      ASSERT_TRUE(myDbProject().Query(
          QStringLiteral("create trigger 拒绝 before insert on 系统参数 begin select raise(abort, '拒绝写入'); end"),
          false));
    const int fid = c.mode == 3 ? a : -1;
    ASSERT_TRUE(p.Enter(*p.Polygon, c.mode, fid));
    {
      const ReadOnlyPolygonLayer readOnly(p, c.readOnlyLayer);
      ASSERT_TRUE(readOnly.Made());
      ScriptedResponder answers;
      // The box says why: the layer's reason, or the database's.
      answers.Msg(vb::vbOK, c.readOnlyLayer
                                ? QStringLiteral("保存失败:不能改写文件：") + p.Layers + QStringLiteral("林区.shp")
                                : QStringLiteral("保存失败:拒绝写入"));
      EXPECT_EQ(p.Save(Poly({Rect(0, 0, 40, 25)}), fid).after, After::Nothing);
      EXPECT_EQ(answers.Pending(), 0u);
    }
    for (int i = 0; i < exts.size(); ++i)
      EXPECT_EQ(shape_bytes::Bytes(p.Layers + QStringLiteral("林区") + exts[i]), onDisk[i]) << exts[i].toStdString();
    EXPECT_EQ(p.Rows(QStringLiteral("图斑")), 1);
  }
}

// --- the topological cut ---

// Patch A (the one edited in mode 24) at 0-40, B half under the new outline
// 0-100 x 0-25 at 80-120, C wholly under it at 50-60; C comes before A in
// the layer, so removing C renumbers A. Adding in mode 23 goes without A.
struct CutLayout {
  CutLayout(Project& p, bool withA, bool registeredC = false) {
    c = p.AddPatch(*p.Polygon, kC, Poly({Rect(50, 0, 10, 10)}), registeredC);
    b = p.AddPatch(*p.Polygon, kB, Poly({Rect(80, 0, 40, 25)}));
    if (withA) a = p.AddPatch(*p.Polygon, kA, Poly({Rect(0, 0, 40, 25)}));
  }
  static mo::Shape Outline() { return Poly({Rect(0, 0, 100, 25)}); }
  int a = -1, b = -1, c = -1;
};

TEST(ExactEditSave, CutAsksAndTakesTheNewOutlineOutOfTheOtherPatches) {
  struct Case {
    const char* name;
    int mode;
    int answer;
    QStringList prompts;
    bool cut;  // B cut and C removed
    After after;
  };
  const QString ask = QStringLiteral("]个其它图斑,是否继续？");
  const QString ask24 = QStringLiteral("编辑完毕,处理拓扑需要变动[2") + ask;
  const QString ask23 = QStringLiteral("保存该图斑需要变动[2") + ask;
  const Case cases[] = {
      {"modify, Yes", 24, vb::vbYes, {ask24, kSaved}, true, After::Reload},
      {"modify, No", 24, vb::vbNo, {ask24, QStringLiteral("保存成功,但未处理拓扑！")}, false,
       After::Nothing},
      {"add, Yes", 23, vb::vbYes, {ask23, kSaved}, true, After::Redraw},
      {"add, No", 23, vb::vbNo, {ask23}, false, After::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    const bool modify = c.mode == 24;
    const CutLayout l(p, modify);
    ASSERT_TRUE(p.Enter(*p.Polygon, c.mode, l.a));
    ScriptedResponder answers;
    answers.Msg(c.answer, c.prompts[0]);
    for (int i = 1; i < c.prompts.size(); ++i) answers.Msg(vb::vbOK, c.prompts[i]);
    const ExactEditSaveResult r = p.Save(CutLayout::Outline(), l.a);
    EXPECT_EQ(answers.PromptTexts(), c.prompts);
    EXPECT_EQ(r.after, c.after);
    const mo::MapLayer& layer = *p.Polygon;
    const int b = p.Fid(layer, kB);
    ASSERT_GE(b, 0);
    EXPECT_EQ(p.Fid(layer, kC) >= 0, !c.cut);
    EXPECT_EQ(p.Rows(QStringLiteral("图斑")), modify ? 2 : 1);
    // The cut patch's area, in the layer and in the register.
    EXPECT_DOUBLE_EQ(p.Area(layer, b), c.cut ? 500 : 1000);
    EXPECT_DOUBLE_EQ(p.RegisterArea(kB).toDouble(), c.cut ? 0.75 : 9);
    if (c.cut) {
      EXPECT_DOUBLE_EQ(p.Value(layer, b, QStringLiteral("面积")).toDouble(), 0.75);
    }
    if (modify) {
      // A keeps its record, under its new number when C went.
      const int a = p.Fid(layer, kA);
      EXPECT_EQ(r.featureId, a);
      EXPECT_EQ(a, c.cut ? l.a - 1 : l.a);
      EXPECT_DOUBLE_EQ(p.Area(layer, a), 2500);
      EXPECT_DOUBLE_EQ(p.RegisterArea(kA).toDouble(), 3.75);
      EXPECT_EQ(p.engine.EditFeatures().FirstKey(), a);
      EXPECT_EQ(r.reselect, c.cut);
      EXPECT_EQ(p.Store(layer)->LiveCount(), c.cut ? 2 : 3);
    } else {
      // The new polygon has no patch id and no rows.
      const int added = p.Fid(layer, QString());
      EXPECT_EQ(added >= 0, c.cut);
      if (added >= 0) {
        EXPECT_DOUBLE_EQ(p.Area(layer, added), 2500);
      }
      EXPECT_EQ(p.Store(layer)->LiveCount(), 2);
    }
  }
}

TEST(ExactEditSave, CutRefusesToRemoveAPatchThatIsStillRegistered) {
  struct Case {
    const char* name;
    int mode;
    bool patchRows;  // C has 图斑 and 调查 rows; else only a household's link row
  };
  const Case cases[] = {
      {"modify, C with its patch rows", 24, true},
      {"add, C only linked to a household", 23, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    const bool modify = c.mode == 24;
    const CutLayout l(p, modify, c.patchRows);
    if (!c.patchRows) {
      ASSERT_TRUE(myDbProject().Query(
          QStringLiteral("insert into 林户图斑 (林户编号, 图斑编号, 图斑号) values ('H1', ?, 1)"), {kC},
          false));
    }
    ASSERT_TRUE(p.Enter(*p.Polygon, c.mode, l.a));
    const int rows = p.Rows(QStringLiteral("图斑"));
    ScriptedResponder answers;
    answers.Msg(vb::vbYes)
        .Msg(vb::vbOK, QStringLiteral("图斑[") + kC +
                           QStringLiteral("]将被完全覆盖,但仍有登记数据,不能删除！"));
    const ExactEditSaveResult r = p.Save(CutLayout::Outline(), l.a);
    EXPECT_EQ(r.after, After::Nothing);
    EXPECT_EQ(r.featureId, l.a);
    const mo::MapLayer& layer = *p.Polygon;
    EXPECT_EQ(p.Store(layer)->LiveCount(), modify ? 3 : 2);
    EXPECT_EQ(p.Fid(layer, kC), l.c);
    EXPECT_DOUBLE_EQ(p.Area(layer, l.b), 1000);
    if (modify) {
      EXPECT_DOUBLE_EQ(p.Area(layer, l.a), 1000);
    }
    EXPECT_DOUBLE_EQ(p.RegisterArea(kB).toDouble(), 9);
    EXPECT_EQ(p.Rows(QStringLiteral("图斑")), rows);
  }
}

// --- a new patch over existing ones ---

// Patches at Gauss-Krüger coordinates: B and C side by side with a gap of
// 20 between them, A above the gap and E below it, with a slanted edge. A
// new outline over the gap that reaches into B and C overlaps two and only
// touches A and E; one that fills the gap, its corners snapped to its
// neighbours' corners and one vertex snapped onto E's slanted edge, only
// touches all four.
TEST(ExactEditSave, ANewPatchOverExistingOnesAsksHowManyItOverlapsFirst) {
  constexpr double x0 = 38500000, y0 = 4400000;
  // A point of E's edge from (x0+40, y0) to (x0+60, y0-10), as a snap onto
  // the edge gives it: not exactly on it in binary.
  const std::pair<double, double> onE{x0 + 40 + 20.0 * 2 / 3, y0 - 10.0 * 2 / 3};
  const mo::Shape over = Poly({Rect(x0 + 30, y0, 40, 25)});
  const mo::Shape snapped = Poly({Ring({{x0 + 40, y0}, {x0 + 40, y0 + 25}, {x0 + 60, y0 + 25},
                                        {x0 + 60, y0 - 10}, onE})});
  const QString ask = QStringLiteral("该图斑与[2]个已有图斑重叠,是否继续保存？");
  struct Case {
    const char* name;
    mo::Shape shape;
    QStringList prompts;  // the first answered with `answer`, the rest OK
    int answer;
    bool saved;
  };
  const Case cases[] = {
      {"over two, No: back to the list", over, {ask}, vb::vbNo, false},
      {"over two, Yes: saved as it is", over, {ask, kSaved}, vb::vbYes, true},
      {"snapped against its neighbours: no question", snapped, {kSaved}, vb::vbOK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    const mo::MapLayer& layer = *p.Polygon;
    const int b = p.AddPatch(layer, kB, Poly({Rect(x0, y0, 40, 25)}));
    p.AddPatch(layer, kC, Poly({Rect(x0 + 60, y0, 40, 25)}));
    p.AddPatch(layer, kA, Poly({Rect(x0 + 30, y0 + 25, 40, 20)}));
    p.AddPatch(layer, QStringLiteral("PATCH-E"),
               Poly({Ring({{x0 + 40, y0}, {x0 + 60, y0 - 10}, {x0 + 40, y0 - 30}})}), false);
    ASSERT_TRUE(p.Enter(layer, 10));
    ScriptedResponder answers;
    answers.Msg(c.answer, c.prompts[0]);
    for (int i = 1; i < c.prompts.size(); ++i) answers.Msg(vb::vbOK, c.prompts[i]);
    const ExactEditSaveResult r = p.Save(c.shape);
    EXPECT_EQ(answers.PromptTexts(), c.prompts);
    if (c.prompts[0] == ask) {
      EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("提示"));
      EXPECT_EQ(answers.Prompts()[0].buttons & 7, int(vb::vbYesNo));
    }
    EXPECT_EQ(r.after, c.saved ? After::ClearList : After::Nothing);
    EXPECT_EQ(p.Store(layer)->LiveCount(), c.saved ? 5 : 4);
    EXPECT_EQ(p.Rows(QStringLiteral("图斑")), c.saved ? 4 : 3);
    EXPECT_EQ(p.Rows(QStringLiteral("调查")), c.saved ? 4 : 3);
    // The patches under it stay as they were.
    EXPECT_DOUBLE_EQ(p.Area(layer, b), 1000);
    EXPECT_DOUBLE_EQ(p.RegisterArea(kB).toDouble(), 9);
  }
}

// --- Enter on the questions before other patches change ---

// Each question whose 是 changes other patches is declared, so Enter answers
// 否: the other patches' shapes, areas and rows stay as they were.
TEST(ExactEditSave, EnterOnEachQuestionBeforeOtherPatchesChangeKeepsThem) {
  struct Case {
    const char* name;
    int mode;
    bool withA;           // A is the patch edited (modify) or absent (add)
    mo::Shape outline;    // what is saved
    QStringList prompts;  // the declared question first
  };
  const QString cuts = QStringLiteral("]个其它图斑,是否继续？");
  const Case cases[] = {
      {"modify, topology", 24, true, CutLayout::Outline(),
       {QStringLiteral("编辑完毕,处理拓扑需要变动[2") + cuts, QStringLiteral("保存成功,但未处理拓扑！")}},
      {"add, topology", 23, false, CutLayout::Outline(), {QStringLiteral("保存该图斑需要变动[2") + cuts}},
      {"add over existing ones", 10, false, Poly({Rect(85, 0, 10, 10)}),
       {QStringLiteral("该图斑与[1]个已有图斑重叠,是否继续保存？")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    const CutLayout l(p, c.withA);
    ASSERT_TRUE(p.Enter(*p.Polygon, c.mode, l.a));
    // B and C: their shapes in the layer and their rows.
    const auto others = [&] {
      QStringList out;
      for (int fid : p.Store(*p.Polygon)->LiveIds())
        if (fid != l.a) out << p.Id(*p.Polygon, fid) + QStringLiteral(":") + QString::number(p.Area(*p.Polygon, fid));
      out << QString::number(p.Rows(QStringLiteral("图斑"))) << p.RegisterArea(kB).toString();
      return out;
    };
    const QStringList before = others();
    ScriptedResponder answers;
    answers.Enter(c.prompts[0]);
    for (int i = 1; i < c.prompts.size(); ++i) answers.Msg(vb::vbOK, c.prompts[i]);
    p.Save(c.outline, l.a);
    ASSERT_FALSE(answers.Prompts().empty());
    EXPECT_TRUE(answers.Prompts()[0].ChangesStored());
    EXPECT_EQ(answers.PromptTexts(), c.prompts);
    EXPECT_EQ(others(), before);
  }
}

}  // namespace
