// The property-archive export: three copies per household that differ only
// in the archive number, catalogues of the county, each township and each
// village with a row per household, the window's choices and status line,
// and a batch in which one household's files cannot be written.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "documents/registers/ArchiveExport.h"
#include "documents/registers/ArchiveTemplates.h"
#include "documents/registers/frmExportCQDA.h"
#include "foundation/VBLog.h"
#include "foundation/VBString.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/office/Document.h"
#include "platform/win/Shell.h"
#include "tests/documents/registers/ArchiveFixture.h"
#include "tests/support/ScriptedResponder.h"

using namespace archive_test;

namespace {

QString Fixed16(const QString& s) { return myVBString().FixedLengthSting(s, 16, true); }

class ArchiveExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mOut.isValid());
    ASSERT_TRUE(county.Make());
    mBefore = win::SetShellHandler([this](const QUrl& url) {
      mOpened << url.toLocalFile();
      return true;
    });
  }
  void TearDown() override {
    win::SetShellHandler(mBefore);
    if (frmExportCQDA* w = frmExportCQDA::Instance()) {
      w->close();
      delete w;
    }
  }

  ArchiveExport::Request Request(const QString& township = QString(), const QString& village = QString()) const {
    ArchiveExport::Request r;
    r.folder = mOut.path() + QStringLiteral("/out/");
    r.year = QStringLiteral("2023");
    r.townshipCode = township;
    r.villageCode = village;
    r.countyCode = kCounty;
    r.countyName = QStringLiteral("松山区");
    r.upperName = ArchiveExport::UpperName(kCounty);
    return r;
  }
  // The window shown with the folder, the year 2023 and, when given, the
  // village `village` of 红山镇 chosen.
  frmExportCQDA* ChosenVillage(const QString& village) {
    frmExportCQDA* w = frmExportCQDA::ShowWindow(nullptr);
    w->Text1->setText(mOut.path() + QStringLiteral("/"));
    w->Combo3->setCurrentIndex(w->Combo3->findText(QStringLiteral("2023")));
    if (village.isEmpty()) return w;
    w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("红山镇")));
    w->Combo1_Click();
    w->Combo2->setCurrentIndex(w->Combo2->findText(village == kV2 ? QStringLiteral("二村") : QStringLiteral("一村")));
    return w;
  }
  QString Out(const QString& rel) const { return mOut.path() + QStringLiteral("/out/") + rel; }

  static std::unique_ptr<office::Document> Open(const QString& path) {
    auto d = std::make_unique<office::Document>();
    EXPECT_TRUE(d->Open(path)) << path.toStdString();
    return d;
  }
  // The paragraph that begins with `caption`; "" when none.
  static QString Line(const office::Document& d, const QString& caption) {
    for (const QString& p : d.Paragraphs())
      if (p.startsWith(caption)) return p;
    return QString();
  }
  // The catalogue's rows below the heading, cells 1..7 joined by "|".
  static QStringList Rows(const office::Document& d) {
    QStringList rows;
    for (int r = 2; r <= d.RowCount(1); ++r) {
      QStringList cells;
      for (int c = 1; c <= 7; ++c) cells << d.CellText(1, r, c);
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  ArchiveCounty county;
  QTemporaryDir mOut;
  QStringList mOpened;
  win::ShellHandler mBefore;
};

TEST_F(ArchiveExportTest, EveryHouseholdOfTheYearGetsThreeCopiesAndARowInEachOfItsCatalogues) {
  VBLog log;
  const ArchiveExport::Result result = ArchiveExport::Export(Request(), log);
  EXPECT_EQ(result.households, 4);  // the household of 2022 is not exported
  EXPECT_EQ(result.failed, 0) << log.Lines().join('\n').toStdString();
  EXPECT_EQ(result.written, 4 * 3 + 1 + 2 + 3);

  // The county catalogue lists every household; its head names the level and the year.
  auto all = Open(Out(QStringLiteral("林业局_归档文件目录.docx")));
  EXPECT_EQ(Line(*all, QStringLiteral("单　　位：")), QStringLiteral("单　　位：") + Fixed16(QStringLiteral("林业局")));
  EXPECT_EQ(Line(*all, QStringLiteral("年　　度：")), QStringLiteral("年　　度：") + Fixed16(QStringLiteral("2023")));
  const QStringList rows = Rows(*all);
  EXPECT_EQ(rows.size(), 4);
  EXPECT_TRUE(rows.contains(QStringLiteral("1|林业局||红山镇_一村_巴特尔|20230506|4|一组"))) << rows.join('\n').toStdString();
  // A 文件日期 that is not a date leaves the date column empty.
  EXPECT_TRUE(rows.contains(QStringLiteral("1|林业局||新城镇_三村_那仁||3|四组"))) << rows.join('\n').toStdString();

  // The township catalogue keeps counting across its villages; each village
  // catalogue starts again at row 2.
  EXPECT_EQ(Rows(*Open(Out(QStringLiteral("红山镇/红山镇_归档文件目录.docx")))).size(), 3);
  EXPECT_EQ(Rows(*Open(Out(QStringLiteral("红山镇/一村/一村_归档文件目录.docx")))),
            (QStringList{QStringLiteral("1|林业局||红山镇_一村_巴特尔|20230506|4|一组"),
                         QStringLiteral("2|林业局||红山镇_一村_乌云|20230507|5|二组")}));
  EXPECT_EQ(Rows(*Open(Out(QStringLiteral("红山镇/二村/二村_归档文件目录.docx")))),
            (QStringList{QStringLiteral("1|林业局||红山镇_二村_其木格|20230601|4|三组")}));
  EXPECT_EQ(Rows(*Open(Out(QStringLiteral("新城镇/三村/三村_归档文件目录.docx")))).size(), 1);

  // The three copies differ only in their archive number.
  const QString base = QStringLiteral("红山镇/一村/档案_%1/1_巴特尔.docx");
  auto bureau = Open(Out(base.arg(QStringLiteral("林业局"))));
  auto town = Open(Out(base.arg(QStringLiteral("红山镇"))));
  auto village = Open(Out(base.arg(QStringLiteral("一村"))));
  EXPECT_EQ(bureau->CellText(1, 1, 1), QStringLiteral("QX-01"));
  EXPECT_EQ(town->CellText(1, 1, 1), QStringLiteral("XZ-01"));
  EXPECT_EQ(village->CellText(1, 1, 1), QStringLiteral("CUN-11"));
  QStringList a = bureau->Paragraphs(), b = town->Paragraphs(), c = village->Paragraphs();
  EXPECT_TRUE(a.removeOne(QStringLiteral("QX-01")));
  EXPECT_TRUE(b.removeOne(QStringLiteral("XZ-01")));
  EXPECT_TRUE(c.removeOne(QStringLiteral("CUN-11")));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(bureau->CellText(1, 1, 2), QStringLiteral("2023"));
  EXPECT_EQ(bureau->CellText(1, 1, 3), QStringLiteral("1"));
  EXPECT_EQ(Line(*bureau, QStringLiteral("赤峰市松山区")), QStringLiteral("赤峰市松山区林权证明文件档案"));
  EXPECT_EQ(Line(*bureau, QStringLiteral("苏木乡镇：")), QStringLiteral("苏木乡镇：") + Fixed16(QStringLiteral("红山镇")));
  EXPECT_EQ(Line(*bureau, QStringLiteral("单位或个人：")), QStringLiteral("单位或个人：") + Fixed16(QStringLiteral("巴特尔")));
  EXPECT_EQ(Line(*bureau, QStringLiteral("组　　社：")), QStringLiteral("组　　社：") + Fixed16(QStringLiteral("一组")));
  EXPECT_EQ(Line(*bureau, QStringLiteral("发证机关：")), QStringLiteral("发证机关：赤峰市松山区人民政府"));
  EXPECT_EQ(Line(*bureau, QStringLiteral("发证日期：")), QStringLiteral("发证日期：2023年05月06日"));

  // A village without an archive number gives an empty first cell; no date, no date line.
  auto third = Open(Out(QStringLiteral("新城镇/三村/档案_三村/1_那仁.docx")));
  EXPECT_EQ(third->CellText(1, 1, 1), QString());
  EXPECT_EQ(Line(*third, QStringLiteral("发证日期：")), QStringLiteral("发证日期："));
}

TEST_F(ArchiveExportTest, ANameLongerThanSixteenUnitsIsCutOnItsLine) {
  ASSERT_TRUE(ArchiveCounty::Household(QStringLiteral("H9"), kV2, QStringLiteral("阿拉坦仓巴特尔其木格合作社"), 2,
                                       QStringLiteral("2023-06-02"), 4, QStringLiteral("三组")));
  VBLog log;
  EXPECT_EQ(ArchiveExport::Export(Request(kTown1, kV2), log).failed, 0);
  auto d = Open(Out(QStringLiteral("红山镇/二村/档案_二村/2_阿拉坦仓巴特尔其木格合作社.docx")));
  EXPECT_EQ(Line(*d, QStringLiteral("单位或个人：")), QStringLiteral("单位或个人：阿拉坦仓巴特尔其"));
}

TEST_F(ArchiveExportTest, AFileThatCannotBeWrittenIsLoggedAndTheOthersAreWritten) {
  // A folder stands where one copy of a household would go.
  ASSERT_TRUE(ArchiveCounty::Household(QStringLiteral("H8"), kV1, QStringLiteral("丙"), 3,
                                       QStringLiteral("2023-05-08"), 4, QStringLiteral("一组")));
  ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("红山镇/一村/档案_林业局/3_丙.docx"))));
  VBLog log;
  const ArchiveExport::Result result = ArchiveExport::Export(Request(kTown1), log);
  EXPECT_EQ(result.households, 4);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.written, 4 * 3 - 1 + 1 + 1 + 2);
  ASSERT_EQ(log.Lines().size(), 1);
  EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("3_丙.docx"))) << log.Lines()[0].toStdString();
  // Its other copies, the household after it and the catalogues (with its row) are written.
  EXPECT_TRUE(QFileInfo(Out(QStringLiteral("红山镇/一村/档案_一村/3_丙.docx"))).isFile());
  EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("红山镇/二村/档案_二村/1_其木格.docx"))));
  EXPECT_EQ(Rows(*Open(Out(QStringLiteral("红山镇/一村/一村_归档文件目录.docx")))).size(), 3);
}

