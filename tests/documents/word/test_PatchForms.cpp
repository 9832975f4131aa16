// The neighbour sketch and the three Word forms of one patch on a fixture
// project of four patches (PatchFormsFixture.h).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "documents/word/PatchForms.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"
#include "platform/mo/MoRecordset.h"
#include "platform/office/Document.h"
#include "tests/documents/word/PatchFormsFixture.h"
#include "tests/support/ScriptedResponder.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::PatchFormsFixture;

int RedPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++n;
    }
  return n;
}

class PatchFormsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f.Ready()); }
  const PatchForms::LayerRef& Polygons() const { return f.project->Polygon; }
  const PatchForms::LayerRef& Lines() const { return f.project->Line; }
  static std::unique_ptr<office::Document> Open(const QString& path) {
    auto d = std::make_unique<office::Document>();
    EXPECT_TRUE(d->Open(path)) << path.toStdString();
    return d;
  }

  PatchFormsFixture f;
  testing_support::ScriptedResponder answers;  // no message box is expected
  PatchForms forms;
};

// The ring around P1 is cut by its two touching neighbours; each arc carries
// the neighbour's legal representative, empty for P3 that is in no view; the
// far patch P4 is no neighbour. The sketch is a PNG at 300 dpi showing the
// patch, and later redraws of the map no longer draw it.
TEST_F(PatchFormsTest, NeighbourSketchLabelsEachArcWithTheNeighboursHolder) {
  MoNeighbor& n = forms.Neighbor();
  mo::Map* map = forms.Map3();
  const QString png = QDir::temp().filePath(QStringLiteral("moneighbor-test.png"));
  QFile::remove(png);
  const QStringList labels = n.Ini(map, *Polygons(), QStringLiteral("P1"), QStringLiteral("法定代表人"), png);
  QStringList sorted = labels;
  sorted.sort();
  EXPECT_EQ(sorted, (QStringList{QString(), QStringLiteral("李四代表")}));

  ASSERT_TRUE(n.Arcs());
  ASSERT_EQ(map->Layers().Count(), 1);
  std::shared_ptr<mo::Recordset> arcs = n.Arcs()->Records();
  QStringList notes;
  std::vector<mo::Rectangle> extents;
  for (; !arcs->Eof(); arcs->MoveNext()) {
    notes << arcs->Fields(QStringLiteral("备注")).Value().toString();
    extents.push_back(arcs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>().Extent());
  }
  ASSERT_EQ(notes.size(), 3);  // two arcs, then the frame
  EXPECT_EQ(notes.mid(0, 2), labels);
  EXPECT_EQ(notes[2], QString());
  for (int i = 0; i < 2; ++i) {
    // The ring runs 5 map units (100 / 20) outside P1: P2's arc along
    // x = 105, P3's along y = 105, each as long as the shared side.
    const mo::Rectangle& e = extents[size_t(i)];
    const bool east = labels[i] == QStringLiteral("李四代表");
    EXPECT_NEAR(east ? e.Left() : e.Bottom(), 105, 1e-6);
    EXPECT_NEAR(east ? e.Right() : e.Top(), 105, 1e-6);
    EXPECT_NEAR(east ? e.Height() : e.Width(), 100, 1e-6);
  }
  // The frame: P1's extent scaled by 1.2.
  EXPECT_NEAR(extents[2].Left(), -10, 1e-6);
  EXPECT_NEAR(extents[2].Right(), 110, 1e-6);

  const QImage picture(png);
  ASSERT_FALSE(picture.isNull());
  EXPECT_NEAR(picture.width(), map->width() * 300.0 * vb::Screen::TwipsPerPixelX() / 1440.0, 1.0);
  EXPECT_GT(RedPixels(picture), 100);
  const QString again = QDir::temp().filePath(QStringLiteral("moneighbor-again.png"));
  ASSERT_TRUE(map->ExportMap(mo::moExportPNG, again, 1.0));
  EXPECT_EQ(RedPixels(QImage(again)), 0);
  QFile::remove(png);
  QFile::remove(again);
}

