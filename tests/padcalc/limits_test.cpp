// Runs of many designs that neither flood nor run without end: sweeps that leave out what has
// no pad, limits on a sweep's size and a batch's bad rows, inputs that never end a line or
// shrink while read; and output faults of the real process: a file-size limit, non-blocking
// pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell.h"

namespace {

using padcalc_test::run_binary;
using padcalc_test::run_in_process;
using padcalc_test::run_shell;
using padcalc_test::ShellRun;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The csv rows of a single design, without the header, each after the inputs' columns of a
// run; a row of a run whose layout has the bridged pads' columns has them empty (wider).
std::string single_rows(const std::vector<std::string_view>& args, const std::string& inputs,
                        bool wider = false) {
  std::vector<std::string_view> all = args;
  all.insert(all.end(), {"--format", "csv", "--no-header"});
  const ShellRun one = run_in_process(all);
  EXPECT_EQ(one.status, 0) << one.err;
  std::string rows;
  for (const std::string& line : lines_of(one.out)) rows += inputs + line + (wider ? ",,\n" : "\n");
  return rows;
}

// Sweeps: what is left out is counted in one line, the bridged pads leave only the designs
// between unequal impedances, and the size is limited.
TEST(SweepLimits, LeftOutCountedAndSizesLimited) {
  struct Case {
    std::vector<std::string_view> args;
    int status;
    std::string err;
    std::size_t out_lines;
  };
  const Case kCases[] = {
      {{"--zin", "1:100:1", "--zout", "1:100:1", "--loss", "40", "--format", "csv", "--pad", "T"},
       0,
       "padcalc: 4950 combinations with Z(in) below Z(out) left out\n",
       1 + 5050},
      {{"--zin", "600,150", "--zout", "600,150", "--loss", "20", "--format", "json", "--pad",
        "T,BT"},
       0,
       "padcalc: 1 combination with Z(in) below Z(out) left out\n"
       "padcalc: no bridged pads for 1 design between unequal impedances\n",
       3},
      {{"--zin", "600", "--zout", "150", "--loss", "20,30", "--pad", "T,BT"},
       0,
       "padcalc: no bridged pads for 2 designs between unequal impedances\n",
       2 + 2},
      {{"--zin", "600,150", "--zout", "150", "--loss", "20", "--pad", "BT", "--format", "csv"},
       3,
       "padcalc: design 1 (zin 600, zout 150, loss 20): --pad BT and BH, the bridged pads, exist "
       "between equal impedances only, not from 600 to 150 ohms\n",
       1 + 1},
      {{"--zin", "100,200", "--zout", "300:600:100", "--loss", "20"},
       2,
       "padcalc: --zin must not be below --zout (Z(in) >= Z(out))\n",
       0},
      {{"--zin", "1:10000:0.01", "--zout", "1:10000:1", "--loss", "40"},
       2,
       "padcalc: the sweep would make 9999010000 designs, more than --max-designs 1000000000\n",
       0},
      {{"--zin", "600", "--zout", "600", "--loss", "1:60:1", "--max-designs", "59"},
       2,
       "padcalc: the sweep would make 60 designs, more than --max-designs 59\n",
       0},
      {{"--zin", "600", "--zout", "600", "--loss", "1:60:1", "--max-designs", "60", "--format",
        "json"},
       0,
       "",
       60},
      {{"--zin", "600", "--zout", "600", "--loss", "1:10:1", "--tolerance", "1", "--pad", "BH",
        "--max-designs", "1000"},
       2,
       "padcalc: the sweep would make 10 designs, each as much work as 1001 designs without "
       "--tolerance: 10010 in all, more than --max-designs 1000\n",
       0},
      {{"--zin", "600", "--zout", "600", "--loss", "1:10:1", "--tolerance", "1", "--combine",
        "--max-designs", "100"},
       2,
       "padcalc: the sweep would make 10 designs, each as much work as 1069 designs without "
       "--tolerance and --combine: 10690 in all, more than --max-designs 100\n",
       0},
      {{"--zin", "600", "--zout", "600", "--loss", "1:10:1", "--combine", "--max-designs", "39",
        "--format", "csv"},
       2,
       "padcalc: the sweep would make 10 designs, each as much work as 4 designs without "
       "--combine: 40 in all, more than --max-designs 39\n",
       0},
      {{"--zin", "600", "--zout", "600", "--loss", "1:10:1", "--combine", "--max-designs", "40",
        "--format", "csv", "--pad", "T"},
       0,
       "",
       11},
      // With a level the pairs' powers too, their nodes in quadruple precision: eight more.
      {{"--zin", "600", "--zout", "600", "--loss", "1:10:1", "--combine", "--level", "0,10",
        "--max-designs", "239", "--format", "csv"},
       2,
       "padcalc: the sweep would make 20 designs, each as much work as 12 designs without "
       "--combine and --level: 240 in all, more than --max-designs 239\n",
       0},
      {{"--zin", "600", "--zout", "600", "--loss", "1:10:1", "--combine", "--level", "0,10",
        "--max-designs", "240", "--format", "csv", "--pad", "T"},
       0,
       "",
       21},
      // With parasitics each design weighs its frequencies too, about two designs each.
      {{"--zin", "50", "--zout", "50", "--loss", "1:10:1", "--parasitics", "1,0.1", "--freq",
        "1e6:1e9:1e6", "--max-designs", "1000"},
       2,
       "padcalc: the sweep would make 10 designs, each as much work as 2001 designs without "
       "--parasitics at 1000 frequencies: 20010 in all, more than --max-designs 1000\n",
       0},
      // With --combine the pads of pairs too: six designs a frequency.
      {{"--zin", "50", "--zout", "50", "--loss", "1:10:1", "--parasitics", "1,0.1", "--combine",
        "--max-designs", "99", "--format", "csv", "--pad", "T"},
       2,
       "padcalc: the sweep would make 10 designs, each as much work as 10 designs without "
       "--combine and --parasitics at 1 frequency: 100 in all, more than --max-designs 99\n",
       0},
      {{"--zin", "50", "--zout", "50", "--loss", "1:10:1", "--parasitics", "1,0.1", "--combine",
        "--max-designs", "100", "--format", "csv", "--pad", "T"},
       0,
       "",
       11},
      {{"--zin", "50", "--zout", "50", "--loss", "1:10:1", "--parasitics", "1,0.1", "--max-designs",
        "30", "--format", "csv", "--pad", "T"},
       0,
       "",
       11},
      {{"--zin", "2409", "--zout", "1", "--loss", "43:44:1", "--pad", "BH"},
       3,
       "padcalc: design 1 (zin 2409, zout 1, loss 43): --pad BT and BH, the bridged pads, exist "
       "between equal impedances only, not from 2409 to 1 ohm\n"
       "padcalc: design 2 (zin 2409, zout 1, loss 44): --pad BT and BH, the bridged pads, exist "
       "between equal impedances only, not from 2409 to 1 ohm\n",
       0},
      {{"--zin", "1:10000:0.001", "--zout", "1:10000:0.001", "--loss", "20", "--max-designs",
        "1e12"},
       2,
       "padcalc: the sweep would make more than 1000000000000 designs\n",
       0},
      {{"--zin", "600", "--zout", "600", "--loss", "1:60:1", "--max-designs", "2.5"},
       2,
       "padcalc: --max-designs must be a whole number from 1 to 1000000000000\n",
       0},
      {{"--batch", "-", "--max-errors", "0"},
       2,
       "padcalc: --max-errors must be a whole number from 1 to 1000000000000\n",
       0},
  };
  for (const Case& c : kCases) {
    const ShellRun r = run_in_process(c.args);
    const std::string what = c.args.empty() ? "" : std::string(c.args[1]);
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.err, c.err) << what;
    EXPECT_EQ(lines_of(r.out).size(), c.out_lines) << what;
  }

