/*
 * Shows a table of fixed-width text pages and moves through it by key. help holds the current page
 * index and calls page for each change, which clears the screen and redraws all 24 rows and the
 * footer. Indexes run from 0 to n inclusive, while the footer counts from 1. A move past either
 * end beeps and leaves the screen alone.
 */
#include "info/helpmsg.h"

#include <cstdio>

#include "console/console.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace veldran {

namespace {

constexpr int kPageBytes = 24 * 81;
constexpr int kLineBytes = 81;

// The footer's pieces after the page number; 0xB1 is the shade, 0x19 and 0x18 the arrows.
constexpr char kLegend[] = "PRESS:\xB1<ENTER>\xB1<\x19>\xB1<Pg Dn>\xB1<\x18>\xB1<Pg Up>";
constexpr char kExitHint[] = "\xB1\xB1+++ <Esc> to EXIT +++\xB1";

}  // namespace

void page(const char* msg, int pg, int n) {
  platform::Console& c = platform::con();
  c.clear_screen();
  curoff();
  // Row i of page pg starts at 1944 * pg + 81 * i, so row 3 of page 2 is at byte 4131. The table
  // must hold n + 1 full pages, as nothing here checks its size.
  for (int i = 0; i < 24; ++i) c.con_write(msg + kPageBytes * pg + kLineBytes * i);
  c.set_attr(platform::kReverse);
  char number[48];
  std::snprintf(number, sizeof number, "[SCRN# %1d of %1d]%c", pg + 1, n + 1, '\xB1');
  c.con_write(number);
  c.con_write(kLegend);
  c.con_write(kExitHint);
  c.set_attr(platform::kNormal);
}

int help(const char* msg, int n) {
  platform::Console& c = platform::con();
  int pg = 0;
  page(msg, pg, n);
  for (;;) {
    clr_kybrd();
    int key = c.read_key();
    if (key == keys::kExtended) key = c.read_key();  // the scan code stands for the key
    switch (key) {
      case keys::kEnter:
      case keys::kDown:
      case keys::kPgDn:
        if (pg == n) {
          beep();
        } else {
          page(msg, ++pg, n);
        }
        break;
      case keys::kUp:
      case keys::kPgUp:
        if (pg == 0) {
          beep();
        } else {
          page(msg, --pg, n);
        }
        break;
      case keys::kHome:
        if (pg != 0) {
          pg = 0;
          page(msg, pg, n);
        } else {
          beep();
        }
        break;
      case keys::kEnd:
        if (pg == n) {
          beep();
        } else {
          pg = n;
          page(msg, pg, n);
        }
        break;
      case keys::kEsc:
        // Each page drawn turned the cursor off, so it is turned on again before the caller
        // continues.
        curon();
        return 0;
      default:
        // Digits jump straight to a page: with n = 6, '1' to '7' are accepted and '3' gives index
        // 2. Other keys are ignored without a beep.
        if (key >= '1' && key <= '1' + n) {
          pg = key - '1';
          page(msg, pg, n);
        }
        break;
    }
  }
}

}  // namespace veldran
