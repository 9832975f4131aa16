#pragma once
// Opening written documents in LibreOffice for tests: files converted by one
// run of soffice (headless, with a private profile) and the text of the PDFs
// read back with poppler's pdftotext.

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace testing_support {

inline bool HasLibreOffice() { return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

// Converts `files` to `format` ("pdf", "xls", …) into `outDir` (the profile
// lives in `workDir`); false when soffice did not end in time.
inline bool ConvertTo(const QString& format, const QStringList& files, const QString& workDir,
                      const QString& outDir) {
  QProcess p;
  p.start(QStringLiteral("soffice"),
          QStringList{QStringLiteral("-env:UserInstallation=file://") + workDir + QStringLiteral("/profile"),
                      QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                      format, QStringLiteral("--outdir"), outDir} +
              files);
  if (!p.waitForFinished(180000)) {
    p.kill();
    return false;
  }
  return p.exitStatus() == QProcess::NormalExit;
}

// Converts `files` to PDF into `outDir` (the profile lives in `workDir`).
inline bool ConvertToPdf(const QStringList& files, const QString& workDir, const QString& outDir) {
  return ConvertTo(QStringLiteral("pdf"), files, workDir, outDir);
}

// The text of the PDF that `file` was converted to in `outDir`, blanks
// removed so that layout does not split values; empty when there is none.
inline QString ConvertedPdfText(const QString& file, const QString& outDir) {
  const QString pdf = outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
  if (!QFileInfo::exists(pdf)) return {};
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  p.waitForFinished(60000);
  QString text = QString::fromUtf8(p.readAllStandardOutput());
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  return text;
}

}  // namespace testing_support
