// The Word forms of the patch menu and the contract list's 打印, run on the
// main window as the user runs them: each document is written under its own
// name, and the main map stays where the user left it, so that the next
// click hits the patch under the pointer.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include "app/frmMain.h"
#include "coords/CoordinateGlobals.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/office/Document.h"
#include "platform/vb/App.h"
#include "platform/win/Shell.h"
#include "registry/frmHTXXList.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

const QString kVillage = QStringLiteral("9901010101");

QString PickedId(const std::shared_ptr<mo::Recordset>& rs) {
  return rs && !rs->Eof() ? rs->Fields(QStringLiteral("图斑编号")).Value().toString() : QString();
}

// Households 张三 (H1, patch P1 at 0..100, contract number 3) and 李四 (H2,
// patch P2 at 400..500), each patch with its contract, certificate and
// survey row, so in every form's view. The view shows far more than the
// patches, P1 well off its centre.
class MainPatchForms : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    const struct {
      const char *household, *name, *patch, *contract, *certificate;
      int number;
    } rows[] = {{"H1", "张三", "P1", "C1", "Z1", 3}, {"H2", "李四", "P2", "C2", "Z2", 4}};
    for (const auto& r : rows) {
      const QString patch = QString::fromUtf8(r.patch);
      ASSERT_TRUE(ProjectFixture::AddHousehold(r.household, kVillage, QString::fromUtf8(r.name)));
      ASSERT_TRUE(ProjectFixture::AddCertificate(r.certificate, QStringLiteral("申请")));
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 合同 (编号,合同形式,合同字号) values ('%1','家庭承包形式',%2)")
              .arg(QString::fromUtf8(r.contract))
              .arg(r.number)));
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属,小班号,面积) "
                         "values ('%1','面','%2','集体','个体',%3,2)")
              .arg(patch, kVillage)
              .arg(r.number)));
      ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号) values ('%1')").arg(patch)));
      ASSERT_TRUE(ProjectFixture::Link(QString::fromUtf8(r.household), patch, 1, QString::fromUtf8(r.certificate),
                                       QString::fromUtf8(r.contract)));
    }
    ASSERT_TRUE(project->AddPolygonFeature("P1", 0, 0, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature("P2", 400, 0, 100, 100));
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -300, 900, 400));
    mBefore = win::SetShellHandler([this](const QUrl& url) {
      opened << url.toLocalFile();
      return mOpens;
    });
    const QString documents = vb::App::Path() + QStringLiteral("/文档/");
    for (const QString& name : QDir(documents).entryList({QStringLiteral("*.docx")}))
      QFile::remove(documents + name);
  }
  void TearDown() override {
    win::SetShellHandler(mBefore);
    ProjectMainWindow::TearDown();
  }
  void Click(const char* band, const char* tool) {
    bar::Tool* t = main->ActiveBar31->Bands(QString::fromUtf8(band))->Tools(QString::fromUtf8(tool));
    ASSERT_TRUE(t) << tool;
    main->ActiveBar31_ToolClick(t);
    Settle();
  }
  void ExpectExtent(const mo::Rectangle& e) {
    const mo::Rectangle now = Map().Extent();
    EXPECT_DOUBLE_EQ(now.Left(), e.Left());
    EXPECT_DOUBLE_EQ(now.Right(), e.Right());
    EXPECT_DOUBLE_EQ(now.Top(), e.Top());
    EXPECT_DOUBLE_EQ(now.Bottom(), e.Bottom());
  }
  static QString Document(const QString& name) { return vb::App::Path() + QStringLiteral("/文档/") + name; }

  QStringList opened;
  bool mOpens = true;
  win::ShellHandler mBefore;
};

