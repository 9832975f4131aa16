// Message boxes and input boxes through the scripted responder.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/vb/Interaction.h"
#include "tests/support/ScriptedResponder.h"

namespace {

TEST(MsgBox, AnswersInOrderAndRecordsPromptsButtonsAndTitles) {
  testing_support::ScriptedResponder r;
  r.Msg(vb::vbYes, QStringLiteral("该程序已经运行,是否关闭已运行的程序？")).Msg(vb::vbOK);
  EXPECT_EQ(vb::MsgBox(QStringLiteral("该程序已经运行,是否关闭已运行的程序？"),
                       vb::vbYesNo + vb::vbQuestion, QStringLiteral("提示")),
            vb::vbYes);
  EXPECT_EQ(vb::MsgBox(QStringLiteral("完成")), vb::vbOK);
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
  EXPECT_EQ(vb::InputBox(QStringLiteral("输入编号"), QString(), QStringLiteral("默认")), QString());
  EXPECT_EQ(r.PromptTexts(), (QStringList{QStringLiteral("输入编号"), QStringLiteral("输入编号")}));
  EXPECT_TRUE(r.Prompts()[0].input);
}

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

TEST(ScriptedResponder, RestoresTheResponderBeforeIt) {
  vb::Responder* outer = &vb::CurrentResponder();
  {
    testing_support::ScriptedResponder r;
    EXPECT_EQ(&vb::CurrentResponder(), &r);
  }
  EXPECT_EQ(&vb::CurrentResponder(), outer);
}

}  // namespace
