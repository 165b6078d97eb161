#include "console/console.h"

namespace veldran {

// Hides the cursor and keeps its size for a later curon, by setting the hide bit.
int curoff() {
  platform::Console& c = platform::con();
  platform::CursorShape shape = c.cursor_shape();
  shape.start = static_cast<std::uint8_t>(shape.start | 0x20);
  c.set_cursor_shape(shape);
  return 0;
}

}  // namespace veldran
