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
  mAnswers.push_back({false, false, result, {}, prompt});
  return *this;
}

ScriptedResponder& ScriptedResponder::Input(const QString& text, const QString& prompt) {
  mAnswers.push_back({true, false, vb::vbOK, text, prompt});
  return *this;
}

ScriptedResponder& ScriptedResponder::CancelInput(const QString& prompt) {
  mAnswers.push_back({true, true, vb::vbCancel, {}, prompt});
  return *this;
}

QStringList ScriptedResponder::PromptTexts() const {
  QStringList l;
  for (const Prompt& p : mPrompts) l << p.prompt;
  return l;
}

bool ScriptedResponder::YesLosesData(const QString& prompt, int buttons) {
  const int kind = buttons & 7;
  if (kind != vb::vbYesNo && kind != vb::vbYesNoCancel) return false;
  for (const char* word : {"删除", "清空", "清除", "移除", "替换", "覆盖", "放弃修改"})
    if (prompt.contains(QString::fromUtf8(word))) return true;
  return false;
}

int ScriptedResponder::MsgBox(const QString& prompt, int buttons, const QString& title) {
  mPrompts.push_back({false, prompt, buttons, title});
  // No single key loses data: Enter on such a question answers 否.
  if (YesLosesData(prompt, buttons) && (buttons & 0x300) == vb::vbDefaultButton1)
    ADD_FAILURE() << "a question before a deletion or an overwrite with 是 as its default: "
                  << prompt.toStdString();
  if (mAnswers.empty() || mAnswers.front().input) {
    ADD_FAILURE() << "unexpected message box: " << prompt.toStdString();
    return (buttons & 7) == vb::vbOKOnly ? vb::vbOK : vb::vbCancel;
  }
  Answer a = mAnswers.front();
  mAnswers.pop_front();
  if (!a.prompt.isNull()) EXPECT_EQ(prompt.toStdString(), a.prompt.toStdString());
  return a.result;
}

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
  if (cancelled) *cancelled = a.cancel;
  return a.text;
}

}  // namespace testing_support
