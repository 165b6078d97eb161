// One run of the interactive program on a scripted back end, as every headless test, the
// engine-match tests, the soak run and the fuzz driver set it up: a fresh console made current
// over the back end and fresh design values; the scope ends with the object.
#pragma once

#include "platform/console.h"
#include "platform/screen.h"

namespace veldran::support {

class ScriptedRun {
 public:
  explicit ScriptedRun(platform::Backend& backend);

  // Runs the whole program until the user quits (true) or the script has no keys left (false).
  bool run();

  platform::Console& console() { return scope_.console(); }
  const platform::Screen& screen() const { return scope_.console().screen(); }

 private:
  platform::ConsoleScope scope_;
};

}  // namespace veldran::support
