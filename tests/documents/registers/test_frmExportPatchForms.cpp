// The village exports of the patch forms on the fixture project of four
// patches (PatchFormsFixture.h): 一村 of 甲镇 with P1 of 张三 (patch number 7)
// and P2, P4 of 李四 (8 and 10); P3 has no survey row and so no form.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <utility>

#include "documents/registers/frmExportPatchForms.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/office/Document.h"
#include "platform/office/Package.h"
#include "platform/vb/App.h"
#include "platform/vb/Ansi.h"
#include "tests/documents/word/PatchFormsFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::PatchFormsFixture;
using testing_support::ScriptedResponder;
using Form = frmExportPatchForm::Form;

namespace {

void Choose(QComboBox* combo, const QString& text) {
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  combo->setCurrentIndex(i);
}

std::unique_ptr<frmExportPatchForm> Window(Form form) {
  switch (form) {
    case Form::Application:
      return std::make_unique<frmExportSQ>();
    case Form::SurveyCard:
      return std::make_unique<frmExportDC>();
    case Form::SurveyRegistration:
      break;
  }
  return std::make_unique<frmExportKC>();
}

class ExportPatchForms : public ::testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(mOut.isValid());
    mFolder = mOut.path() + QStringLiteral("/");
    frmExportPatchForm::Layers() = [this] {
      return frmExportPatchForm::ProjectLayers{f.project->Polygon, f.project->Line};
    };
  }
  void TearDown() override { frmExportPatchForm::Layers() = nullptr; }
  QString Doc(const QString& holder, const QString& number) const {
    return mFolder + frmExportPatchForm::Prefix(GetParam()) + holder + QStringLiteral("-") + number +
           QStringLiteral(".docx");
  }
  // The window with the folder, 甲镇 and 一村 chosen.
  std::unique_ptr<frmExportPatchForm> Ready() {
    auto w = Window(GetParam());
    w->Text1->setText(mFolder);
    Choose(w->Combo1, QStringLiteral("甲镇"));
    Choose(w->Combo2, QStringLiteral("一村"));
    return w;
  }
  // P1's values at the form's places.
  static void ExpectP1(Form form, const office::Document& doc) {
    switch (form) {
      case Form::Application:
        EXPECT_EQ(doc.CellText(1, 1, 2), QStringLiteral("张三"));
        EXPECT_EQ(doc.CellText(1, 6, 2), QStringLiteral("12.5亩"));
        EXPECT_TRUE(doc.CellText(1, 9, 2).startsWith(QStringLiteral("1:0")));
        return;
      case Form::SurveyCard:
        EXPECT_TRUE(doc.Paragraphs().join(QString()).contains(QStringLiteral(" 东山 ,小班 7 户名 张三 ")));
        EXPECT_TRUE(doc.CellText(1, 1, 2).startsWith(QStringLiteral("1:0")));
        return;
      case Form::SurveyRegistration:
        break;
    }
    EXPECT_EQ(doc.CellText(1, 3, 2), QStringLiteral("林地承包合同"));
    EXPECT_EQ(doc.CellText(1, 7, 2), QStringLiteral("300"));
    EXPECT_TRUE(doc.CellText(1, 2, 2).startsWith(QStringLiteral("1:0")));
  }

  PatchFormsFixture f;
  QTemporaryDir mOut;
  QString mFolder;
};

