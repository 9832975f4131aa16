/*
 * Turns cursor-style commands into calls on one open office::Document. NewDoc and OpenDoc set
 * Application1, which owns the document, together with Selection1, a plain pointer to the same
 * object; until then the commands find null and give up. GotoLine records the line it reached in
 * mLine, and MoveRight and MoveToCurrentLineEnd use that record to look up named places in
 * mPlaces. The other moves and selections call Forget, so that a stale line is not looked up. At
 * the end, mVisible and mQuit decide whether the destructor still has to save and open the file
 * for the user.
 */
#include "documents/word/VBWordOper.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/UserDocuments.h"
#include "foundation/VBApi.h"
#include "foundation/VBFile.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/win/Shell.h"

using office::Position;
using office::Status;

VBWordOper::~VBWordOper() {
  // QuitWord and HandOver set mQuit, so a document they have dealt with is not opened again here.
  if (!mVisible || mQuit || !Application1 || !Application1->IsOpen()) return;
  // A failed save opens nothing, since the file on disk would lack the latest edits.
  if (Application1->Save()) win::ShellOpen(Application1->Path());
}

Status VBWordOper::NoDocument() const {
  return Status::Fail(office::ErrNoDocument, QStringLiteral("没有打开的Word文档"));
}

// With duplicate entries the first one wins. The pointer leads into mPlaces, so it is good only
// until SetPlaces replaces the table.
const WordPlace* VBWordOper::FindPlace(int line, int character) const {
  for (const WordPlace& p : mPlaces)
    if (p.line == line && p.character == character) return &p;
  return nullptr;
}

Status VBWordOper::GotoPlace(const QString& name) {
  if (!Selection1) return NoDocument();
  // The table gives no way back from a name to a line here, so the recorded line is dropped;
  // otherwise a later MoveRight would look up characters of the line left behind.
  Forget();
  return Selection1->GotoPlace(name);
}

Status VBWordOper::NewDoc() {
  // Built in a local first: if New fails, the previous document, its selection and the flags stay
  // as they were.
  auto doc = std::make_shared<office::Document>();
  if (Status s = doc->New(); !s) return s;
  Application1 = doc;
  // Must change together with Application1. Selection1 owns nothing and would dangle once the old
  // document is released.
  Selection1 = doc.get();
  mVisible = mQuit = false;
  Forget();
  return Status::Ok();
}

Status VBWordOper::OpenDoc(const QString& path) {
  auto doc = std::make_shared<office::Document>();
  if (Status s = doc->Open(path); !s) return s;
  Application1 = doc;
  Selection1 = doc.get();
  // A visibility or quit set for the previous document does not carry over to this one. The places
  // given to SetPlaces do stay.
  mVisible = mQuit = false;
  Forget();
  return Status::Ok();
}

Status VBWordOper::Save() { return Application1 ? Application1->Save() : NoDocument(); }

Status VBWordOper::SaveAs(const QString& path) { return Application1 ? Application1->SaveAs(path) : NoDocument(); }

Status VBWordOper::CloseDoc() {
  if (!Application1) return NoDocument();
  if (Status s = Application1->Save(); !s) return s;
  // Clearing the flag is what keeps the destructor from opening the document. After a failed save
  // it is left as it was.
  mVisible = false;
  return Status::Ok();
}

Status VBWordOper::QuitWord() {
  if (!Application1) return NoDocument();
  // A new document never saved has nowhere to go, as Word would ask.
  if (!Application1->Path().isEmpty())
    if (Status s = Application1->Save(); !s) return s;
  // Outranks mVisible in the destructor, and only NewDoc and OpenDoc clear it again.
  mQuit = true;
  return Status::Ok();
}

Status VBWordOper::SetVisible(bool flag) {
  if (!Application1) return NoDocument();
  // Showing means opening a file by its path, so a document without one is refused. Passing false
  // needs no path.
  if (flag && Application1->Path().isEmpty())
    return Status::Fail(office::ErrArgument, QStringLiteral("文档还没有文件名，不能显示"));
  mVisible = flag;
  return Status::Ok();
}