// Township, village and holder names are made safe file names: a township
// "../../x" and names with "/" and ":" stay inside the export folder.
TEST_F(ArchiveExportTest, NamesThatLookLikePathsStayInsideTheExportFolder) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 地区管理 set 名称='../../x' where 编号='%1'").arg(kTown2)));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 地区管理 set 名称='甲/乙:丙' where 编号='%1'").arg(kV3)));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 单位或个人='../那仁' where 编号='H4'")));
  VBLog log;
  const ArchiveExport::Result result = ArchiveExport::Export(Request(kTown2), log);
  EXPECT_EQ(result.failed, 0) << log.Lines().join('\n').toStdString();
  EXPECT_EQ(result.written, 3 + 3);
  // Nothing beside the export folder, and every document written inside it.
  EXPECT_EQ(QDir(mOut.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("out")});
  int files = 0;
  for (QDirIterator it(Out(QString()), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++files;
  EXPECT_EQ(files, result.written);
  EXPECT_TRUE(QFileInfo(Out(QStringLiteral("_.._x/_.._x_归档文件目录.docx"))).isFile());
  EXPECT_TRUE(QFileInfo(Out(QStringLiteral("_.._x/甲_乙_丙/档案_甲_乙_丙/1_.._那仁.docx"))).isFile());
  // The documents keep the names as they are.
  auto copy = Open(Out(QStringLiteral("_.._x/甲_乙_丙/档案_林业局/1_.._那仁.docx")));
  EXPECT_EQ(Line(*copy, QStringLiteral("苏木乡镇：")), QStringLiteral("苏木乡镇：") + Fixed16(QStringLiteral("../../x")));
}

TEST_F(ArchiveExportTest, TheWindowListsRegionsAndYearsAndExportsTheChosenVillage) {
  frmExportCQDA* w = frmExportCQDA::ShowWindow(nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("导出产权档案"));
  EXPECT_EQ(w->Label5->text(), QStringLiteral("旗县林业局档案编号=QX-01,责任者=林业局"));
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:-"));
  QStringList years;
  for (int i = 0; i < w->Combo3->count(); ++i) years << w->Combo3->itemText(i);
  years.sort();
  EXPECT_EQ(years, (QStringList{QStringLiteral("2022"), QStringLiteral("2023")}));
  EXPECT_EQ(w->Combo1->count(), 2);

  // The folder is checked first, then the year; nothing is made.
  w->Command1_Click();
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:请选择保存路径！"));
  w->Text1->setText(mOut.path() + QStringLiteral("/"));
  w->Command1_Click();
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:请选择导出的档案年度！"));
  EXPECT_EQ(QDir(mOut.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

  w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("红山镇")));
  w->Combo1_Click();
  EXPECT_EQ(w->Label3->text(), QStringLiteral("档案编号=XZ-01"));
  EXPECT_EQ(w->Combo2->count(), 2);
  w->Combo2->setCurrentIndex(w->Combo2->findText(QStringLiteral("二村")));
  w->Combo2_Click();
  EXPECT_EQ(w->Label4->text(), QStringLiteral("档案编号=CUN-12"));
  w->Combo3->setCurrentIndex(w->Combo3->findText(QStringLiteral("2023")));
  w->Command1_Click();
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出完毕！"));
  EXPECT_EQ(w->ProgressBar1->Value(), 1);
  const QString root = w->LastFolder();
  EXPECT_TRUE(QFileInfo(root).fileName().startsWith(QStringLiteral("产权档案_") + QDate::currentDate().toString(Qt::ISODate)));
  EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("红山镇")});
  EXPECT_EQ(QDir(root + QStringLiteral("/红山镇")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("二村")});
  EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/红山镇/二村/档案_林业局/1_其木格.docx")));
  EXPECT_TRUE(mOpened.isEmpty());
}

