// Message boxes and input boxes through the scripted responder.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/vb/Interaction.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Checks how message boxes and input boxes are answered, first by a scripted responder and then by
// real Qt boxes. A ScriptedResponder takes over from the current responder while it lives, hands
// out its queued answers in order and records the prompts; an unexpected box, a wrong prompt or an
// unused answer is a test failure. Other tests compare the default button, and the rule that a
// question declared with vbChangesStored defaults to refusing, across the script, the Qt box and
// DefaultAnswer(). The current responder is shared state, so whoever replaces it has to put the
// former one back.
TEST(MsgBox, AnswersInOrderAndRecordsPromptsButtonsAndTitles) {
  testing_support::ScriptedResponder r;
  r.Msg(vb::vbYes, QStringLiteral("该程序已经运行,是否关闭已运行的程序？")).Msg(vb::vbOK);
  EXPECT_EQ(vb::MsgBox(QStringLiteral("该程序已经运行,是否关闭已运行的程序？"),
                       vb::vbYesNo + vb::vbQuestion, QStringLiteral("提示")),
            vb::vbYes);
  EXPECT_EQ(vb::MsgBox(QStringLiteral("完成")), vb::vbOK);
  // Has to stop the test on a mismatch, because the lines below index both records.
  ASSERT_EQ(r.Prompts().size(), 2u);
  EXPECT_EQ(r.Prompts()[0].buttons, vb::vbYesNo + vb::vbQuestion);
  EXPECT_EQ(r.Prompts()[0].title, QStringLiteral("提示"));
  EXPECT_EQ(r.Prompts()[1].title, QStringLiteral("Tarvokin"));  // an empty title is the program's
  EXPECT_EQ(r.Pending(), 0u);
}

TEST(InputBox, ReturnsTheTextOrEmptyWhenCancelled) {
  testing_support::ScriptedResponder r;
  r.Input(QStringLiteral("12")).CancelInput();
  EXPECT_EQ(vb::InputBox(QStringLiteral("输入编号"), QStringLiteral("编号")), QStringLiteral("12"));
  // Cancelling gives an empty text even though a default text was offered, so a caller cannot tell
  // it from an empty entry by the text.
  EXPECT_EQ(vb::InputBox(QStringLiteral("输入编号"), QString(), QStringLiteral("默认")), QString());
  EXPECT_EQ(r.PromptTexts(), (QStringList{QStringLiteral("输入编号"), QStringLiteral("输入编号")}));
  EXPECT_TRUE(r.Prompts()[0].input);
}

// Each responder lives inside the checked statement because an unused answer is reported when the
// responder is destroyed; declared outside, that failure would escape the macro. The macro also
// accepts exactly one failure, so each mistake must be reported once.
TEST(ScriptedResponder, FailsOnAnUnexpectedBoxAWrongPromptAndAnUnusedAnswer) {
  EXPECT_NONFATAL_FAILURE(
      {
        testing_support::ScriptedResponder r;
        vb::MsgBox(QStringLiteral("意外"));
      },
      "unexpected message box");
  EXPECT_NONFATAL_FAILURE(
      {
        testing_support::ScriptedResponder r;
        vb::InputBox(QStringLiteral("意外"));
      },
      "unexpected input box");
  EXPECT_NONFATAL_FAILURE(
      {
        testing_support::ScriptedResponder r;
        r.Msg(vb::vbOK, QStringLiteral("保存成功！"));
        vb::MsgBox(QStringLiteral("保存失败！"));
      },
      "保存成功！");
  EXPECT_NONFATAL_FAILURE(
      {
        testing_support::ScriptedResponder r;
        r.Msg(vb::vbOK, QStringLiteral("从未显示"));
      },
      "never shown");
}

