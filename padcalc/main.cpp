// padcalc: the pad calculator for scripts, on the same engine as the interactive program.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  const int status = padcalc::run_cli(args, out, err);
  std::fwrite(err.data(), 1, err.size(), stderr);
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fputs("padcalc: cannot write the output\n", stderr);
    return 1;
  }
  return status;
}
