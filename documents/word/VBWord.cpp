/*
 * Edits a Word document held in memory and, when it is marked visible, saves it and opens it on
 * the desktop at the end. OpenWord has to come before OpenDoc, which creates or loads the document
 * the other operations work on. Text and pictures go in at the document's selection, so searching,
 * moving and typing act on one shared cursor. Pictures arrive as PNG files, either straight from a
 * path or by way of the clipboard. HandOver ends the work for a visible document, called directly,
 * by QuitWord or by the destructor, while CloseDoc drops the document without saving.
 */
#include "documents/word/VBWord.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "documents/word/VBWordOper.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "platform/vb/App.h"
#include "platform/vb/FileModes.h"
#include "platform/win/Shell.h"

using office::Position;
using office::Status;

namespace {

// The image as a PNG file of its own in TEMP; "" when it cannot be written.
QString SavedPng(const QImage& image) {
  if (image.isNull()) return {};
  // The image goes through a file because the document's InsertPicture is given a path. The folder
  // is made first, since the save cannot create it.
  const QString folder = vb::App::Path() + QStringLiteral("/TEMP");
  QDir().mkpath(folder);
  const QString out = myVBFile().NotRepeatFilePath(folder + QStringLiteral("/WordPicture.png"));
  return image.save(out, "PNG") ? out : QString();
}

// A picture file as the PNG the document takes: PNG files as they are,
// others converted into TEMP. "" when the file is no picture.
QString AsPng(const QString& path) {
  // The suffix alone decides here: a .png or .PNG path is passed on unread, so a bad file under
  // that name shows up only when the document inserts it. Other files are decoded by QImage, and a
  // failed decode gives a null image and so "".
  if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) return path;
  return SavedPng(QImage(path));
}

QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

QString PictureFilter() { return QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)|*.JPG;*.BMP;*.GIF"); }

}  // namespace

VBWord::VBWord(QObject* parent) : QObject(parent) {}

VBWord::~VBWord() {
  // HandOver and CloseDoc clear mVisible, so a document already handed over or dropped is not
  // saved and opened a second time here.
  if (!mVisible || !mDoc || !mDoc->IsOpen()) return;
  bool opened = false;
  HandOver(QStringLiteral("Word"), opened);
}

// The code is stored before the signal goes out, so a directly connected slot can already read it
// through ErrMsg. Without `raise` the code is the only trace of the failure.
void VBWord::Fail(int code, bool raise) {
  mErrMsg = code;
  if (raise) Q_EMIT HaveError();
}

Status VBWord::NoDocument() const {
  return Status::Fail(office::ErrNoDocument, QStringLiteral("没有打开的Word文档"));
}

// ---- Opening and closing ----------------------------------------------------

void VBWord::OpenWord() { mWordOpen = true; }

void VBWord::OpenDoc(bool view) {
  // The new document is built aside and moved into mDoc only after it has opened, so a failure
  // leaves an earlier document and its visible flag as they were. Without OpenWord the first
  // branch fails before either New or Open is tried.
  auto doc = std::make_unique<office::Document>();
  const Status s = !mWordOpen              ? Status::Fail(office::ErrNoDocument, {})
                   : TemplateDoc.isEmpty() ? doc->New()
                                           : doc->Open(TemplateDoc);
  if (!s) {
    Fail(4, true);
    return;
  }
  mDoc = std::move(doc);
  mVisible = view;
}

void VBWord::CloseDoc() {
  if (!mDoc) {
    Fail(3, false);
    return;
  }
  mDoc.reset();
  mVisible = false;
}

void VBWord::QuitWord() {
  if (!mDoc) return;
  if (mVisible) {
    bool opened = false;
    HandOver(QStringLiteral("Word"), opened);
  }
  mDoc.reset();
  mVisible = false;
}

void VBWord::SavetoDoc() {
  if (NewDoc.isEmpty()) {
    Fail(2, true);
    return;
  }
  if (!mDoc || !mDoc->SaveAs(NewDoc)) Fail(3, true);
}

void VBWord::Save() {
  // Unlike SavetoDoc, this needs a document that already has a path; a new one never saved ends in
  // code 3 and the signal.
  if (!mDoc || mDoc->Path().isEmpty() || !mDoc->Save()) Fail(3, true);
}

