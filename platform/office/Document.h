#pragma once
// A Word document (.docx): a template opened or a new empty document, edited
// at a selection as a word processor is: type text with fonts, sizes, bold and
// underline, align paragraphs, fill table cells, append table rows, put in
// floating pictures and page breaks, find and replace; then saved.
//
// Named places. Our templates mark each place that a writer fills with a
// bookmark of that name, collapsed (w:bookmarkStart and w:bookmarkEnd side by
// side). Bookmarks are kept by Word and by LibreOffice through edits and
// saves, print nothing, and need no text of their own. GotoPlace puts the
// insertion point at the bookmark; text typed there goes in front of the mark,
// so a second write at the same place follows the first.
//
// Positions. The story is every paragraph of the body in document order,
// those of table cells included. A position is a paragraph of the story
// (from 0) and a number of characters into its text; a tab, a line break and
// a page break count one character each. Character indexes across the story
// count each paragraph mark as one character.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/office/Status.h"

namespace office {

// Paragraph alignment, with Word's numbers.
enum class Align : int { Left = 0, Center = 1, Right = 2, Justify = 3, Distribute = 4 };

// Character formatting to apply; unset fields leave the formatting unchanged.
struct RunFormat {
  QString asciiFont;     // Latin text; empty: unchanged
  QString eastAsiaFont;  // Chinese text; empty: unchanged
  double size = 0;       // points; 0: unchanged
  int bold = -1;         // -1 unchanged, 0 off, 1 on
  int underline = -1;    // -1 unchanged, 0 none, 1 single

  // Both fonts set to `name`.
  static RunFormat Font(const QString& name, double size = 0, int bold = -1, int underline = -1) {
    return {name, name, size, bold, underline};
  }
};

struct Position {
  int paragraph = 0;
  int offset = 0;
  bool operator==(const Position&) const = default;
};

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // A new empty document: one empty paragraph on an A4 page.
  Status New();
  Status Open(const QString& path);
  // Saves to the path opened or saved last; a new document has none.
  Status Save();
  Status SaveAs(const QString& path);
  bool IsOpen() const;
  QString Path() const;
  // True when the package carries a macro project: a vbaProject part, or
  // a content type of a macro-enabled document (.docm). Such files are
  // read by no caller that takes documents from outside.
  bool HasMacros() const;

  // Reading.
  int ParagraphCount() const;
  QString ParagraphText(int paragraph) const;
  QStringList Paragraphs() const;
  // Top-level tables of the body; table, row and column count from 1.
  int TableCount() const;
  int RowCount(int table) const;
  int ColumnCount(int table, int row = 1) const;
  // The cell's paragraphs joined by "\n"; empty for a cell that does not exist.
  QString CellText(int table, int row, int column) const;
  // True when a place of that name exists.
  bool HasPlace(const QString& name) const;
  QStringList PlaceNames() const;

  // The selection: anchor and active end; collapsed when they are equal.
  Position Anchor() const { return mAnchor; }
  Position Active() const { return mActive; }
  Position SelectionStart() const;
  Position SelectionEnd() const;
  // Characters from the start of the story.
  int CharIndex(Position p) const;
  Position PositionAt(int charIndex) const;
  int StoryLength() const;
  int ParagraphLength(int paragraph) const;
  // The selected text, paragraph marks as "\r".
  QString SelectionText() const;

  // Moves the selection (clamped to the story); clears pending formatting.
  void Select(Position anchor, Position active);
  void SetInsertionPoint(Position p) { Select(p, p); }
  Status GotoPlace(const QString& name);
  // Selects the content of a table cell.
  Status SelectCell(int table, int row, int column);

  // Formatting for the text typed next (kept until the selection moves).
  void SetTypingFormat(const RunFormat& format);
  // Aligns the paragraphs of the selection.
  void SetAlignment(Align align);

  // Types `text` in place of the selection; "\r", "\n" and "\r\n" end a
  // paragraph, "\t" is a tab, "\v" a line break, "\f" a page break. The text
  // takes the formatting at the insertion point with the typing format over
  // it. The insertion point ends after the text.
  Status TypeText(const QString& text);
  Status DeleteSelection();
  Status InsertPageBreak();
  // A PNG picture floating at the selection's paragraph, wrapped tightly;
  // its natural size (by its resolution, 96 dpi when it has none) unless a
  // size in twips is given.
  Status InsertPicture(const QString& pngPath, int widthTwips = 0, int heightTwips = 0);
  // The same from the PNG file's bytes.
  Status InsertPictureData(const QByteArray& png, int widthTwips = 0, int heightTwips = 0);
  // Marks a named place at the selection's start.
  Status AddPlace(const QString& name);

  // Tables.
  // Appends a row formatted like the table's last row, with empty cells.
  Status AppendRow(int table);
  Status DeleteTable(int table);
  // Replaces every occurrence of `find`, also across runs of different
  // formatting (the replacement takes the formatting of the match's first
  // character); returns the number replaced.
  int Replace(const QString& find, const QString& replacement);

  // Building documents in code (templates, tests): a paragraph or a table of
  // empty cells with thin borders at the end of the body. Both leave the
  // insertion point at the end of what they added.
  Status AppendParagraph(const QString& text, const RunFormat& format = {}, Align align = Align::Left);
  Status AppendTable(int rows, int columns, int columnWidthTwips = 2000);
  // A table whose rows lay out their cells each their own way: the widths
  // in twips of each row's cells, left to right. The table's grid takes
  // every cell boundary of every row, and a cell spans the grid columns
  // between its boundaries.
  Status AppendTable(const std::vector<std::vector<int>>& cellWidthsTwips);
  // The formatting that text typed into the cell's paragraphs takes when it
  // is typed without a format of its own (the paragraph marks' format).
  Status SetCellFormat(int table, int row, int column, const RunFormat& format);

 private:
  // `source` names the picture in the error text ("" for none).
  Status InsertPng(const QByteArray& png, const QString& source, int widthTwips, int heightTwips);

  struct Impl;
  std::unique_ptr<Impl> d;
  Position mAnchor, mActive;
  RunFormat mTyping;
  bool mHasTyping = false;
};

}  // namespace office
