#pragma once
// A responder for tests: answers message boxes and input boxes in the order
// they were scripted, records every prompt, and fails the test on a box that
// was not scripted or whose prompt is not the one expected. Installed for its
// lifetime; at its end, answers left unused fail the test too. A question
// whose 是 deletes, clears, replaces or overwrites (its text names it) fails
// the test unless 否 is its default button.

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "platform/vb/Interaction.h"

namespace testing_support {

class ScriptedResponder final : public vb::Responder {
 public:
  struct Prompt {
    bool input = false;  // an input box rather than a message box
    QString prompt;
    int buttons = 0;
    QString title;
  };

  ScriptedResponder();
  ~ScriptedResponder() override;
  ScriptedResponder(const ScriptedResponder&) = delete;
  ScriptedResponder& operator=(const ScriptedResponder&) = delete;

  // The next message box is answered with `result` (vb::vbOK, vb::vbYes, …);
  // when `prompt` is given, the box must show exactly that text.
  ScriptedResponder& Msg(int result, const QString& prompt = QString());
  // The next input box is answered with `text`, or cancelled.
  ScriptedResponder& Input(const QString& text, const QString& prompt = QString());
  ScriptedResponder& CancelInput(const QString& prompt = QString());

  const std::vector<Prompt>& Prompts() const { return mPrompts; }
  QStringList PromptTexts() const;
  // Number of scripted answers not used yet.
  size_t Pending() const { return mAnswers.size(); }

  // A Yes/No (Cancel) box whose text names a deletion, a clearing, a
  // replacement or an overwrite: 是 loses data.
  static bool YesLosesData(const QString& prompt, int buttons);

  int MsgBox(const QString& prompt, int buttons, const QString& title) override;
  QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                   bool* cancelled) override;

 private:
  struct Answer {
    bool input = false;
    bool cancel = false;
    int result = vb::vbOK;
    QString text;
    QString prompt;
  };
  std::deque<Answer> mAnswers;
  std::vector<Prompt> mPrompts;
  vb::Responder* mBefore = nullptr;
};

}  // namespace testing_support
