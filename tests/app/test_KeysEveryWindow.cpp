// Every window the program opens, in the state a user reaches, takes every
// key at every Tab stop (Delete, Backspace, Space, Enter, Escape, Ctrl+Z,
// Alt+F4, the close box) without a change of the stored values, unless the
// key pressed a declared save button itself. One case per window.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>

#include "app/UserLogin.h"
#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/UserContext.h"
#include "gps/frmGPXReader.h"
#include "kml/frmKMLReader.h"
#include "map/windows/frmCADReader.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "registry/MapWindowLink.h"
#include "registry/frmGYQLR.h"
#include "registry/frmHTXX.h"
#include "registry/frmLQZChange.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/app/WindowKeySweep.h"
#include "tests/app/WindowsOutsideTheRegistry.h"
#include "tests/registry/ProjectFixture.h"

namespace {

using testing_support::ProjectFixture;

const QString kVillage = QStringLiteral("9901010101");

}  // namespace

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// The project a user has open: a household with a patch, its survey, a
// contract and a certificate waiting for approval, a co-owner; the main
// window with the household selected and the patch picked.
class KeysFixture : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林户 set 备注='老户', 文件日期='2020-05-06' where 编号='H1'")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C1"), QStringLiteral("待审批")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积,林地权属,林木权属,小地名) "
        "values ('P1','面','9901010101',1,12.5,'集体','个人','西河沟')")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号) values ('P1')")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 合同 (编号,使用期,使用止期,林地所有权权利人,林地使用权权利人) "
        "values ('K1',70,'2095-03-07','一村','张三')")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), QStringLiteral("P1"), 1, QStringLiteral("C1"),
                                     QStringLiteral("K1")));
    ASSERT_TRUE(ProjectFixture::AddCoOwner(QStringLiteral("P1")));
    // A second patch with its certificate and contract being applied for.
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C2"), QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积,林地权属,林木权属) "
        "values ('P2','面','9901010101',2,3,'集体','个人')")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号) values ('P2')")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 合同 (编号,使用期,林地所有权权利人,林地使用权权利人) values ('K2',30,'一村','张三')")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), QStringLiteral("P2"), 2, QStringLiteral("C2"),
                                     QStringLiteral("K2")));
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P2"), 100, 0, 20, 100));
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 100));
    // The feature's own place name, shown by 编辑属性.
    std::shared_ptr<mo::Recordset> features = project->Polygon->Records();
    ASSERT_TRUE(features && !features->Eof());
    features->Edit();
    features->Fields(QStringLiteral("小地名")).SetValue(QStringLiteral("西河沟"));
    ASSERT_TRUE(features->Update() && features->StopEditing());
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 200, 200));
    ASSERT_TRUE(mFiles.isValid());
  }

  void Pick() { PickHouseholdAndPatch(QStringLiteral("H1"), 50, 50); }
  // 编辑属性 gets records of its own, as the attribute table hands them over
  // (the picked records are the main map's, which it walks as it draws).
  WindowRequest Request() {
    WindowRequest r = PickedRequest(QStringLiteral("H1"), QStringLiteral("小地名"), QStringLiteral("西河沟"));
    r.mRs = main->ProjectMapLayerPolygon->Records();
    return r;
  }
  MapWindowLink Link() {
    MapWindowLink link;
    frmMain* m = main.get();
    link.PolygonLayer = [m]() -> mo::MapLayer* {
      return m->ProjectMapLayerPolygon ? &*m->ProjectMapLayerPolygon : nullptr;
    };
    link.LineLayer = [m]() -> mo::MapLayer* { return m->ProjectMapLayerLine ? &*m->ProjectMapLayerLine : nullptr; };
    return link;
  }
  QString File(const char* name, const QByteArray& bytes) {
    const QString path = mFiles.filePath(QString::fromUtf8(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) ADD_FAILURE() << "cannot write " << name;
    return path;
  }

  // A file loaded in the readers, as the user loads one before pressing keys.
  key_sweep::Sweep::Prepare Loaded(const QString& window) {
    if (window == QStringLiteral("frmGPXReader")) {
      const QString gpx = File("p.gpx",
                               "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
                               "xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"30\" lon=\"114\"><name>A</name>"
                               "</wpt><wpt lat=\"30.001\" lon=\"114.001\"><name>B</name></wpt></gpx>");
      return [gpx](QWidget*) {
        if (frmGPXReader* r = frmGPXReader::Existing()) {
          EXPECT_TRUE(r->LoadGpxFile(gpx));
        }
      };
    }
    if (window == QStringLiteral("frmKMLReader")) {
      const QString kml = File("p.kml",
                               "<kml><Document><Placemark><name>A</name><Point><coordinates>114,30</coordinates>"
                               "</Point></Placemark></Document></kml>");
      return [kml](QWidget* w) {
        if (auto* r = qobject_cast<frmKMLReader*>(w)) r->LoadKmlFile(kml);
      };
    }
    if (window == QStringLiteral("frmCADReader")) {
      const QString dxf = File("p.dxf",
                               "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n10\n31\n0\n"
                               "0\nENDSEC\n0\nEOF\n");
      return [dxf](QWidget*) {
        if (frmCADReader* r = frmCADReader::Instance()) r->OpenDrawing(dxf);
      };
    }
    return {};
  }

  void Sweep(const QString& name, const key_sweep::Sweep::Open& open, const key_sweep::Sweep::Prepare& prepare) {
    key_sweep::Sweep sweep(project->Folder);
    sweep.Run(name, open, prepare);
    EXPECT_TRUE(sweep.failures.isEmpty()) << sweep.failures.join(QLatin1Char('\n')).toStdString();
    RecordProperty("keys", sweep.keysPressed);
    std::printf("%s: %d tab stops, %d keys\n", qPrintable(name), sweep.stopsSeen, sweep.keysPressed);
  }

  QTemporaryDir mFiles;
};

