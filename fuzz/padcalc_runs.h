// padcalc's two runs of one command line, for its fuzz targets: in this process with the
// output in strings, and as the program runs it, the output on a file descriptor (a memory
// file) and the messages on a stream; and the checks that both give the same and keep the
// program's promises.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace padcalc_fuzz {

struct Outcome {
  int status = 0;
  std::string out, err;
};

// The run of run_cli and the run of run_padcalc; aborts when they differ in status, output or
// messages, or when either breaks a rule that holds for every command line: a status from 0 to
// 3, none with 1 (nothing here fails to write or read), nothing on the output with status 2,
// something on it with status 0 (a run that designs nothing says so and fails), and every line
// of the messages from "padcalc: " on.
Outcome run_both(const std::vector<std::string_view>& args);

// Reports what was violated, with the arguments, and aborts.
[[noreturn]] void violated(const char* what, const std::vector<std::string_view>& args);

}  // namespace padcalc_fuzz
