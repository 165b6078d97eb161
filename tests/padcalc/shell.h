// Runs a shell command with its standard output and error kept, for the tests that run real
// programs (padcalc itself, man); and padcalc's command line in this process.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/cli.h"

namespace padcalc_test {

// What a run gives.
struct ShellRun {
  int status;  // the exit status, -1 if the command did not exit
  std::string out, err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The command runs in a group, so a redirection of its own still wins inside it. Its files
// are named for this process, as ctest runs tests side by side.
inline ShellRun run_shell(const std::string& command) {
  const std::string base = testing::TempDir() + "padcalc_shell_" + std::to_string(getpid());
  const std::string out = base + ".out";
  const std::string err = base + ".err";
  const std::string line = "{ " + command + "; } >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(line.c_str());
  ShellRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

// The real program with these arguments, quoted for the shell where they need it.
inline ShellRun run_binary(const std::string& args) {
  return run_shell(std::string("'") + PADCALC_BINARY + "' " + args);
}

// padcalc's command line run in this process.
inline ShellRun run_in_process(const std::vector<std::string_view>& args) {
  ShellRun r{};
  r.status = padcalc::run_cli(args, r.out, r.err);
  return r;
}

}  // namespace padcalc_test
