// The register's runs on a disk that fills in the middle of their
// transaction (SQLite then rolls it back itself): each stops, says it
// changed nothing, and the database holds what it held before. With room
// enough the same runs are kept.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "registry/PatchValueWindows.h"
#include "registry/frmFeatureCode.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::FullDisk;
using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kVillage = QStringLiteral("1501020101");
constexpr int kPatches = 60;

// Opens the project through the full-disk VFS.
struct Installed {
  Installed() { EXPECT_TRUE(FullDisk::Install()); }
};

class FullDiskRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    // Rows of about a kilobyte, four to a page: a run over every patch
    // touches some fifteen pages of 图斑.
    ASSERT_TRUE(myDbProject().Connection.BeginTrans());
    const std::shared_ptr<mo::FeatureStore> store = project.Polygon->Records()->Store();
    const int idField = store->TableDesc().IndexOf(QStringLiteral("图斑编号"));
    for (int i = 0; i < kPatches; ++i) {
      const QString id = kVillage + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
      ASSERT_TRUE(myDbProject().Query(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林木权属,面积,备注) values (?,'面',?,'集体',0,?)"),
          {id, kVillage, QString(1000, QLatin1Char('x'))}, false));
      ASSERT_TRUE(myDbProject().Query(QStringLiteral("insert into 调查 (图斑编号) values (?)"), {id}, false));
      QVariantList values;
      for (int f = 0; f < store->TableDesc().FieldCount(); ++f) values.append(QVariant());
      values[idField] = id;
      const double x = 500000 + 20 * (i % 10), y = 4400000 + 20 * (i / 10);
      mo::Points ring;
      for (const auto& [px, py] : {std::pair{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}})
        ring.Add(mo::Point(px, py));
      ASSERT_GE(store->Append(values, mo::Shape(mo::Polygon(ring))), 0);
    }
    ASSERT_TRUE(store->Commit());
    // Two patches of a contract, so that the numbering writes application
    // numbers too.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 合同 (编号,林地所有权,林地使用权,森林或林木所有权,森林或林木使用权) "
        "values ('合1','否','是','是','是')")));
    for (int i : {3, 40})
      ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("户1"),
                                       kVillage + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), i,
                                       QString(), QStringLiteral("合1")));
    ASSERT_TRUE(myDbProject().Connection.CommitTrans());
    map.Layers().Add(mo::Layer(*project.Polygon));
  }

  // What the runs may change, row by row.
  static QStringList Register() {
    return ProjectFixture::Column(QStringLiteral(
        "select 编号 || '|' || coalesce(小班号,'') || '|' || coalesce(面积,'') || '|' || "
        "coalesce(申请编号,'') from 图斑 order by 编号"));
  }

  struct Run {
    const char* name;
    const char* what;  // named in the failure message
    std::function<void(FullDiskRuns&)> start;
  };
  static std::vector<Run> Runs() {
    return {
        {"设置小班号", "小班号",
         [](FullDiskRuns& t) {
           frmFeatureCode w([&t] { return &t.map; }, [&t] { return &*t.project.Polygon; },
                            [] { return nullptr; });
           w.Check2->setChecked(false);
           QTest::mouseClick(w.Command2, Qt::LeftButton);
         }},
        {"设置小班面积", "小班面积",
         [](FullDiskRuns& t) {
           frmFeatureArea w([&t] { return &*t.project.Polygon; });
           w.Check2->setChecked(false);
           w.SetAreas();
         }},
    };
  }

  Installed installed;  // before the project is opened
  ProjectFixture project;
  mo::Map map;
};

TEST_F(FullDiskRuns, ARunThatFillsTheDiskStopsAndChangesNothing) {
  for (const Run& run : Runs()) {
    SCOPED_TRACE(run.name);
    const QStringList before = Register();
    ScriptedResponder responder;
    responder.Msg(vb::vbOK);
    const int refused = FullDisk::Refused();
    {
      // Room for the journal's first pages, not for all that the run touches.
      FullDisk disk(project.Folder, 16 * 1024);
      run.start(*this);
      EXPECT_GT(FullDisk::Refused(), refused);
    }
    EXPECT_EQ(responder.Pending(), 0u);
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].prompt,
              QStringLiteral("设置失败：写入中止（database or disk is full），%1没有改变。")
                  .arg(QString::fromUtf8(run.what)));
    EXPECT_EQ(Register(), before);
    EXPECT_FALSE(myDbProject().Connection.TransactionLost());
    // The connection works again, and with room the run is kept.
    ScriptedResponder done;
    done.Msg(vb::vbOK, QStringLiteral("设置完毕！"));
    run.start(*this);
    EXPECT_EQ(done.Pending(), 0u);
    EXPECT_NE(Register(), before);
  }
}

}  // namespace
