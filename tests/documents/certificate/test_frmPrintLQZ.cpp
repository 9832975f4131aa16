// The certificate print window on a fixture project: the booklet's page rows
// by the number of patches, pages printed to PDF one by one, a page printed
// again, a booklet voided and replaced, and the values on the printed page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <map>
#include <memory>

#include "coords/CoordinateGlobals.h"
#include "data/Roles.h"
#include "data/UserContext.h"
#include "documents/certificate/frmPrintLQZ.h"
#include "map/core/MoNormal.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Printer.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/PdfPages.h"
#include "tests/support/ScriptedResponder.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

const QString kVillage = QStringLiteral("9901010101");
const QString kCertificate = QStringLiteral("Z1");
const QString kSerial = QStringLiteral("0000012345");

class PrintWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mOut.isValid());
    project = std::make_unique<ProjectFixture>();
    ASSERT_TRUE(project->Ready());
    myUnitName() = QStringLiteral("示例旗林业和草原局");
    mRole = myUserRole();
    myUserRole() = Roles::Clerk();
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 林权证 (编号,状态,林权证字号,经办人,经办人日期,负责人,负责人日期) values "
        "('Z1','待打印','2025_58','王经办','2025-03-07','李负责','2025-04-19')")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 合同 (编号,使用期,使用止期,林地所有权权利人,林地使用权权利人) values "
        "('C1',70,'2095-03-07','一村','张三')")));
    link.PolygonLayer = [this] { return &*project->Polygon; };
    link.LineLayer = [this] { return &*project->Line; };
  }
  void TearDown() override {
    if (frmPrintLQZ* w = frmPrintLQZ::Existing()) delete w;
    mySysCoordinateSystem() = mo::CoordSys();
    myExportCoordinateSystem() = mo::CoordSys();
    myExportSiteDecimal() = 0;
    mVertices.clear();
    vb::Printer().SetOutputFileName(QString());
    myUserRole() = mRole;
    myUnitName().clear();
    project.reset();
  }
  // Patches P1 … Pn of the certificate, 100 × 100 m side by side.
  void AddPatches(int n) {
    for (int i = 1; i <= n; ++i) {
      const QString id = QStringLiteral("P%1000000000").arg(i);
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积,座落,一级林种) "
                         "values ('%1','面','%2',%3,12.50,'%4','用材林')")
              .arg(id, kVillage, QString::number(100 + i), i == 1 ? QStringLiteral("东山") : QString())));
      ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), id, i, kCertificate, QStringLiteral("C1")));
      ASSERT_TRUE(project->AddPolygonFeature(id, 200.0 * i, 0, 100, 100));
    }
  }
  // Patch P1000000000 of the certificate as a ring of `points` boundary
  // points (the closing vertex included), in a projected system that is also
  // the export system, so the 四至 texts are plain numbers.
  void AddRingPatch(int points) {
    mo::ProjCoordSys gk;
    ASSERT_TRUE(gk.SetType(4526));
    mySysCoordinateSystem() = gk;
    myExportCoordinateSystem() = gk;
    myExportSiteDecimal() = 2;
    const QString id = QStringLiteral("P1000000000");
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积,一级林种) "
                       "values ('%1','面','%2',101,12.50,'用材林')")
            .arg(id, kVillage)));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), id, 1, kCertificate, QStringLiteral("C1")));
    // `points` corners; the layer stores the ring closed, and the closing
    // vertex is no boundary point of its own.
    mo::Points ring;
    const int n = points;
    for (int k = 0; k < n; ++k) {
      // Clockwise, 100 m around (38500000, 4500000).
      const double a = -2 * M_PI * k / n;
      const mo::Point v(38500000 + 100 * std::cos(a), 4500000 + 100 * std::sin(a));
      ring.Add(v);
      mVertices.insert(MoNormal::ExportCoordinateText(v.Y(), true, false) + u',' +
                       MoNormal::ExportCoordinateText(v.X(), true, true));
    }
    std::shared_ptr<mo::Recordset> rs = project->Polygon->Records();
    ASSERT_TRUE(rs);
    rs->AddNew();
    rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(ring))));
    rs->Fields(QStringLiteral("图斑编号")).SetValue(id);
    ASSERT_TRUE(rs->Update() && rs->StopEditing());
  }
  frmPrintLQZ& Open() {
    frmPrintLQZ* w = frmPrintLQZ::ShowFor(nullptr, kCertificate, link);
    QApplication::processEvents();
    return *w;
  }
  static QStringList PageStates() {
    return ProjectFixture::Column(QStringLiteral(
        "select 状态 from 林权证本 where 林权证编号='Z1' and 状态<>'作废' order by 页号"));
  }
  static QString Certificate(const char* field) {
    return ProjectFixture::Scalar(QStringLiteral("select %1 from 林权证 where 编号='Z1'")
                                      .arg(QString::fromUtf8(field)));
  }
  // Prints the current page to its own PDF, answering "是否打印成功？".
  QString Print(frmPrintLQZ& w, int answer = vb::vbYes) {
    const QString pdf = mOut.filePath(QStringLiteral("page%1-%2.pdf").arg(w.CurrentPage).arg(++mPrints));
    vb::Printer().SetOutputFileName(pdf);
    ScriptedResponder answers;
    answers.Msg(answer, QStringLiteral("是否打印成功？"));
    w.Command2->click();
    return pdf;
  }
  void GoTo(frmPrintLQZ& w, int page) {
    w.Command4->click();
    for (int i = 1; i < page; ++i) w.Command3->click();
  }

  std::unique_ptr<ProjectFixture> project;
  MapWindowLink link;
  QTemporaryDir mOut;
  QString mRole;
  int mPrints = 0;
  QSet<QString> mVertices;  // the "north,east" texts of AddRingPatch's vertices
};

