// padcalc: the pad calculator for scripts, on the same engine as the interactive program.
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "padcalc/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return padcalc::run_padcalc(args, STDOUT_FILENO, stderr);
}
