/*
 * Returns the passes by position, index 0 holding Command1 and index 16 Command17, so reordering
 * entries changes which pass runs.
 */
#include "import/workbench/WorkbenchPassTable.h"

#include "import/workbench/WorkbenchPasses.h"

namespace workbench {

std::vector<frmImportOther::PassFunction> AllPasses() {
  return {Command1,  Command2,  Command3,  Command4,  Command5,  Command6,  Command7,  Command8, Command9,
          Command10, Command11, Command12, Command13, Command14, Command15, Command16, Command17};
}

}  // namespace workbench