  // The designs kept are those of their single runs, numbered as combinations.
  const ShellRun kept = run_in_process({"--zin", "600,150", "--zout", "600,150", "--loss", "20",
                                        "--format", "csv", "--no-header", "--pad", "T,BT"});
  EXPECT_EQ(kept.out,
            single_rows({"--zin", "600", "--zout", "600", "--loss", "20", "--pad", "T,BT"},
                        "1,600,600,20,power,E24,") +
                single_rows({"--zin", "600", "--zout", "150", "--loss", "20", "--pad", "T"},
                            "2,600,150,20,power,E24,", true) +
                single_rows({"--zin", "150", "--zout", "150", "--loss", "20", "--pad", "T,BT"},
                            "4,150,150,20,power,E24,"));
}

std::string temp_path(const std::string& name) {
  return testing::TempDir() + "padcalc_limits_" + std::to_string(getpid()) + "_" + name;
}

std::string file_with(const std::string& name, const std::string& text) {
  const std::string path = temp_path(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Bytes that look like nothing: a header, then random bytes with line ends among them.
std::string header_and_noise(std::size_t bytes) {
  std::mt19937 rng(18);
  std::string text = "zin,zout,loss\n";
  for (std::size_t i = 0; i < bytes; ++i) text += static_cast<char>(rng() % 256);
  return text;
}

// Batches of bad input: the run stops at the limit of bad rows, a header that never ends is
// refused at the line limit, the bridged pads leave only the rows between unequal impedances.
TEST(BatchLimits, BadRowsStopAndHeadersEnd) {
  const std::string noise = file_with("noise.csv", header_and_noise(1 << 20));
  const std::string mixed =
      file_with("mixed.csv", "zin,zout,loss\n600,600,10\n600,150,20\n600,150,5\n");
  struct Case {
    std::string args;
    int status;
    std::size_t err_lines;
    std::string last_err;  // the last line of the messages, each number written N
    std::string out;
  };
  const Case kCases[] = {
      {"--batch " + noise + " --format csv", 3, 101,
       "padcalc: stopped at line N after N bad rows (--max-errors N)", ""},
      {"--batch " + noise + " --format json --max-errors 3", 3, 4,
       "padcalc: stopped at line N after N bad rows (--max-errors N)", ""},
      {"--batch - --max-errors 1 < " + noise, 3, 2,
       "padcalc: stopped at line N after N bad row (--max-errors N)", ""},
      {"--batch /dev/zero", 2, 1, "padcalc: /dev/zero: line N: the header is longer than N bytes",
       ""},
      {"--batch " + mixed + " --pad T,BT --format csv --no-header", 3, 2,
       "padcalc: no bridged pads for N row between unequal impedances",
       single_rows({"--zin", "600", "--zout", "600", "--loss", "10", "--pad", "T,BT"},
                   "2,600,600,10,power,E24,") +
           single_rows({"--zin", "600", "--zout", "150", "--loss", "20", "--pad", "T"},
                       "3,600,150,20,power,E24,", true)},
  };
  for (const Case& c : kCases) {
    // A run that never ends shows as status 124.
    const ShellRun r = run_shell("timeout 60 '" + std::string(PADCALC_BINARY) + "' " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    const std::vector<std::string> err = lines_of(r.err);
    EXPECT_EQ(err.size(), c.err_lines) << c.args << "\n" << r.err.substr(0, 2000);
    if (err.empty()) continue;
    std::string last;  // each number as N
    for (char ch : err.back())
      if (!std::isdigit(static_cast<unsigned char>(ch)))
        last += ch;
      else if (last.empty() || last.back() != 'N')
        last += 'N';
    EXPECT_EQ(last, c.last_err) << c.args;
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out) << c.args;
    }
  }
  std::remove(noise.c_str());
  std::remove(mixed.c_str());
}

// The real program with its standard input and output on the given descriptors (-1: as the
// test's own), its messages into a file.
// With err_fd given, the messages go there instead.
pid_t start_padcalc(const std::vector<std::string>& args, int in_fd, int out_fd,
                    const std::string& err_path, int err_fd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (in_fd >= 0) dup2(in_fd, STDIN_FILENO);
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    const int err =
        err_fd >= 0 ? err_fd : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    std::vector<char*> argv{const_cast<char*>(PADCALC_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PADCALC_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

int exit_status_of(pid_t pid) {
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

std::string read_all(int fd) {
  std::string text;
  char block[65536];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
    text.append(block, static_cast<std::size_t>(n));
  return text;
}

// A file cut short by another program while the batch reads it: the program is held at a
// known point by its output, a pipe the test does not read, while the file is truncated in
// the middle of a row that would still be a good design ("600,600,1").
TEST(BatchLimits, FileThatShrinksWhileReadIsAnError) {
  constexpr std::size_t kRows = 100000, kKeptRows = 50000;
  std::string text = "zin,zout,loss\n";
  for (std::size_t i = 0; i < kRows; ++i) text += "600,600,10\n";
  const std::string path = file_with("shrinks.csv", text);
  const std::string err_path = temp_path("shrinks.err");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid =
      start_padcalc({"--batch", path, "--format", "csv", "--pad", "T"}, -1, out[1], err_path);
  close(out[1]);
  char first = 0;
  ASSERT_EQ(read(out[0], &first, 1), 1);  // past its open: it has written a block
  const std::size_t cut = 14 + kKeptRows * 11 + 9;
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cut)), 0);
  const std::string rest = first + read_all(out[0]);
  close(out[0]);
  EXPECT_EQ(exit_status_of(pid), 1);
  EXPECT_EQ(padcalc_test::slurp(err_path), "padcalc: cannot read " + path + ": it shrank from " +
                                               std::to_string(text.size()) + " to " +
                                               std::to_string(cut) + " bytes while read\n");
  const std::vector<std::string> rows = lines_of(rest);
  ASSERT_EQ(rows.size(), 1 + kKeptRows);  // the header and every whole row
  EXPECT_EQ(rows.back().rfind(std::to_string(kKeptRows + 1) + ",600,600,10,", 0), 0u)
      << rows.back();
  std::remove(path.c_str());
  std::remove(err_path.c_str());
}

// Past the file-size limit the run ends with the reason and status 1, not by the signal.
TEST(OutputFaults, FileSizeLimitIsAnErrorWithItsReason) {
  const std::string rows = file_with(
      "rows.csv", "zin,zout,loss\n" + [] {
        std::string text;
        for (int i = 0; i < 2000; ++i) text += "600,150,20\n";
        return text;
      }());
  const std::string out = temp_path("limited.out");
  struct Case {
    int limit_kib;
    std::string args;
  };
  const Case kCases[] = {
      {1, "--zin 600 --zout 150 --loss 20"},
      {64, "--zin 600 --zout 100:600:1 --loss 40 --format csv"},
      {100, "--batch " + rows + " --format json"},
  };
  for (const Case& c : kCases) {
    const ShellRun r = run_shell("bash -c \"ulimit -f " + std::to_string(c.limit_kib) + "; '" +
                                 PADCALC_BINARY + "' " + c.args + " > '" + out + "'\"");
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, "padcalc: cannot write the output: File too large\n") << c.args;
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, c.limit_kib * 1024) << c.args;
  }
  std::remove(out.c_str());
  std::remove(rows.c_str());
}

