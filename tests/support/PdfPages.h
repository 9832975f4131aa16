#pragma once
// Reading printed PDF files back in tests, through poppler's tools: the words
// of page 1 with their boxes (pdftotext -bbox), in twips from the page's
// top-left corner, and page 1 as an image (pdftoppm).

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace testing_support {

struct PdfWord {
  QString text;
  double left = 0, top = 0, right = 0, bottom = 0;  // twips
  double CenterX() const { return (left + right) / 2; }
  double CenterY() const { return (top + bottom) / 2; }
};

// The output of a tool; nullopt when it cannot be run or fails.
inline std::optional<QByteArray> RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return p.readAllStandardOutput();
}

// The words of page 1 in reading order.
inline std::vector<PdfWord> PdfWords(const QString& pdf) {
  std::vector<PdfWord> words;
  const std::optional<QByteArray> html =
      RunTool(QStringLiteral("pdftotext"),
              {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
               QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
  if (!html) return words;
  static const QRegularExpression re(QStringLiteral(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
  for (auto it = re.globalMatch(QString::fromUtf8(*html)); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // Points of 1/72 inch: 20 twips each.
    words.push_back({m.captured(5), m.captured(1).toDouble() * 20, m.captured(2).toDouble() * 20,
                     m.captured(3).toDouble() * 20, m.captured(4).toDouble() * 20});
  }
  return words;
}

// The first word with this text; nullopt when there is none.
inline std::optional<PdfWord> FindWord(const std::vector<PdfWord>& words, const QString& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return w;
  return std::nullopt;
}

// Page 1 as an image at `dpi`; a null image when it cannot be made.
inline QImage PdfPageImage(const QString& pdf, int dpi) {
  QTemporaryDir dir;
  const QString base = dir.path() + QStringLiteral("/page");
  if (!RunTool(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                base}))
    return QImage();
  return QImage(base + QStringLiteral(".png"));
}

}  // namespace testing_support
