// padcalc: the pad calculator for scripts, on the same engine as the interactive program.
#include <cerrno>
#include <cstdio>
#include <cstring>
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
  errno = 0;
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "padcalc: cannot write the output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    return padcalc::kExitOutputFailed;
  }
  return status;
}
