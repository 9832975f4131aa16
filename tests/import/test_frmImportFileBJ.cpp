// The archive import window: the workbook recognised by its headings and
// imported from the file through 导入, the empty template exported with the
// county's villages, and the import coordinate system kept in
// Model/ImportProjCoordSys.prj.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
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
#include "tests/support/CraftedWorkbook.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/ZipBomb.h"

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;
using testing_support::Square;

// Each test gets its own project, temporary folder and window. The system coordinate system and
// the shell handler are shared by the whole process, so SetUp keeps the old ones and TearDown puts
// them back. Tests drive the window through Recognise and its buttons, and read the outcome from
// Label2, Text1 and the two records kept here, `opened` and `imported`.
class ImportWindow : public ::testing::Test {
 protected:
  // The order matters: coordinate system, file removal and shell handler must be in place before
  // the window is constructed, because construction already writes the import coordinate system
  // file from the system one.
  void SetUp() override {
    ASSERT_TRUE(p.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020101"), QStringLiteral("红村")));
    mSys = mySysCoordinateSystem();
    mySysCoordinateSystem() =
        myMoProjection().ReadCoordinateSystemFile(vb::App::Path() + QStringLiteral("/Model/SysProjection.prj"));
    // A file left by an earlier run would let the first test pass without the window having
    // written anything.
    QFile::remove(frmImportFileBJ::ImportCoordSysPath());
    // Files the window asks the shell to open are only noted here, so a test can count them and
    // nothing appears on the desktop.
    mShell = win::SetShellHandler([this](const QUrl& url) {
      opened << url.toLocalFile();
      return true;
    });
    ArchiveImportLink link;
    // The layer is looked up when the window asks for it and stays owned by the project fixture;
    // both callbacks capture `this`, so the window must not outlive the test object.
    link.PolygonLayer = [this]() -> mo::MapLayer* { return &*p.Polygon; };
    link.Imported = [this] { ++imported; };
    window = new frmImportFileBJ(link);
  }
  // The window goes first, while the handler and coordinate system it worked with are still set.
  // If SetUp stopped early, `window` is still null and the delete does nothing.
  void TearDown() override {
    delete window;
    win::SetShellHandler(mShell);
    QFile::remove(frmImportFileBJ::ImportCoordSysPath());
    mySysCoordinateSystem() = mSys;
  }
  // Writes the patches and co-owner rows as an archive workbook in the temporary folder and
  // returns its path. A failed save is an EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value.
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
  // Counts calls of the link's Imported callback, which is one per completed import and not one
  // per patch.
  int imported = 0;

 private:
  mo::CoordSys mSys;
  win::ShellHandler mShell;
};

TEST_F(ImportWindow, TheWindowMakesTheImportCoordinateSystemFileFromTheSystemOne) {
  // Without a system coordinate system the comparison below would prove nothing about the written
  // file.
  ASSERT_FALSE(mySysCoordinateSystem().IsNothing());
  const mo::CoordSys written = myMoProjection().ReadCoordinateSystemFile(frmImportFileBJ::ImportCoordSysPath());
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(written, mySysCoordinateSystem()));
  EXPECT_EQ(window->Command5->toolTip(), myMoProjection().CoordinateSystemName(mySysCoordinateSystem()));
}

TEST_F(ImportWindow, ARecognisedWorkbookIsImportedThroughTheButton) {
  const QString other = dir.path() + QStringLiteral("/other.xlsx");
  {
    // This workbook opens without trouble but holds a single heading, so it is the heading check
    // that turns it down and not the reader.
    office::Workbook book;
    book.New();
    book.SheetAt(1)->SetText(1, 1, QStringLiteral("编号"));
    ASSERT_TRUE(book.SaveAs(other).ok());
  }
  window->Recognise(other);
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:该文件不是标准模板文件！"));
  EXPECT_TRUE(window->Text1->text().isEmpty());
  {
    // With no recognised path in Text1, the button ends in this message instead of an import.
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("请选择正确的模板数据！"));
    window->Command2->click();
  }

  // In zone 38 of the system coordinate system, zone number included.
  const QString path = Save({Square(QStringLiteral("1"), 38500100, 4500000),
                             Square(QStringLiteral("2"), 38500200, 4500000)},
                            {{QStringLiteral("1"), QStringLiteral("共有人")}}, QStringLiteral("档案.xlsx"));
  window->Recognise(path);
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:工作表[图斑信息]和[共有权利人]符合标准,可以导入！"));
  EXPECT_EQ(window->Text1->text(), path);
  window->Command2->click();
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:导入完毕！导入2个小班,跳过0个,失败0个"));
  // Two patches came in, yet the callback ran once. The refused click above did not count either.
  EXPECT_EQ(imported, 1);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")), QStringLiteral("2"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 共有权利人")), QStringLiteral("1"));
  // The layer must hold as many features as the table has rows.
  EXPECT_EQ(p.Polygon->Records()->Store()->LiveCount(), 2);
  ASSERT_EQ(opened.size(), 1);  // the log
}