Status VBWordOper::HandOver(bool& opened) {
  opened = false;
  if (!Application1) return NoDocument();
  if (Application1->Path().isEmpty())
    return Status::Fail(office::ErrArgument, QStringLiteral("文档还没有文件名，不能显示"));
  if (Status s = Application1->Save(); !s) return s;
  // Set before the launch and whatever its outcome, so the destructor does not try a second time.
  // The result is Ok even when no application took the file; the caller has to look at `opened`.
  mQuit = true;
  opened = myVBApi().RunFile(Application1->Path());
  return Status::Ok();
}

void VBWordOper::SayWhere(const QString& path) {
  vb::MsgBox(QStringLiteral("文档已保存为：\n") + QDir::toNativeSeparators(path) +
                 QStringLiteral("\n没有能打开它的应用程序，请用Word或WPS打开它。"),
             vb::vbInformation, QStringLiteral("提示"));
}

QString VBWordOper::UserDocumentPath(const QStringList& nameParts) {
  // The leading :: selects the free function; a plain call would find this one-argument member
  // first.
  return ::UserDocumentPath(nameParts, QStringLiteral(".docx"));
}

Status VBWordOper::DeleteTable(int table) { return Application1 ? Application1->DeleteTable(table) : NoDocument(); }

Status VBWordOper::AddText(const QString& text, bool SetStyle, const QString& fontName, int fontSize, int bold,
                           int underline, int alignment) {
  if (!Selection1) return NoDocument();
  if (SetStyle) {
    // Checked before anything is applied, so a bad alignment neither changes the formatting nor
    // types the text. Without SetStyle the value is ignored, as are the font arguments.
    if (alignment < 0 || alignment > 4)
      return Status::Fail(office::ErrArgument, QStringLiteral("段落对齐方式无效: %1").arg(alignment));
    Selection1->SetAlignment(office::Align(alignment));
    // Any nonzero bold or underline becomes 1, so the -1 that callers pass for bold turns it on.
    // The format has to be set before TypeText for the new text to take it.
    Selection1->SetTypingFormat(office::RunFormat::Font(fontName, fontSize, bold != 0 ? 1 : 0, underline != 0 ? 1 : 0));
  }
  return Selection1->TypeText(text);
}

Status VBWordOper::AddPicture(const QString& path) {
  if (!Selection1) return NoDocument();
  // A missing picture counts as success, so a writer can go on without it. A folder at that path
  // is passed over too.
  if (!QFileInfo(path).isFile()) return Status::Ok();
  return Selection1->InsertPicture(path);
}

Status VBWordOper::AddPictureData(const QByteArray& png) {
  if (!Selection1) return NoDocument();
  if (png.isEmpty()) return Status::Ok();
  return Selection1->InsertPictureData(png);
}

Status VBWordOper::SelectTableUnit(int table, int row, int column) {
  if (!Selection1) return NoDocument();
  Forget();
  return Selection1->SelectCell(table, row, column);
}

Status VBWordOper::AddTextToTable(const QString& text, int table, int row, int column, bool SetStyle,
                                  const QString& fontName, int fontSize, int bold, int underline, int alignment) {
  // Stops when the cell cannot be selected, so the text does not land wherever the insertion point
  // was before.
  if (Status s = SelectTableUnit(table, row, column); !s) return s;
  return AddText(text, SetStyle, fontName, fontSize, bold, underline, alignment);
}

Status VBWordOper::AddTableRow(int table) { return Application1 ? Application1->AppendRow(table) : NoDocument(); }

Status VBWordOper::AddNewPage() { return Selection1 ? Selection1->InsertPageBreak() : NoDocument(); }

void VBWordOper::GotoLine(int line) {
  if (!Selection1) return;
  // A table entry for character 0 of the line comes first. If there is none, or the document
  // cannot reach its name, the line is taken as a paragraph number instead.
  if (const WordPlace* p = FindPlace(line, 0); p && Selection1->GotoPlace(p->name)) {
    mLine = line;
    mCharacter = 0;
    return;
  }
  Selection1->SetInsertionPoint({std::max(0, line - 1), 0});
  if (line - 1 >= Selection1->ParagraphCount()) Selection1->SetInsertionPoint(Selection1->PositionAt(Selection1->StoryLength()));
  mLine = line;
  mCharacter = 0;
}

