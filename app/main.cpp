// The veldran program: the interactive pad calculator on the terminal.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/veldran.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace {

constexpr char kUsage[] =
    "Usage: veldran\n"
    "A full-screen calculator for resistive audio pads and attenuators.\n"
    "Enter Z(in), Z(out), the loss in dB and the pad type at the prompt; the program shows\n"
    "the minimum pad loss and R1 to R3 of the T, PI, L, H, O and U pads, exact and rounded\n"
    "to the E24 series. Press ? in the program for the information pages.\n"
    "Needs a terminal of at least 80 columns and 25 rows.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

// Arguments are scanned in order and the first known option decides: "--version --help" prints
// only the version.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", veldran::kVersionLine);
      return 0;
    }
    // Any other argument is ignored.
  }
  // Checked after the options, so --help and --version still work with their output piped, while
  // "veldran > file" ends here with status 1.
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("veldran: standard input and output must be a terminal\n", stderr);
    return 1;
  }

  veldran::platform::TerminalBackend terminal;
  std::string error;
  if (!terminal.open(error)) {
    std::fprintf(stderr, "veldran: %s\n", error.c_str());
    return 1;
  }
  // Declared after terminal, which it refers to, so it is destroyed first, while terminal still
  // exists.
  const veldran::platform::ConsoleScope scope(terminal);
  try {
    // Returns only after a confirmed quit; a TerminalLost thrown from any depth of the command
    // loop ends up in the handler below.
    veldran::run_veldran();
  } catch (const veldran::platform::TerminalLost&) {
    // No quit has cleared the screen on this path, hence the plain close and the failure status.
    terminal.close();
    return 1;
  }
  terminal.close_cleared();  // the quit has cleared the screen: the terminal shows it so
  return 0;
}