// A scripted box is judged by what the program declares, not by its words:
// Changes() fails on an undeclared box, whatever it says; Enter() answers
// the default, which on a declared question is 否 (取消) whatever was named.
TEST(ScriptedResponder, JudgesABoxByItsDeclaredKind) {
  struct Case {
    const char* prompt;
    int buttons;
    // True in the rows without vbChangesStored, even where the wording asks about deleting.
    bool fails;  // scripted by Changes()
    // The last row names the third button, 取消, as its default, yet the declaration makes Enter
    // answer 否.
    int enter;   // what Enter() answers
  };
  const Case cases[] = {
      {"确定要删除选择的记录吗？", vb::vbYesNo | vb::vbChangesStored, false, vb::vbNo},
      {"确定要删除选择的记录吗？", vb::vbYesNo | vb::vbDefaultButton2, true, vb::vbNo},
      {"确定要停用用户“甲”吗？", vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored, false, vb::vbNo},
      {"将替换[3]个已设置的小班号,是否继续？", vb::vbYesNo, true, vb::vbYes},
      {"确定赋值吗？", vb::vbOKCancel | vb::vbChangesStored, false, vb::vbCancel},
      {"是否删除？", vb::vbYesNoCancel | vb::vbDefaultButton3 | vb::vbChangesStored, false, vb::vbNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    const QString prompt = QString::fromUtf8(c.prompt);
    // The responder is local to the lambda, so its closing checks fall inside the macro and it is
    // gone before the next one is made. The box must still answer vbYes when Changes() fails,
    // since a wrong answer would add a second failure and the macro expects one.
    const auto ask = [&] {
      testing_support::ScriptedResponder r;
      r.Changes(vb::vbYes, prompt);
      EXPECT_EQ(vb::MsgBox(prompt, c.buttons), vb::vbYes);
    };
    if (c.fails)
      EXPECT_NONFATAL_FAILURE(ask(), "not declared so");
    else
      ask();
    testing_support::ScriptedResponder r;
    r.Enter(prompt);
    EXPECT_EQ(vb::MsgBox(prompt, c.buttons), c.enter);
    // The record must carry the declaration in both directions, so undeclared rows are checked as
    // well.
    EXPECT_EQ(r.Prompts().back().ChangesStored(), (c.buttons & vb::vbChangesStored) != 0);
  }
}

// The program's own boxes: vbDefaultButton2 makes 否 the button that Enter
// presses, and the close box of a Yes/No question answers 否.
TEST(MsgBox, TheQtBoxTakesTheDefaultButtonAndCloseAnswersNo) {
  struct Case {
    int buttons;
    int key;  // Qt::Key_Return or Qt::Key_Escape
    int answer;
  };
  const Case cases[] = {
      {vb::vbYesNo | vb::vbDefaultButton2, Qt::Key_Return, vb::vbNo},
      {vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, Qt::Key_Return, vb::vbNo},
      {vb::vbYesNo, Qt::Key_Return, vb::vbYes},
      {vb::vbYesNo, Qt::Key_Escape, vb::vbNo},
      {vb::vbYesNoCancel | vb::vbDefaultButton2, Qt::Key_Return, vb::vbNo},
      {vb::vbYesNoCancel | vb::vbDefaultButton3, Qt::Key_Return, vb::vbCancel},
      // A question that changes stored values: 否 (取消) whatever default was named.
      {vb::vbYesNo | vb::vbChangesStored, Qt::Key_Return, vb::vbNo},
      {vb::vbYesNo | vb::vbDefaultButton1 | vb::vbChangesStored, Qt::Key_Return, vb::vbNo},
      {vb::vbOKCancel | vb::vbChangesStored, Qt::Key_Return, vb::vbCancel},
      {vb::vbYesNoCancel | vb::vbDefaultButton3 | vb::vbChangesStored, Qt::Key_Return, vb::vbNo},
  };
  // Without a responder MsgBox opens a real QMessageBox. The former responder is kept, to be set
  // again after the loop.
  vb::Responder* before = vb::SetResponder(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    // The buttons alone do not identify a row: plain vbYesNo occurs with Return and with Escape.
    SCOPED_TRACE(c.key);
    int tries = 0;
    QTimer press;
    press.setInterval(10);
    // MsgBox does not return until the box is closed, so the key has to come from a timer that
    // fires in the box's own event loop. It looks every 10 ms until the box is the active modal
    // window.
    QObject::connect(&press, &QTimer::timeout, [&] {
      ++tries;
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box) {
        // Stopped before the key is sent, so a further tick cannot press a key on a box that is
        // already closing.
        press.stop();
        QTest::keyClick(box, Qt::Key(c.key));
      } else if (tries > 300) {
        press.stop();
      }
    });
    press.start();
    EXPECT_EQ(vb::MsgBox(QStringLiteral("确定要删除选择的记录吗？"), c.buttons, QStringLiteral("选择")), c.answer);
  }
  vb::SetResponder(before);
}

// What Enter answers, as the Qt box above takes it; the declared kind of a
// button, and that Enter can never press one that changes stored values.
TEST(MsgBox, EnterAnswersTheDefaultAndDeclaredButtonsKeepTheirKind) {
  struct Case {
    int buttons;
    int answer;
  };
  const Case cases[] = {
      {vb::vbOKOnly, vb::vbOK},
      {vb::vbYesNo, vb::vbYes},
      {vb::vbYesNo | vb::vbDefaultButton2, vb::vbNo},
      {vb::vbYesNo | vb::vbChangesStored, vb::vbNo},
      {vb::vbOKCancel | vb::vbChangesStored, vb::vbCancel},
      {vb::vbYesNoCancel | vb::vbDefaultButton3, vb::vbCancel},
      {vb::vbYesNoCancel | vb::vbChangesStored, vb::vbNo},
  };
  // Works out the answer from the button flags without opening a box; the rows shared with the Qt
  // test expect the same answers there.
  for (const Case& c : cases) EXPECT_EQ(vb::DefaultAnswer(c.buttons), c.answer) << c.buttons;

  QPushButton saves, changes, plain;
  // Both flags are set first so that Declare() has something to clear. autoDefault matters as well
  // as default, because in a dialog Enter presses an auto-default button that has the focus.
  changes.setDefault(true);
  changes.setAutoDefault(true);
  vb::Declare(&saves, vb::Effect::Saves);
  vb::Declare(&changes, vb::Effect::Changes);
  EXPECT_EQ(vb::DeclaredEffect(&saves), vb::Effect::Saves);
  EXPECT_EQ(vb::DeclaredEffect(&changes), vb::Effect::Changes);
  // A button that was never declared reads as None.
  EXPECT_EQ(vb::DeclaredEffect(&plain), vb::Effect::None);
  EXPECT_FALSE(changes.isDefault());
  EXPECT_FALSE(changes.autoDefault());
}

TEST(ScriptedResponder, RestoresTheResponderBeforeIt) {
  // The address is kept, because the test is about which object is current, not what it contains.
  vb::Responder* outer = &vb::CurrentResponder();
  {
    testing_support::ScriptedResponder r;
    EXPECT_EQ(&vb::CurrentResponder(), &r);
  }
  // The destructor has to bring back the responder that was current before, not a fixed one, or
  // nested scripts would lose the outer one.
  EXPECT_EQ(&vb::CurrentResponder(), outer);
}

}  // namespace
