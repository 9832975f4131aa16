#pragma once
// A dialog responder for tests: answers the common dialogs in the order they
// were scripted, records every request, and fails the test on a dialog that
// was not scripted or is of another kind than the next answer. Installed for
// its lifetime; answers left unused at its end fail the test too.

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "platform/ctl/CommonDialog.h"

namespace testing_support {

class ScriptedDialogs final : public ctl::DialogResponder {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // The next open dialog picks these files (full paths).
  ScriptedDialogs& Open(const QStringList& files, int filterIndex = 0);
  ScriptedDialogs& Open(const QString& file) { return Open(QStringList{file}); }
  ScriptedDialogs& Save(const QString& file, int filterIndex = 0);
  ScriptedDialogs& Color(qint64 color);
  ScriptedDialogs& Font(const QString& name, double size, bool bold = false, bool italic = false,
                        bool underline = false, bool strikethru = false, qint64 color = 0);
  ScriptedDialogs& Folder(const QString& folder);
  // The next print dialog is confirmed on `printer` ("": printing to the PDF
  // file `file`, "" the file proposed); 0 keeps what was proposed.
  ScriptedDialogs& Print(const QString& printer, const QString& file = QString(),
                         int orientation = 0, int copies = 0);
  // The next dialog, of this kind, is cancelled.
  ScriptedDialogs& Cancel(ctl::DialogKind kind);

  const std::vector<ctl::DialogRequest>& Requests() const { return mRequests; }
  size_t Pending() const { return mAnswers.size(); }

  ctl::DialogAnswer Answer(const ctl::DialogRequest& request) override;

 private:
  struct Scripted {
    ctl::DialogKind kind;
    ctl::DialogAnswer answer;
  };
  std::deque<Scripted> mAnswers;
  std::vector<ctl::DialogRequest> mRequests;
  ctl::DialogResponder* mBefore = nullptr;
};

// While it lives, dialogs start in no remembered folder and remember none,
// so that a test's dialogs leave nothing to the next test's.
class NoLastFolder final : public ctl::StartFolderRule {
 public:
  NoLastFolder() : mBefore(ctl::SetStartFolderRule(this)) {}
  ~NoLastFolder() override { ctl::SetStartFolderRule(mBefore); }
  NoLastFolder(const NoLastFolder&) = delete;
  NoLastFolder& operator=(const NoLastFolder&) = delete;
  QString StartFolder() override { return QString(); }
  void Used(const QString&) override {}

 private:
  ctl::StartFolderRule* mBefore;
};

}  // namespace testing_support