TEST_F(MainPatchForms, PatchMenuFormsKeepTheViewAndEachGoesUnderItsOwnName) {
  Press(50, 50);
  ASSERT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P1"));
  const mo::Rectangle view = Map().Extent();
  ScriptedResponder quiet;  // no message: every form opens
  const char* const tools[] = {"小班调查卡", "林权登记申请表", "林权勘查登记表", "小班调查卡"};
  for (const char* tool : tools) {
    SCOPED_TRACE(tool);
    Click("右键菜单小班", tool);
    ExpectExtent(view);
  }
  EXPECT_EQ(opened, (QStringList{Document(QStringLiteral("张三_P1_小班调查卡.docx")),
                                 Document(QStringLiteral("张三_P1_林权登记申请表.docx")),
                                 Document(QStringLiteral("张三_P1_林权勘查登记表.docx")),
                                 Document(QStringLiteral("张三_P1_小班调查卡(1).docx"))}));
  for (const QString& path : opened) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  // The next press lands on the patch under the pointer.
  Press(450, 50);
  EXPECT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P2"));
  Click("右键菜单小班", "小班调查卡");
  EXPECT_EQ(opened.back(), Document(QStringLiteral("李四_P2_小班调查卡.docx")));
  ExpectExtent(view);
}

// P1 has four corners, its ring stored closed (the last vertex repeating the
// first): each form of the patch menu lists the four corners once, in the
// columns of its cells.
TEST_F(MainPatchForms, AFourCornerPatchListsFourBoundaryPoints) {
  Press(50, 50);
  ASSERT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P1"));
  // The fixture's patches lie near the origin, outside the system's zone:
  // the points are listed in the system's own coordinates.
  const mo::CoordSys exported = myExportCoordinateSystem();
  const int decimals = myExportSiteDecimal();
  myExportCoordinateSystem() = mySysCoordinateSystem();
  myExportSiteDecimal() = 2;
  struct Restore {
    mo::CoordSys cs;
    int decimals;
    ~Restore() {
      myExportCoordinateSystem() = cs;
      myExportSiteDecimal() = decimals;
    }
  } restore{exported, decimals};
  const struct {
    const char* tool;
    int row;
    std::vector<int> columnLines;  // of cells (1, row, 2) on
  } cases[] = {
      {"小班调查卡", 1, {2, 2}},
      {"林权登记申请表", 9, {4, 0, 0}},
      {"林权勘查登记表", 2, {2, 2}},
  };
  ScriptedResponder quiet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    opened.clear();
    Click("右键菜单小班", c.tool);
    ASSERT_EQ(opened.size(), 1);
    office::Document doc;
    ASSERT_TRUE(doc.Open(opened[0]));
    QStringList points;
    for (size_t k = 0; k < c.columnLines.size(); ++k) {
      const QString cell = doc.CellText(1, c.row, int(k) + 2);
      const QStringList lines = cell.isEmpty() ? QStringList() : cell.split(u'\n');
      EXPECT_EQ(lines.size(), c.columnLines[k]) << "column " << k + 1 << ": " << cell.toStdString();
      points << lines;
    }
    ASSERT_EQ(points.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(points[i].startsWith(QString::number(i + 1) + u':')) << points[i].toStdString();
    EXPECT_EQ(QSet<QString>({points[0].section(u':', 1), points[1].section(u':', 1), points[2].section(u':', 1),
                             points[3].section(u':', 1)})
                  .size(),
              4)
        << "four different corners";
  }
}

TEST_F(MainPatchForms, ContractListPrintKeepsTheViewAndNamesTheFileWhenNothingOpensIt) {
  const QList<ctl::Node> nodes = main->TreeView1->Nodes().ItemsByTag(QStringLiteral("H1"));
  ASSERT_FALSE(nodes.isEmpty());
  main->CurrentHouseholdNode = nodes.front();
  const mo::Rectangle view = Map().Extent();
  Click("林户栏", "合同管理");
  frmHTXXList* list = frmHTXXList::Instance();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->ListView1->ListItems().Count(), 1);
  list->ListView1->SetSelectedItem(list->ListView1->ListItems().Item(1));

  mOpens = false;  // a desktop without an application for .docx
  const QString path = Document(QStringLiteral("张三_3_家庭承包合同.docx"));
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("文档已保存为：\n") + QDir::toNativeSeparators(path) +
                            QStringLiteral("\n没有能打开它的应用程序，请用Word或WPS打开它。"));
  list->Command1->click();
  Settle();
  EXPECT_EQ(opened, QStringList{path});
  EXPECT_TRUE(QFile::exists(path));
  ExpectExtent(view);
  list->close();
}

}  // namespace