TEST_F(ArchiveExportTest, TheWindowCountsWrittenAndFailedDocumentsAndShowsTheLog) {
  // An archive template that is no document: every copy fails, the catalogues are written.
  const QString archiveTemplate = ArchiveTemplates::Folder() + QString::fromUtf16(ArchiveTemplates::ArchiveFile);
  const QString kept = mOut.path() + QStringLiteral("/kept.docx");
  ASSERT_TRUE(QFile::copy(archiveTemplate, kept));
  ASSERT_TRUE(QFile::remove(archiveTemplate));
  {
    QFile broken(archiveTemplate);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a document");
  }
  frmExportCQDA* w = ChosenVillage(kV2);
  w->Command1_Click();
  QFile::remove(archiveTemplate);
  ASSERT_TRUE(QFile::copy(kept, archiveTemplate));
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出结束,写入3个文档,3个文档未能写入！"));
  ASSERT_FALSE(w->LastLog().isEmpty());
  EXPECT_EQ(mOpened, QStringList{w->LastLog()});
}

// A household query that fails says so with the reason, after the data
// layer's box; no export folder is made.
TEST_F(ArchiveExportTest, AFailedHouseholdQuerySaysTheExportFailed) {
  frmExportCQDA* w = ChosenVillage(kV2);
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("drop view 视图_林户")));
  testing_support::ScriptedResponder box;
  box.Msg(vb::vbOK);
  w->Command1_Click();
  EXPECT_TRUE(w->Label2->text().startsWith(QStringLiteral("提示:导出失败！读取林户失败："))) << w->Label2->text().toStdString();
  EXPECT_GT(w->Label2->text().size(), QStringLiteral("提示:导出失败！读取林户失败：").size());
  EXPECT_EQ(QDir(mOut.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  EXPECT_TRUE(mOpened.isEmpty());
}

// A scope without a household of the chosen year exports nothing: the
// window says so, and no folder is left behind.
TEST_F(ArchiveExportTest, NoHouseholdOfTheYearExportsNothingAndMakesNoFolder) {
  frmExportCQDA* w = ChosenVillage(kV2);
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("delete from 林户 where 嘎查村编号='") + kV2 +
                                   QStringLiteral("'")));
  w->Command1_Click();
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:没有该档案年度的林户,未导出任何文档！"));
  EXPECT_EQ(QDir(mOut.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  EXPECT_TRUE(w->LastFolder().isEmpty());
  VBLog log;
  EXPECT_EQ(ArchiveExport::Export(Request(QString(), QStringLiteral("1501029999")), log).households, 0);
  EXPECT_FALSE(QFileInfo::exists(mOut.path() + QStringLiteral("/out")));
  EXPECT_TRUE(mOpened.isEmpty());
}

// 返回, the close box or Escape while the export runs stops it after the
// household in hand: the catalogues are written with the households so far,
// the window stays and says so, and the next 返回 closes it.
TEST_F(ArchiveExportTest, AClosedWindowStopsTheRunAtTheNextHousehold) {
  enum class How { Button, CloseBox, Escape };
  for (How how : {How::Button, How::CloseBox, How::Escape}) {
    QPointer<frmExportCQDA> w = ChosenVillage(QString());
    QTimer::singleShot(0, w, [w, how] {
      if (how == How::Button)
        QTest::mouseClick(w->Command2, Qt::LeftButton);
      else if (how == How::CloseBox)
        w->close();
      else
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w) << int(how);
    EXPECT_TRUE(w->isVisible());
    // One household: its three copies and the county, township and village catalogues.
    EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:导出已停止,写入6个文档！")) << int(how);
    EXPECT_EQ(w->ProgressBar1->Value(), 1);
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_EQ(Rows(*Open(w->LastFolder() + QStringLiteral("/林业局_归档文件目录.docx"))).size(), 1);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w) << int(how);
  }
}

}  // namespace

// Two exports within one second get folders of their own.
TEST_F(ArchiveExportTest, ExportsInTheSameSecondGetFoldersOfTheirOwn) {
  const QDateTime when(QDate(2026, 12, 16), QTime(3, 20, 5));
  const QString parent = mOut.path() + QLatin1Char('/');
  const QString first = ArchiveExport::ExportFolder(parent, when);
  EXPECT_EQ(first, parent + QStringLiteral("产权档案_2026-12-16 03-20-05"));
  ASSERT_TRUE(QDir().mkpath(first));
  EXPECT_EQ(ArchiveExport::ExportFolder(parent, when), first + QStringLiteral("(1)"));
}