// A place on the page box, in twips, and where it lies on the printed page
// turned a quarter clockwise (box x runs down the paper, box y leftwards).
struct Room {
  double left, top, width, height;
  bool HoldsOnPaper(const testing_support::PdfWord& w, double slack = 60) const {
    return w.left >= frmPrintLQZ::kPageHeight - top - height - slack &&
           w.right <= frmPrintLQZ::kPageHeight - top + slack && w.top >= left - 350 - slack &&
           w.bottom <= left + width - 350 + slack;
  }
  QRect InPixels() const {
    return QRect(vb::Screen::PxX(left), vb::Screen::PxY(top), vb::Screen::PxX(width),
                 vb::Screen::PxY(height));
  }
};
// The three 四至 columns of patch 1 (page 1): points 1-9, 10-21, 22 on.
const Room kPointColumns[3] = {
    {10590, 6645, 2640, 1695}, {13245, 6105, 2730, 2235}, {16005, 6105, 2730, 4305}};
int PointColumn(int point) { return point < 10 ? 0 : point < 22 ? 1 : 2; }

// The text of a label as it is drawn lies wholly inside the label, and the
// label inside its room on the form: nothing is cut in the preview.
void ExpectShownWhole(const QLabel* label, const Room& room) {
  const QFontMetricsF fm(label->font(), label);
  const int flags = Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0);
  const QRectF drawn = fm.boundingRect(QRectF(label->rect()), flags, label->text());
  EXPECT_LE(drawn.width(), label->width() + 0.5) << label->text().toStdString();
  EXPECT_LE(drawn.height(), label->height() + 0.5) << label->text().toStdString();
  EXPECT_TRUE(room.InPixels().adjusted(-1, -1, 1, 1).contains(label->geometry()))
      << label->text().toStdString();
}

// The words "n:north,east" of the printed page by point number, each checked
// to lie within its column's box on the paper.
std::map<int, QString> PrintedPoints(const QString& pdf) {
  std::map<int, QString> points;
  static const QRegularExpression re(QStringLiteral(R"(^(\d+):(.+)$)"));
  for (const testing_support::PdfWord& w : testing_support::PdfWords(pdf)) {
    const QRegularExpressionMatch m = re.match(w.text);
    if (!m.hasMatch()) continue;
    const int n = m.captured(1).toInt();
    EXPECT_TRUE(kPointColumns[PointColumn(n)].HoldsOnPaper(w))
        << "point " << n << " at " << w.left << "," << w.top << "-" << w.right << "," << w.bottom;
    points[n] = m.captured(2);
  }
  return points;
}

