#!/usr/bin/env bash
# Fails when the program given (padcalc) holds a symbol of the interactive program: the main
# screen, the command loop, the console toolkit, the information viewer or the console itself.
# Usage: tests/engine_only.sh PROGRAM
set -euo pipefail
program=$1
symbols=$(nm -C "$program")
[ -n "$symbols" ] || { echo "no symbols in $program" >&2; exit 1; }
pattern='veldran::(run_veldran|command_loop|paint_main_screen|calc_pads|clr_pads|pd\b|save_scrn_to_disk|help\(|page\(|pads_info|get_kybrd|rev_printf|push_scrn|pop_scrn|clr_cmd_line|beep\(|platform::con\(\)|platform::Console|platform::ConsoleScope)'
if found=$(grep -E "$pattern" <<<"$symbols"); then
  echo "$program holds symbols of the interactive program:" >&2
  echo "$found" >&2
  exit 1
fi
echo "$program holds no symbol of the interactive program"
