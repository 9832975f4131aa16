/*
 * Holds the registered link as a bare pointer, without owning it.
 */
#include "coordwin/MainWindowLink.h"

namespace {
MainWindowLink* gCurrent = nullptr;
}

MainWindowLink* MainWindowLink::Current() { return gCurrent; }

void MainWindowLink::SetCurrent(MainWindowLink* link) { gCurrent = link; }