// The page rows of a new booklet follow the number of patches.
TEST_F(PrintWindow, ANewBookletHasThePagesThePatchesCallFor) {
  const struct {
    int patches;
    const char* states;
  } cases[] = {
      {1, "未打印 不打印 不打印 不打印 不打印 未打印"},
      {3, "未打印 未打印 不打印 不打印 不打印 未打印"},
      {6, "未打印 未打印 未打印 未打印 不打印 未打印"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patches);
    TearDown();
    SetUp();
    AddPatches(c.patches);
    frmPrintLQZ& w = Open();
    EXPECT_EQ(PageStates().join(QLatin1Char(' ')), QString::fromUtf8(c.states));
    EXPECT_EQ(w.PatchCount, c.patches);
  }
}

// The values of page 1 and of the first patch block, with the dates the
// clerk and the head recorded under their names.
TEST_F(PrintWindow, PageOneShowsTheNumberAndThePatchBlock) {
  AddPatches(1);
  frmPrintLQZ& w = Open();
  EXPECT_EQ(w.HeaderLabels[0]->text(), QStringLiteral("示"));
  EXPECT_EQ(w.HeaderLabels[1]->text(), QStringLiteral("2025"));
  EXPECT_EQ(w.HeaderLabels[2]->text(), QStringLiteral("58"));
  EXPECT_EQ(w.HeaderLabels[3]->text(), QString::number(w.IssueDate.date().year()));
  const auto& block = w.PatchLabels[0];
  EXPECT_EQ(block[0]->text(), QStringLiteral("一村"));
  EXPECT_EQ(block[4]->text(), QStringLiteral("东山"));
  EXPECT_EQ(block[6]->text(), QStringLiteral("一村"));
  EXPECT_EQ(block[8]->text(), QStringLiteral("12.5亩"));
  EXPECT_EQ(block[10]->text(), QStringLiteral("/"));
  EXPECT_EQ(block[12]->text(), QStringLiteral("70"));
  EXPECT_EQ(block[13]->text(), QStringLiteral("2095-03-07"));
  EXPECT_EQ(block[15]->text(), QStringLiteral("王经办"));
  const QStringList dates = {block[17]->text(), block[18]->text(), block[19]->text(),
                             block[20]->text(), block[21]->text(), block[22]->text()};
  EXPECT_EQ(dates, QStringList({"2025", "3", "7", "2025", "4", "19"}));
  // Four corners, each once (not the ring's closing vertex), north value first.
  EXPECT_EQ(block[23]->text().count(QLatin1Char('\n')), 3);
  EXPECT_TRUE(block[23]->text().startsWith(QStringLiteral("1:"))) << block[23]->text().toStdString();
  EXPECT_TRUE(w.PatchLabels[1][0]->text().isEmpty());
}

// A patch of 45 boundary points with a long holder name: page 1 prints
// every point with its coordinates inside its 四至 column, the holder's
// whole name inside its box and the county's short form (its first
// character) before 林证字.
TEST_F(PrintWindow, EveryBoundaryPointAndWholeNamesArePrinted) {
  const QString county = QStringLiteral("鄂尔多斯市鄂托克前旗示例林区");
  const QString holder = QStringLiteral("呼伦湖畔鄂温克族自治旗巴彦托海镇林业专业合作社");
  myUnitName() = county;
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("update 合同 set 林地使用权权利人='%1' where 编号='C1'").arg(holder)));
  AddRingPatch(45);
  frmPrintLQZ& w = Open();
  w.Text1->setText(kSerial);
  const QString pdf = Print(w);

  const std::map<int, QString> points = PrintedPoints(pdf);
  ASSERT_EQ(points.size(), 45u);
  EXPECT_EQ(points.begin()->first, 1);
  EXPECT_EQ(points.rbegin()->first, 45);
  QSet<QString> coordinates;
  for (const auto& [n, text] : points) coordinates.insert(text);
  EXPECT_EQ(coordinates, mVertices);  // each corner once

  // The county's first character before 林证字, the holder's whole name
  // wrapped within its box. (pdftotext reads some characters
  // as the radicals of the same glyph; NFKC gives them back.)
  const std::vector<testing_support::PdfWord> words = testing_support::PdfWords(pdf);
  const Room countyRoom{2910, 2090, 1500, 420};
  const Room holderRoom{16695, 2280, 2505, 540};
  QString countyText, holderText;
  for (const testing_support::PdfWord& word : words) {
    if (countyRoom.HoldsOnPaper(word)) countyText += word.text;
    if (holderRoom.HoldsOnPaper(word)) holderText += word.text;
  }
  EXPECT_EQ(countyText.normalized(QString::NormalizationForm_KC), county.left(1));
  EXPECT_EQ(holderText.normalized(QString::NormalizationForm_KC), holder);
  ExpectShownWhole(w.HeaderLabels[0], countyRoom);
  ExpectShownWhole(w.PatchLabels[0][1], holderRoom);
}

