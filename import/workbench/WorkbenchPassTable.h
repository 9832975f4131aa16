#pragma once
// The passes of the workbench's seventeen buttons, in button order, for its
// window.

#include <vector>

#include "import/workbench/frmImportOther.h"

namespace workbench {

std::vector<frmImportOther::PassFunction> AllPasses();

}  // namespace workbench
