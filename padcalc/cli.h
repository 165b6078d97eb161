// One run of padcalc on its arguments, with the outputs kept in strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace padcalc {

// Exit status 0 with the report or the help or version text in out; 2 with a one-line
// message in err for a bad command line or input. args excludes the program name.
int run_cli(const std::vector<std::string_view>& args, std::string& out, std::string& err);

}  // namespace padcalc
