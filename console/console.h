// The console toolkit: bell, cursor shape, reverse-video text, the command line, a one-level
// save and restore of the whole screen, single-line keyboard entry and the screen copy to a file.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace veldran {

// One saved copy of the whole screen: 25 rows of 80 cells, character byte then attribute byte.
extern std::uint8_t scrn_buff[platform::kSavedBytes];

// The routines return int for the shape of the toolkit; no caller uses the value.
int beep();
int curon();
int curoff();
int rev_printf(const char* text);
int clr_cmd_line();
int push_scrn();
int pop_scrn();

// Reads at most `len` characters at the cursor with echo, until Enter or Esc. The buffer (at
// least len + 1 bytes) comes back filled up with blanks to `len` and terminated; after Esc it is
// all blanks. Returns the key that ended the entry, 13 or 27.
int get_kybrd(char* buf, int len);
// Discards every key that is waiting.
int clr_kybrd();

// Asks for a file name on the cursor's row and writes rows 1 to 24 of the screen to it.
int save_scrn_to_disk();

}  // namespace veldran
