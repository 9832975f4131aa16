// Documents handed to the user (Word reports and forms, logs, pages printed
// to PDF in place of paper) are kept in the documents folder, which the next
// start leaves as it is; the start empties TEMP, the program's scratch.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <functional>

#include "documents/certificate/VBPrint.h"
#include "documents/word/VBWord.h"
#include "documents/word/VBWordOper.h"
#include "foundation/UserDocuments.h"
#include "foundation/VBLog.h"
#include "output/clsPrintDialog.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/Printer.h"
#include "platform/win/Shell.h"
#include "tests/app/MainWindowFixture.h"

namespace {

using namespace main_window_test;

class UserDocuments : public MainWindowFixture {};

TEST_F(UserDocuments, EveryDocumentHandedToTheUserOutlivesTheNextStart) {
  QStringList opened;
  const win::ShellHandler before = win::SetShellHandler([&opened](const QUrl& url) {
    opened << url.toLocalFile();
    return true;
  });
  vb::Printer().SetOutputFileName(QString());
  // On a machine with a printer the two PDF rows are skipped, so the test uses no paper.
  const bool toPdf = !vb::Printer().PrintsToDevice();
  mo::Map map;
  map.resize(200, 100);
  ctl::PictureBox page;
  page.resize(200, 100);

  const struct {
    const char* what;
    bool pdf;  // written only when no printer is installed
    std::function<QString()> write;
  } writers[] = {
      {"a Word report (所有信息, 导出结果, 导出变更)", false,
       [] {
         VBWord word;
         word.OpenWord();
         word.OpenDoc(true);
         word.AddText(QStringLiteral("共1重叠要素"), 0, QString(), -1, -1, 0);
         bool opened = false;
         return word.HandOver(QStringLiteral("导出结果"), opened);
       }},
      {"a contract or a patch form", false,
       [] {
         VBWordOper word;
         if (!word.NewDoc() || !word.AddText(QStringLiteral("承包合同"))) return QString();
         const QString path = VBWordOper::UserDocumentPath({QStringLiteral("乌云"), QStringLiteral("家庭承包合同")});
         bool opened = false;
         // Saving comes before handing over; a failure in either gives the empty path that the
         // loop's ASSERT stops on.
         if (!word.SaveAs(path) || !word.HandOver(opened)) return QString();
         return path;
       }},
      {"a report log", false,
       [] {
         VBLog log;
         log.AddLog(QStringLiteral("上传林权证 3 本"));
         return log.OpenLog();
       }},
      {"a certificate page printed without a printer", true,
       [&page] { return VBPrint().PrintPictureBox(&page, true, false, false) ? vb::Printer().LastFile() : QString(); }},
      {"the map printed without a printer", true,
       [&map] {
         QString why;
         return PrintMapPage(map, QString(), QRectF(), &why) ? vb::Printer().LastFile() : QString();
       }},
  };
  QStringList written;
  for (const auto& w : writers) {
    if (w.pdf && !toPdf) continue;
    SCOPED_TRACE(w.what);
    const QString path = w.write();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).path(), UserDocumentFolder());
    written << path;
  }
  win::SetShellHandler(before);
  // Takes the first three paths whether 3 or 5 were written, so the rows that open a document must
  // stay ahead of the PDF rows, and a new one among them raises the 3.
  EXPECT_EQ(opened, written.mid(0, 3)) << "the documents are opened, the printed pages are not";

  // QFile creates the file but no folder, so opening it also shows that TEMP exists before the
  // restart.
  QFile scratch(vb::App::Path() + QStringLiteral("/TEMP/TEMP.shp"));
  ASSERT_TRUE(scratch.open(QIODevice::WriteOnly));
  scratch.close();
  Load();  // the next start
  EXPECT_FALSE(scratch.exists()) << "TEMP is emptied";
  for (const QString& path : written) EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
}

}  // namespace
