// A legacy Word document (.doc, made here by LibreOffice from one of our
// documents) read through the one-time conversion, the source left as it was.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "import/workbench/RegistrationDocs.h"
#include "tests/import/workbench/FixtureFolder.h"
#include "tests/support/LibreOffice.h"

namespace {

TEST(WorkbenchLegacyDoc, IsConvertedOnceAndReadLikeADocx) {
  ASSERT_TRUE(testing_support::HasLibreOffice()) << "LibreOffice (soffice) is needed for this test";
  workbench_fixture::FixtureFolder work;
  const QString docx = work.Document(QStringLiteral("合同.docx"),
                                     {QStringLiteral("林地家庭承包合同"), QStringLiteral("承包方（乙方）：张三")},
                                     {{QStringLiteral("1"), QStringLiteral("东沟"), QStringLiteral("01"), QStringLiteral("2.5")}});
  QProcess p;
  p.start(QStringLiteral("soffice"),
          {QStringLiteral("-env:UserInstallation=file://") + work.root + QStringLiteral("/profile"),
           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
           QStringLiteral("doc"), QStringLiteral("--outdir"), work.root, docx});
  ASSERT_TRUE(p.waitForFinished(180000));
  const QString doc = work.root + QStringLiteral("/合同.doc");
  ASSERT_TRUE(QFileInfo(doc).isFile());
  QFile::remove(docx);
  QFile f(doc);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();

  workbench::RegistrationDocument first;
  ASSERT_TRUE(first.Open(doc)) << first.Open(doc).text.toStdString();
  EXPECT_EQ(workbench::CleanText(first.LineText(1)), QStringLiteral("林地家庭承包合同"));
  EXPECT_EQ(workbench::TextBetween(first.LineText(2), QStringLiteral("承包方（乙方）："), QString()), QStringLiteral("张三"));
  EXPECT_EQ(first.TableCellText(1, 1, 4), QStringLiteral("2.5"));
  // The second read takes the converted copy: no converter is needed now.
  const QString converter = workbench::RegistrationDocument::Converter();
  workbench::RegistrationDocument::SetConverter(work.root + QStringLiteral("/no-such-office"));
  workbench::RegistrationDocument second;
  EXPECT_TRUE(second.Open(doc));
  workbench::RegistrationDocument::SetConverter(converter);
  EXPECT_EQ(second.TableCellText(1, 1, 2), QStringLiteral("东沟"));
  // The source and its folder are as they were: no lock file beside it.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
  EXPECT_FALSE(QFileInfo::exists(work.root + QStringLiteral("/.~lock.合同.doc#")));
}

}  // namespace
