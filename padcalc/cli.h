// One run of padcalc on its arguments, with the outputs kept in strings.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/exit_status.h"

namespace padcalc {

// kExitOk with the report or the help or version text in out; kExitBadCommandLine or
// kExitNoPad with a one-line message in err. args excludes the program name.
int run_cli(const std::vector<std::string_view>& args, std::string& out, std::string& err);

// The same run with the output on a file descriptor and the messages on err: a batch or a
// sweep streams its designs, and a failure to write gives kExitOutputFailed with the reason.
int run_padcalc(const std::vector<std::string_view>& args, int out_fd, std::FILE* err);

}  // namespace padcalc