// The state letter of a process in /proc: 'S' while it sleeps (in poll), 'Z' once it exited.
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? 'Z' : stat[paren + 2];
}

// Waits (the test's own timeout is the bound) until the program has exited, or sleeps with
// the condition met.
template <class Condition>
void wait_for_sleep(pid_t pid, Condition condition) {
  for (;;) {
    const char state = process_state(pid);
    if (state == 'Z' || (state == 'S' && condition())) return;
    usleep(1000);
  }
}

int bytes_waiting(int fd) {
  int n = 0;
  ioctl(fd, FIONREAD, &n);
  return n;
}

// Standard input and output both non-blocking pipes, each caught empty or full: the program
// waits on them and gives exactly the output of the batch run in this process.
TEST(OutputFaults, NonBlockingPipesAreWaitedOn) {
  std::string head = "zin,zout,loss\n", tail;
  for (int i = 0; i < 10; ++i) head += "600,150," + std::to_string(20 + i) + "\n";
  for (int i = 0; i < 400; ++i) tail += "600,600," + std::to_string(1 + i % 50) + "\n";
  const std::string path = file_with("whole.csv", head + tail);
  const ShellRun expected = run_in_process({"--batch", path, "--format", "csv"});
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_GT(expected.out.size(), 4u * 65536);

  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  for (int fd : {in[0], out[1]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const std::string err_path = temp_path("nonblocking.err");
  const pid_t pid = start_padcalc({"--batch", "-", "--format", "csv"}, in[0], out[1], err_path);
  close(out[1]);
  ASSERT_EQ(write(in[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
  // Its input read and found empty: the program waits, or gave up.
  wait_for_sleep(pid, [&] { return bytes_waiting(in[0]) == 0; });
  ASSERT_EQ(write(in[1], tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
  close(in[1]);
  close(in[0]);
  // Its output full: the program waits, or gave up.
  const int capacity = fcntl(out[0], F_GETPIPE_SZ);
  wait_for_sleep(pid, [&] { return bytes_waiting(out[0]) == capacity; });
  const std::string got = read_all(out[0]);
  close(out[0]);
  EXPECT_EQ(exit_status_of(pid), 0);
  EXPECT_EQ(padcalc_test::slurp(err_path), "");
  EXPECT_EQ(got, expected.out);
  std::remove(path.c_str());
  std::remove(err_path.c_str());
}

// A batch on a pipe kept open, its last bad row allowed read: the run stops there and says so,
// instead of waiting on the pipe for a row that may never come (a terminal, a slow producer).
TEST(OutputFaults, TheLastBadRowStopsAnInputKeptOpen) {
  const std::string rows = "zin,zout,loss\nbad,600,10\n";
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(write(in[1], rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
  const std::string err_path = temp_path("kept_open.err");
  const int sink = open("/dev/null", O_WRONLY);
  const pid_t pid = start_padcalc({"--batch", "-", "--max-errors", "1"}, in[0], sink, err_path);
  close(in[0]);
  close(sink);
  // Exited, or asleep with its input read: waiting on the pipe.
  wait_for_sleep(pid, [&] { return bytes_waiting(in[1]) == 0; });
  EXPECT_EQ(process_state(pid), 'Z') << "waits on the input kept open";
  close(in[1]);
  EXPECT_EQ(exit_status_of(pid), 3);
  EXPECT_EQ(padcalc_test::slurp(err_path),
            "padcalc: standard input: line 2: --zin needs a number, not \"bad\"\n"
            "padcalc: stopped at line 2 after 1 bad row (--max-errors 1)\n");
  std::remove(err_path.c_str());
}

// Standard error a small non-blocking pipe, alone or shared with the output (2>&1), caught
// full: every message of a batch of many bad rows arrives, as the output does.
TEST(OutputFaults, MessagesWaitOnANonBlockingStandardError) {
  constexpr int kBadRows = 3000;
  std::string text = "zin,zout,loss\n";
  for (int i = 0; i < kBadRows; ++i)
    text += (i % 100 == 0 ? "600,600,10\n" : "") + std::string("bad,600,10\n");
  const std::string path = file_with("many_bad.csv", text);
  const std::vector<std::string> args = {"--batch", path,           "--format",
                                         "csv",     "--max-errors", "1000000"};
  const ShellRun expected =
      run_in_process({"--batch", path, "--format", "csv", "--max-errors", "1000000"});
  ASSERT_EQ(expected.status, 3);
  ASSERT_EQ(lines_of(expected.err).size(), static_cast<std::size_t>(kBadRows));
  for (const bool shared : {false, true}) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
    const int capacity = fcntl(pipe_fds[0], F_SETPIPE_SZ, 4096);
    const int sink = open("/dev/null", O_WRONLY);
    const pid_t pid = start_padcalc(args, -1, shared ? pipe_fds[1] : sink, "", pipe_fds[1]);
    close(pipe_fds[1]);
    close(sink);
    // A message waits whole for room, and the pipe counts room in pages: half full will do.
    wait_for_sleep(pid, [&] { return bytes_waiting(pipe_fds[0]) > capacity / 2; });
    const std::string got = read_all(pipe_fds[0]);
    close(pipe_fds[0]);
    EXPECT_EQ(exit_status_of(pid), 3) << shared;
    std::string messages, output;
    for (const std::string& line : lines_of(got))
      (line.rfind("padcalc: ", 0) == 0 ? messages : output) += line + "\n";
    EXPECT_EQ(messages, expected.err) << shared;
    EXPECT_EQ(output, shared ? expected.out : "") << shared;
  }
  std::remove(path.c_str());
}

}  // namespace