// The sketch kept in memory is the picture written to a file. A label field
// the view lacks labels every arc with nothing, without a message.
TEST_F(PatchFormsTest, NeighbourSketchInMemoryAndWithAFieldTheViewLacks) {
  MoNeighbor& n = forms.Neighbor();
  const QString png = QDir::temp().filePath(QStringLiteral("moneighbor-file.png"));
  QFile::remove(png);
  const QStringList labels = n.Ini(forms.Map3(), *Polygons(), QStringLiteral("P1"), QStringLiteral("法定代表人"), png);
  QByteArray picture("old");
  EXPECT_EQ(n.Ini(forms.Map3(), *Polygons(), QStringLiteral("P1"), QStringLiteral("法定代表人"), &picture), labels);
  QFile file(png);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(picture, file.readAll());
  file.close();
  QFile::remove(png);

  EXPECT_EQ(n.Ini(forms.Map3(), *Polygons(), QStringLiteral("P1"), QStringLiteral("没有的字段"), &picture),
            (QStringList{QString(), QString()}));
  EXPECT_GT(RedPixels(QImage::fromData(picture, "PNG")), 100);
  EXPECT_TRUE(n.Ini(forms.Map3(), *Polygons(), QStringLiteral("PX"), QStringLiteral("法定代表人"), &picture).isEmpty());
  EXPECT_TRUE(picture.isEmpty());
}

// A patch without a polygon feature: no labels, no picture, the map as it was.
TEST_F(PatchFormsTest, NeighbourSketchOfAMissingPatchLeavesTheMap) {
  const QString png = QDir::temp().filePath(QStringLiteral("moneighbor-none.png"));
  QFile::remove(png);
  EXPECT_TRUE(forms.Neighbor().Ini(forms.Map2(), *Polygons(), QStringLiteral("PX"), QStringLiteral("法定代表人"), png)
                  .isEmpty());
  EXPECT_FALSE(QFileInfo::exists(png));
  EXPECT_EQ(forms.Map2()->Layers().Count(), 0);
}