// A workbook that would unpack beyond the reader's limits is refused with
// the reader's reason in a message, not taken for a workbook without sheets.
TEST_F(ImportWindow, AZipBombIsRefusedWithTheReadersReason) {
  const QString bomb = dir.path() + QStringLiteral("/档案.xlsx");
  // The size is in megabytes: 1024 here is what the message below reports against the limit of
  // 512.
  ASSERT_TRUE(testing_support::WriteZipBomb(bomb, 1024));
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("文件 %1 中的 xl/worksheets/sheet1.xml 解压后有1024 MB，超过512 MB，不予读取")
                                .arg(bomb));
    window->Recognise(bomb);
    // Asserted before the index below, which would be out of range if no message had been shown.
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].title, QStringLiteral("错误信息"));
  }
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:无法打开该文件！"));
  EXPECT_TRUE(window->Text1->text().isEmpty());
}

// A workbook with a row numbered past the sheet's end is refused with the
// reader's reason when it is recognised (the import went through every row
// number up to it); a table is read from the rows that hold cells alone.
TEST_F(ImportWindow, ARowPastTheSheetsEndIsRefusedWithTheReadersReason) {
  const QString path = Save({Square(QStringLiteral("1"), 38500100, 4500000)}, {}, QStringLiteral("档案.xlsx"));
  // The row number is 2^31 - 1, the largest a signed 32-bit integer holds, so it is still a
  // readable number and is refused for lying past the sheet's end.
  ASSERT_TRUE(testing_support::AppendSheetRows(path, R"(<row r="2147483647"><c r="A2147483647"><v>2</v></c></row>)"));
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK);
    window->Recognise(path);
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_TRUE(responder.Prompts()[0].prompt.contains(QStringLiteral("行号“2147483647”")))
        << responder.Prompts()[0].prompt.toStdString();
  }
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:无法打开该文件！"));
  EXPECT_TRUE(window->Text1->text().isEmpty());

  office::Sheet sheet(QStringLiteral("图斑信息"));
  sheet.SetText(1, 1, QStringLiteral("编号"));
  sheet.SetText(2, 1, QStringLiteral("1"));
  // The last row a sheet may have, with nothing between it and row 2: the table must come out with
  // two rows, not with one for each number in between.
  sheet.SetText(office::RowStream::kMaxRows, 1, QStringLiteral("2"));
  const ArchiveWorkbook::Table t = ArchiveWorkbook::ReadTable(sheet);
  // sheetRows maps a table index to its row in the sheet: index 0 is row 2 and index 1 is
  // kMaxRows. Text takes the table index, so Text(1, ...) reads the cell of the last row.
  EXPECT_EQ(t.sheetRows, (std::vector<int>{2, office::RowStream::kMaxRows}));
  EXPECT_EQ(t.Text(1, QStringLiteral("编号")), QStringLiteral("2"));
}

TEST_F(ImportWindow, TheTemplateIsExportedWithTheCountysVillagesInOrder) {
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020102"), QStringLiteral("白村")));
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501030101"), QStringLiteral("甲村"),
                                         QStringLiteral("阿镇")));
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1502010101"), QStringLiteral("外村"),
                                         QStringLiteral("外镇")));
  const QString target = dir.path() + QStringLiteral("/模板.xlsx");
  ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));  // an old file there is replaced
  // The region code selects villages by prefix. 150102 would give only 白村 and 红村; the second
  // export, with 1501, adds 甲村 of 150103 and still leaves out 外村 of 150201. Only the second result
  // is read, so it must have fully replaced the first.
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
  // Starts at row 1 so that the heading row is compared too.
  for (int r = 1; r <= regions->MaxRow(); ++r) rows << regions->Text(r, 1) + QLatin1Char('/') + regions->Text(r, 2);
  // Ordered by the names as the database orders them.
  QStringList expected = {QStringLiteral("阿镇/甲村"), QStringLiteral("红山镇/白村"), QStringLiteral("红山镇/红村")};
  // QString sorts by code unit: 红 (7EA2) comes before 阿 (963F), and 白 (767D) before 红, giving
  // 红山镇/白村, 红山镇/红村, 阿镇/甲村. The heading is put in front afterwards so that it takes no part in the
  // sorting.
  std::sort(expected.begin(), expected.end());
  expected.prepend(QStringLiteral("苏木镇/嘎查村"));
  EXPECT_EQ(rows, expected);
}

