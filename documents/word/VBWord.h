#pragma once
// The Word report writer: free text and map pictures typed into a document
// that is left for the user (the identify window's report "所有信息"). It
// keeps the code of its last failure in ErrMsg and raises HaveError on the
// failures its operations report, offers search and replace with a limit,
// pictures in place of a found text, from files or through the clipboard,
// and whole-document cut, copy and delete.
//
// The document is an office::Document in memory. "Word visible" is the
// desktop's viewer: a document opened with the view flag (or after ViewDoc)
// is saved into the documents folder of the program folder and opened with
// the desktop's application when the writer hands it over (HandOver, or the
// writer's end).
//
// ErrMsg: 1 Word cannot be started, 2 a required argument is missing, 3 a
// file cannot be written, 4 the document file does not exist. The code is
// never reset.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/office/Document.h"

class VBWord : public QObject {
  Q_OBJECT
 public:
  explicit VBWord(QObject* parent = nullptr);
  // Hands a visible document to the user that HandOver has not handed yet.
  ~VBWord() override;

  QString TemplateDoc;  // the document OpenDoc opens; empty: a new one
  QString NewDoc;       // where SavetoDoc saves
  QString PicFile;      // the picture ReplacePic puts in (GetPic sets it)
  int ErrMsg() const { return mErrMsg; }

  // Replaces up to `limit` occurrences (0 or less: all) of FindStr, searched
  // from the start without regard to case, by the picture PicFile; the
  // number placed. 0 and code 2 (no event) when PicFile is empty.
  int ReplacePic(const QString& FindStr, int limit);
  // Whether the document holds FindStr; the match becomes the selection.
  // False and code 2 (no event) for an empty text.
  bool FindThis(const QString& FindStr);
  // Limit 0 or less: every occurrence replaced, result 0; the search begins
  // at the selection, goes to the end and wraps to the start, up to where it
  // began. Above 0: up to `limit` times the first occurrence from the
  // start; the number made.
  // An empty FindStr: code 2, HaveError, 0.
  int ReplaceChar(const QString& FindStr, const QString& RepStr, int limit);
  // Writes the bytes into `fileName` and takes it as PicFile. An empty name:
  // code 2 and HaveError; a file that cannot be opened: code 3.
  bool GetPic(const QByteArray& PicData, const QString& fileName);

  office::Status DeleteToEnd();
  office::Status MoveEnd();
  // The insertion point at the start of paragraph `LineTime` (from 1);
  // errors are ignored.
  void GotoLine(int LineTime);
  // A new document, or TemplateDoc itself when set; code 4 and HaveError
  // when that fails (also after a failed OpenWord).
  void OpenDoc(bool view);
  void OpenWord();
  void ViewDoc() { mVisible = true; }
  void HideDoc() { mVisible = false; }
  office::Status AddNewPage();
  // The whole story to the clipboard (as text) and removed / kept /
  // removed without the clipboard; the insertion point at the start.
  office::Status WordCut();
  office::Status WordCopy();
  office::Status WordDel();
  // The clipboard at the selection: its picture, else its text.
  office::Status WordPaste();
  // Drops the document unsaved (code 3 when there is none).
  void CloseDoc();
  // Ends the writer's use of the document: a visible one is handed over.
  void QuitWord();
  void SavetoDoc();
  void Save();
  office::Status AddParagraph();
  // Alignment 0 left, 1 centred, 2 right, 3 justified; bold 0 off, -1 on,
  // and with the font name (empty) and size (-1) left as they are when so
  // given; underline 0 none, 1 single. Failures end it silently.
  void AddText(const QString& text, int alignment, const QString& fontName, int fontSize, int bold,
               int underline);
  // Inserts a text or Word file / a picture file at the selection; with an
  // empty path and SelectPath the file is asked for first.
  office::Status AddFile(const QString& path, bool SelectPath);
  office::Status AddPicture(const QString& path, bool SelectPath);
  // The picture through the clipboard; a chosen path is written back.
  office::Status AddPicture2(QString& path, bool SelectPath);
  // The clipboard's picture at the selection, in a paragraph of its own
  // (the insertion point then starts the next one), then the clipboard
  // emptied; an empty paragraph in its place when it holds no picture.
  office::Status PastePicture();
  // The cell's text replaced; the style arguments are not used.
  office::Status AddTextToTable(const QString& text, int table, int row, int column, int alignment,
                                const QString& fontName, int fontSize, int bold, int underline);
  void AddPictureToTable(const QString& path, int table, int row, int column);

  // Saves a visible document (into the documents folder under `name` when
  // it has no file yet) and opens it with the desktop's application;
  // `opened` tells whether one took it. The saved path, "" when saving failed.
  QString HandOver(const QString& name, bool& opened);

  // The document being written (null before OpenDoc).
  office::Document* Document() const { return mDoc.get(); }

 Q_SIGNALS:
  void HaveError();

 private:
  void Fail(int code, bool raise);
  // The next match of `text` from character `from` of the story, without
  // regard to case; -1 when none.
  int FindFrom(const QString& text, int from) const;
  // Selects the match at `index` of `length` characters.
  void SelectMatch(int index, int length);
  office::Status InsertPictureFile(const QString& path);
  // The file at `path`, or with an empty path and SelectPath the one the
  // open dialog gives; "" when there is no such file.
  QString ChosenFile(const QString& path, bool SelectPath, const QString& filter);
  office::Status NoDocument() const;

  std::unique_ptr<office::Document> mDoc;
  bool mWordOpen = false;
  bool mVisible = false;
  int mErrMsg = 0;
};
