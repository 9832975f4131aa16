/*
 * Message boxes and input boxes share one queue, so their relative order is checked too. Each box
 * is recorded first, then compared with the front answer: one of the right type is removed and
 * used, otherwise the queue stays as it is and the box gets a fallback reply. The responder in
 * place before is restored at the end of the object's life.
 */
#include "tests/support/ScriptedResponder.h"

#include <gtest/gtest.h>

namespace testing_support {

ScriptedResponder::ScriptedResponder() { mBefore = vb::SetResponder(this); }

ScriptedResponder::~ScriptedResponder() {
  vb::SetResponder(mBefore);
  for (const Answer& a : mAnswers)
    ADD_FAILURE() << "scripted " << (a.input ? "input box" : "message box")
                  << " never shown: " << a.prompt.toStdString();
}

ScriptedResponder& ScriptedResponder::Msg(int result, const QString& prompt) {
  mAnswers.push_back({false, false, result, false, {}, prompt});
  return *this;
}

ScriptedResponder& ScriptedResponder::Changes(int result, const QString& prompt) {
  mAnswers.push_back({false, false, result, true, {}, prompt});
  return *this;
}

ScriptedResponder& ScriptedResponder::Enter(const QString& prompt) {
  // kEnter is only a marker; MsgBox turns it into a real result, since the default depends on the
  // buttons of the box shown.
  return Msg(kEnter, prompt);
}

ScriptedResponder& ScriptedResponder::Input(const QString& text, const QString& prompt) {
  mAnswers.push_back({true, false, vb::vbOK, false, text, prompt});
  return *this;
}

ScriptedResponder& ScriptedResponder::CancelInput(const QString& prompt) {
  mAnswers.push_back({true, true, vb::vbCancel, false, {}, prompt});
  return *this;
}

QStringList ScriptedResponder::PromptTexts() const {
  QStringList l;
  for (const Prompt& p : mPrompts) l << p.prompt;
  return l;
}

int ScriptedResponder::MsgBox(const QString& prompt, int buttons, const QString& title) {
  mPrompts.push_back({false, prompt, buttons, title});
  if (mAnswers.empty() || mAnswers.front().input) {
    ADD_FAILURE() << "unexpected message box: " << prompt.toStdString();
    // The low three bits give the button set, whatever other flags are added; a box with only OK
    // has no cancel to return.
    return (buttons & 7) == vb::vbOKOnly ? vb::vbOK : vb::vbCancel;
  }
  Answer a = mAnswers.front();
  mAnswers.pop_front();
  // Only a null prompt skips the check; an empty, non-null one demands an empty text.
  if (!a.prompt.isNull()) EXPECT_EQ(prompt.toStdString(), a.prompt.toStdString());
  if (a.changes && !(buttons & vb::vbChangesStored))
    ADD_FAILURE() << "a question that changes stored values not declared so: " << prompt.toStdString();
  return a.result == kEnter ? vb::DefaultAnswer(buttons) : a.result;
}

// The proposed default text is neither recorded nor used in the reply.
QString ScriptedResponder::InputBox(const QString& prompt, const QString& title,
                                    const QString&, bool* cancelled) {
  mPrompts.push_back({true, prompt, 0, title});
  if (mAnswers.empty() || !mAnswers.front().input) {
    ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
    if (cancelled) *cancelled = true;
    return {};
  }
  Answer a = mAnswers.front();
  mAnswers.pop_front();
  if (!a.prompt.isNull()) EXPECT_EQ(prompt.toStdString(), a.prompt.toStdString());
  // Callers may pass null for `cancelled`; a cancelled answer then shows only as empty text.
  if (cancelled) *cancelled = a.cancel;
  return a.text;
}

}  // namespace testing_support
