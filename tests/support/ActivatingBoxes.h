#pragma once
// Message boxes as the program shows them: each is a real window that takes
// the activation while it is open and gives it back to `returnTo` when it
// closes, so that a window reloading on its activation meets the return of
// its own error box. Every box is answered OK and its title recorded. A
// window that keeps answering the return with a new box would never stop:
// past kLimit boxes the test fails and the activation is no longer given back.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>
#include <QWidget>

#include "platform/vb/Interaction.h"

namespace testing_support {

class ActivatingBoxes final : public vb::Responder {
 public:
  explicit ActivatingBoxes(QWidget* returnTo) : mReturnTo(returnTo), mBefore(vb::SetResponder(this)) {}
  ~ActivatingBoxes() override { vb::SetResponder(mBefore); }
  ActivatingBoxes(const ActivatingBoxes&) = delete;
  ActivatingBoxes& operator=(const ActivatingBoxes&) = delete;

  static constexpr int kLimit = 50;

  int MsgBox(const QString&, int, const QString& title) override {
    Titles << title;
    if (Titles.size() > kLimit) {
      if (Titles.size() == kLimit + 1) ADD_FAILURE() << "a box after every activation, without end";
      return vb::vbOK;
    }
    {
      QWidget box;
      box.setWindowTitle(title);
      box.show();
      box.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
    }
    mReturnTo->activateWindow();
    return vb::vbOK;
  }
  QString InputBox(const QString&, const QString&, const QString&, bool* cancelled) override {
    if (cancelled) *cancelled = true;
    return QString();
  }

  QStringList Titles;

 private:
  QWidget* mReturnTo;
  vb::Responder* mBefore;
};

}  // namespace testing_support
