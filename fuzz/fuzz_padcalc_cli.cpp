// Fuzz target: padcalc's command line, the arguments separated by NUL bytes, run in this process
// and as the program runs it (see padcalc_runs.h). A sweep is held to 64 designs (a stepped
// attenuator, which takes no such limit, holds its own positions and sections down) and a batch
// is left to fuzz_padcalc_batch, so that every input runs in milliseconds.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/padcalc_runs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  bool stepped = false;
  for (;;) {
    const std::size_t end = text.find('\0');
    const std::string_view arg = text.substr(0, end);
    if (arg.starts_with("--batch") || arg.starts_with("--max-designs")) return 0;
    stepped = stepped || arg.starts_with("--stepped");
    args.push_back(arg);
    if (end == text.npos) break;
    text.remove_prefix(end + 1);
  }
  if (!stepped) args.insert(args.begin(), {"--max-designs", "64"});
  padcalc_fuzz::run_both(args);
  return 0;
}
