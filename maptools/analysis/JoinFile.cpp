/*
 * Turns comma-separated text into a rectangular table in three layers: Read decodes the bytes of a
 * file, Rows makes cells of the decoded text, and Lines finds the line ends for Rows. An empty
 * table and a file that cannot be opened both leave Read as nullopt, so a caller holding a value
 * has at least one row.
 */
#include "maptools/analysis/JoinFile.h"

#include <QFile>

#include "platform/vb/Ansi.h"
#include "platform/vb/Strings.h"

namespace JoinFile {

QStringList Lines(const QString& text) {
  QStringList lines;
  QString line;
  bool open = false;  // a line has begun and not ended
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      lines << line;
      line.clear();
      open = false;
      // Skips the LF of a CR LF pair, which would otherwise begin the next line.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  // "a\rb" gives two lines and "a\r" only one, while "\r" alone gives one empty line.
  if (open) lines << line;
  return lines;
}

std::vector<QStringList> Rows(const QString& text) {
  const QStringList lines = Lines(text);
  std::vector<QStringList> rows;
  if (lines.isEmpty()) return rows;
  // With "a,b,c" first, n is 3: a later "x" gains two empty cells and "1,2,3,4" loses its 4.
  const qsizetype n = lines.front().count(u',') + 1;
  rows.reserve(lines.size());
  for (const QString& line : lines) {
    QStringList cells = line.split(u',');
    cells.resize(n);
    for (QString& cell : cells) cell = vb::Trim(cell);
    rows.push_back(cells);
  }
  return rows;
}

std::optional<std::vector<QStringList>> Read(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  std::vector<QStringList> rows = Rows(vb::ansi::Decode(f.readAll()));
  if (rows.empty()) return std::nullopt;
  return rows;
}

}  // namespace JoinFile