// Saving comes before opening because the desktop application reads the file, not the document in
// memory. A document that has a path is saved back to it and `name` is not used. The path is
// returned even when no application took the file, so the caller has to look at `opened` as well.
QString VBWord::HandOver(const QString& name, bool& opened) {
  opened = false;
  if (!mDoc) return {};
  const Status s = mDoc->Path().isEmpty()
                       ? mDoc->SaveAs(VBWordOper::UserDocumentPath({name}))
                       : mDoc->Save();
  // Cleared before the status is looked at, so that even after a failed save the destructor does
  // not hand the document over again.
  mVisible = false;
  if (!s) {
    Fail(3, true);
    return {};
  }
  opened = win::ShellOpen(mDoc->Path());
  return mDoc->Path();
}

// ---- Search and replace -------------------------------------------------------

int VBWord::FindFrom(const QString& text, int from) const {
  if (!mDoc || text.isEmpty()) return -1;
  // The story with one character per paragraph mark, as CharIndex counts.
  const QString story = mDoc->Paragraphs().join(u'\r');
  return story.indexOf(text, qMax(0, from), Qt::CaseInsensitive);
}

void VBWord::SelectMatch(int index, int length) {
  mDoc->Select(mDoc->PositionAt(index), mDoc->PositionAt(index + length));
}

bool VBWord::FindThis(const QString& FindStr) {
  if (FindStr.isEmpty()) {
    Fail(2, false);
    return false;
  }
  const int at = FindFrom(FindStr, 0);
  if (at < 0) return false;
  SelectMatch(at, int(FindStr.size()));
  return true;
}

int VBWord::ReplaceChar(const QString& FindStr, const QString& RepStr, int limit) {
  if (FindStr.isEmpty()) {
    Fail(2, true);
    return 0;
  }
  if (!mDoc) return 0;
  if (limit <= 0) {
    // Every occurrence, as Word's replace-all from the selection: from the
    // selection to the end, then, as the search wraps, from the start to
    // where it began. Each search goes on after the text put in, which is
    // never searched again.
    const int find = int(FindStr.size()), put = int(RepStr.size());
    // Read before the first SelectMatch, which moves the selection and would lose the starting
    // point.
    int begin = mDoc->CharIndex(mDoc->SelectionStart());
    for (int at = FindFrom(FindStr, begin); at >= 0; at = FindFrom(FindStr, at + put)) {
      SelectMatch(at, find);
      if (!mDoc->TypeText(RepStr)) return 0;
    }
    // Only matches that end at or before the starting point count, so one that straddles it is
    // left alone. The starting point moves with each change of length. With "aXbX", "X" replaced
    // by "YY" and a start at 2, the first loop makes "aXbYY"; here the match at 1 passes as 1 + 1
    // <= 2, the text becomes "aYYbYY" and the start moves to 3.
    for (int at = FindFrom(FindStr, 0); at >= 0 && at + find <= begin; at = FindFrom(FindStr, at + put)) {
      SelectMatch(at, find);
      if (!mDoc->TypeText(RepStr)) return 0;
      begin += put - find;
    }
    return 0;
  }
  int made = 0;
  // Each round searches from the start again, so a replacement that contains FindStr is found once
  // more and the limit ends the loop. Replacing "a" by "aa" in "a" with limit 3 gives "aaaa" and
  // returns 3.
  while (made < limit) {
    const int at = FindFrom(FindStr, 0);
    if (at < 0) break;
    SelectMatch(at, int(FindStr.size()));
    if (!mDoc->TypeText(RepStr)) break;
    ++made;
  }
  return made;
}

int VBWord::ReplacePic(const QString& FindStr, int limit) {
  if (PicFile.isEmpty()) {
    Fail(2, false);
    return 0;
  }
  if (!mDoc || FindStr.isEmpty()) return 0;
  int placed = 0;
  // Each round removes the match it found, so with a limit of 0 or less the loop ends when no
  // match is left. A round counts only after its picture is in.
  while (limit <= 0 || placed < limit) {
    const int at = FindFrom(FindStr, 0);
    if (at < 0) break;
    SelectMatch(at, int(FindStr.size()));
    if (!mDoc->DeleteSelection() || !InsertPictureFile(PicFile)) break;
    ++placed;
  }
  return placed;
}