// Every patch of the village in the form's view gets its document, named by
// holder and patch number; a document already there is replaced.
TEST_P(ExportPatchForms, EveryPatchOfTheVillageGetsItsForm) {
  ScriptedResponder quiet;
  QFile old(Doc(QStringLiteral("张三"), QStringLiteral("7")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("not a document");
  old.close();

  auto w = Window(GetParam());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:-"));
  EXPECT_EQ(w->Combo1->count(), 1);
  EXPECT_EQ(w->Combo1->currentIndex(), -1);
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:请选择保存路径！"));
  w->Text1->setText(mFolder);
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:请选择苏木镇！"));
  Choose(w->Combo1, QStringLiteral("甲镇"));
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:请选择嘎查村！"));
  Choose(w->Combo2, QStringLiteral("一村"));
  QTest::mouseClick(w->Command1, Qt::LeftButton);

  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出完毕！共导出3份文档。"));
  EXPECT_EQ(w->ProgressBar1->Max(), 3);
  EXPECT_EQ(w->ProgressBar1->Value(), 3);
  QStringList files = QDir(mOut.path()).entryList(QDir::Files, QDir::Name);
  QStringList expected = {QFileInfo(Doc(QStringLiteral("张三"), QStringLiteral("7"))).fileName(),
                          QFileInfo(Doc(QStringLiteral("李四"), QStringLiteral("8"))).fileName(),
                          QFileInfo(Doc(QStringLiteral("李四"), QStringLiteral("10"))).fileName()};
  expected.sort();
  EXPECT_EQ(files, expected);
  office::Document doc;
  ASSERT_TRUE(doc.Open(Doc(QStringLiteral("张三"), QStringLiteral("7"))));
  ExpectP1(GetParam(), doc);
  EXPECT_TRUE(f.Opened.isEmpty());  // nothing is handed to the desktop
}

// Each form of the village carries its picture (the neighbour sketch or the
// patch drawn), made in memory or removed once the form holds it: TEMP keeps
// no picture of the run.
TEST_P(ExportPatchForms, EveryFormCarriesItsPictureAndTempKeepsNone) {
  ScriptedResponder quiet;
  const QDir temp(vb::App::Path() + QStringLiteral("/TEMP"));
  const QStringList pictures = temp.entryList({QStringLiteral("*.png")}, QDir::Files);
  auto w = Ready();
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出完毕！共导出3份文档。"));
  for (const auto& [holder, number] : {std::pair{"张三", "7"}, std::pair{"李四", "8"}, std::pair{"李四", "10"}}) {
    SCOPED_TRACE(number);
    office::Package doc;
    ASSERT_TRUE(doc.Read(Doc(QString::fromUtf8(holder), QString::fromUtf8(number))));
    const QImage picture = QImage::fromData(doc.Part("word/media/image1.png"), "PNG");
    ASSERT_FALSE(picture.isNull());
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 100);
  }
  EXPECT_EQ(temp.entryList({QStringLiteral("*.png")}, QDir::Files), pictures);
}

// A document that cannot be written is logged; the others are written and
// the status line counts both.
TEST_P(ExportPatchForms, AnUnwritableFormIsLoggedAndTheOthersAreWritten) {
  ScriptedResponder quiet;
  ASSERT_TRUE(QDir().mkdir(Doc(QStringLiteral("李四"), QStringLiteral("8"))));
  auto w = Ready();
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出结束，导出2份文档，1份失败，见日志！"));
  EXPECT_TRUE(QFileInfo(Doc(QStringLiteral("张三"), QStringLiteral("7"))).isFile());
  EXPECT_TRUE(QFileInfo(Doc(QStringLiteral("李四"), QStringLiteral("10"))).isFile());
  EXPECT_TRUE(w->Command1->isEnabled());
  ASSERT_EQ(f.Opened.size(), 1);  // the log
  QFile log(f.Opened.front());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = vb::ansi::Decode(log.readAll());
  log.close();
  QFile::remove(f.Opened.front());
  EXPECT_TRUE(text.contains(QFileInfo(Doc(QStringLiteral("李四"), QStringLiteral("8"))).fileName()))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("张三")));
}

// The close box while the export runs stops it after the form in hand; the
// window stays and says so, and 返回 then closes it.
TEST_P(ExportPatchForms, ClosingDuringTheExportStopsItAtTheNextPatch) {
  ScriptedResponder quiet;
  QPointer<frmExportPatchForm> w = Ready().release();
  w->show();
  QTimer::singleShot(0, w, [w] { w->close(); });
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出已停止！共导出1份文档。"));
  EXPECT_EQ(w->ProgressBar1->Value(), 1);
  EXPECT_EQ(QDir(mOut.path()).entryList(QDir::Files).size(), 1);
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

// A holder's name that looks like a path gives a file of the chosen folder.
TEST_P(ExportPatchForms, AHolderNamedLikeAPathIsWrittenInsideTheFolder) {
  ScriptedResponder quiet;
  ASSERT_TRUE(testing_support::ProjectFixture::Exec(
      QStringLiteral("update 林户 set 单位或个人='../甲/乙:丙' where 单位或个人='张三'")));
  auto w = Ready();
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出完毕！共导出3份文档。"));
  EXPECT_TRUE(QFileInfo(Doc(QStringLiteral(".._甲_乙_丙"), QStringLiteral("7"))).isFile());
  EXPECT_EQ(QDir(mOut.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Forms, ExportPatchForms,
                         ::testing::Values(Form::Application, Form::SurveyCard, Form::SurveyRegistration));

// The windows' captions; the village without patches fills the bar.
TEST(ExportPatchFormsWindow, CaptionsAndAnEmptyVillage) {
  PatchFormsFixture f;
  ASSERT_TRUE(f.Ready());
  ScriptedResponder quiet;
  EXPECT_EQ(frmExportSQ().windowTitle(), QStringLiteral("导出林权登记申请表"));
  EXPECT_EQ(frmExportDC().windowTitle(), QStringLiteral("导出小班调查卡"));
  EXPECT_EQ(frmExportKC().windowTitle(), QStringLiteral("导出林权勘查登记表"));
  EXPECT_EQ(frmExportPatchForm::Prefix(Form::SurveyRegistration), QStringLiteral("林权勘察登记表-"));
  QTemporaryDir out;
  frmExportKC w;
  w.Text1->setText(out.path() + QStringLiteral("/"));
  Choose(w.Combo1, QStringLiteral("甲镇"));
  Choose(w.Combo2, QStringLiteral("一村"));
  ASSERT_TRUE(testing_support::ProjectFixture::Exec(QStringLiteral("delete from 林户图斑")));
  QTest::mouseClick(w.Command1, Qt::LeftButton);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:导出完毕！"));
  EXPECT_EQ(w.ProgressBar1->Value(), 1);
  EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
