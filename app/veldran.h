// The main screen and the command loop.
#pragma once

#include "app/main_screen.h"

namespace veldran {

// Clears the screen, rings the bell and paints the main screen with its five value fields.
void paint_main_screen();

// Prompts for commands and carries them out until the user confirms the quit.
void command_loop();

// The whole interactive run: the main screen, then the command loop; ends with the screen
// cleared after a confirmed quit.
void run_veldran();

// The version line shown by the V key.
extern const char kVersionLine[];

}  // namespace veldran
