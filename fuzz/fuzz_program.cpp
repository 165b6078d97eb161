// Fuzz target: the whole program headless, the input bytes picking its keystrokes. Every time the
// program shows the screen its state is checked, and a violation aborts.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/program_driver.h"

namespace {

constexpr std::size_t kMaxKeys = 4096;

// The scratch directory for the screen copies: one per user, reused by every run and by every
// worker of a fork-mode run (workers end without exit handlers, so a directory per process would
// pile up). Its name must stay short enough for the names the driver types. Empty when there is
// none; the driver then leaves out the copies into it.
std::string scratch_dir() {
  for (const char* base : {"/dev/shm/vf", "/tmp/vf"}) {
    const std::string dir = base + std::to_string(getuid());
    if (dir.size() > 17) continue;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) continue;
    struct stat st {};
    if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) return dir;
  }
  return "";
}

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veldran::fuzzing::run_program(veldran::fuzzing::batches_from_bytes(data, size, g_dir, kMaxKeys),
                                true);
  return 0;
}
