/*
 * Runs the program on scripted keys and turns running out of them into a result.
 */
#include "tests/support/scripted_run.h"

#include "app/veldran.h"
#include "engine/pad_design.h"
#include "platform/scripted.h"

namespace veldran::support {

ScriptedRun::ScriptedRun(platform::Backend& backend) : scope_(backend) {
  // pd outlives this object; without the reset, an earlier run's values would carry over.
  pd = PadDesign{};
}

bool ScriptedRun::run() {
  try {
    run_veldran();
    return true;
  } catch (const platform::ScriptEnd&) {
    return false;
  }
}

}  // namespace veldran::support