bool VBWord::GetPic(const QByteArray& PicData, const QString& fileName) {
  if (fileName.isEmpty()) {
    Fail(2, true);
    return false;
  }
  QFile f(fileName);
  // The mode is asked for before the open, which creates or empties the file, and is applied to
  // the open handle before the bytes are written.
  const vb::FileModes::Mode mode = vb::FileModes::For(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    Fail(3, false);
    return false;
  }
  vb::FileModes::Give(f.handle(), mode);
  f.write(PicData);
  f.close();
  PicFile = fileName;
  return true;
}

// ---- Moving and whole-document operations -------------------------------------

Status VBWord::DeleteToEnd() {
  if (!mDoc) return NoDocument();
  mDoc->Select(mDoc->SelectionStart(), mDoc->PositionAt(mDoc->StoryLength()));
  return mDoc->DeleteSelection();
}

Status VBWord::MoveEnd() {
  if (!mDoc) return NoDocument();
  mDoc->SetInsertionPoint(mDoc->PositionAt(mDoc->StoryLength()));
  return Status::Ok();
}

void VBWord::GotoLine(int LineTime) {
  if (!mDoc || LineTime < 1) return;
  // A number past the end is cut to the last paragraph: 10 in a document of 4 gives min(10, 4) - 1
  // = 3, the zero-based index of the fourth.
  const int paragraph = qMin(LineTime, mDoc->ParagraphCount()) - 1;
  mDoc->SetInsertionPoint(Position{paragraph, 0});
}

Status VBWord::AddNewPage() { return mDoc ? mDoc->InsertPageBreak() : NoDocument(); }

Status VBWord::WordCopy() {
  if (!mDoc) return NoDocument();
  // The clipboard text separates paragraphs with "\r\n", while the story used for searching has a
  // single "\r".
  Clipboard()->setText(mDoc->Paragraphs().join(QStringLiteral("\r\n")));
  mDoc->SetInsertionPoint(Position{});
  return Status::Ok();
}

Status VBWord::WordDel() {
  if (!mDoc) return NoDocument();
  mDoc->Select(Position{}, mDoc->PositionAt(mDoc->StoryLength()));
  const Status s = mDoc->DeleteSelection();
  mDoc->SetInsertionPoint(Position{});
  return s;
}

Status VBWord::WordCut() {
  // The deletion runs only after the copy has succeeded, so the text is on the clipboard before it
  // leaves the document.
  if (Status s = WordCopy(); !s) return s;
  return WordDel();
}

Status VBWord::WordPaste() {
  if (!mDoc) return NoDocument();
  const QMimeData* data = Clipboard()->mimeData();
  // A picture wins over text when the clipboard holds both. That path also empties the clipboard,
  // whereas pasted text stays on it.
  if (data && data->hasImage()) return PastePicture();
  return mDoc->TypeText(Clipboard()->text());
}

// ---- Text and pictures --------------------------------------------------------

Status VBWord::AddParagraph() { return mDoc ? mDoc->TypeText(QStringLiteral("\r")) : NoDocument(); }

void VBWord::AddText(const QString& text, int alignment, const QString& fontName, int fontSize,
                     int bold, int underline) {
  // The range check guards the cast to office::Align below; another alignment value means that
  // nothing is typed at all.
  if (!mDoc || alignment < 0 || alignment > 3) return;
  mDoc->SetAlignment(office::Align(alignment));
  office::RunFormat format;
  if (bold != -1) format.bold = bold != 0 ? 1 : 0;
  // The name is set for both the Latin and the East Asian font, so mixed Chinese and Latin text
  // comes out in the same face.
  if (!fontName.isEmpty()) format.asciiFont = format.eastAsiaFont = fontName;
  if (fontSize != -1 && fontSize > 0) format.size = fontSize;
  format.underline = underline != 0 ? 1 : 0;
  mDoc->SetTypingFormat(format);
  mDoc->TypeText(text);
}

