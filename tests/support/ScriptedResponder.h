#pragma once
// A responder for tests: answers message boxes and input boxes in the order
// they were scripted, records every prompt, and fails the test on a box that
// was not scripted or whose prompt is not the one expected. Installed for its
// lifetime; at its end, answers left unused fail the test too. Whether a box
// changes stored values is what the program declares (vb::vbChangesStored),
// never guessed from its words: Changes() scripts a box that must be so
// declared, Enter() answers as the Enter key would.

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
    // The program declared that 是 (确定) removes or replaces stored values.
    bool ChangesStored() const { return (buttons & vb::vbChangesStored) != 0; }
  };

  ScriptedResponder();
  ~ScriptedResponder() override;
  ScriptedResponder(const ScriptedResponder&) = delete;
  ScriptedResponder& operator=(const ScriptedResponder&) = delete;

  // The next message box is answered with `result` (vb::vbOK, vb::vbYes, …);
  // when `prompt` is given, the box must show exactly that text.
  ScriptedResponder& Msg(int result, const QString& prompt = QString());
  // As Msg, and the box must be declared vb::vbChangesStored.
  ScriptedResponder& Changes(int result, const QString& prompt = QString());
  // The next message box is answered as Enter answers it: vb::DefaultAnswer.
  ScriptedResponder& Enter(const QString& prompt = QString());
  // The next input box is answered with `text`, or cancelled.
  ScriptedResponder& Input(const QString& text, const QString& prompt = QString());
  ScriptedResponder& CancelInput(const QString& prompt = QString());

  const std::vector<Prompt>& Prompts() const { return mPrompts; }
  QStringList PromptTexts() const;
  // Number of scripted answers not used yet.
  size_t Pending() const { return mAnswers.size(); }

  int MsgBox(const QString& prompt, int buttons, const QString& title) override;
  QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                   bool* cancelled) override;

 private:
  struct Answer {
    bool input = false;
    bool cancel = false;
    int result = vb::vbOK;  // kEnter: the box's default answer
    bool changes = false;   // the box must be declared vb::vbChangesStored
    QString text;
    QString prompt;
  };
  static constexpr int kEnter = -1;
  std::deque<Answer> mAnswers;
  std::vector<Prompt> mPrompts;
  vb::Responder* mBefore = nullptr;
};

}  // namespace testing_support
