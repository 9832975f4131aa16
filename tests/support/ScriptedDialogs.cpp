/*
 * Scripting calls queue a dialog kind with a ready-made answer, and Answer takes from the front of
 * that queue, so a test scripts its dialogs before the code under test shows them. The constructor
 * keeps the responder it displaces and the destructor puts it back, so nested objects must end in
 * reverse order of creation. A mismatch is reported as a non-fatal failure and answered as a
 * cancel, so the calling code runs on.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

const char* KindName(ctl::DialogKind k) {
  switch (k) {
    case ctl::DialogKind::Open: return "open";
    case ctl::DialogKind::Save: return "save";
    case ctl::DialogKind::Color: return "colour";
    case ctl::DialogKind::Font: return "font";
    case ctl::DialogKind::Folder: return "folder";
    case ctl::DialogKind::Print: return "print";
  }
  return "?";
}

}  // namespace

ScriptedDialogs::ScriptedDialogs() { mBefore = ctl::SetDialogResponder(this); }

// The former responder returns first; then each leftover answer adds its own failure, which
// ADD_FAILURE allows in a destructor.
ScriptedDialogs::~ScriptedDialogs() {
  ctl::SetDialogResponder(mBefore);
  for (const Scripted& s : mAnswers)
    ADD_FAILURE() << "scripted " << KindName(s.kind) << " dialog never shown";
}

// Returning the object lets calls chain: Open(file).Cancel(ctl::DialogKind::Color) answers an open
// dialog, then cancels a colour dialog.
ScriptedDialogs& ScriptedDialogs::Open(const QStringList& files, int filterIndex) {
  ctl::DialogAnswer a;
  a.cancelled = false;
  a.files = files;
  a.filterIndex = filterIndex;
  mAnswers.push_back({ctl::DialogKind::Open, a});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Save(const QString& file, int filterIndex) {
  ctl::DialogAnswer a;
  a.cancelled = false;
  a.files = QStringList{file};
  a.filterIndex = filterIndex;
  mAnswers.push_back({ctl::DialogKind::Save, a});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Color(qint64 color) {
  ctl::DialogAnswer a;
  a.cancelled = false;
  a.color = color;
  mAnswers.push_back({ctl::DialogKind::Color, a});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Font(const QString& name, double size, bool bold, bool italic,
                                       bool underline, bool strikethru, qint64 color) {
  ctl::DialogAnswer a;
  a.cancelled = false;
  a.fontName = name;
  a.fontSize = size;
  a.fontBold = bold;
  a.fontItalic = italic;
  a.fontUnderline = underline;
  a.fontStrikethru = strikethru;
  a.color = color;
  mAnswers.push_back({ctl::DialogKind::Font, a});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Folder(const QString& folder) {
  ctl::DialogAnswer a;
  a.cancelled = false;
  // The folder travels as the single entry of `files`, as the file of Save does.
  a.files = QStringList{folder};
  mAnswers.push_back({ctl::DialogKind::Folder, a});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Print(const QString& printer, const QString& file,
                                        int orientation, int copies) {
  ctl::DialogAnswer a;
  a.cancelled = false;
  a.printerName = printer;
  a.outputFile = file;
  a.orientation = orientation;
  a.copies = copies;
  mAnswers.push_back({ctl::DialogKind::Print, a});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Cancel(ctl::DialogKind kind) {
  mAnswers.push_back({kind, ctl::DialogAnswer::Cancel()});
  return *this;
}

ctl::DialogAnswer ScriptedDialogs::Answer(const ctl::DialogRequest& request) {
  // Recorded before the checks, so Requests() also holds dialogs that fail the test.
  mRequests.push_back(request);
  if (mAnswers.empty()) {
    ADD_FAILURE() << "unexpected " << KindName(request.kind)
                  << " dialog: " << request.title.toStdString();
    return ctl::DialogAnswer::Cancel();
  }
  Scripted s = mAnswers.front();
  mAnswers.pop_front();
  // The answer is already off the queue here, so a mismatch uses it up. With Open then Color
  // scripted, a colour dialog shown first is cancelled and consumes the Open; a second colour
  // dialog then gets the Color answer.
  if (s.kind != request.kind) {
    ADD_FAILURE() << "a " << KindName(request.kind) << " dialog was shown where a "
                  << KindName(s.kind) << " dialog was scripted";
    return ctl::DialogAnswer::Cancel();
  }
  return s.answer;
}

}  // namespace testing_support
