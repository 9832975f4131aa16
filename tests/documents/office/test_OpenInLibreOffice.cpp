/*
 * Writes documents and workbooks through the wrappers, the export windows and the form writers,
 * lets soffice convert them and looks for the written values in the result. Each test first writes
 * its files into the fixture's temporary folder, then calls Convert once for the whole batch, then
 * PdfText for each file. PdfText finds a PDF by the base name of its source, so files converted
 * together need different base names. Blanks are stripped before comparing, except in the test on
 * boundary points, where the line breaks are the subject.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "documents/excel/VBExcel.h"
#include "documents/excel/VBExcelOper.h"
#include "documents/registers/frmExportGS.h"
#include "documents/registers/frmExportPatchForms.h"
#include "documents/word/PatchForms.h"
#include "documents/word/ContractDoc.h"
#include "documents/word/VBWordOper.h"
#include "coords/CoordinateGlobals.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/office/Document.h"
#include "platform/office/Workbook.h"
#include "platform/vb/App.h"
#include "tests/documents/registers/NoticeFixture.h"
#include "tests/documents/word/PatchFormsFixture.h"
#include "tests/documents/word/ContractFixture.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

// Every document written here is converted by LibreOffice, several files in
// one run of soffice, and the text of the result checked for what was written.

namespace {

// The temporary folder holds the inputs, the soffice profile and the converted files under out. It
// is removed with the fixture after each test.
class LibreOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running at all.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
      GTEST_SKIP() << "soffice is not installed (scripts/setup installs it)";
    ASSERT_TRUE(mDir.isValid());
  }
  QString Path(const QString& name) const { return mDir.filePath(name); }

  // Converts `files` to `format` in one run with a private profile; returns
  // whether soffice finished in time.
  bool Convert(const QStringList& files, const QString& format = QStringLiteral("pdf")) {
    QProcess p;
    // The private profile separates this run from a LibreOffice the user may have open, which
    // could otherwise take over the request.
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + mDir.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     format, QStringLiteral("--outdir"), mDir.filePath(QStringLiteral("out"))};
    p.start(QStringLiteral("soffice"), args + files);
    // The wait also returns false when soffice could not be started. A run that is still going
    // after three minutes is killed, so that it does not outlive the test.
    if (!p.waitForFinished(180000)) {
      p.kill();
      return false;
    }
    mLog = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // This only says that soffice did not crash. Whether a given file was converted shows when
    // PdfText looks for its PDF.
    return p.exitStatus() == QProcess::NormalExit;
  }
  // The text of the converted PDF of `file`, blanks removed so that table
  // layout and justification do not split values.
  QString PdfText(const QString& file) {
    // completeBaseName drops the last extension only, so contract-F1.docx is looked up as
    // contract-F1.pdf.
    const QString pdf = mDir.filePath(QStringLiteral("out/") + QFileInfo(file).completeBaseName() + ".pdf");
    // The message takes the place of the text, so a failing check prints what soffice said instead
    // of an empty string.
    if (!QFileInfo::exists(pdf)) return QStringLiteral("<no pdf for %1: %2>").arg(file, mLog);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
  }
  QString Png() {
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is saved.
    QPainter(&img).fillRect(10, 10, 100, 60, Qt::darkGreen);
    const QString path = Path(QStringLiteral("patch.png"));
    img.save(path);
    return path;
  }

  QTemporaryDir mDir;
  QString mLog;  // what soffice said last
};

// `value` must be a string literal, since QStringLiteral is applied to it, and it must be written
// without blanks because the text has none. `text` is evaluated twice.
#define EXPECT_HAS(text, value) EXPECT_TRUE((text).contains(QStringLiteral(value))) << (value) << " in " << (text).toStdString()

TEST_F(LibreOffice, DocumentsWrittenThroughTheLayerAndTheWordWrapperOpen) {
  // A template of ours: a title, a line with two places, a table of 2 rows.
  office::Document t;
  ASSERT_TRUE(t.New());
  ASSERT_TRUE(t.AppendParagraph(QStringLiteral("林权登记申请表"), office::RunFormat::Font(QStringLiteral("黑体"), 22, 1),
                                office::Align::Center));
  ASSERT_TRUE(t.AppendParagraph(QStringLiteral("户名：  面积：亩")));
  // Paragraph indexes start at 0, so this is the line just appended.
  const int line = t.ParagraphCount() - 1;
  // Offset 3 lies right behind 户名 and its colon. Behind the two blanks and 面积 with its colon comes
  // offset 8, just before 亩.
  t.SetInsertionPoint({line, 3});
  ASSERT_TRUE(t.AddPlace(QStringLiteral("户名")));
  // Offset 8 is counted in the original text, which relies on the first place adding no characters
  // to the line.
  t.SetInsertionPoint({line, 8});
  ASSERT_TRUE(t.AddPlace(QStringLiteral("面积")));
  ASSERT_TRUE(t.AppendTable(2, 3));
  ASSERT_TRUE(t.SelectCell(1, 1, 1));
  ASSERT_TRUE(t.TypeText(QStringLiteral("界址点")));
  ASSERT_TRUE(t.AppendParagraph(QStringLiteral("经办人{{签名}}")));
  const QString tpl = Path(QStringLiteral("template.docx"));
  ASSERT_TRUE(t.SaveAs(tpl));

  // The writer fills a copy by its table of places.
  const QString filled = Path(QStringLiteral("filled.docx"));
  // A copy is filled, so the template can be converted unfilled beside it.
  QFile::copy(tpl, filled);
  {
    VBWordOper w;
    w.SetPlaces({{3, 0, QStringLiteral("户名")}, {3, 5, QStringLiteral("面积")}});
    ASSERT_TRUE(w.OpenDoc(filled));
    ASSERT_TRUE(w.SetVisible(false));
    w.GotoLine(3);
    ASSERT_TRUE(w.AddText(QStringLiteral("巴特尔"), true, QStringLiteral("宋体"), 14, 0, 1, 0));
    ASSERT_TRUE(w.MoveRight(5));
    ASSERT_TRUE(w.AddText(QStringLiteral("12.5")));
    ASSERT_TRUE(w.AddTextToTable(QStringLiteral("J1 4512345.67"), 1, 2, 1));
    // The table was made with two rows, and the next call writes into row 3, so the row has to be
    // added first.
    ASSERT_TRUE(w.AddTableRow(1));
    ASSERT_TRUE(w.AddTextToTable(QStringLiteral("第三行"), 1, 3, 2, true, QStringLiteral("仿宋_GB2312"), 15, 0, 1, 4));
    ASSERT_TRUE(w.AddPicture(Png()));
    // Replace returns the number of replacements, and the mark occurs once in the template.
    ASSERT_EQ(w.Application1->Replace(QStringLiteral("{{签名}}"), QStringLiteral("乌云")), 1);
    // The cursor goes to the end first, so that the page break falls behind all the filled
    // content.
    ASSERT_TRUE(w.MoveToDocEnd());
    ASSERT_TRUE(w.AddNewPage());
    ASSERT_TRUE(w.AddText(QStringLiteral("第二页"), true, QStringLiteral("宋体"), 16, -1, 0, 4));
    ASSERT_TRUE(w.Save());
    // The document is saved and closed before soffice reads the file.
    ASSERT_TRUE(w.QuitWord());
  }
  VBWordOper n;
  ASSERT_TRUE(n.NewDoc());
  ASSERT_TRUE(n.AddText(QStringLiteral("新文档 ABC")));
  const QString fresh = Path(QStringLiteral("new.docx"));
  ASSERT_TRUE(n.SaveAs(fresh));

  ASSERT_TRUE(Convert({tpl, filled, fresh}));
  const QString a = PdfText(tpl), b = PdfText(filled), c = PdfText(fresh);
  EXPECT_HAS(a, "林权登记申请表");
  // The two blanks between the labels are stripped and the empty places show nothing, so the
  // labels run together.
  EXPECT_HAS(a, "户名：面积：亩");
  EXPECT_HAS(b, "户名：巴特尔面积：12.5亩");
  EXPECT_HAS(b, "J14512345.67");
  EXPECT_HAS(b, "第三行");
  EXPECT_HAS(b, "经办人乌云");
  EXPECT_HAS(b, "第二页");
  EXPECT_HAS(c, "新文档ABC");
  // The page break makes a second page.
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {mDir.filePath(QStringLiteral("out/filled.pdf"))});
  info.waitForFinished(60000);
  // The word boundary makes this exactly 2, not 20 or more.
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
}

TEST_F(LibreOffice, WorkbooksWrittenThroughTheLayerAndTheExcelWrapperOpen) {
  VBExcelOper x;
  ASSERT_TRUE(x.NewWorkbook(QStringLiteral("东风嘎查")));
  x.Visible(false);
  ASSERT_TRUE(x.WorksheetAdd(QStringLiteral("红旗嘎查")));
  // The sheet just added is the current one, so the first sheet is made active again before
  // anything is written.
  ASSERT_NE(x.WorksheetActive(QStringLiteral("东风嘎查")), nullptr);
  // Columns 1 to 4 of row 1, with the column before the row as in AddText.
  ASSERT_TRUE(x.MergeTable(1, 1, 4, 1));
  x.AddText(1, 1, QStringLiteral("林权证发放登记簿"), 16, 3, 1, QStringLiteral("黑体"));
  x.AddText(1, 2, QStringLiteral("苏木镇:巴彦镇   嘎查村:东风嘎查"));
  x.AddText(1, 3, QStringLiteral("序号"));
  x.AddText(2, 3, QStringLiteral("证号"));
  x.AddText(1, 4, QStringLiteral("1"));
  x.AddText(2, 4, QStringLiteral("007123"));
  // Column 52 is AZ, which checks two-letter column names in a foreign reader.
  x.AddText(52, 4, QStringLiteral("远列"));
  ASSERT_TRUE(x.SetLineStyle(1, 3, 4, 4, 1));
  const QString book = Path(QStringLiteral("register.xlsx"));
  ASSERT_TRUE(x.SaveAs(book));
  x.Quit();

  // A recordset export of two sheets, saved under a legacy name.
  VBExcel e;
  QString first = QStringLiteral("图斑"), second = QStringLiteral("图斑");
  // The inner lists are columns: two identifiers, then two areas of which the second is empty.
  e.AddSheet1({{QStringLiteral("TB001"), QStringLiteral("TB002")}, {QStringLiteral("0012.50"), QString()}},
              {QStringLiteral("图斑编号"), QStringLiteral("面积")}, QStringLiteral("查询结果"), first);
  e.AddSheet1({{QStringLiteral("第二表")}}, {}, QStringLiteral("另一"), second);
  // The file appears as query.xlsx, the name converted below, because the export appends the x.
  ASSERT_TRUE(e.Export(Path(QStringLiteral("query.xls"))));
  const QString exported = Path(QStringLiteral("query.xlsx"));

  ASSERT_TRUE(Convert({book, exported}));
  const QString q = PdfText(exported);
  EXPECT_HAS(q, "查询结果");
  EXPECT_HAS(q, "图斑编号");
  EXPECT_HAS(q, "0012.50");  // text cells keep their zeros
  EXPECT_HAS(q, "第二表");
  const QString text = PdfText(book);
  EXPECT_HAS(text, "林权证发放登记簿");
  EXPECT_HAS(text, "苏木镇:巴彦镇嘎查村:东风嘎查");
  EXPECT_HAS(text, "007123");  // the leading zeros of a text cell stay
  EXPECT_HAS(text, "远列");

  // LibreOffice's legacy .xls of it reads back through libfreexl.
  ASSERT_TRUE(Convert({book}, QStringLiteral("xls")));
  office::Workbook old;
  ASSERT_TRUE(old.Open(mDir.filePath(QStringLiteral("out/register.xls"))));
  ASSERT_EQ(old.SheetNames(), (QStringList{QStringLiteral("红旗嘎查"), QStringLiteral("东风嘎查")}));
  // Sheet order: the added sheet went in front of the active one.
  office::Sheet* s = old.SheetNamed(QStringLiteral("东风嘎查"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Text(1, 1), QStringLiteral("林权证发放登记簿"));
  // Text takes the row first: this is the cell written above as column 2, row 4.
  EXPECT_EQ(s->Text(4, 2), QStringLiteral("007123"));
  EXPECT_EQ(s->Text(4, 52), QStringLiteral("远列"));
}

TEST_F(LibreOffice, ThePublicNoticeTableOfATownshipOpens) {
  testing_support::ProjectFixture f;
  ASSERT_TRUE(f.Ready());
  const QString east = QStringLiteral("1501020101"), red = QStringLiteral("1501020102");
  ASSERT_TRUE(f.AddVillage(east, QStringLiteral("东风嘎查"), QStringLiteral("巴彦镇")));
  ASSERT_TRUE(f.AddVillage(red, QStringLiteral("红旗嘎查"), QStringLiteral("巴彦镇")));
  // The boundary text holds four lines separated by CR LF, and its pieces are searched for one by
  // one below.
  ASSERT_TRUE(notice_test::AddNoticeRow({QStringLiteral("1"), east, QStringLiteral("巴特尔"),
                                         QStringLiteral("012345198001011234"), QStringLiteral("一组"),
                                         QStringLiteral("南坡"), QStringLiteral("1.5"),
                                         QStringLiteral("东至:河\r\n南至:路\r\n西至:张三林地\r\n北至:山脊")}));
  // The second row leaves the group and the boundaries empty, so the table is also written with
  // missing values.
  ASSERT_TRUE(notice_test::AddNoticeRow({QStringLiteral("2"), red, QStringLiteral("乌云"), QStringLiteral("15010219800101123X"),
                                         QString(), QStringLiteral("北沟"), QStringLiteral("12"), QString()}));
  frmExportGS w;
  w.show();
  w.Combo1->setCurrentIndex(w.Combo1->findText(QStringLiteral("巴彦镇")));
  w.Combo1_Click();
  const QString book = Path(QStringLiteral("公示表.xlsx"));
  {
    // The scripted answer is queued before the click that asks for the file name, and it is
    // confined to this block.
    testing_support::ScriptedDialogs dialogs;
    dialogs.Save(book);
    w.Command3->click();
  }
  w.Command1->click();
  // The closing message is checked before converting, so a failed export is reported here and not
  // as a missing PDF.
  ASSERT_EQ(w.Label2->text(), QStringLiteral("提示:导出完毕！"));

  ASSERT_TRUE(Convert({book}));
  const QString text = PdfText(book);
  EXPECT_HAS(text, "林地使用权公示表");
  // Both villages of the township must have their own heading line in the one workbook.
  EXPECT_HAS(text, "苏木镇:巴彦镇嘎查村:东风嘎查");
  EXPECT_HAS(text, "苏木镇:巴彦镇嘎查村:红旗嘎查");
  EXPECT_HAS(text, "东至");
  EXPECT_HAS(text, "巴特尔");
  // Column widths are left as they are, so a long identity number shows
  // cut at its column's edge; its beginning keeps the leading zero.
  EXPECT_HAS(text, "巴特尔012345");
  // Areas are printed with two decimals: 1.5 becomes 1.50 and 12 becomes 12.00.
  EXPECT_HAS(text, "1.50");
  EXPECT_HAS(text, "张三林地");
  EXPECT_HAS(text, "山脊");
  EXPECT_HAS(text, "SQ-1");
  EXPECT_HAS(text, "12.00");
}

// The user's manual of the program folder, a Word document under the .doc
// name that 联机帮助 opens, opens with its headings, tables and messages.
TEST_F(LibreOffice, TheManualOpensUnderItsDocName) {
  const QString manual = vb::App::Path() + QStringLiteral("/Model/用户手册.doc");
  ASSERT_TRUE(QFileInfo::exists(manual));
  ASSERT_TRUE(Convert({manual}));
  const QString text = PdfText(manual);
  EXPECT_HAS(text, "Tarvokin用户手册");
  // The words run together because PdfText removes the blanks between them.
  EXPECT_HAS(text, "2.1Whateachrolesees");
  EXPECT_HAS(text, "partofthewindowclerk(经办人)head(负责人)");
  EXPECT_HAS(text, "当前用户角色无权进行此操作！");
}

// The three Word forms of one patch, written from a project, open with the
// patch's values at their places; so do the same forms written by the
// village exports (the template filled in memory and saved at the target).
TEST_F(LibreOffice, FormsOfOnePatchOpenWithThePatchsValues) {
  testing_support::PatchFormsFixture f;
  ASSERT_TRUE(f.Ready());
  testing_support::ScriptedResponder answers;
  PatchForms forms;
  const QString id = QStringLiteral("P1");
  // Each writer returns the path of the finished document, and an empty string means that it was
  // not written.
  const QString card = forms.WritePatchSurveyCard(f.project->Polygon, f.project->Line, id);
  const QString application = forms.WritePatchApplicationForm(f.project->Polygon, f.project->Line, id);
  const QString survey = forms.WritePatchSurveyRegistrationForm(f.project->Polygon, f.project->Line, id);
  ASSERT_FALSE(card.isEmpty());
  ASSERT_FALSE(application.isEmpty());
  ASSERT_FALSE(survey.isEmpty());
  // Under names of their own, so that the PDFs do not overwrite one another.
  QStringList files;
  for (const auto& [path, name] : {std::pair{card, "card.docx"}, {application, "application.docx"},
                                   {survey, "survey.docx"}}) {
    ASSERT_TRUE(QFile::copy(path, Path(QString::fromUtf8(name))));
    files << Path(QString::fromUtf8(name));
  }
  // P1's documents of the three village exports of 一村.
  frmExportPatchForm::Layers() = [&f] {
    // The function refers to the fixture `f` of this test and is stored in a static setting, so it
    // is cleared again once the exports are done.
    return frmExportPatchForm::ProjectLayers{f.project->Polygon, f.project->Line};
  };
  const QString folder = Path(QStringLiteral("village/"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // The order card, application, survey is the same as for the single forms above. The checks
  // below rely on it when they pick files by position.
  std::unique_ptr<frmExportPatchForm> windows[] = {std::make_unique<frmExportDC>(), std::make_unique<frmExportSQ>(),
                                                   std::make_unique<frmExportKC>()};
  for (const auto& w : windows) {
    // The folder ends with a slash, since the file names are appended to it directly.
    w->Text1->setText(folder);
    w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("甲镇")));
    w->Combo2->setCurrentIndex(w->Combo2->findText(QStringLiteral("一村")));
    w->Command1_Click();
    // The village has three documents of each kind, of which only the one for 张三, parcel 7, is
    // converted.
    EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出完毕！共导出3份文档。"));
    files << folder + frmExportPatchForm::Prefix(w->Kind()) + QStringLiteral("张三-7.docx");
  }
  frmExportPatchForm::Layers() = nullptr;
  ASSERT_TRUE(Convert(files));
  // Files 0 to 2 are the single forms and 3 to 5 the village exports, so 3 * k is the start of
  // each set and both must satisfy the same checks.
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "one patch" : "village export");
    const QString c = PdfText(files[3 * k]), a = PdfText(files[3 * k + 1]), s = PdfText(files[3 * k + 2]);
    EXPECT_HAS(c, "小班调查卡");
    EXPECT_HAS(c, "甲镇乡镇苏木(国营林场),一村林班(行政村),小地名东山,小班7户名张三,小班面积12.5亩");
    EXPECT_HAS(c, "调查人：王调查调查时间：2024-05-06.");
    EXPECT_HAS(c, "1:0");
    EXPECT_HAS(a, "林权登记申请表");
    EXPECT_HAS(a, "申请编号:SQ2024001调查时间:2024-05-06");
    // The mark before each word shows the choice: only 变更 is ticked.
    EXPECT_HAS(a, "×初始√变更×注销");
    EXPECT_HAS(a, "12.5亩");
    EXPECT_HAS(a, "2095-03-07");
    EXPECT_HAS(a, "承包合同书依据");
    EXPECT_HAS(s, "林权勘查登记表");
    EXPECT_HAS(s, "宗地号990101-01-01-7林班号01小班号7");
    EXPECT_HAS(s, "实测(√)");
    EXPECT_HAS(s, "林地承包合同");
    EXPECT_HAS(s, "HT-2024-01");
    EXPECT_HAS(s, "调查人：王调查调查时间：2024-05-06.");
  }
}

// The registration application of a patch of 25 corners in Gauss-Krüger
// coordinates with the zone number and three decimals: on the printed page
// every boundary point stands on one line of its column, and so does the
// identity number.
TEST_F(LibreOffice, ApplicationFormKeepsEachBoundaryPointAndTheIdentityNumberOnOneLine) {
  testing_support::PatchFormsFixture f;
  ASSERT_TRUE(f.Ready());
  // These settings are shared by the whole program, so their values are kept here and put back
  // right after the form is written.
  const mo::CoordSys sys = mySysCoordinateSystem(), exported = myExportCoordinateSystem();
  const int decimals = myExportSiteDecimal();
  mo::ProjCoordSys gk;
  ASSERT_TRUE(gk.SetType(4526));  // CGCS2000 3-degree zone 38, the zone number before the easting
  mySysCoordinateSystem() = gk;
  myExportCoordinateSystem() = gk;
  myExportSiteDecimal() = 3;
  using F = testing_support::ProjectFixture;
  // The patch needs its table rows and its link to a household as well as the shape added below,
  // since the form takes values from both sides.
  ASSERT_TRUE(F::Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号) values ('P6','面','9901010101',11)")));
  ASSERT_TRUE(F::Exec(QStringLiteral("insert into 调查 (图斑编号) values ('P6')")));
  ASSERT_TRUE(F::Link(QStringLiteral("H2"), QStringLiteral("P6"), 4, QStringLiteral("Z2"), QStringLiteral("C2")));
  mo::Points ring;
  for (int k = 0; k < 25; ++k) {
    // The negative angle runs the corners clockwise, 14.4 degrees apart, starting at the
    // easternmost one.
    const double a = -2 * M_PI * k / 25;
    // With a radius of 987.654 the eastings stay between 38511358.024 and 38513333.332 and the
    // northings between 4411358.024 and 4413333.332. The leading digits 385 and 441 in the pattern
    // below therefore fit every corner.
    ring.Add(mo::Point(38512345.678 + 987.654 * std::cos(a), 4412345.678 + 987.654 * std::sin(a)));
  }
  std::shared_ptr<mo::Recordset> rs = f.project->Polygon->Records();
  ASSERT_TRUE(rs);
  rs->AddNew();
  rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(ring))));
  rs->Fields(QStringLiteral("图斑编号")).SetValue(QStringLiteral("P6"));
  // Editing must be finished before the form writer reads the layer.
  ASSERT_TRUE(rs->Update() && rs->StopEditing());

  testing_support::ScriptedResponder answers;
  PatchForms forms;
  const QString written = forms.WritePatchApplicationForm(f.project->Polygon, f.project->Line, QStringLiteral("P6"));
  mySysCoordinateSystem() = sys;
  myExportCoordinateSystem() = exported;
  myExportSiteDecimal() = decimals;
  ASSERT_FALSE(written.isEmpty());
  const QString file = Path(QStringLiteral("points.docx"));
  ASSERT_TRUE(QFile::copy(written, file));
  ASSERT_TRUE(Convert({file}));
  QProcess p;
  // -layout keeps the lines as they stand on the page, and the blanks are not removed here. A
  // point broken over two lines has a gap in it and does not match the pattern.
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                        mDir.filePath(QStringLiteral("out/points.pdf")), QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  // Whole points only: "k:0" + eight digits of easting, "," seven of northing.
  static const QRegularExpression point(QStringLiteral("(?<![\\d.])(\\d+):0385\\d{5}\\.\\d{3},441\\d{4}\\.\\d{3}(?![\\d.])"));
  // A set counts each point number once, even if the page shows it more than once.
  QSet<int> numbers;
  for (auto it = point.globalMatch(text); it.hasNext();) numbers.insert(it.next().captured(1).toInt());
  // The layer stores the ring closed; each of its 25 corners is one point,
  // the closing vertex none of its own.
  EXPECT_EQ(numbers.size(), 25) << text.toStdString();
  for (int k = 1; k <= 25; ++k) EXPECT_TRUE(numbers.contains(k)) << k;
  // Found only if its digits stand together, because the line breaks are still in this text.
  EXPECT_TRUE(text.contains(QStringLiteral("150102197001010022"))) << text.toStdString();
}

TEST_F(LibreOffice, ContractDocumentsOpenWithTheContractsValuesInPlace) {
  testing_support::ContractFixture project;
  ASSERT_TRUE(project.VillageReady());
  testing_support::ScriptedResponder quiet;
  using testing_support::ContractFixture;
  const QString family = QStringLiteral("家庭承包形式"), other = QStringLiteral("其它承包形式");
  // The same terms go into all three contracts. That is why each document is expected to name 巴特尔
  // as contractor, although the contracts belong to different households.
  const QMap<QString, QString> terms = {{QStringLiteral("合同字号"), QStringLiteral("12")},
                                        {QStringLiteral("发包方"), QStringLiteral("东风嘎查委员会")},
                                        {QStringLiteral("发包方法定代表人"), QStringLiteral("其木格")},
                                        {QStringLiteral("承包方"), QStringLiteral("巴特尔")},
                                        {QStringLiteral("使用起期"), QStringLiteral("2020-01-01")},
                                        {QStringLiteral("使用止期"), QStringLiteral("2070-12-31")},
                                        {QStringLiteral("违约金额"), QStringLiteral("800")},
                                        {QStringLiteral("其它事项1"), QStringLiteral("禁止放牧")},
                                        {QStringLiteral("支付方式"), QStringLiteral("现金支付")},
                                        {QStringLiteral("承包价格"), QStringLiteral("120")},
                                        {QStringLiteral("承包总额"), QStringLiteral("2400")},
                                        {QStringLiteral("支付时间"), QStringLiteral("2024-03-01")}};
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("F1"), QStringLiteral("H1"), QStringLiteral("巴特尔"),
                                           QStringLiteral("151"), family, {QStringLiteral("12.5")}, terms));
  // Nine patches of 1.5 are too many for the table in the contract itself, which brings in the
  // continuation table, and they add up to 13.5.
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("F9"), QStringLiteral("H2"), QStringLiteral("乌云"),
                                           QStringLiteral("152"), family, std::vector<QString>(9, QStringLiteral("1.5")),
                                           terms));
  ASSERT_TRUE(ContractFixture::AddContract(QStringLiteral("O1"), QStringLiteral("H3"), QStringLiteral("苏和"),
                                           QStringLiteral("153"), other, {QStringLiteral("20")}, terms));
  QStringList files;
  for (const auto& [id, form] : {std::pair{QStringLiteral("F1"), family}, std::pair{QStringLiteral("F9"), family},
                                 std::pair{QStringLiteral("O1"), other}}) {
    files << Path(QStringLiteral("contract-") + id + QStringLiteral(".docx"));
    // The third contract uses the other form, so both templates are written, and any result but
    // Written stops the test with the error text.
    const mFunction::ContractDocResult r = mFunction::WriteContractDoc(id, form, files.back());
    ASSERT_EQ(r.kind, mFunction::ContractDocResult::Written) << r.error.toStdString();
  }
  ASSERT_TRUE(Convert(files));
  const QString one = PdfText(files[0]), nine = PdfText(files[1]), paid = PdfText(files[2]);
  for (const QString& text : {one, nine, paid}) {
    // The contract number is checked in two parts, before and after the brackets, so their content
    // is left open.
    EXPECT_HAS(text, "东风嘎查林地家包字(");
    EXPECT_HAS(text, ")12号");
    EXPECT_HAS(text, "发包方(甲方):东风嘎查委员会法定代表人:其木格");
    EXPECT_HAS(text, "承包方(乙方):巴特尔");
    EXPECT_HAS(text, "承包期限:从2020-01-01起至2070-12-31止。");
    EXPECT_HAS(text, "1.禁止放牧");
    EXPECT_HAS(text, "违约金800元");
  }
  EXPECT_HAS(one, "12.5亩");
  EXPECT_HAS(one, "合计");
  // The patch keeps its 12.5 as entered, while the total is printed with two decimals.
  EXPECT_HAS(one, "12.50亩");
  EXPECT_HAS(nine, "附表:承包林地续表");
  EXPECT_HAS(nine, "13.50亩");
  // The last of the nine patches carries its own boundary text, which shows that the continuation
  // runs to the end of the list.
  EXPECT_HAS(nine, "东至路9");
  // The price, total and payment details are checked on the other form only. The given total fits
  // the patch: 120 for each of 20 亩 is 2400.
  EXPECT_HAS(paid, "承包价格(元/亩):120，承包总额(元):2400，承包费支付方式:1种。");
  EXPECT_HAS(paid, "1.现金支付，支付时间:2024-03-01");
}

}  // namespace
