/*
 * Runs one padcalc command line twice, once with its output in strings and once through a memory
 * file and a stream, and aborts at the first difference or broken rule. The string run comes
 * first; its status, output and messages are then compared with those of the second run. The later
 * checks look at the string run alone, because by then both results are known to be equal. The
 * memory file is a static that each run empties and reuses, so two runs must not overlap in one
 * process.
 */
#include "fuzz/padcalc_runs.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/cli.h"

namespace padcalc_fuzz {

namespace {

// What the file descriptor holds, read from its start.
std::string contents(int fd) {
  std::string text;
  char block[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, block, sizeof block, at);
    // A read error ends the loop just as the end of the file does, returning what was read so far.
    if (n <= 0) return text;
    text.append(block, static_cast<std::size_t>(n));
    at += n;
  }
}

Outcome run_to_fd(const std::vector<std::string_view>& args) {
  static const int out_fd = ::memfd_create("padcalc_out", MFD_CLOEXEC);
  // Truncating does not move the file offset. Without the seek, a second run would write from
  // where the first one stopped and leave zero bytes in front.
  if (out_fd < 0 || ::ftruncate(out_fd, 0) != 0 || ::lseek(out_fd, 0, SEEK_SET) != 0)
    violated("no memory file for the output", args);
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  Outcome o;
  o.status = padcalc::run_padcalc(args, out_fd, err);
  // The stream has to be closed before err_text and err_size are used, since open_memstream
  // settles them only on a flush or close. The buffer then belongs to this function, which frees
  // it after copying.
  std::fclose(err);
  o.err.assign(err_text, err_size);
  std::free(err_text);
  o.out = contents(out_fd);
  return o;
}

// Every line of the messages starts with the program's name, and the last one ends: an echoed
// argument never carries a raw line end.
bool whole_messages(std::string_view err) {
  if (!err.empty() && !err.ends_with('\n')) return false;
  // The check above keeps this loop finite: without a final line end, find would give npos, and
  // npos + 1 wraps to 0 and starts over.
  for (std::size_t start = 0; start < err.size(); start = err.find('\n', start) + 1)
    if (err.substr(start, 9) != "padcalc: ") return false;
  return true;
}

}  // namespace

void violated(const char* what, const std::vector<std::string_view>& args) {
  std::fprintf(stderr, "padcalc fuzz: %s; arguments:", what);
  for (std::string_view a : args) {
    std::fprintf(stderr, " '");
    for (char ch : a) {
      // The cast keeps bytes from 0x80 up from turning negative where char is signed, so 0xFF
      // prints as \xff.
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 0x20 && c < 0x7f && c != '\'')
        std::fputc(c, stderr);
      else
        std::fprintf(stderr, "\\x%02x", c);
    }
    std::fprintf(stderr, "'");
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

Outcome run_both(const std::vector<std::string_view>& args) {
  Outcome in_process;
  in_process.status = padcalc::run_cli(args, in_process.out, in_process.err);
  const Outcome to_fd = run_to_fd(args);
  if (in_process.status != to_fd.status) violated("the two runs' statuses differ", args);
  if (in_process.out != to_fd.out) violated("the two runs' outputs differ", args);
  if (in_process.err != to_fd.err) violated("the two runs' messages differ", args);
  if (in_process.status < 0 || in_process.status > 3 || in_process.status == 1)
    violated("a status that no command line here may give", args);
  if (in_process.status == 2 && !in_process.out.empty()) violated("output with status 2", args);
  if (in_process.status == 0 && in_process.out.empty()) violated("status 0 without output", args);
  if (!whole_messages(in_process.err)) violated("messages not whole lines from padcalc", args);
  return in_process;
}

}  // namespace padcalc_fuzz
