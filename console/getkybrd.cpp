#include "console/console.h"
#include "platform/keys.h"

namespace veldran {

namespace {

// Takes back the last character: the count goes down and a blank covers it on the screen.
void rub_out(int& count) {
  --count;
  platform::con().std_write("\b \b");
}

}  // namespace

int get_kybrd(char* buf, int len) {
  platform::Console& c = platform::con();
  int count = 0;
  int key = 0;
  for (;;) {
    key = c.read_key();
    if (key == keys::kEnter) break;
    if (key == keys::kEsc) {
      count = 0;
      break;
    }
    if (count == len) {
      // A full line takes only Backspace; every other code, each half of an extended key
      // included, rings the bell.
      if (key == keys::kBackspace) {
        rub_out(count);
      } else {
        beep();
      }
      continue;
    }
    if (key == keys::kBackspace) {
      if (count > 0) rub_out(count);
    } else if (key == keys::kExtended) {
      c.read_key();  // the scan code: an extended key means nothing here
    } else if (static_cast<signed char>(key) > 31) {
      // 32 to 127; the codes from 128 up count as negative bytes and are dropped.
      c.std_put(static_cast<char>(key));
      buf[count++] = static_cast<char>(key);
    }
  }
  for (int i = count; i < len; ++i) buf[i] = ' ';
  buf[len] = '\0';
  return key;
}

}  // namespace veldran
