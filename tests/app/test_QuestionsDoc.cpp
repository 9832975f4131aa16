// docs/questions.md lists every question that changes stored values: each
// source file that declares one (vb::vbChangesStored) is named on the page,
// and every file the page names still declares one.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kRoot = QStringLiteral(TARVOKIN_SOURCE_DIR);

QString Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The program's sources that declare a question, relative to the root; the
// tests, benchmarks, tools, build trees and the declaration itself left out.
QSet<QString> DeclaringFiles() {
  static const QStringList kLeftOut = {QStringLiteral("tests"), QStringLiteral("bench"), QStringLiteral("tools"),
                                       QStringLiteral("Model"), QStringLiteral("docs")};
  QSet<QString> out;
  const QDir root(kRoot);
  for (const QString& top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (top.startsWith(QLatin1Char('.')) || top.startsWith(QStringLiteral("build")) || kLeftOut.contains(top))
      continue;
    QDirIterator it(root.filePath(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = root.relativeFilePath(it.next());
      if (path.startsWith(QStringLiteral("platform/vb/Interaction."))) continue;
      if (Read(root.filePath(path)).contains(QStringLiteral("vbChangesStored"))) out.insert(path);
    }
  }
  return out;
}

TEST(QuestionsDoc, EveryFileThatDeclaresAQuestionIsListed) {
  const QString page = Read(kRoot + QStringLiteral("/docs/questions.md"));
  ASSERT_FALSE(page.isEmpty());
  const QSet<QString> declaring = DeclaringFiles();
  ASSERT_FALSE(declaring.isEmpty());
  for (const QString& file : declaring)
    EXPECT_TRUE(page.contains(QLatin1Char('`') + file + QLatin1Char('`')))
        << file.toStdString() << " declares a question that docs/questions.md does not list";
  // The files named in the tables' first column.
  static const QRegularExpression kRow(QStringLiteral("^\\| `([^`]+\\.(?:cpp|h))` \\|"),
                                       QRegularExpression::MultilineOption);
  for (auto m = kRow.globalMatch(page); m.hasNext();) {
    const QString file = m.next().captured(1);
    EXPECT_TRUE(declaring.contains(file)) << file.toStdString() << " is listed but declares no question";
  }
}

}  // namespace