// Around the columns' limits every point is listed in its column, drawn
// whole in the preview and printed inside its box.
TEST_F(PrintWindow, BoundaryPointsFillTheThreeColumnsWhole) {
  for (int count : {5, 9, 10, 15, 16, 21, 22, 32, 33, 60}) {
    SCOPED_TRACE(count);
    TearDown();
    SetUp();
    AddRingPatch(count);
    frmPrintLQZ& w = Open();
    for (int c = 0; c < 3; ++c) {
      const QLabel* column = w.PatchLabels[0][23 + c];
      const int first = c == 0 ? 1 : c == 1 ? 10 : 22;
      const int last = std::min(count, c == 0 ? 9 : c == 1 ? 21 : count);
      if (first > count) {
        EXPECT_TRUE(column->text().isEmpty());
        continue;
      }
      const QStringList lines = column->text().split(QLatin1Char('\n'));
      ASSERT_EQ(lines.size(), last - first + 1);
      EXPECT_TRUE(lines.first().startsWith(QString::number(first) + u':'));
      EXPECT_TRUE(lines.last().startsWith(QString::number(last) + u':'));
      ExpectShownWhole(column, kPointColumns[c]);
    }
    w.Text1->setText(kSerial);
    const std::map<int, QString> points = PrintedPoints(Print(w));
    EXPECT_EQ(points.size(), static_cast<size_t>(count));
  }
}

// A one-patch certificate printed page 6 first, then page 1: 正常 with the
// serial number after the last page, the issue date with page 1; a page
// printed again goes back to 未打印 and leaves the certificate as it is.
TEST_F(PrintWindow, PrintingEveryPageMakesTheCertificateNormal) {
  AddPatches(1);
  frmPrintLQZ& w = Open();
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("请输入正确的印刷编号！"));
    w.Text1->setText(QStringLiteral("123456789"));
    w.Command2->click();
  }
  w.Text1->setText(kSerial);
  GoTo(w, 6);
  Print(w);
  EXPECT_FALSE(w.Text1->isEnabled());
  EXPECT_EQ(PageStates().join(QLatin1Char(' ')), QStringLiteral("未打印 不打印 不打印 不打印 不打印 已打印"));
  EXPECT_EQ(Certificate("状态"), QStringLiteral("待打印"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral(
                "select count(*) from 林权证本 where 林权证编号='Z1' and 印刷编号='0000012345'")),
            QStringLiteral("6"));

  GoTo(w, 1);
  const QString page1 = Print(w);
  EXPECT_EQ(Certificate("状态"), QStringLiteral("正常"));
  EXPECT_EQ(Certificate("印刷编号"), kSerial);
  EXPECT_TRUE(Certificate("发证日期").startsWith(w.IssueDate.date().toString(Qt::ISODate)));
  EXPECT_EQ(w.Command2->text(), QStringLiteral("已打印"));

  // The printed page holds the values at their places on the turned page:
  // the box's top edge is the paper's right edge.
  const std::vector<testing_support::PdfWord> words = testing_support::PdfWords(page1);
  // The area label "12.5亩" at (12780, 4580) of the box; the PDF gives its
  // number as a word of its own.
  const auto area = testing_support::FindWord(words, QStringLiteral("12.5"));
  ASSERT_TRUE(area) << "words on the page: " << words.size();
  const double boxLeft = 12780, boxTop = 4580;
  // Turned a quarter clockwise: x on paper = box height - y, y on paper = x.
  EXPECT_NEAR(area->right, frmPrintLQZ::kPageHeight - boxTop, 400);
  EXPECT_NEAR(area->top, boxLeft - 350, 400);
  EXPECT_TRUE(testing_support::FindWord(words, QStringLiteral("王经办")));
  EXPECT_TRUE(testing_support::FindWord(words, QStringLiteral("2095-03-07")));

  // 重新打印 on page 1: back to 未打印; the certificate stays 正常.
  w.Command8->click();
  EXPECT_EQ(PageStates().first(), QStringLiteral("未打印"));
  EXPECT_EQ(Certificate("状态"), QStringLiteral("正常"));
  EXPECT_FALSE(w.Text1->isEnabled()) << "page 6 is still printed";
}