// ---- the windows of the registry ------------------------------------------

QStringList RegisteredWindows() {
  RegisterProvidedWindows();
  return WindowRegistry::Names();
}

// A test name of letters, digits and underscores.
std::string CaseName(const QString& name, size_t index) {
  QString out;
  for (QChar c : name) out += c.unicode() < 128 && c.isLetterOrNumber() ? c : QChar('_');
  if (out != name) out += QStringLiteral("_%1").arg(index);
  return out.toStdString();
}

class RegistryWindow : public KeysFixture, public ::testing::WithParamInterface<QString> {};

TEST_P(RegistryWindow, TakesEveryKey) {
  ASSERT_NO_FATAL_FAILURE(Pick());
  // The head's windows as the head 李四 (a clerk beside), the
  // certificate waiting for approval ticked on its page.
  static const QStringList kHeads = {"frmUserManage", "frmChangePassword", "frmFileSQ"};
  if (kHeads.contains(GetParam())) {
    UserLogin::AddUser(QStringLiteral("李四"), QStringLiteral("head pw"), UserLogin::kRoleHead,
                       QStringLiteral("示例旗林业局"));
    UserLogin::AddUser(QStringLiteral("王一"), QStringLiteral("clerk pw"), UserLogin::kRoleClerk,
                       QStringLiteral("示例旗林业局"));
    ado::Recordset rs;
    ASSERT_TRUE(myDbSystem().Query(QStringLiteral("select 编号 from 用户管理 where 用户名='李四'"), rs, false) &&
                !rs.Eof());
    main->ApplyUserContext(QStringLiteral("示例旗"), QStringLiteral("990101"), QStringLiteral("示例旗林业和草原局"),
                           QStringLiteral("李四"), QStringLiteral("负责人"));
    myUserID() = rs.Fields(0).Value().toInt();
    bar::Band* nav = main->ActiveBar31->Bands(QStringLiteral("导航栏"));
    ASSERT_TRUE(nav);
    nav->SetCurrentPage(nav->ChildBands(QStringLiteral("待审批")));
    main->LoadTreeView3(false);
    const QList<ctl::Node> c = main->TreeView3->Nodes().ItemsByTag(QStringLiteral("C1"));
    ASSERT_FALSE(c.isEmpty());
    for (const ctl::Node& n : c) n.SetChecked(true);
  }
  const WindowRegistry::Factory open = WindowRegistry::Registered(GetParam());
  ASSERT_TRUE(open);
  const WindowRequest r = Request();
  Sweep(GetParam(), [&] { open(r); }, Loaded(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(KeysEveryWindow, RegistryWindow, ::testing::ValuesIn(RegisteredWindows()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                           return CaseName(info.param, info.index);
                         });

// ---- the windows that open from another window ----------------------------

class OtherWindow : public KeysFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    for (const QPointer<QWidget>& w : mOwned) delete w.data();
    KeysFixture::TearDown();
  }
  // Shows the window `make` makes (made again once the last one is gone);
  // `owned`: made here, deleted at the end.
  void Show(const std::function<QWidget*()>& make, bool owned) {
    if (!mShown) {
      mShown = make();
      if (owned) mOwned << mShown;
    }
    mShown->show();
  }
  // Opens the window of the case.
  void Open(const QString& name) {
    if (name == QStringLiteral("frmHTXX"))  // 合同信息, from 合同管理
      frmHTXX::ShowFor(main.get(), QStringLiteral("K1"), main->Map1(), Link());
    else if (name == QStringLiteral("frmGYQLR"))  // 共有权利人, from 属性信息
      frmGYQLR::ShowFor(main.get(), QStringLiteral("P1"), main.get());
    else if (name == QStringLiteral("frmLQZChange"))  // 林权证转移, from 林权证信息
      frmLQZChange::ShowFor(main.get(), QStringLiteral("P1"));
    else if (name == QStringLiteral("frmExactEdit"))  // the precise editor on the picked patch
      main->RunCommand(QStringLiteral("图形信息"));
    else
      for (const testing_support::OutsideWindow& c : testing_support::WindowsOutsideTheRegistry())
        if (name == QString::fromUtf8(c.window))
          Show([&] { return c.make(main->Map1()); }, c.owned);
  }

  QPointer<QWidget> mShown;
  QList<QPointer<QWidget>> mOwned;
};

TEST_P(OtherWindow, TakesEveryKey) {
  ASSERT_NO_FATAL_FAILURE(Pick());
  const QString name = QString::fromUtf8(GetParam());
  Sweep(name, [&] { Open(name); }, {});
}

// The windows that open from another window, and those no command of the
// main window opens.
// The windows opened on the fixture's records, then those made as their
// openers make them (the registry's own left to the registry's cases).
std::vector<const char*> OtherWindows() {
  std::vector<const char*> names = {"frmHTXX", "frmGYQLR", "frmLQZChange", "frmExactEdit"};
  const QStringList registered = RegisteredWindows();
  for (const testing_support::OutsideWindow& c : testing_support::WindowsOutsideTheRegistry())
    if (!registered.contains(QString::fromUtf8(c.window)) &&
        std::find_if(names.begin(), names.end(), [&](const char* n) { return !std::strcmp(n, c.window); }) ==
            names.end())
      names.push_back(c.window);
  return names;
}

INSTANTIATE_TEST_SUITE_P(KeysEveryWindow, OtherWindow, ::testing::ValuesIn(OtherWindows()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
