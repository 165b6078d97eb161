// The screen copy when the system refuses it: a folder the user may not write to, a file that
// stops growing part of the way through (a full disk), and a FIFO that stops taking bytes. Each
// case runs in a child process, which drops root's privileges or lowers its file size limit without
// touching the test runner.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "headless.h"

namespace veldran::headless {
namespace {

// Runs `body` in a child process; the child's exit status (0 for a pass) comes back.
int in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class ScreenCopyFaultTest : public Headless {
 protected:
  ScreenCopyFaultTest() {
    char templ[] = "/tmp/vfXXXXXX";
    if (mkdtemp(templ) != nullptr) dir_ = templ;
  }
  ~ScreenCopyFaultTest() override {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  std::string dir_;
};

TEST_F(ScreenCopyFaultTest, ReadOnlyFolderCannotBeSavedTo) {
  const std::string name = dir_ + "/ro/x.txt";
  ASSERT_EQ(mkdir((dir_ + "/ro").c_str(), 0555), 0);
  const int result = in_child([&] {
    // Root writes anywhere: become nobody first, as a user would be.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
    enter('S', name.c_str());
    if (run()) return 3;
    if (pauses().size() != 1 || pauses()[0].ms != 3000) return 4;
    std::string field = name;
    field.resize(24, ' ');
    if (!row_is(pauses()[0].screen, 25, "!! CANNOT SAVE TO: " + field + " !!")) return 5;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(ScreenCopyFaultTest, DiskFullPartWayStopsAtTheCellAndSaysSo) {
  const std::string name = dir_ + "/full.txt";
  constexpr int kLimit = 1000;  // 12 whole rows of 83 bytes, then 4 cells of row 13
  const int result = in_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit limit{kLimit, kLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    enter('S', name.c_str());
    if (run()) return 3;
    if (pauses().size() != 1 || pauses()[0].ms != 3000) return 4;
    const Screen& s = pauses()[0].screen;
    if (cells(s, 13, 5, 24) != "!! FILE/DEVICE ERROR !! ") return 5;
    if (bells() != 2) return 6;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::filesystem::file_size(name), static_cast<std::uintmax_t>(kLimit));
}

// A FIFO whose reader has stopped reading, its buffer full: the copy waits a few seconds for
// room, then fails as any write does, and the program goes on (a later copy is made). Run in a
// child that an alarm ends, should the copy block for good.
TEST_F(ScreenCopyFaultTest, FifoThatIsNotReadIsAWriteErrorAndTheProgramGoesOn) {
  const std::string fifo = dir_ + "/stuck";
  const std::string later = dir_ + "/later.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int result = in_child([&] {
    alarm(60);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // never reads
    const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (reader < 0 || filler < 0) return 2;
    const std::string block(4096, 'x');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    enter('S', fifo.c_str());
    enter('S', later.c_str());
    if (run()) return 3;
    if (pauses().size() != 1 || pauses()[0].ms != 3000) return 4;
    if (cells(pauses()[0].screen, 1, 1, 24) != "!! FILE/DEVICE ERROR !! ") return 5;
    if (bells() != 2) return 6;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::filesystem::file_size(later), std::uintmax_t{24 * 83});
}

}  // namespace
}  // namespace veldran::headless