QString VBWord::ChosenFile(const QString& path, bool SelectPath, const QString& filter) {
  QString file = path;
  if (file.isEmpty() && SelectPath)
    file = myVBDialog().OpenDialog(QStringLiteral("所有文件"), QStringLiteral("*"), filter,
                                   QStringLiteral("请选择打开文件的位置"), 0, vb::App::Path(), QString());
  // A path that names no existing file gives "" just as a dialog without a choice does. The
  // callers treat that as nothing to insert and return Ok, not a failure.
  return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

Status VBWord::InsertPictureFile(const QString& path) {
  const QString png = AsPng(path);
  if (png.isEmpty()) return Status::Fail(office::ErrFormat, QStringLiteral("不是图片文件：") + path);
  return mDoc->InsertPicture(png);
}

Status VBWord::AddFile(const QString& path, bool SelectPath) {
  if (!mDoc) return NoDocument();
  const QString file =
      ChosenFile(path, SelectPath, QStringLiteral("常用文本文件(*.TXT;*.JLQ;*.GPS;*.DOC)|*.TXT;*.JLQ;*.GPS;*.DOC"));
  if (file.isEmpty()) return Status::Ok();
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QStringLiteral("doc") || suffix == QStringLiteral("docx")) {
    office::Document other;
    if (Status s = other.Open(file); !s) return s;
    // Only the paragraph text of the other document is taken over; its formatting and pictures are
    // not.
    return mDoc->TypeText(other.Paragraphs().join(u'\r'));
  }
  return mDoc->TypeText(myVBFile().InputText(file).join(u'\r'));
}

Status VBWord::AddPicture(const QString& path, bool SelectPath) {
  if (!mDoc) return NoDocument();
  const QString file = ChosenFile(path, SelectPath, PictureFilter());
  if (file.isEmpty()) return Status::Ok();
  return InsertPictureFile(file);
}

Status VBWord::AddPicture2(QString& path, bool SelectPath) {
  if (!mDoc) return NoDocument();
  const QString file = ChosenFile(path, SelectPath, PictureFilter());
  // Written back only when the caller passed an empty path, so a given path is never changed.
  if (path.isEmpty() && !file.isEmpty()) path = file;
  if (file.isEmpty()) return Status::Ok();
  // Emptied first so that an unreadable file cannot bring in an older picture; PastePicture then
  // finds none and types an empty paragraph.
  Clipboard()->clear();
  const QImage image(file);
  if (!image.isNull()) Clipboard()->setImage(image);
  return PastePicture();
}

Status VBWord::PastePicture() {
  if (!mDoc) return NoDocument();
  const QImage image = Clipboard()->image();
  Status s = Status::Fail(office::ErrFormat, QStringLiteral("剪贴板上没有图片"));
  if (const QString png = SavedPng(image); !png.isEmpty()) {
    // The picture floats in a paragraph of its own: text typed later goes
    // into the next paragraph and never carries the picture along.
    if (s = mDoc->TypeText(QStringLiteral("\r")); s) {
      // Typing the mark has moved the cursor into the following paragraph, so the picture belongs
      // at the end of the one before. If the cursor is now in paragraph 5, the picture goes to the
      // end of paragraph 4 and the cursor returns to the start of 5.
      const int next = mDoc->SelectionStart().paragraph;
      mDoc->SetInsertionPoint(office::Position{next - 1, mDoc->ParagraphLength(next - 1)});
      s = mDoc->InsertPicture(png);
      mDoc->SetInsertionPoint(office::Position{next, 0});
      Clipboard()->clear();
      return s;
    }
  }
  Clipboard()->clear();
  // An empty paragraph takes the picture's place.
  return mDoc->TypeText(QStringLiteral("\r"));
}

Status VBWord::AddTextToTable(const QString& text, int table, int row, int column, int, const QString&,
                              int, int, int) {
  if (!mDoc) return NoDocument();
  // Selecting the cell first makes the typed text replace its content; a cell that cannot be
  // selected returns its error with nothing typed.
  if (Status s = mDoc->SelectCell(table, row, column); !s) return s;
  return mDoc->TypeText(text);
}

void VBWord::AddPictureToTable(const QString& path, int table, int row, int column) {
  if (!mDoc || !mDoc->SelectCell(table, row, column)) return;
  // Reduces the cell selection to its start, so the picture goes in at a point and not over the
  // selected content.
  mDoc->SetInsertionPoint(mDoc->SelectionStart());
  InsertPictureFile(path);
}
