/*
 * Rings the bell by writing the BEL character to the console.
 */
#include "console/console.h"

namespace veldran {

int beep() {
  platform::con().std_printf("%s", "\a");
  return 0;
}

}  // namespace veldran