// One successful import, then three that end early: cancelled, workbook gone, database unreadable.
// The callback count and the number of patches must stay at 1 throughout.
TEST_F(ImportWindow, ACancelledOrFailedImportSaysSoInsteadOfDone) {
  const QString path = Save({Square(QStringLiteral("1"), 38500000, 4500000)}, {}, QStringLiteral("档案.xlsx"));
  window->Recognise(path);
  window->Command2->click();
  ASSERT_EQ(window->Label2->text(), QStringLiteral("提示:导入完毕！导入1个小班,跳过0个,失败0个"));

  // The same workbook again, and 取消 at the question.
  {
    ScriptedResponder responder;
    // Patch 1 is in the project already, so the import asks before going on.
    responder.Msg(vb::vbCancel);
    window->Command2->click();
  }
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:导入已取消,未导入任何小班！"));
  EXPECT_EQ(imported, 1);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")), QStringLiteral("1"));

  // The workbook is gone after it was recognised.
  const QString fresh = Save({Square(QStringLiteral("2"), 38500100, 4500000)}, {}, QStringLiteral("新.xlsx"));
  // Recognised while the file still exists, so that the failure comes from the import and not from
  // the recognition.
  window->Recognise(fresh);
  const QString kept = dir.path() + QStringLiteral("/留存.xlsx");
  ASSERT_TRUE(QFile::rename(fresh, kept));
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK);
    window->Command2->click();
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts().front().title, QStringLiteral("错误信息"));
  }
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:导入失败！工作簿无法读取"));

  // The project's households cannot be read.
  ASSERT_TRUE(QFile::rename(kept, fresh));
  // The workbook is back at the path the window still holds, which leaves the missing table as the
  // only cause of failure.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("drop table 林户")));
  window->Command2->click();
  // Only the start is compared, since the database's own error text follows.
  EXPECT_TRUE(window->Label2->text().startsWith(QStringLiteral("提示:导入失败！无法读取工程数据库:")))
      << window->Label2->text().toStdString();
  EXPECT_EQ(imported, 1);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑")), QStringLiteral("1"));
}

// The refusal has to rest on where the target really lies, so it is tried by the direct path,
// through a link and with a new name in the same folder.
TEST_F(ImportWindow, TheTemplateIsNeverExportedOntoTheProgramsOwnFiles) {
  const QString own = ArchiveWorkbook::TemplatePath();
  QFile file(own);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  const QString model = vb::App::Path() + QStringLiteral("/Model");
  // The template itself, by its path and through a link to its folder, and
  // another file of the Model folder.
  const QString link = dir.path() + QStringLiteral("/模板链接");
  // The linked path differs from the template's as text but leads to the same file, so comparing
  // path strings would not notice it.
  ASSERT_TRUE(QFile::link(QFileInfo(own).absolutePath(), link));
  for (const QString& target : {own, link + QLatin1Char('/') + ArchiveWorkbook::TemplateFileName(),
                                model + QStringLiteral("/新模板.xlsx")}) {
    ScriptedDialogs dialogs;
    dialogs.Save(target);
    ScriptedResponder responder;
    // Taken before the click. It is true for the first two targets, which bring two prompts
    // (replace, then refusal), and false for the new name, which brings the refusal alone.
    const bool exists = QFileInfo::exists(target);
    if (exists) responder.Msg(vb::vbYes);  // the dialog's own question: replace it?
    // Answers are given in the order they were scripted, so the one for the refusal comes after
    // the one for the replace question.
    responder.Msg(vb::vbOK);
    window->Command4->click();
    ASSERT_EQ(responder.Prompts().size(), exists ? 2u : 1u) << target.toStdString();
    EXPECT_TRUE(responder.Prompts().back().prompt.startsWith(QStringLiteral("不能导出到程序的模板文件")))
        << responder.Prompts().back().prompt.toStdString();
    EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:导出失败！"));
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Even after the user agreed to replace the file, the template must be unchanged byte for byte.
  EXPECT_EQ(file.readAll(), before);
  EXPECT_FALSE(QFileInfo::exists(model + QStringLiteral("/新模板.xlsx")));

  // Elsewhere it is written.
  ScriptedDialogs dialogs;
  // The same button with a target outside the Model folder, to show that the refusals above came
  // from the location.
  dialogs.Save(dir.path() + QStringLiteral("/我的模板.xlsx"));
  window->Command4->click();
  EXPECT_EQ(window->Label2->text(), QStringLiteral("提示:导出完毕!"));
  EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/我的模板.xlsx")));
}

}  // namespace
