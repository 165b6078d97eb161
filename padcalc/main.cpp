// padcalc: the pad calculator for scripts, on the same engine as the interactive program.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "padcalc/cli.h"
#include "padcalc/io/message_stream.h"

int main(int argc, char** argv) {
  // Past the file-size limit (ulimit -f) a write fails with EFBIG, which the run reports, where
  // the signal would end the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // Messages wait on a full non-blocking standard error as the output does, never lost.
  std::FILE* messages = padcalc::open_message_stream(STDERR_FILENO);
  const int status =
      padcalc::run_padcalc(args, STDOUT_FILENO, messages != nullptr ? messages : stderr);
  if (messages != nullptr) std::fclose(messages);
  return status;
}