Status VBWordOper::MoveRight(int count) {
  if (!Selection1) return NoDocument();
  // Looks up the total distance from the line's start, not the single step: GotoLine(5),
  // MoveRight(3), MoveRight(4) ends by asking for place (5, 7).
  if (mLine > 0)
    if (const WordPlace* p = FindPlace(mLine, mCharacter + count)) {
      const int line = mLine, character = mCharacter + count;
      if (Status s = Selection1->GotoPlace(p->name); !s) return s;
      mLine = line;
      mCharacter = character;
      return Status::Ok();
    }
  // Taken before count is reduced below, and kept even though this step had no table entry, so a
  // later step can still hit a named place further along the line.
  const int line = mLine, character = mCharacter + count;
  // A selection collapses to its end, which counts as one move.
  int from = Selection1->CharIndex(Selection1->SelectionEnd());
  // With characters 10 to 14 selected, MoveRight(3) spends one move on reaching 14 and ends at 16.
  if (!(Selection1->Anchor() == Selection1->Active()) && count > 0) --count;
  Selection1->SetInsertionPoint(Selection1->PositionAt(std::min(from + count, Selection1->StoryLength() - 1)));
  mLine = line;
  mCharacter = character;
  return Status::Ok();
}

Status VBWordOper::MoveLeft(int count) {
  if (!Selection1) return NoDocument();
  Forget();
  int from = Selection1->CharIndex(Selection1->SelectionStart());
  // The mirror of MoveRight: with 10 to 14 selected, MoveLeft(3) collapses to 10 first and ends at
  // 8.
  if (!(Selection1->Anchor() == Selection1->Active()) && count > 0) --count;
  Selection1->SetInsertionPoint(Selection1->PositionAt(from - count));
  return Status::Ok();
}

Status VBWordOper::MoveUp(int count) {
  if (!Selection1) return NoDocument();
  Forget();
  // Going up starts from the selection's start, while MoveDown starts from its end.
  const Position p = Selection1->SelectionStart();
  Selection1->SetInsertionPoint({std::max(0, p.paragraph - count), p.offset});
  return Status::Ok();
}

Status VBWordOper::MoveDown(int count) {
  if (!Selection1) return NoDocument();
  Forget();
  const Position p = Selection1->SelectionEnd();
  Selection1->SetInsertionPoint({std::min(Selection1->ParagraphCount() - 1, p.paragraph + count), p.offset});
  return Status::Ok();
}

Status VBWordOper::MoveToCurrentLineStart() {
  if (!Selection1) return NoDocument();
  Forget();
  // When the selection spans several paragraphs, the current line is the one holding its moving
  // end.
  Selection1->SetInsertionPoint({Selection1->Active().paragraph, 0});
  return Status::Ok();
}

Status VBWordOper::MoveToCurrentLineEnd() {
  if (!Selection1) return NoDocument();
  // The recorded line is kept after a hit, unlike in the fallback below, which takes the end of
  // the active paragraph.
  if (mLine > 0)
    if (const WordPlace* p = FindPlace(mLine, LineEnd)) {
      const int line = mLine;
      if (Status s = Selection1->GotoPlace(p->name); !s) return s;
      mLine = line;
      return Status::Ok();
    }
  Forget();
  const int para = Selection1->Active().paragraph;
  Selection1->SetInsertionPoint({para, Selection1->ParagraphLength(para)});
  return Status::Ok();
}

Status VBWordOper::SelectToCurrentLineStart() {
  if (!Selection1) return NoDocument();
  Forget();
  // The anchor stays put, even in another paragraph; only the moving end goes to the start of its
  // own.
  Selection1->Select(Selection1->Anchor(), {Selection1->Active().paragraph, 0});
  return Status::Ok();
}

Status VBWordOper::SelectToCurrentLineEnd() {
  if (!Selection1) return NoDocument();
  Forget();
  const int para = Selection1->Active().paragraph;
  Selection1->Select(Selection1->Anchor(), {para, Selection1->ParagraphLength(para)});
  return Status::Ok();
}

Status VBWordOper::SelectCurrentLine() {
  // Collapsing to the start first puts the anchor there, so the second call selects from the start
  // to the end of the same paragraph. That end stops short of the next paragraph, unlike
  // SelectCurrentParagraph.
  if (Status s = MoveToCurrentLineStart(); !s) return s;
  return SelectToCurrentLineEnd();
}