// A certificate of six patches printed page by page: pages 1 to 4 and 6,
// each patch block at its place on its page; 正常 after the last one.
TEST_F(PrintWindow, SixPatchesArePrintedOnFivePages) {
  AddPatches(6);
  frmPrintLQZ& w = Open();
  w.Text1->setText(kSerial);
  QString page2;
  for (int page : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(page);
    GoTo(w, page);
    ASSERT_EQ(w.Command2->text(), QStringLiteral("打印"));
    const QString pdf = Print(w);
    if (page == 2) page2 = pdf;
    EXPECT_EQ(Certificate("状态"), page == 6 ? QStringLiteral("正常") : QStringLiteral("待打印"));
  }
  EXPECT_EQ(PageStates().join(QLatin1Char(' ')), QStringLiteral("已打印 已打印 已打印 已打印 不打印 已打印"));
  // Page 2 holds patches 2 and 3: the 小班号 of patch 2 (102) at the
  // block's place moved by (-9525, -45), turned a quarter clockwise.
  const std::vector<testing_support::PdfWord> words = testing_support::PdfWords(page2);
  const auto number = testing_support::FindWord(words, QStringLiteral("102"));
  ASSERT_TRUE(number);
  EXPECT_NEAR(number->right, frmPrintLQZ::kPageHeight - (4000 - 45), 400);
  EXPECT_NEAR(number->top, 17535 - 9525 - 350, 400);
  EXPECT_TRUE(testing_support::FindWord(words, QStringLiteral("103")));
  EXPECT_FALSE(testing_support::FindWord(words, QStringLiteral("101")));
}

// A print that is not confirmed records nothing; the serial box is free
// again when no page of the booklet is printed.
TEST_F(PrintWindow, AnUnconfirmedPrintRecordsNothing) {
  AddPatches(1);
  frmPrintLQZ& w = Open();
  w.Text1->setText(kSerial);
  Print(w, vb::vbNo);
  EXPECT_EQ(PageStates().first(), QStringLiteral("未打印"));
  EXPECT_TRUE(w.Text1->isEnabled());
  EXPECT_EQ(w.Command2->text(), QStringLiteral("打印"));
  EXPECT_TRUE(ProjectFixture::Scalar(QStringLiteral(
                  "select count(*) from 林权证本 where 印刷编号='0000012345'")) == QStringLiteral("0"));
}

