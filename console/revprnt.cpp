#include "console/console.h"

namespace veldran {

// Writes the text literally in reverse video at the cursor, then goes back to normal video.
int rev_printf(const char* text) {
  platform::Console& c = platform::con();
  c.set_attr(platform::kReverse);
  c.con_write(text);
  c.set_attr(platform::kNormal);
  return 0;
}

}  // namespace veldran