Status VBWordOper::MoveToDocStart() {
  if (!Selection1) return NoDocument();
  Forget();
  Selection1->SetInsertionPoint({0, 0});
  return Status::Ok();
}

Status VBWordOper::MoveToDocEnd() {
  if (!Selection1) return NoDocument();
  Forget();
  Selection1->SetInsertionPoint(Selection1->PositionAt(Selection1->StoryLength()));
  return Status::Ok();
}

Status VBWordOper::SelectToDocStart() {
  if (!Selection1) return NoDocument();
  Forget();
  Selection1->Select(Selection1->Anchor(), {0, 0});
  return Status::Ok();
}

Status VBWordOper::SelectToDocEnd() {
  if (!Selection1) return NoDocument();
  Forget();
  Selection1->Select(Selection1->Anchor(), Selection1->PositionAt(Selection1->StoryLength()));
  return Status::Ok();
}

Status VBWordOper::SelectDocAll() {
  if (!Selection1) return NoDocument();
  Forget();
  Selection1->Select({0, 0}, Selection1->PositionAt(Selection1->StoryLength()));
  return Status::Ok();
}

// Up by a paragraph: to the start of the paragraph, or of the one before
// when already at a start.
Status VBWordOper::ParagraphStart(bool extend) {
  if (!Selection1) return NoDocument();
  Forget();
  // Extending continues from the moving end, so repeated calls grow the selection paragraph by
  // paragraph; a plain move leaves from the selection's start.
  const Position from = extend ? Selection1->Active() : Selection1->SelectionStart();
  const Position to = from.offset > 0 ? Position{from.paragraph, 0} : Position{std::max(0, from.paragraph - 1), 0};
  Selection1->Select(extend ? Selection1->Anchor() : to, to);
  return Status::Ok();
}

// Down by a paragraph: to the start of the next one (the end of the last).
Status VBWordOper::ParagraphEnd(bool extend) {
  if (!Selection1) return NoDocument();
  Forget();
  const Position from = extend ? Selection1->Active() : Selection1->SelectionEnd();
  const Position to = from.paragraph + 1 < Selection1->ParagraphCount()
                          ? Position{from.paragraph + 1, 0}
                          : Position{from.paragraph, Selection1->ParagraphLength(from.paragraph)};
  // Passing `to` for both ends gives a bare insertion point.
  Selection1->Select(extend ? Selection1->Anchor() : to, to);
  return Status::Ok();
}

Status VBWordOper::MoveToCurrentParagraphStart() { return ParagraphStart(false); }
Status VBWordOper::MoveToCurrentParagraphEnd() { return ParagraphEnd(false); }
Status VBWordOper::SelectToCurrentParagraphStart() { return ParagraphStart(true); }
Status VBWordOper::SelectToCurrentParagraphEnd() { return ParagraphEnd(true); }

Status VBWordOper::SelectCurrentParagraph() {
  if (!Selection1) return NoDocument();
  const Position at = Selection1->SelectionStart();
  // Sets the anchor for ParagraphEnd(true), which extends to the start of the next paragraph and
  // also forgets the recorded line.
  Selection1->SetInsertionPoint({at.paragraph, 0});
  return ParagraphEnd(true);
}

Status VBWordOper::DisplaySelectionStartAndEnd() {
  if (!Selection1) return NoDocument();
  const int start = Selection1->CharIndex(Selection1->SelectionStart());
  const int end = Selection1->CharIndex(Selection1->SelectionEnd());
  vb::MsgBox(QStringLiteral("第") + QString::number(start) + QStringLiteral("个字符至第") + QString::number(end) +
             QStringLiteral("个字符"));
  return Status::Ok();
}

Status VBWordOper::DeleteCurrentLine() {
  if (Status s = SelectCurrentLine(); !s) return s;
  // Selection1 cannot be null here, since SelectCurrentLine has already failed in that case.
  return Selection1->DeleteSelection();
}

Status VBWordOper::DeleteCurrentParagraph() {
  if (Status s = SelectCurrentParagraph(); !s) return s;
  return Selection1->DeleteSelection();
}
