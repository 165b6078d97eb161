// Fuzz target: padcalc's batch reader. The first byte picks the options (format, --no-header
// with csv, --pad, defaults for the columns, --max-errors), the rest is the CSV file, read
// through a memory file by its /proc name; the run in this process and the run to a file descriptor
// must agree (see padcalc_runs.h), and no more rows are reported bad than --max-errors allows.
// The memory file has the same descriptor, so the same name, in every run, in fork mode or
// not: an input that names it replays as it was found.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/padcalc_runs.h"

namespace {

// The descriptor of the memory file: the lowest free from here, the same in every process.
constexpr int kFileDescriptor = 100;

// How many message lines report a bad row of the file: "padcalc: FILE: line N: reason" (a
// cell echoed in a reason may hold that text too, but never at a line's start).
std::size_t bad_row_messages(std::string_view err, std::string_view file) {
  const std::string start = "padcalc: " + std::string(file) + ": line ";
  std::size_t count = 0;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    if (err.substr(at, end - at).starts_with(start)) ++count;
    at = end + 1;
  }
  return count;
}

// A memory file at kFileDescriptor or above; -1 when there is none.
int memory_file() {
  const int made = ::memfd_create("padcalc_batch", MFD_CLOEXEC);
  if (made < 0) return -1;
  const int fd = ::fcntl(made, F_DUPFD_CLOEXEC, kFileDescriptor);
  ::close(made);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const int file = memory_file();
  static const std::string path = "/proc/self/fd/" + std::to_string(file);
  const std::string_view rows(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (file < 0 || ::ftruncate(file, 0) != 0 ||
      ::pwrite(file, rows.data(), rows.size(), 0) != static_cast<ssize_t>(rows.size()))
    return 0;

  const unsigned pick = data[0];
  constexpr std::string_view kFormats[] = {"text", "csv", "json"};
  constexpr std::string_view kPads[] = {"", "T", "T,BT", "BH,PI"};
  std::vector<std::string_view> args = {"--batch", path, "--format", kFormats[pick % 3]};
  if (pick / 3 % 2 != 0 && pick % 3 == 1) args.push_back("--no-header");  // csv only
  if (const std::string_view pads = kPads[pick / 6 % 4]; !pads.empty())
    args.insert(args.end(), {"--pad", pads});
  if (pick / 24 % 2 != 0) args.insert(args.end(), {"--zin", "600", "--loss", "20"});
  const bool few_errors = pick / 48 % 2 != 0;
  if (few_errors) args.insert(args.end(), {"--max-errors", "3"});

  const padcalc_fuzz::Outcome o = padcalc_fuzz::run_both(args);
  if (bad_row_messages(o.err, path) > (few_errors ? 3u : 100u))
    padcalc_fuzz::violated("more bad rows reported than --max-errors allows", args);
  return 0;
}