// The survey card: the running text at line 2 with the card's blanks and
// labels, the inspector line at the end, the picture and the two columns of
// the boundary points in table 1; the document goes to the user.
TEST_F(PatchFormsTest, SurveyCardHoldsThePatchAtItsPlaces) {
  const QString path = forms.WritePatchSurveyCard(Polygons(), Lines(), QStringLiteral("P1"));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(path.endsWith(QStringLiteral(".docx")));
  EXPECT_EQ(f.Opened, QStringList{path});
  const std::unique_ptr<office::Document> doc = Open(path);
  const office::Document& d = *doc;
  const QString text = d.ParagraphText(1);
  EXPECT_TRUE(text.startsWith(QStringLiteral(" 甲镇 乡镇苏木(国营林场), 一村"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(" 东山 ,小班 7 户名 张三 ,小班面积 12.5 亩,土地种类 有林地 ,林地权属")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(" 1234 米,造林年度 2001 年,整地方式"))) << text.toStdString();
  // An empty number keeps its blanks: 平均直径 (7 + 1 + 1).
  EXPECT_TRUE(text.contains(QStringLiteral(",平均直径") + QString(9, QLatin1Char(' ')) + QStringLiteral(",平均树高")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("其它记载：") + QString(22, QLatin1Char(' ')) + QStringLiteral("。")));
  EXPECT_EQ(d.ParagraphText(d.ParagraphCount() - 1), QStringLiteral("调查人： 王调查   调查时间： 2024-05-06 ."));
  EXPECT_TRUE(d.CellText(1, 1, 2).startsWith(QStringLiteral("1:0"))) << d.CellText(1, 1, 2).toStdString();
  EXPECT_FALSE(d.CellText(1, 1, 3).isEmpty());
  // The patch picture was taken down afterwards.
  EXPECT_EQ(forms.Map2()->Layers().Count(), 0);
  EXPECT_FALSE(forms.AddFeatures().key1);
}

// The registration application: the number line at line 2 and the cells of
// table 1, the rights as ticks and crosses.
TEST_F(PatchFormsTest, ApplicationFormHoldsThePatchInItsCells) {
  const QString path = forms.WritePatchApplicationForm(Polygons(), Lines(), QStringLiteral("P1"));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(f.Opened, QStringList{path});
  const std::unique_ptr<office::Document> doc = Open(path);
  const office::Document& d = *doc;
  EXPECT_EQ(d.ParagraphText(1), QStringLiteral("申请编号: SQ2024001") + QString(1 + 28, QLatin1Char(' ')) +
                                    QStringLiteral("调查时间: 2024-05-06 "));
  const struct {
    int row, column;
    const char* text;
  } cells[] = {
      {1, 2, "张三"},
      {1, 4, "张三代表"},
      {2, 2, "甲镇一村1号"},
      {2, 4, "150102197001010011"},
      {3, 2, "× 初始 √ 变更 × 注销"},
      {3, 4, "√ 林地所有权√ 森林或林木所有权\n× 林地使用权√ 森林或林木使用权"},
      {4, 2, "东山坡"},
      {4, 4, "一村集体"},
      {5, 2, "东山"},
      {5, 4, "一村"},
      {5, 6, "7"},
      {6, 2, "12.5亩"},
      {6, 4, "防护林"},
      {6, 6, "2001年"},
      {7, 2, "300"},
      {7, 4, "樟子松"},
      {8, 2, "70年"},
      {8, 4, "2095-03-07"},
      {10, 2, "承包合同书依据"},
  };
  for (const auto& c : cells)
    EXPECT_EQ(d.CellText(1, c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
  EXPECT_TRUE(d.CellText(1, 9, 2).startsWith(QStringLiteral("1:0")));
  EXPECT_TRUE(d.CellText(1, 9, 3).isEmpty());  // a short list stays in one cell
  EXPECT_EQ(forms.Map3()->Layers().Count(), 1);  // the sketch was drawn there
}

// The survey registration form: its heading lines typed at the start, the
// cells of table 1, the inspector line at the end.
TEST_F(PatchFormsTest, SurveyRegistrationFormHoldsThePatch) {
  const QString path = forms.WritePatchSurveyRegistrationForm(Polygons(), Lines(), QStringLiteral("P1"));
  ASSERT_FALSE(path.isEmpty());
  const std::unique_ptr<office::Document> doc = Open(path);
  const office::Document& d = *doc;
  EXPECT_EQ(d.ParagraphText(0), QStringLiteral("林权勘查登记表"));
  EXPECT_EQ(d.ParagraphText(2), QStringLiteral("宗地号    990101-01-01-7    林班号    01    小班号    7    "));
  EXPECT_EQ(d.ParagraphText(3), QStringLiteral("宗地面积 12.5 亩 面积调查方法：勾绘(  )实测(√)其它(  )"));
  EXPECT_TRUE(d.ParagraphText(4).contains(QStringLiteral("家庭承包经营(√)")));
  EXPECT_EQ(d.ParagraphText(5), QStringLiteral("林地所有权权利人: 一村集体 林地使用权权利人: 张三使用 ."));
  EXPECT_EQ(d.ParagraphText(6),
            QStringLiteral("森林或林木所有权权利人: 张三林木 森林或林木使用权权利人: 张三经营 "));
  const struct {
    int row;
    const char* text;
  } cells[] = {{3, "林地承包合同"}, {4, "HT-2024-01"}, {5, "防护林"}, {6, "樟子松"},
               {7, "300"},          {8, "人工"},       {9, "示例备注"}};
  for (const auto& c : cells) EXPECT_EQ(d.CellText(1, c.row, 2), QString::fromUtf8(c.text)) << c.row;
  EXPECT_TRUE(d.CellText(1, 2, 2).startsWith(QStringLiteral("1:0")));
  EXPECT_FALSE(d.CellText(1, 2, 3).isEmpty());
  EXPECT_EQ(d.ParagraphText(d.ParagraphCount() - 1), QStringLiteral("调查人： 王调查   调查时间： 2024-05-06 ."));
}

// A patch that is in none of the views (P3 has no survey row): no document,
// nothing opened, no message.
TEST_F(PatchFormsTest, APatchOutsideTheViewsGetsNoForm) {
  EXPECT_EQ(forms.WritePatchSurveyCard(Polygons(), Lines(), QStringLiteral("P3")), QString());
  EXPECT_EQ(forms.WritePatchApplicationForm(Polygons(), Lines(), QStringLiteral("P3")), QString());
  EXPECT_EQ(forms.WritePatchSurveyRegistrationForm(Polygons(), Lines(), QStringLiteral("P3")), QString());
  EXPECT_TRUE(f.Opened.isEmpty());
}

// Every form handed to the user gets a name of its own in the documents
// folder, made of the holder, the patch and the form, so that no form
// replaces another; the templates stay as they were, and no working copy is
// left in TEMP.
TEST_F(PatchFormsTest, FormsGoToTheDocumentsUnderHolderPatchAndFormWithoutReplacingEachOther) {
  const QString documents = vb::App::Path() + QStringLiteral("/文档/");
  const QString tpl = vb::App::Path() + QStringLiteral("/Model/Table/");
  const auto bytes = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray card = bytes(tpl + QStringLiteral("小班调查卡.docx"));
  ASSERT_FALSE(card.isEmpty());
  for (const QString& name : QDir(documents).entryList({QStringLiteral("*.docx")}))
    QFile::remove(documents + name);

  const QString first = forms.WritePatchSurveyCard(Polygons(), Lines(), QStringLiteral("P1"));
  const QString again = forms.WritePatchSurveyCard(Polygons(), Lines(), QStringLiteral("P1"));
  const QString other = forms.WritePatchApplicationForm(Polygons(), Lines(), QStringLiteral("P2"));
  const QString third = forms.WritePatchSurveyRegistrationForm(Polygons(), Lines(), QStringLiteral("P1"));
  const QStringList expected = {documents + QStringLiteral("张三_P1_小班调查卡.docx"),
                                documents + QStringLiteral("张三_P1_小班调查卡(1).docx"),
                                documents + QStringLiteral("李四_P2_林权登记申请表.docx"),
                                documents + QStringLiteral("张三_P1_林权勘查登记表.docx")};
  EXPECT_EQ((QStringList{first, again, other, third}), expected);
  EXPECT_EQ(f.Opened, expected);
  for (const QString& path : expected) EXPECT_TRUE(Open(path)->IsOpen());
  EXPECT_EQ(Open(other)->CellText(1, 1, 2), QStringLiteral("李四"));
  EXPECT_EQ(bytes(tpl + QStringLiteral("小班调查卡.docx")), card);
  EXPECT_FALSE(QFileInfo::exists(vb::App::Path() + QStringLiteral("/TEMP/Temp.docx")));
}

// A desktop with no application for the document: the form stays written
// and the user is told where it is.
TEST_F(PatchFormsTest, WhenNoApplicationOpensTheFormTheMessageNamesItsPath) {
  const QString path = vb::App::Path() + QStringLiteral("/文档/张三_P1_林权登记申请表.docx");
  QFile::remove(path);
  QStringList refused;
  const win::ShellHandler fixture = win::SetShellHandler([&refused](const QUrl& url) {
    refused << url.toLocalFile();
    return false;
  });
  answers.Msg(vb::vbOK, QStringLiteral("文档已保存为：\n") + QDir::toNativeSeparators(path) +
                            QStringLiteral("\n没有能打开它的应用程序，请用Word或WPS打开它。"));
  EXPECT_EQ(forms.WritePatchApplicationForm(Polygons(), Lines(), QStringLiteral("P1")), path);
  win::SetShellHandler(fixture);
  EXPECT_EQ(refused, QStringList{path});
  EXPECT_TRUE(QFileInfo(path).isFile());
}

// The marks and numbers typed from the raw values.
TEST(PatchFormTexts, MarksAndNumbersFollowTheRawValues) {
  EXPECT_EQ(PatchForms::VillageCodeText(QStringLiteral("1501020304")), QStringLiteral("150102-03-04"));
  EXPECT_EQ(PatchForms::VillageCodeText(QStringLiteral("150102030499")), QStringLiteral("150102-03-04"));
  EXPECT_EQ(PatchForms::VillageCodeText(QStringLiteral("15010")), QStringLiteral("15010"));
  EXPECT_EQ(PatchForms::CompartmentNumber(QStringLiteral("1501020304")), QStringLiteral("    04    "));
  EXPECT_EQ(PatchForms::CompartmentNumber(QStringLiteral("15010")), QStringLiteral("15010"));
  EXPECT_EQ(PatchForms::SurveyMethodMarks(QStringLiteral("勾绘")), QStringLiteral("亩 面积调查方法：勾绘(√)实测(  )其它(  )"));
  EXPECT_EQ(PatchForms::SurveyMethodMarks(QStringLiteral("其它")), QStringLiteral("亩 面积调查方法：勾绘(  )实测(  )其它(√)"));
  EXPECT_EQ(PatchForms::SurveyMethodMarks(QStringLiteral("勾绘 ")), QStringLiteral("亩 面积调查方法：勾绘(  )实测(  )其它(  )"));
  EXPECT_FALSE(PatchForms::LandUseMarks(QStringLiteral("其它承包形式")).contains(QStringLiteral("√")));
  EXPECT_EQ(PatchForms::RegistrationTypeMarks(QStringLiteral("初始")), QStringLiteral("√ 初始 × 变更 × 注销"));
  EXPECT_EQ(PatchForms::RegistrationTypeMarks(QStringLiteral("注销")), QStringLiteral("× 初始 × 变更 √ 注销"));
  EXPECT_EQ(PatchForms::RegistrationTypeMarks(QStringLiteral("转让")), QString());
}

}  // namespace
