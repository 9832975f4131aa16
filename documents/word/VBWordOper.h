#pragma once
// The Word document of one writer: opens a working copy of a template (or
// makes a new document), moves the insertion point by line, character,
// paragraph and table cell, types text with an optional font and paragraph
// setting, puts in pictures, page breaks and table rows, and saves.
//
// Lines. A word processor's "line n" and "character k" depend on its layout;
// our templates mark those places with named places instead (see
// office::Document). Each writer keeps a table beside it that maps its
// (line, character) places to the template's names and hands it to
// SetPlaces; GotoLine, MoveRight and MoveToCurrentLineEnd then land on the
// named place. Where the table has no entry a line is a paragraph of the
// story. Table cells are real cells of the template, addressed directly.
//
// "Word visible" is the desktop's viewer: SetVisible(true) hands the document
// to the user, who gets it saved and opened with the desktop's default
// application when the writer is done with it (the wrapper is released).
//
// Failures come back as a failed office::Status with a number and a text.

#include <QString>
#include <memory>
#include <vector>

#include "platform/office/Document.h"

// One (line, character) place of a template and its name; character
// VBWordOper::LineEnd is the end of the line.
struct WordPlace {
  int line = 0;
  int character = 0;
  QString name;
};

class VBWordOper {
 public:
  static constexpr int LineEnd = -1;

  VBWordOper() = default;
  // Hands a visible document to the user (see SetVisible).
  ~VBWordOper();
  VBWordOper(const VBWordOper&) = delete;
  VBWordOper& operator=(const VBWordOper&) = delete;

  // The document this wrapper serves, and its selection (the same object:
  // read SelectionText(), SelectionStart() ... through it). Empty until
  // NewDoc or OpenDoc.
  std::shared_ptr<office::Document> Application1;
  office::Document* Selection1 = nullptr;

  // The writer's table of places.
  void SetPlaces(std::vector<WordPlace> places) { mPlaces = std::move(places); }
  // The insertion point at a named place of the template.
  office::Status GotoPlace(const QString& name);

  office::Status NewDoc();
  office::Status OpenDoc(const QString& path);
  office::Status Save();
  office::Status SaveAs(const QString& path);
  // Saves the document and lets it go.
  office::Status CloseDoc();
  // Saves the document (when it has a path) and ends the wrapper's use.
  office::Status QuitWord();
  // True: the document goes to the user when the writer is done.
  office::Status SetVisible(bool flag);
  // Hands the document to the user now: saves it and opens it with the
  // desktop's application. A failed save is the result; `opened` tells
  // whether an application took it, so that the caller can say where the
  // document is when none did. Nothing is left for the wrapper's end.
  office::Status HandOver(bool& opened);
  // Tells the user where the document at `path` is, when no application
  // opened it.
  static void SayWhere(const QString& path);
  // The path of a document handed to the user, in the documents folder of
  // the program folder (foundation/UserDocuments.h): its name parts that are
  // not empty joined by "_" and made fit for a file name, then ".docx";
  // "(k)" after the name when a file has it already.
  static QString UserDocumentPath(const QStringList& nameParts);
  office::Status DeleteTable(int table);
  // Alignment 0 left, 1 centred, 2 right, 3 justified, 4 distributed; bold 0
  // off, -1 on; underline 0 none, 1 single; size in points.
  office::Status AddText(const QString& text, bool SetStyle = false, const QString& fontName = QString(),
                         int fontSize = 0, int bold = 0, int underline = 0, int alignment = 0);
  // Nothing happens when no file exists at `path`.
  office::Status AddPicture(const QString& path);
  // The same from a PNG's bytes; nothing happens when there are none.
  office::Status AddPictureData(const QByteArray& png);
  office::Status SelectTableUnit(int table, int row, int column);
  office::Status AddTextToTable(const QString& text, int table, int row, int column, bool SetStyle = false,
                                const QString& fontName = QString(), int fontSize = 0, int bold = 0,
                                int underline = 0, int alignment = 0);
  office::Status AddTableRow(int table);
  office::Status AddNewPage();
  // Errors are ignored: a line past the end leaves the insertion point at
  // the end of the document.
  void GotoLine(int line);
  office::Status MoveRight(int count);
  office::Status MoveLeft(int count);
  // By lines (paragraphs), keeping the character offset where it can.
  office::Status MoveUp(int count);
  office::Status MoveDown(int count);
  office::Status MoveToCurrentLineStart();
  office::Status MoveToCurrentLineEnd();
  office::Status SelectToCurrentLineStart();
  office::Status SelectToCurrentLineEnd();
  office::Status SelectCurrentLine();
  office::Status MoveToDocStart();
  office::Status MoveToDocEnd();
  office::Status SelectToDocStart();
  office::Status SelectToDocEnd();
  office::Status SelectDocAll();
  office::Status MoveToCurrentParagraphStart();
  office::Status MoveToCurrentParagraphEnd();
  office::Status SelectToCurrentParagraphStart();
  office::Status SelectToCurrentParagraphEnd();
  office::Status SelectCurrentParagraph();
  office::Status DisplaySelectionStartAndEnd();
  office::Status DeleteCurrentLine();
  office::Status DeleteCurrentParagraph();

 private:
  office::Status NoDocument() const;
  const WordPlace* FindPlace(int line, int character) const;
  void Forget() { mLine = 0; }
  office::Status ParagraphStart(bool extend);
  office::Status ParagraphEnd(bool extend);

  std::vector<WordPlace> mPlaces;
  bool mVisible = false;
  bool mQuit = false;
  // The line that GotoLine reached and the characters moved since, while
  // only MoveRight and MoveToCurrentLineEnd followed.
  int mLine = 0;
  int mCharacter = 0;
};
