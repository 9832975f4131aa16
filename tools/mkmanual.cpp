// mkmanual: writes the user's manual, a Word document made by our own
// document layer, from the user's guide in plain Markdown, so that the guide
// and the manual that 帮助 › 联机帮助 opens never disagree.
//
//   mkmanual <guide .md> <manual>
//
// The Markdown read: headings (# to ####), paragraphs (lines up to a blank
// line), list items ("- ", "* ", "1. ", with indented continuation lines),
// tables (a header row, a |---| row, body rows), fenced code blocks and
// quotes ("> "). Inline marks are dropped: `code` and **bold** keep their
// text, a link [text](target) keeps its text. Anything else is text.

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/office/Document.h"

namespace {

using office::Align;
using office::Document;
using office::RunFormat;
using office::Status;

// The width of the text between the margins of an A4 page, in twips.
constexpr int kTextWidth = 9000;

const RunFormat& Body() {
  static const RunFormat f = RunFormat::Font(QStringLiteral("宋体"), 10.5, 0);
  return f;
}

RunFormat HeadingFormat(int level) {
  static const double sizes[] = {20, 15, 13, 11.5};
  return RunFormat::Font(QStringLiteral("黑体"), sizes[std::clamp(level, 1, 4) - 1], 1);
}

const RunFormat& Code() {
  static const RunFormat f = RunFormat::Font(QStringLiteral("Liberation Mono"), 9.5, 0);
  return f;
}

bool IsCjk(QChar c) { return c.unicode() >= 0x2E80; }

// Joins the lines of one paragraph: a space between words, none between
// Chinese characters.
void JoinLine(QString& text, const QString& line) {
  if (line.isEmpty()) return;
  if (!text.isEmpty() && !(IsCjk(text.back()) && IsCjk(line.front()))) text += QLatin1Char(' ');
  text += line;
}

// The text of a line without its inline marks.
QString Plain(QString text) {
  static const QRegularExpression link(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
  text.replace(link, QStringLiteral("\\1"));
  text.remove(QStringLiteral("**"));
  text.remove(QLatin1Char('`'));
  return text.trimmed();
}

bool IsTableRow(const QString& line) { return line.startsWith(QLatin1Char('|')); }

QStringList Cells(QString row) {
  row = row.trimmed();
  if (row.startsWith(QLatin1Char('|'))) row.remove(0, 1);
  if (row.endsWith(QLatin1Char('|'))) row.chop(1);
  QStringList cells = row.split(QLatin1Char('|'));
  for (QString& c : cells) c = Plain(c);
  return cells;
}

bool IsRule(const QString& row) {
  static const QRegularExpression rule(QStringLiteral("^\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?$"));
  return rule.match(row.trimmed()).hasMatch();
}

class Writer {
 public:
  Status Start() { return mDoc.New(); }
  Status SaveAs(const QString& path) { return mDoc.SaveAs(path); }

  // A paragraph; the first takes the empty paragraph of the new document.
  Status Paragraph(const QString& text, const RunFormat& format, Align align = Align::Left) {
    mAfterBlank = text.isEmpty();
    mAfterHeading = false;
    if (!mStarted) {
      mStarted = true;
      mDoc.SetInsertionPoint({0, 0});
      mDoc.SetAlignment(align);
      mDoc.SetTypingFormat(format);
      return mDoc.TypeText(text);
    }
    return mDoc.AppendParagraph(text, format, align);
  }

  // A heading, set off from the text above it by an empty paragraph.
  Status Heading(const QString& text, int level) {
    if (mStarted && !mAfterBlank && !mAfterHeading)
      if (Status s = Paragraph(QString(), Body()); !s) return s;
    Status s = Paragraph(text, HeadingFormat(level), level == 1 ? Align::Center : Align::Left);
    mAfterHeading = true;
    return s;
  }

  // A table of `rows`, the first row its header in bold. Columns are as
  // wide as their longest text asks, within the page.
  Status Table(const std::vector<QStringList>& rows) {
    if (!mStarted) {
      if (Status s = Paragraph(QString(), Body()); !s) return s;
    }
    int columns = 0;
    for (const QStringList& r : rows) columns = std::max(columns, int(r.size()));
    std::vector<int> weight(size_t(columns), 4);
    for (const QStringList& r : rows)
      for (int c = 0; c < int(r.size()); ++c) {
        int w = 0;
        for (QChar ch : r[c]) w += IsCjk(ch) ? 2 : 1;
        weight[size_t(c)] = std::max(weight[size_t(c)], std::min(w, 60));
      }
    int total = 0;
    for (int w : weight) total += w;
    std::vector<int> widths;
    for (int w : weight) widths.push_back(std::max(600, kTextWidth * w / total));
    if (Status s = mDoc.AppendTable(std::vector<std::vector<int>>(rows.size(), widths)); !s) return s;
    const int table = mDoc.TableCount();
    for (int r = 0; r < int(rows.size()); ++r)
      for (int c = 0; c < columns; ++c) {
        RunFormat f = Body();
        if (r == 0) f.bold = 1;
        if (Status s = mDoc.SetCellFormat(table, r + 1, c + 1, f); !s) return s;
        const QString text = c < int(rows[size_t(r)].size()) ? rows[size_t(r)][c] : QString();
        if (text.isEmpty()) continue;
        if (Status s = mDoc.SelectCell(table, r + 1, c + 1); !s) return s;
        mDoc.SetAlignment(Align::Left);
        mDoc.SetTypingFormat(f);
        if (Status s = mDoc.TypeText(text); !s) return s;
      }
    // A paragraph after the table keeps the next table apart from it.
    return Paragraph(QString(), Body());
  }

 private:
  Document mDoc;
  bool mStarted = false;
  bool mAfterBlank = false;    // the last paragraph is empty
  bool mAfterHeading = false;  // the last paragraph is a heading
};

// Writes the blocks of `lines` through `out`.
Status Convert(const QStringList& lines, Writer& out) {
  static const QRegularExpression heading(QStringLiteral("^(#{1,4})\\s+(.*)$"));
  static const QRegularExpression item(QStringLiteral("^(\\s*)([-*]|\\d+\\.)\\s+(.*)$"));
  QString paragraph;
  const auto flush = [&]() -> Status {
    if (paragraph.isEmpty()) return Status::Ok();
    const QString text = Plain(paragraph);
    paragraph.clear();
    return out.Paragraph(text, Body());
  };
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i];
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
      if (Status s = flush(); !s) return s;
      continue;
    }
    if (trimmed.startsWith(QStringLiteral("```"))) {
      if (Status s = flush(); !s) return s;
      for (++i; i < lines.size() && !lines[i].trimmed().startsWith(QStringLiteral("```")); ++i)
        if (Status s = out.Paragraph(lines[i], Code()); !s) return s;
      continue;
    }
    if (const auto m = heading.match(trimmed); m.hasMatch()) {
      if (Status s = flush(); !s) return s;
      const int level = int(m.capturedLength(1));
      if (Status s = out.Heading(Plain(m.captured(2)), level); !s) return s;
      continue;
    }
    if (IsTableRow(trimmed) && i + 1 < lines.size() && IsRule(lines[i + 1])) {
      if (Status s = flush(); !s) return s;
      std::vector<QStringList> rows{Cells(trimmed)};
      for (i += 2; i < lines.size() && IsTableRow(lines[i].trimmed()); ++i) rows.push_back(Cells(lines[i]));
      --i;
      if (Status s = out.Table(rows); !s) return s;
      continue;
    }
    if (const auto m = item.match(line); m.hasMatch()) {
      if (Status s = flush(); !s) return s;
      const QString mark = m.captured(2);
      const QString indent(m.capturedLength(1) >= 2 ? 4 : 0, QLatin1Char(' '));
      QString text = m.captured(3).trimmed();
      // Continuation lines: indented, and no item, heading or table of their own.
      while (i + 1 < lines.size() && lines[i + 1].startsWith(QLatin1Char(' ')) &&
             !item.match(lines[i + 1]).hasMatch() && !lines[i + 1].trimmed().isEmpty())
        JoinLine(text, lines[++i].trimmed());
      const QString bullet = mark.front().isDigit() ? mark + QLatin1Char(' ') : QStringLiteral("• ");
      if (Status s = out.Paragraph(indent + bullet + Plain(text), Body()); !s) return s;
      continue;
    }
    JoinLine(paragraph, trimmed.startsWith(QLatin1Char('>')) ? trimmed.mid(1).trimmed() : trimmed);
  }
  return flush();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkmanual <guide .md> <manual>\n");
    return 2;
  }
  QFile guide(QString::fromLocal8Bit(argv[1]));
  if (!guide.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "mkmanual: cannot read %s\n", argv[1]);
    return 1;
  }
  QString text = QString::fromUtf8(guide.readAll());
  text.remove(QLatin1Char('\r'));
  Writer out;
  Status s = out.Start();
  if (s) s = Convert(text.split(QLatin1Char('\n')), out);
  if (s) s = out.SaveAs(QString::fromLocal8Bit(argv[2]));
  if (!s) {
    std::fprintf(stderr, "mkmanual: %s\n", s.text.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