// A print the printer does not take says so, with the reason, and records
// nothing: the page stays to be printed and the serial box is free again.
TEST_F(PrintWindow, AFailedPrintSaysWhyAndRecordsNothing) {
  AddPatches(1);
  frmPrintLQZ& w = Open();
  w.Text1->setText(kSerial);
  const QString pdf = QStringLiteral("/nonexistent-folder/x/page.pdf");
  vb::Printer().SetOutputFileName(pdf);
  ScriptedResponder answers;
  answers.Msg(vb::vbOK);
  w.Command2->click();
  ASSERT_EQ(answers.Prompts().size(), 1u);
  const ScriptedResponder::Prompt& said = answers.Prompts()[0];
  EXPECT_TRUE(said.prompt.startsWith(QStringLiteral("打印失败！"))) << said.prompt.toStdString();
  EXPECT_TRUE(said.prompt.contains(pdf)) << said.prompt.toStdString();
  EXPECT_EQ(said.title, QStringLiteral("提示"));
  EXPECT_EQ(PageStates().first(), QStringLiteral("未打印"));
  EXPECT_TRUE(w.Text1->isEnabled());
  EXPECT_EQ(w.Command2->text(), QStringLiteral("打印"));
  EXPECT_EQ(Certificate("状态"), QStringLiteral("待打印"));
}

// 作废/换证: the booklet is voided, six fresh rows made, the certificate back
// to 待打印; the voided serial number can never be used again.
TEST_F(PrintWindow, AVoidedBookletIsReplacedAndItsNumberSpent) {
  AddPatches(1);
  frmPrintLQZ* w = &Open();
  w->Text1->setText(kSerial);
  Print(*w);
  GoTo(*w, 6);
  Print(*w);
  ASSERT_EQ(Certificate("状态"), QStringLiteral("正常"));
  w->Command6->click();
  EXPECT_EQ(Certificate("状态"), QStringLiteral("待打印"));
  EXPECT_TRUE(Certificate("印刷编号").isEmpty());
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林权证本 where 状态='作废'")),
            QStringLiteral("6"));
  EXPECT_EQ(PageStates().join(QLatin1Char(' ')), QStringLiteral("未打印 不打印 不打印 不打印 不打印 未打印"));
  EXPECT_TRUE(w->Text1->isEnabled());
  EXPECT_TRUE(w->Text1->text().isEmpty());

  w->Text1->setText(kSerial);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("该林权证上已经打印过,请更换其它林权证！"));
    w->Command2->click();
  }
  EXPECT_EQ(PageStates().first(), QStringLiteral("未打印"));

  // Reopened with a page printed: the number is locked; 返回 asks first.
  w->Text1->setText(QStringLiteral("0000099999"));
  GoTo(*w, 1);
  Print(*w);
  delete w;
  w = &Open();
  EXPECT_EQ(w->Text1->text(), QStringLiteral("0000099999"));
  EXPECT_FALSE(w->Text1->isEnabled());
  EXPECT_TRUE(w->Command6->isEnabled());
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbNo, QStringLiteral("该林权证还未打印完毕,确定要退出吗？"));
    w->Command7->click();
  }
  EXPECT_TRUE(w->isVisible());
}

// The close box of a booklet begun but not finished asks as 返回 does, and 否
// keeps the window.
TEST_F(PrintWindow, TheCloseBoxAsksAsReturnDoes) {
  AddPatches(1);
  frmPrintLQZ* w = &Open();
  w->Text1->setText(kSerial);
  GoTo(*w, 1);
  Print(*w);
  delete w;
  w = &Open();
  ASSERT_FALSE(w->Text1->isEnabled());
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbNo, QStringLiteral("该林权证还未打印完毕,确定要退出吗？"));
    w->close();
  }
  EXPECT_TRUE(w->isVisible());
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, QStringLiteral("该林权证还未打印完毕,确定要退出吗？"));
    w->close();
  }
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Certificate("状态"), QStringLiteral("待打印"));
}

// Page navigation wraps around; page 5 is never printed.
TEST_F(PrintWindow, NavigationWrapsAndPageFiveIsNotPrinted) {
  AddPatches(1);
  frmPrintLQZ& w = Open();
  w.Command1->click();
  EXPECT_EQ(w.CurrentPage, 6);
  EXPECT_EQ(w.Label26->text(), QStringLiteral("第6页(共6页)"));
  w.Command3->click();
  EXPECT_EQ(w.CurrentPage, 1);
  w.Command5->click();
  w.Command1->click();
  EXPECT_EQ(w.CurrentPage, 5);
  EXPECT_EQ(w.Command2->text(), QStringLiteral("不打印"));
  EXPECT_FALSE(w.Command2->isEnabled());
}

}  // namespace
