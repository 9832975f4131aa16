#pragma once
// Answers the next showing of the modal coordinate-system picker: once it is
// shown, the entry `name` is checked and "确定" pressed (an empty name leaves
// it with "返回"). Call it right before the click that shows the picker.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QString>
#include <QTimer>

#include "coordwin/frmProjectionList.h"

namespace coordwin_test {

inline void AnswerPicker(const QString& name) {
  QTimer::singleShot(0, [name] {
    frmProjectionList* picker = frmProjectionList::Showing();
    ASSERT_NE(picker, nullptr) << "no picker shown";
    if (name.isEmpty())
      picker->Command1->click();
    else
      EXPECT_TRUE(picker->Choose(name)) << name.toStdString();
  });
}

}  // namespace coordwin_test
