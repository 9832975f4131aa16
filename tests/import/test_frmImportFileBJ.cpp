// The archive import window: the workbook recognised by its headings and
// imported from the file through 导入, the empty template exported with the
// county's villages, and the import coordinate system kept in
// Model/ImportProjCoordSys.prj.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "import/frmImportFileBJ.h"
#include "platform/mo/FeatureStore.h"
#include "platform/vb/App.h"
#include "platform/win/Shell.h"
#include "tests/import/ArchiveFixture.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/ZipBomb.h"

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::Square;

class ImportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020101"), QStringLiteral("红村")));
    mSys = mySysCoordinateSystem();
    mySysCoordinateSystem() =
        myMoProjection().ReadCoordinateSystemFile(vb::App::Path() + QStringLiteral("/Model/SysProjection.prj"));
    QFile::remove(frmImportFileBJ::ImportCoordSysPath());
    mShell = win::SetShellHandler([this](const QUrl& url) {
      opened << url.toLocalFile();
      return true;
    });
    ArchiveImportLink link;
    link.PolygonLayer = [this]() -> mo::MapLayer* { return &*p.Polygon; };
    link.Imported = [this] { ++imported; };
    window = new frmImportFileBJ(link);
  }
  void TearDown() override {
    delete window;
    win::SetShellHandler(mShell);
    QFile::remove(frmImportFileBJ::ImportCoordSysPath());
    mySysCoordinateSystem() = mSys;
  }
  QString Save(const std::vector<testing_support::ArchivePatch>& patches,
               const std::vector<QStringList>& coOwners, const QString& name) {
    office::Workbook book;
    testing_support::FillArchive(book, patches, coOwners);
    const QString path = dir.path() + QLatin1Char('/') + name;
    EXPECT_TRUE(book.SaveAs(path).ok());
    return path;
  }

  ProjectFixture p;
  QTemporaryDir dir;
  frmImportFileBJ* window = nullptr;
  QStringList opened;
  int imported = 0;

 private:
  mo::CoordSys mSys;
  win::ShellHandler mShell;
};

TEST_F(ImportWindow, TheWindowMakesTheImportCoordinateSystemFileFromTheSystemOne) {
  ASSERT_FALSE(mySysCoordinateSystem().IsNothing());
  const mo::CoordSys written = myMoProjection().ReadCoordinateSystemFile(frmImportFileBJ::ImportCoordSysPath());
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(written, mySysCoordinateSystem()));
  EXPECT_EQ(window->Command5->toolTip(), myMoProjection().CoordinateSystemName(mySysCoordinateSystem()));
}

TEST_F(ImportWindow, ARecognisedWorkbookIsImportedThroughTheButton) {
  const QString other = dir.path() + QStringLiteral("/other.xlsx");
  {
    office::Workbook book;
    book.New();
    book.SheetAt(1)->SetText(1, 1, QStringLiteral("编号"));
    ASSERT_TRUE(book.SaveAs(other).ok());
  }
  window->Recognise(other);
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:该文件不是标准模板文件！"));
  EXPECT_TRUE(window->Text1->text().isEmpty());
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("请选择正确的模板数据！"));
    window->Command2->click();
  }

  const QString path = Save({Square(QStringLiteral("1"), 100, 0), Square(QStringLiteral("2"), 200, 0)},
                            {{QStringLiteral("1"), QStringLiteral("共有人")}}, QStringLiteral("档案.xlsx"));
  window->Recognise(path);
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:工作表[图斑信息]和[共有权利人]符合标准,可以导入！"));
  EXPECT_EQ(window->Text1->text(), path);
  window->Command2->click();
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:导入完毕！导入2个小班,跳过0个,失败0个"));
  EXPECT_EQ(imported, 1);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")), QStringLiteral("2"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 共有权利人")), QStringLiteral("1"));
  EXPECT_EQ(p.Polygon->Records()->Store()->LiveCount(), 2);
  ASSERT_EQ(opened.size(), 1);  // the log
}

// A workbook that would unpack beyond the reader's limits is refused with
// the reader's reason in a message, not taken for a workbook without sheets.
TEST_F(ImportWindow, AZipBombIsRefusedWithTheReadersReason) {
  const QString bomb = dir.path() + QStringLiteral("/档案.xlsx");
  ASSERT_TRUE(testing_support::WriteZipBomb(bomb, 1024));
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("文件 %1 中的 xl/worksheets/sheet1.xml 解压后有1024 MB，超过512 MB，不予读取")
                                .arg(bomb));
    window->Recognise(bomb);
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].title, QStringLiteral("错误信息"));
  }
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:无法打开该文件！"));
  EXPECT_TRUE(window->Text1->text().isEmpty());
}

TEST_F(ImportWindow, TheTemplateIsExportedWithTheCountysVillagesInOrder) {
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020102"), QStringLiteral("白村")));
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501030101"), QStringLiteral("甲村"),
                                         QStringLiteral("阿镇")));
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1502010101"), QStringLiteral("外村"),
                                         QStringLiteral("外镇")));
  const QString target = dir.path() + QStringLiteral("/模板.xlsx");
  ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));  // an old file there is replaced
  ASSERT_EQ(ArchiveWorkbook::ExportTemplate(ArchiveWorkbook::TemplatePath(), target, QStringLiteral("150102")),
            QString());
  ASSERT_EQ(ArchiveWorkbook::ExportTemplate(ArchiveWorkbook::TemplatePath(), target, QStringLiteral("1501")),
            QString());
  office::Workbook book;
  ASSERT_TRUE(book.Open(target).ok());
  ASSERT_EQ(book.SheetCount(), 3);
  EXPECT_TRUE(ArchiveWorkbook::HasHeadings(*book.SheetAt(1), ArchiveWorkbook::PatchHeadings()));
  EXPECT_TRUE(ArchiveWorkbook::HasHeadings(*book.SheetAt(2), ArchiveWorkbook::CoOwnerHeadings()));
  const office::Sheet* regions = book.SheetNamed(QStringLiteral("地区信息"));
  ASSERT_NE(regions, nullptr);
  QStringList rows;
  for (int r = 1; r <= regions->MaxRow(); ++r) rows << regions->Text(r, 1) + QLatin1Char('/') + regions->Text(r, 2);
  // Ordered by the names as the database orders them.
  QStringList expected = {QStringLiteral("阿镇/甲村"), QStringLiteral("红山镇/白村"), QStringLiteral("红山镇/红村")};
  std::sort(expected.begin(), expected.end());
  expected.prepend(QStringLiteral("苏木镇/嘎查村"));
  EXPECT_EQ(rows, expected);
}

}  // namespace
