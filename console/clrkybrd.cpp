/*
 * Checks for a waiting key before each read, so an empty queue ends the loop.
 */
#include "console/console.h"

namespace veldran {

int clr_kybrd() {
  platform::Console& c = platform::con();
  while (c.key_waiting()) c.read_key();
  return 0;
}

}  // namespace veldran
