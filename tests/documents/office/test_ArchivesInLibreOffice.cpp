/*
 * Exports the archive of one village from a fixture county, converts two of the resulting Word
 * files to PDF with soffice and searches their text for the household's values. The text is
 * compared without blanks, so line breaks and table layout do not matter. The test is skipped
 * where soffice is not installed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "documents/registers/ArchiveExport.h"
#include "foundation/VBLog.h"
#include "tests/documents/registers/ArchiveFixture.h"

// The property archives of a small village open in LibreOffice and show the
// household's values where the forms place them.

namespace {

using namespace archive_test;

// If pdftotext cannot run or the PDF is missing, the result is an empty string, and every search
// in it then fails with that empty text in the message.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                        QStringLiteral("-")});
  p.waitForFinished(60000);
  QString text = QString::fromUtf8(p.readAllStandardOutput());
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  return text;
}

TEST(ArchivesInLibreOffice, AVillagesArchiveCopyAndCatalogueOpenWithTheHouseholdsValues) {
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
    GTEST_SKIP() << "soffice is not installed (scripts/setup installs it)";
  ArchiveCounty county;
  ASSERT_TRUE(county.Make());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ArchiveExport::Request r;
  // The trailing slash matters, because the paths below are joined to the folder without a
  // separator.
  r.folder = dir.filePath(QStringLiteral("out/"));
  r.year = QStringLiteral("2023");
  r.townshipCode = kTown1;
  r.villageCode = kV1;
  r.countyCode = kCounty;
  r.countyName = QStringLiteral("松山区");
  r.upperName = ArchiveExport::UpperName(kCounty);
  VBLog log;
  ASSERT_EQ(ArchiveExport::Export(r, log).failed, 0);

  const QString copy = r.folder + QStringLiteral("红山镇/一村/档案_一村/2_乌云.docx");
  const QString catalogue = r.folder + QStringLiteral("红山镇/一村/一村_归档文件目录.docx");
  QProcess p;
  // A profile inside the temporary folder keeps the run apart from the user's own LibreOffice
  // settings and from an instance already open.
  p.start(QStringLiteral("soffice"),
          {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
           QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.filePath(QStringLiteral("pdf")), copy, catalogue});
  // Only the end of the run is awaited, for up to three minutes. A file that was not converted
  // shows up as empty text below.
  ASSERT_TRUE(p.waitForFinished(180000));
  const QString a = PdfText(dir.filePath(QStringLiteral("pdf/2_乌云.pdf")));
  for (const char16_t* value : {u"CUN-11", u"2023", u"赤峰市松山区林权证明文件档案", u"苏木乡镇：红山镇",
                                u"嘎查村：一村", u"组社：二组", u"单位或个人：乌云",
                                u"发证机关：赤峰市松山区人民政府", u"发证日期：2023年05月07日"})
    EXPECT_TRUE(a.contains(QString::fromUtf16(value))) << QString::fromUtf16(value).toStdString() << " in " << a.toStdString();
  const QString b = PdfText(dir.filePath(QStringLiteral("pdf/一村_归档文件目录.pdf")));
  // The catalogue is expected to list both households of the village, each with its date written
  // as eight digits.
  for (const char16_t* value : {u"归档文件目录", u"单位：一村", u"年度：2023", u"红山镇_一村_巴特尔", u"20230506",
                                u"红山镇_一村_乌云", u"20230507", u"二组"})
    EXPECT_TRUE(b.contains(QString::fromUtf16(value))) << QString::fromUtf16(value).toStdString() << " in " << b.toStdString();
}

}  // namespace
