#pragma once
// Windows left by a test whatever they still hold: the edits a test typed
// are given up first, so that the close or refill asks nothing.

#include <QWidget>

#include "foundation/UnsavedEdits.h"

namespace testing_support {

// Gives up what a window holds, so that its next refill or close asks
// nothing (a test that opens the one window again for another record).
inline void GiveUpEdits(QWidget* window) {
  if (!window) return;
  for (UnsavedEdits* edits : window->findChildren<UnsavedEdits*>(QString(), Qt::FindDirectChildrenOnly))
    edits->GiveUp();
}

inline void CloseGivingUpEdits(QWidget* window) {
  if (!window) return;
  GiveUpEdits(window);
  window->close();
}

}  // namespace testing_support
