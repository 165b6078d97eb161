#include "console/console.h"

namespace veldran {

// Shows the cursor with the size it has, by clearing the hide bit of its start line.
int curon() {
  platform::Console& c = platform::con();
  platform::CursorShape shape = c.cursor_shape();
  shape.start = static_cast<std::uint8_t>(shape.start & 0xDF);
  c.set_cursor_shape(shape);
  return 0;
}

}  // namespace veldran
