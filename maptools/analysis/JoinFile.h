#pragma once
// The join file of the dynamic join: comma-separated text in the system's
// ANSI code page, without header line, quoting or escaping. A line ends at
// CR LF or at a lone CR (a lone LF stays in the line); the break after the
// last line adds no row. The first line fixes the number of columns (its
// commas plus 1): a shorter line is padded with empty cells, a longer one
// cut. Every cell is trimmed of spaces.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace JoinFile {

// The lines of `text`, split at CR LF and at lone CRs.
QStringList Lines(const QString& text);
// The rows of `text`, each with the first line's number of cells; none for
// a text without line.
std::vector<QStringList> Rows(const QString& text);
// The rows of the file at `path`; nothing when it does not exist, cannot be
// read or holds no line.
std::optional<std::vector<QStringList>> Read(const QString& path);

}  // namespace JoinFile
