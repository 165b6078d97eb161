/*
 * Both routines share one buffer, so a second push before a pop overwrites the first saved screen.
 */
#include "console/console.h"

namespace veldran {

std::uint8_t scrn_buff[platform::kSavedBytes];

int push_scrn() {
  platform::Console& c = platform::con();
  c.set_window(1, 1, platform::kCols, platform::kRows);
  c.save_cells(scrn_buff);
  return 0;
}

int pop_scrn() {
  platform::con().restore_cells(scrn_buff);
  return 0;
}

}  // namespace veldran
